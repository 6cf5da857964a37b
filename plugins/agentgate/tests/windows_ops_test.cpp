// The window inspection operations over the fake host: each host read is a UI
// job (the test thread pumps as the host's UI thread does), the host's codes
// come back as their texts, tokens reach the host whole, and the replies have
// the shapes and key orders agents read.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plugins/agentgate/mcp/mcp.h"
#include "plugins/agentgate/ops/ops.h"
#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

using testing::FakeAnswer;

// Parses a JSON literal into the value an argument map holds, so a string needs its own inner
// quotes: "3" gives a number and "\"3\"" a string. A parse error is not reported here, which is
// why tests that parse a reply with it check is<picojson::object>() before they read members.
picojson::value WinJson(const char* text) {
  picojson::value v;
  picojson::parse(v, text);
  return v;
}

// GoogleTest builds a new fixture object for each TEST_F, so a test starts with its own plug-in,
// port and fake host. Inside one test a script stays in force over several calls until another
// replaces it; ClearCalls drops the recorded calls but leaves the scripts.
class WindowOps : public ::testing::Test {
 protected:
  // InvokeOp on a request thread while this thread runs the UI jobs.
  int Call(const char* name, const Args& args, std::string* out, std::string* err) {
    return testing::InvokePumping(name, args, out, err);
  }
  // The recorded argument strings of one host function, in call order since the last ClearCalls.
  // The vector is returned by value, so a size or entry taken from it does not change with later
  // calls. A null argument is recorded as (null).
  std::vector<std::string> ArgsOf(const char* name) { return plugin_.host().ArgsOf(name); }
  testing::RunningPlugin plugin_;
};

TEST_F(WindowOps, ListWindowsWithoutDetailGivesTheEnumeratedMembersAndTheTwoSingletons) {
  ASSERT_EQ(plugin_.initResult(), 0);
  testing::FakeHost& h = plugin_.host();
  // The second token is 2^32 + 3, more than 32 bits can hold, and must come back digit for digit.
  // The trailing 7 is an array element that is no object; it must be dropped without spoiling the
  // two windows before it.
  h.Script("windows.enum", FakeAnswer::Text(R"([{"令牌":0,"名称":"主窗口","主窗":true,"档案槽":0},)"
                                            R"({"令牌":4294967299,"名称":"AI 专用窗","主窗":false,"档案槽":1},7])"));
  h.Script("settings.window", FakeAnswer::Text(R"({"打开":false})"));
  h.Script("market.window", FakeAnswer::Text(R"({"打开":false,"详情插件":""})"));
  std::string out, err;
  ASSERT_EQ(Call("list_windows", {{"详细", WinJson("false")}}, &out, &err), 200) << err;
  // Members inside each window stand in the byte order of their UTF-8 keys, not in the order the
  // host sent them: 主窗 comes before 令牌 although the script has them the other way round. The two
  // singleton windows follow the enumerated ones and carry no token.
  EXPECT_EQ(out,
            R"({"窗口":[{"主窗":true,"令牌":0,"名称":"主窗口","档案槽":0,"类型":"搜索窗"},)"
            R"({"主窗":false,"令牌":4294967299,"名称":"AI 专用窗","档案槽":1,"类型":"搜索窗"},)"
            R"({"名称":"设置窗","打开":false,"类型":"设置窗"},)"
            R"({"名称":"插件商城","打开":false,"类型":"商城窗","详情插件":""}],)"
            R"J("说明":"令牌 0 = 主窗; 其余窗的令牌只能从这里取 (窗口参数都收令牌), 别自己编; 类型=设置窗/商城窗 是单例辅助窗, 不收令牌 (开着与否在 打开 字段, 操作走 settings_window/market_window)"})J");
  // With 详细 false the per-window reads must not happen at all, and the settings window is only
  // asked for its state, never opened.
  EXPECT_TRUE(ArgsOf("window.state").empty());
  EXPECT_EQ(ArgsOf("settings.window"), std::vector<std::string>{"state (null)"});

  // With detail each window's state and chain are read with its own token;
  // a window whose reads fail keeps its enumerated members.
  h.ClearCalls();
  // Only the state read fails while the chain read succeeds, which shows that the two are
  // independent: the second window gains 查询链, gets nothing from window.state, and the whole reply
  // is still 200.
  h.Script("window.state", FakeAnswer::Code(-5));
  h.Script("hosted.chain", FakeAnswer::Text(R"({"文本":"@分类:视频 报告"})"));
  ASSERT_EQ(Call("list_windows", {}, &out, &err), 200) << err;
  EXPECT_NE(out.find(R"({"主窗":false,"令牌":4294967299,"名称":"AI 专用窗","查询链":{"文本":"@分类:视频 报告"},)"
                     R"("档案槽":1,"类型":"搜索窗"})"),
            std::string::npos)
      << out;
  // One entry for each window, in the order of the enumeration: a read that fails is over after
  // its first call.
  EXPECT_EQ(ArgsOf("window.state"), (std::vector<std::string>{"0", "4294967299"}));
}

// A host code turns into status 503 and a message made of the host function's name and the text
// for the code, so -5 from window.state and -5 from hosted.chain differ only in the prefix, while
// -1 has a text of its own.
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
    // Narrowing on the way to the host would show up here: cut to 32 bits, 4294967299 would arrive
    // as 3, and -1 read as unsigned would arrive as a large positive number.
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

// Three host reads feed one reply. The members of window.state stay at the top level, the
// selection goes under 选中集 and the chain under 查询链. Because 选中数 occurs in both the state and the
// selection, the nesting is what keeps the two from overwriting each other.
TEST_F(WindowOps, WindowStateMergesTheSelectionAndChainInKeyOrder) {
  testing::FakeHost& h = plugin_.host();
  h.Script("window.state", FakeAnswer::Text(R"({"令牌":0,"名称":"主窗口","结果数":12,"选中数":1})"));
  h.Script("window.selection", FakeAnswer::Text(R"({"窗口名称":"主窗口","选中数":1,"文件ID":[3]})"));
  h.Script("hosted.chain", FakeAnswer::Text(R"({"文本":""})"));
  std::string out, err;
  ASSERT_EQ(Call("get_window_state", {}, &out, &err), 200) << err;
  // The slashes in 说明 are expected as \/ because picojson escapes them when it serializes a
  // string; the list_windows reply above has its slashes plain. A change in how this reply is put
  // together would therefore show up in the exact comparison.
  EXPECT_EQ(out, R"({"令牌":0,"名称":"主窗口","查询链":{"文本":""},"结果数":12,)"
                 R"("说明":"屏幕现状: 搜索词\/结果数\/选中数\/视图\/预览\/矩形都在这里; 结果集内容用 get_window_result",)"
                 R"("选中数":1,"选中集":{"文件ID":[3],"窗口名称":"主窗口","选中数":1}})");
  // (the size first, then the text: the host's output rule)
  EXPECT_EQ(ArgsOf("window.selection"), (std::vector<std::string>{"0 50", "0 50"}));
  // The argument is spelled window here and 窗口 in the other calls. An unknown member is refused
  // with 400, so the 200 shows that both spellings are accepted.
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
  // With nothing selected, 条目 and the two field lists are still present as empty arrays rather
  // than left out.
  EXPECT_EQ(out, R"({"字段不认识":[],"字段未开启":[],"文件ID":[],"条目":[],"窗口名称":"主窗口","选中数":0})");
  h.ClearCalls();
  // The ID list holds "x", which is no number. It must be passed over, so that a single entry, for
  // ID 4, comes back, while 选中数 keeps the host's 9 because it is not recounted from the entries.
  h.Script("window.selection", FakeAnswer::Text(R"({"窗口名称":"主窗口","选中数":9,"文件ID":[4,"x"]})"));
  // A 条数 of 0 lies below the smallest limit and is raised to 1. The host sees "0 1" (window 0,
  // limit 1), and the reply admits the change as requested 0, applied 1. The unknown field bogus
  // is no error either: it is null in the entry and named in 字段不认识.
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
  // An ASCII key sorts ahead of the Chinese ones, so the notice about the changed limit opens the
  // reply.
  EXPECT_EQ(out.rfind("{\"limit_clamped\"", 0), 0u) << out;
}

TEST_F(WindowOps, SelectItemsFillsTheHostsRequestRecordByteForByte) {
  testing::FakeHost& h = plugin_.host();
  h.Script("window.select", FakeAnswer::Text(R"({"操作":"追加","选中数":2})"));
  std::string out, err;
  // Each argument must land in its own field of the record: 跳到 "top" becomes jump=1, ID上限 becomes
  // idCap=10, and the numeric IDs 5 and 7 are sent as strings. No end row is given, so rowTo stays
  // -1. 滚动 false, 扩选 true and 聚焦列表 false together give flags=7.
  ASSERT_EQ(Call("select_items",
                 {{"窗口", WinJson("4294967299")}, {"操作", WinJson("\"追加\"")}, {"文件ID", WinJson("[5,7]")},
                  {"行", WinJson("3")}, {"步长", WinJson("-2")}, {"跳到", WinJson("\"top\"")},
                  {"滚动", WinJson("false")}, {"扩选", WinJson("true")}, {"聚焦列表", WinJson("false")},
                  {"ID上限", WinJson("10")}},
                 &out, &err),
            200)
      << err;
  EXPECT_EQ(out, R"({"操作":"追加","选中数":2})");
  EXPECT_EQ(ArgsOf("window.select"),
            std::vector<std::string>{"4294967299 size=56 op=追加 ids=[\"5\",\"7\"] paths=(null) row=3 rowTo=-1 "
                                     "step=-2 jump=1 flags=7 idCap=10"});
  h.ClearCalls();
  // When the host succeeds with an empty text, the reply is {"ok":true}, so the body is still
  // JSON. This call also pins the defaults: -1 for both rows, 0 for step, jump and flags, and 64
  // for idCap.
  h.Script("window.select", FakeAnswer::Text(""));
  ASSERT_EQ(Call("select_items", {{"操作", WinJson("\"全选\"")}}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"ok":true})");
  EXPECT_EQ(ArgsOf("window.select"), std::vector<std::string>{"0 size=56 op=全选 ids=(null) paths=(null) row=-1 "
                                                              "rowTo=-1 step=0 jump=0 flags=0 idCap=64"});
  // The first two rows are refused with 400 by the operation's own checks: an English word is not
  // accepted for 操作, and 替换 without IDs or paths has nothing to select. The third row leaves 操作
  // out, gets past the checks and reaches the host, whose -1 comes back as 503.
  struct Case {
    Args args;
    int status;
    const char* text;
  } cases[] = {
      {{{"操作", WinJson("\"replace\"")}, {"文件ID", WinJson("[1]")}}, 400, "操作 只认 替换|追加|移除|清空|全选|区间|移动|展开"},
      {{{"操作", WinJson("\"替换\"")}}, 400,
       "这个操作要给 文件ID 或 路径 (先 search_files 拿到身份; 行号只在当下这次结果里有效)"},
      {{{"路径", WinJson("[\"D:\\\\没有.txt\"]")}}, 503, "window.select: 参数非法"},
  };
  h.Script("window.select", FakeAnswer::Code(-1));
  for (const Case& c : cases) {
    EXPECT_EQ(Call("select_items", c.args, &out, &err), c.status);
    EXPECT_EQ(err, c.text);
  }
}

TEST_F(WindowOps, SetPreviewReadsItsWordsAndRetargetsThroughTheSelection) {
  testing::FakeHost& h = plugin_.host();
  h.Script("settings.set", FakeAnswer::Code(0));
  h.Script("window.select", FakeAnswer::Text("{}"));
  std::string out, err;
  // Both values are words that must be turned into settings: 关 becomes 预览 false, and "420px"
  // becomes the number 420 with its unit dropped. Both go to the host in a single settings.set
  // call.
  ASSERT_EQ(Call("set_preview", {{"打开", WinJson("\"关\"")}, {"宽度", WinJson("\"420px\"")}}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"ok":true,"做了":"已改预览开合/宽度; ","说明":"预览面板内容 = 当前选中项; 图片/文本/md/媒体/PDF 由宿主内置预览或接管插件负责"})");
  // The word no is not among those that switch the preview off, so window 9 is sent 预览 true. The
  // ID 0 counts as given, not as missing, and reaches window.select as ids=["0"].
  ASSERT_EQ(Call("set_preview", {{"窗口", WinJson("9")}, {"打开", WinJson("\"no\"")}, {"文件ID", WinJson("0")}}, &out, &err),
            200)
      << err;
  EXPECT_EQ(ArgsOf("settings.set"), (std::vector<std::string>{R"(0 {"预览":false,"预览宽度":420})", R"(9 {"预览":true})"}));
  EXPECT_EQ(ArgsOf("window.select"), std::vector<std::string>{"9 size=56 op=替换 ids=[\"0\"] paths=(null) row=-1 "
                                                              "rowTo=-1 step=0 jump=0 flags=0 idCap=64"});
  // The text of 做了 grows by one clause for each step taken, settings first and then the target.
  EXPECT_NE(out.find("已改预览开合/宽度; 预览目标已换成选中项; "), std::string::npos) << out;
  EXPECT_EQ(Call("set_preview", {}, &out, &err), 400);
  EXPECT_EQ(err, "要给 打开 / 宽度 / 路径|文件ID 之一");
  h.Script("window.select", FakeAnswer::Code(-5));
  // A target that the host won't select is answered with 400, not the 503 that host failures give
  // elsewhere, and the host's text follows a prefix of the operation's own.
  EXPECT_EQ(Call("set_preview", {{"路径", WinJson("\"D:\\\\x\"")}}, &out, &err), 400);
  EXPECT_EQ(err, "预览目标没选中: window.select: 目标不存在 (窗口已关/名字没找到)");
}

TEST_F(WindowOps, WindowCommandsMapTheirWordsAndCarryTheHostsTokens) {
  testing::FakeHost& h = plugin_.host();
  h.Script("window.cmd", FakeAnswer::Code(0));
  std::string out, err;
  // The Chinese words are aliases of the host's commands, and both the reply and the host get the
  // mapped one: 关闭 is sent as dismiss. Matching is by exact case, so "Show" in the next call is
  // refused although show is on the list.
  ASSERT_EQ(Call("window_command", {{"操作", WinJson("\"关闭\"")}, {"窗口", WinJson("3")}}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"ok":true,"窗口操作":"dismiss"})");
  EXPECT_EQ(ArgsOf("window.cmd"), std::vector<std::string>{"3 dismiss"});
  EXPECT_EQ(Call("window_command", {{"操作", WinJson("\"Show\"")}}, &out, &err), 400);
  EXPECT_EQ(err, "操作 只认 show|dismiss|hide|openSettings|refresh|back|forward|create|ensure|move");
  EXPECT_EQ(Call("window_command", {{"操作", WinJson("\"ensure\"")}}, &out, &err), 400);
  EXPECT_EQ(err, "取窗(ensure) 要给 名称 (按名复用存活窗 / 建持久档案窗)");
  // The new window's token comes back through the answer's out value beside the code 0.
  // 0x500000001 is 5 * 2^32 + 1 = 21474836481, so the reply has to carry more than 32 bits.
  FakeAnswer made = FakeAnswer::Code(0);
  made.out = 0x500000001LL;
  h.Script("window.ensure", made);
  ASSERT_EQ(Call("window_command", {{"操作", WinJson("\"取窗\"")}, {"名称", WinJson("\"AI 专用窗\"")}}, &out, &err), 200)
      << err;
  EXPECT_EQ(out.rfind(R"({"ok":true,"令牌":21474836481,"名称":"AI 专用窗","说明":)", 0), 0u) << out;
  // For create, -5 and -4 are turned into advice of the operation's own instead of the common code
  // texts: with a name, -5 means that no such profile exists, and -4 that the state forbids a new
  // window. Without 名称 the host gets a null name, not an empty one.
  h.Script("window.create", FakeAnswer::Code(-5));
  EXPECT_EQ(Call("window_command", {{"操作", WinJson("\"create\"")}, {"名称", WinJson("\"nope\"")}}, &out, &err), 503);
  EXPECT_EQ(err, "建窗: create 的 名称 只认已存在的档案名 (按档案开已有窗); 要新建命名持久窗请用 ensure + 名称, 不带名称的 "
                 "create = 新建空白窗");
  h.Script("window.create", FakeAnswer::Code(-4));
  EXPECT_EQ(Call("window_command", {{"操作", WinJson("\"新建\"")}}, &out, &err), 503);
  EXPECT_EQ(err, "建窗: 当前状态不允许 (索引扫描中不让建窗, 或已达 16 窗上限)");
  EXPECT_EQ(ArgsOf("window.create"), (std::vector<std::string>{"0 nope", "0 (null)"}));
  h.Script("window.move", FakeAnswer::Code(0));
  // Only x is given. The others must reach the host as marks for "not given": -1 for width and
  // height, but -2147483647 for y, since on Windows a small negative y is a real position on a
  // screen above the main one.
  ASSERT_EQ(Call("window_command", {{"操作", WinJson("\"move\"")}, {"x", WinJson("40")}}, &out, &err), 200) << err;
  EXPECT_EQ(out.rfind(R"({"ok":true,"屏幕像素":{"x":40,"y":-2147483647,"w":-1,"h":-1},)", 0), 0u) << out;
  EXPECT_EQ(ArgsOf("window.move"), std::vector<std::string>{"0 40 -2147483647 -1 -1"});
}

TEST_F(WindowOps, SortViewChecksTheColumnAndSortsThroughALink) {
  testing::FakeHost& h = plugin_.host();
  h.Script("url.run", FakeAnswer::Text(""));
  h.Script("settings.set", FakeAnswer::Code(0));
  std::string out, err;
  // The column is checked before anything is sent to the host: url.run holds exactly one entry
  // after the next call, so this refused one left no trace.
  EXPECT_EQ(Call("sort_view", {{"排序", WinJson("\"Size\"")}}, &out, &err), 400);
  EXPECT_EQ(err, "排序列不存在: Size (合法值现取 list_fields 的 可排序列, 如 文件名/文件大小/修改时间; 不收 SQL 英文列名)");
  // (this engine has no optional columns: 文件名 is sortable, 文件大小 not)
  ASSERT_EQ(Call("sort_view", {{"排序", WinJson("\"文件名\"")}}, &out, &err), 200) << err;
  // 方向 in the reply repeats what the caller gave, here nothing, while the link sent to the host
  // carries the default desc.
  EXPECT_EQ(out, R"({"ok":true,"视图":"","排序":"文件名","方向":"","可排序列":"名字看 list_fields 的 可排序列"})");
  EXPECT_EQ(ArgsOf("url.run"), std::vector<std::string>{"0 tolvar://search?sort=文件名&order=desc&force=all"});
  ASSERT_EQ(Call("sort_view", {{"视图", WinJson("\"large\"")}, {"窗口", WinJson("2")}}, &out, &err), 200) << err;
  EXPECT_EQ(ArgsOf("settings.set"), std::vector<std::string>{R"(2 {"视图":"large"})"});
  // A call that gives only 视图 goes through settings.set and must not send a sort link, so the
  // count of links stays at 1.
  EXPECT_EQ(ArgsOf("url.run").size(), 1u);
  // A given 方向 is checked even when no 排序 comes with it; a good 视图 does not excuse a bad
  // direction.
  EXPECT_EQ(Call("sort_view", {{"视图", WinJson("\"list\"")}, {"方向", WinJson("\"up\"")}}, &out, &err), 400);
  EXPECT_EQ(err, "方向 只认 asc|desc|升|降 (缺省 desc)");
  EXPECT_EQ(Call("sort_view", {}, &out, &err), 400);
  EXPECT_EQ(err, "要给 视图 (dense|list|details|medium|large) 或 排序 (列名)");
  h.Script("url.run", FakeAnswer::Code(-1));
  EXPECT_EQ(Call("sort_view", {{"排序", WinJson("\"文件名\"")}, {"方向", WinJson("\"升\"")}}, &out, &err), 503);
  EXPECT_EQ(err, "排序失败: 参数非法");
  EXPECT_EQ(ArgsOf("url.run").back(), "0 tolvar://search?sort=文件名&order=asc&force=all");
  // A failing code may come with a text. That text then is the whole error, without the 排序失败
  // prefix that a bare code gets in the case above.
  FakeAnswer refused = FakeAnswer::Text("排序被拒");
  refused.code = -1;
  h.Script("url.run", refused);
  EXPECT_EQ(Call("sort_view", {{"排序", WinJson("\"文件名\"")}}, &out, &err), 503);
  EXPECT_EQ(err, "排序被拒");
}

TEST_F(WindowOps, SetSearchReplacesOrAppendsAndSaysWhatItDid) {
  // The two modes use different host functions: replacing goes through search.chainSet and
  // appending through SetSearchText. Both record the window, the text, the mode and a final 1 or 0
  // for whether to run the search.
  testing::FakeHost& h = plugin_.host();
  h.Script("search.chainSet", FakeAnswer::Code(0));
  h.Script("SetSearchText", FakeAnswer::Code(0));
  std::string out, err;
  ASSERT_EQ(Call("set_search", {{"窗口", WinJson("4294967299")}, {"文字", WinJson("\"@分类:视频 报告\"")}}, &out, &err),
            200)
      << err;
  EXPECT_EQ(out.rfind(R"({"ok":true,"语义":"整链替换","文字":"@分类:视频 报告","模式":"","已执行":true,"说明":"链上旧胶囊已全部摘除;)", 0),
            0u)
      << out;
  // Only a mode: the chain is cleared and searched (an empty text is no text).
  ASSERT_EQ(Call("set_search", {{"模式", WinJson("\"regex\"")}}, &out, &err), 200) << err;
  EXPECT_NE(out.find("空搜索词 = 已取消之前的搜索"), std::string::npos) << out;
  // Clearing the box and cancelling the earlier search are separate things: with 执行 false the text
  // is gone but no new search ran, and the reply has to say so and tell how to finish.
  ASSERT_EQ(Call("set_search", {{"文字", WinJson("\"\"")}, {"执行", WinJson("false")}}, &out, &err), 200) << err;
  EXPECT_NE(out.find(R"("已执行":false,"说明":"搜索框已清空, 但 执行=false 没有重搜 —— 要取消之前的搜索请补 执行:true")"),
            std::string::npos)
      << out;
  // A text left out and an empty one reach the host alike, as null. Only the last call asked not
  // to run, so only its final number is 0.
  EXPECT_EQ(ArgsOf("search.chainSet"),
            (std::vector<std::string>{"4294967299 @分类:视频 报告 (null) 1", "0 (null) regex 1", "0 (null) (null) 0"}));
  ASSERT_EQ(Call("set_search", {{"文字", WinJson("\"报告\"")}, {"追加", WinJson("true")}}, &out, &err), 200) << err;
  EXPECT_EQ(out.rfind(R"({"ok":true,"语义":"追加","文字":"报告",)", 0), 0u) << out;
  EXPECT_EQ(ArgsOf("SetSearchText"), std::vector<std::string>{"0 报告 (null) 1"});
  // The order of the checks decides the message. Without text and mode, the general refusal comes
  // first, even with 追加 true. Once a mode is present that check passes, and appending then asks
  // for a text that isn't empty.
  struct Case {
    Args args;
    int status;
    const char* text;
  } cases[] = {
      {{{"追加", WinJson("true")}, {"模式", WinJson("\"regex\"")}}, 400,
       "追加模式要给非空 文字 (追加 = 往现链上打字; 清空/换一条用缺省的整链替换)"},
      {{{"追加", WinJson("true")}}, 400, "要给 文字 或 模式 (文字给空串 = 清空整链并重搜)"},
      {{}, 400, "要给 文字 或 模式 (文字给空串 = 清空整链并重搜)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call("set_search", c.args, &out, &err), c.status);
    EXPECT_EQ(err, c.text);
  }
  // A sentence the window read in part: the reply names the clauses left
  // as text, as the window's chain does; read whole, it says nothing of it.
  const char* sentence = "\"@一句话:大于1G的报告，还有很多\"";
  h.Script("hosted.chain", FakeAnswer::Text(R"({"一句话未读完":"还有很多","文本":"@一句话:大于1G的报告，还有很多"})"));
  ASSERT_EQ(Call("set_search", {{"文字", WinJson(sentence)}}, &out, &err), 200) << err;
  EXPECT_NE(out.find(R"("说明":"一句话太长, 只读了前一部分: 链上只有它的条件, 结果比整句要的宽;)"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with(R"(,"一句话未读完":"还有很多"})")) << out;
  // Appended, the same: the chain holds the sentence read in part.
  h.ScriptOnce("hosted.chain", {FakeAnswer::Text(R"({"文本":"@分类:视频"})")});
  ASSERT_EQ(Call("set_search", {{"文字", WinJson(sentence)}, {"追加", WinJson("true")}}, &out, &err), 200) << err;
  EXPECT_EQ(out.rfind(R"({"ok":true,"语义":"追加",)", 0), 0u) << out;
  EXPECT_NE(out.find(R"("说明":"一句话太长, 只读了前一部分: 链上只有它的条件, 结果比整句要的宽;)"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with(R"(,"一句话未读完":"还有很多"})")) << out;
  // A second sentence appended to a chain that holds one is refused before
  // anything is set: the chain's first sentence owns every capsule right of
  // it. Words, or a sentence token inside a word, are appended.
  const size_t setsBefore = ArgsOf("SetSearchText").size();
  // The second refused row uses the alias 人话 with a full-width ＠ and colon, after a word and a
  // space, and still counts as a sentence. The accepted rows each miss something a sentence token
  // needs: the bare @一句话 has no colon, a@一句话 has no word boundary before it, and @分类 is a token of
  // another kind.
  const struct {
    const char* text;
    int status;
  } seconds[] = {
      {"\"@一句话:大于1K的pdf\"", 409},
      {"\"报告 ＠人话：昨天的\"", 409},
      {"\"@自然语言[x]:昨天的\"", 200},  // plain words to the token parser
      {"\"@一句话\"", 200},
      {"\"a@一句话:昨天的\"", 200},
      {"\"@分类:视频\"", 200},
  };
  for (const auto& c : seconds) {
    EXPECT_EQ(Call("set_search", {{"文字", WinJson(c.text)}, {"追加", WinJson("true")}}, &out, &err), c.status)
        << c.text;
    if (c.status == 409) {
      EXPECT_EQ(err.rfind("链上已有一句话胶囊, 再追加一句不会拆成条件", 0), 0u) << err;
    }
  }
  // Four of the six texts are appended and add one call each; the two refused with 409 add none,
  // which proves that the refusal comes before the set.
  EXPECT_EQ(ArgsOf("SetSearchText").size(), setsBefore + 4);
  h.Script("hosted.chain", FakeAnswer::Text(R"({"文本":"@一句话:大于1G的报告"})"));
  ASSERT_EQ(Call("set_search", {{"文字", WinJson("\"@一句话:大于1G的报告\"")}}, &out, &err), 200) << err;
  EXPECT_EQ(out.find("一句话未读完"), std::string::npos) << out;
  EXPECT_NE(out.find("链上旧胶囊已全部摘除"), std::string::npos) << out;
  // The prefix tells which step failed: 置链失败 when the whole chain was to be replaced, 置词失败 when
  // text was to be appended.
  h.Script("search.chainSet", FakeAnswer::Code(-1));
  EXPECT_EQ(Call("set_search", {{"文字", WinJson("\"x\"")}, {"模式", WinJson("\"nope\"")}}, &out, &err), 503);
  EXPECT_EQ(err, "置链失败: 参数非法");
  h.Script("SetSearchText", FakeAnswer::Code(-5));
  EXPECT_EQ(Call("set_search", {{"文字", WinJson("\"x\"")}, {"追加", WinJson("true")}}, &out, &err), 503);
  EXPECT_EQ(err, "置词失败: 目标不存在 (窗口已关/名字没找到)");
}

// The reply is built from what the window holds after the set, as the
// host's chain names it: a sentence that failed, one not split, a token the
// chain lacks are refusals naming it; a scan that ran nothing says so. Two
// sentences in one text are refused before anything is set, in both modes.
TEST_F(WindowOps, SetSearchAnswersFromWhatTheWindowHoldsAfterItsJob) {
  testing::FakeHost& h = plugin_.host();
  h.Script("search.chainSet", FakeAnswer::Code(0));
  h.Script("SetSearchText", FakeAnswer::Code(0));
  // Rows four and five both report a missing @扩展名:pdf. On its own that is a refusal with 422, but
  // 扫描中 turns it into a 200 that says the search has not run. The last row lacks the same token
  // and passes too, because running was not asked for.
  const struct {
    const char* chain;  // the host's chain after the set
    bool run;
    int status;
    const char* says;   // the start of the reply's 说明, or a part of the refusal
  } rows[] = {
      {R"({"文本":"@一句话:大于1K的 @大小:大于1K @扩展名:pdf"})", true, 200, "链上旧胶囊"},
      {R"({"一句话失败":{"一句话":"大于1G的，作者是张三","代码":3,"子句":"作者","提示":"没有这一列: 作者"},"文本":"@一句话:大于1G的，作者是张三 @大小:大于1G"})",
       true, 422, "一句话没拆成条件 [代码 3] 没有这一列: 作者"},
      {R"({"一句话未拆":["大于1K的"],"文本":"@一句话:大于1K的 @扩展名:pdf"})", true, 422, "一句话没拆成条件: 大于1K的"},
      {R"({"链上没有":["@扩展名:pdf"],"文本":"@一句话:大于1K的 @大小:大于1K"})", true, 422, "链上没有: @扩展名:pdf"},
      {R"({"扫描中":true,"链上没有":["@扩展名:pdf"],"文本":"@一句话:大于1K的 @扩展名:pdf"})", true, 200, "索引正在扫描"},
      {R"({"链上没有":["@扩展名:pdf"],"文本":""})", false, 200, ""},  // not run: the text waits in the box
  };
  std::string out, err;
  for (const bool append : {false, true}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.chain) + (append ? " appended" : ""));
      // Appended, the first read is the chain before the set (a read is
      // two calls: the size, then the text).
      const FakeAnswer empty = FakeAnswer::Text(R"({"文本":""})"), after = FakeAnswer::Text(r.chain);
      // Queued answers are used up before the standing script. Appending reads the chain before
      // and after the set, so the two empty answers serve the first read and the two others the
      // second. Replacing does not look for an earlier sentence, so one standing answer will do.
      if (append) h.ScriptOnce("hosted.chain", {empty, empty, after, after});
      else h.Script("hosted.chain", FakeAnswer::Text(r.chain));
      const int status = Call("set_search",
                              {{"文字", WinJson("\"@一句话:大于1K的 @扩展名:pdf\"")},
                               {"追加", WinJson(append ? "true" : "false")}, {"执行", WinJson(r.run ? "true" : "false")}},
                              &out, &err);
      EXPECT_EQ(status, r.status) << r.chain << " / " << out << err;
      if (status == 200) {
        EXPECT_NE(out.find(std::string("\"说明\":\"") + r.says), std::string::npos) << out;
        // 已执行 has to tell what happened, not what was asked: the scanning row asks for a run and
        // must still answer false, and the last row answers false because it asked for none.
        const bool ran = r.run && std::string(r.says) != "索引正在扫描";
        EXPECT_NE(out.find(ran ? "\"已执行\":true" : "\"已执行\":false"), std::string::npos) << out;
      } else {
        EXPECT_EQ(err.rfind("搜索没有按文字要的执行: ", 0), 0u) << err;
        EXPECT_NE(err.find(r.says), std::string::npos) << err;
      }
    }
  }
  h.Script("hosted.chain", FakeAnswer::Text(R"({"文本":""})"));
  // The rows above did reach the host, so the counts are taken here and compared again after the
  // refusals. If both are unchanged, neither the replacing nor the appending path set anything.
  const size_t setsBefore = ArgsOf("SetSearchText").size(), chainsBefore = ArgsOf("search.chainSet").size();
  // The second text mixes two aliases with full-width and plain signs, so the count must go by the
  // kind of token and not by one spelling.
  for (const char* text : {"\"@一句话:大于1K的pdf @一句话:昨天修改的\"", "\"@人话：大于1K的 ＠自然语言:昨天的\""}) {
    for (const char* append : {"false", "true"}) {
      EXPECT_EQ(Call("set_search", {{"文字", WinJson(text)}, {"追加", WinJson(append)}}, &out, &err), 409) << text;
      EXPECT_EQ(err.rfind("文字里有两个一句话胶囊", 0), 0u) << err;
    }
  }
  // The host's own token reader counts the text's sentences (a token with
  // options in brackets is one).
  const std::string bracketed = "@一句话[正则]:大于1K的pdf @一句话:昨天修改的";
  // A name with brackets is plain words to the plug-in's own token parser, as the append test
  // above shows, so it is the host's count of 2 that gets this text refused. The host must be
  // handed the text unchanged to count it.
  h.Script("chain.sentences", FakeAnswer::Code(2));
  for (const char* append : {"false", "true"}) {
    EXPECT_EQ(Call("set_search", {{"文字", WinJson(("\"" + bracketed + "\"").c_str())}, {"追加", WinJson(append)}}, &out, &err),
              409) << append;
    EXPECT_EQ(err.rfind("文字里有两个一句话胶囊", 0), 0u) << err;
    EXPECT_EQ(ArgsOf("chain.sentences").back(), bracketed);
  }
  EXPECT_EQ(ArgsOf("SetSearchText").size(), setsBefore);
  EXPECT_EQ(ArgsOf("search.chainSet").size(), chainsBefore);
  h.Script("chain.sentences", FakeAnswer::Code(-4));
}

TEST_F(WindowOps, ToggleChipAndSetScopeReportTheHostsAnswer) {
  testing::FakeHost& h = plugin_.host();
  h.Script("hosted.toggle", FakeAnswer::Text(R"(["文档","视频"])"));
  std::string out, err;
  ASSERT_EQ(Call("toggle_chip", {{"档", WinJson("\"分类\"")}, {"值", WinJson("\"视频\"")}, {"增删", WinJson("\"加\"")}},
                 &out, &err),
            200)
      << err;
  EXPECT_EQ(out.rfind(R"({"ok":true,"档":"分类","增删":"加","现在的值":["文档","视频"],"说明":)", 0), 0u) << out;
  ASSERT_EQ(Call("toggle_chip", {{"档", WinJson("\"分类\"")}, {"增删", WinJson("\"查\"")}}, &out, &err), 200) << err;
  // The last number is the action: 加 is sent as 1 and 查 as 4. In the second entry two spaces stand
  // together because the missing 值 goes to the host as an empty string, not as null.
  EXPECT_EQ(ArgsOf("hosted.toggle"), (std::vector<std::string>{"0 分类 视频 1", "0 分类  4"}));
  // An empty answer on success becomes an empty array in 现在的值, so the member keeps its type.
  h.Script("hosted.toggle", FakeAnswer::Text(""));
  ASSERT_EQ(Call("toggle_chip", {{"档", WinJson("\"分类\"")}}, &out, &err), 200) << err;
  EXPECT_NE(out.find(R"("现在的值":[],)"), std::string::npos) << out;
  // 增删 is checked before 档: this call lacks 档 as well, yet the message is about the unknown word.
  // Case counts here, so "Add" matches nothing.
  EXPECT_EQ(Call("toggle_chip", {{"增删", WinJson("\"Add\"")}}, &out, &err), 400);
  EXPECT_EQ(err, "增删 只认 切换|加|去|替换|查");
  EXPECT_EQ(Call("toggle_chip", {}, &out, &err), 400);
  EXPECT_EQ(err, "要给 档 (如 分类/扩展名/路径/修改时间/大小/属性/排序)");
  h.Script("hosted.toggle", FakeAnswer::Code(-1));
  EXPECT_EQ(Call("toggle_chip", {{"档", WinJson("\"没有\"")}}, &out, &err), 503);
  EXPECT_EQ(err, "hosted.toggle: 参数非法 —— 这个档不存在 或 这个值在该档读不懂 (档与有效值见 list_fields)");

  h.Script("hosted.folders", FakeAnswer::Code(0));
  // The folders go to the host as one JSON array in a single call, and 目录数 counts its elements,
  // here 3.
  ASSERT_EQ(Call("set_scope", {{"目录", WinJson(R"(["C:\\a","C:\\b","C:\\c"])")}}, &out, &err), 200) << err;
  EXPECT_EQ(out.rfind(R"({"ok":true,"目录数":3,"说明":)", 0), 0u) << out;
  EXPECT_EQ(ArgsOf("hosted.folders"), std::vector<std::string>{R"(0 ["C:\\a","C:\\b","C:\\c"])"});
  h.Script("hosted.folders", FakeAnswer::Code(-5));
  EXPECT_EQ(Call("set_scope", {{"目录", WinJson(R"(["C:\\none"])")}}, &out, &err), 503);
  EXPECT_EQ(err, "hosted.folders: 目标不存在 (窗口已关/名字没找到) (一个都不存在的目录 = 不动链)");
  EXPECT_EQ(Call("set_scope", {{"目录", WinJson("[]")}}, &out, &err), 400);
  EXPECT_EQ(err, "要给 目录 (一组绝对路径)");
}

TEST_F(WindowOps, CatalogueListsAndTheManagerWindow) {
  testing::FakeHost& h = plugin_.host();
  h.Script("skins.list", FakeAnswer::Text(R"(["default","dark"])"));
  // One list that fails does not fail the other: 语言 is an empty array in a reply that is still
  // 200.
  h.Script("langs.list", FakeAnswer::Code(-3));
  std::string out, err;
  ASSERT_EQ(Call("list_catalog", {}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"皮肤":["default","dark"],"语言":[],"说明":"换肤/换语言用 set_settings (键 皮肤/语言), 名字必须取自这里"})");
  h.Script("market.window", FakeAnswer::Text(R"({"打开":false,"详情插件":""})"));
  // Asking for the state passes the host's object on and adds 说明. The next call leaves 操作 out,
  // which means open, and gets a built reply because the host's answer is empty.
  ASSERT_EQ(Call("market_window", {{"操作", WinJson("\"查\"")}}, &out, &err), 200) << err;
  EXPECT_EQ(out.rfind(R"({"打开":false,"详情插件":"","说明":"打开并带 标识)", 0), 0u) << out;
  h.Script("market.window", FakeAnswer::Text(""));
  ASSERT_EQ(Call("market_window", {}, &out, &err), 200) << err;
  EXPECT_EQ(out.rfind(R"({"ok":true,"操作":"open","说明":)", 0), 0u) << out;
  // The 标识 is still handed to the host when closing ("close x"), but the reply must not speak of
  // going to its details, which belongs to opening.
  ASSERT_EQ(Call("market_window", {{"操作", WinJson("\"关闭\"")}, {"标识", WinJson("\"x\"")}}, &out, &err), 200) << err;
  EXPECT_EQ(out.find("直达详情"), std::string::npos) << out;
  EXPECT_EQ(ArgsOf("market.window"), (std::vector<std::string>{"state (null)", "open (null)", "close x"}));
  EXPECT_EQ(Call("market_window", {{"操作", WinJson("\"Close\"")}}, &out, &err), 400);
  EXPECT_EQ(err, "操作 只认 打开(open)|关闭(close)|查(state)");
  // The same -5 reads differently by context: with a 标识 it means there is no such plug-in, and the
  // error names it; for a state call without one it keeps the common text.
  h.Script("market.window", FakeAnswer::Code(-5));
  EXPECT_EQ(Call("market_window", {{"标识", WinJson("\"nope\"")}}, &out, &err), 503);
  EXPECT_EQ(err, "没有这个插件: nope —— 先 list_plugins 现取, 别猜");
  EXPECT_EQ(Call("market_window", {{"操作", WinJson("\"state\"")}}, &out, &err), 503);
  EXPECT_EQ(err, "market.window: 目标不存在 (窗口已关/名字没找到)");
}

TEST_F(WindowOps, ToastSidebarMessagesAndLinks) {
  testing::FakeHost& h = plugin_.host();
  h.Script("ShowToast", FakeAnswer::Code(0));
  std::string out, err;
  // Case is ignored for 类型, and the reply gives the lower-case word. WARNING and 警告 both reach the
  // host as 2, while a missing type becomes info and is sent as 0.
  ASSERT_EQ(Call("show_toast", {{"文字", WinJson("\"完成\"")}, {"类型", WinJson("\"WARNING\"")}}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"ok":true,"类型":"warning","说明":"宿主右下角自绘那一条, 不抢焦点"})");
  ASSERT_EQ(Call("show_toast", {{"文字", WinJson("\"x\"")}, {"类型", WinJson("\"警告\"")}}, &out, &err), 200) << err;
  ASSERT_EQ(Call("show_toast", {{"文字", WinJson("\"y\"")}, {"窗口", WinJson("4294967299")}}, &out, &err), 200) << err;
  EXPECT_NE(out.find(R"("类型":"info")"), std::string::npos) << out;
  EXPECT_EQ(ArgsOf("ShowToast"), (std::vector<std::string>{"0 完成 2", "0 x 2", "4294967299 y 0"}));
  EXPECT_EQ(Call("show_toast", {}, &out, &err), 400);
  EXPECT_EQ(err, "要给 文字");
  // A long notice is clipped at a character boundary before the host lays it out.
  h.ClearCalls();
  std::string longText;
  for (int i = 0; i < 400000; ++i) longText += "长";
  ASSERT_EQ(Call("show_toast", {{"文字", picojson::value(longText)}}, &out, &err), 200) << err;
  EXPECT_NE(out.find(R"("文字截断":true)"), std::string::npos) << out;
  ASSERT_EQ(ArgsOf("ShowToast").size(), 1u);
  std::string sent = ArgsOf("ShowToast")[0];
  // Each 长 takes 3 bytes in UTF-8, so 4095 bytes are 1365 whole characters, and one byte more
  // would split the next. The ellipsis is added after the cut, and the final 0 is the type info.
  EXPECT_EQ(sent, "0 " + longText.substr(0, 4095) + "… 0");

  // Without 分组 the host gets [], an empty list. A 分组 given as a string that holds JSON is sent as
  // its content, not quoted a second time.
  h.Script("sidebar.set", FakeAnswer::Code(0));
  ASSERT_EQ(Call("set_sidebar", {}, &out, &err), 200) << err;
  ASSERT_EQ(Call("set_sidebar", {{"分组", WinJson(R"("[{\"标题\":\"a\"}]")")}}, &out, &err), 200) << err;
  EXPECT_EQ(ArgsOf("sidebar.set"), (std::vector<std::string>{"[]", R"([{"标题":"a"}])"}));
  h.Script("sidebar.set", FakeAnswer::Code(-1));
  EXPECT_EQ(Call("set_sidebar", {{"分组", WinJson("[1]")}}, &out, &err), 503);
  EXPECT_EQ(err.rfind("sidebar.set: 参数非法 (语法错/形状不对", 0), 0u) << err;

  // A reply goes in as a value only when it is one JSON value.
  struct Reply {
    FakeAnswer answer;
    const char* body;
  } replies[] = {
      {FakeAnswer::Text(R"({"echo":{}})"), R"({"ok":true,"回复":{"echo":{}}})"},
      {FakeAnswer::Text("hello"), R"({"ok":true,"回复":"hello"})"},
      {FakeAnswer::Text("{} trailing"), R"({"ok":true,"回复":"{} trailing"})"},
      {FakeAnswer::Text(""), R"({"ok":true,"回复":null})"},
      {FakeAnswer::Text("[" + std::string(1048576, '1')), nullptr},
  };
  for (const Reply& r : replies) {
    h.Script("msg.send", r.answer);
    ASSERT_EQ(Call("plugin_message", {{"目标", WinJson("\"echo\"")}, {"载荷", WinJson("{}")}}, &out, &err), 200) << err;
    if (r.body) {
      EXPECT_EQ(out, r.body);
    } else {
      picojson::value v = WinJson(out.c_str());
      ASSERT_TRUE(v.is<picojson::object>()) << out.substr(0, 80);
      EXPECT_TRUE(v.get("回复截断").get<bool>());
      EXPECT_EQ(v.get("回复").get<std::string>().size(), 1048576u);
    }
  }
  EXPECT_EQ(ArgsOf("msg.send")[0], "echo {}");
  h.Script("msg.broadcast", FakeAnswer::Code(0));
  // An empty 目标 sends the message to all through msg.broadcast. A string 载荷 arrives as its bare
  // content, hi, without the JSON quotes, while the object sent to echo arrived as {}.
  ASSERT_EQ(Call("plugin_message", {{"目标", WinJson("\"\"")}, {"载荷", WinJson("\"hi\"")}}, &out, &err), 200) << err;
  EXPECT_EQ(ArgsOf("msg.broadcast"), std::vector<std::string>{"hi"});
  EXPECT_EQ(Call("plugin_message", {{"目标", WinJson("\"echo\"")}}, &out, &err), 400);
  EXPECT_EQ(err, "给 目标 就要给 载荷");
  EXPECT_EQ(Call("plugin_message", {}, &out, &err), 400);
  EXPECT_EQ(err, "要给 载荷");
  h.Script("msg.send", FakeAnswer::Code(-1));
  EXPECT_EQ(Call("plugin_message", {{"目标", WinJson("\"x\"")}, {"载荷", WinJson("\"p\"")}}, &out, &err), 503);
  EXPECT_EQ(err, "msg.send: 参数非法 (对方未启用/未加载/没导出收信口)");

  h.Script("url.run", FakeAnswer::Text("ok"));
  ASSERT_EQ(Call("run_url", {{"命令", WinJson("\"search?q=*.log\"")}}, &out, &err), 200) << err;
  EXPECT_EQ(out.rfind(R"({"ok":true,"命令":"tolvar://search?q=*.log","回执":"ok",)", 0), 0u) << out;
  // A link's search text answers as set_search's: the window's chain read
  // back in the same job names what it lacks.
  h.Script("hosted.chain", FakeAnswer::Text(
      R"({"一句话失败":{"一句话":"大于1G的，作者是张三","代码":3,"子句":"作者","提示":"没有这一列: 作者"},"文本":"@一句话:大于1G的，作者是张三"})"));
  // The link itself ran, so the refusal is a 422 that keeps the host's receipt at its end; the
  // caller can tell that the command was carried out although the search is not what the text
  // asked for.
  EXPECT_EQ(Call("run_url", {{"命令", WinJson("\"search?q=%40%E4%B8%80%E5%8F%A5%E8%AF%9D%3A1\"")}}, &out, &err), 422);
  EXPECT_EQ(err.rfind("链接已执行, 但搜索没有按文字要的执行: 一句话没拆成条件 [代码 3] 没有这一列: 作者", 0), 0u) << err;
  EXPECT_NE(err.find("(回执: ok)"), std::string::npos) << err;
  // the link's keys read as the program reads them: any case, "qs", the last one given
  for (const char* link : {"search?qs=x", "search?Q=x", "search?sort=size&QS=x#top", "search?q=&q=x"}) {
    EXPECT_EQ(Call("run_url", {{"命令", WinJson((std::string("\"") + link + "\"").c_str())}}, &out, &err), 422) << link;
  }
  // The failing chain is still scripted, so a 200 shows that these links count as having no search
  // text: q is missing or empty, stands behind the # and so is no parameter, or is only the end of
  // another key. In the list above, q=&q=x is refused because its last q has a text.
  for (const char* link : {"search?sort=size", "search?q=", "search?x=1#q=x", "search?sq=x"}) {
    EXPECT_EQ(Call("run_url", {{"命令", WinJson((std::string("\"") + link + "\"").c_str())}}, &out, &err), 200) << link << err;
  }
  // during a scan the text is set but nothing ran
  h.Script("hosted.chain", FakeAnswer::Text(R"({"扫描中":true,"文本":"x"})"));
  ASSERT_EQ(Call("run_url", {{"命令", WinJson("\"search?qs=x\"")}}, &out, &err), 200) << err;
  EXPECT_NE(out.find(R"("已执行":false,"说明":"索引正在扫描)"), std::string::npos) << out;
  h.Script("hosted.chain", FakeAnswer::Text(
      R"({"一句话失败":{"一句话":"大于1G的，作者是张三","代码":3,"子句":"作者","提示":"没有这一列: 作者"},"文本":"@一句话:大于1G的，作者是张三"})"));
  h.Script("hosted.chain", FakeAnswer::Text(R"({"文本":"@一句话:1 @大小:1"})"));
  EXPECT_EQ(Call("run_url", {{"命令", WinJson("\"search?win=a&q=x\"")}}, &out, &err), 200) << err;
  // The receipt is cut to 1024 of its 1500 bytes; the closing quote right after them shows that
  // nothing more follows.
  h.Script("url.run", FakeAnswer::Text(std::string(1500, 'r')));
  ASSERT_EQ(Call("run_url", {{"命令", WinJson("\"tolvar:/x\"")}}, &out, &err), 200) << err;
  EXPECT_NE(out.find("\"回执\":\"" + std::string(1024, 'r') + "\""), std::string::npos);
  EXPECT_NE(ArgsOf("url.run").back().find("tolvar:/x"), std::string::npos);
  EXPECT_EQ(Call("run_url", {}, &out, &err), 400);
  EXPECT_EQ(err, "要给 命令 (形如 tolvar://search?q=…)");
  FakeAnswer refused = FakeAnswer::Text("插件调用不支持 run (要打开文件请走 open_item 或自己 ShellExecute)");
  // As with sorting, a text that comes with a failing code is used alone as the error. The bare -1
  // below falls back to the function's name and the code's text.
  refused.code = -1;
  h.Script("url.run", refused);
  EXPECT_EQ(Call("run_url", {{"命令", WinJson("\"tolvar://run?x\"")}}, &out, &err), 503);
  EXPECT_EQ(err, "插件调用不支持 run (要打开文件请走 open_item 或自己 ShellExecute)");
  h.Script("url.run", FakeAnswer::Code(-1));
  EXPECT_EQ(Call("run_url", {{"命令", WinJson("\"x\"")}}, &out, &err), 503);
  EXPECT_EQ(err, "url.run: 参数非法");
}

// Paths the host would look at (a link's props=, reveal= and scope=, and
// set_scope's folders) must be local drive paths: anything else is refused
// before the host is called.
// Replies echo what was sent: a stray byte in any text argument or member
// name comes back as U+FFFD, so every body is UTF-8 JSON.
TEST_F(WindowOps, StrayBytesInTextArgumentsComeBackAsReplacementCharacters) {
  testing::FakeHost& h = plugin_.host();
  h.Script("search.chainSet", FakeAnswer::Code(0));
  h.Script("ShowToast", FakeAnswer::Code(0));
  h.Script("url.run", FakeAnswer::Text("ok"));
  // 0xFF can never occur in UTF-8, and 0xC3 opens a two-byte sequence that "(" does not continue.
  // Each becomes one U+FFFD, and the a and the bracket around them must survive.
  const std::string stray = "a\xFF\xC3(";
  struct Case {
    const char* op;
    Args args;
    int status;
  } cases[] = {
      {"set_search", {{"文字", picojson::value(stray)}}, 200},
      {"run_url", {{"命令", picojson::value("focus?q=" + stray)}}, 200},
      {"show_toast", {{"文字", picojson::value(stray)}, {"类型", picojson::value(stray)}}, 200},
      {"get_stats", {{stray, picojson::value(std::string("1"))}}, 400},
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(Call(c.op, c.args, &out, &err), c.status) << c.op << " " << err;
    const std::string& text = c.status == 200 ? out : err;
    // Repairing a text that is already valid changes nothing, so equality here proves that the
    // whole reply is valid UTF-8.
    EXPECT_EQ(ValidUtf8(text), text) << c.op;
    EXPECT_NE(text.find("a\xEF\xBF\xBD\xEF\xBF\xBD("), std::string::npos) << c.op << " " << text;
  }
  // The host was handed valid text too.
  EXPECT_EQ(ArgsOf("search.chainSet").back(), "0 a\xEF\xBF\xBD\xEF\xBF\xBD( (null) 1");
  // Over MCP: a tool's error names the member as repaired.
  picojson::object arguments;
  arguments["b\xFE"] = picojson::value(std::string("1"));
  int status = 0;
  std::string reply = McpToolsCall(FindOpByName("get_stats"), arguments, &status);
  EXPECT_EQ(status, 400);
  EXPECT_EQ(ValidUtf8(reply), reply);
  EXPECT_NE(reply.find("unknown argument(s): b\xEF\xBF\xBD"), std::string::npos) << reply;
}

TEST_F(WindowOps, LinkAndScopePathsThatAreNoLocalDrivePathAreRefusedBeforeTheHost) {
  testing::FakeHost& h = plugin_.host();
  h.Script("url.run", FakeAnswer::Code(0));
  h.Script("hosted.folders", FakeAnswer::Code(0));
  // Three ways to name another machine: a UNC path with backslashes, the same with forward
  // slashes, and the \\?\UNC form.
  const char* const kFar[] = {R"(\\host\x)", "//host/x", R"(\\?\UNC\host\x)"};
  // Percent-encodes only the two kinds of slash and leaves other characters as they are, so
  // \\host\x becomes %5C%5Chost%5Cx.
  auto encoded = [](const std::string& p) {
    std::string e;
    for (char c : p) e += c == '\\' ? std::string("%5C") : c == '/' ? std::string("%2F") : std::string(1, c);
    return e;
  };
  std::string out, err;
  for (const char* remote : kFar) {
    // The path is hidden in different ways: raw or encoded, under a key in capitals, behind an
    // encoded tab and before a fragment, and for scope as a bare path, as a JSON array of strings
    // and as an array of objects with the path in p. Checking must therefore follow decoding.
    const std::string commands[] = {
        std::string("focus?props=") + remote,
        "focus?reveal=" + encoded(remote),
        "search?q=a&REVEAL=%09" + encoded(remote) + "#x",
        "search?scope=" + encoded(remote),
        "search?scope=" + encoded(picojson::value(picojson::array{picojson::value(std::string(remote))}).serialize()),
        "search?scope=" + encoded(R"([{"p":")" + std::string(remote) + R"(","rec":true}])"),
    };
    for (const std::string& command : commands) {
      h.ClearCalls();
      EXPECT_EQ(Call("run_url", {{"命令", picojson::value(command)}}, &out, &err), 400) << command;
      EXPECT_EQ(err.find("命令 的 "), 0u) << command << " " << err;
      EXPECT_NE(err.find("= 要给本机盘符路径 (如 D:\\资料), 不收 UNC/"), std::string::npos) << err;
      EXPECT_TRUE(ArgsOf("url.run").empty()) << command;
    }
    h.ClearCalls();
    // One remote folder refuses the whole list, although C:\a before it is fine; the host must not
    // be given the good half.
    picojson::array folders{picojson::value(std::string("C:\\a")), picojson::value(std::string(remote))};
    EXPECT_EQ(Call("set_scope", {{"目录", picojson::value(folders)}}, &out, &err), 400) << remote;
    EXPECT_EQ(err, std::string("目录 要给本机盘符路径 (如 D:\\资料), 不收 UNC/\\\\?\\/\\\\.\\ 路径: ") + remote);
    EXPECT_TRUE(ArgsOf("hosted.folders").empty()) << remote;
  }
  // Local drive paths go through.
  h.ClearCalls();
  // A drive path may use forward slashes. The last link passes although its text looks like a UNC
  // path, because q is search text and not a path.
  for (const char* command : {"focus?props=C%3A%5Cx.txt", "focus?reveal=D:/x", "search?scope=%5B%22C%3A%5C%5Ca%22%5D",
                              "search?q=%5C%5Chost"}) {
    EXPECT_EQ(Call("run_url", {{"命令", picojson::value(std::string(command))}}, &out, &err), 200) << command << err;
  }
  EXPECT_EQ(ArgsOf("url.run").size(), 4u);
}

TEST_F(WindowOps, SettingsReadWriteAndTheSettingsWindow) {
  testing::FakeHost& h = plugin_.host();
  h.Script("settings.get", FakeAnswer::Text(R"({"窗口名称":"主窗口","视图":"list"})"));
  // The global settings are optional in the reply: when their read fails, 闸门 follows 每窗设置 directly
  // and 全局设置 is left out. A failing read of the window's own settings, further down, gives 503.
  h.Script("settings.global.get", FakeAnswer::Code(-4));
  std::string out, err;
  ASSERT_EQ(Call("get_settings", {}, &out, &err), 200) << err;
  EXPECT_EQ(out.rfind(R"({"每窗设置":{"窗口名称":"主窗口","视图":"list"},"闸门":{"界面操作":true,)", 0), 0u) << out;
  h.Script("settings.global.get", FakeAnswer::Text(R"({"双击Ctrl目标":"主窗"})"));
  ASSERT_EQ(Call("get_settings", {{"窗口", WinJson("7")}}, &out, &err), 200) << err;
  EXPECT_NE(out.find(R"(,"全局设置":{"双击Ctrl目标":"主窗"},"闸门":)"), std::string::npos) << out;
  h.Script("settings.get", FakeAnswer::Code(-5));
  EXPECT_EQ(Call("get_settings", {{"窗口", WinJson("9")}}, &out, &err), 503);
  EXPECT_EQ(err, "settings.get: 目标不存在 (窗口已关/名字没找到)");

  h.Script("settings.set", FakeAnswer::Code(-1));
  EXPECT_EQ(Call("set_settings", {{"设置", WinJson("{}")}}, &out, &err), 503);
  EXPECT_EQ(err, "settings.set: 参数非法 (一个未知键 = 整批拒绝, 不落半套)");
  h.Script("settings.global.set", FakeAnswer::Code(0));
  ASSERT_EQ(Call("set_settings", {{"全局", WinJson(R"({"绘制引擎":"gdi"})")}}, &out, &err), 200) << err;
  EXPECT_EQ(out.rfind(R"({"ok":true,"设置":{},"全局":{"绘制引擎":"gdi"},"说明":)", 0), 0u) << out;
  // The only entry stems from the call before, which gave an explicit empty object. The call with
  // only 全局 shows 设置 as {} in its reply but sends no settings.set, whose scripted -1 would have
  // failed it.
  EXPECT_EQ(ArgsOf("settings.set"), std::vector<std::string>{"0 {}"});
  EXPECT_EQ(Call("set_settings", {}, &out, &err), 400);
  EXPECT_EQ(err, "要给 设置 (每窗) 或 全局");

  h.Script("settings.window", FakeAnswer::Text(""));
  // Changing the page without naming one is let through: the host gets null and the reply an empty
  // 页. The reply to closing has no 页 at all.
  ASSERT_EQ(Call("settings_window", {{"操作", WinJson("\"切页\"")}}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"ok":true,"操作":"page","页":""})");
  ASSERT_EQ(Call("settings_window", {{"操作", WinJson("\"关闭\"")}}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"ok":true,"操作":"close"})");
  EXPECT_EQ(ArgsOf("settings.window"), (std::vector<std::string>{"page (null)", "close (null)"}));
  h.Script("settings.window", FakeAnswer::Text(R"({"打开":true,"页":"外观","下标":2})"));
  ASSERT_EQ(Call("settings_window", {{"操作", WinJson("\"查\"")}}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"打开":true,"页":"外观","下标":2})");
  EXPECT_EQ(Call("settings_window", {{"操作", WinJson("\"Open\"")}}, &out, &err), 400);
  EXPECT_EQ(err, "操作 只认 打开(open)|切页(page)|关闭(close)|查(state)|页名(pages)");
  h.Script("settings.window", FakeAnswer::Code(-1));
  // No 操作 is given here, yet the -1 is read as an unknown page name, because a 页 came with the
  // call, and the error names it.
  EXPECT_EQ(Call("settings_window", {{"页", WinJson("\"没有\"")}}, &out, &err), 503);
  EXPECT_EQ(err, "设置页名未识别: 没有 —— 先调 操作=页名 现取可用名, 别猜");
}

TEST_F(WindowOps, ModesAreListedAddedAppliedAndRemoved) {
  testing::FakeHost& h = plugin_.host();
  h.Script("modes.list", FakeAnswer::Text(""));
  std::string out, err;
  ASSERT_EQ(Call("list_modes", {}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"模式":[],"说明":"标识 = modes_manage 的 标识 参数; 来源 用户|插件:<id>"})");
  h.Script("modes.add", FakeAnswer::Text(R"({"标识":"p:agentgate:1"})"));
  // 名称 and 模板 are made into a definition whose type defaults to wildcard.
  ASSERT_EQ(Call("modes_manage", {{"操作", WinJson("\"添加\"")}, {"名称", WinJson("\"大文件\"")}, {"模板", WinJson("\"size:>1g\"")}},
                 &out, &err),
            200)
      << err;
  EXPECT_EQ(out, R"({"ok":true,"标识":"p:agentgate:1"})");
  ASSERT_EQ(Call("modes_manage", {{"操作", WinJson("\"add\"")}, {"定义", WinJson(R"({"名称":"x","类型":"sql","模板":"SELECT 1"})")}},
                 &out, &err),
            200)
      << err;
  // The built definition keeps the order 名称, 类型, 模板. The one given as 定义 was parsed and written
  // out again, so its keys come in byte order and 模板 moves ahead of 类型.
  EXPECT_EQ(ArgsOf("modes.add"), (std::vector<std::string>{R"(0 {"名称":"大文件","类型":"wildcard","模板":"size:>1g"})",
                                                           R"(0 {"名称":"x","模板":"SELECT 1","类型":"sql"})"}));
  EXPECT_EQ(Call("modes_manage", {{"操作", WinJson("\"add\"")}, {"名称", WinJson("\"x\"")}}, &out, &err), 400);
  EXPECT_EQ(err, "加模式要给 名称 与 模板 (或直接给 定义 JSON)");
  h.Script("modes.apply", FakeAnswer::Code(0));
  ASSERT_EQ(Call("modes_manage", {{"操作", WinJson("\"执行\"")}, {"标识", WinJson("\"p:agentgate:1\"")}, {"窗口", WinJson("3")}},
                 &out, &err),
            200)
      << err;
  // The entry holds the window, the 标识 and a last argument that is null because this call gave
  // nothing for it.
  EXPECT_EQ(ArgsOf("modes.apply"), std::vector<std::string>{"3 p:agentgate:1 (null)"});
  EXPECT_EQ(Call("modes_manage", {{"操作", WinJson("\"apply\"")}}, &out, &err), 400);
  EXPECT_EQ(err, "执行模式要给 标识 (看 list_modes)");
  h.Script("modes.remove", FakeAnswer::Code(-5));
  EXPECT_EQ(Call("modes_manage", {{"操作", WinJson("\"删除\"")}, {"标识", WinJson("\"u:1\"")}}, &out, &err), 503);
  EXPECT_EQ(err, "modes.remove: 目标不存在 (窗口已关/名字没找到) (只能删本插件自己 add 的运行时模式)");
  // Listing belongs to list_modes; here 列出 is a word like any other unknown one and is refused
  // before the host is called.
  EXPECT_EQ(Call("modes_manage", {{"操作", WinJson("\"列出\"")}}, &out, &err), 400);
  EXPECT_EQ(err, "操作 只认 add|remove|apply");
}

}  // namespace
}  // namespace agentgate
