// The owner-drawn popup menu: every menu of the program. One menu exists at
// a time; showing one closes the open one. It never takes the focus: the
// message loop offers keys to ZemPopupMenuPreTranslate, and a low-level
// mouse hook closes it on a click outside. A choice posts kZemWmMenuCommand
// to the owner (after the menu window is gone). UI thread only.
#pragma once
#include <string>
#include <vector>

#include "app/ui/controls/menu_item.h"
#include "app/ui/render/render_ops.h"

struct HWND__;
typedef HWND__* HWND;
struct tagMSG;

// Non-zero when shown, 0 when the window could not be made.
int ZemShowPopupMenu(HWND owner, ZemPoint screen, const std::vector<ZemMenuItem>& items, float width);
bool ZemPopupMenuPreTranslate(const tagMSG* message);
// The same for a message loop that holds its MSG without the window headers.
bool ZemPopupMenuPreTranslate(void* message);
void ZemPopupMenuKey(unsigned vk, bool keyUp);
void ZemPopupMenuFreeResources();
// The menu window, null when none is open.
HWND ZemPopupMenuWindow();
void ZemPopupMenuClose();
// Registers the window class ZEM_PopupMenu (start-up; ZemShowPopupMenu also does it once).
bool ZemPopupMenuRegisterClass();
// What tests read of the open menu.
struct ZemPopupMenuView {
  int highlight, keyAnchor, openSubmenu, subHighlight, armedDelete;
  float scroll, visibleHeight, width, subWidth;
  ZemRenderTarget* target;
};
ZemPopupMenuView ZemPopupMenuViewForTests();
// Test seam: the work area every placement uses (null: the monitor's).
struct tagRECT;
void ZemSetPopupMenuWorkAreaForTests(const tagRECT* area);

float ZemMeasureMenuItems(const std::vector<ZemMenuItem>& items, ZemTextFormat* labelFormat,
                          ZemTextFormat* keyFormat, bool forceIconColumn, float padding);
float ZemMenuWidthFor(const std::vector<ZemMenuItem>& items, float minimum, float maximum);
bool ZemMenuHasIconColumn(const std::vector<ZemMenuItem>& items);
std::wstring ZemTrimToWidth(const std::wstring& text, ZemTextFormat* format, float width);
void ZemDrawMenuGlyph(ZemRenderTarget* target, int glyph, float cx, float cy, ZemBrush* brush,
                      ZemStrokeStyle* stroke);
