// The GROUP BY path for a parent-folder key with a short LIMIT: dense
// per-folder counts, only the window's groups made (sql_groupby_window.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "engine/sql/front/sql_plan.h"
#include "engine/sql/run/sql_run.h"

namespace rg_Zemlok_SQL {

enum SqlWindowGroupRun : int32_t { kWindowGroupNotUsed = -1, kWindowGroupFailed = 0, kWindowGroupDone = 1 };

// The number of groups the path makes for the plan (offset + limit), or -1
// when the plan does not take it.
int32_t SqlWindowGroupSize(const rg_SQLPGChaXunJiHua& plan);

// The groups that can reach the OFFSET/LIMIT window, in the order of their
// first rows, appended to groups (the finishing then orders them and takes
// the window). kWindowGroupNotUsed leaves everything untouched (the general
// scan runs instead); kWindowGroupFailed with the reason in *errorText.
int32_t RunSqlWindowGroupScan(const SqlRunHost* host, rg_SQLXiangLiangZhiHangShangXiaWen& context,
                              const rg_SQLPGChaXunJiHua& plan, SqlIdView input, rg_SQLJuGeFenZuShuZu& groups,
                              std::string* errorText);

// Off, the window always walks its input in order (tests compare both ways).
void SetSqlStorageWindowEnabled(bool enabled);
// Runs that took the pass in storage order so far.
int64_t SqlStorageWindowRuns();

}  // namespace rg_Zemlok_SQL
