// The plug-in list, switch and configuration operations over the fake host:
// replies and notes as agents read them, the switch never guessed, and the
// user's gates of this plug-in out of an agent's reach.
#include <gtest/gtest.h>

#include "plugins/agentgate/ops/ops.h"
#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

using testing::FakeAnswer;

// The literals are JSON, not plain C++ text, so a string value needs its own quotes: J("\"echo\"")
// is the string echo, while J("true") is a boolean. The error text picojson::parse returns is
// dropped, so a typo in a literal shows only as a failed expectation further on.
picojson::value J(const char* text) {
  picojson::value v;
  picojson::parse(v, text);
  return v;
}

// googletest builds a new fixture for each TEST_F, so scripted answers, recorded calls and changed
// settings don't carry from one test to the next. Within a test they do, which is why the tests
// clear the recorded calls before they check that the host was not reached.
class PluginOps : public ::testing::Test {
 protected:
  // The status comes back as the result, the reply in out_ and the refusal in err_. Both texts are
  // reused by the next call, so check them before calling again.
  int Call(const char* name, const Args& args) { return testing::InvokePumping(name, args, &out_, &err_); }
  std::vector<std::string> ArgsOf(const char* name) { return plugin_.host().ArgsOf(name); }
  testing::RunningPlugin plugin_;
  std::string out_, err_;
};

// The notes as JsonMerge writes them (picojson writes "/" as "\/").
constexpr const char* kDoneNote =
    "已即时生效并落盘, 商城窗开着会自己刷新。禁用的是别的插件 = 它的标签\\/侧栏\\/面板立刻下线; 禁用的是 MCP "
    "服务自己 = 本服务的监听当场停 (OnDisabled), 这条回执多半也送不出去, 重新启用不会自动恢复监听 —— "
    "要重启程序, 恢复后请在商城窗确认开关状态";

TEST_F(PluginOps, ListPluginsWrapsTheHostsArrayAndRefusesArguments) {
  ASSERT_EQ(plugin_.initResult(), 0);
  testing::FakeHost& h = plugin_.host();
  h.Script("plugins.list", FakeAnswer::Text(R"([{"标识":"echo","启用":true,"已加载":true}])"));
  ASSERT_EQ(Call("list_plugins", {}), 200) << err_;
  EXPECT_EQ(out_, R"({"插件":[{"标识":"echo","启用":true,"已加载":true}],"说明":"启用/已加载 两列都真才收 msg.send"})");
  h.Script("plugins.list", FakeAnswer::Text(""));
  ASSERT_EQ(Call("list_plugins", {}), 200) << err_;
  // rfind from position 0 can match only at the start, so this is a prefix test: an empty text
  // from the host must become an empty array with the note still after it.
  EXPECT_EQ(out_.rfind(R"({"插件":[],)", 0), 0u) << out_;
  // A negative code from the host is a 503 whose text names the host call and then the code's
  // meaning.
  h.Script("plugins.list", FakeAnswer::Code(-3));
  EXPECT_EQ(Call("list_plugins", {}), 503);
  EXPECT_EQ(err_, "plugins.list: 线程不对 (该 API 仅 UI 线程)");
  // The three listings above are on record; without this the emptiness check below would fail even
  // if the argument were refused in time.
  h.ClearCalls();
  EXPECT_EQ(Call("list_plugins", {{"标识", J("\"echo\"")}}), 400);
  EXPECT_TRUE(ArgsOf("plugins.list").empty());
}

TEST_F(PluginOps, PluginEnableTakesOnlyAnExplicitReadableSwitch) {
  testing::FakeHost& h = plugin_.host();
  // This one reply serves the rows that switch on as well as those that switch off, so its 启用
  // stays false throughout. What tells the rows apart is the argument the host received.
  const char* hostReply = R"({"ok":true,"标识":"echo","名称":"回声","启用":false,"错误":"","需重启生效":false})";
  h.Script("plugins.setEnable", FakeAnswer::Text(hostReply));
  struct Case {
    const char* args;
    int status;
    const char* hostArgs;  // null: the host is not called
    const char* error;
  };
  // A number counts as on unless it is zero, so 2 gives "echo 1". Words outside the accepted list
  // are refused with the received value quoted back, a non-string as its JSON, such as [false]. A
  // null is treated as a missing key, not as off.
  const Case cases[] = {
      {R"({"标识":"echo","启用":false})", 200, "echo 0", nullptr},
      {R"({"id":"echo","enable":"off"})", 200, "echo 0", nullptr},
      {R"({"标识":"echo","启用":"no"})", 200, "echo 0", nullptr},
      {R"({"标识":"echo","启用":0})", 200, "echo 0", nullptr},
      {R"({"标识":"echo","启用":true})", 200, "echo 1", nullptr},
      {R"({"标识":"echo","启用":"on"})", 200, "echo 1", nullptr},
      {R"({"标识":"echo","启用":"yes"})", 200, "echo 1", nullptr},
      {R"({"标识":"echo","启用":2})", 200, "echo 1", nullptr},
      {R"({"标识":"echo","启用":"禁用"})", 400, nullptr,
       "启用 只认 true/false (或 1/0, on/off, yes/no), 收到: 禁用"},
      {R"({"标识":"echo","启用":"disable"})", 400, nullptr,
       "启用 只认 true/false (或 1/0, on/off, yes/no), 收到: disable"},
      {R"({"标识":"echo","启用":"否"})", 400, nullptr, "启用 只认 true/false (或 1/0, on/off, yes/no), 收到: 否"},
      {R"({"标识":"echo","启用":""})", 400, nullptr, "启用 只认 true/false (或 1/0, on/off, yes/no), 收到: "},
      {R"({"标识":"echo","启用":[false]})", 400, nullptr,
       "启用 只认 true/false (或 1/0, on/off, yes/no), 收到: [false]"},
      {R"({"标识":"echo"})", 400, nullptr, "要给 启用 (true=启用 / false=禁用; 显式给, 不做翻转)"},
      {R"({"标识":"echo","启用":null})", 400, nullptr, "要给 启用 (true=启用 / false=禁用; 显式给, 不做翻转)"},
      {R"({"启用":true})", 400, nullptr, "要给 标识 (插件 id = 目录名; 先 list_plugins 现取, 别猜)"},
      {R"({"标识":"","启用":true})", 400, nullptr, "要给 标识 (插件 id = 目录名; 先 list_plugins 现取, 别猜)"},
  };
  for (const Case& c : cases) {
    h.ClearCalls();
    picojson::value v = J(c.args);
    // The arguments go through NormaliseArgs first because one row uses id and enable; the host
    // must still get "echo 0" from it.
    ASSERT_EQ(Call("plugin_enable", NormaliseArgs(FindOpByName("plugin_enable"), v.get<picojson::object>(), false)),
              c.status)
        << c.args << " " << err_;
    if (c.hostArgs) {
      // Comparing the whole list also proves that the host was called exactly once.
      EXPECT_EQ(ArgsOf("plugins.setEnable"), std::vector<std::string>{c.hostArgs}) << c.args;
      // The host's object with the note, keys in byte order; the same shape each time.
      EXPECT_EQ(out_, std::string(R"({"ok":true,"名称":"回声","启用":false,"标识":"echo","说明":")") + kDoneNote +
                          R"(","错误":"","需重启生效":false})")
          << c.args;
    } else {
      EXPECT_TRUE(ArgsOf("plugins.setEnable").empty()) << c.args;
      EXPECT_EQ(err_, c.error) << c.args;
    }
  }

  // The host answered, so a switch that failed is still a 200; the caller learns of it from ok and
  // from a note that differs from the one for success.
  h.Script("plugins.setEnable", FakeAnswer::Text(R"({"ok":false,"标识":"echo","错误":"Init 返回 -1"})"));
  ASSERT_EQ(Call("plugin_enable", {{"标识", J("\"echo\"")}, {"启用", J("true")}}), 200) << err_;
  EXPECT_EQ(out_, R"({"ok":false,"标识":"echo","说明":"没改成: 原因在 错误 字段 (启用失败常见 = DLL 缺依赖\/Init 出错), )"
                  R"(注册表状态没被写坏","错误":"Init 返回 -1"})");
  // An array has no members to merge the note into, so the reply is an object holding the note
  // alone.
  h.Script("plugins.setEnable", FakeAnswer::Text("[1]"));
  ASSERT_EQ(Call("plugin_enable", {{"标识", J("\"echo\"")}, {"启用", J("true")}}), 200) << err_;
  // (the note alone is written as JsonQuote gives it: "/" stays)
  std::string plain = kDoneNote;
  // Each pass drops one backslash that stands before a slash, turning 标签\/侧栏 into 标签/侧栏, and the
  // loop ends when no such pair is left.
  for (size_t at; (at = plain.find("\\/")) != std::string::npos;) plain.erase(at, 1);
  EXPECT_EQ(out_, R"({"说明":")" + plain + "\"}");
  h.Script("plugins.setEnable", FakeAnswer::Code(-5));
  EXPECT_EQ(Call("plugin_enable", {{"标识", J("\"nobody\"")}, {"启用", J("true")}}), 503);
  EXPECT_EQ(err_, "plugins.setEnable: 目标不存在 (窗口已关/名字没找到)");

  // With the UI gate off the switch is refused before the host; the list still runs.
  plugin_.Reconfigure("\"允许界面操作\":\"0\"");
  // The setEnable calls made earlier in this test must go, or the check that the refused switch
  // never reached the host would fail.
  h.ClearCalls();
  h.Script("plugins.list", FakeAnswer::Text("[]"));
  EXPECT_EQ(Call("plugin_enable", {{"标识", J("\"echo\"")}, {"启用", J("true")}}), 403);
  EXPECT_TRUE(ArgsOf("plugins.setEnable").empty());
  EXPECT_EQ(Call("list_plugins", {}), 200) << err_;
}

TEST_F(PluginOps, GetPluginConfigGivesTheObjectAsTextWithTheNote) {
  testing::FakeHost& h = plugin_.host();
  const std::string note =
      "配置 是 JSON 字符串 (键=清单声明的「键」原文, 值恒字符串形), 键名照抄进 set_plugin_config 的 设置 对象即可";
  h.Script("plugins.config", FakeAnswer::Text(R"({"标识":"echo","名称":"回声","配置":{"问候":"你好","次数":"3"}})"));
  ASSERT_EQ(Call("get_plugin_config", {{"标识", J("\"echo\"")}}), 200) << err_;
  // 配置 goes out as a string, so its inner quotes are escaped. Its keys are sorted too: 次数 comes
  // before 问候 although the host gave them the other way round.
  EXPECT_EQ(out_, R"({"名称":"回声","标识":"echo","说明":")" + note + R"(","配置":"{\"次数\":\"3\",\"问候\":\"你好\"}"})");
  EXPECT_EQ(ArgsOf("plugins.config"), std::vector<std::string>{"echo"});
  h.Script("plugins.config", FakeAnswer::Text(R"({"标识":"bare","名称":"","配置":{}})"));
  ASSERT_EQ(Call("get_plugin_config", {{"标识", J("\"bare\"")}}), 200) << err_;
  // An empty configuration must arrive as the text {} and not be left out.
  EXPECT_NE(out_.find(R"("配置":"{}")"), std::string::npos) << out_;
  // A reply of another shape is passed on with the note.
  h.Script("plugins.config", FakeAnswer::Text(R"({"标识":"odd","配置":"x"})"));
  ASSERT_EQ(Call("get_plugin_config", {{"标识", J("\"odd\"")}}), 200) << err_;
  EXPECT_EQ(out_, R"({"标识":"odd","说明":")" + note + R"(","配置":"x"})");
  h.Script("plugins.config", FakeAnswer::Code(-5));
  EXPECT_EQ(Call("get_plugin_config", {{"标识", J("\"nobody\"")}}), 503);
  EXPECT_EQ(err_, "plugins.config: 目标不存在 (窗口已关/名字没找到)");
  EXPECT_EQ(Call("get_plugin_config", {}), 400);
  EXPECT_EQ(err_, "要给 标识 (插件 id; 先 list_plugins 现取)");
}

TEST_F(PluginOps, SetPluginConfigPassesTheBatchAndKeepsThisPluginsGatesFromAgents) {
  testing::FakeHost& h = plugin_.host();
  h.Script("plugins.configSet", FakeAnswer::Text(R"({"ok":true,"已写":["问候"]})"));
  ASSERT_EQ(Call("set_plugin_config", {{"标识", J("\"echo\"")}, {"设置", J(R"({"问候":"早"})")}}), 200) << err_;
  EXPECT_EQ(out_, R"({"ok":true,"已写":["问候"],"说明":"已原子落盘并通知目标插件 (它导出了 OnConfigChanged 就会即时生效; )"
                  R"(没导出的要它自己重读, 端口这类启动期读取项要重启程序)。这是持久设置, 改回需再调本工具"})");
  // A text holding an object reaches the host unchanged.
  h.ClearCalls();
  ASSERT_EQ(Call("set_plugin_config", {{"标识", J("\"echo\"")}, {"设置", J(R"("{ \"问候\" : \"晚\" }")")}}), 200);
  // The spaces around the colon are the evidence: parsing the text and writing it again would have
  // removed them.
  EXPECT_EQ(ArgsOf("plugins.configSet"), std::vector<std::string>{R"(echo { "问候" : "晚" })"});
  h.Script("plugins.configSet", FakeAnswer::Text(R"({"ok":false,"错误键":"颜色","原因":"配置项不存在"})"));
  ASSERT_EQ(Call("set_plugin_config", {{"标识", J("\"echo\"")}, {"设置", J(R"({"问候":"早","颜色":"红"})")}}), 200);
  EXPECT_EQ(out_, R"({"ok":false,"原因":"配置项不存在","说明":"整批没写: 原因与问题键在 错误键\/原因 字段 (任一键非法 = 一个都不落), )"
                  R"(改对后重发","错误键":"颜色"})");
  h.Script("plugins.configSet", FakeAnswer::Code(-1));
  // An empty batch is not refused by the plug-in itself; it reaches the host, whose error code
  // then becomes the 503.
  EXPECT_EQ(Call("set_plugin_config", {{"标识", J("\"echo\"")}, {"设置", J("{}")}}), 503);
  EXPECT_EQ(err_, "plugins.configSet: 参数非法");
  EXPECT_EQ(Call("set_plugin_config", {{"设置", J(R"({"a":"1"})")}}), 400);
  EXPECT_EQ(err_, "要给 标识 (插件 id; 先 list_plugins 现取)");
  EXPECT_EQ(Call("set_plugin_config", {{"标识", J("\"echo\"")}}), 400);
  EXPECT_EQ(err_, "要给 设置 (JSON 对象 {\"键\":\"值\"}; 键名先 get_plugin_config 现取, 别猜)");

  // This plug-in's gates: refused before the host, alone or among writable
  // keys, also where a NUL byte would end the id or a key the host reads.
  using namespace std::string_literals;
  const std::string nulRefusal = "参数 标识 里有 NUL 字符 (\\u0000 或 %00), 不收";
  struct Gate {
    // A std::string and not a const char*, because some ids hold a NUL: "agentgate\0"s has ten
    // characters, and a C string would end after nine and test the plain id instead.
    std::string id;
    const char* batch;
    int status;
    std::string error;
  };
  const std::string gateRefusal = "这些是用户的闸门, 只能在 设置-插件-MCP 服务 里改";
  // One gate key refuses the whole batch, so 单次返回条数上限 beside 允许改磁盘 is not written either, and the
  // id matches in any case tried here. The form of 设置 decides the status for a NUL in a key: in an
  // object it is a 400, in a text the key counts as the gate and gives 403. The last two rows keep
  // the rule narrow: 端口 stays writable, and another plug-in may have keys of the same names.
  const Gate gates[] = {
      {"agentgate", R"({"令牌":""})", 403, gateRefusal},
      {"agentgate", R"({"允许界面操作":"1"})", 403, gateRefusal},
      {"agentgate", R"({"单次返回条数上限":"200","允许改磁盘":true})", 403, gateRefusal},
      {"agentgate", R"({"允许截图落盘":"1"})", 403, gateRefusal},
      {"agentgate", R"({"危险动作要确认":"0"})", 403, gateRefusal},
      {"agentgate", R"({"允许操作的目录":"C:\\"})", 403, gateRefusal},
      {"AgentGate", R"({"危险动作要确认":"0"})", 403, gateRefusal},
      {"agentgate", R"("{\"\\u5141\\u8bb8\\u6539\\u78c1\\u76d8\":\"1\"}")", 403, gateRefusal},  // escaped 允许改磁盘 in a text
      {"agentgate", R"("{\"允许改磁盘\\u0000\":\"1\"}")", 403, gateRefusal},  // a NUL escaped in a text's key
      {"agentgate\0"s, R"({"允许改磁盘":"1","危险动作要确认":"0"})", 400, nulRefusal},
      {"agentgate\0x"s, R"({"允许改磁盘":"1"})", 400, nulRefusal},
      {"agentgate", R"({"允许改磁盘\u0000":"1"})", 400, "参数 设置 里有 NUL 字符 (\\u0000 或 %00), 不收"},
      {"agentgate", R"({"单次返回条数上限":"200","端口":"18000"})", 200, ""},
      {"echo", R"({"令牌":"x","允许改磁盘":"1"})", 200, ""},
  };
  h.Script("plugins.configSet", FakeAnswer::Text(R"({"ok":true,"已写":[]})"));
  for (const Gate& g : gates) {
    h.ClearCalls();
    // The id is wrapped directly as a value, which keeps its full length with the NUL inside.
    int status = Call("set_plugin_config", {{"标识", picojson::value(g.id)}, {"设置", J(g.batch)}});
    EXPECT_EQ(status, g.status) << g.batch << " " << err_;
    // Rows with status 200 expect an empty text, so a refusal left over from the row before would
    // fail here.
    EXPECT_EQ(err_, g.error) << g.batch;
    EXPECT_EQ(ArgsOf("plugins.configSet").size(), g.status == 200 ? 1u : 0u) << g.batch;
  }
}

}  // namespace
}  // namespace agentgate
