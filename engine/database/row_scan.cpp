// The parallel row scan: name pre-match into per-slice bitmaps, list mode
// (position by position) and page mode (storage order, then count, offset
// and write passes that restore the input order without locks).
#include "engine/database/row_scan.h"

#include <algorithm>
#include <atomic>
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

// The frame of every loop of the scan: the search's context (or a fresh
// one, never reset), a cap of `workers`, the engine arena.
class ScanLoops {
 public:
  ScanLoops(const ScanSearchParams& search, int32_t workers)
      : context_(search.ResultContext() ? search.ResultContext() : &own_), workers_(workers) {}
  template <class Body>
  void Run(int32_t count, Body&& body) {
    if (count <= 0) return;
    auto loop = [&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, count, 1), body, tbb::auto_partitioner(), *context_);
    };
    if (workers_ >= 1) {
      tbb::global_control cap(tbb::global_control::max_allowed_parallelism, size_t(workers_));
      zem::EngineArena().execute(loop);
    } else {
      zem::EngineArena().execute(loop);
    }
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

// Matches every distinct name once into n per-slice bitmaps and ORs them
// into the first; returns the number of matching names.
int64_t PrematchNames(const rg_WenJianShuJuKu& db, const ScanSearchParams& search, int32_t n, ScanLoops& loops,
                      LargePageArray<uint32_t>& bitmaps, int32_t words) {
  const auto& store = db.NameStore();
  const int32_t names = store.count();
  int64_t slice = (int64_t(names) + n - 1) / n;
  slice = (slice + 31) / 32 * 32;
  std::atomic<int64_t> matched{0};
  loops.Run(n, [&](const tbb::blocked_range<int32_t>& r) {
    for (int32_t k = r.begin(); k < r.end(); ++k) {
      uint32_t* bits = bitmaps.data() + int64_t(k) * words;
      const int32_t slot = CurrentWorkerSlot();
      const int64_t end = std::min<int64_t>((k + 1) * slice, names);
      int64_t count = 0;
      for (int64_t j = int64_t(k) * slice; j < end; ++j) {
        const NameEntry* e = store.Entry(int32_t(j));
        if (!e) continue;
        if (search.MatchName(EntryBytes(e), EntryLength(e), store.GetTextFeature(int32_t(j)), slot)) {
          SetBit(bits, int32_t(j));
          ++count;
        }
      }
      matched.fetch_add(count, std::memory_order_relaxed);
    }
  });
  for (int32_t k = 1; k < n; ++k) {
    const uint32_t* from = bitmaps.data() + int64_t(k) * words;
    uint32_t* to = bitmaps.data();
    for (int32_t w = 0; w < words; ++w) to[w] |= from[w];
  }
  return matched.load();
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
  const int32_t rows = db.RowCount();
  const int32_t live = rows - int32_t(db.FreeSlots().size());
  const bool pageMode = h >= live || h >= rows / 64;
  const int32_t n = std::max(1, workers);
  const int32_t names = db.NameStore().count();
  const int32_t nameWords = (names + 31) / 32;
  ScanLoops loops(search, workers);
  rg_WenJianShuJuKu::ParallelPassGuard pass(db);
  LargePageArray<uint32_t> nameBitmaps;
  RowTests tests{db,
                 search,
                 types,
                 nullptr,
                 names,
                 db.KnownFieldOffset(kKnownFileType),
                 search.HasScope(),
                 !types.PassesAll(),
                 !db.AliasMap().empty()};

  if (SearchStopped(search)) return output->RemoveMinusOnes(), output->count();
  if (pageMode) {
    // A failed allocation falls back to matching names row by row.
    if (nameWords > 0 && nameBitmaps.Fill(int32_t(std::min<int64_t>(int64_t(n) * nameWords, INT32_MAX)), 0) &&
        int64_t(nameBitmaps.count()) == int64_t(n) * nameWords) {
      const int64_t matched = PrematchNames(db, search, n, loops, nameBitmaps, nameWords);
      if (matched == 0 && !tests.aliases) {
        output->SetCountDiscard(0);
        return 0;
      }
      tests.nameBits = nameBitmaps.data();
    }
  }
  if (SearchStopped(search)) return output->RemoveMinusOnes(), output->count();

  if (h < live) {
    // List mode: each position tested where it stands.
    if (!output->Fill(h, -1)) return 0;
    int32_t* out = output->data();
    loops.Run(h, [&](const tbb::blocked_range<int32_t>& r) {
      for (int32_t i = r.begin(); i < r.end(); ++i) {
        const FileId id = input[i];
        const uint8_t* row = db.GetLiveRow(id);
        if (row && tests.Passes(id, row, CurrentWorkerSlot())) out[i] = id;
      }
    });
    output->RemoveMinusOnes();
    return output->count();
  }

  // Page mode over a full list: rows in storage order into a row bitmap.
  LargePageArray<uint32_t> rowBits;
  if (!rowBits.Fill((rows + 31) / 32, 0)) return 0;
  std::atomic<int64_t> passed{0};
  const int32_t pages = db.PageCount();
  const int32_t stride = db.RowStride();
  loops.Run(pages, [&](const tbb::blocked_range<int32_t>& r) {
    for (int32_t p = r.begin(); p < r.end(); ++p) {
      const FileId first = p * kRowsPerPage;
      if (first >= rows) continue;
      const uint8_t* base = db.GetRow(first);
      if (!base) continue;
      const int32_t slot = CurrentWorkerSlot();
      const int32_t count = std::min(kRowsPerPage, rows - first);
      int64_t hits = 0;
      for (int32_t k = 0; k < count; ++k) {
        const uint8_t* row = base + int64_t(k) * stride;
        if (RowNameIndex(row) == kFreeSlotMark) continue;
        if (tests.Passes(first + k, row, slot)) {
          SetBit(rowBits.data(), first + k);
          ++hits;
        }
      }
      passed.fetch_add(hits, std::memory_order_relaxed);
    }
  });
  if (passed.load() == 0 || !output->SetCountDiscard(h)) {
    output->SetCountDiscard(0);
    return 0;
  }
  // Count per chunk, prefix offsets, then each chunk writes its own range.
  LargePageArray<int32_t> counts, offsets;
  if (!counts.Fill(n, 0) || !offsets.Fill(n, 0)) {
    output->SetCountDiscard(0);
    return 0;
  }
  const int32_t chunk = int32_t((int64_t(h) + n - 1) / n);
  const uint32_t* bits = rowBits.data();
  auto inResult = [&](FileId id) { return id >= 0 && id < rows && TestBit(bits, id); };
  loops.Run(n, [&](const tbb::blocked_range<int32_t>& r) {
    for (int32_t k = r.begin(); k < r.end(); ++k) {
      const int32_t end = int32_t(std::min<int64_t>(int64_t(k + 1) * chunk, h));
      int32_t c = 0;
      for (int32_t i = k * chunk; i < end; ++i) c += inResult(input[i]) ? 1 : 0;
      counts[k] = c;
    }
  });
  int32_t total = 0;
  for (int32_t k = 0; k < n; ++k) {
    offsets[k] = total;
    total += counts[k];
  }
  int32_t* out = output->data();
  loops.Run(n, [&](const tbb::blocked_range<int32_t>& r) {
    for (int32_t k = r.begin(); k < r.end(); ++k) {
      const int32_t end = int32_t(std::min<int64_t>(int64_t(k + 1) * chunk, h));
      int32_t w = offsets[k];
      for (int32_t i = k * chunk; i < end; ++i)
        if (inResult(input[i])) out[w++] = input[i];
    }
  });
  output->SetCountDiscard(total);
  return total;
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
  thread_local std::vector<char> scratch;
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

int32_t ParallelScanRows(const rg_WenJianShuJuKu& db, int32_t workers, const zem::db::PagedArray<int32_t>& input,
                         zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int* output, const ScanSearchParams& search,
                         const FileTypeSet& types) {
  return ScanRows(db, workers, input.data(), input.count(), output, search, types);
}

}  // namespace rg_Zemlok_ShuJuKu
