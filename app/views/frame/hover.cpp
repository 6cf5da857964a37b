// The hover dispatcher: on every mouse move, which top-bar button, status
// element, sidebar part or list row lies under the pointer; it repaints only
// when one of them changed. Also the top bar's hit test and click on release.
#include "app/config/config_model.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/views/views.h"
#include "app/searchbox/compile/submission.h"
#include "app/base/win32.h"
#include "app/views/frame/capsules.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_state.h"
#include "app/views/frame/list_calls.h"

namespace {

// Guards the hit tests against hidden rectangles: ZemRectHas counts edges as inside, so an empty
// rectangle at 0,0 would still contain the point 0,0.
bool Wide(const ZemRect& r) { return r.right - r.left > 1; }

void TogglePin(ZemSearchWindow* w) {
  w->topmost = !w->topmost;
  // The flag flips even without a window handle. The zero position and size are ignored because of
  // SWP_NOMOVE and SWP_NOSIZE, and SWP_NOACTIVATE leaves the focus where it is.
  if (w->hwnd)
    SetWindowPos(w->hwnd, w->topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ZemSaveConfig();
  if (w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

}  // namespace

void ZemFrameTogglePin() {
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) TogglePin(w);
}

void ZemFrameMaximiseToggle() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  // Asks the system for the present state instead of a stored flag, so a window maximised by other
  // means still toggles correctly.
  if (w && w->hwnd) ShowWindow(w->hwnd, IsZoomed(w->hwnd) ? SW_RESTORE : SW_SHOWMAXIMIZED);
}

// Returns 1 to 4 for the window buttons, 5 menu, 6 filter, 7 mode, 8 clear, 9 history, 10 more and
// 0 for none. The order of the tests decides which button wins where rectangles overlap.
// ZemTopBarButtonUp switches on the same numbers, so both must change together.
int ZemTopBarButtonAt(float x, float y) {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  const ZemFrameState* f = ZemFrameOf(w);
  // The block is null just when there is no current window, so this check also covers the uses of
  // w below.
  if (!f) return 0;
  for (int i = 1; i <= 4; ++i)
    if (Wide(ZemFrameWindowButton(w, i)) && ZemRectHas(ZemFrameWindowButton(w, i), x, y)) return i;
  const ZemWindowLayout& l = w->layout;
  if (ZemRectHas(ZemRectOf(l.menuButtonRect), x, y) && !l.menuButtonRect.Empty()) return 5;
  if (l.filterButtonRect.right > l.filterButtonRect.left && ZemRectHas(ZemRectOf(l.filterButtonRect), x, y)) return 6;
  if (ZemFrameMoreShown(w) && ZemRectHas(ZemRectOf(w->layout.minimalButtonRect), x, y)) return 10;
  if (!l.modeButtonRect.Empty() && ZemRectHas(ZemRectOf(l.modeButtonRect), x, y)) return 7;
  if (ZemSearchBoxHasContent() && ZemRectHas(ZemRectOf(w->layout.clearButtonRect), x, y)) return 8;
  if (!l.historyButtonRect.Empty() && ZemRectHas(ZemRectOf(l.historyButtonRect), x, y)) return 9;
  return 0;
}

int ZemTopBarButtonDown(float x, float y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  const int button = ZemTopBarButtonAt(x, y);
  // Stored even when it is 0, so a press beside the buttons wipes any older press.
  ZemTopBarPressState().button = button;
  // With the capture held, the release reaches this window even if the pointer has left it.
  if (button && w && w->hwnd) SetCapture(w->hwnd);
  return button;
}

bool ZemTopBarButtonUp(float x, float y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemTopBarPress& press = ZemTopBarPressState();
  const ZemTopBarPress taken = press;
  // The press is taken and cleared before anything else, so no early return or menu opened below
  // leaves it pending.
  press = ZemTopBarPress{};
  if (!w || y >= w->layout.titleBarRect.bottom) return false;
  if (w->hwnd && GetCapture() == w->hwnd && taken.button) ReleaseCapture();
  // A click counts if the release lands on the button that was pressed. Pressing 5 and releasing
  // over 6 runs nothing, yet the function still returns true because a press was pending.
  if (taken.button && ZemTopBarButtonAt(x, y) == taken.button) {
    switch (taken.button) {
      case 1: TogglePin(w); break;
      case 2: if (w->hwnd) ShowWindow(w->hwnd, SW_MINIMIZE); break;
      case 3: ZemFrameMaximiseToggle(); break;
      case 4: if (w->hwnd) zem::frame_up::DismissWindow(w->hwnd); break;
      case 5: ZemMainMenu(); break;
      case 6: {
        // The menu expects screen coordinates, so the button's bottom-left corner is converted
        // from client ones.
        POINT pt{static_cast<LONG>(w->layout.filterButtonRect.left), static_cast<LONG>(w->layout.filterButtonRect.bottom)};
        if (w->hwnd) ClientToScreen(w->hwnd, &pt);
        ZemFilterMenu(ZemPoint{static_cast<float>(pt.x), static_cast<float>(pt.y)});
        break;
      }
      case 7: ZemSearchModeMenu(); break;
      case 8:
        // Text and capsules are both emptied before the search starts, so that it runs on the
        // cleared box.
        ZemSetSearchText(L"");
        ZemCapsulesClear();
        ZemStartSearch(false);
        ZemSearchBoxInvalidate();
        break;
      case 9:
        ZemSearchBoxBlur();
        ZemHistoryMenu();
        break;
      case 10:
        ZemSearchBoxBlur();
        ZemMoreMenu();
        break;
      default: break;
    }
  }
  // A press on a capsule is the search box's: its release handles it.
  return taken.button != 0;
}

// True over the text area of a focused search box or over the active rename box.
bool ZemPointInBoxOrRename(float x, float y) {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  const ZemFrameState* f = ZemFrameOf(w);
  if (!f) return false;
  if (w->searchBoxFocused && ZemRectHas(ZemRectOf(w->layout.boxTextRect), x, y)) return true;
  // Filled by ZemRenameBoxRect; the && order keeps the array from being read unless that call
  // succeeded.
  float r[4];
  return zem::frame_up::RenameActive() && ZemRenameBoxRect(r) && x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
}

int ZemWindowHitTest(int x, int y) { return ZemTopBarButtonAt(static_cast<float>(x), static_cast<float>(y)); }

// Reports the hover stored by the last mouse move; it does not look at the pointer again.
bool ZemTopBarHoverActive() {
  const ZemFrameState* f = ZemFrameCur();
  return f && (f->topBarHover != 0 || f->hoveredWindowButton != 0);
}

void ZemMouseMoveHover(int xi, int yi) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return;
  const float x = static_cast<float>(xi), y = static_cast<float>(yi);
  // Windows drops a TME_LEAVE request once it has sent the leave message. The flag avoids asking
  // again on each move, and ZemMouseLeaveHover clears it so that the next move asks anew.
  if (!f->mouseTracking && w->hwnd) {
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, w->hwnd, 0};
    TrackMouseEvent(&tme);
    f->mouseTracking = true;
  }
  // These start as "nothing hovered", and at most one area below fills in its own. Moving from the
  // list to the sidebar therefore resets the row to -1 without extra code.
  int button = 0, bits = 0, status = -1, row = -1, sideRow = -1, sideHeader = -1;
  bool inList = false, thumb = false, close = false, empty = false;
  const ZemWindowLayout& l = w->layout;
  if (y < l.titleBarRect.bottom) {
    for (int i = 1; i <= 4 && !button; ++i)
      if (Wide(ZemFrameWindowButton(w, i)) && ZemRectHas(ZemFrameWindowButton(w, i), x, y)) button = i;
    if (!button) {
      if (ZemRectHas(ZemRectOf(l.menuButtonRect), x, y)) bits |= 16;
      if (ZemRectHas(ZemRectOf(l.modeButtonRect), x, y)) bits |= 8;
      if (ZemSearchBoxHasContent() && ZemRectHas(ZemRectOf(w->layout.clearButtonRect), x, y)) bits |= 1;
      if (ZemRectHas(ZemRectOf(l.historyButtonRect), x, y)) bits |= 2;
      if (l.filterButtonRect.right > l.filterButtonRect.left && ZemRectHas(ZemRectOf(l.filterButtonRect), x, y)) bits |= 4;
      if (ZemFrameMoreShown(w) && ZemRectHas(ZemRectOf(w->layout.minimalButtonRect), x, y)) bits |= 32;
    }
  } else if (y >= l.statusBarRect.top && l.statusBarRect.bottom > l.statusBarRect.top) {
    // Items are tried before the toolbox and the first hit wins; item 2 gives 102.
    for (int k = 0; k < f->statusItemCount && status < 0; ++k)
      if (ZemRectHas(f->statusItemRects[k], x, y)) status = 100 + k;
    if (status < 0 && ZemRectHas(f->toolboxRect, x, y)) status = 3;
  } else if (ZemSidebarContains(x, y)) {
    sideRow = ZemSidebarRowAt(x, y);
    sideHeader = ZemSidebarHeaderAt(x, y);
    thumb = ZemRectHas(ZemSidebarThumbRect(), x, y) && Wide(ZemSidebarThumbRect());
    close = ZemRectHas(ZemRectOf(l.sidebarButtonRect), x, y) && Wide(ZemRectOf(l.sidebarButtonRect));
    empty = ZemSidebarEmptyButtonHit(x, y);
    // The close button takes precedence over a header under the same point, so the two are not
    // highlighted together.
    if (close) sideHeader = -1;
  } else if (y >= l.listRect.top && y < l.listRect.bottom && x < l.listRect.right) {
    // The list counts as hovered whatever row comes back.
    row = ZemRowAtPoint(xi, yi);
    inList = true;
  }
  // Most moves stay within one element; returning here spares a full repaint for each of them.
  if (button == f->hoveredWindowButton && bits == f->topBarHover && status == f->statusHover && row == f->hoveredRow &&
      inList == f->mouseInList && sideRow == f->sidebarHoverRow && sideHeader == f->sidebarHoverHeader &&
      thumb == f->sidebarThumbHover && close == f->sidebarCloseHover && empty == f->sidebarEmptyButtonHover)
    return;
  // Must come before the assignments below, since the trail needs the row that is being left, not
  // the new one.
  if (row != f->hoveredRow || inList != f->mouseInList) ZemHoverTrailAdd(f->hoveredRow, f->mouseInList);
  f->hoveredWindowButton = button;
  f->topBarHover = bits;
  f->statusHover = status;
  f->hoveredRow = row;
  f->mouseInList = inList;
  f->sidebarHoverRow = sideRow;
  f->sidebarHoverHeader = sideHeader;
  f->sidebarThumbHover = thumb;
  f->sidebarCloseHover = close;
  f->sidebarEmptyButtonHover = empty;
  if (w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

void ZemMouseLeaveHover() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return;
  f->mouseTracking = false;
  ZemCapsuleSourceHoverEnd();
  ZemHoverTrailAdd(f->hoveredRow, f->mouseInList);
  // Worked out before the reset, which would make each of these fields look idle and suppress the
  // repaint.
  const bool any = f->hoveredWindowButton || f->topBarHover || f->statusHover != -1 || f->hoveredRow != -1 ||
                   f->mouseInList || f->sidebarHoverRow != -1 || f->sidebarHoverHeader != -1 || f->sidebarThumbHover ||
                   f->sidebarCloseHover || f->sidebarEmptyButtonHover;
  f->hoveredWindowButton = f->topBarHover = 0;
  f->statusHover = f->hoveredRow = f->sidebarHoverRow = f->sidebarHoverHeader = -1;
  f->mouseInList = f->sidebarThumbHover = f->sidebarCloseHover = f->sidebarEmptyButtonHover = false;
  if (any && w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}
