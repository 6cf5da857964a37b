// deskprobe: what the end-to-end cases read from the desktop of the case's
// wineserver, printed as one line of JSON (UTF-8) on stdout.
//   deskprobe clipboard  {"formats":[names in the clipboard's order],
//                         "files":[CF_HDROP's names],"effect":Preferred DropEffect or null}
//   deskprobe window     {"found":bool,"answered":bool,"ms":n}: a WM_NULL sent to
//                         the program's main window (class TolvarWnd), 1 s at most
// and what they do to it:
//   deskprobe answer enter|esc|cancel <ms>  waits up to ms for the program's
//        question box and answers it: Enter picks the first button (执行), Esc
//        closes the box, cancel clicks its last button (取消). Exit 0 once the
//        box is gone, 3 when none came, 4 when it stayed.
//   deskprobe nobox <ms>  exit 0 when no question box shows within ms, else 3
//        (the box is closed with Esc).
//   deskprobe register <ext> <log>  ties files of that extension to the record
//        mode (the prefix's file types are machine-wide).
//   deskprobe record <log> <args...>  appends the arguments as one line to log.
// Under any other file name (a copy posing as a program) it only appends its
// own path and arguments to ran.log beside itself: nothing real runs.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string Quote(const std::wstring& w) {
  std::string out = "\"";
  for (unsigned char c : Utf8(w)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      wsprintfA(esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::wstring FormatName(UINT format) {
  static const struct {
    UINT id;
    const wchar_t* name;
  } kStandard[] = {{CF_TEXT, L"CF_TEXT"},           {CF_BITMAP, L"CF_BITMAP"},   {CF_OEMTEXT, L"CF_OEMTEXT"},
                   {CF_DIB, L"CF_DIB"},             {CF_UNICODETEXT, L"CF_UNICODETEXT"},
                   {CF_HDROP, L"CF_HDROP"},         {CF_LOCALE, L"CF_LOCALE"},   {CF_DIBV5, L"CF_DIBV5"}};
  for (const auto& s : kStandard) {
    if (s.id == format) return s.name;
  }
  wchar_t name[256];
  int n = GetClipboardFormatNameW(format, name, 256);
  return n > 0 ? std::wstring(name, static_cast<size_t>(n)) : L"#" + std::to_wstring(format);
}

std::string Clipboard() {
  for (int i = 0; i < 50 && !OpenClipboard(nullptr); ++i) Sleep(100);
  std::string formats, files, effect = "null";
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
    formats += (formats.empty() ? "" : ",") + Quote(FormatName(f));
  }
  if (HANDLE drop = GetClipboardData(CF_HDROP)) {
    HDROP h = static_cast<HDROP>(drop);
    UINT count = DragQueryFileW(h, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      UINT n = DragQueryFileW(h, i, nullptr, 0);
      std::wstring name(n + 1, L'\0');
      DragQueryFileW(h, i, name.data(), n + 1);
      name.resize(n);
      files += (files.empty() ? "" : ",") + Quote(name);
    }
  }
  if (HANDLE e = GetClipboardData(RegisterClipboardFormatW(L"Preferred DropEffect"))) {
    if (const DWORD* p = static_cast<const DWORD*>(GlobalLock(e))) {
      effect = std::to_string(*p);
      GlobalUnlock(e);
    }
  }
  CloseClipboard();
  return "{\"formats\":[" + formats + "],\"files\":[" + files + "],\"effect\":" + effect + "}";
}

std::string Window() {
  HWND main = FindWindowW(L"TolvarWnd", nullptr);
  if (!main) return "{\"found\":false,\"answered\":false,\"ms\":0}";
  DWORD_PTR result = 0;
  DWORD t = GetTickCount();
  LRESULT ok = SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result);
  return std::string("{\"found\":true,\"answered\":") + (ok ? "true" : "false") +
         ",\"ms\":" + std::to_string(GetTickCount() - t) + "}";
}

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

int Answer(const std::wstring& how, DWORD ms) {
  HWND box = WaitBox(ms);
  if (!box) return 3;
  if (how == L"enter") {
    PostMessageW(box, WM_KEYDOWN, VK_RETURN, 1);
  } else if (how == L"esc") {
    PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 1);
  } else {
    // The buttons sit right-aligned 24 units from the right and bottom edges,
    // 30 high, in a box 380 units wide.
    RECT r;
    GetClientRect(box, &r);
    const double unit = r.right / 380.0;
    const LPARAM at = MAKELPARAM(static_cast<int>(r.right - 30 * unit), static_cast<int>(r.bottom - 39 * unit));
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

bool SetDefault(const std::wstring& key, const std::wstring& value) {
  HKEY k;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != 0)
    return false;
  LONG rc = RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
  return rc == 0;
}

int Register(const std::wstring& ext, const std::wstring& log) {
  const std::wstring cls = L"agentgate.e2e." + ext;
  const std::wstring command = L"\"" + SelfPath() + L"\" record \"" + log + L"\" \"%1\"";
  return SetDefault(L"Software\\Classes\\." + ext, cls) &&
                 SetDefault(L"Software\\Classes\\" + cls + L"\\shell\\open\\command", command)
             ? 0
             : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring self = SelfPath();
  const size_t slash = self.find_last_of(L'\\');
  if (_wcsicmp(self.c_str() + slash + 1, L"deskprobe.exe") != 0) {
    std::wstring line = self;
    for (int i = 1; i < argc; ++i) line += std::wstring(L" ") + argv[i];
    AppendLine(self.substr(0, slash + 1) + L"ran.log", line);
    return 0;
  }
  std::wstring what = argc > 1 ? argv[1] : L"";
  if (what == L"answer" && argc >= 4) return Answer(argv[2], static_cast<DWORD>(_wtoi(argv[3])));
  if (what == L"nobox" && argc >= 3) {
    HWND box = WaitBox(static_cast<DWORD>(_wtoi(argv[2])));
    if (!box) return 0;
    PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 1);
    return 3;
  }
  if (what == L"register" && argc >= 4) return Register(argv[2], argv[3]);
  if (what == L"record" && argc >= 3) {
    std::wstring line;
    for (int i = 3; i < argc; ++i) line += (i > 3 ? L" " : L"") + std::wstring(argv[i]);
    AppendLine(argv[2], line);
    return 0;
  }
  std::string line = what == L"clipboard" ? Clipboard() : what == L"window" ? Window() : std::string();
  if (line.empty()) return 2;
  line += "\n";
  DWORD wrote = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr);
  return 0;
}
