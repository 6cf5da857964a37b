/*
 * Keeps a vector of selected ids and answers membership and ordering queries on it. Single-id
 * calls scan the vector linearly, while the bulk calls test one bit per id in 64-bit words. Add
 * refuses repeats itself, but Assign copies what it is given, so uniqueness afterwards rests on
 * the caller's list.
 */
#include "engine/results/result_selection.h"

#include <algorithm>

namespace rg_Zemlok_SouSuoJieGuo_XuanZhong {

int32_t rg_XuanZhongIDShuZuLei::Add(zem::FileId id) {
  // The sign test can't be left to Contains: it returns 0 for a negative id, which would then be
  // appended.
  if (id < 0 || Contains(id)) return 0;
  selectedIds.push_back(id);
  return 1;
}

int32_t rg_XuanZhongIDShuZuLei::Remove(zem::FileId id) {
  auto it = std::find(selectedIds.begin(), selectedIds.end(), id);
  if (it == selectedIds.end()) return 0;
  selectedIds.erase(it);
  return 1;
}

void rg_XuanZhongIDShuZuLei::Clear() { std::vector<zem::FileId>().swap(selectedIds); }

int32_t rg_XuanZhongIDShuZuLei::Contains(zem::FileId id) const {
  if (id < 0) return 0;
  return std::find(selectedIds.begin(), selectedIds.end(), id) != selectedIds.end() ? 1 : 0;
}

int32_t rg_XuanZhongIDShuZuLei::Assign(const int32_t* ids, int32_t count) {
  Clear();
  if (!ids || count <= 0) return 0;
  selectedIds.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i)
    if (ids[i] >= 0) selectedIds.push_back(ids[i]);
  return int32_t(selectedIds.size());
}

int32_t rg_XuanZhongIDShuZuLei::RemoveMarked(const uint64_t* words, int32_t bitCount) {
  if (!words || bitCount <= 0) return 0;
  const size_t before = selectedIds.size();
  selectedIds.erase(std::remove_if(selectedIds.begin(), selectedIds.end(),
                                   [&](zem::FileId id) {
                                     // The range test comes first because it keeps the read inside
                                     // the mask; ids at or past bitCount stay selected. Id 70
                                     // reads word 1, bit 6.
                                     return id >= 0 && id < bitCount && (words[size_t(id) >> 6] >> (id & 63) & 1);
                                   }),
                    selectedIds.end());
  return int32_t(before - selectedIds.size());
}

int32_t rg_XuanZhongIDShuZuLei::CopyInOrder(const int32_t* order, int32_t orderCount, int32_t slotCount,
                                            zem::FileId* out, int32_t capacity) const {
  if (!order || orderCount <= 0 || !out || capacity <= 0 || selectedIds.empty()) return 0;
  // span ends one past the largest selected id below slotCount, so the bit set is no bigger than
  // needed. With 5 and 130 selected and slotCount 100, span is 6 and one word is enough; 130 is
  // then never copied.
  int32_t span = 0;
  for (zem::FileId id : selectedIds)
    if (id < slotCount) span = std::max(span, id + 1);
  if (span == 0) return 0;
  std::vector<uint64_t> marks((size_t(span) + 63) / 64, 0);
  for (zem::FileId id : selectedIds)
    if (id >= 0 && id < span) marks[size_t(id) >> 6] |= uint64_t(1) << (id & 63);
  int32_t copied = 0;
  for (int32_t i = 0; i < orderCount && copied < capacity; ++i) {
    const int32_t id = order[i];
    if (id >= 0 && id < span && (marks[size_t(id) >> 6] >> (id & 63) & 1)) out[copied++] = id;
  }
  return copied;
}

}  // namespace rg_Zemlok_SouSuoJieGuo_XuanZhong
