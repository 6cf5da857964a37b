// GDI+ back end: shapes, brushes, bitmaps, strokes and geometries, drawn with
// GDI+ on the drawing target (the innermost layer, else the back buffer).
#include <wincodec.h>

#include <cmath>
#include <new>
#include <vector>

#include "app/ui/render/gdiplus/gdiplus_internal.h"
#include "app/ui/render/gdiplus/gdiplus_memo.h"

namespace zemgdi {

namespace {

// Makes the native gradient along start to end from the record's two colours. WrapModeTile repeats
// it beyond both ends, and FillGradientPixels copies that tiling. Null when GDI+ refuses.
GpLineGradient* MakeLinear(const GdiBrush& b) {
  GpPointF p0{b.start.x, b.start.y}, p1{b.end.x, b.end.y};
  GpLineGradient* g = nullptr;
  if (GdipCreateLineBrush(&p0, &p1, ToArgb(b.startColor), ToArgb(b.endColor), WrapModeTile, &g) != Ok) return nullptr;
  return g;
}

}  // namespace

// Finds the GDI+ brush of a handle, making it at first use and caching it in the record. The
// record keeps ownership, so callers must not delete the result, and it goes stale once
// SetBrushColor or MoveLinear drops the cached brush. Null means there is nothing to draw with.
GpBrush* NativeBrush(const ZemBrush* handle) {
  auto* b = handle ? static_cast<GdiBrush*>(handle->native) : nullptr;
  if (!b) return nullptr;
  if (b->kind == 0) {
    if (!b->fill && GdipCreateSolidFill(ToArgb(b->color), &b->fill) != Ok) b->fill = nullptr;
    return b->fill;
  }
  if (b->linear) return b->linear;
  // A record with a path is a radial gradient and never gets a linear brush; the path is returned
  // instead.
  if (!b->path) b->linear = MakeLinear(*b);
  return b->linear ? static_cast<GpBrush*>(b->linear) : static_cast<GpBrush*>(b->path);
}

// Reads a solid brush's colour without making a native brush. False for a null handle or a
// gradient, and then out is left untouched; the GDI shortcuts and MakePen use that to turn
// gradients away.
bool SolidColor(const ZemBrush* handle, ZemColor* out) {
  auto* b = handle ? static_cast<GdiBrush*>(handle->native) : nullptr;
  if (!b || b->kind != 0) return false;
  *out = b->color;
  return true;
}

}  // namespace zemgdi

using namespace zemgdi;

namespace zemgdishapes {

namespace {

// The rounded-rectangle figure: radii cut to half the size; square without radii.
void AddRoundRect(GpPath* path, ZemRect r, float rx, float ry) {
  const float w = r.right - r.left, h = r.bottom - r.top;
  // Each radius is cut on its own: a 20 x 10 rectangle with radii 8 and 8 gets 8 across and 5
  // down. An empty or inverted rectangle gives a radius of zero or less, which takes the plain
  // rectangle below.
  rx = rx < w / 2 ? rx : w / 2, ry = ry < h / 2 ? ry : h / 2;
  if (rx <= 0 || ry <= 0 || r.right <= r.left || r.top >= r.bottom) {
    GdipAddPathRectangle(path, r.left, r.top, w, h);
    return;
  }
  // The Bezier control points lie this far from each arc's ends towards the square corner, so one
  // cubic follows a quarter of an ellipse closely. A radius of 8 puts them about 4.42 away.
  // FillRoundRectWithGdi uses the same factor, and the two must stay equal for its corners to
  // match this figure.
  const float kx = rx * 0.5522848f, ky = ry * 0.5522848f;
  const float l = r.left, t = r.top, rt = r.right, b = r.bottom;
  GdipStartPathFigure(path);
  GdipAddPathBezier(path, l + rx, b, l + rx - kx, b, l, b - ry + ky, l, b - ry);  // bottom-left
  GdipAddPathLine(path, l, b - ry, l, t + ry);
  GdipAddPathBezier(path, l, t + ry, l, t + ry - ky, l + rx - kx, t, l + rx, t);  // top-left
  GdipAddPathLine(path, l + rx, t, rt - rx, t);
  GdipAddPathBezier(path, rt - rx, t, rt - rx + kx, t, rt, t + ry - ky, rt, t + ry);  // top-right
  GdipAddPathLine(path, rt, t + ry, rt, b - ry);
  GdipAddPathBezier(path, rt, b - ry, rt, b - ry + ky, rt - rx + kx, b, rt - rx, b);  // bottom-right
  // Closing the figure adds the bottom edge, back to the first point.
  GdipClosePathFigure(path);
}

// From surface coordinates to the drawing target's own, whose origin may lie elsewhere. Radii are
// lengths and stay as they are.
ZemRoundRect Shifted(const ZemRoundRect& r, const DrawTarget& d) {
  return ZemRoundRect{{r.rect.left - d.originX, r.rect.top - d.originY, r.rect.right - d.originX,
                       r.rect.bottom - d.originY},
                      r.radiusX, r.radiusY};
}

// A pen for one call: solid brushes only; round caps with a stroke handle.
GpPen* MakePen(const ZemBrush* brush, float width, const ZemStrokeStyle* stroke) {
  // A gradient brush yields no pen, so outlines asked for with one draw nothing. The caller
  // deletes the pen it gets.
  ZemColor c;
  if (!SolidColor(brush, &c)) return nullptr;
  GpPen* pen = nullptr;
  if (GdipCreatePen1(ToArgb(c), width, UnitWorld, &pen) != Ok) return nullptr;
  if (stroke && stroke->native) {
    GdipSetPenStartCap(pen, LineCapRound);
    GdipSetPenEndCap(pen, LineCapRound);
    GdipSetPenDashCap197819(pen, DashCapRound);
    GdipSetPenLineJoin(pen, LineJoinRound);
  }
  return pen;
}

// Runs add with a path that lives for that call alone, so add must not keep the pointer. When the
// path cannot be made add is not run at all.
template <typename F>
void WithPath(F add) {
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return;
  add(path);
  GdipDeletePath(path);
}

}  // namespace

namespace {

// True for an integral value small enough to cast to LONG exactly. NaN and the infinities fail the
// comparisons, so they never reach a cast.
bool Whole(float v) { return v == std::floor(v) && v > -1e8f && v < 1e8f; }

// A solid rectangle on whole pixels of the surface itself, unturned: an
// opaque one is filled by GDI, a translucent one blended into the bits here
// (inside a simple clip), each giving GDI+'s pixels (edges on pixel
// boundaries) far faster than Wine's GDI+, which fills pixel by pixel.
bool FillDirect(ZemRenderTarget* t, const DrawTarget& d, const ZemRect& r, const ZemBrush* b) {
  ZemColor c;
  Surface* s = SurfaceOf(t);
  // Drawing must go straight to the back buffer: no layer open, and the target's DC the surface's
  // own. A DC in GM_COMPATIBLE mode can have no rotation, so a whole coordinate stays whole. Alpha
  // 0 or NaN fails the test written as !(c.a > 0) and is left to the ordinary route.
  if (!d.dc || !s || !s->layers.empty() || d.dc != s->dc || !SolidColor(b, &c) || !(c.a > 0) ||
      GetGraphicsMode(d.dc) != GM_COMPATIBLE)
    return false;
  const float l = r.left - d.originX, tp = r.top - d.originY, rt = r.right - d.originX, bt = r.bottom - d.originY;
  if (!Whole(l) || !Whole(tp) || !Whole(rt) || !Whole(bt)) return false;
  // True means handled, not drawn: an empty or inverted rectangle needs no further work from
  // FillRect.
  if (!(l < rt) || !(tp < bt)) return true;
  RECT rc{static_cast<LONG>(l), static_cast<LONG>(tp), static_cast<LONG>(rt), static_cast<LONG>(bt)};
  if (c.a >= 1) {
    // The stock DC brush takes its colour from the DC, so no brush is created or deleted per call.
    // The old colour is put back because the DC is shared.
    const COLORREF old = SetDCBrushColor(d.dc, ToColorRef(c));
    ::FillRect(d.dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(d.dc, old);
    return true;
  }
  // GDI applies the clip itself in the opaque case above; the blend below writes memory directly
  // and has to apply it by hand. A clip of several rectangles, or an error from GetClipBox, goes
  // back to GDI+.
  RECT clip{};
  const int kind = GetClipBox(d.dc, &clip);
  if (kind == NULLREGION) return true;
  if (kind != SIMPLEREGION || !s->pixels) return false;
  const RECT bounds{0, 0, s->width, s->height};
  // After both cuts every index in the loops lies inside the buffer. Nothing left means nothing
  // visible, which counts as done.
  if (!IntersectRect(&rc, &rc, &clip) || !IntersectRect(&rc, &rc, &bounds)) return true;
  // GDI may still hold batched calls for this DIB. Without the flush they could land after the
  // blend and cover it, or the blend would read pixels they have yet to change.
  GdiFlush();
  // The source is multiplied by alpha once, outside the loops; adding 127 before dividing by 255
  // rounds to nearest. With a = 128 and a source channel of 255, a destination of 0 gives (32640 +
  // 127) / 255 = 128.
  const uint32_t a = Channel(c.a), keep = 255 - a;
  const uint32_t sb = Channel(c.b) * a, sg = Channel(c.g) * a, sr = Channel(c.r) * a;
  for (LONG y = rc.top; y < rc.bottom; ++y) {
    // The bytes of a 0xAARRGGBB pixel lie in memory as blue, green, red, alpha, hence the order of
    // px[0] to px[3].
    uint8_t* px = reinterpret_cast<uint8_t*>(s->pixels + static_cast<size_t>(y) * s->width + rc.left);
    for (LONG x = rc.left; x < rc.right; ++x, px += 4) {
      px[0] = static_cast<uint8_t>((sb + px[0] * keep + 127) / 255);
      px[1] = static_cast<uint8_t>((sg + px[1] * keep + 127) / 255);
      px[2] = static_cast<uint8_t>((sr + px[2] * keep + 127) / 255);
      px[3] = 0xFF;
    }
  }
  return true;
}

uint32_t OpaquePixel(float r, float g, float b) {
  return 0xff000000u | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

// An opaque two-colour gradient along x or y on whole pixels of the surface
// itself, unturned, under at most a rectangular clip: its rows (or columns)
// written straight into the back buffer. Wine's GDI+ computes it pixel by
// pixel (a window of 980 x 740 took 20 ms, this 0.3 ms); the colours are GDI+'s
// within rounding (sampled at the pixels' corners, the gradient tiled).
bool FillGradientPixels(ZemRenderTarget* t, const DrawTarget& d, const ZemRect& r, const ZemBrush* handle) {
  const auto* b = handle ? static_cast<const GdiBrush*>(handle->native) : nullptr;
  Surface* s = SurfaceOf(t);
  // Both end colours must be opaque because the pixels are overwritten, not blended. The native
  // linear brush must exist already, which FillRect sees to by calling NativeBrush first; a brush
  // with a path is radial and is refused.
  if (!b || b->kind != 1 || !b->linear || b->path || !d.dc || !s || !s->pixels || !s->layers.empty() ||
      b->startColor.a < 1 || b->endColor.a < 1 || GetGraphicsMode(d.dc) != GM_COMPATIBLE)
    return false;
  // Exactly one axis may differ. A gradient with equal ends is neither case and is refused, so the
  // division by (to - from) below never meets zero.
  const bool vertical = b->start.x == b->end.x && b->start.y != b->end.y;
  const bool horizontal = b->start.y == b->end.y && b->start.x != b->end.x;
  if (!vertical && !horizontal) return false;
  if (!Whole(r.left) || !Whole(r.top) || !Whole(r.right) || !Whole(r.bottom)) return false;
  RECT clip{};
  const int region = GetClipBox(d.dc, &clip);
  if (region == NULLREGION) return true;
  if (region != SIMPLEREGION) return false;
  // The cut of surface, rectangle and clip, half open on the right and bottom. The casts are exact
  // because Whole has passed for the rectangle.
  const int left = std::max<int>({0, static_cast<int>(r.left), static_cast<int>(clip.left)});
  const int top = std::max<int>({0, static_cast<int>(r.top), static_cast<int>(clip.top)});
  const int right = std::min<int>({s->width, static_cast<int>(r.right), static_cast<int>(clip.right)});
  const int bottom = std::min<int>({s->height, static_cast<int>(r.bottom), static_cast<int>(clip.bottom)});
  if (left >= right || top >= bottom) return true;
  // The colour at a pixel's row or column. Taking the floor away wraps the position into one tile:
  // for a gradient from 0 to 100, pixel 25 gives 0.25, pixel 130 gives 0.3 and pixel -10 gives
  // 0.9. Pixel 100 is back at the start colour.
  auto at = [&](int pixel) {
    const float from = vertical ? b->start.y : b->start.x, to = vertical ? b->end.y : b->end.x;
    float f = (static_cast<float>(pixel) - from) / (to - from);
    f -= std::floor(f);
    const ZemColor& a = b->startColor;
    const ZemColor& e = b->endColor;
    return OpaquePixel(a.r + (e.r - a.r) * f, a.g + (e.g - a.g) * f, a.b + (e.b - a.b) * f);
  };
  // A horizontal gradient has the same row everywhere, so it is computed once and copied; a
  // vertical one needs a single colour per row. Either way the colour is worked out once per
  // column or row, not once per pixel.
  std::vector<uint32_t> columns;
  if (horizontal)
    for (int x = left; x < right; ++x) columns.push_back(at(x));
  // As in FillDirect, pending GDI drawing must reach the DIB before its rows are written by hand.
  GdiFlush();
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = s->pixels + static_cast<size_t>(y) * s->width;
    if (horizontal)
      std::copy(columns.begin(), columns.end(), row + left);
    else
      std::fill(row + left, row + right, at(y));
  }
  return true;
}

}  // namespace

// Tries the two direct routes first, then the memo, then GDI+. NativeBrush has to run before them:
// it builds the linear brush that FillGradientPixels requires, and without it such a gradient
// would fall through to the slow route.
void FillRect(ZemRenderTarget* t, const ZemRect* r, ZemBrush* b) {
  const DrawTarget d = TargetOf(t);
  GpBrush* brush = NativeBrush(b);
  if (!d.graphics || !brush || !r) return;
  if (FillDirect(t, d, *r, b) || FillGradientPixels(t, d, *r, b)) return;
  const float l = r->left - d.originX, tp = r->top - d.originY, rt = r->right - d.originX, bt = r->bottom - d.originY;
  MemoOp memo(t, d, kMemoFillRect);
  memo.Brush(b).Put(l).Put(tp).Put(rt).Put(bt);
  // The margin of 1 takes in the antialiased pixels that edges off the pixel grid touch outside
  // the box.
  if (memo.Replay(l, tp, rt, bt, 1)) return;
  GdipFillRectangle(d.graphics, brush, l, tp, r->right - r->left, r->bottom - r->top);
  memo.Keep();
}

namespace {

// An opaque solid rounded rectangle on whole pixels (radii too) of the
// surface itself, unturned: outside its four corner squares GDI fills it, and
// GDI+ draws each corner as a figure of its own (the corner square's part of
// the whole figure, the same curve), so the pixels are the same while Wine's
// GDI+ goes pixel by pixel over four small squares instead of the whole card.
bool FillRoundRectWithGdi(ZemRenderTarget* t, const DrawTarget& d, const ZemRoundRect& r, const ZemBrush* b,
                          GpBrush* brush) {
  ZemColor c;
  const Surface* s = SurfaceOf(t);
  if (!d.dc || !s || !s->layers.empty() || !SolidColor(b, &c) || c.a < 1 || GetGraphicsMode(d.dc) != GM_COMPATIBLE)
    return false;
  const float l = r.rect.left, tp = r.rect.top, rt = r.rect.right, bt = r.rect.bottom;
  // Cut as in AddRoundRect, and before the Whole test: a radius of 20 on a 25 pixel high rectangle
  // becomes 12.5 and is refused here, since the corner squares would end inside a pixel.
  const float rx = std::min(r.radiusX, (rt - l) / 2), ry = std::min(r.radiusY, (bt - tp) / 2);
  if (!(rx > 0) || !(ry > 0) || !Whole(l) || !Whole(tp) || !Whole(rt) || !Whole(bt) || !Whole(rx) || !Whole(ry))
    return false;
  const COLORREF old = SetDCBrushColor(d.dc, ToColorRef(c));
  auto fill = [&](float fl, float ft, float fr, float fb) {
    // A band is empty when the radii take up the full width or height, as for a circle; there is
    // nothing to fill then.
    if (fl >= fr || ft >= fb) return;
    const RECT rc{static_cast<LONG>(fl), static_cast<LONG>(ft), static_cast<LONG>(fr), static_cast<LONG>(fb)};
    ::FillRect(d.dc, &rc, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  };
  // One full-height band between the corners and two side bands beside it. For a rectangle of 100
  // x 40 with radius 8 these are x 8 to 92 over the full height, then x 0 to 8 and x 92 to 100 for
  // y 8 to 32, which leaves four 8 x 8 squares. No pixel is filled twice.
  fill(l + rx, tp, rt - rx, bt);
  fill(l, tp + ry, l + rx, bt - ry);
  fill(rt - rx, tp + ry, rt, bt - ry);
  SetDCBrushColor(d.dc, old);
  const float kx = rx * 0.5522848f, ky = ry * 0.5522848f;
  // Each corner a path of its own (Wine's cost follows a path's bounds): from
  // the square's inner corner to one end of the arc, the arc, back.
  const float corners[4][10] = {
      {l + rx, bt - ry, l + rx, bt, l + rx - kx, bt, l, bt - ry + ky, l, bt - ry},
      {l + rx, tp + ry, l, tp + ry, l, tp + ry - ky, l + rx - kx, tp, l + rx, tp},
      {rt - rx, tp + ry, rt - rx, tp, rt - rx + kx, tp, rt, tp + ry - ky, rt, tp + ry},
      {rt - rx, bt - ry, rt, bt - ry, rt, bt - ry + ky, rt - rx + kx, bt, rt - rx, bt},
  };
  // Each row of the table reads as five points: the inner corner, the arc's start, its two control
  // points and its end. Every corner has its own memo key, and Keep runs before the next Replay
  // because the memo's scratch holds one miss at a time.
  for (const float* k : corners) {
    // The figure lies in the box of its five points (a Bezier in its control points' hull).
    MemoOp memo(t, d, kMemoRoundCorner);
    memo.Brush(b);
    float box[4] = {k[0], k[1], k[0], k[1]};
    // One pass puts the points into the key and grows the box around them, so the region looked up
    // always covers the figure that the key describes.
    for (int i = 0; i < 10; i += 2) {
      memo.Put(k[i]).Put(k[i + 1]);
      box[0] = min(box[0], k[i]), box[1] = min(box[1], k[i + 1]), box[2] = max(box[2], k[i]), box[3] = max(box[3], k[i + 1]);
    }
    // A hit finishes this corner alone; the others still have to be looked up.
    if (memo.Replay(box[0], box[1], box[2], box[3], 1)) continue;
    WithPath([&](GpPath* p) {
      GdipStartPathFigure(p);
      GdipAddPathLine(p, k[0], k[1], k[2], k[3]);
      GdipAddPathBezier(p, k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9]);
      GdipClosePathFigure(p);
      GdipFillPath(d.graphics, brush, p);
    });
    memo.Keep();
  }
  return true;
}

}  // namespace

void FillRoundRect(ZemRenderTarget* t, const ZemRoundRect* r, ZemBrush* b) {
  const DrawTarget d = TargetOf(t);
  GpBrush* brush = NativeBrush(b);
  if (!d.graphics || !brush || !r) return;
  // Gradients, translucent colours, open layers, square corners and fractional edges or radii are
  // refused there before anything is drawn, so the whole figure below starts from untouched
  // pixels.
  if (FillRoundRectWithGdi(t, d, Shifted(*r, d), b, brush)) return;
  const ZemRoundRect s = Shifted(*r, d);
  MemoOp memo(t, d, kMemoFillRoundRect);
  memo.Brush(b).Put(s);
  if (memo.Replay(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, 1)) return;
  WithPath([&](GpPath* p) {
    AddRoundRect(p, s.rect, s.radiusX, s.radiusY);
    GdipFillPath(d.graphics, brush, p);
  });
  memo.Keep();
}

namespace {

// How far a stroke's pixels reach beyond its figure: half the pen (at least
// a pixel wide) and antialiasing.
float StrokeMargin(float width) { return std::max(std::fabs(width), 1.0f) / 2 + 1; }

// The key has to hold whatever MakePen reads: the brush, the width, and whether caps and joins are
// round. The stroke goes in as a yes or no, never as its address. A new pen property in MakePen
// needs its place here too, or results drawn with different pens would share a key.
MemoOp& PutPen(MemoOp& memo, const ZemBrush* b, float width, const ZemStrokeStyle* stroke) {
  return memo.Brush(b).Put(width).Put(stroke && stroke->native);
}

}  // namespace

void DrawRect(ZemRenderTarget* t, const ZemRect* r, ZemBrush* b, float width, ZemStrokeStyle* stroke) {
  const DrawTarget d = TargetOf(t);
  if (!d.graphics || !r) return;
  const float l = r->left - d.originX, tp = r->top - d.originY, rt = r->right - d.originX, bt = r->bottom - d.originY;
  MemoOp memo(t, d, kMemoDrawRect);
  PutPen(memo, b, width, stroke).Put(l).Put(tp).Put(rt).Put(bt);
  // A pen of width 3 reaches 1.5 pixels beyond the figure and 1 more for antialiasing, so the box
  // grows by 2.5. A width of 0.2 counts as 1 and gives 1.5.
  if (memo.Replay(l, tp, rt, bt, StrokeMargin(width))) return;
  // The pen is made only after a miss, so a replayed outline costs no GDI+ object.
  if (GpPen* pen = MakePen(b, width, stroke)) {
    GdipDrawRectangle(d.graphics, pen, l, tp, r->right - r->left, r->bottom - r->top);
    GdipDeletePen(pen);
  }
  memo.Keep();
}

void DrawRoundRect(ZemRenderTarget* t, const ZemRoundRect* r, ZemBrush* b, float width, ZemStrokeStyle* stroke) {
  const DrawTarget d = TargetOf(t);
  if (!d.graphics || !r) return;
  const ZemRoundRect s = Shifted(*r, d);
  MemoOp memo(t, d, kMemoDrawRoundRect);
  PutPen(memo, b, width, stroke).Put(s);
  if (memo.Replay(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, StrokeMargin(width))) return;
  GpPen* pen = MakePen(b, width, stroke);
  if (!pen) return;
  // The path comes from AddRoundRect, as in FillRoundRect, so an outline follows the same curve as
  // a fill of that rectangle.
  WithPath([&](GpPath* p) {
    AddRoundRect(p, s.rect, s.radiusX, s.radiusY);
    GdipDrawPath(d.graphics, pen, p);
  });
  GdipDeletePen(pen);
  memo.Keep();
}

void DrawLine(ZemRenderTarget* t, ZemPoint a, ZemPoint z, ZemBrush* b, float width, ZemStrokeStyle* stroke) {
  const DrawTarget d = TargetOf(t);
  if (!d.graphics) return;
  const ZemPoint from{a.x - d.originX, a.y - d.originY}, to{z.x - d.originX, z.y - d.originY};
  MemoOp memo(t, d, kMemoDrawLine);
  // The ends are keyed in order: the same line drawn from z to a is a separate entry.
  PutPen(memo, b, width, stroke).Put(from).Put(to);
  if (memo.Replay(from.x, from.y, to.x, to.y, StrokeMargin(width))) return;
  if (GpPen* pen = MakePen(b, width, stroke)) {
    GdipDrawLine(d.graphics, pen, from.x, from.y, to.x, to.y);
    GdipDeletePen(pen);
  }
  memo.Keep();
}

void DrawEllipse(ZemRenderTarget* t, const ZemEllipse* e, ZemBrush* b, float width, ZemStrokeStyle* stroke) {
  const DrawTarget d = TargetOf(t);
  if (!d.graphics || !e) return;
  const float cx = e->centre.x - d.originX, cy = e->centre.y - d.originY, rx = e->radiusX, ry = e->radiusY;
  MemoOp memo(t, d, kMemoDrawEllipse);
  PutPen(memo, b, width, stroke).Put(cx).Put(cy).Put(rx).Put(ry);
  // The box comes from the centre and radii: centre 50 with radius 10 spans 40 to 60, and GDI+ is
  // given the left edge and the width 20.
  if (memo.Replay(cx - rx, cy - ry, cx + rx, cy + ry, StrokeMargin(width))) return;
  if (GpPen* pen = MakePen(b, width, stroke)) {
    GdipDrawEllipse(d.graphics, pen, cx - rx, cy - ry, 2 * rx, 2 * ry);
    GdipDeletePen(pen);
  }
  memo.Keep();
}

void FillEllipse(ZemRenderTarget* t, const ZemEllipse* e, ZemBrush* b) {
  const DrawTarget d = TargetOf(t);
  // Unlike the outlines, fills take whatever NativeBrush returns, so gradients work here.
  GpBrush* brush = NativeBrush(b);
  if (!d.graphics || !brush || !e) return;
  const float cx = e->centre.x - d.originX, cy = e->centre.y - d.originY, rx = e->radiusX, ry = e->radiusY;
  MemoOp memo(t, d, kMemoFillEllipse);
  memo.Brush(b).Put(cx).Put(cy).Put(rx).Put(ry);
  if (memo.Replay(cx - rx, cy - ry, cx + rx, cy + ry, 1)) return;
  GdipFillEllipse(d.graphics, brush, cx - rx, cy - ry, 2 * rx, 2 * ry);
  memo.Keep();
}

// Bitmaps: the record owns the pixel buffer GDI+ draws from.
struct GdiBitmap {
  // Made over the buffer in pixels without copying it, so the buffer must outlive this image.
  GpBitmap* bitmap = nullptr;
  // Allocated with new[] and freed by FreeBitmap.
  uint8_t* pixels = nullptr;
  // The stride is in bytes and may be more than width * 4 when the caller's rows were padded.
  uint32_t width = 0, height = 0, stride = 0;
  // GDI+ draws the pixels as they are: alpha not used (from pixels) or all opaque (pictures).
  bool opaque = false;
  bool premultiplied = false;  // from WIC
  uint64_t serial = MemoSerial();  // a new one whenever the pixels change
};

namespace {

// Takes over pixels, which must come from new[]: on success the record owns them, on failure they
// are freed here. The callers therefore must not touch the buffer afterwards.
int32_t MakeBitmap(uint32_t w, uint32_t h, uint32_t stride, uint8_t* pixels, PixelFormat format, ZemBitmap** out) {
  auto* rec = new GdiBitmap;
  rec->pixels = pixels, rec->width = w, rec->height = h, rec->stride = stride;
  rec->opaque = format == PixelFormat32bppRGB;
  rec->premultiplied = format == PixelFormat32bppPARGB;
  // The RGB format ignores alpha and counts as opaque at once; premultiplied pixels have to be
  // looked at. One alpha below 0xff settles it, and the remaining rows are skipped.
  // DrawBitmapDirect copies opaque bitmaps and blends the others.
  if (format == PixelFormat32bppPARGB) {
    rec->opaque = true;
    for (uint32_t y = 0; y < h && rec->opaque; ++y) {
      const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
      for (uint32_t x = 0; x < w; ++x) rec->opaque = rec->opaque && row[x * 4 + 3] == 0xff;
    }
  }
  if (GdipCreateBitmapFromScan0(static_cast<INT>(w), static_cast<INT>(h), static_cast<INT>(stride), format, pixels,
                                &rec->bitmap) != Ok) {
    delete[] pixels;
    delete rec;
    return kZemEFail;
  }
  *out = new ZemBitmap(rec);
  return 0;
}

}  // namespace

// The source must already deliver 32-bit premultiplied BGRA: CopyPixels hands over pixels in the
// source's own format and converts nothing.
int32_t CreateBitmapFromWic(ZemRenderTarget*, IWICBitmapSource* source, ZemBitmap** out) {
  if (!source || !out) return kZemEInvalidArg;
  UINT w = 0, h = 0;
  // The width limit keeps w * 4 within a signed 32-bit stride, and the 64-bit product on the next
  // line from overflowing.
  if (FAILED(source->GetSize(&w, &h)) || w == 0 || h == 0 || w > 0x7fffffff / 4) return kZemEFail;
  const uint64_t bytes = static_cast<uint64_t>(w) * 4 * h;
  if (bytes > 0x7fffffffu) return kZemEFail;
  // CopyPixels writes every byte: no clearing first.
  uint8_t* pixels = new (std::nothrow) uint8_t[bytes];
  if (!pixels) return kZemEFail;
  if (FAILED(source->CopyPixels(nullptr, w * 4, static_cast<UINT>(bytes), pixels))) {
    delete[] pixels;
    return kZemEFail;
  }
  return MakeBitmap(w, h, w * 4, pixels, PixelFormat32bppPARGB, out);
}

int32_t CreateBitmapFromPixels(ZemRenderTarget*, int32_t w, int32_t h, uint32_t stride, const void* px, ZemBitmap** out) {
  // A stride below a row's bytes would make GDI+ read past the buffer.
  if (!out || !px || w <= 0 || h <= 0 || stride < static_cast<uint64_t>(w) * 4) return kZemEInvalidArg;
  // The stride is kept as given, so px must hold stride * h bytes, padding of the last row
  // included. The bound on the product also keeps the stride itself within the signed value that
  // GDI+ takes.
  const uint64_t bytes = static_cast<uint64_t>(stride) * h;
  if (bytes > 0x7fffffffu) return kZemEFail;
  uint8_t* pixels = new (std::nothrow) uint8_t[bytes];
  if (!pixels) return kZemEFail;
  memcpy(pixels, px, bytes);
  return MakeBitmap(w, h, stride, pixels, PixelFormat32bppRGB, out);
}

namespace {

// A bitmap at 1:1 on whole pixels, unturned, under a clip of whole pixels:
// its rows copied into the target, alpha bytes 0 as Wine's GDI+ leaves them
// in a 32-bit RGB buffer (nothing reads them: the window copy and PopLayer
// keep only colour); premultiplied pixels with alpha are blended over the
// surface (not a layer) as GDI+ does (c + d * (255 - a) / 255, cut to 8
// bits; alpha 0 leaves the pixel). The same pixels as GDI+'s
// (DirectBitmapsMatchWhatGdiPlusDraws); Wine's GDI+ takes about 5 ms for
// 1000 x 800 opaque pixels, 12 ms blended.
bool DrawBitmapDirect(const ZemRenderTarget* t, const DrawTarget& d, const GdiBitmap& b, const ZemRect& dest,
                      const ZemRect& src, float opacity) {
  const TargetBits to = BitsOf(t);
  const MemoState* m = MemoStateOf(t);
  // Opaque pixels may be copied into a layer too; those with alpha only go onto the surface. An
  // opacity below 1, a turned target or a clip that is not known sends the call on to the memo and
  // GDI+.
  if (!(b.opaque || (b.premultiplied && !to.layer)) || !(opacity >= 1) || !d.dc || !to.bits || !m || m->turned ||
      !m->clipKnown || GetGraphicsMode(d.dc) != GM_COMPATIBLE)
    return false;
  const float w = dest.right - dest.left, h = dest.bottom - dest.top;
  // The sizes must match exactly, as nothing is scaled here. The source must also lie wholly
  // inside the bitmap, since the copy loops make no check of their own.
  if (!Whole(dest.left) || !Whole(dest.top) || !Whole(src.left) || !Whole(src.top) || !Whole(w) || !Whole(h) ||
      !(w > 0) || !(h > 0) || w != src.right - src.left || h != src.bottom - src.top || src.left < 0 || src.top < 0 ||
      src.right > b.width || src.bottom > b.height)
    return false;
  // GDI+'s clip, which must be GDI's too (both come from the same pushes).
  RECT clip{0, 0, to.width, to.height}, gdi{};
  if (!m->clipAll) {
    // A clip edge inside a pixel would cover part of it, which a plain copy cannot express.
    if (!Whole(m->clip[0]) || !Whole(m->clip[1]) || !Whole(m->clip[2]) || !Whole(m->clip[3])) return false;
    const RECT c{static_cast<LONG>(m->clip[0]), static_cast<LONG>(m->clip[1]), static_cast<LONG>(m->clip[2]),
                 static_cast<LONG>(m->clip[3])};
    if (!IntersectRect(&clip, &clip, &c)) clip = RECT{};
  }
  const int region = GetClipBox(d.dc, &gdi);
  RECT all{0, 0, to.width, to.height};
  if (region == NULLREGION) gdi = RECT{};
  else if (region != SIMPLEREGION) return false;
  else if (!IntersectRect(&gdi, &gdi, &all)) gdi = RECT{};
  // If the two clips differ, it is unclear which pixels may be written, so the call is refused.
  // Two empty clips agree whatever their coordinates.
  if (!EqualRect(&gdi, &clip) && !(IsRectEmpty(&gdi) && IsRectEmpty(&clip))) return false;
  const RECT at{static_cast<LONG>(dest.left), static_cast<LONG>(dest.top), static_cast<LONG>(dest.right),
                static_cast<LONG>(dest.bottom)};
  RECT r{};
  // Wholly clipped away: handled, with nothing to write.
  if (!IntersectRect(&r, &at, &clip)) return true;
  GdiFlush();
  // The source start moves by as much as the clip cut off. With the destination at 100, the clip
  // starting at 110 and the source at 5, reading begins at column 15.
  const int sx = static_cast<int>(src.left) + (r.left - at.left), sy = static_cast<int>(src.top) + (r.top - at.top);
  for (LONG y = r.top; y < r.bottom; ++y) {
    // Rows are stepped in bytes by the bitmap's stride, then columns in whole pixels, so padded
    // rows read correctly.
    const auto* from = reinterpret_cast<const uint32_t*>(b.pixels + static_cast<size_t>(sy + (y - r.top)) * b.stride) + sx;
    uint32_t* row = to.bits + static_cast<size_t>(y) * to.width + r.left;
    if (b.opaque) {
      for (LONG x = 0; x < r.right - r.left; ++x) row[x] = from[x] & 0xffffffu;
      continue;
    }
    for (LONG x = 0; x < r.right - r.left; ++x) {
      // The source colour is already multiplied by its alpha, so only the destination is scaled. A
      // source channel of 64 with alpha 128 over 200 gives 64 + 200 * 127 / 255 = 64 + 99 = 163;
      // the division rounds down.
      const uint32_t s = from[x], a = s >> 24, k = 255 - a, t = row[x];
      if (a == 0) continue;
      uint32_t out = 0;
      for (int shift : {0, 8, 16})
        out |= ((((s >> shift) & 0xffu) + ((t >> shift) & 0xffu) * k / 255) & 0xffu) << shift;
      row[x] = out;
    }
  }
  return true;
}

}  // namespace

// Draws the part src of the bitmap, or all of it when src is null, into dest. The direct copy is
// tried first because it costs less than GDI+ and needs no memo entry.
void DrawBitmap(ZemRenderTarget* t, ZemBitmap* bmp, const ZemRect* dest, float opacity, int32_t interpolation,
                const ZemRect* src) {
  const DrawTarget d = TargetOf(t);
  auto* rec = bmp ? static_cast<GdiBitmap*>(bmp->native) : nullptr;
  if (!d.graphics || !rec || !rec->bitmap || !dest) return;
  // Zero or less is nearest neighbour, 1 bilinear, and anything else high quality bicubic.
  const InterpolationMode mode = interpolation <= 0   ? InterpolationModeNearestNeighbor
                                 : interpolation == 1 ? InterpolationModeBilinear
                                                      : InterpolationModeHighQualityBicubic;
  const ZemRect s = src ? *src : ZemRect{0, 0, static_cast<float>(rec->width), static_cast<float>(rec->height)};
  const float l = dest->left - d.originX, tp = dest->top - d.originY, rt = dest->right - d.originX, bt = dest->bottom - d.originY;
  if (DrawBitmapDirect(t, d, *rec, ZemRect{l, tp, rt, bt}, s, opacity)) return;
  MemoOp memo(t, d, kMemoDrawBitmap);
  // Opacity is not used by this back end; keyed all the same.
  memo.Put(rec->serial).Put(mode).Put(opacity).Put(s).Put(l).Put(tp).Put(rt).Put(bt);
  if (memo.Replay(l, tp, rt, bt, 1)) return;
  // The mode stays set on the graphics object, so each native draw sets its own first. It is part
  // of the key as well, because it changes the pixels.
  GdipSetInterpolationMode(d.graphics, mode);
  GdipDrawImageRectRect(d.graphics, rec->bitmap, l, tp, dest->right - dest->left, dest->bottom - dest->top, s.left,
                        s.top, s.right - s.left, s.bottom - s.top, UnitPixel, nullptr, nullptr, nullptr);
  memo.Keep();
}

// GDI+ reads the pixels from the record's buffer at every draw: the rows are
// written over, and the new serial keeps the memo from the old pixels.
int32_t UpdateBitmapPixels(ZemBitmap* bmp, int32_t w, int32_t h, uint32_t stride, const void* px) {
  // The size must be that of the bitmap, as the buffer is reused. The new pixels must have the
  // layout the bitmap was made with: premultiplied for one that came from WIC.
  auto* rec = bmp ? static_cast<GdiBitmap*>(bmp->native) : nullptr;
  if (!rec || !rec->bitmap || !px || w <= 0 || h <= 0 || static_cast<uint32_t>(w) != rec->width ||
      static_cast<uint32_t>(h) != rec->height || stride < static_cast<uint64_t>(w) * 4)
    return kZemEInvalidArg;
  // Only the visible bytes of a row are copied, so the incoming stride may differ from the stored
  // one.
  const size_t row = static_cast<size_t>(w) * 4;
  bool opaque = true;
  for (int32_t y = 0; y < h; ++y) {
    const auto* from = static_cast<const uint8_t*>(px) + static_cast<size_t>(y) * stride;
    memcpy(rec->pixels + static_cast<size_t>(y) * rec->stride, from, row);
    if (rec->premultiplied && opaque)
      for (size_t x = 3; x < row; x += 4) opaque = opaque && from[x] == 0xff;
  }
  // Worked out afresh, since an update can add or remove transparency; a stale true would make
  // DrawBitmapDirect copy translucent pixels without blending them.
  rec->opaque = !rec->premultiplied || opaque;
  rec->serial = MemoSerial();
  return 0;
}

ZemSize GetBitmapSize(ZemBitmap* bmp) {
  auto* rec = bmp ? static_cast<GdiBitmap*>(bmp->native) : nullptr;
  return rec ? ZemSize{rec->width, rec->height} : ZemSize{0, 0};
}

void FreeBitmap(void* native) {
  auto* rec = static_cast<GdiBitmap*>(native);
  if (!rec) return;
  // The image goes before the buffer it draws from.
  if (rec->bitmap) GdipDisposeImage(rec->bitmap);
  delete[] rec->pixels;
  delete rec;
}

int32_t CreateSolidBrush(ZemRenderTarget*, const ZemColor* c, ZemBrush** out) {
  if (!out) return kZemEInvalidArg;
  auto* b = new GdiBrush;
  // Without a colour the record keeps its default. The native fill waits for the first NativeBrush
  // call.
  if (c) b->color = *c;
  *out = new ZemSolidBrush(b);
  return 0;
}

int32_t CreateLinearBrush(ZemRenderTarget*, ZemPoint start, ZemPoint end, const ZemGradientStop* stops, uint32_t count,
                          ZemBrush** out) {
  if (!out) return kZemEInvalidArg;
  if (count < 1 || !stops) return kZemEInvalidArg;
  auto* b = new GdiBrush;
  b->kind = 1;
  // Only the first and last colours are used; stops between them and the stop positions are not
  // read. A single stop gives both ends the same colour.
  b->startColor = stops[0].color, b->endColor = stops[count - 1].color;
  b->start = start, b->end = end;
  ZemBrush* h = new ZemGradientBrush(b);
  // Builds the native gradient now instead of at the first draw. If that fails, the next
  // NativeBrush call tries again.
  NativeBrush(h);
  *out = h;
  return 0;
}

int32_t CreateRadialBrush(ZemRenderTarget*, ZemPoint centre, ZemPoint offset, float rx, float ry,
                          const ZemGradientStop* stops, uint32_t count, ZemBrush** out) {
  if (!out) return kZemEInvalidArg;
  if (count == 0 || !stops) return kZemEInvalidArg;
  auto* b = new GdiBrush;
  // Radial brushes share kind 1 with linear ones; the path set below is what tells them apart.
  b->kind = 1;
  b->startColor = stops[0].color, b->endColor = stops[count - 1].color;
  b->start = centre, b->end = centre;
  b->offset = offset, b->radiusX = rx, b->radiusY = ry;
  // The gradient is made from the ellipse while the path still exists; WithPath deletes the path
  // on return and the brush remains.
  WithPath([&](GpPath* p) {
    GdipAddPathEllipse(p, centre.x - rx, centre.y - ry, 2 * rx, 2 * ry);
    if (GdipCreatePathGradientFromPath(p, &b->path) != Ok) b->path = nullptr;
  });
  if (b->path) {
    // The first stop's colour sits at the shifted centre and the last one's on the ellipse. A
    // centre of (50, 50) with offset (10, -5) puts the first colour at (60, 45).
    GpPointF c{centre.x + offset.x, centre.y + offset.y};
    GdipSetPathGradientCenterPoint(b->path, &c);
    GdipSetPathGradientCenterColor(b->path, ToArgb(b->startColor));
    ARGB surround = ToArgb(b->endColor);
    INT n = 1;
    GdipSetPathGradientSurroundColorsWithCount(b->path, &surround, &n);
  }
  *out = new ZemGradientBrush(b);
  return 0;
}

void SetBrushColor(ZemBrush* h, const ZemColor* c) {
  auto* b = h ? static_cast<GdiBrush*>(h->native) : nullptr;
  if (!b || b->kind != 0 || !c) return;
  b->color = *c;
  // The cached fill still has the old colour. Dropping it makes NativeBrush build a new one at the
  // next use, so several changes in a row cost one brush.
  if (b->fill) GdipDeleteBrush(b->fill);
  b->fill = nullptr;
}

ZemColor GetBrushColor(ZemBrush* h) {
  auto* b = h ? static_cast<GdiBrush*>(h->native) : nullptr;
  // A null handle reads as opaque black. For a gradient this is the record's solid colour field,
  // not one of its stops.
  return b ? b->color : ZemColor{0, 0, 0, 1};
}

void FreeBrush(void* native) {
  auto* b = static_cast<GdiBrush*>(native);
  if (!b) return;
  if (b->fill) GdipDeleteBrush(b->fill);
  if (b->linear) GdipDeleteBrush(b->linear);
  if (b->path) GdipDeleteBrush(b->path);
  delete b;
}

namespace {
// Moves one end of a gradient and drops the native brush, which NativeBrush rebuilds from the
// record when next asked. Setting both ends one after the other therefore costs a single rebuild.
// Solid brushes are left alone.
void MoveLinear(ZemBrush* h, ZemPoint p, bool start) {
  auto* b = h ? static_cast<GdiBrush*>(h->native) : nullptr;
  if (!b || b->kind != 1) return;
  (start ? b->start : b->end) = p;
  if (b->linear) GdipDeleteBrush(b->linear);
  b->linear = nullptr;
}
}  // namespace

void SetLinearStart(ZemBrush* h, ZemPoint p) { MoveLinear(h, p, true); }
void SetLinearEnd(ZemBrush* h, ZemPoint p) { MoveLinear(h, p, false); }

// The stroke only marks round caps.
int32_t CreateRoundStroke(ZemStrokeStyle** out) {
  // MakePen and PutPen test only whether the handle's native pointer is set; the number behind it
  // is never read.
  if (!out) return kZemEInvalidArg;
  *out = new ZemHandle(new int(1));
  return 0;
}
// The type must match the int that CreateRoundStroke allocates.
void FreeStroke(void* native) { delete static_cast<int*>(native); }

namespace {
// A geometry never changes after creation: its serial keys it in the memo.
struct GdiGeometry {
  // Owned by the record, in surface coordinates; FillGeometryClipped shifts it to the target when
  // drawing.
  GpPath* path = nullptr;
  uint64_t serial = MemoSerial();
  // The box of the path, taken once at creation so that a draw can find its region without asking
  // GDI+ again.
  GpRectF bounds{};
};

// Takes over the path, which FreeGeometry later deletes.
int32_t StorePath(GpPath* path, ZemGeometry** out) {
  if (!path) return kZemEFail;
  auto* g = new GdiGeometry;
  g->path = path;
  // Without bounds there is no region to look up. Serial 0 marks such a geometry, and
  // FillGeometryClipped then draws it natively every time.
  if (GdipGetPathWorldBounds(path, &g->bounds, nullptr, nullptr) != Ok) g->serial = 0;
  *out = new ZemHandle(g);
  return 0;
}
}  // namespace

int32_t CreateRoundRectGeometry(const ZemRoundRect* r, ZemGeometry** out) {
  if (!r || !out) return kZemEInvalidArg;
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return kZemEFail;
  AddRoundRect(path, r->rect, r->radiusX, r->radiusY);
  return StorePath(path, out);
}

int32_t CreateRingGeometry(const ZemRoundRect* outer, const ZemRoundRect* inner, ZemGeometry** out) {
  if (!outer || !inner || !out) return kZemEInvalidArg;
  GpPath* path = nullptr;
  // The alternate fill mode makes the hole: a point inside both figures counts as outside. With an
  // outer figure from 0 to 20 and an inner one from 4 to 16, 2 is filled and 10 is not. Both
  // figures run the same way round, so a winding fill would cover the hole.
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return kZemEFail;
  AddRoundRect(path, outer->rect, outer->radiusX, outer->radiusY);
  AddRoundRect(path, inner->rect, inner->radiusX, inner->radiusY);
  return StorePath(path, out);
}

void CreatePolygonGeometry(const ZemPoint* pts, int32_t count, ZemGeometry** out) {
  // Fewer than three points enclose no area. On this return, or when no path can be made, out
  // keeps whatever it held.
  if (!pts || !out || count < 3) return;
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return;
  std::vector<GpPointF> p(count);
  for (int32_t i = 0; i < count; ++i) p[i] = GpPointF{pts[i].x, pts[i].y};
  GdipAddPathPolygon(path, p.data(), count);
  StorePath(path, out);
}

void FillGeometryClipped(ZemRenderTarget* t, ZemGeometry* g, const ZemRect* clip, ZemBrush* b) {
  const DrawTarget d = TargetOf(t);
  GpBrush* brush = NativeBrush(b);
  const auto* geometry = g ? static_cast<const GdiGeometry*>(g->native) : nullptr;
  if (!d.graphics || !brush || !geometry || !geometry->path) return;
  // Surface coordinates: the figure's box, cut by the clip.
  const GpRectF& f = geometry->bounds;
  ZemRect box{f.X, f.Y, f.X + f.Width, f.Y + f.Height};
  if (clip) {
    // The clip's edges are put in order first, so an inverted clip rectangle still cuts correctly.
    box.left = max(box.left, min(clip->left, clip->right)), box.top = max(box.top, min(clip->top, clip->bottom));
    box.right = min(box.right, max(clip->left, clip->right)), box.bottom = min(box.bottom, max(clip->top, clip->bottom));
    // When figure and clip do not meet, the box would turn inside out: a figure from 0 to 10 and a
    // clip from 20 to 30 give left 20 and right 10. Raising right to 20 makes it empty instead.
    box.right = max(box.left, box.right), box.bottom = max(box.top, box.bottom);
  }
  MemoOp memo(t, d, geometry->serial ? kMemoFillGeometry : MemoSlot{});
  // The flag tells a call without a clip from one with an all-zero rectangle, which would
  // otherwise have the same key but draw nothing like it.
  memo.Brush(b).Put(geometry->serial).Put(clip != nullptr).Put(clip ? *clip : ZemRect{});
  if (geometry->serial && memo.Replay(box.left - d.originX, box.top - d.originY, box.right - d.originX,
                                      box.bottom - d.originY, 1))
    return;
  GraphicsState state = 0;
  // The shift and the clip below belong to this call alone; restoring the state keeps them from
  // later drawing on the same graphics object.
  GdipSaveGraphics(d.graphics, &state);
  // The shift comes before the clip because GDI+ reads a clip rectangle through the current
  // transform, and this one is in surface coordinates like the path. Intersecting keeps the clips
  // already pushed in force.
  if (d.originX != 0 || d.originY != 0) GdipTranslateWorldTransform(d.graphics, -d.originX, -d.originY, MatrixOrderPrepend);
  if (clip) GdipSetClipRect(d.graphics, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top, CombineModeIntersect);
  GdipFillPath(d.graphics, brush, geometry->path);
  GdipRestoreGraphics(d.graphics, state);
  memo.Keep();
}

void FillGeometry(ZemRenderTarget* t, ZemGeometry* g, ZemBrush* b) { FillGeometryClipped(t, g, nullptr, b); }

void FreeGeometry(void* native) {
  auto* g = static_cast<GdiGeometry*>(native);
  if (!g) return;
  if (g->path) GdipDeletePath(g->path);
  delete g;
}

}  // namespace zemgdishapes
