// Times the sidebar worker plug-ins' counts on the engine behind a result
// that lists every file of an index (one counting thread, as the plug-ins'
// workers run):
//   - heavydirs' folder count of the first 300,000 results (the default
//     cap): the engine reads, the tally by folded path, the sort and the
//     group text;
//   - how soon a count stops after a newer search was asked for;
//   - extcensus' group from the result's type statistics of every result.
//   bench_heavydirs <index file> [runs]   (default runs: 5)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/include/zemlok.h"
#include "plugins/sidebarkit/extcensus/extcensus.h"
#include "plugins/sidebarkit/heavydirs/heavydirs.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The main thread loaded the DLL and may not wait on a query; a second one does.
void WaitingQuery(zem_result* r, const char* text) {
  std::thread([&] { zem_result_Query(r, text, 0, nullptr, 1); }).join();
}

void Report(const char* what, std::vector<double> t) {
  std::sort(t.begin(), t.end());
  std::printf("%-58s %9.1f ms median %9.1f ms fastest %9.1f ms slowest\n", what, t[t.size() / 2], t.front(), t.back());
  std::fflush(stdout);
}

std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: bench_heavydirs <index file> [runs]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::printf("hardware threads %u, runs %d, one counting thread\n", std::thread::hardware_concurrency(), runs);
  zem_engine* e = zem_Create();
  if (!e || zem_db_Load(e, argv[1], 0) != 0) {
    std::printf("load of %s failed (%d)\n", argv[1], e ? zem_GetLastError(e) : -1);
    return 1;
  }
  zem_result* r = zem_result_Create(e);
  if (!r) return 1;
  WaitingQuery(r, "");  // an empty keyword lists every file
  const int count = zem_result_GetCount(r);
  std::printf("result of %d ids\n", count);

  // The folders the default cap walks, counted once untimed.
  const int walked = std::min(count, 300000);
  std::unordered_set<int> folders;
  for (int i = 0; i < walked; ++i) folders.insert(zem_db_GetParentDirectoryId(e, zem_result_GetFileId(r, i)));
  std::printf("first %d results lie in %zu folders\n", walked, folders.size());
  // The engine reads a count makes, alone: ids, parent ids, parent paths.
  {
    std::vector<int> ids(static_cast<size_t>(walked));
    auto a = Clock::now();
    for (int i = 0; i < walked; ++i) ids[static_cast<size_t>(i)] = zem_result_GetFileId(r, i);
    auto b = Clock::now();
    int64_t sink = 0;
    for (int id : ids) sink += zem_db_GetParentDirectoryId(e, id);
    auto c = Clock::now();
    size_t bytes = 0;
    for (size_t i = 0; i < folders.size(); ++i) bytes += strlen(zem_db_GetParentDirectory(e, ids[i]));
    auto d = Clock::now();
    std::printf("  alone: %d GetFileId %.1f ms, %d GetParentDirectoryId %.1f ms, %zu GetParentDirectory %.1f ms [%lld %zu]\n",
                walked, Ms(a, b), walked, Ms(b, c), folders.size(), Ms(c, d), static_cast<long long>(sink % 10), bytes % 10);
  }

  auto never = [] { return false; };
  auto noConfig = [] { return std::string(); };
  std::vector<double> t;
  std::string group;
  for (int i = 0; i <= runs; ++i) {
    std::vector<std::wstring> paths;
    const auto a = Clock::now();
    group = CountResultFolders(r, noConfig, never, &paths);
    if (i > 0) t.push_back(Ms(a, Clock::now()));  // the first run warms up
  }
  Report("heavydirs: count of the first 300,000 results", t);
  std::printf("  group of %zu bytes: %.120s...\n", group.size(), group.c_str());

  // A newer search during a count: from the request to the count's end.
  t.clear();
  for (int i = 0; i < std::max(runs, 10); ++i) {
    std::atomic<bool> newer{false};
    Clock::time_point asked, ended;
    std::string abandoned = "x";
    std::thread worker([&] {
      std::vector<std::wstring> paths;
      abandoned = CountResultFolders(r, noConfig, [&] { return newer.load(); }, &paths);
      ended = Clock::now();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * i));
    asked = Clock::now();
    newer.store(true);
    worker.join();
    if (!abandoned.empty()) continue;  // the count had ended before the request
    t.push_back(Ms(asked, ended));
  }
  if (!t.empty()) Report("heavydirs: an abandoned count stops after the request", t);

  // extcensus: the engine's texts of every result and the group made of them.
  t.clear();
  for (int i = 0; i <= runs; ++i) {
    const auto a = Clock::now();
    CategorySource source;
    source.resultCount = zem_result_GetCount(r);
    source.stats = Text(zem_result_GetFileTypeStats(r));
    source.selected = Text(zem_result_GetSelectedFilter(r));
    group = CategoryGroupJson(source);
    if (i > 0) t.push_back(Ms(a, Clock::now()));
  }
  Report("extcensus: one count of every result", t);
  std::printf("  group of %zu bytes\n", group.size());
  std::fflush(stdout);
  // Ends without the run-time's exit handlers (a thread's storage teardown can hang them under Wine).
  std::_Exit(0);
}
