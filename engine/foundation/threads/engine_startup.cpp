// Engine start-up values and the per-thread kind. The arena side
// (engine_arena.cpp) calls into this file, never the other way round:
// EngineStartup, which replaces the arena, and EngineShutdownArena are
// written there.
#include "engine/foundation/threads/engine_startup.h"

#include <atomic>
#include <mutex>

#include "engine/foundation/threads/engine_startup_internal.h"
#include "engine/foundation/threads/rw_lock.h"

namespace zem {
namespace {
std::atomic<int32_t> g_mainThreadId{0};
std::atomic<int32_t> g_pinTbbThreads{0};
std::once_flag g_startupOnce;
std::atomic<bool> g_started{false};
thread_local int32_t t_kind = 0;
}  // namespace

extern std::atomic<int32_t> g_hardwareConcurrency;
std::atomic<int32_t> g_hardwareConcurrency{0};

void RecordEngineLoad(int32_t threadId) {
  g_mainThreadId.store(threadId);
  g_pinTbbThreads.store(1);
  g_started.store(true);
}

void EnsureEngineStartup() {
  if (g_started.load()) return;
  // EngineStartup without its arena replacement: before the first start-up
  // no arena exists (EngineArena makes one only after this returns).
  std::call_once(g_startupOnce, [] {
    if (g_started.load()) return;
    startup_internal::RecordStartingThread();
    startup_internal::MarkStarted();
  });
}

int32_t MainThreadId() {
  EnsureEngineStartup();
  return g_mainThreadId.load();
}

int32_t TbbThreadKind() { return t_kind; }
int32_t PinTbbThreads() { return g_pinTbbThreads.load(); }
int32_t HardwareConcurrency() { return g_hardwareConcurrency.load(); }

uint64_t ProcessorMaskForSlot(int32_t slot, int32_t hc) {
  if (slot < 0 || hc <= 0) return 0;
  return uint64_t(1) << ((slot % hc) % 64);
}

namespace startup_internal {
void RecordStartingThread() {
  g_mainThreadId.store(CurrentThreadId());
  g_pinTbbThreads.store(1);
}
void MarkStarted() { g_started.store(true); }
void SetThreadKind(int32_t kind) { t_kind = kind; }
}  // namespace startup_internal

}  // namespace zem
