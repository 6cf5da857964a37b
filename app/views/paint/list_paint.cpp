#include "app/views/paint/list_paint.h"

#include <algorithm>
#include <cmath>

#include "app/shell/localisation.h"
#include "app/shell/scale.h"
#include "app/shell/win32.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"
#include "app/views/frame/frame.h"
#include "app/views/neighbours.h"
#include "app/views/paint/cell_painters.h"
#include "app/views/paint/hover_trail.h"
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

void PaintHeader(ZemRenderTarget* t, const ZemWindowDeviceResources* res, const ZemSearchWindow* w,
                 const ZemRectF& head, const ZemRectF& list, const std::vector<ZemColumnDef*>& columns,
                 const std::vector<float>& xs, const std::vector<float>& ws) {
  Fill(t, ZemRect{list.left, head.bottom - 1, list.right, head.bottom}, Palette(res, kZemBrushBorder));
  const ZemRect clip{head.left, head.top, head.right, head.bottom};
  ZemActiveOps->PushClip(t, &clip, 0);
  std::string sortField;
  bool ascending = false;
  if (w->result) {
    if (const char* f = zem_result_GetSortField(w->result)) sortField = f;
    ascending = zem_result_GetSortway(w->result) != 0;
  }
  ZemBrush* divider = ZemBrushForColor(ZemColor{127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 0.14f});
  const float cy = (head.top + head.bottom) / 2;
  for (size_t i = 0; i < columns.size(); ++i) {
    const float x = xs[i], cw = ws[i];
    Fill(t, ZemRect{x + cw, head.top, x + cw + 1, head.bottom}, divider);
    const bool sorted = !sortField.empty() && sortField == columns[i]->fieldKey;
    ZemBrush* title = Palette(res, sorted ? kZemBrushAccent : kZemBrushTextFaint);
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
  if (RowViews(w->view) && ZemColumnsWidth(true) > r.list.right - r.list.left) out.bottom -= ZemScaleF(11);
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

void ZemListPaint() {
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
  // The list's ground (the frame's background shows through elsewhere).
  Fill(t, area, Palette(res, kZemBrushBg1));
  const int view = std::clamp(w->view, 0, 4);
  const bool listSet = RowViews(view);
  const std::vector<ZemColumnDef*> columns = ZemVisibleColumns(listSet);
  std::vector<float> xs, ws;
  ZemColumnLayout(rects.list.right, listSet, &xs, &ws);
  const bool header = rects.header.bottom > rects.header.top && view <= kZemViewDetails;
  if (header) PaintHeader(t, res, w, rects.header, rects.list, columns, xs, ws);
  const int32_t rows = ZemListRowCount();
  g_first = g_last = -1;
  if (rows < 1 || view > kZemViewDetails || columns.empty()) {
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
  ZemActiveOps->PushClip(t, &rowsRect, 0);
  const bool snapshot = ZemSnapshotActive();
  int pending = 0;
  for (int32_t r = first; r <= last; ++r) {
    ZemRowDetails* d = snapshot ? ZemGetRowDetailsFor(r, ZemSnapshotFileId(r)) : ZemGetRowDetails(r);
    const float top = static_cast<float>(r * rowH + rects.list.top - offset);
    const float bottom = top + static_cast<float>(rowH) - ZemScaleF(2);
    const ZemRect row{left, top, right, bottom};
    const bool selected = snapshot ? ZemSnapshotIsSelected(r) : ZemIsSelectedRow(r);
    if (!selected) {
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
    const bool content = ZemIsContentSearch() && view <= kZemViewDetails;
    const float contentBottom = content ? bottom - ZemScaleF(22) : bottom;
    for (size_t i = 0; i < columns.size(); ++i) {
      const ZemRect cell{xs[i], top, xs[i] + ws[i], contentBottom};
      if (cell.right <= cell.left) continue;
      if (ZemPaintCell(columns[i]->fieldKey, cell, *d, r, listSet)) continue;
      const ZemRect inner{cell.left + ZemScaleF(8), top, cell.right - ZemScaleF(8), contentBottom};
      if (inner.right > inner.left)
        ZemDrawTextEllipsis(ZemCellText(columns[i]->fieldKey, *d), &inner, ZemFmtText, Palette(res, kZemBrushTextDim));
    }
    // Drive rows: the used-space bar under the name, or across the row.
    if (d->isDriveRoot && w->driveProgressBar > 0) {
      float barLeft = rects.list.left, barRight = rowsRect.right;
      if (w->driveProgressBar != 2) {
        size_t n = 0;
        for (size_t i = 0; i < columns.size(); ++i)
          if (columns[i]->fieldKey == "文件名") {
            n = i;
            break;
          }
        barLeft = xs[n] + ZemScaleF(static_cast<float>(ZemViewMetricsOf(view).displayedIcon)) +
                  ZemScaleF(listSet ? 8.0f : 11.0f);
        barRight = xs[n] + ws[n];
      }
      ZemDrawUsageBar(ZemRect{left, top, right, contentBottom}, barLeft, barRight, *d, listSet);
    }
  }
  ZemActiveOps->PopClip(t);
  // Rows without details get one more paint when their number changes.
  if (pending == 0) {
    g_pending = -1;
  } else if (pending != g_pending) {
    g_pending = pending;
    if (w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
  }
  float thumbTop = 0, thumbLength = 0;
  double maxScroll = 0;
  if (ZemListVThumb(&thumbTop, &thumbLength, &maxScroll))
    FillRound(t, ZemRect{rects.vScroll.right - ZemScaleF(8), thumbTop, rects.vScroll.right, thumbTop + thumbLength},
              ZemScaleF(4), Palette(res, kZemBrushBorderStrong));
  ZemFramePaintEnd(area);
}
