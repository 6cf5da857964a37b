// Renaming and moving rows (RenameOrMoveFile): sizes, the refused move into
// a folder's own subtree, the directory index, names, and the results that
// sort by paths or counts.
#include <gtest/gtest.h>

#include "engine/database/tests/changes_fakes.h"

namespace {

using namespace changetest;
using dbtest::TakeBoxes;
using dbtest::View;

// The second field is a Windows attribute mask: 0x20 is the archive bit, 0x10 the directory bit.
// The file number stays 0 here, and Move puts a real one into the after record only.
constexpr FileSyncRecordFields kFile{0, 0x20};
constexpr FileSyncRecordFields kFolder{0, 0x10};

class Rename : public ChangesTest {
 protected:
  // C: \ x (folder) \ f (file 10), C: \ y (folder) \ sub (folder) \ g (file 7)
  void Build() {
    root = Dir("C:", -1);
    x = Dir("x", root, 0, 0x101);
    y = Dir("y", root, 0, 0x102);
    f = File("f", x, 10);
    sub = Dir("sub", y, 0, 0x103);
    g = File("g", sub, 7);
    // Folders are created with size 0, so this pass has to run after the last row is added, or the
    // sums the size test starts from would be missing.
    db.ComputeDirectorySizes(0);
  }
  // Takes the directory bit from the row itself, so type and both records agree with the database
  // and no mismatch is reported. A `number` of 0 keeps the row's own number. The last argument is
  // the rating, so a row moved through here ends with rating 0.
  int Move(FileId id, const std::string& name, FileId parent, uint64_t number = 0) {
    const bool dir = db.IsDir(id) != 0;
    FileSyncRecordFields rec = dir ? kFolder : kFile;
    FileSyncRecordFields after = rec;
    after.fileNumber = number ? number : db.GetFileNumber(id);
    return RenameOrMoveFile(db, id, View(name), parent, dir ? kDirectoryType : 1, rec, after, 0);
  }
  FileId root = -1, x = -1, y = -1, f = -1, sub = -1, g = -1;
};

TEST_F(Rename, SizesFollowTheRowBetweenFolders) {
  // One move and the folder sizes expected after it. A moved file shifts its 10 bytes with the
  // option on or off. A moved folder shifts its 7 only with the option on; with it off, y still
  // counts 7 after sub has left. The root is 17 in each case, since x and y both lie under it.
  struct Case {
    const char* what;
    int option;
    bool moveFolder;  // sub (7) from y to x, else f (10) from x to y
    bool sameParent;
    uint64_t xAfter, yAfter, rootAfter;
  };
  // ComputeDirectorySizes gives x = 10, y = 7, sub = 7, root = 17.
  const Case cases[] = {
      {"file moves, option off", 0, false, false, 0, 17, 17},
      {"file moves, option on", 1, false, false, 0, 17, 17},
      {"file renamed in place", 0, false, true, 10, 7, 17},
      {"folder moves, option off", 0, true, false, 10, 7, 17},
      {"folder moves, option on", 1, true, false, 17, 0, 17},
      {"folder renamed in place, option on", 1, true, true, 10, 7, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The loop builds the same tree again for each case, so the rows of the previous one have to
    // go first.
    db.Clear();
    dbtest::EnableAllFields(db);
    db.ResetFieldTable();
    Build();
    engine.parentSize = c.option;
    const FileId id = c.moveFolder ? sub : f;
    const FileId from = c.moveFolder ? y : x;
    // With `sameParent` the target is the current folder, which makes the call a plain rename.
    const FileId to = c.sameParent ? from : (c.moveFolder ? x : y);
    ASSERT_EQ(Move(id, "renamed", to), 1);
    EXPECT_EQ(db.GetParent(id), to);
    EXPECT_EQ(db.GetNameText(id), L"renamed");
    EXPECT_EQ(db.GetSize(x), c.xAfter);
    EXPECT_EQ(db.GetSize(y), c.yAfter);
    EXPECT_EQ(db.GetSize(root), c.rootAfter);
    EXPECT_EQ(db.GetSize(id), c.moveFolder ? 7u : 10u) << "the row's own size stays";
  }
}

TEST_F(Rename, AFolderNeverMovesIntoItsOwnSubtree) {
  Build();
  RecordingResult& r = AddResult(kSortFilePath);
  const uint32_t refs = RefCount("y");
  // Both forms of the forbidden move: into a descendant, and into the folder itself.
  for (FileId target : {sub, y}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Move(y, "y2", target), 0);
    // Taking the boxes also empties the record, so the second round again counts exactly one.
    EXPECT_EQ(TakeBoxes(L"移动目录到自身子树内, 已拒绝本次移动"), 1u);
    EXPECT_EQ(db.GetParent(y), root);
    EXPECT_EQ(db.GetNameText(y), L"y");
  }
  // A refused move leaves no trace: "y2" is not stored with a reference, "y" keeps its count, and
  // the attached result gets no call at all.
  EXPECT_EQ(RefCount("y2"), 0u) << "no reference taken";
  EXPECT_EQ(RefCount("y"), refs);
  EXPECT_TRUE(r.calls.empty());
  EXPECT_EQ(Children(y), std::vector<FileId>{sub});
  // A file cannot become its own parent either.
  EXPECT_EQ(Move(f, "f", f), 0);
  EXPECT_EQ(db.GetParent(f), x);
}

TEST_F(Rename, DirectoryIndexEntryMovesOnlyWithANewNumber) {
  Build();
  // The before record says number 0 and the after record 0x103, yet the entry stays under 0x103,
  // because that is the number the row already has.
  ASSERT_EQ(Move(sub, "renamed", y), 1);
  EXPECT_EQ(db.FindDirByNumber("C:", 0x103), sub);
  // With a new number the old key must stop resolving, otherwise a lookup of 0x103 would still
  // give this folder.
  ASSERT_EQ(Move(sub, "renamed", y, 0x999), 1);
  EXPECT_EQ(db.FindDirByNumber("C:", 0x103), -1);
  EXPECT_EQ(db.FindDirByNumber("C:", 0x999), sub);
  EXPECT_EQ(db.GetFileNumber(sub), 0x999u);
}

TEST_F(Rename, NamesAreReferencedAndReleased) {
  Build();
  ASSERT_EQ(Move(f, "new-name", x), 1);
  // The row held the one reference to "f", so renaming it brings that count to zero.
  EXPECT_EQ(RefCount("f"), 0u);
  EXPECT_EQ(RefCount("new-name"), 1u);
  ASSERT_EQ(Move(f, "new-name", y), 1);
  EXPECT_EQ(RefCount("new-name"), 1u) << "the same name: one reference";
  EXPECT_EQ(Children(x), std::vector<FileId>{});
  EXPECT_EQ(Children(y), (std::vector<FileId>{f, sub}));
}

// Renaming y changes the path of each row below it, so a result sorted by path has to take those
// rows out under the old key and put them back under the new one.
TEST_F(Rename, PathSortedResultSeesTheDescendantsLeaveAndReturn) {
  Build();
  RecordingResult& byPath = AddResult(kSortFilePath);
  byPath.ids = {g, y};  // sub is not shown
  RecordingResult& byCount = AddResult(kSortSubtreeFiles);
  ASSERT_EQ(Move(y, "moved", root), 1);

  // sub gets the same pair of calls as g although the result does not show it. For g the key goes
  // from C:\y\sub\g to C:\moved\sub\g.
  for (FileId d : {sub, g}) {
    const auto out = byPath.Calls("OrderRemoveId", d);
    const auto in = byPath.Calls("OrderInsertId", d);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(in.size(), 1u);
    // `rfind(prefix, 0) == 0` means "starts with": it tries position 0 only.
    EXPECT_EQ(out[0].key.rfind("C:\\y\\", 0), 0u) << out[0].key;
    EXPECT_EQ(in[0].key.rfind("C:\\moved\\", 0), 0u) << in[0].key;
  }
  EXPECT_EQ(byPath.Calls("InsertChangedId"), (std::vector<HookCall>{{"InsertChangedId", g, "C:\\moved\\sub\\g", 0, true}}))
      << "rows that were not in the result are not added";
  // y was in the result too, but InsertChangedId is not called for it. The renamed row itself is
  // handed over by SyncFileChange, which has to come last, after its descendants are settled.
  EXPECT_EQ(byPath.ids, std::set<FileId>{g});
  ASSERT_FALSE(byPath.calls.empty());
  EXPECT_EQ(byPath.calls.back(), (HookCall{"SyncFileChange", y, "C:\\moved", kChangeMoved * 10 + 1, true}));
  EXPECT_TRUE(byCount.Calls("OrderRemoveId", root).empty()) << "same parent: no ancestor moves";
  EXPECT_TRUE(byCount.Calls("OrderRemoveId", g).empty()) << "counts do not depend on paths";
}

TEST_F(Rename, CountSortedResultSeesOldAndNewAncestors) {
  Build();
  RecordingResult& byCount = AddResult(kSortSubtreeFiles);
  // sub and y are left out on purpose: they still get their remove and insert calls, but must not
  // be in the set afterwards.
  byCount.ids = {x, root};
  ASSERT_EQ(Move(f, "f", sub), 1);
  // Old side x (1 -> 0), new side sub (1 -> 2), y (1 -> 2), root once (2 -> 2).
  struct Expect {
    FileId id;
    const char* before;
    const char* after;
  };
  // The remove call has to see the count before the move and the insert call the count after it.
  // Root is an ancestor on both sides and must be handled once, not once per side; its count stays
  // 2.
  for (const Expect& e : {Expect{x, "1", "0"}, Expect{sub, "1", "2"}, Expect{y, "1", "2"}, Expect{root, "2", "2"}}) {
    SCOPED_TRACE(e.id);
    const auto out = byCount.Calls("OrderRemoveId", e.id);
    const auto in = byCount.Calls("OrderInsertId", e.id);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(out[0].key, e.before);
    EXPECT_EQ(in[0].key, e.after);
  }
  EXPECT_EQ(byCount.ids, (std::set<FileId>{x, root}));
  EXPECT_EQ(byCount.calls.back().op, "SyncFileChange");
  EXPECT_EQ(byCount.calls.back().extra, kChangeMoved * 10);
}

TEST_F(Rename, AFileTurningIntoAFolderInPlaceMovesTheAncestorCounts) {
  Build();
  RecordingResult& byDirs = AddResult(kSortSubtreeDirs);
  // Name and parent stay the same; only the type and the directory bit change. That alone raises
  // the folder count of x from 0 to 1, so x needs a new sort key.
  ASSERT_EQ(RenameOrMoveFile(db, f, View("f"), x, kDirectoryType, kFile, kFolder, 0), 1);
  // Discards whatever boxes the change of kind recorded; this test checks only the counts.
  zem::TakeRecordedMessageBoxes();
  const auto out = byDirs.Calls("OrderRemoveId", x);
  const auto in = byDirs.Calls("OrderInsertId", x);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(out[0].key, "0");
  EXPECT_EQ(in[0].key, "1");
  EXPECT_EQ(db.IsDir(f), 1);
}

TEST_F(Rename, DirectoryBitMismatchesAreReportedAndTheRenameGoesOn) {
  Build();
  // The after record claims a folder while the type passed is 1 and the row is a file. The call
  // still returns 1.
  EXPECT_EQ(RenameOrMoveFile(db, f, View("f"), x, 1, kFile, kFolder, 0), 1);
  const auto boxes = zem::TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find(L"啊,重命名后,可能是目录->文件!"), std::wstring::npos);
  // This box sets the after record's directory bit (true) against the database row's (false).
  EXPECT_NE(boxes[1].text.find(L"啊,重命名,新文件.是否为目录:真\r\n数据库_是否为目录:假"), std::wstring::npos);
}

TEST_F(Rename, RatingAndTypeAreWrittenOtherFieldsStay) {
  Build();
  const uint64_t number = db.GetFileNumber(f);
  const double modified = db.GetModifyDate(f);
  // The after record repeats the row's own number, so type, rating and name are what changes. Size
  // and modify date are not arguments and must survive.
  EXPECT_EQ(RenameOrMoveFile(db, f, View("f.md"), x, 42, kFile, {number, 0x20}, 321), 1);
  EXPECT_EQ(db.GetFileType(f), 42);
  EXPECT_EQ(db.GetRating(f), 321);
  EXPECT_EQ(db.GetSize(f), 10u);
  EXPECT_EQ(db.GetModifyDate(f), modified);
  // An id outside the table is refused with 0.
  EXPECT_EQ(RenameOrMoveFile(db, 999999, View("z"), x, 1, kFile, kFile, 0), 0);
}

}  // namespace
