// What the painters read of the window and its view, filled by the window.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "plugins/diskatlas/data/folders.h"
#include "plugins/diskatlas/layout/layout.h"

namespace diskatlas {

// One row of the window's drop-down list.
struct PopupEntry {
  std::wstring label;
  std::wstring detail;
  int32_t icon = 0;  // 0 none, 1 drive, 2 folder, 3 file, 4 to 8 action glyphs
  bool disabled = false;
  bool current = false;
  bool separator = false;
  uint64_t value = 0;
};

// The window's one drop-down list: the tile menu (kind 1), the drive list
// (2) or the sort list (3), with the tile menu's target.
struct PopupList {
  std::vector<PopupEntry> rows;
  int32_t kind = 0;
  bool open = false;
  Rect4 rect;
  int32_t hoverRow = -1;
  std::wstring itemPath;
  bool itemIsFolder = false;
};

struct PaintScene {
  ViewGeometry* geometry = nullptr;
  const std::vector<MapTile>* tiles = nullptr;
  // Changes whenever the tiles are laid out again; 0: the tiles are not kept.
  uint64_t tilesGeneration = 0;
  const std::vector<N>* currentList = nullptr;
  FolderTotals totals;
  bool loading = false;
  std::wstring progressText;
  std::wstring statusText;
  std::wstring markedFilePath;
  std::wstring focusKey;
  const std::set<std::wstring>* selectedSet = nullptr;
  const std::vector<std::wstring>* navStack = nullptr;
  int32_t hoveredControl = 0;
  int32_t hoveredTile = -1;
  bool splitterDragging = false;
  bool bandActive = false;
  int bandStartX = 0, bandStartY = 0, bandEndX = 0, bandEndY = 0;
  bool toastShown = false;
  std::wstring toastText;
  // The path box.
  std::wstring pathText;
  bool editing = false;
  bool caretOn = false;
  int32_t caret = 0;
  int32_t anchor = -1;
  float* scrollX = nullptr;
  bool topmost = false;
  bool maximized = false;
  int32_t tick = 0;
  const PopupList* popup = nullptr;
  // The hover card.
  bool hoverShown = false;
  const N* hoverNode = nullptr;
  int hoverX = 0, hoverY = 0;
  uint64_t hoverTotal = 0;
  // The side bar's scroll offset and the maximum the panel sets.
  float* sideScroll = nullptr;
  float* sideScrollMax = nullptr;
};

}  // namespace diskatlas
