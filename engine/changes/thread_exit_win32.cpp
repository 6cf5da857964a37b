// Thread handles of thread_exit.h.
#include "engine/changes/thread_exit.h"

#include "engine/foundation/win32.h"

namespace rg_Zemlok_WenJianGengXin {

intptr_t DuplicateCurrentThreadHandle() {
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, SYNCHRONIZE, FALSE, 0))
    return 0;
  return reinterpret_cast<intptr_t>(self);
}

void WaitThreadGone(intptr_t handle, uint32_t timeoutMs) {
  if (!handle) return;
  WaitForSingleObject(reinterpret_cast<HANDLE>(handle), timeoutMs);
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace rg_Zemlok_WenJianGengXin
