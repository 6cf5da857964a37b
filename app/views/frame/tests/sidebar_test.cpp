// The sidebar: geometry and hit tests, painting on the recording back end,
// icons, the mouse and the item menu, over a fake plug-in registry.
#include "app/views/frame/tests/frame_support.h"

#include "app/config/config_model.h"
#include "app/ui/controls/menu_item.h"
#include "app/views/frame/frame_draw.h"

namespace {

// Id and title get the same text, so rows can be told apart by either. The other fields keep their
// defaults, and a test sets capacity or badge afterwards when it needs them.
ZemSidebarItem Item(const std::wstring& title) {
  ZemSidebarItem i;
  i.id = title;
  i.title = title;
  return i;
}

// Item ids are the group id plus an index, so Group(L"a", L"A", 2) holds a0 and a1. Zero items
// gives a group with only its title, which CapacityBarsAndBadges fills by hand.
ZemSidebarGroup Group(const std::wstring& id, const std::wstring& title, int items) {
  ZemSidebarGroup g;
  g.id = id;
  g.title = title;
  for (int k = 0; k < items; ++k) g.items.push_back(Item(id + std::to_wstring(k)));
  return g;
}

// The fake clock, in milliseconds. It lives at namespace scope so that the lambda in SetUp needs
// no capture. Nothing winds it back between tests; it only moves forward, so a test must work with
// differences and not with absolute values.
uint64_t g_now = 1000000;
float CXr(const ZemRect& r) { return (r.left + r.right) / 2; }
float CYr(const ZemRect& r) { return (r.top + r.bottom) / 2; }

class Sidebar : public FrameTest {
 protected:
  // The base SetUp comes first because the following lines already use the window. Layout() must
  // follow the two sidebar fields, since the tests read the rectangles it computes. The collapsed
  // set, the tick source and the icon caches live outside the fixture, so they are put into a
  // known state for each test.
  void SetUp() override {
    FrameTest::SetUp();
    ZemSidebarCollapsedSet({});
    w->showSidebar = true;
    w->sidebarWidth = 200;
    Layout();
    ZemSetFrameTickSourceForTests([] { return g_now; });
    ZemFrameResetIconCachesForTests();
  }
  // Undoes the settings that live outside the fixture before the base class tears down, so that
  // collapsed groups and the fake clock do not reach the next test.
  void TearDown() override {
    ZemSetFrameTickSourceForTests(nullptr);
    ZemSidebarCollapsedSet({});
    FrameTest::TearDown();
  }
  // Read from the layout at each call, so the value follows a later Layout() with another client
  // size.
  float T() { return ZemRectOf(w->layout.sidebarRect).top; }
  float B() { return ZemRectOf(w->layout.sidebarRect).bottom; }
};

// A hidden sidebar must answer as if it had no content, even with a group of 30 rows registered
// and a paint just done: -1 from the hit tests, no scroll range, no splitter, and a list that
// begins at x = 0.
TEST_F(Sidebar, HiddenAnswersNone) {
  Fake().groups = {Group(L"a", L"A", 30)};
  w->showSidebar = false;
  Layout();
  ZemSidebarPaint();
  EXPECT_EQ(ZemSidebarHeaderAt(10, 60), -1);
  EXPECT_EQ(ZemSidebarRowAt(10, 100), -1);
  EXPECT_EQ(ZemSidebarMaxScroll(), 0);
  EXPECT_FALSE(ZemSidebarSplitterHit(0, 100));
  EXPECT_FALSE(ZemSidebarContains(5, 100));
  EXPECT_EQ(w->layout.listRect.left, 0);
  // Too narrow a client keeps 320 px for the list.
  w->showSidebar = true;
  // 500 less the 200 px sidebar leaves 300 for the list, under the 320 it must keep. The sidebar
  // therefore gives way although showSidebar is still true, and the wider default client brings it
  // back without touching the flag.
  Layout(500, 400);
  EXPECT_FALSE(ZemSidebarContains(5, 100));
  Layout();
  EXPECT_TRUE(ZemSidebarContains(5, 100));
  EXPECT_EQ(w->layout.listRect.left, 200);
}

TEST_F(Sidebar, ContentHeightThumbAndInsertion) {
  // Worked sum: 4 + 3 * 32 for the untitled group, then 24 + 2 * 32 for the titled one, then 2,
  // which is 190. That fits the sidebar, so there is no scroll range and the thumb is an empty
  // rectangle.
  Fake().groups = {Group(L"a", L"", 3), Group(L"b", L"B", 2)};
  // Untitled: 32 a row; titled: 24 + 32 a row; plus 4 and 2.
  EXPECT_EQ(ZemSidebarContentHeight(), 4 + 96 + 24 + 64 + 2);
  EXPECT_EQ(ZemSidebarMaxScroll(), 0);
  EXPECT_EQ(ZemSidebarThumbRect().right, 0);
  // An untitled group never collapses.
  ZemSidebarCollapsedSet({L"demo/a"});
  // The key in the collapsed set joins the plug-in id, demo, and the group id with a slash. The
  // key names this group, yet it stays open because there is no title row to click it open again.
  EXPECT_FALSE(ZemSidebarGroupCollapsed(0, &Fake().groups[0]));
  // A long list: a thumb of at least 24.
  Fake().groups = {Group(L"a", L"A", 64), Group(L"b", L"B", 64), Group(L"c", L"C", 64)};
  // The collapsed set still names group a, which has a title now, so its rows may not count. The
  // other two groups alone bring 128 rows of 32, or 4096 px, which is enough to force a thumb.
  const ZemRect thumb = ZemSidebarThumbRect();
  EXPECT_GE(thumb.bottom - thumb.top, 24);
  // The thumb is 4 px wide and keeps 2 px clear of the sidebar's right edge.
  EXPECT_EQ(thumb.left, ZemRectOf(w->layout.sidebarRect).right - 6);
  EXPECT_EQ(thumb.right, ZemRectOf(w->layout.sidebarRect).right - 2);
  // A scroll offset far out of range is accepted as stored; it is the clamp call that brings it
  // back to the largest valid offset.
  F()->sidebarScroll = 1e9;
  ZemSidebarClampScroll();
  EXPECT_EQ(F()->sidebarScroll, ZemSidebarMaxScroll());
  // Below the last group: count - 1.
  F()->sidebarScroll = 0;
  // The position is the index the group will have after the move, so with three groups the largest
  // is 2 and not 3. HeaderDragStartsAtSixPixelsAndMovesTheGroup relies on the same rule when it
  // expects "move group 0 2".
  EXPECT_EQ(ZemSidebarInsertPosition(1e6f), 2);
  EXPECT_EQ(ZemSidebarInsertPosition(T()), 0);
  Fake().groups.clear();
  EXPECT_EQ(ZemSidebarInsertPosition(500), 0);
}

TEST_F(Sidebar, ResizeWidthsAndHexColours) {
  // The arguments are the mouse x, the client width and the scale. The first case is capped by the
  // list's 320 px: 600 - 320 = 280. The next two hit the fixed limits of 140 and 400. In the last,
  // 300 / 1.5 = 200 shows that the width is kept unscaled.
  EXPECT_EQ(ZemSidebarWidthForX(1000, 600, 1), 280);
  EXPECT_EQ(ZemSidebarWidthForX(50, 600, 1), 140);
  EXPECT_EQ(ZemSidebarWidthForX(900, 2000, 1), 400);
  EXPECT_EQ(ZemSidebarWidthForX(300, 2000, 1.5f), 200);
  ZemColor c{};
  EXPECT_TRUE(ZemParseHexColor(L"#1E90FF", &c));
  // 1E is 30, so red is 30 / 255; FF gives a full 1 for blue. The text carries no alpha, and the
  // colour comes out opaque.
  EXPECT_NEAR(c.r, 30 / 255.0, 1e-6);
  EXPECT_NEAR(c.b, 1, 1e-6);
  EXPECT_EQ(c.a, 1);
  EXPECT_TRUE(ZemParseHexColor(L"#1e90ff", &c));
  // The accepted form is exact: a leading # and six hex digits. Five or seven digits, a missing #,
  // a letter past F and the CSS notation are all refused.
  for (const wchar_t* bad : {L"#1E90F", L"1E90FF", L"#1E90FG", L"", L"#1E90FF0", L"rgb(1,2,3)"})
    EXPECT_FALSE(ZemParseHexColor(bad, &c)) << ZemWideToUtf8(bad);
}

TEST_F(Sidebar, CapacityBarsAndBadges) {
  ZemSidebarGroup g = Group(L"a", L"A", 0);
  // The capacities cover the edges: 150 is over the range, -5 means no bar, 1 is too little to
  // fill visibly and 50 is ordinary. Each item also has a badge, so the test can see which of the
  // two a row shows.
  for (int cap : {150, -5, 1, 50}) {
    ZemSidebarItem i = Item(L"cap" + std::to_wstring(cap));
    i.capacity = cap;
    i.badge = L"徽";
    g.items.push_back(i);
  }
  ZemSidebarItem wide = Item(L"wide");
  wide.badge = std::wstring(40, L'徽');
  g.items.push_back(wide);
  Fake().groups = {g};
  ZemSidebarPaint();
  // An ASSERT, because the code below indexes sidebarRows and must not run on an empty list.
  ASSERT_EQ(F()->sidebarRows.size(), 5u);
  const std::string track = Id(ZemBrushForColor(ZemCurrentPalette[kZemDriveTrack]));
  const std::string accent = Brush(kZemBrushAccent);
  // Tracks for 150, 1 and 50; fills for 150 (full, 44 wide) and 50.
  EXPECT_EQ(Calls("FillRoundRect(", {track}).size(), 3u);
  // Corner radius 2 together with the accent brush picks out the bar fills. 1 percent of a 44 px
  // track would be 0.44 px, and no fill is expected for it, so two remain out of three tracks.
  const auto fills = Calls("FillRoundRect(", {accent, "r2,2"});
  ASSERT_EQ(fills.size(), 2u);
  // The full bar runs from right - 56 to right - 12, which is 44 px. A capacity of 150 must end
  // there too, so it is held at 100 percent.
  const float right = F()->sidebarRows[0].rect.right;
  char full[64];
  std::snprintf(full, sizeof full, "[%g,", right - 56);
  EXPECT_NE(fills[0].find(full), std::string::npos);
  EXPECT_NE(fills[0].find(std::to_string(static_cast<int>(right - 12)) + ","), std::string::npos) << fills[0];
  // The negative capacity shows its badge; the wide badge is cut at 70.
  const auto badges = Calls("DrawTextLayout(", {Brush(kZemBrushTextFaint)});
  // Five rows have a badge, but the three with a bar do not draw theirs. What is left is the row
  // with -5 and the wide row, in that order.
  ASSERT_EQ(badges.size(), 2u);
  char narrow[32], cut[32];
  std::snprintf(narrow, sizeof narrow, "(%g,", right - 8 - 13);  // one 11 px character + 2
  // Forty characters of 11 px would need about 440 px. With the cut at 70, the text starts at
  // right - 78 and leaves the title its room.
  std::snprintf(cut, sizeof cut, "(%g,", right - 8 - 70);
  EXPECT_NE(badges[0].find(narrow), std::string::npos) << badges[0];
  EXPECT_NE(badges[1].find(cut), std::string::npos) << badges[1];
}

TEST_F(Sidebar, IconFilesTooLargeOrUndecodableAreNotRetriedFor30Seconds) {
  const std::wstring big = L"T:\\sidebar-big.ico", junk = L"T:\\sidebar-junk.png";
  // One file is a single byte over 256 KiB; the other is small enough but holds twelve letters x,
  // which no image decoder accepts. Both must fail, each for its own reason.
  for (const auto& [path, size] : {std::pair{big, 262145}, std::pair{junk, 12}}) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::string bytes(static_cast<size_t>(size), 'x');
    DWORD n = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
  }
  for (const std::wstring& p : {big, junk}) {
    // The recording is emptied per path, so the count taken after the first failure belongs to
    // this file alone. Its value does not matter, only that the second look adds nothing to it.
    ZemRecordingReset();
    EXPECT_EQ(ZemSidebarFileIcon(p), nullptr);
    const size_t bitmapsTried = ZemRecordingCallsStartingWith("CreateBitmap").size();
    // 29999 ms after the failure is still inside the waiting time, so no new bitmap may be tried.
    // One more millisecond completes the 30 seconds; the answer is still null, as the file has not
    // changed.
    g_now += 29999;
    EXPECT_EQ(ZemSidebarFileIcon(p), nullptr);
    EXPECT_EQ(ZemRecordingCallsStartingWith("CreateBitmap").size(), bitmapsTried);
    g_now += 1;
    EXPECT_EQ(ZemSidebarFileIcon(p), nullptr);
  }
  EXPECT_EQ(ZemSidebarFileIcon(L""), nullptr);
  EXPECT_EQ(ZemSidebarPathIcon(L""), nullptr);
  DeleteFileW(big.c_str());
  DeleteFileW(junk.c_str());
}

TEST_F(Sidebar, PinnedHeaderStaysAtTheTopAndNeverDrags) {
  Fake().groups = {Group(L"a", L"A", 20), Group(L"b", L"B", 20)};
  // Unscrolled, the first header sits 4 px below the top. A scroll of 100 would carry it to -96,
  // but its 20 rows reach further down, so it is pinned at the same 4 px instead.
  F()->sidebarScroll = 100;
  ZemSidebarPaint();
  ASSERT_FALSE(F()->sidebarHeaders.empty());
  // Taken as a copy, so that it stays valid if a later paint rebuilds the header list.
  const ZemSidebarHeaderRect h = F()->sidebarHeaders[0];
  EXPECT_TRUE(h.pinned);
  EXPECT_EQ(h.rect.top, T() + 4);
  // Its title stops 4 px before the close button.
  const auto titles = Calls("DrawText(", {"\"A\""});
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_NE(titles[0].find("," + std::to_string(static_cast<int>(ZemRectOf(w->layout.sidebarButtonRect).left - 4)) + ","),
            std::string::npos)
      << titles[0];
  // A drag never starts; the click collapses.
  const int x = static_cast<int>(h.rect.left + 40), y = static_cast<int>(h.rect.top + 12);
  ASSERT_TRUE(ZemSidebarMouseDown(x, y));
  EXPECT_EQ(F()->sidebarPressedHeader, 0);
  // 20 px is well past the 6 px that start a drag on an ordinary header, so it is the pinned state
  // that prevents it. Releasing at the pressed point then still counts as a click, which toggles
  // the group and saves the configuration.
  EXPECT_TRUE(ZemSidebarMouseMove(x, y + 20));
  EXPECT_FALSE(F()->sidebarGroupDragging);
  EXPECT_TRUE(ZemSidebarMouseUp(x, y));
  EXPECT_TRUE(FakeCalled("toggle 0"));
  EXPECT_TRUE(ConfigSaved());
}

TEST_F(Sidebar, HeaderDragStartsAtSixPixelsAndMovesTheGroup) {
  Fake().groups = {Group(L"a", L"A", 2), Group(L"b", L"B", 2), Group(L"c", L"C", 2)};
  ZemSidebarPaint();
  const ZemSidebarHeaderRect h = F()->sidebarHeaders[0];
  // 12 px down is the middle of the 24 px header, and 40 px in is clear of its left edge.
  const int x = static_cast<int>(h.rect.left + 40), y = static_cast<int>(h.rect.top + 12);
  ASSERT_TRUE(ZemSidebarMouseDown(x, y));
  // The distance is the sum of both axes: 3 + 2 = 5 does not start the drag, 3 + 3 = 6 does.
  EXPECT_TRUE(ZemSidebarMouseMove(x + 3, y + 2));
  EXPECT_FALSE(F()->sidebarGroupDragging);
  EXPECT_TRUE(ZemSidebarMouseMove(x + 3, y + 3));
  EXPECT_TRUE(F()->sidebarGroupDragging);
  ZemRecordingReset();
  ZemSidebarPaint();
  EXPECT_EQ(Calls("FillRect(", {Id(ZemFrameAlphaBrush(kZemAccent, 0.85f))}).size(), 1u);  // the marker
  EXPECT_TRUE(ZemSidebarDragging());
  // Far below the last group the insert position is the last index, 2. A finished drag must not
  // also count as a click, hence no toggle.
  EXPECT_TRUE(ZemSidebarMouseMove(x, 2000));
  EXPECT_TRUE(ZemSidebarMouseUp(x, 2000));
  EXPECT_TRUE(FakeCalled("move group 0 2"));
  EXPECT_FALSE(FakeCalled("toggle 0"));
  // A press on one header released over another does nothing.
  Fake().calls.clear();
  ZemSidebarPaint();
  const ZemSidebarHeaderRect h1 = F()->sidebarHeaders[1];
  // Pressed on header 0 and released over header 1 with no move in between: no drag has begun, and
  // the click is dropped because press and release disagree.
  ASSERT_TRUE(ZemSidebarMouseDown(x, y));
  EXPECT_TRUE(ZemSidebarMouseUp(x, static_cast<int>(h1.rect.top + 12)));
  EXPECT_TRUE(Fake().calls.empty());
}

TEST_F(Sidebar, ItemClickCloseButtonAndEmptyState) {
  Fake().groups = {Group(L"a", L"A", 3)};
  ZemSidebarPaint();
  const ZemRect r = F()->sidebarRows[1].rect;
  ASSERT_TRUE(ZemSidebarMouseDown(static_cast<int>(r.left + 20), static_cast<int>(CYr(r))));
  EXPECT_TRUE(ZemSidebarMouseUp(static_cast<int>(r.left + 20), static_cast<int>(CYr(r))));
  EXPECT_TRUE(FakeCalled("item click 0 1"));
  // The close button: released outside keeps the sidebar.
  const ZemRect c = ZemRectOf(w->layout.sidebarButtonRect);
  ASSERT_TRUE(ZemSidebarMouseDown(static_cast<int>(c.left + 5), static_cast<int>(c.top + 5)));
  // As with headers, press and release must both land on the button. Letting go elsewhere cancels,
  // so the user can back out of closing.
  EXPECT_TRUE(ZemSidebarMouseUp(static_cast<int>(c.left + 5), 300));
  EXPECT_TRUE(w->showSidebar);
  ASSERT_TRUE(ZemSidebarMouseDown(static_cast<int>(c.left + 5), static_cast<int>(c.top + 5)));
  EXPECT_TRUE(ZemSidebarMouseUp(static_cast<int>(c.left + 5), static_cast<int>(c.top + 5)));
  EXPECT_FALSE(w->showSidebar);
  // No groups: the empty state and its button.
  w->showSidebar = true;
  Fake().groups.clear();
  ZemSidebarPaint();
  EXPECT_TRUE(F()->sidebarRows.empty());
  const ZemRect e = F()->sidebarEmptyButtonRect;
  // Guards the click below: without a painted button the rectangle would have no useful centre.
  ASSERT_GT(e.right - e.left, 1);
  ASSERT_TRUE(ZemSidebarMouseDown(static_cast<int>(CXr(e)), static_cast<int>(CYr(e))));
  EXPECT_TRUE(ZemSidebarMouseUp(static_cast<int>(CXr(e)), static_cast<int>(CYr(e))));
  EXPECT_TRUE(FakeCalled("market "));
}

TEST_F(Sidebar, ItemMenuOnAHeaderAndOnARow) {
  Fake().groups = {Group(L"a", L"A", 2)};
  ZemMenuItem own;
  own.id = 10001;
  own.label = L"插件项";
  Fake().itemMenu = {own};
  ZemSidebarPaint();
  const ZemRect h = F()->sidebarHeaders[0].rect, r = F()->sidebarRows[0].rect;
  float width = 0;
  auto onHeader = ZemSidebarItemMenuItems(static_cast<int>(h.left + 30), static_cast<int>(CYr(h)), &width);
  // On a header there are just the title, a separator and 17000. On a row the plug-in's own entry
  // comes in at index 2 and the menu grows to five entries.
  ASSERT_EQ(onHeader.size(), 3u);
  EXPECT_TRUE(onHeader[0].header);
  EXPECT_TRUE(onHeader[1].separator);
  EXPECT_EQ(onHeader[2].id, 17000);
  EXPECT_GE(width, 190);
  EXPECT_LE(width, 420);
  auto onRow = ZemSidebarItemMenuItems(static_cast<int>(r.left + 30), static_cast<int>(CYr(r)), &width);
  ASSERT_EQ(onRow.size(), 5u);
  EXPECT_TRUE(onRow[1].separator);
  EXPECT_EQ(onRow[2].id, 10001);
  // 17000 opens the store at the remembered plug-in, once.
  EXPECT_TRUE(ZemFrameMenuCommand(17000));
  EXPECT_TRUE(FakeCalled("market demo"));
  Fake().calls.clear();
  // The plug-in id noted when the menu was built is used up by the first command. A second one
  // still reports itself handled but opens nothing.
  EXPECT_TRUE(ZemFrameMenuCommand(17000));
  EXPECT_TRUE(Fake().calls.empty());
  // No plug-in description: no menu.
  Fake().pluginIds = {L""};
  EXPECT_TRUE(ZemSidebarItemMenuItems(static_cast<int>(r.left + 30), static_cast<int>(CYr(r)), &width).empty());
}

TEST_F(Sidebar, ResetAllAndDropFeedback) {
  Fake().groups = {Group(L"a", L"A", 2), Group(L"b", L"B", 2)};
  Fake().droppable = {true, false};
  ZemSidebarPaint();
  // These fields are set by hand to values other than -1, so that the checks after
  // ZemSidebarResetAll prove that it cleared them.
  F()->sidebarHoverRow = 1;
  F()->sidebarPressedHeader = 1;
  F()->sidebarDropGroup = 0;
  ZemSidebarSetDropActive(true);
  // Group 0 with row -1 means the pointer is over the header, which makes the header the target
  // with the stronger tint. Group b is not droppable and gets no tint, which is why the counts are
  // 1 and 2.
  ZemSidebarDropOver(0, -1);
  ZemRecordingReset();
  ZemSidebarPaint();
  // Droppable group: header and its two rows tinted, the header as target.
  EXPECT_EQ(Calls("FillRoundRect(", {Id(ZemFrameAlphaBrush(kZemAccent, 0.26f))}).size(), 1u);
  EXPECT_EQ(Calls("FillRoundRect(", {Id(ZemFrameAlphaBrush(kZemAccent, 0.1f))}).size(), 2u);
  ZemSidebarResetAll();
  EXPECT_EQ(F()->sidebarHoverRow, -1);
  EXPECT_EQ(F()->sidebarPressedHeader, -1);
  EXPECT_EQ(F()->sidebarDropGroup, -1);
  // The row rectangles go as well, so hit tests find no rows until the next paint rebuilds them.
  EXPECT_TRUE(F()->sidebarRows.empty());
  ZemSidebarSetDropActive(false);
  EXPECT_FALSE(F()->sidebarDropActive);
}

}  // namespace
