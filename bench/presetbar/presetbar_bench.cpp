// Times presetbar's group push after a finished search (event 1) with the
// nine default filters: the chain read, one dimension query per name, the
// marks and the group text. The host table answers at once from fixed
// texts, so the figure is the plug-in's own time.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "plugins/sidebarkit/presetbar/presetbar.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

size_t g_pushed = 0;

int32_t Copy(const std::string& text, char* buf, int32_t len) {
  if (!buf || len < 1) return static_cast<int32_t>(text.size());
  const size_t n = std::min(text.size(), static_cast<size_t>(len) - 1);
  memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return static_cast<int32_t>(n);
}
int32_t SidebarSet(ZemPluginHandle*, const char* json) {
  g_pushed += strlen(json);
  return 0;
}
int32_t Toggle(ZemPluginHandle*, ZemWindowToken, const char* dim, const char*, int32_t, char* buf, int32_t len) {
  return Copy(strcmp(dim, "修改时间") == 0 ? "[\"今天\"]" : "[]", buf, len);
}
int32_t Chain(ZemPluginHandle*, ZemWindowToken, char* buf, int32_t len) {
  return Copy("{\"文本\":\"report *.pdf @修改时间:今天\"}", buf, len);
}
int32_t Subscribe(ZemPluginHandle*, int32_t) { return 0; }
int32_t DataRead(ZemPluginHandle*, const char*, char*, int32_t) { return -5; }
int32_t DataWrite(ZemPluginHandle*, const char*, const void*, int32_t) { return 0; }
void* Extension(ZemPluginHandle*, const char* name) {
  if (strcmp(name, "sidebar.set") == 0) return reinterpret_cast<void*>(&SidebarSet);
  if (strcmp(name, "hosted.toggle") == 0) return reinterpret_cast<void*>(&Toggle);
  if (strcmp(name, "hosted.chain") == 0) return reinterpret_cast<void*>(&Chain);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
  static ZemHostApi api{};
  api.abi = ZEM_PLUGIN_ABI_VERSION;
  api.size = 272;
  api.SubscribeEvents = Subscribe;
  api.DataRead = DataRead;
  api.DataWrite = DataWrite;
  api.GetExtensionApi = Extension;
  static ZemPluginHandle handle{ZEM_PLUGIN_HANDLE_MAGIC, 0};
  if (SidebarKitBind(&handle, &api) != 0) return 1;
  LoadQuickFilterList();  // no file: the nine defaults
  const std::vector<double> ms = zem::bench::TimeRunsMs(runs, [] { PushQuickFilterGroup(0); });
  printf("presetbar push, 9 filters, %d runs: median %.4f ms, p95 %.4f ms, max %.4f ms (%zu bytes pushed)\n", runs,
         zem::bench::Median(ms), zem::bench::Percentile(ms, 0.95), zem::bench::Worst(ms),
         g_pushed / static_cast<size_t>(runs));
  return 0;
}
