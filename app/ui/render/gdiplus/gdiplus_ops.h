// The GDI+ back end: each window draws into a 32-bit DIB back buffer (shapes,
// gradients, paths and bitmaps through GDI+, text through the GDI text engine
// in gdi_text*.cpp) and the finished frame goes to the window in one BitBlt.
// Layers with opacity are a second DIB blended back by hand. Pixel-stable,
// so it draws the program's window goldens.
#pragma once
#include <string>

#include "app/ui/render/render_ops.h"

extern const ZemRenderOps ZemGdiPlusRenderOps;

// Starts GDI+, the imaging factory and the measuring context; on success the
// GDI+ table is active (ZemActiveOps, ZemGdiPlusActive). False when any fails.
bool ZemInitGdiPlus();
// Clears the table pointer, then releases what ZemInitGdiPlus made.
void ZemShutdownGdiPlus();

// What the fonts of a GDI+ text format are (for tests).
struct ZemGdiFontInfo {
  std::wstring face, cjkFace;
  int weight = 0, cjkWeight = 0;
  int height = 0;  // character height in pixels (positive)
  bool italic = false;
};
bool ZemGdiFontInfoOf(ZemTextFormat* format, ZemGdiFontInfo* out);
// The back buffer of a target (0xAARRGGBB rows; for tests). Null without one.
const uint32_t* ZemGdiSurfacePixels(ZemRenderTarget* target, int* width, int* height);
