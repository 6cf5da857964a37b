// Capsule strip layout and painting. Lengths are 96-DPI lengths times the
// window unit; pills are snapped outwards to whole pixels only when drawn.
#include "app/searchbox/box/box_routes.h"
#include "app/searchbox/layout/capsule_strip.h"

#include "app/searchbox/layout/box_mouse.h"

#include <algorithm>
#include <cmath>

#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/searchbox.h"
#include "app/base/localisation.h"
#include "app/base/scale.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"

namespace {

// Lays out the capsule chain as pill rectangles and draws them. The layout stores its rectangles
// in the box state and narrows the window layout's text rectangle to the room left beside the
// strip; painting and hit tests then read those stored rectangles, so a change of chain, scale,
// hover, cursor or edited value needs a new layout before the next paint. Layout and paint ask the
// same helpers which parts a pill shows and which text it displays, which keeps the reserved
// widths and the drawn content in step.
long long g_measures = 0;

ZemRectF R(float l, float t, float r, float b) { return ZemRectF{l, t, r, b}; }
ZemRect ToUi(const ZemRectF& r) { return ZemRect{r.left, r.top, r.right, r.bottom}; }

// Gives 0 for empty text, a missing format or no drawing interface, and also for a non-finite or
// negative measurement, so the sums in the layout stay finite.
float Width(const std::wstring& text, ZemTextFormat* f) {
  if (text.empty() || !f || !ZemActiveOps) return 0;
  float w = ZemMeasureTextWidth(text.c_str(), f);
  return std::isfinite(w) && w > 0 ? w : 0;
}

// Moves a rectangle left by dx. A cleared one is left at zero, so an absent caret bar or edited
// value does not pick up coordinates from the scroll.
void Shift(ZemRectF* r, float dx) {
  if (r->Empty() && r->left == 0 && r->right == 0) return;
  r->left -= dx;
  r->right -= dx;
}

}  // namespace

long long ZemCapsuleMeasureCount() { return g_measures; }

// A pill shows its buttons while it is edited, hovered, or directly right of the caret. The result
// changes the pill's width, so a hover change moves the pills after it. A cursor equal to the
// chain size stands behind the last capsule and matches none.
bool ZemCapsuleShowsParts(int32_t i) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || i < 0 || i >= static_cast<int32_t>(ZemBoxChain(w).size())) return false;
  const ZemSearchBoxState& b = ZemBoxOf(w);
  return w->chain.editIndex == i || b.hoverCapsule == i ||
         (w->chain.cursor < static_cast<int32_t>(ZemBoxChain(w).size()) && w->chain.cursor == i);
}

// The first test also proves that the window exists and the index is in range, which the chain
// access below relies on.
bool ZemCapsuleShowsArrow(int32_t i) {
  if (!ZemCapsuleShowsParts(i)) return false;
  const ZemCapsule& c = ZemBoxChain(ZemSearchWindow::Cur())[static_cast<size_t>(i)];
  return c.modeIds.size() >= 2 || (c.dim != 0 && ZemDimHasPresets(c.dim));
}

// A square of 14 units, 8 in from the right edge and centred vertically. At unit 1 a pill from (0,
// 0) to (100, 20) gives 78 to 92 across and 3 to 17 down.
ZemRectF ZemCapsuleCloseRect(const ZemRectF& r) {
  const float u = ZemScaleF(1), c = (r.top + r.bottom) / 2;
  return R(r.right - 8 * u - 14 * u, c - 7 * u, r.right - 8 * u, c + 7 * u);
}

// Sits 2 units left of the delete part and is 11 wide. For a pill ending at 100 the delete part
// starts at 78, so the arrow spans 65 to 76.
ZemRectF ZemCapsuleArrowRect(const ZemRectF& r) {
  const float u = ZemScaleF(1), c = (r.top + r.bottom) / 2;
  const float d = ZemCapsuleCloseRect(r).left;
  return R(d - 2 * u - 11 * u, c - 7 * u, d - 2 * u, c + 7 * u);
}

void ZemCapsuleMeasure(ZemCapsule* c, const std::wstring& display, const std::wstring& label) {
  std::wstring key = display;
  key += L'\x01';
  // The scale goes into the key in thousandths, so 1.25 adds 1250 and a zoom or DPI change forces
  // a new measurement.
  key += std::to_wstring(static_cast<long long>(std::trunc(ZemScaleF(1) * 1000)));
  // A negative width counts as not measured, even when the key matches.
  if (key == c->layoutKey && c->labelWidth >= 0 && c->valueWidth >= 0) return;
  c->layoutKey = std::move(key);
  c->labelWidth = Width(label, ZemFmtCapsule);
  c->valueWidth = Width(display, ZemFmtCapsule);
  ++g_measures;
}

bool ZemCapsuleStripHit(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  const ZemRectF& s = ZemBoxOf(w).stripRect;
  if (s.Empty()) return false;
  return x >= s.left && x <= s.right && y >= s.top && y <= s.bottom;
}

bool ZemCapsuleCaretAllowed() { return !zem::box_up::RenameActive() && !ZemModeDlgIsOpen() && !zem::box_up::PluginPanelHasKeyboard(); }

// Needs a freshly computed boxTextRect: it takes that as the whole text area and overwrites it
// with the remainder at the end. A second run without ZemComputeWindowLayout in between would
// carve the strip out of the already narrowed rectangle. ZemLayoutWindow keeps this order.
void ZemCapsuleStripLayout() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemSearchBoxState& b = ZemBoxOf(w);
  ZemWindowLayout& lay = w->layout;
  // 1.
  b.capsuleRects.clear();
  // The old rectangles are cleared before the empty-chain return, so a chain that has just become
  // empty leaves nothing to hit or paint, and the words get the full text area.
  b.caretBar = ZemRectF();
  b.stripRect = ZemRectF();
  b.editedValueRect = ZemRectF();
  b.wordsRect = lay.boxTextRect;
  ZemModeTagsPrune();
  auto& chain = ZemBoxChain(w);
  const int32_t n = static_cast<int32_t>(chain.size());
  if (n == 0) return;
  // 2.
  const float u = ZemScaleF(1);
  const float g = 4 * u;
  const ZemRectF area = lay.boxTextRect;
  const float cy = (area.top + area.bottom) / 2, t = cy - 10 * u;
  const float T = std::max(0.0f, area.right - area.left);
  // The strip's widest extent. It leaves a 4-unit gap and a quarter of the area (at least 36
  // units) for the words, but does not fall below 24. With T = 400 at unit 1, S = 400 - 4 - 100 =
  // 296.
  const float S = std::max(24 * u, T - 4 * u - std::max(36 * u, T / 4));
  // The cap on one capsule's text, so that a long value cannot fill the strip: with S = 296 it is
  // 177.6.
  const float V = std::max(120 * u, 0.6f * S);
  const int32_t edited = w->chain.editIndex;
  const bool cursorActive = w->chain.cursor < n;
  // 3.
  std::vector<float> fixed(static_cast<size_t>(n)), text(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    ZemCapsule& c = chain[static_cast<size_t>(i)];
    const bool parts = ZemCapsuleShowsParts(i);
    // Each button's own width plus its 2-unit gap: 14 + 2 for the delete part, 11 + 2 for the
    // arrow.
    const float del = parts ? 16 * u : 0, arrow = parts && ZemCapsuleShowsArrow(i) ? 13 * u : 0;
    std::wstring label;
    const std::wstring display = ZemCapsuleDisplayText(c, parts, &label);
    ZemCapsuleMeasure(&c, display, label);
    // F is the part that text cannot shrink: 8 units of padding on both sides plus the buttons. N
    // is the text width wanted, M the least accepted.
    float F = 16 * u + arrow + del, N, M;
    if (i != edited) {
      N = c.valueWidth;
      // Keeps the label and 14 units of value readable, but asks for no more than the display
      // needs.
      M = std::min(c.labelWidth + 14 * u, c.valueWidth);
    } else {
      const std::wstring& value = b.edit.text;
      // The edited value is measured from the live text in the box's own format, with 6 units to
      // spare, so the pill grows during typing.
      float ew = std::max(28 * u, Width(value, ZemFmtSearchBox) + 6 * u);
      if (value.empty()) {
        const std::wstring key = ZemDimPlainExampleKey(c.dim);
        // An empty value still makes room for the example text of its dimension.
        if (!key.empty()) ew = std::max(ew, Width(ZemTr(key), ZemFmtSearchBox) + 8 * u);
      }
      // The gap between label and edited value; editedValueRect below adds the same 3 units to its
      // left edge.
      F += 3 * u;
      N = c.labelWidth + ew;
      M = c.labelWidth + 28 * u;
    }
    fixed[static_cast<size_t>(i)] = F;
    // The minimum wins over the cap. With V = 177.6, a display of 260 and a label of 100 give
    // 177.6, while a label of 200 gives 214.
    text[static_cast<size_t>(i)] = std::max(std::min(N, V), M);
  }
  // 4. The capsule that must stay visible.
  int32_t focus;
  if (edited >= 0 && edited < n) {
    focus = edited;
  } else if (ZemCapsuleBlockSelActive()) {
    const int32_t lastAtPress = ZemBoxDragLastIndex();
    if (lastAtPress >= 0) {
      // During a capsule drag the focus stays with the index taken at the press, so the strip does
      // not scroll along with the moving end of the block. The clamp covers a chain that has
      // become shorter.
      focus = std::min(lastAtPress, n - 1);
    } else {
      const int32_t lo = ZemCapsuleSelStart(), hi = ZemCapsuleSelEnd();
      // Follows the moving end of the block. hi is exclusive, so its last capsule is hi - 1.
      focus = ZemBlockEnd(w) == lo ? lo : hi - 1;
    }
  } else if (cursorActive) {
    focus = std::min(w->chain.cursor, n - 1);
  } else {
    focus = n - 1;
  }
  // 5.
  float x = area.left;
  std::vector<float> rights(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    if (cursorActive && w->chain.cursor == i) {
      // The caret bar takes up real room, so the pills to its right move by its width and one gap.
      b.caretBar = R(x, cy - 9 * u, x + 2 * u, cy + 9 * u);
      x += 2 * u + g;
    }
    const float F = fixed[static_cast<size_t>(i)], Wi = text[static_cast<size_t>(i)];
    b.capsuleRects.push_back(R(x, t, x + F + Wi, t + 20 * u));
    if (i == edited) {
      const ZemCapsule& c = chain[static_cast<size_t>(i)];
      const float left = x + 8 * u + c.labelWidth + 3 * u;
      b.editedValueRect = R(left, t + 2 * u, left + Wi - c.labelWidth, t + 18 * u);
    }
    rights[static_cast<size_t>(i)] = x + F + Wi - area.left;
    x += F + Wi + g;
  }
  // 6. Scroll the focus capsule into view.
  const float L = x - g - area.left;
  const float visible = std::min(L, S);
  if (L > S && focus >= 0 && focus < n) {
    // Puts the focus capsule's right edge on the strip's right edge. With S = 296 and three pills
    // of 150 with gaps of 4, the right edges are 150, 304 and 458: focus 0 shifts by 0, focus 1 by
    // 8 and focus 2 by 162.
    const float shift = std::clamp(rights[static_cast<size_t>(focus)] - S, 0.0f, L - S);
    if (shift > 0) {
      for (ZemRectF& r : b.capsuleRects) Shift(&r, shift);
      Shift(&b.caretBar, shift);
      Shift(&b.editedValueRect, shift);
    }
  }
  // 7.
  b.stripRect = R(area.left, t - 2 * u, area.left + visible, t + 22 * u);
  // The words start one gap after the strip. wordsRect keeps this area, because boxTextRect is
  // replaced by the value's rectangle while a capsule is edited.
  lay.boxTextRect.left = area.left + visible + g;
  b.wordsRect = lay.boxTextRect;
  // 8.
  if (edited >= 0 && edited < n && !b.editedValueRect.Empty()) lay.boxTextRect = b.editedValueRect;
}

namespace {

// Scales the brush colour's own alpha. The result can be null, so callers test it before drawing.
ZemBrush* Alpha(ZemBrush* base, float alpha) {
  if (!base || !ZemActiveOps) return nullptr;
  ZemColor c = ZemActiveOps->GetBrushColor(base);
  c.a *= alpha;
  return ZemBrushForColor(c);
}

}  // namespace

// Draws with the rectangles of the last layout and computes no positions of the strip itself.
// Nothing returns between PushClip and PopClip; an early exit added there would leave the clip on
// the target.
void ZemCapsuleStripPaint() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemDrawWindow dw;
  if (!w || !ZemActiveOps || !ZemCurrentDrawWindow(&dw) || !dw.resources) return;
  ZemRenderTarget* target = dw.resources->drawingSurface;
  ZemSearchBoxState& b = ZemBoxOf(w);
  auto& chain = ZemBoxChain(w);
  if (chain.empty() || !target || b.stripRect.Empty()) return;
  const ZemRenderOps& ops = *ZemActiveOps;
  ZemBrush* const* pal = dw.resources->paletteBrushes;
  ZemBrush *accent = pal[kZemBrushAccent], *soft = pal[kZemBrushAccentSoft], *textBrush = pal[kZemBrushText];
  ZemBrush* err = dw.resources->errorBrush ? dw.resources->errorBrush : dw.resources->redBrush;
  const float u = ZemScaleF(1);
  const ZemRect clip = ToUi(b.stripRect);
  ops.PushClip(target, &clip, 0);
  const bool all = ZemBoxAllSelected();
  const bool block = ZemCapsuleBlockSelActive();
  const int32_t lo = ZemCapsuleSelStart(), hi = ZemCapsuleSelEnd();
  // The chain may have changed since the last layout; the smaller count keeps both index accesses
  // in range.
  const size_t count = std::min(chain.size(), b.capsuleRects.size());
  for (size_t k = 0; k < count; ++k) {
    const int32_t i = static_cast<int32_t>(k);
    const ZemCapsule& c = chain[k];
    const ZemRectF& fr = b.capsuleRects[k];
    // 1.
    const ZemRect r{std::floor(fr.left), std::floor(fr.top), std::ceil(fr.right), std::ceil(fr.bottom)};
    const bool parts = ZemCapsuleShowsParts(i), arrow = parts && ZemCapsuleShowsArrow(i);
    const float cy = (r.top + r.bottom) / 2;
    // 2.
    const ZemRoundRect pill{r, 10 * u, 10 * u};
    if (soft) ops.FillRoundRect(target, &pill, soft);
    // Translucent and drawn over the soft fill but before the text, so a selected pill stays
    // readable.
    if (all || (block && i >= lo && i < hi))
      if (ZemBrush* sel = ZemBrushForColor(ZemColor{0.22f, 0.48f, 0.95f, 0.45f})) ops.FillRoundRect(target, &pill, sel);
    // 3.
    const ZemRoundRect outline{ZemRect{r.left + 0.5f * u, r.top + 0.5f * u, r.right - 0.5f * u, r.bottom - 0.5f * u},
                               10 * u, 10 * u};
    if (b.hoverCapsule == i && accent) ops.DrawRoundRect(target, &outline, accent, 1 * u, nullptr);
    // 4.
    const float tx = r.left + 8 * u;
    std::wstring label;
    const std::wstring display = ZemCapsuleDisplayText(c, parts, &label);
    if (i == w->chain.editIndex) {
      if (accent) ops.DrawRoundRect(target, &outline, accent, 1 * u, nullptr);
      const ZemRectF& v = b.editedValueRect;
      const ZemRoundRect under{ZemRect{v.left - 2 * u, v.top, v.right + 2 * u, v.bottom}, 4 * u, 4 * u};
      if (ZemBrush* a15 = Alpha(accent, 0.15f)) ops.FillRoundRect(target, &under, a15);
      const ZemRect lr{tx, r.top, v.left, r.bottom};
      // Only the label of an edited capsule is drawn here, up to the value's left edge; the
      // value's text is not painted by this function.
      if (!label.empty()) ZemDrawText(label.c_str(), static_cast<uint32_t>(label.size()), ZemFmtCapsule, &lr, accent, kZemTextClip);
    } else {
      // Text stops 2 units before the leftmost button: 8 + 14 + 2 = 24 with the delete part alone,
      // and 11 + 2 more, 37, with the arrow.
      const float end = r.right - (arrow ? 37 * u : parts ? 24 * u : 8 * u);
      // Splitting the display needs it to be longer than the label, otherwise nothing would be
      // left for the value; such texts are drawn whole in one colour.
      if (c.dim == 0 || label.empty() || display.size() <= label.size()) {
        const ZemRect area{tx, r.top, end, r.bottom};
        if (end > tx) ZemDrawTextEllipsis(display, &area, ZemFmtCapsule, accent);
      } else {
        const ZemRect lr{tx, r.top, std::min(end, tx + c.labelWidth + 1), r.bottom};
        ZemDrawText(label.c_str(), static_cast<uint32_t>(label.size()), ZemFmtCapsule, &lr, accent, kZemTextClip);
        const ZemRect vr{tx + c.labelWidth, r.top, end, r.bottom};
        ZemDrawTextEllipsis(display.substr(label.size()), &vr, ZemFmtCapsule, ZemCapsuleIsRed(c) ? err : textBrush);
      }
    }
    // 5.
    const ZemRectF close = ZemCapsuleCloseRect(ZemRectF{r.left, r.top, r.right, r.bottom});
    if (arrow) {
      const ZemRectF ar = ZemCapsuleArrowRect(ZemRectF{r.left, r.top, r.right, r.bottom});
      const float ax = (ar.left + ar.right) / 2;
      // Part numbers are those of the press handler: 2 is the list arrow, 3 the delete part.
      if (b.hoverCapsule == i && b.hoverPart == 2) {
        const ZemEllipse e{ZemPoint{ax, cy}, 7 * u, 7 * u};
        if (ZemBrush* shade = ZemBrushForColor(ZemColor{0, 0, 0, 0.14f})) ops.FillEllipse(target, &e, shade);
      }
      if (accent) {
        ops.DrawLine(target, ZemPoint{ax - 2.75f * u, cy - 1.4f * u}, ZemPoint{ax, cy + 1.4f * u}, accent, 1.24f * u, nullptr);
        ops.DrawLine(target, ZemPoint{ax, cy + 1.4f * u}, ZemPoint{ax + 2.75f * u, cy - 1.4f * u}, accent, 1.24f * u, nullptr);
      }
    }
    // 6.
    if (parts) {
      const float cx = (close.left + close.right) / 2, ccy = (close.top + close.bottom) / 2;
      ZemBrush* cross = Alpha(accent, 0.65f);
      if (b.hoverCapsule == i && b.hoverPart == 3) {
        const ZemEllipse e{ZemPoint{cx, ccy}, 7 * u, 7 * u};
        if (ZemBrush* ring = Alpha(err, 0.18f)) ops.FillEllipse(target, &e, ring);
        cross = err;
      }
      if (cross) {
        const float h = 2.5f * u;
        ops.DrawLine(target, ZemPoint{cx - h, ccy - h}, ZemPoint{cx + h, ccy + h}, cross, 1.1f * u, nullptr);
        ops.DrawLine(target, ZemPoint{cx - h, ccy + h}, ZemPoint{cx + h, ccy - h}, cross, 1.1f * u, nullptr);
      }
    }
  }
  const ZemEditBox& e = b.edit;
  // The bar shows only in the blink's on phase, with the box focused and no block selected. It is
  // drawn inside the clip, so a bar scrolled out of the strip stays hidden.
  if (ZemCapsuleCursorActive() && !block && !b.caretBar.Empty() && w->searchBoxFocused && e.caretState.phaseOn &&
      ZemCapsuleCaretAllowed() && accent) {
    const ZemRect bar = ToUi(b.caretBar);
    ops.FillRect(target, &bar, accent);
  }
  ops.PopClip(target);
}
