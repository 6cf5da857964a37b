// The group statistics: the metric choice, slices with and without the rest,
// the pie's hit test and drawing, the layout of tabs, pie and legend (wide and
// narrow, at scale 1 and 1.5), the hover strip, the highlight's animation and
// its sync with the pointer, and what the pane's hit test and clicks do with them.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "app/preview/chart/group_stats.h"
#include "app/preview/input/pane_mouse.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/tests/preview_fixture.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"

namespace {

// Puts hand-made group values into the window's aggregate state, paints the pane into a recorder,
// and checks the drawn calls and the chart state that painting leaves in the preview state.
// Painting must come before the hit tests on the pane, because those read the tab, pie and legend
// rectangles of the last paint. The hit test in turn leaves the hovered group, which the hover
// sync and the clicks act on. Time comes from this variable alone, so an animation step is as long
// as the test makes it.
uint64_t g_now = 0;
uint64_t Now() { return g_now; }

// Maps translation keys to the English the tests look for. "{0}" takes the number of groups, so
// three groups read "3 groups".
const std::pair<const wchar_t*, const wchar_t*> kTexts[] = {
    {L"预览.按文件数", L"Files"}, {L"预览.按目录数", L"Dirs"}, {L"预览.按空间", L"Space"},
    {L"预览.按空文件", L"Empty"}, {L"预览.包含其他", L"Rest"}, {L"预览.其他", L"Others"},
    {L"预览.未进前十", L"not in top ten"}, {L"预览.共N组", L"{0} groups"},
};

class GroupStats : public RecordingPaintTest {
 protected:
  void SetUp() override {
    RecordingPaintTest::SetUp();
    // The texts go into each language's table, so the tests don't depend on the current language.
    for (int l = 0; l < kZemLanguageCount; ++l)
      for (const auto& [key, text] : kTexts) ZemLanguageTables()[l][key] = text;
    // Set afresh for each test, since an earlier one may have moved the clock on.
    g_now = 5000;
    ZemSetPreviewTicksForTests(Now);
    Fakes().aggregate = true;
    // The pane is 400 wide. With 16 off each side its content runs from 616 to 984, the edges the
    // layout test expects.
    Pane(600, 0, 1000, 600);
    w_->layout.statusBarRect = ZemRectF{0, 600, 1000, 624};
    // The list fills the left side, so the hover tests' points at x 50 fall on list rows and not
    // in the pane.
    w_->layout.listRect = ZemRectF{0, 40, 596, 600};
  }
  void TearDown() override {
    ZemSetPreviewTicksForTests(nullptr);
    // The tables outlive the test, so the added keys are taken out again.
    for (int l = 0; l < kZemLanguageCount; ++l)
      for (const auto& [key, text] : kTexts) ZemLanguageTables()[l].erase(key);
    RecordingPaintTest::TearDown();
  }
  // Groups with these values in metric m (0 when not given); the top list as the engine orders it.
  void Groups(const std::vector<int64_t>& values, int m = 0) {
    ZemAggregateState& a = w_->listView.aggregate;
    a.groupCount = static_cast<int32_t>(values.size());
    ZemAggChartData& d = a.chart;
    // A valid chart is used as it stands; with false the slices would ask for a build and go past
    // these values.
    d.valid = true;
    d.groupCount = a.groupCount;
    // Only metric m becomes available. Flags set by earlier calls stay, so a test can switch on
    // further metrics by hand.
    d.have[m] = true;
    d.values[m] = values;
    // The total covers all the groups, not just the top list, because the rest slice is the total
    // less the groups shown. The 64-bit start value keeps the whole sum in 64 bits.
    d.total[m] = std::accumulate(values.begin(), values.end(), int64_t{0});
    std::vector<int32_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so equal values keep the order of their group numbers: twelve ones give the top list
    // 0 to 9.
    std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) { return values[x] > values[y]; });
    d.topCount[m] = std::min<int32_t>(kZemChartTop, a.groupCount);
    // The labels read "g0", while the fake's key text reads "group 0", so a test can tell which of
    // the two a drawn name came from.
    for (int i = 0; i < d.topCount[m]; ++i)
      d.top[m][i] = ZemAggChartTop{order[i], values[order[i]], L"g" + std::to_wstring(order[i])};
  }
  ZemChartSlices Slices(int m, int limit) {
    ZemChartSlices s;
    ZemGroupChartSlices(m, limit, &s);
    return s;
  }
};

TEST_F(GroupStats, SlicesTakeTheTopListAndTheRestWhenAsked) {
  Groups({30, 20, 10});
  // A limit of 11 leaves room for ten groups and the rest.
  ZemChartSlices s = Slices(0, 11);
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.total, 60);
  P()->chartIncludeRest = true;
  EXPECT_EQ(Slices(0, 11).count, 3) << "every group is in the top list: no rest";

  std::vector<int64_t> fifty(50);
  for (int i = 0; i < 50; ++i) fifty[i] = 100 - i;  // total 3775, top ten 955
  Groups(fifty);
  // The rest is still switched on from above. It comes last and carries group -1, as no single
  // group stands behind it.
  s = Slices(0, 11);
  ASSERT_EQ(s.count, 11);
  EXPECT_EQ(s.slices[10].group, -1);
  EXPECT_EQ(s.slices[10].value, 3775 - 955);
  EXPECT_EQ(s.total, 3775);
  // The limit counts the rest too: 100 and 99 stay, and 3775 - 199 = 3576 goes into the rest.
  s = Slices(0, 3);
  EXPECT_EQ(s.count, 3) << "two groups and the rest";
  EXPECT_EQ(s.slices[2].value, 3775 - 199);
  P()->chartIncludeRest = false;
  // Without the rest the limit of 11 isn't reached, because the top list ends at ten. The total
  // shrinks to the sum of the slices, so their angles still make a full circle.
  s = Slices(0, 11);
  EXPECT_EQ(s.count, 10);
  EXPECT_EQ(s.total, 955) << "the slices fill the pie";

  // No slices: a limit below 2, an unavailable metric, no groups.
  EXPECT_EQ(Slices(0, 1).count, 0);
  EXPECT_EQ(Slices(1, 11).count, 0);
  EXPECT_EQ(Slices(-1, 11).count, 0);
  Groups({});
  EXPECT_EQ(Slices(0, 11).count, 0);
  // Not built: built on the way.
  w_->listView.aggregate.chart.valid = false;
  // A count of exactly one also shows that the calls above did not rebuild a chart that was valid.
  Slices(0, 11);
  EXPECT_EQ(Fakes().Count("ZemAggChartBuild"), 1);
}

TEST_F(GroupStats, MetricChoice) {
  Groups({5, 3});
  ZemAggChartData& d = w_->listView.aggregate.chart;
  // Metrics 0 and 2 are available throughout; metric 3 comes and goes with the case.
  d.have[2] = true;
  struct Case {
    int32_t chosen;
    bool bySize;
    bool have3;
    int32_t metric;
  } cases[] = {
      {-1, false, false, 0}, {-1, true, false, 2}, {0, true, false, 0},
      {3, false, false, 0},  // chosen but unavailable: the first available
      {3, false, true, 3},
  };
  // A chosen metric of -1 means no choice: a list ordered by size then gives metric 2, otherwise
  // the first available one. An explicit choice wins over the order, as the third case shows.
  for (const Case& c : cases) {
    P()->chartMetric = c.chosen;
    Fakes().ordersBySize = c.bySize;
    d.have[3] = c.have3;
    // With a group capsule in the chain the fake's flag answers whether the list is ordered by
    // size.
    w_->chain.capsules = {ZemCapsule()};
    w_->chain.capsules[0].dim = 17;
    w_->chain.capsules[0].value = L"x";
    EXPECT_EQ(ZemGroupChartMetric(), c.metric) << c.chosen << " " << c.bySize;
  }
  // Without a group capsule an SQL capsule's ORDER BY decides.
  const std::pair<const wchar_t*, bool> sql[] = {
      {L"select Ext, sum(size) from alltable group by Ext order by sum(size) desc", true},
      {L"SELECT Ext, SUM(Size) FROM alltable GROUP BY Ext ORDER BY COUNT(*)", false},
      {L"SELECT Ext, AVG(SIZE) FROM alltable GROUP BY Ext ORDER BY AVG(SIZE)", true},
      {L"SELECT SUM(SIZE) FROM alltable", false},
  };
  // Only the ORDER BY counts, in upper or lower case. The second query sums sizes but orders by
  // COUNT(*), and the last has no ORDER BY, so both give false.
  for (const auto& [text, bySize] : sql) {
    w_->chain.capsules = {ZemCapsule()};
    w_->chain.capsules[0].dim = 14;
    w_->chain.capsules[0].value = text;
    EXPECT_EQ(ZemAggregateOrdersBySize(), bySize) << ZemWideToUtf8(text);
  }
  // d refers to the window's own chart, so this clears its availability flags. It is marked valid
  // again so that the empty chart is taken as it is.
  d = ZemAggChartData();
  d.valid = true;
  EXPECT_EQ(ZemGroupChartMetric(), -1) << "nothing available";
}

TEST_F(GroupStats, PieHitTestRunsClockwiseFromTheTop) {
  Groups({30, 10});  // group 0 takes 270 degrees from the top, group 1 the last quarter
  const ZemChartSlices s = Slices(0, 11);
  struct Case {
    float x, y;
    int32_t group;
  } cases[] = {
      {110, 50, 0}, {150, 110, 0}, {60, 150, 0}, {60, 90, 1}, {101, 50, 0}, {99, 50, 1},
      {100, 100, 0},  // the centre: angle 0
      {100, -5, -1},  // outside the radius
  };
  // Angles run clockwise from the top. The point (60, 90) is 40 left and 10 up from the centre,
  // about 284 degrees and so past group 0's 270; (60, 150) is at about 219 degrees. The points at
  // x 101 and 99 lie on either side of the seam at the top.
  for (const Case& c : cases) EXPECT_EQ(ZemPieHitTest(s, 100, 100, 100, c.x, c.y), c.group) << c.x << "," << c.y;
  // A highlighted slice moves out and is hit where it went.
  P()->chartHighlight = 1;
  P()->chartHighlightProgress = 1;
  // The point lies on the middle line of the last quarter, about 107 from the centre. That is
  // beyond the radius of 100, so only the moved slice can be hit there.
  EXPECT_EQ(ZemPieHitTest(s, 100, 100, 100, 100 - 100 * 0.7071f - 5, 100 - 100 * 0.7071f - 5), 1);
  // The rest slice is never a hit; nothing without a total or radius.
  P()->chartIncludeRest = true;
  std::vector<int64_t> many(12, 1);
  Groups(many);
  // Two groups of 1 and a rest of 10: each group takes 30 degrees, and the point at 284 degrees
  // falls in the rest.
  const ZemChartSlices rest = Slices(0, 3);
  EXPECT_EQ(ZemPieHitTest(rest, 100, 100, 100, 60, 90), -1);
  EXPECT_EQ(ZemPieHitTest(rest, 100, 100, 0, 110, 50), -1);
  ZemChartSlices none;
  EXPECT_EQ(ZemPieHitTest(none, 100, 100, 100, 110, 50), -1);
}

TEST_F(GroupStats, LayoutOfTabsPieAndLegendAtScale1And15) {
  Groups({60, 30, 10});
  // Metrics 0 and 2 get tabs. The missing one between them leaves no gap: tab 2 starts 6 after tab
  // 0.
  w_->listView.aggregate.chart.have[2] = true;
  const auto calls = Paint();
  ZemPreviewState* p = P();
  // Header at 40 + 10; tabs from (616, 74), 20 high; 6 apart.
  EXPECT_EQ(Drawn(calls, "\"3 groups\""), 1);
  EXPECT_EQ(Rect(p->chartTabRects[0]), "616,74,659.5,94") << "\"Files\": 5 x 5.5 + 16";
  EXPECT_FLOAT_EQ(p->chartTabRects[2].left, p->chartTabRects[0].right + 6);
  EXPECT_EQ(Rect(p->chartTabRects[1]), "0,0,0,0") << "unavailable";
  EXPECT_FLOAT_EQ(p->chartRestToggleRect.left, p->chartTabRects[2].right + 6);
  // Wide layout: width 368; chart top 106, strip 560-586, chart area to 552.
  EXPECT_EQ(Rect(p->chartPieRect), "627.04,117.04,788.96,278.96");
  // Three rows of 20 make the height of 60.
  EXPECT_EQ(Rect(p->chartLegendRect), "796,106,984,166");
  EXPECT_EQ(p->chartLegendRows, 3);
  EXPECT_EQ(p->chartSliceLimit, 11);
  EXPECT_EQ(Drawn(calls, "\"60%\""), 1);
  EXPECT_EQ(Count(calls, "CreateTextLayout(\"g0\""), 1) << "the legend's names";

  // Scale 1.5 on a pane 600 wide: the same layout with every length × 1.5.
  SetScale(1.5f);
  Pane(400, 0, 1000, 900);
  // The status bar moves down with the pane's bottom edge and is 24 x 1.5 = 36 high.
  w_->layout.statusBarRect = ZemRectF{0, 900, 1000, 936};
  Paint();
  EXPECT_FLOAT_EQ(p->chartTabRects[0].left, 424);
  EXPECT_FLOAT_EQ(p->chartTabRects[0].top, 111);
  EXPECT_FLOAT_EQ(p->chartTabRects[0].bottom, 141);
  // The content is 600 - 2 x 24 = 552 wide and the pie gets a square of half that, 276. Its centre
  // is 424 + 138 = 562 across and 159 + 138 = 297 down; the radius is 0.44 of the square.
  EXPECT_NEAR(p->chartPieRect.left, 562 - 276 * 0.44, 0.01);
  EXPECT_NEAR(p->chartPieRect.top, 297 - 276 * 0.44, 0.01);
  EXPECT_EQ(Rect(p->chartLegendRect), "694,159,976,249");
}

TEST_F(GroupStats, NarrowPanePutsTheLegendUnderThePie) {
  Groups({60, 30, 10});
  Pane(700, 0, 1000, 600);  // width 268
  Paint();
  ZemPreviewState* p = P();
  // The chart starts 12 below tabs that are 20 high. With the tabs at 74, as in the wide pane,
  // that is 106; the height would allow 446 x 0.56 = 249.76, but the width allows only 268 x 0.86
  // = 230.48, which is the smaller and sets the box.
  const float top = p->chartTabRects[0].top + 20 + 12;
  const float box = std::min((552 - top) * 0.56f, 268 * 0.86f);
  EXPECT_NEAR((p->chartPieRect.left + p->chartPieRect.right) / 2, 850, 0.01);
  EXPECT_NEAR(p->chartPieRect.right - p->chartPieRect.left, box * 0.92f, 0.01);
  EXPECT_NEAR(p->chartLegendRect.top, top + box + 2, 0.01);
  EXPECT_FLOAT_EQ(p->chartLegendRect.left, 706);
}

TEST_F(GroupStats, SmallAndEmptySlicesAndBadData) {
  // 97 : 3 : 0 - the 3 % slice has no label; the empty one is not drawn but keeps its legend row.
  Groups({97, 3, 0});
  auto calls = Paint();
  EXPECT_EQ(Drawn(calls, "\"97%\""), 1);
  EXPECT_EQ(Drawn(calls, "\"3%\""), 0);
  EXPECT_EQ(P()->chartLegendRows, 3);
  // One filled geometry for each of the two slices that have a value.
  EXPECT_EQ(Count(calls, "FillGeometry("), 2);

  const struct {
    std::vector<int64_t> values;
    const char* drawn;
  } cases[] = {{{0, 0, 0}, "预览.分组统计无数据"}, {{}, ""}};
  // The message's key is not in kTexts, so the key itself is expected on the screen. The legend
  // rows must fall back to 0, or the rows of the paint before would still take hits.
  for (const auto& c : cases) {
    Groups(c.values);
    calls = Paint();
    if (*c.drawn) EXPECT_EQ(Drawn(calls, c.drawn), 1);
    EXPECT_EQ(P()->chartLegendRows, 0);
  }
  // A rest below 0, names of 10,000 characters, a client 32,767 wide: no crash.
  Groups({5, 4, 3});
  // The three groups add up to 12, so a total of 2 puts the rest at -10. The group count of 20 is
  // what makes a rest due at all, as the top list holds only three.
  w_->listView.aggregate.chart.total[0] = 2;
  w_->listView.aggregate.groupCount = w_->listView.aggregate.chart.groupCount = 20;
  w_->listView.aggregate.chart.top[0][0].label = std::wstring(10000, L'名');
  P()->chartIncludeRest = true;
  Pane(0, 0, 32767, 600);
  w_->layout.clientWidth = 32767;
  calls = Paint();
  // Three groups and the rest, which keeps its row although its value is negative.
  EXPECT_EQ(P()->chartLegendRows, 4);
  // Narrower than 80: nothing.
  Pane(900, 0, 1000, 600);
  // The pane is 100 wide, which leaves 68 for the content, so not even the heading is drawn.
  calls = Paint();
  EXPECT_EQ(Drawn(calls, "groups\""), 0);
}

TEST_F(GroupStats, HighlightAnimatesOver150Ms) {
  Groups({60, 30, 10});
  ZemPreviewState* p = P();
  ZemGroupHighlight(1);
  EXPECT_TRUE(p->chartTimerOn);
  // Steps of 40 ms; the fourth would reach 160 / 150 and is held at 1.
  const float expected[] = {40 / 150.0f, 80 / 150.0f, 120 / 150.0f, 1};
  for (float e : expected) {
    g_now += 40;
    ZemGroupChartTick();
    EXPECT_NEAR(p->chartHighlightProgress, e, 1e-5);
  }
  EXPECT_FALSE(p->chartTimerOn) << "stopped at 1";
  ZemGroupHighlight(2);
  // Another group starts again from 0. The 300 ms are cut to 120, and 120 / 150 = 0.8, so a
  // delayed timer can't skip the whole movement.
  g_now += 300;
  ZemGroupChartTick();
  EXPECT_NEAR(p->chartHighlightProgress, 0.8f, 1e-5) << "a late step counts 120 ms";
  ZemGroupHighlight(2);
  EXPECT_NEAR(p->chartHighlightProgress, 0.8f, 1e-5) << "the same group again: nothing";
  ZemGroupHighlight(-1);
  EXPECT_FALSE(p->chartTimerOn);
  // A tick that still arrives after the highlight has gone leaves the progress at 0.
  ZemGroupChartTick();
  EXPECT_EQ(p->chartHighlightProgress, 0);
}

TEST_F(GroupStats, PointerSyncAnimatesFromTheChartAndIsImmediateFromListRows) {
  Groups({60, 30, 10});
  ZemPreviewState* p = P();
  Paint();
  ASSERT_GT(p->chartLegendRows, 0);
  // Row 4 is the heading of group 2. Row 5 has no entry in rowGroup and so counts as a member row.
  Fakes().rowAtY = {{100, 4}, {120, 5}};
  Fakes().rowGroup = {{4, 2}};
  // A group row of the list: at once.
  ZemGroupHoverSync(50, 100);
  EXPECT_EQ(p->chartHighlight, 2);
  EXPECT_EQ(p->chartHighlightProgress, 1);
  EXPECT_FALSE(p->chartTimerOn);
  EXPECT_EQ(p->chartName, L"group 2");
  ZemGroupHoverSync(50, 100);
  EXPECT_EQ(Fakes().Count("ZemGroupKeyText"), 1) << "the name is fetched once";
  // A member row clears it.
  ZemGroupHoverSync(50, 120);
  EXPECT_EQ(p->chartHighlight, -1);
  // A slice under the pointer: animated.
  int32_t part = 0;
  const ZemRect& pie = p->chartPieRect;
  const int cx = static_cast<int>((pie.left + pie.right) / 2);
  // The hit test also records the group under the pointer. The point is just right of the top,
  // inside group 0, whose 60% covers the first 216 degrees.
  ASSERT_TRUE(ZemPreviewHitTest(cx + 5, static_cast<int>(pie.top) + 10, &part));
  EXPECT_EQ(part, kZemPartSlice);
  EXPECT_EQ(p->chartHoverGroup, 0);
  // No mouse message sets the hot part here, so the test does it; the sync follows the chart only
  // while a part of it is hot.
  ZemPreviewHot = part;
  ZemGroupHoverSync(cx + 5, static_cast<int>(pie.top) + 10);
  EXPECT_EQ(p->chartHighlight, 0);
  EXPECT_EQ(p->chartHighlightProgress, 0);
  EXPECT_TRUE(p->chartTimerOn);
  // Neither place: cleared; the pane closed: cleared.
  ZemPreviewHot = 0;
  ZemGroupHoverSync(800, 20);
  EXPECT_EQ(p->chartHighlight, -1);
  // Sets a highlight first, so that closing the pane has something to clear.
  ZemGroupHoverSync(50, 100);
  w_->previewVisible = false;
  ZemGroupHoverSync(50, 100);
  EXPECT_EQ(p->chartHighlight, -1);
  // The aggregate refreshed: everything cleared.
  w_->previewVisible = true;
  ZemGroupHoverSync(50, 100);
  // After a refresh the same number may stand for another group, so the cached name has to go
  // along with the highlight and the hover.
  ZemGroupChartReset();
  EXPECT_EQ(p->chartHighlight, -1);
  EXPECT_EQ(p->chartNameGroup, -1);
  EXPECT_EQ(p->chartHoverGroup, -1);
}

TEST_F(GroupStats, HoverStripDescribesTheHighlightedGroup) {
  std::vector<int64_t> values(12);
  for (int i = 0; i < 12; ++i) values[i] = 120 - i * 10;  // group 11 (10) is outside the top ten
  Groups(values);
  ZemPreviewState* p = P();
  Paint();
  Fakes().rowAtY = {{100, 7}};
  Fakes().rowGroup = {{7, 11}};
  // The sync only picks the group; the strip's text is put together by the paint that follows.
  ZemGroupHoverSync(50, 100);
  auto calls = Paint();
  EXPECT_EQ(p->chartStrip.text, L"10 \u00b7 not in top ten");
  EXPECT_EQ(Count(calls, "CreateTextLayout(\"group 11\""), 1);
  EXPECT_EQ(p->chartStrip.position, -1);
  // The pointer stays where it is and only the row's group changes. The top ten, 120 down to 30,
  // add up to 750.
  Fakes().rowGroup = {{7, 0}};
  ZemGroupHoverSync(50, 100);
  calls = Paint();
  EXPECT_EQ(p->chartStrip.text, L"120 \u00b7 16%") << "120 of the top ten's 750";
  EXPECT_EQ(Count(calls, "CreateTextLayout(\"120 \u00b7 16%\""), 2) << "measured once, drawn";
  EXPECT_EQ(p->chartStrip.position, 0);
  // Hovering the rest slice highlights nothing.
  p->chartIncludeRest = true;
  Paint();
  ASSERT_EQ(p->chartLegendRows, 11);
  int32_t part = 0;
  // Rows are 20 high, so this is 5 into the eleventh row, the rest. The same point one row higher
  // belongs to group 9.
  const float rowTop = p->chartLegendRect.top + 10 * 20 + 5;
  EXPECT_FALSE(ZemPreviewHitTest(static_cast<int>(p->chartLegendRect.left) + 20, static_cast<int>(rowTop), &part));
  EXPECT_TRUE(ZemPreviewHitTest(static_cast<int>(p->chartLegendRect.left) + 20, static_cast<int>(rowTop) - 20, &part));
  EXPECT_EQ(p->chartHoverGroup, 9);
}

TEST_F(GroupStats, ClicksOnSlicesTabsAndTheToggle) {
  Groups({60, 30, 10});
  w_->listView.aggregate.chart.have[3] = true;
  ZemPreviewState* p = P();
  // The first clicks come before the test's own paint, so the flag is set by hand.
  p->previewPainted = true;
  Fakes().groupFirstRow = {{1, 8}};
  Fakes().listRows = 40;
  Fakes().rowHeight = 24;
  // Stands in for the hit test, which would leave the hovered group here before a click.
  p->chartHoverGroup = 1;
  ZemPreviewClick(kZemPartSlice);
  EXPECT_EQ(Fakes().expanded, (std::vector<int32_t>{1}));
  // Group 1 starts at row 8; 8 - 2 = 6 rows of 24 make 144.
  EXPECT_DOUBLE_EQ(Fakes().scrollSet, 6 * 24.0) << "two rows above the group";
  ZemPreviewClick(kZemPartSlice);
  EXPECT_TRUE(Fakes().expanded.empty());
  EXPECT_EQ(Fakes().scrolledToRow, 8) << "collapsed: the list keeps the row in view";
  Fakes().iconColumns = 4;
  ZemPreviewClick(kZemPartSlice);
  EXPECT_DOUBLE_EQ(Fakes().scrollSet, 0) << "row 8 is line 2 of an icon view";
  p->chartHoverGroup = 2;  // no first row: nothing
  ZemPreviewClick(kZemPartSlice);
  // Three clicks on group 1 toggled its row; the click on group 2 added nothing.
  EXPECT_EQ(Fakes().Count("ZemGroupToggle 8"), 3);

  // The tabs and the toggle can be hit only where a paint has placed them. Both hit tests below
  // use the rectangles of this one.
  Paint();
  int32_t part = 0;
  ASSERT_TRUE(ZemPreviewHitTest(static_cast<int>(p->chartTabRects[3].left) + 2, static_cast<int>(p->chartTabRects[3].top) + 2, &part));
  EXPECT_EQ(part, kZemPartMetricTab + 3);
  ZemPreviewClick(part);
  EXPECT_EQ(p->chartMetric, 3);
  ASSERT_TRUE(ZemPreviewHitTest(static_cast<int>(p->chartRestToggleRect.left) + 2, static_cast<int>(p->chartRestToggleRect.top) + 2, &part));
  EXPECT_EQ(part, kZemPartIncludeRest);
  ZemPreviewClick(part);
  EXPECT_TRUE(p->chartIncludeRest);
}

}  // namespace
