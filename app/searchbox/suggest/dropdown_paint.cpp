// The dropdown's geometry and painting, the thumb and matched-text drawing.
#include <algorithm>
#include <cwctype>

#include "app/searchbox/box/box_routes.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/modes/mode_dialog.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/base/scale.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"

namespace {

float Measure(const std::wstring& text, ZemTextFormat* format) {
  if (text.empty() || !format) return 0;
  return ZemMeasureTextWidth(text.c_str(), format);
}

ZemTextFormat* RowFormat() { return ZemFmtLabelMedium; }
ZemTextFormat* SmallFormat() { return ZemFmtSmall; }

// Compares wchar_t by wchar_t, so a match is exactly as long as its term and the term's size can
// serve as the length of the highlighted range.
bool SameIgnoringCase(wchar_t a, wchar_t b) { return a == b || std::towlower(a) == std::towlower(b); }

}  // namespace

// Builds a layout with coloured ranges when a term brush is given and at least one term occurs in
// the text. Otherwise, and when the layout can't be made or measured or is taller than rect,
// control falls through to the plain ellipsis drawing, so the highlight is lost but not the text.
void ZemDrawMatchedText(ZemRenderTarget* target, const std::wstring& text, const std::vector<std::wstring>& terms,
                        const ZemRect& rect, ZemTextFormat* format, ZemBrush* base, ZemBrush* term) {
  // 1.
  if (text.empty() || rect.right <= rect.left || rect.bottom <= rect.top || !target || !format || !ZemActiveOps) return;
  const ZemRenderOps& ops = *ZemActiveOps;
  // 2.
  std::vector<ZemTextRange> ranges;
  if (term) {
    for (const std::wstring& t : terms) {
      if (t.empty() || t.size() > text.size()) continue;
      // The break after a hit marks the first occurrence of a term and leaves later ones plain:
      // "bc" in "abcabc" gives the range {1, 2} and none at 4.
      for (size_t p = 0; p + t.size() <= text.size(); ++p) {
        size_t k = 0;
        while (k < t.size() && SameIgnoringCase(text[p + k], t[k])) ++k;
        if (k == t.size()) {
          ranges.push_back(ZemTextRange{static_cast<uint32_t>(p), static_cast<uint32_t>(t.size())});
          break;
        }
      }
    }
  }
  // 3.
  if (!ranges.empty()) {
    const float width = rect.right - rect.left, height = rect.bottom - rect.top;
    const uint32_t n = static_cast<uint32_t>(text.size());
    ZemTextLayout* layout = nullptr;
    float h = 0;
    // The first layout serves just to measure the text and is freed at once. The second gets the
    // measured height, so its origin can centre it: text 16 high in a row 26 high starts 5 below
    // the row's top. h stays 0 if measuring fails.
    if (ops.CreateTextLayout(text.c_str(), n, format, width, height, &layout) == 0 && layout) {
      ZemTextMetrics m{};
      if (ops.GetLayoutMetrics(layout, &m) == 0) h = m.height;
      ZemCachedLayoutFree(layout);
      layout = nullptr;
    }
    if (h > 0 && h <= height && ops.CreateTextLayout(text.c_str(), n, format, width, h, &layout) == 0 && layout) {
      ops.SetLayoutEllipsis(layout);
      for (const ZemTextRange& r : ranges) ops.SetRangeBrush(layout, term, r);
      const ZemPoint origin{rect.left, rect.top + (height - h) / 2};
      const ZemRect clip{rect.left, origin.y, rect.right, origin.y + h};
      ops.PushClip(target, &clip, 0);
      ZemDrawLayout(&origin, layout, base, 0);
      ops.PopClip(target);
      ZemCachedLayoutFree(layout);
      return;
    }
  }
  // 4.
  ZemDrawTextEllipsis(text, &rect, format, base);
}

// Reads the rowRects and listRect left by the last PaintList, so it describes the list as painted.
// Returns false, with the outputs untouched, when the list is closed, unpainted or shows all its
// rows. Any output pointer may be null.
bool ZemSuggestScrollbar(float* thumbTop, float* thumbHeight, int32_t* maxScroll) {
  ZemSuggestState* s = ZemSuggestCur();
  if (!s || !s->open) return false;
  const int32_t v = static_cast<int32_t>(s->rowRects.size()), n = static_cast<int32_t>(s->rows.size());
  const float listHeight = s->listRect.bottom - s->listRect.top;
  if (!(v > 0 && v < n) || listHeight <= 0) return false;
  const float pad = ZemScaleF(5);
  const int32_t max = n - v;
  const float track = listHeight - 2 * pad;
  // The thumb takes the visible share of the track, but not less than the minimum. At scale 1, 10
  // of 30 rows in a list 270 high give a track of 260 and a thumb of about 86.7.
  const float height = std::max(v * track / n, ZemScale(24));
  // max is at least 1 here because v < n. A track no longer than the thumb leaves no way to
  // travel, so the thumb then stays at the upper pad.
  const float top = s->listRect.top + pad + (track > height ? s->firstVisible * (track - height) / max : 0);
  if (thumbTop) *thumbTop = top;
  if (thumbHeight) *thumbHeight = height;
  if (maxScroll) *maxScroll = max;
  return true;
}

namespace {

void PaintList(ZemSearchWindow* w);

// The search-mode dialog lies above the dropdown.
void PaintModeDialog(ZemSearchWindow* w) {
  ZemDrawWindow dw;
  // FramePaintBegin stands last in the condition: once it has succeeded, nothing returns before
  // the matching FramePaintEnd.
  if (!ZemModeDlgIsOpen() || !ZemActiveOps || !ZemCurrentDrawWindow(&dw) || !dw.resources ||
      !dw.resources->drawingSurface || !zem::box_up::FramePaintBegin())
    return;
  ZemModeDlgPaint(dw.resources->drawingSurface, w->layout.clientWidth, w->layout.clientHeight);
  zem::box_up::FramePaintEnd(ZemRect{0, 0, w->layout.clientWidth, w->layout.clientHeight});
}

}  // namespace

void ZemSuggestPaint() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  PaintList(w);
  PaintModeDialog(w);
}

namespace {

void PaintList(ZemSearchWindow* w) {
  ZemSuggestState& s = ZemBoxOf(w).suggest;
  // Cleared ahead of the checks below, so that a list that is closed or finds no room keeps no
  // rectangles from an earlier paint.
  s.rowRects.clear();
  s.listRect = ZemRect{0, 0, 0, 0};
  ZemDrawWindow dw;
  if (!s.open || s.rows.empty() || !ZemActiveOps || !ZemCurrentDrawWindow(&dw) || !dw.resources) return;
  ZemRenderTarget* target = dw.resources->drawingSurface;
  if (!target) return;
  const ZemRenderOps& ops = *ZemActiveOps;
  ZemBrush* const* pal = dw.resources->paletteBrushes;
  const float u = ZemScaleF(1);
  // 1.
  const float rowH = ZemScaleF(26), padX = ZemScaleF(11), padY = ZemScaleF(5), minWidth = ZemScaleF(190);
  bool anyChecked = false;
  for (const ZemCandidate& c : s.rows) anyChecked = anyChecked || c.checked;
  // One checked row reserves the tick column for the whole list, which keeps the labels aligned.
  const float tick = anyChecked ? ZemScaleF(20) : 0;
  // 2.
  std::vector<float> hintWidths(s.rows.size(), 0);
  float widest = 0;
  for (size_t i = 0; i < s.rows.size(); ++i) {
    const ZemCandidate& c = s.rows[i];
    float width;
    if (c.kind == kZemCandNote) {
      width = 2 * padX + Measure(c.label, SmallFormat()) + 8 * u;
    } else {
      hintWidths[i] = c.hint.empty() ? 0 : std::min(Measure(c.hint, SmallFormat()), 280.0f);
      width = 2 * padX + tick + Measure(c.label, RowFormat()) + 16 * u + hintWidths[i] + (c.removable ? 26 * u : 0);
    }
    widest = std::max(widest, width);
  }
  const float clientW = w->layout.clientWidth, clientH = w->layout.clientHeight;
  // The client limit wins over minWidth: at scale 1 and a client width of 200, the minimum of 190
  // shrinks to 184. The outer max prevents a negative width in a tiny window.
  const float width = std::max(0.0f, std::min(std::max(minWidth, widest), clientW - 16));
  // 3.
  const ZemSearchBoxState& b = ZemBoxOf(w);
  const ZemRectF& text = w->layout.boxTextRect;
  float edge = text.right - text.left > 1 ? text.left : w->layout.searchBoxRect.left;
  const int32_t vc = s.valueListCapsule;
  if (vc >= 0 && vc != w->chain.editIndex && vc < static_cast<int32_t>(b.capsuleRects.size()))
    edge = b.capsuleRects[static_cast<size_t>(vc)].left;
  float left = std::max(4.0f, edge);
  // Shifts a list that would pass the right margin: edge 900 and width 190 in a client width of
  // 1000 give left 806, so the list ends at 996.
  if (left + width > clientW - 4) left = std::max(4.0f, clientW - 4 - width);
  // 4.
  const float top = w->layout.titleBarRect.bottom + 2;
  const float limit = w->layout.statusBarRect.top > 0 ? w->layout.statusBarRect.top : clientH;
  const int32_t n = static_cast<int32_t>(s.rows.size());
  // Counts whole rows: with limit 313, top 42 and rowH 26, 265 / 26 gives 10. With less than one
  // row, the rectangles cleared above stay empty.
  const int32_t v = std::min(n, static_cast<int32_t>((limit - top - 6) / rowH));
  if (v < 1) return;
  // 5.
  s.firstVisible = std::clamp(s.firstVisible, 0, n - v);
  s.listRect = ZemRect{left, top, left + width, top + 2 * padY + v * rowH};
  if (!zem::box_up::FramePaintBegin()) return;
  // 6.
  const ZemRoundRect outline{s.listRect, 9, 9};
  if (pal[kZemBrushPanel]) ops.FillRoundRect(target, &outline, pal[kZemBrushPanel]);
  if (pal[kZemBrushBorderStrong]) ops.DrawRoundRect(target, &outline, pal[kZemBrushBorderStrong], 1, nullptr);
  ZemBrush* err = dw.resources->errorBrush ? dw.resources->errorBrush : dw.resources->redBrush;
  // 7.
  for (int32_t i = 0; i < v; ++i) {
    // r is the index in rows, which selected, pressed and hintWidths use; i is the position on
    // screen and the index in rowRects.
    const int32_t r = s.firstVisible + i;
    const ZemCandidate& c = s.rows[static_cast<size_t>(r)];
    const ZemRect row{left + 3 * u, top + padY + i * rowH, s.listRect.right - 3 * u, top + padY + (i + 1) * rowH};
    // Recorded before titles and notes leave the loop body, so that entry i of rowRects belongs to
    // row firstVisible + i without gaps.
    s.rowRects.push_back(row);
    if (c.kind == kZemCandTitle || c.kind == kZemCandNote) {
      const ZemRect tr{row.left + padX, row.top, row.right - 6 * u, row.bottom};
      ZemDrawTextEllipsis(c.label, &tr, SmallFormat(), pal[kZemBrushTextFaint]);
      continue;
    }
    // a.
    if (r == s.selected && pal[kZemBrushRowHover]) {
      const ZemRoundRect hl{row, 6 * u, 6 * u};
      ops.FillRoundRect(target, &hl, pal[kZemBrushRowHover]);
    }
    const float cy = (row.top + row.bottom) / 2;
    // b.
    if (c.checked && pal[kZemBrushAccent]) {
      const float k = 3.4f * u, x = row.left + padX + tick / 2;
      ops.DrawLine(target, ZemPoint{x - k, cy}, ZemPoint{x - 0.2f * k, cy + 0.8f * k}, pal[kZemBrushAccent], 1.8f, nullptr);
      ops.DrawLine(target, ZemPoint{x - 0.2f * k, cy + 0.8f * k}, ZemPoint{x + 0.9f * k, cy - 0.7f * k},
                   pal[kZemBrushAccent], 1.8f, nullptr);
    }
    // c.
    const float hintW = hintWidths[static_cast<size_t>(r)];
    const float del = c.removable ? 26 * u : 0;
    const float hintSpace = c.hint.empty() ? 0 : hintW + 10 * u;
    const float lx = row.left + padX + tick;
    // The max keeps the rectangle from turning inside out in a narrow list; it is then empty and
    // ZemDrawMatchedText draws nothing.
    const ZemRect lr{lx, row.top, std::max(lx, row.right - 6 * u - (del + hintSpace)), row.bottom};
    ZemDrawMatchedText(target, c.label, c.terms, lr, RowFormat(), pal[kZemBrushAccent], pal[kZemBrushHl]);
    // d.
    if (!c.hint.empty()) {
      const float right = row.right - padX - (c.removable ? 26 : 0);
      const ZemRect hr{right - hintW, row.top, right, row.bottom};
      ZemDrawMatchedText(target, c.hint, c.terms, hr, SmallFormat(), pal[kZemBrushTextFaint], pal[kZemBrushHl]);
    }
    // e.
    if (c.removable) {
      const ZemRect d = ZemSuggestDeleteRect(row);
      const float x = (d.left + d.right) / 2, y = (d.top + d.bottom) / 2, h = 3.2f * u;
      ZemBrush* cross = pal[kZemBrushTextFaint];
      if (r == s.selected) cross = pal[kZemBrushText];
      // The later assignment wins: a pressed cross takes the error colour even on the selected
      // row.
      if (r == s.pressed && s.pressedDelete) cross = err;
      if (cross) {
        ops.DrawLine(target, ZemPoint{x - h, y - h}, ZemPoint{x + h, y + h}, cross, 1.2f * u, nullptr);
        ops.DrawLine(target, ZemPoint{x - h, y + h}, ZemPoint{x + h, y - h}, cross, 1.2f * u, nullptr);
      }
    }
  }
  // 8.
  float thumbTop = 0, thumbHeight = 0;
  int32_t maxScroll = 0;
  // Has to follow the row loop, because it takes the number of visible rows from rowRects.
  if (ZemSuggestScrollbar(&thumbTop, &thumbHeight, &maxScroll)) {
    ZemBrush* brush = s.overThumb || s.thumbDrag ? pal[kZemBrushTextFaint] : pal[kZemBrushBorderStrong];
    const ZemRoundRect thumb{ZemRect{s.listRect.right - 10, thumbTop, s.listRect.right - 2, thumbTop + thumbHeight}, 4,
                             4};
    if (brush) ops.FillRoundRect(target, &thumb, brush);
  }
  zem::box_up::FramePaintEnd(s.listRect);
}

}  // namespace
