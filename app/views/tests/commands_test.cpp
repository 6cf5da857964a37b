// List keys, row commands, favourites on the selection and the context menus.
#include "app/config/sentence_data.h"
#include "app/base/localisation.h"
#include "app/base/message_box.h"
#include "app/base/program_utils.h"
#include "app/ui/controls/menu_item.h"
#include "app/views/tests/fake_result.h"
#include "app/views/tests/views_fixture.h"

void ZemSetEngine(zem_engine* engine);

namespace {

ZemViewsKeyModifiers g_mods;
ZemViewsKeyModifiers Mods() { return g_mods; }
std::vector<ZemMenuItem> g_menu;
float g_menuX = 0, g_menuY = 0;
int RecordMenu(HWND, float x, float y, const std::vector<ZemMenuItem>& items, float) {
  g_menu = items;
  g_menuX = x;
  g_menuY = y;
  return 1;
}

class Commands : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    CreateDirectoryW(Path(L"Config").c_str(), nullptr);
    ZemResetSentenceDataForTests();
    fake_ = FakeResult::Rows(20);
    fake_.Install();
    ZemSetEngine(FakeResult::Engine());
    w_->result = FakeResult::Handle();
    w_->rowCount = 20;
    g_mods = {};
    ZemSetViewsKeyModifiers(&Mods);
    ZemSetViewsMenuShow(&RecordMenu);
    g_menu.clear();
    for (int i = 0; i < 20; ++i) Fakes().paths[100 + i] = L"C:\\d" + std::to_wstring(i % 2) + L"\\f" + std::to_wstring(i) + L".txt";
  }
  void TearDown() override {
    ZemSetViewsKeyModifiers(nullptr);
    ZemSetViewsMenuShow(nullptr);
    ZemSetEngine(nullptr);
    ZemResetSentenceDataForTests();
    ViewsTest::TearDown();
  }
  void Favorites(const std::vector<ZemFavorite>& list) {
    ASSERT_TRUE(ZemReplaceFavorites(list));
  }
  const ZemMenuItem* Item(const std::vector<ZemMenuItem>& items, int id) {
    for (const ZemMenuItem& i : items)
      if (i.id == id && !i.separator) return &i;
    return nullptr;
  }
  FakeResult fake_;
};

TEST_F(Commands, EnterOpensByModifiersOrSelectsTheFirstRow) {
  w_->shared->searching.store(true);
  EXPECT_TRUE(ZemListKeyDown(VK_RETURN));
  EXPECT_TRUE(w_->selectFirstPending);
  EXPECT_TRUE(ZemSelectedRows().empty());
  w_->shared->searching.store(false);
  ZemListKeyDown(VK_RETURN);
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{0}));
  EXPECT_TRUE(Fakes().opened.empty());
  ZemListKeyDown(VK_RETURN);
  EXPECT_EQ(Fakes().opened, (std::vector<std::wstring>{L"C:\\d0\\f0.txt"}));
  g_mods.ctrl = true;
  ZemListKeyDown(VK_RETURN);
  EXPECT_EQ(Fakes().explored.size(), 1u);
  g_mods = {};
  g_mods.alt = true;
  ZemListKeyDown(VK_RETURN);
  EXPECT_EQ(Fakes().properties, (std::vector<std::wstring>{L"C:\\d0\\f0.txt"}));
  // Shift+Enter on three files in two folders: one folder per file.
  g_mods = {};
  g_mods.shift = true;
  ZemSelectRange(1, 3);
  ZemListKeyDown(VK_RETURN);
  EXPECT_EQ(Fakes().folders, (std::vector<std::wstring>{L"C:\\d1\\", L"C:\\d0\\", L"C:\\d1\\"}));
}

TEST_F(Commands, FoldersOfDriveRootsAndFolders) {
  fake_.driveRoots = {103, 104};
  fake_.driveLetters[103] = 'D';
  Fakes().paths[104] = L"E:";
  fake_.dirs = {105};
  Fakes().paths[105] = L"C:\\folder";
  Fakes().paths[106] = L"nofolder";
  for (int r : {3, 4, 5, 6}) ZemSelectAdd(r);
  EXPECT_EQ(ZemSelectionFolders(), (std::vector<std::wstring>{L"D:\\", L"E:\\", L"C:\\folder"}));
}

TEST_F(Commands, EscapeStepsThroughCutMarksSelectionTextAndWindow) {
  Fakes().cutRows = true;
  ZemSelectSingle(2);
  w_->boxText = L"abc";
  ZemListKeyDown(VK_ESCAPE);
  EXPECT_FALSE(Fakes().cutRows);
  EXPECT_EQ(ZemSelectedCount(), 1);
  ZemListKeyDown(VK_ESCAPE);
  EXPECT_EQ(ZemSelectedCount(), 0);
  EXPECT_EQ(w_->listFocusedRow, -1);
  ZemListKeyDown(VK_ESCAPE);
  EXPECT_EQ(Fakes().Count("ZemSearchBoxClearText"), 1);
  w_->boxText.clear();
  EXPECT_EQ(Fakes().Count("ZemDismissCurrentWindow"), 0);
  ZemListKeyDown(VK_ESCAPE);
  EXPECT_EQ(Fakes().Count("ZemDismissCurrentWindow"), 1);
}

TEST_F(Commands, KeysTheListDoesNotTake) {
  for (unsigned key : {unsigned('A'), unsigned('C'), unsigned('F'), unsigned('X'), unsigned(VK_LEFT), unsigned('Q')})
    EXPECT_FALSE(ZemListKeyDown(key)) << key;
  g_mods.ctrl = true;
  EXPECT_TRUE(ZemListKeyDown('A'));
  EXPECT_EQ(ZemSelectedCount(), 20);
  EXPECT_TRUE(ZemListKeyDown('F'));
  EXPECT_EQ(Fakes().Count("ZemSearchBoxFocus"), 1);
  EXPECT_EQ(Fakes().Count("ZemSearchBoxSelectAllText"), 1);
  EXPECT_EQ(Fakes().Count("ZemSearchBoxTextChanged"), 1);
  EXPECT_TRUE(ZemListKeyDown('X'));
  EXPECT_EQ(Fakes().Count("ZemClipboardSetFilesCut"), 1);
  // Movement answers true with no rows too.
  w_->rowCount = 0;
  g_mods = {};
  EXPECT_TRUE(ZemListKeyDown(VK_END));
  EXPECT_TRUE(w_->listFocused);
}

TEST_F(Commands, F2RenamesOneRowOrAsksAPlugInForSeveral) {
  fake_.driveRoots = {102};
  ZemSelectSingle(2);
  ZemListKeyDown(VK_F2);
  EXPECT_EQ(Fakes().status, ZemTr(L"状态栏.驱动器不可重命名"));
  Fakes().status.clear();
  ZemSelectRange(4, 5);
  ZemListKeyDown(VK_F2);
  EXPECT_EQ(Fakes().status, ZemTr(L"状态栏.批量重命名未实现"));
  EXPECT_EQ(Fakes().pluginIds, (std::vector<int32_t>{104, 105}));
  Fakes().status.clear();
  Fakes().pluginRenames = true;
  ZemListKeyDown(VK_F2);
  EXPECT_EQ(Fakes().status, L"");
}

TEST_F(Commands, ContextMenuKeyOpensAtTheFocusLine) {
  w_->view = kZemViewLarge;
  SetListArea(30, 68, 30 + 18 + 5 * 140 + 30, 600, 0);
  ASSERT_EQ(ZemIconColumns(), 5);
  w_->listFocusedRow = 12;
  w_->listView.verticalOffset = 142;
  ZemListKeyDown(VK_APPS);
  ASSERT_FALSE(g_menu.empty());
  EXPECT_FLOAT_EQ(g_menuX, 30 + 120);
  EXPECT_FLOAT_EQ(g_menuY, 68 + 2 * 142 - 142);
  EXPECT_TRUE(ZemIsSelectedRow(12));
}

TEST_F(Commands, FavouritesRunOnTheFirstSelectedItem) {
  Favorites({{L"folder only", L"文件夹", L"在{路径}里"}, {L"any", L"", L"找 {文件名}"}});
  fake_.selected = {103};
  ZemRunFavoriteOnSelection(0);  // target 文件夹 on a file
  EXPECT_EQ(Fakes().Count("ZemSearchBoxInsertAndRun"), 0);
  EXPECT_EQ(Fakes().Count("ZemShowNotice"), 0);
  ZemRunFavoriteOnSelection(1);
  EXPECT_EQ(Fakes().inserted, L"@一句话:找 f3.txt");
  ZemRunFavoriteOnSelection(7);  // outside the list
  EXPECT_EQ(Fakes().Count("ZemSearchBoxInsertAndRun"), 1);
  EXPECT_TRUE(ZemViewsCommand(18001));
  EXPECT_EQ(Fakes().Count("ZemSearchBoxInsertAndRun"), 2);
}

TEST_F(Commands, FileMenuOfOneRow) {
  fake_.driveRoots = {100};
  ZemSelectSingle(0);
  std::vector<ZemMenuItem> items = ZemFileMenuItems(0);
  std::vector<int> ids;
  for (const ZemMenuItem& i : items) ids.push_back(i.separator ? 0 : i.id);
  EXPECT_EQ(ids, (std::vector<int>{1001, 1002, 1013, 1009, 1010, 0, 1007, 1008, 1004, 1003, 0, 1006, 0, 1005}));
  for (int id : {1009, 1007, 1008, 1006}) EXPECT_TRUE(Item(items, id)->disabled) << id;
  for (int id : {1001, 1004, 1003, 1005, 1010}) EXPECT_FALSE(Item(items, id)->disabled) << id;
  EXPECT_EQ(Item(items, 1013)->keyText, L"Shift+Enter");
  EXPECT_EQ(Item(items, 1013)->glyph, 15);
  EXPECT_EQ(Item(items, 1005)->glyph, 11);
  fake_.disabledFields = {"别名"};
  EXPECT_TRUE(Item(ZemFileMenuItems(0), 1010)->disabled);
}

TEST_F(Commands, FileMenuOfSeveralRows) {
  fake_.driveRoots = {100};
  ZemSelectRange(0, 1);
  std::vector<ZemMenuItem> items = ZemFileMenuItems(0);
  std::vector<int> ids;
  for (const ZemMenuItem& i : items) ids.push_back(i.separator ? 0 : i.id);
  EXPECT_EQ(ids, (std::vector<int>{1011, 1012, 1013, 0, 1007, 1008, 1004, 1003, 0, 1010, 0, 1006}));
  for (const ZemMenuItem& i : items) EXPECT_FALSE(i.disabled) << i.id;
  fake_.disabledFields = {"别名"};
  EXPECT_TRUE(Item(ZemFileMenuItems(0), 1010)->disabled);
  // Plug-in items for the selected files, a drive root counting as a folder.
  Fakes().pluginMenu = true;
  items = ZemFileMenuItems(0);
  EXPECT_EQ(items.back().id, 10000);
  EXPECT_EQ(items.back().label, L"plugin folder drive");
  EXPECT_EQ(Fakes().pluginIds, (std::vector<int32_t>{100, 101}));
}

TEST_F(Commands, FavouritesSubmenu) {
  std::vector<ZemFavorite> list = {{L"", L"文件", L"plain"}, {L"files", L"文件", L"{路径}"},
                                   {L"dirs", L"文件夹", L"{路径}"}, {L"bad", L"", L"{nope}"}};
  for (int i = 0; i < 200; ++i) list.push_back({L"f" + std::to_wstring(i), L"", L"x"});
  Favorites(list);
  fake_.dirs = {105};
  Fakes().folderIds[105] = true;
  ZemSelectSingle(5);  // a folder row
  std::vector<ZemMenuItem> items = ZemFileMenuItems(5);
  const ZemMenuItem& sub = items.back();
  EXPECT_EQ(sub.label, ZemTr(L"右键菜单.一句话收藏"));
  ASSERT_EQ(sub.children.size(), 200u);  // the 201st is not listed
  EXPECT_EQ(sub.children[0].label, L"plain");
  EXPECT_EQ(sub.children[0].id, 18000);
  EXPECT_TRUE(sub.children[0].disabled);
  EXPECT_EQ(sub.children[0].keyText, ZemTr(L"收藏.仅文件"));
  EXPECT_FALSE(sub.children[2].disabled);
  EXPECT_TRUE(sub.children[3].disabled);
  EXPECT_FALSE(sub.children[3].keyText.empty());
  EXPECT_TRUE(items[items.size() - 2].separator);
  // Several rows: placeholders disable, plain sentences stay enabled.
  ZemSelectRange(5, 6);
  const ZemMenuItem& several = ZemFileMenuItems(5).back();
  EXPECT_FALSE(several.children[0].disabled);
  EXPECT_TRUE(several.children[1].disabled);
  EXPECT_EQ(several.children[1].keyText, ZemTr(L"收藏.仅单选"));
}

TEST_F(Commands, ManyFilesAskFirst) {
  for (auto [count, id, limit] : {std::tuple{10, 1011, 11}, {11, 1011, 11}, {20, 1012, 21}}) {
    Fakes().opened.clear();
    Fakes().explored.clear();
    Fakes().asked.clear();
    fake_ = FakeResult::Rows(30);
    fake_.Install();
    w_->rowCount = 30;
    for (int i = 0; i < 30; ++i) Fakes().paths[100 + i] = L"C:\\f" + std::to_wstring(i);
    ZemSelectRange(0, count - 1);
    Fakes().askAnswer = 1;  // cancel
    ZemViewsCommand(id);
    bool asks = count >= limit;
    EXPECT_EQ(Fakes().asked.size(), asks ? 1u : 0u) << count;
    size_t done = id == 1011 ? Fakes().opened.size() : Fakes().explored.size();
    EXPECT_EQ(done, asks ? 0u : static_cast<size_t>(count)) << count;
    if (asks) {
      EXPECT_EQ(Fakes().asked[0], ZemFormat(ZemTr(L"对话框.打开确认"), std::to_wstring(count)));
      Fakes().askAnswer = 0;
      ZemViewsCommand(id);
      EXPECT_EQ(Fakes().opened.size(), static_cast<size_t>(count));
    }
  }
  Fakes().asked.clear();
  fake_ = FakeResult::Rows(30);
  fake_.Install();
  ZemSelectRange(0, 20);
  Fakes().askAnswer = 1;
  ZemViewsCommand(1012);
  ASSERT_EQ(Fakes().asked.size(), 1u);
  EXPECT_EQ(Fakes().asked[0], ZemFormat(ZemTr(L"对话框.定位确认"), L"21"));
}

TEST_F(Commands, GroupMenuEvenWithMembersSelected) {
  FakeResult agg;
  FakeResult::Group g;
  g.key = "pdf";
  g.members = {100, 101};
  g.countValue = 1234;
  agg.groups = {g};
  agg.InstallAggregate();
  fake_ = agg;
  fake_.InstallAggregate();
  ZemAggregateRefresh();
  ZemGroupToggle(0);
  ZemSelectAdd(1);
  ZemFileContextMenu(5, 6, 0);
  std::vector<int> ids;
  for (const ZemMenuItem& i : g_menu) ids.push_back(i.separator ? 0 : i.id);
  EXPECT_EQ(ids, (std::vector<int>{1045, 0 + 1046, 0, 1047}));
  EXPECT_EQ(g_menu[0].label, ZemTr(L"右键菜单.收起本组"));
  EXPECT_EQ(g_menu[1].label, ZemFormat(ZemTr(L"右键菜单.选中本组"), L"1,234"));
  EXPECT_EQ(w_->listView.aggregate.contextGroup, 0);
  ZemViewsCommand(1045);
  EXPECT_FALSE(ZemGroupIsExpanded(0));
  // Enter and Left/Right on a focused group row toggle it, no file opens.
  w_->listFocusedRow = 0;
  ZemListKeyDown(VK_RETURN);
  EXPECT_TRUE(ZemGroupIsExpanded(0));
  EXPECT_TRUE(Fakes().opened.empty());
  EXPECT_TRUE(ZemListKeyDown(VK_RIGHT));
  EXPECT_TRUE(ZemGroupIsExpanded(0));
  EXPECT_TRUE(ZemListKeyDown(VK_LEFT));
  EXPECT_FALSE(ZemGroupIsExpanded(0));
}

}  // namespace
