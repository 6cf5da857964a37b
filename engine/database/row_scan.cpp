// The parallel row scan: name pre-match into per-slice bitmaps, list mode
// (position by position) and page mode (storage order, then count, offset
// and write passes that restore the input order without locks).
#include "engine/database/row_scan.h"
#include "engine/foundation/threads/thread_scratch.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include "engine/database/db_support.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/threads/engine_arena.h"

namespace rg_Zemlok_ShuJuKu {

using zem::LargePageArray;

namespace {

using rg_Zemlok_WenJianMing::EntryBytes;
using rg_Zemlok_WenJianMing::EntryLength;
using rg_Zemlok_WenJianMing::NameEntry;

inline bool TestBit(const uint32_t* bits, int32_t i) { return (bits[i >> 5] >> (i & 31)) & 1; }
inline void SetBit(uint32_t* bits, int32_t i) { bits[i >> 5] |= uint32_t(1) << (i & 31); }

// Work sizes of the scan's loops: below the serial size a loop runs on the
// calling thread (waking workers costs more than it saves), above it the
// loop is split into tasks of the grain.
constexpr int32_t kNameGrainWords = 64;  // 2,048 names per task
constexpr int32_t kSerialNameWords = 256;
constexpr int32_t kRowBlock = 8192;  // rows per task; divides kRowsPerPage
constexpr int32_t kRowBlockWords = kRowBlock / 32;
constexpr int32_t kSerialRowBlocks = 8;
constexpr int32_t kIdChunk = 32768;  // input positions per task
constexpr int32_t kSerialIdChunks = 4;
constexpr int32_t kListGrain = 256;
constexpr int32_t kSerialList = 4096;
static_assert(kRowsPerPage % kRowBlock == 0, "a row block never spans two pages");

// The frame of the scan: the search's context (or a fresh one, never reset),
// one cap of `workers` and one entry into the engine arena for all loops.
class ScanLoops {
 public:
  ScanLoops(const ScanSearchParams& search, int32_t workers)
      : context_(search.ResultContext() ? search.ResultContext() : &own_), workers_(workers) {}
  template <class Body>
  void Enter(Body&& body) {
    if (workers_ >= 1) {
      tbb::global_control cap(tbb::global_control::max_allowed_parallelism, size_t(workers_));
      zem::EngineArena().execute(body);
    } else {
      zem::EngineArena().execute(body);
    }
  }
  // [0, count) in tasks of `grain`, or in one call when count is at most
  // `serial` (nothing runs once the context is cancelled).
  template <class Body>
  void Run(int32_t count, int32_t grain, int32_t serial, Body&& body) {
    if (count <= 0 || context_->is_group_execution_cancelled()) return;
    if (count <= serial || workers_ == 1) {
      body(tbb::blocked_range<int32_t>(0, count, count));
      return;
    }
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, count, grain), body, tbb::auto_partitioner(), *context_);
  }

 private:
  tbb::task_group_context own_;
  tbb::task_group_context* context_;
  int32_t workers_;
};

bool SearchStopped(const ScanSearchParams& search) {
  tbb::task_group_context* c = search.ResultContext();
  return search.IsCancelled() || (c && c->is_group_execution_cancelled());
}

// Bitmaps and counts of a scan (every word is written before it is read).
// Not kept per thread: a thread-exit destructor can hang process exit under
// Wine.
struct ScanScratch {
  std::vector<uint32_t> nameBits;
  std::vector<uint32_t> rowBits;
  std::vector<int32_t> counts;
};

template <class V>
bool GrowTo(V& v, size_t n) {
  if (v.size() >= n) return true;
  try {
    v.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// What the per-row tests read, resolved once per scan.
struct RowTests {
  const rg_WenJianShuJuKu& db;
  const ScanSearchParams& search;
  const FileTypeSet& types;
  const uint32_t* nameBits;  // null: match names directly
  int32_t nameCount;
  int32_t typeOffset;
  bool scopeOn;
  bool typeOn;
  bool aliases;

  // Only the name bitmap decides.
  bool NameBitsOnly() const { return nameBits && !scopeOn && !typeOn && !aliases; }

  // The row (live, in range) passes scope, type and name or alias tests.
  bool Passes(FileId id, const uint8_t* row, int32_t slot) const {
    if (scopeOn && !search.IsInScope(db, id)) return false;
    if (typeOn && !types.Has(typeOffset >= 0 ? row[typeOffset] : 0)) return false;
    const int32_t q = RowNameIndex(row);
    if (q >= 0 && q < nameCount && MatchNameIndex(db, search, q, slot, nameBits, nameBits != nullptr)) return true;
    if (!aliases) return false;
    const int32_t a = db.GetAliasNameIndex(id);
    if (a == -1) return false;
    if (a >= 0 && a < nameCount && MatchNameIndex(db, search, a, slot, nameBits, nameBits != nullptr)) return true;
    return MatchNameWithAlias(db, search, q, a, slot) != 0;
  }
};

inline int32_t Ones(uint32_t w) { return __builtin_popcount(w); }

// Matches every distinct name once into `bits` (one word per 32 names, each
// task writing whole words of its own); returns the number of matches.
int64_t PrematchNames(const rg_WenJianShuJuKu& db, const ScanSearchParams& search, ScanLoops& loops, uint32_t* bits,
                      int32_t names) {
  const auto& store = db.NameStore();
  const int32_t words = (names + 31) / 32;
  std::atomic<int64_t> matched{0};
  loops.Run(words, kNameGrainWords, kSerialNameWords, [&](const tbb::blocked_range<int32_t>& r) {
    const int32_t slot = CurrentWorkerSlot();
    int64_t count = 0;
    for (int32_t w = r.begin(); w < r.end(); ++w) {
      const int32_t first = w * 32, last = std::min(first + 32, names);
      uint32_t word = 0;
      for (int32_t j = first; j < last; ++j) {
        const NameEntry* e = store.Entry(j);
        if (e && search.MatchName(EntryBytes(e), EntryLength(e), store.GetTextFeature(j), slot))
          word |= uint32_t(1) << (j - first);
      }
      bits[w] = word;
      count += Ones(word);
    }
    matched.fetch_add(count, std::memory_order_relaxed);
  });
  return matched.load();
}

// Tests the rows of block b into its words of `bits`; returns the hits.
int32_t ScanRowBlock(const rg_WenJianShuJuKu& db, const RowTests& tests, int32_t b, int32_t rows, int32_t stride,
                     uint32_t* bits, int32_t slot) {
  uint32_t* out = bits + int64_t(b) * kRowBlockWords;
  const FileId first = b * kRowBlock;
  const int32_t count = std::min(kRowBlock, rows - first);
  const uint8_t* base = db.GetRow(first);
  if (!base) {
    std::fill(out, out + kRowBlockWords, 0u);
    return 0;
  }
  int32_t hits = 0;
  const bool bitsOnly = tests.NameBitsOnly();
  const uint32_t* nameBits = tests.nameBits;
  const uint32_t nameCount = uint32_t(tests.nameCount);
  for (int32_t w = 0; w < kRowBlockWords; ++w) {
    const int32_t k0 = w * 32, k1 = std::min(k0 + 32, count);
    uint32_t word = 0;
    for (int32_t k = k0; k < k1; ++k) {
      const uint8_t* row = base + int64_t(k) * stride;
      const int32_t q = RowNameIndex(row);
      bool pass;
      if (bitsOnly) pass = uint32_t(q) < nameCount && TestBit(nameBits, q);  // free slots are negative
      else pass = q != kFreeSlotMark && tests.Passes(first + k, row, slot);
      if (pass) word |= uint32_t(1) << (k - k0);
    }
    out[w] = word;
    hits += Ones(word);
  }
  return hits;
}

int32_t ScanRowsInArena(const rg_WenJianShuJuKu& db, ScanLoops& loops, const int32_t* input, int32_t h,
                        zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int* output, const ScanSearchParams& search,
                        const FileTypeSet& types, ScanScratch& scratch) {
  auto stopped = [&] { return output->RemoveMinusOnes(), output->count(); };
  const int32_t rows = db.RowCount();
  const int32_t live = rows - int32_t(db.FreeSlots().size());
  const int32_t names = db.NameStore().count();
  RowTests tests{db,
                 search,
                 types,
                 nullptr,
                 names,
                 db.KnownFieldOffset(kKnownFileType),
                 search.HasScope(),
                 !types.PassesAll(),
                 !db.AliasMap().empty()};
  // Matching every name first pays for a full input or one at least half
  // the size of the names; a failed allocation matches names row by row.
  const bool fullInput = h >= live;
  if (SearchStopped(search)) return stopped();
  if (names > 0 && (fullInput || h >= names / 2) && GrowTo(scratch.nameBits, size_t(names + 31) / 32)) {
    const int64_t matched = PrematchNames(db, search, loops, scratch.nameBits.data(), names);
    if (SearchStopped(search)) return stopped();
    if (matched == 0 && !tests.aliases) {
      output->SetCountDiscard(0);
      return 0;
    }
    tests.nameBits = scratch.nameBits.data();
  }
  if (SearchStopped(search)) return stopped();

  if (!fullInput) {
    // List mode: each position tested where it stands.
    if (!output->Fill(h, -1)) return 0;
    int32_t* out = output->data();
    loops.Run(h, kListGrain, kSerialList, [&](const tbb::blocked_range<int32_t>& r) {
      const int32_t slot = CurrentWorkerSlot();
      for (int32_t i = r.begin(); i < r.end(); ++i) {
        const FileId id = input[i];
        const uint8_t* row = db.GetLiveRow(id);
        if (row && tests.Passes(id, row, slot)) out[i] = id;
      }
    });
    output->RemoveMinusOnes();
    return output->count();
  }

  // A full input: rows in storage order into a row bitmap, block by block.
  const int32_t blocks = (rows + kRowBlock - 1) / kRowBlock;
  const int32_t chunks = int32_t((int64_t(h) + kIdChunk - 1) / kIdChunk);
  if (!GrowTo(scratch.rowBits, size_t(blocks) * kRowBlockWords) ||
      !GrowTo(scratch.counts, size_t(std::max(blocks, chunks)))) {
    output->SetCountDiscard(0);
    return 0;
  }
  uint32_t* rowBits = scratch.rowBits.data();
  int32_t* counts = scratch.counts.data();
  const int32_t stride = db.RowStride();
  loops.Run(blocks, 1, kSerialRowBlocks, [&](const tbb::blocked_range<int32_t>& r) {
    const int32_t slot = CurrentWorkerSlot();
    for (int32_t b = r.begin(); b < r.end(); ++b) counts[b] = ScanRowBlock(db, tests, b, rows, stride, rowBits, slot);
  });
  if (SearchStopped(search)) return stopped();
  int64_t passed = 0;
  for (int32_t b = 0; b < blocks; ++b) passed += counts[b];
  if (passed == 0 || !output->SetCountDiscard(h)) {
    output->SetCountDiscard(0);
    return 0;
  }
  // The input order: each chunk of positions writes its hits at its own
  // start, then the chunks close up.
  int32_t* out = output->data();
  auto inResult = [&](FileId id) { return id >= 0 && id < rows && TestBit(rowBits, id); };
  loops.Run(chunks, 1, kSerialIdChunks, [&](const tbb::blocked_range<int32_t>& r) {
    for (int32_t k = r.begin(); k < r.end(); ++k) {
      const int32_t begin = k * kIdChunk;
      const int32_t end = int32_t(std::min<int64_t>(int64_t(begin) + kIdChunk, h));
      int32_t w = begin;
      for (int32_t i = begin; i < end; ++i)
        if (inResult(input[i])) out[w++] = input[i];
      counts[k] = w - begin;
    }
  });
  if (SearchStopped(search)) {
    output->SetCountDiscard(0);
    return 0;
  }
  int32_t total = 0;
  for (int32_t k = 0; k < chunks; ++k) {
    const int32_t begin = k * kIdChunk;
    if (total != begin && counts[k] > 0) std::memmove(out + total, out + begin, size_t(counts[k]) * sizeof(int32_t));
    total += counts[k];
  }
  output->SetCountDiscard(total);
  return total;
}

int32_t ScanRows(const rg_WenJianShuJuKu& db, int32_t workers, const int32_t* input, int32_t h,
                 zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int* output, const ScanSearchParams& search,
                 const FileTypeSet& types) {
  ZEM_FUNCTION_TAG(L"{BB76D9FC-1172-4018-B5B0-49D2E3827B8D}");
  if (!output) return 0;
  if (h <= 0 || !input) {
    output->SetCountDiscard(0);
    return 0;
  }
  if (SearchStopped(search)) return output->RemoveMinusOnes(), output->count();
  ScanLoops loops(search, workers);
  rg_WenJianShuJuKu::ParallelPassGuard pass(db);
  ScanScratch scratch;
  int32_t result = 0;
  loops.Enter([&] { result = ScanRowsInArena(db, loops, input, h, output, search, types, scratch); });
  return result;
}

}  // namespace

int32_t CurrentWorkerSlot() {
  const int slot = tbb::this_task_arena::current_thread_index();
  return slot < 0 ? -2 : slot;
}

int MatchNameIndex(const rg_WenJianShuJuKu& db, const ScanSearchParams& search, int32_t nameIndex,
                   int32_t workerSlot, const uint32_t* nameBitmap, bool bitmapValid) {
  if (bitmapValid && nameBitmap) return TestBit(nameBitmap, nameIndex) ? 1 : 0;
  const auto& store = db.NameStore();
  const NameEntry* e = store.Entry(nameIndex);
  if (!e) return 0;
  return search.MatchName(EntryBytes(e), EntryLength(e), store.GetTextFeature(nameIndex), workerSlot) ? 1 : 0;
}

int MatchNameWithAlias(const rg_WenJianShuJuKu& db, const ScanSearchParams& search, int32_t nameIndex,
                       int32_t aliasIndex, int32_t workerSlot) {
  if (search.MatchKind() != 0 || aliasIndex == -1) return 0;
  const auto& store = db.NameStore();
  const NameEntry* name = store.Entry(nameIndex);
  const NameEntry* alias = store.Entry(aliasIndex);
  if (!name || !alias) return 0;
  if (search.FullPathSearch()) {
    zem::db::ShowErrorOfferUpdate(L"暂时不支持查询完整文件路径.", L"rg_WenJianShuJuKu::MatchNameWithAlias");
    return 0;
  }
  const uint64_t mask = store.GetTextFeature(nameIndex) | store.GetTextFeature(aliasIndex);
  if (search.FirstCandidateGroup(mask) < 0) return 0;
  // The thread's scratch text, grown only when too small.
  static zem::ThreadScratch<std::vector<char>> tScratchSlot;
  std::vector<char>& scratch = tScratchSlot.Get();
  const int32_t ln = EntryLength(name), la = EntryLength(alias);
  const size_t need = size_t(ln) + size_t(la) + 3;
  if (scratch.size() < need) scratch.resize(need);
  char* p = scratch.data();
  std::copy(EntryBytes(name), EntryBytes(name) + ln, p);
  p[ln] = ' ';
  std::copy(EntryBytes(alias), EntryBytes(alias) + la, p + ln + 1);
  p[ln + 1 + la] = '\0';
  return search.MatchName(scratch.data(), ln + 1 + la, mask, workerSlot) ? 1 : 0;
}

int32_t ParallelScanRows(const rg_WenJianShuJuKu& db, int32_t workers,
                         const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& input,
                         zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int* output, const ScanSearchParams& search,
                         const FileTypeSet& types) {
  if (output == &input) return 0;  // the output is rewritten while the input is read
  return ScanRows(db, workers, input.data(), input.count(), output, search, types);
}

}  // namespace rg_Zemlok_ShuJuKu
