// Pure parts of the crash report: exception and memory texts, the template
// and its filling, report file names.
#include "engine/foundation/crash/crash_report.h"

#include "engine/foundation/json/json_document.h"

namespace rg_TolvarMoKuai_YiChangBuHuo {
namespace {

struct CodeText {
  uint32_t code;
  const wchar_t* text;
};

const CodeText kCodeTexts[] = {
    {0xC0000374u, L"堆损坏 [STATUS_HEAP_CORRUPTION]: 堆损坏（通常由缓冲区溢出引起）—— 极度致命"},
    {0xC0000005u, L"非法内存访问 [EXCEPTION_ACCESS_VIOLATION]: ✅致命 读/写空指针、已释放内存、只读内存写入等"},
    {0xC00000FDu, L"栈溢出 [EXCEPTION_STACK_OVERFLOW]: ✅致命 无限递归、局部变量过大"},
    {0xC000001Du, L"非法CPU指令 [EXCEPTION_ILLEGAL_INSTRUCTION]: ✅致命 损坏的代码段、跳转到数据区、反病毒干扰"},
    {0xC0000096u, L"特权指令违规 [EXCEPTION_PRIV_INSTRUCTION]: ✅致命 用户态代码执行了内核指令（如 cli, hlt）"},
    {0xC0000006u, L"内存页错误 [EXCEPTION_IN_PAGE_ERROR]: ✅通常致命 映射文件被删除、磁盘错误、网络断开（对映射网络文件）"},
    {0x80000002u, L"数据未对齐访问 [EXCEPTION_DATATYPE_MISALIGNMENT]: ⚠️ 视平台而定，x86 通常忽略，x64 上访问非对齐地址（某些 CPU 不支持）"},
    {0xC000008Cu, L"数组越界 [EXCEPTION_ARRAY_BOUNDS_EXCEEDED]: ✅致命 缓冲区溢出被安全检查捕获"},
    {0x80000003u, L"软件断点 [EXCEPTION_BREAKPOINT]:（调试用）__debugbreak()、int 3、调试器设置断点"},
    {0x80000004u, L"单步执行 [EXCEPTION_SINGLE_STEP]: 调试器单步跟踪（TF 标志置位）"},
    {0x80000001u, L"GuardPage访问 [EXCEPTION_GUARD_PAGE]: （系统自动处理） 栈增长、内存保护页触发（正常机制）"},
    {0xC000008Eu, L"浮点除零 [EXCEPTION_FLT_DIVIDE_BY_ZERO]: ⚠️ 可恢复（设为 Inf/NaN）"},
    {0xC0000094u, L"整数除零 [EXCEPTION_INT_DIVIDE_BY_ZERO]: ⚠️ 可恢复（但通常逻辑错误）"},
    {0xC0000091u, L"超出精度范围1 [EXCEPTION_FLT_OVERFLOW]: ⚠️ 通常可忽略"},
    {0xC0000093u, L"超出精度范围2 [_UNDERFLOW]: ⚠️ 通常可忽略"},
    {0xE06D7363u, L"C++异常 [0xE06D7363]: C++ 异常（Visual C++） 如用户代码主动抛出异常"},
    {0xC0000008u, L"使用无效句柄 [EXCEPTION_INVALID_HANDLE]: 使用无效句柄（如关闭后仍使用）—— Windows 10+ 才启用，需开启相关策略"},
    {0xC0000409u, L"栈缓冲区溢出 [STATUS_STACK_BUFFER_OVERRUN]: 栈缓冲区溢出（/GS 保护触发）—— 安全机制，应终止"},
    {0x000006BAu, L"RPC服务器不可用 [RPC_S_SERVER_UNAVAILABLE]: 可能的原因有点多"},
    {0x40010006u, L"输出调试文本A [DBG_PRINTEXCEPTION_C]: 没有调试器接管则会触发"},
    {0x4001000Au, L"输出调试文本W [DBG_PRINTEXCEPTION_WIDE_C]: 没有调试器接管则会触发"},
};

const wchar_t kReportPrefix[] = L"zemlok_捕获崩溃";
constexpr size_t kReportPrefixLength = sizeof(kReportPrefix) / sizeof(wchar_t) - 1;

}  // namespace

zem::Text DescribeExceptionCode(uint32_t code) {
  for (const CodeText& entry : kCodeTexts)
    if (entry.code == code) return entry.text;
  return L"未知异常: (" + std::to_wstring(static_cast<int32_t>(code)) + L")";
}

zem::Text DescribeMemoryError(uint32_t code, uint32_t parameterCount, uint64_t firstParameter) {
  if (code != 0xC0000005u || parameterCount < 2) return zem::Text();
  switch (firstParameter) {
    case 0: return L"读取非法地址";
    case 1: return L"写入非法地址";
    case 8: return L" DEP（数据执行保护）违规（执行了非代码页）";
    default: return zem::Text();
  }
}

CrashCodeKind ClassifyExceptionCode(uint32_t code) {
  switch (code) {
    case 0xE06D7363u:  // MSVC's throw
    case 0x20474343u:  // GCC's throw, unwind and forced unwind (MinGW SEH)
    case 0x21474343u:
    case 0x22474343u:
      return CrashCodeKind::kThrow;
    case 0x406D1388u:
    case 0x406D7368u:
      return CrashCodeKind::kThreadName;
    case 0x80000003u:
    case 0x80000004u:
    case 0xC0000091u:
    case 0xC0000093u:
    case 0x40010006u:
    case 0x4001000Au:
      return CrashCodeKind::kQuiet;
    default:
      return CrashCodeKind::kFull;
  }
}

const zem::Text& CrashReportTemplate() {
  static const zem::Text kTemplate =
      L"线程名称: {线程名称}\r\n"
      L"线程ID: {线程ID}\r\n"
      L"异常信息: {异常信息}\r\n"
      L"异常模块: {异常模块}\r\n"
      L"异常标志: {异常标志}\r\n"
      L"内存出错原因: {内存出错原因}\r\n"
      L"线程运行时间: {线程运行时间}\r\n"
      L"是否为主线程: {是否为主线程}\r\n"
      L"TBB线程类型: {TBB线程类型}\r\n"
      L"\r\n"
      L"线程创建者: {线程创建者}\r\n"
      L"\r\n"
      L"出错位置: {出错位置}\r\n"
      L"\r\n"
      L"\r\n"
      L"调用栈信息: \r\n"
      L"             {调用栈信息}";
  return kTemplate;
}

zem::Text TbbThreadKindText(int32_t kind) {
  switch (kind) {
    case 0: return L"无";
    case 1: return L"TBB内部线程";
    case 2: return L"调用线程";
    default: return zem::Text();
  }
}

zem::Text BuildCrashReport(const CrashReportFacts& facts) {
  rg_TolvarMoKuai_json::rg_HaXiBiao7 members;
  members.SetText(L"线程名称", facts.threadName);
  members.SetInt(L"线程ID", facts.threadId);
  members.SetText(L"TBB线程类型", TbbThreadKindText(facts.tbbThreadKind));
  members.SetText(L"异常信息", facts.exceptionText);
  members.SetText(L"异常模块", facts.module);
  members.SetInt(L"异常标志", facts.exceptionFlags);
  members.SetText(L"内存出错原因", facts.memoryError);
  members.SetText(L"线程创建者", facts.creatorModule);
  members.SetText(L"出错位置", facts.position);
  members.SetBool(L"是否为主线程", facts.isMainThread ? 1 : 0);
  members.SetText(L"调用栈信息", facts.stackInfo);
  return members.FillTemplate(CrashReportTemplate(), L'{', L'}');
}

zem::Text CrashReportFileName(int32_t number) {
  return zem::Text(kReportPrefix) + std::to_wstring(number) + L".txt";
}

int64_t ReportNumberOfFileName(const zem::Text& fileName) {
  const size_t suffix = 4;  // ".txt"
  if (fileName.size() <= kReportPrefixLength + suffix) return -1;
  if (fileName.compare(0, kReportPrefixLength, kReportPrefix) != 0) return -1;
  size_t end = fileName.size() - suffix;
  const wchar_t* ext = fileName.c_str() + end;
  if (!((ext[0] == L'.') && (ext[1] | 0x20) == L't' && (ext[2] | 0x20) == L'x' && (ext[3] | 0x20) == L't')) return -1;
  int64_t number = 0;
  for (size_t i = kReportPrefixLength; i < end; ++i) {
    wchar_t c = fileName[i];
    if (c < L'0' || c > L'9') return -1;
    number = number * 10 + (c - L'0');
    if (number > INT32_MAX) return -1;  // not a number this engine writes
  }
  return number;
}

}  // namespace rg_TolvarMoKuai_YiChangBuHuo
