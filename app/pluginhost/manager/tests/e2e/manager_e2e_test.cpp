// End to end: the plug-in manager in tolvar.exe with a probe whose schema
// holds one entry of every kind (hostprobe.dll beside this driver, put there
// by run-e2e.sh). The window opens from the main window's command and is
// driven with posted input at the points its layout writes to the debug log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/testing/e2e_program.h"

namespace {

constexpr int kStartMs = 30000;
constexpr UINT kCommand = 0x8000 + 1;

std::wstring Probe() { return ZemE2eFolder() + L"\\plugins\\probe-cfg"; }

void InstallProbe() {
  CreateDirectoryW((ZemE2eFolder() + L"\\plugins").c_str(), nullptr);
  CreateDirectoryW(Probe().c_str(), nullptr);
  ASSERT_TRUE(CopyFileW((ZemE2eDir() + L"\\hostprobe.dll").c_str(), (Probe() + L"\\probe-cfg.dll").c_str(), FALSE));
  const std::string manifest = R"({"标识":"probe-cfg","名称":"配置探针","接口版本":4,"动态库":"probe-cfg.dll","配置":[
    {"类型":"分组","名称":"常规"},
    {"类型":"开关","名称":"开关","键":"sw","默认":"1"},
    {"类型":"下拉","名称":"下拉","键":"dd","选项":["a","b"]},
    {"类型":"分段","名称":"分段","键":"seg","选项":["x","y"]},
    {"类型":"整数","名称":"整数","键":"num","最小":0,"最大":100,"默认":"5"},
    {"类型":"滑条","名称":"滑条","键":"sl","最小":0,"最大":10},
    {"类型":"文本","名称":"文本","键":"tx"},
    {"类型":"多行","名称":"多行","键":"ml"},
    {"类型":"路径","名称":"路径","键":"pa"},
    {"类型":"密钥","名称":"密钥","键":"se"},
    {"类型":"信息","名称":"信息"},
    {"类型":"按钮","名称":"按钮","标识":"btn-ping"}]})";
  ASSERT_TRUE(ZemE2eWriteAll(Probe() + L"\\manifest.json", manifest));
  CreateDirectoryW((ZemE2eFolder() + L"\\Config").c_str(), nullptr);
  ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\Config\\zem_config.json",
                             "{\"插件\":[{\"标识\":\"probe-cfg\",\"启用\":true}]}"));
}

size_t LogSize() { return ZemE2eReadAll(ZemE2eLogPath()).size(); }

// The first log line after `from` that holds `text`, waiting up to 10 s.
std::string WaitForLine(size_t from, const std::string& text) {
  for (int waited = 0; waited <= 10000; waited += 50) {
    const std::string all = ZemE2eReadAll(ZemE2eLogPath());
    const size_t at = all.find(text, from);
    if (at != std::string::npos) {
      const size_t end = all.find('\n', at);
      if (end != std::string::npos) return all.substr(at, end - at);
    }
    Sleep(50);
  }
  return {};
}

// The point after "<what> x=" in a line.
bool PointAfter(const std::string& line, const std::string& what, POINT* p) {
  const size_t at = line.find(what + " x=");
  if (at == std::string::npos) return false;
  const size_t y = line.find(" y=", at);
  p->x = atoi(line.c_str() + at + what.size() + 3);
  p->y = atoi(line.c_str() + y + 3);
  return true;
}

void Click(HWND h, POINT p) {
  const LPARAM at = MAKELPARAM(p.x, p.y);
  PostMessageW(h, WM_MOUSEMOVE, 0, at);
  PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(h, WM_LBUTTONUP, 0, at);
}

std::string Calls() { return ZemE2eReadAll(Probe() + L"\\calls.log"); }

bool WaitForCall(const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    if (Calls().find(text) != std::string::npos) return true;
    Sleep(50);
  }
  return false;
}

TEST(E2E, TheMainMenuOpensTheManagerWhereAFieldAButtonAndTheSwitchReachTheProbe) {
  InstallProbe();
  ZemE2eProgram p;
  ASSERT_TRUE(p.Start(L""));
  std::string log;
  ASSERT_TRUE(ZemE2eWaitForLog("index-ready", kStartMs, &log)) << log;
  HWND main = nullptr;
  for (int i = 0; i < kStartMs / 50 && !(main = ZemE2eFindMain(p.Id())); ++i) Sleep(50);
  ASSERT_NE(main, nullptr);
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);

  size_t from = LogSize();
  PostMessageW(main, kCommand, 5052, 0);
  HWND m = nullptr;
  for (int i = 0; i < 200 && !(m = ZemE2eFindWindow(p.Id(), L"ZEM_MarketWnd", true)); ++i) Sleep(50);
  ASSERT_NE(m, nullptr);
  const std::string card = WaitForLine(from, "market-card id=probe-cfg ");
  ASSERT_NE(card, "") << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_NE(card.find("enabled=1"), std::string::npos) << card;

  // The card's body opens the detail page.
  POINT at{};
  ASSERT_TRUE(PointAfter(card, "body", &at));
  from = LogSize();
  Click(m, at);
  ASSERT_NE(WaitForLine(from, "market-layout page=detail id=probe-cfg"), "");
  const std::string number = WaitForLine(from, "market-row entry=4 kind=4 ");
  const std::string button = WaitForLine(from, "market-row entry=11 kind=11 ");
  ASSERT_TRUE(PointAfter(number, "control", &at)) << number;

  // 42 typed into the integer field, Enter.
  Click(m, at);
  PostMessageW(m, WM_KEYDOWN, VK_END, 0);
  PostMessageW(m, WM_KEYDOWN, VK_BACK, 0);
  PostMessageW(m, WM_CHAR, L'4', 0);
  PostMessageW(m, WM_CHAR, L'2', 0);
  PostMessageW(m, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(WaitForCall("OnConfigChanged")) << Calls();
  EXPECT_NE(Calls().find("keys=\"[\"num\"]\""), std::string::npos) << Calls();
  const std::string stored = ZemE2eReadAll(Probe() + L"\\data\\配置");
  EXPECT_NE(stored.find("\"42\""), std::string::npos) << stored;

  // The button: OnCommand with its id and the owner's window token (the
  // main window's is 0).
  ASSERT_TRUE(PointAfter(button, "control", &at)) << button;
  Click(m, at);
  EXPECT_TRUE(WaitForCall("command=\"btn-ping\" token=0 ")) << Calls();

  // Back on the list, the switch turns the probe off.
  from = LogSize();
  PostMessageW(m, WM_KEYDOWN, VK_ESCAPE, 0);
  const std::string again = WaitForLine(from, "market-card id=probe-cfg ");
  ASSERT_TRUE(PointAfter(again, "switch", &at)) << again;
  Click(m, at);
  EXPECT_TRUE(WaitForCall("OnDisabled")) << Calls();
  EXPECT_NE(WaitForLine(from, "enabled=0"), "");
  // Saved off in the configuration's plug-in list.
  auto entryOf = [](const std::string& config) {
    const size_t at = config.find("\"probe-cfg\"");
    if (at == std::string::npos) return std::string();
    const size_t open = config.rfind('{', at);
    return config.substr(open, config.find('}', at) - open);
  };
  std::string config;
  for (int i = 0; i < 100 && entryOf(config).find("false") == std::string::npos; ++i, Sleep(50))
    config = ZemE2eReadAll(ZemE2eFolder() + L"\\Config\\zem_config.json");
  EXPECT_NE(entryOf(config).find("\"启用\": false"), std::string::npos) << config;

  PostMessageW(main, kCommand, 8003, 0);  // the tray menu's exit
  EXPECT_EQ(p.Wait(20000), 0);
}

}  // namespace
