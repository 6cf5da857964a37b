// Settings: the text rules of every key, the port that a reload keeps, the
// folder list, config.get's failures, and the gates as agents see them.
#include <gtest/gtest.h>

#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

TEST(Settings, PortTakesTheLeadingNumberInRangeAndAReloadKeepsIt) {
  struct Case {
    const char* config;
    int previous;
    int port;
  } cases[] = {
      {R"({"端口":"80"})", 17624, 17624},        {R"({"端口":"17625abc"})", 17624, 17625},
      {R"({"端口":20000})", 17624, 20000},       {R"({})", 20000, 20000},
      {R"({"端口":"  30000"})", 17624, 30000},   {R"({"端口":"65536"})", 17624, 17624},
      {R"({"端口":"-20000"})", 17624, 17624},    {R"({"端口":"1024"})", 17624, 1024},
      {R"({"端口":"99999999999999999999"})", 17624, 17624},
  };
  for (const Case& c : cases) {
    PluginSettings prev;
    prev.port = c.previous;
    EXPECT_EQ(ParseSettings(c.config, prev).port, c.port) << c.config;
  }
}

TEST(Settings, ItemLimitAndGatesFollowTheirExactTexts) {
  struct Case {
    const char* config;
    int limit;
    bool ui, disk, shot, confirm;
  } cases[] = {
      {R"({})", 500, true, false, false, true},
      {R"({"单次返回条数上限":"0"})", 500, true, false, false, true},
      {R"({"单次返回条数上限":"100001"})", 500, true, false, false, true},
      {R"({"单次返回条数上限":"100000"})", 100000, true, false, false, true},
      {R"({"单次返回条数上限":7})", 7, true, false, false, true},
      {R"({"允许界面操作":"False"})", 500, true, false, false, true},
      {R"({"允许界面操作":""})", 500, true, false, false, true},
      {R"({"允许界面操作":"0","危险动作要确认":"false"})", 500, false, false, false, false},
      {R"({"允许界面操作":false})", 500, false, false, false, true},
      {R"({"允许改磁盘":"TRUE","允许截图落盘":"yes"})", 500, true, false, false, true},
      {R"({"允许改磁盘":"1","允许截图落盘":true})", 500, true, true, true, true},
  };
  for (const Case& c : cases) {
    PluginSettings s = ParseSettings(c.config, PluginSettings());
    EXPECT_EQ(s.itemLimit, c.limit) << c.config;
    EXPECT_EQ(s.allowUi, c.ui) << c.config;
    EXPECT_EQ(s.allowDisk, c.disk) << c.config;
    EXPECT_EQ(s.allowShotSave, c.shot) << c.config;
    EXPECT_EQ(s.confirmDanger, c.confirm) << c.config;
  }
}

TEST(Settings, FolderLinesAreTrimmedMadeAbsoluteAndEndInABackslash) {
  PluginSettings s = ParseSettings(R"({"允许操作的目录":"D:\\a\r\n\r\n  D:\\b\\  \r\n\t\r\n"})", PluginSettings());
  ASSERT_EQ(s.allowedDirs.size(), 2u);
  EXPECT_EQ(s.allowedDirs[0], L"D:\\a\\");
  EXPECT_EQ(s.allowedDirs[1], L"D:\\b\\");
  EXPECT_EQ(ParseSettings(R"({"允许操作的目录":"C:\\x\\..\\y"})", PluginSettings()).allowedDirs,
            std::vector<std::wstring>{L"C:\\y\\"});
}

TEST(Settings, TokenIsTakenUnchangedAndBadTextGivesTheDefaults) {
  EXPECT_EQ(ParseSettings(R"({"令牌":" a b "})", PluginSettings()).token, " a b ");
  for (const char* bad : {"", "[1]", "{oops", "\"text\""}) {
    PluginSettings prev;
    prev.port = 20001;
    prev.token = "old";
    PluginSettings s = ParseSettings(bad, prev);
    EXPECT_EQ(s.token, "") << bad;
    EXPECT_EQ(s.port, 20001) << bad;
    EXPECT_EQ(s.itemLimit, 500) << bad;
  }
}

TEST(Settings, ConfigValueTextSerialisesWhatIsNoString) {
  picojson::value v;
  picojson::parse(v, R"({"a":"x","b":true,"c":17624,"d":null,"e":[1]})");
  const picojson::object& o = v.get<picojson::object>();
  EXPECT_EQ(ConfigValueText(o, "a"), "x");
  EXPECT_EQ(ConfigValueText(o, "b"), "true");
  EXPECT_EQ(ConfigValueText(o, "c"), "17624");
  EXPECT_EQ(ConfigValueText(o, "d"), "null");
  EXPECT_EQ(ConfigValueText(o, "e"), "[1]");
  EXPECT_EQ(ConfigValueText(o, "missing"), "");
}

TEST(Settings, LoadReadsConfigGetAndAReloadWithoutThePortKeepsIt) {
  testing::RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  p.host().SetConfig(R"({"端口":"20000","令牌":"t1"})");
  ZemPlugin_OnConfigChanged(p.host().Handle(), nullptr);
  EXPECT_EQ(Settings()->port, 20000);
  EXPECT_EQ(Settings()->token, "t1");
  p.host().SetConfig(R"({"令牌":"t2"})");
  ZemPlugin_OnConfigChanged(p.host().Handle(), R"(["端口"])");
  EXPECT_EQ(Settings()->port, 20000);
  EXPECT_EQ(Settings()->token, "t2");
  p.host().SetConfigCode(-1);
  ZemPlugin_OnConfigChanged(p.host().Handle(), nullptr);
  EXPECT_EQ(Settings()->token, "");
  auto logs = p.host().LogLines();
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs.back(), "1 agentgate: 配置已改动并重新读取 (; 端口/令牌改动要禁用再启用本插件或重启程序才生效)");
  EXPECT_EQ(logs[logs.size() - 2],
            "1 agentgate: 配置已改动并重新读取 ([\"端口\"]; 端口/令牌改动要禁用再启用本插件或重启程序才生效)");
}

TEST(Settings, GatesJsonAtTheDefaultsAndWithFolders) {
  testing::RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  EXPECT_EQ(GatesJson(),
            "{\"界面操作\":true,\"改磁盘\":false,\"截图落盘\":false,\"危险动作确认\":true,\"允许操作的目录\":[],"
            "\"单次条数上限\":500}");
  p.Reconfigure(R"("允许操作的目录":"D:\\数据\nE:\\b","允许改磁盘":"1","单次返回条数上限":"42")");
  EXPECT_EQ(GatesJson(),
            "{\"界面操作\":true,\"改磁盘\":true,\"截图落盘\":false,\"危险动作确认\":true,\"允许操作的目录\":"
            "[\"D:\\\\数据\\\\\",\"E:\\\\b\\\\\"],\"单次条数上限\":42}");
}

}  // namespace
}  // namespace agentgate
