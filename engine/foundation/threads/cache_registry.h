// The process-wide registry of live caches, its sweeper thread and the
// cache clock. The registry knows a cache only by its address and the sweep
// it was given, so it needs nothing of the cache's own header.
#pragma once
#include <cstdint>
#include <functional>

namespace zem {

// Seconds on the cache clock; 0 before its start instant.
int32_t CacheClockNow();
// Test hook: a fixed clock value (0 returns to the system time).
void SetCacheClockForTesting(int32_t seconds);

namespace duo_xian_cheng {

class rg_w_NeiCunHuanCunDuiXiang;
using CacheSweep = void (*)(rg_w_NeiCunHuanCunDuiXiang* cache);

// Appends the cache with the sweep the sweeper runs on it every second; the
// first cache starts the sweeper thread.
void CacheRegistryAdd(rg_w_NeiCunHuanCunDuiXiang* cache, CacheSweep sweep);
// Removes the cache; when it was the last, stops the sweeper and waits for
// its thread to end before returning. Never call this inside DllMain.
void CacheRegistryRemove(rg_w_NeiCunHuanCunDuiXiang* cache);
// Runs fn under the registry lock (no sweep runs meanwhile).
void CacheRegistryLocked(const std::function<void()>& fn);

// Whether the process-wide sweeper thread runs (for tests), and the number
// of sweeper threads started so far.
bool CacheSweeperRunning();
int32_t CacheSweepersStarted();

}  // namespace duo_xian_cheng
}  // namespace zem
