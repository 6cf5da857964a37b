// Rebuild driver: running a rebuild drive by drive under the write lock,
// relaying enumeration progress and refilling the results afterwards; the
// drive facts for the hosts.
#include "engine/search/rebuild.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/database/changes/changes.h"
#include "engine/database/orders/default_order.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/database/orders/id_filter.h"
#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/index_file_database.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/threads/detached_thread.h"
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

bool HasDriveEntry(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const Text& drive) {
  const zem::TextArray drives = rg_Zemlok_ShuJuKu::GetDriveLetters(db);
  return std::find(drives.begin(), drives.end(), drive) != drives.end();
}

// The drive's entry with journal 0: the next start walks it.
void KeepDriveToWalk(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const Text& drive) {
  rg_Zemlok_ShuJuKu::AddDriveEntry(db, drive);
  rg_Zemlok_ShuJuKu::SetDriveUsnJournalId(db, drive, 0);
  rg_Zemlok_ShuJuKu::SetDriveUsnNumber(db, drive, 0);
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
bool DriveIndexer::RootReachable(wchar_t letter) {
  return rg_Zemlok_ShuJuKu::DriveRootExists(Text(1, letter) + L":\\") != 0;
}
bool DriveIndexer::Elevated() { return IsProcessElevated(); }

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

void rg_WenJianSouSuoLei::NoteRemovalDuringWalk(const char* path, int32_t length) {
  if (!walkEditsOn_.load() || !path) return;
  const FileId id = database.FindIdByPath(path, length);
  if (id < 0 || !database.IsIdValid(id)) return;
  const rg_Zemlok_WenJianMing::NameView name = database.GetNameView(id);
  std::lock_guard<std::mutex> g(walkEditsMutex_);
  if (walkEditsOn_.load() && name.bytes)
    walkEdits_.removed.emplace(database.GetParent(id), std::string(name.bytes, size_t(name.length)));
}

void rg_WenJianSouSuoLei::NoteRenameDuringWalk(FileId id) {
  if (!walkEditsOn_.load() || id < 0 || !database.IsIdValid(id)) return;
  const rg_Zemlok_WenJianMing::NameView name = database.GetNameView(id);
  std::lock_guard<std::mutex> g(walkEditsMutex_);
  if (walkEditsOn_.load() && name.bytes) walkEdits_.renamed.emplace(id, std::string(name.bytes, size_t(name.length)));
}

bool rg_WenJianSouSuoLei::EndWalkAsideEarly() {
  EndWalkEdits();
  walkingDriveLetter.store(0);
  scanDriveLetter.store(0);
  const int32_t exiting = exitRequested.load() != 0 ? 1 : 0;
  stopScanRequested.store(0);
  PauseTracking(0);
  FireScanTerminated(exiting);
  return false;
}

int rg_WenJianSouSuoLei::WalkDrivesAside(std::vector<std::unique_ptr<StagedDrive>>& staged) {
  if (!indexer_) return 0;
  std::vector<Text> entries;
  for (Text entry; PopScanPath(entry);) entries.push_back(entry);
  std::vector<wchar_t> letters;
  // Decided drive by drive: those that cannot be walked aside are rebuilt
  // in place once the others are merged.
  std::vector<Text> inPlace;
  const uint32_t enumerated = enumerateAside_.exchange(0);
  auto enumeratedAside = [&](wchar_t letter) { return ((enumerated >> (letter - L'A')) & 1) != 0; };
  if (!entries.empty() && lock.ReadLock(0, L"7C1E5A92-3D08-4B6F-A2E4-9F0B8D61C357", zem::LockPriority::Priority,
                                        zem::LockReport::RaiseEvent)) {
    for (const Text& entry : entries) {
      const wchar_t letter = DriveLetterOfEntry(entry);
      const uint32_t type = letter ? indexer_->DriveType(letter) : 0;
      // The drives a rebuild walks: removable, network, and fixed or RAM
      // drives that are not NTFS; only those that have rows already. A
      // drive marked to be read aside is read aside whatever the others are.
      const bool walkedType = type == kDriveRemovable || type == kDriveRemote ||
                              (IsIndexableDriveType(type) && indexer_->FileSystemName(letter) != L"NTFS") ||
                              (IsIndexableDriveType(type) && enumeratedAside(letter));
      if (!walkedType || FindDriveRoot(database, letter) < 0) {
        inPlace.push_back(entry);
        continue;
      }
      if (std::find(letters.begin(), letters.end(), letter) == letters.end()) letters.push_back(letter);
    }
    lock.ReadUnlock();
  } else {
    inPlace = entries;
  }
  if (letters.empty()) {
    for (const Text& entry : inPlace) PushScanPath(entry);
    return 0;
  }
  // Not busy meanwhile: queries, path reads and plug-in calls are answered
  // from the live rows while the drives are walked.
  scanDriveLetter.store(0);
  for (size_t i = 0; i < letters.size(); ++i) {
    const wchar_t letter = letters[i];
    auto requeueRest = [&](size_t from) {
      for (size_t j = from; j < letters.size(); ++j) PushScanPath(Text(1, letters[j]) + L":");
      for (const Text& entry : inPlace) PushScanPath(entry);
    };
    if (exitRequested.load() != 0 || stopScanRequested.load() != 0) {
      requeueRest(i);
      return -1;
    }
    auto drive = std::make_unique<StagedDrive>();
    drive->letter = letter;
    const Text entry = Text(1, letter) + L":";
    // A stop is taken from here on.
    walkingDriveLetter.store(letter);
    // The watch is armed before the walk, as for a first walk, with no lock
    // held: a share that does not answer holds only the arming thread.
    Text answer = kWatchFailed;
    if (indexer_->DriveType(letter) != kDriveRemovable && syncUpdater_ && !ArmWatchAside(letter, answer, enumeratedAside(letter))) {
      requeueRest(i + 1);
      return -1;
    }
    if (!lock.WriteLock(0, L"E4A09C63-8B1D-4F27-9E5C-2D7B3A16F840", zem::LockPriority::Priority,
                        zem::LockReport::RaiseEvent)) {
      requeueRest(i);
      return -1;
    }
    // Edits of the live tree from now to the merge are kept by it.
    walkEditsOn_.store(true);
    drive->enumerated = enumeratedAside(letter);
    drive->savedJournal = rg_Zemlok_ShuJuKu::GetDriveUsnJournalId(database, entry);
    drive->savedUsn = rg_Zemlok_ShuJuKu::GetDriveUsnNumber(database, entry);
    drive->hadEntry = rg_Zemlok_ShuJuKu::RemoveDriveEntry(database, entry) == 1;
    {
      // What a save meanwhile writes for the drive.
      std::lock_guard<std::mutex> g(asideEntriesMutex_);
      asideEntries_.push_back({letter, drive->hadEntry, drive->savedJournal, drive->savedUsn});
    }
    if (answer == kWatchStarted) {
      drive->watched = true;
      rg_Zemlok_ShuJuKu::AddDriveEntry(database, entry);
      rg_Zemlok_ShuJuKu::SetDriveUsnJournalId(database, entry, syncUpdater_->JournalId(letter));
      rg_Zemlok_ShuJuKu::SetDriveUsnNumber(database, entry, syncUpdater_->CurrentUsn(letter));
    }
    drive->rows = MakeStagingTable(database);
    drive->tables = std::make_unique<WalkTables>(fileTypeFilter, systemAliases_);
    lock.WriteUnlock();
    scanProgress.store(0.0);
    FireDriveBegins(letter);
    DriveIndexer::WalkGaps gaps;
    {
      // Searches are answered meanwhile: their threads come first.
      zem::ScopedBackgroundPriority background;
      walkTables_ = drive->tables.get();
      walkingThread_.store(zem::CurrentThreadId());
      drive->walked = drive->enumerated
                          ? indexer_->EnumerateDriveAside(*this, letter, allowRawRead, *drive->rows, drive->names)
                          : indexer_->ScanDriveAside(*this, letter, *drive->rows, drive->names, gaps);
      // A walk or an enumeration that fails (the drive gone meanwhile, its
      // volume unreadable) keeps the rows as they are.
      if (!drive->walked) gaps.rootUnlisted = true;
      walkingThread_.store(0);
      walkTables_ = nullptr;
    }
    if (exitRequested.load() != 0 || stopScanRequested.load() != 0) {
      KeepEntryOfUnmergedWalk(*drive);
      requeueRest(i + 1);
      return -1;
    }
    // A root that could not be listed (a share not reconnected yet): the
    // drive keeps its rows as they are, to be walked at the next rescan.
    if (gaps.rootUnlisted) {
      KeepEntryOfUnmergedWalk(*drive);
      continue;
    }
    drive->unlisted = std::move(gaps.unlisted);
    // Matched now, kept when the live tree is unchanged at the merge.
    if (lock.ReadLock(0, L"5B8D2F47-A1C6-4E93-8D0F-6C3E9A7B1254", zem::LockPriority::Priority,
                      zem::LockReport::RaiseEvent)) {
      {
        std::lock_guard<std::mutex> g(walkEditsMutex_);
        drive->match = MatchStagedRows(database, letter, drive->rows.get(), &walkEdits_, drive->unlisted);
      }
      lock.ReadUnlock();
    }
    staged.push_back(std::move(drive));
  }
  for (const Text& entry : inPlace) PushScanPath(entry);
  return 1;
}

namespace {
// One arming of a watch, shared by the rescan and the arming thread.
struct WatchArm {
  std::mutex mutex;
  std::condition_variable armed;
  bool done = false;
  bool givenUp = false;
  Text answer;
};
}  // namespace

bool rg_WenJianSouSuoLei::ArmWatchAside(wchar_t letter, Text& answer, bool fromNowOnly) {
  auto arm = std::make_shared<WatchArm>();
  ChangeTracker* tracker = syncUpdater_.get();
  armingWatches_.fetch_add(1);
  // Shutdown waits only for the arming threads it counts: one begun after
  // the exit was asked for would call the tracker once it is stopped.
  if (exitRequested.load() != 0) {
    armingWatches_.fetch_sub(1);
    return false;
  }
  auto body = [this, arm, tracker, letter, fromNowOnly] {
    const Text started = tracker->AddPath(letter, 0, 0);
    bool givenUp = false;
    {
      std::lock_guard<std::mutex> g(arm->mutex);
      arm->answer = started;
      arm->done = true;
      givenUp = arm->givenUp;
    }
    arm->armed.notify_all();
    // Its changes would set the saved position the drive keeps past what
    // changed before, which its rows lack.
    if (givenUp && fromNowOnly && started == kWatchStarted) {
      tracker->RemovePath(letter);
      tracker->DropQueuedChanges(zem::Utf16ToUtf8(Text(1, letter) + L":").c_str());
    }
    // The engine may be gone after this (Shutdown waits for it).
    armingWatches_.fetch_sub(1);
  };
  try {
    if (startArming_) startArming_(std::move(body));
    else if (!zem::StartDetachedThread(std::move(body)))
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  } catch (...) {
    // No thread to arm it (or no memory for one): walked unwatched, its
    // entry given back at the merge.
    armingWatches_.fetch_sub(1);
    answer = kWatchFailed;
    return true;
  }
  std::unique_lock<std::mutex> l(arm->mutex);
  while (!arm->done) {
    // Left to end alone: a watch it starts watches the rows the drive keeps.
    if (exitRequested.load() != 0 || stopScanRequested.load() != 0) {
      arm->givenUp = true;
      return false;
    }
    arm->armed.wait_for(l, std::chrono::milliseconds(5));
  }
  answer = arm->answer;
  return true;
}

void rg_WenJianSouSuoLei::ForgetAsideEntry(wchar_t letter) {
  std::lock_guard<std::mutex> g(asideEntriesMutex_);
  asideEntries_.erase(std::remove_if(asideEntries_.begin(), asideEntries_.end(),
                                     [letter](const SavedDriveEntry& e) { return e.letter == letter; }),
                      asideEntries_.end());
}

std::vector<rg_WenJianSouSuoLei::SavedDriveEntry> rg_WenJianSouSuoLei::PutSavedEntriesOfDrivesAside() {
  std::vector<SavedDriveEntry> now;
  std::lock_guard<std::mutex> g(asideEntriesMutex_);
  for (const SavedDriveEntry& saved : asideEntries_) {
    const Text entry = Text(1, saved.letter) + L":";
    SavedDriveEntry current{saved.letter, HasDriveEntry(database, entry)};
    if (current.had) {
      current.journal = rg_Zemlok_ShuJuKu::GetDriveUsnJournalId(database, entry);
      current.usn = rg_Zemlok_ShuJuKu::GetDriveUsnNumber(database, entry);
    }
    now.push_back(current);
  }
  PutBackDriveEntries(asideEntries_);
  return now;
}

void rg_WenJianSouSuoLei::PutBackDriveEntries(const std::vector<SavedDriveEntry>& entries) {
  for (const SavedDriveEntry& e : entries) {
    const Text entry = Text(1, e.letter) + L":";
    if (!e.had) {
      rg_Zemlok_ShuJuKu::RemoveDriveEntry(database, entry);
      continue;
    }
    rg_Zemlok_ShuJuKu::AddDriveEntry(database, entry);
    rg_Zemlok_ShuJuKu::SetDriveUsnJournalId(database, entry, e.journal);
    rg_Zemlok_ShuJuKu::SetDriveUsnNumber(database, entry, e.usn);
  }
}

void rg_WenJianSouSuoLei::KeepEntryOfUnmergedWalk(const StagedDrive& drive) {
  // No entry before and none now: a save meanwhile writes the same.
  if (!drive.hadEntry && !drive.watched) {
    ForgetAsideEntry(drive.letter);
    return;
  }
  // Until the entry is back, a save writes the saved one (and still does
  // when the lock is refused).
  if (!lock.WriteLock(0, L"9A2F6C14-7D3B-4E80-B5C1-0E8D4F2A6B97", zem::LockPriority::Priority,
                      zem::LockReport::RaiseEvent))
    return;
  GiveBackDriveEntry(drive, false);
  lock.WriteUnlock();
}

void rg_WenJianSouSuoLei::GiveBackDriveEntry(const StagedDrive& drive, bool merged) {
  if (!drive.hadEntry && !drive.watched) {
    ForgetAsideEntry(drive.letter);
    return;
  }
  // Not merged, the rows are as saved and so is the entry (a journal
  // drive's journal and position). Merged unwatched, a walked drive gets
  // journal 0 (walked again at the next start); one read from its volume
  // keeps its saved position (tried again at the next load).
  const bool saved = drive.enumerated || (!merged && drive.hadEntry);
  const Text entry = Text(1, drive.letter) + L":";
  rg_Zemlok_ShuJuKu::AddDriveEntry(database, entry);
  rg_Zemlok_ShuJuKu::SetDriveUsnJournalId(database, entry, saved ? drive.savedJournal : 0);
  rg_Zemlok_ShuJuKu::SetDriveUsnNumber(database, entry, saved ? drive.savedUsn : 0);
  // The watch armed for the reading starts from now: its first change (or
  // one it queued) would set the saved position past what changed before,
  // which the rows lack.
  if (saved && drive.savedJournal != 0 && drive.watched && syncUpdater_) {
    syncUpdater_->RemovePath(drive.letter);
    syncUpdater_->DropQueuedChanges(zem::Utf16ToUtf8(entry).c_str());
  }
  // The entry is back: a save writes it as it is now.
  ForgetAsideEntry(drive.letter);
}

void rg_WenJianSouSuoLei::MergeStagedDrive(StagedDrive& drive, bool treeChanged,
                                           rg_Zemlok_WenJianMing::NameIndexMap& names) {
  const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* rows = drive.rows.get();
  // The rows carry the tables in force now, not those the walk read.
  if (drive.tables)
    RetableStagedRows(*drive.rows, drive.names, *drive.tables, fileTypeFilter, systemAliases_);
  if (treeChanged || drive.match.treeVersion == 0) {
    std::lock_guard<std::mutex> g(walkEditsMutex_);
    drive.match = MatchStagedRows(database, drive.letter, rows, &walkEdits_, drive.unlisted);
  }
  MergeStagedRows(database, rows, drive.match, names, Rater());
  // The walk's steps join the scan's step tree.
  const auto& walkSteps = drive.rows->scanTimingTable.nodes;
  for (size_t i = 0; i < walkSteps.size() && i < database.scanTimingTable.nodes.size(); ++i)
    if (walkSteps[i].calls > 0)
      zem::AddTimingRuns(database.scanTimingTable, int32_t(i), walkSteps[i].totalNs, walkSteps[i].calls);
  // Merged but not watched: walked or resumed again at the next start.
  if (!drive.watched) GiveBackDriveEntry(drive, true);
  ForgetAsideEntry(drive.letter);
  drive.rows.reset();
  drive.tables.reset();
  drive.match = RescanMatch();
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
  // A rescan of drives that have rows walks them first with no lock held;
  // the write lock is then held only for the merge and the indexes.
  std::vector<std::unique_ptr<StagedDrive>> staged;
  const int aside = full ? 0 : WalkDrivesAside(staged);
  if (aside < 0) {
    // The drives walked before the stop are not merged either.
    for (const auto& drive : staged) KeepEntryOfUnmergedWalk(*drive);
    return EndWalkAsideEarly();
  }
  const bool locked = lock.WriteLock(0, L"F2B96D04-1C7E-4A38-9E5B-D7A0C3F8261E", zem::LockPriority::Priority,
                                     zem::LockReport::RaiseEvent);
  walkingDriveLetter.store(0);
  if (!locked) {
    EndWalkEdits();
    scanDriveLetter.store(0);
    PauseTracking(0);
    return false;
  }
  const bool walkedAside = aside > 0;
  bool treeChanged = false;
  for (const auto& drive : staged) treeChanged |= drive->match.treeVersion != database.TreeVersion();
  if (!walkedAside) {
    state.store(kStateScanning);
    ClearResultsForRebuild();
  }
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
  int32_t walked = 0;
  for (const auto& drive : staged) {
    MergeStagedDrive(*drive, treeChanged, names);
    ++walked;
  }
  EndWalkEdits();
  // The scan timing table's steps of the driver (the walkers time their own).
  const bool timing = database.scanTiming != 0;
  zem::TimingTable& timingTable = database.scanTimingTable;
  const zem::ScanTimingNodes& nodes = zem::ScanTimingNodeIndexes();

  Text entry;
  while (PopScanPath(entry)) {
    if (stopScanRequested.load() != 0) {
      ClearScanPaths();
      return EndRebuildEarly(full, 0);
    }
    const wchar_t letter = DriveLetterOfEntry(entry);
    if (!letter) continue;
    const Text drive = Text(1, letter) + L":";
    const uint32_t type = indexer_ ? indexer_->DriveType(letter) : tolvar_file::GetDriveTypeOfLetter(letter);
    // A drive that cannot be read now (its letter gone, its root not
    // answering) keeps its entry and rows as they are: the next start that
    // finds it walks or resumes it.
    if (!IsIndexableDriveType(type)) continue;
    // A share with rows is not rebuilt in place by a rescan (it reaches here
    // only when it could not go aside): a server that is down would cost
    // its rows and entry before its walk fails.
    if (!full && type == kDriveRemote && FindDriveRoot(database, letter) >= 0) continue;
    const bool hadEntry = HasDriveEntry(database, drive);
    // A share's root is not checked here: a server that does not answer
    // would hold the write lock, and a stop, for the network time-out.
    if (type != kDriveRemote && !(indexer_ && indexer_->RootReachable(letter))) {
      if (!hadEntry && type != kDriveRemovable) KeepDriveToWalk(database, drive);
      continue;
    }
    rg_Zemlok_ShuJuKu::RemoveDriveEntry(database, drive);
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
      ok = indexer_ && indexer_->ScanDrive(*this, letter, database, names);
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
        ok = indexer_ && indexer_->ScanDrive(*this, letter, database, names);
      }
    }
    ++walked;
    if (!ok) {
      // Its rows are as the failed walk left them: walked again at the
      // next start (a removable drive built without an entry stays so).
      if (hadEntry || type != kDriveRemovable) KeepDriveToWalk(database, drive);
      else rg_Zemlok_ShuJuKu::RemoveDriveEntry(database, drive);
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
      // Not cut by a stop: the drives are in, so their excluded folders go.
      for (const std::string& dir : excludedDirs)
        rg_Zemlok_ShuJuKu::RemovePath(database, dir.c_str(), int32_t(dir.size()), 1, 0);
    }
    // Rows a scan added are not in the default order: build it again.
    zem::ScopedTiming timed(timingTable, nodes.finishDefaultOrder, timing);
    if (walked > 0 || !database.defaultOrderBuilt) {
      rg_Zemlok_ShuJuKu::ResetDefaultOrder(database);
      rg_Zemlok_ShuJuKu::BuildDefaultOrder(database);
    }
  }
  scanDriveLetter.store(0);
  // Walked aside with no drive merged or rebuilt (every root unlistable): no
  // row changed, so the results stay as they are.
  const bool changed = walked > 0;
  {
    zem::ScopedTiming timed(timingTable, nodes.resultOrderRebuild, timing);
    if (walkedAside) {
      // The results were never cleared: each keeps its own sort, as after a load.
      if (changed) ResortResultsInTheirOrder();
    } else {
      const bool noRating = database.KnownFieldIndex(rg_Zemlok_ShuJuKu::kKnownRating) < 0;
      std::lock_guard<std::recursive_mutex> g(registryMutex);
      for (EngineResult* r : results) r->InitSortOrder(this, noRating);
    }
  }
  FireAllDrivesDone(uint32_t(zem::ElapsedMsSince(start)));
  FireDatabaseLoaded(database.RowCount());
  {
    std::lock_guard<std::recursive_mutex> g(registryMutex);
    for (EngineResult* r : results)
      if (!walkedAside || (changed && !QueryAgainAfterRescan(r))) RefreshResultsAfterRebuild(r);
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

bool rg_WenJianSouSuoLei::QueryAgainAfterRescan(EngineResult* result) {
  if (!result || !result->IsInEffect() || result->input.IsKeywordEmpty()) return false;
  // Its answer was made over the rows before the merge: the search thread
  // runs the same query (the same fingerprint) again. A query stored and not
  // run yet is left pending as it is.
  const int32_t fingerprint = result->input.fingerprint.load();
  if (result->input.completedFingerprint.load() == fingerprint) {
    result->input.completedFingerprint.store(fingerprint - 1);
    pendingSearchCount.fetch_add(1);
  }
  return true;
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
