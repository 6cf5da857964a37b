// hosted.chain and a hosted.toggle query as a plug-in calls them on the UI
// thread, over a main window of 20 capsules and three box words, with the
// program's own search box, capsules and plain-speech writer. Prints the
// median microseconds per call with the processor count; the load of the
// machine's other work is left to the reader.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/program_routes.h"
#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/pluginhost/pluginhost.h"
#include "app/searchbox/searchbox.h"
#include "app/core/bridge/bridge.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "bench/pluginhost/bench_clock.h"
#include "zemlok.h"

void ZemSetSearchText(const std::wstring& text);

int main() {
  ZemInstallFolderRoutes();  // the search box's calls up to the views and the plug-in host
  zem_engine* engine = zem_Create();
  if (!engine) return 1;
  ZemSetEngine(engine);
  ZemIndexReady().store(true);
  ZemSetUiThreadId(GetCurrentThreadId());
  const std::wstring dir = ZemBenchProgramFolder(L"bench-pluginhost-hosted");
  ZemSetProgramDirForTests(dir);
  const std::wstring folder = dir + L"\\plugins\\side";
  CreateDirectoryW(folder.c_str(), nullptr);
  ZemBenchWriteText(folder + L"\\manifest.json", "{\"标识\":\"side\",\"名称\":\"side\",\"接口版本\":4}");
  ZemPluginSwitchSet(L"side", true);
  ZemPluginsStart();  // this thread is the UI thread
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow::SetCur(w);
  ZemEnsureResult(w);
  const wchar_t* chain10 =
      L"@文件名[正则,主文件名]:^报告 @大小:>1G @修改时间:上周|昨天 @分类:视频、音频 @属性:!隐藏 只读 "
      L"@路径:C盘|D:\\工作 @扩展名:pdf @评分:>=4 @SQL:SELECT * FROM alltable WHERE Size > '500M' @层数:3层";
  for (int copy = 0; copy < 2; ++copy) {
    for (const ZemChainToken& t : ZemChainTextRead(chain10).tokens) {
      ZemCapsule c = ZemCapsuleFromToken(t);
      ZemCapsuleCompile(&c, t.dim, t.value);
      w->chain.capsules.push_back(c);
    }
  }
  ZemSetSearchText(L"年度 报告 总结");
  if (ZemPluginCount() != 1) {
    printf("found %d plug-ins, not 1\n", ZemPluginCount());
    return 1;
  }
  ZemPluginHandle* h = ZemPluginAt(0)->handle;
  const ZemHostApi* api = ZemPluginHostApi();
  using Chain = int32_t (*)(ZemPluginHandle*, uint64_t, char*, int32_t);
  using Toggle = int32_t (*)(ZemPluginHandle*, uint64_t, const char*, const char*, int32_t, char*, int32_t);
  auto chain = reinterpret_cast<Chain>(api->GetExtensionApi(h, "hosted.chain"));
  auto toggle = reinterpret_cast<Toggle>(api->GetExtensionApi(h, "hosted.toggle"));
  static char buf[65536];
  const int32_t n = chain(h, 0, buf, sizeof buf);
  if (n <= 0 || toggle(h, 0, "ext", nullptr, 4, buf + n + 1, 1024) <= 0) {
    printf("a function refused the bench's call\n");
    return 1;
  }
  printf("processors: %lu\n", GetActiveProcessorCount(0xFFFF));
  printf("chain of %zu capsules: %.*s\n", w->chain.capsules.size(), static_cast<int>(std::min<int32_t>(n, 120)), buf);
  printf("hosted.chain, %zu capsules and 3 box words: %.2f us\n", w->chain.capsules.size(),
         ZemBenchMedianUs(15, 2000, [&] { chain(h, 0, buf, sizeof buf); }));
  printf("hosted.toggle query of one dimension: %.2f us\n",
         ZemBenchMedianUs(15, 2000, [&] { toggle(h, 0, "ext", nullptr, 4, buf, sizeof buf); }));
  return 0;
}
