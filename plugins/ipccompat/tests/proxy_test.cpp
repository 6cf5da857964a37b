// The search-window proxy of the real ipccompat.dll in the test host: menu
// commands, state questions and command lines sent by a separate client
// process, and what reaches the host's recorders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plugins/ipccompat/tests/ipc_driver.h"

namespace {

using namespace ipctest;
using testing::HasSubstr;
using testing::Not;

// The host's main-window functions recorded; settings.get answers `settings`.
std::string ProxyScript(const std::string& settings, bool settingsWindow = true, int createdToken = 7) {
  std::string s = "{\"loop\":true,\"extensions\":{\"config.get\":{\"text\":\"{}\"},\"settings.get\":{\"text\":\"" +
                  Esc(settings) + "\"},\"settings.set\":{},\"window.cmd\":{},\"window.create\":{\"result\":" +
                  std::to_string(createdToken) + "}";
  if (settingsWindow) s += ",\"settings.window\":{}";
  return s + "}}";
}

// A command-line record: show command, then the UTF-8 line.
std::string CommandLine(uint32_t show, const std::string& line) {
  std::string hex = Hex32(show);
  char b[3];
  for (unsigned char c : line) {
    snprintf(b, sizeof b, "%02x", c);
    hex += b;
  }
  return "copy 0 " + hex + "\npump 300\n";
}

TEST(Proxy, MenuCommandsReachTheHostAndChangeTheState) {
  Host host(ProxyScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  struct Case {
    int id;
    const char* hostLine;  // null: none expected
  } cases[] = {
      {40001, "ext window.create 0 null\n"},
      {40006, "ext window.cmd 0 \"dismiss\"\n"},
      {40007, "slot ShowMainWindow \n"},
      {40036, "ext window.cmd 0 \"refresh\"\n"},
      {40039, "ext settings.set 0 \"{\\\"显示状态栏\\\":false}\"\n"},  // absent: on
      {40040, "ext window.cmd 0 \"back\"\n"},
      {40041, "ext window.cmd 0 \"forward\"\n"},
      {40043, "ext settings.set 0 \"{\\\"置顶\\\":true}\"\n"},
      {40051, "ext settings.set 0 \"{\\\"视图\\\":\\\"details\\\"}\"\n"},
      {40055, "ext settings.set 0 \"{\\\"预览\\\":true}\"\n"},  // absent: off
      {40074, "ext settings.window \"open\" null 64\n"},
      {40101, "ext settings.set 0 \"{\\\"显示状态栏\\\":false}\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const size_t before = host.Out().size();
    EXPECT_EQ(Client("menu " + std::to_string(c.id) + "\n"), "menu " + std::to_string(c.id) + " -> 1\ncreated 0\n");
    // Two commands write the same line: only what came after this one counts.
    EXPECT_TRUE(host.WaitFor(c.hostLine, 3000, before));
    EXPECT_THAT(host.Out().substr(before), HasSubstr(c.hostLine));
  }
  // Filters, sorts and flags, read back through the state questions.
  std::string script = "menu 40117\nstate 512\nmenu 40116\nstate 512\nmenu 40124\nstate 512\nmenu 40130\nstate 512\n";
  std::string expected =
      "menu 40117 -> 1\nstate 512 -> 1\nmenu 40116 -> 1\nstate 512 -> 0\nmenu 40124 -> 1\nstate 512 -> 1\n"
      "menu 40130 -> 1\nstate 512 -> 7\n";
  const int sorts[13] = {1, 3, 6, 7, 9, 14, 12, 15, 17, 20, 22, 24, 26};
  for (int i = 0; i < 13; ++i) {
    script += "menu " + std::to_string(41300 + i) + "\nstate 510\n";
    expected += "menu " + std::to_string(41300 + i) + " -> 1\nstate 510 -> " + std::to_string(sorts[i]) + "\n";
  }
  script += "menu 40066\nstate 503\nstate 504\nmenu 40063\nstate 504\nmenu 40110\nstate 503\nmenu 40115\nstate 503\n"
            "menu 40106\nstate 500\nmenu 40060\nstate 500\nmenu 12345\nstate 516\nstate 518\nstate 517\nstate 999\n"
            "state 507\nstate 506\nstate 508\nproxy-close\nstate 516\n";
  expected += "menu 40066 -> 1\nstate 503 -> 1\nstate 504 -> 0\nmenu 40063 -> 1\nstate 504 -> 1\nmenu 40110 -> 1\n"
              "state 503 -> 1\nmenu 40115 -> 1\nstate 503 -> 0\nmenu 40106 -> 1\nstate 500 -> 1\nmenu 40060 -> 1\n"
              "state 500 -> 0\nmenu 12345 -> 0\nstate 516 -> 1\nstate 518 -> 1\nstate 517 -> 0\nstate 999 -> 0\n"
              "state 507 -> 1\nstate 506 -> 0\nstate 508 -> 0\nproxy-close -> alive 1\nstate 516 -> 1\n";
  EXPECT_EQ(Client(script), expected + "created 0\n");
}

TEST(Proxy, StateQuestionsReadTheHostWindowsSettings) {
  Host host(ProxyScript("{\"显示状态栏\":false,\"预览\":true,\"置顶\":true,\"视图\":\"details\",\"显示筛选框\":true}",
                        false));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  EXPECT_EQ(Client("state 505\nstate 506\nstate 507\nstate 508\nstate 511\nmenu 40039\nmenu 40055\nmenu 40074\n"),
            "state 505 -> 1\nstate 506 -> 1\nstate 507 -> 0\nstate 508 -> 1\nstate 511 -> 1\nmenu 40039 -> 1\n"
            "menu 40055 -> 1\nmenu 40074 -> 1\ncreated 0\n");
  host.Stop();
  EXPECT_THAT(host.Out(), HasSubstr("ext settings.set 0 \"{\\\"显示状态栏\\\":true}\"\n"));
  EXPECT_THAT(host.Out(), HasSubstr("ext settings.set 0 \"{\\\"预览\\\":false}\"\n"));
  // Without settings.window the settings open through window.cmd.
  EXPECT_THAT(host.Out(), HasSubstr("ext window.cmd 0 \"openSettings\"\n"));
}

TEST(Proxy, CommandLinesSetTheStateAndRunTheirText) {
  Host host(ProxyScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  struct Case {
    std::string line;
    uint32_t show;
    const char* hostLine;
    std::string states;    // client lines after the record
    std::string answers;   // their output
  } cases[] = {
      {"-s \"two words\" -sort size -filter Picture", 0, "slot SetSearchText 0 \"two words\" null 1\n",
       "state 510\nstate 512\nstate 500\nstate 514\n", "state 510 -> 6\nstate 512 -> 6\nstate 500 -> 0\nstate 514 -> 0\n"},
      {"-prefix -noprefix -suffix", 0, "slot SetSearchText 0 \"\" null 1\n", "state 514\nstate 515\n",
       "state 514 -> 0\nstate 515 -> 1\n"},
      {"-matchcase", 0, "slot SetSearchText 0 \"\" null 1\n", "state 500\n", "state 500 -> 1\n"},
      {"-sort", 0, "slot SetSearchText 0 \"\" null 1\n", "state 510\nstate 512\n", "state 510 -> 6\nstate 512 -> 6\n"},
      {"-sort bogus -filter nothing a\"b \"c d\"e", 0, "slot SetSearchText 0 \"a\\\"b c d e\" null 1\n",
       "state 510\nstate 512\n", "state 510 -> 6\nstate 512 -> 6\n"},
      {"-newwindow x -SORT Date-Modified -ignore-whitespace", 1, "slot SetSearchText 7 \"x\" null 1\n", "state 510\n",
       "state 510 -> 14\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const size_t before = host.Out().size();
    EXPECT_EQ(Client(CommandLine(c.show, c.line) + c.states),
              "copy 0 " + std::to_string(4 + c.line.size()) + " -> 1\n" + c.answers + "created 0\n");
    // Two commands write the same line: only what came after this one counts.
    EXPECT_TRUE(host.WaitFor(c.hostLine, 3000, before));
    EXPECT_THAT(host.Out().substr(before), HasSubstr(c.hostLine));
  }
  host.Stop();
  const std::string out = host.Out();
  EXPECT_THAT(out, HasSubstr("ext window.create 0 null\nslot SetSearchText 7 \"x\" null 1\nslot ShowMainWindow \n"));
  EXPECT_THAT(out, HasSubstr("命令行开关 -ignore-whitespace 不支持 (引擎无文本归一化), 已忽略"));
}

TEST(Proxy, ARecordWithoutALineIsRefusedAndTheServiceOffDropsCommands) {
  Host host(ProxyScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  EXPECT_EQ(Client("copy 0 00000000\nmenu 40117\n"), "copy 0 4 -> 0\nmenu 40117 -> 1\ncreated 0\n");
  ASSERT_TRUE(host.Command("{\"host\":\"script\",\"extensions\":{\"config.get\":{\"text\":\"{\\\"启用服务\\\":\\\"0\\\"}\"}}}"));
  EXPECT_EQ(Client("menu 40117\nstate 516\nstate 512\n" + CommandLine(0, "-s off")),
            "menu 40117 -> 0\nstate 516 -> 0\nstate 512 -> 0\ncopy 0 10 -> 0\ncreated 0\n");
  host.Stop();
  EXPECT_THAT(host.Out(), Not(HasSubstr("slot SetSearchText")));
}

TEST(Proxy, ACommandLinePastTheHandOffsBoundIsRefused) {
  Host host(ProxyScript("{}"));
  ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
  struct Case {
    size_t bytes;
    int answer;
  } cases[] = {{32768, 1}, {32769, 0}, {40000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string line(c.bytes, 'q');
    const size_t before = host.Out().size();
    EXPECT_EQ(Client(CommandLine(0, line)),
              "copy 0 " + std::to_string(4 + c.bytes) + " -> " + std::to_string(c.answer) + "\ncreated 0\n");
    const std::string set = "slot SetSearchText 0 \"" + line + "\" null 1\n";
    if (c.answer) EXPECT_TRUE(host.WaitFor(set, 3000, before));
    else EXPECT_THAT(host.Out().substr(before), Not(HasSubstr("slot SetSearchText")));
  }
}

TEST(Proxy, AnotherDezavozareWindowAtStartKeepsTheProxyAwayAndQueriesStillWork) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"DEZAVOZARE";
  RegisterClassW(&wc);
  HWND other = CreateWindowExW(0, L"DEZAVOZARE", L"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(other, nullptr);
  {
    Host host(ProxyScript("{}"));
    ASSERT_TRUE(host.WaitFor("loop\n")) << host.Out();
    EXPECT_EQ(Client("user 0 0\n"), "user 0 0 -> 1\ncreated 0\n");
    ASSERT_TRUE(host.Command("{\"export\":\"OnCommand\",\"command\":\"svc-status\"}"));
    EXPECT_THAT(host.Out(), HasSubstr("搜索窗代理未建立 (仅影响菜单/状态命令)"));
    EXPECT_THAT(host.Out(), HasSubstr(" | 搜索窗: 未接管 | "));
  }
  DestroyWindow(other);
}

}  // namespace
