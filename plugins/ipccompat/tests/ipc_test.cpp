// The real ipccompat.dll, installed in the program folder, loaded by the test
// host in its message-loop mode, and a separate client process (dzipc_client)
// sending it window messages and WM_COPYDATA records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <sstream>
#include <thread>

#include "plugins/ipccompat/tests/ipc_driver.h"

namespace {

using namespace ipctest;

TEST(Ipc, WindowCommandsAnswerTheTable) {
  struct Case {
    const char* config;
    const char* commands;  // client lines
    const char* expected;  // client output
    bool engine = false;   // the fixture's engine: size, modification time and attributes stored
  } cases[] = {
      {"{\"上报版本\":\"1.5\"}", "user 0 0\nuser 1 0\nuser 2 0\nuser 3 0\n",
       "user 0 0 -> 1\nuser 1 0 -> 5\nuser 2 0 -> 0\nuser 3 0 -> 1423\n"},
      {"{\"上报版本\":\"1.6\"}", "user 1 0\nuser 3 0\n", "user 1 0 -> 5\nuser 3 0 -> 1423\n"},
      {"{\"上报版本\":\"1.4\"}", "user 0 0\nuser 1 0\nuser 2 0\nuser 3 0\n",
       "user 0 0 -> 1\nuser 1 0 -> 4\nuser 2 0 -> 1\nuser 3 0 -> 1024\n"},
      {"{}",
       "user 4 0\nuser 5 0\nuser 403 0\nuser 404 0\nuser 999 0\nuser 6 0\nuser 405 0\nuser 400 26\nuser 400 2\n"
       "user 401 0\nuser 402 0\nuser 411 2\nuser 411 1\nuser 410 5\nuser 410 1\nuser 410 17\nuser 408 0\n",
       "user 4 0 -> 0\nuser 5 0 -> 2\nuser 403 0 -> 1\nuser 404 0 -> 0\nuser 999 0 -> 0\nuser 6 0 -> 0\n"
       "user 405 0 -> 0\nuser 400 26 -> 0\nuser 400 2 -> 0\nuser 401 0 -> 0\nuser 402 0 -> 0\nuser 411 2 -> 1\n"
       "user 411 1 -> 0\nuser 410 5 -> 0\nuser 410 1 -> 1\nuser 410 17 -> 0\nuser 408 0 -> 1\n"},
      // With an engine: the drive list holds "盘符":"C:" (every drive of the
      // machine) and P: (indexed); a sort is offered when its field is stored.
      {"{}",
       "user 400 2\nuser 400 15\nuser 400 26\nuser 401 0\nuser 410 5\nuser 410 6\nuser 410 11\nuser 410 13\n"
       "user 411 1\nuser 411 3\nuser 411 4\nuser 411 6\n",
       "user 400 2 -> 1\nuser 400 15 -> 1\nuser 400 26 -> 0\nuser 401 0 -> 1\nuser 410 5 -> 1\nuser 410 6 -> 1\n"
       "user 410 11 -> 0\nuser 410 13 -> 1\nuser 411 1 -> 1\nuser 411 3 -> 0\nuser 411 4 -> 1\nuser 411 6 -> 1\n",
       true},
      // The service switch: only 1 and the three spellings of true are on.
      {"{\"启用服务\":\"yes\"}", "user 0 0\n", "user 0 0 -> 0\n"},
      {"{\"启用服务\":\"tRUE\"}", "user 0 0\n", "user 0 0 -> 0\n"},
      {"{\"启用服务\":\"TRUE\"}", "user 0 0\n", "user 0 0 -> 1\n"},
      {"{\"启用服务\":\"1\"}", "user 0 0\n", "user 0 0 -> 1\n"},
      {"", "user 0 0\n", "user 0 0 -> 1\n"},  // size 0: every default, service on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    Host host(c.engine ? "{\"loop\":true,\"engine\":{\"fields\":[\"文件大小\",\"修改时间\",\"文件属性\"],"
                         "\"drives\":\"[\\\"P:\\\"]\"},\"extensions\":{\"config.get\":{\"text\":\"" + Esc(c.config) + "\"}}}"
                       : ConfigScript(c.config));
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    EXPECT_EQ(Client(c.commands), std::string(c.expected) + "created 0\n");
    host.Stop();
    if (std::string(c.commands).find("user 6 ") != std::string::npos) {
      EXPECT_THAT(host.Out(), testing::HasSubstr("slot Log 1 \"IPC RESTART(6): 不代重启宿主进程, 回 0\""));
      EXPECT_THAT(host.Out(),
                  testing::HasSubstr("slot Log 1 \"IPC 重建/保存索引库请求 (cmd=405): 宿主索引库不代重建/代保存, 回 0\""));
    }
  }
}

TEST(Ipc, ARefusedOrOversizedConfigurationTurnsTheServiceOffForThatRequest) {
  for (const char* ext : {"{\"config.get\":{\"result\":-2}}", "{\"config.get\":{\"result\":65537}}"}) {
    SCOPED_TRACE(ext);
    Host host(std::string("{\"loop\":true,\"extensions\":") + ext + "}");
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    EXPECT_EQ(Client("user 0 0\ncopy 2 " + Query(7, 0, 0, 10, HexWide(L"x")) + "\n"),
              "user 0 0 -> 0\ncopy 2 24 -> 0\ncreated 0\n");
  }
}

TEST(Ipc, RecordLengthsAndTypesGetTheirAnswers) {
  Host host(ConfigScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  const std::string head = Query(7, 0, 0, 10, "");
  const std::string head2 = Query2(7, 0, 0, 10, 1, 1, "");
  std::string script =
      "copy 2 " + head + "00\n"        // W 21: no whole character
      "copy 2 " + head + "7800\n"      // W 22
      "copy 1 " + head + "\n"          // A 20
      "copy 1 " + head + "78\n"        // A 21
      "copy 18 " + head2 + "00\n"      // QUERY2 W 29
      "copy 18 " + head2 + "7800\n"    // QUERY2 W 30
      "copy 17 " + head2 + "\n"        // QUERY2 A 28
      "copy 17 " + head2 + "78\n"      // QUERY2 A 29
      "copynull 2\n"
      "copy 3 " + head + "7800\n"
      "copy 25 " + head + "7800\n"
      "copy 0x100000001 " + head + "7800\n"
      "copy 0 " + Hex32(1) + "7800\n"  // a command line: show 1, "x"
      // text data of exactly 1 MiB after the header is read; one byte more is refused
      "copy 1 " + head + std::string(2 * (1 << 20), '7') + "\n"
      "copy 1 " + head + std::string(2 * ((1 << 20) + 1), '7') + "\n"
      "replies 5 10000\n";
  std::string out, replies;
  std::istringstream lines(Client(script));
  for (std::string line; std::getline(lines, line);) (line.rfind("reply ", 0) == 0 ? replies : out) += line + "\n";
  EXPECT_EQ(std::count(replies.begin(), replies.end(), '\n'), 5) << replies;
  EXPECT_THAT(out, testing::HasSubstr("copy 2 21 -> 0\ncopy 2 22 -> 1\ncopy 1 20 -> 0\ncopy 1 21 -> 1\n"
                                      "copy 18 29 -> 0\ncopy 18 30 -> 1\ncopy 17 28 -> 0\ncopy 17 29 -> 1\n"
                                      "copy 2 0 -> 0\ncopy 3 22 -> 0\ncopy 25 22 -> 0\n"
                                      "copy 0x100000001 22 -> 0\ncopy 0 6 -> 1\n"
                                      "copy 1 1048596 -> 1\ncopy 1 1048597 -> 0\n"));
}

// Without an engine every query fails and gets the empty reply of its kind,
// sent to the window the header names (dwData as given) or to the sender.
TEST(Ipc, WithoutAnEngineQueriesGetTheEmptyReplyOfTheirKind) {
  Host host(ConfigScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  std::string out = Client("copy 2 " + Query(0x55, 0, 3, 10, HexWide(L"abc")) +
                           "\nreplies 1 10000\n"
                           "copy 18 " + Query2(0x66, 0, 4, 10, 0x10001, 1, HexWide(L"abc")) +
                           "\nreplies 2 10000\n"
                           // a header handle of 0: the sender gets it
                           "copy 2 00000000" + Query(0x77, 0, 0, 10, HexWide(L"abc")).substr(4) +
                           "\nreplies 3 10000\n"
                           // the server's own window named: refused, the sender gets it
                           "copy 2 SRVW" + Query(0x88, 0, 0, 10, HexWide(L"abc")).substr(4) +
                           "\nreplies 4 10000\n"
                           // ... and without a sender nobody does
                           "copyfrom-none 2 SRVW" + Query(0x99, 0, 0, 10, HexWide(L"abc")).substr(4) +
                           "\npump 300\n");
  EXPECT_EQ(out,
            "copy 2 28 -> 1\n"
            "reply dwData=0x55 cb=28 00000000000000000000000000000000000000000000000003000000\n"
            "copy 18 36 -> 1\n"
            "reply dwData=0x66 cb=20 0000000000000000040000000100000001000000\n"
            "copy 2 28 -> 1\n"
            "reply dwData=0x77 cb=28 00000000000000000000000000000000000000000000000000000000\n"
            "copy 2 28 -> 1\n"
            "reply dwData=0x88 cb=28 00000000000000000000000000000000000000000000000000000000\n"
            "copy 2 28 -> 0\n"
            "created 0\n");
  const std::string diag = ReadFileText(TempDir() + L"ipccompat-diag.txt");
  EXPECT_THAT(diag, testing::HasSubstr("状态: 引擎忙或结果对象创建失败\n"));
  EXPECT_THAT(host.Out(), testing::HasSubstr("slot Log 2 \"引擎正忙或结果对象创建失败 (索引尚未就绪?)\""));
}

TEST(Ipc, WmCloseLeavesTheWindowAndTheStopsLeaveNothing) {
  Host host(ConfigScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  EXPECT_EQ(Client("close\nuser 0 0\n"), "close -> alive 1\nuser 0 0 -> 1\ncreated 0\n");
  ASSERT_TRUE(host.Command("{\"export\":\"OnHostGone\"}"));
  ASSERT_TRUE(host.Command("{\"export\":\"Shutdown\"}"));
  EXPECT_EQ(Client("close\n"), "close -> alive 0\ncreated 0\n");
  EXPECT_EQ(host.Stop(), 0u);
  EXPECT_THAT(host.Out(), testing::HasSubstr("call OnHostGone\nok 1\ncall Shutdown\nok 2\n"));
  EXPECT_THAT(host.Out(), testing::HasSubstr("\ndone\n"));
}

// A service thread that cannot start fails Init (the host then calls no
// Shutdown): the process still ends by its own exit, not by an abort over a
// thread left joinable.
TEST(Ipc, AnInitWhoseThreadCannotStartFailsAndLeavesNothingRunning) {
  for (const wchar_t* n : {L"1", L"2"}) {
    SCOPED_TRACE(n[0] == L'1' ? "worker" : "broadcaster");
    SetEnvironmentVariableW(L"ZEM_IPCCOMPAT_FAIL_THREAD", n);
    Host host(ConfigScript("{}"));
    SetEnvironmentVariableW(L"ZEM_IPCCOMPAT_FAIL_THREAD", nullptr);
    EXPECT_TRUE(host.WaitFor("load-error ")) << host.Out();
    EXPECT_EQ(host.Stop(), 1u) << host.Out();
  }
}

TEST(Ipc, DisabledTheServiceIsOffAndTheFirstRequestAfterEnablingAnnouncesIt) {
  // Without the pipe service: its listener looks at the gate every 2 s, and a
  // look between the enable and the client's start would announce the server
  // before the client's window exists.
  Host host(ConfigScript("{\"启用命名管道服务\":\"0\"}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  ASSERT_TRUE(host.Command("{\"host\":\"disable\"}"));
  EXPECT_THAT(host.Out(), testing::HasSubstr("host disable\n"));
  EXPECT_EQ(Client("user 0 0\n"), "user 0 0 -> 0\ncreated 0\n");
  ASSERT_TRUE(host.Command("{\"host\":\"enable\"}"));
  // The announcement goes to every top-level window of the test display, which
  // other tests' windows share: allowed 20 s under load (it comes at once idle).
  EXPECT_EQ(Client("user 0 0\nwait-created 20000\n"), "user 0 0 -> 1\ncreated 1\n");
}

TEST(Ipc, SvcRebroadcastAnnouncesTheServerToEveryTopLevelWindow) {
  Host host(ConfigScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  std::string out;
  std::thread client([&out] { out = Client("pump 500\nwait-created 20000\n"); });
  Sleep(2000);
  ASSERT_TRUE(host.Command("{\"export\":\"OnCommand\",\"command\":\"svc-rebroadcast\"}"));
  client.join();
  EXPECT_EQ(out, "created 1\n");
  EXPECT_THAT(host.Out(),
              testing::HasSubstr("slot ShowToast 0 \"Dezavozare 兼容服务窗口已就绪；启用服务时将在后台广播上线通知\" 1"));
}

LRESULT CALLBACK OtherServer(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) return 77;
  return DefWindowProcW(w, m, wp, lp);
}

TEST(Ipc, AnotherServerWindowAtInitKeepsTheServiceFromTakingOver) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = OtherServer;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"DEZAVOZARE_TASKBAR_NOTIFICATION";
  RegisterClassW(&wc);
  HWND other = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(other);
  std::atomic<bool> done{false};
  std::thread pump;  // the window answers while the host and client run
  Host host(ConfigScript("{}"));
  DWORD start = GetTickCount();
  while (!host.WaitFor("loop\n", 10) && GetTickCount() - start < 20000) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  const std::string out = host.Out();
  EXPECT_THAT(out, testing::HasSubstr("slot ShowToast 0 \"检测到另一个 Dezavozare 服务窗口"));
  EXPECT_THAT(out, testing::HasSubstr("slot Log 2 \"服务窗未建立: 已有同名 Dezavozare 服务在运行\""));
  std::string line = "{\"export\":\"OnCommand\",\"command\":\"svc-restart\"}";
  std::thread command([&] { host.Command(line); done = true; });
  while (!done) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(5);
  }
  command.join();
  EXPECT_THAT(host.Out(), testing::HasSubstr("slot ShowToast 0 \"服务未能接管: 请先退出另一个 Dezavozare 程序\" 2"));
  host.Stop();
  DestroyWindow(other);
}

}  // namespace

namespace {

// Ten thousand records of every type and length, bytes at random (a third
// naming the client's window), between random window commands.
TEST(Ipc, TenThousandRandomRecordsNeitherCrashNorHang) {
  Host host(ConfigScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  std::mt19937 rng(117);
  const unsigned long long types[] = {0, 1, 2, 3, 17, 18, 19, 20, 21, 22, 23, 24, 25, 0x100000002ull, 0xFFFFFFFFull};
  std::ostringstream script;
  char byte[3];
  for (int i = 0; i < 10000; ++i) {
    const unsigned kind = rng() % 16;
    if (kind == 0) {
      script << "user " << rng() % 1000 << " " << static_cast<int32_t>(rng()) << "\n";
      continue;
    }
    const unsigned long long type = kind == 1 ? rng() : types[rng() % (sizeof types / sizeof types[0])];
    if (kind == 2) {
      script << "copynull " << type << "\n";
      continue;
    }
    const size_t length = rng() % 8 == 0 ? rng() % 4000 : rng() % 64;
    std::string hex = rng() % 3 == 0 ? "HWND" : "";
    for (size_t n = hex.empty() ? 0 : 4; n < length; ++n) {
      snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>(rng() & 0xFF));
      hex += byte;
    }
    if (hex.empty()) hex = "00";
    script << (kind == 3 ? "copyfrom-none " : "copy ") << type << " " << hex << "\n";
  }
  script << "pump 500\nuser 0 0\n";
  const std::string out = Client(script.str());
  EXPECT_THAT(out, testing::HasSubstr("\nuser 0 0 -> 1\ncreated 0\n")) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
  EXPECT_EQ(out.find("timeout"), std::string::npos);
  ASSERT_TRUE(host.Command("{\"export\":\"OnCommand\",\"command\":\"svc-status\"}")) << host.Out();
  ASSERT_TRUE(host.Command("{\"export\":\"Shutdown\"}"));
  EXPECT_EQ(host.Stop(), 0u);
}

}  // namespace
