// The plug-in's entry points in-process over a recording host table: the
// search-box menu, the kw-sql mode, Init and the skin event.
#include <windows.h>
#include <gtest/gtest.h>

#include "plugins/querysmith/plugin/entry.h"
#include "plugins/querysmith/tests/fake_host_table.h"
#include "plugins/querysmith/window/window.h"

namespace querysmith {
namespace {

using testing::Record;

// Runs the exported entry functions against a table of recording lambdas and reads back what the
// plug-in asked of its host. The record and the plug-in's own state are both process-wide, so the
// fixture renews the record before each test, runs Init, and shuts the plug-in down afterwards.
// The last test does without the fixture, because it has to see Init fail, and run without a
// table, before it succeeds.
class Entry : public ::testing::Test {
 protected:
  void SetUp() override {
    Record() = testing::HostRecord();
    api_ = testing::MakeHostTable();
    ASSERT_EQ(PluginInit(&handle_, &api_), 0);
    // Init itself calls SubscribeEvents and Log; dropping those entries leaves the test with only
    // the calls it causes.
    Record().calls.clear();
  }
  void TearDown() override { PluginShutdown(); }
  ZemPluginHandle handle_{0x5A454D50, 3};
  ZemHostApi api_{};
};

TEST_F(Entry, SearchBoxMenu) {
  const std::string zh = "[{\"标识\":\"open-sqlgen\",\"文字\":\"SQL 生成器\",\"顺序\":0}]";
  // UTF-8 bytes without the closing NUL, here 62. A 62-byte buffer is therefore refused with -7
  // and 63 is the smallest that fits, while size 0 only asks for the length.
  const int32_t n = static_cast<int32_t>(zh.size());
  struct Case {
    const char* place;
    int32_t size;
    int32_t result;
    bool written;
  } cases[] = {
      {"fileCtx", 200, 0, false}, {"sidebar", 200, 0, false}, {nullptr, 200, 0, false},
      {"searchBox", n, -7, false}, {"searchBox", n + 1, n, true}, {"searchBox", 0, n, false},
  };
  for (const Case& c : cases) {
    // The filler shows stray writes: a call that gives no text must leave all 256 bytes as they
    // were, without even a NUL.
    std::string buf(256, 'z');
    EXPECT_EQ(PluginBuildMenu(c.place, 4, &buf[0], c.size), c.result) << (c.place ? c.place : "null");
    if (c.written)
      EXPECT_EQ(std::string(buf.c_str()), zh);
    else
      EXPECT_EQ(buf, std::string(256, 'z'));
  }
  EXPECT_EQ(PluginBuildMenu("searchBox", 4, nullptr, 100), n);
  struct Lang {
    const char* code;
    const char* label;
  } langs[] = {{"en", "SQL Generator"}, {"th", "ตัวสร้าง SQL"}, {"auto", "SQL Generator"}, {"de-AT", "SQL-Generator"}};
  for (const Lang& l : langs) {
    Record().settings = std::string("{\"语言\":\"") + l.code + "\"}";
    std::string buf(256, '\0');
    ASSERT_GT(PluginBuildMenu("searchBox", 4, &buf[0], 256), 0);
    EXPECT_EQ(std::string(buf.c_str()),
              std::string("[{\"标识\":\"open-sqlgen\",\"文字\":\"") + l.label + "\",\"顺序\":0}]")
        << l.code;
  }
}

TEST_F(Entry, JsonStrings) {
  std::string out;
  // The count of 9 covers the whole literal; its last three bytes are one Thai letter, which must
  // pass through unescaped.
  AppendJsonString(std::string("a\"\\\n\x01\x1f\xe0\xb8\x95", 9), &out);
  EXPECT_EQ(out, "\"a\\\"\\\\\\n\\u0001\\u001f\xe0\xb8\x95\"");
}

TEST_F(Entry, KeywordMode) {
  // Without a category list the template searches every file.
  Plugin().builder.state.fileTypes.clear();
  EXPECT_EQ(PluginOnSearchMode("wildcard", 5, "x"), 0);
  EXPECT_EQ(PluginOnSearchMode(nullptr, 5, "x"), 0);
  // An empty or null keyword still answers 1, the mode being the plug-in's own, but sends nothing
  // to the host.
  EXPECT_EQ(PluginOnSearchMode("kw-sql", 5, ""), 1);
  EXPECT_EQ(PluginOnSearchMode("kw-sql", 5, nullptr), 1);
  EXPECT_TRUE(Record().searchTexts.empty());
  // -5 from a named window brings one more call, to window 0. Token 0 goes to the last window
  // instead, and a -5 there is not retried.
  struct Case {
    ZemWindowToken token, last;
    std::deque<int32_t> answers;
    std::vector<ZemWindowToken> targets;
  } cases[] = {
      {5, 9, {-5, 0}, {5, 0}},
      {0, 9, {-5}, {9}},
      {7, 9, {0}, {7}},
  };
  for (const Case& c : cases) {
    Record().searchTexts.clear();
    Record().searchTextAnswers = c.answers;
    Plugin().builder.state.windowToken = c.last;
    EXPECT_EQ(PluginOnSearchMode("kw-sql", c.token, "报告"), 1);
    ASSERT_EQ(Record().searchTexts.size(), c.targets.size());
    for (size_t i = 0; i < c.targets.size(); ++i) {
      EXPECT_EQ(Record().searchTexts[i].window, c.targets[i]);
      EXPECT_EQ(Record().searchTexts[i].text,
                "SELECT * FROM alltable WHERE FName LIKE '%报告%' AND FAttr !~ '[SH]' ORDER BY Size DESC");
      EXPECT_EQ(Record().searchTexts[i].mode, "sql");
      EXPECT_EQ(Record().searchTexts[i].run, 1);
    }
  }
}

TEST(EntryInit, GdiplusFailureAndNoTable) {
  Record() = testing::HostRecord();
  ZemPluginHandle handle{0x5A454D50, 1};
  ZemHostApi api = testing::MakeHostTable();
  // The failure must come before Init touches the host, hence the empty call list below.
  SetGdiplusStartFails(true);
  EXPECT_EQ(PluginInit(&handle, &api), -8);
  SetGdiplusStartFails(false);
  EXPECT_TRUE(Record().calls.empty());
  EXPECT_EQ(PluginInit(&handle, nullptr), 0);
  EXPECT_TRUE(Record().calls.empty());
  PluginShutdown();
  EXPECT_EQ(PluginInit(&handle, &api), 0);
  EXPECT_EQ(Record().calls, (std::vector<std::string>{"SubscribeEvents", "Log"}));
  // The same number that the host test sends as the skin event.
  EXPECT_EQ(Record().subscribedMask, 16);
  PluginShutdown();
}

}  // namespace
}  // namespace querysmith
