// The search window's menus: items, ids, hints and flags, and their commands.
#include "app/searchbox/compile/submission.h"
#include "app/views/frame/tests/frame_support.h"

#include "app/config/config_model.h"
#include "app/ui/controls/menu_item.h"

namespace {

class Menus : public FrameTest {
 protected:
  // The mode list is global and the base fixture doesn't touch it, so it is emptied here before
  // the common clean-up.
  void TearDown() override {
    ZemSearchModes().clear();
    FrameTest::TearDown();
  }
  // Searches the top level only, not submenus, and returns the first match or null. The pointer
  // refers into the given vector and is valid only while that vector lives unchanged.
  static const ZemMenuItem* Find(const std::vector<ZemMenuItem>& items, int id) {
    for (const ZemMenuItem& m : items)
      if (m.id == id) return &m;
    return nullptr;
  }
};

TEST_F(Menus, ModeMenuFixedTextsAndTheContentItem) {
  for (int mode = 0; mode < 5; ++mode) {
    w->searchMode = mode;
    const auto items = ZemSearchModeMenuItems();
    // The checks below index up to 5 and use back(), so a shorter list must stop the test here.
    ASSERT_GE(items.size(), 9u);
    EXPECT_TRUE(items[0].header);
    EXPECT_EQ(items[0].keyText, L"F3");
    for (int i = 0; i < 5; ++i) {
      // The header takes slot 0, so built-in mode i stands at 1 + i with the id 2000 + i.
      EXPECT_EQ(items[1 + i].id, 2000 + i);
      EXPECT_EQ(items[1 + i].label, ZemBuiltinModeText(i));
      EXPECT_EQ(items[1 + i].marked, i == mode);
    }
    const ZemMenuItem* content = Find(items, 2006);
    ASSERT_NE(content, nullptr);
    // Modes 3 and 4 are the Lua ones; for them the content item stays visible but is disabled,
    // with a hint saying why.
    const bool lua = mode >= 3;
    EXPECT_EQ(content->disabled, lua);
    EXPECT_EQ(content->keyText, ZemTr(lua ? L"菜单.搜索对象.内容不支持" : L"菜单.搜索对象.内容说明"));
    EXPECT_EQ(items.back().id, 5045);
    EXPECT_TRUE(items.back().accentText);
  }
  const wchar_t* texts[][2] = {
      {L"通配符", L"支持 * ? 通配与拼音/首拼搜索"},
      {L"正则表达式", L"按正则语法匹配文件名"},
      {L"SQL", L"执行 SQL 语句查询 (SELECT ...)"},
      {L"Lua 过滤", L"用 Lua 表达式过滤每个文件 (f 为文件信息)"},
      {L"Lua 执行", L"脚本即程序: 自己遍历数据库、自己排序 (return ID 数组)"},
  };
  w->searchMode = 0;
  const auto items = ZemSearchModeMenuItems();
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(ZemBuiltinModeText(i), texts[i][0]);
    EXPECT_STREQ(ZemBuiltinModeHint(i), texts[i][1]);
    EXPECT_EQ(items[1 + i].keyText, texts[i][1]) << i;
  }
}

TEST_F(Menus, SixHundredCustomModesGiveFiveHundredKeys) {
  for (int i = 0; i < 600; ++i) {
    ZemSearchMode m;
    m.id = L"m" + std::to_wstring(i);
    m.name = L"模式" + std::to_wstring(i);
    ZemSearchModes().push_back(m);
  }
  const auto items = ZemSearchModeMenuItems();
  // Ids from 2500 to 2999 are set aside for custom modes. A 501st entry would get 3000, the id of
  // the first history entry, so the list is cut at 500.
  EXPECT_EQ(ZemModeMenuKeys().size(), 500u);
  EXPECT_NE(Find(items, 2500), nullptr);
  EXPECT_NE(Find(items, 2999), nullptr);
  EXPECT_EQ(Find(items, 3000), nullptr);
  EXPECT_EQ(ZemModeMenuKeys()[499], L"m499");
}

TEST_F(Menus, PrivateModeOnlyInItsWindowWithEditAndDelete) {
  w->name = L"工作";
  ZemSearchMode mine, other;
  mine.id = L"mine";
  mine.name = L"我的";
  mine.privateFlag = 1;
  mine.owner = L"工作";
  // Copied first and then given another owner, so the two modes differ only in id and owner and
  // the owner alone decides which is listed.
  other = mine;
  other.id = L"other";
  other.owner = L"别的";
  ZemSearchModes() = {other, mine};
  const auto items = ZemSearchModeMenuItems();
  // The hidden mode takes no key either: id 2500 means entry 0 of the listed keys, not entry 0 of
  // the mode list.
  ASSERT_EQ(ZemModeMenuKeys().size(), 1u);
  const ZemMenuItem* m = Find(items, 2500);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->label, L"我的");
  EXPECT_EQ(m->keyText, ZemTr(L"菜单.仅本窗口"));
  EXPECT_TRUE(m->editButton && m->deleteButton);
  // The edit and delete buttons of an item send its id with an extra bit, so one id serves three
  // commands.
  EXPECT_TRUE(ZemFrameMenuCommand(2500 | kZemMenuEditBit));
  EXPECT_TRUE(FakeCalled("ZemModeDlgOpen 1 mine"));
  EXPECT_TRUE(ZemFrameMenuCommand(2500 | kZemMenuDeleteBit));
  // The mode of the other window is the one that must remain.
  EXPECT_EQ(ZemSearchModes().size(), 1u);
  EXPECT_TRUE(FakeCalled("notice 1 " + ZemWideToUtf8(ZemTr(L"模式对话框.已删除"))));
  // A key that fell out of the list meanwhile is ignored.
  EXPECT_TRUE(ZemFrameMenuCommand(2501));
}

TEST_F(Menus, APluginModeWithATemplateIsAppliedByNameOneWithoutRunsInItsPlugin) {
  ZemSearchMode templ, own;
  templ.id = L"p:probe:0";
  templ.name = L"带模板";
  templ.templ = L"ext:txt $1";
  own.id = L"p:probe:1";
  own.name = L"插件自己";
  ZemSearchModes() = {templ, own};
  // Called for its side effect: it fills the key list through which the commands below turn 2500
  // and 2501 into modes.
  ZemSearchModeMenuItems();
  ASSERT_EQ(ZemModeMenuKeys().size(), 2u);
  EXPECT_TRUE(ZemFrameMenuCommand(2500));
  EXPECT_TRUE(FakeCalled("ZemApplySearchMode 带模板"));
  EXPECT_TRUE(ZemFrameMenuCommand(2501));
  // Handled, but not through the apply call, since without a template there is no query to build.
  EXPECT_FALSE(FakeCalled("ZemApplySearchMode 插件自己"));
}

TEST_F(Menus, NewWindowSubmenuListsSixtyThreeProfiles) {
  while (ZemProfileCount() < 70) ZemProfileAdd((L"窗口" + std::to_wstring(ZemProfileCount())).c_str());
  // The loop above names each new profile after the count before it, so index 5 carries the name
  // used as the double-Ctrl target on the next line.
  ZemProfileAt(5)->hotKeyVirtualKey = 'K';
  ZemGlobals().doubleCtrlTarget = L"窗口5";
  ZemSearchWindow* live = ZemSearchWindow::Create(false, 2);
  ASSERT_NE(live, nullptr);
  live->name = L"活动窗口";
  live->hwnd = TestHwnd();
  // Makes w the current window for the menu, with the second window merely listed as open.
  ZemSearchWindow::SetCur(w);
  const auto items = ZemMainMenuItems();
  ASSERT_FALSE(items.empty());
  const auto& sub = items[0].children;
  // Profile i has the id 5080 + i, so 63 profiles end at 5143; profiles 64 to 69 are left out.
  ASSERT_EQ(sub.size(), 64u);  // the blank window and profiles 1..63
  EXPECT_EQ(sub[0].id, 5046);
  EXPECT_EQ(sub[1].id, 5081);
  EXPECT_EQ(sub.back().id, 5143);
  EXPECT_TRUE(sub[2].marked);
  // An open window shows its live name in place of the profile's stored one.
  EXPECT_EQ(sub[2].label, L"活动窗口");
  EXPECT_FALSE(sub[1].marked);
  // Profile 5 has both a hot key and the double-Ctrl target, and the two are joined by a slash.
  EXPECT_EQ(sub[5].keyText, L"Alt+K / " + ZemTr(L"菜单.双击Ctrl"));
  // Two records share one handle here; this one lets go of it before TearDown destroys the window.
  live->hwnd = nullptr;
  ZemGlobals().doubleCtrlTarget.clear();
  while (ZemProfileCount() > 1) ZemProfileErase(ZemProfileCount() - 1);
}

TEST_F(Menus, HistoryShowsFourteenOrTheEmptyLabel) {
  w->searchMode = 1;
  // The history is kept per mode, so the entries go into the list of mode 1 set above.
  for (int i = 0; i < 20; ++i) w->searchHistory[1].push_back(L"h" + std::to_wstring(i));
  auto items = ZemHistoryMenuItems();
  EXPECT_TRUE(items[0].header);
  // Twenty entries exist but only ids 3000 to 3013 are shown, which makes fourteen.
  EXPECT_NE(Find(items, 3013), nullptr);
  EXPECT_EQ(Find(items, 3014), nullptr);
  EXPECT_TRUE(Find(items, 3000)->rightClickAction);
  // Right click: copied, notice, no search.
  EXPECT_TRUE(ZemFrameMenuCommand(3002 | kZemMenuRightClickBit));
  EXPECT_TRUE(FakeCalled("notice 1 " + ZemWideToUtf8(ZemTr(L"状态栏.已复制"))));
  EXPECT_FALSE(FakeCalled("ZemSetSearchTextAndRun h2"));
  EXPECT_TRUE(ZemFrameMenuCommand(3002));
  EXPECT_TRUE(FakeCalled("ZemSetSearchTextAndRun h2"));
  // Id 3999 empties the history of the current mode.
  EXPECT_TRUE(ZemFrameMenuCommand(3999));
  EXPECT_TRUE(w->searchHistory[1].empty());
  items = ZemHistoryMenuItems();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[1].label, ZemTr(L"菜单.暂无搜索历史"));
  EXPECT_TRUE(items[1].header);
  EXPECT_EQ(items[3].id, 3999);
  EXPECT_EQ(items[4].id, 3998);
  // An entry removed meanwhile is ignored.
  Fake().calls.clear();
  EXPECT_TRUE(ZemFrameMenuCommand(3005));
  EXPECT_TRUE(Fake().calls.empty());
}

TEST_F(Menus, CommandsAcrossTheirWholeRanges) {
  const std::string warning = "notice 2 " + ZemWideToUtf8(ZemTr(L"菜单.内容搜索无范围"));
  w->searchMode = 0;
  for (int i = 0; i < 30; ++i) w->searchHistory[0].push_back(L"h" + std::to_wstring(i));
  // The commands accept more ids than the menus show: 3020 is entry 20 though only fourteen are
  // listed, 3029 is the last of thirty and 3030 finds none. Profile ids run from 5080 to 5143,
  // that is 0 to 63.
  struct Case {
    uint32_t id;
    bool scoped;
    std::string call;  // empty: no call at all
  } cases[] = {
      {2006, false, warning},
      {2006, true, ""},
      {3020, false, "ZemSetSearchTextAndRun h20"},
      {3029, false, "ZemSetSearchTextAndRun h29"},
      {3020 | kZemMenuRightClickBit, false, "notice 1 " + ZemWideToUtf8(ZemTr(L"状态栏.已复制"))},
      {3030, false, ""},  // past the history's end
      {3997, false, ""},
      {5080, false, "toggle profile 0"},
      {5143, false, "toggle profile 63"},
  };
  for (const Case& c : cases) {
    Fake().calls.clear();
    w->scopeEnabled = c.scoped;
    w->scopeList.clear();
    // One enabled folder is enough for a scope, so content search then gives no warning.
    if (c.scoped) w->scopeList.push_back(ZemScopeEntry{L"C:\\", true});
    EXPECT_TRUE(ZemFrameMenuCommand(c.id)) << c.id;
    if (c.call.empty()) {
      EXPECT_FALSE(FakeCalled(warning)) << c.id;
      EXPECT_FALSE(FakeCalled("ZemSetSearchTextAndRun h29")) << c.id;
    } else {
      EXPECT_TRUE(FakeCalled(c.call)) << c.id << " " << c.call;
    }
  }
  EXPECT_TRUE(w->contentSearch);
  // The first id past the profile range is not handled and returns false, whereas a stale history
  // id such as 3030 is consumed.
  EXPECT_FALSE(ZemFrameMenuCommand(5144));
  w->scopeEnabled = false;
  w->scopeList.clear();
}

TEST_F(Menus, MoreMenuAndTheFilterMenu) {
  ZemFilterNames() = {L"图片", L"文档"};
  w->selectedFilter = 1;
  w->showFilterBox = false;
  auto items = ZemMoreMenuItems();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].id, 9103);
  EXPECT_EQ(items[0].label, ZemTr(L"通用词.置顶"));
  w->showFilterBox = true;
  items = ZemMoreMenuItems();
  // The filter box adds three items in front: one for each of the two names and a separator.
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0].id, 4000);
  EXPECT_TRUE(items[1].marked);
  EXPECT_TRUE(items[2].separator);
  // Without a result the filter choice is ignored; a bad index too.
  EXPECT_TRUE(ZemFrameMenuCommand(4000));
  // Id 4000 would select filter 0, so the unchanged 1 shows that the choice was ignored.
  EXPECT_EQ(w->selectedFilter, 1);
  EXPECT_TRUE(ZemFrameMenuCommand(4005));
  EXPECT_FALSE(ZemFrameMenuCommand(5054));
}

}  // namespace
