// The views' list model over a large index, through zemlok.dll:
//   bench_results 1000000 1 none T:\views_results.dat   (a synthetic table built as a scan builds it)
//   bench_views T:\views_results.dat [runs]         (default runs: 5)
// Everything runs on the window record of the program, with the list's own
// engine-call table wrapped to count the calls each operation makes. Last,
// the group tree of a GROUP BY FName over the index: refresh, look-ups, a
// toggle, the size sort, the chart data and selecting a group's members.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/views/views.h"
#include "bench/bench_timing.h"
#include "bench/views/bench_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

using namespace bench_views;

using zem::bench::Figure;

// Median and fastest milliseconds of runs after one warm-up run.
template <class Step>
Figure Time(int runs, Step&& step) {
  return zem::bench::Measure(runs, step, 1);
}

void Line(const char* what, Figure f, const char* unit, double scale, const std::string& note) {
  std::printf("%-58s %10.3f %10.3f %s  %s\n", what, f.median * scale, f.best * scale, unit, note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: bench_views INDEX_FILE [runs]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::fprintf(stderr, "processors: %u\n", std::thread::hardware_concurrency());
  Index index = OpenIndex(argv[1]);
  ZemSearchWindow* w = index.window;
  if (!w) return 1;
  w->view = kZemViewList;
  w->layout.listHeaderRect = {0, 40, 1000, 68};
  w->layout.listRect = {0, 68, 1000, 700};
  w->layout.listScrollBarRect = {983, 70, 997, 694};
  std::printf("rows: %d\n", w->rowCount);
  std::printf("%-58s %10s %10s\n", "operation", "median", "fastest");
  ZemViewsEngineCalls counting = CountingCalls();
  ZemSetViewsEngine(&counting);

  size_t listed = 0;
  ClearCounts();
  Figure all = Time(runs, [&] {
    ZemSelectAll();
    listed = ZemSelectedRows().size() + ZemSelectedFileIds().size();
  });
  Line("select all, then the selected rows and file ids", all, "ms", 1,
       std::to_string(listed) + " entries; calls per run: " + std::to_string(Count("result_SelectAll") / (runs + 1)) +
           " SelectAll, " + std::to_string(Count("result_CopySelectedFileId") / (runs + 1)) + " CopySelectedFileId");

  // One run: a million engine SelectAdd calls take minutes under Wine.
  ZemSelectSingle(1);
  ClearCounts();
  auto started = Clock::now();
  ZemListMoveFocus(1, true, true);
  double shiftMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  Line("Shift+End from row 1 (one run)", {shiftMs, shiftMs}, "ms", 1,
       std::to_string(Count("result_SelectAll")) + " SelectAll, " + std::to_string(Count("result_SelectRemove")) +
           " SelectRemove, " + std::to_string(Count("result_SelectAdd")) + " SelectAdd and " +
           std::to_string(Count("result_GetFileId")) + " GetFileId calls");

  const int hits = 100000;
  ZemClearRowDetailsCache();
  for (int r = 0; r < 64; ++r) ZemGetRowDetails(r);
  ClearCounts();
  Figure hit = Time(runs, [&] {
    for (int i = 0; i < hits; ++i) ZemGetRowDetails(i & 63);
  });
  Line("detail-cache hit", hit, "us", 1000.0 / hits,
       "engine calls per hit: " + std::to_string(static_cast<double>(Count("result_GetFileId")) / ((runs + 1.0) * hits)) +
           " GetFileId");

  const int misses = 4000;
  int base = 0;
  ClearCounts();
  Figure miss = Time(runs, [&] {
    ZemClearRowDetailsCache();
    for (int i = 0; i < misses; ++i) ZemGetRowDetails(base + i * 211 % std::max(w->rowCount, 1));
    base += 7;
  });
  std::string perRow;
  for (const auto& [name, n] : Counts()) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s%s %.2f", perRow.empty() ? "" : ", ", name.c_str(),
                  static_cast<double>(n) / ((runs + 1.0) * misses));
    perRow += buf;
  }
  Line("detail-cache miss", miss, "us", 1000.0 / misses, "engine calls per row: " + perRow);

  // A synthetic tree of 1,000 expanded groups of 10,000 members: 10,001,000 rows.
  ZemSetViewsEngine(nullptr);
  ZemAggregateState& a = w->listView.aggregate;
  a.aggregate = true;
  a.groupCount = 1000;
  int32_t running = 0;
  for (int g = 0; g < 1000; ++g) {
    a.groupRows.push_back({g, running, 10000, 10001});
    running += 10001;
  }
  a.groupTreeRowCount = running;
  ZemGroupIndexMap(w);
  Figure tree = Time(runs, [&] { ZemSelectAll(); });
  Line("range set: select every member row of a 10,001,000-row tree", tree, "ms", 1,
       std::to_string(w->listView.aggregateSelection.Size()) + " rows in " +
           std::to_string(w->listView.aggregateSelection.RangeCount()) + " ranges");
  Figure range = Time(runs, [&] { ZemSelectRange(5, running - 5); });
  Line("range set: a Shift range across the tree", range, "ms", 1,
       std::to_string(w->listView.aggregateSelection.Size()) + " rows");
  a = ZemAggregateState();
  w->listView.aggregateSelection.Clear();

  // The group tree of a GROUP BY FName over the whole index (about 600,000
  // groups for the corpus).
  ZemSetViewsEngine(&counting);
  const char* kGroups = "SELECT FName, COUNT(*), SUM(Size) FROM alltable GROUP BY FName";
  int fingerprint = -1;
  started = Clock::now();
  std::thread([&] { fingerprint = zem_result_Query(w->result, kGroups, 2, nullptr, 1); }).join();
  const double queryMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  if (fingerprint > 0) ZemAggregateRefresh();  // the tree is made from the completed result
  if (fingerprint < 0 || !ZemResultIsAggregate()) {
    std::printf("the grouped query failed (fingerprint %d)\n", fingerprint);
  } else {
    // The refresh builds the chart data too while the preview pane is open.
    w->previewVisible = false;
    Figure refresh = Time(runs, [&] { ZemAggregateRefresh(); });
    const int32_t groups = w->listView.aggregate.groupCount;
    Line("group tree: refresh and build (preview closed)", refresh, "ms", 1,
         std::to_string(groups) + " groups (the query itself " + std::to_string(int(queryMs)) + " ms)");
    w->previewVisible = true;
    Figure withChart = Time(std::min(runs, 2), [&] { ZemAggregateRefresh(); });
    Line("group tree: refresh with the preview open (chart data)", withChart, "ms", 1, "");
    const int lookups = 100000;
    ZemGroupRowInfo info;
    Figure lookup = Time(runs, [&] {
      for (int i = 0; i < lookups; ++i) ZemGroupRowLookup(int32_t((int64_t(i) * 7919) % std::max(groups, 1)), &info);
    });
    Line("group tree: one row look-up", lookup, "us", 1000.0 / lookups, "");
    Figure toggle = Time(runs, [&] { ZemGroupToggle(ZemGroupFirstRow(groups / 2)); });
    Line("group tree: toggle of one group", toggle, "ms", 1, "");
    // The first size sort of a result reads every group's size; later ones
    // (the other direction, after a count sort) reuse them.
    std::vector<double> firstSorts;
    for (int i = 0; i <= runs; ++i) {
      ZemAggregateRefresh();
      auto t0 = Clock::now();
      ZemGroupSort(2, false);
      if (i > 0) firstSorts.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(firstSorts.begin(), firstSorts.end());
    Line("group tree: size sort, the first of a result", {firstSorts[firstSorts.size() / 2], firstSorts.front()}, "ms", 1,
         "group sizes read once");
    bool ascending = true;
    Figure sort = Time(runs, [&] {
      ZemGroupSort(2, ascending);
      ascending = !ascending;
    });
    Line("group tree: size sort, again (either direction)", sort, "ms", 1, "");
    Figure countSort = Time(runs, [&] {
      ZemGroupSort(1, ascending);
      ascending = !ascending;
    });
    Line("group tree: member-count sort", countSort, "ms", 1, "");
    Figure chart = Time(std::min(runs, 2), [&] { ZemAggChartBuild(); });
    Line("group tree: chart build", chart, "ms", 1, "");
    // The largest group's members, selected through the group menu.
    int32_t largest = 0;
    for (int32_t g = 0; g < groups; ++g)
      if (ZemGroupMemberCount(g) > ZemGroupMemberCount(largest)) largest = g;
    w->listView.aggregate.contextGroup = largest;
    started = Clock::now();
    ZemGroupMenuCmd(1);
    const double selectMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    Line("group tree: select the members of the largest group (one run)", {selectMs, selectMs}, "ms", 1,
         std::to_string(ZemGroupMemberCount(largest)) + " members");
  }

  CloseIndex(index);
  return 0;
}
