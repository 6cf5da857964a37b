#include "app/shell/window/placement.h"

#include "app/shell/model/search_window.h"
#include "app/shell/program_utils.h"
#include "app/shell/win32.h"

void ZemForceForeground(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return;
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  else if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
  DWORD fg = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  DWORD me = GetCurrentThreadId();
  bool attached = fg && fg != me && AttachThreadInput(me, fg, TRUE);
  SetForegroundWindow(hwnd);
  BringWindowToTop(hwnd);
  SetActiveWindow(hwnd);
  if (attached) AttachThreadInput(me, fg, FALSE);
}

void ZemCloseWindow(HWND hwnd, bool forced) {
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  if (w && w->isMain && !forced) {
    ShowWindow(hwnd, SW_HIDE);
    return;
  }
  DestroyWindow(hwnd);
}

void ZemDismissWindow(HWND hwnd) { ZemCloseWindow(hwnd, false); }

bool ZemSyncWindowDpi(HWND hwnd) {
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  if (!w) return false;
  float scale = static_cast<float>(ZemGetDpi(hwnd)) / 96.0f;
  if (scale == w->dpiScale) return false;
  RECT r;
  GetWindowRect(hwnd, &r);
  float f = scale / w->dpiScale;
  w->dpiScale = scale;
  w->shared->dpiScale.store(scale);
  SetWindowPos(hwnd, nullptr, 0, 0, static_cast<int>((r.right - r.left) * f), static_cast<int>((r.bottom - r.top) * f),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}
