// What the frame painters share: the current window's render target and
// brushes, and small shape helpers over the drawing operations. Internal.
#pragma once
#include <string>

#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"

struct ZemFrameDraw {
  ZemRenderTarget* target = nullptr;
  ZemWindowDeviceResources* res = nullptr;
  ZemBrush* Palette(int brushIndex) const { return res->paletteBrushes[brushIndex]; }
};

// False without a current window, drawing table or render target.
bool ZemFrameDrawBegin(ZemFrameDraw* d);

// Helpers: each does nothing for a null brush.
void ZemFrameLine(const ZemFrameDraw& d, float x1, float y1, float x2, float y2, ZemBrush* b, float width);
void ZemFrameFillRound(const ZemFrameDraw& d, const ZemRect& r, float radius, ZemBrush* b);
void ZemFrameStrokeRound(const ZemFrameDraw& d, const ZemRect& r, float radius, ZemBrush* b, float width);
void ZemFrameFill(const ZemFrameDraw& d, const ZemRect& r, ZemBrush* b);
// A palette colour with another alpha (cached brush).
ZemBrush* ZemFrameAlphaBrush(int paletteIndex, float alpha);
// Scaled length (float).
float ZemU(float length);
// Text drawn in a box with a format (no clip).
void ZemFrameText(const std::wstring& text, ZemTextFormat* f, const ZemRect& box, ZemBrush* b);
