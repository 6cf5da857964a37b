#include "app/views/tests/fake_result.h"

#include <algorithm>

#include "app/views/tests/views_fixture.h"

namespace {

FakeResult* g_fake = nullptr;
int Count(const char* name) { return ++EngineCallCounts()[name]; }

int GetFileId(zem_result*, int pos) {
  Count("result_GetFileId");
  return pos >= 0 && pos < static_cast<int>(g_fake->ids.size()) ? g_fake->ids[static_cast<size_t>(pos)] : -1;
}
int GetFileIdIndex(zem_result*, int id) {
  Count("result_GetFileIdIndex");
  auto it = std::find(g_fake->ids.begin(), g_fake->ids.end(), id);
  return it == g_fake->ids.end() ? -1 : static_cast<int>(it - g_fake->ids.begin());
}
int CopyAllFileId(zem_result*, int* out, int cap) {
  Count("result_CopyAllFileId");
  int n = std::min(cap, static_cast<int>(g_fake->ids.size()));
  std::copy(g_fake->ids.begin(), g_fake->ids.begin() + n, out);
  return n;
}
int CopySelectedFileId(zem_result*, int* out, int cap) {
  Count("result_CopySelectedFileId");
  int n = 0;
  for (int id : g_fake->selected) {
    if (n >= cap) break;
    out[n++] = id;
  }
  return n;
}
int GetSelectedCount(zem_result*) {
  Count("result_GetSelectedCount");
  return static_cast<int>(g_fake->selected.size());
}
int IsSelected(zem_result*, int id) {
  Count("result_IsSelected");
  return g_fake->selected.count(id) ? 1 : 0;
}
int IsSelectedByIndex(zem_result*, int pos) {
  Count("result_IsSelectedByIndex");
  return pos >= 0 && pos < static_cast<int>(g_fake->ids.size()) && g_fake->selected.count(g_fake->ids[static_cast<size_t>(pos)]);
}
int SelectAdd(zem_result*, int id) {
  Count("result_SelectAdd");
  if (std::find(g_fake->ids.begin(), g_fake->ids.end(), id) == g_fake->ids.end()) return 0;
  g_fake->selected.insert(id);
  return 1;
}
int SelectRemove(zem_result*, int id) {
  Count("result_SelectRemove");
  return g_fake->selected.erase(id) ? 1 : 0;
}
void SelectClear(zem_result*) {
  Count("result_SelectClear");
  g_fake->selected.clear();
}
int SelectAll(zem_result*) {
  Count("result_SelectAll");
  g_fake->selected.insert(g_fake->ids.begin(), g_fake->ids.end());
  return 1;
}
const char* LuaKeys(zem_result*) {
  Count("result_GetLuaKeyArray");
  return g_fake->luaKeys.empty() ? nullptr : g_fake->luaKeys.c_str();
}
const char* Keywords(zem_result*, int) {
  Count("result_GetMatchKeywordsEx");
  return g_fake->keywords.c_str();
}

}  // namespace

FakeResult* CurrentFakeResult() { return g_fake; }

ZemViewsEngineCalls FakeResultCalls() {
  ZemViewsEngineCalls t = CountingEngineCalls();
  t.result_GetFileId = GetFileId;
  t.result_GetFileIdIndex = GetFileIdIndex;
  t.result_CopyAllFileId = CopyAllFileId;
  t.result_CopySelectedFileId = CopySelectedFileId;
  t.result_GetSelectedCount = GetSelectedCount;
  t.result_IsSelected = IsSelected;
  t.result_IsSelectedByIndex = IsSelectedByIndex;
  t.result_SelectAdd = SelectAdd;
  t.result_SelectRemove = SelectRemove;
  t.result_SelectClear = SelectClear;
  t.result_SelectAll = SelectAll;
  t.result_GetLuaKeyArray = LuaKeys;
  t.result_GetMatchKeywordsEx = Keywords;
  return t;
}

void FakeResult::Install() {
  g_fake = this;
  ZemViewsEngineCalls t = FakeResultCalls();
  ZemSetViewsEngine(&t);
}

FakeResult FakeResult::Rows(int n) {
  FakeResult f;
  for (int i = 0; i < n; ++i) f.ids.push_back(100 + i);
  return f;
}
