// The per-thread record of the function stack lives behind a Win32 TLS slot:
// TlsGetValue reads the thread's own block without a call into the C++
// run-time's emulated thread storage, which costs tens of nanoseconds and
// takes a lock on every access. A thread_local owner, touched only when a
// thread creates its record, destroys the record when the thread ends.
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/win32.h"

namespace rg_TolvarMoKuai_YiChangBuHuo {
namespace {

DWORD Slot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}

struct RecordOwner {
  rg_HanShuZhanShuZuDuiXiang* record = nullptr;
  ~RecordOwner() {
    if (Slot() != TLS_OUT_OF_INDEXES) TlsSetValue(Slot(), nullptr);
    delete record;
    record = nullptr;
  }
};

thread_local bool t_ownerGone = false;  // trivial: safe to read during thread exit

struct OwnerHolder {
  RecordOwner owner;
  ~OwnerHolder() { t_ownerGone = true; }
};

__attribute__((noinline)) rg_HanShuZhanShuZuDuiXiang& CreateRecord() {
  if (t_ownerGone) {
    // Traced code running after this thread's record was destroyed (late in
    // thread exit): a fresh record that the exiting thread leaves behind.
    auto* late = new rg_HanShuZhanShuZuDuiXiang();
    if (Slot() != TLS_OUT_OF_INDEXES) TlsSetValue(Slot(), late);
    return *late;
  }
  thread_local OwnerHolder holder;
  if (!holder.owner.record) holder.owner.record = new rg_HanShuZhanShuZuDuiXiang();
  if (Slot() != TLS_OUT_OF_INDEXES) TlsSetValue(Slot(), holder.owner.record);
  return *holder.owner.record;
}

}  // namespace

rg_HanShuZhanShuZuDuiXiang& CurrentThreadRecord() {
  void* record = TlsGetValue(Slot());  // also fine for TLS_OUT_OF_INDEXES: null
  if (record) return *static_cast<rg_HanShuZhanShuZuDuiXiang*>(record);
  return CreateRecord();
}

}  // namespace rg_TolvarMoKuai_YiChangBuHuo
