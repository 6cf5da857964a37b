// The window-message answers on a saved corpus index (bench/corpus's
// bench_corpus_index.dat, loaded with zem_db_Load): a QUERY2 for 1,000 hits
// with name, path and size (the query core and the LIST2 build, beyond the
// engine's own zem_result_GetElapsed), and the LIST2 (flags 0xFFFF) and LIST
// replies of 100,000 ids. In process: the window message itself is not timed.
//
//   bench_ipccompat_ipc <bench_corpus_index.dat> [query text]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/query/query.h"
#include "plugins/ipccompat/window/window.h"

using namespace ipccompat;

namespace {

// Takes the vector by value, so sorting leaves the caller's order alone. The vector must not be
// empty. 21 samples give index 10, the true middle; an even count would give the upper of the two
// middle values.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_ipccompat_ipc <bench_corpus_index.dat> [query text]\n");
    return 2;
  }
  zem_engine* engine = zem_Create();
  // zem_db_Load reports success as 0, so any other value ends the run before a query is made.
  if (!engine || zem_db_Load(engine, argv[1], 0) != 0) {
    fprintf(stderr, "index not loaded: %s\n", argv[1]);
    return 1;
  }
  zem_SetDefaultEngine(engine);
  ServiceState& svc = Svc();
  svc.engine = engine;
  // Manual-reset and initially unset; nothing in this program sets it.
  svc.stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const int files = zem_db_GetFileCount(engine);
  printf("index: %d items\n", files);

  IpcSettings settings;
  IpcQuery query;
  query.version = 2;
  query.wide = 1;
  query.maxResults = 1000;
  query.requestFlags = 0x1 | 0x4 | 0x10;  // name, full path, size
  query.sortType = 1;
  const std::string text = argc > 2 ? argv[2] : "*.txt|*.dll";
  query.text = Utf8ToWide(text.c_str(), -1);
  std::vector<double> beyond;
  int hits = 0;
  for (int i = 0; i < 21; ++i) {
    IpcQueryResult result;
    std::string diag;
    const double start = MonotonicMillis();
    RunIpcQuery(query, settings, &result, &diag);
    if (!result.ok) {
      fprintf(stderr, "query failed: %s\n%s", result.error.c_str(), diag.c_str());
      return 1;
    }
    // Built before the clock is read, so the total covers both the query and the packing of its
    // reply.
    const std::vector<uint8_t> reply = BuildList2Reply(query, result.ids, result.totalCount, result, false, 1);
    const double total = MonotonicMillis() - start;
    const int engineMs = zem_result_GetElapsed(svc.sharedResult);
    // Leaves the time spent around the engine's search. A total of 12.5 ms with 9 reported gives
    // 3.5; a zero or negative report subtracts nothing, so it can't inflate the figure.
    beyond.push_back(total - (engineMs > 0 ? engineMs : 0));
    hits = static_cast<int>(result.ids.size());
    if (i == 20) {
      const size_t at = diag.find("耗时(ms)");
      // Prints from the key through its newline. If no newline follows, npos + 1 wraps to 0 and
      // the count becomes huge for any position above 0, so substr takes the rest of the text.
      if (at != std::string::npos) printf("last run: %s", diag.substr(at, diag.find('\n', at) + 1 - at).c_str());
      // The loop's figure mixes query and packing, so the last run packs the same ids once more
      // with a clock of its own.
      const double built = MonotonicMillis();
      BuildList2Reply(query, result.ids, result.totalCount, result, false, 1);
      printf("LIST2 of the 1,000: %.2f ms\n", MonotonicMillis() - built);
    }
    if (reply.empty()) return 1;
  }
  printf("QUERY2 \"%s\": %d ids returned, median %.2f ms beyond the engine's elapsed (21 runs)\n", text.c_str(), hits,
         Median(beyond));

  std::vector<uint32_t> ids;
  // Ids are simply counted up from 0, with no query behind them. An index of fewer than 100,000
  // items gives a shorter list, which is why the report prints ids.size().
  for (int id = 0; id < files && ids.size() < 100000; ++id) ids.push_back(static_cast<uint32_t>(id));
  IpcQueryResult none;
  IpcQuery list2 = query;
  list2.requestFlags = 0xFFFF;
  IpcQuery list1 = query;
  list1.version = 1;
  list1.requestFlags = 0;
  std::vector<double> t2, t1;
  size_t bytes2 = 0, bytes1 = 0;
  // Both reply kinds are built in each pass, so a change in the machine's load falls on both.
  for (int i = 0; i < 5; ++i) {
    double start = MonotonicMillis();
    // Only the size is kept. The temporary reply is freed at the end of this statement, so its
    // release is part of the measured time.
    bytes2 = BuildList2Reply(list2, ids, static_cast<int32_t>(ids.size()), none, false, 1).size();
    t2.push_back(MonotonicMillis() - start);
    start = MonotonicMillis();
    bytes1 = BuildListReply(list1, ids, static_cast<int32_t>(ids.size()), -1).size();
    t1.push_back(MonotonicMillis() - start);
  }
  printf("LIST2 0xFFFF of %zu ids: median %.1f ms (%zu bytes); LIST: median %.1f ms (%zu bytes), 5 runs each\n",
         ids.size(), Median(t2), bytes2, Median(t1), bytes1);
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  printf("processors seen: %lu\n", si.dwNumberOfProcessors);
  ReleaseSharedResult();
  return 0;
}
