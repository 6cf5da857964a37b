// Renaming and moving a row (it keeps its id), and dropping a drive for a
// rescan. A rename or move changes only the type, name, parent, file number
// and rating; the rows whose sort values depend on them (a folder's
// descendants for path fields, the old and new ancestors for count fields)
// leave the results before the change and return after it.
#include <algorithm>

#include "engine/database/changes/changes_internal.h"
#include "engine/foundation/threads/thread_scratch.h"
#include "engine/database/rows/db_support.h"
#include "engine/foundation/crash/function_stack.h"

namespace rg_Zemlok_ShuJuKu {

using namespace changes;

namespace {
const wchar_t* TrueFalse(bool v) { return v ? L"真" : L"假"; }

// True when `id` is met walking up from start (start first, at most 500 ids).
bool IsAtOrBelow(const rg_WenJianShuJuKu& db, FileId start, FileId id) {
  FileId a = start;
  for (int step = 0; step < kMaxTreeDepth && a != -1; ++step) {
    if (a == id) return true;
    if (!db.IsIdValid(a)) return false;
    a = db.GetParent(a);
  }
  return false;
}
}  // namespace

int RenameOrMoveFile(rg_WenJianShuJuKu& db, FileId id, NameView newName, FileId newParent, uint8_t newType,
                     const FileSyncRecordFields& before, const FileSyncRecordFields& after, uint16_t newRating) {
  ZEM_FUNCTION_TAG(kFnRenameOrMoveFile);
  if (!db.CheckWriteAccess(kTagRenameOrMoveFile)) return 0;
  if (!db.IsIdValid(id)) return 0;
  const bool beforeDir = (before.attributes & kAttributeDirectory) != 0;
  const bool afterDir = (after.attributes & kAttributeDirectory) != 0;
  const bool wasDir = db.IsDir(id) != 0;
  if (beforeDir != afterDir) zem::db::ShowErrorOfferUpdate(L"啊,重命名后,可能是目录->文件!", kTagRenameOrMoveFile);
  if (afterDir != wasDir) {
    zem::db::ShowErrorOfferUpdate(zem::Text(L"啊,重命名,新文件.是否为目录:") + TrueFalse(afterDir) +
                                      L"\r\n数据库_是否为目录:" + TrueFalse(wasDir),
                                  kTagRenameOrMoveFile);
  }
  const int32_t oldNameIndex = db.GetNameIndex(id);
  if (oldNameIndex == -1) return 0;
  // A row never becomes its own parent; a folder never moves below itself.
  if (newParent == id || (newParent != -1 && wasDir && IsAtOrBelow(db, newParent, id))) {
    zem::db::ShowErrorOfferUpdate(L"移动目录到自身子树内, 已拒绝本次移动", kTagRenameOrMoveFile);
    return 0;
  }

  const ChangeTimingNodes& timing = ChangeTiming();
  const uint64_t oldNumber = db.GetFileNumber(id);
  const FileId oldParent = db.GetParent(id);
  const uint64_t newNumber = after.fileNumber;
  int32_t newNameIndex;
  {
    StepTiming t(db, timing.nameInsert);
    newNameIndex = db.NameStore().FindOrAddName(newName);
  }
  if (newNameIndex == -1) return 0;
  const bool isDir = newType == kDirectoryType;

  // The directory index holds folders only, by number: an entry leaves when
  // the number changes or the row stops being a folder.
  if (wasDir && (newNumber != oldNumber || !isDir)) db.DirNumberIndex().Remove(oldNumber, id);
  {
    StepTiming t(db, timing.defaultOrderRemove);
    DefaultOrderRemove(db, id);
  }

  ResultListHost* host = FindResultListHost(db);
  ResultListGuard listLock(host);
  const int32_t n = ResultCountOf(host);
  WithdrawnGroup descendants(IsPathSortField);
  WithdrawnGroup ancestors(IsCountSortField);
  if (wasDir && AnyResultTakes(db, host, IsPathSortField)) {
    descendants.Begin();
    db.GetChildIds(descendants.mutableIds(), id, 1);
    descendants.Seal(n);
  }
  // Counts above the row change when it moves, and when it turns from a
  // file into a folder or back.
  if ((newParent != oldParent || isDir != wasDir) && AnyResultTakes(db, host, IsCountSortField)) {
    ancestors.Begin();
    ancestors.AppendAncestors(db, oldParent);
    ancestors.AppendAncestors(db, newParent);
    ancestors.Seal(n);
  }

  static zem::ThreadScratch<std::vector<uint8_t>> tWasPresentStoreSlot;
  std::vector<uint8_t>& wasPresentStore = tWasPresentStoreSlot.Get();  // reused: no allocation per change
  std::vector<uint8_t>& wasPresent = wasPresentStore;
  wasPresent.assign(size_t(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    ResultHooks* r = host->ResultAt(i);
    if (!r || !r->IsInEffect() || FollowsDefaultOrder(db, *r)) continue;
    r->OrderRemoveId(id);
    descendants.WithdrawFrom(db, *r, i);
    ancestors.WithdrawFrom(db, *r, i);
  }
  for (int32_t i = 0; i < n; ++i) {
    ResultHooks* r = host->ResultAt(i);
    if (r && r->IsInEffect()) wasPresent[size_t(i)] = r->RemoveChangedId(id) ? 1 : 0;
  }

  db.SetFileType(id, newType);
  db.SetNameIndex(id, newNameIndex);
  db.SetParent(id, newParent);
  db.SetFileNumber(id, newNumber);
  db.SetRatingRaw(id, newRating);
  db.NameStore().ReleaseIndexedName(oldNameIndex);

  if ((!isDir || (db.Owner() && db.Owner()->ParentSizeOption())) && newParent != oldParent &&
      db.KnownFieldOffset(kKnownSize) >= 0) {
    const int64_t size = int64_t(db.GetSize(id));
    if (size != 0) {
      StepTiming t(db, timing.dirSizeCascade);
      AddSizeDeltaInResults(db, host, oldParent, -size);
      AddSizeDeltaInResults(db, host, newParent, size);
    }
  }
  if (isDir && newNumber != 0 && (newNumber != oldNumber || !wasDir)) db.DirNumberIndex().Insert(newNumber, id);
  {
    StepTiming t(db, timing.defaultOrderInsert);
    DefaultOrderInsert(db, id);
  }

  for (int32_t i = 0; i < n; ++i) {
    ResultHooks* r = host->ResultAt(i);
    if (!r || !r->IsInEffect() || FollowsDefaultOrder(db, *r)) continue;
    r->OrderInsertId(id);
    descendants.PutBackInto(db, *r, i);
    ancestors.PutBackInto(db, *r, i);
  }
  for (int32_t i = 0; i < n; ++i) {
    ResultHooks* r = host->ResultAt(i);
    if (r && r->IsInEffect()) r->SyncFileChange(id, kChangeMoved, wasPresent[size_t(i)]);
  }
  return 1;
}

// ---------------------------------------------------------------- drives

DriveRefreshHost* FindDriveRefreshHost(const rg_WenJianShuJuKu& db) {
  auto* owner = const_cast<DatabaseOwner*>(db.Owner());  // see FindResultListHost
  return owner ? dynamic_cast<DriveRefreshHost*>(owner) : nullptr;
}

int RefreshDrive(rg_WenJianShuJuKu& db, const char* drive, int32_t* refusalCode) {
  ZEM_FUNCTION_TAG(kFnRefreshDrive);
  if (refusalCode) *refusalCode = 0;
  if (!drive || !*drive) return 0;
  DriveRefreshHost* host = FindDriveRefreshHost(db);
  if (!host) return 0;
  const int32_t length = int32_t(std::char_traits<char>::length(drive));
  const zem::Text driveText = zem::db::Utf8ToText(drive, length);
  zem::duo_xian_cheng::rg_DouXieSuoShengJiLei& lock = host->EngineLock();
  zem::Text error;
  // A thread that holds no level takes the write one, as the change
  // tracker's callers do; one that holds a level never waits for it.
  const bool take = !lock.IsHeld();
  if (take && !lock.WriteLock(0, L"5c7e2f04-3b9a-4d61-8e0f-a2c41d7b9e36")) return 0;
  // The rescan replaces the rows (or keeps them when the drive cannot be
  // read). Refused (a rebuild runs), the drive keeps its entry, rows and
  // queued changes.
  const bool accepted = host->RequestDriveRescan(driveText, &error, refusalCode) != 0;
  if (accepted) host->DropQueuedChanges(drive);
  if (take) lock.WriteUnlock();
  return accepted ? 1 : 0;
}

}  // namespace rg_Zemlok_ShuJuKu
