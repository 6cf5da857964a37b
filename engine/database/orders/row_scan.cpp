// The row scan: the calling thread and up to workers - 1 helpers from the
// engine arena claim chunks of every phase in turn (names into a bitmap,
// rows in storage order, the input order restored), each phase closed by a
// wait for the chunks still in progress. The calling thread never waits for
// a helper to start or to end: one that starts late finds every chunk taken
// and leaves. Small scans run on the calling thread alone.
#include "engine/database/orders/row_scan.h"
#include "engine/foundation/threads/thread_scratch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <oneapi/tbb/task_arena.h>

#include "engine/database/orders/name_rows.h"
#include "engine/database/rows/db_support.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/threads/engine_arena.h"

namespace rg_Zemlok_ShuJuKu {

namespace {

using rg_Zemlok_WenJianMing::EntryBytes;
using rg_Zemlok_WenJianMing::EntryLength;
using rg_Zemlok_WenJianMing::NameEntry;

inline bool TestBit(const uint32_t* bits, int32_t i) { return (bits[i >> 5] >> (i & 31)) & 1; }
inline int32_t Ones(uint32_t w) { return __builtin_popcount(w); }

// Chunk sizes of the phases, and the sizes below which the whole scan runs
// on the calling thread (waking workers costs more than they save there).
constexpr int32_t kNameChunkWords = 64;  // 2,048 names
constexpr int32_t kRowBlock = 8192;      // rows; divides kRowsPerPage
constexpr int32_t kRowBlockWords = kRowBlock / 32;
constexpr int32_t kIdChunk = 16384;  // input positions
constexpr int32_t kListChunk = 1024;
constexpr int32_t kSerialNames = 16384;
constexpr int32_t kSerialRows = 65536;
constexpr int32_t kSerialIds = 65536;
constexpr int32_t kSerialList = 4096;
// The matched names' rows are reached from the names, and put in order by
// their places, while they are at most the table's rows / this share (0: never).
std::atomic<int32_t> gReachShare{64};
std::atomic<int64_t> gReached{0};
static_assert(kRowsPerPage % kRowBlock == 0, "a row block never spans two pages");

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool SearchStopped(const ScanSearchParams& search) {
  tbb::task_group_context* c = search.ResultContext();
  return search.IsCancelled() || (c && c->is_group_execution_cancelled());
}

// One phase: chunks claimed one at a time by whichever member of the team
// asks next. Every claimed chunk is counted done, also when skipped after a
// stop, so a wait for the phase only waits for chunks that running members
// hold.
class Phase {
 public:
  void SetChunks(int32_t chunks) { chunks_ = chunks; }
  template <class F>
  void Work(std::atomic<bool>& stop, F&& chunk) {
    for (;;) {
      const int32_t c = next_.fetch_add(1, std::memory_order_relaxed);
      if (c >= chunks_) return;
      if (!stop.load(std::memory_order_relaxed)) chunk(c);
      done_.fetch_add(1, std::memory_order_release);
    }
  }
  void Wait() const {
    for (int32_t spins = 0; done_.load(std::memory_order_acquire) < chunks_; ++spins) {
      if (spins < 256) __builtin_ia32_pause();
      else std::this_thread::yield();
    }
  }
  int32_t chunks() const { return chunks_; }

 private:
  int32_t chunks_ = 0;
  std::atomic<int32_t> next_{0};
  std::atomic<int32_t> done_{0};
};

// Bitmaps and counts of a scan (every word is written before it is read),
// kept per calling thread so a scan allocates nothing once its thread has
// scanned a table of this size.
struct ScanScratch {
  std::vector<uint32_t> nameBits;
  std::vector<uint32_t> rowBits;
  std::vector<int32_t> counts;
  std::vector<uint64_t> reached;  // place << 32 | id
  std::vector<int32_t> matched;   // the matched names of a reach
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

// Whether a wildcard search's groups leave a name mask a chance, kept per
// value of the mask bits the search reads (few bits: few values). The
// search is first asked at the first mask (a late helper never asks).
class CandidateCache {
 public:
  explicit CandidateCache(const ScanSearchParams& search) : search_(search) {}
  bool MayMatch(uint64_t mask) {
    if (!haveBits_) {
      bits_ = search_.CandidateMaskBits();
      haveBits_ = true;
    }
    if (mask == 0) return search_.FirstCandidateGroup(0) >= 0;  // unknown
    const uint64_t key = mask & bits_;
    Slot& s = slots_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
    if (!s.filled || s.key != key) {
      s.key = key;
      s.filled = true;
      s.candidate = search_.FirstCandidateGroup(mask) >= 0;
    }
    return s.candidate;
  }

 private:
  static constexpr int kBits = 10;
  struct Slot {
    uint64_t key = 0;
    bool filled = false;
    bool candidate = false;
  };
  const ScanSearchParams& search_;
  uint64_t bits_ = 0;
  bool haveBits_ = false;
  Slot slots_[1 << kBits];
};

// The scan of one call: its inputs, scratch, phases and totals. Shared with
// the helpers, which touch nothing but the phase counters once every chunk
// is taken (so a late helper may hold it after the call returned).
class Scan {
 public:
  Scan(const rg_WenJianShuJuKu& db, int32_t workers, const int32_t* input, int32_t h,
       zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& output, const ScanSearchParams& search,
       const FileTypeSet& types, ScanScratch& scratch, ScanSteps* steps)
      : db_(db),
        workers_(workers),
        input_(input),
        h_(h),
        output_(output),
        search_(search),
        scratch_(scratch),
        steps_(steps),
        rows_(db.RowCount()),
        names_(db.NameStore().count()),
        tests_{db,
               search,
               types,
               nullptr,
               names_,
               db.KnownFieldOffset(kKnownFileType),
               search.HasScope(),
               !types.PassesAll(),
               !db.AliasMap().empty()},
        wildcard_(search.MatchKind() == 0),
        requiredMask_(search.RequiredNameMask()) {}

  int32_t Run(const std::shared_ptr<Scan>& self);
  // A member's part: every phase in turn (the calling thread reaches the
  // rows from the names instead when few rows have a matched name).
  void Member();

 private:
  // Whether the matched names' rows are few enough to reach (every member
  // decides alike: the names phase has ended for all).
  bool ReachDecided();
  bool CountReachable() const;
  // The rows and order phases, from the first chunk still unclaimed.
  void RowsAndOrder(int32_t slot);
  // The matched names' rows that pass, in input order; false (nothing
  // written) when the name rows disagree with the table.
  bool Reach(int32_t slot, int32_t* total);
  void MatchNames(int32_t chunk, int32_t slot, CandidateCache& cache);
  void TestRows(int32_t block, int32_t slot);
  void KeepInOrder(int32_t chunk, int32_t slot);
  // Stops the team when the search was cancelled or overtaken.
  void CheckStop() {
    if (SearchStopped(search_)) stop_.store(true, std::memory_order_relaxed);
  }
  void Stamp(std::atomic<int64_t>& at) {
    if (!steps_) return;
    int64_t none = 0;
    at.compare_exchange_strong(none, NowNs());
  }

  const rg_WenJianShuJuKu& db_;
  const int32_t workers_;
  const int32_t* input_;
  const int32_t h_;
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& output_;
  const ScanSearchParams& search_;
  ScanScratch& scratch_;
  ScanSteps* steps_;
  const int32_t rows_;
  const int32_t names_;
  RowTests tests_;
  const bool wildcard_;
  const uint64_t requiredMask_;
  NameRowsView nameRows_;   // set when rows may be reached from the names
  bool reachable_ = false;
  int32_t reachShare_ = 0;
  std::atomic<int32_t> reach_{-1};  // -1 undecided, -2 deciding, 0 pass over the rows, 1 reach them
  bool fullInput_ = false;  // rows in storage order, then the input order
  bool matchNames_ = false;  // the name phase runs
  int32_t* out_ = nullptr;
  int32_t orderChunk_ = kIdChunk;
  Phase namePhase_, rowPhase_, orderPhase_;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> nameMatches_{0}, rowHits_{0}, namesTested_{0};
  std::atomic<int64_t> namesDoneAt_{0}, rowsDoneAt_{0};
};

void Scan::MatchNames(int32_t chunk, int32_t slot, CandidateCache& cache) {
  CheckStop();
  const auto& store = db_.NameStore();
  NameEntry* const* entries = store.Names().data();
  const uint64_t* features = store.Features().data();
  const int32_t featureCount = store.Features().count();
  const int32_t first = chunk * kNameChunkWords * 32;
  const int32_t last = std::min(first + kNameChunkWords * 32, names_);
  // The chunk's candidates first (entry pointers and masks only), then
  // their texts, each fetched a few names ahead of its match.
  int32_t candidates[kNameChunkWords * 32];
  uint64_t masks[kNameChunkWords * 32];
  int32_t n = 0;
  for (int32_t j = first; j < last; ++j) {
    uint64_t mask = j < featureCount ? features[j] : 0;
    if (mask == 0) mask = store.GetTextFeature(j);  // computed once and kept (0 for an empty slot)
    // A name without a character every match needs is left untouched, as
    // is a wildcard name whose letters rule out every group (an empty slot's
    // stale mask may be read here: it never matches anyway).
    if ((mask & requiredMask_) != requiredMask_ && mask != 0) continue;
    if (wildcard_ && !cache.MayMatch(mask)) continue;
    if (!entries[j]) continue;
    candidates[n] = j;
    masks[n++] = mask;
  }
  constexpr int32_t kAhead = 8;
  for (int32_t k = 0; k < std::min(n, kAhead); ++k) __builtin_prefetch(entries[candidates[k]]);
  uint32_t* bits = scratch_.nameBits.data() + (first >> 5);
  std::memset(bits, 0, size_t((last - first + 31) >> 5) * sizeof(uint32_t));
  int64_t matched = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (k + kAhead < n) __builtin_prefetch(entries[candidates[k + kAhead]]);
    const int32_t j = candidates[k];
    const NameEntry* e = entries[j];
    if (search_.MatchName(EntryBytes(e), EntryLength(e), masks[k], slot)) {
      bits[(j - first) >> 5] |= uint32_t(1) << ((j - first) & 31);
      ++matched;
    }
  }
  if (matched) nameMatches_.fetch_add(matched, std::memory_order_relaxed);
  if (steps_) namesTested_.fetch_add(n, std::memory_order_relaxed);
}

void Scan::TestRows(int32_t b, int32_t slot) {
  CheckStop();
  uint32_t* out = scratch_.rowBits.data() + int64_t(b) * kRowBlockWords;
  const FileId first = b * kRowBlock;
  const int32_t count = std::min(kRowBlock, rows_ - first);
  const uint8_t* base = db_.GetRow(first);
  if (!base) {
    std::fill(out, out + kRowBlockWords, 0u);
    return;
  }
  const int32_t stride = db_.RowStride();
  int32_t hits = 0;
  const bool bitsOnly = tests_.NameBitsOnly();
  const uint32_t* nameBits = tests_.nameBits;
  const uint32_t nameCount = uint32_t(tests_.nameCount);
  for (int32_t w = 0; w < kRowBlockWords; ++w) {
    const int32_t k0 = w * 32, k1 = std::min(k0 + 32, count);
    uint32_t word = 0;
    for (int32_t k = k0; k < k1; ++k) {
      const uint8_t* row = base + int64_t(k) * stride;
      const int32_t q = RowNameIndex(row);
      bool pass;
      if (bitsOnly) pass = uint32_t(q) < nameCount && TestBit(nameBits, q);  // free slots are negative
      else pass = q != kFreeSlotMark && tests_.Passes(first + k, row, slot);
      if (pass) word |= uint32_t(1) << (k - k0);
    }
    out[w] = word;
    hits += Ones(word);
  }
  if (hits) rowHits_.fetch_add(hits, std::memory_order_relaxed);
}

// Each chunk of positions writes its kept ids at its own start and counts
// them; the chunks are closed up afterwards.
void Scan::KeepInOrder(int32_t chunk, int32_t slot) {
  CheckStop();
  const int32_t begin = chunk * orderChunk_;
  const int32_t end = int32_t(std::min<int64_t>(int64_t(begin) + orderChunk_, h_));
  int32_t w = begin;
  if (fullInput_) {
    const uint32_t* rowBits = scratch_.rowBits.data();
    const uint32_t rows = uint32_t(rows_);
    for (int32_t i = begin; i < end; ++i) {
      const FileId id = input_[i];
      if (uint32_t(id) < rows && TestBit(rowBits, id)) out_[w++] = id;
    }
  } else {
    for (int32_t i = begin; i < end; ++i) {
      const FileId id = input_[i];
      const uint8_t* row = db_.GetLiveRow(id);
      if (row && tests_.Passes(id, row, slot)) out_[w++] = id;
    }
  }
  scratch_.counts[size_t(chunk)] = w - begin;
}

bool Scan::ReachDecided() {
  if (!reachable_) return false;
  // One member decides; a helper that comes late reads only the decision.
  int32_t d = reach_.load(std::memory_order_acquire);
  if (d >= 0) return d == 1;
  if (reach_.compare_exchange_strong(d, -2)) {
    reach_.store(CountReachable() ? 1 : 0, std::memory_order_release);
  } else {
    for (int32_t spins = 0; (d = reach_.load(std::memory_order_acquire)) < 0; ++spins) {
      if (spins < 256) __builtin_ia32_pause();
      else std::this_thread::yield();
    }
  }
  return reach_.load(std::memory_order_acquire) == 1;
}

bool Scan::CountReachable() const {
  const int64_t limit = rows_ / reachShare_;
  if (nameMatches_.load(std::memory_order_relaxed) > limit) return false;
  const uint32_t* bits = scratch_.nameBits.data();
  NameRowBound bound(nameRows_);
  int64_t reached = 0;
  for (int32_t w = 0; w < (names_ + 31) / 32; ++w) {
    for (uint32_t word = bits[w]; word; word &= word - 1) reached += bound.Of(w * 32 + __builtin_ctz(word));
    if (reached > limit) return false;
  }
  return true;
}

void Scan::RowsAndOrder(int32_t slot) {
  if (fullInput_) {
    rowPhase_.Work(stop_, [&](int32_t b) { TestRows(b, slot); });
    rowPhase_.Wait();
    Stamp(rowsDoneAt_);
    if (rowHits_.load(std::memory_order_relaxed) == 0) return;
  }
  orderPhase_.Work(stop_, [&](int32_t c) { KeepInOrder(c, slot); });
  orderPhase_.Wait();
}

bool Scan::Reach(int32_t slot, int32_t* total) {
  std::vector<uint64_t>& found = scratch_.reached;
  std::vector<int32_t>& matched = scratch_.matched;
  found.clear();
  matched.clear();
  const uint32_t* bits = scratch_.nameBits.data();
  for (int32_t w = 0; w < (names_ + 31) / 32; ++w)
    for (uint32_t word = bits[w]; word; word &= word - 1) matched.push_back(w * 32 + __builtin_ctz(word));
  // Each name's run is fetched ahead of its walk: its place in the order
  // kAhead * 2 names ahead, the rows there (its first, and the next, which
  // may end the run) kAhead names ahead.
  constexpr size_t kAhead = 6;
  const NameRowsView& v = nameRows_;
  auto singleRun = [&](size_t k) {
    const uint32_t first = k < matched.size() ? v.FirstRun(matched[k]) : 0;
    return first != 0 && first != v.SeveralRuns() ? int32_t((first >> 1) - 1) : -1;
  };
  for (size_t k = 0; k < matched.size(); ++k) {
    if (const int32_t at = singleRun(k + 2 * kAhead); at >= 0) __builtin_prefetch(input_ + at);
    if (const int32_t at = singleRun(k + kAhead); at >= 0 && at < h_) {
      for (int32_t p = at; p < std::min(at + 2, h_); ++p)
        if (const uint8_t* row = db_.GetRow(input_[p])) __builtin_prefetch(row);
    }
    const int32_t j = matched[k];
    const bool agreed = ForEachNameRow(db_, v, input_, h_, j, [&](int32_t at, FileId id, const uint8_t* row) {
      if (tests_.Passes(id, row, slot)) found.push_back(uint64_t(at) << 32 | uint32_t(id));
    });
    if (!agreed) return false;
  }
  Stamp(rowsDoneAt_);
  std::sort(found.begin(), found.end());
  for (size_t k = 0; k < found.size(); ++k) out_[k] = int32_t(uint32_t(found[k]));
  *total = int32_t(found.size());
  return true;
}

void Scan::Member() {
  const int32_t slot = CurrentWorkerSlot();
  if (matchNames_) {
    CandidateCache cache(search_);
    namePhase_.Work(stop_, [&](int32_t c) { MatchNames(c, slot, cache); });
    namePhase_.Wait();
    Stamp(namesDoneAt_);
    if (nameMatches_.load(std::memory_order_relaxed) == 0 && !tests_.aliases) return;
    if (ReachDecided()) return;  // the calling thread reaches the rows
  }
  RowsAndOrder(slot);
}

int32_t Scan::Run(const std::shared_ptr<Scan>& self) {
  const int64_t t0 = steps_ ? NowNs() : 0;
  auto empty = [&] {
    output_.SetCountDiscard(0);
    return 0;
  };
  const int32_t live = rows_ - int32_t(db_.FreeSlots().size());
  fullInput_ = h_ >= live;
  // Matching every name first pays for a full input or one at least half
  // the size of the names; a failed allocation matches names row by row.
  matchNames_ = names_ > 0 && (fullInput_ || h_ >= names_ / 2) &&
                GrowTo(scratch_.nameBits, size_t(names_ + 31) / 32);
  if (matchNames_) tests_.nameBits = scratch_.nameBits.data();
  // Rows reached from the names: over the table's whole default order,
  // without aliases (a row may match by its alias alone).
  reachShare_ = gReachShare.load(std::memory_order_relaxed);
  reachable_ = matchNames_ && fullInput_ && !tests_.aliases && reachShare_ > 0 &&
               CurrentNameRows(db_, input_, h_, &nameRows_) && nameRows_.names == names_ && nameRows_.rows == rows_;
  const int32_t blocks = fullInput_ ? (rows_ + kRowBlock - 1) / kRowBlock : 0;
  orderChunk_ = fullInput_ ? kIdChunk : kListChunk;
  const int32_t chunks = int32_t((int64_t(h_) + orderChunk_ - 1) / orderChunk_);
  if ((fullInput_ && !GrowTo(scratch_.rowBits, size_t(blocks) * kRowBlockWords)) ||
      !GrowTo(scratch_.counts, size_t(std::max(blocks, chunks))) || !output_.SetCountDiscard(h_))
    return empty();
  out_ = output_.data();
  namePhase_.SetChunks(matchNames_ ? (names_ + 32 * kNameChunkWords - 1) / (32 * kNameChunkWords) : 0);
  rowPhase_.SetChunks(blocks);
  orderPhase_.SetChunks(chunks);

  // The calling thread alone for a small scan; else with helpers, at most
  // `workers` members in all (their number is the cap).
  const bool serial = workers_ <= 1 ||
                      (fullInput_ ? names_ <= kSerialNames && rows_ <= kSerialRows && h_ <= kSerialIds
                                  : h_ <= kSerialList && !matchNames_);
  int32_t loops = 0;
  if (!serial) {
    const int32_t helpers = std::min(workers_, std::max({namePhase_.chunks(), blocks, chunks, 1})) - 1;
    tbb::task_arena& arena = zem::EngineArena();
    try {
      for (int32_t i = 0; i < helpers; ++i) arena.enqueue([self] { self->Member(); });
    } catch (const std::bad_alloc&) {
      // Fewer helpers; the calling thread takes what they leave.
    }
    loops = helpers > 0 ? 1 : 0;
  }
  Member();
  int32_t reached = -1;
  if (!stop_.load() && matchNames_ && nameMatches_.load() > 0 && ReachDecided() && !Reach(CurrentWorkerSlot(), &reached))
    RowsAndOrder(CurrentWorkerSlot());  // the name rows disagree: the passes, on this thread alone
  if (steps_) {
    const int64_t end = NowNs();
    const int64_t names = namesDoneAt_.load() ? namesDoneAt_.load() : t0;
    const int64_t rows = rowsDoneAt_.load() ? rowsDoneAt_.load() : names;
    steps_->namesNs = names - t0;
    steps_->rowsNs = rows - names;
    steps_->orderNs = end - rows;
    steps_->parallelLoops = loops;
    steps_->namesTested = namesTested_.load();
  }
  // A stop, or a phase that found nothing (the order phase did not run).
  if (stop_.load() || SearchStopped(search_)) return empty();
  if (matchNames_ && nameMatches_.load() == 0 && !tests_.aliases) return empty();
  if (reached >= 0) {
    gReached.fetch_add(1, std::memory_order_relaxed);
    output_.SetCountDiscard(reached);
    return reached;
  }
  if (fullInput_ && rowHits_.load() == 0) return empty();
  // Close up the chunks.
  int32_t total = 0;
  const int32_t* counts = scratch_.counts.data();
  for (int32_t k = 0; k < chunks; ++k) {
    const int32_t begin = k * orderChunk_;
    if (total != begin && counts[k] > 0) std::memmove(out_ + total, out_ + begin, size_t(counts[k]) * sizeof(int32_t));
    total += counts[k];
  }
  output_.SetCountDiscard(total);
  return total;
}

// A thread's scratch: the search thread keeps its bitmaps between scans.
ScanScratch& ThreadScanScratch() {
  static zem::ThreadScratch<ScanScratch> tScratch;
  return tScratch.Get();
}

int32_t ScanRows(const rg_WenJianShuJuKu& db, int32_t workers, const int32_t* input, int32_t h,
                 zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int* output, const ScanSearchParams& search,
                 const FileTypeSet& types, ScanSteps* steps) {
  ZEM_FUNCTION_TAG(L"{BB76D9FC-1172-4018-B5B0-49D2E3827B8D}");
  const int64_t t0 = steps ? NowNs() : 0;
  if (!output) return 0;
  if (h <= 0 || !input) {
    output->SetCountDiscard(0);
    return 0;
  }
  if (SearchStopped(search)) return output->RemoveMinusOnes(), output->count();
  rg_WenJianShuJuKu::ParallelPassGuard pass(db);
  std::shared_ptr<Scan> scan;
  try {
    scan = std::make_shared<Scan>(db, workers, input, h, *output, search, types, ThreadScanScratch(), steps);
  } catch (const std::bad_alloc&) {
    output->SetCountDiscard(0);
    return 0;
  }
  const int32_t n = scan->Run(scan);
  if (steps) steps->totalNs = NowNs() - t0;
  return n;
}

}  // namespace

void SetScanRowsReachShare(int32_t share) { gReachShare.store(std::max(share, 0)); }
int64_t ScanRowsReachedFromNames() { return gReached.load(); }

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
  return ScanRows(db, workers, input.data(), input.count(), output, search, types, nullptr);
}

int32_t ParallelScanRowsWithSteps(const rg_WenJianShuJuKu& db, int32_t workers,
                                  const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& input,
                                  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int* output,
                                  const ScanSearchParams& search, const FileTypeSet& types, ScanSteps* steps) {
  if (steps) *steps = ScanSteps{};
  if (output == &input) return 0;
  return ScanRows(db, workers, input.data(), input.count(), output, search, types, steps);
}

}  // namespace rg_Zemlok_ShuJuKu
