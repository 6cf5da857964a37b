// body(c) for chunks 0..chunks-1 on the engine's workers when there are
// several, else in turn on this thread. Targets built with TBB define
// ZEM_DB_HAVE_TBB; without it the chunks always run in turn.
#pragma once
#include <cstdint>

#ifdef ZEM_DB_HAVE_TBB
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "engine/foundation/threads/engine_arena.h"
#endif

namespace zem::db {

template <class Body>
void EachChunkOnWorkers(int32_t chunks, Body&& body) {
#ifdef ZEM_DB_HAVE_TBB
  if (chunks > 1) {
    zem::EngineArena().execute([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, chunks, 1), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t c = r.begin(); c != r.end(); ++c) body(c);
      });
    });
    return;
  }
#endif
  for (int32_t c = 0; c < chunks; ++c) body(c);
}

}  // namespace zem::db
