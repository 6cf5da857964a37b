// The engine with its real services and change tracking through the real
// directory watcher on the folder drive W: (a probe makes it claim FAT32):
// display names follow a folder's desktop.ini as it is created and changed,
// and new files get the alias rules in force when they appear, not those of
// the start.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/changes/sync_updater.h"
#include "engine/changes/testing/scripted_usn_journal.h"
#include "engine/database/changes/changes.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/index_file_database.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/win32.h"
#include "engine/api/wiring/drive_services.h"
#include "engine/search/engine.h"
#include "engine/search/rebuild.h"
#include "engine/api/wiring/services.h"
#include "engine/search/testing/engine_fixture.h"
#include "engine/results/testing/logging_result.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/textkit/files/dir_watcher.h"

namespace {

using rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei;
using rg_Zemlok_WenJianSouSuo::testing::WaitUntil;
using zem::FileId;

// W: a fixed FAT32 drive, always present (the system's drive list under
// Wine does not show the fixture's W:, so the sync thread would take it for
// removed and stop watching it); the rest as the system answers.
class FolderDriveProbe : public rg_Zemlok_WenJianSouSuoGongJu::DriveProbe {
 public:
  uint32_t DriveType(wchar_t letter) const override {
    return letter == L'W' ? 3 : rg_Zemlok_WenJianSouSuo::EngineDriveProbe().DriveType(letter);
  }
  zem::Text FileSystemName(wchar_t letter) const override {
    return letter == L'W' ? L"FAT32" : rg_Zemlok_WenJianSouSuo::EngineDriveProbe().FileSystemName(letter);
  }
  uint32_t LogicalDriveBits() const override {
    return rg_Zemlok_WenJianSouSuo::EngineDriveProbe().LogicalDriveBits() | (1u << (L'W' - L'A'));
  }
  bool IsElevated() const override { return rg_Zemlok_WenJianSouSuo::EngineDriveProbe().IsElevated(); }
};

void WriteText(const std::wstring& path, const std::string& text) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(h);
}

class WatchedFolderDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(GetFileAttributesW(L"W:\\"), INVALID_FILE_ATTRIBUTES) << "the fixture maps W: to a folder";
    zem::SetMessageBoxRecording(true);
    zem::TakeRecordedMessageBoxes();
    engine = new rg_WenJianSouSuoLei();
    rg_Zemlok_WenJianSouSuo::InstallEngineServices(*engine);
    engine->SetDriveProbe(&probe);
    engine->lock.WriteLock();
    for (const wchar_t* f : {L"文件大小", L"修改时间", L"别名", L"文件属性"}) engine->database.AddField(f, L"");
    engine->database.ResetFieldTable();
    const int32_t name = engine->database.NameStore().FindOrAddName({"W:", 2});
    rg_Zemlok_ShuJuKu::AddRow(engine->database, name, -1, 0, 255, 0, 45000.0, 45000.0, 45000.0, 0x10, 0);
    rg_Zemlok_ShuJuKu::AddDriveEntry(engine->database, L"W:");
    engine->lock.WriteUnlock();
    ASSERT_EQ(engine->Tracker().AddPath(L'W', 0, 0), L"成功");
    ASSERT_TRUE(engine->Tracker().Start());
    // The watch is armed once a file made now reaches the table. Any probe
    // so far counts: the sync thread applies a change only at its next wake
    // (about once a second), by when later probes have been written.
    bool armed = false;
    std::vector<std::string> probes;
    for (int i = 0; i < 100 && !armed; ++i) {
      const std::wstring probeFile = L"W:\\armed-" + std::to_wstring(i) + L".txt";
      WriteText(probeFile, "x");
      probes.push_back(zem::Utf16ToUtf8(probeFile));
      armed = WaitUntil([&] {
        for (const std::string& p : probes)
          if (Id(p) >= 0) return true;
        return false;
      }, 200);
    }
    ASSERT_TRUE(armed) << "the directory watcher never reported a change on W:";
  }
  void TearDown() override {
    rg_WenJianSouSuoLei::Destroy(engine);
    // Leave W: empty for the next test.
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(L"W:\\*", &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring path = std::wstring(L"W:\\") + found.cFileName;
        if (found.cFileName[0] == L'.') continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          DeleteFileW((path + L"\\desktop.ini").c_str());
          RemoveDirectoryW(path.c_str());
        } else {
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(h, &found));
      FindClose(h);
    }
  }
  // The table's paths and aliases, for a failure message.
  std::string Rows() {
    std::string out;
    if (!engine->lock.ReadLock(0, L"test")) return out;
    for (FileId id = 0; id < engine->database.RowCount(); ++id)
      if (engine->database.IsIdValid(id))
        out += "\n" + zem::Utf16ToUtf8(engine->database.GetPathText(id)) + " [" + Alias(id) + "]";
    engine->lock.ReadUnlock();
    return out;
  }
  FileId Id(const std::string& path) {
    if (!engine->lock.ReadLock(0, L"test")) return -1;
    const FileId id = engine->database.FindIdByPath(path.c_str(), int32_t(path.size()));
    engine->lock.ReadUnlock();
    return id;
  }
  std::string Alias(FileId id) {
    if (id < 0 || !engine->lock.ReadLock(0, L"test")) return "<no row>";
    const auto v = engine->database.GetAliasView(id);
    std::string alias(v.bytes ? v.bytes : "", size_t(v.length > 0 ? v.length : 0));
    engine->lock.ReadUnlock();
    return alias;
  }
  // Waits until the row of path has the alias.
  bool AliasBecomes(const std::string& path, const std::string& alias) {
    return WaitUntil([&] { return Alias(Id(path)) == alias; }, 15000);
  }

  FolderDriveProbe probe;
  rg_WenJianSouSuoLei* engine = nullptr;
};

TEST_F(WatchedFolderDrive, NewFilesTakeTheAliasRulesInForceWhenTheyAppear) {
  auto setRules = [&](const std::string& json) {
    engine->lock.WriteLock();
    const int32_t stored = engine->SetAliasRules(json, 1, 1);
    engine->lock.WriteUnlock();
    return stored;
  };
  ASSERT_EQ(setRules(R"({"W:\\first.txt": "规则一", "W:\\second.txt": "规则一"})"), 1);
  WriteText(L"W:\\first.txt", "1");
  EXPECT_TRUE(AliasBecomes("W:\\first.txt", "规则一")) << Rows();
  // Rules changed while tracking runs: the next new file gets the new alias.
  ASSERT_EQ(setRules(R"({"W:\\second.txt": "规则二"})"), 1);
  WriteText(L"W:\\second.txt", "2");
  EXPECT_TRUE(AliasBecomes("W:\\second.txt", "规则二")) << Rows();
}

TEST_F(WatchedFolderDrive, DesktopIniCreatedAndChangedNamesItsFolder) {
  ASSERT_TRUE(CreateDirectoryW(L"W:\\Docs", nullptr));
  ASSERT_TRUE(WaitUntil([&] { return Id("W:\\Docs") >= 0; }, 15000));
  EXPECT_EQ(Alias(Id("W:\\Docs")), "");
  WriteText(L"W:\\Docs\\desktop.ini", "[.ShellClassInfo]\r\nLocalizedResourceName=文档一\r\n");
  EXPECT_TRUE(AliasBecomes("W:\\Docs", "文档一")) << Rows();
  WriteText(L"W:\\Docs\\desktop.ini", "[.ShellClassInfo]\r\nLocalizedResourceName=文档二\r\n");
  EXPECT_TRUE(AliasBecomes("W:\\Docs", "文档二")) << Rows();
}

// The drive walkers of the engine with the drive facts of the probe (the
// rebuild asks the indexer, not the probe, what kind of drive it walks).
class ProbeDriveIndexer : public rg_Zemlok_WenJianSouSuo::DriveIndexer {
 public:
  explicit ProbeDriveIndexer(const FolderDriveProbe& probe)
      : probe_(probe), real_(rg_Zemlok_WenJianSouSuo::MakeVolumeDriveIndexer()) {}
  bool EnumerateDrive(rg_WenJianSouSuoLei& engine, wchar_t letter, int32_t allowRawRead,
                      rg_Zemlok_WenJianMing::NameIndexMap& names) override {
    return real_->EnumerateDrive(engine, letter, allowRawRead, names);
  }
  bool ScanDrive(rg_WenJianSouSuoLei& engine, wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                 rg_Zemlok_WenJianMing::NameIndexMap& names) override {
    return real_->ScanDrive(engine, letter, db, names);
  }
  bool ScanDriveAside(rg_WenJianSouSuoLei& engine, wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                      rg_Zemlok_WenJianMing::NameIndexMap& names, WalkGaps& gaps) override {
    return real_->ScanDriveAside(engine, letter, db, names, gaps);
  }
  uint32_t DriveType(wchar_t letter) override { return probe_.DriveType(letter); }
  zem::Text FileSystemName(wchar_t letter) override { return probe_.FileSystemName(letter); }

 private:
  const FolderDriveProbe& probe_;
  std::unique_ptr<rg_Zemlok_WenJianSouSuo::DriveIndexer> real_;
};

// A drive watched through the directory watcher has no journal to resume
// from: a file made on it while the engine was not running is in the index
// after the next load, because the load walks such a drive again.
// The fields a saved index of the load cases holds.
void AddLoadFields(rg_WenJianSouSuoLei& engine) {
  engine.lock.WriteLock();
  for (const wchar_t* f : {L"文件大小", L"修改时间", L"文件属性"}) engine.database.AddField(f, L"");
  engine.database.ResetFieldTable();
  engine.lock.WriteUnlock();
}

FileId FindRow(rg_WenJianSouSuoLei* engine, const std::string& path) {
  if (!engine->lock.ReadLock(0, L"test")) return FileId(-1);
  const FileId id = engine->database.FindIdByPath(path.c_str(), int32_t(path.size()));
  engine->lock.ReadUnlock();
  return id;
}

TEST(LoadedFolderDrive, FilesMadeWhileTheEngineWasClosedAreFoundAfterTheLoad) {
  ASSERT_NE(GetFileAttributesW(L"W:\\"), INVALID_FILE_ATTRIBUTES) << "the fixture maps W: to a folder";
  zem::SetMessageBoxRecording(true);
  zem::TakeRecordedMessageBoxes();
  FolderDriveProbe probe;
  auto make = [&] {
    auto* engine = new rg_WenJianSouSuoLei();
    rg_Zemlok_WenJianSouSuo::InstallEngineServices(*engine);
    engine->SetDriveProbe(&probe);
    engine->SetDriveIndexer(std::make_unique<ProbeDriveIndexer>(probe));
    AddLoadFields(*engine);
    return engine;
  };
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring index = std::wstring(temp) + L"tolvar-folder-drive-load.db";
  const std::wstring before = L"W:\\before-close.txt", later = L"W:\\made-while-closed.txt";
  WriteText(before, "1");

  rg_WenJianSouSuoLei* first = make();
  first->PushScanPath(L"W:");
  ASSERT_EQ(first->RequestRebuild(nullptr, 0, 0), 1);
  EXPECT_GE(FindRow(first, "W:\\before-close.txt"), 0);
  ASSERT_EQ(rg_Zemlok_ShuJuKu::GetDriveLetters(first->database), (zem::TextArray{L"W:"}));
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveUsnJournalId(first->database, L"W:"), 0) << "a directory watch has no journal";
  {
    ASSERT_EQ(first->lock.WriteLock(), 1);
    zem::dbfile::DatabaseIndexTables tables(first->database);
    zem::dbfile::IndexFileEnv env;
    int lastError = 0;
    EXPECT_EQ(zem::dbfile::SaveToFile(tables, index, env, &lastError), 1);
    first->lock.WriteUnlock();
  }
  rg_WenJianSouSuoLei::Destroy(first);

  WriteText(later, "2");
  DeleteFileW(before.c_str());
  rg_WenJianSouSuoLei* second = make();
  EXPECT_EQ(second->LoadDatabase(index), 0);
  EXPECT_TRUE(WaitUntil([&] { return FindRow(second, "W:\\made-while-closed.txt") >= 0; }, 15000))
      << "a file made while the engine was closed";
  EXPECT_TRUE(WaitUntil([&] { return FindRow(second, "W:\\before-close.txt") < 0; }, 15000))
      << "a file deleted while the engine was closed";
  EXPECT_TRUE(WaitUntil([&] { return !second->rebuildThread.IsRunning(); }));
  rg_WenJianSouSuoLei::Destroy(second);
  DeleteFileW(later.c_str());
  DeleteFileW(index.c_str());
}

// A rescan of the watched folder drive while tracking runs keeps the
// drive's entry and its watch.
TEST_F(WatchedFolderDrive, ARescanWhileTrackingRunsKeepsTheDriveWatched) {
  engine->SetDriveIndexer(std::make_unique<ProbeDriveIndexer>(probe));
  WriteText(L"W:\\before-rescan.txt", "1");
  engine->PushScanPath(L"W:");
  ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 0), 1);
  EXPECT_GE(Id("W:\\before-rescan.txt"), 0);
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveLetters(engine->database), (zem::TextArray{L"W:"}));
  WriteText(L"W:\\after-rescan.txt", "2");
  EXPECT_TRUE(WaitUntil([&] { return Id("W:\\after-rescan.txt") >= 0; }, 15000)) << Rows();
}

// W: (walked) and V: (a journal drive, NTFS by the probe, read through a
// scripted journal) each hidden from the drive list while hidden is set.
class AwayDrivesProbe : public FolderDriveProbe {
 public:
  uint32_t DriveType(wchar_t letter) const override { return letter == L'V' ? 3 : FolderDriveProbe::DriveType(letter); }
  zem::Text FileSystemName(wchar_t letter) const override {
    return letter == L'V' ? L"NTFS" : FolderDriveProbe::FileSystemName(letter);
  }
  uint32_t LogicalDriveBits() const override {
    const uint32_t mine = (1u << (L'W' - L'A')) | (1u << (L'V' - L'A'));
    return hidden.load() ? FolderDriveProbe::LogicalDriveBits() & ~mine : FolderDriveProbe::LogicalDriveBits() | mine;
  }
  bool Present(wchar_t letter) const { return (LogicalDriveBits() >> (letter - L'A')) & 1; }
  std::atomic<bool> hidden{false};
};

// The probe's answers, and a root reachable only while its letter is listed.
class AwayDrivesIndexer : public ProbeDriveIndexer {
 public:
  explicit AwayDrivesIndexer(const AwayDrivesProbe& probe) : ProbeDriveIndexer(probe), away_(probe) {}
  bool RootReachable(wchar_t letter) override {
    return away_.Present(letter) && (letter == L'V' || ProbeDriveIndexer::RootReachable(letter));
  }
  bool Elevated() override { return true; }

 private:
  const AwayDrivesProbe& away_;
};

// The system clock, moved on when told: the sync thread's drive check comes
// at once instead of after three seconds.
class AdvancedClock : public rg_Zemlok_WenJianGengXin::SyncClock {
 public:
  double OleNow() override { return System().OleNow() + double(ms_.load()) / 86400000.0; }
  int64_t TickMs() override { return System().TickMs(); }
  int64_t StampNs() override { return System().StampNs() + ms_.load() * 1000000; }
  void SleepMs(double ms) override { System().SleepMs(ms); }
  void Advance(int64_t ms) { ms_.fetch_add(ms); }

 private:
  static SyncClock& System() { return rg_Zemlok_WenJianGengXin::SystemSyncClock(); }
  std::atomic<int64_t> ms_{0};
};

// A walked drive and a journal drive away at one start, for longer than the
// sync thread's drive check, keep their entries through that start's save:
// the next start that finds them walks the walked one again (a file made
// meanwhile found, the unchanged rows keeping their ids) and resumes the
// journal one from its saved position.
TEST(DrivesAwayAtAStart, AreWalkedOrResumedByTheNextStartThatFindsThem) {
  ASSERT_NE(GetFileAttributesW(L"W:\\"), INVALID_FILE_ATTRIBUTES) << "the fixture maps W: to a folder";
  zem::SetMessageBoxRecording(true);
  zem::TakeRecordedMessageBoxes();
  AwayDrivesProbe probe;
  AdvancedClock clock;
  std::mutex mutex;
  std::vector<rg_TolvarMoKuai_USN::ScriptedUsnJournal*> vJournals;
  auto make = [&] {
    auto* engine = new rg_WenJianSouSuoLei();
    rg_Zemlok_WenJianSouSuo::InstallEngineServices(*engine);
    engine->SetDriveProbe(&probe);
    engine->SetDriveIndexer(std::make_unique<AwayDrivesIndexer>(probe));
    engine->SetChangeTracker(rg_Zemlok_WenJianSouSuo::MakeSyncChangeTracker(*engine, &clock, [&](wchar_t letter) {
      auto j = std::make_unique<rg_TolvarMoKuai_USN::ScriptedUsnJournal>();
      j->data = {1, 100, 1000, 0, 0, 0, 0};
      std::lock_guard<std::mutex> g(mutex);
      if (letter == L'V') vJournals.push_back(j.get());
      return std::unique_ptr<rg_TolvarMoKuai_USN::UsnJournal>(std::move(j));
    }));
    AddLoadFields(*engine);
    return engine;
  };
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring index = std::wstring(temp) + L"tolvar-drives-away.db";
  WriteText(L"W:\\kept.txt", "1");

  // Built: W: walked, V: recorded at journal 1, position 500.
  rg_WenJianSouSuoLei* first = make();
  first->PushScanPath(L"W:");
  ASSERT_EQ(first->RequestRebuild(nullptr, 0, 0), 1);
  const FileId kept = FindRow(first, "W:\\kept.txt");
  ASSERT_GE(kept, 0);
  first->lock.WriteLock();
  const int32_t name = first->database.NameStore().FindOrAddName({"V:", 2});
  rg_Zemlok_ShuJuKu::AddRow(first->database, name, -1, 0, 255, 0, 45000.0, 45000.0, 45000.0, 0x10, 0);
  rg_Zemlok_ShuJuKu::AddDriveEntry(first->database, L"V:");
  rg_Zemlok_ShuJuKu::SetDriveUsnJournalId(first->database, L"V:", 1);
  rg_Zemlok_ShuJuKu::SetDriveUsnNumber(first->database, L"V:", 500);
  first->lock.WriteUnlock();
  ASSERT_TRUE(rg_Zemlok_WenJianSouSuo::testing::SaveIndexFile(*first, index));
  rg_WenJianSouSuoLei::Destroy(first);

  // Away at the next start, past the sync thread's drive check (twice).
  probe.hidden = true;
  rg_WenJianSouSuoLei* away = make();
  rg_Zemlok_WenJianSouSuo::testing::EngineEventRecorder removed;
  removed.Install(*away, {17});
  ASSERT_EQ(away->LoadDatabase(index), 0);
  for (int i = 0; i < 20 && removed.Count(17) < 2; ++i) {
    clock.Advance(4000);
    WaitUntil([&] { return removed.Count(17) == 2; }, 250);
  }
  ASSERT_EQ(removed.Count(17), 2) << "both drives reported removed";
  clock.Advance(4000);
  Sleep(50);
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveLetters(away->database), (zem::TextArray{L"W:", L"V:"}));
  EXPECT_GE(FindRow(away, "W:\\kept.txt"), 0) << "searchable while away";
  ASSERT_TRUE(rg_Zemlok_WenJianSouSuo::testing::SaveIndexFile(*away, index));
  rg_WenJianSouSuoLei::Destroy(away);

  // Back, with a file made meanwhile.
  probe.hidden = false;
  WriteText(L"W:\\made-while-away.txt", "2");
  {
    std::lock_guard<std::mutex> g(mutex);
    vJournals.clear();
  }
  rg_WenJianSouSuoLei* back = make();
  ASSERT_EQ(back->LoadDatabase(index), 0);
  EXPECT_TRUE(WaitUntil([&] { return FindRow(back, "W:\\made-while-away.txt") >= 0; }, 15000)) << "W: walked again";
  EXPECT_TRUE(WaitUntil([&] { return !back->rebuildThread.IsRunning(); }));
  EXPECT_EQ(FindRow(back, "W:\\kept.txt"), kept);
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveLetters(back->database).size(), 2u);
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveUsnJournalId(back->database, L"V:"), 1);
  {
    std::lock_guard<std::mutex> g(mutex);
    ASSERT_EQ(vJournals.size(), 1u) << "V: resumed at the load";
  }
  ASSERT_TRUE(WaitUntil([&] { return !vJournals[0]->Requests().empty(); }));
  EXPECT_EQ(vJournals[0]->Requests()[0].StartUsn, 500) << "from its saved position";
  rg_WenJianSouSuoLei::Destroy(back);
  DeleteFileW(L"W:\\kept.txt");
  DeleteFileW(L"W:\\made-while-away.txt");
  DeleteFileW(index.c_str());
}

// W: (walked) and V: (a journal drive read through a scripted journal), each
// there, gone (its letter unlisted, no root), listed with no file system
// (a volume pulled out from under its letter), or still NTFS with a root
// that does not answer.
class PulledDrivesProbe : public FolderDriveProbe {
 public:
  enum State { kThere, kGone, kNoFileSystem, kRootUnread };
  uint32_t DriveType(wchar_t letter) const override {
    if (!Mine(letter)) return FolderDriveProbe::DriveType(letter);
    return Of(letter) == kGone ? 1 : 3;
  }
  zem::Text FileSystemName(wchar_t letter) const override {
    if (!Mine(letter)) return FolderDriveProbe::FileSystemName(letter);
    if (Of(letter) == kGone || Of(letter) == kNoFileSystem) return zem::Text();
    return letter == L'V' ? L"NTFS" : L"FAT32";
  }
  uint32_t LogicalDriveBits() const override {
    uint32_t bits = FolderDriveProbe::LogicalDriveBits();
    for (const wchar_t letter : {L'W', L'V'}) {
      const uint32_t bit = 1u << (letter - L'A');
      bits = Of(letter) == kGone ? bits & ~bit : bits | bit;
    }
    return bits;
  }
  bool IsElevated() const override { return true; }
  bool Readable(wchar_t letter) const { return Of(letter) == kThere; }
  static bool Mine(wchar_t letter) { return letter == L'W' || letter == L'V'; }
  State Of(wchar_t letter) const { return State((letter == L'W' ? w : v).load()); }
  std::atomic<int> w{kThere}, v{kThere};
};

class PulledDrivesIndexer : public ProbeDriveIndexer {
 public:
  explicit PulledDrivesIndexer(const PulledDrivesProbe& probe) : ProbeDriveIndexer(probe), pulled_(probe) {}
  bool RootReachable(wchar_t letter) override {
    if (!PulledDrivesProbe::Mine(letter)) return ProbeDriveIndexer::RootReachable(letter);
    return pulled_.Readable(letter) && (letter == L'V' || ProbeDriveIndexer::RootReachable(letter));
  }
  bool Elevated() override { return true; }

 private:
  const PulledDrivesProbe& pulled_;
};

// A drive pulled out while it is watched: its watch fails before the sync
// thread's drive check notices it (a folder watch completes with an error;
// a journal read fails), and the rescan the error asks for finds the drive
// unreadable. The drive keeps its entry and rows as they were: W: journal
// 0 (walked at the next start that finds it), V: its journal and position.
// V:'s error comes from its scripted journal on the engine's own tracker.
// W:'s comes through the updater's handler of a failed folder watch: Wine
// does not fail a folder watch whose folder or letter goes away.
TEST(DrivesPulledWhileWatched, KeepTheirEntriesAndRowsThroughTheRescanTheirWatchErrorAsks) {
  ASSERT_NE(GetFileAttributesW(L"W:\\"), INVALID_FILE_ATTRIBUTES) << "the fixture maps W: to a folder";
  zem::SetMessageBoxRecording(true);
  zem::TakeRecordedMessageBoxes();
  using Entries = std::map<std::string, std::pair<int64_t, int64_t>>;
  const struct {
    const char* name;
    wchar_t letter;
    PulledDrivesProbe::State pulled;
  } cases[] = {{"walked W:, its letter gone", L'W', PulledDrivesProbe::kGone},
               {"journal V:, listed with no file system", L'V', PulledDrivesProbe::kNoFileSystem},
               {"journal V:, NTFS with a root that does not answer", L'V', PulledDrivesProbe::kRootUnread}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PulledDrivesProbe probe;
    auto* engine = new rg_WenJianSouSuoLei();
    rg_Zemlok_WenJianSouSuo::InstallEngineServices(*engine);
    engine->SetDriveProbe(&probe);
    engine->SetDriveIndexer(std::make_unique<PulledDrivesIndexer>(probe));
    std::atomic<int> vOpens{0};
    engine->SetChangeTracker(rg_Zemlok_WenJianSouSuo::MakeSyncChangeTracker(*engine, nullptr, [&](wchar_t letter) {
      auto j = std::make_unique<rg_TolvarMoKuai_USN::ScriptedUsnJournal>();
      j->data = {1, 100, 1000, 0, 0, 0, 0};
      // The disk is pulled as its journal is read (21: the device is not ready).
      if (letter == L'V' && vOpens.fetch_add(1) == 0) j->AddError(21, [&] { probe.v = c.pulled; });
      return std::unique_ptr<rg_TolvarMoKuai_USN::UsnJournal>(std::move(j));
    }));
    AddLoadFields(*engine);
    rg_Zemlok_WenJianSouSuo::testing::EngineEventRecorder rescans;
    rescans.Install(*engine, {14});
    std::map<std::string, FileId> rows;
    Entries entries;
    if (c.letter == L'W') {
      WriteText(L"W:\\kept.txt", "1");
      engine->PushScanPath(L"W:");
      ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 0), 1);
      entries = {{"W:", {0, 0}}};
      for (const char* path : {"W:", "W:\\kept.txt"}) rows[path] = FindRow(engine, path);
    } else {
      engine->lock.WriteLock();
      const int32_t root = engine->database.NameStore().FindOrAddName({"V:", 2});
      const FileId v = rg_Zemlok_ShuJuKu::AddRow(engine->database, root, -1, 0, 255, 0, 45000.0, 45000.0, 45000.0,
                                                 0x10, 0);
      const int32_t file = engine->database.NameStore().FindOrAddName({"v.txt", 5});
      rg_Zemlok_ShuJuKu::AddRow(engine->database, file, v, 0, 0, 1, 45000.0, 45000.0, 45000.0, 0x20, 0);
      rg_Zemlok_ShuJuKu::AddDriveEntry(engine->database, L"V:");
      rg_Zemlok_ShuJuKu::SetDriveUsnJournalId(engine->database, L"V:", 1);
      rg_Zemlok_ShuJuKu::SetDriveUsnNumber(engine->database, L"V:", 500);
      engine->lock.WriteUnlock();
      entries = {{"V:", {1, 500}}};
      for (const char* path : {"V:", "V:\\v.txt"}) rows[path] = FindRow(engine, path);
    }
    for (const auto& [path, id] : rows) ASSERT_GE(id, 0) << path;
    rescans.Clear();
    if (c.letter == L'W') {
      probe.w = c.pulled;
      rg_Zemlok_WenJianGengXin::rg_WenJianTongBuGengXinQi watch(*engine);
      watch.OnDirectoryChange(tolvar_file::kChangesLost, 1, L"W:\\", L"");
    } else {
      // Resumed from its saved position, as a load resumes it.
      ASSERT_EQ(engine->Tracker().AddPath(L'V', 1, 500), L"成功");
      ASSERT_TRUE(engine->Tracker().Start());
    }
    EXPECT_TRUE(WaitUntil([&] { return rescans.Count(14) == 1 && engine->rebuildThread.Wait(0); }))
        << "the rescan the error asks for";
    Entries now;
    for (const zem::Text& d : rg_Zemlok_ShuJuKu::GetDriveLetters(engine->database))
      now[zem::Utf16ToUtf8(d)] = {rg_Zemlok_ShuJuKu::GetDriveUsnJournalId(engine->database, d),
                                  rg_Zemlok_ShuJuKu::GetDriveUsnNumber(engine->database, d)};
    EXPECT_EQ(now, entries);
    for (const auto& [path, id] : rows) EXPECT_EQ(FindRow(engine, path), id) << path << " keeps its row and id";
    rg_WenJianSouSuoLei::Destroy(engine);
    DeleteFileW(L"W:\\kept.txt");
  }
}

// Walks the drive, then makes a file before the rebuild ends: the watch
// must already be armed to see it.
class WalkThenWriteIndexer : public ProbeDriveIndexer {
 public:
  using ProbeDriveIndexer::ProbeDriveIndexer;
  bool ScanDrive(rg_WenJianSouSuoLei& engine, wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                 rg_Zemlok_WenJianMing::NameIndexMap& names) override {
    const bool ok = ProbeDriveIndexer::ScanDrive(engine, letter, db, names);
    WriteText(L"W:\\made-after-the-walk.txt", "1");
    Sleep(300);
    return ok;
  }
};

// The first scan of a folder drive: changes made after its walk and just
// after tracking starts all reach the table.
TEST(ScannedFolderDrive, ChangesDuringAndRightAfterTheScanAreKept) {
  ASSERT_NE(GetFileAttributesW(L"W:\\"), INVALID_FILE_ATTRIBUTES) << "the fixture maps W: to a folder";
  zem::SetMessageBoxRecording(true);
  zem::TakeRecordedMessageBoxes();
  FolderDriveProbe probe;
  auto* engine = new rg_WenJianSouSuoLei();
  rg_Zemlok_WenJianSouSuo::InstallEngineServices(*engine);
  engine->SetDriveProbe(&probe);
  engine->SetDriveIndexer(std::make_unique<WalkThenWriteIndexer>(probe));
  auto find = [&](const std::string& path) {
    if (!engine->lock.ReadLock(0, L"test")) return FileId(-1);
    const FileId id = engine->database.FindIdByPath(path.c_str(), int32_t(path.size()));
    engine->lock.ReadUnlock();
    return id;
  };
  WriteText(L"W:\\walked.txt", "0");
  engine->PushScanPath(L"W:");
  ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 0), 1);
  WriteText(L"W:\\made-after-the-start.txt", "2");
  EXPECT_GE(find("W:\\walked.txt"), 0);
  EXPECT_TRUE(WaitUntil([&] { return find("W:\\made-after-the-walk.txt") >= 0; }, 15000));
  EXPECT_TRUE(WaitUntil([&] { return find("W:\\made-after-the-start.txt") >= 0; }, 15000));
  rg_WenJianSouSuoLei::Destroy(engine);
  for (const wchar_t* f : {L"W:\\walked.txt", L"W:\\made-after-the-walk.txt", L"W:\\made-after-the-start.txt"})
    DeleteFileW(f);
}

}  // namespace
