// The result view functions through the real engine, over the shared
// C-interface fixture tree: SQL readers against the JSON page, the order
// and id-list functions, the selection, run-time boosts applied by the
// search thread, and the file-type categories with their re-application
// after the filter table changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/tests/api_fixture.h"

namespace {

using apitest::ApiTree;
using zem::FileId;

// Adds one result object and the indexes to the shared tree. Tests in this fixture use r as the
// result under test and create further results themselves, destroying those before they end.
class ResultViewsApi : public ApiTree {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because engine() and e are used right after it.
    ApiTree::SetUp();
    // Path lookups and the name ranks of the boost reorder need the indexes a scan builds.
    ASSERT_EQ(engine().lock.WriteLock(), 1);
    // Both rebuilds happen under the write lock, and the lock is released before the first result
    // is created.
    engine().database.RebuildTreeIndexes();
    engine().database.NameStore().Sorted().Rebuild(true);
    engine().lock.WriteUnlock();
    r = zem_result_Create(e);
    ASSERT_NE(r, nullptr);
  }
  // Copies each name into its own string at once, so the list does not depend on how long the
  // pointer from zem_db_GetName stays valid.
  std::vector<std::string> Names(zem_result* res) {
    std::vector<std::string> out;
    for (FileId id : Ids(res)) out.push_back(zem_db_GetName(e, id));
    return out;
  }
  int LastError() { return zem_GetLastError(e); }
  // Call this before an operation whose error is checked; otherwise a 30 left by an earlier call
  // could pass for the new one.
  void ResetError() { engine().SetLastError(0); }
  zem_result* r = nullptr;
};

// ---- SQL readers ----

TEST_F(ResultViewsApi, SqlReadersAgreeWithTheJsonPage) {
  // The last argument of Run picks the kind of search. In these tests 2 goes with SQL text, 0 with
  // a plain search and -4 with a Lua program.
  ASSERT_TRUE(Run(r, "SELECT FName, Size FROM alltable WHERE FName LIKE '%.txt' ORDER BY Size DESC", 2));
  ASSERT_EQ(zem_result_GetSQLFieldCount(r), 2);
  // Named as the query wrote them (the parser folds unquoted names to lower case).
  const std::string name0 = zem_result_GetSQLFieldName(r, 0);
  const std::string name1 = zem_result_GetSQLFieldName(r, 1);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  auto lower = [](std::string t) {
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  EXPECT_EQ(lower(name0), "fname");
  EXPECT_EQ(lower(name1), "size");
  // Built from the names the reader gave, so the page is compared with the readers themselves and
  // not with one fixed letter case.
  const std::string fields = "\"字段\": [\"" + name0 + "\",\"" + name1 + "\"]";
  // Type 1 is a text column and 3 a 64-bit integer column; 0 is the answer for a column that does
  // not exist, as checked further down.
  EXPECT_EQ(zem_result_GetSQLFieldType(r, 0), 1);
  EXPECT_EQ(zem_result_GetSQLFieldType(r, 1), 3);
  const int rows = zem_result_GetSQLRowCount(r);
  ASSERT_EQ(rows, 5);
  ASSERT_EQ(zem_result_GetCount(r), rows);
  // Rows follow the ids; the page holds exactly what the cell readers give.
  std::string expected = "\"行\": [";
  // Starts at the largest value so the first row passes. From then on a size may equal the one
  // before it but not exceed it, which is what ORDER BY Size DESC promises.
  int64_t previous = INT64_MAX;
  for (int row = 0; row < rows; ++row) {
    const std::string name = zem_result_GetSQLTextValue(r, 0, row);
    const int64_t size = zem_result_GetSQLInt64Value(r, 1, row);
    EXPECT_EQ(name, zem_db_GetName(e, zem_result_GetFileId(r, row)));
    EXPECT_LE(size, previous);
    previous = size;
    // Rebuilds the page's row text cell by cell: two rows named a and b of sizes 9 and 4 would
    // give ["a",9],["b",4]. The names go in unescaped, which works while they hold no quotes or
    // backslashes.
    expected += (row ? ",[\"" : "[\"") + name + "\"," + std::to_string(size) + "]";
  }
  expected += "]";
  // A limit of 0 stands for the default page size, so the five rows all fit on this page.
  const std::string page = zem_result_GetSQLJson(r, 0, 0);
  EXPECT_NE(page.find(expected), std::string::npos) << page;
  EXPECT_NE(page.find(fields), std::string::npos) << page;
  EXPECT_NE(page.find("\"类型\": [1,3]"), std::string::npos) << page;
  EXPECT_NE(page.find("\"总数量\": 5"), std::string::npos) << page;
  // Starting at row 9 of 5 gives an empty page, yet the total still counts the whole output, so a
  // caller can page back.
  const std::string beyond = zem_result_GetSQLJson(r, 9, 2);
  EXPECT_NE(beyond.find("\"行\": []"), std::string::npos) << beyond;
  EXPECT_NE(beyond.find("\"总数量\": 5"), std::string::npos) << beyond;

  EXPECT_EQ(zem_result_GetSQLSortColumnCount(r), 1);
  // Compared exactly, unlike the output names above, which are compared in lower case.
  EXPECT_STREQ(zem_result_GetSQLSortColumnName(r, 0), "Size");
  EXPECT_EQ(zem_result_GetSQLSortDescending(r, 0), 1);
  EXPECT_EQ(zem_result_IsSQLAggregate(r), 0);
  EXPECT_EQ(zem_result_GetSQLGroupCount(r), 0);
  EXPECT_EQ(zem_result_GetSQLErrorPosition(r), -1);
  EXPECT_STREQ(zem_result_GetSQLErrorMessage(r), "");
  // Cells of the other type and outside the output read as the empty values.
  EXPECT_STREQ(zem_result_GetSQLTextValue(r, 1, 0), "");
  EXPECT_EQ(zem_result_GetSQLInt64Value(r, 0, 0), 0);
  EXPECT_STREQ(zem_result_GetSQLTextValue(r, 2, 0), "");
  EXPECT_STREQ(zem_result_GetSQLTextValue(r, 0, rows), "");
  EXPECT_STREQ(zem_result_GetSQLFieldName(r, -1), "");
  EXPECT_EQ(zem_result_GetSQLFieldType(r, 7), 0);
  // Ids read as -1 when there is nothing to give, while missing texts read as "" and missing
  // numbers as 0.
  EXPECT_EQ(zem_result_GetSQLGroupMemberId(r, 0, 0), -1);

  // A plain search empties the SQL output again.
  ASSERT_TRUE(Run(r, "txt", 0));
  // The column list and sort list of the SELECT must not survive into a result whose ids came from
  // a different kind of search.
  EXPECT_EQ(zem_result_GetSQLFieldCount(r), 0);
  EXPECT_EQ(zem_result_GetSQLSortColumnCount(r), 0);
}

TEST_F(ResultViewsApi, SqlGroupsAndErrors) {
  ASSERT_TRUE(Run(r, "SELECT Ext, COUNT(*) FROM alltable WHERE IsDir = 0 GROUP BY Ext", 2));
  EXPECT_EQ(zem_result_IsSQLAggregate(r), 1);
  const int groups = zem_result_GetSQLGroupCount(r);
  // At least two groups are needed, because the page further down starts at group 1.
  ASSERT_GT(groups, 1);
  std::vector<FileId> members;
  bool sawTxt = false;
  for (int g = 0; g < groups; ++g) {
    // The count stored for a group must match its member list, and index n, one past the last
    // member, must read as -1. The ids of the groups are gathered for the comparison below.
    const int n = zem_result_GetSQLGroupMemberCount(r, g);
    EXPECT_EQ(zem_result_GetSQLGroupCountValue(r, g), n) << g;
    EXPECT_EQ(zem_result_GetSQLGroupMemberId(r, g, n), -1);
    for (int k = 0; k < n; ++k) members.push_back(zem_result_GetSQLGroupMemberId(r, g, k));
    if (std::string(zem_result_GetSQLGroupKeyText(r, g)) == "txt") {
      sawTxt = true;
      EXPECT_EQ(n, 5);
    }
  }
  EXPECT_TRUE(sawTxt);
  // The groups hold every file the same WHERE finds, each once, except the
  // files without an extension: an empty single text key joins no group.
  zem_result* plain = zem_result_Create(e);
  // The same WHERE without grouping supplies the reference ids through a separate result, so the
  // groups in r stay readable.
  ASSERT_TRUE(Run(plain, "SELECT * FROM alltable WHERE IsDir = 0", 2));
  std::vector<FileId> expected;
  for (FileId id : Ids(plain))
    if (id != Id("C:\\README") && id != Id("C:\\x.")) expected.push_back(id);
  zem_result_Destroy(plain);
  // Guards the comparison: without it, two equally empty lists would pass.
  ASSERT_EQ(expected.size(), 7u);
  // Group order and row order differ, so both lists are sorted. They are vectors and not sets, so
  // a file that sat in two groups would make the lengths differ.
  std::sort(members.begin(), members.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(members, expected);
  // Valid statistic indexes run from 0 to 21. That is why 22 and -1 serve below as the values just
  // outside the range.
  EXPECT_EQ(zem_result_GetSQLGroupStatCount(r), 22);
  EXPECT_STREQ(zem_result_GetSQLGroupStatName(r, 0), "itemCount");
  EXPECT_STREQ(zem_result_GetSQLGroupStatName(r, 21), "compressedOrEncryptedCount");
  EXPECT_STREQ(zem_result_GetSQLGroupStatName(r, 22), "");
  EXPECT_EQ(zem_result_IsSQLGroupStatEnabled(r, 0), 1);
  EXPECT_EQ(zem_result_IsSQLGroupStatEnabled(r, 22), 0);
  EXPECT_EQ(zem_result_IsSQLGroupStatEnabled(r, -1), 0);
  EXPECT_EQ(zem_result_GetSQLGroupCount(r), groups);
  // One group from position 1 is asked for, but the total still reports the full number of groups
  // and not the size of the page.
  const std::string page = zem_result_GetSQLJson(r, 1, 1);
  EXPECT_NE(page.find("\"分组\": [{"), std::string::npos) << page;
  EXPECT_NE(page.find("\"总数量\": " + std::to_string(groups)), std::string::npos) << page;
  EXPECT_NE(page.find("\"聚合\": true"), std::string::npos) << page;

  // A query that does not compile: the error and where it is.
  ASSERT_TRUE(Run(r, "SELECT FName FROM alltable WHERE", 2));
  EXPECT_STRNE(zem_result_GetSQLErrorMessage(r), "");
  EXPECT_GE(zem_result_GetSQLErrorPosition(r), 0);
}

// ---- Order and id-list functions ----

TEST_F(ResultViewsApi, SortFieldNamesAndDirections) {
  // The pair (name, ascending) is what is set and (field, way) what is read back. A 5 is kept for
  // 修改时间 but becomes 1 for 文件名, so the stored way depends on the field. The last case leaves 文件名
  // with way 0, and the loop over bad names below relies on that state.
  struct Case {
    const char* name;
    int ascending;
    const char* field;
    int way;
  } cases[] = {{"文件大小", 1, "文件大小", 1}, {"文件名", 1, "文件名", 1}, {"文件名", 5, "文件名", 1},
               {"修改时间", 5, "修改时间", 5}, {"文件名", 0, "文件名", 0}};
  for (const Case& c : cases) {
    zem_result_SetSortField(r, c.name, c.ascending);
    EXPECT_STREQ(zem_result_GetSortField(r), c.field) << c.name << " " << c.ascending;
    EXPECT_EQ(zem_result_GetSortway(r), c.way) << c.name << " " << c.ascending;
  }
  // Names that are not exact field names change nothing.
  for (const char* bad : {"文件名 ", "FName", "1", static_cast<const char*>(nullptr)}) {
    // Cleared on each round, so that the 30 below belongs to this name and not to the one before
    // it.
    ResetError();
    zem_result_SetSortField(r, bad, 1);
    EXPECT_EQ(LastError(), 30) << (bad ? bad : "null");
    // The rejected call asked for way 1, so a way still at 0 shows that neither half of the
    // setting was touched.
    EXPECT_STREQ(zem_result_GetSortField(r), "文件名");
    EXPECT_EQ(zem_result_GetSortway(r), 0);
  }
  // Searches come out in the order: by size ascending, folders of equal size aside.
  zem_result_SetSortField(r, "文件大小", 1);
  ASSERT_TRUE(Run(r, "txt", 0));
  // The full list is compared in order. The sort field was set before the search and is applied
  // when the ids are produced.
  EXPECT_EQ(Names(r), (std::vector<std::string>{"d.txt", "s1.txt", "file.txt", "f1.txt", "f2.txt"}));
  const std::string all = zem_result_GetAllSortFieldArray(r);
  // rfind with position 0 can only match at the very start, so this is a prefix test: the list
  // must open with these three names.
  EXPECT_EQ(all.rfind("[\"文件评分\",\"文件名\",\"文件夹\"", 0), 0u) << all;
  // The closing bracket is part of the searched text, which pins this name as the last entry.
  EXPECT_NE(all.find("\"直接子目录数\"]"), std::string::npos) << all;
}

TEST_F(ResultViewsApi, PositionsRemovalReplacementAndSettings) {
  ASSERT_TRUE(Run(r, "txt", 0));
  const std::vector<FileId> ids = Ids(r);
  // Asserted and not just expected, because the code below indexes up to ids[4].
  ASSERT_EQ(ids.size(), 5u);
  // GetFileIdIndex is the inverse of GetFileId: an id gives its row, and an id outside the result
  // gives -1.
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(zem_result_GetFileIdIndex(r, ids[i]), int(i));
  EXPECT_EQ(zem_result_GetFileIdIndex(r, Id("C:\\README")), -1);
  // Removing a selected id takes it out of the selection too.
  ASSERT_EQ(zem_result_SelectAdd(r, ids[1]), 1);
  ASSERT_EQ(zem_result_SelectAdd(r, ids[2]), 1);
  // Only the third entry is in the result. The negative id and the one the result does not hold
  // are passed over, so the call reports 1 removal out of 3 entries.
  int remove[] = {-1, 100000, ids[1]};
  EXPECT_EQ(zem_result_RemoveFileId(r, remove, 3), 1);
  EXPECT_EQ(zem_result_GetCount(r), 4);
  EXPECT_EQ(zem_result_IsSelected(r, ids[1]), 0);
  // Two ids were selected and one was removed with its row, so ids[2] is the one left.
  EXPECT_EQ(zem_result_GetSelectedCount(r), 1);
  // Replacement in any order, each live id once; the position search falls back to a scan.
  int reset[] = {ids[4], ids[0], ids[4], -1, ids[3]};
  // Five entries go in and three are stored: the second ids[4] is a duplicate and -1 is no file.
  // The first occurrence decides the place, which gives ids[4], ids[0], ids[3].
  EXPECT_EQ(zem_result_ResetFileId(r, reset, 5), 3);
  EXPECT_EQ(Ids(r), (std::vector<FileId>{ids[4], ids[0], ids[3]}));
  EXPECT_EQ(zem_result_GetFileIdIndex(r, ids[3]), 2);
  // ids[2] was still selected before this, so replacing the list also empties the selection.
  EXPECT_EQ(zem_result_GetSelectedCount(r), 0);
  ResetError();
  // A null array with a count above zero is reported as error 30. The result ends up empty, as it
  // does with a count of 0.
  EXPECT_EQ(zem_result_ResetFileId(r, nullptr, 1), 0);
  EXPECT_EQ(LastError(), 30);
  EXPECT_EQ(zem_result_ResetFileId(r, nullptr, 0), 0);
  EXPECT_EQ(zem_result_GetCount(r), 0);
  // A null array clears the result.
  ASSERT_EQ(zem_result_ResetFileId(r, reset, 5), 3);
  // The return value is 0 although three rows disappear, so it cannot be used to tell whether the
  // result was cleared. The count passed along does not matter here.
  EXPECT_EQ(zem_result_RemoveFileId(r, nullptr, 5), 0);
  EXPECT_EQ(zem_result_GetCount(r), 0);
  ASSERT_EQ(zem_result_ResetFileId(r, reset, 5), 3);
  EXPECT_EQ(zem_result_Clear(r, 1), 1);
  EXPECT_EQ(zem_result_GetCount(r), 0);

  // 0 asks for the default of 1024; other values are held between 64 and 8192. So 10 and -5 are
  // raised to 64, and 9000 is cut to 8192. The setter returns the stored value, not the one passed
  // in.
  struct Limit {
    int in, stored;
  } limits[] = {{0, 1024}, {10, 64}, {-5, 64}, {64, 64}, {5000, 5000}, {8192, 8192}, {9000, 8192}};
  for (const Limit& l : limits) {
    EXPECT_EQ(zem_result_SetSnippetLimit(r, l.in), l.stored) << l.in;
    EXPECT_EQ(zem_result_GetSnippetLimit(r), l.stored) << l.in;
  }
  // A new result starts at 1. The setter returns 1 for success and not the value it stored, which
  // is why 2 is read back separately.
  EXPECT_EQ(zem_result_IsSyncFileChange(r), 1);
  EXPECT_EQ(zem_result_SetSyncFileChange(r, 2), 1);
  EXPECT_EQ(zem_result_IsSyncFileChange(r), 2);
}

TEST_F(ResultViewsApi, LuaProgramColumnsAndStatistics) {
  EXPECT_STREQ(zem_result_GetLuaKeyArray(r), "[]");
  const FileId f1 = Id("C:\\dir\\f1.txt"), f2 = Id("C:\\dir\\f2.txt");
  // GetKeyIndex makes a number column and GetTextKeyIndex a text column, and SetValue then writes
  // one cell by column and file id. The real ids are pasted into the program text. The returned
  // list becomes the rows of the result. The second file gets no 标签 on purpose.
  const std::string program = "local v = output.GetKeyIndex('视频数量')\n"
                              "local t = output.GetTextKeyIndex('标签')\n"
                              "output.SetValue(v, " + std::to_string(f1) + ", 12)\n"
                              "output.SetValue(t, " + std::to_string(f1) + ", 'windows')\n"
                              "output.SetValue(v, " + std::to_string(f2) + ", -7)\n"
                              "return {" + std::to_string(f1) + ", " + std::to_string(f2) + "}";
  ASSERT_TRUE(Run(r, program.c_str(), -4));
  ASSERT_EQ(zem_result_GetCount(r), 2);
  // Columns are listed in the order the program asked for them, each with its type.
  EXPECT_STREQ(zem_result_GetLuaKeyArray(r),
               "[{\"主键\": \"视频数量\",\"类型\": \"数值\"},{\"主键\": \"标签\",\"类型\": \"文本\"}]");
  EXPECT_STREQ(zem_result_GetLuaStats(r, f1), "视频数量:12 标签:windows");
  // An unwritten cell is left out altogether instead of being shown empty, so f2 has a number part
  // and no 标签 part.
  EXPECT_STREQ(zem_result_GetLuaStats(r, f2), "视频数量:-7");
  EXPECT_STREQ(zem_result_GetLuaStats(r, Id("C:\\README")), "");
  EXPECT_EQ(zem_result_GetLuaNumber(r, "视频数量", f1), 12);
  EXPECT_STREQ(zem_result_GetLuaText(r, "标签", f1), "windows");
  EXPECT_EQ(zem_result_GetLuaNumber(r, "标签", f1), 0);  // a text cell
  // This call tells a written cell from a missing one. GetLuaNumber cannot, since 0 may be a
  // stored value, a text cell, an unknown key or a bad id.
  EXPECT_EQ(zem_result_IsLuaValueWritten(r, "标签", f1), 1);
  EXPECT_EQ(zem_result_IsLuaValueWritten(r, "标签", f2), 0);
  EXPECT_EQ(zem_result_GetLuaNumber(r, nullptr, f1), 0);
  EXPECT_EQ(zem_result_GetLuaNumber(r, "视频数量", -1), 0);
}

// ---- Selection ----

TEST_F(ResultViewsApi, SelectionFollowsTheResultOrder) {
  ASSERT_TRUE(Run(r, "txt", 0));
  const std::vector<FileId> ids = Ids(r);
  ASSERT_EQ(ids.size(), 5u);
  EXPECT_EQ(zem_result_SelectAdd(r, -1), 0);
  // Selected out of order, and one id that is not in the result.
  for (int p : {4, 0, 2}) EXPECT_EQ(zem_result_SelectAdd(r, ids[size_t(p)]), 1);
  // Adding an id twice returns 0 and does not count it again.
  EXPECT_EQ(zem_result_SelectAdd(r, ids[0]), 0);
  // Being in the result is not required for selection: the id is accepted and counted, though it
  // will never be copied.
  EXPECT_EQ(zem_result_SelectAdd(r, Id("C:\\README")), 1);
  // Far past the slot count: counted, never copied, and the copy's marks do not span to it.
  EXPECT_EQ(zem_result_SelectAdd(r, 2147483647), 1);
  // Three ids from the result plus two outside it. The count may therefore be larger than the
  // number of ids a copy delivers, here 5 against 3.
  EXPECT_EQ(zem_result_GetSelectedCount(r), 5);
  struct Copy {
    int capacity;
    std::vector<FileId> expected;
  } copies[] = {{10, {ids[0], ids[2], ids[4]}}, {2, {ids[0], ids[2]}}, {1, {ids[0]}}};
  for (const Copy& c : copies) {
    // Filled with -9, which is no id, so an entry counted but not written would fail the
    // comparison. The vector is then cut to the returned count, with negatives held at 0 because a
    // negative size would turn into a huge one.
    std::vector<FileId> out(size_t(c.capacity), -9);
    const int n = zem_result_CopySelectedFileId(r, out.data(), c.capacity);
    out.resize(size_t(std::max(n, 0)));
    EXPECT_EQ(out, c.expected) << c.capacity;
  }
  // A valid target, so that the capacity is the only thing wrong in the calls that use it.
  int one = 0;
  for (int capacity : {0, -3}) {
    ResetError();
    EXPECT_EQ(zem_result_CopySelectedFileId(r, &one, capacity), 0);
    EXPECT_EQ(LastError(), 30);
  }
  ResetError();
  EXPECT_EQ(zem_result_CopySelectedFileId(r, nullptr, 5), 0);
  EXPECT_EQ(LastError(), 30);
  EXPECT_EQ(zem_result_IsSelectedByIndex(r, 0), 1);
  EXPECT_EQ(zem_result_IsSelectedByIndex(r, 1), 0);
  // The result has five rows, so index 5 is the first one past the end.
  EXPECT_EQ(zem_result_IsSelectedByIndex(r, 5), 0);
  EXPECT_EQ(zem_result_IsSelectedByIndex(r, -1), 0);
  EXPECT_EQ(zem_result_IsSelected(r, -1), 0);
  // Removing the middle one keeps the others in their order.
  EXPECT_EQ(zem_result_SelectRemove(r, ids[0]), 1);
  // ids[0] was the second of the adds 4, 0, 2, hence the middle one. A second removal finds
  // nothing and returns 0.
  EXPECT_EQ(zem_result_SelectRemove(r, ids[0]), 0);
  EXPECT_EQ(zem_result_IsSelected(r, ids[4]), 1);
  EXPECT_EQ(zem_result_IsSelected(r, ids[2]), 1);
  EXPECT_EQ(zem_result_GetSelectedCount(r), 4);
  EXPECT_EQ(zem_result_SelectAll(r), 1);
  // The count was 4, two of them ids outside the result. It is now exactly the five rows, so
  // SelectAll replaces the selection and does not add to it.
  EXPECT_EQ(zem_result_GetSelectedCount(r), 5);
  std::vector<FileId> out(8, -9);
  // The capacity of 8 is larger than needed; the returned count trims the unused -9 entries before
  // the comparison.
  out.resize(size_t(zem_result_CopySelectedFileId(r, out.data(), 8)));
  EXPECT_EQ(out, ids);
  zem_result_SelectClear(r);
  EXPECT_EQ(zem_result_GetSelectedCount(r), 0);
  // A new search starts without a selection.
  ASSERT_EQ(zem_result_SelectAdd(r, ids[0]), 1);
  ASSERT_TRUE(Run(r, "txt", 0));
  EXPECT_EQ(zem_result_GetSelectedCount(r), 0);

  int value = 0;
  // Null until set. The pointer comes back unchanged, and the test compares it without reading
  // through it.
  EXPECT_EQ(zem_result_GetUserValue(r), nullptr);
  zem_result_SetUserValue(r, &value);
  EXPECT_EQ(zem_result_GetUserValue(r), &value);
}

// ---- Boosts ----

TEST_F(ResultViewsApi, BoostRulesContract) {
  // The order of the cases matters. Path and extension rules draw their ids from one counter, and
  // a rejected rule uses none, so the three accepted cases get 0, 1 and 2. Among the scores, 0,
  // 65536 and 131072 are refused while 65537 and -5 pass: a multiple of 65536 is no usable score.
  struct Case {
    bool path;
    const char* text;
    int score;
    int id;
    int error;
  } cases[] = {{true, "C:\\dir", 0, -1, 30},  {true, "C:\\dir", 65536, -1, 30}, {true, nullptr, 5, -1, 30},
               {false, nullptr, 5, -1, 30},   {true, "C:\\dir", 65537, 0, 0},   {false, "txt", -5, 1, 0},
               {false, "gz", 131072, -1, 30}, {true, "C:/dir", 3, 2, 0}};
  for (const Case& c : cases) {
    ResetError();
    EXPECT_EQ(c.path ? zem_result_AddBoostPath(r, c.text, c.score) : zem_result_AddBoostExt(r, c.text, c.score),
              c.id)
        << (c.text ? c.text : "null") << " " << c.score;
    // Accepted rules must leave the error at 0 as well, which only means something because it was
    // reset just before.
    EXPECT_EQ(LastError(), c.error) << (c.text ? c.text : "null") << " " << c.score;
  }
  // Without a result there is nothing to attach a rule to, and -1 is returned as for a rejected
  // rule.
  EXPECT_EQ(zem_result_AddBoostPath(nullptr, "C:\\dir", 5), -1);
  EXPECT_EQ(zem_result_AddBoostExt(nullptr, "txt", 5), -1);
}

TEST_F(ResultViewsApi, BoostsReorderSearchesSortedByScore) {
  zem_result* plain = zem_result_Create(e);
  ASSERT_NE(plain, nullptr);
  // Boosts act only in this order, so the test first makes sure that a new result starts with it.
  ASSERT_STREQ(zem_result_GetSortField(r), "文件评分");
  // Every name holding "t": the gz archive, the .txt files and .gitignore.
  ASSERT_TRUE(Run(plain, "t", 0));
  const std::vector<std::string> unboosted = Names(plain);
  // The slices below use fixed positions, so the number of rows has to be exactly 7.
  ASSERT_EQ(unboosted.size(), 7u);

  // Written in upper case, yet it reaches a.tar.gz. Extensions match regardless of case, unlike
  // the paths, where c:\DIR reaches nothing.
  ASSERT_EQ(zem_result_AddBoostExt(r, "GZ", 300), 0);
  ASSERT_EQ(zem_result_AddBoostPath(r, "C:\\dir", 200), 1);
  // Rules add up for a file. A .txt below C:\dir gets 200 - 50 = 150, one elsewhere only -50, and
  // .gitignore matches no rule and stays at 0.
  ASSERT_EQ(zem_result_AddBoostExt(r, "txt", -50), 2);
  ASSERT_EQ(zem_result_AddBoostPath(r, "c:\\DIR", 1000), 3);  // other case: reaches nothing
  ASSERT_TRUE(Run(r, "t", 0));
  const std::vector<std::string> boosted = Names(r);
  ASSERT_EQ(boosted.size(), 7u);
  // 300, then the folder's files at 150 (s1.txt deeper down too), .gitignore at 0, the other .txt at -50.
  EXPECT_EQ(boosted[0], "a.tar.gz");
  // Rows 1 to 3 share the score 150. They are sorted before the comparison because the test fixes
  // which files are in the block, not their order within it.
  std::vector<std::string> inDir(boosted.begin() + 1, boosted.begin() + 4);
  std::sort(inDir.begin(), inDir.end());
  EXPECT_EQ(inDir, (std::vector<std::string>{"f1.txt", "f2.txt", "s1.txt"}));
  EXPECT_EQ(boosted[4], ".gitignore");
  // The last two rows tie at -50 and are compared the same way. Together the blocks account for 1
  // + 3 + 1 + 2 = 7 rows.
  std::vector<std::string> last(boosted.begin() + 5, boosted.end());
  std::sort(last.begin(), last.end());
  EXPECT_EQ(last, (std::vector<std::string>{"d.txt", "file.txt"}));
  // The rules outlive searches and clears; the order's own patches still find the ids.
  EXPECT_EQ(zem_result_Clear(r, 0), 1);
  ASSERT_TRUE(Run(r, "t", 0));
  EXPECT_EQ(Names(r), boosted);
  // The boost moved this file to the front, so looking up its position shows that the lookup
  // follows the reordered list.
  const FileId moved = zem_result_GetFileId(r, 0);
  EXPECT_EQ(zem_result_GetFileIdIndex(r, moved), 0);

  // Sorted by name, or an SQL search: the rules change nothing.
  for (zem_result* res : {r, plain}) zem_result_SetSortField(res, "文件名", 1);
  ASSERT_TRUE(Run(r, "t", 0));
  ASSERT_TRUE(Run(plain, "t", 0));
  EXPECT_EQ(Names(r), Names(plain));
  // Back to the score order, so that the SQL searches below are unaffected by the rules because
  // they are SQL and not because of a name sort.
  for (zem_result* res : {r, plain}) zem_result_SetSortField(res, "文件评分", 0);
  const char* sql = "SELECT * FROM alltable WHERE FName LIKE '%t%'";
  ASSERT_TRUE(Run(r, sql, 2));
  ASSERT_TRUE(Run(plain, sql, 2));
  EXPECT_EQ(Names(r), Names(plain));
  zem_result_Destroy(plain);
}

// ---- File-type categories ----

TEST_F(ResultViewsApi, CategoryTextsThroughTheEngine) {
  struct Case {
    const char* text;
    const char* readBack;
  } cases[] = {{nullptr, "[\"全部\"]"},
               {"", "[\"全部\"]"},
               {"[]", "[\"全部\"]"},
               {"[\"x\"]", "[\"全部\"]"},
               {"[\"文档\",\"图片\"]", "[\"文档\",\"图片\"]"},
               {"[\"图片\",\"文档\",\"文档\"]", "[\"文档\",\"图片\"]"},
               {"文档", "[\"文档\"]"},
               {"[80]", "[\"全部\"]"},
               {"[\"目录\"]", "[\"文件夹\"]"},
               {"文件夹", "[\"文件夹\"]"}};
  // Read before anything was set: a new result admits all types.
  EXPECT_STREQ(zem_result_GetSelectedFilter(r), "[\"全部\"]");
  for (const Case& c : cases) {
    // Unknown names are not an error. The call still returns 1 and the selection falls back to 全部.
    EXPECT_EQ(zem_result_SetSelectedFilter(r, c.text), 1) << (c.text ? c.text : "null");
    EXPECT_STREQ(zem_result_GetSelectedFilter(r), c.readBack) << (c.text ? c.text : "null");
  }
  const std::string all = zem_result_GetAllFilter(r);
  size_t objects = 0;
  // Each category object holds the key 名称 once, so counting the key counts the objects. The next
  // search starts one character later, or it would find the same place forever.
  for (size_t p = all.find("\"名称\""); p != std::string::npos; p = all.find("\"名称\"", p + 1)) ++objects;
  EXPECT_EQ(objects, 10u) << all;
  EXPECT_LT(all.find("\"全部\""), all.find("\"压缩包\"")) << all;
  // The closing bracket shows that the folder entry comes last. It has no extensions and carries
  // type 255.
  EXPECT_NE(all.find("\"名称\": \"文件夹\",\"后缀\": \"\",\"类型\": 255}]"), std::string::npos) << all;
  // A search keeps only the selected categories: folders here.
  ASSERT_EQ(zem_result_SetSelectedFilter(r, "[\"文件夹\"]"), 1);
  ASSERT_TRUE(Run(r, "d", 0));
  const std::vector<std::string> names = Names(r);
  // Without this, an empty result would pass the loop below without checking a single file.
  EXPECT_FALSE(names.empty());
  for (FileId id : Ids(r)) EXPECT_EQ(zem_db_IsDir(e, id), 1) << zem_db_GetName(e, id);
}

// Handed to the engine as a plain void*, so the compiler cannot check the match: calling
// convention and parameters must stay as the engine calls them. The first argument is the pointer
// given at registration, here the vector that collects the kinds.
int32_t __stdcall CountChange(void* user, void*, void*, int32_t kind) {
  auto* kinds = static_cast<std::vector<int32_t>*>(user);
  kinds->push_back(kind);
  return 0;
}

TEST_F(ResultViewsApi, NewFilterTableDropsIdsOutsideTheCategories) {
  // Each result searches with every type admitted, then narrows its categories.
  zem_result* byType = zem_result_Create(e);
  zem_result* untouched = zem_result_Create(e);
  zem_result* sqlColumns = zem_result_Create(e);
  ASSERT_TRUE(byType && untouched && sqlColumns);
  // Sorted by another field than r, so the dropping of ids is tried in two orders.
  zem_result_SetSortField(byType, "文件类型", 1);
  std::vector<int32_t> changes, otherChanges;
  ASSERT_EQ(zem_result_SetCallback(r, 10, reinterpret_cast<void*>(&CountChange), &changes), 1);
  ASSERT_EQ(zem_result_SetCallback(sqlColumns, 10, reinterpret_cast<void*>(&CountChange), &otherChanges), 1);
  // These searches run before the selection is narrowed, so each starts with seven files, a.tar.gz
  // and .gitignore among them.
  for (zem_result* res : {r, byType, untouched}) ASSERT_TRUE(Run(res, "t", 0));
  ASSERT_TRUE(Run(sqlColumns, "SELECT FName FROM alltable WHERE FName LIKE '%t%'", 2));
  ASSERT_EQ(zem_result_GetCount(r), 7);
  // The result named untouched is left out as the control: it keeps its selection of all types.
  for (zem_result* res : {r, byType, sqlColumns}) ASSERT_EQ(zem_result_SetSelectedFilter(res, "[\"文档\"]"), 1);

  // The same table again, files re-typed by it (.txt as 文档) and results refreshed.
  const std::string table = zem_filter_GetFilterJSON(e);
  // Feeding the engine its own table changes no category, so a difference in the results comes
  // from re-applying the selection and not from new definitions.
  ASSERT_EQ(zem_filter_SetFilterJSON(e, table.c_str(), 1, 1), 1);
  for (zem_result* res : {r, byType}) {
    const std::vector<std::string> names = Names(res);
    // 7 minus a.tar.gz and .gitignore leaves the five .txt files.
    EXPECT_EQ(names.size(), 5u);
    for (const std::string& n : names) EXPECT_EQ(n.substr(n.size() - 4), ".txt");
  }
  // One notification of kind 1 for the refresh as a whole, not one for each of the two dropped
  // files.
  EXPECT_EQ(changes, std::vector<int32_t>{1});
  EXPECT_EQ(zem_result_GetCount(untouched), 7);  // all types selected
  EXPECT_EQ(zem_result_GetCount(sqlColumns), 7);  // SQL output columns
  EXPECT_EQ(zem_result_GetSQLRowCount(sqlColumns), 7);
  EXPECT_TRUE(otherChanges.empty());
  // r is not in the list because it belongs to the fixture.
  for (zem_result* res : {byType, untouched, sqlColumns}) zem_result_Destroy(res);
}

}  // namespace
