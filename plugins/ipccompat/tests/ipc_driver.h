// The driver of the end-to-end tests: the test host in its message-loop
// mode with the test build of ipccompat.dll, the client process (dzipc_client)
// and the records it sends.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ipctest {

inline std::wstring ExeDir() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path, n);
  return p.substr(0, p.find_last_of(L'\\'));
}

inline std::wstring BuildDir() {
  wchar_t full[MAX_PATH];
  DWORD n = GetFullPathNameW((ExeDir() + L"\\..").c_str(), MAX_PATH, full, nullptr);
  std::wstring dir(full, n);
  while (!dir.empty() && dir.back() == L'\\') dir.pop_back();
  return dir;
}
inline std::wstring BinDir() { return BuildDir() + L"\\bin"; }
// The program folder of the plug-in's test build (its test switches on).
inline std::wstring TestProgramDir() { return BuildDir() + L"\\testing\\ipccompat"; }

inline std::wstring TempDir() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, buf);
  return std::wstring(buf, n);
}

inline void WriteFileText(const std::wstring& path, const std::string& text) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD w = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &w, nullptr);
  CloseHandle(f);
}

inline std::string ReadFileText(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Hex32(uint32_t v) {
  char b[9];
  snprintf(b, sizeof b, "%02x%02x%02x%02x", v & 255, (v >> 8) & 255, (v >> 16) & 255, v >> 24);
  return b;
}

inline std::string HexWide(const std::wstring& t) {
  std::string out;
  char b[5];
  for (wchar_t c : t) {
    snprintf(b, sizeof b, "%02x%02x", c & 255, (c >> 8) & 255);
    out += b;
  }
  return out + "0000";
}

inline std::string HexBytes(const std::string& t) {
  std::string out;
  char b[3];
  for (unsigned char c : t) {
    snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out + "00";
}

// Reads a child's output until it has exited and the pipe is drained. Not
// until end of file: a process Wine starts meanwhile (its desktop) inherits
// the pipe and keeps it open.
template <class Sink>
inline void Drain(HANDLE pipe, HANDLE process, Sink sink) {
  char buf[4096];
  while (true) {
    DWORD avail = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &avail, nullptr)) return;
    if (avail) {
      DWORD got = 0;
      if (!ReadFile(pipe, buf, avail < sizeof buf ? avail : sizeof buf, &got, nullptr) || !got) return;
      sink(buf, got);
      continue;
    }
    if (WaitForSingleObject(process, 5) == WAIT_OBJECT_0) {
      if (PeekNamedPipe(pipe, nullptr, 0, nullptr, &avail, nullptr) && avail) continue;
      return;
    }
  }
}

// Starts a child that inherits the caller's inheritable handles. Under Wine
// on a loaded machine a new process now and then dies while it starts
// (CreateProcessW fails with ERROR_INTERNAL_ERROR): it ran none of its own
// code, so it is started again, up to three times. 0, or the last error.
inline DWORD StartChild(std::wstring line, STARTUPINFOW& si, PROCESS_INFORMATION& pi) {
  DWORD error = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return 0;
    error = GetLastError();
  }
  return error;
}

// A QUERY or QUERY2 record replying to the client's window.
inline std::string Query(uint32_t reply, uint32_t flags, uint32_t offset, uint32_t max, const std::string& text) {
  return "HWND" + Hex32(reply) + Hex32(flags) + Hex32(offset) + Hex32(max) + text;
}
inline std::string Query2(uint32_t reply, uint32_t flags, uint32_t offset, uint32_t max, uint32_t request, uint32_t sort,
                   const std::string& text) {
  return Query(reply, flags, offset, max, "") + Hex32(request) + Hex32(sort) + text;
}

// The test host in loop mode, fed by a pipe, read by a thread.
class Host {
 public:
  explicit Host(const std::string& script) {
    static int serial = 0;  // one per test program
    scriptPath_ = TempDir() + L"ipc-host-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial) +
                  L".json";
    WriteFileText(scriptPath_, script);
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE outRead, outWrite, inRead;
    CreatePipe(&outRead, &outWrite, &sa, 0);
    CreatePipe(&inRead, &in_, &sa, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = outWrite;
    si.hStdError = outWrite;
    si.hStdInput = inRead;
    std::wstring line = L"\"" + BinDir() + L"\\plugin_host.exe\" \"" + TestProgramDir() + L"\" ipccompat \"" +
                        scriptPath_ + L"\"";
    started_ = StartChild(line, si, pi_) == 0;
    CloseHandle(outWrite);
    CloseHandle(inRead);
    if (!started_) return;
    reader_ = std::thread([this, outRead] {
      Drain(outRead, pi_.hProcess, [this](const char* b, DWORD n) {
        std::lock_guard<std::mutex> lock(mutex_);
        out_.append(b, n);
      });
      CloseHandle(outRead);
    });
  }
  ~Host() {
    Stop();
    DeleteFileW(scriptPath_.c_str());
  }
  bool started() const { return started_; }
  std::string Out() {
    std::lock_guard<std::mutex> lock(mutex_);
    return out_;
  }
  // Waits until `text` shows in the output at or after byte `from`.
  bool WaitFor(const std::string& text, DWORD ms = 20000, size_t from = 0) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
      if (Out().find(text, from) != std::string::npos) return true;
      Sleep(10);
    }
    return false;
  }
  // Sends one command line and waits for its "ok <n>".
  bool Command(const std::string& json) {
    std::string line = json + "\n";
    DWORD w = 0;
    WriteFile(in_, line.data(), static_cast<DWORD>(line.size()), &w, nullptr);
    return WaitFor("ok " + std::to_string(++commands_) + "\n");
  }
  // Closes its input (the host quits), waits for its exit; the exit code.
  DWORD Stop() {
    if (!started_) return 0;
    started_ = false;
    CloseHandle(in_);
    DWORD code = 1;
    if (WaitForSingleObject(pi_.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 9);
    GetExitCodeProcess(pi_.hProcess, &code);
    if (reader_.joinable()) reader_.join();
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    return code;
  }

 private:
  std::wstring scriptPath_;
  HANDLE in_ = nullptr;
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::string out_;
  int commands_ = 0;
};

// Runs the client over a script; its standard output.
inline std::string Client(const std::string& script) {
  static int serial = 0;
  std::wstring path = TempDir() + L"ipc-client-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                      std::to_wstring(++serial) + L".txt";
  WriteFileText(path, script);
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read, write;
  CreatePipe(&read, &write, &sa, 0);
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = write;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::wstring line = L"\"" + BinDir() + L"\\dzipc_client.exe\" \"" + path + L"\"";
  if (const DWORD error = StartChild(line, si, pi)) {
    CloseHandle(read);
    CloseHandle(write);
    return "client not started (error " + std::to_string(error) + ")";
  }
  CloseHandle(write);
  std::string out;
  Drain(read, pi.hProcess, [&out](const char* b, DWORD n) { out.append(b, n); });
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(read);
  DeleteFileW(path.c_str());
  return out;
}

// The contents of a JSON string literal.
inline std::string Esc(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

inline std::wstring GoldenPath(const char* name) {
  return BinDir() + L"\\ipccompat-goldens\\" + std::wstring(name, name + strlen(name)) + L".txt";
}

// The client's output against its golden; IPC_WRITE_GOLDENS=1 writes it.
inline void ExpectGolden(const char* name, const std::string& out) {
  char flag[8] = {};
  if (GetEnvironmentVariableA("IPC_WRITE_GOLDENS", flag, sizeof flag) && flag[0] == '1') {
    WriteFileText(GoldenPath(name), out);
    return;
  }
  EXPECT_EQ(out, ReadFileText(GoldenPath(name))) << name;
}

// The last query's diagnostics file.
inline std::string Diag() { return ReadFileText(TempDir() + L"ipccompat-diag.txt"); }

inline std::string ConfigScript(const std::string& configText, const std::string& more = "") {
  std::string escaped;
  for (char c : configText) {
    if (c == '"' || c == '\\') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return "{\"loop\":true,\"extensions\":{\"config.get\":{\"text\":\"" + escaped + "\"}" + more + "}}";
}


}  // namespace ipctest
