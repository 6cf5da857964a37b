// The 22 fixed statistics every group carries about its member rows. A
// group item is touched by one thread at a time: the worker that grouped a
// block, then the one that merges its partition. Times are kept as Unix
// milliseconds, 0 meaning no time; ties keep the earlier member.
#include <algorithm>

#include "engine/database/database.h"
#include "engine/sql/sql_aggregate.h"
#include "engine/sql/sql_aggregate_internal.h"

namespace rg_Zemlok_SQL {

namespace {

const char* const kStatNames[kGroupStatCount] = {
    "itemCount",       "fileCount",        "dirCount",          "totalSize",        "maxSize",
    "minSize",         "emptyFileCount",   "maxSizeFileId",     "minModTime",       "maxModTime",
    "maxModTimeFileId", "minCreateTime",   "maxCreateTime",     "minAccessTime",    "maxAccessTime",
    "maxScore",        "minScore",         "totalScore",        "ratedCount",       "hiddenOrSystemCount",
    "reparseCount",    "compressedOrEncryptedCount",
};

constexpr uint16_t kHiddenOrSystem = 0x6;   // S, H
constexpr uint16_t kReparse = 0x2000;       // U
constexpr uint16_t kCompressedOrEncrypted = 0x600;  // C, E

static_assert(kGroupStatCount == 22, "the group item holds 22 statistics inline");

int64_t UnixMs(int64_t stored) { return stored == 0 ? 0 : (stored - 11644473600LL) * 1000; }

// Widens the range [min, max] by t (0 = no time); true when max changed.
bool TakeTime(int64_t* s, int32_t minAt, int32_t maxAt, int64_t t) {
  if (t == 0) return false;
  if (s[minAt] == 0 || s[minAt] > t) s[minAt] = t;
  if (s[maxAt] == 0 || s[maxAt] < t) {
    s[maxAt] = t;
    return true;
  }
  return false;
}

}  // namespace

const char* SqlGroupStatNameUtf8(int32_t k) { return k >= 0 && k < kGroupStatCount ? kStatNames[k] : ""; }

std::wstring SqlGroupStatName(int32_t k) {
  const char* n = SqlGroupStatNameUtf8(k);
  return std::wstring(n, n + std::char_traits<char>::length(n));  // ASCII names
}

void AccumulateSqlGroupStats(rg_SQLJuGeFenZuXiang& group, const rg_WenJianShuJuKu& db, FileId id) {
  AccumulateSqlStats(group.GetStats(), db, id);  // made with the file ids at -1
}

void InitSqlStats(int64_t* s) {
  std::fill(s, s + kGroupStatCount, 0);
  s[kStatMaxSizeFileId] = -1;
  s[kStatMaxModTimeFileId] = -1;
}

SqlStatFields SqlStatFields::Of(const rg_WenJianShuJuKu& db) {
  using namespace rg_Zemlok_ShuJuKu;
  SqlStatFields f;
  f.type = db.KnownFieldOffset(kKnownFileType);
  f.size = db.KnownFieldOffset(kKnownSize);
  f.modify = db.KnownFieldOffset(kKnownModifyTime);
  f.create = db.KnownFieldOffset(kKnownCreateTime);
  f.access = db.KnownFieldOffset(kKnownAccessTime);
  f.rating = db.KnownFieldOffset(kKnownRating);
  f.attributes = db.KnownFieldOffset(kKnownAttributes);
  f.countAttributes = db.KnownFieldIndex(kKnownAttributes) >= 0;
  return f;
}

SqlStatRow SqlStatFields::Read(const uint8_t* row) const {
  using rg_Zemlok_ShuJuKu::LoadField;
  auto time40 = [row](int32_t off) {
    return off >= 0 ? int64_t(LoadField<uint32_t>(row + off)) | (int64_t(row[off + 4]) << 32) : 0;
  };
  SqlStatRow r;
  r.dir = type >= 0 && row[type] == rg_Zemlok_ShuJuKu::kDirectoryType;
  r.size = size >= 0 ? int64_t(uint64_t(LoadField<uint32_t>(row + size)) |
                               (uint64_t(LoadField<uint16_t>(row + size + 4)) << 32))
                     : 0;
  r.modify = time40(modify);
  r.create = time40(create);
  r.access = time40(access);
  r.rating = rating >= 0 ? int16_t(LoadField<uint16_t>(row + rating)) : 0;
  r.attributes = attributes >= 0 ? LoadField<uint16_t>(row + attributes) : 0;
  return r;
}

void AccumulateSqlStats(int64_t* s, const rg_WenJianShuJuKu& db, FileId id) {
  SqlStatRow r;
  r.dir = db.IsDir(id) != 0;
  r.size = int64_t(db.GetSize(id));
  r.modify = db.GetModifyTime(id);
  r.create = db.GetCreateTime(id);
  r.access = db.GetAccessTime(id);
  r.rating = int16_t(db.GetRating(id));
  r.attributes = db.GetAttributes(id);
  AccumulateSqlStatValues(s, r, id, db.KnownFieldIndex(rg_Zemlok_ShuJuKu::kKnownAttributes) >= 0, nullptr);
}

void AccumulateSqlStatValues(int64_t* s, const SqlStatRow& r, FileId id, bool countAttributes, int32_t* ties) {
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
    if (w & kHiddenOrSystem) s[kStatHiddenOrSystemCount] += 1;
    if (w & kReparse) s[kStatReparseCount] += 1;
    if (w & kCompressedOrEncrypted) s[kStatCompressedOrEncryptedCount] += 1;
  }
}

void MergeSqlGroupStats(rg_SQLJuGeFenZuXiang& group, const rg_SQLJuGeFenZuXiang& later) {
  if (later.HasStats()) MergeSqlStats(group.GetStats(), later.stats);
}

void MergeSqlStats(int64_t* s, const int64_t* t) { MergeSqlStatsWithTies(s, nullptr, t, nullptr); }

void MergeSqlStatsWithTies(int64_t* s, int32_t* ties, const int64_t* t, const int32_t* tiesT) {
  if (t[kStatItemCount] == 0) return;
  if (s[kStatItemCount] == 0) {
    std::copy(t, t + kGroupStatCount, s);
    if (ties && tiesT) std::copy(tiesT, tiesT + 2, ties);
    return;
  }
  for (int32_t k : {kStatItemCount, kStatDirCount, kStatTotalSize, kStatEmptyFileCount, kStatTotalScore,
                    kStatRatedCount, kStatHiddenOrSystemCount, kStatReparseCount, kStatCompressedOrEncryptedCount})
    s[k] += t[k];
  if (t[kStatFileCount] > 0) {
    if (s[kStatFileCount] == 0) {
      s[kStatMaxSize] = t[kStatMaxSize];
      s[kStatMinSize] = t[kStatMinSize];
      s[kStatMaxSizeFileId] = t[kStatMaxSizeFileId];
      if (ties && tiesT) ties[0] = tiesT[0];
    } else {
      if (t[kStatMaxSize] > s[kStatMaxSize]) {
        s[kStatMaxSize] = t[kStatMaxSize];
        s[kStatMaxSizeFileId] = t[kStatMaxSizeFileId];
        if (ties && tiesT) ties[0] = tiesT[0];
      } else if (ties && tiesT && t[kStatMaxSize] == s[kStatMaxSize]) {
        ties[0] += tiesT[0];
      }
      if (t[kStatMinSize] < s[kStatMinSize]) s[kStatMinSize] = t[kStatMinSize];
    }
    s[kStatFileCount] += t[kStatFileCount];
  }
  auto times = [&](int32_t minAt, int32_t maxAt) {
    if (t[minAt] != 0 && (s[minAt] == 0 || s[minAt] > t[minAt])) s[minAt] = t[minAt];
    if (t[maxAt] != 0 && (s[maxAt] == 0 || s[maxAt] < t[maxAt])) {
      s[maxAt] = t[maxAt];
      return 1;
    }
    return t[maxAt] != 0 && s[maxAt] == t[maxAt] ? 0 : -1;
  };
  const int modified = times(kStatMinModTime, kStatMaxModTime);
  if (modified > 0) {
    s[kStatMaxModTimeFileId] = t[kStatMaxModTimeFileId];
    if (ties && tiesT) ties[1] = tiesT[1];
  } else if (modified == 0 && ties && tiesT) {
    ties[1] += tiesT[1];
  }
  times(kStatMinCreateTime, kStatMaxCreateTime);
  times(kStatMinAccessTime, kStatMaxAccessTime);
  if (t[kStatMaxScore] > s[kStatMaxScore]) s[kStatMaxScore] = t[kStatMaxScore];
  if (t[kStatMinScore] < s[kStatMinScore]) s[kStatMinScore] = t[kStatMinScore];
}

}  // namespace rg_Zemlok_SQL
