// Rebuild driver: running a rebuild drive by drive under the write lock,
// relaying enumeration progress and refilling the results afterwards; the
// drive facts for the hosts.
#include "engine/search/rebuild.h"

#include <cstring>

#include "engine/database/changes/changes.h"
#include "engine/database/orders/default_order.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/database/orders/id_filter.h"
#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/index_file_database.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/threads/engine_arena.h"
#include "engine/search/engine.h"
#include "engine/textkit/files/drives.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/time/perf_tree.h"
#include "engine/foundation/time/timers.h"

namespace rg_Zemlok_WenJianSouSuo {

namespace {

constexpr uint32_t kDriveRemovable = 2;
constexpr uint32_t kDriveRemote = 4;

// Every live name of the store, keyed by its bytes.
void FillNameMap(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, rg_Zemlok_WenJianMing::NameIndexMap& names) {
  names.clear();
  auto& store = db.NameStore();
  for (int32_t i = 0; i < store.count(); ++i) {
    const rg_Zemlok_WenJianMing::NameEntry* entry = store.Entry(i);
    if (!entry || rg_Zemlok_WenJianMing::EntryRefCount(entry) == 0) continue;
    const rg_Zemlok_WenJianMing::NameView view = rg_Zemlok_WenJianMing::EntryView(entry);
    names.PutIfAbsent(view.bytes, view.length, i);
  }
}

}  // namespace

int32_t RemoveDrivePath(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, wchar_t letter, int32_t updateResults) {
  const char path[3] = {char(letter), ':', 0};
  return rg_Zemlok_ShuJuKu::RemovePath(db, path, 2, 1, updateResults);
}

int IsIndexableDriveType(uint32_t type) { return type == 2 || type == 3 || type == 4 || type == 6; }

wchar_t DriveLetterOfEntry(const Text& entry) {
  const bool drive = entry.size() == 1 || (entry.size() == 2 && entry[1] == L':') ||
                     (entry.size() == 3 && entry[1] == L':' && entry[2] == L'\\');
  if (!drive) return 0;
  wchar_t letter = entry[0];
  if (letter >= L'a' && letter <= L'z') letter = wchar_t(letter - 32);
  return letter;
}

// ---- Drive facts for the hosts ----

namespace {
class TextkitDriveProbe : public rg_Zemlok_WenJianSouSuoGongJu::DriveProbe {
 public:
  uint32_t DriveType(wchar_t letter) const override { return tolvar_file::GetDriveTypeOfLetter(letter); }
  Text FileSystemName(wchar_t letter) const override { return tolvar_file::GetVolumeFileSystemName(letter); }
  uint32_t LogicalDriveBits() const override {
    uint32_t bits = 0;
    for (const Text& l : tolvar_file::GetLogicalDriveLetters())
      if (!l.empty() && l[0] >= L'A' && l[0] <= L'Z') bits |= 1u << (l[0] - L'A');
    return bits;
  }
  bool IsElevated() const override { return IsProcessElevated(); }
};
}  // namespace

const rg_Zemlok_WenJianSouSuoGongJu::DriveProbe& EngineDriveProbe() {
  static const TextkitDriveProbe probe;
  return probe;
}

const rg_Zemlok_WenJianSouSuoGongJu::DriveProbe& rg_WenJianSouSuoLei::Drives() const {
  return driveProbe_ ? *driveProbe_ : EngineDriveProbe();
}

uint32_t DriveIndexer::DriveType(wchar_t letter) { return tolvar_file::GetDriveTypeOfLetter(letter); }
Text DriveIndexer::FileSystemName(wchar_t letter) { return tolvar_file::GetVolumeFileSystemName(letter); }
zem::TextArray DriveIndexer::LogicalDriveLetters() { return tolvar_file::GetLogicalDriveLetters(); }

// ---- Load ----

void rg_WenJianSouSuoLei::ResortResultsInTheirOrder() {
  std::lock_guard<std::recursive_mutex> g(registryMutex);
  for (EngineResult* r : results) r->SetSortField(r->SortField(), r->SortAscending());
}

// ---- Rebuild ----

void rg_WenJianSouSuoLei::ClearResultsForRebuild() {
  std::lock_guard<std::recursive_mutex> g(registryMutex);
  for (EngineResult* r : results) r->Clear(true);
}

bool rg_WenJianSouSuoLei::EndRebuildEarly(int32_t full, int32_t exitingArgument) {
  if (full) {
    database.ResetFieldTable();
    rg_Zemlok_ShuJuKu::ResetDefaultOrder(database);
  } else {
    // Drives finished so far stay: their names and rows get their indexes.
    database.NameStore().Sorted().Rebuild(true);
    database.DirNumberIndex().Rebuild();
    rg_Zemlok_ShuJuKu::ResetDefaultOrder(database);
    rg_Zemlok_ShuJuKu::BuildDefaultOrder(database);
  }
  // Results with an order of their own lost the re-enumerated drives' ids
  // (and a full rebuild every id): sort them again by their own field.
  ResortResultsInTheirOrder();
  lock.WriteUnlock();
  StopTracking();
  state.store(kStateIdle);
  stopScanRequested.store(0);
  scanDriveLetter.store(0);
  PauseTracking(0);
  FireScanTerminated(exitingArgument);
  return false;
}

bool rg_WenJianSouSuoLei::ScanDrives(int32_t full) {
  ZEM_FUNCTION_TAG(L"{A7C42E18-9D3B-4F65-B1E0-5C8A2F7D3B96}");
  rg_Zemlok_WenJianMing::NameIndexMap names;
  if (ScanPathCount() == 0 && indexer_)
    for (const Text& letter : indexer_->LogicalDriveLetters()) PushScanPath(letter + L":\\");
  if (ScanPathCount() == 0) {
    SetLastError(kErrorScanFailed);
    FireScanFailed();
    return false;
  }
  scanProgress.store(0.0);
  scanDriveLetter.store(kScanPreparing);
  PauseTracking(1);
  if (full) StopTracking();
  if (!lock.WriteLock(0, L"F2B96D04-1C7E-4A38-9E5B-D7A0C3F8261E", zem::LockPriority::Priority,
                      zem::LockReport::RaiseEvent)) {
    scanDriveLetter.store(0);
    PauseTracking(0);
    return false;
  }
  state.store(kStateScanning);
  ClearResultsForRebuild();
  if (full) {
    database.ResetFieldTable();
    rg_Zemlok_ShuJuKu::ResetDefaultOrder(database);
  }
  // An empty table takes the fields chosen since it was laid out.
  if (database.Fields().empty() || database.RowCount() == 0) database.ResetFieldTable();
  rg_Zemlok_ShuJuKu::StoreExcludedDirs(database, excludedDirs);
  database.DirNumberIndex().Rebuild();
  FillNameMap(database, names);
  const int64_t start = zem::PerformanceStampNs();
  // The scan timing table's steps of the driver (the walkers time their own).
  const bool timing = database.scanTiming != 0;
  zem::TimingTable& timingTable = database.scanTimingTable;
  const zem::ScanTimingNodes& nodes = zem::ScanTimingNodeIndexes();

  int32_t walked = 0;
  Text entry;
  while (PopScanPath(entry)) {
    if (stopScanRequested.load() != 0) {
      ClearScanPaths();
      return EndRebuildEarly(full, 0);
    }
    const wchar_t letter = DriveLetterOfEntry(entry);
    if (!letter) continue;
    const Text drive = Text(1, letter) + L":";
    rg_Zemlok_ShuJuKu::RemoveDriveEntry(database, drive);
    const uint32_t type = indexer_ ? indexer_->DriveType(letter) : tolvar_file::GetDriveTypeOfLetter(letter);
    if (!IsIndexableDriveType(type)) continue;
    if (!full) {
      const int32_t liveNames = database.NameStore().Names().LiveCount();
      RemoveDrivePath(database, letter, 0);
      // Freed names must leave the map: their keys point at released bytes.
      if (database.NameStore().Names().LiveCount() != liveNames) FillNameMap(database, names);
    }
    scanDriveLetter.store(letter);
    scanProgress.store(0.0);
    FireDriveBegins(letter);
    bool ok = false;
    Text answer = kWatchFailed;
    if (type == kDriveRemovable) {
      ok = indexer_ && indexer_->ScanDrive(*this, letter, names);
    } else {
      // Fixed and RAM drives that are not NTFS, and every network drive (a
      // share reports the server's file system, but its volume cannot be
      // read raw), are walked and watched through the directory watcher.
      const bool ntfs = type != kDriveRemote && indexer_ && indexer_->FileSystemName(letter) == L"NTFS";
      {
        zem::ScopedTiming timed(timingTable, nodes.usnListenAdd, timing);
        if (syncUpdater_) answer = syncUpdater_->AddPath(letter, 0, 0);
      }
      if (answer == kWatchStarted) {
        rg_Zemlok_ShuJuKu::AddDriveEntry(database, drive);
        rg_Zemlok_ShuJuKu::SetDriveUsnJournalId(database, drive, syncUpdater_->JournalId(letter));
        rg_Zemlok_ShuJuKu::SetDriveUsnNumber(database, drive, syncUpdater_->CurrentUsn(letter));
      }
      if (ntfs) {
        zem::ScopedTiming timed(timingTable, nodes.ntfsTotal, timing);
        ok = indexer_ && indexer_->EnumerateDrive(*this, letter, allowRawRead, names);
      } else {
        ok = indexer_ && indexer_->ScanDrive(*this, letter, names);
      }
    }
    ++walked;
    if (!ok) {
      rg_Zemlok_ShuJuKu::RemoveDriveEntry(database, drive);
      if (answer == kWatchStarted) syncUpdater_->RemovePath(letter);
    }
    if (exitRequested.load() != 0 || stopScanRequested.load() != 0)
      return EndRebuildEarly(full, exitRequested.load() != 0 ? 1 : 0);
  }

  {
    zem::ScopedTiming closing(timingTable, nodes.finishTotal, timing);
    {
      zem::ScopedTiming timed(timingTable, nodes.finishNameMapSort, timing);
      database.NameStore().Sorted().Rebuild(true);
    }
    {
      zem::ScopedTiming timed(timingTable, nodes.finishFileRefSort, timing);
      database.DirNumberIndex().Rebuild();
    }
    {
      zem::ScopedTiming timed(timingTable, nodes.finishExcludedDirs, timing);
      for (const std::string& dir : excludedDirs) {
        if (stopScanRequested.load() != 0) break;
        rg_Zemlok_ShuJuKu::RemovePath(database, dir.c_str(), int32_t(dir.size()), 1, 0);
      }
    }
    // Rows a scan added are not in the default order: build it again.
    zem::ScopedTiming timed(timingTable, nodes.finishDefaultOrder, timing);
    if (walked > 0 || !database.defaultOrderBuilt) {
      rg_Zemlok_ShuJuKu::ResetDefaultOrder(database);
      rg_Zemlok_ShuJuKu::BuildDefaultOrder(database);
    }
  }
  scanDriveLetter.store(0);
  {
    zem::ScopedTiming timed(timingTable, nodes.resultOrderRebuild, timing);
    const bool noRating = database.KnownFieldIndex(rg_Zemlok_ShuJuKu::kKnownRating) < 0;
    std::lock_guard<std::recursive_mutex> g(registryMutex);
    for (EngineResult* r : results) r->InitSortOrder(this, noRating);
  }
  FireAllDrivesDone(uint32_t(zem::ElapsedMsSince(start)));
  FireDatabaseLoaded(database.RowCount());
  {
    std::lock_guard<std::recursive_mutex> g(registryMutex);
    for (EngineResult* r : results) RefreshResultsAfterRebuild(r);
  }
  lock.WriteUnlock();
  state.store(kStateIdle);
  stopScanRequested.store(0);
  // A shutdown that began meanwhile has stopped tracking already.
  if (exitRequested.load() == 0) {
    if (syncUpdater_) syncUpdater_->Start();
    FireSyncStarted();
  }
  PauseTracking(0);
  return true;
}

int32_t rg_WenJianSouSuoLei::ReportEnumProgress(void* enumerator, wchar_t letter, int32_t total,
                                                int32_t processed) {
  (void)enumerator;
  if (rebuildThread.IsStopRequested()) return -1;
  return FireEnumProgress(letter, total, processed);
}

// ---- Refilling results ----

void rg_WenJianSouSuoLei::PublishAllFiles(EngineResult& result, int32_t fingerprint, bool skipFill, int32_t workers) {
  ZEM_FUNCTION_TAG(L"{2D8B5F71-C3E9-4A06-9F14-B7E0A6D3C258}");
  IdList ids;
  if (!skipFill) {
    uint8_t bits[32];
    result.selectedTypes.CopyValues(bits);
    rg_Zemlok_ShuJuKu::FileTypeSet types;
    std::memcpy(types.words, bits, sizeof bits);
    result.searchKind.store(result.input.searchType.load() == 1 ? 1 : 0);
    const rg_Zemlok_ShuJuKu::RowTest test{&rg_Zemlok_ShuJuKu::MatchFileType,
                                          {reinterpret_cast<intptr_t>(&types), 0, 0, 0}};
    tbb::task_arena* arena = &zem::EngineArena();
    tbb::task_group_context* context = &result.cancelContext;
    auto filter = [&](const int32_t* list, int32_t count) {
      if (count <= 0) return;
      const auto strategy = rg_Zemlok_ShuJuKu::ChooseIdFilterStrategy(0, count, database.RowCount());
      rg_Zemlok_ShuJuKu::ParallelFilterIdListWith(strategy, database, arena, context, workers, list, count, &ids,
                                                  test);
    };
    if (result.IsDatabaseDefaultOrder()) {
      if (types.PassesAll()) {
        result.SetDefaultOrderMode(true);
      } else {
        auto& order = rg_Zemlok_ShuJuKu::GetDefaultOrder(database);
        filter(order.data(), order.count());
      }
    } else if (!result.OwnOrder().empty()) {
      const IdList& own = result.OwnOrder();
      if (types.PassesAll()) ids.Assign(own.data(), own.count());
      else filter(own.data(), own.count());
    } else {
      rg_Zemlok_ShuJuKu::ParallelVisitIdList(database, arena, context, &ids, types);
    }
  }
  result.PublishResults(ids, fingerprint, nullptr);
  result.input.completedFingerprint.store(fingerprint);
}

bool rg_WenJianSouSuoLei::RefreshResultsAfterRebuild(EngineResult* result) {
  ZEM_FUNCTION_TAG(L"{9F3C6A28-E1B7-4D50-A8C3-4B2E7D9F0A61}");
  if (!result) return false;
  // A query stored and not run yet (submitted from a callback of this
  // rebuild, or not yet picked up by the search thread) keeps its fingerprint
  // pending: the search thread runs it after the rebuild. Refilling under it
  // would report it done with every file as its answer.
  const int32_t fingerprint = result->input.fingerprint.load();
  if (result->input.completedFingerprint.load() != fingerprint) return true;
  if (!lock.ReadLock(0, L"4A6E1D93-B8C2-4F07-9D5A-E3C1F8B26D70", zem::LockPriority::Priority,
                     zem::LockReport::RaiseEvent))
    return false;
  const bool skip = result->FireBeforeSearch(fingerprint) == 1 || showAllEnabled == 0;
  // A refill is a run of its own: a cancellation of an earlier query no longer applies.
  result->cancelContext.reset();
  PublishAllFiles(*result, fingerprint, skip);
  lock.ReadUnlock();
  return true;
}

}  // namespace rg_Zemlok_WenJianSouSuo
