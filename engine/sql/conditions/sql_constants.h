// Comparison constants: the text form of a parse-tree constant and what a
// predicate leaf stores for it by the column it is compared with (size
// shorthands, date texts, truth words, integers, texts with feature masks).
// Nothing here fails: a text that means nothing gives 0 or stays a text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/json/json.h"
#include "engine/sql/front/sql_plan.h"

namespace rg_Zemlok_SQL {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLBianYiBiaoDaShi;

// Text form of the A_Const at path (UTF-8); "" for no constant or NULL.
std::string SqlConstantText(rg_HaXiBiao7& tree, std::wstring_view path);
// path + ".A_Const.isnull" exists.
bool IsNullConstant(rg_HaXiBiao7& tree, std::wstring_view path);
// path + ".A_Const" exists and is not NULL.
bool IsNonNullConstant(rg_HaXiBiao7& tree, std::wstring_view path);
// An integer (ival) or numeric (fval) constant.
bool IsNumberConstant(rg_HaXiBiao7& tree, std::wstring_view path);

// Integer reading of a constant text: 0x hexadecimal, else blanks, a sign
// and decimal digits, saturating at the signed 64-bit range.
int64_t SqlIntegerOfText(std::string_view text);
// Size text: number with optional unit k/kb/千, m/mb/兆, g/gb/吉, t/tb/太
// (powers of 1024); 0 when the text gives none. Saturates.
int64_t ParseSqlSizeText(std::string_view text);
// Date text "y-m-d h:m:s" (separators "-", blank, ":"), fields clamped, read
// as local time; seconds since 1601-01-01 UTC, negative before 1601.
int64_t ParseSqlDateText(std::string_view text);
// Seconds since 1601-01-01 UTC of a local date and time (no clamping).
int64_t SqlLocalTimeToFileTime40(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                                 int64_t second);

// Stores the constant at path into the leaf for the column.
void StoreComparisonConstant(rg_HaXiBiao7& tree, std::wstring_view path, int32_t column, rg_SQLBianYiBiaoDaShi& leaf);
// Feature mask of a constant text; LIKE patterns with "%"/"_" wildcards and
// "\" escapes.
uint64_t SqlTextMask(const std::string& text, bool likePattern);

}  // namespace rg_Zemlok_SQL
