// extcensus: the group text from the engine's texts, byte for byte, and the
// plug-in in the test host (dead results, hidden sidebars, clicks, shutdown).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/sidebarkit/extcensus/extcensus.h"
#include "plugins/sidebarkit/sidebarkit.h"
#include "plugins/sidebarkit/testing/host_run.h"

namespace {

// The count is raw JSON text, so a case can pass a value such as 2.7 or a negative one unquoted.
std::string Stat(const std::string& name, int type, const std::string& count) {
  return "{\"名称\":" + JsonText(name) + ",\"类型\":" + std::to_string(type) + ",\"数量\":" + count + "}";
}
// The size is 1 while only the bracket is written, so the first item gets no comma.
std::string Stats(const std::vector<std::string>& items) {
  std::string out = "[";
  for (const std::string& i : items) out += (out.size() > 1 ? "," : "") + i;
  return out + "]";
}
std::string Group(const std::string& items) { return "[{\"分组\":\"文件类型\",\"项\":[" + items + "]}]"; }
// Escapes nothing: a name with quotes or backslashes has to be spelled out by hand, as the test of
// odd entries does.
std::string Item(const std::string& name, const std::string& badge, bool selected = false) {
  return "{\"标识\":\"ts:c:" + name + "\",\"标题\":\"" + name + "\",\"徽标\":\"" + badge + "\"" +
         (selected ? ",\"选中\":true}" : "}");
}
// The bucket never carries 选中, so there is no parameter for it.
std::string Other(const std::string& badge, const char* title = "其他") {
  return "{\"标识\":\"ts:other\",\"标题\":\"" + std::string(title) + "\",\"徽标\":\"" + badge + "\"}";
}
// Types start at 1, since type 0 would go to the bucket as uncategorised. With each count at 1,
// the bucket equals the number of categories left out.
std::string Many(int n) {
  std::vector<std::string> items;
  for (int i = 0; i < n; ++i) items.push_back(Stat("c" + std::to_string(i), i + 1, "1"));
  return Stats(items);
}

// The order is that of the statistics, not of the counts: 文件夹 with 5 stays ahead of 图片 with 12.
TEST(Extcensus, TheGroupListsTheEngineOrderWithBadgesAndTheRestInTheBucket) {
  CategorySource s;
  s.resultCount = 20;
  // The type 0 entry gives its 3 to the bucket and no item of its own, while 视频 stays listed at
  // zero.
  s.stats = Stats({Stat("文件夹", 1, "5"), Stat("图片", 2, "12"), Stat("全部", 0, "3"), Stat("视频", 3, "0")});
  EXPECT_EQ(CategoryGroupJson(s), Group(Item("文件夹", "5") + "," + Item("图片", "12") + "," + Item("视频", "0") + "," +
                                        Other("3")));
  // Selected [图片] with 文档 remembered: both marked; 全部 never.
  s.stats = Stats({Stat("图片", 2, "12"), Stat("文档", 4, "15000")});
  // One mark comes from the selected filter and one from the remembered list, which shows that
  // both are merged; 15000 appears as 1.5w.
  s.selected = "[\"图片\",\"全部\"]";
  s.remembered = {"文档"};
  EXPECT_EQ(CategoryGroupJson(s), Group(Item("图片", "12", true) + "," + Item("文档", "1.5w", true) + "," + Other("0")));
  // The selected filter may also be a plain JSON string instead of an array; 全部 alone marks
  // nothing.
  s.selected = "\"全部\"";
  s.remembered.clear();
  EXPECT_EQ(CategoryGroupJson(s), Group(Item("图片", "12") + "," + Item("文档", "1.5w") + "," + Other("0")));
}

// Covers the fallback to the filter table: it needs both missing statistics and a result count of
// 0.
TEST(Extcensus, EmptyStatisticsPublishNothingOrTheTablesCategoriesAtZero) {
  CategorySource s;
  s.resultCount = 4;
  // The table entries have no 数量; 全部 is dropped for its type 0 and the 7 because it is no object,
  // so 图片 alone remains.
  s.filterTable = [] { return std::string("[{\"名称\":\"全部\",\"类型\":0},{\"名称\":\"图片\",\"类型\":2},7]"); };
  EXPECT_EQ(CategoryGroupJson(s), "");
  s.resultCount = 0;
  EXPECT_EQ(CategoryGroupJson(s), Group(Item("图片", "0") + "," + Other("0")));
  // Without a table there is nothing to list, so not even a bucket is published.
  s.filterTable = [] { return std::string(); };
  EXPECT_EQ(CategoryGroupJson(s), "");
  // Text that does not parse takes the same path as no text at all.
  s.stats = "not json";
  EXPECT_EQ(CategoryGroupJson(s), "");
}

// 3 and 65 lie outside 5..64 and "x" is no number, so these list 30 of 40 and leave 10. 64 is
// accepted but one place goes to the bucket: 63 of 70, leaving 7. " 12abc" reads as 12 of 20,
// leaving 8.
TEST(Extcensus, TheLimitComesFromTheConfigurationAndNeverPassesSixtyThree) {
  struct Case {
    std::string config;
    int categories, listed;
    std::string bucket;
  } const cases[] = {
      {"{\"类型数上限\":\"3\"}", 40, 30, "10"},  {"{\"类型数上限\":\"65\"}", 40, 30, "10"},
      {"{\"类型数上限\":\"x\"}", 40, 30, "10"},  {"", 40, 30, "10"},
      {"{\"类型数上限\":\"64\"}", 70, 63, "7"},  {"{\"类型数上限\":\"5\"}", 8, 5, "3"},
      {"{\"类型数上限\":\" 12abc\"}", 20, 12, "8"},
  };
  for (const Case& c : cases) {
    CategorySource s;
    s.resultCount = 1;
    s.stats = Many(c.categories);
    s.config = c.config;
    const std::string g = CategoryGroupJson(s);
    size_t items = 0;
    // The bucket's id is "ts:other", so only category items are counted.
    for (size_t at = g.find("ts:c:"); at != std::string::npos; at = g.find("ts:c:", at + 1)) ++items;
    EXPECT_EQ(items, static_cast<size_t>(c.listed)) << c.config;
    // Compared as a whole item with the badge in quotes, so "7" cannot match a badge of 70.
    EXPECT_NE(g.find(Other(c.bucket)), std::string::npos) << c.config << g;
  }
}

// An entry without a type, or with one beyond 255, stays listed; a negative count or an empty name
// drops it. The category 其他 turns the bucket into 其余, and 109999 is cut to 10.9w, not rounded up.
TEST(Extcensus, OddEntriesAreListedCutEscapedOrDropped) {
  CategorySource s;
  s.resultCount = 9;
  s.stats = "[{\"名称\":\"a\\\"b\\\\c\\u0001\",\"类型\":5,\"数量\":1},{\"名称\":\"无类型\",\"数量\":2.7},"
            "{\"名称\":\"大类型\",\"类型\":300,\"数量\":3},{\"名称\":\"负\",\"类型\":6,\"数量\":-1},{\"名称\":\"\",\"类型\":7,"
            "\"数量\":1},{\"名称\":\"其他\",\"类型\":8,\"数量\":109999}]";
  EXPECT_EQ(CategoryGroupJson(s),
            Group("{\"标识\":\"ts:c:a\\\"b\\\\c\\u0001\",\"标题\":\"a\\\"b\\\\c\\u0001\",\"徽标\":\"1\"}," +
                  Item("无类型", "2") + "," + Item("大类型", "3") + "," + Item("其他", "10.9w") + "," + Other("0", "其余")));
  // 10,000 categories with long names and a megabyte of text stay within the host's limits.
  std::vector<std::string> big;
  // All share type 1 but differ in name and position, so nothing is merged: the default limit
  // lists 30 and 9970 remain.
  for (int i = 0; i < 10000; ++i) big.push_back(Stat(std::string(100, 'n') + std::to_string(i), 1, "1"));
  s.stats = Stats(big);
  const std::string g = CategoryGroupJson(s);
  EXPECT_NE(g.find(Other("9970")), std::string::npos);
}

// Covers both directions: names a click may carry, and lists read back from the host or the
// engine.
TEST(Extcensus, CommandNamesAndListsFollowTheRules) {
  for (const char* bad : {"", "a b", "a,b", "@x", "a，b", "a|b", "a;b", "\"q\""})
    EXPECT_FALSE(IsAcceptedCategory(bad)) << bad;
  // The limit of 200 counts bytes, so names in Chinese reach it with fewer characters.
  EXPECT_FALSE(IsAcceptedCategory(std::string(201, 'x')));
  EXPECT_TRUE(IsAcceptedCategory(std::string(200, 'x')));
  EXPECT_TRUE(IsAcceptedCategory("图片"));
  EXPECT_EQ(ParseCategoryList("[\"图片\",\"全部\",3,\"视频\"]"), (std::vector<std::string>{"图片", "视频"}));
  EXPECT_EQ(ParseCategoryList("\"图片\""), std::vector<std::string>{"图片"});
  // 200 brackets that are never closed are not valid JSON and have to come back as an empty list.
  EXPECT_TRUE(ParseCategoryList(std::string(200, '[')).empty());
  EXPECT_EQ(GetConfigValue("{\"类型数上限\":\"30\"}", "类型数上限"), "30");
  EXPECT_EQ(GetConfigValue("{\"a\":1}", "类型数上限"), "");
}

// The extensions text follows "sidebar.set" directly, so it brings its own leading comma or is
// empty.
std::string Script(const std::string& calls, const std::string& extensions) {
  return "{\"extensions\":{\"sidebar.set\":{}" + extensions + "},\"calls\":[" + calls + "]}";
}

// The event carries 4096 as a result that is not effective, so the worker replies "[]". An absent
// window state counts as a shown sidebar and pushes as well.
TEST(Extcensus, ADeadResultPushesAnEmptyGroupAndAHiddenSidebarNothing) {
  struct Case {
    std::string state;
    bool pushed;
  } const cases[] = {{"{\"显示侧栏\":true}", true}, {"{\"显示侧栏\":false}", false}, {"", true}};
  for (const Case& c : cases) {
    SidebarHostRun host(L"extcensus");
    const std::string state = c.state.empty() ? "" : ",\"window.state\":{\"text\":" + JsonText(c.state) + "}";
    // The pump gives the worker time to finish and lets its message reach the UI thread; without
    // it the push could be missed.
    const std::string out = host.Run(Script(
        "{\"export\":\"OnEvent\",\"event\":1,\"a1\":0,\"a2\":4096},{\"export\":\"Pump\",\"ms\":300}", state));
    EXPECT_NE(out.find("slot SubscribeEvents 1"), std::string::npos) << out;
    const std::vector<std::string> pushes = SidebarPushes(out);
    if (c.pushed) {
      ASSERT_EQ(pushes.size(), 1u) << out;
      // An empty group is pushed on purpose, to replace what an earlier search left in the
      // sidebar.
      EXPECT_EQ(pushes[0], "[]");
    } else {
      EXPECT_TRUE(pushes.empty()) << out;
    }
    EXPECT_NE(out.find("done"), std::string::npos);
  }
}

// With hosted.toggle the click goes there with operation 0. Without it the search text is set, and
// the words of the window state follow the category when there are any.
TEST(Extcensus, AClickTogglesTheCategoryOrWritesItIntoTheSearch) {
  struct Case {
    std::string command, extensions, expect;
  } const cases[] = {
      {"ts:c:图片", ",\"hosted.toggle\":{\"text\":\"[\\\"图片\\\"]\"}", "ext hosted.toggle 3 \"分类\" \"图片\" 0 4096"},
      {"ts:c:图片", ",\"window.state\":{\"text\":" + JsonText("{\"搜索词\":\"report\"}") + "}",
       "slot SetSearchText 3 \"@分类:图片 report\" null 1"},
      {"ts:c:图片", "", "slot SetSearchText 3 \"@分类:图片\" null 1"},
  };
  for (const Case& c : cases) {
    SidebarHostRun host(L"extcensus");
    const std::string out = host.Run(
        Script("{\"export\":\"OnCommand\",\"command\":" + JsonText(c.command) + ",\"token\":3}", c.extensions));
    EXPECT_NE(out.find(c.expect), std::string::npos) << out;
  }
  SidebarHostRun host(L"extcensus");
  std::string calls;
  // The host offers no hosted.toggle here, so an accepted name would show up as a SetSearchText
  // call. The list covers an empty name, separators, the bucket's id and a name of 201 bytes.
  for (const std::string& bad : std::vector<std::string>{"ts:c:", "ts:c:a b", "ts:c:a,b", "ts:c:@", "ts:c:a，b", "ts:other",
                                 "ts:c:" + std::string(201, 'x')})
    calls += (calls.empty() ? "" : ",") + ("{\"export\":\"OnCommand\",\"command\":" + JsonText(bad) + "}");
  const std::string out = host.Run(Script(calls, ""));
  EXPECT_EQ(out.find("SetSearchText"), std::string::npos) << out;
}

// The first host announces a table of 264 bytes and must not report the plug-in as loaded.
TEST(Extcensus, ATableSmallerThan272BytesIsRefusedAndShutdownRightAfterInitEnds) {
  SidebarHostRun small(L"extcensus");
  EXPECT_EQ(small.Run("{\"size\":264,\"extensions\":{\"sidebar.set\":{}}}").find("loaded\n"), std::string::npos);
  SidebarHostRun host(L"extcensus");
  // No calls at all: the worker is stopped without ever having had work, and "done" shows that the
  // run came to its end.
  const std::string out = host.Run(Script("", ""));
  EXPECT_NE(out.find("loaded\n"), std::string::npos) << out;
  EXPECT_NE(out.find("slot Log 1 \"extcensus 1.4.0 initialized"), std::string::npos) << out;
  EXPECT_NE(out.find("done"), std::string::npos) << out;
}

}  // namespace
