// Loader access to the row store's protected members (row count, free-slot
// queue, alias map, bitset and flag), which the index file's loader and the
// memory report need and the row store does not yet offer as calls. Confined
// to this header: replace it with the row store's own loader entry points
// when they exist.
#pragma once
#include "engine/database/database.h"

namespace zem::dbfile {

struct RowStoreAccess : rg_Zemlok_ShuJuKu::rg_NeiCunShuJu {
  using Store = rg_Zemlok_ShuJuKu::rg_NeiCunShuJu;
  static int32_t& RowCount(Store& s) {
    s.NoteRowsWritten();
    return s.*(&RowStoreAccess::rowCount_);
  }
  static std::deque<int32_t>& FreeSlots(Store& s) { return s.*(&RowStoreAccess::freeSlots_); }
  static std::unordered_map<int32_t, int32_t>& AliasMap(Store& s) { return s.*(&RowStoreAccess::aliasMap_); }
  static zem::PageBitArray& AliasBits(Store& s) { return s.*(&RowStoreAccess::aliasBits_); }
  static const zem::PageBitArray& AliasBits(const Store& s) { return s.*(&RowStoreAccess::aliasBits_); }
  static int& AliasFlag(Store& s) { return s.*(&RowStoreAccess::aliasFlag_); }
};

}  // namespace zem::dbfile
