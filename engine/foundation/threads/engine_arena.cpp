// The engine arena and its observer (oneTBB), with the two start-up calls
// that drop the arena (EngineStartup, EngineShutdownArena). The arena is
// replaced at every start-up; the observer is bound to the arena it
// observes, so it is made and dropped together with it.
#include "engine/foundation/threads/engine_arena.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "engine/foundation/threads/engine_startup.h"
#include "engine/foundation/threads/engine_startup_internal.h"
#include "engine/foundation/threads/processor_count.h"

namespace zem {

extern std::atomic<int32_t> g_hardwareConcurrency;

namespace {
std::mutex g_arenaMutex;
std::unique_ptr<tbb::task_arena> g_arena;
std::unique_ptr<rg_TolvarMoKuai_BingHangJiSuan::rg_TBBXianChengTongZhi> g_observer;
thread_local uint64_t t_previousAffinity = 0;

void DropLocked() {
  g_observer.reset();  // observation off before the arena goes
  if (g_arena) {
    if (g_arena->is_active()) g_arena->terminate();
    g_arena.reset();
  }
}
}  // namespace

tbb::task_arena& EngineArena() {
  EnsureEngineStartup();
  std::lock_guard<std::mutex> g(g_arenaMutex);
  if (!g_arena) {
    // One slot kept for the thread that enters the arena: the workers asked
    // for are then the library's default (one fewer than the processors),
    // the one request it never warns about, whatever limit is in force. With
    // none kept, a global_control below that (another engine thread's capped
    // sort) prints "TBB Warning: The number of workers is currently limited
    // ..." on the terminal. The concurrency is the same: the entering thread
    // takes the kept slot.
    g_arena = std::make_unique<tbb::task_arena>(tbb::task_arena::automatic, 1u);
    g_observer = std::make_unique<rg_TolvarMoKuai_BingHangJiSuan::rg_TBBXianChengTongZhi>(*g_arena);
  }
  return *g_arena;
}

int32_t EngineStartup() {
  startup_internal::RecordStartingThread();
  {
    std::lock_guard<std::mutex> g(g_arenaMutex);
    DropLocked();  // the next EngineArena() makes a new one
  }
  startup_internal::MarkStarted();
  return 1;
}

void EngineShutdownArena() {
  std::lock_guard<std::mutex> g(g_arenaMutex);
  DropLocked();
}

namespace startup_internal {
int32_t ArenaState() {
  std::lock_guard<std::mutex> g(g_arenaMutex);
  if (!g_arena) return 0;
  return g_arena->is_active() ? 2 : 1;
}
}  // namespace startup_internal

namespace rg_TolvarMoKuai_BingHangJiSuan {

rg_TBBXianChengTongZhi::rg_TBBXianChengTongZhi(tbb::task_arena& arena) : tbb::task_scheduler_observer(arena) {
  g_hardwareConcurrency.store(zem::LogicalProcessorCount());
  observe(true);
}

rg_TBBXianChengTongZhi::~rg_TBBXianChengTongZhi() { observe(false); }

void rg_TBBXianChengTongZhi::on_scheduler_entry(bool isWorker) {
  if (PinTbbThreads() == 1) {
    const int slot = tbb::this_task_arena::current_thread_index();
    if (slot != tbb::task_arena::not_initialized) {
      const uint64_t previous =
          startup_internal::PinCurrentThread(ProcessorMaskForSlot(slot, HardwareConcurrency()));
      if (!isWorker) t_previousAffinity = previous;
    }
  }
  startup_internal::SetThreadKind(isWorker ? kTbbThreadWorker : kTbbThreadOther);
  if (onEntry) onEntry(isWorker);
}

void rg_TBBXianChengTongZhi::on_scheduler_exit(bool isWorker) {
  startup_internal::SetThreadKind(kTbbThreadNone);
  if (!isWorker && t_previousAffinity) {
    startup_internal::RestoreCurrentThreadAffinity(t_previousAffinity);
    t_previousAffinity = 0;
  }
  if (onExit) onExit(isWorker);
}

}  // namespace rg_TolvarMoKuai_BingHangJiSuan
}  // namespace zem
