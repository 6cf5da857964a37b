// End-to-end cases of tolvar:// links from outside (run through
// app/shell/tests/e2e/run-e2e.sh): a first tolvar.exe with the fixture index,
// then a real second instance or a shell client hands it a link; the first's
// debug log is read back.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "app/links/url_parse.h"
#include "app/shell/win32.h"
#include "app/testing/e2e_program.h"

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

// A visible search window of the process other than `main` (null when none).
HWND OtherSearchWindow(DWORD pid, HWND main) {
  struct Search {
    DWORD pid;
    HWND main, found;
  } s{pid, main, nullptr};
  EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        auto *s = reinterpret_cast<Search *>(l);
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        wchar_t name[32] = {};
        GetClassNameW(h, name, 32);
        if (owner != s->pid || h == s->main || !IsWindowVisible(h) || wcscmp(name, L"TolvarWnd") != 0) return TRUE;
        s->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// A second instance with a link forwards it and ends; the first puts the
// decoded words in its box and searches them.
TEST(E2E, ASecondInstanceForwardsASearchLinkAndTheFirstSearchesIt) {
  ZemE2eProgram first;
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartFirst(&first, &main));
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
  EXPECT_EQ(ZemE2eExit(first, main), 0);
}

// The Explorer verb's command line while the program runs: the folder
// becomes a quick window in the details view, sized by the screen's DPI,
// searching in that folder (one path capsule).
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
  for (int i = 0; i < 200 && !quick; ++i, Sleep(50)) quick = OtherSearchWindow(first.Id(), main);
  ASSERT_NE(quick, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  RECT rc{};
  GetWindowRect(quick, &rc);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(rc.right - rc.left, 680 * dpi / 96);
  EXPECT_EQ(rc.bottom - rc.top, 460 * dpi / 96);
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
  for (int i = 0; i < 200 && !quick; ++i, Sleep(50)) quick = OtherSearchWindow(first.Id(), main);
  EXPECT_NE(quick, nullptr) << log;
  EXPECT_EQ(ZemE2eExit(first, main), 0);
}

}  // namespace
