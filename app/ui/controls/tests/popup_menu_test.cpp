// The popup menu: showing and placement, pointer and keys, submenus, delete
// and edit buttons, scrolling, and dismissal through the low-level mouse hook.
#include "app/ui/controls/popup_menu.h"
#include "app/ui/controls/tests/test_support.h"
#include "app/ui/skin/palette.h"

namespace {

// Sets only the id and the label and leaves the other fields at their defaults; a test switches on
// the flags it needs afterwards. The id is what a choice posts as its WPARAM.
ZemMenuItem Item(int id, const wchar_t* label) {
  ZemMenuItem i;
  i.id = id;
  i.label = label;
  return i;
}
// A separator takes an index of its own in the list, so RowY and the highlight numbers count it
// like a row.
ZemMenuItem Separator() {
  ZemMenuItem i;
  i.separator = true;
  return i;
}

// Only one menu is open at a time and ZemPopupMenuWindow() finds it, so the helpers below take no
// window handle.
class PopupMenu : public ControlsTest {
 protected:
  // The base set-up has to run first, because it makes the window that owns the menus. The fixed
  // work area lets the placement tests expect exact edges, such as 1000 - 8.
  void SetUp() override {
    ControlsTest::SetUp();
    area = {0, 0, 1000, 700};
    // The menu code works from the address and not from a copy: PlacementAndScrolling assigns area
    // later and expects the next menu to follow it. TearDown has to take the pointer back before
    // the fixture is gone.
    ZemSetPopupMenuWorkAreaForTests(&area);
  }
  void TearDown() override {
    // Some tests end with their menu still open. It is closed here while its owner exists, since
    // the base TearDown destroys that window.
    ZemPopupMenuClose();
    ZemSetPopupMenuWorkAreaForTests(nullptr);
    ControlsTest::TearDown();
  }
  // Header 0, items 1..3 (2 disabled), separator 4, item 5 with children, item 6 deletable.
  std::vector<ZemMenuItem> Sample() {
    std::vector<ZemMenuItem> v;
    ZemMenuItem h = Item(0, L"Header");
    h.header = true;
    v.push_back(h);
    v.push_back(Item(11, L"One"));
    ZemMenuItem d = Item(12, L"Disabled");
    d.disabled = true;
    v.push_back(d);
    v.push_back(Item(13, L"Three"));
    v.push_back(Separator());
    ZemMenuItem sub = Item(15, L"More");
    // Children post their ids in the same way as main items, so 151 and 152 must not occur among
    // the main ids 11 to 16.
    sub.children = {Item(151, L"Child A"), Item(152, L"Child B")};
    v.push_back(sub);
    ZemMenuItem del = Item(16, L"Deletable");
    del.deleteButton = true;
    del.editButton = true;
    v.push_back(del);
    return v;
  }
  // Client y of the middle of main row i (rows of 28, separators 9, from 5).
  float RowY(const std::vector<ZemMenuItem>& items, int i) {
    // Row 3 of Sample: 5 + 3 * 28 = 89, and half a row more is 103. Row 5 lies below the
    // separator: 5 + 4 * 28 + 9 + 14 = 140. This holds only while the menu is not scrolled.
    float y = 5;
    for (int k = 0; k < i; ++k) y += items[k].separator ? 9 : 28;
    return y + (items[i].separator ? 4 : 14);
  }
  // SendMessageW returns after the menu has handled the message, so the next line can check the
  // result. The coordinates are relative to the client area and lose their fractions. The window
  // is looked up on each call, because an earlier click may have closed or replaced the menu.
  void Send(UINT msg, float x, float y, WPARAM wp = 0) {
    SendMessageW(ZemPopupMenuWindow(), msg, wp, MAKELPARAM(static_cast<int>(x), static_cast<int>(y)));
  }
  // The menu commands posted to the test window.
  std::vector<WPARAM> Posted() {
    // Choices are posted, so they wait in the queue of this thread until they are read here.
    // PM_REMOVE takes them out, and a later call returns only what came since; this lets one test
    // check several menus in turn.
    std::vector<WPARAM> out;
    MSG m;
    while (PeekMessageW(&m, window, kZemWmMenuCommand, kZemWmMenuCommand, PM_REMOVE)) out.push_back(m.wParam);
    return out;
  }
  // Hands the key to the menu as a press; the second argument would be true for a release.
  void Key(unsigned vk) { ZemPopupMenuKey(vk, false); }
  RECT area;
};

TEST_F(PopupMenu, ShowingAnotherClosesTheFirstWithoutPosting) {
  ASSERT_NE(ZemShowPopupMenu(window, {100, 100}, Sample(), 200), 0);
  HWND first = ZemPopupMenuWindow();
  ASSERT_NE(first, nullptr);
  // A window with this style does not become active when clicked, so the keyboard focus stays with
  // the owner and keys have to be handed to the menu.
  EXPECT_TRUE(GetWindowLongW(first, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  ZemShowPopupMenu(window, {120, 100}, Sample(), 200);
  // The old handle must be dead, which a merely hidden window would not satisfy.
  EXPECT_FALSE(IsWindow(first));
  EXPECT_NE(ZemPopupMenuWindow(), nullptr);
  EXPECT_TRUE(Posted().empty());
  // Width at least 120; the window is as high as its content.
  ZemShowPopupMenu(window, {100, 100}, {Item(1, L"a")}, 50);
  RECT r;
  GetWindowRect(ZemPopupMenuWindow(), &r);
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ(r.bottom - r.top, 5 + 28 + 5);
}

TEST_F(PopupMenu, ClicksOnRowsThatCannotBeChosenDoNothing) {
  const auto items = Sample();
  ZemShowPopupMenu(window, {100, 100}, items, 200);
  // Header, disabled item and separator. Each click has to leave the menu open, or the next one
  // would have no window to go to.
  for (int i : {0, 2, 4}) Send(WM_LBUTTONUP, 50, RowY(items, i));
  Send(WM_LBUTTONUP, 50, 2);  // padding
  EXPECT_NE(ZemPopupMenuWindow(), nullptr);
  EXPECT_TRUE(Posted().empty());
  // The same click on a selectable row closes the menu and posts, which shows that the clicks
  // above were ignored because of their rows.
  Send(WM_LBUTTONUP, 50, RowY(items, 3));
  EXPECT_EQ(ZemPopupMenuWindow(), nullptr);
  EXPECT_EQ(Posted(), std::vector<WPARAM>{13});
}

TEST_F(PopupMenu, DeleteAndEditButtons) {
  const auto items = Sample();
  // The buttons are measured from r, the right edge less the padding of 5, that is 195. Row 6 has
  // its middle at 5 + 4 * 28 + 9 + 28 + 14 = 168.
  const float r = 200 - 5, y = RowY(items, 6);
  ZemShowPopupMenu(window, {100, 100}, items, 200);
  Send(WM_LBUTTONUP, r - 17, y);  // the cross arms
  EXPECT_EQ(ZemPopupMenuViewForTests().armedDelete, 6);
  EXPECT_NE(ZemPopupMenuWindow(), nullptr);
  // Deleting takes two clicks: the first one only set armedDelete and kept the menu open, and this
  // one, at x = 155, posts.
  Send(WM_LBUTTONUP, r - 40, y);  // the red button
  // The action is or-ed into the id, so a single WPARAM carries both. Item ids must therefore keep
  // clear of the action bits.
  EXPECT_EQ(Posted(), std::vector<WPARAM>{16 | kZemMenuDeleteBit});
  ZemShowPopupMenu(window, {100, 100}, items, 200);
  Send(WM_LBUTTONUP, r - 17, y);
  Send(WM_LBUTTONUP, 60, y);  // elsewhere on the armed row: the item
  EXPECT_EQ(Posted(), std::vector<WPARAM>{16});
  ZemShowPopupMenu(window, {100, 100}, items, 200);
  // The menu was shown anew, so no row is armed. That matters, as x = 151 is only 4 px from the
  // spot that confirmed the deletion above.
  Send(WM_LBUTTONUP, r - 44, y);  // the pencil
  EXPECT_EQ(Posted(), std::vector<WPARAM>{16 | kZemMenuEditBit});
}

TEST_F(PopupMenu, Submenus) {
  const auto items = Sample();
  ZemShowPopupMenu(window, {100, 100}, items, 200);
  // Pointing at the row is enough; the submenu is open as soon as the message has been handled,
  // without a click or a delay.
  Send(WM_MOUSEMOVE, 50, RowY(items, 5));
  EXPECT_EQ(ZemPopupMenuViewForTests().openSubmenu, 5);
  EXPECT_GE(ZemPopupMenuViewForTests().subWidth, 140);
  RECT r;
  GetWindowRect(ZemPopupMenuWindow(), &r);
  // The submenu is a second column of the same window, which grows by subWidth. Both columns
  // therefore share one set of client coordinates.
  EXPECT_EQ(r.right - r.left, 200 + static_cast<int>(ZemPopupMenuViewForTests().subWidth));
  // The pointer may cross a separator without losing the submenu, although no row is highlighted
  // then. openSubmenu and highlight have to be kept apart for this.
  Send(WM_MOUSEMOVE, 50, RowY(items, 4));  // separator: stays
  EXPECT_EQ(ZemPopupMenuViewForTests().openSubmenu, 5);
  EXPECT_EQ(ZemPopupMenuViewForTests().highlight, -1);
  Send(WM_MOUSEMOVE, 50, RowY(items, 3));  // an ordinary item: closes
  EXPECT_EQ(ZemPopupMenuViewForTests().openSubmenu, -1);
  // Choosing a child; right clicks do nothing while a submenu is open.
  Send(WM_MOUSEMOVE, 50, RowY(items, 5));
  Send(WM_RBUTTONUP, 50, RowY(items, 1));
  EXPECT_NE(ZemPopupMenuWindow(), nullptr);
  // x = 210 is beyond the main column of 200 and so in the submenu. Its rows start at the top of
  // the window, not beside their parent at 140: y = 47 is the middle of the second one, Child B.
  Send(WM_LBUTTONUP, 210, 5 + 28 + 14);
  EXPECT_EQ(Posted(), std::vector<WPARAM>{152});
  // Near the right edge the whole window moves left.
  ZemShowPopupMenu(window, {780, 100}, items, 200);
  // The main column alone fits, since 780 + 200 = 980 is below 992. Only the added submenu of at
  // least 140 crosses the edge, so the window has to move at the moment the submenu opens.
  Send(WM_MOUSEMOVE, 50, RowY(items, 5));
  GetWindowRect(ZemPopupMenuWindow(), &r);
  EXPECT_EQ(r.right, 1000 - 8);
  // Esc closes only the submenu; Esc again the menu.
  Key(VK_ESCAPE);
  EXPECT_EQ(ZemPopupMenuViewForTests().openSubmenu, -1);
  EXPECT_NE(ZemPopupMenuWindow(), nullptr);
  Key(VK_ESCAPE);
  EXPECT_EQ(ZemPopupMenuWindow(), nullptr);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(PopupMenu, KeyboardNavigation) {
  const auto items = Sample();  // selectable: 1, 3, 5, 6
  ZemShowPopupMenu(window, {100, 100}, items, 200);
  Key(VK_RETURN);  // nothing highlighted
  EXPECT_NE(ZemPopupMenuWindow(), nullptr);
  Key(VK_DOWN);
  EXPECT_EQ(ZemPopupMenuViewForTests().highlight, 1);
  Key(VK_DOWN);
  EXPECT_EQ(ZemPopupMenuViewForTests().highlight, 3);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(ZemPopupMenuViewForTests().highlight, 6);
  // Past the last row comes a stop with nothing highlighted before the round starts again: six
  // presses give 1, 3, 5, 6, -1, 1. Up makes the same stop in the other direction.
  Key(VK_DOWN);
  EXPECT_EQ(ZemPopupMenuViewForTests().highlight, -1);
  Key(VK_DOWN);
  EXPECT_EQ(ZemPopupMenuViewForTests().highlight, 1);
  Key(VK_UP);
  EXPECT_EQ(ZemPopupMenuViewForTests().highlight, -1);
  Key(VK_UP);
  EXPECT_EQ(ZemPopupMenuViewForTests().highlight, 6);
  // From 6 to 5, the row with children, which Right then opens.
  Key(VK_UP);
  Key(VK_RIGHT);  // opens the submenu at its first child
  EXPECT_EQ(ZemPopupMenuViewForTests().openSubmenu, 5);
  EXPECT_EQ(ZemPopupMenuViewForTests().subHighlight, 0);
  // The keys now act on the submenu: Down moves subHighlight from 0 to 1, and Return posts that
  // child's 152 instead of the parent's 15.
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(Posted(), std::vector<WPARAM>{152});
  // A marked item: Down goes to the one after it.
  auto marked = items;
  // The mark gives the arrow keys their starting place in keyAnchor. From 3, Down passes over
  // separator 4 and lands on 5.
  marked[3].marked = true;
  ZemShowPopupMenu(window, {100, 100}, marked, 200);
  EXPECT_EQ(ZemPopupMenuViewForTests().keyAnchor, 3);
  Key(VK_DOWN);
  EXPECT_EQ(ZemPopupMenuViewForTests().highlight, 5);
  // F3 released closes.
  ZemPopupMenuKey(VK_F3, false);
  // The press alone changes nothing. Auto-repeat sends further presses, so a held F3 keeps the
  // menu open until it is let go.
  EXPECT_NE(ZemPopupMenuWindow(), nullptr);
  ZemPopupMenuKey(VK_F3, true);
  EXPECT_EQ(ZemPopupMenuWindow(), nullptr);
}

TEST_F(PopupMenu, PreTranslateTakesEveryKey) {
  MSG m{};
  // Addressed to the owner, as real keys are while the menu is open. A result of true means that
  // the menu has taken the message.
  m.hwnd = window;
  m.message = WM_CHAR;
  m.wParam = 'a';
  EXPECT_FALSE(ZemPopupMenuPreTranslate(&m));  // no menu
  ZemShowPopupMenu(window, {100, 100}, Sample(), 200);
  // The letter does nothing in the menu but is taken all the same, so that it does not end up in a
  // control of the owner.
  EXPECT_TRUE(ZemPopupMenuPreTranslate(&m));
  m.message = WM_KEYDOWN;
  m.wParam = VK_DOWN;
  EXPECT_TRUE(ZemPopupMenuPreTranslate(&m));
  EXPECT_EQ(ZemPopupMenuViewForTests().highlight, 1);
  // Pointer messages are left alone; the menu gets its own through its window procedure.
  m.message = WM_MOUSEMOVE;
  EXPECT_FALSE(ZemPopupMenuPreTranslate(&m));
  // Alt+F4 is the exception among the keys: it closes the menu but is not taken, so the owner can
  // still act on it.
  m.message = WM_SYSKEYDOWN;
  m.wParam = VK_F4;
  m.lParam = 1 << 29;  // Alt held
  EXPECT_FALSE(ZemPopupMenuPreTranslate(&m));
  EXPECT_EQ(ZemPopupMenuWindow(), nullptr);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(PopupMenu, RightClickAction) {
  auto items = Sample();
  items[1].rightClickAction = true;
  ZemShowPopupMenu(window, {100, 100}, items, 200);
  // The press only moves the highlight. An action waits for the release, and it needs
  // rightClickAction on that row.
  Send(WM_RBUTTONDOWN, 50, RowY(items, 3));
  EXPECT_EQ(ZemPopupMenuViewForTests().highlight, 3);
  Send(WM_RBUTTONUP, 50, RowY(items, 3));  // no action on this row
  EXPECT_NE(ZemPopupMenuWindow(), nullptr);
  Send(WM_RBUTTONUP, 50, RowY(items, 1));
  EXPECT_EQ(Posted(), std::vector<WPARAM>{11 | kZemMenuRightClickBit});
}

TEST_F(PopupMenu, PlacementAndScrolling) {
  std::vector<ZemMenuItem> many;
  // 40 rows would need 5 + 40 * 28 + 5 = 1130 px, far more than the work area below, so the menu
  // has to be cut short and scroll.
  for (int i = 0; i < 40; ++i) many.push_back(Item(100 + i, L"row"));
  area = {0, 0, 800, 600};
  ZemShowPopupMenu(window, {100, 300}, many, 200);
  RECT r;
  GetWindowRect(ZemPopupMenuWindow(), &r);
  // The height of 600 less a margin of 8 at either end. At that size only a top of 8 fits,
  // whatever y was asked for.
  EXPECT_EQ(r.bottom - r.top, 584);
  EXPECT_EQ(r.top, 8);
  // Wheel messages carry screen coordinates, so Send is not used and the window's own position is
  // added. A delta of -120 scrolls down by three rows, 3 * 28 = 84; the cast to WORD fits the
  // negative number into the upper half of the WPARAM.
  SendMessageW(ZemPopupMenuWindow(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(r.left + 5, r.top + 5));
  EXPECT_FLOAT_EQ(ZemPopupMenuViewForTests().scroll, 84);
  SendMessageW(ZemPopupMenuWindow(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120 * 5), MAKELPARAM(r.left + 5, r.top + 5));
  EXPECT_FLOAT_EQ(ZemPopupMenuViewForTests().scroll, 0);  // one step whatever the delta, limited at 0
  // At the right and bottom edges: shifted 8 px inside.
  ZemShowPopupMenu(window, {790, 590}, Sample(), 200);
  GetWindowRect(ZemPopupMenuWindow(), &r);
  EXPECT_EQ(r.right, 800 - 8);
  EXPECT_EQ(r.bottom, 600 - 8);
  // Bad input: no items, 1000 items, a 10000-character label, glyph 99.
  EXPECT_NE(ZemShowPopupMenu(window, {10, 10}, {}, 200), 0);
  // With no rows, Down has to come back without a highlight, and Return then has nothing to post.
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_TRUE(Posted().empty());
  std::vector<ZemMenuItem> huge(1000, Item(5, L"x"));
  huge[3].label = std::wstring(10000, L'w');
  huge[4].glyph = 99;
  EXPECT_NE(ZemShowPopupMenu(window, {10, 10}, huge, 200), 0);
  // Paints before it returns, so the long label and the unknown glyph number really go through the
  // drawing code.
  UpdateWindow(ZemPopupMenuWindow());
}

TEST_F(PopupMenu, ADangerItemIsDrawnInTheSkinsErrorColourUnlessDisabled) {
  // The palette is global; the saved copy goes back at the end so that other tests keep their
  // colours.
  const ZemPalette saved = ZemCurrentPalette;
  ZemDefaultPalette(&ZemCurrentPalette);
  // Quarters are exact as floats, so the log shows these digits without rounding and the text
  // search below can find them.
  ZemCurrentPalette[kZemErr] = {0.25f, 0.5f, 0.75f, 1};
  // The id of the brush made in a colour, as the log writes it.
  auto brushOf = [](const std::string& rgba) {
    // A matching line ends in an arrow and the id by which later calls name the brush; the 4 skips
    // the arrow with its spaces. The closing bracket is added here, so callers leave it off.
    for (const std::string& c : ZemRecordingCallsStartingWith("CreateSolidBrush("))
      if (c.find(rgba + ")") != std::string::npos) return c.substr(c.find(" -> ") + 4);
    return std::string("none");
  };
  auto labelBrush = [](const std::string& label) {
    // Returns the whole DrawText line, in which the caller looks for the brush id, or an empty
    // string if the label was not drawn.
    for (const std::string& c : ZemRecordingCallsStartingWith("DrawText("))
      if (c.find("\"" + label + "\"") != std::string::npos) return c;
    return std::string();
  };
  // labelInErr is the expected result: true where danger is set and disabled is not. Accent text
  // does not override danger.
  struct Case {
    bool danger, disabled, accent;
    bool labelInErr;
  } cases[] = {{true, false, false, true}, {true, false, true, true}, {true, true, false, false},
               {false, false, false, false}, {false, false, true, false}};
  for (const Case& c : cases) {
    // The first item has no flags and serves as the control: its label must not be drawn in the
    // error brush in any case.
    std::vector<ZemMenuItem> items{Item(1, L"Open"), Item(2, L"Remove")};
    items[0].glyph = 2;
    items[1].glyph = 9;
    items[1].danger = c.danger;
    items[1].disabled = c.disabled;
    items[1].accentText = c.accent;
    // Must come before the menu is shown, so that the log holds the creation of the brushes as
    // well as this menu's drawing.
    ZemRecordingReset();
    ZemShowPopupMenu(window, {100, 100}, items, 200);
    UpdateWindow(ZemPopupMenuWindow());
    // The commas keep an id from matching part of a longer one.
    const std::string err = "," + brushOf("rgba(0.25,0.5,0.75,1") + ",";
    // Without this brush the searches would find nothing, and the cases that expect no error
    // colour would pass without proving anything.
    ASSERT_NE(err, ",none,");
    const std::string label = "danger " + std::to_string(c.danger) + " disabled " + std::to_string(c.disabled);
    EXPECT_EQ(labelBrush("Remove").find(err) != std::string::npos, c.labelInErr) << label << labelBrush("Remove");
    EXPECT_EQ(labelBrush("Open").find(err), std::string::npos) << label;
    // Its glyph too: every other call in that brush is a stroke of the glyph.
    int strokes = 0;
    // rfind from position 0 matches only at the start and so leaves out text. The line that
    // created the brush does not count either, since its id stands last, with no comma after it.
    for (const std::string& call : ZemRecordingCalls())
      if (call.find(err) != std::string::npos && call.rfind("DrawText(", 0) != 0) ++strokes;
    EXPECT_EQ(strokes > 0, c.labelInErr) << label;
    ZemPopupMenuClose();
  }
  ZemCurrentPalette = saved;
}

TEST_F(PopupMenu, GlyphsAndTrimming) {
  ZemRenderTarget* t = nullptr;
  // A glyph needs only a target and a brush, so this test opens no menu. Both are released by hand
  // at the end.
  ZemActiveOps->CreateTarget(nullptr, 50, 50, &t);
  ZemBrush* b = nullptr;
  const ZemColor c{1, 1, 1, 1};
  ZemActiveOps->CreateSolidBrush(t, &c, &b);
  // Each number from 1 to 16 has to draw something. Those just outside, 0 and 17, and the far ones
  // must leave the log empty.
  for (int glyph = 1; glyph <= 16; ++glyph) {
    ZemRecordingReset();
    ZemDrawMenuGlyph(t, glyph, 20, 20, b, nullptr);
    EXPECT_FALSE(ZemRecordingCalls().empty()) << glyph;
  }
  for (int glyph : {0, 17, 99, -1}) {
    ZemRecordingReset();
    ZemDrawMenuGlyph(t, glyph, 20, 20, b, nullptr);
    EXPECT_TRUE(ZemRecordingCalls().empty()) << glyph;
  }
  // Scissors: strokes from (5.3, 5.8) to (12, 13) around centre (20, 20).
  ZemRecordingReset();
  // Glyph coordinates count from a corner 8 px left of and above the centre: 20 - 8 + 5.3 = 17.3
  // and 20 - 8 + 5.8 = 17.8.
  ZemDrawMenuGlyph(t, 5, 20, 20, b, nullptr);
  EXPECT_NE(ZemRecordingCallsStartingWith("DrawLine(")[0].find("(17.3,17.8)"), std::string::npos)
      << ZemRecordingCallsStartingWith("DrawLine(")[0];
  // Trimming: 6 px per ASCII unit at 12 px; the ellipsis is one unit.
  EXPECT_EQ(ZemTrimToWidth(L"abcdef", format, 36), L"abcdef");
  // 24 px hold four units, at best three letters and the ellipsis.
  const std::wstring trimmed = ZemTrimToWidth(L"abcdef", format, 24);
  EXPECT_EQ(trimmed.back(), L'…');
  EXPECT_LE(trimmed.size(), 4u);
  // The emoji is a surrogate pair of two wchar_t. Growing the width by 1 px at a time moves the
  // cut through the text, and no cut may leave the first half of the pair in front of the
  // ellipsis.
  const std::wstring pair = L"ab\U0001F600cd";
  for (float w = 0; w <= 40; w += 1) {
    const std::wstring s = ZemTrimToWidth(pair, format, w);
    if (s.size() >= 2 && s.back() == L'…') {
      const wchar_t before = s[s.size() - 2];
      EXPECT_FALSE(before >= 0xD800 && before <= 0xDBFF) << w;
    }
  }
  // The ellipsis stays even where it does not fit, so the result can be wider than the limit.
  EXPECT_EQ(ZemTrimToWidth(L"abcdef", format, 0), L"…");
  ZemReleaseBrush(b);
  ZemReleaseTarget(t);
}

}  // namespace

namespace {

// A window procedure is a plain function without access to the fixture, hence a global.
int g_clicksBeneath = 0;
LRESULT CALLBACK BeneathProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN) ++g_clicksBeneath;
  return DefWindowProcW(h, m, w, l);
}

// Windows calls a low-level mouse hook through the message loop of the thread that installed it,
// so this thread must keep fetching messages while input arrives. The full time is always used,
// since there is no event to wait for.
void Pump(int ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    Sleep(5);
  }
}

TEST_F(PopupMenu, AClickOutsideClosesItThroughTheMouseHook) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = BeneathProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemMenuBeneath";
  RegisterClassW(&wc);
  // Covers 400 to 600 on both axes. The click at (500, 500) hits its middle, well clear of the
  // menu at (50, 50).
  HWND beneath = CreateWindowExW(WS_EX_TOPMOST, L"ZemMenuBeneath", L"", WS_POPUP | WS_VISIBLE, 400, 400, 200, 200, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(beneath, nullptr);
  Pump(100);
  // Counting starts only after the window has settled on the screen.
  g_clicksBeneath = 0;
  ZemShowPopupMenu(window, {50, 50}, Sample(), 200);
  Pump(100);
  // Move and click in one batch, so no other pointer motion comes between.
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  INPUT click[3] = {};
  for (INPUT& i : click) i.type = INPUT_MOUSE;
  // Absolute moves are given on a scale of 0 to 65535 across the primary screen. On a width of
  // 1920, pixel 500 becomes 500 * 65535 / 1919 = 17075.
  click[0].mi.dx = 500 * 65535 / (sw - 1);
  click[0].mi.dy = 500 * 65535 / (sh - 1);
  click[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  EXPECT_EQ(SendInput(3, click, sizeof(INPUT)), 3u);
  // Press and release are also kept singly, so that the second half can look at the menu between
  // them.
  INPUT in[2] = {click[1], click[2]};
  Pump(300);
  EXPECT_EQ(ZemPopupMenuWindow(), nullptr) << "the hook did not close the menu";
  // The hook must close the menu and still let the press through; a count of 0 would mean that it
  // kept the press.
  EXPECT_EQ(g_clicksBeneath, 1) << "the click did not reach the window beneath";
  EXPECT_TRUE(Posted().empty());
  // A click inside the menu leaves it open.
  ZemShowPopupMenu(window, {50, 50}, Sample(), 200);
  Pump(50);
  // In the menu at (50, 50) this is client point (10, 5), on the header, so the click is inside
  // but chooses nothing.
  SetCursorPos(60, 55);
  EXPECT_EQ(SendInput(1, in, sizeof(INPUT)), 1u);
  Pump(200);
  EXPECT_NE(ZemPopupMenuWindow(), nullptr);
  // Lets go of the button, which the whole system would otherwise go on treating as held.
  SendInput(1, in + 1, sizeof(INPUT));
  Pump(100);
  DestroyWindow(beneath);
}

}  // namespace

namespace {

// Kept outside the test so that the callbacks need no captures.
int g_skins = 0, g_enters = 0, g_leaves = 0, g_closed = 0;

TEST_F(PopupMenu, OwnerHooks) {
  ZemControlsHost host;
  host.applyOwnerSkin = [](HWND) { ++g_skins; };
  host.enterOwner = [](HWND) -> void* {
    ++g_enters;
    // Any unique address serves as the token; leaveOwner checks that it gets the same one back.
    return &g_enters;
  };
  host.leaveOwner = [](void* token) {
    EXPECT_EQ(token, &g_enters);
    ++g_leaves;
  };
  host.menuClosed = [](HWND) { ++g_closed; };
  ZemSetControlsHost(host);
  ZemShowPopupMenu(window, {100, 100}, {Item(1, L"a")}, 200);
  EXPECT_EQ(g_skins, 1);
  ZemPopupMenuKey(VK_DOWN, false);
  ZemPopupMenuKey(VK_RETURN, false);
  EXPECT_EQ(g_closed, 1);
  EXPECT_GT(g_enters, 0);
  // The number of entries is left open, but each one has to be paired with a leave.
  EXPECT_EQ(g_enters, g_leaves);
  EXPECT_EQ(Posted(), std::vector<WPARAM>{1});
  // The host is global, so an empty one replaces it before other tests run.
  ZemSetControlsHost({});
}

}  // namespace
