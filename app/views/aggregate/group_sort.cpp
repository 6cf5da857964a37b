// The local sort of an aggregate result's groups (by member count or size)
// and the commands of the group context menu.
#include <algorithm>

#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/ui/controls/clipboard.h"
#include "app/views/list/engine_calls.h"
#include "app/views/list/shorthands.h"
#include "app/views/view_services.h"
#include "app/views/views.h"

namespace {

// Selected member rows as (group, offset), walked range by range.
std::vector<std::pair<int32_t, int32_t>> KeptSelection(ZemSearchWindow* w) {
  // Sorting changes row numbers, but a member's group and its offset within that group stay the
  // same, so the selection is held in that form.
  std::vector<std::pair<int32_t, int32_t>> kept;
  w->listView.aggregateSelection.ForEachRange([&](int32_t lo, int32_t hi) {
    // The counter is 64-bit so that stepping past a range ending at the highest int32_t can't
    // overflow.
    for (int64_t r = lo; r <= hi;) {
      ZemGroupRowInfo info;
      if (!ZemGroupRowLookup(static_cast<int32_t>(r), &info)) break;
      // Stops at the group's last row or at the end of the range. With firstRow 10, 3 members and
      // hi 20, rows 10 to 13 are handled and the walk goes on at 14.
      int64_t end = std::min<int64_t>(static_cast<int64_t>(info.firstRow) + info.members, hi);
      for (int64_t x = r; x <= end; ++x) {
        int32_t offset = static_cast<int32_t>(x - info.firstRow);
        // Offset 0 is the header row, which is never kept as selected.
        if (offset >= 1) kept.emplace_back(info.group, offset);
      }
      r = end + 1;
    }
    return true;
  });
  return kept;
}

// Must run after the rows and the index map are rebuilt, because it turns each pair back into a
// row through them.
void Reselect(ZemSearchWindow* w, const std::vector<std::pair<int32_t, int32_t>>& kept) {
  ZemAggregateState& a = w->listView.aggregate;
  w->listView.aggregateSelection.Clear();
  for (const auto& [group, offset] : kept) {
    int32_t r0 = ZemGroupFirstRow(group);
    // A group that fell behind the row limit has no row any more, and its selection is dropped.
    if (r0 < 0) continue;
    const ZemGroupRow& e = a.groupRows[static_cast<size_t>(a.groupEntryIndex[static_cast<size_t>(group)])];
    if (offset <= e.members) w->listView.aggregateSelection.Insert(r0 + offset);
  }
}

}  // namespace

void ZemGroupSort(int32_t kind, bool ascending) {
  ZemSearchWindow* w = Win();
  if (!w || !w->result) return;
  ZemAggregateState& a = w->listView.aggregate;
  // Needs exactly one entry per group. A table cut at the row limit has fewer and is left in its
  // order.
  if (!a.aggregate || a.groupCount <= 0 || static_cast<int32_t>(a.groupRows.size()) != a.groupCount) return;
  ZemGroupIndexMap(w);
  for (int32_t k : a.groupEntryIndex)
    if (k < 0) return;
  // Taken while the old row numbers still hold, before the table is reordered.
  std::vector<std::pair<int32_t, int32_t>> kept = KeptSelection(w);
  // (value, group) pairs sorted in place; equal values keep the engine's
  // group order.
  struct Keyed {
    int64_t value;
    int32_t group;
  };
  std::vector<Keyed> keyed(static_cast<size_t>(a.groupCount));
  // Kind 2 sorts by size; other kinds sort by member count.
  const std::vector<int64_t>* sizes = kind == 2 ? &ZemGroupSizes() : nullptr;
  if (sizes && static_cast<int32_t>(sizes->size()) != a.groupCount) return;
  for (int32_t g = 0; g < a.groupCount; ++g)
    keyed[static_cast<size_t>(g)] = {sizes ? (*sizes)[static_cast<size_t>(g)] : ZemGroupMemberCount(g), g};
  // std::sort isn't stable, so the group number breaks ties in both directions. Counts 5, 9, 5 in
  // descending order give groups 1, 0, 2.
  std::sort(keyed.begin(), keyed.end(), [ascending](const Keyed& x, const Keyed& y) {
    if (x.value != y.value) return ascending ? x.value < y.value : x.value > y.value;
    return x.group < y.group;
  });
  std::vector<ZemGroupRow> old = a.groupRows;
  a.groupRows.clear();
  int64_t running = 0;
  for (const Keyed& k : keyed) {
    // The copied entry keeps its members and rows, so an open group stays open; only its first row
    // is new.
    ZemGroupRow e = old[static_cast<size_t>(a.groupEntryIndex[static_cast<size_t>(k.group)])];
    e.firstRow = static_cast<int32_t>(running);
    a.groupRows.push_back(e);
    running += e.rows;
    // The group that crosses the limit is still entered, those after it are left out, and the
    // total is clamped.
    if (running > kZemTreeRowLimit) {
      running = kZemTreeRowLimit;
      break;
    }
  }
  a.groupTreeRowCount = static_cast<int32_t>(running);
  // The map still describes the old order here; Reselect would find wrong entries without this.
  ZemGroupIndexMap(w);
  a.groupSortKind = kind;
  a.groupSortAscending = ascending;
  Reselect(w, kept);
  w->listView.rowDetailsCache.clear();
  zem::list_up::CutRowsClear();
  ZemListClampScroll();
  w->InvalidateList();
}

void ZemGroupMenuCmd(int32_t command) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  ZemAggregateState& a = w->listView.aggregate;
  int32_t group = a.contextGroup;
  // The group is used up before any check, so a later command can't act on it again.
  a.contextGroup = -1;
  if (!a.aggregate || !w->result || group < 0 || group >= a.groupCount) return;
  switch (command) {
    case 0: {
      int32_t first = ZemGroupFirstRow(group);
      if (first >= 0) ZemGroupToggle(first);
      break;
    }
    case 1: {
      int32_t first = ZemGroupFirstRow(group);
      if (first < 0) return;
      // The members have rows only while the group is open, so a closed one is opened first.
      if (!ZemGroupIsExpanded(group) && !ZemGroupToggle(first)) return;
      // Opening rebuilds the tree, so the first row is looked up again.
      first = ZemGroupFirstRow(group);
      ZemGroupRowInfo info;
      if (first < 0 || !ZemGroupRowLookup(first, &info)) return;
      if (info.members >= 1) {
        // The header itself is left out: first 10 with 3 members selects rows 11 to 13.
        ZemSelectRange(first + 1, first + info.members);
        w->listAnchorRow = w->listFocusedRow = first;
      }
      break;
    }
    case 2:
      ZemClipboardSetText(ZemGroupKeyText(group));
      ZemSetStatusMessage(ZemTr(L"状态栏.已复制"));
      break;
    default: break;
  }
}
