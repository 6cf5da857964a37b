// deskprobe: what the end-to-end cases read from the desktop of the case's
// wineserver, printed as one line of JSON (UTF-8) on stdout.
//   deskprobe clipboard  {"formats":[names in the clipboard's order],
//                         "files":[CF_HDROP's names],"effect":Preferred DropEffect or null}
//   deskprobe window     {"found":bool,"answered":bool,"ms":n}: a WM_NULL sent to
//                         the program's main window (class TolvarWnd), 1 s at most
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring what = argc > 1 ? argv[1] : L"";
  std::string line = what == L"clipboard" ? Clipboard() : what == L"window" ? Window() : std::string();
  if (line.empty()) return 2;
  line += "\n";
  DWORD wrote = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr);
  return 0;
}
