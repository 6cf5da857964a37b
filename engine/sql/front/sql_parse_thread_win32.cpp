// The helper thread of RunOnLargeStack: CreateThread with a stack
// reservation (committed only as the recursion touches it).
#include "engine/foundation/win32.h"
#include "engine/sql/front/sql_parse_thread.h"

namespace rg_Zemlok_SQL {

namespace {
struct Call {
  void (*fn)(void*);
  void* arg;
};

DWORD WINAPI ThreadMain(LPVOID p) {
  const Call* call = static_cast<const Call*>(p);
  call->fn(call->arg);
  return 0;
}
}  // namespace

bool RunOnLargeStack(size_t stackBytes, void (*fn)(void*), void* arg) {
  Call call{fn, arg};
  HANDLE thread = CreateThread(nullptr, stackBytes, ThreadMain, &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}

}  // namespace rg_Zemlok_SQL
