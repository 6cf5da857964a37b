// Memory cache logic: hashing, shard choice, put/get/expire and the sweep.
#include "engine/foundation/threads/memory_cache.h"

#include "engine/foundation/text/text_utils.h"

namespace zem {

int32_t CacheKeyHash(const Text& key) {
  if (key.empty()) return 0;
  uint32_t h = 0;
  for (wchar_t u : key) h = h * 5u + uint16_t(u);
  return int32_t((h | 1u) & 0x7FFFFFFFu);
}

namespace duo_xian_cheng {

// ---- shard ----

rg_HuanCunShuJu4::rg_HuanCunShuJu4(rg_w_NeiCunHuanCunDuiXiang& owner, int32_t lifetime)
    : lifetimeSeconds(lifetime), owner_(owner) {
  nextCheckTime.store(CacheClockNow() + lifetime);
}

rg_HuanCunShuJu4::~rg_HuanCunShuJu4() {
  CriticalSectionGuard g(lock_);
  for (int32_t i = int32_t(keys_.size()) - 1; i >= 0; --i) ExpireItem(kCacheDestroyed, i);
}

int32_t rg_HuanCunShuJu4::FindIndex(int32_t hash, const Text& key) const {
  for (size_t i = 0; i < hashCodes_.size(); ++i)
    if (hashCodes_[i] == hash && keys_[i] == key) return int32_t(i);
  return -1;
}

void rg_HuanCunShuJu4::ExpireItem(int32_t reason, int32_t i) {
  if (i < 0 || size_t(i) >= keys_.size()) return;
  if (owner_.ItemExpiredEvent.Raise(0, owner_, reason, keys_[size_t(i)], values_[size_t(i)]) == 1) return;
  // The handler may have changed the shard (the lock is re-entrant).
  if (size_t(i) >= keys_.size()) return;
  hashCodes_.erase(hashCodes_.begin() + i);
  keys_.erase(keys_.begin() + i);
  values_.erase(values_.begin() + i);
  expiryTimes_.erase(expiryTimes_.begin() + i);
}

int32_t rg_HuanCunShuJu4::Put(const Text& key, const ByteBuffer& value) {
  const int32_t hash = CacheKeyHash(key);
  const int32_t now = CacheClockNow();
  CriticalSectionGuard g(lock_);
  const int32_t i = FindIndex(hash, key);
  int32_t expiry = now + lifetimeSeconds;
  if (i >= 0) {
    expiry = expiryTimes_[size_t(i)];  // a replacement keeps the old expiry
    ExpireItem(kCacheReplaced, i);
  }
  hashCodes_.push_back(hash);
  keys_.push_back(key);
  values_.push_back(value);
  expiryTimes_.push_back(expiry);
  return 1;
}

ByteBuffer rg_HuanCunShuJu4::Get(const Text& key) {
  const int32_t hash = CacheKeyHash(key);
  const int32_t now = CacheClockNow();
  CriticalSectionGuard g(lock_);
  const int32_t i = FindIndex(hash, key);
  if (i < 0) return ByteBuffer();
  expiryTimes_[size_t(i)] = now + lifetimeSeconds;
  return values_[size_t(i)];
}

bool rg_HuanCunShuJu4::Contains(const Text& key) {
  const int32_t hash = CacheKeyHash(key);
  CriticalSectionGuard g(lock_);
  return FindIndex(hash, key) >= 0;
}

int32_t rg_HuanCunShuJu4::ItemCount() {
  CriticalSectionGuard g(lock_);
  return int32_t(keys_.size());
}

int64_t rg_HuanCunShuJu4::ApproximateBytes() {
  CriticalSectionGuard g(lock_);
  const int64_t n = int64_t(keys_.size());
  int64_t sum = (n * 4) / 4 * 4 + (n * 4) / 4 * 4 + 8 * n;
  for (size_t i = 0; i < keys_.size(); ++i) sum += 2 * int64_t(keys_[i].size()) + 3 + 4 + int64_t(values_[i].size());
  return sum;
}

void rg_HuanCunShuJu4::Sweep(int32_t now) {
  if (now < nextCheckTime.load()) return;
  int32_t next = nextCheckTime.load();
  int32_t best = 0x7FFFFFFF;
  {
    CriticalSectionGuard g(lock_);
    for (int32_t i = int32_t(keys_.size()) - 1; i >= 0; --i) {
      if (size_t(i) >= keys_.size()) continue;
      const int32_t expiry = expiryTimes_[size_t(i)];
      if (now < expiry) {
        if (expiry - now < best) {
          best = expiry - now;
          next = expiry;
        }
      } else {
        ExpireItem(kCacheExpired, i);
      }
    }
  }
  nextCheckTime.store(next);
}

// ---- cache ----

rg_w_NeiCunHuanCunDuiXiang::rg_w_NeiCunHuanCunDuiXiang() {
  shards_.reserve(kDefaultShards);
  for (int32_t i = 0; i < kDefaultShards; ++i)
    shards_.push_back(std::make_unique<rg_HuanCunShuJu4>(*this, kDefaultLifetime));
  CacheRegistryAdd(this, [](rg_w_NeiCunHuanCunDuiXiang* cache) { cache->SweepCache(); });
}

rg_w_NeiCunHuanCunDuiXiang::~rg_w_NeiCunHuanCunDuiXiang() {
  CacheRegistryRemove(this);  // no sweep runs on this cache after this
  shards_.clear();
  ItemExpiredEvent.Clear();
}

void rg_w_NeiCunHuanCunDuiXiang::Reconfigure(int32_t shardCount, int32_t lifetime) {
  if (shardCount < 1) shardCount = 1;
  std::vector<std::unique_ptr<rg_HuanCunShuJu4>> fresh;
  fresh.reserve(size_t(shardCount));
  for (int32_t i = 0; i < shardCount; ++i) fresh.push_back(std::make_unique<rg_HuanCunShuJu4>(*this, lifetime));
  // The sweeper may be walking the shards: swap them under the registry lock.
  CacheRegistryLocked([&] {
    shards_.swap(fresh);
    lifetimeSeconds_ = lifetime;
  });
}

int32_t rg_w_NeiCunHuanCunDuiXiang::ShardOf(const Text& key) const {
  if (key.empty() || shards_.empty()) return 0;
  return int32_t(TextCrc32(key) % uint32_t(shards_.size()));
}

int32_t rg_w_NeiCunHuanCunDuiXiang::Put(const Text& key, const ByteBuffer& value) {
  return shards_[size_t(ShardOf(key))]->Put(key, value);
}

ByteBuffer rg_w_NeiCunHuanCunDuiXiang::Get(const Text& key) { return shards_[size_t(ShardOf(key))]->Get(key); }

bool rg_w_NeiCunHuanCunDuiXiang::Contains(const Text& key) { return shards_[size_t(ShardOf(key))]->Contains(key); }

int64_t rg_w_NeiCunHuanCunDuiXiang::ApproximateBytes() {
  int64_t sum = 0;
  for (auto& s : shards_) sum += s->ApproximateBytes();
  return sum;
}

void rg_w_NeiCunHuanCunDuiXiang::SweepCache() {
  const int32_t now = CacheClockNow();
  if (now == lastSweepTime_.load()) return;
  for (auto& s : shards_) s->Sweep(now);
  lastSweepTime_.store(now);
}

}  // namespace duo_xian_cheng
}  // namespace zem
