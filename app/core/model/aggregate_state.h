// The aggregate block of a search window's list state: the group tree of an
// SQL aggregate result (one entry per listed group, never one per member row),
// its expanded keys and local sort, the group the context menu names, and the
// pie-chart data of the result. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kZemTreeRowLimit = 2147483647;

// One entry of the row table.
struct ZemGroupRow {
  int32_t group = 0;
  int32_t firstRow = 0;
  int32_t members = 0;  // member rows shown below the group row
  int32_t rows = 1;     // members + 1
};

// A row look-up: the row's entry and its distance from the group row.
struct ZemGroupRowInfo {
  int32_t group = 0;
  int32_t firstRow = 0;
  int32_t members = 0;
  int32_t offset = 0;  // 0 the group row, k >= 1 member k - 1
};

// What a list row is: kind 0 none, 1 group row, 2 member row.
struct ZemTreeRowRef {
  int32_t kind = 0;
  int32_t group = 0;
  int32_t fileId = -1;
};

constexpr int kZemChartMetrics = 4;
constexpr int kZemChartTop = 10;

struct ZemAggChartTop {
  int32_t group = -1;
  int64_t value = 0;
  std::wstring label;
};

// The pie-chart data of an aggregate result.
struct ZemAggChartData {
  bool valid = false;
  int32_t groupCount = 0;
  bool have[kZemChartMetrics] = {};
  bool partial = false;
  int64_t total[kZemChartMetrics] = {};
  ZemAggChartTop top[kZemChartMetrics][kZemChartTop];
  int32_t topCount[kZemChartMetrics] = {};
  std::vector<int64_t> values[kZemChartMetrics];
};

struct ZemAggregateState {
  bool aggregate = false;
  int32_t groupCount = 0;
  std::vector<ZemGroupRow> groupRows;
  std::vector<int32_t> groupEntryIndex;
  int32_t groupTreeRowCount = 0;
  // Decimal texts of the expanded group indexes, sorted by UTF-16 code units.
  std::vector<std::wstring> expandedGroupKeys;
  int32_t contextGroup = -1;
  int32_t groupSortKind = 0;  // 0 none, 1 member count, 2 size
  bool groupSortAscending = false;
  // Every group's size, read on the first size sort of the result (empty
  // until then); the result's refresh empties it.
  std::vector<int64_t> groupSizes;
  ZemAggChartData chart;
};
