// Engine threads and the search hand-off: the body of the rebuild and
// search threads, query submission and the search-thread test.
#include "engine/search/engine_threads.h"

#include <chrono>
#include <new>
#include <thread>

#include <oneapi/tbb/task_arena.h>

#include "engine/database/orders/default_order.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/threads/engine_arena.h"
#include "engine/foundation/threads/engine_startup.h"
#include "engine/foundation/threads/rw_lock.h"
#include "engine/search/engine.h"
#include "engine/foundation/time/timers.h"

namespace rg_Zemlok_WenJianSouSuo {

namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Depth of engine thread bodies on this thread (no destructor: safe at thread exit).
thread_local int32_t t_engineThreadDepth = 0;

// One pass of the search thread over every registered result.
void RunSearchPass(rg_WenJianSouSuoLei& engine) {
  ZEM_FUNCTION_TAG(L"{1E7B3D95-C24A-4F80-9B16-5D8E2A0C7F34}");
  if (!engine.HasSearchRunner()) return;  // taken away while the thread runs
  if (engine.lock.WriteLock(20, L"C3A81F6D-2B97-4E05-A4D8-7F1E3B6C9D52", zem::LockPriority::Priority,
                            zem::LockReport::Silent)) {
    engine.state.store(kStateSearching);
    if (!engine.database.defaultOrderHoles.empty()) rg_Zemlok_ShuJuKu::CompactDefaultOrder(engine.database);
    engine.lock.WriteUnlock();
  }
  if (!engine.lock.ReadLock(0, L"5B9E2C47-D0A3-4F61-8E7B-1C4D6A9F3E20", zem::LockPriority::Priority,
                            zem::LockReport::RaiseEvent))
    return;
  std::vector<EngineResult*> copy;
  {
    std::lock_guard<std::recursive_mutex> g(engine.registryMutex);
    copy = engine.results;
    for (EngineResult* r : copy) r->useCount.fetch_add(1);
  }
  for (EngineResult* r : copy) {
    auto& input = r->input;
    if (r->effective.load() != 0 && input.completedFingerprint.load() != input.fingerprint.load()) {
      engine.currentSearchResult.store(reinterpret_cast<intptr_t>(r));
      if (input.searchType.load() != -4) r->Clear(false);
      else r->ClearLuaOutput();
      r->searching.store(1);
      const int32_t fingerprint = input.fingerprint.load();
      const Text keyword = input.GetKeyword();
      r->cancelContext.reset();
      if (r->cancelledFingerprint.load() == fingerprint) r->cancelContext.cancel_group_execution();
      if (keyword.empty()) engine.Runner().ShowAllFiles(engine, *r, fingerprint);
      else engine.Runner().RunSearch(engine, *r, keyword, fingerprint);
      engine.ReleaseSearchWorkers();  // a run that ended before any parallel work
      // Every run, however it ended, marks its fingerprint completed.
      input.completedFingerprint.store(fingerprint);
      r->searching.store(0);
      engine.currentSearchResult.store(0);
    }
    r->useCount.fetch_sub(1);
  }
  engine.currentSearchResult.store(0);
  engine.state.store(kStateIdle);
  engine.lock.ReadUnlock();
}

}  // namespace

void rg_WenJianSouSuoLei::WakeSearchWorkers() {
  // A running search keeps them awake itself; tasks of an earlier standby still hold them.
  if (currentSearchResult.load() != 0 || standby_->waiting.load() > 0) return;
  tbb::task_arena& arena = zem::EngineArena();
  const int32_t n = int32_t(arena.max_concurrency()) - 1;
  if (n <= 0) return;
  std::shared_ptr<WorkerStandby> s = standby_;  // the tasks may outlive the engine
  const uint32_t generation = s->release.load();
  const int64_t until = zem::PerformanceStampNs() + int64_t(standbyLimitMs) * 1000000;
  s->waiting.fetch_add(n);
  for (int32_t i = 0; i < n; ++i) {
    try {
      arena.enqueue([s, generation, until] {
        // An outside thread inside a parallel loop does not wait here.
        if (zem::TbbThreadKind() == zem::kTbbThreadWorker) {
          while (s->release.load() == generation) {
            const int64_t left = until - zem::PerformanceStampNs();
            if (left <= 0) break;
            WaitWhileEqual(s->ReleaseWord(), generation, int32_t(left / 1000000) + 1);
          }
        }
        s->waiting.fetch_sub(1);
      });
    } catch (const std::bad_alloc&) {
      s->waiting.fetch_sub(n - i);
      break;
    }
  }
}

void rg_WenJianSouSuoLei::ReleaseSearchWorkers() {
  WorkerStandby& s = *standby_;
  s.release.fetch_add(1);
  if (s.waiting.load() > 0) WakeAllWaiting(s.ReleaseWord());
}

EngineThreadScope::EngineThreadScope() { ++t_engineThreadDepth; }
EngineThreadScope::~EngineThreadScope() { --t_engineThreadDepth; }

bool EngineBoxMustNotBlock() {
  return t_engineThreadDepth > 0 || zem::TbbThreadKind() == zem::kTbbThreadWorker || zem::ThreadHoldsAnyLockLevel();
}

int32_t rg_WenJianSouSuoLei::ThreadMain(zem::duo_xian_cheng::rg_w_XianChengLei& thread, int64_t parameter) {
  ZEM_FUNCTION_TAG(L"{F0A64C18-7D3E-4B92-A5C7-E2B9D1F6083A}");
  auto& engine = *reinterpret_cast<rg_WenJianSouSuoLei*>(intptr_t(parameter));
  ComApartmentScope apartment;
  EngineThreadScope engineThread;
  if (&thread == &engine.rebuildThread) {
    if (thread.threadId() == zem::CurrentThreadId())
      rg_TolvarMoKuai_YiChangBuHuo::SetCurrentThreadName(L"重建数据库线程");
    return engine.ScanDrives(engine.fullRebuild) ? 1 : 0;
  }
  if (&thread == &engine.searchThread) {
    rg_TolvarMoKuai_YiChangBuHuo::SetCurrentThreadName(L"搜索文件线程");
    while (!thread.IsStopRequested()) {
      if (engine.pendingSearchCount.load() == 0) {
        SleepMs(1);
        continue;
      }
      engine.pendingSearchCount.fetch_sub(1);
      RunSearchPass(engine);
    }
    return 0;
  }
  return 0;
}

int32_t rg_WenJianSouSuoLei::NormalizeSearchType(int32_t type) {
  return (type == -1 || type <= -5 || type >= 3) ? 0 : type;
}

int32_t rg_WenJianSouSuoLei::SubmitQuery(EngineResult* result, const Text& query, int32_t searchType,
                                         const Text* filterJson, int32_t wait) {
  ZEM_FUNCTION_TAG(L"{6D2F8B41-A9C5-4E37-B0D4-3F7A1E5C9B86}");
  if (wait == 1 && zem::CurrentThreadId() == zem::MainThreadId()) return -1;
  if (IsBusyFor()) {
    SetLastError(kErrorScanning);
    return -1;
  }
  if (!result) return -1;
  if (!lock.ReadLock(0, L"2A7E4D90-C6B1-4F53-9E28-B5D0A3F7C164", zem::LockPriority::Priority,
                     zem::LockReport::Silent))
    return -1;
  struct Release {
    zem::duo_xian_cheng::rg_DouXieSuoShengJiLei& l;
    ~Release() { l.ReadUnlock(); }
  } release{lock};
  if (!IsResultRegistered(result) || result->effective.load() == 0) return -1;
  const int32_t type = NormalizeSearchType(searchType);
  rg_WenJianSouSuoLei* owner = result->engine ? result->engine : this;
  if (owner->IsBusyFor()) return -1;
  const int32_t fingerprint = result->input.SetQuery(query, type, filterJson);
  // Workers that sleep between searches cost a wake-up at the scan's start;
  // a small table is scanned by the search thread alone.
  if (fingerprint > 0 && owner->database.RowCount() >= kWorkerStandbyMinRows) owner->WakeSearchWorkers();
  if (fingerprint <= 0 || wait != 1) return fingerprint;
  // A thread holding the write level (event 3 and 5 callbacks) would wait
  // for a pass that needs the read lock it blocks: it gets the fingerprint now.
  if (lock.WriteDepth() > 0) return fingerprint;
  // So would the search thread (result events 1, 4, 12, 14) and its pool
  // workers (event 2): the pass that would serve the query is their own.
  if (IsSearchThread()) return fingerprint;
  // Once the engine exits, or without a search thread, no pass comes.
  auto pending = [&] {
    return result->effective.load() != 0 && result->input.fingerprint.load() == fingerprint &&
           result->input.completedFingerprint.load() != fingerprint && exitRequested.load() == 0 &&
           ThreadLaunched(searchThread);
  };
  while (pending()) {
    const int64_t now = zem::PerformanceStampNs() / 1000000;
    const auto slot = result->EventCopy(result->pollEvent);
    const auto poll = reinterpret_cast<ResultPollFunction>(slot.callback);
    if (result->effective.load() != 0 && poll && poll(slot.userData, this, result, fingerprint, now) == 1)
      break;
    if (!pending()) break;
    SleepMs(1);
  }
  return fingerprint;
}

bool rg_WenJianSouSuoLei::IsSearchThread() const {
  if (zem::CurrentThreadId() == searchThread.threadId() && searchThread.threadId() != 0) return true;
  return zem::TbbThreadKind() == zem::kTbbThreadWorker;
}

}  // namespace rg_Zemlok_WenJianSouSuo
