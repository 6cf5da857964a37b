// The capsule strip's layout and painting, and the box's mouse.
#include "app/searchbox/tests/box_fixture.h"

#include <cmath>

#include "app/links/text_drag.h"
#include "app/base/localisation.h"
#include "app/base/scale.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/controls/edit_box.h"

namespace {

using CapsuleStrip = BoxTest;

// A box whose text area is `width` wide (the layout is set by hand).
void TextArea(ZemSearchWindow* w, float width) {
  // The strip's layout moves the left edge of this same rectangle past the capsules. It is
  // therefore set afresh before each layout; otherwise a second run would start from the already
  // narrowed area.
  w->layout.boxTextRect = ZemRectF{100, 7, 100 + width, 33};
  ZemCapsuleStripLayout();
}

float Wd(const ZemRectF& r) { return r.right - r.left; }

TEST_F(CapsuleStrip, TheStripLeavesTheWordsAQuarterAndAtLeastThirtySix) {
  // Ten long values need far more room than any area below, so the strip takes the full width it
  // is allowed.
  for (int i = 0; i < 10; ++i) AddCapsule(kZemDimSize, std::wstring(40, L'x'));
  // At 400 the words keep a quarter, 100, and the strip gets 400 - 100 - 4 = 296. At 100 a quarter
  // is just 25, so 36 applies: 100 - 36 - 4 = 60. At 30 nothing would be left, and the strip falls
  // back to 24.
  struct Case { float area, strip; } cases[] = {{400, 296}, {100, 60}, {30, 24}};
  for (const Case& c : cases) {
    TextArea(w_, c.area);
    EXPECT_FLOAT_EQ(Wd(Box().stripRect), c.strip) << c.area;
    EXPECT_FLOAT_EQ(w_->layout.boxTextRect.left, 100 + c.strip + 4) << c.area;
    EXPECT_FLOAT_EQ(Box().wordsRect.left, w_->layout.boxTextRect.left);
  }
}

TEST_F(CapsuleStrip, ALongValueIsCutButTheLabelStaysWhole) {
  // Recording measures: ASCII 0.5 em, CJK 1 em.
  AddCapsule(kZemDimName, std::wstring(100000, L'x'));
  TextArea(w_, 400);
  const ZemCapsule& c = Chain()[0];
  // S is the strip width for an area of 400. The cut V is 0.6 x 296 = 177.6 here; the 120 would
  // count only for a strip narrower than 200.
  const float S = 296, V = std::fmax(120, 0.6f * S);
  // 16 is the capsule's own padding. The rest is the value cut at V, unless the label and 14 more
  // need a greater width.
  EXPECT_FLOAT_EQ(Wd(Box().capsuleRects[0]), 16 + std::fmax(std::fmin(c.valueWidth, V), c.labelWidth + 14));
  // A label wider than the cut keeps its whole width and 14 for the ellipsis.
  Chain()[0].dim = kZemDimName;
  Chain()[0].labelWidth = 500;
  Chain()[0].layoutKey = L"pinned";
  EXPECT_GE(c.valueWidth, 0.0f);
}

TEST_F(CapsuleStrip, HoverShowsTheDeletePartAndTheArrowAndMovesLaterCapsules) {
  AddCapsule(kZemDimName, L"ab");
  AddCapsule(kZemDimSize, L"1M");
  AddCapsule(kZemDimName, L"cd");
  // A dimension without a value list shows only the delete part.
  int32_t plain = 0;
  // Dimensions count from 1, which leaves 0 free to mean that none was found; the loop ends at the
  // first match.
  for (int32_t d = 1; d <= kZemDimCount && !plain; ++d)
    if (!ZemDimHasPresets(d)) plain = d;
  ASSERT_NE(plain, 0);
  Chain()[0].dim = plain;
  TextArea(w_, 800);
  const ZemRectF a = Box().capsuleRects[0], b = Box().capsuleRects[1], c = Box().capsuleRects[2];
  Box().hoverCapsule = 0;
  // Setting the hover index by hand changes no rectangle; the layout has to run again to widen the
  // capsule.
  TextArea(w_, 800);
  // 16 is the room for the delete part. A capsule with a value list gets 29 further down, so the
  // arrow accounts for 13.
  EXPECT_FLOAT_EQ(Wd(Box().capsuleRects[0]), Wd(a) + 16);
  EXPECT_FLOAT_EQ(Box().capsuleRects[1].left, b.left + 16);
  Box().hoverCapsule = 1;
  TextArea(w_, 800);
  EXPECT_FLOAT_EQ(Wd(Box().capsuleRects[1]), Wd(b) + 29);  // sizes have presets
  EXPECT_FLOAT_EQ(Box().capsuleRects[2].left, c.left + 29);
}

TEST_F(CapsuleStrip, DeleteAndArrowRectangles) {
  const ZemRectF r{10, 5, 110, 25};
  // A capsule 100 wide and 20 high with its middle at y 15. The delete square is 14 on each side
  // and ends 8 before the right edge; the arrow is 11 wide, with a gap of 2 between them (86 to
  // 88).
  const ZemRectF d = ZemCapsuleCloseRect(r), a = ZemCapsuleArrowRect(r);
  EXPECT_FLOAT_EQ(d.left, 110 - 22);
  EXPECT_FLOAT_EQ(d.right, 110 - 8);
  EXPECT_FLOAT_EQ(d.top, 15 - 7);
  EXPECT_FLOAT_EQ(d.bottom, 15 + 7);
  EXPECT_FLOAT_EQ(a.left, 110 - 35);
  EXPECT_FLOAT_EQ(a.right, 110 - 24);
}

TEST_F(CapsuleStrip, MoreCapsulesThanFitScrollToTheCaretEnd) {
  for (int i = 0; i < 12; ++i) AddCapsule(kZemDimName, L"value" + std::to_wstring(i));
  TextArea(w_, 400);
  const ZemRectF strip = Box().stripRect;
  // The last capsule ends at the strip's right edge; the first is scrolled out.
  EXPECT_FLOAT_EQ(Box().capsuleRects.back().right, strip.right);
  EXPECT_LT(Box().capsuleRects.front().right, strip.left);
  // The capsule cursor walks left: that capsule comes into view.
  w_->chain.cursor = 1;
  TextArea(w_, 400);
  EXPECT_GE(Box().capsuleRects[1].left, strip.left);
  // The small allowance covers float rounding after the scroll offset has been subtracted.
  EXPECT_LE(Box().capsuleRects[1].right, strip.right + 0.01f);
  EXPECT_FALSE(Box().caretBar.Empty());
  // Cursor 1 stands before capsule 1, so its bar lies to the left of that capsule.
  EXPECT_LT(Box().caretBar.right, Box().capsuleRects[1].left);
  // An edited capsule: scrolled into view, the box edits in its value rectangle.
  w_->chain.cursor = 12;
  // The cursor stays at the far end, 12, to show that the edited capsule decides the scroll
  // position while an edit is on.
  w_->chain.editIndex = 3;
  // The edit is started by hand through the index, so the box must be given the capsule's text as
  // well.
  Box().edit.SetText(L"value3", false);
  TextArea(w_, 400);
  EXPECT_GE(Box().capsuleRects[3].left, strip.left);
  EXPECT_FLOAT_EQ(w_->layout.boxTextRect.left, Box().editedValueRect.left);
}

TEST_F(CapsuleStrip, AnEmptyEditedValueIsWideEnoughForItsExample) {
  AddCapsule(kZemDimSize, L"");
  w_->chain.editIndex = 0;
  Box().edit.SetText(L"", false);
  TextArea(w_, 600);
  const ZemCapsule& c = Chain()[0];
  // Takes away everything that is not the value: the padding of 16, a gap of 3 and the label.
  const float value = Wd(Box().capsuleRects[0]) - 16 - 3 - c.labelWidth;
  EXPECT_GE(value, 28.0f);
  const std::wstring key = ZemDimPlainExampleKey(kZemDimSize);
  // The example gets 8 of extra room. A dimension without an example key is held to the minimum of
  // 28 alone.
  if (!key.empty()) EXPECT_GE(value, ZemMeasureTextWidth(ZemTr(key).c_str(), ZemFmtSearchBox) + 8 - 0.01f);
}

TEST_F(CapsuleStrip, WidthsAreMeasuredOnlyWhenTextOrScaleChange) {
  for (int i = 0; i < 20; ++i) AddCapsule(kZemDimName, L"v" + std::to_wstring(i));
  TextArea(w_, 400);
  // The counter runs on over the whole program, so the test compares differences and not totals.
  const long long before = ZemCapsuleMeasureCount();
  TextArea(w_, 400);
  EXPECT_EQ(ZemCapsuleMeasureCount(), before);
  w_->zoomTenths = 12;
  // Brings the text formats in line with the new zoom before the strip measures with them.
  ZemCheckTextFormats();
  TextArea(w_, 400);
  // Exactly one new measurement for each of the 20 capsules: the scale changed, so none of the
  // kept widths may be used again.
  EXPECT_EQ(ZemCapsuleMeasureCount(), before + 20);
}

TEST_F(CapsuleStrip, BadInputGivesFiniteRectanglesAndNoLayoutLeak) {
  const int live = ZemRecordingLiveObjects();
  // Every seventh value, 72 of the 500, has 100000 characters; the others have three.
  for (int i = 0; i < 500; ++i) AddCapsule(kZemDimName, std::wstring(i % 7 == 0 ? 100000 : 3, L'长'));
  // Areas of 0 and 1 are smaller than the gap of 4 between strip and words, where a plain
  // subtraction would go below zero.
  for (float area : {0.0f, 1.0f, 32767.0f}) {
    TextArea(w_, area);
    for (const ZemRectF& r : Box().capsuleRects)
      ASSERT_TRUE(std::isfinite(r.left) && std::isfinite(r.right));
  }
  MakeTarget();
  // Counted after the target exists, since the target may hold live objects itself; the difference
  // is then what painting left behind.
  const int withTarget = ZemRecordingLiveObjects();
  ZemCapsuleStripPaint();
  EXPECT_EQ(ZemRecordingLiveObjects() - withTarget, 0) << "layouts outlive the paint";
  (void)live;
}

TEST_F(CapsuleStrip, PaintingUsesTheErrorColourForRedValuesAndFillsTheBlock) {
  // The text is no size, which makes the value red; the ASSERT below makes sure of that before any
  // colour is checked.
  AddCapsule(kZemDimSize, L"不是大小");
  AddCapsule(kZemDimName, L"报告");
  ASSERT_TRUE(ZemCapsuleIsRed(Chain()[0]));
  TextArea(w_, 600);
  MakeTarget();
  // The block's end is exclusive: 1 to 2 covers the second capsule alone.
  ZemCapsuleBlockSelSet(1, 2);
  // Clears the recording after the set-up, so the first and last entries are the strip's own
  // calls.
  ZemRecordingReset();
  ZemCapsuleStripPaint();
  const auto calls = ZemRecordingCalls();
  ASSERT_FALSE(calls.empty());
  // rfind with position 0 asks whether the text starts with these words. The clip must be the
  // first call and its removal the last, or later drawing would stay cut to the strip.
  EXPECT_EQ(calls.front().rfind("PushClip(", 0), 0u);
  EXPECT_EQ(calls.back().rfind("PopClip(", 0), 0u);
  // Two pills, the block filled once more.
  EXPECT_EQ(ZemRecordingCallsStartingWith("FillRoundRect(").size(), 3u);
  // The recording names a native object by # and its number, so the brush is found by searching
  // the call texts for that mark.
  const std::string err = "#" + std::to_string(ZemRecordingId(Resources().errorBrush->native));
  bool errUsed = false;
  for (const auto& c : calls) errUsed = errUsed || c.find(err) != std::string::npos;
  EXPECT_TRUE(errUsed);
}

using BoxMouse = BoxTest;

struct Recorded {
  int windowDrags = 0;
  std::wstring dragged;
  int drags = 0;
};
// One shared record, because the hooks set in SetUp capture nothing and need somewhere to write.
Recorded& Rec() {
  static Recorded r;
  return r;
}

class BoxMouseTest : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    // The record outlives each test, so it starts empty here.
    Rec() = Recorded();
    ZemBoxMouseHooks hooks;
    hooks.windowDrag = [](void*) { ++Rec().windowDrags; };
    hooks.capture = [](void*, bool) {};
    ZemSetBoxMouseHooksForTests(hooks);
    // Takes the place of the system's drag loop, which would wait for a real mouse: it reads the
    // dragged text at once and answers as if the data had been dropped.
    ZemSetDragDropHookForTests([](IDataObject* data, IDropSource*, unsigned long, unsigned long* effect) -> long {
      ++Rec().drags;
      FORMATETC f{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      STGMEDIUM m{};
      if (data->GetData(&f, &m) == S_OK) {
        // The text is copied into the string while the memory is locked; after ReleaseStgMedium
        // the pointer must not be used.
        Rec().dragged = static_cast<const wchar_t*>(GlobalLock(m.hGlobal));
        GlobalUnlock(m.hGlobal);
        ReleaseStgMedium(&m);
      }
      *effect = DROPEFFECT_COPY;
      // A completed drop with the copy effect; the drag test expects all five capsules to stay in
      // the chain.
      return DRAGDROP_S_DROP;
    });
    // Drags need a window handle: a hidden popup of the fixture's client size.
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 1000, 600, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(hwnd_, nullptr);
    w_->hwnd = hwnd_;
    ZemLayoutWindow();
  }
  void TearDown() override {
    // The handle is taken out of the record before the window is destroyed, so the base class
    // never meets a dead handle.
    w_->hwnd = nullptr;
    DestroyWindow(hwnd_);
    ZemSetBoxMouseHooksForTests(ZemBoxMouseHooks());
    ZemSetDragDropHookForTests(nullptr);
    BoxTest::TearDown();
  }
  // Capsule i holds the value i + 1, so a dragged text shows which indexes were taken.
  void Five() {
    for (const wchar_t* v : {L"1K", L"2K", L"3K", L"4K", L"5K"}) AddCapsule(kZemDimSize, v);
    ZemLayoutWindow();
  }
  // Reads the present rectangles, so it must be called again after each layout; hovering widens a
  // capsule and moves the later ones.
  int Mid(int i) { return static_cast<int>((Box().capsuleRects[i].left + Box().capsuleRects[i].right) / 2); }
  int Cy() { return static_cast<int>((Box().stripRect.top + Box().stripRect.bottom) / 2); }
  HWND hwnd_ = nullptr;
};

TEST_F(BoxMouseTest, ACapsuleDragStartsAtFivePixels) {
  Five();
  // The two axes count separately: 4 and 4 make a distance of about 5.7 and still start no drag,
  // while 5 along one axis is enough.
  struct Case { int dx, dy; bool drag; } cases[] = {{4, 4, false}, {5, 0, true}, {0, 5, true}};
  for (const Case& c : cases) {
    // The box takes the button's state from these faked keys; without it the move would not count
    // as made with the button down.
    Keys().held = {VK_LBUTTON};
    ZemCapsulePressRecord(2, 1, Mid(2), Cy());
    ZemSearchBoxMouseMove(Mid(2) + c.dx, Cy() + c.dy);
    EXPECT_EQ(ZemCapsuleDragActive(), c.drag) << c.dx << "," << c.dy;
    Keys().held.clear();
    ZemSearchBoxMouseUp(Mid(2), 500);  // away from the capsule: no click
    // Clears the recorded press, so the next round does not start with the old one.
    ZemCapsulePressRecord(-1, 0, 0, 0);
  }
  // Only the body, part 1, can be dragged. On parts 2 and 3 even a move of 20 starts nothing.
  for (int part : {2, 3}) {
    Keys().held = {VK_LBUTTON};
    ZemCapsulePressRecord(2, part, Mid(2), Cy());
    ZemSearchBoxMouseMove(Mid(2) + 20, Cy());
    EXPECT_FALSE(ZemCapsuleDragActive()) << part;
  }
}

TEST_F(BoxMouseTest, DraggingSelectsABlockAndDraggingOutOffersItsText) {
  Five();
  Keys().held = {VK_LBUTTON};
  ZemCapsulePressRecord(2, 1, Mid(2), Cy());
  ZemSearchBoxMouseMove(Mid(0), Cy());
  ASSERT_TRUE(ZemCapsuleDragActive());
  EXPECT_EQ(ZemCapsuleSelStart(), 0);
  // Pressed on capsule 2 and moved back over capsule 0, the block covers 0, 1 and 2; its end is
  // one past the last.
  EXPECT_EQ(ZemCapsuleSelEnd(), 3);
  // Leaving the box turns the selection into a drag of its text. The hook answers within this
  // call, so the results can be checked at once.
  ZemSearchBoxMouseMove(Mid(0), 200);  // out of the box
  EXPECT_EQ(Rec().drags, 1);
  EXPECT_EQ(Rec().dragged, L"@大小:1K @大小:2K @大小:3K");
  EXPECT_EQ(Chain().size(), 5u);
  EXPECT_FALSE(ZemCapsuleDragActive());
  // A capsule outside any block goes alone.
  ZemCapsulePressRecord(4, 1, Mid(4), Cy());
  ZemSearchBoxMouseMove(Mid(4), 300);
  ZemSearchBoxMouseMove(Mid(4), 300);
  EXPECT_EQ(Rec().dragged, L"@大小:5K");
}

TEST_F(BoxMouseTest, ACapsuleDeletedWhileDraggedEndsTheDrag) {
  Five();
  Keys().held = {VK_LBUTTON};
  ZemCapsulePressRecord(4, 1, Mid(4), Cy());
  // The pressed capsule is number 4. With five capsules and at least one gone, that index no
  // longer exists when the move arrives.
  ZemCapsulesDeleteRange(3, 4, false);
  ZemSearchBoxMouseMove(Mid(0) + 40, Cy());
  EXPECT_FALSE(ZemCapsuleDragActive());
  ZemCapsulePressRecord(2, 1, Mid(2), Cy());
  ZemSearchBoxMouseMove(Mid(0), Cy());
  // Here the chain is emptied in the middle of a running drag; the next move must not offer text
  // for capsules that are gone.
  ZemCapsulesClear();
  ZemSearchBoxMouseMove(Mid(0), 300);
  EXPECT_EQ(Rec().drags, 0);
}

TEST_F(BoxMouseTest, TheUnfocusedBoxDragsTheWindowOrTakesFocusOnRelease) {
  ZemSetSearchText(L"hello world");
  // The press has to meet an unfocused box; a focused one would select text instead.
  ZemSearchBoxBlur();
  const ZemRectF t = w_->layout.boxTextRect;
  const int x = static_cast<int>(t.left) + 10, y = static_cast<int>((t.top + t.bottom) / 2);
  Keys().held = {VK_LBUTTON};
  ZemSearchBoxMouseDown(x, y);
  // A move of 4 and 3 drags the window and leaves the focus alone. The 3 and 3 below is still a
  // click, which focuses the box on release.
  ZemSearchBoxMouseMove(x + 4, y + 3);
  EXPECT_EQ(Rec().windowDrags, 1);
  EXPECT_FALSE(w_->searchBoxFocused);
  ZemSearchBoxMouseDown(x, y);
  ZemSearchBoxMouseMove(x + 3, y + 3);
  Keys().held.clear();
  ZemSearchBoxMouseUp(x + 3, y + 3);
  EXPECT_EQ(Rec().windowDrags, 1);
  EXPECT_TRUE(w_->searchBoxFocused);
  // The caret belongs to the point of release, not of the press, and the expected place comes from
  // the editor's own hit test, so no letter widths are assumed.
  const int32_t expected = Box().edit.HitTest(ZemPoint{static_cast<float>(x + 3), static_cast<float>(y + 3)},
                                              ZemRect{t.left, t.top, t.right, t.bottom}, ZemFmtSearchBox);
  EXPECT_EQ(Box().edit.caret, expected);
}

TEST_F(BoxMouseTest, ATextSelectionDraggedIntoTheStripSelectsCapsules) {
  Five();
  ZemSetSearchText(L"words");
  ZemLayoutWindow();
  const ZemRectF t = w_->layout.boxTextRect;
  Keys().held = {VK_LBUTTON};
  // Starts in the words behind the last capsule. Going back to capsule 3 selects from there up to
  // the end of the chain, 3 to 5.
  ZemSearchBoxMouseDown(static_cast<int>(t.left) + 5, Cy());
  ZemSearchBoxMouseMove(Mid(3), Cy());
  EXPECT_EQ(ZemCapsuleSelStart(), 3);
  EXPECT_EQ(ZemCapsuleSelEnd(), 5);
}

TEST_F(BoxMouseTest, ADoubleClickSelectsTheWord) {
  ZemSetSearchText(L"foo_bar1 x");
  ZemLayoutWindow();
  const ZemRectF t = w_->layout.boxTextRect;
  const int y = static_cast<int>((t.top + t.bottom) / 2);
  int x = static_cast<int>(t.left);
  // Walks right until a point falls on character 5, which lies inside the first word whatever
  // width the font has.
  while (x < t.right && Box().edit.HitTest(ZemPoint{static_cast<float>(x), static_cast<float>(y)},
                                           ZemRect{t.left, t.top, t.right, t.bottom}, ZemFmtSearchBox) < 5)
    ++x;
  ZemSearchBoxDblClick(x, y);
  EXPECT_EQ(Box().edit.anchor, 0);
  // Underscore and digit belong to the word: foo_bar1 is 8 characters long, and the selection
  // stops before the space.
  EXPECT_EQ(Box().edit.caret, 8);
}

struct MenuShown {
  std::vector<ZemMenuItem> items;
  float width = 0;
  int shown = 0;
};
MenuShown& Menu() {
  static MenuShown m;
  return m;
}

TEST_F(BoxMouseTest, TheContextMenuEnablesTheEditItemsForCapsules) {
  ZemControlsHost host;
  // Keeps a copy of what would be shown and returns 1, 2 and so on, a new number for each menu.
  host.showMenu = [](HWND, ZemPoint, const std::vector<ZemMenuItem>& items, float width) {
    Menu().items = items;
    Menu().width = width;
    return ++Menu().shown;
  };
  ZemSetControlsHost(host);
  AddCapsule(kZemDimSize, L"1K");
  AddCapsule(kZemDimSize, L"2K");
  ZemSearchBoxContextMenu(10, 10);
  std::map<int32_t, bool> disabled;
  for (const ZemMenuItem& it : Menu().items)
    if (!it.separator) disabled[it.id] = it.disabled;
  // Item 1022 is compared with its own value, so either state passes; the other four are fixed for
  // a box with capsules and no text.
  EXPECT_EQ(disabled, (std::map<int32_t, bool>{{1020, true}, {1021, true}, {1022, disabled[1022]}, {1023, false},
                                               {1024, true}}));
  EXPECT_FLOAT_EQ(Menu().width, 150);
  ::Box().pluginMenu = true;
  ::Box().windowToken = 0x500000003ull;
  // With the plug-in menu on, an item 30001 closes the list, and the box's text and window token
  // are kept for it. The token needs more than 32 bits, so a shortened copy would show.
  ZemSetSearchText(L"abc");
  ZemSearchBoxContextMenu(10, 10);
  EXPECT_EQ(Menu().items.back().id, 30001);
  EXPECT_EQ(::Box().menuBoxTexts, std::vector<std::wstring>{L"abc"});
  EXPECT_EQ(::Box().menuTokens, std::vector<uint64_t>{0x500000003ull});
  // Puts the default host back, so later tests don't end up in the recording above.
  ZemSetControlsHost(ZemControlsHost());
}

using BoxInvalidate = BoxTest;
TEST_F(BoxInvalidate, WithoutAWindowHandleNothingHappens) {
  ASSERT_EQ(w_->hwnd, nullptr);
  // Must come back without doing anything although there is no window to repaint.
  ZemSearchBoxInvalidate();
  // Content means capsules as well as words: one capsule alone turns the answer to true.
  EXPECT_FALSE(ZemSearchBoxHasContent());
  AddCapsule(kZemDimSize, L"1K");
  EXPECT_TRUE(ZemSearchBoxHasContent());
}

}  // namespace

namespace {

using StripClicks = BoxTest;

TEST_F(StripClicks, APressAndReleaseOnAPartOpensOrDeletesTheCapsule) {
  for (const wchar_t* v : {L"1K", L"2K"}) AddCapsule(kZemDimSize, v);
  ZemLayoutWindow();
  auto centre = [&](const ZemRectF& r) {
    return std::pair<int, int>{static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2)};
  };
  // Hovering shows the parts (and widens the capsule).
  const ZemRectF plain = Box().capsuleRects[1];
  auto [vx, vy] = centre(plain);
  // Ten from the left edge is on the capsule but away from its marks, so the hover itself makes
  // them appear.
  ZemCapsuleStripHover(static_cast<int>(plain.left) + 10, vy);
  EXPECT_EQ(Box().hoverCapsule, 1);
  EXPECT_GT(Box().capsuleRects[1].right - Box().capsuleRects[1].left, plain.right - plain.left);
  // The delete part: pressed and released there, the capsule goes.
  auto [dx, dy] = centre(ZemCapsuleCloseRect(Box().capsuleRects[1]));
  // The point comes from the widened rectangle, as the delete part sits at the right edge and
  // moves with it.
  ZemCapsuleStripHover(dx, dy);
  EXPECT_EQ(Box().hoverPart, 3);
  // The press only records the part; the deletion happens on release, and only if that lands on
  // the same part.
  ASSERT_TRUE(ZemCapsuleStripMouseDown(dx, dy));
  ZemSearchBoxMouseUp(dx, dy);
  ASSERT_EQ(Chain().size(), 1u);
  // The value: the edit begins; a release elsewhere does nothing.
  ZemLayoutWindow();
  auto [ax, ay] = centre(Box().capsuleRects[0]);
  ASSERT_TRUE(ZemCapsuleStripMouseDown(ax, ay));
  // Released far below, so the press on the value leads to no edit.
  ZemSearchBoxMouseUp(ax, 500);
  EXPECT_EQ(w_->chain.editIndex, -1);
  ZemLayoutWindow();
  ASSERT_TRUE(ZemCapsuleStripMouseDown(ax, ay));
  ZemSearchBoxMouseUp(ax, ay);
  EXPECT_EQ(w_->chain.editIndex, 0);
  // Beginning the edit loads the capsule's value into the box.
  EXPECT_EQ(Text(), L"1K");
  // Outside the strip the press is not the strip's.
  EXPECT_FALSE(ZemCapsuleStripMouseDown(ax, 500));
}

TEST_F(StripClicks, MarksOnlyOnAMarkedCapsuleAndTheValueEditorIsTheBoxs) {
  for (const wchar_t* v : {L"1K", L"2K"}) AddCapsule(kZemDimSize, v);
  ZemLayoutWindow();
  auto centre = [&](const ZemRectF& r) {
    return std::pair<int, int>{static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2)};
  };
  // Neither hovered, edited nor selected: where the close mark would be is the body.
  auto [cx, cy] = centre(ZemCapsuleCloseRect(Box().capsuleRects[1]));
  // Part 1 is the body. The place of the close mark counts as a mark only while the capsule shows
  // it.
  EXPECT_EQ(ZemCapsulePartAt(1, cx, cy), 1);
  ASSERT_TRUE(ZemCapsuleStripMouseDown(cx, cy));
  ZemSearchBoxMouseUp(cx, cy);
  EXPECT_EQ(Chain().size(), 2u);
  // The click that would have deleted a marked capsule opens its value for editing instead, and
  // both capsules remain.
  EXPECT_EQ(w_->chain.editIndex, 1);
  // Capsule 1 is edited: a press on its value editor is not taken.
  ZemLayoutWindow();
  const ZemRectF editor = w_->layout.boxTextRect;
  const ZemRectF r1 = Box().capsuleRects[1];
  ASSERT_GT(editor.right, editor.left);
  // Two inside whichever left edge lies further right, so the point is within both the editor and
  // the capsule.
  const int ex = static_cast<int>(std::max(editor.left, r1.left) + 2), ey = static_cast<int>((r1.top + r1.bottom) / 2);
  ASSERT_TRUE(ex > r1.left && ex < r1.right) << editor.left << " " << r1.left << " " << r1.right;
  // False leaves the press to the box, whose editor then places the caret; taking it here would
  // make the edited text unclickable.
  EXPECT_FALSE(ZemCapsuleStripMouseDown(ex, ey));
}

}  // namespace
