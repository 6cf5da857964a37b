/*
 * Holds one process-wide atomic thread cap in which 0 means unset, so a read without a cap works
 * out half the logical processors afresh.
 */
#include "engine/database/orders/sort_parallelism.h"

#include <atomic>

#include "engine/foundation/memory/sysutil.h"
#include "engine/foundation/threads/processor_count.h"

namespace rg_Zemlok_ShuJuKu {

namespace {
std::atomic<int32_t> g_sortThreads{0};
}  // namespace

void SetSortParallelism(int32_t threads) { g_sortThreads.store(threads > 0 ? threads : 0); }

int32_t SortParallelism() {
  const int32_t set = g_sortThreads.load();
  return set > 0 ? set : zem::HalfOfProcessorCount(zem::LogicalProcessorCount());
}

}  // namespace rg_Zemlok_ShuJuKu
