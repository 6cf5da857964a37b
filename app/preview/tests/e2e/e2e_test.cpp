// End to end: the preview pane in tolvar.exe with the scripted media engine
// (ZEM_MEDIA_BACKEND=fake), run as the shell's end-to-end cases are.
#include <gtest/gtest.h>

#include <string>

#include "app/shell/win32.h"
#include "app/testing/e2e_program.h"

namespace {

constexpr int kStartMs = 30000;

void Post(HWND h, UINT message, int x, int y, WPARAM wParam = 0) {
  PostMessageW(h, message, wParam, MAKELPARAM(x, y));
}

TEST(E2E, AMediaRowPlaysAndTheWheelOverThePaneSavesTheVolume) {
  ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  std::string log;
  ZemE2eProgram p;
  ASSERT_TRUE(p.Start(L"", {L"ZEM_MEDIA_BACKEND=fake"}));
  ASSERT_TRUE(ZemE2eWaitForLog("index-ready", kStartMs, &log)) << log;
  HWND h = ZemE2eFindMain(p.Id());
  ASSERT_NE(h, nullptr);
  SetWindowPos(h, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
  ASSERT_GT(ZemE2eWaitSearchesDone(10000), 0) << ZemE2eReadAll(ZemE2eLogPath());
  ZemE2eType(h, L"kyoto-2023-003.mp4");
  ASSERT_EQ(ZemE2eWaitSearchesSettled(10000), 1) << ZemE2eReadAll(ZemE2eLogPath());
  // Down focuses the only row; the pane previews it: its player opens and paints its controls.
  PostMessageW(h, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(h, WM_KEYUP, VK_DOWN, 0);
  ASSERT_TRUE(ZemE2eWaitForLog("media-open", 10000, &log)) << log;
  ASSERT_TRUE(ZemE2eWaitForLog("media-play-button", 10000, &log)) << log;
  int x = 0, y = 0;
  sscanf(log.c_str() + log.rfind("media-play-button ") + 18, "%d,%d", &x, &y);
  Post(h, WM_MOUSEMOVE, x, y);
  Post(h, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  Post(h, WM_LBUTTONUP, x, y);
  EXPECT_TRUE(ZemE2eWaitForLog("media-play", 5000, &log)) << log;
  // A wheel notch down over the pane: 95 %, saved.
  POINT screen{x, y - 60};
  ClientToScreen(h, &screen);
  PostMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
  EXPECT_TRUE(ZemE2eWaitForLog("media-volume 95", 5000, &log)) << log;
  EXPECT_EQ(ZemE2eExit(p, h), 0);
  const std::string config = ZemE2eReadAll(ZemE2eFolder() + L"\\Config\\zem_config.json");
  EXPECT_NE(config.find("\"预览音量\": 95"), std::string::npos) << config;
}

// Starts the program, searches for a name and focuses the first row: the pane previews it.
void Preview(ZemE2eProgram& p, HWND* h, const std::wstring& name, std::string* log) {
  ASSERT_TRUE(p.Start(L""));
  ASSERT_TRUE(ZemE2eWaitForLog("index-ready", kStartMs, log)) << *log;
  *h = ZemE2eFindMain(p.Id());
  ASSERT_NE(*h, nullptr);
  SetWindowPos(*h, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
  ASSERT_GT(ZemE2eWaitSearchesDone(10000), 0) << ZemE2eReadAll(ZemE2eLogPath());
  ZemE2eType(*h, name);
  ASSERT_GE(ZemE2eWaitSearchesSettled(10000), 1) << ZemE2eReadAll(ZemE2eLogPath());
  PostMessageW(*h, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(*h, WM_KEYUP, VK_DOWN, 0);
}

TEST(E2E, TextAndMarkdownRowsLoadTheirLinesAndAPdfFailsCleanly) {
  for (const wchar_t* name : {L"annual-draft-v5.txt", L"annual-plan.md"}) {
    std::string log;
    ZemE2eProgram p;
    HWND h = nullptr;
    Preview(p, &h, name, &log);
    EXPECT_TRUE(ZemE2eWaitForLog("preview text", 10000, &log)) << log;
    EXPECT_EQ(ZemE2eExit(p, h), 0);
    DeleteFileW(ZemE2eLogPath().c_str());
  }
  // Under Wine the PDF renderer is not there: the pane keeps the file card and the program runs on.
  std::string log;
  ZemE2eProgram p;
  HWND h = nullptr;
  Preview(p, &h, L"market-proposal.pdf", &log);
  Sleep(1500);
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0) << "the window answers";
  EXPECT_EQ(ZemE2eExit(p, h), 0);
}

}  // namespace
