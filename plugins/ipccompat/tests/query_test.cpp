// Queries end to end: the test host with an engine over the fixture drive P:
// and a scripted sentence splitter, the client sending QUERY and QUERY2
// records, the replies compared byte for byte with goldens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "plugins/ipccompat/tests/ipc_driver.h"

namespace {

using namespace ipctest;

// The splitter's reply for a chain of stages.
std::string SentenceReply(const std::string& chain) {
  return "{\"成功\":true,\"可查询\":true,\"条件数\":1,\"成型数\":1,\"人话形\":\"文件名 x\",\"多重搜索\":\"" + Esc(chain) +
         "\"}";
}

// The host with the fixture's engine (size, modification time and
// attributes stored), a configuration and, when given, a splitter reply.
std::string EngineScript(const std::string& config, const std::string* sentence, const std::string& more = "") {
  std::string s = "{\"loop\":true,\"engine\":{\"fields\":[\"文件大小\",\"修改时间\",\"文件属性\"],\"drives\":\"[\\\"P:\\\"]\"},"
                  "\"extensions\":{\"config.get\":{\"text\":\"" + Esc(config) + "\"}";
  if (sentence) s += ",\"nl.sentence\":{\"text\":\"" + Esc(*sentence) + "\"" + more + "}";
  return s + "}}";
}

const std::string kTxtChain = R"([{"搜索模式":"通配符","搜索词":"*.txt"}])";

// The ANSI records (query text and reply names in the system's code page)
// have goldens per code page: 1252 under the tests' usual locale, 936 in the
// entry that runs this case under zh_CN.UTF-8 (ZEM_TEST_LOCALE).
TEST(Query, SentenceQueriesOnTheFixtureGetTheirRepliesByteForByte) {
  char locale[64] = {};
  if (GetEnvironmentVariableA("ZEM_TEST_LOCALE", locale, sizeof locale) && std::string(locale) == "zh_CN.UTF-8")
    ASSERT_EQ(GetACP(), 936u) << "the locale did not reach the test's Wine process";
  ASSERT_TRUE(GetACP() == 1252 || GetACP() == 936) << "no goldens for code page " << GetACP();
  const std::string ansi = GetACP() == 936 ? "-936" : "";
  const std::string reply = SentenceReply(kTxtChain);
  Host host(EngineScript("{\"名称序改按评分\":\"0\"}", &reply));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  EXPECT_THAT(host.Out(), testing::HasSubstr("engine scanned=1"));
  const std::string noSort = "对方请求排序=0 (QUERY 未带, 取搜索窗状态 1) |";
  struct Case {
    std::string golden;
    std::string record;
    std::string diag;  // a line part of the query's diagnostics
  } cases[] = {
      {"query-w", "copy 2 " + Query(0x10, 0, 0, 100, HexWide(L"@一句话:txt")), "协议: v1W | " + noSort},
      // "@一句话:txt" in GBK: the sentence "txt" under 936
      {"query-a" + ansi, "copy 1 " + Query(0x11, 0, 0, 100, HexBytes("@\xD2\xBB\xBE\xE4\xBB\xB0:txt")),
       "协议: v1A | " + noSort},
      // "报告" in GBK, a plain term: finds 报告.txt under 936, nothing under 1252
      {"query-a-term" + ansi, "copy 1 " + Query(0x15, 0, 0, 100, HexBytes("\xB1\xA8\xB8\xE6")),
       GetACP() == 936 ? "原文: 报告\n" : "原文: \xC2\xB1\xC2\xA8\xC2\xB8\xC3\xA6\n"},
      {"query2-w-ffff", "copy 18 " + Query2(0x12, 0, 0, 100, 0xFFFF, 1, HexWide(L"@一句话:txt")), "对方请求排序=1 |"},
      {"query2-w-offset-past-end", "copy 18 " + Query2(0x13, 0, 5, 100, 0x1, 1, HexWide(L"@一句话:txt")), ""},
      // A sentence chain keeps the engine order whatever sort is asked.
      {"query2-w-sentence-sort-6", "copy 18 " + Query2(0x14, 0, 0, 100, 0x11, 6, HexWide(L"@一句话:txt")), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    ExpectGolden(c.golden.c_str(), Client(c.record + "\nreplies 1 20000\n"));
    EXPECT_THAT(Diag(), testing::HasSubstr(c.diag));
  }
  EXPECT_THAT(Diag(), testing::HasSubstr("多重搜索链: " + kTxtChain + "\n"));
  host.Stop();
  // Every sentence record asks for "txt"; the ANSI one only when its GBK prefix was read.
  const std::string out = host.Out(), asked = "ext nl.sentence \"txt\" 0\n";
  size_t n = 0;
  for (size_t at = out.find(asked); at != std::string::npos; at = out.find(asked, at + 1)) ++n;
  EXPECT_EQ(n, GetACP() == 936 ? 5u : 4u) << out;
}

TEST(Query, TwoQueriesFromOneReplyWindowAnswerTheFirstEmpty) {
  const std::string reply = SentenceReply(kTxtChain);
  Host host(EngineScript("{}", &reply, ",\"delayMs\":300"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  const std::string record = Query2(0x21, 0, 0, 100, 0x1, 1, HexWide(L"@一句话:txt"));
  std::string out = Client("copy 18 " + record + "\ncopy 18 " + record + "\nreplies 2 20000\n");
  std::istringstream lines(out);
  std::vector<std::string> replies;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("reply ", 0) == 0) replies.push_back(line);
  ASSERT_EQ(replies.size(), 2u) << out;
  EXPECT_EQ(replies[0], "reply dwData=0x21 cb=20 0000000000000000000000000100000001000000");
  EXPECT_THAT(replies[1], testing::StartsWith("reply dwData=0x21 cb=")) << out;
  EXPECT_NE(replies[1], replies[0]);
}

TEST(Query, FailedQueriesGetTheEmptyReplyAndSayWhy) {
  const std::string emptyChain = "{\"可查询\":true,\"多重搜索\":\"\"}";
  const std::string badRegex = SentenceReply(R"([{"搜索模式":"正则","搜索词":"(("}])");
  // A sentence read in part: its chain would run, but it is not the sentence.
  const std::string cut = "{\"成功\":false,\"可查询\":true,\"条件数\":1,\"成型数\":1,\"多重搜索\":\"" + Esc(kTxtChain) +
                          "\",\"错误\":{\"名称\":\"句子没读完\",\"文本\":\"还有很多\",\"有无\":true,\"种类\":6}}";
  // The same with a capsule whose value is the name of the error's kind key.
  const std::string cutNamed = "{\"成功\":false,\"可查询\":true,\"多重搜索\":\"" + Esc(kTxtChain) +
                               "\",\"胶囊\":[{\"值\":\"种类\",\"档\":\"文件名\"}],"
                               "\"错误\":{\"名称\":\"句子没读完\",\"文本\":\"还有很多\",\"有无\":true,\"种类\":6}}";
  // Cut before its first clause gave a condition: nothing to run, and no
  // fallback to the syntax translator, which would read it another way.
  const std::string cutWhole = "{\"成功\":false,\"可查询\":false,\"条件数\":0,\"成型数\":0,\"多重搜索\":\"[]\","
                               "\"错误\":{\"名称\":\"句子没读完\",\"文本\":\"txt，还有很多\",\"有无\":true,\"种类\":6}}";
  // A sentence that failed in its later clause (no such column), with the
  // chain of the clause before it.
  const std::string failedLater = "{\"成功\":false,\"可查询\":true,\"条件数\":1,\"成型数\":1,\"多重搜索\":\"" +
                                  Esc(kTxtChain) +
                                  "\",\"错误\":{\"名称\":\"索引无此列\",\"文本\":\"作者\",\"有无\":true,\"种类\":3}}";
  struct Case {
    const char* what;
    std::string script;
    std::wstring text;
    const char* diagLine;
    const char* why = nullptr;  // a second line the diagnostics hold
  } cases[] = {
      {"no splitter", EngineScript("{}", nullptr), L"@一句话:x", "状态: 宿主未提供 nl.sentence, 一句话查询回空结果\n"},
      {"empty chain", EngineScript("{}", &emptyChain), L"@一句话:x",
       "状态: 拆句器回了可查询但多重搜索串为空, 按没有可用条件处理\n"
       "状态: 一句话没生成可执行条件, 回空结果 (不猜、不改跑全库)\n"},
      {"syntax", EngineScript("{}", nullptr), L"(abc", "状态: 整条查询语法读不懂, 回空结果\n"},
      {"regex", EngineScript("{}", &badRegex),
       L"@一句话:x", "状态: SQL/正则编译失败 (多半是正则写法不被 PCRE2 接受), 回空结果\n"},
      {"cut sentence", EngineScript("{}", &cut), L"@一句话:txt，还有很多",
       "状态: 一句话太长, 只读了前一部分 (没读的: 还有很多), 不拿半句当整句跑, 回空结果\n"},
      {"cut, a capsule named like the kind", EngineScript("{}", &cutNamed), L"@一句话:种类，还有很多",
       "状态: 一句话太长, 只读了前一部分 (没读的: 还有很多), 不拿半句当整句跑, 回空结果\n"},
      {"failed in a later clause", EngineScript("{}", &failedLater), L"@一句话:txt，作者是张三",
       "状态: 一句话没生成可执行条件, 回空结果 (不猜、不改跑全库)\n", "拆句错误: [索引无此列] 作者 — "},
      {"cut before any condition", EngineScript("{\"一句话失败时回退普通语法\":\"1\"}", &cutWhole),
       L"@一句话:txt，还有很多",
       "状态: 一句话太长, 只读了前一部分 (没读的: txt，还有很多), 不拿半句当整句跑, 回空结果\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Host host(c.script);
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    std::string out = Client("copy 2 " + Query(0x30, 0, 2, 100, HexWide(c.text)) + "\nreplies 1 20000\n");
    EXPECT_THAT(out, testing::HasSubstr("reply dwData=0x30 cb=28 00000000000000000000000000000000000000000000000002000000\n"));
    EXPECT_THAT(Diag(), testing::HasSubstr(c.diagLine));
    if (c.why) EXPECT_THAT(Diag(), testing::HasSubstr(c.why));
    if (std::string(c.what) == "regex") EXPECT_THAT(Diag(), testing::HasSubstr("引擎错误: "));
  }
}

// "@" followed by Chinese is a sentence while 把@中文也当一句话 is on; off,
// the text goes to the syntax translator (a segment that finds nothing).
TEST(Query, AtChineseIsASentenceOnlyWhileTheSwitchIsOn) {
  const std::string reply = SentenceReply(kTxtChain);
  struct Case {
    const char* config;
    bool sentence;
  } cases[] = {{"{}", true}, {"{\"把@中文也当一句话\":\"0\"}", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    Host host(EngineScript(c.config, &reply));
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    const std::string out = Client("copy 2 " + Query(0x16, 0, 0, 100, HexWide(L"@报告")) + "\nreplies 1 20000\n");
    host.Stop();
    if (c.sentence) {
      EXPECT_THAT(host.Out(), testing::HasSubstr("ext nl.sentence \"报告\" 0\n"));
      EXPECT_THAT(out, testing::HasSubstr(HexWide(L"Report.txt")));
    } else {
      EXPECT_THAT(host.Out(), testing::Not(testing::HasSubstr("ext nl.sentence")));
      EXPECT_THAT(Diag(), testing::HasSubstr("原生段: 1 条"));
      EXPECT_THAT(out, testing::HasSubstr("reply dwData=0x16 cb=28 "));
    }
  }
}

// A query with no sort field of its own, after one that sorted the shared
// result by size, comes back in the order of a fresh result, not by size.
TEST(Query, ASortOfOneQueryDoesNotLeakIntoTheNext) {
  Host host(EngineScript("{}", nullptr));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  auto ask = [](uint32_t sort) {
    const std::string out = Client("copy 18 " + Query2(0x70, 0, 0, 100, 0x1, sort, HexWide(L"files:")) + "\nreplies 1 20000\n");
    const size_t at = out.find("reply dwData=0x70 ");
    return at == std::string::npos ? std::string("no reply") : out.substr(at, out.find('\n', at) - at);
  };
  const std::string fresh = ask(17);  // no engine field: the created order
  const std::string bySize = ask(6);  // size, descending
  const std::string after = ask(17);
  EXPECT_NE(fresh, "no reply");
  EXPECT_NE(bySize, fresh) << "the fixture's created order is already by size";
  EXPECT_EQ(after, fresh);
}

// Once made, the result objects are kept: with the engine busy from then on
// (another search running), a query without a sort field after a sorted one
// still gets its reply, in the fresh order.
TEST(Query, AnUnsortedQueryAfterASortedOneIsAnsweredWhileTheEngineIsBusy) {
  SetEnvironmentVariableW(L"ZEM_IPCCOMPAT_IDLE_CHECKS", L"1");
  Host host(EngineScript("{}", nullptr));
  SetEnvironmentVariableW(L"ZEM_IPCCOMPAT_IDLE_CHECKS", nullptr);
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  auto ask = [](uint32_t sort) {
    const std::string out = Client("copy 18 " + Query2(0x71, 0, 0, 100, 0x1, sort, HexWide(L"files:")) + "\nreplies 1 20000\n");
    const size_t at = out.find("reply dwData=0x71 ");
    return at == std::string::npos ? std::string("no reply") : out.substr(at, out.find('\n', at) - at);
  };
  const std::string fresh = ask(17), bySize = ask(6), after = ask(17), again = ask(6);
  EXPECT_THAT(fresh, testing::Not(testing::HasSubstr(" cb=20 "))) << fresh;
  EXPECT_NE(bySize, fresh);
  EXPECT_EQ(after, fresh) << Diag();
  EXPECT_EQ(again, bySize);
}

// Another process of the user can put a link at the diagnostics file's name
// in the temporary folder: the file it leads to is not written. (Wine's
// symbolic links from CreateSymbolicLinkW do not resolve, so the hard link
// stands for both; a reparse point is refused by its attribute.)
TEST(Query, TheDiagnosticsFileIsNotWrittenThroughALink) {
  const std::wstring diag = TempDir() + L"ipccompat-diag.txt", outside = TempDir() + L"ipccompat-diag-elsewhere.txt";
  DeleteFileW(diag.c_str());
  WriteFileText(outside, "kept\n");
  ASSERT_TRUE(CreateHardLinkW(diag.c_str(), outside.c_str(), nullptr)) << GetLastError();
  // A failed assertion must not leave the link for the cases after this one.
  struct Unlink {
    std::wstring a, b;
    ~Unlink() { DeleteFileW(a.c_str()), DeleteFileW(b.c_str()); }
  } unlink{diag, outside};
  {
    Host host(EngineScript("{}", nullptr));
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    EXPECT_THAT(Client("copy 2 " + Query(0x31, 0, 0, 100, HexWide(L"report")) + "\nreplies 1 20000\n"),
                testing::HasSubstr("reply dwData=0x31 "));
    host.Stop();
    EXPECT_THAT(host.Out(), testing::HasSubstr("ipccompat-diag.txt 是链接或另有名字, 不写它"));
  }
  EXPECT_EQ(ReadFileText(outside), "kept\n");
  DeleteFileW(diag.c_str());
  DeleteFileW(outside.c_str());
  // A plain file there is written again.
  Host host(EngineScript("{}", nullptr));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  Client("copy 2 " + Query(0x32, 0, 0, 100, HexWide(L"report")) + "\nreplies 1 20000\n");
  EXPECT_THAT(Diag(), testing::HasSubstr("原文: report\n"));
}

// A junction at `link` leading to the folder `target` (false when the
// system will not make one).
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
  RemoveDirectoryW(link.c_str());
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + target, print = target;
  std::vector<uint8_t> b(8);
  auto u16 = [&b](size_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  const size_t subBytes = substitute.size() * 2, printBytes = print.size() * 2;
  u16(0), u16(subBytes), u16(subBytes + 2), u16(printBytes);
  for (const std::wstring* t : {&substitute, &print}) {
    for (wchar_t c : *t) u16(c);
    u16(0);
  }
  const uint32_t tag = IO_REPARSE_TAG_MOUNT_POINT;
  memcpy(b.data(), &tag, 4);
  const uint16_t length = static_cast<uint16_t>(b.size() - 8);
  memcpy(b.data() + 4, &length, 2);
  DWORD n = 0;
  const BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, b.data(), static_cast<DWORD>(b.size()), nullptr, 0, &n,
                                  nullptr);
  CloseHandle(h);
  if (!ok) RemoveDirectoryW(link.c_str());
  return ok != 0;
}

// The folder of the diagnostics file (the test build's switch) named through
// a junction, or a link in the folder's place: nothing is made in the folder
// it leads to, nothing written, noted once. A folder that cannot be opened
// (held by another process without sharing) is noted as such. The folder by
// its own name is written. (Wine makes no junction; setup-drive puts a Unix
// link, which is how Wine keeps one, on T: beside a plain folder.)
TEST(Query, TheDiagnosticsFileIsNotMadeThroughAFolderNamedAnotherWay) {
  const std::wstring build = L"T:\\ipccompat-diag-", junction = TempDir() + L"ipccompat-diag-junction";
  const std::wstring real = build + L"real", file = real + L"\\ipccompat-diag.txt";
  ASSERT_NE(GetFileAttributesW(real.c_str()), INVALID_FILE_ATTRIBUTES) << "setup-drive makes it";
  const std::string link = "是链接或另有名字, 不写诊断文件";
  struct Row {
    const char* what;
    std::wstring folder;
    std::string note;  // "": written
    bool held = false;
  };
  std::vector<Row> rows = {{"a link in the folder's place", build + L"link\\", link}};
  if (MakeJunction(junction, real)) rows.push_back({"junction", junction + L"\\", link});
  else printf("no junction made here (%lu): the link row stands for it\n", GetLastError());
  rows.push_back({"held without sharing", real + L"\\", "打不开 ( GetLastError=32 ), 不写诊断文件", true});
  rows.push_back({"its own name", real + L"\\", ""});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DeleteFileW(file.c_str());
    HANDLE held = INVALID_HANDLE_VALUE;
    if (row.held) {
      held = CreateFileW(real.c_str(), FILE_LIST_DIRECTORY, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    }
    SetEnvironmentVariableW(L"ZEM_IPCCOMPAT_DIAG_FOLDER", row.folder.c_str());
    Host host(EngineScript("{}", nullptr));
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    for (const char* id : {"31", "32"})
      EXPECT_THAT(Client("copy 2 " + Query(std::stoi(id, nullptr, 16), 0, 0, 100, HexWide(L"report")) +
                         "\nreplies 1 20000\n"),
                  testing::HasSubstr(std::string("reply dwData=0x") + id + " "));
    host.Stop();
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    SetEnvironmentVariableW(L"ZEM_IPCCOMPAT_DIAG_FOLDER", nullptr);
    if (!row.note.empty()) {
      EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES) << "made through the other name";
      EXPECT_THAT(host.Out(), testing::HasSubstr(row.note));
      EXPECT_EQ(host.Out().find(row.note), host.Out().rfind(row.note)) << "noted once";
    } else {
      EXPECT_THAT(ReadFileText(file), testing::HasSubstr("原文: report\n"));
      EXPECT_THAT(host.Out(), testing::Not(testing::HasSubstr("不写诊断文件")));
    }
  }
  DeleteFileW(file.c_str());
  RemoveDirectoryW(junction.c_str());
}

// A held search (the plug-in's debug switch keeps every search unfinished):
// it times out, it ends with a stop, and while it waits the queue takes 256
// more records and refuses the next.
class HeldSearch : public testing::Test {
 protected:
  void SetUp() override { SetEnvironmentVariableW(L"ZEM_IPCCOMPAT_HOLD_COMPLETION", L"1"); }
  void TearDown() override { SetEnvironmentVariableW(L"ZEM_IPCCOMPAT_HOLD_COMPLETION", nullptr); }
};

TEST_F(HeldSearch, TimesOutAndIsCancelled) {
  Host host(EngineScript("{\"查询超时毫秒\":\"50\"}", nullptr));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  const std::string out = Client("copy 2 " + Query(0x50, 0, 0, 100, HexWide(L"report")) + "\nreplies 1 20000\n");
  EXPECT_THAT(out, testing::HasSubstr("reply dwData=0x50 cb=28 00000000000000000000000000000000000000000000000000000000\n"));
  EXPECT_THAT(Diag(), testing::HasSubstr("状态: 查询超时已取消\n"));
}

TEST_F(HeldSearch, AStopEndsTheWaitAndTheQueueHoldsAtMost256) {
  Host host(EngineScript("{\"查询超时毫秒\":\"120000\"}", nullptr));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  // The first record is taken by the worker and held; then 257 more: the
  // queue takes 256 (each superseded by the next from the same window) and
  // refuses the rest. Were the first not yet taken, it fills one place.
  std::string script = "copy 2 " + Query(0x1000, 0, 0, 100, HexWide(L"report")) + "\npump 2000\n";
  for (int i = 1; i <= 257; ++i) script += "copy 2 " + Query(0x1000 + i, 0, 0, 100, HexWide(L"report")) + "\n";
  const std::string out = Client(script);
  size_t accepted = 0, refused = 0;
  for (size_t at = out.find("copy 2 34 -> 1\n"); at != std::string::npos; at = out.find("copy 2 34 -> 1\n", at + 1)) ++accepted;
  for (size_t at = out.find("copy 2 34 -> 0\n"); at != std::string::npos; at = out.find("copy 2 34 -> 0\n", at + 1)) ++refused;
  EXPECT_EQ(accepted + refused, 258u) << out.substr(0, 2000);
  EXPECT_GE(accepted, 256u);
  EXPECT_LE(accepted, 257u);
  // The search is still held (two minutes): the stop ends the wait.
  ASSERT_TRUE(host.Command("{\"export\":\"OnHostGone\"}"));
  EXPECT_THAT(Diag(), testing::HasSubstr("状态: 服务停止, 查询已取消\n"));
  ASSERT_TRUE(host.Command("{\"export\":\"Shutdown\"}"));
  EXPECT_EQ(host.Stop(), 0u);
}

TEST(Query, SvcDiagAndSvcStatusTellTheLastQueryAndTheService) {
  const std::string reply = SentenceReply(kTxtChain);
  Host host(EngineScript("{}", &reply));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  ASSERT_TRUE(host.Command("{\"export\":\"OnCommand\",\"command\":\"svc-diag\"}"));
  EXPECT_THAT(host.Out(), testing::HasSubstr("slot ShowToast 0 \"还没有收到过查询：请先在对方程序里搜一次，再点这里。\" 0\n"));
  Client("copy 2 " + Query(0x40, 0, 0, 100, HexWide(L"@一句话:txt")) + "\nreplies 1 20000\n");
  ASSERT_TRUE(host.Command("{\"export\":\"OnCommand\",\"command\":\"svc-diag\"}"));
  EXPECT_THAT(host.Out(), testing::HasSubstr("slot ClipboardSetText \"原文: @一句话:txt\\n"));
  EXPECT_THAT(host.Out(), testing::HasSubstr("slot ShowToast 0 \"最近一次查询的诊断已复制到剪贴板\" 1\n"));
  ASSERT_TRUE(host.Command("{\"export\":\"OnCommand\",\"command\":\"svc-status\"}"));
  EXPECT_THAT(host.Out(),
              testing::HasSubstr("slot ShowToast 0 \"服务: 已启用 | 窗口: 已接管 | 搜索窗: 已接管 | 已处理 1 次查询 / 回包 1 次 / "
                                 "失败 0 次 | 引擎状态 0 | 索引字段: 大小/修改/创建(未开)/访问(未开)/属性 | "
                                 "名称序改按评分: 开·评分字段未开 | 一句话: 开·拆句接口就绪·已用 1 次 | 管道 IPC3: 监听中·"
                                 "\\\\\\\\.\\\\PIPE\\\\Dezavozare IPC Session 1 / \\\\\\\\.\\\\PIPE\\\\Dezavozare IPC | "
                                 "连接 0 次 / 搜索 0 次 / 其他命令 0 次 / 明确拒绝 0 次\" 0\n"));
}

}  // namespace
