// The statistics' per-row step, inline for the passes that run it once a
// row: a row's values read from its bytes, and one more row added.
#pragma once
#include <cstdint>

#include "engine/database/database.h"
#include "engine/database/rows/row_store.h"
#include "engine/sql/aggregates/sql_aggregate.h"
#include "engine/sql/aggregates/sql_aggregate_internal.h"

namespace rg_Zemlok_SQL {

namespace stat_values {

constexpr uint16_t kHiddenOrSystem = 0x6;   // S, H
constexpr uint16_t kReparse = 0x2000;       // U
constexpr uint16_t kCompressedOrEncrypted = 0x600;  // C, E

inline int64_t UnixMs(int64_t stored) { return stored == 0 ? 0 : (stored - 11644473600LL) * 1000; }

// Widens the range [min, max] by t (0 = no time); true when max changed.
inline bool TakeTime(int64_t* s, int32_t minAt, int32_t maxAt, int64_t t) {
  if (t == 0) return false;
  if (s[minAt] == 0 || s[minAt] > t) s[minAt] = t;
  if (s[maxAt] == 0 || s[maxAt] < t) {
    s[maxAt] = t;
    return true;
  }
  return false;
}

}  // namespace stat_values

// The values of one row the statistics read (times as stored, FileTime40).
struct SqlStatRow {
  bool dir = false;
  int64_t size = 0, modify = 0, create = 0, access = 0, rating = 0;
  uint16_t attributes = 0;
};

// Where those values lie in a row, taken once per pass; Read gives what the
// database's getters give for a live row.
struct SqlStatFields {
  int32_t type = -1, size = -1, modify = -1, create = -1, access = -1, rating = -1, attributes = -1;
  bool countAttributes = false;
  static SqlStatFields Of(const rg_WenJianShuJuKu& db);
  // Whether the table has every field Read reads (then Read<true> skips
  // the test of each field's presence).
  bool Complete() const {
    return type >= 0 && size >= 0 && modify >= 0 && create >= 0 && access >= 0 && rating >= 0 && attributes >= 0;
  }
  template <bool kComplete = false>
  [[gnu::always_inline]] SqlStatRow Read(const uint8_t* row) const {
    using rg_Zemlok_ShuJuKu::LoadField;
    auto time40 = [row](int32_t off) {
      return kComplete || off >= 0 ? int64_t(LoadField<uint32_t>(row + off)) | (int64_t(row[off + 4]) << 32) : 0;
    };
    SqlStatRow r;
    r.dir = (kComplete || type >= 0) && row[type] == rg_Zemlok_ShuJuKu::kDirectoryType;
    r.size = kComplete || size >= 0 ? int64_t(uint64_t(LoadField<uint32_t>(row + size)) |
                                              (uint64_t(LoadField<uint16_t>(row + size + 4)) << 32))
                                    : 0;
    r.modify = time40(modify);
    r.create = time40(create);
    r.access = time40(access);
    r.rating = kComplete || rating >= 0 ? int16_t(LoadField<uint16_t>(row + rating)) : 0;
    r.attributes = kComplete || attributes >= 0 ? LoadField<uint16_t>(row + attributes) : 0;
    return r;
  }
};

// One more row. With ties (two counters): [0] the files at the maximum
// size, [1] the rows at the latest modification time, so a pass in another
// order can tell whether its maxSizeFileId / maxModTimeFileId is the only
// candidate.
[[gnu::always_inline]] inline void AccumulateSqlStatValues(int64_t* s, const SqlStatRow& r, FileId id, bool countAttributes, int32_t* ties) {
  const int64_t items = s[kStatItemCount], files = s[kStatFileCount];
  s[kStatItemCount] += 1;
  if (r.dir) {
    s[kStatDirCount] += 1;
  } else {
    s[kStatFileCount] += 1;
    const int64_t size = r.size;
    s[kStatTotalSize] += size;
    if (files == 0) {
      s[kStatMaxSize] = s[kStatMinSize] = size;
      s[kStatMaxSizeFileId] = id;
      if (ties) ties[0] = 1;
    } else {
      if (size > s[kStatMaxSize]) {
        s[kStatMaxSize] = size;
        s[kStatMaxSizeFileId] = id;
        if (ties) ties[0] = 1;
      } else if (ties && size == s[kStatMaxSize]) {
        ties[0] += 1;
      }
      if (size < s[kStatMinSize]) s[kStatMinSize] = size;
    }
    if (size == 0) s[kStatEmptyFileCount] += 1;
  }
  using stat_values::TakeTime;
  using stat_values::UnixMs;
  const int64_t modified = UnixMs(r.modify);
  if (TakeTime(s, kStatMinModTime, kStatMaxModTime, modified)) {
    s[kStatMaxModTimeFileId] = id;
    if (ties) ties[1] = 1;
  } else if (ties && modified != 0 && modified == s[kStatMaxModTime]) {
    ties[1] += 1;
  }
  TakeTime(s, kStatMinCreateTime, kStatMaxCreateTime, UnixMs(r.create));
  TakeTime(s, kStatMinAccessTime, kStatMaxAccessTime, UnixMs(r.access));
  const int64_t rating = r.rating;
  if (items == 0) {
    s[kStatMaxScore] = s[kStatMinScore] = rating;
  } else {
    if (rating > s[kStatMaxScore]) s[kStatMaxScore] = rating;
    if (rating < s[kStatMinScore]) s[kStatMinScore] = rating;
  }
  s[kStatTotalScore] += rating;
  if (rating != 0) s[kStatRatedCount] += 1;
  if (countAttributes) {
    const uint16_t w = r.attributes;
    if (w & stat_values::kHiddenOrSystem) s[kStatHiddenOrSystemCount] += 1;
    if (w & stat_values::kReparse) s[kStatReparseCount] += 1;
    if (w & stat_values::kCompressedOrEncrypted) s[kStatCompressedOrEncryptedCount] += 1;
  }
}

// The statistics of a group whose members are all files, gathered in the
// stored units with fewer tests a row (sentinels instead of first-member
// tests, a time's range on its stored value), then written out as
// AccumulateSqlStatValues would have made them: the same values for the
// same rows in the same order.
struct SqlFileStats {
  // A time as stored, 0 for none; the stored value of the Unix epoch
  // (0 ms) counts as none, as it does in milliseconds.
  static constexpr uint64_t kEpochStored = 11644473600ull;
  static uint64_t Stored(int64_t t) { return uint64_t(t) == kEpochStored ? 0 : uint64_t(t); }

  int64_t count = 0, totalSize = 0, maxSize = -1, minSize = INT64_MAX, empty = 0, maxSizeId = -1;
  // Per time: the latest and one less than the earliest (0 - 1 for none).
  uint64_t maxModify = 0, minModifyLess = UINT64_MAX, maxCreate = 0, minCreateLess = UINT64_MAX;
  uint64_t maxAccess = 0, minAccessLess = UINT64_MAX;
  int64_t maxModifyId = -1;
  int64_t maxRating = INT64_MIN, minRating = INT64_MAX, totalRating = 0, rated = 0;
  int64_t hidden = 0, reparse = 0, compressed = 0;
  int32_t ties[2] = {0, 0};  // as AccumulateSqlStatValues counts them

  // 0 (none) wraps to the largest value and so never lowers the earliest.
  static void Earliest(uint64_t t, uint64_t& minLess) { minLess = t - 1 < minLess ? t - 1 : minLess; }
  static void Range(uint64_t t, uint64_t& max, uint64_t& minLess) {
    max = t > max ? t : max;
    Earliest(t, minLess);
  }

  [[gnu::always_inline]] void Add(const SqlStatRow& r, FileId id, bool countAttributes) {
    count += 1;
    const int64_t size = r.size;
    totalSize += size;
    if (size > maxSize) {
      maxSize = size;
      maxSizeId = id;
      ties[0] = 1;
    } else if (size == maxSize) {
      ties[0] += 1;
    }
    minSize = size < minSize ? size : minSize;
    empty += size == 0;
    const uint64_t modify = Stored(r.modify);
    if (modify > maxModify) {
      maxModify = modify;
      maxModifyId = id;
      ties[1] = 1;
    } else if (modify != 0 && modify == maxModify) {
      ties[1] += 1;
    }
    Earliest(modify, minModifyLess);
    Range(Stored(r.create), maxCreate, minCreateLess);
    Range(Stored(r.access), maxAccess, minAccessLess);
    const int64_t rating = r.rating;
    maxRating = rating > maxRating ? rating : maxRating;
    minRating = rating < minRating ? rating : minRating;
    totalRating += rating;
    rated += rating != 0;
    if (countAttributes) {
      const uint16_t w = r.attributes;
      hidden += (w & stat_values::kHiddenOrSystem) != 0;
      reparse += (w & stat_values::kReparse) != 0;
      compressed += (w & stat_values::kCompressedOrEncrypted) != 0;
    }
  }

  // The 22 statistics and the two tie counters (count > 0).
  void Write(int64_t* s, int32_t* outTies) const {
    auto ms = [](uint64_t stored) { return stat_values::UnixMs(int64_t(stored)); };
    s[kStatItemCount] = s[kStatFileCount] = count;
    s[kStatDirCount] = 0;
    s[kStatTotalSize] = totalSize;
    s[kStatMaxSize] = maxSize;
    s[kStatMinSize] = minSize;
    s[kStatEmptyFileCount] = empty;
    s[kStatMaxSizeFileId] = maxSizeId;
    s[kStatMinModTime] = ms(minModifyLess + 1);
    s[kStatMaxModTime] = ms(maxModify);
    s[kStatMaxModTimeFileId] = maxModifyId;
    s[kStatMinCreateTime] = ms(minCreateLess + 1);
    s[kStatMaxCreateTime] = ms(maxCreate);
    s[kStatMinAccessTime] = ms(minAccessLess + 1);
    s[kStatMaxAccessTime] = ms(maxAccess);
    s[kStatMaxScore] = maxRating;
    s[kStatMinScore] = minRating;
    s[kStatTotalScore] = totalRating;
    s[kStatRatedCount] = rated;
    s[kStatHiddenOrSystemCount] = hidden;
    s[kStatReparseCount] = reparse;
    s[kStatCompressedOrEncryptedCount] = compressed;
    outTies[0] = ties[0];
    outTies[1] = ties[1];
  }
};

}  // namespace rg_Zemlok_SQL
