// Per-thread scratch objects: one object per thread and slot, kept across
// uses, destroyed when the thread ends (without a hang), many threads at once.
#include "engine/foundation/threads/thread_scratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int32_t> g_alive{0};

struct Counted {
  Counted() { g_alive.fetch_add(1); }
  ~Counted() { g_alive.fetch_sub(1); }
  std::vector<char> bytes;
};

zem::ThreadScratch<Counted> tCounted;
zem::ThreadScratch<std::string> tText;

TEST(ThreadScratch, OneObjectPerThreadKeptAcrossUses) {
  Counted& a = tCounted.Get();
  a.bytes.assign(98301, 'x');
  EXPECT_EQ(&tCounted.Get(), &a);
  EXPECT_EQ(tCounted.Get().bytes.size(), 98301u);
  Counted* other = nullptr;
  std::thread([&] { other = &tCounted.Get(); }).join();
  EXPECT_NE(other, &a);
  // A factory runs on first use only.
  int made = 0;
  static zem::ThreadScratch<std::string> tMade;
  EXPECT_EQ(tMade.Get([&] { ++made; return new std::string("first"); }), "first");
  EXPECT_EQ(tMade.Get([&] { ++made; return new std::string("second"); }), "first");
  EXPECT_EQ(made, 1);
}

TEST(ThreadScratch, ObjectsOfEndingThreadsAreDestroyed) {
  const int32_t aliveBefore = g_alive.load();
  const int64_t destroyedBefore = zem::ThreadScratchDestroyedCount();
  std::vector<std::thread> threads;
  for (int i = 0; i < 32; ++i)
    threads.emplace_back([i] {
      tCounted.Get().bytes.resize(size_t(1000 + i));
      tText.Get() = std::to_string(i);
      EXPECT_EQ(zem::ThreadScratchLiveCount(), 2);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(g_alive.load(), aliveBefore) << "every ended thread's object was destroyed";
  EXPECT_EQ(zem::ThreadScratchDestroyedCount() - destroyedBefore, 64);
}

}  // namespace
