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

// A row's run key: its name and whether it is a folder.
int64_t RunKey(int32_t q, bool folder) { return int64_t(q) * 2 + (folder ? 1 : 0); }

// The run key of the last row listed before place p; -1 when none, -2 for
// a dead or nameless row.
int64_t KeyBefore(const rg_WenJianShuJuKu& db, const int32_t* order, int32_t p, int32_t rows, int32_t names,
                  int32_t typeAt) {
  while (--p >= 0) {
    const int32_t id = order[p];
    if (id < 0) continue;
    const uint8_t* row = id < rows ? db.GetLiveRow(id) : nullptr;
    const int32_t q = row ? RowNameIndex(row) : -1;
    return q >= 0 && q < names ? RunKey(q, typeAt >= 0 && row[typeAt] == kDirectoryType) : -2;
  }
  return -1;
}

Made Build(const rg_WenJianShuJuKu& db, rg_WenJianShuJuKu::NameRows& m, const int32_t* order, int32_t count) {
  m.built = false;
  m.order = nullptr;
  const int32_t rows = db.RowCount(), names = db.NameStore().count();
  if ((int64_t(count) + 1) * 2 + 1 >= int64_t(0xFFFFFFFF)) {
    Stamp(db, m, order, count);  // places beyond the entries' reach
    return Made::kOdd;
  }
  // Names scattered over more runs than this are not worth the list (the
  // order is then not by name under a few keys).
  const int64_t runCap = std::max<int64_t>(1024, names / 8);
  const int32_t typeAt = db.KnownFieldOffset(kKnownFileType);
  std::vector<uint32_t> first;  // for this build only: the FirstRun entries
  std::vector<int32_t> counted;
  std::vector<uint64_t> extra;  // starts of runs after a name's first found
  try {
    first.assign(size_t(names), 0);
    counted.assign(size_t(names), 0);
  } catch (const std::bad_alloc&) {
    return Made::kNoMemory;
  }
  std::mutex extraLock;
  std::atomic<bool> odd{false}, tooMany{false}, noMemory{false};
  std::atomic<int64_t> listed{0};
  // Each run's start claims its name; a later one of the same name goes to
  // the extra runs.
  ForBlocks(count, [&](int32_t a, int32_t b) {
    int64_t prev = KeyBefore(db, order, a, rows, names, typeAt);
    if (prev == -2) {
      odd.store(true, std::memory_order_relaxed);
      return;
    }
    int64_t mine = 0;
    for (int32_t p = a; p < b; ++p) {
      const int32_t id = order[p];
      if (id < 0) continue;
      const uint8_t* row = id < rows ? db.GetLiveRow(id) : nullptr;
      const int32_t q = row ? RowNameIndex(row) : -1;
      if (q < 0 || q >= names) {
        odd.store(true, std::memory_order_relaxed);  // a dead or nameless row
        return;
      }
      ++mine;
      std::atomic_ref<int32_t>(counted[size_t(q)]).fetch_add(1, std::memory_order_relaxed);
      const bool folder = typeAt >= 0 && row[typeAt] == kDirectoryType;
      const int64_t key = RunKey(q, folder);
      if (key == prev) continue;
      prev = key;
      const uint32_t entry = uint32_t(p + 1) << 1 | (folder ? 1 : 0);
      uint32_t none = 0;
      if (std::atomic_ref<uint32_t>(first[size_t(q)]).compare_exchange_strong(none, entry, std::memory_order_relaxed))
        continue;
      std::lock_guard<std::mutex> hold(extraLock);
      if (int64_t(extra.size()) >= runCap) {
        tooMany.store(true, std::memory_order_relaxed);
        return;
      }
      try {
        extra.push_back(uint64_t(uint32_t(q)) << 32 | uint64_t(folder ? 1 : 0) << 31 | uint32_t(p));
      } catch (const std::bad_alloc&) {
        noMemory.store(true, std::memory_order_relaxed);
        return;
      }
    }
    listed.fetch_add(mine, std::memory_order_relaxed);
  });
  if (noMemory.load()) return Made::kNoMemory;
  if (odd.load() || tooMany.load()) {
    Stamp(db, m, order, count);  // not tried again until the table changes
    return Made::kOdd;
  }
  // Every run of a name of several, its first found included.
  std::sort(extra.begin(), extra.end());
  const size_t found = extra.size();
  for (size_t k = 0; k < found; ++k) {
    const int32_t q = int32_t(extra[k] >> 32);
    if (k > 0 && int32_t(extra[k - 1] >> 32) == q) continue;
    const uint32_t entry = first[size_t(q)];
    extra.push_back(uint64_t(uint32_t(q)) << 32 | uint64_t(entry & 1) << 31 | ((entry >> 1) - 1));
  }
  std::sort(extra.begin(), extra.end());
  // Three bytes a name while the entries fit.
  const int32_t width = (int64_t(count) + 1) * 2 + 1 < 0xFFFFFF ? 3 : 4;
  const uint32_t several = width >= 4 ? 0xFFFFFFFFu : (uint32_t(1) << (8 * width)) - 1;
  for (const uint64_t run : extra) first[size_t(run >> 32)] = several;
  int32_t many = 0;
  for (int32_t q = 0; q < names; ++q) many += counted[size_t(q)] >= kManyNameRows ? 1 : 0;
  if (!m.firsts.SetCountDiscard(int32_t(int64_t(names) * width + 4)) || !m.runs.SetCountDiscard(int32_t(extra.size())) ||
      !m.many.SetCountDiscard(many))
    return Made::kNoMemory;
  uint8_t* firsts = m.firsts.data();
  ForBlocks(names, [&](int32_t a, int32_t b) {
    for (int32_t q = a; q < b; ++q) {
      const uint32_t v = first[size_t(q)];
      std::memcpy(firsts + size_t(q) * size_t(width), &v, size_t(width));
    }
  });
  std::memset(firsts + size_t(names) * size_t(width), 0, 4);
  std::copy(extra.begin(), extra.end(), m.runs.data());
  uint64_t* out = m.many.data();
  for (int32_t q = 0; q < names; ++q)
    if (counted[size_t(q)] >= kManyNameRows) *out++ = uint64_t(uint32_t(q)) << 32 | uint32_t(counted[size_t(q)]);
  m.width = width;
  m.typeAt = typeAt;
  m.listed = listed.load();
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
  view->firsts = m.firsts.data();
  view->width = m.width;
  view->runs = m.runs.data();
  view->runCount = m.runs.count();
  view->many = m.many.data();
  view->manyCount = m.many.count();
  view->typeAt = m.typeAt;
  view->names = m.names;
  view->rows = m.rows;
  view->listed = m.listed;
  return true;
}

}  // namespace rg_Zemlok_ShuJuKu
