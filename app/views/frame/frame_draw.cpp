#include "app/views/frame/frame_draw.h"

#include "app/shell/scale.h"
#include "app/ui/draw_helpers.h"
#include "app/views/frame/frame.h"

namespace {
ZemFramePaintBracket g_bracket;
}  // namespace

void ZemFrameSetPaintBracket(const ZemFramePaintBracket& bracket) { g_bracket = bracket; }

bool ZemFramePaintBegin() { return !g_bracket.begin || g_bracket.begin(); }

void ZemFramePaintEnd(const ZemRect& area) {
  if (g_bracket.end) g_bracket.end(area);
}

bool ZemFrameDrawBegin(ZemFrameDraw* d) {
  ZemDrawWindow w;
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
  ZemColor c = ZemCurrentPalette[paletteIndex];
  c.a = alpha;
  return ZemBrushForColor(c);
}

float ZemU(float length) { return ZemScaleF(length); }

void ZemFrameText(const std::wstring& text, ZemTextFormat* f, const ZemRect& box, ZemBrush* b) {
  if (text.empty() || !f || !b) return;
  ZemDrawText(text.c_str(), static_cast<uint32_t>(text.size()), f, &box, b, 0);
}
