// Lua searches on a running engine, through the C interface: a script that
// never ends, at its top level or inside its filter, is stopped by the
// search's cancel (waiting or not), by a query waiting in zem_result_Query
// being cancelled, and by its time budget; the result's next search runs.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "engine/api/tests/api_fixture.h"
#include "engine/foundation/time/timers.h"
#include "engine/lua/tests/watchdog.h"

namespace {

using apitest::ApiTree;

constexpr int kLuaFilter = -3;
constexpr int kLuaProgram = -4;

struct Endless {
  const char* name;
  const char* script;
  int type;
};

const Endless kEndless[] = {
    {"the whole script", "while true do end", kLuaFilter},
    {"top level before the filter", "while true do end return function(f) return true end", kLuaFilter},
    {"top level catching its stop", "while true do pcall(function() while true do end end) end", kLuaFilter},
    {"inside the filter", "return function(f) while true do end end", kLuaFilter},
    {"inside the filter, one file", "return function(f) if f.fname() == 'README' then while true do end end "
                                    "return true end",
     kLuaFilter},
    {"a program", "while true do end return {}", kLuaProgram},
};

std::string g_failure;
std::mutex g_failureLock;

int32_t __stdcall OnFailed(void*, void*, void*, int32_t, const char* text) {
  std::lock_guard<std::mutex> g(g_failureLock);
  g_failure = text ? text : "";
  return 0;
}

class LuaSearchStops : public ApiTree {
 protected:
  void SetUp() override {
    ApiTree::SetUp();
    r = zem_result_Create(e);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(zem_result_SetCallback(r, 12, reinterpret_cast<void*>(&OnFailed), nullptr), 1);
    ASSERT_TRUE(Run(r, "txt", 0));
    words = Ids(r);
    ASSERT_EQ(words.size(), 5u);
  }
  void TearDown() override {
    zem_result_Destroy(r);
    ApiTree::TearDown();
  }
  static std::string Failure() {
    std::lock_guard<std::mutex> g(g_failureLock);
    return g_failure;
  }
  static void ClearFailure() {
    std::lock_guard<std::mutex> g(g_failureLock);
    g_failure.clear();
  }
  // Submits without waiting and cancels once the search thread runs it
  // (before that the cancel is refused with 72).
  int SubmitAndCancel(const Endless& c, int wait) {
    const int fp = zem_result_Query(r, c.script, c.type, nullptr, 0);
    EXPECT_GT(fp, 0) << c.name;
    while (zem_result_CancelSearch(r, fp, wait) != 1) {
      EXPECT_EQ(zem_GetLastError(e), 72) << c.name;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return fp;
  }
  void ExpectWordSearchRuns(const std::string& what) {
    Watchdog d("the search after " + what, 20000);
    ASSERT_TRUE(Run(r, "txt", 0)) << what;
    EXPECT_EQ(Ids(r), words) << what;
  }
  zem_result* r = nullptr;
  std::vector<zem::FileId> words;
};

TEST_F(LuaSearchStops, AWaitingCancelReturnsOnceTheScriptStopped) {
  for (const Endless& c : kEndless) {
    {
      Watchdog d(std::string("waiting cancel: ") + c.name, 20000);
      const int fp = SubmitAndCancel(c, 1);
      // Returned: the search has ended, its fingerprint is completed.
      EXPECT_EQ(zem_result_IsCompleted(r, fp), 1) << c.name;
      EXPECT_EQ(zem_result_CancelSearch(r, fp, 1), 0) << c.name;
    }
    ExpectWordSearchRuns(c.name);
  }
}

TEST_F(LuaSearchStops, ACancelWithoutWaitingEndsTheSearch) {
  for (const Endless& c : kEndless) {
    {
      Watchdog d(std::string("cancel: ") + c.name, 20000);
      const int fp = SubmitAndCancel(c, 0);
      while (zem_result_IsCompleted(r, fp) != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ExpectWordSearchRuns(c.name);
  }
}

// A caller waiting inside zem_result_Query has no fingerprint yet: another
// thread reads it and cancels; the waiting call returns.
TEST_F(LuaSearchStops, AQueryWaitingForAnEndlessScriptReturnsWhenCancelled) {
  for (const Endless& c : kEndless) {
    Watchdog d(std::string("waiting query: ") + c.name, 20000);
    const int before = zem_result_GetFingerprint(r);
    int returned = 0;
    std::thread caller([&] { returned = zem_result_Query(r, c.script, c.type, nullptr, 1); });
    int fp = 0;
    while ((fp = zem_result_GetFingerprint(r)) == before) std::this_thread::yield();
    while (zem_result_CancelSearch(r, fp, 1) != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    caller.join();
    EXPECT_EQ(returned, fp) << c.name;
    EXPECT_EQ(zem_result_IsCompleted(r, fp), 1) << c.name;
    ExpectWordSearchRuns(c.name);
  }
}

// With a budget the script ends by itself, at its top level too, and says
// why; a cancel says so too.
TEST_F(LuaSearchStops, TheBudgetEndsAnEndlessScriptWithItsMessage) {
  for (const Endless& c : kEndless) {
    ClearFailure();
    const int64_t start = zem::TickCountMs();
    {
      Watchdog d(std::string("budget: ") + c.name, 20000);
      const int fp = zem_result_Query(r, c.script, c.type, "{\"Lua时间预算毫秒\": 100}", 0);
      ASSERT_GT(fp, 0) << c.name;
      while (zem_result_IsCompleted(r, fp) != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string failure = Failure();
    const std::string name = c.name;
    if (name.rfind("inside the filter", 0) == 0) {
      // A filter fails per file: the search itself completes.
      EXPECT_EQ(failure, "") << c.name;
    } else {
      EXPECT_NE(failure.find("Lua脚本执行超时"), std::string::npos) << c.name << ": " << failure;
    }
    EXPECT_LT(zem::TickCountMs() - start, 15000) << c.name;
    ExpectWordSearchRuns(c.name);
  }
}

}  // namespace
