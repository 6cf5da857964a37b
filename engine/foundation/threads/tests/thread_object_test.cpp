// Tests of thread objects (start, refusal, stop requests, restart, the event
// form), thread storage and the start-address module lookup.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/foundation/threads/thread_object.h"

namespace zem {
namespace {

using duo_xian_cheng::rg_w_XianChengChuCunQi;
using duo_xian_cheng::rg_w_XianChengLei;
using namespace std::chrono_literals;

template <class Pred>
bool Eventually(Pred pred) {
  for (int i = 0; i < 500; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return pred();
}

std::atomic<int64_t> g_seen{0};
int32_t ReturnAtOnce(rg_w_XianChengLei&, int64_t parameter) {
  g_seen = parameter;
  return 7;
}
int32_t PollUntilStopped(rg_w_XianChengLei& t, int64_t) {
  while (!t.IsStopRequested()) std::this_thread::sleep_for(1ms);
  return 0;
}

TEST(ThreadObject, BodyThatReturnsAtOnceAllowsARestart) {
  rg_w_XianChengLei t;
  ASSERT_TRUE(t.Start(ReturnAtOnce, 41));
  ASSERT_TRUE(t.Wait(5000));
  EXPECT_EQ(g_seen.load(), 41);
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(t.threadHandle(), 0);
  EXPECT_EQ(t.parameter(), 41);
  EXPECT_NE(t.threadId(), 0);
  const int32_t firstId = t.threadId();
  ASSERT_TRUE(t.Start(ReturnAtOnce, 42));
  ASSERT_TRUE(t.Wait(5000));
  EXPECT_EQ(g_seen.load(), 42);
  EXPECT_NE(t.threadId(), 0);
  (void)firstId;
}

TEST(ThreadObject, StartWhileRunningIsRefusedAndStopIsPolled) {
  rg_w_XianChengLei t;
  ASSERT_TRUE(t.Start(PollUntilStopped, 0));
  ASSERT_TRUE(Eventually([&] { return t.IsRunning(); }));
  EXPECT_FALSE(t.Start(ReturnAtOnce, 1));
  EXPECT_FALSE(t.StartEvents(1));
  EXPECT_TRUE(t.IsRunning());  // not disturbed
  EXPECT_NE(t.threadHandle(), 0);
  t.RequestStop();
  ASSERT_TRUE(t.Wait(5000));
  EXPECT_FALSE(t.IsRunning());
  EXPECT_FALSE(t.IsStopRequested());  // cleared when the body returned
  EXPECT_EQ(t.threadHandle(), 0);
}

TEST(ThreadObject, AStopRequestedBeforeTheBodyStartsIsCleared) {
  rg_w_XianChengLei t;
  t.RequestStop();
  EXPECT_TRUE(t.IsStopRequested());
  std::atomic<int> seenAtEntry{-1};
  t.RunEvent.Set([&](rg_w_XianChengLei& self, int64_t) -> int32_t {
    seenAtEntry = self.IsStopRequested() ? 1 : 0;
    return 0;
  });
  ASSERT_TRUE(t.StartEvents(0));
  ASSERT_TRUE(t.Wait(5000));
  EXPECT_EQ(seenAtEntry.load(), 0);
}

TEST(ThreadObject, EventFormRaisesRunThenFinished) {
  rg_w_XianChengLei t;
  std::atomic<int> order{0};
  std::atomic<int> runAt{0}, finishedAt{0};
  std::atomic<bool> runningInFinished{true};
  std::atomic<int64_t> handleInFinished{-1};
  t.RunEvent.Set([&](rg_w_XianChengLei& self, int64_t p) -> int32_t {
    runAt = ++order;
    EXPECT_TRUE(self.IsRunning());
    return int32_t(p);
  });
  t.FinishedEvent.Set([&](rg_w_XianChengLei& self, int64_t) {
    finishedAt = ++order;
    runningInFinished = self.IsRunning();
    handleInFinished = self.threadHandle();
  });
  ASSERT_TRUE(t.StartEvents(5));
  ASSERT_TRUE(t.Wait(5000));
  EXPECT_EQ(runAt.load(), 1);
  EXPECT_EQ(finishedAt.load(), 2);
  EXPECT_FALSE(runningInFinished.load());
  EXPECT_EQ(handleInFinished.load(), 0);
  // Without a RunEvent handler the body does nothing and still finishes.
  t.RunEvent.Clear();
  ASSERT_TRUE(t.StartEvents(0));
  ASSERT_TRUE(t.Wait(5000));
  EXPECT_EQ(finishedAt.load(), 3);
}

std::atomic<int> g_selfWait{-1};
int32_t WaitForItself(rg_w_XianChengLei& t, int64_t) {
  g_selfWait = t.Wait(-1) ? 1 : 0;
  return 0;
}

TEST(ThreadObject, AWaitByTheThreadItselfReturnsAtOnce) {
  rg_w_XianChengLei t;
  ASSERT_TRUE(t.Start(WaitForItself, 0));
  ASSERT_TRUE(Eventually([] { return g_selfWait.load() != -1; })) << "the body's own wait returned";
  EXPECT_EQ(g_selfWait.load(), 0);
  EXPECT_TRUE(t.Wait(5000));
}

TEST(ThreadObject, DestroyRightAfterTheBodyReturned) {
  for (int i = 0; i < 20; ++i) {
    auto t = std::make_unique<rg_w_XianChengLei>();
    std::atomic<bool> done{false};
    t->FinishedEvent.Set([&](rg_w_XianChengLei&, int64_t) {
      std::this_thread::sleep_for(1ms);
      done = true;
    });
    ASSERT_TRUE(t->StartEvents(0));
    while (t->IsRunning() || t->threadHandle()) std::this_thread::yield();
    t.reset();  // must not free the object under the finishing thread
    EXPECT_TRUE(done.load());
  }
}

TEST(ThreadStorage, EachThreadSeesItsOwnValue) {
  rg_w_XianChengChuCunQi slot;
  ASSERT_GE(slot.slotIndex(), 0);
  EXPECT_EQ(slot.GetValue(), 0);
  slot.SetValue(1234);
  intptr_t other = -1;
  std::thread([&] {
    other = slot.GetValue();
    slot.SetValue(99);
  }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(slot.GetValue(), 1234);
}

TEST(ThreadCreator, ModuleOfAThreadStartedHere) {
  rg_w_XianChengLei t;
  std::atomic<bool> release{false};
  t.RunEvent.Set([&](rg_w_XianChengLei&, int64_t) -> int32_t {
    while (!release) std::this_thread::sleep_for(1ms);
    return 0;
  });
  ASSERT_TRUE(t.StartEvents(0));
  ASSERT_TRUE(Eventually([&] { return t.IsRunning(); }));
  const Text module = ThreadCreatorModule(t.threadId());
  release = true;
  ASSERT_TRUE(t.Wait(5000));
  // The start address lies in this test executable (the engine's code).
  EXPECT_NE(module.find(L"engine_foundation_threads_tests.exe"), Text::npos) << std::string(module.begin(), module.end());
  // An ended thread gives an empty text (the object is left a moment before
  // the thread itself ends).
  EXPECT_TRUE(Eventually([&] { return ThreadCreatorModule(t.threadId()).empty(); }));
}

}  // namespace
}  // namespace zem
