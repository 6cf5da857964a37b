// Prints one line per measure with the median and the fastest of the runs.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "plugins/dialoghook/plugin/plugin.h"
#include "plugins/dialoghook/tests/fixture_process.h"

namespace {

using namespace dialoghook;

// Median and fastest time of one call, each run timing `batch` calls.
void Time(const char* what, int runs, int batch, const std::function<void()>& body, const char* target) {
  body();
  const zem::bench::Figure us = zem::bench::MedianAndBest(zem::bench::TimeBatchesUs(runs, batch, body));
  std::printf("| %s | %.3f us | %.3f us | %d x %d | %s |\n", what, us.median, us.best, runs, batch, target);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? _wtoi(argv[1]) : 21;
  std::printf("| measure | median | fastest | runs | target |\n|---|---|---|---|---|\n");

  // A key while no dialog is tracked: the hook's path for keys typed anywhere.
  KBDLLHOOKSTRUCT key{};
  key.vkCode = 'R';
  key.scanCode = 0x13;
  Time("keyboard hook, key outside a tracked dialog", runs, 2000, [&] {
    DialogKeyboardHookProc(HC_ACTION, WM_KEYDOWN, reinterpret_cast<LPARAM>(&key));
    DialogKeyboardHookProc(HC_ACTION, WM_KEYUP, reinterpret_cast<LPARAM>(&key));
  }, "<= 20 us a key (here a key-down and its key-up)");

  volatile long long sink = 0;
  Time("ComputeDockRect", runs, 100000, [&] {
    DockPlace p = ComputeDockRect({100, 100, 900, 600}, {0, 0, 1920, 1040}, 700, 300, 380, 260);
    sink = sink + p.area;
  }, "<= 1 us");

  Fixture open(L"open");
  HWND d = open.Dialog();
  if (!d) {
    std::printf("no Open dialog\n");
    return 1;
  }
  DialogRecord r;
  Time("recognising the system's Open dialog", runs, 1, [&] { IsOpenSaveDialog(d, &r); }, "<= 30000 us");
  std::printf("score %d\n", r.score);
  return 0;
}
