// Thread affinity for the engine arena's observer.
#include "engine/foundation/threads/engine_startup_internal.h"
#include "engine/foundation/win32.h"

namespace zem::startup_internal {

uint64_t PinCurrentThread(uint64_t mask) {
  if (!mask) return 0;
  // Fails when the processor is not in the process's mask: the thread then
  // runs unpinned.
  return uint64_t(SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR(mask)));
}

void RestoreCurrentThreadAffinity(uint64_t mask) {
  if (mask) SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR(mask));
}

}  // namespace zem::startup_internal
