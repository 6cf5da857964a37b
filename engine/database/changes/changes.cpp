// Adding rows (a volume scan's bulk rows and single files from change
// tracking), taking a scan's rows back, and the result bookkeeping shared by
// every live change: the groups of ancestors or descendants that leave the
// results sorting by an affected value and come back afterwards.
#include <algorithm>

#include "engine/database/changes/changes_internal.h"
#include "engine/database/rows/db_support.h"
#include "engine/foundation/crash/function_stack.h"

namespace rg_Zemlok_ShuJuKu {

using namespace changes;

namespace changes {

// ---------------------------------------------------------------- bookkeeping

bool AnyResultTakes(const rg_WenJianShuJuKu& db, ResultListHost* host, bool (*fieldTest)(int32_t)) {
  const int32_t n = ResultCountOf(host);
  for (int32_t i = 0; i < n; ++i) {
    const ResultHooks* r = host->ResultAt(i);
    if (r && TakesGroup(db, *r, fieldTest)) return true;
  }
  return false;
}

void WithdrawnGroup::Seal(int32_t resultCount) {
  resultCount_ = resultCount;
  const size_t bits = size_t(resultCount) * ids_.size();
  present_.assign((bits + 63) / 64, 0);
}

void WithdrawnGroup::AppendAncestors(const rg_WenJianShuJuKu& db, FileId start) {
  FileId a = start;
  for (int step = 0; step < kMaxTreeDepth && a != -1 && db.IsIdValid(a); ++step) {
    // Ancestor lists are short (a path's depth): a linear test keeps them free of repeats.
    if (std::find(ids_.begin(), ids_.end(), a) == ids_.end()) ids_.push_back(a);
    a = db.GetParent(a);
  }
}

void WithdrawnGroup::WithdrawFrom(const rg_WenJianShuJuKu& db, ResultHooks& r, int32_t i) {
  if (!exists_ || i >= resultCount_ || !TakesGroup(db, r, fieldTest_)) return;
  const size_t n = ids_.size();
  for (size_t j = 0; j < n; ++j) {
    r.OrderRemoveId(ids_[j]);
    const size_t bit = size_t(i) * n + j;
    if (r.RemoveChangedId(ids_[j]))
      present_[bit >> 6] |= uint64_t(1) << (bit & 63);
    else
      present_[bit >> 6] &= ~(uint64_t(1) << (bit & 63));
  }
}

void WithdrawnGroup::PutBackInto(const rg_WenJianShuJuKu& db, ResultHooks& r, int32_t i) {
  if (!exists_ || i >= resultCount_ || !TakesGroup(db, r, fieldTest_)) return;
  const size_t n = ids_.size();
  for (size_t j = 0; j < n; ++j) {
    r.OrderInsertId(ids_[j]);
    const size_t bit = size_t(i) * n + j;
    if ((present_[bit >> 6] >> (bit & 63)) & 1) r.InsertChangedId(ids_[j]);
  }
}

void WithdrawnGroup::WithdrawAll(const rg_WenJianShuJuKu& db, ResultListHost* host) {
  if (!exists_) return;
  const int32_t n = ResultCountOf(host);
  for (int32_t i = 0; i < n; ++i)
    if (ResultHooks* r = host->ResultAt(i)) WithdrawFrom(db, *r, i);
}

void WithdrawnGroup::PutBackAll(const rg_WenJianShuJuKu& db, ResultListHost* host) {
  if (!exists_) return;
  const int32_t n = ResultCountOf(host);
  for (int32_t i = 0; i < n; ++i)
    if (ResultHooks* r = host->ResultAt(i)) PutBackInto(db, *r, i);
}

namespace {
// Gives back a slot taken by AllocRow that never became live: FreeRow frees
// only live rows, so the slot is made live (name index -1) first and thus
// returns to the free-slot queue instead of being lost.
void ReturnSlot(rg_WenJianShuJuKu& db, FileId id) {
  if (id < 0 || !db.SetNameIndex(id, -1)) return;
  db.FreeRow(id);
}

void ShowSlotWriteFailure(const rg_WenJianShuJuKu& db, const wchar_t* tag) {
  zem::db::ShowErrorOfferUpdate(L"不对啊,这里怎么会失败? 字段数量:" + std::to_wstring(db.Fields().size()), tag);
}

void WriteRowValues(rg_WenJianShuJuKu& db, FileId id, uint64_t fileNumber, uint8_t type, int64_t size,
                    double createDate, double modifyDate, double accessDate, uint32_t attributes, uint16_t rating) {
  db.SetFileNumber(id, fileNumber);
  db.SetFileType(id, type);
  db.SetSize(id, size > 0 ? uint64_t(size) : 0);
  db.SetCreateTime(id, createDate);
  db.SetModifyTime(id, modifyDate);
  db.SetAccessTime(id, accessDate);
  db.SetAttributes(id, CompressFileAttributes(nullptr, int32_t(attributes)));
  db.SetRatingRaw(id, rating);
}
}  // namespace

}  // namespace changes

// ---------------------------------------------------------------- adding rows

FileId AddRow(rg_WenJianShuJuKu& db, int32_t nameIndex, FileId parent, uint64_t fileNumber, uint8_t type,
              int64_t size, double createDate, double modifyDate, double accessDate, uint32_t attributes,
              uint16_t rating) {
  ZEM_FUNCTION_TAG(kFnAddRow);
  if (!db.CheckWriteAccess(kTagAddRow)) return -1;
  if (nameIndex == -1) {
    zem::db::ShowErrorOfferUpdate(L"不对呢~~", kTagAddRow);
    return -1;
  }
  const FileId id = db.AllocRow(0, nullptr);
  if (id == -1 || !db.SetNameIndex(id, nameIndex)) {
    ReturnSlot(db, id);
    ShowSlotWriteFailure(db, kTagAddRow);
    return -1;
  }
  db.SetParent(id, parent);
  WriteRowValues(db, id, fileNumber, type, size, createDate, modifyDate, accessDate, attributes, rating);
  db.SetAlias(id, -1);
  return id;
}

FileId AddChangedFile(rg_WenJianShuJuKu& db, NameView name, FileId parent, uint64_t fileNumber, uint8_t type,
                      int64_t size, double createDate, double modifyDate, double accessDate, uint32_t attributes,
                      uint16_t rating, const zem::Text& alias) {
  ZEM_FUNCTION_TAG(kFnAddChangedFile);
  if (!db.CheckWriteAccess(kTagAddChangedFile)) return -1;
  const ChangeTimingNodes& timing = ChangeTiming();
  const FileId id = db.AllocRow(1, nullptr);
  if (id == -1) return -1;
  int32_t nameIndex;
  {
    StepTiming t(db, timing.nameInsert);
    nameIndex = db.NameStore().FindOrAddName(name);
  }
  if (nameIndex == -1) {
    zem::db::ShowErrorOfferUpdate(L"不对啊,文件名索引 == -1 ?", kTagAddChangedFile);
    ReturnSlot(db, id);
    return -1;
  }
  if (!db.SetNameIndex(id, nameIndex)) {
    ShowSlotWriteFailure(db, kTagAddChangedFile);
    db.NameStore().ReleaseIndexedName(nameIndex);
    ReturnSlot(db, id);
    return -1;
  }

  ResultListHost* host = FindResultListHost(db);
  ResultListGuard listLock(host);
  WithdrawnGroup ancestors(IsCountSortField);
  if (AnyResultTakes(db, host, IsCountSortField)) {
    ancestors.Begin();
    ancestors.AppendAncestors(db, parent);
    ancestors.Seal(ResultCountOf(host));
  }
  ancestors.WithdrawAll(db, host);

  db.SetParent(id, parent);
  WriteRowValues(db, id, fileNumber, type, size, createDate, modifyDate, accessDate, attributes, rating);
  if (alias.empty()) {
    if (db.AliasFlag()) db.RemoveAliasEntry(id);  // a reused slot carries no alias over
  } else {
    const std::string bytes = zem::db::TextToUtf8(alias);
    const int32_t aliasIndex = db.NameStore().FindOrAddName({bytes.c_str(), int32_t(bytes.size())});
    if (aliasIndex != -1 && !db.SetAlias(id, aliasIndex)) db.NameStore().ReleaseIndexedName(aliasIndex);
  }
  if (parent != -1 && size != 0) {
    StepTiming t(db, timing.dirSizeCascade);
    AddSizeDeltaInResults(db, host, parent, size);
  }
  db.AddDirNumber(fileNumber, id);
  {
    StepTiming t(db, timing.defaultOrderInsert);
    DefaultOrderInsert(db, id);
  }

  const int32_t n = ResultCountOf(host);
  for (int32_t i = 0; i < n; ++i) {
    ResultHooks* r = host->ResultAt(i);
    if (!r || !r->IsInEffect()) continue;
    if (!FollowsDefaultOrder(db, *r)) {
      r->OrderInsertId(id);
      ancestors.PutBackInto(db, *r, i);
    }
    r->SyncFileChange(id, kChangeCreated, 0);
  }
  return id;
}

namespace {
bool IsSizeSortField(int32_t field) { return field == kSortSize; }
}  // namespace

int changes::AddSizeDeltaInResults(rg_WenJianShuJuKu& db, ResultListHost* host, FileId folder, int64_t delta) {
  WithdrawnGroup changed(IsSizeSortField);
  if (delta != 0 && db.IsIdValid(folder) && AnyResultTakes(db, host, IsSizeSortField)) {
    changed.Begin();
    if (db.Owner() && db.Owner()->ParentSizeOption())
      changed.AppendAncestors(db, folder);
    else
      changed.mutableIds().push_back(folder);
    changed.Seal(ResultCountOf(host));
  }
  changed.WithdrawAll(db, host);
  const int done = db.AddSizeDelta(folder, delta);
  changed.PutBackAll(db, host);
  return done;
}

int AddSizeDeltaInResults(rg_WenJianShuJuKu& db, FileId folder, int64_t delta) {
  ResultListHost* host = FindResultListHost(db);
  ResultListGuard listLock(host);
  return changes::AddSizeDeltaInResults(db, host, folder, delta);
}

// ---------------------------------------------------------------- taking scan rows back

namespace {
int WithdrawScanRow(rg_WenJianShuJuKu& db, FileId id, NameIndexMap& names) {
  if (!db.IsIdValid(id)) return 0;
  const int32_t aliasIndex = db.GetAliasNameIndex(id);
  const int32_t nameIndex = db.GetNameIndex(id);
  db.RemoveDirNumber(db.GetFileNumber(id), id);
  const FileId p = db.GetParent(id);
  db.NoteTreeChanged();
  if (p >= 0)
    db.ChildIndex().RemoveChild(p, id);
  else if (p == -1)
    db.RemoveRootId(id);
  db.RemoveAliasEntry(id);
  if (!db.FreeRow(id)) return 0;
  if (nameIndex != -1) db.NameStore().ReleaseName(nameIndex, names);
  if (aliasIndex != -1) db.NameStore().ReleaseName(aliasIndex, names);
  return 1;
}
}  // namespace

int RemoveRow(rg_WenJianShuJuKu& db, FileId id, NameIndexMap& names) {
  ZEM_FUNCTION_TAG(kFnRemoveRow);
  if (!db.CheckWriteAccess(kTagRemoveRow)) return 0;
  return WithdrawScanRow(db, id, names);
}

int32_t RemoveRows(rg_WenJianShuJuKu& db, std::span<const FileId> ids, NameIndexMap& names) {
  ZEM_FUNCTION_TAG(kFnRemoveRows);
  if (!db.CheckWriteAccess(kTagRemoveRows)) return 0;
  int32_t removed = 0;
  for (FileId id : ids) removed += WithdrawScanRow(db, id, names);
  return removed;
}

}  // namespace rg_Zemlok_ShuJuKu
