// A plain (non-recursive) mutex for locks held a few instructions at a time
// (the engine lock's counters, the value queue, the memory pool): one atomic
// word, taken with a compare-exchange inline; a waiter spins briefly, then
// yields its time slice. Measured under Wine it costs a fraction of an SRW
// lock. Also a re-entrant critical section.
#pragma once
#include <atomic>
#include <cstdint>

namespace zem {

class PlainMutex {
 public:
  PlainMutex() = default;
  PlainMutex(const PlainMutex&) = delete;
  PlainMutex& operator=(const PlainMutex&) = delete;
  void Lock() {
    if (!TryLock()) LockSlow();
  }
  bool TryLock() {
    int32_t expected = 0;
    return state_.load(std::memory_order_relaxed) == 0 &&
           state_.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void Unlock() { state_.store(0, std::memory_order_release); }

 private:
  void LockSlow();
  std::atomic<int32_t> state_{0};  // 1 while held
};

// A re-entrant lock (a critical section): for locks under which handlers
// run that may call back into the same object.
class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  void Lock();
  bool TryLock();
  void Unlock();

 private:
  alignas(8) unsigned char storage_[40];  // CRITICAL_SECTION
};

// Scoped holder of either lock.
template <class M>
class LockGuard {
 public:
  explicit LockGuard(M& m) : m_(m) { m_.Lock(); }
  ~LockGuard() { m_.Unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  M& m_;
};
using PlainMutexGuard = LockGuard<PlainMutex>;
using CriticalSectionGuard = LockGuard<CriticalSection>;

}  // namespace zem
