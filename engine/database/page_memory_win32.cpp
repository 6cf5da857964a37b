// VirtualAlloc-backed page allocator; the only platform code of the page
// memory. Region sizes are read back with VirtualQuery so FreePages needs no
// size argument.
#include "engine/database/page_memory.h"

#include <atomic>

#include "engine/foundation/win32.h"

namespace zem::db {
namespace {
std::atomic<int64_t> g_total{0};
std::atomic<int> g_failNext{0};
}  // namespace

void* AllocPages(size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (g_failNext.load(std::memory_order_relaxed) > 0 &&
      g_failNext.fetch_sub(1, std::memory_order_relaxed) > 0) {
    return nullptr;
  }
  const size_t rounded = (bytes + 4095) & ~size_t(4095);
  void* p = VirtualAlloc(nullptr, rounded, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (p) g_total.fetch_add(int64_t(rounded), std::memory_order_relaxed);
  return p;
}

void FreePages(void* memory) {
  if (!memory) return;
  MEMORY_BASIC_INFORMATION info{};
  size_t size = 0;
  if (VirtualQuery(memory, &info, sizeof info) == sizeof info) size = info.RegionSize;
  if (VirtualFree(memory, 0, MEM_RELEASE)) g_total.fetch_sub(int64_t(size), std::memory_order_relaxed);
}

int64_t AllocatedPageBytes() { return g_total.load(std::memory_order_relaxed); }

void FailNextPageAllocations(int count) { g_failNext.store(count, std::memory_order_relaxed); }

}  // namespace zem::db
