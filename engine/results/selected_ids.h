// The selected ids of a result: a plain list of ids in the order they were
// selected. No lock of its own: the owning result's lock guards it.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/foundation/memory/large_array.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_SouSuoJieGuo_XuanZhong {

class rg_XuanZhongIDShuZuLei {
 public:
  // 1 when id was in the list: its first entry is erased, the rest moves down.
  int32_t Remove(zem::FileId id);
  // Removes the first entry of each listed id in one pass over the list (a
  // bit per id up to the largest listed); the number removed.
  int32_t RemoveEach(std::span<const zem::FileId> list);
  // The list becomes a copy of the array's ids in their order; the new count.
  int32_t AssignFrom(const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& ids);
  // The list becomes the non-negative ids of the span in their order (the
  // default order's -1 holes left out); the new count.
  int32_t AssignLive(const int32_t* ids, int32_t n);
  // Empties the list and frees its storage.
  void Release();

  int32_t Count() const { return int32_t(ids.size()); }
  bool Contains(zem::FileId id) const;
  // The largest selected id, -1 when none.
  zem::FileId Largest() const;

  std::vector<zem::FileId> ids;
};

}  // namespace rg_Zemlok_SouSuoJieGuo_XuanZhong
