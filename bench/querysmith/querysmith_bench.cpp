// The builder model's hot paths: BuildSqlText plus SplitPreviewLines for 20
// mixed rows (every form change), LoadFileTypeList on the engine's default
// table (every FileType change and list opening), one string table parsed
// (every opening of the window). Medians of many runs.
#include <windows.h>
#include <zemlok.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/bench_timing.h"
#include "plugins/querysmith/platform/platform.h"

using namespace querysmith;

namespace {

double MedianUs(int runs, const std::function<void()>& f) {
  return zem::bench::Median(zem::bench::TimeRunsMs(runs, f)) * 1000;
}

}  // namespace

int main() {
  zem_engine* engine = zem_Create();
  zem_SetDefaultEngine(engine);
  HostPlatform platform(nullptr, nullptr);
  SqlBuilder b;
  b.platform = &platform;
  ResetSqlBuilder(&b);
  b.state.conditions.clear();
  for (int i = 0; i < 20; ++i) {
    SqlCondition c;
    c.field = i % kFieldKindCount;
    c.joinOr = i % 3 == 0;
    c.value = L"value'" + std::to_wstring(i) + L"\\x";
    c.value2 = L"2024-01-01";
    c.value3 = L"2024-12-31";
    b.state.conditions.push_back(c);
  }
  b.state.orderBy = 1;
  b.state.thenBy = 2;
  b.state.limit = L"100";
  const double build = MedianUs(20000, [&] {
    b.state.sqlText = BuildSqlText(b.state);
    SplitPreviewLines(&b.state);
  });
  const double load = MedianUs(2000, [&] { LoadFileTypeList(&b); });
  const std::string table = platform.LoadStringTable(kStringTableFirstId);
  std::map<std::string, std::wstring> map;
  const double parse = MedianUs(2000, [&] { ParseSgTable(table, &map); });
  printf("BuildSqlText + SplitPreviewLines, 20 rows: median %.1f us\n", build);
  printf("LoadFileTypeList, default table (%zu entries): median %.1f us\n", b.state.fileTypes.size(), load);
  printf("ParseSgTable, zh-CN (%zu keys, %zu bytes): median %.1f us\n", map.size(), table.size(), parse);
  zem_Destroy(engine);
  return 0;
}
