// Without oneTBB there is no engine arena: start-up only records the main
// thread, and every thread's kind stays 0.
#include "engine/foundation/threads/engine_startup_internal.h"

namespace zem::startup_internal {
void ResetArena() {}
void ShutdownArena() {}
int32_t ArenaState() { return 0; }
}  // namespace zem::startup_internal
