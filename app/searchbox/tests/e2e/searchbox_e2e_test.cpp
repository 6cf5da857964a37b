// End-to-end cases of the search box in tolvar.exe (run through the shell's
// run-e2e.sh): typed chains and Ctrl+Z, the contains capsule with the
// recognisers' chips, and the custom search-mode dialog, read back from the
// debug log's "search-chain" lines (what reached the engine) and the saved
// configuration.
#include <gtest/gtest.h>

#include <string>

#include "app/base/win32.h"
#include "app/testing/e2e_program.h"

namespace {

constexpr int kStartMs = 30000;

// The program started on the fixture drives, its index loaded and the first
// search finished; the window at the screen's origin, 1000 x 700, the pointer
// parked outside it.
class SearchBoxE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
    ASSERT_TRUE(program_.Start());
    std::string log;
    ASSERT_TRUE(ZemE2eWaitForLog("index-ready loaded", kStartMs, &log)) << log;
    hwnd_ = ZemE2eFindMain(program_.Id());
    ASSERT_NE(hwnd_, nullptr);
    ASSERT_GE(ZemE2eWaitSearchesDone(10000), 0) << ZemE2eReadAll(ZemE2eLogPath());
    // The window's frame answers a resize with a client area of its own
    // choosing: the window is sized again by what the client lacks.
    RECT wr, rc;
    int width = 1000, height = 700;
    for (int i = 0; i < 4; ++i) {
      SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOZORDER);
      Sleep(200);
      ASSERT_TRUE(GetWindowRect(hwnd_, &wr) && GetClientRect(hwnd_, &rc));
      if (rc.right == 1000 && rc.bottom == 700) break;
      width += 1000 - rc.right;
      height += 700 - rc.bottom;
    }
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
    Sleep(300);
    ASSERT_TRUE(GetClientRect(hwnd_, &rc));
    ASSERT_EQ(rc.right - rc.left, 1000);
    ASSERT_EQ(rc.bottom - rc.top, 700);
  }
  void TearDown() override {
    if (hwnd_) EXPECT_EQ(ZemE2eExit(program_, hwnd_), 0);
  }
  // The log from `from` on.
  static std::string LogSince(size_t from) {
    std::string all = ZemE2eReadAll(ZemE2eLogPath());
    return from < all.size() ? all.substr(from) : std::string();
  }
  static size_t LogSize() { return ZemE2eReadAll(ZemE2eLogPath()).size(); }
  // Waits for a "search-chain" entry after `from` that holds every piece (a
  // query may take several lines: the entry runs to its "search-submit").
  static std::string WaitForChain(size_t from, const std::vector<std::string>& pieces, int ms = 10000) {
    for (int waited = 0; waited <= ms; waited += 50) {
      std::string log = LogSince(from);
      for (size_t at = log.find("search-chain "); at != std::string::npos; at = log.find("search-chain ", at + 1)) {
        const size_t end = log.find("search-submit id=", at);
        if (end == std::string::npos) break;
        std::string line = log.substr(at, end - at);
        bool all = true;
        for (const std::string& p : pieces) all = all && line.find(p) != std::string::npos;
        if (all) return line;
      }
      Sleep(50);
    }
    return {};
  }
  void Click(int x, int y) {
    PostMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  void Key(unsigned vk) {
    PostMessageW(hwnd_, WM_KEYDOWN, vk, 1);
    PostMessageW(hwnd_, WM_KEYUP, vk, 0xC0000001);
  }
  ZemE2eProgram program_;
  HWND hwnd_ = nullptr;
};

// Words, a size token and more words: one stage array, the size condition
// first, then the words as a wildcard stage.
TEST_F(SearchBoxE2E, TypedWordsAndATokenGoAsOneArrayConditionFirst) {
  const size_t from = LogSize();
  ZemE2eType(hwnd_, L"报告 @大小:>1M x");
  const std::string line =
      WaitForChain(from, {"type=-2", "\"搜索模式\":\"SQL\"", "Size > ", "{\"搜索模式\":\"通配符\",\"搜索词\":\"报告 x\"}"});
  ASSERT_FALSE(line.empty()) << LogSince(from);
  EXPECT_LT(line.find("Size > "), line.find("报告 x")) << line;
  EXPECT_GE(ZemE2eWaitSearchesDone(10000), 0);

  // Ctrl+Z as real keyboard input (posted messages leave the key state the
  // box reads untouched): the state before x comes back and is searched.
  // Input goes to the foreground window: a window of another test that took
  // the foreground meanwhile gets the keys instead, so they are sent again.
  const size_t before = LogSize();
  INPUT in[4] = {};
  const WORD keys[4] = {VK_CONTROL, 'Z', 'Z', VK_CONTROL};
  for (int i = 0; i < 4; ++i) {
    in[i].type = INPUT_KEYBOARD;
    in[i].ki.wVk = keys[i];
    in[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  std::string undone;
  for (int attempt = 0; attempt < 3 && undone.empty(); ++attempt) {
    SetForegroundWindow(hwnd_);
    Sleep(200);
    if (GetForegroundWindow() != hwnd_) continue;
    ASSERT_EQ(SendInput(4, in, sizeof(INPUT)), 4u);
    undone = WaitForChain(before, {"type=-2", "Size > ", "\"搜索词\":\"报告\"}"}, 5000);
  }
  EXPECT_FALSE(undone.empty()) << LogSince(before);
  EXPECT_EQ(undone.find("报告 x"), std::string::npos) << undone;
  EXPECT_GE(ZemE2eWaitSearchesDone(10000), 0);
}

// A contains capsule compiles with the clause recognisers' chips to a Lua
// filter program.
TEST_F(SearchBoxE2E, AContainsCapsuleSearchesAsALuaProgram) {
  const size_t from = LogSize();
  ZemE2eType(hwnd_, L"@包含:3个视频");
  const std::string line = WaitForChain(from, {"type=-3", "query=local pos1 = {", "return function(f)", "cnt1 >= 3"});
  EXPECT_FALSE(line.empty()) << LogSince(from);
  EXPECT_GE(ZemE2eWaitSearchesDone(10000), 0);
}

// The dialog opened by the add-mode command takes the typing, saves the new
// mode on Enter in the name box and applies it at once; opened again, it
// keeps what is typed from the box until Esc closes it.
TEST_F(SearchBoxE2E, TheModeDialogAddsAModeThatSearchesAtOnce) {
  size_t from = LogSize();
  PostMessageW(hwnd_, 0x8000 + 1, 5045, 0);
  ZemE2eType(hwnd_, L"报告模式");
  // The template box at 1000 x 700 (u = 1) starts at y 412; the name box is
  // {285, 160, 715, 190}.
  Click(500, 440);
  ZemE2eType(hwnd_, L"报告*");
  Click(500, 175);
  Key(VK_RETURN);
  const std::string line = WaitForChain(from, {"query=报告*"});
  ASSERT_FALSE(line.empty()) << LogSince(from);
  EXPECT_NE(line.find("type=0"), std::string::npos) << line;
  std::string config;
  for (int i = 0; i < 100 && config.find("报告模式") == std::string::npos; ++i, Sleep(50))
    config = ZemE2eReadAll(ZemE2eFolder() + L"\\Config\\zem_config.json");
  EXPECT_NE(config.find("\"报告模式\""), std::string::npos) << config;
  EXPECT_NE(config.find("\"报告*\""), std::string::npos) << config;
  EXPECT_GE(ZemE2eWaitSearchesDone(10000), 0);

  // Open again: characters go to the dialog, not to the box; Esc closes it
  // and the box takes the next one.
  PostMessageW(hwnd_, 0x8000 + 1, 5045, 0);
  ZemE2eType(hwnd_, L"zz");
  Key(VK_ESCAPE);
  from = LogSize();
  ZemE2eType(hwnd_, L"q");
  const std::string after = WaitForChain(from, {"q"});
  EXPECT_FALSE(after.empty()) << LogSince(from);
  EXPECT_EQ(after.find("zz"), std::string::npos) << after;
  EXPECT_GE(ZemE2eWaitSearchesDone(10000), 0);
}

}  // namespace
