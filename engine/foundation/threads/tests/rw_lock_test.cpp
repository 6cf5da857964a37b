// Tests of the engine lock: re-entry, the refused upgrade, time-outs with the
// time-out event, priority requests, and many locks on one thread. Timing
// margins are loose: Wine's timers are coarse and the machine is shared.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/threads/rw_lock.h"
#include "engine/foundation/win32.h"
#include "engine/foundation/time/timers.h"

namespace zem {
namespace {

using duo_xian_cheng::rg_DouXieSuoShengJiLei;
using namespace std::chrono_literals;

constexpr LockSiteTag kSite = L"0F8A1C2E-3B4D-4E5F-8A9B-0C1D2E3F4A5B";

struct TimeoutRecord {
  int calls = 0;
  int32_t kind = -1;
  uint32_t waited = 0;
  std::wstring site;
  int32_t threadId = 0;
};

void RecordTimeouts(rg_DouXieSuoShengJiLei& lock, TimeoutRecord& rec) {
  lock.TimeoutEvent.Set([&rec](rg_DouXieSuoShengJiLei&, int32_t kind, uint32_t waited, LockSiteTag site) {
    ++rec.calls;
    rec.kind = kind;
    rec.waited = waited;
    rec.site = site;
    rec.threadId = CurrentThreadId();
  });
}

// Waits (polling) until pred holds or 5 s pass.
template <class Pred>
bool Eventually(Pred pred) {
  for (int i = 0; i < 500; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return pred();
}

TEST(RwLock, ReentryAndDepths) {
  rg_DouXieSuoShengJiLei lock;
  EXPECT_FALSE(lock.IsHeld());
  ASSERT_EQ(lock.ReadLock(), 1);
  ASSERT_EQ(lock.ReadLock(), 1);
  EXPECT_TRUE(lock.IsHeld());
  EXPECT_EQ(lock.ReadDepth(), 2);
  EXPECT_EQ(lock.readCount(), 2);
  EXPECT_EQ(lock.ReadUnlock(), 1);
  EXPECT_EQ(lock.ReadUnlock(), 1);
  EXPECT_FALSE(lock.IsHeld());

  ASSERT_EQ(lock.WriteLock(), 1);
  EXPECT_TRUE(lock.IsHeld());
  ASSERT_EQ(lock.WriteLock(), 1);
  EXPECT_EQ(lock.writeCount(), 2);
  EXPECT_EQ(lock.WriteUnlock(), 1);
  EXPECT_EQ(lock.WriteUnlock(), 1);
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_EQ(lock.status(), kLockStatusNone);
}

TEST(RwLock, UnlockWithoutLevelsChangesNothing) {
  rg_DouXieSuoShengJiLei lock;
  EXPECT_EQ(lock.ReadUnlock(), 0);
  EXPECT_EQ(lock.WriteUnlock(), 0);
  ASSERT_EQ(lock.ReadLock(), 1);
  EXPECT_EQ(lock.WriteUnlock(), 0);  // holds a read level, not a write level
  EXPECT_EQ(lock.ReadDepth(), 1);
  EXPECT_EQ(lock.readCount(), 1);
  lock.ReadUnlock();
  EXPECT_EQ(lock.readCount(), 0);
  EXPECT_EQ(lock.writeCount(), 0);
}

TEST(RwLock, WriteHolderReadsAtOnceEvenWithWritersWaiting) {
  rg_DouXieSuoShengJiLei lock;
  ASSERT_EQ(lock.WriteLock(), 1);
  std::atomic<int> otherGot{-1};
  std::thread writer([&] {
    otherGot = lock.WriteLock();
    lock.WriteUnlock();
  });
  ASSERT_TRUE(Eventually([&] { return lock.writersWaiting() == 1; }));
  EXPECT_EQ(lock.ReadLock(1), 1);  // granted at once despite the waiting writer
  EXPECT_EQ(lock.ReadDepth(), 1);
  EXPECT_EQ(lock.WriteUnlock(), 1);
  // Still a reader: the other writer keeps waiting for the read level.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(otherGot.load(), -1);
  EXPECT_TRUE(lock.IsHeld());
  EXPECT_EQ(lock.ReadUnlock(), 1);
  writer.join();
  EXPECT_EQ(otherGot.load(), 1);
}

TEST(RwLock, ReadHolderIsRefusedAWriteLevelAtOnce) {
  rg_DouXieSuoShengJiLei lock;
  TimeoutRecord rec;
  RecordTimeouts(lock, rec);
  ASSERT_EQ(lock.ReadLock(), 1);
  ASSERT_EQ(lock.ReadLock(), 1);
  const int64_t t0 = TickCountMs();
  EXPECT_EQ(lock.WriteLock(0, kSite, LockPriority::Normal, LockReport::RaiseEvent), 0);
  EXPECT_LT(TickCountMs() - t0, 1000);  // a time-out of 0 would wait for ever
  EXPECT_EQ(lock.status(), kLockStatusUpgradeRefused);
  EXPECT_EQ(rec.calls, 0);
  EXPECT_EQ(lock.ReadDepth(), 2);
  EXPECT_EQ(lock.WriteDepth(), 0);
  EXPECT_EQ(lock.writersWaiting(), 0);
  lock.ReadUnlock();
  lock.ReadUnlock();
}

TEST(RwLock, WriteTimeoutAgainstAReaderRaisesTheEvent) {
  rg_DouXieSuoShengJiLei lock;
  TimeoutRecord rec;
  RecordTimeouts(lock, rec);
  std::atomic<bool> reading{false};
  std::thread reader([&] {
    lock.ReadLock();
    reading = true;
    std::this_thread::sleep_for(300ms);
    lock.ReadUnlock();
  });
  ASSERT_TRUE(Eventually([&] { return reading.load(); }));
  const int64_t t0 = TickCountMs();
  EXPECT_EQ(lock.WriteLock(100, kSite, LockPriority::Normal, LockReport::RaiseEvent), 0);
  const int64_t waited = TickCountMs() - t0;
  EXPECT_GE(waited, 100);
  EXPECT_EQ(lock.status(), kLockStatusTimedOut);
  EXPECT_EQ(rec.calls, 1);
  EXPECT_EQ(rec.kind, kLockKindWrite);
  EXPECT_GE(rec.waited, 101u);
  EXPECT_EQ(rec.site, kSite);
  EXPECT_EQ(rec.threadId, CurrentThreadId());  // raised on the waiting thread
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_EQ(lock.writersWaiting(), 0);
  reader.join();
  // Without the report flag no event; the lock works again once free.
  EXPECT_EQ(lock.WriteLock(100), 1);
  lock.WriteUnlock();
  EXPECT_EQ(rec.calls, 1);
}

TEST(RwLock, ReadTimeoutAgainstAWriter) {
  rg_DouXieSuoShengJiLei lock;
  TimeoutRecord rec;
  RecordTimeouts(lock, rec);
  std::atomic<bool> writing{false}, release{false};
  std::thread writer([&] {
    lock.WriteLock();
    writing = true;
    while (!release) std::this_thread::sleep_for(5ms);
    lock.WriteUnlock();
  });
  ASSERT_TRUE(Eventually([&] { return writing.load(); }));
  EXPECT_EQ(lock.ReadLock(50, kSite, LockPriority::Priority, LockReport::RaiseEvent), 0);
  EXPECT_EQ(rec.kind, kLockKindRead);
  EXPECT_GE(rec.waited, 51u);
  EXPECT_EQ(lock.priorityWaiters(), 0);
  release = true;
  writer.join();
}

TEST(RwLock, NegativeTimeoutGivesUpBeforeTrying) {
  rg_DouXieSuoShengJiLei lock;
  EXPECT_EQ(lock.ReadLock(-1), 0);
  EXPECT_EQ(lock.status(), kLockStatusTimedOut);
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_EQ(lock.WriteLock(-1), 0);
  EXPECT_EQ(lock.writersWaiting(), 0);
}

// A writer waits for a reader; a third thread asks for a read level.
struct WaitingWriterScene {
  rg_DouXieSuoShengJiLei lock;
  std::atomic<bool> reading{false}, releaseReader{false}, writerGot{false};
  std::thread reader, writer;

  void Start() {
    reader = std::thread([this] {
      lock.ReadLock();
      reading = true;
      while (!releaseReader) std::this_thread::sleep_for(2ms);
      lock.ReadUnlock();
    });
    ASSERT_TRUE(Eventually([this] { return reading.load(); }));
    writer = std::thread([this] {
      lock.WriteLock();
      writerGot = true;
      std::this_thread::sleep_for(50ms);
      lock.WriteUnlock();
    });
    ASSERT_TRUE(Eventually([this] { return lock.writersWaiting() == 1; }));
  }
  void Finish() {
    releaseReader = true;
    if (reader.joinable()) reader.join();
    if (writer.joinable()) writer.join();
  }
  ~WaitingWriterScene() { Finish(); }
};

TEST(RwLock, WaitingWriterHoldsBackNewReadersButNotPriorityReaders) {
  WaitingWriterScene scene;
  scene.Start();
  std::atomic<int> normalGot{-1};
  std::atomic<bool> writerWasFirst{false};
  std::thread normal([&] {
    normalGot = scene.lock.ReadLock();
    writerWasFirst = scene.writerGot.load();
    scene.lock.ReadUnlock();
  });
  // The priority reader passes the waiting writer at once.
  std::thread priority([&] {
    EXPECT_EQ(scene.lock.ReadLock(200, L"", LockPriority::Priority), 1);
    scene.lock.ReadUnlock();
  });
  priority.join();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(normalGot.load(), -1);  // still held back by the writer
  scene.releaseReader = true;
  normal.join();
  EXPECT_EQ(normalGot.load(), 1);
  EXPECT_TRUE(writerWasFirst.load());
}

TEST(RwLock, PriorityThreadPassesAWaitingWriter) {
  WaitingWriterScene scene;
  std::atomic<int> got{-1};
  std::thread priorityThread([&] {
    scene.lock.SetPriorityThreadId(CurrentThreadId());
    while (!scene.reading || scene.lock.writersWaiting() == 0) std::this_thread::sleep_for(2ms);
    got = scene.lock.ReadLock(500);  // every request of this thread is priority
    scene.lock.ReadUnlock();
  });
  scene.Start();
  priorityThread.join();
  EXPECT_EQ(got.load(), 1);
  EXPECT_FALSE(scene.writerGot.load());
}

TEST(RwLock, WritersExcludeEachOtherAndReaders) {
  rg_DouXieSuoShengJiLei lock;
  int64_t shared = 0;
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        if (t % 2 == 0) {
          ASSERT_EQ(lock.WriteLock(), 1);
          if (inside.fetch_add(1) != 0) overlap = true;
          ASSERT_EQ(lock.ReadLock(), 1);  // a writer reads at once
          ++shared;
          lock.ReadUnlock();
          inside.fetch_sub(1);
          lock.WriteUnlock();
        } else {
          ASSERT_EQ(lock.ReadLock(), 1);
          if (inside.load() != 0) overlap = true;
          lock.ReadUnlock();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_FALSE(overlap.load());
  EXPECT_EQ(shared, 900);
  EXPECT_EQ(lock.readCount(), 0);
  EXPECT_EQ(lock.writeCount(), 0);
}

TEST(RwLock, ManyLocksHeldByOneThreadNeedNoTlsSlots) {
  // Far more locks than a process has TLS slots (1088), all held at once.
  std::vector<std::unique_ptr<rg_DouXieSuoShengJiLei>> locks;
  for (int i = 0; i < 3000; ++i) locks.push_back(std::make_unique<rg_DouXieSuoShengJiLei>());
  for (auto& l : locks) ASSERT_EQ(l->ReadLock(), 1);
  for (auto& l : locks) ASSERT_EQ(l->ReadLock(), 1);
  for (size_t i = 0; i < locks.size(); i += 97) EXPECT_EQ(locks[i]->ReadDepth(), 2);
  for (auto& l : locks) {
    EXPECT_EQ(l->ReadUnlock(), 1);
    EXPECT_EQ(l->ReadUnlock(), 1);
    EXPECT_FALSE(l->IsHeld());
  }
  // A new lock at a reused address starts with depth 0 on this thread.
  locks.clear();
  rg_DouXieSuoShengJiLei fresh;
  EXPECT_EQ(fresh.ReadDepth(), 0);
  EXPECT_EQ(fresh.WriteLock(10), 1);
  fresh.WriteUnlock();
}

TEST(RwLock, LastErrorSurvivesLockCalls) {
  // Engine code takes levels between a failing Win32 call and GetLastError.
  rg_DouXieSuoShengJiLei lock;
  std::thread([&] {
    SetLastError(1234);
    lock.ReadLock();  // the thread's first lock use creates its depth table
    lock.WriteUnlock();
    lock.ReadUnlock();
    EXPECT_EQ(GetLastError(), 1234u);
  }).join();
}

TEST(RwLock, DepthsArePerThread) {
  rg_DouXieSuoShengJiLei lock;
  ASSERT_EQ(lock.ReadLock(), 1);
  std::thread other([&] {
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(lock.ReadUnlock(), 0);  // not this thread's level
    EXPECT_EQ(lock.WriteLock(50), 0);  // the first thread reads: times out
    EXPECT_EQ(lock.status(), kLockStatusTimedOut);
  });
  other.join();
  EXPECT_EQ(lock.ReadDepth(), 1);
  lock.ReadUnlock();
}

}  // namespace
}  // namespace zem
