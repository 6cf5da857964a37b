// Thread objects carry the engine's long-lived background work (search,
// rebuild, file sync): one operating-system thread at a time, a published
// running flag, a stop request the body polls, and the handle closed by the
// thread itself when its body returns, which allows the next start. The
// event form runs the body as the RunEvent handler and raises FinishedEvent
// afterwards. Also: a TLS slot wrapped as an object, the module that holds
// a thread's start address, and the calling thread's scheduling priority.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/foundation/threads/event_slot.h"
#include "engine/foundation/types.h"

namespace zem {
namespace duo_xian_cheng {

class rg_w_XianChengLei {
 public:
  using ThreadFunction = int32_t (*)(rg_w_XianChengLei& thread, int64_t parameter);
  // (the thread object, parameter) -> exit code.
  using RunHandler = int32_t(rg_w_XianChengLei&, int64_t parameter);
  using FinishedHandler = void(rg_w_XianChengLei&, int64_t parameter);

  rg_w_XianChengLei() = default;
  // Closes a handle still held. Does not stop the thread: the owner asks it
  // to stop and waits (Wait) before destroying the object. When the body has
  // already returned, the destructor waits for the few instructions the
  // thread still runs on the object.
  ~rg_w_XianChengLei();
  rg_w_XianChengLei(const rg_w_XianChengLei&) = delete;
  rg_w_XianChengLei& operator=(const rg_w_XianChengLei&) = delete;

  // false while a thread started earlier has not finished, or when the
  // thread cannot be created (the object can then be started again).
  bool Start(ThreadFunction function, int64_t parameter);
  bool StartEvents(int64_t parameter);
  void RequestStop() { stopRequested_.store(1); }
  bool IsRunning() const { return running_.load() != 0; }
  bool IsStopRequested() const { return stopRequested_.load() != 0; }
  // Waits until the thread has left the object (body returned, handle
  // closed, FinishedEvent raised); timeout in ms, negative = no limit.
  // true when no thread is active any more; false at once when called by
  // the thread itself.
  bool Wait(int32_t timeoutMs) const;

  int64_t threadHandle() const { return threadHandle_.load(); }
  int32_t threadId() const { return threadId_; }
  int32_t creatorThreadId() const { return creatorThreadId_; }
  int64_t parameter() const { return parameter_.load(); }

  EventSlot<RunHandler> RunEvent;
  EventSlot<FinishedHandler> FinishedEvent;

  // Entry of the new thread (platform side); not for callers.
  static unsigned long __stdcall ThreadEntry(void* self);

 private:
  enum class Form { Plain, Events };
  bool Launch(Form form, ThreadFunction function, int64_t parameter);
  int32_t RunBody();
  void CloseOwnHandle();

  std::atomic<int64_t> threadHandle_{0};
  int32_t threadId_ = 0;
  std::atomic<int32_t> running_{0};
  std::atomic<int32_t> stopRequested_{0};
  std::atomic<int64_t> parameter_{0};
  int32_t creatorThreadId_ = 0;
  ThreadFunction threadFunction_ = nullptr;
  Form form_ = Form::Plain;
  // Threads started and not yet past their last access to the object.
  std::atomic<int32_t> active_{0};
};

// A thread-local storage slot: each thread sees its own pointer-sized value,
// 0 until it stores one.
class rg_w_XianChengChuCunQi {
 public:
  rg_w_XianChengChuCunQi();
  ~rg_w_XianChengChuCunQi();
  rg_w_XianChengChuCunQi(const rg_w_XianChengChuCunQi&) = delete;
  rg_w_XianChengChuCunQi& operator=(const rg_w_XianChengChuCunQi&) = delete;
  intptr_t GetValue() const;
  void SetValue(intptr_t value);
  int32_t slotIndex() const { return slotIndex_; }

 private:
  int32_t slotIndex_ = -1;  // -1 when the system had no slot left
};

}  // namespace duo_xian_cheng

// Full path of the module whose image holds the thread's start address;
// empty when it cannot be read or lies in no loaded module.
Text ThreadCreatorModule(int32_t threadId);

// The calling thread's scheduling priority (the system's levels, 0 normal).
int32_t CurrentThreadPriority();
void SetCurrentThreadPriority(int32_t priority);

// Background work at a level below normal for the scope, so the threads a
// user waits on (window, search) get the processors first.
class ScopedBackgroundPriority {
 public:
  ScopedBackgroundPriority() : previous_(CurrentThreadPriority()) { SetCurrentThreadPriority(kBelowNormal); }
  ~ScopedBackgroundPriority() { SetCurrentThreadPriority(previous_); }
  ScopedBackgroundPriority(const ScopedBackgroundPriority&) = delete;
  ScopedBackgroundPriority& operator=(const ScopedBackgroundPriority&) = delete;
  static constexpr int32_t kBelowNormal = -1;

 private:
  int32_t previous_;
};

}  // namespace zem
