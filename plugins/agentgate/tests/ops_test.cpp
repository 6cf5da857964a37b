// The operation table, the argument model and InvokeOp's gates.
#include <gtest/gtest.h>

#include <set>

#include "plugins/agentgate/ops/ops.h"
#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

picojson::value S(const char* s) { return picojson::value(std::string(s)); }
picojson::value J(const char* text) {
  picojson::value v;
  picojson::parse(v, std::string(text));
  return v;
}

TEST(OpTable, FortyRowsWithUniqueNamesAndWellFormedSchemas) {
  std::set<std::string> names;
  for (int i = 0; i < kOpCount; ++i) {
    const OpSpec& op = Ops()[i];
    EXPECT_TRUE(names.insert(op.name).second) << op.name;
    EXPECT_EQ(op.path[0], '/') << op.name;
    picojson::value v;
    ASSERT_EQ(picojson::parse(v, std::string(op.inputSchema)), "") << op.name;
    ASSERT_TRUE(v.is<picojson::object>()) << op.name;
    EXPECT_EQ(v.get("type").to_str(), "object") << op.name;
    ASSERT_TRUE(v.get("properties").is<picojson::object>()) << op.name;
    // Every Chinese key has an English alias, so MCP can list English names.
    for (const auto& key : SchemaPropertyNames(&op)) {
      if (static_cast<unsigned char>(key[0]) >= 0x80) EXPECT_NE(ArgEnglishKey(key), key) << op.name << " " << key;
    }
    if (op.outputSchema) {
      ASSERT_EQ(picojson::parse(v, std::string(op.outputSchema)), "") << op.name;
      EXPECT_TRUE(v.get("additionalProperties").evaluate_as_boolean()) << op.name;
    }
    bool hasOutput = op.outputSchema != nullptr;
    std::string n = op.name;
    EXPECT_EQ(hasOutput, n == "get_stats" || n == "search_files" || n == "list_windows" || n == "get_settings");
  }
  EXPECT_STREQ(Ops()[0].name, "get_stats");
  EXPECT_STREQ(Ops()[39].name, "set_alias");
  EXPECT_EQ(FindOpByName("file_op")->flags, 0xbu);
  EXPECT_EQ(FindOpByName("clipboard_files")->flags, 0xfu);
  EXPECT_EQ(FindOpByName("get_plugin_config")->flags & (kOpWrite | kOpUiGate), kOpUiGate);
  EXPECT_EQ(FindOpByName(""), nullptr);
  EXPECT_EQ(FindOpByName("Get_stats"), nullptr);
}

TEST(OpTable, EveryRowHasItsHandlerOnceTheOperationsAreInstalled) {
  InstallEngineOps();
  for (int i = 0; i < kOpCount; ++i) EXPECT_NE(Ops()[i].handler, nullptr) << Ops()[i].name;
}

TEST(OpTable, FindOpByPath) {
  struct Case {
    const char* path;
    bool post;
    const char* op;  // null: none
  } cases[] = {
      {"/search", false, "search_files"},     {"/search.json", false, "search_files"},
      {"/search/x", false, "search_files"},   {"/searchx", false, nullptr},
      {"/Search", false, nullptr},            {"/settings", false, "get_settings"},
      {"/settings", true, "set_settings"},    {"/stats", true, "get_stats"},
      {"/toast", false, "show_toast"},        {"/file-op", true, "file_op"},
      {"/file", false, "get_file"},           {"/settings-win", true, "settings_window"},
      {"/clipboard", false, "read_clipboard"}, {"/clipboard", true, "write_clipboard"},
      {"/modes", true, "modes_manage"},       {"/plugin-config", false, "get_plugin_config"},
  };
  for (const Case& c : cases) {
    const OpSpec* op = FindOpByPath(c.path, c.post);
    if (!c.op) {
      EXPECT_EQ(op, nullptr) << c.path;
    } else {
      ASSERT_NE(op, nullptr) << c.path;
      EXPECT_STREQ(op->name, c.op) << c.path;
    }
  }
}

TEST(Args, AliasesFoldIntoTheCanonicalKeyWhichWins) {
  const OpSpec* search = FindOpByName("search_files");
  Args a = NormaliseArgs(search, {{"q", S("a")}, {"query", S("b")}}, true);
  EXPECT_EQ(ArgStr(a, "条件", "q", ""), "b");
  EXPECT_EQ(a.size(), 1u);
  a = NormaliseArgs(search, {{"q", S("a")}, {"query", S("b")}, {"条件", S("c")}}, true);
  EXPECT_EQ(ArgStr(a, "条件", "q", ""), "c");
  // Transport keys stay; in MCP mode op folds like any key.
  const OpSpec* sel = FindOpByName("select_items");
  a = NormaliseArgs(sel, {{"op", S("追加")}, {"token", S("t")}}, true);
  EXPECT_TRUE(ArgHas(a, "op"));
  a = NormaliseArgs(sel, {{"op", S("追加")}}, false);
  EXPECT_EQ(ArgStr(a, "操作", nullptr, ""), "追加");
  // An alias of no key of this operation stays under its own name.
  a = NormaliseArgs(FindOpByName("get_stats"), {{"window", S("1")}}, true);
  EXPECT_TRUE(ArgHas(a, "window"));
  EXPECT_EQ(ArgEnglishKey("条件"), "q");
  EXPECT_EQ(ArgEnglishKey("标识"), "mode");
  EXPECT_EQ(ArgEnglishKey("文件ID"), "id");
  EXPECT_EQ(ArgEnglishKey("shot_path"), "shot_path");
  EXPECT_EQ(ArgEnglishKey(""), "");
}

TEST(Args, FromRequestTakesParametersThenAJsonObjectBody) {
  const OpSpec* state = FindOpByName("get_window_state");
  std::string body = R"({"窗口":3})";
  HttpRequestView req;
  req.params = {{"窗口", "2"}};
  req.body = &body;
  Args a = ArgsFromRequest(req, state);
  ASSERT_TRUE(ArgFind(a, "窗口")->is<int64_t>());
  EXPECT_EQ(ArgInt(a, "窗口", "window", 0), 3);
  for (const char* ignored : {"[1,2]", "not json"}) {
    std::string b = ignored;
    HttpRequestView r2;
    r2.params = {{"窗口", "2"}};
    r2.headers = {{"content-type", "application/json"}};
    r2.body = &b;
    Args a2 = ArgsFromRequest(r2, state);
    EXPECT_TRUE(ArgFind(a2, "窗口")->is<std::string>()) << ignored;
    EXPECT_EQ(ArgInt(a2, "窗口", "window", 0), 2) << ignored;
  }
  HttpRequestView r3;
  r3.params = {{"window", "5"}, {"window", "6"}};
  EXPECT_EQ(ArgInt(ArgsFromRequest(r3, state), "窗口", "window", 0), 6);
}

TEST(Args, ArgIntReadsNumbersBooleansAndStrictTexts) {
  struct Case {
    picojson::value v;
    long long want;
  } cases[] = {
      {S("7"), 7},      {S("+7"), 7},        {S(" 7"), 7},         {J("7.9"), 7},     {J("-7.9"), -7},
      {J("true"), 1},   {S("yes"), 1},       {S("on"), 1},         {S("off"), 0},     {S("false"), 0},
      {S("12abc"), 42}, {S("7 "), 42},       {S("0x10"), 42},      {S("Yes"), 42},    {J("[1]"), 42},
      {J("null"), 42},  {S(""), 42},         {J("{}"), 42},        {J("9007199254740993"), 9007199254740993LL},
      {S("99999999999999999999"), LLONG_MAX},
  };
  for (const Case& c : cases) {
    Args a{{"k", c.v}};
    EXPECT_EQ(ArgInt(a, "k", nullptr, 42), c.want) << c.v.serialize();
  }
  EXPECT_EQ(ArgInt({}, "k", "alias", 42), 42);
  EXPECT_EQ(ArgInt({{"alias", S("3")}}, "k", "alias", 42), 3);
  EXPECT_TRUE(ArgBool({{"k", S("on")}}, "k", nullptr, false));
  EXPECT_TRUE(ArgBool({}, "k", nullptr, true));
}

TEST(Args, TextAndListAccessors) {
  Args a{{"e", S("")}, {"b", J("true")}, {"n", J("12")}, {"o", J("{\"x\":1}")}};
  EXPECT_EQ(ArgStr(a, "e", nullptr, "d"), "");
  EXPECT_EQ(ArgStrDef(a, "e", nullptr, "d"), "d");
  EXPECT_EQ(ArgStr(a, "b", nullptr, ""), "true");
  EXPECT_EQ(ArgStrDef(a, "b", nullptr, ""), "true");
  EXPECT_EQ(ArgStr(a, "n", nullptr, ""), "12");
  EXPECT_EQ(ArgStrDef(a, "o", nullptr, ""), "{\"x\":1}");
  EXPECT_EQ(ArgStr(a, "missing", nullptr, "d"), "d");
  struct Case {
    picojson::value v;
    std::vector<std::string> want;
  } cases[] = {
      {S("a, b;;c\n"), {"a", "b", "c"}},
      {S("[\"a\",1,true,\"\"]"), {"a", "1"}},
      {S("a%2Cb"), {"a,b"}},
      {S("{\"a\":1}"), {"{\"a\":1}"}},
      {J("true"), {}},
      {J("[\"x%20y\",-2.7]"), {"x y", "-2"}},
      {J("5"), {"5"}},
      {S("  D:\\a b ,\tE:\\c"), {"D:\\a b", "E:\\c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArgStrList({{"k", c.v}}, "k", nullptr), c.want) << c.v.serialize();
  }
}

TEST(Args, ReplyHelpers) {
  EXPECT_EQ(JsonMerge("", "{\"b\":1}"), "{\"b\":1}");
  EXPECT_EQ(JsonMerge("[1]", "{\"b\":1}"), "{\"b\":1}");
  EXPECT_EQ(JsonMerge("{\"a\":1}", "oops"), "{\"a\":1}");
  EXPECT_EQ(JsonMerge("{\"说明\":\"x\",\"a\":1}", "{\"a\":2,\"b\":3}"), "{\"a\":2,\"b\":3,\"说明\":\"x\"}");
  EXPECT_EQ(JsonStrArray({}), "[]");
  EXPECT_EQ(JsonStrArray({"a", "\""}), "[\"a\",\"\\\"\"]");
  EXPECT_EQ(JsonQuote("\t\"中"), "\"\\u0009\\\"中\"");
  EXPECT_EQ(JsonQuote("\\/\n"), "\"\\\\/\\u000a\"");
  EXPECT_EQ(Base64Encode("", 0), "");
  EXPECT_EQ(Base64Encode("f", 1), "Zg==");
  EXPECT_EQ(Base64Encode("fo", 2), "Zm8=");
  EXPECT_EQ(Base64Encode("foobar", 6), "Zm9vYmFy");
  EXPECT_EQ(PercentDecode("a%2cb%2C%zz%4+%"), "a,b,%zz%4+%");
  EXPECT_TRUE(LooksLikeJsonContainer(" \r\n[1"));
  EXPECT_FALSE(LooksLikeJsonContainer("  "));
  EXPECT_FALSE(LooksLikeJsonContainer("x{"));
  EXPECT_EQ(LocalTimeText(0), "");
  EXPECT_EQ(EpochSeconds(-5), 0);
  EXPECT_EQ(EpochSeconds(1999), 1);
  EXPECT_EQ(HostCodeText(-5), "目标不存在 (窗口已关/名字没找到)");
  EXPECT_EQ(HostCodeText(-42), "宿主返回失败");
}

TEST(Args, HostFillPatterns) {
  int calls = 0;
  std::string text = "old";
  EXPECT_EQ(HostFillString(
                [&](char*, int32_t) {
                  ++calls;
                  return 0;
                },
                &text),
            0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(HostFillString([](char*, int32_t) { return -5; }, &text), -5);
  EXPECT_EQ(HostFillString(
                [](char* b, int32_t len) {
                  if (!b) return 3;
                  memcpy(b, "abc", 3);
                  return len > 3 ? 3 : -7;
                },
                &text),
            3);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(HostFillOnce(
                [](char* b, int32_t len) {
                  EXPECT_EQ(len, 1048576);
                  memcpy(b, "xy", 2);
                  return 2;
                },
                &text),
            2);
  EXPECT_EQ(text, "xy");
}

// InvokeOp over rows of the table with a recording handler in place.
class Invoke : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.SetConfig(testing::ConfigWithPort(testing::FreePort(), config_));
    for (const std::string& name : missing_) host_.Remove(name);
    testing::EnsureDefaultEngine();
    ASSERT_EQ(ZemPlugin_Init(host_.Handle(), host_.Table()), 0);
  }
  void TearDown() override { ZemPlugin_Shutdown(host_.Handle()); }
  int Run(const char* name, const Args& args, std::string* err) {
    OpSpec op = *FindOpByName(name);
    op.handler = [](const Args&, std::string* out, std::string*) {
      ++ran;
      return ReplyOk(out, "{}");
    };
    std::string out;
    err->clear();
    return InvokeOp(&op, args, &out, err);
  }
  testing::FakeHost host_;
  std::string config_;
  std::vector<std::string> missing_;
  static int ran;
};
int Invoke::ran = 0;

TEST_F(Invoke, ARowWithoutAHandlerIsNoOperation) {
  std::string out, err;
  OpSpec bare = *FindOpByName("list_plugins");
  bare.handler = nullptr;
  EXPECT_EQ(InvokeOp(&bare, {}, &out, &err), 404);
  EXPECT_EQ(err, "没有这个操作");
  EXPECT_EQ(InvokeOp(nullptr, {}, &out, &err), 404);
}

TEST_F(Invoke, UnknownArgumentsAreNamedInByteOrder) {
  std::string err;
  EXPECT_EQ(Run("get_stats", {{"window", S("1")}}, &err), 400);
  EXPECT_EQ(err, "unknown argument(s): window (see GET /api or this tool's inputSchema)");
  EXPECT_EQ(Run("get_stats", {{"token", S("t")}, {"shot", S("1")}, {"shot_path", S("x")}, {"op", S("y")}}, &err),
            200);
  EXPECT_EQ(Run("search_files", {{"条数", S("3")}, {"limits", S("1")}}, &err), 400);
  EXPECT_EQ(err, "unknown argument(s): limits (see GET /api or this tool's inputSchema)");
  EXPECT_EQ(Run("search_files", {{"zz", S("3")}, {"aa", S("1")}, {"limit", S("1")}}, &err), 400);
  EXPECT_EQ(err, "unknown argument(s): aa, zz (see GET /api or this tool's inputSchema)");
}

class InvokeUiOff : public Invoke {
 protected:
  void SetUp() override {
    config_ = R"("允许界面操作":"0")";
    Invoke::SetUp();
  }
};

TEST_F(InvokeUiOff, TheUiGateHoldsBackFlaggedRowsAndComesBeforeTheDiskGate) {
  std::string err;
  const std::string ui =
      "」属于界面操作, 但插件设置「允许界面操作」现在是关的 —— 在 设置-插件-MCP 服务 里打开它 (这条不动磁盘, 只动界面)";
  EXPECT_EQ(Run("set_search", {}, &err), 403);
  EXPECT_EQ(err, "「set_search" + ui);
  EXPECT_EQ(Run("get_plugin_config", {}, &err), 403);
  EXPECT_EQ(err, "「get_plugin_config" + ui);
  EXPECT_EQ(Run("clipboard_files", {}, &err), 403);
  EXPECT_EQ(err, "「clipboard_files" + ui);
  EXPECT_EQ(Run("list_windows", {}, &err), 200);
  // An unknown key is reported before a closed gate.
  EXPECT_EQ(Run("set_search", {{"bogus", S("1")}}, &err), 400);
  int before = ran;
  EXPECT_EQ(Run("show_toast", {}, &err), 403);
  EXPECT_EQ(ran, before);
}

TEST_F(Invoke, TheDiskGateHoldsBackFileOperations) {
  std::string err;
  const std::string disk =
      "」会改到文件本体或把文件放上剪贴板, 需要插件设置「允许改磁盘」(默认关) —— 用户确认后在 设置-插件-MCP 服务 里打开";
  EXPECT_EQ(Run("file_op", {}, &err), 403);
  EXPECT_EQ(err, "「file_op" + disk);
  EXPECT_EQ(Run("clipboard_files", {}, &err), 403);
  EXPECT_EQ(err, "「clipboard_files" + disk);
  EXPECT_EQ(Run("set_search", {}, &err), 200);
}

class InvokeOldHost : public Invoke {
 protected:
  void SetUp() override {
    missing_ = {"window.snippet", "search.chainSet", "settings.capture", "window.state", "msg.broadcast"};
    Invoke::SetUp();
  }
};

TEST_F(InvokeOldHost, MissingExtensionsAreRefusedOnlyWhenTheCallNeedsThem) {
  struct Case {
    const char* op;
    Args args;
    const char* missing;  // null: runs
  } cases[] = {
      {"get_window_result", {{"片段", J("true")}}, "window.snippet"},
      {"get_window_result", {}, nullptr},
      {"get_window_result", {{"片段", S("off")}}, nullptr},
      {"set_search", {}, "search.chainSet"},
      {"set_search", {{"追加", J("true")}}, nullptr},
      {"take_screenshot", {{"目标", S("设置窗")}}, "settings.capture"},
      {"take_screenshot", {{"目标", S("Settings")}}, nullptr},
      {"list_windows", {}, "window.state"},
      {"list_windows", {{"详细", J("false")}}, nullptr},
      {"get_window_state", {}, "window.state"},
      {"plugin_message", {}, "msg.broadcast"},
      {"plugin_message", {{"目标", S("x")}}, nullptr},
      {"window_command", {{"操作", S("唤起")}}, nullptr},
  };
  for (const Case& c : cases) {
    std::string err;
    int status = Run(c.op, c.args, &err);
    if (c.missing) {
      EXPECT_EQ(status, 503) << c.op;
      EXPECT_EQ(err, std::string(c.op) + ": 这条要宿主的 " + c.missing + " 扩展 API, 当前宿主太旧没有它");
    } else {
      EXPECT_EQ(status, 200) << c.op << " " << err;
    }
  }
}

TEST(InvokeNeeds, WindowCommandAndModesPickTheirFunctionByAction) {
  // The table of HostApiMissing seen through a host that lacks exactly one name.
  struct Case {
    const char* op;
    Args args;
    const char* needs;
  } cases[] = {
      {"window_command", {{"操作", S("唤起")}}, "window.cmd"},
      {"window_command", {{"操作", S("取窗")}}, "window.ensure"},
      {"window_command", {{"操作", S("新建")}}, "window.create"},
      {"window_command", {{"操作", S("摆放")}}, "window.move"},
      {"window_command", {{"操作", S("Create")}}, "window.cmd"},
      {"modes_manage", {{"操作", S("add")}}, "modes.add"},
      {"modes_manage", {{"操作", S("remove")}}, "modes.remove"},
      {"modes_manage", {}, "modes.apply"},
      {"sort_view", {{"视图", S("list")}}, "settings.set"},
      {"sort_view", {{"排序", S("文件名")}}, "url.run"},
      {"set_preview", {{"打开", J("false")}}, "settings.set"},
      {"set_preview", {}, "window.select"},
      {"take_screenshot", {{"目标", S("market")}}, "market.capture"},
  };
  testing::EnsureDefaultEngine();
  for (const Case& c : cases) {
    testing::FakeHost host;
    host.SetConfig(testing::ConfigWithPort(testing::FreePort(), ""));
    host.Remove(c.needs);
    ASSERT_EQ(ZemPlugin_Init(host.Handle(), host.Table()), 0);
    EXPECT_EQ(HostApiMissing(FindOpByName(c.op), c.args),
              std::string(c.op) + ": 这条要宿主的 " + c.needs + " 扩展 API, 当前宿主太旧没有它")
        << c.op << " " << c.needs;
    ZemPlugin_Shutdown(host.Handle());
  }
}

}  // namespace
}  // namespace agentgate
