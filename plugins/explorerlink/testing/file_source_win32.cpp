// Test builds only: the shell windows source that reads its records from the
// file ZEM_DEBUG_EXPLORER_WINDOWS names.
#include <windows.h>

#include <algorithm>

#include "plugins/explorerlink/explorerlink.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

// Each call to Windows rereads the file and parses it as JSON, so rewriting the file between scans
// changes what the next scan sees. The top level is either the array of windows or an object that
// holds it under "windows" and may add "hold_ms" and "fail". MakeShellWindowsSource picks this
// source when the variable gives a usable path, the COM one otherwise.
class FileShellWindows : public ShellWindowsSource {
 public:
  explicit FileShellWindows(const std::wstring& file) : file_(file) {}
  bool Windows(std::vector<ShellWindowRecord>* out) override {
    out->clear();
    std::string bytes;
    if (!ReadAll(&bytes)) return false;
    picojson::value v;
    if (!SidebarParseJson(bytes, &v)) return false;
    const picojson::value* list = &v;
    if (v.is<picojson::object>()) {
      const picojson::object& o = v.get<picojson::object>();
      auto hold = o.find("hold_ms");
      // The hold comes before the "fail" test, so a failing call can be slow too. Clamping first
      // keeps the cast in range: 9500 waits 9.5 seconds, -5 not at all.
      if (hold != o.end() && hold->second.is<double>())
        Sleep(static_cast<DWORD>(std::min(60000.0, std::max(0.0, hold->second.get<double>()))));
      if (!GetJsonStringW(o, "fail").empty()) return false;
      auto w = o.find("windows");
      if (w == o.end()) return false;
      list = &w->second;
    }
    if (!list->is<picojson::array>()) return false;
    const picojson::array& items = list->get<picojson::array>();
    // Returning false drops just that window; the enumeration still succeeds.
    leftOut = ReadShellWindowRecords(static_cast<long>(items.size()), [&items](long i, ShellWindowRecord* r) {
      const picojson::value& e = items[static_cast<size_t>(i)];
      if (!e.is<picojson::object>()) return false;
      const picojson::object& o = e.get<picojson::object>();
      r->className = GetJsonStringW(o, "class");
      r->path = GetJsonStringW(o, "path");
      r->locationName = GetJsonStringW(o, "location");
      return GetJsonStringW(o, "fail").empty();
    }, out);
    return true;
  }

 private:
  bool ReadAll(std::string* bytes) {
    HANDLE h = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // The size is tested before each read, so reading stops at 16 MiB, which is 256 full buffers.
    char buf[65536];
    DWORD got = 0;
    while (bytes->size() < (16u << 20) && ReadFile(h, buf, sizeof buf, &got, nullptr) && got) bytes->append(buf, got);
    CloseHandle(h);
    return true;
  }
  std::wstring file_;
};

}  // namespace

std::unique_ptr<ShellWindowsSource> MakeShellWindowsSource() {
  wchar_t file[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"ZEM_DEBUG_EXPLORER_WINDOWS", file, MAX_PATH);
  // 0 means unset or empty; for a value too long for the buffer, n is the size needed, above
  // MAX_PATH.
  if (n > 0 && n < MAX_PATH) return std::make_unique<FileShellWindows>(file);
  return MakeComShellWindowsSource();
}
