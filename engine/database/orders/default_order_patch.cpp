// Resetting and patching the default order row by row. These live with the
// database itself (no oneTBB needed), so the row setters (AddRating) keep a
// built order sorted; building the order whole is default_order.cpp's.
#include <algorithm>

#include "engine/database/orders/default_order.h"
#include "engine/database/orders/result_order_compare.h"
#include "engine/foundation/crash/function_stack.h"

namespace rg_Zemlok_ShuJuKu {

void ResetDefaultOrder(rg_WenJianShuJuKu& db) {
  ++db.rowOrderVersion;
  db.defaultOrderBuilt = 0;
  db.defaultOrderIds.Release();
  db.defaultOrderHoles.clear();
  db.defaultOrderAscending = 0;
  db.defaultOrderField = -1;
}

namespace {

// Keeps the recorded holes that still hold -1, sorted and without repeats
// (a position that a load or a reset has since refilled must never take a
// live id with it).
void DropStaleHoles(rg_WenJianShuJuKu& db) {
  auto& holes = db.defaultOrderHoles;
  const auto& ids = db.defaultOrderIds;
  std::sort(holes.begin(), holes.end());
  holes.erase(std::unique(holes.begin(), holes.end()), holes.end());
  holes.erase(std::remove_if(holes.begin(), holes.end(),
                             [&](int32_t pos) { return pos < 0 || pos >= ids.count() || ids[pos] != -1; }),
              holes.end());
}

}  // namespace

int32_t CompactDefaultOrder(rg_WenJianShuJuKu& db) {
  DropStaleHoles(db);
  auto& ids = db.defaultOrderIds;
  auto& holes = db.defaultOrderHoles;
  if (holes.empty()) return 0;
  // One pass: the runs between holes move left by the holes before them.
  int32_t write = holes[0];
  for (size_t k = 0; k < holes.size(); ++k) {
    const int32_t from = holes[k] + 1;
    const int32_t to = k + 1 < holes.size() ? holes[k + 1] : ids.count();
    std::copy(ids.data() + from, ids.data() + to, ids.data() + write);
    write += to - from;
  }
  const int32_t removed = int32_t(holes.size());
  ++db.rowOrderVersion;
  ids.SetCount(write);
  holes.clear();
  return removed;
}

int32_t InsertIntoDefaultOrder(rg_WenJianShuJuKu& db, FileId id) {
  ZEM_FUNCTION_TAG(L"{9143377E-F41E-40F8-9781-504F055DF6B7}");
  if (!db.defaultOrderBuilt || id == -1) return 0;
  DropStaleHoles(db);
  auto& ids = db.defaultOrderIds;
  auto& holes = db.defaultOrderHoles;
  // The search steps over holes, so it runs on the array as it stands.
  int32_t pos = FindSortedInsertIndex(db, ids, id, db.defaultOrderField, db.defaultOrderAscending);
  if (pos < 0) pos = 0;
  pos = std::min(pos, ids.count());
  if (pos < ids.count() && ids[pos] == id) return 1;
  ++db.rowOrderVersion;
  if (holes.empty()) return ids.Insert(pos, id) ? 1 : 0;
  // The nearest hole on either side takes the insertion: only the entries
  // between it and the insertion point move, by one (no other hole lies
  // between them). The remaining holes are then compacted in one pass.
  const auto right = std::lower_bound(holes.begin(), holes.end(), pos);
  auto chosen = right;
  if (right == holes.end() || (right != holes.begin() && pos - *(right - 1) <= *right - pos)) chosen = right - 1;
  const int32_t hole = *chosen;
  int32_t* a = ids.data();
  if (hole >= pos) {
    std::copy_backward(a + pos, a + hole, a + hole + 1);
    a[pos] = id;
  } else {
    std::copy(a + hole + 1, a + pos, a + hole);
    a[pos - 1] = id;
  }
  holes.erase(chosen);
  CompactDefaultOrder(db);
  return 1;
}

int32_t RemoveFromDefaultOrder(rg_WenJianShuJuKu& db, FileId id) {
  ZEM_FUNCTION_TAG(L"{3E40F676-47C0-4300-972B-D19560C65728}");
  if (!db.defaultOrderBuilt) return 0;
  auto& ids = db.defaultOrderIds;
  int32_t exact = -1, search = -1;
  if (!FindSortedInsertPosition(db, ids, id, db.defaultOrderField, db.defaultOrderAscending, &exact, &search))
    return 0;
  if (exact < 0 || exact >= ids.count() || ids[exact] != id) return 0;
  ids[exact] = -1;
  ++db.rowOrderVersion;
  db.defaultOrderHoles.push_back(exact);
  return 1;
}

}  // namespace rg_Zemlok_ShuJuKu
