// The four apply operations: one queued change into row operations of the
// file database. Called on the sync thread under the engine's write lock;
// every check comes before the first change, and a refusal leaves a reason.
#include <algorithm>

#include "engine/changes/sync_timing.h"
#include "engine/changes/sync_updater.h"
#include "engine/database/changes/changes.h"
#include "engine/database/rows/data_classes.h"
#include "engine/database/database.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianGengXin {

using namespace rg_Zemlok_ShuJuKu;

namespace {
constexpr uint32_t kFolderBit = 0x10;
// Result sort fields a modification can move.
constexpr int32_t kSortCreateTime = 4, kSortModifyTime = 5, kSortAccessTime = 6, kSortSize = 7,
                  kSortAttributes = 8;

bool Kept(const rg_WenJianShuJuKu& db, KnownField f) { return db.KnownFieldOffset(f) >= 0; }
bool KeepsAliases(const rg_WenJianShuJuKu& db) { return db.EnabledFields().count(kFieldAlias) != 0; }

std::string NameOfPath(const std::string& path) {
  const size_t cut = path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool MovesWith(int32_t field, bool isFolder) {
  if (field == kSortSize) return !isFolder;
  return field == kSortCreateTime || field == kSortModifyTime || field == kSortAccessTime ||
         field == kSortAttributes;
}

bool IsDesktopIni(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return name == "desktop.ini";
}
}  // namespace

FileId rg_WenJianTongBuGengXinQi::ApplyCreate(std::string* reason, rg_WenJianTongBuXinXi& side,
                                              const std::string& path, uint32_t attributes, int64_t* size,
                                              double createTime, double modifyTime, double accessTime) {
  ZEM_FUNCTION_TAG(L"{B5A4A9F9-411F-47C7-8B54-66DABE270D10}");
  auto& db = engine_.Database();
  if (side.FileId() != -1) {
    *reason = "文件已经存在了!不能重复添加的哦!!!";
    return -1;
  }
  const FileId parent = side.ParentId();
  if (parent == -1) {
    *reason = "父目录不存在!!!";
    return -1;
  }
  if (parent < 0 || parent >= db.RowCount() || !db.IsIdValid(parent) || !db.IsDir(parent)) {
    *reason = "父目录不存在";
    return -1;
  }
  const std::string name = NameOfPath(path);
  const bool isFolder = (side.attributes & kFolderBit) != 0;
  uint16_t rating = 0;
  const auto* rater = engine_.Rater();
  if (Kept(db, kKnownRating) && !path.empty() && rater)
    rating = rater->RateFile(name.c_str(), int32_t(name.size()), path.c_str(), int32_t(path.size()), isFolder,
                             modifyTime, 0);
  uint8_t type = kDirectoryType;
  if (!isFolder) {
    const auto* types = engine_.FileTypes();
    type = types ? types->TypeOfName(name.c_str(), int32_t(name.size())) : 0;
  }
  if (*size < 0) *size = 0;
  const FileId id = AddChangedFile(db, NameView{name.c_str(), int32_t(name.size())}, parent, side.fileNumber, type,
                                   *size, createTime, modifyTime, accessTime, attributes, rating, L"");
  if (id == -1) {
    *reason = "添加文件到数据库失败!!!";
    return -1;
  }
  if (KeepsAliases(db)) {
    if (DisplayNameService* names = engine_.DisplayNames())
      names->UpdateDisplayNamesForNewEntry(db, id, isFolder, zem::Utf8ToUtf16(path));
  }
  return id;
}

FileId rg_WenJianTongBuGengXinQi::ApplyModify(std::string* reason, rg_WenJianTongBuXinXi& side,
                                              const std::string& path, uint32_t attributes, int64_t size,
                                              double createTime, double modifyTime, double accessTime, FileId id) {
  ZEM_FUNCTION_TAG(L"{4D06BB96-1EE2-428C-9B2B-16F9D199916C}");
  auto& db = engine_.Database();
  if (id == -1) id = side.FileId();
  if (id == -1) {
    *reason = "文件不存在,无法修改文件 1";
    return -1;
  }
  if (id < 0 || id >= db.RowCount() || !db.IsIdValid(id)) {
    *reason = "修改文件失败, ID:" + std::to_string(id) + "在数据库中被标记为NULL!";
    return -1;
  }
  const bool isFolder = (side.attributes & kFolderBit) != 0;
  if (isFolder != (db.IsDir(id) != 0)) {
    *reason = "行类型与事件类型不一致, 拒绝本次修改";
    return -1;
  }
  uint16_t stored = 0;
  CompressFileAttributes(&stored, int32_t(attributes));
  const FileId parent = db.GetParent(id);
  if (size < 0) size = 0;
  const int64_t delta = isFolder ? 0 : size - int64_t(db.GetSize(id));

  ResultListHost* results = engine_.Results();
  std::vector<ResultHooks*> held;
  if (results) {
    results->LockResultList();
    for (int32_t i = 0; i < results->ResultCount(); ++i) {
      ResultHooks* r = results->ResultAt(i);
      if (!r || !r->IsInEffect() || !MovesWith(r->SortField(), isFolder)) continue;
      r->OrderRemoveId(id);
      if (r->RemoveChangedId(id)) held.push_back(r);
    }
  }
  db.SetCreateTime(id, createTime);
  db.SetAccessTime(id, accessTime);
  if (Kept(db, kKnownModifyTime)) db.SetTime40(id, kKnownModifyTime, OleDateToFileTime40(modifyTime));
  if (!isFolder) db.SetSize(id, uint64_t(size));
  if (Kept(db, kKnownAttributes)) db.SetAttributes(id, stored);
  if (results) {
    for (ResultHooks* r : held) r->InsertChangedId(id);
    for (int32_t i = 0; i < results->ResultCount(); ++i) {
      ResultHooks* r = results->ResultAt(i);
      if (!r || !r->IsInEffect()) continue;
      if (MovesWith(r->SortField(), isFolder)) r->OrderInsertId(id);
      r->SyncFileChange(id, 3, 0);
    }
    results->UnlockResultList();
  }
  if (!isFolder && parent >= 0 && delta != 0) AddSizeDeltaInResults(db, parent, delta);
  if (!isFolder && KeepsAliases(db) && IsDesktopIni(side.FileName())) {
    if (DisplayNameService* names = engine_.DisplayNames())
      names->ApplyDesktopIniToFolder(db, parent, zem::Utf8ToUtf16(path));
  }
  return id;
}

int16_t rg_WenJianTongBuGengXinQi::RateAfterMove(FileId id, bool isFolder, rg_WenJianTongBuXinXi& oldSide,
                                                 rg_WenJianTongBuXinXi& newSide) {
  auto& db = engine_.Database();
  int32_t rating = int16_t(db.GetRating(id));
  const auto* rater = engine_.Rater();
  if (Kept(db, kKnownRating) && rater) {
    const std::string oldPath = oldSide.CurrentPath();
    const std::string newPath = newSide.NewPath();
    if (!oldPath.empty() && !newPath.empty()) {
      const double modified = db.GetModifyDate(id);
      const std::string oldName = NameOfPath(oldPath), newName = NameOfPath(newPath);
      const int32_t oldScore = int16_t(rater->RateFile(oldName.c_str(), int32_t(oldName.size()), oldPath.c_str(),
                                                       int32_t(oldPath.size()), isFolder, modified, 0));
      const int32_t newScore = int16_t(rater->RateFile(newName.c_str(), int32_t(newName.size()), newPath.c_str(),
                                                       int32_t(newPath.size()), isFolder, modified, 0));
      rating += newScore - oldScore;
    }
  }
  return int16_t(std::clamp(rating, -32768, 32767));
}

FileId rg_WenJianTongBuGengXinQi::ApplyMove(std::string* reason, rg_WenJianTongBuXinXi& newSide,
                                            rg_WenJianTongBuXinXi& oldSide) {
  ZEM_FUNCTION_TAG(L"{2639C78F-C790-44AA-B614-9BE30BE13C4B}");
  auto& db = engine_.Database();
  const FileId id = oldSide.FileId();
  if (id == -1) {
    *reason = "文件不存在,无法重命名文件!!!";
    return -1;
  }
  const FileId parent = newSide.ParentId();
  if (parent == -1) {
    *reason = "没有找到父目录,无法重命名文件!!!";
    return -1;
  }
  const std::string name = newSide.FileName();
  const bool isFolder = db.IsDir(id) != 0;
  uint8_t type = kDirectoryType;
  if (!isFolder) {
    const auto* types = engine_.FileTypes();
    type = types ? types->TypeOfName(name.c_str(), int32_t(name.size())) : 0;
  }
  const int16_t rating = RateAfterMove(id, isFolder, oldSide, newSide);
  const FileSyncRecordFields before{oldSide.fileNumber, oldSide.attributes};
  const FileSyncRecordFields after{newSide.fileNumber, newSide.attributes};
  if (!RenameOrMoveFile(db, id, NameView{name.c_str(), int32_t(name.size())}, parent, type, before, after,
                        uint16_t(rating))) {
    *reason = "重命名失败, ID:" + std::to_string(id) + "在数据库中操作失败或被标记为NULL!";
    return -1;
  }
  return id;
}

FileId rg_WenJianTongBuGengXinQi::ApplyPathRename(std::string* reason, const std::string& oldPath,
                                                  const std::string& newPath) {
  ZEM_FUNCTION_TAG(L"{6F0E3B27-94C1-4A5D-8E76-2D19B8C4F503}");
  auto& db = engine_.Database();
  rg_WenJianDuiLieChengYuan entry;
  entry.source = rg_TolvarMoKuai_RongQiLei::kSourcePath;
  entry.kind = rg_TolvarMoKuai_RongQiLei::kKindRenamed;
  entry.path = newPath;
  entry.oldPath = oldPath;
  // The row's own kind, so the rename never reads as a file turning into a folder.
  const FileId row = db.FindIdByPath(oldPath.c_str(), int32_t(oldPath.size()));
  entry.attributes = row >= 0 && db.IsIdValid(row) && db.IsDir(row) ? kFolderBit : 0x80;
  rg_WenJianTongBuXinXi side, oldSide;
  side.Load(entry, 1, engine_);
  oldSide.Load(entry, 0, engine_);
  return ApplyMove(reason, side, oldSide);
}

FileId rg_WenJianTongBuGengXinQi::ApplyDelete(std::string* reason, rg_WenJianTongBuXinXi& side,
                                              std::vector<FileId>& deleted) {
  ZEM_FUNCTION_TAG(L"{D42B736D-BD3E-4320-8663-A406713E2B1F}");
  auto& db = engine_.Database();
  const FileId id = side.FileId();
  if (id == -1) {
    *reason = "没有找到指定文件/目录,无法删除";
    return -1;
  }
  deleted.clear();
  const SyncTimingNodes& timing = RegisterSyncTimingNodes();
  if (db.IsDir(id)) {
    {
      SyncStep step(db, timing.subtreeIds);
      db.GetChildIds(deleted, id, 1);
    }
    deleted.push_back(id);
    int32_t removed;
    {
      SyncStep step(db, timing.batchDelete);
      removed = DeleteRows(db, deleted, 1, 1);
    }
    if (removed == 0) {
      *reason = "删除目录: 没有找到指定目录";
      return -1;
    }
  } else if (SyncStep step(db, timing.singleDelete); RemoveChangedFile(db, id, side.fileNumber) == 0) {
    *reason = "删除文件: 没有找到指定文件";
    return -1;
  }
  return id;
}

}  // namespace rg_Zemlok_WenJianGengXin
