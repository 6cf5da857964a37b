// Building the default order whole (the parallel re-sort); the row-by-row
// patches and the reset are default_order_patch.cpp's.
#include "engine/database/orders/default_order.h"

#include "engine/database/orders/parallel_sort.h"
#include "engine/database/orders/sort_keys.h"
#include "engine/foundation/crash/function_stack.h"

namespace rg_Zemlok_ShuJuKu {

zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& GetDefaultOrder(rg_WenJianShuJuKu& db) {
  if (!db.defaultOrderBuilt) {
    std::lock_guard<std::mutex> hold(db.defaultOrderLock);
    if (!db.defaultOrderBuilt) BuildDefaultOrder(db);
  }
  return db.defaultOrderIds;
}

int32_t BuildDefaultOrder(rg_WenJianShuJuKu& db) {
  db.defaultOrderField = DefaultSortField(db);
  db.defaultOrderAscending = DefaultSortAscending(db);
  ++db.rowOrderVersion;
  db.defaultOrderIds.Release();
  db.defaultOrderHoles.clear();
  int32_t field = db.defaultOrderField;
  const int32_t sorted = SortAllIdsByField(db, db.defaultOrderIds, field, db.defaultOrderAscending);
  // A refused or cancelled sort leaves the order reset (not built), so the
  // next use builds it again instead of every reader seeing an empty order.
  if (sorted)
    db.defaultOrderBuilt = 1;
  else
    ResetDefaultOrder(db);
  return sorted;
}

}  // namespace rg_Zemlok_ShuJuKu
