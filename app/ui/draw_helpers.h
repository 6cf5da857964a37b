// Helpers every painter shares, built on the drawing interface: images and
// metafile pages to bitmaps and pixels, text measuring and drawing (with
// colour fonts where the window has a Direct2D device context), one line
// with an ellipsis, highlighted match ranges, and four small widgets.
// "Current window" helpers draw on the window ZemCurrentDrawWindow names.
// Bitmaps returned belong to the caller (count 1); layouts made here are
// released before returning. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/render/render_ops.h"

// Any format WIC decodes, first frame; null on any failure.
ZemBitmap* ZemDecodeImage(ZemRenderTarget* target, const void* bytes, int32_t count);
ZemBitmap* ZemDecodeImageCur(const void* bytes, int32_t count);
// 32-bit premultiplied BGRA rows, on the current window's target.
ZemBitmap* ZemBitmapFromPixels(const void* pixels, int32_t width, int32_t height, int32_t stride);
// A metafile page played into width x height (1..4096) pixels on white and
// turned clockwise by 90 degrees times rotation (0..3, else 0). Out: BGRA rows
// of width * 4 bytes. False (and an empty vector) on failure.
bool ZemRenderEmf(const std::wstring& path, int32_t width, int32_t height, int32_t rotation,
                  std::vector<uint8_t>* pixels, int32_t* stride);

float ZemMeasureTextWidth(const wchar_t* text, ZemTextFormat* format);
float ZemMeasureTextHeight(const wchar_t* text, ZemTextFormat* format, float width, float fallback);
// All hit-test runs of a range (retries with a buffer of the size needed).
bool ZemHitTestRange(ZemTextLayout* layout, uint32_t start, uint32_t length, std::vector<ZemHitTestMetrics>* out);

void ZemDrawText(const wchar_t* text, uint32_t length, ZemTextFormat* format, const ZemRect* rect, ZemBrush* brush,
                 uint32_t options);
void ZemDrawLayout(const ZemPoint* origin, ZemTextLayout* layout, ZemBrush* brush, uint32_t options);
// One line, ending in an ellipsis when it does not fit.
void ZemDrawTextEllipsis(const std::wstring& text, const ZemRect* rect, ZemTextFormat* format, ZemBrush* brush);

struct ZemHighlightRun {
  std::wstring text;
  bool highlighted = false;
};
// Runs joined and drawn from x; highlighted runs in palette brush 13 (hl).
void ZemDrawHighlightedText(const std::vector<ZemHighlightRun>& runs, float x, const ZemRect* rect,
                            ZemTextFormat* format, int32_t paletteBrushIndex);
// The same with palette brush 15 (snippet) as the base.
void ZemDrawHighlightedText2(const std::vector<ZemHighlightRun>& runs, float x, const ZemRect* rect,
                             ZemTextFormat* format);

// A busy ring and a 1.6-radian arc starting at phase (radians).
void ZemDrawSpinner(ZemPoint centre, float radius, float phase);

struct ZemCheckMarkSpec {
  float x, y, arm, rise, drop;
  ZemBrush* brush;
  float strokeWidth;
  ZemStrokeStyle* stroke;
};
void ZemDrawCheckMark(ZemRenderTarget* target, const ZemCheckMarkSpec* mark);

struct ZemToggleBrushes {
  ZemBrush* onTrack;
  ZemBrush* offTrack;
  ZemBrush* knob;
  ZemBrush* focusRing;  // may be null
};
// scale: the DPI scale of the window drawn in; sizes also follow the current window's zoom.
void ZemDrawToggle(ZemRenderTarget* target, float scale, const ZemRect* rect, const ZemToggleBrushes* brushes,
                   bool on, bool focused);

struct ZemCheckboxBrushes {
  ZemBrush* checked;  // fill and border when checked
  ZemBrush* uncheckedFill;
  ZemBrush* uncheckedBorder;
  ZemBrush* mark;       // may be null
  ZemBrush* focusRing;  // may be null
};
void ZemDrawCheckbox(ZemRenderTarget* target, float scale, const ZemRect* rect, const ZemCheckboxBrushes* brushes,
                     bool checked, bool focused);
