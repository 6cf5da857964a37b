// The engine's re-entrant reader/writer lock. It guards the file table and
// every result set.
//
// - Read and write depths are counted per thread and per lock, so a thread
//   can nest its requests; the lock never records which threads hold it.
// - A thread holding a write level takes read levels at once; a thread that
//   holds only read levels is refused a write level at once (status 3): there
//   is no read-to-write upgrade.
// - Waiting is by polling with a back-off (four 1-microsecond timer waits,
//   then 1-millisecond sleeps); no kernel wait object is involved.
// - Priority requests (and every request of the priority thread) hold back
//   new non-priority requests; waiting writers hold back new readers.
// - A request may carry a time-out in milliseconds (0 waits without limit, a
//   negative one gives up at once) and a call-site tag; a reported time-out
//   raises TimeoutEvent with that tag on the waiting thread.
// Levels must be given back on the thread that took them. A lock object is
// never copied.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/foundation/threads/event_slot.h"
#include "engine/foundation/threads/plain_mutex.h"

namespace zem {

// A call-site text: a GUID without braces (36 characters), written into the
// source as a literal, or an empty text. The lock only hands it on.
using LockSiteTag = const wchar_t*;

enum class LockPriority { Normal, Priority };
enum class LockReport { Silent, RaiseEvent };

// Lock kinds as the time-out event reports them.
constexpr int32_t kLockKindWrite = 0;
constexpr int32_t kLockKindRead = 1;
// Values of status().
constexpr int32_t kLockStatusNone = 0;
constexpr int32_t kLockStatusTimedOut = 1;
constexpr int32_t kLockStatusUpgradeRefused = 3;

namespace duo_xian_cheng {

class rg_DouXieSuoShengJiLei {
 public:
  // (the lock, kind: kLockKindRead or kLockKindWrite, waited milliseconds,
  // site tag); called on the thread whose request timed out.
  using TimeoutHandler = void(rg_DouXieSuoShengJiLei&, int32_t kind, uint32_t waitedMs, LockSiteTag site);

  rg_DouXieSuoShengJiLei();
  ~rg_DouXieSuoShengJiLei();
  rg_DouXieSuoShengJiLei(const rg_DouXieSuoShengJiLei&) = delete;
  rg_DouXieSuoShengJiLei& operator=(const rg_DouXieSuoShengJiLei&) = delete;

  // 1: the calling thread holds one more read level; 0: timed out.
  int32_t ReadLock(int32_t timeoutMs = 0, LockSiteTag site = L"", LockPriority priority = LockPriority::Normal,
                   LockReport report = LockReport::Silent);
  // 1: one read level given back; 0: the thread held none.
  int32_t ReadUnlock();
  // 1: one more write level; 0: refused (read holder, status 3) or timed out.
  int32_t WriteLock(int32_t timeoutMs = 0, LockSiteTag site = L"", LockPriority priority = LockPriority::Normal,
                    LockReport report = LockReport::Silent);
  // 1: one write level given back; 0: the thread held none.
  int32_t WriteUnlock();
  // The calling thread holds a read or a write level.
  bool IsHeld() const;

  // The thread whose every request counts as priority (0: none). Owners set
  // the engine's main thread id right after construction.
  void SetPriorityThreadId(int32_t threadId) { priorityThreadId_.store(threadId); }
  int32_t priorityThreadId() const { return priorityThreadId_.load(); }
  // Last failure: 0 none yet, 1 a wait timed out, 3 a write request by a read
  // holder was refused. Never reset.
  int32_t status() const { return status_.load(); }

  // The calling thread's depths, and the totals (read under the mutex).
  int32_t ReadDepth() const;
  int32_t WriteDepth() const;
  int32_t writeCount() const;
  int32_t readCount() const;
  int32_t writersWaiting() const { return writersWaiting_.load(); }
  int32_t priorityWaiters() const { return priorityWaiters_.load(); }

  EventSlot<TimeoutHandler> TimeoutEvent;

 private:
  bool IsPriority(LockPriority priority, int32_t threadId) const;
  void ReportTimeout(LockReport report, int32_t kind, int64_t start, LockSiteTag site);

  mutable PlainMutex mutex_;     // guards the counters and every depth change
  int32_t writeCount_ = 0;       // write levels in total (one thread's depth)
  int32_t readCount_ = 0;        // read levels of all threads, the writer's too
  const uint64_t id_;            // key of this lock in the per-thread depth tables
  std::atomic<int32_t> priorityThreadId_{0};
  std::atomic<int32_t> priorityWaiters_{0};
  std::atomic<int32_t> upgradeThreadId_{0};  // nothing sets it: no upgrade
  std::atomic<int32_t> writersWaiting_{0};
  std::atomic<int32_t> status_{0};
};

}  // namespace duo_xian_cheng

// Whether the calling thread holds a read or write level of any lock.
bool ThreadHoldsAnyLockLevel();
// The id of the calling thread (the system's thread id).
int32_t CurrentThreadId();
// One wait of the lock back-off; attempt counts from 1 within one request.
void LockBackoff(int32_t attempt);
// The calling thread's last-error code, kept across the lock's own calls.
uint32_t SaveLastError();
void RestoreLastError(uint32_t code);
// The process-wide TLS slot that holds each thread's lock-depth table.
void* LockTableSlotGet();
void LockTableSlotSet(void* table);
// Hands the calling thread's new table to the system's thread-exit hook,
// which calls destroy(table) when the thread ends.
void LockTableOwnUntilExit(void* table, void (*destroy)(void*));
// Before the library unloads: frees the tables and drops the exit hook.
void ReleaseLockTablesForUnload();

}  // namespace zem
