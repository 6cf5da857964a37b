// End-to-end tests of the plug-in host inside tolvar.exe: probe plug-ins in
// the program folder's plugins\ (hostprobe.dll lies beside this driver, put
// there by run-e2e.sh), the plug-in list in the configuration, the program
// started as the shell's end-to-end tests start it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/program_utils.h"
#include "app/shell/win32.h"

namespace {

std::wstring Dir() {
  wchar_t buf[1024];
  DWORD n = GetEnvironmentVariableW(L"ZEM_E2E_DIR", buf, 1024);
  return n > 0 && n < 1024 ? std::wstring(buf) : std::wstring();
}
std::wstring Folder() { return Dir() + L"\\Tolvar"; }
std::wstring LogPath() { return Dir() + L"\\run.log"; }
std::wstring Plugin(const std::wstring& id) { return Folder() + L"\\plugins\\" + id; }

std::string ReadAll(const std::wstring& path) {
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

bool WriteAll(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  CloseHandle(h);
  return ok;
}

// plugins\<id>\ with the probe as <id>.dll, a manifest and a script.
void InstallProbe(const std::string& id, const std::string& script) {
  std::wstring wid = ZemUtf8ToWide(id);
  CreateDirectoryW((Folder() + L"\\plugins").c_str(), nullptr);
  CreateDirectoryW(Plugin(wid).c_str(), nullptr);
  ASSERT_TRUE(CopyFileW((Dir() + L"\\hostprobe.dll").c_str(), (Plugin(wid) + L"\\" + wid + L".dll").c_str(), FALSE));
  ASSERT_TRUE(WriteAll(Plugin(wid) + L"\\manifest.json",
                       "{\"标识\":\"" + id + "\",\"名称\":\"" + id + "\",\"接口版本\":4,\"动态库\":\"" + id + ".dll\"}"));
  if (!script.empty()) {
    ASSERT_TRUE(WriteAll(Plugin(wid) + L"\\script.json", script));
  }
}

// The configuration's plug-in list.
void EnablePlugins(const std::vector<std::string>& ids) {
  std::string list;
  for (const std::string& id : ids) list += (list.empty() ? "" : ",") + ("{\"标识\":\"" + id + "\",\"启用\":true}");
  CreateDirectoryW((Folder() + L"\\Config").c_str(), nullptr);
  ASSERT_TRUE(WriteAll(Folder() + L"\\Config\\zem_config.json", "{\"插件\":[" + list + "]}"));
}

class Program {
 public:
  bool Start() {
    SetEnvironmentVariableW(L"ZEM_DEBUG_LOG", LogPath().c_str());
    SetEnvironmentVariableW(L"ZEM_NOELEVATE", L"1");
    std::wstring cl = L"\"" + Folder() + L"\\tolvar.exe\"";
    STARTUPINFOW si{sizeof si};
    return CreateProcessW(nullptr, cl.data(), nullptr, nullptr, FALSE, 0, nullptr, Folder().c_str(), &si, &pi_);
  }
  ~Program() {
    if (pi_.hProcess) {
      if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 99);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
  }
  int Wait(int ms) {
    if (WaitForSingleObject(pi_.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return static_cast<int>(code);
  }
  DWORD Id() const { return pi_.dwProcessId; }

 private:
  PROCESS_INFORMATION pi_{};
};

bool WaitForLog(const std::string& text, int ms, std::string* log) {
  for (int waited = 0; waited <= ms; waited += 50) {
    *log = ReadAll(LogPath());
    if (log->find(text) != std::string::npos) return true;
    Sleep(50);
  }
  return false;
}

HWND FindMain(DWORD pid) {
  struct Search {
    DWORD pid;
    HWND found;
  } s{pid, nullptr};
  EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        wchar_t cls[64];
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner == s->pid && GetClassNameW(h, cls, 64) && wcscmp(cls, L"TolvarWnd") == 0) {
          s->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

constexpr int kStartMs = 30000;

TEST(E2E, TheEnabledProbeIsInitialisedAndToldAtLogOffTheOtherNeverCalled) {
  InstallProbe("probe-on", "");
  InstallProbe("probe-off", "");
  EnablePlugins({"probe-on"});
  Program p;
  ASSERT_TRUE(p.Start());
  std::string log;
  ASSERT_TRUE(WaitForLog("marker message-loop", kStartMs, &log)) << log;
  for (const char* marker : {"marker plugin-scan", "marker plugin-load:probe-on", "marker plugin-load:done",
                             "marker plugin-scan:done"})
    EXPECT_NE(log.find(std::string(marker) + "\n"), std::string::npos) << marker << "\n" << log;
  EXPECT_LT(log.find("marker plugin-scan\n"), log.find("marker plugin-load:probe-on\n"));
  EXPECT_LT(log.find("marker plugin-load:done\n"), log.find("marker plugin-scan:done\n"));
  EXPECT_EQ(log.find("plugin-load:probe-off"), std::string::npos) << log;
  std::string calls = ReadAll(Plugin(L"probe-on") + L"\\calls.log");
  EXPECT_EQ(calls, "GetInfo -> record\nInit magic=5A455047 index=1 abi=4 size=264 -> 0\n");
  HWND h = FindMain(p.Id());
  ASSERT_NE(h, nullptr);
  // Log-off: the session ends; the exit calls run then, and not again when
  // the window goes.
  EXPECT_EQ(SendMessageW(h, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 1);
  SendMessageW(h, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  calls = ReadAll(Plugin(L"probe-on") + L"\\calls.log");
  EXPECT_EQ(calls,
            "GetInfo -> record\nInit magic=5A455047 index=1 abi=4 size=264 -> 0\n"
            "OnHostGone magic=5A455047 index=1\nShutdown magic=5A455047 index=1\n");
  PostMessageW(h, 0x8000 + 1, 8003, 0);  // the tray menu's exit
  EXPECT_EQ(p.Wait(20000), 0);
  EXPECT_EQ(ReadAll(Plugin(L"probe-on") + L"\\calls.log"), calls);
  EXPECT_EQ(ReadAll(Plugin(L"probe-off") + L"\\calls.log"), "");
}

TEST(E2E, AProbeCrashingInInitLeavesItsLoadMarkerInTheCrashLog) {
  InstallProbe("probe-crash", "{\"crash\":\"Init\"}");
  EnablePlugins({"probe-crash"});
  DeleteFileW((Folder() + L"\\startup_stack.txt").c_str());
  Program p;
  ASSERT_TRUE(p.Start());
  EXPECT_NE(p.Wait(kStartMs), 0);
  std::string bytes = ReadAll(Folder() + L"\\startup_stack.txt");
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  EXPECT_EQ(text.find(L"phase=plugin-load:probe-crash code=0xC0000005"), 0u) << ZemWideToUtf8(text);
}

}  // namespace
