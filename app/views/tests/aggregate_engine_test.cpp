// The group tree over aggregate results of the real engine on X:: a GROUP BY
// Ext with its member rows, sizes, local sorts and chart data, and aggregates
// without grouping in the status bar. On this engine a grouped result has one
// SQL row per member (71 rows for the 5 groups below), so the group's own
// values and statistics are what the tree reads.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/views/tests/engine_fixture.h"

namespace {

constexpr const char* kByExt = "SELECT Ext, COUNT(*), SUM(Size) FROM alltable GROUP BY Ext";

class EngineAggregate : public ViewsEngineTest {
 protected:
  void SetUp() override {
    ViewsEngineTest::SetUp();
    ZemSetAggChartLogPath(LogPath());
    DeleteFileW(LogPath().c_str());
  }
  void TearDown() override {
    ZemSetAggChartLogPath(L"");
    DeleteFileW(LogPath().c_str());
    ViewsEngineTest::TearDown();
  }
  static const std::wstring& LogPath() {
    static const std::wstring path = L"views_engine_aggchart_" + std::to_wstring(GetCurrentProcessId()) + L".log";
    return path;
  }
  void Run(const char* sql) {
    Search(sql, true, 2);
    ZemAggregateRefresh();
  }
  // Group indexes by key text.
  std::map<std::wstring, int32_t> Groups() {
    std::map<std::wstring, int32_t> out;
    for (int32_t g = 0; g < w_->listView.aggregate.groupCount; ++g) out[ZemGroupKeyText(g)] = g;
    return out;
  }
  std::vector<std::wstring> Order() {
    std::vector<std::wstring> keys;
    for (const ZemGroupRow& e : w_->listView.aggregate.groupRows) keys.push_back(ZemGroupKeyText(e.group));
    return keys;
  }
};

TEST_F(EngineAggregate, GroupsByExtensionWithTheirMemberRows) {
  Run(kByExt);
  ASSERT_TRUE(ZemResultIsAggregate());
  std::map<std::wstring, int32_t> groups = Groups();
  ASSERT_EQ(groups.size(), 5u);  // files without an extension and folders join no group
  const std::map<std::wstring, int64_t> members = {{L"bin", 63}, {L"txt", 5}, {L"text", 1}, {L"docx", 1}, {L"xlsx", 1}};
  for (const auto& [key, n] : members) {
    ASSERT_TRUE(groups.count(key)) << ZemWideToUtf8(key);
    EXPECT_EQ(ZemGroupMemberCount(groups[key]), n) << ZemWideToUtf8(key);
  }
  EXPECT_EQ(ZemResultRowCount(), 5);
  EXPECT_EQ(ZemAggregateStatusCountText(),
            ZemFormat(ZemTr(L"状态栏.聚合共N组M项"), ZemFormatLargeCount(5), ZemFormatLargeCount(71)));

  // Open "bin": its 63 rows are its members, each row's file a .bin file.
  const int32_t bin = groups[L"bin"];
  const int32_t first = ZemGroupFirstRow(bin);
  ASSERT_TRUE(ZemGroupToggle(first));
  EXPECT_EQ(ZemResultRowCount(), 5 + 63);
  for (int32_t k = 0; k < 63; ++k) {
    const int32_t row = first + 1 + k;
    const int32_t id = zem_result_GetSQLGroupMemberId(w_->result, bin, k);
    ASSERT_EQ(ZemRowKind(row), 2) << k;
    ASSERT_EQ(ZemRowFileId(row), id) << k;
    ZemRowDetails* d = ZemGetRowDetails(row);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->fileId, id);
    ASSERT_EQ(ZemWideToUtf8(d->name), zem_db_GetName(engine_, id));
    ASSERT_TRUE(d->name.size() > 4 && d->name.compare(d->name.size() - 4, 4, L".bin") == 0) << ZemWideToUtf8(d->name);
  }
  EXPECT_EQ(ZemRowFileId(first + 1), Id("many\\base-file-with-a-longer-name.bin"));
  // The next group row follows the members.
  if (first + 64 < ZemResultRowCount()) {
    EXPECT_EQ(ZemRowKind(first + 64), 1);
  }

  // The group row: its key, member count, the engine's total size and times.
  ZemRowDetails* d = ZemGetRowDetails(first);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->kind, 1);
  EXPECT_EQ(d->name, L"bin");
  EXPECT_TRUE(d->expanded);
  EXPECT_EQ(d->statsText, ZemFormat(ZemTr(L"状态栏.共N项"), L"63"));
  EXPECT_EQ(d->size, 61 * 16 + 20000 + (3 << 20));
  EXPECT_FALSE(d->sizeUnknown);
  EXPECT_EQ(d->keyTime, 0);  // "bin" is no date
  EXPECT_EQ(d->modifyTime, zem_result_GetSQLGroupStat(w_->result, bin, 9));
  EXPECT_GT(d->modifyTime, 0);
  // The members' own sizes add up to the engine's total.
  EXPECT_EQ(ZemGroupMembersSize(w_->result, bin), d->size);
}

TEST_F(EngineAggregate, LocalSortsKeepTheOpenGroupAndTheSelectedFiles) {
  Run(kByExt);
  const int32_t bin = Groups()[L"bin"];
  ASSERT_TRUE(ZemGroupToggle(ZemGroupFirstRow(bin)));
  ZemSelectAdd(ZemGroupFirstRow(bin) + 6);
  ZemSelectAdd(ZemGroupFirstRow(bin) + 63);
  const std::vector<int32_t> selected = ZemSelectedFileIds();
  ASSERT_EQ(selected.size(), 2u);
  // Sizes: bin 3,166,704, txt 37, docx 17, text 11, xlsx 6.
  const std::vector<std::wstring> bySize = {L"bin", L"txt", L"docx", L"text", L"xlsx"};
  ZemGroupSort(2, false);
  EXPECT_EQ(Order(), bySize);
  EXPECT_TRUE(ZemGroupIsExpanded(bin));
  EXPECT_EQ(ZemGroupFirstRow(bin), 0);
  EXPECT_EQ(ZemResultRowCount(), 68);
  EXPECT_EQ(ZemSelectedFileIds(), selected);
  ZemGroupSort(2, true);
  EXPECT_EQ(Order(), std::vector<std::wstring>(bySize.rbegin(), bySize.rend()));
  EXPECT_EQ(ZemGroupFirstRow(bin), 4);
  EXPECT_EQ(ZemSelectedFileIds(), selected);
  // By member count: the three single-file groups keep the engine's order.
  std::vector<std::wstring> singles;
  for (int32_t g = 0; g < 5; ++g)
    if (ZemGroupMemberCount(g) == 1) singles.push_back(ZemGroupKeyText(g));
  ZemGroupSort(1, false);
  std::vector<std::wstring> byCount = {L"bin", L"txt"};
  byCount.insert(byCount.end(), singles.begin(), singles.end());
  EXPECT_EQ(Order(), byCount);
  EXPECT_EQ(ZemSelectedFileIds(), selected);
  // Collapsing "bin" drops its selected rows.
  ZemGroupToggle(ZemGroupFirstRow(bin));
  EXPECT_TRUE(ZemSelectedRows().empty());
}

TEST_F(EngineAggregate, ChartDataFromTheGroupStatistics) {
  Run(kByExt);
  ZemAggChartBuild();
  const ZemAggChartData& c = w_->listView.aggregate.chart;
  ASSERT_TRUE(c.valid);
  EXPECT_EQ(c.groupCount, 5);
  EXPECT_FALSE(c.partial);
  const int32_t bin = Groups()[L"bin"], txt = Groups()[L"txt"];
  struct Case {
    int metric;
    bool have;
    int64_t total;
    int32_t topGroup;
  } cases[] = {
      {0, true, 71, bin},                                      // files
      {1, false, 0, -1},                                       // no group holds a folder
      {2, true, 61 * 16 + 20000 + (3 << 20) + 37 + 17 + 11 + 6, bin},  // bytes
      {3, true, 1, txt},                                       // empty1.txt
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.metric);
    EXPECT_EQ(c.have[k.metric], k.have);
    EXPECT_EQ(c.total[k.metric], k.total);
    if (!k.have) continue;
    EXPECT_EQ(c.topCount[k.metric], 5);
    EXPECT_EQ(c.top[k.metric][0].group, k.topGroup);
    EXPECT_EQ(c.top[k.metric][0].label, ZemGroupKeyText(k.topGroup));
  }
  // The statistics vary, so each metric with data takes them at once; the
  // SQL rows are not one per group, so the projection never gives data.
  std::ifstream in(ZemWideToUtf8(LogPath()));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_FALSE(lines.empty());
  std::string values;
  for (int32_t g = 0; g < 5; ++g)
    values += (g ? "," : "") + std::to_string(zem_result_GetSQLGroupStat(w_->result, g, 1));
  EXPECT_EQ(lines[0], "metric=0 src=stat       data    varied=1 groups=5 sqlRows=71 fields=3 total=71 first=[" + values + "]");
  for (const std::string& l : lines) {
    if (l.find("src=projection") != std::string::npos) EXPECT_NE(l.find(" empty "), std::string::npos) << l;
    if (l.rfind("metric=1 ", 0) == 0) EXPECT_EQ(l.find(" data "), std::string::npos) << l;
  }
}

// The engine gives an aggregate without GROUP BY as one group without a key
// or members: it lists no rows and its values go to the status bar.
TEST_F(EngineAggregate, AnAggregateWithoutGroupingIsOneValueInTheStatusBar) {
  const std::wstring files = std::to_wstring(zem_db_GetFileCount(engine_));
  struct Case {
    const char* sql;
    std::wstring text;
  } cases[] = {
      // The engine names the columns "count" and "sum": no "Size" in them, so plain numbers.
      {"SELECT COUNT(*), SUM(Size) FROM alltable", L"count = " + files + L" \u00B7 sum = 5938743"},
      {"SELECT COUNT(*) AS n, SUM(Size) AS 总大小 FROM alltable WHERE Size = 20000",
       L"n = 1 \u00B7 总大小 = " + ZemUtf8ToWide(zem_util_FormatFileSize(20000))},
      {"SELECT COUNT(*) FROM alltable WHERE Size = 123456789", L"count = 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    Run(c.sql);
    EXPECT_TRUE(ZemResultIsAggregate());
    EXPECT_EQ(w_->listView.aggregate.groupCount, 0);
    EXPECT_EQ(ZemResultRowCount(), 0);
    EXPECT_EQ(ZemAggregateStatusText(), c.text);
    EXPECT_EQ(ZemAggregateStatusCountText(), ZemFormat(ZemTr(L"状态栏.SQL聚合单值"), c.text));
  }
  // A GROUP BY with a single group of one file is still a tree.
  Run("SELECT Size, COUNT(*) FROM alltable WHERE Size = 20000 GROUP BY Size");
  EXPECT_EQ(w_->listView.aggregate.groupCount, 1);
  EXPECT_EQ(ZemResultRowCount(), 1);
  EXPECT_EQ(ZemGroupKeyText(0), L"20000");
  ASSERT_TRUE(ZemGroupToggle(0));
  EXPECT_EQ(ZemRowFileId(1), Id("big.bin"));
}

}  // namespace
