// One change through the sync thread's pass (ProcessChange): the lock and
// event order, the apply operations with their refusals, sizes, types,
// ratings and display names, and the change record JSON.
#include "engine/changes/tests/sync_fakes.h"

#include "engine/changes/sync_timing.h"
#include "engine/database/rows/data_classes.h"
#include "engine/foundation/json/json_document.h"

namespace synctest {
namespace {

// Pushes a hand-made change into the updater's real queue, takes it back out and runs it through
// ProcessChange on the test's own thread, so nothing has to be waited for. File attributes come
// from a fake filled in by each test, and the clock is a manual one. A test first builds rows,
// then sends a change, and checks the returned result, the table, the events the engine recorded
// and the JSON record. The updater is registered with the engine for the length of a test and
// holds a reference to it, so it is taken down before the base fixture.
class ApplyTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    // With a bias of 0 a local OLE date turns into the same moment in UTC, so the millisecond
    // values expected in the JSON do not depend on the machine's time zone.
    rg_Zemlok_ShuJuKu::SetTimeZoneBiasMinutesForTests(0);
    auto fake = std::make_unique<FakeAttributes>();
    // The updater takes ownership of the fake in the next step; this plain pointer stays valid
    // until updater.reset() in TearDown.
    attributes = fake.get();
    updater = std::make_unique<rg_WenJianTongBuGengXinQi>(engine, &clock, std::move(fake));
    engine.updater = updater.get();
    attributes->OpenVolumeHandle(L'C');
    engine.Record(kEventFileChanged);
  }
  void TearDown() override {
    // Cleared before the updater is destroyed, so the engine at no time holds a pointer to a dead
    // object.
    engine.updater = nullptr;
    updater.reset();
    SyncTest::TearDown();
  }

  // Pushes through the queue and takes the entry back out.
  SyncEntryPtr Take() {
    auto e = updater->Queue().PopReady(-100000000);
    EXPECT_NE(e, nullptr);
    return e;
  }
  // Sends one journal change through queue and pass. The reference is the file's number and the
  // parent its folder's number, as given to AddFile and AddDir. oldParent and oldName matter for
  // kind 4 alone, and a kind without a case pushes nothing, which Take reports as a failure.
  AppliedChange Journal(int32_t kind, uint64_t ref, uint64_t parent, const std::wstring& name,
                        uint32_t attributesBits = 0x20, int64_t usn = 77, uint64_t oldParent = 0,
                        const std::wstring& oldName = L"") {
    // The reason is 0 because the push method called below, not the record's reason bits, settles
    // the kind of change.
    const auto rec = Rec(ref, parent, name, 0, usn, attributesBits);
    auto& q = updater->Queue();
    switch (kind) {
      case 1: q.PushCreated(L'C', View(rec)); break;
      case 2: q.PushDeleted(L'C', View(rec)); break;
      case 3: q.PushModified(L'C', View(rec)); break;
      // The old-name record has the same reference and the USN just before the new one: with usn
      // 90 the pair is 89 and 90. It is a temporary that lives until the end of this full
      // expression, and so through the push.
      case 4: q.PushRenamed(L'C', View(Rec(ref, oldParent, oldName, kReasonRenameOldName, usn - 1, attributesBits)),
                            View(rec)); break;
      case 10: q.PushHardLinkChanged(L'C', View(rec)); break;
    }
    return updater->ProcessChange(Take());
  }
  // Makes a file readable by its reference. A reference not entered here fails to read, which the
  // refusal cases rely on with 555 and 556. The three dates differ in their day fraction (0.25 is
  // 06:00, 0.5 noon, 0.75 18:00), and the modification date comes last.
  void Readable(uint64_t ref, int64_t size, uint32_t bits = 0x20, double modified = 45000.5) {
    attributes->byReference[ref] = {size, bits, 45000.25, 45000.75, modified};
  }
  rg_TolvarMoKuai_json::rg_HaXiBiao7 Parse(const std::string& json) {
    rg_TolvarMoKuai_json::rg_HaXiBiao7 doc;
    EXPECT_EQ(doc.Parse(zem::Utf8ToUtf16(json), 0, nullptr), 1) << json;
    return doc;
  }

  ManualSyncClock clock;
  FakeAttributes* attributes = nullptr;
  std::unique_ptr<rg_WenJianTongBuGengXinQi> updater;
};

// Each callback notes the lock depths and engine state it sees, so the final comparison checks
// both the order of the steps and what was held during each.
TEST_F(ApplyTest, OneChangeKeepsTheLockAndEventOrder) {
  FileId folder = -1, file = -1;
  Write([&] {
    folder = AddDir("D", root, 100);
    file = AddFile("a.txt", folder, 101, 10);
  });
  Readable(101, 50);
  // This marker is a global, so it goes back to 0 right after the change; otherwise later tests in
  // the process would run with it at 1.
  rg_TolvarMoKuai_YiChangBuHuo::CrashCaptureMarker.store(1);
  std::vector<std::string> order;
  engine.On(kEventFileModifying, [&](const char*, const char*) {
    order.push_back("event11 r" + std::to_string(engine.lock.ReadDepth()) + " w" +
                    std::to_string(engine.lock.WriteDepth()) + " s" + std::to_string(engine.state.load()));
    return 0;
  });
  attributes->onQuery = [&] {
    order.push_back("query r" + std::to_string(engine.lock.ReadDepth()) + " w" +
                    std::to_string(engine.lock.WriteDepth()));
  };
  engine.On(kEventFileChanged, [&](const char*, const char*) {
    order.push_back("event16 r" + std::to_string(engine.lock.ReadDepth()) + " w" +
                    std::to_string(engine.lock.WriteDepth()) + " s" + std::to_string(engine.state.load()) +
                    " size" + std::to_string(engine.db.GetSize(file)));
    return 0;
  });
  const AppliedChange c = Journal(3, 101, 100, L"a.txt", 0x20, 4242);
  rg_TolvarMoKuai_YiChangBuHuo::CrashCaptureMarker.store(0);
  EXPECT_EQ(c.fileId, file);
  // The before-event and the attribute query run with no engine lock held, so a slow handler or
  // disk does not block the table's other users. The after-event runs under a read lock with state
  // 4, and the size it sees is already 50 instead of 10: the row is written before the event is
  // raised.
  EXPECT_EQ(order, (std::vector<std::string>{"event11 r0 w0 s0", "query r0 w0", "event16 r1 w0 s4 size50"}));
  EXPECT_EQ(engine.state.load(), 0);
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveUsnNumber(engine.db, L"C:"), 4242);
  const auto events = engine.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].tag, L"_事件_同步_文件修改");
  EXPECT_EQ(events[1].tag, L"事件_同步后_文件变化");
  EXPECT_EQ(events[0].first, "C:\\D\\a.txt");
}

// The pass puts the state back to 0 when it ends, as the test above shows, but must not wipe out a
// value that someone else stored in between. Here the after-event's handler stores 3, and 3 has to
// survive.
TEST_F(ApplyTest, StateSetElsewhereMeanwhileStays) {
  Write([&] { AddFile("a.txt", root, 101); });
  Readable(101, 1);
  engine.On(kEventFileChanged, [&](const char*, const char*) {
    engine.state.store(3);
    return 0;
  });
  Journal(3, 101, kRootNumber, L"a.txt");
  EXPECT_EQ(engine.state.load(), 3);
}

// The cases share one table. That works because a refused change must leave the rows alone, so
// each case starts from the same folder D with a.txt at size 10.
TEST_F(ApplyTest, RefusalsLeaveTheirReasonAndTheTableAsItWas) {
  FileId folder = -1;
  Write([&] {
    folder = AddDir("D", root, 100);
    AddFile("a.txt", folder, 101, 10);
  });
  Readable(101, 10);
  Readable(102, 10);
  Readable(103, 10, 0x10);
  struct Case {
    const char* what;
    std::function<AppliedChange()> change;
    std::string reason;
  };
  // What makes each case fail is in its numbers: 999 is a folder number without a row, 555 and 556
  // are references that cannot be read, and 102 can be read but has no row.
  const std::vector<Case> cases = {
      {"creation under a missing folder", [&] { return Journal(1, 102, 999, L"n.txt"); }, "父目录不存在!!!"},
      {"creation of a file the table has", [&] { return Journal(1, 101, 100, L"a.txt"); },
       "文件已经存在了!不能重复添加的哦!!!"},
      {"a folder bit against a file row", [&] { return Journal(3, 101, 100, L"a.txt", 0x10); },
       "行类型与事件类型不一致, 拒绝本次修改"},
      {"a modification whose attributes cannot be read", [&] { return Journal(3, 555, 100, L"a.txt"); },
       "文件属性获取失败"},
      {"a modification of an unknown file", [&] { return Journal(3, 102, 100, L"zz.txt"); }, "文件不存在,无法修改文件 1"},
      {"a deletion of an unknown file", [&] { return Journal(2, 102, 100, L"zz.txt"); },
       "没有找到指定文件/目录,无法删除"},
      {"a move of a file the table lacks, unreadable",
       [&] { return Journal(4, 556, 100, L"b.txt", 0x20, 80, 100, L"zz.txt"); }, "文件属性获取失败"},
      {"a move into a missing folder", [&] { return Journal(4, 101, 999, L"b.txt", 0x20, 80, 100, L"a.txt"); },
       "没有找到父目录,无法重命名文件!!!"},
  };
  const int32_t rows = engine.db.RowCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset before each case, so that a non-zero value afterwards proves this refused change
    // stored its USN; a value left by the case before would pass otherwise.
    rg_Zemlok_ShuJuKu::SetDriveUsnNumber(engine.db, L"C:", 0);
    const AppliedChange got = c.change();
    EXPECT_EQ(got.fileId, -1);
    EXPECT_EQ(got.reason, c.reason);
    EXPECT_EQ(engine.db.RowCount(), rows);
    EXPECT_EQ(IdOf("C:\\D\\a.txt") >= 0, true);
    EXPECT_EQ(engine.db.GetSize(IdOf("C:\\D\\a.txt")), 10u);
    EXPECT_NE(rg_Zemlok_ShuJuKu::GetDriveUsnNumber(engine.db, L"C:"), 0) << "the USN is stored all the same";
  }
  // None of the refused changes may raise the after-event, whichever step refused them.
  EXPECT_TRUE(engine.Events(kEventFileChanged).empty());
}

TEST_F(ApplyTest, SizesCarryUpToTheFolderAndAncestors) {
  FileId top = -1, folder = -1, file = -1;
  Write([&] {
    top = AddDir("T", root, 100);
    folder = AddDir("D", top, 101);
    file = AddFile("a.txt", folder, 102, 1000);
  });
  // The folder sizes are read here and later compared as differences, so the test does not depend
  // on what building the rows already added to them.
  const uint64_t topBefore = engine.db.GetSize(top), folderBefore = engine.db.GetSize(folder);
  Readable(102, 1100);
  Journal(3, 102, 101, L"a.txt");
  EXPECT_EQ(engine.db.GetSize(file), 1100u);
  EXPECT_EQ(engine.db.GetSize(folder), folderBefore + 100);
  EXPECT_EQ(engine.db.GetSize(top), topBefore) << "parent-size sync is off";
  // From here growth also goes to the ancestors. The first change (1000 to 1100) reached D alone;
  // the second (1100 to 1200) reaches D and T, so D ends 200 up and T 100 up. What T missed
  // earlier is not made up.
  engine.parentSize = 1;
  Readable(102, 1200);
  Journal(3, 102, 101, L"a.txt");
  EXPECT_EQ(engine.db.GetSize(folder), folderBefore + 200);
  EXPECT_EQ(engine.db.GetSize(top), topBefore + 100);
  // A folder's own modification changes no size.
  Readable(101, 99999, 0x10);
  // The read gives folder D a size of 99999, which must be ignored: a folder's size is the sum
  // carried up from its files, not what the file system says of the folder itself.
  const uint64_t folderNow = engine.db.GetSize(folder);
  const AppliedChange c = Journal(3, 101, 100, L"D", 0x10);
  EXPECT_EQ(c.fileId, folder);
  EXPECT_EQ(engine.db.GetSize(folder), folderNow);
  EXPECT_EQ(engine.db.GetSize(top), topBefore + 100);
}

// Reference 101 is not made readable here. A rename of a row the table already has gets through
// without the file's attributes, unlike the move of an unknown file among the refusals.
TEST_F(ApplyTest, RenameToAnExecutableRetypesAndRerates) {
  FileId folder = -1, file = -1;
  Write([&] {
    folder = AddDir("D", root, 100);
    file = AddFile("a.txt", folder, 101, 10, 100);
  });
  const AppliedChange c = Journal(4, 101, 100, L"a.exe", 0x20, 90, 100, L"a.txt");
  ASSERT_EQ(c.fileId, file);
  EXPECT_EQ(c.oldPath, "C:\\D\\a.txt");
  EXPECT_EQ(c.path, "C:\\D\\a.exe");
  EXPECT_EQ(engine.db.GetFileType(file), 7);
  // The row keeps its earlier rating of 100 and is shifted by how much the new path scores above
  // the old one, here 10. Replacing the rating with the new path's score would lose the 100.
  EXPECT_EQ(engine.db.GetRating(file), 110) << "the difference of the two path scores";
  EXPECT_EQ(IdOf("C:\\D\\a.exe"), file);
  auto json = Parse(c.json);
  EXPECT_EQ(json.GetText(L"旧路径"), L"C:\\D\\a.txt");
  EXPECT_EQ(json.GetInt(L"变化类型"), 4);
}

// The files and the subfolder's content are found through the parent links, not by number: the
// nine files below D all have file number 0.
TEST_F(ApplyTest, DeletingAFolderTakesItsSubtree) {
  FileId folder = -1, file = -1;
  Write([&] {
    folder = AddDir("D", root, 100);
    const FileId sub = AddDir("S", folder, 101);
    for (int i = 0; i < 4; ++i) AddFile("f" + std::to_string(i), folder, 0);
    for (int i = 0; i < 5; ++i) AddFile("g" + std::to_string(i), sub, 0);
    file = AddFile("x.txt", root, 102, 5);
  });
  const AppliedChange c = Journal(2, 100, kRootNumber, L"D", 0x10);
  EXPECT_EQ(c.fileId, folder);
  // The count includes the folder itself: D, S, four files in D and five in S make 11. The file
  // x.txt lies outside D and must still be there for the second deletion.
  EXPECT_EQ(c.deletedCount, 11);
  EXPECT_EQ(IdOf("C:\\D"), -1);
  EXPECT_EQ(IdOf("C:\\D\\S\\g1"), -1);
  auto json = Parse(c.json);
  EXPECT_EQ(json.GetInt(L"被删除子ID数量"), 11);
  EXPECT_EQ(json.GetBool(L"是否目录"), 1);
  // The before values come from the row, which is read before it goes.
  EXPECT_EQ(json.HasMember(L"修改时间前"), 1);
  EXPECT_EQ(json.HasMember(L"文件属性前"), 1);
  EXPECT_EQ(json.HasMember(L"大小前"), 1);
  for (const wchar_t* key : {L"大小后", L"修改时间后", L"创建时间后", L"访问时间后", L"文件属性后"})
    EXPECT_EQ(json.HasMember(key), 0) << "a journal deletion reads nothing";
  const AppliedChange f = Journal(2, 102, kRootNumber, L"x.txt");
  EXPECT_EQ(f.fileId, file);
  // A single file reports 0, since nothing lies below it.
  EXPECT_EQ(Parse(f.json).GetInt(L"被删除子ID数量"), 0);
}

TEST_F(ApplyTest, CreationWithEveryFieldReportsTheAfterValuesOnly) {
  Write([&] { AddDir("D", root, 100); });
  // 45292 is 19723 days after 1970-01-01 (OLE day 25569), and 19723 times 86400000 gives the
  // 1704067200000 ms expected in the record.
  Readable(101, 123, 0x20, 45292.0);  // 2024-01-01 00:00:00
  const AppliedChange c = Journal(1, 101, 100, L"n.txt");
  ASSERT_GE(c.fileId, 0);
  EXPECT_EQ(engine.db.GetSize(c.fileId), 123u);
  EXPECT_EQ(engine.db.GetFileType(c.fileId), 3);
  EXPECT_EQ(engine.db.GetRating(c.fileId), 5) << "the rater's score of the new path";
  // The new row is handed to the display names once, and under its final id.
  EXPECT_EQ(engine.displayNames.newEntries, std::vector<FileId>{c.fileId});
  auto json = Parse(c.json);
  EXPECT_EQ(json.GetInt64(L"修改时间后"), 1704067200000LL);
  EXPECT_EQ(json.GetInt64(L"大小后"), 123);
  EXPECT_EQ(json.GetInt(L"文件属性后"), 0x20);
  for (const wchar_t* key : {L"创建时间后", L"访问时间后"}) EXPECT_EQ(json.HasMember(key), 1);
  // There was no row before a creation, so the before keys are left out of the record and not
  // written as 0 or -1.
  for (const wchar_t* key : {L"大小前", L"修改时间前", L"创建时间前", L"访问时间前", L"文件属性前"})
    EXPECT_EQ(json.HasMember(key), 0);
  EXPECT_EQ(json.GetText(L"路径"), L"C:\\D\\n.txt");
}

// The comparison of the name ignores case. The folder that holds the file is passed on, not the
// file's own id, because the file describes the names shown in its folder.
TEST_F(ApplyTest, DesktopIniInAnyCaseReappliesTheFolderNames) {
  FileId folder = -1;
  Write([&] {
    folder = AddDir("D", root, 100);
    AddFile("DeskTop.INI", folder, 101);
  });
  Readable(101, 5);
  Journal(3, 101, 100, L"DeskTop.INI");
  ASSERT_EQ(engine.displayNames.desktopIni.size(), 1u);
  EXPECT_EQ(engine.displayNames.desktopIni[0].first, folder);
  EXPECT_EQ(engine.displayNames.desktopIni[0].second, "C:\\D\\DeskTop.INI");
}

// A creation in an excluded folder is refused, while a move into one is turned into a deletion,
// because the moved rows must leave the table. Both numbers 100 and 200 have rows, so it is the
// exclusion that decides and not a missing parent.
TEST_F(ApplyTest, ExcludedFolders) {
  FileId folder = -1, file = -1;
  Write([&] {
    folder = AddDir("D", root, 100);
    AddDir("Skip", root, 200);
    file = AddFile("a.txt", folder, 101);
    AddFile("b.txt", folder, 102);
  });
  engine.excluded = {"C:\\Skip"};
  engine.Record(kEventFileCreating);
  engine.Record(kEventFileMoving);
  Readable(300, 1);
  const AppliedChange created = Journal(1, 300, 200, L"new.txt");
  EXPECT_EQ(created.fileId, -1);
  EXPECT_EQ(created.reason, "位于排除目录内, 跳过添加");
  // The before-event is raised even though the file is then refused, so a host hears of a creation
  // that never reaches the table.
  EXPECT_EQ(engine.Events(kEventFileCreating).size(), 1u);
  EXPECT_TRUE(engine.Events(kEventFileChanged).empty());

  const AppliedChange moved = Journal(4, 100, 200, L"D", 0x10, 95, kRootNumber, L"D");
  EXPECT_EQ(moved.kind, 2);
  EXPECT_EQ(moved.fileId, folder);
  // The move's before-event still carries both paths, though the change ends as kind 2.
  const auto move = engine.Events(kEventFileMoving);
  ASSERT_EQ(move.size(), 1u);
  EXPECT_EQ(move[0].first, "C:\\D");
  EXPECT_EQ(move[0].second, "C:\\Skip\\D");
  EXPECT_EQ(IdOf("C:\\D\\a.txt"), -1);
  // Checked by the old id as well, because a row moved to C:\Skip\D would also be missing under
  // its old path.
  EXPECT_FALSE(engine.db.IsIdValid(file));
  auto json = Parse(moved.json);
  EXPECT_EQ(json.GetInt(L"变化类型"), 2);
  // The record names the place the folder went to, not the path whose row was deleted, and has no
  // old path. The 3 counts D, a.txt and b.txt.
  EXPECT_EQ(json.GetText(L"路径"), L"C:\\Skip\\D");
  EXPECT_EQ(json.GetInt(L"被删除子ID数量"), 3);
  EXPECT_EQ(json.HasMember(L"旧路径"), 0);
}

TEST_F(ApplyTest, HardLinkChangesAddUnknownFilesAndDeleteKnownOnes) {
  Write([&] {
    AddDir("D", root, 100);
    AddFile("a.txt", IdOf("C:\\D"), 101);
  });
  Readable(102, 7);
  attributes->byPath["C:\\D\\new.txt"] = {7, 0x20, 45000, 45000, 45000};
  const AppliedChange added = Journal(10, 102, 100, L"new.txt");
  EXPECT_EQ(added.kind, 1);
  EXPECT_GE(IdOf("C:\\D\\new.txt"), 0);
  const AppliedChange removed = Journal(10, 101, 100, L"a.txt");
  EXPECT_EQ(removed.kind, 2);
  EXPECT_EQ(IdOf("C:\\D\\a.txt"), -1);
}

// Journal entries as the queue merged them, through the sync thread's pass:
// what the row holds afterwards.
TEST_F(ApplyTest, MergedJournalChangesReachTheRow) {
  auto& q = updater->Queue();
  const std::wstring linkName = L"link.txt";
  struct Case {
    const char* what;
    std::function<void()> push;
    std::string path;
    bool present;
    int64_t size;  // when present
  };
  // The cases run in order on one table, and the later ones build on the earlier: the link.txt
  // added by the second is the row the third removes.
  const std::vector<Case> cases = {
      {"rename, then modify: the new values reach the moved row",
       [&] {
         Readable(101, 500);
         q.PushRenamed(L'C', View(Rec(101, 100, L"a.txt", kReasonRenameOldName, 80)),
                       View(Rec(101, 100, L"b.txt", kReasonRenameNewName, 81)));
         q.PushModified(L'C', View(Rec(101, 100, L"b.txt", kReasonDataExtend, 82)));
       },
       "C:\\D\\b.txt", true, 500},
      {"a link added: its record and its close record",
       [&] {
         Readable(102, 7);
         attributes->byPath["C:\\D\\link.txt"] = {7, 0x20, 45000, 45000, 45000};
         q.PushHardLinkChanged(L'C', View(Rec(102, 100, linkName, kReasonHardLinkChange, 10)));
         q.PushHardLinkChanged(L'C', View(Rec(102, 100, linkName, kReasonHardLinkChange | kReasonClose, 11)));
       },
       "C:\\D\\link.txt", true, 7},
      {"a link removed while the file lives on under another name",
       [&] {
         // The file can still be read by its reference but no longer at the link's path. The row
         // has to go all the same, so the readable reference alone must not keep it.
         Readable(103, 9);
         attributes->byPath.erase("C:\\D\\link.txt");
         q.PushHardLinkChanged(L'C', View(Rec(103, 100, linkName, kReasonHardLinkChange, 12)));
         q.PushHardLinkChanged(L'C', View(Rec(103, 100, linkName, kReasonHardLinkChange | kReasonClose, 13)));
       },
       "C:\\D\\link.txt", false, 0},
  };
  Write([&] {
    const FileId folder = AddDir("D", root, 100);
    AddFile("a.txt", folder, 101, 10);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that the last event read below belongs to this case and not to the
    // one before.
    engine.events.clear();
    c.push();
    // The queue may have joined the pushed entries into fewer, so the loop drains whatever is left
    // and the test fixes no number of passes.
    std::vector<AppliedChange> applied;
    while (q.Count() > 0) applied.push_back(updater->ProcessChange(Take()));
    const FileId id = IdOf(c.path);
    ASSERT_EQ(id >= 0, c.present);
    if (!c.present) continue;
    EXPECT_EQ(int64_t(engine.db.GetSize(id)), c.size);
    const auto changed = engine.Events(kEventFileChanged);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(Parse(changed.back().first).GetInt64(L"大小后"), c.size);
  }
}

// A move whose old side the table does not hold (an excluded folder) makes
// the file new to the table; a folder also has its drive scanned again.
TEST_F(ApplyTest, MovesFromOutsideTheTableAddTheFile) {
  Write([&] { AddDir("D", root, 100); });
  engine.excluded = {"C:\\Skip"};
  engine.Record(kEventFileCreating);
  engine.Record(kEventFileMoving);
  Readable(300, 42);
  Readable(301, 0, 0x10);
  // Parent 200 has no row, so the old path cannot be built and the move becomes a creation. Only
  // the creation's before-event is raised, and a single file needs no rescan.
  const AppliedChange file = Journal(4, 300, 100, L"f.txt", 0x20, 90, 200, L"f.txt");
  EXPECT_EQ(file.kind, 1);
  ASSERT_GE(file.fileId, 0) << file.reason;
  EXPECT_EQ(IdOf("C:\\D\\f.txt"), file.fileId);
  EXPECT_EQ(engine.db.GetSize(file.fileId), 42u);
  EXPECT_TRUE(engine.Events(kEventFileMoving).empty()) << "no move with an empty old path";
  ASSERT_EQ(engine.Events(kEventFileCreating).size(), 1u);
  EXPECT_EQ(engine.Events(kEventFileCreating)[0].first, "C:\\D\\f.txt");
  EXPECT_EQ(engine.rebuilds, 0);

  // The move record tells of the folder alone, not of what it holds. Its own row is added at once
  // and drive C: is put in the scan queue for the rest.
  const AppliedChange folder = Journal(4, 301, 100, L"Proj", 0x10, 92, 200, L"Proj");
  ASSERT_GE(folder.fileId, 0) << folder.reason;
  EXPECT_EQ(IdOf("C:\\D\\Proj"), folder.fileId);
  EXPECT_EQ(engine.rebuilds, 1) << "what the folder holds comes from a rescan";
  EXPECT_EQ(engine.ScanQueue(), std::vector<std::string>{"C:"});

  // The same through the directory watcher's entries.
  attributes->byPath["C:\\D\\g.txt"] = {5, 0x20, 45000, 45000, 45000};
  // These entries carry paths and no file references, so the attributes come from the byPath entry
  // set above.
  updater->Queue().PushPathChange(4, 0, L"C:\\D\\g.txt", L"C:\\Skip\\g.txt");
  const AppliedChange path = updater->ProcessChange(Take());
  EXPECT_EQ(path.kind, 1);
  EXPECT_GE(IdOf("C:\\D\\g.txt"), 0) << path.reason;
}

// A folder renamed on a drive without a journal, with changes below it
// still queued under the old name.
TEST_F(ApplyTest, PathChangesBelowARenamedFolderAreApplied) {
  Write([&] {
    // The file numbers are 0, as on a drive without a journal, so rows can be found by path alone.
    const FileId folder = AddDir("Old", root, 0);
    AddFile("k.txt", folder, 0, 3);
  });
  // Just the new names can be read, as on a disk where both renames are already done. An entry
  // still asking for C:\D\f.txt or C:\Old\k.txt would fail, so the queued changes have to follow
  // the rename of their folder.
  for (const char* p : {"C:\\E", "C:\\N"}) attributes->byPath[p] = {0, 0x10, 45000, 45000, 45000};
  for (const char* p : {"C:\\E\\f.txt", "C:\\N\\k.txt"}) attributes->byPath[p] = {11, 0x20, 45000, 45000, 45000};
  auto& q = updater->Queue();
  q.PushPathChange(1, 1, L"C:\\D", L"");
  q.PushPathChange(1, 0, L"C:\\D\\f.txt", L"");
  q.PushPathChange(4, 1, L"C:\\E", L"C:\\D");
  q.PushPathChange(3, 0, L"C:\\Old\\k.txt", L"");
  q.PushPathChange(4, 1, L"C:\\N", L"C:\\Old");
  while (q.Count() > 0) {
    const AppliedChange c = updater->ProcessChange(Take());
    // An id of -1 means nothing was applied, so every entry left in the queue has to reach the
    // table.
    EXPECT_NE(c.fileId, -1) << c.path << ": " << c.reason;
  }
  EXPECT_GE(IdOf("C:\\E"), 0);
  EXPECT_GE(IdOf("C:\\E\\f.txt"), 0);
  ASSERT_GE(IdOf("C:\\N\\k.txt"), 0);
  EXPECT_EQ(engine.db.GetSize(IdOf("C:\\N\\k.txt")), 11u) << "the modification queued before the rename";
}

// A handler that answers 1 to the before-event stops the deletion: the row stays and the reason
// names the event. The USN (77, the default of Journal) is stored even so.
TEST_F(ApplyTest, AHostAnsweringOneKeepsTheFile) {
  Write([&] { AddFile("a.txt", root, 101); });
  engine.Record(kEventFileDeleting, 1);
  const AppliedChange c = Journal(2, 101, kRootNumber, L"a.txt");
  EXPECT_EQ(c.reason, "拦截-_事件_同步_文件删除");
  EXPECT_GE(IdOf("C:\\a.txt"), 0);
  EXPECT_EQ(engine.Events(kEventFileDeleting).size(), 1u);
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveUsnNumber(engine.db, L"C:"), 77);
}

TEST_F(ApplyTest, ModificationMovesResultsSortedByAChangedField) {
  Write([&] { AddFile("a.txt", root, 101, 3); });
  const FileId file = IdOf("C:\\a.txt");
  struct Result : rg_Zemlok_ShuJuKu::ResultHooks {
    explicit Result(int32_t f) : field(f) {}
    bool IsInEffect() const override { return true; }
    bool NeedsReevaluation() const override { return false; }
    int32_t SortField() const override { return field; }
    bool SortAscending() const override { return true; }
    int OrderInsertId(FileId) override { return calls.push_back("insert"), 1; }
    int OrderRemoveId(FileId) override { return calls.push_back("remove"), 1; }
    int OrderRemoveIds(std::span<const FileId>) override { return 0; }
    int32_t FindIdPosition(FileId) override { return -1; }
    bool RemoveIdAt(FileId, int32_t) override { return false; }
    int RemoveChangedId(FileId) override { return calls.push_back("removeChanged"), 1; }
    int32_t RemoveMarkedIds(std::span<const FileId>, const zem::PageBitArray&) override { return 0; }
    int InsertChangedId(FileId) override { return calls.push_back("insertChanged"), 1; }
    int SyncFileChange(FileId, int32_t kind, int32_t) override {
      return calls.push_back("sync" + std::to_string(kind)), 0;
    }
    void FireChanged(int32_t) override {}
    int32_t field;
    std::vector<std::string> calls;
  };
  Result bySize(7), byName(1);
  // The engine holds plain pointers to these two locals, so the list is emptied after the change,
  // before they go out of scope.
  engine.results = {&bySize, &byName};
  Readable(101, 9);
  Journal(3, 101, kRootNumber, L"a.txt");
  engine.results.clear();
  // The file moves, then its folder, whose 文件大小 the new size changed.
  EXPECT_EQ(bySize.calls, (std::vector<std::string>{"remove", "removeChanged", "insertChanged", "insert", "sync3",
                                                     "remove", "removeChanged", "insert", "insertChanged"}));
  EXPECT_EQ(byName.calls, (std::vector<std::string>{"sync3"}));
  EXPECT_EQ(engine.db.GetSize(file), 9u);
}

TEST_F(ApplyTest, StepsAddToTheSyncTimingTable) {
  Write([&] { AddFile("a.txt", root, 101, 3); });
  Readable(101, 9);
  const auto& nodes = RegisterSyncTimingNodes();
  auto& table = rg_Zemlok_ShuJuKu::ChangeTimingTable(engine.db);
  // Looks the node up at each call, so the counts are current; the checks compare them with the
  // counts taken just before the change.
  auto calls = [&](int32_t node) { return table.nodes[size_t(node)].calls; };
  EXPECT_EQ(std::string(zem::Utf16ToUtf8(table.nodes[size_t(nodes.applyModify)].name)), "同步_修改");
  EXPECT_EQ(table.nodes[size_t(nodes.applyModify)].parent, nodes.apply);
  const int64_t whole = calls(nodes.wholeChange), modify = calls(nodes.applyModify),
                query = calls(nodes.attributeQuery), after = calls(nodes.afterEvent);
  Journal(3, 101, kRootNumber, L"a.txt");
  EXPECT_EQ(calls(nodes.wholeChange), whole + 1);
  EXPECT_EQ(calls(nodes.applyModify), modify + 1);
  EXPECT_EQ(calls(nodes.attributeQuery), query + 1);
  EXPECT_EQ(calls(nodes.afterEvent), after + 1);
  // With the switch off only the whole change is counted.
  engine.db.changeTiming = 0;
  // With the switch at 0 this second change still raises the whole-change count, to 2 above the
  // start, while the step's count stays at 1 above.
  Journal(3, 101, kRootNumber, L"a.txt");
  EXPECT_EQ(calls(nodes.wholeChange), whole + 2);
  EXPECT_EQ(calls(nodes.applyModify), modify + 1);
  engine.db.changeTiming = 1;
  // The table is the database's own: another database counted nothing.
  const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu other;
  // Both tables have the same nodes, since the nodes are registered once for all databases; the
  // counts are kept per database, so the other one reads 0.
  ASSERT_EQ(other.changeTimingTable.nodes.size(), table.nodes.size());
  EXPECT_EQ(other.changeTimingTable.nodes[size_t(nodes.wholeChange)].calls, 0);
}

class BareApplyTest : public ApplyTest {
 protected:
  // Set in the constructor because GoogleTest runs it before SetUp, so everything built there
  // already sees the optional fields switched off.
  BareApplyTest() { allFields = false; }
};

TEST_F(BareApplyTest, NoOptionalFieldMeansNoQueryAndTheShortRecord) {
  Write([&] {
    for (int i = 0; i < 4; ++i) AddFile("pad" + std::to_string(i), root, 0);
    // The exact JSON below contains the id, so it is pinned here: the root and the four pad files
    // come first, which makes a.txt row 5.
    ASSERT_EQ(AddFile("a.txt", root, 101), 5);
  });
  const AppliedChange c = Journal(3, 101, kRootNumber, L"a.txt");
  EXPECT_EQ(c.json, R"({"ID":5,"变化类型":3,"是否目录":false,"路径":"C:\\a.txt"})");
  // Reference 102 was never made readable, yet the creation succeeds: with no optional field to
  // fill, there is nothing to ask the file system for.
  const AppliedChange n = Journal(1, 102, kRootNumber, L"b.txt");
  EXPECT_GE(n.fileId, 0) << n.reason;
  // Covers both changes, the modification and the creation.
  EXPECT_EQ(attributes->queries, 0);
}

}  // namespace
}  // namespace synctest
