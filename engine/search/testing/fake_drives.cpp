/*
 * Plays back scripted answers for change tracking and drive walking while logging the calls in
 * order. The tracker looks its answers up by drive letter and keeps a running flag. The indexer's
 * enumerate and walk calls log themselves and meet in AddRows, which writes the scripted rows into
 * the engine's database or the one passed in, and takes them back when the drive fails. Test hooks
 * run with the log's mutex free, so they may read the log or block.
 */
#include "engine/search/testing/fake_drives.h"

#include <map>

#include "engine/indexing/walker/new_row_passes.h"

#include "engine/database/changes/changes.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuo::testing {

namespace {
std::string Letter(wchar_t letter) { return std::string(1, char(letter)); }
}  // namespace

void FakeChangeTracker::Note(const std::string& call) {
  std::lock_guard<std::mutex> g(mutex_);
  calls_.push_back(call);
}

std::vector<std::string> FakeChangeTracker::Calls() const {
  std::lock_guard<std::mutex> g(mutex_);
  return calls_;
}

// Logged before the hook, so a test sees the call while beforeAnswer still blocks. A non-zero
// journalId tries resumeAnswers first, then answers, then the default; with journalId 0
// resumeAnswers is skipped. Using this tracker's own JournalId and CurrentUsn, drive C (code 67)
// logs "add C 1067 5067".
zem::Text FakeChangeTracker::AddPath(wchar_t letter, int64_t journalId, int64_t startUsn) {
  Note("add " + Letter(letter) + " " + std::to_string(journalId) + " " + std::to_string(startUsn));
  if (beforeAnswer) beforeAnswer(letter);
  const auto resumed = resumeAnswers.find(letter);
  if (journalId != 0 && resumed != resumeAnswers.end()) return resumed->second;
  const auto it = answers.find(letter);
  return it == answers.end() ? zem::Text(kWatchStarted) : it->second;
}

// Uses answers alone: neither resumeAnswers nor the beforeAnswer hook takes part.
zem::Text FakeChangeTracker::ResumePath(wchar_t letter) {
  Note("resume " + Letter(letter));
  const auto it = answers.find(letter);
  return it == answers.end() ? zem::Text(kWatchStarted) : it->second;
}

bool FakeChangeTracker::RemovePath(wchar_t letter) {
  Note("remove " + Letter(letter));
  return true;
}

bool FakeChangeTracker::Start() {
  Note("start");
  running.store(true);
  return true;
}

void FakeChangeTracker::StopAll() {
  Note("stop");
  running.store(false);
}

int32_t FakeChangeTracker::DropQueuedChanges(const char* drive) {
  Note(std::string("drop ") + drive);
  return 0;
}

std::vector<std::string> ScriptedDriveIndexer::Calls() const {
  std::lock_guard<std::mutex> g(mutex_);
  return calls_;
}

uint32_t ScriptedDriveIndexer::DriveType(wchar_t letter) {
  // Runs before the lookup, so the hook can still change the script that this call answers from.
  if (beforeDriveType) beforeDriveType(letter);
  const auto it = drives.find(letter);
  return it == drives.end() ? 1 : it->second.type;  // unknown letters: no root
}

zem::Text ScriptedDriveIndexer::FileSystemName(wchar_t letter) {
  const auto it = drives.find(letter);
  return it == drives.end() ? zem::Text() : it->second.fileSystem;
}

bool ScriptedDriveIndexer::RootReachable(wchar_t letter) {
  if (beforeRootCheck) beforeRootCheck(letter);
  const auto it = drives.find(letter);
  return it != drives.end() && it->second.reachable;
}

bool ScriptedDriveIndexer::ScanDriveAside(rg_WenJianSouSuoLei& engine, wchar_t letter,
                                          rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                                          rg_Zemlok_WenJianMing::NameIndexMap& names, WalkGaps& gaps) {
  // Reset first, so gaps left from an earlier drive don't carry over.
  gaps = WalkGaps();
  const auto it = drives.find(letter);
  // Ends before AddRows: no row is added, so none has to be taken back, and afterRows does not
  // run.
  if (it != drives.end() && it->second.rootUnlisted) {
    std::lock_guard<std::mutex> g(mutex_);
    calls_.push_back("walk " + Letter(letter) + " (root unlisted)");
    gaps.rootUnlisted = true;
    return false;
  }
  return ScanDrive(engine, letter, db, names);
}

bool ScriptedDriveIndexer::AddRows(rg_WenJianSouSuoLei& engine, wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                                   rg_Zemlok_WenJianMing::NameIndexMap& names) {
  // Inserts a default script for a letter not listed, which then gets its root row alone.
  DriveScript& script = drives[letter];
  auto& store = db.NameStore();
  std::vector<zem::FileId> added;
  auto add = [&](const std::string& name, zem::FileId parent, bool dir, int64_t size = 10) {
    const int32_t index = store.AddName(names, {name.c_str(), int32_t(name.size())});
    const uint8_t type = dir ? 255 : engine.FileTypes()->TypeOfName(name.data(), int32_t(name.size()));
    const zem::FileId id = rg_Zemlok_ShuJuKu::AddRow(db, index, parent, 0, type, size, 45000.0, 45000.0, 45000.0,
                                                     dir ? 0x10 : 0x20, 100);
    added.push_back(id);
    return id;
  };
  // Taken before the root is added, so the new-row passes below start with the root's row.
  const zem::FileId firstRow = db.RowCount();
  const zem::FileId root = add(std::string(1, char(letter)) + ":", -1, true);
  std::map<std::string, zem::FileId> folders;
  for (const std::string& file : script.files) {
    const bool dir = !file.empty() && file.back() == '\\';
    const std::string path = dir ? file.substr(0, file.size() - 1) : file;
    const size_t cut = path.rfind('\\');
    // Folders are keyed by path without the closing backslash. After "a\" is listed, "a\b.txt" is
    // cut at 1, finds "a" and is stored as "b.txt" below it. If "a\" was not listed before it, the
    // row goes below the root.
    const auto parent = cut == std::string::npos ? folders.end() : folders.find(path.substr(0, cut));
    // Looked up by the entry as written in files, folder part and closing backslash included.
    const auto size = script.sizes.find(file);
    const zem::FileId id = add(cut == std::string::npos ? path : path.substr(cut + 1),
                               parent == folders.end() ? root : parent->second, dir,
                               size == script.sizes.end() ? 10 : size->second);
    if (dir) folders[path] = id;
  }
  if (script.newRowPasses) rg_Zemlok_WenJianSouSuoGongJu::RunNewRowPasses(db, engine, firstRow, names);
  bool stopped = false;
  // With progressReports 3 the engine is told 1, 2 and 3 of 3, unless an answer ends the loop
  // sooner.
  for (int i = 0; i < script.progressReports && !stopped; ++i)
    // A non-zero answer stops the rebuild and this drive's enumeration.
    if (engine.ReportEnumProgress(this, letter, script.progressReports, i + 1) != 0) {
      engine.stopScanRequested.store(1);
      stopped = true;
    }
  if (afterRows) afterRows(engine, letter);
  // Sets the engine's flag and no more: unless fail or stopped also holds, the rows stay and the
  // call returns true.
  if (script.stopDuring) engine.stopScanRequested.store(1);
  if (script.fail || stopped) {
    // Removes just the rows this call added, so other drives in db keep theirs. It comes after
    // afterRows, which therefore still sees the rows of a failing drive.
    rg_Zemlok_ShuJuKu::RemoveRows(db, added, names);
    return false;
  }
  return true;
}

bool ScriptedDriveIndexer::EnumerateDrive(rg_WenJianSouSuoLei& engine, wchar_t letter, int32_t,
                                          rg_Zemlok_WenJianMing::NameIndexMap& names) {
  {
    // The lock ends before AddRows, whose afterRows hook may call Calls and lock the same mutex.
    std::lock_guard<std::mutex> g(mutex_);
    calls_.push_back("enum " + Letter(letter));
  }
  return AddRows(engine, letter, engine.database, names);
}

bool ScriptedDriveIndexer::EnumerateDriveAside(rg_WenJianSouSuoLei& engine, wchar_t letter, int32_t,
                                               rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                                               rg_Zemlok_WenJianMing::NameIndexMap& names) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    calls_.push_back("enum " + Letter(letter) + " aside");
  }
  return AddRows(engine, letter, db, names);
}

bool ScriptedDriveIndexer::ScanDrive(rg_WenJianSouSuoLei& engine, wchar_t letter,
                                     rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                                     rg_Zemlok_WenJianMing::NameIndexMap& names) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    calls_.push_back("walk " + Letter(letter));
  }
  return AddRows(engine, letter, db, names);
}

}  // namespace rg_Zemlok_WenJianSouSuo::testing
