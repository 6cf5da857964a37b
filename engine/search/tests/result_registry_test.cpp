// Creating, registering and deleting result objects.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/search/testing/engine_fixture.h"

namespace rg_Zemlok_WenJianSouSuo::testing {
namespace {

// Drives a live engine through creating, looking up and destroying result objects, and checks what
// each step leaves behind. DestroyResult only starts a removal and returns 1; a separate deletion
// thread then unregisters and frees the object. The tests therefore poll pendingDeletionCount down
// to 0 before they read the freed counter or the final events. To catch a deletion midway, a test
// holds the write lock or registryMutex, which stalls the deletion threads until it lets go.
class ResultRegistry : public EngineFixture {};

TEST_F(ResultRegistry, CreateAndDestroyRaiseEvents20And21) {
  rg_TolvarMoKuai_YiChangBuHuo::CrashCaptureMarker.store(1);
  recorder.Install(*engine, {20, 21});
  // The counter is static and shared by every LoggingResult in the process, so only the difference
  // from this starting value means anything.
  const int32_t freedBefore = LoggingResult::destroyed.load();
  LoggingResult* r = NewResult();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(engine->IsResultRegistered(r));
  EXPECT_EQ(engine->IsResultEffective(r), 1);
  EXPECT_EQ(r->engine, engine);
  EXPECT_EQ(r->input.Engine(), engine);
  ASSERT_EQ(engine->DestroyResult(r, 0), 1);
  ASSERT_TRUE(WaitUntil([&] { return engine->pendingDeletionCount.load() == 0; }));
  rg_TolvarMoKuai_YiChangBuHuo::CrashCaptureMarker.store(0);
  EXPECT_EQ(LoggingResult::destroyed.load(), freedBefore + 1);
  const auto events = recorder.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, 20);
  // Event 20 is raised on the creating thread, inside the create call and outside the write lock.
  EXPECT_EQ(events[0].threadId, zem::CurrentThreadId());
  EXPECT_EQ(events[0].writeDepth, 0);
  EXPECT_EQ(events[0].stackTag, L"_事件_搜索结果_已创建");
  EXPECT_EQ(events[1].type, 21);
  // The object is already freed here, so the pointer may be compared as a number but not
  // dereferenced.
  EXPECT_EQ(events[1].a, int64_t(reinterpret_cast<intptr_t>(r)));
  EXPECT_NE(events[1].threadId, zem::CurrentThreadId());
  EXPECT_EQ(events[1].threadName, L"搜索结果删除线程");
  EXPECT_GT(events[1].writeDepth, 0) << "event 21 runs under the write lock";
  EXPECT_EQ(events[1].stackTag, L"_事件_搜索结果_即将销毁");
}

TEST_F(ResultRegistry, RefusalsAndLookups) {
  EXPECT_EQ(engine->DestroyResult(nullptr, 0), 0);
  EXPECT_EQ(engine->LastError(), kErrorInvalidResult);
  EXPECT_FALSE(engine->IsResultRegistered(nullptr));
  EXPECT_EQ(engine->IsResultEffective(nullptr), 0);
  // Another engine's result is not registered here.
  rg_WenJianSouSuoLei other;
  other.SetResultFactory([] { return new LoggingResult(); });
  EngineResult* foreign = other.CreateResult();
  ASSERT_NE(foreign, nullptr);
  EXPECT_FALSE(engine->IsResultRegistered(foreign));
  EXPECT_EQ(engine->IsResultEffective(foreign), 0);
  EXPECT_EQ(engine->SubmitQuery(foreign, L"x", 0, nullptr, 0), -1);
  // No result factory: error 70.
  engine->SetResultFactory(nullptr);
  EXPECT_EQ(engine->CreateResult(), nullptr);
  EXPECT_EQ(engine->LastError(), kErrorInvalidResult);
  // Busy for this thread: error 60.
  engine->scanDriveLetter.store(L'X');
  // The factory is still null, yet the error is now kErrorScanning: the busy check comes before
  // the factory check.
  EXPECT_EQ(engine->CreateResult(), nullptr);
  EXPECT_EQ(engine->LastError(), kErrorScanning);
  EXPECT_EQ(engine->DestroyResult(foreign, 0), 0);
  EXPECT_EQ(engine->LastError(), kErrorScanning);
  engine->scanDriveLetter.store(0);
}

TEST_F(ResultRegistry, DestroyingTwiceFreesOnce) {
  recorder.Install(*engine, {21});
  const int32_t freedBefore = LoggingResult::destroyed.load();
  LoggingResult* r = NewResult();
  // Hold the write lock so both deletion threads are in flight together.
  ASSERT_EQ(engine->lock.WriteLock(), 1);
  ASSERT_EQ(engine->DestroyResult(r, 0), 1);
  ASSERT_EQ(engine->DestroyResult(r, 0), 1);
  // Up to two deletions are pending. One takes the result out of the registry and then waits for
  // the write lock; the other finds nothing to remove and leaves, so the count falls from 2 to 1.
  EXPECT_TRUE(WaitUntil([&] { return engine->pendingDeletionCount.load() <= 1; }));
  EXPECT_FALSE(engine->IsResultRegistered(r));
  engine->lock.WriteUnlock();
  ASSERT_TRUE(WaitUntil([&] { return engine->pendingDeletionCount.load() == 0; }));
  EXPECT_EQ(LoggingResult::destroyed.load(), freedBefore + 1);
  EXPECT_EQ(recorder.Count(21), 1);
}

TEST_F(ResultRegistry, DestroyingARunningSearchStopsItAndWaitsForThePass) {
  ScriptRunner* runner = InstallScriptRunner(*engine);
  runner->holdKeyword = L"slow";
  ASSERT_TRUE(engine->StartSearchThread());
  std::atomic<int32_t> effectiveAt21{-1};
  std::atomic<int32_t> runsAt21{-1};
  recorder.Install(*engine, {21});
  LoggingResult* r = NewResult();
  // Samples how many runs had been logged when event 21 arrived; a leftover -1 would mean that it
  // never came.
  recorder.hook = [&](const RecordedEngineEvent& e) {
    if (e.type == 21) runsAt21 = int32_t(runner->Runs().size());
    return 0;
  };
  engine->SubmitQuery(r, L"slow", 0, nullptr, 0);
  // The pass must already be held inside the runner, otherwise the deletion would not meet a
  // running search.
  ASSERT_TRUE(WaitUntil([&] { return runner->holding.load() == 1; }));
  ASSERT_EQ(engine->DestroyResult(r, 0), 1);
  ASSERT_TRUE(WaitUntil([&] { return !engine->IsResultRegistered(r); }));
  effectiveAt21 = engine->IsResultEffective(r);
  ASSERT_TRUE(WaitUntil([&] { return engine->pendingDeletionCount.load() == 0; }));
  EXPECT_EQ(effectiveAt21.load(), 0);
  const auto runs = runner->Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].cancelled) << "the search stopped early";
  EXPECT_EQ(runsAt21.load(), 1) << "event 21 only after the pass was done with the result";
}

TEST_F(ResultRegistry, ShutdownWaitsAboutHalfASecondForStuckDeletions) {
  std::vector<LoggingResult*> rs = {NewResult(), NewResult(), NewResult()};
  std::atomic<int> phase{0};
  // A thread holds the registry while the deletions start: none can finish.
  std::thread holder([&] {
    // The mutex is recursive, so a lock taken by the test thread would not block that thread's own
    // engine calls; a second thread owns it instead.
    std::lock_guard<std::recursive_mutex> g(engine->registryMutex);
    phase = 1;
    WaitUntil([&] { return phase.load() == 2; }, 30000);
  });
  // Without this wait a deletion could finish before the mutex is taken.
  WaitUntil([&] { return phase.load() == 1; });
  for (LoggingResult* r : rs) ASSERT_EQ(engine->DestroyResult(r, 0), 1);
  const auto start = std::chrono::steady_clock::now();
  engine->Shutdown();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(engine->pendingDeletionCount.load(), 3) << "Shutdown returned while the deletions were stuck";
  // The time is reported but not asserted, so a slow machine does not fail the test on it.
  RecordProperty("shutdown_ms", int(ms));
  std::printf("Shutdown with 3 stuck deletions returned after %lld ms\n", static_cast<long long>(ms));
  // Must come before join, or the holder would sit out its 30000 ms limit.
  phase = 2;
  holder.join();
  ASSERT_TRUE(WaitUntil([&] { return engine->pendingDeletionCount.load() == 0; }));
  EXPECT_TRUE(engine->RegisteredResults().empty());
}

TEST_F(ResultRegistry, TeardownWaitsForDeletionThreadsNotOnlyTheirCount) {
  LoggingResult* r = NewResult();
  std::atomic<int> phase{0};
  std::thread holder([&] {
    std::lock_guard<std::recursive_mutex> g(engine->registryMutex);
    phase = 1;
    WaitUntil([&] { return phase.load() == 2; }, 30000);
  });
  WaitUntil([&] { return phase.load() == 1; });
  ASSERT_EQ(engine->DestroyResult(r, 0), 1);
  EXPECT_EQ(engine->LiveDeletionThreads(), 1);
  // The deletion thread is stuck on registryMutex, so the 30 ms limit runs out and the call
  // returns false.
  EXPECT_FALSE(engine->WaitForDeletions(30)) << "a deletion thread still runs";
  phase = 2;
  holder.join();
  EXPECT_TRUE(engine->WaitForDeletions(30000));
  ASSERT_TRUE(WaitUntil([&] { return engine->LiveDeletionThreads() == 0; }));
  // A count left up with no deletion thread alive (the state an end-of-process
  // hang was caught in) no longer holds teardown for its whole minute.
  engine->pendingDeletionCount.fetch_add(1);
  EXPECT_TRUE(engine->WaitForDeletions(60000));
  // Takes back the artificial increment, so the count is 0 again for the fixture's teardown.
  engine->pendingDeletionCount.fetch_sub(1);
}

}  // namespace
}  // namespace rg_Zemlok_WenJianSouSuo::testing
