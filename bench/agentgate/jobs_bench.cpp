// An empty UI job through agentgate's job channel: a request thread queues it,
// the main thread (the UI thread here) pumps and runs it. Under Wine every
// event and posted message is a round trip to the wineserver.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "plugins/agentgate/core/core.h"
#include "plugins/agentgate/testing/fake_host.h"

int main() {
  zem_SetDefaultEngine(zem_Create());
  agentgate::testing::FakeHost host;
  host.SetConfig("{\"端口\":\"0\"}");
  if (agentgate::PluginInit(host.Handle(), host.Table()) != 0) return 1;
  constexpr int kJobs = 2000;
  std::vector<double> us;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    for (int i = 0; i < kJobs; ++i) {
      QueryPerformanceCounter(&a);
      agentgate::RunOnUiThread("empty", [](std::string*, std::string*) { return 0; }, 8000, nullptr, nullptr);
      QueryPerformanceCounter(&b);
      us.push_back(1e6 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart));
    }
    done = true;
  });
  while (!done) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
  worker.join();
  agentgate::PluginStop();
  std::sort(us.begin(), us.end());
  printf("empty UI job (%d): median %.0f us, p95 %.0f us, max %.0f us\n", kJobs, us[us.size() / 2],
         us[us.size() * 95 / 100], us.back());
  return 0;
}
