// Building, resetting and patching the default order.
#include "engine/database/default_order.h"

#include <algorithm>

#include "engine/database/parallel_sort.h"
#include "engine/database/result_order_compare.h"
#include "engine/database/sort_keys.h"

namespace rg_Zemlok_ShuJuKu {

// Keeps one list of file ids in the default sort order, built on first use and then patched one id
// at a time. A removal only writes -1 over the id and records the position; the next insertion
// squeezes these holes out before it searches. After a reset, insertions and removals do nothing
// until the list is built again.
zem::db::PagedArray<int32_t>& GetDefaultOrder(rg_WenJianShuJuKu& db) {
  if (!db.defaultOrderBuilt) {
    std::lock_guard<std::mutex> hold(db.defaultOrderLock);
    // Threads that waited for the lock find the order already built and must not sort again.
    if (!db.defaultOrderBuilt) BuildDefaultOrder(db);
  }
  return db.defaultOrderIds;
}

int32_t BuildDefaultOrder(rg_WenJianShuJuKu& db) {
  db.defaultOrderField = DefaultSortField(db);
  db.defaultOrderAscending = DefaultSortAscending(db);
  db.defaultOrderIds.Free();
  db.defaultOrderHoles.clear();
  int32_t field = db.defaultOrderField;
  const int32_t sorted = SortAllIdsByField(db, db.defaultOrderIds, field, db.defaultOrderAscending);
  db.defaultOrderBuilt = 1;
  return sorted;
}

void ResetDefaultOrder(rg_WenJianShuJuKu& db) {
  db.defaultOrderBuilt = 0;
  db.defaultOrderIds.Free();
  db.defaultOrderHoles.clear();
  db.defaultOrderAscending = 0;
  db.defaultOrderField = -1;
}

int32_t CompactDefaultOrder(rg_WenJianShuJuKu& db) {
  auto& ids = db.defaultOrderIds;
  auto& holes = db.defaultOrderHoles;
  if (holes.empty()) return 0;
  // One pass over the holes that still hold -1: a recorded position that a
  // load or a reset has since refilled must not take a live id with it.
  std::sort(holes.begin(), holes.end());
  // Live runs between holes move left in one pass. With ids 5,-1,7,-1,9 and holes 1 and 3, write
  // starts at 1, the 7 goes to index 1, the 9 to index 2, and the count becomes 3.
  int32_t write = -1, removed = 0, previous = -1;
  for (const int32_t pos : holes) {
    if (pos == previous || pos < 0 || pos >= ids.count() || ids[pos] != -1) continue;
    if (write < 0) write = pos;
    else {
      const int32_t from = previous + 1;
      std::copy(ids.data() + from, ids.data() + pos, ids.data() + write);
      write += pos - from;
    }
    previous = pos;
    ++removed;
  }
  if (write >= 0) {
    const int32_t from = previous + 1;
    std::copy(ids.data() + from, ids.data() + ids.count(), ids.data() + write);
    ids.SetCount(write + (ids.count() - from));
  }
  holes.clear();
  return removed;
}

int32_t InsertIntoDefaultOrder(rg_WenJianShuJuKu& db, FileId id) {
  if (!db.defaultOrderBuilt || id == -1) return 0;
  CompactDefaultOrder(db);
  auto& ids = db.defaultOrderIds;
  int32_t pos = FindSortedInsertIndex(db, ids, id, db.defaultOrderField, db.defaultOrderAscending);
  if (pos < 0) pos = 0;
  // An id already at its place counts as inserted, so a repeated call adds no duplicate.
  if (pos < ids.count() && ids[pos] == id) return 1;
  return ids.Insert(std::min(pos, ids.count()), id) ? 1 : 0;
}

int32_t RemoveFromDefaultOrder(rg_WenJianShuJuKu& db, FileId id) {
  if (!db.defaultOrderBuilt) return 0;
  auto& ids = db.defaultOrderIds;
  int32_t exact = -1, search = -1;
  if (!FindSortedInsertPosition(db, ids, id, db.defaultOrderField, db.defaultOrderAscending, &exact, &search))
    return 0;
  if (exact < 0 || exact >= ids.count() || ids[exact] != id) return 0;
  // Nothing shifts here, so the positions of other ids and of earlier holes stay valid.
  ids[exact] = -1;
  db.defaultOrderHoles.push_back(exact);
  return 1;
}

}  // namespace rg_Zemlok_ShuJuKu
