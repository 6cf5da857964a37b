/*
 * Starts the program as a child process and then watches it from outside: input goes in as posted
 * window messages, and progress is read back by polling its log file. Start publishes the process
 * handle and id in file-wide variables, and the log waits leave the text they missed there. A test
 * listener, added at the first successful Start, joins the two: when an assertion fails after a
 * timed-out wait, it dumps the stacks of the program if that still runs. The handle is borrowed
 * from the ZemE2eProgram object, whose destructor withdraws it before closing it.
 */
#include "app/testing/e2e_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/base/win32.h"

namespace {

// The last started program still running, and whether a wait for its log
// timed out in the current case.
HANDLE g_runningProcess = nullptr;
unsigned long g_runningPid = 0;
// Empty means that no wait has timed out in this case, so an ordinary failed assertion costs no
// dump.
std::string g_timedOut;
bool g_dumped = false;

class StacksOnFailure : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& result) override {
    // Called for successful results too. The dump has to happen here and not at the end of the
    // case, because a program object local to the test body is destroyed, and its process ended,
    // before OnTestEnd runs.
    if (!result.failed() || g_dumped || g_timedOut.empty() || !g_runningProcess) return;
    // Set before the dump, so a case makes one attempt even if that yields nothing and more
    // assertions fail.
    g_dumped = true;
    // A zero wait only asks for the state: WAIT_TIMEOUT means still running, and a process that
    // has exited has no stacks to show.
    if (WaitForSingleObject(g_runningProcess, 0) != WAIT_TIMEOUT) return;
    const std::wstring path = ZemE2eDir() + L"\\stacks-" + std::to_wstring(g_runningPid) + L".txt";
    const bool ok = ZemE2eDumpStacks(g_runningPid, path);
    std::printf("[ stacks   ] the wait for \"%s\" timed out; tolvar.exe (pid %lu) %s %ls\n", g_timedOut.c_str(),
                g_runningPid, ok ? "threads' stacks in" : "gave no stacks, see", path.c_str());
    std::fflush(stdout);
  }
  void OnTestEnd(const testing::TestInfo&) override {
    // Without this reset a time-out in one case would trigger a dump at an unrelated failure in
    // the next.
    g_timedOut.clear();
    g_dumped = false;
  }
};

void ListenForFailures() {
  static bool added = false;
  if (added) return;
  added = true;
  // The listener list takes ownership of the object, and the guard above keeps further starts from
  // adding a second one.
  testing::UnitTest::GetInstance()->listeners().Append(new StacksOnFailure);
}

}  // namespace

std::wstring ZemE2eDir() {
  wchar_t buf[1024];
  DWORD n = GetEnvironmentVariableW(L"ZEM_E2E_DIR", buf, 1024);
  // The call returns 0 for an unset variable and, for one that does not fit, the size needed
  // including the terminator, so a result of 1024 or more means that buf holds no usable value.
  return n > 0 && n < 1024 ? std::wstring(buf) : std::wstring();
}
std::wstring ZemE2eFolder() { return ZemE2eDir() + L"\\Tolvar"; }
std::wstring ZemE2eLogPath() { return ZemE2eDir() + L"\\run.log"; }

std::string ZemE2eReadAll(const std::wstring& path) {
  // All three sharing flags are given so that the log can be read while the program still has it
  // open for writing. A file that cannot be opened gives the same empty string as an empty one.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}

bool ZemE2eWriteAll(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  CloseHandle(h);
  return ok;
}

// The child inherits this process's environment, so the extra entries are set here for the
// duration of the call and removed again afterwards, also when the start fails. They are removed,
// not put back to an earlier value. The two ZEM_ variables below stay set.
bool ZemE2eProgram::Start(const std::wstring& args, const std::vector<std::wstring>& env) {
  std::vector<std::wstring> set;
  for (const auto& e : env) {
    // Only the first equals sign splits: "A=b=c" sets A to "b=c".
    size_t eq = e.find(L'=');
    SetEnvironmentVariableW(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str());
    set.push_back(e.substr(0, eq));
  }
  SetEnvironmentVariableW(L"ZEM_DEBUG_LOG", ZemE2eLogPath().c_str());
  SetEnvironmentVariableW(L"ZEM_NOELEVATE", L"1");
  // CreateProcessW may write into its command line, hence a modifiable string. The quotes keep a
  // folder with spaces in one piece.
  std::wstring cl = L"\"" + ZemE2eFolder() + L"\\tolvar.exe\"" + (args.empty() ? L"" : L" " + args);
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  const bool ok =
      CreateProcessW(nullptr, cl.data(), nullptr, nullptr, FALSE, 0, nullptr, ZemE2eFolder().c_str(), &si, &pi);
  for (const auto& name : set) SetEnvironmentVariableW(name.c_str(), nullptr);
  if (ok) {
    process_ = pi.hProcess;
    thread_ = pi.hThread;
    pid_ = pi.dwProcessId;
    g_runningProcess = process_;
    g_runningPid = pid_;
    ListenForFailures();
  }
  return ok;
}

ZemE2eProgram::~ZemE2eProgram() {
  if (!process_) return;
  // Compared first, because a program started later may have taken the place of this one and must
  // stay registered.
  if (g_runningProcess == process_) g_runningProcess = nullptr;
  // Ending is asynchronous: a next start must not meet this instance still
  // running (it would hand its start over to it).
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT && TerminateProcess(process_, 99))
    WaitForSingleObject(process_, 20000);
  CloseHandle(process_);
  CloseHandle(thread_);
}

int ZemE2eProgram::Wait(int ms) {
  // -1 also stands for a program that was never started.
  if (!process_ || WaitForSingleObject(process_, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return static_cast<int>(code);
}

// Each round reads the whole log again, so text logged before the call satisfies the wait at once;
// to wait for a repetition, compare ZemE2eCountInLog. With ms = 100 the log is read at 0, 50 and
// 100, and the reading time comes on top.
bool ZemE2eWaitForLog(const std::string& text, int ms, std::string* log) {
  for (int waited = 0; waited <= ms; waited += 50) {
    std::string all = ZemE2eReadAll(ZemE2eLogPath());
    if (all.find(text) != std::string::npos) {
      if (log) *log = all;
      return true;
    }
    Sleep(50);
  }
  if (log) *log = ZemE2eReadAll(ZemE2eLogPath());
  ZemE2eNoteWaitTimedOut(text);
  return false;
}

int ZemE2eCountInLog(const std::string& text) {
  std::string all = ZemE2eReadAll(ZemE2eLogPath());
  int n = 0;
  // Advancing by one character counts overlapping matches too: "aa" occurs twice in "aaa".
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}

int ZemE2eWaitSearchesDone(int ms) {
  // The last submit is looked up anew in each round, so a search submitted meanwhile replaces the
  // one waited for.
  for (int waited = 0; waited <= ms; waited += 50) {
    std::string all = ZemE2eReadAll(ZemE2eLogPath());
    size_t at = all.rfind("search-submit id=");
    if (at != std::string::npos) {
      size_t end = all.find('\n', at);
      std::string id = all.substr(at + 17, end - at - 17);
      // A submit line without its newline is still being written and its id may be cut short, so
      // it waits for the next round. The search for the result starts behind that line.
      size_t done = end == std::string::npos ? end : all.find("count=", end);
      // A result belongs to the submit when its number is followed by the same id and a line end:
      // for id 7, "count=42 id=7" gives 42. Comparing the newline as well keeps id 7 from matching
      // id 71.
      while (done != std::string::npos && all.compare(all.find(' ', done), id.size() + 5, " id=" + id + "\n") != 0)
        done = all.find("count=", done + 1);
      if (done != std::string::npos) return atoi(all.c_str() + done + 6);
    }
    Sleep(50);
  }
  ZemE2eNoteWaitTimedOut("search-done");
  return -1;
}

int ZemE2eWaitSearchesSettled(int ms) {
  for (int waited = 0; waited <= ms; waited += 500) {
    const int submits = ZemE2eCountInLog("search-submit");
    // This inner wait may use up to ms itself, so the whole call can last longer than ms. Its -1
    // is passed on when no new submit came meanwhile.
    const int count = ZemE2eWaitSearchesDone(ms);
    Sleep(500);
    if (ZemE2eCountInLog("search-submit") == submits) return count;
  }
  return -1;
}

HWND ZemE2eFindWindow(unsigned long pid, const wchar_t* className, bool visibleOnly) {
  struct Search {
    DWORD pid;
    const wchar_t* className;
    bool visibleOnly;
    HWND found;
  } s{pid, className, visibleOnly, nullptr};
  // A lambda without captures can serve as the callback, so the search state travels through the
  // LPARAM. Returning FALSE stops the enumeration at the first match.
  EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        wchar_t cls[64];
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner == s->pid && GetClassNameW(h, cls, 64) && wcscmp(cls, s->className) == 0 &&
            (!s->visibleOnly || IsWindowVisible(h))) {
          s->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Hidden windows count as well, so the window is also found while it is not shown.
HWND ZemE2eFindMain(unsigned long pid) { return ZemE2eFindWindow(pid, L"TolvarWnd"); }

HWND ZemE2eFindOtherSearchWindow(unsigned long pid, HWND main) {
  struct Search {
    DWORD pid;
    HWND main, found;
  } s{pid, main, nullptr};
  EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        wchar_t name[32] = {};
        GetClassNameW(h, name, 32);
        // The other search windows share the main window's class, so only the handle tells them
        // apart.
        if (owner != s->pid || h == s->main || !IsWindowVisible(h) || wcscmp(name, L"TolvarWnd") != 0) return TRUE;
        s->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

bool ZemE2eChooseFromRowMenu(HWND hwnd, int ups, int x, int y) {
  PostMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
  PostMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
  HWND popup = nullptr;
  for (int i = 0; i < 100 && !popup; ++i) {
    Sleep(50);
    popup = FindWindowW(L"ZEM_PopupMenu", nullptr);
    // A popup window that exists but is hidden counts as no menu; the loop gives it about five
    // seconds to show.
    if (popup && !IsWindowVisible(popup)) popup = nullptr;
  }
  if (!popup) return false;
  // The keys go to the owner window, not to the popup, and only once the menu is visible.
  for (int i = 0; i < ups; ++i) PostMessageW(hwnd, WM_KEYDOWN, VK_UP, 0);
  PostMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0);
  for (int i = 0; i < 100 && IsWindowVisible(popup); ++i) Sleep(50);
  return true;
}

void ZemE2eType(HWND hwnd, const std::wstring& text) {
  // Posting returns before the program has handled the characters, so wait for their effect
  // afterwards.
  for (wchar_t c : text) PostMessageW(hwnd, WM_CHAR, c, 1);
}

int ZemE2eExit(ZemE2eProgram& program, HWND hwnd) {
  // 0x8000 is WM_APP, the start of the range for an application's own messages; 8003 is the last
  // entry of the tray menu.
  PostMessageW(hwnd, 0x8000 + 1, 8003, 0);
  return program.Wait(20000);
}

bool ZemE2eDumpStacks(unsigned long pid, const std::wstring& outPath, int ms) {
  const std::wstring commands = outPath + L".in";
  char text[96];
  // Detaching before quitting leaves the examined process running.
  std::snprintf(text, sizeof text, "attach 0x%lx\nbt all\ndetach\nquit\n", pid);
  if (!ZemE2eWriteAll(commands, text)) return false;
  // The debugger gets both files as its standard handles, which works only if they are inheritable
  // and CreateProcessW is told to inherit.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in = CreateFileW(commands.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
  bool started = false;
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE) {
    // The debugger by the name the runner links it under (winedbg.exe is
    // disabled for the tests' processes), else by its own.
    wchar_t folder[MAX_PATH] = {};
    GetWindowsDirectoryW(folder, MAX_PATH);
    std::wstring debugger = std::wstring(folder) + L"\\zem-stackdump.exe";
    if (GetFileAttributesW(debugger.c_str()) == INVALID_FILE_ATTRIBUTES) {
      GetSystemDirectoryW(folder, MAX_PATH);
      debugger = std::wstring(folder) + L"\\winedbg.exe";
    }
    std::wstring cl = L"\"" + debugger + L"\"";
    STARTUPINFOW si{sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi{};
    started = CreateProcessW(nullptr, cl.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             nullptr, &si, &pi);
    if (started) {
      if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(ms)) == WAIT_TIMEOUT) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 2000);
      }
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    } else {
      char why[64];
      const int n = std::snprintf(why, sizeof why, "winedbg did not start: error %lu\n", GetLastError());
      DWORD wrote = 0;
      WriteFile(out, why, static_cast<DWORD>(n), &wrote, nullptr);
    }
  }
  // Both handles must be closed before the filtered text is written back, since ZemE2eWriteAll
  // opens the file without sharing.
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  DeleteFileW(commands.c_str());
  // "bt all" goes through every process of the prefix: only the blocks of
  // this one stay, with winedbg's other lines (an attach that failed).
  const std::string all = ZemE2eReadAll(outPath);
  const std::string head = "Backtracing for thread ";
  std::string kept;
  bool any = false;
  for (size_t at = 0; at < all.size();) {
    // Searching from at + 1 skips the heading the block itself starts with. Text before the first
    // heading forms a block of its own and is kept.
    const size_t next = all.find(head, at + 1);
    const std::string block = all.substr(at, next == std::string::npos ? std::string::npos : next - at);
    bool mine = block.compare(0, head.size(), head) != 0;
    if (!mine) {
      const size_t in = block.find(" in process ");
      // The process id follows the 12 characters of " in process " and is hexadecimal: "011c" is
      // process 284.
      mine = in != std::string::npos && std::strtoul(block.c_str() + in + 12, nullptr, 16) == pid;
      any = any || mine;
    }
    if (mine) kept += block;
    at = next == std::string::npos ? all.size() : next;
  }
  ZemE2eWriteAll(outPath, kept);
  // A debugger that ran but printed no block for this process counts as a failure; its messages
  // remain in the file.
  return started && any;
}

void ZemE2eNoteWaitTimedOut(const std::string& what) {
  if (g_timedOut.empty()) g_timedOut = what;
}
