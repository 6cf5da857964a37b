// The manager's list page on the recording back end: entries and their
// status, the filter, the card layout, clicks on switches, bodies and
// sample buttons, the card menu, uninstalling and rescanning.
#include <gtest/gtest.h>

#include "app/pluginhost/manager/tests/manager_fixture.h"
#include "app/pluginhost/extensions.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/render/recording/recording_ops.h"

namespace {

class ListPage : public ManagerTest {
 protected:
  // Names of the visible entries.
  std::vector<std::string> Visible() {
    std::vector<std::string> out;
    for (int i : ZemMk().visible) out.push_back(ZemWideToUtf8(ZemMk().entries[i].name));
    return out;
  }
  bool Drew(const std::string& text) { return DrewText(text); }
  // Card k of the visible entries as the window lays it out now.
  ZemRect CardOf(int k) {
    // Measured anew on each call, so the rectangle follows the size the window has at that moment.
    float w = 0, h = 0;
    ZemMkTargetSize(&w, &h);
    return ZemMkCardRect(ZemMkListLayout(w, h), k);
  }
  // Centre of card k's switch.
  ZemPoint SwitchOf(int k) {
    // k counts visible cards, so it goes through the visible list to reach the entry. With a
    // filter active, card 0 may be any entry.
    const ZemRect a = ZemMkActionRect(ZemMk().entries[ZemMk().visible[k]], CardOf(k));
    return {(a.left + a.right) / 2, (a.top + a.bottom) / 2};
  }
};

TEST_F(ListPage, WithNothingInstalledTheThreeSamplesShowAndTheInstalledCategoryIsEmpty) {
  StartOnThisThread();
  Open();
  // No language table is loaded in this fixture, so texts appear as their keys.
  EXPECT_EQ(Visible(), (std::vector<std::string>{"商城.示例.Markdown阅读器", "商城.示例.彩色文件夹图标",
                                                 "商城.示例.重复文件查找"}));
  EXPECT_EQ(ZemMkCategoryCount(0), 3);
  EXPECT_EQ(ZemMkCategoryCount(1), 0);
  EXPECT_EQ(ZemMkCategoryCount(2), 3);
  // Category rows start at y = 102 and are 34 pixels high, so y = 146 lies 10 pixels into the
  // second row, category 1.
  Click(40, 102 + 34 + 10);  // 已安装
  EXPECT_EQ(ZemMk().category, 1);
  EXPECT_TRUE(Visible().empty());
  // Forgets the calls of earlier paints, so the text found below must come from the paint that
  // follows.
  ZemRecordingReset();
  Paint();
  EXPECT_TRUE(Drew("商城.尚未安装"));
}

TEST_F(ListPage, TheFilterIgnoresCaseAndFindsIdsAndAuthors) {
  // Together with the three samples these two make five entries. The words to be found sit in
  // different members: the id, the author and the description.
  AddProbe("probe-a", "\"作者\":\"Ann Lee\",\"简介\":\"lists files\"");
  AddProbe("beta", "\"作者\":\"Bo\"");
  StartOnThisThread();
  Open();
  struct Case {
    const wchar_t* query;
    size_t count;
  } cases[] = {{L"PROBE", 1}, {L"ann", 1}, {L"LISTS", 1}, {L"示例作者", 3}, {L"zzz", 0}, {L"", 5}};
  for (const Case& c : cases) {
    ZemMk().search.SetText(c.query, false);
    // The text was set from code, so the filter is run by hand. The next test covers the path
    // where typing triggers it.
    ZemMkFilter();
    EXPECT_EQ(ZemMk().visible.size(), c.count) << ZemWideToUtf8(c.query);
  }
  ZemMk().search.SetText(L"zzz", false);
  // The text for a search without hits must win in every category, including the installed one,
  // which has its own text for being empty.
  for (int category : {0, 1, 2}) {
    ZemMk().category = category;
    ZemMkFilter();
    ZemRecordingReset();
    Paint();
    EXPECT_TRUE(Drew("商城.搜索无结果")) << category;
  }
}

TEST_F(ListPage, TypingInTheSearchBoxRefiltersAtOnce) {
  AddProbe("probe-a", "");
  StartOnThisThread();
  Open();
  // The click comes first so that the characters sent next go to the search box.
  Click(ZemMk().search.rect.left + 4, ZemMk().search.rect.top + 4);
  Type(L"Probe");
  EXPECT_EQ(Visible(), std::vector<std::string>{"probe-a name"});
}

TEST_F(ListPage, TwoColumnsFrom620PixelsOfListWidth) {
  Open();
  struct Case {
    float width;
    int columns;
  } cases[] = {{843, 1}, {844, 2}};  // list width 619 and 620
  // The list is 224 pixels narrower than the window: 843 leaves 619 and one column, 844 leaves 620
  // and two.
  for (const Case& c : cases) EXPECT_EQ(ZemMkListLayout(c.width, 700).columns, c.columns) << c.width;
  const ZemMkListGeometry g = ZemMkListLayout(1000, 700);
  // 1000 - 224 leaves 776 for the list. Less the 14 pixel gap between columns that is 762, or 381
  // for each card.
  EXPECT_FLOAT_EQ(g.cardWidth, 381);
  const ZemRect second = ZemMkCardRect(g, 1);
  ZemMkEntry installed;
  // An entry with default members is laid out like an installed one, with a switch of 42 by 24
  // pixels: 958 - 916 and 146 - 122.
  const ZemRect s = ZemMkActionRect(installed, second);
  EXPECT_FLOAT_EQ(s.left, 916);
  EXPECT_FLOAT_EQ(s.top, 122);
  EXPECT_FLOAT_EQ(s.right, 958);
  EXPECT_FLOAT_EQ(s.bottom, 146);
}

TEST_F(ListPage, TheSwitchTurnsAPlugInOffAndTheCardShowsIt) {
  AddProbe("alpha", "");
  StartOnThisThread();
  Open();
  // Taken once and used for both clicks: switching a plug-in off must not move its card.
  const ZemPoint p = SwitchOf(0);
  Click(p.x, p.y);
  EXPECT_NE(CallLogText().find("alpha:OnDisabled"), std::string::npos) << CallLogText();
  EXPECT_FALSE(ZemMk().entries[0].enabled);
  // Both flags start out true, so a plug-in missing from the list fails the check just as one
  // still listed as on.
  bool listed = true, on = true;
  std::wstring id;
  for (int i = 0; ZemPluginListAt(i, &id, &on); ++i)
    if (id == L"alpha") listed = on;
  EXPECT_FALSE(listed);
  Click(p.x, p.y);
  EXPECT_TRUE(ZemMk().entries[0].enabled);
}

TEST_F(ListPage, ABodyWithoutSettingsAndASamplesButtonOnlyShowNotices) {
  AddProbe("alpha", "");
  StartOnThisThread();
  Open();
  const ZemRect card = CardOf(0);
  // Ten pixels above the bottom edge, well below the switch, so the click counts as one on the
  // body.
  Click(card.left + 30, card.bottom - 10);
  EXPECT_EQ(ZemMarketDetailPluginId(), L"");
  // Card 0 is the installed plug-in, so card 1 is the first sample, whose action area is a button
  // and not a switch.
  const ZemPoint install = SwitchOf(1);
  Click(install.x, install.y);
  // Both notices have kind 0 and are listed oldest first, so this checks the order of the two
  // clicks as well.
  EXPECT_EQ(Notices(), (std::vector<std::string>{"0 商城.无设置项", "0 商城.提示.市场未接入"}));
}

TEST_F(ListPage, ACardWithSettingsOpensItsDetailPage) {
  AddProbe("alpha", kEveryKindSchema);
  StartOnThisThread();
  Open();
  const ZemRect card = CardOf(0);
  Click(card.left + 30, card.bottom - 10);
  EXPECT_EQ(ZemMarketDetailPluginId(), L"alpha");
}

TEST_F(ListPage, AManifestThatDoesNotReadShowsTheIdAndTheErrorInWarn) {
  AddFolder(L"broken", "{not json");
  StartOnThisThread();
  Open();
  ASSERT_GE(ZemMk().entries.size(), 1u);
  // The unreadable folder comes ahead of the samples, and as its manifest yields no name, the
  // folder's name stands in.
  const ZemMkEntry& e = ZemMk().entries[0];
  EXPECT_EQ(e.name, L"broken");
  EXPECT_EQ(e.status.rfind(L"设置.插件.清单错误前缀", 0), 0u);
  // Longer than the prefix alone, so some error text follows it.
  EXPECT_GT(e.status.size(), std::wstring(L"设置.插件.清单错误前缀").size());
}

TEST_F(ListPage, UninstallFromTheCardMenuAsksAndCancellingChangesNothing) {
  AddProbe("alpha", "");
  StartOnThisThread();
  Open();
  const ZemRect card = CardOf(0);
  // Pressing the right button is enough to open the menu, so no release is sent.
  Send(WM_RBUTTONDOWN, 0, MAKELPARAM(static_cast<int>(card.left + 30), static_cast<int>(card.top + 30)));
  ASSERT_EQ(MkOwner().menus.size(), 1u);
  const MkFakeMenu& menu = MkOwner().menus[0];
  ASSERT_EQ(menu.items.size(), 2u);
  EXPECT_EQ(menu.items[0].id, 16000);
  EXPECT_EQ(menu.items[1].id, 16001);
  EXPECT_FALSE(menu.items[0].danger);
  EXPECT_TRUE(menu.items[1].danger);
  EXPECT_FLOAT_EQ(menu.minWidth, 168);
  // The answer is an index into the buttons of the question: 0 uninstalls, 1 cancels, and -1
  // matches no button. Both answers tried here must leave the plug-in in place.
  for (int answer : {-1, 1}) {
    MkOwner().askAnswer = answer;
    // The scripted menu does not choose anything by itself, so the command of its second item is
    // sent by hand.
    Send(0x8000 + 1, 16001);
    EXPECT_GE(ZemPluginIndexById(L"alpha"), 0) << answer;
  }
  // One question for each attempt: a refusal is not remembered.
  ASSERT_EQ(MkOwner().asks.size(), 2u);
  EXPECT_EQ(MkOwner().asks[0],
            "商城.卸载|商城.卸载确认说明|[{\"text\":\"商城.卸载\",\"style\":\"danger\"},{\"text\":\"通用词.取消\"}]");
  MkOwner().askAnswer = 0;
  Send(0x8000 + 1, 16001);
  EXPECT_LT(ZemPluginIndexById(L"alpha"), 0);
  Paint();
  EXPECT_EQ(ZemMkCategoryCount(1), 0);
}

TEST_F(ListPage, RescanStartsThePlugInsWhenTheyNeverStartedAndFindsANewFolder) {
  AddProbe("alpha", "");
  // The plug-ins are deliberately not started first, so the window opens with alpha's folder on
  // disk but nothing installed.
  Open();
  EXPECT_EQ(ZemMkCategoryCount(1), 0);
  ZemMkRescan();
  EXPECT_TRUE(ZemPluginsStarted());
  Paint();
  EXPECT_EQ(ZemMkCategoryCount(1), 1);
  // Added while the host is running: the second rescan has to find the folder and also initialise
  // the plug-in, as the call log shows below.
  AddProbe("beta", "");
  ZemMkRescan();
  Paint();
  EXPECT_EQ(ZemMkCategoryCount(1), 2);
  EXPECT_NE(CallLogText().find("beta:Init"), std::string::npos) << CallLogText();
}

TEST_F(ListPage, TwoHundredPlugInsWithEndlessNamesPaintAndScroll) {
  const std::string endless(10000, 'x');
  // Odd folders give "." as their icon and even ones a file that is not there, so none of the
  // cards has a picture to load.
  for (int i = 0; i < 200; ++i)
    AddFolder(L"p" + std::to_wstring(i),
              ("{\"标识\":\"p" + std::to_string(i) + "\",\"名称\":\"" + endless + "\",\"作者\":\"" + endless +
               "\",\"简介\":\"" + endless + "\",\"图标\":\"" + (i % 2 ? "." : "missing.png") + "\"}")
                  .c_str());
  StartOnThisThread();
  Open(L"", 900, 600);
  EXPECT_EQ(ZemMkCategoryCount(1), 200);
  // At 900 pixels the list is 676 wide and has two columns. 200 plug-ins and three samples fill
  // 102 rows of 114 pixels, and with 102 pixels on top the content is 11730 high.
  EXPECT_FLOAT_EQ(ZemMk().listContent, (100 + 14) * 102 + 102);
  // Far past the end on purpose: painting has to clamp it to 11730 - 600 = 11130.
  ZemMk().listOffset = 1e9f;
  ZemRecordingReset();
  Paint();
  EXPECT_FLOAT_EQ(ZemMk().listOffset, ZemMk().listContent - 600);
  // Only the cards in the band are drawn: about six of them.
  EXPECT_LT(ZemRecordingCallsStartingWith("DrawRoundRect(").size(), 30u);
  // A push without its pop would leave the clip in force for whatever is drawn afterwards.
  EXPECT_EQ(ZemRecordingCallsStartingWith("PushClip(").size(), ZemRecordingCallsStartingWith("PopClip(").size());
}

}  // namespace

namespace {

class ListPageState : public ManagerTest {};

TEST_F(ListPageState, APlugInSwitchingOrConfiguringAnotherRefreshesTheManager) {
  AddProbe("alpha", "");
  AddProbe("beta", "\"配置\":[{\"类型\":\"开关\",\"名称\":\"开\",\"键\":\"k\"}]");
  StartOnThisThread();
  // The handle makes alpha the caller of the two host functions below, which both act on beta.
  ZemPluginHandle* alpha = ZemPluginAt(ZemPluginIndexById(L"alpha"))->handle;
  ASSERT_NE(alpha, nullptr);
  // Drops what starting the plug-ins logged, so that only the two calls below are counted.
  FakeWindowCalls().clear();
  ZemExtPluginsSetEnable(alpha, "beta", 0, nullptr, 0);
  ZemExtPluginsConfigSet(alpha, "beta", "{\"k\":\"1\"}", nullptr, 0);
  int refreshes = 0;
  // The comparison adds 1 for each matching entry and 0 for the others.
  for (const std::string& c : FakeWindowCalls()) refreshes += c == "market refresh";
  EXPECT_EQ(refreshes, 2);
}

TEST_F(ListPageState, PointerMovesRepaintOnlyWhenAHoverChangesAndSetTheCursor) {
  AddProbe("alpha", "");
  StartOnThisThread();
  Open();
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  const ZemRect card = ZemMkCardRect(ZemMkListLayout(w, h), 0);
  // The order matters, as each step is judged against the hover the previous one left. The second
  // step, one pixel further on the same card, therefore reports no change.
  struct Step {
    float x, y;
    bool changed;
    int cursor;
  } steps[] = {{card.left + 30, card.top + 70, true, 1},   // an installed card's body
               {card.left + 31, card.top + 71, false, 1},  // the same card
               {40, 102 + 10, true, 0},                    // a category row: the arrow
               {40, h - 12 - 38 * 2 + 10, true, 1},        // a bottom button
               {40, h - 12 - 38 * 2 + 12, false, 1}};
  for (const Step& st : steps) {
    // Calls the handler directly, as its result, whether a repaint is due, would be lost behind a
    // window message.
    EXPECT_EQ(ZemMkListMouseMove(st.x, st.y), st.changed) << st.x << "," << st.y;
    EXPECT_EQ(ZemMk().cursor, st.cursor) << st.x << "," << st.y;
  }
}

TEST_F(ListPageState, CategoryAndSearchOutliveADetailPageAndAreResetByANewWindow) {
  AddProbe("alpha", kEveryKindSchema);
  StartOnThisThread();
  Open();
  ZemMk().category = 1;
  ZemMk().search.SetText(L"alp", false);
  ZemMkFilter();
  // The window is already open, so this turns it to the detail page instead of making a new one.
  ZemMarketWindowOpen(L"alpha");
  Key(VK_ESCAPE);  // back to the list
  EXPECT_EQ(ZemMarketDetailPluginId(), L"");
  EXPECT_EQ(ZemMk().category, 1);
  EXPECT_EQ(ZemMk().search.text, L"alp");
  // Destroying the window must clear both the handle the manager gives out and the hover, or the
  // next window would start with a stale one.
  DestroyWindow(hwnd);
  EXPECT_EQ(ZemMarketWindowHandle(), nullptr);
  EXPECT_EQ(ZemMk().hoverCard, -1);
  Open();
  EXPECT_EQ(ZemMk().category, 0);
  EXPECT_EQ(ZemMk().search.text, L"");
}

}  // namespace
