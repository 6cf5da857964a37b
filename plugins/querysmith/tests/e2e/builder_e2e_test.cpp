// The SQL builder inside tolvar.exe: the installed plug-in, switched on in
// the configuration, opened from the search box's menu, its Run handing the
// SQL to the search window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/base/win32.h"
#include "app/testing/e2e_program.h"
#include "app/testing/screenshot.h"

namespace {

constexpr int kStartMs = 60000;

// The bottom band of a menu's picture, 140 px wide (the label and some room
// past it; the menu is 150): its last item, whatever the items above it are.
bool LastItemOf(const ZemImage& menu, ZemImage* item) {
  constexpr int kWidth = 140, kHeight = 40;
  if (menu.width < kWidth || menu.height < kHeight) return false;
  item->width = kWidth;
  item->height = kHeight;
  item->pixels.clear();
  for (int y = menu.height - kHeight; y < menu.height; ++y)
    for (int x = 0; x < kWidth; ++x) item->pixels.push_back(menu.At(x, y));
  return true;
}

class BuilderE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  }
  void TearDown() override {
    if (main_ && program_) EXPECT_EQ(ZemE2eExit(*program_, main_), 0);
  }
  // The program with the plug-in switched on, its window in `language` when
  // one is given (the window's 语言), the index in and the first search done.
  void Launch(const std::string& language = "") {
    CreateDirectoryW((ZemE2eFolder() + L"\\Config").c_str(), nullptr);
    const std::string lang =
        language.empty() ? "" : "\"窗口\":[{\"窗口名称\":\"默认窗口\",\"语言\":\"" + language + "\"}],";
    ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\Config\\zem_config.json",
                               "{" + lang + "\"插件\":[{\"标识\":\"querysmith\",\"启用\":true}]}"));
    // The log goes on across starts: this start's part is after `from`.
    const size_t from = ZemE2eReadAll(ZemE2eLogPath()).size();
    program_ = std::make_unique<ZemE2eProgram>();
    ASSERT_TRUE(program_->Start());
    ASSERT_TRUE(WaitInLog(from, "marker plugin-load:querysmith", kStartMs)) << LogSince(from);
    ASSERT_TRUE(WaitInLog(from, "index-ready", kStartMs)) << LogSince(from);
    main_ = ZemE2eFindMain(program_->Id());
    ASSERT_NE(main_, nullptr);
    SetWindowPos(main_, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
    ASSERT_TRUE(WaitInLog(from, "search-submit", 10000)) << LogSince(from);
    ASSERT_GE(ZemE2eWaitSearchesDone(10000), 0) << LogSince(from);
  }
  void Exit() {
    EXPECT_EQ(ZemE2eExit(*program_, main_), 0);
    main_ = nullptr;
  }
  // The log written after `from` bytes.
  std::string LogSince(size_t from) {
    const std::string all = ZemE2eReadAll(ZemE2eLogPath());
    return from < all.size() ? all.substr(from) : std::string();
  }
  bool WaitInLog(size_t from, const std::string& text, int ms) {
    for (int waited = 0; waited <= ms; waited += 100, Sleep(100))
      if (LogSince(from).find(text) != std::string::npos) return true;
    ZemE2eNoteWaitTimedOut(text);
    return false;
  }
  HWND WaitForBuilder() {
    HWND builder = nullptr;
    for (int i = 0; i < 100 && !builder; ++i, Sleep(100))
      builder = ZemE2eFindWindow(program_->Id(), L"ZemSqlGenWnd", true);
    return builder;
  }
  static void ClickAt(HWND builder, int x, int y) {
    PostMessageW(builder, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(builder, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  static void TypeInto(HWND builder, const std::wstring& text) {
    for (wchar_t c : text) PostMessageW(builder, WM_CHAR, c, 1);
  }
  // A press and release on the builder's Run (the footer's first button).
  static void PressRun(HWND builder) {
    PostMessageW(builder, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 678 - 24));
    PostMessageW(builder, WM_LBUTTONUP, 0, MAKELPARAM(40, 678 - 24));
  }
  // F3 opens the mode menu at the window's marked mode; `steps` down (up when
  // negative) choose another: seven from wildcard pass the other four modes
  // and the two search-in entries to the plug-in's kw-sql mode.
  void ChooseFromModeMenu(size_t from, int steps) {
    PostMessageW(main_, WM_KEYDOWN, VK_F3, 0);
    PostMessageW(main_, WM_KEYUP, VK_F3, 0xC0000001);
    HWND popup = nullptr;
    for (int i = 0; i < 100 && !popup; ++i, Sleep(50)) {
      popup = FindWindowW(L"ZEM_PopupMenu", nullptr);
      if (popup && !IsWindowVisible(popup)) popup = nullptr;
    }
    ASSERT_NE(popup, nullptr) << LogSince(from);
    for (int i = 0; i < std::abs(steps); ++i) PostMessageW(main_, WM_KEYDOWN, steps > 0 ? VK_DOWN : VK_UP, 0);
    PostMessageW(main_, WM_KEYDOWN, VK_RETURN, 0);
  }
  std::unique_ptr<ZemE2eProgram> program_;
  HWND main_ = nullptr;
};

TEST_F(BuilderE2E, TheSearchBoxMenuOpensTheBuilderAndRunSearchesInThatWindow) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  // The plug-in's item is the last entry of the search box's menu.
  ASSERT_TRUE(ZemE2eChooseFromRowMenu(main_, 1, 400, 20)) << ZemE2eReadAll(ZemE2eLogPath());
  HWND builder = WaitForBuilder();
  ASSERT_NE(builder, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  RECT wr, work;
  GetWindowRect(builder, &wr);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(wr.right - wr.left, 1100);
  EXPECT_EQ(wr.bottom - wr.top, 680);
  EXPECT_EQ(wr.left, work.left + (work.right - work.left - 1100) / 2);
  EXPECT_EQ(wr.top, work.top + (work.bottom - work.top - 680) / 2);
  EXPECT_EQ(ZemE2eFindWindow(program_->Id(), L"ZemSqlGenWnd"), builder);
  // Run (the footer's first button): the default SQL into the main window's box.
  const size_t from = ZemE2eReadAll(ZemE2eLogPath()).size();
  PressRun(builder);
  const bool submitted = WaitInLog(from, "search-submit", 10000);
  if (!submitted) {
    ZemImage shot;
    if (ZemCaptureWindow(builder, &shot)) ZemWritePng(ZemE2eDir() + L"\\qs-builder.png", shot);
  }
  ASSERT_TRUE(submitted) << LogSince(from);
  EXPECT_GE(ZemE2eWaitSearchesDone(10000), 0) << LogSince(from);
  EXPECT_NE(LogSince(from).find("msg search-done"), std::string::npos) << LogSince(from);
  // Rows built in the form: a parent name, and a Custom row whose OR must
  // stay inside it. X:\many holds 61 .bin files; without the parentheses
  // every .txt file of both drives would come too.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
  ClickAt(builder, 74, 195);  // row 0's field: ParentName, nine down
  for (int i = 0; i < 9; ++i) PostMessageW(builder, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(builder, WM_KEYDOWN, VK_RETURN, 0);
  ClickAt(builder, 380, 195);  // its value
  TypeInto(builder, L"many");
  ClickAt(builder, 70, 228);   // a second row
  ClickAt(builder, 142, 229);  // its field: Custom, the last
  PostMessageW(builder, WM_KEYDOWN, VK_UP, 0);
  PostMessageW(builder, WM_KEYDOWN, VK_RETURN, 0);
  ClickAt(builder, 370, 229);
  TypeInto(builder, L"Ext = 'bin' OR Ext = 'txt'");
  const size_t built = ZemE2eReadAll(ZemE2eLogPath()).size();
  PressRun(builder);
  ASSERT_TRUE(WaitInLog(built, "search-submit", 10000)) << LogSince(built);
  EXPECT_EQ(ZemE2eWaitSearchesSettled(10000), 61) << LogSince(built);
  // The close button ends the window; the program goes on.
  PostMessageW(builder, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1098 - 22, 20));
  PostMessageW(builder, WM_LBUTTONUP, 0, MAKELPARAM(1098 - 22, 20));
  for (int i = 0; i < 50 && IsWindow(builder); ++i) Sleep(100);
  EXPECT_FALSE(IsWindow(builder));
}

// The builder's status line (right pane, above the footer) as drawn now.
ZemImage StatusStrip(HWND builder) {
  ZemImage shot, strip;
  if (!ZemCaptureWindow(builder, &shot) || shot.width < 1098 || shot.height < 630) return strip;
  strip.width = 490;
  strip.height = 22;
  for (int y = 608; y < 630; ++y)
    for (int x = 600; x < 1090; ++x) strip.pixels.push_back(shot.At(x, y));
  return strip;
}

// Pixels of row 0's value box near the error colour.
int MarkedPixels(HWND builder) {
  ZemImage shot;
  if (!ZemCaptureWindow(builder, &shot)) return -1;
  int n = 0;
  for (int y = 180; y < 212 && y < shot.height; ++y)
    for (int x = 250; x < 590 && x < shot.width; ++x) {
      const uint32_t c = shot.At(x, y);
      const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
      n += r > 180 && g < 120 && b < 110;
    }
  return n;
}

// A row of dots in Ext: marked, and Run refuses (nothing reaches the search
// box, the status says why), while a keyword of the window's kw-sql mode
// still runs. A Custom row the engine refuses: Run hands it on and the
// builder shows the engine's error from the window's result.
TEST_F(BuilderE2E, AMarkedRowRefusesRunAndTheEnginesSqlErrorIsShown) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_TRUE(ZemE2eChooseFromRowMenu(main_, 1, 400, 20)) << ZemE2eReadAll(ZemE2eLogPath());
  HWND builder = WaitForBuilder();
  ASSERT_NE(builder, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
  size_t from = ZemE2eReadAll(ZemE2eLogPath()).size();
  PressRun(builder);
  ASSERT_TRUE(WaitInLog(from, "search-submit", 10000)) << LogSince(from);
  ASSERT_GE(ZemE2eWaitSearchesSettled(10000), 0) << LogSince(from);
  Sleep(1500);  // the builder's check of the outcome ends
  const ZemImage ran = StatusStrip(builder);
  ASSERT_GT(ran.width, 0);

  ClickAt(builder, 74, 195);  // row 0's field: Ext, three down
  for (int i = 0; i < 3; ++i) PostMessageW(builder, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(builder, WM_KEYDOWN, VK_RETURN, 0);
  ClickAt(builder, 380, 195);
  TypeInto(builder, L"...");
  ClickAt(builder, 800, 100);  // the focus to the preview: the field's border is the mark's
  Sleep(300);
  EXPECT_GT(MarkedPixels(builder), 20);
  from = ZemE2eReadAll(ZemE2eLogPath()).size();
  PressRun(builder);
  EXPECT_FALSE(WaitInLog(from, "search-submit", 2000)) << LogSince(from);
  const ZemImage refused = StatusStrip(builder);
  EXPECT_GT(ZemCountDifferingPixels(refused, ran, 24), 50);
  ZemWritePng(ZemE2eDir() + L"\\qs-status-refused.png", refused);

  // A keyword in the window's kw-sql mode while the row is still marked: its
  // SQL is not the rows', the builder hands it to the window, which runs it.
  ASSERT_NO_FATAL_FAILURE(ChooseFromModeMenu(from, -2));  // Run left SQL mode: back to wildcard
  for (int i = 0; i < 80; ++i) PostMessageW(main_, WM_KEYDOWN, VK_BACK, 0);
  ZemE2eType(main_, L"readme");
  ASSERT_GE(ZemE2eWaitSearchesSettled(10000), 0) << LogSince(from);
  from = ZemE2eReadAll(ZemE2eLogPath()).size();
  ASSERT_NO_FATAL_FAILURE(ChooseFromModeMenu(from, 7));
  ASSERT_TRUE(WaitInLog(from, "search-submit", 10000)) << LogSince(from);
  EXPECT_GE(ZemE2eWaitSearchesDone(10000), 0) << LogSince(from);

  ClickAt(builder, 74, 195);  // row 0's field: Custom, the last
  for (int i = 0; i < 11; ++i) PostMessageW(builder, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(builder, WM_KEYDOWN, VK_RETURN, 0);
  ClickAt(builder, 370, 195);
  TypeInto(builder, L"Size >");
  from = ZemE2eReadAll(ZemE2eLogPath()).size();
  PressRun(builder);
  ASSERT_TRUE(WaitInLog(from, "search-submit", 10000)) << LogSince(from);
  ZemImage failed;
  for (int i = 0; i < 50; ++i, Sleep(100)) {
    failed = StatusStrip(builder);
    if (ZemCountDifferingPixels(failed, ran, 24) > 50 && ZemCountDifferingPixels(failed, refused, 24) > 50) break;
  }
  ZemWritePng(ZemE2eDir() + L"\\qs-status-sql-error.png", failed);
  EXPECT_GT(ZemCountDifferingPixels(failed, ran, 24), 50);
  EXPECT_GT(ZemCountDifferingPixels(failed, refused, 24), 50);
}

TEST_F(BuilderE2E, TheKeywordModeChosenFromTheModeMenuRunsItsSqlInTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ZemE2eType(main_, L"readme");
  ASSERT_GE(ZemE2eWaitSearchesSettled(10000), 0) << ZemE2eReadAll(ZemE2eLogPath());
  const size_t from = ZemE2eReadAll(ZemE2eLogPath()).size();
  ASSERT_NO_FATAL_FAILURE(ChooseFromModeMenu(from, 7));
  // The plug-in hands its SQL to the window, which runs it.
  ASSERT_TRUE(WaitInLog(from, "search-submit", 10000)) << LogSince(from);
  EXPECT_GE(ZemE2eWaitSearchesDone(10000), 0) << LogSince(from);
  EXPECT_NE(LogSince(from).find("msg search-done"), std::string::npos) << LogSince(from);
}

// The search box's menu names the builder in the window's language: its
// last item against a picture of it, in a zh and in an en window.
TEST_F(BuilderE2E, TheSearchBoxMenuNamesTheBuilderInTheWindowsLanguage) {
  for (const char* language : {"zh", "en"}) {
    SCOPED_TRACE(language);
    ASSERT_NO_FATAL_FAILURE(Launch(language));
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
    PostMessageW(main_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(400, 20));
    PostMessageW(main_, WM_RBUTTONUP, 0, MAKELPARAM(400, 20));
    HWND menu = nullptr;
    for (int i = 0; i < 100 && !menu; ++i, Sleep(50)) menu = ZemE2eFindWindow(program_->Id(), L"ZEM_PopupMenu", true);
    ASSERT_NE(menu, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
    if (ZemTestFontsReplaced()) {
      const std::string golden = std::string("querysmith_menu_item_") + language;
      bool matched = false;
      for (int tries = 0; tries < 20 && !matched; ++tries) {
        Sleep(tries ? 250 : 400);
        ZemImage shot;
        ASSERT_TRUE(ZemCaptureWindow(menu, &shot));
        ZemImage item;
        ASSERT_TRUE(LastItemOf(shot, &item)) << shot.width << " x " << shot.height;
        matched = ZemMatchesGoldenIn(ZemE2eDir(), item, golden);
      }
      EXPECT_TRUE(matched) << golden;
    }
    // The item opens the builder.
    PostMessageW(main_, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(main_, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_NE(WaitForBuilder(), nullptr) << ZemE2eReadAll(ZemE2eLogPath());
    Exit();
  }
}

// Run after the search window that opened the builder has closed: the SQL
// goes to the main window, which searches it.
TEST_F(BuilderE2E, RunGoesToTheMainWindowAfterTheBuildersSearchWindowCloses) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  const int everything = ZemE2eWaitSearchesSettled(10000);
  ASSERT_GT(everything, 0) << ZemE2eReadAll(ZemE2eLogPath());
  // A second search window (the main menu's new-window command).
  PostMessageW(main_, 0x8000 + 1, 5046, 0);
  HWND second = nullptr;
  for (int i = 0; i < 200 && !second; ++i, Sleep(50)) second = ZemE2eFindOtherSearchWindow(program_->Id(), main_);
  ASSERT_NE(second, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  SetWindowPos(second, nullptr, 100, 100, 1000, 640, SWP_NOZORDER);
  ASSERT_GE(ZemE2eWaitSearchesSettled(10000), 0) << ZemE2eReadAll(ZemE2eLogPath());
  ASSERT_TRUE(ZemE2eChooseFromRowMenu(second, 1, 400, 20)) << ZemE2eReadAll(ZemE2eLogPath());
  HWND builder = WaitForBuilder();
  ASSERT_NE(builder, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  PostMessageW(second, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && IsWindow(second); ++i) Sleep(50);
  ASSERT_FALSE(IsWindow(second));
  ASSERT_TRUE(IsWindow(builder));
  const size_t from = ZemE2eReadAll(ZemE2eLogPath()).size();
  PressRun(builder);
  ASSERT_TRUE(WaitInLog(from, "search-submit", 10000)) << LogSince(from);
  // The only search window left ran the default SQL (videos, no system or
  // hidden files): fewer rows than everything.
  const int found = ZemE2eWaitSearchesSettled(10000);
  EXPECT_GE(found, 0) << LogSince(from);
  EXPECT_LT(found, everything) << LogSince(from);
  EXPECT_NE(LogSince(from).find("msg search-done"), std::string::npos) << LogSince(from);
  EXPECT_EQ(ZemE2eFindOtherSearchWindow(program_->Id(), main_), nullptr);
}

}  // namespace
