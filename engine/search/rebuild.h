// What the index load and the rebuild driver need of change tracking and of
// the drive walkers, as narrow interfaces. The engine object drives them
// (engine.h: LoadDatabase, RequestRebuild, ScanDrives); the change tracker,
// the NTFS volume enumerator and the removable-drive walker implement them.
// InstallEngineServices gives every engine of the DLL the real ones; tests
// install the recording fakes of testing/fake_drives.h. An engine given
// neither watches and walks no drive.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/changes/sync_host.h"
#include "engine/indexing/indexing_host.h"
#include "engine/database/names/name_store.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_WenJianSouSuo {

class rg_WenJianSouSuoLei;

// Answers of ChangeTracker::AddPath.
inline constexpr const wchar_t* kWatchStarted = L"成功";
inline constexpr const wchar_t* kWatchFailed = L"监听失败";
inline constexpr const wchar_t* kWatchOpenFailed = L"打开分区失败";

// Change tracking of the indexed drives. Event 15 is raised by the engine
// around StopAll, not by the tracker.
class ChangeTracker {
 public:
  virtual ~ChangeTracker() = default;
  // Starts watching a drive (upper-case letter) from a journal position
  // (0, 0: from the current one). kWatchStarted or the failure text.
  virtual zem::Text AddPath(wchar_t letter, int64_t journalId, int64_t startUsn) = 0;
  // Adds a drive that may be watched already (zem_sync_AddPath): its
  // watcher's position carries over, so no change it had not read is lost.
  virtual zem::Text ResumePath(wchar_t letter) { return AddPath(letter, 0, 0); }
  virtual bool RemovePath(wchar_t letter) = 0;
  virtual bool Start() = 0;
  virtual void StopAll() = 0;
  virtual bool IsRunning() const = 0;
  // The watched drive's journal id and current position (0 when unknown).
  virtual int64_t JournalId(wchar_t letter) = 0;
  virtual int64_t CurrentUsn(wchar_t letter) = 0;
  // The pause flag the sync thread honours during a rebuild; returns the old value.
  virtual int32_t SetPaused(int32_t on) = 0;
  virtual int32_t Paused() const = 0;
  // Drops a drive's queued changes (UTF-8 "D:"); the number dropped.
  virtual int32_t DropQueuedChanges(const char* drive) = 0;
  // The tracker raises event 15 itself when StopAll stops it.
  virtual bool RaisesStopEvent() const { return false; }
  // Changes queued and not applied yet.
  virtual int32_t PendingCount() { return 0; }
  // A rename the caller made on disk (UTF-8 full paths), applied to the
  // table as a directory watcher's rename is; the caller holds the engine
  // write lock. The row's id, or -1 with nothing changed.
  virtual zem::FileId ApplyRename(const std::string& /*oldPath*/, const std::string& /*newPath*/) { return -1; }
};

// The drive walkers and the drive facts the rebuild asks for.
class DriveIndexer {
 public:
  virtual ~DriveIndexer() = default;
  // Reads an NTFS volume's master file table into the table; false on
  // failure (its rows then removed). Reports through
  // rg_WenJianSouSuoLei::ReportEnumProgress and stops on stopScanRequested.
  virtual bool EnumerateDrive(rg_WenJianSouSuoLei& engine, wchar_t letter, int32_t allowRawRead,
                              rg_Zemlok_WenJianMing::NameIndexMap& names) = 0;
  // Walks a removable (or non-NTFS) drive's folders into db (the engine's
  // table, or a table of a rescan's own, with names its name map).
  virtual bool ScanDrive(rg_WenJianSouSuoLei& engine, wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                         rg_Zemlok_WenJianMing::NameIndexMap& names) = 0;
  // What a walk left out: the folders of its table whose listing failed
  // (what was below them is not known), and whether the root itself could
  // not be listed (the walk then failed).
  struct WalkGaps {
    std::vector<zem::FileId> unlisted;
    bool rootUnlisted = false;
  };
  // ScanDrive for a walk aside, telling what the walk left out.
  virtual bool ScanDriveAside(rg_WenJianSouSuoLei& engine, wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                              rg_Zemlok_WenJianMing::NameIndexMap& names, WalkGaps& gaps) {
    gaps = WalkGaps();
    return ScanDrive(engine, letter, db, names);
  }
  // EnumerateDrive into db, a table of a rescan's own (names its name
  // map), for a drive whose live rows stay searchable meanwhile. Without
  // it (false) such a drive keeps its rows.
  virtual bool EnumerateDriveAside(rg_WenJianSouSuoLei& /*engine*/, wchar_t /*letter*/, int32_t /*allowRawRead*/,
                                   rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& /*db*/,
                                   rg_Zemlok_WenJianMing::NameIndexMap& /*names*/) {
    return false;
  }
  // GetDriveTypeW of the root (0 unknown ... 6 RAM disk).
  virtual uint32_t DriveType(wchar_t letter);
  // The file-system name ("NTFS", "FAT32"); empty when unknown.
  virtual zem::Text FileSystemName(wchar_t letter);
  // One one-character text per logical drive, in the system's order.
  virtual zem::TextArray LogicalDriveLetters();
  // Whether the drive's root folder can be read now (false for a letter
  // with no root, and for a share or disk whose root does not answer).
  virtual bool RootReachable(wchar_t letter);
  // Whether the process runs elevated (a journal is read only then).
  virtual bool Elevated();
};

// The drive facts the engine hands to indexing and change tracking.
const rg_Zemlok_WenJianSouSuoGongJu::DriveProbe& EngineDriveProbe();

// 1 for the drive types a rebuild walks (removable, fixed, remote, RAM disk).
int IsIndexableDriveType(uint32_t type);
// The upper-case drive letter of a queue entry ("X:\", "X:", "X"), else 0.
wchar_t DriveLetterOfEntry(const zem::Text& entry);
// Removes the rows of the drive (upper-case letter); the count removed.
int32_t RemoveDrivePath(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, wchar_t letter, int32_t updateResults);

// Platform half (rebuild_win32.cpp).
bool IsProcessElevated();
bool PathAttributesExist(const std::wstring& path);

}  // namespace rg_Zemlok_WenJianSouSuo
