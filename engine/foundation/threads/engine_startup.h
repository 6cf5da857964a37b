// Engine start-up: records the engine's main thread (the priority thread of
// every engine lock) and prepares the oneTBB task arena in which every
// parallel loop of the engine runs, with a task-scheduler observer attached
// to that arena that pins entering threads to processors and records each
// thread's kind.
//
// The library's entry point records the loading thread as the main thread
// (RecordEngineLoad at process attach: a thread id and two stores, safe under
// the loader lock) and nothing else. The arena and its observer are made on
// first use (EngineArena), never under the loader lock; the engine object's
// teardown calls EngineShutdownArena before the library can unload (at
// process detach the workers could not be waited for). Without a recorded
// load (test programs that link the engine statically) the first thread that
// uses the engine becomes the main thread. The arena is created
// uninitialised; oneTBB initialises it (and starts its workers) when the
// first parallel loop, or the observer's activation, needs it.
#pragma once
#include <cstdint>

namespace zem {

// 1 to let the engine run, 0 to refuse (never in this build). Records the
// calling thread as the main thread and replaces the engine arena.
int32_t EngineStartup();
// Runs EngineStartup once per process unless it ran already; after a
// recorded load it only marks the start-up done (the main thread stays the
// loading thread).
void EnsureEngineStartup();
// The library's process attach: threadId becomes the main thread and the
// observer will pin threads. Creates nothing (no arena, no lock, no memory).
void RecordEngineLoad(int32_t threadId);
// Terminates (when initialised) and frees the engine arena and its observer.
// Call it outside DllMain: terminating waits for the arena's workers.
void EngineShutdownArena();

// The id of the engine's main thread (runs the start-up on first use).
int32_t MainThreadId();

// The calling thread's kind: 0 outside every observed arena, 1 a TBB worker
// inside the engine arena, 2 another thread inside it.
constexpr int32_t kTbbThreadNone = 0;
constexpr int32_t kTbbThreadWorker = 1;
constexpr int32_t kTbbThreadOther = 2;
int32_t TbbThreadKind();

// 1 after start-up: the observer pins threads to processors.
int32_t PinTbbThreads();
// The hardware concurrency taken when the observer was made (0 before).
int32_t HardwareConcurrency();
// The affinity mask for arena slot `slot`: 1 << ((slot mod hc) mod 64).
uint64_t ProcessorMaskForSlot(int32_t slot, int32_t hardwareConcurrency);

}  // namespace zem
