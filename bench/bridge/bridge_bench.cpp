// The engine bridge under load, on a real engine and result:
// - the engine-thread cost per call of the throttled progress callback, the
//   snippet callback once the map is full, and the icon question, on one
//   thread and on 8 at once;
// - a flood of 8 threads x 1M progress events, and of 8 threads x 100k
//   completions (each one a post until the cap), against a UI thread that
//   pumps meanwhile: messages handled, dropped completions delivered later,
//   memory held, and the time from the last event until the UI thread's
//   queue is empty.
// Prints its figures with the core count; run by hand under Wine and note
// the machine's load beside them. Per-call costs are given as wall time and
// as processor time: on a machine shared with other work, the wall time of
// 8 busy threads also counts the time they wait for a processor.
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/core/bridge/bridge.h"
#include "app/searchbox/compile/submission.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "bench/bench_timing.h"
#include "zemlok.h"

#include <psapi.h>

namespace {

std::atomic<long> g_handled{0};

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m >= kZemWmScanProgress && m <= kZemWmSearchProgress) {
    g_handled.fetch_add(1, std::memory_order_relaxed);
    ZemEngineMsgDone();
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

// Seconds.
double Now() { return zem::bench::NowMs() / 1000; }

// The process's working set (Wine leaves the private-bytes counter at 0).
size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof c;
  GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
  return c.WorkingSetSize;
}

int Pump() {
  int n = 0;
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageW(&m);
    ++n;
  }
  return n;
}

// The calling thread's processor time in seconds.
double ThreadCpu() {
  FILETIME c, e, k, u;
  GetThreadTimes(GetCurrentThread(), &c, &e, &k, &u);
  auto v = [](const FILETIME& f) { return static_cast<double>((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime); };
  return (v(k) + v(u)) * 1e-7;
}

struct Cost {
  double wall;  // wall time per call of one thread (includes time-sharing with other load)
  double cpu;   // processor time per call, averaged over the threads
};

// ns per call of f(i) on `threads` threads, each making `calls` calls.
template <class F>
Cost PerCall(int threads, int calls, F f) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::atomic<double> cpu{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      const double c0 = ThreadCpu();
      for (int i = 0; i < calls; ++i) f(t * calls + i);
      const double used = ThreadCpu() - c0;
      double seen = cpu.load();
      while (!cpu.compare_exchange_weak(seen, seen + used)) {
      }
    });
  while (ready.load() < threads) std::this_thread::yield();
  const double a = Now();
  go.store(true);
  for (std::thread& th : pool) th.join();
  const double b = Now();
  return {(b - a) * 1e9 / calls, cpu.load() * 1e9 / calls / threads};
}

}  // namespace

int main() {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  std::printf("cores: %lu\n", si.dwNumberOfProcessors);

  ZemSetUiThreadId(GetCurrentThreadId());
  zem_engine* engine = zem_Create();
  if (!engine) {
    std::fprintf(stderr, "no engine\n");
    return 1;
  }
  ZemSetEngine(engine);
  ZemIndexReady().store(true);
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemBridgeBench";
  RegisterClassW(&wc);
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ZemSearchWindow::BindHwnd(hwnd);
  if (!ZemEnsureResult(w)) {
    std::fprintf(stderr, "no result\n");
    return 1;
  }
  zem_result* r = w->result;
  // What the engine passes the callbacks: the user value they were registered with.
  void* u = w->ResultToken();
  ZemBeginSearchId(1);
  w->shared->firstVisibleRow.store(0);
  w->shared->lastVisibleRow.store(40);

  // Snippet map filled to its cap: later snippets of new files are ignored.
  for (int i = 0; i < kZemMaxSnippets; ++i) ZemOnSnippet(u, engine, r, 1, i, "text", 4, 0, 1, 1);

  // Enough calls that the processor time (counted in 10 ms ticks under Wine) is exact to a few per cent.
  const int kCalls = 4000000;
  for (int threads : {1, 8}) {
    const Cost progress = PerCall(threads, kCalls, [&](int i) { ZemOnSearchProgress(u, engine, r, 1, 1, i, i, kCalls); });
    Pump();
    const Cost snippet =
        PerCall(threads, kCalls, [&](int i) { ZemOnSnippet(u, engine, r, 1, 100000 + i, "text", 4, 0, 1, 1); });
    const Cost icon = PerCall(threads, kCalls, [&](int i) { ZemIsIconWanted(u, engine, r, 1, i, i % 60, 16, "icon"); });
    std::printf(
        "%d thread(s), ns per call, wall / processor: progress %.1f / %.1f, snippet (map full) %.1f / %.1f, "
        "icon question %.1f / %.1f\n",
        threads, progress.wall, progress.cpu, snippet.wall, snippet.cpu, icon.wall, icon.cpu);
  }
  Pump();

  // Floods: the UI thread pumps while 8 threads raise events.
  struct Flood {
    const char* name;
    int perThread;
    bool completions;
  } floods[] = {{"progress, 8 x 1M", 1000000, false}, {"completions, 8 x 100k", 100000, true}};
  for (const Flood& f : floods) {
    ZemBeginSearchId(2);
    w->shared->searching.store(true);
    g_handled.store(0);
    const size_t before = PrivateBytes();
    std::atomic<int> running{8};
    std::vector<std::thread> pool;
    const double start = Now();
    for (int t = 0; t < 8; ++t)
      pool.emplace_back([&] {
        for (int i = 0; i < f.perThread; ++i) {
          if (f.completions) ZemOnSearchDone(u, engine, r, 2, "x", 0);
          else ZemOnSearchProgress(u, engine, r, 2, 1, i, i, f.perThread);
        }
        running.fetch_sub(1);
      });
    int peakInFlight = 0;
    size_t peakBytes = before;
    while (running.load() > 0) {
      peakInFlight = std::max(peakInFlight, ZemInFlightMessages().load());
      peakBytes = std::max(peakBytes, PrivateBytes());
      Pump();
      Sleep(1);
    }
    const double eventsDone = Now();
    for (std::thread& th : pool) th.join();
    while (Pump() > 0 || ZemInFlightMessages().load() > 0) {
    }
    const double idle = Now();
    const bool lost = w->shared->lostDone.load();
    ZemRefreshTick();  // timer 7's delivery of a dropped completion
    std::printf(
        "flood %s: %.0f ms of events; %ld messages handled; peak in flight %d; dropped completion kept: %s, "
        "delivered: %s; working set +%.1f MiB at peak, %+.1f MiB after; UI idle %.1f ms after the last event\n",
        f.name, (eventsDone - start) * 1000, g_handled.load(), peakInFlight, lost ? "yes" : "no",
        w->shared->searching.load() ? "no" : "yes", (peakBytes - before) / 1048576.0,
        (static_cast<double>(PrivateBytes()) - static_cast<double>(before)) / 1048576.0, (idle - eventsDone) * 1000);
  }

  ZemReleaseResult(w);
  DestroyWindow(hwnd);
  ZemSetEngine(nullptr);
  zem_Destroy(engine);
  return 0;
}
