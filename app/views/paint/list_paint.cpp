#include "app/views/paint/list_paint.h"

#include <algorithm>
#include <cmath>

#include "app/base/localisation.h"
#include "app/base/scale.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"
#include "app/views/frame/frame.h"
#include "app/views/list/engine_calls.h"
#include "app/views/view_services.h"
#include "app/views/paint/cell_painters.h"
#include "app/views/paint/empty_state.h"
#include "app/views/paint/hover_trail.h"
#include "app/views/paint/list_mouse.h"
#include "app/views/views.h"
#include "zemlok.h"

namespace {

int g_first = -1, g_last = -1;
int g_pending = -1;

ZemBrush* Palette(const ZemWindowDeviceResources* r, int i) { return r->paletteBrushes[i]; }

ZemBrush* Alpha(int paletteIndex, float scale) {
  ZemColor c = ZemCurrentPalette[paletteIndex];
  c.a *= scale;
  return ZemBrushForColor(c);
}

void FillRound(ZemRenderTarget* t, const ZemRect& r, float radius, ZemBrush* b) {
  if (!b) return;
  const ZemRoundRect rr{r, radius, radius};
  ZemActiveOps->FillRoundRect(t, &rr, b);
}

void Fill(ZemRenderTarget* t, const ZemRect& r, ZemBrush* b) {
  if (b) ZemActiveOps->FillRect(t, &r, b);
}

bool RowViews(int view) { return view == kZemViewDense || view == kZemViewList; }

// The view as the geometry reads it (a value outside 0..4 is the list view).
int ViewOf(const ZemSearchWindow* w) { return w->view >= 0 && w->view < kZemViewCount ? w->view : kZemViewList; }

void PaintHeader(ZemRenderTarget* t, const ZemWindowDeviceResources* res, const ZemSearchWindow* w,
                 const ZemRectF& head, const ZemRectF& list, const std::vector<ZemColumnDef*>& columns,
                 const std::vector<float>& xs, const std::vector<float>& ws) {
  Fill(t, ZemRect{list.left, head.bottom - 1, list.right, head.bottom}, Palette(res, kZemBrushBorder));
  const ZemRect clip{head.left, head.top, head.right, head.bottom};
  ZemActiveOps->PushClip(t, &clip, 0);
  const bool aggregate = w->listView.aggregate.aggregate;
  std::string sortField;
  bool ascending = false;
  if (aggregate) {
    ascending = w->listView.aggregate.groupSortAscending;
  } else if (w->result) {
    if (const char* f = ZemViewsEngine().result_GetSortField(w->result)) sortField = f;
    ascending = ZemViewsEngine().result_GetSortway(w->result) != 0;
  }
  const ZemListPress& press = ZemListPressState();
  const bool moving = press.headerPressed && press.headerDragging;
  const int n = static_cast<int>(columns.size());
  ZemBrush* divider = ZemBrushForColor(ZemColor{127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 0.14f});
  const float cy = (head.top + head.bottom) / 2;
  for (int i = 0; i < n; ++i) {
    const float x = xs[i], cw = ws[i];
    Fill(t, ZemRect{x + cw, head.top, x + cw + 1, head.bottom}, divider);
    if (!moving && (w->listView.hoveredDivider == i || (w->listView.dividerDrag && w->listView.dividerIndex == i)))
      FillRound(t, ZemRect{x + cw - ZemScaleF(3.5f), head.top, x + cw + ZemScaleF(3.5f), head.bottom}, ZemScaleF(3),
                ZemBrushForColor(ZemColor{127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 0.25f}));
    bool sorted = false;
    if (aggregate) {
      const int32_t kind = w->listView.aggregate.groupSortKind;
      sorted = (kind == 1 && columns[i]->fixed) || (kind == 2 && columns[i]->fieldKey == "文件大小");
    } else {
      sorted = !sortField.empty() && sortField == columns[i]->fieldKey;
    }
    ZemBrush* title = moving && press.dragSource == i ? Alpha(sorted ? kZemAccent : kZemTextFaint, 0.45f)
                                                      : Palette(res, sorted ? kZemBrushAccent : kZemBrushTextFaint);
    const float right = std::max(x + cw - ZemScaleF(8) - (sorted ? ZemScaleF(14) : 0), x + ZemScaleF(8));
    const ZemRect box{x + ZemScaleF(8), head.top, right, head.bottom};
    ZemDrawTextEllipsis(ZemTr(columns[i]->titleKey), &box, ZemFmtHeader, title);
    if (sorted && title) {
      const float c = x + cw - ZemScaleF(14), u = ZemScaleF(1);
      const float rise = ascending ? 2.5f * u : -2.5f * u;
      ZemActiveOps->DrawLine(t, {c, cy + rise}, {c + 4 * u, cy - rise}, title, 1.6f, nullptr);
      ZemActiveOps->DrawLine(t, {c + 4 * u, cy - rise}, {c + 8 * u, cy + rise}, title, 1.6f, nullptr);
    }
  }
  if (moving && press.dragSource >= 0 && press.dragSource < n) {
    const int s = press.dragSource, d = press.dropTarget;
    if (d != s && d >= 0 && d < n)
      FillRound(t, ZemRect{xs[d] - ZemScaleF(4), head.top + ZemScaleF(4), xs[d] - ZemScaleF(1), head.bottom - ZemScaleF(4)},
                ZemScaleF(1.5f), Palette(res, kZemBrushAccent));
    const float gx = xs[s] + (press.dragX - press.dragStartX);
    const ZemRect ghost{gx, head.top, gx + ws[s], head.bottom};
    FillRound(t, ghost, ZemScaleF(6), Alpha(kZemBg1, 0.7f));
    if (ZemBrush* edge = Alpha(kZemBorderStrong, 0.7f)) {
      const ZemRoundRect rr{ghost, ZemScaleF(6), ZemScaleF(6)};
      ZemActiveOps->DrawRoundRect(t, &rr, edge, 1, nullptr);
    }
    const ZemRect box{gx + ZemScaleF(8), head.top, std::max(gx + ws[s] - ZemScaleF(8), gx + ZemScaleF(8)), head.bottom};
    ZemDrawTextEllipsis(ZemTr(columns[s]->titleKey), &box, ZemFmtHeader, Alpha(kZemTextFaint, 0.7f));
  }
  ZemActiveOps->PopClip(t);
}

bool Selected(int32_t row, bool snapshot) { return snapshot ? ZemSnapshotIsSelected(row) : ZemIsSelectedRow(row); }

ZemRowDetails* Details(int32_t row, bool snapshot) {
  return snapshot ? ZemGetRowDetailsFor(row, ZemSnapshotFileId(row)) : ZemGetRowDetails(row);
}

// The icon views: cells of icon and caption on a grid.
void PaintIconGrid(ZemRenderTarget* t, const ZemWindowDeviceResources* res, ZemSearchWindow* w) {
  const int32_t count = ZemListRowCount();
  if (count < 1) {
    ZemListEmptyState();
    return;
  }
  const ZemListRects rects = ZemListLayoutRects();
  const int view = ViewOf(w);
  const ZemViewMetrics m = ZemViewMetricsOf(view);
  const int32_t columns = std::max(ZemIconColumns(), 1);
  const float cellW = ZemScaleF(static_cast<float>(m.iconCell));
  const double rowH = ZemRowHeight();
  if (!(rowH > 0)) return;
  const double offset = w->listView.verticalOffset;
  const int64_t iconRows = (static_cast<int64_t>(count) + columns - 1) / columns;
  const int64_t firstLine = std::clamp<int64_t>(static_cast<int64_t>(std::floor(offset / rowH)), 0, iconRows - 1);
  const int64_t lastLine =
      std::clamp<int64_t>(static_cast<int64_t>(std::floor((offset + ZemListVisibleHeight()) / rowH)), 0, iconRows - 1);
  g_first = static_cast<int>(firstLine * columns);
  g_last = static_cast<int>(std::min<int64_t>(count - 1, (lastLine + 1) * columns - 1));
  w->shared->firstVisibleRow.store(g_first);
  w->shared->lastVisibleRow.store(g_last);
  const float box = ZemScaleF(view == kZemViewLarge ? 80.0f : 56.0f);
  const float icon = ZemScaleF(static_cast<float>(m.displayedIcon));
  const int32_t requested = static_cast<int32_t>(std::lround(m.requestedIcon * ZemScaleFactor()));
  const ZemRect rowsRect = ZemListRowsRect();
  const bool snapshot = ZemSnapshotActive();
  const int32_t renamed = zem::list_up::RenameRow();
  const float radius = ZemScaleF(10);
  ZemActiveOps->PushClip(t, &rowsRect, 0);
  for (int64_t line = firstLine; line <= lastLine; ++line) {
    for (int32_t j = 0; j < columns; ++j) {
      const int64_t index = line * columns + j;
      if (index >= count) break;
      const int32_t i = static_cast<int32_t>(index);
      const float left = rects.list.left + ZemScaleF(12) + j * cellW;
      const float top = static_cast<float>(line * rowH + rects.list.top - offset);
      const ZemRect cell{left, top, left + cellW, top + static_cast<float>(rowH)};
      if (Selected(i, snapshot)) {
        FillRound(t, cell, radius, Palette(res, kZemBrushAccentSoft));
        if (ZemBrush* a = Palette(res, kZemBrushAccent)) {
          const ZemRoundRect rr{cell, radius, radius};
          ZemActiveOps->DrawRoundRect(t, &rr, a, 1, nullptr);
        }
      } else {
        const float h = ZemRowHoverStrength(i);
        if (h > 0) FillRound(t, cell, radius, Alpha(kZemRowHover, h));
      }
      ZemRowDetails* d = Details(i, snapshot);
      if (d) {
        if (ZemImageRef* bitmap = ZemRowIcon(i, d->fileId, requested, "grid")) {
          const float bx = left + (cellW - box) / 2, by = top + ZemScaleF(10);
          const ZemRect dest{bx + (box - icon) / 2, by + (box - icon) / 2, bx + (box + icon) / 2, by + (box + icon) / 2};
          ZemActiveOps->DrawBitmap(t, bitmap, &dest, 1, 2, nullptr);
          ZemBitmapRelease(bitmap);
        }
        if (renamed != i)
          ZemDrawIconCaption(d->name, ZemRect{left + ZemScaleF(6), top + ZemScaleF(10) + box + ZemScaleF(6),
                                              cell.right - ZemScaleF(6), cell.bottom - ZemScaleF(4)});
      }
      if (zem::list_up::IsCutRow(i)) FillRound(t, cell, radius, Alpha(kZemBg1, 0.55f));
    }
  }
  ZemActiveOps->PopClip(t);
}

}  // namespace

void ZemListPaintedRange(int* first, int* last) {
  *first = g_first;
  *last = g_last;
}

ZemRect ZemListRowsRect() {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  const ZemListRects r = ZemListLayoutRects();
  ZemRect out{r.list.left, r.list.top, r.list.right, r.list.bottom};
  if (!w) return out;
  if (ZemListNeedsVScroll()) out.right = r.vScroll.left;
  if (RowViews(ViewOf(w)) && ZemColumnsWidth(true) > r.list.right - r.list.left) out.bottom -= ZemScaleF(11);
  return out;
}

bool ZemListVThumb(float* thumbTop, float* thumbLength, double* maxScroll) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemListViewState* s = ZemListState();
  if (!w || !s || !ZemListNeedsVScroll()) return false;
  const ZemListRects r = ZemListLayoutRects();
  const double content = ZemListMaxScroll() + ZemListVisibleHeight();
  *maxScroll = ZemListMaxScroll();
  if (!(*maxScroll > 0) || !(content > 0)) return false;
  const float track = r.vScroll.bottom - r.vScroll.top;
  *thumbLength = std::max(ZemScaleF(24), static_cast<float>(ZemListVisibleHeight() / content * track));
  *thumbTop = r.vScroll.top + (track - *thumbLength) * static_cast<float>(s->verticalOffset / *maxScroll);
  return true;
}

void ZemPaintListOverlays() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemDrawWindow dw;
  if (!w || !ZemActiveOps || !ZemCurrentDrawWindow(&dw) || !dw.resources->drawingSurface) return;
  ZemRenderTarget* t = dw.resources->drawingSurface;
  const ZemWindowDeviceResources* res = dw.resources;
  const ZemListViewState& s = w->listView;
  const ZemListRects rects = ZemListLayoutRects();
  float top = 0, length = 0;
  double maxScroll = 0;
  if (ZemListVThumb(&top, &length, &maxScroll)) {
    const bool hot = s.vbarPressed || s.hoveredBarPart == 1;
    FillRound(t, ZemRect{rects.vScroll.right - ZemScaleF(8), top, rects.vScroll.right, top + length}, ZemScaleF(4),
              Palette(res, hot ? kZemBrushTextFaint : kZemBrushBorderStrong));
  }
  float left = 0;
  double overflow = 0;
  ZemRect track{0, 0, 0, 0};
  if (RowViews(ViewOf(w)) && ZemListHThumb(&left, &length, &overflow, &track)) {
    const bool hot = s.hbarPressed || s.hoveredBarPart == 2;
    FillRound(t, ZemRect{left, track.top, left + length, track.bottom}, ZemScaleF(4),
              Palette(res, hot ? kZemBrushTextFaint : kZemBrushBorderStrong));
  }
  if (s.boxArmed && s.boxMoved) {
    const ZemRect rows = ZemListRowsRect();
    const ZemRect box{std::max(s.boxRect[0], rows.left), std::max(s.boxRect[1], rows.top),
                      std::min(s.boxRect[2], rows.right), std::min(s.boxRect[3], rows.bottom)};
    if (box.right > box.left && box.bottom > box.top) {
      ZemColor fill = ZemCurrentPalette[kZemAccentSoft];
      fill.a = std::clamp(2 * fill.a, 0.3f, 0.55f);
      FillRound(t, box, ZemScaleF(2), ZemBrushForColor(fill));
      if (ZemBrush* a = Palette(res, kZemBrushAccent)) {
        const ZemRoundRect rr{box, ZemScaleF(2), ZemScaleF(2)};
        ZemActiveOps->DrawRoundRect(t, &rr, a, 1, nullptr);
      }
    }
  }
}

int ZemNameColumnIndex(const std::vector<ZemColumnDef*>& columns) {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i]->fieldKey == "文件名") return static_cast<int>(i);
  return 0;
}

namespace {

void PaintList() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemListViewState* s = ZemListState();
  if (!w || !s || !ZemFramePaintBegin()) return;
  ZemDrawWindow dw;
  const ZemListRects rects = ZemListLayoutRects();
  const ZemRect area{rects.list.left, rects.header.bottom > rects.header.top ? rects.header.top : rects.list.top,
                     rects.list.right, rects.list.bottom};
  if (!ZemActiveOps || !ZemCurrentDrawWindow(&dw) || !dw.resources->drawingSurface) {
    ZemFramePaintEnd(ZemRect{0, 0, 0, 0});
    return;
  }
  ZemRenderTarget* t = dw.resources->drawingSurface;
  const ZemWindowDeviceResources* res = dw.resources;
  // No ground of its own: the window's background, painted first in every
  // frame, shows through (a fill here cost a whole list area per frame).
  g_first = g_last = -1;
  const int view = ViewOf(w);
  if (view >= kZemViewMedium) {
    PaintIconGrid(t, res, w);
    if (ZemListRowCount() >= 1) {
      ZemPaintListOverlays();
      zem::list_up::RenameBoxPaint();
    }
    ZemFramePaintEnd(area);
    return;
  }
  const bool listSet = RowViews(view);
  const std::vector<ZemColumnDef*> columns = ZemVisibleColumns(listSet);
  std::vector<float> xs, ws;
  ZemColumnLayout(rects.list.right, listSet, &xs, &ws);
  const bool header = rects.header.bottom > rects.header.top;
  if (header) PaintHeader(t, res, w, rects.header, rects.list, columns, xs, ws);
  const int32_t rows = ZemListRowCount();
  if (rows < 1) {
    ZemListEmptyState();
    ZemFramePaintEnd(area);
    return;
  }
  if (columns.empty()) {
    ZemFramePaintEnd(area);
    return;
  }
  // The visible band.
  const double rowH = ZemRowHeight();
  const double offset = s->verticalOffset;
  const double visible = ZemListVisibleHeight();
  int32_t first = rowH > 0 && offset >= 0 ? static_cast<int32_t>(std::floor(offset / rowH)) : -1;
  int32_t last = rowH > 0 ? static_cast<int32_t>(std::floor((offset + visible) / rowH)) : -1;
  if (first < 0 || first >= rows) first = offset <= ZemListMaxScroll() ? 0 : rows - 1;
  if (last < 0 || last >= rows) last = rows - 1;
  if (first > last) first = last;
  g_first = first;
  g_last = last;
  w->shared->firstVisibleRow.store(first);
  w->shared->lastVisibleRow.store(last);
  const float left = xs.front() - ZemScaleF(8), right = xs.back() + ws.back() + ZemScaleF(8);
  const float radius = ZemScaleF(view == kZemViewDense ? 5.0f : 9.0f);
  const float inset = ZemScaleF(view == kZemViewDense ? 4.0f : 7.0f);
  const ZemRect rowsRect = ZemListRowsRect();
  const size_t nameColumn = static_cast<size_t>(ZemNameColumnIndex(columns));
  const float displayedIcon = ZemScaleF(static_cast<float>(ZemViewMetricsOf(view).displayedIcon));
  ZemActiveOps->PushClip(t, &rowsRect, 0);
  const bool snapshot = ZemSnapshotActive();
  const bool content = ZemIsContentSearch();
  int pending = 0;
  for (int32_t r = first; r <= last; ++r) {
    ZemRowDetails* d = Details(r, snapshot);
    const float top = static_cast<float>(r * rowH + rects.list.top - offset);
    const float bottom = top + static_cast<float>(rowH) - ZemScaleF(2);
    const ZemRect row{left, top, right, bottom};
    if (!Selected(r, snapshot)) {
      const float h = ZemRowHoverStrength(r);
      if (h > 0) FillRound(t, row, radius, Alpha(kZemRowHover, h));
    } else {
      if (ZemBrush* g = res->fadeGradient) {
        ZemActiveOps->SetLinearStart(g, {left, top});
        ZemActiveOps->SetLinearEnd(g, {right, top});
        FillRound(t, row, radius, g);
      }
      if (ZemBrush* a = Palette(res, kZemBrushAccent)) {
        const ZemRoundRect rr{row, radius, radius};
        ZemActiveOps->DrawRoundRect(t, &rr, a, 1, nullptr);
      }
      if (ZemBrush* bar = res->verticalAccentGradient) {
        ZemActiveOps->SetLinearStart(bar, {0, top + inset});
        ZemActiveOps->SetLinearEnd(bar, {0, bottom - inset});
        FillRound(t, ZemRect{left, top + inset, left + ZemScaleF(3), bottom - inset}, ZemScaleF(1.5f), bar);
      }
    }
    if (!d) {
      ++pending;
      continue;
    }
    const float contentBottom = content ? bottom - ZemScaleF(22) : bottom;
    for (size_t i = 0; i < columns.size(); ++i) {
      const ZemRect cell{xs[i], top, xs[i] + ws[i], contentBottom};
      if (cell.right <= cell.left) continue;
      if (ZemPaintCell(columns[i]->fieldKey, cell, *d, r, listSet)) continue;
      const ZemRect inner{cell.left + ZemScaleF(8), top, cell.right - ZemScaleF(8), contentBottom};
      if (inner.right > inner.left)
        ZemDrawTextEllipsis(ZemCellText(columns[i]->fieldKey, *d), &inner, ZemFmtText, Palette(res, kZemBrushTextDim));
    }
    if (content && !d->snippetRuns.empty())
      ZemPaintSnippetLine(ZemRect{left, contentBottom, right, bottom}, xs.front() + displayedIcon + ZemScaleF(11), *d);
    // Drive rows: the used-space bar under the name, or across the row.
    if (d->isDriveRoot && w->driveProgressBar > 0) {
      float barLeft = rects.list.left, barRight = rowsRect.right;
      if (w->driveProgressBar != 2) {
        barLeft = xs[nameColumn] + displayedIcon + ZemScaleF(listSet ? 8.0f : 11.0f);
        barRight = xs[nameColumn] + ws[nameColumn];
      }
      ZemDrawUsageBar(ZemRect{left, top, right, contentBottom}, barLeft, barRight, *d, listSet);
    }
    if (zem::list_up::IsCutRow(r)) FillRound(t, row, radius, Alpha(kZemBg1, 0.55f));
  }
  ZemActiveOps->PopClip(t);
  // Rows without details get one more paint when their number changes.
  if (pending == 0) {
    g_pending = -1;
  } else if (pending != g_pending) {
    g_pending = pending;
    if (w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
  }
  ZemPaintListOverlays();
  zem::list_up::RenameBoxPaint();
  ZemFramePaintEnd(area);
}

}  // namespace

void ZemListPaint() {
  const bool timing = ZemDebugLogEnabled();
  if (timing) ZemRowDataTimesTake();
  ZemRowIconsFrameBegin();
  PaintList();
  ZemRowIconsFrameEnd();
  if (!timing) return;
  const ZemRowDataTimes t = ZemRowDataTimesTake();
  ZemDebugLog("list-rows %d..%d details %d %.2f ms icons %d %.2f ms fetch %.2f ms pending %d", g_first, g_last,
              t.details, t.detailsMs, t.icons, t.iconsMs, t.iconFetchMs, t.pendingIcons);
}
