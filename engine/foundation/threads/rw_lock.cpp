// The engine lock's logic. Per-thread depths live in one thread-local table
// per thread, keyed by a lock id that is never reused, rather than in a TLS
// slot per lock: a process with one lock per result object would otherwise
// run out of TLS slots. A thread's table holds only the locks it currently
// holds (an entry goes away when its depths return to 0), so it stays short
// and a lookup is a scan of a few entries.
#include "engine/foundation/threads/rw_lock.h"

#include <cstdlib>
#include <cstring>

#include "engine/foundation/time/timers.h"

namespace zem {
namespace {

struct DepthEntry {
  uint64_t lock;
  int32_t read;
  int32_t write;
  int32_t upgradeMark;  // 1 marks the thread that may upgrade; nothing sets it
};

// One per thread; the rarely used overflow is freed with the table.
class DepthTable {
 public:
  DepthTable() { std::memset(inline_, 0, sizeof inline_); }
  ~DepthTable() { std::free(extra_); }

  DepthEntry* Find(uint64_t lock) {
    for (int32_t i = 0; i < count_; ++i) {
      DepthEntry& e = At(i);
      if (e.lock == lock) return &e;
    }
    return nullptr;
  }
  // The entry of a lock, added when missing; null only when memory is out.
  DepthEntry* Get(uint64_t lock) {
    if (DepthEntry* e = Find(lock)) return e;
    if (count_ >= kInline + extraCap_) {
      const int32_t cap = extraCap_ ? extraCap_ * 2 : 32;
      auto* grown = static_cast<DepthEntry*>(std::realloc(extra_, size_t(cap) * sizeof(DepthEntry)));
      if (!grown) std::abort();  // the engine ends the process when memory runs out
      extra_ = grown;
      extraCap_ = cap;
    }
    DepthEntry& e = At(count_++);
    e = {lock, 0, 0, 0};
    return &e;
  }
  // Whether some lock has a level in this table.
  bool AnyHeld() const {
    for (int32_t i = 0; i < count_; ++i) {
      const DepthEntry& e = i < kInline ? inline_[i] : extra_[i - kInline];
      if (e.read > 0 || e.write > 0) return true;
    }
    return false;
  }
  // Drops the entry once all its depths are back to 0.
  void Tidy(DepthEntry* e) {
    if (e->read || e->write || e->upgradeMark) return;
    DepthEntry& last = At(count_ - 1);
    if (e != &last) *e = last;
    --count_;
  }

 private:
  static constexpr int32_t kInline = 8;
  DepthEntry& At(int32_t i) { return i < kInline ? inline_[i] : extra_[i - kInline]; }
  DepthEntry inline_[kInline];
  DepthEntry* extra_ = nullptr;
  int32_t extraCap_ = 0;
  int32_t count_ = 0;
};

// The thread's table hangs off one process-wide TLS slot (read straight from
// the thread block; MinGW's emulated thread_local costs ~30 ns per access).
// The system's thread-exit hook frees it: an emulated thread_local destructor
// could run after the run-time had freed its storage under Wine.
void DestroyThreadTable(void* table) {
  if (LockTableSlotGet() == table) LockTableSlotSet(nullptr);
  delete static_cast<DepthTable*>(table);
}

DepthTable& NewThreadTable() {
  const uint32_t lastError = SaveLastError();  // the runtime's TLS calls reset it
  auto* t = new DepthTable();
  LockTableSlotSet(t);
  LockTableOwnUntilExit(t, DestroyThreadTable);
  RestoreLastError(lastError);
  return *t;
}

inline DepthTable& Depths() {
  if (void* t = LockTableSlotGet()) return *static_cast<DepthTable*>(t);
  return NewThreadTable();
}

std::atomic<uint64_t> g_nextLockId{1};

// Start time of a request and its time-out test.
bool TimedOut(int32_t timeoutMs, int64_t start) {
  return timeoutMs != 0 && TickCountMs() - start > int64_t(timeoutMs);
}

}  // namespace

namespace duo_xian_cheng {

rg_DouXieSuoShengJiLei::rg_DouXieSuoShengJiLei() : id_(g_nextLockId.fetch_add(1)) {}

rg_DouXieSuoShengJiLei::~rg_DouXieSuoShengJiLei() {
  TimeoutEvent.Clear();
  // Levels a thread still holds stay in its table under an id that no lock
  // will ever use again; the calling thread's own entry is dropped now.
  if (DepthEntry* e = Depths().Find(id_)) {
    e->read = e->write = e->upgradeMark = 0;
    Depths().Tidy(e);
  }
}

bool rg_DouXieSuoShengJiLei::IsPriority(LockPriority priority, int32_t threadId) const {
  if (priority == LockPriority::Priority) return true;
  const int32_t p = priorityThreadId_.load();
  return p != 0 && p == threadId;
}

void rg_DouXieSuoShengJiLei::ReportTimeout(LockReport report, int32_t kind, int64_t start, LockSiteTag site) {
  status_.store(kLockStatusTimedOut);
  if (report != LockReport::RaiseEvent) return;
  const uint32_t waited = uint32_t(uint64_t(TickCountMs() - start));
  TimeoutEvent.Fire(*this, kind, waited, site ? site : L"");
}

int32_t rg_DouXieSuoShengJiLei::ReadLock(int32_t timeoutMs, LockSiteTag site, LockPriority priority,
                                         LockReport report) {
  DepthEntry* mine = Depths().Find(id_);
  if (mine && (mine->write > 0 || mine->read > 0)) {
    PlainMutexGuard g(mutex_);
    ++readCount_;
    ++mine->read;
    return 1;
  }
  const int32_t self = CurrentThreadId();
  const bool isPriority = IsPriority(priority, self);
  if (isPriority) priorityWaiters_.fetch_add(1);
  bool granted = false;
  const int64_t start = TickCountMs();
  for (int32_t attempt = 1;; ++attempt) {
    if (TimedOut(timeoutMs, start)) break;
    if (!isPriority &&
        ((priorityThreadId_.load() != 0 && priorityWaiters_.load() > 0) || writersWaiting_.load() > 0)) {
      LockBackoff(attempt);
      continue;
    }
    if (!mutex_.TryLock()) {
      LockBackoff(attempt);
      continue;
    }
    if (writeCount_ > 0) {
      mutex_.Unlock();
      LockBackoff(attempt);
      continue;
    }
    ++readCount_;
    Depths().Get(id_)->read = 1;
    mutex_.Unlock();
    granted = true;
    break;
  }
  if (isPriority) priorityWaiters_.fetch_sub(1);
  if (granted) return 1;
  ReportTimeout(report, kLockKindRead, start, site);
  return 0;
}

int32_t rg_DouXieSuoShengJiLei::WriteLock(int32_t timeoutMs, LockSiteTag site, LockPriority priority,
                                          LockReport report) {
  DepthEntry* mine = Depths().Find(id_);
  const int32_t readDepth = mine ? mine->read : 0;
  const int32_t upgradeMark = mine ? mine->upgradeMark : 0;
  if (mine && mine->write > 0) {
    PlainMutexGuard g(mutex_);
    ++writeCount_;
    ++mine->write;
    return 1;
  }
  if (readDepth > 0 && upgradeMark == 0) {
    status_.store(kLockStatusUpgradeRefused);
    return 0;
  }
  const int32_t self = CurrentThreadId();
  const bool isPriority = IsPriority(priority, self);
  if (isPriority) priorityWaiters_.fetch_add(1);
  writersWaiting_.fetch_add(1);
  bool granted = false;
  const int64_t start = TickCountMs();
  for (int32_t attempt = 1;; ++attempt) {
    if (TimedOut(timeoutMs, start)) break;
    if (!isPriority && priorityThreadId_.load() != 0 && priorityWaiters_.load() > 0 && readDepth == 0) {
      LockBackoff(attempt);
      continue;
    }
    if (!mutex_.TryLock()) {
      LockBackoff(attempt);
      continue;
    }
    const bool free = writeCount_ == 0 && readCount_ == 0;
    const bool upgrade = upgradeMark == 1 && upgradeThreadId_.load() == self && writeCount_ == 0 &&
                         readCount_ == readDepth;
    if (free || upgrade) {
      ++writeCount_;
      Depths().Get(id_)->write = 1;
      mutex_.Unlock();
      granted = true;
      break;
    }
    mutex_.Unlock();
    LockBackoff(attempt);
  }
  writersWaiting_.fetch_sub(1);
  if (isPriority) priorityWaiters_.fetch_sub(1);
  if (granted) return 1;
  ReportTimeout(report, kLockKindWrite, start, site);
  return 0;
}

int32_t rg_DouXieSuoShengJiLei::ReadUnlock() {
  DepthEntry* mine = Depths().Find(id_);
  if (!mine || mine->read == 0) return 0;
  {
    PlainMutexGuard g(mutex_);
    --readCount_;
    if (--mine->read == 0 && mine->upgradeMark == 1) {
      upgradeThreadId_.store(0);
      mine->upgradeMark = 0;
    }
  }
  Depths().Tidy(mine);
  return 1;
}

int32_t rg_DouXieSuoShengJiLei::WriteUnlock() {
  DepthEntry* mine = Depths().Find(id_);
  if (!mine || mine->write == 0) return 0;
  {
    PlainMutexGuard g(mutex_);
    --writeCount_;
    --mine->write;
  }
  Depths().Tidy(mine);
  return 1;
}

}  // namespace duo_xian_cheng

bool ThreadHoldsAnyLockLevel() {
  const void* t = LockTableSlotGet();
  return t && static_cast<const DepthTable*>(t)->AnyHeld();
}

namespace duo_xian_cheng {

bool rg_DouXieSuoShengJiLei::IsHeld() const {
  const DepthEntry* mine = Depths().Find(id_);
  return mine && (mine->read >= 1 || mine->write > 0);
}

int32_t rg_DouXieSuoShengJiLei::ReadDepth() const {
  const DepthEntry* mine = Depths().Find(id_);
  return mine ? mine->read : 0;
}

int32_t rg_DouXieSuoShengJiLei::WriteDepth() const {
  const DepthEntry* mine = Depths().Find(id_);
  return mine ? mine->write : 0;
}

int32_t rg_DouXieSuoShengJiLei::writeCount() const {
  PlainMutexGuard g(mutex_);
  return writeCount_;
}

int32_t rg_DouXieSuoShengJiLei::readCount() const {
  PlainMutexGuard g(mutex_);
  return readCount_;
}

}  // namespace duo_xian_cheng
}  // namespace zem
