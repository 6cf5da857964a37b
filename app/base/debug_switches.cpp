/*
 * Reads switches from the process environment and appends lines to one log file shared by the
 * threads. The log object is built on the first log call, and both the enabled test and the writer
 * go through it, so there is no set-up call to order. Without a usable path the handle stays
 * invalid and writing is a no-op.
 */
#include "app/base/debug_switches.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

struct Log {
  std::mutex mutex;
  HANDLE file = INVALID_HANDLE_VALUE;
  uint64_t start = GetTickCount64();
};

Log& TheLog() {
  static Log* log = [] {
    auto* l = new Log;
    wchar_t path[1024];
    DWORD n = GetEnvironmentVariableW(L"ZEM_DEBUG_LOG", path, 1024);
    if (n > 0 && n < 1024)
      l->file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    return l;
  }();
  return *log;
}

}  // namespace

bool ZemDebugSwitch(const char* name) {
  const char* v = std::getenv(name);
  // Unset, empty and exactly "0" are off; "00" or "false" count as on.
  return v && *v && std::string(v) != "0";
}

std::string ZemDebugValue(const char* name) {
  wchar_t buf[1024];
  std::wstring wname = ZemUtf8ToWide(name);
  DWORD n = GetEnvironmentVariableW(wname.c_str(), buf, 1024);
  // 0 means unset or empty, and 1024 or more means the value did not fit; both give an empty
  // string.
  return n > 0 && n < 1024 ? ZemWideToUtf8(buf) : std::string();
}

bool ZemDebugLogEnabled() { return TheLog().file != INVALID_HANDLE_VALUE; }

void ZemDebugLog(const char* fmt, ...) {
  Log& log = TheLog();
  if (log.file == INVALID_HANDLE_VALUE) return;
  char buf[2048];
  int head = snprintf(buf, sizeof buf, "%llu ", static_cast<unsigned long long>(GetTickCount64() - log.start));
  va_list args;
  va_start(args, fmt);
  int n = vsnprintf(buf + head, sizeof buf - static_cast<size_t>(head) - 2, fmt, args);
  va_end(args);
  if (n < 0) n = 0;
  size_t len = static_cast<size_t>(head) + static_cast<size_t>(n);
  // vsnprintf returns the length of the uncut text, so without this cap a 3000-byte message would
  // make the write run past buf.
  if (len > sizeof buf - 2) len = sizeof buf - 2;
  buf[len++] = '\n';
  std::lock_guard<std::mutex> g(log.mutex);
  DWORD written = 0;
  WriteFile(log.file, buf, static_cast<DWORD>(len), &written, nullptr);
}
