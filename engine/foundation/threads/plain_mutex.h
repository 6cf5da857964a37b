// A plain (non-recursive) mutex for locks held a few instructions at a time:
// an SRW lock in exclusive mode, with a non-blocking try. Used by the engine
// lock, the cache shards, the value queue and the memory pool.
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

// Scoped holder of a PlainMutex.
class PlainMutexGuard {
 public:
  explicit PlainMutexGuard(PlainMutex& m) : m_(m) { m_.Lock(); }
  ~PlainMutexGuard() { m_.Unlock(); }
  PlainMutexGuard(const PlainMutexGuard&) = delete;
  PlainMutexGuard& operator=(const PlainMutexGuard&) = delete;

 private:
  PlainMutex& m_;
};

}  // namespace zem
