// The engine's main thread after the library's load: the loading thread
// records itself (what the entry point does at process attach), and a worker
// thread that then calls into the engine first does not take its place. Its
// own program, so nothing has started the engine before the test.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <oneapi/tbb/parallel_for.h>

#include "engine/foundation/threads/engine_arena.h"
#include "engine/foundation/threads/engine_startup.h"
#include "engine/foundation/threads/rw_lock.h"

namespace zem {
namespace {

TEST(EngineLoad, AWorkerThatCallsFirstIsNotThePriorityThread) {
  const int32_t loader = CurrentThreadId();
  RecordEngineLoad(loader);
  int32_t worker = 0, seen = 0, priority = 0;
  std::atomic<int> ran{0};
  std::thread([&] {
    worker = CurrentThreadId();
    // The first uses of the engine: a parallel loop (the arena is made now),
    // then an engine lock set up the way its owner does it.
    EngineArena().execute([&] { tbb::parallel_for(0, 64, [&](int) { ran.fetch_add(1); }); });
    seen = MainThreadId();
    duo_xian_cheng::rg_DouXieSuoShengJiLei lock;
    lock.SetPriorityThreadId(MainThreadId());
    priority = lock.priorityThreadId();
  }).join();
  EXPECT_EQ(ran.load(), 64);
  ASSERT_NE(worker, loader);
  EXPECT_EQ(seen, loader);
  EXPECT_EQ(priority, loader);
  EXPECT_EQ(PinTbbThreads(), 1);
  EngineShutdownArena();
}

}  // namespace
}  // namespace zem
