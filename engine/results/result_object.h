// The result object behind zem_result: the ids of one search window's
// latest search in published order, the streaming ids of a running search,
// the sort order, the selection, the SQL output, the Lua output columns,
// the callback slots and the result's own reader/writer lock.
//
// The search thread fills it (FireBeforeSearch, AppendFound, FireProgress,
// PublishResults or FireFailed), the database's mutations keep it current
// through the ResultHooks calls, and the C interface reads it.
//
// Files, each calling only those after it: result_maintenance.cpp and
// result_views.cpp, then id_list.cpp, then result_object.cpp (events,
// publishing, emptying).
//
// Locks: the engine lock first, then the result's own `lock`, then
// luaTextLock. No callback is ever raised while `lock` is held. Flags are
// atomic and read without the lock. The engine's main thread is the
// priority thread of `lock`.
//
// Handles: every constructed result is in the live-handle set until it is
// handed to deletion (TakeHandleForDeletion) or destroyed; AcquireHandle
// checks a pointer against that set and holds the result's use count, so a
// call racing with deletion either runs on a live object or fails.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/database/changes/result_hooks.h"
#include "engine/foundation/memory/large_array.h"
#include "engine/foundation/threads/rw_lock.h"
#include "engine/results/lua_columns.h"
#include "engine/results/result_boosts.h"
#include "engine/results/selected_ids.h"
#include "engine/results/sort_order.h"
#include "engine/results/sql_result_json.h"
#include "engine/search/sql_output_list.h"
#include "engine/search/result_registry.h"

struct lua_State;

namespace rg_Zemlok_SouSuoJieGuo1 {

struct ResyncState;
struct ResultMaintenance;

using rg_Zemlok_WenJianSouSuo::EngineResult;
using rg_Zemlok_WenJianSouSuo::IdList;
using rg_Zemlok_WenJianSouSuo::SqlOutputList;
using rg_Zemlok_WenJianSouSuo_ShuJuJieGou::rg_HuiDiaoXinXi2;

// A Lua function registered for the script states of this result's later
// searches (installed after the process-wide ones); an empty table name
// makes a global.
struct ResultLuaFunction {
  std::string tableName;
  std::string functionName;
  int (*function)(lua_State*) = nullptr;
};

// Result event types (ZemResultEvent).
enum ResultEventType : int32_t {
  kEventBeforeSearch = 1,
  kEventProgress = 2,
  kEventWaiting = 3,
  kEventCompleted = 4,
  kEventChanged = 10,
  kEventIconReady = 11,
  kEventFailed = 12,
  kEventIconWanted = 13,
  kEventAppended = 14,
  kEventSnippet = 15,
};
// The slot of an event type (slots 0-8: 10, 1, 4, 11, 2, 3, 12, 13, 14;
// slot 9: 15); -1 for any other type.
int32_t ResultEventSlot(int32_t type);
constexpr int32_t kResultSlotCount = 10;

class rg_WenJianSouSuoJieGuo : public EngineResult {
 public:
  rg_WenJianSouSuoJieGuo();
  ~rg_WenJianSouSuoJieGuo() override;

  // ---- Handles ----
  // The live result behind a handle with its use count raised; null for
  // null, foreign, freed or deleted handles. ReleaseHandle takes it back.
  static rg_WenJianSouSuoJieGuo* AcquireHandle(const void* handle);
  static void ReleaseHandle(rg_WenJianSouSuoJieGuo* result);
  // Takes a live handle out of the set for deletion: 1 taken, 0 already
  // handed to deletion (the result is still allocated), -1 not a result.
  static int32_t TakeHandleForDeletion(const void* handle);
  // Puts a handle back whose deletion was refused.
  static void RestoreHandle(rg_WenJianSouSuoJieGuo* result);
  // Runs fn(result) under the handle set's lock when the handle is a
  // result handed to deletion and not yet freed.
  template <class F>
  static bool WithDyingHandle(const void* handle, F&& fn) {
    std::lock_guard<std::mutex> g(HandleMutex());
    rg_WenJianSouSuoJieGuo* r = FindDying(handle);
    if (!r) return false;
    fn(*r);
    return true;
  }

  // ---- Binding and callbacks ----
  void BindEngine(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* owner) override;
  // 1 stored; 0 for an unknown type (the engine's last error 10).
  int32_t SetCallback(int32_t type, void* function, void* user);
  // Empty once the result is handed to deletion: the host may free what its
  // callbacks point at as soon as the destroy call returns.
  rg_HuiDiaoXinXi2 GetCallback(int32_t type) const;

  // ---- Sort order ----
  bool IsDatabaseDefaultOrder() const override { return sortOrder.IsDatabaseDefaultOrder() != 0; }
  const IdList& OwnOrder() const override { return sortOrder.Ids(); }
  void InitSortOrder(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* owner, bool noRatingField) override;
  // Field and stored direction (the engine re-sorts after a load with the order's own values).
  void SetSortField(int32_t field, bool direction) override { sortOrder.SetSortField(field, direction ? 1 : 0); }

  // ---- Search runs ----
  int32_t FireBeforeSearch(int32_t fingerprint) override;
  int32_t FireProgress(int32_t fingerprint, const zem::Text& keyword, int32_t done, int32_t total) override;
  void PublishResults(IdList& ids, int32_t fingerprint, SqlOutputList* sqlOutput) override;
  int32_t AppendFound(const int32_t* ids, int32_t count, int32_t fingerprint, int32_t scanned,
                      int32_t toScan) override;
  void FireFailed(int32_t fingerprint, const std::string& errorJson) override;
  // Result event 15: the handler set through SetCallback, the limit of
  // zem_result_SetSnippetLimit; fired only while the result is live and the
  // fingerprint is its current one.
  bool HasSnippetHandler() const override;
  int32_t SnippetLimitBytes() const override { return snippetLimit.load(); }
  void FireSnippet(int32_t fingerprint, int32_t fileId, std::string_view utf8, int32_t keywordOffset,
                   int32_t keywordLength, int32_t line) override;
  void Clear(bool freeMemory) override { ClearResult(freeMemory ? 1 : 0); }
  // false when the write lock could not be taken.
  bool ClearResult(int32_t freeStorage);
  void SetDefaultOrderMode(bool on) override;
  // Applies the boost rules to a finished search's ids before they are
  // published (reordered by boosted score when the rules apply).
  void ApplyBoosts(IdList& ids) override;
  void ClearLuaOutput() override;
  void SetSqlErrorText(const std::string& text) override;
  void SetSqlErrorSpan(int32_t position, int32_t length) override;
  void SetSortColumns(const std::vector<std::string>& columns, const std::vector<int32_t>& ascending) override;
  // The locked readers and writers over the SQL members below (the C
  // interface's SQL readers, and the executor's writers above).
  SqlOutputReaders SqlOutput();

  // ---- Host changes of the ids (id_list.cpp; the filter result_views.cpp) ----
  // Each valid live id once, in order; orderFixed and noAdditions set.
  int32_t ResetIds(const zem::FileId* ids, int32_t n);
  // Removes the listed ids from the ids, the selection and the SQL output.
  int32_t RemoveIds(const zem::FileId* ids, int32_t n);
  // Drops the ids whose file type the selected categories no longer admit
  // (after the filter table changed); the number removed, event 10 with 1
  // when any was.
  int32_t ApplySelectedFilter();

  // ---- Id-list operations (id_list.cpp) ----
  int32_t GetCount();
  zem::FileId GetIdAt(int32_t position);
  // 1 outside default-order mode or when the default order was copied in.
  int32_t LeaveDefaultOrderMode();
  int32_t InsertMatchingId(zem::FileId id);
  int32_t RemoveDeletedId(zem::FileId id);
  int32_t GetIdPosition(zem::FileId id);
  int32_t RemoveAtPosition(zem::FileId id, int32_t position);
  // 1 when found; *position receives it or -1.
  int32_t FindIdPosition(zem::FileId id, int32_t* position, int32_t takeLock, int32_t linearFallback);
  int32_t CopySelectedInOrder(zem::FileId* buffer, int32_t capacity);
  // Per-type counts of the ids (deleted rows count under 0); false when
  // the result's lock timed out.
  bool CountFileTypes(int32_t counts[256]);
  // Copies of the ids (or the default order) from start; the number copied.
  int32_t CopyIds(int32_t start, zem::FileId* out, int32_t capacity, int32_t lockTimeoutMs, bool writeLock);

  // ---- Lua output columns ----
  int32_t FindLuaColumn(const char* name, int32_t length) const;
  // Creates the column when needed; -1 when 8 exist. Caller holds the write lock.
  int32_t FindOrAddLuaColumn(const char* name, int32_t length, int32_t valueKind, int32_t rowSlots);
  // The text's number in the pool (first-write order), entered when new
  // (*added, when given, tells whether it was).
  int32_t InternLuaText(const std::string& text, bool* added = nullptr);
  // The pool's text of a number; false outside the pool.
  bool LuaTextAt(int32_t index, std::string* out) const;

  // ---- ResultHooks ----
  bool NeedsReevaluation() const override { return queryOrdered.load() != 0; }
  int32_t SortField() const override { return sortOrder.Field(); }
  bool SortAscending() const override { return sortOrder.Direction() != 0; }
  int OrderInsertId(zem::FileId id) override { return sortOrder.InsertId(id); }
  int OrderRemoveId(zem::FileId id) override { return sortOrder.RemoveId(id); }
  int OrderRemoveIds(std::span<const zem::FileId> ids) override { return sortOrder.RemoveIds(ids); }
  int32_t FindIdPosition(zem::FileId id) override { return GetIdPosition(id); }
  bool RemoveIdAt(zem::FileId id, int32_t position) override { return RemoveAtPosition(id, position) != 0; }
  int RemoveChangedId(zem::FileId id) override;
  int32_t RemoveMarkedIds(std::span<const zem::FileId> ids, const zem::PageBitArray& marks) override;
  int InsertChangedId(zem::FileId id) override;
  // Brings the ids up to date with one changed file without searching
  // again (result_maintenance.cpp): wildcard and regex through the cached
  // matcher, SQL, stages and Lua filters through their variants below.
  int SyncFileChange(zem::FileId id, int32_t kind, int32_t wasPresent) override;
  void FireChanged(int32_t kind) override;

  // ---- Maintenance on file changes (result_maintenance.cpp) ----
  // A deleted file out of a list the database does not keep in order
  // (the query's own order): 1 when it was listed.
  int RemoveDeletedFile(zem::FileId id);
  void SyncSqlChange(zem::FileId id, int32_t kind, int32_t wasListed);
  void SyncStagesChange(zem::FileId id, int32_t kind, int32_t wasListed);
  void SyncLuaFilterChange(zem::FileId id, int32_t kind, int32_t wasListed);
  // 1 matches, 0 not, -1 the script ran out of its re-test budget.
  int32_t TestLuaFilter(zem::FileId id);
  // 1 matches every stage, 0 not, -1 cannot be tested.
  int32_t TestStages(zem::FileId id, int32_t fingerprint);
  void PrepareStageCache(const zem::Text& keyword, int32_t fingerprint);
  void ClearStageCache();
  // The cached matcher and the stage cache (made at the first change).
  std::shared_ptr<ResyncState> resync;

  // ---- Members (besides EngineResult's: effective is `alive`, useCount
  // `busyCount`, searchKind `searchType`, queryOrdered `orderFixed`,
  // aggregate `isAggregate`, selectedTypes `typeFilter`) ----
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* database = nullptr;
  std::atomic<intptr_t> userValue{0};
  std::atomic<int32_t> snippetLimit{1024};
  rg_SouSuoJieGuoPaiXuShunXu sortOrder;
  rg_YunHangShiPingFenPaiXuQi boosts;  // run-time boost rules, never removed
  rg_Zemlok_SouSuoJieGuo_XuanZhong::rg_XuanZhongIDShuZuLei selection;  // under lock
  uint64_t searchStartNs = 0;
  std::atomic<int32_t> elapsedMs{0};
  IdList ids;  // under lock
  rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei sqlOutput;  // under lock
  std::vector<std::string> sqlSortColumns;                       // under lock
  std::vector<int32_t> sqlSortDescending;                        // under lock
  std::vector<rg_LUAZhiHangTongJiJieGuo> luaColumns;             // under lock
  std::unordered_map<std::string, int32_t> luaTextIndex;         // under luaTextLock
  std::vector<std::string> luaTextPool;                          // under luaTextLock
  std::shared_ptr<std::mutex> luaTextLock = std::make_shared<std::mutex>();
  std::string luaSortKey;
  int32_t luaSortAscending = 0;
  std::vector<ResultLuaFunction> luaFunctions;  // under luaFunctionLock
  std::mutex luaFunctionLock;
  // Entries RemoveChangedId took out while their file changes (a rename, a
  // new sort key): the old position and SQL output cells of each, so the id
  // goes back with its row, also when its re-test cannot decide. Under lock.
  struct WithdrawnEntry {
    int32_t position = -1;
    std::vector<std::variant<std::string, int32_t, int64_t>> cells;
  };
  std::unordered_map<zem::FileId, WithdrawnEntry> withdrawn;
  std::string sqlErrorText;       // under lock
  int32_t sqlErrorPosition = -1;  // under lock
  int32_t sqlErrorLength = 0;     // under lock
  mutable zem::duo_xian_cheng::rg_DouXieSuoShengJiLei lock;
  // Flags of this object in heap cells of their own.
  std::atomic<int32_t>& defaultOrderMode;
  std::atomic<int32_t>& noAdditions;
  std::atomic<int32_t>& syncFileChanges;

 private:
  friend struct ResultMaintenance;
  static std::mutex& HandleMutex();
  static rg_WenJianSouSuoJieGuo* FindDying(const void* handle);
  void Init();
  // The handle callbacks receive: the EngineResult subobject.
  void* Handle() { return static_cast<EngineResult*>(this); }
  void* EngineHandle() const { return engine; }
  // Lua output, SQL output and SQL error emptied; caller holds the write lock.
  void ClearLuaOutputLocked();
  void ClearSqlLocked();
  // Removes the entry at pos and its SQL output row; caller holds the write lock.
  void RemoveEntryLocked(int32_t pos);
  // Removes the entry at pos, keeping its row in `withdrawn`; caller holds the write lock.
  void WithdrawEntryLocked(int32_t pos, zem::FileId id);
  // Inserts id at pos with its withdrawn row (an empty row when none was
  // kept); 1 when inserted. Caller holds the write lock.
  int32_t InsertEntryLocked(int32_t pos, zem::FileId id);
  // After a rename's re-test: a withdrawn id the re-test did not place or
  // drop goes back at its sorted place (event 10 with 1 when that moved it).
  void RestoreWithdrawn(zem::FileId id);
  // The re-test found the file no longer matching: its kept row goes.
  void DropWithdrawn(zem::FileId id);
  // Position of id in ids by the sort order, else a scan; caller holds a lock level.
  int32_t LocateLocked(zem::FileId id, bool linearFallback) const;
  bool HasBoostRules() const { return boosts.HasRules(); }
  void UpdateElapsed();

  mutable std::mutex slotMutex_;
  rg_HuiDiaoXinXi2 slots_[kResultSlotCount];
  bool silenced_ = false;  // under slotMutex_
  void SilenceCallbacks(bool on);
};

}  // namespace rg_Zemlok_SouSuoJieGuo1
