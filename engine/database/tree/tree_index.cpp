// Child index (first-child pages per 512-id block, next-sibling array) and
// the directory file-reference index (folder ids sorted by 文件编号).
#include "engine/database/tree/tree_index.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "engine/database/database.h"
#include "engine/database/rows/db_support.h"
#include "engine/database/rows/each_chunk.h"
#include "engine/foundation/threads/processor_count.h"

#ifdef ZEM_DB_HAVE_TBB
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_sort.h>
#endif

namespace rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi {

using zem::LargePageArray;

namespace {
// Growth of the child index's arrays: twice the count plus 10000.
template <class T>
bool PushGrow(LargePageArray<T>& a, const T& v) {
  if (a.count() == a.capacity()) {
    const int64_t want = int64_t(a.count()) * 2 + 10000;
    if (!a.EnsureCapacity(int32_t(std::min<int64_t>(want, INT32_MAX)))) return false;
  }
  return a.Push(v) >= 0;
}

// First-child page capacities: 4, 8, 16, 24, 32, 48, 64, then four steps per
// doubling (80, 96, 112, 128, 160 ..), at most a block's 512 ids. A full page
// grows to the next step, so a page filled one folder at a time and a page
// rebuilt for the same count get the same capacity; the big pages that hold
// most entries keep at most a quarter of their octave as room.
int32_t ChildPageCapacity(int32_t n) {
  if (n <= 16) return n <= 4 ? 4 : n <= 8 ? 8 : 16;
  const int32_t octave = 1 << (31 - __builtin_clz(uint32_t(n - 1)));
  const int32_t step = octave < 64 ? octave / 2 : octave / 4;
  return std::min((n + step - 1) / step * step, 1 << kChildBlockShift);
}

// The folder bits grow by an eighth (from 65536 bits) and at least to d + 1.
int64_t GrownDirectoryBits(int32_t size, FileId d) {
  const int64_t want = size == 0 ? 65536 : int64_t(size) + size / 8;
  return std::min<int64_t>(std::max<int64_t>(want, int64_t(d) + 1), INT32_MAX);
}
}  // namespace

rg_FuMuLuZiLianSuoYin::rg_FuMuLuZiLianSuoYin() {
  pool_.BindBlockPolicy(&rg_FuMuLuZiLianSuoYin::PoolBlockPolicy, this);
  for (int b = 0; b < 256; ++b) bitCount_[b] = uint8_t(__builtin_popcount(unsigned(b)));
}

rg_FuMuLuZiLianSuoYin::~rg_FuMuLuZiLianSuoYin() {
  pool_.BindBlockPolicy(nullptr, nullptr);  // no need-block call reaches a dying index
  Clear();
}

bool rg_FuMuLuZiLianSuoYin::PoolBlockPolicy(const void*, int32_t size, int32_t* slotSize, int32_t* slotCount) {
  if (size < 1 || size > 2048) return false;
  *slotSize = size;
  // 64 KiB blocks: the page sizes are the eight powers of two from 16 to
  // 2048, and the newest block of each keeps its unused room.
  *slotCount = std::min(65536 / size, 16384);
  return true;
}

int32_t rg_FuMuLuZiLianSuoYin::RankInPage(FileId d) const {
  if (d < 0 || d >= dirBits_.size() || !dirBits_.bytes()) return 0;
  // Set bits of the block before d: whole 64-bit words, then the partial word
  // (bit k is bit k & 7 of byte k >> 3, so words are little-endian bit runs).
  const uint8_t* b = dirBits_.bytes();
  const int32_t first = (d >> kChildBlockShift) * 64;  // byte offset of the block
  const int32_t upTo = d >> 3;                          // bytes wholly before d
  int32_t rank = 0;
  int32_t i = first;
  for (; i + 8 <= upTo; i += 8) {
    uint64_t w;
    std::memcpy(&w, b + i, 8);
    rank += __builtin_popcountll(w);
  }
  for (; i < upTo; ++i) rank += bitCount_[b[i]];
  if (d & 7) rank += bitCount_[b[upTo] & ((1u << (d & 7)) - 1)];
  return rank;
}

bool rg_FuMuLuZiLianSuoYin::HasPage(FileId d) const {
  if (d < 0) return false;
  const int32_t block = d >> kChildBlockShift;
  return block < pages_.count() && pages_[block] != nullptr;
}

void rg_FuMuLuZiLianSuoYin::SetDirectory(FileId d) {
  if (d < 0) return;
  if (d >= dirBits_.size() && !dirBits_.Resize(int32_t(GrownDirectoryBits(dirBits_.size(), d)))) return;
  if (dirBits_.Test(d)) return;
  const int32_t r = RankInPage(d);
  const int32_t block = d >> kChildBlockShift;
  while (pages_.count() <= block) {
    if (!PushGrow<int32_t*>(pages_, nullptr) || !PushGrow<int32_t>(pageCounts_, 0) ||
        !PushGrow<int32_t>(pageCaps_, 0))
      return;
  }
  int32_t count = pageCounts_[block];
  if (count >= pageCaps_[block]) {
    const int32_t cap = ChildPageCapacity(count + 1);
    auto* page = static_cast<int32_t*>(pool_.Alloc(L"父目录子链索引.置位目录", cap * 4, 0, 2.0));
    if (!page) return;
    if (pages_[block]) {
      std::memcpy(page, pages_[block], size_t(count) * 4);
      pool_.Free(pages_[block]);
    }
    pages_[block] = page;
    pageCaps_[block] = cap;
  }
  dirBits_.Set(d);
  directoryBound_ = std::max(directoryBound_, d + 1);
  int32_t* page = pages_[block];
  std::memmove(page + r + 1, page + r, size_t(count - r) * 4);
  page[r] = -1;
  pageCounts_[block] = count + 1;
}

void rg_FuMuLuZiLianSuoYin::EnsureNextSize(int32_t n) {
  if (n > next_.capacity()) {
    const int64_t want = std::max<int64_t>(n, int64_t(next_.count()) * 2 + 10000);
    if (!next_.EnsureCapacity(int32_t(std::min<int64_t>(want, INT32_MAX)))) return;
  }
  while (next_.count() < n && next_.Push(kNotInChain) >= 0) {
  }
}

void rg_FuMuLuZiLianSuoYin::DetachFromAnyChain(FileId c) {
  // Find c's predecessor: a next-sibling link or a first-child entry.
  for (int32_t i = 0; i < next_.count(); ++i) {
    if (next_[i] == c && i != c) {
      next_[i] = next_[c] >= 0 ? next_[c] : -1;
      next_[c] = kNotInChain;
      return;
    }
  }
  for (int32_t block = 0; block < pages_.count(); ++block) {
    int32_t* page = pages_[block];
    for (int32_t s = 0; page && s < pageCounts_[block]; ++s) {
      if (page[s] == c) {
        page[s] = next_[c] >= 0 ? next_[c] : -1;
        next_[c] = kNotInChain;
        return;
      }
    }
  }
  next_[c] = kNotInChain;
}

void rg_FuMuLuZiLianSuoYin::LinkChild(FileId p, FileId c) {
  if (p < 0 || c < 0) return;
  EnsureNextSize(c + 1);
  if (c >= next_.count()) return;
  SetDirectory(p);
  if (!HasPage(p) || !dirBits_.Test(p)) return;
  // A row still sitting in a chain would splice the two chains together.
  if (next_[c] != kNotInChain) DetachFromAnyChain(c);
  int32_t* page = pages_[p >> kChildBlockShift];
  const int32_t r = RankInPage(p);
  next_[c] = page[r];
  page[r] = c;
  if (tables_.Any()) NoteLinked(p, c);
}

void rg_FuMuLuZiLianSuoYin::Unlink(FileId p, FileId prev, FileId c) {
  const FileId next = NextSibling(c);
  if (prev != -1) {
    if (prev >= 0 && prev < next_.count()) next_[prev] = next;
  } else if (c == GetFirstChild(p) && HasPage(p)) {
    pages_[p >> kChildBlockShift][RankInPage(p)] = next;
  } else {
    return;  // c is not where the caller said: leave the chains alone
  }
  if (c >= 0 && c < next_.count()) next_[c] = kNotInChain;
}

void rg_FuMuLuZiLianSuoYin::RemoveChild(FileId p, FileId c) {
  // An id in no chain needs no walk (a fresh row reads parent 0).
  if (!IsLinked(c)) return;
  FileId e = GetFirstChild(p);
  FileId prev = -1;
  int64_t steps = 0;
  while (e != -1 && steps++ <= next_.count()) {
    if (e == c) {
      Unlink(p, prev, c);
      return;
    }
    if (e < 0 || e >= next_.count()) return;
    prev = e;
    e = NextSibling(e);
  }
}

void rg_FuMuLuZiLianSuoYin::Clear() {
  for (int32_t block = 0; block < pages_.count(); ++block)
    if (pages_[block]) pool_.Free(pages_[block]);
  // No page is left: the blocks go too (a rebuild takes blocks of its own).
  if (pool_.UsedSlotBytes() == 0) pool_.Clear();
  else pool_.TrimFreeTails();
  pages_.SetCount(0);
  pageCounts_.SetCount(0);
  pageCaps_.SetCount(0);
  dirBits_.Empty();
  directoryBound_ = 0;
  next_.SetCount(0);
  tables_.Clear();
}

namespace {
constexpr int32_t kRebuildChunk = 16384;

// One folder's children inside a chunk of ids: the lowest and the highest.
struct ChunkRun {
  FileId parent, first, last;
};
}  // namespace

bool rg_FuMuLuZiLianSuoYin::RebuildFromRows(std::vector<FileId>* roots) {
  Clear();
  if (roots) roots->clear();
  if (!database_) return true;
  const int32_t rows = database_->RowCount();
  // The links are all rewritten: a bulk fill's growth slack goes, a little room stays.
  const int64_t room = int64_t(rows) + std::min(rows / 64, 16384) + 1024;
  if (next_.capacity() > room) next_.Release();
  if (!next_.EnsureCapacity(int32_t(std::min<int64_t>(room, INT32_MAX)))) return false;
  if (!next_.SetCountDiscard(rows)) return false;  // pass 1 writes every link
  // Pass 1, a chunk of ids per task: within the chunk each child points at
  // the one before it with the same parent (ids sorted by parent, a stable
  // sort of the chunk), and each folder's first and last child there are
  // kept; rows that are nobody's child keep kNotInChain.
  const int32_t chunks = (rows + kRebuildChunk - 1) / kRebuildChunk;
  std::vector<std::vector<ChunkRun>> runs(static_cast<size_t>(chunks));
  std::vector<std::vector<FileId>> chunkRoots(static_cast<size_t>(chunks));
  std::vector<FileId> chunkTop(static_cast<size_t>(chunks), -1);
  int32_t* next = next_.data();
  zem::db::EachChunkOnWorkers(chunks, [&](int32_t c) {
    const FileId from = c * kRebuildChunk, to = std::min(rows, from + kRebuildChunk);
    std::vector<uint64_t> keys;
    keys.reserve(size_t(to - from));
    FileId top = -1;
    for (FileId id = from; id < to; ++id) {
      next[id] = kNotInChain;
      if (!database_->GetLiveRow(id)) continue;
      const FileId p = database_->GetParent(id);
      if (p == -1 && roots) chunkRoots[size_t(c)].push_back(id);
      if (p < 0) continue;
      keys.push_back(uint64_t(uint32_t(p)) << 32 | uint32_t(id));
      top = std::max(top, p);
    }
    chunkTop[size_t(c)] = top;
    std::sort(keys.begin(), keys.end());
    std::vector<ChunkRun>& out = runs[size_t(c)];
    for (size_t k = 0; k < keys.size(); ++k) {
      const FileId p = FileId(keys[k] >> 32), id = FileId(uint32_t(keys[k]));
      if (k > 0 && FileId(keys[k - 1] >> 32) == p) {
        next[id] = FileId(uint32_t(keys[k - 1]));
        out.back().last = id;
      } else {
        next[id] = -1;
        out.push_back({p, id, id});
      }
    }
  });
  FileId top = -1;
  for (FileId t : chunkTop) top = std::max(top, t);
  if (roots)
    for (const auto& r : chunkRoots) roots->insert(roots->end(), r.begin(), r.end());
  if (top < 0) return true;
  // Pass 2, the chunks in order: each folder's run in a chunk continues its
  // chain from the chunks before; the last (highest) child heads the chain.
  const int32_t heads = int32_t(std::max<int64_t>(rows, int64_t(top) + 1));
  std::unique_ptr<FileId[]> head(new (std::nothrow) FileId[size_t(heads)]);
  if (!head) {
    Clear();
    return false;
  }
  zem::db::EachChunkOnWorkers((heads + kRebuildChunk - 1) / kRebuildChunk, [&](int32_t c) {
    std::fill(head.get() + c * kRebuildChunk, head.get() + std::min(heads, (c + 1) * kRebuildChunk), -1);
  });
  for (const auto& chunk : runs)
    for (const ChunkRun& r : chunk) {
      next[r.first] = head[size_t(r.parent)];
      head[size_t(r.parent)] = r.last;
    }
  // The folder bits for the highest folder, as SetDirectory sizes them from none.
  const int32_t bits = int32_t(GrownDirectoryBits(0, top));
  // The bits of the links made before (a bulk fill grew them) are not kept.
  if (dirBits_.StorageBytes() > (int64_t(bits) + 63) / 64 * 8) dirBits_.Free();
  if (!dirBits_.Resize(bits)) {
    Clear();
    return false;
  }
  const int32_t blocks = (top >> kChildBlockShift) + 1;
  // The page arrays keep room for the blocks of the links' room only.
  const int32_t keepBlocks = int32_t(std::max<int64_t>(blocks, (room >> kChildBlockShift) + 1));
  if (pages_.capacity() > keepBlocks) pages_.Release();
  if (pageCounts_.capacity() > keepBlocks) pageCounts_.Release();
  if (pageCaps_.capacity() > keepBlocks) pageCaps_.Release();
  if (!pages_.EnsureCapacity(keepBlocks) || !pageCounts_.EnsureCapacity(keepBlocks) ||
      !pageCaps_.EnsureCapacity(keepBlocks) || !pages_.SetCount(blocks) || !pageCounts_.SetCount(blocks) || !pageCaps_.SetCount(blocks)) {
    Clear();
    return false;
  }
  // Pass 3: the folders of each block counted (in parallel), a page each
  // from the pool (in order), then filled with the blocks' chain heads.
  const int32_t blockChunks = (blocks + 63) / 64;
  zem::db::EachChunkOnWorkers(blockChunks, [&](int32_t c) {
    for (int32_t block = c * 64, end = std::min(blocks, block + 64); block < end; ++block) {
      const FileId first = block << kChildBlockShift;
      const FileId last = std::min<FileId>(first + (1 << kChildBlockShift), top + 1);
      int32_t count = 0;
      for (FileId d = first; d < last; ++d) count += head[size_t(d)] != -1;
      pageCounts_[block] = count;
      pages_[block] = nullptr;
      pageCaps_[block] = 0;
    }
  });
  // The pages of each capacity come from one filled pool block, in block
  // order (no block search per page), the blocks side by side in one run of
  // pages (no page rest per capacity); a page whose block cannot be had is
  // taken from the pool one by one.
  constexpr int32_t kMaxCap = 1 << kChildBlockShift;
  std::vector<int32_t> perCap(size_t(kMaxCap) + 1, 0);
  for (int32_t block = 0; block < blocks; ++block)
    if (pageCounts_[block] > 0) ++perCap[size_t(ChildPageCapacity(pageCounts_[block]))];
  std::vector<int32_t*> nextPage(size_t(kMaxCap) + 1, nullptr);
  {
    // One run of pages for every capacity when it can be had.
    std::vector<int32_t> counts, sizes;
    std::vector<void*> bases;
    for (int32_t cap = 4; cap <= kMaxCap; ++cap)
      if (perCap[size_t(cap)] > 0) {
        counts.push_back(perCap[size_t(cap)]);
        sizes.push_back(cap * 4);
      }
    bases.resize(counts.size());
    if (!counts.empty() && pool_.AddFilledBlocks(counts.data(), sizes.data(), int32_t(counts.size()), bases.data())) {
      for (size_t i = 0; i < counts.size(); ++i) nextPage[size_t(sizes[i] / 4)] = static_cast<int32_t*>(bases[i]);
    } else {
      for (int32_t cap = 4; cap <= kMaxCap; ++cap)
        if (perCap[size_t(cap)] > 0)
          nextPage[size_t(cap)] = static_cast<int32_t*>(pool_.AddFilledBlock(perCap[size_t(cap)], cap * 4));
    }
  }
  for (int32_t block = 0; block < blocks; ++block) {
    const int32_t count = pageCounts_[block];
    if (count == 0) continue;
    const int32_t cap = ChildPageCapacity(count);
    int32_t* page = nextPage[size_t(cap)];
    if (page) {
      nextPage[size_t(cap)] += cap;
    } else if (!(page = static_cast<int32_t*>(pool_.Alloc(L"父目录子链索引.重建", cap * 4, 0, 2.0)))) {
      // The pages taken so far go back; no page is left, so the filled
      // blocks' unassigned slots go with the blocks.
      Clear();
      pool_.Clear();
      return false;
    }
    pages_[block] = page;
    pageCaps_[block] = cap;
  }
  zem::db::EachChunkOnWorkers(blockChunks, [&](int32_t c) {
    for (int32_t block = c * 64, end = std::min(blocks, block + 64); block < end; ++block) {
      int32_t* page = pages_[block];
      if (!page) continue;
      const FileId first = block << kChildBlockShift;
      const FileId last = std::min<FileId>(first + (1 << kChildBlockShift), top + 1);
      int32_t filled = 0;
      for (FileId d = first; d < last; ++d) {
        if (head[size_t(d)] == -1) continue;
        dirBits_.Set(d);
        page[filled++] = head[size_t(d)];
      }
    }
  });
  directoryBound_ = top + 1;
  return true;
}

// ---------------------------------------------------------------- name tables

bool rg_FuMuLuZiLianSuoYin::IsChildNamed(FileId p, FileId c, rg_Zemlok_WenJianMing::NameView name,
                                         bool noCase) const {
  if (!IsLinked(c) || !database_->GetLiveRow(c) || database_->GetParent(c) != p) return false;
  const rg_Zemlok_WenJianMing::NameView n = database_->GetNameView(c);
  if (n.length != name.length || !n.bytes) return false;
  if (noCase) return rg_Zemlok_ShuJuKu::NameEqualsAsciiNoCase(n.bytes, n.length, name.bytes, name.length) != 0;
  return zem::db::SameBytes(n.bytes, name.bytes, name.length);
}

FileId rg_FuMuLuZiLianSuoYin::LookupChild(FileId p, rg_Zemlok_WenJianMing::NameView name, bool noCase,
                                          const uint32_t* nextHash) const {
  if (!database_ || !tables_.Any()) return kLookupNoTable;
  const ChildNameTables::Table* t = tables_.Find(p);
  if (!t) return kLookupNoTable;
  FileId found = -1;
  bool several = false;
  const auto& names = database_->NameStore().Names();
  ChildNameTables::Probe(*t, ChildNameTables::HashName(name.bytes, name.length), [&](FileId c, int32_t nameIndex) {
    if (c == found) return true;
    // The name the child had comes in beside its row (which decides).
    if (uint32_t(nameIndex) < uint32_t(names.count())) {
      const rg_Zemlok_WenJianMing::NameEntry* e = names[nameIndex];
      if (e) __builtin_prefetch(e);
    }
    if (nextHash) tables_.PrefetchSlot(c, *nextHash);
    if (!IsChildNamed(p, c, name, noCase)) return true;
    if (found != -1) {
      several = true;
      return false;
    }
    found = c;
    return true;
  });
  return several ? kLookupAmbiguous : found;
}

void rg_FuMuLuZiLianSuoYin::FillTable(FileId p, ChildNameTables::Table& t) const {
  // The genuine children (stale entries left for the walks).
  std::vector<FileId> ids;
  FileId c = GetFirstChild(p);
  for (int64_t steps = 0; c != -1 && steps <= next_.count(); ++steps) {
    if (database_->GetLiveRow(c) && database_->GetParent(c) == p) ids.push_back(c);
    c = NextSibling(c);
  }
  ChildNameTables::Reset(t, int32_t(ids.size()));
  for (FileId id : ids) {
    const rg_Zemlok_WenJianMing::NameView n = database_->GetNameView(id);
    ChildNameTables::Add(t, ChildNameTables::HashName(n.bytes, n.length), id, database_->GetNameIndex(id));
  }
}

void rg_FuMuLuZiLianSuoYin::BuildLookup(FileId p) const {
  if (!database_ || p < 0 || !HasPage(p)) return;
  std::lock_guard<std::mutex> hold(tables_.Mutex());
  if (tables_.Find(p)) return;  // another reader built it meanwhile
  auto t = std::make_unique<ChildNameTables::Table>();
  FillTable(p, *t);
  tables_.Publish(p, std::move(t));
}

void rg_FuMuLuZiLianSuoYin::NoteLinked(FileId p, FileId c) {
  if (!database_) return;
  std::lock_guard<std::mutex> hold(tables_.Mutex());
  ChildNameTables::Table* t = tables_.FindMutable(p);
  if (!t) return;
  if (!ChildNameTables::Fits(*t)) {
    FillTable(p, *t);  // in place (no reader now); c is in the chain already
    return;
  }
  const rg_Zemlok_WenJianMing::NameView n = database_->GetNameView(c);
  ChildNameTables::Add(*t, ChildNameTables::HashName(n.bytes, n.length), c, database_->GetNameIndex(c));
}

void rg_FuMuLuZiLianSuoYin::NoteRenamed(FileId c) {
  if (!tables_.Any() || !database_ || !IsLinked(c)) return;
  const FileId p = database_->GetParent(c);
  if (p >= 0) NoteLinked(p, c);
}

// ---------------------------------------------------------------- directory numbers

uint64_t rg_HaXiBianHaoSuoYinLei::KeyOfSlot(int32_t slot) const {
  if (slot < 0 || slot >= ids_.count() || !database_) return 0;
  const FileId id = ids_[slot];
  if (id < 0 || !database_->GetLiveRow(id)) return 0;
  return database_->GetFileNumber(id);
}

void rg_HaXiBianHaoSuoYinLei::Search(uint64_t number, int32_t* found, int32_t* insertPos) const {
  // Binary search over slots with stale slots (key 0) skipped: probe
  // forward, then backward; after a match keep going lower.
  const int32_t count = ids_.count();
  auto cmp = [&](int32_t s) -> int {
    const uint64_t k = KeyOfSlot(s);
    if (k == 0) return 2;
    return k < number ? -1 : (k > number ? 1 : 0);
  };
  int32_t lo = 0, hi = count - 1, best = -1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int r = cmp(mid);
    if (r == 2) {
      int32_t m = mid + 1;
      while (m <= hi && (r = cmp(m)) == 2) ++m;
      if (m > hi) {
        m = mid - 1;
        while (m >= lo && (r = cmp(m)) == 2) --m;
        if (m < lo) break;  // every slot of the range is stale
      }
      mid = m;
    }
    // ascending 1: a key above the number moves to lower slots.
    if (r == 0) {
      best = mid;
      hi = mid - 1;
    } else if ((r == 1) == (ascending_ != 0)) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  *found = best;
  *insertPos = best >= 0 ? best : lo;
}

bool rg_HaXiBianHaoSuoYinLei::Rebuild() {
  ids_.SetCount(0);
  if (!database_) return true;
  const zem::DatabaseTimingNodes& nodes = zem::g_databaseTimingNodes;
  const int32_t rows = database_->RowCount();
  {
    rg_Zemlok_ShuJuKu::DatabaseStepTiming timing(*database_, nodes.sortCollectDirs);
    for (FileId id = 0; id < rows; ++id) {
      if (database_->GetLiveRow(id) && database_->GetFileType(id) == rg_Zemlok_ShuJuKu::kDirectoryType &&
          database_->GetFileNumber(id) != 0)
        PushGrow<int32_t>(ids_, id);
    }
  }
  if (ids_.count() == 0) return true;
  // The growth slack of the collection goes; a little room for new folders stays.
  const int32_t keep = ids_.count() + std::min(ids_.count() / 64, 16384) + 1024;
  if (ids_.capacity() > keep) {
    zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int tight;
    if (tight.EnsureCapacity(keep) && tight.Assign(ids_.data(), ids_.count())) ids_.swap(tight);
  }
  rg_Zemlok_WenJianTongBu_WenJianBianHao::rg_DaYeShuZu_FILEID keys;
  if (!keys.EnsureCapacity(rows)) {
    ids_.SetCount(0);
    zem::db::ShowErrorOfferUpdate(L"目录编号索引重建失败: 扩容失败, 目录反查不可用直至下次重建!",
                                  L"rg_HaXiBianHaoSuoYinLei::Rebuild");
    return false;
  }
  uint64_t* key = keys.data();
  {
    rg_Zemlok_ShuJuKu::DatabaseStepTiming timing(*database_, nodes.sortExtractNumbers);
    for (int32_t i = 0; i < ids_.count(); ++i) key[ids_[i]] = database_->GetFileNumber(ids_[i]);
  }
  auto less = [key](int32_t a, int32_t b) { return key[a] < key[b]; };
  rg_Zemlok_ShuJuKu::DatabaseStepTiming timing(*database_, nodes.sortParallel);
#ifdef ZEM_DB_HAVE_TBB
  {
    const unsigned processors = unsigned(zem::LogicalProcessorCount());
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, std::max(1u, processors / 2));
    tbb::parallel_sort(ids_.data(), ids_.data() + ids_.count(), less);
  }
#else
  std::sort(ids_.data(), ids_.data() + ids_.count(), less);
#endif
  ascending_ = key[ids_[ids_.count() - 1]] >= key[ids_[0]] ? 1 : 0;
  return true;
}

int32_t rg_HaXiBianHaoSuoYinLei::FindSlot(uint64_t number) const {
  if (ids_.count() == 0 || number == 0) return -1;
  int32_t found, insertPos;
  Search(number, &found, &insertPos);
  return found;
}

int rg_HaXiBianHaoSuoYinLei::Insert(uint64_t number, FileId id) {
  if (number == 0) return 0;
  int32_t found = -1, insertPos = 0;
  if (ids_.count() > 0) Search(number, &found, &insertPos);
  return ids_.Insert(insertPos, id) ? 1 : 0;
}

int rg_HaXiBianHaoSuoYinLei::Remove(uint64_t number, FileId id) {
  if (number == 0) return 0;
  const int32_t s = FindSlot(number);
  if (s < 0) return 0;
  if (ids_[s] == id) {
    ids_.RemoveAt(s);
    return 1;
  }
  for (int32_t i = s + 1; i < ids_.count(); ++i) {
    if (ids_[i] == -1) continue;
    if (ids_[i] == id) {
      ids_.RemoveAt(i);
      return 1;
    }
    const uint64_t k = KeyOfSlot(i);
    if (k != 0 && k != number) break;
  }
  for (int32_t i = s - 1; i >= 0; --i) {
    if (ids_[i] == -1) continue;
    if (ids_[i] == id) {
      ids_.RemoveAt(i);
      return 1;
    }
    const uint64_t k = KeyOfSlot(i);
    if (k != 0 && k != number) break;
  }
  return 0;
}

int rg_HaXiBianHaoSuoYinLei::FindIds(uint64_t number, std::vector<FileId>& list) const {
  list.clear();
  if (number == 0) return 0;
  const int32_t s = FindSlot(number);
  if (s < 0) return 0;
  list.push_back(ids_[s]);
  for (int32_t i = s + 1; i < ids_.count(); ++i) {
    const uint64_t k = KeyOfSlot(i);
    if (k == number) list.push_back(ids_[i]);
    else if (k != 0) break;
  }
  for (int32_t i = s - 1; i >= 0; --i) {
    if (ids_[i] == -1) continue;
    const uint64_t k = KeyOfSlot(i);
    if (k == number) list.push_back(ids_[i]);
    else if (k != 0) break;
  }
  return 1;
}

}  // namespace rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi

namespace rg_Zemlok_ShuJuKu {

int NameEqualsAsciiNoCase(const char* a, int32_t lengthA, const char* b, int32_t lengthB) {
  if (!a || !b || lengthA != lengthB) return 0;
  for (int32_t i = 0; i < lengthA; ++i) {
    uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
    if (x >= 'A' && x <= 'Z') x = uint8_t(x + 32);
    if (y >= 'A' && y <= 'Z') y = uint8_t(y + 32);
    if (x != y) return 0;
  }
  return 1;
}

}  // namespace rg_Zemlok_ShuJuKu
