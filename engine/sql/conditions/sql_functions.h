// Function, CASE and CAST operands: comparisons of one function of a column
// (LOWER, UPPER, LENGTH, OCTET_LENGTH, SUBSTRING, MD5, COALESCE, NULLIF as
// calls), a one-WHEN CASE or a CAST with a constant; DATE_TRUNC equality as
// a time range; the output operand builders; and their evaluation per row.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/json/json.h"
#include "engine/sql/front/sql_plan.h"
#include "engine/sql/run/sql_readers.h"

namespace rg_Zemlok_SQL {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLBianYiBiaoDaShi;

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

// A function leaf as a condition; kind is taken as exprKind (or outerExprKind
// when exprKind is 0).
bool EvaluateSqlFunctionCondition(const rg_WenJianShuJuKu& db, FileId id, const rg_SQLBianYiBiaoDaShi& node,
                                  const SqlNodeArray& nodes, int32_t workerSlot, const SqlRunHost* host);
// The function's result as output text.
std::string SqlFunctionValueText(const rg_WenJianShuJuKu& db, FileId id, const rg_SQLBianYiBiaoDaShi& node,
                                 const SqlNodeArray& nodes, const SqlRunHost* host);

}  // namespace rg_Zemlok_SQL
