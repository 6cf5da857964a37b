// Integer column values read straight from a row's bytes, for the passes
// that walk the table in storage order: one row pointer per row, no id
// checks and no out-of-line getter per value. Each reader gives what
// SqlColumnIntValue (and so SqlColumnSortKey) gives for a live row.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/database/database.h"
#include "engine/sql/front/sql_catalog.h"

namespace rg_Zemlok_SQL {

class SqlRowInt {
 public:
  // False for a column without a plain stored form (its value is read
  // through SqlColumnIntValue instead).
  bool Init(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, int32_t column) {
    using namespace rg_Zemlok_ShuJuKu;
    auto field = [&](KnownField f, Kind k) {
      offset_ = db.KnownFieldOffset(f);
      kind_ = k;
      return true;
    };
    switch (column) {
      case kColSize: return field(kKnownSize, kU48);
      case kColModTime: return field(kKnownModifyTime, kU40);
      case kColCreateTime: return field(kKnownCreateTime, kU40);
      case kColAccessTime: return field(kKnownAccessTime, kU40);
      case kColScore: return field(kKnownRating, kI16);
      case kColParentID: return field(kKnownParent, kParent);
      case kColFileNumber: return field(kKnownFileNumber, kU64);
      case kColIsDir: return field(kKnownFileType, kDir);
      case kColID: return field(kKnownNameIndex, kId);
      default: return false;
    }
  }
  // row: the live row of id.
  int64_t Read(const uint8_t* row, int32_t id) const {
    if (kind_ == kId) return id;
    if (offset_ < 0) return kind_ == kParent ? -1 : 0;
    const uint8_t* p = row + offset_;
    switch (kind_) {
      case kU48: return int64_t(Load<uint32_t>(p)) | (int64_t(Load<uint16_t>(p + 4)) << 32);
      case kU40: return int64_t(Load<uint32_t>(p)) | (int64_t(p[4]) << 32);
      case kI16: return int16_t(Load<uint16_t>(p));
      case kParent: return Load<int32_t>(p);
      case kU64: return int64_t(Load<uint64_t>(p));
      case kDir: return *p == rg_Zemlok_ShuJuKu::kDirectoryType ? 1 : 0;
      default: return 0;
    }
  }

 private:
  enum Kind { kU48, kU40, kI16, kParent, kU64, kDir, kId };
  template <class T>
  static T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  Kind kind_ = kId;
  int32_t offset_ = -1;
};

}  // namespace rg_Zemlok_SQL
