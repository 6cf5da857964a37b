// The GDI+ back end: each window draws into a 32-bit DIB back buffer (shapes,
// gradients, paths and bitmaps through GDI+, text through the GDI text engine
// in gdi_text*.cpp) and the finished frame goes to the window in one BitBlt.
// Layers with opacity are a second DIB blended back by hand. Pixel-stable,
// so it draws the program's window goldens.
#pragma once
#include <string>

#include "app/base/win32.h"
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
// In a frame begun on a buffer that holds the last frame presented: only
// that area of the frame goes to the window (the caller draws only there).
// False when the buffer holds no such frame (new, resized): the frame is whole.
bool ZemGdiSurfacePresentOnly(ZemRenderTarget* target, const RECT& area);
// The back buffer of a target (0xAARRGGBB rows; for tests). Null without one.
const uint32_t* ZemGdiSurfacePixels(ZemRenderTarget* target, int* width, int* height);

// The draw memo (gdiplus_memo.h): on unless the environment sets
// ZEM_GDI_MEMO=0 (or "off"); ZEM_GDI_MEMO=cold empties it at every BeginDraw,
// so benches see a first frame's cost with the memo's own work in it.
struct ZemGdiMemoStats {
  uint64_t hits = 0;     // stored results written instead of the call
  uint64_t misses = 0;   // looked up, not found: the call ran
  uint64_t refused = 0;  // misses whose call wrote outside its region (key not memoised again)
  uint64_t skipped = 0;  // not looked up: turned target, clip not a rectangle, region empty or too large
  uint64_t evicted = 0;  // least recently used results dropped for the bound
  uint64_t unstored = 0;  // misses not kept: that kind rests (it mostly missed in the surface's last frames)
  uint64_t noted = 0;     // misses not kept: new content's first sight of a key (stored at its second)
  size_t entries = 0, bytes = 0, budget = 0;
};
void ZemGdiMemoEnable(bool on);
bool ZemGdiMemoEnabled();
// Drops every stored result (and the refused keys); the counts stay.
void ZemGdiMemoClear();
// The bound of stored results' memory (32 MiB unless set); evicts down to it.
void ZemGdiMemoSetBudget(size_t bytes);
ZemGdiMemoStats ZemGdiMemoStatistics();
void ZemGdiMemoResetStatistics();
// Tests: each looked-up region shrunk by this many pixels a side, standing in
// for an operation that writes outside its region.
void ZemGdiMemoShrinkRegionForTests(int pixels);
// Tests: the ring watched round a region (3 pixels; negative: back to 3, 0:
// none, leaving the text engine's report of its cells as the only watch).
void ZemGdiMemoSetRingForTests(int pixels);
// Tests: what BeginDraw does to the memo for a target's surface (its pace follows the last frame).
void ZemGdiMemoFrameStartForTests(ZemRenderTarget* target);
