// The path box's editing keys and text insertion on the box's state alone.
#include <gtest/gtest.h>

#include "plugins/diskatlas/pathbox/pathbox.h"
#include "plugins/diskatlas/window/window.h"

namespace diskatlas {
namespace {

// The box's state before or after a key. An anchor of -1 means no selection; otherwise the
// selection lies between anchor and caret, whichever comes first.
struct Box {
  std::wstring text;
  int32_t caret, anchor;
};

// The path box keeps its state in the shared Win(), so all three fields are set to keep one case
// from leaking into the next. No window is needed.
void Set(const Box& b) {
  Win().pathText = b.text;
  Win().caret = b.caret;
  Win().anchor = b.anchor;
}

TEST(PathBox, EditingKeysFollowTheKeyTable) {
  // Shift starts a selection at the old caret: 5 with no anchor becomes caret 4, anchor 5. A plain
  // arrow on a selection jumps to the end of the whole text, not of the selection: caret 2, anchor
  // 1 goes to 0 or 3. Ctrl+Backspace removes one character, like Backspace. Ctrl+Right stops in
  // front of a separator, so from 3 in C:\ab\cd it goes to 5.
  const struct {
    Box before;
    UINT key;
    bool ctrl, shift;
    Box after;
  } cases[] = {
      {{L"C:\\abcd", 5, -1}, VK_LEFT, false, true, {L"C:\\abcd", 4, 5}},
      {{L"C:\\abcd", 5, -1}, VK_HOME, false, true, {L"C:\\abcd", 0, 5}},
      {{L"C:\\abcd", 5, -1}, VK_END, false, true, {L"C:\\abcd", 7, 5}},
      {{L"C:\\abcd", 4, 5}, VK_LEFT, false, true, {L"C:\\abcd", 3, 5}},  // an existing anchor stays
      {{L"abc", 3, 0}, VK_LEFT, false, false, {L"abc", 0, -1}},
      {{L"abc", 3, 0}, VK_RIGHT, false, false, {L"abc", 3, -1}},
      {{L"abc", 2, 1}, VK_LEFT, false, false, {L"abc", 0, -1}},
      {{L"abc", 2, 1}, VK_RIGHT, false, false, {L"abc", 3, -1}},
      {{L"abc", 0, -1}, VK_BACK, false, false, {L"abc", 0, -1}},
      {{L"abc", 3, -1}, VK_DELETE, false, false, {L"abc", 3, -1}},
      {{L"abc", 2, -1}, VK_BACK, true, false, {L"ac", 1, -1}},
      {{L"abc", 1, -1}, VK_DELETE, false, false, {L"ac", 1, -1}},
      {{L"abcd", 3, 1}, VK_BACK, false, false, {L"ad", 1, -1}},
      {{L"abcd", 1, 3}, VK_DELETE, false, false, {L"ad", 1, -1}},
      {{L"abc", 1, -1}, 'A', true, false, {L"abc", 3, 0}},
      {{L"abc", 1, -1}, 'Q', true, false, {L"abc", 1, -1}},
      {{L"abc", 1, -1}, VK_F5, false, false, {L"abc", 1, -1}},
      {{L"a b", 0, -1}, VK_RIGHT, true, false, {L"a b", 1, -1}},
      {{L"C:\\ab\\cd", 0, -1}, VK_RIGHT, true, false, {L"C:\\ab\\cd", 1, -1}},
      {{L"C:\\ab\\cd", 3, -1}, VK_RIGHT, true, false, {L"C:\\ab\\cd", 5, -1}},
  };
  for (const auto& c : cases) {
    Set(c.before);
    HandlePathBoxKey(c.key, c.ctrl, c.shift);
    EXPECT_EQ(Win().pathText, c.after.text) << c.key << " in " << c.before.caret;
    EXPECT_EQ(Win().caret, c.after.caret) << c.key << " from " << c.before.caret << "," << c.before.anchor;
    EXPECT_EQ(Win().anchor, c.after.anchor) << c.key << " from " << c.before.caret << "," << c.before.anchor;
  }
}

TEST(PathBox, CtrlLeftStopsAfterBackslashesSpacesAndTheColon) {
  Set({L"C:\\ab\\cd", 8, -1});
  std::vector<int32_t> stops;
  for (int i = 0; i < 4; ++i) {
    HandlePathBoxKey(VK_LEFT, true, false);
    stops.push_back(Win().caret);
  }
  // Each stop is just behind a separator: 6 and 3 after the backslashes, 2 after the colon, then
  // the start.
  EXPECT_EQ(stops, (std::vector<int32_t>{6, 3, 2, 0}));
}

TEST(PathBox, InsertionReplacesTheSelectionAndStopsAtTheLongestPath) {
  Set({L"C:\\old\\x", 3, 6});
  // The selection from 3 to 6 is "old"; the caret ends behind the new text at 3 + 3 = 6.
  InsertPathBoxText(L"new");
  EXPECT_EQ(Win().pathText, L"C:\\new\\x");
  EXPECT_EQ(Win().caret, 6);
  EXPECT_EQ(Win().anchor, -1);
  // An anchor past the end (the text changed under it) is held to the end.
  Set({L"ab", 1, 9});
  // Anchor 9 counts as 2, so "b" is selected and replaced.
  InsertPathBoxText(L"Z");
  EXPECT_EQ(Win().pathText, L"aZ");
  Set({L"C:", 2, -1});
  // Text that is too long is cut to the room left, not refused as a whole.
  InsertPathBoxText(std::wstring(1 << 20, L'x'));
  EXPECT_EQ(Win().pathText.size(), kMaxPathBoxText);
  EXPECT_EQ(Win().caret, static_cast<int32_t>(kMaxPathBoxText));
  InsertPathBoxText(L"y");
  EXPECT_EQ(Win().pathText.size(), kMaxPathBoxText);
  // Win() is shared, so the huge text must not stay behind for later tests.
  Win().pathText.clear();
  Win().caret = 0;
}

TEST(PathBox, TheDropSourceAnswersForItsTwoInterfacesOnly) {
  // A new source holds one reference. Each successful QueryInterface adds one, which is why the
  // Release after it returns 1 and the last one 0.
  DropSource* source = new DropSource();
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(source->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IDropSource*>(source));
  EXPECT_EQ(source->Release(), 1u);
  EXPECT_EQ(source->QueryInterface(IID_IDropSource, &out), S_OK);
  EXPECT_EQ(source->Release(), 1u);
  // A non-null start value shows that a failed query really writes null, as COM requires.
  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(source->QueryInterface(IID_IDataObject, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(source->QueryInterface(IID_IDropSource, nullptr), E_POINTER);
  // Cancelling goes before the button state; without it, a released left button drops and a held
  // one continues the drag.
  EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
  EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
  EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
  EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
  EXPECT_EQ(source->Release(), 0u);
}

}  // namespace
}  // namespace diskatlas
