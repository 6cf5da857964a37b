// Aggregate queries: the compile of GROUP BY keys, aggregate SELECT lists,
// HAVING and the aggregate ORDER BY (sql_aggregate_compile.cpp); the GROUP
// BY scan (sql_groupby.cpp); the 22 group statistics (sql_group_stats.cpp);
// and the finishing that turns groups into rows, output cells and the
// group array in output order (sql_aggregate_finish.cpp). The files call
// one way: sql_groupby -> the storage-order and window paths and the
// finishing -> the group shape and order, the statistics.
//
// Groups are built on the search thread only: the scan's parallel pass
// writes per-row arrays, the sequential pass alone touches group items.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/json/json.h"
#include "engine/sql/run/sql_output.h"
#include "engine/sql/front/sql_plan.h"
#include "engine/sql/run/sql_readers.h"
#include "engine/sql/run/sql_run.h"

namespace rg_Zemlok_SQL {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLJuGeFenZuXiang;

// Aggregate codes of aggregateKinds.
enum SqlAggregateKind : int32_t {
  kAggCount = 1, kAggSum = 2, kAggAvg = 3, kAggMin = 4, kAggMax = 5, kAggCountDistinct = 6,
};

// COUNT of a text column counts its non-empty values (the empty text is
// NULL); COUNT(*) and COUNT of an integer column count rows.
inline bool SqlCountsTextValues(int32_t kind, int32_t column) {
  return kind == kAggCount && SqlColumnIsText(column);
}

// ---- compile (paths rooted at "stmts[0].stmt.SelectStmt")

// 1 when the node at x is a call of count/sum/avg/min/max (ASCII case ignored).
int IsSqlAggregateCall(rg_HaXiBiao7& tree, std::wstring_view x);
// "count:*", "sum:size", "count:distinct:ext": name as written, the DISTINCT
// mark, the star or the argument's column name as written.
std::string SqlAggregateIdentity(rg_HaXiBiao7& tree, std::wstring_view x);
// The first GROUP BY key the node equals (function, column, DATE_TRUNC unit); -1.
int32_t FindGroupKeyOfNode(const rg_SQLPGChaXunJiHua& plan, const rg_SQLBianYiBiaoDaShi& node);
// The key of the first function item whose output name is `name`; -1.
int32_t FindGroupKeyOfAlias(const rg_SQLPGChaXunJiHua& plan, const std::string& name);
int CompileGroupKey(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view keyPath);
int CompileGroupedTargets(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view selectPath, int32_t n);
int CompileHaving(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view havingPath,
                  std::wstring_view targetsPath);
int CompileAggregateOrderBy(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view selectPath);

// ---- statistics

enum SqlGroupStat : int32_t {
  kStatItemCount = 0, kStatFileCount, kStatDirCount, kStatTotalSize, kStatMaxSize, kStatMinSize,
  kStatEmptyFileCount, kStatMaxSizeFileId, kStatMinModTime, kStatMaxModTime, kStatMaxModTimeFileId,
  kStatMinCreateTime, kStatMaxCreateTime, kStatMinAccessTime, kStatMaxAccessTime, kStatMaxScore, kStatMinScore,
  kStatTotalScore, kStatRatedCount, kStatHiddenOrSystemCount, kStatReparseCount, kStatCompressedOrEncryptedCount,
  kGroupStatCount
};

// Adds one live member row to the group's statistics (made on first use).
void AccumulateSqlGroupStats(rg_SQLJuGeFenZuXiang& group, const rg_WenJianShuJuKu& db, FileId id);
// Adds the statistics of `later`, whose members all follow the group's own
// in input order: the same values as accumulating its rows one by one.
void MergeSqlGroupStats(rg_SQLJuGeFenZuXiang& group, const rg_SQLJuGeFenZuXiang& later);
// Name of statistic k ("itemCount" ...); "" outside 0..21.
const char* SqlGroupStatNameUtf8(int32_t k);
std::wstring SqlGroupStatName(int32_t k);

// ---- scan

// Builds the groups of an aggregate plan over the input, appending them to
// `groups` in the order of their first rows. False when not runnable or
// cancelled (the groups so far stay).
bool RunSqlGroupScan(const rg_SQLXiangLiangZhiHangJiHua& vectorPlan, const SqlRunHost* host,
                     rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                     rg_SQLJuGeFenZuShuZu& groups);

// ---- finishing

// Value of aggregate `index` of the group (AVG divided here; an empty group
// gives 0 for SUM, AVG, MIN and MAX).
int64_t GroupAggregateValue(const rg_SQLPGChaXunJiHua& plan, const rg_SQLJuGeFenZuXiang& group, int32_t index);
// HAVING, the group order, one row per kept group, the output rows, the
// group array in output order. False with "任务已取消" or the content message.
bool FinishAggregateGroups(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                           rg_SQLJuGeFenZuShuZu& groups, rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output,
                           std::string* errorText);
// OFFSET/LIMIT over the kept groups, in rows, output rows and groups alike.
bool ApplyGroupOffsetLimit(const rg_SQLPGChaXunJiHua& plan, rg_SQLJuGeFenZuShuZu& groups, rg_DaYeShuZu_int& rows,
                           rg_SQLShuChuLieBiaoLei& output, std::string* errorText);

}  // namespace rg_Zemlok_SQL
