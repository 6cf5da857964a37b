// What the views ask of the plug-in host on every keystroke, preview request
// and sidebar paint, with 11 plug-ins loaded (none intercepting), and the
// file menu for 10,000 selected files against 50 manifest items with
// extensions; then the host table's StatJson, a 1 MiB ReadRange and the
// cached configuration JSON of 40 entries. Prints microseconds per call
// (median of the runs) with the processor count; run it by hand under Wine.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/pluginhost/config_store.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/host_slots.h"
#include "app/pluginhost/host_windows.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "bench/pluginhost/bench_clock.h"

// Writes eleven manifest folders under a scratch program directory, starts the plug-in host on
// them and times its calls from the main thread. The functions ahead of main answer what the host
// asks of the application: one window, known by address, and a path for whatever file id comes.
// The manifest of plugin-0 holds the menu items and configuration entries, while the sidebar
// groups are spread over all eleven. Folders and switches have to be in place before the host
// starts, and the start before the first timed call.
void ZemSetActivityMarker(const wchar_t*) {}
const wchar_t* ZemActivityMarker() { return L""; }
void ZemPluginDimsRebuild() {}
int ZemPluginWindowCount() { return 1; }
ZemSearchWindow* ZemPluginWindowAt(int slot) { return slot == 0 ? ZemPluginWindowMain() : nullptr; }
// No object lives at this address, so the pointer may be passed on and compared but not read
// through.
ZemSearchWindow* ZemPluginWindowMain() { return reinterpret_cast<ZemSearchWindow*>(static_cast<uintptr_t>(0x1000)); }
ZemSearchWindow* ZemPluginWindowCur() { return ZemPluginWindowMain(); }
ZemSearchWindow* ZemPluginWindowFromHwnd(HWND) { return nullptr; }
uint64_t ZemPluginWindowGeneration(int) { return 0; }
// Every selected file is a .txt.
bool ZemPluginFilePath(uint32_t id, std::wstring* path) {
  *path = L"C:\\data\\file" + std::to_wstring(id) + L".txt";
  return true;
}

namespace {

// Median microseconds per call over 15 runs of n calls.
template <typename F>
double Us(int n, F f) {
  std::vector<double> runs;
  for (int r = 0; r < 15; ++r) {
    // One pair of clock readings covers all n calls, which resolves calls far shorter than the
    // clock's step: 200000 calls in 30 ms come to 0.15 us each.
    double t = (ZemBenchNowMs() * 1000.0);
    for (int i = 0; i < n; ++i) f();
    runs.push_back(((ZemBenchNowMs() * 1000.0) - t) / n);
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

}  // namespace

int main() {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  const std::wstring dir = ZemBenchProgramFolder(L"bench-pluginhost-views");
  ZemSetProgramDirForTests(dir);
  for (int i = 0; i < 11; ++i) {
    const std::string id = "plugin-" + std::to_string(i);
    const std::wstring folder = dir + L"\\plugins\\" + ZemUtf8ToWide(id);
    // Creates the last path component alone, so the plugins folder must already exist in dir.
    CreateDirectoryW(folder.c_str(), nullptr);
    std::string m = "{\"标识\":\"" + id + "\",\"名称\":\"" + id + "\",\"接口版本\":4,\"能力\":[\"fileContextMenu\",\"sidebar\"],\"侧栏\":[";
    // Sixteen groups in each of 11 manifests give the sidebar order up to 176 entries to arrange.
    for (int g = 0; g < 16; ++g)
      m += std::string(g ? "," : "") + "{\"标识\":\"g" + std::to_string(g) + "\",\"分组\":\"组\",\"项\":[{\"标题\":\"t\"}]}";
    m += "],\"菜单\":[";
    // The test on i leaves this array empty in the other ten manifests, so the file menu is
    // matched against 50 items, not 550.
    for (int k = 0; i == 0 && k < 50; ++k)
      m += std::string(k ? "," : "") + "{\"标识\":\"m" + std::to_string(k) + "\",\"文字\":\"项\",\"扩展名\":[\"md\",\"txt\"]}";
    m += "],\"配置\":[";
    for (int k = 0; i == 0 && k < 40; ++k)
      m += std::string(k ? "," : "") + "{\"类型\":\"文本\",\"名称\":\"n\",\"键\":\"k" + std::to_string(k) + "\",\"默认\":\"v\"}";
    m += "]}";
    ZemBenchWriteText(folder + L"\\manifest.json", m);
    ZemPluginSwitchSet(ZemUtf8ToWide(id), true);
  }
  ZemPluginsStart();
  if (ZemPluginCount() != 11) {
    printf("found %d plug-ins, not 11\n", ZemPluginCount());
    return 1;
  }
  printf("processors: %lu\n", si.dwNumberOfProcessors);
  printf("ZemPluginInputIntercept, 11 plug-ins, none intercepting: %.3f us\n",
         Us(200000, [] { ZemPluginInputIntercept(L"报告 2024"); }));
  printf("ZemPluginNotifyCurrent, nobody subscribed: %.3f us\n", Us(200000, [] { ZemPluginNotifyCurrent(); }));
  // Two groups are pulled out of manifest order and the third key names a plug-in that has no
  // folder. The letters after \x1F must not be hex digits, or the escape would swallow them; g and
  // x end it.
  ZemSidebarOrderSet({L"plugin-3\x1Fg4", L"plugin-9\x1Fg0", L"gone\x1Fx"});
  size_t groups = 0;
  printf("ZemSidebarDisplayOrder over %d groups: %.2f us\n", ZemPluginSidebarGroupCount(),
         Us(2000, [&] { groups += ZemSidebarDisplayOrder().size(); }));
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < 10000; ++i) ids.push_back(i);
  size_t items = 0;
  const double menu = Us(5, [&] {
    std::vector<ZemMenuItem> m;
    ZemPluginFileMenu(&m, ids, false, false);
    // Assigned, not added up, so the printed number is the size of one menu after all 75 calls.
    items = m.size();
  });
  printf("ZemPluginFileMenu, 10,000 files against 50 items with extensions (%zu offered): %.0f us\n", items, menu);

  ZemPluginHandle* h = ZemPluginAt(0)->handle;
  const std::wstring file = dir + L"\\one-mib.bin";
  ZemBenchWriteText(file, std::string(1048576, 'b'));
  const std::string path = ZemWideToUtf8(file);
  std::vector<char> buffer(1048576);
  int32_t atEnd = 0;
  printf("ReadRange of 1 MiB: %.0f us\n", Us(20, [&] {
           ZemHostReadRange(h, path.c_str(), 0, 1048576, buffer.data(), 1048576, &atEnd);
         }));
  char stat[512];
  printf("StatJson: %.2f us\n", Us(2000, [&] { ZemHostStatJson(h, path.c_str(), stat, sizeof stat); }));
  size_t bytes = 0;
  // An untimed call first keeps the cost of building the text out of the cached figure.
  ZemPluginConfigJson(0);
  printf("ZemPluginConfigJson, 40 entries, cached: %.2f us\n",
         Us(20000, [&] { bytes += ZemPluginConfigJson(0).size(); }));
  return 0;
}
