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
  // An aggregate SQL result: its groups and its SQL cells.
  struct Group {
    std::string key;
    std::vector<int32_t> members;
    int64_t countValue = 0, sum = 0, keyInt = 0;
    int32_t memberCount = -100;  // -100: members.size()
    std::vector<int64_t> stats;  // by statistic number
  };
  bool aggregate = false;
  std::vector<Group> groups;
  int32_t statCount = 0;
  struct Column {
    std::string name;
    int32_t type = 3;
    std::vector<int64_t> ints;
    std::vector<std::string> texts;
  };
  std::vector<Column> columns;
  int32_t sqlRows = 0;
  std::set<int32_t> dirs;
  // The result's order (GetSortField, GetSortway).
  std::string sortField;
  bool sortAscending = false;
  // The engine's state (GetEngineState) and scanning flag (IsScanning).
  int engineState = 0;
  bool scanning = false;
  std::map<int32_t, char> driveLetters;
  // Installs the aggregate result: IsSQLAggregate and the group and SQL readers.
  void InstallAggregate();
  // Installs the table (counting) with this result; the window gets Handle().
  void Install();
  static zem_result* Handle() { return reinterpret_cast<zem_result*>(static_cast<uintptr_t>(0x1000)); }
  static zem_engine* Engine() { return reinterpret_cast<zem_engine*>(static_cast<uintptr_t>(0x2000)); }
  // Ids 100, 101, ... for n rows.
  static FakeResult Rows(int n);
};

ZemViewsEngineCalls FakeResultCalls();
FakeResult* CurrentFakeResult();
