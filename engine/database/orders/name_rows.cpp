#include "engine/database/orders/name_rows.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include "engine/foundation/threads/engine_arena.h"

namespace rg_Zemlok_ShuJuKu {

namespace {

constexpr int32_t kGrain = 16384;

template <class F>
void ForBlocks(int32_t n, F&& f) {
  // Isolated: a thread that waits here under the name-rows lock takes no
  // other task (another scan's, which would ask for the same lock).
  zem::EngineArena().execute([&] {
    tbb::this_task_arena::isolate([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, n, kGrain),
                        [&](const tbb::blocked_range<int32_t>& r) { f(r.begin(), r.end()); });
    });
  });
}

// Whether the last build was of this order and table (built or failed).
bool Same(const rg_WenJianShuJuKu& db, const rg_WenJianShuJuKu::NameRows& m, const int32_t* order, int32_t count) {
  return m.order && m.version == db.rowOrderVersion && m.order == order && m.orderCount == count &&
         m.names == db.NameStore().count() && m.rows == db.RowCount();
}

void Stamp(const rg_WenJianShuJuKu& db, rg_WenJianShuJuKu::NameRows& m, const int32_t* order, int32_t count) {
  m.version = db.rowOrderVersion;
  m.order = order;
  m.orderCount = count;
  m.names = db.NameStore().count();
  m.rows = db.RowCount();
}

enum class Made { kBuilt, kOdd, kNoMemory };

Made Build(const rg_WenJianShuJuKu& db, rg_WenJianShuJuKu::NameRows& m, const int32_t* order, int32_t count) {
  m.built = false;
  m.order = nullptr;
  const int32_t rows = db.RowCount(), names = db.NameStore().count();
  if (!m.positions.SetCountDiscard(rows) || !m.starts.SetCountDiscard(names + 1)) return Made::kNoMemory;
  int32_t* positions = m.positions.data();
  int32_t* starts = m.starts.data();
  ForBlocks(rows, [&](int32_t a, int32_t b) { std::fill(positions + a, positions + b, -1); });
  ForBlocks(names + 1, [&](int32_t a, int32_t b) { std::fill(starts + a, starts + b, 0); });
  // Places, and the rows of each name counted (ids in the order are live).
  std::atomic<bool> odd{false};
  ForBlocks(count, [&](int32_t a, int32_t b) {
    for (int32_t p = a; p < b; ++p) {
      const int32_t id = order[p];
      if (id < 0) continue;
      const uint8_t* row = id < rows ? db.GetLiveRow(id) : nullptr;
      const int32_t q = row ? RowNameIndex(row) : -1;
      if (q < 0 || q >= names || positions[id] != -1) {
        odd.store(true, std::memory_order_relaxed);  // a dead or nameless row, or one listed twice
        continue;
      }
      positions[id] = p;
      std::atomic_ref<int32_t>(starts[q + 1]).fetch_add(1, std::memory_order_relaxed);
    }
  });
  if (odd.load()) {
    Stamp(db, m, order, count);  // not tried again until the table changes
    return Made::kOdd;
  }
  for (int32_t q = 0; q < names; ++q) starts[q + 1] += starts[q];
  if (!m.ids.SetCountDiscard(starts[names])) return Made::kNoMemory;
  int32_t* ids = m.ids.data();
  // Each name's ids in any order: their places give the order.
  std::vector<int32_t>& next = m.next;
  next.assign(starts, starts + names);
  ForBlocks(rows, [&](int32_t a, int32_t b) {
    for (int32_t id = a; id < b; ++id) {
      if (positions[id] < 0) continue;
      const int32_t q = RowNameIndex(db.GetRow(id));
      ids[std::atomic_ref<int32_t>(next[size_t(q)]).fetch_add(1, std::memory_order_relaxed)] = id;
    }
  });
  Stamp(db, m, order, count);
  m.built = true;
  return Made::kBuilt;
}

}  // namespace

bool CurrentNameRows(const rg_WenJianShuJuKu& db, const int32_t* order, int32_t count, NameRowsView* view) {
  *view = NameRowsView{};
  if (!db.defaultOrderBuilt || order != db.defaultOrderIds.data() || count != db.defaultOrderIds.count()) return false;
  rg_WenJianShuJuKu::NameRows& m = db.nameRows;
  std::lock_guard<std::mutex> hold(m.lock);
  if (Same(db, m, order, count) ? !m.built : Build(db, m, order, count) != Made::kBuilt) return false;
  view->ids = m.ids.data();
  view->starts = m.starts.data();
  view->positions = m.positions.data();
  view->names = m.names;
  view->rows = m.rows;
  return true;
}

}  // namespace rg_Zemlok_ShuJuKu
