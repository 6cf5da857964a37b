// Geometry of the virtual list: views, row heights, icons per line, scroll
// snapping and clamps, hit tests, column layout and the view switch.
#include "app/views/tests/fake_result.h"
#include "app/views/tests/views_fixture.h"

namespace {

class Geometry : public ViewsTest {
 protected:
  void WithRows(int n) {
    fake_ = FakeResult::Rows(n);
    fake_.Install();
    w_->result = FakeResult::Handle();
    w_->rowCount = n;
  }
  FakeResult fake_;
};

TEST_F(Geometry, RowHeightsFollowViewScaleZoomAndTheSnippetLine) {
  struct Case {
    int view;
    float dpi;
    int zoom;
    bool content;
    double height;
  } cases[] = {
      {0, 1.0f, 10, false, 20}, {1, 1.0f, 10, false, 34}, {2, 1.0f, 10, false, 54},
      {3, 1.0f, 10, false, 116}, {4, 1.0f, 10, false, 142},
      {0, 1.0f, 10, true, 42},   // the snippet line in a content search
      {3, 1.0f, 10, true, 116},  // icon views have none
      {1, 1.5f, 12, false, 61.2},
  };
  for (const Case& c : cases) {
    w_->view = c.view;
    w_->dpiScale = c.dpi;
    w_->zoomTenths = c.zoom;
    Fakes().contentSearch = c.content;
    EXPECT_NEAR(ZemRowHeight(), c.height, 1e-4) << "view " << c.view << " content " << c.content;
  }
  w_->dpiScale = 1.5f;
  w_->zoomTenths = 10;
  EXPECT_EQ(ZemScaleRound(7), 11);
}

TEST_F(Geometry, IconsPerLineComeFromTheListAreaUpToTheScrollBar) {
  w_->view = kZemViewMedium;
  for (auto [width, expected] : {std::pair{1000.0f, 9}, {50.0f, 1}, {0.0f, 1}}) {
    w_->layout.listRect.left = 200;
    w_->layout.listScrollBarRect.left = 200 + width;
    EXPECT_EQ(ZemIconColumns(), expected) << width;
  }
  w_->view = kZemViewList;
  EXPECT_EQ(ZemIconColumns(), 1);
}

TEST_F(Geometry, ScrollingSnapsToWholeRowsAndClamps) {
  WithRows(100);
  w_->view = kZemViewDense;  // 20 px rows, list 532 px high
  ZemListSetScroll(2.6 * 20);
  EXPECT_DOUBLE_EQ(w_->listView.verticalOffset, 60);
  ZemListSetScroll(2.4 * 20);
  EXPECT_DOUBLE_EQ(w_->listView.verticalOffset, 40);
  ZemListSetScroll(1e9);
  EXPECT_DOUBLE_EQ(w_->listView.verticalOffset, ZemListMaxScroll());
  EXPECT_DOUBLE_EQ(ZemListMaxScroll(), 100 * 20 - 532);
  ZemListSetScroll(-50);
  EXPECT_DOUBLE_EQ(w_->listView.verticalOffset, 0);
  // Scroll to a row below the band: its bottom edge lands on whole rows.
  ZemListScrollToRow(50);
  EXPECT_DOUBLE_EQ(w_->listView.verticalOffset, 25 * 20);
  ZemListScrollToRow(10);
  EXPECT_DOUBLE_EQ(w_->listView.verticalOffset, 10 * 20);
  ZemListScrollToRow(20);  // already in view
  EXPECT_DOUBLE_EQ(w_->listView.verticalOffset, 10 * 20);
}


// The wheel passes a row height times delta / 120, which need not be whole.
// At 61.2 px rows, 30.8 px back is past half a row and moves one row; cut
// to 30 px it would not.
TEST_F(Geometry, WheelStepsKeepFractionalPixels) {
  WithRows(100);
  w_->view = kZemViewList;
  w_->dpiScale = 1.5f;
  w_->zoomTenths = 12;
  const double h = ZemRowHeight();
  struct Case {
    float pixels;
    int rowsAfter;  // starting from row 4
  } cases[] = {{-30.8f, 5}, {-30.4f, 4}, {30.8f, 3}, {30.4f, 4}, {float(-h), 5}, {float(h), 3}};
  for (const Case& c : cases) {
    ZemListSetScroll(4 * h);
    ZemListScrollBy(c.pixels);
    EXPECT_NEAR(w_->listView.verticalOffset, c.rowsAfter * h, 1e-3) << c.pixels;
  }
}

TEST_F(Geometry, ViewSwitchKeepsTheTopItemAndSavesOnlyOnChange) {
  WithRows(200);
  w_->view = kZemViewLarge;
  // Five icons per line: (scroll bar left - list left - 18) / 140 = 5.
  w_->layout.listScrollBarRect.left = 18 + 5 * 140 + 30;
  ASSERT_EQ(ZemIconColumns(), 5);
  w_->listView.verticalOffset = 3 * 142;
  ZemSetView(kZemViewList);
  EXPECT_DOUBLE_EQ(w_->listView.verticalOffset, 15 * 34);
  EXPECT_EQ(ZemRowAtPoint(10, 68), 15);
  ZemSetView(kZemViewLarge);
  EXPECT_DOUBLE_EQ(w_->listView.verticalOffset, 3 * 142);
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 2);
  for (int v : {7, -1, static_cast<int>(kZemViewLarge)}) ZemSetView(v);
  EXPECT_EQ(w_->view, kZemViewLarge);
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 2);
  ZemStepView(1);
  EXPECT_EQ(w_->view, kZemViewLarge);
  ZemStepView(-2);
  EXPECT_EQ(w_->view, kZemViewDetails);
}

TEST_F(Geometry, RowAtPoint) {
  WithRows(12);
  w_->view = kZemViewMedium;
  w_->layout.listScrollBarRect.left = 18 + 4 * 100 + 5;  // four per line
  ASSERT_EQ(ZemIconColumns(), 4);
  struct Case {
    int x, y, row;
  } icons[] = {
      {11, 70, -1},        // left of the first cell's 12 px margin
      {12, 70, 0},         {12 + 100, 70, 1},  {12 + 399, 70, 3},
      {12 + 400, 70, -1},  // past the last column
      {12, 68 + 116, 4},   {12 + 350, 68 + 2 * 116 + 5, 11},
      {12, 68 + 3 * 116, -1},  // past the last row
      {12, 60, -1},            // above the list
  };
  for (const Case& c : icons) EXPECT_EQ(ZemRowAtPoint(c.x, c.y), c.row) << c.x << "," << c.y;
  w_->view = kZemViewList;
  EXPECT_EQ(ZemRowAtPoint(-500, 68 + 34 * 11 + 33), 11);
  EXPECT_EQ(ZemRowAtPoint(0, 68 + 34 * 12), -1);
  EXPECT_EQ(ZemRowAtContentY(-1), -1);
}

TEST_F(Geometry, FlexibleColumnsShareSpareWidthByWeightButNeverShrink) {
  WithRows(1);
  w_->view = kZemViewList;
  // Visible list set: name 120 (1.2), alias 140, folder 130 (1.3), rating 60, size 100, modified 140.
  const double fixed = 140 + 60 + 100 + 140, natural = 120 + 130;
  std::vector<float> x, wd;
  // Wide: spare = right - pad - reserve(pad) - fixed.
  ZemColumnLayout(1000, true, &x, &wd);
  ASSERT_EQ(x.size(), 6u);
  double spare = 1000 - 12 - 12 - fixed;
  EXPECT_NEAR(wd[0], spare * 1.2 / 2.5, 1e-3);
  EXPECT_NEAR(wd[2], spare * 1.3 / 2.5, 1e-3);
  EXPECT_FLOAT_EQ(x[0], 12);
  EXPECT_FLOAT_EQ(x[1], x[0] + wd[0]);
  // Narrow: spare below the flexible columns' natural widths.
  ZemColumnLayout(12 + 12 + static_cast<float>(fixed + natural) - 1, true, &x, &wd);
  EXPECT_FLOAT_EQ(wd[0], 120);
  EXPECT_FLOAT_EQ(wd[2], 130);
}

TEST_F(Geometry, HeaderDividers) {
  WithRows(1);
  w_->view = kZemViewList;
  w_->listColumns.columns[1].stretch = w_->listColumns.columns[3].stretch = false;
  std::vector<float> x, wd;
  ZemColumnLayout(1000, true, &x, &wd);
  float edge = x[1] + wd[1];
  ASSERT_FLOAT_EQ(edge, 12 + 120 + 140);
  EXPECT_EQ(ZemHeaderDividerAt(static_cast<int>(edge) - 4, 50), 1);
  EXPECT_EQ(ZemHeaderDividerAt(static_cast<int>(edge) + 4, 50), 1);
  EXPECT_EQ(ZemHeaderDividerAt(static_cast<int>(edge) + 6, 50), -1);
  EXPECT_EQ(ZemHeaderDividerAt(static_cast<int>(edge), 68), -1);  // below the header
  // Two dividers 6 px apart: the left one answers.
  w_->listColumns.columns[2].width = 6;
  ZemColumnLayout(1000, true, &x, &wd);
  ASSERT_FLOAT_EQ(wd[1], 6);
  EXPECT_EQ(ZemHeaderDividerAt(static_cast<int>(x[1] + 3), 50), 0);
  EXPECT_EQ(ZemHeaderDividerAt(static_cast<int>(x[1] + 6 + 4), 50), 1);
}

TEST_F(Geometry, DetailsViewNeverScrollsSideways) {
  WithRows(1);
  w_->view = kZemViewDetails;
  for (int i = 0; i < w_->detailsColumns.count; ++i) w_->detailsColumns.columns[i].width = 300;
  w_->listView.horizontalOffset = 500;
  ZemListClampScrollX(false);
  EXPECT_EQ(w_->listView.horizontalOffset, 0);
  // The list set scrolls, within its overflow.
  w_->view = kZemViewList;
  for (int i = 0; i < w_->listColumns.count; ++i) w_->listColumns.columns[i].width = 300;
  w_->listView.horizontalOffset = 1e6;
  ZemListClampScrollX(true);
  EXPECT_DOUBLE_EQ(w_->listView.horizontalOffset, ZemColumnsWidth(true) - 1000);
  // The horizontal bar's band comes off the visible height.
  EXPECT_FLOAT_EQ(ZemListVisibleHeight(), 532 - 11);
}

TEST_F(Geometry, StatisticsColumnsFollowTheLuaKeys) {
  WithRows(1);
  struct Case {
    const char* keys;
    bool shown;
  } cases[] = {{"", false}, {"[]", false}, {"[ \r\n ]", false}, {"[{\"主键\":\"n\"}]", true}};
  for (const Case& c : cases) {
    fake_.luaKeys = c.keys;
    Fakes().statLabels = {L"大小"};
    ZemUpdateStatColumns();
    EXPECT_EQ(w_->listView.hasStatColumns, c.shown) << c.keys;
    EXPECT_EQ(w_->listColumns.columns[0].shown, c.shown);
    EXPECT_EQ(w_->detailsColumns.columns[0].shown, c.shown);
    EXPECT_EQ(w_->listView.sizeStatLabels.size(), c.shown ? 1u : 0u);
  }
}

TEST_F(Geometry, WithoutAResultEveryAnswerIsEmpty) {
  w_->result = nullptr;
  w_->rowCount = 50;
  EXPECT_EQ(ZemResultRowCount(), 0);
  EXPECT_EQ(ZemListRowCount(), 0);
  EXPECT_EQ(ZemRowAtPoint(10, 100), -1);
  EXPECT_EQ(ZemListMaxScroll(), 0);
  EXPECT_FALSE(ZemListNeedsVScroll());
  ZemListScrollToRow(5);
  EXPECT_EQ(w_->listView.verticalOffset, 0);
  ZemSearchWindow::SetCur(nullptr);
  EXPECT_EQ(ZemRowAtPoint(10, 100), -1);
  EXPECT_EQ(ZemRowHeight(), 0);
  ZemListSetScroll(100);
  ZemSetView(2);
  ZemSearchWindow::SetCur(w_);
}

}  // namespace
