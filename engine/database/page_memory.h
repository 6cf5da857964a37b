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

}  // namespace zem::db
