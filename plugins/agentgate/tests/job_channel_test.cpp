// The UI job channel: the test thread plays the host's UI thread (it made the
// window at Init and pumps), request threads queue jobs.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

using testing::PumpUntil;
using testing::RunningPlugin;

struct Outcome {
  std::atomic<bool> done{false};
  bool ok = false;
  std::string out, error;
  DWORD ranOn = 0;
};

std::thread Submit(Outcome* o, UiWork work, uint32_t timeout = 8000, const char* name = "job") {
  return std::thread([o, work = std::move(work), timeout, name]() mutable {
    o->ok = RunOnUiThread(name, std::move(work), timeout, &o->out, &o->error);
    o->done = true;
  });
}

TEST(JobChannel, ResultCodesBecomeTextsAndMinus99Succeeds) {
  RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  DWORD ui = GetCurrentThreadId();
  struct Case {
    int code;
    const char* errorWritten;
    bool ok;
    const char* error;
  } cases[] = {
      {0, "", true, ""},
      {-99, "", true, ""},
      {-5, "", false, "目标不存在 (窗口已关/名字没找到)"},
      {-3, "", false, "线程不对 (该 API 仅 UI 线程)"},
      {-5, "window.state: 自己的话", false, "window.state: 自己的话"},
      {0, "写了错误", false, "写了错误"},
  };
  for (const Case& c : cases) {
    Outcome o;
    std::thread t = Submit(&o, [&c, &o](std::string* out, std::string* error) {
      o.ranOn = GetCurrentThreadId();
      *out = "payload";
      *error = c.errorWritten;
      return c.code;
    });
    EXPECT_TRUE(PumpUntil([&] { return o.done.load(); }, 5000));
    t.join();
    EXPECT_EQ(o.ranOn, ui);
    EXPECT_EQ(o.ok, c.ok) << c.code;
    EXPECT_EQ(o.error, c.error) << c.code;
    if (c.ok) EXPECT_EQ(o.out, "payload");
  }
  EXPECT_EQ(UiTimeoutMs(0), 8000u);
  EXPECT_EQ(UiTimeoutMs(2), 20000u);
  EXPECT_EQ(UiTimeoutMs(0x12), 300000u);
  EXPECT_EQ(UiTimeoutMs(0x10), 300000u);
}

TEST(JobChannel, JobsQueuedDuringAModalLoopRunAfterItInOrder) {
  RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  std::vector<std::string> order;  // written on the UI thread only
  std::atomic<bool> modalRunning{false};
  Outcome a, b, c;
  std::thread ta = Submit(&a, [&](std::string*, std::string*) {
    order.push_back("a+");
    modalRunning = true;
    // A modal box's own loop: it delivers our wake-ups, which must take nothing.
    testing::PumpFor(400);
    order.push_back("a-");
    return 0;
  });
  // b and c are queued from other threads while a's loop runs.
  std::thread tb, tc;
  std::thread queuer([&] {
    while (!modalRunning) Sleep(1);
    tb = Submit(&b, [&](std::string*, std::string*) {
      order.push_back("b");
      return 0;
    });
    Sleep(50);
    tc = Submit(&c, [&](std::string*, std::string*) {
      order.push_back("c");
      return 0;
    });
  });
  EXPECT_TRUE(PumpUntil([&] { return a.done && b.done && c.done; }, 8000));
  queuer.join();
  ta.join();
  tb.join();
  tc.join();
  EXPECT_EQ(order, (std::vector<std::string>{"a+", "a-", "b", "c"}));
}

TEST(JobChannel, AJobThatTimedOutInTheQueueNeverRuns) {
  RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  std::atomic<bool> blocking{false};
  std::atomic<bool> lateRan{false};
  Outcome a, late;
  std::thread ta = Submit(&a, [&](std::string*, std::string*) {
    blocking = true;
    testing::PumpFor(600);
    return 0;
  });
  std::thread tl;
  std::thread queuer([&] {
    while (!blocking) Sleep(1);
    tl = Submit(
        &late,
        [&](std::string*, std::string*) {
          lateRan = true;
          return 0;
        },
        100, "window.state");
  });
  EXPECT_TRUE(PumpUntil([&] { return a.done && late.done; }, 8000));
  testing::PumpFor(100);
  queuer.join();
  ta.join();
  tl.join();
  EXPECT_FALSE(late.ok);
  EXPECT_EQ(late.error, "等宿主 UI 线程执行超时 (window.state)");
  EXPECT_FALSE(lateRan);
}

TEST(JobChannel, StoppingReleasesEveryWaiterAtOnceAndRefusesNewJobs) {
  auto p = std::make_unique<RunningPlugin>();
  ASSERT_EQ(p->initResult(), 0);
  std::atomic<bool> ran{false};
  Outcome waiting;
  // The UI thread does not pump: the job stays queued, as behind a busy UI.
  std::thread t = Submit(
      &waiting,
      [&](std::string*, std::string*) {
        ran = true;
        return 0;
      },
      20000);
  Sleep(200);
  DWORD start = GetTickCount();
  ZemPlugin_OnDisabled(p->host().Handle());
  t.join();
  EXPECT_LT(GetTickCount() - start, 1000u);
  EXPECT_FALSE(waiting.ok);
  EXPECT_EQ(waiting.error, kUiClosed);
  testing::PumpFor(100);
  EXPECT_FALSE(ran);
  std::string error;
  EXPECT_FALSE(RunOnUiThread("x", [](std::string*, std::string*) { return 0; }, 1000, nullptr, &error));
  EXPECT_EQ(error, kUiClosed);
  p.reset();
}

TEST(JobChannel, AStopFromInsideAJobCompletesAfterIt) {
  auto p = std::make_unique<RunningPlugin>();
  ASSERT_EQ(p->initResult(), 0);
  ZemPluginHandle* h = p->host().Handle();
  Outcome o;
  std::atomic<DWORD> stopTook{0};
  std::thread t = Submit(&o, [&](std::string* out, std::string*) {
    DWORD start = GetTickCount();
    ZemPlugin_OnDisabled(h);  // as plugins.setEnable on agentgate would
    stopTook = GetTickCount() - start;
    *out = "after stop";
    return 0;
  });
  EXPECT_TRUE(PumpUntil([&] { return o.done.load(); }, 5000));
  t.join();
  EXPECT_LT(stopTook.load(), 1000u);
  // The waiter was released by the stop, or saw the job end first.
  if (o.ok) {
    EXPECT_EQ(o.out, "after stop");
  } else {
    EXPECT_EQ(o.error, kUiClosed);
  }
  EXPECT_FALSE(UiChannelAlive());
  EXPECT_EQ(BoundPort(), 0);
  // A fresh start works again.
  p.reset();
  RunningPlugin again;
  ASSERT_EQ(again.initResult(), 0);
  Outcome o2;
  std::thread t2 = Submit(&o2, [](std::string* out, std::string*) {
    *out = "x";
    return 0;
  });
  EXPECT_TRUE(PumpUntil([&] { return o2.done.load(); }, 5000));
  t2.join();
  EXPECT_TRUE(o2.ok);
}

// An operation's job that runs on after a stop released its waiter reads and
// writes only what it owns: the request thread's dead frames stay untouched,
// the host gets the texts the agent gave, and a new start answers again.
TEST(JobChannel, AnOperationsJobOutlivingItsWaiterTouchesOnlyWhatItOwns) {
  auto p = std::make_unique<RunningPlugin>();
  ASSERT_EQ(p->initResult(), 0);
  testing::FakeHost& h = p->host();
  h.Script("msg.send", testing::FakeAnswer::Text(R"({"回":"晚"})"));
  Args args{{"目标", picojson::value(std::string("echo"))}, {"载荷", picojson::value(std::string(R"({"问":1})"))}};
  testing::DeadFrameWatch watch("plugin_message", args);
  // The target plug-in stops agentgate from inside the call, then answers
  // after the request thread has returned.
  bool returned = false;
  h.BeforeNextCall("msg.send", [&] {
    ZemPlugin_OnDisabled(h.Handle());
    returned = watch.WaitReturned(5000);
  });
  EXPECT_TRUE(PumpUntil([&] { return watch.Returned(); }, 10000));
  watch.Finish();
  EXPECT_TRUE(returned);
  EXPECT_EQ(watch.status, 503);
  EXPECT_EQ(watch.err, kUiClosed);
  EXPECT_TRUE(watch.stackWhole);
  EXPECT_EQ(h.ArgsOf("msg.send"), std::vector<std::string>{R"(echo {"问":1})"});
  p.reset();
  RunningPlugin again;
  ASSERT_EQ(again.initResult(), 0);
  again.host().Script("msg.send", testing::FakeAnswer::Text(R"({"回":"早"})"));
  std::string out, err;
  EXPECT_EQ(testing::InvokePumping("plugin_message", args, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"ok":true,"回复":{"回":"早"}})");
}

}  // namespace
}  // namespace agentgate
