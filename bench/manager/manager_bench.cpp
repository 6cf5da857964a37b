// The plug-in manager window: a full paint of the list page with 50 cards on
// GDI+ and on Direct2D, refiltering 200 entries after a keystroke, and a full
// paint of a detail page of 40 rows. Plug-ins are manifests without DLLs in
// a folder under the temporary folder.
//   bench_manager [runs]   (default runs: 50)
// Prints the median and best of each figure and the processor count; read
// the machine's load beside it (for instance /proc/loadavg) when running.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/pluginhost/manager/manager.h"
#include "app/pluginhost/manager/state.h"
#include "app/pluginhost/manager/tests/fake_owner.h"
#include "app/pluginhost/pluginhost.h"
#include "app/shell/program_utils.h"
#include "app/shell/win32.h"
#include "app/ui/render/d2d/d2d_ops.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "bench/pluginhost/bench_clock.h"

// The window model as the host sees it: one window, nothing current.
void ZemSetActivityMarker(const wchar_t*) {}
const wchar_t* ZemActivityMarker() { return L""; }
void ZemPluginDimsRebuild() {}
int ZemPluginWindowCount() { return 1; }
ZemSearchWindow* ZemPluginWindowMain() { return reinterpret_cast<ZemSearchWindow*>(static_cast<uintptr_t>(0x1000)); }
ZemSearchWindow* ZemPluginWindowAt(int slot) { return slot == 0 ? ZemPluginWindowMain() : nullptr; }
ZemSearchWindow* ZemPluginWindowCur() { return ZemPluginWindowMain(); }
ZemSearchWindow* ZemPluginWindowFromHwnd(HWND) { return nullptr; }
uint64_t ZemPluginWindowGeneration(int) { return 0; }
bool ZemPluginFilePath(uint32_t, std::wstring*) { return false; }

namespace {

struct Figure {
  double median = 0, best = 0;
};

template <typename F>
Figure Measure(int runs, F&& body) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const double t0 = ZemBenchNowMs();
    body();
    ms.push_back(ZemBenchNowMs() - t0);
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front()};
}

void Print(const char* name, Figure f, double aim) {
  if (aim < 0)
    std::printf("%-40s median %8.3f ms  best %8.3f ms\n", name, f.median, f.best);
  else
    std::printf("%-40s median %8.3f ms  best %8.3f ms  (aim <= %.1f ms)\n", name, f.median, f.best, aim);
}

std::string Schema40() {
  static const char* kinds[] = {"开关", "下拉", "分段", "整数", "滑条", "文本", "多行", "路径", "密钥", "信息"};
  std::string s = "\"配置\":[";
  for (int i = 0; i < 40; ++i) {
    const std::string k = kinds[i % 10];
    s += std::string(i ? "," : "") + "{\"类型\":\"" + k + "\",\"名称\":\"设置项 " + std::to_string(i) +
         "\",\"键\":\"k" + std::to_string(i) + "\",\"说明\":\"这一项的说明文字，会在窄窗口里换行。\"";
    if (k == "下拉" || k == "分段") s += ",\"选项\":[\"甲\",\"乙\",\"丙\"]";
    s += "}";
  }
  return s + "]";
}

void MakePlugins(const std::wstring& dir, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string id = "bench-" + std::to_string(i);
    const std::wstring folder = dir + L"\\plugins\\" + ZemUtf8ToWide(id);
    CreateDirectoryW(folder.c_str(), nullptr);
    std::string m = "{\"标识\":\"" + id + "\",\"名称\":\"插件 " + std::to_string(i) +
                    "\",\"版本\":\"1.0\",\"作者\":\"作者\",\"简介\":\"在结果列表里做一件小事。\",\"接口版本\":4";
    if (i == 0) m += "," + Schema40();
    ZemBenchWriteText(folder + L"\\manifest.json", m + "}");
    ZemPluginListSet(ZemUtf8ToWide(id), true);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  std::printf("processors: %lu\n", si.dwNumberOfProcessors);
  const std::wstring dir = ZemBenchProgramFolder(L"bench_manager");
  ZemSetProgramDirForTests(dir);
  MakePlugins(dir, 200);
  ZemPluginsStart();
  MkOwner().main = MkOwner().current = MkWindow(0);
  MkOwner().windows[MkWindow(0)] = MkFakeWindow{};
  MkOwner().width = 880;
  MkOwner().height = 640;
  ZemDefaultPalette(&ZemCurrentPalette);

  for (int backEnd = 0; backEnd < 2; ++backEnd) {
    if (backEnd == 0 ? !ZemInitGdiPlus() : !ZemInitDirect2D()) {
      std::printf("%s: not available\n", backEnd == 0 ? "GDI+" : "Direct2D");
      continue;
    }
    ++ZemPaletteGeneration;
    ZemMarketWindowOpen(L"");
    HWND h = ZemMarketWindowHandle();
    ZemMkPaint(h);
    if (!h || !ZemMk().target) {
      HWND t = ZemMkCreateToolWindow(L"STATIC", L"x", 100, 100);
      std::printf("probe window %p error %lu hwnd %p\n", (void*)t, GetLastError(), (void*)h);
      std::printf("%s: no window or no target\n", backEnd == 0 ? "GDI+" : "Direct2D");
      continue;
    }
    std::printf("%s: %zu entries\n", backEnd == 0 ? "GDI+" : "Direct2D", ZemMk().entries.size());
    // 50 cards: the first 50 entries, two columns, scrolled through.
    ZemMk().search.SetText(L"", false);
    ZemMkFilter();
    ZemMk().visible.resize(50);
    ZemMk().listOffset = 0;
    Print(backEnd == 0 ? "list paint, 50 cards, GDI+" : "list paint, 50 cards, Direct2D",
          Measure(runs, [&] { ZemMkPaint(h); }), 10);
    {
      ZemMk().visible.clear();
      Print("frame without cards", Measure(runs, [&] { ZemMkPaint(h); }), -1);
    }
    if (backEnd == 0) {
      ZemMkFilter();
      bool odd = false;
      Print("refilter 200 entries after a keystroke", Measure(runs * 20, [&] {
              ZemMk().search.SetText(odd ? L"插件 1" : L"插件 12", false);
              odd = !odd;
              ZemMkFilter();
            }),
            0.2);
      ZemMk().search.SetText(L"", false);
      ZemMarketWindowOpen(L"bench-0");
      ZemMkPaint(h);
      Print("detail paint, 40 rows, GDI+", Measure(runs, [&] { ZemMkPaint(h); }), 12);
    }
    DestroyWindow(h);
    ZemMkReleaseResources();
    if (backEnd == 0) ZemShutdownGdiPlus(); else ZemShutdownDirect2D();
  }
  return 0;
}
