// The engine object behind the zem_engine handle: the file database, the
// file-type filter table, the engine lock, change tracking, the rebuild and
// search threads, the registry of result objects, the per-thread last
// error, the last SQL error and the event callback slots.
//
// Files, each calling only those after it: engine.cpp (construction,
// start, shutdown, teardown, index load, rebuild requests),
// engine_threads.cpp (thread body, query hand-off), rebuild.cpp (rebuild
// driver), result_registry.cpp (creating, registering and deleting
// results), engine_events.cpp (callbacks and events, scan path queue,
// accessors).
//
// Lock order: the engine lock, then registryMutex (re-entrant), the meta
// document's lock or the sync queue's; sqlErrorMutex and the callback
// target's mutex innermost.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <oneapi/tbb/task_group.h>

#include "engine/database/changes/changes.h"
#include "engine/database/content/content_rules.h"
#include "engine/database/database.h"
#include "engine/database/rows/data_classes.h"
#include "engine/database/tree/excluded_dirs.h"
#include "engine/database/index_file/memory_report.h"
#include "engine/database/changes/result_hooks.h"
#include "engine/foundation/threads/rw_lock.h"
#include "engine/foundation/threads/thread_object.h"
#include "engine/foundation/types.h"
#include "engine/indexing/rating/display_names.h"
#include "engine/indexing/indexing_host.h"
#include "engine/indexing/rating/rating.h"
#include "engine/search/query/file_type_filter.h"
#include "engine/search/icons/icon_cache.h"
#include "engine/search/aliases/system_aliases.h"
#include "engine/search/rebuild.h"
#include "engine/search/rescan_merge.h"
#include "engine/search/result_registry.h"

namespace rg_Zemlok_WenJianSouSuo {

using zem::FileId;
using zem::Text;

// ZemEngineState.
enum ZemEngineState : int32_t {
  kStateIdle = 0,
  kStateLoading = 1,
  kStateSaving = 2,
  kStateScanning = 3,
  kStateApplyingChanges = 4,
  kStateSearching = 5,
};

// ZemErrorCode values the engine object sets.
enum ZemErrorCode : int32_t {
  kErrorUnknownCallback = 10,
  kErrorSql = 20,
  kErrorInvalidArgument = 30,
  kErrorNoDatabaseFile = 31,
  kErrorLoadFailed = 32,
  kErrorScanFailed = 34,
  kErrorDatabaseBusy = 35,
  kErrorRebuildRunning = 50,
  kErrorThreadStart = 51,
  kErrorNotScanning = 52,
  kErrorNeedsAdmin = 53,
  kErrorScanning = 60,
  kErrorInvalidResult = 70,
  kErrorMainThreadWait = 71,
  kErrorExiting = 500,
};

// scanDriveLetter while an index file loads or a rebuild prepares: no drive letter.
constexpr wchar_t kScanPreparing = wchar_t(0x9F99);
// Callback types SetCallback accepts, in slot order.
constexpr int32_t kEventTypes[] = {1, 2, 3, 4, 5, 6, 7, 14, 15, 10, 11, 12, 13, 16, 17, 20, 21, 8};
constexpr int32_t kEventSlotCount = 18;
// The slot of an event type; -1 for a refused type.
int32_t EventSlotOfType(int32_t type);

// The engine's version text: "2026.8.27.1".
Text BuildEngineVersionText();

// The search executor the search thread hands each query to
// (InstallEngineServices installs it for every engine zem_Create makes;
// tests install it or a fake of their own). Without one the search thread
// does not start.
class SearchRunner {
 public:
  virtual ~SearchRunner() = default;
  virtual void RunSearch(rg_WenJianSouSuoLei& engine, EngineResult& result, const Text& keyword,
                         int32_t fingerprint) = 0;
  virtual void ShowAllFiles(rg_WenJianSouSuoLei& engine, EngineResult& result, int32_t fingerprint) = 0;
};

// Shared record through which sub-objects call back into the engine: a call
// reaches the engine only while the target is set; teardown waits for calls
// in progress, then clears it.
class CallbackTarget {
 public:
  explicit CallbackTarget(rg_WenJianSouSuoLei* engine) : target_(engine) {}
  // Runs fn(engine) when the target is still set; fallback otherwise.
  template <class R, class F>
  R Call(R fallback, F&& fn) {
    rg_WenJianSouSuoLei* engine = nullptr;
    {
      std::lock_guard<std::mutex> g(mutex_);
      engine = target_;
      if (!engine) return fallback;
      ++inProgress_;
    }
    R r = fn(*engine);
    std::lock_guard<std::mutex> g(mutex_);
    --inProgress_;
    return r;
  }
  // Waits for calls in progress and clears the target.
  void Detach();

 private:
  std::mutex mutex_;
  rg_WenJianSouSuoLei* target_;
  int32_t inProgress_ = 0;
};

// Workers held in the engine arena between a submission and its scan.
struct WorkerStandby {
  std::atomic<uint32_t> release{0};  // moves on: the standby tasks end
  std::atomic<int32_t> waiting{0};   // standby tasks queued or waiting
  const volatile uint32_t* ReleaseWord() const { return reinterpret_cast<const volatile uint32_t*>(&release); }
};
constexpr int32_t kWorkerStandbyMs = 3;
// Rows below which SubmitQuery leaves the workers asleep.
constexpr int32_t kWorkerStandbyMinRows = 65536;

// The icon cache's host on an engine (engine_icons.cpp).
std::unique_ptr<rg_Zemlok_TuBiaoHuanCun::IconCacheHost> MakeEngineIconHost(rg_WenJianSouSuoLei& engine);

class rg_WenJianSouSuoLei : public rg_Zemlok_ShuJuKu::DatabaseOwner,
                            public rg_Zemlok_ShuJuKu::ResultListHost,
                            public rg_Zemlok_ShuJuKu::DriveRefreshHost,
                            public rg_Zemlok_WenJianSouSuoGongJu::IndexingHost,
                            public rg_Zemlok_WenJianGengXin::SyncEngineHost {
 public:
  rg_WenJianSouSuoLei();
  ~rg_WenJianSouSuoLei() override;
  rg_WenJianSouSuoLei(const rg_WenJianSouSuoLei&) = delete;
  rg_WenJianSouSuoLei& operator=(const rg_WenJianSouSuoLei&) = delete;

  // ---- Life cycle (engine.cpp) ----
  // Installs the default file-type table and starts the search thread.
  bool StartSearchThread();
  // Stops every thread of the engine and waits for them; pending deletions
  // get up to 500 ms.
  void Shutdown();
  // zem_Destroy's order: Shutdown, then up to 60 s for pending deletions,
  // then delete. The object is left unfreed (a bounded leak at exit) when a
  // deletion thread still runs after that wait.
  static void Destroy(rg_WenJianSouSuoLei* engine);

  // ---- Callbacks and events ----
  // 1; 0 with last error 10 for a refused type. A null function empties the slot.
  int32_t SetCallback(int32_t type, void* function, void* userValue);
  void FireDatabaseLoaded(int32_t rowSlots);
  void FireScanTerminated(int32_t exiting);
  void FireSyncStarted();
  void FireSyncStopped();
  void FireVolumeRemoved(wchar_t letter);
  // Events 10 to 13 (newPath only for 12): the handler's answer, 0 without one.
  int32_t FireFileChange(int32_t type, const char* path, const char* newPath = nullptr);
  // Event 16: the change record JSON.
  void FireChangeRecord(const char* json);
  // Events raised by the rebuild driver.
  void FireLoadBegins();
  void FireDriveBegins(wchar_t letter);
  int32_t FireEnumProgress(wchar_t letter, int32_t total, int32_t processed);
  void FireAllDrivesDone(uint32_t elapsedMs);
  void FireScanFailed();
  // An index load that ran on a thread of its own failed with this result.
  void FireLoadFailed(int32_t result);
  void FireResultCreated(EngineResult* result);
  void FireResultDestroying(EngineResult* result);

  int32_t OnVolumeRemoved(wchar_t letter);
  // The engine lock's time-out report (an error box; nothing for a null tag).
  int32_t ReportLockTimeout(zem::duo_xian_cheng::rg_DouXieSuoShengJiLei& lock, int32_t readFlag, uint32_t waitedMs,
                            zem::LockSiteTag site);
  // The report's text, or empty for a null tag.
  static Text LockTimeoutText(zem::duo_xian_cheng::rg_DouXieSuoShengJiLei& lock, int32_t readFlag,
                              zem::LockSiteTag site);

  // ---- Accessors ----
  // The calling thread holds no write level while a rebuild or a load runs elsewhere.
  bool IsBusyFor() const override { return lock.WriteDepth() <= 0 && scanDriveLetter.load() != 0; }
  void SetLastError(int32_t code) { lastErrorSlot.SetValue(code); }
  int32_t LastError() const { return int32_t(lastErrorSlot.GetValue()); }
  void SetSqlError(const std::string& utf8);
  std::string SqlError() const;
  Text GetFilePath(FileId id);
  bool IsDirectory(FileId id);

  // ---- Threads and hand-off (engine_threads.cpp) ----
  static int32_t ThreadMain(zem::duo_xian_cheng::rg_w_XianChengLei& thread, int64_t engine);
  // The query's fingerprint, or -1 when refused.
  int32_t SubmitQuery(EngineResult* result, const Text& query, int32_t searchType, const Text* filterJson,
                      int32_t wait);
  bool IsSearchThread() const;
  // The search type a submission stores: unknown types become 0 (wildcard).
  static int32_t NormalizeSearchType(int32_t type);

  // ---- Load and rebuild (engine.cpp: the load and the requests; rebuild.cpp) ----
  int32_t LoadDatabase(const Text& path);
  // 1 when the rebuild was started (asynchronous) or succeeded
  // (synchronous); 0 with errorText and the last error otherwise. Also the
  // database's DriveRefreshHost call.
  int32_t RequestRebuild(Text* errorText, int32_t full, int32_t async) override;
  // The same for the paths of a scan (zem_db_ScanPath, a load's rescan):
  // only an accepted rebuild queues them (replacing the queue when replace
  // is set) and clears the stop flag; a refused one changes nothing.
  int32_t RequestRebuildOf(const zem::TextArray& paths, bool replace, Text* errorText, int32_t full, int32_t async);
  bool ScanDrives(int32_t full);
  int32_t ReportEnumProgress(void* enumerator, wchar_t letter, int32_t total, int32_t processed);
  bool RefreshResultsAfterRebuild(EngineResult* result);
  // A caller's edit of the live tree, under the write level and before the
  // edit: while drives are walked aside the merge keeps it (the row at a
  // UTF-8 path that is removed; a row that is renamed).
  void NoteRemovalDuringWalk(const char* path, int32_t length);
  void NoteRenameDuringWalk(FileId id);
  // After a rescan merged walked drives, a result holding a query has it run
  // again on the search thread (true); false for one that shows all files.
  bool QueryAgainAfterRescan(EngineResult* result);
  // The show-all fill of a result (every file of its selected types in its
  // sort order, filtered on up to workers threads, 0: the arena's), published
  // with fingerprint and marked completed; skipFill publishes it empty. The
  // refill after a rebuild and the executor's empty query share it. The
  // caller holds a level of the engine lock.
  void PublishAllFiles(EngineResult& result, int32_t fingerprint, bool skipFill, int32_t workers = 0);

  // ---- Result registry (result_registry.cpp) ----
  EngineResult* CreateResult();
  int32_t DestroyResult(EngineResult* result, int32_t deletionThread);
  int32_t IsResultEffective(EngineResult* result);
  bool IsResultRegistered(EngineResult* result);
  // Registered results in registry order (a copy, for tests and reports).
  std::vector<EngineResult*> RegisteredResults();
  // Waits up to limitMs until no deletion thread can touch the engine any
  // more: pendingDeletionCount is 0, or every deletion thread has ended.
  bool WaitForDeletions(int64_t limitMs);
  // Deletion threads started and not seen ending yet.
  int32_t LiveDeletionThreads();

  // ---- Seams to parts built elsewhere ----
  // Makes the result objects of CreateResult (null: error 70).
  void SetResultFactory(std::function<EngineResult*()> factory) { resultFactory_ = std::move(factory); }
  void SetSearchRunner(std::unique_ptr<SearchRunner> runner);
  void SetChangeTracker(std::unique_ptr<ChangeTracker> tracker) { syncUpdater_ = std::move(tracker); }
  void SetDriveIndexer(std::unique_ptr<DriveIndexer> indexer) { indexer_ = std::move(indexer); }
  // Starts a rescan's watch-arming thread, detached (null:
  // zem::StartDetachedThread). It throws (std::system_error, std::bad_alloc)
  // when no thread can be started.
  void SetArmingThreadStarter(std::function<void(std::function<void()>)> start) { startArming_ = std::move(start); }
  // A drive's entry as a save writes it (had: the drive has one).
  struct SavedDriveEntry {
    wchar_t letter = 0;
    bool had = false;
    int64_t journal = 0, usn = 0;
  };
  // Under the write level: the entries drives walked aside had before their
  // walk put in place of the ones they have meanwhile, for a save; returns
  // what PutBackDriveEntries puts back after it.
  std::vector<SavedDriveEntry> PutSavedEntriesOfDrivesAside();
  void PutBackDriveEntries(const std::vector<SavedDriveEntry>& entries);
  // Starts the rebuild thread of an accepted request, under the request's
  // mutex, by calling start (null: start is called); false stands for a
  // thread that could not be created.
  void SetRebuildThreadStarter(std::function<bool(const std::function<bool()>& start)> starter) {
    startRebuild_ = std::move(starter);
  }
  // Installed for every engine of the DLL (InstallEngineServices); an engine
  // made without them watches and walks no drive.
  ChangeTracker& Tracker() { return *syncUpdater_; }
  DriveIndexer& Indexer() { return *indexer_; }
  SearchRunner& Runner() { return *runner_; }
  bool HasSearchRunner() const { return runner_ != nullptr; }
  // Holds the engine arena's workers in the arena (one task each, parked on
  // an address) from a query's submission until its run starts parallel
  // work, at most kWorkerStandbyMs: a scan that finds them asleep in the
  // task scheduler waits about 0.5 ms under Wine before its first helper
  // starts. Nothing while a search runs.
  void WakeSearchWorkers();
  // Ends the standby: called just before a run's first parallel work, after
  // every run and at shutdown.
  void ReleaseSearchWorkers();
  // The longest wait of a standby (tests make it long); its shared state.
  int32_t standbyLimitMs = kWorkerStandbyMs;
  std::shared_ptr<const WorkerStandby> Standby() const { return standby_; }
  // The memory report's engine figures (results, sync backlog, icons).
  rg_Zemlok_ShuJuKu::MemoryFigures CollectMemoryFigures();

  // ---- Change backlog, icons and system aliases (engine_icons.cpp, engine_aliases.cpp) ----
  // Changes queued by change tracking and not applied yet (the sync queue's count).
  int32_t SyncPendingCount() { return syncUpdater_ ? syncUpdater_->PendingCount() : 0; }
  // The icon cache; StartSearchThread starts its drawing thread, Shutdown stops it.
  rg_Zemlok_TuBiaoHuanCun::rg_TuBiaoHuanCun& IconCache() { return *iconCache_; }
  // Icon requests queued and not drawn yet.
  int32_t IconPendingCount() { return iconCache_->PendingCount(); }
  // Replaces the icon cache before StartSearchThread (tests: a cache on a fake painter).
  void SetIconCache(std::unique_ptr<rg_Zemlok_TuBiaoHuanCun::rg_TuBiaoHuanCun> cache);
  // The system alias rules the scan and change passes ask for each new row.
  rg_Zemlok_BieMingGuanLiQi::rg_JiTongBieMingGuanLiQi& AliasRules() { return systemAliases_; }
  // Stores new alias rules from a UTF-8 JSON object; the caller holds the
  // write level. 0 with last error 30 when the text is empty or not an
  // object (the old rules stay). With apply, rows without an alias get the
  // first matching rule's alias and, when some row changed, a built default
  // order is built again; with resort every registered result re-sorts by
  // its own field and direction. 1 on success.
  int32_t SetAliasRules(const std::string& utf8Json, int32_t apply, int32_t resort);
  // The rules as compact JSON (UTF-8, key order); the caller holds a level.
  std::string AliasRulesJson() const { return systemAliases_.GetAliasJSON(); }

  // ---- DatabaseOwner ----
  int WriteDepth() const override { return lock.WriteDepth(); }
  int ReadDepth() const override { return lock.ReadDepth(); }
  int ParentSizeOption() const override { return parentSizeSync.load(); }
  int64_t ResultMemoryBytes() const override;
  // (also SyncEngineHost's)
  const rg_Zemlok_ShuJuKu::ExcludedDirSet* ExcludedDirs() const override { return &excludedDirs; }
  // ---- ResultListHost ----
  void LockResultList() override { registryMutex.lock(); }
  void UnlockResultList() override { registryMutex.unlock(); }
  int32_t ResultCount() override { return int32_t(results.size()); }
  rg_Zemlok_ShuJuKu::ResultHooks* ResultAt(int32_t index) override { return results[size_t(index)]; }
  // ---- DriveRefreshHost ----
  zem::duo_xian_cheng::rg_DouXieSuoShengJiLei& EngineLock() override { return lock; }
  void SetRebuildFlag(int32_t on) override { PauseTracking(on); }
  int32_t DropQueuedChanges(const char* drive) override {
    return syncUpdater_ ? syncUpdater_->DropQueuedChanges(drive) : 0;
  }
  int32_t RequestDriveRescan(const Text& drive, Text* errorText, int32_t* errorCode) override {
    const int32_t accepted = RequestRebuildOf(zem::TextArray{drive}, false, errorText, 0, 1);
    // The last error is this thread's.
    if (!accepted && errorCode) *errorCode = LastError();
    return accepted;
  }
  // ---- IndexingHost ----
  std::atomic<int32_t>& StopScanFlag() override { return stopScanRequested; }
  std::atomic<int32_t>& ExitFlag() override { return exitRequested; }
  std::atomic<double>& ScanProgress() override { return scanProgress; }
  int32_t AllowRawRead() const override { return allowRawRead; }
  int32_t ParentSizeSync() const override { return parentSizeSync.load(); }
  int32_t ReportEnumProgress(wchar_t letter, int32_t total, int32_t processed) override {
    return ReportEnumProgress(nullptr, letter, total, processed);
  }
  // The walk aside on its own thread reads the copies it took at its start.
  const rg_Zemlok_WenJianSouSuoGongJu::FileTypeSource* FileTypes() const override {
    const WalkTables* walk = WalkTablesOfThisThread();
    return walk ? &walk->types : &fileTypeFilter;
  }
  // The machine's rating rules, read once at construction (also the sync thread's).
  const rg_Zemlok_WenJianSouSuoGongJu::RowRater* Rater() const override { return rating_.get(); }
  const rg_Zemlok_WenJianSouSuoGongJu::SystemAliasSource* SystemAliases() const override {
    if (const WalkTables* walk = WalkTablesOfThisThread()) return walk->Aliases();
    return systemAliases_.HasSystemAliasRules() ? &systemAliases_ : nullptr;
  }
  // The desktop.ini display-name pass over a scan's new rows.
  rg_Zemlok_WenJianSouSuoGongJu::NewRowPasses* NewRowPassHooks() override {
    if (WalkTables* walk = WalkTablesOfThisThread()) return &walk->desktopIni;
    return &desktopIniPass_;
  }
  // The probe set by SetDriveProbe, else the system's (rebuild.cpp).
  const rg_Zemlok_WenJianSouSuoGongJu::DriveProbe& Drives() const override;
  // Replaces the drive facts change tracking asks for (null: the system's),
  // before tracking starts (tests: a folder drive that claims FAT32).
  void SetDriveProbe(const rg_Zemlok_WenJianSouSuoGongJu::DriveProbe* probe) { driveProbe_ = probe; }
  // ---- SyncEngineHost ----
  std::atomic<int32_t>& EngineState() override { return state; }
  std::atomic<int32_t>& ExitRequested() override { return exitRequested; }
  int32_t ScanDriveLetter() const override { return int32_t(scanDriveLetter.load()); }
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& Database() override { return database; }
  bool HasEventHandler(int32_t event) const override;
  // The caller has the event's name on the function stack already.
  int32_t RaiseEvent(int32_t event, const char* first, const char* second) override;
  rg_Zemlok_ShuJuKu::ResultListHost* Results() override { return this; }
  // Display names of rows change tracking adds (desktop.ini, shortcut initials).
  rg_Zemlok_WenJianGengXin::DisplayNameService* DisplayNames() override { return displayNames_.get(); }
  // Replaces the rating rules (null: ratings stay 0), before any scan runs.
  void SetRating(std::unique_ptr<rg_Zemlok_MeiJuWenJian_PingFen::rg_WenJianPingFenLei> rating) {
    rating_ = std::move(rating);
  }
  // Stops change tracking; event 15 when it ran (the C interface's stop).
  void StopChangeTracking() { StopTracking(); }

  // ---- Declared members ----
  std::atomic<int32_t> state{kStateIdle};
  std::unique_ptr<tbb::task_group_context> cancelContext;
  zem::duo_xian_cheng::rg_w_XianChengLei rebuildThread;
  std::atomic<int32_t> stopScanRequested{0};
  zem::duo_xian_cheng::rg_w_XianChengLei searchThread;
  std::atomic<intptr_t> currentSearchResult{0};
  int64_t userValue = 0;
  std::atomic<int32_t> exitRequested{0};
  zem::duo_xian_cheng::rg_w_XianChengChuCunQi lastErrorSlot;
  mutable std::mutex sqlErrorMutex;
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu database;
  rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi fileTypeFilter;
  mutable zem::duo_xian_cheng::rg_DouXieSuoShengJiLei lock;
  std::recursive_mutex registryMutex;
  std::atomic<wchar_t> scanDriveLetter{0};
  // The drive a rescan walks while its rows stay searchable, until the merge
  // takes the write lock (scanDriveLetter is 0 meanwhile: the engine is not
  // busy, but the walk can be stopped).
  std::atomic<wchar_t> walkingDriveLetter{0};
  std::atomic<double> scanProgress{0.0};
  int32_t allowRawRead = 1;
  std::atomic<int32_t> parentSizeSync{0};
  // Drive roots or paths the next rebuild walks.
  std::mutex scanQueueMutex;
  // Held by a rebuild request from its refusal checks until its thread is
  // launched (never while a rebuild runs).
  std::mutex rebuildRequestMutex;
  zem::TextArray scanPathQueue;
  int32_t fullRebuild = 0;
  int32_t showAllEnabled = 1;
  std::atomic<int32_t> pendingSearchCount{0};
  std::atomic<int32_t> pendingDeletionCount{0};
  // Loads still running on their own threads; Shutdown waits for them.
  std::atomic<int32_t> pendingLoadCount{0};
  rg_Zemlok_WenJianSouSuo_ShuJuJieGou::rg_HuiDiaoXinXi2 callbacks[kEventSlotCount];

  // ---- Outside the declared order ----
  std::vector<EngineResult*> results;  // under registryMutex
  rg_Zemlok_ShuJuKu::ExcludedDirSet excludedDirs;
  std::shared_ptr<CallbackTarget> callbackTarget;

  // Scan path queue (under scanQueueMutex).
  void PushScanPath(const Text& path);
  bool PopScanPath(Text& out);
  int32_t ScanPathCount();
  void ClearScanPaths();

 private:
  void StopTracking();
  void ClearResultsForRebuild();
  // Every registered result sorts again by its own field and direction (after
  // a load, and after a rebuild that stopped early); the write level is held.
  void ResortResultsInTheirOrder();
  bool EndRebuildEarly(int32_t full, int32_t exitingArgument);
  // A rescan of drives that already have rows, each walked into a table of
  // its own with no engine lock held: 1 walked (staged holds them), 0 when
  // some queued entry is not such a drive (the queue untouched), -1 stopped
  // (the live rows as they were; drives not walked stay queued).
  int WalkDrivesAside(std::vector<std::unique_ptr<StagedDrive>>& staged);
  bool EndWalkAsideEarly();
  // Arms the drive's watch on a thread of its own and waits for it; false
  // when a stop or the exit came first. fromNowOnly: a journal drive whose
  // saved position stays when the wait is given up (its watch then goes).
  bool ArmWatchAside(wchar_t letter, Text& answer, bool fromNowOnly = false);
  // A walk that is not merged gives back the drive entry the rescan took.
  void KeepEntryOfUnmergedWalk(const StagedDrive& drive);
  // The same under the write level held (merged false); also for a merged
  // walk whose watch could not be armed.
  void GiveBackDriveEntry(const StagedDrive& drive, bool merged);
  // Journal drives the load could not resume (bit 0 A:): their rescan
  // enumerates them aside, their rows kept meanwhile.
  std::atomic<uint32_t> enumerateAside_{0};
  // The saved entries of the drives walked aside now (taken at their walk's
  // start, forgotten once merged or given back).
  std::mutex asideEntriesMutex_;
  std::vector<SavedDriveEntry> asideEntries_;
  void ForgetAsideEntry(wchar_t letter);
  // Arming threads not ended yet (they call the change tracker).
  std::atomic<int32_t> armingWatches_{0};
  // Under the write level, with names the map of the live name store.
  void MergeStagedDrive(StagedDrive& drive, bool treeChanged, rg_Zemlok_WenJianMing::NameIndexMap& names);
  const rg_Zemlok_WenJianSouSuo_ShuJuJieGou::rg_HuiDiaoXinXi2& Slot(int32_t type) const {
    return callbacks[EventSlotOfType(type)];
  }

  // The tables of the walk aside running on the calling thread, else null.
  WalkTables* WalkTablesOfThisThread() const {
    return walkingThread_.load(std::memory_order_relaxed) == zem::CurrentThreadId() ? walkTables_ : nullptr;
  }
  // The tree edits made from the first walk aside of a rescan to its merge.
  std::atomic<bool> walkEditsOn_{false};
  std::mutex walkEditsMutex_;
  WalkEdits walkEdits_;
  void EndWalkEdits() {
    std::lock_guard<std::mutex> g(walkEditsMutex_);
    walkEditsOn_.store(false);
    walkEdits_ = WalkEdits();
  }
  // The thread of a walk aside while it walks (0: none), and its tables
  // (written and read on that thread only).
  std::atomic<int32_t> walkingThread_{0};
  WalkTables* walkTables_ = nullptr;

  std::string sqlError_;
  std::shared_ptr<WorkerStandby> standby_ = std::make_shared<WorkerStandby>();
  const rg_Zemlok_WenJianSouSuoGongJu::DriveProbe* driveProbe_ = nullptr;
  std::function<EngineResult*()> resultFactory_;
  std::function<void(std::function<void()>)> startArming_;
  std::function<bool(const std::function<bool()>&)> startRebuild_;
  std::unique_ptr<SearchRunner> runner_;
  std::unique_ptr<ChangeTracker> syncUpdater_;
  std::unique_ptr<DriveIndexer> indexer_;
  // The tracker's pause flag and running state; nothing without a tracker.
  void PauseTracking(int32_t on) {
    if (syncUpdater_) syncUpdater_->SetPaused(on);
  }
  bool TrackingRunning() const { return syncUpdater_ && syncUpdater_->IsRunning(); }
  rg_Zemlok_BieMingGuanLiQi::rg_JiTongBieMingGuanLiQi systemAliases_;
  std::unique_ptr<rg_Zemlok_MeiJuWenJian_PingFen::rg_WenJianPingFenLei> rating_;
  rg_Zemlok_MeiJuWenJian_PingFen::DesktopIniNamePass desktopIniPass_{&systemAliases_};
  std::unique_ptr<rg_Zemlok_WenJianGengXin::DisplayNameService> displayNames_;
  std::unique_ptr<rg_Zemlok_TuBiaoHuanCun::IconCacheHost> iconHost_;
  std::unique_ptr<rg_Zemlok_TuBiaoHuanCun::rg_TuBiaoHuanCun> iconCache_;
  // Waitable handles of deletion threads (under deletionThreadsMutex_).
  std::mutex deletionThreadsMutex_;
  std::vector<intptr_t> deletionThreads_;
};

}  // namespace rg_Zemlok_WenJianSouSuo
