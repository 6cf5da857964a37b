// The engine lock's waits: four 1-microsecond waits on the thread's
// high-resolution timer (Sleep(0) when it has none), then 1-millisecond
// precise sleeps. Also the calling thread's id and the TLS slot of the
// per-thread depth tables.
#include "engine/foundation/threads/rw_lock.h"
#include "engine/foundation/win32.h"
#include "engine/foundation/time/timers.h"

namespace zem {

int32_t CurrentThreadId() { return int32_t(GetCurrentThreadId()); }

namespace {
// Allocated on first use (a lock may be used by another module's static
// initialiser before this file's statics are set up); never freed.
DWORD TableSlot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}
}  // namespace

// When the process has no TLS slot left, the tables hang off MinGW's
// (slower) thread_local instead.
static thread_local void* t_tableFallback = nullptr;

void* LockTableSlotGet() {
  const DWORD slot = TableSlot();
  if (slot == TLS_OUT_OF_INDEXES) return t_tableFallback;
  // The first 64 slots live in the thread block (TEB TlsSlots at gs:0x1480);
  // reading them directly also leaves the thread's last-error code alone,
  // which TlsGetValue would reset.
  if (slot < 64) return reinterpret_cast<void*>(__readgsqword(0x1480 + slot * 8));
  const DWORD saved = GetLastError();
  void* p = TlsGetValue(slot);
  SetLastError(saved);
  return p;
}

void LockTableSlotSet(void* table) {
  if (TableSlot() == TLS_OUT_OF_INDEXES) {
    t_tableFallback = table;
    return;
  }
  const DWORD saved = GetLastError();
  TlsSetValue(TableSlot(), table);
  SetLastError(saved);
}

namespace {
void (*g_destroyTable)(void*) = nullptr;

void WINAPI DestroyTableAtExit(void* table) {
  if (table && g_destroyTable) g_destroyTable(table);
}

DWORD TableOwnerSlot() {
  static const DWORD slot = FlsAlloc(DestroyTableAtExit);
  return slot;
}
}  // namespace

void LockTableOwnUntilExit(void* table, void (*destroy)(void*)) {
  g_destroyTable = destroy;
  const DWORD saved = GetLastError();
  // Without a slot the table stays with the thread until the process ends.
  if (TableOwnerSlot() != FLS_OUT_OF_INDEXES) FlsSetValue(TableOwnerSlot(), table);
  SetLastError(saved);
}

void ReleaseLockTablesForUnload() {
  if (TableOwnerSlot() != FLS_OUT_OF_INDEXES) FlsFree(TableOwnerSlot());
}

uint32_t SaveLastError() { return GetLastError(); }
void RestoreLastError(uint32_t code) { SetLastError(code); }

void LockBackoff(int32_t attempt) {
  // Waiting must not change the caller's last-error code.
  const DWORD saved = GetLastError();
  if (attempt <= 4) {
    if (!WaitThreadTimer(10)) Sleep(0);
  } else {
    SleepPrecise(1.0);
  }
  SetLastError(saved);
}

}  // namespace zem
