// Private pieces shared by the live-change files: the bridge to the
// database's default-order patch functions, the result-list guard and the
// result bookkeeping of ancestor (and descendant) groups: withdraw a group of
// rows from the results that sort by a value the change affects, remembering
// which were in each result, and put them back afterwards. Not for other
// folders.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/database/changes/changes.h"

namespace rg_Zemlok_ShuJuKu::changes {

// The default order's single-row patches; 0 when the order is not built.
int DefaultOrderInsert(rg_WenJianShuJuKu& db, FileId id);
int DefaultOrderRemove(rg_WenJianShuJuKu& db, FileId id);

// Times one step into the change table while db.changeTiming is on.
class StepTiming {
 public:
  StepTiming(const rg_WenJianShuJuKu& db, int32_t node)
      : timing_(db.changeTimingTable, node, db.changeTiming != 0) {}

 private:
  zem::ScopedTiming timing_;
};

// Holds the engine's result-list lock for a scope (nothing without a host).
class ResultListGuard {
 public:
  explicit ResultListGuard(ResultListHost* host) : host_(host) {
    if (host_) host_->LockResultList();
  }
  ~ResultListGuard() { Release(); }
  void Release() {
    if (host_) host_->UnlockResultList();
    host_ = nullptr;
  }
  ResultListGuard(const ResultListGuard&) = delete;
  ResultListGuard& operator=(const ResultListGuard&) = delete;

 private:
  ResultListHost* host_;
};

// The results of the list, by index (0 when there is no host).
inline int32_t ResultCountOf(ResultListHost* host) { return host ? host->ResultCount() : 0; }

// A result that keeps its own sort order and sorts by a field of the kind.
inline bool TakesGroup(const rg_WenJianShuJuKu& db, const ResultHooks& r, bool (*fieldTest)(int32_t)) {
  return r.IsInEffect() && fieldTest(r.SortField()) && !FollowsDefaultOrder(db, r);
}
// Whether any result in effect of the list takes a group of that kind.
bool AnyResultTakes(const rg_WenJianShuJuKu& db, ResultListHost* host, bool (*fieldTest)(int32_t));

// A group of rows (ancestors or descendants of the changed row) that leaves
// the results sorting by `fieldTest` fields before the change and comes back
// after it. Presence bit i * n + j: row j was in result i before.
class WithdrawnGroup {
 public:
  explicit WithdrawnGroup(bool (*fieldTest)(int32_t)) : fieldTest_(fieldTest) {}
  WithdrawnGroup(const WithdrawnGroup&) = delete;
  WithdrawnGroup& operator=(const WithdrawnGroup&) = delete;

  bool exists() const { return exists_; }
  const std::vector<FileId>& ids() const { return ids_; }
  std::vector<FileId>& mutableIds() { return ids_; }
  // Marks the group as built (its ids follow).
  void Begin() { exists_ = true; }
  // Once the ids are complete: sizes the presence bits for the list.
  void Seal(int32_t resultCount);
  // Ancestors of start (start first), at most 500, ending before -1 or a
  // row that is not live; appended without repeats.
  void AppendAncestors(const rg_WenJianShuJuKu& db, FileId start);

  // The group leaves result i (when it takes the group): sort order, then ids.
  void WithdrawFrom(const rg_WenJianShuJuKu& db, ResultHooks& r, int32_t i);
  // The group returns to result i: sort order, and ids where present before.
  void PutBackInto(const rg_WenJianShuJuKu& db, ResultHooks& r, int32_t i);
  // Both over the whole list, in list order.
  void WithdrawAll(const rg_WenJianShuJuKu& db, ResultListHost* host);
  void PutBackAll(const rg_WenJianShuJuKu& db, ResultListHost* host);

 private:
  bool (*fieldTest_)(int32_t);
  bool exists_ = false;
  int32_t resultCount_ = 0;
  std::vector<FileId> ids_;
  std::vector<uint64_t> present_;  // one bit per (result, row) pair
};

// AddSizeDeltaInResults for a caller that holds host's result-list lock.
int AddSizeDeltaInResults(rg_WenJianShuJuKu& db, ResultListHost* host, FileId folder, int64_t delta);

// Function tags of the change operations (the crash report's "出错位置").
inline constexpr wchar_t kFnAddRow[] = L"{2E51680F-F087-41DE-A04A-6BAE2F95BF94}";
inline constexpr wchar_t kFnAddChangedFile[] = L"{4AB0D35A-BB57-4A64-915B-1725429C77B2}";
inline constexpr wchar_t kFnRemoveRow[] = L"{24166387-E010-4F56-ADAF-597E1808AD5F}";
inline constexpr wchar_t kFnRemoveRows[] = L"{42DAAFB5-DB69-43C8-8237-D22705D4B5AC}";
inline constexpr wchar_t kFnRemoveChangedFile[] = L"{03206050-6165-4CF4-9571-01B0BFFF50E7}";
inline constexpr wchar_t kFnDeleteRows[] = L"{72F1C29E-95AA-4339-8E91-8ADC5F669562}";
inline constexpr wchar_t kFnRemovePath[] = L"{989BA5C0-141F-44A1-BF34-D18F82761CA1}";
inline constexpr wchar_t kFnRenameOrMoveFile[] = L"{9CD65271-2B80-4FB3-A5C3-09FEFA202674}";
inline constexpr wchar_t kFnRefreshDrive[] = L"{11E6EEF5-6328-41DD-8DA0-AC541F89E60D}";
// Box captions.
inline constexpr const wchar_t* kTagAddRow = L"rg_WenJianShuJuKu::AddRow";
inline constexpr const wchar_t* kTagAddChangedFile = L"rg_WenJianShuJuKu::AddChangedFile";
inline constexpr const wchar_t* kTagRemoveRow = L"rg_WenJianShuJuKu::RemoveRow";
inline constexpr const wchar_t* kTagRemoveRows = L"rg_WenJianShuJuKu::RemoveRows";
inline constexpr const wchar_t* kTagRemoveChangedFile = L"rg_WenJianShuJuKu::RemoveChangedFile";
inline constexpr const wchar_t* kTagDeleteRows = L"rg_WenJianShuJuKu::DeleteRows";
inline constexpr const wchar_t* kTagRenameOrMoveFile = L"rg_WenJianShuJuKu::RenameOrMoveFile";
inline constexpr const wchar_t* kTagRefreshDrive = L"rg_WenJianShuJuKu::RefreshDrive";

}  // namespace rg_Zemlok_ShuJuKu::changes
