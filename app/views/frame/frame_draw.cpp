/*
 * Gives the frame painters a checked drawing context and thin shape and text helpers over
 * ZemActiveOps, and paints the window background. A painter calls ZemFrameDrawBegin first and
 * stops if it fails, since the shape helpers use the table and target without checking them again.
 * The paint bracket is separate process-wide state that lets a caller outside the shell's frame
 * open and close drawing.
 */
#include "app/views/frame/frame_draw.h"

#include "app/base/scale.h"
#include "app/ui/draw_helpers.h"
#include "app/views/frame/frame.h"

namespace {
ZemFramePaintBracket g_bracket;
}  // namespace

void ZemFrameSetPaintBracket(const ZemFramePaintBracket& bracket) { g_bracket = bracket; }

// Without a begin callback the answer is true, as the caller has already begun drawing.
bool ZemFramePaintBegin() { return !g_bracket.begin || g_bracket.begin(); }

void ZemFramePaintEnd(const ZemRect& area) {
  if (g_bracket.end) g_bracket.end(area);
}

bool ZemFrameDrawBegin(ZemFrameDraw* d) {
  ZemDrawWindow w;
  // The tests run left to right: w is read only after the call has filled it in. On failure d
  // stays unchanged.
  if (!ZemActiveOps || !ZemCurrentDrawWindow(&w) || !w.resources->drawingSurface) return false;
  d->target = w.resources->drawingSurface;
  d->res = w.resources;
  return true;
}

void ZemFrameLine(const ZemFrameDraw& d, float x1, float y1, float x2, float y2, ZemBrush* b, float width) {
  if (!b) return;
  ZemActiveOps->DrawLine(d.target, {x1, y1}, {x2, y2}, b, width, nullptr);
}

void ZemFrameFillRound(const ZemFrameDraw& d, const ZemRect& r, float radius, ZemBrush* b) {
  if (!b) return;
  const ZemRoundRect rr{r, radius, radius};
  ZemActiveOps->FillRoundRect(d.target, &rr, b);
}

void ZemFrameStrokeRound(const ZemFrameDraw& d, const ZemRect& r, float radius, ZemBrush* b, float width) {
  if (!b) return;
  const ZemRoundRect rr{r, radius, radius};
  ZemActiveOps->DrawRoundRect(d.target, &rr, b, width, nullptr);
}

void ZemFrameFill(const ZemFrameDraw& d, const ZemRect& r, ZemBrush* b) {
  if (!b) return;
  ZemActiveOps->FillRect(d.target, &r, b);
}

ZemBrush* ZemFrameAlphaBrush(int paletteIndex, float alpha) {
  // Works on a copy, so the palette entry keeps its own alpha.
  ZemColor c = ZemCurrentPalette[paletteIndex];
  c.a = alpha;
  return ZemBrushForColor(c);
}

float ZemU(float length) { return ZemScaleF(length); }

void ZemFrameText(const std::wstring& text, ZemTextFormat* f, const ZemRect& box, ZemBrush* b) {
  if (text.empty() || !f || !b) return;
  ZemDrawText(text.c_str(), static_cast<uint32_t>(text.size()), f, &box, b, 0);
}

// The window's background: bg1 falling to bg2, with the accent's glow at the
// top right. Painted first in every frame; the list has no ground of its own.
void ZemWindowBackgroundPaint() {
  ZemFrameDraw d;
  if (!ZemFrameDrawBegin(&d)) return;
  const ZemSize px = ZemActiveOps->GetPixelSize(d.target);
  const float W = static_cast<float>(px.width), H = static_cast<float>(px.height);
  // Lays a solid ground first, so the window is still covered if a gradient brush cannot be
  // created.
  ZemActiveOps->Clear(d.target, &ZemCurrentPalette[kZemBg1]);
  // The live brush's colour is preferred, with the palette entry as the fallback when there is no
  // brush.
  const ZemColor bg1 = d.Palette(kZemBrushBg1) ? ZemActiveOps->GetBrushColor(d.Palette(kZemBrushBg1)) : ZemCurrentPalette[kZemBg1];
  const ZemColor bg2 = d.Palette(kZemBrushBg2) ? ZemActiveOps->GetBrushColor(d.Palette(kZemBrushBg2)) : ZemCurrentPalette[kZemBg2];
  const ZemGradientStop fall[2] = {{0, bg1}, {1, bg2}};
  ZemBrush* g = nullptr;
  ZemActiveOps->CreateLinearBrush(d.target, {0, 0}, {0, H}, fall, 2, &g);
  if (g) {
    const ZemRect all{0, 0, W, H};
    ZemActiveOps->FillRect(d.target, &all, g);
    // This brush is made anew in each paint and belongs to this function, unlike the shared
    // palette brushes.
    ZemReleaseBrush(g);
  }
  const ZemGradientStop glow[2] = {{0, ZemCurrentPalette[kZemAccentSoft]}, {1, {0, 0, 0, 0}}};
  ZemBrush* r = nullptr;
  // The centre lies 80 above the top edge, so only the lower part of the glow shows. With W = 1000
  // it sits at x = 880, and the fill below covers x from 400 to 1000.
  ZemActiveOps->CreateRadialBrush(d.target, {0.88f * W, -80}, {0, 0}, 450, 170, glow, 2, &r);
  if (r) {
    const ZemRect corner{0.4f * W, 0, W, 180};
    ZemActiveOps->FillRect(d.target, &corner, r);
    ZemReleaseBrush(r);
  }
}
