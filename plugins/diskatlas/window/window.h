// The space map window: creation, frame, messages, timers, navigation and
// selection. One window per process, on the host's UI thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "plugins/diskatlas/data/folders.h"
#include "plugins/diskatlas/layout/layout.h"
#include "plugins/diskatlas/paint/scene.h"

namespace diskatlas {

struct MapWindowState {
  HWND hwnd = nullptr;
  float s = 1;
  std::vector<std::wstring> navStack;
  std::vector<std::wstring> forwardStack;
  std::wstring pendingOpenPath;
  std::wstring lastRequestedPath;
  bool viewShown = false;
  std::wstring markedFilePath;
  std::wstring focusKey;
  std::set<std::wstring> selectedSet;
  std::vector<std::wstring> selectedList;
  int32_t selectionAnchor = -1;
  int32_t hoveredTile = -1;
  int32_t hoveredControl = 0;
  N* hoverNode = nullptr;
  uint64_t hoverTotal = 0;
  POINT hoverPoint{0, 0};
  bool hoverPending = false;
  bool hoverShown = false;
  int32_t pressedControl = 0;
  bool pressActive = false;
  POINT pressPoint{0, 0};
  bool dragArmed = false;
  int32_t dragTile = -1;
  bool dragDone = false;
  bool bandActive = false;
  POINT bandStart{0, 0}, bandEnd{0, 0};
  bool splitterDragging = false;
  bool toastShown = false;
  std::wstring toastText;
  float sideScroll = 0;
  float sideScrollMax = 0;
  // The path box (its editing waits for the second part of the map).
  std::wstring pathText;
  int32_t caret = 0;
  int32_t anchor = -1;
  bool editing = false;
  bool caretOn = false;
  float scrollX = 0;
  int32_t tick = 0;
};

// The current view and its caches.
struct ViewData {
  FolderCache cache;
  std::wstring currentPath;
  std::vector<N>* currentList = nullptr;
  FolderTotals currentTotals;
  bool loading = false;
  std::wstring pendingLoadPath;
  std::wstring progressText;
  std::wstring breadcrumb;
  std::wstring statusText;
  std::wstring openNotice;
  ViewGeometry geometry;
  std::vector<MapTile> tiles;
  // Counts the layouts of `tiles`, so a paint knows its kept tiles are stale.
  uint64_t tilesGeneration = 0;
};

MapWindowState& Win();
ViewData& View();

// Creates the window with a path for its start message; false when the
// class or the window could not be made.
bool CreateSpaceMapWindow(const std::wstring& pendingPath);
void DestroySpaceMapWindow();
// A path handed to the existing window.
void NavigateTo(const std::wstring& path);
void OpenMapPath(const std::wstring& path);
void EnterFolder(const std::wstring& path);
void GoUp();
void CollapseDeepest();
void ShowFolder(const std::wstring& path);
void LoadFolder(const std::wstring& path);
void ComputeViewGeometry();
void RebuildTreemap();
void UpdateStatusText();
void SetPathBoxText(const std::wstring& path);
void SelectOnly(const std::wstring& path);
void ToggleSelect(const std::wstring& path);
void SelectRange(const N* n);
void SaveExpandedPaths();
void Repaint();
// Repaints only r (the rest of the picture is kept): the path box, a tile.
void RepaintRect(const Rect4& r);
void RepaintPathBox();
// What a paint of the window draws now.
void FillPaintScene(PaintScene* scene);
// The sort mode changed (OnConfigChanged).
void ApplySortMode();

// Shift and Ctrl as the window reads them: from the mouse message's keys.
bool ShiftHeld(WPARAM keys);
bool CtrlHeld(WPARAM keys);

}  // namespace diskatlas
