// Without oneTBB there is no engine arena: start-up only records the main
// thread, and every thread's kind stays 0.
#include "engine/foundation/threads/engine_startup.h"
#include "engine/foundation/threads/engine_startup_internal.h"

namespace zem {

int32_t EngineStartup() {
  startup_internal::RecordStartingThread();
  startup_internal::MarkStarted();
  return 1;
}

void EngineShutdownArena() {}

namespace startup_internal {
int32_t ArenaState() { return 0; }
}  // namespace startup_internal

}  // namespace zem
