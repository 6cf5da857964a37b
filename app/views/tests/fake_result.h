// A scripted ordinary result behind the engine-call table: file ids in result
// order and the engine's selection, every call counted by name. The handle
// given to the window is a dummy; only the table reads it.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/views/list/engine_calls.h"

struct FakeResult {
  std::vector<int32_t> ids;
  std::set<int32_t> selected;
  std::string luaKeys;           // GetLuaKeyArray ("" gives null)
  std::string keywords;          // GetMatchKeywordsEx for every id
  // Installs the table (counting) with this result; the window gets Handle().
  void Install();
  static zem_result* Handle() { return reinterpret_cast<zem_result*>(static_cast<uintptr_t>(0x1000)); }
  // Ids 100, 101, ... for n rows.
  static FakeResult Rows(int n);
};

ZemViewsEngineCalls FakeResultCalls();
FakeResult* CurrentFakeResult();
