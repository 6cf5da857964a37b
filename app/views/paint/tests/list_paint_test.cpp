// The list painter on the recording back end: the visible band and its row
// rectangles, the selection look, the header's sort chevron, an offset past
// the content, and the rows rectangle.
#include "app/shell/bridge/bridge.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_state.h"
#include "app/views/paint/cell_painters.h"
#include "app/views/paint/hover_trail.h"
#include "app/views/paint/list_paint.h"
#include "app/views/tests/fake_result.h"
#include "app/views/tests/views_fixture.h"

namespace {

ZemWindowDeviceResources g_res;
HWND g_hwnd = nullptr;
bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->resources = &g_res;
  return true;
}

class ListPaint : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ZemUseRecordingBackEnd();
    ZemDefaultPalette(&ZemCurrentPalette);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemListPaintTest";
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
    ZemRecordingReset();
  }
  void TearDown() override {
    ZemSetEngine(nullptr);
    ZemSearchWindowReleaseDeviceResources(&g_res);
    ZemFreeTextFormats();
    ZemSetDrawWindowSource(nullptr);
    DestroyWindow(g_hwnd);
    ViewsTest::TearDown();
  }
  static std::string Id(const void* h) {
    return h ? "#" + std::to_string(ZemRecordingId(static_cast<const ZemHandle*>(h)->native)) : "null";
  }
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
  ZemListPaintedRange(&first, &last);
  EXPECT_EQ(first, 0);
  // Rows of 34 from the list top 68: row 3 from 170 to 202 (a 2 px gap).
  EXPECT_EQ(last, static_cast<int>((ZemListVisibleHeight()) / 34));
  ZemSelectSingle(3);
  ZemRecordingReset();
  ZemListPaint();
  const auto outline = Calls("DrawRoundRect(", Id(g_res.paletteBrushes[kZemBrushAccent]));
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_NE(outline[0].find(",170,"), std::string::npos) << outline[0];
  EXPECT_NE(outline[0].find(",202] r9,9"), std::string::npos) << outline[0];
  // The selection gradient moved along the row, the accent bar inset 7.
  EXPECT_EQ(Calls("SetLinearStart(", Id(g_res.fadeGradient)).size(), 1u);
  const auto bar = Calls("FillRoundRect(", Id(g_res.verticalAccentGradient));
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_NE(bar[0].find(",177,"), std::string::npos) << bar[0];
  EXPECT_NE(bar[0].find(",195] r1.5,1.5"), std::string::npos) << bar[0];
}

TEST_F(ListPaint, AnOffsetPastTheContentPaintsTheLastRow) {
  w_->listView.verticalOffset = 1e7;
  ZemListPaint();
  int first = 0, last = 0;
  ZemListPaintedRange(&first, &last);
  EXPECT_EQ(first, 39);
  EXPECT_EQ(last, 39);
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
  EXPECT_EQ(first, -1);
  EXPECT_TRUE(Calls("FillRoundRect(", Id(g_res.paletteBrushes[kZemBrushBorderStrong])).empty());  // no thumb
  EXPECT_FALSE(ZemRecordingCallsStartingWith("DrawTextLayout(").empty());                           // titles
}

TEST_F(ListPaint, ThumbAndRowsRectangleWhileScrolling) {
  float top = 0, length = 0;
  double max = 0;
  ASSERT_TRUE(ZemListVThumb(&top, &length, &max));
  EXPECT_GE(length, 24);
  EXPECT_EQ(top, w_->layout.listScrollBarRect.top);
  const ZemRect rows = ZemListRowsRect();
  EXPECT_EQ(rows.right, w_->layout.listScrollBarRect.left);
  ZemListPaint();
  EXPECT_EQ(Calls("FillRoundRect(", Id(g_res.paletteBrushes[kZemBrushBorderStrong])).size(), 1u);
  // A view value outside 0..4 paints as the large icon view: no rows here.
  w_->view = 9;
  ZemRecordingReset();
  ZemListPaint();
  int first = 0, last = 0;
  ZemListPaintedRange(&first, &last);
  EXPECT_EQ(first, -1);
}

}  // namespace

namespace {

uint64_t g_now = 100000;

class HoverTrail : public ListPaint {
 protected:
  void SetUp() override {
    ListPaint::SetUp();
    ZemSetFrameTickSourceForTests([] { return g_now; });
    w_->hoverHighlight = true;
    w_->hoverTrail = true;
  }
  void TearDown() override {
    ZemSetFrameTickSourceForTests(nullptr);
    ZemFrameForget(w_);
    ListPaint::TearDown();
  }
};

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
  EXPECT_TRUE(ZemHoverTrailTick());
  g_now = 100000 + 280;
  EXPECT_FALSE(ZemHoverTrailTick());
  // The 17th entry drops the oldest.
  for (int r = 0; r < 17; ++r) ZemHoverTrailAdd(r, true);
  EXPECT_EQ(ZemFrameOf(w_)->hoverTrail.size(), 16u);
  EXPECT_EQ(ZemFrameOf(w_)->hoverTrail.front().row, 1);
  // The hovered row is full; without the afterimage setting the trail counts nothing.
  ZemFrameOf(w_)->hoveredRow = 20;
  ZemFrameOf(w_)->mouseInList = true;
  EXPECT_EQ(ZemRowHoverStrength(20), 1);
  w_->hoverTrail = false;
  EXPECT_EQ(ZemRowHoverStrength(3), 0);
  w_->hoverHighlight = false;
  EXPECT_EQ(ZemRowHoverStrength(20), 0);
}

TEST_F(HoverTrail, AHoveredSelectedRowShowsOnlyTheSelection) {
  ZemFrameOf(w_)->hoveredRow = 3;
  ZemFrameOf(w_)->mouseInList = true;
  ZemListPaint();
  const std::string hover = Id(ZemBrushForColor(ZemCurrentPalette[kZemRowHover]));
  EXPECT_EQ(Calls("FillRoundRect(", hover).size(), 1u);
  ZemSelectSingle(3);
  ZemRecordingReset();
  ZemListPaint();
  EXPECT_TRUE(Calls("FillRoundRect(", hover).empty());
  EXPECT_EQ(Calls("DrawRoundRect(", Id(g_res.paletteBrushes[kZemBrushAccent])).size(), 1u);
}

}  // namespace

namespace {

int64_t g_wall = 1773311400000;  // 2026-03-12 10:30 UTC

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
    want.a = base * c.alpha;
    const auto fills = Calls("FillRoundRect(", Id(ZemBrushForColor(want)));
    ASSERT_EQ(fills.size(), 1u) << c.age;
    // 15 high, centred 1 px low ((100 + 130 + 2) / 2 - 7.5), radius 8.
    EXPECT_NE(fills[0].find(",108.5,"), std::string::npos) << fills[0];
    EXPECT_NE(fills[0].find(",123.5] r8,8"), std::string::npos) << fills[0];
  }
}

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
    const auto fill = ZemRecordingCallsStartingWith("FillRoundRect(").back();
    char end[32];
    std::snprintf(end, sizeof end, "[20,%g,%g,", 140 - c.inset - c.thickness, 20 + 2 * c.thickness);
    EXPECT_NE(fill.find(end), std::string::npos) << fill;
  }
}

TEST_F(Cells, PaintedRowsUseTheCellPainters) {
  ZemListPaint();
  // The name column draws the row icons' request and the names; sizes come formatted.
  bool sized = false;
  for (const std::string& c : ZemRecordingCallsStartingWith("CreateTextLayout("))
    if (c.find("Byte") != std::string::npos || c.find("KB") != std::string::npos) sized = true;
  EXPECT_TRUE(sized);
}

}  // namespace
