// GDI+ back end: the back buffer of a window, frames, clips, rotation and
// layers. A refit that changes the buffer's size loses its contents and any
// open layers.
#include <cmath>

#include "app/ui/render/gdiplus/gdiplus_internal.h"
#include "app/ui/render/gdiplus/gdiplus_memo.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/render/win32_objects.h"

namespace zemgdi {

// BeginDraw points this at the surface being drawn. EndDraw and FreeTarget clear it only if it
// still names their own surface, so ending one target leaves another's entry alone.
Surface* g_currentSurface = nullptr;
HDC g_measureDc = nullptr;

// Clamps first, then adds a half so the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and
// anything above 1 gives 255.
uint8_t Channel(float c) {
  const float v = c < 0 ? 0 : c > 1 ? 1 : c;
  return static_cast<uint8_t>(static_cast<int>(v * 255.0f + 0.5f) & 0xff);
}
ARGB ToArgb(const ZemColor& c) {
  // Alpha is widened to ARGB before the shift, because 255 << 24 doesn't fit a signed int. Opaque
  // red comes out as 0xFFFF0000.
  return static_cast<ARGB>(Channel(c.a)) << 24 | Channel(c.r) << 16 | Channel(c.g) << 8 | Channel(c.b);
}
// COLORREF keeps red in the low byte, the reverse of ARGB, and has no opacity, so alpha is
// dropped: red is 0x000000FF here.
COLORREF ToColorRef(const ZemColor& c) { return RGB(Channel(c.r), Channel(c.g), Channel(c.b)); }

Surface* SurfaceOf(const ZemRenderTarget* target) {
  return target ? static_cast<Surface*>(target->native) : nullptr;
}

// Drawing goes to the innermost layer that isn't empty, or else to the buffer. Callers subtract
// the returned origin from their coordinates: with a layer at left 100, x = 130 lands in its
// column 30.
DrawTarget TargetOf(const ZemRenderTarget* target) {
  DrawTarget d;
  Surface* s = SurfaceOf(target);
  if (!s) return d;
  for (auto it = s->layers.rbegin(); it != s->layers.rend(); ++it) {
    if (!it->Empty()) return DrawTarget{it->dc, it->graphics, it->left, it->top};
  }
  // GDI's pending work reaches the bits before GDI+ draws into them.
  if (s->bitsBitmap) GdiFlush();
  return DrawTarget{s->dc, s->graphics, 0, 0};
}

// Makes the same choice as TargetOf, so the pixels belong to the DC being drawn on. The last field
// tells a layer from the buffer.
TargetBits BitsOf(const ZemRenderTarget* target) {
  Surface* s = SurfaceOf(target);
  if (!s) return TargetBits{};
  for (auto it = s->layers.rbegin(); it != s->layers.rend(); ++it) {
    if (!it->Empty()) return TargetBits{it->pixels, it->width, it->height, true};
  }
  return TargetBits{s->pixels, s->width, s->height, false};
}

// Each layer has its own memo, as each has its own DC and clip. The search must match TargetOf's,
// or a clip would be noted against the wrong DC.
MemoState* MemoStateOf(const ZemRenderTarget* target) {
  Surface* s = SurfaceOf(target);
  if (!s) return nullptr;
  for (auto it = s->layers.rbegin(); it != s->layers.rend(); ++it) {
    if (!it->Empty()) return &it->memo;
  }
  return &s->memo;
}

namespace {

// A top-down 32-bit DIB made against the window's device context.
HBITMAP MakeDib(HWND window, int width, int height, uint32_t** pixels) {
  HDC wdc = GetDC(window);
  void* bits = nullptr;
  HBITMAP dib = ZemMakeTopDownDib(wdc, width, height, &bits);
  ReleaseDC(window, wdc);
  *pixels = static_cast<uint32_t*>(bits);
  // The pixel memory belongs to the bitmap, so the pointer in *pixels dies when the bitmap is
  // deleted.
  return dib;
}

void ReleaseLayer(Layer* l) {
  if (l->graphics) GdipDeleteGraphics(l->graphics);
  if (l->dc) {
    // GDI won't delete a bitmap that is still selected into a DC, so the earlier one goes back
    // first.
    SelectObject(l->dc, l->previousBitmap);
    DeleteDC(l->dc);
  }
  if (l->bitmap) DeleteObject(l->bitmap);
  *l = Layer{};
}

void ReleaseBuffer(Surface* s) {
  for (Layer& l : s->layers) ReleaseLayer(&l);
  s->layers.clear();
  // Teardown runs from user to used: the graphics, then the GDI+ image it draws on, then the DIB
  // whose memory that image borrows.
  if (s->graphics) GdipDeleteGraphics(s->graphics);
  if (s->bitsBitmap) GdipDisposeImage(s->bitsBitmap);
  s->bitsBitmap = nullptr;
  if (s->dc) {
    SelectObject(s->dc, s->previousBitmap);
    DeleteDC(s->dc);
  }
  if (s->bitmap) DeleteObject(s->bitmap);
  s->graphics = nullptr, s->dc = nullptr, s->bitmap = nullptr, s->pixels = nullptr, s->previousBitmap = nullptr;
}

void Refit(Surface* s, int w, int h) {
  // A minimised window or a missing one reports 0 by 0, which becomes a 1 by 1 buffer.
  w = w < 1 ? 1 : w, h = h < 1 ? 1 : h;
  // An unchanged size keeps the contents and open layers. If the DC, bitmap or graphics is
  // missing, the buffer is rebuilt even at the same size, so a failed build is tried again on the
  // next call.
  if (s->dc && s->bitmap && s->graphics && w == s->width && h == s->height) return;
  ReleaseBuffer(s);
  // The new buffer has no finished frame, so ZemGdiSurfacePresentOnly refuses until EndDraw has
  // run once.
  s->holdsFrame = false;
  s->memo = MemoState{};
  s->bitmap = MakeDib(s->window, w, h, &s->pixels);
  if (!s->bitmap) {
    // If the full size can't be had, width and height shrink with the buffer, because the pixel
    // loops use them as row length and bounds.
    w = h = 1;
    s->bitmap = MakeDib(s->window, 1, 1, &s->pixels);
  }
  s->width = w, s->height = h;
  s->dc = CreateCompatibleDC(nullptr);
  if (s->dc && s->bitmap) s->previousBitmap = SelectObject(s->dc, s->bitmap);
  // A bitmap over the DIB's bits: GDI+ then writes them directly, where over
  // the DC Wine's GDI+ blends every shape through a scratch bitmap of its own.
  if (s->dc && s->pixels &&
      GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(s->pixels), &s->bitsBitmap) ==
          Ok &&
      GdipGetImageGraphicsContext(s->bitsBitmap, &s->graphics) == Ok) {
    GdipSetSmoothingMode(s->graphics, SmoothingModeAntiAlias);
    GdipSetPixelOffsetMode(s->graphics, PixelOffsetModeHalf);
  } else if (s->dc && GdipCreateFromHDC(s->dc, &s->graphics) == Ok) {
    // The image may exist even though its graphics failed. Clearing it also tells TargetOf that
    // GDI+ is drawing through the DC, not straight into the bits.
    if (s->bitsBitmap) GdipDisposeImage(s->bitsBitmap);
    s->bitsBitmap = nullptr;
    GdipSetSmoothingMode(s->graphics, SmoothingModeAntiAlias);
    GdipSetPixelOffsetMode(s->graphics, PixelOffsetModeHalf);
  } else {
    s->graphics = nullptr;
  }
}

void ClientSize(HWND window, int* w, int* h) {
  RECT rc{};
  if (window) GetClientRect(window, &rc);
  *w = rc.right, *h = rc.bottom;
}

}  // namespace

}  // namespace zemgdi

using namespace zemgdi;

namespace zemgdisurface {

int32_t CreateTarget(HWND hwnd, int32_t width, int32_t height, ZemRenderTarget** out) {
  if (!out) return kZemEInvalidArg;
  auto* s = new Surface;
  s->window = hwnd;
  int cw = 0, ch = 0;
  ClientSize(hwnd, &cw, &ch);
  // Takes the larger value on each axis: a request of 800 by 600 over a client area of 1024 by 500
  // gives 1024 by 600. BeginDraw later refits to the client area alone.
  Refit(s, width > cw ? width : cw, height > ch ? height : ch);
  *out = new ZemHandle(s);
  return 0;
}

void FreeTarget(void* native) {
  auto* s = static_cast<Surface*>(native);
  if (!s) return;
  if (g_currentSurface == s) g_currentSurface = nullptr;
  ReleaseBuffer(s);
  delete s;
}

void BeginDraw(ZemRenderTarget* t) {
  Surface* s = SurfaceOf(t);
  if (!s) return;
  int cw = 0, ch = 0;
  ClientSize(s->window, &cw, &ch);
  // The refit comes before drawing is set. From then until EndDraw, Resize and GetPixelSize leave
  // the buffer alone, so its DC and layers stay valid through the frame.
  Refit(s, cw, ch);
  g_currentSurface = s;
  s->drawing = true;
  MemoFrameStart(s);
  if (s->graphics) GdipResetWorldTransform(s->graphics);
  // A null region removes any clip left on the DC.
  if (s->dc) SelectClipRgn(s->dc, nullptr);
}

int32_t EndDraw(ZemRenderTarget* t) {
  Surface* s = SurfaceOf(t);
  if (!s) return 0;
  // GDI+ and then GDI must finish their queued drawing before the blit reads the buffer.
  if (s->graphics) GdipFlush(s->graphics, FlushIntentionSync);
  GdiFlush();
  if (s->window && s->dc) {
    RECT r{0, 0, s->width, s->height};
    // A right edge below the left means no area was asked for and the whole buffer is copied. An
    // area of {10, 10, 50, 40} copies just 40 by 30 pixels.
    if (s->present.right >= s->present.left) IntersectRect(&r, &r, &s->present);
    HDC wdc = GetDC(s->window);
    if (r.right > r.left && r.bottom > r.top)
      BitBlt(wdc, r.left, r.top, r.right - r.left, r.bottom - r.top, s->dc, r.left, r.top, SRCCOPY);
    ReleaseDC(s->window, wdc);
  }
  // The area holds for one frame only; this inverted rectangle brings back the full copy.
  s->present = RECT{0, 0, -1, -1};
  s->holdsFrame = s->dc != nullptr;
  s->drawing = false;
  if (g_currentSurface == s) g_currentSurface = nullptr;
  return 0;
}

void Clear(ZemRenderTarget* t, const ZemColor* c) {
  Surface* s = SurfaceOf(t);
  if (!s || !s->dc || !c) return;
  const COLORREF old = SetBkColor(s->dc, ToColorRef(*c));
  RECT all{0, 0, s->width, s->height};
  // With ETO_OPAQUE and no characters, this call just fills the rectangle with the background
  // colour, so no brush is needed.
  ExtTextOutW(s->dc, 0, 0, ETO_OPAQUE, &all, L"", 0, nullptr);
  SetBkColor(s->dc, old);
}

void Resize(ZemRenderTarget* t, int32_t w, int32_t h) {
  Surface* s = SurfaceOf(t);
  // Ignored during a frame, since a refit would free the DC and layers in use.
  if (s && !s->drawing) Refit(s, w, h);
}

ZemSize GetPixelSize(ZemRenderTarget* t) {
  Surface* s = SurfaceOf(t);
  if (!s) return ZemSize{0, 0};
  // Outside a frame the buffer first follows the window, so asking for the size can itself discard
  // the contents.
  if (!s->drawing && s->window && IsWindow(s->window)) {
    int cw = 0, ch = 0;
    ClientSize(s->window, &cw, &ch);
    Refit(s, cw, ch);
  }
  return ZemSize{static_cast<uint32_t>(s->width < 0 ? 0 : s->width), static_cast<uint32_t>(s->height < 0 ? 0 : s->height)};
}

void PushClip(ZemRenderTarget* t, const ZemRect* r, int32_t) {
  const DrawTarget d = TargetOf(t);
  if (!d.dc || !r) return;
  const float l = r->left - d.originX, tp = r->top - d.originY, rt = r->right - d.originX, b = r->bottom - d.originY;
  // PopClip undoes this save with RestoreDC, so the two must be paired on the same layer or
  // buffer.
  SaveDC(d.dc);
  // GDI clips to whole pixels, with the fractions cut off (10.7 becomes 10), while GDI+ below gets
  // the exact edges.
  IntersectClipRect(d.dc, static_cast<int>(l), static_cast<int>(tp), static_cast<int>(rt), static_cast<int>(b));
  if (!d.graphics) return;
  GdipSetClipRect(d.graphics, l, tp, rt - l, b - tp, CombineModeIntersect);
  // The memo's copy: the intersection, known while unturned and in order.
  MemoState* m = MemoStateOf(t);
  if (!m->clipKnown) return;
  // The comparisons are negated so that a NaN edge also makes the clip unknown.
  if (m->turned || !(l <= rt) || !(tp <= b)) {
    m->clipKnown = false;
    return;
  }
  const float box[4] = {l, tp, rt, b};
  // The first clip is taken as it is. Later ones keep the larger left and top and the smaller
  // right and bottom: {0, 0, 100, 100} with {20, 30, 150, 80} gives {20, 30, 100, 80}.
  for (int i = 0; i < 4; ++i) m->clip[i] = m->clipAll ? box[i] : i < 2 ? max(m->clip[i], box[i]) : min(m->clip[i], box[i]);
  m->clipAll = false;
}

void PopClip(ZemRenderTarget* t) {
  const DrawTarget d = TargetOf(t);
  if (!d.dc) return;
  RestoreDC(d.dc, -1);
  if (!d.graphics) return;
  RECT box{};
  MemoState* m = MemoStateOf(t);
  // The clip is read back from the DC below, so it is known again even if a push had lost track of
  // it, unless a rotation is in force.
  m->clipKnown = !m->turned;
  m->clipAll = false;
  switch (GetClipBox(d.dc, &box)) {
    // Only GDI's clip was saved, so the GDI+ clip is rebuilt from the box GDI reports, in whole
    // pixels.
    case SIMPLEREGION:
      GdipSetClipRectI(d.graphics, box.left, box.top, box.right - box.left, box.bottom - box.top, CombineModeReplace);
      m->clip[0] = static_cast<float>(box.left), m->clip[1] = static_cast<float>(box.top);
      m->clip[2] = static_cast<float>(box.right), m->clip[3] = static_cast<float>(box.bottom);
      break;
    case NULLREGION:
      GdipSetClipRectI(d.graphics, 0, 0, 0, 0, CombineModeReplace);
      m->clip[0] = m->clip[1] = m->clip[2] = m->clip[3] = 0;
      break;
    default:
      GdipResetClip(d.graphics);
      m->clipAll = true;
  }
}

// GDI text and, unlike the GDI-only rotation of older builds, GDI+ shapes too,
// so a rotated glyph of lines looks as it does with Direct2D.
void SetRotation(ZemRenderTarget* t, float degrees, ZemPoint centre) {
  const DrawTarget d = TargetOf(t);
  if (!d.dc) return;
  const float cx = centre.x - d.originX, cy = centre.y - d.originY;
  const float c = std::cos(degrees * 3.1415927f / 180), s = std::sin(degrees * 3.1415927f / 180);
  MemoStateOf(t)->turned = true;
  // SetWorldTransform fails unless the DC is in advanced mode.
  SetGraphicsMode(d.dc, GM_ADVANCED);
  // The last two terms keep the centre in place. For 90 degrees about (10, 20) they are 30 and 10,
  // and (10, 20) maps to (-20 + 30, 10 + 10), which is itself.
  XFORM x{c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy};
  SetWorldTransform(d.dc, &x);
  if (d.graphics) {
    // The reset makes a new rotation replace the last one. With prepended steps, points are moved
    // by minus the centre, turned, then moved back.
    GdipResetWorldTransform(d.graphics);
    GdipTranslateWorldTransform(d.graphics, cx, cy, MatrixOrderPrepend);
    GdipRotateWorldTransform(d.graphics, degrees, MatrixOrderPrepend);
    GdipTranslateWorldTransform(d.graphics, -cx, -cy, MatrixOrderPrepend);
  }
}

void ResetTransform(ZemRenderTarget* t) {
  const DrawTarget d = TargetOf(t);
  if (!d.dc) return;
  MemoStateOf(t)->turned = false;
  // This must come before the mode change: GDI refuses to return to compatible mode while the
  // transform isn't the identity.
  ModifyWorldTransform(d.dc, nullptr, MWT_IDENTITY);
  SetGraphicsMode(d.dc, GM_COMPATIBLE);
  if (d.graphics) GdipResetWorldTransform(d.graphics);
}

void PushLayer(ZemRenderTarget* t, const ZemRect* r, float opacity) {
  Surface* s = SurfaceOf(t);
  if (!s) return;
  Layer l;
  l.opacity = opacity < 0 ? 0 : opacity > 1 ? 1 : opacity;
  const int w = r ? static_cast<int>(r->right - r->left) : 0, h = r ? static_cast<int>(r->bottom - r->top) : 0;
  // With a null or empty rectangle, or a failed bitmap, an empty layer is still pushed, so each
  // PopLayer matches its PushLayer and drawing goes to whatever lies beneath.
  if (w > 0 && h > 0) l.bitmap = MakeDib(s->window, w, h, &l.pixels);
  if (l.bitmap) {
    l.left = static_cast<float>(static_cast<int>(r->left)), l.top = static_cast<float>(static_cast<int>(r->top));
    l.width = w, l.height = h;
    // GDI may still have drawing queued for the buffer, which is about to be read directly.
    GdiFlush();
    std::fill(l.pixels, l.pixels + static_cast<size_t>(w) * h, 0u);
    const int ox = static_cast<int>(l.left), oy = static_cast<int>(l.top);
    // The layer starts as a copy of the buffer beneath it, so pixels nobody draws on blend back to
    // about the same colour. Parts outside the buffer stay zero.
    for (int y = 0; y < h; ++y) {
      const int sy = oy + y;
      if (sy < 0 || sy >= s->height || !s->pixels) continue;
      for (int x = 0; x < w; ++x) {
        const int sx = ox + x;
        if (sx >= 0 && sx < s->width) l.pixels[static_cast<size_t>(y) * w + x] = s->pixels[static_cast<size_t>(sy) * s->width + sx] | 0xff000000u;
      }
    }
    l.dc = CreateCompatibleDC(nullptr);
    if (l.dc) {
      l.previousBitmap = SelectObject(l.dc, l.bitmap);
      if (GdipCreateFromHDC(l.dc, &l.graphics) == Ok) {
        GdipSetSmoothingMode(l.graphics, SmoothingModeAntiAlias);
      } else {
        l.graphics = nullptr;
      }
    } else {
      DeleteObject(l.bitmap);
      l = Layer{};
    }
  }
  s->layers.push_back(l);
}

void PopLayer(ZemRenderTarget* t) {
  Surface* s = SurfaceOf(t);
  if (!s || s->layers.empty()) return;
  Layer l = s->layers.back();
  s->layers.pop_back();
  // An empty layer's drawing already went to the target beneath, so there is nothing to blend.
  if (l.Empty()) return;
  if (l.graphics) GdipFlush(l.graphics, FlushIntentionSync);
  GdiFlush();
  const int ox = static_cast<int>(l.left), oy = static_cast<int>(l.top);
  const float op = l.opacity;
  // A frame of one area blends the layer there only: elsewhere the buffer has it already.
  RECT in{0, 0, s->width, s->height};
  if (s->present.right >= s->present.left) IntersectRect(&in, &in, &s->present);
  for (int y = 0; y < l.height && s->pixels; ++y) {
    const int sy = oy + y;
    if (sy < in.top || sy >= in.bottom) continue;
    for (int x = 0; x < l.width; ++x) {
      const int sx = ox + x;
      if (sx < in.left || sx >= in.right) continue;
      uint32_t& dst = s->pixels[static_cast<size_t>(sy) * s->width + sx];
      const uint32_t src = l.pixels[static_cast<size_t>(y) * l.width + x];
      // The buffer keeps its own top byte; only the three colour bytes are mixed.
      uint32_t out = dst & 0xff000000u;
      for (int shift : {0, 8, 16}) {
        const float a = static_cast<float>((src >> shift) & 0xff), b = static_cast<float>((dst >> shift) & 0xff);
        // At opacity 0.25, a layer value of 200 over 100 gives 50 + 75 = 125.
        out |= static_cast<uint32_t>(static_cast<int>(a * op + b * (1 - op)) & 0xff) << shift;
      }
      dst = out;
    }
  }
  ReleaseLayer(&l);
}

}  // namespace zemgdisurface

bool ZemGdiSurfacePresentOnly(ZemRenderTarget* target, const RECT& area) {
  Surface* s = SurfaceOf(target);
  // A partial copy is right only if the buffer still holds the previous frame outside the area. An
  // open layer rules it out too, so call this after BeginDraw and before PushLayer. On false, the
  // whole frame is presented.
  if (!s || !s->drawing || !s->holdsFrame || !s->layers.empty()) return false;
  s->present = area;
  return true;
}

const uint32_t* ZemGdiSurfacePixels(ZemRenderTarget* target, int* width, int* height) {
  Surface* s = SurfaceOf(target);
  if (!s || !s->pixels) return nullptr;
  // Queued GDI drawing must land before the caller reads. The pointer is good only until the next
  // refit or FreeTarget, and open layers aren't blended in yet.
  GdiFlush();
  if (width) *width = s->width;
  if (height) *height = s->height;
  return s->pixels;
}
