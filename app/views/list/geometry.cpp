// Result list geometry: the five views, row counts, vertical and horizontal
// scrolling, the row under a point, column layout, the statistics columns and
// the view switch. Every answer is computed from the counts, the offsets and
// the column sets; nothing is stored per row.
#include <algorithm>
#include <cmath>

#include "app/config/config_model.h"
#include "app/core/model/search_window.h"
#include "app/base/scale.h"
#include "app/views/list/engine_calls.h"
#include "app/views/list/shorthands.h"
#include "app/views/view_services.h"
#include "app/views/views.h"

namespace {

// Unscaled lengths indexed by view number, so the order must match the kZemView constants. A cell
// width of 0 marks a view with a single column.
constexpr ZemViewMetrics kViews[kZemViewCount] = {
    {20, 0, 16, 16}, {34, 0, 16, 16}, {54, 0, 32, 32}, {116, 100, 48, 64}, {142, 140, 72, 128}};

// An out-of-range view falls back to 1, which keeps each index into kViews valid.
int32_t ViewOf(const ZemSearchWindow* w) { return w->view >= 0 && w->view < kZemViewCount ? w->view : 1; }

bool IsIcons(int32_t view) { return view == kZemViewMedium || view == kZemViewLarge; }
bool IsList(int32_t view) { return view == kZemViewDense || view == kZemViewList; }

float Px(float length) { return ZemScaleF(length); }

double RowHeightOf(int32_t view) {
  double h = kViews[view].rowHeight * static_cast<double>(ZemScaleFactor());
  // Content search makes rows taller by a snippet line, except in icon views.
  // ZemSnippetExtraHeight must report the same amount under the same conditions.
  if (!IsIcons(view) && ZemIsContentSearch()) h += Px(22);
  return h;
}

int32_t IconColumnsOf(int32_t view) {
  int32_t cell = kViews[view].iconCell;
  if (cell <= 0) return 1;
  ZemListRects r = ZemListLayoutRects();
  double cellPx = cell * static_cast<double>(ZemScaleFactor());
  if (cellPx <= 0) return 1;
  // Whole cells that fit between the list's left edge and the scroll bar, less the margins. At
  // scale 1, 650 units and a cell of 100 give 632 / 100, so 6 columns. The result is at least 1
  // because callers divide by it, and the cap keeps the cast in range.
  double columns = std::floor((r.vScroll.left - r.list.left - Px(12) - Px(6)) / cellPx);
  return columns < 1 ? 1 : static_cast<int32_t>(std::min(columns, 1e6));
}

int64_t LinesOf(int32_t view, int32_t rows) {
  if (rows <= 0) return 0;
  if (!IsIcons(view)) return rows;
  int32_t c = IconColumnsOf(view);
  // Rounds up so a part-filled last line counts: 10 rows in 4 columns make 3 lines. The sum is
  // 64-bit so it cannot overflow.
  return (static_cast<int64_t>(rows) + c - 1) / c;
}

// The struct keyword is needed because a function named ZemColumnLayout hides the type's plain
// name.
struct ZemColumnLayout& SetOf(ZemSearchWindow* w, bool listSet) { return listSet ? w->listColumns : w->detailsColumns; }

}  // namespace

ZemViewMetrics ZemViewMetricsOf(int32_t view) {
  // Unlike ViewOf, an unknown view gives zeros here, not view 1.
  return view >= 0 && view < kZemViewCount ? kViews[view] : ZemViewMetrics{0, 0, 0, 0};
}

ZemListRects ZemListLayoutRects() {
  ZemListRects r;
  if (ZemSearchWindow* w = Win()) {
    r.header = w->layout.listHeaderRect;
    r.list = w->layout.listRect;
    r.vScroll = w->layout.listScrollBarRect;
  }
  return r;
}

ZemListViewState* ZemListState() {
  ZemSearchWindow* w = Win();
  return w ? &w->listView : nullptr;
}

int32_t ZemScaleRound(int32_t length) {
  // Rounds halves up for lengths that are not negative: 5 at scale 1.5 is 7.5 and becomes 8.
  return static_cast<int32_t>(length * static_cast<double>(ZemScaleFactor()) + 0.5);
}

bool ZemViewIsList() {
  ZemSearchWindow* w = Win();
  return w && IsList(ViewOf(w));
}

bool ZemViewIsIcons() {
  ZemSearchWindow* w = Win();
  return w && IsIcons(ViewOf(w));
}

float ZemSnippetExtraHeight() {
  ZemSearchWindow* w = Win();
  if (!w || IsIcons(ViewOf(w)) || !ZemIsContentSearch()) return 0;
  return Px(22);
}

double ZemRowHeight() {
  ZemSearchWindow* w = Win();
  return w ? RowHeightOf(ViewOf(w)) : 0;
}

int32_t ZemIconColumns() {
  ZemSearchWindow* w = Win();
  return w ? IconColumnsOf(ViewOf(w)) : 1;
}

// Counts the live result: group tree rows in aggregate mode, otherwise the window's row count.
// ZemListRowCount may answer from the snapshot instead.
int32_t ZemResultRowCount() {
  ZemSearchWindow* w = Win();
  if (!w) return 0;
  if (w->listView.aggregate.aggregate) return ZemGroupTreeRowCount();
  return w->result ? std::max(w->rowCount, 0) : 0;
}

// While a search is running, the remembered rows stand in for the result, provided some were
// cached.
bool ZemSnapshotActive() {
  ZemSearchWindow* w = Win();
  return w && w->shared->searching.load() && !w->rowCacheIds.empty();
}

int32_t ZemListRowCount() {
  ZemSearchWindow* w = Win();
  if (!w) return 0;
  if (ZemSnapshotActive()) return std::max(w->rowCacheCount, 0);
  return ZemResultRowCount();
}

int32_t ZemSnapshotFileId(int32_t row) {
  ZemSearchWindow* w = Win();
  if (!w) return -1;
  // The cache holds a run of rows starting at rowCacheFirst: if that is 100, row 103 is entry 3
  // and row 99 is outside and gives -1.
  int64_t i = static_cast<int64_t>(row) - w->rowCacheFirst;
  if (row < 0 || i < 0 || i >= static_cast<int64_t>(w->rowCacheIds.size())) return -1;
  return w->rowCacheIds[static_cast<size_t>(i)];
}

bool ZemSnapshotIsSelected(int32_t row) {
  ZemSearchWindow* w = Win();
  if (!w) return false;
  if (!ZemSnapshotActive()) return ZemIsSelectedRow(row);
  int64_t i = static_cast<int64_t>(row) - w->rowCacheFirst;
  if (row < 0 || i < 0 || i >= static_cast<int64_t>(w->rowCacheFlags.size())) return false;
  return w->rowCacheFlags[static_cast<size_t>(i)] != 0;
}

float ZemListVisibleHeight() {
  ZemSearchWindow* w = Win();
  if (!w) return 0;
  ZemListRects r = ZemListLayoutRects();
  float h = r.list.bottom - r.list.top;
  // In list views, columns wider than the list cost 11 units of height at the bottom.
  if (IsList(ViewOf(w)) && ZemColumnsWidth(true) > r.list.right - r.list.left) h -= Px(11);
  return h;
}

bool ZemListRowBand(int32_t row, ZemRectF* out) {
  ZemSearchWindow* w = Win();
  const double rowH = ZemRowHeight();
  if (!w || row < 0 || row >= ZemListRowCount() || !(rowH > 0)) return false;
  const ZemListRects r = ZemListLayoutRects();
  const int64_t line = row / std::max(ZemIconColumns(), 1);
  const double top = static_cast<double>(line) * rowH + r.list.top - w->listView.verticalOffset;
  const double bottom = std::min<double>(top + rowH, r.list.bottom);
  if (bottom <= r.list.top || top >= r.list.bottom) return false;
  *out = ZemRectF{r.list.left, static_cast<float>(std::max<double>(top, r.list.top)), r.list.right,
                  static_cast<float>(bottom)};
  return true;
}

bool ZemListNeedsVScroll() {
  ZemSearchWindow* w = Win();
  if (!w) return false;
  float visible = ZemListVisibleHeight();
  return visible > 0 && visible < RowHeightOf(ViewOf(w)) * LinesOf(ViewOf(w), ZemListRowCount());
}

double ZemListMaxScroll() {
  ZemSearchWindow* w = Win();
  if (!w) return 0;
  double content = RowHeightOf(ViewOf(w)) * static_cast<double>(LinesOf(ViewOf(w), ZemListRowCount()));
  // Content shorter than the view gives 0, so the clamp then holds the list at the top.
  return std::max(0.0, content - ZemListVisibleHeight());
}

void ZemListClampScroll() {
  ZemListViewState* s = ZemListState();
  if (!s) return;
  double max = ZemListMaxScroll();
  if (s->verticalOffset > max) s->verticalOffset = max;
  if (s->verticalOffset < 0) s->verticalOffset = 0;
}

// Scrolling that should snap to rows and refresh hover goes through here, as ZemListScrollBy and
// ZemListScrollToRow do.
void ZemListSetScroll(double y) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  double h = ZemRowHeight();
  // Rounds to the nearest row: with rows of 34, 50 becomes 34 and 51 becomes 68. The clamp comes
  // afterwards, so at the very end the offset may rest between rows.
  if (h > 0) y = std::floor(y / h + 0.5) * h;
  w->listView.verticalOffset = y;
  ZemListClampScroll();
  ZemListRehover();
  ZemHoverTrailClear();
  w->Invalidate();
}

void ZemListScrollBy(float pixels) {
  ZemListViewState* s = ZemListState();
  if (!s) return;
  // Positive pixels move towards the top, hence the subtraction.
  ZemListSetScroll(s->verticalOffset - pixels);
}

// Moves only when the row is not fully visible, and then just far enough to show it.
void ZemListScrollToRow(int row) {
  ZemSearchWindow* w = Win();
  if (!w || row < 0 || ZemResultRowCount() <= 0) return;
  double h = ZemRowHeight();
  int64_t line = IsIcons(ViewOf(w)) ? row / ZemIconColumns() : row;
  double top = static_cast<double>(line) * h;
  double visible = ZemListVisibleHeight();
  double& offset = w->listView.verticalOffset;
  if (top < offset) {
    ZemListSetScroll(top);
  } else if (top + h > offset + visible && h > 0) {
    // Rounds up so the row's bottom edge is not cut off. With rows of 34 and 100 visible, row 5
    // ends at 204; 104 / 34 rounds up to 4, giving offset 136.
    ZemListSetScroll(std::ceil((top + h - visible) / h) * h);
  }
}

int32_t ZemRowAtContentY(double y) {
  ZemSearchWindow* w = Win();
  if (!w) return -1;
  int32_t rows = ZemListRowCount();
  double h = ZemRowHeight();
  if (y < 0 || rows <= 0 || h <= 0) return -1;
  double row = std::trunc(y / h);
  // Compared as a double before the cast, so a huge y cannot overflow the row number.
  return row < rows ? static_cast<int32_t>(row) : -1;
}

int32_t ZemRowAtPoint(int32_t x, int32_t y) {
  ZemSearchWindow* w = Win();
  if (!w) return -1;
  ZemListRects r = ZemListLayoutRects();
  double contentY = y - r.list.top + w->listView.verticalOffset;
  int32_t view = ViewOf(w);
  if (!IsIcons(view)) return ZemRowAtContentY(contentY);
  int32_t rows = ZemListRowCount();
  double h = RowHeightOf(view);
  if (rows <= 0 || contentY < 0 || h <= 0) return -1;
  double line = std::trunc(contentY / h);
  double cell = kViews[view].iconCell * static_cast<double>(ZemScaleFactor());
  // floor, not truncation: a point just left of the first cell must give -1, where truncation
  // would give column 0.
  double column = std::floor((x - r.list.left - Px(12)) / cell);
  int32_t columns = IconColumnsOf(view);
  // The blank strip right of the last full column belongs to no item.
  if (column < 0 || column >= columns) return -1;
  double index = line * columns + column;
  return index < rows ? static_cast<int32_t>(index) : -1;
}

// The pointers lead into the window's own column set, so writes through them change it. Hidden
// columns are left out, so a position here is not an index into set.columns.
std::vector<ZemColumnDef*> ZemVisibleColumns(bool listSet) {
  std::vector<ZemColumnDef*> out;
  ZemSearchWindow* w = Win();
  if (!w) return out;
  struct ZemColumnLayout& set = SetOf(w, listSet);
  int32_t n = std::clamp(set.count, 0, kZemMaxColumns);
  for (int32_t i = 0; i < n; ++i) {
    if (set.columns[i].shown) out.push_back(&set.columns[i]);
  }
  return out;
}

double ZemColumnsWidth(bool listSet) {
  // Starts with the 12-unit padding on both sides; stretch columns count at their set width, not
  // their stretched one.
  double width = 2 * Px(12);
  for (const ZemColumnDef* c : ZemVisibleColumns(listSet)) width += c->width * static_cast<double>(ZemScaleFactor());
  return width;
}

void ZemListClampScrollX(bool listSet) {
  ZemListViewState* s = ZemListState();
  if (!s) return;
  ZemListRects r = ZemListLayoutRects();
  double overflow = ZemColumnsWidth(listSet) - (r.list.right - r.list.left);
  // Only the list set scrolls sideways; for the details set the offset is reset to 0.
  if (!listSet || overflow <= 0) {
    s->horizontalOffset = 0;
    return;
  }
  s->horizontalOffset = std::min(s->horizontalOffset, overflow);
  if (s->horizontalOffset < 0) s->horizontalOffset = 0;
}

void ZemColumnLayout(float right, bool listSet, std::vector<float>* x, std::vector<float>* width) {
  x->clear();
  width->clear();
  ZemSearchWindow* w = Win();
  if (!w) return;
  // Must run before the offset is read below, or columns could be placed from a stale position.
  ZemListClampScrollX(listSet);
  ZemListRects r = ZemListLayoutRects();
  float pad = Px(12);
  float reserve = pad;
  if (ZemListNeedsVScroll()) reserve += w->previewVisible ? Px(7) : Px(10);
  std::vector<ZemColumnDef*> columns = ZemVisibleColumns(listSet);
  float f = ZemScaleFactor();
  double fixed = 0, flexible = 0, weights = 0;
  for (const ZemColumnDef* c : columns) {
    if (c->stretch) {
      flexible += c->width * f;
      weights += c->stretchWeight;
    } else {
      fixed += c->width * f;
    }
  }
  double spare = right - r.list.left - pad - reserve - fixed;
  // Stretch columns share the spare width only if it covers their own set widths; otherwise each
  // keeps its width and the row may overflow.
  bool share = spare >= flexible && weights > 0;
  double at = r.list.left + pad - w->listView.horizontalOffset;
  for (const ZemColumnDef* c : columns) {
    // A spare width of 600 with weights 2 and 1 gives 400 and 200.
    double cw = c->stretch && share ? spare * c->stretchWeight / weights : c->width * f;
    x->push_back(static_cast<float>(at));
    width->push_back(static_cast<float>(cw));
    at += cw;
  }
}

// Returns a position among the visible columns, as ZemColumnLayout lists them, or -1.
int32_t ZemHeaderDividerAt(int32_t x, int32_t y) {
  ZemSearchWindow* w = Win();
  if (!w) return -1;
  ZemListRects r = ZemListLayoutRects();
  if (y < r.header.top || y >= r.header.bottom) return -1;
  std::vector<float> xs, ws;
  ZemColumnLayout(r.list.right, IsList(ViewOf(w)), &xs, &ws);
  float slop = Px(4);
  for (size_t i = 0; i < xs.size(); ++i) {
    float edge = xs[i] + ws[i];
    // The grab zone reaches 4 units to each side of the edge. Where two zones overlap, the column
    // further left wins.
    if (edge - slop <= x && x <= edge + slop) return static_cast<int32_t>(i);
  }
  return -1;
}

void ZemUpdateStatColumns() {
  ZemSearchWindow* w = Win();
  if (!w) return;
  bool hasStats = false;
  if (w->listView.aggregate.aggregate) {
    hasStats = true;
  } else if (w->result) {
    const char* keys = ZemViewsEngine().result_GetLuaKeyArray(w->result);
    for (const char* p = keys; p && *p; ++p) {
      // Looks for anything besides blanks and brackets, so "[]" and "[ ]" count as no keys. A null
      // string ends the loop at once.
      if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '[' && *p != ']') {
        hasStats = true;
        break;
      }
    }
  }
  w->listView.hasStatColumns = hasStats;
  w->listView.sizeStatLabels.clear();
  if (hasStats) ZemStatColumnLabels(&w->listView.sizeStatLabels);
  for (struct ZemColumnLayout* set : {&w->listColumns, &w->detailsColumns}) {
    for (int32_t i = 0; i < std::clamp(set->count, 0, kZemMaxColumns); ++i) {
      // Columns marked fixed follow the statistics in both sets, overriding whatever shown held
      // before.
      if (set->columns[i].fixed) set->columns[i].shown = hasStats;
    }
  }
}

void ZemStatsColumnRefresh() { ZemUpdateStatColumns(); }

// Keeps the item at the top of the view roughly in place across the switch. The old row height and
// column count must be read before w->view changes.
void ZemSetView(int32_t v) {
  ZemSearchWindow* w = Win();
  if (!w || v < 0 || v >= kZemViewCount || v == w->view) return;
  int32_t old = ViewOf(w);
  double oldH = RowHeightOf(old);
  int64_t topItem = oldH > 0 ? static_cast<int64_t>(std::floor(w->listView.verticalOffset / oldH)) : 0;
  // Turns the line number into the first item on that line, since the new view may have another
  // column count.
  if (IsIcons(old)) topItem *= IconColumnsOf(old);
  w->view = v;
  w->shared->view.store(v);
  int64_t c = IconColumnsOf(v);
  int64_t lines = LinesOf(v, ZemResultRowCount());
  int64_t newLine = std::min(std::max<int64_t>(lines - 1, 0), topItem / c);
  w->listView.verticalOffset = static_cast<double>(newLine) * RowHeightOf(v);
  ZemListClampScroll();
  ZemListRehover();
  ZemHoverTrailClear();
  ZemSaveConfig();
  w->Invalidate();
}

void ZemStepView(int32_t delta) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  // The sum is 64-bit so a large delta cannot overflow. Steps past either end are ignored, not
  // wrapped.
  int64_t v = static_cast<int64_t>(w->view) + delta;
  if (v >= 0 && v < kZemViewCount) ZemSetView(static_cast<int32_t>(v));
}
