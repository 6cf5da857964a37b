// The scans' map of 64-bit file references (or other 64-bit keys) to row
// ids: open addressing with linear probing in one zeroed block, so a drive
// of a million records costs no allocation per key (a node-based map spent
// most of a scan's row-adding time in the allocator). The home slot keeps
// the low 32 bits of the key in order (bits 32-47 only shift it; the top 16,
// a file reference's sequence number, are left out, or the references of
// reused records would scatter): keys that arrive in record order land side
// by side, where a scattering hash
// made every insert and every growth a cache and TLB miss. The block comes
// zeroed from the system, so pages of a generous reserve that no key reaches
// are never touched (first touches of fresh pages are the dominant cost of
// a large scan under Wine). Meant for dense keys (record numbers, name
// indexes); keys spaced by large powers of two would share home slots.
// Not thread-safe.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/foundation/types.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

class ReferenceMap {
 public:
  ReferenceMap() = default;
  ReferenceMap(const ReferenceMap&) = delete;
  ReferenceMap& operator=(const ReferenceMap&) = delete;

  // The id stored for key, or null.
  const zem::FileId* Find(uint64_t key) const {
    if (size_ == 0) return nullptr;
    const Slot& s = slots_[Locate(key)];
    return s.used ? &s.id : nullptr;
  }
  bool Contains(uint64_t key) const { return Find(key) != nullptr; }
  // Inserts when absent (true); a present key keeps its id (false). False
  // also when the map cannot grow.
  bool Emplace(uint64_t key, zem::FileId id) {
    if ((size_ + 1) * 2 > count_ && !Rehash(count_ == 0 ? 1024 : count_ * 2)) return false;
    Slot& s = slots_[Locate(key)];
    if (s.used) return false;
    s = Slot{key, id, 1};
    ++size_;
    return true;
  }
  // Inserts or overwrites.
  void Put(uint64_t key, zem::FileId id) {
    if (!Emplace(key, id) && count_ > 0) {
      Slot& s = slots_[Locate(key)];
      if (s.used) s.id = id;
    }
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The block of the first `slots` slots (the home slots of keys 0..slots-1
  // with no bits above 31), for making it resident ahead of a bulk pass.
  void* SlotMemory() const { return slots_.get(); }
  size_t SlotBytes(size_t slots) const { return std::min(slots, count_) * sizeof(Slot); }
  // Empties the map and gives its memory back.
  void clear() {
    slots_.reset();
    count_ = size_ = 0;
  }
  // Room for n keys without growing.
  void reserve(size_t n) {
    size_t want = 16;
    while (want < n * 2) want *= 2;
    if (want > count_) Rehash(want);
  }

 private:
  struct Slot {
    uint64_t key;
    zem::FileId id;
    int32_t used;
  };
  struct Free {
    void operator()(Slot* p) const { std::free(p); }
  };
  static size_t Home(uint64_t key, size_t mask) {
    return static_cast<size_t>(uint32_t(key) + uint32_t((key >> 32) & 0xFFFF) * 0x9E3779B1u) & mask;
  }
  // The slot holding key, or the empty slot where it would go.
  size_t Locate(uint64_t key) const {
    const size_t mask = count_ - 1;
    size_t i = Home(key, mask);
    while (slots_[i].used && slots_[i].key != key) i = (i + 1) & mask;
    return i;
  }
  bool Rehash(size_t count) {
    std::unique_ptr<Slot[], Free> fresh(static_cast<Slot*>(std::calloc(count, sizeof(Slot))));
    if (!fresh) return false;
    std::unique_ptr<Slot[], Free> old = std::move(slots_);
    const size_t oldCount = count_;
    slots_ = std::move(fresh);
    count_ = count;
    for (size_t i = 0; i < oldCount; ++i)
      if (old[i].used) slots_[Locate(old[i].key)] = old[i];
    return true;
  }
  std::unique_ptr<Slot[], Free> slots_;
  size_t count_ = 0;  // slots, a power of two (or 0)
  size_t size_ = 0;
};

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
