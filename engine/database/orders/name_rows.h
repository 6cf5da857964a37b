// Each name's rows and each row's place in the default order, for scans
// that match few names: their rows are reached from the names and put in
// the default order by sorting them by place, instead of a pass over every
// row and a walk of the whole order. Made from the default order on first
// need after a change of it or of a row's name (rowOrderVersion), under the
// table's name-rows lock; the caller holds the engine read lock.
#pragma once
#include <cstdint>

#include "engine/database/database.h"

namespace rg_Zemlok_ShuJuKu {

struct NameRowsView {
  const int32_t* ids = nullptr;        // live ids by name index
  const int32_t* starts = nullptr;     // names + 1 entries
  const int32_t* positions = nullptr;  // by id: its place in the order, -1 none
  int32_t names = 0, rows = 0;
};

// The name rows for the table's current default order (which `order` must
// be, with `count` entries), made first when they are stale; false (view
// empty) when the order is not built, memory ran out, or the order lists a
// dead or nameless row (not tried again until the order or a name changes).
bool CurrentNameRows(const rg_WenJianShuJuKu& db, const int32_t* order, int32_t count, NameRowsView* view);

}  // namespace rg_Zemlok_ShuJuKu
