// Field access on the rows of an index table, for the index file's checks.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/database/index_file/index_file.h"

namespace zem::dbfile {

class IndexRowReader {
 public:
  explicit IndexRowReader(const IndexTables& db) : db_(db), stride_(db.RowStride()), count_(db.RowCount()) {
    for (const FieldDesc& f : db.Fields()) {
      if (f.name == kFieldType) typeOff_ = f.offset;
      if (f.name == kFieldParent) parentOff_ = f.offset;
      if (f.name == kFieldFileNumber) numberOff_ = f.offset;
      if (f.name == kFieldRating) hasRating_ = true;
    }
  }
  int32_t count() const { return count_; }
  // The row of a live id, null otherwise.
  const uint8_t* Live(int32_t id) const {
    if (id < 0 || id >= count_ || stride_ <= 0) return nullptr;
    const uint8_t* page = db_.RowPage(id >> kRowPageShift);
    if (!page) return nullptr;
    const uint8_t* row = page + static_cast<size_t>(id & (kRowsPerPage - 1)) * stride_;
    return Load32(row) == kFreeSlotMark ? nullptr : row;
  }
  // Live and written as live by the row writer (a parent of -2 is not).
  const uint8_t* Saved(int32_t id) const {
    const uint8_t* row = Live(id);
    return row && (parentOff_ < 0 || Load32(row + parentOff_) != -2) ? row : nullptr;
  }
  // Live rows [from, to) in order: visit(id, row).
  template <class Visit>
  void Each(int32_t from, int32_t to, Visit&& visit) const {
    if (stride_ <= 0) return;
    for (int32_t id = from; id < to;) {
      const uint8_t* page = db_.RowPage(id >> kRowPageShift);
      const int32_t end = std::min(to, ((id >> kRowPageShift) + 1) << kRowPageShift);
      if (page) {
        for (; id < end; ++id) {
          const uint8_t* row = page + static_cast<size_t>(id & (kRowsPerPage - 1)) * stride_;
          if (Load32(row) != kFreeSlotMark) visit(id, row);
        }
      }
      id = end;
    }
  }
  uint8_t Type(const uint8_t* row) const { return typeOff_ >= 0 ? row[typeOff_] : 0; }
  int32_t Parent(const uint8_t* row) const { return parentOff_ >= 0 ? Load32(row + parentOff_) : -1; }
  uint64_t Number(const uint8_t* row) const {
    uint64_t v = 0;
    if (numberOff_ >= 0) std::memcpy(&v, row + numberOff_, 8);
    return v;
  }
  bool HasRating() const { return hasRating_; }

 private:
  static int32_t Load32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  const IndexTables& db_;
  int32_t stride_;
  int32_t count_;
  int typeOff_ = -1, parentOff_ = -1, numberOff_ = -1;
  bool hasRating_ = false;
};

}  // namespace zem::dbfile
