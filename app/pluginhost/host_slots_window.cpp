// Slots 11 to 16 and 30 of the host table: search text and mode, opening or
// revealing an indexed file, the main window brought forward, notices,
// activating a window of this process, and the theme of a window.
// UI thread only; a window-addressing slot makes its window current for the
// call.
#include "app/pluginhost/host_slots.h"

#include <cstdio>
#include <cstring>

#include "app/pluginhost/ext_functions.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

// Makes the window current for the life of the object.
class CurrentWindowScope {
 public:
  explicit CurrentWindowScope(ZemSearchWindow* w) : saved_(ZemPluginSwitchCur(w)) {}
  ~CurrentWindowScope() { ZemPluginRestoreCur(saved_); }
  CurrentWindowScope(const CurrentWindowScope&) = delete;
  CurrentWindowScope& operator=(const CurrentWindowScope&) = delete;

 private:
  ZemSearchWindow* saved_;
};

bool OfThisProcess(HWND hwnd) {
  DWORD pid = 0;
  return IsWindow(hwnd) && GetWindowThreadProcessId(hwnd, &pid) && pid == GetCurrentProcessId();
}

bool Alive(ZemSearchWindow* w) {
  if (!w) return false;
  for (int i = 0, n = ZemPluginWindowCount(); i < n; ++i) {
    if (ZemPluginWindowAt(i) == w) return true;
  }
  return false;
}

int Channel(float v) {
  int c = static_cast<int>(v * 255.0f + 0.5f);
  return c < 0 ? 0 : c > 255 ? 255 : c;
}

}  // namespace

std::string ZemPluginThemeJson(const ZemPluginTheme& t) {
  char zoom[32];
  snprintf(zoom, sizeof zoom, "%.2f", t.zoomTenths / 10.0);
  std::string out = "{\"dpi\":" + std::to_string(t.dpi > 0 ? t.dpi : 96) + ",\"zoom\":" + zoom +
                    ",\"font\":\"Segoe UI\",\"fontCjk\":\"Microsoft YaHei UI\"";
  static const char* const kKeys[7] = {"bg1", "bg2", "panel", "text", "dim", "accent", "line"};
  for (int i = 0; i < 7; ++i) {
    char colour[16];
    snprintf(colour, sizeof colour, "#%02X%02X%02X", Channel(t.rgb[i][0]), Channel(t.rgb[i][1]),
             Channel(t.rgb[i][2]));
    out += std::string(",\"") + kKeys[i] + "\":\"" + colour + "\"";
  }
  return out + "}";
}

int32_t ZemHostSetSearchText(ZemPluginHandle* h, uint64_t window, const char* text, const char* mode, int32_t run) {
  int32_t code = 0, wanted = -1;
  ZemSearchWindow* w = ZemExtCheckWindowAndMode(h, window, mode, &wanted, &code);
  if (!w) return code;
  CurrentWindowScope current(w);
  if (wanted >= 0 && wanted != ZemPluginWindowSearchMode(w)) ZemPluginWindowSetSearchMode(w, wanted);
  if (text && *text) {
    if (run)
      ZemSearchBoxInsertAndRun(ZemUtf8ToWide(text));
    else
      ZemSearchBoxInsert(ZemUtf8ToWide(text));
  } else if (run) {
    ZemStartSearch(true);
  }
  return 0;
}

int32_t ZemHostOpenFile(ZemPluginHandle* h, uint64_t window, uint32_t fileId, int32_t locate) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (fileId >= 0x80000000u) return -1;
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, window, &code);
  if (!w) return code;
  CurrentWindowScope current(w);
  std::wstring path;
  if (!ZemPluginFilePath(fileId, &path) || path.empty()) return -5;
  if (locate)
    ZemExploreFile(path);
  else
    ZemOpenFile(path);
  return 0;
}

int32_t ZemHostShowMainWindow(ZemPluginHandle* h) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  ZemSearchWindow* main = ZemPluginWindowMain();
  HWND hwnd = main ? ZemPluginWindowHwnd(main) : nullptr;
  if (!hwnd) return -4;
  ZemPluginRestoreWindow(hwnd);
  ZemPluginForceForeground(hwnd);
  return 0;
}

int32_t ZemHostShowToast(ZemPluginHandle* h, uint64_t window, const char* text, uint32_t kind) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!text) return -1;
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, window, &code);
  if (!w) return code;
  CurrentWindowScope current(w);
  ZemPluginShowNotice(w, ZemUtf8ToWide(text), kind <= 3 ? static_cast<int>(kind) : 0);
  return 0;
}

int32_t ZemHostActivateWindow(ZemPluginHandle* h, void* hwnd) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  HWND target = static_cast<HWND>(hwnd);
  if (!target || !OfThisProcess(target)) return -5;
  ZemPluginForceForeground(target);
  return 0;
}

int32_t ZemHostThemeJson(ZemPluginHandle* h, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  ZemSearchWindow* w = ZemPluginWindowCur();
  if (!Alive(w)) w = ZemPluginWindowMain();
  if (!w) return -5;
  ZemPluginTheme theme;
  ZemPluginWindowTheme(w, &theme);
  return ZemCopyOut(buf, len, ZemPluginThemeJson(theme));
}

int32_t ZemHostThemeJsonOf(ZemPluginHandle* h, uint64_t window, char* buf, int32_t len) {
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, window, &code);
  if (!w) return code;
  CurrentWindowScope current(w);
  ZemPluginTheme theme;
  ZemPluginWindowTheme(w, &theme);
  return ZemCopyOut(buf, len, ZemPluginThemeJson(theme));
}
