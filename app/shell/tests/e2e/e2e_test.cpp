// End-to-end tests of tolvar.exe (texts in English: the prefix's UI
// language under the harness's C.UTF-8 locale, until the test configuration
// can pin 语言): each case starts a fresh copy of the
// program folder (ZEM_E2E_DIR, made by run-e2e.sh in a prefix of its own
// with X: the indexing fixture image and Y: a small folder), drives its
// window with posted messages and reads its debug log.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <picojson.h>

#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/testing/e2e_program.h"
#include "app/testing/screenshot.h"

namespace {

// The shared end-to-end helpers (app/testing/e2e_program.h) by short names.
std::wstring Dir() { return ZemE2eDir(); }
std::wstring Folder() { return ZemE2eFolder(); }
std::wstring LogPath() { return ZemE2eLogPath(); }
std::string ReadAll(const std::wstring& path) { return ZemE2eReadAll(path); }
using Program = ZemE2eProgram;
bool WaitForLog(const std::string& text, int ms, std::string* log = nullptr) { return ZemE2eWaitForLog(text, ms, log); }
int CountInLog(const std::string& text) { return ZemE2eCountInLog(text); }
int WaitSearchesDone(int ms) { return ZemE2eWaitSearchesDone(ms); }
int WaitSearchesSettled(int ms) { return ZemE2eWaitSearchesSettled(ms); }
HWND FindMain(DWORD pid) { return ZemE2eFindMain(pid); }
void Type(HWND h, const std::wstring& text) { ZemE2eType(h, text); }
int Exit(Program& p, HWND h) { return ZemE2eExit(p, h); }

constexpr int kStartMs = 30000;

// A case's program: Launch starts it, waits until its log shows `ready` and
// finds its main window.
class E2E : public ::testing::Test {
 protected:
  void Launch(const std::wstring& args = L"", const std::vector<std::wstring>& env = {},
              const char* ready = "index-ready") {
    ASSERT_TRUE(p.Start(args, env));
    ASSERT_TRUE(WaitForLog(ready, kStartMs, &log)) << log;
    h = FindMain(p.Id());
    ASSERT_NE(h, nullptr);
  }

  std::string log;
  Program p;
  HWND h = nullptr;
};

TEST_F(E2E, FirstStartBuildsTheIndexTypingNarrowsAndTheSavedIndexLoadsNextTime) {
  ASSERT_FALSE(Dir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  int files = 0;
  {
    ASSERT_NO_FATAL_FAILURE(Launch(L"", {}, "index-ready scan"));
    // The phases in order, the scan path taken.
    size_t at = 0;
    for (const char* step : {"marker elevate-check", "marker load-config", "marker i18n-init", "marker gfx-init",
                             "marker create-window", "marker wm-create:engine", "marker show-window",
                             "marker post-create:load-submit", "marker post-create:add-fields",
                             "marker post-create:scan-start", "status Building the index", "marker message-loop",
                             "index-ready scan"}) {
      size_t next = log.find(step, at);
      ASSERT_NE(next, std::string::npos) << step << "\n" << log;
      at = next;
    }
    sscanf(log.c_str() + log.find("index-ready scan files=") + 23, "%d", &files);
    EXPECT_GT(files, 20);
    // The scan's end also reports the index as loaded; both requery.
    ASSERT_TRUE(WaitForLog("index-ready loaded", 10000, &log)) << log;
    ASSERT_EQ(WaitSearchesDone(10000), files) << ReadAll(LogPath());
    // At the screen's origin, with the pointer parked outside: other tests on
    // the shared display leave it anywhere, and a pointer over the window
    // would hover the suggestion list or a row.
    SetWindowPos(h, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
    int submitted = CountInLog("search-submit");
    Type(h, L"报");
    for (int i = 0; i < 200 && CountInLog("search-submit") == submitted; ++i) Sleep(50);
    int first = WaitSearchesDone(10000);
    const int beforeSecond = CountInLog("search-submit");
    Type(h, L"告");
    for (int i = 0; i < 200 && CountInLog("search-submit") == beforeSecond; ++i) Sleep(50);
    int narrowed = WaitSearchesSettled(10000);
    EXPECT_GE(first, narrowed) << ReadAll(LogPath());
    EXPECT_GT(narrowed, 0);
    EXPECT_LT(narrowed, files);
    // The list takes the finished search at the next refresh tick (200 ms
    // apart), later on a loaded machine: the picture is taken again until it
    // settles on the golden, for at most 10 s.
    if (ZemTestFontsReplaced()) {
      bool matched = false;
      for (int tries = 0; tries < 40 && !matched; ++tries) {
        ZemPumpMessages(tries ? 250 : 300);
        ZemImage shot;
        ASSERT_TRUE(ZemCaptureWindow(h, &shot));
        matched = ZemMatchesGoldenIn(Dir() + L"\\goldens", shot, "main_window_report");
      }
      EXPECT_TRUE(matched) << ReadAll(LogPath());
    }
    EXPECT_EQ(Exit(p, h), 0);
    EXPECT_EQ(CountInLog("index-save ok"), 1);
  }
  const std::wstring index = Folder() + L"\\zem_db.dat";
  const std::string built = ReadAll(index);
  DeleteFileW(LogPath().c_str());
  {
    Program again;
    ASSERT_TRUE(again.Start(L""));
    ASSERT_TRUE(WaitForLog("index-ready loaded", kStartMs, &log)) << log;
    EXPECT_NE(log.find("status Loading the index"), std::string::npos) << log;
    EXPECT_EQ(log.find("marker post-create:scan-start"), std::string::npos) << log;
    int loaded = 0;
    sscanf(log.c_str() + log.rfind("index-ready loaded files=") + 25, "%d", &loaded);
    EXPECT_EQ(loaded, files);
    // Y: is a network drive here (run-e2e.sh): the load walks it again
    // aside, and a log-off (the shortest way to the save) comes during that
    // walk; the tray's exit then ends the process without a second save.
    ASSERT_TRUE(WaitForLog("scan-drive Y", 10000, &log)) << log;
    const HWND second = FindMain(again.Id());
    PostMessageW(second, WM_ENDSESSION, TRUE, 0);
    ASSERT_TRUE(WaitForLog("index-save ", 20000, &log)) << log;
    EXPECT_EQ(Exit(again, second), 0);
    log = ReadAll(LogPath());
    EXPECT_NE(log.find("index-save after the walk aside stopped"), std::string::npos) << log;
    EXPECT_EQ(CountInLog("index-save ok"), 1) << log;
  }
  // The stopped walk left the loaded rows as they were: saved again (the
  // drive's watch position may differ), they load whole.
  const std::string saved = ReadAll(index);
  ASSERT_FALSE(saved.empty()) << ReadAll(LogPath());
  EXPECT_EQ(saved.size(), built.size());
  DeleteFileW(LogPath().c_str());
  // Y: is gone at the third start, its folder and its letter (a share not
  // mapped yet, a disk left at home): the load keeps its rows and walks
  // nothing, and the sync thread's drive check (every 3 s while idle) finds
  // the letter missing before the exit saves the index.
  wchar_t yTarget[512] = {};
  ASSERT_GT(QueryDosDeviceW(L"Y:", yTarget, 512), 0u);
  ASSERT_TRUE(MoveFileW((Dir() + L"\\y").c_str(), (Dir() + L"\\y-away").c_str()));
  ASSERT_TRUE(DefineDosDeviceW(DDD_REMOVE_DEFINITION, L"Y:", nullptr));
  ASSERT_EQ(GetLogicalDrives() & (1u << ('Y' - 'A')), 0u) << "Y:'s letter gone";
  Program third;
  ASSERT_TRUE(third.Start(L""));
  ASSERT_TRUE(WaitForLog("index-ready loaded", kStartMs, &log)) << log;
  EXPECT_EQ(log.find("marker post-create:scan-start"), std::string::npos) << log;
  int loaded = 0;
  sscanf(log.c_str() + log.rfind("index-ready loaded files=") + 25, "%d", &loaded);
  EXPECT_EQ(loaded, files);
  ASSERT_TRUE(WaitForLog("drive-removed Y:", 10000, &log)) << log;
  EXPECT_EQ(Exit(third, FindMain(third.Id())), 0);
  log = ReadAll(LogPath());
  EXPECT_EQ(log.find("scan-drive Y"), std::string::npos) << log;
  EXPECT_EQ(log.find("index-load failed"), std::string::npos) << log;
  EXPECT_EQ(CountInLog("index-save ok"), 1) << log;

  // Back at the fourth start, with a file made while it was away: the load
  // walks Y: again and the file is in the index.
  ASSERT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH, L"Y:", yTarget));
  ASSERT_TRUE(MoveFileW((Dir() + L"\\y-away").c_str(), (Dir() + L"\\y").c_str()));
  {
    std::ofstream made((Dir() + L"\\y\\made-while-away.txt").c_str());
    made << "back";
  }
  DeleteFileW(LogPath().c_str());
  Program fourth;
  ASSERT_TRUE(fourth.Start(L""));
  ASSERT_TRUE(WaitForLog("index-ready scan", kStartMs, &log)) << log;
  EXPECT_NE(log.find("scan-drive Y"), std::string::npos) << log;
  int walked = 0;
  sscanf(log.c_str() + log.rfind("index-ready scan files=") + 23, "%d", &walked);
  EXPECT_EQ(walked, files + 1) << "the file made while Y: was away";
  // Ended with the case (the third start's exit is the one looked at).
}

// The machine id the index file records (the prefix's MachineGuid).
std::string MachineGuid() {
  wchar_t buf[128] = {};
  DWORD bytes = sizeof buf - sizeof(wchar_t);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid",
                   RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, buf, &bytes) != ERROR_SUCCESS)
    return "";
  return ZemWideToUtf8(buf);
}

// A saved index that does not load (cut in half; another machine's, as
// after a new system) is built again: the window gets the drives' rows and
// the exit replaces the file with an index of them; an exit before that
// build has completed keeps the file.
TEST_F(E2E, ASavedIndexThatDoesNotLoadIsBuiltAgainAndReplaced) {
  ASSERT_NO_FATAL_FAILURE(Launch(L"", {}, "index-ready scan"));
  int files = 0;
  sscanf(log.c_str() + log.find("index-ready scan files=") + 23, "%d", &files);
  ASSERT_GT(files, 20);
  EXPECT_EQ(Exit(p, h), 0);
  const std::wstring index = Folder() + L"\\zem_db.dat";
  const std::string guid = MachineGuid();
  ASSERT_FALSE(guid.empty());
  const struct {
    const char* what;
    int code;  // the reader's code, 0 for any
  } cases[] = {{"cut in half", 0}, {"another machine", 3}};
  for (const auto& c : cases) {
    std::string bytes = ReadAll(index);
    ASSERT_GT(bytes.size(), 1000u) << c.what << ReadAll(LogPath());
    if (c.code == 3) {
      // One character of the recorded machine id (UTF-16 or UTF-8) changed.
      std::string wide;
      for (char ch : guid) wide += std::string{ch, '\0'};
      size_t at = bytes.find(wide);
      if (at != std::string::npos) at += 4;
      else if ((at = bytes.find(guid)) != std::string::npos) at += 2;
      ASSERT_NE(at, std::string::npos) << "machine id not in the file";
      bytes[at] ^= 1;
    } else {
      bytes.resize(bytes.size() / 2);
    }
    ASSERT_TRUE(ZemE2eWriteAll(index, bytes));
    if (!c.code) {
      // A log-off during the build that follows leaves the file that did not
      // load as it was: a later start may load it (a share back, a file no
      // longer held). Y: holds a bulk of folders here (run-e2e.sh), so the
      // build lasts; the process is then ended, as the system does.
      DeleteFileW(LogPath().c_str());
      {
        Program early;
        ASSERT_TRUE(early.Start(L""));
        ASSERT_TRUE(WaitForLog("index-load failed", kStartMs, &log)) << log;
        ASSERT_TRUE(WaitForLog("scan-drive ", kStartMs, &log)) << log;
        PostMessageW(FindMain(early.Id()), WM_ENDSESSION, TRUE, 0);
        ASSERT_TRUE(WaitForLog("index-save ", 20000, &log)) << log;
      }
      log = ReadAll(LogPath());
      EXPECT_NE(log.find("index-save skipped: building, the file that did not load stays"), std::string::npos) << log;
      EXPECT_EQ(ReadAll(index), bytes) << "the file that did not load was not kept";
    }
    DeleteFileW(LogPath().c_str());
    Program run;
    ASSERT_TRUE(run.Start(L""));
    ASSERT_TRUE(WaitForLog("index-ready scan", kStartMs, &log)) << c.what << "\n" << log;
    EXPECT_NE(log.find(c.code ? "index-load failed code=3" : "index-load failed code="), std::string::npos)
        << c.what << "\n" << log;
    EXPECT_NE(log.find("status The saved index could not be loaded"), std::string::npos) << c.what << "\n" << log;
    int built = 0;
    sscanf(log.c_str() + log.find("index-ready scan files=") + 23, "%d", &built);
    EXPECT_EQ(built, files) << c.what;
    EXPECT_EQ(Exit(run, FindMain(run.Id())), 0) << c.what;
    EXPECT_EQ(CountInLog("index-save ok"), 1) << c.what << "\n" << ReadAll(LogPath());
  }
  // The file the last build saved is an index of the drives: it loads whole.
  DeleteFileW(LogPath().c_str());
  Program last;
  ASSERT_TRUE(last.Start(L""));
  ASSERT_TRUE(WaitForLog("index-ready loaded", kStartMs, &log)) << log;
  EXPECT_EQ(log.find("marker post-create:scan-start"), std::string::npos) << log;
  int loaded = 0;
  sscanf(log.c_str() + log.rfind("index-ready loaded files=") + 25, "%d", &loaded);
  EXPECT_EQ(loaded, files);
  EXPECT_EQ(Exit(last, FindMain(last.Id())), 0);
}

TEST_F(E2E, TheBoxMakesCapsulesOfTypedTokensAndEscEmptiesThenHides) {
  ASSERT_NO_FATAL_FAILURE(Launch(L"", {}, "index-ready loaded"));
  ASSERT_GT(WaitSearchesDone(10000), 0) << ReadAll(LogPath());
  // A completed token becomes a capsule; the words stay in the box.
  Type(h, L"报告 @大小:>1M x");
  ASSERT_TRUE(WaitForLog("box-capsules 1 last 0", 10000, &log)) << log;
  // The words and the size condition go as one stage array.
  EXPECT_TRUE(WaitForLog("search-chain type=-2", 10000, &log)) << log;
  EXPECT_GE(WaitSearchesDone(10000), 0) << ReadAll(LogPath());
  // Esc with words in the box empties them and keeps the window; Esc with
  // no words hides the main window.
  PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 1);
  ZemPumpMessages(300);
  EXPECT_TRUE(IsWindowVisible(h));
  PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 1);
  for (int i = 0; i < 100 && IsWindowVisible(h); ++i) Sleep(50);
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_EQ(Exit(p, h), 0);
}

TEST_F(E2E, AtAndACustomModesNameTypedIntoTheBoxSearchesWithItsTemplate) {
  // A shared custom mode in the configuration the program starts with.
  const std::string config =
      "{\"共享搜索模式\":[{\"标识\":\"mt1\",\"名称\":\"大文件\",\"简介\":\"\",\"类型\":\"sql\","
      "\"模板\":\"SELECT * FROM alltable WHERE Size > 1000\"}]}";
  CreateDirectoryW((Folder() + L"\\Config").c_str(), nullptr);
  HANDLE f = CreateFileW((Folder() + L"\\Config\\zem_config.json").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD wrote = 0;
  WriteFile(f, config.data(), static_cast<DWORD>(config.size()), &wrote, nullptr);
  CloseHandle(f);
  ASSERT_EQ(wrote, config.size());
  ASSERT_NO_FATAL_FAILURE(Launch(L"", {}, "index-ready loaded"));
  ASSERT_GT(WaitSearchesDone(10000), 0) << ReadAll(LogPath());
  Type(h, L"@大文件");
  // The mode becomes a tag and the chain goes with its template.
  ASSERT_TRUE(WaitForLog("query=SELECT * FROM alltable WHERE Size > 1000", 10000, &log)) << log;
  EXPECT_GE(WaitSearchesDone(10000), 0) << ReadAll(LogPath());
  EXPECT_EQ(Exit(p, h), 0);
}

// Closing the main window hides it; the tray's exit shuts the program down
// in its order and saves the index once.
TEST_F(E2E, ClosingHidesTheMainWindowAndTheTrayExitShutsDownInOrder) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_GT(WaitSearchesDone(10000), 0) << ReadAll(LogPath());
  PostMessageW(h, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && IsWindowVisible(h); ++i) Sleep(50);
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(p.Wait(300), -1) << "the program ended on WM_CLOSE";
  EXPECT_EQ(Exit(p, h), 0);
  log = ReadAll(LogPath());
  size_t at = 0;
  for (const char* step : {"marker shutdown:windows", "marker shutdown:hotkeys", "marker shutdown:tray",
                           "marker shutdown:hook", "marker shutdown:config", "marker plugin-shutdown",
                           "marker shutdown:index", "index-save ok", "marker shutdown:result",
                           "marker shutdown:resources", "marker shutdown:engine"}) {
    const size_t next = log.find(step, at);
    ASSERT_NE(next, std::string::npos) << step << "\n" << log;
    at = next;
  }
  EXPECT_EQ(CountInLog("index-save ok"), 1);
}

// On a first start the guide comes up by itself and takes the typing until
// Escape ends it; Escape does not store the dismissal.
TEST_F(E2E, TheFirstRunGuideTakesTheKeysUntilEscape) {
  ASSERT_NO_FATAL_FAILURE(Launch(L"", {L"ZEM_DEBUG_NO_GUIDE="}));
  ASSERT_GT(WaitSearchesDone(10000), 0) << ReadAll(LogPath());
  ASSERT_TRUE(WaitForLog("guide start steps=", 10000, &log)) << log;
  const int submitted = CountInLog("search-submit");
  Type(h, L"x");
  PostMessageW(h, WM_KEYDOWN, VK_RIGHT, 0);
  ZemPumpMessages(600);
  EXPECT_EQ(CountInLog("search-submit"), submitted) << ReadAll(LogPath());
  PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
  ZemPumpMessages(300);
  Type(h, L"x");
  for (int i = 0; i < 100 && CountInLog("search-submit") == submitted; ++i) Sleep(50);
  EXPECT_GT(CountInLog("search-submit"), submitted) << ReadAll(LogPath());
  EXPECT_EQ(Exit(p, h), 0);
  const std::string config = ReadAll(Folder() + L"\\Config\\zem_config.json");
  EXPECT_NE(config.find("\"\xE6\x96\xB0\xE6\x89\x8B\xE5\xBC\x95\xE5\xAF\xBC\xE4\xB8\x8D\xE5\x86\x8D\xE6\x8F\x90\xE7\xA4\xBA\": false"),
            std::string::npos)
      << config;  // "新手引导不再提示": false
}

// The log's time (ms since the start) of the first line holding text at or
// after position from; -1 when there is none.
long long LogTimeOf(const std::string& log, const std::string& text, size_t from = 0, size_t* at = nullptr) {
  const size_t found = log.find(text, from);
  if (found == std::string::npos) return -1;
  const size_t line = log.rfind('\n', found);
  const size_t begin = line == std::string::npos ? 0 : line + 1;
  if (at) *at = found;
  return std::atoll(log.c_str() + begin);
}

// X:'s files are not in its folder here, so the shell cannot draw their
// icons: with the .bin files of X:\many in view the window paints a handful
// of frames, not one after another, and its timers keep their times (the
// guide's 800 ms start, the history commit 2 s after the last search).
TEST_F(E2E, RowsWhoseIconsCannotBeDrawnLeaveTheTimersOnTime) {
  ASSERT_NO_FATAL_FAILURE(Launch(L"", {L"ZEM_DEBUG_NO_GUIDE="}));
  ASSERT_GT(WaitSearchesDone(10000), 0) << ReadAll(LogPath());
  ASSERT_TRUE(WaitForLog("guide start steps=", 10000, &log)) << log;
  const long long created = LogTimeOf(log, "marker wm-create:timer");
  ASSERT_GE(created, 0) << log;
  EXPECT_LT(LogTimeOf(log, "guide start steps=") - created, 1600) << log;
  PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
  ZemPumpMessages(300);
  const int submitted = CountInLog("search-submit");
  Type(h, L"bin");
  for (int i = 0; i < 100 && CountInLog("search-submit") < submitted + 3; ++i) Sleep(50);
  ZemPumpMessages(500);
  const int frames = CountInLog("frame-time");
  ZemPumpMessages(2000);
  EXPECT_LT(CountInLog("frame-time") - frames, 15) << ReadAll(LogPath());
  ASSERT_TRUE(WaitForLog("history-commit", 10000, &log)) << log;
  size_t lastSubmit = 0;
  for (size_t at = 0; LogTimeOf(log, "search-submit", at, &at) >= 0; ++at) lastSubmit = at;
  // The case's premise: rows of the search were painted with pending icons.
  bool pending = false;
  for (size_t at = log.find("list-rows", lastSubmit); at != std::string::npos; at = log.find("list-rows", at + 1)) {
    const size_t p = log.find(" pending ", at);
    if (p != std::string::npos && std::atoi(log.c_str() + p + 9) > 0) pending = true;
  }
  EXPECT_TRUE(pending) << log;
  const long long committed = LogTimeOf(log, "history-commit") - LogTimeOf(log, "search-submit", lastSubmit);
  EXPECT_GE(committed, 1900) << log;
  EXPECT_LT(committed, 3000) << log;
  EXPECT_EQ(Exit(p, h), 0);
}

TEST_F(E2E, ASecondStartHandsItsLinkOverOrActivatesTheFirst) {
  // The main window, before a link of an unknown command opens a new one.
  ASSERT_NO_FATAL_FAILURE(Launch(L"", {}, "marker message-loop"));
  {
    Program second;
    ASSERT_TRUE(second.Start(L"tolvar://search?q=%E6%8A%A5"));
    EXPECT_EQ(second.Wait(15000), 0);
  }
  EXPECT_TRUE(WaitForLog("copydata tolvar://search?q=%E6%8A%A5", 5000, &log)) << log;
  {
    Program second;
    ASSERT_TRUE(second.Start(L""));
    EXPECT_EQ(second.Wait(15000), 0);
  }
  EXPECT_TRUE(WaitForLog("activate", 5000, &log)) << log;
  // A link too long for the hand-off (32768 UTF-8 bytes and more) only
  // activates the window; one byte less is sent.
  {
    Program second;
    ASSERT_TRUE(second.Start(L"tolvar://" + std::wstring(10919, L'报') + L"aa"));  // 32768 bytes
    EXPECT_EQ(second.Wait(15000), 0);
  }
  Sleep(300);
  EXPECT_EQ(CountInLog("activate"), 2);
  {
    Program second;
    ASSERT_TRUE(second.Start(L"tolvar://" + std::wstring(10919, L'报') + L"a"));  // 32767 bytes
    EXPECT_EQ(second.Wait(15000), 0);
  }
  Sleep(300);
  EXPECT_EQ(CountInLog("activate"), 2);
  EXPECT_EQ(CountInLog("copydata"), 2);
  EXPECT_EQ(Exit(p, h), 0);
}

// The program's search windows other than `main`, visible or not.
std::vector<HWND> OtherSearchWindows(DWORD pid, HWND main) {
  struct Search {
    DWORD pid;
    HWND main;
    std::vector<HWND> found;
  } s{pid, main, {}};
  EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        wchar_t name[32] = {};
        GetClassNameW(h, name, 32);
        if (owner == s->pid && h != s->main && wcscmp(name, L"TolvarWnd") == 0) s->found.push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// A saved window opened by name twice: one window, on its own profile, that
// comes forward the second time; the saved profile keeps its name and hot
// key through the exit (the window once got a profile index of its own
// choosing and wrote a generated name and defaults over the saved one).
TEST_F(E2E, ASavedWindowOpenedByNameTwiceKeepsItsProfile) {
  // 工作 with Alt+W and a scope of its own.
  const std::string config =
      "{\"窗口\":[{\"窗口名称\":\"\xE9\xBB\x98\xE8\xAE\xA4\xE7\xAA\x97\xE5\x8F\xA3\"},"
      "{\"窗口名称\":\"\xE5\xB7\xA5\xE4\xBD\x9C\",\"快捷键\":{\"修饰键\":1,\"虚拟键\":87},"
      "\"搜索范围启用\":true,\"搜索范围\":[{\"路径\":\"Y:\\\\\",\"递归子目录\":true}]}]}";
  CreateDirectoryW((Folder() + L"\\Config").c_str(), nullptr);
  ASSERT_TRUE(ZemE2eWriteAll(Folder() + L"\\Config\\zem_config.json", config));
  ASSERT_NO_FATAL_FAILURE(Launch(L"", {}, "index-ready loaded"));
  const HWND main = h;
  ASSERT_GT(WaitSearchesDone(10000), 0) << ReadAll(LogPath());
  const std::wstring link = L"tolvar://new?save=1&win=%E5%B7%A5%E4%BD%9C";  // 工作
  auto send = [&](int nth) {
    Program second;
    ASSERT_TRUE(second.Start(link));
    EXPECT_EQ(second.Wait(15000), 0);
    for (int i = 0; i < 200 && CountInLog("copydata tolvar://new?save=1") < nth; ++i) Sleep(50);
    ASSERT_EQ(CountInLog("copydata tolvar://new?save=1"), nth) << ReadAll(LogPath());
  };
  ASSERT_NO_FATAL_FAILURE(send(1));
  std::vector<HWND> others;
  for (int i = 0; i < 200 && others.empty(); ++i, Sleep(50)) others = OtherSearchWindows(p.Id(), main);
  ASSERT_EQ(others.size(), 1u) << ReadAll(LogPath());
  const HWND work = others[0];
  ShowWindow(work, SW_MINIMIZE);
  for (int i = 0; i < 100 && !IsIconic(work); ++i) Sleep(50);
  ASSERT_TRUE(IsIconic(work));
  ASSERT_NO_FATAL_FAILURE(send(2));
  for (int i = 0; i < 100 && IsIconic(work); ++i) Sleep(50);
  EXPECT_FALSE(IsIconic(work)) << "the second link brings the window forward";
  EXPECT_TRUE(IsWindowVisible(work));
  EXPECT_EQ(OtherSearchWindows(p.Id(), main), std::vector<HWND>{work});
  EXPECT_EQ(Exit(p, main), 0);
  const std::string saved = ReadAll(Folder() + L"\\Config\\zem_config.json");
  picojson::value root;
  ASSERT_EQ(picojson::parse(root, saved), "") << saved;
  ASSERT_TRUE(root.get("窗口").is<picojson::array>()) << saved;
  const picojson::array& windows = root.get("窗口").get<picojson::array>();
  ASSERT_EQ(windows.size(), 2u) << saved;
  const picojson::value& kept = windows[1];
  EXPECT_EQ(kept.get("窗口名称").to_str(), "\xE5\xB7\xA5\xE4\xBD\x9C") << saved;
  EXPECT_EQ(kept.get("快捷键").get("修饰键").to_str(), "1") << saved;
  EXPECT_EQ(kept.get("快捷键").get("虚拟键").to_str(), "87") << saved;
  EXPECT_TRUE(kept.get("搜索范围启用").evaluate_as_boolean()) << saved;
}

TEST_F(E2E, AutostartHidesTheMainWindow) {
  ASSERT_NO_FATAL_FAILURE(Launch(L"x --autostart", {}, "marker message-loop"));
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_EQ(Exit(p, h), 0);
}

TEST_F(E2E, AFaultWritesTheCrashLog) {
  for (const wchar_t* fault : {L"post-create:scan-start", L"thread:wm-create:timer"}) {
    DeleteFileW((Folder() + L"\\startup_stack.txt").c_str());
    Program run;
    ASSERT_TRUE(run.Start(L"", {std::wstring(L"ZEM_DEBUG_FAULT=") + fault}));
    EXPECT_NE(run.Wait(30000), 0);
    std::string bytes = ReadAll(Folder() + L"\\startup_stack.txt");
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    std::wstring phase = std::wstring(fault).substr(std::wstring(fault).find(L':') == 6 ? 7 : 0);
    EXPECT_EQ(text.find(L"phase=" + phase + L" code=0xC0000005 addr=0x"), 0u) << ZemWideToUtf8(text);
    EXPECT_NE(text.find(L"\r\n  #00 tolvar.exe+0x"), std::wstring::npos) << ZemWideToUtf8(text);
  }
}

TEST_F(E2E, FailingEngineOrDrawingEndsWithABox) {
  const struct {
    const wchar_t* env;
    const char* box;
  } cases[] = {{L"ZEM_DEBUG_NO_ENGINE=1", "box 0x10 Error | The search engine"}, {L"ZEM_DEBUG_NO_DRAWING=1", "box 0x10 Error | Drawing"}};
  for (const auto& c : cases) {
    DeleteFileW(LogPath().c_str());
    Program run;
    ASSERT_TRUE(run.Start(L"", {c.env}));
    EXPECT_EQ(run.Wait(30000), 0);
    const std::string log = ReadAll(LogPath());
    EXPECT_NE(log.find(c.box), std::string::npos) << log;
    EXPECT_EQ(log.find("marker message-loop"), std::string::npos) << log;
  }
}

// Light pixels (text on the dark default skin) in a rectangle of a capture.
int LightPixels(const ZemImage& shot, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom && y < shot.height; ++y) {
    for (int x = left; x < right && x < shot.width; ++x) {
      const uint32_t c = shot.At(x, y);
      if (((c >> 16) & 0xFF) > 150 || ((c >> 8) & 0xFF) > 150 || (c & 0xFF) > 150) ++n;
    }
  }
  return n;
}

struct Band {
  int left, top, right, bottom;
};
// The search box's row of the main window: where the typed text and its caret are drawn.
constexpr Band kBoxBand = {150, 8, 680, 32};

struct CaretColumns {
  int left = -1, right = -1;  // the columns that blink
  int textRight = -1;         // the last light column of the capture where the caret is hidden
  ZemImage hidden, shown;
};

// Captures the band every 100 ms over two blink periods (530 ms each).
CaretColumns FindCaretColumns(HWND h, const Band& band) {
  CaretColumns out;
  const int w = band.right - band.left;
  std::vector<int> least(w, 1 << 30), most(w, 0);
  int fewest = 1 << 30, brightest = -1;
  for (int i = 0; i < 14; ++i) {
    ZemPumpMessages(100);
    ZemImage shot;
    if (!ZemCaptureWindowFromScreen(h, &shot)) continue;
    int total = 0;
    for (int x = 0; x < w; ++x) {
      const int n = LightPixels(shot, band.left + x, band.top, band.left + x + 1, band.bottom);
      least[x] = std::min(least[x], n);
      most[x] = std::max(most[x], n);
      total += n;
    }
    if (total < fewest) fewest = total, out.hidden = shot;
    if (total > brightest) brightest = total, out.shown = shot;
  }
  for (int x = 0; x < w; ++x) {
    if (most[x] - least[x] >= 8) {
      if (out.left < 0) out.left = band.left + x;
      out.right = band.left + x;
    }
  }
  for (int x = 0; x < w; ++x) {
    if (LightPixels(out.hidden, band.left + x, band.top, band.left + x + 1, band.bottom) > 0) out.textRight = band.left + x;
  }
  return out;
}

// GDI+ failing to start: the program draws its frames with Direct2D, a typed
// query's caret stands after its text, and the configuration saved at exit
// names Direct2D.
TEST_F(E2E, WithoutGdiPlusTheProgramDrawsWithDirect2D) {
  DeleteFileW(LogPath().c_str());
  ASSERT_NO_FATAL_FAILURE(Launch(L"", {L"ZEM_DEBUG_NO_GDIPLUS=1"}, "frame ok"));
  EXPECT_NE(log.find("drawing d2d"), std::string::npos) << log;
  SetWindowPos(h, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
  Type(h, L"link_?.dat");
  // Until the typed text is drawn: light pixels past its first letters (the
  // placeholder is faint, the caret alone has 32).
  ZemImage typed;
  for (int i = 0; i < 50; ++i) {
    ZemPumpMessages(100);
    if (ZemCaptureWindowFromScreen(h, &typed) &&
        LightPixels(typed, kBoxBand.left + 25, kBoxBand.top, kBoxBand.right, kBoxBand.bottom) >= 60)
      break;
  }
  // The caret stands right of the typed text's last glyph. Over two blink
  // periods the box's columns whose light pixels change are the caret's; the
  // text's glyphs are the light columns of a capture with the caret hidden.
  const CaretColumns caret = FindCaretColumns(h, kBoxBand);
  if (caret.left < 0 || caret.left <= caret.textRight || caret.left >= caret.textRight + 12) {
    ZemWritePng(Dir() + L"\\caret-hidden.png", caret.hidden);
    ZemWritePng(Dir() + L"\\caret-shown.png", caret.shown);
  }
  EXPECT_GE(caret.left, 0) << "no blinking caret in the box";
  EXPECT_GT(caret.left, caret.textRight) << "the caret at " << caret.left << ", the text's last glyph ends at "
                                         << caret.textRight;
  EXPECT_LT(caret.left, caret.textRight + 12) << "the caret is not next to the text";
  EXPECT_EQ(Exit(p, h), 0);
  const std::string config = ReadAll(Folder() + L"\\Config\\zem_config.json");
  const size_t key = config.find("\"\xE7\xBB\x98\xE5\x88\xB6\xE5\xBC\x95\xE6\x93\x8E\"");  // "绘制引擎"
  ASSERT_NE(key, std::string::npos) << config;
  EXPECT_EQ(config.compare(config.find('"', config.find(':', key)), 5, "\"d2d\""), 0) << config.substr(key, 40);
}


// The font list a new prefix holds, in the case's own prefix (run-e2e.sh
// copies it for this case and takes the fonts out of its font folder): every
// Unix font by the Z: drive, which the prefix does not have, and no font of
// the Windows font folder. Written just before the program starts, since any
// process's GDI rewrites the list with the paths it can reach.
void WriteNewPrefixFontList() {
  const struct {
    HKEY root;
    const wchar_t* key;
  } lists[] = {{HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"},
               {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Fonts"},
               {HKEY_CURRENT_USER, L"Software\\Wine\\Fonts\\External Fonts"}};
  for (const auto& list : lists) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(list.root, list.key, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) continue;
    std::vector<std::pair<std::wstring, std::wstring>> values;
    wchar_t name[512], data[1024];
    for (DWORD i = 0;; ++i) {
      DWORD nameLength = 512, dataBytes = sizeof data, type = 0;
      if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataBytes) !=
          ERROR_SUCCESS)
        break;
      if (type == REG_SZ) values.emplace_back(name, std::wstring(data, wcsnlen(data, dataBytes / sizeof(wchar_t))));
    }
    for (const auto& [valueName, path] : values) {
      const std::wstring unix = L"\\??\\unix\\";
      if (path.compare(0, unix.size(), unix) == 0) {
        const std::wstring onZ = L"Z:\\" + path.substr(unix.size());
        RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(onZ.c_str()),
                       static_cast<DWORD>((onZ.size() + 1) * sizeof(wchar_t)));
      } else if (path.find(L'\\') == std::wstring::npos) {
        RegDeleteValueW(key, valueName.c_str());
      }
    }
    RegCloseKey(key);
  }
}

// A new user's first start with the default back end, on a display, on a
// prefix in the font state a new prefix has: the typed query's one result
// shows its name in the list's name column.
TEST_F(E2E, TheFirstStartOnANewPrefixDrawsTheNamesWithTheDefaultBackEnd) {
  ASSERT_TRUE(getenv("ZEM_DEBUG_DRAWING") == nullptr) << "the default back end";
  WriteNewPrefixFontList();
  DeleteFileW(LogPath().c_str());
  ASSERT_NO_FATAL_FAILURE(Launch(L"", {}, "index-ready loaded"));
  ASSERT_GT(WaitSearchesSettled(10000), 0) << ReadAll(LogPath());
  SetWindowPos(h, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
  const int submitted = CountInLog("search-submit");
  Type(h, L"报告2024");
  for (int i = 0; i < 200 && CountInLog("search-submit") == submitted; ++i) Sleep(50);
  ASSERT_EQ(WaitSearchesSettled(10000), 1) << ReadAll(LogPath());
  // The row's name cell ("报告2024.docx", the row 70..98 below the column
  // headers) right of its icon, and the box's typed text; the list takes the
  // search at a refresh tick.
  int name = 0, box = 0;
  ZemImage shot;
  for (int tries = 0; tries < 20 && name < 60; ++tries) {
    ZemPumpMessages(250);
    ASSERT_TRUE(ZemCaptureWindowFromScreen(h, &shot));
    name = LightPixels(shot, 240, 70, 340, 98);
    box = LightPixels(shot, 160, 8, 300, 32);
  }
  const std::string log = ReadAll(LogPath());
  if (name < 60) ZemWritePng(Dir() + L"\\first-start.png", shot);
  EXPECT_GE(name, 60) << log;
  EXPECT_GE(box, 40) << log;
  EXPECT_EQ(Exit(p, h), 0);
}

// The right button on the tray icon opens the program's own popup menu, 180 px
// wide at 96 DPI, at the cursor.
TEST_F(E2E, TheTrayIconOpensTheProgramsMenu) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  // The pointer moves when the display has the warp: until then another
  // process reads the old place (the screen's middle).
  POINT at{};
  for (int i = 0; i < 40 && (!GetCursorPos(&at) || at.x != 300 || at.y != 200); ++i) {
    SetCursorPos(300, 200);
    Sleep(25);
  }
  ASSERT_EQ(at.x * 10000 + at.y, 300 * 10000 + 200);
  PostMessageW(h, 0x400 + 106, 2, WM_RBUTTONUP);
  HWND menu = nullptr;
  for (int i = 0; i < 100 && !menu; ++i) {
    Sleep(50);
    menu = ZemE2eFindWindow(p.Id(), L"ZEM_PopupMenu", true);
  }
  ASSERT_NE(menu, nullptr) << ReadAll(LogPath());
  RECT r{};
  GetWindowRect(menu, &r);
  EXPECT_EQ(r.right - r.left, 180);
  EXPECT_LE(std::abs(r.left - 300), 20) << r.left;
  // No system menu beside it.
  EXPECT_EQ(FindWindowExW(nullptr, nullptr, L"#32768", nullptr), nullptr);
  EXPECT_EQ(Exit(p, h), 0);
}

// The type filters are the engine's: 4000 + i chooses the i-th of its list
// (全部, 文件夹, 快捷方式, 程序, 音频, 视频, 图片, ...); 图片 narrows, 全部 gives all back.
TEST_F(E2E, TheTypeFilterMenuChoosesTheEnginesCategories) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  const int all = WaitSearchesSettled(10000);
  ASSERT_GT(all, 0) << ReadAll(LogPath());
  struct Case {
    int id;
    bool narrows;
  };
  for (const Case& c : {Case{4006, true}, Case{4000, false}}) {
    const int submitted = CountInLog("search-submit");
    PostMessageW(h, 0x8000 + 1, static_cast<WPARAM>(c.id), 0);
    for (int i = 0; i < 200 && CountInLog("search-submit") == submitted; ++i) Sleep(50);
    ASSERT_GT(CountInLog("search-submit"), submitted) << c.id << "\n" << ReadAll(LogPath());
    const int shown = WaitSearchesSettled(10000);
    if (c.narrows) EXPECT_LT(shown, all) << c.id;
    else EXPECT_EQ(shown, all) << c.id;
  }
  EXPECT_EQ(Exit(p, h), 0);
}

// With no skin setting the window and its menus use the built-in palette:
// light text on the dark menu ground. The main menu, the type-filter menu
// and a hovered row, each against a golden.
TEST_F(E2E, TheMenusAndAHoveredRowOfTheDefaultSkin) {
  ASSERT_NO_FATAL_FAILURE(Launch());
  ASSERT_GT(WaitSearchesSettled(10000), 0) << ReadAll(LogPath());
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
  RECT client{};
  GetClientRect(h, &client);
  struct Menu {
    int x, y;
    const char* golden;
  };
  for (const Menu& m : {Menu{72, 20, "menu_main_default_skin"}, Menu{client.right - 196, 20, "menu_filter_default_skin"}}) {
    PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(m.x, m.y));
    PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(m.x, m.y));
    HWND menu = nullptr;
    for (int i = 0; i < 100 && !menu; ++i) {
      Sleep(50);
      menu = ZemE2eFindWindow(p.Id(), L"ZEM_PopupMenu", true);
    }
    ASSERT_NE(menu, nullptr) << m.golden << "\n" << ReadAll(LogPath());
    if (ZemTestFontsReplaced()) {
      bool matched = false;
      for (int tries = 0; tries < 20 && !matched; ++tries) {
        ZemPumpMessages(tries ? 250 : 400);
        ZemImage shot;
        ASSERT_TRUE(ZemCaptureWindow(menu, &shot)) << m.golden;
        matched = ZemMatchesGoldenIn(Dir() + L"\\goldens", shot, m.golden);
      }
      EXPECT_TRUE(matched) << m.golden;
    }
    PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
    for (int i = 0; i < 100 && IsWindowVisible(menu); ++i) Sleep(50);
    EXPECT_FALSE(IsWindowVisible(menu)) << m.golden;
  }
  // The pointer over the third row of a search (no drive rows: their bars show the host's disks).
  const int submitted = CountInLog("search-submit");
  Type(h, L"报告");
  for (int i = 0; i < 200 && CountInLog("search-submit") == submitted; ++i) Sleep(50);
  ASSERT_GT(WaitSearchesSettled(10000), 2) << ReadAll(LogPath());
  POINT row{400, 152};
  ClientToScreen(h, &row);
  SetCursorPos(row.x, row.y);
  PostMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(400, 152));
  if (ZemTestFontsReplaced()) {
    bool matched = false;
    for (int tries = 0; tries < 20 && !matched; ++tries) {
      ZemPumpMessages(tries ? 250 : 600);
      ZemImage shot;
      ASSERT_TRUE(ZemCaptureWindow(h, &shot));
      matched = ZemMatchesGoldenIn(Dir() + L"\\goldens", shot, "main_window_hovered_row");
    }
    EXPECT_TRUE(matched);
  }
  EXPECT_EQ(Exit(p, h), 0);
}

// A sentence the plain-speech parser did not understand, reported from its
// capsule's menu (反馈读不懂, the last item) and confirmed: one POST of the
// report to the feedback service, and the notice that it was sent.
TEST_F(E2E, AReportOfASentenceFromItsCapsuleReachesTheFeedbackService) {
  httplib::Server server;
  std::atomic<int> posts{0};
  std::mutex lock;
  std::string body;
  server.Post("/api/feedback", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> hold(lock);
    ++posts;
    body = req.body;
    res.status = 200;
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });
  struct Stop {
    httplib::Server& s;
    std::thread& t;
    ~Stop() {
      s.stop();
      t.join();
    }
  } stop{server, serving};
  ASSERT_NO_FATAL_FAILURE(Launch(L"", {L"ZEM_DEBUG_WEB_SERVICE=" + std::to_wstring(port)}));
  ASSERT_GE(WaitSearchesSettled(10000), 0) << ReadAll(LogPath());
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
  Type(h, L"@一句话:咕噜咕噜哇啦 x");
  ASSERT_TRUE(WaitForLog("box-capsules 1", 10000, &log)) << log;
  ZemPumpMessages(500);  // the capsule is laid out by the next paint
  // The capsule sits at the start of the box, after the search glyph.
  HWND menu = nullptr;
  for (int x = 170; x <= 260 && !menu; x += 30) {
    PostMessageW(h, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, 20));
    PostMessageW(h, WM_RBUTTONUP, 0, MAKELPARAM(x, 20));
    for (int i = 0; i < 20 && !menu; ++i) {
      Sleep(50);
      menu = ZemE2eFindWindow(p.Id(), L"ZEM_PopupMenu", true);
    }
  }
  ASSERT_NE(menu, nullptr) << ReadAll(LogPath());
  PostMessageW(h, WM_KEYDOWN, VK_UP, 0);
  PostMessageW(h, WM_KEYDOWN, VK_RETURN, 0);
  HWND ask = nullptr;
  for (int i = 0; i < 200 && !(ask = ZemE2eFindWindow(p.Id(), L"ZEM_AskDialog", true)); ++i) Sleep(50);
  ASSERT_NE(ask, nullptr) << ReadAll(LogPath());
  PostMessageW(ask, WM_KEYDOWN, VK_RETURN, 1);
  for (int i = 0; i < 200 && posts.load() == 0; ++i) Sleep(50);
  ASSERT_EQ(posts.load(), 1) << ReadAll(LogPath());
  {
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(body.rfind("{\"类型\":\"一句话\",\"软件版本\":", 0), 0u) << body;
    // The sentence capsule takes the rest of the line.
    EXPECT_NE(body.find("\"一句话\":\"咕噜咕噜哇啦 x\",\"胶囊链\":\"@一句话:咕噜咕噜哇啦 x\""), std::string::npos) << body;
  }
  EXPECT_TRUE(WaitForLog("notice 1 ", 10000, &log)) << log;
  EXPECT_EQ(posts.load(), 1);
  EXPECT_EQ(Exit(p, h), 0);
}

}  // namespace
