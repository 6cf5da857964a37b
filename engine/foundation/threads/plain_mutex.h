// A plain (non-recursive) mutex for locks held a few instructions at a time:
// an SRW lock in exclusive mode, with a non-blocking try. Used by the engine
// lock, the value queue and the memory pool; and a re-entrant critical section.
#pragma once

namespace zem {

class PlainMutex {
 public:
  PlainMutex() = default;
  PlainMutex(const PlainMutex&) = delete;
  PlainMutex& operator=(const PlainMutex&) = delete;
  void Lock();
  bool TryLock();
  void Unlock();

 private:
  void* srw_ = nullptr;  // SRWLOCK storage; all zero is the unlocked state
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
