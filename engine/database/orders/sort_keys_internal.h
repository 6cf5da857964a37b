// The key of one row under a sort field, computed from a rank source: the
// single-row path (result ordering, the default order's patches) ranks a
// name with a binary search of the sorted name index, the bulk re-sort with
// a precomputed name-index -> position table. Both give the same rank (the
// position of the row's own name index), and both build every other part
// of the key here, so a sorted array and a later position search agree.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/database/orders/sort_keys.h"

namespace rg_Zemlok_ShuJuKu {

// Unsigned 64-bit images whose unsigned order is the value's order.
inline uint64_t OrderedInt64(int64_t v) { return uint64_t(v) ^ (uint64_t(1) << 63); }
inline uint64_t OrderedDouble(double d) {
  if (d == 0.0) d = 0.0;  // -0.0 and 0.0 are one key
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  return (bits & (uint64_t(1) << 63)) ? ~bits : bits | (uint64_t(1) << 63);
}

// How a field's keys compare.
enum class SortKeyKind : uint8_t {
  kTieOnly,    // 文件名: the tie key alone
  kAliasKey,   // 别名: one 64-bit key, no tie
  kNumeric,    // an ordered 64-bit primary key, then the tie key
  kText,       // bytes viewing the name store, then the tie key
  kBuiltText,  // paths built into per-thread buffers, then the tie key
  kUnsorted,   // a code outside 0..25
};

inline SortKeyKind SortKeyKindOf(int32_t field) {
  switch (field) {
    case kSortName: return SortKeyKind::kTieOnly;
    case kSortAlias: return SortKeyKind::kAliasKey;
    case kSortExtension:
    case kSortBaseName: return SortKeyKind::kText;
    case kSortParentPath:
    case kSortPath: return SortKeyKind::kBuiltText;
    default: return field >= 0 && field < kSortFieldCount ? SortKeyKind::kNumeric : SortKeyKind::kUnsorted;
  }
}

// The ordered primary key of a live row under a numeric field. rankOf(id)
// gives the name rank of a live row.
template <class RankOf>
uint64_t NumericSortKey(const rg_WenJianShuJuKu& db, int32_t field, FileId id, RankOf&& rankOf) {
  switch (field) {
    case kSortRating: return OrderedInt64(int16_t(db.GetRating(id)));
    case kSortFolder: return OrderedInt64(db.GetParent(id));
    case kSortCreateTime: return OrderedDouble(db.GetCreateDate(id));
    case kSortModifyTime: return OrderedDouble(db.GetModifyDate(id));
    case kSortAccessTime: return OrderedDouble(db.GetAccessDate(id));
    case kSortSize: return OrderedInt64(int64_t(db.GetSize(id)));
    case kSortAttributes: return db.GetAttributes(id);
    case kSortFileType: return db.GetFileType(id);
    case kSortParentName:
    case kSortAnyParentName: {
      const FileId p = db.GetParent(id);
      return OrderedInt64(db.IsIdValid(p) ? rankOf(p) : -1);
    }
    case kSortRoot: {
      const FileId root = SortRootOf(db, id);
      return OrderedInt64(root >= 0 ? rankOf(root) : -1);
    }
    default: return OrderedInt64(GetIntSortKey(db, field, id));
  }
}

// Byte order of two texts: unsigned bytes over the common length, then the
// shorter first.
// Eight bytes at a time (paths share long prefixes, and msvcrt's memcmp is a
// byte loop behind a call).
inline int CompareSortText(const char* a, int32_t lengthA, const char* b, int32_t lengthB) {
  const int32_t n = lengthA < lengthB ? lengthA : lengthB;
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) {
      x = __builtin_bswap64(x);  // big-endian: unsigned order is byte order
      y = __builtin_bswap64(y);
      return x < y ? -1 : 1;
    }
  }
  for (; i < n; ++i) {
    const uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return lengthA < lengthB ? -1 : lengthA > lengthB ? 1 : 0;
}
inline int CompareU64(uint64_t a, uint64_t b) { return a < b ? -1 : a > b ? 1 : 0; }
// The whole comparison of two rows' keys (-1, 0, 1, smaller keys first):
// the primary key (or text), then the tie key. kTieOnly keys carry 0 as
// their primary and kAliasKey keys 0 as their tie, so these two formulas
// serve every kind.
inline int CompareNumericKeys(uint64_t primaryA, uint64_t tieA, uint64_t primaryB, uint64_t tieB) {
  const int c = CompareU64(primaryA, primaryB);
  return c != 0 ? c : CompareU64(tieA, tieB);
}
inline int CompareTextKeys(const char* a, int32_t lengthA, uint64_t tieA, const char* b, int32_t lengthB,
                           uint64_t tieB) {
  const int c = CompareSortText(a, lengthA, b, lengthB);
  return c != 0 ? c : CompareU64(tieA, tieB);
}

}  // namespace rg_Zemlok_ShuJuKu
