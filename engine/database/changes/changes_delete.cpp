// Deleting rows while the engine runs: one file from change tracking, and a
// list of rows (a whole subtree) in passes over the list, so each structure
// is visited once per call: marks, default order, result orders, result
// ids, one walk of each parent's child chain, the frees, and one release of
// all names.
#include "engine/database/changes/changes_internal.h"
#include "engine/foundation/threads/thread_scratch.h"
#include "engine/database/rows/db_support.h"
#include "engine/foundation/crash/function_stack.h"

namespace rg_Zemlok_ShuJuKu {

using namespace changes;

namespace {

bool ParentSizeOn(const rg_WenJianShuJuKu& db) { return db.Owner() && db.Owner()->ParentSizeOption() != 0; }

// Scratch bit arrays of the calling thread, sized to the row count, kept
// all-zero between calls (each pass clears the bits it set), so a delete
// does not allocate and clear a table-sized array every time.
struct DeleteScratch {
  zem::PageBitArray marks;    // rows being deleted
  zem::PageBitArray visited;  // ancestors already listed
  zem::PageBitArray handled;  // parents whose chain was walked
  std::vector<FileId> handledList;
  std::vector<int32_t> names;
  std::vector<ResultHooks*> changed;
};

bool Fit(zem::PageBitArray& bits, int32_t n) { return bits.size() >= n || bits.Resize(n); }

}  // namespace

// ---------------------------------------------------------------- one file

int RemoveChangedFile(rg_WenJianShuJuKu& db, FileId id, uint64_t fileNumber) {
  ZEM_FUNCTION_TAG(kFnRemoveChangedFile);
  if (!db.CheckWriteAccess(kTagRemoveChangedFile)) return 0;
  if (!db.IsIdValid(id)) return 0;
  if (db.IsDir(id)) {
    // A folder with rows below it would leave them under a freed (and soon
    // reused) slot: it goes with its subtree, the folder last.
    std::vector<FileId> subtree;
    if (db.GetChildIds(subtree, id, 1) > 0) {
      subtree.push_back(id);
      DeleteRows(db, subtree, 1, 1);
      return db.IsIdValid(id) ? 0 : 1;
    }
  }
  const ChangeTimingNodes& timing = ChangeTiming();
  const int32_t aliasIndex = db.GetAliasNameIndex(id);
  const int32_t nameIndex = db.GetNameIndex(id);
  const FileId parent = db.GetParent(id);
  const bool sized = !db.IsDir(id) || ParentSizeOn(db);
  const uint64_t size = sized ? db.GetSize(id) : 0;
  db.RemoveDirNumber(fileNumber, id);
  {
    StepTiming t(db, timing.defaultOrderRemove);
    DefaultOrderRemove(db, id);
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

  // Positions are found by binary search on the row's values: look them up
  // while the row can still be read.
  struct Kept {
    ResultHooks* result;
    int32_t position;  // -2: re-evaluate instead
  };
  static zem::ThreadScratch<std::vector<Kept>> tKeptStoreSlot;
  std::vector<Kept>& keptStore = tKeptStoreSlot.Get();  // reused: no allocation per change
  std::vector<Kept>& kept = keptStore;
  kept.clear();
  const int32_t n = ResultCountOf(host);
  for (int32_t i = 0; i < n; ++i) {
    ResultHooks* r = host->ResultAt(i);
    if (!r || !r->IsInEffect()) continue;
    if (!FollowsDefaultOrder(db, *r)) r->OrderRemoveId(id);
    kept.push_back({r, r->NeedsReevaluation() ? -2 : r->FindIdPosition(id)});
  }

  db.NoteTreeChanged();
  if (parent >= 0)
    db.ChildIndex().RemoveChild(parent, id);
  else if (parent == -1)
    db.RemoveRootId(id);
  db.RemoveAliasEntry(id);
  if (!db.FreeRow(id)) {
    ancestors.PutBackAll(db, host);
    return 0;
  }
  if (nameIndex >= 0 && db.NameStore().Entry(nameIndex)) db.NameStore().ReleaseIndexedName(nameIndex);
  if (aliasIndex >= 0 && db.NameStore().Entry(aliasIndex)) db.NameStore().ReleaseIndexedName(aliasIndex);

  for (const Kept& k : kept)
    if (k.position != -2) k.result->RemoveIdAt(id, k.position);
  // After the removals: re-placing the parent would move the kept positions.
  if (sized && size != 0 && db.IsIdValid(parent)) {
    StepTiming t(db, timing.dirSizeCascade);
    AddSizeDeltaInResults(db, host, parent, -int64_t(size));
  }
  ancestors.PutBackAll(db, host);
  for (const Kept& k : kept)
    if (k.position == -2) k.result->SyncFileChange(id, kChangeDeleted, 0);
  return 1;
}

// ---------------------------------------------------------------- many rows

int32_t DeleteRows(rg_WenJianShuJuKu& db, std::span<const FileId> ids, int32_t updateOrders,
                   int32_t updateResults) {
  ZEM_FUNCTION_TAG(kFnDeleteRows);
  if (!db.CheckWriteAccess(kTagDeleteRows)) return 0;
  if (ids.empty()) return 0;
  static zem::ThreadScratch<DeleteScratch> tScratchSlot;
  DeleteScratch& scratch = tScratchSlot.Get();
  DeleteScratch& s = scratch;
  const ChangeTimingNodes& timing = ChangeTiming();
  const int32_t rowCount = db.RowCount();
  if (!Fit(s.marks, rowCount) || !Fit(s.visited, rowCount) || !Fit(s.handled, rowCount)) {
    zem::db::ShowErrorOfferUpdate(L"删除文件时内存不足!", kTagDeleteRows);
    return 0;
  }

  // Mark the live rows (a repeated id once) and drop folders' numbers.
  int32_t marked = 0;
  for (FileId id : ids) {
    if (!db.IsIdValid(id) || s.marks.Test(id)) continue;
    s.marks.Set(id);
    ++marked;
    db.RemoveDirNumber(db.GetFileNumber(id), id);
  }
  if (marked == 0) return 0;

  ResultListHost* host = (updateOrders || updateResults) ? FindResultListHost(db) : nullptr;
  ResultListGuard listLock(host);

  // One ancestor list for the whole array: the surviving rows above the
  // deleted ones, each once, in the order met.
  WithdrawnGroup ancestors(IsCountSortField);
  if (updateOrders && AnyResultTakes(db, host, IsCountSortField)) {
    ancestors.Begin();
    std::vector<FileId>& list = ancestors.mutableIds();
    for (FileId id : ids) {
      if (!s.marks.Test(id)) continue;
      FileId a = db.GetParent(id);
      for (int step = 0; step < kMaxTreeDepth; ++step) {
        if (a == -1 || !db.IsIdValid(a) || s.marks.Test(a) || s.visited.Test(a)) break;
        s.visited.Set(a);
        list.push_back(a);
        a = db.GetParent(a);
      }
    }
    for (FileId a : list) s.visited.Reset(a);
    ancestors.Seal(ResultCountOf(host));
  }

  const int32_t resultCount = ResultCountOf(host);
  if (updateOrders) {
    {
      StepTiming t(db, timing.deleteDefaultOrder);
      if (db.defaultOrderBuilt)
        for (FileId id : ids)
          if (s.marks.Test(id)) DefaultOrderRemove(db, id);
    }
    {
      StepTiming t(db, timing.deleteResultOrders);
      for (int32_t i = 0; i < resultCount; ++i) {
        ResultHooks* r = host->ResultAt(i);
        if (r && r->IsInEffect() && !FollowsDefaultOrder(db, *r)) r->OrderRemoveIds(ids);
      }
    }
    ancestors.WithdrawAll(db, host);
  }
  s.changed.clear();
  if (updateResults) {
    StepTiming t(db, timing.deleteResultIds);
    for (int32_t i = 0; i < resultCount; ++i) {
      ResultHooks* r = host->ResultAt(i);
      if (r && r->IsInEffect() && r->RemoveMarkedIds(ids, s.marks) > 0) s.changed.push_back(r);
    }
  }

  // Child links: each parent's chain is walked once, its marked children unlinked.
  auto& chains = db.ChildIndex();
  s.handledList.clear();
  for (FileId id : ids) {
    if (!s.marks.Test(id)) continue;
    const FileId p = db.GetParent(id);
    if (p < 0 || p >= rowCount || s.handled.Test(p)) continue;
    s.handled.Set(p);
    s.handledList.push_back(p);
    FileId prev = -1;
    FileId c = chains.GetFirstChild(p);
    for (int64_t steps = 0; c != -1 && steps <= rowCount; ++steps) {
      const FileId next = chains.NextSibling(c);
      if (s.marks.Test(c))
        chains.Unlink(p, prev, c);
      else
        prev = c;
      c = next;
    }
  }
  for (FileId p : s.handledList) s.handled.Reset(p);

  // Free. Only a row whose parent survives the call moves a size: the others'
  // sizes are inside a deleted folder's size already.
  const bool folderSizes = ParentSizeOn(db);
  s.names.clear();
  int32_t freed = 0;
  for (FileId id : ids) {
    if (!s.marks.Test(id)) continue;
    StepTiming t(db, timing.deleteFreeRow);
    s.marks.Reset(id);
    const FileId parent = db.GetParent(id);
    if (parent == -1) db.RemoveRootId(id);
    const int32_t nameIndex = db.GetNameIndex(id);
    const int32_t aliasIndex = db.GetAliasNameIndex(id);
    const uint64_t size = (!db.IsDir(id) || folderSizes) ? db.GetSize(id) : 0;
    db.RemoveAliasEntry(id);
    if (!db.FreeRow(id)) continue;
    if (nameIndex >= 0 && db.NameStore().Entry(nameIndex)) s.names.push_back(nameIndex);
    if (aliasIndex >= 0 && db.NameStore().Entry(aliasIndex)) s.names.push_back(aliasIndex);
    if (size != 0 && db.IsIdValid(parent) && !s.marks.Test(parent)) {
      StepTiming ts(db, timing.dirSizeCascade);
      AddSizeDeltaInResults(db, updateOrders ? host : nullptr, parent, -int64_t(size));
    }
    ++freed;
  }
  {
    StepTiming t(db, timing.deleteNames);
    db.NameStore().ReleaseIndexedNames(s.names);
  }

  if (updateOrders) ancestors.PutBackAll(db, host);
  if (updateResults) {
    StepTiming t(db, timing.deleteResultIds);
    for (ResultHooks* r : s.changed) r->FireChanged(1);
  }
  s.changed.clear();
  return freed;
}

int32_t RemovePath(rg_WenJianShuJuKu& db, const char* path, int32_t length, int32_t updateOrders,
                   int32_t updateResults) {
  ZEM_FUNCTION_TAG(kFnRemovePath);
  if (!path || length <= 0) return 0;
  const std::vector<FileId> ids = db.GetSubtreeIdsByPath(path, length);
  return ids.empty() ? 0 : DeleteRows(db, ids, updateOrders, updateResults);
}

}  // namespace rg_Zemlok_ShuJuKu
