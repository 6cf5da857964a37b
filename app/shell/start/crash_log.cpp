// The crash log. The handler runs on whichever thread raised the exception,
// possibly with a corrupt heap: it formats into stack buffers only (msvcrt's
// %p and %llx differ from C99's, so hex is written by hand) and calls only
// the module and file functions.
#include <atomic>
#include <thread>

#include "app/base/activity.h"
#include "app/shell/start/crash_log.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"

namespace {

std::atomic<long> g_guard{0};

struct Line {
  wchar_t text[324];
  int n = 0;
  void Put(const wchar_t* s) {
    while (*s && n < 321) text[n++] = *s++;
  }
  void Hex(unsigned long long v, int minDigits) {
    wchar_t digits[17];
    int d = 0;
    do {
      digits[d++] = L"0123456789ABCDEF"[v & 0xF];
      v >>= 4;
    } while (v && d < 16);
    while (d < minDigits) digits[d++] = L'0';
    while (d > 0 && n < 321) text[n++] = digits[--d];
  }
  void Dec2(unsigned v) {
    if (n < 320) {
      text[n++] = static_cast<wchar_t>(L'0' + (v / 10) % 10);
      text[n++] = static_cast<wchar_t>(L'0' + v % 10);
    }
  }
  void End(HANDLE file) {
    text[n++] = L'\r';
    text[n++] = L'\n';
    DWORD w = 0;
    WriteFile(file, text, static_cast<DWORD>(n * sizeof(wchar_t)), &w, nullptr);
  }
};

bool IsFatal(DWORD code) {
  switch (code) {
    case 0xC0000002: case 0xC0000005: case 0xC000001D: case 0xC0000094: case 0xC00000FD: case 0xC0000409:
      return true;
    default:
      return false;
  }
}

// The crash log's path, made at entry (the program path read whole), so
// the handler needs no heap.
const wchar_t* g_crashPath = nullptr;

}  // namespace

void ZemCrashLogPrepare() {
  static std::wstring* path = new std::wstring(ZemExeDir() + L"\\startup_stack.txt");
  g_crashPath = path->c_str();
}

void ZemWriteCrashRecord(const wchar_t* path, unsigned code, const void* address, void* const* frames, int count) {
  HANDLE f = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  Line head;
  head.Put(L"phase=");
  const wchar_t* marker = ZemActivityMarker();
  head.Put(marker ? marker : L"");
  head.Put(L" code=0x");
  head.Hex(code, 8);
  head.Put(L" addr=0x");
  head.Hex(reinterpret_cast<uintptr_t>(address), 16);
  head.End(f);
  for (int i = 0; i < count && i < 32; ++i) {
    Line line;
    line.Put(L"  #");
    line.Dec2(static_cast<unsigned>(i));
    line.Put(L" ");
    HMODULE module = nullptr;
    wchar_t modulePath[1024];
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(frames[i]), &module) &&
        module && GetModuleFileNameW(module, modulePath, 1024) > 0) {
      modulePath[1023] = 0;
      const wchar_t* name = modulePath;
      for (const wchar_t* p = modulePath; *p; ++p)
        if (*p == L'\\' || *p == L'/') name = p + 1;
      line.Put(name);
      line.Put(L"+0x");
      line.Hex(reinterpret_cast<uintptr_t>(frames[i]) - reinterpret_cast<uintptr_t>(module), 1);
    } else {
      line.Put(L"0x");
      line.Hex(reinterpret_cast<uintptr_t>(frames[i]), 16);
    }
    line.End(f);
  }
  CloseHandle(f);
}

long __stdcall ZemCrashHandler(_EXCEPTION_POINTERS* info) {
  DWORD code = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0;
  if (code == 0x4001000A || code == 0x4001000B) return EXCEPTION_CONTINUE_EXECUTION;
  if (!IsFatal(code)) return EXCEPTION_CONTINUE_SEARCH;
  long expected = 0;
  if (!g_guard.compare_exchange_strong(expected, 1)) return EXCEPTION_CONTINUE_SEARCH;
  void* frames[32];
  int count = RtlCaptureStackBackTrace(0, 32, frames, nullptr);
  if (g_crashPath) ZemWriteCrashRecord(g_crashPath, code, info->ExceptionRecord->ExceptionAddress, frames, count);
  g_guard.store(0);
  return EXCEPTION_CONTINUE_SEARCH;
}
