// The Markdown view on the recording back end: blocks and runs from md4c,
// entities, the layout's tops, indents, code lines and column widths, the
// measure cache, painting inside the band, and hostile documents.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/preview/markdown/md_view.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"
#include <gtest/gtest.h>

namespace {

// Drives one view through parse, measure and paint. The recording back end logs each drawing call
// as a string, so a test checks either the view's own fields (blocks after a parse, items after a
// measure) or the logged text. ZemRecordingReset before a step keeps the calls of earlier steps
// out of the counts.
class MdView : public ::testing::Test {
 protected:
  void SetUp() override {
    // The back end is chosen first, because CreateTarget below goes through ZemActiveOps.
    ZemUseRecordingBackEnd();
    ZemDefaultPalette(&ZemCurrentPalette);
    ASSERT_GE(ZemActiveOps->CreateTarget(nullptr, 800, 600, &target_), 0);
    view_ = ZemMdViewCreate();
  }
  void TearDown() override {
    // The view goes before the target, since it holds resources made for that target. With both
    // gone the live count must be zero, which makes each test here a leak check as well.
    ZemMdViewDestroy(view_);
    ZemReleaseTarget(target_);
    EXPECT_EQ(ZemRecordingLiveObjects(), 0);
  }
  bool Parse(const std::string& text) { return ZemMdViewParse(view_, text.data(), text.size()); }
  // Parses and measures in one go and returns the document height. A refused parse is reported,
  // but the measure still runs, so the failure shows up at the caller too.
  float Layout(const std::string& text, float width = 600, float scale = 1) {
    EXPECT_TRUE(Parse(text));
    return ZemMdViewMeasure(view_, target_, width, scale);
  }
  // Matches by prefix, and the open parenthesis matters: "DrawText(" does not count the
  // "DrawTextLayout(" calls.
  int Count(const std::string& prefix) { return static_cast<int>(ZemRecordingCallsStartingWith(prefix).size()); }
  ZemRenderTarget* target_ = nullptr;
  ZemMdView* view_ = nullptr;
};

TEST_F(MdView, RunsKeepTheirOwnSpacesAndStyles) {
  ASSERT_TRUE(Parse("**word** `code` plain *it* [link](http://x) ![alt](p.png)"));
  ASSERT_EQ(view_->blocks.size(), 1u);
  const std::vector<ZemMdRun>& r = view_->blocks[0].runs;
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(r[0].text, L"word");
  EXPECT_TRUE(r[0].bold && !r[0].code);
  // The space between two styled runs is a plain run of its own, so neither the bold nor the code
  // style spreads over it. That is why the indexes step by two: word 0, code 2, it 4, link 6.
  EXPECT_EQ(r[1].text, L" ");
  EXPECT_FALSE(r[1].bold || r[1].code);
  EXPECT_EQ(r[2].text, L"code");
  EXPECT_TRUE(r[2].code);
  EXPECT_EQ(r[3].text, L" plain ");
  EXPECT_TRUE(r[4].italic);
  EXPECT_EQ(r[6].text, L"link");
  EXPECT_TRUE(r[6].link);
  EXPECT_EQ(r[7].text, L" alt");  // an image shows its alternative text
  EXPECT_FALSE(r[7].link);

  // Laid out: nothing added around the code; Consolas at 0.92 x 13 on a
  // panel-2 box 3 px wider on each side.
  ZemRecordingReset();
  ASSERT_GT(ZemMdViewMeasure(view_, target_, 600, 1), 0);
  // The runs are joined into one string for a single layout; styles are then put on ranges of it.
  EXPECT_EQ(Count("CreateTextLayout(\"word code plain it link alt\""), 1);
  EXPECT_EQ(Count("SetRangeFamily("), 1);
  EXPECT_EQ(ZemRecordingCallsStartingWith("SetRangeSize(")[0].substr(0, 14), "SetRangeSize(#");
  // 11.96 is 13 x 0.92, and 5+4 is the range's start and length: "word " takes units 0 to 4,
  // "code" units 5 to 8.
  EXPECT_NE(ZemRecordingCallsStartingWith("SetRangeSize(")[0].find(",11.96,5+4)"), std::string::npos);
  ASSERT_EQ(view_->items.size(), 1u);
  ASSERT_EQ(view_->items[0].codeRects.size(), 1u);
  // "word " is 5 units of 6.5 px: the code starts at 32.5, 4 units wide.
  EXPECT_FLOAT_EQ(view_->items[0].codeRects[0].left, 32.5f - 3);
  EXPECT_FLOAT_EQ(view_->items[0].codeRects[0].right, 32.5f + 26 + 3);
  ZemRecordingReset();
  ZemMdViewPaint(view_, target_, 0, 0, 1, 0, 600);
  const std::vector<std::string> fills = ZemRecordingCallsStartingWith("FillRoundRect(");
  ASSERT_EQ(fills.size(), 1u);
  // The painted box is rounded outwards to whole pixels: the left edge 29.5 becomes 29 and the
  // right edge 61.5 becomes 62.
  EXPECT_NE(fills[0].find("[29,10,62,31] r3,3"), std::string::npos) << fills[0];
}

// "a`b`c" has no spaces of its own, so the box around the code would run into its neighbours. The
// measure puts a space on each side in the string it lays out.
TEST_F(MdView, CodeNextToWordsGetsSpacesInTheLayoutOnly) {
  ASSERT_TRUE(Parse("a`b`c"));
  ZemRecordingReset();
  ZemMdViewMeasure(view_, target_, 600, 1);
  EXPECT_EQ(Count("CreateTextLayout(\"a b c\""), 1);
  // The parsed run stays bare: the spaces belong to the laid-out string, not to the document.
  EXPECT_EQ(view_->blocks[0].runs[0].text, L"a");
}

// Tries the decoder alone first, then the same kinds of entity through the parser. An entity that
// cannot be decoded comes back as its own text, so nothing the reader wrote disappears.
TEST_F(MdView, Entities) {
  struct Case {
    const char* entity;
    std::wstring text;
  };
  // The refused numbers are zero, a lone surrogate (D800), a value past the last code point
  // (110000), a stray letter among the digits, no digits, and twenty digits, which must not wrap
  // round to a valid character. 1F600 lies above FFFF and so takes two units: less 10000 it is
  // F600, giving D800 + 3D and DC00 + 200.
  const Case cases[] = {
      {"&amp;", L"&"},         {"&#x1F600;", L"\xD83D\xDE00"}, {"&#0;", L"&#0;"},     {"&#xD800;", L"&#xD800;"},
      {"&foo;", L"&foo;"},     {"&#65;", L"A"},                {"&#X41;", L"A"},      {"&#x110000;", L"&#x110000;"},
      {"&#12a;", L"&#12a;"},   {"&;", L"&;"},                  {"&amp", L"&amp"},     {"&#;", L"&#;"},
      {"&#12345678901234567890;", L"&#12345678901234567890;"},  {"&hellip;", L"\x2026"}, {"&divide;", L"\xF7"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZemMdDecodeEntity(c.entity, strlen(c.entity)), c.text) << c.entity;
  ASSERT_TRUE(Parse("x &amp; &#x1F600; &#0; &foo; y"));
  std::wstring all;
  // The runs are joined before the search, so the check does not depend on where the parser splits
  // the text.
  for (const ZemMdRun& r : view_->blocks[0].runs) all += r.text;
  // md4c reports only well-formed entities; &#0; becomes U+FFFD there.
  EXPECT_NE(all.find(L"x & \xD83D\xDE00"), std::wstring::npos);
  EXPECT_NE(all.find(L"&foo;"), std::wstring::npos);
}

TEST_F(MdView, HardBreaksJoinWithOneSpace) {
  // Two trailing spaces make a hard break and the plain newline a soft one; both end up as a
  // single space inside one run.
  ASSERT_TRUE(Parse("one  \ntwo\nthree"));
  EXPECT_EQ(view_->blocks[0].runs[0].text, L"one two three");
}

TEST_F(MdView, OrderedListIndentAndMarkers) {
  Layout("1. first\n2. second\n");
  ASSERT_EQ(view_->items.size(), 2u);
  // "2." is 2 units of 6.5 px: 13 + 8 beats 18.
  EXPECT_FLOAT_EQ(view_->items[0].indent, 21);
  EXPECT_FLOAT_EQ(view_->items[1].indent, 21);
  EXPECT_EQ(view_->items[0].marker, 1);
  // The marker field holds the number to be shown, not the item's index.
  EXPECT_EQ(view_->items[1].marker, 2);
  EXPECT_FLOAT_EQ(view_->items[0].top, 10);
  // The second item starts below the top margin of 10, one text line of 20.8 and a gap of 4.
  EXPECT_FLOAT_EQ(view_->items[1].top, 10 + 20.8f + 4);
  ZemRecordingReset();
  // The origin (100,50) is added at paint time; the measured items stay relative to the document,
  // so a scroll needs no new layout.
  ZemMdViewPaint(view_, target_, 100, 50, 1, 0, 600);
  const std::vector<std::string> markers = ZemRecordingCallsStartingWith("DrawText(");
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_NE(markers[0].find("\"1.\""), std::string::npos);
  // The marker box is 13 wide, the width of "1.", and ends 7 px before the text at 121, which is
  // the origin plus the indent of 21. Its height is one text line.
  EXPECT_NE(markers[0].find("[101,60,114,80.8]"), std::string::npos) << markers[0];
  EXPECT_NE(ZemRecordingCallsStartingWith("DrawTextLayout(")[0].find("(121,60)"), std::string::npos);
}

TEST_F(MdView, ListStartingAtZeroAndNestedDepths) {
  Layout("0. a\n1. b\n2. c\n\n- x\n  - y\n");
  ASSERT_GE(view_->items.size(), 5u);
  // An item numbered 0 is stored as -1, the value that is painted as a bullet; the first marker
  // drawn below shows it. The items after it keep their numbers.
  EXPECT_EQ(view_->items[0].marker, -1);
  EXPECT_EQ(view_->items[1].marker, 1);
  EXPECT_EQ(view_->items[2].marker, 2);
  EXPECT_EQ(view_->blocks[4].depth, 1);
  // One level of nesting adds 14, and the bullet's own room is the minimum of 18.
  EXPECT_FLOAT_EQ(view_->items[4].indent, 14 + 18);
  ZemRecordingReset();
  ZemMdViewPaint(view_, target_, 0, 0, 1, 0, 600);
  // The bytes are U+2022 in UTF-8, the form in which the recorder writes text.
  EXPECT_NE(ZemRecordingCallsStartingWith("DrawText(")[0].find("\"\xE2\x80\xA2\""), std::string::npos);
}

// The space below a block and the space above the next heading add up; the larger one does not
// swallow the other. The first heading gets no space above, so it starts at the margin of 10 and
// not at 26.
TEST_F(MdView, HeadingSpacing) {
  Layout("# Top\n\npara\n\n# Later\n\n## Two\n\n### Three\n");
  ASSERT_EQ(view_->items.size(), 5u);
  EXPECT_FLOAT_EQ(view_->items[0].top, 10);
  const float h1 = 20 * 1.45f;
  EXPECT_FLOAT_EQ(view_->items[0].height, h1);
  const float para = 10 + h1 + 10;
  EXPECT_FLOAT_EQ(view_->items[1].top, para);
  // 49 + 20.8 for the paragraph, 9 below it and 16 above a first-level heading make 94.8.
  const float later = para + 20.8f + 9 + 16;
  EXPECT_FLOAT_EQ(view_->items[2].top, later);
  EXPECT_FLOAT_EQ(view_->items[3].top, later + h1 + 10 + 18);
  // The gaps shrink with the level: 18 stands above the second-level heading, 14 above the third,
  // with 9 and not 10 below the second.
  EXPECT_FLOAT_EQ(view_->items[4].top, later + h1 + 10 + 18 + 16 * 1.5f + 9 + 14);
  EXPECT_FLOAT_EQ(view_->documentHeight, view_->items[4].top + 14 * 1.5f + 6);
}

TEST_F(MdView, CodeBlockLinesAndRule) {
  Layout("```\na\nb\nc\n```\n\n---\n");
  ASSERT_EQ(view_->items.size(), 2u);
  const ZemMdLayoutItem& code = view_->items[0];
  EXPECT_EQ(code.kind, 2);
  // The stored code keeps its closing newline, and splitting at newlines therefore gives a fourth,
  // empty line that counts in the height.
  EXPECT_EQ(view_->blocks[0].code, L"a\nb\nc\n");
  EXPECT_EQ(code.lines.size(), 4u);  // the last one empty
  EXPECT_FLOAT_EQ(code.top, 16);
  // Padding of 12 above and below four lines of 18 gives 96, so the rule starts at 16 + 96 + 12 +
  // 12 = 136.
  EXPECT_FLOAT_EQ(code.height, 12 + 4 * 18 + 12);
  const ZemMdLayoutItem& rule = view_->items[1];
  EXPECT_EQ(rule.kind, 1);
  EXPECT_FLOAT_EQ(rule.top, code.top + code.height + 12 + 12);
  EXPECT_FLOAT_EQ(rule.height, 1);
  ZemRecordingReset();
  ZemMdViewPaint(view_, target_, 0, 0, 1, 0, 600);
  EXPECT_EQ(Count("FillRoundRect("), 1);
  EXPECT_EQ(Count("DrawRoundRect("), 1);
  EXPECT_EQ(Count("DrawTextLayout("), 4);
  // The second line is drawn at 16 + 12 + 18 = 46, behind 12 px of left padding.
  EXPECT_EQ(ZemRecordingCallsStartingWith("DrawTextLayout(")[1].find("(12,46)") != std::string::npos, true);
}

// A listing taller than the band is drawn as a figure cut a corner and a
// pixel beyond the band; one the band holds whole keeps its own figure.
TEST_F(MdView, ALongListingsFigureIsCutBeyondTheBand) {
  std::string doc = "```\n";
  for (int i = 0; i < 1000; ++i) doc += "line\n";
  Layout(doc + "```\n");
  const ZemMdLayoutItem& code = view_->items[0];
  // The closing newline again adds a line: 1001 lines of 18 and 24 of padding make 18042, which
  // puts the block's bottom at 18058.
  ASSERT_FLOAT_EQ(code.height, 12 + 1001 * 18 + 12);
  // Paints one band and returns the fill followed by the outline, as both must be cut to the same
  // figure.
  auto figures = [&](float top, float bottom) {
    ZemRecordingReset();
    ZemMdViewPaint(view_, target_, 0, 0, 1, top, bottom);
    std::vector<std::string> out = ZemRecordingCallsStartingWith("FillRoundRect(");
    for (const std::string& d : ZemRecordingCallsStartingWith("DrawRoundRect(")) out.push_back(d);
    return out;
  };
  // The cut lies 9 beyond the band, the corner of 5 plus 4, but not outside the block. For the
  // band from 18056 that would start at 18047 and leave 11 px, too little for two corners, so the
  // top is moved up to 18058 - 18 = 18040.
  struct Case {
    float top, bottom;
    const char* figure;
  } cases[] = {
      {5000, 5800, "[0,4991,600,5809] r5,5"},   // 5 + 4 beyond each side
      {0, 800, "[0,16,600,809] r5,5"},          // the block's own top
      {17500, 19000, "[0,17491,600,18058] r5,5"},  // its own bottom
      {0, 20000, "[0,16,600,18058] r5,5"},
      {18056, 19000, "[0,18040,600,18058] r5,5"},  // two corners tall at least
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.figure);
    const std::vector<std::string> drawn = figures(c.top, c.bottom);
    ASSERT_EQ(drawn.size(), 2u);
    for (const std::string& call : drawn) EXPECT_NE(call.find(c.figure), std::string::npos) << call;
  }
}

TEST_F(MdView, TableColumnsFillTheWidth) {
  const std::string longText(200, 'w');
  Layout("| " + longText + " | |\n|---|---|\n| a | |\n", 600);
  ASSERT_EQ(view_->items.size(), 1u);
  const ZemMdLayoutItem& t = view_->items[0];
  ASSERT_EQ(t.columnWidths.size(), 2u);
  // The long column gets a share of 0.55 and the empty one 0.14. Together that is 0.69, so both
  // are divided by it to fill the width: about 478.3 and 121.7 of 600.
  EXPECT_NEAR(t.columnWidths[0], 600 * 0.55f / 0.69f, 0.01);
  EXPECT_NEAR(t.columnWidths[1], 600 * 0.14f / 0.69f, 0.01);
  EXPECT_FLOAT_EQ(t.columnX[1], t.columnWidths[0]);
  ASSERT_EQ(t.rowTops.size(), 2u);
  EXPECT_FLOAT_EQ(t.cells[0][0].x, 9);
  EXPECT_FLOAT_EQ(t.cells[0][0].y, 7);
  ZemRecordingReset();
  // The band reaches to 1000 so that the whole table is painted; rows outside the band could
  // change the count.
  ZemMdViewPaint(view_, target_, 0, 0, 1, 0, 1000);
  // Header background, 3 column edges, 3 row edges.
  EXPECT_EQ(Count("FillRect("), 1 + 3 + 3);
}

// Rows of 12.5 px text are fractional tall; the table's fills still lie on
// whole pixels (the fast fill), the header ground ends where the strong rule
// starts and the column edges end with the bottom rule.
TEST_F(MdView, TableFillsLieOnWholePixels) {
  // Fractional origins and scales put the row edges between pixels in different ways.
  struct Case {
    float scale, top;
  } cases[] = {{1, 0}, {1, 10.25f}, {1.5f, 3.7f}, {1.25f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " top " << c.top);
    Layout("| a | b | c |\n|---|---|---|\n| one | two | three |\n| 4 | 5 | 6 |\n", 500, c.scale);
    const ZemMdLayoutItem& t = view_->items[0];
    ASSERT_EQ(t.rowTops.size(), 3u);
    // A guard on the fixture itself: if the row top were whole, the checks below would pass
    // without any rounding having been done.
    ASSERT_NE(t.rowTops[1], std::floor(t.rowTops[1])) << "the fixture wants a fractional row";
    ZemRecordingReset();
    ZemMdViewPaint(view_, target_, 0, c.top, c.scale, 0, 1000);
    std::vector<ZemRect> fills;
    for (const std::string& call : ZemRecordingCallsStartingWith("FillRect(")) {
      ZemRect r{};
      // The first argument of the call is skipped with %*, which sscanf leaves out of its count,
      // so four numbers read is full success.
      ASSERT_EQ(std::sscanf(call.c_str(), "FillRect(%*[^,],[%f,%f,%f,%f]", &r.left, &r.top, &r.right, &r.bottom), 4)
          << call;
      for (float v : {r.left, r.top, r.right, r.bottom}) EXPECT_EQ(v, std::floor(v)) << call;
      fills.push_back(r);
    }
    // Header ground, 4 column edges, 4 row rules (top, strong, between rows, bottom).
    ASSERT_EQ(fills.size(), 1u + 4 + 4);
    // Fills are indexed by paint order: 0 the header ground, 1 to 4 the column edges, 5 to 8 the
    // row rules. So 6 is the strong rule under the header and 8 the bottom one.
    EXPECT_EQ(fills[0].bottom, fills[6].top);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(fills[i].bottom, fills[8].bottom);
  }
}

TEST_F(MdView, ShortTableColumnsStillFillTheWidth) {
  Layout("| a | b | c |\n|---|---|---|\n| 1 | 2 | 3 |\n| 4 | 5 | 6 |\n", 400);
  const ZemMdLayoutItem& t = view_->items[0];
  float sum = 0;
  for (float w : t.columnWidths) sum += w;
  // One-letter cells need far less than 400, so the columns are stretched and not left at the
  // width of their text.
  EXPECT_NEAR(sum, 400, 0.01);
  EXPECT_EQ(t.rowTops.size(), 3u);
}

// The counts run on from the single reset, so an unchanged number means that the cache answered,
// and 2 turning into 4 means that both paragraphs were laid out again.
TEST_F(MdView, MeasureCachesUntilWidthScaleOrSkinChange) {
  ASSERT_TRUE(Parse("para one\n\npara two\n"));
  ZemRecordingReset();
  const float h = ZemMdViewMeasure(view_, target_, 500, 1);
  EXPECT_EQ(Count("CreateTextLayout("), 2);
  EXPECT_EQ(ZemMdViewMeasure(view_, target_, 500, 1), h);
  EXPECT_EQ(Count("CreateTextLayout("), 2);
  // Stands in for a change of skin: the view sees a new generation and drops what it made under
  // the old one.
  ++ZemPaletteGeneration;
  ZemMdViewMeasure(view_, target_, 500, 1);
  EXPECT_EQ(Count("CreateTextLayout("), 4);
  EXPECT_EQ(Count("CreateTextFormat("), 14);  // the skin change made the resources again
  EXPECT_GT(ZemMdViewMeasure(view_, target_, 500, 1.5f), h);
  // 39 px is too narrow to lay anything out. Like a missing view or target it gives a height of 0.
  EXPECT_EQ(ZemMdViewMeasure(view_, target_, 39, 1), 0);
  EXPECT_EQ(ZemMdViewMeasure(nullptr, target_, 500, 1), 0);
  EXPECT_EQ(ZemMdViewMeasure(view_, nullptr, 500, 1), 0);
}

TEST_F(MdView, PaintDrawsOnlyTheBand) {
  std::string doc;
  for (int i = 0; i < 50; ++i) doc += "para " + std::to_string(i) + "\n\n";
  Layout(doc);
  ZemRecordingReset();
  // A band with no height leaves no call at all, not even a clip.
  ZemMdViewPaint(view_, target_, 0, 0, 1, 100, 100);
  EXPECT_TRUE(ZemRecordingCalls().empty());
  // The band is in target coordinates, so with the origin at -300 it shows 300 to 400 of the
  // document. Paragraph 9 ends at 299 and is skipped; paragraph 13 starts at 397.4 and is drawn;
  // paragraph 14 starts at 427.2.
  ZemMdViewPaint(view_, target_, 0, -300, 1, 0, 100);
  // Items 10 + 29.8 k: those meeting 300..400 are 10, 11, 12 and 13.
  EXPECT_EQ(Count("DrawTextLayout("), 4);
  // The clip is pushed once for the whole band and popped once, so the target is left balanced.
  EXPECT_EQ(Count("PushClip("), 1);
  EXPECT_EQ(Count("PopClip("), 1);
  EXPECT_NE(ZemRecordingCallsStartingWith("PushClip(")[0].find("[0,0,600,100]"), std::string::npos);
}

TEST_F(MdView, ParseRefusalsLeaveTheDocument) {
  ASSERT_TRUE(Parse("keep"));
  // Empty or null input is turned away before the old document is touched, and "keep" survives.
  EXPECT_FALSE(ZemMdViewParse(view_, "", 0));
  EXPECT_FALSE(ZemMdViewParse(view_, nullptr, 4));
  EXPECT_FALSE(ZemMdViewParse(nullptr, "x", 1));
  EXPECT_EQ(view_->blocks.size(), 1u);
  // Here the parser did run. The old blocks are gone and false means that nothing is left to show;
  // a lone link definition gives the same answer.
  EXPECT_FALSE(Parse("<div>\nonly html\n</div>\n"));
  EXPECT_TRUE(view_->blocks.empty());
  EXPECT_FALSE(Parse("[a]: http://example.com\n"));
}

TEST_F(MdView, HostileDocumentsNeitherCrashNorLeak) {
  std::string oneLine(1 << 20, 'x');
  EXPECT_GT(Layout(oneLine), 0);
  std::string nested;
  // Each item is indented two spaces more than the one before, about 100 MB of text in total. It
  // tests deep nesting and sheer size together.
  for (int i = 0; i < 10000; ++i) nested += std::string(static_cast<size_t>(i) * 2, ' ') + "- n\n";
  ASSERT_TRUE(Parse(nested));
  ZemRecordingReset();
  EXPECT_GT(ZemMdViewMeasure(view_, target_, 600, 1), 0);
  ZemRecordingReset();
  ZemMdViewPaint(view_, target_, 0, 0, 1, 0, 600);
  std::string nul = "a";
  // The zero byte is appended as a char, because a string literal given to += would end at it.
  nul += '\0';
  nul += "b\n\n\xff\xfe\xc3 bad utf-8\n";
  EXPECT_GT(Layout(nul), 0);
  std::string wide = "|";
  std::string rule = "|";
  // The comma joins both appends into one loop body, so the header and its rule line get the same
  // 128 columns; with different counts it would not be a table.
  for (int i = 0; i < 128; ++i) wide += " c" + std::to_string(i) + " |", rule += "---|";
  Layout(wide + "\n" + rule + "\n" + wide + "\n");
  ASSERT_EQ(view_->items.size(), 1u);
  EXPECT_EQ(view_->items[0].columnWidths.size(), 128u);
  EXPECT_GT(Layout("&#12345678901234567890; tail"), 0);
  ZemRecordingReset();
  ZemMdViewPaint(view_, target_, 0, 0, 1, 0, 600);
  // Resources can be given back while the document stays. TearDown destroys the view afterwards,
  // so a second release has to find nothing.
  ZemMdViewReleaseResources(view_);
  EXPECT_EQ(view_->resourceTarget, nullptr);
}

TEST_F(MdView, ScaledLayout) {
  Layout("# H\n\n- item\n", 600, 1.5f);
  EXPECT_FLOAT_EQ(view_->items[0].top, 15);
  EXPECT_FLOAT_EQ(view_->items[1].indent, 27);
  EXPECT_FLOAT_EQ(view_->items[1].top, 15 + 30 * 1.45f + 15);
}

}  // namespace

TEST_F(MdView, ListMarkersAreMeasuredWithTheLayoutNotAtEachPaint) {
  Layout("1. first\n2. second\n\n- bullet\n");
  ZemRecordingReset();
  // Two paints over one layout: the markers are drawn from sizes stored by the measure.
  for (int i = 0; i < 2; ++i) ZemMdViewPaint(view_, target_, 100, 50, 1, 0, 600);
  EXPECT_EQ(Count("CreateTextLayout("), 0);
  EXPECT_EQ(Count("DrawText("), 6) << "three markers, twice";
  // A new layout (another width) measures them again, the same way.
  ZemMdViewMeasure(view_, target_, 300, 1);
  // No reset since the paints, which made no layouts, so this one comes from the new measure
  // alone.
  EXPECT_EQ(Count("CreateTextLayout(\"1.\""), 1);
  EXPECT_EQ(Count("CreateTextLayout(\"\xE2\x80\xA2\""), 1);
}
