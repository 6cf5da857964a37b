// Name lookup tables of large folders, beside the child chains. A folder whose
// chain a lookup had to walk far gets a table: open addressing over
// (hash of the ASCII-folded name, child id). A table may hold stale entries
// (freed, moved or renamed rows, an id twice); it never lacks a genuine child,
// because every link into the folder's chain and every rename of one of its
// children adds an entry. Readers verify each candidate against the row.
// Tables are built lazily by readers (several may look up at once), so the
// set is guarded by its own reader/writer lock; changes run under the
// engine's write level and take it only while some table exists.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "engine/foundation/types.h"

namespace rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi {

using zem::FileId;

class ChildNameTables {
 public:
  // A folder gets a table once a lookup walks this many of its children.
  static constexpr int32_t kBuildAfterSteps = 32;

  struct Entry {
    uint32_t hash;
    FileId id;  // -1: empty slot
  };
  struct Table {
    std::vector<Entry> slots;  // power-of-two size
    int32_t used = 0;
  };

  // Hash of the name with A-Z folded to a-z (shared by exact and no-case lookups).
  static uint32_t HashName(const char* bytes, int32_t length);

  bool Any() const { return count_.load(std::memory_order_acquire) != 0; }
  std::shared_mutex& Lock() const { return lock_; }

  // Under Lock() (shared or exclusive).
  const Table* Find(FileId folder) const;
  // Under Lock() exclusive. Replaces the folder's table with one sized for
  // `children` entries.
  Table& Reset(FileId folder, int32_t children);
  Table* FindMutable(FileId folder);
  // False when the table is full enough to be rebuilt first.
  static bool Add(Table& t, uint32_t hash, FileId id);
  static bool Fits(const Table& t) { return size_t(t.used + 1) * 2 <= t.slots.size(); }
  // Calls visit(id) for every entry of the hash; stops when it returns false.
  template <class Visit>
  static void Probe(const Table& t, uint32_t hash, Visit&& visit) {
    const size_t mask = t.slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Entry& e = t.slots[i];
      if (e.id == -1) return;
      if (e.hash == hash && !visit(e.id)) return;
    }
  }

  void Clear();
  int64_t Bytes() const;
  int32_t TableCount() const { return count_.load(std::memory_order_relaxed); }

 private:
  std::unordered_map<FileId, std::unique_ptr<Table>> tables_;
  std::atomic<int32_t> count_{0};
  mutable std::shared_mutex lock_;
};

}  // namespace rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi
