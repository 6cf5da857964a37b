// The selection of a result: the ids the user selected in the window's
// list, in the order they were added, never twice and never below 0. It is
// not tied to the result's ids (an id may stay selected after it left the
// result); the result's own removals take ids out of it.
//
// No lock of its own: the result's lock guards it (read level for queries,
// write level for changes).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/foundation/types.h"

namespace rg_Zemlok_SouSuoJieGuo_XuanZhong {

class rg_XuanZhongIDShuZuLei {
 public:
  // 1 when appended; 0 for an id below 0 or one already selected.
  int32_t Add(zem::FileId id);
  // 1 when the first (only) occurrence was removed, keeping the others' order.
  int32_t Remove(zem::FileId id);
  // Empties the list and gives its storage back.
  void Clear();
  int32_t Contains(zem::FileId id) const;
  int32_t Count() const { return int32_t(selectedIds.size()); }
  // Replaces the selection by the ids of a result's list (which holds no
  // repeats), in its order, dropping -1 entries; the number selected.
  int32_t Assign(const int32_t* ids, int32_t count);
  // Takes out every id whose bit is set in the mask (bit id of word id / 64);
  // the number removed.
  int32_t RemoveMarked(const uint64_t* words, int32_t bitCount);

  // Copies the selected ids that occur in `order` (a result's ids), in the
  // order's order, into out until capacity ids are written. Only ids below
  // slotCount can be in a result, so the bit set spans at most that many.
  int32_t CopyInOrder(const int32_t* order, int32_t orderCount, int32_t slotCount, zem::FileId* out,
                      int32_t capacity) const;

  std::vector<zem::FileId> selectedIds;
};

}  // namespace rg_Zemlok_SouSuoJieGuo_XuanZhong
