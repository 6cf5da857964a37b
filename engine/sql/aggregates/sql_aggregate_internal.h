// The aggregate run's own entry points: the group statistics on bare
// arrays (sql_group_stats.cpp), the general scan (sql_groupby.cpp) and the
// finishing (sql_aggregate_finish.cpp). What the GROUP BY paths and the
// finishing share lies below them, in sql_group_shape.h and
// sql_group_order.h.
#pragma once
#include <cstdint>
#include <string>

#include "engine/sql/aggregates/sql_aggregate.h"
#include "engine/sql/aggregates/sql_group_order.h"
#include "engine/sql/aggregates/sql_group_shape.h"

namespace rg_Zemlok_SQL {

// The statistics on a bare array of kGroupStatCount values (as a group
// item holds them): made empty, one more row, a later part merged in.
void InitSqlStats(int64_t* stats);
void AccumulateSqlStats(int64_t* stats, const rg_WenJianShuJuKu& db, FileId id);
void MergeSqlStats(int64_t* stats, const int64_t* later);

// MergeSqlStats, also adding the tie counters (null: none kept). On a tie
// of maxima the ids stay the first part's.
void MergeSqlStatsWithTies(int64_t* stats, int32_t* ties, const int64_t* later, const int32_t* laterTies);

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

// RunSqlQuery's aggregate path: the group scan, then the finishing. False
// with the message in *errorText ("任务已取消", "PG SQL向量执行失败" and
// its reason); rows and output are then the caller's to empty.
bool RunSqlAggregateQuery(const rg_SQLXiangLiangZhiHangJiHua& vectorPlan, const SqlRunHost* host,
                          rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                          rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output, std::string* errorText);

}  // namespace rg_Zemlok_SQL
