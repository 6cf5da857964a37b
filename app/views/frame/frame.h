// The window frame of a search window: background, top bar with its buttons
// and menus, status bar with plug-in items, the hover dispatcher and the
// sidebar. The shell's paint and mouse handlers call these for the current
// window (ZemSearchWindow::Cur). Painters draw through the drawing layer on
// the current window's surface, inside the one frame the shell opens per
// paint. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Declared by the controls (app/ui/controls/menu_item.h).
struct ZemMenuItem;

#include "app/ui/render/render_ops.h"

struct ZemSearchWindow;

// ---- Painting ----
// The shell's first painter: the window background.
void ZemTopBarButtonsPaint();
void ZemWindowBackgroundPaint();
void ZemTopBarPaint();
void ZemTopBarLogoPaint();
void ZemSearchBoxTextPaint();
std::wstring ZemSearchBoxHint();
void ZemStatusBarPaint();
void ZemSidebarPaint();

// A painter run outside the shell's frame (a bench timing one painter) asks
// the bracket to begin drawing on the window's target and hands back the
// area it drew; without a bracket (the program) the caller has begun.
struct ZemFramePaintBracket {
  bool (*begin)() = nullptr;
  void (*end)(const ZemRect& area) = nullptr;
};
void ZemFrameSetPaintBracket(const ZemFramePaintBracket& bracket);
// True when drawing may go on (the bracket began, or there is none).
bool ZemFramePaintBegin();
void ZemFramePaintEnd(const ZemRect& area);

// ---- Top-bar buttons ----
// 1 pin, 2 minimise, 3 maximise, 4 close, 5 menu, 6 filter, 7 mode, 8 clear,
// 9 history, 10 more; 0 none.
int ZemTopBarButtonAt(float x, float y);
// Left button down in the top bar: remembers the button (0 when none).
int ZemTopBarButtonDown(float x, float y);
// Completes a click on release; true when the release was consumed.
bool ZemTopBarButtonUp(float x, float y);
bool ZemPointInBoxOrRename(float x, float y);
// The dropdown's label: the selected type filter, the first for an index out
// of the list, "全部" without filters.
std::wstring ZemFrameFilterLabel(const ZemSearchWindow* w);

// ---- Menus ----
constexpr int kZemMaxModeMenuKeys = 500;
std::vector<std::wstring>& ZemModeMenuKeys();
std::vector<ZemMenuItem> ZemSearchModeMenuItems();
std::vector<ZemMenuItem> ZemMainMenuItems();
std::vector<ZemMenuItem> ZemHistoryMenuItems();
std::vector<ZemMenuItem> ZemFilterMenuItems();
std::vector<ZemMenuItem> ZemMoreMenuItems();
void ZemSearchModeMenu();
void ZemMainMenu();
void ZemHistoryMenu();
void ZemFilterMenu(ZemPoint screen);
// The fixed title of a built-in mode's item and its hint.
const wchar_t* ZemBuiltinModeText(int mode);
const wchar_t* ZemBuiltinModeHint(int mode);
// Carries out a choice of these menus (ids 2000-2006, 2500-2999, 3000-3013,
// 3998, 3999, 4000+, 5014-5054, 5080-5143, 9100-9103, 17000); false for others.
bool ZemFrameMenuCommand(uint32_t idWithFlags);
// Test seam: replaces ZemShowPopupMenu (owner, screen point, items, width).
void ZemSetShowMenuHookForTests(void (*hook)(const std::vector<ZemMenuItem>& items, ZemPoint at, float width));

// ---- Status bar ----
void ZemStatusItemsLayout(float left, float rightStart, float top, float height);
int ZemStatusDropSlot(float x);
bool ZemStatusBarMouseDown(int x, int y);
bool ZemStatusBarMouseMove(int x, int y);
bool ZemStatusBarMouseUp(int x, int y);

// ---- Hover ----
void ZemMouseMoveHover(int x, int y);
// The mouse left the window: the hover trail gets the row, the hover is cleared.
void ZemMouseLeaveHover();
int ZemWindowHitTest(int x, int y);
bool ZemTopBarHoverActive();

// ---- Sidebar ----
bool ZemSidebarContains(float x, float y);
float ZemSidebarContentTop();
float ZemSidebarListTop();
bool ZemSidebarGroupCollapsed(int group, const struct ZemSidebarGroup* record);
float ZemSidebarGroupHeight(int group, const struct ZemSidebarGroup* record);
int ZemSidebarGroupPosition(int group);
int ZemSidebarHeaderAt(float x, float y);
int ZemSidebarRowAt(float x, float y);
int ZemSidebarInsertPosition(float y);
float ZemSidebarContentHeight();
float ZemSidebarMaxScroll();
void ZemSidebarClampScroll();
ZemRect ZemSidebarThumbRect();
bool ZemSidebarEmptyButtonHit(float x, float y);
bool ZemSidebarSplitterHit(float x, float y);
bool ZemSidebarDragging();
void ZemSidebarInvalidate();
bool ZemParseHexColor(const std::wstring& text, ZemColor* out);
bool ZemSidebarMouseDown(int x, int y);
bool ZemSidebarMouseMove(int x, int y);
bool ZemSidebarMouseUp(int x, int y);
void ZemSidebarItemMenu(int x, int y);
std::vector<ZemMenuItem> ZemSidebarItemMenuItems(int x, int y, float* width);
void ZemSidebarResetAll();
void ZemSidebarSetDropActive(bool active);
void ZemSidebarDropOver(int group, int item);
void ZemSidebarInvalidateTarget(int group, int item);
// Width the resize drag sets for a mouse x (unscaled pixels).
int ZemSidebarWidthForX(float x, float clientWidth, float scale);

// ---- Seams ----
// Whether the left button is down (GetAsyncKeyState), replaced by tests.
void ZemSetLeftButtonSourceForTests(bool (*down)());
bool ZemFrameLeftButtonDown();

// ---- Sidebar icons (one reference for the caller) ----
ZemBitmap* ZemSidebarPathIcon(const std::wstring& path);
ZemBitmap* ZemSidebarFileIcon(const std::wstring& path);
// Test seams: the tick count the icon retries read, and emptying the process caches.
void ZemSetFrameTickSourceForTests(uint64_t (*ticks)());
// The tick count (ms) the frame and the list read: the system's, or the test's.
uint64_t ZemFrameNow();
void ZemFrameResetIconCachesForTests();
void ZemMoreMenu();
