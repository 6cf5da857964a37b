// Drive entries of the meta document, excluded directories (normalising,
// matching, saving into the meta document) and dropping a drive for a
// rescan (RefreshDrive).
#include <gtest/gtest.h>

#include <thread>

#include "engine/database/changes/drive_entries.h"
#include "engine/database/tree/excluded_dirs.h"
#include "engine/database/tests/changes_fakes.h"

namespace {

using namespace changetest;

class DriveEntries : public ChangesTest {};

TEST_F(DriveEntries, OneEntryPerDriveTextComparedExactly) {
  EXPECT_EQ(AddDriveEntry(db, L"C:"), 1);
  EXPECT_EQ(AddDriveEntry(db, L"C:"), 0);
  EXPECT_EQ(AddDriveEntry(db, L"c:"), 1) << "drive texts are compared with their case";
  EXPECT_EQ(GetDriveLetters(db), (zem::TextArray{L"C:", L"c:"}));
  db.MetaDocument().Lock();
  EXPECT_EQ(FindDriveEntry(db, L"c:"), 1);
  EXPECT_EQ(FindDriveEntry(db, L"D:"), -1);
  db.MetaDocument().Unlock();
}

TEST_F(DriveEntries, UsnMembersAreZeroUntilSetAndNeverCreateAnEntry) {
  EXPECT_EQ(SetDriveUsnNumber(db, L"D:", 5), 0);
  EXPECT_EQ(GetDriveUsnNumber(db, L"D:"), 0);
  EXPECT_TRUE(GetDriveLetters(db).empty());
  ASSERT_EQ(AddDriveEntry(db, L"D:"), 1);
  EXPECT_EQ(GetDriveUsnJournalId(db, L"D:"), 0);
  EXPECT_EQ(GetDriveUsnNumber(db, L"D:"), 0);
  const int64_t journal = 0x01D9F00DBEEF1234ll, usn = 0x7FFFFFFF12345678ll;
  EXPECT_EQ(SetDriveUsnJournalId(db, L"D:", journal), 1);
  EXPECT_EQ(SetDriveUsnNumber(db, L"D:", usn), 1);
  EXPECT_EQ(SetDriveUsnNumber(db, L"D:", usn + 1), 1) << "replaced";
  EXPECT_EQ(GetDriveUsnJournalId(db, L"D:"), journal);
  EXPECT_EQ(GetDriveUsnNumber(db, L"D:"), usn + 1);
  EXPECT_EQ(db.MetaDocument().GetArray(kMetaDriveArray).GetObject(0).Count(), 3);
}

TEST_F(DriveEntries, RemovingTheFirstOfThreeKeepsTheOthersInOrder) {
  for (const wchar_t* d : {L"C:", L"D:", L"E:"}) AddDriveEntry(db, d);
  SetDriveUsnNumber(db, L"E:", 99);
  EXPECT_EQ(RemoveDriveEntry(db, L"C:"), 1);
  EXPECT_EQ(RemoveDriveEntry(db, L"C:"), 0);
  EXPECT_EQ(GetDriveLetters(db), (zem::TextArray{L"D:", L"E:"}));
  EXPECT_EQ(GetDriveUsnNumber(db, L"E:"), 99);
}

TEST_F(DriveEntries, ElementsThatAreNotDriveObjectsAreNeverFound) {
  auto entries = db.MetaDocument().GetArray(kMetaDriveArray, 1);
  entries.AppendText(L"C:");
  entries.AppendObject().SetText(L"other", L"C:");
  entries.AppendObject().SetInt(kDriveKeyLetter, 7);  // not a text: converted
  EXPECT_EQ(GetDriveLetters(db), (zem::TextArray{L"", L"", L"7"}));
  EXPECT_EQ(AddDriveEntry(db, L"C:"), 1);
  EXPECT_EQ(SetDriveUsnNumber(db, L"7", 3), 1);
  EXPECT_EQ(GetDriveUsnNumber(db, L"7"), 3);
}

TEST_F(DriveEntries, EntriesAreSafeFromManyThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      const zem::Text drive = zem::Text(1, wchar_t(L'K' + t)) + L":";
      for (int i = 0; i < 200; ++i) {
        AddDriveEntry(db, drive);
        SetDriveUsnNumber(db, drive, i);
        if (i % 3 == 0) RemoveDriveEntry(db, drive);
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(GetDriveLetters(db).size(), 4u);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(GetDriveUsnNumber(db, zem::Text(1, wchar_t(L'K' + t)) + L":"), 199);
}

TEST(ExcludedDirs, NormalizeDirPath) {
  const struct {
    const wchar_t* in;
    const char* out;
  } cases[] = {
      {L"c", "C:"},
      {L"c:\\", "C:"},
      {L"C:", "C:"},
      {L"D:\\Data\\Old\\\\", "D:\\Data\\Old"},
      {L"d:\\data\\Old", "D:\\data\\Old"},
      {L"E:\\a\\\\b/c", "E:\\a\\\\b/c"},
      {L"\\\\\\", ""},
      {L"C:Data", ""},
      {L"\\\\server\\share", ""},
      {L"Data", ""},
      {L"1:", ""},
      {L"1", ""},
      {L"", ""},
      {L"\u00e9:\\x", ""},
      {L"F:\\文件夹\\", "F:\\\xe6\x96\x87\xe4\xbb\xb6\xe5\xa4\xb9"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeDirPath(c.in), c.out) << std::string(c.out);
}

TEST(ExcludedDirs, PathEqualsNoCase) {
  EXPECT_EQ(PathEqualsNoCase("C:\\Data", "c:\\DATA"), 1);
  EXPECT_EQ(PathEqualsNoCase("C:\\Data", "C:\\Data\\"), 0);
  EXPECT_EQ(PathEqualsNoCase("", ""), 1);
  EXPECT_EQ(PathEqualsNoCase("C:\\\xc3\xa9", "C:\\\xc3\x89"), 0) << "only ASCII letters fold";
}

TEST(ExcludedDirs, IsExcludedPath) {
  const ExcludedDirSet set = {"C:\\Temp", "D:", ""};
  const struct {
    const char* path;
    int excluded;
  } cases[] = {
      {"C:\\Temp", 1},   {"C:\\TEMP\\x", 1},   {"c:\\temp\\x\\y.txt", 1}, {"C:\\Temporary", 0},
      {"C:\\Tem", 0},    {"C:", 0},            {"D:", 1},                 {"D:\\anything\\deep", 1},
      {"E:\\Temp", 0},   {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IsExcludedPath(set, c.path), c.excluded) << c.path;
  EXPECT_EQ(IsExcludedPath({}, "C:\\x"), 0);
}

class ExcludedMeta : public ChangesTest {};

TEST_F(ExcludedMeta, LoadNormalisesAndDropsRejectedEntries) {
  auto dirs = db.MetaDocument().GetArray(kMetaExcludedArray, 1);
  dirs.AppendText(L"e:\\cache\\");
  dirs.AppendText(L"\\\\server\\x");
  dirs.AppendText(L"F:\\Keep");
  ExcludedDirSet set = {"stale"};
  LoadExcludedDirs(db, set);
  EXPECT_EQ(set, (ExcludedDirSet{"E:\\cache", "F:\\Keep"}));
  db.MetaDocument().RemoveMember(kMetaExcludedArray);
  LoadExcludedDirs(db, set);
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(db.MetaDocument().HasMember(kMetaExcludedArray), 0) << "loading does not create the array";
}

TEST_F(ExcludedMeta, StoreReplacesTheArrayAndSurvivesAClear) {
  const ExcludedDirSet set = {"C:\\Temp", "D:\\\xe7\xbc\x93\xe5\xad\x98"};
  AppendExcludedDir(db, "Z:\\old");
  EXPECT_EQ(StoreExcludedDirs(db, set), 1);
  auto texts = [&] {
    zem::TextArray out;
    db.MetaDocument().GetArray(kMetaExcludedArray).GetTexts(out);
    return out;
  };
  EXPECT_EQ(texts(), (zem::TextArray{L"C:\\Temp", L"D:\\缓存"}));

  // Clear empties the meta document and writes the engine's set back.
  const ExcludedDirSet engineSet = {"E:\\cache"};
  engine.excludedDirs = &engineSet;
  AddDriveEntry(db, L"C:");
  ASSERT_EQ(db.Clear(), 1);
  EXPECT_EQ(texts(), (zem::TextArray{L"E:\\cache"}));
  EXPECT_TRUE(GetDriveLetters(db).empty()) << "the drive entries go";
  // An owner without a set: the array as it stood is kept.
  engine.excludedDirs = nullptr;
  AppendExcludedDir(db, "F:\\Keep");
  ASSERT_EQ(db.Clear(), 1);
  EXPECT_EQ(texts(), (zem::TextArray{L"E:\\cache", L"F:\\Keep"}));

  ExcludedDirSet back;
  LoadExcludedDirs(db, back);
  EXPECT_EQ(back, (ExcludedDirSet{"E:\\cache", "F:\\Keep"}));
  EXPECT_EQ(AppendExcludedDir(db, "G:\\new"), 1);
  LoadExcludedDirs(db, back);
  EXPECT_EQ(back.back(), "G:\\new");
  EXPECT_EQ(ExcludedDirTexts(back).back(), L"G:\\new");
  SetExcludedDirsFromTexts(back, {L"h:\\x\\", L"bad"});
  EXPECT_EQ(back, ExcludedDirSet{"H:\\x"});
}

// RefreshDrive: the fixture's thread holds the write lock unless a test gives it up.
class RefreshDriveTest : public ChangesTest {
 protected:
  void BuildDrive(const std::string& drive) {
    const FileId r = Dir(drive, -1);
    const FileId d = Dir("d", r);
    File("f", d);
  }
};

TEST_F(RefreshDriveTest, AThreadHoldingTheReadLockOnlyQueuesTheDrive) {
  BuildDrive("Q:");
  engine.lock.WriteUnlock();
  ASSERT_EQ(engine.lock.ReadLock(), 1);
  EXPECT_EQ(RefreshDrive(db, "Q:"), 1);
  EXPECT_EQ(db.FreeSlots().size(), 0u) << "no rows removed";
  EXPECT_EQ(db.FindIdByPath("Q:\\d\\f", 6), 2);
  EXPECT_EQ(engine.rebuildFlag, 1);
  EXPECT_EQ(engine.dropped, std::vector<std::string>{"Q:"});
  EXPECT_EQ(engine.scanQueue, zem::TextArray{L"Q:"});
  EXPECT_EQ(engine.rebuildRequests, 1);
  EXPECT_EQ(engine.rebuildWasAsync, 1);
  engine.lock.ReadUnlock();
}

// Refused (a rebuild runs): the drive keeps its rows and queued changes,
// and tracking is not paused (no rebuild would resume it).
TEST_F(RefreshDriveTest, ARefusedRescanOnALockHoldingThreadChangesNothing) {
  BuildDrive("Q:");
  engine.refuseRescan = true;
  EXPECT_EQ(RefreshDrive(db, "Q:"), 0);
  EXPECT_EQ(engine.rebuildRequests, 1);
  EXPECT_EQ(db.FindIdByPath("Q:\\d\\f", 6), 2);
  EXPECT_EQ(engine.rebuildFlag, 0);
  EXPECT_TRUE(engine.dropped.empty());
  EXPECT_TRUE(engine.scanQueue.empty());
}

// On a thread that holds no lock level: the rows stay until the rescan,
// which keeps them when the drive cannot be read.
TEST_F(RefreshDriveTest, AMissingDriveKeepsItsRowsAndIsRescanned) {
  BuildDrive("C:");
  BuildDrive("Q:");  // no such drive in the test prefix
  engine.lock.WriteUnlock();
  EXPECT_EQ(RefreshDrive(db, "Q:"), 1);
  EXPECT_EQ(db.FreeSlots().size(), 0u) << "no rows removed";
  EXPECT_NE(db.FindIdByPath("Q:\\d\\f", 6), -1);
  EXPECT_NE(db.FindIdByPath("C:\\d\\f", 6), -1);
  EXPECT_EQ(engine.dropped, std::vector<std::string>{"Q:"});
  EXPECT_EQ(engine.scanQueue, zem::TextArray{L"Q:"});
  EXPECT_EQ(engine.rebuildRequests, 1);
  EXPECT_EQ(engine.lock.WriteDepth(), 0) << "the write lock was given back";
}

TEST_F(RefreshDriveTest, APresentDriveIsRescanned) {
  BuildDrive("C:");
  engine.lock.WriteUnlock();
  EXPECT_EQ(RefreshDrive(db, "C:"), 1);
  EXPECT_NE(db.FindIdByPath("C:\\d\\f", 6), -1) << "the rows stay, the scan replaces them";
  EXPECT_EQ(engine.scanQueue, zem::TextArray{L"C:"});
  EXPECT_EQ(engine.rebuildRequests, 1);
  EXPECT_EQ(engine.rebuildFlag, 1);
  EXPECT_EQ(RefreshDrive(db, ""), 0);
}

// Refused (a rebuild runs) on a thread that holds no lock level: the drive
// keeps its rows and queued changes, and the running rebuild's pause stays.
TEST_F(RefreshDriveTest, ARefusedRescanOnAThreadHoldingNoLockChangesNothing) {
  BuildDrive("C:");
  BuildDrive("Q:");  // no such drive in the test prefix
  engine.lock.WriteUnlock();
  engine.refuseRescan = true;
  engine.rebuildFlag = 1;
  for (const char* drive : {"C:", "Q:"}) {
    SCOPED_TRACE(drive);
    engine.rebuildRequests = 0;
    EXPECT_EQ(RefreshDrive(db, drive), 0);
    EXPECT_EQ(engine.rebuildRequests, 1);
    EXPECT_NE(db.FindIdByPath((std::string(drive) + "\\d\\f").c_str(), 6), -1);
    EXPECT_EQ(db.FreeSlots().size(), 0u) << "no rows removed";
    EXPECT_EQ(engine.rebuildFlag, 1) << "the running rebuild's pause kept";
    EXPECT_TRUE(engine.dropped.empty());
    EXPECT_TRUE(engine.scanQueue.empty());
    EXPECT_EQ(engine.lock.WriteDepth(), 0) << "the write lock was given back";
  }
}

}  // namespace
