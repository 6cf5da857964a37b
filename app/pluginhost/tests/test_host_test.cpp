// The test host loads the probe the way the registry does, hands it the
// recording table (abi 4, size 272) and makes the scripted export calls.
#include "app/pluginhost/tests/plugin_fixture.h"

#include "app/shell/program_utils.h"
#include "app/shell/win32.h"

namespace {

using TestHost = PluginHostTest;

// Runs bin\plugin_host.exe and returns its standard output.
std::string RunHost(const std::wstring& args) {
  std::wstring exe = TestExeDir() + L"\\..\\..\\bin\\plugin_host.exe";
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &sa, 0)) return "no pipe";
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = write;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::wstring line = L"\"" + exe + L"\" " + args;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(read);
    CloseHandle(write);
    return "not started";
  }
  CloseHandle(write);
  std::string out;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(read, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(read);
  return out;
}

TEST_F(TestHost, LoadsTheProbeAndMakesTheScriptedCalls) {
  AddFolder(L"probe", Manifest("probe", "probe.dll").c_str());
  ASSERT_TRUE(CopyFileW((TestExeDir() + L"\\probes\\hostprobe.dll").c_str(),
                        (plugins_ + L"\\probe\\probe.dll").c_str(), FALSE));
  WriteBytes(plugins_ + L"\\probe\\script.json", "{\"messageReply\":\"pong\"}");
  WriteBytes(dir_ + L"\\host.json",
             "{\"calls\":[{\"export\":\"OnCommand\",\"command\":\"c1\",\"ids\":[7,8],\"kind\":1},"
             "{\"export\":\"OnPluginMessage\",\"from\":\"other\",\"payload\":\"ping\",\"reply\":64}]}");
  std::string out = RunHost(L"\"" + dir_ + L"\" probe \"" + dir_ + L"\\host.json\"");
  EXPECT_NE(out.find("marker plugin-load:probe"), std::string::npos) << out;
  EXPECT_NE(out.find("loaded\ncall OnCommand\ncall OnPluginMessage -> 4 \"pong\"\nmarker plugin-shutdown"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("done"), std::string::npos) << out;
  std::string calls = ReadBytes(plugins_ + L"\\probe\\calls.log");
  EXPECT_NE(calls.find("Init magic=5A455047 index=0 abi=4 size=272 -> 0"), std::string::npos) << calls;
  EXPECT_NE(calls.find("OnCommand magic=5A455047 index=0 command=\"c1\" token=0 ids=[7,8] kind=1"), std::string::npos)
      << calls;
  EXPECT_NE(calls.find("OnPluginMessage magic=5A455047 index=0 from=\"other\" bytes=4 replySize=64 -> 4"),
            std::string::npos)
      << calls;
  EXPECT_NE(calls.find("OnHostGone"), std::string::npos);
}

TEST_F(TestHost, ReportsALoadError) {
  AddFolder(L"probe", Manifest("probe", "missing.dll").c_str());
  std::string out = RunHost(L"\"" + dir_ + L"\" probe");
  EXPECT_NE(out.find("load-error 找不到 DLL 文件"), std::string::npos) << out;
}

}  // namespace
