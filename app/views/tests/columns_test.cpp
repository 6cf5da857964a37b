// Cell texts, the column menu and its command, auto-fit, the rename box and
// the time text.
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/ui/controls/menu_item.h"
#include "app/views/tests/fake_result.h"
#include "app/views/tests/views_fixture.h"

// The engine handle (the shell bridge header clashes with the menu header).
void ZemSetEngine(zem_engine* engine);

namespace {

constexpr int64_t kNow = 1718000000000;  // 2024-06-10 06:13:20 UTC
int64_t Now() { return kNow; }

std::vector<ZemMenuItem> g_shown;
int RecordMenu(HWND, float, float, const std::vector<ZemMenuItem>& items, float) {
  g_shown = items;
  return 1;
}
float Measure(const std::wstring& text, ZemViewsTextStyle style) {
  return static_cast<float>(text.size()) * (style == kZemTextHeader ? 10.0f : 7.0f);
}

class Columns : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    fake_ = FakeResult::Rows(30);
    fake_.Install();
    ZemSetEngine(FakeResult::Engine());
    w_->result = FakeResult::Handle();
    w_->rowCount = 30;
    w_->view = kZemViewList;
    ZemSetViewsMenuShow(&RecordMenu);
    ZemSetViewsTextMeasure(&Measure);
    ZemSetClockForTests(&Now);
    g_shown.clear();
  }
  void TearDown() override {
    ZemSetViewsMenuShow(nullptr);
    ZemSetViewsTextMeasure(nullptr);
    ZemSetClockForTests(nullptr);
    ZemSetEngine(nullptr);
    ViewsTest::TearDown();
  }
  const ZemMenuItem* Item(int id) {
    for (const ZemMenuItem& i : g_shown)
      if (i.id == id && !i.header) return &i;
    return nullptr;
  }
  FakeResult fake_;
};

TEST_F(Columns, MenuIdsOfBothSets) {
  for (auto [view, last] : {std::pair{kZemViewList, 6009}, {kZemViewDetails, 6008}}) {
    w_->view = view;
    ZemListColumnMenu(100, 200);
    ASSERT_FALSE(g_shown.empty());
    EXPECT_TRUE(g_shown[0].header);
    EXPECT_EQ(g_shown[0].label, ZemTr(L"列.列显示菜单标题"));
    std::vector<int> ids;
    for (size_t i = 1; i < g_shown.size(); ++i) ids.push_back(g_shown[i].id);
    std::vector<int> expected;
    for (int id = 6001; id <= last; ++id) expected.push_back(id);
    EXPECT_EQ(ids, expected) << view;
  }
}

TEST_F(Columns, TheLastVisibleColumnCannotBeHidden) {
  for (int i = 0; i < w_->listColumns.count; ++i) w_->listColumns.columns[i].shown = i == 1;
  ZemListColumnMenu(0, 0);
  ASSERT_NE(Item(6001), nullptr);
  EXPECT_TRUE(Item(6001)->marked);
  EXPECT_TRUE(Item(6001)->disabled);
  ZemListColumnCommand(6001);
  EXPECT_TRUE(w_->listColumns.columns[1].shown);
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 0);
  // Another column can be shown, then the name hidden.
  ZemListColumnCommand(6005);
  EXPECT_TRUE(w_->listColumns.columns[5].shown);
  ZemListColumnCommand(6001);
  EXPECT_FALSE(w_->listColumns.columns[1].shown);
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 2);
  // Out of range, and the statistics column, change nothing.
  for (int id : {5999, 6000, 6010, 6011}) ZemListColumnCommand(id);
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 2);
}

TEST_F(Columns, FieldsTheEngineDoesNotStoreCannotBeShown) {
  fake_.disabledFields = {"文件大小", "创建时间"};
  ZemListColumnMenu(0, 0);
  EXPECT_FALSE(Item(6005)->disabled);  // 列.大小 is visible: it can still be hidden
  EXPECT_TRUE(Item(6007)->disabled);   // 列.创建时间 is hidden
  EXPECT_FALSE(Item(6003)->disabled);  // the folder is always available
  ZemListColumnCommand(6007);
  EXPECT_FALSE(w_->listColumns.columns[7].shown);
  ZemListColumnCommand(6005);
  EXPECT_FALSE(w_->listColumns.columns[5].shown);
  ZemListColumnCommand(6005);
  EXPECT_FALSE(w_->listColumns.columns[5].shown);
  // Without an engine only the name and folder columns (and visible ones) can be toggled.
  ZemSetEngine(nullptr);
  ZemListColumnMenu(0, 0);
  EXPECT_TRUE(Item(6008)->disabled);
  EXPECT_FALSE(Item(6002)->disabled);
}

TEST_F(Columns, AutoFit) {
  std::vector<ZemColumnDef*> visible = ZemVisibleColumns(true);
  ASSERT_EQ(visible[0]->fieldKey, "文件名");
  ZemListColumnAutoFit(0);
  // Header "名称" (the key itself without language files) vs "f1nn.txt" names.
  EXPECT_EQ(visible[0]->width, 8 * 7 + 24);
  EXPECT_FALSE(visible[0]->stretch);
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 1);
  // Clamped to 50..800.
  fake_.names[101] = std::string(200, 'x');
  w_->listView.rowDetailsCache.clear();
  ZemListColumnAutoFit(0);
  EXPECT_EQ(visible[0]->width, 800);
  for (int i = 0; i < 30; ++i) fake_.names[100 + i] = "a";
  w_->listView.rowDetailsCache.clear();
  ZemListColumnAutoFit(0);
  EXPECT_EQ(visible[0]->width, 50);
  // Drive rows measure the used-percentage text in the size column.
  fake_.driveRoots = {100};
  w_->listView.rowDetailsCache.clear();
  ZemListColumnAutoFit(4);
  ASSERT_EQ(visible[4]->fieldKey, "文件大小");
  std::wstring percent = ZemFormat(ZemTr(L"列表.已用百分比"), L"0");
  EXPECT_EQ(visible[4]->width, std::max<int>(static_cast<int>(percent.size()) * 7 + 24, 50));
  // No rows, or an index outside the visible columns: nothing.
  int saves = Fakes().Count("ZemSaveConfig");
  ZemListColumnAutoFit(99);
  w_->rowCount = 0;
  ZemListColumnAutoFit(0);
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), saves);
}

TEST_F(Columns, RenameBoxRectangle) {
  ZemRect r;
  ZemRenameBoxRect(&r);
  EXPECT_EQ(r.right, 0);  // no rename box open
  Fakes().renameRow = 7;
  w_->view = kZemViewLarge;
  SetListArea(40, 68, 40 + 18 + 5 * 140 + 30, 600, 0);
  ASSERT_EQ(ZemIconColumns(), 5);
  ZemRenameBoxRect(&r);
  EXPECT_FLOAT_EQ(r.left, 40 + 298);
  EXPECT_FLOAT_EQ(r.top, 68 + 238);
  EXPECT_FLOAT_EQ(r.right, 40 + 426);
  EXPECT_FLOAT_EQ(r.bottom, 68 + 280);
  // Row views: the name column, less the snippet line in a content search.
  w_->view = kZemViewList;
  Fakes().contentSearch = true;
  w_->listColumns.columns[1].stretch = w_->listColumns.columns[3].stretch = false;
  float f[4];
  EXPECT_TRUE(ZemRenameBoxRect(f));
  EXPECT_FLOAT_EQ(f[0], 40 + 12 - 8);
  EXPECT_FLOAT_EQ(f[1], 68 + 7 * 56 + 2);
  EXPECT_FLOAT_EQ(f[2], 40 + 12 + 120 - 4);
  EXPECT_FLOAT_EQ(f[3], 68 + 7 * 56 + 56 - 22 - 4);
}

TEST_F(Columns, TimeText) {
  struct Case {
    int64_t t;
    int mode;
    std::wstring text;
  } cases[] = {
      {0, 0, L"-"},
      {-5, 2, L"-"},
      {kNow + 61000, 0, ZemFormatDateTime(kNow + 61000)},
      {kNow + 30000, 0, ZemFormatRelativeTime(kNow + 30000)},
      {kNow - 3600000, 1, ZemFormatDate(kNow - 3600000)},
      {kNow - 3600000, 2, ZemFormatDateTime(kNow - 3600000)},
      {kNow - 3600000, 0, ZemFormatRelativeTime(kNow - 3600000)},
      {kNow - 3600000, 7, ZemFormatRelativeTime(kNow - 3600000)},
  };
  for (const Case& c : cases) {
    w_->timeDisplay = c.mode;
    EXPECT_EQ(ZemTimeText(c.t), c.text) << c.t << " mode " << c.mode;
  }
  EXPECT_EQ(ZemFormatDate(kNow), L"2024-06-10");
}

TEST_F(Columns, CellTexts) {
  ZemRowDetails d;
  d.name = L"a.txt";
  d.parentPath = L"C:\\d";
  d.rating = -2;
  d.size = 2048;
  d.attributes = 0;
  d.modifyTime = kNow - 1000;
  struct Case {
    const char* field;
    std::wstring text;
  } cases[] = {
      {"统计结果", L"-"},       {"别名", L"-"},         {"文件夹", L"C:\\d"}, {"文件评分", L"-2"},
      {"文件大小", L"2 KB"},    {"文件属性", ZemFormatAttributes(0)},   {"文件名", L"a.txt"},
      {"修改时间", ZemTimeText(kNow - 1000)}, {"创建时间", L"-"},       {"未知", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(ZemCellText(c.field, d), c.text) << c.field;
  d.sizeUnknown = true;
  d.hasAlias = true;
  d.alias = L"别";
  d.statsText = L"n:1";
  EXPECT_EQ(ZemCellText("文件大小", d), L"-");
  EXPECT_EQ(ZemCellText("别名", d), L"别");
  EXPECT_EQ(ZemCellText("统计结果", d), L"n:1");
}

}  // namespace
