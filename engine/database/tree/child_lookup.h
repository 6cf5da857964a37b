// Name lookup tables of large folders, beside the child chains. A folder whose
// chain a lookup had to walk far gets a table: open addressing over (hash of
// the ASCII-folded name, child id, name index). A table may hold stale
// entries (freed, moved or renamed rows, an id twice); it never lacks a
// genuine child, because every link into the folder's chain and every rename
// of one of its children adds an entry. Readers verify each candidate against
// the row. Tables are built lazily by readers (several may look up at once):
// builders serialise on a mutex and publish a finished table with one release
// store, so a lookup takes no lock. Changes run under the engine's write level
// (no reader at the same time) and take the mutex only while some table
// exists.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/foundation/types.h"

namespace rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi {

using zem::FileId;

class ChildNameTables {
 public:
  // A folder gets a table once a lookup walks this many of its children.
  static constexpr int32_t kBuildAfterSteps = 3;

  struct Entry {
    uint32_t hash;
    FileId id;  // -1: empty slot
    // The child's name index when the entry was made: its name is fetched
    // ahead while the row is read, never trusted (the row decides).
    int32_t nameIndex;
  };
  struct Table {
    std::vector<Entry> slots;  // power-of-two size
    int32_t used = 0;
  };

  // Hash of the name with A-Z folded to a-z (shared by exact and no-case lookups).
  static uint32_t HashName(const char* bytes, int32_t length);

  bool Any() const { return count_.load(std::memory_order_acquire) != 0; }
  std::mutex& Mutex() const { return mutex_; }

  // The folder's published table or null; no lock.
  const Table* Find(FileId folder) const;
  // Under Mutex().
  Table* FindMutable(FileId folder) { return const_cast<Table*>(Find(folder)); }
  // Empties t and sizes it for `children` entries.
  static void Reset(Table& t, int32_t children);
  // Under Mutex(): makes a filled table the folder's (the folder has none).
  void Publish(FileId folder, std::unique_ptr<Table> table);
  // False when the table is full enough to be rebuilt first.
  static bool Add(Table& t, uint32_t hash, FileId id, int32_t nameIndex);
  // Filled to three quarters at most.
  static bool Fits(const Table& t) { return size_t(t.used + 1) * 4 <= t.slots.size() * 3; }
  // Starts loading the slot of the hash in the folder's table, if it has one.
  void PrefetchSlot(FileId folder, uint32_t hash) const {
    if (const Table* t = Find(folder)) __builtin_prefetch(t->slots.data() + (hash & (t->slots.size() - 1)));
  }
  // Calls visit(id, name index hint) for every entry of the hash; stops when
  // it returns false.
  template <class Visit>
  static void Probe(const Table& t, uint32_t hash, Visit&& visit) {
    const size_t mask = t.slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Entry& e = t.slots[i];
      if (e.id == -1) return;
      if (e.hash != hash) continue;
      if (!visit(e.id, e.nameIndex)) return;
    }
  }

  void Clear();
  int64_t Bytes() const;
  int32_t TableCount() const { return count_.load(std::memory_order_relaxed); }

 private:
  // Folder -> table, open addressing; a slot's table is stored before its
  // key, and a grown map is published whole, so readers see only finished
  // entries. Replaced maps stay until Clear (their sizes halve).
  struct Slot {
    std::atomic<FileId> folder{-1};
    std::atomic<const Table*> table{nullptr};
  };
  struct Map {
    explicit Map(size_t n) : slots(n) {}
    std::vector<Slot> slots;
    size_t used = 0;
  };
  std::atomic<const Map*> map_{nullptr};
  std::vector<std::unique_ptr<Map>> maps_;
  std::vector<std::unique_ptr<Table>> owned_;
  std::atomic<int32_t> count_{0};
  mutable std::mutex mutex_;
};

}  // namespace rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi
