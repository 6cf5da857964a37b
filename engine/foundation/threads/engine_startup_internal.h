// Internal seams of the engine start-up: the arena side (oneTBB), the
// start-up values the arena side sets, and the platform side (thread ids
// and affinity).
#pragma once
#include <cstdint>

namespace zem::startup_internal {

// 0 no arena, 1 made but not initialised, 2 initialised (workers may run).
int32_t ArenaState();

// The calling thread becomes the main thread and threads get pinned.
void RecordStartingThread();
// Start-up is done: EnsureEngineStartup does nothing from now on.
void MarkStarted();

void SetThreadKind(int32_t kind);
// Pins the calling thread; returns the previous mask (0 on failure).
uint64_t PinCurrentThread(uint64_t mask);
void RestoreCurrentThreadAffinity(uint64_t mask);

}  // namespace zem::startup_internal
