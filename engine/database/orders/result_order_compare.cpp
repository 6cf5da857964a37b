// Row order of the sorted id arrays and the position search over them.
#include "engine/database/orders/result_order_compare.h"

#include <string>

#include "engine/database/rows/db_support.h"
#include "engine/database/orders/sort_keys_internal.h"
#include "engine/foundation/crash/function_stack.h"

namespace rg_Zemlok_ShuJuKu {

namespace {

// Answer of an entry that holds no row.
constexpr int kSkipEntry = 2;

struct RowRank {
  const rg_WenJianShuJuKu& db;
  int32_t operator()(FileId id) const { return GetNameRank(db, id); }
};

bool EntryIsRow(const rg_WenJianShuJuKu& db, int32_t entry) { return entry >= 0 && db.IsIdValid(entry); }

// Leftmost position p such that every row entry before p goes before the
// row; entries answering kSkipEntry are stepped over (upwards from the
// middle, then downwards).
template <class Compare>
int32_t LowerBound(int32_t count, Compare&& compareEntry) {
  int32_t low = 0, high = count;  // answer within [low, high]
  while (low < high) {
    const int32_t mid = low + (high - low) / 2;
    int32_t i = mid;
    int c = compareEntry(i);
    while (c == kSkipEntry && i + 1 < high) c = compareEntry(++i);
    if (c == kSkipEntry) {
      // [mid, high) holds no row: look left of the middle.
      i = mid;
      while (c == kSkipEntry && i > low) c = compareEntry(--i);
      if (c == kSkipEntry) return low;  // nothing but holes in range
      if (c < 0) return i + 1;          // the row goes after the last row entry in range
      high = i;
      continue;
    }
    if (c < 0) low = i + 1;
    else high = i;  // equal or after: keep looking left for the leftmost
  }
  return low;
}

// The primary key (or text) of a live row under a field other than 别名.
void ComputePrimarySortKey(const rg_WenJianShuJuKu& db, int32_t field, FileId id, int slot, RowSortKey* key) {
  switch (SortKeyKindOf(field)) {
    case SortKeyKind::kNumeric: key->primary = NumericSortKey(db, field, id, RowRank{db}); break;
    case SortKeyKind::kText:
    case SortKeyKind::kBuiltText: key->text = GetTextSortKey(db, field, id, slot); break;
    default: break;
  }
}

// The keys of a row in a search: the primary key (or text) at once, the tie
// key only when a comparison reaches it.
struct LazyRowKey {
  RowSortKey key;
  FileId id = -1;
  int32_t nameIndex = -1;
  const rg_Zemlok_WenJianMing::NameEntry* name = nullptr;  // null or empty: rank -1
  bool directory = false;
  bool tieKnown = false;
};

// The tie comparison of one search. The sorted name index is kept in
// descending natural order, so while it holds every stored name the rank
// order of two different names is their reversed natural order, and the
// rank (a binary search of the index) is needed only for equal texts
// (equal names stored twice have a rank each). During a bulk pass the index
// lacks the pass's names (their rank is -1): then every tie is ranked.
class TieOrder {
 public:
  explicit TieOrder(const rg_WenJianShuJuKu& db)
      : db_(db),
        byText_(db.NameStore().SortedIndexComplete() && db.NameStore().Sorted().SearchDirection() == 0) {}

  // False for an id that is not live or a field outside 0..25.
  bool Load(int32_t field, int32_t direction, FileId id, int slot, LazyRowKey* row) const {
    *row = LazyRowKey{};
    if (!db_.IsIdValid(id)) return false;
    const SortKeyKind kind = SortKeyKindOf(field);
    if (kind == SortKeyKind::kUnsorted) return false;
    row->id = id;
    if (kind == SortKeyKind::kAliasKey) {
      row->key.primary = GetAliasSortKey(db_, id, direction);
      row->tieKnown = true;  // 别名 has no tie: 0 on both sides
      return true;
    }
    row->nameIndex = db_.GetNameIndex(id);
    const rg_Zemlok_WenJianMing::NameEntry* e = db_.NameStore().Entry(row->nameIndex);
    row->name = e && rg_Zemlok_WenJianMing::EntryLength(e) > 0 ? e : nullptr;
    row->directory = db_.GetFileType(id) == kDirectoryType;
    ComputePrimarySortKey(db_, field, id, slot, &row->key);
    return true;
  }

  // The full-key comparison (-1, 0, 1, smaller keys first).
  int Compare(int32_t field, LazyRowKey& a, LazyRowKey& b) const {
    switch (SortKeyKindOf(field)) {
      case SortKeyKind::kText:
      case SortKeyKind::kBuiltText: {
        const int c = CompareSortText(a.key.text.bytes, a.key.text.length, b.key.text.bytes, b.key.text.length);
        return c != 0 ? c : CompareTies(a, b);
      }
      case SortKeyKind::kUnsorted: return 0;
      case SortKeyKind::kAliasKey: return CompareU64(a.key.primary, b.key.primary);
      default: {
        const int c = CompareU64(a.key.primary, b.key.primary);
        return c != 0 ? c : CompareTies(a, b);
      }
    }
  }

  // The rows' tie keys compared, as MakeNameTieKey builds them: a rank of
  // -1 is all ones (the largest, whatever the type), else the directory bit
  // above the rank.
  int CompareTies(LazyRowKey& a, LazyRowKey& b) const {
    if (a.tieKnown && b.tieKnown) return CompareU64(a.key.tie, b.key.tie);
    if (byText_) {
      if (!a.name || !b.name) return a.name ? -1 : b.name ? 1 : 0;
      if (a.directory != b.directory) return a.directory ? 1 : -1;
      if (a.nameIndex == b.nameIndex) return 0;
      const int c = rg_Zemlok_WenJianMing::NaturalCompareUtf8(rg_Zemlok_WenJianMing::EntryBytes(a.name),
                                                             rg_Zemlok_WenJianMing::EntryBytes(b.name));
      if (c != 0) return c < 0 ? 1 : -1;  // the smaller name sits further down the index
    }
    return CompareU64(Tie(a), Tie(b));
  }

  uint64_t Tie(LazyRowKey& row) const {
    if (!row.tieKnown) {
      row.key.tie = NameTieKey(db_, row.id);
      row.tieKnown = true;
    }
    return row.key.tie;
  }

 private:
  const rg_WenJianShuJuKu& db_;
  const bool byText_;
};

// The place of the row under the keys and then ascending id, the order the
// bulk sort leaves equal keys in (and insertions keep): in an array kept so,
// the entry there (past holes) is the row itself, found without walking a
// long run of equal keys. Any array is partitioned by the keys, so the
// answer always lies inside the row's run of equal keys. -1 for an empty
// array or a row that is not live; count when the row goes last.
int32_t IdOrderPosition(const rg_WenJianShuJuKu& db, SortedIds ids, FileId id, int32_t field, int32_t direction) {
  const TieOrder order(db);
  LazyRowKey row;
  if (ids.count <= 0 || !ids.ids || !order.Load(field, direction, id, 0, &row)) return -1;
  auto compareEntry = [&](int32_t position) -> int {
    const int32_t entry = ids.ids[position];
    if (!EntryIsRow(db, entry)) return kSkipEntry;
    if (entry == id) return 0;
    LazyRowKey key;
    order.Load(field, direction, entry, 1, &key);
    const int c = order.Compare(field, key, row);
    if (c != 0) return direction ? c : -c;
    return entry < id ? -1 : 1;
  };
  return LowerBound(ids.count, compareEntry);
}

// The position of id when it is the first row entry from `position` on.
int32_t IdAtOrAfterHoles(const rg_WenJianShuJuKu& db, SortedIds ids, FileId id, int32_t position) {
  for (int32_t i = position; i >= 0 && i < ids.count; ++i) {
    const int32_t entry = ids.ids[i];
    if (entry == id) return i;
    if (EntryIsRow(db, entry)) return -1;
  }
  return -1;
}

}  // namespace

bool ComputeRowSortKey(const rg_WenJianShuJuKu& db, int32_t field, int32_t direction, FileId id, int slot,
                       RowSortKey* key) {
  *key = RowSortKey{};
  if (!db.IsIdValid(id)) return false;
  const SortKeyKind kind = SortKeyKindOf(field);
  if (kind == SortKeyKind::kUnsorted) return false;
  if (kind == SortKeyKind::kAliasKey) {
    key->primary = GetAliasSortKey(db, id, direction);
    return true;
  }
  key->tie = NameTieKey(db, id);
  ComputePrimarySortKey(db, field, id, slot, key);
  return true;
}

int CompareRowSortKeys(int32_t field, const RowSortKey& a, const RowSortKey& b) {
  switch (SortKeyKindOf(field)) {
    case SortKeyKind::kText:
    case SortKeyKind::kBuiltText:
      return CompareTextKeys(a.text.bytes, a.text.length, a.tie, b.text.bytes, b.text.length, b.tie);
    case SortKeyKind::kUnsorted: return 0;
    default: return CompareNumericKeys(a.primary, a.tie, b.primary, b.tie);
  }
}

bool RowGoesBefore(const rg_WenJianShuJuKu& db, int32_t field, int32_t direction, FileId a, FileId b) {
  RowSortKey ka, kb;
  if (!ComputeRowSortKey(db, field, direction, a, 0, &ka) || !ComputeRowSortKey(db, field, direction, b, 1, &kb))
    return false;
  const int c = CompareRowSortKeys(field, ka, kb);
  return direction ? c < 0 : c > 0;
}

int32_t FindSortedPositionByField(const rg_WenJianShuJuKu& db, SortedIds ids, FileId id, int32_t field,
                                  int32_t direction) {
  ZEM_FUNCTION_TAG(L"{6798F118-C424-4A54-A2BF-0A667615B500}");
  if (auto* info = ZEM_FRAME_INFO()) {
    info->SetInt(L"ID", id);
    info->SetInt(L"ID数组.成员数", ids.count);
    info->SetInt(L"当前排序字段", field);
    info->SetBool(L"从小到大", direction != 0);
  }
  if (ids.count <= 0 || !ids.ids) return -1;
  if (SortKeyKindOf(field) == SortKeyKind::kUnsorted) {
    zem::db::ShowErrorOfferUpdate(L"未知的排序类型: " + std::to_wstring(field), L"FindSortedPositionByField");
    return -1;
  }
  const TieOrder order(db);
  LazyRowKey row;
  if (!order.Load(field, direction, id, 0, &row)) return -1;
  // -1: the entry goes before the row in the array's order; 0 equal; 1 after.
  auto compareEntry = [&](int32_t position) -> int {
    const int32_t entry = ids.ids[position];
    if (!EntryIsRow(db, entry)) return kSkipEntry;
    LazyRowKey key;
    order.Load(field, direction, entry, 1, &key);
    const int c = order.Compare(field, key, row);
    return direction ? c : -c;
  };
  return LowerBound(ids.count, compareEntry);
}

int32_t ScanEqualKeyRun(const rg_WenJianShuJuKu& db, SortedIds ids, FileId id, int32_t field, int32_t direction,
                        int32_t start) {
  if (start < 0 || !db.IsIdValid(id) || !ids.ids) return -1;
  const TieOrder order(db);
  LazyRowKey row;
  if (!order.Load(field, direction, id, 0, &row)) return -1;
  const SortKeyKind kind = SortKeyKindOf(field);
  for (int32_t i = start; i < ids.count; ++i) {
    const int32_t entry = ids.ids[i];
    if (entry == id) return i;
    if (!EntryIsRow(db, entry)) continue;
    // Equality by the very keys the array is sorted by (a differing file
    // type byte with the same directory flag stays inside the run). A row
    // sharing the row's name entry and directory flag has its tie key: only
    // the primary key is left to compare (nothing at all for 文件名), which
    // keeps long runs of a common name cheap.
    LazyRowKey key;
    order.Load(field, direction, entry, 1, &key);
    if (kind != SortKeyKind::kAliasKey && key.nameIndex == row.nameIndex && key.directory == row.directory) {
      if (kind == SortKeyKind::kTieOnly) continue;
      key.key.tie = order.Tie(row);
      key.tieKnown = true;
    }
    if (order.Compare(field, key, row) != 0) return -1;
  }
  return -1;
}

int32_t FindSortedInsertPosition(const rg_WenJianShuJuKu& db, SortedIds ids, FileId id, int32_t field,
                                 int32_t direction, int32_t* exact, int32_t* search) {
  int32_t e = -1, s = -1;
  int32_t found = 0;
  if (db.IsIdValid(id)) {
    s = FindSortedPositionByField(db, ids, id, field, direction);
    if (s != -1) {
      e = IdAtOrAfterHoles(db, ids, id, IdOrderPosition(db, ids, id, field, direction));
      if (e == -1) e = ScanEqualKeyRun(db, ids, id, field, direction, s);
    }
    found = e != -1 ? 1 : 0;
  }
  if (exact) *exact = e;
  if (search) *search = s;
  return found;
}

int32_t FindIdOrInsertPosition(const rg_WenJianShuJuKu& db, SortedIds ids, FileId id, int32_t field,
                               int32_t direction) {
  if (!db.IsIdValid(id)) return 0;
  const int32_t p = FindSortedPositionByField(db, ids, id, field, direction);
  if (p == -1) return -1;
  // A missing id goes to its id-ordered place inside its run of equal keys,
  // so the run stays in the order the next search relies on.
  const int32_t t = IdOrderPosition(db, ids, id, field, direction);
  const int32_t at = IdAtOrAfterHoles(db, ids, id, t);
  if (at != -1) return at;
  const int32_t q = ScanEqualKeyRun(db, ids, id, field, direction, p);
  return q != -1 ? q : t;
}

}  // namespace rg_Zemlok_ShuJuKu
