// Engine object: construction, start, shutdown and teardown, the lock
// time-out report, the index load and the rebuild requests (starting the
// rebuild thread, whose driver is rebuild.cpp).
#include "engine/search/engine.h"

#include "engine/search/engine_threads.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/database/changes/drive_entries.h"
#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/index_file_database.h"
#include "engine/database/orders/default_order.h"
#include "engine/foundation/crash/crash_report.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/json/json_document.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/object.h"
#include "engine/foundation/threads/engine_startup.h"
#include "engine/foundation/threads/thread_scratch.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuo {

namespace {

using zem::duo_xian_cheng::rg_DouXieSuoShengJiLei;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Engine objects alive in the process. The engine arena is process-wide:
// the last engine's teardown shuts it down, never one while another runs
// parallel loops in it.
std::mutex g_liveEnginesMutex;
int32_t g_liveEngines = 0;

// Sleeps in 1 ms steps while the count is not 0, for at most limitMs of
// clock time (a 1 ms sleep lasts longer under load and under Wine).
void WaitForZero(const std::atomic<int32_t>& count, int64_t limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (count.load() != 0 && std::chrono::steady_clock::now() < end) SleepMs(1);
}

// The change tracker's display names through the indexing pass's updater
// (one initials pattern for the one sync thread).
class EngineDisplayNames final : public rg_Zemlok_WenJianGengXin::DisplayNameService {
 public:
  explicit EngineDisplayNames(const rg_Zemlok_WenJianSouSuoGongJu::SystemAliasSource* aliases) : updater_(aliases) {}
  void UpdateDisplayNamesForNewEntry(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId id, int32_t isFolder,
                                     const Text& path) override {
    updater_.UpdateDisplayNamesForNewEntry(db, id, isFolder, path);
  }
  void ApplyDesktopIniToFolder(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId folder, const Text& path) override {
    updater_.ApplyDesktopIniToFolder(db, folder, path);
  }

 private:
  rg_Zemlok_MeiJuWenJian_PingFen::DisplayNameUpdater updater_;
};

// The drive's root folder exists.
bool Rooted(wchar_t letter) { return rg_Zemlok_ShuJuKu::DriveRootExists(Text(1, letter) + L":\\") != 0; }

}  // namespace

Text BuildEngineVersionText() {
  auto print = [](double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", v);
    std::string s = buffer;
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
  };
  const std::string text = print(2026.8) + "." + print(27.1);
  return Text(text.begin(), text.end());
}

void CallbackTarget::Detach() {
  for (;;) {
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (inProgress_ == 0) {
        target_ = nullptr;
        return;
      }
    }
    SleepMs(1);
  }
}

// ---- Construction and teardown ----

rg_WenJianSouSuoLei::rg_WenJianSouSuoLei() {
  ZEM_FUNCTION_TAG(L"{5A0E7C13-2B64-4D8F-A1C9-3E7F0B6D2C41}");
  zem::InstallAllocationFailureRule();
  rg_TolvarMoKuai_YiChangBuHuo::SetCrashReportTbbKindSource(&zem::TbbThreadKind);
  zem::InstallMessageBoxBlockingProbeIfNone(&EngineBoxMustNotBlock);
  {
    std::lock_guard<std::mutex> g(g_liveEnginesMutex);
    ++g_liveEngines;
  }
  callbackTarget = std::make_shared<CallbackTarget>(this);
  rating_ = std::make_unique<rg_Zemlok_MeiJuWenJian_PingFen::rg_WenJianPingFenLei>();
  displayNames_ = std::make_unique<EngineDisplayNames>(&systemAliases_);
  iconHost_ = MakeEngineIconHost(*this);
  iconCache_ = std::make_unique<rg_Zemlok_TuBiaoHuanCun::rg_TuBiaoHuanCun>();
  database.ResetFieldTable();
  database.SetOwner(this, this);
  lock.SetPriorityThreadId(zem::MainThreadId());
  cancelContext = std::make_unique<tbb::task_group_context>();
  currentSearchResult.store(0);
  std::shared_ptr<CallbackTarget> target = callbackTarget;
  lock.TimeoutEvent.Set([target](rg_DouXieSuoShengJiLei& l, int32_t kind, uint32_t waited, zem::LockSiteTag site) {
    target->Call<int32_t>(0, [&](rg_WenJianSouSuoLei& engine) { return engine.ReportLockTimeout(l, kind, waited, site); });
  });
}

rg_WenJianSouSuoLei::~rg_WenJianSouSuoLei() {
  ZEM_FUNCTION_TAG(L"{C7D2A4E9-61B0-4F35-8E2A-9B4C1D7F0E63}");
  iconCache_->Stop();
  if (callbackTarget) callbackTarget->Detach();
  lock.TimeoutEvent.Clear();
  // No deletion thread may still touch a result or the lock.
  WaitForDeletions(60000);
  if (lock.WriteLock(60000, L"8E1B4C27-95D3-4A60-B7F2-0C3D6E9A1B54", zem::LockPriority::Priority,
                     zem::LockReport::RaiseEvent)) {
    std::vector<EngineResult*> taken;
    {
      std::lock_guard<std::recursive_mutex> g(registryMutex);
      for (EngineResult* r : results) r->effective.store(0);
      taken.swap(results);
    }
    for (EngineResult* r : taken) {
      while (r->useCount.load() > 0 && exitRequested.load() == 0) SleepMs(1);
      // Still in use at exit: left unfreed rather than freed under its user.
      if (r->useCount.load() <= 0) delete r;
    }
    database.Clear();
    cancelContext.reset();
    lock.WriteUnlock();
  }
  database.SetOwner(nullptr, nullptr);
  {
    std::lock_guard<std::mutex> g(deletionThreadsMutex_);
    for (intptr_t handle : deletionThreads_) WaitForThreadEnd(handle, 0);
    deletionThreads_.clear();
  }
  std::lock_guard<std::mutex> g(g_liveEnginesMutex);
  if (--g_liveEngines == 0) zem::EngineShutdownArena();
}

void rg_WenJianSouSuoLei::Destroy(rg_WenJianSouSuoLei* engine) {
  if (!engine) return;
  engine->Shutdown();
  if (!engine->WaitForDeletions(60000)) return;  // a deletion thread still runs: leak at exit
  delete engine;
}

bool rg_WenJianSouSuoLei::StartSearchThread() {
  ZEM_FUNCTION_TAG(L"{2F6A9D30-7E41-4C8B-9A05-D3B7E1C4F682}");
  // A search thread without an executor would have nothing to hand its
  // queries to (InstallEngineServices installs it first).
  if (!runner_) return false;
  fileTypeFilter.SetFilterJson(Text());
  iconCache_->SetHost(iconHost_.get());
  iconCache_->Start();
  if (!searchThread.Start(&rg_WenJianSouSuoLei::ThreadMain, int64_t(reinterpret_cast<intptr_t>(this)))) {
    zem::ShowErrorOfferUpdate(L"搜索线程创建失败！", L"{9B3E5F12-A4C8-4D71-8E06-2F1A7C3D9B45}");
    return false;
  }
  return true;
}

void rg_WenJianSouSuoLei::Shutdown() {
  ZEM_FUNCTION_TAG(L"{E4B7C1D8-3A95-4F26-B0E7-6C2D9A1F3E58}");
  exitRequested.store(1);
  // A rebuild request under way either launches its thread before this
  // (stopped below) or sees the flag and is refused.
  { std::lock_guard<std::mutex> g(rebuildRequestMutex); }
  // A load finishing now would start tracking again after it was stopped.
  WaitForZero(pendingLoadCount, 60000);
  // An arming left by a stopped rescan still calls the change tracker.
  while (armingWatches_.load() > 0) SleepMs(1);
  StopTracking();
  searchThread.RequestStop();
  ReleaseSearchWorkers();
  iconCache_->Stop();
  if (ThreadLaunched(rebuildThread)) rebuildThread.RequestStop();
  // Until each thread has left its object: one launched just now has not
  // run its body yet, and its running flag is not set.
  while (!searchThread.Wait(0) || !rebuildThread.Wait(0) || TrackingRunning() ||
         state.load() == kStateScanning || state.load() == kStateLoading) {
    // A rebuild that ended meanwhile may have started tracking again.
    if (rebuildThread.Wait(0) && state.load() != kStateScanning && TrackingRunning()) StopTracking();
    SleepMs(1);
  }
  WaitForDeletions(500);
}

void rg_WenJianSouSuoLei::SetSearchRunner(std::unique_ptr<SearchRunner> runner) {
  runner_ = std::move(runner);
}

// ---- Lock time-out report ----

Text rg_WenJianSouSuoLei::LockTimeoutText(rg_DouXieSuoShengJiLei& l, int32_t readFlag, zem::LockSiteTag site) {
  if (!site) return Text();
  rg_TolvarMoKuai_json::rg_HaXiBiao7 facts;
  facts.SetBool(L"是否读锁", readFlag != 0);
  facts.SetBool(L"当前线程是否有读权限", l.ReadDepth() > 0 || l.WriteDepth() > 0);
  facts.SetBool(L"当前线程是否有写权限", l.WriteDepth() > 0);
  facts.SetBool(L"当前线程是否持有升级锁", 0);  // the lock has no upgrade mark
  return Text(L"读写锁超时\r\n") + site + L": " + facts.ToText(1);
}

int32_t rg_WenJianSouSuoLei::ReportLockTimeout(rg_DouXieSuoShengJiLei& l, int32_t readFlag, uint32_t waitedMs,
                                               zem::LockSiteTag site) {
  ZEM_FUNCTION_TAG(L"{3C8F1A6E-0B27-4D94-95E3-A7D1F4C2B860}");
  (void)waitedMs;
  const Text text = LockTimeoutText(l, readFlag, site);
  if (!text.empty()) zem::ShowErrorOfferUpdate(text, L"{A52D7E04-9C31-4B6A-8F10-E3B9C6D2A785}");
  return 0;
}

// ---- Index load and rebuild requests ----

int32_t rg_WenJianSouSuoLei::LoadDatabase(const Text& pathIn) {
  ZEM_FUNCTION_TAG(L"{B3E8D1A4-7F62-4C09-95AE-2D4C6B8F1E37}");
  StopTracking();
  if (!lock.WriteLock(0, L"0D9F3B62-E8A1-4C75-B4D2-6A1E9C7F5B38", zem::LockPriority::Normal,
                      zem::LockReport::RaiseEvent)) {
    SetLastError(kErrorDatabaseBusy);
    return -6;
  }
  scanDriveLetter.store(kScanPreparing);
  state.store(kStateLoading);
  FireLoadBegins();

  Text path = pathIn;
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  int32_t result = -3;
  if (PathAttributesExist(path)) {
    zem::dbfile::DatabaseIndexTables tables(database);
    tables.getExcludedDirs = [this] { return rg_Zemlok_ShuJuKu::ExcludedDirTexts(excludedDirs); };
    tables.setExcludedDirs = [this](const zem::TextArray& texts) {
      rg_Zemlok_ShuJuKu::SetExcludedDirsFromTexts(excludedDirs, texts);
    };
    zem::dbfile::IndexFileEnv env;
    result = zem::dbfile::LoadFromFile(tables, path, env);
  }

  std::vector<wchar_t> rescans;
  // Walked drives, their roots checked once the table is searchable again
  // (the check of a share that does not answer lasts the network time-out).
  std::vector<wchar_t> walked;
  auto reachable = [this](wchar_t letter) { return indexer_ ? indexer_->RootReachable(letter) : Rooted(letter); };
  if (result == 0) {
    ResortResultsInTheirOrder();
    const bool elevated = indexer_ ? indexer_->Elevated() : IsProcessElevated();
    // A drive that is not there or cannot be watched costs only its own
    // rows: the other drives are resumed whatever becomes of it.
    for (const Text& drive : rg_Zemlok_ShuJuKu::GetDriveLetters(database)) {
      const wchar_t letter = drive.empty() ? 0 : DriveLetterOfEntry(drive.substr(0, 1));
      if (!letter) continue;
      const int64_t journal = rg_Zemlok_ShuJuKu::GetDriveUsnJournalId(database, drive);
      const int64_t usn = rg_Zemlok_ShuJuKu::GetDriveUsnNumber(database, drive);
      // A drive recorded without a journal (walked and watched through the
      // directory watcher) has no position to resume from: what changed
      // while the engine was not running is found only by walking it again.
      // Its rows stay until the rescan replaces them; the rescan watches it.
      if (journal == 0) {
        walked.push_back(letter);
        continue;
      }
      // A root that cannot be read now (a disk left at home, a share not
      // reconnected yet, a failing disk): the entry and rows stay as saved,
      // searchable and not watched, for a later start or rescan to reach.
      if (!reachable(letter)) continue;
      if (syncUpdater_ && syncUpdater_->AddPath(letter, journal, usn) == kWatchStarted) {
        rg_Zemlok_ShuJuKu::SetDriveUsnJournalId(database, drive, syncUpdater_->JournalId(letter));
        continue;
      }
      // Not elevated, the journal cannot be read: the entry keeps its saved
      // position for an elevated start to resume from, the rows stay.
      if (!elevated) continue;
      // The journal cannot be resumed: that drive alone is read again aside,
      // its rows and ids kept as a walk aside keeps them.
      enumerateAside_.fetch_or(1u << (letter - L'A'));
      rescans.push_back(letter);
    }
    if (result == 0 && syncUpdater_) {
      syncUpdater_->Start();
      syncUpdater_->SetPaused(0);
    }
  }
  if (result != 0) {
    database.ResetFieldTable();
    rg_Zemlok_ShuJuKu::ResetDefaultOrder(database);
    for (const Text& drive : rg_Zemlok_ShuJuKu::GetDriveLetters(database))
      rg_Zemlok_ShuJuKu::RemoveDriveEntry(database, drive);
    rescans.clear();
    SetLastError(kErrorLoadFailed);
  }
  const int32_t rowSlots = database.RowCount();
  lock.WriteUnlock();
  state.store(kStateIdle);
  scanDriveLetter.store(0);
  if (result != 0) {
    StopTracking();
    return result;
  }
  FireDatabaseLoaded(rowSlots);
  FireSyncStarted();
  for (wchar_t letter : walked)
    if (exitRequested.load() == 0 && reachable(letter))
      rescans.push_back(letter);
  // A rebuild asked for while the roots were checked takes what is queued:
  // these drives would be walked again by it, under the write lock. They
  // keep their rows and entries for the next start or rescan.
  if (!rescans.empty() && exitRequested.load() == 0 && !ThreadLaunched(rebuildThread)) {
    zem::TextArray paths;
    for (wchar_t letter : rescans) paths.push_back(Text(1, letter) + L":");
    Text error;
    RequestRebuildOf(paths, false, &error, 0, 1);
  }
  return 0;
}

int32_t rg_WenJianSouSuoLei::RequestRebuild(Text* errorText, int32_t full, int32_t async) {
  return RequestRebuildOf(zem::TextArray(), false, errorText, full, async);
}

int32_t rg_WenJianSouSuoLei::RequestRebuildOf(const zem::TextArray& paths, bool replace, Text* errorText,
                                              int32_t full, int32_t async) {
  ZEM_FUNCTION_TAG(L"{5E1A7C93-B4D0-4F28-8C6E-9A3F2D1B7E04}");
  auto fail = [&](const wchar_t* text, int32_t code) {
    if (errorText) *errorText = text;
    SetLastError(code);
    return 0;
  };
  // Two requests at once: the second finds the first one's thread launched.
  std::unique_lock<std::mutex> request(rebuildRequestMutex);
  // Shutdown passes this mutex after setting the flag: a rebuild either
  // started before it (and is stopped by it) or is refused here.
  if (exitRequested.load() != 0) return fail(L"正在退出!", kErrorExiting);
  if (ThreadLaunched(rebuildThread))
    return fail(L"正在重建数据库,无需重复操作!", kErrorRebuildRunning);
  if (!async && (lock.ReadDepth() > 0 || lock.WriteDepth() > 0))
    return fail(L"当前线程持有读锁,不能同步重建数据库,这会导致死锁!", kErrorRebuildRunning);
  zem::TextArray before;
  size_t addedAt = 0;
  const int32_t stopBefore = stopScanRequested.load();
  if (replace || !paths.empty()) {
    {
      std::lock_guard<std::mutex> g(scanQueueMutex);
      before = scanPathQueue;
      if (replace) scanPathQueue.clear();
      addedAt = scanPathQueue.size();
      scanPathQueue.insert(scanPathQueue.end(), paths.begin(), paths.end());
    }
    stopScanRequested.store(0);
  }
  PauseTracking(1);
  fullRebuild = full;
  if (!async) {
    request.unlock();
    return ThreadMain(rebuildThread, int64_t(reinterpret_cast<intptr_t>(this))) == 1 ? 1 : 0;
  }
  const std::function<bool()> start = [this] {
    return rebuildThread.Start(&rg_WenJianSouSuoLei::ThreadMain, int64_t(reinterpret_cast<intptr_t>(this)));
  };
  if (!(startRebuild_ ? startRebuild_(start) : start())) {
    PauseTracking(0);
    if (replace || !paths.empty()) {
      {
        // Only this request's paths go: one pushed meanwhile stays queued.
        std::lock_guard<std::mutex> g(scanQueueMutex);
        const size_t from = std::min(scanPathQueue.size(), addedAt);
        const size_t to = std::min(scanPathQueue.size(), addedAt + paths.size());
        zem::TextArray queue = replace ? before : zem::TextArray(scanPathQueue.begin(), scanPathQueue.begin() + from);
        queue.insert(queue.end(), scanPathQueue.begin() + to, scanPathQueue.end());
        scanPathQueue = std::move(queue);
      }
      stopScanRequested.store(stopBefore);
    }
    return fail(L"重建线程启动失败!", kErrorThreadStart);
  }
  return 1;
}

}  // namespace rg_Zemlok_WenJianSouSuo
