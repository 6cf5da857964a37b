// The engine lock's waits: four 1-microsecond waits on the thread's
// high-resolution timer (Sleep(0) when it has none), then 1-millisecond
// precise sleeps. Also the calling thread's id and the TLS slot of the
// per-thread depth tables.
#include "engine/foundation/threads/rw_lock.h"
#include "engine/foundation/win32.h"
#include "engine/textkit/time/timers.h"

namespace zem {

int32_t CurrentThreadId() { return int32_t(GetCurrentThreadId()); }

namespace {
// Allocated while the module's statics are set up; never freed.
const DWORD g_tableSlot = TlsAlloc();
}  // namespace

void* LockTableSlotGet() {
  // The first 64 slots live in the thread block (TEB TlsSlots at gs:0x1480);
  // reading them directly also leaves the thread's last-error code alone,
  // which TlsGetValue would reset.
  if (g_tableSlot < 64) return reinterpret_cast<void*>(__readgsqword(0x1480 + g_tableSlot * 8));
  const DWORD saved = GetLastError();
  void* p = TlsGetValue(g_tableSlot);
  SetLastError(saved);
  return p;
}

void LockTableSlotSet(void* table) {
  const DWORD saved = GetLastError();
  TlsSetValue(g_tableSlot, table);
  SetLastError(saved);
}

void LockBackoff(int32_t attempt) {
  if (attempt <= 4) {
    if (!WaitThreadTimer(10)) Sleep(0);
    return;
  }
  SleepPrecise(1.0);
}

}  // namespace zem
