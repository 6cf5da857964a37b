// The SQL builder inside tolvar.exe: the installed plug-in, switched on in
// the configuration, opened from the search box's menu, its Run handing the
// SQL to the search window.
#include <gtest/gtest.h>

#include <string>

#include "app/shell/win32.h"
#include "app/testing/e2e_program.h"
#include "app/testing/screenshot.h"

namespace {

constexpr int kStartMs = 60000;

class BuilderE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
    CreateDirectoryW((ZemE2eFolder() + L"\\Config").c_str(), nullptr);
    ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\Config\\zem_config.json",
                               "{\"插件\":[{\"标识\":\"querysmith\",\"启用\":true}]}"));
    ASSERT_TRUE(program_.Start());
    std::string log;
    ASSERT_TRUE(ZemE2eWaitForLog("marker plugin-load:querysmith", kStartMs, &log)) << log;
    ASSERT_TRUE(ZemE2eWaitForLog("index-ready", kStartMs, &log)) << log;
    main_ = ZemE2eFindMain(program_.Id());
    ASSERT_NE(main_, nullptr);
    SetWindowPos(main_, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
    ASSERT_GE(ZemE2eWaitSearchesDone(10000), 0) << ZemE2eReadAll(ZemE2eLogPath());
  }
  void TearDown() override {
    if (main_) EXPECT_EQ(ZemE2eExit(program_, main_), 0);
  }
  // The log written after `from` bytes.
  std::string LogSince(size_t from) {
    const std::string all = ZemE2eReadAll(ZemE2eLogPath());
    return from < all.size() ? all.substr(from) : std::string();
  }
  bool WaitInLog(size_t from, const std::string& text, int ms) {
    for (int waited = 0; waited <= ms; waited += 100, Sleep(100))
      if (LogSince(from).find(text) != std::string::npos) return true;
    return false;
  }
  ZemE2eProgram program_;
  HWND main_ = nullptr;
};

TEST_F(BuilderE2E, TheSearchBoxMenuOpensTheBuilderAndRunSearchesInThatWindow) {
  // The plug-in's item is the last entry of the search box's menu.
  ASSERT_TRUE(ZemE2eChooseFromRowMenu(main_, 1, 400, 20)) << ZemE2eReadAll(ZemE2eLogPath());
  HWND builder = nullptr;
  for (int i = 0; i < 100 && !builder; ++i, Sleep(100)) builder = ZemE2eFindWindow(program_.Id(), L"ZemSqlGenWnd", true);
  ASSERT_NE(builder, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  RECT wr, work;
  GetWindowRect(builder, &wr);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(wr.right - wr.left, 1100);
  EXPECT_EQ(wr.bottom - wr.top, 680);
  EXPECT_EQ(wr.left, work.left + (work.right - work.left - 1100) / 2);
  EXPECT_EQ(wr.top, work.top + (work.bottom - work.top - 680) / 2);
  EXPECT_EQ(ZemE2eFindWindow(program_.Id(), L"ZemSqlGenWnd"), builder);
  // Run (the footer's first button): the default SQL into the main window's box.
  const size_t from = ZemE2eReadAll(ZemE2eLogPath()).size();
  PostMessageW(builder, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 678 - 24));
  PostMessageW(builder, WM_LBUTTONUP, 0, MAKELPARAM(40, 678 - 24));
  const bool submitted = WaitInLog(from, "search-submit", 10000);
  if (!submitted) {
    ZemImage shot;
    if (ZemCaptureWindow(builder, &shot)) ZemWritePng(ZemE2eDir() + L"\\qs-builder.png", shot);
  }
  ASSERT_TRUE(submitted) << LogSince(from);
  EXPECT_GE(ZemE2eWaitSearchesDone(10000), 0) << LogSince(from);
  EXPECT_NE(LogSince(from).find("msg search-done"), std::string::npos) << LogSince(from);
  // The close button ends the window; the program goes on.
  PostMessageW(builder, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1098 - 22, 20));
  PostMessageW(builder, WM_LBUTTONUP, 0, MAKELPARAM(1098 - 22, 20));
  for (int i = 0; i < 50 && IsWindow(builder); ++i) Sleep(100);
  EXPECT_FALSE(IsWindow(builder));
}

TEST_F(BuilderE2E, TheKeywordModeChosenFromTheModeMenuRunsItsSqlInTheWindow) {
  ZemE2eType(main_, L"readme");
  ASSERT_GE(ZemE2eWaitSearchesSettled(10000), 0) << ZemE2eReadAll(ZemE2eLogPath());
  const size_t from = ZemE2eReadAll(ZemE2eLogPath()).size();
  // F3 opens the mode menu at the marked wildcard mode; seven steps down pass
  // the other four modes and the two search-in entries to the plug-in's mode.
  PostMessageW(main_, WM_KEYDOWN, VK_F3, 0);
  PostMessageW(main_, WM_KEYUP, VK_F3, 0xC0000001);
  HWND popup = nullptr;
  for (int i = 0; i < 100 && !popup; ++i, Sleep(50)) {
    popup = FindWindowW(L"ZEM_PopupMenu", nullptr);
    if (popup && !IsWindowVisible(popup)) popup = nullptr;
  }
  ASSERT_NE(popup, nullptr) << LogSince(from);
  for (int i = 0; i < 7; ++i) PostMessageW(main_, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(main_, WM_KEYDOWN, VK_RETURN, 0);
  // The plug-in hands its SQL to the window, which runs it.
  ASSERT_TRUE(WaitInLog(from, "search-submit", 10000)) << LogSince(from);
  EXPECT_GE(ZemE2eWaitSearchesDone(10000), 0) << LogSince(from);
  EXPECT_NE(LogSince(from).find("msg search-done"), std::string::npos) << LogSince(from);
}

}  // namespace
