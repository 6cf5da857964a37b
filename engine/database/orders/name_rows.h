// Where each name's rows lie in the default order, for scans that match few
// names: their rows are reached from the names and put in the default order
// by their places, instead of a pass over every row and a walk of the whole
// order. The order sorts a name's rows next to each other under each rating
// and type, so a name keeps only where its run of rows begins and whether
// they are folders (a few bytes a name); the rare names of several runs (a
// file and a folder of one name, rows of several ratings) list every run
// apart. A run is the rows of one name and type listed one after another
// (holes between them aside). Made from the default order on first need
// after a change of it, of a row's name or folder type or of which rows are
// live (rowOrderVersion), under the table's name-rows lock; the caller holds
// the engine read lock. A view made holds only live rows at the places it
// gives, while the version stands.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/database/database.h"

namespace rg_Zemlok_ShuJuKu {

// Names of fewer rows are not counted one by one: each may have up to
// kManyNameRows - 1 rows.
constexpr int32_t kManyNameRows = 8;

struct NameRowsView {
  const uint8_t* firsts = nullptr;  // `width` bytes a name (little-endian), see FirstRun
  int32_t width = 0;
  const uint64_t* runs = nullptr;   // name << 32 | folder << 31 | place of each run of a name of several, ascending
  int32_t runCount = 0;
  const uint64_t* many = nullptr;   // name << 32 | rows of each name of kManyNameRows rows or more, ascending
  int32_t manyCount = 0;
  int32_t names = 0, rows = 0, typeAt = -1;
  int64_t listed = 0;  // rows the order lists

  // 0 for a name without rows, SeveralRuns() for one of several runs (in
  // `runs`), else (the place of its run's first row + 1) << 1 | folder.
  uint32_t FirstRun(int32_t q) const {
    uint32_t v = 0;
    std::memcpy(&v, firsts + size_t(q) * size_t(width), 4);  // the array has 4 bytes past its last entry's start
    return v & SeveralRuns();
  }
  uint32_t SeveralRuns() const { return width >= 4 ? 0xFFFFFFFFu : (uint32_t(1) << (8 * width)) - 1; }
  bool IsFolder(const uint8_t* row) const { return typeAt >= 0 && row[typeAt] == kDirectoryType; }
};

// Calls f(place, folder) for each run of name q (where its first row lies).
template <class F>
void ForEachNameRun(const NameRowsView& v, int32_t q, F&& f) {
  const uint32_t first = v.FirstRun(q);
  if (first == 0) return;
  if (first != v.SeveralRuns()) {
    f(int32_t((first >> 1) - 1), (first & 1) != 0);
    return;
  }
  const uint64_t key = uint64_t(uint32_t(q)) << 32;
  int32_t lo = 0, hi = v.runCount;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (v.runs[mid] < key) lo = mid + 1;
    else hi = mid;
  }
  for (int32_t k = lo; k < v.runCount && (v.runs[k] >> 32) == uint32_t(q); ++k)
    f(int32_t(uint32_t(v.runs[k]) & 0x7FFFFFFFu), (v.runs[k] >> 31 & 1) != 0);
}

// The name rows for the table's current default order (which `order` must
// be, with `count` entries), made first when they are stale; false (view
// empty) when the order is not built, memory ran out, or the order lists a
// dead or nameless row or scatters names over too many runs (not tried
// again until the order or a name changes).
bool CurrentNameRows(const rg_WenJianShuJuKu& db, const int32_t* order, int32_t count, NameRowsView* view);

// The most rows a name can have, the names given in ascending order (the
// cursor walks the counted names alongside).
class NameRowBound {
 public:
  explicit NameRowBound(const NameRowsView& view) : v_(view) {}
  int64_t Of(int32_t q) {
    if (v_.FirstRun(q) == 0) return 0;
    while (at_ < v_.manyCount && int32_t(v_.many[at_] >> 32) < q) ++at_;
    if (at_ < v_.manyCount && int32_t(v_.many[at_] >> 32) == q) return int64_t(uint32_t(v_.many[at_]));
    return kManyNameRows - 1;
  }

 private:
  const NameRowsView& v_;
  int32_t at_ = 0;
};

// Calls visit(place, id, row) for each row of name q the order lists, run by
// run (places ascending within a run); false when the order disagrees with
// the view (a run that does not begin with the name, a dead row listed).
template <class Visit>
bool ForEachNameRow(const rg_WenJianShuJuKu& db, const NameRowsView& v, const int32_t* order, int32_t count,
                    int32_t q, Visit&& visit) {
  bool agreed = true;
  ForEachNameRun(v, q, [&](int32_t start, bool folder) {
    bool any = false;
    for (int32_t p = start; agreed && p < count; ++p) {
      const int32_t id = order[p];
      if (id < 0) continue;  // a hole
      const uint8_t* row = id < v.rows ? db.GetLiveRow(id) : nullptr;
      if (!row) agreed = false;
      else if (RowNameIndex(row) != q || v.IsFolder(row) != folder) break;
      else {
        any = true;
        visit(p, id, row);
      }
    }
    if (!any) agreed = false;
  });
  return agreed;
}

}  // namespace rg_Zemlok_ShuJuKu
