// Live changes of the file database: adding rows (one by one from a volume
// scan, or a file that appeared on a watched drive), taking rows back,
// deleting single files and whole subtrees, renaming and moving, and dropping
// a drive for a rescan. The change-tracking operations keep every derived
// structure in step in one call: directory sizes (with the parent-size
// option, every ancestor's), the child index and root list, the
// directory-number index, the name references, the default order and every
// result object in effect (through result_hooks.h). A result's sort order
// loses a row while its sort value is still the old one and gets it back
// once every field has changed.
//
// Callers hold the engine's write lock (RefreshDrive takes it itself). The
// change operations take the result-list lock inside; result event 10 is
// raised under both (see result_hooks.h: its handler may only post).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/database/database.h"
#include "engine/database/changes/result_hooks.h"
#include "engine/foundation/threads/rw_lock.h"
#include "engine/foundation/types.h"
#include "engine/foundation/time/perf_tree.h"

namespace rg_Zemlok_ShuJuKu {

using rg_Zemlok_WenJianMing::NameIndexMap;

// ---- Adding and taking back rows ----

// A row of a volume scan: written and linked under parent, nothing else
// (sizes, indexes and the default order are rebuilt after the scan). Always
// appended at the row count. parent -2: not linked yet. The new id, or -1
// (name index -1, or the slot could not be written). The caller keeps its
// reference on the name.
FileId AddRow(rg_WenJianShuJuKu& db, int32_t nameIndex, FileId parent, uint64_t fileNumber, uint8_t type,
              int64_t size, double createDate, double modifyDate, double accessDate, uint32_t attributes,
              uint16_t rating);

// A file or folder that appeared on a watched drive: takes the oldest freed
// slot first, stores the name, links the row, raises the parent's size,
// enters a folder's number into the directory index, inserts into the
// default order and every result. alias empty: none. The new id, or -1.
FileId AddChangedFile(rg_WenJianShuJuKu& db, NameView name, FileId parent, uint64_t fileNumber, uint8_t type,
                      int64_t size, double createDate, double modifyDate, double accessDate, uint32_t attributes,
                      uint16_t rating, const zem::Text& alias);

// Adds delta to a folder's 文件大小 (and its ancestors' with the parent-size
// option) while the results sorted by 文件大小 hold the changed folders out
// of their sort orders and ids, so they return at their new places. Takes
// the result-list lock (re-entrant); the caller holds the write lock.
int AddSizeDeltaInResults(rg_WenJianShuJuKu& db, FileId folder, int64_t delta);

// Takes back a row a scan added (no sizes, orders or results touched); its
// names are released through the scan's name map. 1 when withdrawn.
int RemoveRow(rg_WenJianShuJuKu& db, FileId id, NameIndexMap& names);
// The same for each id in order; the number withdrawn (freed slots skipped).
int32_t RemoveRows(rg_WenJianShuJuKu& db, std::span<const FileId> ids, NameIndexMap& names);

// ---- Deleting ----

// A file deleted on disk: 1 when its row was removed, 0 when id is not a
// live row. A folder that still has rows below it is removed with its whole
// subtree (so no row is left under a freed slot).
int RemoveChangedFile(rg_WenJianShuJuKu& db, FileId id, uint64_t fileNumber);

// Frees the listed rows (normally a subtree, each folder before its
// contents, the top row last) in passes over the whole list. updateOrders:
// the default order, the results' sort orders and the ancestors' places;
// updateResults: the results' ids and their event 10. Ids that are not live
// and repeated ids are passed over. The number of rows freed.
int32_t DeleteRows(rg_WenJianShuJuKu& db, std::span<const FileId> ids, int32_t updateOrders,
                   int32_t updateResults);

// DeleteRows of the subtree at a UTF-8 path ("C:\Data"); 0 when the path is
// not in the table.
int32_t RemovePath(rg_WenJianShuJuKu& db, const char* path, int32_t length, int32_t updateOrders,
                   int32_t updateResults);

// ---- Renaming and moving ----

// The two fields the database reads of a file-sync record (one for the file
// before the change, one after).
struct FileSyncRecordFields {
  uint64_t fileNumber = 0;  // NTFS file reference number; 0 = none
  uint32_t attributes = 0;  // Windows file attributes; 0x10 = directory
};
constexpr uint32_t kAttributeDirectory = 0x10;

// Renames and/or moves a row (keeping its id); the new file number comes
// from `after`. 1 on success; 0 when id is not live, the row has no name,
// the new name cannot be stored, or a folder would move into its own
// subtree (error box, nothing changed).
int RenameOrMoveFile(rg_WenJianShuJuKu& db, FileId id, NameView newName, FileId newParent, uint8_t newType,
                     const FileSyncRecordFields& before, const FileSyncRecordFields& after, uint16_t newRating);

// ---- Dropping a drive ----

// What RefreshDrive needs of the engine object (which implements it beside
// DatabaseOwner).
class DriveRefreshHost {
 public:
  virtual ~DriveRefreshHost() = default;
  virtual zem::duo_xian_cheng::rg_DouXieSuoShengJiLei& EngineLock() = 0;
  // The engine's rebuild flag.
  virtual void SetRebuildFlag(int32_t on) = 0;
  // Drops the drive's queued changes from the file-sync queue (UTF-8 "D:").
  virtual int32_t DropQueuedChanges(const char* drive) = 0;
  // Asks for a rescan of the drive: 1 when accepted (the drive queued,
  // tracking paused); 0 with errorText and errorCode (the engine's error
  // code, 50 while a rebuild runs) leaves the queue and tracking as they
  // were.
  virtual int32_t RequestDriveRescan(const zem::Text& drive, zem::Text* errorText, int32_t* errorCode) = 0;
  // 1 when a rebuild was started; 0 with errorText otherwise.
  virtual int32_t RequestRebuild(zem::Text* errorText, int32_t waitMode, int32_t async) = 0;
};
DriveRefreshHost* FindDriveRefreshHost(const rg_WenJianShuJuKu& db);

// Asks for a rescan of a drive whose changes were lost (UTF-8 root "D:"):
// nothing is removed here, its queued changes are dropped once the rescan
// is accepted, and a refused one changes nothing. A thread that holds no
// engine lock level takes the write level for it; one that holds a level
// never waits for it. 1 when a rescan was started; refused, refusalCode
// (when given) gets the engine's error code (0 when nothing was asked).
int RefreshDrive(rg_WenJianShuJuKu& db, const char* drive, int32_t* refusalCode = nullptr);

// 1 when the file system reports attributes for the drive's root ("D:").
int DriveRootExists(const zem::Text& drive);

// ---- Timing ----

// Change-timing nodes of the database's change table (filled while
// db.changeTiming is 1).
using ChangeTimingNodes = zem::ChangeTimingNodes;
inline zem::TimingTable& ChangeTimingTable(const rg_WenJianShuJuKu& db) { return db.changeTimingTable; }
inline const ChangeTimingNodes& ChangeTiming() { return zem::ChangeTimingNodeIndexes(); }

}  // namespace rg_Zemlok_ShuJuKu
