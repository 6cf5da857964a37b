// The crash report: WriteCrashReport is the engine's exception handler. For
// every exception it does not pass on it writes a UTF-8 report of the failing
// thread (identity, exception, module, memory-access detail, where the thread
// was, a native stack walk and the function stack as JSON) to a numbered
// "zemlok_捕获崩溃<n>.txt" in the program's folder, shows it in a box and
// copies it to the clipboard, then lets the exception continue. Exceptions of
// C++ throw statements are never reported; breakpoints, single steps,
// floating-point overflow/underflow and debug output write the file only.
//
// Report numbers continue after the highest report already in the folder, so
// a new run never overwrites the reports of an earlier one.
#pragma once
#include <cstdint>

#include "engine/foundation/types.h"

struct _EXCEPTION_POINTERS;

namespace rg_TolvarMoKuai_YiChangBuHuo {

// The handler (an unhandled-exception filter or vectored handler): 0 for what
// it reports and for C++ throws; for the thread-naming codes 0x406D1388 and
// 0x406D7368 whatever the remembered previous filter returns.
long __stdcall WriteCrashReport(_EXCEPTION_POINTERS* exception);

// The filter that was in place before crash capture was last enabled (the
// switch records it; it stays after capture is disabled); null when there
// was none. The thread-naming codes go on to it.
using CrashFilter = long(__stdcall*)(_EXCEPTION_POINTERS*);
CrashFilter RememberedPreviousFilter();
void RememberPreviousFilter(CrashFilter filter);

// The native stack of the calling thread, up to 30 frames after the caller
// ("#NN module+0xoffset" or "#NN address" lines), within 6000 characters.
zem::Text FormatStackWalk();

// Full path of the module holding `address`; empty when none or null.
zem::Text ModuleOfAddress(const void* address);

// ---- Pure parts of the report (no system calls) ----

// The Chinese description of an exception code; "未知异常: (<signed decimal>)"
// for codes outside the table.
zem::Text DescribeExceptionCode(uint32_t code);
// "读取非法地址" / "写入非法地址" / " DEP（数据执行保护）违规（执行了非代码页）"
// for an access violation with at least two parameters; empty otherwise.
zem::Text DescribeMemoryError(uint32_t code, uint32_t parameterCount, uint64_t firstParameter);

enum class CrashCodeKind {
  kThrow,       // a C++ throw statement (MSVC's or GCC's codes): nothing is written
  kThreadName,  // handed to the previous filter
  kQuiet,       // file only
  kFull,        // file, box and clipboard
};
CrashCodeKind ClassifyExceptionCode(uint32_t code);

// What the report says about the failing thread.
struct CrashReportFacts {
  zem::Text threadName;
  int32_t threadId = 0;
  zem::Text exceptionText;
  zem::Text module;
  int32_t exceptionFlags = 0;
  zem::Text memoryError;
  bool isMainThread = false;
  int32_t tbbThreadKind = 0;  // 0 none, 1 TBB worker, 2 other thread in an arena
  zem::Text creatorModule;
  zem::Text position;   // the function tag where the thread was
  zem::Text stackInfo;  // stack walk followed by the function stack JSON
};
// The report template (211 characters, CRLF lines).
const zem::Text& CrashReportTemplate();
// The filled report.
zem::Text BuildCrashReport(const CrashReportFacts& facts);
// "无" / "TBB内部线程" / "调用线程" (empty for other kinds).
zem::Text TbbThreadKindText(int32_t kind);

// "zemlok_捕获崩溃" + number + ".txt".
zem::Text CrashReportFileName(int32_t number);
// The number of a report file name, -1 when the name is not one.
int64_t ReportNumberOfFileName(const zem::Text& fileName);

// ---- Settings of the host ----

// Where reports go; empty (the default) means the executable's folder.
void SetCrashReportFolder(const zem::Text& folder);
// The id of the engine's main thread (default: the thread that loaded the
// engine code) and the source of the calling thread's TBB kind (default:
// none, every thread reports 0). The start-up code sets both.
void SetCrashReportMainThreadId(uint32_t threadId);
void SetCrashReportTbbKindSource(int32_t (*kindOfCallingThread)());

}  // namespace rg_TolvarMoKuai_YiChangBuHuo
