// Waiting for a tracker thread to be fully gone. The thread object lets go
// of its thread when the body returns, but the thread still runs its
// thread-storage destructors afterwards; a process that exits meanwhile can
// hang in the run-time's key table (seen under Wine). Each tracker thread
// keeps a handle on itself for its stopper to wait on.
#pragma once
#include <cstdint>

namespace rg_Zemlok_WenJianGengXin {

// A handle on the calling thread (0 on failure); for WaitThreadGone.
intptr_t DuplicateCurrentThreadHandle();
// Waits up to timeoutMs for the thread to end, then closes the handle.
void WaitThreadGone(intptr_t handle, uint32_t timeoutMs);

}  // namespace rg_Zemlok_WenJianGengXin
