// A bare window of one drawing back end ("gdiplus" or "d2d"): the back end
// started, a 1250 x 780 window shown and one frame painted (a cleared target
// and a filled rectangle). Prints the milliseconds from the start of main to
// the end of the first frame, the baseline of tolvar.exe's first frame.
#include <cstdio>
#include <cstring>

#include "app/base/win32.h"
#include "app/ui/render/d2d/d2d_ops.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/render/render_ops.h"

namespace {

LARGE_INTEGER g_start;
double g_firstFrameMs = -1;
ZemRenderTarget* g_target = nullptr;

double MsSinceStart() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return (t.QuadPart - g_start.QuadPart) * 1000.0 / f.QuadPart;
}

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    if (!g_target) ZemActiveOps->CreateTarget(h, rc.right, rc.bottom, &g_target);
    if (g_target) {
      const ZemColor back{0.97f, 0.97f, 0.98f, 1}, fill{0.2f, 0.44f, 1, 1};
      ZemBrush* brush = nullptr;
      ZemActiveOps->BeginDraw(g_target);
      ZemActiveOps->Clear(g_target, &back);
      ZemActiveOps->CreateSolidBrush(g_target, &fill, &brush);
      const ZemRect r{0, 0, static_cast<float>(rc.right), 40};
      if (brush) ZemActiveOps->FillRect(g_target, &r, brush);
      ZemActiveOps->EndDraw(g_target);
      if (brush) ZemReleaseBrush(brush);
    }
    EndPaint(h, &ps);
    if (g_firstFrameMs < 0) {
      g_firstFrameMs = MsSinceStart();
      PostQuitMessage(0);
    }
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  QueryPerformanceCounter(&g_start);
  const bool d2d = argc > 1 && std::strcmp(argv[1], "d2d") == 0;
  if (!(d2d ? ZemInitDirect2D() : ZemInitGdiPlus())) {
    std::printf("bare %s: the back end did not start\n", d2d ? "d2d" : "gdiplus");
    return 1;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemBareWindow";
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassW(&wc);
  HWND h = CreateWindowExW(0, wc.lpszClassName, L"bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 1250, 780,
                           nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(h, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  std::printf("bare %s: first frame %.1f ms after main\n", d2d ? "d2d" : "gdiplus", g_firstFrameMs);
  ZemReleaseTarget(g_target);
  DestroyWindow(h);
  return 0;
}
