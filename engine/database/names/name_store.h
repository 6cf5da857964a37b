// The name store: every distinct file or folder name (and alias text) kept
// once as UTF-8 with a 24-bit reference count, referred to by an int32 name
// index. Made of three containers: the name array (index -> entry), the text
// feature array (index -> cached TextFeatureMask) and the sorted name index
// (indexes in descending natural order of their names, with holes left by
// batch removals). Two ways of taking references: the bulk pair AddName /
// ReleaseName with a caller-owned NameIndexMap (scans; the sorted index is
// left alone) and the indexed pair FindOrAddName / ReleaseIndexedName (live
// changes; the sorted index is kept in step, freed slots are reused FIFO).
// No lock is taken: callers serialise changes under the engine's write lock;
// readers (FindName, PositionOf, GetTextFeature, entry bytes) run under the
// read lock on many threads.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "engine/foundation/memory/large_array.h"
#include "engine/foundation/memory/memory_pool.h"

namespace rg_Zemlok_ShuJuKu {
class rg_WenJianShuJuKu;
class DatabaseOwner;
}  // namespace rg_Zemlok_ShuJuKu

namespace rg_Zemlok_WenJianMing {

constexpr int32_t kMaxNameBytes = 0x7FFF;
// Largest block of the name pool (PoolBlockPolicy).
constexpr int32_t kNameBlockBytes = 65536;

// UTF-8 bytes (always followed by a NUL byte) and their length.
struct NameView {
  const char* bytes = nullptr;
  int32_t length = 0;
  bool empty() const { return bytes == nullptr || length == 0; }
};

// One stored name: refcount low uint16, high uint8, length uint16, bytes, NUL.
// Accessed through these helpers (the block is packed, 6 + length bytes).
using NameEntry = uint8_t;
inline uint32_t EntryRefCount(const NameEntry* e) {
  uint16_t low;
  std::memcpy(&low, e, 2);
  return uint32_t(low) | (uint32_t(e[2]) << 16);
}
inline void SetEntryRefCount(NameEntry* e, uint32_t count) {
  const uint16_t low = uint16_t(count & 0xFFFF);
  std::memcpy(e, &low, 2);
  e[2] = uint8_t((count >> 16) & 0xFF);
}
inline int32_t EntryLength(const NameEntry* e) {
  uint16_t len;
  std::memcpy(&len, e + 3, 2);
  return len;
}
inline const char* EntryBytes(const NameEntry* e) { return reinterpret_cast<const char*>(e + 5); }
inline NameView EntryView(const NameEntry* e) { return {EntryBytes(e), EntryLength(e)}; }

// Byte-for-byte name -> index map of one bulk pass. Keys point at the bytes
// stored in the entries. Open addressing; no allocation per key once grown.
// A slot is 16 bytes: the key, its index, its length and 16 bits of its
// hash (the rest of the hash is recomputed from the bytes when slots move).
// The block comes zeroed from the system, so a reserve writes nothing.
class NameIndexMap {
 public:
  NameIndexMap() = default;
  NameIndexMap(const NameIndexMap&) = delete;
  NameIndexMap& operator=(const NameIndexMap&) = delete;
  // The index stored for these bytes, or null.
  int32_t* Find(const char* bytes, int32_t length);
  // Inserts or overwrites.
  void Put(const char* bytes, int32_t length, int32_t index);
  // Inserts only when absent; true when inserted.
  bool PutIfAbsent(const char* bytes, int32_t length, int32_t index);
  void Erase(const char* bytes, int32_t length);
  // Room for n keys without growing (a scan that knows its record count
  // spares the growth copies).
  void Reserve(int32_t n);
  int32_t size() const { return size_; }
  void clear();
  // The slot block, for making it resident ahead of a bulk pass.
  void* SlotMemory() const { return slots_.get(); }
  size_t SlotBytes() const { return slotCount_ * sizeof(Slot); }

  // One probe for a find-or-insert: Seek makes room for one more key and
  // gives the index stored for the bytes, or null with at set to the free
  // slot they take; Fill stores the key there (the bytes it points at must
  // equal those sought, and no other call may come between).
  struct Spot {
    size_t at = 0;
    uint32_t hash = 0;
  };
  int32_t* Seek(const char* bytes, int32_t length, Spot* at);
  void Fill(const Spot& at, const char* bytes, int32_t length, int32_t index);
  // The hash a key is placed by: a caller that knows its keys ahead starts
  // loading their home slots (Prefetch) and seeks with the hash made.
  static uint32_t HashOf(const char* bytes, int32_t length) { return Hash(bytes, length); }
  void Prefetch(uint32_t hash) const {
    if (slotCount_ != 0) __builtin_prefetch(&slots_[hash & (slotCount_ - 1)], 1);
  }
  // Seek with hash = HashOf(bytes, length).
  int32_t* SeekHashed(const char* bytes, int32_t length, uint32_t hash, Spot* at);

 private:
  struct Slot {
    const char* bytes;
    int32_t index;
    uint16_t length;
    uint16_t tag;  // the hash's high half
  };
  struct FreeBlock {
    void operator()(Slot* p) const { std::free(p); }
  };
  static uint32_t Hash(const char* bytes, int32_t length);
  static uint16_t Tag(uint32_t hash) { return uint16_t(hash >> 16); }
  int64_t Locate(const char* bytes, int32_t length, uint32_t hash) const;
  void Grow();
  // Moves the entries into a table of slotCount slots (a power of two).
  void Rehash(size_t slotCount);
  std::unique_ptr<Slot[], FreeBlock> slots_;
  size_t slotCount_ = 0;
  int32_t size_ = 0;
};

// Cached TextFeatureMask per name index; 0 = not computed yet.
class rg_WenBenTeZhengShuZu : public zem::LargePageArray<uint64_t> {};

class rg_WenJianMingPaiXuSuoYinShuZu;

// Name index -> entry; an empty slot is null.
class rg_WenJianMingShuZuLei : public zem::LargePageArray<NameEntry*> {
 public:
  NameEntry* Entry(int32_t index) const {
    return index >= 0 && index < count() ? data()[index] : nullptr;
  }
  // Count +/- 1 modulo 2^24; the new 32-bit value, -1 for an empty slot
  // (after the error box).
  int32_t AdjustRefCount(int32_t index, bool increase);
  // New entry at the end with the given count; its feature is set to 0.
  int32_t AppendNewEntry(zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei& pool, rg_WenBenTeZhengShuZu& features, uint32_t refCount,
                         const char* bytes, int32_t length);
  // Appends an existing entry; -1 when the array cannot grow.
  int32_t PushEntry(NameEntry* entry);
  // Frees a count-0 entry that the sorted index holds.
  bool FreeEntry(zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei& pool, int32_t index, rg_WenJianMingPaiXuSuoYinShuZu& sorted,
                 std::deque<int32_t>& freeSlots);
  // The cached mask, computed and stored on first use.
  uint64_t GetTextFeature(rg_WenBenTeZhengShuZu& features, int32_t index) const;
  // Non-empty slots.
  int32_t LiveCount() const { return liveCount_; }
  void AdjustLiveCount(int32_t delta) { liveCount_ += delta; }
  void ResetLiveCount(int32_t n) { liveCount_ = n; }

 private:
  int32_t liveCount_ = 0;
};

// Counts, over every store, the changes that may give a stored slot other
// bytes: an entry freed, a freed slot taken again, the slots renumbered, a
// store cleared or gone. What a reader derived per slot still holds while
// this has not moved and the store only grew.
uint64_t NameSlotRewrites();

// The slots the name and feature arrays keep for n names at the end of a
// bulk pass: n and a little room for live additions (0.4 % and 1024).
inline int32_t BulkPassRoom(int32_t n) { return n + std::min(n / 256, 16384) + 1024; }

// Allocates an entry (6 + length bytes) from the pool; null on failure.
NameEntry* NewNameEntry(zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei& pool, uint32_t refCount, const char* bytes, int32_t length);
inline int32_t EntryBlockSize(int32_t length) { return length + 6; }

// Name indexes in descending natural order of their names; -1 = hole.
class rg_WenJianMingPaiXuSuoYinShuZu {
 public:
  // With the store's feature array and pool, Rebuild also trims them.
  explicit rg_WenJianMingPaiXuSuoYinShuZu(rg_WenJianMingShuZuLei* names, rg_WenBenTeZhengShuZu* features = nullptr,
                                          zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei* pool = nullptr)
      : names_(names), features_(features), pool_(pool) {}
  rg_WenJianMingPaiXuSuoYinShuZu(const rg_WenJianMingPaiXuSuoYinShuZu&) = delete;
  rg_WenJianMingPaiXuSuoYinShuZu& operator=(const rg_WenJianMingPaiXuSuoYinShuZu&) = delete;

  // All stored names (sorted when asked). The end of a bulk pass: the name
  // and feature arrays give back their growth slack beyond a little room,
  // the pool the pages past each block's last entry.
  void Rebuild(bool sort);
  int32_t FindName(NameView view) const;
  int32_t FindInsertPos(NameView view) const;
  bool Insert(int32_t index);
  bool Remove(int32_t index);
  int32_t PositionOf(int32_t index) const;
  int32_t RemoveNames(const std::vector<int32_t>& indexes, zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei& pool, std::deque<int32_t>& freeSlots);
  int32_t RemoveAtPositions(const std::vector<int32_t>& positions, zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei& pool,
                            std::deque<int32_t>& freeSlots);
  void CompactHoles();

  int32_t count() const { return positions_.count(); }
  int32_t HoleCount() const { return holeCount_; }
  int32_t At(int32_t position) const { return positions_[position]; }
  zem::LargePageArray<int32_t>& Positions() { return positions_; }
  const zem::LargePageArray<int32_t>& Positions() const { return positions_; }
  void SetHoleCount(int32_t n) { holeCount_ = n; }
  int32_t SearchDirection() const { return direction_; }

 private:
  bool NeedsCompaction() const;
  zem::LargePageArray<int32_t> positions_;
  int32_t holeCount_ = 0;
  rg_WenJianMingShuZuLei* names_;
  rg_WenBenTeZhengShuZu* features_;
  zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei* pool_;
  int32_t direction_ = 0;
};

// The name store.
class rg_WenJianMingGeJiLei {
 public:
  rg_WenJianMingGeJiLei();
  rg_WenJianMingGeJiLei(const rg_WenJianMingGeJiLei&) = delete;
  rg_WenJianMingGeJiLei& operator=(const rg_WenJianMingGeJiLei&) = delete;
  ~rg_WenJianMingGeJiLei();

  // Set by the database: the owner engine (for the write check) and the database.
  void SetReferences(const rg_Zemlok_ShuJuKu::DatabaseOwner* const* owner, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* db) {
    owner_ = owner;
    database_ = db;
  }

  void Clear();
  int32_t AddName(NameIndexMap& map, NameView view);
  // The map hash AddName places a view by (its bytes up to the first NUL).
  static uint32_t NameHash(NameView view);
  // AddName with hash = NameHash(view), made ahead.
  int32_t AddName(NameIndexMap& map, NameView view, uint32_t hash);
  int32_t ReleaseName(int32_t index, NameIndexMap& map);
  int32_t FindOrAddName(NameView view);
  int32_t ReleaseIndexedName(int32_t index);
  int32_t ReleaseIndexedNames(const std::vector<int32_t>& indexes);
  // Slots into sorted order, empty slots dropped; mapping[old] = new slot or
  // -1. False when the store was in that order already (mapping the identity,
  // nothing changed).
  bool RenumberSorted(std::vector<int32_t>& mapping);
  static bool PoolBlockPolicy(const void* store, int32_t size, int32_t* slotSize, int32_t* slotCount);

  // Readers.
  int32_t count() const { return names_.count(); }
  NameEntry* Entry(int32_t index) const { return names_.Entry(index); }
  NameView View(int32_t index) const {
    const NameEntry* e = names_.Entry(index);
    return e ? EntryView(e) : NameView{};
  }
  uint64_t GetTextFeature(int32_t index) const { return names_.GetTextFeature(features_, index); }
  // True when every stored entry is in the sorted index (so FindName == -1
  // proves a name is stored nowhere).
  bool SortedIndexComplete() const {
    return sorted_.count() - sorted_.HoleCount() == names_.LiveCount();
  }

  rg_WenJianMingShuZuLei& Names() { return names_; }
  const rg_WenJianMingShuZuLei& Names() const { return names_; }
  rg_WenBenTeZhengShuZu& Features() const { return features_; }
  rg_WenJianMingPaiXuSuoYinShuZu& Sorted() { return sorted_; }
  const rg_WenJianMingPaiXuSuoYinShuZu& Sorted() const { return sorted_; }
  zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei& Pool() { return pool_; }
  const zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei& Pool() const { return pool_; }
  std::deque<int32_t>& FreeSlots() { return freeSlots_; }

  // Loading support: appends an empty slot (queued for reuse, feature 0).
  bool AppendEmptySlot();
  // Room for n slots in the name and feature arrays.
  bool ReserveSlots(int32_t n);

 private:
  const rg_Zemlok_ShuJuKu::DatabaseOwner* const* owner_ = nullptr;
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* database_ = nullptr;
  rg_WenJianMingShuZuLei names_;
  mutable rg_WenBenTeZhengShuZu features_;  // the cache is filled by readers
  rg_WenJianMingPaiXuSuoYinShuZu sorted_;
  zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei pool_;
  std::deque<int32_t> freeSlots_;
  // FindOrAddName is making an entry: a block it needs is one page, since
  // after a bulk pass's trim each size would otherwise take 64 KiB for the
  // first live name of its length.
  bool liveEntry_ = false;
};

// Natural order of UTF-8 names (-1, 0, 1): digit runs by value, other bytes
// unsigned, case-sensitive.
int NaturalCompareUtf8(const char* a, const char* b);

}  // namespace rg_Zemlok_WenJianMing
