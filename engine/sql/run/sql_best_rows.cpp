/*
 * Holds up to eight sorted row lists in one process-wide store behind a mutex, each found by table
 * address, column and order. A lookup copies out the rows with the version they were kept at and
 * does not compare that version, so judging whether they are stale is left to the caller. Storing
 * refills the list of the same key or takes over another slot. The two counters are atomics
 * outside the lock.
 */
#include "engine/sql/run/sql_best_rows.h"

#include <atomic>
#include <mutex>

namespace rg_Zemlok_SQL {

namespace {

constexpr size_t kKeptSets = 8;

struct KeptSet {
  const void* table = nullptr;
  uint64_t version = 0;  // versions are unique across tables, so a table made where one died never matches
  int32_t column = 0;
  bool descending = false;
  uint64_t used = 0;
  std::vector<SqlKeyedRow> rows;
};

struct Kept {
  std::mutex lock;
  uint64_t clock = 0;
  std::vector<KeptSet> sets;
};

Kept& State() {
  static Kept* kept = new Kept();  // never destroyed: no work at process exit
  return *kept;
}

std::atomic<int64_t> gAnswered{0}, gBroughtUpToDate{0};

}  // namespace

bool FindKeptBestRows(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, int32_t column, bool descending, int32_t keep,
                      uint64_t* version, std::vector<SqlKeyedRow>* rows) {
  Kept& k = State();
  std::lock_guard<std::mutex> hold(k.lock);
  for (KeptSet& s : k.sets) {
    if (s.table != &db || s.column != column || s.descending != descending) continue;
    // KeepBestRows reuses the slot of an equal key, so no second set could match and the search
    // ends here.
    if (int64_t(s.rows.size()) < keep) return false;
    // The clock moves only under the lock, so a smaller value means a longer unused set.
    s.used = ++k.clock;
    *version = s.version;
    *rows = s.rows;
    return true;
  }
  return false;
}

void KeepBestRows(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, uint64_t version, int32_t column,
                  bool descending, std::vector<SqlKeyedRow> rows) {
  Kept& k = State();
  std::lock_guard<std::mutex> hold(k.lock);
  KeptSet* slot = nullptr;
  for (KeptSet& s : k.sets)
    if (s.table == &db && s.column == column && s.descending == descending) slot = &s;
  // A new slot has a null table, so the version check below cannot match it and it gets filled.
  if (!slot && k.sets.size() < kKeptSets) slot = &k.sets.emplace_back();
  if (!slot) {
    // With used values 5, 3 and 9 the set at 3 is replaced.
    slot = &k.sets.front();
    for (KeptSet& s : k.sets)
      if (s.used < slot->used) slot = &s;
  }
  // A set kept at this version already (another query ran beside this one)
  // is as good; the larger one stays.
  if (slot->table == &db && slot->version == version && slot->column == column && slot->descending == descending &&
      slot->rows.size() >= rows.size())
    return;
  slot->table = &db;
  slot->version = version;
  slot->column = column;
  slot->descending = descending;
  slot->used = ++k.clock;
  slot->rows = std::move(rows);
}

void NoteAnsweredFromKeptSet(bool broughtUpToDate) {
  gAnswered.fetch_add(1, std::memory_order_relaxed);
  if (broughtUpToDate) gBroughtUpToDate.fetch_add(1, std::memory_order_relaxed);
}

int64_t SqlTopRowsFromKeptSets() { return gAnswered.load(); }
int64_t SqlKeptSetsBroughtUpToDate() { return gBroughtUpToDate.load(); }

}  // namespace rg_Zemlok_SQL
