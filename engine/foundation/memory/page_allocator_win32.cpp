// Page allocator on VirtualAlloc/VirtualFree. The first allocation also reads
// the large-page minimum and tries once to enable the lock-pages privilege;
// no allocation uses either (the pages stay normal, pageable pages), the probe
// only records what the process could do.
#include "engine/foundation/memory/page_allocator.h"

#include <atomic>
#include <mutex>

#include "engine/foundation/win32.h"

namespace zem {
namespace {

std::atomic<int64_t> g_bytesInUse{0};
std::atomic<int> g_failNext{0};
std::once_flag g_probeOnce;
// Results of the one-time probe; kept for diagnostics only.
size_t g_largePageMinimum = 0;
bool g_lockPagesEnabled = false;

void ProbeLockPagesPrivilege() {
  g_largePageMinimum = GetLargePageMinimum();
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege", &tp.Privileges[0].Luid)) {
    // AdjustTokenPrivileges succeeds even when nothing was enabled; the last
    // error tells whether the privilege was really granted.
    if (AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr))
      g_lockPagesEnabled = GetLastError() == ERROR_SUCCESS;
  }
  CloseHandle(token);
}

}  // namespace

void* AllocPages(int32_t size, int32_t* actualSize) {
  if (size <= 0) return nullptr;
  const int64_t rounded = (int64_t(size) + kPageSize - 1) / kPageSize * kPageSize;
  if (rounded > INT32_MAX) return nullptr;
  std::call_once(g_probeOnce, ProbeLockPagesPrivilege);
  if (g_failNext.load(std::memory_order_relaxed) > 0 && g_failNext.fetch_sub(1) > 0) return nullptr;
  void* p = VirtualAlloc(nullptr, SIZE_T(rounded), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!p) return nullptr;
  g_bytesInUse.fetch_add(rounded, std::memory_order_relaxed);
  if (actualSize) *actualSize = int32_t(rounded);
  return p;
}

int FreePages(void* address) {
  if (!address) return 0;
  MEMORY_BASIC_INFORMATION info{};
  SIZE_T bytes = 0;
  // A region from AllocPages is committed in one piece, so the first run of
  // pages from its base is the whole region.
  if (VirtualQuery(address, &info, sizeof info) == sizeof info && info.AllocationBase == address)
    bytes = info.RegionSize;
  if (!VirtualFree(address, 0, MEM_RELEASE)) return 0;
  g_bytesInUse.fetch_sub(int64_t(bytes), std::memory_order_relaxed);
  return 1;
}

int DecommitPages(void* address, int32_t size) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(address);
  if (!address || size <= 0 || a % kPageSize != 0 || size % kPageSize != 0) return 0;
  MEMORY_BASIC_INFORMATION info{};
  // The pages before the range keep the region's base committed, so FreePages
  // later counts only the pages still held.
  if (VirtualQuery(address, &info, sizeof info) != sizeof info || info.AllocationBase == address ||
      info.State != MEM_COMMIT || info.RegionSize < SIZE_T(size))
    return 0;
  if (!VirtualFree(address, SIZE_T(size), MEM_DECOMMIT)) return 0;
  g_bytesInUse.fetch_sub(size, std::memory_order_relaxed);
  return 1;
}

int64_t PageBytesInUse() { return g_bytesInUse.load(std::memory_order_relaxed); }

void FailNextPageAllocations(int count) { g_failNext.store(count < 0 ? 0 : count); }

}  // namespace zem
