// Name array, sorted name index and the name store built on them. Entries are
// pool blocks of 6 + length bytes; the sorted index is a positions array in
// descending natural order with holes from batch removals, compacted when
// holes exceed 10 % at the next single insertion or removal.
#include "engine/database/names/name_store.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string>

#include "engine/database/database_owner.h"
#include "engine/database/rows/db_support.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/threads/processor_count.h"

#ifdef ZEM_DB_HAVE_TBB

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_sort.h>
#endif

namespace rg_Zemlok_WenJianMing {

using SlotPool = zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei;

namespace {
// Inlined length scan (msvcrt's strnlen is a call per name).
using zem::db::SameBytes;
inline int32_t LengthUpToNul(const char* bytes, int32_t max) {
  int32_t n = 0;
  while (n < max && bytes[n] != 0) ++n;
  return n;
}
}  // namespace

// ---------------------------------------------------------------- natural order

int NaturalCompareUtf8(const char* a, const char* b) {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  const auto* p = reinterpret_cast<const uint8_t*>(a);
  const auto* q = reinterpret_cast<const uint8_t*>(b);
  auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  for (;;) {
    if (digit(*p) && digit(*q)) {
      const uint8_t* ps = p;
      const uint8_t* qs = q;
      while (*p == '0') ++p;
      while (*q == '0') ++q;
      const uint8_t* pd = p;
      const uint8_t* qd = q;
      while (digit(*p)) ++p;
      while (digit(*q)) ++q;
      const ptrdiff_t pn = p - pd, qn = q - qd;
      if (pn != qn) return pn < qn ? -1 : 1;
      for (ptrdiff_t i = 0; i < pn; ++i)
        if (pd[i] != qd[i]) return pd[i] < qd[i] ? -1 : 1;
      const ptrdiff_t pt = p - ps, qt = q - qs;
      if (pt != qt) return pt < qt ? -1 : 1;
      continue;
    }
    if (*p != *q) return *p < *q ? -1 : 1;  // also: the text that ends first is smaller
    if (*p == 0) return 0;
    ++p;
    ++q;
  }
}

// ---------------------------------------------------------------- NameIndexMap

uint32_t NameIndexMap::Hash(const char* bytes, int32_t length) {
  uint32_t h = 2166136261u;
  for (int32_t i = 0; i < length; ++i) h = (h ^ uint8_t(bytes[i])) * 16777619u;
  // Final mix so the low bits (the home slot) depend on every byte.
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

int64_t NameIndexMap::Locate(const char* bytes, int32_t length, uint32_t hash) const {
  const size_t mask = slotCount_ - 1;
  const uint16_t tag = Tag(hash);
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.bytes == nullptr) return -int64_t(i) - 1;
    if (s.tag == tag && s.length == length && SameBytes(s.bytes, bytes, length)) return int64_t(i);
  }
}

void NameIndexMap::Rehash(size_t slotCount) {
  std::unique_ptr<Slot[], FreeBlock> fresh(static_cast<Slot*>(std::calloc(slotCount, sizeof(Slot))));
  if (!fresh) throw std::bad_alloc();
  std::unique_ptr<Slot[], FreeBlock> old = std::move(slots_);
  const size_t oldCount = slotCount_;
  slots_ = std::move(fresh);
  slotCount_ = slotCount;
  const size_t mask = slotCount - 1;
  for (size_t k = 0; k < oldCount; ++k) {
    const Slot& s = old[k];
    if (s.bytes == nullptr) continue;
    size_t i = Hash(s.bytes, s.length) & mask;
    while (slots_[i].bytes != nullptr) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void NameIndexMap::Grow() { Rehash(slotCount_ == 0 ? 1024 : slotCount_ * 2); }

void NameIndexMap::Reserve(int32_t n) {
  size_t want = slotCount_ == 0 ? 1024 : slotCount_;
  while (int64_t(want) * 3 < (int64_t(n) + 1) * 4) want *= 2;
  if (want != slotCount_) Rehash(want);
}

int32_t* NameIndexMap::Find(const char* bytes, int32_t length) {
  if (size_ == 0) return nullptr;
  const int64_t at = Locate(bytes, length, Hash(bytes, length));
  return at >= 0 ? &slots_[size_t(at)].index : nullptr;
}

int32_t* NameIndexMap::Seek(const char* bytes, int32_t length, Spot* spot) {
  return SeekHashed(bytes, length, Hash(bytes, length), spot);
}

int32_t* NameIndexMap::SeekHashed(const char* bytes, int32_t length, uint32_t hash, Spot* spot) {
  if ((int64_t(size_) + 1) * 4 > int64_t(slotCount_) * 3) Grow();
  spot->hash = hash;
  const int64_t at = Locate(bytes, length, spot->hash);
  if (at >= 0) return &slots_[size_t(at)].index;
  spot->at = size_t(-at - 1);
  return nullptr;
}

void NameIndexMap::Fill(const Spot& spot, const char* bytes, int32_t length, int32_t index) {
  slots_[spot.at] = Slot{bytes, index, uint16_t(length), Tag(spot.hash)};
  ++size_;
}

bool NameIndexMap::PutIfAbsent(const char* bytes, int32_t length, int32_t index) {
  Spot spot;
  if (Seek(bytes, length, &spot)) return false;
  Fill(spot, bytes, length, index);
  return true;
}

void NameIndexMap::Put(const char* bytes, int32_t length, int32_t index) {
  Spot spot;
  if (int32_t* found = Seek(bytes, length, &spot)) *found = index;
  else Fill(spot, bytes, length, index);
}

void NameIndexMap::Erase(const char* bytes, int32_t length) {
  if (size_ == 0) return;
  int64_t at = Locate(bytes, length, Hash(bytes, length));
  if (at < 0) return;
  // Backward-shift deletion keeps every probe chain unbroken.
  const size_t mask = slotCount_ - 1;
  size_t hole = size_t(at);
  for (size_t i = (hole + 1) & mask; slots_[i].bytes != nullptr; i = (i + 1) & mask) {
    const size_t home = Hash(slots_[i].bytes, slots_[i].length) & mask;
    const bool movable = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
    if (movable) {
      slots_[hole] = slots_[i];
      hole = i;
    }
  }
  slots_[hole] = Slot{nullptr, 0, 0, 0};
  --size_;
}

void NameIndexMap::clear() {
  slots_.reset();
  slotCount_ = 0;
  size_ = 0;
}

// ---------------------------------------------------------------- name array

NameEntry* NewNameEntry(SlotPool& pool, uint32_t refCount, const char* bytes, int32_t length) {
  // A slack that admits only the entry's own slot size: with 2.0 a fill put
  // short names into the free slots of longer ones (2-5 bytes a row more).
  const int32_t need = EntryBlockSize(length);
  const double ownSlot = (double(need) + 0.5) / double(need);
  auto* e = static_cast<NameEntry*>(pool.Alloc(L"文件名索引.添加文件名", need, 0, ownSlot));
  if (!e) return nullptr;
  SetEntryRefCount(e, refCount);
  const uint16_t len = uint16_t(length);
  std::memcpy(e + 3, &len, 2);
  zem::db::CopyBytes(reinterpret_cast<char*>(e + 5), bytes, size_t(length > 0 ? length : 0));
  e[5 + length] = 0;
  return e;
}

static void FreeNameEntry(SlotPool& pool, NameEntry* e) { pool.Free(e); }

namespace {
std::atomic<uint64_t> gSlotRewrites{0};
void NoteSlotRewrite() { gSlotRewrites.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

uint64_t NameSlotRewrites() { return gSlotRewrites.load(std::memory_order_relaxed); }

int32_t rg_WenJianMingShuZuLei::AdjustRefCount(int32_t index, bool increase) {
  NameEntry* e = Entry(index);
  if (!e) {
    zem::db::ShowErrorOfferUpdate(L"不对劲啊", L"rg_WenJianMingShuZuLei::AdjustRefCount");
    return -1;
  }
  const int32_t count = int32_t(EntryRefCount(e)) + (increase ? 1 : -1);
  SetEntryRefCount(e, uint32_t(count) & 0xFFFFFF);
  return count;
}

int32_t rg_WenJianMingShuZuLei::PushEntry(NameEntry* entry) {
  if (Push(entry) < 0) return -1;
  if (entry) ++liveCount_;
  return count() - 1;
}

int32_t rg_WenJianMingShuZuLei::AppendNewEntry(SlotPool& pool, rg_WenBenTeZhengShuZu& features, uint32_t refCount,
                                               const char* bytes, int32_t length) {
  NameEntry* e = NewNameEntry(pool, refCount, bytes, length);
  if (!e) return -1;
  const int32_t index = PushEntry(e);
  if (index < 0) {
    // The array cannot grow: the entry goes back, the caller sees a failure.
    FreeNameEntry(pool, e);
    return -1;
  }
  if (features.count() > index) {
    features[index] = 0;
  } else if (features.Push(0) < 0) {
    // Features stay shorter; GetTextFeature computes without storing.
  }
  return index;
}

bool rg_WenJianMingShuZuLei::FreeEntry(SlotPool& pool, int32_t index, rg_WenJianMingPaiXuSuoYinShuZu& sorted,
                                       std::deque<int32_t>& freeSlots) {
  NameEntry* e = Entry(index);
  if (!e || EntryRefCount(e) != 0) return false;
  if (!sorted.Remove(index)) return false;
  NoteSlotRewrite();
  FreeNameEntry(pool, e);
  data()[index] = nullptr;
  --liveCount_;
  freeSlots.push_back(index);
  return true;
}

uint64_t rg_WenJianMingShuZuLei::GetTextFeature(rg_WenBenTeZhengShuZu& features, int32_t index) const {
  if (index < 0) return 0;
  const NameEntry* e = Entry(index);
  if (index >= features.count()) return e ? zem::db::ComputeNameFeatureMask(EntryBytes(e)) : 0;
  const uint64_t stored = features[index];
  if (stored != 0 || !e) return stored;
  // Every reader computes the same value: one aligned 64-bit store, no lock.
  const uint64_t mask = zem::db::ComputeNameFeatureMask(EntryBytes(e));
  reinterpret_cast<std::atomic<uint64_t>*>(&features[index])->store(mask, std::memory_order_relaxed);
  return mask;
}

// ---------------------------------------------------------------- sorted index

namespace {
// The binary search of the sorted index: comparator gives 2 for a hole.
template <class Cmp>
int32_t SearchPositions(int32_t count, int direction, Cmp cmp, int32_t* insertPos) {
  int32_t lo = 0, hi = count - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int r = cmp(mid);
    if (r == 2) {
      int32_t m = mid + 1;
      while (m <= hi && (r = cmp(m)) == 2) ++m;
      if (m > hi) {
        hi = mid - 1;
        continue;
      }
      mid = m;
    }
    if (r == 0) {
      if (insertPos) *insertPos = mid;
      return mid;
    }
    if ((r == 1) == (direction == 0)) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  if (insertPos) *insertPos = lo;
  return -1;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

const wchar_t kFnFindName[] = L"{0A87D529-3344-4E95-ABDF-F6182178F64D}";

bool rg_WenJianMingPaiXuSuoYinShuZu::NeedsCompaction() const {
  return holeCount_ > 0 && positions_.count() > 0 &&
         double(holeCount_) / double(positions_.count()) * 100.0 > 10.0;
}

int32_t rg_WenJianMingPaiXuSuoYinShuZu::FindName(NameView view) const {
  ZEM_FUNCTION_TAG(kFnFindName);
  if (positions_.count() == 0 || !view.bytes) return -1;
  auto cmp = [&](int32_t pos) -> int {
    const int32_t index = positions_[pos];
    if (index < 0) return 2;
    const NameEntry* e = names_->Entry(index);
    if (!e) {
      // A broken invariant, treated like a hole; noted for a crash report.
      if (auto* info = ZEM_FRAME_INFO()) {
        info->SetInt(L"文件名索引", index);
        info->SetInt(L"成员数", positions_.count());
        info->SetBool(L"索引有效", index < names_->count());
        info->SetInt64(L"文件名指针", 0);
        info->SetText(L"查找文件名", zem::db::Utf8ToText(view.bytes, view.length));
      }
      return 2;
    }
    return Sign(NaturalCompareUtf8(EntryBytes(e), view.bytes));
  };
  return SearchPositions(positions_.count(), direction_, cmp, nullptr);
}

int32_t rg_WenJianMingPaiXuSuoYinShuZu::FindInsertPos(NameView view) const {
  if (positions_.count() == 0) return 0;
  auto cmp = [&](int32_t pos) -> int {
    const int32_t index = positions_[pos];
    const NameEntry* e = index >= 0 ? names_->Entry(index) : nullptr;
    if (!e) return 2;
    return Sign(NaturalCompareUtf8(EntryBytes(e), view.bytes));
  };
  int32_t insertPos = 0;
  const int32_t found = SearchPositions(positions_.count(), direction_, cmp, &insertPos);
  if (found >= 0) {
    zem::db::ShowErrorOfferUpdate(L"我擦,咋会有能找到的?", L"rg_WenJianMingPaiXuSuoYinShuZu::FindInsertPos");
    return found;
  }
  return insertPos;
}

bool rg_WenJianMingPaiXuSuoYinShuZu::Insert(int32_t index) {
  ZEM_FUNCTION_TAG(L"{8BE978FD-F8A9-44F2-9ED2-9B868B557E29}");
  if (NeedsCompaction()) CompactHoles();
  const NameEntry* e = names_->Entry(index);
  if (!e) return false;
  const NameView view = EntryView(e);
  const int32_t pos = FindInsertPos(view);
  if (pos >= 0 && pos < positions_.count() && positions_[pos] >= 0) {
    const NameEntry* at = names_->Entry(positions_[pos]);
    if (at && NaturalCompareUtf8(EntryBytes(at), view.bytes) == 0) return true;
  }
  if (pos < 0 || !positions_.Insert(pos, index)) {
    zem::db::ShowErrorOfferUpdate(L"插入失败!插入位置:" + std::to_wstring(pos),
                                  L"rg_WenJianMingPaiXuSuoYinShuZu::Insert");
    return false;
  }
  return true;
}

bool rg_WenJianMingPaiXuSuoYinShuZu::Remove(int32_t index) {
  ZEM_FUNCTION_TAG(L"{AD4C27C4-F48E-4A5B-9CCD-4ACC5C0474E6}");
  if (NeedsCompaction()) CompactHoles();
  const int32_t p = PositionOf(index);
  if (p < 0) return false;
  positions_.RemoveAt(p);
  return true;
}

int32_t rg_WenJianMingPaiXuSuoYinShuZu::PositionOf(int32_t index) const {
  const NameEntry* e = names_->Entry(index);
  if (!e) return -1;
  const int32_t p = FindName(EntryView(e));
  if (p < 0) return -1;
  if (positions_[p] == index) return p;
  const char* name = EntryBytes(e);
  auto differs = [&](int32_t at) {
    const NameEntry* o = names_->Entry(at);
    return !o || NaturalCompareUtf8(EntryBytes(o), name) != 0;
  };
  for (int32_t i = p + 1; i < positions_.count(); ++i) {
    const int32_t at = positions_[i];
    if (at < 0) continue;
    if (at == index) return i;
    if (differs(at)) break;
  }
  for (int32_t i = p - 1; i >= 0; --i) {
    const int32_t at = positions_[i];
    if (at < 0) continue;
    if (at == index) return i;
    if (differs(at)) break;
  }
  return -1;
}

int32_t rg_WenJianMingPaiXuSuoYinShuZu::RemoveNames(const std::vector<int32_t>& indexes, SlotPool& pool,
                                                     std::deque<int32_t>& freeSlots) {
  ZEM_FUNCTION_TAG(L"{A93D50FB-6943-4ED9-B74B-14081E6D3533}");
  std::vector<int32_t> positions;
  positions.reserve(std::min<size_t>(indexes.size(), size_t(positions_.count())));
  for (int32_t index : indexes) {
    const int32_t p = PositionOf(index);
    if (p >= 0) positions.push_back(p);
  }
  return RemoveAtPositions(positions, pool, freeSlots);
}

int32_t rg_WenJianMingPaiXuSuoYinShuZu::RemoveAtPositions(const std::vector<int32_t>& list, SlotPool& pool,
                                                          std::deque<int32_t>& freeSlots) {
  if (!list.empty()) NoteSlotRewrite();
  int32_t freed = 0;
  for (int32_t pos : list) {
    if (pos < 0 || pos >= positions_.count()) continue;
    const int32_t index = positions_[pos];
    if (index < 0) continue;  // already a hole: counted once only
    positions_[pos] = -1;
    if (NameEntry* e = names_->Entry(index)) {
      FreeNameEntry(pool, e);
      names_->data()[index] = nullptr;
      names_->AdjustLiveCount(-1);
    }
    freeSlots.push_back(index);
    ++freed;
  }
  holeCount_ += freed;
  return freed;
}

void rg_WenJianMingPaiXuSuoYinShuZu::CompactHoles() {
  if (holeCount_ < 1) return;
  int32_t out = 0;
  for (int32_t i = 0; i < positions_.count(); ++i)
    if (positions_[i] >= 0) positions_[out++] = positions_[i];
  positions_.SetCount(out);
  holeCount_ = 0;
}

void rg_WenJianMingPaiXuSuoYinShuZu::Rebuild(bool sort) {
  // Room for a few live additions past the bulk pass; a failed trim keeps the array.
  const int32_t room = BulkPassRoom(names_->count());
  names_->ShrinkTo(room);
  if (features_) features_->ShrinkTo(room);
  if (pool_) pool_->TrimFreeTails();
  positions_.SetCount(0);
  holeCount_ = 0;
  if (positions_.capacity() == 0 && names_->count() > 0) positions_.EnsureCapacity(names_->count());
  for (int32_t i = 0; i < names_->count(); ++i)
    if (names_->data()[i]) positions_.Push(i);
  if (sort && positions_.count() > 0) {
    NameEntry* const* names = names_->data();
    auto before = [names](int32_t a, int32_t b) {
      return NaturalCompareUtf8(EntryBytes(names[a]), EntryBytes(names[b])) > 0;
    };
#ifdef ZEM_DB_HAVE_TBB
    const unsigned processors = unsigned(zem::LogicalProcessorCount());
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, std::max(1u, processors / 2));
    tbb::parallel_sort(positions_.data(), positions_.data() + positions_.count(), before);
#else
    std::sort(positions_.data(), positions_.data() + positions_.count(), before);
#endif
  }
  direction_ = 0;
}

// ---------------------------------------------------------------- name store

rg_WenJianMingGeJiLei::rg_WenJianMingGeJiLei()
    : sorted_(&names_, &features_, &pool_) {
  pool_.BindBlockPolicy(&rg_WenJianMingGeJiLei::PoolBlockPolicy, this);
}

rg_WenJianMingGeJiLei::~rg_WenJianMingGeJiLei() {
  pool_.BindBlockPolicy(nullptr, nullptr);
  NoteSlotRewrite();
  // Entries live in the pool (or the heap for long names): hand them back.
  for (int32_t i = 0; i < names_.count(); ++i)
    if (NameEntry* e = names_.data()[i]) FreeNameEntry(pool_, e);
  pool_.Clear();
}

bool rg_WenJianMingGeJiLei::PoolBlockPolicy(const void* store, int32_t size, int32_t* slotSize,
                                            int32_t* slotCount) {
  if (size < 1 || size > 128) return false;
  if (store && static_cast<const rg_WenJianMingGeJiLei*>(store)->liveEntry_) {
    *slotSize = size;
    *slotCount = 1;  // the pages round it up to one page of slots
    return true;
  }
  // Every size has blocks of its own (no byte of rounding per entry), so a
  // block is at most 64 KiB: the room left in the newest block of each size
  // stays small, and the rebuild at the end of a bulk pass trims it.
  *slotSize = size;
  const int32_t most = size <= 30 ? 50000 : size <= 64 ? 20000 : size <= 80 ? 15000 : 10000;
  *slotCount = std::min(most, kNameBlockBytes / size);
  return true;
}

void rg_WenJianMingGeJiLei::Clear() {
  ZEM_FUNCTION_TAG(L"{2BD58D4E-8176-45E1-B52A-5E9F69664B70}");
  const rg_Zemlok_ShuJuKu::DatabaseOwner* owner = owner_ ? *owner_ : nullptr;
  if (owner && owner->WriteDepth() < 1) {
    zem::db::ShowErrorOfferUpdate(L"当前线程未拥有写入权限!", L"rg_WenJianMingGeJiLei::Clear");
    if (rg_Zemlok_ShuJuKu::GetUnlockedWritePolicy() == rg_Zemlok_ShuJuKu::UnlockedWritePolicy::kRefuse) return;
  }
  NoteSlotRewrite();
  for (int32_t i = 0; i < names_.count(); ++i)
    if (NameEntry* e = names_.data()[i]) FreeNameEntry(pool_, e);
  names_.SetCount(0);
  names_.ResetLiveCount(0);
  features_.SetCount(0);
  sorted_.Positions().Release();
  sorted_.SetHoleCount(0);
  freeSlots_.clear();
}

uint32_t rg_WenJianMingGeJiLei::NameHash(NameView view) {
  if (view.length > kMaxNameBytes || !view.bytes) return 0;
  return NameIndexMap::HashOf(view.bytes, LengthUpToNul(view.bytes, view.length));
}

int32_t rg_WenJianMingGeJiLei::AddName(NameIndexMap& map, NameView view) {
  return AddName(map, view, NameHash(view));
}

int32_t rg_WenJianMingGeJiLei::AddName(NameIndexMap& map, NameView view, uint32_t hash) {
  ZEM_FUNCTION_TAG(L"{151166E0-9684-4630-BFAF-75F6B79A903C}");
  if (view.length > kMaxNameBytes || !view.bytes) return -1;
  const int32_t length = LengthUpToNul(view.bytes, view.length);
  NameIndexMap::Spot spot;
  const int32_t* found = map.SeekHashed(view.bytes, length, hash, &spot);  // one probe finds or places the key
  if (found && *found != -1) {
    names_.AdjustRefCount(*found, true);
    return *found;
  }
  const bool staleKey = found != nullptr;  // a key left with index -1 keeps its map entry
  const int32_t index = names_.AppendNewEntry(pool_, features_, 1, view.bytes, length);
  if (index < 0) {
    zem::db::ShowErrorOfferUpdate(L"不对呢~~{6F1C2A90-3B7E-4D15-A2C8-91E0B5D4F7A3}", L"rg_WenJianMingGeJiLei::AddName");
    return -1;
  }
  if (!staleKey) map.Fill(spot, EntryBytes(names_.Entry(index)), length, index);
  return index;
}

int32_t rg_WenJianMingGeJiLei::ReleaseName(int32_t index, NameIndexMap& map) {
  ZEM_FUNCTION_TAG(L"{5DA949E2-C9E8-4FB5-BCBC-22E020D7BB75}");
  const int32_t r = names_.AdjustRefCount(index, false);
  if (r != 0) return r;
  NameEntry* e = names_.Entry(index);
  map.Erase(EntryBytes(e), EntryLength(e));
  if (names_.FreeEntry(pool_, index, sorted_, freeSlots_)) return 0;
  // Still stored with count 0 (no sorted index during a bulk pass): the key
  // comes back so the next AddName takes the entry up again.
  map.Put(EntryBytes(e), EntryLength(e), index);
  return -1;
}

int32_t rg_WenJianMingGeJiLei::FindOrAddName(NameView view) {
  ZEM_FUNCTION_TAG(L"{9F0E6EE3-9108-4621-B822-5E79F05179C3}");
  if (view.length > kMaxNameBytes || !view.bytes) return -1;
  const int32_t p = sorted_.FindName(view);
  if (p >= 0) {
    const int32_t index = sorted_.At(p);
    names_.AdjustRefCount(index, true);
    return index;
  }
  liveEntry_ = true;
  NameEntry* e = NewNameEntry(pool_, 1, view.bytes, view.length);
  liveEntry_ = false;
  if (!e) {
    zem::db::ShowErrorOfferUpdate(L"不对呢~~", L"rg_WenJianMingGeJiLei::FindOrAddName");
    return -1;
  }
  int32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.front();
    freeSlots_.pop_front();
    NoteSlotRewrite();
    names_.data()[slot] = e;
    names_.AdjustLiveCount(1);
  } else {
    slot = names_.PushEntry(e);
    if (slot < 0) {
      FreeNameEntry(pool_, e);
      return -1;
    }
  }
  if (features_.count() > slot) {
    features_[slot] = 0;
  } else {
    while (features_.count() <= slot && features_.Push(0) >= 0) {
    }
  }
  sorted_.Insert(slot);
  return slot;
}

int32_t rg_WenJianMingGeJiLei::ReleaseIndexedName(int32_t index) {
  ZEM_FUNCTION_TAG(L"{80DCC9E0-570B-4324-9B74-809297F9C12A}");
  const int32_t r = names_.AdjustRefCount(index, false);
  if (r != 0) return r;
  return names_.FreeEntry(pool_, index, sorted_, freeSlots_) ? 0 : -1;
}

int32_t rg_WenJianMingGeJiLei::ReleaseIndexedNames(const std::vector<int32_t>& indexes) {
  ZEM_FUNCTION_TAG(L"{F76FABC6-0E01-4ECA-A872-3BDF8D03C5B8}");
  if (indexes.empty()) return 0;
  std::vector<int32_t> zero;
  for (int32_t index : indexes)
    if (names_.AdjustRefCount(index, false) == 0) zero.push_back(index);
  return sorted_.RemoveNames(zero, pool_, freeSlots_);
}

bool rg_WenJianMingGeJiLei::RenumberSorted(std::vector<int32_t>& mapping) {
  ZEM_FUNCTION_TAG(L"{8B9A5DAE-CADA-4EAE-9243-36872EEEF902}");
  // A name missing from the sorted index would be dropped and leave its rows
  // pointing at another name: index every entry first.
  if (!SortedIndexComplete()) sorted_.Rebuild(true);
  const int32_t oldCount = names_.count();
  // Already in sorted order with no empty slot (a store saved or loaded
  // before and not changed since): every index stays, nothing to do.
  if (freeSlots_.empty() && sorted_.HoleCount() == 0 && sorted_.count() == oldCount) {
    bool same = true;
    for (int32_t pos = 0; same && pos < oldCount; ++pos) same = sorted_.At(pos) == pos && names_.data()[pos];
    if (same) {
      mapping.resize(size_t(oldCount));
      for (int32_t i = 0; i < oldCount; ++i) mapping[size_t(i)] = i;
      return false;
    }
  }
  NoteSlotRewrite();
  mapping.assign(size_t(oldCount), -1);
  std::vector<NameEntry*> taken;
  taken.reserve(size_t(sorted_.count() - sorted_.HoleCount()));
  for (int32_t pos = 0; pos < sorted_.count(); ++pos) {
    const int32_t index = sorted_.At(pos);
    if (index < 0 || index >= oldCount || !names_.data()[index] || mapping[size_t(index)] != -1) continue;
    mapping[size_t(index)] = int32_t(taken.size());
    taken.push_back(names_.data()[index]);
  }
  // Entries the sorted index did not name leave the array: back to the pool.
  for (int32_t i = 0; i < oldCount; ++i)
    if (names_.data()[i] && mapping[size_t(i)] == -1) FreeNameEntry(pool_, names_.data()[i]);
  const int32_t n = int32_t(taken.size());
  if (n > 0) std::memcpy(names_.data(), taken.data(), size_t(n) * sizeof(NameEntry*));
  names_.SetCount(n);
  names_.ResetLiveCount(n);

  rg_WenBenTeZhengShuZu fresh;
  if (fresh.EnsureCapacity(n) && fresh.SetCount(n)) {
    for (int32_t i = 0; i < oldCount && i < features_.count(); ++i)
      if (mapping[size_t(i)] >= 0) fresh[mapping[size_t(i)]] = features_[i];
    features_.swap(fresh);
  } else {
    // No memory for the new array: masks are recomputed on demand.
    features_.SetCount(0);
  }
  freeSlots_.clear();
  sorted_.Rebuild(false);
  return true;
}

bool rg_WenJianMingGeJiLei::AppendEmptySlot() {
  const int32_t index = names_.PushEntry(nullptr);
  if (index < 0) return false;
  freeSlots_.push_back(index);
  if (features_.count() > index) {
    features_[index] = 0;
  } else {
    features_.Push(0);
  }
  return true;
}

bool rg_WenJianMingGeJiLei::ReserveSlots(int32_t n) { return names_.EnsureCapacity(n) && features_.EnsureCapacity(n); }

}  // namespace rg_Zemlok_WenJianMing
