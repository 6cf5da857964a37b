// The group tree over a scripted aggregate result: row table, look-ups,
// expanded keys, toggling with the selection carried over, the local sort,
// group texts, key dates, status texts, group commands and chart data.
#include <fstream>
#include <sstream>

#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/views/tests/fake_result.h"
#include "app/views/tests/views_fixture.h"

void ZemSetEngine(zem_engine* engine);

namespace {

class Aggregate : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ZemSetEngine(FakeResult::Engine());
    w_->result = FakeResult::Handle();
    ZemSetAggChartLogPath(LogPath());
    DeleteFileW(LogPath().c_str());
  }
  void TearDown() override {
    ZemSetAggChartLogPath(L"");
    DeleteFileW(LogPath().c_str());
    ZemSetEngine(nullptr);
    ViewsTest::TearDown();
  }
  // One log a process: the tests of this fixture run side by side in one folder.
  static const std::wstring& LogPath() {
    static const std::wstring path = L"views_aggchart_test_" + std::to_wstring(GetCurrentProcessId()) + L".log";
    return path;
  }
  // Groups with these member counts; ids 100 * (g + 1) + k.
  void Groups(std::vector<int> counts) {
    fake_ = FakeResult();
    for (size_t g = 0; g < counts.size(); ++g) {
      FakeResult::Group group;
      group.key = "k" + std::to_string(g);
      for (int k = 0; k < counts[g]; ++k) group.members.push_back(static_cast<int32_t>(100 * (g + 1) + k));
      fake_.groups.push_back(group);
    }
    Refresh();
  }
  void Refresh() {
    fake_.InstallAggregate();
    ZemAggregateRefresh();
  }
  std::vector<std::string> LogLines() {
    std::ifstream in(ZemWideToUtf8(LogPath()));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  FakeResult fake_;
};

// Enter or Down in the box hands the keyboard to the group tree, not to row 0
// of a file list: the box asks the views.
TEST_F(Aggregate, TheBoxAsksWhetherAGroupTreeIsShown) {
  w_->listFocused = false;
  EXPECT_FALSE(ZemAggregateShown());
  ZemAggregateTakeKeyboard();  // no group tree: nothing to take
  EXPECT_FALSE(w_->listFocused);
  Groups({2, 3});
  EXPECT_TRUE(ZemAggregateShown());
  ZemAggregateTakeKeyboard();
  EXPECT_TRUE(w_->listFocused);
  ZemAggregateReset();
  EXPECT_FALSE(ZemAggregateShown());
}

TEST_F(Aggregate, RowTableAndLookUps) {
  Groups({3, 1});
  EXPECT_EQ(ZemResultRowCount(), 2);
  ASSERT_TRUE(ZemGroupToggle(0));  // expand A
  EXPECT_EQ(ZemResultRowCount(), 5);
  struct Case {
    int row, kind, group, fileId;
  } cases[] = {{0, 1, 0, -1}, {1, 2, 0, 100}, {3, 2, 0, 102}, {4, 1, 1, -1}, {5, 0, 0, -1}, {-1, 0, 0, -1}};
  for (const Case& c : cases) {
    ZemTreeRowRef ref = ZemGroupRowRef(c.row);
    EXPECT_EQ(ref.kind, c.kind) << c.row;
    EXPECT_EQ(ref.group, c.group) << c.row;
    EXPECT_EQ(ref.fileId, c.fileId) << c.row;
  }
  ZemGroupRowInfo info;
  ASSERT_TRUE(ZemGroupRowLookup(4, &info));
  EXPECT_EQ(info.group, 1);
  EXPECT_EQ(info.firstRow, 4);
  EXPECT_EQ(info.offset, 0);
  EXPECT_EQ(ZemGroupFirstRow(1), 4);
  EXPECT_EQ(ZemGroupFirstRow(2), -1);
  EXPECT_EQ(ZemRowFileId(2), 101);
  // Toggling a member row or past the end changes nothing.
  EXPECT_FALSE(ZemGroupToggle(2));
  EXPECT_FALSE(ZemGroupToggle(5));
  EXPECT_EQ(ZemResultRowCount(), 5);
}

TEST_F(Aggregate, ExpandedKeysSortByCodeUnits) {
  Groups(std::vector<int>(11, 1));
  ZemGroupToggle(ZemGroupFirstRow(2));
  ZemGroupToggle(ZemGroupFirstRow(10));
  EXPECT_EQ(w_->listView.aggregate.expandedGroupKeys, (std::vector<std::wstring>{L"10", L"2"}));
  ZemGroupToggle(ZemGroupFirstRow(2));
  EXPECT_EQ(w_->listView.aggregate.expandedGroupKeys, (std::vector<std::wstring>{L"10"}));
  EXPECT_TRUE(ZemGroupIsExpanded(10));
  EXPECT_FALSE(ZemGroupIsExpanded(1));
}

TEST_F(Aggregate, TogglingCarriesTheSelectionOverAndKeepsTheOffset) {
  Groups({3, 1});
  ZemGroupToggle(0);
  ZemSelectAdd(2);  // member 2 of A
  ZemSelectAdd(0);  // a group row is never selected
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{2}));
  w_->listView.rowDetailsCache[9] = ZemRowDetails();
  ZemGroupToggle(ZemGroupFirstRow(1));  // expand B
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{2}));
  EXPECT_TRUE(w_->listView.rowDetailsCache.empty());
  EXPECT_GE(Fakes().Count("ZemCutRowsClear"), 1);
  ZemGroupToggle(ZemGroupFirstRow(1));
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{2}));
  ZemGroupToggle(0);  // collapse A
  EXPECT_TRUE(ZemSelectedRows().empty());
  EXPECT_EQ(ZemSelectedFileIds().size(), 0u);
}

TEST_F(Aggregate, SelectAllAndRangesTakeMemberRowsOnly) {
  Groups({3, 0, 2});
  ZemGroupToggle(ZemGroupFirstRow(0));
  ZemGroupToggle(ZemGroupFirstRow(2));
  // Rows: 0 A, 1-3, 4 B, 5 C, 6-7.
  ZemSelectAll();
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{1, 2, 3, 6, 7}));
  EXPECT_EQ(ZemSelectedFileIds(), (std::vector<int32_t>{100, 101, 102, 300, 301}));
  ZemSelectRange(3, 6);
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{3, 6}));
  EXPECT_EQ(ZemSelectedCount(), 2);
  EXPECT_EQ(ZemPrimaryRow(), 3);
  // window.select in a tree: ids resolve to their first member rows in one pass.
  ZemSelectionRequest req;
  req.fileIds = {301, 9999, 100, 301};
  ZemSelectionReply reply;
  ASSERT_TRUE(ZemListApplySelection(req, &reply));
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{1, 7}));
  EXPECT_EQ(reply.misses, 1);
  EXPECT_EQ(reply.focus, 7);
  EXPECT_EQ(reply.fileIds, (std::vector<int32_t>{100, 301}));
  req = ZemSelectionRequest();
  req.operation = 7;
  req.row = 4;  // toggle B (no members)
  ASSERT_TRUE(ZemListApplySelection(req, &reply));
  EXPECT_EQ(reply.rowCount, 8);
}

TEST_F(Aggregate, LocalSortIsStableAndKeepsTheSelection) {
  Groups({1, 1, 1, 1});
  fake_.groups[0].sum = 50;
  fake_.groups[1].sum = 90;
  fake_.groups[2].sum = 50;
  fake_.groups[3].sum = 10;
  ZemGroupToggle(ZemGroupFirstRow(2));
  ZemSelectAdd(ZemGroupFirstRow(2) + 1);
  auto order = [&] {
    std::vector<int32_t> o;
    for (const ZemGroupRow& e : w_->listView.aggregate.groupRows) o.push_back(e.group);
    return o;
  };
  ZemGroupSort(2, false);
  EXPECT_EQ(order(), (std::vector<int32_t>{1, 0, 2, 3}));
  ZemGroupSort(2, false);
  EXPECT_EQ(order(), (std::vector<int32_t>{1, 0, 2, 3}));
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{ZemGroupFirstRow(2) + 1}));
  ZemGroupSort(2, true);
  EXPECT_EQ(order(), (std::vector<int32_t>{3, 0, 2, 1}));
  EXPECT_EQ(ZemSelectedFileIds(), (std::vector<int32_t>{300}));
  // A cut table (past 2^31 rows) refuses to sort.
  fake_.groups = {};
  for (int g = 0; g < 3; ++g) {
    FakeResult::Group big;
    big.memberCount = 1500000000;
    fake_.groups.push_back(big);
  }
  Refresh();
  ZemGroupToggle(0);
  ZemGroupToggle(ZemGroupFirstRow(1));
  EXPECT_EQ(ZemResultRowCount(), 2147483647);
  EXPECT_EQ(w_->listView.aggregate.groupRows.size(), 2u);  // the crossing entry stays
  ZemGroupSort(1, true);
  EXPECT_EQ(order(), (std::vector<int32_t>{0, 1}));
}

// A group's size: its SUM, else its fourth statistic, a positive SUM(Size)
// cell over both, else its members' sizes. The size sort reads the same
// sources, looks for the SUM(Size) column once, not once per group, and
// keeps the sizes until the next result.
TEST_F(Aggregate, GroupSizesFromEachSourceAndTheSortFindsTheColumnOnce) {
  Groups({1, 1, 1, 2});
  fake_.groups[0].sum = 50;
  fake_.statCount = 4;
  fake_.groups[1].stats = {0, 0, 0, 70};
  FakeResult::Column cells;
  cells.name = "sum( size )";
  cells.ints = {0, 0, 500, 0};
  fake_.columns = {cells};
  fake_.sqlRows = 4;
  fake_.sizes[400] = 7;
  fake_.sizes[401] = 8;
  const std::vector<int64_t> want = {50, 70, 500, 15};
  for (int32_t g = 0; g < 4; ++g) EXPECT_EQ(ZemGroupSize(g), want[static_cast<size_t>(g)]) << g;
  EngineCallCounts().clear();
  ZemGroupSort(2, false);
  EXPECT_EQ(Calls("result_GetSQLFieldName"), 1);
  EXPECT_EQ(ZemGroupSizes(), want);
  // Kept for the result: sorting again or reading a size asks the engine nothing.
  EngineCallCounts().clear();
  ZemGroupSort(2, true);
  EXPECT_EQ(ZemGroupSize(3), 15);
  EXPECT_EQ(Calls("result_GetSQLGroupSum") + Calls("result_GetSQLFieldName") + Calls("result_GetSQLInt64Value"), 0);
  // The next result reads them afresh.
  fake_.groups[0].sum = 5;
  Refresh();
  EXPECT_EQ(ZemGroupSize(0), 5);
  ZemGroupSort(2, false);
  std::vector<int32_t> order;
  for (const ZemGroupRow& e : w_->listView.aggregate.groupRows) order.push_back(e.group);
  EXPECT_EQ(order, (std::vector<int32_t>{2, 1, 3, 0}));
}

TEST_F(Aggregate, KeyDates) {
  struct Case {
    std::wstring text;
    bool date;
  } cases[] = {{L"2024-05", true},  {L"2024-05-17T08:30", true}, {L"2024/05/17", true},
               {L"2024-05-17 08:30:00", true}, {L"2024.5.7 xyz", true},  {L"1979", false},
               {L"2024-13", false}, {L"2024-", false},           {L"2023-02-29", false},
               {L"", false},        {L"abc", false},             {L"2201", false}};
  for (const Case& c : cases) {
    int64_t ms = -1;
    EXPECT_EQ(ZemParseKeyDate(c.text, &ms), c.date) << std::string(c.text.begin(), c.text.end());
  }
  int64_t ms = 0;
  ASSERT_TRUE(ZemParseKeyDate(L"2024", &ms));
  EXPECT_EQ(ms, 1704067200000);
  ASSERT_TRUE(ZemParseKeyDate(L"2024-05-17 08:30:00", &ms));
  EXPECT_EQ(ms, 1715934600000);
}

TEST_F(Aggregate, Utf8Prefix) {
  EXPECT_EQ(ZemUtf8PrefixToWide("ab\xC3\x28" "cd"), L"ab");
  EXPECT_EQ(ZemUtf8PrefixToWide(nullptr), L"");
  EXPECT_EQ(ZemUtf8PrefixToWide("\xE4\xB8\xAD\xE6\x96"), L"中");  // a truncated sequence
  EXPECT_EQ(ZemUtf8PrefixToWide("x\xFFy"), L"x");
}

TEST_F(Aggregate, KeyTextFallbacks) {
  Groups({1, 1, 1, 0});
  fake_.groups[0].key = "";
  fake_.groups[1].key = "";
  fake_.groups[2].key = "";
  fake_.groups[3].key = "";
  fake_.sqlRows = 4;
  fake_.columns = {{"Ext", 1, {}, {"pdf", "", "", ""}}};
  fake_.groups[1].keyInt = 42;
  fake_.names[300] = "first.txt";
  EXPECT_EQ(ZemGroupKeyText(0), L"pdf");
  EXPECT_EQ(ZemGroupKeyText(1), L"42");
  EXPECT_EQ(ZemGroupKeyText(2), L"first.txt");
  EXPECT_EQ(ZemGroupKeyText(3), L"");
  EXPECT_EQ(ZemGroupKeyText(4), L"");
  fake_.columns = {{"n", 3, {0, 5, 6, 7}, {}}};
  EXPECT_EQ(ZemGroupKeyText(0), L"0");  // integer cells are used even when 0
  fake_.groups[0].key = "ok\xC3";
  EXPECT_EQ(ZemGroupKeyText(0), L"ok");
}

TEST_F(Aggregate, StatusTexts) {
  // Pure aggregates.
  fake_ = FakeResult();
  fake_.sqlRows = 1;
  fake_.columns = {{"COUNT(*)", 3, {7}, {}}, {"SUM(Size)", 3, {2048}, {}}};
  Refresh();
  EXPECT_EQ(ZemResultRowCount(), 0);
  EXPECT_EQ(ZemAggregateStatusText(), L"COUNT(*) = 7 \u00B7 SUM(Size) = 2 KB");
  EXPECT_EQ(ZemAggregateStatusCountText(), ZemFormat(ZemTr(L"状态栏.SQL聚合单值"), ZemAggregateStatusText()));
  fake_.columns[1].name = "sum(size)";
  EXPECT_EQ(ZemAggregateStatusText(), L"COUNT(*) = 7 \u00B7 sum(size) = 2048");
  fake_.columns = {{"a", 2, {1}, {}}, {"b", 1, {}, {"t"}}, {"", 3, {9}, {}}, {"d", 0, {4}, {}}, {"e", 3, {5}, {}}};
  EXPECT_EQ(ZemAggregateStatusText(), L"a = 1 \u00B7 b = t \u00B7 d = 4");  // four columns at most, unnamed skipped
  fake_.sqlRows = 0;
  EXPECT_EQ(ZemAggregateStatusCountText(), ZemFormat(ZemTr(L"状态栏.共N项"), ZemFormatLargeCount(0)));
  // Grouped.
  Groups({2, 5, 1});
  EXPECT_EQ(ZemAggregateStatusText(), L"");
  EXPECT_EQ(ZemAggregateStatusCountText(),
            ZemFormat(ZemTr(L"状态栏.聚合共N组M项"), ZemFormatLargeCount(3), ZemFormatLargeCount(8)));
  fake_.groups[1].memberCount = -4;  // a negative count shows no members
  EXPECT_EQ(ZemGroupMemberCount(1), 0);
  EXPECT_TRUE(ZemGroupToggle(ZemGroupFirstRow(1)));
  EXPECT_EQ(ZemResultRowCount(), 3);
}

// The engine hands an aggregate without GROUP BY over as one group without a
// key text or members: only that shape reads as a pure aggregate.
TEST_F(Aggregate, OnlyAKeylessMemberlessSingleGroupIsAPureAggregate) {
  struct Case {
    std::vector<std::string> keys;
    int32_t members;
    int32_t groups;
  } cases[] = {
      {{""}, 0, 0},         // the engine's form of an ungrouped aggregate
      {{""}, -3, 0},        // a negative member count is none
      {{"20000"}, 0, 1},    // a key: a real group
      {{""}, 2, 1},         // members: a real group
      {{"", ""}, 0, 2},     // two groups
  };
  for (const Case& c : cases) {
    fake_ = FakeResult();
    for (const std::string& key : c.keys) {
      FakeResult::Group g;
      g.key = key;
      g.memberCount = c.members;
      for (int k = 0; k < c.members; ++k) g.members.push_back(100 + k);
      fake_.groups.push_back(g);
    }
    fake_.sqlRows = 1;
    fake_.columns = {{"count", 3, {7}, {}}};
    Refresh();
    EXPECT_EQ(w_->listView.aggregate.groupCount, c.groups) << c.keys.size() << " groups, " << c.members << " members";
    EXPECT_EQ(ZemAggregateStatusText().empty(), c.groups > 0);
  }
}

TEST_F(Aggregate, GroupCommandsAndRowDetails) {
  Groups({0, 2});
  // Select the members of a collapsed group without members: it expands, nothing is selected.
  w_->listView.aggregate.contextGroup = 0;
  ZemGroupMenuCmd(1);
  EXPECT_TRUE(ZemGroupIsExpanded(0));
  EXPECT_TRUE(ZemSelectedRows().empty());
  EXPECT_EQ(w_->listView.aggregate.contextGroup, -1);
  w_->listView.aggregate.contextGroup = 1;
  ZemGroupMenuCmd(1);
  EXPECT_EQ(ZemSelectedRows(), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(w_->listFocusedRow, 1);
  EXPECT_EQ(w_->listAnchorRow, 1);
  // A command after the group vanished is consumed and does nothing.
  w_->listView.aggregate.contextGroup = 5;
  ZemGroupMenuCmd(0);
  EXPECT_EQ(w_->listView.aggregate.contextGroup, -1);
  ZemGroupMenuCmd(0);  // no context group
  EXPECT_EQ(ZemResultRowCount(), 4);
  // Group row details: member count text, size from the members, key time.
  fake_.groups[1].key = "2024-05";
  fake_.sizes[200] = 1000;
  fake_.sizes[201] = 24;
  w_->listView.rowDetailsCache.clear();
  ZemRowDetails* d = ZemGetRowDetails(1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->kind, 1);
  EXPECT_EQ(d->name, L"2024-05");
  EXPECT_TRUE(d->expanded);
  EXPECT_EQ(d->size, 1024);
  EXPECT_FALSE(d->sizeUnknown);
  EXPECT_EQ(d->statsText, ZemFormat(ZemTr(L"状态栏.共N项"), L"2"));
  EXPECT_GT(d->keyTime, 0);
  EXPECT_EQ(ZemGetRowDetails(2)->kind, 2);
}

TEST_F(Aggregate, MembersSizeIsBoundedAndBrokenIdsGiveZero) {
  Groups({2, 0});
  fake_.groups[1].memberCount = 60000;  // too many to sum
  EXPECT_EQ(ZemGroupSize(1), 0);
  ZemRowDetails d;
  ZemGroupRowDetails(d, 1);
  EXPECT_TRUE(d.sizeUnknown);
  fake_.groups[0].members = {100, -1};
  EXPECT_EQ(ZemGroupMembersSize(FakeResult::Handle(), 0), 0);
}

TEST_F(Aggregate, ChartMetricsSourcesAndLog) {
  Groups({5, 5, 5});
  fake_.statCount = 22;
  for (auto& g : fake_.groups) g.stats = std::vector<int64_t>(22, 0), g.stats[1] = 5;
  fake_.sqlRows = 3;
  fake_.columns = {{"Ext", 1, {}, {"a", "b", "c"}}, {"COUNT(*)", 3, {5, 5, 5}, {}}, {"SUM(Size)", 3, {0, 0, 0}, {}}};
  ZemAggChartBuild();
  const ZemAggChartData& c = w_->listView.aggregate.chart;
  ASSERT_TRUE(c.valid);
  EXPECT_TRUE(c.have[0]);
  EXPECT_EQ(c.total[0], 15);
  EXPECT_EQ(c.topCount[0], 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(c.top[0][k].group, k);
  EXPECT_EQ(c.top[0][0].label, L"k0");
  std::vector<std::string> lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "metric=0 src=stat       data    varied=0 groups=3 sqlRows=3 fields=3 total=15 first=[5,5,5]");
  // Eight groups of equal counts: nothing varies, nothing charted.
  Groups(std::vector<int>(8, 2));
  DeleteFileW(LogPath().c_str());
  ZemAggChartBuild();
  EXPECT_FALSE(w_->listView.aggregate.chart.have[0]);
  bool none = false;
  for (const std::string& l : LogLines()) none |= l.rfind("metric=0 ", 0) == 0 && l.find(" none ") != std::string::npos;
  EXPECT_TRUE(none);
  // Twelve distinct sizes: ten on top, all twelve in the total.
  Groups(std::vector<int>(12, 1));
  int64_t sum = 0;
  for (int g = 0; g < 12; ++g) sum += fake_.groups[static_cast<size_t>(g)].sum = 100 + g;
  ZemAggChartBuild();
  EXPECT_EQ(w_->listView.aggregate.chart.topCount[2], 10);
  EXPECT_EQ(w_->listView.aggregate.chart.total[2], sum);
  EXPECT_EQ(w_->listView.aggregate.chart.top[2][0].group, 11);
}

TEST_F(Aggregate, ChartMemberBudgetAndProjection) {
  Groups({1, 2});
  fake_.groups[0].memberCount = 60000;
  fake_.sizes[200] = 5;
  fake_.sizes[201] = 7;
  ZemAggChartBuild();
  const ZemAggChartData& c = w_->listView.aggregate.chart;
  EXPECT_TRUE(c.partial);
  ASSERT_TRUE(c.have[2]);
  EXPECT_EQ(c.values[2][0], 0);
  EXPECT_EQ(c.values[2][1], 12);
  EXPECT_EQ(c.values[0][0], 60000);  // its count from the members source is still its member count
  // More SQL rows than groups: the projection is never used.
  Groups({1, 1});
  fake_.sqlRows = 3;
  fake_.columns = {{"COUNT(*)", 3, {4, 9, 1}, {}}};
  DeleteFileW(LogPath().c_str());
  ZemAggChartBuild();
  for (const std::string& l : LogLines()) {
    if (l.find("src=projection") != std::string::npos) EXPECT_NE(l.find(" empty "), std::string::npos) << l;
  }
}

}  // namespace
