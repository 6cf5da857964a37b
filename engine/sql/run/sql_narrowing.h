// Candidate narrowing: before a scan evaluates the WHERE program on every
// input id, conjunctive conditions the file table answers by itself (ID and
// ParentID equality, Path and ParentPath equality, a Path or ParentPath
// LIKE whose literal prefix names a folder) shrink the input to the ids that
// can still pass. Never exact, never too strict: the WHERE program still
// decides every candidate, and every doubt ends without narrowing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sql/front/sql_plan.h"
#include "engine/sql/run/sql_id_view.h"
#include "engine/sql/run/sql_run_host.h"

namespace rg_Zemlok_ShuJuKu {
class rg_WenJianShuJuKu;
}

namespace rg_Zemlok_SQL {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

// Keys collected from the WHERE program's conjunctive part.
struct SqlSeekKeys {
  std::vector<int64_t> ids, parentIds;
  std::vector<std::string> paths, parentPaths;
  std::string prefix;        // literal prefix ending in a backslash
  int32_t prefixColumn = 0;  // 0 none, 13 Path, 6 ParentPath
};

enum SqlNarrowing : int { kNoNarrowing = 0, kNarrowed = 1 };

// kNarrowed with the candidates (input order, possibly none) or
// kNoNarrowing (candidates untouched; the caller scans its input).
int NarrowSqlCandidates(const rg_WenJianShuJuKu& db, const SqlRunHost* host, const rg_SQLPGChaXunJiHua& plan,
                        SqlIdView input, rg_DaYeShuZu_int& candidates);
void CollectSqlSeekKeys(const SqlNodeArray& nodes, int32_t index, bool collecting, SqlSeekKeys& keys,
                        int depth = 0);
// The literal bytes before the first % or _ (a backslash takes the next
// byte literally); exact when the pattern has no wildcard.
std::string SqlLikeLiteralPrefix(const std::string& pattern, bool* exact);

// Switched off, the scans never narrow (tests compare both ways).
void SetSqlNarrowingEnabled(bool enabled);
bool SqlNarrowingEnabled();

}  // namespace rg_Zemlok_SQL
