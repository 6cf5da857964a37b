// Bulk import into the name store. See name_store_bulk.h.
#include "engine/database/names/name_store_bulk.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

#include "engine/database/rows/each_chunk.h"

namespace rg_Zemlok_WenJianMing {

namespace {

constexpr int32_t kChunkSlots = 16384;
// Pool classes by slot size 1..128 (the index is the size), then the heap.
constexpr int32_t kLargestPoolEntry = 128;  // PoolBlockPolicy serves up to this size
constexpr int kPoolClasses = kLargestPoolEntry + 1;
constexpr int kHeapClass = kPoolClasses;
constexpr int kClasses = kPoolClasses + 1;

inline int ClassOf(uint16_t length) {
  const int32_t need = EntryBlockSize(length);
  return need <= kLargestPoolEntry ? need : kHeapClass;
}

// The slot shape the one-by-one path gives a heap entry (NewNameEntry).
void* HeapEntry(zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei& pool, int32_t need) {
  const double ownSlot = (double(need) + 0.5) / double(need);
  return pool.Alloc(L"文件名索引.添加文件名", need, 0, ownSlot);
}

}  // namespace

bool ImportNameSlots(rg_WenJianMingGeJiLei& store, std::span<const uint16_t> lengths) {
  auto& names = store.Names();
  auto& features = store.Features();
  auto& pool = store.Pool();
  store.Clear();
  // Blocks of an earlier table, all free now, would sit beside the new ones.
  if (pool.UsedSlotBytes() != 0) return false;
  pool.Clear();
  store.Sorted().Rebuild(false);  // no names: an empty index, the search direction reset
  const int64_t n64 = int64_t(lengths.size());
  if (n64 > INT32_MAX - 20000) return false;
  const int32_t n = int32_t(n64);
  // The room IndexImportedNames keeps: the arrays are not copied again there.
  if (!store.ReserveSlots(BulkPassRoom(n)) || !names.SetCountDiscard(n) || !features.SetCountDiscard(n)) {
    names.SetCount(0);
    features.SetCount(0);
    return false;
  }

  // Entries per class in each chunk; then where each chunk's run of each
  // class starts.
  const int32_t chunks = (n + kChunkSlots - 1) / kChunkSlots;
  std::vector<std::array<int32_t, kClasses>> at(size_t(chunks) + 1);
  std::vector<int32_t> empties(size_t(chunks), 0);
  zem::db::EachChunkOnWorkers((n + kChunkSlots - 1) / kChunkSlots, [&](int32_t c) {
    std::array<int32_t, kClasses> count{};
    int32_t empty = 0;
    for (int32_t i = c * kChunkSlots, end = std::min(n, i + kChunkSlots); i < end; ++i) {
      if (lengths[size_t(i)] == kEmptyImportSlot) ++empty;
      else ++count[size_t(ClassOf(lengths[size_t(i)]))];
    }
    at[size_t(c) + 1] = count;
    empties[size_t(c)] = empty;
  });
  at[0].fill(0);
  for (int32_t c = 0; c < chunks; ++c)
    for (int k = 0; k < kClasses; ++k) at[size_t(c) + 1][size_t(k)] += at[size_t(c)][size_t(k)];
  // Every size's entries from one run of pages (no page rest per size);
  // when that cannot be had, a filled block per size.
  std::array<char*, kPoolClasses> base{};
  std::array<int32_t, kPoolClasses> totals{}, sizes{};
  bool any = false;
  for (int k = 0; k < kPoolClasses; ++k) {
    totals[size_t(k)] = k == 0 ? 0 : at[size_t(chunks)][size_t(k)];
    sizes[size_t(k)] = std::max(k, 1);
    any = any || totals[size_t(k)] > 0;
  }
  bool ok = !any || pool.AddFilledBlocks(totals.data(), sizes.data(), kPoolClasses, reinterpret_cast<void**>(base.data()));
  if (!ok) {
    ok = true;
    for (int k = 1; k < kPoolClasses && ok; ++k) {
      const int32_t total = totals[size_t(k)];
      if (total > 0) ok = (base[size_t(k)] = static_cast<char*>(pool.AddFilledBlock(total, k))) != nullptr;
    }
  }

  std::atomic<bool> failed{!ok};
  if (ok) {
    zem::db::EachChunkOnWorkers((n + kChunkSlots - 1) / kChunkSlots, [&](int32_t c) {
      std::array<int32_t, kClasses> rank = at[size_t(c)];
      NameEntry** slots = names.data();
      for (int32_t i = c * kChunkSlots, end = std::min(n, i + kChunkSlots); i < end; ++i) {
        features[i] = 0;
        const uint16_t length = lengths[size_t(i)];
        if (length == kEmptyImportSlot) {
          slots[i] = nullptr;
          continue;
        }
        const int k = ClassOf(length);
        NameEntry* e;
        if (k != kHeapClass) {
          e = reinterpret_cast<NameEntry*>(base[size_t(k)] + int64_t(rank[size_t(k)]++) * k);
        } else {
          e = static_cast<NameEntry*>(HeapEntry(pool, EntryBlockSize(length)));
          if (!e) failed.store(true, std::memory_order_relaxed);
        }
        slots[i] = e;
        if (!e) continue;
        SetEntryRefCount(e, 0);
        std::memcpy(e + 3, &length, 2);
        e[5 + length] = 0;
      }
    });
  }
  if (failed.load()) {
    // Back to an empty store: heap entries to the heap, the blocks dropped.
    if (ok) {
      for (int32_t i = 0; i < n; ++i)
        if (lengths[size_t(i)] != kEmptyImportSlot && ClassOf(lengths[size_t(i)]) == kHeapClass && names[i])
          pool.Free(names[i]);
    }
    names.SetCount(0);
    features.SetCount(0);
    pool.Clear();
    return false;
  }
  int32_t emptyTotal = 0;
  for (int32_t e : empties) emptyTotal += e;
  if (emptyTotal > 0)
    for (int32_t i = 0; i < n; ++i)
      if (lengths[size_t(i)] == kEmptyImportSlot) store.FreeSlots().push_back(i);
  names.ResetLiveCount(n - emptyTotal);
  return true;
}

void IndexImportedNames(rg_WenJianMingGeJiLei& store) {
  auto& names = store.Names();
  auto& positions = store.Sorted().Positions();
  const int32_t n = names.count();
  // The trim Rebuild gives the two arrays at the end of a bulk pass.
  const int32_t room = BulkPassRoom(n);
  names.ShrinkTo(room);
  store.Features().ShrinkTo(room);
  positions.SetCount(0);
  store.Sorted().SetHoleCount(0);
  if (positions.capacity() == 0 && n > 0 && !positions.EnsureCapacity(n)) {
    store.Sorted().Rebuild(false);
    return;
  }
  const int32_t chunks = (n + kChunkSlots - 1) / kChunkSlots;
  std::vector<int32_t> from(size_t(chunks) + 1, 0);
  zem::db::EachChunkOnWorkers((n + kChunkSlots - 1) / kChunkSlots, [&](int32_t c) {
    int32_t live = 0;
    for (int32_t i = c * kChunkSlots, end = std::min(n, i + kChunkSlots); i < end; ++i) live += names.data()[i] != nullptr;
    from[size_t(c) + 1] = live;
  });
  for (int32_t c = 0; c < chunks; ++c) from[size_t(c) + 1] += from[size_t(c)];
  if (!positions.SetCountDiscard(from.back())) {
    store.Sorted().Rebuild(false);
    return;
  }
  zem::db::EachChunkOnWorkers((n + kChunkSlots - 1) / kChunkSlots, [&](int32_t c) {
    int32_t out = from[size_t(c)];
    for (int32_t i = c * kChunkSlots, end = std::min(n, i + kChunkSlots); i < end; ++i)
      if (names.data()[i]) positions[out++] = i;
  });
}

}  // namespace rg_Zemlok_WenJianMing
