// Caret blinking on timer 4 and the routing of window messages to attached boxes.
#include "app/ui/controls/tests/test_support.h"

namespace {

using Routing = ControlsTest;

// Takes the place of the real menu: it records the last request and opens nothing.
struct MenuLog {
  static std::vector<ZemMenuItem>& Items() {
    static std::vector<ZemMenuItem> items;
    return items;
  }
  static float& Width() {
    static float w = 0;
    return w;
  }
  // A static function, so that its address can be given to the host. The items are copied because
  // the list belongs to the caller and may be gone when the test looks at it. The 1 reports
  // success, as ZemShowPopupMenu does with a value other than 0.
  static int Show(HWND, ZemPoint, const std::vector<ZemMenuItem>& items, float width) {
    Items() = items;
    Width() = width;
    return 1;
  }
};

TEST_F(Routing, KeysOfASingleLineBox) {
  ZemEditBox box;
  ZemEditBox::Attach(&box, window, [] {});
  Lay(box, {0, 0, 200, 30});
  EXPECT_FALSE(ZemEditBoxOnKey(window, WM_KEYDOWN, 'A'));  // nothing focused yet
  ZemEditBox::SetFocused(&box, window, true);
  // want tells whether the box takes the message. The press of Enter is left to the window, while
  // its character 13 is taken without being inserted; Esc is left to the window in both forms.
  struct Case { UINT message; WPARAM key; bool want; } cases[] = {
      {WM_KEYDOWN, VK_RETURN, false}, {WM_CHAR, 13, true}, {WM_KEYDOWN, VK_ESCAPE, false},
      {WM_CHAR, 27, false}, {WM_CHAR, L'x', true}, {WM_KEYDOWN, VK_LEFT, true}, {WM_KEYDOWN, VK_F5, false},
      {WM_IME_CHAR, L'字', true}, {WM_IME_STARTCOMPOSITION, 0, false}, {WM_MOUSEMOVE, 0, false},
  };
  // The cases run in order on one box and build on each other: x puts the caret at 1 and VK_LEFT
  // brings it back to 0.
  for (const auto& c : cases)
    EXPECT_EQ(ZemEditBoxOnKey(window, c.message, c.key), c.want) << c.message << " " << c.key;
  EXPECT_EQ(box.text, L"x");  // Enter's and IME_CHAR's characters were swallowed
  ime.next = L"报告";
  // The flag 0x800 makes the box fetch ime.next and insert it at the caret, which is at 0, hence
  // in front of x. With 0x8 alone nothing is fetched.
  EXPECT_TRUE(ZemEditBoxOnChar(window, 0x800));
  EXPECT_EQ(box.text, L"报告x");
  EXPECT_FALSE(ZemEditBoxOnChar(window, 0x8));
  EXPECT_TRUE(ZemEditBoxUpdateIme(window));
}

TEST_F(Routing, ClicksFocusAndUnfocus) {
  ZemEditBox a, b;
  ZemEditBox::Attach(&a, window, [] {});
  ZemEditBox::Attach(&b, window, [] {});
  Lay(a, {0, 0, 100, 30});
  Lay(b, {0, 40, 100, 70});
  a.SetText(L"hello", false);
  EXPECT_TRUE(ZemEditBoxHitTest(window, {100, 30}));  // edges included
  EXPECT_FALSE(ZemEditBoxHitTest(window, {101, 30}));
  // Letters are 6 px wide, so x = 13 lies nearest to the gap after two letters, and 25 to the gap
  // after four.
  EXPECT_TRUE(ZemEditBoxOnMouseDown(window, {13, 10}));
  EXPECT_EQ(ZemEditBoxFocused(window), &a);
  EXPECT_EQ(a.caret, 2);
  // A move extends the selection only between press and release: the anchor stays at 2 while the
  // caret goes to 4. The same move after the release is refused.
  EXPECT_TRUE(ZemEditBoxOnMouseMove(window, {25, 10}));
  EXPECT_TRUE(ZemEditBoxOnMouseUp(window));
  EXPECT_EQ(a.anchor, 2);
  EXPECT_EQ(a.caret, 4);
  EXPECT_FALSE(ZemEditBoxOnMouseMove(window, {25, 10}));
  EXPECT_FALSE(ZemEditBoxOnMouseUp(window));
  // The second box takes the focus: one caret blinks.
  EXPECT_TRUE(ZemEditBoxOnMouseDown(window, {5, 50}));
  EXPECT_FALSE(a.focused);
  EXPECT_FALSE(a.caretState.active);
  // An anchor of -1 means that nothing is selected.
  EXPECT_EQ(a.anchor, -1);
  EXPECT_TRUE(b.caretState.active);
  // Ends the drag that the press on b began, so that it does not run on into the next step.
  ZemEditBoxOnMouseUp(window);
  // Outside every box: the focused box loses the focus and its selection.
  b.SetText(L"xyz", true);
  EXPECT_FALSE(ZemEditBoxOnMouseDown(window, {300, 200}));
  EXPECT_EQ(ZemEditBoxFocused(window), nullptr);
  EXPECT_EQ(b.anchor, -1);
  EXPECT_FALSE(ZemTimerLog::Running()[window]);
  // A box without a format is not hit.
  a.format = nullptr;
  // The format arrives with the layout, so a box that has not been painted yet cannot be hit,
  // whatever its rect.
  EXPECT_FALSE(ZemEditBoxHitTest(window, {5, 5}));
  // Double click on a word.
  Lay(a, {0, 0, 100, 30});
  a.SetText(L"foo bar", false);
  // 33 / 6 falls on the letter at index 5, inside bar, which spans 4 to 7.
  EXPECT_TRUE(ZemEditBoxOnDoubleClick(window, {33, 10}));
  EXPECT_EQ(a.anchor, 4);
  EXPECT_EQ(a.caret, 7);
  EXPECT_FALSE(ZemEditBoxOnDoubleClick(window, {300, 300}));
}

TEST_F(Routing, RightClickFocusesAndShowsTheEditMenu) {
  ZemControlsHost host;
  host.showMenu = &MenuLog::Show;
  ZemSetControlsHost(host);
  ZemEditBox box;
  ZemEditBox::Attach(&box, window, [] {});
  Lay(box, {0, 0, 100, 30});
  box.SetText(L"abc", false);
  box.caret = 1;
  box.anchor = 2;
  EXPECT_FALSE(ZemEditBoxOnContextMenu(window, {200, 200}));
  // x = 50 is well past the text, which ends at about 18. The click still must not move the caret
  // or drop the selection, or Delete below would have no b to remove.
  EXPECT_TRUE(ZemEditBoxOnContextMenu(window, {50, 10}));
  EXPECT_TRUE(box.focused);
  EXPECT_EQ(box.caret, 1);
  EXPECT_EQ(box.anchor, 2);
  ASSERT_EQ(MenuLog::Items().size(), 6u);
  EXPECT_EQ(MenuLog::Items()[0].id, 9000);
  EXPECT_EQ(MenuLog::Items()[5].id, 9004);
  EXPECT_FLOAT_EQ(MenuLog::Width(), 150);
  ZemEditBoxCommand(window, 4);  // Delete
  EXPECT_EQ(box.text, L"ac");
  ZemSetControlsHost({});
}

TEST_F(Routing, BlinkTimerRunsOnlyWhileAFocusedWindowHasAnActiveCaret) {
  int repaints = 0;
  ZemEditBox a, b;
  ZemEditBox::Attach(&a, window, [&] { ++repaints; });
  ZemEditBox::Attach(&b, window, [&] { ++repaints; });
  EXPECT_FALSE(ZemTimerLog::Running()[window]);
  ZemEditBox::SetFocused(&a, window, true);
  EXPECT_TRUE(ZemTimerLog::Running()[window]);
  ZemEditBox::SetFocused(&b, window, true);
  EXPECT_FALSE(a.focused);
  EXPECT_FALSE(a.caretState.active);
  // Changing the focus has not called a repaint so far, so the count of 1 comes from this tick
  // alone.
  ZemCaretBlinkTick(window);
  EXPECT_EQ(repaints, 1);  // only b blinks
  EXPECT_FALSE(b.caretState.phaseOn);
  EXPECT_TRUE(a.caretState.phaseOn);
  // The window loses the focus: timer killed, caret hidden.
  ZemCaretSetFocus(window, false);
  EXPECT_FALSE(ZemTimerLog::Running()[window]);
  EXPECT_FALSE(b.caretState.Shown());
  // Losing the focus ran the callbacks of both boxes, also that of the inactive a: 1 + 2 = 3. This
  // tick must add nothing.
  ZemCaretBlinkTick(window);
  EXPECT_EQ(repaints, 3);  // the two focus-change repaints, no blink
  // The tick had left b in its hidden phase; coming back to the window starts with a visible
  // caret.
  ZemCaretSetFocus(window, true);
  EXPECT_TRUE(ZemTimerLog::Running()[window]);
  EXPECT_TRUE(b.caretState.phaseOn);
  // The last active caret deactivated: timer killed.
  ZemEditBox::SetFocused(&b, window, false);
  EXPECT_FALSE(ZemTimerLog::Running()[window]);
}

TEST_F(Routing, BlinkPeriodFromTheSystem) {
  // A source that answers 0 gives no usable period, so 530 is used instead; 250 is taken as it
  // stands.
  ZemSetCaretBlinkTimeSourceForTests([]() -> unsigned { return 0; });
  EXPECT_EQ(ZemCaretBlinkPeriod(), 530u);
  ZemSetCaretBlinkTimeSourceForTests([]() -> unsigned { return 250; });
  EXPECT_EQ(ZemCaretBlinkPeriod(), 250u);
  ZemSetCaretBlinkTimeSourceForTests(nullptr);
  // With the system's own source back, the value depends on the machine, so only its sign can be
  // checked.
  EXPECT_GT(ZemCaretBlinkPeriod(), 0u);
}

TEST_F(Routing, ARepaintThatDestroysABoxLeavesNoDanglingCaret) {
  // The first box's repaint destroys the second box (and its caret) during a tick.
  auto* second = new ZemEditBox;
  ZemEditBox first;
  // The deletion changes the lists of boxes and carets while the tick is still working through
  // them. Later calls are harmless, as deleting null does nothing.
  ZemEditBox::Attach(&first, window, [&] {
    delete second;
    second = nullptr;
  });
  ZemEditBox::Attach(second, window, [] {});
  // Set by hand, because SetFocused would leave only one of the two active.
  first.caretState.active = true;
  second->caretState.active = true;
  ZemCaretBlinkTick(window);
  EXPECT_EQ(second, nullptr);
  EXPECT_FALSE(first.caretState.phaseOn);
  // The same through a focus change.
  second = new ZemEditBox;
  ZemEditBox::Attach(second, window, [] {});
  second->caretState.active = true;
  ZemCaretSetFocus(window, false);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(ZemEditBoxesOf(window).size(), 1u);
}

TEST_F(Routing, WheelScrollsMultiLineBoxesOnly) {
  ZemEditBox single, multi;
  multi.multiLine = true;
  ZemEditBox::Attach(&single, window, [] {});
  ZemEditBox::Attach(&multi, window, [] {});
  Lay(single, {0, 0, 100, 30});
  Lay(multi, {0, 40, 100, 76});
  std::wstring t;
  // 20 lines of 18 px are far more than the box's 36 px, so there is room to scroll.
  for (int i = 0; i < 20; ++i) t += L"x\n";
  multi.SetText(t, false);
  EXPECT_FALSE(ZemEditBoxOnWheel(window, -120, false, {5, 5}));
  // One step down moves three lines of 18 px, 54 in all. The later step up is stopped at 0.
  EXPECT_TRUE(ZemEditBoxOnWheel(window, -120, false, {5, 50}));
  EXPECT_FLOAT_EQ(multi.scrollY, 18 * 3);
  EXPECT_TRUE(ZemEditBoxOnWheel(window, 240, false, {5, 50}));
  EXPECT_FLOAT_EQ(multi.scrollY, 0);
}

TEST_F(Routing, WindowDestructionCleansTheRegistries) {
  HWND other = MakeWindow();
  ZemEditBox a, b;
  ZemEditBox::Attach(&a, window, [] {});
  ZemEditBox::Attach(&b, other, [] {});
  // A box belongs to one window at a time, so attaching it elsewhere takes it out of the first
  // list.
  ZemEditBox::Attach(&a, other, [] {});  // moves
  EXPECT_TRUE(ZemEditBoxesOf(window).empty());
  EXPECT_EQ(ZemEditBoxesOf(other).size(), 2u);
  ZemEditBox::SetFocused(&a, other, true);
  EXPECT_TRUE(ZemTimerLog::Running()[other]);
  // One call clears the boxes, their carets and the timer of the window, while a and b themselves
  // live on. It comes before DestroyWindow, as in TearDown.
  ZemEditBoxDetachWindow(other);
  EXPECT_TRUE(ZemEditBoxesOf(other).empty());
  EXPECT_FALSE(ZemCaretListed(&a.caretState));
  EXPECT_FALSE(ZemCaretListed(&b.caretState));
  EXPECT_FALSE(ZemTimerLog::Running()[other]);
  DestroyWindow(other);
  // A destroyed box leaves the registry.
  {
    ZemEditBox c;
    ZemEditBox::Attach(&c, window, [] {});
    EXPECT_EQ(ZemEditBoxesOf(window).size(), 1u);
  }
  EXPECT_TRUE(ZemEditBoxesOf(window).empty());
}

}  // namespace
