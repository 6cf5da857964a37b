// Whole pages of committed, zero-filled memory for the database's large
// structures (row pages, index arrays, pool blocks), taken from the engine's
// page allocator (size rounded up to 4096, zero-filled, counted in the
// process-wide total) with size_t sizes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zem::db {

// Committed read-write memory of `bytes` rounded up to 4096; null on failure.
void* AllocPages(size_t bytes);
// Releases a region from AllocPages (null is ignored).
void FreePages(void* memory);
// Process-wide bytes currently held through AllocPages.
int64_t AllocatedPageBytes();
// Test hook: the next `count` AllocPages calls fail (0 switches it off).
void FailNextPageAllocations(int count);

// A region of memory to make resident.
struct PageRegion {
  void* memory = nullptr;
  size_t bytes = 0;
};
// Makes every page of the regions resident, on up to `threads` threads at
// once (the caller's among them), and returns when all are. Each page takes
// one atomic add of zero, so the contents stay as they are, but no other
// thread may use the regions meanwhile. A large scan pays for first touches
// of fresh pages (the dominant cost under Wine) here in parallel instead of
// one at a time on its own thread.
void FaultInPages(const PageRegion* regions, size_t count, int threads);

}  // namespace zem::db
