/*
 * Sizes, places, shows and closes search windows through Win32. The font, layout and scroll steps
 * work on the current window, so a function that is given a handle and needs them makes that
 * window current first and afterwards restores the earlier one if it is still alive. Zoom and DPI
 * changes share an order: store the new scale in the window and its shared block, rebuild text
 * formats and font, lay out, clamp the scroll offset, repaint. Empty hook and route slots are
 * skipped.
 */
#include "app/windowing/placement.h"
#include <algorithm>


#include "app/config/config_model.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/views/views.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/links/system_texts.h"
#include "app/ui/skin/palette.h"

namespace {

ZemScaleHooks g_hooks;

// Zoom 10 gives 12 points and zoom 15 gives 18; at 96 DPI those are heights of -16 and -24. The
// minus sign asks GDI for the character height rather than the cell height.
HFONT MakeWindowFont(HWND hwnd, int zoomTenths) {
  const int points = static_cast<int>(static_cast<float>(zoomTenths) / 10.0f * 12.0f + 0.5f);
  return CreateFontW(-MulDiv(points, ZemGetDpi(hwnd), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI");
}

}  // namespace

void ZemSetScaleHooks(const ZemScaleHooks& hooks) { g_hooks = hooks; }
const ZemScaleHooks& ZemScaleHooksInstalled() { return g_hooks; }

namespace {
ZemWindowingRoutes& Routes() {
  static ZemWindowingRoutes routes;
  return routes;
}
}  // namespace

void ZemSetWindowingRoutes(const ZemWindowingRoutes& routes) { Routes() = routes; }
const ZemWindowingRoutes& ZemWindowingRoutesInstalled() { return Routes(); }

void ZemForceForeground(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return;
  DWORD fg = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  DWORD me = GetCurrentThreadId();
  // Windows limits which threads may take the foreground, so this thread shares input state with
  // the foreground window's thread during the switch. The thread id is 0 when there is no
  // foreground window, and nothing is attached then. A successful attach must be undone at the
  // end, or the two threads keep a common input queue.
  bool attached = fg && fg != me && AttachThreadInput(me, fg, TRUE);
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  else if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  BringWindowToTop(hwnd);
  SetActiveWindow(hwnd);
  if (attached) AttachThreadInput(me, fg, FALSE);
}

void ZemCloseWindow(HWND hwnd, bool forced) {
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  if (!w) {
    if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
    return;
  }
  ZemSearchWindow* prev = ZemSearchWindow::Cur();
  ZemSearchWindow::SetCur(w);
  if (forced || (!w->isMain && ZemSearchWindow::Count() > 1)) DestroyWindow(hwnd);
  else ShowWindow(hwnd, SW_HIDE);
  // The window just destroyed may be the one that was current before, so the saved pointer is
  // checked before it is used again.
  ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(prev) ? prev : nullptr);
}

void ZemDismissWindow(HWND hwnd) {
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  if (!w) return;
  if (w->isMain) ShowWindow(hwnd, SW_HIDE);
  else ZemCloseWindow(hwnd, false);
}

void ZemRebuildWindowFont() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->hwnd) return;
  HFONT font = MakeWindowFont(w->hwnd, w->zoomTenths);
  if (!font) return;
  if (w->font) DeleteObject(w->font);
  w->font = font;
}

void ZemRebuildScaledResources() {
  if (g_hooks.rebuildTextFormats) g_hooks.rebuildTextFormats();
  ZemRebuildWindowFont();
  if (g_hooks.freeMenuResources) g_hooks.freeMenuResources();
}

void ZemSetZoom(int tenths) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  // Clamped before the comparison, so asking for 25 at zoom 20 changes and saves nothing.
  if (tenths < 5) tenths = 5;
  if (tenths > 20) tenths = 20;
  if (tenths == w->zoomTenths) return;
  w->zoomTenths = tenths;
  w->shared->zoomTenths.store(tenths);
  if (g_hooks.rebuildTextFormats) g_hooks.rebuildTextFormats();
  ZemRebuildWindowFont();
  ZemLayoutWindow();
  // Needs the new layout: the furthest valid offset depends on the list area and row height.
  ZemListClampScroll();
  ZemSaveConfig();
  if (w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

bool ZemSyncWindowDpi(HWND hwnd) {
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  if (!w) return false;
  const int now = ZemGetDpi(hwnd);
  const float old = w->dpiScale * 96.0f;
  bool changed = false;
  // The stored scale is a float, so it is rounded back to a whole DPI: 1.25 gives 120. A plain
  // cast could land one below and report a change that did not happen.
  if (now != static_cast<int>(old + 0.5f)) {
    changed = true;
    ZemSearchWindow* prev = ZemSearchWindow::Cur();
    ZemSearchWindow::SetCur(w);
    // Stored before SetWindowPos, which sends its size messages before it returns; a handler that
    // calls back into this function then sees no difference and does not resize again.
    w->dpiScale = static_cast<float>(now) / 96.0f;
    w->shared->dpiScale.store(w->dpiScale);
    RECT r{};
    // Minimized and maximized windows keep their size, since their rectangle is not the normal
    // one. The test on old keeps an unset scale out of the division. Going from 96 to 144 DPI, a
    // width of 800 becomes 1200.
    if (!IsIconic(hwnd) && !IsZoomed(hwnd) && old > 1 && GetWindowRect(hwnd, &r)) {
      int width = static_cast<int>((r.right - r.left) * static_cast<float>(now) / old + 0.5f);
      int height = static_cast<int>((r.bottom - r.top) * static_cast<float>(now) / old + 0.5f);
      if (width < 200) width = 200;
      if (height < 200) height = 200;
      SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ZemRebuildScaledResources();
    ZemLayoutWindow();
    ZemListClampScroll();
    InvalidateRect(hwnd, nullptr, FALSE);
    ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(prev) ? prev : nullptr);
  }
  return changed;
}

// Values 2..6 and 7..11 name the same five spots: centre, top left, top right, bottom left, bottom
// right. So 9 gives (9 - 2) % 5 = 2, the top right. The two groups differ only in the monitor,
// which the caller picks through the work area. The outputs are left untouched when the result is
// false.
bool ZemAppearPoint(int value, const ZemPlaceRect& work, int width, int height, int pointerX, int pointerY, int* x,
                    int* y) {
  if (value < 1 || value > 11) return false;
  const int maxX = work.right - width, maxY = work.bottom - height;
  int px = work.left, py = work.top;
  if (value == 1) {
    px = pointerX + 12;
    py = pointerY + 12;
  } else {
    switch ((value - 2) % 5) {
      case 0: px = work.left + (maxX - work.left) / 2; py = work.top + (maxY - work.top) / 2; break;
      case 1: px = work.left; py = work.top; break;
      case 2: px = maxX; py = work.top; break;
      case 3: px = work.left; py = maxY; break;
      default: px = maxX; py = maxY; break;
    }
  }
  // The far edge is applied first and the near edge last, so a window larger than the work area
  // ends at its left or top edge. With a work area of 0..1920 and a width of 800, a pointer at
  // 1900 gives 1912, cut to 1120.
  if (px > maxX) px = maxX;
  if (px < work.left) px = work.left;
  if (py > maxY) py = maxY;
  if (py < work.top) py = work.top;
  *x = px;
  *y = py;
  return true;
}

void ZemApplyAppearPosition(ZemSearchWindow* w) {
  if (!w || !w->hwnd || w->appearPosition < 1 || w->appearPosition > 11) return;
  RECT r{};
  if (!GetWindowRect(w->hwnd, &r)) return;
  POINT pt{};
  GetCursorPos(&pt);
  // Positions 1 and 7..11 use the monitor under the pointer, 2..6 the primary one.
  const bool underPointer = w->appearPosition == 1 || w->appearPosition >= 7;
  HMONITOR monitor = underPointer ? MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST)
                                  : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO mi{sizeof mi};
  if (!monitor || !GetMonitorInfoW(monitor, &mi)) return;
  int x = 0, y = 0;
  const ZemPlaceRect work{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
  if (!ZemAppearPoint(w->appearPosition, work, r.right - r.left, r.bottom - r.top, pt.x, pt.y, &x, &y)) return;
  SetWindowPos(w->hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ZemApplyTaskbarIcon(ZemSearchWindow* w) {
  if (!w || !w->hwnd) return;
  const LONG_PTR ex = GetWindowLongPtrW(w->hwnd, GWL_EXSTYLE);
  const bool tool = (ex & WS_EX_TOOLWINDOW) != 0;
  // The tool-window style keeps a window off the taskbar. When it already agrees with the setting,
  // returning here spares the window a needless hide and show.
  if (tool == !w->taskbarIcon) return;
  SetWindowLongPtrW(w->hwnd, GWL_EXSTYLE, w->taskbarIcon ? (ex & ~WS_EX_TOOLWINDOW) : (ex | WS_EX_TOOLWINDOW));
  // The taskbar takes up the changed style when the window is shown again. It is shown without
  // activation, so focus is not pulled to it; a hidden or minimized window is left as it is.
  if (IsWindowVisible(w->hwnd) && !IsIconic(w->hwnd)) {
    ShowWindow(w->hwnd, SW_HIDE);
    ShowWindow(w->hwnd, SW_SHOWNOACTIVATE);
  }
}

namespace {
HWND (*g_frontSource)() = nullptr;
}  // namespace

void ZemSetFrontWindowSourceForTests(HWND (*front)()) { g_frontSource = front; }

bool ZemWindowInFront(HWND hwnd) {
  if (!hwnd) return false;
  if (g_frontSource) return g_frontSource() == hwnd;
  if (HWND front = GetForegroundWindow()) return front == hwnd;
  // Wine without a window manager may report no foreground window at all;
  // then the window this thread activated last is the one in front.
  return GetActiveWindow() == hwnd;
}

void ZemToggleProfileWindow(int profile, bool toggle) {
  if (profile < 0) return;
  for (int i = 0; i < ZemSearchWindow::Count(); ++i) {
    ZemSearchWindow* w = ZemSearchWindow::At(i);
    if (!w || w->profileIndex != profile || !w->hwnd || !IsWindow(w->hwnd)) continue;
    if (toggle && ZemWindowInFront(w->hwnd) && IsWindowVisible(w->hwnd)) ZemDismissWindow(w->hwnd);
    else ZemForceForeground(w->hwnd);
    // Only the first window found for the profile is handled. Leaving at once also matters because
    // dismissing may destroy a window and change the list being walked.
    return;
  }
  if (ZemWindowingRoutesInstalled().newSearchWindow) ZemWindowingRoutesInstalled().newSearchWindow(profile);
}

float ZemZoomFactor() {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? std::clamp(w->zoomTenths, 5, 20) / 10.0f : 1.0f;
}

HWND ZemCreateToolWindow(const wchar_t* windowClass, const wchar_t* title, int maxWidth, int maxHeight) {
  const ZemSearchWindow* cur = ZemSearchWindow::Cur();
  HWND owner = cur ? cur->hwnd : nullptr;
  RECT around{};
  if (owner) GetWindowRect(owner, &around);
  const int width = std::min(GetSystemMetrics(SM_CXSCREEN) - 40, maxWidth);
  const int height = std::min(GetSystemMetrics(SM_CYSCREEN) - 100, maxHeight);
  // For an owner spanning 100..1100 and a width of 600, left is 100 + 400 / 2 = 300. Without an
  // owner the rectangle is all zero, the sum is negative and the window lands at 8.
  const int left = std::max(8, static_cast<int>(around.left + (around.right - width - around.left) / 2));
  const int top = std::max(8, static_cast<int>(around.top + (around.bottom - height - around.top) / 2));
  HWND hwnd = CreateWindowExW(0, windowClass, title, WS_OVERLAPPEDWINDOW, left, top, width, height, owner, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return nullptr;
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ZemAppIconLarge()));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ZemAppIconSmall()));
  ZemApplyDwmDarkMode(hwnd);
  return hwnd;
}

void __stdcall ZemRepaintTimerProc(HWND hwnd, unsigned, uintptr_t id, unsigned long) {
  // A window timer repeats until it is killed, so this makes it fire once.
  KillTimer(hwnd, id);
  InvalidateRect(hwnd, nullptr, FALSE);
}
