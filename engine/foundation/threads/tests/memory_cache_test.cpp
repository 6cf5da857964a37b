// Tests of the memory cache: put/get renewal, replacement, expiry by the
// sweep, hashing and shard choice, and the sweeper thread's start and stop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/foundation/threads/memory_cache.h"

namespace zem {
namespace {

using duo_xian_cheng::rg_w_NeiCunHuanCunDuiXiang;

ByteBuffer Bytes(const char* s) { return ByteBuffer(s, s + std::strlen(s)); }

struct ClockAt {
  explicit ClockAt(int32_t s) { SetCacheClockForTesting(s); }
  ~ClockAt() { SetCacheClockForTesting(0); }
  void Set(int32_t s) { SetCacheClockForTesting(s); }
};

struct Expiry {
  int32_t reason;
  Text key;
  ByteBuffer value;
};

TEST(MemoryCache, KeyHash) {
  EXPECT_EQ(CacheKeyHash(L""), 0);
  EXPECT_EQ(CacheKeyHash(L"a"), 97);
  EXPECT_EQ(CacheKeyHash(L"ab"), (97 * 5 + 98) | 1);
  // Wrapping arithmetic, then the top bit dropped.
  const Text longKey(40, L'\xFFFF');
  uint32_t h = 0;
  for (wchar_t u : longKey) h = h * 5u + uint16_t(u);
  EXPECT_EQ(CacheKeyHash(longKey), int32_t((h | 1u) & 0x7FFFFFFFu));
}

TEST(MemoryCache, PutReplacesKeepingTheExpiry) {
  ClockAt clock(1000);
  rg_w_NeiCunHuanCunDuiXiang cache;
  cache.Reconfigure(1, 60);
  std::vector<Expiry> seen;
  cache.ItemExpiredEvent.Set([&](rg_w_NeiCunHuanCunDuiXiang&, int32_t reason, const Text& k, const ByteBuffer& v) {
    seen.push_back({reason, k, v});
    return 0;
  });
  cache.Put(L"k", Bytes("v1"));
  clock.Set(1030);
  cache.Put(L"k", Bytes("v2"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].reason, kCacheReplaced);
  EXPECT_EQ(seen[0].value, Bytes("v1"));
  EXPECT_EQ(cache.shard(0).ItemCount(), 1);
  // Not renewed by the replacement: gone at the first sweep at 1060.
  clock.Set(1060);
  cache.SweepCache();
  EXPECT_FALSE(cache.Contains(L"k"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].reason, kCacheExpired);
  EXPECT_EQ(seen[1].value, Bytes("v2"));
}

TEST(MemoryCache, ReadingRenewsContainsDoesNot) {
  ClockAt clock(5000);
  rg_w_NeiCunHuanCunDuiXiang cache;
  cache.Reconfigure(1, 60);
  EXPECT_EQ(cache.Get(L"missing"), ByteBuffer());
  EXPECT_FALSE(cache.Contains(L"missing"));
  cache.Put(L"a", Bytes("A"));
  cache.Put(L"b", Bytes("B"));
  clock.Set(5059);
  EXPECT_EQ(cache.Get(L"a"), Bytes("A"));  // renewed to 5119
  EXPECT_TRUE(cache.Contains(L"b"));       // not renewed
  clock.Set(5060);
  cache.SweepCache();
  EXPECT_TRUE(cache.Contains(L"a"));
  EXPECT_FALSE(cache.Contains(L"b"));
  EXPECT_EQ(cache.shard(0).nextCheckTime.load(), 5119);
  cache.SweepCache();  // same second: nothing
  clock.Set(5119);
  cache.SweepCache();
  EXPECT_FALSE(cache.Contains(L"a"));
}

TEST(MemoryCache, HandlerCanKeepAnItem) {
  ClockAt clock(100);
  rg_w_NeiCunHuanCunDuiXiang cache;
  cache.Reconfigure(1, 10);
  cache.ItemExpiredEvent.Set([](rg_w_NeiCunHuanCunDuiXiang&, int32_t reason, const Text&, const ByteBuffer&) {
    return reason == kCacheExpired ? 1 : 0;
  });
  cache.Put(L"keep", Bytes("x"));
  clock.Set(200);
  cache.SweepCache();
  EXPECT_TRUE(cache.Contains(L"keep"));
}

TEST(MemoryCache, EmptyKeySameHashKeysAndShards) {
  rg_w_NeiCunHuanCunDuiXiang cache;
  EXPECT_EQ(cache.shardCount(), 2000);
  EXPECT_EQ(cache.ShardOf(L""), 0);
  cache.Put(L"", Bytes("empty"));
  EXPECT_EQ(cache.Get(L""), Bytes("empty"));
  EXPECT_EQ(cache.shard(0).ItemCount() >= 1, true);
  // Two keys with one hash: 5·'a' + 'f' = 5·'b' + 'a'.
  ASSERT_EQ(CacheKeyHash(L"af"), CacheKeyHash(L"ba"));
  rg_w_NeiCunHuanCunDuiXiang one;
  one.Reconfigure(1, 60);
  one.Put(L"af", Bytes("1"));
  one.Put(L"ba", Bytes("2"));
  EXPECT_EQ(one.Get(L"af"), Bytes("1"));
  EXPECT_EQ(one.Get(L"ba"), Bytes("2"));
  EXPECT_EQ(one.shard(0).ItemCount(), 2);
}

TEST(MemoryCache, ApproximateBytesAndDestructionOffersItems) {
  std::vector<Expiry> seen;
  {
    rg_w_NeiCunHuanCunDuiXiang cache;
    cache.Reconfigure(1, 60);
    cache.Put(L"abc", Bytes("12345"));
    cache.Put(L"de", Bytes(""));
    // 16 bytes per item for the arrays, plus 2·length + 3 and 4 + value bytes.
    EXPECT_EQ(cache.ApproximateBytes(), 2 * 16 + (6 + 3 + 4 + 5) + (4 + 3 + 4 + 0));
    cache.ItemExpiredEvent.Set([&](rg_w_NeiCunHuanCunDuiXiang&, int32_t r, const Text& k, const ByteBuffer& v) {
      seen.push_back({r, k, v});
      return 0;
    });
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].reason, kCacheDestroyed);
  EXPECT_EQ(seen[0].key, L"de");  // last to first
  EXPECT_EQ(seen[1].key, L"abc");
}

TEST(MemoryCache, SweeperStartsWithTheFirstCacheAndStopsWithTheLast) {
  ASSERT_FALSE(duo_xian_cheng::CacheSweeperRunning());
  const int32_t started = duo_xian_cheng::CacheSweepersStarted();
  auto a = std::make_unique<rg_w_NeiCunHuanCunDuiXiang>();
  EXPECT_TRUE(duo_xian_cheng::CacheSweeperRunning());
  auto b = std::make_unique<rg_w_NeiCunHuanCunDuiXiang>();
  EXPECT_EQ(duo_xian_cheng::CacheSweepersStarted(), started + 1);
  a.reset();
  EXPECT_TRUE(duo_xian_cheng::CacheSweeperRunning());
  b.reset();  // returns only after the sweeper ended
  EXPECT_FALSE(duo_xian_cheng::CacheSweeperRunning());
  // A new cache starts a new sweeper.
  auto c = std::make_unique<rg_w_NeiCunHuanCunDuiXiang>();
  EXPECT_TRUE(duo_xian_cheng::CacheSweeperRunning());
  EXPECT_EQ(duo_xian_cheng::CacheSweepersStarted(), started + 2);
  c.reset();
  EXPECT_FALSE(duo_xian_cheng::CacheSweeperRunning());
}

TEST(MemoryCache, TheSweeperThreadExpiresItems) {
  rg_w_NeiCunHuanCunDuiXiang cache;
  cache.Reconfigure(4, 1);
  cache.Put(L"short", Bytes("x"));
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {  // up to 10 s
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    gone = !cache.Contains(L"short");
  }
  EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace zem
