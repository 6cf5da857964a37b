// Tests of the engine start-up: the main thread, the arena's observer and
// the thread kinds it records, and the processor choice for arena slots.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include <oneapi/tbb/parallel_for.h>

#include "engine/foundation/threads/engine_arena.h"
#include "engine/foundation/threads/engine_startup.h"
#include "engine/foundation/threads/rw_lock.h"
#include "engine/foundation/win32.h"

namespace zem {
namespace {

TEST(EngineStartup, ProcessorForSlot) {
  struct Case {
    int32_t slot, hc;
    uint64_t mask;
  };
  const Case cases[] = {
      {0, 8, 1}, {9, 8, uint64_t(1) << 1}, {70, 80, uint64_t(1) << 6}, {63, 64, uint64_t(1) << 63},
      {-2, 8, 0}, {3, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ProcessorMaskForSlot(c.slot, c.hc), c.mask) << c.slot << "/" << c.hc;
}

TEST(EngineStartup, MainThreadIsTheStartingThread) {
  EXPECT_EQ(EngineStartup(), 1);
  EXPECT_EQ(MainThreadId(), CurrentThreadId());
  EXPECT_EQ(PinTbbThreads(), 1);
  int32_t seenElsewhere = 0;
  std::thread([&] { seenElsewhere = MainThreadId(); }).join();
  EXPECT_EQ(seenElsewhere, CurrentThreadId());
}

TEST(EngineStartup, ThreadKindsInsideAndOutsideTheArena) {
  EXPECT_EQ(TbbThreadKind(), kTbbThreadNone);
  tbb::task_arena& arena = EngineArena();
  EXPECT_GT(HardwareConcurrency(), 0);
  const int32_t self = CurrentThreadId();
  std::mutex m;
  std::set<int32_t> workerKinds, outsideKinds;
  int32_t callerKind = -1;
  arena.execute([&] {
    callerKind = TbbThreadKind();
    tbb::parallel_for(0, 256, [&](int) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::lock_guard<std::mutex> g(m);
      (CurrentThreadId() == self ? outsideKinds : workerKinds).insert(TbbThreadKind());
    });
  });
  EXPECT_EQ(callerKind, kTbbThreadOther);
  EXPECT_EQ(TbbThreadKind(), kTbbThreadNone);  // 0 again after leaving
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_EQ(workerKinds, (std::set<int32_t>{kTbbThreadWorker}));
  }
  EXPECT_TRUE(outsideKinds.empty() || outsideKinds == std::set<int32_t>{kTbbThreadOther});
  int32_t plainKind = -1;
  std::thread([&] { plainKind = TbbThreadKind(); }).join();
  EXPECT_EQ(plainKind, kTbbThreadNone);
}

TEST(EngineStartup, OutsideThreadIsNotLeftPinned) {
  DWORD_PTR processMask = 0, systemMask = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
  SetThreadAffinityMask(GetCurrentThread(), processMask);
  EngineArena().execute([] {});
  EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), processMask), processMask);
}

TEST(EngineStartup, ShutdownAndAFreshArena) {
  EngineArena().execute([] {});
  EngineShutdownArena();
  EngineShutdownArena();  // twice is harmless
  int sum = 0;
  EngineArena().execute([&] { sum = 1; });
  EXPECT_EQ(sum, 1);
  // A shutdown before any loop ran frees the arena without terminating it.
  EngineShutdownArena();
  EXPECT_EQ(EngineStartup(), 1);
  EngineShutdownArena();
}

}  // namespace
}  // namespace zem
