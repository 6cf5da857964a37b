#include "engine/sql/aggregates/sql_groupby_storage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/database/database.h"
#include "engine/database/names/name_store.h"
#include "engine/database/orders/row_scan.h"
#include "engine/sql/aggregates/sql_aggregate.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/aggregates/sql_group_stat_values.h"
#include "engine/sql/run/sql_id_pass.h"
#include "engine/sql/run/sql_kept.h"
#include "engine/sql/run/sql_parallel.h"
#include "engine/sql/run/sql_prefetch.h"
#include "engine/sql/run/sql_readers.h"

namespace rg_Zemlok_SQL {

// The Ext of a stored name read from the name's last 8 bytes (an entry's
// header lies before its bytes, so from 3 bytes on they are there): its
// length, 0 for none, and its bytes as a number (zero above) in *packed;
// -1 when those bytes do not settle it (past 8 bytes, no dot among them).
int32_t TailExtension(const char* bytes, int32_t length, uint64_t* packed) {
  if (length < 3) return -1;
  uint64_t w;
  std::memcpy(&w, bytes + length - 8, 8);
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t x = w ^ 0x2E2E2E2E2E2E2E2Eull;  // a dot's byte becomes 0
  uint64_t dots = ~(((x & kLow7) + kLow7) | x | kLow7);  // the top bit of each byte that was a dot
  if (length < 8) dots &= ~uint64_t(0) << (8 * (8 - length));  // the name's bytes only, not the header's
  if (dots == 0) return length <= 8 ? 0 : -1;
  const int32_t at = (63 - __builtin_clzll(dots)) >> 3;  // the last dot's byte
  const int32_t extLength = 7 - at;
  *packed = extLength == 0 ? 0 : w >> (8 * (at + 1));
  return extLength;
}

namespace {

using namespace rg_Zemlok_SQLShuJuLeiXing;
using parallel::ParallelPositions;
using parallel::WorkerCap;

std::atomic<bool> gStorageGrouping{true};
std::atomic<int64_t> gWindowCuts{0};

constexpr int32_t kBlock = 16384;         // rows, names or list positions per task step; the cancel test at each
// Row chunks a worker: a run's first loop wakes the workers, and those that
// come late still find rows to take.
constexpr int32_t kChunksPerWorker = 4;
constexpr int32_t kListLead = 16;         // list positions between a row group's fetch and its read
constexpr int32_t kKeySlots = 1 << 16;    // Ext keys: past half of them the general scan runs
static_assert(kKeySlots / 2 <= 32768, "group numbers fit 16 bits");

bool Cancelled(const SqlRunHost* host) { return host && host->IsCancelled(); }

// An id as the table's and the list's sums add it: a bijection (a multiply
// by an odd number, then a rotation), so one id listed in place of another
// always changes the sum; the rotation makes it no linear function of the
// id, so pairs of ids moved one up, one down show too. Three instructions a
// row or position, where SqlMixInt takes nine.
inline uint64_t ListMix(uint64_t id) {
  const uint64_t x = id * 0x9E3779B97F4A7C15ull;
  return (x << 29) | (x >> 35);
}

// Keys numbered from many threads at once without a lock: open addressing
// over a fixed number of slots; a slot is claimed (state 1), then its key
// and group number written and published (state 2). Group numbers are
// dense, in the order keys were first claimed. Past half full it refuses
// new keys. Made anew, or going on from the used slots and groups of an
// earlier table in the same arrays.
class SharedKeys {
 public:
  SharedKeys(std::vector<uint32_t>& state, std::vector<std::string_view>& keys, std::vector<int32_t>& groupOf,
             std::vector<int32_t>& slotOf, bool resume, int32_t used, int32_t groups)
      : state_(state), keys_(keys), groupOf_(groupOf), slotOf_(slotOf) {
    if (resume) {
      used_ = used;
      next_ = groups;
      return;
    }
    state_.assign(size_t(kKeySlots), 0);
    if (keys_.size() < size_t(kKeySlots)) keys_.resize(size_t(kKeySlots));
    if (groupOf_.size() < size_t(kKeySlots)) groupOf_.resize(size_t(kKeySlots));
    if (slotOf_.size() < size_t(kKeySlots / 2)) slotOf_.resize(size_t(kKeySlots / 2));
  }
  // The key's group; -1 when the table is full.
  int32_t Group(std::string_view key, uint64_t hash) {
    for (size_t i = size_t(hash) & kMask, probe = 0; probe < size_t(kKeySlots); ++probe, i = (i + 1) & kMask) {
      std::atomic_ref<uint32_t> state(state_[i]);
      uint32_t s = state.load(std::memory_order_acquire);
      if (s == 0) {
        if (used_.fetch_add(1, std::memory_order_relaxed) >= kKeySlots / 2) return -1;
        if (state.compare_exchange_strong(s, 1, std::memory_order_acq_rel)) {
          const int32_t group = next_.fetch_add(1, std::memory_order_relaxed);  // below used_, so below 2^15
          keys_[i] = key;
          groupOf_[i] = group;
          slotOf_[size_t(group)] = int32_t(i);
          state.store(2, std::memory_order_release);
          return group;
        }
        used_.fetch_sub(1, std::memory_order_relaxed);
      }
      while (s == 1) s = state.load(std::memory_order_acquire);
      if (keys_[i] == key) return groupOf_[i];
    }
    return -1;
  }
  int32_t Count() const { return next_.load(); }  // after the pass
  int32_t Used() const { return used_.load(); }
  std::string_view KeyOf(int32_t group) const { return keys_[size_t(slotOf_[size_t(group)])]; }

 private:
  static constexpr size_t kMask = size_t(kKeySlots) - 1;
  std::vector<uint32_t>& state_;
  std::vector<std::string_view>& keys_;
  std::vector<int32_t>& groupOf_;  // by slot
  std::vector<int32_t>& slotOf_;   // by group
  std::atomic<int32_t> used_{0}, next_{0};
};

// What a group gathers from its rows in any order.
struct Part {
  int64_t count = 0, sum = 0, min = INT64_MAX, max = INT64_MIN;
  int64_t stats[kGroupStatCount];
  int32_t ties[2] = {0, 0};
  Part() { InitSqlStats(stats); }
};

// What a group of files (GROUP BY Ext) gathers from its rows in any order.
struct FilePart : SqlFileStats {
  int64_t sum = 0, min = INT64_MAX, max = INT64_MIN;
};

// One chunk of rows: the parts of the groups it meets.
struct ChunkParts {
  std::vector<int32_t> local;  // by group: index into parts, -1 not met
  std::vector<FilePart> parts;
  uint64_t idSum = 0;          // of ListMix(id) over the rows grouped
};

// Everything a run writes but the groups, kept between runs: fresh pages
// cost more than the work under Wine (each first touch a fault).
struct Scratch {
  std::vector<int16_t> rowGroup, posGroup;  // groups are fewer than 2^15 (half the key slots)
  std::vector<int16_t> nameGroup;  // by name slot: its Ext's group, -1 none
  std::vector<int32_t> slotGroup, groupSlot, counts, firsts, groupFirst;
  std::vector<int64_t> totals;
  std::vector<uint32_t> keyState;
  std::vector<std::string_view> keys;
  std::vector<uint64_t> liveBits;
  std::vector<ChunkParts> chunks;
  std::vector<Part> all;
  // The Ext name pass of the last run, for the next over the same store:
  // nameGroup and the keys (views into its entries) hold for its first
  // extNames slots while no slot was rewritten since (extRewrites).
  const void* extStore = nullptr;
  uint64_t extRewrites = 0;
  int32_t extNames = 0, extUsed = 0, extGroups = 0;
};

template <class T>
void Fit(std::vector<T>& v, size_t n) {
  if (v.size() < n) v.resize(n);
}

// The outcome of a cancelled run.
int32_t CancelledRun(std::string* errorText) {
  if (errorText) *errorText = kSqlCancelled;
  return kStorageGroupFailed;
}

// The phases of the run for the benchmark's note: rows until groupingStart,
// then the groups until now.
void NoteTimes(std::chrono::steady_clock::time_point passStart, std::chrono::steady_clock::time_point groupingStart) {
  if (!gSqlAggregateTimes) return;
  const auto end = std::chrono::steady_clock::now();
  gSqlAggregateTimes->rowPassMs = std::chrono::duration<double, std::milli>(groupingStart - passStart).count();
  gSqlAggregateTimes->groupingMs = std::chrono::duration<double, std::milli>(end - groupingStart).count();
}

// [start of chunk c) when `count` units are split into `chunks`.
int32_t ChunkStart(int32_t count, int32_t chunks, int32_t c) { return int32_t(int64_t(count) * c / chunks); }

struct Scan {
  const SqlRunHost* host;
  const rg_SQLXiangLiangZhiHangShangXiaWen& context;
  const rg_SQLPGChaXunJiHua& plan;
  const GroupShape& g;
  const rg_WenJianShuJuKu& db;
  const std::vector<uint64_t>* passBits;
  SqlStatFields fields;
  bool scope = false;
  bool single = false;  // no key, one SUM/AVG/MIN/MAX: the group's own sum/min/max
  bool window = false;  // the finishing follows: only the groups its window keeps may be made
  int32_t workers = 1;
  // A WHERE over the name alone, decided first once per name slot in the
  // name store's order (root -1: none, or decided by passBits).
  int32_t root = -1;
  // The name verdicts, copied into a loop's locals.
  struct NameTest {
    bool readsExt = false;
    int32_t dirConstant = -1;  // over Ext alone a folder's verdict (its Ext is empty): 1 passes, 0 fails; -1 by name
    int32_t nameSlots = 0, type = -1;
    const uint64_t* fileVerdict = nullptr;  // a bit per name slot: 1 passes
    const uint64_t* dirVerdict = nullptr;
    const uint64_t* doubtVerdict = nullptr;  // null when a regular expression left no name undecided
  } names;

  bool NamePasses(const NameTest& t, FileId id, const uint8_t* row) const {
    const int32_t k = rg_Zemlok_ShuJuKu::RowNameIndex(row);
    if (uint32_t(k) >= uint32_t(t.nameSlots) || (t.doubtVerdict && ((t.doubtVerdict[size_t(k) >> 6] >> (k & 63)) & 1)))
      return EvaluateSqlNode(db, id, plan.whereNodes, root, rg_Zemlok_ShuJuKu::CurrentWorkerSlot(), host);
    const bool dir = t.readsExt && row[t.type] == rg_Zemlok_ShuJuKu::kDirectoryType;
    if (dir && t.dirConstant >= 0) return t.dirConstant != 0;
    return ((dir ? t.dirVerdict : t.fileVerdict)[size_t(k) >> 6] >> (k & 63)) & 1;
  }

  // body(id, row) for each live qualifying row of [from, to) (from a
  // multiple of 64): with the WHERE's bits only the rows they hold. In a
  // walk of every row, ahead(row) is called for the row kRowLead on in the
  // same page, for what the body will read of it.
  static constexpr int32_t kRowLead = 16;
  template <class Body, class Ahead = void (*)(const uint8_t*)>
  [[gnu::always_inline]] void ForRows(FileId from, FileId to, Body&& body, Ahead&& ahead = [](const uint8_t*) {}) const {
    if (passBits) {
      const std::vector<uint64_t>& bits = *passBits;
      for (FileId word = from >> 6; word <= (to - 1) >> 6 && size_t(word) < bits.size(); ++word) {
        for (uint64_t w = bits[size_t(word)]; w != 0; w &= w - 1) {
          const FileId id = (word << 6) + __builtin_ctzll(w);
          if (id >= to) break;
          if (const uint8_t* row = db.GetLiveRow(id)) body(id, row);
        }
      }
      return;
    }
    // Page by page: the rows of a page lie at one stride. Without a scope
    // the loop is made once with and once without the name test.
    const int32_t stride = db.RowStride();
    const NameTest test = names;  // a local: the body's stores could otherwise change it
    to = std::min(to, db.RowCount());
    auto walk = [&](auto scopedC, auto testedC) __attribute__((always_inline)) {
      constexpr bool scoped = decltype(scopedC)::value;  // with a scope the name test is decided per row
      const bool tested = scoped ? root >= 0 : decltype(testedC)::value;
      for (FileId start = from; start < to;) {
        const FileId end = std::min<FileId>(to, (start | rg_Zemlok_ShuJuKu::kRowSlotMask) + 1);
        const uint8_t* row = db.GetRow(start);
        for (FileId id = start; row && id < end; ++id, row += stride) {
          if (id + kRowLead < end) ahead(row + kRowLead * stride);
          if (rg_Zemlok_ShuJuKu::RowNameIndex(row) == rg_Zemlok_ShuJuKu::kFreeSlotMark) continue;
          if ((!scoped || host->IsInScope(db, id)) && (!tested || NamePasses(test, id, row))) body(id, row);
        }
        start = end;
      }
    };
    if (scope) walk(std::true_type(), std::false_type());
    else if (root >= 0) walk(std::false_type(), std::true_type());
    else walk(std::false_type(), std::false_type());
  }

  // One more row; values: the aggregates of a query without GROUP BY, else
  // null; kComplete: the table has every field the statistics read.
  template <bool kComplete = false>
  [[gnu::always_inline]] void Add(Part& p, int64_t* values, FileId id, const uint8_t* row) const {
    const bool first = p.count == 0;
    p.count += 1;
    AccumulateSqlStatValues(p.stats, fields.template Read<kComplete>(row), id, fields.countAttributes, p.ties);
    if (values) {
      for (size_t i = 0; i < plan.aggregateKinds.size(); ++i) {
        const int32_t kind = plan.aggregateKinds[i];
        if (kind == kAggCount) {
          values[i] += 1;
          continue;
        }
        const int64_t v = SqlColumnIntValue(db, id, plan.aggregateColumns[i]);
        if (first) values[i] = v;
        else if (kind == kAggMin) values[i] = std::min(values[i], v);
        else if (kind == kAggMax) values[i] = std::max(values[i], v);
        else values[i] = int64_t(uint64_t(values[i]) + uint64_t(v));
      }
      if (!single) return;
    } else if (!g.valuesNeeded) {
      return;
    }
    const int64_t v = SqlColumnIntValue(db, id, plan.firstAggregateColumn);
    if (first) {
      p.sum = p.min = p.max = v;
    } else {
      p.sum = int64_t(uint64_t(p.sum) + uint64_t(v));
      p.min = std::min(p.min, v);
      p.max = std::max(p.max, v);
    }
  }

  // Adds another part of the same group (any order).
  void Merge(Part& p, int64_t* values, const Part& q, const int64_t* more) const {
    if (q.count == 0) return;
    const size_t aggregates = plan.aggregateKinds.size();
    if (p.count == 0) {
      p = q;
      if (values) std::copy(more, more + aggregates, values);
      return;
    }
    p.count += q.count;
    MergeSqlStatsWithTies(p.stats, p.ties, q.stats, q.ties);
    if (values) {
      for (size_t i = 0; i < aggregates; ++i) {
        const int32_t kind = plan.aggregateKinds[i];
        if (kind == kAggMin) values[i] = std::min(values[i], more[i]);
        else if (kind == kAggMax) values[i] = std::max(values[i], more[i]);
        else values[i] = int64_t(uint64_t(values[i]) + uint64_t(more[i]));
      }
      if (!single) return;
    } else if (!g.valuesNeeded) {
      return;
    }
    p.sum = int64_t(uint64_t(p.sum) + uint64_t(q.sum));
    p.min = std::min(p.min, q.min);
    p.max = std::max(p.max, q.max);
  }

  // One more row of a group of files, as Add (values: g.valuesNeeded).
  [[gnu::always_inline]] void AddFile(FilePart& p, FileId id, const SqlStatRow& r, bool countAttributes,
                                      bool values) const {
    p.Add(r, id, countAttributes);
    if (!values) return;
    const int64_t v = SqlColumnIntValue(db, id, plan.firstAggregateColumn);
    if (p.count == 1) {
      p.sum = p.min = p.max = v;
    } else {
      p.sum = int64_t(uint64_t(p.sum) + uint64_t(v));
      p.min = std::min(p.min, v);
      p.max = std::max(p.max, v);
    }
  }

  // Merge in two steps, for when only some groups are made: the count and
  // values of another part of the same group, then its statistics.
  void MergeCount(Part& p, const FilePart& q) const {
    if (q.count == 0) return;
    const bool first = p.count == 0;
    p.count += q.count;
    if (!g.valuesNeeded) return;
    if (first) {
      p.sum = q.sum;
      p.min = q.min;
      p.max = q.max;
      return;
    }
    p.sum = int64_t(uint64_t(p.sum) + uint64_t(q.sum));
    p.min = std::min(p.min, q.min);
    p.max = std::max(p.max, q.max);
  }
  // merged: parts whose statistics p holds already.
  static void MergeStats(Part& p, int32_t& merged, const FilePart& q) {
    if (q.count == 0) return;
    if (merged++ == 0) {
      q.Write(p.stats, p.ties);
      return;
    }
    int64_t stats[kGroupStatCount];
    int32_t ties[2];
    q.Write(stats, ties);
    MergeSqlStatsWithTies(p.stats, p.ties, stats, ties);
  }

  // Whether a member row holds the maximum size / the latest modification time.
  bool HoldsMaxSize(FileId id, const int64_t* st) const {
    return !db.IsDir(id) && int64_t(db.GetSize(id)) == st[kStatMaxSize];
  }
  bool HoldsMaxModTime(FileId id, const int64_t* st) const {
    const int64_t t = stat_values::UnixMs(db.GetModifyTime(id));
    return t != 0 && t == st[kStatMaxModTime];
  }
};

// The aggregate of a query without GROUP BY.
int32_t Ungrouped(Scan& s, Scratch& scratch, const int32_t* ids, int32_t n, rg_SQLJuGeFenZuShuZu& groups,
                  std::string* errorText, std::chrono::steady_clock::time_point passStart) {
  const rg_WenJianShuJuKu& db = s.db;
  const int32_t rows = db.RowCount();
  const int32_t rowBlocks = (rows + kBlock - 1) / kBlock;
  const int32_t chunks = std::max(1, std::min(rowBlocks, kChunksPerWorker * s.workers));
  const size_t aggregates = s.plan.aggregateKinds.size();
  std::vector<Part> parts(static_cast<size_t>(chunks));
  std::vector<int64_t> values(size_t(chunks + 1) * aggregates, 0);
  // With the counts, the sums of ListMix(id) over the table's rows and the
  // list's entries tell an id listed twice (and one missing) apart.
  std::vector<uint64_t> idSums(static_cast<size_t>(chunks), 0);
  // The rows counted, as bits by id: the WHERE's own when it has one.
  std::vector<uint64_t>& liveBits = scratch.liveBits;
  if (!s.passBits) Fit(liveBits, size_t(rows) / 64 + 1);
  const std::vector<uint64_t>& counted = s.passBits ? *s.passBits : liveBits;
  std::atomic<int32_t> ran{0};
  ParallelPositions(s.context, s.workers, chunks, [&](int32_t c) {
    Part& mine = parts[size_t(c)];
    int64_t* mineValues = values.data() + size_t(c) * aggregates;
    uint64_t idSum = 0;
    const int32_t endBlock = ChunkStart(rowBlocks, chunks, c + 1);
    for (int32_t b = ChunkStart(rowBlocks, chunks, c); b < endBlock; ++b) {
      if (Cancelled(s.host)) return;
      const int32_t from = b * kBlock, to = std::min(rows, from + kBlock);
      if (!s.passBits) std::fill(liveBits.begin() + (from >> 6), liveBits.begin() + ((to + 63) >> 6), 0);
      s.ForRows(from, to, [&](FileId id, const uint8_t* row) {
        s.Add(mine, mineValues, id, row);
        idSum += ListMix(uint64_t(id));
        if (!s.passBits) liveBits[size_t(id) >> 6] |= uint64_t(1) << (id & 63);  // the block's own words
      });
    }
    idSums[size_t(c)] = idSum;
    ran.fetch_add(1, std::memory_order_relaxed);
  });
  if (ran.load() != chunks) return CancelledRun(errorText);
  Part total;
  int64_t* totalValues = values.data() + size_t(chunks) * aggregates;
  for (int32_t c = 0; c < chunks; ++c)
    s.Merge(total, totalValues, parts[size_t(c)], values.data() + size_t(c) * aggregates);

  // The list must hold the rows counted, each once; its first is the
  // group's row, and a maximum several rows share goes to the list's first
  // row holding it (each block reads rows until it meets one).
  const int64_t* st = total.stats;
  const bool tied[2] = {total.ties[0] > 1, total.ties[1] > 1};
  const int32_t listBlocks = (n + kBlock - 1) / kBlock;
  std::atomic<int64_t> listed{0};
  std::atomic<uint64_t> listedSum{0};
  std::atomic<int32_t> first[3] = {INT32_MAX, INT32_MAX, INT32_MAX};  // the row, the size holder, the time holder
  auto lower = [](std::atomic<int32_t>& best, int32_t at) {
    for (int32_t seen = best.load(); at < seen && !best.compare_exchange_weak(seen, at);) {
    }
  };
  ran.store(0);
  ParallelPositions(s.context, s.workers, listBlocks, [&](int32_t b) {
    if (Cancelled(s.host)) return;
    const int32_t from = b * kBlock, to = std::min(n, from + kBlock);
    int64_t here = 0;
    uint64_t sum = 0;
    int32_t at[3] = {INT32_MAX, INT32_MAX, INT32_MAX};
    bool look[2] = {tied[0], tied[1]};
    // Locals: read once, not again after each store.
    const int32_t* list = ids;
    const uint64_t* bits = counted.data();
    const uint32_t idLimit = uint32_t(std::min<size_t>(counted.size() * 64, size_t(INT32_MAX)));
    for (int32_t i = from; i < to; ++i) {
      const FileId id = list[i];
      if (uint32_t(id) >= idLimit || !((bits[uint32_t(id) >> 6] >> (id & 63)) & 1)) continue;  // a hole (-1) too
      sum += ListMix(uint64_t(id));
      if (here++ == 0) at[0] = i;
      if (look[0] && s.HoldsMaxSize(id, st)) {
        at[1] = i;
        look[0] = false;
      }
      if (look[1] && s.HoldsMaxModTime(id, st)) {
        at[2] = i;
        look[1] = false;
      }
    }
    listed.fetch_add(here);
    listedSum.fetch_add(sum);
    for (int32_t t = 0; t < 3; ++t) lower(first[t], at[t]);
    ran.fetch_add(1, std::memory_order_relaxed);
  });
  if (ran.load() != listBlocks) return CancelledRun(errorText);
  uint64_t tableSum = 0;
  for (uint64_t x : idSums) tableSum += x;
  if (listed.load() != total.count || listedSum.load() != tableSum) return kStorageGroupNotUsed;
  const auto groupingStart = std::chrono::steady_clock::now();
  std::unique_ptr<rg_SQLJuGeFenZuXiang> item(new rg_SQLJuGeFenZuXiang());
  if (total.count > 0) {
    item->keyInt = ids[first[0].load()];
    item->count = total.count;
    int64_t* stats = item->GetStats();
    std::copy(total.stats, total.stats + kGroupStatCount, stats);
    if (s.g.aggregateCount > 0) item->GetAggValues().assign(totalValues, totalValues + aggregates);
    if (s.single) {
      item->sum = total.sum;
      item->min = total.min;
      item->max = total.max;
    }
    for (int32_t t = 0; t < 2; ++t) {
      if (!tied[t]) continue;
      const int32_t holder = first[t + 1].load();
      if (holder == INT32_MAX) return kStorageGroupNotUsed;
      stats[t == 0 ? kStatMaxSizeFileId : kStatMaxModTimeFileId] = ids[holder];
    }
  }
  if (Cancelled(s.host)) return CancelledRun(errorText);
  NoteTimes(passStart, groupingStart);
  if (groups.Append(item.get()) < 0) {
    if (errorText) *errorText = kSqlSortNoMemory;
    return kStorageGroupFailed;
  }
  item.release();
  return kStorageGroupDone;
}

// With the finishing to follow, no HAVING and an OFFSET/LIMIT that keeps
// `want` of the f groups where the finishing orders only that many: the
// groups (byFirst: first position, group, in the order of first rows)
// ordered by the same sort over the same values, the first `want` into
// cut. False (cut empty) when the finishing would order them all.
bool WindowCut(const Scan& s, const SharedKeys& keys, const std::vector<Part>& all,
               const int32_t* ids, const std::vector<std::pair<int32_t, int32_t>>& byFirst,
               std::vector<std::pair<int32_t, int32_t>>& cut) {
  const rg_SQLPGChaXunJiHua& plan = s.plan;
  if (plan.havingOp != 0 || plan.limit < 0 || plan.aggregateKinds.size() > 1 || s.g.keyCount != 1) return false;
  const int32_t f = int32_t(byFirst.size());
  const int64_t want = std::min<int64_t>(f, int64_t(std::max(plan.offset, 0)) + plan.limit);
  if (want <= 0 || want >= f) return false;  // LIMIT 0 keeps the columns: every group goes to the finishing
  std::vector<int32_t> positions;
  if (plan.sortColumns.empty()) {
    for (int32_t p = 0; p < want; ++p) positions.push_back(p);  // the first groups by first row
  } else {
    if (!SqlGroupOrderIsPartial(f, want)) return false;
    std::vector<SqlGroupSortValues> values = SqlGroupSortItems(plan, f);
    rg_SQLJuGeFenZuXiang probe;  // an item's count and values, as the finishing reads them
    for (SqlGroupSortValues& sv : values) {
      if (sv.groupKey < 0 && sv.aggregate < 0) continue;
      for (int32_t p = 0; p < f; ++p) {
        const auto& [first, k] = byFirst[size_t(p)];
        if (sv.groupKey >= 0) {
          if (sv.text) sv.views[size_t(p)] = keys.KeyOf(k);
          else sv.ints[size_t(p)] = ids[first];  // the item's keyInt
          continue;
        }
        const Part& q = all[size_t(k)];
        probe.count = q.count;
        probe.sum = s.g.valuesNeeded ? q.sum : 0;
        probe.min = s.g.valuesNeeded ? q.min : INT64_MAX;
        probe.max = s.g.valuesNeeded ? q.max : INT64_MIN;
        sv.ints[size_t(p)] = GroupAggregateValue(plan, probe, sv.aggregate);
      }
    }
    SqlOrderGroupPositions(s.context, values, f, want, positions);
  }
  cut.clear();
  for (int32_t p : positions) cut.push_back(byFirst[size_t(p)]);
  return true;
}

// A worker's groups of the extensions of up to 8 bytes it has met in one
// run's name pass, by their bytes as a number: most names find theirs
// here, without the shared table. It lasts the whole pass (a block meets
// most common extensions anew: a cache per block sent every one of them to
// the shared table). Open addressing; past 3/4 full nothing more is kept.
struct ExtGroupCache {
  static constexpr int32_t kSlots = 8192;
  struct Entry {
    uint64_t bytes = 0;
    int32_t length = -1, group = -1;
  };
  uint64_t run = 0;  // the run whose group numbers these are
  int32_t used = 0;
  Entry entries[kSlots];
};

// GROUP BY Ext: the key decided once per name slot; a folder has none.
int32_t ByExtension(Scan& s, Scratch& scratch, const int32_t* ids, int32_t n, rg_SQLJuGeFenZuShuZu& groups,
                    std::string* errorText, std::chrono::steady_clock::time_point passStart) {
  const rg_WenJianShuJuKu& db = s.db;
  const int32_t rows = db.RowCount();
  const int32_t rowBlocks = (rows + kBlock - 1) / kBlock;
  const auto& store = db.NameStore();
  const int32_t names = store.count();
  const int32_t typeOffset = s.fields.type;
  std::vector<int16_t>& nameGroup = scratch.nameGroup;
  std::vector<int16_t>& rowGroup = scratch.rowGroup;
  std::vector<int16_t>& posGroup = scratch.posGroup;
  Fit(nameGroup, size_t(names));
  Fit(rowGroup, size_t(rows));
  Fit(posGroup, size_t(n));
  // The names an earlier run decided are taken as they were; only slots
  // added since are read.
  const uint64_t rewrites = rg_Zemlok_WenJianMing::NameSlotRewrites();
  const bool resume = scratch.extStore == &store && scratch.extRewrites == rewrites && scratch.extNames <= names;
  const int32_t firstName = resume ? scratch.extNames : 0;
  scratch.extStore = nullptr;  // set again once this pass has ended well
  SharedKeys keys(scratch.keyState, scratch.keys, scratch.slotGroup, scratch.groupSlot, resume, scratch.extUsed,
                  scratch.extGroups);
  std::atomic<bool> full{false};
  std::atomic<int32_t> ran{0};
  static std::atomic<uint64_t> runs{0};
  const uint64_t run = runs.fetch_add(1, std::memory_order_relaxed) + 1;
  const int32_t nameBlocks = (names - firstName + kBlock - 1) / kBlock;
  ParallelPositions(s.context, s.workers, nameBlocks, [&](int32_t b) {
    if (full.load(std::memory_order_relaxed) || Cancelled(s.host)) return;
    const int32_t from = firstName + b * kBlock, to = std::min(names, from + kBlock);
    static thread_local ExtGroupCache cache;
    if (cache.run != run) {
      std::fill(std::begin(cache.entries), std::end(cache.entries), ExtGroupCache::Entry());
      cache.run = run;
      cache.used = 0;
    }
    for (int32_t k = from; k < to; ++k) {
      nameGroup[size_t(k)] = -1;
      PrefetchSqlNameEntry(store, k, to);
      const auto view = store.View(k);
      if (view.empty()) continue;
      uint64_t bytes = 0;
      const int32_t tail = TailExtension(view.bytes, view.length, &bytes);
      if (tail == 0) continue;
      const std::string_view ext = tail > 0 ? std::string_view(view.bytes + view.length - tail, size_t(tail))
                                            : SqlExtensionOf(std::string_view(view.bytes, size_t(view.length)));
      if (ext.empty()) continue;
      int32_t group;
      if (ext.size() <= 8) {
        if (tail < 0) std::memcpy(&bytes, ext.data(), ext.size());
        const int32_t length = int32_t(ext.size());
        size_t at = size_t(((bytes ^ uint64_t(length)) * 0x9E3779B97F4A7C15ull) >> 51);
        while (cache.entries[at].length >= 0 &&
               (cache.entries[at].length != length || cache.entries[at].bytes != bytes))
          at = (at + 1) & size_t(ExtGroupCache::kSlots - 1);
        ExtGroupCache::Entry& r = cache.entries[at];
        if (r.length >= 0) {
          group = r.group;
        } else {
          group = keys.Group(ext, SqlHashBytes(ext));
          if (group >= 0 && cache.used < ExtGroupCache::kSlots / 4 * 3) {
            r = ExtGroupCache::Entry{bytes, length, group};
            ++cache.used;
          }
        }
      } else {
        group = keys.Group(ext, SqlHashBytes(ext));
      }
      if (group < 0) {
        full.store(true);
        return;
      }
      nameGroup[size_t(k)] = int16_t(group);
    }
    ran.fetch_add(1, std::memory_order_relaxed);
  });
  if (full.load()) return kStorageGroupNotUsed;
  if (ran.load() != nameBlocks) return CancelledRun(errorText);
  const int32_t G = keys.Count();
  scratch.extStore = &store;
  scratch.extRewrites = rewrites;
  scratch.extNames = names;
  scratch.extUsed = keys.Used();
  scratch.extGroups = G;

  // The rows in storage order: each chunk's parts of the groups it meets.
  const int32_t chunks = std::max(1, std::min(rowBlocks, kChunksPerWorker * s.workers));
  std::vector<ChunkParts>& chunkParts = scratch.chunks;
  Fit(chunkParts, size_t(chunks));
  std::atomic<bool> odd{false};
  ran.store(0);
  ParallelPositions(s.context, s.workers, chunks, [&](int32_t c) {
    ChunkParts& mine = chunkParts[size_t(c)];
    mine.local.assign(size_t(G), -1);
    mine.parts.clear();
    uint64_t idSum = 0;
    const int16_t* groupOfName = nameGroup.data();
    int16_t* groupOfRow = rowGroup.data();
    int32_t* local = mine.local.data();
    const SqlStatFields fields = s.fields;  // locals: kept in registers, not read again after each store
    const bool complete = fields.Complete(), values = s.g.valuesNeeded;
    const int32_t nameCount = names, typeAt = typeOffset;
    // The name's group of a row a few rows on (the name slots are in name
    // order, the rows in storage order: each lookup a miss of its own).
    auto ahead = [&](const uint8_t* row) __attribute__((always_inline)) {
      const int32_t k = rg_Zemlok_ShuJuKu::RowNameIndex(row);
      if (k >= 0 && k < nameCount) PrefetchLine(groupOfName + k);
    };
    const int32_t endBlock = ChunkStart(rowBlocks, chunks, c + 1);
    for (int32_t b = ChunkStart(rowBlocks, chunks, c); b < endBlock; ++b) {
      if (odd.load(std::memory_order_relaxed) || Cancelled(s.host)) return;
      const int32_t from = b * kBlock, to = std::min(rows, from + kBlock);
      std::fill(rowGroup.begin() + from, rowGroup.begin() + to, int16_t(-1));
      bool strange = false;
      auto groupRows = [&](auto allFields) {
        s.ForRows(from, to, [&](FileId id, const uint8_t* row) __attribute__((always_inline)) {
          if (typeAt >= 0 && row[typeAt] == rg_Zemlok_ShuJuKu::kDirectoryType) return;
          const int32_t k = rg_Zemlok_ShuJuKu::RowNameIndex(row);
          if (k < 0 || k >= nameCount) {
            if (k != -1) strange = true;  // a name index past the store: the general scan reads it
            return;
          }
          const int32_t group = groupOfName[k];
          if (group < 0) return;
          groupOfRow[id] = int16_t(group);
          int32_t& at = local[group];
          if (at < 0) {
            at = int32_t(mine.parts.size());
            mine.parts.emplace_back();
          }
          s.AddFile(mine.parts[size_t(at)], id, fields.template Read<decltype(allFields)::value>(row),
                    fields.countAttributes, values);
          idSum += ListMix(uint64_t(id));
        }, ahead);
      };
      if (complete) groupRows(std::true_type());
      else groupRows(std::false_type());
      if (strange) {
        odd.store(true);
        return;
      }
    }
    mine.idSum = idSum;
    ran.fetch_add(1, std::memory_order_relaxed);
  });
  if (odd.load()) return kStorageGroupNotUsed;
  if (ran.load() != chunks) return CancelledRun(errorText);
  // In one loop: the counts and values of the groups' parts merged (tasks
  // from listChunks on; the statistics only for the groups made) and the
  // list in chunks, each position's group and per chunk and group the count
  // and the first position.
  std::vector<Part>& all = scratch.all;
  Fit(all, size_t(G));
  const int32_t listChunks = std::max(1, std::min((n + kBlock - 1) / kBlock, 2 * s.workers));
  const int32_t mergeTasks = (G + 255) / 256;
  std::vector<int32_t>& counts = scratch.counts;
  std::vector<int32_t>& firsts = scratch.firsts;
  Fit(counts, size_t(listChunks) * size_t(G));
  Fit(firsts, size_t(listChunks) * size_t(G));
  ran.store(0);
  std::atomic<int32_t> mergesRan{0};
  std::atomic<uint64_t> listedSum{0};
  ParallelPositions(s.context, s.workers, listChunks + mergeTasks, [&](int32_t task) {
    if (task >= listChunks) {
      const int32_t b = task - listChunks;
      for (int32_t k = b * 256; k < std::min(G, b * 256 + 256); ++k) {
        all[size_t(k)] = Part();
        for (int32_t c = 0; c < chunks; ++c) {
          const ChunkParts& cp = chunkParts[size_t(c)];
          if (cp.local[size_t(k)] >= 0) s.MergeCount(all[size_t(k)], cp.parts[size_t(cp.local[size_t(k)])]);
        }
      }
      mergesRan.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    const int32_t c = task;
    int32_t* count = counts.data() + size_t(c) * size_t(G);
    int32_t* first = firsts.data() + size_t(c) * size_t(G);
    std::fill(count, count + G, 0);
    std::fill(first, first + G, INT32_MAX);
    const int32_t from = ChunkStart(n, listChunks, c), to = ChunkStart(n, listChunks, c + 1);
    // Locals: the counts' stores could otherwise change them for the compiler.
    const int16_t* groupOfRow = rowGroup.data();
    int16_t* groupAt = posGroup.data();
    const int32_t* list = ids;
    const int32_t rowCount = rows;
    uint64_t sum = 0;
    for (int32_t start = from; start < to; start += kBlock) {
      if (Cancelled(s.host)) return;
      const int32_t end = std::min(to, start + kBlock);
      for (int32_t i = start; i < end; ++i) {
        if (i + kListLead < to) {  // the list is in name order: each row's group a miss of its own
          const FileId later = list[i + kListLead];
          if (later >= 0 && later < rowCount) PrefetchLine(groupOfRow + later);
        }
        const FileId id = list[i];
        const int32_t group = id >= 0 && id < rowCount ? groupOfRow[id] : -1;
        groupAt[i] = int16_t(group);
        if (group < 0) continue;
        sum += ListMix(uint64_t(id));
        if (count[group]++ == 0) first[group] = i;
      }
    }
    listedSum.fetch_add(sum);
    ran.fetch_add(1, std::memory_order_relaxed);
  });
  if (mergesRan.load() != mergeTasks) return CancelledRun(errorText);
  if (ran.load() != listChunks) return CancelledRun(errorText);
  // Each chunk's place in each group's members; the list must hold each
  // group's rows as often as the table does.
  std::vector<int64_t>& totals = scratch.totals;
  std::vector<int32_t>& groupFirst = scratch.groupFirst;
  totals.assign(size_t(G), 0);
  groupFirst.assign(size_t(G), INT32_MAX);
  for (int32_t c = 0; c < listChunks; ++c) {  // chunk by chunk: each array read in its order
    int32_t* count = counts.data() + size_t(c) * size_t(G);
    const int32_t* first = firsts.data() + size_t(c) * size_t(G);
    for (int32_t k = 0; k < G; ++k) {
      const int32_t here = count[k];
      count[k] = int32_t(totals[size_t(k)]);
      totals[size_t(k)] += here;
      groupFirst[size_t(k)] = std::min(groupFirst[size_t(k)], first[k]);
    }
  }
  uint64_t tableSum = 0;
  for (int32_t c = 0; c < chunks; ++c) tableSum += chunkParts[size_t(c)].idSum;
  if (listedSum.load() != tableSum) return kStorageGroupNotUsed;  // an id listed twice, another missing
  std::vector<std::pair<int32_t, int32_t>> byFirst;  // first position, group
  for (int32_t k = 0; k < G; ++k) {
    if (totals[size_t(k)] != all[size_t(k)].count) return kStorageGroupNotUsed;
    if (totals[size_t(k)] > 0) byFirst.emplace_back(groupFirst[size_t(k)], k);
  }
  std::sort(byFirst.begin(), byFirst.end());
  const auto groupingStart = std::chrono::steady_clock::now();
  // The groups made, in the order they are appended: all by first row, or
  // those the finishing's window keeps, in its order.
  std::vector<std::pair<int32_t, int32_t>> cut;
  const bool presorted = s.window && groups.count == 0 && WindowCut(s, keys, all, ids, byFirst, cut);
  const std::vector<std::pair<int32_t, int32_t>>& made = presorted ? cut : byFirst;
  std::vector<std::unique_ptr<rg_SQLJuGeFenZuXiang>> items(static_cast<size_t>(G));
  std::vector<int32_t*> members(size_t(G), nullptr);
  std::vector<int32_t> freshLists;  // groups whose member list is new memory
  for (const auto& [first, k] : made) {
    const Part& p = all[size_t(k)];
    auto item = std::make_unique<rg_SQLJuGeFenZuXiang>();
    item->keyInt = ids[first];
    item->keyText.assign(keys.KeyOf(k));
    item->count = p.count;
    if (s.g.valuesNeeded) {
      item->sum = p.sum;
      item->min = p.min;
      item->max = p.max;
    }
    // A kept list comes sized, its earlier ids left for the fill to overwrite.
    item->memberIds = TakeSqlMemberListToFill(size_t(p.count));
    const bool fresh = !item->memberIds;
    std::vector<int32_t>& m = item->GetMemberIds();
    m.reserve(size_t(p.count));
    members[size_t(k)] = m.data();  // the same after the resize within the room
    items[size_t(k)] = std::move(item);
    if (fresh) freshLists.push_back(k);
  }
  // The pages of big fresh lists first touched on the workers, a few pages
  // a task (one group's block would leave its largest to one worker); a
  // small one is left to its resize (a loop of its own costs more than it
  // spreads).
  constexpr int32_t kTouchIds = 16384;
  constexpr int32_t kTouchedIds = 4 * kTouchIds;
  std::vector<std::pair<int32_t, int32_t>> touches;  // group, first id of the part
  for (const int32_t k : freshLists)
    if (all[size_t(k)].count >= kTouchedIds)
      for (int32_t from = 0; from < all[size_t(k)].count; from += kTouchIds) touches.emplace_back(k, from);
  ParallelPositions(s.context, s.workers, int32_t(touches.size()), [&](int32_t x) {
    const auto [k, from] = touches[size_t(x)];
    const int32_t to = int32_t(std::min<int64_t>(all[size_t(k)].count, int64_t(from) + kTouchIds));
    std::memset(members[size_t(k)] + from, 0, size_t(to - from) * sizeof(int32_t));  // within the room reserved
  });
  // A group: its statistics merged and its list sized. Big fresh lists are
  // zeroed by that resize, spread in a loop; without them (kept lists come
  // sized) a few groups' merges are left to this thread, no loop of their own.
  auto mergeGroup = [&](int32_t x) {
    const int32_t k = made[size_t(x)].second;
    Part& p = all[size_t(k)];
    int32_t merged = 0;
    for (int32_t c = 0; c < chunks; ++c) {
      const ChunkParts& cp = chunkParts[size_t(c)];
      if (cp.local[size_t(k)] >= 0) Scan::MergeStats(p, merged, cp.parts[size_t(cp.local[size_t(k)])]);
    }
    rg_SQLJuGeFenZuXiang& item = *items[size_t(k)];
    std::copy(p.stats, p.stats + kGroupStatCount, item.GetStats());
    item.memberIds->resize(size_t(p.count));
  };
  constexpr size_t kSerialMerges = 4096;   // groups made times chunks
  constexpr int64_t kSerialFreshIds = 1 << 18;  // ids of fresh lists zeroed here
  int64_t freshIds = 0;
  for (const int32_t k : freshLists) freshIds += all[size_t(k)].count;
  if (freshIds <= kSerialFreshIds && made.size() * size_t(chunks) <= kSerialMerges) {
    for (int32_t x = 0; x < int32_t(made.size()); ++x) mergeGroup(x);
  } else {
    ParallelPositions(s.context, s.workers, int32_t(made.size()), mergeGroup);
  }
  ParallelPositions(s.context, s.workers, listChunks, [&](int32_t c) {
    int32_t* offset = counts.data() + size_t(c) * size_t(G);
    const int32_t from = ChunkStart(n, listChunks, c), to = ChunkStart(n, listChunks, c + 1);
    for (int32_t i = from; i < to; ++i) {
      const int32_t group = posGroup[size_t(i)];
      if (group >= 0 && members[size_t(group)]) members[size_t(group)][offset[group]++] = ids[i];
    }
  });
  // A maximum several members share: the first member holding it.
  std::vector<int32_t> tied;
  for (const auto& [first, k] : made)
    if (all[size_t(k)].ties[0] > 1 || all[size_t(k)].ties[1] > 1) tied.push_back(k);
  std::atomic<bool> missing{false};
  ParallelPositions(s.context, s.workers, int32_t(tied.size()), [&](int32_t x) {
    const int32_t k = tied[size_t(x)];
    const Part& p = all[size_t(k)];
    rg_SQLJuGeFenZuXiang& item = *items[size_t(k)];
    const std::vector<int32_t>& m = *item.memberIds;
    int64_t* st = item.stats;
    for (int32_t t = 0; t < 2; ++t) {
      if (p.ties[t] <= 1) continue;
      auto it = std::find_if(m.begin(), m.end(),
                             [&](FileId id) { return t == 0 ? s.HoldsMaxSize(id, st) : s.HoldsMaxModTime(id, st); });
      if (it == m.end()) missing.store(true);
      else st[t == 0 ? kStatMaxSizeFileId : kStatMaxModTimeFileId] = *it;
    }
  });
  if (missing.load()) return kStorageGroupNotUsed;
  if (Cancelled(s.host)) return CancelledRun(errorText);
  const int32_t before = groups.count;
  for (const auto& [first, k] : made) {
    if (groups.Append(items[size_t(k)].get()) < 0) {
      std::vector<int32_t> ours;  // nothing stays appended on a failure
      for (int32_t at = before; at < groups.count; ++at) ours.push_back(at);
      groups.RemoveIndices(ours);
      if (errorText) *errorText = kSqlSortNoMemory;
      return kStorageGroupFailed;
    }
    items[size_t(k)].release();
  }
  if (presorted) {
    groups.presorted = true;
    gWindowCuts.fetch_add(1, std::memory_order_relaxed);
  }
  NoteTimes(passStart, groupingStart);
  return kStorageGroupDone;
}

}  // namespace

bool SqlStorageGroupingDecidesWhere(const rg_SQLPGChaXunJiHua& plan) {
  return plan.hasWhere && !plan.whereNodes.empty() &&
         SqlWhereDecidedByName(plan.whereNodes, plan.whereNodes.count() - 1, nullptr, nullptr);
}

void SetSqlStorageGroupingEnabled(bool enabled) { gStorageGrouping.store(enabled); }
bool SqlStorageGroupingEnabled() { return gStorageGrouping.load(); }
int64_t SqlStorageGroupWindowCuts() { return gWindowCuts.load(); }

int32_t RunSqlStorageGroupScan(const SqlRunHost* host, const rg_SQLXiangLiangZhiHangShangXiaWen& context,
                               const rg_SQLPGChaXunJiHua& plan, const GroupShape& g, const int32_t* ids,
                               int32_t n, const std::vector<uint64_t>* passBits, rg_SQLJuGeFenZuShuZu& groups,
                               std::string* errorText, bool window) {
  if (!gStorageGrouping.load() || !context.database || n <= 0 || !ids) return kStorageGroupNotUsed;
  const rg_WenJianShuJuKu& db = *context.database;
  // The list must be the whole default order: every live row once (holes -1).
  if (!db.defaultOrderBuilt || ids != db.defaultOrderIds.data() || n != db.defaultOrderIds.count())
    return kStorageGroupNotUsed;
  const bool where = plan.hasWhere && !plan.whereNodes.empty();
  const bool byName = where && !passBits && SqlStorageGroupingDecidesWhere(plan) && db.NameStore().count() > 0 &&
                      db.KnownFieldOffset(rg_Zemlok_ShuJuKu::kKnownFileType) >= 0;
  if (where && !passBits && !byName) return kStorageGroupNotUsed;
  if (g.distinctCount > 0) return kStorageGroupNotUsed;
  const bool byExt = g.kind == GroupKeyKind::kText && g.column == kColExt && g.function == 0 && !g.perAggregate;
  if (g.kind != GroupKeyKind::kNone && !byExt) return kStorageGroupNotUsed;
  if (plan.aggregateKinds.size() != plan.aggregateColumns.size()) return kStorageGroupNotUsed;
  for (size_t i = 0; i < plan.aggregateKinds.size(); ++i)
    if (plan.aggregateKinds[i] < kAggCount || plan.aggregateKinds[i] > kAggMax ||
        SqlCountsTextValues(plan.aggregateKinds[i], plan.aggregateColumns[i]))
      return kStorageGroupNotUsed;

  const auto passStart = std::chrono::steady_clock::now();
  Scan s{host, context, plan, g, db, passBits, SqlStatFields::Of(db)};
  s.scope = !passBits && host && host->HasScope();
  s.window = window;
  s.single = g.kind == GroupKeyKind::kNone && g.aggregateCount == 1 &&
             (plan.firstAggregateKind == kAggSum || plan.firstAggregateKind == kAggAvg ||
              plan.firstAggregateKind == kAggMin || plan.firstAggregateKind == kAggMax);
  s.workers = WorkerCap();
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);
  std::unique_ptr<Scratch> scratch;
  struct GiveBack {
    std::unique_ptr<Scratch>& s;
    ~GiveBack() {
      // Views into a name store stay only with the name pass they belong to.
      if (s && !s->extStore) std::fill(s->keys.begin(), s->keys.end(), std::string_view());
      SqlKeptOne<Scratch>::Give(std::move(s));
    }
  } giveBack{scratch};
  std::unique_ptr<SqlStoreNameVerdicts> verdictBits;  // the WHERE's name verdicts, kept for the next run
  struct GiveVerdicts {
    std::unique_ptr<SqlStoreNameVerdicts>& bits;
    ~GiveVerdicts() { SqlKeptOne<SqlStoreNameVerdicts>::Give(std::move(bits)); }
  } giveVerdicts{verdictBits};
  try {
    scratch = SqlKeptOne<Scratch>::Take();
    if (byName) {
      s.root = plan.whereNodes.count() - 1;
      SqlNameVerdicts verdicts;
      verdicts.Prepare(plan.whereNodes, s.root);
      s.names.readsExt = verdicts.ReadsExt();
      s.names.dirConstant = verdicts.FolderConstant();
      s.names.nameSlots = db.NameStore().count();
      s.names.type = s.fields.type;
      verdictBits = SqlKeptOne<SqlStoreNameVerdicts>::Take();
      if (!verdictBits->Fill(context, host, plan.whereNodes, s.root, verdicts, db.NameStore(), s.workers))
        return CancelledRun(errorText);
      s.names.fileVerdict = verdictBits->FileBits();
      s.names.dirVerdict = verdictBits->DirBits();
      s.names.doubtVerdict = verdictBits->DoubtBits();
    }
    return byExt ? ByExtension(s, *scratch, ids, n, groups, errorText, passStart)
                 : Ungrouped(s, *scratch, ids, n, groups, errorText, passStart);
  } catch (const std::bad_alloc&) {
    if (errorText) *errorText = kSqlSortNoMemory;
    return kStorageGroupFailed;
  }
}

}  // namespace rg_Zemlok_SQL
