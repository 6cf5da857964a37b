// What the views benchmarks share: the list's engine-call table wrapped to
// count each call by name, and the window record over a saved index with
// every row found.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "app/core/bridge/bridge.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "app/views/list/engine_calls.h"
#include "zemlok.h"

namespace bench_views {

// Calls counted by slot while a counting table is installed: a plain array
// bump per call, so the counting costs the measured code next to nothing.
constexpr int kMaxSlots = 128;
inline const char* g_slotNames[kMaxSlots];
inline int g_slotsUsed = 0;
inline int64_t g_slotCounts[kMaxSlots];
inline ZemViewsEngineCalls g_dll;

inline int RegisterSlot(const char* name) {
  for (int i = 0; i < g_slotsUsed; ++i)
    if (std::string(g_slotNames[i]) == name) return i;
  g_slotNames[g_slotsUsed] = name;
  return g_slotsUsed++;
}

template <typename T, T ZemViewsEngineCalls::*M>
struct Counted;
template <typename R, typename... A, R (*ZemViewsEngineCalls::*M)(A...)>
struct Counted<R (*)(A...), M> {
  static inline int slot = 0;
  static R Call(A... a) {
    ++g_slotCounts[slot];
    return (g_dll.*M)(a...);
  }
};

// The DLL's calls, each counted under its slot's name.
inline ZemViewsEngineCalls CountingCalls() {
  ZemViewsEngineCalls t;
#define ZEM_COUNTED(fn)                                                         \
  Counted<decltype(t.fn), &ZemViewsEngineCalls::fn>::slot = RegisterSlot(#fn); \
  t.fn = &Counted<decltype(t.fn), &ZemViewsEngineCalls::fn>::Call;
  ZEM_VIEWS_ENGINE_CALLS(ZEM_COUNTED)
#undef ZEM_COUNTED
  return t;
}

// The counts so far by name (slots never called left out), and a reset.
inline std::map<std::string, int64_t> Counts() {
  std::map<std::string, int64_t> out;
  for (int i = 0; i < g_slotsUsed; ++i)
    if (g_slotCounts[i]) out[g_slotNames[i]] = g_slotCounts[i];
  return out;
}
inline int64_t Count(const char* name) {
  for (int i = 0; i < g_slotsUsed; ++i)
    if (std::string(g_slotNames[i]) == name) return g_slotCounts[i];
  return 0;
}
inline void ClearCounts() {
  for (int64_t& c : g_slotCounts) c = 0;
}

inline int64_t TotalCalls() {
  int64_t n = 0;
  for (int i = 0; i < g_slotsUsed; ++i) n += g_slotCounts[i];
  return n;
}

// The engine loaded from `indexFile`, the current window record and its
// result holding every row; null (after a message) when any step fails.
struct Index {
  zem_engine* engine = nullptr;
  ZemSearchWindow* window = nullptr;
};

inline Index OpenIndex(const char* indexFile) {
  Index out;
  zem_engine* e = zem_Create();
  if (!e || zem_db_Load(e, indexFile, 0) != 0) {
    std::printf("load of %s failed\n", indexFile);
    return out;
  }
  ZemSetEngine(e);
  ZemSetUiThreadId(GetCurrentThreadId());
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow::SetCur(w);
  w->result = zem_result_Create(e);
  int fingerprint = -1;
  if (w->result) std::thread([&] { fingerprint = zem_result_Query(w->result, "", 0, nullptr, 1); }).join();
  if (fingerprint < 0) {
    std::printf("the search for everything failed\n");
    return out;
  }
  w->rowCount = zem_result_GetCount(w->result);
  out.engine = e;
  out.window = w;
  return out;
}

inline void CloseIndex(Index& index) {
  ZemSetViewsEngine(nullptr);
  if (index.window) {
    zem_result_Destroy(index.window->result);
    index.window->result = nullptr;
  }
  ZemSetEngine(nullptr);
  if (index.engine) zem_Destroy(index.engine);
  index = Index();
}

}  // namespace bench_views
