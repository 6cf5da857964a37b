// The group order the finishing applies, also run by the storage-order
// grouping to make only the groups the finishing keeps
// (sql_group_order.cpp).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/sql/aggregates/sql_aggregate.h"

namespace rg_Zemlok_SQL {

// The values of one ORDER BY item over f groups as the finishing orders
// them: key texts (views), or integers (aggregate values, integer keys; a
// constant item leaves them all 0).
struct SqlGroupSortValues {
  int32_t groupKey = -1, aggregate = -1;  // the item's key index / aggregate index, -1 none
  bool text = false;
  bool descending = false;
  std::vector<int64_t> ints;
  std::vector<std::string_view> views;
};
// One per ORDER BY item, their values sized for f groups (to be filled).
std::vector<SqlGroupSortValues> SqlGroupSortItems(const rg_SQLPGChaXunJiHua& plan, int32_t f);
// Whether the order of f groups of which the first `want` are needed sorts
// only those (a partial sort over all f), not all of them.
bool SqlGroupOrderIsPartial(int32_t f, int64_t want);
// positions: the group numbers [0, f) in ORDER BY order, the first `want`
// of them when SqlGroupOrderIsPartial, else all. Equal values keep no
// promised order: a caller that must match the finishing runs this same
// sort over the same values.
void SqlOrderGroupPositions(const rg_SQLXiangLiangZhiHangShangXiaWen& context,
                            const std::vector<SqlGroupSortValues>& values, int32_t f, int64_t want,
                            std::vector<int32_t>& positions);

}  // namespace rg_Zemlok_SQL
