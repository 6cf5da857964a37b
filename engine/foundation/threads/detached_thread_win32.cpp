// Detached threads on _beginthreadex: no C++ run-time thread record is made
// for them, so none is handed on while their exit runs.
#include "engine/foundation/threads/detached_thread.h"

#include <process.h>

#include <memory>

#include "engine/foundation/win32.h"

namespace zem {

namespace {
unsigned __stdcall RunDetached(void* p) {
  const std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(p));
  (*job)();
  return 0;
}
}  // namespace

bool StartDetachedThread(std::function<void()> job) {
  auto* held = new std::function<void()>(std::move(job));
  const uintptr_t handle = _beginthreadex(nullptr, 0, &RunDetached, held, 0, nullptr);
  if (handle == 0) {
    delete held;
    return false;
  }
  CloseHandle(reinterpret_cast<HANDLE>(handle));
  return true;
}

}  // namespace zem
