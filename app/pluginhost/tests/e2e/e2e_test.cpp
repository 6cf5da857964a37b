// End-to-end tests of the plug-in host inside tolvar.exe: probe plug-ins in
// the program folder's plugins\ (hostprobe.dll lies beside this driver, put
// there by run-e2e.sh), the plug-in list in the configuration, the program
// started as the shell's end-to-end tests start it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/program_utils.h"
#include "app/shell/win32.h"
#include "app/testing/e2e_program.h"

namespace {

// The shared end-to-end helpers (app/testing/e2e_program.h) by short names.
std::wstring Folder() { return ZemE2eFolder(); }
std::wstring Dir() { return ZemE2eDir(); }
std::wstring Plugin(const std::wstring& id) { return Folder() + L"\\plugins\\" + id; }
std::string ReadAll(const std::wstring& path) { return ZemE2eReadAll(path); }
bool WriteAll(const std::wstring& path, const std::string& bytes) { return ZemE2eWriteAll(path, bytes); }
using Program = ZemE2eProgram;
bool WaitForLog(const std::string& text, int ms, std::string* log) { return ZemE2eWaitForLog(text, ms, log); }
HWND FindMain(DWORD pid) { return ZemE2eFindMain(pid); }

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
