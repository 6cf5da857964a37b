// The engine's two threads (rebuild "重建数据库线程" and search
// "搜索文件线程") share one body, rg_WenJianSouSuoLei::ThreadMain
// (engine.h). Each joins a single-threaded COM apartment for its life.
#pragma once
#include <cstdint>

#include "engine/foundation/threads/thread_object.h"
#include "engine/search/icons/icon_cache.h"

namespace rg_Zemlok_WenJianSouSuo {

// The thread was launched and its body has not ended: the handle exists from
// the launch on, before the body first runs and sets the running flag.
inline bool ThreadLaunched(const zem::duo_xian_cheng::rg_w_XianChengLei& thread) {
  return thread.IsRunning() || thread.threadHandle() != 0;
}

// Joins a single-threaded apartment for the scope (the icon cache's, which
// its drawing thread uses too).
using rg_Zemlok_TuBiaoHuanCun::ComApartmentScope;

// Marks the calling thread as running an engine thread body (the search
// pass, a rebuild) for the scope; nests.
class EngineThreadScope {
 public:
  EngineThreadScope();
  ~EngineThreadScope();
  EngineThreadScope(const EngineThreadScope&) = delete;
  EngineThreadScope& operator=(const EngineThreadScope&) = delete;
};
// Whether a box shown now must not wait for a person: the calling thread
// runs an engine thread body, is a worker of the engine arena, or holds a
// level of an engine lock (a modal box would keep the level until someone
// clicks). The probe each engine installs unless the host installed its own.
bool EngineBoxMustNotBlock();

// Waits up to ms while *word equals seen (WaitOnAddress: no kernel object,
// a wake that costs no more than the thread's own scheduling); may return early.
void WaitWhileEqual(const volatile uint32_t* word, uint32_t seen, int32_t ms);
// Wakes every thread waiting on word.
void WakeAllWaiting(const volatile uint32_t* word);

// A thread running fn(argument); its waitable handle, 0 when it could not start.
intptr_t StartWaitableThread(void (*fn)(void*), void* argument);
// Waits up to ms for the thread to end; true (and the handle closed) when it has.
bool WaitForThreadEnd(intptr_t handle, int32_t ms);

}  // namespace rg_Zemlok_WenJianSouSuo
