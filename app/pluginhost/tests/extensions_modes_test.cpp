// modes.list, modes.apply, plugins.config and plugins.configSet, called by
// name as a plug-in calls them.
#include <picojson.h>

#include <functional>
#include <thread>

#include "app/config/config_model.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/extensions.h"
#include "app/pluginhost/tests/ext_test_support.h"
#include "app/pluginhost/tests/fake_ext_services.h"
#include "app/pluginhost/tests/plugin_fixture.h"
#include "app/base/program_utils.h"

namespace {

class ExtModes : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    FakeModule m;
    m.searchMode = true;
    AddFake("m", m, true,
            "\"能力\":[\"searchModes\"],\"搜索模式\":[{\"标识\":\"own\",\"名称\":\"Own\",\"模板\":\"\"}],"
            "\"配置\":[{\"类型\":\"开关\",\"名称\":\"on\",\"键\":\"on\"},"
            "{\"类型\":\"整数\",\"名称\":\"n\",\"键\":\"n\",\"最小\":0,\"最大\":100,\"默认\":\"7\"},"
            "{\"类型\":\"密钥\",\"名称\":\"k\",\"键\":\"key\",\"默认\":\"s3cret\"},"
            "{\"类型\":\"分组\",\"名称\":\"g\"}]");
    AddFake("o", {});
    StartOnThisThread();
    ZemAddedPluginModes().clear();
    h_ = Record(L"o")->handle;
    ThreeFakeWindows();
    FakeSvc() = FakeSvcState();
    FakeWindowCalls().clear();
  }
  void TearDown() override {
    ZemAddedPluginModes().clear();
    PluginHostTest::TearDown();
  }
  static std::string Calls() { return TakeWindowCalls(); }
  static void AddUserMode(const wchar_t* id, const wchar_t* name, const wchar_t* templ, int priv, const wchar_t* owner) {
    ZemSearchMode mode;
    mode.id = id;
    mode.name = name;
    mode.kind = L"regex";
    mode.templ = templ;
    mode.privateFlag = priv;
    mode.owner = owner;
    ZemSearchModes().push_back(mode);
  }
  ZemPluginHandle* h_ = nullptr;
};

TEST_F(ExtModes, TheListHoldsTheUsersModesTheWindowMayUseThenThePlugInsModes) {
  auto list = Ext<ZemExt_ModesList_Fn>(h_, "modes.list");
  char buf[2048];
  EXPECT_EQ(Answer(list(h_, 0, buf, sizeof buf), buf),
            R"([{"标识":"p:m:0","名称":"Own","简介":"","类型":"","模板":"","来源":"插件:m"}])");
  AddUserMode(L"u1", L"报告", L"report ", 0, L"");
  AddUserMode(L"u2", L"私有", L"p", 1, L"win1");
  auto add = Ext<ZemExt_ModesAdd_Fn>(Record(L"m")->handle, "modes.add");
  ASSERT_GT(add(Record(L"m")->handle, 0, R"({"名称":"加","模板":"a\"b"})", buf, sizeof buf), 0);
  const std::string own = R"({"标识":"p:m:0","名称":"Own","简介":"","类型":"","模板":"","来源":"插件:m"})";
  const std::string added = R"({"标识":"p:m:10001","名称":"加","简介":"","类型":"wildcard","模板":"a\"b","来源":"插件:m"})";
  const std::string u1 = R"({"标识":"u1","名称":"报告","简介":"","类型":"regex","模板":"report ","来源":"用户"})";
  const std::string u2 = R"({"标识":"u2","名称":"私有","简介":"","类型":"regex","模板":"p","来源":"用户"})";
  EXPECT_EQ(Answer(list(h_, 0, buf, sizeof buf), buf), "[" + u1 + "," + own + "," + added + "]");
  EXPECT_EQ(Answer(list(h_, Token(1), buf, sizeof buf), buf), "[" + u1 + "," + u2 + "," + own + "," + added + "]");
  // A plug-in switched off takes its modes along.
  std::wstring error;
  ASSERT_TRUE(ZemPluginSetEnabled(L"m", false, &error));
  EXPECT_EQ(Answer(list(h_, 0, buf, sizeof buf), buf), "[" + u1 + "]");
}

TEST_F(ExtModes, ApplyResolvesUserThenPlugInModesAndRunsTheTextInTheWindow) {
  AddUserMode(L"u1", L"报告", L"report ", 0, L"");
  AddUserMode(L"bare", L"Bare", L"", 0, L"");
  auto apply = Ext<ZemExt_ModesApply_Fn>(h_, "modes.apply");
  FakeSvc().boxText = L"box";
  const struct {
    uint64_t token;
    const char* id;
    const char* text;
    int32_t result;
    std::string calls;  // the fake's records, the current window switched and given back
  } cases[] = {
      {Token(1), "u1", "新", 0, "cur w1; fill w1 新; apply-mode 报告 w1; cur w2"},
      {Token(1), "u1", "box", 0, "cur w1; apply-mode 报告 w1; cur w2"},  // the box holds it already
      {0, "u1", nullptr, 0, "cur w0; apply-mode 报告 w0; cur w2"},
      {0, "wildcard", "x", -5, "cur w0; cur w2"},  // a mode word is no mode id
      {0, "bare", "x", -1, "cur w0; cur w2"},      // only a plug-in runs a mode without template
      {0, "p:m:own", "x", -5, "cur w0; cur w2"},
      {0, "", "x", -1, ""},
      {0, nullptr, "x", -1, ""},
      {Token(1) + (1ull << 32), "u1", "x", -5, ""},  // stale token
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id ? c.id : "null");
    EXPECT_EQ(apply(h_, c.token, c.id, c.text), c.result);
    EXPECT_EQ(Calls(), c.calls);
  }
  // The manifest mode has no template: its plug-in gets the box's text.
  CallLog().clear();
  EXPECT_EQ(apply(h_, Token(1), "p:m:0", ""), 0);
  EXPECT_EQ(CallLogText(), "m:OnSearchMode own box");
  EXPECT_EQ(Calls(), "cur w1; cur w2");
  EXPECT_EQ(apply(h_, 0, "p:m:1", ""), -5);
  EXPECT_EQ(Calls(), "cur w0; cur w2");
  int32_t fromWorker = 0;
  std::thread([&] { fromWorker = apply(h_, 0, "u1", "x"); }).join();
  EXPECT_EQ(fromWorker, -3);
  EXPECT_EQ(Calls(), "");
}

TEST_F(ExtModes, AnotherPlugInsConfigurationIsReadWithoutSecretsAndWrittenAllOrNothing) {
  auto config = Ext<ZemExt_PluginsConfig_Fn>(h_, "plugins.config");
  auto set = Ext<ZemExt_PluginsConfigSet_Fn>(h_, "plugins.configSet");
  char buf[1024];
  auto read = [&] { return Answer(config(h_, "m", buf, sizeof buf), buf); };
  EXPECT_EQ(read(), R"({"标识":"m","名称":"m name","配置":{"key":"","n":"7","on":""}})");
  EXPECT_EQ(config(h_, "M", buf, sizeof buf), -5);
  EXPECT_EQ(config(h_, "", buf, sizeof buf), -1);
  const struct {
    const char* json;
    std::string answer;
    std::string after;
  } cases[] = {
      {R"({"on":true,"n":42})", R"({"ok":true,"已写":["n","on"]})", R"("key":"","n":"42","on":"1")"},
      // The first failing key in ascending order; nothing written.
      {R"({"zz":1,"n":5,"aa":2})", R"x({"ok":false,"错误键":"aa","原因":"配置项不存在 (键名以目标插件清单为准, 先 plugins.config 现取)"})x",
       R"("key":"","n":"42","on":"1")"},
      {R"({"n":1.5,"on":false})", R"x({"ok":false,"错误键":"n","原因":"值类型不对 (只收字符串/布尔/整数)"})x",
       R"("key":"","n":"42","on":"1")"},
      {R"({"key":"new","n":"9","on":null})", R"({"ok":true,"已写":["key","n"]})", R"("key":"","n":"9","on":"1")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    CallLog().clear();
    EXPECT_EQ(Answer(set(h_, "m", c.json, buf, sizeof buf), buf), c.answer);
    EXPECT_EQ(read(), std::string(R"({"标识":"m","名称":"m name","配置":{)") + c.after + "}}");
  }
  // The value out of range names the store's own reason.
  const std::string range = Answer(set(h_, "m", R"({"n":101})", buf, sizeof buf), buf);
  EXPECT_EQ(range.find(R"({"ok":false,"错误键":"n","原因":")"), 0u) << range;
  EXPECT_GT(range.size(), std::string(R"({"ok":false,"错误键":"n","原因":""})").size()) << range;
  for (const char* bad : {"{}", "[]", "{", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(set(h_, "m", bad, buf, sizeof buf), -1) << (bad ? bad : "null");
  EXPECT_EQ(set(h_, "none", R"({"n":1})", buf, sizeof buf), -5);
  int32_t fromWorker = 0;
  std::thread([&] { fromWorker = set(h_, "m", R"({"n":3})", buf, sizeof buf); }).join();
  EXPECT_EQ(fromWorker, -3);
  EXPECT_EQ(read(), R"({"标识":"m","名称":"m name","配置":{"key":"","n":"9","on":"1"}})");
}

// Texts no caller should send: the right code every time, nothing written.
TEST_F(ExtModes, MalformedTextsGetTheirCodes) {
  auto apply = Ext<ZemExt_ModesApply_Fn>(h_, "modes.apply");
  auto config = Ext<ZemExt_PluginsConfig_Fn>(h_, "plugins.config");
  auto set = Ext<ZemExt_PluginsConfigSet_Fn>(h_, "plugins.configSet");
  std::string wide = "{";
  for (int i = 0; i < 10000; ++i) wide += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  wide += "}";
  const std::string big(1 << 20, 'a');
  const std::string deep = std::string(1000, '[') + std::string(1000, ']');
  const std::string badUtf8 = "\xC3\x28\xFF\xFE";
  const struct {
    const char* what;
    const char* text;
    int32_t apply, config, set;  // set: 1 for an answer that names the refused key
  } cases[] = {
      {"null", nullptr, -1, -1, -1},           {"empty", "", -1, -1, -1},
      {"1 MB", big.c_str(), -5, -5, -1},       {"invalid UTF-8", badUtf8.c_str(), -5, -5, -1},
      {"1,000 deep", deep.c_str(), -5, -5, -1}, {"10,000 members", wide.c_str(), -5, -5, 1},
  };
  char buf[512];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(apply(h_, 0, c.text, "x"), c.apply);
    EXPECT_EQ(config(h_, c.text, buf, sizeof buf), c.config);
    const int32_t n = set(h_, "m", c.text, buf, sizeof buf);
    if (c.set == 1)
      EXPECT_EQ(Answer(n, buf).find(R"({"ok":false,"错误键":"k0",)"), 0u) << Answer(n, buf);
    else
      EXPECT_EQ(n, c.set);
  }
  EXPECT_EQ(Answer(config(h_, "m", buf, sizeof buf), buf), R"({"标识":"m","名称":"m name","配置":{"key":"","n":"7","on":""}})");
}

}  // namespace
