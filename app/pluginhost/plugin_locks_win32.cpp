// The configuration lock and the data-file write lock: critical sections
// with a short spin (writers hold them only across one small file write).
// ZemPluginsStart creates them; a use before the start (the test host, the
// bench) creates them then, once.
#include "app/pluginhost/registry_internal.h"
#include "app/base/win32.h"

namespace {

INIT_ONCE g_once = INIT_ONCE_STATIC_INIT;
CRITICAL_SECTION g_config;
CRITICAL_SECTION g_dataWrite;

BOOL CALLBACK Create(PINIT_ONCE, void*, void**) {
  InitializeCriticalSectionAndSpinCount(&g_config, 100);
  InitializeCriticalSectionAndSpinCount(&g_dataWrite, 100);
  return TRUE;
}

}  // namespace

void ZemPluginLocksInit() { InitOnceExecuteOnce(&g_once, Create, nullptr, nullptr); }

void ZemPluginConfigLockEnter() {
  ZemPluginLocksInit();
  EnterCriticalSection(&g_config);
}
void ZemPluginConfigLockLeave() { LeaveCriticalSection(&g_config); }
void ZemPluginDataWriteLockEnter() {
  ZemPluginLocksInit();
  EnterCriticalSection(&g_dataWrite);
}
void ZemPluginDataWriteLockLeave() { LeaveCriticalSection(&g_dataWrite); }
