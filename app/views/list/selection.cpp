// Result list selection: the engine keeps an ordinary result's selection as
// file ids; a group tree's selection is the window's range set of member
// rows. Focus movement and the window.select engine live here too.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "app/core/model/search_window.h"
#include "app/base/scale.h"
#include "app/views/list/engine_calls.h"
#include "app/views/list/shorthands.h"
#include "app/views/view_services.h"
#include "app/views/views.h"

namespace {

bool Aggregate(const ZemSearchWindow* w) { return w->listView.aggregate.aggregate; }

void Changed(ZemSearchWindow* w) {
  zem::list_up::PreviewRequest();
  w->Invalidate();
}

// Every member row of the group tree.
void InsertAllMembers(ZemSearchWindow* w, int32_t lo, int32_t hi) {
  const ZemAggregateState& a = w->listView.aggregate;
  for (const ZemGroupRow& e : a.groupRows) {
    if (e.members <= 0) continue;
    int64_t first = static_cast<int64_t>(e.firstRow) + 1;
    int64_t last = static_cast<int64_t>(e.firstRow) + e.members;
    if (last < lo) continue;
    if (first > hi) break;
    first = std::max<int64_t>(first, lo);
    last = std::min<int64_t>(last, hi);
    if (first <= last) w->listView.aggregateSelection.InsertRange(static_cast<int32_t>(first), static_cast<int32_t>(last));
  }
}

bool IsMemberRow(int32_t row) {
  ZemGroupRowInfo info;
  return ZemGroupRowLookup(row, &info) && info.offset >= 1;
}

}  // namespace

bool ZemIsSelectedRow(int32_t row) {
  ZemSearchWindow* w = Win();
  if (!w || row < 0 || !w->result) return false;
  if (Aggregate(w)) return w->listView.aggregateSelection.Contains(row);
  int32_t n = E().result_GetSelectedCount(w->result);
  if (n <= 0) return false;
  if (n >= w->rowCount) return true;
  return E().result_IsSelectedByIndex(w->result, row) != 0;
}

int32_t ZemSelectedCount() {
  ZemSearchWindow* w = Win();
  if (!w || !w->result) return 0;
  if (Aggregate(w)) return static_cast<int32_t>(std::min<int64_t>(w->listView.aggregateSelection.Size(), INT32_MAX));
  return std::max(E().result_GetSelectedCount(w->result), 0);
}

int32_t ZemPrimaryRow() {
  ZemSearchWindow* w = Win();
  if (!w) return -1;
  int32_t focus = w->listFocusedRow;
  bool valid = focus >= 0 && focus < ZemResultRowCount();
  if (w->result && Aggregate(w)) {
    if (valid && w->listView.aggregateSelection.Contains(focus)) return focus;
    if (!w->listView.aggregateSelection.Empty()) return w->listView.aggregateSelection.First();
  } else if (w->result) {
    if (valid && E().result_IsSelectedByIndex(w->result, focus)) return focus;
    if (E().result_GetSelectedCount(w->result) > 0) {
      int32_t id = -1;
      if (E().result_CopySelectedFileId(w->result, &id, 1) == 1) {
        int32_t row = E().result_GetFileIdIndex(w->result, id);
        if (row >= 0) return row;
      }
    }
  }
  return valid ? focus : -1;
}

std::vector<int32_t> ZemSelectedRows() {
  std::vector<int32_t> rows;
  ZemSearchWindow* w = Win();
  if (!w || !w->result) return rows;
  if (Aggregate(w)) return w->listView.aggregateSelection.Rows();
  int32_t count = ZemResultRowCount();
  if (count <= 0) return rows;
  int32_t n = E().result_GetSelectedCount(w->result);
  if (n <= 0) return rows;
  if (n >= count) {
    rows.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) rows[static_cast<size_t>(i)] = i;
    return rows;
  }
  std::vector<int32_t> ids(static_cast<size_t>(n));
  int32_t got = std::clamp(E().result_CopySelectedFileId(w->result, ids.data(), n), 0, n);
  ids.resize(static_cast<size_t>(got));
  if (got <= 8) {
    for (int32_t id : ids) {
      int32_t row = E().result_GetFileIdIndex(w->result, id);
      if (row >= 0 && row < count) rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  std::unordered_set<int32_t> wanted(ids.begin(), ids.end());
  std::vector<int32_t> all(static_cast<size_t>(count));
  int32_t total = std::clamp(E().result_CopyAllFileId(w->result, all.data(), count), 0, count);
  for (int32_t i = 0; i < total; ++i) {
    if (wanted.count(all[static_cast<size_t>(i)])) rows.push_back(i);
  }
  return rows;
}

std::vector<int32_t> ZemSelectedFileIds() {
  std::vector<int32_t> ids;
  ZemSearchWindow* w = Win();
  if (!w || !w->result) return ids;
  if (Aggregate(w)) {
    w->listView.aggregateSelection.ForEach([&](int32_t row) {
      int32_t id = ZemRowFileId(row);
      if (id >= 0) ids.push_back(id);
      return true;
    });
    return ids;
  }
  int32_t n = E().result_GetSelectedCount(w->result);
  if (n <= 0) return ids;
  ids.resize(static_cast<size_t>(n));
  int32_t got = std::clamp(E().result_CopySelectedFileId(w->result, ids.data(), n), 0, n);
  ids.resize(static_cast<size_t>(got));
  return ids;
}

void ZemSelectClear() {
  ZemSearchWindow* w = Win();
  if (!w) return;
  if (Aggregate(w)) w->listView.aggregateSelection.Clear();
  else if (w->result) E().result_SelectClear(w->result);
}

void ZemSelectAdd(int32_t row) {
  ZemSearchWindow* w = Win();
  if (!w || !w->result || row < 0) return;
  if (Aggregate(w)) {
    if (IsMemberRow(row)) w->listView.aggregateSelection.Insert(row);
    return;
  }
  int32_t id = ZemRowFileId(row);
  if (id >= 0) E().result_SelectAdd(w->result, id);
}

void ZemSelectSingle(int32_t row) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  ZemSelectClear();
  ZemSelectAdd(row);
  w->listAnchorRow = w->listFocusedRow = row;
  Changed(w);
}

void ZemListSelectOnly(int row) { ZemSelectSingle(row); }

void ZemSelectToggle(int32_t row) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  if (w->result && row >= 0) {
    if (Aggregate(w)) {
      if (IsMemberRow(row)) {
        if (w->listView.aggregateSelection.Contains(row)) w->listView.aggregateSelection.Erase(row);
        else w->listView.aggregateSelection.Insert(row);
      }
    } else {
      int32_t id = ZemRowFileId(row);
      if (id >= 0) {
        if (E().result_IsSelected(w->result, id)) E().result_SelectRemove(w->result, id);
        else E().result_SelectAdd(w->result, id);
      }
    }
  }
  w->listAnchorRow = w->listFocusedRow = row;
  Changed(w);
}

void ZemSelectRange(int32_t a, int32_t b) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  int32_t lo = std::min(a, b), hi = std::max(a, b), start = std::max(lo, 0);
  int32_t count = ZemResultRowCount();
  if (w->result && Aggregate(w)) {
    w->listView.aggregateSelection.Clear();
    int32_t end = hi < count ? hi : count - 1;
    if (start <= end) InsertAllMembers(w, start, end);
  } else if (w->result) {
    E().result_SelectClear(w->result);
    hi = std::min(hi, count - 1);
    if (lo > 0 || hi < count - 1) {
      // The engine keeps its selection as a list that each add searches, so
      // a range of nearly every row is all rows less the few outside it: the
      // same ids in the same (result) order, without a million searches.
      const int64_t inside = std::max<int64_t>(static_cast<int64_t>(hi) - start + 1, 0);
      const int64_t outside = count - inside;
      if (inside > 0 && outside * count < inside * inside / 2) {
        E().result_SelectAll(w->result);
        auto remove = [&](int32_t r) {
          const int32_t id = ZemRowFileId(r);
          if (id >= 0) E().result_SelectRemove(w->result, id);
        };
        for (int32_t r = 0; r < start; ++r) remove(r);
        for (int32_t r = hi + 1; r < count; ++r) remove(r);
      } else {
        for (int32_t r = start; r <= hi; ++r) ZemSelectAdd(r);
      }
    } else if (count > 0) {
      E().result_SelectAll(w->result);
    }
  }
  Changed(w);
}

void ZemSelectAll() {
  ZemSearchWindow* w = Win();
  if (!w) return;
  if (Aggregate(w)) {
    w->listView.aggregateSelection.Clear();
    if (w->result) InsertAllMembers(w, 0, INT32_MAX);
  } else if (w->result) {
    E().result_SelectAll(w->result);
  }
  if (ZemResultRowCount() > 0) {
    if (w->listFocusedRow == -1) w->listFocusedRow = 0;
    if (w->listAnchorRow == -1) w->listAnchorRow = w->listFocusedRow;
  }
  Changed(w);
}

void ZemSelectBox(double top, double bottom, float left, float right) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  int32_t rows = ZemListRowCount();
  if (rows < 1) return;
  double h = ZemRowHeight();
  if (h <= 0) return;
  double bottomLine = std::floor((bottom - 0.001) / h);
  double topLine = std::floor(top / h);
  std::vector<std::pair<int32_t, int32_t>> ranges;
  if (ZemViewIsIcons()) {
    int32_t c = ZemIconColumns();
    double cell = ZemScaleF(static_cast<float>(ZemViewMetricsOf(w->view).iconCell));
    if (c < 1 || cell <= 0) return;
    ZemListRects r = ZemListLayoutRects();
    double firstCol = std::max(std::floor((static_cast<double>(left) - r.list.left - ZemScaleF(12)) / cell), 0.0);
    double lastCol = std::min(std::floor((static_cast<double>(right) - r.list.left - ZemScaleF(12) - 0.001) / cell), c - 1.0);
    if (bottomLine >= 0 && lastCol >= 0 && bottomLine >= std::max(topLine, 0.0) && lastCol >= firstCol) {
      for (int64_t L = static_cast<int64_t>(std::max(topLine, 0.0)); L <= static_cast<int64_t>(bottomLine); ++L) {
        int64_t lo = L * c + static_cast<int64_t>(firstCol);
        if (lo >= rows) break;
        int64_t hi = std::min<int64_t>(L * c + static_cast<int64_t>(lastCol), rows - 1);
        ranges.emplace_back(static_cast<int32_t>(lo), static_cast<int32_t>(hi));
      }
    }
  } else if (bottomLine >= 0 && topLine < rows && bottomLine >= topLine) {
    ranges.emplace_back(static_cast<int32_t>(std::max(topLine, 0.0)),
                        static_cast<int32_t>(std::min(bottomLine, rows - 1.0)));
  }
  // The rubber band repaints its own band.
  if (ranges.empty()) {
    ZemSelectClear();
    w->listFocusedRow = w->listAnchorRow = -1;
    zem::list_up::PreviewRequest();
    return;
  }
  ZemSelectClear();
  if (w->result && !Aggregate(w) && ranges.size() == 1 && ranges[0].first == 0 &&
      ranges[0].second >= ZemResultRowCount() - 1) {
    E().result_SelectAll(w->result);
  } else if (w->result && Aggregate(w)) {
    for (const auto& [lo, hi] : ranges) InsertAllMembers(w, lo, hi);
  } else {
    for (const auto& [lo, hi] : ranges) {
      for (int32_t r = lo; r <= hi; ++r) ZemSelectAdd(r);
    }
  }
  zem::list_up::PreviewRequest();
}

void ZemListMoveFocus(int32_t d, bool toEdge, bool extend) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  int32_t rows = ZemResultRowCount();
  if (rows <= 0) return;
  int32_t& focus = w->listFocusedRow;
  int32_t target;
  if (toEdge) target = d < 0 ? 0 : rows - 1;
  else if (focus < 0) target = d < 1 ? rows - 1 : 0;
  else target = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(focus) + d, 0, rows - 1));
  focus = target;
  if (extend) {
    if (w->listAnchorRow < 0) w->listAnchorRow = focus;
    ZemSelectRange(w->listAnchorRow, focus);
  } else {
    ZemSelectSingle(focus);
  }
}

bool ZemListApplySelection(const ZemSelectionRequest& request, ZemSelectionReply* reply) {
  ZemSearchWindow* w = Win();
  if (!w || !w->result) return false;
  ZemListViewState& s = w->listView;
  int32_t rows = ZemResultRowCount();
  int32_t misses = request.misses;
  std::vector<int32_t> resolved;
  resolved.reserve(std::min<size_t>(request.fileIds.size(), 4096));
  if (Aggregate(w)) {
    // One pass over the tree: file id -> first member row that holds it.
    std::unordered_map<int32_t, int32_t> firstRow;
    if (!request.fileIds.empty()) {
      std::unordered_set<int32_t> wanted(request.fileIds.begin(), request.fileIds.end());
      for (const ZemGroupRow& e : s.aggregate.groupRows) {
        for (int32_t k = 0; k < e.members && firstRow.size() < wanted.size(); ++k) {
          int32_t id = E().result_GetSQLGroupMemberId(w->result, e.group, k);
          if (id >= 0 && wanted.count(id)) firstRow.emplace(id, e.firstRow + 1 + k);
        }
      }
    }
    for (int32_t id : request.fileIds) {
      auto it = firstRow.find(id);
      if (it == firstRow.end()) ++misses;
      else resolved.push_back(it->second);
    }
  } else {
    for (int32_t id : request.fileIds) {
      int32_t row = id >= 0 ? E().result_GetFileIdIndex(w->result, id) : -1;
      if (row < 0 || row >= rows) ++misses;
      else resolved.push_back(row);
    }
  }
  int32_t op = request.operation >= 1 && request.operation <= 7 ? request.operation : 0;
  switch (op) {
    case 0:
      ZemSelectClear();
      for (int32_t r : resolved) ZemSelectAdd(r);
      if (!resolved.empty()) w->listFocusedRow = w->listAnchorRow = resolved.front();
      else w->listFocusedRow = -1;
      break;
    case 1:
    case 2:
      for (int32_t r : resolved) {
        if (Aggregate(w)) {
          if (op == 1) s.aggregateSelection.Insert(r);
          else s.aggregateSelection.Erase(r);
        } else {
          int32_t id = ZemRowFileId(r);
          if (id < 0) continue;
          if (op == 1) E().result_SelectAdd(w->result, id);
          else E().result_SelectRemove(w->result, id);
        }
      }
      if (!resolved.empty()) w->listFocusedRow = w->listAnchorRow = resolved.front();
      break;
    case 3:
      ZemSelectClear();
      w->listFocusedRow = w->listAnchorRow = -1;
      break;
    case 4:
      ZemSelectAll();
      break;
    case 5: {
      int32_t last = request.row2 < 0 ? request.row : request.row2;
      ZemSelectRange(request.row, last);
      w->listFocusedRow = last;
      w->listAnchorRow = request.row;
      break;
    }
    case 6:
      ZemListMoveFocus(request.delta, request.toEdge, request.extend);
      break;
    case 7:
      if (request.row >= 0) ZemGroupToggle(request.row);
      rows = ZemResultRowCount();
      break;
  }
  if (request.focusList && w->listFocusedRow >= 0) w->listFocused = true;
  if (request.scrollIntoView && w->listFocusedRow >= 0) ZemListScrollToRow(w->listFocusedRow);
  zem::list_up::PreviewRequest();
  w->Invalidate();
  if (reply) {
    reply->focus = w->listFocusedRow;
    reply->row = !resolved.empty() ? resolved.front() : w->listFocusedRow;
    if (op == 5 || op == 7) reply->row = request.row;
    reply->selectedCount = ZemSelectedCount();
    reply->rowCount = rows;
    reply->misses = misses;
    reply->fileIds.clear();
    int32_t n = std::min(reply->selectedCount, std::max(request.maxIds, 0));
    if (n > 0) {
      if (Aggregate(w)) {
        s.aggregateSelection.ForEach([&](int32_t row) {
          int32_t id = ZemRowFileId(row);
          if (id >= 0) reply->fileIds.push_back(id);
          return static_cast<int32_t>(reply->fileIds.size()) < n;
        });
      } else {
        reply->fileIds.resize(static_cast<size_t>(n));
        int32_t got = std::clamp(E().result_CopySelectedFileId(w->result, reply->fileIds.data(), n), 0, n);
        reply->fileIds.resize(static_cast<size_t>(got));
      }
    }
  }
  return true;
}
