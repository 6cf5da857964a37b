// The value compilers of the capsule dimensions that the search box writes
// itself: attribute, category, sort and SQL builders, and value lists of
// alternatives for time, size and rating. UTF-8 results begin with
// "SELECT * FROM alltable WHERE " unless said otherwise; empty means not
// understood.
#pragma once
#include <string>
#include <vector>

#include "app/plainspeech/memo.h"
#include "app/searchbox/searchbox.h"

// ZemValueToSqlFn (memo.h): (out, column in UTF-8, value) -> UTF-8 SQL or empty.
// Alternatives separated by "|" joined with OR (each in parentheses).
std::wstring ZemCapsuleValueListSql(ZemValueToSqlFn parser, const char* column, const std::wstring& value);

std::string ZemAttrCapsuleSql(const char* column, const std::wstring& value);
std::string ZemTypeCapsuleSql(const char* column, const std::wstring& value);
// The user's category names (the ten default names when there are none).
void ZemCategoryNames(std::vector<std::wstring>* out);
// The sort fields of the current window's result, then 扩展名; empty without a result.
void ZemSortFieldNames(std::vector<std::wstring>* out);
std::wstring ZemSortCapsuleSql(const std::wstring& field, bool ascending);
// One SELECT or WITH statement, trimmed; empty otherwise.
std::wstring ZemSqlCapsuleText(const std::wstring& text);

// The plug-in's type word and query for a value; false when it gives none.
bool ZemPluginTagQuery(const ZemDimInfo& info, const std::wstring& value, std::wstring* type, std::wstring* query);
