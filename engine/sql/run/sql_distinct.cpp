#include "engine/sql/run/sql_distinct.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/database/database.h"
#include "engine/database/names/name_extension.h"
#include "engine/database/orders/name_rows.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/run/sql_kept.h"
#include "engine/sql/run/sql_parallel.h"
#include "engine/sql/run/sql_prefetch.h"
#include "engine/sql/run/sql_readers.h"

namespace rg_Zemlok_SQL {

namespace {

using namespace rg_Zemlok_SQLShuJuLeiXing;
using namespace parallel;
using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

constexpr int32_t kBlock = 16384;

// Each name slot's Ext as a number (0 the empty text), for the slots of one
// store while none was rewritten; slots added since are numbered on the
// next run.
struct ExtNumbers {
  const void* store = nullptr;
  uint64_t rewrites = 0;
  int32_t names = 0;
  std::vector<int32_t> slotExt;
  std::vector<uint64_t> hashes;  // scratch of one numbering
  std::unordered_map<uint64_t, int32_t> byHash;
  std::vector<std::string> texts;  // by number; texts[0] is ""

  uint64_t Hash(std::string_view s) const {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h ^ (uint64_t(s.size()) << 56);
  }

  // False when two texts share a hash (the general DISTINCT then runs).
  bool Update(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_Zemlok_WenJianMing::rg_WenJianMingGeJiLei& s) {
    const int32_t count = s.count();
    const uint64_t now = rg_Zemlok_WenJianMing::NameSlotRewrites();
    if (store != &s || rewrites != now || names > count) {
      store = nullptr;
      names = 0;
      byHash.clear();
      texts.assign(1, std::string());
    }
    const int32_t from = names;
    if (from == count && store) return true;
    store = nullptr;  // set again once numbered
    slotExt.resize(size_t(count));
    hashes.resize(size_t(count));
    // The hashes in parallel, the numbers in slot order.
    const int32_t blocks = (count - from + kBlock - 1) / kBlock;
    ParallelPositions(context, WorkerCap(), blocks, [&](int32_t b) {
      const int32_t first = from + b * kBlock, last = std::min(count, first + kBlock);
      for (int32_t k = first; k < last; ++k) {
        const auto view = s.View(k);
        const std::string_view ext =
            view.bytes ? rg_Zemlok_ShuJuKu::NameExtension({view.bytes, size_t(view.length)}) : std::string_view();
        hashes[size_t(k)] = ext.empty() ? 0 : Hash(ext) | 1;  // 0 is the empty text's
      }
    });
    for (int32_t k = from; k < count; ++k) {
      const uint64_t h = hashes[size_t(k)];
      if (h == 0) {
        slotExt[size_t(k)] = 0;
        continue;
      }
      const auto view = s.View(k);
      const std::string_view ext = rg_Zemlok_ShuJuKu::NameExtension({view.bytes, size_t(view.length)});
      auto at = byHash.find(h);
      if (at == byHash.end()) {
        at = byHash.emplace(h, int32_t(texts.size())).first;
        texts.emplace_back(ext);
      } else if (texts[size_t(at->second)] != ext) {
        return false;
      }
      slotExt[size_t(k)] = at->second;
    }
    store = &s;
    rewrites = now;
    names = count;
    return true;
  }
};

// The per-run arrays, kept for the next run (fresh pages cost more than the
// pass under Wine).
struct Places {
  std::vector<int32_t> first, keys;
  std::vector<std::vector<int32_t>> found;
};

}  // namespace

namespace {

// wholeOrderOnly: only where the list is the whole default order and lists
// live rows alone, else false.
bool SmallKeys(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
               const int32_t* rows, int32_t n, rg_DaYeShuZu_int& kept, bool wholeOrderOnly) {
  if (!context.database) return false;
  const rg_WenJianShuJuKu& db = *context.database;
  const bool star = plan.outputNames.empty();
  int32_t column = 0;
  if (!star) {
    if (plan.outputColumnCode.size() != 1) return false;
    const auto* node = plan.outputNodes.At(0);
    if (node && node->kind != 0) return false;
    column = plan.outputColumnCode[0];
    if (column != kColExt && column != kColFName && column != kColParentName && column != kColParentPath &&
        column != kColRootDir)
      return false;
  }
  const auto& store = db.NameStore();
  std::unique_ptr<ExtNumbers> numbers;
  struct GiveBack {
    std::unique_ptr<ExtNumbers>& n;
    ~GiveBack() { SqlKeptOne<ExtNumbers>::Give(std::move(n)); }
  } giveBack{numbers};
  // Keys from 0 to limit - 1 (limit itself stands for -1, no value).
  int64_t limit = 0;
  try {
    if (column == kColExt) {
      numbers = SqlKeptOne<ExtNumbers>::Take();
      if (!numbers->Update(context, store)) return false;
      limit = int64_t(numbers->texts.size());
    } else {
      limit = std::max<int64_t>(db.RowCount(), column == kColFName ? store.count() : 0);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int32_t names = store.count();
  const int32_t* slotExt = numbers ? numbers->slotExt.data() : nullptr;
  const int32_t typeAt = db.KnownFieldOffset(rg_Zemlok_ShuJuKu::kKnownFileType);
  std::atomic<bool> odd{false};
  auto keyOf = [&](int32_t id) -> int32_t {
    if (column == kColExt) {
      // The reader's rule: no Ext for a row that is not live, a folder or a row without a name.
      const uint8_t* row = db.GetLiveRow(id);
      if (!row || (typeAt >= 0 && row[typeAt] == rg_Zemlok_ShuJuKu::kDirectoryType)) return 0;
      const int32_t q = rg_Zemlok_ShuJuKu::RowNameIndex(row);
      if (q == -1) return 0;
      if (q < 0 || q >= names) {
        odd.store(true, std::memory_order_relaxed);
        return 0;
      }
      return slotExt[q];
    }
    const int64_t key = star ? id : SqlColumnGroupKey(db, id, column);
    if (key == -1 && !star) return int32_t(limit);
    if (key < 0 || key >= limit) {
      odd.store(true, std::memory_order_relaxed);  // not a small key: the general DISTINCT
      return int32_t(limit);
    }
    return int32_t(key);
  };
  std::unique_ptr<Places> places;
  struct GivePlaces {
    std::unique_ptr<Places>& p;
    ~GivePlaces() { SqlKeptOne<Places>::Give(std::move(p)); }
  } givePlaces{places};
  const int32_t blocks = (n + kBlock - 1) / kBlock;
  try {
    places = SqlKeptOne<Places>::Take();
    if (places->first.size() < size_t(limit) + 1) places->first.resize(size_t(limit) + 1);
    if (places->keys.size() < size_t(n)) places->keys.resize(size_t(n));
    if (places->found.size() < size_t(blocks)) places->found.resize(size_t(blocks));
  } catch (const std::bad_alloc&) {
    return false;
  }
  int32_t* first = places->first.data();
  int32_t* keys = places->keys.data();
  const int32_t workers = WorkerCap();
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);
  ParallelPositions(context, workers, int32_t((limit + kBlock) / kBlock), [&](int32_t b) {
    const int64_t from = int64_t(b) * kBlock, to = std::min<int64_t>(limit + 1, from + kBlock);
    std::fill(first + from, first + to, INT32_MAX);
  });
  // Over the whole default order: Ext and FName are a name's (Ext none for a
  // folder), so each value's first place is the least of its names' runs'
  // first places, where the name rows put them; the rows are not read.
  const auto& order = db.defaultOrderIds;
  const bool wholeOrder = context.inputIsDefaultOrder && plan.sortColumns.empty() && db.defaultOrderBuilt &&
                          n == order.count() && (rows == order.data() || std::equal(rows, rows + n, order.data()));
  rg_Zemlok_ShuJuKu::NameRowsView nameRows;
  if (wholeOrder && !star && (column == kColExt || column == kColFName) &&
      rg_Zemlok_ShuJuKu::CurrentNameRows(db, order.data(), n, &nameRows) && nameRows.names == names) {
    ParallelPositions(context, workers, (names + kBlock - 1) / kBlock, [&](int32_t b) {
      const int32_t from = b * kBlock, to = std::min(names, from + kBlock);
      for (int32_t q = from; q < to; ++q) {
        rg_Zemlok_ShuJuKu::ForEachNameRun(nameRows, q, [&](int32_t at, bool folder) {
          const int32_t key = column == kColFName ? q : folder ? 0 : slotExt[q];
          std::atomic_ref<int32_t> best(first[key]);
          int32_t seen = best.load(std::memory_order_relaxed);
          while (at < seen && !best.compare_exchange_weak(seen, at, std::memory_order_relaxed)) {
          }
        });
      }
    });
    std::vector<int32_t> firsts;
    for (int64_t key = 0; key <= limit; ++key)
      if (first[key] != INT32_MAX) firsts.push_back(first[key]);
    std::sort(firsts.begin(), firsts.end());
    if (!kept.Reserve(int32_t(firsts.size()))) return false;
    kept.SetCountDiscard(0);
    for (const int32_t at : firsts) kept.Append(order.data() + at, 1);
    return true;
  }
  // Else the list is the order itself, holes and all: any entry that is not
  // a live row leaves it to the listed rows.
  if (wholeOrderOnly && !wholeOrder) return false;
  std::vector<std::vector<int32_t>>& found = places->found;
  // Each value's first position in the list.
  ParallelPositions(context, workers, blocks, [&](int32_t b) {
    const int32_t from = b * kBlock, to = std::min(n, from + kBlock);
    for (int32_t i = from; i < to; ++i) {
      PrefetchSqlRows(db, rows, i, to, false);
      if (wholeOrderOnly && !db.GetLiveRow(rows[i])) {
        odd.store(true, std::memory_order_relaxed);
        return;
      }
      const int32_t key = keyOf(rows[i]);
      keys[i] = key;
      std::atomic_ref<int32_t> at(first[key]);
      int32_t seen = at.load(std::memory_order_relaxed);
      while (i < seen && !at.compare_exchange_weak(seen, i, std::memory_order_relaxed)) {
      }
    }
  });
  if (odd.load()) return false;
  // The rows at those positions, in list order.
  ParallelPositions(context, workers, blocks, [&](int32_t b) {
    const int32_t from = b * kBlock, to = std::min(n, from + kBlock);
    std::vector<int32_t>& mine = found[size_t(b)];
    mine.clear();
    for (int32_t i = from; i < to; ++i)
      if (first[keys[i]] == i) mine.push_back(rows[i]);
  });
  size_t total = 0;
  for (int32_t b = 0; b < blocks; ++b) total += found[size_t(b)].size();
  if (!kept.Reserve(int32_t(total))) return false;
  kept.SetCountDiscard(0);
  for (int32_t b = 0; b < blocks; ++b)
    if (!found[size_t(b)].empty()) kept.Append(found[size_t(b)].data(), int32_t(found[size_t(b)].size()));
  return true;
}

}  // namespace

bool DistinctBySmallKeys(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                         const rg_DaYeShuZu_int& rows, rg_DaYeShuZu_int& kept) {
  return SmallKeys(context, plan, rows.data(), rows.count(), kept, false);
}

bool DistinctOfWholeOrder(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                          const int32_t* order, int32_t count, rg_DaYeShuZu_int& kept) {
  return SmallKeys(context, plan, order, count, kept, true);
}

}  // namespace rg_Zemlok_SQL
