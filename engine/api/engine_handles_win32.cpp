// The set of live engine handles and the holds of calls in progress.
//
// Live engines sit in a fixed table of atomic slots that a call scans
// without a lock (one or two engines is the common case). A call holding an
// engine announces the handle in its thread's hold record first and checks
// the table after (a store-load pair in one total order); zem_Destroy clears
// the engine's slot first and looks at every hold record after. So either
// the call sees the slot empty and fails, or the destroyer sees the hold and
// waits for the call to end: a destroyed handle fails, and an engine is
// never freed under a call. Hold records are never freed; a thread's record
// goes back to the pool when the thread ends (fiber-local exit callback).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/api/api_frame.h"
#include "engine/foundation/threads/engine_startup.h"
#include "engine/foundation/threads/rw_lock.h"
#include "engine/foundation/win32.h"

namespace rg_Zemlok_API {
namespace {

constexpr int32_t kEngineSlots = 256;
constexpr int32_t kHoldDepth = 8;

std::atomic<const void*> g_slots[kEngineSlots];
std::atomic<int32_t> g_slotsUsed{0};  // slots at or above it were never used
std::mutex& SlotMutex() {
  static std::mutex m;
  return m;
}

struct HoldRecord {
  std::atomic<const void*> held[kHoldDepth];
  int32_t depth = 0;  // touched by the owning thread only
  std::atomic<bool> taken{true};
  HoldRecord* next = nullptr;
  HoldRecord() {
    for (auto& h : held) h.store(nullptr, std::memory_order_relaxed);
  }
};

std::atomic<HoldRecord*> g_records{nullptr};

// Holds beyond a thread's record depth (deeply nested callbacks).
std::mutex g_overflowMutex;
std::vector<const void*> g_overflow;

void WINAPI ReturnRecordAtExit(void* p);

DWORD TlsSlot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}
DWORD FlsSlot() {
  static const DWORD slot = FlsAlloc(ReturnRecordAtExit);
  return slot;
}

void WINAPI ReturnRecordAtExit(void* p) {
  auto* r = static_cast<HoldRecord*>(p);
  if (!r) return;
  for (auto& h : r->held) h.store(nullptr, std::memory_order_release);
  r->depth = 0;
  const DWORD saved = GetLastError();
  if (TlsSlot() != TLS_OUT_OF_INDEXES) TlsSetValue(TlsSlot(), nullptr);
  SetLastError(saved);
  r->taken.store(false, std::memory_order_release);
}

HoldRecord* NewRecord() {
  for (HoldRecord* r = g_records.load(); r; r = r->next) {
    bool expected = false;
    if (!r->taken.load(std::memory_order_relaxed) && r->taken.compare_exchange_strong(expected, true)) return r;
  }
  auto* r = new HoldRecord();
  HoldRecord* head = g_records.load();
  do {
    r->next = head;
  } while (!g_records.compare_exchange_weak(head, r));
  return r;
}

// The calling thread's record; null when the process has no TLS slot left.
HoldRecord* MyRecord() {
  const DWORD slot = TlsSlot();
  if (slot == TLS_OUT_OF_INDEXES) return nullptr;
  // The first 64 slots live in the thread block (TEB TlsSlots at gs:0x1480);
  // reading them directly also leaves the caller's last-error code alone.
  void* p;
  if (slot < 64) {
    p = reinterpret_cast<void*>(__readgsqword(0x1480 + slot * 8));
  } else {
    const DWORD saved = GetLastError();
    p = TlsGetValue(slot);
    SetLastError(saved);
  }
  if (p) return static_cast<HoldRecord*>(p);
  const DWORD saved = GetLastError();
  HoldRecord* r = NewRecord();
  TlsSetValue(slot, r);
  if (FlsSlot() != FLS_OUT_OF_INDEXES) FlsSetValue(FlsSlot(), r);
  SetLastError(saved);
  return r;
}

bool InTable(const void* handle) {
  const int32_t used = g_slotsUsed.load(std::memory_order_acquire);
  for (int32_t i = 0; i < used; ++i)
    if (g_slots[i].load() == handle) return true;
  return false;
}

bool HeldElsewhere(const void* handle, const HoldRecord* mine) {
  for (HoldRecord* r = g_records.load(); r; r = r->next) {
    if (r == mine) continue;
    for (auto& h : r->held)
      if (h.load() == handle) return true;
  }
  std::lock_guard<std::mutex> g(g_overflowMutex);
  return std::find(g_overflow.begin(), g_overflow.end(), handle) != g_overflow.end();
}

}  // namespace

bool RegisterEngine(Engine* engine) {
  std::lock_guard<std::mutex> g(SlotMutex());
  const int32_t used = g_slotsUsed.load();
  for (int32_t i = 0; i < used; ++i)
    if (!g_slots[i].load()) {
      g_slots[i].store(engine);
      return true;
    }
  if (used == kEngineSlots) return false;
  g_slots[used].store(engine);
  g_slotsUsed.store(used + 1, std::memory_order_release);
  return true;
}

void UnregisterEngine(Engine* engine) {
  std::lock_guard<std::mutex> g(SlotMutex());
  const int32_t used = g_slotsUsed.load();
  for (int32_t i = 0; i < used; ++i)
    if (g_slots[i].load() == engine) g_slots[i].store(nullptr);
}

bool IsLiveEngine(const void* handle) { return handle && InTable(handle); }

bool WaitForEngineCalls(const Engine* engine, int32_t timeoutMs) {
  // The caller's own record is skipped: its outer frames belong to this
  // destroy (or to a callback that destroys its own engine).
  HoldRecord* mine = MyRecord();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (HeldElsewhere(engine, mine)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(1);
  }
  return true;
}

std::unique_ptr<EngineHold> HoldEngineOfForeignResult(const void* result) {
  if (!result) return nullptr;
  auto* asResult = static_cast<rg_Zemlok_WenJianSouSuo::EngineResult*>(const_cast<void*>(result));
  const int32_t used = g_slotsUsed.load(std::memory_order_acquire);
  for (int32_t i = 0; i < used; ++i) {
    const void* engine = g_slots[i].load();
    if (!engine) continue;
    auto hold = std::make_unique<EngineHold>(engine);
    if (hold->get() && hold->get()->IsResultRegistered(asResult)) return hold;
  }
  return nullptr;
}

EngineHold::EngineHold(const void* handle) {
  if (!handle) return;
  HoldRecord* r = MyRecord();
  if (r && r->depth < kHoldDepth) {
    std::atomic<const void*>& slot = r->held[r->depth];
    slot.store(handle);  // sequentially consistent: ordered before the table scan
    if (!InTable(handle)) {
      slot.store(nullptr, std::memory_order_release);
      return;
    }
    ++r->depth;
    record_ = r;
  } else {
    {
      std::lock_guard<std::mutex> g(g_overflowMutex);
      g_overflow.push_back(handle);
    }
    if (!InTable(handle)) {
      DropOverflow(handle);
      return;
    }
    overflow_ = true;
  }
  engine_ = static_cast<Engine*>(const_cast<void*>(handle));
}

EngineHold::~EngineHold() {
  if (!engine_) return;
  if (overflow_) {
    DropOverflow(engine_);
    return;
  }
  auto* r = static_cast<HoldRecord*>(record_);
  r->held[--r->depth].store(nullptr, std::memory_order_release);
}

void EngineHold::DropOverflow(const void* handle) {
  std::lock_guard<std::mutex> g(g_overflowMutex);
  auto it = std::find(g_overflow.begin(), g_overflow.end(), handle);
  if (it != g_overflow.end()) g_overflow.erase(it);
}

bool IsThreadOfLiveEngine() {
  const int32_t me = int32_t(GetCurrentThreadId());
  const int32_t used = g_slotsUsed.load(std::memory_order_acquire);
  for (int32_t i = 0; i < used; ++i) {
    const void* handle = g_slots[i].load();
    if (!handle) continue;
    EngineHold hold(handle);
    Engine* e = hold.get();
    if (!e) continue;
    if (e->IsSearchThread() || (e->rebuildThread.threadId() == me && e->rebuildThread.IsRunning())) return true;
  }
  return false;
}

bool BoxMustNotBlock() {
  return zem::ThreadHoldsAnyLockLevel() || zem::TbbThreadKind() == zem::kTbbThreadWorker || IsThreadOfLiveEngine();
}

}  // namespace rg_Zemlok_API
