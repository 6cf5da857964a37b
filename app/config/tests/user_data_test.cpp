/*
 * Runs the user-data functions against a fake engine, which logs what it is told as lines of text,
 * and a fake host, which collects submitted jobs and warnings. A test puts files into the Config
 * folder or sets the global marks, calls one entry point, then compares the log, the files left on
 * disk and the marks. The marks and rules are globals that outlive a call, so a test that imitates
 * a second start resets or reuses them on purpose.
 */
#include "app/config/user_data.h"

#include <gtest/gtest.h>

#include "app/config/config_model.h"
#include "app/config/sentence_data.h"
#include "app/config/settings_files.h"
#include "app/config/tests/config_test_support.h"
#include "app/config/tests/fake_host.h"
#include "app/base/win32.h"

namespace {

using picojson::object;
using picojson::value;

class UserData : public ConfigHostTest {
 protected:
  void SetUp() override {
    ConfigHostTest::SetUp();
    CreateDirectoryW(Path(L"Config").c_str(), nullptr);
  }
  // Keeps the order of the log, so an index into the result tells which of several sends came
  // first.
  std::vector<std::string> CallsStarting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : engine_.calls) {
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    }
    return out;
  }
  // Text whose top level is no object gives an empty object, so a bad file shows up as a failed
  // expectation instead of a wrong-type access.
  static object Parse(const std::string& text) {
    value v;
    picojson::parse(v, text);
    return v.is<object>() ? v.get<object>() : object();
  }

};

// The three bytes are stripped before the emptiness test, so nothing is sent and the mark is
// dropped, having no table left to resend.
TEST_F(UserData, FilterHoldingOnlyABomIsEmpty) {
  Put(ConfigPath(L"Filter.json"), "\xEF\xBB\xBF");
  ZemLegacyFilterMark() = true;
  ZemLoadUserData();
  EXPECT_TRUE(CallsStarting("filter").empty());
  EXPECT_FALSE(ZemLegacyFilterMark());
}

// The two retired members raise the marks while the configuration loads. The plain send (00) must
// be accepted before the second one (11) goes out, and that one's success clears the mark.
TEST_F(UserData, LegacyStartSendsTheTableTwiceThenOnce) {
  PutConfig(R"({"文件分类":[1],"路径别名":{}})");
  Put(ConfigPath(L"Filter.json"), "\xEF\xBB\xBF[{\"名称\":\"图片\",\"后缀\":\"jpg\",\"类型\":1}]");
  ZemLoadConfig();
  EXPECT_TRUE(ZemLegacyFilterMark());
  EXPECT_TRUE(ZemLegacyAliasMark());
  ZemLoadUserData();
  std::vector<std::string> filter = CallsStarting("filter");
  ASSERT_EQ(filter.size(), 2u);
  EXPECT_EQ(filter[0], "filter 00 [{\"名称\":\"图片\",\"后缀\":\"jpg\",\"类型\":1}]");
  EXPECT_EQ(filter[1].substr(0, 10), "filter 11 ");
  EXPECT_FALSE(ZemLegacyFilterMark());
  EXPECT_FALSE(ZemLegacyAliasMark());  // no Alias.json: the mark goes too
  object saved = Parse(Get(ConfigPath(L"zem_config.json")));
  EXPECT_FALSE(saved.count("文件分类"));
  EXPECT_FALSE(saved.count("路径别名"));

  // The next start.
  ZemResetConfigForTests();
  // With the in-memory state gone, the load reads the saved file. The retired members are no
  // longer in it, so no mark is raised and the plain send is the only one.
  ZemResetSentenceDataForTests();
  engine_.calls.clear();
  ZemLoadConfig();
  ZemLoadUserData();
  EXPECT_EQ(CallsStarting("filter").size(), 1u);
}

// The refused first send returns before the second is tried, so one call is logged and the mark
// survives.
TEST_F(UserData, ARefusedLegacySecondSendKeepsTheMark) {
  Put(ConfigPath(L"Alias.json"), R"({"a":"C:\\x"})");
  ZemLegacyAliasMark() = true;
  engine_.refuseTables = true;
  ZemLoadUserData();
  EXPECT_EQ(CallsStarting("alias").size(), 1u);
  EXPECT_TRUE(ZemLegacyAliasMark());
  EXPECT_FALSE(Exists(ConfigPath(L"Alias.json.bad")));  // busy (35), not unreadable
}

// Error 30 is the code that makes SendTableFile copy the raw text to the .bad file. The source
// file itself stays untouched.
TEST_F(UserData, ATableTheEngineCannotReadIsKept) {
  Put(ConfigPath(L"Filter.json"), "[{broken");
  engine_.refuseTables = true;
  engine_.tableError = 30;
  ZemLoadUserData();
  EXPECT_EQ(Get(ConfigPath(L"Filter.json.bad")), "[{broken");
  EXPECT_EQ(Get(ConfigPath(L"Filter.json")), "[{broken");
}

// The log shows kind and state: perfScan is kind 1, hence "perf 1 0" between two switches that are
// on. Fetching the rules leaves no line in the log, so the switches follow the folder sizes
// directly.
TEST_F(UserData, StartTurnsOnFolderSizesThenRulesThenSwitches) {
  ZemGlobals().perfScan = false;
  ZemLoadUserData();
  ASSERT_GE(engine_.calls.size(), 4u);
  EXPECT_EQ(engine_.calls[0], "parentsize 1");
  EXPECT_EQ(engine_.calls[1], "perf 0 1");
  EXPECT_EQ(engine_.calls[2], "perf 1 0");
  EXPECT_EQ(engine_.calls[3], "perf 2 1");
  // No rules in the configuration: the engine's were fetched and adopted.
  EXPECT_TRUE(ZemRulesFromConfigMark());
  // The mark is set now, so a second apply sends the adopted rules instead of fetching them again.
  // The members come out in the byte order of their UTF-8 names, because picojson keeps an object
  // in a sorted map.
  engine_.calls.clear();
  ZemApplyReadLimitRules();
  ASSERT_EQ(CallsStarting("rules").size(), 1u);
  EXPECT_EQ(CallsStarting("rules")[0], R"(rules {"白名单":[],"读取大小限制":2,"黑名单":[]})");
}

// "[]" is valid JSON but no object. The fetch gives up before it touches the rule set, so the
// limit of 7 stays and the mark stays off, which leaves a later apply free to fetch again.
TEST_F(UserData, AnEngineRuleTextThatDoesNotParseChangesNothing) {
  ZemReadRules().readLimitMb = 7;
  engine_.readLimitJson = "[]";
  EXPECT_FALSE(ZemFetchReadRules());
  ZemApplyReadLimitRules();
  EXPECT_FALSE(ZemRulesFromConfigMark());
  EXPECT_EQ(ZemReadRules().readLimitMb, 7);
  ZemSetConfigEngine(nullptr);
  EXPECT_FALSE(ZemFetchReadRules());
  EXPECT_FALSE(ZemSendReadRules());
}

// Alias.json maps each path to its alias, as the engine's table does: rows
// sharing an alias, or with no alias at all, each keep their path.
TEST_F(UserData, AliasesWrittenOncePerPathTheLaterAliasWinning) {
  // Entries are {alias, path}. Path 1 is given b, b and then c, so c is what remains; path 2 gets
  // a.
  std::string json = ZemAliasesToJson({{L"b", L"1"}, {L"a", L"2"}, {L"b", L"1"}, {L"c", L"1"}});
  EXPECT_EQ(json, "{\n  \"1\": \"c\",\n  \"2\": \"a\"\n}\n");
  EXPECT_EQ(ZemAliasesToJson({{L"", L"C:\\a"}, {L"", L"D:\\b"}, {L"工作", L"E:\\c"}}),
            "{\n  \"C:\\\\a\": \"\",\n  \"D:\\\\b\": \"\",\n  \"E:\\\\c\": \"工作\"\n}\n");
  std::vector<ZemAliasEntry> parsed;
  // Members whose value is no string are skipped without failing the parse, so y and z vanish and
  // x is kept.
  EXPECT_TRUE(ZemParseAliases(R"({"x":"p","y":1,"z":null})", &parsed));
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].path, L"x");
  EXPECT_EQ(parsed[0].alias, L"p");
  EXPECT_FALSE(ZemParseAliases("[]", &parsed));
  EXPECT_FALSE(ZemParseAliases("{", &parsed));
}

// A file an earlier save wrote the wrong way round ({alias: path}) is read as
// written at start, written back the right way once and sent that way.
TEST_F(UserData, AnAliasFileWrittenBackwardsIsTurnedOnceAtStart) {
  // Two of the three rows are backwards. 工作 and 桌面 have no path characters while their values do,
  // so both are turned; D:\ok is already a path and keeps its place.
  Put(ConfigPath(L"Alias.json"), "{\"工作\":\"C:\\\\work\",\"D:\\\\ok\":\"好\",\"桌面\":\"<系统盘>\\\\Desktop\"}");
  ZemLoadUserData();
  const std::string right = "{\n  \"<系统盘>\\\\Desktop\": \"桌面\",\n  \"C:\\\\work\": \"工作\",\n  \"D:\\\\ok\": \"好\"\n}\n";
  EXPECT_EQ(Get(ConfigPath(L"Alias.json")), right);
  ASSERT_EQ(CallsStarting("alias").size(), 1u);
  EXPECT_EQ(CallsStarting("alias")[0], "alias 00 " + right);
  // The next start finds nothing to turn: the file stays as it is.
  engine_.calls.clear();
  ZemLoadUserData();
  EXPECT_EQ(Get(ConfigPath(L"Alias.json")), right);
  // An empty result means "leave the file alone". It also covers an empty alias, which is no path
  // to turn, and a text that is no object.
  EXPECT_EQ(ZemAliasTextTheRightWayRound(right), "");
  EXPECT_EQ(ZemAliasTextTheRightWayRound("{\"C:\\\\a\":\"\"}"), "");
  EXPECT_EQ(ZemAliasTextTheRightWayRound("[1]"), "");
}

TEST_F(UserData, TypeGroupsRoundTrip) {
  std::string json = ZemTypeGroupsToJson({{L"文档", L"doc,txt", 3}});
  // The members follow the byte order of their names, not the order in which the writer assigns
  // them.
  EXPECT_EQ(json, "[\n  {\n    \"名称\": \"文档\",\n    \"后缀\": \"doc,txt\",\n    \"类型\": 3\n  }\n]\n");
  std::vector<ZemTypeGroup> groups;
  EXPECT_TRUE(ZemParseTypeGroups(json.c_str(), &groups));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].type, 3);
  EXPECT_FALSE(ZemParseTypeGroups("{}", &groups));
  EXPECT_FALSE(ZemParseTypeGroups("[", &groups));
  EXPECT_FALSE(ZemParseTypeGroups(nullptr, &groups));
  // The bare string is skipped, while the two objects are kept with defaults for what they lack.
  // The type 2.7 is cut to 2.
  EXPECT_TRUE(ZemParseTypeGroups(R"([{"名称":"a"},"x",{"类型":2.7}])", &groups));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1].type, 2);
  // The list is replaced by the engine's table, not added to. Without an engine it is still
  // emptied, so no old groups remain.
  engine_.filterJson = R"([{"名称":"视频","后缀":"mp4","类型":2}])";
  ZemLoadTypeGroups(&groups);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].name, L"视频");
  ZemSetConfigEngine(nullptr);
  ZemLoadTypeGroups(&groups);
  EXPECT_TRUE(groups.empty());
}

// The submission's result, 35 here, comes back unchanged. The job carries the same text as the
// file, and the engine is not called directly.
TEST_F(UserData, SavedTablesGoThroughTheJobQueue) {
  host_.jobResult = 35;
  EXPECT_EQ(ZemSaveTypeGroups({{L"a", L"x", 1}}), 35);
  EXPECT_EQ(ZemSaveAliases({{L"k", L"D:\\"}}), 35);
  ASSERT_EQ(host_.jobs.size(), 2u);
  EXPECT_EQ(host_.jobs[0].first, 4);
  EXPECT_EQ(host_.jobs[1].first, 5);
  EXPECT_EQ(host_.jobs[1].second, Get(ConfigPath(L"Alias.json")));
  EXPECT_TRUE(engine_.calls.empty());
}

// The read-only attribute makes the write fail. SaveTable then warns and returns 2 before it
// reaches the queue.
TEST_F(UserData, ATableThatCannotBeWrittenIsNotSent) {
  Put(ConfigPath(L"Filter.json"), "old");
  SetFileAttributesW(ConfigPath(L"Filter.json").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(ZemSaveTypeGroups({{L"a", L"x", 1}}), 2);
  SetFileAttributesW(ConfigPath(L"Filter.json").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Get(ConfigPath(L"Filter.json")), "old");
  EXPECT_TRUE(host_.jobs.empty());
  ASSERT_EQ(host_.warnings.size(), 1u);
}

// Rules without a wildcard do not count towards the cap of 512. The ten empty ones are passed
// over, so the list runs from w10 to w521 (10 + 511).
TEST_F(UserData, RuleListsAreCutAndCorrected) {
  // 600 rules, the first ten without a wildcard.
  std::string rules = "[";
  for (int i = 0; i < 600; ++i) {
    if (i) rules += ",";
    rules += i < 10 ? std::string("{\"通配符\":\"\"}") : "{\"通配符\":\"w" + std::to_string(i) + "\"}";
  }
  rules += "]";
  std::string text = "{\"白名单\":" + rules +
                     ",\"黑名单\":[{\"通配符\":\"a\",\"限制大小\":2000},{\"通配符\":\"b\",\"限制大小\":1024},"
                     "{\"通配符\":\"c\",\"限制大小\":0},7],\"读取大小限制\":1025}";
  value v;
  picojson::parse(v, text);
  ZemParseReadRules(v.get<object>());
  const ZemFileReadRuleSet& set = ZemReadRules();
  ASSERT_EQ(set.allow.size(), 512u);
  EXPECT_EQ(set.allow[0].wildcard, L"w10");
  EXPECT_EQ(set.allow[511].wildcard, L"w521");
  ASSERT_EQ(set.block.size(), 3u);
  EXPECT_EQ(set.block[0].sizeLimitMb, 0);
  EXPECT_EQ(set.block[1].sizeLimitMb, 1024);
  EXPECT_EQ(set.readLimitMb, 2);
  // The size 0 is left out of the JSON, and a missing size is read back as 0.
  EXPECT_EQ(ZemReadRuleToJson(set.block[2]).serialize(), R"({"说明":"","通配符":"c"})");

  // The order of the rows matters: the last two find no usable number and keep the 1024 set by the
  // row before them.
  const struct {
    const char* json;
    int expected;
  } limits[] = {{R"({"读取大小限制":-1})", 2}, {R"({"读取大小限制":0})", 0},
                {R"({"读取大小限制":1024})", 1024}, {R"({})", 1024}, {R"({"读取大小限制":"5"})", 1024}};
  for (const auto& c : limits) {
    picojson::parse(v, std::string(c.json));
    ZemParseReadRules(v.get<object>());
    EXPECT_EQ(ZemReadRules().readLimitMb, c.expected) << c.json;
  }
  // An allow list that is no array empties the list. A missing list does the same, unlike a
  // missing limit, which keeps its value.
  picojson::parse(v, std::string(R"({"白名单":{"通配符":"x"},"黑名单":[{"通配符":"y"}]})"));
  ZemParseReadRules(v.get<object>());
  EXPECT_TRUE(ZemReadRules().allow.empty());
  EXPECT_EQ(ZemReadRules().block.size(), 1u);
  picojson::parse(v, std::string("{}"));
  ZemParseReadRules(v.get<object>());
  EXPECT_TRUE(ZemReadRules().block.empty());
}

TEST_F(UserData, RulesInTheConfigurationAreSentNotFetched) {
  PutConfig(R"({"文件内容读取限制":{"白名单":[{"通配符":"*.txt","说明":"文本","限制大小":5}],"读取大小限制":8}})");
  ZemLoadConfig();
  EXPECT_TRUE(ZemRulesFromConfigMark());
  ZemApplyReadLimitRules();
  ASSERT_EQ(CallsStarting("rules").size(), 1u);
  EXPECT_EQ(CallsStarting("rules")[0],
            R"(rules {"白名单":[{"说明":"文本","通配符":"*.txt","限制大小":5}],"读取大小限制":8,"黑名单":[]})");
}

TEST_F(UserData, TogglingFlipsTheEnginesStateAndSavesOnlyWhenAccepted) {
  ZemLoadConfig();
  ZemGlobals().perfScan = true;
  // The engine is off while the program remembers on. Flipping the engine's state gives on;
  // flipping the remembered one would have given off.
  engine_.perf[1] = false;  // differs from the remembered state
  EXPECT_TRUE(ZemTogglePerfSwitch(1));
  EXPECT_TRUE(engine_.perf[1]);
  EXPECT_TRUE(ZemGlobals().perfScan);
  EXPECT_TRUE(ZemJsonGetBool(Parse(Get(ConfigPath(L"zem_config.json"))), "遍历性能统计", false));
  engine_.refusePerf = true;
  // With the file deleted, its absence afterwards proves that a refused switch saves nothing.
  DeleteFileW(ConfigPath(L"zem_config.json").c_str());
  EXPECT_FALSE(ZemTogglePerfSwitch(1));
  EXPECT_TRUE(ZemGlobals().perfScan);
  EXPECT_FALSE(Exists(ConfigPath(L"zem_config.json")));
  EXPECT_FALSE(ZemTogglePerfSwitch(3));
  ZemSetConfigEngine(nullptr);
  EXPECT_FALSE(ZemTogglePerfSwitch(0));
}

}  // namespace
