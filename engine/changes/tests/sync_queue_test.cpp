// The file-sync queue: journal and path merges, the ready test of the head,
// drive removal, storage growth and the information record's lookups.
#include "engine/changes/tests/sync_fakes.h"

namespace synctest {
namespace {

// The queue works on the fixture's engine, so its table lookups see the rows a test adds. Its time
// comes from the manual clock, so entries age only through Advance and not with the speed of the
// machine.
class QueueTest : public SyncTest {
 protected:
  ManualSyncClock clock;
  rg_WenJianTongBuDuiLieLei queue{engine, clock};

  // Flattens the queue, head first, for comparison. A journal entry shows the name in its main
  // record, which for a rename is the new name; a path entry shows its path, and a rename adds the
  // old one, as in "C:\c<C:\a".
  std::vector<std::pair<int32_t, std::string>> Kinds() {
    std::vector<std::pair<int32_t, std::string>> out;
    for (const auto& e : queue.Snapshot()) {
      if (e.source == kSourceJournal) out.push_back({e.kind, UsnRecordFileNameUtf8(e.Record())});
      else out.push_back({e.kind, e.path + (e.oldPath.empty() ? "" : "<" + e.oldPath)});
    }
    return out;
  }
};

// One journal push: kind and the names of its records (old name for renames).
struct JournalOp {
  // The numbers select the push method in the test below: 1 created, 2 deleted, 3 modified, 4
  // renamed, 10 hard link changed.
  int32_t kind;
  std::wstring name;
  std::wstring oldName;
  uint32_t reason = kReasonFileCreate;
};

// Expected results: a creation absorbs later writes, and of a creation and a deletion the later
// one remains. A repeated modification moves to the tail, so a, b and nine more a leave b, a. Two
// chained renames stay two entries here, whereas the path queue joins them.
TEST_F(QueueTest, JournalMergesKeepTheFewestEntries) {
  struct Case {
    const char* what;
    std::vector<JournalOp> ops;
    std::vector<std::pair<int32_t, std::string>> expected;
    std::vector<int32_t> refresh;
  };
  const std::vector<Case> cases = {
      {"create, write, close, then a plain modification",
       {{1, L"a.txt", L""}, {1, L"a.txt", L""}, {1, L"a.txt", L""}, {3, L"a.txt", L"", kReasonDataExtend}},
       {{1, "a.txt"}},
       {1}},
      {"create, delete", {{1, L"a.txt", L""}, {2, L"a.txt", L""}}, {{2, "a.txt"}}, {0}},
      {"delete, create", {{2, L"a.txt", L""}, {1, L"a.txt", L""}}, {{1, "a.txt"}}, {1}},
      {"ten modifications: one, at the last one's place",
       {{3, L"a.txt", L""}, {3, L"b.txt", L""}, {3, L"a.txt", L""}, {3, L"a.txt", L""}, {3, L"a.txt", L""},
        {3, L"a.txt", L""}, {3, L"a.txt", L""}, {3, L"a.txt", L""}, {3, L"a.txt", L""}, {3, L"a.txt", L""},
        {3, L"a.txt", L""}},
       {{3, "b.txt"}, {3, "a.txt"}},
       {1, 1}},
      {"rename, then modify", {{4, L"b.txt", L"a.txt"}, {3, L"b.txt", L""}}, {{4, "b.txt"}}, {1}},
      {"a rename after a refreshing entry starts without refresh; a modification sets it",
       {{1, L"b.txt", L""}, {4, L"b.txt", L"a.txt"}, {3, L"b.txt", L""}},
       {{1, "b.txt"}, {4, "b.txt"}},
       {1, 1}},
      {"A to B, B to C", {{4, L"b.txt", L"a.txt"}, {4, L"c.txt", L"b.txt"}}, {{4, "b.txt"}, {4, "c.txt"}}, {1, 1}},
      {"hard-link changes are never merged", {{10, L"a.txt", L""}, {10, L"a.txt", L""}}, {{10, "a.txt"}, {10, "a.txt"}},
       {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    queue.Clear();
    int64_t usn = 100;
    for (const JournalOp& op : c.ops) {
      // b.txt of the ten-modification case is another file (reference 101).
      const uint64_t ref = (op.name == L"b.txt" && c.ops[0].name == L"a.txt" && op.kind == 3 && c.ops.size() > 5)
                               ? 101
                               : 100;
      // This record lives for one pass of the loop, yet Kinds reads the names after it, so the
      // entries must hold bytes of their own.
      const auto rec = Rec(ref, 5, op.name, op.reason, usn++);
      switch (op.kind) {
        case 1: queue.PushCreated(L'c', View(rec)); break;
        case 2: queue.PushDeleted(L'c', View(rec)); break;
        case 3: queue.PushModified(L'c', View(rec)); break;
        case 4: queue.PushRenamed(L'c', View(Rec(ref, 5, op.oldName, kReasonRenameOldName, usn++)), View(rec)); break;
        case 10: queue.PushHardLinkChanged(L'c', View(rec)); break;
      }
    }
    EXPECT_EQ(Kinds(), c.expected);
    std::vector<int32_t> refresh;
    for (const auto& e : queue.Snapshot()) {
      refresh.push_back(e.refresh);
      // The pushes pass a lower-case letter; the entries carry it in upper case.
      EXPECT_EQ(e.drive, "C:");
    }
    EXPECT_EQ(refresh, c.refresh);
  }
}

// The same deletion on C: with parent 5 would have replaced the creation. A different drive or a
// different parent is enough to keep the entries apart, so all three remain.
TEST_F(QueueTest, JournalEntriesOfOtherDrivesOrParentsDoNotMerge) {
  const auto rec = Rec(100, 5, L"a.txt", kReasonFileCreate);
  queue.PushCreated(L'C', View(rec));
  EXPECT_EQ(queue.PushDeleted(L'D', View(rec)), 1);
  EXPECT_EQ(queue.PushDeleted(L'C', View(Rec(100, 6, L"a.txt", kReasonFileDelete))), 1);
  EXPECT_EQ(queue.Count(), 3);
}

// second is the old path of a rename and stays empty for the other kinds.
struct PathOp {
  int32_t kind;
  std::string path, second;
};

TEST_F(QueueTest, PathMergesFollowTheTable) {
  // Only this file has a row, which is what separates the "known" cases from the "unknown" ones.
  Write([&] { AddFile("known.txt", root, 0); });
  struct Case {
    const char* what;
    std::vector<PathOp> ops;
    std::vector<std::pair<int32_t, std::string>> expected;
  };
  // The table decides how a pair folds. Creating and deleting an unknown file leaves nothing, but
  // with a row present the deletion must stay to remove it. Deleting and creating a known file
  // becomes one modification (kind 3), since its row already exists. Entries below a renamed
  // folder get the new prefix and move behind the rename, because their new paths exist only after
  // it.
  const std::vector<Case> cases = {
      {"create and delete an unknown file", {{1, "C:\\new.txt", ""}, {2, "C:\\new.txt", ""}}, {}},
      {"create and delete a known file", {{1, "C:\\known.txt", ""}, {2, "C:\\known.txt", ""}}, {{2, "C:\\known.txt"}}},
      {"delete and create a known file", {{2, "C:\\known.txt", ""}, {1, "C:\\known.txt", ""}}, {{3, "C:\\known.txt"}}},
      {"delete and create an unknown file", {{2, "C:\\new.txt", ""}, {1, "C:\\new.txt", ""}}, {{1, "C:\\new.txt"}}},
      {"A to B, B to C", {{4, "C:\\b", "C:\\a"}, {4, "C:\\c", "C:\\b"}}, {{4, "C:\\c<C:\\a"}}},
      {"A to B, delete B", {{4, "C:\\b", "C:\\a"}, {2, "C:\\b", ""}}, {{2, "C:\\a"}}},
      {"create A, rename A to B", {{1, "C:\\a", ""}, {4, "C:\\b", "C:\\a"}}, {{1, "C:\\b"}}},
      {"modified twice: one, at the tail",
       {{3, "C:\\x", ""}, {3, "C:\\y", ""}, {3, "C:\\x", ""}},
       {{3, "C:\\y"}, {3, "C:\\x"}}},
      {"a deletion then a rename from the deleted path", {{2, "C:\\a", ""}, {4, "C:\\b", "C:\\a"}}, {{2, "C:\\a"}}},
      {"paths compare exactly", {{1, "C:\\A", ""}, {2, "C:\\a", ""}}, {{1, "C:\\A"}, {2, "C:\\a"}}},
      {"a new folder and a file in it, then the folder renamed",
       {{1, "C:\\D", ""}, {1, "C:\\D\\f.txt", ""}, {4, "C:\\E", "C:\\D"}},
       {{1, "C:\\E"}, {1, "C:\\E\\f.txt"}}},
      {"changes below a renamed folder follow it, behind the rename",
       {{3, "C:\\D\\f.txt", ""}, {4, "C:\\D\\S\\g", "C:\\D\\S\\h"}, {3, "C:\\x", ""}, {4, "C:\\E", "C:\\D"}},
       {{3, "C:\\x"}, {4, "C:\\E<C:\\D"}, {3, "C:\\E\\f.txt"}, {4, "C:\\E\\S\\g<C:\\E\\S\\h"}}},
      {"a sibling sharing the folder's name as a prefix stays",
       {{3, "C:\\Dx\\f.txt", ""}, {4, "C:\\E", "C:\\D"}},
       {{3, "C:\\Dx\\f.txt"}, {4, "C:\\E<C:\\D"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    queue.Clear();
    for (const PathOp& op : c.ops)
      queue.PushPathChange(op.kind, 0, zem::Utf8ToUtf16(op.path), zem::Utf8ToUtf16(op.second));
    EXPECT_EQ(Kinds(), c.expected);
  }
}

// Both orders end in a single rename with alsoModified set, so the content change is not lost when
// the modification has no entry of its own.
TEST_F(QueueTest, PathRenameCarriesModifications) {
  queue.PushPathChange(4, 0, L"C:\\b", L"C:\\a");
  queue.PushPathChange(3, 0, L"C:\\b", L"");
  auto snap = queue.Snapshot();
  ASSERT_EQ(snap.size(), 1u);
  EXPECT_EQ(snap[0].alsoModified, 1);
  // Modified, then renamed away: the rename carries it, the modification goes.
  queue.Clear();
  // The second argument is 1 here, and the merged entry shows it as attributes 16.
  queue.PushPathChange(3, 1, L"C:\\x", L"");
  queue.PushPathChange(4, 1, L"C:\\y", L"C:\\x");
  snap = queue.Snapshot();
  ASSERT_EQ(snap.size(), 1u);
  EXPECT_EQ(snap[0].kind, 4);
  EXPECT_EQ(snap[0].alsoModified, 1);
  EXPECT_EQ(snap[0].attributes, 16u);
}

// Only the head is tested for age, so a young head holds back whatever follows. With a pushed at 0
// ms and b at 20 ms, a is 50 ms old at the first test and 101 ms at the second, when b is 81 ms
// old.
TEST_F(QueueTest, PopReadyHandsOutOnlyAnOldEnoughHead) {
  EXPECT_EQ(queue.PopReady(100), nullptr);
  queue.PushPathChange(1, 0, L"C:\\a", L"");
  clock.Advance(20);
  queue.PushPathChange(1, 0, L"C:\\b", L"");
  clock.Advance(30);
  EXPECT_EQ(queue.PopReady(100), nullptr) << "50 ms old";
  clock.Advance(51);
  auto first = queue.PopReady(100);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->path, "C:\\a");
  EXPECT_EQ(queue.PopReady(100), nullptr) << "the next one is 81 ms old";
  // Put back: it leads again, ahead of what came since.
  queue.PushFront(std::move(first));
  // Both entries are older than 0 ms by now, so these two calls check the order alone.
  EXPECT_EQ(queue.PopReady(0)->path, "C:\\a");
  EXPECT_EQ(queue.PopReady(0)->path, "C:\\b");
}

// A path entry matches by its path or, for a rename, by its old path, without regard to case. A
// journal entry has no full path and matches by its drive letter.
TEST_F(QueueTest, RemoveDriveTakesJournalEntriesOfTheDriveAndPathsUnderTheFolder) {
  auto fill = [&] {
    queue.Clear();
    queue.PushHardLinkChanged(L'D', View(Rec(1, 5, L"j.txt", 0)));
    queue.PushHardLinkChanged(L'C', View(Rec(2, 5, L"k.txt", 0)));
    queue.PushPathChange(1, 0, L"D:\\DATA\\x", L"");
    queue.PushPathChange(1, 0, L"d:\\data\\y", L"");
    queue.PushPathChange(1, 0, L"D:\\Other\\z", L"");
    queue.PushPathChange(4, 0, L"E:\\q", L"D:\\Data\\q");
  };
  fill();
  // The four are the journal entry of D:, the two paths under DATA, and the rename to E:\q, whose
  // old path lies in the folder. D:\Other\z is outside it and stays.
  EXPECT_EQ(queue.RemoveDrive("d:\\Data"), 4);
  EXPECT_EQ(Kinds(), (std::vector<std::pair<int32_t, std::string>>{{10, "k.txt"}, {1, "D:\\Other\\z"}}));
  fill();
  // This call takes the four path entries, x, y, z and q, and leaves both journal entries in their
  // order.
  EXPECT_EQ(queue.RemoveDrive(""), 4);
  EXPECT_EQ(Kinds(), (std::vector<std::pair<int32_t, std::string>>{{10, "j.txt"}, {10, "k.txt"}}));
}

TEST_F(QueueTest, StorageGrowsByCountPlusTenThousand) {
  const auto rec = Rec(1, 5, L"a", 0);
  // Hard-link entries are never merged, so pushing the same record again and again still raises
  // the count by one each time.
  queue.PushHardLinkChanged(L'C', View(rec));
  EXPECT_EQ(queue.Capacity(), 10000);
  while (queue.Count() < 10000) queue.PushHardLinkChanged(L'C', View(rec));
  EXPECT_EQ(queue.Capacity(), 10000);
  // The clock has not moved, so the head's age is 0; the negative limit lets it out all the same.
  auto head = queue.PopReady(-1000000);
  ASSERT_NE(head, nullptr);
  queue.PushHardLinkChanged(L'C', View(rec));
  // The pop made room for one push, so the queue is full again at 10000 and the put-back must grow
  // it: 10000 + 10001 = 20001. An ordinary push at 20001 entries adds 10000 and gives 30001.
  queue.PushFront(std::move(head));
  EXPECT_EQ(queue.Capacity(), 20001) << "a full queue grows by 10001 for a put-back";
  EXPECT_EQ(queue.Count(), 10001);
  while (queue.Count() < 20001) queue.PushHardLinkChanged(L'C', View(rec));
  queue.PushHardLinkChanged(L'C', View(rec));
  EXPECT_EQ(queue.Capacity(), 30001);
}

// Each push reports the refusal by returning 0 and leaves the queue empty; an accepted push
// returns 1.
TEST_F(QueueTest, PushesRefuseOnceTheEngineExits) {
  engine.exitRequested = 1;
  const auto rec = Rec(1, 5, L"a", 0);
  EXPECT_EQ(queue.PushCreated(L'C', View(rec)), 0);
  EXPECT_EQ(queue.PushDeleted(L'C', View(rec)), 0);
  EXPECT_EQ(queue.PushModified(L'C', View(rec)), 0);
  EXPECT_EQ(queue.PushRenamed(L'C', View(rec), View(rec)), 0);
  EXPECT_EQ(queue.PushHardLinkChanged(L'C', View(rec)), 0);
  EXPECT_EQ(queue.PushPathChange(1, 0, L"C:\\a", L""), 0);
  EXPECT_EQ(queue.Count(), 0);
}

TEST_F(QueueTest, PathPushTreatsALockedTableAsNotKnown) {
  Write([&] { AddFile("known.txt", root, 0); });
  // Another thread holds the write lock: the lookup gives up after its time-out.
  std::atomic<bool> held{false}, release{false};
  // The test waits for held before it pushes, so both lookups really meet the lock, and sets
  // release only after them. With the table free, the same pair would leave one deletion, as in
  // PathMergesFollowTheTable.
  std::thread other([&] {
    engine.lock.WriteLock();
    held = true;
    while (!release) zem::SleepPrecise(1);
    engine.lock.WriteUnlock();
  });
  while (!held) zem::SleepPrecise(1);
  queue.PushPathChange(1, 0, L"C:\\known.txt", L"");
  queue.PushPathChange(2, 0, L"C:\\known.txt", L"");
  release = true;
  // The thread uses locals of this test by reference, so it must end before they do.
  other.join();
  EXPECT_EQ(queue.Count(), 0) << "taken as unknown, the pair cancels";
}

TEST_F(QueueTest, InformationRecordResolvesBothSources) {
  FileId folder = -1, file = -1;
  Write([&] {
    folder = AddDir("Docs", root, 77);
    file = AddFile("a.txt", folder, 78);
  });
  // Held across all the loads below, since they look up rows in the table.
  ASSERT_EQ(engine.lock.ReadLock(), 1);
  rg_WenJianDuiLieChengYuan journal;
  journal.source = kSourceJournal;
  journal.kind = 4;
  journal.drive = "C:";
  journal.record = Rec(78, 77, L"b.txt", kReasonRenameNewName);
  journal.oldRecord = Rec(78, 77, L"a.txt", kReasonRenameOldName);
  rg_WenJianTongBuXinXi side;
  // Side 0 is the old name of a rename and side 1 the new one. The row is still called a.txt, so
  // side 0 finds it.
  side.Load(journal, 0, engine);
  EXPECT_EQ(side.FileId(), file);
  EXPECT_EQ(side.ParentId(), folder);
  EXPECT_EQ(side.CurrentPath(), "C:\\Docs\\a.txt");
  EXPECT_EQ(side.FileName(), "a.txt");
  // The number 78 is in the table, but not under the name b.txt, so no row is found. The new path
  // is then built from the parent's row: number 77 gives C:\Docs, and the name is appended.
  side.Load(journal, 1, engine);
  EXPECT_EQ(side.FileId(), -1);
  EXPECT_EQ(side.CurrentPath(), "");
  EXPECT_EQ(side.NewPath(), "C:\\Docs\\b.txt");
  journal.record = Rec(78, 999, L"b.txt", kReasonRenameNewName);
  side.Load(journal, 1, engine);
  EXPECT_EQ(side.NewPath(), "") << "the parent is not in the table";

  rg_WenJianDuiLieChengYuan path;
  path.source = kSourcePath;
  path.kind = 4;
  path.path = "C:\\Docs\\a.txt";
  path.oldPath = "C:\\old";
  // For a path entry, side 1 reads path and side 0 reads oldPath. The numbers are computed from
  // the path texts, so they are not the 78 and 77 stored in the rows.
  side.Load(path, 1, engine);
  EXPECT_EQ(side.FileId(), file);
  EXPECT_EQ(side.ParentId(), folder);
  EXPECT_EQ(side.FileName(), "a.txt");
  EXPECT_EQ(side.CurrentPath(), "C:\\Docs\\a.txt");
  EXPECT_EQ(side.fileNumber, PathFileNumber("C:\\Docs\\a.txt"));
  EXPECT_EQ(side.parentNumber, PathFileNumber("C:\\Docs"));
  side.Load(path, 0, engine);
  EXPECT_EQ(side.FileName(), "old");
  engine.lock.ReadUnlock();
}

TEST_F(QueueTest, PathFileNumberIsTheJonesCrcLow48Bits) {
  // The mask drops the top 16 bits, so the expected value is 0xD914C4B8D9CA.
  EXPECT_EQ(PathFileNumber("123456789"), 0xE9C6D914C4B8D9CAULL & 0xFFFFFFFFFFFFULL);
  EXPECT_EQ(PathFileNumber(""), 0u);
}

// Two bad ids on the same drive give one box, which names the first of them, 9999; the second is
// covered by the shared notices object.
TEST_F(QueueTest, InvalidIdsShowOneBoxPerDrive) {
  InvalidIdNotices notices;
  rg_WenJianDuiLieChengYuan journal;
  journal.source = kSourceJournal;
  journal.drive = "C:";
  journal.record = Rec(1, 5, L"x", 0);
  rg_WenJianTongBuXinXi side;
  side.Load(journal, 1, engine, &notices);
  // Empties the recording after Load, so the count below covers the two PathOfId calls alone.
  zem::TakeRecordedMessageBoxes();
  EXPECT_EQ(side.PathOfId(9999), "");
  EXPECT_EQ(side.PathOfId(-5), "");
  const auto boxes = zem::TakeRecordedMessageBoxes();
  // A fatal check, because boxes[0] is read next and must exist.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(L"ID无效:9999"), std::wstring::npos);
  EXPECT_EQ(notices.counted, 1);
}

}  // namespace
}  // namespace synctest
