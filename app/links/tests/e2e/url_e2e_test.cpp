// End-to-end cases of tolvar:// links from outside (run through
// app/shell/tests/e2e/run-e2e.sh): a first tolvar.exe with the fixture index,
// then a real second instance or a shell client hands it a link; the first's
// debug log is read back.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "app/links/url_parse.h"
#include "app/base/win32.h"
#include "app/testing/e2e_program.h"
#include "app/testing/screenshot.h"

namespace {

constexpr int kStartMs = 30000;

// The log's text after the first occurrence of `from` (empty when absent).
std::string After(const std::string &log, const std::string &from) {
  const size_t at = log.find(from);
  return at == std::string::npos ? std::string() : log.substr(at);
}

// Starts the first instance and waits until its index is loaded and its first
// search is done.
void StartFirst(ZemE2eProgram *first, HWND *main) {
  std::string log;
  ASSERT_TRUE(first->Start(L""));
  ASSERT_TRUE(ZemE2eWaitForLog("index-ready loaded", kStartMs, &log)) << log;
  *main = ZemE2eFindMain(first->Id());
  ASSERT_NE(*main, nullptr);
  ASSERT_GT(ZemE2eWaitSearchesDone(10000), 0) << ZemE2eReadAll(ZemE2eLogPath());
}

// A second instance with a link forwards it and ends; the first puts the
// decoded words in its box and searches them.
TEST(E2E, ASecondInstanceForwardsASearchLinkAndTheFirstSearchesIt) {
  ZemE2eProgram first;
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartFirst(&first, &main));
  // At the screen's origin with the pointer parked outside, for the picture.
  SetWindowPos(main, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
  const int everything = ZemE2eWaitSearchesSettled(10000);
  const int submitted = ZemE2eCountInLog("search-submit");
  {
    ZemE2eProgram second;
    ASSERT_TRUE(second.Start(L"tolvar://search?q=%E6%8A%A5%E5%91%8A"));
    EXPECT_EQ(second.Wait(15000), 0);
  }
  std::string log;
  ASSERT_TRUE(ZemE2eWaitForLog("copydata tolvar://search?q=%E6%8A%A5%E5%91%8A\n", 10000, &log)) << log;
  ASSERT_TRUE(ZemE2eWaitForLog("link box \xE6\x8A\xA5\xE5\x91\x8A\n", 10000, &log)) << log;  // 报告
  for (int i = 0; i < 200 && ZemE2eCountInLog("search-submit") == submitted; ++i) Sleep(50);
  // The box's words were searched after the hand-off: the fixture's reports,
  // not everything.
  const int found = ZemE2eWaitSearchesSettled(10000);
  log = ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_NE(After(log, "copydata ").find("search-submit"), std::string::npos) << log;
  EXPECT_GT(found, 0) << log;
  EXPECT_LT(found, everything) << log;
  EXPECT_EQ(ZemE2eCountInLog("copydata"), 1);
  // The window as the user then sees it: 报告 in the box and the reports
  // listed (the list takes the search at its next refresh: captured again
  // until it settles on the picture, for at most 10 s).
  if (ZemTestFontsReplaced()) {
    bool matched = false;
    for (int tries = 0; tries < 40 && !matched; ++tries) {
      Sleep(250);
      ZemImage shot;
      ASSERT_TRUE(ZemCaptureWindow(main, &shot));
      matched = ZemMatchesGoldenIn(ZemE2eDir(), shot, "links_forwarded_search");
    }
    EXPECT_TRUE(matched) << ZemE2eReadAll(ZemE2eLogPath());
  }
  EXPECT_EQ(ZemE2eExit(first, main), 0);
}

// The Explorer verb's command line while the program runs: the folder
// becomes a quick window in the details view, sized by the screen's DPI,
// searching in that folder (one path capsule), and closing when it loses
// the focus.
TEST(E2E, TheExplorerVerbsDirOpensAQuickWindowOnTheFolder) {
  const std::wstring folder = ZemE2eDir() + L"\\Two Words";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  ZemE2eProgram first;
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartFirst(&first, &main));
  {
    ZemE2eProgram second;
    ASSERT_TRUE(second.Start(L"/dir \"" + folder + L"\""));
    EXPECT_EQ(second.Wait(15000), 0);
  }
  std::string log;
  ASSERT_TRUE(ZemE2eWaitForLog("copydata tolvar://new?ms=", 10000, &log)) << log;
  // The quick window (its profile named 快速搜索) searches in the folder.
  ASSERT_TRUE(
      ZemE2eWaitForLog("link chain steps=1 capsules=1 "
                       "window=\xE5\xBF\xAB\xE9\x80\x9F\xE6\x90\x9C\xE7\xB4\xA2\n",
                       10000, &log))
      << log;
  const std::string handed = After(log, "copydata ");
  // The folder travels encoded, its blank as %20.
  EXPECT_NE(handed.find("Two%20Words"), std::string::npos) << handed;
  EXPECT_NE(handed.find("link view 2\n"), std::string::npos) << handed;  // details
  HWND quick = nullptr;
  for (int i = 0; i < 200 && !quick; ++i, Sleep(50)) quick = ZemE2eFindOtherSearchWindow(first.Id(), main);
  ASSERT_NE(quick, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  RECT rc{};
  GetWindowRect(quick, &rc);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(rc.right - rc.left, 680 * dpi / 96);
  EXPECT_EQ(rc.bottom - rc.top, 460 * dpi / 96);
  // It closes once another window takes the focus (this test's own).
  SetForegroundWindow(quick);
  for (int i = 0; i < 40 && GetForegroundWindow() != quick; ++i) Sleep(50);
  HWND own = CreateWindowExW(0, L"STATIC", L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 400, 200, 100,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  bool closed = false;
  for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
    SetForegroundWindow(own);
    for (int i = 0; i < 60 && !(closed = !IsWindow(quick)); ++i) {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      Sleep(50);
    }
  }
  EXPECT_TRUE(closed) << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_TRUE(IsWindowVisible(main)) << "only the quick window closes";
  DestroyWindow(own);
  EXPECT_EQ(ZemE2eExit(first, main), 0);
}

// A link handed over as a second instance does (WM_COPYDATA tagged TVRU),
// from a thread of its own: the call returns once the program has carried
// the link out, and a question it asks meanwhile is cancelled here.
bool HandOver(HWND main, DWORD pid, const std::string& bytes) {
  struct Job {
    HWND main;
    std::string bytes;
    LRESULT result = 0;
  } job{main, bytes};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* j = static_cast<Job*>(p);
        COPYDATASTRUCT cds{0x54565255, static_cast<DWORD>(j->bytes.size()), j->bytes.data()};  // "TVRU"
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutW(j->main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 60000,
                                &answer))
          j->result = static_cast<LRESULT>(answer);
        return 0;
      },
      &job, 0, nullptr);
  if (!thread) return false;
  while (WaitForSingleObject(thread, 100) == WAIT_TIMEOUT)
    if (HWND ask = ZemE2eFindWindow(pid, L"ZEM_AskDialog", true)) PostMessageW(ask, WM_KEYDOWN, VK_ESCAPE, 1);
  CloseHandle(thread);
  return job.result == 1;
}

// Malformed and hostile links in a burst, as outside programs could send
// them: each is taken, ends in one notice, and the program keeps answering.
TEST(E2E, ABurstOfBadLinksEndsInOneNoticeEachAndTheProgramAnswers) {
  ZemE2eProgram first;
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartFirst(&first, &main));
  struct Case {
    std::string link;
    std::string notice;  // a text the notice holds; empty: any
  };
  // One byte over the hand-off's 32768 (with its zero byte): refused
  // before anything runs, as the sender would never send it.
  std::string over = "tolvar://search?q=";
  over.resize(32769, 'a');
  EXPECT_FALSE(HandOver(main, first.Id(), over));
  std::vector<Case> cases;
  std::string longest = "tolvar://search?q=";
  longest.resize(32767, 'a');
  cases.push_back({longest + '\0', ""});
  cases.push_back({"tolvar://search?q=\xFF\xFE\xC3", ""});
  cases.push_back({"tolvar://search?q=%FF%FE%C3", ""});
  cases.push_back({"tolvar://run?run=C:\\e2e\\x.exe", "已拒绝打开"});
  cases.push_back({"tolvar://run?run=C:\\e2e\\x.exe.%20.", "已拒绝打开"});
  cases.push_back({"tolvar://run?run=C:\\e2e\\x.exe::$DATA", "已拒绝打开"});
  cases.push_back({"tolvar://search?ms=" + std::string(16000, '['), "不是合法 JSON"});
  cases.push_back({"tolvar://search?" + std::string(10000, '&'), ""});
  std::string repeated = "tolvar://search?";
  for (int i = 0; i < 5000; ++i) repeated += "q=a&";
  cases.push_back({repeated, ""});
  // Each asks twice (add, delete); both questions are cancelled here.
  for (int i = 0; i < 3; ++i) cases.push_back({"tolvar://search?hotkey=ctrl+x&addmode=m&delmode=m", ""});
  int handed = 0;
  for (const Case& c : cases) {
    const int before = ZemE2eCountInLog("link notice ");
    EXPECT_TRUE(HandOver(main, first.Id(), c.link)) << c.link.substr(0, 60);
    ++handed;
    for (int i = 0; i < 100 && ZemE2eCountInLog("link notice ") == before; ++i) Sleep(50);
    EXPECT_EQ(ZemE2eCountInLog("link notice "), before + 1) << c.link.substr(0, 60);
    if (!c.notice.empty()) {
      const std::string log = ZemE2eReadAll(ZemE2eLogPath());
      const size_t at = log.rfind("link notice ");
      const std::string last = at == std::string::npos ? std::string() : log.substr(at, 400);
      EXPECT_NE(last.find(c.notice), std::string::npos) << c.link.substr(0, 60) << "\n" << last;
    }
  }
  EXPECT_EQ(ZemE2eCountInLog("copydata "), handed);
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer));
  EXPECT_EQ(ZemE2eExit(first, main), 0);
}

// A link that closes the window a question is about, arriving while the
// question is open (the dialog's loop dispatches it): the question ends,
// the first link stops with its cancel notice and touches nothing of the
// closed window, and the program goes on answering.
TEST(E2E, ALinkThatClosesTheAskingWindowEndsTheFirstLinkCancelled) {
  ZemE2eProgram first;
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartFirst(&first, &main));
  struct Job {
    HWND main;
    std::string bytes;
    LRESULT result = 0;
  } job{main, "tolvar://new?run=C:\\e2e\\a.pdf"};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void *p) -> DWORD {
        auto *j = static_cast<Job *>(p);
        COPYDATASTRUCT cds{0x54565255, static_cast<DWORD>(j->bytes.size() + 1), j->bytes.data()};  // "TVRU"
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutW(j->main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 60000,
                                &answer))
          j->result = static_cast<LRESULT>(answer);
        return 0;
      },
      &job, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  HWND ask = nullptr;
  for (int i = 0; i < 200 && !ask; ++i, Sleep(50)) ask = ZemE2eFindWindow(first.Id(), L"ZEM_AskDialog", true);
  ASSERT_NE(ask, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  HWND temporary = ZemE2eFindOtherSearchWindow(first.Id(), main);
  ASSERT_NE(temporary, nullptr);
  // A second instance closes the newest temporary window: the one asking.
  {
    ZemE2eProgram second;
    ASSERT_TRUE(second.Start(L"tolvar://close"));
    EXPECT_EQ(second.Wait(15000), 0);
  }
  // The first link ends with its question (the owner's end closes it).
  if (WaitForSingleObject(thread, 15000) == WAIT_TIMEOUT)
    if (HWND still = ZemE2eFindWindow(first.Id(), L"ZEM_AskDialog", true))
      PostMessageW(still, WM_KEYDOWN, VK_ESCAPE, 1);
  ASSERT_EQ(WaitForSingleObject(thread, 15000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(job.result, 1);
  EXPECT_FALSE(IsWindow(temporary));
  std::string log;
  // URL协议.已取消 in the prefix's English.
  EXPECT_TRUE(ZemE2eWaitForLog("link notice Cancelled\n", 5000, &log)) << log;
  EXPECT_EQ(first.Wait(0), -1) << "the program ended";
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer));
  EXPECT_EQ(ZemE2eExit(first, main), 0);
}

// As a browser or the Run box hands a link on: with the protocol's
// registration on (copied to the machine's classes, which Wine reads for
// the shell), ShellExecute of a folder's quick-window link starts
// tolvar.exe "%1", which forwards the link unchanged to the running program.
TEST(E2E, ShellExecuteOfARegisteredLinkReachesTheRunningProgram) {
  const wchar_t kKey[] = L"Software\\Classes\\tolvar";
  struct Cleanup {
    const wchar_t* key;
    ~Cleanup() {
      RegDeleteTreeW(HKEY_LOCAL_MACHINE, key);
      RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
      RegDeleteTreeW(HKEY_CURRENT_USER, key);
      RegDeleteKeyW(HKEY_CURRENT_USER, key);
    }
  } cleanup{kKey};
  { Cleanup before{kKey}; }
  const std::wstring folder = ZemE2eDir() + L"\\Two Words";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  CreateDirectoryW((ZemE2eFolder() + L"\\Config").c_str(), nullptr);
  ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\Config\\zem_config.json",
                             "{\"URL\xE5\x8D\x8F\xE8\xAE\xAE\xE5\x90\xAF\xE7\x94\xA8\": true}"));  // "URL协议启用"
  ZemE2eProgram first;
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartFirst(&first, &main));
  // The program registered itself for the current user.
  wchar_t command[600] = {};
  DWORD bytes = sizeof(command);
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Classes\\tolvar\\shell\\open\\command", nullptr, RRF_RT_REG_SZ,
                         nullptr, command, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(command), L"\"" + ZemE2eFolder() + L"\\tolvar.exe\" \"%1\"");
  HKEY from = nullptr, to = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &from), ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegCopyTreeW(from, nullptr, to), ERROR_SUCCESS);
  RegCloseKey(from);
  RegCloseKey(to);

  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  const std::wstring link = ZemDirLinkBuild(ZemUrlWideToUtf8(folder), dpi);
  SHELLEXECUTEINFOW run{};
  run.cbSize = sizeof(run);
  run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  run.lpVerb = L"open";
  run.lpFile = link.c_str();
  run.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(ShellExecuteExW(&run)) << GetLastError();
  ASSERT_NE(run.hProcess, nullptr);
  EXPECT_EQ(WaitForSingleObject(run.hProcess, 15000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(run.hProcess, &code);
  CloseHandle(run.hProcess);
  EXPECT_EQ(code, 0u);
  // The link arrives whole: its percent signs and encoded quotes untouched.
  std::string log;
  ASSERT_TRUE(ZemE2eWaitForLog("copydata " + ZemUrlWideToUtf8(link) + "\n", 10000, &log))
      << ZemUrlWideToUtf8(link) << "\n"
      << log;
  ASSERT_TRUE(ZemE2eWaitForLog("link chain steps=1 capsules=1 window=\xE5\xBF\xAB\xE9\x80\x9F\xE6\x90\x9C\xE7\xB4\xA2\n",
                               10000, &log))
      << log;
  HWND quick = nullptr;
  for (int i = 0; i < 200 && !quick; ++i, Sleep(50)) quick = ZemE2eFindOtherSearchWindow(first.Id(), main);
  EXPECT_NE(quick, nullptr) << log;
  EXPECT_EQ(ZemE2eExit(first, main), 0);
}

}  // namespace
