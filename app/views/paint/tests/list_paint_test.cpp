// The list painter on the recording back end: the visible band and its row
// rectangles, the selection look, the header's sort chevron and a moving
// column, an offset past the content, cut rows, thumbs and the rubber band,
// the icon grid and its captions, snippet lines, and the empty states.
#include <algorithm>
#include <cstdio>

#include "app/core/bridge/bridge.h"
#include "app/searchbox/compile/submission.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_state.h"
#include "app/views/paint/cell_painters.h"
#include "app/views/paint/empty_state.h"
#include "app/views/paint/hover_trail.h"
#include "app/views/paint/list_mouse.h"
#include "app/views/paint/list_paint.h"
#include "app/views/tests/fake_result.h"
#include "app/views/tests/views_fixture.h"

namespace {

// Shared by the painters and the tests: Source hands it to the drawing code, and the tests look
// for its brushes by id in the recorded calls.
ZemWindowDeviceResources g_res;
HWND g_hwnd = nullptr;
// The draw-window callback. It reads g_hwnd at the time of the call, so each test's new window is
// picked up without registering again.
bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->resources = &g_res;
  return true;
}

// Paints a list of 40 fake rows into recorded calls instead of pixels. A test sets state on w_,
// paints, then checks the text of the calls; the derived fixtures add a clock, an image decoder,
// an empty result or groups.
class ListPaint : public ViewsTest {
 protected:
  // The recording back end is chosen before device resources exist, so those resources carry
  // recording ids. ZemCreateDeviceResources takes no window, so the window is created and Source
  // registered ahead of it.
  void SetUp() override {
    ViewsTest::SetUp();
    ZemUseRecordingBackEnd();
    ZemDefaultPalette(&ZemCurrentPalette);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemListPaintTest";
    // Runs again for each test in the process. Later registrations fail because the class already
    // exists, and the result is ignored since the first registration still serves.
    RegisterClassW(&wc);
    g_hwnd = CreateWindowExW(0, L"ZemListPaintTest", L"", WS_POPUP, 0, 0, 1000, 640, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ZemSetDrawWindowSource(Source);
    ZemCreateDeviceResources();
    fake_ = FakeResult::Rows(40);
    fake_.Install();
    ZemSetEngine(FakeResult::Engine());
    w_->result = FakeResult::Handle();
    w_->rowCount = 40;
    w_->view = kZemViewList;
    // Drops whatever the setup recorded, so a test counts just the calls of its own paints.
    ZemRecordingReset();
  }
  // Device resources and text formats go while the window still exists; the window source is
  // removed before the window is destroyed.
  void TearDown() override {
    ZemSetEngine(nullptr);
    ZemSearchWindowReleaseDeviceResources(&g_res);
    ZemFreeTextFormats();
    ZemSetDrawWindowSource(nullptr);
    DestroyWindow(g_hwnd);
    ViewsTest::TearDown();
  }
  // Turns a resource into the "#number" form used in the recorded calls. The pointer is cast to
  // ZemHandle, so it must be a resource that begins as one.
  static std::string Id(const void* h) {
    return h ? "#" + std::to_string(ZemRecordingId(static_cast<const ZemHandle*>(h)->native)) : "null";
  }
  // Picks the recorded calls of one kind that contain a piece of text, usually a brush id.
  // Recording order is kept, so indexes into the result follow the order of painting.
  static std::vector<std::string> Calls(const std::string& prefix, const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& c : ZemRecordingCallsStartingWith(prefix))
      if (c.find(part) != std::string::npos) out.push_back(c);
    return out;
  }
  FakeResult fake_;
};

TEST_F(ListPaint, VisibleBandAndRowRectangles) {
  ZemListPaint();
  int first = 0, last = 0;
  // The last row is the truncated quotient, so a row cut off at the bottom still counts: a height
  // of 532 would give 532 / 34 = 15.6, hence row 15.
  ZemListPaintedRange(&first, &last);
  EXPECT_EQ(first, 0);
  // Rows of 34 from the list top 68: row 3 from 170 to 202 (a 2 px gap).
  EXPECT_EQ(last, static_cast<int>((ZemListVisibleHeight()) / 34));
  ZemSelectSingle(3);
  // Without this reset the calls of the unselected paint above would be searched as well.
  ZemRecordingReset();
  ZemListPaint();
  const auto outline = Calls("DrawRoundRect(", Id(g_res.paletteBrushes[kZemBrushAccent]));
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_NE(outline[0].find(",170,"), std::string::npos) << outline[0];
  EXPECT_NE(outline[0].find(",202] r9,9"), std::string::npos) << outline[0];
  // The selection gradient moved along the row, the accent bar inset 7.
  EXPECT_EQ(Calls("SetLinearStart(", Id(g_res.fadeGradient)).size(), 1u);
  // Row 3 spans 170 to 202, so the inset of 7 at both ends puts the bar at 177 to 195.
  const auto bar = Calls("FillRoundRect(", Id(g_res.verticalAccentGradient));
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_NE(bar[0].find(",177,"), std::string::npos) << bar[0];
  EXPECT_NE(bar[0].find(",195] r1.5,1.5"), std::string::npos) << bar[0];
}

TEST_F(ListPaint, AnOffsetPastTheContentPaintsTheLastRow) {
  // 40 rows of 34 px are 1360 px high, so this offset lies far past them. The painted range is
  // held to the last index, 39, rather than left empty or out of bounds.
  w_->listView.verticalOffset = 1e7;
  ZemListPaint();
  int first = 0, last = 0;
  ZemListPaintedRange(&first, &last);
  EXPECT_EQ(first, 39);
  EXPECT_EQ(last, 39);
  // A negative offset is held at the other end: painting starts at row 0.
  w_->listView.verticalOffset = -50;
  ZemListPaint();
  ZemListPaintedRange(&first, &last);
  EXPECT_EQ(first, 0);
}

TEST_F(ListPaint, NoRowsPaintsOnlyTheHeader) {
  fake_ = FakeResult::Rows(0);
  fake_.Install();
  w_->rowCount = 0;
  ZemListPaint();
  int first = 0, last = 0;
  ZemListPaintedRange(&first, &last);
  // -1 is the first row reported when nothing was painted; row 0 would be a real row.
  EXPECT_EQ(first, -1);
  EXPECT_TRUE(Calls("FillRoundRect(", Id(g_res.paletteBrushes[kZemBrushBorderStrong])).empty());  // no thumb
  EXPECT_FALSE(ZemRecordingCallsStartingWith("DrawTextLayout(").empty());                           // titles
}

TEST_F(ListPaint, ThumbAndRowsRectangleWhileScrolling) {
  float top = 0, length = 0;
  double max = 0;
  ASSERT_TRUE(ZemListVThumb(&top, &length, &max));
  // The thumb never shrinks below 24 px, however long the list; at offset 0 it starts at the top
  // of its track.
  EXPECT_GE(length, 24);
  EXPECT_EQ(top, w_->layout.listScrollBarRect.top);
  // The rows end where the scroll bar begins, so this rectangle leaves the bar out.
  const ZemRect rows = ZemListRowsRect();
  EXPECT_EQ(rows.right, w_->layout.listScrollBarRect.left);
  ZemListPaint();
  EXPECT_EQ(Calls("FillRoundRect(", Id(g_res.paletteBrushes[kZemBrushBorderStrong])).size(), 1u);
  // A view value outside 0..4 paints as the geometry reads it: the list view.
  w_->view = 9;
  ZemRecordingReset();
  ZemListPaint();
  // Starting from -1 means a range that was not filled in cannot pass for row 0.
  int first = -1, last = -1;
  ZemListPaintedRange(&first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, static_cast<int>(ZemListVisibleHeight() / 34));
}

}  // namespace

namespace {

// The fake frame tick in milliseconds. It is a global because the lambda passed as tick source
// captures nothing; tests move it both forward and back.
uint64_t g_now = 100000;

// Adds a controllable tick and switches on both hover settings, so that the fading afterimage can
// be checked at exact ages.
class HoverTrail : public ListPaint {
 protected:
  void SetUp() override {
    ListPaint::SetUp();
    ZemSetFrameTickSourceForTests([] { return g_now; });
    w_->hoverHighlight = true;
    w_->hoverTrail = true;
  }
  // The trail and the hovered row live in the frame state looked up through w_, so that state is
  // dropped before the base fixture takes the window apart.
  void TearDown() override {
    ZemSetFrameTickSourceForTests(nullptr);
    ZemFrameForget(w_);
    ListPaint::TearDown();
  }
};

// The expected values fit b = 1 - age / 280, brought to twelfths: 140 ms gives 0.5, so 6/12; 100
// ms gives 0.643, times 12 is 7.7, so 8/12.
TEST_F(HoverTrail, FadesInTwelveStepsAndKeepsSixteen) {
  g_now = 100000;
  ZemHoverTrailAdd(5, true);
  ZemHoverTrailAdd(6, false);  // not over the list body: not kept
  g_now += 140;
  EXPECT_FLOAT_EQ(ZemRowHoverStrength(5), 6.0f / 12);
  EXPECT_EQ(ZemRowHoverStrength(6), 0);
  g_now = 100000 + 100;
  EXPECT_FLOAT_EQ(ZemRowHoverStrength(5), 8.0f / 12);
  g_now = 100000 + 272;  // b = 0.0286, at most 0.03
  EXPECT_EQ(ZemRowHoverStrength(5), 0);
  // At 272 ms the row already shows nothing, yet the tick still reports a live trail; it reports
  // the end at 280 ms.
  EXPECT_TRUE(ZemHoverTrailTick());
  g_now = 100000 + 280;
  EXPECT_FALSE(ZemHoverTrailTick());
  // The 17th entry drops the oldest.
  for (int r = 0; r < 17; ++r) ZemHoverTrailAdd(r, true);
  // Rows 0 to 16 went in, so row 0 fell out and row 1 is now the oldest, at the front.
  EXPECT_EQ(ZemFrameOf(w_)->hoverTrail.size(), 16u);
  EXPECT_EQ(ZemFrameOf(w_)->hoverTrail.front().row, 1);
  // The hovered row is full; without the afterimage setting the trail counts nothing.
  ZemFrameOf(w_)->hoveredRow = 20;
  ZemFrameOf(w_)->mouseInList = true;
  // Row 20 is not in the trail: its full strength comes from hoveredRow together with mouseInList.
  EXPECT_EQ(ZemRowHoverStrength(20), 1);
  // Row 3 was added at the current tick and would still be strong; the setting alone makes it
  // count as 0.
  w_->hoverTrail = false;
  EXPECT_EQ(ZemRowHoverStrength(3), 0);
  // The highlight setting overrules everything, even the row under the mouse.
  w_->hoverHighlight = false;
  EXPECT_EQ(ZemRowHoverStrength(20), 0);
}

TEST_F(HoverTrail, AHoveredSelectedRowShowsOnlyTheSelection) {
  ZemFrameOf(w_)->hoveredRow = 3;
  ZemFrameOf(w_)->mouseInList = true;
  ZemListPaint();
  // The brush is fetched by colour after the paint, so the comparison relies on one colour giving
  // the same brush each time.
  const std::string hover = Id(ZemBrushForColor(ZemCurrentPalette[kZemRowHover]));
  EXPECT_EQ(Calls("FillRoundRect(", hover).size(), 1u);
  // The hover state stays as it was. The selection must suppress the hover fill, not be painted
  // over it.
  ZemSelectSingle(3);
  ZemRecordingReset();
  ZemListPaint();
  EXPECT_TRUE(Calls("FillRoundRect(", hover).empty());
  EXPECT_EQ(Calls("DrawRoundRect(", Id(g_res.paletteBrushes[kZemBrushAccent])).size(), 1u);
}

}  // namespace

namespace {

// The fixed wall clock in milliseconds; the badge tests subtract ages from it.
int64_t g_wall = 1773311400000;  // 2026-03-12 10:30 UTC

// Pins the clock that the cell painters read, so that a badge's age does not depend on when the
// tests run.
class Cells : public ListPaint {
 protected:
  void SetUp() override {
    ListPaint::SetUp();
    ZemSetViewsClockForTests([] { return g_wall; });
  }
  void TearDown() override {
    ZemSetViewsClockForTests(nullptr);
    ListPaint::TearDown();
  }
};

// The opacity falls in a straight line over 90 days to a floor of 0.12: 45 days give 1 - 45 / 90 =
// 0.5, while 90 and 400 days both give 0.12. A time in the future, here five days ahead, also gets
// the floor.
TEST_F(Cells, TimeBadgeFadesWithAge) {
  const float base = ZemCurrentPalette[kZemTimeBadge].a;
  struct Case {
    int64_t age;
    float alpha;
  } cases[] = {{0, 1}, {45LL * 86400000, 0.5f}, {90LL * 86400000, 0.12f}, {400LL * 86400000, 0.12f},
               {-5LL * 86400000, 0.12f}};
  for (const Case& c : cases) {
    ZemRecordingReset();
    ZemDrawTimeBadge(L"刚刚", ZemRect{10, 100, 200, 130}, g_wall - c.age);
    ZemColor want = ZemCurrentPalette[kZemTimeBadge];
    // The age factor multiplies the palette's own alpha rather than replacing it.
    want.a = base * c.alpha;
    // The brush is looked up by the whole colour, alpha included, so a wrong fade finds no fill
    // and the count fails.
    const auto fills = Calls("FillRoundRect(", Id(ZemBrushForColor(want)));
    ASSERT_EQ(fills.size(), 1u) << c.age;
    // 15 high, centred 1 px low ((100 + 130 + 2) / 2 - 7.5), radius 8.
    EXPECT_NE(fills[0].find(",108.5,"), std::string::npos) << fills[0];
    EXPECT_NE(fills[0].find(",123.5] r8,8"), std::string::npos) << fills[0];
  }
}

// The bar hangs from the bottom of the cell, and its thickness and inset depend on the view. For a
// cell ending at 140 the track runs from 138 to 139 in the dense view, 134 to 136 in the list and
// 133 to 136 in the details.
TEST_F(Cells, UsageBarByViewAndColour) {
  ZemRowDetails d;
  d.totalBytes = 1000;
  d.usedPercent = 100;
  EXPECT_NEAR(ZemUsageColor(100).r, 239 / 255.0, 1e-6);
  EXPECT_NEAR(ZemUsageColor(100).g, 68 / 255.0, 1e-6);
  EXPECT_NEAR(ZemUsageColor(0).b, 246 / 255.0, 1e-6);
  struct Case {
    int view;
    bool rowViews;
    float thickness, inset;
  } cases[] = {{kZemViewDense, true, 1, 1}, {kZemViewList, true, 2, 4}, {kZemViewDetails, false, 3, 4}};
  for (const Case& c : cases) {
    w_->view = c.view;
    // An empty drive is the edge case here: without a minimum width its fill would vanish.
    d.usedPercent = 0;
    ZemRecordingReset();
    ZemDrawUsageBar(ZemRect{0, 100, 300, 140}, 20, 220, d, c.rowViews);
    const auto track = Calls("FillRoundRect(", Id(ZemBrushForColor(ZemCurrentPalette[kZemDriveTrack])));
    ASSERT_EQ(track.size(), 1u);
    char bar[64];
    std::snprintf(bar, sizeof bar, "[20,%g,220,%g]", 140 - c.inset - c.thickness, 140 - c.inset);
    EXPECT_NE(track[0].find(bar), std::string::npos) << track[0];
    // Three glow rings, then the fill at least twice the thickness at 0 %.
    EXPECT_EQ(ZemRecordingCallsStartingWith("FillRoundRect(").size(), 5u);
    // The fill is painted last, above the track and the glow, so it is taken from the back.
    const auto fill = ZemRecordingCallsStartingWith("FillRoundRect(").back();
    char end[32];
    // The minimum fill for the list view is 2 * 2 = 4 px, from 20 to 24. The text stops after the
    // right edge because the bottom is already covered by the track check.
    std::snprintf(end, sizeof end, "[20,%g,%g,", 140 - c.inset - c.thickness, 20 + 2 * c.thickness);
    EXPECT_NE(fill.find(end), std::string::npos) << fill;
  }
}

TEST_F(Cells, PaintedRowsUseTheCellPainters) {
  ZemListPaint();
  // The name column draws the row icons' request and the names; sizes come formatted.
  bool sized = false;
  // Recorded layouts contain their text, so a formatted size is recognised by its unit; the raw
  // number alone would not match.
  for (const std::string& c : ZemRecordingCallsStartingWith("CreateTextLayout("))
    if (c.find("Byte") != std::string::npos || c.find("KB") != std::string::npos) sized = true;
  EXPECT_TRUE(sized);
}

}  // namespace

namespace {

// Adds stub images and column geometry for the tests of what is painted above or beside the rows.
class Overlays : public ListPaint {
 protected:
  void SetUp() override {
    ListPaint::SetUp();
    // Each decode yields a new bitmap with no native image behind it, enough for DrawBitmap calls
    // to be recorded without real picture data.
    ZemSetViewsImageDecoder([](const void*, int32_t) -> ZemImageRef* { return new ZemBitmap(nullptr); });
  }
  void TearDown() override {
    // The cached images are released first, before the decoder is removed and the base fixture
    // frees the device resources.
    w_->listView.iconCache.clear();
    ZemSetViewsImageDecoder(nullptr);
    ListPaint::TearDown();
  }
  // The id of a palette colour with its alpha scaled, for overlays that are painted partly
  // transparent.
  static std::string Brush(int paletteIndex, float scale) {
    ZemColor c = ZemCurrentPalette[paletteIndex];
    c.a *= scale;
    return Id(ZemBrushForColor(c));
  }
  std::vector<float> xs_, ws_;
  // Fills xs_ and ws_ from the current list width and columns. A test calls it before reading
  // them; they do not follow later changes to the columns.
  void Layout() { ZemColumnLayout(w_->layout.listRect.right, true, &xs_, &ws_); }
};

TEST_F(Overlays, ACutSelectedRowIsGreyedOverItsSelection) {
  ZemSelectSingle(3);
  Fakes().cutRowSet = {3, 5};
  ZemListPaint();
  // The whole recording is walked, not a filtered part, because the order between two different
  // brushes is what matters.
  const std::vector<std::string>& all = ZemRecordingCalls();
  const std::string grey = Brush(kZemBg1, 0.55f);
  std::vector<size_t> greys;
  size_t selection = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].rfind("FillRoundRect(", 0) == 0 && all[i].find(grey) != std::string::npos) greys.push_back(i);
    if (all[i].rfind("FillRoundRect(", 0) == 0 && all[i].find(Id(g_res.fadeGradient)) != std::string::npos) selection = i;
  }
  ASSERT_EQ(greys.size(), 2u);
  // A later call covers an earlier one, so the grey has to come after the selection. Rows 3 and 5
  // start at 68 + 3 * 34 = 170 and 68 + 5 * 34 = 238.
  EXPECT_GT(greys[0], selection);
  EXPECT_NE(all[greys[0]].find(",170,"), std::string::npos) << all[greys[0]];
  EXPECT_NE(all[greys[1]].find(",238,"), std::string::npos) << all[greys[1]];
}

TEST_F(Overlays, SortChevronOnTheSortedColumn) {
  fake_.sortField = "文件大小";
  fake_.sortAscending = true;
  Layout();
  ZemListPaint();
  // The size column is the fifth visible one; the header runs from 40 to 68.
  const float c = xs_[4] + ws_[4] - 14;
  char a[96], b[96];
  // Two strokes form the chevron: up from the left foot to the apex, then down to the right foot.
  // It is 8 px wide, ends 6 px before the column's edge and is centred on 54, the middle of the
  // header.
  std::snprintf(a, sizeof a, "(%g,56.5),(%g,51.5)", c, c + 4);
  std::snprintf(b, sizeof b, "(%g,51.5),(%g,56.5)", c + 4, c + 8);
  const auto lines = Calls("DrawLine(", Id(g_res.paletteBrushes[kZemBrushAccent]));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(a), std::string::npos) << lines[0] << " " << a;
  EXPECT_NE(lines[1].find(b), std::string::npos) << lines[1];
  EXPECT_NE(lines[0].find(",1.6,"), std::string::npos) << lines[0];
  // Descending: the apex below.
  fake_.sortAscending = false;
  ZemRecordingReset();
  ZemListPaint();
  const auto down = Calls("DrawLine(", Id(g_res.paletteBrushes[kZemBrushAccent]));
  ASSERT_EQ(down.size(), 2u);
  std::snprintf(a, sizeof a, "(%g,51.5),(%g,56.5)", c, c + 4);
  EXPECT_NE(down[0].find(a), std::string::npos) << down[0];
}

// The drag is set up directly in the press state, without the mouse handlers, so the painter is
// tested alone.
TEST_F(Overlays, AMovingColumnShowsItsGhostAndTheDropMarker) {
  Layout();
  ZemListPress& p = ZemListPressState();
  // The press state is shared by all tests in the process, so it starts from defaults here and is
  // put back at the end.
  p = ZemListPress();
  p.headerPressed = p.headerDragging = true;
  p.dragSource = 0;
  p.dropTarget = 3;
  p.dragStartX = 50;
  p.dragX = 80;
  ZemListPaint();
  char ghost[64], marker[64];
  // The ghost is the dragged title moved by dragX - dragStartX = 80 - 50 = 30 px, at its full
  // column width.
  std::snprintf(ghost, sizeof ghost, "[%g,40,%g,68] r6,6", xs_[0] + 30, xs_[0] + 30 + ws_[0]);
  // The marker is 3 px wide, stands just left of the target column and keeps 4 px from the
  // header's top and bottom.
  std::snprintf(marker, sizeof marker, "[%g,44,%g,64] r1.5,1.5", xs_[3] - 4, xs_[3] - 1);
  const auto fills = Calls("FillRoundRect(", Brush(kZemBg1, 0.7f));
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_NE(fills[0].find(ghost), std::string::npos) << fills[0] << " " << ghost;
  EXPECT_EQ(Calls("DrawRoundRect(", Brush(kZemBorderStrong, 0.7f)).size(), 1u);
  const auto marks = Calls("FillRoundRect(", Id(g_res.paletteBrushes[kZemBrushAccent]));
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_NE(marks[0].find(marker), std::string::npos) << marks[0];
  p = ZemListPress();
}

TEST_F(Overlays, ThumbsAndTheSelectionBox) {
  w_->listView.hoveredBarPart = 1;
  w_->listView.boxArmed = w_->listView.boxMoved = true;
  const float box[4] = {100, 120, 300, 900};  // clipped to the rows rectangle
  std::copy(box, box + 4, w_->listView.boxRect);
  ZemListPaint();
  EXPECT_EQ(Calls("FillRoundRect(", Id(g_res.paletteBrushes[kZemBrushTextFaint])).size(), 1u);  // hovered thumb
  ZemColor soft = ZemCurrentPalette[kZemAccentSoft];
  // The box uses twice the soft accent's alpha, kept within 0.3 to 0.55: an alpha of 0.1 would be
  // raised to 0.3, and 0.2 would give 0.4.
  soft.a = std::clamp(2 * soft.a, 0.3f, 0.55f);
  const auto fill = Calls("FillRoundRect(", Id(ZemBrushForColor(soft)));
  ASSERT_EQ(fill.size(), 1u);
  const ZemRect rows = ZemListRowsRect();
  char want[64];
  std::snprintf(want, sizeof want, "[100,120,300,%g] r2,2", rows.bottom);
  EXPECT_NE(fill[0].find(want), std::string::npos) << fill[0];
  // The horizontal thumb once the columns overflow.
  for (int i = 0; i < w_->listColumns.count; ++i) w_->listColumns.columns[i].width = 400;
  // With the hover gone both thumbs use the same brush, so two fills mean one vertical and one
  // horizontal thumb.
  w_->listView.hoveredBarPart = 0;
  ZemRecordingReset();
  ZemListPaint();
  EXPECT_EQ(Calls("FillRoundRect(", Id(g_res.paletteBrushes[kZemBrushBorderStrong])).size(), 2u);
}

TEST_F(Overlays, TheIconGridPaintsCellsIconsAndCaptions) {
  w_->view = kZemViewLarge;
  ZemListPaint();
  // 1000 px: (983 - 18) / 140 = 6 per line; lines of 142 from 68: 532 px show lines 0..3.
  int first = 0, last = 0;
  ZemListPaintedRange(&first, &last);
  EXPECT_EQ(first, 0);
  // 532 / 142 = 3.7, so the fourth line is cut but still painted: 4 lines of 6 cells are indexes 0
  // to 23.
  EXPECT_EQ(last, 23);
  const auto icons = ZemRecordingCallsStartingWith("DrawBitmap(");
  EXPECT_EQ(icons.size(), 24u);
  // Cell 7 (line 1, column 1): box 80 from y 68 + 142 + 10, icon 72 centred in it.
  EXPECT_NE(icons[7].find("[186,224,258,296]"), std::string::npos) << icons[7];
  ZemSelectSingle(7);
  ZemRecordingReset();
  ZemListPaint();
  const auto outline = Calls("DrawRoundRect(", Id(g_res.paletteBrushes[kZemBrushAccent]));
  ASSERT_EQ(outline.size(), 1u);
  // Cell 7 is 140 wide and starts one cell after the left margin of 12, at 152; its top is 68 +
  // 142 = 210. The outline takes the whole cell, including the caption.
  EXPECT_NE(outline[0].find("[152,210,292,352] r10,10"), std::string::npos) << outline[0];
  // The check for an empty list keeps back() off an empty vector; the comparison then fails
  // cleanly instead.
  EXPECT_EQ(fake_.iconTags.empty() ? std::string() : fake_.iconTags.back().substr(0, 5), "grid:");
}

TEST_F(Overlays, IconCaptionKeepsASurrogatePairWhole) {
  // The recording measure gives each UTF-16 unit the same width: find a width
  // that splits between the emoji's halves.
  const std::wstring text = L"图片\U0001F600名称";
  const float unit = ZemMeasureTextWidth(L"图", ZemFmtCenter);
  // 3.5 units have room for three UTF-16 units: the two characters and the first half of the
  // emoji. The break has to move back to before the emoji.
  ZemDrawIconCaption(text, ZemRect{0, 0, unit * 3.5f, 40});
  bool first = false, second = false, broken = false;
  for (const std::string& c : ZemRecordingCalls()) {
    const bool drawn = c.rfind("DrawText(", 0) == 0;
    if (!drawn && c.rfind("CreateTextLayout(", 0) != 0) continue;
    // The quotes on both sides demand that the first line holds exactly these two characters.
    if (drawn && c.find("\"图片\"") != std::string::npos) first = true;
    if (c.find("\"\xF0\x9F\x98\x80") != std::string::npos) second = true;
    // These bytes are U+FFFD in UTF-8, the replacement character that stands for half a surrogate
    // pair after conversion.
    if (drawn && c.find("\xEF\xBF\xBD") != std::string::npos) broken = true;  // a lone half
  }
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_FALSE(broken);
}

// The snippet has 200 characters: 150 plain, the first match of 4, then 46 with a second match of
// 2 inside. Too long for 300 px, it is cut on both sides around the first match.
TEST_F(Overlays, SnippetFitAroundTheFirstMatch) {
  ZemRowDetails d;
  std::wstring before(150, L'a'), match(4, L'M'), after(46, L'b');
  after.replace(10, 2, L"MM");
  d.snippetRuns = {ZemTextRun{before, false}, ZemTextRun{match, true}, ZemTextRun{after.substr(0, 10), false},
                   ZemTextRun{L"MM", true}, ZemTextRun{after.substr(12), false}};
  ZemFitSnippetLine(d, 300);
  const auto& p = d.snippetLayout.pieces;
  // Ellipsis, text before, first match, text after, ellipsis. The three runs after the match are
  // merged into one plain piece.
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].text, L"\u2026");
  EXPECT_FALSE(p[1].highlighted);
  EXPECT_EQ(p[2], (ZemTextRun{match, true}));
  EXPECT_FALSE(p[3].highlighted);  // the second match stays plain
  EXPECT_NE(p[3].text.find(L"MM"), std::wstring::npos);
  EXPECT_EQ(p[4].text, L"\u2026");
  // The two ellipses are left out of the sum, so the limit is checked for the text between them.
  float width = 0;
  for (const ZemTextRun& r : p)
    if (r.text != L"\u2026") width += r.width;
  EXPECT_LE(width, 300);
  // A short snippet is kept as it is.
  ZemRowDetails s;
  s.snippetRuns = {ZemTextRun{L"ab", false}, ZemTextRun{L"c", true}};
  ZemFitSnippetLine(s, 300);
  EXPECT_EQ(s.snippetLayout.pieces, s.snippetRuns);
}

TEST_F(Overlays, TheLineLabelGivesWayToANarrowSnippet) {
  ZemRowDetails d;
  d.snippetRuns = {ZemTextRun{L"text", false}};
  d.snippetLine = 12;
  const std::wstring label = ZemFormat(ZemTr(L"片段.行号"), L"12");
  // The 10 px added to the measured text belong to the label and are part of what it takes from
  // the snippet.
  const float labelWidth = ZemMeasureTextWidth(label.c_str(), ZemFmtSmall) + 10;
  // The label sits 8 px in; the text starts after it.
  ZemPaintSnippetLine(ZemRect{0, 100, 400, 122}, 20, d);
  EXPECT_EQ(d.snippetLabel, label);
  EXPECT_FLOAT_EQ(d.snippetLayout.width, 400 - (8 + labelWidth));
  // Less than 40 px would be left after the label: no label, the text from the original x.
  ZemRowDetails n = d;
  // n begins as a copy that already holds the layout for 400 px. Setting the width to -1 makes
  // sure the value checked below comes from this paint.
  n.snippetLayout.width = -1;
  // 39 px would remain after the label, one below the limit of 40.
  const float right = 8 + labelWidth + 39;
  ZemPaintSnippetLine(ZemRect{0, 100, right, 122}, 20, n);
  EXPECT_FLOAT_EQ(n.snippetLayout.width, right - 20);
}

// An empty result, plus two message templates put into language tables 0 and 2, so that the mode
// and the category appear as placeholders of known text.
class EmptyStates : public ListPaint {
 protected:
  void SetUp() override {
    ListPaint::SetUp();
    fake_ = FakeResult::Rows(0);
    fake_.Install();
    w_->rowCount = 0;
    for (int i : {0, 2}) {
      ZemLanguageTables()[i][L"列表.空态无匹配模式"] = L"{0} 模式下没有结果";
      ZemLanguageTables()[i][L"列表.空态无匹配模式分类"] = L"{0} 模式下「{1}」中没有结果";
    }
  }
  // The language tables outlive the test, so the added templates are erased again.
  void TearDown() override {
    for (int i : {0, 2}) {
      ZemLanguageTables()[i].erase(L"列表.空态无匹配模式");
      ZemLanguageTables()[i].erase(L"列表.空态无匹配模式分类");
    }
    ListPaint::TearDown();
  }
  // Looks for the text as one whole recorded string. The quotes rule out a partial match, so a
  // highlighted word is found only if it was drawn as a run of its own.
  bool Shown(const std::wstring& text) {
    for (const std::string& c : ZemRecordingCalls())
      if ((c.rfind("CreateTextLayout(", 0) == 0 || c.rfind("DrawText(", 0) == 0) &&
          c.find("\"" + ZemWideToUtf8(text) + "\"") != std::string::npos)
        return true;
    return false;
  }
};

// The engine's state comes first: while the database loads, the typed "abc" does not matter. Then
// a running scan, then a non-empty box without results, and last the prompt for the mode, where
// the unknown mode 9 gets the title of mode 0.
TEST_F(EmptyStates, TextsByEngineStateBoxAndMode) {
  struct Case {
    int engineState;
    bool scanning;
    std::wstring box;
    int mode;
    std::wstring title, subtitlePart;
  } cases[] = {
      {1, false, L"abc", 0, ZemTr(L"状态栏.正在加载数据库"), L""},
      {0, true, L"", 0, ZemFormat(ZemTr(L"列表.空态正在扫描"), L"C"), ZemTr(L"状态栏.正在建立索引")},
      {0, false, L"x", 2, ZemTr(L"列表.空态未找到"), L"SQL"},
      {0, false, L"", 4, ZemTr(L"列表.空态输入语句"), ZemTr(L"列表.空态欢迎语")},
      {0, false, L"", 0, ZemTr(L"列表.空态输入关键词"), ZemTr(L"列表.空态欢迎语")},
      {0, false, L"", 9, ZemTr(L"列表.空态输入关键词"), L""},
  };
  Fakes().scanDrive = L"C";
  for (const Case& c : cases) {
    fake_.engineState = c.engineState;
    fake_.scanning = c.scanning;
    w_->boxText = c.box;
    w_->searchMode = c.mode;
    ZemRecordingReset();
    ZemListPaint();
    EXPECT_TRUE(Shown(c.title)) << ZemWideToUtf8(c.title);
    // An empty part means that the subtitle is not checked, not that there is none.
    if (!c.subtitlePart.empty()) {
      EXPECT_TRUE(Shown(c.subtitlePart)) << ZemWideToUtf8(c.subtitlePart);
    }
    // The picture: a glow and the folder's outline.
    EXPECT_EQ(ZemRecordingCallsStartingWith("FillEllipse(").size(), 1u);
    EXPECT_EQ(ZemRecordingCallsStartingWith("DrawEllipse(").size(), 1u);
  }
  // While loading nothing but the picture and the title.
  fake_.engineState = 1;
  ZemRecordingReset();
  ZemListPaint();
  EXPECT_FALSE(Shown(ZemTr(L"列表.空态欢迎语")));
}

TEST_F(EmptyStates, ACategoryIsNamedBesideTheMode) {
  // The names sit in a shared list and selectedFilter is an index into it, so 1 is the picture
  // category. The list is cleared again at the end.
  ZemFilterNames() = {L"全部", L"图片"};
  w_->selectedFilter = 1;
  w_->searchMode = 2;
  w_->boxText = L"x";
  ZemListPaint();
  EXPECT_TRUE(Shown(L"SQL"));
  EXPECT_TRUE(Shown(L"图片"));
  EXPECT_TRUE(Shown(ZemTr(L"列表.空态切换分类")));
  ZemFilterNames().clear();
}

// Values put into a template become highlighted runs and the text around them plain ones. A number
// without a value, such as {2} with two values, and an unclosed brace stay as literal text; an
// empty template gives no runs.
TEST_F(EmptyStates, TemplateRuns) {
  const std::wstring two[2] = {L"SQL", L"图片"};
  EXPECT_EQ(ZemSplitTemplateRuns(L"无匹配{0}和{1}", two, 2),
            (std::vector<ZemTextRun>{{L"无匹配", false}, {L"SQL", true}, {L"和", false}, {L"图片", true}}));
  EXPECT_EQ(ZemSplitTemplateRuns(L"{2}", two, 2), (std::vector<ZemTextRun>{{L"{2}", false}}));
  EXPECT_EQ(ZemSplitTemplateRuns(L"a{0", two, 2), (std::vector<ZemTextRun>{{L"a{0", false}}));
  EXPECT_TRUE(ZemSplitTemplateRuns(L"", two, 2).empty());
}

TEST_F(EmptyStates, TheScanProgressLine) {
  fake_.scanning = true;
  Fakes().scanDrive = L"C";
  Fakes().scanDone = 42;
  Fakes().scanTotal = 100;
  ZemListPaint();
  EXPECT_TRUE(Shown(L"C \u00B7 42%"));
  const ZemRectF& l = w_->layout.listRect;
  // The empty state is centred across the list and sits 38 % of the way down; the bar is placed
  // relative to this point.
  const float cx = l.left + 0.5f * (l.right - l.left), cy = l.top + 0.38f * (l.bottom - l.top);
  const auto bar = Calls("FillRoundRect(", Id(g_res.horizontalAccentGradient));
  ASSERT_EQ(bar.size(), 1u);
  char want[64];
  // The track is 260 px wide and the fill 260 * 0.42 = 109.2. In a list from 0 to 1000 the fill
  // would run from 370 to 479.2.
  std::snprintf(want, sizeof want, "[%g,%g,%g,%g]", cx - 130, cy + 132, cx - 130 + 260 * 0.42f, cy + 136);
  EXPECT_NE(bar[0].find(want), std::string::npos) << bar[0] << " " << want;
  // A reported total of 0: no line and no bar.
  Fakes().scanTotal = 0;
  ZemRecordingReset();
  ZemListPaint();
  // scanDone is still 42, so the zero total alone hides the progress; no percentage can be formed
  // from it.
  EXPECT_TRUE(Calls("FillRoundRect(", Id(g_res.horizontalAccentGradient)).empty());
  EXPECT_FALSE(Shown(L"C \u00B7 0%"));
}

}  // namespace

namespace {

// Replaces the flat rows with three groups of two members each, with sums 1000, 2000 and 3000, so
// that group rows are painted.
class TreePaint : public Overlays {
 protected:
  void SetUp() override {
    Overlays::SetUp();
    tree_ = FakeResult();
    for (int g = 0; g < 3; ++g) {
      FakeResult::Group group;
      group.key = "k" + std::to_string(g);
      group.sum = 1000 * (g + 1);
      group.members = {100 * (g + 1), 100 * (g + 1) + 1};
      tree_.groups.push_back(group);
    }
    // The grouped result has to be installed before the two refreshes, which read it to set up the
    // groups and the statistics column.
    tree_.InstallAggregate();
    ZemAggregateRefresh();
    ZemStatsColumnRefresh();
  }
  FakeResult tree_;
};

TEST_F(TreePaint, ShareBarsAskForTheTotalOnce) {
  ZemListPaint();
  const auto bars = Calls("FillRoundRect(", Id(g_res.paletteBrushes[kZemBrushAccent]));
  // One bar for each group row. Nothing is selected or dragged, so no other fill uses the accent
  // brush here.
  EXPECT_EQ(bars.size(), 3u);
  // The count after the first paint. The second must not raise it, which shows that the total is
  // kept between paints instead of being asked of the engine again.
  const int sums = EngineCallCounts()["result_GetSQLGroupSum"];
  ZemRecordingReset();
  ZemListPaint();
  EXPECT_EQ(EngineCallCounts()["result_GetSQLGroupSum"], sums);
  EXPECT_EQ(Calls("FillRoundRect(", Id(g_res.paletteBrushes[kZemBrushAccent])).size(), 3u);
}

TEST_F(TreePaint, TheChevronFollowsTheLocalSort) {
  // Taken after the setup added the statistics column, so xs_ and ws_ line up index by index with
  // the columns read next.
  Layout();
  const std::vector<ZemColumnDef*> columns = ZemVisibleColumns(true);
  // Finds the column that carries the chevron by the x where its first stroke starts, 14 px before
  // the column's right edge. Any number of strokes other than two counts as no chevron.
  auto chevronAt = [&]() {
    const auto lines = Calls("DrawLine(", Id(g_res.paletteBrushes[kZemBrushAccent]));
    if (lines.size() != 2) return std::string("none");
    for (size_t i = 0; i < columns.size(); ++i) {
      char at[32];
      std::snprintf(at, sizeof at, "(%g,", xs_[i] + ws_[i] - 14);
      if (lines[0].find(at) != std::string::npos) return columns[i]->fieldKey;
    }
    return std::string("elsewhere");
  };
  fake_.sortField = "修改时间";  // the result's order does not count here
  tree_.sortField = "修改时间";
  ZemListPaint();
  EXPECT_EQ(chevronAt(), "none");
  // Kind 2 orders the groups by size and kind 1, below, by the statistics value; the chevron
  // follows this local setting alone.
  w_->listView.aggregate.groupSortKind = 2;
  ZemRecordingReset();
  ZemListPaint();
  EXPECT_EQ(chevronAt(), "文件大小");
  w_->listView.aggregate.groupSortKind = 1;
  ZemRecordingReset();
  ZemListPaint();
  EXPECT_EQ(chevronAt(), "统计结果");
}

}  // namespace
