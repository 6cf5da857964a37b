// The frame every exported function runs through: handle check against the
// set of live engines, the busy and usability checks, the engine lock in the
// form a family needs, and the catch that turns any exception into the
// function's failure value. Codes go to the engine's per-thread slot, only on
// failure.
#pragma once
#include <memory>
#include <cstdint>
#include <exception>

#include "engine/foundation/crash/function_stack.h"
#include "engine/search/engine.h"

namespace rg_Zemlok_API {

using Engine = rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei;

// Live engines (zem_Create adds, zem_Destroy removes before freeing).
// false: the table of live engines is full.
bool RegisterEngine(Engine* engine);
void UnregisterEngine(Engine* engine);
bool IsLiveEngine(const void* handle);
// The engine behind a handle; null for null, freed or foreign pointers.
// Nothing keeps it alive: calls hold it through EngineHold.
Engine* EngineOf(const void* handle);
// After UnregisterEngine: waits until no other thread's call holds the
// engine; false when one still does after timeoutMs.
bool WaitForEngineCalls(const Engine* engine, int32_t timeoutMs);

class EngineHold;
// A hold on the live engine a result of another kind than the engine's own
// (a host's, in no handle set) is registered with, found by the
// registration alone (the handle is never read); null when none has it.
std::unique_ptr<EngineHold> HoldEngineOfForeignResult(const void* result);

// Whether a box raised on the calling thread must not block it: the thread
// holds an engine lock level, or is a live engine's search, worker or
// rebuild thread (the box funnel's probe, installed by zem_Create).
bool BoxMustNotBlock();
bool IsThreadOfLiveEngine();

// A call's hold on a live engine: get() is null for a null, destroyed or
// foreign handle; otherwise zem_Destroy does not free the engine before the
// hold ends. Holds nest on a thread and end in reverse order.
class EngineHold {
 public:
  explicit EngineHold(const void* handle);
  ~EngineHold();
  EngineHold(const EngineHold&) = delete;
  EngineHold& operator=(const EngineHold&) = delete;
  Engine* get() const { return engine_; }

 private:
  static void DropOverflow(const void* handle);
  Engine* engine_ = nullptr;
  void* record_ = nullptr;  // the thread's hold record, or null
  bool overflow_ = false;   // held in the shared overflow list
};

// The four checks (they read the calling thread's lock levels).
bool ZemFailIfBusy(Engine& e);  // true: busy, code 35 or 60 stored
bool ZemIsDatabaseUsable(const Engine& e);
bool ZemNeedsReadLock(const Engine& e);
bool ZemMayTakeWriteLock(const Engine& e);

// A read level for the scope when ZemNeedsReadLock; ok() false when taking it failed.
class ReadScope {
 public:
  explicit ReadScope(Engine& e, zem::LockSiteTag site = L"");
  ~ReadScope();
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;
  bool ok() const { return ok_; }

 private:
  Engine& e_;
  bool taken_ = false;
  bool ok_ = true;
};

// The write lock for the scope: refused (refusedCode stored) unless
// ZemMayTakeWriteLock; taken unless held; a failed take stores 35.
class WriteScope {
 public:
  WriteScope(Engine& e, int32_t refusedCode, zem::LockSiteTag site = L"");
  ~WriteScope();
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;
  bool ok() const { return ok_; }

 private:
  Engine& e_;
  bool taken_ = false;
  bool ok_ = false;
};

// Fault injection for tests: a family named here throws from its service
// calls (ThrowIfInjected), so the frame's catch can be seen.
void SetInjectedFault(const char* family);
void ThrowIfInjected(const char* family);

// The static empty text of failing text functions.
extern const char kEmptyText[];

// Function tag of an export (on the crash stack while capture is on) and the
// family's fault hook.
class ApiTag {
 public:
  ApiTag(const wchar_t* name, const char* family) : guard_(name) { ThrowIfInjected(family); }

 private:
  rg_TolvarMoKuai_YiChangBuHuo::rg_LiKaiZhanLei guard_;
};

// Busy, usability (usableCode stored when not 0) and the read level.
// false: the caller returns its failure value.
inline bool ReadChecks(Engine& e, int32_t usableCode = 0) {
  if (ZemFailIfBusy(e)) return false;
  if (!ZemIsDatabaseUsable(e)) {
    if (usableCode) e.SetLastError(usableCode);
    return false;
  }
  return true;
}

// The administrator check of scans (IsUserAnAdmin); tests replace it.
bool IsAdministrator();
void SetAdministratorProbe(bool (*probe)());
// Whether a file or folder exists at the path.
bool PathExists(const zem::Text& path);

// Runs work(engine) for a live handle; failure for a null or dead handle or
// when work throws.
template <class R, class F>
R WithEngine(const void* handle, R failure, F&& work) noexcept {
  try {
    EngineHold hold(handle);
    Engine* e = hold.get();
    if (!e) return failure;
    return work(*e);
  } catch (...) {
    return failure;
  }
}

template <class F>
void WithEngineVoid(const void* handle, F&& work) noexcept {
  try {
    EngineHold hold(handle);
    if (Engine* e = hold.get()) work(*e);
  } catch (...) {
  }
}

// Any exception into failure, for functions without an engine.
template <class R, class F>
R Guarded(R failure, F&& work) noexcept {
  try {
    return work();
  } catch (...) {
    return failure;
  }
}

}  // namespace rg_Zemlok_API
