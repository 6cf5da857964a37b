// Platform half of the engine threads: waitable threads and address waits.
#include "engine/foundation/win32.h"

#include <process.h>

#include "engine/search/engine_threads.h"

namespace rg_Zemlok_WenJianSouSuo {

namespace {
// Carries fn and its argument through the single pointer that a _beginthreadex entry receives.
struct ThreadStart {
  void (*fn)(void*);
  void* argument;
};
unsigned __stdcall RunThreadStart(void* p) {
  // Copied out and freed before fn runs, so the block is not held for the thread's whole life.
  const ThreadStart start = *static_cast<ThreadStart*>(p);
  delete static_cast<ThreadStart*>(p);
  start.fn(start.argument);
  return 0;
}
}  // namespace

void WaitWhileEqual(const volatile uint32_t* word, uint32_t seen, int32_t ms) {
  // A negative ms becomes 0; cast directly, -1 would be INFINITE.
  WaitOnAddress(const_cast<volatile uint32_t*>(word), &seen, sizeof seen, DWORD(ms < 0 ? 0 : ms));
}

void WakeAllWaiting(const volatile uint32_t* word) { WakeByAddressAll(const_cast<uint32_t*>(word)); }

intptr_t StartWaitableThread(void (*fn)(void*), void* argument) {
  auto* start = new ThreadStart{fn, argument};
  const uintptr_t handle = _beginthreadex(nullptr, 0, &RunThreadStart, start, 0, nullptr);
  if (handle == 0) {
    // RunThreadStart never ran, so the block is still owned here.
    delete start;
    return 0;
  }
  return intptr_t(handle);
}

bool WaitForThreadEnd(intptr_t handle, int32_t ms) {
  if (!handle) return true;
  // On a timeout the handle stays open and can be waited on again; after true it is closed and
  // must not be reused.
  if (WaitForSingleObject(reinterpret_cast<HANDLE>(handle), DWORD(ms < 0 ? 0 : ms)) != WAIT_OBJECT_0) return false;
  CloseHandle(reinterpret_cast<HANDLE>(handle));
  return true;
}

}  // namespace rg_Zemlok_WenJianSouSuo
