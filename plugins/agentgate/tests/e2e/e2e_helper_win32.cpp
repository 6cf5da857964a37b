// The Windows side of agentgate's Linux-side cases, run under the case's
// wineserver:
//   answer enter|esc|cancel <ms>  waits up to ms for the program's question
//        box and answers it: Enter picks the first button (执行), Esc closes
//        the box, cancel clicks its last button (取消). Exit 0 once the box
//        is gone, 2 when none came, 4 when it stayed.
//   nobox <ms>   exit 0 when no question box shows within ms, else 3 (the
//        box is closed with Esc).
//   register <ext> <log>  ties files of that extension to this program's
//        record mode (the prefix's file types are machine-wide).
//   record <log> <args...>  appends the arguments as one line to log.
// Under any other file name (a copy posing as a program) it only appends
// its own path and arguments to ran.log beside itself: nothing real runs.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HWND FindBox() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND w, LPARAM out) -> BOOL {
        wchar_t cls[64];
        if (IsWindowVisible(w) && GetClassNameW(w, cls, 64) && wcscmp(cls, L"ZEM_AskDialog") == 0) {
          *reinterpret_cast<HWND*>(out) = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND WaitBox(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  for (;;) {
    if (HWND w = FindBox()) return w;
    if (static_cast<int>(end - GetTickCount()) <= 0) return nullptr;
    Sleep(50);
  }
}

std::string Utf8(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  return s;
}

void AppendLine(const std::wstring& file, const std::wstring& line) {
  HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  std::string bytes = Utf8(line) + "\n";
  DWORD n;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(h);
}

std::wstring SelfPath() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return std::wstring(buf, n);
}

int Answer(const std::wstring& how, DWORD ms) {
  HWND box = WaitBox(ms);
  if (!box) {
    printf("no box\n");
    return 2;
  }
  RECT r;
  GetClientRect(box, &r);
  printf("box %ldx%ld\n", r.right, r.bottom);
  fflush(stdout);
  if (how == L"enter") {
    PostMessageW(box, WM_KEYDOWN, VK_RETURN, 1);
  } else if (how == L"esc") {
    PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 1);
  } else {
    // The buttons sit right-aligned 24 units from the right and bottom edges,
    // 30 high, in a box 380 units wide.
    const double unit = r.right / 380.0;
    const int x = static_cast<int>(r.right - 30 * unit), y = static_cast<int>(r.bottom - 39 * unit);
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(box, WM_MOUSEMOVE, 0, at);
    PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(box, WM_LBUTTONUP, 0, at);
  }
  for (int i = 0; i < 100; ++i) {
    if (!IsWindow(box) || !IsWindowVisible(box)) return 0;
    Sleep(50);
  }
  return 4;
}

int Register(const std::wstring& ext, const std::wstring& log) {
  const std::wstring cls = L"agentgate.e2e." + ext;
  const std::wstring command = L"\"" + SelfPath() + L"\" record \"" + log + L"\" \"%1\"";
  auto set = [](const std::wstring& key, const std::wstring& value) {
    HKEY k;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != 0)
      return false;
    LONG rc = RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
    return rc == 0;
  };
  bool ok = set(L"Software\\Classes\\." + ext, cls) && set(L"Software\\Classes\\" + cls + L"\\shell\\open\\command", command);
  return ok ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring self = SelfPath();
  size_t slash = self.find_last_of(L'\\');
  std::wstring name = self.substr(slash + 1);
  if (_wcsicmp(name.c_str(), L"e2e_helper.exe") != 0) {
    std::wstring line = self;
    for (int i = 1; i < argc; ++i) line += std::wstring(L" ") + argv[i];
    AppendLine(self.substr(0, slash + 1) + L"ran.log", line);
    return 0;
  }
  if (argc < 2) return 1;
  std::wstring mode = argv[1];
  if (mode == L"answer" && argc >= 4) return Answer(argv[2], static_cast<DWORD>(_wtoi(argv[3])));
  if (mode == L"nobox" && argc >= 3) {
    HWND box = WaitBox(static_cast<DWORD>(_wtoi(argv[2])));
    if (!box) return 0;
    PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 1);
    return 3;
  }
  if (mode == L"register" && argc >= 4) return Register(argv[2], argv[3]);
  if (mode == L"record" && argc >= 3) {
    std::wstring line;
    for (int i = 3; i < argc; ++i) line += (i > 3 ? L" " : L"") + std::wstring(argv[i]);
    AppendLine(argv[2], line);
    return 0;
  }
  return 1;
}
