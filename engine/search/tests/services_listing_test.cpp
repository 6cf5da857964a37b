// Rescans of a network drive walked aside by the engine's real walker over
// a scripted folder listing: a stop while a listing call hangs, and folders
// (or the root) the walk cannot list.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "engine/api/wiring/drive_services.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/api/wiring/services.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/indexing/testing/scripted_listing.h"
#include "engine/search/engine.h"
#include "engine/search/testing/engine_fixture.h"
#include "engine/search/testing/fake_drives.h"

namespace {

using rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei;
using rg_Zemlok_WenJianSouSuo::testing::FakeChangeTracker;
using rg_Zemlok_WenJianSouSuoGongJu::testing::ScriptedFolder;
using rg_Zemlok_WenJianSouSuoGongJu::testing::ScriptedListing;
using zem::Text;

// The engine's walkers, with Y: a network drive.
class NetworkYDrives final : public rg_Zemlok_WenJianSouSuo::DriveIndexer {
 public:
  NetworkYDrives() : real_(rg_Zemlok_WenJianSouSuo::MakeVolumeDriveIndexer()) {}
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
  uint32_t DriveType(wchar_t letter) override { return letter == L'Y' ? 4 : 1; }
  zem::Text FileSystemName(wchar_t) override { return L"NTFS"; }
  bool RootReachable(wchar_t letter) override { return letter == L'Y'; }
  bool Elevated() override { return true; }

 private:
  std::unique_ptr<rg_Zemlok_WenJianSouSuo::DriveIndexer> real_;
};

class ListedRescan : public ::testing::Test {
 protected:
  void SetUp() override {
    zem::SetMessageBoxRecording(true);
    zem::TakeRecordedMessageBoxes();
    engine = new rg_WenJianSouSuoLei();
    rg_Zemlok_WenJianSouSuo::InstallEngineServices(*engine);
    auto t = std::make_unique<FakeChangeTracker>();
    tracker = t.get();
    tracker->folderDrives = {L'Y'};
    engine->SetChangeTracker(std::move(t));
    engine->SetDriveIndexer(std::make_unique<NetworkYDrives>());
    engine->lock.WriteLock();
    for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"文件属性"}) engine->database.AddField(f, L"");
    engine->database.ResetFieldTable();
    engine->lock.WriteUnlock();
    listing = std::make_shared<ScriptedListing>();
    rg_Zemlok_WenJianSouSuoGongJu::testing::UseListing(listing);
    listing->folders[L"Y:\\"].entries = {{L"keep.txt"}, {L"dir", 0x10}, {L"other", 0x10}};
    listing->folders[L"Y:\\dir\\"].entries = {{L"inner.txt"}, {L"second.txt"}, {L"sub", 0x10}};
    listing->folders[L"Y:\\dir\\sub\\"].entries = {{L"deep.txt"}};
    listing->folders[L"Y:\\other\\"].entries = {{L"o.txt"}};
    ASSERT_TRUE(Rebuild(1));
    firstIds = IdsByPath();
    ASSERT_EQ(firstIds.size(), 9u);
  }
  void TearDown() override {
    rg_Zemlok_WenJianSouSuoGongJu::testing::UseListing(nullptr);
    rg_WenJianSouSuoLei::Destroy(engine);
  }
  bool Rebuild(int32_t full) {
    engine->PushScanPath(L"Y:");
    return engine->RequestRebuild(nullptr, full, 0) == 1;
  }
  std::map<std::string, zem::FileId> IdsByPath() {
    std::map<std::string, zem::FileId> out;
    for (zem::FileId id = 0; id < engine->database.RowCount(); ++id)
      if (engine->database.IsIdValid(id)) out[zem::Utf16ToUtf8(engine->GetFilePath(id))] = id;
    return out;
  }

  rg_WenJianSouSuoLei* engine = nullptr;
  FakeChangeTracker* tracker = nullptr;
  std::shared_ptr<ScriptedListing> listing;
  std::map<std::string, zem::FileId> firstIds;
};

// A stop while a listing call of the walk hangs (a share that does not
// answer) takes effect at once: the rescan ends and the old rows stay,
// ids and all.
TEST_F(ListedRescan, AStopWhileAListingCallHangsKeepsTheOldRowsAtOnce) {
  auto hung = std::make_shared<std::atomic<int>>(0);
  listing->beforeCall = [hung](const std::wstring& folder, int) {
    if (folder == L"Y:\\dir\\" && hung->fetch_add(1) < 2) std::this_thread::sleep_for(std::chrono::seconds(2));
  };
  using Clock = std::chrono::steady_clock;
  std::atomic<int64_t> stoppedAt{0};
  std::thread stopper([&] {
    while (hung->load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stoppedAt = Clock::now().time_since_epoch().count();
    engine->stopScanRequested.store(1);
  });
  Rebuild(0);
  const auto returned = Clock::now();
  stopper.join();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      returned - Clock::time_point(Clock::duration(stoppedAt.load())));
  EXPECT_LT(took.count(), 200) << "ms from the stop to the rescan's end";
  EXPECT_EQ(IdsByPath(), firstIds);
}

// A folder the walk cannot list, or not to the end, keeps the live rows
// below it and their ids (what is there is not known, not gone), while the
// rest of the drive takes the walk; a root that cannot be listed (a share
// not reconnected yet) leaves the drive's rows as they are.
TEST_F(ListedRescan, WhatTheWalkCannotListKeepsItsRowsAndIds) {
  const struct {
    const char* name;
    const wchar_t* folder;
    uint32_t firstError;       // the folder's listing fails at once
    uint32_t nextError;        // or after its first entry
    bool rowsAsTheyWere;       // nothing of the walk is merged
  } cases[] = {
      {"root: ERROR_BAD_NETPATH", L"Y:\\", ERROR_BAD_NETPATH, 0, true},
      {"folder: ERROR_ACCESS_DENIED", L"Y:\\dir\\", ERROR_ACCESS_DENIED, 0, false},
      {"folder cut off: ERROR_NETNAME_DELETED", L"Y:\\dir\\", 0, ERROR_NETNAME_DELETED, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Meanwhile keep.txt went and other\new.txt came.
    listing->folders[L"Y:\\"].entries.erase(listing->folders[L"Y:\\"].entries.begin());
    listing->folders[L"Y:\\other\\"].entries.push_back({L"new.txt"});
    ScriptedFolder& failing = listing->folders[c.folder];
    failing.firstError = c.firstError;
    if (c.nextError) {
      failing.failAfter = 1;
      failing.nextError = c.nextError;
    }
    ASSERT_TRUE(Rebuild(0));
    auto ids = IdsByPath();
    if (c.rowsAsTheyWere) {
      EXPECT_EQ(ids, firstIds);
      continue;
    }
    EXPECT_EQ(ids.count("Y:\\keep.txt"), 0u) << "the rest of the drive was walked";
    EXPECT_EQ(ids.count("Y:\\other\\new.txt"), 1u);
    ids.erase("Y:\\other\\new.txt");
    auto expected = firstIds;
    expected.erase("Y:\\keep.txt");
    EXPECT_EQ(ids, expected) << "the rows below Y:\\dir keep their ids";
  }
}

// The root cannot be listed and the watch cannot be armed (both reach the
// same share): the drive keeps its entry, so the next start walks it again
// once the share answers.
TEST_F(ListedRescan, ADriveWhoseRootCannotBeListedIsWalkedAgainAtTheNextStart) {
  listing->folders[L"Y:\\"].firstError = ERROR_BAD_NETPATH;
  tracker->answers[L'Y'] = rg_Zemlok_WenJianSouSuo::kWatchOpenFailed;
  ASSERT_TRUE(Rebuild(0));
  EXPECT_EQ(IdsByPath(), firstIds);
  ASSERT_EQ(rg_Zemlok_ShuJuKu::GetDriveLetters(engine->database), (zem::TextArray{L"Y:"}));
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveUsnJournalId(engine->database, L"Y:"), 0);
  wchar_t dir[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, dir);
  const Text path = Text(dir) + L"tolvar-engine-unlisted-root.db";
  ASSERT_TRUE(rg_Zemlok_WenJianSouSuo::testing::SaveIndexFile(*engine, path));
  // The next start: the share answers, and keep.txt went meanwhile.
  listing->folders[L"Y:\\"].firstError = 0;
  listing->folders[L"Y:\\"].entries.erase(listing->folders[L"Y:\\"].entries.begin());
  tracker->answers.clear();
  ASSERT_EQ(engine->LoadDatabase(path), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!engine->rebuildThread.Wait(0) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  _wremove(path.c_str());
  auto expected = firstIds;
  expected.erase("Y:\\keep.txt");
  EXPECT_EQ(IdsByPath(), expected) << "walked again, ids kept";
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveLetters(engine->database), (zem::TextArray{L"Y:"}));
}

}  // namespace
