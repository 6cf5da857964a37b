// Database record functions: single records (names, paths, types, sizes,
// times, attributes, scores, aliases), children, path lookup, drive roots,
// drives and the enabled fields. Each reads under the engine read level
// (taken here unless the thread already may read); the score and alias
// changes take the write level. Texts go to the thread's buffers.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/api/api_frame.h"
#include "engine/database/rows/data_classes.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/foundation/json/json.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/include/zemlok.h"
#include "engine/textkit/files/drives.h"
#include "engine/foundation/text/text_utils.h"

using namespace rg_Zemlok_API;
using namespace rg_Zemlok_WenJianSouSuo;
using rg_Zemlok_ShuJuKu::NameView;

namespace {

// PathView and ParentDirectoryView share this slot, so a later call on the same thread can
// overwrite the path an earlier one returned.
constexpr int32_t kPathSlot = 0;
// Both users request one byte less than this and then go by the size the buffer call reports, not
// by the constant.
constexpr int32_t kPathSlotBytes = 98302;
// Seconds from the start of 1601 to the start of 1970: 134774 days of 86400 seconds.
constexpr int64_t kUnixEpochIn1601Seconds = 11644473600LL;

// H; B; U (usableCode); R (lockCode); then V when checkId.
template <class R, class F>
R RecordRead(zem_engine* engine, R failure, const wchar_t* tag, FileId id, bool checkId, F&& work,
             int32_t usableCode = 0, int32_t lockCode = 0) {
  // The shared frame of the reading functions. The work runs with the read level held and must
  // bring its result into a plain value or a thread buffer before it returns, because the rows may
  // change afterwards.
  return WithEngine<R>(engine, failure, [&](Engine& e) -> R {
    ApiTag t(tag, "db");
    if (!ReadChecks(e, usableCode)) return failure;
    ReadScope r(e, tag);
    if (!r.ok()) {
      // With the default code 0 a refused read level leaves the last error alone here, and the
      // caller sees just the failure value.
      if (lockCode) e.SetLastError(lockCode);
      return failure;
    }
    // Functions that take no id, or test it themselves, pass false for checkId; the others may
    // rely on a valid id in their work.
    if (checkId && !e.database.IsIdValid(id)) return failure;
    return work(e, e.database);
  });
}

// The view points into the name store, which may change once the read level is given back, so the
// host gets a copy. A null or empty view still yields a proper empty text.
const char* CopyView(NameView v) {
  if (!v.bytes || v.length <= 0) return rg_XianChengLuJingHuanChongGuanLi::CopyToBuffer("", 0);
  return rg_XianChengLuJingHuanChongGuanLi::CopyToBuffer(v.bytes, v.length);
}

// Zero means "no time" and stays zero instead of becoming a large negative number. Otherwise
// 11644473601 seconds gives (11644473601 - 11644473600) * 1000 = 1000 ms; times before 1970 come
// out negative.
int64_t Time40ToUnixMs(int64_t seconds1601) {
  if (seconds1601 == 0) return 0;
  return (seconds1601 - kUnixEpochIn1601Seconds) * 1000;
}

// The id is tested first, since IsDir may be asked only about a valid one.
bool IsLiveDirectory(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId id) {
  return db.IsIdValid(id) && db.IsDir(id);
}

// The texts zem_db_GetTexts reads, by field number.
enum TextField { kTextName = 0, kTextParentDirectory = 1, kTextPath = 2, kTextExtension = 3 };

// The extension without its dot (none for folders); a view into the name store.
NameView ExtensionView(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId id) {
  if (db.IsDir(id)) return {};
  const NameView name = db.GetNameView(id);
  if (!name.bytes) return {};
  const char* end = name.bytes + name.length;
  const char* dot = nullptr;
  // The last dot wins: "a.tar.gz" gives "gz" and ".profile" gives "profile".
  for (const char* p = name.bytes; p < end; ++p)
    if (*p == '.') dot = p;
  // A name without a dot, or with the dot as its last character such as "readme.", has no
  // extension.
  if (!dot || dot + 1 >= end) return {};
  return {dot + 1, int32_t(end - dot - 1)};
}

// The full path, built in the thread's path slot.
NameView PathView(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId id) {
  int32_t size = 0;
  char* buffer = rg_XianChengLuJingHuanChongGuanLi::GetRotatingBuffer(kPathSlotBytes - 1, &size, false, kPathSlot);
  if (!buffer) return {};
  int32_t length = 0;
  const char* p = db.BuildPath(id, buffer, size, &length, nullptr);
  // BuildPath answers where the text starts, which need not be the start of the buffer, so the
  // view takes p.
  return {p, length};
}

// The parent's path with a trailing "\" in the path slot; none for a drive
// root and when the whole parent path does not fit the slot.
NameView ParentDirectoryView(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId id) {
  // A drive root has the parent -1 and ends here with an empty view.
  const FileId parent = db.GetParent(id);
  if (parent < 0 || !db.IsIdValid(parent)) return {};
  int32_t size = 0;
  char* buffer = rg_XianChengLuJingHuanChongGuanLi::GetRotatingBuffer(kPathSlotBytes - 1, &size, false, kPathSlot);
  if (!buffer) return {};
  // The whole parent path must fit, with its "\" and the zero.
  int64_t need = 2;
  FileId a = parent;
  for (int step = 0; a >= 0; ++step) {
    // The step limit ends a walk over parents that form a loop, and a parent that is no longer
    // valid gives no text rather than part of a path.
    if (step >= rg_Zemlok_ShuJuKu::kMaxTreeDepth || !db.IsIdValid(a)) return {};
    // Each name counts with one separator. For "Windows" below "C:" the sum is 2 + 8 + 3 = 13
    // bytes, enough for "C:\Windows\" and its zero, which take 12.
    need += db.GetNameView(a).length + 1;
    a = db.GetParent(a);
  }
  if (need > size) return {};
  int32_t length = 0;
  // The path is built against the end of the space given. One byte is held back, so its closing
  // zero falls on size - 2.
  const char* p = db.BuildPath(parent, buffer, size - 1, &length, nullptr);
  // The backslash replaces that zero and a new zero follows it, so the text grows by one character
  // without being moved. The length returned counts the backslash.
  buffer[size - 2] = '\\';
  buffer[size - 1] = 0;
  return {p, length + 1};
}

// The change functions' frame: H; B; U and the write permission (35); the
// write level unless held (35); V (30).
template <class F>
int RecordWrite(zem_engine* engine, const wchar_t* tag, FileId id, F&& work) {
  // The shared frame of zem_db_AllRating and zem_db_SetAlias. It does not test the id; both do so
  // in their work, where the write level is already held.
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(tag, "db");
    if (ZemFailIfBusy(e)) return 0;
    if (!ZemIsDatabaseUsable(e) || !ZemMayTakeWriteLock(e)) {
      e.SetLastError(kErrorDatabaseBusy);
      return 0;
    }
    WriteScope w(e, kErrorDatabaseBusy, tag);
    if (!w.ok()) return 0;
    return work(e, e.database);
  });
}

// Ties the field name a host uses to the number the database knows the field by.
struct FieldName {
  const wchar_t* name;
  int known;  // -1: the alias flag
};
constexpr FieldName kFieldNames[] = {
    {L"文件名索引", rg_Zemlok_ShuJuKu::kKnownNameIndex}, {L"父索引", rg_Zemlok_ShuJuKu::kKnownParent},
    {L"文件类型", rg_Zemlok_ShuJuKu::kKnownFileType},    {L"文件编号", rg_Zemlok_ShuJuKu::kKnownFileNumber},
    {L"文件大小", rg_Zemlok_ShuJuKu::kKnownSize},        {L"修改时间", rg_Zemlok_ShuJuKu::kKnownModifyTime},
    {L"文件评分", rg_Zemlok_ShuJuKu::kKnownRating},      {L"别名", -1},
    {L"文件属性", rg_Zemlok_ShuJuKu::kKnownAttributes},  {L"创建时间", rg_Zemlok_ShuJuKu::kKnownCreateTime},
    {L"访问时间", rg_Zemlok_ShuJuKu::kKnownAccessTime},
};

// The alias has no offset among the known fields and is answered by its own flag. For the others
// an offset of -1 means that the database lacks the field.
bool FieldEnabled(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const FieldName& f) {
  if (f.known < 0) return db.AliasFlag() != 0;
  return db.KnownFieldOffset(rg_Zemlok_ShuJuKu::KnownField(f.known)) != -1;
}

}  // namespace

// Fills the buffer with as many ids as fit and returns how many were written: ten children and a
// capacity of 4 give 4. An answer equal to the capacity can therefore mean that there are more.
ZEM_API int ZEM_CALL zem_db_GetChildrenIds(zem_engine* engine, int directoryId, int recursive, int* idBuffer,
                                           int capacity) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_db_GetChildrenIds", "db");
    if (!idBuffer || capacity < 1) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    // The ids are gathered in a list of their own, so the read level can be given back before the
    // host's buffer is written.
    std::vector<FileId> list;
    {
      if (!ReadChecks(e, kErrorDatabaseBusy)) return 0;
      ReadScope r(e, L"zem_db_GetChildrenIds");
      if (!r.ok()) {
        e.SetLastError(kErrorDatabaseBusy);
        return 0;
      }
      // A file or an invalid id gives 0 without setting an error here, the same answer as an empty
      // folder.
      if (!IsLiveDirectory(e.database, directoryId)) return 0;
      e.database.GetChildIds(list, directoryId, recursive ? 1 : 0);
    }
    const int n = int(std::min<size_t>(list.size(), size_t(capacity)));
    std::copy(list.begin(), list.begin() + n, idBuffer);
    return n;
  });
}

ZEM_API int ZEM_CALL zem_db_TraverseChildrenIds(zem_engine* engine, int directoryId, int recursive,
                                                zem_child_visitor callback, void* user1, void* user2,
                                                void* user3) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_db_TraverseChildrenIds", "db");
    if (ZemFailIfBusy(e)) return 0;
    if (!callback) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    if (!ZemIsDatabaseUsable(e)) {
      e.SetLastError(kErrorDatabaseBusy);
      return 0;
    }
    // The read level is held while the host's callback runs, unlike in zem_db_GetChildrenIds. A
    // slow callback keeps writers waiting for the whole traversal.
    ReadScope r(e, L"zem_db_TraverseChildrenIds");
    if (!r.ok()) {
      e.SetLastError(kErrorDatabaseBusy);
      return 0;
    }
    if (!IsLiveDirectory(e.database, directoryId)) return 0;
    // The database calls back with the engine object; the host gets its handle.
    return int(e.database.TraverseChildren(directoryId, recursive ? 1 : 0,
                                           reinterpret_cast<rg_Zemlok_ShuJuKu::TraverseCallback>(callback), user1,
                                           user2, user3));
  });
}

ZEM_API int ZEM_CALL zem_db_GetChildrenCount(zem_engine* engine, int id, int mode) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_db_GetChildrenCount", "db");
    if (ZemFailIfBusy(e)) return 0;
    // A mode outside 0 to 4 is refused before any level is taken.
    if (mode < 0 || mode > 4) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    if (!ZemIsDatabaseUsable(e)) {
      e.SetLastError(kErrorDatabaseBusy);
      return 0;
    }
    ReadScope r(e, L"zem_db_GetChildrenCount");
    if (!r.ok()) {
      e.SetLastError(kErrorDatabaseBusy);
      return 0;
    }
    if (!IsLiveDirectory(e.database, id)) return 0;
    return int(e.database.GetChildrenCount(id, mode));
  });
}

ZEM_API int ZEM_CALL zem_db_GetFileIdByPath(zem_engine* engine, const char* fullPath) {
  // A null path is answered before the engine is touched, so the last error stays as it was.
  if (!fullPath) return -1;
  return RecordRead(engine, -1, L"zem_db_GetFileIdByPath", -1, false, [&](Engine&, auto& db) {
    return int(db.FindIdByPath(fullPath, int32_t(std::strlen(fullPath))));
  });
}

ZEM_API int ZEM_CALL zem_db_GetFileIdByPathIgnoreCase(zem_engine* engine, const char* fullPath) {
  if (!fullPath) return -1;
  return RecordRead(engine, -1, L"zem_db_GetFileIdByPathIgnoreCase", -1, false,
                    [&](Engine&, auto& db) { return int(db.FindIdByPathNoCase(fullPath)); });
}

ZEM_API int ZEM_CALL zem_db_GetParentDirectoryId(zem_engine* engine, int id) {
  return RecordRead(engine, -1, L"zem_db_GetParentDirectoryId", id, true,
                    [&](Engine&, auto& db) { return int(db.GetParent(id)); });
}

ZEM_API int ZEM_CALL zem_db_CopyAllFileId(zem_engine* engine, int* idBuffer, int capacity) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_db_CopyAllFileId", "db");
    if (!idBuffer || capacity < 1) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    if (!ReadChecks(e, kErrorDatabaseBusy)) return 0;
    ReadScope r(e, L"zem_db_CopyAllFileId");
    if (!r.ok()) {
      e.SetLastError(kErrorDatabaseBusy);
      return 0;
    }
    int n = 0;
    const FileId slots = e.database.RowCount();
    // Ids are row numbers, and removed rows leave gaps. With rows 0, 1 and 2 of which 1 is free,
    // the buffer receives 0 and 2 and the answer is 2.
    for (FileId id = 0; id < slots && n < capacity; ++id)
      if (e.database.IsIdValid(id)) idBuffer[n++] = id;
    return n;
  });
}

ZEM_API int ZEM_CALL zem_db_IsFileIdValid(zem_engine* engine, int id) {
  return RecordRead(engine, 0, L"zem_db_IsFileIdValid", id, false,
                    [&](Engine&, auto& db) { return db.IsIdValid(id) ? 1 : 0; });
}

ZEM_API int ZEM_CALL zem_db_GetFileCount(zem_engine* engine) {
  // Rows in use: all rows less the free ones waiting for reuse.
  return RecordRead(engine, 0, L"zem_db_GetFileCount", -1, false,
                    [&](Engine&, auto& db) { return int(db.RowCount() - int32_t(db.FreeSlots().size())); });
}

ZEM_API int ZEM_CALL zem_db_GetFileCountEX(zem_engine* engine) {
  // Counts the free rows too. Ids lie below this number, which makes it the bound for a loop over
  // ids, not the number of files.
  return RecordRead(engine, 0, L"zem_db_GetFileCountEX", -1, false,
                    [&](Engine&, auto& db) { return int(db.RowCount()); });
}

ZEM_API int ZEM_CALL zem_db_IsDir(zem_engine* engine, int id) {
  return RecordRead(engine, 0, L"zem_db_IsDir", id, true, [&](Engine&, auto& db) { return db.IsDir(id) ? 1 : 0; });
}

ZEM_API int ZEM_CALL zem_db_GetFileType(zem_engine* engine, int id) {
  return RecordRead(engine, 0, L"zem_db_GetFileType", id, true,
                    [&](Engine&, auto& db) { return int(db.GetFileType(id)); });
}

ZEM_API const char* ZEM_CALL zem_db_GetFileTypeStr(zem_engine* engine, int id) {
  // The id is not tested here, so that an invalid one still gets the name of type 0 instead of the
  // failure text.
  return RecordRead<const char*>(engine, kEmptyText, L"zem_db_GetFileTypeStr", id, false,
                                 [&](Engine& e, auto&) -> const char* {
                                   // The type through its own export (an invalid id reads as type 0).
                                   const int type = zem_db_GetFileType(engine, id);
                                   const std::string name = e.fileTypeFilter.GetTypeName(uint8_t(type));
                                   // The name is a local string, so it has to be in the thread's
                                   // buffer before this returns.
                                   return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(std::string_view(name));
                                 });
}

ZEM_API int64_t ZEM_CALL zem_db_GetFileNumber(zem_engine* engine, int id) {
  return RecordRead<int64_t>(engine, 0, L"zem_db_GetFileNumber", id, true,
                             [&](Engine&, auto& db) { return int64_t(db.GetFileNumber(id)); });
}

ZEM_API const char* ZEM_CALL zem_db_GetFileExt(zem_engine* engine, int id) {
  return RecordRead<const char*>(engine, kEmptyText, L"zem_db_GetFileExt", id, true,
                                 [&](Engine&, auto& db) -> const char* {
                                   const NameView ext = ExtensionView(db, id);
                                   return ext.length > 0 ? CopyView(ext) : kEmptyText;
                                 });
}

ZEM_API int ZEM_CALL zem_db_GetRating(zem_engine* engine, int id) {
  // The rating is a signed 16-bit number; the cast keeps negative scores negative.
  return RecordRead(engine, 0, L"zem_db_GetRating", id, true,
                    [&](Engine&, auto& db) { return int(int16_t(db.GetRating(id))); });
}

// Adds the change to the record's rating and returns the new rating. Since 0 is a possible rating
// as well as the failure value, the answer alone does not tell them apart.
ZEM_API int ZEM_CALL zem_db_AllRating(zem_engine* engine, int id, int scoreChange) {
  return RecordWrite(engine, L"zem_db_AllRating", id, [&](Engine& e, auto& db) {
    if (!db.IsIdValid(id)) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    // Held from the first removal to the last insertion, so the list of results stays the same
    // between the two halves. It is taken inside the write level, an order other code has to keep
    // as well.
    std::lock_guard<std::recursive_mutex> g(e.registryMutex);
    std::vector<rg_Zemlok_ShuJuKu::ResultHooks*> reordered, reinserted;
    for (int32_t i = 0; i < e.ResultCount(); ++i) {
      rg_Zemlok_ShuJuKu::ResultHooks* r = e.ResultAt(i);
      // Results sorted by something else do not move when a rating changes and are passed over, as
      // are empty entries and results not in effect.
      if (!r || !r->IsInEffect() || r->SortField() != rg_Zemlok_ShuJuKu::kSortRating) continue;
      if (!rg_Zemlok_ShuJuKu::FollowsDefaultOrder(db, *r)) {
        // The id must leave a sorted order while its old rating is still in place; after the
        // change a search by rating would look for it in the wrong position.
        r->OrderRemoveId(id);
        reordered.push_back(r);
      }
      // Only results that really held the id get it back below.
      if (r->RemoveChangedId(id)) reinserted.push_back(r);
    }
    // The change is cut to 16 bits before it is added, so 70000 counts as 70000 - 65536 = 4464.
    db.AddRating(id, int16_t(scoreChange));
    const int score = int(int16_t(db.GetRating(id)));
    // With the new rating in place each order finds the new position. The orders are restored
    // before the changed ids are inserted again.
    for (auto* r : reordered) r->OrderInsertId(id);
    for (auto* r : reinserted) r->InsertChangedId(id);
    return score;
  });
}

ZEM_API int64_t ZEM_CALL zem_db_GetFileSize(zem_engine* engine, int id) {
  // Failure is -1, so an empty file with size 0 can be told from an invalid id.
  return RecordRead<int64_t>(engine, -1, L"zem_db_GetFileSize", id, true,
                             [&](Engine&, auto& db) { return int64_t(db.GetSize(id)); });
}

ZEM_API uint32_t ZEM_CALL zem_db_GetFileAttributes(zem_engine* engine, int id) {
  return RecordRead<uint32_t>(engine, 0, L"zem_db_GetFileAttributes", id, true, [&](Engine&, auto& db) {
    // A database without the attribute field answers 0, the same as an invalid id.
    if (db.KnownFieldOffset(rg_Zemlok_ShuJuKu::kKnownAttributes) < 0) return uint32_t(0);
    return uint32_t(rg_Zemlok_ShuJuKu::ExpandFileAttributes(db.GetAttributes(id)));
  });
}

ZEM_API int64_t ZEM_CALL zem_db_GetCreateTime(zem_engine* engine, int id) {
  return RecordRead<int64_t>(engine, 0, L"zem_db_GetCreateTime", id, true,
                             [&](Engine&, auto& db) { return Time40ToUnixMs(db.GetCreateTime(id)); });
}

ZEM_API int64_t ZEM_CALL zem_db_GetModifyTime(zem_engine* engine, int id) {
  return RecordRead<int64_t>(engine, 0, L"zem_db_GetModifyTime", id, true,
                             [&](Engine&, auto& db) { return Time40ToUnixMs(db.GetModifyTime(id)); });
}

ZEM_API int64_t ZEM_CALL zem_db_GetAccessTime(zem_engine* engine, int id) {
  return RecordRead<int64_t>(engine, 0, L"zem_db_GetAccessTime", id, true,
                             [&](Engine&, auto& db) { return Time40ToUnixMs(db.GetAccessTime(id)); });
}

// Counts the folders between a record and a directory above it. For "C:\a\b.txt" the answer is 0
// with the id of "a" and 1 with that of "C:"; a directory that is not above the record gives -1.
ZEM_API int ZEM_CALL zem_db_GetPathDepth(zem_engine* engine, int directoryId, int id) {
  return RecordRead(engine, -1, L"zem_db_GetPathDepth", id, true, [&](Engine&, auto& db) {
    // Steps from the record's parent up to the directory (-1: the drive roots' level).
    FileId p = db.GetParent(id);
    for (int depth = 0; depth < rg_Zemlok_ShuJuKu::kMaxTreeDepth; ++depth) {
      // Compared before the test for a negative parent, so that -1 can be passed as the directory
      // and is found above a drive root.
      if (p == directoryId) return depth;
      if (p < 0 || !db.IsIdValid(p)) return -1;
      p = db.GetParent(p);
    }
    return -1;
  });
}

ZEM_API const char* ZEM_CALL zem_db_GetName(zem_engine* engine, int id) {
  return RecordRead<const char*>(engine, kEmptyText, L"zem_db_GetName", id, true,
                                 [&](Engine&, auto& db) { return CopyView(db.GetNameView(id)); });
}

ZEM_API const char* ZEM_CALL zem_db_GetPath(zem_engine* engine, int id) {
  return RecordRead<const char*>(engine, kEmptyText, L"zem_db_GetPath", id, true,
                                 [&](Engine&, auto& db) -> const char* {
                                   const NameView v = PathView(db, id);
                                   // The text already lies in the thread's slot, so it is returned
                                   // without another copy.
                                   return v.bytes ? v.bytes : kEmptyText;
                                 });
}

ZEM_API const char* ZEM_CALL zem_db_GetParentDirectory(zem_engine* engine, int id) {
  return RecordRead<const char*>(engine, kEmptyText, L"zem_db_GetParentDirectory", id, true,
                                 [&](Engine&, auto& db) -> const char* {
                                   const NameView v = ParentDirectoryView(db, id);
                                   return v.bytes ? v.bytes : kEmptyText;
                                 });
}

// Writes one text per id, one after another, each closed by a zero, and returns how many were
// written in full. On a full buffer the host can use up this part and call again with the
// remaining ids.
ZEM_API int ZEM_CALL zem_db_GetTexts(zem_engine* engine, int field, const int* ids, int count, char* buffer,
                                     int capacity, int* lengths) {
  return WithEngine(engine, -1, [&](Engine& e) {
    ApiTag t(L"zem_db_GetTexts", "db");
    // The buffer may be null when the capacity is 0, and the arrays may be null when the count is
    // 0.
    if (field < kTextName || field > kTextExtension || count < 0 || capacity < 0 || (count > 0 && (!ids || !lengths)) ||
        (capacity > 0 && !buffer)) {
      e.SetLastError(kErrorInvalidArgument);
      return -1;
    }
    if (!ReadChecks(e, kErrorDatabaseBusy)) return -1;
    ReadScope r(e, L"zem_db_GetTexts");
    if (!r.ok()) {
      e.SetLastError(kErrorDatabaseBusy);
      return -1;
    }
    const auto& db = e.database;
    // A folder's path is built once per call: the items of a result page
    // share few folders. A child's path is its folder's text and its name.
    std::unordered_map<FileId, std::string> folders;
    std::string path;
    int64_t used = 0;
    for (int i = 0; i < count; ++i) {
      const FileId id = ids[i];
      NameView v;
      // An invalid id keeps its place with an empty text of length 0, so the texts stay in step
      // with the ids.
      if (!db.IsIdValid(id)) {
      } else if (field == kTextParentDirectory || field == kTextPath) {
        const FileId parent = db.GetParent(id);
        const std::string* folder = nullptr;
        if (parent >= 0) {
          auto it = folders.find(parent);
          if (it == folders.end()) {
            const NameView d = ParentDirectoryView(db, id);
            // The text is copied into the map because the next folder is built in the same slot. A
            // folder without a text is remembered as empty and not tried again.
            it = folders.emplace(parent, d.bytes ? std::string(d.bytes, size_t(d.length)) : std::string()).first;
          }
          folder = &it->second;
        }
        if (field == kTextParentDirectory) {
          if (folder) v = {folder->data(), int32_t(folder->size())};
        } else if (parent < 0) {
          // A drive root has no folder above it; its name is its whole path.
          v = db.GetNameView(id);
        } else if (folder->empty()) {
          v = PathView(db, id);  // a folder the slot cannot hold: as zem_db_GetPath has it
        } else {
          const NameView name = db.GetNameView(id);
          // The same string is refilled for each item, which is possible because the text is
          // copied into the host's buffer before the next round.
          path.assign(*folder);
          if (name.bytes) path.append(name.bytes, size_t(name.length));
          v = {path.data(), int32_t(path.size())};
        }
      } else {
        v = field == kTextName ? db.GetNameView(id) : ExtensionView(db, id);
      }
      const int32_t length = v.bytes && v.length > 0 ? v.length : 0;
      // Stored before the space test, so the host learns the length of the item that did not fit.
      // With a capacity of 8, "a.txt" uses 6 bytes; "b.c" would need 6 + 3 + 1 = 10, so the answer
      // is 1 and lengths[1] is 3.
      lengths[i] = length;
      if (used + length + 1 > capacity) return i;
      if (length) std::memcpy(buffer + used, v.bytes, size_t(length));
      buffer[used + length] = 0;
      used += length + 1;
    }
    return count;
  });
}

ZEM_API int ZEM_CALL zem_db_SetAlias(zem_engine* engine, int id, const char* aliasOrNull) {
  return RecordWrite(engine, L"zem_db_SetAlias", id, [&](Engine& e, auto& db) {
    auto refuse = [&] {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    };
    if (!db.AliasFlag() || !db.IsIdValid(id)) return refuse();
    // Null removes the alias; an empty string is stored like any other text.
    if (!aliasOrNull) return db.ClearAlias(id) < 0 ? refuse() : 1;
    const size_t n = std::strlen(aliasOrNull);
    // The longest alias accepted is 32767 bytes of UTF-8, not characters.
    if (n >= 32768) return refuse();
    // The store hands out a name that is counted as used, so from here on every way out must
    // either attach it to the record or release it.
    const int32_t index = db.NameStore().FindOrAddName({aliasOrNull, int32_t(n)});
    if (index < 0) return refuse();
    // Read before SetAlias replaces it; afterwards the old name could no longer be found and
    // released.
    const int32_t old = db.GetAliasNameIndex(id);
    if (!db.SetAlias(id, index)) {
      // The record did not take the new name, so the use counted above is given back.
      db.NameStore().ReleaseIndexedName(index);
      return refuse();
    }
    // Released last, when the record no longer refers to it. Setting the same alias again adds one
    // use and drops one.
    if (old >= 0) db.NameStore().ReleaseIndexedName(old);
    return 1;
  });
}

ZEM_API int ZEM_CALL zem_db_GetRootDirectoryId(zem_engine* engine, int id) {
  return RecordRead(engine, -1, L"zem_db_GetRootDirectoryId", id, true, [&](Engine&, auto& db) {
    // A broken parent chain has no root to find, so it is tested before the root is asked for.
    if (db.KnownFieldOffset(rg_Zemlok_ShuJuKu::kKnownNameIndex) < 0 || db.IsParentChainBroken(id)) return -1;
    const FileId root = db.GetRootId(id);
    // The answer counts only when it is a valid row without a parent, a real top of the tree.
    return db.IsIdValid(root) && db.GetParent(root) == -1 ? int(root) : -1;
  });
}

ZEM_API const char* ZEM_CALL zem_db_GetAlias(zem_engine* engine, int id) {
  return RecordRead<const char*>(engine, kEmptyText, L"zem_db_GetAlias", id, true,
                                 [&](Engine&, auto& db) -> const char* {
                                   // Without the alias field there is no stored alias to look up.
                                   if (!db.AliasFlag()) return kEmptyText;
                                   return CopyView(db.GetAliasView(id));
                                 });
}

ZEM_API const char* ZEM_CALL zem_db_GetEnabledFields(zem_engine* engine) {
  static const char kEmptyArray[] = "[]";
  return WithEngine<const char*>(engine, kEmptyArray, [](Engine& e) -> const char* {
    ApiTag t(L"zem_db_GetEnabledFields", "db");
    if (ZemFailIfBusy(e)) return kEmptyArray;
    rg_TolvarMoKuai_json::rg_ShuZuLei3 list;
    list.EnsureStorage();
    for (const FieldName& f : kFieldNames)
      if (FieldEnabled(e.database, f)) list.AppendText(f.name);
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(list.ToText(0));
  });
}

ZEM_API int ZEM_CALL zem_db_IsFieldEnabled(zem_engine* engine, const char* fieldName) {
  if (!fieldName) return 0;
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_db_IsFieldEnabled", "db");
    if (ZemFailIfBusy(e)) return 0;
    ReadScope r(e, L"zem_db_IsFieldEnabled");
    if (!r.ok()) return 0;
    const zem::Text name = zem::Utf8ToUtf16(fieldName);
    // Names are compared exactly; an unknown name gives 0, just like a known field that is not
    // enabled.
    for (const FieldName& f : kFieldNames)
      if (name == f.name) return FieldEnabled(e.database, f) ? 1 : 0;
    return 0;
  });
}

ZEM_API int ZEM_CALL zem_db_GetDriveLetter(zem_engine* engine, int id) {
  return RecordRead(engine, 0, L"zem_db_GetDriveLetter", id, false, [&](Engine&, auto& db) {
    if (!db.IsIdValid(id) || db.IsParentChainBroken(id)) return 0;
    int c = uint8_t(db.GetDriveLetter(id));
    // Lower case is folded by the ASCII distance: 'c' is 99 and becomes 67, which is 'C'.
    if (c >= 'a' && c <= 'z') c -= 32;
    return c;
  });
}

// Climbs the parents until one is -1; a drive root answers with its own id. An invalid parent or
// too many steps gives -1.
ZEM_API int ZEM_CALL zem_db_GetDriveRootId(zem_engine* engine, int id) {
  return RecordRead(engine, -1, L"zem_db_GetDriveRootId", id, true, [&](Engine&, auto& db) {
    FileId a = id;
    for (int step = 0; step < rg_Zemlok_ShuJuKu::kMaxTreeDepth; ++step) {
      const FileId p = db.GetParent(a);
      if (p == -1) return int(a);
      if (!db.IsIdValid(p)) return -1;
      a = p;
    }
    return -1;
  });
}

ZEM_API const char* ZEM_CALL zem_db_GetDrivesJson(zem_engine* engine, int driveType) {
  return WithEngine<const char*>(engine, kEmptyText, [&](Engine& e) -> const char* {
    ApiTag t(L"zem_db_GetDrivesJson", "db");
    // Accepts 0 for every type, or one type from 2 to 6.
    if (driveType != 0 && (driveType < 2 || driveType > 6)) {
      e.SetLastError(kErrorInvalidArgument);
      return kEmptyText;
    }
    if (ZemFailIfBusy(e)) return kEmptyText;
    ReadScope r(e, L"zem_db_GetDrivesJson");
    if (!r.ok()) return kEmptyText;
    rg_TolvarMoKuai_json::rg_ShuZuLei3 list;
    list.EnsureStorage();
    std::set<zem::Text> listed;
    // Drives in the database come first, because only these have journal figures to show. They are
    // listed as type 3 without asking the system, hence the test for 0 or 3.
    if (driveType == 0 || driveType == 3) {
      for (const zem::Text& drive : rg_Zemlok_ShuJuKu::GetDriveLetters(e.database)) {
        if (drive.empty() || !listed.insert(drive).second) continue;
        auto o = list.AppendObject();
        o.SetText(L"盘符", drive);
        o.SetInt(L"盘类型", 3);
        o.SetInt64(L"USN会话", rg_Zemlok_ShuJuKu::GetDriveUsnJournalId(e.database, drive));
        o.SetInt64(L"USN编号", rg_Zemlok_ShuJuKu::GetDriveUsnNumber(e.database, drive));
      }
    }
    for (const zem::Text& letter : tolvar_file::GetLogicalDriveLetters()) {
      if (letter.empty()) continue;
      // Brought to the form "C:", so that a drive already listed from the database is recognised
      // and not listed twice.
      const zem::Text drive = letter.substr(0, 1) + L":";
      if (!listed.insert(drive).second) continue;
      const int type = int(tolvar_file::GetDriveTypeOfLetter(letter[0]));
      if (driveType != 0 && type != driveType) continue;
      auto o = list.AppendObject();
      o.SetText(L"盘符", drive);
      o.SetInt(L"盘类型", type);
    }
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(list.ToText(1));
  });
}

// An invalid id also answers 0, so 0 alone does not prove that the record exists with an intact
// chain.
ZEM_API int ZEM_CALL zem_db_IsFileIdBroken(zem_engine* engine, int id) {
  return RecordRead(engine, 0, L"zem_db_IsFileIdBroken", id, true,
                    [&](Engine&, auto& db) { return db.IsParentChainBroken(id) ? 1 : 0; });
}
