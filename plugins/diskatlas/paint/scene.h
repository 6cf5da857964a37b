// What the painters read of the window and its view, filled by the window.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "plugins/diskatlas/data/folders.h"
#include "plugins/diskatlas/layout/layout.h"

namespace diskatlas {

struct PaintScene {
  ViewGeometry* geometry = nullptr;
  const std::vector<MapTile>* tiles = nullptr;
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
};

}  // namespace diskatlas
