// The group tree of an aggregate result: the row table (one entry per listed
// group, running first rows), the look-ups by binary search, expanding and
// collapsing groups, and the rebuild that carries the selection over.
#include <algorithm>
#include <cwchar>

#include "app/core/model/search_window.h"
#include "app/views/list/engine_calls.h"
#include "app/views/list/shorthands.h"
#include "app/views/view_services.h"
#include "app/views/views.h"

namespace {

// The order of expandedGroupKeys. Every search and insertion in that list must use this same
// comparison, or open groups are no longer found.
bool KeyLess(const std::wstring& a, const std::wstring& b) {
  // UTF-16 code units, a prefix first ("10" before "2").
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](wchar_t x, wchar_t y) { return static_cast<uint16_t>(x) < static_cast<uint16_t>(y); });
}

}  // namespace

bool ZemResultIsAggregate() {
  ZemSearchWindow* w = Win();
  return w && w->listView.aggregate.aggregate;
}

bool ZemAggregateShown() { return ZemResultIsAggregate(); }

void ZemAggregateTakeKeyboard() {
  ZemSearchWindow* w = Win();
  if (!w || !w->listView.aggregate.aggregate) return;
  w->listFocused = true;
  w->Invalidate();
}

// Builds the reverse of groupRows, from group number to entry, with -1 for a group without one.
// Rows for groups 2, 0, 1 give the map 1, 2, 0. It must be called again after each change to the
// rows.
void ZemGroupIndexMap(ZemSearchWindow* w) {
  ZemAggregateState& a = w->listView.aggregate;
  a.groupEntryIndex.assign(static_cast<size_t>(std::max(a.groupCount, 0)), -1);
  for (size_t k = 0; k < a.groupRows.size(); ++k) {
    int32_t g = a.groupRows[k].group;
    if (g >= 0 && g < a.groupCount) a.groupEntryIndex[static_cast<size_t>(g)] = static_cast<int32_t>(k);
  }
}

bool ZemGroupIsExpanded(int32_t group) {
  ZemSearchWindow* w = Win();
  if (!w) return false;
  const std::vector<std::wstring>& keys = w->listView.aggregate.expandedGroupKeys;
  return std::binary_search(keys.begin(), keys.end(), std::to_wstring(group), KeyLess);
}

// Rebuilds the row table from the open groups. keepOrder preserves a local sort; otherwise the
// groups are listed by number.
void ZemGroupTreeBuild(bool keepOrder) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  ZemAggregateState& a = w->listView.aggregate;
  std::vector<int32_t> order;
  // The old order is usable only if it names every group. After a cut at the row limit or a new
  // group count it doesn't, and numeric order is used.
  if (keepOrder && static_cast<int32_t>(a.groupRows.size()) == a.groupCount) {
    for (const ZemGroupRow& e : a.groupRows) order.push_back(e.group);
  } else {
    order.resize(static_cast<size_t>(std::max(a.groupCount, 0)));
    for (int32_t g = 0; g < a.groupCount; ++g) order[static_cast<size_t>(g)] = g;
  }
  // Safe to clear only now, because the order has already been copied out.
  a.groupRows.clear();
  a.groupEntryIndex.clear();
  a.groupTreeRowCount = 0;
  if (a.aggregate && w->result && a.groupCount > 0) {
    a.groupRows.reserve(order.size());
    // The open groups as numbers, once: the keys are their decimal texts.
    std::vector<int32_t> open;
    // A key counts only if its number gives back the same text, so "007" would be skipped.
    for (const std::wstring& key : a.expandedGroupKeys)
      if (std::to_wstring(static_cast<int32_t>(std::wcstol(key.c_str(), nullptr, 10))) == key)
        open.push_back(static_cast<int32_t>(std::wcstol(key.c_str(), nullptr, 10)));
    // The keys are sorted as text, with "10" before "2", but the search below compares numbers.
    std::sort(open.begin(), open.end());
    int64_t running = 0;
    for (int32_t g : order) {
      // A closed group keeps 0 members and takes one row. Only for open groups is the engine asked
      // for the count.
      int32_t members = 0;
      if (std::binary_search(open.begin(), open.end(), g))
        members = std::max(E().result_GetSQLGroupMemberCount(w->result, g), 0);
      // An open group of 3 followed by a closed one gives first rows 0 and 4, with 4 rows and 1
      // row.
      a.groupRows.push_back({g, static_cast<int32_t>(running), members, members + 1});
      running += static_cast<int64_t>(members) + 1;
      // The entry that crosses the limit keeps its full member count, but the clamped total makes
      // look-ups refuse the rows beyond.
      if (running > kZemTreeRowLimit) {
        running = kZemTreeRowLimit;
        break;
      }
    }
    a.groupTreeRowCount = static_cast<int32_t>(running);
  }
  // Runs for an empty table as well, so the map always matches the group count.
  ZemGroupIndexMap(w);
}

int32_t ZemGroupTreeRowCount() {
  ZemSearchWindow* w = Win();
  return w && w->listView.aggregate.aggregate ? w->listView.aggregate.groupTreeRowCount : 0;
}

// Finds the group that a row belongs to and the offset inside it, 0 being the header. It relies on
// first rows rising from entry to entry. out may be null when only the validity matters.
bool ZemGroupRowLookup(int32_t r, ZemGroupRowInfo* out) {
  ZemSearchWindow* w = Win();
  if (!w) return false;
  const ZemAggregateState& a = w->listView.aggregate;
  if (r < 0 || r >= a.groupTreeRowCount || a.groupRows.empty()) return false;
  // Finds the first entry that starts after r; the one before it holds the row. With first rows 0,
  // 4 and 5, row 3 is offset 3 of the first entry and row 4 is the header of the second.
  auto it = std::upper_bound(a.groupRows.begin(), a.groupRows.end(), r,
                             [](int32_t row, const ZemGroupRow& e) { return row < e.firstRow; });
  if (it == a.groupRows.begin()) return false;
  const ZemGroupRow& e = *std::prev(it);
  ZemGroupRowInfo info{e.group, e.firstRow, e.members, r - e.firstRow};
  if (info.offset >= e.rows) return false;
  if (out) *out = info;
  return true;
}

// Kind 1 is a group header and kind 2 a member; a row outside the tree returns the default
// reference.
ZemTreeRowRef ZemGroupRowRef(int32_t row) {
  ZemTreeRowRef ref;
  ZemGroupRowInfo info;
  if (!ZemGroupRowLookup(row, &info)) return ref;
  ref.group = info.group;
  if (info.offset == 0) {
    ref.kind = 1;
    return ref;
  }
  ref.kind = 2;
  ZemSearchWindow* w = Win();
  // Offset 1 is the first member, which the engine numbers 0.
  int32_t k = info.offset - 1;
  // The window needs no null check here, since the look-up above succeeds only with one. Negative
  // ids all become -1.
  if (k < info.members && w->result) ref.fileId = std::max(E().result_GetSQLGroupMemberId(w->result, info.group, k), -1);
  return ref;
}

int32_t ZemRowKind(int32_t row) { return ZemGroupRowRef(row).kind; }

int32_t ZemRowGroupIndex(int32_t row) {
  ZemGroupRowInfo info;
  return ZemGroupRowLookup(row, &info) ? info.group : -1;
}

int32_t ZemGroupFirstRow(int32_t group) {
  ZemSearchWindow* w = Win();
  if (!w) return -1;
  const ZemAggregateState& a = w->listView.aggregate;
  if (group < 0 || group >= static_cast<int32_t>(a.groupEntryIndex.size())) return -1;
  int32_t k = a.groupEntryIndex[static_cast<size_t>(group)];
  if (k < 0 || k >= static_cast<int32_t>(a.groupRows.size())) return -1;
  int32_t first = a.groupRows[static_cast<size_t>(k)].firstRow;
  // An entry can start at or beyond the clamped total; it has no visible row and counts as absent.
  return first < a.groupTreeRowCount ? first : -1;
}

// Rebuilds the tree after a group was opened or closed. Selected members are remembered by group
// and offset, because the rows below that group move.
void ZemGroupTreeRebuild() {
  ZemSearchWindow* w = Win();
  if (!w) return;
  ZemListViewState& s = w->listView;
  std::vector<std::pair<int32_t, int32_t>> kept;  // (group, offset)
  if (s.aggregate.aggregate) {
    // Per range: every row of a range lies in known entries, walked entry by entry.
    s.aggregateSelection.ForEachRange([&](int32_t lo, int32_t hi) {
      for (int64_t r = lo; r <= hi;) {
        ZemGroupRowInfo info;
        if (!ZemGroupRowLookup(static_cast<int32_t>(r), &info)) break;
        int64_t entryLast = static_cast<int64_t>(info.firstRow) + info.members;
        int64_t end = std::min<int64_t>(entryLast, hi);
        for (int64_t x = r; x <= end; ++x) {
          int32_t offset = static_cast<int32_t>(x - info.firstRow);
          if (offset >= 1) kept.emplace_back(info.group, offset);
        }
        r = end + 1;
      }
      return true;
    });
  }
  // Keeps the present order, so a toggle doesn't undo a local sort.
  ZemGroupTreeBuild(true);
  s.aggregateSelection.Clear();
  for (const auto& [group, offset] : kept) {
    int32_t r0 = ZemGroupFirstRow(group);
    if (r0 < 0) continue;
    const ZemGroupRow& e = s.aggregate.groupRows[static_cast<size_t>(s.aggregate.groupEntryIndex[static_cast<size_t>(group)])];
    // A group that was just closed has 0 members, so its remembered offsets all fail this test and
    // are deselected.
    if (offset <= e.members) s.aggregateSelection.Insert(r0 + offset);
  }
}

bool ZemGroupToggle(int32_t row) {
  ZemSearchWindow* w = Win();
  if (!w || !w->listView.aggregate.aggregate) return false;
  ZemTreeRowRef ref = ZemGroupRowRef(row);
  // Only a header row can be toggled; a member row or an invalid row changes nothing.
  if (ref.kind != 1 || ref.group < 0) return false;
  std::vector<std::wstring>& keys = w->listView.aggregate.expandedGroupKeys;
  std::wstring key = std::to_wstring(ref.group);
  // One search serves both cases: it finds the key to erase, or the place where inserting it keeps
  // the list sorted.
  auto it = std::lower_bound(keys.begin(), keys.end(), key, KeyLess);
  if (it != keys.end() && *it == key) keys.erase(it);
  else keys.insert(it, key);
  // Must follow the change of the keys, and come before the scroll position is clamped to the new
  // row count.
  ZemGroupTreeRebuild();
  w->listView.rowDetailsCache.clear();
  zem::list_up::CutRowsClear();
  ZemListClampScroll();
  w->InvalidateList();
  return true;
}

void ZemAggregateReset() {
  ZemSearchWindow* w = Win();
  if (!w) return;
  ZemAggregateState& a = w->listView.aggregate;
  a.aggregate = false;
  a.groupCount = 0;
  // With the flag off and a count of 0, this empties the rows and the index map.
  ZemGroupTreeBuild(false);
  a.expandedGroupKeys.clear();
  w->listView.aggregateSelection.Clear();
  a.groupSortKind = 0;
  // ZemGroupSizes notices only a changed count, so the old sizes have to be dropped here.
  a.groupSizes.clear();
}
