// The settings window on GDI+: laying out the fixture page, a full paint of
// it, and a paint of a page of 1024 table entries scrolled to the middle;
// beside them, the back end's empty frame and a frame of the background alone.
//   bench_settings [runs]   (default runs: 50)
// Prints the median and best of each figure and the processor count; read
// the machine's load beside it (for instance /proc/loadavg) when running.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/settings/layout/layout.h"
#include "app/settings/paint/paint.h"
#include "app/settings/shell/state.h"
#include "app/settings/tests/fixture_page.h"
#include "app/shell/model/search_window.h"
#include "app/shell/win32.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figure {
  double median = 0, best = 0;
};

template <typename F>
Figure Measure(int runs, F&& body) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front()};
}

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
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemSettingsBench";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"ZemSettingsBench", L"", WS_POPUP, 0, 0, 980, 740, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ZemSettingsState& s = ZemSettings();
  s.hwnd = hwnd;
  ZemSetClientSizeForTests(true, 980, 740);
  ZemSetRegisterPage(kFixturePage, &FixturePageBuilder);
  ZemSetRegisterPage(41, &ManyEntries);
  FixtureFillEditBoxes();
  s.pageId = kFixturePage;
  ZemSetPaint(hwnd);
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  std::printf("bench_settings: GDI+, 980 x 740, %d runs, %lu processors\n", runs, info.dwNumberOfProcessors);

  Print("layout of the fixture page", Measure(runs, [&] {
          s.layoutDirty = true;
          ZemSetLayout();
        }),
        2);
  Print("full paint of the fixture page", Measure(runs, [&] { ZemSetPaint(hwnd); }), 8);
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

  ZemSetReleaseDeviceResources();
  boxes.clear();
  DestroyWindow(hwnd);
  ZemShutdownGdiPlus();
  return 0;
}
