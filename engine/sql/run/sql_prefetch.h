// Rows fetched ahead of a scan over an id list. The lists a scan gets (the
// default order, a result) are in name order, so every row it reads is a
// cache miss of its own; asking for the rows a few ids ahead overlaps them.
#pragma once
#include <cstdint>

#include "engine/database/database.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/front/sql_plan.h"

namespace rg_Zemlok_SQL {

constexpr int32_t kRowAhead = 16;
constexpr int32_t kNameAhead = 8;

// Whether a WHERE program reads a name (FName, Ext, Path and the like): the
// scan then also fetches names ahead.
inline bool SqlWhereReadsNames(const rg_SQLPGChaXunJiHua& plan) {
  auto nameColumn = [](int32_t c) {
    return c == kColFName || c == kColExt || c == kColPath || c == kColFNameNoExt || c == kColFileType ||
           c == kColParentName || c == kColParentPath || c == kColAnyParent;
  };
  for (int32_t i = 0; i < plan.whereNodes.count(); ++i) {
    const auto& node = plan.whereNodes[i];
    if (nameColumn(node.columnId) || nameColumn(node.rightColumnId) || nameColumn(node.argColumnId)) return true;
  }
  return false;
}

// Before position i of ids[0, to) is tested: the row kRowAhead positions on
// (both of its cache lines) and, with names, the name kNameAhead on.
inline void PrefetchSqlRows(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const int32_t* ids, int32_t i, int32_t to,
                            bool names) {
  if (i + kRowAhead < to) {
    if (const uint8_t* row = db.GetRow(ids[i + kRowAhead])) {
      __builtin_prefetch(row);
      __builtin_prefetch(row + db.RowStride() - 1);
    }
  }
  if (names && i + kNameAhead < to) {
    const zem::FileId a = ids[i + kNameAhead];
    if (db.GetLiveRow(a)) __builtin_prefetch(db.GetNameView(a).bytes);
  }
}

// Before name slot k of a walk over slots [.., to) is read: the entry
// kEntryAhead slots on (the slot array is read in order, the entries lie
// where the pool put them).
constexpr int32_t kEntryAhead = 96;
// The prefetch as an instruction of its own: GCC 12 drops a
// __builtin_prefetch of a pointer read from the slot array once the
// function is inlined into such a walk.
inline void PrefetchLine(const void* p) {
  if (p) asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
}
inline void PrefetchSqlNameEntry(const rg_Zemlok_WenJianMing::rg_WenJianMingGeJiLei& store, int32_t k, int32_t to) {
  if (k + kEntryAhead < to) PrefetchLine(store.Entry(k + kEntryAhead));
}

}  // namespace rg_Zemlok_SQL
