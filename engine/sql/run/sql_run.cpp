#include "engine/sql/run/sql_run.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include "engine/database/database.h"
#include "engine/database/orders/id_filter.h"
#include "engine/database/orders/path_order.h"
#include "engine/database/orders/result_order_compare.h"
#include "engine/database/orders/row_scan.h"
#include "engine/sql/aggregates/sql_aggregate_internal.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/run/sql_best_rows.h"
#include "engine/sql/run/sql_distinct.h"
#include "engine/sql/run/sql_id_pass.h"
#include "engine/sql/run/sql_narrowing.h"
#include "engine/sql/run/sql_parallel.h"
#include "engine/sql/run/sql_prefetch.h"
#include "engine/sql/run/sql_readers.h"
#include "engine/sql/run/sql_row_keys.h"
#include "engine/sql/subqueries/sql_subquery.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

const char kSqlRunFailed[] = "PG SQL向量执行失败";
const char kSqlCancelled[] = "任务已取消";
const char kSqlPlanNotCompiled[] = "PG SQL计划未编译或编译失败";
const char kSqlSortNoMemory[] = "内存不足, 排序失败";
const char kSqlContentBudgetExceeded[] = "FileContent 数据超过本次查询的内存上限(512 MiB), 请加 LIMIT 或缩小条件";

namespace {

using namespace rg_Zemlok_SQLShuJuLeiXing;
using namespace parallel;

constexpr int32_t kCancelStride = 16384;
// ORDER BY an integer key with a short LIMIT: the least number of best
// rows a pass keeps for later queries, and the most a kept set holds.
constexpr int32_t kKeptBestRows = 256;
constexpr size_t kMostKeptBestRows = 65536;
std::atomic<int64_t> gWalkedByPath{0};
std::atomic<int64_t> gWholeTableByPath{0};  // of those, by the scan over the whole table
std::atomic<int64_t> gWhereTestedByPath{0};  // of those, with the WHERE tested on the rows the walk met

bool Cancelled(const SqlRunHost* host) { return host && host->IsCancelled(); }

// The end of a per-slice selection: the slices' best rows joined, the first
// keep of them in order become the rows. false with the message when the run
// was cancelled or the rows cannot get memory.
template <class Entry, class Before, class PositionOf>
bool KeepBestOfSlices(const SqlRunHost* host, std::vector<std::vector<Entry>>& picked, int32_t keep, Before before,
                      PositionOf positionOf, rg_DaYeShuZu_int& rows, std::string* errorText) {
  if (Cancelled(host)) {
    if (errorText) *errorText = kSqlCancelled;
    return false;
  }
  std::vector<Entry> all;
  for (auto& p : picked)
    for (auto& e : p) all.push_back(std::move(e));
  const size_t m = std::min(all.size(), size_t(keep));
  std::partial_sort(all.begin(), all.begin() + m, all.end(), before);
  rg_DaYeShuZu_int fresh;
  if (!fresh.SetCountDiscard(int32_t(m)) && m > 0) {
    if (errorText) *errorText = kSqlSortNoMemory;
    return false;
  }
  const int32_t* ids = rows.data();
  for (size_t j = 0; j < m; ++j) fresh.data()[j] = ids[positionOf(all[j])];
  rows.swap(fresh);
  return true;
}

bool IsTimeColumn(int32_t c) { return c == kColModTime || c == kColCreateTime || c == kColAccessTime; }

// Columns whose reader may hand out a per-thread buffer: keys copy them.
bool CopiedTextColumn(int32_t c) {
  return c == kColParentPath || c == kColPath || c == kColFattr || c == kColAlias || c == kColFNameNoExt;
}

// Whole UTF-8 characters before a 0 byte; a cut last character is not counted.
int64_t Utf8CharacterCount(const char* s, int64_t len) {
  int64_t count = 0, i = 0;
  while (i < len) {
    const uint8_t b = uint8_t(s[i]);
    if (b == 0) break;
    const int64_t step = b < 0x80 ? 1 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : (b & 0xE0) == 0xC0 ? 2 : 1;
    if (i + step > len) break;
    ++count;
    i += step;
  }
  return count;
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t m = std::min(a.size(), b.size());
  const int c = m ? std::memcmp(a.data(), b.data(), m) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// ---------------------------------------------------------------- sort keys

struct SortItem {
  int32_t column = 0;
  int32_t function = 0;
  bool descending = false;
  bool text = false;
  const rg_SQLBianYiBiaoDaShi* node = nullptr;
  std::vector<int64_t> ints;
  std::vector<std::string_view> views;
  std::vector<std::string> owned;
  std::atomic<int64_t> ownedContent{0};
};

struct KeyRun {
  const rg_SQLXiangLiangZhiHangShangXiaWen& context;
  const rg_SQLPGChaXunJiHua& plan;
  std::atomic<bool> overBudget{false};
};

// The integer key of a row (LENGTH/OCTET_LENGTH of a text, or the column's).
int64_t IntSortKey(KeyRun& run, const SortItem& item, FileId id) {
  const rg_WenJianShuJuKu& db = *run.context.database;
  const int32_t c = item.column;
  if (item.function == kFnLength || item.function == kFnOctetLength) {
    if (SqlColumnIsText(c)) {
      SqlTextValue v = SqlColumnTextValue(db, id, c, run.context.searchParams, -1);
      const int64_t key = item.function == kFnLength ? Utf8CharacterCount(v.data, v.length) : int64_t(int32_t(v.length));
      SqlReleaseColumnValue(v, c);
      return key;
    }
    return int64_t(std::to_string(SqlColumnIntValue(db, id, c)).size());
  }
  return SqlColumnSortKey(db, id, c);
}

void ComputeKey(KeyRun& run, SortItem& item, int32_t position, FileId id) {
  const rg_WenJianShuJuKu& db = *run.context.database;
  const SqlRunHost* host = run.context.searchParams;
  const int32_t c = item.column;
  if (item.text) {
    if (item.function != 0) {
      item.owned[size_t(position)] = SqlFunctionValueText(db, id, *item.node, run.plan.whereNodes, host);
      if (c == kColFileContent) {
        const int64_t bytes = int64_t(item.owned[size_t(position)].size());
        if (run.context.contentBudget && !run.context.contentBudget->Take(bytes)) run.overBudget.store(true);
        item.ownedContent.fetch_add(bytes);
      }
      item.views[size_t(position)] = item.owned[size_t(position)];
      return;
    }
    SqlTextValue v = SqlColumnTextValue(db, id, c, host, -1);
    if (c == kColFileContent) {
      if (!v.empty()) {
        if (run.context.contentBudget && !run.context.contentBudget->Take(v.length)) {
          run.overBudget.store(true);
        } else {
          item.owned[size_t(position)].assign(v.data, size_t(v.length));
          item.ownedContent.fetch_add(v.length);
        }
      }
      SqlReleaseColumnValue(v, c);
      item.views[size_t(position)] = item.owned[size_t(position)];
    } else if (CopiedTextColumn(c)) {
      item.owned[size_t(position)] = v.str();
      item.views[size_t(position)] = item.owned[size_t(position)];
    } else {
      item.views[size_t(position)] = std::string_view(v.data ? v.data : "", size_t(v.length));
    }
    return;
  }
  if (item.function == kFnLength || item.function == kFnOctetLength) {
    int64_t key = 0;
    if (SqlColumnIsText(c)) {
      SqlTextValue v = SqlColumnTextValue(db, id, c, host, -1);
      key = item.function == kFnLength ? Utf8CharacterCount(v.data, v.length) : int64_t(int32_t(v.length));
      SqlReleaseColumnValue(v, c);
    } else {
      const std::string s = std::to_string(SqlColumnIntValue(db, id, c));
      key = item.function == kFnLength ? int64_t(s.size()) : int64_t(s.size());
    }
    item.ints[size_t(position)] = key;
    return;
  }
  item.ints[size_t(position)] = SqlColumnSortKey(db, id, c);
}

struct ItemLess {
  const std::vector<SortItem>* items;
  bool operator()(int32_t a, int32_t b) const {
    for (const SortItem& it : *items) {
      if (it.text) {
        const int c = CompareText(it.views[size_t(a)], it.views[size_t(b)]);
        if (c != 0) return it.descending ? c > 0 : c < 0;
      } else {
        const int64_t x = it.ints[size_t(a)], y = it.ints[size_t(b)];
        if (x != y) return it.descending ? x > y : x < y;
      }
    }
    return a < b;
  }
};

// Orders the positions (keep < n: only the first keep of them, the rest dropped).
// `less` is a total order: rows of equal keys go by position, so a LIMIT's
// rows are always the first rows of the full sort.
template <class Less>
void OrderPositions(const rg_SQLXiangLiangZhiHangShangXiaWen& context, std::vector<int32_t>& positions, int32_t keep,
                    Less less) {
  const int32_t n = int32_t(positions.size());
  const int32_t cap = std::max(Processors() / 2, 1);
  if (keep >= 0 && keep < n) {
    // Per-worker partial selection over slices, then a sort of the candidates.
    const int32_t slices = std::max(1, std::min(cap * 4, n / std::max(keep * 4, 1024)));
    std::vector<std::vector<int32_t>> picked(static_cast<size_t>(slices));
    ParallelPositions(context, cap, slices, [&](int32_t s) {
      const int32_t from = int32_t(int64_t(n) * s / slices), to = int32_t(int64_t(n) * (s + 1) / slices);
      std::vector<int32_t> part(positions.begin() + from, positions.begin() + to);
      if (int32_t(part.size()) > keep) {
        std::nth_element(part.begin(), part.begin() + keep, part.end(), less);
        part.resize(size_t(keep));
      }
      picked[size_t(s)] = std::move(part);
    });
    std::vector<int32_t> candidates;
    for (auto& p : picked) candidates.insert(candidates.end(), p.begin(), p.end());
    if (int32_t(candidates.size()) > keep) {
      std::partial_sort(candidates.begin(), candidates.begin() + keep, candidates.end(), less);
      candidates.resize(size_t(keep));
    } else {
      std::sort(candidates.begin(), candidates.end(), less);
    }
    positions.swap(candidates);
    return;
  }
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(cap));
  InArena(context.taskArena, [&] { tbb::parallel_sort(positions.begin(), positions.end(), less); });
}

bool SortRows(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
              rg_DaYeShuZu_int& rows, int32_t keep, std::string* errorText) {
  const int32_t n = rows.count();
  if (errorText) errorText->clear();
  if (n <= 1 || plan.sortColumns.empty() || !context.database) return true;
  const SqlRunHost* host = context.searchParams;
  const size_t k = plan.sortColumns.size();
  std::vector<SortItem> items(k);
  KeyRun run{context, plan};
  auto releaseBudget = [&] {
    if (!context.contentBudget) return;
    for (const SortItem& it : items) context.contentBudget->Give(it.ownedContent.load());
  };
  try {
    for (size_t j = 0; j < k; ++j) {
      SortItem& it = items[j];
      it.column = plan.sortColumns[j];
      it.function = j < plan.sortFunctions.size() ? plan.sortFunctions[j] : 0;
      it.descending = j < plan.sortDescending.size() && plan.sortDescending[j] != 0;
      it.node = plan.sortNodes.At(int32_t(j));
      const bool textColumn = SqlColumnIsText(it.column);
      // LENGTH and OCTET_LENGTH count; other functions of a text column
      // compare their result; a function of an integer column keeps its key.
      it.text = textColumn && it.function != kFnLength && it.function != kFnOctetLength &&
                (it.function == 0 || (it.node && it.node->kind != 0));
      if (!it.text && it.function != 0 && it.function != kFnLength && it.function != kFnOctetLength)
        it.function = 0;
    }
    // One integer key and a short LIMIT: per-slice selection of the best
    // keep rows as the keys are read, with no key array over every row
    // (fresh pages for it cost more than the selection).
    if (k == 1 && !items[0].text && keep >= 0 && int64_t(keep) * 4 <= n) {
      const SortItem& it = items[0];
      const int32_t* ids = rows.data();
      const int32_t cap = WorkerCap();
      const int32_t slices = std::max(1, std::min(cap * 4, n / std::max(keep * 4, 1024)));
      using Entry = std::pair<int64_t, int32_t>;  // key, position
      const bool desc = it.descending;
      auto before = [desc](const Entry& a, const Entry& b) {
        if (a.first != b.first) return desc ? a.first > b.first : a.first < b.first;
        return a.second < b.second;
      };
      std::vector<std::vector<Entry>> picked(static_cast<size_t>(slices));
      ParallelPositions(context, cap, slices, [&](int32_t sl) {
        const int32_t from = int32_t(int64_t(n) * sl / slices), to = int32_t(int64_t(n) * (sl + 1) / slices);
        std::vector<Entry>& heap = picked[size_t(sl)];  // the worst kept entry on top
        heap.reserve(size_t(keep) + 1);
        for (int32_t i = from; i < to; ++i) {
          KeepBest(heap, Entry{IntSortKey(run, it, ids[i]), i}, keep, before);
        }
      });
      return KeepBestOfSlices(host, picked, keep, before, [](const Entry& e) { return e.second; }, rows, errorText);
    }
    // Path and a short LIMIT over much of the table: a walk of the tree in
    // path order that stops after keep rows (no path is built); where the
    // walk cannot be exact, the selection below.
    if (k == 1 && items[0].text && items[0].function == 0 && items[0].column == kColPath && keep >= 0 &&
        keep <= 4096 && int64_t(keep) * 4 <= n && int64_t(n) * 8 >= context.database->RowCount()) {
      std::vector<int32_t> best;
      const std::function<bool()> cancelled = [host] { return Cancelled(host); };
      // The whole default order with no WHERE: every live row once.
      const bool allLive = context.inputIsDefaultOrder && !plan.hasWhere;
      const rg_Zemlok_ShuJuKu::PathOrderOutcome o = rg_Zemlok_ShuJuKu::FirstRowsByPath(*context.database, rows.data(), n, keep,
                                                 items[0].descending ? 0 : 1, cancelled, best, allLive);
      if (o == rg_Zemlok_ShuJuKu::PathOrderOutcome::kOrdered) {
        gWalkedByPath.fetch_add(1, std::memory_order_relaxed);
        rg_DaYeShuZu_int fresh;
        if (!fresh.SetCountDiscard(int32_t(best.size())) && !best.empty()) {
          if (errorText) *errorText = kSqlSortNoMemory;
          return false;
        }
        std::copy(best.begin(), best.end(), fresh.data());
        rows.swap(fresh);
        return true;
      }
      if (Cancelled(host)) {
        if (errorText) *errorText = kSqlCancelled;
        return false;
      }
    }
    // One plain text key and a short LIMIT: the same per-slice selection,
    // copying a row's text only when it enters a slice's best rows (a copy
    // of every row's text is an allocation per row).
    if (k == 1 && items[0].text && items[0].function == 0 && items[0].column != kColFileContent && keep >= 0 &&
        keep <= 4096 && int64_t(keep) * 4 <= n) {
      const SortItem& it = items[0];
      const rg_WenJianShuJuKu& db = *context.database;
      const int32_t* ids = rows.data();
      const int32_t cap = WorkerCap();
      const int32_t slices = std::max(1, std::min(cap * 4, n / std::max(keep * 4, 1024)));
      struct Entry {
        std::string key;
        int32_t position;
      };
      const bool desc = it.descending;
      auto ahead = [desc](std::string_view a, std::string_view b) {
        const int c = CompareText(a, b);
        return desc ? c > 0 : c < 0;
      };
      auto before = [desc](const Entry& a, const Entry& b) {
        const int c = CompareText(a.key, b.key);
        if (c != 0) return desc ? c > 0 : c < 0;
        return a.position < b.position;
      };
      std::vector<std::vector<Entry>> picked(static_cast<size_t>(slices));
      ParallelPositions(context, cap, slices, [&](int32_t sl) {
        const int32_t from = int32_t(int64_t(n) * sl / slices), to = int32_t(int64_t(n) * (sl + 1) / slices);
        std::vector<Entry>& heap = picked[size_t(sl)];  // the worst kept entry on top
        heap.reserve(size_t(keep) + 1);
        for (int32_t i = from; i < to; ++i) {
          if (((i - from) % kCancelStride) == 0 && Cancelled(host)) return;
          PrefetchSqlRows(db, ids, i, to, true);
          SqlTextValue v = SqlColumnTextValue(db, ids[i], it.column, host, -1);
          const std::string_view key(v.data ? v.data : "", size_t(v.length));
          if (int32_t(heap.size()) < keep) {
            heap.push_back(Entry{std::string(key), i});
            std::push_heap(heap.begin(), heap.end(), before);
          } else if (keep > 0 && ahead(key, heap.front().key)) {
            std::pop_heap(heap.begin(), heap.end(), before);
            heap.back().key.assign(key);
            heap.back().position = i;
            std::push_heap(heap.begin(), heap.end(), before);
          }
          SqlReleaseColumnValue(v, it.column);
        }
      });
      return KeepBestOfSlices(host, picked, keep, before, [](const Entry& e) { return e.position; }, rows, errorText);
    }
    for (SortItem& it : items) {
      if (it.text) {
        it.views.resize(size_t(n));
        if (it.function != 0 || it.column == kColFileContent || CopiedTextColumn(it.column))
          it.owned.resize(size_t(n));
      } else {
        it.ints.assign(size_t(n), 0);
      }
    }
    const int32_t* ids = rows.data();
    const int32_t keyCap = WorkerCap();
    for (SortItem& it : items)
      ParallelPositions(context, keyCap, n, [&](int32_t i) {
        if (!run.overBudget.load(std::memory_order_relaxed)) ComputeKey(run, it, i, ids[i]);
      });
    if (Cancelled(host)) {
      releaseBudget();
      if (errorText) *errorText = kSqlCancelled;
      return false;
    }
    if (run.overBudget.load()) {
      releaseBudget();
      if (errorText) *errorText = kSqlContentBudgetExceeded;
      return false;
    }
    std::vector<int32_t> positions(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) positions[size_t(i)] = i;
    if (k == 1 && !items[0].text) {
      const int64_t* key = items[0].ints.data();
      if (items[0].descending)
        OrderPositions(context, positions, keep,
                       [key](int32_t a, int32_t b) { return key[a] > key[b] || (key[a] == key[b] && a < b); });
      else
        OrderPositions(context, positions, keep,
                       [key](int32_t a, int32_t b) { return key[a] < key[b] || (key[a] == key[b] && a < b); });
    } else if (k == 1) {
      const std::string_view* key = items[0].views.data();
      if (items[0].descending)
        OrderPositions(context, positions, keep, [key](int32_t a, int32_t b) {
          const int c = CompareText(key[a], key[b]);
          return c > 0 || (c == 0 && a < b);
        });
      else
        OrderPositions(context, positions, keep, [key](int32_t a, int32_t b) {
          const int c = CompareText(key[a], key[b]);
          return c < 0 || (c == 0 && a < b);
        });
    } else {
      OrderPositions(context, positions, keep, ItemLess{&items});
    }
    if (Cancelled(host)) {
      releaseBudget();
      if (errorText) *errorText = kSqlCancelled;
      return false;
    }
    const int32_t m = int32_t(positions.size());
    rg_DaYeShuZu_int fresh;
    if (!fresh.SetCountDiscard(m) && m > 0) {
      releaseBudget();
      if (errorText) *errorText = kSqlSortNoMemory;
      return false;
    }
    int32_t* out = fresh.data();
    ParallelPositions(context, std::max(Processors() / 2, 1), m,
                      [&](int32_t j) { out[j] = ids[positions[size_t(j)]]; });
    if (Cancelled(host)) {
      releaseBudget();
      if (errorText) *errorText = kSqlCancelled;
      return false;
    }
    rows.swap(fresh);
  } catch (const std::bad_alloc&) {
    releaseBudget();
    if (errorText) *errorText = kSqlSortNoMemory;
    return false;
  }
  releaseBudget();
  return true;
}

// ---------------------------------------------------------------- scan

struct ScanState {
  const rg_SQLPGChaXunJiHua* plan = nullptr;
  const SqlRunHost* host = nullptr;
  int32_t root = -1;
  int32_t begin = 0;
  bool scope = false;
  const SqlReadDamage* damage = nullptr;
  const std::vector<uint64_t>* passBits = nullptr;  // the row test done by id (SqlPassBitsById), else null
  std::atomic<int32_t> failed{0};
};

int32_t ScanRowTest(const rg_WenJianShuJuKu& db, intptr_t pass1, intptr_t, intptr_t, intptr_t, int32_t position,
                    FileId id, const uint8_t*, int32_t workerSlot) {
  ScanState& s = *reinterpret_cast<ScanState*>(pass1);
  if (((s.begin + position) % kCancelStride) == 0 && Cancelled(s.host)) {
    s.failed.store(1);
    return 0;
  }
  // A regular expression over its limit fails the run: the rest of the pass
  // is skipped.
  if (s.root >= 0 && s.damage && (s.damage->Kinds() & kRegexLimitReached)) {
    s.failed.store(1);
    return 0;
  }
  if (s.scope && !s.host->IsInScope(db, id)) return 0;
  if (s.root < 0) return rg_Zemlok_ShuJuKu::kRowTestKeep;
  if (!EvaluateSqlNode(db, id, s.plan->whereNodes, s.root, workerSlot, s.host)) return 0;
  return rg_Zemlok_ShuJuKu::kRowTestKeep;
}


// Id buffers of finished scans, kept for the next: a scan writes each
// block's passing ids into one, and its pages, once touched, cost nothing
// more (fresh pages cost about as much as testing the rows). At most two,
// each of at most 16M ids.
class IdBufferPool {
 public:
  static IdBufferPool& Get() {
    static IdBufferPool* pool = new IdBufferPool();  // never destroyed: no work at process exit
    return *pool;
  }
  rg_DaYeShuZu_int Take(int32_t n) {
    rg_DaYeShuZu_int out;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (size_t i = 0; i < free_.size(); ++i) {
        if (free_[i].capacity() >= n) {
          out.swap(free_[i]);
          free_.erase(free_.begin() + std::ptrdiff_t(i));
          break;
        }
      }
    }
    if (out.capacity() < n && !out.EnsureCapacity(n)) out = rg_DaYeShuZu_int();
    return out;
  }
  void Give(rg_DaYeShuZu_int&& buffer) {
    if (buffer.capacity() == 0 || buffer.capacity() > (16 << 20)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.size() >= 2) {
      auto smallest = std::min_element(free_.begin(), free_.end(), [](const auto& a, const auto& b) {
        return a.capacity() < b.capacity();
      });
      if (smallest->capacity() >= buffer.capacity()) return;
      free_.erase(smallest);
    }
    free_.push_back(std::move(buffer));
  }

 private:
  std::mutex mutex_;
  std::vector<rg_DaYeShuZu_int> free_;
};

// The best rows of one block by one integer key, while the block is scanned.
struct TopKeys {
  int32_t keep = 0;
  bool descending = false;
  KeyRun* run = nullptr;
  const SortItem* item = nullptr;
};
using KeyEntry = std::pair<int64_t, int32_t>;  // key, position

// The scan of [0, n) of ids in blocks of kCancelStride positions, in
// parallel: each block keeps its passing ids in order (or, with top, the
// best top->keep of them by key), and the blocks are joined in order into
// output (appended when it holds ids already). No array over the whole
// input is filled: fresh pages cost more than the test of a row.
bool ScanBlocks(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                const int32_t* ids, int32_t n, ScanState& state, const rg_Zemlok_ShuJuKu::RowTest& test,
                rg_DaYeShuZu_int& output, const TopKeys* top) {
  const rg_WenJianShuJuKu& db = *context.database;
  const int32_t blocks = (n + kCancelStride - 1) / kCancelStride;
  // Block b's passing ids at positions [b * kCancelStride, + counts[b]).
  rg_DaYeShuZu_int buffer = top ? rg_DaYeShuZu_int() : IdBufferPool::Get().Take(n);
  if (!top && buffer.capacity() < n) return false;
  struct BufferReturn {
    rg_DaYeShuZu_int& buffer;
    ~BufferReturn() { IdBufferPool::Get().Give(std::move(buffer)); }
  } bufferReturn{buffer};
  std::vector<int32_t> counts(static_cast<size_t>(blocks) + 1, 0);
  std::vector<std::vector<KeyEntry>> best(top ? static_cast<size_t>(blocks) : 0);
  const bool names = state.root >= 0 && SqlWhereReadsNames(plan);
  const int32_t workers = WorkerCap();
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);
  std::atomic<int32_t> ran{0};  // blocks scanned (a cancelled task group skips some)
  try {
    ParallelPositions(context, workers, blocks, [&](int32_t b) {
      if (state.failed.load(std::memory_order_relaxed)) return;
      const int32_t from = b * kCancelStride, to = std::min(n, from + kCancelStride);
      const int32_t slot = rg_Zemlok_ShuJuKu::CurrentWorkerSlot();
      int32_t* passed = top ? nullptr : buffer.data() + from;
      int32_t count = 0;
      std::vector<KeyEntry>* heap = top ? &best[size_t(b)] : nullptr;
      auto worse = [desc = top && top->descending](const KeyEntry& a, const KeyEntry& c) {
        if (a.first != c.first) return desc ? a.first > c.first : a.first < c.first;
        return a.second < c.second;
      };
      if (heap) heap->reserve(size_t(top->keep) + 1);
      const std::vector<uint64_t>* bits = state.passBits;  // its pass made the cancel tests
      for (int32_t i = from; i < to; ++i) {
        const FileId id = ids[i];
        if (bits) {
          // Tested already: only the bit; rows ahead fetched for keys only.
          if (!SqlPassBit(*bits, id)) continue;
          if (heap && i + kRowAhead < to) PrefetchSqlRows(db, ids, i, to, false);
        } else {
          PrefetchSqlRows(db, ids, i, to, names);
          const uint8_t* row = db.GetLiveRow(id);
          if (!row) continue;
          const int32_t answer = test.function(db, test.pass[0], 0, 0, 0, i, id, row, slot);
          if (answer != rg_Zemlok_ShuJuKu::kRowTestKeep) {
            if (state.failed.load(std::memory_order_relaxed)) break;
            continue;
          }
        }
        if (!heap) {
          passed[count++] = id;
          continue;
        }
        KeepBest(*heap, KeyEntry{IntSortKey(*top->run, *top->item, id), i}, top->keep, worse);
      }
      counts[size_t(b)] = count;
      ran.fetch_add(1, std::memory_order_relaxed);
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (state.failed.load() || ran.load() != blocks) return false;
  if (top) {
    std::vector<KeyEntry> all;
    for (const auto& h : best) all.insert(all.end(), h.begin(), h.end());
    const size_t m = std::min(all.size(), size_t(top->keep));
    const bool desc = top->descending;
    std::partial_sort(all.begin(), all.begin() + m, all.end(), [desc](const KeyEntry& a, const KeyEntry& c) {
      if (a.first != c.first) return desc ? a.first > c.first : a.first < c.first;
      return a.second < c.second;  // equal keys in list order, as the full sort gives them
    });
    if (m == 0) return true;
    const int32_t at = output.count();
    if (!output.Resize(at + int32_t(m), zem::ResizeMode::KeepOld, -1)) return false;
    for (size_t j = 0; j < m; ++j) output.data()[at + int32_t(j)] = ids[all[j].second];
    return true;
  }
  // Blocks joined in order at their offsets.
  std::vector<int32_t> offsets(static_cast<size_t>(blocks) + 1, 0);
  for (int32_t b = 0; b < blocks; ++b) offsets[size_t(b) + 1] = offsets[size_t(b)] + counts[size_t(b)];
  const int32_t total = offsets[size_t(blocks)];
  if (total == 0) return true;
  const int32_t at = output.count();
  if (at > 0) {
    for (int32_t b = 0; b < blocks; ++b)
      if (counts[size_t(b)] > 0 && !output.Append(buffer.data() + int64_t(b) * kCancelStride, counts[size_t(b)]))
        return false;
    return true;
  }
  if (!output.SetCountDiscard(total)) return false;
  int32_t* out = output.data();
  ParallelPositions(context, workers, blocks, [&](int32_t b) {
    if (counts[size_t(b)] > 0)
      std::memcpy(out + offsets[size_t(b)], buffer.data() + int64_t(b) * kCancelStride,
                  size_t(counts[size_t(b)]) * sizeof(int32_t));
  });
  return true;
}

// RunSqlFilterChunk; with top (only over a range as long as a sixteenth of
// the table) the best top->keep passing rows by key instead.
bool ScanChunk(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const SqlRunHost* host,
               const rg_SQLPGChaXunJiHua& plan, SqlIdView scanned, rg_DaYeShuZu_int& output, int32_t begin,
               int32_t end, const TopKeys* top) {
  begin = std::max(begin, 0);
  end = std::min(end, scanned.count);
  if (end <= begin || !context.database) return true;
  ScanState state;
  state.plan = &plan;
  state.host = host;
  state.root = plan.hasWhere && !plan.whereNodes.empty() ? plan.whereNodes.count() - 1 : -1;
  state.begin = begin;
  state.scope = host && host->HasScope();
  state.damage = host ? host->ReadDamage() : nullptr;
  rg_Zemlok_ShuJuKu::RowTest test;
  test.function = &ScanRowTest;
  test.pass[0] = reinterpret_cast<intptr_t>(&state);
  const int32_t workers = WorkerCap();
  const int32_t h = end - begin;
  if (h < context.database->RowCount() / 16 && !top) {
    // A short range (narrowed candidates, a streamed chunk): the id filter
    // sizes its output by the whole table, a fixed cost of milliseconds per
    // call, so the range is tested here into cells of its own.
    rg_DaYeShuZu_int cells;
    if (!cells.Fill(h, -1)) return false;
    const rg_WenJianShuJuKu& db = *context.database;
    rg_WenJianShuJuKu::ParallelPassGuard guard(db);
    ParallelPositions(context, workers, h, [&](int32_t i) {
      const FileId id = scanned.data[begin + i];
      const uint8_t* row = db.GetLiveRow(id);
      if (row && ScanRowTest(db, test.pass[0], 0, 0, 0, i, id, row, rg_Zemlok_ShuJuKu::CurrentWorkerSlot()) ==
                     rg_Zemlok_ShuJuKu::kRowTestKeep)
        cells[i] = id;
    });
    cells.RemoveMinusOnes();
    if (cells.count() > 0 && !output.Append(cells.data(), cells.count())) return false;
    return state.failed.load() == 0;
  }
  // Over most of the table the WHERE is tested in storage order first.
  std::vector<uint64_t> passBits;
  if (SqlTestsRowsById(plan, context, h)) {
    if (!SqlPassBitsById(context, plan, host, passBits)) return false;
    state.passBits = &passBits;
  }
  return ScanBlocks(context, plan, scanned.data + begin, h, state, test, output, top);
}

std::atomic<int64_t> gPlacedInDefaultOrder{0};

// The positions of ids (each a live row) in the input when the input is
// the database's default order itself: a search of the order per id, as
// its own comparison places rows (every live row is listed there once).
// False when the input is another list or some id is not found where the
// order puts it.
bool PositionsInDefaultOrder(const rg_WenJianShuJuKu& db, SqlIdView input, const std::vector<FileId>& ids,
                             std::vector<int32_t>& positions) {
  const auto& order = db.defaultOrderIds;
  if (!db.defaultOrderBuilt || input.data != order.data() || input.count != order.count()) return false;
  const rg_Zemlok_ShuJuKu::SortedIds sorted(input.data, input.count);
  positions.resize(ids.size());
  for (size_t j = 0; j < ids.size(); ++j) {
    int32_t exact = -1, search = -1;
    if (!rg_Zemlok_ShuJuKu::FindSortedInsertPosition(db, sorted, ids[j], db.defaultOrderField,
                                                     db.defaultOrderAscending, &exact, &search) ||
        exact < 0 || exact >= input.count || input.data[exact] != ids[j])
      return false;
    positions[j] = exact;
  }
  return true;
}

// The best rows of the whole table by one integer key, read in storage
// order (rows as they lie), at least `least` of them when the table has
// so many live rows: every live row whose key is at least as good as the
// last one's, best first (equal keys by id). False when cancelled.
bool BestRowsByStorageOrder(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const SqlRunHost* host,
                            const TopKeys& top, const SqlRowInt* direct, int32_t least,
                            std::vector<SqlKeyedRow>& rows) {
  const rg_WenJianShuJuKu& db = *context.database;
  const int32_t count = db.RowCount();
  const bool desc = top.descending;
  auto better = [desc](int64_t a, int64_t b) { return desc ? a > b : a < b; };
  auto ahead = [desc](const KeyEntry& a, const KeyEntry& c) { return desc ? a.first > c.first : a.first < c.first; };
  const int32_t workers = WorkerCap();
  const int32_t blocks = (count + kCancelStride - 1) / kCancelStride;
  struct Block {
    std::vector<KeyEntry> heap;  // key, id; the worst kept on top
    bool dropped = false;        // a row left out, its best key in droppedKey
    int64_t droppedKey = 0;
  };
  std::vector<Block> best(static_cast<size_t>(blocks));
  std::atomic<int32_t> ran{0};
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);
  ParallelPositions(context, workers, blocks, [&](int32_t b) {
    if (Cancelled(host)) return;
    Block& block = best[size_t(b)];
    std::vector<KeyEntry>& heap = block.heap;
    heap.reserve(size_t(least) + 1);
    auto drop = [&](int64_t key) {
      if (!block.dropped || better(key, block.droppedKey)) block.droppedKey = key;
      block.dropped = true;
    };
    for (int32_t id = b * kCancelStride, to = std::min(count, id + kCancelStride); id < to; ++id) {
      const uint8_t* row = db.GetLiveRow(id);
      if (!row) continue;
      const KeyEntry e{direct ? direct->Read(row, id) : IntSortKey(*top.run, *top.item, id), id};
      if (int32_t(heap.size()) < least) {
        heap.push_back(e);
        std::push_heap(heap.begin(), heap.end(), ahead);
      } else if (ahead(e, heap.front())) {
        std::pop_heap(heap.begin(), heap.end(), ahead);
        drop(heap.back().first);
        heap.back() = e;
        std::push_heap(heap.begin(), heap.end(), ahead);
      } else {
        drop(e.first);
      }
    }
    ran.fetch_add(1, std::memory_order_relaxed);
  });
  if (ran.load() != blocks) return false;
  rows.clear();
  bool dropped = false;
  for (const Block& block : best) dropped = dropped || block.dropped;
  if (!dropped) {
    // Every live row is in some heap.
    for (const Block& block : best) rows.insert(rows.end(), block.heap.begin(), block.heap.end());
  } else {
    // A block that dropped a row holds `least` rows, so the `least`-th best
    // key is known. Every row better than it is in its block's heap; a row
    // of that key left out of one means its ties are not all known here,
    // and then only the rows better than it are kept.
    std::vector<int64_t> keys;
    for (const Block& block : best)
      for (const KeyEntry& e : block.heap) keys.push_back(e.first);
    std::nth_element(keys.begin(), keys.begin() + (least - 1), keys.end(), better);
    const int64_t bound = keys[size_t(least - 1)];
    bool tiesLeft = false;
    for (const Block& block : best) tiesLeft = tiesLeft || (block.dropped && !better(bound, block.droppedKey));
    for (const Block& block : best)
      for (const KeyEntry& e : block.heap)
        if (tiesLeft ? better(e.first, bound) : !better(bound, e.first)) rows.push_back(e);
  }
  std::sort(rows.begin(), rows.end(), [&](const KeyEntry& a, const KeyEntry& c) {
    return ahead(a, c) || (!ahead(c, a) && a.second < c.second);
  });
  return true;
}

// A kept set of best rows (best first, equal keys by id; every live row
// whose key is at least as good as its last one's) made at version `since`,
// brought to the rows as they are when only single rows were written since,
// in a few chunks: its rows outside them stand, and those chunks' live rows
// at least as good as the last key join them. False when rows were written
// more widely (the pass runs again).
bool BringBestRowsUpToDate(const rg_WenJianShuJuKu& db, const SqlRowInt& direct, bool desc, uint64_t since,
                           std::vector<SqlKeyedRow>& rows) {
  using rg_Zemlok_ShuJuKu::kRowsPerWriteChunk;
  using rg_Zemlok_ShuJuKu::kWriteChunkShift;
  const int32_t chunkCount = int32_t((int64_t(db.RowCount()) + kRowsPerWriteChunk - 1) >> kWriteChunkShift);
  std::vector<int32_t> chunks;
  if (rows.empty() || !db.RowChunksWrittenSince(since, std::max(1, chunkCount / 4), &chunks)) return false;
  auto better = [desc](int64_t a, int64_t b) { return desc ? a > b : a < b; };
  const int64_t bound = rows.back().first;
  auto written = [&](FileId id) {
    return std::binary_search(chunks.begin(), chunks.end(), int32_t(uint32_t(id) >> kWriteChunkShift));
  };
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const SqlKeyedRow& e) { return written(e.second); }),
             rows.end());
  const int64_t count = db.RowCount();
  for (const int32_t c : chunks) {
    const int64_t from = int64_t(c) << kWriteChunkShift;
    const int64_t to = std::min<int64_t>(count, from + kRowsPerWriteChunk);
    for (int64_t i = from; i < to; ++i) {
      const FileId id = FileId(i);
      const uint8_t* row = db.GetLiveRow(id);
      if (!row) continue;
      const int64_t key = direct.Read(row, id);
      if (!better(bound, key)) rows.emplace_back(key, id);
    }
  }
  std::sort(rows.begin(), rows.end(), [&](const SqlKeyedRow& a, const SqlKeyedRow& c) {
    return better(a.first, c.first) || (a.first == c.first && a.second < c.second);
  });
  return true;
}

// ORDER BY one integer key with a short LIMIT over most of the table, no
// WHERE and no scope: the table's best rows by the key (read in storage
// order, or kept from an earlier query while the rows stand) give the key
// of the keep-th best row; the ids at or above it are the candidates. Over
// the default order their positions come from searches of the order, else
// one walk of the input (ids and a bit each) finds them. Ties go in input
// order. False (nothing written) when some candidate is not in the input,
// or the ties of the keep-th key are not all known: the scan then runs as
// usual.
bool TopByStorageOrder(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const SqlRunHost* host, SqlIdView input,
                       const TopKeys& top, rg_DaYeShuZu_int& output) {
  const rg_WenJianShuJuKu& db = *context.database;
  const int32_t rows = db.RowCount();
  const int32_t keep = top.keep;
  if (keep <= 0 || rows <= 0 || (host && host->HasScope())) return false;
  const bool desc = top.descending;
  auto ahead = [desc](const KeyEntry& a, const KeyEntry& c) { return desc ? a.first > c.first : a.first < c.first; };
  // A key read from the row bytes alone (and the id) is kept between queries.
  SqlRowInt direct;
  const bool byRow = top.item->function == 0 && SqlColumnIsInteger(top.item->column) && direct.Init(db, top.item->column);
  const uint64_t version = byRow ? db.WatchRows() : 0;
  std::vector<SqlKeyedRow> bestRows;
  uint64_t keptAt = 0;
  bool fromKept = byRow && FindKeptBestRows(db, top.item->column, desc, keep, &keptAt, &bestRows);
  const bool brought = fromKept && keptAt != version;
  if (brought) {
    fromKept = BringBestRowsUpToDate(db, direct, desc, keptAt, bestRows) && int32_t(bestRows.size()) >= keep &&
               bestRows.size() <= kMostKeptBestRows;
    if (fromKept) KeepBestRows(db, version, top.item->column, desc, bestRows);
  }
  if (fromKept) {
    NoteAnsweredFromKeptSet(brought);
  } else {
    if (!BestRowsByStorageOrder(context, host, top, byRow ? &direct : nullptr,
                                byRow ? std::max(keep, kKeptBestRows) : keep, bestRows))
      return false;
    if (byRow && bestRows.size() <= kMostKeptBestRows) KeepBestRows(db, version, top.item->column, desc, bestRows);
  }
  if (int32_t(bestRows.size()) < keep) return false;
  // The keep-th best key and every row at or above it.
  const int64_t bound = bestRows[size_t(keep - 1)].first;
  std::vector<KeyEntry> chosen;  // key, id
  for (const SqlKeyedRow& e : bestRows) {
    if (e.first != bound && !ahead(e, {bound, 0})) break;
    chosen.push_back(e);
  }
  std::vector<KeyEntry> found;  // key, input position
  std::vector<FileId> ids(chosen.size());
  std::vector<int32_t> positions;
  for (size_t j = 0; j < chosen.size(); ++j) ids[j] = chosen[j].second;
  if (PositionsInDefaultOrder(db, input, ids, positions)) {
    gPlacedInDefaultOrder.fetch_add(1, std::memory_order_relaxed);
    for (size_t j = 0; j < chosen.size(); ++j) found.emplace_back(chosen[j].first, positions[j]);
    std::sort(found.begin(), found.end(), [&](const KeyEntry& a, const KeyEntry& c) {
      return ahead(a, c) || (!ahead(c, a) && a.second < c.second);
    });
  } else {
    // Their positions in the input, in order (an id listed twice, twice).
    std::vector<uint64_t> marked(size_t(rows) / 64 + 1, 0);
    for (const FileId id : ids) marked[size_t(id) >> 6] |= uint64_t(1) << (id & 63);
    std::vector<uint64_t> seen(marked.size(), 0);
    int64_t distinct = 0;
    for (int32_t i = 0; i < input.count; ++i) {
      const FileId id = input.data[i];
      if (!SqlPassBit(marked, id)) continue;
      uint64_t& word = seen[size_t(id) >> 6];
      const uint64_t bit = uint64_t(1) << (id & 63);
      if (!(word & bit)) {
        word |= bit;
        ++distinct;
      }
      found.emplace_back(IntSortKey(*top.run, *top.item, id), i);
    }
    if (distinct != int64_t(ids.size())) return false;
    std::stable_sort(found.begin(), found.end(), ahead);
  }
  if (Cancelled(host)) return false;
  const int32_t m = std::min(int32_t(found.size()), keep);
  const int32_t at = output.count();
  if (!output.Resize(at + m, zem::ResizeMode::KeepOld, -1)) return false;
  for (int32_t j = 0; j < m; ++j) output.data()[at + j] = input.data[found[size_t(j)].second];
  return true;
}

// Whether the scan can keep only the best rows of an ORDER BY of one integer
// key with a short LIMIT (no DISTINCT): their count, else -1.
int32_t TopRowsToKeep(const rg_SQLPGChaXunJiHua& plan, const SqlRunHost* host, int32_t inputCount) {
  if (plan.isAggregate || !plan.needsPostProcessing || plan.firstSortColumn == 0 || plan.sortColumns.size() != 1 ||
      plan.distinct || plan.limit < 0 || SqlScanStreams(plan, host))
    return -1;
  const int32_t c = plan.sortColumns[0];
  if (c == kColScore || SqlColumnIsText(c) || (!plan.sortFunctions.empty() && plan.sortFunctions[0] != 0)) return -1;
  const int64_t keep = int64_t(std::max(plan.offset, 0)) + plan.limit;
  if (keep > 4096 || keep * 4 > inputCount) return -1;
  return int32_t(keep);
}

}  // namespace

bool RunSqlFilterChunk(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const SqlRunHost* host,
                       const rg_SQLPGChaXunJiHua& plan, SqlIdView scanned, rg_DaYeShuZu_int& output, int32_t begin,
                       int32_t end) {
  return ScanChunk(context, host, plan, scanned, output, begin, end, nullptr);
}

namespace {

// Whether each row's WHERE reads that row alone (its fields and its own
// name): no paths or parents (whose walks note damage), no content, no
// subquery. Such a WHERE can be tested on the rows a walk meets only.
bool WhereReadsItsRowAlone(const rg_SQLPGChaXunJiHua& plan) {
  if (HasSqlSubqueries(plan.whereNodes)) return false;
  auto own = [](int32_t c) {
    switch (c) {
      case kColIsDir: case kColFName: case kColSize: case kColModTime: case kColCreateTime: case kColAccessTime:
      case kColScore: case kColExt: case kColID: case kColParentID: case kColFattr: case kColFileNumber:
      case kColFNameNoExt:
        return true;
      default: return c <= kColNone;
    }
  };
  for (int32_t i = 0; i < plan.whereNodes.count(); ++i) {
    const auto& node = plan.whereNodes[i];
    if (!own(node.columnId) || !own(node.rightColumnId) || !own(node.argColumnId)) return false;
  }
  return true;
}

// The rows a walk in path order tests against a WHERE before the scan
// takes over: a WHERE that few rows pass costs a bounded part of a pass.
int64_t WhereWalkVisits(int64_t keep) { return 16384 + 64 * keep; }

// The rows of ORDER BY Path with a short LIMIT over the whole default order
// with no scope: the Path walk's first offset + limit rows (that pass the
// WHERE, tested on each row as the walk meets it) are the rows the sort
// would keep, and no other row is listed or tested. Nothing reads the
// count before LIMIT (the scan's output goes to the sort and LIMIT only).
// True with them in `output`; false (nothing written) where the walk cannot
// answer (with a WHERE also: it reads more than its row, or the walk met
// too many rows that fail it, or a pattern hit its limit: the scan then
// runs and reports as usual); *failed when cancelled or out of memory.
bool WholeTableByPath(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const SqlRunHost* host,
                      const rg_SQLPGChaXunJiHua& plan, SqlIdView input, rg_DaYeShuZu_int& output, bool* failed) {
  *failed = false;
  if (!context.inputIsDefaultOrder || plan.isAggregate || !plan.needsPostProcessing ||
      plan.distinct || plan.limit < 0 || plan.sortColumns.size() != 1 || plan.sortColumns[0] != kColPath ||
      (!plan.sortFunctions.empty() && plan.sortFunctions[0] != 0) || (host && host->HasScope()))
    return false;
  const bool where = plan.hasWhere;
  const int32_t root = where && !plan.whereNodes.empty() ? plan.whereNodes.count() - 1 : -1;
  if (where && (root < 0 || !WhereReadsItsRowAlone(plan) || SqlScanStreams(plan, host))) return false;
  const int64_t keep = int64_t(std::max(plan.offset, 0)) + plan.limit;
  const int32_t n = input.count;
  const rg_WenJianShuJuKu& db = *context.database;
  if (keep > 4096 || keep * 4 > n || int64_t(n) * 8 < db.RowCount()) return false;
  const bool descending = !plan.sortDescending.empty() && plan.sortDescending[0] != 0;
  ScanState state;
  state.plan = &plan;
  state.host = host;
  state.root = root;
  state.damage = host ? host->ReadDamage() : nullptr;
  const int32_t slot = rg_Zemlok_ShuJuKu::CurrentWorkerSlot();
  int32_t tested = 0;
  const std::function<bool(FileId)> accept = [&](FileId id) {
    const uint8_t* row = db.GetLiveRow(id);
    return row && ScanRowTest(db, reinterpret_cast<intptr_t>(&state), 0, 0, 0, tested++, id, row, slot) ==
                      rg_Zemlok_ShuJuKu::kRowTestKeep;
  };
  std::vector<int32_t> best;
  const std::function<bool()> cancelled = [host] { return Cancelled(host); };
  const rg_Zemlok_ShuJuKu::PathOrderOutcome o =
      rg_Zemlok_ShuJuKu::FirstRowsByPath(db, input.data, n, int32_t(keep), descending ? 0 : 1, cancelled, best, true,
                                         where ? &accept : nullptr, where ? WhereWalkVisits(keep) : -1);
  if (o == rg_Zemlok_ShuJuKu::PathOrderOutcome::kFailed || state.failed.load()) *failed = Cancelled(host);
  if (o != rg_Zemlok_ShuJuKu::PathOrderOutcome::kOrdered || state.failed.load() ||
      (state.damage && (state.damage->Kinds() & kRegexLimitReached)))
    return false;
  if (!best.empty() && !output.Assign(best.data(), int32_t(best.size()))) return false;
  gWalkedByPath.fetch_add(1, std::memory_order_relaxed);
  gWholeTableByPath.fetch_add(1, std::memory_order_relaxed);
  if (where) gWhereTestedByPath.fetch_add(1, std::memory_order_relaxed);
  return true;
}

// RunSqlFilterScan; with top, *topDone tells whether the scan kept only the
// best rows (a narrowed or short range is scanned whole).
bool FilterScan(const rg_SQLXiangLiangZhiHangJiHua& vectorPlan, const SqlRunHost* host,
                rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                rg_DaYeShuZu_int& output, const TopKeys* top, bool* topDone) {
  if (topDone) *topDone = false;
  if (vectorPlan.planCompiled != 1 || !vectorPlan.enabled || !vectorPlan.runnable || vectorPlan.buildFailed) return false;
  if (!plan.compileOk || plan.hasError || !context.enabled || !context.database) return false;
  const auto& defaultOrder = context.database->defaultOrderIds;
  context.inputIsDefaultOrder =
      input.data != nullptr && input.data == defaultOrder.data() && input.count == defaultOrder.count() ? 1 : 0;
  output.SetCountDiscard(0);
  if (input.count <= 0 || !input.data) return true;
  // Subqueries also sit in CASE output conditions of a plan without WHERE.
  if (HasSqlSubqueries(plan.whereNodes)) PrecomputeSqlSubqueries(*context.database, plan.whereNodes, host);
  if (Cancelled(host)) return false;
  bool walkFailed = false;
  if (!plan.hasWhere && WholeTableByPath(context, host, plan, input, output, &walkFailed)) {
    // The rows are ordered; a caller that sorts them again keeps them as they are.
    if (topDone) *topDone = true;
    return true;
  }
  if (walkFailed) return false;
  // DISTINCT of a small key over the whole default order, no WHERE, no
  // ORDER BY and no scope: every live row passes, so the rows are not
  // listed; the DISTINCT after the scan keeps these rows as they are.
  if (plan.distinct && !plan.hasWhere && !plan.isAggregate && plan.sortColumns.empty() && context.inputIsDefaultOrder &&
      !(host && host->HasScope()) && DistinctOfWholeOrder(context, plan, input.data, input.count, output))
    return true;
  rg_DaYeShuZu_int candidates;
  SqlIdView scanned = input;
  if (plan.hasWhere && NarrowSqlCandidates(*context.database, host, plan, input, candidates) == kNarrowed) {
    scanned = SqlIdView(candidates);
    if (scanned.count == 0) return !Cancelled(host);
  } else if (plan.hasWhere) {
    // Not narrowed: the WHERE tested on the rows the Path walk meets.
    if (WholeTableByPath(context, host, plan, input, output, &walkFailed)) {
      if (topDone) *topDone = true;
      return true;
    }
    if (walkFailed) return false;
  }
  const int32_t n = scanned.count;
  if (!SqlScanStreams(plan, host)) {
    const bool whole = top && n >= context.database->RowCount() / 16 && int64_t(top->keep) * 4 <= n;
    if (whole && topDone) *topDone = true;
    if (whole && !plan.hasWhere && scanned.data == input.data && int64_t(n) * 2 >= context.database->RowCount() &&
        TopByStorageOrder(context, host, scanned, *top, output))
      return true;
    return ScanChunk(context, host, plan, scanned, output, 0, n, whole ? top : nullptr);
  }
  rg_DaYeShuZu_int batch;
  for (int32_t begin = 0; begin < n;) {
    if (Cancelled(host)) return false;
    const int32_t end = std::min(n, begin + kSqlStreamChunkRows);
    batch.SetCountDiscard(0);
    const bool ran = RunSqlFilterChunk(context, host, plan, scanned, batch, begin, end);
    if (batch.count() > 0) output.Append(batch.data(), batch.count());
    if (!ran) return false;
    if (!host->AppendFound(batch.data(), batch.count(), end, n)) return false;
    begin = end;
  }
  return true;
}

}  // namespace

bool RunSqlFilterScan(const rg_SQLXiangLiangZhiHangJiHua& vectorPlan, const SqlRunHost* host,
                      rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                      rg_DaYeShuZu_int& output) {
  return FilterScan(vectorPlan, host, context, plan, input, output, nullptr, nullptr);
}

bool SqlScanStreams(const rg_SQLPGChaXunJiHua& plan, const SqlRunHost* host) {
  if (!host || !host->ProgressiveOutput() || plan.isAggregate || plan.needsPostProcessing) return false;
  return SqlWhereReadsContent(plan);
}

// ---------------------------------------------------------------- post-processing

bool SortPlainRows(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                   rg_DaYeShuZu_int& rows, std::string* errorText) {
  return SortRows(context, plan, rows, -1, errorText);
}

namespace {

bool IdentityKeyColumn(int32_t c) {
  return c == kColFName || c == kColParentName || c == kColParentPath || c == kColRootDir;
}

bool PlainOutputColumn(const rg_SQLPGChaXunJiHua& plan, size_t j) {
  const auto* node = plan.outputNodes.At(int32_t(j));
  return !node || node->kind == 0;
}

// The value an expression column shows, as key text.
void AppendExpressionKey(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                         FileId id, const rg_SQLBianYiBiaoDaShi& node, std::string& key) {
  if (node.exprKind == kFnCast && SqlColumnIsInteger(node.castTarget) && IsTimeColumn(node.columnId)) {
    key += std::to_string(SqlTimeToUnixMs(SqlColumnIntValue(*context.database, id, node.columnId)));
    return;
  }
  std::string v = SqlFunctionValueText(*context.database, id, node, plan.whereNodes, context.searchParams);
  if (node.columnId == kColFileContent && v.size() > 32) v = SqlTextMd5({v.data(), int64_t(v.size()), false});
  key += v;
}

}  // namespace

bool ApplyDistinct(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                   rg_DaYeShuZu_int& rows, std::string* errorText) {
  if (errorText) errorText->clear();
  const int32_t n = rows.count();
  if (n < 2 || !context.database) return true;
  const rg_WenJianShuJuKu& db = *context.database;
  rg_DaYeShuZu_int kept;
  if (DistinctBySmallKeys(context, plan, rows, kept)) {
    rows.swap(kept);
    return true;
  }
  if (!kept.Reserve(n)) return true;
  kept.SetCountDiscard(0);
  const bool star = plan.outputNames.empty();
  const bool identity =
      !star && plan.outputColumnCode.size() == 1 && IdentityKeyColumn(plan.outputColumnCode[0]) && PlainOutputColumn(plan, 0);
  if (star || identity) {
    std::unordered_set<int64_t> seen;
    for (int32_t i = 0; i < n; ++i) {
      const FileId id = rows[i];
      const int64_t key = star ? id : SqlColumnGroupKey(db, id, plan.outputColumnCode[0]);
      if (seen.insert(key).second) kept.Append(&id, 1);
    }
  } else {
    // Blocks of rows keep the first row of each key they see, in parallel;
    // the blocks' first rows then meet in order, so the row kept for a key
    // is its first in the list, as one pass gives it.
    auto keyOf = [&](FileId id, std::string& key) {
      key.clear();
      for (size_t j = 0; j < plan.outputColumnCode.size(); ++j) {
        const int32_t c = plan.outputColumnCode[j];
        if (!PlainOutputColumn(plan, j)) {
          AppendExpressionKey(context, plan, id, plan.outputNodes[int32_t(j)], key);
        } else if (IdentityKeyColumn(c)) {
          key += std::to_string(SqlColumnGroupKey(db, id, c));
        } else if (SqlColumnIsInteger(c)) {
          key += std::to_string(SqlColumnIntValue(db, id, c));
        } else {
          SqlTextValue v = SqlColumnTextValue(db, id, c, context.searchParams, -1);
          // Whole contents are not kept as keys: their digest stands in.
          if (c == kColFileContent) key += SqlTextMd5(v);
          else key.append(v.data ? v.data : "", size_t(v.length));
          SqlReleaseColumnValue(v, c);
        }
        key += '\x01';
      }
    };
    struct BlockFirsts {
      std::vector<std::pair<int32_t, std::string>> firsts;  // position, key, in position order
    };
    const int32_t blocks = (n + kCancelStride - 1) / kCancelStride;
    std::vector<BlockFirsts> found(static_cast<size_t>(blocks));
    const int32_t workers = WorkerCap();
    ParallelPositions(context, workers, blocks, [&](int32_t b) {
      const int32_t from = b * kCancelStride, to = std::min(n, from + kCancelStride);
      std::unordered_set<std::string> local;
      std::string key;
      for (int32_t i = from; i < to; ++i) {
        PrefetchSqlRows(db, rows.data(), i, to, true);
        keyOf(rows[i], key);
        if (local.insert(key).second) found[size_t(b)].firsts.emplace_back(i, key);
      }
    });
    std::unordered_set<std::string> seen;
    for (BlockFirsts& block : found)
      for (auto& [position, key] : block.firsts)
        if (seen.insert(std::move(key)).second) kept.Append(&rows[position], 1);
  }
  rows.swap(kept);
  return true;
}

bool ApplyOffsetLimit(const rg_SQLPGChaXunJiHua& plan, rg_DaYeShuZu_int& rows, std::string* errorText) {
  if (errorText) errorText->clear();
  const int32_t n = rows.count();
  if (n == 0) return true;
  const int64_t start = plan.offset < 0 ? 0 : plan.offset;
  if (start >= n) {
    rows.SetCountDiscard(0);
    return true;
  }
  const int64_t end = plan.limit < 0 ? n : std::min<int64_t>(n, start + plan.limit);
  if (start == 0 && end == n) return true;
  rg_DaYeShuZu_int window;
  if (end > start && !window.Assign(rows.data() + start, int32_t(end - start))) {
    // No storage for the copy: shift in place.
    std::memmove(rows.data(), rows.data() + start, size_t(end - start) * sizeof(int32_t));
    rows.SetCountDiscard(int32_t(end - start));
    return true;
  }
  rows.swap(window);
  return true;
}

void WriteColumnCell(const rg_SQLXiangLiangZhiHangShangXiaWen& context, int32_t fileId, int32_t column, int32_t code,
                     rg_SQLShuChuLieBiaoLei& output) {
  const rg_WenJianShuJuKu& db = *context.database;
  if (IsTimeColumn(code)) {
    output.AppendInt64(column, SqlTimeToUnixMs(SqlColumnIntValue(db, fileId, code)));
  } else if (SqlColumnIsInteger(code)) {
    output.AppendInt64(column, SqlColumnIntValue(db, fileId, code));
  } else if (code < 1 || code > kColumnCount) {
    output.AppendText(column, std::string());
  } else {
    SqlTextValue v = SqlColumnTextValue(db, fileId, code, context.searchParams, -1);
    if (code == kColFileContent && context.contentBudget && !context.contentBudget->Take(v.length)) {
      output.AppendText(column, std::string());
    } else {
      output.AppendText(column, v.str());
    }
    SqlReleaseColumnValue(v, code);
  }
}

bool BuildPlainOutput(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                      const rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output, std::string* errorText) {
  if (errorText) errorText->clear();
  const int32_t n = rows.count();
  if (n == 0 || !context.database) return true;
  output.Clear();
  const size_t columns = plan.outputNames.size();
  for (size_t j = 0; j < columns; ++j)
    output.AddColumn(plan.outputNames[j], j < plan.outputValueType.size() ? plan.outputValueType[j] : 1);
  for (int32_t i = 0; i < n; ++i) {
    const FileId id = rows[i];
    for (size_t j = 0; j < columns; ++j) {
      const auto* node = plan.outputNodes.At(int32_t(j));
      if (node && node->kind != 0) WriteExpressionCell(context, plan, id, int32_t(j), *node, output);
      else WriteColumnCell(context, id, int32_t(j), j < plan.outputColumnCode.size() ? plan.outputColumnCode[j] : 0, output);
    }
    if (context.contentBudget && context.contentBudget->Exceeded()) {
      output.Clear();
      if (errorText) *errorText = kSqlContentBudgetExceeded;
      return false;
    }
  }
  return true;
}

namespace {

bool PostProcess(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                 rg_SQLJuGeFenZuShuZu& groups, rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output,
                 std::string* errorText, bool sorted);

}  // namespace

bool RunSqlPostProcessing(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                          rg_SQLJuGeFenZuShuZu& groups, rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output,
                          std::string* errorText) {
  return PostProcess(context, plan, groups, rows, output, errorText, false);
}

namespace {

// sorted: the rows are the scan's best rows in key order already.
bool PostProcess(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                 rg_SQLJuGeFenZuShuZu& groups, rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output,
                 std::string* errorText, bool sorted) {
  if (!plan.compileOk || plan.hasError) {
    if (errorText) *errorText = plan.errorText.empty() ? std::string(kSqlPlanNotCompiled) : plan.errorText;
    return false;
  }
  if (errorText) errorText->clear();
  if (plan.isAggregate) return FinishAggregateRun(context, plan, groups, rows, output, errorText);
  if (!plan.needsPostProcessing) return true;
  if (plan.firstSortColumn != 0 && !sorted) {
    const bool presorted = context.inputIsDefaultOrder && plan.sortColumns.size() == 1 &&
                           (plan.sortFunctions.empty() || plan.sortFunctions[0] == 0) &&
                           plan.firstSortColumn == kColScore && plan.firstSortDescending && context.database &&
                           context.database->defaultOrderField == 0;
    if (!presorted) {
      // With LIMIT and no DISTINCT only the first offset + limit rows are ordered.
      int32_t keep = -1;
      if (plan.limit >= 0 && !plan.distinct) keep = int32_t(std::min<int64_t>(INT32_MAX, int64_t(std::max(plan.offset, 0)) + plan.limit));
      if (!SortRows(context, plan, rows, keep, errorText)) return false;
    }
  }
  if (plan.distinct) ApplyDistinct(context, plan, rows, errorText);
  if (plan.limit >= 0 || plan.offset > 0) ApplyOffsetLimit(plan, rows, errorText);
  if (!plan.selectStar && !plan.isAggregate && !plan.outputNames.empty())
    if (!BuildPlainOutput(context, plan, rows, output, errorText)) return false;
  if (errorText) errorText->clear();
  return true;
}

}  // namespace

int64_t SqlTopRowsPlacedInDefaultOrder() { return gPlacedInDefaultOrder.load(); }

int64_t SqlTopRowsWalkedByPath() { return gWalkedByPath.load(); }

int64_t SqlWholeTablesWalkedByPath() { return gWholeTableByPath.load(); }
int64_t SqlWheresTestedByPath() { return gWhereTestedByPath.load(); }

bool RunSqlQuery(const SqlRunHost* host, const rg_WenJianShuJuKu& db, const rg_SQLPGChaXunJiHua& plan,
                 SqlIdView input, rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output, std::string* errorText) {
  const parallel::RunCap cap;
  output.Clear();
  rows.SetCountDiscard(0);
  auto fail = [&](const std::string& message) {
    rows.SetCountDiscard(0);
    output.Clear();
    if (errorText) *errorText = message;
    return false;
  };
  if (!plan.compileOk || plan.hasError)
    return fail(plan.errorText.empty() ? std::string(kSqlPlanNotCompiled) : plan.errorText);
  rg_SQLXiangLiangZhiHangJiHua vectorPlan;
  vectorPlan.planCompiled = 1;
  vectorPlan.enabled = 1;
  vectorPlan.runnable = 1;
  SqlContentBudget budget;
  rg_SQLXiangLiangZhiHangShangXiaWen context;
  context.database = &db;
  context.searchParams = host;
  context.taskArena = host ? host->TaskArena() : nullptr;
  context.taskGroup = host ? host->ResultTaskGroup() : nullptr;
  context.batchSize = 2048;
  context.contentBudget = &budget;
  if (plan.isAggregate) {
    if (RunSqlAggregateQuery(vectorPlan, host, context, plan, input, rows, output, errorText)) return true;
    return fail(errorText ? *errorText : std::string(kSqlRunFailed));
  }
  // ORDER BY one integer key with a short LIMIT: the scan keeps the best rows.
  const int32_t keep = TopRowsToKeep(plan, host, input.count);
  KeyRun run{context, plan};
  SortItem item;
  TopKeys top;
  if (keep >= 0) {
    item.column = plan.sortColumns[0];
    item.descending = !plan.sortDescending.empty() && plan.sortDescending[0] != 0;
    top.keep = keep;
    top.descending = item.descending;
    top.run = &run;
    top.item = &item;
  }
  bool topDone = false;
  const bool scanned = FilterScan(vectorPlan, host, context, plan, input, rows, keep >= 0 ? &top : nullptr, &topDone);
  if (Cancelled(host)) return fail(kSqlCancelled);
  if (SqlReadDamage* damage = host ? host->ReadDamage() : nullptr) {
    if (damage->Kinds() & kRegexLimitReached)
      return fail(std::string(kSqlRunFailed) + ": " + zem::Utf16ToUtf8(SqlReadDamageMessage(*damage)));
  }
  if (!scanned) return fail(kSqlRunFailed);
  if (plan.needsPostProcessing) {
    std::string message;
    if (!PostProcess(context, plan, output.groups, rows, output, &message, topDone)) return fail(message);
    if (Cancelled(host)) return fail(kSqlCancelled);
  }
  if (errorText) errorText->clear();
  return true;
}

}  // namespace rg_Zemlok_SQL
