// What change tracking needs of the rest of the engine, as narrow interfaces
// so the tracker builds and tests before the engine object exists:
// SyncEngineHost (the engine object: lock, state, flags, events, results,
// services), SyncClock (the local OLE clock, the tick count and sleeps),
// FileIdAttributes (a changed file's size, times and attributes, by file
// reference through the volume-handle map or by path) and
// DisplayNameService (display names of new rows and desktop.ini changes).
// The real clock and attribute query live in sync_system_win32.cpp.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/database/tree/excluded_dirs.h"
#include "engine/database/changes/result_hooks.h"
#include "engine/foundation/threads/rw_lock.h"
#include "engine/foundation/types.h"
#include "engine/indexing/indexing_host.h"

namespace rg_Zemlok_ShuJuKu {
class rg_WenJianShuJuKu;
}

namespace rg_Zemlok_WenJianGengXin {

using zem::FileId;

// Time as the tracker sees it.
class SyncClock {
 public:
  virtual ~SyncClock() = default;
  // Local time as an OLE automation date.
  virtual double OleNow() = 0;
  // GetTickCount64, ms.
  virtual int64_t TickMs() = 0;
  // A high-resolution stamp, ns.
  virtual int64_t StampNs() = 0;
  virtual void SleepMs(double ms) = 0;
};
SyncClock& SystemSyncClock();

// A clock that moves only when told or when someone sleeps on it (by the
// time slept; the thread only yields). Tests and benchmarks.
class ManualSyncClock : public SyncClock {
 public:
  explicit ManualSyncClock(double startOle = 45292.0, int64_t startTick = 10000000)
      : startOle_(startOle), startTick_(startTick) {}
  double OleNow() override { return startOle_ + double(ms_.load()) / 86400000.0; }
  int64_t TickMs() override { return startTick_ + ms_.load(); }
  int64_t StampNs() override { return ms_.load() * 1000000; }
  void SleepMs(double ms) override;
  void Advance(int64_t ms) { ms_.fetch_add(ms); }
  int64_t ElapsedMs() const { return ms_.load(); }

 private:
  double startOle_;
  int64_t startTick_;
  std::atomic<int64_t> ms_{0};
};

// Values read from a file for a change.
struct FileAttributeValues {
  int64_t size = 0;
  uint32_t attributes = 0;
  double createTime = 0, accessTime = 0, writeTime = 0;  // local OLE dates
};

// The attribute query: one read-only volume handle per NTFS drive (letters
// A-Z, upper-cased) and the queries by file reference and by path.
class FileIdAttributes {
 public:
  virtual ~FileIdAttributes() = default;
  // Opens and stores the volume handle of a drive; true when one was stored
  // (an existing one stays).
  virtual bool OpenVolumeHandle(wchar_t letter) = 0;
  // Closes and forgets the drive's handle, if any.
  virtual void CloseVolumeHandle(wchar_t letter) = 0;
  virtual void CloseAll() = 0;
  virtual bool HasVolumeHandle(wchar_t letter) = 0;
  // By file reference on a drive with a stored handle; false when there is
  // no handle or the file cannot be opened or read.
  virtual bool QueryByReference(wchar_t letter, uint64_t fileReference, FileAttributeValues* out) = 0;
  // By path (UTF-16).
  virtual bool QueryByPath(const zem::Text& path, FileAttributeValues* out) = 0;
};
// OpenFileById and GetFileInformationByHandle on the stored volume handles;
// GetFileAttributesExW for paths.
std::unique_ptr<FileIdAttributes> MakeSystemFileIdAttributes();

// Display names (owned by the display-name pass). Called under the write lock.
class DisplayNameService {
 public:
  virtual ~DisplayNameService() = default;
  // A row that change tracking added (its initials, a shortcut's or folder's name).
  virtual void UpdateDisplayNamesForNewEntry(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId id, int32_t isFolder,
                                             const zem::Text& path) = 0;
  // A folder's desktop.ini changed (path: the desktop.ini's own path).
  virtual void ApplyDesktopIniToFolder(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId folder,
                                       const zem::Text& path) = 0;
};

// Engine events the tracker raises (numbers of the engine's callback table).
enum SyncEvent : int32_t {
  kEventFileCreating = 10,  // (path) non-zero skips
  kEventFileModifying = 11, // (path)
  kEventFileMoving = 12,    // (old path, new path)
  kEventFileDeleting = 13,  // (path)
  kEventSyncStopped = 15,   // ()
  kEventFileChanged = 16,   // (change record JSON)
  kEventDriveRemoved = 17,  // ("X:")
};

// The engine object as change tracking sees it.
class SyncEngineHost {
 public:
  virtual ~SyncEngineHost() = default;
  virtual zem::duo_xian_cheng::rg_DouXieSuoShengJiLei& EngineLock() = 0;
  // ZemEngineState: 0 idle, 1 loading, 2 saving, 3 scanning, 4 applying changes, 5 searching.
  virtual std::atomic<int32_t>& EngineState() = 0;
  virtual std::atomic<int32_t>& ExitRequested() = 0;
  // The drive being scanned, 0 when none.
  virtual int32_t ScanDriveLetter() const = 0;
  // The busy test: a load or rebuild runs on another thread.
  virtual bool IsBusyFor() const = 0;
  virtual rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& Database() = 0;

  // Events: whether a handler is set, and raising one (texts UTF-8, valid
  // during the call; second may be null). The caller has the event's name on
  // the function stack. The handler's answer; 0 without a handler.
  virtual bool HasEventHandler(int32_t event) const = 0;
  virtual int32_t RaiseEvent(int32_t event, const char* first, const char* second) = 0;

  // The result registry (its lock is registryMutex); null: no results.
  virtual rg_Zemlok_ShuJuKu::ResultListHost* Results() = 0;
  // Services; null when there is none (type 0, rating 0, no display names).
  virtual const rg_Zemlok_WenJianSouSuoGongJu::RowRater* Rater() const = 0;
  virtual const rg_Zemlok_WenJianSouSuoGongJu::FileTypeSource* FileTypes() const = 0;
  virtual DisplayNameService* DisplayNames() = 0;
  // The excluded set (read under the engine lock); null: none. The same
  // signature as DatabaseOwner's, so the engine object overrides both at once.
  virtual const rg_Zemlok_ShuJuKu::ExcludedDirSet* ExcludedDirs() const = 0;
  // Drive facts (the engine hands on its probe: the system's unless a test
  // replaces it).
  virtual const rg_Zemlok_WenJianSouSuoGongJu::DriveProbe& Drives() const = 0;
};

}  // namespace rg_Zemlok_WenJianGengXin
