// The 22 fixed statistics every group carries about its member rows. A
// group item is touched by one thread at a time: the worker that grouped a
// block, then the one that merges its partition. Times are kept as Unix
// milliseconds, 0 meaning no time; ties keep the earlier member.
#include <algorithm>

#include "engine/database/database.h"
#include "engine/sql/aggregates/sql_aggregate.h"
#include "engine/sql/aggregates/sql_aggregate_internal.h"
#include "engine/sql/aggregates/sql_group_stat_values.h"

namespace rg_Zemlok_SQL {

namespace {

// Indexed directly by statistic number in SqlGroupStatNameUtf8, so the order here has to follow
// the kStat constants.
const char* const kStatNames[kGroupStatCount] = {
    "itemCount",       "fileCount",        "dirCount",          "totalSize",        "maxSize",
    "minSize",         "emptyFileCount",   "maxSizeFileId",     "minModTime",       "maxModTime",
    "maxModTimeFileId", "minCreateTime",   "maxCreateTime",     "minAccessTime",    "maxAccessTime",
    "maxScore",        "minScore",         "totalScore",        "ratedCount",       "hiddenOrSystemCount",
    "reparseCount",    "compressedOrEncryptedCount",
};

static_assert(kGroupStatCount == 22, "the group item holds 22 statistics inline");

}  // namespace

// A number outside 0 to 21 gives the empty text, never null, so SqlGroupStatName can take its
// length unchecked.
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
  // -1 stands for no file, because the 0 left by the fill would read as a file id.
  s[kStatMaxSizeFileId] = -1;
  s[kStatMaxModTimeFileId] = -1;
}

SqlStatFields SqlStatFields::Of(const rg_WenJianShuJuKu& db) {
  using namespace rg_Zemlok_ShuJuKu;
  SqlStatFields f;
  // A negative offset marks an absent field; SqlStatFields::Read then gives 0 for it unless told
  // the table is complete.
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

void AccumulateSqlStats(int64_t* s, const rg_WenJianShuJuKu& db, FileId id) {
  SqlStatRow r;
  r.dir = db.IsDir(id) != 0;
  r.size = int64_t(db.GetSize(id));
  r.modify = db.GetModifyTime(id);
  r.create = db.GetCreateTime(id);
  r.access = db.GetAccessTime(id);
  // Narrowed to a signed 16-bit value as in SqlStatFields::Read, so both ways of reading a row
  // give the same score: stored bits 0xFFFF count as -1.
  r.rating = int16_t(db.GetRating(id));
  r.attributes = db.GetAttributes(id);
  AccumulateSqlStatValues(s, r, id, db.KnownFieldIndex(rg_Zemlok_ShuJuKu::kKnownAttributes) >= 0, nullptr);
}

void MergeSqlGroupStats(rg_SQLJuGeFenZuXiang& group, const rg_SQLJuGeFenZuXiang& later) {
  if (later.HasStats()) MergeSqlStats(group.GetStats(), later.stats);
}

void MergeSqlStats(int64_t* s, const int64_t* t) { MergeSqlStatsWithTies(s, nullptr, t, nullptr); }

void MergeSqlStatsWithTies(int64_t* s, int32_t* ties, const int64_t* t, const int32_t* tiesT) {
  // An empty part must not take part: its zero scores would otherwise lower or raise the group's
  // range.
  if (t[kStatItemCount] == 0) return;
  // The group has no rows yet, so its zeros are placeholders and the later part is copied whole,
  // ids included.
  if (s[kStatItemCount] == 0) {
    std::copy(t, t + kGroupStatCount, s);
    if (ties && tiesT) std::copy(tiesT, tiesT + 2, ties);
    return;
  }
  // The file count is left out here because the size step below still needs the value from before
  // the merge.
  for (int32_t k : {kStatItemCount, kStatDirCount, kStatTotalSize, kStatEmptyFileCount, kStatTotalScore,
                    kStatRatedCount, kStatHiddenOrSystemCount, kStatReparseCount, kStatCompressedOrEncryptedCount})
    s[k] += t[k];
  if (t[kStatFileCount] > 0) {
    // A group of directories alone holds a minimum size of 0 that belongs to no file, so the later
    // sizes replace it without a comparison.
    if (s[kStatFileCount] == 0) {
      s[kStatMaxSize] = t[kStatMaxSize];
      s[kStatMinSize] = t[kStatMinSize];
      s[kStatMaxSizeFileId] = t[kStatMaxSizeFileId];
      if (ties && tiesT) ties[0] = tiesT[0];
    } else {
      // Strictly greater, so on equal sizes the earlier part keeps its file id and the tie
      // counters are added up.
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
  // Widens one time range and tells how the maxima met: 1 when the later one was taken, 0 when
  // both were equal, -1 otherwise. Maxima 5000 and 7000 give 1, 7000 and 7000 give 0, and a later
  // part without a time gives -1.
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
    // The id follows the maximum just taken; on a tie it stays that of the earlier part.
    s[kStatMaxModTimeFileId] = t[kStatMaxModTimeFileId];
    if (ties && tiesT) ties[1] = tiesT[1];
  } else if (modified == 0 && ties && tiesT) {
    ties[1] += tiesT[1];
  }
  times(kStatMinCreateTime, kStatMaxCreateTime);
  times(kStatMinAccessTime, kStatMaxAccessTime);
  // Scores need no test for emptiness, since both sides have rows by now.
  if (t[kStatMaxScore] > s[kStatMaxScore]) s[kStatMaxScore] = t[kStatMaxScore];
  if (t[kStatMinScore] < s[kStatMinScore]) s[kStatMinScore] = t[kStatMinScore];
}

}  // namespace rg_Zemlok_SQL
