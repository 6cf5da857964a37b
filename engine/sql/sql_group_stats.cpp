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

void AccumulateSqlStats(int64_t* s, const rg_WenJianShuJuKu& db, FileId id) {
  const int64_t items = s[kStatItemCount], files = s[kStatFileCount];
  s[kStatItemCount] += 1;
  if (db.IsDir(id)) {
    s[kStatDirCount] += 1;
  } else {
    s[kStatFileCount] += 1;
    const int64_t size = int64_t(db.GetSize(id));
    s[kStatTotalSize] += size;
    if (files == 0) {
      s[kStatMaxSize] = s[kStatMinSize] = size;
      s[kStatMaxSizeFileId] = id;
    } else {
      if (size > s[kStatMaxSize]) {
        s[kStatMaxSize] = size;
        s[kStatMaxSizeFileId] = id;
      }
      if (size < s[kStatMinSize]) s[kStatMinSize] = size;
    }
    if (size == 0) s[kStatEmptyFileCount] += 1;
  }
  if (TakeTime(s, kStatMinModTime, kStatMaxModTime, UnixMs(db.GetModifyTime(id)))) s[kStatMaxModTimeFileId] = id;
  TakeTime(s, kStatMinCreateTime, kStatMaxCreateTime, UnixMs(db.GetCreateTime(id)));
  TakeTime(s, kStatMinAccessTime, kStatMaxAccessTime, UnixMs(db.GetAccessTime(id)));
  const int64_t r = int16_t(db.GetRating(id));
  if (items == 0) {
    s[kStatMaxScore] = s[kStatMinScore] = r;
  } else {
    if (r > s[kStatMaxScore]) s[kStatMaxScore] = r;
    if (r < s[kStatMinScore]) s[kStatMinScore] = r;
  }
  s[kStatTotalScore] += r;
  if (r != 0) s[kStatRatedCount] += 1;
  if (db.KnownFieldIndex(rg_Zemlok_ShuJuKu::kKnownAttributes) >= 0) {
    const uint16_t w = db.GetAttributes(id);
    if (w & kHiddenOrSystem) s[kStatHiddenOrSystemCount] += 1;
    if (w & kReparse) s[kStatReparseCount] += 1;
    if (w & kCompressedOrEncrypted) s[kStatCompressedOrEncryptedCount] += 1;
  }
}

void MergeSqlGroupStats(rg_SQLJuGeFenZuXiang& group, const rg_SQLJuGeFenZuXiang& later) {
  if (later.HasStats()) MergeSqlStats(group.GetStats(), later.stats);
}

void MergeSqlStats(int64_t* s, const int64_t* t) {
  if (t[kStatItemCount] == 0) return;
  if (s[kStatItemCount] == 0) {
    std::copy(t, t + kGroupStatCount, s);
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
    } else {
      if (t[kStatMaxSize] > s[kStatMaxSize]) {
        s[kStatMaxSize] = t[kStatMaxSize];
        s[kStatMaxSizeFileId] = t[kStatMaxSizeFileId];
      }
      if (t[kStatMinSize] < s[kStatMinSize]) s[kStatMinSize] = t[kStatMinSize];
    }
    s[kStatFileCount] += t[kStatFileCount];
  }
  auto times = [&](int32_t minAt, int32_t maxAt) {
    if (t[minAt] != 0 && (s[minAt] == 0 || s[minAt] > t[minAt])) s[minAt] = t[minAt];
    if (t[maxAt] != 0 && (s[maxAt] == 0 || s[maxAt] < t[maxAt])) {
      s[maxAt] = t[maxAt];
      return true;
    }
    return false;
  };
  if (times(kStatMinModTime, kStatMaxModTime)) s[kStatMaxModTimeFileId] = t[kStatMaxModTimeFileId];
  times(kStatMinCreateTime, kStatMaxCreateTime);
  times(kStatMinAccessTime, kStatMaxAccessTime);
  if (t[kStatMaxScore] > s[kStatMaxScore]) s[kStatMaxScore] = t[kStatMaxScore];
  if (t[kStatMinScore] < s[kStatMinScore]) s[kStatMinScore] = t[kStatMinScore];
}

}  // namespace rg_Zemlok_SQL
