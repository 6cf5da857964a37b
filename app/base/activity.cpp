// The activity marker, and the debug switch ZEM_DEBUG_FAULT that faults when
// the marker it names is set (on this thread, or "thread:" on another).
#include "app/base/activity.h"

#include <string>
#include <thread>

#include "app/base/debug_switches.h"
#include "app/base/win32.h"

namespace {

const wchar_t* volatile g_marker = L"init";
wchar_t g_loadMarker[64];

}  // namespace

const wchar_t* ZemActivityMarker() { return g_marker; }

void ZemSetActivityMarker(const wchar_t* marker) {
  g_marker = marker;
  if (ZemDebugLogEnabled()) {
    char utf8[256];
    int n = WideCharToMultiByte(CP_UTF8, 0, marker, -1, utf8, sizeof utf8, nullptr, nullptr);
    ZemDebugLog("marker %s", n > 0 ? utf8 : "?");
  }
  static const std::string fault = ZemDebugValue("ZEM_DEBUG_FAULT");
  if (fault.empty()) return;
  char utf8[256];
  if (WideCharToMultiByte(CP_UTF8, 0, marker, -1, utf8, sizeof utf8, nullptr, nullptr) <= 0) return;
  if (fault == utf8) {
    *static_cast<volatile int*>(nullptr) = 1;
  } else if (fault.rfind("thread:", 0) == 0 && fault.substr(7) == utf8) {
    std::thread([] { *static_cast<volatile int*>(nullptr) = 1; }).join();
  }
}

void ZemSetLoadResultMarker(int result) {
  _snwprintf(g_loadMarker, 63, L"post-create:load-ret=%d", result);
  g_loadMarker[63] = 0;
  ZemSetActivityMarker(g_loadMarker);
}
