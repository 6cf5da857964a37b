// The top bar, its buttons, the status bar and the hover dispatcher, on the
// recording back end with the record's fields set directly.
#include "app/searchbox/compile/submission.h"
#include "app/views/frame/tests/frame_support.h"

#include "app/config/config_model.h"
#include "app/ui/controls/menu_item.h"

namespace {

// Filled by Capture and not reset by the fixture, so a test clears them before the action it wants
// to observe.
std::vector<ZemMenuItem> g_shown;
float g_shownWidth = 0;
// Stands in for showing a menu: it keeps the items and width and ignores the position, so no menu
// loop blocks the test.
void Capture(const std::vector<ZemMenuItem>& items, ZemPoint, float width) {
  g_shown = items;
  g_shownWidth = width;
}

float CX(const ZemRect& r) { return (r.left + r.right) / 2; }
float CY(const ZemRect& r) { return (r.top + r.bottom) / 2; }

class TopBar : public FrameTest {};

TEST_F(TopBar, HintFollowsModeContentAndCapsules) {
  // The bracketed texts make each translated piece visible in the joined hint. They go into the
  // process-wide table and are erased at the end, so later tests don't see them.
  ZemLanguageTables()[0][L"搜索框.提示用法"] = L"[用法]";
  ZemLanguageTables()[0][L"搜索框.提示内容"] = L"[内容]";
  ZemLanguageTables()[0][L"搜索框.提示继续输入"] = L"[继续]";
  // Content search replaces the hint in modes 0 and 1, while mode 3 keeps its own text, and mode 7
  // falls back to the wildcard text. With two capsules and none edited (-1) the hint asks for more
  // input; with capsule 1 edited it is that capsule's example, and typed text such as "x" leaves
  // it empty.
  struct Case {
    int mode;
    bool content;
    int capsules, editing;
    const wchar_t* example;
    const wchar_t* box;
    const wchar_t* hint;
  } cases[] = {
      {2, false, 0, -1, L"", L"", L"输入 SQL 语句 (SELECT ... FROM alltable WHERE ...)[用法]"},
      {0, true, 0, -1, L"", L"", L"[内容][用法]"},
      {1, true, 0, -1, L"", L"", L"[内容][用法]"},
      {3, true, 0, -1, L"", L"", L"输入 Lua 过滤表达式 (f 为文件信息)[用法]"},
      {7, false, 0, -1, L"", L"", L"输入文件名关键词，支持 * 和 ? 通配符[用法]"},
      {0, false, 2, -1, L"", L"", L"[继续]"},
      {0, false, 2, 1, L"大于 10 MB", L"", L"大于 10 MB"},
      {0, false, 2, 1, L"大于 10 MB", L"x", L""},
  };
  for (const Case& c : cases) {
    w->searchMode = c.mode;
    w->contentSearch = c.content;
    Fake().capsules = c.capsules;
    Fake().editing = c.editing;
    Fake().example = c.example;
    w->boxText = c.box;
    EXPECT_EQ(ZemSearchBoxHint(), c.hint) << c.mode << " " << c.capsules;
  }
  for (const wchar_t* k : {L"搜索框.提示用法", L"搜索框.提示内容", L"搜索框.提示继续输入"}) ZemLanguageTables()[0].erase(k);
}

TEST_F(TopBar, ExampleOfAnEditedCapsuleIsDrawnInWordsOrEllipsed) {
  Fake().capsules = 1;
  Fake().editing = 0;
  Fake().example = L"大于 10 MB";
  ZemTopBarPaint();
  // No placeholder from the edit box: one layout of the example, its three
  // words in hl over text-faint, no ellipsis.
  const std::string hl = Brush(kZemBrushHl);
  EXPECT_EQ(Calls("SetRangeBrush(", {hl}).size(), 3u);
  // The part is start+length in characters: in "大于 10 MB" the first word is 0+2 and "MB", after
  // two spaces and "10", is 6+2.
  EXPECT_EQ(Calls("SetRangeBrush(", {hl, ",0+2)"}).size(), 1u);
  EXPECT_EQ(Calls("SetRangeBrush(", {hl, ",6+2)"}).size(), 1u);
  EXPECT_EQ(Calls("DrawTextLayout(", {Brush(kZemBrushTextFaint)}).size(), 1u);
  // Too wide for the text area: one ellipsed layout in text-faint.
  ZemRecordingReset();
  // The trailing second word matters: were the text not ellipsed, there would be words to colour,
  // so the empty result below shows that the other path was taken.
  Fake().example = std::wstring(200, L'宽') + L" 词";
  ZemTopBarPaint();
  EXPECT_TRUE(Calls("SetRangeBrush(", {hl}).empty());
  EXPECT_EQ(Calls("DrawTextLayout(", {Brush(kZemBrushTextFaint)}).size(), 1u);
}

TEST_F(TopBar, ClearButtonOnlyWithTextOrCapsules) {
  ZemSetShowMenuHookForTests(Capture);
  w->boxText.clear();
  // Button rectangles come from the layout, not from painting, so the layout has to run again
  // after the text changes.
  Layout();
  // The clear button's place is the history button: a click there opens the history menu.
  const ZemRect h = ZemRectOf(w->layout.historyButtonRect);
  EXPECT_EQ(ZemRectOf(w->layout.clearButtonRect).left, h.left);
  // Left of the history button, where a clear button would stand if there were text, the hit test
  // returns 0 for no button.
  EXPECT_EQ(ZemTopBarButtonAt(CX(h) - 28, CY(h)), 0);
  ZemTopBarPaint();
  EXPECT_TRUE(Calls("DrawLine(", {"1.8,"}).empty());
  g_shown.clear();
  // A menu opens on release, so the press and the release both have to hit the history button.
  ZemTopBarButtonDown(CX(h), CY(h));
  EXPECT_TRUE(ZemTopBarButtonUp(CX(h), CY(h)));
  ASSERT_FALSE(g_shown.empty());
  EXPECT_EQ(g_shownWidth, 340);
  EXPECT_TRUE(FakeCalled("ZemSearchBoxBlur"));
  // One character: the clear button is drawn and clears.
  w->boxText = L"a";
  Layout();
  ZemRecordingReset();
  ZemTopBarPaint();
  // The cross consists of two strokes, recognised in the log by their width of 1.8.
  EXPECT_EQ(Calls("DrawLine(", {",1.8,"}).size(), 2u);
  const ZemRect c = ZemRectOf(w->layout.clearButtonRect);
  EXPECT_EQ(ZemTopBarButtonAt(CX(c), CY(c)), 8);
  // Clearing empties the typed text and the capsules too, which is why both are checked after the
  // release.
  ZemTopBarButtonDown(CX(c), CY(c));
  EXPECT_TRUE(ZemTopBarButtonUp(CX(c), CY(c)));
  EXPECT_TRUE(w->boxText.empty());
  EXPECT_TRUE(FakeCalled("ZemCapsulesClear"));
}

TEST_F(TopBar, ClickCompletesOnlyOverThePressedButton) {
  // IsIconic and IsZoomed are asked of a real window, so it is shown, but without taking the
  // focus.
  ShowWindow(TestHwnd(), SW_SHOWNOACTIVATE);
  const ZemRect mn = WB(2), mx = WB(3);
  // With collapsed buttons the two centres could coincide and the test would prove nothing.
  ASSERT_GT(mn.right - mn.left, 1);
  EXPECT_EQ(ZemTopBarButtonDown(CX(mn), CY(mn)), 2);
  // The release is consumed although nothing is minimised or maximised: true says that a press was
  // pending and ended in the bar, not that a command ran.
  EXPECT_TRUE(ZemTopBarButtonUp(CX(mx), CY(mx)));
  EXPECT_FALSE(IsIconic(TestHwnd()));
  EXPECT_FALSE(IsZoomed(TestHwnd()));
  // A release below the top bar drops the press.
  ZemTopBarButtonDown(CX(mn), CY(mn));
  EXPECT_FALSE(ZemTopBarButtonUp(CX(mn), 300));
  // Back over the same button, but the release at y 300 has already ended the press, so this one
  // is not consumed.
  EXPECT_FALSE(ZemTopBarButtonUp(CX(mn), CY(mn)));
  EXPECT_FALSE(IsIconic(TestHwnd()));
  ZemTopBarButtonDown(CX(mn), CY(mn));
  EXPECT_TRUE(ZemTopBarButtonUp(CX(mn), CY(mn)));
  EXPECT_TRUE(IsIconic(TestHwnd()));
}

TEST_F(TopBar, ProgressInsideTheBoxWhileTheStatusBarIsHidden) {
  const ZemRect box = ZemRectOf(w->layout.searchBoxRect);
  // The bar keeps 9 px free at either side of the box.
  const float inner = box.right - box.left - 18;
  // An unknown total (0) gives a fixed 0.18 of the width whatever the count; 50 of 100 gives 0.5,
  // and 300 of 100 is held to 1. With the status bar visible or the status not shown there is no
  // bar in the box.
  struct Case {
    bool shown, statusBar;
    int done, total;
    float ratio;  // < 0: no bar
  } cases[] = {{true, false, 0, 0, 0.18f}, {true, false, 5, 0, 0.18f}, {true, false, 50, 100, 0.5f},
               {true, false, 300, 100, 1}, {true, true, 50, 100, -1}, {false, false, 50, 100, -1}};
  for (const Case& c : cases) {
    w->searchStatusShown = c.shown;
    w->showStatusBar = c.statusBar;
    w->shared->progressProcessed = c.done;
    w->shared->progressTotal = c.total;
    ZemRecordingReset();
    ZemTopBarPaint();
    const auto bars = Calls("FillRect(", {Brush(kZemBrushAccent)});
    if (c.ratio < 0) {
      EXPECT_TRUE(bars.empty());
      continue;
    }
    ASSERT_EQ(bars.size(), 1u) << c.done;
    char expect[96];
    // The bar starts 9 px inside the box and its top lies 3 px above the box's bottom edge.
    std::snprintf(expect, sizeof expect, "[%g,%g,", box.left + 9, box.bottom - 3);
    EXPECT_NE(bars[0].find(expect), std::string::npos) << bars[0];
    // At ratio 1 this is the box's right edge less 9, the same margin as on the left.
    const float right = box.left + 9 + c.ratio * inner;
    char tail[48];
    std::snprintf(tail, sizeof tail, ",%.2f,%g]", right, box.bottom - 1);
    std::string t = tail;
    // The log trims trailing zeros.
    while (t.find(".0,") != std::string::npos) t.replace(t.find(".0,"), 3, ",");
    // Only the whole part of the right edge is looked for, so the number of decimals in the log
    // doesn't matter.
    EXPECT_NE(bars[0].find(std::to_string(static_cast<int>(right))), std::string::npos) << bars[0];
  }
}

TEST_F(TopBar, FilterLabelReadsAllOrTheFirstForABadIndex) {
  // With no filter names there is nothing to index, and the label falls back to the word for all.
  ZemFilterNames() = {};
  ZemTopBarPaint();
  EXPECT_EQ(Calls("DrawText(", {"\"全部\""}).size(), 1u);
  ZemFilterNames() = {L"图片", L"文档"};
  // Two names make 0 and 1 valid; -1 is below, 2 is just past the end and 99 far beyond. Each
  // shows the first name instead of reading outside the list.
  for (int bad : {-1, 2, 99}) {
    w->selectedFilter = bad;
    Layout();
    ZemRecordingReset();
    ZemTopBarPaint();
    EXPECT_EQ(Calls("DrawText(", {"\"图片\""}).size(), 1u) << bad;
  }
  w->selectedFilter = 1;
  ZemRecordingReset();
  ZemTopBarPaint();
  EXPECT_EQ(Calls("DrawText(", {"\"文档\""}).size(), 1u);
}

TEST_F(TopBar, PinnedMaximisedAndTheRedCloseHover) {
  w->topmost = true;
  // Set directly, without a mouse move, so the paint sees the close button (4) as hovered.
  F()->hoveredWindowButton = 4;
  ShowWindow(TestHwnd(), SW_SHOWMAXIMIZED);
  ZemTopBarPaint();
  const ZemRect pin = WB(1);
  char rot[64];
  // The log writes the angle first and then the centre, so this checks that the pin turns about
  // the middle of its own button.
  std::snprintf(rot, sizeof rot, "45,(%g,%g)", CX(pin), CY(pin));
  EXPECT_EQ(Calls("SetRotation(", {rot}).size(), 1u);
  // One reset answers the one rotation; without it the drawing after the pin would be turned as
  // well.
  EXPECT_EQ(ZemRecordingCallsStartingWith("ResetTransform(").size(), 1u);
  EXPECT_EQ(Calls("DrawLine(", {Brush(kZemBrushAccent)}).size(), 9u);  // the pin in accent
  EXPECT_EQ(Calls("FillRoundRect(", {Id(TestResources().redBrush)}).size(), 1u);
  // The close cross turns white on the red ground.
  EXPECT_EQ(Calls("DrawLine(", {Id(TestResources().whiteBrush)}).size(), 2u);
  // Restore glyph: a rounded frame and four back strokes.
  const ZemRect mx = WB(3);
  char front[64];
  // The front frame runs from 3.5 left and 2 above the centre to 2 right and 3.5 below, with
  // radius 1 and a stroke of 1. The shift down and left leaves room for the strokes behind it.
  std::snprintf(front, sizeof front, "[%g,%g,%g,%g] r1,1", CX(mx) - 3.5f, CY(mx) - 2, CX(mx) + 2, CY(mx) + 3.5f);
  EXPECT_EQ(Calls("DrawRoundRect(", {front}).size(), 1u);
  ShowWindow(TestHwnd(), SW_HIDE);
}

TEST_F(TopBar, CompactLayoutsAndTheMoreButton) {
  // A width of 560 is narrow enough for the compact menu, yet the search box must keep at least
  // 200.
  Layout(560, 400);
  EXPECT_TRUE(w->layout.compactMenu);
  EXPECT_GE(w->layout.searchBoxRect.right - w->layout.searchBoxRect.left, 200);
  w->minimalControlMenu = true;
  w->showFilterBox = true;
  Layout();
  EXPECT_TRUE(w->layout.minimalControls);
  // Minimal controls squeeze the four window buttons to at most 1 px, so the check allows for that
  // remainder instead of asking for 0.
  for (int i = 1; i <= 4; ++i) EXPECT_LE(WB(i).right - WB(i).left, 1);
  EXPECT_TRUE(w->layout.filterButtonRect.Empty());
  // The place near the right edge now answers with 10, the more button, which takes over from the
  // collapsed ones.
  EXPECT_EQ(ZemTopBarButtonAt(kW - 28, 20), 10);
  w->minimalControlMenu = false;
  w->showControlButtons = false;
  Layout();
  EXPECT_GT(WB(1).right - WB(1).left, 1);
  // Hiding the control buttons removes buttons 2 to 4 completely, while the pin (1) keeps its
  // width.
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(WB(i).right - WB(i).left, 0);
}

TEST_F(TopBar, IBeamOverTheFocusedTextOrTheRenameBox) {
  const ZemRect t = ZemRectOf(w->layout.boxTextRect);
  ASSERT_GT(t.right - t.left, 1);
  // Lies well below the top bar, so a hit in it can't come from the box text.
  Fake().renameRect = ZemRect{100, 200, 300, 224};
  // The text area counts only with the focus and the rename box only during a rename: 150,210 lies
  // inside the rename rectangle but gives no I-beam without one. Edges belong to both areas, so x
  // 300 hits and 301 misses.
  struct Case {
    bool focused, renaming;
    float x, y;
    bool ibeam;
  } cases[] = {
      {true, false, CX(t), CY(t), true},     {false, false, CX(t), CY(t), false},
      {true, false, t.left, t.top, true},    {true, false, t.right, t.bottom, true},  // edges count
      {true, false, t.right + 1, CY(t), false},
      {false, true, 100, 224, true},         {false, true, 300, 200, true},
      {false, true, 301, 210, false},        {false, false, 150, 210, false},
  };
  for (const Case& c : cases) {
    w->searchBoxFocused = c.focused;
    Fake().renaming = c.renaming;
    EXPECT_EQ(ZemPointInBoxOrRename(c.x, c.y), c.ibeam) << c.focused << c.renaming << " " << c.x << "," << c.y;
  }
  Fake().renaming = false;
  w->searchBoxFocused = false;
}

TEST_F(TopBar, MenusOpenWithTheirWidths) {
  ZemSetShowMenuHookForTests(Capture);
  // Equal bounds ask for an exact width; the mode menu is sized by its texts and need only stay
  // between 300 and 560.
  struct Case {
    void (*open)();
    float min, max;
  } cases[] = {
      {ZemMainMenu, 260, 260},
      {ZemMoreMenu, 180, 180},
      {[] { ZemFilterMenu(ZemPoint{0, 0}); }, 180, 180},
      {ZemSearchModeMenu, 300, 560},
  };
  for (const Case& c : cases) {
    // Otherwise the width of the previous menu could satisfy the check when this one never opens.
    g_shownWidth = 0;
    c.open();
    EXPECT_GE(g_shownWidth, c.min);
    EXPECT_LE(g_shownWidth, c.max);
  }
  // A mode name far wider than the menu: held to 560.
  ZemSearchMode wide;
  wide.id = L"wide";
  wide.name = std::wstring(120, L'宽');
  ZemSearchModes() = {wide};
  ZemSearchModeMenu();
  EXPECT_EQ(g_shownWidth, 560);
  // The mode list is shared by the process and is not emptied by the fixture.
  ZemSearchModes().clear();
}

class StatusBar : public FrameTest {
 protected:
  // Appends to the items already in the fake and does not clear them, so a test that wants a new
  // set calls FakeFrameReset first. Each item's index is its place in texts, empty texts included.
  void Items(std::vector<std::wstring> texts) {
    Fake().statusCapability = true;
    for (size_t i = 0; i < texts.size(); ++i) {
      ZemStatusItem s;
      s.id = L"item" + std::to_wstring(i);
      s.text = texts[i];
      Fake().statusItems.push_back(s);
    }
  }
  float Top() const { return w->layout.statusBarRect.top; }
};

TEST_F(StatusBar, SelectedCountFromTwoRowsWithSeparators) {
  // A template with {0} shows where the count goes, independent of the loaded language.
  ZemLanguageTables()[0][L"状态栏.已选中N项"] = L"已选中{0}项";
  Fake().selected = 1;
  ZemStatusBarPaint();
  EXPECT_TRUE(Calls("DrawText(", {"已选中"}).empty());
  // Four digits, so that the thousands separator appears: 1234 reads 1,234.
  Fake().selected = 1234;
  ZemRecordingReset();
  ZemStatusBarPaint();
  EXPECT_EQ(Calls("DrawText(", {"\"已选中1,234项\"", Brush(kZemBrushAccent)}).size(), 1u);
  ZemLanguageTables()[0].erase(L"状态栏.已选中N项");
}

TEST_F(StatusBar, StatusOrErrorTextUpToThreeHundredTwentyFromTheRight) {
  w->statusText = L"状态";
  w->errorText.clear();
  ZemStatusBarPaint();
  // The right bound is 1000 - 320 = 680, searched for between commas so that it matches a whole
  // coordinate.
  const std::string right = "," + std::to_string(kW - 320) + ",";
  EXPECT_EQ(Calls("DrawText(", {"\"状态\"", right, Brush(kZemBrushTextFaint)}).size(), 1u);
  // An error text takes its place, in hl.
  w->errorText = L"出错";
  ZemRecordingReset();
  ZemStatusBarPaint();
  EXPECT_TRUE(Calls("DrawText(", {"\"状态\""}).empty());
  EXPECT_EQ(Calls("DrawText(", {"\"出错\"", right, Brush(kZemBrushHl)}).size(), 1u);
  w->errorText.clear();
}

TEST_F(StatusBar, SpinnerAdvancesWhileBusyAndTheToolboxSits) {
  Fake().busy = true;
  ZemStatusBarPaint();
  ZemStatusBarPaint();
  // The phase moves by 0.22 for each busy paint, so two paints give 0.44; a paint that isn't busy
  // leaves it there.
  EXPECT_FLOAT_EQ(F()->spinnerPhase, 0.44f);
  // Painting stores this rectangle, which the hover code reads later. It measures 78 by 26: from
  // 906 to 984 at a width of 1000.
  const ZemRect t = F()->toolboxRect;
  EXPECT_EQ(t.left, kW - 94);
  EXPECT_EQ(t.top, Top() + 5);
  EXPECT_EQ(t.right, kW - 16);
  EXPECT_EQ(t.bottom, Top() + 31);
  Fake().busy = false;
  ZemStatusBarPaint();
  EXPECT_FLOAT_EQ(F()->spinnerPhase, 0.44f);
}

TEST_F(StatusBar, QueryTextReachesTheToolboxWithoutPlugins) {
  Fake().queryState = 1;
  Fake().queryText = L"note";
  // An empty status text ends where it starts, at 20, which fixes the left end of the query text
  // below.
  w->statusText.clear();
  ZemStatusBarPaint();
  const auto layouts = Calls("CreateTextLayout(", {"\"note\""});
  ASSERT_EQ(layouts.size(), 1u);
  // From the text end + 12 to W - 104.
  const float x0 = 20 + 12;
  // The available width is 1000 - 104 - 32 = 864, which the layout receives as its maximum.
  EXPECT_NE(layouts[0].find("," + std::to_string(kW - 104 - static_cast<int>(x0)) + ","), std::string::npos)
      << layouts[0];
  EXPECT_EQ(Calls("DrawTextLayout(", {Brush(kZemBrushTextFaint)}).size(), 1u);
  // Plug-in items leave 60 px or less: nothing.
  w->statusText = std::wstring(200, L'字');
  Items({L"甲乙丙丁", L"甲乙丙丁", L"甲乙丙丁"});
  ZemRecordingReset();
  ZemStatusBarPaint();
  EXPECT_TRUE(Calls("CreateTextLayout(", {"\"note\""}).empty());
}

TEST_F(StatusBar, ItemsWithinTheBudgetAndAWideOneStopsTheRest) {
  // Items are placed from the right in list order. The third is too wide, and the loop ends there:
  // the last one is not placed although it is short.
  Items({L"一", L"二二", std::wstring(300, L'宽'), L"三"});
  ZemStatusBarPaint();
  ASSERT_EQ(F()->statusItemCount, 2);
  // Holds the index in the full item list, not an id string, so a click can be led back to the
  // right item when others were skipped.
  EXPECT_EQ(F()->statusItemIds[0], 0);
  EXPECT_EQ(F()->statusItemIds[1], 1);
  // The row starts 100 px from the right edge, left of the toolbox, and goes on leftwards with
  // gaps of 8.
  EXPECT_EQ(F()->statusItemRects[0].right, kW - 100);
  EXPECT_EQ(F()->statusItemRects[1].right, F()->statusItemRects[0].left - 8);
  // Empty texts are skipped; at most 8 items.
  FakeFrameReset();
  Items({L"", L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i", L"j"});
  ZemStatusBarPaint();
  // Ten of the eleven texts are not empty, two more than fit. The first slot refers to index 1
  // because index 0 was skipped.
  EXPECT_EQ(F()->statusItemCount, 8);
  EXPECT_EQ(F()->statusItemIds[0], 1);
}

TEST_F(StatusBar, ClickDragAndDropOnItsOwnPlace) {
  Items({L"甲", L"乙", L"丙"});
  // Painting fills the rectangles that the mouse handlers test against; without it the press would
  // find no item.
  ZemStatusBarPaint();
  // Copies, because later paints write the rectangles anew. Item 0 is the rightmost, so item 2
  // lies to its left.
  const ZemRect r0 = F()->statusItemRects[0], r2 = F()->statusItemRects[2];
  const int x = static_cast<int>(CX(r0)), y = static_cast<int>(CY(r0));
  // Within 6 px: a click.
  ASSERT_TRUE(ZemStatusBarMouseDown(x, y));
  EXPECT_TRUE(ZemStatusBarMouseMove(x + 3, y + 2));
  EXPECT_FALSE(F()->statusDragging);
  EXPECT_TRUE(ZemStatusBarMouseUp(x + 3, y + 2));
  EXPECT_TRUE(FakeCalled("status click 0"));
  // 6 px: a drag, dropped on its own place: nothing saved.
  Fake().calls.clear();
  ASSERT_TRUE(ZemStatusBarMouseDown(x, y));
  // Exactly 6 px already counts as a drag, so the release is a drop and no longer a click.
  EXPECT_TRUE(ZemStatusBarMouseMove(x + 6, y));
  EXPECT_TRUE(F()->statusDragging);
  EXPECT_TRUE(ZemStatusBarMouseUp(x + 6, y));
  EXPECT_FALSE(ConfigSaved());
  EXPECT_FALSE(FakeCalled("status click 0"));
  // Dragged onto the third: moved and saved.
  ASSERT_TRUE(ZemStatusBarMouseDown(x, y));
  // Two pixels past the centre of item 2, coming from the right, make index 2 the drop place.
  EXPECT_TRUE(ZemStatusBarMouseMove(static_cast<int>(CX(r2)) - 2, y));
  ZemRecordingReset();
  ZemStatusBarPaint();
  EXPECT_EQ(Calls("FillRoundRect(", {"r6,6"}).size(), 1u);  // the floating item
  EXPECT_TRUE(ZemStatusBarMouseUp(static_cast<int>(CX(r2)) - 2, y));
  EXPECT_TRUE(FakeCalled("status move 0 2"));
  // The drop onto the item's own place saved nothing, so the file found here was written by this
  // move.
  EXPECT_TRUE(ConfigSaved());
}

TEST_F(StatusBar, AReleaseOutsideTheWindowIsAbandonedAtTheNextMove) {
  Items({L"甲"});
  ZemStatusBarPaint();
  const ZemRect r0 = F()->statusItemRects[0];
  ASSERT_TRUE(ZemStatusBarMouseDown(static_cast<int>(CX(r0)), static_cast<int>(CY(r0))));
  // The button source installed in SetUp reads this flag, which imitates a release that happened
  // where the window got no message.
  g_leftDown = false;
  // A move with the button up ends the pending press and returns false, since there is nothing
  // left to drag.
  EXPECT_FALSE(ZemStatusBarMouseMove(10, 10));
  EXPECT_EQ(F()->statusDragIndex, -1);
  // The later release over the same item finds no press and therefore can't become a click.
  EXPECT_FALSE(ZemStatusBarMouseUp(static_cast<int>(CX(r0)), static_cast<int>(CY(r0))));
  EXPECT_FALSE(FakeCalled("status click 0"));
}

class Hover : public FrameTest {};

TEST_F(Hover, RepaintsOnlyWhenSomethingChanged) {
  ShowWindow(TestHwnd(), SW_SHOWNOACTIVATE);
  // Showing the window leaves it invalid; without this the first check would be true before any
  // hover.
  ValidateRect(TestHwnd(), nullptr);
  const ZemRect h = ZemRectOf(w->layout.historyButtonRect);
  ZemMouseMoveHover(static_cast<int>(CX(h)), static_cast<int>(CY(h)));
  // Bit 2 stands for the history button. The hover state holds a bit per button here, unlike the
  // index used for the window buttons.
  EXPECT_EQ(F()->topBarHover, 2);
  EXPECT_TRUE(Repaint_pending());
  ValidateRect(TestHwnd(), nullptr);
  // One pixel further is still the same button, so no field changes and nothing is invalidated.
  ZemMouseMoveHover(static_cast<int>(CX(h)) + 1, static_cast<int>(CY(h)));
  EXPECT_FALSE(Repaint_pending());
  // The empty box's clear area sets no bit.
  ZemMouseMoveHover(static_cast<int>(h.left) - 14, static_cast<int>(CY(h)));
  EXPECT_EQ(F()->topBarHover, 0);
  // Window buttons win over the bits.
  const ZemRect close = WB(4);
  ZemMouseMoveHover(static_cast<int>(CX(close)), static_cast<int>(CY(close)));
  // The window button has a field of its own, and ZemTopBarHoverActive has to take it into account
  // as well.
  EXPECT_EQ(F()->hoveredWindowButton, 4);
  EXPECT_TRUE(ZemTopBarHoverActive());
  EXPECT_EQ(ZemWindowHitTest(static_cast<int>(CX(close)), static_cast<int>(CY(close))), 4);
}

TEST_F(Hover, LeaveClearsTheFieldsAndTrackingIsAskedAgainAfterIt) {
  ShowWindow(TestHwnd(), SW_SHOWNOACTIVATE);
  EXPECT_FALSE(F()->mouseTracking);
  const ZemRect h = ZemRectOf(w->layout.historyButtonRect);
  ZemMouseMoveHover(static_cast<int>(CX(h)), static_cast<int>(CY(h)));
  // The first move asks Windows for a leave message. Such a request is used up by the leave, so
  // the flag must fall with it or no later leave would be reported.
  EXPECT_TRUE(F()->mouseTracking);
  ValidateRect(TestHwnd(), nullptr);
  ZemMouseLeaveHover();
  EXPECT_FALSE(F()->mouseTracking);
  EXPECT_EQ(F()->topBarHover, 0);
  EXPECT_TRUE(Repaint_pending());
  // Nothing was hovered: a leave repaints nothing.
  ValidateRect(TestHwnd(), nullptr);
  ZemMouseLeaveHover();
  EXPECT_FALSE(Repaint_pending());
  // Tracking is asked for again although no button lies at this point.
  ZemMouseMoveHover(5, 300);
  EXPECT_TRUE(F()->mouseTracking);
  ShowWindow(TestHwnd(), SW_HIDE);
}

TEST_F(Hover, ListRowChangesFeedTheTrail) {
  // The fake gives this row for the list, so the coordinates serve only to reach the list area.
  Fake().rowAt = 3;
  ZemMouseMoveHover(500, 300);
  EXPECT_EQ(F()->hoveredRow, 3);
  EXPECT_TRUE(F()->mouseInList);
  // The trail receives the previous row and whether the pointer was in the list before: coming
  // from outside, that is -1 and out.
  EXPECT_TRUE(FakeCalled("trail -1 out"));
  Fake().calls.clear();
  // The pointer moves but the row stays 3, so the trail must not be fed again.
  ZemMouseMoveHover(501, 300);
  EXPECT_TRUE(Fake().calls.empty());
  Fake().rowAt = 4;
  ZemMouseMoveHover(500, 330);
  EXPECT_TRUE(FakeCalled("trail 3 in"));
  // The status bar: toolbox.
  ZemStatusBarPaint();
  const ZemRect t = F()->toolboxRect;
  ZemMouseMoveHover(static_cast<int>(CX(t)), static_cast<int>(CY(t)));
  EXPECT_EQ(F()->statusHover, 3);
  // Leaving the list for the status bar resets the row and hands row 4 to the trail as the last
  // one.
  EXPECT_EQ(F()->hoveredRow, -1);
  EXPECT_TRUE(FakeCalled("trail 4 in"));
}

}  // namespace
