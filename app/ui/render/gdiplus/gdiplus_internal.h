// Records behind the GDI+ back end's handles, shared by its files. The HDCs,
// DIBs and GDI+ objects never leave the back end.
#pragma once
#include <algorithm>
using std::max;
using std::min;
#include "app/base/win32.h"
#include <gdiplus.h>

#include <vector>

#include "app/ui/render/render_ops.h"

namespace zemgdi {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Channels clamped to 0..1 first: 1.002 would otherwise round to 256, whose low byte is 0.
uint8_t Channel(float c);
ARGB ToArgb(const ZemColor& c);
COLORREF ToColorRef(const ZemColor& c);

// What the draw memo keys beyond an operation's arguments and cannot read
// back from GDI: a turn, and the GDI+ clip (set by PushClip and PopClip).
struct MemoState {
  bool turned = false;     // SetRotation until ResetTransform
  bool clipKnown = true;   // false once a clip changed under a turn
  bool clipAll = true;     // no GDI+ clip
  float clip[4] = {};      // the GDI+ clip when not all (left, top, right, bottom; empty when left >= right)
};

// How a surface's recent frames used the draw memo, by kind of operation. A
// kind whose look-ups mostly missed in a frame (a scroll moves every row's
// text) rests for the next 1, 2, 4 then 8 frames while that repeats, until a
// frame hits again: it stores a result only at its key's second sight (same
// key, same pixels beneath; the first sight notes a fingerprint and costs no
// copies), since a store costs copies a miss does not repay. So does every
// kind in a surface's first frame and once most of a frame's look-ups so far
// missed (new content). A surface drawn outside frames stores at first sight.
struct MemoPace {
  static constexpr int kKinds = 16;
  uint32_t hits[kKinds] = {}, misses[kKinds] = {};  // this frame's look-ups
  uint8_t rest[kKinds] = {};                        // frames left resting
  uint8_t backoff[kKinds] = {};                     // the last rest given
  bool resting[kKinds] = {};                        // this frame stores this kind at second sight
  uint32_t frames = 0;                              // frames begun
  uint32_t frameHits = 0, frameMisses = 0;          // this frame's look-ups, all kinds
  bool firstFrame = false;                          // the surface's first frame is all new
};

struct Layer {
  float left = 0, top = 0;  // whole pixels of the surface
  float opacity = 1;
  int width = 0, height = 0;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  uint32_t* pixels = nullptr;
  GpGraphics* graphics = nullptr;
  MemoState memo;
  // Pushed for an empty rectangle or a failed bitmap, so pops stay paired.
  bool Empty() const { return dc == nullptr; }
};

struct Surface {
  HWND window = nullptr;
  int width = 0, height = 0;
  bool drawing = false;
  HBITMAP bitmap = nullptr;
  uint32_t* pixels = nullptr;
  HDC dc = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  // GDI+ draws into the DIB's bits through a bitmap over them (null: through the DC).
  GpBitmap* bitsBitmap = nullptr;
  GpGraphics* graphics = nullptr;
  MemoState memo;
  MemoPace pace;
  std::vector<Layer> layers;
  // The buffer holds the last frame presented (false after a refit).
  bool holdsFrame = false;
  // The part of the frame in progress the window gets (right < left: all of it).
  RECT present{0, 0, -1, -1};
};

// Where an operation draws: the innermost open layer, else the surface;
// coordinates have the origin subtracted.
struct DrawTarget {
  HDC dc = nullptr;
  GpGraphics* graphics = nullptr;
  float originX = 0, originY = 0;
};
DrawTarget TargetOf(const ZemRenderTarget* target);
Surface* SurfaceOf(const ZemRenderTarget* target);
// The memo state of where an operation draws (as TargetOf); null without a surface.
MemoState* MemoStateOf(const ZemRenderTarget* target);
// The pixels where an operation draws (as TargetOf), rows of width pixels.
struct TargetBits {
  uint32_t* bits = nullptr;
  int width = 0, height = 0;
  bool layer = false;
};
TargetBits BitsOf(const ZemRenderTarget* target);

struct GdiBrush {
  int kind = 0;  // 0 solid, 1 gradient
  ZemColor color{0, 0, 0, 1};
  GpSolidFill* fill = nullptr;
  GpLineGradient* linear = nullptr;
  GpPathGradient* path = nullptr;
  ZemColor startColor{}, endColor{};
  ZemPoint start{}, end{};
  // A radial gradient's own figure (path set): offset of its centre and radii.
  ZemPoint offset{};
  float radiusX = 0, radiusY = 0;
};
// The GDI+ brush of a handle (made lazily); null when there is none.
GpBrush* NativeBrush(const ZemBrush* brush);
// The colour of a solid brush handle; false for a missing or gradient brush.
bool SolidColor(const ZemBrush* brush, ZemColor* out);

// The surface of the frame being drawn, and the process's measuring context.
extern Surface* g_currentSurface;
extern HDC g_measureDc;

}  // namespace zemgdi

// Text slots of the GDI text engine (gdi_text.cpp).
namespace zemgditext {
void DrawText(ZemRenderTarget* t, const wchar_t* text, uint32_t length, ZemTextFormat* f, const ZemRect* box,
              ZemBrush* b, uint32_t options, uint32_t measuringMode);
void DrawTextLayout(ZemRenderTarget* t, ZemPoint origin, ZemTextLayout* l, ZemBrush* b, uint32_t options);
int32_t SetRangeWeight(ZemTextLayout* l, float weight, ZemTextRange r);
int32_t SetRangeStyle(ZemTextLayout* l, int32_t style, ZemTextRange r);
int32_t SetRangeFamily(ZemTextLayout* l, const wchar_t* family, ZemTextRange r);
int32_t SetRangeSize(ZemTextLayout* l, float size, ZemTextRange r);
int32_t SetRangeBrush(ZemTextLayout* l, ZemBrush* b, ZemTextRange r);
int32_t SetRangeUnderline(ZemTextLayout* l, bool underline, ZemTextRange r);
int32_t HitTestRange(ZemTextLayout* l, uint32_t position, uint32_t length, float originX, float originY,
                     ZemHitTestMetrics* buffer, uint32_t capacity, uint32_t* count);
bool HitTestPoint(ZemTextLayout* l, float x, float y, int32_t* trailing, int32_t* inside, ZemHitTestMetrics* m);
void SetFormatEllipsis(ZemTextFormat* f);
void SetLayoutEllipsis(ZemTextLayout* l);
int32_t CreateTextFormat(const wchar_t* family, void* collection, int32_t weight, int32_t style, int32_t stretch,
                         float size, const wchar_t* locale, ZemTextFormat** out);
int32_t SetTextAlignment(ZemTextFormat* f, int32_t alignment);
int32_t SetParagraphAlignment(ZemTextFormat* f, int32_t alignment);
int32_t SetFormatWrapping(ZemTextFormat* f, int32_t wrapping);
int32_t SetFormatLineSpacing(ZemTextFormat* f, int32_t method, float spacing, float baseline);
float GetFontSize(ZemTextFormat* f);
void FreeTextFormat(void* native);
int32_t CreateTextLayout(const wchar_t* text, uint32_t length, ZemTextFormat* f, float maxWidth, float maxHeight,
                         ZemTextLayout** out);
int32_t GetLayoutMetrics(ZemTextLayout* l, ZemTextMetrics* out);
int32_t SetLayoutWrapping(ZemTextLayout* l, int32_t wrapping);
int32_t SetLayoutLineSpacing(ZemTextLayout* l, int32_t method, float spacing, float baseline);
bool HitTestPosition(ZemTextLayout* l, uint32_t position, bool trailing, float* x, float* y, ZemHitTestMetrics* m);
void FreeTextLayout(void* native);
}  // namespace zemgditext
