// The edit box: keys, words, surrogate pairs, undo, clipboard, IME, mouse
// selection, scrolling, the edit menu and painting, on the recording back end.
#include "app/ui/controls/clipboard.h"
#include "app/ui/controls/tests/test_support.h"

namespace {

using EditBox = ControlsTest;

TEST_F(EditBox, PasteConvertsLineBreaksPerMode) {
  struct Case { bool multi; std::wstring raw, want; } cases[] = {
      {false, L"a\r\nb", L"a  b"}, {true, L"a\r\nb", L"a\nb"},
      {true, L"a\rb\nc", L"a\nb\nc"}, {false, L"x\ry\nz", L"x y z"},
  };
  for (const auto& c : cases) {
    ZemEditBox box;
    box.multiLine = c.multi;
    box.PasteText(c.raw);
    EXPECT_EQ(box.text, c.want);
    EXPECT_EQ(box.caret, static_cast<int32_t>(c.want.size()));
    EXPECT_TRUE(box.changed);
  }
}

TEST_F(EditBox, ClipboardRoundTripAndLargePaste) {
  ZemEditBox box;
  box.SetText(L"hello world", false);
  box.anchor = 0;
  box.caret = 5;
  box.Copy();
  std::wstring got;
  ASSERT_TRUE(ZemClipboardGetText(&got));
  EXPECT_EQ(got, L"hello");
  EXPECT_NE(ZemClipboardOwnSequence(), 0u);
  // Paste through the clipboard: single-line turns CR LF into two spaces.
  ZemClipboardSetTextOwned(window, L"a\r\nb");
  ZemEditBox other;
  other.Paste();
  EXPECT_EQ(other.text, L"a  b");
  // Cut removes and copies; one undo brings it back.
  box.Cut();
  EXPECT_EQ(box.text, L" world");
  ASSERT_TRUE(ZemClipboardGetText(&got));
  EXPECT_EQ(got, L"hello");
  Mods(true, false);
  box.OnKeyDown('Z', format);
  EXPECT_EQ(box.text, L"hello world");
  Mods(false, false);
  // A 1 MB paste.
  const std::wstring big(512 * 1024, L'x');
  ZemClipboardSetTextOwned(window, big);
  ZemEditBox large;
  large.Paste();
  EXPECT_EQ(large.text.size(), big.size());
}

TEST_F(EditBox, ClipboardBlockWithoutNulIsReadToItsEnd) {
  const wchar_t block[] = {L'a', L'b', L'c'};
  EXPECT_EQ(ZemClipboardTextFromBlock(block, sizeof(block)), L"abc");
  EXPECT_EQ(ZemClipboardTextFromBlock(block, 5), L"ab");  // odd byte count: whole units
  const wchar_t withNul[] = {L'a', 0, L'c'};
  EXPECT_EQ(ZemClipboardTextFromBlock(withNul, sizeof(withNul)), L"a");
}

TEST_F(EditBox, WordMovement) {
  struct Case { std::wstring text; int from; bool right; int want; } cases[] = {
      {L"foo bar", 0, true, 3}, {L"foo bar", 3, true, 7}, {L"foo bar", 7, false, 4},
      {L"文件名.txt", 0, true, 3}, {L"a_b c", 0, true, 3}, {L"  ", 2, false, 0},
      {L"foo bar", 5, false, 4}, {L"x.y", 1, true, 3},
  };
  for (const auto& c : cases) {
    ZemEditBox box;
    box.SetText(c.text, false);
    box.caret = c.from;
    Mods(true, false);
    box.OnKeyDown(c.right ? 0x27 : 0x25, format);
    EXPECT_EQ(box.caret, c.want) << std::string(c.text.begin(), c.text.end()) << " from " << c.from;
  }
}

TEST_F(EditBox, SurrogatePairsMoveAndDeleteWhole) {
  const std::wstring emoji = L"\U0001F600";
  ASSERT_EQ(emoji.size(), 2u);
  ZemEditBox box;
  box.SetText(L"a" + emoji + L"b", false);
  box.caret = 1;
  box.OnKeyDown(0x27, format);
  EXPECT_EQ(box.caret, 3);
  box.OnKeyDown(0x25, format);
  EXPECT_EQ(box.caret, 1);
  box.caret = 3;
  box.OnKeyDown(0x08, format);
  EXPECT_EQ(box.text, L"ab");
  EXPECT_EQ(box.caret, 1);
  // The caret inside a pair: Backspace takes the high unit with its low unit.
  box.SetText(L"a" + emoji, false);
  box.caret = 2;
  box.OnKeyDown(0x08, format);
  EXPECT_EQ(box.text, L"a");
  // Delete before a pair removes both units.
  box.SetText(emoji + L"z", false);
  box.caret = 0;
  box.OnKeyDown(0x2E, format);
  EXPECT_EQ(box.text, L"z");
  // Shift+Right selects the whole pair.
  box.SetText(emoji, false);
  box.caret = 0;
  Mods(false, true);
  box.OnKeyDown(0x27, format);
  EXPECT_EQ(box.anchor, 0);
  EXPECT_EQ(box.caret, 2);
}

TEST_F(EditBox, OneUndoStep) {
  ZemEditBox box;
  box.OnChar(L'a');
  box.OnChar(L'b');
  Mods(true, false);
  EXPECT_TRUE(box.OnKeyDown('Z', format));
  EXPECT_EQ(box.text, L"a");
  EXPECT_EQ(box.caret, 1);
  box.changed = false;
  EXPECT_TRUE(box.OnKeyDown('Z', format));
  EXPECT_EQ(box.text, L"a");
  EXPECT_FALSE(box.changed);
  // Clear takes a snapshot; SetText drops it.
  box.Clear();
  box.OnKeyDown('Z', format);
  EXPECT_EQ(box.text, L"a");
  box.SetText(L"new", false);
  box.OnKeyDown('Z', format);
  EXPECT_EQ(box.text, L"new");
  EXPECT_FALSE(box.OnKeyDown('Y', format));
}

TEST_F(EditBox, BackspaceAndDeleteAtTheEndsChangeNothing) {
  ZemEditBox box;
  box.SetText(L"ab", false);
  box.caret = 0;
  EXPECT_TRUE(box.OnKeyDown(0x08, format));
  EXPECT_FALSE(box.changed);
  box.caret = 2;
  EXPECT_TRUE(box.OnKeyDown(0x2E, format));
  EXPECT_FALSE(box.changed);
  // A selection is deleted by either key.
  box.anchor = 0;
  box.caret = 1;
  box.OnKeyDown(0x2E, format);
  EXPECT_EQ(box.text, L"b");
  EXPECT_EQ(box.anchor, -1);
  EXPECT_TRUE(box.changed);
}

TEST_F(EditBox, TypedCharactersAndKeysRefusedOrHandled) {
  ZemEditBox box;
  for (wchar_t c : {L'\r', L'\t', wchar_t(31), wchar_t(127), wchar_t(0)}) EXPECT_FALSE(box.OnChar(c));
  EXPECT_TRUE(box.text.empty());
  EXPECT_FALSE(box.changed);
  EXPECT_FALSE(box.OnKeyDown(0x0D, format));  // single-line Enter: the owner confirms
  EXPECT_FALSE(box.OnKeyDown(0x26, format));
  EXPECT_FALSE(box.OnKeyDown(0x09, format));
  EXPECT_FALSE(box.OnKeyDown('A', format));   // without Ctrl
  box.multiLine = true;
  box.SetText(L"ab", false);
  box.anchor = 0;
  box.caret = 1;
  EXPECT_TRUE(box.OnKeyDown(0x0D, format));
  EXPECT_EQ(box.text, L"\nb");
  EXPECT_EQ(box.caret, 1);
}

TEST_F(EditBox, MouseSelection) {
  ZemEditBox box;
  box.SetText(L"abcdefgh", false);
  const ZemRect r{10, 10, 210, 40};
  // Press and release at one position: no selection.
  box.OnMouseDown({10 + 13, 20}, r, format);
  EXPECT_EQ(box.caret, 2);
  box.OnMouseDrag({10 + 13, 20}, r, format);
  box.EndMouse();
  EXPECT_EQ(box.anchor, -1);
  // Away and back: the empty selection is dropped at release.
  box.OnMouseDown({10 + 13, 20}, r, format);
  box.OnMouseDrag({10 + 31, 20}, r, format);
  EXPECT_EQ(box.anchor, 2);
  EXPECT_EQ(box.caret, 5);
  box.OnMouseDrag({10 + 13, 20}, r, format);
  box.EndMouse();
  EXPECT_EQ(box.anchor, -1);
  // Shift+click extends from the previous caret.
  box.caret = 1;
  Mods(false, true);
  box.OnMouseDown({10 + 37, 20}, r, format);
  EXPECT_EQ(box.anchor, 1);
  EXPECT_EQ(box.caret, 6);
  // Beyond the text: its end.
  Mods(false, false);
  box.OnMouseDown({500, 20}, r, format);
  EXPECT_EQ(box.caret, 8);
  // Without a format the hit test keeps the caret.
  box.caret = 3;
  EXPECT_EQ(box.HitTest({12, 20}, r, nullptr), 3);
  // Double click selects the word.
  box.SetText(L"foo bar", false);
  EXPECT_TRUE(box.SelectWordAt({10 + 33, 20}, r, format));
  EXPECT_EQ(box.anchor, 4);
  EXPECT_EQ(box.caret, 7);
  // At the start of a word: from the word before to the end of that word.
  EXPECT_TRUE(box.SelectWordAt({10 + 24, 20}, r, format));
  EXPECT_EQ(box.anchor, 0);
  EXPECT_EQ(box.caret, 7);
}

TEST_F(EditBox, AMaskedBoxShowsBulletsMeasuresOnThemAndKeepsItsTextOffTheClipboard) {
  ZemEditBox box;
  box.masked = true;
  box.SetText(L"中文字", false);
  const ZemRect r{10, 10, 210, 40};
  // Bullets are half as wide as the wide characters they stand for.
  box.OnMouseDown({10 + 13, 20}, r, format);
  EXPECT_EQ(box.caret, 2);
  ZemClipboardSetTextOwned(window, L"before");
  box.anchor = 0;
  box.caret = 3;
  box.Copy();
  box.Cut();
  std::wstring got;
  ASSERT_TRUE(ZemClipboardGetText(&got));
  EXPECT_EQ(got, L"before");
  EXPECT_EQ(box.text, L"中文字");
  std::vector<ZemMenuItem> items;
  box.BuildContextMenu(&items, kZemEditMenuBase);
  EXPECT_TRUE(items[0].disabled);  // cut
  EXPECT_TRUE(items[1].disabled);  // copy
  ZemRenderTarget* target = nullptr;
  ZemActiveOps->CreateTarget(nullptr, 300, 100, &target);
  ZemRecordingReset();
  box.Draw(target, r, format, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr, nullptr);
  EXPECT_EQ(ZemRecordingCallsStartingWith("CreateTextLayout(\"\u2022\u2022\u2022\"").size(), 1u);
  EXPECT_TRUE(ZemRecordingCallsStartingWith("CreateTextLayout(\"中").empty());
  ZemReleaseTarget(target);
}

TEST_F(EditBox, MultiLineVerticalMovementKeepsItsColumn) {
  ZemEditBox box;
  box.multiLine = true;
  box.SetText(L"abcdefgh\nab\nabcdefgh", false);
  box.caret = 6;
  box.OnKeyDown(0x28, format);
  EXPECT_EQ(box.caret, 9 + 2);  // end of the short line
  box.OnKeyDown(0x28, format);
  EXPECT_EQ(box.caret, 12 + 6);  // back in its column
  box.OnKeyDown(0x28, format);
  EXPECT_EQ(box.caret, static_cast<int32_t>(box.text.size()));
  box.caret = 4;
  box.OnKeyDown(0x26, format);
  EXPECT_EQ(box.caret, 0);
  // Home and End of the caret's line; Shift+Down selects.
  box.caret = 10;
  box.OnKeyDown(0x24, format);
  EXPECT_EQ(box.caret, 9);
  box.OnKeyDown(0x23, format);
  EXPECT_EQ(box.caret, 11);
  Mods(false, true);
  box.OnKeyDown(0x28, format);
  EXPECT_EQ(box.anchor, 11);
}

TEST_F(EditBox, HorizontalScrollKeepsTheCaretInside) {
  // 40 characters of 6 px = 240 px of text in a box 100 wide.
  ZemEditBox box;
  box.SetText(std::wstring(40, L'x'), false);
  const ZemRect r{0, 0, 100, 30};
  box.ScrollCaretIntoView(r, format);
  EXPECT_FLOAT_EQ(box.scrollX, 240 + 4 - 100);  // 6 px right of the caret, but never past the text + 4
  box.caret = 30;
  box.scrollX = 0;
  box.ScrollCaretIntoView(r, format);
  EXPECT_FLOAT_EQ(box.scrollX, 180 - 100 + 6);
  box.caret = 0;
  box.ScrollCaretIntoView(r, format);
  EXPECT_FLOAT_EQ(box.scrollX, 0);  // 2 px left, clamped at 0
  box.caret = 20;
  box.scrollX = 140;
  box.ScrollCaretIntoView(r, format);
  EXPECT_FLOAT_EQ(box.scrollX, 120 - 2);
  // A box at most 16 px wide never scrolls.
  box.caret = 40;
  box.scrollX = 0;
  box.ScrollCaretIntoView({0, 0, 16, 30}, format);
  EXPECT_FLOAT_EQ(box.scrollX, 0);
  // Multi-line: the caret's row is kept in view.
  ZemEditBox m;
  m.multiLine = true;
  m.SetText(L"1\n2\n3\n4\n5\n6", false);  // 6 rows of 18 px
  m.ScrollCaretIntoView({0, 0, 100, 40}, format);
  EXPECT_FLOAT_EQ(m.scrollY, 6 * 18 - 40);
  m.caret = 0;
  m.ScrollCaretIntoView({0, 0, 100, 40}, format);
  EXPECT_FLOAT_EQ(m.scrollY, 0);
}

TEST_F(EditBox, ScrollGeometryAndThumbDrag) {
  ZemEditBox box;
  box.multiLine = true;
  std::wstring t;
  for (int i = 0; i < 10; ++i) t += L"line\n";
  t += std::wstring(50, L'w');
  box.SetText(t, false);
  const ZemRect r{0, 0, 100, 90};
  const ZemEditBoxThumbs m = box.Measure(r, format);
  EXPECT_FLOAT_EQ(m.maxScrollY, 11 * 18 - 90);
  EXPECT_FLOAT_EQ(m.maxScrollX, 4 + 300 - 100);
  EXPECT_FLOAT_EQ(m.vertical.right, 99);
  EXPECT_FLOAT_EQ(m.vertical.left, 91);
  EXPECT_FLOAT_EQ(m.vertical.bottom - m.vertical.top, std::max(24.0f, 90.0f / 198 * 88));
  Lay(box, r);
  EXPECT_TRUE(box.UpdateThumbHover({95, m.vertical.top + 1}));
  EXPECT_EQ(box.hoverThumb, 1);
  EXPECT_FALSE(box.UpdateThumbHover({95, m.vertical.top + 2}));
  box.OnMouseDown({95, m.vertical.top + 1}, r, format);
  EXPECT_TRUE(box.draggingVThumb);
  box.OnMouseDrag({95, 500}, r, format);
  EXPECT_FLOAT_EQ(box.scrollY, m.maxScrollY);
  box.EndMouse();
  EXPECT_FALSE(box.draggingVThumb);
}

TEST_F(EditBox, EditMenuItems) {
  ZemEditBox box;
  std::vector<ZemMenuItem> items;
  box.BuildContextMenu(&items, 9000);
  ASSERT_EQ(items.size(), 6u);
  struct Want { int id; const wchar_t* key; int glyph; } want[] = {
      {9000, L"Ctrl+X", 5}, {9001, L"Ctrl+C", 6}, {9002, L"Ctrl+V", 7}, {0, L"", 0}, {9003, L"Ctrl+A", 8},
      {9004, L"Del", 9}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(items[i].id, want[i].id);
    EXPECT_EQ(items[i].keyText, want[i].key);
    EXPECT_EQ(items[i].glyph, want[i].glyph);
  }
  EXPECT_TRUE(items[3].separator);
  EXPECT_TRUE(items[0].disabled);
  EXPECT_TRUE(items[4].disabled);  // empty text
  // An empty selection still enables Cut, Copy and Delete; running them changes nothing.
  box.SetText(L"abc", false);
  box.anchor = 1;
  box.caret = 1;
  items.clear();
  box.BuildContextMenu(&items, 9000);
  EXPECT_FALSE(items[0].disabled);
  EXPECT_FALSE(items[1].disabled);
  EXPECT_FALSE(items[5].disabled);
  box.RunCommand(4);
  box.RunCommand(0);
  EXPECT_EQ(box.text, L"abc");
  EXPECT_FALSE(box.changed);
  box.RunCommand(3);
  EXPECT_EQ(box.anchor, 0);
  EXPECT_EQ(box.caret, 3);
  box.RunCommand(4);
  EXPECT_TRUE(box.text.empty());
  box.RunCommand(99);
}

TEST_F(EditBox, ImeResults) {
  ZemEditBox box;
  box.SetText(L"xaby", false);
  box.anchor = 1;
  box.caret = 3;
  ime.next = L"中文输入";
  EXPECT_TRUE(box.OnImeComposition(window, 0x800));
  EXPECT_EQ(box.text, L"x中文输入y");
  EXPECT_EQ(box.caret, 5);
  EXPECT_EQ(box.anchor, -1);
  Mods(true, false);
  box.OnKeyDown('Z', format);
  EXPECT_EQ(box.text, L"xaby");
  // Without GCS_RESULTSTR: false, nothing read.
  box.changed = false;
  EXPECT_FALSE(box.OnImeComposition(window, 0x8));
  EXPECT_FALSE(box.changed);
  // No context, or an empty string: true and unchanged.
  ime.hasContext = false;
  EXPECT_TRUE(box.OnImeComposition(window, 0x800));
  EXPECT_FALSE(box.changed);
  ime.hasContext = true;
  ime.next = L"\U0001F600";
  box.SetText(L"", false);
  box.OnImeComposition(window, 0x800);
  EXPECT_EQ(box.caret, 2);
  ime.next = L"报告";
  box.OnImeComposition(window, 0x800);
  EXPECT_EQ(box.text, L"\U0001F600报告");
}

TEST_F(EditBox, ImeSizesFromTheInputContext) {
  const wchar_t data[] = {L'报', L'告', 0, 0};
  EXPECT_EQ(ZemImeResultFromBuffer(8, data), L"报告");
  EXPECT_EQ(ZemImeResultFromBuffer(5, data), L"报告");   // odd count: whole units
  EXPECT_EQ(ZemImeResultFromBuffer(3, data), L"报");
  EXPECT_EQ(ZemImeResultFromBuffer(-1, data), L"");      // IMM_ERROR_NODATA
  EXPECT_EQ(ZemImeResultFromBuffer(-2, data), L"");      // IMM_ERROR_GENERAL
  EXPECT_EQ(ZemImeResultFromBuffer(0, data), L"");
}

TEST_F(EditBox, ImeWindowFollowsTheCaret) {
  ZemEditBox box;
  box.SetText(L"abc", false);
  box.scrollX = 4;
  box.UpdateImeWindow(window, {20.5f, 7.9f, 200, 37}, format);
  ASSERT_EQ(ime.placements.size(), 1u);
  EXPECT_EQ(ime.placements[0], std::make_pair(static_cast<int>(20.5f + 18 - 4), 7));
  EXPECT_EQ(ZemSystemCaretOwner(), window);
  box.UpdateImeWindow(nullptr, {0, 0, 10, 10}, format);
  EXPECT_EQ(ime.placements.size(), 1u);
  // Multi-line: x within the line, y of its row.
  ZemEditBox m;
  m.multiLine = true;
  m.SetText(L"a\nbcd", false);
  m.UpdateImeWindow(window, {10, 10, 200, 100}, format);
  EXPECT_EQ(ime.placements.back(), std::make_pair(10 + 18, 10 + 18));
}

TEST_F(EditBox, DrawsSelectionTextCaretAndPlaceholder) {
  ZemRenderTarget* target = nullptr;
  ZemActiveOps->CreateTarget(nullptr, 300, 100, &target);
  ZemBrush* brush = nullptr;
  const ZemColor c{1, 1, 1, 1};
  ZemActiveOps->CreateSolidBrush(target, &c, &brush);
  const std::string b = "#" + std::to_string(ZemRecordingId(brush->native));
  ZemEditBox box;
  box.SetText(L"abcd", false);
  box.anchor = 1;
  box.caret = 3;
  ZemRecordingReset();
  box.Draw(target, {10, 10, 110, 40}, format, brush, brush, brush, L"hint", brush, true, nullptr, nullptr);
  auto fills = ZemRecordingCallsStartingWith("FillRect(");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_NE(fills[0].find("[16,12,28,38]"), std::string::npos) << fills[0];
  EXPECT_NE(fills[1].find("[28,17,30,33]"), std::string::npos) << fills[1];
  EXPECT_EQ(ZemRecordingCallsStartingWith("DrawTextLayout(").size(), 1u);
  EXPECT_EQ(ZemRecordingCallsStartingWith("PushClip(").size(), 1u);
  EXPECT_EQ(ZemRecordingCallsStartingWith("PopClip(").size(), 1u);
  // Empty: the placeholder only; a 1 px box draws nothing.
  box.SetText(L"", false);
  ZemRecordingReset();
  box.Draw(target, {10, 10, 110, 40}, format, brush, brush, brush, L"hint", brush, false, nullptr, nullptr);
  EXPECT_EQ(ZemRecordingCallsStartingWith("CreateTextLayout(").size(), 1u);
  EXPECT_EQ(ZemRecordingCallsStartingWith("DrawTextLayout(").size(), 1u);
  ZemRecordingReset();
  box.Draw(target, {10, 10, 11, 40}, format, brush, brush, brush, L"hint", brush, true, nullptr, nullptr);
  EXPECT_TRUE(ZemRecordingCalls().empty());
  // Multi-line: a row per line, the selection across both, the thumbs.
  ZemEditBox m;
  m.multiLine = true;
  std::wstring t;
  for (int i = 0; i < 8; ++i) t += L"ab\n";
  m.SetText(t, false);
  m.anchor = 1;
  m.caret = 4;
  ZemRecordingReset();
  m.Draw(target, {0, 0, 100, 60}, format, brush, brush, brush, nullptr, nullptr, true, brush, nullptr);
  // Rows 0..3 reach into the 60 px rect; rows wholly outside it are not laid out.
  EXPECT_EQ(ZemRecordingCallsStartingWith("DrawTextLayout(").size(), 4u);
  fills = ZemRecordingCallsStartingWith("FillRect(");
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_NE(fills[0].find("[6,1,12,17]"), std::string::npos) << fills[0];
  EXPECT_NE(fills[1].find("[0,19,6,35]"), std::string::npos) << fills[1];
  EXPECT_EQ(ZemRecordingCallsStartingWith("FillRoundRect(").size(), 1u);
  ZemReleaseBrush(brush);
  ZemReleaseTarget(target);
}

}  // namespace
