// The default-order patches of the live changes: the sorting library's
// single-row insertion and removal (binary search on the order's keys,
// removals leave holes that the next insertion compacts). changes.cmake
// picks this file when the sorting library is built, else
// changes_default_order_fallback.cpp.
#include "engine/database/changes_internal.h"
#include "engine/database/default_order.h"

namespace rg_Zemlok_ShuJuKu::changes {

int DefaultOrderInsert(rg_WenJianShuJuKu& db, FileId id) { return InsertIntoDefaultOrder(db, id); }

int DefaultOrderRemove(rg_WenJianShuJuKu& db, FileId id) { return RemoveFromDefaultOrder(db, id); }

}  // namespace rg_Zemlok_ShuJuKu::changes
