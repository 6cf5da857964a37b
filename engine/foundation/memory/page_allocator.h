// The engine's page allocator: whole 4096-byte pages of committed, zero-filled
// read-write memory straight from the system's virtual memory, never from the
// heap. Behind the memory pools, the large typed arrays and big buffers.
#pragma once
#include <cstdint>

namespace zem {

constexpr int32_t kPageSize = 4096;

// A fresh region of `size` bytes rounded up to whole pages, zero-filled, or
// null for size <= 0, a size whose rounding does not fit in int32, or when the
// system has no memory. On success *actualSize (when given) receives the
// rounded size; on failure it is left untouched.
void* AllocPages(int32_t size, int32_t* actualSize = nullptr);

// Releases a whole region from AllocPages. Returns nonzero on success, 0 for
// a null address or an address the system refuses.
int FreePages(void* address);

// Gives back the committed pages [address, address + size) inside a region
// from AllocPages, keeping the region's pages before them (the region is
// still released whole by FreePages). Both must be multiples of kPageSize and
// the range must not start at the region's base. Nonzero on success.
int DecommitPages(void* address, int32_t size);

// Bytes currently held through AllocPages by the whole process.
int64_t PageBytesInUse();

// Fault injection for tests: the next `count` AllocPages calls fail as if the
// system had no memory (0 switches it off).
void FailNextPageAllocations(int count);

}  // namespace zem
