// The result objects of an engine, as the engine sees them, and the
// engine's registry of them.
//
// EngineResult is the narrow interface the engine object, its search
// thread and its rebuild driver need of a result object (the result set
// behind zem_result): its state (effective flag, use count, searching flag,
// cancellation context, input manager, search kind, selected types,
// settings), its sort order and the calls that clear, fill and publish it.
// It extends the database's ResultHooks. The result object
// (engine/results/result_object.h) implements it.
//
// Lifetime: a result is created and registered by CreateResult and freed
// only by its deletion thread ("搜索结果删除线程") or by the engine's
// teardown, always when its use count is 0. The use count counts the
// engine threads that hold the result outside the registry.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <oneapi/tbb/task_group.h>

#include "engine/database/rows/data_classes.h"
#include "engine/database/changes/result_hooks.h"
#include "engine/foundation/memory/large_array.h"
#include "engine/search/query/input_manager.h"

namespace rg_Zemlok_WenJianSouSuo {

class rg_WenJianSouSuoLei;
using IdList = zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;
using rg_Zemlok_WenJianSouSuo_ShuJuJieGou::rg_HuiDiaoXinXi2;
// The SQL engine's output list of a run (opaque here; null: none).
struct SqlOutputList;

// Result event 3's handler: (user value, engine, result, fingerprint, ms
// now); 1 ends a waiting submission.
using ResultPollFunction = int32_t(__stdcall*)(void* user, void* engine, void* result, int32_t fingerprint,
                                               int64_t nowMs);

class EngineResult : public rg_Zemlok_ShuJuKu::ResultHooks {
 public:
  EngineResult() { input.Bind(nullptr, this); }
  ~EngineResult() override = default;
  EngineResult(const EngineResult&) = delete;
  EngineResult& operator=(const EngineResult&) = delete;

  // Attaches the result (and its input manager) to its engine.
  virtual void BindEngine(rg_WenJianSouSuoLei* owner) {
    engine = owner;
    input.Bind(owner, this);
  }
  bool IsInEffect() const override { return effective.load() != 0; }

  // ---- Sort order ----
  // The database's default order is built and has this order's field and direction.
  virtual bool IsDatabaseDefaultOrder() const = 0;
  // The order's own ordered ids (read under the engine lock).
  virtual const IdList& OwnOrder() const = 0;
  // Binds the order again after a rebuild and re-sorts it (needs an engine lock level).
  virtual void InitSortOrder(rg_WenJianSouSuoLei* owner, bool noRatingField) = 0;
  virtual void SetSortField(int32_t field, bool ascending) = 0;

  // ---- Runs and publication ----
  // Raises result event 1; 1 when the search must not run. 0 at once when not effective.
  virtual int32_t FireBeforeSearch(int32_t fingerprint) = 0;
  // Result event 2; -1 asks the search to stop.
  virtual int32_t FireProgress(int32_t fingerprint, const zem::Text& keyword, int32_t position, int32_t fileId) = 0;
  // Swaps ids in when fingerprint is the latest (unless in default-order
  // mode), clears the searching flag, raises result event 4. sqlOutput
  // null: the SQL output, error and sort columns are emptied.
  virtual void PublishResults(IdList& ids, int32_t fingerprint, SqlOutputList* sqlOutput) = 0;
  // Appends ids of a running search and raises result event 14; 0 when refused.
  virtual int32_t AppendFound(const int32_t* ids, int32_t count, int32_t fingerprint, int32_t position,
                              int32_t total) = 0;
  // Result event 12 with the error JSON.
  virtual void FireFailed(int32_t fingerprint, const std::string& errorJson) = 0;
  // Empties ids, SQL output, sort columns, SQL error and run marks under
  // the result's own lock; freeMemory also gives the id pages back.
  virtual void Clear(bool freeMemory) = 0;
  // Serves the database's default order directly (own ids freed).
  virtual void SetDefaultOrderMode(bool on) = 0;
  virtual void ApplyBoosts(IdList& ids) = 0;
  // Clears a Lua program's output under the result's own write lock.
  virtual void ClearLuaOutput() = 0;
  virtual void SetSqlErrorText(const std::string& text) = 0;
  virtual void SetSqlErrorSpan(int32_t position, int32_t length) = 0;
  // ---- Content snippets (result event 15) ----
  // Whether a snippet handler is set; its byte limit (64..8192).
  virtual bool HasSnippetHandler() const { return false; }
  virtual int32_t SnippetLimitBytes() const { return 1024; }
  // Event 15 on a scan worker; utf8 is valid during the call only.
  virtual void FireSnippet(int32_t fingerprint, int32_t fileId, std::string_view utf8, int32_t keywordOffset,
                           int32_t keywordLength, int32_t line) {
    (void)fingerprint, (void)fileId, (void)utf8, (void)keywordOffset, (void)keywordLength, (void)line;
  }
  // ORDER BY columns of the last SQL run and their directions (1 ascending).
  virtual void SetSortColumns(const std::vector<std::string>& columns, const std::vector<int32_t>& ascending) {
    (void)columns;
    (void)ascending;
  }

  // ---- State the engine reads and writes ----
  rg_WenJianSouSuoLei* engine = nullptr;
  std::atomic<int32_t> effective{1};
  std::atomic<int32_t> useCount{0};
  std::atomic<int32_t> searching{0};
  // Cancelled on destruction and on each new query, reset before each run.
  tbb::task_group_context cancelContext;
  // The fingerprint zem_result_CancelSearch last stopped. The context is
  // reset before each run and each parallel loop, so a cancel that came
  // before a reset would be lost: the run's checks read this too.
  std::atomic<int32_t> cancelledFingerprint{0};
  rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::rg_SouSuoShuRuGuanLiQi input;
  std::atomic<int32_t> searchKind{0};
  // The ids keep an order of the query's own (Lua program, SQL ORDER BY or
  // aggregate, a Lua stage's sort column); the last run was an aggregate.
  std::atomic<int32_t> queryOrdered{0};
  std::atomic<int32_t> aggregate{0};
  rg_Zemlok_WenJianSouSuoGongJu_ShuJuLeiXing::rg_WenJianLeiXingGeJiLei selectedTypes;
  rg_Zemlok_WenJianSouSuo_ShuJuJieGou::rg_SouSuoSheZhi4 settings;
  // Result events 3 (poll while waiting), 11 (icon ready), 13 (icon wanted?):
  // written by the result under eventCopyMutex; the engine's threads read
  // them through EventCopy, so function and user value come as one unit.
  rg_HuiDiaoXinXi2 pollEvent;
  rg_HuiDiaoXinXi2 iconReadyEvent;
  rg_HuiDiaoXinXi2 iconWantedEvent;
  mutable std::mutex eventCopyMutex;
  rg_HuiDiaoXinXi2 EventCopy(const rg_HuiDiaoXinXi2& copy) const {
    std::lock_guard<std::mutex> g(eventCopyMutex);
    return copy;
  }
};

}  // namespace rg_Zemlok_WenJianSouSuo
