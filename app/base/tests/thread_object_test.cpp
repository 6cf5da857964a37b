// Per-thread objects: one per thread, kept across calls, destroyed when the
// thread ends (also for threads that end while others still use theirs).
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/base/thread_object.h"

namespace {

std::atomic<int> g_alive{0};

struct Counted {
  Counted() { g_alive.fetch_add(1); }
  ~Counted() { g_alive.fetch_sub(1); }
  std::map<std::wstring, std::string> memo;
};

ZemThreadObject<Counted> tCounted;
ZemThreadObject<std::vector<int>> tNumbers;

TEST(ThreadObject, OnePerThreadAndDestroyedWhenTheThreadEnds) {
  Counted& mine = tCounted.Get();
  mine.memo[L"main"] = "kept";
  EXPECT_EQ(&tCounted.Get(), &mine);
  const int before = g_alive.load();
  std::vector<std::thread> threads;
  std::atomic<int> shared{0};
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&, t] {
      Counted& c = tCounted.Get();
      if (&c == &mine) shared.fetch_add(1);
      for (int i = 0; i < 200; ++i) c.memo[std::wstring(40, wchar_t(L'a' + i % 26)) + std::to_wstring(t)] = "x";
      tNumbers.Get().assign(1000, t);
      if (tNumbers.Get()[999] != t || tCounted.Get().memo.size() != 26) shared.fetch_add(1);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(shared.load(), 0);
  EXPECT_EQ(g_alive.load(), before);  // every thread's object is gone
  EXPECT_EQ(tCounted.Get().memo.at(L"main"), "kept");
}

}  // namespace
