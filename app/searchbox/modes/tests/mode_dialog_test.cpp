// The custom search-mode dialog: layout, opening, saving and its checks,
// keys, the armed delete, segments, scope, the 100-mode limit and new ids.
#include <windows.h>

#include <cmath>

#include "app/config/config_model.h"
#include "app/searchbox/modes/mode_dialog.h"
#include "app/searchbox/modes/mode_dialog_state.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/modes/modes.h"
#include "app/searchbox/tests/box_fixture.h"
#include "app/searchbox/tests/fake_host.h"
#include "app/base/localisation.h"

// Drives the custom search-mode dialog through its own mouse, key, character and paint entry
// points and checks the dialog state, the global mode list, the notices, the tag chain and the
// recorded queries. The fixture empties that shared list around each test and puts a fixed tick
// and a recording submit hook in place of the clock and the engine, so new ids and searches are
// predictable. A typical test opens the dialog, fills its boxes, saves by click or key and reads
// back the stored mode. Clicks take their points from a layout computed afresh from the window's
// client size, so they need no earlier paint. Paint tests reset the drawing record first, since
// old calls would match too.
std::vector<std::pair<std::wstring, int>>& FakeNotices();

namespace {

// At namespace scope so that the tick hook's lambda can read it without a capture. The value 35
// yields the id "mz", which the saving test expects.
uint64_t g_tick = 35;

// Shared set-up and helpers. The static members hold what the hooks must reach without a fixture
// object.
class ModeDialog : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    FakeHostReset();
    ZemSearchModes().clear();
    w_->name = L"主窗口";
    // With this client a dialog of 470 by 532 is centred at ((1000 - 470) / 2, (700 - 532) / 2) =
    // (265, 84), the origin the layout cases expect.
    w_->layout.clientWidth = 1000;
    w_->layout.clientHeight = 700;
    g_tick = 35;
    ZemSetModeDlgTicksForTests([] { return g_tick; });
    // Returning 1 gives a search id instead of the -1 that means refused, so a submission counts
    // as accepted and its query text is kept for the test.
    ZemSetSubmitHookForTests([](const std::string& q, int32_t) {
      submitted_.push_back(q);
      return 1;
    });
    // The vector is static and outlives a test, so queries left by an earlier one must go before
    // any "nothing was submitted" check.
    submitted_.clear();
  }
  void TearDown() override {
    // Both hooks are taken out and the global mode list emptied, so that nothing of this fixture
    // reaches a later test.
    ZemSetSubmitHookForTests(nullptr);
    ZemSetModeDlgTicksForTests(nullptr);
    ZemSearchModes().clear();
    BoxTest::TearDown();
  }
  static ZemSearchMode Mode(const std::wstring& id, const std::wstring& name, const std::wstring& kind = L"sql") {
    ZemSearchMode m;
    m.id = id;
    m.name = name;
    m.description = L"说明 " + id;
    m.kind = kind;
    m.templ = L"Size > 1";
    return m;
  }
  // Also used after closing: the state object stays readable then, and several tests check the
  // text or focus left in it. Do not take a successful call as a sign that the dialog is open; ask
  // ZemModeDlgIsOpen.
  ZemModeDlgState& D() { return *ZemModeDlgCur(); }
  ZemModeDlgRects Rects() {
    ZemModeDlgRects r;
    ZemModeDlgLayout(w_->layout.clientWidth, w_->layout.clientHeight, &r);
    return r;
  }
  // The midpoint is cut to a whole pixel: 285 to 715 gives 500, and a fractional middle moves left
  // by less than one pixel, still inside the item.
  static int X(const ZemRect& r) { return static_cast<int>((r.left + r.right) / 2); }
  static int Y(const ZemRect& r) { return static_cast<int>((r.top + r.bottom) / 2); }
  // A press and release at the middle of a rectangle.
  void Click(const ZemRect& r) {
    // The press goes straight to the mouse handler and the release through the message procedure,
    // so the unpacking of the coordinates is covered too. An item acts on the release, so the
    // dialog may be closed when this returns.
    ZemModeDlgMouseDown(X(r), Y(r));
    ZemModeDlgProc(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(X(r), Y(r)));
  }
  void Key(unsigned vk, bool ctrl = false) {
    // Ctrl is simulated in the fake key set and must be there before the message is handled; it is
    // taken out afterwards so that the next key is plain.
    if (ctrl) Keys().held.insert(VK_CONTROL);
    ZemModeDlgProc(nullptr, WM_KEYDOWN, vk, 0);
    Keys().held.erase(VK_CONTROL);
  }
  void TypeInto(ZemEditBox& box, const std::wstring& text) {
    // Characters go to the focused box, so focus moves first. It stays there, which lets a
    // following Key call act on the same box.
    ZemEditBox::SetFocused(&box, nullptr, true);
    for (wchar_t c : text) ZemModeDlgProc(nullptr, WM_CHAR, c, 0);
  }
  // Matches a part of a recorded text call, so a short text is also found inside a longer one.
  // Reset the record before the paint under test.
  bool Painted(const std::string& utf8) {
    for (const std::string& c : ZemRecordingCallsStartingWith("DrawText("))
      if (c.find(utf8) != std::string::npos) return true;
    return false;
  }
  static std::vector<std::string> submitted_;
};
std::vector<std::string> ModeDialog::submitted_;

// Exact comparison of floats, fit for edges that are whole numbers at scale one; fractional edges
// are compared with EXPECT_FLOAT_EQ instead.
bool Same(const ZemRect& a, const ZemRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ModeDialog, LayoutAtScaleOneAndInASmallClient) {
  struct Case {
    float w, h;
    // Centring in the 300 by 200 client would give a left edge of (300 - 470) / 2 = -85, so the
    // origin is held at a margin of 8. The dialog keeps its size and runs past the client.
    ZemRect dialog, name, save;
  } cases[] = {
      {1000, 700, {265, 84, 735, 616}, {285, 160, 715, 190}, {639, 566, 715, 596}},
      {300, 200, {8, 8, 478, 540}, {28, 84, 458, 114}, {382, 490, 458, 520}},
  };
  for (const Case& c : cases) {
    ZemModeDlgRects r;
    ZemModeDlgLayout(c.w, c.h, &r);
    EXPECT_TRUE(Same(r.dialog, c.dialog)) << c.w;
    EXPECT_TRUE(Same(r.name, c.name)) << c.w;
    EXPECT_TRUE(Same(r.save, c.save)) << c.w;
  }
  // Five kind segments with gaps of 6 filling the content width; two scope segments.
  ZemModeDlgRects r;
  ZemModeDlgLayout(1000, 700, &r);
  // The content is 430 wide, so a segment takes (430 - 4 * 6) / 5 = 81.2, a width that is not
  // whole.
  EXPECT_FLOAT_EQ(r.kinds[0].left, 285);
  EXPECT_FLOAT_EQ(r.kinds[4].right, 715);
  EXPECT_FLOAT_EQ(r.kinds[1].left - r.kinds[0].right, 6);
  EXPECT_FLOAT_EQ(r.scopes[1].right, 715);
  EXPECT_FLOAT_EQ(r.templ.top, 84 + 328);
  EXPECT_TRUE(Same(r.cancel, ZemRect{565, 566, 629, 596}));
  EXPECT_TRUE(Same(r.del, ZemRect{285, 566, 381, 596}));
  // At one and a half times every length scales.
  w_->dpiScale = 1.5f;
  // The client is 900 high here because the scaled dialog is 532 * 1.5 = 798 high; it still fits
  // and its top is centred at 51 rather than held at the margin.
  ZemModeDlgLayout(1000, 900, &r);
  EXPECT_FLOAT_EQ(r.dialog.right - r.dialog.left, 705);
  EXPECT_FLOAT_EQ(r.dialog.top, (900 - 798) / 2.0f);
}

// Opening and closing lay the window out again as a resize does; closing
// also drops the list's cached visible rows, as a new search does.
TEST_F(ModeDialog, OpeningAndClosingLayTheWindowOutAgain) {
  ZemLayoutWindow();
  const ZemRectF list = w_->layout.listRect;
  // A false rectangle, so that the real values can come back only through a new layout.
  w_->layout.listRect = ZemRectF{1, 2, 3, 4};
  w_->rowCacheIds = {7, 8, 9};
  w_->rowCacheFlags = {0, 0, 0};
  ZemModeDlgOpen(false, L"");
  EXPECT_FLOAT_EQ(w_->layout.listRect.left, list.left);
  EXPECT_FLOAT_EQ(w_->layout.listRect.bottom, list.bottom);
  // Opening keeps the cached rows; the contrast with closing below is the point of the test.
  EXPECT_EQ(w_->rowCacheIds.size(), 3u);
  w_->layout.listRect = ZemRectF{1, 2, 3, 4};
  ZemModeDlgClose();
  EXPECT_FLOAT_EQ(w_->layout.listRect.right, list.right);
  EXPECT_TRUE(w_->rowCacheIds.empty());
  EXPECT_TRUE(w_->rowCacheFlags.empty());
}

TEST_F(ModeDialog, OpeningOnAModeOrEmpty) {
  ZemSearchModes() = {Mode(L"m1", L"大文件", L"lua")};
  ZemSearchModes()[0].privateFlag = 1;
  ZemSearchModes()[0].owner = L"主窗口";
  ZemModeDlgOpen(true, L"m1");
  ASSERT_TRUE(ZemModeDlgIsOpen());
  EXPECT_FALSE(w_->searchBoxFocused);
  EXPECT_EQ(D().name.text, L"大文件");
  EXPECT_TRUE(D().name.focused);
  // Anchor 0 and caret 3 select the whole three-character name, so typing replaces it.
  EXPECT_EQ(D().name.anchor, 0);
  EXPECT_EQ(D().name.caret, 3);
  EXPECT_EQ(D().description.text, L"说明 m1");
  EXPECT_EQ(D().templ.text, L"Size > 1");
  EXPECT_EQ(D().kindIndex, 3);
  EXPECT_EQ(D().scope, 1);
  ZemModeDlgClose();
  EXPECT_FALSE(ZemModeDlgIsOpen());
  // Closing must take the focus from the box, as the state object itself lives on.
  EXPECT_FALSE(D().name.focused);
  // Adding, and editing an id that is not there, start empty.
  for (bool edit : {false, true}) {
    ZemModeDlgOpen(edit, L"gone");
    EXPECT_EQ(D().name.text, L"");
    EXPECT_EQ(D().templ.text, L"");
    // An anchor of -1 means no selection, since an empty name has nothing to select.
    EXPECT_EQ(D().name.anchor, -1);
    EXPECT_EQ(D().kindIndex, 0);
    EXPECT_EQ(D().scope, 0);
    EXPECT_TRUE(D().name.focused);
    ZemModeDlgClose();
  }
  // An unknown stored kind reads as wildcard.
  for (const wchar_t* k : {L"SQL", L"", L"lua-exec ", L"regexp"}) EXPECT_EQ(ZemModeKindIndex(k), 0);
  // Kind words match exactly: other letter case or a trailing blank falls back to index 0, while
  // the exact word is found.
  EXPECT_EQ(ZemModeKindIndex(L"lua-exec"), 4);
}

TEST_F(ModeDialog, SavingChecksNameAndTemplateThenAddsAndApplies) {
  ZemModeDlgOpen(false, L"");
  TypeInto(D().name, L" a ");
  Key(VK_RETURN);  // Enter in the name box saves
  EXPECT_TRUE(ZemModeDlgIsOpen());
  ASSERT_EQ(FakeNotices().size(), 1u);
  EXPECT_EQ(FakeNotices()[0].first, ZemTr(L"模式对话框.请输入模板"));
  EXPECT_EQ(FakeNotices()[0].second, 2);
  // A failed check keeps the dialog open and moves the focus to the box that needs input.
  EXPECT_TRUE(D().templ.focused);
  EXPECT_TRUE(ZemSearchModes().empty());
  // Blanks only count as empty; the name is checked first.
  D().name.SetText(L" \t\r\n", false);
  // Name and template are both empty now, so the notice shows which check runs first.
  ZemModeDlgSave();
  EXPECT_EQ(FakeNotices().back().first, ZemTr(L"模式对话框.请输入名称"));
  EXPECT_TRUE(D().name.focused);
  D().name.SetText(L" a ", false);
  TypeInto(D().templ, L"*.txt");
  Click(Rects().kinds[1]);
  Click(Rects().save);
  EXPECT_FALSE(ZemModeDlgIsOpen());
  ASSERT_EQ(ZemSearchModes().size(), 1u);
  const ZemSearchMode& m = ZemSearchModes()[0];
  // The blanks around the typed name were trimmed at saving, not while typing.
  EXPECT_EQ(m.name, L"a");
  EXPECT_EQ(m.kind, L"regex");
  EXPECT_EQ(m.templ, L"*.txt");
  EXPECT_EQ(m.id, L"mz");
  EXPECT_EQ(m.privateFlag, 0);
  EXPECT_EQ(m.owner, L"");
  // Applied at once: a mode tag for it, searched.
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].modeIds, std::vector<std::wstring>{L"mz"});
  EXPECT_FALSE(submitted_.empty());
}

TEST_F(ModeDialog, EnterEscAndCtrlEnter) {
  struct Case {
    int box;  // 0 name, 2 template
    bool ctrl;
    unsigned vk;
    bool saved, open;
    const wchar_t* templ;
  } cases[] = {
      {2, true, VK_RETURN, true, false, L"x"},
      {2, false, VK_RETURN, false, true, L"x\n"},
      {0, false, VK_RETURN, true, false, L"x"},
      {0, false, VK_ESCAPE, false, false, L"x"},
      {2, false, VK_ESCAPE, false, false, L"x"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that the list size of 0 or 1 tells whether this key saved.
    ZemSearchModes().clear();
    ZemModeDlgOpen(false, L"");
    D().name.SetText(L"n", false);
    D().templ.SetText(L"x", false);
    ZemEditBox::SetFocused(c.box == 0 ? &D().name : &D().templ, nullptr, true);
    Key(c.vk, c.ctrl);
    EXPECT_EQ(ZemSearchModes().size(), c.saved ? 1u : 0u) << c.box << c.ctrl << c.vk;
    EXPECT_EQ(ZemModeDlgIsOpen(), c.open) << c.box << c.ctrl << c.vk;
    // Plain Enter in the template box adds a line break instead of saving; the other cases leave
    // the text as it was, even after the dialog has closed.
    EXPECT_EQ(D().templ.text, c.templ) << c.box << c.ctrl << c.vk;
    ZemModeDlgClose();
  }
}

TEST_F(ModeDialog, TheDeleteButtonArmsThenDeletes) {
  ZemSearchModes() = {Mode(L"m1", L"大文件"), Mode(L"m2", L"小文件")};
  // Puts a tag for m1 in the chain, so that deleting the mode has a tag to clean up.
  ASSERT_TRUE(ZemApplySearchMode(L"大文件", false));
  ASSERT_EQ(Chain().size(), 1u);
  MakeTarget();
  ZemModeDlgOpen(true, L"m1");
  Click(Rects().del);
  EXPECT_TRUE(D().deleteArmed);
  ZemRecordingReset();
  ZemModeDlgPaint(Resources().drawingSurface, 1000, 700);
  EXPECT_TRUE(Painted(ZemWideToUtf8(ZemTr(L"模式对话框.确定删除"))));
  // A kind segment, a scope segment and a press on nothing inside disarm; a press in a box does not.
  const ZemModeDlgRects r = Rects();
  struct Press {
    int x, y;
    bool armed;
  } presses[] = {
      {X(r.name), Y(r.name), true},
      {X(r.kinds[2]), Y(r.kinds[2]), false},
      {X(r.scopes[0]), Y(r.scopes[0]), false},
      {X(r.dialog), static_cast<int>(r.dialog.top) + 4, false},
  };
  for (const Press& p : presses) {
    // Armed again only if the last press disarmed it: a click on an armed button would delete the
    // mode and close the dialog.
    if (!D().deleteArmed) Click(r.del);
    ASSERT_TRUE(D().deleteArmed);
    ZemModeDlgMouseDown(p.x, p.y);
    ZemModeDlgProc(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(D().deleteArmed, p.armed) << p.x << "," << p.y;
    EXPECT_TRUE(ZemModeDlgIsOpen());
  }
  ZemRecordingReset();
  ZemModeDlgPaint(Resources().drawingSurface, 1000, 700);
  EXPECT_TRUE(Painted(ZemWideToUtf8(ZemTr(L"模式对话框.删除此模式"))));
  // The last press in the table disarmed the button, so the first click arms it and the second
  // deletes.
  Click(r.del);
  Click(r.del);
  EXPECT_FALSE(ZemModeDlgIsOpen());
  ASSERT_EQ(ZemSearchModes().size(), 1u);
  EXPECT_EQ(ZemSearchModes()[0].id, L"m2");
  ASSERT_FALSE(FakeNotices().empty());
  EXPECT_EQ(FakeNotices().back().first, ZemTr(L"模式对话框.已删除"));
  EXPECT_EQ(FakeNotices().back().second, 1);
  // The tag lost the id.
  for (const ZemCapsule& c : Chain())
    for (const std::wstring& id : c.modeIds) EXPECT_NE(id, L"m1");
}

TEST_F(ModeDialog, ReleasesOutsideThePressedItemAndPressesOutsideTheDialog) {
  ZemModeDlgOpen(false, L"");
  const ZemModeDlgRects r = Rects();
  // The I-beam's boxes: the three edit boxes, not the segments or buttons.
  for (const ZemRect* box : {&r.name, &r.description, &r.templ}) EXPECT_TRUE(ZemModeDlgEditHit(X(*box), Y(*box)));
  for (const ZemRect* other : {&r.kinds[0], &r.save, &r.title}) EXPECT_FALSE(ZemModeDlgEditHit(X(*other), Y(*other)));
  // Pressed on a segment, released on another: nothing.
  ZemModeDlgMouseDown(X(r.kinds[3]), Y(r.kinds[3]));
  ZemModeDlgProc(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(X(r.kinds[1]), Y(r.kinds[1])));
  EXPECT_EQ(D().kindIndex, 0);
  // The release clears the pressed item, even when it chose nothing.
  EXPECT_EQ(D().pressed, 0);
  Click(r.kinds[3]);
  EXPECT_EQ(D().kindIndex, 3);
  // The edges count.
  ZemModeDlgMouseDown(static_cast<int>(std::ceil(r.kinds[4].left)), static_cast<int>(std::ceil(r.kinds[4].top)));
  // The segment's left edge is at 715 - 81.2 = 633.8, so the press was at 634, the first whole
  // pixel inside. The release lands on x = 715, the right edge itself, which still belongs to the
  // segment.
  ZemModeDlgMouseUp(static_cast<int>(r.kinds[4].right), static_cast<int>(r.kinds[4].bottom));
  EXPECT_EQ(D().kindIndex, 4);
  // The delete button is no item while adding.
  Click(r.del);
  EXPECT_FALSE(D().deleteArmed);
  EXPECT_TRUE(ZemModeDlgIsOpen());
  Click(r.cancel);
  EXPECT_FALSE(ZemModeDlgIsOpen());
  ZemModeDlgOpen(false, L"");
  // The point (4, 4) lies outside the dialog, whose corner is at (265, 84). The press alone closes
  // it, without waiting for a release, and nothing is saved.
  EXPECT_TRUE(ZemModeDlgMouseDown(4, 4));
  EXPECT_FALSE(ZemModeDlgIsOpen());
  EXPECT_TRUE(ZemSearchModes().empty());
  // Closed, the dialog takes nothing.
  EXPECT_FALSE(ZemModeDlgEditHit(X(r.name), Y(r.name)));
  EXPECT_FALSE(ZemModeDlgMouseDown(X(r.save), Y(r.save)));
  EXPECT_FALSE(ZemModeDlgProc(nullptr, WM_KEYDOWN, VK_RETURN, 0));
}

TEST_F(ModeDialog, ScopeKeepsTheOpeningWindowsName) {
  ZemSearchModes() = {Mode(L"m1", L"大文件")};
  ZemModeDlgOpen(true, L"m1");
  w_->name = L"改名后";  // the owner is the window's name at opening
  Click(Rects().scopes[1]);
  Click(Rects().save);
  EXPECT_EQ(ZemSearchModes()[0].privateFlag, 1);
  EXPECT_EQ(ZemSearchModes()[0].owner, L"主窗口");
  ZemModeDlgOpen(true, L"m1");
  // The stored owner no longer equals the window's new name, yet the private scope is shown: it
  // follows the mode's private flag, not a comparison of names.
  EXPECT_EQ(D().scope, 1);
  Click(Rects().scopes[0]);
  Click(Rects().save);
  EXPECT_EQ(ZemSearchModes()[0].privateFlag, 0);
  // Going back to the shared scope clears the owner along with the flag.
  EXPECT_EQ(ZemSearchModes()[0].owner, L"");
}

TEST_F(ModeDialog, EditingRenamesSearchesAgainForItsTagAndSurvivesADeletedMode) {
  ZemSearchModes() = {Mode(L"m1", L"大文件")};
  ZemModeDlgOpen(true, L"m1");
  D().name.SetText(L"巨型文件", false);
  ZemModeDlgSave();
  EXPECT_EQ(ZemSearchModes()[0].name, L"巨型文件");
  EXPECT_TRUE(submitted_.empty());  // no tag of that name
  ASSERT_TRUE(ZemApplySearchMode(L"巨型文件", false));
  // Applying the mode may submit a query of its own, so the record is emptied to leave just what
  // the save causes.
  submitted_.clear();
  ZemModeDlgOpen(true, L"m1");
  D().templ.SetText(L"Size > 2", false);
  ZemModeDlgSave();
  EXPECT_FALSE(submitted_.empty());
  // Another window deletes the mode meanwhile: nothing changes, the dialog still closes.
  ZemModeDlgOpen(true, L"m1");
  ZemSearchModes().clear();
  // The edited id is looked up again at saving; when it is gone, the edit is dropped rather than
  // added as a new mode.
  ZemModeDlgSave();
  EXPECT_FALSE(ZemModeDlgIsOpen());
  EXPECT_TRUE(ZemSearchModes().empty());
}

TEST_F(ModeDialog, TheHundredAndFirstModeDropsTheOldest) {
  // Fills the list to the limit with old0 in front and old99 at the back. The new mode goes in at
  // the front, so the back entry, old99, is dropped and old98 becomes the last.
  for (int i = 0; i < 100; ++i) ZemSearchModes().push_back(Mode(L"old" + std::to_wstring(i), L"旧" + std::to_wstring(i)));
  ZemModeDlgOpen(false, L"");
  D().name.SetText(L"新", false);
  D().templ.SetText(L"*", false);
  ZemModeDlgSave();
  ASSERT_EQ(ZemSearchModes().size(), 100u);
  EXPECT_EQ(ZemSearchModes().front().name, L"新");
  EXPECT_EQ(ZemSearchModes().back().id, L"old98");
  ASSERT_FALSE(FakeNotices().empty());
  // The notice is filled in with the number of modes dropped, here 1.
  EXPECT_EQ(FakeNotices().front().first, ZemFormat(ZemTr(L"模式对话框.超上限提示"), L"1"));
}

TEST_F(ModeDialog, NewIdsAreBase36LowDigitFirstAndUnique) {
  struct Case {
    uint64_t tick;
    const wchar_t* id;
  } cases[] = {{0, L"m0"}, {35, L"mz"}, {36, L"m01"}, {37, L"m11"}, {~0ull, L"mfsgs46211e5w3"}};
  // The digits after "m" run from the lowest up: 36 is 0 + 1 * 36 and gives "01", 37 gives "11".
  // Zero still gets one digit, and the largest 64-bit tick takes 13 without overflow.
  for (const Case& c : cases) EXPECT_EQ(ZemModeDlgNewId(c.tick), c.id) << c.tick;
  // A clash takes the next tick value.
  ZemSearchModes() = {Mode(L"mz", L"a"), Mode(L"m01", L"b")};
  // 35 gives "mz" and 36 gives "m01", both taken, so 37 is used and gives "m11".
  EXPECT_EQ(ZemModeDlgNewId(35), L"m11");
  ZemModeDlgOpen(false, L"");
  D().name.SetText(L"c", false);
  D().templ.SetText(L"*", false);
  ZemModeDlgSave();
  // Saving takes the same path from the fixture's tick of 35, so the stored mode skips the two
  // taken ids as well.
  EXPECT_EQ(ZemSearchModes().front().id, L"m11");
}

TEST_F(ModeDialog, PaintsTitlesSegmentsAndHintsOfTheKind) {
  MakeTarget();
  ZemModeDlgOpen(false, L"");
  ZemRecordingReset();
  ZemModeDlgPaint(Resources().drawingSurface, 1000, 700);
  EXPECT_TRUE(Painted(ZemWideToUtf8(ZemTr(L"模式对话框.添加标题"))));
  EXPECT_TRUE(Painted(ZemWideToUtf8(ZemTr(L"通用词.添加"))));
  // A new mode starts with the wildcard kind, so its hint is the one painted.
  EXPECT_TRUE(Painted(ZemWideToUtf8(ZemTr(L"搜索框.提示通配符"))));
  EXPECT_FALSE(Painted(ZemWideToUtf8(ZemTr(L"模式对话框.删除此模式"))));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Painted(ZemWideToUtf8(ZemModeKindName(i)))) << i;
  // Closed: nothing.
  ZemModeDlgClose();
  ZemRecordingReset();
  ZemModeDlgPaint(Resources().drawingSurface, 1000, 700);
  EXPECT_TRUE(ZemRecordingCalls().empty());
}

TEST_F(ModeDialog, HostileTexts) {
  ZemModeDlgOpen(false, L"");
  D().name.SetText(std::wstring(10000, L'名'), false);
  D().templ.SetText(std::wstring(100000, L'x') + L"\n" + std::wstring(5000, L'\n'), false);
  ZemModeDlgSave();
  ASSERT_EQ(ZemSearchModes().size(), 1u);
  // Long texts are stored whole, with no cut at some length.
  EXPECT_EQ(ZemSearchModes()[0].name.size(), 10000u);
  // The 5001 line breaks at the end are trimmed before saving, which leaves the 100000 letters.
  EXPECT_EQ(ZemSearchModes()[0].templ.size(), 100000u);
}

}  // namespace
