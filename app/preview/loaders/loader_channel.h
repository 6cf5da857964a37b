// What both loader threads share: one process-wide worker started on first
// use and woken by an event, the lock over the hand-over, the sequence
// numbers, and the results held per sequence until their window's message
// takes them. A result is held for a live window only; results of destroyed
// windows go as the next one is stored, and at most heldMax wait.
#pragma once
#include <windows.h>

#include <cstdint>
#include <deque>
#include <utility>

// Result: a movable record with `sequence` (uint64_t) and `window` (HWND).
template <typename Result>
class ZemLoaderChannel {
 public:
  ZemLoaderChannel(LPTHREAD_START_ROUTINE body, size_t heldMax) : body_(body), heldMax_(heldMax) {
    InitializeCriticalSection(&lock_);
  }

  // Holds the channel's lock for its lifetime.
  class Guard {
   public:
    explicit Guard(ZemLoaderChannel& c) : c_(c) { EnterCriticalSection(&c_.lock_); }
    ~Guard() { LeaveCriticalSection(&c_.lock_); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    ZemLoaderChannel& c_;
  };

  // Under the lock: the number of a new request.
  uint64_t NextSequence() { return ++sequence_; }

  // Under the lock: starts the worker on first use, then wakes it.
  void Wake() {
    if (!event_) {
      event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
      if (HANDLE t = CreateThread(nullptr, 0, body_, nullptr, 0, nullptr)) CloseHandle(t);
    }
    if (event_) SetEvent(event_);
  }

  // The worker: sleeps until woken.
  void Wait() { WaitForSingleObject(event_, INFINITE); }

  // Under the lock: keeps a result for its window message.
  void HoldLocked(Result&& r) {
    for (auto it = held_.begin(); it != held_.end();) it = IsWindow(it->window) ? it + 1 : held_.erase(it);
    while (!held_.empty() && held_.size() >= heldMax_) held_.pop_front();
    held_.push_back(std::move(r));
  }

  // Under the lock: takes the result of (window, sequence); false when none waits.
  bool TakeLocked(HWND window, uint64_t sequence, Result* out) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (it->sequence == sequence && it->window == window) {
        *out = std::move(*it);
        held_.erase(it);
        return true;
      }
    }
    return false;
  }

  size_t Held() {
    Guard g(*this);
    return held_.size();
  }

 private:
  CRITICAL_SECTION lock_;
  LPTHREAD_START_ROUTINE body_;
  size_t heldMax_;
  HANDLE event_ = nullptr;
  uint64_t sequence_ = 0;
  std::deque<Result> held_;
};
