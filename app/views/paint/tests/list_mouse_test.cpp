// The list's mouse driven through its handlers: row presses (select on
// release, Ctrl and Shift on the press, drags of a selection, the rubber band
// and the band it repaints), the header (sorting, moving and resizing
// columns), scroll-bar paging stepped by hand, group rows and lost releases.
#include "app/base/localisation.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_state.h"
#include "app/views/paint/list_mouse.h"
#include "app/views/paint/list_paint.h"
#include "app/views/tests/fake_result.h"
#include "app/views/tests/views_fixture.h"

void ZemSetEngine(zem_engine* engine);

namespace {

bool g_down = false;
uint64_t g_tick = 1000000;
std::vector<std::pair<std::string, bool>> g_sorts;

class ListMouse : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemListMouseTest";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, L"ZemListMouseTest", L"", WS_POPUP, 0, 0, 1000, 640, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    // Shown, so that invalidated areas are kept.
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    w_->hwnd = hwnd_;
    fake_ = FakeResult::Rows(100);
    fake_.Install();
    ZemSetEngine(FakeResult::Engine());
    w_->result = FakeResult::Handle();
    w_->rowCount = 100;
    w_->view = kZemViewList;
    g_down = false;
    g_sorts.clear();
    ZemSetLeftButtonSourceForTests([] { return g_down; });
    ZemSetFrameTickSourceForTests([] { return g_tick; });
    ZemSetViewsResort([](const char* field, bool ascending) { g_sorts.emplace_back(field, ascending); });
    ZemListPressState() = ZemListPress();
  }
  void TearDown() override {
    ZemSetViewsResort(nullptr);
    ZemSetLeftButtonSourceForTests(nullptr);
    ZemSetFrameTickSourceForTests(nullptr);
    ZemSetEngine(nullptr);
    ReleaseCapture();
    w_->hwnd = nullptr;
    DestroyWindow(hwnd_);
    ViewsTest::TearDown();
  }
  // Client y inside a row of the list view (rows of 34 from 68).
  static int RowY(int row) { return 68 + row * 34 + 10; }
  void Down(int x, int y, uint32_t flags = 0) {
    g_down = true;
    EXPECT_TRUE(ZemListMouseDown(x, y, flags));
  }
  bool Move(int x, int y) { return ZemListMouseMove(x, y); }
  bool Up(int x, int y) {
    g_down = false;
    return ZemListMouseUp(x, y);
  }
  std::vector<float> Xs() {
    std::vector<float> xs, ws;
    ZemColumnLayout(w_->layout.listRect.right, true, &xs, &ws);
    return xs;
  }
  std::vector<float> Ws() {
    std::vector<float> xs, ws;
    ZemColumnLayout(w_->layout.listRect.right, true, &xs, &ws);
    return ws;
  }
  RECT Update() {
    RECT r{};
    GetUpdateRect(hwnd_, &r, FALSE);
    return r;
  }
  HWND hwnd_ = nullptr;
  FakeResult fake_;
};

TEST_F(ListMouse, APlainPressSelectsOnRelease) {
  Down(100, RowY(3));
  EXPECT_FALSE(ZemIsSelectedRow(3));
  EXPECT_TRUE(w_->listFocused);
  EXPECT_TRUE(Up(100, RowY(3)));
  EXPECT_TRUE(ZemIsSelectedRow(3));
  EXPECT_EQ(w_->listFocusedRow, 3);
  EXPECT_EQ(ZemSelectedCount(), 1);
  // A press below the last row clears the selection and the focus at once.
  fake_.ids.resize(5);
  w_->rowCount = 5;
  Down(100, RowY(8));
  EXPECT_EQ(ZemSelectedCount(), 0);
  EXPECT_EQ(w_->listFocusedRow, -1);
  Up(100, RowY(8));
}

TEST_F(ListMouse, CtrlAndShiftActOnThePress) {
  Down(100, RowY(2), kZemMouseCtrl);
  EXPECT_TRUE(ZemIsSelectedRow(2));
  Up(100, RowY(2));
  Down(100, RowY(5), kZemMouseShift);
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{2, 3, 4, 5}));
  EXPECT_EQ(w_->listFocusedRow, 5);
  Up(100, RowY(5));
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{2, 3, 4, 5}));
  // Ctrl again takes the row out.
  Down(100, RowY(3), kZemMouseCtrl);
  Up(100, RowY(3));
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{2, 4, 5}));
}

TEST_F(ListMouse, APressOnASelectionDragsItOrSelectsOneRow) {
  for (int r : {1, 2, 3}) ZemSelectToggle(r);
  // Within 5 px nothing starts; 6 px drags all three.
  Down(100, RowY(2));
  EXPECT_TRUE(Move(105, RowY(2) + 5));
  EXPECT_EQ(Fakes().Count("ZemStartFileDrag"), 0);
  EXPECT_TRUE(Move(106, RowY(2)));
  EXPECT_EQ(Fakes().Count("ZemStartFileDrag"), 1);
  EXPECT_EQ(Fakes().dragged, (std::vector<int32_t>{101, 102, 103}));
  Up(106, RowY(2));
  EXPECT_EQ(ZemSelectedCount(), 3);
  // A release without moving keeps only that row.
  Down(100, RowY(2));
  Up(100, RowY(2));
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{2}));
  // The row shows another file at release (a new order): nothing is selected.
  Down(100, RowY(4));
  std::swap(fake_.ids[4], fake_.ids[40]);
  Up(100, RowY(4));
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{2}));
}

TEST_F(ListMouse, TheRubberBandSelectsAndRepaintsOnlyItsBand) {
  Down(100, RowY(3));
  ValidateRect(hwnd_, nullptr);
  EXPECT_TRUE(Move(104, RowY(3) + 4));  // 4 px: not yet
  EXPECT_FALSE(w_->listView.boxMoved);
  EXPECT_TRUE(Move(100, RowY(3) + 5));
  EXPECT_TRUE(w_->listView.boxMoved);
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{3}));
  const RECT band = Update();
  EXPECT_EQ(band.left, 0);
  EXPECT_EQ(band.right, 1000);
  EXPECT_EQ(band.top, RowY(3) - 1);
  EXPECT_EQ(band.bottom, RowY(3) + 5 + 2);
  // Down over two more rows: rows 3 to 5; the release selects nothing else.
  EXPECT_TRUE(Move(100, RowY(5)));
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_EQ(w_->listView.boxRect[1], RowY(3));
  EXPECT_EQ(w_->listView.boxRect[3], RowY(5));
  EXPECT_TRUE(Up(100, RowY(5)));
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_FALSE(w_->listView.boxArmed);
}

// The preview throttles its requests while the band is dragged: the list
// answers from its band, not from the button alone.
TEST_F(ListMouse, TheBandReportsItsSweepToThePreview) {
  fake_ = FakeResult::Rows(300);
  fake_.Install();
  w_->rowCount = 300;
  EXPECT_FALSE(ZemListBoxSelecting());
  Down(100, RowY(0));
  EXPECT_FALSE(ZemListBoxSelecting());  // pressed, not moved
  for (int y = RowY(0) + 6; y < RowY(16); y += 17) {
    EXPECT_TRUE(Move(100, y));
    EXPECT_TRUE(ZemListBoxSelecting()) << y;
  }
  EXPECT_TRUE(Up(100, RowY(16)));
  EXPECT_FALSE(ZemListBoxSelecting());
  // A drag of a selection is no band.
  Down(100, RowY(3));
  EXPECT_TRUE(Move(100, RowY(3) + 20));
  EXPECT_FALSE(ZemListBoxSelecting());
  Up(100, RowY(3) + 20);
}

TEST_F(ListMouse, ResizingCarriesFractionsAndClamps) {
  w_->zoomTenths = 15;
  const std::vector<float> xs = Xs(), ws = Ws();
  const int edge = static_cast<int>(xs[1] + ws[1]);  // the alias column, 140 wide
  ZemColumnDef* alias = ZemVisibleColumns(true)[1];
  ASSERT_EQ(alias->fieldKey, "别名");
  Down(edge, 50);
  ASSERT_TRUE(w_->listView.dividerDrag);
  for (int i = 1; i <= 100; ++i) Move(edge + i, 50);
  EXPECT_EQ(alias->width, 140 + 66);
  for (int i = 1; i <= 2000; ++i) Move(edge + 100 + i, 50);
  EXPECT_EQ(alias->width, 800);
  Move(-5000, 50);
  EXPECT_EQ(alias->width, 50);
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 0);
  Up(0, 50);
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 1);
  // The name column stops stretching once resized.
  const int nameEdge = static_cast<int>(Xs()[0] + Ws()[0]);
  Down(nameEdge, 50);
  Move(nameEdge + 3, 50);
  Up(nameEdge + 3, 50);
  EXPECT_FALSE(ZemVisibleColumns(true)[0]->stretch);
}

TEST_F(ListMouse, TitleClicksSortAndDragsMoveColumns) {
  const std::vector<float> xs = Xs();
  auto click = [&](int column, int dx) {
    Down(static_cast<int>(xs[static_cast<size_t>(column)]) + 20, 50);
    if (dx) Move(static_cast<int>(xs[static_cast<size_t>(column)]) + 20 + dx, 50);
    Up(static_cast<int>(xs[static_cast<size_t>(column)]) + 20 + dx, 50);
  };
  click(0, 0);  // 名称: A to Z first
  click(5, 0);  // 修改时间: newest first
  fake_.sortField = "修改时间";
  fake_.sortAscending = false;
  click(5, 0);  // again: reversed
  click(0, 5);  // a 5 px drag is still a click
  using S = std::pair<std::string, bool>;
  EXPECT_EQ(g_sorts, (std::vector<S>{{"文件名", true}, {"修改时间", false}, {"修改时间", true}, {"文件名", true}}));
  // 7 px and dropped on itself: nothing sorts, nothing moves, nothing is saved.
  g_sorts.clear();
  const std::vector<ZemColumnDef*> before = ZemVisibleColumns(true);
  std::vector<std::string> order;
  for (const ZemColumnDef* c : before) order.push_back(c->fieldKey);
  click(0, 7);
  EXPECT_TRUE(g_sorts.empty());
  std::vector<std::string> after;
  for (const ZemColumnDef* c : ZemVisibleColumns(true)) after.push_back(c->fieldKey);
  EXPECT_EQ(after, order);
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 0);
  // Dragging the name title past the middle of the rating column drops it before the size column.
  const std::vector<float> ws = Ws();
  Down(static_cast<int>(xs[0]) + 20, 50);
  Move(static_cast<int>(xs[3] + ws[3] / 2) + 1, 50);
  EXPECT_EQ(ZemListPressState().dropTarget, 4);
  Up(static_cast<int>(xs[3] + ws[3] / 2) + 1, 50);
  after.clear();
  for (const ZemColumnDef* c : ZemVisibleColumns(true)) after.push_back(c->fieldKey);
  EXPECT_EQ(after, (std::vector<std::string>{"别名", "文件夹", "文件评分", "文件名", "文件大小", "修改时间"}));
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 1);
  // The hidden columns keep their slots.
  EXPECT_EQ(w_->listColumns.columns[0].fieldKey, "统计结果");
  EXPECT_EQ(w_->listColumns.columns[7].fieldKey, "创建时间");
}

TEST_F(ListMouse, MoveColumnTable) {
  struct Case {
    int source, target;
    std::vector<std::string> order;
  } cases[] = {
      {1, 2, {"文件名", "别名", "文件夹", "文件评分", "文件大小", "修改时间"}},  // just right of itself
      {1, 1, {"文件名", "别名", "文件夹", "文件评分", "文件大小", "修改时间"}},
      {0, 6, {"别名", "文件夹", "文件评分", "文件大小", "修改时间", "文件名"}},
      {5, 0, {"修改时间", "文件名", "别名", "文件夹", "文件评分", "文件大小"}},
      {0, 7, {"文件名", "别名", "文件夹", "文件评分", "文件大小", "修改时间"}},   // past the end
      {-1, 2, {"文件名", "别名", "文件夹", "文件评分", "文件大小", "修改时间"}},
  };
  const struct ZemColumnLayout saved = w_->listColumns;
  for (const Case& c : cases) {
    w_->listColumns = saved;
    ZemListPressState().dragSource = c.source;
    ZemListPressState().dropTarget = c.target;
    ZemMoveColumn(true);
    std::vector<std::string> order;
    for (const ZemColumnDef* d : ZemVisibleColumns(true)) order.push_back(d->fieldKey);
    EXPECT_EQ(order, c.order) << c.source << "->" << c.target;
  }
}

TEST_F(ListMouse, PagingOnTheTrackRepeatsUntilTheThumbArrives) {
  float top = 0, length = 0;
  double max = 0;
  ASSERT_TRUE(ZemListVThumb(&top, &length, &max));
  const int x = static_cast<int>(w_->layout.listScrollBarRect.right) - 2;
  const int y = static_cast<int>(top + length + 100);
  EXPECT_TRUE(ZemScrollBarHit(x, y));
  Down(x, y);
  const double page = w_->listView.verticalOffset;
  EXPECT_GT(page, 0);  // a page at once
  int pages = 1;
  while (ZemScrollBarRepeat()) ++pages;
  float top2 = 0;
  ASSERT_TRUE(ZemListVThumb(&top2, &length, &max));
  EXPECT_TRUE(y >= top2 && y <= top2 + length) << top2 << " " << length;
  EXPECT_GT(pages, 1);
  EXPECT_FALSE(w_->listView.vbarPressed);
  // A released button ends the paging at the next tick.
  w_->listView.verticalOffset = 0;
  Down(x, static_cast<int>(w_->layout.listScrollBarRect.bottom) - 1);
  g_down = false;
  EXPECT_FALSE(ZemScrollBarRepeat());
  EXPECT_EQ(ZemListPressState().pageDirection, 0);
  // Dragging the thumb to the bottom of the track scrolls to the end.
  w_->listView.verticalOffset = 0;
  ASSERT_TRUE(ZemListVThumb(&top, &length, &max));
  Down(x, static_cast<int>(top) + 5);
  Move(x, static_cast<int>(w_->layout.listScrollBarRect.bottom) + 50);
  EXPECT_DOUBLE_EQ(w_->listView.verticalOffset, ZemListMaxScroll());
  EXPECT_TRUE(Up(x, 0));
}

TEST_F(ListMouse, ALostReleaseEndsThePressAtTheNextMove) {
  const int edge = static_cast<int>(Xs()[1] + Ws()[1]);
  Down(edge, 50);
  ASSERT_TRUE(w_->listView.dividerDrag);
  g_down = false;  // released outside the window
  Move(500, 300);
  EXPECT_FALSE(w_->listView.dividerDrag);
  Down(static_cast<int>(Xs()[0]) + 20, 50);
  ASSERT_TRUE(ZemListPressState().headerPressed);
  g_down = false;
  Move(500, 300);
  EXPECT_FALSE(ZemListPressState().headerPressed);
  EXPECT_EQ(ZemListPressState().dragSource, -1);
}

TEST_F(ListMouse, HoveredDividerAndThumb) {
  const int edge = static_cast<int>(Xs()[1] + Ws()[1]);
  Move(edge + 3, 50);
  EXPECT_EQ(w_->listView.hoveredDivider, 1);
  Move(edge + 6, 50);
  EXPECT_EQ(w_->listView.hoveredDivider, -1);
  float top = 0, length = 0;
  double max = 0;
  ASSERT_TRUE(ZemListVThumb(&top, &length, &max));
  Move(static_cast<int>(w_->layout.listScrollBarRect.right) - 4, static_cast<int>(top) + 3);
  EXPECT_EQ(w_->listView.hoveredBarPart, 1);
  Move(500, 300);
  EXPECT_EQ(w_->listView.hoveredBarPart, 0);
}

TEST_F(ListMouse, TheHorizontalBarScrollsTheColumns) {
  for (int i = 0; i < w_->listColumns.count; ++i) {
    w_->listColumns.columns[i].stretch = false;
    w_->listColumns.columns[i].width = 400;
  }
  float left = 0, length = 0;
  double overflow = 0;
  ZemRect track{};
  ASSERT_TRUE(ZemListHThumb(&left, &length, &overflow, &track));
  EXPECT_EQ(track.top, 600 - 11);
  EXPECT_EQ(track.bottom, 600 - 3);
  EXPECT_EQ(track.right, 1000 - 5);
  EXPECT_DOUBLE_EQ(overflow, 6 * 400 + 24 - 1000);
  // A press right of the thumb pages by the list width; the details view has no bar.
  Down(900, 595);
  EXPECT_DOUBLE_EQ(w_->listView.horizontalOffset, 1000);
  Up(900, 595);
  w_->view = kZemViewDetails;
  EXPECT_FALSE(ZemListHThumb(&left, &length, &overflow, &track));
}

class ListMouseTree : public ListMouse {
 protected:
  void SetUp() override {
    ListMouse::SetUp();
    tree_ = FakeResult();
    for (int g = 0; g < 3; ++g) {
      FakeResult::Group group;
      group.key = "k" + std::to_string(g);
      group.sum = 1000 * (g + 1);
      for (int k = 0; k < 2; ++k) group.members.push_back(100 * (g + 1) + k);
      tree_.groups.push_back(group);
    }
    tree_.InstallAggregate();
    ZemAggregateRefresh();
    ASSERT_TRUE(ZemResultIsAggregate());
  }
  FakeResult tree_;
};

TEST_F(ListMouseTree, AGroupRowTogglesOnceOnADoubleClick) {
  Down(100, RowY(0));
  EXPECT_EQ(ZemResultRowCount(), 3);  // nothing before the release
  Up(100, RowY(0));
  EXPECT_EQ(ZemResultRowCount(), 5);
  EXPECT_EQ(ZemSelectedCount(), 0);
  g_tick += 100;  // the second click of a double click
  Down(100, RowY(0));
  Up(100, RowY(0));
  EXPECT_EQ(ZemResultRowCount(), 5);
  g_tick += GetDoubleClickTime() + 1;
  Down(100, RowY(0));
  Up(100, RowY(0));
  EXPECT_EQ(ZemResultRowCount(), 3);
}

TEST_F(ListMouseTree, TitleClicksSortTheGroupsLocally) {
  const std::vector<float> xs = Xs();
  const std::vector<ZemColumnDef*> columns = ZemVisibleColumns(true);
  int size = -1, time = -1;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i]->fieldKey == "文件大小") size = static_cast<int>(i);
    if (columns[i]->fieldKey == "修改时间") time = static_cast<int>(i);
  }
  ASSERT_GE(size, 0);
  auto click = [&](int i) {
    Down(static_cast<int>(xs[static_cast<size_t>(i)]) + 20, 50);
    Up(static_cast<int>(xs[static_cast<size_t>(i)]) + 20, 50);
  };
  click(size);
  EXPECT_EQ(w_->listView.aggregate.groupSortKind, 2);
  EXPECT_FALSE(w_->listView.aggregate.groupSortAscending);
  EXPECT_EQ(ZemGroupRowRef(0).group, 2);  // the largest first
  click(size);
  EXPECT_TRUE(w_->listView.aggregate.groupSortAscending);
  EXPECT_EQ(ZemGroupRowRef(0).group, 0);
  click(time);
  EXPECT_EQ(Fakes().status, ZemTr(L"列.聚合不可排序"));
  EXPECT_TRUE(w_->listView.aggregate.groupSortAscending);
  EXPECT_TRUE(g_sorts.empty());
}

}  // namespace
