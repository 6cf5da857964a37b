// The named-pipe server of the real ipccompat.dll in the test host, spoken
// to by a separate client process (dzipc_client in its pipe mode) over the
// real pipes: commands, framing, searches, limits, the switch and the run
// counts kept in the plug-in's data folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "plugins/ipccompat/tests/ipc_driver.h"

namespace {

using namespace ipctest;
using testing::HasSubstr;
using testing::Not;

// The host with the fixture's engine over P: (size, modification time and
// attributes stored) and a configuration.
std::string EngineScript(const std::string& config, const std::string& more = "") {
  return "{\"loop\":true,\"engine\":{\"fields\":[\"文件大小\",\"修改时间\",\"文件属性\"],\"drives\":\"[\\\"P:\\\"]\"},"
         "\"extensions\":{\"config.get\":{\"text\":\"" + Esc(config) + "\"}" + more + "}}";
}

std::string ConfigCommand(const std::string& config) {
  return "{\"host\":\"script\",\"extensions\":{\"config.get\":{\"text\":\"" + Esc(config) + "\"}}}";
}

std::string Le32(uint32_t v) { return Hex32(v); }

std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::wstring DataFolder() { return TestProgramDir() + L"\\plugins\\ipccompat\\data"; }
std::wstring RunCountFile() { return DataFolder() + L"\\运行次数"; }

// An environment switch of the plug-in for one test.
class Switch {
 public:
  Switch(const wchar_t* name, const wchar_t* value) : name_(name) { SetEnvironmentVariableW(name, value); }
  ~Switch() { SetEnvironmentVariableW(name_, nullptr); }

 private:
  const wchar_t* name_;
};

TEST(Pipe, CommandsAnswerTheirTable) {
  DeleteFileW(RunCountFile().c_str());
  Host host(EngineScript("{\"上报版本\":\"1.4\"}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  struct Case {
    std::string request;  // client line after "pipe-…" on connection 1
    const char* answer;   // "code size hex"
  } cases[] = {
      {"pipe-msg 1 0 -", "200 4 01000000"},
      {"pipe-msg 1 1 -", "200 4 01000000"},
      {"pipe-msg 1 2 -", "200 4 04000000"},
      {"pipe-msg 1 3 -", "200 4 01000000"},
      {"pipe-msg 1 4 -", "200 4 00040000"},
      {"pipe-msg 1 5 -", "200 4 02000000"},
      {"pipe-text 1 6 Size", "200 4 02000000"},
      {"pipe-text 1 6 size ", "200 4 02000000"},
      {"pipe-text 1 6 date_modified", "200 4 05000000"},
      {"pipe-text 1 6 Date-Modified", "200 4 05000000"},
      {"pipe-text 1 6 ", "404 0 "},
      {"pipe-msg 1 8 -", "200 4 01000000"},
      {"pipe-msg 1 9 " + Le32(0), "200 4 01000000"},
      {"pipe-msg 1 9 " + Le32(2), "200 4 01000000"},   // size stored
      {"pipe-msg 1 9 " + Le32(6), "200 4 00000000"},   // creation time not stored
      {"pipe-msg 1 9 " + Le32(13), "200 4 00000000"},  // unknown
      {"pipe-msg 1 10 " + Le32(48), "200 4 00000000"},
      {"pipe-msg 1 10 " + Le32(5), "200 4 01000000"},
      {"pipe-msg 1 10 " + Le32(7), "200 4 00000000"},  // access time not stored
      {"pipe-msg 1 9 000000", "400 0 "},
      {"pipe-msg 1 11 " + Le32(5), "200 13 44617465204d6f646966696564"},
      {"pipe-msg 1 12 " + Le32(240) + "ffff", "200 8 46696c656e616d65"},
      {"pipe-msg 1 11 " + Le32(999), "404 0 "},
      {"pipe-msg 1 13 " + Le32(5), "200 4 02000000"},
      {"pipe-msg 1 13 " + Le32(999), "404 0 "},
      {"pipe-msg 1 25 " + Le32(8), "200 4 01000000"},
      {"pipe-msg 1 25 " + Le32(0), "200 4 00000000"},
      {"pipe-msg 1 26 " + Le32(6), "200 4 01000000"},
      {"pipe-msg 1 26 " + Le32(8), "200 4 00000000"},
      {"pipe-msg 1 27 " + Le32(999), "200 4 00000000"},
      {"pipe-msg 1 27 " + Le32(12), "200 4 60000000"},
      {"pipe-msg 1 27 " + Le32(240), "200 4 a4010000"},
      {"pipe-msg 1 27 " + Le32(0), "200 4 40010000"},
      {"pipe-msg 1 14 -", "200 4 00000000"},
      {"pipe-msg 1 14 -", "200 4 00000000"},
      {"pipe-msg 1 16 000000", "400 0 "},
      {"pipe-text 1 17 x", "200 4 01000000"},
      {"pipe-text 1 17 X", "200 4 02000000"},
      {"pipe-text 1 15 x", "200 4 02000000"},
      {"pipe-text 1 15 y", "200 4 00000000"},
      {"pipe-msg 1 16 " + HexBytes("y").substr(0, 2) + Le32(7), "200 0 "},
      {"pipe-text 1 15 y", "200 4 07000000"},
      {"pipe-msg 1 18 -", "501 0 "},
      {"pipe-msg 1 24 -", "501 0 "},
      {"pipe-msg 1 28 -", "501 0 "},
      {"pipe-msg 1 7 -", "400 4 00000000"},  // an empty search request
      {"pipe-msg 1 0 -", "200 4 01000000"},
  };
  std::string script = "pipe-open 1\n";
  std::string expected = "pipe-open 1 ok\n";
  for (const Case& c : cases) {
    std::string request = c.request;
    if (request.size() > 2 && request.compare(request.size() - 2, 2, " -") == 0) request.resize(request.size() - 1);
    script += request + "\npipe-read 1\n";
    expected += std::string("pipe 1 -> ") + c.answer + "\n";
  }
  const std::vector<std::string> got = Lines(Client(script));
  const std::vector<std::string> want = Lines(expected + "created 0\n");
  ASSERT_EQ(got.size(), want.size()) << testing::PrintToString(got);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << (i ? cases[i - 1].request : "open");
  // Without 记录运行次数 the run-count commands answer 0 and change nothing.
  ASSERT_TRUE(host.Command(ConfigCommand("{\"记录运行次数\":\"0\"}")));
  EXPECT_EQ(Client("pipe-open 1\npipe-text 1 15 x\npipe-read 1\npipe-text 1 17 x\npipe-read 1\n"),
            "pipe-open 1 ok\npipe 1 -> 200 4 00000000\npipe 1 -> 200 4 00000000\ncreated 0\n");
}

TEST(Pipe, HostileFramesAreAnsweredAndOnlyAnOversizedPayloadClosesTheConnection) {
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  const std::string mib(2 * 1048576, '0');
  EXPECT_EQ(Client("pipe-open 1\npipe-raw 1 0000000000000000\npipe-read 1\n"
                   "pipe-msg 1 0 " + mib + "\npipe-read 1\n"
                   "pipe-raw 1 0000000001001000\npipe-read 1\npipe-read 1 2000\n"),
            "pipe-open 1 ok\npipe 1 -> 200 4 01000000\npipe 1 -> 200 4 01000000\n"
            "pipe 1 -> 400 4 00000000\npipe 1 closed\ncreated 0\n");

  // Malformed searches: 400 with four zero bytes, the reason logged, and the
  // same connection answers the next command.
  const std::string head = Le32(0) + "01" + "61";  // flags 0, text "a"
  const std::string counts = Le32(0) + Le32(10);
  std::string sorts65 = "41", sorts64 = "40";
  for (int i = 0; i < 65; ++i) sorts65 += Le32(0) + Le32(0);
  for (int i = 0; i < 64; ++i) sorts64 += Le32(0) + Le32(0);
  std::string props4097 = "ff020f";  // packed 4097: FF, then 3842
  for (int i = 0; i < 4097; ++i) props4097 += Le32(0) + Le32(0);
  struct Case {
    std::string payload;
    const char* reason;  // null: accepted
  } cases[] = {
      {Le32(0) + "ff", "搜索串长度越界"},
      {Le32(0) + "05" + "6162", "搜索串超出请求边界"},
      {head + counts + sorts65 + "00", "排序项数量越界"},
      {head + counts + sorts64 + "00", nullptr},
      {head + counts + "02" + Le32(0) + Le32(0), "属性请求数量越界"},  // a truncated sort list
      {head + counts + "00" + props4097, "属性请求数量越界"},
      {head + counts + "00" + "02" + Le32(0) + Le32(0) + Le32(1), "请求在边界内读不完"},
      {head + counts + "00" + "00" + "00", "请求尾部有多余字节"},
      {head + counts + "00" + "01" + Le32(13) + Le32(0), "不支持的属性号 13"},
      {head + counts + "01" + Le32(13) + Le32(0) + "00", "不支持的排序属性 13"},
      {head + counts + "01" + Le32(48) + Le32(0) + "00", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason ? c.reason : "accepted");
    const std::vector<std::string> out =
        Lines(Client("pipe-open 1\npipe-msg 1 7 " + c.payload + "\npipe-read 1\npipe-msg 1 0\npipe-read 1\n"));
    ASSERT_EQ(out.size(), 4u);
    if (c.reason) {
      EXPECT_EQ(out[1], "pipe 1 -> 400 4 00000000");
      EXPECT_TRUE(host.WaitFor(std::string("IPC3 搜索请求读不懂: ") + c.reason + "\"")) << c.reason;
    } else {
      EXPECT_THAT(out[1], testing::StartsWith("pipe 1 -> 200 "));
    }
    EXPECT_EQ(out[2], "pipe 1 -> 200 4 01000000");
  }
}

// The searches, byte for byte: the fixture P: holds 文档\报告.txt (12+ bytes),
// Docs\Report.txt and Docs\notes.md with pinned times.
TEST(Pipe, SearchRepliesByteForByte) {
  Host host(EngineScript("{\"名称序改按评分\":\"0\"}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  const std::string props = "0:0,2:1,5:1,8:0,267:0,322:0,280:0,160:0,10:0";
  struct Case {
    const char* golden;
    std::string request;
  } cases[] = {
      // Name sort, nine properties; reply flags lose 0x200/0x400/0x800, gain 0x2000.
      {"pipe-search-properties", "pipe-search 1 7 0x0E00 0 100 0:0 " + props + " report"},
      // No property asked: Name, Path and Filename; a 32-bit count of all ones.
      {"pipe-search-default-properties", "pipe-search 1 7 0 0 0xFFFFFFFF 0:1 - *.txt"},
      // 64-bit counts, offset 1, a count of all ones, sort by size descending.
      {"pipe-search-64-bit", "pipe-search 1 7 0x4000 1 0xFFFFFFFFFFFFFFFF 2:1 48:0,154:0,348:0,2:0 *.txt|*.md"},
      // Highlight and format bits: texts.
      {"pipe-search-highlight", "pipe-search 1 7 0 0 10 - 0:2,1:3,240:2,8:1,48:1 notes"},
      // A query the engine refuses: the empty list with its properties.
      {"pipe-search-failed", "pipe-search 1 7 0 3 10 - 0:0 regex:(("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    ExpectGolden(c.golden, Client("pipe-open 1\n" + c.request + "\npipe-read 1\n"));
  }
}

// A file-type table without the folder entry: the category counts cannot
// tell how many hits are folders, so a search with hits gets 500 and an
// empty body rather than a made-up count; the connection goes on, and a
// search without hits (nothing to count) is answered.
TEST(Pipe, CategoryCountsWithoutTheFolderEntryAnswer500) {
  const std::string filters = "[{\"名称\":\"全部\",\"类型\":0},{\"名称\":\"文本\",\"类型\":1,\"后缀\":\"txt,md\"}]";
  Host host("{\"loop\":true,\"engine\":{\"fields\":[\"文件大小\"],\"drives\":\"[\\\"P:\\\"]\",\"filters\":\"" +
            Esc(filters) + "\"},\"extensions\":{\"config.get\":{\"text\":\"{}\"}}}");
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  ASSERT_THAT(host.Out(), HasSubstr("engine filters=1"));
  EXPECT_EQ(Client("pipe-open 1\npipe-search 1 7 0 0 10 - 0:0 *.txt\npipe-read 1\npipe-msg 1 0\npipe-read 1\n"),
            "pipe-open 1 ok\npipe 1 -> 500 0 \npipe 1 -> 200 4 01000000\ncreated 0\n");
  EXPECT_TRUE(host.WaitFor("IPC3: 分类统计缺少「文件夹」项, 本次搜索回 500"));
  EXPECT_THAT(Diag(), HasSubstr("状态(IPC3): 分类统计没给出目录数, 拒绝回一个假装正确的计数\n"));
  const std::vector<std::string> none = Lines(Client("pipe-open 1\npipe-search 1 7 0 0 10 - 0:0 nothing-is-named-so\npipe-read 1\n"));
  ASSERT_EQ(none.size(), 3u);
  EXPECT_THAT(none[1], testing::StartsWith("pipe 1 -> 200 "));
}

TEST(Pipe, GetResultsAndSortAfterASearchReuseItsResult) {
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  const std::string out = Client(
      "pipe-open 1\npipe-search 1 7 0 0 1 - 0:0 *.txt\npipe-read 1\n"
      "pipe-search 1 22 0 1 1 - 0:0 *.txt\npipe-read 1\n");
  const std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 4u) << out;
  EXPECT_THAT(Diag(), HasSubstr("状态: 命令 22 与上一轮是同一条查询且顺序处置一致, 直接复用已物化的结果集 (未再提交引擎)\n"));
  EXPECT_THAT(Diag(), HasSubstr("复用上一轮="));
  EXPECT_THAT(Diag(), Not(HasSubstr(" + 搜索=")));
  // Page 2 is the other .txt.
  EXPECT_NE(lines[1], lines[2]);
  // A window query in between runs another search: the next page searches again.
  Client("copy 18 " + Query2(0x31, 0, 0, 10, 1, 1, HexWide(L"notes")) + "\nreplies 1 20000\n");
  Client("pipe-open 1\npipe-search 1 22 0 1 1 - 0:0 *.txt\npipe-read 1\n");
  EXPECT_THAT(Diag(), Not(HasSubstr("直接复用已物化的结果集")));
  EXPECT_THAT(Diag(), HasSubstr(" + 搜索="));
  // A sort on another field cannot reuse the size-ordered set.
  const std::string sorted =
      Client("pipe-open 1\npipe-search 1 7 0 0 1 2:0 0:0 *.txt\npipe-read 1\npipe-search 1 23 0 0 1 0:0 0:0 *.txt\npipe-read 1\n");
  EXPECT_EQ(Lines(sorted).size(), 4u) << sorted;
  EXPECT_THAT(Diag(), HasSubstr("状态: 目标序与上一轮物化时不同 (文件大小/升 → 文件名/升), 不能复用, 这一轮重新搜索\n"));
}

TEST(Pipe, SixteenClientsAreServedTheSeventeenthTakesTheIdlestPlaceAndTheSwitchClosesAndReopens) {
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  // Sixteen connect and are answered (so all sixteen are live); the 17th is
  // served in the place of the one idle longest (the first), which ends.
  std::string script;
  for (int i = 1; i <= 16; ++i)
    script += "pipe-open " + std::to_string(i) + "\npipe-msg " + std::to_string(i) + " 0\npipe-read " + std::to_string(i) +
              " 3000\n";
  script += "pipe-open 17\npipe-msg 17 0\npipe-read 17 3000\npipe-read 1 3000\n";
  for (int i = 1; i <= 17; ++i) script += "pipe-close " + std::to_string(i) + "\n";
  const std::string out = Client(script + "pump 500\npipe-open 18\npipe-msg 18 0\npipe-read 18\n");
  size_t served = 0;
  for (int i = 1; i <= 16; ++i)
    if (out.find("pipe " + std::to_string(i) + " -> 200 4 01000000\n") != std::string::npos) ++served;
  EXPECT_EQ(served, 16u) << out;
  EXPECT_THAT(out, HasSubstr("pipe-open 17 ok\npipe 17 -> 200 4 01000000\npipe 1 closed\n")) << out;
  // Once the sixteen are gone a new client is served again.
  EXPECT_THAT(out, HasSubstr("pipe 18 -> 200 4 01000000\n"));

  // The switch: live connections end, no instance listens; on again with
  // svc-restart it listens at once.
  ASSERT_TRUE(host.Command(ConfigCommand("{}")));
  const std::string held = "pipe-open 1\npipe-msg 1 0\npipe-read 1\n";
  std::thread off([&host] {
    Sleep(1000);
    host.Command(ConfigCommand("{\"启用命名管道服务\":\"0\"}"));
  });
  EXPECT_EQ(Client(held + "pipe-read 1 8000\n"), "pipe-open 1 ok\npipe 1 -> 200 4 01000000\npipe 1 closed\ncreated 0\n");
  off.join();
  // The closed gate keeps the name and sends a client away.
  EXPECT_EQ(Client("pipe-open 1\npipe-read 1 3000\n"), "pipe-open 1 ok\npipe 1 closed\ncreated 0\n");
  ASSERT_TRUE(host.Command(ConfigCommand("{\"启用命名管道服务\":\"1\"}")));
  ASSERT_TRUE(host.Command("{\"export\":\"OnCommand\",\"command\":\"svc-restart\"}"));
  EXPECT_EQ(Client(held), "pipe-open 1 ok\npipe 1 -> 200 4 01000000\ncreated 0\n");
}

TEST(Pipe, BothNamesListenAndWithoutASessionIdOnlyThePlainOne) {
  {
    Host host(EngineScript("{}"));
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    EXPECT_EQ(Client("pipe-open 1 session\npipe-msg 1 0\npipe-read 1\npipe-open 2\npipe-msg 2 0\npipe-read 2\n"),
              "pipe-open 1 ok\npipe 1 -> 200 4 01000000\npipe-open 2 ok\npipe 2 -> 200 4 01000000\ncreated 0\n");
    ASSERT_TRUE(host.Command("{\"export\":\"OnCommand\",\"command\":\"svc-status\"}"));
    EXPECT_THAT(host.Out(), HasSubstr(" | 管道 IPC3: 监听中·\\\\\\\\.\\\\PIPE\\\\Dezavozare IPC Session "));
    EXPECT_THAT(host.Out(), HasSubstr(" / \\\\\\\\.\\\\PIPE\\\\Dezavozare IPC | 连接 2 次 / 搜索 0 次 / 其他命令 2 次 / 明确拒绝 0 次"));
  }
  Switch s(L"ZEM_IPCCOMPAT_NO_SESSION", L"1");
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  std::string script = "pipe-open 9 session\n";
  for (int i = 1; i <= 4; ++i) script += "pipe-open " + std::to_string(i) + "\n";
  EXPECT_EQ(Client(script), "pipe-open 9 failed 2\npipe-open 1 ok\npipe-open 2 ok\npipe-open 3 ok\npipe-open 4 ok\ncreated 0\n");
  ASSERT_TRUE(host.Command("{\"export\":\"OnCommand\",\"command\":\"svc-status\"}"));
  EXPECT_THAT(host.Out(), HasSubstr(" | 管道 IPC3: 监听中·\\\\\\\\.\\\\PIPE\\\\Dezavozare IPC | 连接 "));
}

TEST(Pipe, AWorkerHeldPastTheWaitGets401AndTheConnectionGoesOn) {
  // The splitter holds its answer 3 s; the wait is the time-out (50 ms) plus
  // 5000 ms on a clock ten times fast.
  Switch s(L"ZEM_IPCCOMPAT_WAIT_CLOCK_RATE", L"10");
  const std::string reply = "{\"成功\":true,\"可查询\":true,\"多重搜索\":\"[{\\\"搜索模式\\\":\\\"通配符\\\",\\\"搜索词\\\":\\\"*.txt\\\"}]\"}";
  Host host(EngineScript("{\"查询超时毫秒\":\"50\"}", ",\"nl.sentence\":{\"text\":\"" + Esc(reply) + "\",\"delayMs\":3000}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  const DWORD start = GetTickCount();
  EXPECT_EQ(Client("pipe-open 1\npipe-search 1 7 0 0 10 - - @一句话:txt\npipe-read 1\npipe-msg 1 0\npipe-read 1\n"),
            "pipe-open 1 ok\npipe 1 -> 401 4 00000000\npipe 1 -> 200 4 01000000\ncreated 0\n");
  EXPECT_LT(GetTickCount() - start, 3000u);
  EXPECT_TRUE(host.WaitFor("IPC3 搜索等待工作线程超时 (回 401 已取消)"));
  // The worker is still held (two splitter calls of 3 s); a long time-out
  // lets the next search wait for it.
  ASSERT_TRUE(host.Command(ConfigCommand("{\"查询超时毫秒\":\"120000\"}")));
  // The late answer is dropped; the next search gets its own.
  const std::vector<std::string> next = Lines(Client("pipe-open 1\npipe-search 1 7 0 0 10 - 0:0 notes\npipe-read 1 20000\n"));
  ASSERT_EQ(next.size(), 3u);
  EXPECT_THAT(next[1], testing::StartsWith("pipe 1 -> 200 "));
  EXPECT_THAT(next[1], HasSubstr(HexBytes("notes.md").substr(0, 16)));
}

TEST(Pipe, AMessageHeldHalfSentEndsAtTheLimitWhileOthersAreServed) {
  Switch s(L"ZEM_IPCCOMPAT_HALF_SENT_MS", L"500");
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  // Connection 1 sends a header promising 8 bytes and stops; 2 is served
  // meanwhile; 1 is closed at the limit. An idle connection (3) is kept.
  EXPECT_EQ(Client("pipe-open 3\npipe-open 1\npipe-raw 1 0000000008000000\npipe-open 2\npipe-msg 2 0\npipe-read 2\n"
                   "pipe-read 1 5000\npump 1000\npipe-msg 3 0\npipe-read 3\n"),
            "pipe-open 3 ok\npipe-open 1 ok\npipe-open 2 ok\npipe 2 -> 200 4 01000000\npipe 1 closed\n"
            "pipe 3 -> 200 4 01000000\ncreated 0\n");
  ASSERT_TRUE(host.Command("{\"export\":\"OnCommand\",\"command\":\"svc-status\"}"));
  // A half-sent message is not one of the refusals counted.
  EXPECT_THAT(host.Out(), HasSubstr("明确拒绝 0 次"));
}

// One limit per message, from its first byte: a byte now and then does not
// keep it open.
TEST(Pipe, ATrickledMessageEndsAtItsLimit) {
  Switch s(L"ZEM_IPCCOMPAT_HALF_SENT_MS", L"500");
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  std::string trickle = "pipe-open 1\npipe-raw 1 0000000064000000\n";
  for (int i = 0; i < 6; ++i) trickle += "pump 300\npipe-raw 1 00\n";
  const std::string out = Client(trickle + "pipe-read 1 5000\n");
  EXPECT_THAT(out, HasSubstr("pipe 1 write failed\n")) << out;
  EXPECT_THAT(out, testing::EndsWith("pipe 1 closed\ncreated 0\n")) << out;
}

// The 400 of an oversized payload stays readable after the server has
// ended the connection (a disconnect would throw it away).
TEST(Pipe, TheLastReplyIsReadableAfterTheConnectionEnds) {
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  EXPECT_EQ(Client("pipe-open 1\npipe-raw 1 0000000001001000\npump 300\npipe-read 1 2000\npipe-read 1 2000\n"),
            "pipe-open 1 ok\npipe 1 -> 400 4 00000000\npipe 1 closed\ncreated 0\n");
}

TEST(Pipe, AnInstanceThatCannotBeMadeIsLoggedOnce) {
  Switch s(L"ZEM_IPCCOMPAT_PIPE_FAIL", L"1");
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  // The slot that failed last in the pass names the outage: one of the plain name's.
  ASSERT_TRUE(host.WaitFor("IPC3: 管道实例建不起来 ( 名字 \\\\\\\\.\\\\PIPE\\\\Dezavozare IPC, GetLastError=231 )"));
  Sleep(4500);  // two more passes of the server
  const std::string out = host.Out();
  const std::string line = "IPC3: 管道实例建不起来";
  EXPECT_EQ(out.find(line), out.rfind(line)) << out;
  EXPECT_THAT(out, HasSubstr(", GetLastError=231 ) —— 多半是另一个 Dezavozare 正在运行\""));
}

// The instance creates the server logged (test build), each as "own" (the
// per-logon name) or "plain" and "first" (the name must be new) or "plain",
// from the n-th on.
std::vector<std::string> Creates(const std::string& out, size_t from = 0) {
  std::vector<std::string> list;
  for (const std::string& line : Lines(out)) {
    const size_t at = line.find("pipe create ");
    if (at == std::string::npos) continue;
    const std::string rest = line.substr(at);
    list.push_back(std::string(rest.find(" Session ") != std::string::npos ? "own " : "plain ") +
                   (rest.find(" first\"") != std::string::npos ? "first" : "plain"));
  }
  return std::vector<std::string>(list.begin() + static_cast<std::ptrdiff_t>(std::min(from, list.size())), list.end());
}

// Which create asks for a new name: the first of each name at the start;
// not the one re-made after a hand-off, nor any after the gate closed and
// opened again (a closed gate keeps one instance of each name, refusing its
// clients, so no client's handle can keep the name from the server).
TEST(Pipe, OnlyTheFirstInstanceOfANameAsksForANewNameAndAClosedGateKeepsIt) {
  Switch s(L"ZEM_IPCCOMPAT_PIPE_FIRST", L"1");
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  const std::string served = "pipe-open 1\npipe-msg 1 0\npipe-read 1\n";
  const std::string answered = "pipe-open 1 ok\npipe 1 -> 200 4 01000000\ncreated 0\n";
  EXPECT_EQ(Client(served), answered);
  const std::vector<std::string> start = {"own first",   "own plain",   "own plain",   "own plain",
                                          "plain first", "plain plain", "plain plain", "plain plain"};
  ASSERT_TRUE(host.WaitFor("slot Log"));
  Sleep(300);
  std::vector<std::string> made = Creates(host.Out());
  ASSERT_GE(made.size(), 9u) << host.Out();
  EXPECT_EQ(std::vector<std::string>(made.begin(), made.begin() + 8), start);
  EXPECT_EQ(made[8], "plain plain") << "the slot handed over";
  // Off: a client reaches the kept instance and is sent away; on again.
  const size_t before = made.size();
  ASSERT_TRUE(host.Command(ConfigCommand("{\"启用命名管道服务\":\"0\"}")));
  Sleep(2500);  // a pass of the server
  EXPECT_EQ(Client("pipe-open 1\npipe-read 1 3000\n"), "pipe-open 1 ok\npipe 1 closed\ncreated 0\n");
  ASSERT_TRUE(host.Command(ConfigCommand("{\"启用命名管道服务\":\"1\"}")));
  ASSERT_TRUE(host.Command("{\"export\":\"OnCommand\",\"command\":\"svc-restart\"}"));
  EXPECT_EQ(Client(served), answered);
  made = Creates(host.Out(), before);
  EXPECT_FALSE(made.empty());
  EXPECT_THAT(made, testing::Each(testing::EndsWith(" plain")));
  EXPECT_THAT(host.Out(), Not(HasSubstr("管道实例建不起来")));
}

// A create asking for a new name refused (as Windows does while a client of
// an earlier server keeps an instance): a plain create is kept when the
// pipe's owner and DACL read back are the server's, else the outage line.
TEST(Pipe, ARefusedNewNameIsUsedOnlyWhenItsSecurityReadsBackAsOurs) {
  struct Case {
    const wchar_t* mode;
    std::vector<std::string> creates;  // the first pass
    const char* client;  // a client's answer, or null (nothing listens)
    bool outage;
  } cases[] = {
      {L"2",
       {"own first", "own plain", "own plain", "own plain", "own plain", "plain first", "plain plain", "plain plain",
        "plain plain", "plain plain"},
       "pipe-open 1 ok\npipe 1 -> 200 4 01000000\ncreated 0\n", false},
      {L"3",
       {"own first", "own plain", "own first", "own plain", "own first", "own plain", "own first", "own plain",
        "plain first", "plain plain", "plain first", "plain plain", "plain first", "plain plain", "plain first",
        "plain plain"},
       nullptr, true},
      // Owned by the user while this server's pipes are Administrators'
      // (elevated): made by a process of the user's, not ours.
      {L"4",
       {"own first", "own plain", "own first", "own plain", "own first", "own plain", "own first", "own plain",
        "plain first", "plain plain", "plain first", "plain plain", "plain first", "plain plain", "plain first",
        "plain plain"},
       nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ZEM_IPCCOMPAT_PIPE_FIRST=" + std::string(1, static_cast<char>(c.mode[0])));
    Switch s(L"ZEM_IPCCOMPAT_PIPE_FIRST", c.mode);
    Host host(EngineScript("{}"));
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    ASSERT_TRUE(host.WaitFor("slot Log"));
    Sleep(500);
    if (c.client) EXPECT_THAT(Client("pipe-open 1\npipe-msg 1 0\npipe-read 1\n"), testing::StartsWith(c.client));
    const std::vector<std::string> made = Creates(host.Out());
    ASSERT_GE(made.size(), c.creates.size()) << host.Out();
    EXPECT_EQ(std::vector<std::string>(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(c.creates.size())),
              c.creates);
    const std::string line = "IPC3: 管道实例建不起来 ( 名字 ";
    if (c.outage) {
      EXPECT_THAT(host.Out(), HasSubstr(", GetLastError=5 ) —— 多半是另一个 Dezavozare 正在运行"));
      EXPECT_EQ(host.Out().find(line), host.Out().rfind(line)) << "noted once";
    } else {
      EXPECT_THAT(host.Out(), Not(HasSubstr(line)));
    }
  }
}

// Sixteen clients whose every message takes 400 of the 500 ms limit are never
// idle; a seventeenth ends the connection whose client has taken the most
// time and is answered.
TEST(Pipe, SixteenSlowSendersMakeRoomForASeventeenth) {
  Switch s(L"ZEM_IPCCOMPAT_HALF_SENT_MS", L"500");
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  const std::string out = Client("pipe-slow 16 400 6000\npump 1500\nclock\npipe-open 17\npipe-msg 17 0\n"
                                 "pipe-read 17 2000\nwithin 2000\npipe-slow-end\n");
  EXPECT_THAT(out, testing::StartsWith("pipe-open 17 ok\npipe 17 -> 200 4 01000000\nwithin 2000\npipe-slow answered "))
      << out;
  EXPECT_THAT(out, Not(HasSubstr(" ended 0\n"))) << out;
}

// The test build holds every search (a wait of 15 s runs 3.75 s) and a
// run-count change by the pipe `pauseMs` before its reply; no run-count file.
struct ParkedSearchesAndHeldChanges {
  explicit ParkedSearchesAndHeldChanges(const wchar_t* pauseMs) : pause(L"ZEM_IPCCOMPAT_PAUSE_BEFORE_REPLY", pauseMs) {
    DeleteFileW(RunCountFile().c_str());
  }
  Switch hold{L"ZEM_IPCCOMPAT_HOLD_COMPLETION", L"1"}, rate{L"ZEM_IPCCOMPAT_WAIT_CLOCK_RATE", L"4"}, pause,
      now{L"ZEM_IPCCOMPAT_NOW_MS", L"1700000000000"};
};

// Fifteen connections parked in search waits (the test build holds every
// search; the wait of 15 s runs 3.75 s) and a sixteenth whose increment
// came slowly and is held between its change and its reply (the seam): a
// seventeenth connecting then ends one of the fifteen, never the sixteenth,
// whose count is then told once; once it and the seventeenth have sent
// searches of their own an eighteenth again ends one of the fifteen, whose
// waits count in their share, and both searches are answered.
TEST(Pipe, ParkedSearchWaitsMakeRoomBeforeAChangeAwaitingItsReplyOrABusyHonestClient) {
  ParkedSearchesAndHeldChanges held(L"1500");
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  std::string script;
  for (int i = 1; i <= 15; ++i)
    script += "pipe-open " + std::to_string(i) + "\npipe-search " + std::to_string(i) + " 7 0 0 10 - - *.txt\n";
  script += "pump 200\npipe-open 16\npipe-raw 16 1100000001000000\npump 1000\npipe-raw 16 78\npump 300\n"
            "pipe-open 17\npipe-msg 17 0\npipe-read 17 3000\npipe-read 16 3000\n"
            "pipe-search 17 7 0 0 10 - - *.txt\npipe-search 16 7 0 0 10 - - *.txt\npump 100\n"
            "pipe-open 18\npipe-msg 18 0\npipe-read 18 3000\npipe-read 16 8000\npipe-read 17 8000\n";
  for (int i = 1; i <= 15; ++i) script += "pipe-read " + std::to_string(i) + " 8000\n";
  const std::string out = Client(script);
  EXPECT_THAT(out, HasSubstr("pipe-open 17 ok\npipe 17 -> 200 4 01000000\npipe 16 -> 200 4 01000000\n")) << out;
  EXPECT_THAT(out, HasSubstr("pipe-open 18 ok\npipe 18 -> 200 4 01000000\npipe 16 -> 401 4 00000000\n"
                             "pipe 17 -> 401 4 00000000\n")) << out;
  size_t closed = 0;
  for (int i = 1; i <= 15; ++i)
    if (out.find("pipe " + std::to_string(i) + " closed\n") != std::string::npos) ++closed;
  EXPECT_EQ(closed, 2u) << out;
  host.Stop();
  EXPECT_EQ(ReadFileText(RunCountFile()), "1\t1700000000000\tx\n");
  DeleteFileW(RunCountFile().c_str());
}

// The busiest connection of all is the one held between its change and its
// reply (its increment came over 1.5 s, then the seam holds it 2.5 s); the
// fifteen parked in search waits came later. A seventeenth then ends one of
// the fifteen: the sixteenth is told of its change, made once.
TEST(Pipe, AChangeAwaitingItsReplyIsKeptThoughItsShareIsTheLargest) {
  ParkedSearchesAndHeldChanges held(L"2500");
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  std::string script = "pipe-open 16\npipe-raw 16 1100000001000000\npump 1500\npipe-raw 16 78\n";
  for (int i = 1; i <= 15; ++i)
    script += "pipe-open " + std::to_string(i) + "\npipe-search " + std::to_string(i) + " 7 0 0 10 - - *.txt\n";
  script += "pump 300\npipe-open 17\npipe-msg 17 0\npipe-read 17 3000\npipe-read 16 5000\n";
  const std::string out = Client(script);
  EXPECT_THAT(out, HasSubstr("pipe-open 17 ok\npipe 17 -> 200 4 01000000\npipe 16 -> 200 4 01000000\n")) << out;
  host.Stop();
  EXPECT_EQ(ReadFileText(RunCountFile()), "1\t1700000000000\tx\n");
  DeleteFileW(RunCountFile().c_str());
}

TEST(Pipe, TheDescriptorGrantsTheUserAndSystemWithTheLowLabel) {
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  const std::string out = Client("pipe-open 1\npipe-sddl 1\n");
  // Wine keeps no label on the pipe object (it reads back the DACL only);
  // the label of the descriptor built is checked in the unit tests.
  // Wine's token is always elevated: Administrators make the further
  // instances; the user reads, writes and waits only (0x12018b).
  EXPECT_THAT(out, testing::StartsWith("pipe-open 1 ok\npipe 1 sddl D:P(A;;0x12018b;;;S-1-5-")) << out;
  EXPECT_THAT(out, testing::EndsWith(")(A;;GA;;;BA)(A;;GA;;;SY)\ncreated 0\n")) << out;
  EXPECT_THAT(out, Not(HasSubstr(";;;WD)"))) << out;
}

TEST(Pipe, RandomMessagesOverSixteenConnectionsNeitherCrashNorHang) {
  Switch s(L"ZEM_IPCCOMPAT_HALF_SENT_MS", L"50");  // a lying size costs 50 ms
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  const std::string out = Client("pipe-random 16 10000 7\n");
  EXPECT_THAT(out, HasSubstr(" timeouts 0 ")) << out;
  // Then a new client is answered. A seventeenth client is dropped while
  // every connection is in a message, and the storm's connections may still be ending (a search handed to the
  // worker is waited for), so it is asked again for up to 30 s.
  std::string after;
  for (int i = 0; i < 60; ++i) {
    after = Client("pipe-open 1\npipe-msg 1 0\npipe-read 1\n");
    if (after.find("pipe 1 -> 200 4 01000000\n") != std::string::npos) break;
    Sleep(500);
  }
  EXPECT_THAT(after, HasSubstr("pipe 1 -> 200 4 01000000\n")) << after;
  ASSERT_TRUE(host.Command("{\"export\":\"Shutdown\"}"));
  EXPECT_EQ(host.Stop(), 0u);
}

TEST(Pipe, RunCountsLiveInTheDataFileAndSurviveARestart) {
  Switch s(L"ZEM_IPCCOMPAT_NOW_MS", L"1700000000000");
  DeleteFileW(RunCountFile().c_str());
  {
    Host host(EngineScript("{}"));
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    EXPECT_EQ(Client("pipe-open 1\n"
                     "pipe-text 1 17 C:\\A\npipe-read 1\npipe-text 1 17 c:\\a\npipe-read 1\n"
                     "pipe-text 1 17 É\npipe-read 1\npipe-text 1 17 é\npipe-read 1\n"
                     "pipe-msg 1 16 " + HexBytes("big").substr(0, 6) + "ffffffff\npipe-read 1\n"
                     "pipe-text 1 17 big\npipe-read 1\n"
                     "pipe-msg 1 16 " + HexBytes("t\tab").substr(0, 8) + Le32(3) + "\npipe-read 1\n"
                     // window records: 19/20 get, 21/22 set, 23/24 increment
                     "copy 24 " + HexWide(L"W") + "\ncopy 22 " + Le32(9) + HexWide(L"w2") + "\ncopy 22 " + Le32(9) +
                     "\ncopy 20 " + HexWide(L"nobody") + "\ncopy 19 " + HexBytes("W") + "\n"),
              "pipe-open 1 ok\npipe 1 -> 200 4 01000000\npipe 1 -> 200 4 02000000\npipe 1 -> 200 4 01000000\n"
              "pipe 1 -> 200 4 01000000\npipe 1 -> 200 0 \npipe 1 -> 200 4 ffffffff\npipe 1 -> 200 0 \n"
              "copy 24 4 -> 1\ncopy 22 10 -> 1\ncopy 22 4 -> 0\ncopy 20 14 -> 0\ncopy 19 2 -> 1\ncreated 0\n");
    ASSERT_TRUE(host.Command("{\"export\":\"Shutdown\"}"));
  }
  // Key order, folded ASCII, the TAB name left out, stamped "now".
  EXPECT_EQ(ReadFileText(RunCountFile()),
            "4294967295\t1700000000000\tbig\n2\t1700000000000\tc:\\a\n1\t1700000000000\tw\n"
            "9\t1700000000000\tw2\n1\t1700000000000\t\xC3\x89\n1\t1700000000000\t\xC3\xA9\n");
  // A line ending in CR LF keys "x" + CR.
  WriteFileText(RunCountFile(), ReadFileText(RunCountFile()) + "3\t5\tx\r\n");
  {
    Host host(EngineScript("{}"));
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    EXPECT_EQ(Client("pipe-open 1\npipe-text 1 15 C:\\a\npipe-read 1\npipe-text 1 15 x\npipe-read 1\n"
                     "pipe-msg 1 15 " + HexBytes("x").substr(0, 2) + "0d\npipe-read 1\n"
                     "user 408 0\n"),
              "pipe-open 1 ok\npipe 1 -> 200 4 02000000\npipe 1 -> 200 4 00000000\npipe 1 -> 200 4 03000000\n"
              "user 408 0 -> 1\ncreated 0\n");
    EXPECT_THAT(ReadFileText(RunCountFile()), HasSubstr("3\t5\tx\r\n"));
    EXPECT_EQ(Client("user 409 0\n"), "user 409 0 -> 1\ncreated 0\n");
    EXPECT_EQ(ReadFileText(RunCountFile()), "");
  }
}

// The host's DataRead scripted: the first read of the file fails in one of
// the ways the host tells apart. Only a missing file starts an empty table
// that the next change writes; a file that is there but unreadable or too
// large is kept until a read succeeds or 409 is asked for (408 too for one
// too large; 408 over one still unreadable answers 0 and keeps it).
TEST(Pipe, ARunCountFileThatCannotBeReadIsKeptUntilAnExplicitWrite) {
  Switch s(L"ZEM_IPCCOMPAT_NOW_MS", L"1700000000000");
  const std::string onDisk = "5\t1\tx\n";
  const std::string x = "copy 24 " + HexWide(L"x") + "\n";
  struct Case {
    const char* what;
    std::string dataRead;    // the slot's script
    std::string answers;     // of two increments of "x"
    std::string afterThem;   // the file then
    const char* note;        // noted once, or ""
    const char* command;     // then asked for
    const char* answer;
    std::string afterCommand;
  } cases[] = {
      {"cannot be opened", "{\"result\":-6}", "1\n2", onDisk, "运行次数文件读不出来 ( DataRead=-6 )", "user 408 0", "0",
       onDisk},
      {"size, then the read fails", "{\"answers\":[{\"result\":6},{\"result\":-6}],\"result\":-6}", "1\n2", onDisk,
       "运行次数文件读不出来 ( DataRead=-6 )", "user 409 0", "1", ""},
      {"too large", "{\"result\":4194305}", "1\n2", onDisk, "运行次数文件超过 4 MiB, 未载入", "user 409 0", "1", ""},
      {"read on the second try", "{\"answers\":[{\"result\":-6},{\"text\":\"5\\t1\\tx\\n\"},{\"text\":\"5\\t1\\tx\\n\"}],"
       "\"result\":-5}", "1\n7", "7\t1700000000000\tx\n", "运行次数文件读不出来 ( DataRead=-6 )",
       "user 408 0", "1", "7\t1700000000000\tx\n"},
      {"missing", "{\"result\":-5}", "1\n2", "2\t1700000000000\tx\n", "", "user 408 0", "1",
       "2\t1700000000000\tx\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreateDirectoryW(DataFolder().c_str(), nullptr);
    WriteFileText(RunCountFile(), onDisk);
    Host host("{\"loop\":true,\"slots\":{\"DataRead\":" + c.dataRead +
              "},\"extensions\":{\"config.get\":{\"text\":\"{}\"}}}");
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    std::string answers = c.answers;
    const size_t lf = answers.find('\n');
    EXPECT_EQ(Client(x + x), "copy 24 4 -> " + answers.substr(0, lf) + "\ncopy 24 4 -> " + answers.substr(lf + 1) +
                                 "\ncreated 0\n");
    EXPECT_EQ(ReadFileText(RunCountFile()), c.afterThem);
    EXPECT_EQ(Client(std::string(c.command) + "\n"), std::string(c.command) + " -> " + c.answer + "\ncreated 0\n");
    EXPECT_EQ(ReadFileText(RunCountFile()), c.afterCommand);
    host.Stop();
    const std::string out = host.Out();
    if (*c.note) {
      EXPECT_THAT(out, HasSubstr(c.note));
      EXPECT_EQ(out.find(c.note), out.rfind(c.note)) << "noted once";
    } else {
      EXPECT_THAT(out, Not(HasSubstr("运行次数文件")));
    }
  }
  DeleteFileW(RunCountFile().c_str());
}

// DataRead and DataWrite scripted over the file "5\t1\tx\n": an increment of
// x, a command, an increment. 408 keeps a file it still cannot read (0);
// an explicit write that fails answers 0 and keeps the refusal, so the file's
// runs are merged once it can be read, or still not written over; a 409
// that could not write leaves the table as it was.
TEST(Pipe, AnExplicitRunCountWriteEndsTheRefusalOnlyOnceTheFileIsWritten) {
  Switch s(L"ZEM_IPCCOMPAT_NOW_MS", L"1700000000000");
  const std::string x = "copy 24 " + HexWide(L"x") + "\n";
  const std::string readable = "{\"text\":\"5\\t1\\tx\\n\"}";
  const std::string failsTwice = "{\"answers\":[{\"result\":-6},{\"result\":-6}]," + readable.substr(1);
  struct Case {
    const char* what;
    std::string dataRead, dataWrite;  // scripts; DataWrite "" goes to the host's own
    const char* command;
    std::string answers;                 // first increment, command, second increment
    std::vector<std::string> writes;     // what DataWrite was given, in order
  } cases[] = {
      {"unreadable at 408, readable after", failsTwice, "", "user 408 0", "1 0 7", {"7\\t1700000000000\\tx\\n"}},
      {"unreadable at 408, writes fail", failsTwice, "{\"result\":-6}", "user 408 0", "1 0 7",
       {"7\\t1700000000000\\tx\\n"}},
      {"unreadable, 409's write fails", failsTwice, "{\"answers\":[{\"result\":-6}],\"result\":0}", "user 409 0",
       "1 0 7", {"", "7\\t1700000000000\\tx\\n"}},
      {"readable, 409's write fails", readable, "{\"answers\":[{\"result\":0},{\"result\":-6}],\"result\":0}",
       "user 409 0", "6 0 7", {"6\\t1700000000000\\tx\\n", "", "7\\t1700000000000\\tx\\n"}},
      {"too large, 408's write fails", "{\"result\":4194305}", "{\"answers\":[{\"result\":-6}],\"result\":0}",
       "user 408 0", "1 0 2", {"1\\t1700000000000\\tx\\n"}},
      {"too large, 408 writes", "{\"result\":4194305}", "{\"result\":0}", "user 408 0", "1 1 2",
       {"1\\t1700000000000\\tx\\n", "2\\t1700000000000\\tx\\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreateDirectoryW(DataFolder().c_str(), nullptr);
    WriteFileText(RunCountFile(), "5\t1\tx\n");
    std::string slots = "{\"DataRead\":" + c.dataRead;
    if (!c.dataWrite.empty()) slots += ",\"DataWrite\":" + c.dataWrite;
    Host host("{\"loop\":true,\"slots\":" + slots + "},\"extensions\":{\"config.get\":{\"text\":\"{}\"}}}");
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    std::istringstream answers(c.answers);
    std::string first, command, second;
    answers >> first >> command >> second;
    EXPECT_EQ(Client(x + c.command + "\n" + x), "copy 24 4 -> " + first + "\n" + c.command + " -> " + command +
                                                  "\ncopy 24 4 -> " + second + "\ncreated 0\n");
    host.Stop();
    // Lines `slot DataWrite "<name>" <length> "<bytes as JSON>"`.
    std::vector<std::string> writes, expected;
    for (const std::string& line : Lines(host.Out()))
      if (line.rfind("slot DataWrite \"", 0) == 0) writes.push_back(line.substr(line.find(' ', line.find(' ', 16) + 1) + 1));
    for (const std::string& w : c.writes) expected.push_back("\"" + w + "\"");
    EXPECT_EQ(writes, expected);
    // The file itself: only the host's own DataWrite changes it.
    if (c.dataWrite.empty()) {
      EXPECT_EQ(ReadFileText(RunCountFile()), "7\t1700000000000\tx\n");
    }
  }
  DeleteFileW(RunCountFile().c_str());
}

// The real host: the file held by another program (opened with no sharing)
// at the first change cannot be read (DataRead -6), so it is kept; once it
// can be read, the next change merges into it.
TEST(Pipe, ARunCountFileHeldByAnotherProgramIsMergedOnceItCanBeRead) {
  Switch s(L"ZEM_IPCCOMPAT_NOW_MS", L"1700000000000");
  CreateDirectoryW(DataFolder().c_str(), nullptr);
  WriteFileText(RunCountFile(), "5\t1\tx\n");
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  const std::string x = "copy 24 " + HexWide(L"x") + "\n";
  HANDLE held = CreateFileW(RunCountFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Client(x), "copy 24 4 -> 1\ncreated 0\n");
  CloseHandle(held);
  EXPECT_EQ(ReadFileText(RunCountFile()), "5\t1\tx\n");
  EXPECT_EQ(Client(x), "copy 24 4 -> 7\ncreated 0\n");
  host.Stop();
  EXPECT_EQ(ReadFileText(RunCountFile()), "7\t1700000000000\tx\n");
  EXPECT_THAT(host.Out(), HasSubstr("slot DataRead \"运行次数\" 0\nslot DataRead -> -6\n"));
  DeleteFileW(RunCountFile().c_str());
}

// Names past the longest path are refused by every door; the table in
// memory keeps to the file's bound.
TEST(Pipe, RunCountNamesAreBoundedByTheLongestPath) {
  Switch s(L"ZEM_IPCCOMPAT_NOW_MS", L"1700000000000");
  DeleteFileW(RunCountFile().c_str());
  Host host(EngineScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  const std::wstring longest(32767, L'a'), over(32768, L'b');
  EXPECT_EQ(Client("copy 24 " + HexWide(longest) + "\ncopy 24 " + HexWide(over) + "\ncopy 22 " + Le32(3) + HexWide(over) +
                   "\ncopy 23 " + HexBytes(std::string(70000, 'c')) + "\n"
                   "pipe-open 1\npipe-text 1 17 " + std::string(32768, 'd') + "\npipe-read 1\n"
                   "pipe-text 1 15 " + std::string(32768, 'd') + "\npipe-read 1\n"
                   "pipe-msg 1 16 " + HexBytes(std::string(32768, 'd')).substr(0, 65536) + Le32(4) + "\npipe-read 1\n"
                   "pipe-text 1 17 " + std::string(32767, 'd') + "\npipe-read 1\n"),
            "copy 24 65536 -> 1\ncopy 24 65538 -> 0\ncopy 22 65542 -> 0\ncopy 23 70001 -> 0\n"
            "pipe-open 1 ok\npipe 1 -> 400 0 \npipe 1 -> 400 0 \npipe 1 -> 400 0 \npipe 1 -> 200 4 01000000\n"
            "created 0\n");
  host.Stop();
  EXPECT_EQ(ReadFileText(RunCountFile()), "1\t1700000000000\t" + std::string(32767, 'a') + "\n1\t1700000000000\t" +
                                               std::string(32767, 'd') + "\n");
  DeleteFileW(RunCountFile().c_str());
}

TEST(Pipe, TheRunCountFileStaysWithinTheLoadersBound) {
  Switch s(L"ZEM_IPCCOMPAT_NOW_MS", L"1700000000000");
  // Just under 4 MiB of entries run at 1000 + i; one more run pushes it past:
  // the entry run longest ago is left out, the file stays within 4 MiB.
  std::string text;
  const std::string pad(200, 'p');
  for (int i = 0; text.size() < 4194304 - 300; ++i) {
    char key[32];
    snprintf(key, sizeof key, "k%06d", i);
    text += "1\t" + std::to_string(1000 + i) + "\t" + key + pad + "\n";
  }
  CreateDirectoryW(DataFolder().c_str(), nullptr);
  WriteFileText(RunCountFile(), text);
  {
    Host host(EngineScript("{}"));
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    // The entry left out of the file is gone from memory too.
    EXPECT_EQ(Client("pipe-open 1\npipe-text 1 17 " + std::string(400, 'n') + "\npipe-read 1\n"
                     "pipe-text 1 15 k000000" + pad + "\npipe-read 1\npipe-text 1 15 k000002" + pad + "\npipe-read 1\n"),
              "pipe-open 1 ok\npipe 1 -> 200 4 01000000\npipe 1 -> 200 4 00000000\npipe 1 -> 200 4 01000000\n"
              "created 0\n");
    host.Stop();
  }
  const std::string after = ReadFileText(RunCountFile());
  EXPECT_LE(after.size(), 4194304u);
  EXPECT_THAT(after, Not(HasSubstr("\tk000000" + pad)));
  EXPECT_THAT(after, HasSubstr("\tk000002" + pad));
  EXPECT_THAT(after, HasSubstr(std::string(400, 'n') + "\n"));
  // A file past the bound is not loaded and not replaced in that run.
  WriteFileText(RunCountFile(), after + std::string(5000, 'z') + "\n");
  const std::string big = ReadFileText(RunCountFile());
  {
    Host host(EngineScript("{}"));
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    EXPECT_EQ(Client("pipe-open 1\npipe-text 1 17 q\npipe-read 1\npipe-text 1 17 q\npipe-read 1\n"),
              "pipe-open 1 ok\npipe 1 -> 200 4 01000000\npipe 1 -> 200 4 02000000\ncreated 0\n");
    host.Stop();
    EXPECT_THAT(host.Out(), HasSubstr("运行次数文件超过 4 MiB, 未载入; 本次运行不覆盖它, 改动只留在内存"));
  }
  EXPECT_EQ(ReadFileText(RunCountFile()), big);
  DeleteFileW(RunCountFile().c_str());
}

// The run-count file `text`, then a first increment of "zzzzz" by window
// message, answered within 2 s; the file after it.
std::string FileAfterAFirstIncrement(const std::string& text) {
  CreateDirectoryW(DataFolder().c_str(), nullptr);
  WriteFileText(RunCountFile(), text);
  Host host("{\"loop\":true,\"extensions\":{\"config.get\":{\"text\":\"{}\"}}}");
  EXPECT_TRUE(host.WaitFor("loop\n")) << host.Out();
  EXPECT_EQ(Client("clock\ncopy 24 " + HexWide(L"zzzzz") + "\nwithin 2000\n"),
            "copy 24 12 -> 1\nwithin 2000\ncreated 0\n");
  host.Stop();
  return ReadFileText(RunCountFile());
}

// A file the loader takes (3.3 MB) whose lines, written back as
// "0\t0\t<key>", pass the bound: the first change trims it at once, the
// entries run longest ago (equal: the first keys) left out.
TEST(Pipe, AFileOfShortLinesIsTrimmedToTheBoundAtTheFirstChangeWithinTwoSeconds) {
  Switch s(L"ZEM_IPCCOMPAT_NOW_MS", L"1700000000000");
  const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  auto key = [&digits](int i) {
    std::string k(4, '0');
    for (int d = 3; d >= 0; --d, i /= 36) k[static_cast<size_t>(d)] = digits[i % 36];
    return k;
  };
  std::string text;
  for (int i = 0; i < 470000; ++i) text += "\t\t" + key(i) + "\n";
  // 466,031 lines of 9 bytes and the new one of 22 fit 4 MiB; one more would not.
  const std::string after = FileAfterAFirstIncrement(text);
  EXPECT_EQ(after.size(), 466031u * 9 + 22);
  EXPECT_EQ(after.substr(0, 9), "0\t0\t" + key(470000 - 466031) + "\n");
  EXPECT_EQ(after.substr(after.size() - 31), "0\t0\t" + key(469999) + "\n1\t1700000000000\tzzzzz\n");
  DeleteFileW(RunCountFile().c_str());
}

// Files at the loader's bound whose lines it skips (no TAB, one TAB) or
// mixed with a whole line: each line's TABs are looked for within the line,
// so the first change is answered at once (a search to the file's end for
// every line took minutes) and writes the file's one entry and the new one.
TEST(Pipe, AFileAtTheBoundOfLinesWithoutTwoTabsIsLoadedWithinTwoSeconds) {
  Switch s(L"ZEM_IPCCOMPAT_NOW_MS", L"1700000000000");
  struct Row {
    const char* what;
    std::string line;  // repeated up to 4 MiB
    std::string after;
  } rows[] = {
      {"no TAB", "x\n", ""},
      {"empty", "\n", ""},
      {"one TAB", "x\tx\n", ""},
      {"mixed", "x\n\nx\tx\n3\t5\tk\n", "3\t5\tk\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string text;
    text.reserve(4194304);
    while (text.size() + row.line.size() <= 4194304) text += row.line;
    const std::string after = FileAfterAFirstIncrement(text);
    EXPECT_TRUE(after == row.after + "1\t1700000000000\tzzzzz\n") << after.size() << " bytes: " << after.substr(0, 40);
  }
  DeleteFileW(RunCountFile().c_str());
}

}  // namespace
