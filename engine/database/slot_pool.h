// A memory pool of equal-sized slots in page-allocated blocks, with a
// need-block policy chosen by its owner (how many slots of which size a new
// block gets, or none: the request then goes to the general heap). A private
// stand-in for the foundation kit's memory pool. Freed slots go on one free
// list per slot size; blocks are released only all together.
// Free() must be given the size the slot was requested with, so the pool can
// tell pooled slots from heap ones without a header.
#pragma once
#include <cstdint>
#include <atomic>
#include <thread>
#include <vector>

namespace zem::db {

class SlotPool {
 public:
  // Answers a request of `size` bytes: true with the slot size (>= size) and
  // the slot count of a new block, false for the general heap.
  using BlockPolicy = bool (*)(const void* context, int32_t size, int32_t* slotSize, int32_t* slotCount);

  SlotPool(BlockPolicy policy, const void* context) : policy_(policy), context_(context) {}
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;
  ~SlotPool();

  void* Alloc(int32_t size);
  void Free(void* p, int32_t size);
  // Releases every block (slots handed out become invalid). Heap slots still
  // handed out are the caller's to free first.
  void ReleaseAll();
  // Bytes of all blocks.
  int64_t BlockBytes() const;
  // Bytes of the blocks not handed out: freed slots waiting for reuse and
  // the untouched rest of each size's newest block.
  int64_t SpareBytes() const;

 private:
  struct Block {
    uint8_t* memory;
    int64_t bytes;
  };
  struct SizeClass {
    void* freeList = nullptr;   // slots linked through their first 8 bytes
    uint8_t* bumpNext = nullptr;  // untouched part of the newest block
    uint8_t* bumpEnd = nullptr;
  };
  bool SlotSizeFor(int32_t size, int32_t* slotSize, int32_t* slotCount) const;

  BlockPolicy policy_;
  const void* context_;
  // A spin lock: the pool is used almost always by one thread at a time
  // (the writer); an uncontended std::mutex costs a call per name here.
  class SpinLock {
   public:
    void lock() {
      while (flag_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    void unlock() { flag_.clear(std::memory_order_release); }

   private:
    std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
  };
  mutable SpinLock mutex_;
  std::vector<Block> blocks_;
  std::vector<SizeClass> classes_;  // indexed by slot size / 8
  int64_t blockBytes_ = 0;
  int64_t freeListBytes_ = 0;  // slots on the free lists
};

}  // namespace zem::db
