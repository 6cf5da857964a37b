// The GDI+ back end on offscreen surfaces: pixels of shapes, brushes, layers
// and bitmaps, and the GDI text engine's fonts, lines, metrics and hit tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/base/win32.h"
#include <wincodec.h>

#include "app/ui/draw_helpers.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"

#include <algorithm>
#include <string>

namespace {

// Reads the table as a plain array of pointers, which works as long as ZemRenderOps holds nothing
// but function pointers and kZemRenderSlotCount matches their number. A short initialiser list
// leaves null slots at the end, and the slot number in the message tells which.
void ExpectComplete(const ZemRenderOps& ops) {
  const void* const* slots = reinterpret_cast<const void* const*>(&ops);
  for (int i = 0; i < kZemRenderSlotCount; ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
}

// Starts the back end before each test and stops it afterwards. Objects made through Solid, Format
// and Layout are collected here and released by TearDown, so tests must not release those
// themselves. Bitmaps, geometries and extra targets are not collected; the test that makes one
// releases it.
class GdiPlus : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, but TearDown still runs.
  void SetUp() override { ASSERT_TRUE(ZemInitGdiPlus()); }
  // Everything is released while the back end is still up, because ZemShutdownGdiPlus clears the
  // active table and stops GDI+.
  void TearDown() override {
    for (ZemTextLayout* l : layouts) ZemCachedLayoutFree(l);
    for (ZemTextFormat* f : formats) ZemReleaseTextFormat(f);
    for (ZemBrush* b : brushes) ZemReleaseBrush(b);
    ZemReleaseTarget(target);
    ZemShutdownGdiPlus();
  }
  // Shutdown sets ZemActiveOps to null, so between a shutdown and the next start a test has to
  // call ZemGdiPlusRenderOps directly.
  const ZemRenderOps& ops() { return *ZemActiveOps; }
  // A null window gives an offscreen buffer of the requested size. The assertion ends only this
  // helper, not the test that called it.
  void Surface(int w, int h) {
    ops().CreateTarget(nullptr, w, h, &target);
    ASSERT_NE(target, nullptr);
  }
  // The colour is taken by value so that callers can write it as a braced list, while the table
  // wants a pointer.
  ZemBrush* Solid(ZemColor c) {
    ZemBrush* b = nullptr;
    ops().CreateSolidBrush(target, &c, &b);
    brushes.push_back(b);
    return b;
  }
  // Rows follow each other without padding, w pixels to a row, so the pixel is at y * w + x. There
  // is no range check: the caller keeps x and y inside the surface. The pointer is fetched anew on
  // each call because a resize may change the buffer.
  uint32_t Px(int x, int y) {
    int w = 0, h = 0;
    const uint32_t* p = ZemGdiSurfacePixels(target, &w, &h);
    return p[y * w + x];
  }
  // Drops the top byte, alpha, which most colour checks have no interest in.
  uint32_t Rgb(int x, int y) { return Px(x, y) & 0xffffffu; }
  // Each call makes a format of its own, so a test can change the wrapping or ellipsis of one
  // without touching another of the same size. A null family is allowed.
  ZemTextFormat* Format(float size, int32_t weight = 400, const wchar_t* family = L"Segoe UI") {
    ZemTextFormat* f = nullptr;
    ops().CreateTextFormat(family, nullptr, weight, 0, 5, size, L"zh-cn", &f);
    formats.push_back(f);
    return f;
  }
  // The length is passed along with the pointer, so the text may be empty and needs no terminator.
  ZemTextLayout* Layout(const std::wstring& text, ZemTextFormat* f, float w, float h = 200) {
    ZemTextLayout* l = nullptr;
    ops().CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), f, w, h, &l);
    layouts.push_back(l);
    return l;
  }
  void Fill(ZemRect r, ZemBrush* b) { ops().FillRect(target, &r, b); }
  // Pixels of one row whose colour is not the background.
  int InkInRow(int y, uint32_t background, int from = 0, int to = -1) {
    int w = 0, h = 0;
    const uint32_t* p = ZemGdiSurfacePixels(target, &w, &h);
    // The default of -1 stands for the end of the row; the range is from inclusive to exclusive.
    if (to < 0) to = w;
    int n = 0;
    // Each comparison adds 0 or 1. The background has to be given without alpha, for example 0 for
    // black: with alpha bits set it would equal no masked pixel, and the whole row would count as
    // ink.
    for (int x = from; x < to; ++x) n += (p[y * w + x] & 0xffffffu) != background;
    return n;
  }
  // Sums InkInRow over all rows for the columns from inclusive to exclusive; the surface is asked
  // only for its height.
  int InkInColumns(int from, int to, uint32_t background) {
    int w = 0, h = 0;
    ZemGdiSurfacePixels(target, &w, &h);
    int n = 0;
    for (int y = 0; y < h; ++y) n += InkInRow(y, background, from, to);
    return n;
  }
  ZemRenderTarget* target = nullptr;
  std::vector<ZemBrush*> brushes;
  std::vector<ZemTextFormat*> formats;
  std::vector<ZemTextLayout*> layouts;
};

// Checks what ZemInitGdiPlus leaves in the globals. The text factory has to be a real object with
// a null native pointer, as no native factory lies behind it.
TEST_F(GdiPlus, TableIsCompleteAndActive) {
  ExpectComplete(ZemGdiPlusRenderOps);
  EXPECT_EQ(ZemActiveOps, &ZemGdiPlusRenderOps);
  EXPECT_TRUE(ZemGdiPlusActive);
  EXPECT_NE(ZemImagingFactory, nullptr);
  ASSERT_NE(ZemTextFactory, nullptr);
  EXPECT_EQ(ZemTextFactory->native, nullptr);
}

TEST_F(GdiPlus, SurfaceSizes) {
  // A size of zero is raised to 1 x 1, so there is a buffer to draw into even before the first
  // real size.
  Surface(0, 0);
  EXPECT_EQ(ops().GetPixelSize(target).width, 1u);
  // Outside a frame the new size takes effect at once.
  ops().Resize(target, 30, 20);
  EXPECT_EQ(ops().GetPixelSize(target).height, 20u);
  ops().BeginDraw(target);  // no window: the buffer refits to an empty client, 1 x 1
  ops().Resize(target, 50, 50);
  ZemSize s = ops().GetPixelSize(target);
  EXPECT_EQ(s.width, 1u) << "Resize during a frame changes nothing";
  EXPECT_EQ(ops().EndDraw(target), 0);

  // A window larger than the requested size: the buffer is the client's size.
  HWND hwnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
  ZemRenderTarget* t = nullptr;
  ops().CreateTarget(hwnd, 10, 10, &t);
  int w = 0, h = 0;
  ZemGdiSurfacePixels(t, &w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  // This target is not the fixture's, so it is released here, and before the window it draws to is
  // destroyed.
  ZemReleaseTarget(t);
  DestroyWindow(hwnd);
}

TEST_F(GdiPlus, FillsAndClampedColours) {
  Surface(40, 20);
  ops().Clear(target, new ZemColor{0, 0, 1, 1});
  EXPECT_EQ(Rgb(5, 5), 0x0000ffu);
  // 1.002 * 255 is 255.51, which rounds to 256; cut to one byte that would be 0 and white would
  // turn black. Clamping first gives 255.
  Fill({0, 0, 10, 10}, Solid({1.002f, 1.002f, 1.002f, 1}));
  EXPECT_EQ(Rgb(5, 5), 0xffffffu) << "clamped, not wrapped to 0";
  // Red is raised from -0.5 to 0, and green is 0.5 * 255 = 127.5, rounded up to 128, which is
  // 0x80.
  Fill({10, 0, 20, 10}, Solid({-0.5f, 0.5f, 0, 1}));
  EXPECT_EQ(Rgb(15, 5), 0x008000u);
  // A null brush reads as opaque black.
  EXPECT_EQ(ops().GetBrushColor(nullptr).a, 1);
  EXPECT_EQ(ops().GetBrushColor(nullptr).r, 0);
}

TEST_F(GdiPlus, LinearBrushOneStopAndTiling) {
  Surface(60, 4);
  // One stop is enough for a linear brush: it keeps its kind and paints that stop's colour
  // everywhere, also at x = 50, far beyond the end point at 20.
  const ZemGradientStop one[1] = {{0, {1, 0, 0, 1}}};
  ZemBrush* b = nullptr;
  ops().CreateLinearBrush(target, {0, 0}, {20, 0}, one, 1, &b);
  brushes.push_back(b);
  ASSERT_EQ(b->Kind(), 2);
  Fill({0, 0, 60, 2}, b);
  EXPECT_EQ(Rgb(3, 1), 0xff0000u);
  EXPECT_EQ(Rgb(50, 1), 0xff0000u);
  const ZemGradientStop two[2] = {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}};
  ZemBrush* g = nullptr;
  ops().CreateLinearBrush(target, {0, 0}, {20, 0}, two, 2, &g);
  brushes.push_back(g);
  Fill({0, 2, 60, 4}, g);
  // Beyond the end point the gradient starts again.
  EXPECT_LT(Px(21, 3) & 0xff, 0x30u);
  // With a length of 20, the centre of pixel 19 lies at 19.5 / 20, about 249 of 255. Pixel 21 has
  // begun the next tile, at 1.5 / 20 or about 19; a gradient held at its end colour would give 255
  // there.
  EXPECT_GT(Px(19, 3) & 0xff, 0xd0u);
  ZemBrush* none = nullptr;
  // A stop count of 0 is refused with a negative result, and the out pointer stays null.
  EXPECT_LT(ops().CreateLinearBrush(target, {0, 0}, {1, 0}, two, 0, &none), 0);
  EXPECT_EQ(none, nullptr);
}

// Opaque fills of whole pixels are written straight into the buffer; turned
// by 0 degrees the same fill goes through GDI+. Both give the same colours
// (within rounding), tiling, edges and a clip included.
TEST_F(GdiPlus, DirectFillsMatchWhatGdiPlusDraws) {
  Surface(64, 48);
  const ZemGradientStop two[2] = {{0, {0.1f, 0.2f, 0.9f, 1}}, {1, {0.9f, 0.6f, 0.1f, 1}}};
  ZemBrush* vertical = nullptr;
  ZemBrush* horizontal = nullptr;
  // The vertical gradient runs from 4 to 30 and the horizontal one from -8 to 40, so the
  // rectangles below reach beyond at least one end and the tiling is compared as well.
  ops().CreateLinearBrush(target, {0, 4}, {0, 30}, two, 2, &vertical);
  ops().CreateLinearBrush(target, {-8, 0}, {40, 0}, two, 2, &horizontal);
  brushes.push_back(vertical);
  brushes.push_back(horizontal);
  const struct {
    ZemBrush* brush;
    ZemRect rect;
  } cases[] = {
      {Solid({0.3f, 0.5f, 0.7f, 1}), {3, 5, 41, 27}},
      {vertical, {0, 0, 64, 48}},
      {horizontal, {2, 1, 60, 40}},
      {vertical, {-10, -10, 20, 90}},  // past the edges
  };
  for (const auto& c : cases) {
    // Both passes draw into the same buffer, so each result is copied out before the next pass
    // clears it.
    std::vector<uint32_t> direct, drawn;
    for (bool turned : {false, true}) {
      ops().Clear(target, new ZemColor{0, 0, 0, 1});
      // The clip is smaller than the surface on all four sides. A direct fill that ignored it
      // would colour pixels which the drawn version leaves black.
      const ZemRect clip{1, 2, 60, 45};
      ops().PushClip(target, &clip, 0);
      // Turning by 0 degrees moves nothing; it only selects the path through GDI+. The transform
      // is reset before the clip is popped, in reverse order of setting them.
      if (turned) ops().SetRotation(target, 0, {0, 0});
      Fill(c.rect, c.brush);
      if (turned) ops().ResetTransform(target);
      ops().PopClip(target);
      int w = 0, h = 0;
      const uint32_t* p = ZemGdiSurfacePixels(target, &w, &h);
      (turned ? drawn : direct).assign(p, p + w * h);
    }
    int differing = 0;
    // Colours are compared channel by channel, and a difference of up to 2 passes as rounding.
    // Shift 24 is left out, so alpha bytes are not compared here.
    for (size_t i = 0; i < direct.size(); ++i)
      for (int shift : {0, 8, 16})
        differing += std::abs(static_cast<int>((direct[i] >> shift) & 255) - static_cast<int>((drawn[i] >> shift) & 255)) > 2;
    EXPECT_EQ(differing, 0) << c.rect.left << "," << c.rect.top;
  }
}

// A bitmap at 1:1 on whole pixels is copied row by row into the surface or
// a layer; turned by 0 degrees it goes through GDI+. Both give the same
// pixels, alpha bytes included: source alpha is not used for pixel bitmaps,
// nor for an opaque picture; a picture with transparent pixels is blended,
// also when its bytes are not valid premultiplied colours (above alpha).
TEST_F(GdiPlus, DirectBitmapsMatchWhatGdiPlusDraws) {
  Surface(96, 64);
  const int bw = 24, bh = 16;
  std::vector<uint32_t> px(bw * bh), opaque(bw * bh), seeThrough(bw * bh);
  for (int i = 0; i < bw * bh; ++i) {
    // The multiplication wraps modulo 2^32, which is well defined for unsigned values and spreads
    // the small index over all four bytes.
    px[i] = static_cast<uint32_t>(i) * 2654435761u;  // alpha bytes of every value
    opaque[i] = px[i] | 0xff000000u;
    // Alpha runs through 0, 60, 120, 180 and 240, so no pixel is fully opaque. The colour is
    // scaled by the same alpha and can't exceed it: a low byte of 255 with alpha 60 gives 60.
    const uint32_t a = (i % 5) * 60;  // premultiplied
    const uint32_t c = (px[i] & 0xff) * a / 255;
    seeThrough[i] = a << 24 | c << 16 | c << 8 | c;
  }
  // Builds a bitmap through the imaging factory, the way on which source alpha counts. The
  // const_cast is there because CreateBitmapFromMemory takes a non-const pointer. The test's
  // reference to the WIC bitmap is dropped at once, so only the returned bitmap has to be
  // released.
  auto fromWic = [&](const std::vector<uint32_t>& p) {
    IWICBitmap* wic = nullptr;
    EXPECT_TRUE(SUCCEEDED(ZemImagingFactory->CreateBitmapFromMemory(
        bw, bh, GUID_WICPixelFormat32bppPBGRA, bw * 4, bw * bh * 4, reinterpret_cast<BYTE*>(const_cast<uint32_t*>(p.data())),
        &wic)));
    ZemBitmap* b = nullptr;
    ops().CreateBitmapFromWic(target, wic, &b);
    wic->Release();
    return b;
  };
  ZemBitmap* pixels = nullptr;
  ops().CreateBitmapFromPixels(target, bw, bh, bw * 4, px.data(), &pixels);
  ZemBitmap* picture = fromWic(opaque);
  ZemBitmap* blended = fromWic(seeThrough);
  // These are the same bytes as in pixels, but here the alpha is read, and many colours lie above
  // their alpha.
  ZemBitmap* anyBytes = fromWic(px);
  ASSERT_TRUE(pixels && picture && blended && anyBytes);
  // A left edge below 0 marks a source or clip as absent. A case therefore can't use a clip that
  // starts left of the surface, whereas dest is not tested this way and may be negative.
  const ZemRect none{-1, -1, -1, -1};
  const struct {
    const char* name;
    ZemBitmap* bitmap;
    ZemRect dest, source, clip;
    int interpolation;
    bool layer;
  } cases[] = {
      {"whole", pixels, {5, 7, 29, 23}, none, none, 0, false},
      {"linear", pixels, {40, 30, 64, 46}, none, none, 1, false},
      {"high quality", pixels, {40, 30, 64, 46}, none, none, 2, false},
      {"a source part", pixels, {10, 10, 20, 18}, {3, 2, 13, 10}, none, 1, false},
      {"past the edges", pixels, {-6, -5, 18, 11}, none, none, 0, false},
      {"past the far edges", pixels, {80, 52, 104, 68}, none, none, 1, false},
      {"clipped", pixels, {20, 20, 44, 36}, none, {25, 22, 40, 30}, 1, false},
      {"an opaque picture", picture, {30, 5, 54, 21}, none, none, 1, false},
      {"a see-through picture", blended, {30, 5, 54, 21}, none, none, 1, false},
      {"in a layer", pixels, {33, 21, 57, 37}, none, none, 1, true},
      {"a picture in a layer, clipped", picture, {33, 21, 57, 37}, none, {35, 25, 50, 60}, 0, true},
      {"premultiplied bytes of every value", anyBytes, {5, 7, 29, 23}, none, none, 0, false},
      {"every value past the edges", anyBytes, {-6, -5, 18, 11}, none, none, 1, false},
      {"every value, high quality", anyBytes, {40, 30, 64, 46}, none, none, 2, false},
      {"every value, a source part, clipped", anyBytes, {50, 30, 60, 38}, {3, 2, 13, 10}, {52, 31, 58, 40}, 0, false},
      {"a see-through picture in a layer", blended, {33, 21, 57, 37}, none, none, 1, true},
      {"every value in a layer, clipped", anyBytes, {33, 21, 57, 37}, none, {35, 25, 50, 60}, 0, true},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> direct, drawn;
    for (bool turned : {false, true}) {
      ops().Clear(target, new ZemColor{0.2f, 0.4f, 0.6f, 1});
      // The layer starts at 8, 4 and not at the origin, so a copy that confused positions in the
      // layer with positions on the surface would land elsewhere.
      const ZemRect layer{8, 4, 90, 60};
      // Layer, clip and transform are set in this order and undone in reverse, which keeps pushes
      // and pops paired.
      if (c.layer) ops().PushLayer(target, &layer, 1);
      if (c.clip.left >= 0) ops().PushClip(target, &c.clip, 0);
      if (turned) ops().SetRotation(target, 0, {0, 0});
      ops().DrawBitmap(target, c.bitmap, &c.dest, 1, c.interpolation, c.source.left >= 0 ? &c.source : nullptr);
      if (turned) ops().ResetTransform(target);
      if (c.clip.left >= 0) ops().PopClip(target);
      if (c.layer) ops().PopLayer(target);
      int w = 0, h = 0;
      const uint32_t* p = ZemGdiSurfacePixels(target, &w, &h);
      (turned ? drawn : direct).assign(p, p + w * h);
    }
    // There is no tolerance here, unlike for fills: a copied bitmap has to agree in every bit,
    // alpha included.
    int differing = 0, first = -1;
    for (size_t i = 0; i < direct.size(); ++i) {
      if (direct[i] != drawn[i] && first < 0) first = static_cast<int>(i);
      differing += direct[i] != drawn[i];
    }
    // The index is turned into x and y with the width 96, which has to follow the Surface call
    // above. If nothing differs, first is -1, and the conditions keep it from being used as an
    // index.
    EXPECT_EQ(differing, 0) << c.name << ": first at " << first % 96 << "," << first / 96 << " "
                            << std::hex << (first >= 0 ? direct[first] : 0) << " against "
                            << (first >= 0 ? drawn[first] : 0);
  }
  for (ZemBitmap* b : {pixels, picture, blended, anyBytes}) ZemBitmapRelease(b);
}

// New pixels in place draw as a new bitmap made from them would, in the
// bitmap's own format (alpha not used, or premultiplied: an opaque update
// is copied, one with alpha blended again), from a stride of their own;
// another size, a short stride or no pixels leave the bitmap as it was.
TEST_F(GdiPlus, PixelsUpdatedInPlaceDrawAsANewBitmapOfThem) {
  Surface(64, 48);
  const int bw = 12, bh = 10;
  // Makes a repeatable pattern: another seed gives other pixels, and the alpha is either fixed or
  // taken from the top byte of the pattern.
  auto bytes = [&](uint32_t seed, int alpha) {  // alpha -1: premultiplied of many alphas
    std::vector<uint32_t> px(bw * bh);
    for (int i = 0; i < bw * bh; ++i) {
      const uint32_t v = (seed + static_cast<uint32_t>(i)) * 2654435761u;
      const uint32_t a = alpha >= 0 ? static_cast<uint32_t>(alpha) : v >> 24;
      // Each channel is scaled by alpha, so 200 with alpha 128 becomes 200 * 128 / 255 = 100.
      // Alpha 255 leaves the colours alone, and alpha 0 makes the whole word 0, which a bitmap
      // that ignores alpha draws as opaque black.
      px[i] = a << 24 | ((v >> 16 & 255) * a / 255) << 16 | ((v >> 8 & 255) * a / 255) << 8 | (v & 255) * a / 255;
    }
    return px;
  };
  // The way a bitmap is made fixes its format: from pixels the alpha is ignored, from WIC the
  // colours are premultiplied. The vector is taken by value because the WIC call wants a non-const
  // pointer.
  auto make = [&](bool premultiplied, std::vector<uint32_t> px) {
    ZemBitmap* b = nullptr;
    if (!premultiplied) {
      ops().CreateBitmapFromPixels(target, bw, bh, bw * 4, px.data(), &b);
      return b;
    }
    IWICBitmap* wic = nullptr;
    EXPECT_TRUE(SUCCEEDED(ZemImagingFactory->CreateBitmapFromMemory(
        bw, bh, GUID_WICPixelFormat32bppPBGRA, bw * 4, bw * bh * 4, reinterpret_cast<BYTE*>(px.data()), &wic)));
    ops().CreateBitmapFromWic(target, wic, &b);
    wic->Release();
    return b;
  };
  // The surface is cleared to a colour other than black, so that blended and opaque pixels can be
  // told apart, and the result is copied because the next picture reuses the buffer.
  auto picture = [&](ZemBitmap* b, const ZemRect& dest) {
    const ZemColor ground{0.2f, 0.4f, 0.6f, 1};
    ops().Clear(target, &ground);
    ops().DrawBitmap(target, b, &dest, 1, 1, nullptr);
    int w = 0, h = 0;
    const uint32_t* p = ZemGdiSurfacePixels(target, &w, &h);
    return std::vector<uint32_t>(p, p + w * h);
  };
  // The first has the bitmap's own size, 12 x 10, for the 1:1 path. The second is 47 x 38, no
  // whole multiple of it, so interpolation is needed.
  const ZemRect whole{5, 6, 5 + bw, 6 + bh}, scaled{3, 2, 50, 40};
  const struct {
    const char* name;
    bool premultiplied;
    std::vector<uint32_t> first, then;
    ZemRect dest;
  } cases[] = {
      {"pixels, 1:1", false, bytes(1, 255), bytes(2, 0), whole},
      {"pixels, scaled", false, bytes(1, 255), bytes(2, 0), scaled},
      {"premultiplied, 1:1", true, bytes(3, -1), bytes(4, -1), whole},
      {"premultiplied, scaled", true, bytes(3, -1), bytes(4, -1), scaled},
      {"premultiplied made opaque, 1:1", true, bytes(5, -1), bytes(6, 255), whole},
      {"opaque premultiplied given alpha, 1:1", true, bytes(7, 255), bytes(8, -1), whole},
      {"opaque premultiplied given alpha, scaled", true, bytes(7, 255), bytes(8, -1), scaled},
  };
  for (const auto& c : cases) {
    ZemBitmap* b = make(c.premultiplied, c.first);
    ZemBitmap* fresh = make(c.premultiplied, c.then);
    ASSERT_TRUE(b && fresh) << c.name;
    // The old bitmap is drawn once before its update. If anything were kept from that first draw,
    // it would show up in the comparison after the update.
    const std::vector<uint32_t> before = picture(b, c.dest), wanted = picture(fresh, c.dest);
    // A row takes 48 bytes and the stride is 60. The three spare pixels are magenta, so code that
    // ignored the stride would shift the rows and bring the magenta into the picture.
    std::vector<uint32_t> rows(static_cast<size_t>(bw + 3) * bh, 0x80ff00ffu);  // a stride of 15 pixels
    for (int y = 0; y < bh; ++y) std::copy_n(c.then.begin() + y * bw, bw, rows.begin() + y * (bw + 3));
    EXPECT_EQ(ops().UpdateBitmapPixels(b, bw, bh, (bw + 3) * 4, rows.data()), 0) << c.name;
    EXPECT_TRUE(before != wanted) << c.name << ": the two pictures differ";
    EXPECT_TRUE(picture(b, c.dest) == wanted) << c.name;
    // One column too few, one row too many, and a stride of 47 where a row needs 48.
    for (const auto& bad : {std::vector<int>{bw - 1, bh, bw * 4}, {bw, bh + 1, bw * 4}, {bw, bh, bw * 4 - 1}}) {
      // The source here is the drawn picture of 64 x 48 pixels. It is larger than any size asked
      // for and has other content, so an update wrongly accepted would change the bitmap without
      // reading past the buffer.
      EXPECT_EQ(ops().UpdateBitmapPixels(b, bad[0], bad[1], static_cast<uint32_t>(bad[2]), before.data()),
                kZemEInvalidArg) << c.name << " " << bad[0] << "x" << bad[1] << " stride " << bad[2];
    }
    EXPECT_EQ(ops().UpdateBitmapPixels(b, bw, bh, bw * 4, nullptr), kZemEInvalidArg) << c.name;
    EXPECT_EQ(ops().GetBitmapSize(b).width, static_cast<uint32_t>(bw));
    EXPECT_TRUE(picture(b, c.dest) == wanted) << c.name << ": refused updates change nothing";
    ZemBitmapRelease(b);
    ZemBitmapRelease(fresh);
  }
}

// An opaque rounded rectangle on whole pixels is filled by GDI outside its
// corners and by GDI+ in them; turned by 0 degrees it is one GDI+ figure.
// Both give the same pixels: no seam, gap or overlap at the corner squares.
TEST_F(GdiPlus, RoundRectanglesInPiecesMatchTheWholeFigure) {
  Surface(80, 60);
  ZemBrush* brush = Solid({0.9f, 0.4f, 0.2f, 1});
  // The second case is 20 x 10, so its radii of 8 are cut to 5 and the corner squares meet in the
  // middle of the sides. The third reaches past the surface on all sides.
  const ZemRoundRect cases[] = {
      {{4, 3, 70, 50}, 12, 12},
      {{10, 10, 30, 20}, 8, 8},     // radius cut to half the height
      {{-5, -6, 90, 70}, 9, 4},     // past the edges, different radii
      {{20, 20, 41, 33}, 3, 3},
  };
  for (const ZemRoundRect& r : cases) {
    std::vector<uint32_t> pieces, whole;
    for (bool turned : {false, true}) {
      ops().Clear(target, new ZemColor{0.1f, 0.1f, 0.3f, 1});
      if (turned) ops().SetRotation(target, 0, {0, 0});
      ops().FillRoundRect(target, &r, brush);
      if (turned) ops().ResetTransform(target);
      int w = 0, h = 0;
      const uint32_t* p = ZemGdiSurfacePixels(target, &w, &h);
      (turned ? whole : pieces).assign(p, p + w * h);
    }
    int differing = 0;
    // As for plain fills, each colour channel may differ by up to 2, and alpha is not compared.
    for (size_t i = 0; i < pieces.size(); ++i)
      for (int shift : {0, 8, 16})
        differing += std::abs(static_cast<int>((pieces[i] >> shift) & 255) - static_cast<int>((whole[i] >> shift) & 255)) > 2;
    EXPECT_EQ(differing, 0) << r.rect.left << "," << r.rect.top << " radius " << r.radiusX;
  }
}

TEST_F(GdiPlus, LayersBlendAndStayPaired) {
  Surface(20, 10);
  ops().Clear(target, new ZemColor{0, 0, 0, 1});
  int w = 0, h = 0;
  uint32_t* p = const_cast<uint32_t*>(ZemGdiSurfacePixels(target, &w, &h));
  // Writes straight into the surface to mark each alpha byte with 0x12, a value that drawing would
  // not leave by chance. The checks of Px below then show whether blending a layer touches alpha.
  for (int i = 0; i < w * h; ++i) p[i] = (p[i] & 0xffffffu) | 0x12000000u;  // marked alpha bytes
  ZemBrush* white = Solid({1, 1, 1, 1});
  const ZemRect all{0, 0, 20, 10};
  ops().PopLayer(target);  // nothing open: nothing happens
  ops().PushLayer(target, &all, 0);
  Fill(all, white);
  ops().PopLayer(target);
  EXPECT_EQ(Px(3, 3), 0x12000000u) << "opacity 0 leaves the buffer";
  ops().PushLayer(target, &all, 1);
  // Only the left half is filled. The right half of the layer still holds the copied surface, so
  // blending it back leaves pixel 15, 3 as it was.
  Fill({0, 0, 10, 10}, white);
  ops().PopLayer(target);
  EXPECT_EQ(Px(3, 3), 0x12ffffffu) << "opacity 1 gives the layer's pixels, alpha untouched";
  EXPECT_EQ(Px(15, 3), 0x12000000u);
  ops().PushLayer(target, &all, 2.5f);  // clamped to 1
  Fill({10, 0, 20, 10}, Solid({0.5f, 0.5f, 0.5f, 1}));
  ops().PopLayer(target);
  EXPECT_EQ(Rgb(15, 3), 0x808080u);
  // An empty layer inside a real one: its pop does not close the real one.
  const ZemRect empty{5, 5, 5, 9};
  ops().PushLayer(target, &all, 0);
  ops().PushLayer(target, &empty, 1);
  ops().PopLayer(target);
  // Pixels are read from the surface, not from the open layer. Red goes into the outer layer,
  // whose opacity is 0, so it shows neither now nor after the pop. Had the inner pop closed the
  // outer layer, red would be on the surface already.
  Fill(all, Solid({1, 0, 0, 1}));
  EXPECT_EQ(Rgb(15, 3), 0x808080u) << "still drawing into the outer layer";
  ops().PopLayer(target);
  EXPECT_EQ(Rgb(15, 3), 0x808080u);
  // Clear with a layer open clears the surface beneath.
  ops().PushLayer(target, &all, 1);
  ops().Clear(target, new ZemColor{0, 1, 0, 1});
  EXPECT_EQ(Rgb(15, 3), 0x00ff00u);
  ops().PopLayer(target);
  EXPECT_EQ(Rgb(15, 3), 0x808080u) << "the layer copied the old pixels and is blended back";
}

TEST_F(GdiPlus, RoundRectangles) {
  Surface(40, 20);
  ops().Clear(target, new ZemColor{0, 0, 0, 1});
  ZemBrush* white = Solid({1, 1, 1, 1});
  const ZemRoundRect big{{0, 0, 20, 10}, 50, 50};  // cut to 10 x 5: a capsule
  ops().FillRoundRect(target, &big, white);
  // The corner circle has its centre at 5, 5. The middle of pixel 0, 0 is about 6.4 away from it,
  // outside the radius of 5, while the middle of pixel 1, 5 is about 3.5 away and inside.
  EXPECT_EQ(Rgb(0, 0), 0u);
  EXPECT_EQ(Rgb(10, 5), 0xffffffu);
  EXPECT_EQ(Rgb(1, 5), 0xffffffu) << "the ends are half circles of radius 5";
  // One radius of 0 is enough to give square corners, whatever the other one is; so both opposite
  // corner pixels are filled.
  const ZemRoundRect square{{20, 0, 40, 10}, 0, 6};
  ops().FillRoundRect(target, &square, white);
  EXPECT_EQ(Rgb(20, 0), 0xffffffu);
  EXPECT_EQ(Rgb(39, 9), 0xffffffu);
}

TEST_F(GdiPlus, BitmapsAndInterpolation) {
  Surface(40, 4);
  ops().Clear(target, new ZemColor{0, 0, 1, 1});
  const uint32_t px[2] = {0x00000000u, 0x00ffffffu};  // alpha 0: drawn opaque
  ZemBitmap* bmp = nullptr;
  ASSERT_EQ(ops().CreateBitmapFromPixels(target, 2, 1, 8, px, &bmp), 0);
  EXPECT_EQ(ops().GetBitmapSize(bmp).width, 2u);
  // Each of the two source pixels is stretched over ten columns, once in each half of the surface.
  const ZemRect nearest{0, 0, 20, 2}, linear{20, 0, 40, 2};
  // The opacity of 0.3 is expected to have no effect in this draw: blended over the blue ground,
  // the black pixel would keep a blue of about 178, but the check below wants 0.
  ops().DrawBitmap(target, bmp, &nearest, 0.3f, 0, nullptr);
  ops().DrawBitmap(target, bmp, &linear, 1, 1, nullptr);
  EXPECT_EQ(Rgb(2, 1), 0u);
  EXPECT_EQ(Rgb(17, 1), 0xffffffu);
  // Counts middle values in the lowest byte. The blue ground has 0xff there, so a column that was
  // never drawn does not pass for a blend.
  auto greys = [&](int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x) n += (Px(x, 1) & 0xff) > 0x30 && (Px(x, 1) & 0xff) < 0xd0;
    return n;
  };
  EXPECT_EQ(greys(0, 20), 0) << "nearest neighbour has no blend";
  EXPECT_GT(greys(20, 40), 2) << "bilinear blends the two pixels";
  ZemBitmapRelease(bmp);
  ZemBitmap* bad = nullptr;
  EXPECT_LT(ops().CreateBitmapFromPixels(target, 2, 1, 7, px, &bad), 0) << "stride below a row";
  EXPECT_LT(ops().CreateBitmapFromPixels(target, 0, 1, 8, px, &bad), 0);
  EXPECT_EQ(bad, nullptr);
}

// The CRC-32 that PNG uses, one bit at a time: it starts with all bits set, works from the lowest
// bit up and is inverted at the end. Slow, but the chunks here are tiny.
uint32_t Crc(const uint8_t* d, size_t n) {
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    c ^= d[i];
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}
// Appends one PNG chunk: the length of the data, the four letters of the type, the data and the
// checksum, with numbers in big-endian order. Empty data is fine, as for IEND.
void Chunk(std::vector<uint8_t>* png, const char* type, const std::vector<uint8_t>& data) {
  auto be = [&](uint32_t v) { for (int s = 24; s >= 0; s -= 8) png->push_back(static_cast<uint8_t>(v >> s)); };
  be(static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because the checksum covers the type and the data but not
  // the length.
  const size_t start = png->size();
  png->insert(png->end(), type, type + 4);
  png->insert(png->end(), data.begin(), data.end());
  be(Crc(png->data() + start, png->size() - start));
}

TEST_F(GdiPlus, HugeOrBrokenImagesGiveNoBitmap) {
  Surface(10, 10);
  // A PNG that claims 30000 x 30000 pixels and holds almost nothing.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  // 0x7530 is 30000. At four bytes a pixel the picture would need 3.6 billion bytes, more than a
  // signed 32-bit size can hold. The checksums are right, so a decoder has no reason to stop at
  // them before it comes to the size.
  Chunk(&png, "IHDR", {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 6, 0, 0, 0});
  Chunk(&png, "IDAT", {0x78, 0x9c, 0x63, 0, 0, 0, 1, 0, 1});
  Chunk(&png, "IEND", {});
  EXPECT_EQ(ZemDecodeImage(target, png.data(), static_cast<int32_t>(png.size())), nullptr);
  // Thirty bytes end just after the first checksum byte of the header chunk.
  EXPECT_EQ(ZemDecodeImage(target, png.data(), 30), nullptr) << "truncated";
  const ZemPoint pts[3] = {{0, 0}, {5, 0}, {0, 5}};
  ZemGeometry* g = nullptr;
  // Fewer than three points, or no points at all, leave the out pointer null; three are the fewest
  // that make a geometry.
  ops().CreatePolygonGeometry(pts, 2, &g);
  EXPECT_EQ(g, nullptr);
  ops().CreatePolygonGeometry(nullptr, 3, &g);
  EXPECT_EQ(g, nullptr);
  ops().CreatePolygonGeometry(pts, 3, &g);
  ASSERT_NE(g, nullptr);
  ZemReleaseGeometry(g);
}

TEST_F(GdiPlus, FontsOfFormats) {
  // The left columns go into the format and the right ones are the fonts expected from it. Sizes
  // round to the nearest whole height, so 12.4 gives 12 and 12.5 gives 13, but never below 1.
  // Family names match without regard to case, weight 600 picks the Semibold face, and 5000 is cut
  // to 1000.
  struct Case {
    float size;
    int weight;
    const wchar_t* family;
    int height;
    const wchar_t* face;
    int faceWeight, cjkWeight;
  } cases[] = {
      {12.4f, 400, L"Segoe UI", 12, L"Segoe UI", 400, 400},
      {12.5f, 400, L"Segoe UI", 13, L"Segoe UI", 400, 400},
      {0.3f, 400, L"Segoe UI", 1, L"Segoe UI", 400, 400},
      {12, 600, L"segoe ui", 12, L"Segoe UI Semibold", 600, 700},
      {12, 700, nullptr, 12, L"Segoe UI", 700, 700},
      {12, 5000, L"Consolas", 12, L"Consolas", 1000, 700},
  };
  for (const Case& c : cases) {
    ZemGdiFontInfo info;
    // A fatal failure here ends the test, so the fields below are never compared from an info that
    // was not filled.
    ASSERT_TRUE(ZemGdiFontInfoOf(Format(c.size, c.weight, c.family), &info));
    EXPECT_EQ(info.height, c.height) << c.size;
    EXPECT_EQ(info.face, c.face);
    EXPECT_EQ(info.weight, c.faceWeight);
    EXPECT_EQ(info.cjkFace, L"Microsoft YaHei UI");
    EXPECT_EQ(info.cjkWeight, c.cjkWeight);
  }
  // The format still reports the size it was given; rounding applies only to the font's height.
  EXPECT_FLOAT_EQ(ops().GetFontSize(Format(12.4f)), 12.4f);
}

TEST_F(GdiPlus, LinesMetricsAndHitTests) {
  ZemTextFormat* f = Format(12);
  ZemTextMetrics one{};
  ASSERT_EQ(ops().GetLayoutMetrics(Layout(L"a", f, 1000), &one), 0);
  const float lineH = one.height;  // wrapping layout: one line
  ASSERT_GT(lineH, 5);
  // Turns a height into a number of lines by dividing by the height of one line; adding 0.5 before
  // the cut absorbs small float errors.
  auto lines = [&](const std::wstring& text, float width) {
    ZemTextMetrics m{};
    ops().GetLayoutMetrics(Layout(text, f, width), &m);
    return static_cast<int>(m.height / lineH + 0.5f);
  };
  // Empty text still takes one line, and a newline at the end opens an empty second one. A
  // carriage return with a line feed is one break, and a carriage return alone is none.
  EXPECT_EQ(lines(L"", 100), 1);
  EXPECT_EQ(lines(L"ab\n", 100), 2);
  EXPECT_EQ(lines(L"ab\r\ncd", 100), 2);
  EXPECT_EQ(lines(L"ab\rcd", 100), 1);
  EXPECT_EQ(lines(L"abc", 0), 3) << "width 0: one character a line";
  EXPECT_EQ(lines(L"a b", 0), 2) << "the blank at the break is dropped";
  ZemTextMetrics cjk{};
  ops().GetLayoutMetrics(Layout(L"中文字", f, 1000), &cjk);
  // A CJK run that fits only on a line of its own moves whole.
  ZemTextMetrics x{};
  ops().GetLayoutMetrics(Layout(L"x", f, 1000), &x);
  // The whole text needs two x widths and the CJK run, but this width has room for only one x and
  // the run, plus 1. The run therefore fits alone on a line but not behind "xx".
  const float w = cjk.width + x.width + 1;
  EXPECT_EQ(lines(L"xx中文字", w), 2);
  uint32_t count = 0;
  ZemHitTestMetrics hits[12];
  // A count of two lines doesn't show where the break is. The second hit, starting at 2 with
  // length 3, shows that no CJK character stayed on the first line although there was room left
  // behind "xx".
  ZemTextLayout* moved = Layout(L"xx中文字", f, w);
  ASSERT_EQ(ops().HitTestRange(moved, 0, 5, 0, 0, hits, 12, &count), 0);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(hits[1].textPosition, 2u);
  EXPECT_EQ(hits[1].length, 3u);

  // Twelve letters, and a width of 1 puts each on its own line, so the range needs twelve hits.
  // The buffer holds eight: the call is refused but still reports 12, so a caller can come back
  // with enough room. The length of 100 is cut to the text.
  ZemTextLayout* twelve = Layout(L"a a a a a a a a a a a a", f, 1);
  ZemHitTestMetrics small[8];
  EXPECT_EQ(ops().HitTestRange(twelve, 0, 100, 0, 0, small, 8, &count), kZemEInvalidArg);
  EXPECT_EQ(count, 12u);

  ZemTextFormat* nowrap = Format(12);
  ops().SetFormatWrapping(nowrap, kZemNoWrap);
  ZemTextLayout* abc = Layout(L"abc", nowrap, 1000);
  ZemTextMetrics m{};
  ops().GetLayoutMetrics(abc, &m);
  // Set to 9 first, so that an output the call failed to write is noticed.
  int32_t trailing = 9, inside = 9;
  ZemHitTestMetrics hm{};
  // A point left of the text gives the leading side of the first character.
  ASSERT_TRUE(ops().HitTestPoint(abc, -5, 0, &trailing, &inside, &hm));
  EXPECT_EQ(hm.textPosition, 0u);
  EXPECT_EQ(trailing, 0);
  // A point right of the text gives position 3, one past the last character, with its left edge at
  // the width of the text.
  ASSERT_TRUE(ops().HitTestPoint(abc, 500, 0, &trailing, &inside, &hm));
  EXPECT_EQ(hm.textPosition, 3u);
  EXPECT_EQ(inside, 1);
  EXPECT_FLOAT_EQ(hm.left, m.width);
  float px = 0, py = 9;
  // A position beyond the text is treated as its end, so 99 gives the same x as 3.
  ASSERT_TRUE(ops().HitTestPosition(abc, 99, false, &px, &py, &hm));
  EXPECT_FLOAT_EQ(px, m.width);
  EXPECT_EQ(py, 0);
}

TEST_F(GdiPlus, MeasuringFailsWithoutAContext) {
  ZemTextFormat* f = Format(12);
  ZemTextLayout* l = Layout(L"abc", f, 100);
  ZemShutdownGdiPlus();  // the measuring context goes; the table is still callable
  ZemTextMetrics m{};
  // Called through the table itself, since shutdown has cleared ZemActiveOps and ops() would
  // dereference null.
  EXPECT_EQ(ZemGdiPlusRenderOps.GetLayoutMetrics(l, &m), kZemEFail);
  // All outputs are null, so the call has to fail before it writes to any of them.
  EXPECT_FALSE(ZemGdiPlusRenderOps.HitTestPoint(l, 0, 0, nullptr, nullptr, nullptr));
  // Started again so that TearDown finds an active back end when it releases the layout and the
  // format.
  ASSERT_TRUE(ZemInitGdiPlus());
}

TEST_F(GdiPlus, EllipsisKeepsInkInsideTheBox) {
  Surface(200, 30);
  const ZemColor black{0, 0, 0, 1};
  ZemBrush* white = Solid({1, 1, 1, 1});
  ZemTextFormat* f = Format(14);
  ops().SetFormatWrapping(f, kZemNoWrap);
  const std::wstring text = L"WWWWWWWWWWWWWWWWWWWW";
  // The box is 60 wide, from x = 10 to 70, far too narrow for twenty letters. Ink is looked for a
  // column or two beyond its right edge.
  const ZemRect box{10, 0, 70, 30};
  ops().Clear(target, &black);
  ops().DrawText(target, text.data(), static_cast<uint32_t>(text.size()), f, &box, white, 0, 0);
  EXPECT_EQ(InkInColumns(72, 200, 0), 0) << "an overflowing line without ellipsis is clipped";
  // Changes the format that has already been used for drawing, so the ellipsis must also take hold
  // for the same text in the same box.
  ops().SetFormatEllipsis(f);
  ops().Clear(target, &black);
  ops().DrawText(target, text.data(), static_cast<uint32_t>(text.size()), f, &box, white, 0, 0);
  EXPECT_GT(InkInColumns(10, 70, 0), 0);
  EXPECT_EQ(InkInColumns(71, 200, 0), 0);
  // The trimmed line is the characters that fit with "..." after them.
  auto width = [&](const std::wstring& t) {
    ZemTextMetrics m{};
    ops().GetLayoutMetrics(Layout(t, f, 1000), &m);
    return m.width;
  };
  const float w = width(L"W"), e = width(L"...");
  // The dots are taken off first and the rest is divided into whole letters. Were a W 13 wide and
  // the dots 9, 51 / 13 would give 3 letters.
  const int n = static_cast<int>((60 - e) / w);
  ASSERT_GT(n, 0);
  int bw = 0, bh = 0;
  const uint32_t* p = ZemGdiSurfacePixels(target, &bw, &bh);
  // Copied, because p points into the live surface, which is redrawn for the comparison.
  const std::vector<uint32_t> trimmed(p, p + bw * bh);
  ZemTextFormat* plain = Format(14);
  ops().SetFormatWrapping(plain, kZemNoWrap);
  // Drawn with a format that has no ellipsis, the shortened string has to give exactly the pixels
  // of the trimmed line.
  const std::wstring expected = std::wstring(n, L'W') + L"...";
  ops().Clear(target, &black);
  ops().DrawText(target, expected.data(), static_cast<uint32_t>(expected.size()), plain, &box, white, 0, 0);
  p = ZemGdiSurfacePixels(target, &bw, &bh);
  EXPECT_TRUE(std::equal(trimmed.begin(), trimmed.end(), p)) << n << " characters and \"...\"";
  // A line that fits is drawn whole, without dots.
  ops().Clear(target, &black);
  ops().DrawText(target, L"WW", 2, f, &box, white, 0, 0);
  const std::vector<uint32_t> fits(p, p + bw * bh);
  ops().Clear(target, &black);
  ops().DrawText(target, L"WW", 2, plain, &box, white, 0, 0);
  EXPECT_TRUE(std::equal(fits.begin(), fits.end(), p));
}

TEST_F(GdiPlus, ColourRangesAndUnderlines) {
  Surface(200, 40);
  const ZemColor black{0, 0, 0, 1};
  ops().Clear(target, &black);
  ZemTextFormat* f = Format(16);
  ops().SetFormatWrapping(f, kZemNoWrap);
  ZemTextLayout* l = Layout(L"HHHHHHHH", f, 200, 40);
  ZemBrush* red = Solid({1, 0, 0, 1});
  ZemBrush* green = Solid({0, 1, 0, 1});
  ZemBrush* blue = Solid({0, 0, 1, 1});
  // A range is a start and a length, so {0, 6} covers characters 0 to 5 and {2, 6} covers 2 to 7.
  ops().SetRangeBrush(l, red, {0, 6});
  ops().SetRangeBrush(l, green, {2, 6});   // the later wins over 2..5
  ops().SetRangeBrush(l, blue, {40, 2});   // beyond the text: ignored
  ops().SetRangeUnderline(l, true, {6, 2});  // no brush range at 6 that holds... green does
  ops().DrawTextLayout(target, {0, 0}, l, Solid({1, 1, 1, 1}), 0);
  int w = 0, h = 0;
  const uint32_t* p = ZemGdiSurfacePixels(target, &w, &h);
  bool redInk = false, greenInk = false, blueInk = false;
  // Looks for at least one pixel of each pure colour. Smoothed glyph edges are mixed with the
  // black ground and match none of them. Blue must be absent, since its range starts at 40 and the
  // text has 8 characters.
  for (int i = 0; i < w * h; ++i) {
    const uint32_t c = p[i] & 0xffffffu;
    redInk = redInk || c == 0xff0000u;
    greenInk = greenInk || c == 0x00ff00u;
    blueInk = blueInk || c == 0x0000ffu;
  }
  EXPECT_TRUE(redInk);
  EXPECT_TRUE(greenInk);
  EXPECT_FALSE(blueInk);

  // An underline with no brush range over its first character is white.
  ops().Clear(target, &black);
  ZemTextLayout* u = Layout(L"xxxx", f, 200, 40);
  ops().SetRangeUnderline(u, true, {0, 4});
  // The default brush is red here, so the text is red and white pixels can come only from the
  // underline, which does not take the default brush.
  ops().DrawTextLayout(target, {0, 0}, u, Solid({1, 0, 0, 1}), 0);
  // Holds the largest number of white pixels found in any one row, whether they touch or not.
  int whiteRun = 0;
  for (int y = 0; y < h; ++y) {
    int n = 0;
    for (int x = 0; x < w; ++x) n += (p[y * w + x] & 0xffffffu) == 0xffffffu;
    whiteRun = n > whiteRun ? n : whiteRun;
  }
  EXPECT_GT(whiteRun, 10) << "a white underline row";
}

// A layout keeps where its underlines go from one draw to the next; a change
// made after a draw puts them where a layout made with that change has them,
// and a draw elsewhere moves them with the text.
TEST_F(GdiPlus, UnderlinesKeptWithTheLayoutFollowItsChanges) {
  Surface(240, 120);
  const ZemColor black{0, 0, 0, 1};
  ZemBrush* white = Solid({1, 1, 1, 1});
  ZemBrush* blue = Solid({0, 0, 1, 1});
  ZemTextFormat* f = Format(14);
  // The fixture does not reset this setting, so the old value is read first and put back at the
  // end of the test.
  const bool memo = ZemGdiMemoEnabled();
  ZemGdiMemoEnable(false);
  // Wraps at 150 px: the link runs over the break.
  const std::wstring text = L"plain words then a long link here and more";
  // Characters 0 to 4, "plain", are bold, and 17 to 30, "a long link he", are blue and underlined.
  // Called twice, it gives two equal layouts, one changed after a draw and one before its first.
  auto build = [&] {
    ZemTextLayout* l = Layout(text, f, 150, 100);
    ops().SetRangeWeight(l, 700, {0, 5});
    ops().SetRangeBrush(l, blue, {17, 14});
    ops().SetRangeUnderline(l, true, {17, 14});
    return l;
  };
  auto draw = [&](ZemTextLayout* l, ZemPoint at) {
    ops().Clear(target, &black);
    ops().DrawTextLayout(target, at, l, white, 0);
    int w = 0, h = 0;
    const uint32_t* p = ZemGdiSurfacePixels(target, &w, &h);
    return std::vector<uint32_t>(p, p + w * h);
  };
  // The changes are lambdas without captures, held as plain function pointers; that is why the
  // table is handed to them as a parameter.
  struct Case {
    const char* name;
    void (*change)(const ZemRenderOps& o, ZemTextLayout* l);
  } cases[] = {
      {"no change", [](const ZemRenderOps&, ZemTextLayout*) {}},
      {"another underline", [](const ZemRenderOps& o, ZemTextLayout* l) { o.SetRangeUnderline(l, true, {0, 5}); }},
      {"a wider range before the link", [](const ZemRenderOps& o, ZemTextLayout* l) { o.SetRangeSize(l, 20, {6, 5}); }},
      {"one line", [](const ZemRenderOps& o, ZemTextLayout* l) { o.SetLayoutWrapping(l, kZemNoWrap); }},
      {"wider line spacing", [](const ZemRenderOps& o, ZemTextLayout* l) {
         o.SetLayoutLineSpacing(l, kZemLineSpacingUniform, 30, 24);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZemTextLayout* kept = build();
    // This draw has to come before the change, because it is what makes the layout store its
    // underline positions. Without it, kept and fresh would go through the same steps and the test
    // would show nothing.
    const std::vector<uint32_t> before = draw(kept, {4, 4});
    c.change(ops(), kept);
    ZemTextLayout* fresh = build();
    c.change(ops(), fresh);
    const std::vector<uint32_t> expected = draw(fresh, {4, 4});
    EXPECT_TRUE(draw(kept, {4, 4}) == expected);
    EXPECT_TRUE(draw(kept, {4, 4}) == expected) << "drawn again";
    // Seven pixels right and five down: the same picture, moved.
    const std::vector<uint32_t> moved = draw(kept, {11, 9});
    // Every pixel at x, y of the first picture is sought at x + 7, y + 5 of the moved one; the
    // loops stop early so that this stays inside. The 240 and 120 have to follow the Surface call
    // above.
    int differing = 0, underlined = 0;
    for (int y = 0; y + 5 < 120; ++y)
      for (int x = 0; x + 7 < 240; ++x) {
        differing += moved[(y + 5) * 240 + x + 7] != expected[y * 240 + x];
        underlined += (expected[y * 240 + x] & 0xffffffu) == 0x0000ffu;
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(underlined, 40) << "the blue underline";
    // The case is recognised by its name, so renaming it would silently drop this check.
    if (std::string(c.name) == "no change") {
      EXPECT_TRUE(before == expected);
    }
  }
  ZemGdiMemoEnable(memo);
}

TEST_F(GdiPlus, FontRangesRestyleTheirCharactersOnly) {
  Surface(300, 40);
  const ZemColor black{0, 0, 0, 1};
  ZemBrush* white = Solid({1, 1, 1, 1});
  ZemTextFormat* f = Format(16);
  ops().SetFormatWrapping(f, kZemNoWrap);
  const std::wstring text = L"iiiimmmm";
  // Each case restyles the first four letters or is expected to have no effect. The flag wider is
  // checked only when set: italic promises another look but nothing about the width.
  struct Case {
    const char* name;
    void (*apply)(const ZemRenderOps& ops, ZemTextLayout* l);
    bool restyled;  // the first four characters look different
    bool wider;     // and take more room
  } cases[] = {
      {"bold", [](const ZemRenderOps& o, ZemTextLayout* l) { o.SetRangeWeight(l, 700, {0, 4}); }, true, true},
      {"italic", [](const ZemRenderOps& o, ZemTextLayout* l) { o.SetRangeStyle(l, 2, {0, 4}); }, true, false},
      {"monospace", [](const ZemRenderOps& o, ZemTextLayout* l) { o.SetRangeFamily(l, L"Consolas", {0, 4}); }, true, true},
      {"larger", [](const ZemRenderOps& o, ZemTextLayout* l) { o.SetRangeSize(l, 24, {0, 4}); }, true, true},
      {"the format's own weight", [](const ZemRenderOps& o, ZemTextLayout* l) { o.SetRangeWeight(l, 400, {0, 4}); }, false, false},
      {"the later range wins", [](const ZemRenderOps& o, ZemTextLayout* l) {
         o.SetRangeWeight(l, 700, {0, 4});
         o.SetRangeWeight(l, 400, {0, 8});
       }, false, false},
      {"beyond the text", [](const ZemRenderOps& o, ZemTextLayout* l) { o.SetRangeWeight(l, 700, {40, 4}); }, false, false},
      {"empty", [](const ZemRenderOps& o, ZemTextLayout* l) { o.SetRangeSize(l, 30, {0, 0}); }, false, false},
  };
  auto draw = [&](ZemTextLayout* l) {
    ops().Clear(target, &black);
    ops().DrawTextLayout(target, {4, 4}, l, white, 0);
    int w = 0, h = 0;
    const uint32_t* p = ZemGdiSurfacePixels(target, &w, &h);
    return std::vector<uint32_t>(p, p + w * h);
  };
  auto width = [&](ZemTextLayout* l) {
    ZemTextMetrics m{};
    EXPECT_EQ(ops().GetLayoutMetrics(l, &m), 0);
    return m.width;
  };
  ZemTextLayout* plain = Layout(text, f, 290, 32);
  const std::vector<uint32_t> plainInk = draw(plain);
  const float plainWidth = width(plain);
  // The width of the unstyled second half alone, against which the rest of each restyled line is
  // measured.
  const float tailWidth = width(Layout(L"mmmm", f, 290, 32));
  for (const Case& c : cases) {
    ZemTextLayout* l = Layout(text, f, 290, 32);
    c.apply(ops(), l);
    const float w = width(l);
    EXPECT_EQ(draw(l) != plainInk, c.restyled) << c.name;
    if (c.wider) EXPECT_GT(w, plainWidth) << c.name;
    if (!c.restyled) EXPECT_FLOAT_EQ(w, plainWidth) << c.name;
    // The characters after the range keep the format's font.
    float x = 0, y = 0;
    ZemHitTestMetrics hm{};
    ASSERT_TRUE(ops().HitTestPosition(l, 4, false, &x, &y, &hm)) << c.name;
    // Position 4 is where the tail begins, so the line's width minus that x is the tail's width.
    // If a range spilled over to the fifth letter, this would differ from plain "mmmm".
    EXPECT_FLOAT_EQ(w - x, tailWidth) << c.name;
  }

  // A larger run shares the line's baseline: the plain tail's ink stays where it was.
  ZemTextLayout* big = Layout(L"mmmmxxxx", f, 290, 32);
  ops().SetRangeSize(big, 24, {0, 4});
  ZemTextLayout* tail = Layout(L"mmmmxxxx", f, 290, 32);
  // Black on the black ground hides the first four letters of the comparison line, while their
  // widths and the position of the tail stay the same.
  ops().SetRangeBrush(tail, Solid({0, 0, 0, 1}), {0, 4});
  auto inkRows = [&](ZemTextLayout* l, float from) {
    draw(l);
    int top = -1, bottom = -1;
    for (int y = 0; y < 40; ++y) {
      // The x from the hit test is relative to the layout, which is drawn at 4; the other 2 pixels
      // keep clear of ink that leans over from the letter before.
      if (InkInRow(y, 0, static_cast<int>(from) + 6, 300) > 0) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
    return std::pair<int, int>(top, bottom);
  };
  float bigX = 0, tailX = 0, y = 0;
  ZemHitTestMetrics hm{};
  ops().HitTestPosition(big, 4, false, &bigX, &y, &hm);
  ops().HitTestPosition(tail, 4, false, &tailX, &y, &hm);
  const auto bigRows = inkRows(big, bigX);
  // The letter x has no part below the baseline, so its lowest row of ink shows where the baseline
  // is. Only the bottom rows are compared.
  EXPECT_EQ(bigRows.second, inkRows(tail, tailX).second) << "the tail's bottom (its baseline) is kept";
  // A size of 0 and a null family are refused with an error code.
  EXPECT_EQ(ops().SetRangeSize(big, 0, {0, 1}), kZemEInvalidArg);
  EXPECT_EQ(ops().SetRangeFamily(big, nullptr, {0, 1}), kZemEInvalidArg);
}

}  // namespace
