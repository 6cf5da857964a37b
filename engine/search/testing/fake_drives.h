// Recording stand-ins for change tracking and the drive walkers, for the
// load and rebuild tests: the tracker answers "成功" unless a drive is
// scripted to fail; the indexer adds scripted rows for each drive and can
// fail, stop the rebuild or report progress. Neither touches a real drive.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/search/engine.h"

namespace rg_Zemlok_WenJianSouSuo::testing {

class FakeChangeTracker : public ChangeTracker {
 public:
  zem::Text AddPath(wchar_t letter, int64_t journalId, int64_t startUsn) override;
  zem::Text ResumePath(wchar_t letter) override;
  bool RemovePath(wchar_t letter) override;
  bool Start() override;
  void StopAll() override;
  bool IsRunning() const override { return running.load(); }
  int64_t JournalId(wchar_t letter) override { return folderDrives.count(letter) ? 0 : 1000 + letter; }
  int64_t CurrentUsn(wchar_t letter) override { return folderDrives.count(letter) ? 0 : 5000 + letter; }
  int32_t SetPaused(int32_t on) override {
    const int32_t was = paused.exchange(on);
    if (afterPause) afterPause(on);
    return was;
  }
  int32_t Paused() const override { return paused.load(); }
  int32_t DropQueuedChanges(const char* drive) override;
  int32_t PendingCount() override { return pending.load(); }
  zem::FileId ApplyRename(const std::string& oldPath, const std::string& newPath) override {
    return rename ? rename(oldPath, newPath) : -1;
  }

  std::vector<std::string> Calls() const;
  // letter -> the answer AddPath gives (default "成功").
  std::map<wchar_t, zem::Text> answers;
  // letter -> the answer AddPath gives from a saved position (a journal id
  // given), before answers.
  std::map<wchar_t, zem::Text> resumeAnswers;
  // Drives watched through the directory watcher: no journal, no position.
  std::set<wchar_t> folderDrives;
  std::atomic<bool> running{false};
  std::atomic<int32_t> paused{0};
  std::atomic<int32_t> pending{0};
  // Called by AddPath before it answers, on the calling thread (a share
  // that does not answer sleeps here).
  std::function<void(wchar_t)> beforeAnswer;
  // Called by SetPaused once the flag is set, on the calling thread.
  std::function<void(int32_t)> afterPause;
  // What ApplyRename does (unset: nothing, -1).
  std::function<zem::FileId(const std::string&, const std::string&)> rename;

 private:
  void Note(const std::string& call);
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// What the scripted indexer does for one drive.
struct DriveScript {
  uint32_t type = 3;               // GetDriveTypeW value
  zem::Text fileSystem = L"NTFS";
  // Names below the root (a name ending in "\" is a folder; "a\b" lies in
  // the folder "a\" listed before it).
  std::vector<std::string> files;
  std::map<std::string, int64_t> sizes;  // a file's size by its name in files (else 10)
  bool newRowPasses = false;       // runs a scan's passes (rating, desktop.ini, aliases) over the rows
  bool fail = false;               // the walk fails (its rows are taken back)
  bool stopDuring = false;         // sets stopScanRequested while walking
  bool reachable = true;           // its root can be read (else RootReachable answers false)
  bool rootUnlisted = false;       // a walk aside cannot list its root (no rows, the walk fails)
  int progressReports = 0;         // ReportEnumProgress calls while enumerating
};

class ScriptedDriveIndexer : public DriveIndexer {
 public:
  bool EnumerateDrive(rg_WenJianSouSuoLei& engine, wchar_t letter, int32_t allowRawRead,
                      rg_Zemlok_WenJianMing::NameIndexMap& names) override;
  bool ScanDrive(rg_WenJianSouSuoLei& engine, wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                 rg_Zemlok_WenJianMing::NameIndexMap& names) override;
  uint32_t DriveType(wchar_t letter) override;
  zem::Text FileSystemName(wchar_t letter) override;
  zem::TextArray LogicalDriveLetters() override { return logical; }
  bool ScanDriveAside(rg_WenJianSouSuoLei& engine, wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                      rg_Zemlok_WenJianMing::NameIndexMap& names, WalkGaps& gaps) override;
  bool EnumerateDriveAside(rg_WenJianSouSuoLei& engine, wchar_t letter, int32_t allowRawRead,
                           rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, rg_Zemlok_WenJianMing::NameIndexMap& names) override;
  bool RootReachable(wchar_t letter) override;
  bool Elevated() override { return elevated.load(); }

  std::map<wchar_t, DriveScript> drives;
  zem::TextArray logical;
  std::atomic<bool> elevated{true};
  // "enum X" / "walk X" (and "enum X aside") in call order.
  std::vector<std::string> Calls() const;
  // Called after each drive's rows were added (before fail/stop handling),
  // on the walking thread.
  std::function<void(rg_WenJianSouSuoLei&, wchar_t)> afterRows;
  // Called by RootReachable before it answers, on the calling thread (a
  // share that does not answer sleeps here).
  std::function<void(wchar_t)> beforeRootCheck;
  // Called by DriveType before it answers, on the calling thread.
  std::function<void(wchar_t)> beforeDriveType;

 private:
  bool AddRows(rg_WenJianSouSuoLei& engine, wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
               rg_Zemlok_WenJianMing::NameIndexMap& names);
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace rg_Zemlok_WenJianSouSuo::testing
