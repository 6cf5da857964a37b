// Keyboard, IME and mouse routing of a search window: which area of the one
// window (search box, capsule strip, top bar, status bar, sidebar, list,
// notices) is asked for each input message, in which order, the keys that
// act before any of them, single- and double-click opening, and the modal
// layers that take all input. The areas are reached through one table the
// program fills with their entry points (tests fill it with recorders); an
// empty slot is an area that does not take the message. UI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "app/base/win32.h"

struct ZemInputRoutes {
  // Modal layers: a question dialog open anywhere; the first-run guide of the window.
  bool (*askDialogOpen)() = nullptr;
  bool (*guideActive)(HWND hwnd) = nullptr;
  LRESULT (*guideInput)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
  // A menu or a dialog of the window is open: losing the focus does not dismiss it.
  bool (*keepOnFocusLoss)(HWND hwnd) = nullptr;
  // The window lost activation (WM_ACTIVATE with WA_INACTIVE).
  void (*deactivated)(HWND hwnd) = nullptr;
  // Every WM_ACTIVATE, before the window's own handling.
  void (*activation)(HWND hwnd, bool active) = nullptr;
  // Layers of the preview and the search box that take every input message
  // while active: the image viewer, the media overlay, the search-mode dialog
  // (which gets presses as client points, and places its edit box's IME window).
  bool (*lightboxActive)(HWND hwnd) = nullptr;
  LRESULT (*lightboxInput)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
  bool (*mediaOverlayActive)(HWND hwnd) = nullptr;
  LRESULT (*mediaOverlayInput)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
  bool (*modeDialogOpen)() = nullptr;
  void (*modeDialogMouseDown)(int x, int y) = nullptr;
  LRESULT (*modeDialogInput)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
  void (*modeDialogImePlace)() = nullptr;
  bool (*modeDialogEditHit)(int x, int y) = nullptr;

  // Suggestion dropdown: it takes presses, releases, moves, double clicks,
  // wheel turns and Up/Down before the areas beneath (true: taken).
  bool (*suggestKey)(unsigned vk) = nullptr;
  bool (*suggestMouseDown)(int x, int y) = nullptr;
  bool (*suggestMouseUp)(int x, int y) = nullptr;
  bool (*suggestMouseMove)(int x, int y) = nullptr;
  bool (*suggestClick)(int x, int y) = nullptr;
  bool (*suggestWheel)(int x, int y, int delta) = nullptr;
  void (*suggestLeave)() = nullptr;

  // In-place rename box of the list: while open it takes every key and
  // character; a press outside it cancels it.
  bool (*renameActive)() = nullptr;
  void (*renameCommit)(bool accept) = nullptr;
  bool (*renameContains)(int x, int y) = nullptr;
  // Its edit model (keeping the caret in view, the IME window and the blink
  // when it took the key).
  bool (*renameKey)(unsigned vk) = nullptr;
  void (*renameChar)(wchar_t c) = nullptr;
  bool (*renameImeComposition)(HWND hwnd, LPARAM lParam) = nullptr;
  // A mouse selection in progress extended to the point; false when none.
  bool (*renameDrag)(int x, int y) = nullptr;
  void (*renameMouseUp)() = nullptr;
  void (*renameDblClick)(int x, int y) = nullptr;
  void (*renameEditMenu)(int screenX, int screenY) = nullptr;

  // Hosted plug-in panel. panelAt gives the panel-relative point of a client
  // point on it; panelEvent sends a panel event (type, a1..a5).
  bool (*panelOpen)() = nullptr;
  bool (*panelHasFocus)() = nullptr;
  bool (*panelAt)(int x, int y, int* px, int* py) = nullptr;
  void (*panelEvent)(int type, int a1, int a2, int a3, int a4, int a5) = nullptr;
  // Event 15 and the window's own focus back.
  void (*panelBlur)() = nullptr;
  void (*panelImePlace)() = nullptr;
  bool (*panelImeComposition)(HWND hwnd, LPARAM lParam) = nullptr;
  bool (*panelMouseMove)(int x, int y) = nullptr;
  bool (*panelDragging)() = nullptr;

  // Preview pane (shown when the window's previewVisible is set and its
  // layout rectangle is not empty). What it shows: 0 other, 1 a media
  // player, 2 an image, 3 scrollable text.
  int (*previewShows)() = nullptr;
  bool (*previewMouseDown)(int x, int y) = nullptr;
  void (*previewMouseUp)(int x, int y) = nullptr;
  void (*previewMouseMove)(int x, int y) = nullptr;
  bool (*previewDragMove)(int x, int y) = nullptr;
  void (*previewHoverMove)(int x, int y) = nullptr;
  void (*previewHoverLeave)() = nullptr;
  bool (*previewSplitterHit)(int x, int y) = nullptr;
  // A double click that pairs with a click the image viewer consumed.
  bool (*viewerClickPair)(int x, int y) = nullptr;
  bool (*mediaAreaHit)(int x, int y) = nullptr;
  void (*mediaToggleView)() = nullptr;
  void (*mediaVolumeStep)(int direction) = nullptr;
  void (*imageZoom)(int direction) = nullptr;
  void (*scrollText)(int direction) = nullptr;

  // Search box and capsule strip (client points).
  bool (*boxKeyDown)(unsigned vk) = nullptr;
  bool (*boxChar)(wchar_t c) = nullptr;
  // Inserts an input-method result (replacing the selection, focusing the box,
  // running the text-changed handling); false when nothing was inserted.
  bool (*boxImeResult)(const std::wstring& text) = nullptr;
  void (*boxImePlace)() = nullptr;
  bool (*boxTracksMouse)() = nullptr;
  bool (*boxMouseDown)(int x, int y) = nullptr;
  void (*boxMouseMove)(int x, int y) = nullptr;
  void (*boxMouseUp)(int x, int y) = nullptr;
  bool (*boxDblClick)(int x, int y) = nullptr;
  void (*boxContextMenu)(int screenX, int screenY) = nullptr;
  void (*boxBlur)() = nullptr;
  bool (*capsuleEditing)() = nullptr;
  void (*capsuleEditCommit)() = nullptr;
  bool (*capsuleStripMouseDown)(int x, int y) = nullptr;
  void (*capsuleStripHover)(int x, int y) = nullptr;
  // The capsule menu at a client point; false when the point is on no capsule.
  bool (*capsuleMenu)(int x, int y) = nullptr;

  // Top bar: the pressed title-bar button (0 none) and the release on it.
  int (*titleButtonDown)(int x, int y) = nullptr;
  bool (*titleButtonUp)(int x, int y) = nullptr;
  void (*hover)(int x, int y) = nullptr;
  void (*hoverLeave)() = nullptr;
  bool (*pointInBoxOrRename)(int x, int y) = nullptr;

  // Status bar and sidebar: each true when it took the message.
  bool (*statusBarDown)(int x, int y) = nullptr;
  bool (*statusBarMove)(int x, int y) = nullptr;
  bool (*statusBarUp)(int x, int y) = nullptr;
  bool (*sidebarContains)(int x, int y) = nullptr;
  bool (*sidebarDown)(int x, int y) = nullptr;
  bool (*sidebarMove)(int x, int y) = nullptr;
  bool (*sidebarUp)(int x, int y) = nullptr;
  void (*sidebarMenu)(int x, int y) = nullptr;
  bool (*sidebarSplitterHit)(int x, int y) = nullptr;
  // A wheel turn over the sidebar (one notch scrolls three steps).
  void (*sidebarWheel)(int delta) = nullptr;

  // Notices of the window (client points).
  bool (*noticeHitTest)(HWND hwnd, int x, int y) = nullptr;
  bool (*noticeHover)(HWND hwnd, int x, int y) = nullptr;
  void (*noticeClick)(HWND hwnd, int x, int y) = nullptr;
  void (*noticeLeave)(HWND hwnd) = nullptr;

  // Result list.
  int (*rowAt)(int x, int y) = nullptr;
  int (*rowFileId)(int row) = nullptr;
  bool (*scrollBarHit)(int x, int y) = nullptr;
  bool (*isSelected)(int row) = nullptr;
  bool (*isGroupRow)(int row) = nullptr;
  void (*selectOnly)(int row) = nullptr;
  void (*listMouseDown)(int x, int y, WPARAM keys) = nullptr;
  void (*listMouseUp)(int x, int y) = nullptr;
  bool (*listMouseMove)(int x, int y) = nullptr;
  // Timer 11: false when the scroll bar's paging has ended.
  bool (*scrollBarRepeat)() = nullptr;
  void (*rowKey)(unsigned vk) = nullptr;
  // 0 open, 1 show in Explorer, 2 properties.
  void (*openRow)(int row, int how) = nullptr;
  void (*rowMenu)(int screenX, int screenY, int row) = nullptr;
  void (*columnMenu)(int screenX, int screenY) = nullptr;
  int (*headerDividerAt)(int x, int y) = nullptr;
  void (*columnAutoFit)(int divider) = nullptr;
  // A wheel turn over the list (one row height per 120 units).
  void (*listWheel)(int delta) = nullptr;
  // Adds to the list's horizontal offset, clamped.
  void (*scrollX)(int pixels) = nullptr;
  void (*stepView)(int delta) = nullptr;
  bool (*iconView)() = nullptr;
  void (*searchRowFolder)() = nullptr;

  // Menus and panes the keys reach.
  void (*searchModeMenu)() = nullptr;
  void (*previewToggle)() = nullptr;
  void (*newWindow)(int profile) = nullptr;
  void (*rerunSearch)() = nullptr;
  void (*historyStep)(int delta) = nullptr;
  void (*setZoom)(int tenths) = nullptr;
  bool (*ctrlLetterIsListKey)(unsigned vk) = nullptr;
  // An application message (WM_APP and up) the window procedure does not
  // handle itself; true when it was taken.
  bool (*programMessage)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;

  // Input state (defaults: the keyboard, GetMessageTime's clock, the system's
  // double-click time, the input method).
  bool (*keyHeld)(int vk) = nullptr;
  uint32_t (*ticks)() = nullptr;
  uint32_t (*doubleClickTime)() = nullptr;
  bool (*imeResult)(HWND hwnd, std::wstring* text) = nullptr;
};

// The installed table (a copy is kept).
void ZemSetInputRoutes(const ZemInputRoutes& routes);
const ZemInputRoutes& ZemInputRoutesInstalled();

// Routes one input message of the window; true when it was handled and
// *result holds the window procedure's answer. Messages it does not route
// (and steps that end in DefWindowProcW) answer false.
bool ZemRouteInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Drops what the routing keeps for a window (its pointer state).
void ZemForgetInputState(HWND hwnd);
// WM_SETCURSOR: true when the cursor was chosen here.
bool ZemRouteSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam);
