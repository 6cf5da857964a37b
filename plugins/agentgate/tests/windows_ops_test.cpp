// The window inspection operations over the fake host: each host read is a UI
// job (the test thread pumps as the host's UI thread does), the host's codes
// come back as their texts, tokens reach the host whole, and the replies have
// the shapes and key orders agents read.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plugins/agentgate/ops/ops.h"
#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

using testing::FakeAnswer;

picojson::value WinJson(const char* text) {
  picojson::value v;
  picojson::parse(v, text);
  return v;
}

class WindowOps : public ::testing::Test {
 protected:
  // InvokeOp on a request thread while this thread runs the UI jobs.
  int Call(const char* name, const Args& args, std::string* out, std::string* err) {
    std::atomic<bool> done{false};
    int status = -1;
    out->clear();
    err->clear();
    std::thread t([&] {
      status = InvokeOp(FindOpByName(name), args, out, err);
      done = true;
    });
    testing::PumpUntil([&] { return done.load(); }, 30000);
    t.join();
    return status;
  }
  std::vector<std::string> ArgsOf(const char* name) {
    std::vector<std::string> list;
    for (const testing::FakeCall& c : plugin_.host().Calls()) {
      if (c.name == name) list.push_back(c.args);
    }
    return list;
  }
  testing::RunningPlugin plugin_;
};

TEST_F(WindowOps, ListWindowsWithoutDetailGivesTheEnumeratedMembersAndTheTwoSingletons) {
  ASSERT_EQ(plugin_.initResult(), 0);
  testing::FakeHost& h = plugin_.host();
  h.Script("windows.enum", FakeAnswer::Text(R"([{"令牌":0,"名称":"主窗口","主窗":true,"档案槽":0},)"
                                            R"({"令牌":4294967299,"名称":"AI 专用窗","主窗":false,"档案槽":1},7])"));
  h.Script("settings.window", FakeAnswer::Text(R"({"打开":false})"));
  h.Script("market.window", FakeAnswer::Text(R"({"打开":false,"详情插件":""})"));
  std::string out, err;
  ASSERT_EQ(Call("list_windows", {{"详细", WinJson("false")}}, &out, &err), 200) << err;
  EXPECT_EQ(out,
            R"({"窗口":[{"主窗":true,"令牌":0,"名称":"主窗口","档案槽":0,"类型":"搜索窗"},)"
            R"({"主窗":false,"令牌":4294967299,"名称":"AI 专用窗","档案槽":1,"类型":"搜索窗"},)"
            R"({"名称":"设置窗","打开":false,"类型":"设置窗"},)"
            R"({"名称":"插件商城","打开":false,"类型":"商城窗","详情插件":""}],)"
            R"J("说明":"令牌 0 = 主窗; 其余窗的令牌只能从这里取 (窗口参数都收令牌), 别自己编; 类型=设置窗/商城窗 是单例辅助窗, 不收令牌 (开着与否在 打开 字段, 操作走 settings_window/market_window)"})J");
  EXPECT_TRUE(ArgsOf("window.state").empty());
  EXPECT_EQ(ArgsOf("settings.window"), std::vector<std::string>{"state (null)"});

  // With detail each window's state and chain are read with its own token;
  // a window whose reads fail keeps its enumerated members.
  h.ClearCalls();
  h.Script("window.state", FakeAnswer::Code(-5));
  h.Script("hosted.chain", FakeAnswer::Text(R"({"文本":"@分类:视频 报告"})"));
  ASSERT_EQ(Call("list_windows", {}, &out, &err), 200) << err;
  EXPECT_NE(out.find(R"({"主窗":false,"令牌":4294967299,"名称":"AI 专用窗","查询链":{"文本":"@分类:视频 报告"},)"
                     R"("档案槽":1,"类型":"搜索窗"})"),
            std::string::npos)
      << out;
  EXPECT_EQ(ArgsOf("window.state"), (std::vector<std::string>{"0", "4294967299"}));
}

TEST_F(WindowOps, HostCodesAndMissingFunctionsReachTheAgentAsTheirTexts) {
  testing::FakeHost& h = plugin_.host();
  h.Script("window.state", FakeAnswer::Code(-5));
  h.Script("hosted.chain", FakeAnswer::Code(-5));
  h.Script("window.selection", FakeAnswer::Code(-1));
  std::string out, err;
  // Tokens go to the host whole: a generation in the high half, -1, 2^31 - 1.
  for (const char* token : {"4294967299", "-1", "2147483647"}) {
    h.ClearCalls();
    EXPECT_EQ(Call("get_window_state", {{"窗口", WinJson(token)}}, &out, &err), 503);
    EXPECT_EQ(err, "window.state: 目标不存在 (窗口已关/名字没找到)");
    EXPECT_EQ(ArgsOf("window.state"), std::vector<std::string>{token});
  }
  EXPECT_EQ(Call("get_chain", {}, &out, &err), 503);
  EXPECT_EQ(err, "hosted.chain: 目标不存在 (窗口已关/名字没找到)");
  EXPECT_EQ(Call("get_selection", {}, &out, &err), 503);
  EXPECT_EQ(err, "window.selection: 参数非法");
  // window.result answers no result object for a closed window.
  EXPECT_EQ(Call("get_window_result", {{"窗口", WinJson("99")}}, &out, &err), 503);
  EXPECT_EQ(err, "这个窗口还没有结果对象 (或已关闭)");
}

TEST_F(WindowOps, WindowStateMergesTheSelectionAndChainInKeyOrder) {
  testing::FakeHost& h = plugin_.host();
  h.Script("window.state", FakeAnswer::Text(R"({"令牌":0,"名称":"主窗口","结果数":12,"选中数":1})"));
  h.Script("window.selection", FakeAnswer::Text(R"({"窗口名称":"主窗口","选中数":1,"文件ID":[3]})"));
  h.Script("hosted.chain", FakeAnswer::Text(R"({"文本":""})"));
  std::string out, err;
  ASSERT_EQ(Call("get_window_state", {}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"令牌":0,"名称":"主窗口","查询链":{"文本":""},"结果数":12,)"
                 R"("说明":"屏幕现状: 搜索词\/结果数\/选中数\/视图\/预览\/矩形都在这里; 结果集内容用 get_window_result",)"
                 R"("选中数":1,"选中集":{"文件ID":[3],"窗口名称":"主窗口","选中数":1}})");
  // (the size first, then the text: the host's output rule)
  EXPECT_EQ(ArgsOf("window.selection"), (std::vector<std::string>{"0 50", "0 50"}));
  ASSERT_EQ(Call("get_chain", {{"window", WinJson("5")}}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"文本":"","说明":"把 文本 塞回 set_search 就原样长出这一串胶囊"})");
  // A failed chain read leaves 查询链 out.
  h.Script("hosted.chain", FakeAnswer::Code(-4));
  ASSERT_EQ(Call("get_window_state", {}, &out, &err), 200) << err;
  EXPECT_EQ(out.find("查询链"), std::string::npos) << out;
}

TEST_F(WindowOps, SelectionEntriesAreWrittenAfterTheJobAndTheLimitIsReported) {
  testing::FakeHost& h = plugin_.host();
  h.Script("window.selection", FakeAnswer::Text(R"({"窗口名称":"主窗口","选中数":0,"文件ID":[]})"));
  std::string out, err;
  ASSERT_EQ(Call("get_selection", {}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"字段不认识":[],"字段未开启":[],"文件ID":[],"条目":[],"窗口名称":"主窗口","选中数":0})");
  h.ClearCalls();
  h.Script("window.selection", FakeAnswer::Text(R"({"窗口名称":"主窗口","选中数":9,"文件ID":[4,"x"]})"));
  ASSERT_EQ(Call("get_selection", {{"条数", WinJson("0")}, {"字段", WinJson("\"path,bogus\"")}}, &out, &err), 200)
      << err;
  EXPECT_EQ(ArgsOf("window.selection"), (std::vector<std::string>{"0 1", "0 1"}));
  picojson::value v = WinJson(out.c_str());
  ASSERT_TRUE(v.is<picojson::object>()) << out;
  const picojson::object& o = v.get<picojson::object>();
  EXPECT_EQ(o.at("选中数").serialize(), "9");
  EXPECT_EQ(o.at("条目").serialize(), R"([{"bogus":null,"id":4,"path":""}])");
  EXPECT_EQ(o.at("字段不认识").serialize(), R"(["bogus"])");
  EXPECT_EQ(o.at("limit_clamped").get("requested").serialize(), "0");
  EXPECT_EQ(o.at("limit_clamped").get("applied").serialize(), "1");
  EXPECT_EQ(out.rfind("{\"limit_clamped\"", 0), 0u) << out;
}

}  // namespace
}  // namespace agentgate
