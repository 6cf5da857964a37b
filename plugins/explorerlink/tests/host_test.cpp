// explorerlink in the test host's loop mode: the scanner runs on its own
// thread against the records of a windows file that the test rewrites
// between commands; a configuration change triggers the next scan, and the
// tag requests are answered on the host's UI thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>

#include "plugins/explorerlink/tests/explorer_fixture.h"
#include "plugins/sidebarkit/testing/host_run.h"

namespace {

using explorertest::JsonEscaped;
using explorertest::TempTree;

std::wstring HostExeDir() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.find_last_of(L"\\/"));
}

// plugin_host in loop mode over the plug-in's program folder, one command a
// line on its standard input.
class LoopHost {
 public:
  LoopHost(SidebarHostRun& run, const std::string& script, const std::wstring& windowsFile) {
    // The test build of the plug-in: its windows come from the file.
    CopyFileW((HostExeDir() + L"\\..\\testing\\plugins\\explorerlink\\explorerlink.dll").c_str(),
              (run.Program() + L"\\plugins\\explorerlink\\explorerlink.dll").c_str(), FALSE);
    const std::wstring scriptPath = run.Program() + L"\\loop.json";
    WriteWhole(scriptPath, script);
    SetEnvironmentVariableW(L"ZEM_DEBUG_EXPLORER_WINDOWS", windowsFile.empty() ? nullptr : windowsFile.c_str());
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE outWrite = nullptr, inRead = nullptr;
    CreatePipe(&out_, &outWrite, &sa, 0);
    CreatePipe(&inRead, &in_, &sa, 0);
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = outWrite;
    si.hStdError = outWrite;
    si.hStdInput = inRead;
    std::wstring line = L"\"" + HostExeDir() + L"\\plugin_host.exe\" \"" + run.Program() + L"\" explorerlink \"" +
                        scriptPath + L"\"";
    started_ = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi_) != 0;
    SetEnvironmentVariableW(L"ZEM_DEBUG_EXPLORER_WINDOWS", nullptr);
    CloseHandle(outWrite);
    CloseHandle(inRead);
    // Reads until the host has ended and the pipe is drained: a Wine
    // service the host started may hold the pipe's other end open.
    reader_ = std::thread([this] {
      char buf[4096];
      for (;;) {
        DWORD avail = 0, got = 0;
        if (!PeekNamedPipe(out_, nullptr, 0, nullptr, &avail, nullptr)) break;
        if (avail > 0) {
          if (!ReadFile(out_, buf, std::min<DWORD>(avail, sizeof buf), &got, nullptr) || got == 0) break;
          std::lock_guard<std::mutex> lock(mutex_);
          output_.append(buf, got);
          continue;
        }
        if (!started_ || WaitForSingleObject(pi_.hProcess, 10) == WAIT_OBJECT_0) {
          if (PeekNamedPipe(out_, nullptr, 0, nullptr, &avail, nullptr) && avail > 0) continue;
          break;
        }
      }
    });
  }
  ~LoopHost() {
    Finish();
    if (reader_.joinable()) reader_.join();
    CloseHandle(out_);
  }
  bool Started() const { return started_; }
  // Writes the command; its number.
  int Post(const std::string& command) {
    const std::string line = command + "\n";
    DWORD wrote = 0;
    WriteFile(in_, line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr);
    return ++sent_;
  }
  // The output from `from` up to the command's "ok" line; empty on a time-out.
  std::string WaitOk(int n, size_t from, int ms = 30000) {
    const std::string ok = "ok " + std::to_string(n) + "\n";
    for (int waited = 0; waited <= ms; waited += 10) {
      const std::string out = Output();
      const size_t at = out.find(ok, from);
      if (at != std::string::npos) return out.substr(from, at - from);
      Sleep(10);
    }
    return std::string();
  }
  std::string Send(const std::string& command, int ms = 30000) {
    const size_t from = Output().size();
    return WaitOk(Post(command), from, ms);
  }
  // Ends the loop; the exit code (-1 while it still runs after a minute).
  int Finish() {
    if (!started_) return -1;
    if (in_) {
      Post("{\"host\":\"quit\"}");
      CloseHandle(in_);
      in_ = nullptr;
    }
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(pi_.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi_.hProcess, &code);
    else TerminateProcess(pi_.hProcess, 1);
    if (reader_.joinable()) reader_.join();
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    started_ = false;
    return code == STILL_ACTIVE ? -1 : static_cast<int>(code);
  }
  std::string Output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }

  // A tag request: the result and the reply text ("size" 0 offers no buffer).
  int Tag(const std::string& request, std::string* reply, int size = 65536) {
    const std::string out = Send("{\"export\":\"OnTagRequest\",\"request\":" + JsonText(request) +
                                 ",\"size\":" + std::to_string(size) + "}");
    const std::vector<std::string> lines = OutputLines(out, "call OnTagRequest -> ");
    if (lines.empty()) return -100;
    const size_t space = lines.back().find(' ');
    if (reply) *reply = Unquote(lines.back().substr(space + 1));
    return atoi(lines.back().c_str());
  }
  std::string Candidates() {
    std::string reply;
    Tag("{\"请求\":\"候选\",\"标识\":\"open folder\"}", &reply);
    return reply;
  }
  // Asks for a scan and waits until the candidates satisfy the check.
  std::string RescanUntil(const std::function<bool(const std::string&)>& done, int ms = 10000) {
    Send("{\"export\":\"OnConfigChanged\",\"keys\":\"[\\\"扫描间隔秒\\\"]\"}");
    std::string reply;
    for (int waited = 0; waited <= ms; waited += 100) {
      reply = Candidates();
      if (done(reply)) return reply;
      Sleep(100);
    }
    return reply;
  }

  static void WriteWhole(const std::wstring& path, const std::string& bytes) {
    const std::wstring temp = path + L".tmp";
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD wrote = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    CloseHandle(h);
    MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
  }

 private:
  HANDLE in_ = nullptr, out_ = nullptr;
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
  int sent_ = 0;
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
};

std::string Window(const std::wstring& path, const std::wstring& title, const char* cls = "CabinetWClass") {
  return "{\"class\":\"" + std::string(cls) + "\",\"path\":\"" + JsonEscaped(path) + "\",\"location\":\"" +
         JsonEscaped(title) + "\"}";
}
std::string Windows(const std::vector<std::string>& windows) {
  std::string out = "[";
  for (const std::string& w : windows) out += (out.size() > 1 ? "," : "") + w;
  return out + "]";
}
std::string LoopScript(const std::string& config) {
  return "{\"loop\":true,\"extensions\":{\"config.get\":{\"text\":" + JsonText(config) + "}}}";
}
std::string Row(const std::wstring& value, const std::wstring& label, const std::wstring& hint) {
  return ",{\"类型\":\"输入值\",\"值\":\"" + JsonEscaped(value) + "\",\"显示\":\"" + JsonEscaped(label) +
         "\",\"提示\":\"" + JsonEscaped(hint) + "\"}";
}
std::string Offer(const std::string& rows) {
  return "{\"可选输入\":[{\"类型\":\"分割线\",\"值\":\"可转入的文件夹\"}" + rows + "]}";
}
const char kEvery1s[] = "{\"扫描间隔秒\":\"1\"}";

TEST(ExplorerHost, TheTagOffersTheOpenFoldersAndAnswersTheirQueries) {
  SidebarHostRun run(L"explorerlink");
  TempTree t;
  const std::wstring docs = t.Folder(L"a\\docs"), Docs = t.Folder(L"b\\Docs"), files = t.Folder(L"My Files");
  const std::wstring windowsFile = t.Root() + L"\\windows.json";
  LoopHost::WriteWhole(windowsFile, Windows({Window(files, L"My Files"), Window(docs, L"docs"),
                                             Window(Docs, L"Docs"), Window(t.Root(), L"temp", "IEFrame"),
                                             "{\"class\":\"CabinetWClass\",\"path\":\"" + JsonEscaped(docs) +
                                                 "\",\"fail\":\"QueryService\"}"}));
  // Every 10 s: the first scan comes only when asked for.
  LoopHost host(run, LoopScript("{\"扫描间隔秒\":\"10\"}"), windowsFile);
  ASSERT_TRUE(host.Started());
  // Nothing is offered before the first list arrives.
  EXPECT_EQ(host.Tag("{\"请求\":\"候选\"}", nullptr), 0);
  const std::string offer = host.RescanUntil([](const std::string& r) { return !r.empty(); });
  EXPECT_EQ(offer, Offer(Row(docs, L"docs", docs) + Row(Docs, L"Docs", Docs) + Row(L"My Files", L"My Files", files)));

  std::string reply;
  const int length = host.Tag("{\"请求\":\"取值\",\"值\":\"My Files\"}", &reply);
  EXPECT_EQ(length, static_cast<int>(reply.size()));
  EXPECT_EQ(reply, "{\"类型\":\"wildcard\",\"查询\":\"\\\"" + JsonEscaped(files) + "\\\\*\\\"\"}");
  const int n = host.Tag("{\"请求\":\"取值\",\"值\":\"" + JsonEscaped(docs) + "\"}", nullptr, 0);
  EXPECT_GT(n, 0);
  EXPECT_EQ(host.Tag("{\"请求\":\"取值\",\"值\":\"" + JsonEscaped(docs) + "\"}", &reply, n), -7);
  EXPECT_EQ(host.Tag("{\"请求\":\"取值\",\"值\":\"" + JsonEscaped(docs) + "\"}", &reply, n + 1), n);
  EXPECT_EQ(reply, "{\"类型\":\"wildcard\",\"查询\":\"" + JsonEscaped(docs) + "\\\\*\"}");
  EXPECT_EQ(host.Tag("{\"请求\":\"其他\"}", nullptr), -1);
  EXPECT_EQ(host.Finish(), 0);
  const std::string out = host.Output();
  EXPECT_NE(out.find("slot Log 1 \"explorerlink 1.2.0 initialized (watching Explorer windows -> hosted tag 'open "
                     "folder'; declarative config via config.get)\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\ndone"), std::string::npos) << out;
}

// The tag takes a list only once: a post handled late, or a second one, never
// brings an older list back, and a configuration change by itself changes
// nothing that is offered.
TEST(ExplorerHost, ALateOrRepeatedHandOverKeepsTheNewestList) {
  SidebarHostRun run(L"explorerlink");
  TempTree t;
  const std::wstring x = t.Folder(L"x"), y = t.Folder(L"y"), z = t.Folder(L"z");
  const std::wstring windowsFile = t.Root() + L"\\windows.json";
  LoopHost::WriteWhole(windowsFile, Windows({Window(x, L"X")}));
  LoopHost host(run, LoopScript(kEvery1s), windowsFile);
  ASSERT_TRUE(host.Started());
  const std::string onlyX = Offer(Row(L"x", L"x", x));
  ASSERT_EQ(host.RescanUntil([&](const std::string& r) { return r == onlyX; }), onlyX);
  host.Send("{\"export\":\"OnConfigChanged\",\"keys\":\"[]\"}");
  EXPECT_EQ(host.Candidates(), onlyX);

  // The UI thread busy for five seconds while the scanner publishes y, then z.
  LoopHost::WriteWhole(windowsFile, Windows({Window(y, L"Y")}));
  const size_t from = host.Output().size();
  const int busy = host.Post("{\"export\":\"Sleep\",\"ms\":5000}");
  Sleep(2200);
  LoopHost::WriteWhole(windowsFile, Windows({Window(z, L"Z")}));
  ASSERT_FALSE(host.WaitOk(busy, from).empty());
  const std::string first = host.Candidates();
  EXPECT_NE(first, onlyX);
  const std::string onlyZ = Offer(Row(L"z", L"z", z));
  EXPECT_EQ(host.RescanUntil([&](const std::string& r) { return r == onlyZ; }), onlyZ);
  EXPECT_EQ(host.Finish(), 0);
}

TEST(ExplorerHost, ClosedFoldersAreRememberedInTheDataFile) {
  SidebarHostRun run(L"explorerlink");
  TempTree t;
  const std::wstring a = t.Folder(L"a"), b = t.Folder(L"b"), c = t.Folder(L"c"), d = t.Folder(L"d"),
                     e = t.Folder(L"e");
  run.PutData(L"最近文件夹", explorertest::U8(e) + "\r\n\r\n");
  const std::wstring windowsFile = t.Root() + L"\\windows.json";
  LoopHost::WriteWhole(windowsFile, Windows({Window(a, L"A"), Window(b, L"B"), Window(c, L"C"), Window(d, L"D")}));
  LoopHost host(run, LoopScript("{\"扫描间隔秒\":\"1\",\"记住已关闭的文件夹\":\"1\",\"记忆条数\":\"3\"}"), windowsFile);
  ASSERT_TRUE(host.Started());
  const std::string open = Offer(Row(L"a", L"a", a) + Row(L"b", L"b", b) + Row(L"c", L"c", c) + Row(L"d", L"d", d) +
                                 Row(L"e", L"e", e));
  ASSERT_EQ(host.RescanUntil([&](const std::string& r) { return r == open; }), open);
  LoopHost::WriteWhole(windowsFile, "[]");
  const std::string closed = Offer(Row(L"b", L"b", b) + Row(L"c", L"c", c) + Row(L"d", L"d", d));
  EXPECT_EQ(host.RescanUntil([&](const std::string& r) { return r == closed; }), closed);
  EXPECT_EQ(host.Finish(), 0);
  const std::vector<std::string> writes = DataWrites(host.Output(), "最近文件夹");
  ASSERT_EQ(writes.size(), 1u) << host.Output();
  EXPECT_EQ(writes[0], explorertest::U8(d + L"\n" + c + L"\n" + b + L"\n"));
  std::string file;
  ASSERT_TRUE(run.ReadData(L"最近文件夹", &file));
  EXPECT_EQ(file, writes[0]);
}

// The data file exists but does not read (the host answers -6 to the read of
// its bytes, twice): nothing is written while it does not, and the folders
// closed meanwhile join the file's own once it reads.
TEST(ExplorerHost, ADataFileThatFailsItsSecondReadIsKeptAndMergedLater) {
  SidebarHostRun run(L"explorerlink");
  TempTree t;
  const std::wstring a = t.Folder(L"a"), b = t.Folder(L"b"), c = t.Folder(L"c"), e = t.Folder(L"e");
  const std::string file = explorertest::U8(e) + "\n";
  const std::string length = "{\"result\":" + std::to_string(file.size()) + "}";
  const std::wstring windows = t.Root() + L"\\windows.json";
  LoopHost::WriteWhole(windows, Windows({Window(a, L"A"), Window(b, L"B")}));
  const std::string script =
      "{\"loop\":true,\"slots\":{\"DataRead\":{\"text\":" + JsonText(file) + ",\"answers\":[" + length +
      ",{\"result\":-6}," + length + ",{\"result\":-6}]}},\"extensions\":{\"config.get\":{\"text\":" +
      JsonText("{\"扫描间隔秒\":\"10\",\"记住已关闭的文件夹\":\"1\",\"记忆条数\":\"3\"}") + "}}}";
  LoopHost host(run, script, windows);
  ASSERT_TRUE(host.Started());
  const std::string open = Offer(Row(L"a", L"a", a) + Row(L"b", L"b", b));
  ASSERT_EQ(host.RescanUntil([&](const std::string& r) { return r == open; }), open);
  LoopHost::WriteWhole(windows, Windows({Window(c, L"C")}));
  const std::string closed = Offer(Row(L"a", L"a", a) + Row(L"b", L"b", b) + Row(L"c", L"c", c));
  ASSERT_EQ(host.RescanUntil([&](const std::string& r) { return r == closed; }), closed);
  EXPECT_TRUE(DataWrites(host.Output(), "最近文件夹").empty()) << host.Output();
  const std::string all = Offer(Row(L"a", L"a", a) + Row(L"b", L"b", b) + Row(L"c", L"c", c) + Row(L"e", L"e", e));
  EXPECT_EQ(host.RescanUntil([&](const std::string& r) { return r == all; }), all);
  EXPECT_EQ(host.Finish(), 0);
  const std::vector<std::string> writes = DataWrites(host.Output(), "最近文件夹");
  ASSERT_EQ(writes.size(), 1u) << host.Output();
  EXPECT_EQ(writes[0], explorertest::U8(b + L"\n" + a + L"\n" + e + L"\n"));
}

// The data file held open by another program while the plug-in starts: it
// is not replaced, and once free its folders join the ones closed since.
TEST(ExplorerHost, ADataFileHeldOpenAtTheStartIsNotReplaced) {
  SidebarHostRun run(L"explorerlink");
  TempTree t;
  const std::wstring a = t.Folder(L"a"), b = t.Folder(L"b"), e = t.Folder(L"e");
  run.PutData(L"最近文件夹", explorertest::U8(e) + "\n");
  HANDLE held = CreateFileW((run.Program() + L"\\plugins\\explorerlink\\data\\最近文件夹").c_str(), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::wstring windows = t.Root() + L"\\windows.json";
  LoopHost::WriteWhole(windows, Windows({Window(a, L"A")}));
  LoopHost host(run, LoopScript("{\"扫描间隔秒\":\"10\",\"记住已关闭的文件夹\":\"1\"}"), windows);
  ASSERT_TRUE(host.Started());
  const std::string open = Offer(Row(L"a", L"a", a));
  const std::string first = host.RescanUntil([&](const std::string& r) { return r == open; });
  CloseHandle(held);
  ASSERT_EQ(first, open);
  if (host.Output().find("slot DataRead -> -5") != std::string::npos) {
    host.Finish();
    GTEST_SKIP() << "this host reports a file held open as missing (-5)";
  }
  LoopHost::WriteWhole(windows, Windows({Window(b, L"B")}));
  const std::string later = Offer(Row(L"a", L"a", a) + Row(L"b", L"b", b) + Row(L"e", L"e", e));
  EXPECT_EQ(host.RescanUntil([&](const std::string& r) { return r == later; }), later);
  EXPECT_EQ(host.Finish(), 0);
  const std::vector<std::string> writes = DataWrites(host.Output(), "最近文件夹");
  ASSERT_EQ(writes.size(), 1u) << host.Output();
  EXPECT_EQ(writes[0], explorertest::U8(a + L"\n" + e + L"\n"));
}

// Under Wine the system's collection cannot count its windows: nothing is
// published, and the plug-in still stops at once.
TEST(ExplorerHost, TheSystemCollectionPublishesNothingAndStopsAtOnce) {
  SidebarHostRun run(L"explorerlink");
  LoopHost host(run, LoopScript("{\"扫描间隔秒\":\"1\",\"包含所有驱动器\":\"1\"}"), L"");
  ASSERT_TRUE(host.Started());
  host.Send("{\"export\":\"OnConfigChanged\",\"keys\":\"[]\"}");
  host.Send("{\"export\":\"Pump\",\"ms\":1500}");
  std::string reply = "x";
  EXPECT_EQ(host.Tag("{\"请求\":\"候选\"}", &reply), 0);
  EXPECT_EQ(reply, "");
  const DWORD start = GetTickCount();
  EXPECT_FALSE(host.Send("{\"export\":\"Shutdown\"}").empty());
  EXPECT_LT(GetTickCount() - start, 5000u);
  EXPECT_EQ(host.Finish(), 0);
}

// A scan held inside the shell windows source past the shutdown wait: the
// plug-in stops without it, keeps what it uses, and the scan ends later
// without touching anything freed or calling the host (a folder closed in
// that scan is not written, the configuration not read).
TEST(ExplorerHost, AScanHeldPastTheShutdownWaitLeavesItsStateAlive) {
  SidebarHostRun run(L"explorerlink");
  TempTree t;
  const std::wstring a = t.Folder(L"a"), b = t.Folder(L"b");
  const std::wstring windowsFile = t.Root() + L"\\windows.json";
  LoopHost::WriteWhole(windowsFile, Windows({Window(a, L"A"), Window(b, L"B")}));
  LoopHost host(run, LoopScript("{\"扫描间隔秒\":\"1\",\"记住已关闭的文件夹\":\"1\"}"), windowsFile);
  ASSERT_TRUE(host.Started());
  const std::string open = Offer(Row(L"a", L"a", a) + Row(L"b", L"b", b));
  ASSERT_EQ(host.RescanUntil([&](const std::string& r) { return r == open; }), open);
  LoopHost::WriteWhole(windowsFile, "{\"hold_ms\":9500,\"windows\":" + Windows({Window(a, L"A")}) + "}");
  host.Send("{\"export\":\"OnConfigChanged\",\"keys\":\"[]\"}");
  Sleep(800);  // the scan is inside the source now
  EXPECT_FALSE(host.Send("{\"export\":\"Shutdown\"}", 20000).empty());
  // The scan ends after the wait and its thread runs one more cycle.
  const std::string after = host.Send("{\"export\":\"Pump\",\"ms\":2500}");
  for (const char* call : {"ext config.get", "slot DataWrite", "slot DataRead"})
    EXPECT_EQ(after.find(call), std::string::npos) << call << "\n" << after;
  EXPECT_EQ(host.Tag("{\"请求\":\"候选\"}", nullptr), 0);
  EXPECT_EQ(host.Finish(), 0);
  EXPECT_NE(host.Output().find("\ndone"), std::string::npos) << host.Output();
}

TEST(ExplorerHost, ATableSmallerThan272BytesIsRefusedAndShutdownRightAfterInitEnds) {
  SidebarHostRun small(L"explorerlink");
  const std::string refused = small.Run("{\"size\":264,\"extensions\":{\"config.get\":{}}}");
  EXPECT_EQ(refused.find("loaded\n"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("slot Log"), std::string::npos) << refused;
  SidebarHostRun run(L"explorerlink");
  const std::string out = run.Run("{}");
  EXPECT_NE(out.find("loaded\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\ndone"), std::string::npos) << out;
}

}  // namespace
