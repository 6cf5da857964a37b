// dialog_fixture.exe as a process of its own: started with a mode, its dialog
// found, its report read back, ended when still running; and the keys the tests
// press in it.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace dialoghook {

inline std::wstring Here() {
  wchar_t path[MAX_PATH] = {0};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p = path;
  return p.substr(0, p.find_last_of(L'\\'));
}

inline std::string ReadAll(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "";
  char buf[8192];
  DWORD n = 0;
  ReadFile(f, buf, sizeof buf, &n, nullptr);
  CloseHandle(f);
  return std::string(buf, n);
}

class Fixture {
 public:
  // The fixture beside this test program, its report written into `folder`.
  explicit Fixture(const std::wstring& mode, int ticks = 1, const std::wstring& folder = Here()) {
    static int serial = 0;
    out_ = folder + L"\\dialoghook-out-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial) +
           L".txt";
    DeleteFileW(out_.c_str());
    std::wstring cmd = L"\"" + Here() + L"\\dialog_fixture.exe\" " + mode + L" \"" + out_ + L"\" " +
                       std::to_wstring(ticks);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    started_ = CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_) != 0;
  }
  ~Fixture() {
    if (!started_) return;
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 9);
    WaitForSingleObject(pi_.hProcess, 5000);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    DeleteFileW(out_.c_str());
  }
  // The fixture's visible #32770, waited for.
  HWND Dialog(int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 100) {
      struct Find {
        DWORD pid;
        HWND found;
      } f{pi_.dwProcessId, nullptr};
      EnumWindows(
          [](HWND w, LPARAM lp) -> BOOL {
            auto* f = reinterpret_cast<Find*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            wchar_t cls[16] = {0};
            GetClassNameW(w, cls, 16);
            if (pid != f->pid || !IsWindowVisible(w) || wcscmp(cls, L"#32770") != 0) return TRUE;
            f->found = w;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&f));
      // Give the dialog's controls a moment to be made.
      if (f.found) return Sleep(300), f.found;
      Sleep(100);
    }
    return nullptr;
  }
  // What the fixture reported, waited for.
  std::string Result(int ms = 10000) {
    for (int waited = 0; waited < ms; waited += 50) {
      std::string r = ReadAll(out_);
      if (!r.empty() && WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0) return r;
      Sleep(50);
    }
    return ReadAll(out_);
  }
  void Kill() { TerminateProcess(pi_.hProcess, 9), WaitForSingleObject(pi_.hProcess, 5000); }
  bool started() const { return started_; }
  DWORD Id() const { return pi_.dwProcessId; }

 private:
  std::wstring out_;
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
};

// Presses and releases each key in turn, to whatever window has the focus.
inline void Keys(std::initializer_list<WORD> vks) {
  std::vector<INPUT> in;
  for (WORD vk : vks) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = vk;
    INPUT up = down;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    in.push_back(down);
    in.push_back(up);
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

}  // namespace dialoghook
