// ZemPluginCheck and ZemPluginCheckAnyThread per call on 1 and 8 threads,
// ZemWindowFromToken per call, and ZemPluginsScan of 50 folders with
// manifests and no loads. Prints nanoseconds per call and milliseconds per
// scan (median of the runs) with the processor count.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "bench/pluginhost/bench_clock.h"

// The host's neighbours, as a bench needs them: no marker, no dimensions, a
// window model of four windows.
void ZemSetActivityMarker(const wchar_t*) {}
const wchar_t* ZemActivityMarker() { return L""; }
void ZemPluginDimsRebuild() {}
namespace {
ZemSearchWindow* Fake(int i) { return reinterpret_cast<ZemSearchWindow*>(static_cast<uintptr_t>(0x1000 + 16 * i)); }
}  // namespace
int ZemPluginWindowCount() { return 4; }
ZemSearchWindow* ZemPluginWindowAt(int slot) { return slot >= 0 && slot < 4 ? Fake(slot) : nullptr; }
ZemSearchWindow* ZemPluginWindowMain() { return Fake(0); }
ZemSearchWindow* ZemPluginWindowCur() { return Fake(0); }
ZemSearchWindow* ZemPluginWindowFromHwnd(HWND) { return nullptr; }
uint64_t ZemPluginWindowGeneration(int slot) { return slot == 2 ? 7 : 0; }

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// ns per call of f on `threads` threads at once (each thread n calls).
template <typename F>
double PerCall(int threads, int n, F f) {
  std::atomic<int> sink{0};
  std::atomic<bool> go{false};
  std::vector<double> times(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      while (!go) {
      }
      double start = ZemBenchNowMs();
      int s = 0;
      for (int i = 0; i < n; ++i) s += f();
      times[t] = ZemBenchNowMs() - start;
      sink += s;
    });
  }
  go = true;
  for (std::thread& th : pool) th.join();
  return Median(times) * 1e6 / n;
}

}  // namespace

int main() {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  const std::wstring dir = ZemBenchProgramFolder(L"bench-pluginhost");
  ZemSetProgramDirForTests(dir);
  for (int i = 0; i < 50; ++i) {
    std::string id = "plugin-" + std::to_string(i);
    std::wstring folder = dir + L"\\plugins\\" + ZemUtf8ToWide(id);
    CreateDirectoryW(folder.c_str(), nullptr);
    std::string manifest = "{\"标识\":\"" + id + "\",\"名称\":\"名称 " + id +
                           "\",\"接口版本\":4,\"能力\":[\"fileContextMenu\",\"sidebar\"],\"菜单\":[";
    for (int m = 0; m < 10; ++m)
      manifest += std::string(m ? "," : "") + "{\"标识\":\"m" + std::to_string(m) + "\",\"文字\":\"菜单项\",\"扩展名\":[\"txt\",\"md\"]}";
    manifest += "],\"配置\":[{\"类型\":\"开关\",\"名称\":\"开关\",\"键\":\"k\"},{\"类型\":\"整数\",\"名称\":\"n\",\"键\":\"n\"}]}";
    ZemBenchWriteText(folder + L"\\manifest.json", manifest);
    ZemPluginSwitchSet(ZemUtf8ToWide(id), true);
  }
  std::vector<double> scans;
  for (int r = 0; r < 15; ++r) {
    double t = ZemBenchNowMs();
    ZemPluginsScan();
    scans.push_back(ZemBenchNowMs() - t);
  }
  ZemPluginsStart();  // records this thread as the UI thread; manifests name no DLL
  if (ZemPluginCount() != 50) {
    printf("the scan of %ls found %d folders, not 50\n", ZemPluginsDir().c_str(), ZemPluginCount());
    return 1;
  }
  ZemPluginHandle* h = ZemPluginAt(25)->handle;
  const int n = 2000000;
  printf("processors: %lu\n", si.dwNumberOfProcessors);
  printf("scan of %d folders: %.2f ms (median of %zu)\n", ZemPluginCount(), Median(scans), scans.size());
  printf("ZemPluginCheck, UI thread: %.1f ns\n", PerCall(1, n, [h] { return ZemPluginCheck(h, 0); }));
  for (int threads : {1, 8}) {
    printf("ZemPluginCheckAnyThread, %d thread(s): %.1f ns\n", threads,
           PerCall(threads, n, [h] { return ZemPluginCheckAnyThread(h); }));
    printf("ZemPluginCheck off the UI thread (-3), %d thread(s): %.1f ns\n", threads,
           PerCall(threads, n, [h] { return ZemPluginCheck(h, 0); }));
  }
  uint64_t token = 2 | (7ull << 32);
  printf("ZemWindowFromToken: %.1f ns\n",
         PerCall(1, n, [token] { return ZemWindowFromToken(token) != nullptr ? 1 : 0; }));
  return 0;
}
