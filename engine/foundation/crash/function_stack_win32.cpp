// The per-thread record of the function stack lives behind a Win32 TLS slot:
// TlsGetValue reads the thread's own block without a call into the C++
// run-time's emulated thread storage, which costs tens of nanoseconds and
// takes a lock on every access. A fiber-local slot, set only when a thread
// creates its record, destroys the record when the thread ends.
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/win32.h"

namespace rg_TolvarMoKuai_YiChangBuHuo {
namespace {

DWORD Slot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}

// Marks a thread whose record was already destroyed (late in thread exit).
DWORD GoneSlot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}

// Runs on the exiting thread when it ends. A fiber-local slot's callback is
// the system's own thread-exit hook: the C++ run-time's emulated thread_local
// destructors hung or faulted at thread exit under Wine (in pthread_key_delete).
void WINAPI DestroyRecord(void* record) {
  if (Slot() != TLS_OUT_OF_INDEXES) TlsSetValue(Slot(), nullptr);
  if (GoneSlot() != TLS_OUT_OF_INDEXES) TlsSetValue(GoneSlot(), reinterpret_cast<void*>(1));
  delete static_cast<rg_HanShuZhanShuZuDuiXiang*>(record);
}

DWORD OwnerSlot() {
  static const DWORD slot = FlsAlloc(DestroyRecord);
  return slot;
}

__attribute__((noinline)) rg_HanShuZhanShuZuDuiXiang& CreateRecord() {
  auto* record = new rg_HanShuZhanShuZuDuiXiang();
  const bool gone = GoneSlot() != TLS_OUT_OF_INDEXES && TlsGetValue(GoneSlot()) != nullptr;
  // Traced code running after this thread's record was destroyed gets a
  // fresh record that the exiting thread leaves behind.
  if (!gone && OwnerSlot() != FLS_OUT_OF_INDEXES) FlsSetValue(OwnerSlot(), record);
  if (Slot() != TLS_OUT_OF_INDEXES) TlsSetValue(Slot(), record);
  return *record;
}

}  // namespace

void ReleaseThreadRecordsForUnload() {
  if (OwnerSlot() != FLS_OUT_OF_INDEXES) FlsFree(OwnerSlot());
}

rg_HanShuZhanShuZuDuiXiang& CurrentThreadRecord() {
  void* record = TlsGetValue(Slot());  // also fine for TLS_OUT_OF_INDEXES: null
  if (record) return *static_cast<rg_HanShuZhanShuZuDuiXiang*>(record);
  return CreateRecord();
}

}  // namespace rg_TolvarMoKuai_YiChangBuHuo
