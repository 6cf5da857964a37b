// WHERE compiler: dispatch by parse-node form, AND/OR/NOT structure, the OR
// merge into item lists, comparisons of a column with a constant or another
// column, NULL tests and regular-expression leaves. Every call appends to
// one node array; the root of what it compiled is the last node appended.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/json/json.h"
#include "engine/sql/front/sql_plan.h"

namespace rg_Zemlok_SQL {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLBianYiBiaoDaShi;

constexpr int kMaxWhereDepth = 200;

bool CompileWhereExpr(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                      std::string* errorText, int depth = 0);
bool CompileBoolExpr(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                     std::string* errorText, int depth = 0);
std::vector<int32_t> MergeOrLeavesIntoLists(SqlNodeArray& nodes, const std::vector<int32_t>& childRoots);
void AppendBoolNode(SqlNodeArray& nodes, bool value);
bool CompileComparison(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                       std::string* errorText);
bool CompileNullTest(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                     std::string* errorText);
int32_t SqlOperatorCode(std::string_view text);
int32_t MirrorSqlOperator(int32_t op);
bool ColumnPairOperatorAllowed(int32_t a, int32_t b, int32_t op);
// Compiles the pattern into the leaf (one match block per worker); false
// with a message on an empty or invalid pattern.
bool PrepareRegexPattern(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                         rg_SQLBianYiBiaoDaShi& leaf, std::string* errorText);
// The same with the pattern constant at constantPath.
bool PrepareRegexPatternAt(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view constantPath,
                           rg_SQLBianYiBiaoDaShi& leaf, std::string* errorText);
// Match blocks a regular-expression leaf gets: one per worker that can run.
int32_t SqlRegexWorkerSlots();
// Off, new patterns run in the PCRE2 interpreter (tests of the match blocks).
void SetSqlRegexJitEnabled(bool enabled);

// Function, CASE and CAST operands: comparisons of one function of a column
// (LOWER, UPPER, LENGTH, OCTET_LENGTH, SUBSTRING, MD5, COALESCE, NULLIF as
// calls), a one-WHEN CASE or a CAST with a constant; DATE_TRUNC equality as
// a time range; the output operand builders.
int32_t SqlFunctionCode(std::string_view name);
// 1 compiled, 0 not this form (no message), -1 refused (message set: a
// qualifier or a pattern).
int CompileExpressionComparison(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                                SqlNodeArray& nodes, std::string* errorText);

bool CompileDateTruncEquality(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                              SqlNodeArray& nodes);
bool BuildFunctionOperand(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, int32_t code,
                          rg_SQLBianYiBiaoDaShi& node);
bool BuildCaseOperand(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                      rg_SQLBianYiBiaoDaShi& node);
}  // namespace rg_Zemlok_SQL
