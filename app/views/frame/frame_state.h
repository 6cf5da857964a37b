// The window-frame state of a search window that the shell's record does not
// hold (its rectangles are the search box's layout): the hover fields, the status-bar
// press and item layout, and the sidebar's scroll, hit lists, press and drop
// state. One block per live record, made on first use. UI thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/core/model/search_window.h"
#include "app/ui/render/render_ops.h"

struct ZemSidebarHeaderRect {
  int32_t group = -1;
  ZemRect rect{0, 0, 0, 0};
  bool pinned = false;
};
struct ZemSidebarRowRect {
  int32_t group = -1;
  int32_t item = -1;
  ZemRect rect{0, 0, 0, 0};
};

struct ZemFramePoint {
  int32_t x = 0, y = 0;
};

constexpr int kZemMaxStatusItems = 8;

struct ZemFrameState {
  // ---- Top bar ----
  bool maximised = false;
  // Bits: 1 clear, 2 history, 4 filter, 8 mode, 16 menu, 32 more.
  int32_t topBarHover = 0;
  int32_t hoveredWindowButton = 0;
  bool modeMenuOpen = false;
  bool mainMenuOpen = false;

  // ---- Status bar ----
  float spinnerPhase = 0;
  ZemRect toolboxRect{0, 0, 0, 0};
  int32_t statusItemCount = 0;
  ZemRect statusItemRects[kZemMaxStatusItems] = {};
  int32_t statusItemIds[kZemMaxStatusItems] = {};
  int32_t statusHover = -1;  // 3 toolbox, 100 + k item k
  bool toolboxPressed = false;
  int32_t statusDragIndex = -1;
  int32_t statusDropSlot = -1;
  bool statusDragging = false;
  ZemFramePoint statusPressPoint, statusDragPoint;
  bool mouseTracking = false;

  // ---- List hover (written here, read by the list) ----
  int32_t hoveredRow = -1;
  bool mouseInList = false;
  // Rows the mouse left recently, oldest first, at most 16: row and tick (ms).
  struct TrailEntry {
    int32_t row;
    uint64_t time;
  };
  std::vector<TrailEntry> hoverTrail;

  // ---- Sidebar ----
  ZemRect sidebarEmptyButtonRect{0, 0, 0, 0};
  double sidebarScroll = 0;
  std::vector<ZemSidebarHeaderRect> sidebarHeaders;
  std::vector<ZemSidebarRowRect> sidebarRows;
  int32_t sidebarHoverRow = -1;
  int32_t sidebarHoverHeader = -1;
  bool sidebarThumbHover = false;
  bool sidebarCloseHover = false;
  bool sidebarEmptyButtonHover = false;
  int32_t sidebarPressedRow = -1;
  int32_t sidebarPressedHeader = -1;
  bool sidebarClosePressed = false;
  bool sidebarEmptyButtonPressed = false;
  bool sidebarResizing = false;
  bool sidebarThumbDrag = false;
  float sidebarThumbGrab = 0;
  bool sidebarGroupDragging = false;
  int32_t sidebarInsertPosition = -1;
  ZemFramePoint sidebarPressPoint, sidebarDragPoint;
  bool sidebarDropActive = false;
  int32_t sidebarDropGroup = -1;
  int32_t sidebarDropItem = -1;
  // Item icons of this window by "s:"/"f:" key (one reference each).
  std::map<std::wstring, ZemBitmap*> sidebarIconCache;
  // The capsule whose source menu opened last.
  int32_t sourceMenuCapsule = -1;
  // The capsule hover last seen by the source timer, and whether timer 9 runs.
  int32_t sourceHoverCapsule = -1, sourceHoverPart = 0;
  bool sourceTimerArmed = false;
  // The plug-in id the last item menu was opened for (command 17000).
  std::wstring sidebarMenuPlugin;
};

// The block of a record (made on first use); null for null.
ZemFrameState* ZemFrameOf(const ZemSearchWindow* w);
// The current window's block, or null without a current window.
ZemFrameState* ZemFrameCur();
// Drops a record's block (its icons released).
void ZemFrameForget(const ZemSearchWindow* w);
// Releases the sidebar icons a record's block holds (its drawing surface went); the block stays.
void ZemFrameReleaseDeviceObjects(const ZemSearchWindow* w);

// Program-wide press state of the top bar (one mouse).
// (A press on a capsule is the search box's press record.)
struct ZemTopBarPress {
  int32_t button = 0;  // ZemTopBarButtonAt value, 0 none
};
ZemTopBarPress& ZemTopBarPressState();

// Rectangle helpers (edges count as inside).
inline bool ZemRectHas(const ZemRect& r, float x, float y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}
inline ZemRect ZemRectOf(const ZemRectF& r) { return ZemRect{r.left, r.top, r.right, r.bottom}; }
inline float ZemRectWidth(const ZemRect& r) { return r.right - r.left; }
// Window button 1 pin, 2 minimise, 3 maximise, 4 close (empty when hidden).
inline ZemRect ZemFrameWindowButton(const ZemSearchWindow* w, int i) {
  return i >= 1 && i <= 4 ? ZemRectOf(w->layout.captionButtonRects[i - 1]) : ZemRect{0, 0, 0, 0};
}
inline bool ZemFrameMoreShown(const ZemSearchWindow* w) { return w->layout.minimalControls; }
