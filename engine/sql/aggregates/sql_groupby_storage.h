// Grouping over the table's whole default order in storage order. That
// list holds every live row once, so counts, sums, minima, maxima and the
// statistics can be gathered as the rows lie (per-chunk parts merged),
// with no random row read per list position. Only what depends on the
// list's order is taken from the list: the group order (by first rows),
// the members in list order, a group's first row and, where several rows
// share a maximum, the first of them (maxSizeFileId, maxModTimeFileId).
//
// Taken for a query without GROUP BY (COUNT, SUM, AVG, MIN, MAX) and for
// GROUP BY Ext with at most one of those, over the whole default order,
// with a WHERE over the name alone (decided here once per name slot) or
// one the id pass decided. Anything else, and a list whose counts or ids
// (a sum of their mixes) disagree with the table's, goes to the general
// scan.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sql/aggregates/sql_aggregate_internal.h"

namespace rg_Zemlok_SQL {

enum SqlStorageGroupOutcome : int32_t {
  kStorageGroupNotUsed = 0,  // nothing appended; the general scan runs
  kStorageGroupDone = 1,     // groups appended in the order of their first rows
  kStorageGroupFailed = 2,   // cancelled or out of memory (*errorText); nothing appended
};

// ids/n: the scan's input after narrowing; passBits: the WHERE tested by id
// (SqlPassBitsById), null when the plan has no WHERE or the pass decides it.
// window: the finishing follows (FinishAggregateGroupsInWindow); GROUP BY
// Ext without HAVING whose OFFSET/LIMIT keeps a few of many groups then
// orders the groups as the finishing would, makes only those it keeps and
// appends them in that order (groups.presorted).
int32_t RunSqlStorageGroupScan(const SqlRunHost* host, const rg_SQLXiangLiangZhiHangShangXiaWen& context,
                               const rg_SQLPGChaXunJiHua& plan, const GroupShape& shape, const int32_t* ids,
                               int32_t n, const std::vector<uint64_t>* passBits, rg_SQLJuGeFenZuShuZu& groups,
                               std::string* errorText, bool window = false);

// Whether the pass decides the plan's WHERE itself (over the row's name
// alone); then it takes no passBits.
bool SqlStorageGroupingDecidesWhere(const rg_SQLPGChaXunJiHua& plan);

// The Ext of a stored name (NameExtension's rule) read from its last 8
// bytes (the entry's header lies before short names): its length, 0 for
// none, its bytes as a number in *packed; -1 when they do not settle it.
int32_t TailExtension(const char* bytes, int32_t length, uint64_t* packed);

// Switched off, grouping always takes the general scan (tests compare both).
void SetSqlStorageGroupingEnabled(bool enabled);
bool SqlStorageGroupingEnabled();
// Runs so far that made only the groups of the finishing's window.
int64_t SqlStorageGroupWindowCuts();

}  // namespace rg_Zemlok_SQL
