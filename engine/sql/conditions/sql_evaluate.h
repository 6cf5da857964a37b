// Row condition evaluator: decides for one file row whether a node of a
// compiled WHERE program holds. Pure: reads the row through the column
// readers and uses only the caller's worker slot of a node's match blocks.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/sql/front/sql_plan.h"
#include "engine/sql/run/sql_readers.h"

namespace rg_Zemlok_SQL {

using rg_Zemlok_SQLShuJuLeiXing::rg_SQLBianYiBiaoDaShi;

bool EvaluateSqlNode(const rg_WenJianShuJuKu& db, FileId id, const SqlNodeArray& nodes, int32_t index,
                     int32_t workerSlot, const SqlRunHost* host);
// True when a constant's feature mask proves a text of the column's mask
// cannot equal or contain it.
bool SqlFeatureRejects(uint64_t constant, uint64_t column);
bool CompareSqlText(int32_t op, std::string_view left, std::string_view right);
bool CompareSqlInt(int32_t op, int64_t left, int64_t right);
// LIKE with "\\" as escape. Past kSqlLikeStepsPerByte steps per text and
// pattern byte (plus kSqlLikeBaseSteps) it gives false and notes
// kLikeLimitReached in the host's record; a cancelled search ends it too.
bool SqlLikeMatch(std::string_view text, std::string_view pattern, bool ignoreCase,
                  const SqlRunHost* host = nullptr);
constexpr int64_t kSqlLikeStepsPerByte = 64;
constexpr int64_t kSqlLikeBaseSteps = int64_t(1) << 22;
constexpr int64_t kSqlLikePollSteps = int64_t(1) << 16;
// A regular expression that reaches its backtracking or depth limit, or runs
// on a worker slot without a match block, gives false and notes
// kRegexLimitReached (with kRegexSlotMissing for the slot) in the host's record.
bool ApplySqlTextOperator(int32_t op, std::string_view text, const rg_SQLBianYiBiaoDaShi& node, int32_t workerSlot,
                          const SqlRunHost* host = nullptr);
// A regular expression leaf on a non-empty text with the worker slot's
// match block: 1 matches, 0 not, -1 past its limits, kSqlRegexNoSlot when the
// slot has no block (never "no match").
constexpr int32_t kSqlRegexNoSlot = -2;
int32_t MatchSqlRegex(const rg_SQLBianYiBiaoDaShi& node, std::string_view text, int32_t workerSlot);
constexpr uint32_t kSqlRegexMatchLimit = 1000000;
constexpr uint32_t kSqlRegexDepthLimit = 10000;

// Function, CASE and CAST operands per row. A function leaf as a condition; kind is taken as exprKind (or outerExprKind
// when exprKind is 0).
bool EvaluateSqlFunctionCondition(const rg_WenJianShuJuKu& db, FileId id, const rg_SQLBianYiBiaoDaShi& node,
                                  const SqlNodeArray& nodes, int32_t workerSlot, const SqlRunHost* host);
// The function's result as output text.
std::string SqlFunctionValueText(const rg_WenJianShuJuKu& db, FileId id, const rg_SQLBianYiBiaoDaShi& node,
                                 const SqlNodeArray& nodes, const SqlRunHost* host);
}  // namespace rg_Zemlok_SQL
