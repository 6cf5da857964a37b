// Tests of the timing tree: line values, automatic units, the tree drawing
// and the registered tables.
#include <gtest/gtest.h>

#include "engine/foundation/time/perf_tree.h"

namespace zem {
namespace {

TEST(PerfTree, DurationUnits) {
  struct Case {
    double ns;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0, L"0纳秒"},          {999, L"999纳秒"},           {1000, L"1微秒"},
      {1500, L"1.5微秒"},     {3500000, L"3.5毫秒"},       {1234567890, L"1.235秒"},
      {59999999999, L"60秒"}, {60000000000, L"1分钟"},     {3.6e12, L"1小时"},
      {7.2e12, L"2小时"},     {999999.4, L"999.999微秒"},  {999999.6, L"1000微秒"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDurationAuto(c.ns), c.text) << c.ns;
}

TEST(PerfTree, RoundedNumbers) {
  struct Case {
    double v;
    int k;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0.0000005, 3, L"0"}, {2.5, 0, L"3"}, {-2.5, 0, L"-3"}, {0.81004, 2, L"0.81"},
      {100, 2, L"100"},     {1e20, 0, L"1E+20"}, {0.125, 2, L"0.13"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatRounded(c.v, c.k), c.text) << c.v;
  EXPECT_EQ(FormatG15(1e20), L"1E+20");
  EXPECT_EQ(FormatG15(2.5), L"2.5");
  EXPECT_EQ(FormatG15(1e-7), L"1E-07");
}

TEST(PerfTree, LineOfARootWithChildren) {
  TimingTable t;
  const int32_t root = AddTimingNode(t, L"加载_总耗时", -1);
  const int32_t child = AddTimingNode(t, L"加载_文件载入", root);
  AddTiming(t, root, 1234567890);
  AddTiming(t, child, 1231067890);
  EXPECT_EQ(FormatTimingLine(t, root, kStandardTimingLine),
            L"加载_总耗时: 1.235秒 [1] 平均:1.235秒 自身:3.5毫秒 占父:100% 吞吐:0.81/秒");
  EXPECT_EQ(FormatTimingLine(t, child, L"{索引}/{父索引}/{层数} {耗时纳秒} {父占比} {吞吐量整数} {缺少}|"),
            L"1/0/1 1231067890 99.72 1 |");
  // A child that took more than its parent; a parent whose children took
  // more than itself.
  AddTiming(t, child, 100000000);
  EXPECT_EQ(FormatTimingLine(t, child, L"{父占比}"), L"107.82");
  EXPECT_EQ(FormatTimingLine(t, root, L"{自身自动}"), L"0纳秒");
  EXPECT_EQ(FormatTimingLine(t, child, L"{平均纳秒} {平均毫秒}"), L"665533945 665.534");
}

TEST(PerfTree, TreeDrawing) {
  TimingTable t;
  const int32_t a = AddTimingNode(t, L"a", -1);
  const int32_t b = AddTimingNode(t, L"b", a);
  AddTimingNode(t, L"c", b);
  AddTimingNode(t, L"d", a);
  AddTimingNode(t, L"e", 3);
  AddTimingNode(t, L"f", 99);  // a bad parent makes a root
  EXPECT_EQ(t.nodes[5].parent, -1);
  EXPECT_EQ(t.nodes[4].depth, 2);
  EXPECT_EQ(FormatTimingTree(t, L"{名称}"),
            L"a\r\n"
            L"├─ b\r\n"
            L"│      └─ c\r\n"
            L"└─ d\r\n"
            L"      └─ e\r\n"
            L"f\r\n");
  EXPECT_EQ(FormatTimingTree(TimingTable(), kStandardTimingLine), L"");
}

TEST(PerfTree, DatabaseTableShapeSeparatorAndReset) {
  TimingTable t;
  RegisterDatabaseTimingNodes(t);
  ASSERT_EQ(t.nodes.size(), 33u);
  EXPECT_EQ(g_databaseTimingNodes.importBlobParse, 9);
  EXPECT_EQ(t.nodes[size_t(g_databaseTimingNodes.namesAddMembers)].parent, g_databaseTimingNodes.importAddNames);
  EXPECT_EQ(g_databaseTimingNodes.saveTotal, 24);
  EXPECT_EQ(FormatTimingLine(t, 23, kStandardTimingLine),
            Text(51, L'-') + L": 0纳秒 [0] 平均:0纳秒 自身:0纳秒 占父:100% 吞吐:0/秒");
  AddTiming(t, g_databaseTimingNodes.saveFlush, 5000);
  const Text before = FormatTimingTree(t, kStandardTimingLine);
  EXPECT_NE(before.find(L"└─ 保存_落盘: 5微秒 [1]"), Text::npos);
  ResetTimingCounters(t);
  const Text after = FormatTimingTree(t, kStandardTimingLine);
  EXPECT_NE(after.find(L"└─ 保存_落盘: 0纳秒 [0]"), Text::npos);
  size_t lines = 0;
  for (size_t p = after.find(L"\r\n"); p != Text::npos; p = after.find(L"\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, 33u);  // a clear keeps every line
}

TEST(PerfTree, ScanTableShape) {
  TimingTable t;
  RegisterScanTimingNodes(t);
  ASSERT_EQ(t.nodes.size(), 38u);
  EXPECT_EQ(g_scanTimingNodes.postProcess, 13);
  EXPECT_EQ(t.nodes[13].parent, g_scanTimingNodes.mftScan);
  EXPECT_EQ(g_scanTimingNodes.resultOrderRebuild, 26);
  const Text text = FormatScanPerformanceText(t);
  // MFT扫描 is the only child of 枚举_NTFS and 枚举后处理 the last child of
  // MFT扫描: six blanks each; 入库_添加文件 has later siblings: a bar.
  EXPECT_NE(text.find(L"\r\n└─ MFT扫描: "), Text::npos);
  EXPECT_NE(text.find(L"\r\n      └─ 枚举后处理: "), Text::npos);
  EXPECT_NE(text.find(L"\r\n            └─ lnk别名: 0纳秒"), Text::npos);
  EXPECT_NE(text.find(L"\r\n      ├─ 入库_添加文件: "), Text::npos);
  EXPECT_NE(text.find(L"\r\n      │      ├─ 入库_查重: "), Text::npos);
  // The removable walk's steps under 枚举_U盘, the last of them 等待枚举.
  EXPECT_NE(text.find(L"\r\n├─ U盘_目录枚举: "), Text::npos);
  EXPECT_NE(text.find(L"\r\n└─ U盘_等待枚举: "), Text::npos);
}

TEST(PerfTree, ScopedTimingCountsOnlyWhenOn) {
  TimingTable t;
  const int32_t n = AddTimingNode(t, L"step", -1);
  { ScopedTiming off(t, n, false); }
  EXPECT_EQ(t.nodes[0].calls, 0);
  { ScopedTiming on(t, n, true); }
  EXPECT_EQ(t.nodes[0].calls, 1);
  EXPECT_GE(t.nodes[0].totalNs, 0);
  AddTiming(t, 5, 100);  // outside the table: ignored
}

}  // namespace
}  // namespace zem
