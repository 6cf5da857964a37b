// What every GROUP BY path and the finishing share: the key's shape, the
// hashes, labels, the grouped input and the phase times
// (sql_group_shape.cpp). The paths and the finishing call down into it,
// never the other way.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/sql/aggregates/sql_aggregate.h"

namespace rg_Zemlok_SQL {

extern const char kSqlKeyPartSeparator;  // between the parts of a composite key

// Phase times of the last aggregate run on this process, for the benchmark
// program only (null: nothing recorded; set and read on one thread).
struct SqlAggregateTimes {
  double rowPassMs = 0, groupingMs = 0, finishMs = 0, outputRowsMs = 0;
  double finishStepsMs[6] = {};  // HAVING, order, window and labels, row list, columns, group array
};
extern SqlAggregateTimes* gSqlAggregateTimes;

// The hashes of the group maps: an integer mixed, and FNV-1a over bytes then mixed.
inline uint64_t SqlMixInt(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
inline uint64_t SqlHashBytes(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return SqlMixInt(h);
}

enum class GroupKeyKind { kInteger, kIdentity, kText, kComposite, kNone };

// Key kind and value mode of a plan, chosen once per scan.
struct GroupShape {
  GroupKeyKind kind = GroupKeyKind::kNone;
  int32_t keyCount = 0, aggregateCount = 0, distinctCount = 0;
  int32_t column = 0, function = 0, unit = 0;  // of key 0
  bool valuesNeeded = false;  // sum/min/max of the first aggregate's column
  bool perAggregate = false;  // aggValues, one value per aggregate
  bool onlyDistinct = false;  // the one aggregate is COUNT(DISTINCT)
};
GroupShape ChooseGroupShape(const rg_SQLPGChaXunJiHua& plan);

// The ids a grouped pass walks, in input order: subquery rows computed once,
// then the candidates the table answers by itself (into `candidates`).
void NarrowGroupedInput(const rg_WenJianShuJuKu& db, const SqlRunHost* host, const rg_SQLPGChaXunJiHua& plan,
                        SqlIdView input, rg_DaYeShuZu_int& candidates, const int32_t*& ids, int32_t& n);

// A later part's SUM/MIN/MAX joined into a group's; taken as they are when
// the group had no rows before (the sum wraps as the row-by-row sum does).
inline void JoinSqlGroupValues(rg_SQLJuGeFenZuXiang& group, bool hadRows, int64_t sum, int64_t min, int64_t max) {
  if (!hadRows) {
    group.sum = sum;
    group.min = min;
    group.max = max;
    return;
  }
  group.sum = int64_t(uint64_t(group.sum) + uint64_t(sum));
  if (min < group.min) group.min = min;
  if (max > group.max) group.max = max;
}

// keyText of an integer or identity group from its keyInt; others unchanged.
void LabelGroup(const rg_WenJianShuJuKu& db, const GroupShape& shape, rg_SQLJuGeFenZuXiang& group);

}  // namespace rg_Zemlok_SQL
