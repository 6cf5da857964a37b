// The queue counts and the system alias table through the C interface.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/api/tests/api_fixture.h"
#include "engine/search/testing/fake_drives.h"

namespace {

using namespace apitest;
using rg_Zemlok_WenJianSouSuo::kScanPreparing;

// Drives the C interface against a fixture engine: queue counts, adding a drive to sync, and
// replacing the alias table. The sync tests hand the engine a fake tracker and keep a raw pointer
// to script its answers and read its calls. A busy engine is imitated by storing a value in
// scanDriveLetter. Calls made in that state run on a second thread, joined before their results
// are checked, and the mark goes back to 0 afterwards. WaitFor polls at one millisecond intervals
// for work finished elsewhere, and asks once more after the last sleep.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 10000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

TEST_F(ApiTree, PendingCountsAreTheQueuesAndIgnoreTheBusyMark) {
  auto tracker = std::make_unique<rg_Zemlok_WenJianSouSuo::testing::FakeChangeTracker>();
  // Taken before the move, which leaves tracker null; from then on the engine owns the fake.
  auto* fake = tracker.get();
  engine().SetChangeTracker(std::move(tracker));
  EXPECT_EQ(zem_sync_GetPendingCount(e), 0);
  fake->pending = 17;

  rg_Zemlok_WenJianSouSuo::EngineResult* r = engine().CreateResult();
  ASSERT_NE(r, nullptr);
  // The drawing thread waits while the engine is busy, so requests stay queued.
  ASSERT_EQ(engine().lock.WriteLock(), 1);
  engine().scanDriveLetter.store(kScanPreparing);
  int32_t pending = 0;
  engine().IconCache().GetIcon(r, Id("C:\\dir\\f1.txt"), 0, 1, 16, &pending, nullptr);
  engine().IconCache().GetIcon(r, Id("C:\\dir\\f2.txt"), 0, 1, 16, &pending, nullptr);
  engine().lock.WriteUnlock();
  int syncSeen = -1, iconSeen = -1;
  // The join orders the writes to both counts before the expectations read them.
  std::thread([&] {
    syncSeen = zem_sync_GetPendingCount(e);
    iconSeen = zem_icon_GetPendingCount(e);
  }).join();
  EXPECT_EQ(syncSeen, 17);
  EXPECT_EQ(iconSeen, 2);
  // A destroyed result's requests leave the queue without being drawn.
  ASSERT_EQ(engine().lock.WriteLock(), 1);
  ASSERT_EQ(engine().DestroyResult(r, 0), 1);
  engine().lock.WriteUnlock();
  // Deletion finishes asynchronously, so the icon count is read only once no deletion is pending.
  EXPECT_TRUE(WaitFor([&] { return engine().pendingDeletionCount.load() == 0; }));
  EXPECT_EQ(zem_icon_GetPendingCount(e), 0);
  engine().scanDriveLetter.store(0);
  EXPECT_EQ(zem_GetLastError(e), 0);
}

// zem_sync_AddPath adds a drive in the resuming form: a watcher the drive
// already has hands on its position.
TEST_F(ApiTree, SyncAddPathResumesAWatchedDrive) {
  auto tracker = std::make_unique<rg_Zemlok_WenJianSouSuo::testing::FakeChangeTracker>();
  auto* fake = tracker.get();
  engine().SetChangeTracker(std::move(tracker));
  // A scripted text makes the fake fail for D, while C has no entry and succeeds.
  fake->answers[L'D'] = L"打开分区失败";
  EXPECT_EQ(zem_sync_AddPath(e, 'c'), 1);
  EXPECT_EQ(zem_sync_AddPath(e, 'D'), 0);
  EXPECT_EQ(zem_GetLastError(e), 61);
  // The lower case c arrives as C, and the failed D was asked exactly once.
  EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"resume C", "resume D"}));
}

TEST_F(ApiTree, AliasTableSetAppliedAndRefused) {
  const FileId dir = Id("C:\\dir");
  struct Bad {
    const char* json;
  };
  for (const Bad& b : {Bad{nullptr}, Bad{""}}) {
    // Clearing the code first proves that each 30 comes from this round's call and not from an
    // earlier one.
    engine().SetLastError(0);
    EXPECT_EQ(zem_alias_SetAliasJSON(e, b.json, 1, 1), 0);
    EXPECT_EQ(zem_GetLastError(e), 30);
  }
  EXPECT_EQ(zem_alias_SetAliasJSON(e, R"({"C:\\dir":"目录"})", 0, 0), 1);
  EXPECT_STREQ(zem_db_GetAlias(e, dir), "") << "not applied without the flag";
  // One key is a full path and the other a bare name, which reaches C:\file.txt.
  EXPECT_EQ(zem_alias_SetAliasJSON(e, R"({"C:\\dir":"目录","file.txt":"文件"})", 1, 1), 1);
  EXPECT_STREQ(zem_db_GetAlias(e, dir), "目录");
  EXPECT_STREQ(zem_db_GetAlias(e, Id("C:\\file.txt")), "文件");
  // Copied into a string, so later comparisons are by content and do not depend on the getter's
  // returned pointer.
  const std::string table = zem_alias_GetAliasJSON(e);
  EXPECT_NE(table.find("目录"), std::string::npos) << table;
  // The first is not JSON at all; the second parses but is an array instead of an object.
  for (const char* refused : {"not json", "[1,2]"}) {
    engine().SetLastError(0);
    EXPECT_EQ(zem_alias_SetAliasJSON(e, refused, 1, 1), 0) << refused;
    EXPECT_EQ(zem_GetLastError(e), 30) << refused;
    EXPECT_EQ(zem_alias_GetAliasJSON(e), table) << "the old table stays";
  }

  // A held read level: the getter works, the setter is refused at once.
  ASSERT_EQ(zem_Lock(e, 1), 1);
  engine().SetLastError(0);
  EXPECT_EQ(zem_alias_SetAliasJSON(e, "{}", 0, 0), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
  EXPECT_EQ(zem_alias_GetAliasJSON(e), table);
  ASSERT_EQ(zem_Unlock(e, 1), 1);

  // Busy: both fail, the setter with the scan's code.
  engine().scanDriveLetter.store(L'C');
  engine().SetLastError(0);
  // Starts non-empty so that the empty text expected below can only come from the getter.
  std::string busyText = "x";
  int busySet = -1, busyCode = -1;
  std::thread([&] {
    busySet = zem_alias_SetAliasJSON(e, "{}", 0, 0);
    // Read on the setter's own thread and before the getter runs, so the code belongs to the
    // setter.
    busyCode = zem_GetLastError(e);
    busyText = zem_alias_GetAliasJSON(e);
  }).join();
  engine().scanDriveLetter.store(0);
  EXPECT_EQ(busySet, 0);
  EXPECT_EQ(busyCode, 60);
  EXPECT_EQ(busyText, "");
}

}  // namespace
