// The selected-id list's own operations.
#include "engine/results/selected_ids.h"

#include <algorithm>

namespace rg_Zemlok_SouSuoJieGuo_XuanZhong {

int32_t rg_XuanZhongIDShuZuLei::Remove(zem::FileId id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) return 0;
  ids.erase(it);
  return 1;
}

// Marks the listed ids as bits, then compacts the vector in place: r reads, w writes and never
// passes r, so survivors keep their order. Repeats in the list collapse into one bit: removing {5,
// 5} from {5, 9, 5} leaves {9, 5} and returns 1.
int32_t rg_XuanZhongIDShuZuLei::RemoveEach(std::span<const zem::FileId> list) {
  if (ids.empty() || list.empty()) return 0;
  zem::FileId largest = -1;
  for (zem::FileId id : list) largest = std::max(largest, id);
  // The list held only negative ids, which get no bit and so remove nothing.
  if (largest < 0) return 0;
  std::vector<uint64_t> pending((size_t(largest) >> 6) + 1, 0);
  for (zem::FileId id : list)
    if (id >= 0) pending[size_t(id) >> 6] |= uint64_t(1) << (id & 63);
  size_t w = 0;
  for (size_t r = 0; r < ids.size(); ++r) {
    const zem::FileId id = ids[r];
    if (id >= 0 && id <= largest) {
      uint64_t& word = pending[size_t(id) >> 6];
      const uint64_t bit = uint64_t(1) << (id & 63);
      if (word & bit) {
        // Clearing the bit lets a later entry with the same id through to the copy below.
        word &= ~bit;  // only its first entry goes
        continue;
      }
    }
    ids[w++] = id;
  }
  const int32_t removed = int32_t(ids.size() - w);
  ids.resize(w);
  return removed;
}

// Copies negative entries too, unlike AssignLive.
int32_t rg_XuanZhongIDShuZuLei::AssignFrom(const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& source) {
  ids.clear();
  ids.reserve(size_t(source.count()));
  ids.insert(ids.end(), source.begin(), source.end());
  return Count();
}

int32_t rg_XuanZhongIDShuZuLei::AssignLive(const int32_t* source, int32_t n) {
  ids.clear();
  if (source && n > 0) {
    // One pass: the live ids are copied and the holes (-1) skipped.
    ids.resize(size_t(n));
    // Each value is written before its sign is looked at, and out advances only past a live one,
    // so the next write covers a hole. {4, -1, 7} ends as {4, 7}. out never gets ahead of i, which
    // keeps the writes within the n slots.
    zem::FileId* out = ids.data();
    for (int32_t i = 0; i < n; ++i) {
      *out = source[i];
      out += source[i] >= 0;
    }
    ids.resize(size_t(out - ids.data()));
  }
  return Count();
}

// Swapping with an empty temporary frees the buffer; clear() alone would keep the capacity.
void rg_XuanZhongIDShuZuLei::Release() { std::vector<zem::FileId>().swap(ids); }

bool rg_XuanZhongIDShuZuLei::Contains(zem::FileId id) const {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

zem::FileId rg_XuanZhongIDShuZuLei::Largest() const {
  zem::FileId m = -1;
  for (zem::FileId id : ids) m = std::max(m, id);
  return m;
}

}  // namespace rg_Zemlok_SouSuoJieGuo_XuanZhong
