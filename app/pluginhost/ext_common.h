// Small pieces the extension functions share: the current-window switch for
// the life of a call, a window's token, and JSON bits.
#pragma once
#include <cstdint>
#include <string>

#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/program_utils.h"

// Makes the window current for the life of the object; the previous one
// comes back when it is still alive.
class ZemExtCurrent {
 public:
  explicit ZemExtCurrent(ZemSearchWindow* w) : saved_(ZemPluginSwitchCur(w)) {}
  ~ZemExtCurrent() { ZemPluginRestoreCur(saved_); }
  ZemExtCurrent(const ZemExtCurrent&) = delete;
  ZemExtCurrent& operator=(const ZemExtCurrent&) = delete;

 private:
  ZemSearchWindow* saved_;
};

// The token of a live window (0 when it has no native window or is gone).
inline uint64_t ZemExtTokenOf(ZemSearchWindow* w) {
  HWND hwnd = w ? ZemPluginWindowHwnd(w) : nullptr;
  return hwnd ? ZemWindowTokenOf(hwnd) : 0;
}

inline const char* ZemExtBool(bool b) { return b ? "true" : "false"; }
inline std::string ZemExtQuote(const std::wstring& text) { return ZemJsonQuote(ZemWideToUtf8(text)); }
