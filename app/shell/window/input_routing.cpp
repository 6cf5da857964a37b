#include "app/base/debug_switches.h"
#include "app/shell/window/input_routing.h"

#include <windowsx.h>
#include <imm.h>

#include <cstdlib>
#include <map>

#include "app/base/ime_text.h"
#include "app/core/model/search_window.h"
#include "app/base/scale.h"
#include "app/windowing/placement.h"

namespace {

ZemInputRoutes g_routes;

// Per window: the armed mouse-leave flag, the single-click candidate and the
// last single-click open.
struct Pointer {
  bool leaveArmed = false;
  int candidateRow = -1;
  int downX = 0, downY = 0;
  int lastOpenRow = -1;
  uint32_t lastOpenTick = 0;
};

std::map<HWND, Pointer>& Pointers() {
  static auto* p = new std::map<HWND, Pointer>;
  return *p;
}

bool Held(int vk) {
  if (g_routes.keyHeld) return g_routes.keyHeld(vk);
  return (GetKeyState(vk) & 0x8000) != 0;
}
uint32_t Ticks() { return g_routes.ticks ? g_routes.ticks() : static_cast<uint32_t>(GetMessageTime()); }
uint32_t DoubleClickTime() { return g_routes.doubleClickTime ? g_routes.doubleClickTime() : GetDoubleClickTime(); }

bool In(const ZemRectF& r, int x, int y) {
  return !r.Empty() && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}
// The list's row area: top <= y < bottom and x < right.
bool InRows(const ZemSearchWindow* w, int x, int y) {
  const ZemRectF& l = w->layout.listRect;
  return !l.Empty() && y >= l.top && y < l.bottom && x >= l.left && x < l.right;
}
bool InHeader(const ZemSearchWindow* w, int x, int y) {
  const ZemRectF& h = w->layout.listHeaderRect;
  return !h.Empty() && y >= h.top && y < h.bottom && x >= h.left && x < h.right;
}
bool InTopBar(const ZemSearchWindow* w, int y) {
  const float bottom = w->layout.titleBarRect.Empty() ? ZemScaleF(40) : w->layout.titleBarRect.bottom;
  return y < bottom;
}
bool IconView() { return g_routes.iconView && g_routes.iconView(); }

bool IsMouse(UINT m) {
  return m == WM_MOUSEMOVE || (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK) || m == WM_MOUSEWHEEL ||
         m == WM_XBUTTONDOWN || m == WM_XBUTTONUP || m == WM_XBUTTONDBLCLK || m == WM_MOUSEHWHEEL ||
         m == WM_MOUSELEAVE;
}
bool IsInput(UINT m) {
  return IsMouse(m) || m == WM_IME_NOTIFY || m == WM_IME_CHAR || m == WM_CONTEXTMENU || m == WM_KEYDOWN ||
         m == WM_KEYUP || m == WM_CHAR || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP || m == WM_UNICHAR ||
         m == WM_IME_STARTCOMPOSITION || m == WM_IME_COMPOSITION || m == WM_SYSCOMMAND;
}
// What a question dialog drops.
bool AskDrops(UINT m) {
  switch (m) {
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MOUSEWHEEL: case WM_XBUTTONUP:
    case WM_MOUSEHWHEEL: case WM_IME_CHAR: case WM_CONTEXTMENU: case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR:
    case WM_SYSKEYDOWN: case WM_UNICHAR: case WM_IME_COMPOSITION:
      return true;
    default:
      return false;
  }
}

void Cursor(LPCWSTR id) { SetCursor(LoadCursorW(nullptr, id)); }

bool Renaming() { return g_routes.renameActive && g_routes.renameActive(); }
bool PanelFocused() { return g_routes.panelHasFocus && g_routes.panelHasFocus(); }
bool PanelOpen() { return g_routes.panelOpen && g_routes.panelOpen(); }
bool OnPanel(int x, int y, int* px = nullptr, int* py = nullptr) {
  int ax = 0, ay = 0;
  if (!g_routes.panelAt || !g_routes.panelAt(x, y, &ax, &ay)) return false;
  if (px) *px = ax;
  if (py) *py = ay;
  return true;
}
void PanelEvent(int type, int a1, int a2, int a3, int a4, int a5) {
  if (g_routes.panelEvent) g_routes.panelEvent(type, a1, a2, a3, a4, a5);
}
// Ctrl 1, Shift 2, Alt 4.
int ModifierBits() { return (Held(VK_CONTROL) ? 1 : 0) | (Held(VK_SHIFT) ? 2 : 0) | (Held(VK_MENU) ? 4 : 0); }
bool InPreview(const ZemSearchWindow* w, int x, int y) { return w->previewVisible && In(w->layout.previewRect, x, y); }
int PreviewShows() { return g_routes.previewShows ? g_routes.previewShows() : 0; }
// A press or a right release outside the panel takes the key focus from it.
void PanelBlurOutside(int x, int y) {
  if (PanelFocused() && !OnPanel(x, y) && g_routes.panelBlur) g_routes.panelBlur();
}

void PlaceIme() {
  if (PanelFocused()) {
    if (g_routes.panelImePlace) g_routes.panelImePlace();
  } else if (g_routes.boxImePlace) {
    g_routes.boxImePlace();
  }
}

bool ReadImeResult(HWND hwnd, std::wstring* text) {
  if (g_routes.imeResult) return g_routes.imeResult(hwnd, text);
  return ZemImeResultString(hwnd, text);
}

// ---- Keys ----

bool KeyDown(HWND, ZemSearchWindow* w, unsigned vk) {
  if (Renaming()) {
    if (vk == VK_ESCAPE || vk == VK_RETURN) {
      if (g_routes.renameCommit) g_routes.renameCommit(vk == VK_RETURN);
    } else if (g_routes.renameKey) {
      g_routes.renameKey(vk);
    }
    return true;
  }
  if (Held(VK_CONTROL)) {
    int zoom = 0;
    if (vk == VK_OEM_PLUS || vk == VK_ADD) zoom = w->zoomTenths + 1;
    else if (vk == VK_OEM_MINUS || vk == VK_SUBTRACT) zoom = w->zoomTenths - 1;
    else if (vk == '0') zoom = 10;
    if (zoom) {
      if (g_routes.setZoom) g_routes.setZoom(zoom);
      return true;
    }
    if (vk == 'N') {
      if (g_routes.newWindow) g_routes.newWindow(-1);
      return true;
    }
  }
  if (PanelFocused()) {
    if (PanelOpen()) PanelEvent(11, 0, 0, static_cast<int>(vk), ModifierBits(), 0);
    return true;
  }
  if ((vk == VK_UP || vk == VK_DOWN) && g_routes.suggestKey && g_routes.suggestKey(vk)) return true;
  if (!w->searchBoxFocused) {
    if (vk == VK_F5) {
      if (g_routes.rerunSearch) g_routes.rerunSearch();
      return true;
    }
    bool toBox = vk == VK_BACK || vk == VK_LEFT || vk == VK_RIGHT;
    if (Held(VK_CONTROL) && g_routes.ctrlLetterIsListKey && g_routes.ctrlLetterIsListKey(vk))
      toBox = !(w->listFocused && (vk == 'A' || vk == 'C' || vk == 'X'));
    if (toBox) return g_routes.boxKeyDown && g_routes.boxKeyDown(vk);
    if (g_routes.rowKey) g_routes.rowKey(vk);
    return true;
  }
  return g_routes.boxKeyDown && g_routes.boxKeyDown(vk);
}

// ---- Mouse ----

void ArmLeave(HWND hwnd, Pointer& p) {
  if (p.leaveArmed) return;
  TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, hwnd, 0};
  p.leaveArmed = TrackMouseEvent(&t) != FALSE;
}

void MouseMove(HWND hwnd, ZemSearchWindow* w, int x, int y) {
  ZemSyncWindowDpi(hwnd);
  ArmLeave(hwnd, Pointers()[hwnd]);
  if (g_routes.boxTracksMouse && g_routes.boxTracksMouse()) {
    if (g_routes.boxMouseMove) g_routes.boxMouseMove(x, y);
    return;
  }
  if (g_routes.renameDrag && g_routes.renameDrag(x, y)) return;
  if (g_routes.noticeHover && g_routes.noticeHover(hwnd, x, y)) {
    Cursor(IDC_ARROW);
    return;
  }
  if (g_routes.capsuleStripHover) g_routes.capsuleStripHover(x, y);
  if (g_routes.suggestMouseMove && g_routes.suggestMouseMove(x, y)) {
    Cursor(IDC_ARROW);
    return;
  }
  if (g_routes.previewMouseMove) g_routes.previewMouseMove(x, y);
  if (g_routes.statusBarMove && g_routes.statusBarMove(x, y)) return;
  if (g_routes.panelMouseMove && g_routes.panelMouseMove(x, y)) return;
  if (g_routes.sidebarMove && g_routes.sidebarMove(x, y)) return;
  if (g_routes.listMouseMove && g_routes.listMouseMove(x, y)) return;
  if (g_routes.previewDragMove && g_routes.previewDragMove(x, y)) return;
  if (g_routes.hover) g_routes.hover(x, y);
  if (g_routes.previewHoverMove) g_routes.previewHoverMove(x, y);
  LPCWSTR cursor = IDC_ARROW;
  if ((!IconView() && InHeader(w, x, y) && g_routes.headerDividerAt && g_routes.headerDividerAt(x, y) >= 0) ||
      (g_routes.previewSplitterHit && g_routes.previewSplitterHit(x, y)) ||
      (g_routes.sidebarSplitterHit && g_routes.sidebarSplitterHit(x, y)))
    cursor = IDC_SIZEWE;
  else if (g_routes.pointInBoxOrRename && g_routes.pointInBoxOrRename(x, y))
    cursor = IDC_IBEAM;
  Cursor(cursor);
}

void LeftDown(HWND hwnd, ZemSearchWindow* w, int x, int y, WPARAM keys) {
  ZemSyncWindowDpi(hwnd);
  if (GetFocus() != hwnd) SetFocus(hwnd);
  Pointer& p = Pointers()[hwnd];
  PanelBlurOutside(x, y);
  const bool renaming = Renaming();
  if (renaming && !(g_routes.renameContains && g_routes.renameContains(x, y)) && g_routes.renameCommit)
    g_routes.renameCommit(false);
  if (g_routes.suggestMouseDown && g_routes.suggestMouseDown(x, y)) return;
  const bool inBox = In(w->layout.searchBoxRect, x, y);
  if (g_routes.capsuleEditing && g_routes.capsuleEditing() && !inBox && g_routes.capsuleEditCommit)
    g_routes.capsuleEditCommit();
  if (w->searchBoxFocused && !(inBox && InTopBar(w, y)) && g_routes.boxBlur) g_routes.boxBlur();
  if (g_routes.noticeHitTest && g_routes.noticeHitTest(hwnd, x, y)) return;
  if (InTopBar(w, y)) {
    if (g_routes.titleButtonDown && g_routes.titleButtonDown(x, y) != 0) return;
    if (inBox) {
      if (g_routes.capsuleStripMouseDown && g_routes.capsuleStripMouseDown(x, y)) SetCapture(hwnd);
      else if (g_routes.boxMouseDown) g_routes.boxMouseDown(x, y);
    }
    return;
  }
  if (!w->layout.statusBarRect.Empty() && y >= w->layout.statusBarRect.top) {
    if (g_routes.statusBarDown) g_routes.statusBarDown(x, y);
    return;
  }
  if (g_routes.sidebarDown && g_routes.sidebarDown(x, y)) return;
  p.candidateRow = -1;
  if (w->mouseOpen == 1 && !renaming && !Held(VK_CONTROL) && !Held(VK_SHIFT) && InRows(w, x, y) &&
      !(g_routes.scrollBarHit && g_routes.scrollBarHit(x, y)) && g_routes.rowAt) {
    const int row = g_routes.rowAt(x, y);
    if (row >= 0) {
      p.candidateRow = row;
      p.downX = x;
      p.downY = y;
    }
  }
  if (g_routes.previewMouseDown && g_routes.previewMouseDown(x, y)) return;
  if (g_routes.listMouseDown) g_routes.listMouseDown(x, y, keys);
}

void LeftUp(HWND hwnd, ZemSearchWindow* w, int x, int y) {
  if (g_routes.titleButtonUp) g_routes.titleButtonUp(x, y);
  if (!IsWindow(hwnd) || !ZemSearchWindow::IsAlive(w) || w->hwnd != hwnd) return;
  if (g_routes.suggestMouseUp && g_routes.suggestMouseUp(x, y)) return;
  if (g_routes.boxMouseUp) g_routes.boxMouseUp(x, y);
  if (g_routes.renameMouseUp) g_routes.renameMouseUp();
  if (g_routes.listMouseUp) g_routes.listMouseUp(x, y);
  if (g_routes.previewMouseUp) g_routes.previewMouseUp(x, y);
  if (g_routes.noticeClick) g_routes.noticeClick(hwnd, x, y);
  bool sidebarTook = false;
  if (!(g_routes.statusBarUp && g_routes.statusBarUp(x, y))) {
    if (GetCapture() == hwnd) ReleaseCapture();
    sidebarTook = g_routes.sidebarUp && g_routes.sidebarUp(x, y);
  }
  Pointer& p = Pointers()[hwnd];
  if (!sidebarTook && p.candidateRow >= 0) {
    p.candidateRow = -1;
    if (!Held(VK_CONTROL) && !Held(VK_SHIFT) && std::abs(x - p.downX) + std::abs(y - p.downY) < 6 && g_routes.rowAt) {
      const int row = g_routes.rowAt(x, y);
      const uint32_t now = Ticks();
      if (row >= 0 && g_routes.rowFileId && g_routes.rowFileId(row) >= 0 &&
          !(row == p.lastOpenRow && now - p.lastOpenTick < DoubleClickTime())) {
        p.lastOpenRow = row;
        p.lastOpenTick = now;
        if (g_routes.openRow) g_routes.openRow(row, 0);
      }
    }
  }
  if (GetCapture() == hwnd) ReleaseCapture();
}

void DoubleClick(HWND, ZemSearchWindow* w, int x, int y, WPARAM keys) {
  if (g_routes.viewerClickPair && g_routes.viewerClickPair(x, y)) return;
  if (g_routes.suggestClick && g_routes.suggestClick(x, y)) return;
  if (g_routes.sidebarContains && g_routes.sidebarContains(x, y)) return;
  if (!PanelOpen() && PreviewShows() == 1 && g_routes.mediaAreaHit && g_routes.mediaAreaHit(x, y)) {
    if (g_routes.mediaToggleView) g_routes.mediaToggleView();
    return;
  }
  if (InTopBar(w, y)) {
    if (In(w->layout.searchBoxRect, x, y) && g_routes.boxDblClick) g_routes.boxDblClick(x, y);
    return;
  }
  int px = 0, py = 0;
  if (OnPanel(x, y, &px, &py)) {
    PanelEvent(9, px, py, 0, ModifierBits(), 0);
    return;
  }
  if (Renaming() && g_routes.renameContains && g_routes.renameContains(x, y)) {
    if (g_routes.renameDblClick) g_routes.renameDblClick(x, y);
    return;
  }
  if (!IconView() && InHeader(w, x, y)) {
    const int divider = g_routes.headerDividerAt ? g_routes.headerDividerAt(x, y) : -1;
    if (divider >= 0) {
      if (g_routes.columnAutoFit) g_routes.columnAutoFit(divider);
    } else if (g_routes.listMouseDown) {
      g_routes.listMouseDown(x, y, keys);
    }
    return;
  }
  if (!InRows(w, x, y) || !g_routes.rowAt) return;
  const int row = g_routes.rowAt(x, y);
  if (row < 0 || !g_routes.openRow) return;
  if (Held(VK_CONTROL)) g_routes.openRow(row, 1);
  else if (Held(VK_MENU)) g_routes.openRow(row, 2);
  else if (w->mouseOpen == 0) g_routes.openRow(row, 0);
}

void RightUp(HWND hwnd, ZemSearchWindow* w, int x, int y) {
  POINT s{x, y};
  ClientToScreen(hwnd, &s);
  PanelBlurOutside(x, y);
  int px = 0, py = 0;
  if (OnPanel(x, y, &px, &py)) {
    const int bits = ModifierBits();
    PanelEvent(7, px, py, 0, bits, 0);
    PanelEvent(8, px, py, 0, bits, 0);
    return;
  }
  if (g_routes.sidebarContains && g_routes.sidebarContains(x, y)) {
    if (g_routes.sidebarMenu) g_routes.sidebarMenu(x, y);
    return;
  }
  if (Renaming() && g_routes.renameContains && g_routes.renameContains(x, y)) {
    if (g_routes.renameEditMenu) g_routes.renameEditMenu(s.x, s.y);
    return;
  }
  if (InTopBar(w, y)) {
    if (g_routes.capsuleMenu && g_routes.capsuleMenu(x, y)) return;
    if (In(w->layout.searchBoxRect, x, y) && g_routes.boxContextMenu) g_routes.boxContextMenu(s.x, s.y);
    return;
  }
  if (!IconView() && InHeader(w, x, y)) {
    if (g_routes.columnMenu) g_routes.columnMenu(s.x, s.y);
    return;
  }
  if (!InRows(w, x, y) || !g_routes.rowAt) return;
  const int row = g_routes.rowAt(x, y);
  if (row < 0) return;
  const bool keep = (g_routes.isSelected && g_routes.isSelected(row)) || (g_routes.isGroupRow && g_routes.isGroupRow(row));
  if (!keep && g_routes.selectOnly) g_routes.selectOnly(row);
  if (g_routes.rowMenu) g_routes.rowMenu(s.x, s.y, row);
}

void MiddleDown(HWND hwnd, ZemSearchWindow* w, int x, int y) {
  ZemSyncWindowDpi(hwnd);
  if (OnPanel(x, y) || (Renaming() && g_routes.renameContains && g_routes.renameContains(x, y))) return;
  if (g_routes.sidebarContains && g_routes.sidebarContains(x, y)) return;
  if (!InRows(w, x, y) || (g_routes.scrollBarHit && g_routes.scrollBarHit(x, y)) || !g_routes.rowAt) return;
  const int row = g_routes.rowAt(x, y);
  if (row < 0) return;
  if (!(g_routes.isSelected && g_routes.isSelected(row)) && g_routes.selectOnly) g_routes.selectOnly(row);
  if (g_routes.searchRowFolder) g_routes.searchRowFolder();
}

void Wheel(HWND hwnd, ZemSearchWindow* w, WPARAM wParam, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(hwnd, &pt);
  const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
  if (g_routes.suggestWheel && g_routes.suggestWheel(pt.x, pt.y, delta)) return;
  const bool inPreview = InPreview(w, pt.x, pt.y);
  int px = 0, py = 0;
  if (inPreview && PanelOpen() && OnPanel(pt.x, pt.y, &px, &py)) {
    PanelEvent(10, px, py, delta, ModifierBits(), 0);
    return;
  }
  if (!Held(VK_CONTROL) && g_routes.sidebarContains && g_routes.sidebarContains(pt.x, pt.y)) {
    if (g_routes.sidebarWheel) g_routes.sidebarWheel(delta);
    return;
  }
  const int shows = inPreview ? PreviewShows() : 0;
  if (shows == 1) {
    if (g_routes.mediaVolumeStep) g_routes.mediaVolumeStep(delta > 0 ? 1 : -1);
    return;
  }
  if (shows == 2 || (inPreview && Held(VK_CONTROL))) {
    if (g_routes.imageZoom) g_routes.imageZoom(delta > 0 ? 1 : -1);
    return;
  }
  if (Held(VK_CONTROL)) {
    if (g_routes.stepView) g_routes.stepView(delta > 0 ? 1 : -1);
    return;
  }
  const ZemRectF& l = w->layout.listRect;
  if (Held(VK_SHIFT) && pt.x >= l.left && pt.x < l.right) {
    if (g_routes.scrollX) g_routes.scrollX(-static_cast<int>(ZemScale(3) * static_cast<float>(delta)));
    return;
  }
  if (shows == 3) {
    if (g_routes.scrollText) g_routes.scrollText(delta > 0 ? -1 : 1);
    return;
  }
  if (g_routes.listWheel) g_routes.listWheel(delta);
}

void MouseLeave(HWND hwnd) {
  Pointers()[hwnd].leaveArmed = false;
  if (g_routes.hoverLeave) g_routes.hoverLeave();
  if (g_routes.previewHoverLeave) g_routes.previewHoverLeave();
  if (PanelOpen() && !(g_routes.panelDragging && g_routes.panelDragging())) PanelEvent(4, -1, -1, 0, 0, 0);
  if (g_routes.noticeLeave) g_routes.noticeLeave(hwnd);
  if (g_routes.suggestLeave) g_routes.suggestLeave();
  InvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

void ZemSetInputRoutes(const ZemInputRoutes& routes) { g_routes = routes; }
void ZemForgetInputState(HWND hwnd) { Pointers().erase(hwnd); }
const ZemInputRoutes& ZemInputRoutesInstalled() { return g_routes; }

bool ZemRouteInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  if (!w) return false;
  if (message == WM_IME_SETCONTEXT) {
    *result = DefWindowProcW(hwnd, message, wParam, lParam);
    if (wParam) {
      if (g_routes.modeDialogOpen && g_routes.modeDialogOpen()) {
        if (g_routes.modeDialogImePlace) g_routes.modeDialogImePlace();
      } else {
        PlaceIme();
      }
    }
    return true;
  }
  if (!IsInput(message)) return false;
  *result = 0;
  // Modal layers.
  if (g_routes.askDialogOpen && g_routes.askDialogOpen()) {
    if (message == WM_MOUSELEAVE) {
      Pointers()[hwnd].leaveArmed = false;
      return true;
    }
    if (AskDrops(message)) return true;
  }
  if (g_routes.lightboxActive && g_routes.lightboxActive(hwnd)) {
    if (message == WM_MOUSELEAVE) Pointers()[hwnd].leaveArmed = false;
    *result = g_routes.lightboxInput ? g_routes.lightboxInput(hwnd, message, wParam, lParam) : 0;
    return true;
  }
  if (g_routes.mediaOverlayActive && g_routes.mediaOverlayActive(hwnd)) {
    *result = g_routes.mediaOverlayInput ? g_routes.mediaOverlayInput(hwnd, message, wParam, lParam) : 0;
    return true;
  }
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  if (g_routes.modeDialogOpen && g_routes.modeDialogOpen()) {
    if (message == WM_XBUTTONDOWN || message == WM_XBUTTONUP) return false;
    if (message == WM_LBUTTONDOWN) {
      if (g_routes.modeDialogMouseDown) g_routes.modeDialogMouseDown(x, y);
    } else if (g_routes.modeDialogInput) {
      *result = g_routes.modeDialogInput(hwnd, message, wParam, lParam);
    }
    return true;
  }
  if (g_routes.guideActive && g_routes.guideActive(hwnd)) {
    if (message == WM_MOUSELEAVE) Pointers()[hwnd].leaveArmed = false;
    *result = g_routes.guideInput ? g_routes.guideInput(hwnd, message, wParam, lParam) : 0;
    return true;
  }
  switch (message) {
    case WM_KEYDOWN:
      return KeyDown(hwnd, w, static_cast<unsigned>(wParam));
    case WM_KEYUP:
      if (Renaming() || PanelFocused()) return false;
      if (wParam == VK_F3 && g_routes.searchModeMenu) {
        g_routes.searchModeMenu();
        return true;
      }
      if (wParam == VK_F4 && g_routes.previewToggle) {
        g_routes.previewToggle();
        return true;
      }
      return false;
    case WM_SYSKEYDOWN:
      if (Held(VK_MENU) && !Renaming() && !PanelFocused() && !w->searchBoxFocused) {
        if (wParam == VK_LEFT || wParam == VK_RIGHT) {
          if (g_routes.historyStep) g_routes.historyStep(wParam == VK_LEFT ? -1 : 1);
          return true;
        }
        if (wParam == VK_RETURN) {
          if (g_routes.rowKey) g_routes.rowKey(VK_RETURN);
          return true;
        }
      }
      return false;
    case WM_CHAR:
    case WM_IME_CHAR:
      ZemDebugLog("key-char %u", static_cast<unsigned>(wParam));
      if (Renaming()) {
        if (g_routes.renameChar) g_routes.renameChar(static_cast<wchar_t>(wParam));
      } else if (PanelFocused()) {
        if (PanelOpen()) PanelEvent(12, 0, 0, 0, 0, static_cast<int>(static_cast<wchar_t>(wParam)));
      } else if (g_routes.boxChar) {
        g_routes.boxChar(static_cast<wchar_t>(wParam));
      }
      return true;
    case WM_IME_STARTCOMPOSITION:
      PlaceIme();
      return true;
    case WM_IME_COMPOSITION: {
      if (Renaming() && g_routes.renameImeComposition && g_routes.renameImeComposition(hwnd, lParam)) return true;
      if (PanelFocused()) {
        if (!(g_routes.panelImeComposition && g_routes.panelImeComposition(hwnd, lParam)) && g_routes.panelImePlace)
          g_routes.panelImePlace();
        return false;
      }
      std::wstring text;
      if ((lParam & GCS_RESULTSTR) && ReadImeResult(hwnd, &text) && g_routes.boxImeResult &&
          g_routes.boxImeResult(text))
        return true;
      PlaceIme();
      return false;
    }
    case WM_IME_NOTIFY:
      if (wParam == IMN_OPENCANDIDATE || wParam == IMN_SETCANDIDATEPOS) PlaceIme();
      return false;
    case WM_MOUSEMOVE:
      MouseMove(hwnd, w, x, y);
      return true;
    case WM_LBUTTONDOWN:
      LeftDown(hwnd, w, x, y, wParam);
      return true;
    case WM_LBUTTONUP:
      LeftUp(hwnd, w, x, y);
      return true;
    case WM_LBUTTONDBLCLK:
      DoubleClick(hwnd, w, x, y, wParam);
      return true;
    case WM_RBUTTONUP:
      RightUp(hwnd, w, x, y);
      return true;
    case WM_MBUTTONDOWN:
      MiddleDown(hwnd, w, x, y);
      return true;
    case WM_XBUTTONUP:
      if (!Renaming() && g_routes.historyStep) {
        if (GET_XBUTTON_WPARAM(wParam) == XBUTTON1) g_routes.historyStep(-1);
        else if (GET_XBUTTON_WPARAM(wParam) == XBUTTON2) g_routes.historyStep(1);
      }
      *result = 1;
      return true;
    case WM_MOUSEWHEEL:
      Wheel(hwnd, w, wParam, lParam);
      return true;
    case WM_MOUSEHWHEEL:
      // A tilt to the right (a positive delta) moves the view right.
      if (g_routes.scrollX)
        g_routes.scrollX(static_cast<int>(ZemScale(60) * static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / 120));
      return true;
    case WM_MOUSELEAVE:
      MouseLeave(hwnd);
      return true;
    default:
      return false;
  }
}

bool ZemRouteSetCursor(HWND hwnd, WPARAM, LPARAM lParam) {
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  if (!w) return false;
  const UINT hit = LOWORD(lParam);
  const bool modeDialog = g_routes.modeDialogOpen && g_routes.modeDialogOpen();
  if ((g_routes.lightboxActive && g_routes.lightboxActive(hwnd)) ||
      (g_routes.mediaOverlayActive && g_routes.mediaOverlayActive(hwnd)) || modeDialog ||
      (g_routes.guideActive && g_routes.guideActive(hwnd))) {
    if (hit == HTCLIENT) {
      POINT pt{};
      GetCursorPos(&pt);
      ScreenToClient(hwnd, &pt);
      Cursor(modeDialog && g_routes.modeDialogEditHit && g_routes.modeDialogEditHit(pt.x, pt.y) ? IDC_IBEAM : IDC_ARROW);
    }
    return true;
  }
  switch (hit) {
    case HTLEFT: case HTRIGHT: Cursor(IDC_SIZEWE); return true;
    case HTTOP: case HTBOTTOM: Cursor(IDC_SIZENS); return true;
    case HTTOPLEFT: case HTBOTTOMRIGHT: Cursor(IDC_SIZENWSE); return true;
    case HTTOPRIGHT: case HTBOTTOMLEFT: Cursor(IDC_SIZENESW); return true;
    case HTCLIENT: {
      POINT pt{};
      GetCursorPos(&pt);
      ScreenToClient(hwnd, &pt);
      const bool overRename = Renaming() && g_routes.renameContains && g_routes.renameContains(pt.x, pt.y);
      if (overRename ||
          (w->searchBoxFocused && g_routes.pointInBoxOrRename && g_routes.pointInBoxOrRename(pt.x, pt.y))) {
        Cursor(IDC_IBEAM);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}
