// Fiber-local slots whose callback runs when a thread ends.
#include <windows.h>

#include "app/base/thread_object.h"

namespace {

void NTAPI Release(void* value) {
  if (auto* h = static_cast<ZemThreadHolder*>(value)) h->destroy(h);
}

// When the system has no fiber-local slot left, the objects live here and
// are never freed (the program has a handful of them).
constexpr uint32_t kFallbacks = 64;
thread_local ZemThreadHolder* t_leaked[kFallbacks] = {};
std::atomic<uint32_t> g_leakedNext{0};

uint32_t Fallback() {
  uint32_t n = g_leakedNext.fetch_add(1);
  if (n >= kFallbacks) __builtin_trap();  // more per-thread objects than the program declares
  return 0x80000000u | n;
}

uint32_t SlotOf(std::atomic<uint32_t>* slot) {
  uint32_t s = slot->load(std::memory_order_acquire);
  if (s) return s;
  DWORD index = FlsAlloc(&Release);
  uint32_t fresh = index == FLS_OUT_OF_INDEXES ? Fallback() : uint32_t(index) + 1;
  uint32_t expected = 0;
  if (slot->compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return fresh;
  if (index != FLS_OUT_OF_INDEXES) FlsFree(index);  // a racing first use won
  return expected;
}

}  // namespace

ZemThreadHolder* ZemThreadHolderFind(std::atomic<uint32_t>* slot) {
  uint32_t s = slot->load(std::memory_order_acquire);
  if (!s) return nullptr;
  if (s & 0x80000000u) return t_leaked[s & 0xFFFFu];
  return static_cast<ZemThreadHolder*>(FlsGetValue(DWORD(s - 1)));
}

void ZemThreadHolderKeep(std::atomic<uint32_t>* slot, ZemThreadHolder* holder) {
  uint32_t s = SlotOf(slot);
  if (s & 0x80000000u)
    t_leaked[s & 0xFFFFu] = holder;
  else
    FlsSetValue(DWORD(s - 1), holder);  // fails only without memory: the holder is then leaked
}
