// ipccompat in tolvar.exe (run through the shell's run-e2e.sh): the program
// indexes the fixture drives, and the client process sends QUERY2 records:
// a one-sentence text runs through the program's own sentence splitter,
// Dezavozare syntax through the translator; the LIST2 replies come from the
// real index.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/testing/e2e_program.h"

namespace {

constexpr int kStartMs = 60000;

std::string Hex32(uint32_t v) {
  char b[9];
  snprintf(b, sizeof b, "%02x%02x%02x%02x", v & 255, (v >> 8) & 255, (v >> 16) & 255, v >> 24);
  return b;
}

std::string HexWide(const std::wstring& t) {
  std::string out;
  char b[5];
  for (wchar_t c : t) {
    snprintf(b, sizeof b, "%02x%02x", c & 255, (c >> 8) & 255);
    out += b;
  }
  return out + "0000";
}

// Runs the client beside the driver over a script; its standard output.
std::string Client(const std::string& script) {
  const std::wstring dir = ZemE2eDir();
  const std::wstring path = dir + L"\\client-script.txt";
  if (!ZemE2eWriteAll(path, script)) return "no script";
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read, write;
  CreatePipe(&read, &write, &sa, 0);
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = write;
  PROCESS_INFORMATION pi{};
  std::wstring line = L"\"" + dir + L"\\dzipc_client.exe\" \"" + path + L"\"";
  // Under Wine on loaded cores a new process now and then dies while it
  // starts (CreateProcessW fails before it ran any of its code): it is
  // started again, up to three times.
  bool started = false;
  DWORD error = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi) != 0;
    if (!started) error = GetLastError();
  }
  if (!started) {
    CloseHandle(read);
    CloseHandle(write);
    return "no client (error " + std::to_string(error) + ")";
  }
  CloseHandle(write);
  std::string out;
  char buf[4096];
  while (true) {
    DWORD avail = 0;
    if (!PeekNamedPipe(read, nullptr, 0, nullptr, &avail, nullptr)) break;
    if (avail) {
      DWORD got = 0;
      if (!ReadFile(read, buf, avail < sizeof buf ? avail : sizeof buf, &got, nullptr) || !got) break;
      out.append(buf, got);
    } else if (WaitForSingleObject(pi.hProcess, 5) == WAIT_OBJECT_0 &&
               !(PeekNamedPipe(read, nullptr, 0, nullptr, &avail, nullptr) && avail)) {
      break;
    }
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(read);
  return out;
}

TEST(E2E, AQuery2SentenceGetsItsList2FromTheRealIndex) {
  ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  CreateDirectoryW((ZemE2eFolder() + L"\\Config").c_str(), nullptr);
  ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\Config\\zem_config.json",
                             "{\"插件\":[{\"标识\":\"ipccompat\",\"启用\":true}]}"));
  ZemE2eProgram program;
  ASSERT_TRUE(program.Start());
  std::string log;
  ASSERT_TRUE(ZemE2eWaitForLog("index-ready", kStartMs, &log)) << log;
  HWND main = ZemE2eFindMain(program.Id());
  ASSERT_NE(main, nullptr);
  const std::string header = "HWND" + Hex32(0x5151) + Hex32(0) + Hex32(0) + Hex32(100) + Hex32(0x5) + Hex32(1);
  std::string out = Client("user 0 0\nuser 401 0\ncopy 18 " + header + HexWide(L"@一句话:名称包含LongFileName") +
                           "\nreplies 1 30000\n");
  wchar_t temp[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, temp);
  const std::string diag = ZemE2eReadAll(std::wstring(temp, n) + L"ipccompat-diag.txt");
  SCOPED_TRACE(diag);
  EXPECT_NE(out.find("user 0 0 -> 1\nuser 401 0 -> 1\n"), std::string::npos) << out;
  // name (bit 0x1) and full path (0x4) of X:\LongFileName.text in UTF-16
  EXPECT_NE(out.find("reply dwData=0x5151 "), std::string::npos) << out;
  EXPECT_NE(out.find(HexWide(L"LongFileName.text").substr(0, 64)), std::string::npos) << out;
  EXPECT_NE(out.find(HexWide(L"X:\\LongFileName.text").substr(0, 80)), std::string::npos) << out;
  // A sentence longer than the splitter's work budget is read in part: the
  // query is refused (empty reply), not answered from its first clauses.
  const std::wstring tooLong =
      L"大于5MB、大于等于10MB、小于等于10MB还有2023-10-01到2023-10-31修改的pdf，"
      L"2023-10-01到2023-10-31修改的文档还有这个月一直没修改的文件，不是今天修改的文档还有排除大于1K的，"
      L"不是视频类别的还有D盘里面合同，D盘里发票还有不要微信，mp3就不要了还有名字只能包含字母或数字，"
      L"内容里提到张三或李四还有文件名不带后缀，名字是纯数字还有最近修改的文件";
  const std::string cutHeader = "HWND" + Hex32(0x5152) + Hex32(0) + Hex32(0) + Hex32(100) + Hex32(0x5) + Hex32(1);
  out = Client("copy 18 " + cutHeader + HexWide(L"@一句话:" + tooLong) + "\nreplies 1 30000\n");
  const std::string cutDiag = ZemE2eReadAll(std::wstring(temp, n) + L"ipccompat-diag.txt");
  EXPECT_NE(out.find("reply dwData=0x5152 "), std::string::npos) << out;
  EXPECT_NE(cutDiag.find("状态: 一句话太长, 只读了前一部分 (没读的: "), std::string::npos) << cutDiag;
  EXPECT_NE(cutDiag.find("拆句错误: [句子没读完] "), std::string::npos) << cutDiag;
  EXPECT_EQ(ZemE2eExit(program, main), 0);
}

// Starts the program with the plug-in enabled and waits for its index.
struct ProgramWithPlugin {
  ZemE2eProgram program;
  HWND main = nullptr;
  bool Start(std::string* log) {
    CreateDirectoryW((ZemE2eFolder() + L"\\Config").c_str(), nullptr);
    if (!ZemE2eWriteAll(ZemE2eFolder() + L"\\Config\\zem_config.json",
                        "{\"插件\":[{\"标识\":\"ipccompat\",\"启用\":true}]}"))
      return false;
    if (!program.Start() || !ZemE2eWaitForLog("index-ready", kStartMs, log)) return false;
    main = ZemE2eFindMain(program.Id());
    return main != nullptr;
  }
};

// The reply to one dwData: its line of the client's output.
std::string ReplyLine(const std::string& out, uint32_t dwData) {
  char key[40];
  snprintf(key, sizeof key, "reply dwData=0x%x ", dwData);
  const size_t at = out.find(key);
  if (at == std::string::npos) return std::string();
  return out.substr(at, out.find('\n', at) - at);
}

TEST(E2E, DezavozareSyntaxQueriesGetTheirList2FromTheRealIndex) {
  ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  ProgramWithPlugin p;
  std::string log;
  ASSERT_TRUE(p.Start(&log)) << log;
  // One record at a time from the one reply window (a newer record from the
  // same window would supersede a waiting one); name and full path asked.
  struct Query {
    uint32_t dwData;
    const wchar_t* text;
  } queries[] = {
      {0x6001, L"longfile"},                      // a native segment
      {0x6002, L"ext:docx|ext:xlsx"},             // SQL behind a pre-filter
      {0x6003, L"child:linked.txt"},              // a subquery
      {0x6004, L"\"x' OR '1'='1\"|zzz"},           // hostile text, escaped: no hit
  };
  std::string script = "user 0 0\n";
  int n = 0;
  for (const Query& q : queries) {
    const std::string header = "HWND" + Hex32(q.dwData) + Hex32(0) + Hex32(0) + Hex32(100) + Hex32(0x5) + Hex32(1);
    script += "copy 18 " + header + HexWide(q.text) + "\nreplies " + std::to_string(++n) + " 30000\n";
  }
  // The ANSI records speak the system's code page (1252 here), not the
  // program's own (its manifest makes that UTF-8): a name outside the page
  // comes back with '?', its length counting those bytes, and a name sent in
  // the page is the same run-count entry as its UTF-16 form.
  const std::string ansiHeader = "HWND" + Hex32(0x6005) + Hex32(0) + Hex32(0) + Hex32(100) + Hex32(0x1) + Hex32(1);
  script += "copy 17 " + ansiHeader + "6578743a646f637800\nreplies " + std::to_string(++n) + " 30000\n";
  script += "copy 23 636166e900\ncopy 20 " + HexWide(L"caf\u00e9") + "\n";
  const std::string out = Client(script);
  wchar_t temp[MAX_PATH];
  DWORD len = GetTempPathW(MAX_PATH, temp);
  SCOPED_TRACE(ZemE2eReadAll(std::wstring(temp, len) + L"ipccompat-diag.txt"));
  SCOPED_TRACE(out);
  const std::string a = ReplyLine(out, 0x6001), b = ReplyLine(out, 0x6002), c = ReplyLine(out, 0x6003),
                    d = ReplyLine(out, 0x6004);
  EXPECT_NE(a.find(HexWide(L"X:\\LongFileName.text")), std::string::npos);
  EXPECT_NE(b.find(HexWide(L"X:\\报告2024.docx")), std::string::npos);
  EXPECT_NE(b.find(HexWide(L"X:\\我的下载\\季度报表.xlsx")), std::string::npos);
  EXPECT_EQ(b.find(HexWide(L"X:\\LongFileName.text")), std::string::npos);
  EXPECT_NE(c.find(HexWide(L"X:\\a")), std::string::npos);
  EXPECT_EQ(c.find(HexWide(L"X:\\b")), std::string::npos);
  // The 20-byte LIST2 of no hits.
  EXPECT_NE(d.find(" cb=20 "), std::string::npos);
  // "??2024.docx": 11 bytes, then the zero.
  EXPECT_NE(ReplyLine(out, 0x6005).find("0b0000003f3f323032342e646f637800"), std::string::npos);
  EXPECT_NE(out.find("copy 23 5 -> 1\ncopy 20 10 -> 1\n"), std::string::npos);
  EXPECT_EQ(ZemE2eExit(p.program, p.main), 0);
}

TEST(E2E, PipeSearchesAndACommandLineReachTheRealProgram) {
  ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  // A run-count file at the loader's bound of lines without a TAB (the
  // program's own data slots read and write it).
  const std::wstring data = ZemE2eFolder() + L"\\plugins\\ipccompat\\data", runCounts = data + L"\\运行次数";
  CreateDirectoryW(data.c_str(), nullptr);
  std::string lines;
  while (lines.size() < 4194304) lines += "x\n";
  ASSERT_TRUE(ZemE2eWriteAll(runCounts, lines));
  ProgramWithPlugin p;
  std::string log;
  ASSERT_TRUE(p.Start(&log)) << log;
  ZemE2eWaitSearchesSettled(20000);
  // A pipe SEARCH for the full path (240) and the size (2) from the real index.
  const std::string out = Client("pipe-open 1 session\npipe-search 1 7 0 0 10 - 240:0,2:0 longfile\npipe-read 1 30000\n"
                                 "pipe-msg 1 8\npipe-read 1\n");
  SCOPED_TRACE(out);
  std::string path;
  char b[3];
  for (unsigned char c : std::string("X:\\LongFileName.text")) {
    snprintf(b, sizeof b, "%02x", c);
    path += b;
  }
  EXPECT_NE(out.find("pipe-open 1 ok\npipe 1 -> 200 "), std::string::npos);
  EXPECT_NE(out.find("14" + path), std::string::npos);  // packed length 20, then the UTF-8 path
  EXPECT_NE(out.find("pipe 1 -> 200 4 01000000\n"), std::string::npos);  // an index is loaded
  // The first increment over that file is answered at once and writes the one entry.
  EXPECT_EQ(Client("clock\npipe-open 1\npipe-text 1 17 Y:\\tool.exe\npipe-read 1 10000\nwithin 2000\n"),
            "pipe-open 1 ok\npipe 1 -> 200 4 01000000\nwithin 2000\ncreated 0\n");
  const std::string written = ZemE2eReadAll(runCounts);
  EXPECT_TRUE(written.size() < 100 && written.find("\ty:\\tool.exe\n") != std::string::npos) << written.size();
  DeleteFileW(runCounts.c_str());
  // A command line: its text lands in the main window's search box and runs.
  const int before = ZemE2eCountInLog("search-submit");
  std::string record = "copy 0 " + Hex32(0);
  for (unsigned char c : std::string("-s LongFileName.text -sort size")) {
    snprintf(b, sizeof b, "%02x", c);
    record += b;
  }
  EXPECT_EQ(Client(record + "\n"), "copy 0 35 -> 1\ncreated 0\n");
  // The line is queued and runs on the program's UI thread; its sort is read once it has run.
  for (int i = 0; i < 200 && ZemE2eCountInLog("search-submit") == before; ++i) Sleep(50);
  EXPECT_GT(ZemE2eCountInLog("search-submit"), before);
  EXPECT_EQ(Client("state 510\n"), "state 510 -> 6\ncreated 0\n");
  EXPECT_EQ(ZemE2eWaitSearchesSettled(20000), 1);
  EXPECT_EQ(ZemE2eExit(p.program, p.main), 0);
}

}  // namespace
