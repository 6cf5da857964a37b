// Per-thread scratch tables: a TLS slot for the lookup, a fiber-local slot
// whose callback frees the table when its thread ends.
#include "engine/foundation/threads/thread_scratch.h"

#include <cstdlib>
#include <cstring>

#include "engine/foundation/win32.h"

namespace zem {

namespace {

struct Entry {
  void* object;
  void (*destroy)(void*);
};

struct Table {
  int32_t capacity = 0;
  int32_t live = 0;
  Entry* entries = nullptr;
};

std::atomic<int32_t> g_nextIndex{0};
std::atomic<int64_t> g_destroyed{0};

void DestroyTable(Table* table) {
  for (int32_t i = 0; i < table->capacity; ++i) {
    Entry& e = table->entries[i];
    if (!e.object) continue;
    void* object = e.object;
    e.object = nullptr;
    e.destroy(object);
    g_destroyed.fetch_add(1, std::memory_order_relaxed);
  }
  std::free(table->entries);
  delete table;
}

DWORD LookupSlot();

void WINAPI DestroyAtThreadExit(void* table) {
  if (!table) return;
  const DWORD lookup = LookupSlot();
  if (lookup != TLS_OUT_OF_INDEXES && TlsGetValue(lookup) == table) TlsSetValue(lookup, nullptr);
  DestroyTable(static_cast<Table*>(table));
}

// Made on first use (another module's static initialiser may come first); never freed but on unload.
DWORD LookupSlot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}

DWORD OwnerSlot() {
  static const DWORD slot = FlsAlloc(DestroyAtThreadExit);
  return slot;
}

Table* CurrentTable() {
  const DWORD slot = LookupSlot();
  if (slot == TLS_OUT_OF_INDEXES) return nullptr;
  // The first 64 slots live in the thread block; reading them there leaves
  // the thread's last-error code alone.
  if (slot < 64) return reinterpret_cast<Table*>(__readgsqword(0x1480 + slot * 8));
  const DWORD saved = GetLastError();
  void* p = TlsGetValue(slot);
  SetLastError(saved);
  return static_cast<Table*>(p);
}

Table* NewTable() {
  const DWORD lookup = LookupSlot();
  const DWORD owner = OwnerSlot();
  if (lookup == TLS_OUT_OF_INDEXES || owner == FLS_OUT_OF_INDEXES) return nullptr;
  const DWORD saved = GetLastError();
  auto* table = new Table();
  TlsSetValue(lookup, table);
  FlsSetValue(owner, table);
  SetLastError(saved);
  return table;
}

}  // namespace

namespace scratch_detail {

int32_t NewIndex() { return g_nextIndex.fetch_add(1); }

void* Get(int32_t index) {
  Table* table = CurrentTable();
  if (!table || index >= table->capacity) return nullptr;
  return table->entries[index].object;
}

bool Set(int32_t index, void* object, void (*destroy)(void*)) {
  Table* table = CurrentTable();
  if (!table) table = NewTable();
  if (!table || index < 0) {
    destroy(object);
    return false;
  }
  if (index >= table->capacity) {
    int32_t capacity = table->capacity ? table->capacity : 16;
    while (capacity <= index) capacity *= 2;
    auto* grown = static_cast<Entry*>(std::realloc(table->entries, size_t(capacity) * sizeof(Entry)));
    if (!grown) {
      destroy(object);
      return false;
    }
    std::memset(grown + table->capacity, 0, size_t(capacity - table->capacity) * sizeof(Entry));
    table->entries = grown;
    table->capacity = capacity;
  }
  Entry& e = table->entries[index];
  if (e.object) {
    e.destroy(e.object);
    --table->live;
  }
  e.object = object;
  e.destroy = destroy;
  ++table->live;
  return true;
}

}  // namespace scratch_detail

int32_t ThreadScratchLiveCount() {
  Table* table = CurrentTable();
  return table ? table->live : 0;
}

int64_t ThreadScratchDestroyedCount() { return g_destroyed.load(); }

void ReleaseThreadScratchForUnload() {
  if (OwnerSlot() != FLS_OUT_OF_INDEXES) FlsFree(OwnerSlot());
}

}  // namespace zem
