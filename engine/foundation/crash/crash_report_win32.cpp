// Win32 side of the crash report: the handler itself, the stack walk, module
// lookups, the report file and the clipboard. Nothing that fails in here is
// reported: a missing part is left out and the handler goes on.
#include <atomic>

#include "engine/foundation/crash/crash_report.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/memory/sysutil.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/win32.h"
#include <psapi.h>

namespace rg_TolvarMoKuai_YiChangBuHuo {
namespace {

// Static initialisation runs on the thread that loads the engine code.
std::atomic<uint32_t> g_mainThreadId{GetCurrentThreadId()};
std::atomic<int32_t (*)()> g_tbbKindSource{nullptr};
std::atomic<int32_t> g_reportCounter{0};

struct FolderSetting {
  SRWLOCK lock = SRWLOCK_INIT;
  zem::Text folder;
};
FolderSetting& Folder() {
  static FolderSetting setting;
  return setting;
}

zem::Text ReportFolder() {
  FolderSetting& s = Folder();
  AcquireSRWLockShared(&s.lock);
  zem::Text folder = s.folder;
  ReleaseSRWLockShared(&s.lock);
  if (folder.empty()) return zem::GetProgramFolder();
  if (folder.back() != L'\\') folder += L'\\';
  return folder;
}

// A report raised while this thread is already writing one (a fault inside
// the handler, or a first-chance exception of the box or clipboard code seen
// by the vectored handler) is passed on untouched.
thread_local bool t_inHandler = false;

zem::Text ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  if (length == 0 || length > 255) return zem::Text();
  return zem::Text(path, length);
}

// The module whose image holds `address`, by enumerating the process's modules.
zem::Text EnumeratedModuleOf(uintptr_t address, DWORD capacity) {
  std::vector<HMODULE> modules(capacity);
  DWORD needed = 0;
  HANDLE process = GetCurrentProcess();
  if (!EnumProcessModules(process, modules.data(), capacity * sizeof(HMODULE), &needed)) return zem::Text();
  DWORD count = needed / sizeof(HMODULE);
  if (count > capacity) count = capacity;
  for (DWORD i = 0; i < count; ++i) {
    MODULEINFO info = {};
    if (!GetModuleInformation(process, modules[i], &info, sizeof(info))) continue;
    uintptr_t base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
    if (address >= base && address < base + info.SizeOfImage) return ModulePath(modules[i]);
  }
  return zem::Text();
}

// The module holding the thread's Win32 start address.
zem::Text ThreadCreatorModuleOf(DWORD threadId) {
  using QueryFn = LONG(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
  static QueryFn query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
  if (!query) return zem::Text();
  HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
  if (!thread) return zem::Text();
  uintptr_t start = 0;
  LONG status = query(thread, 9 /* ThreadQuerySetWin32StartAddress */, &start, sizeof(start), nullptr);
  CloseHandle(thread);
  if (status < 0 || start == 0) return zem::Text();
  return EnumeratedModuleOf(start, 512);
}

zem::Text HexLower(uint32_t value) {
  wchar_t digits[9];
  int n = 0;
  do {
    digits[n++] = L"0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value);
  zem::Text out;
  while (n) out += digits[--n];
  return out;
}

// msvcrt's "%p": 16 upper-case hexadecimal digits.
zem::Text PointerText(const void* p) {
  uintptr_t v = reinterpret_cast<uintptr_t>(p);
  zem::Text out(16, L'0');
  for (int i = 15; i >= 0; --i, v >>= 4) out[i] = L"0123456789ABCDEF"[v & 0xF];
  return out;
}

zem::Text TwoDigits(int value) {
  zem::Text out = std::to_wstring(value);
  if (out.size() < 2) out.insert(out.begin(), L'0');
  return out;
}

std::string ToCodePage(const zem::Text& text, UINT codePage) {
  if (text.empty()) return std::string();
  int bytes = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), bytes, nullptr, nullptr);
  return out;
}

// The highest report number already in `folder`, -1 when there is none.
int64_t HighestReportNumber(const zem::Text& folder) {
  int64_t highest = -1;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"zemlok_捕获崩溃*.txt").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return highest;
  do {
    int64_t number = ReportNumberOfFileName(data.cFileName);
    if (number > highest) highest = number;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return highest;
}

// Writes the report under the next free number: after the highest report in
// the folder and after every number this process handed out. A name another
// process took meanwhile is never replaced; the next number is tried.
void WriteReportFile(const zem::Text& report) {
  zem::Text folder = ReportFolder();
  if (folder.empty()) return;
  int64_t highest = HighestReportNumber(folder);
  int32_t floor = highest >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(highest + 1);
  int32_t current = g_reportCounter.load();
  while (current < floor && !g_reportCounter.compare_exchange_weak(current, floor)) {
  }
  std::string bytes = ToCodePage(report, CP_UTF8);
  for (int attempt = 0; attempt < 100; ++attempt) {
    int32_t number = g_reportCounter.fetch_add(1);
    if (number < 0) return;  // counter ran out
    HANDLE file = CreateFileW((folder + CrashReportFileName(number)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return;
    }
    DWORD written = 0;
    if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return;
  }
}

bool SetClipboardBlock(UINT format, const void* data, size_t bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return false;
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return false;
  }
  memcpy(p, data, bytes);
  GlobalUnlock(block);
  if (!SetClipboardData(format, block)) {
    GlobalFree(block);
    return false;
  }
  return true;
}

void CopyToClipboard(const zem::Text& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  if (!text.empty()) {
    SetClipboardBlock(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    std::string ansi = ToCodePage(text, CP_ACP);
    SetClipboardBlock(CF_TEXT, ansi.c_str(), ansi.size() + 1);
  }
  CloseClipboard();
}

std::atomic<CrashFilter> g_previousFilter{nullptr};  // the switch records it

}  // namespace

CrashFilter RememberedPreviousFilter() { return g_previousFilter.load(); }
void RememberPreviousFilter(CrashFilter filter) { g_previousFilter.store(filter); }

void SetCrashReportFolder(const zem::Text& folder) {
  FolderSetting& s = Folder();
  AcquireSRWLockExclusive(&s.lock);
  s.folder = folder;
  ReleaseSRWLockExclusive(&s.lock);
}

void SetCrashReportMainThreadId(uint32_t threadId) { g_mainThreadId = threadId; }
void SetCrashReportTbbKindSource(int32_t (*kindOfCallingThread)()) { g_tbbKindSource = kindOfCallingThread; }

zem::Text ModuleOfAddress(const void* address) {
  if (!address) return zem::Text();
  HMODULE module = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCWSTR>(address), &module)) {
    zem::Text path = ModulePath(module);
    if (!path.empty()) return path;
  }
  return EnumeratedModuleOf(reinterpret_cast<uintptr_t>(address), 1024);
}

__attribute__((noinline)) zem::Text FormatStackWalk() {
  void* frames[30] = {};
  USHORT count = RtlCaptureStackBackTrace(1, 30, frames, nullptr);  // skip this function
  zem::Text out;
  int budget = 6000;
  for (USHORT i = 0; i < count; ++i) {
    if (budget <= 300) break;
    zem::Text line = L"#" + TwoDigits(i) + L" ";
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH + 1] = {};
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(frames[i]), &module) &&
        GetModuleFileNameW(module, path, MAX_PATH) > 0) {
      const wchar_t* name = wcsrchr(path, L'\\');
      name = name ? name + 1 : path;
      uint32_t offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frames[i]) - reinterpret_cast<uintptr_t>(module));
      line += zem::Text(name) + L"+0x" + HexLower(offset);
    } else {
      line += PointerText(frames[i]);
    }
    line += L"\r\n";
    budget -= static_cast<int>(line.size());
    out += line;
  }
  return out;
}

long __stdcall WriteCrashReport(_EXCEPTION_POINTERS* exception) {
  if (!exception || !exception->ExceptionRecord) return EXCEPTION_CONTINUE_SEARCH;
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  const uint32_t code = record.ExceptionCode;
  CrashCodeKind kind = ClassifyExceptionCode(code);
  if (kind == CrashCodeKind::kThrow) return EXCEPTION_CONTINUE_SEARCH;
  if (kind == CrashCodeKind::kThreadName) {
    LPTOP_LEVEL_EXCEPTION_FILTER previous = RememberedPreviousFilter();
    return previous ? previous(exception) : EXCEPTION_CONTINUE_SEARCH;
  }
  if (t_inHandler) return EXCEPTION_CONTINUE_SEARCH;
  t_inHandler = true;

  CrashReportFacts facts;
  DWORD threadId = GetCurrentThreadId();
  facts.threadName = GetCurrentThreadName();
  facts.threadId = static_cast<int32_t>(threadId);
  int32_t (*kindSource)() = g_tbbKindSource.load();
  facts.tbbThreadKind = kindSource ? kindSource() : 0;
  facts.exceptionText = DescribeExceptionCode(code);
  facts.module = ModuleOfAddress(record.ExceptionAddress);
  facts.exceptionFlags = static_cast<int32_t>(record.ExceptionFlags);
  facts.memoryError = DescribeMemoryError(code, record.NumberParameters,
                                          record.NumberParameters > 0 ? record.ExceptionInformation[0] : 0);
  facts.creatorModule = ThreadCreatorModuleOf(threadId);
  facts.isMainThread = threadId == g_mainThreadId.load();
  facts.position = CurrentFunctionTag();  // before the stack text empties the stack
  facts.stackInfo = FormatStackWalk() + FunctionStackText();
  zem::Text report = BuildCrashReport(facts);

  WriteReportFile(report);
  if (kind == CrashCodeKind::kFull) {
    zem::ShowMessageBox(report, MB_OK | MB_ICONERROR, L"点击确定后复制");
    CopyToClipboard(report);
  }
  t_inHandler = false;
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace rg_TolvarMoKuai_YiChangBuHuo
