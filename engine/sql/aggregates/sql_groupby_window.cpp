// GROUP BY a parent folder (ParentPath, ParentName) with a short LIMIT and
// an ORDER BY of the aggregate (or none): the groups are counted in dense
// per-folder arrays as the rows are tested, the window's groups picked from
// those arrays, and only they become group items, their members and
// statistics gathered in input order. A table of a million rows has some
// hundred thousand folders: a group item each (members, statistics, the
// block-local groups of the general scan) costs far more than the rows.
//
// The arrays stay between runs (fresh pages cost more than the pass) and
// are put back to their empty values over the keys a run touched.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/database/database.h"
#include "engine/database/orders/id_filter.h"
#include "engine/sql/aggregates/sql_aggregate.h"
#include "engine/sql/aggregates/sql_aggregate_internal.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/run/sql_narrowing.h"
#include "engine/sql/run/sql_parallel.h"
#include "engine/sql/run/sql_prefetch.h"
#include "engine/sql/run/sql_readers.h"
#include "engine/sql/run/sql_row_keys.h"
#include "engine/sql/subqueries/sql_subquery.h"
#include "engine/sql/aggregates/sql_groupby_window.h"
#include "engine/sql/run/sql_id_pass.h"
#include "engine/sql/run/sql_kept.h"

namespace rg_Zemlok_SQL {

namespace {

using namespace rg_Zemlok_SQLShuJuLeiXing;
using parallel::ParallelPositions;
using parallel::WorkerCap;
using rg_Zemlok_ShuJuKu::CurrentWorkerSlot;

constexpr int32_t kBlock = 16384;  // positions per task; the cancel test at each block's start
constexpr int32_t kMaxWindow = 4096;
constexpr int32_t kUnset = INT32_MAX;

std::atomic<bool> gStorageWindow{true};
std::atomic<int64_t> gStorageWindowRuns{0};

bool Cancelled(const SqlRunHost* host) { return host && host->IsCancelled(); }

// Per-key arrays, index key + 1 (a drive root's parent is -1: the group of
// the roots is index 0). Between runs: count 0, value `empty`, first kUnset,
// picked -1.
struct DenseArrays {
  std::vector<int32_t> count, first, picked;
  std::vector<int64_t> value;
  std::vector<int32_t> keyOf;  // per position: key + 1, -1 for a row that does not qualify
  std::vector<int32_t> positionOf;  // per id: its position in the input, -1 between runs
  std::vector<int32_t> keyOfId;     // per id: key + 1 of a row that qualifies, else -1 (this run's)
  int64_t empty = 0;

  bool Fit(int32_t keys, int32_t positions, int64_t emptyValue, bool byStorage) {
    try {
      if (int32_t(count.size()) < keys) {
        count.resize(size_t(keys), 0);
        first.resize(size_t(keys), kUnset);
        picked.resize(size_t(keys), -1);
      }
      if (value.size() < size_t(keys) || empty != emptyValue) {
        value.assign(std::max(value.size(), size_t(keys)), emptyValue);
        empty = emptyValue;
      }
      if (byStorage) {
        if (int32_t(positionOf.size()) < keys) positionOf.resize(size_t(keys), -1);
        if (int32_t(keyOfId.size()) < keys) keyOfId.resize(size_t(keys));
      } else if (int32_t(keyOf.size()) < positions) {
        keyOf.resize(size_t(positions));
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  size_t Bytes() const {
    return (count.capacity() + first.capacity() + picked.capacity() + keyOf.capacity() + positionOf.capacity() +
            keyOfId.capacity()) *
               sizeof(int32_t) +
           value.capacity() * sizeof(int64_t);
  }
};

struct Candidate {
  int64_t value;
  int32_t first;  // position of the group's first row
  int32_t key;    // key + 1
  int32_t count;  // rows in the group
};

int64_t EmptyValue(int32_t kind) {
  return kind == kAggMin ? INT64_MAX : kind == kAggMax ? INT64_MIN : 0;
}

int64_t FinalValue(int32_t kind, int64_t count, int64_t value) {
  switch (kind) {
    case kAggSum:
    case kAggMin:
    case kAggMax: return value;
    case kAggAvg: return count == 0 ? 0 : value / count;
    default: return count;
  }
}

// One run's fixed parts.
struct WindowRun {
  const SqlRunHost* host;
  rg_SQLXiangLiangZhiHangShangXiaWen& context;
  const rg_SQLPGChaXunJiHua& plan;
  const GroupShape& g;
  const rg_WenJianShuJuKu& db;
  DenseArrays& a;
  int32_t want, keys, kind;
  bool values;  // the aggregate reads a column
  int32_t root;  // the WHERE's root node, -1 without WHERE
  bool scope, names;
  int32_t workers;
  const std::vector<uint64_t>* passBits;  // the WHERE tested by id, else null

  // Whether the live row id passes the scope and the WHERE.
  bool Qualifies(FileId id, int32_t slot) const {
    if (passBits) return SqlPassBit(*passBits, id);
    return (!scope || host->IsInScope(db, id)) &&
           (root < 0 || EvaluateSqlNode(db, id, plan.whereNodes, root, slot, host));
  }
  // Adds v to a group's value the way the general scan does (SUM and AVG
  // wrap; MIN and MAX keep the extreme).
  int64_t Combine(int64_t into, int64_t v) const {
    if (kind == kAggSum || kind == kAggAvg) return int64_t(uint64_t(into) + uint64_t(v));
    if (kind == kAggMin) return std::min(into, v);
    return std::max(into, v);
  }
  void CombineShared(int32_t k, int64_t v) const {
    std::atomic_ref<int64_t> x(a.value[size_t(k)]);
    int64_t seen = x.load(std::memory_order_relaxed);
    while (true) {
      const int64_t next = Combine(seen, v);
      if (next == seen || x.compare_exchange_weak(seen, next, std::memory_order_relaxed)) break;
    }
  }
  void TakeFirst(int32_t k, int32_t position) const {
    std::atomic_ref<int32_t> f(a.first[size_t(k)]);
    for (int32_t seen = f.load(std::memory_order_relaxed); position < seen;)
      if (f.compare_exchange_weak(seen, position, std::memory_order_relaxed)) break;
  }
  // Every key with rows back to its empty values.
  void ClearKeys() const {
    const int32_t blocks = (keys + kBlock - 1) / kBlock;
    ParallelPositions(context, workers, blocks, [&](int32_t b) {
      for (int32_t k = b * kBlock, to = std::min(keys, k + kBlock); k < to; ++k) {
        if (a.count[size_t(k)] == 0) continue;
        a.count[size_t(k)] = 0;
        a.first[size_t(k)] = kUnset;
        a.value[size_t(k)] = a.empty;
      }
    });
  }

  // The window's groups: the best `want` by the sort value (ties and the
  // unsorted case by first row), HAVING applied, in the order of their first
  // rows, as the general scan lists groups. clear: every key is put back to
  // its empty values on the way.
  std::vector<Candidate> Pick(bool clear) const {
    int32_t sortAt = -1;
    for (size_t k = 0; k < plan.sortColumns.size() && sortAt < 0; ++k)
      if (k < plan.sortAggregates.size() && plan.sortAggregates[k] >= 0) sortAt = int32_t(k);
    const bool sorted = sortAt >= 0;
    const bool descending =
        sorted && size_t(sortAt) < plan.sortDescending.size() && plan.sortDescending[size_t(sortAt)] != 0;
    auto before = [sorted, descending](const Candidate& x, const Candidate& y) {
      if (sorted && x.value != y.value) return descending ? x.value > y.value : x.value < y.value;
      return x.first < y.first;
    };
    const int32_t slices = std::max(1, std::min(workers * 4, keys / 65536 + 1));
    std::vector<std::vector<Candidate>> best(static_cast<size_t>(slices));
    int32_t* count = a.count.data();
    int32_t* first = a.first.data();
    int64_t* value = a.value.data();
    ParallelPositions(context, workers, slices, [&](int32_t s) {
      const int32_t from = int32_t(int64_t(keys) * s / slices), to = int32_t(int64_t(keys) * (s + 1) / slices);
      std::vector<Candidate>& heap = best[size_t(s)];  // the worst kept on top
      heap.reserve(size_t(want) + 1);
      for (int32_t k = from; k < to; ++k) {
        const int32_t c = count[k];
        if (c == 0) continue;
        const Candidate e{FinalValue(kind, c, value[k]), first[k], k, c};
        if (clear) {
          count[k] = 0;
          first[k] = kUnset;
          value[k] = a.empty;
        }
        if (plan.havingOp != 0 && !CompareSqlInt(plan.havingOp, e.value, plan.havingValue)) continue;
        parallel::KeepBest(heap, e, want, before);
      }
    });
    std::vector<Candidate> picked;
    for (const auto& h : best) picked.insert(picked.end(), h.begin(), h.end());
    const size_t m = std::min(picked.size(), size_t(want));
    std::partial_sort(picked.begin(), picked.begin() + std::ptrdiff_t(m), picked.end(), before);
    picked.resize(m);
    std::sort(picked.begin(), picked.end(), [](const Candidate& x, const Candidate& y) { return x.first < y.first; });
    return picked;
  }

  // The picked groups' items from their members (in input order): count,
  // values and statistics as the general scan adds them, appended to groups.
  // A big group is read in parts on several workers, the parts' values and
  // statistics then joined in member order.
  int32_t Append(const std::vector<Candidate>& picked, std::vector<std::vector<FileId>>& members,
                 rg_SQLJuGeFenZuShuZu& groups, std::string* errorText) const {
    constexpr size_t kPartRows = 2048;
    struct Part {
      int32_t group;
      size_t from, to;
      int64_t stats[kGroupStatCount];
      int64_t count = 0, sum = 0, min = 0, max = 0;
    };
    const size_t m = picked.size();
    std::vector<std::unique_ptr<rg_SQLJuGeFenZuXiang>> items(m);
    std::vector<Part> parts;
    try {
      for (size_t j = 0; j < m; ++j) {
        items[j] = std::make_unique<rg_SQLJuGeFenZuXiang>();
        items[j]->keyInt = picked[j].key - 1;
        items[j]->GetMemberIds().swap(members[j]);
        items[j]->GetStats();
        const size_t rows = items[j]->memberIds->size();
        for (size_t from = 0; from < rows; from += kPartRows) {
          parts.emplace_back();
          parts.back().group = int32_t(j);
          parts.back().from = from;
          parts.back().to = std::min(rows, from + kPartRows);
        }
      }
    } catch (const std::bad_alloc&) {
      if (errorText) *errorText = kSqlSortNoMemory;
      return kWindowGroupFailed;
    }
    ParallelPositions(context, workers, int32_t(parts.size()), [&](int32_t k) {
      Part& part = parts[size_t(k)];
      InitSqlStats(part.stats);
      const std::vector<FileId>& ids = *items[size_t(part.group)]->memberIds;
      for (size_t i = part.from; i < part.to; ++i) {
        const FileId id = ids[i];
        AccumulateSqlStats(part.stats, db, id);
        if (!g.valuesNeeded) continue;
        const int64_t v = SqlColumnIntValue(db, id, plan.firstAggregateColumn);
        if (part.count++ == 0) {
          part.sum = part.min = part.max = v;
        } else {
          part.sum = int64_t(uint64_t(part.sum) + uint64_t(v));
          part.min = std::min(part.min, v);
          part.max = std::max(part.max, v);
        }
      }
    });
    for (const Part& part : parts) {
      rg_SQLJuGeFenZuXiang& item = *items[size_t(part.group)];
      const bool started = item.count > 0;
      item.count += int64_t(part.to - part.from);
      MergeSqlStats(item.GetStats(), part.stats);
      if (g.valuesNeeded) JoinSqlGroupValues(item, started, part.sum, part.min, part.max);
    }
    for (size_t j = 0; j < m; ++j) {
      if (groups.Append(items[j].get()) < 0) {
        if (errorText) *errorText = kSqlSortNoMemory;
        return kWindowGroupFailed;
      }
      items[j].release();
    }
    return kWindowGroupDone;
  }
};

// The input walked in its order: each position reads its row.
int32_t ListWindow(const WindowRun& r, const int32_t* ids, int32_t n, rg_SQLJuGeFenZuShuZu& groups,
                   std::string* errorText) {
  const rg_WenJianShuJuKu& db = r.db;
  DenseArrays& a = r.a;
  const int32_t blocks = (n + kBlock - 1) / kBlock;
  // Positions [b * kBlock, reached[b]) hold keys of this run.
  std::vector<int32_t> reached(static_cast<size_t>(blocks));
  for (int32_t b = 0; b < blocks; ++b) reached[size_t(b)] = b * kBlock;
  std::atomic<int32_t> ran{0};
  std::atomic<bool> stop{false};
  int32_t* keyOf = a.keyOf.data();
  const bool byId = r.passBits != nullptr;

  // The keys touched back to their empty values.
  auto restore = [&] {
    ParallelPositions(r.context, r.workers, blocks, [&](int32_t b) {
      for (int32_t i = b * kBlock; i < reached[size_t(b)]; ++i) {
        const int32_t k = keyOf[i];
        if (k < 0) continue;
        std::atomic_ref<int32_t>(a.count[size_t(k)]).store(0, std::memory_order_relaxed);
        std::atomic_ref<int32_t>(a.first[size_t(k)]).store(kUnset, std::memory_order_relaxed);
        std::atomic_ref<int64_t>(a.value[size_t(k)]).store(a.empty, std::memory_order_relaxed);
      }
    });
  };
  ParallelPositions(r.context, r.workers, blocks, [&](int32_t b) {
    const int32_t from = b * kBlock, to = std::min(n, from + kBlock);
    if (stop.load(std::memory_order_relaxed) || Cancelled(r.host)) {
      stop.store(true);
      return;
    }
    const int32_t slot = CurrentWorkerSlot();
    for (int32_t i = from; i < to; ++i) {
      if (!byId) PrefetchSqlRows(db, ids, i, to, r.names);
      else if (i + kRowAhead < to && SqlPassBit(*r.passBits, ids[i + kRowAhead])) PrefetchSqlRows(db, ids, i, to, false);
      const FileId id = ids[i];
      int32_t k = -1;
      if (byId ? SqlPassBit(*r.passBits, id) : db.IsIdValid(id) && r.Qualifies(id, slot)) {
        k = int32_t(SqlColumnGroupKey(db, id, r.g.column)) + 1;
        if (k < 0 || k >= r.keys) k = -1;
      }
      keyOf[i] = k;
      if (k < 0) continue;
      std::atomic_ref<int32_t>(a.count[size_t(k)]).fetch_add(1, std::memory_order_relaxed);
      r.TakeFirst(k, i);
      if (r.values) r.CombineShared(k, SqlColumnIntValue(db, id, r.plan.firstAggregateColumn));
    }
    reached[size_t(b)] = to;
    ran.fetch_add(1, std::memory_order_relaxed);
  });
  auto fail = [&](const char* message) {
    restore();
    if (errorText) *errorText = message;
    return kWindowGroupFailed;
  };
  if (stop.load() || Cancelled(r.host) || ran.load() != blocks) return fail(kSqlCancelled);

  const std::vector<Candidate> picked = r.Pick(false);
  const size_t m = picked.size();
  for (size_t j = 0; j < m; ++j) a.picked[size_t(picked[j].key)] = int32_t(j);
  // Members of the picked groups in input order: per block, then joined.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> found(static_cast<size_t>(blocks));  // group, id
  std::atomic<int32_t> gathered{0};
  ParallelPositions(r.context, r.workers, blocks, [&](int32_t b) {
    const int32_t from = b * kBlock, to = reached[size_t(b)];
    for (int32_t i = from; i < to; ++i) {
      const int32_t k = keyOf[i];
      if (k < 0) continue;
      const int32_t j = a.picked[size_t(k)];
      if (j >= 0) found[size_t(b)].emplace_back(j, ids[i]);
    }
    gathered.fetch_add(1, std::memory_order_relaxed);
  });
  for (size_t j = 0; j < m; ++j) a.picked[size_t(picked[j].key)] = -1;
  if (gathered.load() != blocks || Cancelled(r.host)) return fail(kSqlCancelled);
  std::vector<std::vector<FileId>> members(m);
  try {
    for (size_t j = 0; j < m; ++j) members[j].reserve(size_t(picked[j].count));
    for (const auto& block : found)
      for (const auto& [j, id] : block) members[size_t(j)].push_back(id);
  } catch (const std::bad_alloc&) {
    return fail(kSqlSortNoMemory);
  }
  restore();
  return r.Append(picked, members, groups, errorText);
}

// Over the default order itself (every live row listed once) the rows are
// read in storage order: first each id's position is noted (one write per
// list entry), then one pass over the rows as they lie sums the groups, a
// group's first row the least position among its rows, and notes each
// row's key. The picked groups' members come from those keys, put in input
// order by position. kWindowGroupNotUsed (nothing appended, the arrays
// empty) when the list names an id twice: the walk of the list runs instead.
int32_t StorageWindow(const WindowRun& r, const int32_t* ids, int32_t n, rg_SQLJuGeFenZuShuZu& groups,
                      std::string* errorText) {
  const rg_WenJianShuJuKu& db = r.db;
  DenseArrays& a = r.a;
  const int32_t rows = db.RowCount();
  int32_t* positionOf = a.positionOf.data();
  int32_t* keyOfId = a.keyOfId.data();
  const int32_t rowBlocks = (rows + kBlock - 1) / kBlock;
  auto clearPositions = [&] {
    ParallelPositions(r.context, r.workers, rowBlocks, [&](int32_t b) {
      std::fill(positionOf + int64_t(b) * kBlock, positionOf + std::min<int64_t>(rows, int64_t(b + 1) * kBlock), -1);
    });
  };
  auto fail = [&](const char* message) {
    r.ClearKeys();
    clearPositions();
    if (errorText) *errorText = message;
    return kWindowGroupFailed;
  };
  const int32_t listBlocks = (n + kBlock - 1) / kBlock;
  std::atomic<int64_t> listed{0};
  std::atomic<int32_t> ran{0};
  ParallelPositions(r.context, r.workers, listBlocks, [&](int32_t b) {
    if (Cancelled(r.host)) return;
    int64_t c = 0;
    for (int32_t i = b * kBlock, to = std::min(n, i + kBlock); i < to; ++i) {
      const FileId id = ids[i];
      if (id < 0 || id >= rows) continue;
      positionOf[id] = i;
      ++c;
    }
    listed.fetch_add(c, std::memory_order_relaxed);
    ran.fetch_add(1, std::memory_order_relaxed);
  });
  if (ran.load() != listBlocks || Cancelled(r.host)) return fail(kSqlCancelled);

  SqlRowInt parentOf, valueOf;
  parentOf.Init(db, kColParentID);
  const bool direct = r.values && valueOf.Init(db, r.plan.firstAggregateColumn);
  std::atomic<int64_t> seen{0};
  std::atomic<bool> stop{false};
  ran.store(0);
  ParallelPositions(r.context, r.workers, rowBlocks, [&](int32_t b) {
    if (stop.load(std::memory_order_relaxed) || Cancelled(r.host)) {
      stop.store(true);
      return;
    }
    const int32_t slot = CurrentWorkerSlot();
    // Rows of one folder mostly lie together: a run of one key is added once.
    int32_t runKey = -1, runCount = 0, runFirst = kUnset;
    int64_t runValue = a.empty;
    auto flush = [&] {
      if (runKey < 0) return;
      std::atomic_ref<int32_t>(a.count[size_t(runKey)]).fetch_add(runCount, std::memory_order_relaxed);
      r.TakeFirst(runKey, runFirst);
      if (r.values) r.CombineShared(runKey, runValue);
    };
    int64_t c = 0;
    for (int32_t id = b * kBlock, to = std::min(rows, id + kBlock); id < to; ++id) {
      keyOfId[id] = -1;
      const int32_t p = positionOf[id];
      if (p < 0) continue;
      ++c;
      const uint8_t* row = db.GetLiveRow(id);
      if (!row || !r.Qualifies(id, slot)) continue;
      const int64_t k64 = parentOf.Read(row, id) + 1;
      if (k64 < 0 || k64 >= r.keys) continue;
      const int32_t k = int32_t(k64);
      keyOfId[id] = k;
      if (k != runKey) {
        flush();
        runKey = k;
        runCount = 0;
        runFirst = kUnset;
        runValue = a.empty;
      }
      ++runCount;
      runFirst = std::min(runFirst, p);
      if (r.values)
        runValue = r.Combine(runValue, direct ? valueOf.Read(row, id)
                                              : SqlColumnIntValue(db, id, r.plan.firstAggregateColumn));
    }
    flush();
    seen.fetch_add(c, std::memory_order_relaxed);
    ran.fetch_add(1, std::memory_order_relaxed);
  });
  if (stop.load() || Cancelled(r.host) || ran.load() != rowBlocks) return fail(kSqlCancelled);
  if (seen.load() != listed.load()) {
    // An id listed twice holds one position: the list walk counts it twice.
    r.ClearKeys();
    clearPositions();
    return kWindowGroupNotUsed;
  }

  const std::vector<Candidate> picked = r.Pick(true);
  const size_t m = picked.size();
  std::vector<uint64_t> pickedBits(size_t(r.keys) / 64 + 1, 0);  // a bit per key: read per row, stays in cache
  for (size_t j = 0; j < m; ++j) {
    const int32_t k = picked[j].key;
    a.picked[size_t(k)] = int32_t(j);
    pickedBits[size_t(k) >> 6] |= uint64_t(1) << (k & 63);
  }
  // The picked groups' rows with their positions, in storage order per
  // block; the positions cleared on the way.
  struct Member {
    int32_t group, position;
    FileId id;
  };
  std::vector<std::vector<Member>> found(static_cast<size_t>(rowBlocks));
  ParallelPositions(r.context, r.workers, rowBlocks, [&](int32_t b) {
    const int32_t from = b * kBlock, to = std::min(rows, from + kBlock);
    for (int32_t id = from; id < to; ++id) {
      const int32_t k = keyOfId[id];
      if (k >= 0 && SqlPassBit(pickedBits, k)) found[size_t(b)].push_back(Member{a.picked[size_t(k)], positionOf[id], id});
    }
    std::fill(positionOf + from, positionOf + to, -1);
  });
  for (size_t j = 0; j < m; ++j) a.picked[size_t(picked[j].key)] = -1;
  std::vector<std::vector<std::pair<int32_t, FileId>>> placed(m);  // position, id
  for (size_t j = 0; j < m; ++j) placed[j].reserve(size_t(picked[j].count));
  for (const auto& block : found)
    for (const Member& e : block) placed[size_t(e.group)].emplace_back(e.position, e.id);
  std::vector<std::vector<FileId>> members(m);
  ParallelPositions(r.context, r.workers, int32_t(m), [&](int32_t j) {
    auto& list = placed[size_t(j)];
    std::sort(list.begin(), list.end());
    members[size_t(j)].reserve(list.size());
    for (const auto& [p, id] : list) members[size_t(j)].push_back(id);
  });
  if (Cancelled(r.host)) {
    if (errorText) *errorText = kSqlCancelled;
    return kWindowGroupFailed;
  }
  gStorageWindowRuns.fetch_add(1, std::memory_order_relaxed);
  return r.Append(picked, members, groups, errorText);
}

}  // namespace

int32_t SqlWindowGroupSize(const rg_SQLPGChaXunJiHua& plan) {
  if (!plan.isAggregate || plan.limit < 0) return -1;
  const GroupShape g = ChooseGroupShape(plan);
  if (g.kind != GroupKeyKind::kIdentity || (g.column != kColParentPath && g.column != kColParentName)) return -1;
  if (g.perAggregate || g.distinctCount > 0 || g.aggregateCount > 1) return -1;
  if (g.aggregateCount == 1 && plan.firstAggregateKind == kAggCountDistinct) return -1;
  // Every sort item an aggregate (all the same one) or a constant: no key text.
  for (size_t k = 0; k < plan.sortColumns.size(); ++k) {
    const int32_t c = k < plan.sortGroupKeys.size() ? plan.sortGroupKeys[k] : -1;
    const int32_t a = k < plan.sortAggregates.size() ? plan.sortAggregates[k] : -1;
    if (c >= 0 && a < 0) return -1;
  }
  const int64_t want = int64_t(std::max(plan.offset, 0)) + plan.limit;
  if (want <= 0 || want > kMaxWindow) return -1;  // LIMIT 0 keeps the columns: the general path
  return int32_t(want);
}

int32_t RunSqlWindowGroupScan(const SqlRunHost* host, rg_SQLXiangLiangZhiHangShangXiaWen& context,
                              const rg_SQLPGChaXunJiHua& plan, SqlIdView input, rg_SQLJuGeFenZuShuZu& groups,
                              std::string* errorText) {
  const int32_t want = SqlWindowGroupSize(plan);
  if (want < 0 || !context.database || !context.enabled) return kWindowGroupNotUsed;
  const rg_WenJianShuJuKu& db = *context.database;
  const GroupShape g = ChooseGroupShape(plan);
  const int32_t* ids = nullptr;
  int32_t n = 0;
  rg_DaYeShuZu_int candidates;
  NarrowGroupedInput(db, host, plan, input, candidates, ids, n);
  if (n == 0) return kWindowGroupDone;
  const int32_t keys = db.RowCount() + 1;
  const int32_t kind = g.aggregateCount == 1 ? plan.firstAggregateKind : kAggCount;
  const bool values = kind == kAggSum || kind == kAggAvg || kind == kAggMin || kind == kAggMax;
  const auto& order = db.defaultOrderIds;
  bool byStorage = gStorageWindow.load(std::memory_order_relaxed) && db.defaultOrderBuilt && ids == order.data() &&
                   n == order.count() && int64_t(n) * 2 >= db.RowCount();
  std::unique_ptr<DenseArrays> arrays = SqlKeptOne<DenseArrays>::Take();
  struct Return {
    std::unique_ptr<DenseArrays>& arrays;
    ~Return() {
      if (arrays && arrays->Bytes() <= (size_t(256) << 20)) SqlKeptOne<DenseArrays>::Give(std::move(arrays));
    }
  } giveBack{arrays};
  if (!arrays->Fit(keys, n, EmptyValue(kind), byStorage)) return kWindowGroupNotUsed;
  const int32_t root = plan.hasWhere && !plan.whereNodes.empty() ? plan.whereNodes.count() - 1 : -1;
  std::vector<uint64_t> passBits;
  const bool byId = SqlTestsRowsById(plan, context, n);
  if (byId && !SqlPassBitsById(context, plan, host, passBits)) {
    if (errorText) *errorText = kSqlCancelled;
    return kWindowGroupFailed;  // nothing written to the arrays yet
  }
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);
  const WindowRun run{host,
                      context,
                      plan,
                      g,
                      db,
                      *arrays,
                      want,
                      keys,
                      kind,
                      values,
                      root,
                      host && host->HasScope(),
                      root >= 0 && SqlWhereReadsNames(plan),
                      WorkerCap(),
                      byId ? &passBits : nullptr};
  try {
    if (byStorage) {
      const int32_t done = StorageWindow(run, ids, n, groups, errorText);
      if (done != kWindowGroupNotUsed) return done;
      if (!arrays->Fit(keys, n, EmptyValue(kind), false)) return kWindowGroupNotUsed;
    }
    return ListWindow(run, ids, n, groups, errorText);
  } catch (const std::bad_alloc&) {
    arrays.reset();  // left part filled: not kept
    if (errorText) *errorText = kSqlSortNoMemory;
    return kWindowGroupFailed;
  }
}

void SetSqlStorageWindowEnabled(bool enabled) { gStorageWindow.store(enabled); }
int64_t SqlStorageWindowRuns() { return gStorageWindowRuns.load(); }

}  // namespace rg_Zemlok_SQL
