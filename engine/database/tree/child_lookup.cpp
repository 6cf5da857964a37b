// Storage of the large folders' name tables (see child_lookup.h); the child
// index builds, feeds and queries them.
#include "engine/database/tree/child_lookup.h"

#include <mutex>

namespace rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi {

uint32_t ChildNameTables::HashName(const char* bytes, int32_t length) {
  uint32_t h = 2166136261u;
  for (int32_t i = 0; i < length; ++i) {
    uint8_t b = uint8_t(bytes[i]);
    // Only A-Z folds, so "Data" and "DATA" share a hash, while the bytes of multi-byte UTF-8
    // characters go in unchanged.
    if (b >= 'A' && b <= 'Z') b = uint8_t(b + 32);
    h = (h ^ b) * 16777619u;
  }
  // Spread the low bits, which pick the slot.
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

namespace {
// The multiplier is odd, so folder ids that differ modulo the slot count start at different slots.
size_t SlotOf(FileId folder, size_t mask) { return (uint32_t(folder) * 2654435761u) & mask; }
}  // namespace

const ChildNameTables::Table* ChildNameTables::Find(FileId folder) const {
  const Map* m = map_.load(std::memory_order_acquire);
  if (!m) return nullptr;
  const size_t mask = m->slots.size() - 1;
  // The probe ends because Publish keeps the map at most half full, so it always meets an empty
  // slot.
  for (size_t i = SlotOf(folder, mask);; i = (i + 1) & mask) {
    const FileId f = m->slots[i].folder.load(std::memory_order_acquire);
    if (f == folder) return m->slots[i].table.load(std::memory_order_acquire);
    if (f == -1) return nullptr;
  }
}

void ChildNameTables::Reset(Table& t, int32_t children) {
  // Half full at most, so half as many links again fit before the next
  // refill.
  size_t size = 8;
  while (size < size_t(children) * 2) size *= 2;
  // Five children give 16 slots, which Fits lets fill to 12 entries; no children still gives 8, so
  // the mask stays valid.
  t.slots.assign(size, Entry{0, -1, -1});
  t.used = 0;
}

void ChildNameTables::Publish(FileId folder, std::unique_ptr<Table> table) {
  const Map* current = map_.load(std::memory_order_relaxed);
  Map* m = const_cast<Map*>(current);
  // 64 slots take 32 folders; for the 33rd, (32 + 1) * 2 = 66 exceeds 64 and a map of 128 slots is
  // built.
  if (!m || (m->used + 1) * 2 > m->slots.size()) {
    auto grown = std::make_unique<Map>(m ? m->slots.size() * 2 : 64);
    const size_t mask = grown->slots.size() - 1;
    for (size_t k = 0; m && k < m->slots.size(); ++k) {
      const FileId f = m->slots[k].folder.load(std::memory_order_relaxed);
      if (f == -1) continue;
      size_t i = SlotOf(f, mask);
      while (grown->slots[i].folder.load(std::memory_order_relaxed) != -1) i = (i + 1) & mask;
      grown->slots[i].table.store(m->slots[k].table.load(std::memory_order_relaxed), std::memory_order_relaxed);
      grown->slots[i].folder.store(f, std::memory_order_relaxed);
    }
    grown->used = m ? m->used : 0;
    m = grown.get();
    // The replaced map stays in maps_, because a reader that loaded its pointer earlier may still
    // be probing it without a lock.
    maps_.push_back(std::move(grown));
    // Filled before it is published.
    map_.store(m, std::memory_order_release);
  }
  const size_t mask = m->slots.size() - 1;
  size_t i = SlotOf(folder, mask);
  while (m->slots[i].folder.load(std::memory_order_relaxed) != -1) i = (i + 1) & mask;
  // Table first, key second: a reader that sees the key also sees the table. One that comes in
  // between finds the slot empty and falls back to the chain walk.
  m->slots[i].table.store(table.get(), std::memory_order_release);
  m->slots[i].folder.store(folder, std::memory_order_release);
  ++m->used;
  owned_.push_back(std::move(table));
  count_.fetch_add(1, std::memory_order_release);
}

bool ChildNameTables::Add(Table& t, uint32_t hash, FileId id, int32_t nameIndex) {
  // Refusing here keeps a quarter of the slots empty, which is what ends the loop below and the
  // one in Probe.
  if (!Fits(t)) return false;
  const size_t mask = t.slots.size() - 1;
  size_t i = hash & mask;
  while (t.slots[i].id != -1) {
    if (t.slots[i].id == id && t.slots[i].hash == hash) {  // already there
      t.slots[i].nameIndex = nameIndex;
      return true;
    }
    i = (i + 1) & mask;
  }
  // A renamed child gets a second entry under its new hash; the old one stays until the next
  // refill and fails the check against the row.
  t.slots[i] = Entry{hash, id, nameIndex};
  ++t.used;
  return true;
}

void ChildNameTables::Clear() {
  if (!Any()) return;
  std::lock_guard<std::mutex> hold(mutex_);
  // Find takes no lock, so no reader may be active while the maps and tables are freed.
  map_.store(nullptr, std::memory_order_release);
  maps_.clear();
  owned_.clear();
  count_.store(0, std::memory_order_release);
}

int64_t ChildNameTables::Bytes() const {
  if (!Any()) return 0;
  std::lock_guard<std::mutex> hold(mutex_);
  int64_t total = 0;
  for (const auto& t : owned_) total += int64_t(sizeof(Table) + t->slots.capacity() * sizeof(Entry));
  for (const auto& m : maps_) total += int64_t(sizeof(Map) + m->slots.capacity() * sizeof(Slot));
  return total;
}

}  // namespace rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi
