// The settings window on GDI+: laying out the fixture page, a full paint of
// it, and a paint of a page of 1024 table entries scrolled to the middle;
// beside them, the back end's empty frame and a frame of the background alone
// (a gradient, a bitmap, a solid fill), and where a frame of the fixture page
// spends its time (the drawing table's calls timed, the rest is ours).
// Then the program's pages: the user guide's largest document at 700 px
// (first layout and cached), the performance page's refresh signature on a
// fake engine, the appearance page with 20 skins, the tables page with 256
// categories and 1024 aliases, a keystroke in an alias cell and a wheel notch
// until the next frame (a notch down and up again, and notches one way down
// the page, where every frame shows rows not drawn before), with where a
// frame of 1024 entries and of a notch spends its time.
// ZEM_GDI_MEMO=cold gives first paints (the draw memo emptied every frame).
//   bench_settings [runs]   (default runs: 50)
// Prints the median and best of each figure and the processor count; read
// the machine's load beside it (for instance /proc/loadavg) when running.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <fstream>
#include <string>

#include "app/settings/input/input.h"
#include "app/settings/layout/layout.h"
#include "app/settings/pages/pages.h"
#include "app/preview/markdown/md_view.h"
#include "app/settings/tests/pages_fakes.h"
#include "app/settings/paint/paint.h"
#include "app/settings/settings.h"
#include "app/settings/shell/state.h"
#include "app/settings/tests/fixture_page.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "bench/bench_timing.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

using zem::bench::Figure;
using zem::bench::Clock;
using zem::bench::Measure;

void Print(const char* name, Figure f, double aim) {
  if (aim < 0)
    std::printf("%-44s median %8.3f ms  best %8.3f ms\n", name, f.median, f.best);
  else
    std::printf("%-44s median %8.3f ms  best %8.3f ms  (aim <= %.0f ms)\n", name, f.median, f.best, aim);
}

void ManyEntries() {
  ZemSetAddCard(0, L"分类");
  for (int i = 0; i < 1024; ++i) {
    ZemSetRowInit init;
    init.id = 2100 + i;
    init.kind = kZemSetTableEntry;
    init.value = L"删除";
    ZemSetRow* r = ZemSetAddRow(init);
    r->entryIndex = i, r->entryColumns = 3, r->entryTable = 0;
  }
}

std::vector<std::wstring> TwentySkins() {
  std::vector<std::wstring> v;
  for (int i = 0; i < 20; ++i) v.push_back(L"skin" + std::to_wstring(i));
  return v;
}
bool LoadBenchSkin(const std::wstring& name, ZemPalette* p) {
  ZemDefaultPalette(p);
  const int n = std::stoi(name.substr(4));
  (*p)[kZemAccent] = {n / 20.0f, 0.5f, 1 - n / 20.0f, 1};
  return true;
}

void Fill(std::vector<std::unique_ptr<ZemEditBox>>& boxes, int rows, int columns, const wchar_t* text) {
  boxes.clear();
  for (int i = 0; i < rows * columns; ++i) {
    boxes.push_back(std::make_unique<ZemEditBox>());
    boxes.back()->SetText(i % columns == 1 && columns == 3 ? std::to_wstring(i / 3 % 254 + 1) : text, false);
  }
}

void ProfileFrames(const char* name, int runs, const std::function<void()>& frame);

void ProgramPages(int runs, HWND hwnd) {
  ZemSettingsState& s = ZemSettings();
  ZemSetRegisterPage(kFixturePage, nullptr);
  InstallFakePagesEngine();
  // Document width 700: client = 700 + sidebar + 24 + 28 + 36.
  const float width = 700 + ZemSetSidebarWidth() + 88;
  ZemSetClientSizeForTests(true, width, 740);
  ZemSetReleaseDeviceResources();
  s.pageId = 1;
  ZemSetPaint(hwnd);
  int largest = 0;
  size_t blocks = 0;
  for (int t = 0; t < kZemGuideTabCount; ++t) {
    ZemMdView* v = ZemSetDocument(ZemGuideTabs()[t].document);
    if (v && v->blocks.size() > blocks) blocks = v->blocks.size(), largest = t;
  }
  s.tabIndex = largest;
  Print("guide document, first layout at 700 px", Measure(runs, [&] {
          ZemMdViewClearLayout(ZemSetDocument(ZemGuideTabs()[largest].document));
          s.layoutDirty = true;
          ZemSetLayout();
        }),
        30);
  Print("guide document, cached layout", Measure(runs, [&] {
          s.layoutDirty = true;
          ZemSetLayout();
        }),
        1);
  Print("performance page signature (fake engine)", Measure(runs, [&] { ZemPerfSignature(); }), 1);

  ZemSetClientSizeForTests(true, 980, 740);
  static const ZemSetSkinSource skins{&TwentySkins, &LoadBenchSkin};
  ZemSetSkinSourceForTests(&skins);
  s.pageId = 3;
  Print("appearance page, 20 skins, layout and paint", Measure(runs, [&] {
          s.layoutDirty = true;
          ZemSetPaint(hwnd);
        }),
        15);

  Fill(ZemCategoryEditBoxes(), 256, 3, L"文档");
  Fill(ZemAliasEditBoxes(), 1024, 2, L"D:\\工作\\报告");
  ZemSettingsReloadFlag(kZemReloadCategories) = ZemSettingsReloadFlag(kZemReloadAliases) = false;
  s.pageId = 10;
  ZemSetPaint(hwnd);
  Print("tables page, 256 categories + 1024 aliases, layout", Measure(runs, [&] {
          s.layoutDirty = true;
          ZemSetLayout();
        }),
        30);
  // A cell on screen (a box scrolled out of view loses the focus): the first
  // category's name at the top of the page.
  s.scrollY = 0;
  ZemSetPaint(hwnd);
  ZemEditBox* cell = ZemCategoryEditBoxes()[0].get();
  ZemEditBox::SetFocused(cell, hwnd, true);
  LRESULT result = 0;
  // Each figure twice: a whole frame painted after the input (as before
  // partial frames), then the window's own paint of what the input invalidated.
  Print("keystroke in a table cell, whole frame", Measure(runs, [&] {
          ZemSetHandleInput(hwnd, WM_CHAR, L'a', 0, &result);
          ZemSetPaint(hwnd);
        }),
        -1);
  ValidateRect(hwnd, nullptr);
  Print("keystroke in a table cell to the next frame", Measure(runs, [&] {
          ZemSetHandleInput(hwnd, WM_CHAR, L'a', 0, &result);
          UpdateWindow(hwnd);
        }),
        10);
  ZemEditBox::SetFocused(cell, hwnd, false);
  UpdateWindow(hwnd);
  bool down = true;
  Print("wheel notch, whole frame", Measure(runs, [&] {
          ZemSetHandleInput(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, down ? -WHEEL_DELTA : WHEEL_DELTA), MAKELPARAM(500, 300),
                            &result);
          down = !down;
          ZemSetPaint(hwnd);
        }),
        -1);
  ProfileFrames("wheel notch, whole frame", runs, [&] {
    ZemSetHandleInput(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, down ? -WHEEL_DELTA : WHEEL_DELTA), MAKELPARAM(500, 300),
                      &result);
    down = !down;
    ZemSetPaint(hwnd);
  });
  ValidateRect(hwnd, nullptr);
  Print("wheel notch to the next frame", Measure(runs, [&] {
          ZemSetHandleInput(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, down ? -WHEEL_DELTA : WHEEL_DELTA), MAKELPARAM(500, 300),
                            &result);
          down = !down;
          UpdateWindow(hwnd);
        }),
        10);
  // Notches one way down the page: every frame shows rows not drawn before.
  s.scrollY = 0;
  ZemSetPaint(hwnd);
  ValidateRect(hwnd, nullptr);
  Print("wheel notches down the page, whole frame", Measure(runs, [&] {
          ZemSetHandleInput(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(500, 300), &result);
          ZemSetPaint(hwnd);
        }),
        -1);
  ValidateRect(hwnd, nullptr);
  Print("wheel notches down the page, to the next frame", Measure(runs, [&] {
          ZemSetHandleInput(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(500, 300), &result);
          UpdateWindow(hwnd);
        }),
        10);
  ProfileFrames("wheel notches down the page, to the next frame", runs, [&] {
    ZemSetHandleInput(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(500, 300), &result);
    UpdateWindow(hwnd);
  });
  ZemSetSkinSourceForTests(nullptr);
  RemoveFakePagesEngine();
  ZemCategoryEditBoxes().clear();
  ZemAliasEditBoxes().clear();
}

// ---- Where a frame's time goes: the drawing table's calls timed ----

double g_opMs[16];
int g_opCalls[16];
const char* const kOpNames[16] = {"Clear",      "FillRect", "FillRoundRect", "DrawRect",   "DrawRoundRect",
                                  "DrawLine",   "DrawText", "DrawTextLayout", "PushClip",  "PopClip",
                                  "FillEllipse", "DrawEllipse", "FillGeometry", "DrawBitmap", "EndDraw",
                                  "CreateTextLayout"};

template <int Slot, typename R, typename... A>
struct Timed {
  static inline R (*original)(A...) = nullptr;
  static R Call(A... a) {
    struct Watch {
      Clock::time_point t0 = Clock::now();
      ~Watch() {
        g_opMs[Slot] += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        ++g_opCalls[Slot];
      }
    } watch;
    return original(a...);
  }
};
template <int Slot, typename R, typename... A>
auto Hook(R (*f)(A...)) {
  Timed<Slot, R, A...>::original = f;
  return &Timed<Slot, R, A...>::Call;
}

ZemRenderOps g_timedOps;

void ProfileFrames(const char* name, int runs, const std::function<void()>& frame) {
  const ZemRenderOps* real = ZemActiveOps;
  g_timedOps = *real;
  g_timedOps.Clear = Hook<0>(real->Clear);
  g_timedOps.FillRect = Hook<1>(real->FillRect);
  g_timedOps.FillRoundRect = Hook<2>(real->FillRoundRect);
  g_timedOps.DrawRect = Hook<3>(real->DrawRect);
  g_timedOps.DrawRoundRect = Hook<4>(real->DrawRoundRect);
  g_timedOps.DrawLine = Hook<5>(real->DrawLine);
  g_timedOps.DrawText = Hook<6>(real->DrawText);
  g_timedOps.DrawTextLayout = Hook<7>(real->DrawTextLayout);
  g_timedOps.PushClip = Hook<8>(real->PushClip);
  g_timedOps.PopClip = Hook<9>(real->PopClip);
  g_timedOps.FillEllipse = Hook<10>(real->FillEllipse);
  g_timedOps.DrawEllipse = Hook<11>(real->DrawEllipse);
  g_timedOps.FillGeometry = Hook<12>(real->FillGeometry);
  g_timedOps.DrawBitmap = Hook<13>(real->DrawBitmap);
  g_timedOps.EndDraw = Hook<14>(real->EndDraw);
  g_timedOps.CreateTextLayout = Hook<15>(real->CreateTextLayout);
  std::fill(std::begin(g_opMs), std::end(g_opMs), 0.0);
  std::fill(std::begin(g_opCalls), std::end(g_opCalls), 0);
  ZemActiveOps = &g_timedOps;
  const auto t0 = Clock::now();
  for (int i = 0; i < runs; ++i) frame();
  const double all = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / runs;
  ZemActiveOps = real;
  std::printf("  %s: %.2f ms a frame, of which (ms a frame, calls a frame):\n", name, all);
  double drawing = 0;
  for (int i = 0; i < 16; ++i) {
    drawing += g_opMs[i];
    if (g_opCalls[i])
      std::printf("    %-18s %7.2f ms %6.1f\n", kOpNames[i], g_opMs[i] / runs, static_cast<double>(g_opCalls[i]) / runs);
  }
  std::printf("    %-18s %7.2f ms\n", "the rest (ours)", all - drawing / runs);
}

// The bench window paints as the settings window does.
LRESULT CALLBACK BenchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) return ZemSetWndProc(hwnd, message, wParam, lParam);
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  if (!ZemInitGdiPlus()) {
    std::printf("GDI+ did not start\n");
    return 1;
  }
  ZemDefaultPalette(&ZemCurrentPalette);
  ZemSearchWindow* main = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow::SetCur(main);
  WNDCLASSW wc{};
  wc.lpfnWndProc = BenchProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemSettingsBench";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"ZemSettingsBench", L"", WS_POPUP, 0, 0, 980, 740, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ZemSettingsState& s = ZemSettings();
  s.hwnd = hwnd;
  // Shown, so that the window keeps an update region (Wine keeps none for a hidden one).
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  ValidateRect(hwnd, nullptr);
  ZemSetClientSizeForTests(true, 980, 740);
  ZemSetRegisterPage(kFixturePage, &FixturePageBuilder);
  ZemSetRegisterPage(41, &ManyEntries);
  FixtureFillEditBoxes();
  s.pageId = kFixturePage;
  ZemSetPaint(hwnd);
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  std::printf("bench_settings: GDI+, 980 x 740, %d runs, %lu processors\n", runs, info.dwNumberOfProcessors);
  std::printf("load average: %s\n", zem::bench::LoadAverage().c_str());

  Print("layout of the fixture page", Measure(runs, [&] {
          s.layoutDirty = true;
          ZemSetLayout();
        }),
        2);
  Print("full paint of the fixture page", Measure(runs, [&] { ZemSetPaint(hwnd); }), 8);
  ProfileFrames("fixture page", runs, [&] { ZemSetPaint(hwnd); });
  // What the back end's frame costs alone, and with the background fill.
  Print("empty frame (BeginDraw, EndDraw)", Measure(runs, [&] {
          ZemActiveOps->BeginDraw(s.renderTarget);
          ZemActiveOps->EndDraw(s.renderTarget);
        }),
        -1);
  Print("frame with the background only", Measure(runs, [&] {
          ZemActiveOps->BeginDraw(s.renderTarget);
          const ZemRect all{0, 0, 980, 740};
          if (s.backgroundBrush) ZemActiveOps->FillRect(s.renderTarget, &all, s.backgroundBrush);
          ZemActiveOps->EndDraw(s.renderTarget);
        }),
        -1);

  {
    std::vector<uint32_t> px(980 * 740, 0xff203040u);
    ZemBitmap* bmp = nullptr;
    ZemActiveOps->CreateBitmapFromPixels(s.renderTarget, 980, 740, 980 * 4, px.data(), &bmp);
    Print("frame with a bitmap background", Measure(runs, [&] {
            ZemActiveOps->BeginDraw(s.renderTarget);
            const ZemRect all{0, 0, 980, 740};
            ZemActiveOps->DrawBitmap(s.renderTarget, bmp, &all, 1, 0, nullptr);
            ZemActiveOps->EndDraw(s.renderTarget);
          }),
          -1);
    ZemBrush* solid = nullptr;
    const ZemColor c{0.2f, 0.3f, 0.4f, 1};
    ZemActiveOps->CreateSolidBrush(s.renderTarget, &c, &solid);
    Print("frame with an opaque solid fill", Measure(runs, [&] {
            ZemActiveOps->BeginDraw(s.renderTarget);
            const ZemRect all{0, 0, 980, 740};
            ZemActiveOps->FillRect(s.renderTarget, &all, solid);
            ZemActiveOps->EndDraw(s.renderTarget);
          }),
          -1);
    ZemReleaseBrush(solid);
    ZemBitmapRelease(bmp);
  }

  auto& boxes = ZemCategoryEditBoxes();
  boxes.clear();
  for (int i = 0; i < 1024 * 3; ++i) {
    boxes.push_back(std::make_unique<ZemEditBox>());
    boxes.back()->SetText(i % 3 == 1 ? std::to_wstring(i % 254 + 1) : L"文档 doc", false);
  }
  s.pageId = 41;
  s.layoutDirty = true;
  ZemSetPaint(hwnd);
  s.scrollY = s.contentHeight / 2;
  Print("paint of 1024 table entries, middle", Measure(runs, [&] { ZemSetPaint(hwnd); }), 10);
  ProfileFrames("1024 table entries", runs, [&] { ZemSetPaint(hwnd); });

  ProgramPages(runs, hwnd);

  ZemSetReleaseDeviceResources();
  boxes.clear();
  DestroyWindow(hwnd);
  ZemShutdownGdiPlus();
  return 0;
}
