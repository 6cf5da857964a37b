// The database's default order: every live row id, highest 文件评分 first
// (field 0, direction 0) when the table stores ratings, else ascending name
// rank (field 1, direction 1: files before folders, each from the greatest
// name to the smallest). Built whole by the parallel re-sort, then patched
// row by row: a removal only writes -1 and remembers the position (a hole),
// the next insertion compacts all holes in one pass and binary-searches the
// new id's place. Never re-sorted per change.
//
// Locks: the first build from GetDefaultOrder runs under defaultOrderLock;
// every other call here runs under the engine write lock (patches, builds
// after a scan) or read lock (GetDefaultOrder). GetDefaultOrder and
// BuildDefaultOrder are the sorting library's (oneTBB); the reset and the
// patches are the database library's own, so its row setters use them.
#pragma once
#include <cstdint>

#include "engine/database/database.h"

namespace rg_Zemlok_ShuJuKu {

// The default order, built first when it is not (under defaultOrderLock, so
// concurrent readers wait and then see the finished order). May hold -1
// holes between a removal and the next insertion.
zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& GetDefaultOrder(rg_WenJianShuJuKu& db);
// Sets field and direction by the table's fields, empties the order and its
// holes and sorts all live ids into it. The sort's result: 1 sorted (the
// order is built), 0 refused or cancelled (the order is left reset, not
// built, so the next GetDefaultOrder tries again).
int32_t BuildDefaultOrder(rg_WenJianShuJuKu& db);
// Not built, empty (memory freed), field -1, direction 0, no holes: the one
// reset of the order (field-table rebuild, clear, index-file load).
void ResetDefaultOrder(rg_WenJianShuJuKu& db);
// 0 while the order is not built or for id -1. Compacts pending holes, then
// inserts id at its sorted place; 1 when it was already there (nothing
// inserted) or was inserted, 0 when memory ran out.
int32_t InsertIntoDefaultOrder(rg_WenJianShuJuKu& db, FileId id);
// 0 while the order is not built or when id is not at its sorted place;
// otherwise writes -1 there, records the hole and returns 1. Call it before
// the row's keys change (rename, move, rating) or the row is freed.
int32_t RemoveFromDefaultOrder(rg_WenJianShuJuKu& db, FileId id);
// Removes every pending hole now (before the order is saved or handed out
// whole); returns the number removed.
int32_t CompactDefaultOrder(rg_WenJianShuJuKu& db);

}  // namespace rg_Zemlok_ShuJuKu
