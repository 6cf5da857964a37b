// The engine's oneTBB task arena and its worker observer (needs oneTBB).
// Every engine parallel loop runs inside EngineArena():
//   EngineArena().execute([&] { tbb::parallel_for(...); });
#pragma once
#include <cstdint>
#include <functional>

#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_scheduler_observer.h>

namespace zem {

// The engine arena (automatic concurrency, one slot kept for the thread that
// runs a loop, normal priority); made with its observer on first use.
tbb::task_arena& EngineArena();

namespace rg_TolvarMoKuai_BingHangJiSuan {

// Observes one arena: pins entering threads by their slot and records their
// kind. A thread that is not a worker gets its previous affinity back when
// it leaves, so an outside thread (the UI thread, the search thread) is not
// left pinned to one processor after its first parallel loop.
class rg_TBBXianChengTongZhi : public tbb::task_scheduler_observer {
 public:
  explicit rg_TBBXianChengTongZhi(tbb::task_arena& arena);
  ~rg_TBBXianChengTongZhi() override;
  void on_scheduler_entry(bool isWorker) override;
  void on_scheduler_exit(bool isWorker) override;

  // Optional callbacks with the is-worker flag; the engine sets neither.
  std::function<int64_t(bool)> onEntry;
  std::function<int64_t(bool)> onExit;
};

}  // namespace rg_TolvarMoKuai_BingHangJiSuan
}  // namespace zem
