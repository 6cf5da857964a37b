// The manager's drawing resources (render target, 19 brushes, the round
// stroke, the background gradient, ten text formats), the icon cache (each
// icon also scaled once to the sizes it is drawn at), the placeholder glyphs,
// the two text routines with the layouts they keep between paints, and the
// scroll bars.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/config/settings_files.h"
#include "app/pluginhost/manager/owner.h"
#include "app/pluginhost/manager/state.h"
#include "app/base/win32.h"
#include <wincodec.h>
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/win32_objects.h"
#include "app/ui/skin/palette.h"

namespace {

// Builds the manager's drawing objects, keeps bitmaps and text layouts in the shared ZemMk()
// state, and draws shapes, text, icons and scroll bars through ZemActiveOps. ZemMkEnsureResources
// comes first; it rebuilds everything when the palette or scale changes, and ZemMkReleaseResources
// drops the cached objects along with the target and formats they were made from. A drawing
// routine looks in its cache, fills it on a miss and, where a bitmap could not be made, draws the
// shape directly. The glyph, background, layout, height and width caches are emptied whole when
// full, so pointers into them must not be held across calls.
constexpr size_t kIconLimit = 262144;

ZemColor Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

// Body formats wrap and start at the top; the others stay on one line, centred vertically, and end
// in an ellipsis when cut. The size is in points times the window's scale e. A null result stays
// in the format table, where the text routines check for it.
ZemTextFormat* Format(float points, int32_t weight, bool body, float e) {
  ZemTextFormat* f = nullptr;
  if (ZemActiveOps->CreateTextFormat(L"Segoe UI", nullptr, weight, 0, 5, points * e, L"zh-cn", &f) < 0 || !f)
    return nullptr;
  ZemActiveOps->SetTextAlignment(f, kZemAlignLeading);
  ZemActiveOps->SetParagraphAlignment(f, body ? kZemParagraphNear : kZemParagraphCentre);
  ZemActiveOps->SetFormatWrapping(f, body ? kZemWrap : kZemNoWrap);
  if (!body) ZemActiveOps->SetFormatEllipsis(f);
  return f;
}

// Negative sizes are raised to 0. The caller owns the layout and either frees it or hands it to
// ZemMkKeepLayout.
ZemTextLayout* Layout(const std::wstring& text, ZemTextFormat* f, float w, float h) {
  ZemTextLayout* l = nullptr;
  if (ZemActiveOps->CreateTextLayout(text.c_str(), static_cast<uint32_t>(text.size()), f, std::max(0.0f, w),
                                     std::max(0.0f, h), &l) < 0)
    return nullptr;
  return l;
}

// The box is 10000 high so that it does not limit the measured text. A failure reports a huge
// height, which ZemMkDrawBlock reads as "does not fit".
float LayoutHeight(const std::wstring& text, ZemTextFormat* f, float w) {
  ZemTextLayout* l = Layout(text, f, w, 10000);
  if (!l) return 1e9f;
  ZemTextMetrics m{};
  const float h = ZemActiveOps->GetLayoutMetrics(l, &m) >= 0 ? m.height : 1e9f;
  ZemCachedLayoutFree(l);
  return h;
}

// The first frame of an image file as premultiplied BGRA rows; false for
// anything WIC does not read or a picture above 2048 x 2048.
bool DecodePixels(const std::string& bytes, std::vector<uint32_t>* pixels, uint32_t* width, uint32_t* height) {
  if (!ZemImagingFactory || bytes.empty()) return false;
  // The memory has to be movable, as CreateStreamOnHGlobal asks for it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return false;
  if (void* dst = GlobalLock(block)) {
    std::memcpy(dst, bytes.data(), bytes.size());
    GlobalUnlock(block);
  } else {
    GlobalFree(block);
    return false;
  }
  ZemComPtr<IStream> stream;
  // TRUE hands the block to the stream, which frees it on its last release. Only when this call
  // fails must the block be freed by hand.
  if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
    GlobalFree(block);
    return false;
  }
  ZemComPtr<IWICBitmapDecoder> decoder;
  ZemComPtr<IWICBitmapFrameDecode> frame;
  ZemComPtr<IWICFormatConverter> converter;
  UINT w = 0, h = 0;
  // The size is checked before the pixel buffer is allocated: at 2048 x 2048 it takes 16 MB, and w
  // * h * 4 stays well within 32 bits.
  if (FAILED(ZemImagingFactory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0 || w > 2048 ||
      h > 2048 || FAILED(ZemImagingFactory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom)))
    return false;
  pixels->assign(static_cast<size_t>(w) * h, 0);
  if (FAILED(converter->CopyPixels(nullptr, w * 4, w * h * 4, reinterpret_cast<BYTE*>(pixels->data())))) return false;
  *width = w;
  *height = h;
  return true;
}

// Premultiplied pixels to w x h: the mean of the covered source pixels when
// shrinking, bilinear when growing.
std::vector<uint32_t> ScalePixels(const std::vector<uint32_t>& src, uint32_t sw, uint32_t sh, int32_t w, int32_t h) {
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  const double fx = static_cast<double>(sw) / w, fy = static_cast<double>(sh) / h;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      double sum[4] = {0, 0, 0, 0}, weight = 0;
      auto add = [&](uint32_t px, double k) {
        // The four bytes are treated alike, so the channel order does not matter. Averaging
        // premultiplied values keeps the hidden colour of transparent pixels out of the edges.
        for (int c = 0; c < 4; ++c) sum[c] += k * ((px >> (8 * c)) & 0xff);
        weight += k;
      };
      // One shrinking axis is enough to choose the mean for both.
      if (fx > 1 || fy > 1) {
        const uint32_t x0 = static_cast<uint32_t>(x * fx), y0 = static_cast<uint32_t>(y * fy);
        // From 100 to 44 pixels fx is about 2.27: column 0 takes source pixels 0 to 2 and column 1
        // takes 2 to 4, so a pixel on the border counts fully in both. The outer max guarantees at
        // least one pixel when the other axis grows.
        const uint32_t x1 = std::max(x0 + 1, std::min(sw, static_cast<uint32_t>(std::ceil((x + 1) * fx))));
        const uint32_t y1 = std::max(y0 + 1, std::min(sh, static_cast<uint32_t>(std::ceil((y + 1) * fy))));
        for (uint32_t v = y0; v < y1; ++v)
          for (uint32_t u = x0; u < x1; ++u) add(src[static_cast<size_t>(v) * sw + u], 1);
      } else {
        // Maps pixel centres, not corners. From 2 to 4 pixels column 0 lands at -0.25 and is
        // clamped to 0, and column 1 lands at 0.25, a quarter of the way to the second pixel.
        const double u = std::clamp((x + 0.5) * fx - 0.5, 0.0, sw - 1.0), v = std::clamp((y + 0.5) * fy - 0.5, 0.0, sh - 1.0);
        const uint32_t u0 = static_cast<uint32_t>(u), v0 = static_cast<uint32_t>(v);
        // At the last column or row the neighbour is the pixel itself, so nothing is read past the
        // end.
        const uint32_t u1 = std::min(u0 + 1, sw - 1), v1 = std::min(v0 + 1, sh - 1);
        const double a = u - u0, b = v - v0;
        add(src[static_cast<size_t>(v0) * sw + u0], (1 - a) * (1 - b));
        add(src[static_cast<size_t>(v0) * sw + u1], a * (1 - b));
        add(src[static_cast<size_t>(v1) * sw + u0], (1 - a) * b);
        add(src[static_cast<size_t>(v1) * sw + u1], a * b);
      }
      uint32_t px = 0;
      // The weight cannot be zero: the mean adds 1 for each of at least one pixel, and the four
      // bilinear weights add up to 1.
      for (int c = 0; c < 4; ++c) px |= static_cast<uint32_t>(std::lround(sum[c] / weight)) << (8 * c);
      out[static_cast<size_t>(y) * w + x] = px;
    }
  }
  return out;
}

// Premultiplied BGRA rows of w x h as a bitmap of the target; null on failure.
ZemBitmap* BitmapOfPixels(ZemRenderTarget* target, std::vector<uint32_t>& px, int32_t w, int32_t h) {
  ZemComPtr<IWICBitmap> wic;
  if (FAILED(ZemImagingFactory->CreateBitmapFromMemory(w, h, GUID_WICPixelFormat32bppPBGRA, w * 4,
                                                       static_cast<UINT>(px.size() * 4),
                                                       reinterpret_cast<BYTE*>(px.data()), &wic)))
    return nullptr;
  ZemBitmap* bmp = nullptr;
  if (ZemActiveOps->CreateBitmapFromWic(target, wic.p, &bmp) < 0) return nullptr;
  return bmp;
}

// The icon file scaled to w x h as a bitmap of the target; null on failure.
ZemBitmap* FittedIcon(const std::wstring& path, int32_t w, int32_t h) {
  ZemMkState& s = ZemMk();
  std::string bytes;
  std::vector<uint32_t> src;
  uint32_t sw = 0, sh = 0;
  if (!s.target || !ZemReadFile(path, &bytes, kIconLimit) || !DecodePixels(bytes, &src, &sw, &sh)) return nullptr;
  std::vector<uint32_t> px = ScalePixels(src, sw, sh, w, h);
  return BitmapOfPixels(s.target, px, w, h);
}

// One stroke or dot of a placeholder glyph, in the glyph's 16-unit square:
// 'l' a line, 'r' a rounded rectangle's outline, 'e' a circle's outline, 'f'
// a filled circle (brush of its own).
struct GlyphPart {
  char kind;
  // For 'e' and 'f' the point x1, y1 is the centre, r the radius, and x2, y2 stay 0. For 'r' the
  // points are opposite corners and r the corner radius; a line has no use for r.
  float x1, y1, x2, y2, r;
  int brush;
};

// Numbers 1 to 3 are the samples' pictures; any other number gives the default one. Parts made by
// the two helpers use the accent brush, and the dots name their own.
std::vector<GlyphPart> GlyphParts(int32_t glyph) {
  auto l = [](float a, float b, float c, float d) { return GlyphPart{'l', a, b, c, d, 0, kMkAccent}; };
  auto r = [](float a, float b, float c, float d, float k) { return GlyphPart{'r', a, b, c, d, k, kMkAccent}; };
  switch (glyph) {
    case 1:
      return {r(1.6f, 3.4f, 14.4f, 12.6f, 1.8f), l(4.3f, 10.3f, 4.3f, 5.7f), l(4.3f, 5.7f, 6.7f, 8.1f),
              l(6.7f, 8.1f, 9.1f, 5.7f),          l(9.1f, 5.7f, 9.1f, 10.3f),  l(11.9f, 5.7f, 11.9f, 10.5f),
              l(10.2f, 8.8f, 11.9f, 10.5f),       l(11.9f, 10.5f, 13.6f, 8.8f)};
    case 2:
      return {l(5.4f, 3.6f, 7.6f, 3.6f),         l(7.6f, 3.6f, 9.2f, 5.5f), l(9.2f, 5.5f, 14, 5.5f),
              r(2, 5.5f, 14, 12.6f, 1.6f),       {'f', 5.4f, 9.1f, 0, 0, 1.25f, kMkCoral},
              {'f', 8, 9.1f, 0, 0, 1.25f, kMkAmber}, {'f', 10.6f, 9.1f, 0, 0, 1.25f, kMkBlue}};
    case 3:
      return {r(2.4f, 2.6f, 10.6f, 12.2f, 1.6f), l(4.8f, 5.8f, 8.2f, 5.8f), l(4.8f, 8.2f, 7.2f, 8.2f),
              {'e', 10.7f, 10.7f, 0, 0, 2.7f, kMkAccent}, l(12.8f, 12.8f, 14.4f, 14.4f)};
    default:
      return {l(8, 1.8f, 13.6f, 4.9f), l(13.6f, 4.9f, 13.6f, 11.1f), l(13.6f, 11.1f, 8, 14.2f),
              l(8, 14.2f, 2.4f, 11.1f), l(2.4f, 11.1f, 2.4f, 4.9f), l(2.4f, 4.9f, 8, 1.8f),
              l(2.4f, 4.9f, 8, 8),      l(8, 8, 13.6f, 4.9f),      l(8, 8, 8, 14.2f)};
  }
}

// Signed distance from p to a part's ink (negative inside), lengths in pixels.
float PartDistance(const GlyphPart& g, float u, float w, float px, float py) {
  const float x1 = u * (g.x1 - 8), y1 = u * (g.y1 - 8), x2 = u * (g.x2 - 8), y2 = u * (g.y2 - 8);
  switch (g.kind) {
    case 'l': {
      const float dx = x2 - x1, dy = y2 - y1, len = dx * dx + dy * dy;
      // The nearest point of the segment, held between its ends, which gives lines round caps. A
      // line of no length is treated as a dot.
      const float t = len > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / len, 0.0f, 1.0f) : 0;
      return std::hypot(px - x1 - t * dx, py - y1 - t * dy) - w / 2;
    }
    case 'r': {
      const float k = g.r * u, cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
      const float qx = std::fabs(px - cx) - (x2 - x1) / 2 + k, qy = std::fabs(py - cy) - (y2 - y1) / 2 + k;
      // Distance to the filled rounded rectangle, negative inside. Taking its absolute value less
      // half the stroke width then leaves just the outline.
      const float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - k;
      return std::fabs(d) - w / 2;
    }
    case 'e': return std::fabs(std::hypot(px - x1, py - y1) - g.r * u) - w / 2;
    default: return std::hypot(px - x1, py - y1) - g.r * u;
  }
}

// The glyph rasterised once at a scale and a quarter-pixel offset:
// premultiplied pixels of a square of `size`, the glyph's centre at
// size / 2 + (fx, fy). Null without an imaging factory.
ZemBitmap* GlyphBitmap(int32_t glyph, float u, float w, float fx, float fy, int32_t size) {
  ZemMkState& s = ZemMk();
  // Null makes ZemMkDrawGlyph draw the parts as vectors instead.
  if (!ZemImagingFactory || !s.target || !s.brushes[kMkAccent]) return nullptr;
  const std::vector<GlyphPart> parts = GlyphParts(glyph);
  ZemColor colours[kMkBrushCount] = {};
  // Colours are read back from the brushes, so the bitmap matches what direct drawing would use.
  // One brush without an object gives up the whole bitmap.
  for (const GlyphPart& g : parts) {
    if (!s.brushes[g.brush]) return nullptr;
    colours[g.brush] = ZemActiveOps->GetBrushColor(s.brushes[g.brush]);
  }
  std::vector<uint32_t> px(static_cast<size_t>(size) * size);
  const float c = size / 2.0f;
  for (int32_t j = 0; j < size; ++j) {
    for (int32_t i = 0; i < size; ++i) {
      // The pixel's centre relative to the glyph's centre, which is moved by the fraction fx, fy.
      const float x = i + 0.5f - c - fx, y = j + 0.5f - c - fy;
      // Strokes in the accent colour are one ink; dots go over them.
      float ink = 0;
      // Takes the strongest coverage instead of blending stroke over stroke, so a translucent
      // accent does not darken where lines meet. Coverage is 0.5 on the edge and full from half a
      // pixel inside.
      for (const GlyphPart& g : parts)
        if (g.brush == kMkAccent) ink = std::max(ink, std::clamp(0.5f - PartDistance(g, u, w, x, y), 0.0f, 1.0f));
      const ZemColor& a = colours[kMkAccent];
      // Premultiplied and in the order blue, green, red, alpha, as the 32bppPBGRA format wants.
      float out[4] = {a.b * a.a * ink, a.g * a.a * ink, a.r * a.a * ink, a.a * ink};
      for (const GlyphPart& g : parts) {
        if (g.brush == kMkAccent) continue;
        const float k = std::clamp(0.5f - PartDistance(g, u, w, x, y), 0.0f, 1.0f) * colours[g.brush].a;
        const ZemColor& d = colours[g.brush];
        const float mine[4] = {d.b * k, d.g * k, d.r * k, k};
        // The usual "over" rule for premultiplied colours: a dot that covers the pixel fully and
        // is opaque replaces what lies below.
        for (int n = 0; n < 4; ++n) out[n] = mine[n] + out[n] * (1 - k);
      }
      uint32_t v = 0;
      for (int n = 0; n < 4; ++n) v |= static_cast<uint32_t>(std::lround(std::clamp(out[n], 0.0f, 1.0f) * 255)) << (8 * n);
      px[static_cast<size_t>(j) * size + i] = v;
    }
  }
  return BitmapOfPixels(s.target, px, size, size);
}

void ReleaseFitted(ZemMkIconEntry& icon) {
  for (ZemMkIconEntry::Fitted& f : icon.fitted) ZemBitmapRelease(f.bitmap);
  icon.fitted.clear();
}

void ReleaseGlyphs() {
  for (ZemMkGlyphEntry& g : ZemMk().glyphs) ZemBitmapRelease(g.bitmap);
  ZemMk().glyphs.clear();
}

void ReleaseGrounds() {
  for (ZemMkGroundEntry& g : ZemMk().grounds) ZemBitmapRelease(g.bitmap);
  ZemMk().grounds.clear();
}

// Premultiplied pixels of a rounded rectangle of w x h at (m, m) filled, then
// (edge not negative) outlined by a line of `line` centred on its edge, the two composed as the
// target composes them; coverage is the signed distance to the edge, clamped.
// Null without an imaging factory.
// With toggle 1 or 2: no outline, a knob of `edge` inset by `line` at the left or right end.
ZemBitmap* GroundBitmap(int32_t w, int32_t h, float radius, float line, int fill, int edge, int32_t m,
                        int toggle = 0) {
  ZemMkState& s = ZemMk();
  if (!ZemImagingFactory || !s.target || !s.brushes[fill] || (edge >= 0 && !s.brushes[edge])) return nullptr;
  const ZemColor f = ZemActiveOps->GetBrushColor(s.brushes[fill]);
  const ZemColor e = edge >= 0 ? ZemActiveOps->GetBrushColor(s.brushes[edge]) : ZemColor{0, 0, 0, 0};
  // The bitmap is larger than the rectangle by m on each side, because half of the outline falls
  // outside it. Whoever draws it has to grow the destination by the same m.
  const int32_t bw = w + 2 * m, bh = h + 2 * m;
  // A radius above half the shorter side is cut down, which turns the shape into a pill.
  const float k = std::min({radius, w / 2.0f, h / 2.0f});
  // For a 42 x 24 switch with inset 3 and margin 1 the knob's radius is 9 and its centre lies at x
  // = 13 when off and x = 31 when on.
  const float knob = (h - 2 * line) / 2, knobX = m + (toggle == 2 ? w - line - knob : line + knob);
  std::vector<uint32_t> px(static_cast<size_t>(bw) * bh);
  for (int32_t j = 0; j < bh; ++j) {
    for (int32_t i = 0; i < bw; ++i) {
      const float qx = std::fabs(i + 0.5f - m - w / 2.0f) - w / 2.0f + k;
      const float qy = std::fabs(j + 0.5f - m - h / 2.0f) - h / 2.0f + k;
      const float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - k;
      const float a = std::clamp(0.5f - d, 0.0f, 1.0f) * f.a;
      // With a 1.2 line the coverage is full on the edge and 0.1 one pixel away. A line thinner
      // than a pixel is capped at its own width, so 0.5 gives half coverage.
      const float b =
          (toggle ? std::clamp(0.5f - std::hypot(i + 0.5f - knobX, j + 0.5f - m - h / 2.0f) + knob, 0.0f, 1.0f)
                  : std::clamp(line / 2 + 0.5f - std::fabs(d), 0.0f, std::min(line, 1.0f))) *
          e.a;
      const float out[4] = {e.b * b + f.b * a * (1 - b), e.g * b + f.g * a * (1 - b), e.r * b + f.r * a * (1 - b),
                            b + a * (1 - b)};
      uint32_t v = 0;
      for (int n = 0; n < 4; ++n) v |= static_cast<uint32_t>(std::lround(std::clamp(out[n], 0.0f, 1.0f) * 255)) << (8 * n);
      px[static_cast<size_t>(j) * bw + i] = v;
    }
  }
  return BitmapOfPixels(s.target, px, bw, bh);
}

// The clip keeps text that is larger than its box from showing outside it.
void DrawLayoutClipped(ZemTextLayout* l, const ZemRect& r, ZemBrush* b) {
  ZemMkState& s = ZemMk();
  ZemActiveOps->PushClip(s.target, &r, 0);
  ZemActiveOps->DrawTextLayout(s.target, {r.left, r.top}, l, b, 0);
  ZemActiveOps->PopClip(s.target);
}

}  // namespace

// The part after the text has a fixed length of six characters, so two keys are equal just when
// text, kind, format and both sizes are. Colour is left out because the brush is given at drawing
// time.
std::wstring ZemMkLayoutKey(wchar_t kind, const std::wstring& text, int format, float w, float h) {
  std::wstring key = text;
  key += kind;
  key += static_cast<wchar_t>(0xF000 + format);
  for (float v : {w, h}) {
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof v);
    // The sizes go in as raw bits, split into two 16-bit halves, so a layout is reused for exactly
    // the same width and height and not for a near one.
    std::memcpy(&bits, &v, sizeof bits);
    key += static_cast<wchar_t>(bits >> 16);
    key += static_cast<wchar_t>(bits & 0xFFFF);
  }
  return key;
}

// Gives null on a miss. The layout still belongs to the cache, so the caller must not free it.
ZemTextLayout* ZemMkKeptLayout(const std::wstring& key) {
  const ZemMkState& s = ZemMk();
  auto it = s.layouts.find(key);
  return it == s.layouts.end() ? nullptr : it->second;
}

// Takes over the layout. Callers look the key up first, because emplace would leave a layout
// already stored under that key in place.
void ZemMkKeepLayout(std::wstring key, ZemTextLayout* l) {
  ZemMkState& s = ZemMk();
  // A bound for pages scrolled through many different texts.
  if (s.layouts.size() >= 1024) ZemMkForgetLayouts();
  s.layouts.emplace(std::move(key), l);
}

namespace {

// The shared gate of the two text routines: it checks the index ranges before the arrays are read
// and turns away empty text and empty rectangles.
bool Drawable(const std::wstring& text, const ZemRect& r, int format, int brush) {
  const ZemMkState& s = ZemMk();
  return !text.empty() && s.target && ZemActiveOps && format >= 0 && format < kMkFormatCount &&
         s.formats[format] && brush >= 0 && brush < kMkBrushCount && s.brushes[brush] && r.right > r.left &&
         r.bottom > r.top;
}

}  // namespace

// Cheap when nothing changed, so it can be called before each paint. If the target cannot be made,
// s.target stays null and the next call tries again.
void ZemMkEnsureResources() {
  ZemMkState& s = ZemMk();
  if (!ZemActiveOps || !s.hwnd) return;
  const ZemMkOwnerFacts facts = ZemMkWindowFacts(ZemMkOwner());
  const float e = s.dpiScale * facts.zoom;
  // Palette generation and scale decide every object below. The scale is the window's DPI scale
  // times the owner's zoom, so a zoom change rebuilds as well.
  if (s.target && s.builtGeneration == ZemPaletteGeneration && s.builtScale == e) return;
  ZemMkReleaseResources();
  RECT rc{0, 0, 1, 1};
  GetClientRect(s.hwnd, &rc);
  ZemRenderTarget* t = nullptr;
  // A minimised window has an empty client area; the size is raised to 1 x 1 for the target.
  if (ZemActiveOps->CreateTarget(s.hwnd, std::max<LONG>(1, rc.right - rc.left), std::max<LONG>(1, rc.bottom - rc.top),
                                 &t) < 0 ||
      !t)
    return;
  s.target = t;
  const ZemPalette& p = ZemCurrentPalette;
  ZemColor bg1 = p[kZemBg1];
  // The window's background is forced opaque, whatever alpha the skin gives it.
  bg1.a = 1;
  // colours[i] becomes brushes[i], so the order has to be that of the kMk brush numbers.
  const ZemColor colours[kMkBrushCount] = {
      bg1, p[kZemBorder], p[kZemBorderStrong], p[kZemText], p[kZemTextDim], p[kZemTextFaint], p[kZemAccent],
      p[kZemAccent2], p[kZemAccentSoft], p[kZemPanel], p[kZemPanel2], p[kZemRowHover], p[kZemOk], p[kZemWarn],
      {1, 1, 1, 1}, Rgb(224, 68, 46), Rgb(229, 112, 92), Rgb(232, 184, 74), Rgb(92, 168, 232)};
  for (int i = 0; i < kMkBrushCount; ++i) {
    ZemBrush* b = nullptr;
    // A brush that fails is left null and the build goes on; the drawing routines skip what needs
    // it.
    if (ZemActiveOps->CreateSolidBrush(t, &colours[i], &b) >= 0) s.brushes[i] = b;
  }
  s.gradientColor = p[kZemBg2];
  s.gradientColor.a = 1;
  ZemStrokeStyle* stroke = nullptr;
  if (ZemActiveOps->CreateRoundStroke(&stroke) >= 0) s.stroke = stroke;
  struct Spec {
    float points;
    int32_t weight;
    bool body;
  };
  // In the order of the kMkFmt numbers. One entry is a wrapping body format. At a scale of 1.5 the
  // first one becomes 22.5 points.
  static const Spec specs[kMkFormatCount] = {{15, 600, false},  {11, 400, false}, {13, 600, false}, {10.5f, 400, false},
                                             {11, 400, true},   {11.5f, 400, false}, {12, 400, false},
                                             {10, 400, false},  {13, 400, false}, {12, 400, false}};
  for (int i = 0; i < kMkFormatCount; ++i) s.formats[i] = Format(specs[i].points, specs[i].weight, specs[i].body, e);
  s.builtGeneration = ZemPaletteGeneration;
  s.builtScale = e;
  s.darkTitle = ZemPaletteIsDark(p);
  ZemApplyDwmDarkMode(s.hwnd);
}

// Can run with nothing built: each pointer is set to null after its release and each cache is
// cleared, so a second call finds no old objects.
void ZemMkReleaseResources() {
  ZemMkState& s = ZemMk();
  // The hook gets the target while it still exists, so it has to run before the release.
  if (s.target && ZemActiveBackEndHooks.forgetTargetLayer) ZemActiveBackEndHooks.forgetTargetLayer(s.target);
  ZemReleaseTarget(s.target);
  s.target = nullptr;
  for (ZemBrush*& b : s.brushes) {
    ZemReleaseBrush(b);
    b = nullptr;
  }
  ZemReleaseBrush(s.gradient);
  s.gradient = nullptr;
  // A height no window has, so the next gradient cannot be taken for an existing one.
  s.gradientHeight = -1;
  ZemReleaseStroke(s.stroke);
  s.stroke = nullptr;
  // Icons, glyphs and backgrounds are bitmaps of the target just released and cannot be drawn on a
  // new one.
  for (ZemMkIconEntry& icon : s.icons) {
    ZemBitmapRelease(icon.bitmap);
    ReleaseFitted(icon);
  }
  s.icons.clear();
  ReleaseGlyphs();
  ReleaseGrounds();
  // The edit boxes hold plain pointers to these formats, so they are cleared before the formats
  // are released.
  if (s.hwnd)
    for (ZemEditBox* box : ZemEditBoxesOf(s.hwnd)) box->format = nullptr;
  if (ZemActiveBackEndHooks.forgetAllTrimmingSigns) ZemActiveBackEndHooks.forgetAllTrimmingSigns();
  // The layouts were made from the formats and go before them.
  ZemMkForgetLayouts();
  for (ZemTextFormat*& f : s.formats) {
    ZemReleaseTextFormat(f);
    f = nullptr;
  }
  // Widths were measured with the old formats, at the old scale.
  s.widths.clear();
  s.builtGeneration = -1;
}

// Gives the file's bitmap at its own size. The write time is looked up at each call, so a replaced
// icon shows at the next paint; the bitmap stays with the cache.
ZemBitmap* ZemMkIcon(const std::wstring& path) {
  ZemMkState& s = ZemMk();
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // Stays 0 when the file has no attributes to read. A new entry starts at 0 too, so for a path
  // that does not exist the lookup ends at the time check with a null bitmap.
  uint64_t time = 0;
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    time = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  auto it = std::find_if(s.icons.begin(), s.icons.end(), [&](const ZemMkIconEntry& e) { return e.path == path; });
  if (it == s.icons.end()) {
    s.icons.push_back({path, 0, nullptr});
    it = s.icons.end() - 1;
  }
  // An unchanged time also returns a remembered failure, so a broken image is not read again at
  // each paint.
  if (time == it->time) return it->bitmap;
  ZemBitmapRelease(it->bitmap);
  it->bitmap = nullptr;
  // The scaled copies were made from the old file and have to go with its bitmap.
  ReleaseFitted(*it);
  // Stored before the decoding, so a failed attempt counts as done until the file changes.
  it->time = time;
  // A folder has a time but no bytes to read.
  const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (time != 0 && !folder && s.target) {
    std::string bytes;
    if (ZemReadFile(path, &bytes, kIconLimit) && !bytes.empty())
      it->bitmap = ZemDecodeImage(s.target, bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  return it->bitmap;
}

// Returns false when there is nothing to show, and the card then draws a glyph instead.
bool ZemMkDrawIcon(const std::wstring& path, const ZemRect& box) {
  ZemMkState& s = ZemMk();
  if (path.empty() || !s.target) return false;
  ZemBitmap* bmp = ZemMkIcon(path);
  if (!bmp) return false;
  const ZemSize size = ZemActiveOps->GetBitmapSize(bmp);
  if (size.width == 0 || size.height == 0) return false;
  const float bw = box.right - box.left, bh = box.bottom - box.top;
  // The smaller ratio keeps the whole picture in the box. For 64 x 32 in 44 x 44 it is 0.6875:
  // drawn 44 x 22, 11 pixels down from the top.
  const float k = std::min(bw / size.width, bh / size.height);
  const float w = size.width * k, h = size.height * k;
  const float x = box.left + (bw - w) / 2, y = box.top + (bh - h) / 2;
  // Scaled once to its drawn pixels, then copied one to one at every paint.
  const int32_t fw = std::max(1, static_cast<int32_t>(std::lround(w))), fh = std::max(1, static_cast<int32_t>(std::lround(h)));
  auto icon = std::find_if(s.icons.begin(), s.icons.end(), [&](const ZemMkIconEntry& e) { return e.path == path; });
  ZemBitmap* fitted = nullptr;
  if (icon != s.icons.end()) {
    auto f = std::find_if(icon->fitted.begin(), icon->fitted.end(),
                          [&](const ZemMkIconEntry::Fitted& e) { return e.width == fw && e.height == fh; });
    if (f == icon->fitted.end()) {
      // A null result is stored as well, so a size that failed is not tried again at each paint
      // and the unscaled bitmap is used.
      icon->fitted.push_back({fw, fh, FittedIcon(path, fw, fh)});
      f = icon->fitted.end() - 1;
    }
    fitted = f->bitmap;
  }
  if (fitted) {
    // The position is rounded to whole pixels, so the copy keeps its pixels as they are.
    const float fx = std::round(x), fy = std::round(y);
    const ZemRect dest{fx, fy, fx + fw, fy + fh};
    ZemActiveOps->DrawBitmap(s.target, fitted, &dest, 1.0f, 0, nullptr);
    return true;
  }
  const ZemRect dest{x, y, x + w, y + h};
  ZemActiveOps->DrawBitmap(s.target, bmp, &dest, 1.0f, 2, nullptr);
  return true;
}

// cx, cy is the glyph's centre. Without a target, accent brush or stroke style nothing is drawn.
void ZemMkDrawGlyph(int32_t glyph, float cx, float cy) {
  ZemMkState& s = ZemMk();
  ZemBrush* accent = s.brushes[kMkAccent];
  if (!s.target || !accent || !s.stroke) return;
  const float u = 2.1f * ZemMkScale(1), w = ZemMkScale(2);
  // One bitmap copied at every paint; made again for a new scale or offset.
  const int32_t g = glyph >= 1 && glyph <= 3 ? glyph : 0;
  // Rounds the fraction down to quarters, so 100.3 gives 0.25 and 37.8 would give 0.75. That
  // limits a glyph to 16 bitmaps per scale while its place stays within a quarter pixel.
  const float fx = std::floor((cx - std::floor(cx)) * 4) / 4, fy = std::floor((cy - std::floor(cy)) * 4) / 4;
  // The ink reaches at most 6.4 units from the centre along each axis, plus half a stroke. At
  // scale 1 that gives 2 * ceil(13.86 + 2) + 2 = 34. The size is always even, so half of it is a
  // whole number of pixels.
  const int32_t size = 2 * static_cast<int32_t>(std::ceil(6.6f * u + w)) + 2;
  auto it = std::find_if(s.glyphs.begin(), s.glyphs.end(), [&](const ZemMkGlyphEntry& e) {
    return e.glyph == g && e.unit == u && e.fx == fx && e.fy == fy;
  });
  if (it == s.glyphs.end()) {
    // Emptied before the new bitmap is made, so the new one is not released with the rest.
    if (s.glyphs.size() >= 64) ReleaseGlyphs();
    s.glyphs.push_back({g, u, fx, fy, GlyphBitmap(g, u, w, fx, fy, size)});
    it = s.glyphs.end() - 1;
  }
  if (it->bitmap) {
    // The square sits on whole pixels, as the fraction is already in the bitmap: for cx = 100.3
    // and size 34 it starts at 83.
    const float x = std::floor(cx) - size / 2, y = std::floor(cy) - size / 2;
    const ZemRect dest{x, y, x + size, y + size};
    ZemActiveOps->DrawBitmap(s.target, it->bitmap, &dest, 1.0f, 0, nullptr);
    return;
  }
  // The direct way, for when no bitmap could be made: the point (8, 8) of the square falls on cx,
  // cy.
  auto at = [&](float x, float y) { return ZemPoint{cx + u * (x - 8), cy + u * (y - 8)}; };
  for (const GlyphPart& p : GlyphParts(g)) {
    ZemBrush* b = s.brushes[p.brush];
    if (!b) continue;
    const ZemPoint a = at(p.x1, p.y1);
    if (p.kind == 'l') {
      ZemActiveOps->DrawLine(s.target, a, at(p.x2, p.y2), b, w, s.stroke);
    } else if (p.kind == 'r') {
      const ZemPoint z = at(p.x2, p.y2);
      const ZemRoundRect rr{{a.x, a.y, z.x, z.y}, p.r * u, p.r * u};
      ZemActiveOps->DrawRoundRect(s.target, &rr, b, w, s.stroke);
    } else {
      const ZemEllipse e{a, p.r * u, p.r * u};
      if (p.kind == 'e')
        ZemActiveOps->DrawEllipse(s.target, &e, b, w, s.stroke);
      else
        ZemActiveOps->FillEllipse(s.target, &e, b);
    }
  }
}

// One line, trimmed with an ellipsis. Wrapping is switched off on the layout itself, so a body
// format works here too.
void ZemMkDrawLine(const std::wstring& text, const ZemRect& r, int format, int brush) {
  if (!Drawable(text, r, format, brush)) return;
  ZemMkState& s = ZemMk();
  const float w = r.right - r.left, h = r.bottom - r.top;
  std::wstring key = ZemMkLayoutKey(L'l', text, format, w, h);
  ZemTextLayout* l = ZemMkKeptLayout(key);
  if (!l) {
    l = Layout(text, s.formats[format], w, h);
    if (!l) return;
    ZemActiveOps->SetLayoutWrapping(l, kZemNoWrap);
    ZemActiveOps->SetLayoutEllipsis(l);
    ZemMkKeepLayout(std::move(key), l);
  }
  DrawLayoutClipped(l, r, s.brushes[brush]);
}

// Wraps the text and, when it is too tall, shows the longest beginning that fits with an ellipsis
// after it. The outcome is kept under the full text and size, so the search runs once per text and
// box.
void ZemMkDrawBlock(const std::wstring& text, const ZemRect& r, int format, int brush) {
  if (!Drawable(text, r, format, brush)) return;
  ZemMkState& s = ZemMk();
  ZemTextFormat* f = s.formats[format];
  const float w = r.right - r.left, h = r.bottom - r.top;
  std::wstring key = ZemMkLayoutKey(L'b', text, format, w, h);
  if (ZemTextLayout* kept = ZemMkKeptLayout(key)) {
    DrawLayoutClipped(kept, r, s.brushes[brush]);
    return;
  }
  // Most texts fit: the measuring layout is the one drawn.
  if (ZemTextLayout* whole = Layout(text, f, w, 10000)) {
    ZemTextMetrics m{};
    // The kept layout is 10000 high, which suits formats that start at the top; a vertically
    // centred format would put the text far below the box.
    if (ZemActiveOps->GetLayoutMetrics(whole, &m) >= 0 && m.height <= h) {
      ZemMkKeepLayout(std::move(key), whole);
      DrawLayoutClipped(whole, r, s.brushes[brush]);
      return;
    }
    ZemCachedLayoutFree(whole);
  }
  // What is drawn if not even one character fits.
  std::wstring best = L"\u2026";
  size_t low = 0, high = text.size();
  while (low < high) {
    // Rounds up, or the loop would not end: with low 4 and high 5 it tries 5, while rounding down
    // would try 4 again and again.
    const size_t probe = (low + high + 1) / 2;
    std::wstring t = text.substr(0, probe);
    // Drops one blank so the ellipsis follows the last word directly.
    if (!t.empty() && (t.back() == L' ' || t.back() == L'\t')) t.pop_back();
    t += L"\u2026";
    if (LayoutHeight(t, f, w) <= h) {
      low = probe;
      best = t;
    } else {
      high = probe - 1;
    }
  }
  ZemTextLayout* l = Layout(best, f, w, h);
  if (!l) return;
  ZemMkKeepLayout(std::move(key), l);
  DrawLayoutClipped(l, r, s.brushes[brush]);
}

// Clears measured heights as well as layouts; widths stay until the formats are released.
void ZemMkForgetLayouts() {
  ZemMkState& s = ZemMk();
  for (auto& kept : s.layouts) ZemCachedLayoutFree(kept.second);
  s.layouts.clear();
  s.heights.clear();
}

float ZemMkTextHeight(const std::wstring& text, int format, float width, float fallback) {
  ZemMkState& s = ZemMk();
  ZemTextFormat* f = format >= 0 && format < kMkFormatCount ? s.formats[format] : nullptr;
  if (!f) return fallback;
  // The fallback is part of the key in place of the height, since it also goes into the measuring.
  std::wstring key = ZemMkLayoutKey(L'h', text, format, width, fallback);
  auto it = s.heights.find(key);
  if (it != s.heights.end()) return it->second;
  const float h = ZemMeasureTextHeight(text.c_str(), f, width, fallback);
  if (s.heights.size() >= 1024) s.heights.clear();
  s.heights.emplace(std::move(key), h);
  return h;
}

// The format must be a valid index; it is not range-checked here, unlike in ZemMkTextHeight.
// Before the formats exist the fallback is returned and nothing is kept.
float ZemMkTextWidth(const std::wstring& text, int format, float fallback) {
  ZemMkState& s = ZemMk();
  ZemTextFormat* f = s.formats[format];
  if (!f) return fallback;
  // Labels are measured at every paint: kept until the formats go.
  std::wstring key = text;
  // Width depends on text and format alone, so this key needs no sizes.
  key += static_cast<wchar_t>(0xF000 + format);
  auto it = s.widths.find(key);
  if (it != s.widths.end()) return it->second;
  const float w = ZemMeasureTextWidth(text.c_str(), f);
  if (s.widths.size() > 512) s.widths.clear();
  s.widths.emplace(std::move(key), w);
  return w;
}

void ZemMkFillRound(const ZemRect& r, float radius, int brush) {
  ZemMkState& s = ZemMk();
  if (!s.target || !s.brushes[brush]) return;
  const ZemRoundRect rr{r, radius, radius};
  ZemActiveOps->FillRoundRect(s.target, &rr, s.brushes[brush]);
}

// The line is centred on the rectangle's edge, so half of its width lies outside.
void ZemMkStrokeRound(const ZemRect& r, float radius, int brush, float width) {
  ZemMkState& s = ZemMk();
  if (!s.target || !s.brushes[brush]) return;
  const ZemRoundRect rr{r, radius, radius};
  ZemActiveOps->DrawRoundRect(s.target, &rr, s.brushes[brush], width, nullptr);
}

// Copies a ready bitmap of the switch when it can and otherwise leaves the drawing to
// ZemDrawToggle.
void ZemMkDrawToggle(const ZemRect& r, bool on) {
  ZemMkState& s = ZemMk();
  ZemDrawWindow owner;
  const float zoom = ZemCurrentDrawWindow(&owner) ? owner.zoomTenths / 10.0f : 1.0f;
  const float inset = zoom * s.dpiScale * 3, w = r.right - r.left, h = r.bottom - r.top;
  // The bitmap is copied one to one, so all four edges must be whole pixels. The last condition
  // leaves the knob a positive radius, and the area limit keeps large shapes out of the cache.
  bool whole = w > 0 && h > 0 && w * h <= 256 * 128 && h > 2 * inset;
  for (float v : {r.left, r.top, r.right, r.bottom})
    if (v != std::floor(v)) whole = false;
  const int fill = on ? kMkAccent : kMkBorderStrong, toggle = on ? 2 : 1;
  ZemMkGroundEntry* g = nullptr;
  if (whole && s.target) {
    const int32_t iw = static_cast<int32_t>(w), ih = static_cast<int32_t>(h);
    auto it = std::find_if(s.grounds.begin(), s.grounds.end(), [&](const ZemMkGroundEntry& e) {
      // The colours need no comparing: the toggle value decides the fill and the knob uses the
      // white brush in both states.
      return e.toggle == toggle && e.width == iw && e.height == ih && e.line == inset;
    });
    if (it == s.grounds.end()) {
      if (s.grounds.size() >= 32) ReleaseGrounds();
      s.grounds.push_back({iw, ih, h / 2, inset, fill, kMkWhite,
                           GroundBitmap(iw, ih, h / 2, inset, fill, kMkWhite, 1, toggle), toggle});
      it = s.grounds.end() - 1;
    }
    // Points into the vector, which is not changed again before the bitmap is drawn.
    g = &*it;
  }
  if (!g || !g->bitmap) {
    const ZemToggleBrushes brushes{s.brushes[kMkAccent], s.brushes[kMkBorderStrong], s.brushes[kMkWhite], nullptr};
    ZemDrawToggle(s.target, s.dpiScale, &r, &brushes, on, false);
    return;
  }
  // Grown by 1, the margin passed to GroundBitmap above.
  const ZemRect dest{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
  ZemActiveOps->DrawBitmap(s.target, g->bitmap, &dest, 1.0f, 0, nullptr);
}

// Fills and outlines a rounded rectangle from one cached bitmap. Rectangles off whole pixels, too
// large or without a bitmap are drawn directly in two steps.
void ZemMkFillAndStrokeRound(const ZemRect& r, float radius, int fill, int edge, float width) {
  ZemMkState& s = ZemMk();
  const float w = r.right - r.left, h = r.bottom - r.top;
  // Without an outline the width means nothing; setting it to 0 lets such calls share one cache
  // entry.
  if (edge < 0) width = 0;
  bool whole = w > 0 && h > 0 && w * h <= 512 * 256;
  for (float v : {r.left, r.top, r.right, r.bottom})
    if (v != std::floor(v)) whole = false;
  auto direct = [&] {
    ZemMkFillRound(r, radius, fill);
    if (edge >= 0) ZemMkStrokeRound(r, radius, edge, width);
  };
  if (!whole || !s.target) return direct();
  const int32_t iw = static_cast<int32_t>(w), ih = static_cast<int32_t>(h);
  // Half the line, rounded up, and one pixel for the soft edge: a width of 1.2 gives 2.
  const int32_t m = static_cast<int32_t>(std::ceil(width / 2)) + 1;
  auto it = std::find_if(s.grounds.begin(), s.grounds.end(), [&](const ZemMkGroundEntry& g) {
    // Switches live in the same list, so they are ruled out first.
    return !g.toggle && g.width == iw && g.height == ih && g.radius == radius && g.line == width && g.fill == fill &&
           g.edge == edge;
  });
  if (it == s.grounds.end()) {
    if (s.grounds.size() >= 32) ReleaseGrounds();
    s.grounds.push_back({iw, ih, radius, width, fill, edge, GroundBitmap(iw, ih, radius, width, fill, edge, m)});
    it = s.grounds.end() - 1;
  }
  if (!it->bitmap) return direct();
  const ZemRect dest{r.left - m, r.top - m, r.right + m, r.bottom + m};
  // GDI+ blends a bitmap with alpha per pixel at many times the cost of a
  // translucent rectangle: there only the corners and edges come from the
  // bitmap, the inside is filled. Elsewhere one call costs more than pixels.
  const int32_t bw = iw + 2 * m, bh = ih + 2 * m;
  // The square that holds a whole corner: with radius 10, width 1.2 and margin 2 it is 2 + 10 + 1
  // = 13 pixels.
  const int32_t corner = m + static_cast<int32_t>(std::ceil(std::max(radius, width / 2 + 1))) + 1;
  // The strip that holds a straight edge with its outline: 2 + 1 + 1 = 4 pixels for the same card.
  const int32_t band = m + static_cast<int32_t>(std::ceil(width / 2)) + 1;
  // A shape too small to leave a middle between its corner squares is copied whole.
  if (!ZemGdiPlusActive || bw < 2 * corner + 1 || bh < 2 * corner + 1) {
    ZemActiveOps->DrawBitmap(s.target, it->bitmap, &dest, 1.0f, 0, nullptr);
    return;
  }
  auto piece = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const ZemRect from{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)};
    const ZemRect to{dest.left + x0, dest.top + y0, dest.left + x1, dest.top + y1};
    ZemActiveOps->DrawBitmap(s.target, it->bitmap, &to, 1.0f, 0, &from);
  };
  auto inside = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const ZemRect to{dest.left + x0, dest.top + y0, dest.left + x1, dest.top + y1};
    ZemActiveOps->FillRect(s.target, &to, s.brushes[fill]);
  };
  // Eight pieces of the bitmap form the rim and three filled rectangles the inside. They meet
  // without overlapping, as a translucent fill would show twice where two of them cover a pixel.
  piece(0, 0, corner, corner);
  piece(bw - corner, 0, bw, corner);
  piece(0, bh - corner, corner, bh);
  piece(bw - corner, bh - corner, bw, bh);
  piece(corner, 0, bw - corner, band);
  piece(corner, bh - band, bw - corner, bh);
  piece(0, corner, band, bh - corner);
  piece(bw - band, corner, bw, bh - corner);
  // For a 331 x 100 card the bitmap is 335 x 104, and the three rectangles cover rows 4 to 13, 13
  // to 91 and 91 to 100.
  inside(corner, band, bw - corner, corner);
  inside(band, corner, bw - band, bh - corner);
  inside(corner, bh - corner, bw - corner, bh - band);
}

namespace {

// Large (128 pixels or more each way) and on whole pixels: worth cutting up.
bool CutUp(const ZemRect& r, float k) {
  if (r.right - r.left < 128 || r.bottom - r.top < 128) return false;
  for (float v : {r.left, r.top, r.right, r.bottom, k})
    if (v != std::floor(v)) return false;
  return true;
}

// Each corner of a large rounded rectangle: the same corner of a small one,
// drawn inside the corner's square (grown outwards by `out`).
template <typename F>
void Corners(const ZemRect& r, float k, float out, F draw) {
  ZemMkState& s = ZemMk();
  const ZemRect squares[4] = {{r.left - out, r.top - out, r.left + k, r.top + k},
                              {r.right - k, r.top - out, r.right + out, r.top + k},
                              {r.left - out, r.bottom - k, r.left + k, r.bottom + out},
                              {r.right - k, r.bottom - k, r.right + out, r.bottom + out}};
  // A rounded rectangle of side 2k with radius k is a full circle; the clip leaves the one quarter
  // that belongs to this corner.
  const ZemRect small[4] = {{r.left, r.top, r.left + 2 * k, r.top + 2 * k},
                            {r.right - 2 * k, r.top, r.right, r.top + 2 * k},
                            {r.left, r.bottom - 2 * k, r.left + 2 * k, r.bottom},
                            {r.right - 2 * k, r.bottom - 2 * k, r.right, r.bottom}};
  for (int i = 0; i < 4; ++i) {
    ZemActiveOps->PushClip(s.target, &squares[i], 0);
    draw(ZemRoundRect{small[i], k, k});
    ZemActiveOps->PopClip(s.target);
  }
}

}  // namespace

// Covers the area with three plain rectangles and four small corners that do not overlap, so
// translucent brushes stay even. Anything CutUp turns down is filled in one call.
void ZemMkFillRoundLarge(const ZemRect& r, float radius, int brush) {
  ZemMkState& s = ZemMk();
  const float k = std::min({radius, (r.right - r.left) / 2, (r.bottom - r.top) / 2});
  if (!s.target || !s.brushes[brush] || !(k > 0) || !CutUp(r, k)) return ZemMkFillRound(r, radius, brush);
  ZemBrush* b = s.brushes[brush];
  const ZemRect parts[3] = {{r.left, r.top + k, r.right, r.bottom - k},
                            {r.left + k, r.top, r.right - k, r.top + k},
                            {r.left + k, r.bottom - k, r.right - k, r.bottom}};
  // When k is half the width, the strips between the corners are empty and are skipped.
  for (const ZemRect& p : parts)
    if (p.right > p.left && p.bottom > p.top) ZemActiveOps->FillRect(s.target, &p, b);
  Corners(r, k, 0, [&](const ZemRoundRect& rr) { ZemActiveOps->FillRoundRect(s.target, &rr, b); });
}

// The straight sides stop at the corner squares, where the arcs take over. The squares are grown
// outwards by the line's width, rounded up, so the clip does not cut off the outer half of the
// stroke.
void ZemMkStrokeRoundLarge(const ZemRect& r, float radius, int brush, float width) {
  ZemMkState& s = ZemMk();
  const float k = std::min({radius, (r.right - r.left) / 2, (r.bottom - r.top) / 2});
  if (!s.target || !s.brushes[brush] || !(k > 0) || !CutUp(r, k))
    return ZemMkStrokeRound(r, radius, brush, width);
  ZemBrush* b = s.brushes[brush];
  ZemActiveOps->DrawLine(s.target, {r.left + k, r.top}, {r.right - k, r.top}, b, width, nullptr);
  ZemActiveOps->DrawLine(s.target, {r.left + k, r.bottom}, {r.right - k, r.bottom}, b, width, nullptr);
  ZemActiveOps->DrawLine(s.target, {r.left, r.top + k}, {r.left, r.bottom - k}, b, width, nullptr);
  ZemActiveOps->DrawLine(s.target, {r.right, r.top + k}, {r.right, r.bottom - k}, b, width, nullptr);
  Corners(r, k, std::ceil(width), [&](const ZemRoundRect& rr) {
    ZemActiveOps->DrawRoundRect(s.target, &rr, b, width, nullptr);
  });
}

// Uses the round stroke style, unlike the straight sides of the large outline.
void ZemMkStroke(ZemPoint a, ZemPoint b, int brush, float width) {
  ZemMkState& s = ZemMk();
  if (!s.target || !s.brushes[brush]) return;
  ZemActiveOps->DrawLine(s.target, a, b, s.brushes[brush], width, s.stroke);
}

// Centres by moving the box, not by the format's alignment. A 40 wide label in 100 to 172 gets the
// box 116 to 157; one wider than the rectangle starts at its left edge and is trimmed.
void ZemMkDrawCentred(const std::wstring& text, const ZemRect& r, int format, int brush) {
  const float w = std::min(ZemMkTextWidth(text, format, 0), r.right - r.left);
  const float x = (r.left + r.right - w) / 2;
  // One pixel of room so the measured width does not trim the last glyph.
  ZemMkDrawLine(text, {x, r.top, x + w + 1, r.bottom}, format, brush);
}

// Page 0 is the list, any other number the detail page. The result is a reference, so scrolling
// code can write the offset through it.
float& ZemMkPageOffset(int page) { return page == 0 ? ZemMk().listOffset : ZemMk().detailOffset; }
float ZemMkPageContent(int page) { return page == 0 ? ZemMk().listContent : ZemMk().detailContent; }

// The offset has to lie between 0 and content less height, which ZemMkListLayout sees to for the
// list. The bar stays hidden when the content fits.
ZemMkBar ZemMkScrollBar(int page, float, float height) {
  ZemMkBar bar;
  const float c = ZemMkPageContent(page), y = ZemMkPageOffset(page), h = height;
  const float m = c - h;
  if (m <= 0 || h <= 8) return bar;
  const float t = h - 8;
  bar.shown = true;
  // Proportional to the visible part, but at least 24 pixels so it can be grabbed: height 400 and
  // content 444 give 392 * 400 / 444, cut to 353.
  bar.length = std::max(24.0f, static_cast<float>(static_cast<int>(t * h / c)));
  // At the full offset of 44 the top is 39 + 4 = 43 and the bar ends at 396, leaving the same 4
  // pixels as at the top.
  bar.top = (t - bar.length) * y / m + 4;
  return bar;
}

void ZemMkDrawScrollBar(int page, float width, float height) {
  const ZemMkBar bar = ZemMkScrollBar(page, width, height);
  if (!bar.shown) return;
  const ZemMkState& s = ZemMk();
  // The bar stays lit during a drag even when the pointer leaves it.
  const bool lit = s.barHover || s.barDrag == page;
  ZemMkFillRound({width - 7, bar.top, width - 3, bar.top + bar.length}, 2, lit ? kMkTextFaint : kMkBorderStrong);
}
