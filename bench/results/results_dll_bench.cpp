// Result readers through zemlok.dll on one thread: zem_result_GetFileId over
// every position of a result that lists the whole table, and the SQL cell
// readers zem_result_GetSQLTextValue / GetSQLInt64Value over the rows of a
// two-column SQL result. Sees only zemlok.h and links only the DLL, so the
// figures hold the export call, the handle check, the use count, the lock
// and the read. The table comes from an index file bench_results saves:
//   bench_results 1000000 1 none T:\results.dat
//   bench_results_dll T:\results.dat [runs]      (default runs: 5)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "zemlok.h"

namespace {

using Clock = std::chrono::steady_clock;

// The main thread loaded the DLL and may not wait on a query; a second one does.
int WaitingQuery(zem_result* r, const char* text, int type) {
  int fingerprint = -1;
  std::thread t([&] { fingerprint = zem_result_Query(r, text, type, nullptr, 1); });
  t.join();
  return fingerprint;
}

// Median and fastest ns per call of `calls` calls of step, over runs.
template <class Step>
void Time(const char* what, int runs, int32_t calls, Step&& step) {
  std::vector<double> t;
  int64_t sink = 0;
  for (int i = 0; i <= runs; ++i) {
    const auto a = Clock::now();
    sink += step();
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - a).count() / double(calls);
    if (i > 0) t.push_back(ns);  // the first run warms up
  }
  std::sort(t.begin(), t.end());
  std::printf("%-40s %9.1f ns median %9.1f ns fastest  %7.2f M calls/s (median)  [%lld]\n", what, t[t.size() / 2],
              t.front(), 1000.0 / t[t.size() / 2], static_cast<long long>(sink % 1000));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: bench_results_dll <index file> [runs]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::printf("hardware threads %u, runs %d, one reading thread\n", std::thread::hardware_concurrency(), runs);
  zem_engine* e = zem_Create();
  const auto t0 = Clock::now();
  if (!e || zem_db_Load(e, argv[1], 0) != 0) {
    std::printf("load of %s failed (%d)\n", argv[1], e ? zem_GetLastError(e) : -1);
    return 1;
  }
  std::printf("index loaded in %.0f ms\n", std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  zem_result* r = zem_result_Create(e);
  if (!r) return 1;

  // An empty keyword lists every file (in the default order).
  WaitingQuery(r, "", 0);
  const int32_t count = zem_result_GetCount(r);
  std::printf("result of %d ids\n", count);
  if (count > 0)
    Time("zem_result_GetFileId (every position)", runs, count, [&] {
      int64_t s = 0;
      for (int32_t p = 0; p < count; ++p) s += zem_result_GetFileId(r, p);
      return s;
    });

  WaitingQuery(r, "SELECT FName, Size FROM alltable LIMIT 100000", 2);
  const int32_t rows = zem_result_GetSQLRowCount(r);
  std::printf("SQL result of %d rows\n", rows);
  if (rows > 0) {
    Time("zem_result_GetSQLTextValue (FName)", runs, rows, [&] {
      int64_t s = 0;
      for (int32_t row = 0; row < rows; ++row) s += zem_result_GetSQLTextValue(r, 0, row)[0];
      return s;
    });
    Time("zem_result_GetSQLInt64Value (Size)", runs, rows, [&] {
      int64_t s = 0;
      for (int32_t row = 0; row < rows; ++row) s += zem_result_GetSQLInt64Value(r, 1, row);
      return s;
    });
  }
  std::fflush(stdout);
  // Ends without the run-time's exit handlers (a thread's storage teardown can hang them under Wine).
  std::_Exit(0);
}
