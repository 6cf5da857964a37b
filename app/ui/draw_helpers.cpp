// Text and widget helpers (no platform calls here).
#include "app/ui/draw_helpers.h"

#include <cmath>

#include "app/ui/render/device_resources.h"

namespace {

// The current window's target and context, or false.
bool Current(ZemDrawWindow* w) { return ZemCurrentDrawWindow(w) && ZemActiveOps && w->resources->drawingSurface; }

// The zoom is stored in tenths, so 15 gives 1.5. With no current window the factor is 1.0, so
// widgets keep their normal size instead of shrinking to nothing.
float ZoomFactor() {
  ZemDrawWindow w;
  return ZemCurrentDrawWindow(&w) ? w.zoomTenths / 10.0f : 1.0f;
}

// The result code is dropped because callers test the pointer instead. ZemActiveOps is used
// unchecked here, so a caller must have tested it first, directly or through Current. A layout
// that comes back has to be given up with ZemCachedLayoutFree.
ZemTextLayout* MakeLayout(const std::wstring& text, ZemTextFormat* format, float width, float height) {
  ZemTextLayout* l = nullptr;
  ZemActiveOps->CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), format, width, height, &l);
  return l;
}

}  // namespace

// The 10000-unit box keeps ordinary text on one line, so the metrics give its natural width. Under
// DirectWrite that width leaves out trailing spaces, so "ab " measures like "ab". Missing
// arguments, empty text and a failed layout all give 0.
float ZemMeasureTextWidth(const wchar_t* text, ZemTextFormat* format) {
  if (!text || !*text || !format || !ZemActiveOps) return 0;
  ZemTextLayout* l = MakeLayout(text, format, 10000, 100);
  if (!l) return 0;
  ZemTextMetrics m{};
  const float w = ZemActiveOps->GetLayoutMetrics(l, &m) >= 0 ? m.width : 0;
  ZemCachedLayoutFree(l);
  return w;
}

// The text is laid out in a box of the given width, where the format's own wrapping decides the
// number of lines. A measured height of 0 counts as a failure, so the caller gets fallback instead
// of a collapsed row.
float ZemMeasureTextHeight(const wchar_t* text, ZemTextFormat* format, float width, float fallback) {
  if (!text || !*text || !format || width <= 0 || !ZemActiveOps) return fallback;
  ZemTextLayout* l = MakeLayout(text, format, width, 10000);
  if (!l) return fallback;
  ZemTextMetrics m{};
  const bool ok = ZemActiveOps->GetLayoutMetrics(l, &m) >= 0 && m.height > 0;
  ZemCachedLayoutFree(l);
  return ok ? m.height : fallback;
}

// On true, out holds just the runs found. A failed hit test empties it, while a missing argument
// or back end leaves it as it was.
bool ZemHitTestRange(ZemTextLayout* layout, uint32_t start, uint32_t length, std::vector<ZemHitTestMetrics>* out) {
  if (!layout || !out || !ZemActiveOps) return false;
  ZemHitTestMetrics buf[8];
  uint32_t count = 0;
  if (ZemActiveOps->HitTestRange(layout, start, length, 0, 0, buf, 8, &count) >= 0) {
    out->assign(buf, buf + (count < 8 ? count : 8));
    return true;
  }
  // A failure that still reports more than 8 runs means the buffer was too small: with 12 runs,
  // out grows to 12 and the test is repeated. A failure with a count of 8 or less is a real one
  // and ends in the clear below.
  if (count > 8) {
    out->resize(count);
    uint32_t again = 0;
    if (ZemActiveOps->HitTestRange(layout, start, length, 0, 0, out->data(), count, &again) >= 0) {
      out->resize(again < count ? again : count);
      return true;
    }
  }
  out->clear();
  return false;
}

void ZemDrawText(const wchar_t* text, uint32_t length, ZemTextFormat* format, const ZemRect* rect, ZemBrush* brush,
                 uint32_t options) {
  ZemDrawWindow w;
  if (!Current(&w) || !text || !format || !rect) return;
  // The context path adds colour fonts and needs both a native context and the back end's hook. It
  // goes around ZemActiveOps, so the call timing table does not count text drawn this way.
  ZemHandle* ctx = w.resources->drawingContext;
  if (ctx && ctx->native && ZemActiveBackEndHooks.drawTextWithContext) {
    ZemActiveBackEndHooks.drawTextWithContext(ctx->native, text, length, format, rect, brush, options);
  } else {
    ZemActiveOps->DrawText(w.resources->drawingSurface, text, length, format, rect, brush, options, 0);
  }
}

void ZemDrawLayout(const ZemPoint* origin, ZemTextLayout* layout, ZemBrush* brush, uint32_t options) {
  ZemDrawWindow w;
  if (!Current(&w) || !origin || !layout) return;
  ZemHandle* ctx = w.resources->drawingContext;
  if (ctx && ctx->native && ZemActiveBackEndHooks.drawLayoutWithContext) {
    ZemActiveBackEndHooks.drawLayoutWithContext(ctx->native, *origin, layout, brush, options);
  } else {
    ZemActiveOps->DrawTextLayout(w.resources->drawingSurface, *origin, layout, brush, options);
  }
}

void ZemDrawTextEllipsis(const std::wstring& text, const ZemRect* rect, ZemTextFormat* format, ZemBrush* brush) {
  ZemDrawWindow w;
  if (text.empty() || !format || !rect || !Current(&w) || rect->right - rect->left <= 0) return;
  ZemTextLayout* l = MakeLayout(text, format, rect->right - rect->left, rect->bottom - rect->top);
  if (!l) return;
  // Both settings go on this private layout, so the caller's format is left unchanged. With
  // wrapping on, long text would move to a second line instead of running past the right edge and
  // being trimmed.
  ZemActiveOps->SetLayoutWrapping(l, kZemNoWrap);
  ZemActiveOps->SetLayoutEllipsis(l);
  const ZemPoint at{rect->left, rect->top};
  ZemDrawLayout(&at, l, brush, kZemTextClip);
  ZemCachedLayoutFree(l);
}

namespace {

// Joins the runs into one string so that spacing and trimming work across run borders, then
// recolours the highlighted ranges of a single layout.
void DrawHighlighted(const std::vector<ZemHighlightRun>& runs, float x, const ZemRect* rect, ZemTextFormat* format,
                     int32_t baseIndex) {
  std::wstring text;
  std::vector<ZemTextRange> ranges;
  for (const ZemHighlightRun& r : runs) {
    if (r.text.empty()) continue;
    // The range is recorded before the text is appended, so its start is the length so far: "ab"
    // followed by a highlighted "cd" gives start 2, length 2.
    if (r.highlighted) ranges.push_back({static_cast<uint32_t>(text.size()), static_cast<uint32_t>(r.text.size())});
    text += r.text;
  }
  ZemDrawWindow w;
  if (text.empty() || !format || !rect || x >= rect->right || !Current(&w)) return;
  // The index comes from the caller and is checked before it reaches the palette array.
  if (baseIndex < 0 || baseIndex >= kZemPaletteBrushCount) return;
  ZemBrush* base = w.resources->paletteBrushes[baseIndex];
  ZemBrush* hl = w.resources->paletteBrushes[kZemBrushHl];
  const float h = rect->bottom - rect->top, width = rect->right - x;
  if (!ranges.empty() && h > 0) {
    // The probe layout exists only to learn the text height c. When it cannot be measured, c stays
    // 0 and the plain drawing at the end is used.
    float c = 0;
    if (ZemTextLayout* probe = MakeLayout(text, format, width, h)) {
      ZemTextMetrics m{};
      if (ZemActiveOps->GetLayoutMetrics(probe, &m) >= 0) c = m.height;
      ZemCachedLayoutFree(probe);
    }
    if (c > 0) {
      // The second box is exactly as tall as the text, so a centred or bottom paragraph alignment
      // adds no offset of its own and the origin alone places the text.
      if (ZemTextLayout* l = MakeLayout(text, format, width, c)) {
        for (const ZemTextRange& r : ranges) ZemActiveOps->SetRangeBrush(l, hl, r);
        ZemActiveOps->SetLayoutWrapping(l, kZemNoWrap);
        ZemActiveOps->SetLayoutEllipsis(l);
        // A row 40 high with text 16 high starts the text 12 below the top. Text taller than the
        // row starts at the top, so its beginning stays visible.
        const ZemPoint at{x, h < c ? rect->top : rect->top + (h - c) / 2};
        ZemDrawLayout(&at, l, base, kZemTextClip);
        ZemCachedLayoutFree(l);
        return;
      }
    }
  }
  ZemDrawText(text.data(), static_cast<uint32_t>(text.size()), format, rect, base, kZemTextClip);
}

}  // namespace

void ZemDrawHighlightedText(const std::vector<ZemHighlightRun>& runs, float x, const ZemRect* rect,
                            ZemTextFormat* format, int32_t paletteBrushIndex) {
  DrawHighlighted(runs, x, rect, format, paletteBrushIndex);
}

void ZemDrawHighlightedText2(const std::vector<ZemHighlightRun>& runs, float x, const ZemRect* rect,
                             ZemTextFormat* format) {
  DrawHighlighted(runs, x, rect, format, kZemBrushSnippet);
}

void ZemDrawSpinner(ZemPoint centre, float radius, float phase) {
  ZemDrawWindow w;
  if (!Current(&w)) return;
  ZemRenderTarget* t = w.resources->drawingSurface;
  ZemBrush* accent = w.resources->paletteBrushes[kZemBrushAccent];
  // The faint full ring takes the accent colour at a quarter opacity, or black when there is no
  // accent brush. In that case the moving arc is left out.
  ZemColor track = accent ? ZemActiveOps->GetBrushColor(accent) : ZemColor{0, 0, 0, 1};
  track.a = 0.25f;
  if (ZemBrush* b = ZemBrushForColor(track)) {
    const ZemEllipse e{centre, radius, radius};
    ZemActiveOps->DrawEllipse(t, &e, b, 1.6f, nullptr);
  }
  if (!accent) return;
  // The arc is approximated by 24 chords of about 0.067 radians each. As y grows downward, a
  // rising phase turns the arc clockwise.
  auto at = [&](float a) { return ZemPoint{centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius}; };
  for (int i = 1; i <= 24; ++i) {
    ZemActiveOps->DrawLine(t, at(phase + (i - 1) * 1.6f / 24), at(phase + i * 1.6f / 24), accent, 1.6f, nullptr);
  }
}

void ZemDrawCheckMark(ZemRenderTarget* target, const ZemCheckMarkSpec* s) {
  if (!target || !s || !s->brush || !ZemActiveOps) return;
  // With x 10, y 10, arm 4, rise 2 and drop 3 the mark runs from (6, 8) down to (10, 13) and up to
  // (14, 8).
  const ZemPoint a{s->x - s->arm, s->y - s->rise}, b{s->x, s->y + s->drop}, c{s->x + s->arm, s->y - s->rise};
  ZemActiveOps->DrawLine(target, a, b, s->brush, s->strokeWidth, s->stroke);
  ZemActiveOps->DrawLine(target, b, c, s->brush, s->strokeWidth, s->stroke);
}

void ZemDrawToggle(ZemRenderTarget* target, float scale, const ZemRect* r, const ZemToggleBrushes* brushes, bool on,
                   bool focused) {
  if (!target || !r || !brushes || !ZemActiveOps || r->left >= r->right || r->top >= r->bottom) return;
  // d is the gap between knob and track, 3 units at normal zoom and scale. A track 20 high then
  // gets a knob of radius 7, its centre 10 in from the left or right end.
  const float h = r->bottom - r->top, d = ZoomFactor() * scale * 3;
  const ZemRoundRect track{*r, h / 2, h / 2};
  ZemActiveOps->FillRoundRect(target, &track, on ? brushes->onTrack : brushes->offTrack);
  const float k = (h - 2 * d) / 2;
  const ZemEllipse knob{{on ? r->right - d - k : r->left + d + k, (r->top + r->bottom) / 2}, k, k};
  ZemActiveOps->FillEllipse(target, &knob, brushes->knob);
  if (focused && brushes->focusRing) {
    // The ring lies d outside the track, and its radius grows by d as well, so the two rounded
    // ends stay concentric: 13 around a track 20 high.
    const ZemRoundRect ring{{r->left - d, r->top - d, r->right + d, r->bottom + d}, (2 * d + h) / 2, (2 * d + h) / 2};
    ZemActiveOps->DrawRoundRect(target, &ring, brushes->focusRing, 1, nullptr);
  }
}

void ZemDrawCheckbox(ZemRenderTarget* target, float scale, const ZemRect* r, const ZemCheckboxBrushes* brushes,
                     bool checked, bool focused) {
  if (!target || !r || !brushes || !ZemActiveOps || r->left >= r->right || r->top >= r->bottom) return;
  const float z = ZoomFactor() * scale, q = z * 4;
  const ZemRoundRect box{*r, q, q};
  ZemActiveOps->FillRoundRect(target, &box, checked ? brushes->checked : brushes->uncheckedFill);
  ZemActiveOps->DrawRoundRect(target, &box, checked ? brushes->checked : brushes->uncheckedBorder, 1, nullptr);
  if (checked && brushes->mark) {
    // The mark is sized from zoom and scale, not from the box. At 1.0 a is 3.6, so the points lie
    // at (-3.6, 0), (-0.72, 2.88) and (3.24, -2.52) from the box centre.
    const float cx = (r->left + r->right) / 2, cy = (r->top + r->bottom) / 2, a = z * 3.6f;
    const ZemPoint p0{cx - a, cy}, p1{cx - 0.2f * a, cy + 0.8f * a}, p2{cx + 0.9f * a, cy - 0.7f * a};
    ZemActiveOps->DrawLine(target, p0, p1, brushes->mark, 1.8f, nullptr);
    ZemActiveOps->DrawLine(target, p1, p2, brushes->mark, 1.8f, nullptr);
  }
  if (focused && brushes->focusRing) {
    const float o = z * 3;
    const ZemRoundRect ring{{r->left - o, r->top - o, r->right + o, r->bottom + o}, o + q, o + q};
    ZemActiveOps->DrawRoundRect(target, &ring, brushes->focusRing, 1, nullptr);
  }
}
