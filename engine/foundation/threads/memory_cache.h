// A key/value cache in memory: text keys, byte-buffer values, and a lifetime
// after which an item nobody read is dropped. Items are spread over shards,
// each with its own lock. One process-wide sweeper thread, started with the
// first cache and stopped (and waited for) by the destruction of the last,
// drops expired items once a second. The engine's icon cache is the user.
//
// Times are on the cache clock (cache_registry.h): whole seconds since
// 2017-07-05 07:54:38 UTC.
// Lock order: the registry lock (held by the sweeper for a whole pass)
// before a shard lock. An ItemExpiredEvent handler runs with the shard lock
// (and, from the sweeper, the registry lock) held; it must not create or
// destroy caches.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/threads/cache_registry.h"
#include "engine/foundation/threads/event_slot.h"
#include "engine/foundation/threads/plain_mutex.h"
#include "engine/foundation/types.h"

namespace zem {

// Reasons passed to ItemExpiredEvent.
constexpr int32_t kCacheExpired = 0;    // lifetime ran out (sweeper)
constexpr int32_t kCacheDestroyed = 1;  // the shard is being destroyed
constexpr int32_t kCacheReplaced = 3;   // Put of the same key

// Σ unit·5^(n−i) in wrapping uint32, then OR 1, AND 0x7FFFFFFF; "" gives 0.
int32_t CacheKeyHash(const Text& key);

namespace duo_xian_cheng {

class rg_w_NeiCunHuanCunDuiXiang;

// One shard: parallel arrays in insertion order, scanned linearly.
class rg_HuanCunShuJu4 {
 public:
  rg_HuanCunShuJu4(rg_w_NeiCunHuanCunDuiXiang& owner, int32_t lifetimeSeconds);
  // Offers every item, last to first, with reason 1, then frees them.
  ~rg_HuanCunShuJu4();
  rg_HuanCunShuJu4(const rg_HuanCunShuJu4&) = delete;
  rg_HuanCunShuJu4& operator=(const rg_HuanCunShuJu4&) = delete;

  int32_t Put(const Text& key, const ByteBuffer& value);
  // The value (reading renews the item); empty when not cached.
  ByteBuffer Get(const Text& key);
  bool Contains(const Text& key);
  // With the lock held: index of the key or -1.
  int32_t FindIndex(int32_t hash, const Text& key) const;
  // With the lock held: raises ItemExpiredEvent; removes the item unless the
  // handler answers 1.
  void ExpireItem(int32_t reason, int32_t index);
  int64_t ApproximateBytes();
  // One sweep of this shard at `now` (registry lock held by the caller).
  void Sweep(int32_t now);
  int32_t ItemCount();

  std::atomic<int32_t> nextCheckTime{0};
  int32_t lifetimeSeconds = 1800;

 private:
  rg_w_NeiCunHuanCunDuiXiang& owner_;
  CriticalSection lock_;  // re-entrant: a handler may read the cache
  std::vector<int32_t> hashCodes_;
  std::vector<Text> keys_;
  std::vector<ByteBuffer> values_;
  std::vector<int32_t> expiryTimes_;
};

class rg_w_NeiCunHuanCunDuiXiang {
 public:
  // (the cache, reason, key, value) -> 1 keeps the item.
  using ItemExpiredHandler = int32_t(rg_w_NeiCunHuanCunDuiXiang&, int32_t reason, const Text& key,
                                     const ByteBuffer& value);
  static constexpr int32_t kDefaultShards = 2000;
  static constexpr int32_t kDefaultLifetime = 1800;

  rg_w_NeiCunHuanCunDuiXiang();
  // Leaves the registry (stopping and awaiting the sweeper when this was the
  // last cache), then destroys the shards.
  ~rg_w_NeiCunHuanCunDuiXiang();
  rg_w_NeiCunHuanCunDuiXiang(const rg_w_NeiCunHuanCunDuiXiang&) = delete;
  rg_w_NeiCunHuanCunDuiXiang& operator=(const rg_w_NeiCunHuanCunDuiXiang&) = delete;

  // Right after construction, before any use: fresh shards and lifetime.
  void Reconfigure(int32_t shardCount, int32_t lifetimeSeconds);

  int32_t Put(const Text& key, const ByteBuffer& value);
  ByteBuffer Get(const Text& key);
  bool Contains(const Text& key);
  int32_t ShardOf(const Text& key) const;
  int32_t shardCount() const { return int32_t(shards_.size()); }
  rg_HuanCunShuJu4& shard(int32_t i) { return *shards_[size_t(i)]; }
  int32_t lifetimeSeconds() const { return lifetimeSeconds_; }
  // Sum of the shards' ApproximateBytes.
  int64_t ApproximateBytes();
  // One sweep (what the sweeper runs every second): at most one per second.
  void SweepCache();

  EventSlot<ItemExpiredHandler> ItemExpiredEvent;

 private:
  std::vector<std::unique_ptr<rg_HuanCunShuJu4>> shards_;
  std::atomic<int32_t> lastSweepTime_{0};
  int32_t lifetimeSeconds_ = kDefaultLifetime;
};

}  // namespace duo_xian_cheng
}  // namespace zem
