// The database's page memory comes from the engine's page allocator, so it is
// counted in the process-wide total; sizes beyond int32 are refused.
#include "engine/database/page_memory.h"

#include <cstdint>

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

}  // namespace zem::db
