// A scripted ordinary result behind the engine-call table: file ids in result
// order and the engine's selection, every call counted by name. The handle
// given to the window is a dummy; only the table reads it.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/views/list/engine_calls.h"

struct FakeResult {
  std::vector<int32_t> ids;
  std::set<int32_t> selected;
  std::string luaKeys;           // GetLuaKeyArray ("" gives null)
  std::string keywords;          // GetMatchKeywordsEx for every id
  // Database facts: names "f<id>.txt" unless given, parent id 1 unless a drive root.
  std::map<int32_t, std::string> names;
  std::set<int32_t> driveRoots;
  std::map<int32_t, int64_t> sizes;
  std::map<int32_t, std::string> aliases;
  std::set<std::string> disabledFields;
  std::string drivesJson;
  // Lua output cells: key -> id -> number or text.
  std::map<std::string, std::map<int32_t, int64_t>> luaNumbers;
  std::map<std::string, std::map<int32_t, std::string>> luaTexts;
  // Icons: bytes served for every id (empty: none), and pending ids.
  std::string iconBytes = "icon";
  std::set<int32_t> pendingIcons;
  std::vector<std::string> iconTags;
  // Installs the table (counting) with this result; the window gets Handle().
  void Install();
  static zem_result* Handle() { return reinterpret_cast<zem_result*>(static_cast<uintptr_t>(0x1000)); }
  static zem_engine* Engine() { return reinterpret_cast<zem_engine*>(static_cast<uintptr_t>(0x2000)); }
  // Ids 100, 101, ... for n rows.
  static FakeResult Rows(int n);
};

ZemViewsEngineCalls FakeResultCalls();
FakeResult* CurrentFakeResult();
