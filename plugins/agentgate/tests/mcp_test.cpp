// The MCP front end's parts: the calls-in-flight table, ids, decoration,
// tools/list from the table, tool results and the key translation, resource
// URIs and the resource list.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plugins/agentgate/mcp/mcp.h"
#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

using testing::RunningPlugin;

picojson::value Parse(const std::string& text) {
  picojson::value v;
  EXPECT_EQ(picojson::parse(v, text), "") << text.substr(0, 200);
  return v;
}

TEST(Mcp, InFlightCallsAreCancelledByTheirIdTextOnly) {
  std::atomic<bool> number{false}, text{false};
  InFlightRegister("7", &number);
  EXPECT_EQ(CurrentCallCancelFlag(), &number);
  InFlightRegister("\"7\"", &text);
  InFlightCancel(McpIdText(picojson::value(std::string("7"))));
  EXPECT_FALSE(number);
  EXPECT_TRUE(text);
  InFlightCancel("8");  // unknown: nothing happens
  InFlightCancel(McpIdText(picojson::value(7.0)));
  EXPECT_TRUE(number);
  InFlightRelease("7");
  InFlightRelease("\"7\"");
  EXPECT_EQ(CurrentCallCancelFlag(), nullptr);
  std::atomic<bool> later{false};
  InFlightRegister("7", &later);
  InFlightRelease("7");
  InFlightCancel("7");  // released: the flag is not touched
  EXPECT_FALSE(later);
}

TEST(Mcp, AGuardKeepsANewerCallUnderItsIdCancellable) {
  auto first = std::make_unique<InFlightGuard>("1");
  {
    InFlightGuard second("1");  // a client reusing the id replaces the entry
    first.reset();              // the first call ends: the second stays registered
    InFlightCancel("1");
    EXPECT_TRUE(second.flag());
  }
  EXPECT_EQ(CurrentCallCancelFlag(), nullptr);
}

TEST(Mcp, IdTextsAndDecoration) {
  struct Case {
    const char* json;
    const char* text;
  } cases[] = {
      {"7", "7"},           {"2.5", "2"},   {"-7.9", "-7"},       {"9007199254740993", "9007199254740993"},
      {"1e300", "null"},    {"-1e19", "null"}, {"\"abc\"", "\"abc\""}, {"true", "null"},
      {"null", "null"},     {"[1]", "null"}, {"{}", "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(McpIdText(Parse(c.json)), c.text) << c.json;
  EXPECT_EQ(McpDecorateResult("2026-07-28", "{}"), "{\"resultType\":\"complete\",\"ttlMs\":0,\"cacheScope\":\"private\"}");
  EXPECT_EQ(McpDecorateResult("2026-07-28", "{\"a\":1}"),
            "{\"a\":1,\"resultType\":\"complete\",\"ttlMs\":0,\"cacheScope\":\"private\"}");
  EXPECT_EQ(McpDecorateResult("2025-11-25", "{}"), "{}");
  EXPECT_EQ(McpDecorateResult("2026-07-28", "[]"), "[]");
  EXPECT_EQ(McpDecorateResult("2026-07-28", ""), "");
}

TEST(Mcp, MessageVersionComesFromTheHeaderThenMetaThenParams) {
  picojson::object both = Parse(R"({"params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"A"},"protocolVersion":"B"}})")
                              .get<picojson::object>();
  EXPECT_EQ(McpMessageVersion(both, "H"), "H");
  EXPECT_EQ(McpMessageVersion(both, ""), "A");
  picojson::object params = Parse(R"({"params":{"_meta":{"io.modelcontextprotocol/protocolVersion":3},"protocolVersion":"B"}})")
                                .get<picojson::object>();
  EXPECT_EQ(McpMessageVersion(params, ""), "B");
  EXPECT_EQ(McpMessageVersion(Parse(R"({"params":[1]})").get<picojson::object>(), ""), "");
}

TEST(Mcp, InitializeChoosesAVersion) {
  struct Case {
    const char* asked;
    const char* chosen;
  } cases[] = {{"2024-11-05", "2024-11-05"}, {"2025-03-26", "2025-03-26"}, {"2025-06-18", "2025-06-18"},
               {"2025-11-25", "2025-11-25"}, {"2026-07-28", "2026-07-28"}, {"2025-06-18 ", "2026-07-28"},
               {"2099-01-01", "2026-07-28"}, {"", "2025-06-18"}};
  for (const Case& c : cases) {
    picojson::value v = Parse(McpInitialize(c.asked));
    EXPECT_EQ(v.get("protocolVersion").to_str(), c.chosen) << c.asked;
    EXPECT_EQ(v.contains("supportedVersions"), std::string(c.chosen) == "2026-07-28") << c.asked;
    EXPECT_FALSE(v.contains("resultType"));
  }
  EXPECT_EQ(McpSupportedVersionsJson(), R"(["2026-07-28","2024-11-05","2025-03-26","2025-06-18","2025-11-25"])");
}

TEST(McpTools, ListFollowsTheTable) {
  picojson::value v = Parse(McpToolsList());
  const picojson::array& tools = v.get("tools").get<picojson::array>();
  ASSERT_EQ(tools.size(), 40u);
  for (int i = 0; i < kOpCount; ++i) {
    const picojson::value& t = tools[i];
    EXPECT_EQ(t.get("name").to_str(), Ops()[i].name);
    EXPECT_EQ(t.get("description").to_str(), std::string(Ops()[i].title) + " — " + Ops()[i].description);
    EXPECT_EQ(t.contains("outputSchema"), Ops()[i].outputSchema != nullptr) << Ops()[i].name;
    EXPECT_EQ(t.get("_meta").get("端点").to_str(), Ops()[i].path);
    EXPECT_EQ(t.get("_meta").get("分组").to_str(), Ops()[i].group);
  }
  std::string list = McpToolsList();
  EXPECT_NE(list.find("\"inputSchema\":{\"properties\":{},\"type\":\"object\"}"), std::string::npos);
  EXPECT_NE(list.find("\"_meta\":{\"端点\":\"/stats\",\"分组\":"), std::string::npos) << "端点 before 分组";
  const picojson::value* search = nullptr;
  for (const auto& t : tools) {
    if (t.get("name").to_str() == "search_files") search = &t;
  }
  ASSERT_NE(search, nullptr);
  std::vector<std::string> keys;
  for (const auto& p : search->get("inputSchema").get("properties").get<picojson::object>()) keys.push_back(p.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"fields", "filter", "limit", "ms", "offset", "q", "scope", "snippet", "stats",
                                            "table", "timeout", "type"}));
  std::string q = search->get("inputSchema").get("properties").get("q").get("description").to_str();
  EXPECT_EQ(q, "搜索词、正则、SQL、Lua 脚本; multi 时为阶段数组 （亦收中文键「条件」）");
  EXPECT_EQ(search->get("inputSchema").get("required").serialize(), "[\"q\"]");
}

TEST(McpTools, Annotations) {
  struct Case {
    const char* name;
    const char* annotations;
  } cases[] = {
      {"file_op", "\"readOnlyHint\":false,\"destructiveHint\":true,\"idempotentHint\":false,\"openWorldHint\":false}"},
      {"open_item", "\"readOnlyHint\":false,\"destructiveHint\":false,\"idempotentHint\":false,\"openWorldHint\":true}"},
      {"get_stats", "\"readOnlyHint\":true,\"destructiveHint\":false,\"idempotentHint\":true,\"openWorldHint\":false}"},
      {"run_url", "\"openWorldHint\":true}"},
  };
  for (const Case& c : cases) {
    const OpSpec* op = FindOpByName(c.name);
    ASSERT_NE(op, nullptr) << c.name;
    std::string a = ToolAnnotationsJson(*op);
    EXPECT_EQ(a.rfind("\"annotations\":{\"title\":" + JsonQuote(op->title) + ",", 0), 0u) << a;
    EXPECT_NE(a.find(c.annotations), std::string::npos) << c.name << ": " << a;
  }
}

TEST(McpTools, ResultsOfOutcomes) {
  struct Case {
    int status;
    std::string body, error, result;
  } cases[] = {
      {403, "{\"a\":1}", "闸门关着", R"({"content":[{"type":"text","text":"闸门关着"}],"isError":true})"},
      {500, "", "", R"({"content":[{"type":"text","text":"失败"}],"isError":true})"},
      {200, "", "", R"({"content":[{"type":"text","text":"{}"}]})"},
      {200, R"({"文件ID":5,"说明":"路径"})", "",
       R"({"content":[{"type":"text","text":"{\"file_id\":5,\"note\":\"路径\"}"}],"structuredContent":{"file_id":5,"note":"路径"}})"},
      {200, "[1,{\"路径\":2}]", "", R"({"content":[{"type":"text","text":"[1,{\"路径\":2}]"}]})"},
      {200, "# 文档", "", R"({"content":[{"type":"text","text":"# 文档"}]})"},
  };
  for (const Case& c : cases) EXPECT_EQ(McpPackToolResult(c.status, c.body, c.error), c.result) << c.body;
  std::string shot = McpPackToolResult(200, R"({"shot":{"base64":"iVBO","宽度":3},"路径":"x"})", "");
  picojson::value v = Parse(shot);
  const picojson::array& content = v.get("content").get<picojson::array>();
  ASSERT_EQ(content.size(), 2u);
  EXPECT_EQ(content[0].get("text").to_str(),
            R"({"shot":{"width":3,"note":"PNG 已作为 image 内容块随本结果给出, 不在文本里"},"path":"x"})");
  EXPECT_NE(shot.find(R"({"type":"image","data":"iVBO","mimeType":"image/png"}])"), std::string::npos) << shot;
  EXPECT_EQ(v.get("structuredContent").serialize(), Parse(content[0].get("text").to_str()).serialize());
  picojson::value empty = Parse(McpPackToolResult(200, R"({"shot":{"base64":""}})", ""));
  EXPECT_EQ(empty.get("content").get<picojson::array>().size(), 1u);
  EXPECT_EQ(empty.get("structuredContent").get("shot").serialize(),
            R"({"note":"PNG 已作为 image 内容块随本结果给出, 不在文本里"})");
}

TEST(McpTools, KeyTranslationRenamesKeysOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"路径" : 1})", R"({"path" : 1})"},
      {"{\"路径\"\r\n\t:1}", "{\"path\"\r\n\t:1}"},
      {R"({"a":"路径","b":["说明"]})", R"({"a":"路径","b":["说明"]})"},
      {R"({"x\"路径":1,"路径":{"数量":2}})", R"({"x\"路径":1,"path":{"quantity":2}})"},
      {R"({"直达详情":1,"简繁互搜":1,"英文混合缩写":1,"同音别字容错":1})",
       R"({"direct_detail":1,"simplified_traditional":1,"mixed_english_abbrev":1,"homophone_tolerance":1})"},
      {R"({"ok":true})", R"({"ok":true})"},
      {"{\"路径", "{\"路径"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateReplyKeys(c.in), c.out) << c.in;
}

TEST(McpTools, AnUnmappedKeyIsLoggedOnce) {
  RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  p.host().ClearCalls();
  EXPECT_EQ(TranslateReplyKeys(R"({"没登记的键":1,"没登记的键":2})"), R"({"没登记的键":1,"没登记的键":2})");
  TranslateReplyKeys(R"({"没登记的键":3})");
  int lines = 0;
  for (const std::string& l : p.host().LogLines()) {
    if (l == "2 MCP 回包有未登记的中文键, 请在 kKeyMap 补英文名: 没登记的键") ++lines;
  }
  EXPECT_EQ(lines, 1);
  // Agents choose such keys (unknown field names): only so many are kept and logged.
  p.host().ClearCalls();
  for (int i = 0; i < 300; ++i) TranslateReplyKeys("{\"新键" + std::to_string(i) + "\":1}");
  lines = 0;
  for (const std::string& l : p.host().LogLines()) {
    if (l.find("请在 kKeyMap 补英文名: 新键") != std::string::npos) ++lines;
  }
  EXPECT_LE(lines, static_cast<int>(kMaxReportedKeys));
  EXPECT_GT(lines, 0);
}

// A plug-in answering plugin_message may echo an agent's keys of any length:
// a key past 256 bytes is neither kept nor logged, one of 256 is, and the
// reply itself is left whole.
TEST(McpTools, AnUnmappedKeyPast256BytesIsNeitherKeptNorLogged) {
  RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  p.host().ClearCalls();
  std::string fits, past;
  while (fits.size() < kMaxReportedKeyBytes) fits += fits.size() + 3 <= kMaxReportedKeyBytes ? "长" : "k";
  ASSERT_EQ(fits.size(), 256u);
  for (int i = 0; i < 1000; ++i) past += "长";
  std::string reply = "{\"" + past + "\":1,\"" + fits + "\":2}";
  EXPECT_EQ(TranslateReplyKeys(reply), reply);
  std::vector<std::string> logged;
  for (const std::string& l : p.host().LogLines()) {
    if (l.find("请在 kKeyMap 补英文名: ") != std::string::npos) logged.push_back(l);
  }
  EXPECT_EQ(logged, std::vector<std::string>{"2 MCP 回包有未登记的中文键, 请在 kKeyMap 补英文名: " + fits});
}

int EchoHandler(const Args&, std::string* out, std::string*) { return ReplyOk(out, "{\"说明\":\"做了\"}"); }

TEST(McpTools, ACallGoesThroughInvokeOpAndItsGates) {
  RunningPlugin p(R"("允许界面操作":"0")");
  ASSERT_EQ(p.initResult(), 0);
  OpSpec ui = Ops()[0];
  ui.name = "set_search";
  ui.flags = 0x7;
  ui.handler = &EchoHandler;
  OpSpec read = Ops()[0];
  read.handler = &EchoHandler;
  int status = 0;
  picojson::value gate = Parse(McpToolsCall(&ui, picojson::object(), &status));
  EXPECT_EQ(status, 403);
  EXPECT_TRUE(gate.get("isError").get<bool>());
  EXPECT_EQ(gate.get("content").get<picojson::array>()[0].get("text").to_str().rfind("「set_search」属于界面操作", 0), 0u);
  EXPECT_FALSE(gate.contains("structuredContent"));
  picojson::value ok = Parse(McpToolsCall(&read, picojson::object(), &status));
  EXPECT_EQ(status, 200);
  EXPECT_EQ(ok.get("structuredContent").serialize(), R"({"note":"做了"})");
  picojson::object unknown;
  unknown["window"] = picojson::value(1.0);
  picojson::value refused = Parse(McpToolsCall(&read, unknown, &status));
  EXPECT_EQ(status, 400);
  EXPECT_EQ(refused.get("content").get<picojson::array>()[0].get("text").to_str(),
            "unknown argument(s): window (see GET /api or this tool's inputSchema)");
}

TEST(McpResources, UriSplitting) {
  struct Case {
    const char* uri;
    const char* path;
    const char* section;
  } cases[] = {
      {"tolvar://doc/api?x&section=%E9%97%B8%E9%97%A8&section=2", "tolvar://doc/api", "2"},
      {"tolvar://doc/api?section=%E9%97%B8%E9%97%A8", "tolvar://doc/api", "闸门"},
      {"tolvar://doc/api?Section=1", "tolvar://doc/api", ""},
      {"tolvar://doc/api?", "tolvar://doc/api", ""},
      {"tolvar://doc/api?section=a+b", "tolvar://doc/api", "a+b"},
      {"tolvar://doc/api", "tolvar://doc/api", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string section = "old";
    EXPECT_EQ(SplitResourceUri(c.uri, &section), c.path) << c.uri;
    EXPECT_EQ(section, c.section) << c.uri;
  }
}

TEST(McpResources, ListAndReads) {
  RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  picojson::value v = Parse(McpResourcesList());
  const picojson::array& list = v.get("resources").get<picojson::array>();
  ASSERT_EQ(list.size(), 7u);
  const char* uris[] = {"tolvar://doc/api",    "tolvar://doc/api/toc", "tolvar://doc/syntax", "tolvar://doc/sql",
                        "tolvar://doc/lua",    "tolvar://doc/filter",  "tolvar://state/live"};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(list[i].get("uri").to_str(), uris[i]);
    EXPECT_EQ(list[i].contains("size"), i != 6) << uris[i];
  }
  std::string mime;
  std::string toc = McpResourcesRead("tolvar://doc/api/toc", &mime);
  EXPECT_EQ(mime, "text/markdown");
  EXPECT_EQ(static_cast<size_t>(list[1].get("size").get<int64_t>()), toc.size());
  mime = "text/plain";
  EXPECT_EQ(McpResourcesRead("tolvar://doc/API", &mime), "");
  EXPECT_EQ(McpResourcesRead("tolvar://doc/api/", &mime), "");
  EXPECT_EQ(mime, "text/plain");
  // The live state carries get_stats' reply of this (empty) engine under 索引, and no 窗口
  // (the fake host's windows.enum is unscripted). Its window read is a UI job:
  // it runs on a request thread while this one pumps.
  auto onRequestThread = [](const std::function<void()>& fn) {
    std::atomic<bool> done{false};
    std::thread t([&] {
      fn();
      done = true;
    });
    testing::PumpUntil([&] { return done.load(); }, 30000);
    t.join();
  };
  std::string live;
  onRequestThread([&] { live = McpResourcesRead("tolvar://state/live", &mime); });
  EXPECT_EQ(live.rfind(R"({"索引":{"文件总数":0,"文件总数含目录":0,"内存":")", 0), 0u) << live;
  EXPECT_NE(live.find(R"("扫描进度":-1.000000,)"), std::string::npos) << live;
  const std::string tail = R"(全清单 GET /api"},"闸门":{"界面操作":true,"改磁盘":false,"截图落盘":false,"危险动作确认":true}})";
  ASSERT_GT(live.size(), tail.size());
  EXPECT_EQ(live.substr(live.size() - tail.size()), tail);
  EXPECT_EQ(mime, "application/json");
  McpReply r;
  onRequestThread([&] {
    r = McpHandleBody(R"({"jsonrpc":"2.0","id":1,"method":"resources/read","params":{"uri":"tolvar://state/live"}})", "");
  });
  EXPECT_NE(r.body.find(R"(\"index\":{\"total_files\":0,\"total_files_including_dirs\":0,)"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find(R"(},\"gates\":{\"allow_ui_ops\":true,\"allow_disk_write\":false,\"allow_screenshot_save\":false,\"confirm_dangerous\":true}})"), std::string::npos) << r.body;
  r = McpHandleBody(R"({"id":2,"method":"resources/read","params":{"uri":"tolvar://doc/api?section=toc"}})", "");
  EXPECT_EQ(Parse(r.body).get("result").get("contents").get<picojson::array>()[0].get("text").to_str(), toc);
  EXPECT_NE(r.body.find(R"("uri":"tolvar://doc/api?section=toc")"), std::string::npos);
  r = McpHandleBody(R"({"id":3,"method":"resources/read","params":{"uri":"tolvar://doc/api?section=999"}})", "");
  EXPECT_EQ(Parse(r.body).get("error").get("code").get<int64_t>(), -32002);
  EXPECT_EQ(Parse(r.body).get("error").get("message").to_str().rfind("没有这个小节: 999 (可用: 1=怎么接, 2=闸门", 0), 0u);
}

}  // namespace
}  // namespace agentgate
