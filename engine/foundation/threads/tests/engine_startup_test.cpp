// Tests of the engine start-up: the main thread, the arena's observer and
// the thread kinds it records, and the processor choice for arena slots.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include <io.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>

#include "engine/foundation/threads/engine_arena.h"
#include "engine/foundation/threads/engine_startup.h"
#include "engine/foundation/threads/engine_startup_internal.h"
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
  DWORD_PTR inside = 0;
  int slot = -1;
  EngineArena().execute([&] {
    slot = tbb::this_task_arena::current_thread_index();
    // Read the mask by setting it and putting it straight back.
    inside = SetThreadAffinityMask(GetCurrentThread(), processMask);
    SetThreadAffinityMask(GetCurrentThread(), inside);
  });
  const uint64_t slotMask = ProcessorMaskForSlot(slot, HardwareConcurrency());
  ASSERT_NE(slotMask, 0u) << "slot " << slot;
  if ((slotMask & processMask) == 0) GTEST_SKIP() << "the slot's processor is outside the process mask";
  EXPECT_EQ(uint64_t(inside), slotMask) << "pinned to the slot's single processor inside the arena";
  EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), processMask), processMask) << "given back on leaving";
}

TEST(EngineStartup, ShutdownAndAFreshArena) {
  EngineArena().execute([] {});
  EXPECT_EQ(startup_internal::ArenaState(), 2);
  EngineShutdownArena();
  EXPECT_EQ(startup_internal::ArenaState(), 0);
  EngineShutdownArena();  // twice is harmless
  int sum = 0;
  EngineArena().execute([&] { sum = 1; });
  EXPECT_EQ(sum, 1);
  // A shutdown before any loop ran frees the arena (the observer's
  // activation may already have initialised it).
  EngineShutdownArena();
  EngineArena();
  EXPECT_NE(startup_internal::ArenaState(), 0);
  EngineShutdownArena();
  EXPECT_EQ(startup_internal::ArenaState(), 0);
  // A new start-up drops the arena; the next use makes a working one.
  EngineArena().execute([] {});
  EXPECT_EQ(EngineStartup(), 1);
  EXPECT_EQ(startup_internal::ArenaState(), 0);
  EXPECT_EQ(MainThreadId(), CurrentThreadId());
  sum = 0;
  EngineArena().execute([&] { tbb::parallel_for(0, 8, [&](int) {}); sum = 2; });
  EXPECT_EQ(sum, 2);
  EngineShutdownArena();
}

// What the calls write to the standard error stream.
std::string StderrOf(const std::function<void()>& calls) {
  wchar_t dir[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, dir);
  const std::wstring path = std::wstring(dir) + L"zem_stderr_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  FILE* file = _wfopen(path.c_str(), L"w+b");
  if (!file) return "(no file)";
  fflush(stderr);
  const int saved = _dup(_fileno(stderr));
  _dup2(_fileno(file), _fileno(stderr));
  calls();
  fflush(stderr);
  _dup2(saved, _fileno(stderr));
  _close(saved);
  fclose(file);
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  DeleteFileW(path.c_str());
  return text.str();
}

// The arena made while a lower limit is in force (a parallel loop under a
// global_control of 2) asks for the thread library's default workers, the
// one request it never warns about: nothing is written to the terminal, and
// the arena keeps its full size for when the limit is gone.
TEST(EngineStartup, TheArenaRequestsTheDefaultWorkersSoNoWarningIsPrinted) {
  EngineShutdownArena();
  const std::string written = StderrOf([] {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 2);
    tbb::parallel_for(0, 64, [](int) {});
    int sum = 0;
    EngineArena().execute([&] { sum = 1; });
    EXPECT_EQ(sum, 1);
  });
  EXPECT_EQ(written.find("TBB Warning"), std::string::npos) << written;
  EXPECT_EQ(EngineArena().max_concurrency(), tbb::info::default_concurrency());
  EngineShutdownArena();
}

}  // namespace
}  // namespace zem
