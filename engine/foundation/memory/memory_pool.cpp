// Memory pool logic: best-fit block choice within a slack factor, next-fit
// slots inside a block, and the system heap for everything else.
#include "engine/foundation/memory/memory_pool.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/foundation/memory/page_allocator.h"
#include "engine/foundation/message_box.h"

namespace zem::rg_TolvarMoKuai_NeiCun {
namespace {
// Serves small allocations from page-backed blocks and falls back to malloc. Alloc picks a size
// run, then a block in it, then a slot; Free goes the other way, from address to block to slot.
// Three views describe the same blocks and must change together under the pool lock: blocks_ owns
// them sorted by slot size, byAddress_ points to them by base, and runs_ summarises each slot
// size. Pages are obtained before the lock is taken, and whole blocks are released after it is
// dropped.
constexpr unsigned kIconError = 0x10;  // MB_ICONERROR
}

// ---- block ----

bool rg_NeiCunKuaiDuiXiangLei::Init(int32_t count, int32_t size) {
  // The product is checked in 64 bits, so the int32 multiplication passed to AllocPages below
  // cannot overflow.
  if (count <= 0 || size <= 0 || int64_t(count) * size > INT32_MAX) return false;
  int32_t actual = 0;
  void* memory = AllocPages(count * size, &actual);
  if (!memory) return false;
  // The old memory goes only once the new pages are in hand, so a failed Init leaves the block as
  // it was.
  Release();
  base = reinterpret_cast<int64_t>(memory);
  end = base + actual;
  slotSize = size;
  // Page rounding adds slots: 100 slots of 48 bytes need 4800 bytes, get 8192, and so become 170
  // slots.
  slotCount = freeCount = actual / size;
  lastSlot = -1;
  occupancy.Resize(slotCount, rg_TolvarMoKuai_SuanFa::BitResize::Clear);
  return true;
}

void rg_NeiCunKuaiDuiXiangLei::InitShared(int64_t from, int64_t to, int32_t size, int32_t used, bool first) {
  Release();
  base = from;
  end = to;
  slotSize = size;
  slotCount = int32_t((to - from) / size);
  freeCount = slotCount - used;
  lastSlot = used - 1;
  // Only the block marked 1 frees the run in Release. The others merely forget their addresses, so
  // blocks of one run can be destroyed in any order.
  shared = first ? 1 : 2;
  occupancy.Resize(slotCount, rg_TolvarMoKuai_SuanFa::BitResize::Clear);
  uint64_t* words = occupancy.words();
  std::fill(words, words + used / 64, ~uint64_t{0});
  // With used = 130, words 0 and 1 are full and word 2 gets (1 << 2) - 1 = 3. The test matters at
  // multiples of 64, where words[used / 64] may lie past the last word.
  if (used % 64) words[used / 64] = (uint64_t{1} << (used % 64)) - 1;
}

void rg_NeiCunKuaiDuiXiangLei::Release() {
  if (base && shared != 2) FreePages(reinterpret_cast<void*>(base));
  shared = 0;
  base = end = 0;
  slotSize = slotCount = freeCount = 0;
  lastSlot = -1;
  occupancy.Resize(0, rg_TolvarMoKuai_SuanFa::BitResize::Clear);
}

int64_t rg_NeiCunKuaiDuiXiangLei::AllocSlot(int32_t size) {
  // Pool blocks take this path, because the pool's own lock already covers the call.
  if (!threadSafe) return AllocSlotLocked(size);
  PlainMutexGuard g(lock);
  return AllocSlotLocked(size);
}

int64_t rg_NeiCunKuaiDuiXiangLei::AllocSlotLocked(int32_t size) {
  if (size <= 0 || size > slotSize || !base || freeCount == 0) return 0;
  // After a fill or a run of allocations the next slot is usually free, so one bit test replaces
  // the scan. Past the last slot the candidate wraps to 0.
  int32_t c = lastSlot + 1;
  if (c >= slotCount) c = 0;
  if (occupancy.Test(c)) {
    // First fit: the lowest free slot, a whole word at a time.
    const uint64_t* words = occupancy.words();
    const int32_t wordCount = (slotCount + 63) / 64;
    c = -1;
    for (int32_t w = 0; w < wordCount; ++w) {
      const uint64_t freeBits = ~words[w];
      if (!freeBits) continue;
      // If word 0 is full and word 1 ends in binary 0111, ctz gives 3 and the slot is 67.
      const int32_t i = w * 64 + __builtin_ctzll(freeBits);
      // Unused bits of the last word are 0 and look free, so the index is checked against
      // slotCount. This is the lowest free bit of all, so if it is out of range there is no free
      // slot and the scan can stop.
      if (i < slotCount) c = i;
      break;
    }
    if (c < 0) return 0;
  }
  occupancy.Set(c);
  --freeCount;
  lastSlot = c;
  return base + int64_t(c) * slotSize;
}

int32_t rg_NeiCunKuaiDuiXiangLei::SlotInUse(int64_t address) const {
  // A released block has base == end, so Contains fails first and the modulo never sees a slotSize
  // of 0.
  if (!Contains(address) || (address - base) % slotSize != 0) return -1;
  const int32_t slot = int32_t((address - base) / slotSize);
  // The block's end can lie beyond its last whole slot. With 170 slots of 48 bytes in 8192, offset
  // 8160 divides evenly to slot 170, which does not exist.
  return slot < slotCount && occupancy.Test(slot) ? slot : -1;
}

// Does no checking of its own: the slot must come from SlotInUse, or freeCount would drift from
// the occupancy bits.
void rg_NeiCunKuaiDuiXiangLei::FreeSlot(int32_t slot) {
  occupancy.Clear(slot);
  ++freeCount;
  lastSlot = slot - 1;  // the next allocation reuses this slot first
}

int64_t rg_NeiCunKuaiDuiXiangLei::TrimTail() {
  if (!base || freeCount == 0) return 0;
  const uint64_t* words = occupancy.words();
  int32_t last = -1;
  // Scans words from the top for the highest set bit. If word 2 holds 3, clz is 62 and the last
  // used slot is 128 + 63 - 62 = 129.
  for (int32_t w = (slotCount + 63) / 64 - 1; w >= 0 && last < 0; --w)
    if (words[w]) last = w * 64 + 63 - __builtin_clzll(words[w]);
  if (last < 0) return 0;
  // With 48-byte slots and slot 99 the last in use, 4800 bytes round up to 8192 kept. 170 whole
  // slots fit there; a slot straddling the cut is given up too.
  const int64_t keep = (int64_t(last + 1) * slotSize + kPageSize - 1) / kPageSize * kPageSize;
  const int64_t drop = end - base - keep;
  if (drop <= 0 || !DecommitPages(reinterpret_cast<void*>(base + keep), int32_t(drop))) return 0;
  const int32_t slots = int32_t(keep / slotSize);
  // Every slot cut off was free, since all lie above the last one in use, so the same number
  // leaves both counts.
  freeCount -= slotCount - slots;
  slotCount = slots;
  end = base + keep;
  // The next-fit position may point into the pages just given back; -1 restarts it at slot 0.
  if (lastSlot >= slotCount) lastSlot = -1;
  return drop;
}

// ---- pool ----

rg_NeiCunChiDuiXiangLei::~rg_NeiCunChiDuiXiangLei() {
  Clear();
  needBlock.Clear();
}

// Enters the block into all three views in one locked step. Its occupancy and freeCount must be
// final by now, because other threads can allocate from it as soon as the lock is released.
void rg_NeiCunChiDuiXiangLei::InsertBlock(std::unique_ptr<rg_NeiCunKuaiDuiXiangLei> block) {
  const int32_t slotSize = block->slotSize;
  LockIf();
  if (slotSize > largestSlotSize_) largestSlotSize_ = slotSize;
  const auto at = std::upper_bound(blocks_.begin(), blocks_.end(), slotSize,
                                   [](int32_t s, const auto& b) { return s < b->slotSize; });
  const auto place = std::upper_bound(byAddress_.begin(), byAddress_.end(), block->base,
                                      [](int64_t a, const rg_NeiCunKuaiDuiXiangLei* b) { return a < b->base; });
  // The raw pointer stays valid while blocks_ shifts its elements, since only the unique_ptr moves
  // and not the block.
  byAddress_.insert(place, block.get());
  // Index and room are read before the insert, which invalidates the iterator and empties `block`.
  const int32_t index = int32_t(at - blocks_.begin());
  const bool room = block->freeCount > 0;
  blocks_.insert(at, std::move(block));
  // The block went to the end of its size's run.
  auto run = std::lower_bound(runs_.begin(), runs_.end(), slotSize,
                              [](const SizeRun& r, int32_t s) { return r.slotSize < s; });
  if (run != runs_.end() && run->slotSize == slotSize) {
    ++run->count;
  } else {
    run = runs_.insert(run, SizeRun{slotSize, index, 1, 0});
  }
  run->withRoom += room ? 1 : 0;
  // Every later run starts one place further on. With 16-byte blocks at 0 and 1 and a 64-byte
  // block at 2, adding a 32-byte block gives it begin 2 and moves the 64-byte run to 3.
  for (auto later = run + 1; later != runs_.end(); ++later) ++later->begin;
  UnlockIf();
}

// The pointer is good only until runs_ next changes, so use it under the same hold of the pool
// lock.
rg_NeiCunChiDuiXiangLei::SizeRun* rg_NeiCunChiDuiXiangLei::RunOf(int32_t slotSize) {
  const auto run = std::lower_bound(runs_.begin(), runs_.end(), slotSize,
                                    [](const SizeRun& r, int32_t s) { return r.slotSize < s; });
  return run != runs_.end() && run->slotSize == slotSize ? &*run : nullptr;
}

// Needs blocks_ sorted by slot size, as each change of size between neighbours opens a new run.
void rg_NeiCunChiDuiXiangLei::RebuildRuns() {
  runs_.clear();
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const rg_NeiCunKuaiDuiXiangLei& b = *blocks_[i];
    if (runs_.empty() || runs_.back().slotSize != b.slotSize) runs_.push_back(SizeRun{b.slotSize, int32_t(i), 0, 0});
    ++runs_.back().count;
    runs_.back().withRoom += b.freeCount > 0 ? 1 : 0;
  }
}

int32_t rg_NeiCunChiDuiXiangLei::AddBlock(int32_t count, int32_t slotSize) {
  if (heapOnly_) return 1;
  if (count <= 0 || slotSize <= 0) return 0;
  auto block = std::make_unique<rg_NeiCunKuaiDuiXiangLei>();
  // The pages are taken outside the pool lock: other threads keep working.
  if (!block->Init(count, slotSize)) return 0;
  InsertBlock(std::move(block));
  return 1;
}

void* rg_NeiCunChiDuiXiangLei::AddFilledBlock(int32_t count, int32_t slotSize) {
  if (heapOnly_ || count <= 0 || slotSize <= 0) return nullptr;
  auto block = std::make_unique<rg_NeiCunKuaiDuiXiangLei>();
  if (!block->Init(count, slotSize)) return nullptr;
  // The first `count` occupancy bits, whole words first.
  uint64_t* words = block->occupancy.words();
  std::fill(words, words + count / 64, ~uint64_t{0});
  if (count % 64) words[count / 64] = (uint64_t{1} << (count % 64)) - 1;
  block->freeCount -= count;
  // The next allocation then takes the first spare slot, if page rounding left one.
  block->lastSlot = count - 1;
  // Read before the move, after which `block` is null.
  void* base = reinterpret_cast<void*>(block->base);
  InsertBlock(std::move(block));
  return base;
}

bool rg_NeiCunChiDuiXiangLei::AddFilledBlocks(const int32_t* counts, const int32_t* sizes, int32_t n, void** bases) {
  if (heapOnly_ || n <= 0 || !counts || !sizes || !bases) return false;
  // Each block's start (8-byte aligned) and the run's bytes.
  std::vector<int64_t> at(size_t(n) + 1, 0);
  int32_t last = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (counts[i] < 0 || sizes[i] <= 0) return false;
    // Counts {3, 2} with sizes {12, 16}: the first block ends at 36, so the second starts at 40. A
    // count of 0 takes no space and no alignment.
    const int64_t start = counts[i] > 0 ? (at[size_t(i)] + 7) / 8 * 8 : at[size_t(i)];
    at[size_t(i) + 1] = start + int64_t(counts[i]) * sizes[i];
    at[size_t(i)] = start;
    // Checked at every step, so the 64-bit running sum cannot overflow either.
    if (at[size_t(i) + 1] > INT32_MAX) return false;
    if (counts[i] > 0) last = i;
  }
  if (last < 0) return false;
  int32_t actual = 0;
  void* memory = AllocPages(int32_t(at[size_t(n)]), &actual);
  if (!memory) return false;
  const int64_t run = reinterpret_cast<int64_t>(memory);
  std::vector<std::unique_ptr<rg_NeiCunKuaiDuiXiangLei>> made;
  for (int32_t i = 0; i < n; ++i) {
    bases[i] = nullptr;
    if (counts[i] == 0) continue;
    auto block = std::make_unique<rg_NeiCunKuaiDuiXiangLei>();
    // A block reaches the next one's start; the last one the run's end.
    int32_t next = i + 1;
    while (next < n && counts[next] == 0) ++next;
    // The padding before the next start belongs to this block and may yield extra free slots:
    // three 1-byte slots followed by a start at 8 make 8 slots, 5 of them free.
    const int64_t to = i == last ? run + actual : run + at[size_t(next)];
    block->InitShared(run + at[size_t(i)], to, sizes[i], counts[i], made.empty());
    bases[i] = reinterpret_cast<void*>(block->base);
    made.push_back(std::move(block));
  }
  for (auto& block : made) InsertBlock(std::move(block));
  return true;
}

void* rg_NeiCunChiDuiXiangLei::Alloc(const wchar_t* location, int32_t size, int32_t /*hint*/, double slack) {
  if (size <= 0) {
    ShowMessageBox(L"申请大小不合法 (" + std::to_wstring(size) + L") !错误位置:\r\n\r\n" + (location ? location : L""),
                   kIconError, L"错误:");
    return nullptr;
  }
  if (heapOnly_) return std::malloc(size_t(size));
  int32_t limit = size;
  if (slack > 1.0) {
    const double l = double(size) * slack;
    // Converting a double outside the int32 range is undefined, so the limit is capped first. Size
    // 100 with slack 2.0 accepts slots of 100 to 200 bytes; a slack of 1.0 or less accepts only
    // the exact size.
    limit = l >= double(INT32_MAX) ? INT32_MAX : int32_t(l);
    if (limit < size) limit = INT32_MAX;
  }
  bool asked = false;
  for (;;) {
    // A cheap way past the lock for requests larger than any block added since the last Clear. The
    // value starts at 2048, so smaller requests do search.
    if (largestSlotSize_ >= size) {
      LockIf();
      // The smallest slot size that fits and has a free slot; in it the
      // block with the fewest free slots, the first of equals.
      auto run = std::lower_bound(runs_.begin(), runs_.end(), size,
                                  [](const SizeRun& r, int32_t s) { return r.slotSize < s; });
      while (run != runs_.end() && run->slotSize <= limit && run->withRoom == 0) ++run;
      if (run != runs_.end() && run->slotSize <= limit) {
        rg_NeiCunKuaiDuiXiangLei* best = nullptr;
        int32_t bestFree = INT32_MAX, seen = 0;
        // Walks backwards and stops once every block with room has been seen. Because <= lets an
        // equal count replace the choice, free counts 5, 3, 3 select the middle block.
        for (int32_t i = run->begin + run->count - 1; i >= run->begin && seen < run->withRoom; --i) {
          rg_NeiCunKuaiDuiXiangLei* b = blocks_[size_t(i)].get();
          if (b->freeCount == 0) continue;
          ++seen;
          if (b->freeCount <= bestFree) {
            best = b;
            bestFree = b->freeCount;
          }
        }
        const int64_t slot = best ? best->AllocSlot(size) : 0;
        if (slot) {
          // withRoom must drop as the block fills; otherwise Alloc would stop at this size and
          // find nothing instead of trying the next larger one.
          if (best->freeCount == 0) --run->withRoom;
          UnlockIf();
          return reinterpret_cast<void*>(slot);
        }
      }
      // Released before the handler is raised, since adding a block takes this lock again.
      UnlockIf();
    }
    if (asked || !needBlock.IsSet()) break;
    // The handler is asked at most once per call. If other threads use up the new block first, the
    // second pass ends at malloc.
    asked = true;
    int32_t count = 0, slotSize = 0;
    if (needBlock.Raise(0, *this, location ? location : L"", size, count, slotSize) != 1 || count < 1) break;
    // Clamped to [size, limit] so the retry can use the new block: for 100 bytes and limit 200, an
    // answer of 64 becomes 100 and 256 becomes 200.
    if (slotSize < size) slotSize = size;
    if (slotSize > limit) slotSize = limit;
    if (!AddBlock(count, slotSize)) break;
  }
  return std::malloc(size_t(size));
}

int32_t rg_NeiCunChiDuiXiangLei::Free(void* address) {
  if (!address) return 0;
  const int64_t a = reinterpret_cast<int64_t>(address);
  LockIf();
  // The last block whose base is at or below the address is the only one
  // that can hold it.
  const auto after = std::upper_bound(byAddress_.begin(), byAddress_.end(), a,
                                      [](int64_t x, const rg_NeiCunKuaiDuiXiangLei* b) { return x < b->base; });
  if (after != byAddress_.begin() && (*(after - 1))->Contains(a)) {
    rg_NeiCunKuaiDuiXiangLei* b = *(after - 1);
    const int32_t slot = b->SlotInUse(a);
    if (slot >= 0) {
      // Tested before FreeSlot raises freeCount: only a full block turns into one with room, and
      // its run must count it once.
      if (b->freeCount == 0) {
        if (SizeRun* run = RunOf(b->slotSize)) ++run->withRoom;
      }
      b->FreeSlot(slot);
    }
    // An address inside a block that starts no slot in use (freed twice, or
    // inside a slot) is left alone: pool memory never goes to the heap.
    UnlockIf();
    return slot >= 0 ? 1 : 0;
  }
  UnlockIf();
  std::free(address);
  return 0;
}

void rg_NeiCunChiDuiXiangLei::BindBlockPolicy(BlockPolicy policy, const void* context) {
  if (!policy) {
    needBlock.Clear();
    return;
  }
  // The event passes count then size, while the policy takes size then count, so the two are
  // swapped here. The context pointer is kept as it is and must outlive the binding.
  needBlock.Set([policy, context](rg_NeiCunChiDuiXiangLei&, const wchar_t*, int32_t size, int32_t& slotCount,
                                  int32_t& slotSize) -> int32_t {
    return policy(context, size, &slotSize, &slotCount) ? 1 : 0;
  });
}

int64_t rg_NeiCunChiDuiXiangLei::TrimFreeTails() {
  std::vector<std::unique_ptr<rg_NeiCunKuaiDuiXiangLei>> dropped;
  int64_t given = 0;
  LockIf();
  // Survivors are packed down to `out` in their old order, which keeps blocks_ sorted for
  // RebuildRuns.
  size_t out = 0;
  for (size_t i = 0; i < blocks_.size(); ++i) {
    std::unique_ptr<rg_NeiCunKuaiDuiXiangLei>& b = blocks_[i];
    // Neighbours in the same run may still be in use, so neither its pages nor its first block can
    // go alone.
    if (b->shared) {
      if (out != i) blocks_[out] = std::move(b);
      ++out;
      continue;
    }
    if (b->freeCount == b->slotCount) {
      given += b->end - b->base;
      dropped.push_back(std::move(b));
      continue;
    }
    given += b->TrimTail();
    if (out != i) blocks_[out] = std::move(b);
    ++out;
  }
  blocks_.resize(out);
  // Needed even when no block was dropped: trimming can remove a block's last free slots and so
  // change withRoom.
  RebuildRuns();
  // Trimming moves only a block's end, never its base, so the address order needs rebuilding only
  // after a drop.
  if (!dropped.empty()) {
    byAddress_.clear();
    for (const auto& b : blocks_) byAddress_.push_back(b.get());
    std::sort(byAddress_.begin(), byAddress_.end(),
              [](const rg_NeiCunKuaiDuiXiangLei* a, const rg_NeiCunKuaiDuiXiangLei* b) { return a->base < b->base; });
  }
  UnlockIf();
  return given;  // the dropped blocks release their pages here, outside the lock
}

int64_t rg_NeiCunChiDuiXiangLei::FreeBytes() const {
  LockIf();
  int64_t sum = 0;
  for (const auto& b : blocks_) sum += int64_t(b->freeCount) * b->slotSize;
  UnlockIf();
  return sum;
}

int64_t rg_NeiCunChiDuiXiangLei::UsedSlotBytes() const {
  LockIf();
  int64_t sum = 0;
  for (const auto& b : blocks_) sum += int64_t(b->slotCount - b->freeCount) * b->slotSize;
  UnlockIf();
  return sum;
}

// Can exceed FreeBytes plus UsedSlotBytes, because the remainder after a block's last whole slot
// counts only here: 8192 against 8160 for 170 slots of 48 bytes.
int64_t rg_NeiCunChiDuiXiangLei::ReservedBytes() const {
  LockIf();
  int64_t sum = 0;
  for (const auto& b : blocks_) sum += b->end - b->base;
  UnlockIf();
  return sum;
}

int32_t rg_NeiCunChiDuiXiangLei::blockCount() const {
  LockIf();
  const int32_t n = int32_t(blocks_.size());
  UnlockIf();
  return n;
}

// Every slot address handed out becomes invalid, while memory that came from malloc is untouched.
// The blocks are swapped out under the lock and destroyed on return, after it is released.
void rg_NeiCunChiDuiXiangLei::Clear() {
  std::vector<std::unique_ptr<rg_NeiCunKuaiDuiXiangLei>> dropped;
  LockIf();
  dropped.swap(blocks_);
  byAddress_.clear();
  runs_.clear();
  largestSlotSize_ = kMinLargestSlot;
  UnlockIf();
}

}  // namespace zem::rg_TolvarMoKuai_NeiCun
