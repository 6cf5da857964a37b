// Result registry: creating and registering result objects, and deleting
// them on a thread of their own ("搜索结果删除线程") once no engine thread
// uses them any more.
#include "engine/search/result_registry.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "engine/foundation/crash/function_stack.h"
#include "engine/search/engine.h"
#include "engine/search/engine_threads.h"

namespace rg_Zemlok_WenJianSouSuo {

namespace {
void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
}  // namespace

EngineResult* rg_WenJianSouSuoLei::CreateResult() {
  ZEM_FUNCTION_TAG(L"{8C4A1E6F-3B20-4D97-A5E8-0F2C7B9D3A61}");
  if (IsBusyFor()) {
    SetLastError(kErrorScanning);
    return nullptr;
  }
  if (!lock.ReadLock(0, L"E9B25C73-4D18-4A0F-B6E3-1C8D7F2A5B90", zem::LockPriority::Priority,
                     zem::LockReport::RaiseEvent)) {
    SetLastError(kErrorDatabaseBusy);
    return nullptr;
  }
  EngineResult* result = resultFactory_ ? resultFactory_() : nullptr;
  if (!result) {
    lock.ReadUnlock();
    SetLastError(kErrorInvalidResult);
    return nullptr;
  }
  result->BindEngine(this);
  lock.ReadUnlock();
  {
    std::lock_guard<std::recursive_mutex> g(registryMutex);
    results.push_back(result);
  }
  FireResultCreated(result);
  return result;
}

int32_t rg_WenJianSouSuoLei::DestroyResult(EngineResult* result, int32_t deletionThread) {
  ZEM_FUNCTION_TAG(L"{4F7D0B39-E61C-4A85-92B4-D8A3C5E1F706}");
  if (deletionThread == 0) {
    if (IsBusyFor()) {
      SetLastError(kErrorScanning);
      return 0;
    }
    if (!result) {
      SetLastError(kErrorInvalidResult);
      return 0;
    }
    result->cancelContext.cancel_group_execution();
    struct Job {
      rg_WenJianSouSuoLei* engine;
      EngineResult* result;
    };
    auto* job = new Job{this, result};
    // The count and the thread's handle change together, so teardown never
    // sees a count without the thread that takes it back.
    std::lock_guard<std::mutex> g(deletionThreadsMutex_);
    result->useCount.fetch_add(1);
    pendingDeletionCount.fetch_add(1);
    const intptr_t handle = StartWaitableThread(
        [](void* p) {
          const Job j = *static_cast<Job*>(p);
          delete static_cast<Job*>(p);
          j.engine->DestroyResult(j.result, 1);
        },
        job);
    if (!handle) {
      // No thread: take both counts back; the result stays usable.
      delete job;
      result->useCount.fetch_sub(1);
      pendingDeletionCount.fetch_sub(1);
      SetLastError(kErrorThreadStart);
      return 0;
    }
    deletionThreads_.push_back(handle);
    return 1;
  }

  if (rg_TolvarMoKuai_YiChangBuHuo::GetCurrentThreadName().empty())
    rg_TolvarMoKuai_YiChangBuHuo::SetCurrentThreadName(L"搜索结果删除线程");
  const int32_t wasEffective = result->effective.load();
  result->useCount.fetch_sub(1);
  if (wasEffective == 0) {
    pendingDeletionCount.fetch_sub(1);
    return 0;
  }
  {
    std::lock_guard<std::recursive_mutex> g(registryMutex);
    auto it = std::find(results.begin(), results.end(), result);
    if (it == results.end()) {
      pendingDeletionCount.fetch_sub(1);
      return 0;
    }
    result->effective.store(0);
    results.erase(it);
  }
  while (result->useCount.load() > 0 && exitRequested.load() == 0) SleepMs(1);
  // Bounded requests so an exit is noticed; silent, since no box may come
  // from this thread.
  while (!lock.WriteLock(100, L"71B8E3A5-0C94-4D26-8F1B-A6E2D9C4073F", zem::LockPriority::Priority,
                         zem::LockReport::Silent)) {
    if (exitRequested.load() != 0) {
      pendingDeletionCount.fetch_sub(1);
      return 1;
    }
    SleepMs(1);
  }
  const bool unused = result->useCount.load() <= 0;
  if (unused) {
    iconCache_->ForgetResult(result);
    FireResultDestroying(result);
    delete result;
  }
  // Still used at exit: left to the process end rather than freed under its user.
  lock.WriteUnlock();
  // Last touch of the engine: teardown waits for this count.
  pendingDeletionCount.fetch_sub(1);
  return 1;
}

int32_t rg_WenJianSouSuoLei::IsResultEffective(EngineResult* result) {
  std::lock_guard<std::recursive_mutex> g(registryMutex);
  if (!result || std::find(results.begin(), results.end(), result) == results.end()) return 0;
  return result->effective.load();
}

bool rg_WenJianSouSuoLei::IsResultRegistered(EngineResult* result) {
  std::lock_guard<std::recursive_mutex> g(registryMutex);
  return result && std::find(results.begin(), results.end(), result) != results.end();
}

bool rg_WenJianSouSuoLei::WaitForDeletions(int64_t limitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    {
      std::lock_guard<std::mutex> g(deletionThreadsMutex_);
      deletionThreads_.erase(std::remove_if(deletionThreads_.begin(), deletionThreads_.end(),
                                            [](intptr_t h) { return WaitForThreadEnd(h, 0); }),
                             deletionThreads_.end());
      // A thread that ended without taking its count back touches nothing any more.
      if (pendingDeletionCount.load() == 0 || deletionThreads_.empty()) return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    SleepMs(1);
  }
}

int32_t rg_WenJianSouSuoLei::LiveDeletionThreads() {
  std::lock_guard<std::mutex> g(deletionThreadsMutex_);
  deletionThreads_.erase(std::remove_if(deletionThreads_.begin(), deletionThreads_.end(),
                                        [](intptr_t h) { return WaitForThreadEnd(h, 0); }),
                         deletionThreads_.end());
  return int32_t(deletionThreads_.size());
}

std::vector<EngineResult*> rg_WenJianSouSuoLei::RegisteredResults() {
  std::lock_guard<std::recursive_mutex> g(registryMutex);
  return results;
}

}  // namespace rg_Zemlok_WenJianSouSuo
