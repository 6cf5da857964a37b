// The manager's detail page and configuration editor on the recording back
// end: rows of every kind, folding, committing fields, sliders, drop-downs,
// switches, links, secrets, buttons and the layout at 200 %.
#include <gtest/gtest.h>

#include "app/config/config_model.h"
#include "app/pluginhost/manager/tests/manager_fixture.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/render/recording/recording_ops.h"

namespace {

// Exercises the page through the messages a user would cause: each test writes probe plug-ins to
// disk, starts the host, opens a page, then clicks or types at rectangles taken from the page's
// own geometry functions. Results are read from four places: the shared ZemMk() record, the stored
// values, the recorded drawing calls and the fake owner, which keeps notices, menus and opened
// links. The order matters, since probes and their files must exist before StartOnThisThread and
// rectangles hold only once the page is open. The helpers find rows by kind afresh at each call,
// because a click, a refresh or a paint may build the rows again.
class Detail : public ManagerTest {
 protected:
  // The kind test comes first in the condition, so nth drops just on rows of that kind:
  // RowOf(kZemCfgGroup, 1) passes the first group, taking nth from 1 to 0, and returns the second.
  // With too few such rows the result is -1.
  int RowOf(int kind, int nth = 0) {
    for (size_t i = 0; i < ZemMk().rows.size(); ++i)
      if (ZemMk().rows[i].kind == kind && nth-- == 0) return static_cast<int>(i);
    return -1;
  }
  // The index is used unchecked, so the open page must have a row of this kind. The reference dies
  // when the rows are rebuilt.
  ZemConfigRow& R(int kind) { return ZemMk().rows[RowOf(kind)]; }
  // The width has to equal the client width the page was opened at, or clicks computed from the
  // rectangle miss the control.
  ZemRect Control(int kind) { return ZemMkControlRect(R(kind), 1000); }
  // Valid for kinds that own an edit box; other rows have no index into fields. The pointer
  // belongs to the state and goes with the page's boxes.
  ZemEditBox* Field(int kind) { return ZemMk().fields[R(kind).field].get(); }
  // The window is opened 1400 tall because the tests click at row positions directly, without
  // scrolling first.
  void OpenEveryKind(FakeModule module = {}) {
    AddProbe("alpha", kEveryKindSchema, true, module);
    StartOnThisThread();
    Open(L"alpha", 1000, 1400);
  }
};

// With no rows the panel is 26 tall, from 104 to 130, and the content height ends at the panel's
// bottom edge, hence 130.
TEST_F(Detail, APlugInWithoutEntriesShowsItsHeaderAndAnEmptyPanel) {
  AddProbe("alpha", "");
  StartOnThisThread();
  Open(L"alpha");
  EXPECT_EQ(ZemMarketDetailPluginId(), L"alpha");
  EXPECT_TRUE(ZemMk().rows.empty());
  EXPECT_FLOAT_EQ(ZemMk().detailContent, 130);
  const auto fills = ZemRecordingCallsStartingWith("FillRoundRect(");
  bool panel = false;
  for (const std::string& f : fills) panel = panel || f.find("[24,104,974,130]") != std::string::npos;
  EXPECT_TRUE(panel);
}

// A content height over 700 in a window of 500 makes sure the panel runs past the bottom edge, so
// the cutting is really put to work. At offset 0 the panel's top edge at 104 is in view; at 150 it
// lies at -46, above the window, and the body must still be cut at both ends.
TEST_F(Detail, TheEditorPanelIsDrawnInPiecesCutToTheBandShown) {
  AddProbe("alpha", kEveryKindSchema);
  StartOnThisThread();
  Open(L"alpha", 1000, 500);
  ASSERT_GT(ZemMk().detailContent, 700);
  // The rectangle of a recorded call: the first "[l,t,r,b]".
  auto rectOf = [](const std::string& call) {
    ZemRect r{};
    const size_t at = call.find('[');
    sscanf(call.c_str() + at, "[%f,%f,%f,%f]", &r.left, &r.top, &r.right, &r.bottom);
    return r;
  };
  for (float offset : {0.0f, 150.0f}) {
    ZemMk().detailOffset = offset;
    ZemRecordingReset();
    Paint();
    // No rounded figure as tall as the panel (the scroll bar's thumb aside, 4
    // wide); the tallest control is the 3-line field (72).
    for (const char* kind : {"FillRoundRect(", "DrawRoundRect("})
      for (const std::string& c : ZemRecordingCallsStartingWith(kind)) {
        const ZemRect r = rectOf(c);
        if (r.right - r.left > 8) EXPECT_LE(r.bottom - r.top, 80) << offset << " " << c;
      }
    // The panel's body: one rectangle from side to side, ending within 12 of the window's bottom.
    bool body = false;
    for (const std::string& c : ZemRecordingCallsStartingWith("FillRect(")) {
      const ZemRect r = rectOf(c);
      // Both limits matter: above 480 the body reaches the window's bottom, and at most 512 it is
      // not drawn to the end of the content, which even at offset 150 lies below 550.
      body = body || (r.left == 24 && r.right == 974 && r.bottom <= 512 && r.bottom > 480);
    }
    EXPECT_TRUE(body) << offset;
  }
}

// The second group is the last one, so every row after it must be hidden, while the integer row
// belongs before it and stays.
TEST_F(Detail, FoldingAGroupHidesItsRowsAndIsSaved) {
  OpenEveryKind();
  const int advanced = RowOf(kZemCfgGroup, 1);
  // The row is read through g just to work out y; after the click it is looked up again by index.
  ZemConfigRow& g = ZemMk().rows[advanced];
  const float y = g.top + g.height / 2;
  Click(100, y);
  EXPECT_TRUE(ZemMk().rows[advanced].collapsed);
  for (size_t i = advanced + 1; i < ZemMk().rows.size(); ++i) EXPECT_TRUE(ZemMk().rows[i].hidden) << i;
  EXPECT_FALSE(ZemMk().rows[RowOf(kZemCfgInteger)].hidden);
  const std::vector<std::wstring> folded = ZemManagerCollapsedGet();
  ASSERT_EQ(folded.size(), 1u);
  // A fold is kept as the plug-in's id, the separator U+001F and the group's name, so groups of
  // the same name in two plug-ins stay apart.
  EXPECT_EQ(folded[0], std::wstring(L"alpha") + L'\x1f' + L"高级");
  // A new page reads the fold back.
  DestroyWindow(hwnd);
  Open(L"alpha", 1000, 1400);
  EXPECT_TRUE(ZemMk().rows[advanced].collapsed);
  Click(100, ZemMk().rows[advanced].top + 10);
  // Unfolding removes the entry instead of storing an open state, so the list holds folded groups
  // alone.
  EXPECT_TRUE(ZemManagerCollapsedGet().empty());
}

// A refused value stays in the box, still marked as changed. That mark is why leaving the page
// tries the commit again and gives a second notice; the refusal does not hold the user on the
// page.
TEST_F(Detail, LettersInAnIntegerFieldAreRefusedKeptAndTriedAgainOnBack) {
  OpenEveryKind();
  const ZemRect c = Control(kZemCfgInteger);
  Click(c.left + 20, (c.top + c.bottom) / 2);
  ASSERT_TRUE(Field(kZemCfgInteger)->focused);
  Key(VK_END);
  Type(L"x");
  Key(VK_RETURN);
  ASSERT_EQ(Notices().size(), 1u);
  // rfind with position 0 tests for a prefix: the reason after the dash is left open.
  EXPECT_EQ(Notices()[0].rfind("3 商城.保存失败前缀数量 — ", 0), 0u) << Notices()[0];
  EXPECT_EQ(Field(kZemCfgInteger)->text, L"5x");
  EXPECT_TRUE(Field(kZemCfgInteger)->changed);
  Click(30, 30);  // back
  EXPECT_EQ(Notices().size(), 2u);
  EXPECT_EQ(ZemMarketDetailPluginId(), L"");
}

// The stored 5 is deleted with End and Backspace, then "42 " is entered: the trailing space is
// gone from both the row and the store, and Enter also takes the focus from the box.
TEST_F(Detail, AnIntegerTypedAndEnteredIsStored) {
  OpenEveryKind();
  const ZemRect c = Control(kZemCfgInteger);
  Click(c.left + 20, (c.top + c.bottom) / 2);
  Key(VK_END);
  Key(VK_BACK);
  Type(L"42 ");
  Key(VK_RETURN);
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(Stored(L"alpha", L"k4"), L"42");
  EXPECT_FALSE(Field(kZemCfgInteger)->focused);
  EXPECT_EQ(R(kZemCfgInteger).value, L"42");
}

// The knob's centre stops 7 short of each end of the track, so x runs from 107 to 407. At 107 + 36
// the share is 36 / 300, raw value 12, which snaps to 10 at step 5. An x outside the track counts
// as the nearer end: 500 gives the same as 407, and 10 gives the minimum. The 32-bit range spans
// 4294967295, more than an int32_t holds, and must still end exactly on its maximum; 7..7 has no
// span at all.
TEST_F(Detail, SliderValuesSnapToTheStep) {
  ZemConfigRow row;
  row.kind = kZemCfgSlider;
  const ZemRect track{100, 0, 414, 20};  // 300 pixels between the knob's end positions
  struct Case {
    int64_t minimum, maximum, step;
    float x;
    int64_t value;
  } cases[] = {{0, 100, 5, 107, 0},   {0, 100, 5, 107 + 3 * 12.f, 10}, {0, 100, 5, 407, 100},
               {0, 11, 4, 407, 10},   {0, 11, 4, 500, 10},            {0, 11, 4, 10, 0},
               {-2147483648LL, 2147483647LL, 1, 407, 2147483647LL},   {7, 7, 1, 300, 7},
               {0, 100, 1, 257, 50}};
  for (const Case& c : cases) {
    row.minimum = c.minimum;
    row.maximum = c.maximum;
    row.step = c.step;
    const int64_t v = ZemMkSliderValue(track, c.x, row);
    EXPECT_EQ(v, c.value) << c.minimum << ".." << c.maximum << "/" << c.step << " at " << c.x;
    // Checked just where the range is a whole number of steps.
    if (c.step > 1 && (c.maximum - c.minimum) % c.step == 0) EXPECT_EQ((v - c.minimum) % c.step, 0);
  }
  // A track of no width has no share to compute, so the minimum is the answer; row still carries
  // 0..100 from the last case.
  EXPECT_EQ(ZemMkSliderValue({5, 0, 5, 20}, 100, row), row.minimum);
}

TEST_F(Detail, DraggingTheSliderStoresTheValueAtRelease) {
  OpenEveryKind();
  const ZemMkSlider s = ZemMkSliderRects(Control(kZemCfgSlider));
  const float y = (s.track.top + s.track.bottom) / 2;
  Move(s.track.left + 10, y);
  Press(s.track.left + 10, y);
  // The move carries the held button and goes 40 past the track's end, so the drag must stop at
  // the maximum of 100. Until release that number lives in sliderValue; the row and the store are
  // checked after it.
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<int>(s.track.right + 40), static_cast<int>(y)));
  EXPECT_EQ(ZemMk().sliderValue, 100);
  Release(s.track.right + 40, y);
  EXPECT_EQ(R(kZemCfgSlider).value, L"100");
  EXPECT_EQ(Stored(L"alpha", L"k5"), L"100");
}

// Menu ids count up from 16100 by option index, so 16101 picks the second option, whose label is
// shown while its value "b" is stored.
TEST_F(Detail, ADropDownMarksTheStoredOptionAndStoresAChoice) {
  OpenEveryKind();
  EXPECT_EQ(R(kZemCfgDropDown).display, L"浅色");
  const ZemRect c = Control(kZemCfgDropDown);
  Click(c.left + 5, c.top + 5);
  ASSERT_EQ(MkOwner().menus.size(), 1u);
  ASSERT_EQ(MkOwner().menus[0].items.size(), 2u);
  EXPECT_TRUE(MkOwner().menus[0].items[0].marked);
  EXPECT_EQ(MkOwner().menus[0].items[1].id, 16101);
  EXPECT_FLOAT_EQ(MkOwner().menus[0].minWidth, 200);
  Send(0x8000 + 1, 16101);
  EXPECT_EQ(R(kZemCfgDropDown).display, L"深色");
  EXPECT_EQ(Stored(L"alpha", L"k2"), L"b");
  // A choice with no open drop-down is ignored.
  Send(0x8000 + 1, 16100);
  EXPECT_EQ(R(kZemCfgDropDown).value, L"b");
  // A value that is no option (the store keeps only declared ones, so set
  // here): nothing is marked.
  R(kZemCfgDropDown).value = L"zz";
  Click(c.left + 5, c.top + 5);
  ASSERT_EQ(MkOwner().menus.size(), 2u);
  EXPECT_FALSE(MkOwner().menus[1].items[0].marked || MkOwner().menus[1].items[1].marked);
}

TEST_F(Detail, ADropDownValueThatIsNoOptionIsShownRawWithNothingChecked) {
  // A manifest default outside the options reaches the page as it is; a
  // stored value outside them (a file of an older version) is dropped at load,
  // so the default shows.
  const std::string dropDown =
      R"("配置":[{"类型":"下拉","名称":"主题","键":"k2","选项":[{"值":"a","标签":"浅色"},{"值":"b","标签":"深色"}],"默认":")";
  // The shared text stops inside the default's opening quote, so each probe adds its own default
  // and closes the JSON: "zz" is outside the options, "a" is the first of them.
  AddProbe("alpha", dropDown + "zz\"}]");
  AddProbe("beta", dropDown + "a\"}]");
  // The folder and file are written before the start, since the stored value is dropped while
  // loading.
  CreateDirectoryW((plugins_ + L"\\beta\\data").c_str(), nullptr);
  WriteBytes(plugins_ + L"\\beta\\data\\配置", "{\"k2\":\"old\"}");
  StartOnThisThread();
  struct Case {
    const wchar_t* id;
    const char* shown;
    bool firstMarked;
  } cases[] = {{L"alpha", "zz", false}, {L"beta", "浅色", true}};
  for (const Case& c : cases) {
    Open(c.id);
    ZemRecordingReset();
    Paint();
    ASSERT_EQ(ZemMk().rows.size(), 1u);
    EXPECT_EQ(ZemWideToUtf8(ZemMk().rows[0].display), c.shown);
    EXPECT_TRUE(DrewText(c.shown)) << c.shown;
    const ZemRect control = ZemMkControlRect(ZemMk().rows[0], 1000);
    Click(control.left + 5, control.top + 5);
    ASSERT_FALSE(MkOwner().menus.empty());
    // The fake owner keeps the menus of both cases, so the newest is the last one.
    const MkFakeMenu& menu = MkOwner().menus.back();
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0].marked, c.firstMarked) << c.shown;
    EXPECT_FALSE(menu.items[1].marked) << c.shown;
  }
  // A choice from the menu replaces the raw value.
  Open(L"alpha");
  const ZemRect control = ZemMkControlRect(ZemMk().rows[0], 1000);
  Click(control.left + 5, control.top + 5);
  Send(0x8000 + 1, 16101);
  EXPECT_EQ(ZemMk().rows[0].display, L"深色");
  EXPECT_EQ(Stored(L"alpha", L"k2"), L"b");
}

// A switch is stored as the text "0" or "1", not as a word or a JSON boolean.
TEST_F(Detail, ASwitchOnIsStoredOffWhenClicked) {
  OpenEveryKind();
  ASSERT_TRUE(R(kZemCfgSwitch).on);
  const ZemRect c = Control(kZemCfgSwitch);
  Click((c.left + c.right) / 2, (c.top + c.bottom) / 2);
  EXPECT_FALSE(R(kZemCfgSwitch).on);
  EXPECT_EQ(Stored(L"alpha", L"k1"), L"0");
}

// The switch must go on showing what is stored: when the write is refused, on stays true and the
// notice gives the reason.
TEST_F(Detail, ARefusedStoreLeavesTheSwitchOnAndSaysWhy) {
  OpenEveryKind();
  // The configuration file cannot be written: a folder stands in its place.
  CreateDirectoryW((plugins_ + L"\\alpha\\data").c_str(), nullptr);
  // CreateDirectoryW makes one level at a time, so data has to exist before the folder inside it.
  CreateDirectoryW((plugins_ + L"\\alpha\\data\\配置").c_str(), nullptr);
  const ZemRect c = Control(kZemCfgSwitch);
  Click((c.left + c.right) / 2, (c.top + c.bottom) / 2);
  EXPECT_TRUE(R(kZemCfgSwitch).on);
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_EQ(Notices()[0].rfind("3 商城.保存失败前缀启用预览 — ", 0), 0u) << Notices()[0];
}

TEST_F(Detail, ASegmentClickStoresItsOption) {
  OpenEveryKind();
  const ZemRect seg = ZemMkSegmentRect(R(kZemCfgSegmented), Control(kZemCfgSegmented), 1);
  Click(seg.left + 4, (seg.top + seg.bottom) / 2);
  EXPECT_EQ(R(kZemCfgSegmented).value, L"慢");
}

// The button sits at the right end of the control, hence the click 10 left of its edge. A picked
// path is committed at once, so the box is not left marked as changed.
TEST_F(Detail, TheBrowseButtonFillsThePathAndStoresIt) {
  OpenEveryKind();
  MkOwner().pickOk = true;
  MkOwner().pickPath = L"C:\\data\\in";
  const ZemRect c = Control(kZemCfgPath);
  Click(c.right - 10, (c.top + c.bottom) / 2);
  EXPECT_EQ(MkOwner().picks, 1);
  EXPECT_EQ(Field(kZemCfgPath)->text, L"C:\\data\\in");
  EXPECT_FALSE(Field(kZemCfgPath)->changed);
  EXPECT_EQ(R(kZemCfgPath).value, L"C:\\data\\in");
}

// The description holds the link text twice, yet one rectangle is made, at 42 where the
// description begins and so over the first occurrence.
TEST_F(Detail, OnlyTheFirstOccurrenceOfTheLinkTextIsALink) {
  AddProbe("alpha",
           R"("配置":[{"类型":"文本","名称":"名字","键":"k","说明":"帮助 and 帮助","链接文字":"帮助","链接地址":"https://example.com/h"}])");
  StartOnThisThread();
  Open(L"alpha");
  const ZemConfigRow& row = ZemMk().rows[0];
  ASSERT_EQ(row.linkRects.size(), 1u);
  EXPECT_FLOAT_EQ(row.linkRects[0].left, 42);
  const ZemRect link = row.linkRects[0];
  // linkRects are in content coordinates; the scroll offset is taken off to get the client point
  // to click.
  Click(link.left + 2, link.top + 2 - ZemMk().detailOffset);
  EXPECT_EQ(MkOwner().opened, std::vector<std::wstring>{L"https://example.com/h"});
}

TEST_F(Detail, TextFieldsKeepTheirPixelWidthAt200PercentWhileTheRestDoubles) {
  // Set before the page opens, so that the rows are laid out at the doubled scale from the start.
  MkOwner().windows[MkWindow(0)].dpiScale = 2.0f;
  OpenEveryKind();
  struct Case {
    int kind;
    float width, height;
  } cases[] = {{kZemCfgInteger, 260, 60}, {kZemCfgText, 260, 60},     {kZemCfgSecret, 260, 60},
               {kZemCfgSlider, 290, 48},  {kZemCfgPath, 300, 60},     {kZemCfgMultiLine, 320, 144},
               {kZemCfgSwitch, 84, 48},   {kZemCfgInfo, 0, 60}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ZemMkControlWidth(R(c.kind)), c.width) << c.kind;
    EXPECT_FLOAT_EQ(ZemMkControlHeight(R(c.kind)), c.height) << c.kind;
  }
  // 228 is 2 x 114: the first row begins 10 below the panel's top, which is 104 at scale 1.
  EXPECT_FLOAT_EQ(R(kZemCfgGroup).top, 228);
}

TEST_F(Detail, ARefreshDropsTextTypedButNotCommitted) {
  OpenEveryKind();
  // Setting the text and the mark by hand leaves the box as typing would, with no commit started
  // by a key or a lost focus.
  Field(kZemCfgText)->SetText(L"typed", false);
  Field(kZemCfgText)->changed = true;
  ZemMarketRefresh();
  Paint();
  // The box is looked up again after the paint, as the refresh may have replaced it.
  EXPECT_EQ(Field(kZemCfgText)->text, L"");
  EXPECT_FALSE(Field(kZemCfgText)->changed);
}

// The box holds the plain text and masks it at drawing, so "abc" must appear as three bullets and
// never reach a text layout. After typing d the value is abcd: the store keeps it behind the
// prefix enc:, and the configuration file must not contain it in plain form.
TEST_F(Detail, ASecretIsDrawnAsBulletsCannotBeCopiedAndIsStoredProtected) {
  OpenEveryKind();
  ZemEditBox* box = Field(kZemCfgSecret);
  EXPECT_TRUE(box->masked);
  EXPECT_EQ(box->text, L"abc");
  ZemRecordingReset();
  Paint();
  EXPECT_FALSE(ZemRecordingCallsStartingWith("CreateTextLayout(\"\u2022\u2022\u2022\"").empty());
  EXPECT_TRUE(ZemRecordingCallsStartingWith("CreateTextLayout(\"abc\"").empty());
  const ZemRect c = Control(kZemCfgSecret);
  Click(c.left + 20, (c.top + c.bottom) / 2);
  Key(VK_END);
  Type(L"d");
  Key(VK_RETURN);
  EXPECT_EQ(Stored(L"alpha", L"k9").rfind(L"enc:", 0), 0u);
  EXPECT_EQ(ConfigText(L"alpha").find("abcd"), std::string::npos);
}

// The same button is clicked twice, with the plug-in enabled and then disabled from the header.
// The first click reaches OnCommand without a notice; the second is answered by a notice instead
// of a call.
TEST_F(Detail, TheButtonReachesTheRunningPlugInOrSaysWhyNot) {
  FakeModule module;
  module.command = true;
  OpenEveryKind(module);
  const ZemRect c = Control(kZemCfgButton);
  Click((c.left + c.right) / 2, (c.top + c.bottom) / 2);
  EXPECT_NE(CallLogText().find("alpha:OnCommand ping"), std::string::npos) << CallLogText();
  EXPECT_TRUE(Notices().empty());
  // Switched off on the page: not running.
  const ZemMkHeader hd = ZemMkHeaderRects(1000);
  Click(hd.box.left + 3, hd.box.top + 3);
  EXPECT_FALSE(ZemMk().enabled);
  Click((c.left + c.right) / 2, (c.top + c.bottom) / 2);
  EXPECT_EQ(Notices(), std::vector<std::string>{"0 商城.按钮未运行"});
}

// Unlike the test above, the module is not given a command handler, so a running plug-in gets its
// own notice, distinct from the one for a plug-in that is not running.
TEST_F(Detail, AButtonOfAPlugInWithoutOnCommandHasNoAction) {
  OpenEveryKind();
  const ZemRect c = Control(kZemCfgButton);
  Click((c.left + c.right) / 2, (c.top + c.bottom) / 2);
  EXPECT_EQ(Notices(), std::vector<std::string>{"0 商城.按钮无动作"});
}

// The order is the point: the menu is open when the plug-in goes, so its choice arrives for a row
// whose plug-in no longer exists. That message must do no harm, and the refresh with its paint
// then clears the page and its rows.
TEST_F(Detail, APlugInUninstalledElsewhereLeavesThePageForTheList) {
  OpenEveryKind();
  const ZemRect c = Control(kZemCfgDropDown);
  Click(c.left + 5, c.top + 5);  // its menu is open
  std::wstring error;
  ASSERT_TRUE(ZemPluginUninstall(ZemPluginIndexById(L"alpha"), &error)) << ZemWideToUtf8(error);
  Send(0x8000 + 1, 16101);  // the late choice finds no plug-in
  ZemMarketRefresh();
  Paint();
  EXPECT_EQ(ZemMarketDetailPluginId(), L"");
  EXPECT_TRUE(ZemMk().rows.empty());
  EXPECT_EQ(ZemMkCategoryCount(1), 0);
}

TEST_F(Detail, UninstallOnThePageAsksAndReturnsToTheList) {
  OpenEveryKind();
  const ZemMkHeader hd = ZemMkHeaderRects(1000);
  // Answer 1 declines and leaves the page as it was; answer 0 agrees, after which the id has no
  // index any more.
  MkOwner().askAnswer = 1;
  Click(hd.uninstall.left + 4, hd.uninstall.top + 4);
  EXPECT_EQ(ZemMarketDetailPluginId(), L"alpha");
  MkOwner().askAnswer = 0;
  Click(hd.uninstall.left + 4, hd.uninstall.top + 4);
  EXPECT_EQ(ZemMarketDetailPluginId(), L"");
  EXPECT_LT(ZemPluginIndexById(L"alpha"), 0);
}

// Every heap of the process is whole (a write through a freed row shows here
// when it did not crash).
bool HeapsWhole() {
  HANDLE heaps[64];
  const DWORD n = GetProcessHeaps(64, heaps);
  // With a null block HeapValidate checks the whole heap, not a single allocation.
  for (DWORD i = 0; i < n && i < 64; ++i)
    if (!HeapValidate(heaps[i], 0, nullptr)) return false;
  return true;
}

// Storing a value calls the plug-in's OnConfigChanged at once; a plug-in that
// opens another plug-in's page there (as market.window "open" does) frees the
// rows the manager was writing to. With a second page of one entry its row
// takes the old row's place, of 30 the rows move: the first plug-in gets its
// value, the second page keeps its own.
TEST_F(Detail, APlugInOpeningAnotherPageWhenToldOfAValueLeavesBothPagesWhole) {
  const char alphaSchema[] = R"("配置":[{"类型":"开关","名称":"开","键":"s","默认":"0"},
                                        {"类型":"文本","名称":"字","键":"t"}])";
  // Row i gets the name n<i>, key k<i> and default b<i>, so each row's value is distinct and a
  // write to the wrong row shows up by its number.
  auto schemaOf = [](int entries) {
    std::string m = "\"配置\":[";
    for (int i = 0; i < entries; ++i)
      m += std::string(i ? "," : "") + "{\"类型\":\"文本\",\"名称\":\"n" + std::to_string(i) + "\",\"键\":\"k" +
           std::to_string(i) + "\",\"默认\":\"b" + std::to_string(i) + "\"}";
    return m + "]";
  };
  // The callback lambda captures nothing, so what it reads and changes has to be static.
  static std::wstring s_other;
  static bool s_opened = false;
  FakeModule opener;
  opener.onConfigChanged = [](ZemPluginHandle*, const char*) {
    // Opens the other page once per arming; later reports in the same round leave the page alone.
    if (s_opened) return;
    s_opened = true;
    ZemMarketWindowOpen(s_other);
  };
  AddProbe("one", alphaSchema, true, opener);
  AddProbe("small", schemaOf(1));
  AddProbe("two", alphaSchema, true, opener);
  AddProbe("large", schemaOf(30));
  StartOnThisThread();
  struct Case {
    const wchar_t* first;
    const wchar_t* second;
    size_t entries;
  };
  // Each case has its own first plug-in, so the second starts with nothing stored by the first.
  for (const Case& c : {Case{L"one", L"small", 1}, Case{L"two", L"large", 30}}) {
    const std::string what = ZemWideToUtf8(c.second);
    // An ASSERT inside a lambda returns from the lambda alone; the test goes on after it.
    auto secondIntact = [&]() {
      ASSERT_EQ(ZemMarketDetailPluginId(), c.second) << what;
      ASSERT_EQ(ZemMk().rows.size(), c.entries) << what;
      for (size_t i = 0; i < c.entries; ++i) {
        EXPECT_EQ(ZemMk().rows[i].value, L"b" + std::to_wstring(i)) << what << " " << i;
        EXPECT_FALSE(ZemMk().rows[i].on) << what << " " << i;
        EXPECT_FALSE(ZemMk().fields[ZemMk().rows[i].field]->changed) << what << " " << i;
      }
      EXPECT_EQ(ConfigText(c.second), "") << what;  // nothing stored for it
      EXPECT_TRUE(HeapsWhole()) << what;
    };
    s_other = c.second;
    // Armed before the page opens and used up by the first stored value.
    s_opened = false;
    Open(c.first, 1000, 1400);
    ASSERT_EQ(ZemMarketDetailPluginId(), c.first);
    const ZemRect sw = Control(kZemCfgSwitch);
    // No paint in between: a paint may build the rows again from the store.
    Press((sw.left + sw.right) / 2, (sw.top + sw.bottom) / 2);
    Release((sw.left + sw.right) / 2, (sw.top + sw.bottom) / 2);
    // The value belongs to the plug-in whose switch was clicked, although the page now shows the
    // other one.
    EXPECT_EQ(Stored(c.first, L"s"), L"1") << what;
    secondIntact();

    // The second round takes the other way into the store: a text commit, where the page changes
    // while the fields are being gone through.
    s_opened = false;
    ZemMarketWindowOpen(c.first);
    ASSERT_EQ(ZemMarketDetailPluginId(), c.first);
    ZemEditBox* box = Field(kZemCfgText);
    box->SetText(L"typed", false);
    box->changed = true;
    // box belongs to the first page's fields and may be freed during this call, so it is not
    // touched afterwards.
    ZemMkCommitEdits(false);
    EXPECT_EQ(Stored(c.first, L"t"), L"typed") << what;
    secondIntact();
    EXPECT_TRUE(Notices().empty()) << what;
    // Opening the first page again builds its rows from the store, which shows that both values
    // were kept.
    ZemMarketWindowOpen(c.first);
    EXPECT_EQ(R(kZemCfgText).value, L"typed") << what;
    EXPECT_TRUE(R(kZemCfgSwitch).on) << what;
  }
}

// The text field lies in the second group, so the fold hides it while it has the focus; left
// focused, it would go on taking keys unseen.
TEST_F(Detail, FoldingAGroupTakesTheFocusFromItsFields) {
  OpenEveryKind();
  const ZemRect c = Control(kZemCfgText);
  Click(c.left + 20, (c.top + c.bottom) / 2);
  ASSERT_TRUE(Field(kZemCfgText)->focused);
  const ZemConfigRow& g = ZemMk().rows[RowOf(kZemCfgGroup, 1)];
  Click(100, g.top + 10);
  EXPECT_FALSE(Field(kZemCfgText)->focused);
  // A hidden field no longer takes the pointer.
  Click(c.left + 20, (c.top + c.bottom) / 2);
  EXPECT_FALSE(Field(kZemCfgText)->focused);
}

// The 40 rows run through five kinds, eight of each, all with the same oversized label,
// description, limits and 64 options, whether the kind uses them or not. Every paint must close
// each clip it opens, since one left open would cut whatever is drawn next.
TEST_F(Detail, ExtremeSchemasAndLongTextsPaintInsideBalancedClips) {
  std::string schema = "\"名称\":\"" + std::string(3000, 'N') + "\",\"配置\":[";
  const std::string label(1000, 'L');
  for (int i = 0; i < 40; ++i) {
    static const char* kinds[] = {"整数", "滑条", "下拉", "分段", "开关"};
    const std::string k = kinds[i % 5];
    schema += std::string(i ? "," : "") + "{\"类型\":\"" + k + "\",\"名称\":\"" + label + "\",\"键\":\"k" +
              std::to_string(i) + "\",\"说明\":\"" + std::string(2000, 'd') +
              "\",\"最小\":-2147483648,\"最大\":2147483647,\"选项\":[";
    for (int o = 0; o < 64; ++o) schema += std::string(o ? "," : "") + "\"" + label + std::to_string(o) + "\"";
    schema += "]}";
  }
  schema += "]";
  AddProbe("alpha", schema);
  StartOnThisThread();
  Open(L"alpha", 900, 600);
  EXPECT_EQ(ZemMk().rows.size(), 40u);
  for (int step = 0; step < 5; ++step) {
    ZemRecordingReset();
    // Moves on by 2000 before each paint, so different rows are cut by the window's edges; the
    // recording is cleared first to count one paint's clips at a time.
    ZemMk().detailOffset += 2000;
    Paint();
    EXPECT_EQ(ZemRecordingCallsStartingWith("PushClip(").size(), ZemRecordingCallsStartingWith("PopClip(").size());
  }
  // At the track's right edge each slider must give the exact 32-bit maximum, which a float cannot
  // represent.
  for (const ZemConfigRow& r : ZemMk().rows)
    if (r.kind == kZemCfgSlider) EXPECT_EQ(ZemMkSliderValue({0, 0, 300, 20}, 300, r), 2147483647LL);
}

}  // namespace
