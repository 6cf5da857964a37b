// Test helper program: enables crash capture and then fails on purpose, so
// the tests can check the report a real crash leaves in this program's folder.
//   write  - writes through a bad pointer inside a traced function
//   throw  - throws and catches a C++ exception (vectored capture sees it),
//            then throws one nobody catches
#include <cstring>
#include <stdexcept>

#include "engine/foundation/crash/exception_switch.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/win32.h"

namespace {

const wchar_t kCrashingTag[] = L"{C0FFEE00-1234-4ABC-9DEF-00000000C0DE}";
const wchar_t kCallerTag[] = L"{CA11E500-1234-4ABC-9DEF-00000000CA11}";

__attribute__((noinline)) void WriteThroughBadPointer(volatile int* target) {
  ZEM_FUNCTION_TAG(kCrashingTag);
  if (auto* info = ZEM_FRAME_INFO()) info->SetInt(L"ID", 5);
  *target = 42;
}

__attribute__((noinline)) void Caller(volatile int* target) {
  ZEM_FUNCTION_TAG(kCallerTag);
  WriteThroughBadPointer(target);
}

// Read at run time so the compiler cannot see the bad address.
volatile uintptr_t g_badAddress = 0x10;

__attribute__((noinline)) void ThrowSomething() { throw std::runtime_error("on purpose"); }

}  // namespace

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  zem::SetMessageBoxRecording(true);  // the report box must not wait on a person
  static const wchar_t kThreadName[] = L"崩溃测试线程";
  rg_TolvarMoKuai_YiChangBuHuo::SetCurrentThreadName(kThreadName);
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "write") == 0) {
    rg_TolvarMoKuai_YiChangBuHuo::EnableCrashCapture(0, nullptr);
    Caller(reinterpret_cast<volatile int*>(g_badAddress));
    return 0;
  }
  if (std::strcmp(mode, "throw") == 0) {
    rg_TolvarMoKuai_YiChangBuHuo::EnableCrashCapture(1, nullptr);
    try {
      ThrowSomething();
    } catch (const std::exception&) {
    }
    ThrowSomething();
    return 0;
  }
  return 2;
}
