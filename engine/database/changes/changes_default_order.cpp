// The default-order patches of the live changes: the database's single-row
// insertion and removal (binary search on the order's keys, removals leave
// holes that the next insertion compacts).
#include "engine/database/changes/changes_internal.h"
#include "engine/database/orders/default_order.h"

namespace rg_Zemlok_ShuJuKu::changes {

int DefaultOrderInsert(rg_WenJianShuJuKu& db, FileId id) { return InsertIntoDefaultOrder(db, id); }

int DefaultOrderRemove(rg_WenJianShuJuKu& db, FileId id) { return RemoveFromDefaultOrder(db, id); }

}  // namespace rg_Zemlok_ShuJuKu::changes
