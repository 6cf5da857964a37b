// The database's page memory comes from the engine's page allocator, so it is
// counted in the process-wide total; sizes beyond int32 are refused.
#include "engine/database/rows/page_memory.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/foundation/memory/page_allocator.h"

namespace zem::db {

void* AllocPages(size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > size_t(INT32_MAX) - 4096) return nullptr;
  return zem::AllocPages(int32_t(bytes));
}

void FreePages(void* memory) {
  if (memory) zem::FreePages(memory);
}

int64_t AllocatedPageBytes() { return zem::PageBytesInUse(); }

void FailNextPageAllocations(int count) { zem::FailNextPageAllocations(count); }

namespace {
constexpr size_t kPage = 4096;

// One write access per page, leaving the byte as it was.
inline void TouchPage(uint8_t* p) { __atomic_fetch_add(p, uint8_t(0), __ATOMIC_RELAXED); }

// Pages [first, last) of the regions taken as one sequence.
void TouchRange(const PageRegion* regions, size_t count, size_t first, size_t last) {
  size_t at = 0;
  for (size_t r = 0; r < count && at < last; ++r) {
    auto* base = static_cast<uint8_t*>(regions[r].memory);
    const size_t bytes = base ? regions[r].bytes : 0;
    const uintptr_t start = reinterpret_cast<uintptr_t>(base) & ~uintptr_t(kPage - 1);
    const size_t pages = bytes == 0 ? 0 : (reinterpret_cast<uintptr_t>(base) + bytes - 1 - start) / kPage + 1;
    if (at + pages <= first) {  // wholly before this share
      at += pages;
      continue;
    }
    for (size_t k = first > at ? first - at : 0; k < pages && at + k < last; ++k)
      // The first page from the region's start, the others from their own.
      TouchPage(k == 0 ? base : reinterpret_cast<uint8_t*>(start + k * kPage));
    at += pages;
  }
}
}  // namespace

void FaultInPages(const PageRegion* regions, size_t count, int threads) {
  size_t pages = 0;
  for (size_t r = 0; r < count; ++r) {
    if (!regions[r].memory || regions[r].bytes == 0) continue;
    const uintptr_t b = reinterpret_cast<uintptr_t>(regions[r].memory);
    pages += (b + regions[r].bytes - 1) / kPage - b / kPage + 1;
  }
  if (pages == 0) return;
  // Below a few hundred pages a thread costs more than it saves.
  size_t parts = std::min<size_t>(size_t(std::max(threads, 1)), pages / 256 + 1);
  std::vector<std::thread> helpers;
  const size_t share = (pages + parts - 1) / parts;
  for (size_t t = 1; t < parts; ++t) {
    const size_t first = t * share, last = std::min(pages, first + share);
    if (first >= last) break;
    try {
      helpers.emplace_back([=] { TouchRange(regions, count, first, last); });
    } catch (...) {
      TouchRange(regions, count, first, last);  // no thread: this one does it
    }
  }
  TouchRange(regions, count, 0, std::min(pages, share));
  for (std::thread& h : helpers) h.join();
}

}  // namespace zem::db
