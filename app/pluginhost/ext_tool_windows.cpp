// settings.window and market.window (open, close and read the settings
// window and the plug-in manager) and their captures. UI thread.
#include <cstring>

#include "app/pluginhost/capture.h"
#include "app/pluginhost/ext_common.h"
#include "app/pluginhost/ext_functions.h"
#include "app/pluginhost/ext_neighbours.h"
#include "app/pluginhost/registry_internal.h"
#include "app/base/win32.h"

namespace {

bool Is(const char* action, const char* word) { return strcmp(action, word) == 0; }

std::string PageNameOf(int32_t page) {
  for (const std::wstring& name : ZemExtSettingsPageNames()) {
    int32_t n = -1;
    if (ZemExtSettingsPage(name, &n) && n == page) return ZemWideToUtf8(name);
  }
  return std::string();
}

}  // namespace

int32_t ZemExtSettingsWindow(ZemPluginHandle* h, const char* action, const char* page, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!action || !*action) return -1;
  if (Is(action, "open") || Is(action, "page")) {
    int32_t n = -1;
    if (page && *page && !ZemExtSettingsPage(ZemUtf8ToWide(page), &n)) return -1;
    ZemExtSettingsOpen(n);
    return 0;
  }
  if (Is(action, "pages")) {
    std::string out = "[";
    for (const std::wstring& name : ZemExtSettingsPageNames()) out += (out.size() > 1 ? "," : "") + ZemExtQuote(name);
    return ZemCopyOut(buf, len, out + "]");
  }
  if (Is(action, "close")) {
    if (ZemExtSettingsHwnd()) ZemExtSettingsClose();
    return 0;
  }
  if (Is(action, "state")) {
    if (!ZemExtSettingsHwnd()) return ZemCopyOut(buf, len, "{\"打开\":false}");
    const int32_t current = ZemExtSettingsCurrentPage();
    return ZemCopyOut(buf, len,
                      "{\"打开\":true,\"页\":" + ZemJsonQuote(PageNameOf(current)) + ",\"下标\":" +
                          std::to_string(current) + "}");
  }
  return -1;
}

int32_t ZemExtSettingsCapture(ZemPluginHandle* h, int32_t* w, int32_t* hgt, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  HWND hwnd = ZemExtSettingsHwnd();
  if (!hwnd) return -5;
  return ZemCaptureWindowPng(hwnd, w, hgt, buf, len);
}

int32_t ZemExtMarketWindow(ZemPluginHandle* h, const char* action, const char* id, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!action || !*action) return -1;
  if (Is(action, "open")) {
    const std::wstring wide = id ? ZemUtf8ToWide(id) : std::wstring();
    if (!wide.empty() && ZemPluginIndexById(wide) < 0) return -5;
    ZemExtMarketOpen(wide);
    return 0;
  }
  if (Is(action, "close")) {
    if (ZemExtMarketHwnd()) ZemExtMarketClose();
    return 0;
  }
  if (Is(action, "state")) {
    const bool open = ZemExtMarketHwnd() != nullptr;
    return ZemCopyOut(buf, len,
                      std::string("{\"打开\":") + ZemExtBool(open) + ",\"详情插件\":" +
                          ZemExtQuote(open ? ZemExtMarketDetailId() : std::wstring()) + "}");
  }
  return -1;
}

int32_t ZemExtMarketCapture(ZemPluginHandle* h, int32_t* w, int32_t* hgt, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  HWND hwnd = ZemExtMarketHwnd();
  if (!hwnd || !IsWindow(hwnd)) return -5;
  return ZemCaptureWindowPng(hwnd, w, hgt, buf, len);
}
