// Storage of the large folders' name tables (see child_lookup.h); the child
// index builds, feeds and queries them.
#include "engine/database/child_lookup.h"

#include <mutex>

namespace rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi {

uint32_t ChildNameTables::HashName(const char* bytes, int32_t length) {
  uint32_t h = 2166136261u;
  for (int32_t i = 0; i < length; ++i) {
    uint8_t b = uint8_t(bytes[i]);
    if (b >= 'A' && b <= 'Z') b = uint8_t(b + 32);
    h = (h ^ b) * 16777619u;
  }
  // Spread the low bits, which pick the slot.
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

const ChildNameTables::Table* ChildNameTables::Find(FileId folder) const {
  auto it = tables_.find(folder);
  return it == tables_.end() ? nullptr : it->second.get();
}

ChildNameTables::Table* ChildNameTables::FindMutable(FileId folder) {
  auto it = tables_.find(folder);
  return it == tables_.end() ? nullptr : it->second.get();
}

ChildNameTables::Table& ChildNameTables::Reset(FileId folder, int32_t children) {
  std::unique_ptr<Table>& slot = tables_[folder];
  if (!slot) {
    slot = std::make_unique<Table>();
    count_.fetch_add(1, std::memory_order_release);
  }
  // Room for as many links again before the next rebuild.
  size_t size = 64;
  while (size < size_t(children) * 4) size *= 2;
  slot->slots.assign(size, Entry{0, -1});
  slot->used = 0;
  return *slot;
}

bool ChildNameTables::Add(Table& t, uint32_t hash, FileId id) {
  if (!Fits(t)) return false;
  const size_t mask = t.slots.size() - 1;
  size_t i = hash & mask;
  while (t.slots[i].id != -1) {
    if (t.slots[i].id == id && t.slots[i].hash == hash) return true;  // already there
    i = (i + 1) & mask;
  }
  t.slots[i] = Entry{hash, id};
  ++t.used;
  return true;
}

void ChildNameTables::Clear() {
  if (!Any()) return;
  std::unique_lock<std::shared_mutex> hold(lock_);
  tables_.clear();
  count_.store(0, std::memory_order_release);
}

int64_t ChildNameTables::Bytes() const {
  if (!Any()) return 0;
  std::shared_lock<std::shared_mutex> hold(lock_);
  int64_t total = 0;
  for (const auto& [folder, t] : tables_) total += int64_t(sizeof(Table) + t->slots.capacity() * sizeof(Entry)) + 32;
  return total;
}

}  // namespace rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi
