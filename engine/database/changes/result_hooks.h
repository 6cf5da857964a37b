// What the file database's live mutations (adding, deleting, renaming and
// moving rows) need of the engine's result objects and of the engine's list
// of them. A narrow interface so the mutations build and test before the
// result objects exist: the result object implements ResultHooks, the
// engine object implements ResultListHost beside DatabaseOwner.
//
// Lock order of every mutation: the engine lock (write level, held by the
// caller), then the result-list lock (LockResultList), then a result's own
// lock (taken inside each ResultHooks call). Nothing here takes them in
// another order.
//
// Result event 10 ("result changed by file sync") is raised from inside
// these calls (RemoveIdAt, SyncFileChange, FireChanged), on the mutating
// thread, while it holds the engine's write lock and the result-list lock.
// The host's event-10 handler may only post (a window message, a queued
// task); it must never wait for anything, above all not for the engine lock
// or the result list, or the sync thread and the waiting thread deadlock.
#pragma once
#include <cstdint>
#include <span>

#include "engine/foundation/memory/page_bits.h"
#include "engine/database/orders/sort_fields.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_ShuJuKu {

class rg_WenJianShuJuKu;
using zem::FileId;

// The bookkeeping's name of 文件路径.
inline constexpr int32_t kSortFilePath = kSortPath;

// Values are computed from the tree: a row added or removed below a folder
// changes them for every ancestor.
inline bool IsCountSortField(int32_t field) { return field >= kSortSubtreeFiles && field <= kSortDirectDirs; }
// Values change for every row below a folder whose name or parent changes.
inline bool IsPathSortField(int32_t field) {
  return (field >= kSortParentName && field <= kSortPath) || field == kSortDepth;
}

// Change kinds handed to SyncFileChange (change tracking's kinds).
enum FileChangeKind : int32_t {
  kChangeCreated = 1,
  kChangeDeleted = 2,
  kChangeModified = 3,
  kChangeMoved = 4,
};

// One result object. Each call takes the result's own lock inside.
class ResultHooks {
 public:
  virtual ~ResultHooks() = default;

  // The effective flag: registered and in effect. Others are skipped.
  virtual bool IsInEffect() const = 0;
  // The re-evaluation flag: a changed file goes to SyncFileChange instead of
  // being removed at a known position.
  virtual bool NeedsReevaluation() const = 0;
  // The result's sort order: field code and direction.
  virtual int32_t SortField() const = 0;
  virtual bool SortAscending() const = 0;

  // ---- The sort order (its own lock) ----
  // Inserts id at its sorted position (the row's current values).
  virtual int OrderInsertId(FileId id) = 0;
  // Finds id by its current values (or a scan) and removes it; non-zero when removed.
  virtual int OrderRemoveId(FileId id) = 0;
  // Removes every listed id in one pass.
  virtual int OrderRemoveIds(std::span<const FileId> ids) = 0;

  // ---- The result's ids (the result's lock) ----
  // Position of id in the result's ids; -1 when absent or re-evaluating.
  virtual int32_t FindIdPosition(FileId id) = 0;
  // Removes the id at position (nothing for -1), fires event 10; true when removed.
  virtual bool RemoveIdAt(FileId id, int32_t position) = 0;
  // Removes id (and its SQL output row); non-zero when it was there.
  virtual int RemoveChangedId(FileId id) = 0;
  // Removes every id whose bit is set in marks; the number removed.
  virtual int32_t RemoveMarkedIds(std::span<const FileId> ids, const zem::PageBitArray& marks) = 0;
  // Inserts id at its sorted position (and an empty SQL output row).
  virtual int InsertChangedId(FileId id) = 0;
  // Re-evaluates the file against the last search; fires event 10 when the
  // result changed. wasPresent: for a move, whether id was in the result.
  virtual int SyncFileChange(FileId id, int32_t kind, int32_t wasPresent) = 0;
  // Raises event 10 (when in effect and a callback is set). Called under the
  // engine's write lock and the result-list lock: the host's event-10
  // handler may only post, never wait.
  virtual void FireChanged(int32_t reason) = 0;
};

// The engine's ordered list of result objects and its lock.
class ResultListHost {
 public:
  virtual ~ResultListHost() = default;
  virtual void LockResultList() = 0;
  virtual void UnlockResultList() = 0;
  // Read only between LockResultList and UnlockResultList.
  virtual int32_t ResultCount() = 0;
  virtual ResultHooks* ResultAt(int32_t index) = 0;
};

// The result list of the database's owner: the owner (the engine) when it
// also implements ResultListHost, else null (no results to keep in step).
ResultListHost* FindResultListHost(const rg_WenJianShuJuKu& db);

// Whether a result follows the database's default order: the order is valid
// and has the result's field and direction. Its sort order is then the
// database's, kept by the database itself.
bool FollowsDefaultOrder(const rg_WenJianShuJuKu& db, const ResultHooks& result);

}  // namespace rg_Zemlok_ShuJuKu
