// Contains and statistics capsules as Lua filter programs: the counted
// groups of child conditions, the SQL-to-Lua translation of one condition,
// and the Lua and SQL literal helpers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZemLuaChildGroup {
  std::vector<std::wstring> include;  // extensions as the SQL wrote them
  std::vector<std::wstring> exclude;
  std::vector<std::wstring> declarations;  // before the returned function
  std::vector<std::wstring> locals;        // per child, before the test
  std::vector<std::wstring> conditions;
  int32_t op = 0;
  int64_t count = 1;
  bool wantsFolders = false;
  int32_t orGroup = 0;
  int32_t statKind = 0;
  std::wstring column;
};

bool ZemCapsuleLuaConditions(const std::wstring& condition, ZemLuaChildGroup* group, int32_t number);
std::wstring ZemLuaStringLiteral(const std::wstring& text);
std::wstring ZemLuaTableKey(const std::wstring& text);
bool ZemSqlQuotedList(const std::wstring& text, std::vector<std::wstring>* items);
bool ZemSqlOperatorValue(const std::wstring& text, std::wstring* op, std::wstring* digits);
bool ZemSqlTimeLiteralMs(const std::wstring& text, int64_t* ms);
// The count column of a statistics value, empty when it gives no term.
std::wstring ZemStatCapsuleColumn(const std::wstring& value);
