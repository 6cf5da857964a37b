// Column readers over the fixture table: every column of the rows that
// matter, feature masks, group and sort keys, FileContent and MD5 on real
// files, damage without boxes, and many workers at once. The disabled test
// at the end writes every reader value of every row for the SQLite oracle.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <variant>

#include "engine/database/names/name_extension.h"
#include "engine/sql/aggregates/sql_groupby_storage.h"
#include "engine/database/rows/db_support.h"
#include "engine/database/content/file_content.h"
#include "engine/database/orders/sort_keys.h"
#include "engine/foundation/message_box.h"
#include "engine/sql/run/sql_id_pass.h"
#include "engine/sql/run/sql_readers.h"
#include "engine/sql/tests/sql_fixture.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using namespace rg_Zemlok_SQL;
using namespace sqltest;
using Value = std::variant<int64_t, std::string>;

// Checks the readers that turn a row id and a column id into text, a number, a feature mask, a
// sort key or a group key. Most tests read the shared fixture through this accessor; those that
// need damaged chains, very deep folders or real files build their own table, which leaves the
// fixture's expected values intact. A host object supplies type names, content rules, file access
// and cancellation, and collects damage notes. Text values may point into reused buffers or own a
// block, so the helpers below copy them out and release them at once.
Fixture& F() { return SharedFixture(); }

// Passes -1 to use the column's usual buffer slot. The bytes are copied before the release,
// because releasing an owned value clears its data pointer.
std::string Text(const rg_WenJianShuJuKu& db, FileId id, int32_t column, const SqlRunHost* host = nullptr) {
  SqlTextValue v = SqlColumnTextValue(db, id, column, host, -1);
  std::string s = v.str();
  SqlReleaseColumnValue(v, column);
  return s;
}

Value Read(const rg_WenJianShuJuKu& db, FileId id, int32_t column) {
  if (SqlColumnIsText(column)) return Text(db, id, column);
  return SqlColumnIntValue(db, id, column);
}

// Text is quoted so that the number 0 and the text '0' never compare equal.
std::string Show(const Value& v) {
  return v.index() == 0 ? std::to_string(std::get<0>(v)) : "'" + std::get<1>(v) + "'";
}

TEST(SqlReaders, FixtureRowValues) {
  Fixture& f = F();
  const struct {
    FileId id;
    int32_t column;
    Value want;
  } cases[] = {
      {f.driveC, kColDepth, int64_t(0)},
      {f.driveC, kColParentID, int64_t(-1)},
      {f.driveC, kColParentName, ""},
      {f.driveC, kColParentPath, ""},
      {f.driveC, kColPath, "C:"},
      {f.driveC, kColRootDir, "C:"},
      {f.driveC, kColFName, "C:"},
      {f.driveC, kColIsDir, int64_t(1)},
      {f.driveC, kColFileType, "目录"},
      {f.docsA, kColParentPath, "C:\\Work\\docs"},
      {f.docsA, kColParentName, "docs"},
      {f.docsA, kColDepth, int64_t(3)},
      {f.docsA, kColRootDir, "C:"},
      {f.docsA, kColPath, "C:\\Work\\docs\\a.txt"},
      {f.docsA, kColFileType, "全部"},
      {f.work, kColParentPath, "C:"},
      {f.work, kColScore, int64_t(5)},
      {f.report, kColFNameNoExt, "report"},
      {f.report, kColExt, "docx"},
      {f.report, kColSize, int64_t(1) << 20},
      {f.report, kColModTime, kReportModified},
      {f.report, kColFattr, "A"},
      {f.tarGz, kColFNameNoExt, "report.tar"},
      {f.tarGz, kColExt, "gz"},
      {f.readme, kColFNameNoExt, "README"},
      {f.readme, kColExt, ""},
      {f.readme, kColFattr, "AR"},
      {f.gitignore, kColFNameNoExt, ""},
      {f.gitignore, kColExt, "gitignore"},
      {f.gitignore, kColFattr, "H"},
      {f.trailingDot, kColFNameNoExt, "trailing"},
      {f.trailingDot, kColExt, ""},
      {f.backupOld, kColFNameNoExt, "backup.old"},
      {f.backupOld, kColExt, ""},
      {f.backupOld, kColFattr, "D"},
      {f.backupOld, kColIsDir, int64_t(1)},
      {f.hiddenSystem, kColFattr, "ASH"},
      {f.reparse, kColFattr, "DU"},
      {f.compressed, kColFattr, "AC"},
      {f.minusOne, kColScore, int64_t(-1)},
      {f.chinese, kColFName, "报告.txt"},
      {f.chinese, kColExt, "txt"},
      {f.chinese, kColFNameNoExt, "报告"},
      {f.chinese, kColSize, int64_t(0)},
      {f.aliased, kColAlias, "别名文档"},
      {f.report, kColAlias, ""},
      {f.noTimes, kColModTime, int64_t(0)},
      {f.noTimes, kColCreateTime, int64_t(0)},
      {f.noTimes, kColAccessTime, int64_t(0)},
      {f.noTimes, kColFattr, ""},
      {f.report, kColID, int64_t(f.report)},
      {f.report, kColParentID, int64_t(f.work)},
      {f.report, kColFileNumber, int64_t(103)},
      {f.work, kColTreeFileCount, int64_t(10)},
      {f.work, kColTreeDirCount, int64_t(1)},
      {f.work, kColTreeItemCount, int64_t(11)},
      {f.work, kColChildFileCount, int64_t(9)},
      {f.work, kColChildDirCount, int64_t(1)},
      {f.report, kColTreeFileCount, int64_t(0)},
      {f.driveC, kColChildDirCount, int64_t(2)},  // Work, Link (Gone is deleted)
      {f.report, kColAnyParent, ""},
      // An ancestor slot deleted: the steps walked, no root, a cut path.
      {f.goneLeaf, kColDepth, int64_t(2)},
      {f.goneLeaf, kColRootDir, ""},
      {f.goneLeaf, kColPath, "Sub\\leaf.txt"},
      {f.goneLeaf, kColParentPath, "Sub"},
      {f.goneSub, kColParentName, ""},
      // Invalid rows.
      {f.gone, kColFName, ""},
      {f.gone, kColPath, ""},
      {f.gone, kColIsDir, int64_t(0)},
      {f.gone, kColFileType, "全部"},
      {9999, kColRootDir, ""},
      {-1, kColDepth, int64_t(0)},
      {-1, kColParentName, ""},
      // Integer column read as text and the reverse.
      {f.report, 0, int64_t(0)},
      {f.report, 28, int64_t(0)},
  };
  for (const auto& c : cases) {
    // Columns run from 1 to 27. The ids 0 and 28 lie just outside and go straight to the integer
    // reader, which must answer 0.
    const Value got = c.column >= 1 && c.column <= 27 ? Read(f.db, c.id, c.column) : SqlColumnIntValue(f.db, c.id, c.column);
    EXPECT_EQ(Show(got), Show(c.want)) << "row " << c.id << " column " << SqlColumnNameById(c.column);
  }
  // Asking for the wrong kind of value gives an empty text or 0, not a converted one: the size of
  // this row is 1048576, yet its text is empty.
  EXPECT_EQ(Text(f.db, f.report, kColSize), "");
  EXPECT_EQ(SqlColumnIntValue(f.db, f.report, kColPath), 0);
  // Lengths count UTF-8 bytes: two Chinese characters of 3 bytes each plus the 4 of \".txt\" make
  // 10.
  EXPECT_EQ(SqlColumnTextValue(f.db, f.chinese, kColFName, nullptr, -1).length, 10);
  // The table without the attribute field.
  EXPECT_EQ(Text(f.plain, f.plainFile, kColFattr), "");
  EXPECT_EQ(Text(f.plain, f.plainRoot, kColFattr), "");
  EXPECT_EQ(Text(f.plain, f.plainFile, kColPath), "E:\\note.md");
}

TEST(SqlReaders, FileTypeNamesFromTheHost) {
  Fixture& f = F();
  FakeHost host;
  EXPECT_EQ(Text(f.db, f.work, kColFileType, &host), "目录");
  // Folders look up their name under 255, while this file's type is looked up under 1.
  host.typeNames[255] = "文件夹";
  host.typeNames[1] = "文档";
  EXPECT_EQ(Text(f.db, f.work, kColFileType, &host), "文件夹");
  EXPECT_EQ(Text(f.db, f.report, kColFileType, &host), "文档");
  // An empty name from the host counts as none, so the built-in folder name comes back.
  host.typeNames[255] = "";
  EXPECT_EQ(Text(f.db, f.work, kColFileType, &host), "目录");
}

TEST(SqlReaders, BufferSlotsKeepEarlierValues) {
  Fixture& f = F();
  // Path (slot 0) and ParentPath read into slot 1 for one comparison.
  SqlTextValue path = SqlColumnTextValue(f.db, f.docsA, kColPath, nullptr, -1);
  // Path and ParentPath share slot 0 by default. Without the explicit slot 1 this read would
  // overwrite the path that is still in use.
  SqlTextValue parent = SqlColumnTextValue(f.db, f.backupA, kColParentPath, nullptr, 1);
  SqlTextValue attrs = SqlColumnTextValue(f.db, f.hiddenSystem, kColFattr, nullptr, -1);
  // The texts are compared only after all three reads, so that a reused buffer would show.
  EXPECT_EQ(path.str(), "C:\\Work\\docs\\a.txt");
  EXPECT_EQ(parent.str(), "D:\\Backup\\docs");
  EXPECT_EQ(attrs.str(), "ASH");
  // Name-store views need no buffer.
  SqlTextValue name = SqlColumnTextValue(f.db, f.report, kColFName, nullptr, -1);
  // Compares addresses, not text: the view must point straight at the stored name.
  EXPECT_EQ(name.data, f.db.GetNameView(f.report).bytes);
}

// The Ext of a name is decided in several places (the table, the reader,
// the name pass); one table of names keeps them in step.
TEST(SqlReaders, ExtensionRulesAgree) {
  const struct {
    const char* name;
    const char* ext;  // of a file
  } cases[] = {
      {"a.txt", "txt"}, {".gitignore", "gitignore"}, {"trailing.", ""}, {"README", ""}, {"a.tar.gz", "gz"},
      {"x.y.", ""},     {".", ""},                    {"..", ""},        {"报告.文本", "文本"}, {"a.b", "b"},
      {"long-name-document.verylongextension", "verylongextension"},
      // Names under 8 bytes, a dot first or doubled, an Ext of 8 bytes and more.
      {"ab.c", "c"},    {".a", "a"},                  {"a..b", "b"},     {"ab", ""},           {"abc.", ""},
      {"abcdefgh.x", "x"}, {"x.abcdefgh", "abcdefgh"}, {"x.abcdefghi", "abcdefghi"}, {"abcdefghijk", ""},
  };
  // A table of its own, since the test adds two rows for each name.
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  const FileId root = AddFixtureRow(db, {"C:", -1, true}, 1);
  uint64_t number = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FileId file = AddFixtureRow(db, {c.name, root, false}, number++);
    // The same name as a folder: its Ext must be empty even where the file's is not.
    const FileId folder = AddFixtureRow(db, {c.name, root, true}, number++);
    EXPECT_EQ(std::string(SqlExtensionOf(c.name)), c.ext);
    EXPECT_EQ(Text(db, file, kColExt), c.ext);
    EXPECT_EQ(Text(db, folder, kColExt), "");
    const auto stored = db.GetExtension(file);
    EXPECT_EQ(Str(stored.bytes, stored.length), c.ext);
    EXPECT_EQ(std::string(rg_Zemlok_ShuJuKu::NameExtension(c.name)), c.ext);
    // The scans' reading of a stored name's last 8 bytes, where it settles.
    const auto view = db.GetNameView(file);
    uint64_t packed = 0;
    // Returns the length of the Ext and packs its bytes into the integer, or returns a negative
    // number when the last 8 bytes cannot settle it.
    const int32_t tail = TailExtension(view.bytes, view.length, &packed);
    if (tail >= 0) {
      EXPECT_EQ(size_t(tail), std::strlen(c.ext));
      uint64_t want = 0;
      // Builds the expected packing in a zeroed integer, so \"txt\" is three bytes followed by
      // five zero bytes. The limit of 8 keeps a longer Ext from running past the integer.
      std::memcpy(&want, c.ext, std::min<size_t>(8, std::strlen(c.ext)));
      if (tail > 0) EXPECT_EQ(packed, want);
    } else {
      // A scan may leave a name undecided only outside 3 to 8 bytes: \"ab.c\" must be settled,
      // while \".\" or \"long-name-document.verylongextension\" need not be.
      EXPECT_TRUE(view.length > 8 || view.length < 3) << "names of 3 to 8 bytes are always settled";
    }
  }
}

// A path's mask is the union of the masks of its names and of the separators. FNameNoExt and Ext
// give the mask of the whole file name, not of their own part. Rows without a value, deleted rows,
// Size and Fattr give 0.
TEST(SqlReaders, TextFeatureMasks) {
  Fixture& f = F();
  auto mask = [](const char* s) { return zem::db::ComputeNameFeatureMask(s); };
  // Added once for any path, however many folders it has; even the bare drive, whose path holds no
  // backslash, carries it.
  const uint64_t sep = mask(":\\");
  const struct {
    FileId id;
    int32_t column;
    uint64_t want;
  } cases[] = {
      {f.report, kColFName, mask("report.docx")},
      {f.report, kColFNameNoExt, mask("report.docx")},
      {f.report, kColExt, mask("report.docx")},
      {f.docsA, kColParentName, mask("docs")},
      {f.docsA, kColParentPath, mask("docs") | mask("Work") | mask("C:") | sep},
      {f.docsA, kColPath, mask("a.txt") | mask("docs") | mask("Work") | mask("C:") | sep},
      {f.driveC, kColPath, mask("C:") | sep},
      {f.driveC, kColParentPath, 0},
      {f.driveC, kColParentName, 0},
      {f.aliased, kColAlias, mask("别名文档")},
      {f.report, kColAlias, 0},
      {f.backupA, kColRootDir, mask("D:")},
      {f.goneLeaf, kColRootDir, 0},
      {f.report, kColSize, 0},
      {f.report, kColFattr, 0},
      {f.gone, kColFName, 0},
      {f.gone, kColPath, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SqlColumnTextFeature(f.db, c.id, c.column), c.want)
        << "row " << c.id << " column " << SqlColumnNameById(c.column);
}

TEST(SqlReaders, GroupKeysAndTheirTexts) {
  Fixture& f = F();
  // Same-named files in different folders: different parent keys, same text.
  const int64_t k1 = SqlColumnGroupKey(f.db, f.docsA, kColParentName);
  // Both parents are called docs, but the key tells the folders apart, so grouping by ParentName
  // keeps them separate although they show the same text.
  const int64_t k2 = SqlColumnGroupKey(f.db, f.backupA, kColParentName);
  EXPECT_NE(k1, k2);
  EXPECT_EQ(SqlGroupKeyText(f.db, k1, kColParentName), "docs");
  EXPECT_EQ(SqlGroupKeyText(f.db, k2, kColParentName), "docs");
  EXPECT_EQ(SqlGroupKeyText(f.db, SqlColumnGroupKey(f.db, f.backupA, kColParentPath), kColParentPath),
            "D:\\Backup\\docs");
  // Same name: one name-store index.
  EXPECT_EQ(SqlColumnGroupKey(f.db, f.docsA, kColFName), SqlColumnGroupKey(f.db, f.backupA, kColFName));
  EXPECT_EQ(SqlGroupKeyText(f.db, SqlColumnGroupKey(f.db, f.docsA, kColFName), kColFName), "a.txt");
  // The key of RootDir is the id of the drive's row, which is why a drive id can be passed as a
  // key below.
  EXPECT_EQ(SqlColumnGroupKey(f.db, f.docsA, kColRootDir), f.driveC);
  EXPECT_EQ(SqlGroupKeyText(f.db, f.driveD, kColRootDir), "D:");
  // FileNumber has no group key of its own and gives -1. Its text is read by passing a row id in
  // place of the key, as the next check does.
  EXPECT_EQ(SqlColumnGroupKey(f.db, f.report, kColFileNumber), -1);
  EXPECT_EQ(SqlGroupKeyText(f.db, f.report, kColFileNumber), "103");
  EXPECT_EQ(SqlColumnGroupKey(f.db, f.report, kColExt), -1);
  EXPECT_EQ(SqlGroupKeyText(f.db, 5, kColExt), "");
}

// Name columns sort by the rank of a name, and the parent columns, ParentPath included, by the
// rank of the parent folder's name. A missing parent or alias gives -1. Columns without an integer
// key give 0, and so do invalid rows. The -1 of the Score case is the row's real value.
TEST(SqlReaders, SortKeys) {
  Fixture& f = F();
  using rg_Zemlok_ShuJuKu::GetNameRank;
  const struct {
    FileId id;
    int32_t column;
    int64_t want;
  } cases[] = {
      {f.report, kColFName, GetNameRank(f.db, f.report)},
      {f.docsA, kColParentName, GetNameRank(f.db, f.docs)},
      {f.docsA, kColAnyParent, GetNameRank(f.db, f.docs)},
      {f.docsA, kColParentPath, GetNameRank(f.db, f.docs)},
      {f.driveC, kColParentName, -1},
      {f.goneSub, kColParentPath, -1},
      {f.report, kColAlias, -1},
      {f.hiddenSystem, kColFattr, kA | kH | kS},
      {f.report, kColSize, 1 << 20},
      {f.minusOne, kColScore, -1},
      {f.docsA, kColDepth, 3},
      {f.work, kColTreeItemCount, 11},
      {f.report, kColID, f.report},
      {f.report, kColFileType, 0},
      {f.report, kColExt, 0},
      {f.report, kColPath, 0},
      {f.report, kColFileContent, 0},
      {f.report, kColRootDir, 0},
      {f.report, kColFNameNoExt, 0},
      {f.gone, kColFName, 0},
      {f.gone, kColSize, 0},
      {9999, kColID, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SqlColumnSortKey(f.db, c.id, c.column), c.want)
        << "row " << c.id << " column " << SqlColumnNameById(c.column);
  // A real rank is never negative here, so it cannot be mistaken for the -1 of a missing name.
  EXPECT_GE(SqlColumnSortKey(f.db, f.report, kColFName), 0);
  EXPECT_GE(SqlColumnSortKey(f.db, f.aliased, kColAlias), 0);
  EXPECT_NE(SqlColumnSortKey(f.db, f.report, kColFName), SqlColumnSortKey(f.db, f.tarGz, kColFName));
  // Equal names share a rank even in different folders, so a sort by FName sees these two rows as
  // equal.
  EXPECT_EQ(SqlColumnSortKey(f.db, f.docsA, kColFName), SqlColumnSortKey(f.db, f.backupA, kColFName));
}

TEST(SqlReaders, TextMd5) {
  // A text's MD5 is in upper case and an empty text gives an empty result. The MD5 of a file's
  // content differs on both points: it is in lower case, and an empty file has a digest.
  EXPECT_EQ(SqlTextMd5({"abc", 3, false}), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(SqlTextMd5({"", 0, false}), "");
  EXPECT_EQ(SqlTextMd5({nullptr, 0, false}), "");
  SqlTextValue v{"abc", 3, false};
  // The third member marks an owned block. It is false here, so nothing is released and the value
  // keeps its length, even for the FileContent column.
  EXPECT_FALSE(SqlReleaseColumnValue(v, kColFName));
  EXPECT_FALSE(SqlReleaseColumnValue(v, kColFileContent));  // not an owned block
  EXPECT_EQ(v.length, 3);
}

// A damaged chain (a parent id outside the table) gives empty or cut values
// and one note in the host's record, never a box.
TEST(SqlReaders, DamagedChainsShowNoBox) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  const FileId root = AddFixtureRow(db, {"C:", -1, true}, 1);
  const FileId folder = AddFixtureRow(db, {"dir", root, true}, 2);
  const FileId file = AddFixtureRow(db, {"f.txt", folder, false}, 3);
  // Done after the file was added, so the chain is whole while it is built and then breaks one
  // step above the file's folder.
  db.SetParent(folder, 1000000);
  zem::SetMessageBoxRecording(true);
  // Empties the record, so that boxes from earlier tests do not count in the check below.
  zem::TakeRecordedMessageBoxes();
  FakeHost host;
  EXPECT_EQ(Text(db, file, kColRootDir, &host), "");
  EXPECT_EQ(Text(db, file, kColPath, &host), "dir\\f.txt");
  EXPECT_EQ(Text(db, file, kColParentPath, &host), "dir");
  // Depth counts the parent links followed: from f.txt to dir, then from dir to 1000000. The link
  // out of the table counts, so the result is the same 2 as for the whole chain.
  EXPECT_EQ(SqlColumnIntValue(db, file, kColDepth), 2);
  EXPECT_EQ(SqlColumnTextFeature(db, file, kColPath) != 0, true);
  EXPECT_EQ(SqlColumnGroupKey(db, file, kColRootDir), -1);
  EXPECT_TRUE(zem::TakeRecordedMessageBoxes().empty());
  // Three reads met the damage, but the kind is a bit that is set once, so the mask holds just
  // this one.
  EXPECT_EQ(host.damage.Kinds(), uint32_t(kDamageParentOutOfRange));
  // The note names the row being read, not the folder that holds the bad parent id.
  EXPECT_EQ(host.damage.FirstId(), file);
  EXPECT_NE(SqlReadDamageMessage(host.damage).find(std::to_wstring(file)), std::wstring::npos);
  host.damage.Clear();
  EXPECT_TRUE(SqlReadDamageMessage(host.damage).empty());
}

TEST(SqlReaders, OverlongPathIsCutAndNoted) {
  rg_WenJianShuJuKu db;
  db.ResetFieldTable();
  FileId parent = AddFixtureRow(db, {"C:", -1, true}, 1);
  const std::string longName(250, 'n');
  // Each level adds 250 bytes and a separator, so the full path would be 2 + 450 * 251 = 112952
  // bytes, more than the path buffer holds.
  for (int i = 0; i < 450; ++i) parent = AddFixtureRow(db, {longName, parent, true}, uint64_t(2 + i));
  zem::SetMessageBoxRecording(true);
  zem::TakeRecordedMessageBoxes();
  FakeHost host;
  const std::string path = Text(db, parent, kColPath, &host);
  EXPECT_LE(path.size(), size_t(kSqlPathBufferBytes));
  // Names go in whole or not at all. One more level needs 251 bytes, so less than 252 bytes of the
  // buffer may stay unused.
  EXPECT_GT(path.size(), size_t(kSqlPathBufferBytes) - 252);
  // The path is filled from the row upwards, so the cut drops the folders near the drive and the
  // row's own name survives.
  EXPECT_EQ(path.substr(path.size() - 250), longName);
  EXPECT_EQ(host.damage.Kinds(), uint32_t(kDamagePathTooLong));
  EXPECT_TRUE(zem::TakeRecordedMessageBoxes().empty());
}

// ---------------------------------------------------------------- content

// Rows mirroring a real folder under the test's working folder (on T:).
struct ContentTree {
  // The rows must spell out the real location on disk, because content is opened by the path built
  // from the row chain. The constructor therefore adds one folder row for each part of the working
  // folder.
  ContentTree() {
    base = std::filesystem::current_path() / "sql_content";
    // Clears what an interrupted run may have left behind.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / ".git");
    rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& d = db;
    for (const wchar_t* field : {L"文件大小"}) d.AddField(field, L"");
    d.ResetFieldTable();
    // The folder chain of the working folder, drive first.
    FileId parent = -1;
    const std::string utf8 = zem::Utf16ToUtf8(base.wstring());
    size_t start = 0;
    // Splits at backslashes. For \"C:\\a\" it adds C: (0 to 2), then a (3 to 4); start then
    // becomes 5, past the length 4, and the loop ends. Each new row becomes the parent of the
    // next.
    while (start <= utf8.size()) {
      size_t end = utf8.find('\\', start);
      if (end == std::string::npos) end = utf8.size();
      if (end > start) parent = AddFixtureRow(db, {utf8.substr(start, end - start), parent, true}, 0);
      start = end + 1;
    }
    folder = parent;
    folderPath = utf8;
    git = AddFixtureRow(db, {".git", folder, true}, 0);
  }
  FileId AddFile(FileId in, const std::string& name, const std::string& bytes, const std::filesystem::path& dir) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a test reads it. The row gets the same byte count as its size.
    std::ofstream(dir / zem::Utf8ToUtf16(name), std::ios::binary) << bytes;
    return AddFixtureRow(db, {name, in, false, int64_t(bytes.size())}, 0);
  }
  ~ContentTree() {
    std::error_code ec;
    // The form with an error code does not throw, which matters in a destructor; a folder that
    // cannot be removed is left.
    std::filesystem::remove_all(base, ec);
  }
  std::filesystem::path base;
  rg_WenJianShuJuKu db;
  // The last folder of the chain, where the test files go, and its .git child, whose files the
  // content rules refuse.
  FileId folder = -1, git = -1;
  std::string folderPath;
};

TEST(SqlReaders, FileContentAndMd5) {
  ContentTree t;
  FakeHost host;
  ASSERT_TRUE(host.rules.SetJSON(L"{\"读取大小限制\": 1}"));  // 1 MiB
  const FileId abc = t.AddFile(t.folder, "abc.txt", "abc", t.base);
  // One byte over the limit; the file after it has exactly 1048576 bytes. The first reads as empty
  // and the second in full, so the limit itself is still allowed.
  const FileId over = t.AddFile(t.folder, "over.txt", std::string((1 << 20) + 1, 'x'), t.base);
  const FileId atLimit = t.AddFile(t.folder, "limit.txt", std::string(1 << 20, 'y'), t.base);
  const FileId empty = t.AddFile(t.folder, "empty.txt", "", t.base);
  // The content equals the folder's path, so a content read that disturbed the path buffer, or the
  // reverse, would show when the two are compared.
  const FileId own = t.AddFile(t.folder, "own.txt", t.folderPath, t.base);
  const FileId hidden = t.AddFile(t.git, "config.txt", "abc", t.base / ".git");
  const FileId chinese = t.AddFile(t.folder, "中文.txt", "内容", t.base);

  EXPECT_EQ(Text(t.db, abc, kColFileContent, &host), "abc");
  EXPECT_EQ(Text(t.db, over, kColFileContent, &host), "");
  EXPECT_EQ(Text(t.db, atLimit, kColFileContent, &host).size(), size_t(1) << 20);
  EXPECT_EQ(Text(t.db, empty, kColFileContent, &host), "");
  EXPECT_EQ(Text(t.db, chinese, kColFileContent, &host), "内容");
  EXPECT_EQ(Text(t.db, t.folder, kColFileContent, &host), "");
  EXPECT_EQ(Text(t.db, hidden, kColFileContent, &host), "");  // black list

  // A file whose content is its parent's path: ParentPath (slot 0) still
  // holds its value after FileContent was read.
  SqlTextValue parentPath = SqlColumnTextValue(t.db, own, kColParentPath, &host, -1);
  SqlTextValue content = SqlColumnTextValue(t.db, own, kColFileContent, &host, -1);
  // Content comes in a block of its own, so the caller has to release it; the release must come
  // after the last use of the text.
  EXPECT_TRUE(content.owned);
  EXPECT_EQ(parentPath.str(), t.folderPath);
  EXPECT_EQ(parentPath.str(), content.str());
  EXPECT_TRUE(SqlReleaseColumnValue(content, kColFileContent));
  EXPECT_EQ(content.data, nullptr);

  // MD5: lower case, no limit, but the black list holds.
  EXPECT_EQ(SqlFileContentMd5(t.db, abc, &host), "900150983cd24fb0d6963f7d28e17f72");
  // Only the length is checked: the file is over the size limit for content and still gets a full
  // digest of 32 digits.
  EXPECT_EQ(SqlFileContentMd5(t.db, over, &host).size(), 32u);
  EXPECT_EQ(SqlFileContentMd5(t.db, empty, &host), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(SqlFileContentMd5(t.db, hidden, &host), "");
  EXPECT_EQ(SqlFileContentMd5(t.db, t.folder, &host), "");
  // MD5 of a path that keeps slot 0 intact.
  SqlTextValue path = SqlColumnTextValue(t.db, abc, kColPath, &host, -1);
  const std::string before = path.str();
  // Hashing has to build the path of another file, and that must not touch the path value held
  // above.
  SqlFileContentMd5(t.db, own, &host);
  EXPECT_EQ(path.str(), before);

  // Once the host is cancelled, a file that was readable before gives an empty content and an
  // empty MD5. Without a host there is nothing to cancel, so the check answers false.
  host.cancelled = 1;
  EXPECT_TRUE(SqlContentCancelCheck(&host));
  EXPECT_FALSE(SqlContentCancelCheck(nullptr));
  EXPECT_EQ(Text(t.db, abc, kColFileContent, &host), "");
  EXPECT_EQ(SqlFileContentMd5(t.db, abc, &host), "");
}

// Serves content from memory and records each path opened, so a test can also prove that no file
// was touched.
class FilesHost : public FakeHost {
 public:
  rg_Zemlok_ShuJuKu::ContentFileSystem& ContentFiles() const override { return files; }
  // Mutable because ContentFiles is const but must hand out a file system that can be changed.
  mutable MemoryFiles files;
};

// Content is read only by the row's whole path from its drive root: a chain
// broken by a deleted ancestor, a parent outside the table or a path cut to
// the buffer gives no value and opens no file (a relative path would be read
// from the working folder).
TEST(SqlReaders, ContentNeedsThePathFromTheDriveRoot) {
  rg_WenJianShuJuKu db;
  db.AddField(L"文件大小", L"");
  db.ResetFieldTable();
  const FileId root = AddFixtureRow(db, {"C:", -1, true}, 1);
  const FileId gone = AddFixtureRow(db, {"Gone", root, true}, 2);
  const FileId sub = AddFixtureRow(db, {"Sub", gone, true}, 3);
  const FileId orphan = AddFixtureRow(db, {"leaf.txt", sub, false, 9}, 4);
  // The rows below were added while this folder still existed; freeing it leaves Sub with a parent
  // id whose row is gone.
  db.FreeRow(gone);
  const FileId lost = AddFixtureRow(db, {"lost", root, true}, 5);
  const FileId outside = AddFixtureRow(db, {"far.txt", lost, false, 9}, 6);
  db.SetParent(lost, 1000000);
  const FileId whole = AddFixtureRow(db, {"whole.txt", root, false, 9}, 7);
  FileId deep = root;
  const std::string longName(250, 'n');
  // As deep as in the overlong path test, so that the path of cut.txt does not fit in the buffer.
  for (int i = 0; i < 450; ++i) deep = AddFixtureRow(db, {longName, deep, true}, uint64_t(10 + i));
  const FileId cut = AddFixtureRow(db, {"cut.txt", deep, false, 9}, 9);

  FilesHost host;
  // Every relative form the old join could give.
  for (const char* path : {"Sub\\leaf.txt", "leaf.txt", "lost\\far.txt", "far.txt", "C:\\whole.txt"})
    host.files.files[path] = "SECRETXYZ";
  const struct {
    FileId id;
    const char* content;
  } cases[] = {
      {orphan, ""}, {outside, ""}, {cut, ""}, {whole, "SECRETXYZ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    host.files.opened.clear();
    EXPECT_EQ(Text(db, c.id, kColFileContent, &host), c.content);
    // The file system in memory gives \"md5:\" and the content in place of a real digest, which
    // shows which file was hashed.
    EXPECT_EQ(SqlFileContentMd5(db, c.id, &host), *c.content ? std::string("md5:") + c.content : "");
    if (*c.content) {
      // Two entries, one from the content read and one from the hash, both by the full path.
      EXPECT_EQ(host.files.opened, (std::vector<std::string>{"C:\\whole.txt", "C:\\whole.txt"}));
    } else {
      // The message is evaluated only when the check fails, so front() is not called on an empty
      // list.
      EXPECT_TRUE(host.files.opened.empty()) << host.files.opened.front();
    }
  }
  // The fixture's orphan the same way.
  host.files.opened.clear();
  EXPECT_EQ(Text(F().db, F().goneLeaf, kColFileContent, &host), "");
  EXPECT_EQ(SqlFileContentMd5(F().db, F().goneLeaf, &host), "");
  EXPECT_TRUE(host.files.opened.empty());
}

// ---------------------------------------------------------------- threads

std::string RowDump(const rg_WenJianShuJuKu& db, FileId id) {
  // Joins the value, feature mask, sort key and group key of all 27 columns into one string, so a
  // single comparison covers every reader for the row.
  std::string out;
  for (int32_t c = 1; c <= 27; ++c) {
    out += Show(Read(db, id, c)) + "|" + std::to_string(SqlColumnTextFeature(db, id, c)) + "|" +
           std::to_string(SqlColumnSortKey(db, id, c)) + "|" + std::to_string(SqlColumnGroupKey(db, id, c)) + ";";
  }
  return out;
}

TEST(SqlReaders, ManyWorkersReadTheSameValues) {
  Fixture& f = F();
  const int32_t rows = f.db.RowCount();
  std::vector<std::string> serial;
  // Read on one thread before the workers start, as the reference. Deleted rows are included,
  // since readers must answer for them too.
  for (FileId id = 0; id < rows; ++id) serial.push_back(RowDump(f.db, id));
  // Sized before the threads start. Each worker appends only to its own list, so no lock is
  // needed.
  std::vector<std::vector<std::string>> seen(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round)
        for (FileId id = 0; id < rows; ++id) {
          // Shifts each worker by three rows, so that different rows are read at the same time:
          // worker 2 starts at row 6 and wraps around at the end.
          const FileId row = (id + t * 3) % rows;
          const std::string dump = RowDump(f.db, row);
          // The first round stores every dump with its row id. Later rounds add an entry only when
          // a dump differs from the reference, so a list longer than the row count means a
          // difference.
          if (round == 0) seen[size_t(t)].push_back(std::to_string(row) + dump);
          else if (dump != serial[size_t(row)]) seen[size_t(t)].push_back("differs " + std::to_string(row));
        }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) {
    // Stops here on a wrong length, because the loop below indexes up to the row count. The
    // results are checked after the join, on the main thread.
    ASSERT_EQ(seen[size_t(t)].size(), size_t(rows)) << "thread " << t;
    for (FileId id = 0; id < rows; ++id) {
      const FileId row = (id + t * 3) % rows;
      EXPECT_EQ(seen[size_t(t)][size_t(id)], std::to_string(row) + serial[size_t(row)]);
    }
  }
}

// ---------------------------------------------------------------- oracle dump

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      // Six characters and the closing zero fit in these 8 bytes.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// Writes one JSON object per line for each valid row: first the stored fields, then under
// \"values\" what the readers make of them, so that the two can be compared elsewhere.
void DumpTable(std::ofstream& out, const char* table, const rg_WenJianShuJuKu& db) {
  for (FileId id = 0; id < db.RowCount(); ++id) {
    if (!db.IsIdValid(id)) continue;
    const auto name = db.GetNameView(id);
    const auto alias = db.GetAliasView(id);
    out << "{\"table\":" << JsonString(table) << ",\"id\":" << id << ",\"parent\":" << db.GetParent(id)
        << ",\"name\":" << JsonString(Str(name.bytes, name.length)) << ",\"type\":" << int(db.GetFileType(id))
        << ",\"size\":" << db.GetSize(id) << ",\"mtime\":" << db.GetModifyTime(id)
        << ",\"ctime\":" << db.GetCreateTime(id) << ",\"atime\":" << db.GetAccessTime(id)
        << ",\"rating\":" << db.GetRating(id) << ",\"attr\":" << db.GetAttributes(id)
        << ",\"number\":" << db.GetFileNumber(id) << ",\"alias\":" << JsonString(Str(alias.bytes, alias.length))
        << ",\"values\":{";
    for (int32_t c = 1; c <= 27; ++c) {
      if (c > 1) out << ",";
      out << JsonString(SqlColumnNameById(c)) << ":";
      const Value v = Read(db, id, c);
      // Numbers are written bare and texts quoted, which keeps the type of each column visible in
      // the output.
      if (v.index() == 0) out << std::get<0>(v);
      else out << JsonString(std::get<1>(v));
    }
    out << "}}\n";
  }
}

// Run by the oracle's fixture test (engine.sql.OracleDump), not by discovery.
TEST(SqlOracle, DISABLED_WriteFixtureRows) {
  std::ofstream out("sql_oracle_rows.jsonl", std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out.good());
  DumpTable(out, "main", F().db);
  DumpTable(out, "plain", F().plain);
  ASSERT_TRUE(out.good());
}

}  // namespace
