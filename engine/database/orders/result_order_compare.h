// The one row order of every sorted id array: the database's default order,
// the per-field orders of result objects and a result's own ids while file
// changes are applied. A row's keys under (field, direction) come from the
// shared key code the bulk re-sort uses too; here they are computed once
// for the row being placed and compared with the entries a binary search
// visits, the name tie only when the primary keys are equal (and, while the
// sorted name index holds every name, from the names' natural order unless
// the names are equal). Entries that are -1 (holes), out of range or deleted are stepped
// over. The search takes no lock: the caller holds the lock of the array.
// direction non-zero: smaller keys first; zero reverses every comparison,
// the tie included.
#pragma once
#include <cstdint>

#include "engine/database/orders/sort_keys.h"

namespace rg_Zemlok_ShuJuKu {

// A read-only view of a sorted id array (any of the engine's int32 arrays).
struct SortedIds {
  const int32_t* ids = nullptr;
  int32_t count = 0;
  SortedIds() = default;
  SortedIds(const int32_t* data, int32_t n) : ids(data), count(n) {}
  template <class Array>
  SortedIds(const Array& a) : ids(a.data()), count(a.count()) {}  // NOLINT: any int32 array
};

// The keys of one live row under a field (text keys of paths are built in
// the calling thread's rotating buffer `slot`).
struct RowSortKey {
  uint64_t primary = 0;
  uint64_t tie = 0;
  NameView text;
};
// False for an id that is not live or a field outside 0..25.
bool ComputeRowSortKey(const rg_WenJianShuJuKu& db, int32_t field, int32_t direction, FileId id, int slot,
                       RowSortKey* key);
// -1, 0, 1 with smaller keys first (direction not applied).
int CompareRowSortKeys(int32_t field, const RowSortKey& a, const RowSortKey& b);
// Whether row a goes before row b under (field, direction); both live.
bool RowGoesBefore(const rg_WenJianShuJuKu& db, int32_t field, int32_t direction, FileId a, FileId b);

// Leftmost position whose entry's keys equal the row's, else the position
// at which the row would be inserted; -1 for an empty array, for an unknown
// field (after the error box "未知的排序类型: <field>") and for an id that is
// not live.
int32_t FindSortedPositionByField(const rg_WenJianShuJuKu& db, SortedIds ids, FileId id, int32_t field,
                                  int32_t direction);
// Walks right from start through entries whose keys equal the row's (holes
// and deleted entries passed over); the position of id itself, or -1.
int32_t ScanEqualKeyRun(const rg_WenJianShuJuKu& db, SortedIds ids, FileId id, int32_t field, int32_t direction,
                        int32_t start);
// 1 when id is in the array: *exact receives its position; *search always
// the result of FindSortedPositionByField. Both -1 and 0 for a row that is
// not live.
int32_t FindSortedInsertPosition(const rg_WenJianShuJuKu& db, SortedIds ids, FileId id, int32_t field,
                                 int32_t direction, int32_t* exact, int32_t* search);
// The position of id when present, else its insertion position (-1 for an
// empty array); 0 for a row that is not live. Among equal keys a missing id
// is placed by ascending id, the order the bulk sort gives equal keys, so a
// later search finds it by binary search alone; arrays in another order
// within equal keys are still searched by walking the run.
int32_t FindIdOrInsertPosition(const rg_WenJianShuJuKu& db, SortedIds ids, FileId id, int32_t field,
                               int32_t direction);
// The name the database's side uses for FindIdOrInsertPosition.
inline int32_t FindSortedInsertIndex(const rg_WenJianShuJuKu& db, SortedIds ids, FileId id, int32_t field,
                                     int32_t direction) {
  return FindIdOrInsertPosition(db, ids, id, field, direction);
}

}  // namespace rg_Zemlok_ShuJuKu
