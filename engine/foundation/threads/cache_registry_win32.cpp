// The cache registry, the sweeper thread and the cache clock. Each sweeper
// gets a stop event of its own, so a cache created while the previous
// sweeper is still ending starts a fresh sweeper that no stale signal can
// stop. The last cache's destruction waits on the sweeper's thread handle.
#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/foundation/threads/cache_registry.h"
#include "engine/foundation/threads/plain_mutex.h"
#include "engine/foundation/win32.h"

namespace zem {
namespace {
std::atomic<int32_t> g_clockOverride{0};
constexpr uint64_t kClockStart = 0x01D2F563F3598953ull;  // 2017-07-05 07:54:38 UTC
}  // namespace

int32_t CacheClockNow() {
  if (const int32_t fixed = g_clockOverride.load()) return fixed;
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  const uint64_t now = uint64_t(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
  if (now < kClockStart) return 0;
  return int32_t((now - kClockStart) / 10000000ull);
}

void SetCacheClockForTesting(int32_t seconds) { g_clockOverride.store(seconds); }

namespace duo_xian_cheng {
namespace {

struct Sweeper {
  HANDLE thread = nullptr;
  HANDLE stop = nullptr;  // manual-reset, this sweeper's own
};

struct Registered {
  rg_w_NeiCunHuanCunDuiXiang* cache;
  CacheSweep sweep;
};

struct Registry {
  CriticalSection lock;
  std::vector<Registered> caches;
  Sweeper sweeper;
  std::atomic<int32_t> started{0};
};

// Made on first use and kept to the end of the process, so no destructor
// runs inside the loader's detach.
Registry& TheRegistry() {
  static Registry* r = new Registry;
  return *r;
}

DWORD WINAPI CacheSweeperMain(void* stopEvent) {
  Registry& r = TheRegistry();
  for (;;) {
    if (WaitForSingleObject(static_cast<HANDLE>(stopEvent), 1000) != WAIT_TIMEOUT) return 0;
    CriticalSectionGuard g(r.lock);
    if (r.caches.empty()) return 0;
    for (const Registered& c : r.caches) c.sweep(c.cache);
  }
}

}  // namespace

void CacheRegistryAdd(rg_w_NeiCunHuanCunDuiXiang* cache, CacheSweep sweep) {
  Registry& r = TheRegistry();
  CriticalSectionGuard g(r.lock);
  r.caches.push_back(Registered{cache, sweep});
  if (r.caches.size() != 1 || r.sweeper.thread) return;
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = stop ? CreateThread(nullptr, 0, CacheSweeperMain, stop, 0, nullptr) : nullptr;
  if (!thread) {
    // The caches work; nothing expires until a later first cache starts one.
    if (stop) CloseHandle(stop);
    return;
  }
  r.sweeper = {thread, stop};
  r.started.fetch_add(1);
}

void CacheRegistryRemove(rg_w_NeiCunHuanCunDuiXiang* cache) {
  Registry& r = TheRegistry();
  Sweeper ending;
  {
    CriticalSectionGuard g(r.lock);
    auto it = std::find_if(r.caches.begin(), r.caches.end(), [&](const Registered& c) { return c.cache == cache; });
    if (it != r.caches.end()) r.caches.erase(it);
    if (r.caches.empty()) {
      ending = r.sweeper;
      r.sweeper = {};
      if (ending.stop) SetEvent(ending.stop);
    }
  }
  // It may first finish a sweep in progress, which needs the registry lock.
  if (ending.thread) {
    WaitForSingleObject(ending.thread, INFINITE);
    CloseHandle(ending.thread);
  }
  if (ending.stop) CloseHandle(ending.stop);
}

void CacheRegistryLocked(const std::function<void()>& fn) {
  Registry& r = TheRegistry();
  CriticalSectionGuard g(r.lock);
  fn();
}

bool CacheSweeperRunning() {
  Registry& r = TheRegistry();
  CriticalSectionGuard g(r.lock);
  return r.sweeper.thread && WaitForSingleObject(r.sweeper.thread, 0) == WAIT_TIMEOUT;
}

int32_t CacheSweepersStarted() { return TheRegistry().started.load(); }

}  // namespace duo_xian_cheng
}  // namespace zem
