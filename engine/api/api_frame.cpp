// The frame's checks and the set of live engine handles.
#include "engine/api/api_frame.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "engine/foundation/threads/engine_startup.h"

namespace rg_Zemlok_API {
namespace {

using namespace rg_Zemlok_WenJianSouSuo;

// Guards g_fault; g_faultOn mirrors whether that text is non-empty, so it can be tested without
// the lock.
std::mutex g_faultMutex;
std::string g_fault;
std::atomic<bool> g_faultOn{false};

bool OnEngineThread(const Engine& e) { return e.IsSearchThread(); }

}  // namespace

const char kEmptyText[] = "";

Engine* EngineOf(const void* handle) {
  return IsLiveEngine(handle) ? static_cast<Engine*>(const_cast<void*>(handle)) : nullptr;
}

// A thread that holds the write lock passes even while scanDriveLetter is set, so its own nested
// calls are not refused.
bool ZemFailIfBusy(Engine& e) {
  if (e.lock.WriteDepth() > 0 || e.scanDriveLetter.load() == 0) return false;
  e.SetLastError(e.state.load() == kStateLoading ? kErrorDatabaseBusy : kErrorScanning);
  return true;
}

bool ZemIsDatabaseUsable(const Engine& e) {
  if (e.lock.WriteDepth() > 0) return true;
  const int32_t s = e.state.load();
  return s != kStateLoading && s != kStateSaving && s != kStateScanning;
}

bool ZemNeedsReadLock(const Engine& e) {
  // The depths first: the engine-thread test reads an emulated thread_local.
  if (e.lock.ReadDepth() > 0 || e.lock.WriteDepth() > 0) return false;
  return !OnEngineThread(e);
}

bool ZemMayTakeWriteLock(const Engine& e) {
  if (OnEngineThread(e)) return false;
  // A thread with only a read level is refused: read depth 1 and write depth 0 gives false, while
  // write depth 1 gives true at any read depth.
  if (e.lock.ReadDepth() > 0 || e.lock.WriteDepth() > 0) return e.lock.WriteDepth() > 0;
  return true;
}

ReadScope::ReadScope(Engine& e, zem::LockSiteTag site) : e_(e) {
  // Returning here leaves ok_ true and taken_ false, so the scope succeeds and its destructor
  // releases nothing.
  if (!ZemNeedsReadLock(e)) return;
  taken_ = e.lock.ReadLock(0, site, zem::LockPriority::Priority) != 0;
  ok_ = taken_;
}

ReadScope::~ReadScope() {
  if (taken_) e_.lock.ReadUnlock();
}

WriteScope::WriteScope(Engine& e, int32_t refusedCode, zem::LockSiteTag site) : e_(e) {
  if (!ZemMayTakeWriteLock(e)) {
    e.SetLastError(refusedCode);
    return;
  }
  if (e.lock.WriteDepth() > 0) {
    // taken_ stays false, so a nested scope ending does not release the lock its outer holder
    // still needs.
    ok_ = true;
    return;
  }
  taken_ = e.lock.WriteLock(0, site, zem::LockPriority::Priority) != 0;
  ok_ = taken_;
  if (!ok_) e.SetLastError(kErrorDatabaseBusy);
}

WriteScope::~WriteScope() {
  if (taken_) e_.lock.WriteUnlock();
}

void SetInjectedFault(const char* family) {
  std::lock_guard<std::mutex> g(g_faultMutex);
  g_fault = family ? family : "";
  g_faultOn.store(!g_fault.empty());
}

void ThrowIfInjected(const char* family) {
  // With no fault set, calls return without touching the mutex; the text itself is compared only
  // under it.
  if (!g_faultOn.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> g(g_faultMutex);
  if (g_fault == family) throw std::runtime_error("injected fault");
}

}  // namespace rg_Zemlok_API
