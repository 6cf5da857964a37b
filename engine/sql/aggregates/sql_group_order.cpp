/*
 * Sorts group numbers, leaving the groups where they are. A caller gets one value array per ORDER
 * BY item from SqlGroupSortItems, fills it for f groups, and SqlOrderGroupPositions then orders
 * the numbers 0 to f - 1 by those arrays. SqlGroupOrderIsPartial decides whether that sort orders
 * the wanted front alone or the whole list. GroupAggregateValue reads one aggregate's final value
 * out of a group, dividing the running sum of an average by the row count.
 */
#include "engine/sql/aggregates/sql_group_order.h"

#include <algorithm>
#include <cstring>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_sort.h>

#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/run/sql_parallel.h"

namespace rg_Zemlok_SQL {

namespace {

using namespace parallel;

int32_t SortCap() { return std::max(Processors() / 2, 1); }

int CompareText(std::string_view a, std::string_view b) {
  const size_t m = std::min(a.size(), b.size());
  // An empty view may hold a null pointer, so memcmp is not called for a length of 0.
  const int c = m ? std::memcmp(a.data(), b.data(), m) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

std::vector<SqlGroupSortValues> SqlGroupSortItems(const rg_SQLPGChaXunJiHua& plan, int32_t f) {
  std::vector<SqlGroupSortValues> values(plan.sortColumns.size());
  for (size_t k = 0; k < values.size(); ++k) {
    SqlGroupSortValues& sv = values[k];
    // The plan's lists may be shorter than sortColumns; past their end an item has no key, no
    // aggregate and ascending order.
    sv.groupKey = k < plan.sortGroupKeys.size() ? plan.sortGroupKeys[k] : -1;
    sv.aggregate = k < plan.sortAggregates.size() ? plan.sortAggregates[k] : -1;
    sv.descending = k < plan.sortDescending.size() && plan.sortDescending[k] != 0;
    // An aggregate sorts by its integer even over a text column, as a COUNT does.
    sv.text = sv.aggregate < 0 && SqlColumnIsText(plan.sortColumns[k]);
    if (sv.text) sv.views.assign(size_t(f), std::string_view());
    else sv.ints.assign(size_t(f), 0);
  }
  return values;
}

// For f = 100, want = 25 is partial and want = 26 sorts everything.
bool SqlGroupOrderIsPartial(int32_t f, int64_t want) { return want < f && want <= f / 4; }

void SqlOrderGroupPositions(const rg_SQLXiangLiangZhiHangShangXiaWen& context,
                            const std::vector<SqlGroupSortValues>& values, int32_t f, int64_t want,
                            std::vector<int32_t>& positions) {
  positions.resize(size_t(f));
  for (int32_t p = 0; p < f; ++p) positions[size_t(p)] = p;
  auto less = [&values](int32_t p, int32_t q) {
    for (const SqlGroupSortValues& sv : values) {
      int c;
      if (sv.text) {
        c = CompareText(sv.views[size_t(p)], sv.views[size_t(q)]);
      } else {
        const int64_t x = sv.ints[size_t(p)], y = sv.ints[size_t(q)];
        // Compared, not subtracted: a difference of two int64 values can overflow.
        c = x < y ? -1 : x > y ? 1 : 0;
      }
      if (c != 0) return sv.descending ? c > 0 : c < 0;
    }
    // Equal in every item: false both ways, as the sorts' strict ordering requires.
    return false;
  };
  if (SqlGroupOrderIsPartial(f, want)) {
    // Only the first `want` groups are ordered.
    std::partial_sort(positions.begin(), positions.begin() + want, positions.end(), less);
    positions.resize(size_t(want));
  } else {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(SortCap()));
    InArena(context.taskArena, [&] { tbb::parallel_sort(positions.begin(), positions.end(), less); });
  }
}

int64_t GroupAggregateValue(const rg_SQLPGChaXunJiHua& plan, const rg_SQLJuGeFenZuXiang& g, int32_t index) {
  const int32_t nAgg = int32_t(plan.aggregateKinds.size());
  // With one aggregate, or an index out of range, the group's own fields answer for the first
  // aggregate.
  if (nAgg <= 1 || index < 0 || index >= nAgg) {
    switch (plan.firstAggregateKind) {
      case kAggCount:
        if (nAgg == 1 && SqlCountsTextValues(kAggCount, plan.firstAggregateColumn))
          return g.aggValues && !g.aggValues->empty() ? (*g.aggValues)[0] : 0;
        return g.count;
      case kAggSum: return g.count == 0 ? 0 : g.sum;
      case kAggAvg: return g.count == 0 ? 0 : g.sum / g.count;
      case kAggMin: return g.count == 0 ? 0 : g.min;
      case kAggMax: return g.count == 0 ? 0 : g.max;
      case kAggCountDistinct: return g.aggValues && !g.aggValues->empty() ? (*g.aggValues)[0] : g.count;
      default: return g.count;
    }
  }
  if (!g.aggValues || size_t(index) >= g.aggValues->size()) return 0;
  const int64_t v = (*g.aggValues)[size_t(index)];
  switch (plan.aggregateKinds[size_t(index)]) {
    // The value kept for an average is its sum: 10 over 4 rows gives 2.
    case kAggAvg: return g.count == 0 ? 0 : v / g.count;
    case kAggSum:
    case kAggMin:
    case kAggMax: return g.count == 0 ? 0 : v;
    default: return v;
  }
}

}  // namespace rg_Zemlok_SQL
