// Parallel loops of a SQL run: in the run's task arena and task group, with
// the parallelism capped while they run.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include "engine/foundation/threads/processor_count.h"
#include "engine/sql/front/sql_plan.h"

namespace rg_Zemlok_SQL::parallel {

// The machine's logical processors (asked once per process).
inline int32_t Processors() { return zem::LogicalProcessorCount(); }

// Keeps the best `keep` entries seen in a heap with the worst on top
// (`before(a, b)`: a ranks ahead of b); e replaces the worst when ahead of it.
template <class Entry, class Before>
void KeepBest(std::vector<Entry>& heap, const Entry& e, int32_t keep, Before&& before) {
  if (int32_t(heap.size()) < keep) {
    heap.push_back(e);
    std::push_heap(heap.begin(), heap.end(), before);
  } else if (keep > 0 && before(e, heap.front())) {
    std::pop_heap(heap.begin(), heap.end(), before);
    heap.back() = e;
    std::push_heap(heap.begin(), heap.end(), before);
  }
}

// The loops' usual cap (one processor left to the rest of the program).
inline int32_t WorkerCap() { return Processors() > 1 ? Processors() - 1 : 1; }

// The usual cap held over a whole run: each loop's own cap of that value
// then changes nothing, where taking and giving one back per loop costs
// tens of microseconds (the workers are told each time).
class RunCap {
 public:
  RunCap() : limit_(tbb::global_control::max_allowed_parallelism, size_t(WorkerCap())) {}

 private:
  tbb::global_control limit_;
};

// Runs f in the arena (none: the caller's own).
template <class F>
void InArena(void* arena, F&& f) {
  if (arena) static_cast<tbb::task_arena*>(arena)->execute(f);
  else f();
}

// body(i) for every i in [0, n), at most cap threads at once.
template <class Body>
void ParallelPositions(const rg_SQLXiangLiangZhiHangShangXiaWen& context, int32_t cap, int32_t n, Body&& body) {
  if (n <= 0) return;
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(std::max(cap, 1)));
  InArena(context.taskArena, [&] {
    auto loop = [&](const tbb::blocked_range<int32_t>& r) {
      for (int32_t i = r.begin(); i < r.end(); ++i) body(i);
    };
    if (context.taskGroup) {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, n, 1), loop, tbb::auto_partitioner(),
                        *static_cast<tbb::task_group_context*>(context.taskGroup));
    } else {
      tbb::task_group_context own;
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, n, 1), loop, tbb::auto_partitioner(), own);
    }
  });
}

}  // namespace rg_Zemlok_SQL::parallel
