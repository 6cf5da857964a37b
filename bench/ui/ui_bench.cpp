// Times of the controls on the GDI+ back end: one notice tick with four
// notices (tick, then the paint it asks for: layouts are rebuilt every
// time), and one keystroke in a 5000-line multi-line edit box (the key, the
// caret kept in view, and the paint that follows; a layout per line each).
// Prints the median and fastest of N runs in milliseconds.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/base/win32.h"
#include "bench/bench_timing.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/notices.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

HWND g_hwnd = nullptr;
ZemWindowDeviceResources g_res;
// Gives the controls the bench window and its one resource record. g_hwnd is read at the time of
// the call, so main creates the window before it registers this function.
bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->resources = &g_res;
  return true;
}

// Whatever f does is part of the figure, so callers keep setup, such as creating brushes, outside
// it.
template <class F>
void Time(const char* name, int runs, F f) {
  const zem::bench::Figure t = zem::bench::Measure(runs, f, 1);
  std::printf("%-40s median %8.3f ms  fastest %8.3f ms  (%d runs)\n", name, t.median, t.best, runs);
}

}  // namespace

int main() {
  if (!ZemInitGdiPlus()) {
    std::fprintf(stderr, "GDI+ could not start\n");
    return 1;
  }
  ZemDefaultPalette(&ZemCurrentPalette);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemUiBench";
  RegisterClassW(&wc);
  // The window is not shown and needs no paint handler, because the bench draws straight to a
  // target made for it. The size 1000 x 700 is repeated in CreateTarget and in the ZemPaintNotices
  // calls.
  g_hwnd = CreateWindowExW(0, L"ZemUiBench", L"", WS_POPUP, 0, 0, 1000, 700, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ZemSetDrawWindowSource(&Source);
  ZemCreateTextFormats();
  ZemRenderTarget* t = nullptr;
  ZemActiveOps->CreateTarget(g_hwnd, 1000, 700, &t);

  // Stand in for the real window state: hidden answers false although the window was never shown,
  // and invalidate does nothing because the bench paints by itself after the tick.
  ZemNoticeHooks hooks;
  hooks.hidden = [](HWND) { return false; };
  hooks.invalidate = [](HWND, const int32_t*) {};
  ZemSetNoticeHooksForTests(hooks);
  for (int k = 0; k < 4; ++k) ZemShowNotice(g_hwnd, L"通知 notice with some text to lay out", k, 1, nullptr, 3600);
  Time("notice tick + paint, 4 notices", 200, [&] {
    ZemNoticeTick(g_hwnd, 1);
    ZemActiveOps->BeginDraw(t);
    ZemPaintNotices(g_hwnd, t, 1000, 700, 1);
    ZemActiveOps->EndDraw(t);
  });

  Time("notice tick alone", 200, [&] { ZemNoticeTick(g_hwnd, 1); });
  // The frame is opened and closed outside the timing, so all the timed paints land in one frame.
  // The frame's own cost is measured separately below.
  ZemActiveOps->BeginDraw(t);
  Time("notice paint alone (inside one frame)", 200, [&] { ZemPaintNotices(g_hwnd, t, 1000, 700, 1); });
  ZemActiveOps->EndDraw(t);
  Time("empty frame (BeginDraw + EndDraw)", 50, [&] {
    ZemActiveOps->BeginDraw(t);
    ZemActiveOps->EndDraw(t);
  });

  // Where a card's paint goes: the slots it calls, each timed on its own.
  {
    ZemBrush* br = nullptr;
    const ZemColor col{0.3f, 0.5f, 0.9f, 1};
    ZemActiveOps->CreateSolidBrush(t, &col, &br);
    const ZemRect card{600, 500, 960, 560};
    const ZemRoundRect outer{card, 12, 12};
    // Inset by 2 on each side, with the radius cut from 12 to 10, so the ring is an even band 2
    // wide around the corners too. The clip below is the 12 x 12 square of the top left corner.
    const ZemRoundRect inner{{602, 502, 958, 558}, 10, 10};
    ZemGeometry* ring = nullptr;
    ZemActiveOps->CreateRingGeometry(&outer, &inner, &ring);
    const ZemRect clip{600, 500, 612, 512};
    const std::wstring text = L"通知 notice with some text to lay out";
    const ZemRect box{642, 511, 890, 560};
    ZemActiveOps->BeginDraw(t);
    Time("  FillRoundRect card", 200, [&] { ZemActiveOps->FillRoundRect(t, &outer, br); });
    Time("  DrawRoundRect outline", 200, [&] { ZemActiveOps->DrawRoundRect(t, &outer, br, 1, nullptr); });
    Time("  FillGeometryClipped ring corner", 200, [&] { ZemActiveOps->FillGeometryClipped(t, ring, &clip, br); });
    Time("  DrawText notice", 200, [&] {
      ZemActiveOps->DrawText(t, text.data(), static_cast<uint32_t>(text.size()), ZemFmtNotice, &box, br, 0, 0);
    });
    Time("  DrawLine icon stroke", 200, [&] { ZemActiveOps->DrawLine(t, {700, 520}, {710, 530}, br, 1.5f, nullptr); });
    ZemActiveOps->EndDraw(t);
    ZemReleaseGeometry(ring);
    ZemReleaseBrush(br);
  }

  ZemEditBox box;
  box.multiLine = true;
  std::wstring text;
  for (int i = 0; i < 5000; ++i) text += L"line " + std::to_wstring(i) + L" 第行文本\n";
  box.SetText(text, false);
  box.caret = static_cast<int32_t>(text.size() / 2);
  ZemBrush* b = nullptr;
  const ZemColor c{1, 1, 1, 1};
  ZemActiveOps->CreateSolidBrush(t, &c, &b);
  const ZemRect r{10, 10, 990, 690};
  // The text is not reset between runs, so each keystroke follows the one before. Scrolling comes
  // before Draw, so that the frame shows the caret's new place; both need the same rectangle and
  // format.
  Time("keystroke in a 5000-line box", 10, [&] {
    box.OnChar(L'x');
    box.ScrollCaretIntoView(r, ZemFmtText);
    ZemActiveOps->BeginDraw(t);
    box.Draw(t, r, ZemFmtText, b, b, b, nullptr, nullptr, true, b, b);
    ZemActiveOps->EndDraw(t);
  });
  // GDI+ objects have to be deleted while GDI+ is still running, so the shutdown comes after these
  // releases.
  ZemReleaseBrush(b);
  ZemReleaseTarget(t);
  ZemFreeTextFormats();
  ZemShutdownGdiPlus();
  return 0;
}
