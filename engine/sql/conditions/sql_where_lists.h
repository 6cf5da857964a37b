// IN lists, BETWEEN, IS [NOT] DISTINCT FROM NULL and LIKE ... ESCAPE (the
// parser's like_escape call, rewritten into the backslash pattern form).
#pragma once
#include <string>
#include <string_view>

#include "engine/foundation/json/json.h"
#include "engine/sql/front/sql_plan.h"

namespace rg_Zemlok_SQL {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;

bool CompileInList(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view p, SqlNodeArray& nodes,
                   std::string* errorText);
bool CompileBetween(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view p, SqlNodeArray& nodes,
                    bool negated, bool symmetric, std::string* errorText);
bool CompileIsDistinctFrom(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view p, SqlNodeArray& nodes,
                           bool notDistinct, std::string* errorText);

bool IsLikeEscapeCall(rg_HaXiBiao7& tree, std::wstring_view path);
bool IsLikeEscapeValid(rg_HaXiBiao7& tree, std::wstring_view path);
std::string LikeEscapePattern(rg_HaXiBiao7& tree, std::wstring_view path);
std::wstring TranslateLikeEscape(std::wstring_view pattern, std::wstring_view escape);

}  // namespace rg_Zemlok_SQL
