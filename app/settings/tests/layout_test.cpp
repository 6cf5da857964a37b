// The layout on the recording back end: row measurement, the positioning
// pass, the rebuild test, the width cache, page switches, the composite
// layouts and link rectangles, at scale 1 and 1.5 and at zoom 12.
#include <gtest/gtest.h>

#include "app/config/user_data.h"
#include "app/settings/layout/layout.h"
#include "app/settings/settings.h"
#include "app/settings/tests/settings_fixture.h"
#include "app/ui/render/recording/recording_ops.h"

namespace {

// Page id 40 is the slot these tests fill with their own builders. Tests that need measured text
// call Ready first; the ones about a missing render target or odd sizes make their windows
// themselves.
class Layout : public SettingsTest {
 protected:
  // The ASSERT_NE leaves only this helper, which is why it must return void. A failure is
  // recorded, but the calling test carries on.
  void Ready(int width = 980, int height = 740) {
    MakeWindow(width, height);
    ZemSetCreateDeviceResources(window);
    ASSERT_NE(ZemSettings().renderTarget, nullptr);
  }
  // A page of one card built by the function.
  void Page(void (*build)()) {
    // The builder is a plain function pointer, so a lambda passed here cannot capture anything
    // from its test.
    ZemSetRegisterPage(40, build);
    ZemSettings().pageId = 40;
    // Without the flag a call at an unchanged scale would keep the old rows, even though the page
    // id has changed.
    ZemSettings().layoutDirty = true;
    ZemSetLayout();
  }
  void TearDown() override {
    // Empties slot 40, so that no later test can build a page through this test's function.
    ZemSetRegisterPage(40, nullptr);
    SettingsTest::TearDown();
  }
};

// A secondaryId of 0 means a row without a second button; its text is set only together with an
// id.
ZemSetRow* AddNote(const std::wstring& explanation, int secondaryId = 0) {
  ZemSetRowInit init;
  init.kind = kZemSetNote;
  init.label = L"标题";
  init.explanation = explanation;
  init.secondaryId = secondaryId;
  if (secondaryId) init.secondaryText = L"复制";
  return ZemSetAddRow(init);
}

// Heights step up with the content: 52 for a card without rows, 44 for a note with an empty
// explanation, 62 with one line, 72 once a second button joins that line. Explicit line breaks
// count as lines, so the last note comes to 3 x 16 + 36 = 84.
TEST_F(Layout, RowHeightsFollowTheFirstRuleThatApplies) {
  Ready();
  const float s = 1;
  Page([] {
    ZemSetAddCard(0, L"空");
    ZemSetAddCard(0, L"行");
    AddNote(L"");
    AddNote(L"一行说明");
    AddNote(L"一行说明", 8);
    AddNote(L"第一行\n第二行\n第三行");
  });
  const auto& cards = ZemSettings().sections;
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_FLOAT_EQ(cards[0].height, 52 * s);
  const auto& rows = cards[1].rows;
  EXPECT_FLOAT_EQ(rows[0].height, 44);
  EXPECT_FLOAT_EQ(rows[1].height, 62);
  EXPECT_FLOAT_EQ(rows[2].height, 72);
  // Three lines of 16 leave 36 besides the text.
  EXPECT_FLOAT_EQ(rows[3].height, 3 * 16 + 36);
}

// Row positions are absolute page coordinates, not offsets into the card. The first card starts at
// 20 and its first row 44 below, at 64. Rows lie 4 apart, a card ends 12 below its last row, cards
// lie 16 apart, and the content ends 16 + 6 = 22 below the last card.
TEST_F(Layout, PositionsOfCardsAndRows) {
  Ready();
  ZemSettings().pageId = kFixturePage;
  ASSERT_TRUE(ZemSetLayout());
  const auto& cards = ZemSettings().sections;
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_FLOAT_EQ(cards[0].top, 20);
  EXPECT_FLOAT_EQ(cards[0].rows[0].y, 20 + 44);
  for (const ZemSetCard& card : cards) {
    for (size_t i = 1; i < card.rows.size(); ++i)
      EXPECT_FLOAT_EQ(card.rows[i].y, card.rows[i - 1].y + card.rows[i - 1].height + 4);
    // back() needs a non-empty card, so each card of the fixture page must keep at least one row.
    const ZemSetRow& last = card.rows.back();
    EXPECT_FLOAT_EQ(card.height, last.y + last.height - card.top + 12);
  }
  EXPECT_FLOAT_EQ(cards[1].top, cards[0].top + cards[0].height + 16);
  EXPECT_FLOAT_EQ(ZemSettings().contentHeight, cards[2].top + cards[2].height + 16 + 6);
}

// The return value tells whether the rows were rebuilt. The effective scale is the window scale
// times zoomTenths / 10, so a change of either one forces a rebuild.
TEST_F(Layout, RebuildsOnlyWhenAskedOrWhenTheScaleChanged) {
  Ready();
  ZemSettingsState& s = ZemSettings();
  s.pageId = kFixturePage;
  EXPECT_TRUE(ZemSetLayout());
  EXPECT_FALSE(ZemSetLayout());
  s.layoutDirty = true;
  EXPECT_TRUE(ZemSetLayout());
  EXPECT_FALSE(s.layoutDirty);
  // The target's zoom changes the effective scale: a rebuild with the flag clear.
  main->zoomTenths = 12;
  EXPECT_TRUE(ZemSetLayout());
  // 1 x 12 / 10 = 1.2 puts the first card at 24.
  EXPECT_FLOAT_EQ(s.sections[0].top, 20 * 1.2f);
  EXPECT_FALSE(ZemSetLayout());
  s.scale = 1.5f;
  EXPECT_TRUE(ZemSetLayout());
  // The zoom is still 12, so the new window scale gives 1.5 x 1.2 = 1.8 and a top of 36.
  EXPECT_FLOAT_EQ(s.sections[0].top, 20 * 1.8f);
}

// Text cannot be measured before there is a render target. Controls sized by their text take 90
// for the time being, while a switch has its fixed 42 at once. The flag stays set, so the next
// call replaces the provisional widths.
TEST_F(Layout, BeforeTheFirstRenderTargetControlsAre90AndTheNextCallMeasuresAgain) {
  // Ready is not used here because it would create the render target.
  MakeWindow(980, 740);
  ZemSettingsState& s = ZemSettings();
  s.pageId = kFixturePage;
  ASSERT_TRUE(ZemSetLayout());
  EXPECT_FLOAT_EQ(FixtureRowOf(kRowButton).controlWidth, 90);
  EXPECT_FLOAT_EQ(FixtureRowOf(kRowHotkey).controlWidth, 90);
  EXPECT_FLOAT_EQ(FixtureRowOf(kRowSwitch).controlWidth, 42);
  EXPECT_TRUE(s.layoutDirty);
  ZemSetCreateDeviceResources(window);
  EXPECT_TRUE(ZemSetLayout());
  EXPECT_FALSE(s.layoutDirty);
  // "重置" is 24 wide in the recording back end's 12 px control format.
  EXPECT_FLOAT_EQ(FixtureRowOf(kRowButton).controlWidth, 24 + 36);
  // A drop-down needs 12 more than a plain button: a text 48 wide gives 48 + 36 + 12 = 96.
  EXPECT_FLOAT_EQ(FixtureRowOf(kRowDropdown).controlWidth, 48 + 36 + 12);
  // "Ctrl + K": 8 x 6 + 24.
  EXPECT_FLOAT_EQ(FixtureRowOf(kRowHotkey).controlWidth, 72);
  EXPECT_FLOAT_EQ(FixtureRowOf(kRowTextField).controlWidth, 272);
  // The second button of a row follows the plain button rule, here 60.
  EXPECT_FLOAT_EQ(FixtureRowOf(kRowStackedNote).secondaryWidth, 24 + 36);
}

// Kind and text are the same in the first two calls and only the id differs, yet 331 gives 72 and
// 312 gives 60. A button key without the id would hand the second call the first one's width.
TEST_F(Layout, TheWidthCacheKeysButtonsByIdAndOtherKindsByText) {
  Ready();
  ZemSettingsState& s = ZemSettings();
  const float dropdown = ZemSetControlWidth(kZemSetButton, 331, L"中文");
  EXPECT_FLOAT_EQ(dropdown, 24 + 36 + 12);
  EXPECT_FLOAT_EQ(ZemSetControlWidth(kZemSetButton, 312, L"中文"), 24 + 36);
  // The text has 18 characters of 6 each, which gives 108 + 24 = 132.
  EXPECT_FLOAT_EQ(ZemSetControlWidth(kZemSetHotkeyButton, 1, L"Ctrl + Shift + F12"), 18 * 6 + 24);
  // A different id of a hot-key row hits the cache: the id is no part of its key.
  s.widthCacheWidth = 7;
  EXPECT_FLOAT_EQ(ZemSetControlWidth(kZemSetHotkeyButton, 2, L"Ctrl + Shift + F12"), 7);
  // A note has no control: its width is 0 and the cached hot-key entry stays in place, as the kind
  // checked next shows.
  EXPECT_FLOAT_EQ(ZemSetControlWidth(kZemSetNote, 0, L"x"), 0);
  EXPECT_EQ(s.widthCacheKind, kZemSetHotkeyButton);
}

// Tab lines are 30 high with 6 between them and 10 above and below. Three tabs on three lines have
// their tops at 10, 46 and 82, and the row is 82 + 30 + 10 = 122 high. The span is 600 wide, so
// the long tab of 2428 runs out of it.
TEST_F(Layout, TabsAndChipsWrapWithoutShrinking) {
  Ready();
  ZemSetRow row;
  row.tabTitles = {L"短", std::wstring(200, L'长'), L"尾"};
  const float h = ZemSetLayoutTabs(&row, 100, 700);
  ASSERT_EQ(row.tabRects.size(), 3u);
  EXPECT_FLOAT_EQ(row.tabRects[0].left, 100);
  // By the long tab's rule this one-character title would get only 12 + 28 = 40; a short tab is
  // expected at 52.
  EXPECT_FLOAT_EQ(row.tabRects[0].right - row.tabRects[0].left, 52);
  // The long tab starts its own line at the left edge and keeps its width.
  EXPECT_FLOAT_EQ(row.tabRects[1].left, 100);
  EXPECT_FLOAT_EQ(row.tabRects[1].top, 10 + 30 + 6);
  EXPECT_FLOAT_EQ(row.tabRects[1].right - row.tabRects[1].left, 200 * 12 + 28);
  EXPECT_FLOAT_EQ(row.tabRects[2].top, 10 + 2 * (30 + 6));
  EXPECT_FLOAT_EQ(h, 10 + 2 * 36 + 30 + 10);
  ZemSetRow chips;
  // Chip list 1 is the block list. The row carries only this number and the layout reads the rules
  // themselves from the global set, so the rules must be in place before the call. An empty list
  // still takes 48.
  chips.chipList = 1;
  ZemReadRules().block.clear();
  EXPECT_FLOAT_EQ(ZemSetLayoutChips(&chips, 100, 700), 48);
  ZemReadRules().block = {{L"*.log", L"", 0}};
  ZemSetLayoutChips(&chips, 100, 700);
  ASSERT_EQ(chips.chipRects.size(), 1u);
  // "*.log" is 30 wide: 30 + 24 + 20.
  EXPECT_FLOAT_EQ(chips.chipRects[0].right - chips.chipRects[0].left, 74);
}

// Views fall back to option 1 for a value they do not know (7). The other kinds select nothing: -1
// for time display 5, and for position 9 in the row that does not hold it. The mouse row holds 7
// to 11, so position 9 is its index 2.
TEST_F(Layout, GalleryOptionsAndSelection) {
  Ready();
  struct Case {
    int kind, galleryRow, setting;
    int options, selected;
  } cases[] = {
      {kZemGalleryViews, -1, 7, 5, 1},      {kZemGalleryViews, -1, 3, 5, 3},
      {kZemGalleryTimeDisplay, -1, 2, 3, 2}, {kZemGalleryTimeDisplay, -1, 5, 3, -1},
      {kZemGalleryPositions, -1, 1, 2, 1},  {kZemGalleryPositions, 0, 9, 5, -1},
      {kZemGalleryPositions, 1, 9, 5, 2},   {kZemGalleryDriveBar, -1, 0, 3, 0},
  };
  for (const Case& c : cases) {
    // All four settings get the same number, so one table serves every kind; each row reads only
    // the setting that belongs to its gallery.
    main->view = main->timeDisplay = main->appearPosition = main->driveProgressBar = c.setting;
    ZemSetRow row;
    row.galleryKind = c.kind;
    row.galleryRow = c.galleryRow;
    ZemSetFillGallery(&row);
    EXPECT_EQ(static_cast<int>(row.galleryLabels.size()), c.options) << c.kind << " " << c.galleryRow;
    EXPECT_EQ(row.gallerySelected, c.selected) << c.kind << " " << c.galleryRow << " " << c.setting;
  }
  ZemSetRow heading;
  heading.galleryKind = kZemGalleryPositions;
  ZemSetFillGallery(&heading);
  // The heading row has 2 options of its own but 12 hints, as many as the three position rows have
  // options together (2 + 5 + 5).
  ASSERT_EQ(heading.galleryHints.size(), 12u);
  EXPECT_EQ(heading.galleryHints[0], L"位置.提示.之前的位置");
  ZemSetRow mouseRow;
  mouseRow.galleryKind = kZemGalleryPositions;
  mouseRow.galleryRow = 1;
  ZemSetFillGallery(&mouseRow);
  EXPECT_EQ(mouseRow.galleryValues, (std::vector<int32_t>{7, 8, 9, 10, 11}));
  // Skins: exact, case-sensitive names.
  ZemSetSkinList() = {L"light", L"dark"};
  main->skin = L"Dark";
  ZemSetRow skins;
  skins.galleryKind = kZemGallerySkins;
  ZemSetFillGallery(&skins);
  EXPECT_EQ(skins.gallerySelected, -1);
  // The palettes are filled for each skin even when none is selected.
  EXPECT_EQ(skins.galleryPalettes.size(), 2u);
  main->skin = L"dark";
  ZemSetFillGallery(&skins);
  EXPECT_EQ(skins.gallerySelected, 1);
  // The skin list is global, so it is emptied for the tests that follow.
  ZemSetSkinList().clear();
}

// Four tiles share the span with three gaps of 18: (700 - 54) / 4 = 161.5 each, which puts the
// fourth at 100 + 3 x 179.5 = 638.5. The gap below the last line is taken off again, hence the -
// 18 in the total height.
TEST_F(Layout, GalleryTilesFillTheSpan) {
  Ready();
  ZemSetRow row;
  row.galleryKind = kZemGalleryViews;
  ZemSetFillGallery(&row);
  const float h = ZemSetLayoutGallery(&row, 100, 800);
  ASSERT_EQ(row.galleryRects.size(), 5u);
  const float w = (700 - 3 * 18) / 4.0f;
  EXPECT_FLOAT_EQ(row.galleryRects[0].right - row.galleryRects[0].left, w);
  EXPECT_FLOAT_EQ(row.galleryRects[3].left, 100 + 3 * (w + 18));
  // The fifth tile opens a second line; the header holds the longest hint.
  const float header = 2 + row.galleryTextHeight + 6;
  EXPECT_FLOAT_EQ(row.galleryHeaderHeight, header);
  EXPECT_FLOAT_EQ(row.galleryRects[4].top, header + 2 + 154 + 18);
  EXPECT_FLOAT_EQ(h, header + 2 + 2 * (154 + 18) - 18 + 6);
  // Positions: five columns, at most 104 wide; no options: header + 10.
  ZemSetRow positions;
  positions.galleryKind = kZemGalleryPositions;
  positions.galleryRow = 0;
  ZemSetFillGallery(&positions);
  ZemSetLayoutGallery(&positions, 100, 1100);
  // The span of 1000 would give five columns more than 104 each, so this checks the upper limit.
  EXPECT_FLOAT_EQ(positions.galleryRects[4].right - positions.galleryRects[4].left, 104);
  ZemSetRow empty;
  empty.galleryKind = kZemGallerySkins;
  empty.label = L"皮肤";
  EXPECT_FLOAT_EQ(ZemSetLayoutGallery(&empty, 100, 800), 20 + 2 + 8);
}

TEST_F(Layout, AtScaleOneAndAHalfEveryLengthGrows) {
  Ready();
  ZemSettingsState& s = ZemSettings();
  s.scale = 1.5f;
  // Creates the resources again after the scale change, so that the text formats are made for 18
  // px instead of 12.
  ZemSetCreateDeviceResources(window);
  s.pageId = kFixturePage;
  ZemSetLayout();
  EXPECT_FLOAT_EQ(s.sections[0].top, 30);
  EXPECT_FLOAT_EQ(FixtureRowOf(kRowNote).height, 66);
  EXPECT_FLOAT_EQ(FixtureRowOf(kRowSwitch).controlWidth, 63);
  // "重置" at 18 px.
  EXPECT_FLOAT_EQ(FixtureRowOf(kRowButton).controlWidth, 36 + 54);
}

// The exclude field is one shared edit box that outlives the rows. A page without a row for it
// must take the focus away and clear its rectangle, or the box would stay active where nothing is
// drawn.
TEST_F(Layout, APageWithoutATextFieldTakesTheFocusFromTheSharedBox) {
  Ready();
  ZemSettingsState& s = ZemSettings();
  s.pageId = kFixturePage;
  ZemSetLayout();
  ZemEditBox::Attach(&s.excludeEdit, window, [] {});
  ZemEditBox::SetFocused(&s.excludeEdit, window, true);
  // Any rectangle that is not empty will do; it makes the clearing below visible.
  s.excludeEdit.rect = {1, 2, 3, 4};
  ZemSetSwitchPage(window, 99);
  EXPECT_FALSE(s.excludeEdit.focused);
  // Focused again so that the layout is tested apart from the page switch. The switch left the
  // layout dirty, so the next call rebuilds, and page 99 has no builder.
  ZemEditBox::SetFocused(&s.excludeEdit, window, true);
  ZemSetLayout();
  EXPECT_FALSE(s.excludeEdit.focused);
  EXPECT_FLOAT_EQ(s.excludeEdit.rect.right, 0);
  EXPECT_TRUE(s.sections.empty());
}

// A switch to the page already shown returns without touching anything. A switch to another page
// resets the scroll position, the hover, a running hot-key recording and the rule selection, and
// marks the layout dirty.
TEST_F(Layout, SwitchingToTheShownPageKeepsItsState) {
  Ready();
  ZemSettingsState& s = ZemSettings();
  s.pageId = 5;
  s.scrollY = 40;
  s.hoverWidget = 1002;
  s.recordingHotkey = true;
  s.selectedRules = {{0, 1}};
  ZemSetSwitchPage(window, 5);
  EXPECT_FLOAT_EQ(s.scrollY, 40);
  EXPECT_EQ(s.hoverWidget, 1002);
  ZemSetSwitchPage(window, 6);
  EXPECT_EQ(s.pageId, 6);
  EXPECT_FLOAT_EQ(s.scrollY, 0);
  EXPECT_EQ(s.hoverWidget, -1);
  EXPECT_FALSE(s.recordingHotkey);
  EXPECT_TRUE(s.selectedRules.empty());
  EXPECT_TRUE(s.layoutDirty);
}

TEST_F(Layout, LinkRectanglesLieOnTheLinkWord) {
  Ready();
  Page([] {
    ZemSetAddCard(0, L"链接");
    ZemSetRowInit init;
    init.id = 5;
    init.kind = kZemSetSwitch;
    init.label = L"协议";
    init.explanation = L"打开 tolvar:// 链接";
    ZemSetRow* r = ZemSetAddRow(init);
    // The link fields are not part of the row's init structure, so they are set on the returned
    // row. They are plain pointers, and the literals outlive the row.
    r->linkWord = L"tolvar://";
    r->linkTarget = L"https://example.invalid/url";
    init.explanation = L"没有链接词";
    r = ZemSetAddRow(init);
    r->linkWord = L"tolvar://";
    r->linkTarget = L"https://example.invalid/url";
  });
  // Page has already laid out, so this call finds nothing to do. Setting the flag then runs the
  // builder a second time, and the checks look at the rows of that second build.
  ZemSetLayout();
  ZemSettings().layoutDirty = true;
  ZemSetLayout();
  const ZemSetRow& r = ZemSettings().sections[0].rows[0];
  ASSERT_EQ(r.linkRects.size(), 1u);
  const float left = ZemSetContentLeft() + 18;
  // "打开 " is 2 wide characters and a blank at 11 px: 22 + 5.5; the word 9 x 5.5.
  EXPECT_FLOAT_EQ(r.linkRects[0].left, left + 27.5f);
  EXPECT_FLOAT_EQ(r.linkRects[0].right - r.linkRects[0].left, 49.5f);
  EXPECT_FLOAT_EQ(r.linkRects[0].top, r.y + r.height / 2 - 4);
  EXPECT_TRUE(ZemSettings().sections[0].rows[1].linkRects.empty());
}

TEST_F(Layout, BadInputNeitherCrashesNorLeaksLayouts) {
  // Counted before a render target exists. The count at the end must match it, including the run
  // in which a format fails.
  const int before = ZemRecordingLiveObjects();
  struct Case {
    int width, height;
    float scale;
    int zoom;
  } cases[] = {{1, 1, 1, 10}, {32767, 740, 1, 10}, {980, 740, 3, 20}};
  for (const Case& c : cases) {
    ZemSetClientSizeForTests(true, static_cast<float>(c.width), static_cast<float>(c.height));
    ZemSettingsState& s = ZemSettings();
    // Scale and zoom are set before the resources are made. The last case has an effective scale
    // of 3 x 2 = 6.
    s.scale = c.scale;
    main->zoomTenths = c.zoom;
    MakeWindow(c.width, c.height);
    ZemSetCreateDeviceResources(window);
    Page([] {
      ZemSetAddCard(0, std::wstring(10000, L'卡'));
      ZemSetRowInit init;
      init.kind = kZemSetButton;
      init.label = std::wstring(10000, L'标');
      init.explanation = std::wstring(10000, L'说');
      init.value = std::wstring(10000, L'v');
      ZemSetAddRow(init);
      ZemReadRules().allow.assign(256, {std::wstring(10000, L'c'), L"", 0});
      // Starts from an empty structure, so that the 10000-character texts of the button row do not
      // carry over.
      init = {};
      init.kind = kZemSetRuleChips;
      init.chipList = 0;
      ZemSetAddRow(init);
      for (int i = 0; i < 256; ++i) {
        init = {};
        init.kind = kZemSetTableEntry;
        init.value = L"删除";
        ZemSetRow* r = ZemSetAddRow(init);
        r->entryIndex = i, r->entryColumns = 2;
      }
    });
    EXPECT_FALSE(ZemSettings().sections.empty());
    // The resources go before the window they were made for, and the handle is cleared so that
    // nobody uses a destroyed window.
    ZemSetReleaseDeviceResources();
    DestroyWindow(window);
    window = nullptr;
  }
  // A missing text format: the hint format cannot be made.
  ZemSetClientSizeForTests(false);
  MakeWindow(980, 740);
  ZemRecordingFailCreate(29);
  ZemSetCreateDeviceResources(window);
  EXPECT_EQ(ZemSettings().fmtHint, nullptr);
  EXPECT_NE(ZemSettings().fmtLabel, nullptr);
  Page([] {
    ZemSetAddCard(0, L"x");
    AddNote(L"说明");
  });
  // A missing format counts like a missing render target: the page is built, but the flag stays
  // set for another try.
  EXPECT_TRUE(ZemSettings().layoutDirty);
  // A page with no builder.
  ZemSettings().pageId = 77;
  ZemSettings().layoutDirty = true;
  ZemSetLayout();
  EXPECT_TRUE(ZemSettings().sections.empty());
  ZemSetReleaseDeviceResources();
  EXPECT_EQ(ZemRecordingLiveObjects(), before);
}

}  // namespace
