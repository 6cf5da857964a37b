// The id-list operations of a result: count, positions, default-order
// mode, the removals and insertions the database's mutations apply, the
// host's replacement and removal of ids, the selected ids in list order and
// the per-type counts.
#include <algorithm>
#include <vector>

#include "engine/results/order_search.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"
#include "engine/results/result_object.h"
#include "engine/search/engine.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

namespace {
// Wait passed by GetCount and CountFileTypes when they take the read lock; if it is not obtained,
// they report 0 and false.
constexpr int32_t kLockWaitMs = 60000;
}

// Position of id in ids, or -1. The caller holds the lock. A binary search on the current sort
// order comes first; linearFallback adds a full scan for lists that order does not describe (boost
// rules, query order) or for an id whose sort key has changed since it was placed.
int32_t rg_WenJianSouSuoJieGuo::LocateLocked(zem::FileId id, bool linearFallback) const {
  if (database) {
    int32_t exact = -1, search = -1;
    // The hit is checked against ids itself, because a search over a list that is not strictly in
    // this order can land on another entry.
    if (order::FindSortedInsertPosition(*database, ids.data(), ids.count(), id, sortOrder.Field(), sortOrder.Direction(),
                                                    &exact, &search) == 1 &&
        exact >= 0 && exact < ids.count() && ids[exact] == id)
      return exact;
  }
  return linearFallback ? ids.IndexOf(id) : -1;
}

// Keeps ids and the SQL output rows parallel: row p holds the cells of ids[p]. When ids refuses
// the position, the rows are left alone too, so the two cannot shift against one another. The
// selection is not touched.
void rg_WenJianSouSuoJieGuo::RemoveEntryLocked(int32_t pos) {
  if (!ids.RemoveAt(pos)) return;
  if (sqlOutput.ColumnCount() > 0) sqlOutput.EraseRow(pos);
}

// Takes an entry out of the list but keeps its SQL cells and old position under its id, so that
// InsertEntryLocked can put the cells back when the file returns at another place.
void rg_WenJianSouSuoJieGuo::WithdrawEntryLocked(int32_t pos, zem::FileId id) {
  if (pos < 0 || pos >= ids.count()) return;
  WithdrawnEntry entry;
  entry.position = pos;
  // Run-encoded columns are expanded first, so that index pos below addresses this row's own cell.
  sqlOutput.SpellOutRuns();
  for (auto& column : sqlOutput.columns) {
    std::visit(
        [&](auto& v) {
          using T = typename std::decay_t<decltype(v)>::value_type;
          // One cell is stored per column even when the column is too short (a default value
          // then), because InsertEntryLocked compares the number of saved cells with the number of
          // columns.
          if constexpr (rg_Zemlok_SQLShuJuLeiXing::IsSqlCellRuns<std::decay_t<decltype(v)>>::value)
            entry.cells.emplace_back(size_t(pos) < v.size() ? v[size_t(pos)] : T());  // spelled out above
          else if (size_t(pos) < v.size()) entry.cells.emplace_back(std::move(v[size_t(pos)]));
          else entry.cells.emplace_back(T());
        },
        column);
  }
  // Must follow the loop above: it erases the row the cells were just taken from.
  RemoveEntryLocked(pos);
  withdrawn[id] = std::move(entry);
}

// Inserts id at pos together with a matching SQL row, refilled from the withdrawn record if there
// is one. The record is used up on success and on failure alike, so old cells cannot turn up in a
// later insertion.
int32_t rg_WenJianSouSuoJieGuo::InsertEntryLocked(int32_t pos, zem::FileId id) {
  auto kept = withdrawn.find(id);
  if (!ids.Insert(pos, id)) {
    if (kept != withdrawn.end()) withdrawn.erase(kept);
    return 0;
  }
  // pos is cast to size_t for the cells below, where a negative value would become a huge index.
  if (pos < 0) pos = 0;
  if (sqlOutput.ColumnCount() > 0) {
    sqlOutput.InsertEmptyRow(pos);
    // Saved cells fit only the same set of columns. With 3 cells saved and 4 columns now, the new
    // row stays empty.
    if (kept != withdrawn.end() && kept->second.cells.size() == sqlOutput.columns.size()) {
      for (size_t c = 0; c < sqlOutput.columns.size(); ++c) {
        std::visit(
            [&](auto& v) {
              using T = typename std::decay_t<decltype(v)>::value_type;
              if constexpr (!rg_Zemlok_SQLShuJuLeiXing::IsSqlCellRuns<std::decay_t<decltype(v)>>::value) {
                // get_if yields null when the column's cell type has changed since the withdrawal;
                // that cell then stays empty.
                if (auto* cell = std::get_if<T>(&kept->second.cells[c]); cell && size_t(pos) < v.size())
                  v[size_t(pos)] = std::move(*cell);
              }
            },
            sqlOutput.columns[c]);
      }
    }
  }
  if (kept != withdrawn.end()) withdrawn.erase(kept);
  return 1;
}

// Puts a withdrawn id back at the place the current sort order gives it, and reports a change only
// if that differs from the old one: withdrawn at 5 and placed at 5 is silent, placed at 2 fires.
// Without a record for the id nothing happens.
void rg_WenJianSouSuoJieGuo::RestoreWithdrawn(zem::FileId id) {
  ZEM_FUNCTION_TAG(L"{9C4A2E7B-5D13-4F86-B0E9-3A7C1F5D8B24}");
  if (!database || !lock.WriteLock(0, L"3E7B1D9A-6C24-4F58-8A0E-B5D2F9C7A143")) return;
  const auto kept = withdrawn.find(id);
  if (kept == withdrawn.end()) {
    lock.WriteUnlock();
    return;
  }
  // Read now, since both branches below erase the record that kept points to.
  const int32_t before = kept->second.position;
  int32_t pos = order::FindIdOrInsertPosition(*database, ids.data(), ids.count(), id, sortOrder.Field(),
                                              sortOrder.Direction());
  if (pos < 0) pos = 0;
  // With boost rules the list need not follow the plain sort order, so a miss at pos does not
  // prove the id absent; the scan prevents a second entry.
  const bool present = (pos < ids.count() && ids[pos] == id) || (HasBoostRules() && LocateLocked(id, true) >= 0);
  int32_t placed = -1;
  if (present) withdrawn.erase(kept);
  else if (InsertEntryLocked(pos, id)) placed = pos;
  // Released before FireChanged, so the notification runs without this write lock.
  lock.WriteUnlock();
  if (placed != before) FireChanged(1);
}

// Forgets the saved cells and position of an id that will not come back; ids is unchanged, and an
// id without a record is no error.
void rg_WenJianSouSuoJieGuo::DropWithdrawn(zem::FileId id) {
  if (!lock.WriteLock(0, L"D1F5B9E3-7A26-4C08-9E4B-2C8A6F0D3B57")) return;
  withdrawn.erase(id);
  lock.WriteUnlock();
}

// In default-order mode the list is the database's own order, so neither ids nor this result's
// lock is used. A return of 0 can also mean that the lock was not obtained.
int32_t rg_WenJianSouSuoJieGuo::GetCount() {
  if (defaultOrderMode.load() != 0 && database) return order::DefaultOrderIds(*database).count();
  if (!lock.ReadLock(kLockWaitMs, L"4D8B2F6A-E1C9-4735-A0B2-7F3E9D5C1A68")) return 0;
  const int32_t n = ids.count();
  lock.ReadUnlock();
  return n;
}

// -1 when the position is out of range or the lock fails. In default-order mode the entry is
// returned as it stands, and entries pending removal are negative, so callers should test for
// below 0.
zem::FileId rg_WenJianSouSuoJieGuo::GetIdAt(int32_t position) {
  if (defaultOrderMode.load() != 0 && database) {
    const order::IdSpan def = order::DefaultOrderIds(*database);
    return position >= 0 && position < def.count() ? def[position] : -1;
  }
  if (!lock.ReadLock(0, L"9E3A7C1F-5B24-4D86-8A0C-2D6F4B9E1C73")) return -1;
  const zem::FileId id = position >= 0 && position < ids.count() ? ids[position] : -1;
  lock.ReadUnlock();
  return id;
}

// Copies up to capacity ids from start and returns how many were written. writeLock chooses only
// the kind of lock; default-order mode ignores it and the timeout, and may copy negative entries.
int32_t rg_WenJianSouSuoJieGuo::CopyIds(int32_t start, zem::FileId* out, int32_t capacity, int32_t lockTimeoutMs,
                                        bool writeLock) {
  if (!out || capacity < 1 || start < 0) return 0;
  if (defaultOrderMode.load() != 0 && database) {
    const order::IdSpan def = order::DefaultOrderIds(*database);
    if (start >= def.count()) return 0;
    // With 100 entries, start 90 and capacity 25, this gives 10.
    const int32_t n = std::min(capacity, def.count() - start);
    std::copy(def.data() + start, def.data() + start + n, out);
    return n;
  }
  const bool locked = writeLock ? lock.WriteLock(lockTimeoutMs, L"B1E5C9A3-7D2F-4068-9B4E-C3A8F1D6E025")
                                : lock.ReadLock(lockTimeoutMs, L"B1E5C9A3-7D2F-4068-9B4E-C3A8F1D6E025");
  if (!locked) return 0;
  const int32_t n = ids.GetRange(start, out, capacity);
  if (writeLock) lock.WriteUnlock();
  else lock.ReadUnlock();
  return n;
}

// Copies the database's default order into ids, so that the result owns a list that can be edited
// on its own. Returns 1 at once if the mode is already off.
int32_t rg_WenJianSouSuoJieGuo::LeaveDefaultOrderMode() {
  ZEM_FUNCTION_TAG(L"{F2A6D0B8-3C5E-4917-8D1A-6B4E2F9C7A35}");
  if (defaultOrderMode.load() == 0) return 1;
  int32_t ok = 0;
  if (database && lock.WriteLock(0, L"7C1E9A5D-2B6F-4083-A4C7-E0D3B8F2A961")) {
    const order::IdSpan def = order::DefaultOrderIds(*database);
    ids.SetCount(0);
    // Reserve is given the shortfall, not the total: capacity 100 and 250 entries ask for 150
    // more.
    if (ids.capacity() < def.count()) ids.Reserve(def.count() - ids.capacity());
    for (int32_t i = 0; i < def.count(); ++i)
      if (def[i] >= 0) ids.Push(def[i]);  // pending removals are not ids
    ok = 1;
    lock.WriteUnlock();
  }
  // Cleared after the copy, so that on success a caller reading 0 here finds ids already filled.
  defaultOrderMode.store(0);
  return ok;
}

// Adds an id that newly matches the query at its sorted place; returns 1 if inserted, 0 if already
// present. Query-ordered results refuse, as sortOrder does not describe their sequence. In
// default-order mode there is no own list to change, so only the selection mark is dropped.
int32_t rg_WenJianSouSuoJieGuo::InsertMatchingId(zem::FileId id) {
  ZEM_FUNCTION_TAG(L"{0D4F8B2E-A6C1-4759-B3E8-9F2A5C7D1B46}");
  if (queryOrdered.load() != 0 || !database) return 0;
  if (defaultOrderMode.load() != 0) {
    if (lock.WriteLock(0, L"E8C2A4F6-1B9D-4370-85A2-D6F0C3E7B914")) {
      selection.Remove(id);
      lock.WriteUnlock();
    }
    return 1;
  }
  if (!lock.WriteLock(0, L"E8C2A4F6-1B9D-4370-85A2-D6F0C3E7B914")) return 0;
  // pos is either where id stands or where it belongs; the comparison below tells the two apart.
  int32_t pos = order::FindIdOrInsertPosition(*database, ids.data(), ids.count(), id, sortOrder.Field(),
                                                          sortOrder.Direction());
  if (pos >= 0 && pos < ids.count() && ids[pos] == id) {
    lock.WriteUnlock();
    return 0;
  }
  int32_t inserted = 0;
  if (!HasBoostRules() || LocateLocked(id, true) < 0) {
    if (pos < 0) pos = 0;
    inserted = InsertEntryLocked(pos, id);
  }
  lock.WriteUnlock();
  return inserted;
}

// Removes a deleted file's entry for good: unlike RemoveChangedId it saves no cells, and it clears
// the selection mark even if the id was not listed. Query-ordered lists are served too, through
// the scan in LocateLocked.
int32_t rg_WenJianSouSuoJieGuo::RemoveDeletedId(zem::FileId id) {
  ZEM_FUNCTION_TAG(L"{3A9E5C1B-D7F2-4684-9C0E-B5A1D8F3E627}");
  if (defaultOrderMode.load() != 0) {
    if (lock.WriteLock(0, L"5B0D7F3A-C8E1-4296-A7B4-1E9C6D2F8A53")) {
      selection.Remove(id);
      lock.WriteUnlock();
    }
    return 1;
  }
  if (!lock.WriteLock(0, L"5B0D7F3A-C8E1-4296-A7B4-1E9C6D2F8A53")) return 0;
  const int32_t pos = LocateLocked(id, true);
  if (pos >= 0) RemoveEntryLocked(pos);
  selection.Remove(id);
  lock.WriteUnlock();
  return pos >= 0 ? 1 : 0;
}

// First half of moving an entry whose file changes: the entry is withdrawn with its cells, and
// InsertChangedId places it again. The selection mark stays. Query-ordered and default-order
// results return 0, as their sequence is not kept here.
int rg_WenJianSouSuoJieGuo::RemoveChangedId(zem::FileId id) {
  ZEM_FUNCTION_TAG(L"{8F3B1D7C-2E6A-4905-B4C8-A0E7D2F5C139}");
  if (queryOrdered.load() != 0 || defaultOrderMode.load() != 0) return 0;
  if (!lock.WriteLock(0, L"C6E0A8D2-4F1B-4737-9A5D-E3B9C1F7D084")) return 0;
  const int32_t pos = LocateLocked(id, true);
  if (pos >= 0) WithdrawEntryLocked(pos, id);
  lock.WriteUnlock();
  return pos >= 0 ? 1 : 0;
}

// Second half of the move, placing id by its present sort key. The return of 1 says only that the
// result is not query-ordered; in default-order mode it comes back with nothing inserted.
int rg_WenJianSouSuoJieGuo::InsertChangedId(zem::FileId id) {
  ZEM_FUNCTION_TAG(L"{1C7E5A9F-B3D2-4648-8E0B-D4F2A6C9E371}");
  if (queryOrdered.load() != 0) return 0;
  if (defaultOrderMode.load() == 0 && database && lock.WriteLock(0, L"A2D6F0B4-9E3C-4815-B7A1-5C8E2D4F9B06")) {
    int32_t pos = order::FindIdOrInsertPosition(*database, ids.data(), ids.count(), id, sortOrder.Field(),
                                                            sortOrder.Direction());
    if (pos < 0) pos = 0;
    InsertEntryLocked(pos, id);
    lock.WriteUnlock();
  }
  return 1;
}

// The 0 returned in default-order mode is not a looked-up position; FindIdPosition searches that
// order. Query-ordered results give -1 even for a listed id.
int32_t rg_WenJianSouSuoJieGuo::GetIdPosition(zem::FileId id) {
  if (queryOrdered.load() != 0) return -1;
  if (defaultOrderMode.load() != 0) return 0;
  if (!lock.ReadLock(0, L"6E2A0C8F-D4B7-4391-A5E3-9B1D7F3C2E58")) return -1;
  const int32_t pos = LocateLocked(id, true);
  lock.ReadUnlock();
  return pos;
}

int32_t rg_WenJianSouSuoJieGuo::RemoveAtPosition(zem::FileId id, int32_t position) {
  ZEM_FUNCTION_TAG(L"{D9B3F7A1-5C0E-4426-9B8D-E2A4C6F0B713}");
  if (position == -1) return 0;
  if (lock.WriteLock(0, L"4F8C2E6A-0B3D-4957-8E1A-C5D9F3B7A240")) {
    // The caller's position may be outdated, so the entry goes only if id still stands there; the
    // selection mark is dropped either way.
    if (defaultOrderMode.load() == 0 && position >= 0 && position < ids.count() && ids[position] == id)
      RemoveEntryLocked(position);
    selection.Remove(id);
    lock.WriteUnlock();
  }
  FireChanged(1);
  return 1;
}

// Removes many ids in one step. list and marks must name the same ids: the binary-search path
// reads list, the single pass reads marks. In default-order mode only the selection changes, and
// the return value is the length of list.
int32_t rg_WenJianSouSuoJieGuo::RemoveMarkedIds(std::span<const zem::FileId> list, const zem::PageBitArray& marks) {
  ZEM_FUNCTION_TAG(L"{7B1D5F9C-3A6E-4082-B4C9-E8F0A2D6C315}");
  if (aggregate.load() != 0) return 0;
  if (!lock.WriteLock(0, L"2C6E0A4F-8D1B-4573-9F2E-A7C3B5D9E861")) return 0;
  if (defaultOrderMode.load() != 0) {
    selection.RemoveEach(list);
    lock.WriteUnlock();
    return int32_t(list.size());
  }
  int32_t removed = 0;
  std::vector<int32_t> positions;
  bool allFound = queryOrdered.load() == 0 && !HasBoostRules() && database;
  if (allFound) {
    // Sorted ids: binary searches. An id whose key changed since the ids
    // were ordered is missed; any miss of a listed id sends the whole
    // removal through the one pass below.
    for (zem::FileId id : list) {
      const int32_t pos = LocateLocked(id, false);
      if (pos < 0) {
        allFound = false;
        break;
      }
      positions.push_back(pos);
    }
  }
  if (allFound) {
    selection.RemoveEach(list);
    // The positions were found in the order of list; 7, 2, 5 becomes 2, 5, 7 before rows and ids
    // are removed by index.
    std::sort(positions.begin(), positions.end());
    if (sqlOutput.ColumnCount() > 0) {
      zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int rows;
      rows.Assign(positions.data(), int32_t(positions.size()));
      sqlOutput.EraseRows(rows);
    }
    removed = ids.RemoveIndices(positions);
  } else {
    zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int rows;
    const bool sql = sqlOutput.ColumnCount() > 0;
    std::vector<zem::FileId> gone;
    int32_t w = 0;
    for (int32_t r = 0; r < ids.count(); ++r) {
      const zem::FileId id = ids[r];
      if (marks.Test(id)) {
        gone.push_back(id);
        // r is the index before compaction, which is what the still untouched SQL rows use; w
        // would name the wrong row.
        if (sql) rows.Push(r);
        continue;
      }
      // Kept ids slide down in order. From 10, 11, 12, 13 with 11 and 13 marked, ids becomes 10,
      // 12, rows holds 1 and 3, and removed is 2.
      ids[w++] = id;
    }
    removed = ids.count() - w;
    ids.SetCount(w);
    if (sql && rows.count() > 0) sqlOutput.EraseRows(rows);
    // The removed ids lose their selection mark, and so do listed ids that
    // were not in the list; each a pass over the selection.
    selection.RemoveEach(gone);
    selection.RemoveEach(list);
  }
  lock.WriteUnlock();
  return removed;
}

// Looks id up in whichever list is in force. Pass takeLock 0 when the lock is already held.
// linearFallback has no effect in default-order mode, which searches by the database's own field
// and direction.
int32_t rg_WenJianSouSuoJieGuo::FindIdPosition(zem::FileId id, int32_t* position, int32_t takeLock,
                                               int32_t linearFallback) {
  int32_t pos = -1;
  if (takeLock && !lock.ReadLock(0, L"0E4A8C2F-6D1B-4935-A7E3-B9D5F1C3A082")) {
    if (position) *position = -1;
    return 0;
  }
  if (defaultOrderMode.load() != 0 && database) {
    const order::IdSpan def = order::DefaultOrderIds(*database);
    int32_t exact = -1, search = -1;
    if (order::FindSortedInsertPosition(*database, def.data(), def.count(), id, database->defaultOrderField,
                                                    database->defaultOrderAscending, &exact, &search) == 1)
      pos = exact;
  } else {
    pos = LocateLocked(id, linearFallback != 0);
  }
  if (takeLock) lock.ReadUnlock();
  if (position) *position = pos;
  return pos >= 0 ? 1 : 0;
}

int32_t rg_WenJianSouSuoJieGuo::CopySelectedInOrder(zem::FileId* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  if (!lock.ReadLock(0, L"8A2E6C0D-4F9B-4157-B3D8-E1C5A7F9D246")) return 0;
  // Only ids below the slot count can be in the list: the marks span no
  // further, whatever was selected.
  const int32_t slots = database ? database->RowCount() : 0;
  const zem::FileId largest = std::min<zem::FileId>(selection.Largest(), slots - 1);
  int32_t copied = 0;
  if (largest >= 0) {
    // One byte per possible id makes the membership test constant, so the cost is one pass over
    // the selection and one over the list, not their product.
    std::vector<uint8_t> marked(size_t(largest) + 1, 0);
    for (zem::FileId id : selection.ids)
      if (id >= 0 && id <= largest) marked[size_t(id)] = 1;
    auto walk = [&](const int32_t* list, int32_t n) {
      for (int32_t i = 0; i < n && copied < capacity; ++i) {
        const zem::FileId id = list[i];
        if (id >= 0 && id <= largest && marked[size_t(id)]) buffer[copied++] = id;
      }
    };
    if (defaultOrderMode.load() != 0 && database) {
      const order::IdSpan def = order::DefaultOrderIds(*database);
      walk(def.data(), def.count());
    } else {
      walk(ids.data(), ids.count());
    }
  }
  lock.ReadUnlock();
  return copied;
}

// counts is zeroed first, so a false return leaves zeros. Ids that are no longer valid are counted
// under type 0, which makes the sum equal the list's length.
bool rg_WenJianSouSuoJieGuo::CountFileTypes(int32_t counts[256]) {
  std::fill(counts, counts + 256, 0);
  if (!database) return false;
  const int32_t* list = nullptr;
  int32_t n = 0;
  if (defaultOrderMode.load() != 0) {
    const order::IdSpan def = order::DefaultOrderIds(*database);
    list = def.data();
    n = def.count();
  }
  if (!lock.ReadLock(kLockWaitMs, L"C4F8A2E6-1D5B-4379-9E0C-A3B7D1F5E928")) return false;
  // ids is read only once the lock is held, since a writer may move its storage.
  if (!list) {
    list = ids.data();
    n = ids.count();
  }
  for (int32_t i = 0; i < n; ++i) {
    const zem::FileId id = list[i];
    ++counts[database->IsIdValid(id) ? database->GetFileType(id) : 0];
  }
  lock.ReadUnlock();
  return true;
}

// ---- Host changes of the ids ----

int32_t rg_WenJianSouSuoJieGuo::ResetIds(const zem::FileId* list, int32_t n) {
  ZEM_FUNCTION_TAG(L"{5E0C7A2B-9D13-4F64-A8B5-2C7E1F9D3A80}");
  if (!engine || !database) return 0;
  if (!engine->lock.IsHeld()) zem::ShowErrorOfferUpdate(L"此处未加锁.", L"{0A7D3E9C-B5F1-4286-9C3A-E8B2D4F6A071}");
  if (defaultOrderMode.load() != 0) defaultOrderMode.store(0);
  if (!lock.WriteLock(60000, L"6C2A8F4D-1E7B-4093-B5D6-A9E3C1F7B284")) return 0;
  ids.SetCount(0);
  aggregate.store(0);
  // From here the host's sequence counts as the order, so InsertMatchingId and InsertChangedId
  // leave the list alone.
  queryOrdered.store(1);
  noAdditions.store(1);
  ClearSqlLocked();
  selection.Release();
  const int32_t slots = database->RowCount();
  if (ids.capacity() < slots) ids.Reserve(slots - ids.capacity());
  std::vector<uint8_t> seen(size_t(slots > 0 ? slots : 0), 0);
  for (int32_t i = 0; list && i < n; ++i) {
    const zem::FileId id = list[i];
    // The range test must come first, as it guards the index into seen. Given 5, 3, 5, -1 with 3
    // and 5 valid, 5, 3 is stored.
    if (id < 0 || id >= slots || seen[size_t(id)] || !database->IsIdValid(id)) continue;
    seen[size_t(id)] = 1;
    ids.Push(id);
  }
  const int32_t stored = ids.count();
  lock.WriteUnlock();
  return stored;
}

int32_t rg_WenJianSouSuoJieGuo::RemoveIds(const zem::FileId* list, int32_t n) {
  ZEM_FUNCTION_TAG(L"{B2F8D4A6-7C31-4E59-90D7-1A5C3E8B6F29}");
  if (!list || n <= 0 || !database) return 0;
  // Needed because RemoveMarkedIds changes only the selection in default-order mode; with an own
  // list the ids really go.
  if (defaultOrderMode.load() != 0) LeaveDefaultOrderMode();
  const int32_t slots = database->RowCount();
  std::vector<zem::FileId> collected;
  zem::FileId largest = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (list[i] < 0 || list[i] >= slots) continue;
    collected.push_back(list[i]);
    largest = std::max(largest, list[i]);
  }
  if (collected.empty()) return 0;
  zem::PageBitArray marks;
  // Sized to reach the largest id: ids 4 and 9 need 10 marks, 0 to 9.
  if (!marks.Resize(largest + 1)) return 0;
  for (zem::FileId id : collected) marks.Set(id);
  return RemoveMarkedIds(collected, marks);
}

}  // namespace rg_Zemlok_SouSuoJieGuo1
