// Internal: the process-wide registry of live caches and its sweeper thread.
#pragma once
#include <functional>

namespace zem::duo_xian_cheng {

class rg_w_NeiCunHuanCunDuiXiang;

// Appends the cache; the first cache starts the sweeper thread.
void CacheRegistryAdd(rg_w_NeiCunHuanCunDuiXiang* cache);
// Removes the cache; when it was the last, stops the sweeper and waits for
// its thread to end before returning. Never call this inside DllMain.
void CacheRegistryRemove(rg_w_NeiCunHuanCunDuiXiang* cache);
// Runs fn under the registry lock (no sweep runs meanwhile).
void CacheRegistryLocked(const std::function<void()>& fn);

}  // namespace zem::duo_xian_cheng
