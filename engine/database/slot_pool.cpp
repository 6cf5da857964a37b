// Slot pool: size classes in steps of 8 bytes (a slot holds its free-list
// link), bump allocation inside the newest block of a class, free lists for
// returned slots.
#include "engine/database/slot_pool.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/database/page_memory.h"

namespace zem::db {

// Alloc and Free both send the request size through SlotSizeFor, so the policy has to answer alike
// for one size as long as its slots are out. A class is served from its free list first, then from
// the untouched part of its newest block, and only then from new pages. One spin lock guards the
// lists and the byte counts.
SlotPool::~SlotPool() { ReleaseAll(); }

bool SlotPool::SlotSizeFor(int32_t size, int32_t* slotSize, int32_t* slotCount) const {
  if (!policy_ || size < 1) return false;
  int32_t s = 0, n = 0;
  if (!policy_(context_, size, &s, &n) || n < 1) return false;
  if (s < size) s = size;
  // A request of 18 with a policy slot of 20 gives (20 + 7) & ~7 = 24, which is class 3.
  s = (s + 7) & ~7;  // room for the link, 8-byte steps
  *slotSize = s;
  *slotCount = n;
  return true;
}

void* SlotPool::Alloc(int32_t size) {
  int32_t slotSize = 0, slotCount = 0;
  std::lock_guard<SpinLock> lock(mutex_);
  if (!SlotSizeFor(size, &slotSize, &slotCount)) return std::malloc(size_t(size > 0 ? size : 1));
  const size_t cls = size_t(slotSize / 8);
  if (classes_.size() <= cls) classes_.resize(cls + 1);
  SizeClass& c = classes_[cls];
  if (c.freeList) {
    void* p = c.freeList;
    std::memcpy(&c.freeList, p, sizeof(void*));
    freeListBytes_ -= slotSize;
    return p;
  }
  // A block is an exact multiple of its slot size, so bumpNext ends right on bumpEnd and no tail
  // is lost when a new block takes over.
  if (c.bumpNext == nullptr || c.bumpNext + slotSize > c.bumpEnd) {
    const int64_t bytes = int64_t(slotSize) * slotCount;
    auto* memory = static_cast<uint8_t*>(AllocPages(size_t(bytes)));
    if (!memory) return nullptr;
    blocks_.push_back({memory, bytes});
    blockBytes_ += bytes;
    c.bumpNext = memory;
    c.bumpEnd = memory + bytes;
  }
  void* p = c.bumpNext;
  c.bumpNext += slotSize;
  return p;
}

void SlotPool::Free(void* p, int32_t size) {
  if (!p) return;
  int32_t slotSize = 0, slotCount = 0;
  std::lock_guard<SpinLock> lock(mutex_);
  if (!SlotSizeFor(size, &slotSize, &slotCount)) {
    std::free(p);
    return;
  }
  // The class exists already, because the Alloc that gave out this slot grew classes_ past it.
  SizeClass& c = classes_[size_t(slotSize / 8)];
  std::memcpy(p, &c.freeList, sizeof(void*));
  c.freeList = p;
  freeListBytes_ += slotSize;
}

void SlotPool::ReleaseAll() {
  std::lock_guard<SpinLock> lock(mutex_);
  for (const Block& b : blocks_) FreePages(b.memory);
  blocks_.clear();
  classes_.clear();
  blockBytes_ = 0;
  freeListBytes_ = 0;
}

int64_t SlotPool::BlockBytes() const {
  std::lock_guard<SpinLock> lock(mutex_);
  return blockBytes_;
}

int64_t SlotPool::SpareBytes() const {
  std::lock_guard<SpinLock> lock(mutex_);
  int64_t spare = freeListBytes_;
  // A class that was never used has two null pointers and adds 0.
  for (const SizeClass& c : classes_) spare += c.bumpEnd - c.bumpNext;
  return spare;
}

}  // namespace zem::db
