// Selection over a scripted ordinary result: which engine calls each
// operation makes, focus movement, the rubber band and window.select.
#include <numeric>
#include <tuple>

#include "app/views/tests/fake_result.h"
#include "app/shell/tests/fake_neighbours.h"
#include "app/views/tests/views_fixture.h"

namespace {

// Runs the list's selection operations against a fake result and checks both the rows they leave
// selected and the engine calls they cost. A test first calls WithRows, and calls ResetCounts just
// before the operation it measures, so that preparation is not counted. Row r has the file id 100
// + r throughout, which is how the tests turn rows into the ids held in the fake's selected set.
class Selection : public ViewsTest {
 protected:
  // Replaces the fake, so a repeated call starts with nothing selected; focus and anchor are left
  // to the caller. In the dense view a row is 20 pixels high and row 0 starts at 0, which the box
  // tests rely on.
  void WithRows(int n) {
    fake_ = FakeResult::Rows(n);
    fake_.Install();
    w_->result = FakeResult::Handle();
    w_->rowCount = n;
    w_->view = kZemViewDense;
  }
  // Both ends are included: 2 and 4 give 2, 3, 4. hi must not be below lo - 1.
  std::vector<int32_t> Range(int lo, int hi) {
    std::vector<int32_t> v(static_cast<size_t>(hi - lo + 1));
    std::iota(v.begin(), v.end(), lo);
    return v;
  }
  // Clears only the records of calls; the selection stays as it is.
  void ResetCounts() {
    EngineCallCounts().clear();
    Fakes().calls.clear();
    FakeReset();
  }
  FakeResult fake_;
};

TEST_F(Selection, EverythingSelectedIsAnsweredWithoutPerRowCalls) {
  WithRows(100);
  ZemSelectAll();
  ResetCounts();
  for (int r = 0; r < 100; ++r) EXPECT_TRUE(ZemIsSelectedRow(r));
  EXPECT_EQ(Calls("result_IsSelectedByIndex"), 0);
  EXPECT_EQ(ZemSelectedRows(), Range(0, 99));
  EXPECT_EQ(Calls("result_CopySelectedFileId") + Calls("result_GetFileIdIndex"), 0);
  // Even with everything selected, a row outside the list is not.
  EXPECT_FALSE(ZemIsSelectedRow(-1));
}

TEST_F(Selection, SelectedRowsByLookUpAndByHashSetAgree) {
  WithRows(100);
  // Eight and nine lie on either side of the switch: up to 8 selected ids are looked up one by
  // one, while 9 cost a single copy of all ids.
  for (int n : {8, 9}) {
    fake_.selected.clear();
    for (int k = 0; k < n; ++k) fake_.selected.insert(100 + (97 - 11 * k));  // out of result order
    fake_.selected.insert(5000);  // not a row of the result
    fake_.selected.erase(5000);
    ResetCounts();
    std::vector<int32_t> rows = ZemSelectedRows();
    std::vector<int32_t> expected;
    // k runs down because the result must come in row order: for n = 9 that is 9, 20 and so on up
    // to 97.
    for (int k = n - 1; k >= 0; --k) expected.push_back(97 - 11 * k);
    EXPECT_EQ(rows, expected) << n;
    EXPECT_EQ(Calls("result_GetFileIdIndex"), n <= 8 ? n : 0) << n;
    EXPECT_EQ(Calls("result_CopyAllFileId"), n <= 8 ? 0 : 1) << n;
  }
}

TEST_F(Selection, WholeRangesUseOneSelectAll) {
  WithRows(100);
  ResetCounts();
  // The ends come reversed and still count as the whole list.
  ZemSelectRange(99, 0);
  EXPECT_EQ(Calls("result_SelectAll"), 1);
  EXPECT_EQ(Calls("result_SelectAdd"), 0);
  ResetCounts();
  ZemSelectBox(0, 100 * 20, 0, 500);
  EXPECT_EQ(Calls("result_SelectAll"), 1);
  EXPECT_EQ(Calls("result_SelectAdd"), 0);
  // A part of the list goes row by row, past-the-end rows cut off.
  ResetCounts();
  // Rows 90 to 99 exist, hence ten additions.
  ZemSelectRange(90, 500);
  EXPECT_EQ(Calls("result_SelectAdd"), 10);
  EXPECT_EQ(ZemSelectedRows(), Range(90, 99));
  // Nearly every row (Shift+End from row 1, from row 2 up to the last but
  // one): everything, less the rows outside.
  for (auto [a, b, removed] : {std::tuple{1, 99, 1}, {2, 98, 3}}) {
    ResetCounts();
    // The price is the rows left outside: 1..99 removes only row 0, while 2..98 removes rows 0, 1
    // and 99.
    ZemSelectRange(b, a);
    EXPECT_EQ(Calls("result_SelectAll"), 1) << a;
    EXPECT_EQ(Calls("result_SelectAdd"), 0) << a;
    EXPECT_EQ(Calls("result_SelectRemove"), removed) << a;
    EXPECT_EQ(ZemSelectedRows(), Range(a, b)) << a;
  }
}

TEST_F(Selection, ABoxThatTouchesNoRowClearsSelectionAndFocus) {
  WithRows(10);
  ZemSelectSingle(3);
  // Ten rows end at pixel 200, so a box starting at 205 lies below them all.
  ZemSelectBox(10 * 20 + 5, 10 * 20 + 50, 0, 100);
  EXPECT_EQ(ZemSelectedCount(), 0);
  EXPECT_EQ(w_->listFocusedRow, -1);
  EXPECT_EQ(w_->listAnchorRow, -1);
  // A box over rows 2..4 keeps focus and anchor where they were.
  ZemSelectSingle(8);
  // The box spans 41 to 100. Row 2 covers 40 to 59 and is touched in part; row 5 starts at 100,
  // the box's lower edge, and stays out.
  ZemSelectBox(2 * 20 + 1, 5 * 20, 0, 100);
  EXPECT_EQ(ZemSelectedRows(), Range(2, 4));
  EXPECT_EQ(w_->listFocusedRow, 8);
}

TEST_F(Selection, FocusMovement) {
  WithRows(100);
  // Shift+Down twice with neither focus nor anchor.
  ZemListMoveFocus(1, false, true);
  EXPECT_EQ(ZemSelectedRows(), Range(0, 0));
  EXPECT_EQ(w_->listAnchorRow, 0);
  ZemListMoveFocus(1, false, true);
  EXPECT_EQ(ZemSelectedRows(), Range(0, 1));
  struct Case {
    int focus, delta;
    bool edge;
    int target;
  } cases[] = {{-1, -1, false, 99}, {-1, 1, false, 0}, {95, 10, false, 99}, {5, -10, false, 0},
               {50, -1, true, 0},   {50, 1, true, 99}, {-1, 0, false, 99}};
  // A plain move selects just the target and puts the anchor there. Targets are clamped, so 95 +
  // 10 gives 99; with the edge flag only the sign of delta counts. Without focus, a positive delta
  // goes to the first row, zero or a negative one to the last.
  for (const Case& c : cases) {
    w_->listFocusedRow = c.focus;
    ZemListMoveFocus(c.delta, c.edge, false);
    EXPECT_EQ(w_->listFocusedRow, c.target) << c.focus << " " << c.delta;
    EXPECT_EQ(ZemSelectedRows(), Range(c.target, c.target));
    EXPECT_EQ(w_->listAnchorRow, c.target);
  }
}

TEST_F(Selection, ClearAndAddAloneNeitherPreviewNorRepaint) {
  WithRows(10);
  Fakes().calls.clear();
  FakeReset();
  ZemSelectClear();
  ZemSelectAdd(3);
  EXPECT_EQ(Fakes().Count("ZemPreviewRequest"), 0);
  ZemSelectToggle(3);
  ZemSelectSingle(4);
  ZemSelectRange(1, 2);
  ZemSelectAll();
  // One request each from toggle, single, range and all; the clear and the add before them gave
  // none.
  EXPECT_EQ(Fakes().Count("ZemPreviewRequest"), 4);
  // Toggle flips through the engine's own test.
  ZemSelectClear();
  ZemSelectToggle(5);
  EXPECT_TRUE(ZemIsSelectedRow(5));
  ZemSelectToggle(5);
  EXPECT_FALSE(ZemIsSelectedRow(5));
  // Deselecting a row by toggle leaves the focus on it.
  EXPECT_EQ(w_->listFocusedRow, 5);
}

TEST_F(Selection, PrimaryRow) {
  WithRows(10);
  EXPECT_EQ(ZemPrimaryRow(), -1);
  w_->listFocusedRow = 4;
  EXPECT_EQ(ZemPrimaryRow(), 4);  // focused though not selected
  // The focus is still on row 4, now outside the selection, so the selected row wins.
  fake_.selected = {107};
  EXPECT_EQ(ZemPrimaryRow(), 7);  // the first selected id's row
  fake_.selected = {104, 107};
  EXPECT_EQ(ZemPrimaryRow(), 4);
}

// One request with the state before and after it. The first entry of before also serves as the
// starting focus and anchor, so its order matters. misses counts requested ids that the result
// lacks, and replyIds is the number of ids returned once maxIds has cut the list.
struct ApplyCase {
  const char* name;
  ZemSelectionRequest request;
  std::vector<int32_t> before;  // selected rows first
  std::vector<int32_t> rows;    // selected rows after
  int32_t focus, anchor, misses, replyRow;
  size_t replyIds;
};

TEST_F(Selection, WindowSelectRequests) {
  auto req = [](int op, std::vector<int32_t> ids, int row = -1, int row2 = -1, int maxIds = 64) {
    ZemSelectionRequest r;
    r.operation = op;
    r.fileIds = std::move(ids);
    r.row = row;
    r.row2 = row2;
    r.maxIds = maxIds;
    return r;
  };
  // One unknown id and 99,999 copies of 105: a single miss and a single selected row, since
  // repeats count as neither.
  std::vector<int32_t> many(100000, 105);
  many[0] = -7;
  // For lists of ids, the first one found sets focus and anchor, so 108, 103 gives row 8 though
  // row 3 comes first in the list. If a replace finds none, the focus becomes -1 but the anchor
  // stays. A range from 7 to 2 anchors at row and focuses row2.
  ApplyCase cases[] = {
      {"replace, no id in the result", req(0, {5000, 5001, -3}), {2}, {}, -1, 2, 3, -1, 0},
      {"replace", req(0, {108, 103}), {}, {3, 8}, 8, 8, 0, 8, 2},
      {"unknown operation replaces", req(9, {101}), {5}, {1}, 1, 1, 0, 1, 1},
      {"negative operation replaces", req(-4, {102}), {5}, {2}, 2, 2, 0, 2, 1},
      {"add", req(1, {104, 9999}), {1}, {1, 4}, 4, 4, 1, 4, 2},
      {"remove", req(2, {101}), {1, 2}, {2}, 1, 1, 0, 1, 1},
      {"clear", req(3, {}), {1, 2}, {}, -1, -1, 0, -1, 0},
      {"all", req(4, {}), {}, Range(0, 9), 0, 0, 0, 0, 10},
      {"range with row2 -1", req(5, {}, 7, -1), {1}, {7}, 7, 7, 0, 7, 1},
      {"range below", req(5, {}, 7, 2), {}, Range(2, 7), 2, 7, 0, 7, 6},
      {"range past the end", req(5, {}, 8, 400), {}, {8, 9}, 400, 8, 0, 8, 2},
      // row2 below 0 means "equal to row".
      {"range of negative rows", req(5, {}, -5, -3), {}, {}, -5, -5, 0, -5, 0},
      {"maxIds 0", req(4, {}, -1, -1, 0), {}, Range(0, 9), 0, 0, 0, 0, 0},
      {"maxIds 5 of 9", req(0, {101, 102, 103, 104, 105, 106, 107, 108, 109}, -1, -1, 5), {}, Range(1, 9), 1, 1, 0,
       1, 5},
      {"maxIds negative", req(4, {}, -1, -1, -9), {}, Range(0, 9), 0, 0, 0, 0, 0},
      {"100,000 ids", req(0, many), {}, {5}, 5, 5, 1, 5, 1},
  };
  for (const ApplyCase& c : cases) {
    WithRows(10);
    for (int r : c.before) fake_.selected.insert(100 + r);
    w_->listFocusedRow = w_->listAnchorRow = c.before.empty() ? -1 : c.before[0];
    ZemSelectionReply reply;
    ASSERT_TRUE(ZemListApplySelection(c.request, &reply)) << c.name;
    EXPECT_EQ(ZemSelectedRows(), c.rows) << c.name;
    EXPECT_EQ(w_->listFocusedRow, c.focus) << c.name;
    EXPECT_EQ(w_->listAnchorRow, c.anchor) << c.name;
    EXPECT_EQ(reply.misses, c.misses) << c.name;
    EXPECT_EQ(reply.focus, c.focus) << c.name;
    EXPECT_EQ(reply.row, c.replyRow) << c.name;
    EXPECT_EQ(reply.rowCount, 10) << c.name;
    // The count covers the whole selection even where maxIds shortens the ids: nine selected rows
    // with a limit of 5 report 9 and return five ids.
    EXPECT_EQ(reply.selectedCount, static_cast<int32_t>(c.rows.size())) << c.name;
    EXPECT_EQ(reply.fileIds.size(), c.replyIds) << c.name;
  }
  w_->result = nullptr;
  // Without a result the request is refused, here with a null reply.
  EXPECT_FALSE(ZemListApplySelection(req(0, {}), nullptr));
}

}  // namespace
