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
#include <mutex>
#include <new>
#include <vector>

#include "engine/database/database.h"
#include "engine/database/id_filter.h"
#include "engine/sql/sql_aggregate.h"
#include "engine/sql/sql_aggregate_internal.h"
#include "engine/sql/sql_catalog.h"
#include "engine/sql/sql_evaluate.h"
#include "engine/sql/sql_narrowing.h"
#include "engine/sql/sql_parallel.h"
#include "engine/sql/sql_prefetch.h"
#include "engine/sql/sql_readers.h"
#include "engine/sql/sql_subquery.h"
#include "engine/sql/sql_groupby_window.h"
#include "engine/sql/sql_id_pass.h"

namespace rg_Zemlok_SQL {

namespace {

using namespace rg_Zemlok_SQLShuJuLeiXing;
using parallel::ParallelPositions;
using parallel::Processors;
using rg_Zemlok_ShuJuKu::CurrentWorkerSlot;

constexpr int32_t kBlock = 16384;  // positions per task; the cancel test at each block's start
constexpr int32_t kMaxWindow = 4096;
constexpr int32_t kUnset = INT32_MAX;

bool Cancelled(const SqlRunHost* host) { return host && host->IsCancelled(); }

// Per-key arrays, index key + 1 (a drive root's parent is -1: the group of
// the roots is index 0). Between runs: count 0, value `empty`, first kUnset,
// picked -1.
struct DenseArrays {
  std::vector<int32_t> count, first, picked;
  std::vector<int64_t> value;
  std::vector<int32_t> keyOf;  // per position: key + 1, -1 for a row that does not qualify
  int64_t empty = 0;

  bool Fit(int32_t keys, int32_t positions, int64_t emptyValue) {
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
      if (int32_t(keyOf.size()) < positions) keyOf.resize(size_t(positions));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  size_t Bytes() const {
    return (count.capacity() + first.capacity() + picked.capacity() + keyOf.capacity()) * sizeof(int32_t) +
           value.capacity() * sizeof(int64_t);
  }
};

// One set of arrays kept for the next run (a second run at the same time
// makes its own, dropped after).
class DensePool {
 public:
  static DensePool& Get() {
    static DensePool* pool = new DensePool();  // never destroyed: no work at process exit
    return *pool;
  }
  std::unique_ptr<DenseArrays> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_) return std::move(kept_);
    return std::make_unique<DenseArrays>();
  }
  void Give(std::unique_ptr<DenseArrays> arrays) {
    if (!arrays || arrays->Bytes() > (size_t(256) << 20)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!kept_) kept_ = std::move(arrays);
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<DenseArrays> kept_;
};

struct Candidate {
  int64_t value;
  int32_t first;  // position of the group's first row
  int32_t key;    // key + 1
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
  std::unique_ptr<DenseArrays> arrays = DensePool::Get().Take();
  if (!arrays->Fit(keys, n, EmptyValue(kind))) return kWindowGroupNotUsed;
  DenseArrays& a = *arrays;
  const int32_t root = plan.hasWhere && !plan.whereNodes.empty() ? plan.whereNodes.count() - 1 : -1;
  const bool scope = host && host->HasScope();
  const bool names = root >= 0 && SqlWhereReadsNames(plan);
  const int32_t workers = Processors() > 1 ? Processors() - 1 : 1;
  const int32_t blocks = (n + kBlock - 1) / kBlock;
  // Positions [b * kBlock, reached[b]) hold keys of this run.
  std::vector<int32_t> reached(static_cast<size_t>(blocks));
  for (int32_t b = 0; b < blocks; ++b) reached[size_t(b)] = b * kBlock;
  std::atomic<int32_t> ran{0};
  std::atomic<bool> stop{false};
  int32_t* count = a.count.data();
  int32_t* first = a.first.data();
  int64_t* value = a.value.data();
  int32_t* keyOf = a.keyOf.data();
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);
  std::vector<uint64_t> passBits;
  const bool byId = SqlTestsRowsById(plan, context, n);
  if (byId && !SqlPassBitsById(context, plan, host, passBits)) {
    if (errorText) *errorText = kSqlCancelled;
    return kWindowGroupFailed;  // nothing written to the arrays yet
  }

  // The keys touched back to their empty values; false (the run failed)
  // when a task group skipped blocks.
  auto restore = [&] {
    ParallelPositions(context, workers, blocks, [&](int32_t b) {
      for (int32_t i = b * kBlock; i < reached[size_t(b)]; ++i) {
        const int32_t k = keyOf[i];
        if (k < 0) continue;
        std::atomic_ref<int32_t>(count[k]).store(0, std::memory_order_relaxed);
        std::atomic_ref<int32_t>(first[k]).store(kUnset, std::memory_order_relaxed);
        std::atomic_ref<int64_t>(value[k]).store(a.empty, std::memory_order_relaxed);
        std::atomic_ref<int32_t>(a.picked[size_t(k)]).store(-1, std::memory_order_relaxed);
      }
    });
  };
  struct Return {
    std::unique_ptr<DenseArrays>& arrays;
    ~Return() { DensePool::Get().Give(std::move(arrays)); }
  } giveBack{arrays};

  ParallelPositions(context, workers, blocks, [&](int32_t b) {
    const int32_t from = b * kBlock, to = std::min(n, from + kBlock);
    if (stop.load(std::memory_order_relaxed) || Cancelled(host)) {
      stop.store(true);
      return;
    }
    const int32_t slot = CurrentWorkerSlot();
    for (int32_t i = from; i < to; ++i) {
      if (!byId) PrefetchSqlRows(db, ids, i, to, names);
      else if (i + kRowAhead < to && SqlPassBit(passBits, ids[i + kRowAhead])) PrefetchSqlRows(db, ids, i, to, false);
      const FileId id = ids[i];
      int32_t k = -1;
      if (byId ? SqlPassBit(passBits, id)
               : db.IsIdValid(id) && (!scope || host->IsInScope(db, id)) &&
                     (root < 0 || EvaluateSqlNode(db, id, plan.whereNodes, root, slot, host))) {
        k = int32_t(SqlColumnGroupKey(db, id, g.column)) + 1;
        if (k < 0 || k >= keys) k = -1;
      }
      keyOf[i] = k;
      if (k < 0) continue;
      std::atomic_ref<int32_t>(count[k]).fetch_add(1, std::memory_order_relaxed);
      std::atomic_ref<int32_t> f(first[k]);
      for (int32_t seen = f.load(std::memory_order_relaxed); i < seen;)
        if (f.compare_exchange_weak(seen, i, std::memory_order_relaxed)) break;
      if (!values) continue;
      const int64_t v = SqlColumnIntValue(db, id, plan.firstAggregateColumn);
      std::atomic_ref<int64_t> x(value[k]);
      if (kind == kAggSum || kind == kAggAvg) {
        // Wrapping addition, as the general scan adds.
        int64_t seen = x.load(std::memory_order_relaxed);
        while (!x.compare_exchange_weak(seen, int64_t(uint64_t(seen) + uint64_t(v)), std::memory_order_relaxed)) {
        }
      } else if (kind == kAggMin) {
        for (int64_t seen = x.load(std::memory_order_relaxed); v < seen;)
          if (x.compare_exchange_weak(seen, v, std::memory_order_relaxed)) break;
      } else {
        for (int64_t seen = x.load(std::memory_order_relaxed); v > seen;)
          if (x.compare_exchange_weak(seen, v, std::memory_order_relaxed)) break;
      }
    }
    reached[size_t(b)] = to;
    ran.fetch_add(1, std::memory_order_relaxed);
  });
  auto fail = [&](const char* message) {
    restore();
    if (errorText) *errorText = message;
    return kWindowGroupFailed;
  };
  if (stop.load() || Cancelled(host) || ran.load() != blocks) return fail(kSqlCancelled);

  // The window's groups: the best `want` by the sort value (ties and the
  // unsorted case by first row), HAVING applied.
  int32_t sortAt = -1;
  for (size_t k = 0; k < plan.sortColumns.size() && sortAt < 0; ++k)
    if (k < plan.sortAggregates.size() && plan.sortAggregates[k] >= 0) sortAt = int32_t(k);
  const bool sorted = sortAt >= 0;
  const bool descending = sorted && size_t(sortAt) < plan.sortDescending.size() && plan.sortDescending[size_t(sortAt)] != 0;
  auto before = [sorted, descending](const Candidate& x, const Candidate& y) {
    if (sorted && x.value != y.value) return descending ? x.value > y.value : x.value < y.value;
    return x.first < y.first;
  };
  const int32_t slices = std::max(1, std::min(workers * 4, keys / 65536 + 1));
  std::vector<std::vector<Candidate>> best(static_cast<size_t>(slices));
  ParallelPositions(context, workers, slices, [&](int32_t s) {
    const int32_t from = int32_t(int64_t(keys) * s / slices), to = int32_t(int64_t(keys) * (s + 1) / slices);
    std::vector<Candidate>& heap = best[size_t(s)];  // the worst kept on top
    heap.reserve(size_t(want) + 1);
    for (int32_t k = from; k < to; ++k) {
      const int32_t c = count[k];
      if (c == 0) continue;
      const int64_t v = FinalValue(kind, c, value[k]);
      if (plan.havingOp != 0 && !CompareSqlInt(plan.havingOp, v, plan.havingValue)) continue;
      parallel::KeepBest(heap, Candidate{v, first[k], k}, want, before);
    }
  });
  std::vector<Candidate> picked;
  for (const auto& h : best) picked.insert(picked.end(), h.begin(), h.end());
  const size_t m = std::min(picked.size(), size_t(want));
  std::partial_sort(picked.begin(), picked.begin() + std::ptrdiff_t(m), picked.end(), before);
  picked.resize(m);
  // Groups in the order of their first rows, as the general scan lists them.
  std::sort(picked.begin(), picked.end(), [](const Candidate& x, const Candidate& y) { return x.first < y.first; });
  for (size_t j = 0; j < m; ++j) a.picked[size_t(picked[j].key)] = int32_t(j);

  // Members of the picked groups in input order: per block, then joined.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> found(static_cast<size_t>(blocks));  // group, id
  std::atomic<int32_t> gathered{0};
  ParallelPositions(context, workers, blocks, [&](int32_t b) {
    const int32_t from = b * kBlock, to = reached[size_t(b)];
    for (int32_t i = from; i < to; ++i) {
      const int32_t k = keyOf[i];
      if (k < 0) continue;
      const int32_t j = a.picked[size_t(k)];
      if (j >= 0) found[size_t(b)].emplace_back(j, ids[i]);
    }
    gathered.fetch_add(1, std::memory_order_relaxed);
  });
  if (gathered.load() != blocks || Cancelled(host)) return fail(kSqlCancelled);
  std::vector<std::unique_ptr<rg_SQLJuGeFenZuXiang>> items(m);
  try {
    for (size_t j = 0; j < m; ++j) {
      items[j] = std::make_unique<rg_SQLJuGeFenZuXiang>();
      items[j]->keyInt = picked[j].key - 1;
      items[j]->GetMemberIds().reserve(size_t(count[picked[j].key]));
    }
    for (const auto& block : found)
      for (const auto& [j, id] : block) items[size_t(j)]->memberIds->push_back(id);
  } catch (const std::bad_alloc&) {
    return fail(kSqlSortNoMemory);
  }
  // Count, values and statistics from the members, as the general scan adds them.
  ParallelPositions(context, workers, int32_t(m), [&](int32_t j) {
    rg_SQLJuGeFenZuXiang& item = *items[size_t(j)];
    int64_t* stats = item.GetStats();
    bool started = false;
    for (const FileId id : *item.memberIds) {
      AccumulateSqlStats(stats, db, id);
      item.count += 1;
      if (!g.valuesNeeded) continue;
      const int64_t v = SqlColumnIntValue(db, id, plan.firstAggregateColumn);
      if (!started) {
        item.sum = item.min = item.max = v;
        started = true;
      } else {
        item.sum = int64_t(uint64_t(item.sum) + uint64_t(v));
        item.min = std::min(item.min, v);
        item.max = std::max(item.max, v);
      }
    }
  });
  restore();
  for (size_t j = 0; j < m; ++j) {
    if (groups.Append(items[j].get()) < 0) {
      if (errorText) *errorText = kSqlSortNoMemory;
      return kWindowGroupFailed;
    }
    items[j].release();
  }
  return kWindowGroupDone;
}

}  // namespace rg_Zemlok_SQL
