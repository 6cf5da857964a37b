// Drawing helpers the pane's painters share, on the canvas bound for one
// paint: ZemPreviewPaint binds the window's surface for the pane and the
// group statistics; the lightbox binds it for its own paint. UI thread.
#pragma once
#include <string>

#include "app/ui/render/render_ops.h"

struct ZemWindowDeviceResources;

struct ZemPaneCanvas {
  ZemRenderTarget* target = nullptr;
  ZemWindowDeviceResources* resources = nullptr;
};
// Binds a canvas; answers the one bound before.
ZemPaneCanvas ZemPaneBind(const ZemPaneCanvas& canvas);
ZemRenderTarget* ZemPaneTarget();
// A palette brush of the bound window (kZemBrush*); null without one.
ZemBrush* ZemPanePal(int brushIndex);
// A cached brush of the colour with its alpha scaled.
ZemBrush* ZemPaneColor(ZemColor color, float alphaScale = 1);
void ZemPaneFill(const ZemRect& r, ZemBrush* b);
void ZemPaneFillRound(const ZemRect& r, float radius, ZemBrush* b);
void ZemPaneStrokeRect(const ZemRect& r, ZemBrush* b, float width);
// Clipped text in a box; nothing for an empty text or box.
void ZemPaneText(const std::wstring& text, ZemTextFormat* f, const ZemRect& r, ZemBrush* b);
// The width of one line of text; for the shared formats it is measured once
// per text and format build (the pane measures the same labels at every paint).
float ZemPaneTextWidth(const std::wstring& text, ZemTextFormat* f);
// One line ending in an ellipsis when it does not fit.
void ZemPaneEllipsis(const std::wstring& text, ZemTextFormat* f, const ZemRect& r, ZemBrush* b);

// Paints over the current window's whole client area inside a frame of its
// own, with the window's surface bound: paint(target, width, height).
void ZemPaneOverWindow(void (*paint)(ZemRenderTarget* target, float width, float height));
