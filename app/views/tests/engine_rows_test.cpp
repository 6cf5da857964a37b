// Rows of the real engine over the fixture drive X:: the details of a row,
// its cell texts, the highlight runs from the engine's match words, the drive
// row and the detail cache as the result's order changes.
#include "app/core/bridge/bridge.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/views/tests/engine_fixture.h"

namespace {

std::string U8(const std::wstring& w) { return ZemWideToUtf8(w); }

// The runs as text, highlighted parts in brackets.
std::string Runs(const std::vector<ZemTextRun>& runs) {
  std::string s;
  for (const ZemTextRun& r : runs) s += r.highlighted ? "[" + U8(r.text) + "]" : U8(r.text);
  return s;
}

class EngineRows : public ViewsEngineTest {};

TEST_F(EngineRows, DetailsAndCellTextsOfKnownFiles) {
  w_->timeDisplay = 1;  // dates
  struct Case {
    const char* keyword;
    const char* path;
    const wchar_t* name;
    const wchar_t* folder;
    int64_t size;
    std::string runs;
  } cases[] = {
      {"bin", "big.bin", L"big.bin", L"X:\\", 20000, "big.[bin]"},
      {"bin", "sparse.bin", L"sparse.bin", L"X:\\", 3 << 20, "sparse.[bin]"},
      {"longer", "many\\base-file-with-a-longer-name.bin", L"base-file-with-a-longer-name.bin", L"X:\\many\\", 16,
       "base-file-with-a-[longer]-name.bin"},
      {"报表", "我的下载\\季度报表.xlsx", L"季度报表.xlsx", L"X:\\我的下载\\", 6, "季度[报表].xlsx"},
      {"2024", "报告2024.docx", L"报告2024.docx", L"X:\\", 17, "报告[2024].docx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Search(c.keyword);
    const int id = Id(c.path);
    ASSERT_GE(id, 0);
    const int row = Row(id);
    ASSERT_GE(row, 0);
    EXPECT_EQ(ZemRowFileId(row), id);
    ZemRowDetails* d = ZemGetRowDetails(row);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->fileId, id);
    EXPECT_FALSE(d->isDriveRoot);
    EXPECT_EQ(ZemCellText("文件名", *d), c.name);
    EXPECT_EQ(ZemCellText("文件夹", *d), c.folder);
    EXPECT_EQ(d->size, c.size);
    EXPECT_EQ(ZemCellText("文件大小", *d), ZemUtf8ToWide(zem_util_FormatFileSize(c.size)));
    EXPECT_EQ(Runs(d->nameRuns), c.runs);
    EXPECT_EQ(ZemCellText("修改时间", *d), L"2024-05-06");
    EXPECT_EQ(ZemCellText("别名", *d), L"-");
  }
}

TEST_F(EngineRows, AnAliasSetInTheEngineIsTheRowsAliasCell) {
  const int id = Id("streams.txt");
  ASSERT_EQ(zem_db_SetAlias(engine_, id, "年度说明"), 1);
  Search("streams");
  ZemRowDetails* d = ZemGetRowDetails(Row(id));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->hasAlias);
  EXPECT_EQ(ZemCellText("别名", *d), L"年度说明");
  EXPECT_EQ(Runs(d->nameRuns), "[streams].txt");
  ASSERT_EQ(zem_db_SetAlias(engine_, id, nullptr), 1);
  Search("streams");
  d = ZemGetRowDetails(Row(id));
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->hasAlias);
  EXPECT_EQ(ZemCellText("别名", *d), L"-");
}

TEST_F(EngineRows, TheDriveRowShowsItsFactsNotFileTexts) {
  Search("X:");
  const int root = zem_db_GetFileIdByPath(engine_, "X:");
  ASSERT_GE(root, 0);
  const int row = Row(root);
  ASSERT_GE(row, 0) << "the root is not a row of \"X:\"";
  EXPECT_TRUE(ZemIsDriveRootId(root));
  EXPECT_TRUE(ZemIsDriveRoot(row));
  ZemRowDetails* d = ZemGetRowDetails(row);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isDriveRoot);
  EXPECT_EQ(d->name, L"X:");
  EXPECT_GT(d->totalBytes, 0);
  EXPECT_EQ(d->usedBytes + d->freeBytes, d->totalBytes);
  EXPECT_EQ(ZemCellText("文件大小", *d), ZemFormat(ZemTr(L"列表.已用百分比"), std::to_wstring(d->usedPercent)));
  EXPECT_EQ(ZemCellText("修改时间", *d), L"-");
  EXPECT_EQ(ZemCellText("文件属性", *d), L"-");
  // A file row of the same result is not a drive root.
  const int file = Row(Id("a"));
  if (file >= 0) {
    EXPECT_FALSE(ZemIsDriveRoot(file));
  }
}

TEST_F(EngineRows, AReSortGivesARowFreshDetailsOfItsNewFile) {
  zem_result_SetSortField(w_->result, "文件名", 1);
  Search("bin");
  const int n = zem_result_GetCount(w_->result);
  ASSERT_GE(n, 63);  // many's 61 files, big.bin and sparse.bin
  ZemRowDetails* first = ZemGetRowDetails(0);
  ASSERT_NE(first, nullptr);
  const int before = first->fileId;
  const std::wstring name = first->name;
  EXPECT_EQ(ZemGetRowDetails(0), first);  // a hit: the same record
  zem_result_SetSortField(w_->result, "文件名", 0);
  Search("bin", false);  // the cache kept, as a re-sort keeps it
  const int after = zem_result_GetFileId(w_->result, 0);
  ASSERT_NE(after, before);
  ZemRowDetails* d = ZemGetRowDetails(0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->fileId, after);
  EXPECT_NE(d->name, name);
  EXPECT_EQ(d->name, ZemUtf8ToWide(zem_db_GetName(engine_, after)));
  EXPECT_EQ(w_->listView.rowDetailsCache.size(), 1u);
  // Every row once: one record per row, each for the row's own file.
  for (int i = 0; i < n; ++i) ASSERT_EQ(ZemGetRowDetails(i)->fileId, zem_result_GetFileId(w_->result, i)) << i;
  EXPECT_EQ(w_->listView.rowDetailsCache.size(), static_cast<size_t>(n));
}

}  // namespace
