// The builder page without a window: layout formulas, theme colours, the
// drop-downs, text fields and the preview editor driven as the window's
// messages drive them.
#include <gtest/gtest.h>

#include "plugins/querysmith/paint/theme.h"
#include "plugins/querysmith/tests/page_fakes.h"

namespace querysmith {
namespace {

using testing::PageFixture;

// Drives the builder page through the same press, key, character and wheel functions a window
// would call, over a measurer of fixed-width characters and a recording host. Positions can
// therefore be worked out by arithmetic and compared exactly or nearly so. Hit regions come from
// the last layout, so a test that changes the state by hand calls Relayout before it looks at
// regions; Click and Region do that themselves. Most tests then check the state, the generated SQL
// or the focus.
TEST(Page, PaneRectanglesFollowTheClientWidth) {
  // The form takes 54% of the width, as 0.54 * 780 = 421.2, unless that leaves the preview under
  // 320 px. At 650 the share would be 351, so the form gets 650 - 320 = 330. The minimum grows
  // with the scale: 480 at 1.5.
  struct Case {
    float width, scale, form, preview;
  } cases[] = {
      {780, 1, 421.2f, 358.8f}, {1100, 1, 594, 506}, {650, 1, 330, 320},
      {1170, 1.5f, 631.8f, 538.2f}, {1650, 1.5f, 891, 759}, {975, 1.5f, 495, 480},
  };
  for (const Case& c : cases) {
    PageFixture f(c.scale);
    f.host.width = c.width;
    f.host.height = 678 * c.scale;
    Relayout(&f.page);
    const BuilderLayout& l = f.page.layout;
    EXPECT_NEAR(l.formPane.w, c.form, 0.01) << c.width << " " << c.scale;
    EXPECT_NEAR(l.previewPane.w, c.preview, 0.01) << c.width << " " << c.scale;
    EXPECT_NEAR(l.previewPane.x, c.form, 0.01);
    EXPECT_NEAR(l.titleBar.h, 40 * c.scale, 0.01);
    EXPECT_NEAR(l.formPane.y, 40 * c.scale, 0.01);
    // 88 is the title bar's 40 and the footer's 48.
    EXPECT_NEAR(l.formPane.h, 678 * c.scale - 88 * c.scale, 0.01);
    EXPECT_NEAR(l.footer.y, 678 * c.scale - 48 * c.scale, 0.01);
    EXPECT_NEAR(l.statusLine.h, 25 * c.scale, 0.01);
    EXPECT_NEAR(l.templateStrip.Bottom(), l.statusLine.y, 0.01);
    EXPECT_NEAR(l.previewBox.y, l.formPane.y + 34 * c.scale, 0.01);
    EXPECT_NEAR(l.previewBox.Bottom(), l.templateStrip.y, 0.01);
    const BuilderHitRegion* close = l.Find(kCloseButton, -1);
    ASSERT_NE(close, nullptr);
    EXPECT_NEAR(close->rect.x, c.width - 38 * c.scale, 0.01);
    EXPECT_NEAR(l.sectionSelect.x, 14 * c.scale, 0.01);
    EXPECT_NEAR(l.sectionSelect.w, c.form - 28 * c.scale, 0.01);
  }
}

TEST(Page, SectionsMoveWithTheOutputMode) {
  PageFixture f;
  const float where0 = f.page.layout.sectionWhere.y;
  f.S().selectMode = 1;
  Relayout(&f.page);
  // The section below moves down by 103 px to make room for the column checks.
  EXPECT_NEAR(f.page.layout.sectionWhere.y - where0, 4 * 24 + 7, 0.01);
  int checks = 0;
  for (const auto& r : f.page.layout.regions) checks += r.kind == kColumnCheck;
  EXPECT_EQ(checks, 12);
  f.S().selectMode = 2;
  Relayout(&f.page);
  int chips = 0;
  float firstTop = 0, lastTop = 0;
  for (const auto& r : f.page.layout.regions)
    if (r.kind == kAggregateChip) {
      // The post-increment is zero only for the first chip, so firstTop is set once while lastTop
      // follows to the end.
      if (!chips++) firstTop = r.rect.y;
      lastTop = r.rect.y;
    }
  EXPECT_EQ(chips, 6);
  EXPECT_EQ(firstTop, lastTop);  // one line at 1098 px
  f.host.width = 650;
  Relayout(&f.page);
  // Only lastTop is measured again; firstTop still comes from the wide layout, which holds as long
  // as the first chip's line does not move with the width.
  for (const auto& r : f.page.layout.regions)
    if (r.kind == kAggregateChip) lastTop = r.rect.y;
  EXPECT_GE(lastTop - firstTop, 26);  // wrapped onto further lines, 26 px apart
  EXPECT_EQ(static_cast<int>(lastTop - firstTop) % 26, 0);
  EXPECT_NE(f.page.layout.Find(kHavingField, -1), nullptr);
}

TEST(Page, RowControlsByFieldKind) {
  // The operator decides which fields a row shows. Size with operator 7 (BETWEEN) adds a second
  // value and unit. For the modification time, 0 is a preset in the value box, 1 uses value2 alone
  // and 3 uses value2 and value3, so "after" never reads the first value.
  struct Case {
    int32_t field, op;
    std::vector<BuilderHitKind> kinds;
  } cases[] = {
      {kFieldFileType, 0, {kFieldDropdown, kOperatorDropdown, kValueBox, kDeleteRowButton}},
      {kFieldSize, 0, {kFieldDropdown, kOperatorDropdown, kValueBox, kUnitDropdown, kDeleteRowButton}},
      {kFieldSize, 7,
       {kFieldDropdown, kOperatorDropdown, kValueBox, kUnitDropdown, kValue2Field, kUnit2Dropdown, kDeleteRowButton}},
      {kFieldPath, 0, {kFieldDropdown, kOperatorDropdown, kValueBox, kSubfolderCheck, kDeleteRowButton}},
      {kFieldModTime, 0, {kFieldDropdown, kOperatorDropdown, kValueBox, kDeleteRowButton}},
      {kFieldModTime, 1, {kFieldDropdown, kOperatorDropdown, kValue2Field, kDeleteRowButton}},
      {kFieldModTime, 3, {kFieldDropdown, kOperatorDropdown, kValue2Field, kValue3Field, kDeleteRowButton}},
      {kFieldIsDir, 0, {kFieldDropdown, kOperatorDropdown, kDeleteRowButton}},
      {kFieldCustom, 0, {kFieldDropdown, kOperatorDropdown, kValueBox, kDeleteRowButton}},
  };
  for (const Case& c : cases) {
    PageFixture f;
    f.S().conditions[0].field = c.field;
    f.S().conditions[0].op = c.op;
    Relayout(&f.page);
    std::vector<BuilderHitKind> kinds;
    float lastRight = 0;
    // Regions are compared in the order the layout lists them, so that order is part of the test.
    // The delete button and the subfolder check count as kinds but are left out of the overlap
    // check.
    for (const auto& r : f.page.layout.regions)
      if (r.index == 0 && r.kind != kDeleteRowButton && r.kind != kSubfolderCheck) {
        kinds.push_back(r.kind);
        EXPECT_GE(r.rect.x, lastRight) << c.field;  // left to right, no overlap
        lastRight = r.rect.Right();
      } else if (r.index == 0) {
        kinds.push_back(r.kind);
      }
    EXPECT_EQ(kinds, c.kinds) << c.field << "/" << c.op;
  }
}

TEST(Page, ThemeColours) {
  BuilderTheme t;
  DeriveThemeColours(&t);
  EXPECT_EQ(t.controlFill, 0xF9F9FCu);
  EXPECT_EQ(t.mutedText, 0xA1A6B0u);
  EXPECT_EQ(t.dashedBorder, 0xBCC0CAu);
  EXPECT_EQ(t.hotItemFill, 0xEDEFFDu);
  struct Case {
    // A colour is taken only as # and six hex digits: "red", "#10203" and "#zz0000" all keep the
    // default. So does a space between the key and its colon, which the reader does not accept.
    const char* reply;
    uint32_t text, line, bg1;
  } cases[] = {
      {"{\"text\":\"#102030\",\"line\":\"red\"}", 0x102030, 0xE4E7F0, 0xF6F7FB},
      {"{\"text\":\"#10203\",\"line\":\"#ABCDEF\"}", 0x1D2230, 0xABCDEF, 0xF6F7FB},
      {"{\"text\" : \"#102030\",\"bg1\":\"#zz0000\"}", 0x1D2230, 0xE4E7F0, 0xF6F7FB},
      {"{\"bg1\":\"#aabbcc", 0x1D2230, 0xE4E7F0, 0xF6F7FB},  // cut: "#aabbcc" then the end
      {"not json at all", 0x1D2230, 0xE4E7F0, 0xF6F7FB},
  };
  for (const Case& c : cases) {
    BuilderTheme th;
    ApplyThemeJson(c.reply, &th);
    EXPECT_EQ(th.text, c.text) << c.reply;
    EXPECT_EQ(th.line, c.line) << c.reply;
    // In the cut reply the colour is complete and only its closing quote is missing, so it is
    // taken. The bg1 given in that row of the table is not used.
    if (std::string(c.reply).find("aabbcc") != std::string::npos)
      EXPECT_EQ(th.bg1, 0xAABBCCu);
    else
      EXPECT_EQ(th.bg1, c.bg1) << c.reply;
  }
  BuilderTheme th;
  ApplyThemeJson("{\"text\":\"#102030\"}", &th);
  // The derived colours are worked out again after a reply. This one fits four parts line to one
  // part text: for red, 228 moved a fifth of the way to 16 is 185.6, rounded to 186 or 0xBA.
  EXPECT_EQ(th.dashedBorder, 0xBABFCAu);  // follows the new text colour
}

TEST(Page, PressesOnChecksChipsAndButtons) {
  PageFixture f;
  f.Click(kHideSystemCheck);
  EXPECT_FALSE(f.S().hideSystemHidden);
  EXPECT_EQ(f.S().sqlText, L"SELECT * FROM alltable\nWHERE FileType = '视频'");
  f.S().selectMode = 2;
  Relayout(&f.page);
  const BuilderHitRegion* chip0 = nullptr;
  for (const auto& r : f.page.layout.regions)
    if (r.kind == kAggregateChip && r.sub == 0) chip0 = &r;
  ASSERT_NE(chip0, nullptr);
  // Copied out at once, since chip0 points into the layout's list and should not be used after
  // another Relayout.
  const RectF w = f.page.layout.WindowRect(*chip0);
  PagePress(&f.page, w.x + 2, w.y + 2);
  EXPECT_TRUE(f.S().aggregates[0]);  // COUNT(*) stays on
  f.Click(kAddConditionButton);
  EXPECT_EQ(f.S().conditions.size(), 2u);
  f.Click(kDeleteRowButton, 0);
  // Index 0 again, because the second row has moved up into the first one's place.
  f.Click(kDeleteRowButton, 0);
  EXPECT_TRUE(f.S().conditions.empty());
  // Close: press, move off, release anywhere closes.
  const RectF c = f.page.layout.WindowRect(f.Region(kCloseButton));
  PagePress(&f.page, c.x + 5, c.y + 5);
  PageMove(&f.page, 300, 300);
  PageRelease(&f.page, 300, 300);
  EXPECT_EQ(f.host.closes, 1);
}

TEST(Page, DropdownListsOpenOnReleaseInsideTheBox) {
  PageFixture f;
  const RectF mode = f.page.layout.WindowRect(f.Region(kModeDropdown));
  PagePress(&f.page, mode.x + 5, mode.y + 5);
  // The release lands 50 px left of the box, which cancels the press.
  PageRelease(&f.page, mode.x - 50, mode.y + 5);
  EXPECT_FALSE(f.page.ui.dropdownOpen);
  f.Click(kModeDropdown);
  ASSERT_TRUE(f.page.ui.dropdownOpen);
  EXPECT_EQ(f.page.ui.dropdownItems.size(), 3u);
  EXPECT_EQ(f.page.ui.dropdownSelected, 0);
  // Keys: Up with no hot item goes to the last, Down on the last to the first.
  f.page.ui.dropdownHot = -1;
  f.Key(kKeyUp);
  EXPECT_EQ(f.page.ui.dropdownHot, 2);
  f.Key(kKeyDown);
  EXPECT_EQ(f.page.ui.dropdownHot, 0);
  // With no hot item, Return falls back on the selected one, so setting that to 2 by hand must
  // change the mode to 2.
  f.page.ui.dropdownHot = -1;
  f.page.ui.dropdownSelected = 2;
  f.Key(kKeyReturn);  // the selected item
  EXPECT_FALSE(f.page.ui.dropdownOpen);
  EXPECT_EQ(f.S().selectMode, 2);
  // A press outside only closes the list: the check box under it stays.
  f.Click(kModeDropdown);
  const RectF check = f.page.layout.WindowRect(f.Region(kHideSystemCheck));
  PagePress(&f.page, check.x + 3, check.y + 3);
  EXPECT_FALSE(f.page.ui.dropdownOpen);
  EXPECT_TRUE(f.S().hideSystemHidden);
  f.Click(kModeDropdown);
  f.Key(kKeyEscape);
  EXPECT_FALSE(f.page.ui.dropdownOpen);
}

TEST(Page, ListsStayInsideTheClient) {
  PageFixture f;
  f.host.width = 800;
  f.host.height = 600;
  std::vector<std::wstring> items(5, std::wstring(40, L'x'));  // 40 * 6 + 22 = 262 px
  OpenDropdown(&f.page, kOrderDropdown, -1, {700, 560, 60, 28}, items, -1);
  const RectF r = f.page.ui.dropdownRect;
  EXPECT_FLOAT_EQ(r.w, 262);
  // Starting at the box's 700 the list would end at 962, beyond the client's 800, so it moves left
  // to 534 and keeps a 4 px margin.
  EXPECT_FLOAT_EQ(r.x, 800 - 4 - 262);
  EXPECT_FLOAT_EQ(r.h, 5 * 26 + 8);
  // Five items need 138 px, and below the box, which ends at 588, there is no such room in 600.
  // The list opens above it with a 2 px gap, at 420.
  EXPECT_FLOAT_EQ(r.y, 560 - r.h - 2);
  // Thirty items would need 788 px, more than the whole client height.
  OpenDropdown(&f.page, kOrderDropdown, -1, {10, 20, 60, 28}, std::vector<std::wstring>(30, L"a"), -1);
  EXPECT_FLOAT_EQ(f.page.ui.dropdownRect.y, 4);  // no room either way: at least 4 px
}

TEST(Page, RowChoicesThroughTheLists) {
  PageFixture f;
  // A FileType value matching no entry opens with nothing selected.
  f.S().conditions[0].value = L"不存在";
  f.Click(kValueBox, 0);
  ASSERT_TRUE(f.page.ui.dropdownOpen);
  EXPECT_EQ(f.page.ui.dropdownSelected, -1);
  EXPECT_EQ(f.page.ui.dropdownItems.size(), 10u);
  // Position 6 in the category list, counted from 0. The choice is an index into the list and the
  // row stores the name found there.
  CommitDropdownChoice(&f.page, 6);
  EXPECT_EQ(f.S().conditions[0].value, L"图片");
  // Path, then Size: operator ">", unit MB, value 100.
  f.Click(kFieldDropdown, 0);
  // The field list is in the order of the field constants, so a constant serves as the index.
  CommitDropdownChoice(&f.page, kFieldPath);
  EXPECT_EQ(f.S().conditions[0].field, kFieldPath);
  f.Click(kFieldDropdown, 0);
  CommitDropdownChoice(&f.page, kFieldSize);
  // Compared by label, because an operator number means something only together with its field.
  EXPECT_EQ(OperatorLabel(kFieldSize, f.S().conditions[0].op), L">");
  EXPECT_EQ(f.S().conditions[0].unit, 2);
  EXPECT_EQ(f.S().sqlText, L"SELECT * FROM alltable\nWHERE Size > '100M' AND FAttr !~ '[SH]'");
  // A choice past the list changes nothing.
  f.Click(kUnitDropdown, 0);
  CommitDropdownChoice(&f.page, 9);
  EXPECT_EQ(f.S().conditions[0].unit, 2);
  EXPECT_FALSE(f.page.ui.dropdownOpen);
}

TEST(Page, EscapeByFocus) {
  PageFixture f;
  f.Key(kKeyEscape);  // nothing focused: nothing happens
  EXPECT_EQ(f.page.ui.focusedFieldKind, kHitNone);
  f.Click(kLimitField);
  EXPECT_EQ(f.page.ui.focusedFieldKind, kLimitField);
  f.Key(kKeyEscape);
  EXPECT_EQ(f.page.ui.focusedFieldKind, kHitNone);
  f.Click(kPreviewBox);
  EXPECT_TRUE(f.page.ui.previewFocused);
  f.Key(kKeyEscape);
  // Escape takes the focus from a form field but leaves it in the preview.
  EXPECT_TRUE(f.page.ui.previewFocused);
}

TEST(Page, FieldCharacterFilters) {
  PageFixture f;
  f.Click(kLimitField);
  f.Type(L"ab");
  // The limit takes digits only.
  EXPECT_EQ(f.S().limit, L"");
  f.Type(L"20");
  EXPECT_EQ(f.S().limit, L"20");
  f.Key('A', true);
  f.Type(L"x");  // one rejected letter still replaces the selection
  EXPECT_EQ(f.S().limit, L"");
  InsertFieldText(&f.page, L"ab");  // a longer rejected text changes nothing
  EXPECT_EQ(f.S().limit, L"");
  // Date fields: digits and hyphens.
  f.S().conditions[0].field = kFieldModTime;
  f.S().conditions[0].op = 1;
  Relayout(&f.page);
  f.Click(kValue2Field, 0);
  f.Type(L"2024-01-05");
  // The slash is refused, so the date stays as typed.
  f.Type(L"/");
  EXPECT_EQ(f.S().conditions[0].value2, L"2024-01-05");
  // Pastes drop line breaks; a 1 MB paste goes in whole.
  f.Click(kLimitField);
  f.host.clipboard = L"1\r\n2\n3";
  f.host.clipboardHasText = true;
  f.Key('V', true);
  EXPECT_EQ(f.S().limit, L"123");
  f.S().conditions[0].field = kFieldFName;
  f.S().conditions[0].op = 0;
  f.S().conditions[0].value.clear();
  // The row was a date condition; without a new layout the click would look for a box that is not
  // there yet.
  Relayout(&f.page);
  f.Click(kValueBox, 0);
  f.host.clipboard = std::wstring(1 << 20, L'\'');
  f.Key('V', true);
  EXPECT_EQ(f.S().conditions[0].value.size(), 1u << 20);
  // Each quote in the value is doubled in the SQL, so 1 << 20 characters become 2 << 20. LIMIT 123
  // is left from the paste before.
  const std::wstring expected =
      L"SELECT * FROM alltable\nWHERE FName LIKE '%" + std::wstring(2 << 20, L'\'') + L"%' AND FAttr !~ '[SH]'\nLIMIT 123";
  EXPECT_EQ(f.S().sqlText.size(), expected.size());
  // Compared inside EXPECT_TRUE with a short excerpt, so that a failure does not print megabytes.
  EXPECT_TRUE(f.S().sqlText == expected) << WideToUtf8(f.S().sqlText.substr(0, 60));
}

TEST(Page, FieldKeys) {
  PageFixture f;
  f.S().limit = L"12345";
  f.Click(kLimitField);
  f.Key(kKeyHome);
  f.Key(kKeyRight, false, true);
  f.Key(kKeyRight, false, true);
  // Shift moves the caret and leaves the anchor where the selection began.
  EXPECT_EQ(f.page.ui.fieldAnchor, 0);
  EXPECT_EQ(f.page.ui.fieldCaret, 2);
  f.Key('X', true);
  EXPECT_EQ(f.host.clipboard, L"12");
  EXPECT_EQ(f.S().limit, L"345");
  // From "345", Backspace at the end leaves "34" and Delete at the start leaves "4".
  f.Key(kKeyEnd);
  f.Key(kKeyBack);
  f.Key(kKeyHome);
  f.Key(kKeyDelete);
  EXPECT_EQ(f.S().limit, L"4");
  EXPECT_EQ(f.S().sqlText, L"SELECT * FROM alltable\nWHERE FileType = '视频' AND FAttr !~ '[SH]'\nLIMIT 4");
}

TEST(Page, ClickingCharacterHalves) {
  PageFixture f;
  f.S().limit = L"1234";
  Relayout(&f.page);
  const RectF r = f.page.layout.WindowRect(f.Region(kLimitField));
  // Characters are 6 px wide from 8 px inside the field.
  struct Case {
    // A click goes to the nearer edge of a character. The second one spans 6 to 12 with its middle
    // at 9, so 8.9 gives caret 1 and 9.1 gives 2. Clicks outside the text go to its start or end.
    float offset;
    int32_t caret;
  } cases[] = {{-5, 0}, {2, 0}, {3.5f, 1}, {8.9f, 1}, {9.1f, 2}, {23, 4}, {200, 4}};
  for (const Case& c : cases) {
    // Each press starts from an unfocused field, so no caret carries over from the case before.
    ClearFocus(&f.page);
    PagePress(&f.page, r.x + 8 + c.offset, r.y + 5);
    PageRelease(&f.page, r.x + 8 + c.offset, r.y + 5);
    EXPECT_EQ(f.page.ui.fieldCaret, c.caret) << c.offset;
  }
}

// A page whose preview already has the focus, with the caret at the very start, so keys sent by a
// test go to the editor.
struct PreviewFixture : PageFixture {
  PreviewFixture() {
    Relayout(&page);
    ClickPreviewAt(0, 0);
  }
  // Text begins 14 px right of and 12 px below the box's corner, and 5 px more lands inside the
  // line. Scrolling is not counted in, so use it only while the preview is unscrolled.
  void ClickPreviewAt(int32_t line, float x) {
    const RectF b = page.layout.previewBox;
    PagePress(&page, b.x + 14 + x, b.y + 12 + line * kPreviewLineHeight + 5);
    PageRelease(&page, b.x + 14 + x, b.y + 12 + line * kPreviewLineHeight + 5);
  }
  const PreviewState& E() { return S().preview; }
};

TEST(Page, PreviewPasteAndCut) {
  PreviewFixture f;
  f.Key('A', true);
  f.Key('X', true);
  // An emptied editor still holds one empty line; the list of lines does not become empty.
  EXPECT_EQ(f.E().lines, std::vector<std::wstring>{L""});
  EXPECT_EQ(f.S().sqlText, L"");
  CopySqlToClipboard(&f.builder);
  EXPECT_EQ(f.S().statusText, L"SQL 为空");
  f.host.clipboard = L"a\r\nb\rc";
  f.host.clipboardHasText = true;
  f.Key('V', true);
  // CR LF and a lone CR each count as one break, and the lines are joined again with a plain LF.
  EXPECT_EQ(f.E().lines, (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_EQ(f.E().caretLine, 2);
  EXPECT_EQ(f.E().caretCol, 1);
  EXPECT_EQ(f.S().sqlText, L"a\nb\nc");
  // A form change replaces the edit with the generated SQL.
  f.Click(kHideSystemCheck);
  EXPECT_EQ(f.S().sqlText, L"SELECT * FROM alltable\nWHERE FileType = '视频'");
}

TEST(Page, PreviewCaretMoves) {
  PreviewFixture f;
  SetPreviewSql(&f.builder, std::wstring(30, L'a') + L"\n12345\n" + std::wstring(30, L'b'));
  Relayout(&f.page);
  f.ClickPreviewAt(0, 20 * 6);  // column 20 (code characters are 6 px)
  EXPECT_EQ(f.E().caretCol, 20);
  f.Key(kKeyDown);
  EXPECT_EQ(f.E().caretLine, 1);
  // The five-character line holds the caret at 5, but the wanted column 20 is remembered, and Up
  // returns to it.
  EXPECT_EQ(f.E().caretCol, 5);
  f.Key(kKeyUp);
  EXPECT_EQ(f.E().caretLine, 0);
  EXPECT_EQ(f.E().caretCol, 20);
  f.Key(kKeyRight, false, true);
  EXPECT_TRUE(PreviewHasSelection(f.S()));
  EXPECT_EQ(f.E().anchorCol, 20);
  EXPECT_EQ(f.E().caretCol, 21);
  f.Key('C', true);
  EXPECT_EQ(f.host.clipboard, L"a");
  // Backspace after a click deletes before the click; a copy right after a
  // click leaves the clipboard alone.
  f.ClickPreviewAt(1, 2 * 6);
  f.Key('C', true);
  EXPECT_EQ(f.host.clipboard, L"a");
  f.Key(kKeyBack);
  EXPECT_EQ(f.E().lines[1], L"1345");
  // Across lines: Delete at a line's end joins the next line.
  f.Key(kKeyEnd);
  f.Key(kKeyDelete);
  EXPECT_EQ(f.E().lines.size(), 2u);
  EXPECT_EQ(f.S().sqlText, std::wstring(30, L'a') + L"\n1345" + std::wstring(30, L'b'));
  // The composition window follows the caret.
  EXPECT_GT(f.host.compX, f.page.layout.previewBox.x);
}

TEST(Page, PreviewTypingAndHugePastes) {
  PreviewFixture f;
  f.Key('A', true);
  // A carriage return among the characters is the Enter key and splits the line.
  f.Type(L"SELECT\r*");
  EXPECT_EQ(f.S().sqlText, L"SELECT\n*");
  std::wstring many;
  for (int i = 0; i < 100000; ++i) many += L"x\n";
  f.host.clipboard = many;
  f.host.clipboardHasText = true;
  f.Key('V', true);
  // The paste brings 100000 breaks into a text of 2 lines, which makes 100002. The caret ends on
  // the last, empty line, at index 100001.
  EXPECT_EQ(f.E().lines.size(), 100002u);
  EXPECT_EQ(f.E().caretLine, 100001);
  // Ctrl+End, then Ctrl+Shift+Home, selects everything backwards, so the deletion also covers a
  // caret that lies before its anchor.
  f.Key(kKeyEnd, true);
  f.Key(kKeyHome, true, true);
  f.Key(kKeyDelete);
  EXPECT_EQ(f.E().lines, std::vector<std::wstring>{L""});
}

TEST(Page, WheelScrolling) {
  PageFixture f;
  std::wstring many;
  for (int i = 0; i < 200; ++i) many += L"line\n";
  SetPreviewSql(&f.builder, many);
  Relayout(&f.page);
  const RectF b = f.page.layout.previewBox;
  // Set by hand so that one notch up, 61.2 px, stays clear of the top. Two more would go above it
  // and stop at 0.
  f.S().preview.scrollY = 100;
  PageWheel(&f.page, b.x + 10, b.y + 10, 1);
  EXPECT_NEAR(f.S().preview.scrollY, 100 - 61.2, 0.01);
  PageWheel(&f.page, b.x + 10, b.y + 10, 2);
  EXPECT_EQ(f.S().preview.scrollY, 0);
  for (int i = 0; i < 12; ++i) AddConditionRowOnPage(&f.page);
  // The form must be able to scroll further than one notch of 48 px, or the next check would
  // measure the limit instead of the step.
  ASSERT_GT(f.page.layout.formMaxScroll, 48);
  PageWheel(&f.page, 50, 100, -1);
  EXPECT_NEAR(f.page.layout.formScroll, 48, 0.01);
  PageWheel(&f.page, 50, 100, 2);
  EXPECT_EQ(f.page.layout.formScroll, 0);
  // A turn far past the end stops at the greatest scroll.
  PageWheel(&f.page, 50, 100, -1000);
  EXPECT_EQ(f.page.layout.formScroll, f.page.layout.formMaxScroll);
}

TEST(Page, TheFocusedFieldFollowsItsRow) {
  PageFixture f;
  AddConditionRowOnPage(&f.page);
  AddConditionRowOnPage(&f.page);
  f.S().conditions[2].field = kFieldFName;
  f.S().conditions[2].value = L"abc";
  Relayout(&f.page);
  f.Click(kValueBox, 2);
  ASSERT_EQ(f.page.ui.focusedRow, 2);
  DeleteConditionRow(&f.page, 0);
  // Removing a row above moves the focused row's index down by one, so typing still reaches the
  // same condition.
  EXPECT_EQ(f.page.ui.focusedRow, 1);
  f.Type(L"d");
  EXPECT_EQ(f.S().conditions[1].value.substr(0, 3), L"abc");
  EXPECT_NE(f.S().conditions[1].value.find(L'd'), std::wstring::npos);
  // Removing the focused row itself drops the focus instead of passing it to a neighbour.
  DeleteConditionRow(&f.page, 1);
  EXPECT_EQ(f.page.ui.focusedFieldKind, kHitNone);
}

// An operator that no longer lays out the focused field moves the focus to
// the row's first field still shown; keys then edit what the user sees.
TEST(Page, AnOperatorChangeKeepsTheFocusOnAShownField) {
  struct Case {
    int32_t field, fromOp;
    BuilderHitKind focused;
    int32_t toOp;
    BuilderHitKind expected;
  } cases[] = {
      {kFieldModTime, 3, kValue3Field, 1, kValue2Field},  // between -> after
      {kFieldModTime, 3, kValue2Field, 2, kValue2Field},  // between -> before: still shown
      {kFieldModTime, 1, kValue2Field, 0, kHitNone},      // after -> preset: no text field
      {kFieldSize, 7, kValue2Field, 0, kValueBox},        // BETWEEN -> ">"
  };
  for (const Case& c : cases) {
    PageFixture f;
    SqlCondition& row = f.S().conditions[0];
    row.field = c.field;
    row.op = c.fromOp;
    // All three values are filled, so whichever field takes the focus has text to edit. None
    // contains a 9, so finding one afterwards shows that the key arrived.
    row.value = L"1";
    row.value2 = L"2024-01-01";
    row.value3 = L"2024-02-01";
    Relayout(&f.page);
    f.Click(c.focused, 0);
    ASSERT_EQ(f.page.ui.focusedFieldKind, c.focused) << c.field << " " << c.fromOp;
    f.Click(kOperatorDropdown, 0);
    CommitDropdownChoice(&f.page, c.toOp);
    EXPECT_EQ(f.S().conditions[0].op, c.toOp);
    EXPECT_EQ(f.page.ui.focusedFieldKind, c.expected) << c.field << " " << c.fromOp << " -> " << c.toOp;
    if (c.expected == kHitNone) continue;
    EXPECT_EQ(f.page.ui.focusedRow, 0);
    // Copied before typing, since FieldText points at the live text.
    const std::wstring before = *FieldText(&f.page, c.expected, 0);
    f.Type(L"9");
    const std::wstring after = *FieldText(&f.page, c.expected, 0);
    // Only the length and the digit are checked; where the caret stood in the newly focused field
    // is left open.
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_NE(after.find(L'9'), std::wstring::npos);
  }
}

}  // namespace
}  // namespace querysmith
