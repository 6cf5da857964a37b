// Internal seams of the engine start-up: the arena side (real with oneTBB,
// a no-op without it) and the platform side (thread ids and affinity).
#pragma once
#include <cstdint>

namespace zem::startup_internal {

// Drops the current arena and observer; the next EngineArena() makes new ones.
void ResetArena();
void ShutdownArena();
// 0 no arena, 1 made but not initialised, 2 initialised (workers may run).
int32_t ArenaState();

void SetThreadKind(int32_t kind);
// Pins the calling thread; returns the previous mask (0 on failure).
uint64_t PinCurrentThread(uint64_t mask);
void RestoreCurrentThreadAffinity(uint64_t mask);

}  // namespace zem::startup_internal
