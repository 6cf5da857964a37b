// Memory pools: large blocks of committed pages cut into equal slots, for the
// millions of small records of the file database. A request is served by the
// fullest block whose slot size fits best within a slack factor; requests the
// blocks cannot serve go to the system heap, and Free sends such addresses
// back there, so users never need to know where an address came from.
// Blocks are added on demand through the needBlock event and released only
// all together (Clear, destruction).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/threads/event_slot.h"
#include "engine/foundation/threads/plain_mutex.h"
#include "engine/foundation/memory/bits.h"

namespace zem {
namespace rg_TolvarMoKuai_NeiCun {

// One block: slotCount slots of slotSize bytes from AllocPages.
class rg_NeiCunKuaiDuiXiangLei {
 public:
  rg_NeiCunKuaiDuiXiangLei() = default;
  ~rg_NeiCunKuaiDuiXiangLei() { Release(); }
  rg_NeiCunKuaiDuiXiangLei(const rg_NeiCunKuaiDuiXiangLei&) = delete;
  rg_NeiCunKuaiDuiXiangLei& operator=(const rg_NeiCunKuaiDuiXiangLei&) = delete;

  // Takes count x slotSize bytes of pages (rounding to pages may add slots).
  // false when the product exceeds int32 or the pages cannot be had.
  bool Init(int32_t count, int32_t slotSize);
  // Returns the memory; the block then has no slots.
  void Release();

  // One free slot: the one after the slot handed out or freed last (next
  // fit), else the lowest free slot; 0 when none fits or none is free.
  int64_t AllocSlot(int32_t size);
  // Slot index of an address that starts a slot in use, else -1.
  int32_t SlotInUse(int64_t address) const;
  void FreeSlot(int32_t slot);
  // Gives back the whole pages past the last slot in use; the slots that
  // stay keep their addresses. The bytes given back (0 for a block with no
  // slot in use: the pool drops such a block whole).
  int64_t TrimTail();
  bool Contains(int64_t address) const { return address >= base && address < end; }

  // Fills the block with slots of slotSize in [from, to), a run of pages it
  // shares with other blocks, the first `used` of them in use.
  void InitShared(int64_t from, int64_t to, int32_t size, int32_t used, bool first);

  int32_t threadSafe = 0;  // 1: own operations take `lock` (pool blocks: 0)
  // 0: the block's own pages; 1: the first block of a shared run (it frees
  // the run); 2: a later block of one.
  int32_t shared = 0;
  rg_TolvarMoKuai_SuanFa::BitAyyay occupancy;  // 1 = slot in use
  PlainMutex lock;
  int64_t base = 0;
  int64_t end = 0;
  int32_t slotSize = 0;
  int32_t slotCount = 0;
  int32_t freeCount = 0;
  int32_t lastSlot = -1;

 private:
  int64_t AllocSlotLocked(int32_t size);
};

class rg_NeiCunChiDuiXiangLei {
 public:
  // (the pool, requester's location, requested size, out slot count, out
  // slot size) -> 1 to add a block of that many slots of that size.
  using NeedBlockHandler = int32_t(rg_NeiCunChiDuiXiangLei&, const wchar_t* location, int32_t size,
                                   int32_t& slotCount, int32_t& slotSize);
  static constexpr int32_t kMinLargestSlot = 2048;

  rg_NeiCunChiDuiXiangLei() = default;  // Construct: empty, thread-safe
  ~rg_NeiCunChiDuiXiangLei();           // Destruct: Clear
  rg_NeiCunChiDuiXiangLei(const rg_NeiCunChiDuiXiangLei&) = delete;
  rg_NeiCunChiDuiXiangLei& operator=(const rg_NeiCunChiDuiXiangLei&) = delete;

  // 1 on success (also when heapOnly), 0 for bad arguments or no memory.
  int32_t AddBlock(int32_t count, int32_t slotSize);
  // A new block whose first `count` slots of `slotSize` bytes are in use at
  // once (a bulk load that knows how many records of each size it makes):
  // slot i is at the result + i * slotSize and goes back through Free like
  // any other. Null for bad arguments, no memory or a heap-only pool.
  void* AddFilledBlock(int32_t count, int32_t slotSize);
  // AddFilledBlock for n sizes at once in one run of pages: block i holds
  // counts[i] slots of sizes[i] bytes, all in use, from bases[i] (null for a
  // count of 0); it starts where the one before ends, at an 8-byte boundary,
  // and the last one's slots reach the run's end (the rest are free slots).
  // No page rest per size; the blocks go only together (Clear), trims leave
  // them alone. False for bad arguments, no memory or a heap-only pool
  // (nothing is added then).
  bool AddFilledBlocks(const int32_t* counts, const int32_t* sizes, int32_t n, void** bases);
  // A slot or heap memory of at least size bytes; null for size <= 0 (shown
  // in a message box naming `location`) or when even the heap has none.
  // `hint` is accepted and not used; the engine passes a slack of 2.0.
  void* Alloc(const wchar_t* location, int32_t size, int32_t hint = 0, double slack = 2.0);
  // 1 when the address was a slot of a block, 0 otherwise (heap memory is
  // returned to the heap; an address inside a block that starts no slot in
  // use is left alone).
  int32_t Free(void* address);
  // The end of a bulk fill: every block gives back the pages past its last
  // slot in use, and a block with none in use goes whole (blocks that share
  // pages stay as they are). Freed slots below a block's last one in use stay
  // as room. The bytes given back.
  int64_t TrimFreeTails();
  int64_t FreeBytes() const;
  // Bytes of the slots in use (0: no address of a block is held).
  int64_t UsedSlotBytes() const;
  int64_t ReservedBytes() const;
  void Clear();

  int32_t largestSlotSize() const { return largestSlotSize_; }
  int32_t blockCount() const;
  void SetHeapOnly(bool on) { heapOnly_ = on ? 1 : 0; }
  // 0: the caller serialises every access and the pool takes no lock.
  void SetThreadSafe(bool on) { threadSafe_ = on ? 1 : 0; }

  EventSlot<NeedBlockHandler> needBlock;

  // A plain need-block policy of the owner: (context, requested size, out slot
  // size, out slot count) -> true to add a block. BindBlockPolicy sets
  // needBlock to call it; a null policy clears the binding (the owner does so
  // before it goes away).
  using BlockPolicy = bool (*)(const void* context, int32_t size, int32_t* slotSize, int32_t* slotCount);
  void BindBlockPolicy(BlockPolicy policy, const void* context);

 private:
  // Takes an initialised block into both lists, under the pool lock.
  void InsertBlock(std::unique_ptr<rg_NeiCunKuaiDuiXiangLei> block);
  void LockIf() const {
    if (threadSafe_) lock_.Lock();
  }
  void UnlockIf() const {
    if (threadSafe_) lock_.Unlock();
  }

  mutable PlainMutex lock_;
  int32_t largestSlotSize_ = kMinLargestSlot;
  int32_t heapOnly_ = 0;
  int32_t threadSafe_ = 1;
  // Sorted by slot size; equal sizes keep the order they were added in.
  std::vector<std::unique_ptr<rg_NeiCunKuaiDuiXiangLei>> blocks_;
  // The same blocks sorted by base address: Free finds an address's block by
  // binary search instead of walking every block (blocks never overlap).
  std::vector<rg_NeiCunKuaiDuiXiangLei*> byAddress_;
  // The blocks of one slot size, blocks_[begin, begin + count), and how many
  // of them have a free slot: Alloc passes over sizes whose blocks are all
  // full without touching them (a fill keeps dozens of full blocks a size).
  struct SizeRun {
    int32_t slotSize;
    int32_t begin;
    int32_t count;
    int32_t withRoom;
  };
  std::vector<SizeRun> runs_;
  SizeRun* RunOf(int32_t slotSize);
  // runs_ anew from blocks_ (after blocks went or lost slots).
  void RebuildRuns();
};

}  // namespace rg_TolvarMoKuai_NeiCun
}  // namespace zem
