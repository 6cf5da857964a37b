// The clause compilers the driver hands parts of a SELECT to. Each takes the
// parse tree, the path of its clause, the plan and an error text; returns 1
// on success, 0 on failure with its message in *errorText (the target-list
// compilers leave theirs in plan.pendingErrorText instead). A compiler that
// does not handle the form in front of it returns 0 without a message.
#pragma once
#include <string>
#include <string_view>

#include "engine/foundation/json/json.h"
#include "engine/sql/front/sql_plan.h"

namespace rg_Zemlok_SQL {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;

int CompileCteClause(rg_HaXiBiao7& tree, std::wstring_view path, rg_SQLPGChaXunJiHua& plan, std::string* errorText);
// After the main WHERE (sql_cte.cpp): makes the CTE filter's root the
// program's root again, ANDed with the main WHERE's root when that appended nodes.
void JoinCteFilter(rg_SQLPGChaXunJiHua& plan, bool mainWhereCompiled);
int CompileGroupByTargets(rg_HaXiBiao7& tree, std::wstring_view path, rg_SQLPGChaXunJiHua& plan);
int CompileAggregateTargets(rg_HaXiBiao7& tree, std::wstring_view path, rg_SQLPGChaXunJiHua& plan);
int CompileProjectionTargets(rg_HaXiBiao7& tree, std::wstring_view path, rg_SQLPGChaXunJiHua& plan);
int CompileWhereClause(rg_HaXiBiao7& tree, std::wstring_view path, rg_SQLPGChaXunJiHua& plan, std::string* errorText);
int CompileOrderByClause(rg_HaXiBiao7& tree, std::wstring_view path, rg_SQLPGChaXunJiHua& plan,
                         std::string* errorText);

}  // namespace rg_Zemlok_SQL
