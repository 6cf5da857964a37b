// What volume indexing needs of the rest of the engine: the engine object's
// scan flags and progress, the file-type table, the rating rules, the system
// alias rules, the desktop.ini display-name pass and the drive facts the
// system reports. Narrow interfaces, so indexing builds and tests with
// recording fakes before the engine object exists; the engine object (and the
// rating, alias and file-type objects it owns) implement them. Change
// tracking uses DriveProbe, RowRater, SystemAliasSource and FileTypeSource
// too.
//
// Threads: every call is made on the rebuild thread, which holds the engine's
// write lock, except where a contract says otherwise (the progress report
// comes from the enumeration's progress thread; RateFile from parallel
// workers).
#pragma once
#include <atomic>
#include <cstdint>
#include <string_view>

#include "engine/database/names/name_store.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_ShuJuKu {
class rg_WenJianShuJuKu;
}

namespace rg_Zemlok_WenJianSouSuoGongJu {

using zem::FileId;

// File number of a drive's root row (record 5, sequence 5).
constexpr uint64_t kRootReference = 0x5000000000005ULL;
// Rating of a pinned row (drive roots); AddRating leaves it alone.
constexpr uint16_t kPinnedRating = 0x7FFF;

// File types of the rows a scan adds (0: no category, 1..254: categories,
// 255: folders).
class FileTypeSource {
 public:
  virtual ~FileTypeSource() = default;
  // Type byte of a file's UTF-8 name (bytes, length; no terminator needed).
  // Never 255 for a file. Called for every file a scan adds, also from the
  // parsing workers at the same time: no allocation, no shared state changed.
  virtual uint8_t TypeOfName(const char* bytes, int32_t length) const = 0;
};

// The rating rules (built once by the engine object, never changed after).
class RowRater {
 public:
  virtual ~RowRater() = default;
  // Rating of a file or folder for its 文件评分 field. name and path are
  // UTF-8 ranges (pointer, length; no terminator needed); isDirectory
  // non-zero for a folder; modifyDate an OLE date in local time; pathMask
  // the text feature mask of the path as the caller knows it (0 disables the
  // pre-filter). Thread-safe: called from parallel workers at once.
  virtual uint16_t RateFile(const char* name, int32_t nameLength, const char* path, int32_t pathLength,
                            int32_t isDirectory, double modifyDate, uint64_t pathMask) const = 0;
};

// The system alias rules.
class SystemAliasSource {
 public:
  virtual ~SystemAliasSource() = default;
  // True when at least one rule exists (the passes do nothing otherwise).
  virtual bool HasSystemAliasRules() const = 0;
  // True and the row's alias (UTF-8, valid until the rule set changes) when a
  // rule matches row id of db; false otherwise. Reads the row's name, parents
  // and stored feature masks only. Callers hold at least the read level and
  // serialise their calls (one lock per pass).
  virtual bool FindSystemAlias(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId id,
                               std::string_view* alias) const = 0;
};

// Passes over the rows a scan added that live outside this folder.
class NewRowPasses {
 public:
  virtual ~NewRowPasses() = default;
  // Display names from desktop.ini over the rows from firstRow to the row
  // count; names added through the scan's name map. Runs after rating and
  // before the system alias pass.
  virtual void ApplyDesktopIniNames(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId firstRow,
                                    rg_Zemlok_WenJianMing::NameIndexMap& names) = 0;
};

// Drive facts as the system reports them. The real probe (SystemDriveProbe)
// wraps drives.h, GetLogicalDrives and IsUserAnAdmin; tests give fakes (a
// folder-backed drive that claims another file system, a drive that turns
// into another type mid-walk). Thread-safe.
class DriveProbe {
 public:
  virtual ~DriveProbe() = default;
  // GetDriveTypeW of "<letter>:\" (0 unknown, 1 no root, 2 removable,
  // 3 fixed, 4 remote, 5 CD-ROM, 6 RAM disk).
  virtual uint32_t DriveType(wchar_t letter) const = 0;
  // File-system name ("NTFS", "FAT32", ...) of "<letter>:\"; "" on failure.
  virtual zem::Text FileSystemName(wchar_t letter) const = 0;
  // GetLogicalDrives: bit n set when drive 'A' + n exists.
  virtual uint32_t LogicalDriveBits() const = 0;
  // True when the process runs with administrator rights.
  virtual bool IsElevated() const = 0;
};

// The process-wide real probe (drive_probe_win32.cpp).
const DriveProbe& SystemDriveProbe();

// What a drive scan needs of the engine object.
class IndexingHost {
 public:
  virtual ~IndexingHost() = default;
  // stopScanRequested: non-zero asks the running scan to stop. The scan reads
  // it; the progress thread sets it to 1 on a non-zero progress answer.
  virtual std::atomic<int32_t>& StopScanFlag() = 0;
  // exitRequested: non-zero once the engine shuts down.
  virtual std::atomic<int32_t>& ExitFlag() = 0;
  // scanProgress: 0.0 to 100.0 for the drive being scanned (atomic stores).
  virtual std::atomic<double>& ScanProgress() = 0;
  // allowRawRead: 0 forbids raw volume reads (the drive then fails).
  virtual int32_t AllowRawRead() const = 0;
  // parentSizeSync: 1 = a folder's size is the sum of the sizes below it.
  virtual int32_t ParentSizeSync() const = 0;
  // Progress of an NTFS enumeration (drive letter, total records, records
  // processed), called every 50 ms on the enumeration's progress thread
  // without the engine lock being taken there. Non-zero asks for a stop.
  virtual int32_t ReportEnumProgress(wchar_t letter, int32_t total, int32_t processed) = 0;
  // The objects the engine owns; nullptr when there is none (no types: type
  // 0 for every file; no rater: ratings stay 0; no aliases or passes: the
  // passes are skipped).
  virtual const FileTypeSource* FileTypes() const = 0;
  virtual const RowRater* Rater() const = 0;
  virtual const SystemAliasSource* SystemAliases() const = 0;
  virtual NewRowPasses* NewRowPassHooks() = 0;
  // Drive facts (the real probe unless a test replaces it).
  virtual const DriveProbe& Drives() const { return SystemDriveProbe(); }
};

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
