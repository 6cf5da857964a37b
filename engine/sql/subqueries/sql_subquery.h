// Subqueries of a WHERE condition: EXISTS, IN / NOT IN (SELECT …) and
// op ANY / ALL (SELECT …), all non-correlated over alltable. The compilers
// put the subquery's WHERE into the outer node array and append one node of
// kind 7, 14 or 15 that names its root. Before a scan the row list of every
// subquery is filled once (inner lists first) and turned into a lookup form:
// a hash set of the inner values (texts by bytes, FileContent by digest,
// integers) and their minimum and maximum, so IN, = ANY, <> ALL and the
// order comparisons cost one probe per outer row; only the LIKE forms walk
// the distinct inner values. A node left not ready by a cancelled precompute
// is still evaluated correctly, by scanning the table for each outer row.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/foundation/json/json.h"
#include "engine/sql/front/sql_plan.h"
#include "engine/sql/run/sql_readers.h"

namespace rg_Zemlok_SQLShuJuLeiXing {

// Texts probed by view, without a copy.
struct SqlTextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct SqlTextEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

struct SqlSubqueryValues {
  bool text = false;     // text values (else integers)
  bool digests = false;  // texts are MD5 digests of file contents
  std::unordered_set<std::string, SqlTextHash, SqlTextEqual> texts;
  std::unordered_set<int64_t> ints;
  // Order extremes of the values (unused while empty).
  bool any = false;
  std::string minText, maxText;
  int64_t minInt = 0, maxInt = 0;
};

}  // namespace rg_Zemlok_SQLShuJuLeiXing

namespace rg_Zemlok_SQL {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLBianYiBiaoDaShi;

// Compilers (sql_subquery_compile.cpp). False with the message in
// *errorText and the plan's errorPosition.
bool CompileSubLink(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                    std::string* errorText, int depth = 0);
bool CompileQuantifiedComparison(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                                 SqlNodeArray& nodes, bool all, std::string* errorText, int depth = 0);
bool CheckSubquerySelect(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view select,
                         std::string* errorText);

// Evaluation (sql_subquery_eval.cpp).
bool IsSqlSubqueryNode(const rg_SQLBianYiBiaoDaShi& node);
bool HasSqlSubqueries(const SqlNodeArray& nodes);
// Fills every subquery node that is not ready, first to last (inner lists
// come first). Stops at a cancellation, leaving the node not ready.
void PrecomputeSqlSubqueries(const rg_WenJianShuJuKu& db, const SqlNodeArray& nodes, const SqlRunHost* host);
// False when a cancellation stopped it (the node stays not ready).
bool PrecomputeSqlSubquery(const rg_WenJianShuJuKu& db, rg_SQLBianYiBiaoDaShi& node, const SqlNodeArray& nodes,
                           const SqlRunHost* host);
bool EvaluateSqlExists(const rg_WenJianShuJuKu& db, FileId id, const SqlNodeArray& nodes, int32_t index,
                       int32_t workerSlot, const SqlRunHost* host);
bool EvaluateSqlInSubquery(const rg_WenJianShuJuKu& db, FileId id, const SqlNodeArray& nodes, int32_t index,
                           int32_t workerSlot, const SqlRunHost* host);
bool EvaluateSqlQuantified(const rg_WenJianShuJuKu& db, FileId id, const SqlNodeArray& nodes, int32_t index,
                           int32_t workerSlot, const SqlRunHost* host);

}  // namespace rg_Zemlok_SQL
