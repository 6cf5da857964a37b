// Pieces shared by the GROUP BY scan and the aggregate finishing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The statistics on a bare array of kGroupStatCount values (as a group
// item holds them): made empty, one more row, a later part merged in.
void InitSqlStats(int64_t* stats);
void AccumulateSqlStats(int64_t* stats, const rg_WenJianShuJuKu& db, FileId id);
void MergeSqlStats(int64_t* stats, const int64_t* later);

// MergeSqlStats, also adding the tie counters (null: none kept). On a tie
// of maxima the ids stay the first part's.
void MergeSqlStatsWithTies(int64_t* stats, int32_t* ties, const int64_t* later, const int32_t* laterTies);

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

// keyText of an integer or identity group from its keyInt; others unchanged.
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

void LabelGroup(const rg_WenJianShuJuKu& db, const GroupShape& shape, rg_SQLJuGeFenZuXiang& group);

void InitSqlGroupAggregates(rg_SQLJuGeFenZuXiang& group, const rg_SQLXiangLiangZhiHangShangXiaWen& context, FileId id,
                            const rg_SQLPGChaXunJiHua& plan);
void UpdateSqlGroupAggregates(rg_SQLJuGeFenZuXiang& group, const rg_SQLXiangLiangZhiHangShangXiaWen& context,
                              FileId id, const rg_SQLPGChaXunJiHua& plan);

// The scan; labelGroups false: the finishing follows (FinishAggregateGroups-
// InWindow), integer and identity labels are left to it (it labels only
// what it keeps), and a scan may hand it only the groups its OFFSET/LIMIT
// window keeps, already in order (groups.presorted). *errorText gets the reason
// of a failure ("任务已取消", the content budget, memory).
bool RunSqlGroupScanWith(const rg_SQLXiangLiangZhiHangJiHua& vectorPlan, const SqlRunHost* host,
                         rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                         rg_SQLJuGeFenZuShuZu& groups, bool labelGroups, std::string* errorText);

// The post-processing of an aggregate run (the plan compiled): HAVING, the
// group order, output rows and OFFSET/LIMIT (FinishAggregateGroupsInWindow).
bool FinishAggregateRun(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                        rg_SQLJuGeFenZuShuZu& groups, rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output,
                        std::string* errorText);

// FinishAggregateGroups and ApplyGroupOffsetLimit in one: only the groups
// inside the OFFSET/LIMIT window are labelled and written. Same result.
bool FinishAggregateGroupsInWindow(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                                   rg_SQLJuGeFenZuShuZu& groups, rg_DaYeShuZu_int& rows,
                                   rg_SQLShuChuLieBiaoLei& output, std::string* errorText);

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

// RunSqlQuery's aggregate path: the group scan, then the finishing. False
// with the message in *errorText ("任务已取消", "PG SQL向量执行失败" and
// its reason); rows and output are then the caller's to empty.
bool RunSqlAggregateQuery(const rg_SQLXiangLiangZhiHangJiHua& vectorPlan, const SqlRunHost* host,
                          rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                          rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output, std::string* errorText);

}  // namespace rg_Zemlok_SQL
