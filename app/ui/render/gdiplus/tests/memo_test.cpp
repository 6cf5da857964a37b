// The GDI+ back end's draw memo on offscreen surfaces: frames give the same
// pixels with the memo on and off (first and repeated draw), a changed
// argument gives the new picture, a call writing outside its region is not
// memoised, the stored results stay under their bound, a kind of operation
// that keeps missing (a scrolled list) rests from storing, and new content in
// frames is stored at its second sight.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/base/win32.h"
#include <wincodec.h>

#include "app/ui/render/gdiplus/gdiplus_ops.h"

namespace {

class GdiPlusMemo : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160, kHeight = 120;
  void SetUp() override {
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemGdiMemoEnable(true);
    ZemGdiMemoClear();
    ZemGdiMemoResetStatistics();
    ops().CreateTarget(nullptr, kWidth, kHeight, &target);
    ASSERT_NE(target, nullptr);
  }
  void TearDown() override {
    for (ZemTextLayout* l : layouts) ZemCachedLayoutFree(l);
    for (ZemTextFormat* f : formats) ZemReleaseTextFormat(f);
    for (ZemBrush* b : brushes) ZemReleaseBrush(b);
    for (ZemBitmap* b : bitmaps) ZemBitmapRelease(b);
    for (ZemGeometry* g : geometries) ZemReleaseGeometry(g);
    ZemReleaseTarget(target);
    ZemGdiMemoEnable(true);
    ZemGdiMemoSetBudget(size_t{32} << 20);
    ZemGdiMemoShrinkRegionForTests(0);
    ZemGdiMemoSetRingForTests(-1);
    ZemShutdownGdiPlus();
  }
  const ZemRenderOps& ops() { return *ZemActiveOps; }
  ZemBrush* Solid(ZemColor c) {
    ZemBrush* b = nullptr;
    ops().CreateSolidBrush(target, &c, &b);
    brushes.push_back(b);
    return b;
  }
  ZemBrush* Linear(ZemPoint from, ZemPoint to, ZemColor a, ZemColor z) {
    const ZemGradientStop stops[2] = {{0, a}, {1, z}};
    ZemBrush* b = nullptr;
    ops().CreateLinearBrush(target, from, to, stops, 2, &b);
    brushes.push_back(b);
    return b;
  }
  ZemBrush* Radial(ZemPoint centre, float r, ZemColor a, ZemColor z) {
    const ZemGradientStop stops[2] = {{0, a}, {1, z}};
    ZemBrush* b = nullptr;
    ops().CreateRadialBrush(target, centre, {0, 0}, r, r, stops, 2, &b);
    brushes.push_back(b);
    return b;
  }
  ZemTextFormat* Format(float size, int32_t weight = 400) {
    ZemTextFormat* f = nullptr;
    ops().CreateTextFormat(L"Segoe UI", nullptr, weight, 0, 5, size, L"zh-cn", &f);
    formats.push_back(f);
    return f;
  }
  ZemTextLayout* Layout(const std::wstring& text, ZemTextFormat* f, float w, float h) {
    ZemTextLayout* l = nullptr;
    ops().CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), f, w, h, &l);
    layouts.push_back(l);
    return l;
  }
  static std::vector<uint32_t> Pixels(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.size(); ++i) px[i] = (seed * 2654435761u) ^ (static_cast<uint32_t>(i) * 40503u);
    return px;
  }
  // Valid premultiplied pixels of many alphas (0 and 255 among them).
  static std::vector<uint32_t> Premultiplied(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px = Pixels(w, h, seed);
    for (uint32_t& p : px) {
      const uint32_t a = p >> 24;
      p = a << 24 | ((p >> 16 & 255) * a / 255) << 16 | ((p >> 8 & 255) * a / 255) << 8 | (p & 255) * a / 255;
    }
    return px;
  }
  ZemBitmap* WicBitmap(int w, int h, std::vector<uint32_t> px) {
    IWICBitmap* wic = nullptr;
    ZemBitmap* b = nullptr;
    if (SUCCEEDED(ZemImagingFactory->CreateBitmapFromMemory(w, h, GUID_WICPixelFormat32bppPBGRA, w * 4, w * h * 4,
                                                            reinterpret_cast<BYTE*>(px.data()), &wic))) {
      ops().CreateBitmapFromWic(target, wic, &b);
      wic->Release();
    }
    bitmaps.push_back(b);
    return b;
  }
  ZemBitmap* Bitmap(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px = Pixels(w, h, seed);
    ZemBitmap* b = nullptr;
    ops().CreateBitmapFromPixels(target, w, h, w * 4, px.data(), &b);
    bitmaps.push_back(b);
    return b;
  }
  void Text(const std::wstring& s, ZemTextFormat* f, ZemRect box, ZemBrush* b, uint32_t options = 0) {
    ops().DrawText(target, s.data(), static_cast<uint32_t>(s.size()), f, &box, b, options, 0);
  }
  // A ground that is not one colour, so every operation has pixels of its own beneath.
  void Ground() {
    const ZemColor c{0.12f, 0.14f, 0.2f, 1};
    ops().Clear(target, &c);
    const ZemRect band{0, 40, kWidth, 80};
    ops().FillRect(target, &band, ground);
  }
  std::vector<uint32_t> Picture() {
    int w = 0, h = 0;
    const uint32_t* p = ZemGdiSurfacePixels(target, &w, &h);
    return std::vector<uint32_t>(p, p + w * h);
  }
  // The frame drawn with the memo off, then on twice (first and repeated draw).
  struct ThreeWays {
    std::vector<uint32_t> off, first, again;
    ZemGdiMemoStats repeated;  // counts of the repeated draw alone
  };
  ThreeWays Draw(const std::function<void()>& frame) {
    ThreeWays r;
    ZemGdiMemoEnable(false);
    frame();
    r.off = Picture();
    ZemGdiMemoEnable(true);
    frame();
    r.first = Picture();
    ZemGdiMemoResetStatistics();
    frame();
    r.again = Picture();
    r.repeated = ZemGdiMemoStatistics();
    return r;
  }
  static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
  }

  ZemRenderTarget* target = nullptr;
  ZemBrush* ground = nullptr;
  std::vector<ZemBrush*> brushes;
  std::vector<ZemTextFormat*> formats;
  std::vector<ZemTextLayout*> layouts;
  std::vector<ZemBitmap*> bitmaps;
  std::vector<ZemGeometry*> geometries;
};

// Every drawing slot, under clips, in layers and turned: the memo's pixels
// are the native calls' pixels, bit for bit, and a repeated frame is drawn
// from the memo (hits) where its state can be keyed.
TEST_F(GdiPlusMemo, FramesDrawTheSameWithTheMemoOnAndOff) {
  ground = Linear({0, 0}, {kWidth, 30}, {0.2f, 0.3f, 0.5f, 1}, {0.8f, 0.5f, 0.2f, 1});
  ZemBrush* ink = Solid({0.95f, 0.9f, 0.8f, 1});
  ZemBrush* glass = Solid({0.1f, 0.8f, 0.4f, 0.45f});
  ZemBrush* radial = Radial({60, 60}, 40, {1, 1, 1, 1}, {0.2f, 0, 0.4f, 0.7f});
  ZemStrokeStyle* round = nullptr;
  ops().CreateRoundStroke(&round);
  ZemTextFormat* body = Format(13);
  ZemTextFormat* trimmed = Format(14, 600);
  ops().SetFormatWrapping(trimmed, kZemNoWrap);
  ops().SetFormatEllipsis(trimmed);
  ZemTextFormat* centred = Format(12);
  ops().SetTextAlignment(centred, kZemAlignCentre);
  ops().SetParagraphAlignment(centred, kZemParagraphCentre);
  ZemTextLayout* ranged = Layout(L"报告 bold big red under", body, 150, 60);
  ops().SetRangeWeight(ranged, 700, {3, 4});
  ops().SetRangeSize(ranged, 18, {8, 3});
  ops().SetRangeBrush(ranged, Solid({1, 0.2f, 0.2f, 1}), {12, 3});
  ops().SetRangeUnderline(ranged, true, {16, 5});
  ZemTextLayout* wrapped = Layout(L"a layout that wraps onto three lines or more", body, 90, 70);
  ops().SetLayoutEllipsis(wrapped);
  ZemBitmap* picture = Bitmap(8, 6, 7);
  const ZemPoint star[5] = {{80, 5}, {95, 50}, {60, 22}, {100, 22}, {65, 50}};
  ZemGeometry* polygon = nullptr;
  ops().CreatePolygonGeometry(star, 5, &polygon);
  geometries.push_back(polygon);
  ZemGeometry* ring = nullptr;
  const ZemRoundRect outer{{10, 60, 70, 110}, 10, 10}, inner{{18, 68, 62, 102}, 5, 5};
  ops().CreateRingGeometry(&outer, &inner, &ring);
  geometries.push_back(ring);
  const auto& o = ops();

  struct Case {
    const char* name;
    std::function<void()> draw;
    bool memoised;  // the repeated draw takes every result from the memo
  } cases[] = {
      {"fills",
       [&] {
         const ZemRect a{3.5f, 4.25f, 60.5f, 30.75f}, b{70, 10, 150, 50};
         o.FillRect(target, &a, ink);
         o.FillRect(target, &b, radial);
         const ZemRoundRect card{{10, 50, 90, 100}, 8, 8}, soft{{95.5f, 55, 150, 110.5f}, 6, 9};
         o.FillRoundRect(target, &card, ink);  // GDI inside, corners memoised
         o.FillRoundRect(target, &soft, glass);
         const ZemEllipse e{{120, 30}, 18, 11.5f};
         o.FillEllipse(target, &e, glass);
       },
       true},
      {"strokes",
       [&] {
         const ZemRect a{5, 5, 70, 40};
         o.DrawRect(target, &a, ink, 1, nullptr);
         const ZemRoundRect r{{20.5f, 30.5f, 140.5f, 90.5f}, 12, 12};
         o.DrawRoundRect(target, &r, glass, 3, round);
         o.DrawLine(target, {2, 110}, {150, 60}, ink, 1.5f, round);
         o.DrawLine(target, {80, 2}, {80, 118}, radial, 4, nullptr);
         const ZemEllipse e{{110, 70}, 30, 20};
         o.DrawEllipse(target, &e, ink, 2, nullptr);
       },
       true},
      {"clips, nested and popped",
       [&] {
         const ZemRect outerClip{10.5f, 8, 130, 100.5f}, innerClip{40, 20.25f, 90, 70};
         const ZemRect all{0, 0, kWidth, kHeight};
         o.PushClip(target, &outerClip, 0);
         o.FillRect(target, &all, radial);
         o.PushClip(target, &innerClip, 0);
         const ZemEllipse e{{60, 50}, 40, 40};
         o.FillEllipse(target, &e, ink);
         Text(L"clipped text runs past", body, {30, 30, 160, 75}, glass);
         o.PopClip(target);
         o.DrawLine(target, {0, 0}, {160, 120}, ink, 2, nullptr);
         o.PopClip(target);
         o.DrawLine(target, {0, 120}, {160, 0}, glass, 2, nullptr);
       },
       true},
      {"layers with opacity",
       [&] {
         const ZemRect layer{20, 10, 140, 100}, inside{30.5f, 20, 120, 90}, nested{50, 30, 100, 70};
         o.PushLayer(target, &layer, 0.6f);
         o.FillRect(target, &inside, radial);
         Text(L"in a layer", body, {30, 40, 140, 60}, ink);
         o.PushLayer(target, &nested, 1);
         const ZemEllipse e{{75, 50}, 20, 15};
         o.FillEllipse(target, &e, glass);
         o.PopLayer(target);
         o.PopLayer(target);
       },
       true},
      {"turned",
       [&] {
         o.SetRotation(target, 30, {80, 60});
         const ZemRect a{40.5f, 40, 120, 80};
         o.FillRect(target, &a, glass);
         Text(L"turned", body, {50, 50, 120, 70}, ink);
         o.ResetTransform(target);
       },
       false},
      {"text",
       [&] {
         Text(L"a line far too long for its box", trimmed, {4, 4, 90, 24}, ink);
         Text(L"centred and wrapped over lines", centred, {90, 2, 158, 60}, ink);
         Text(L"中文和 Latin 混排", body, {4, 30, 150, 50}, glass, kZemTextClip);
         Text(L"wrapped text\nwith a break", body, {4, 60, 100, 110}, ink);
       },
       true},
      {"layouts with ranges",
       [&] {
         o.DrawTextLayout(target, {4, 4}, ranged, ink, 0);
         o.DrawTextLayout(target, {60, 50}, wrapped, ink, kZemTextClip);
       },
       true},
      {"bitmaps",
       [&] {
         const ZemRect whole{4, 4, 68, 52}, part{80.5f, 10, 150, 60}, small{10, 70, 18, 76};
         const ZemRect source{2, 1, 6, 5};
         o.DrawBitmap(target, picture, &whole, 1, 0, nullptr);
         o.DrawBitmap(target, picture, &part, 1, 1, &source);
         o.DrawBitmap(target, picture, &small, 1, 2, nullptr);
       },
       true},
      {"geometries",
       [&] {
         o.FillGeometry(target, polygon, ink);
         o.FillGeometry(target, ring, radial);
         const ZemRect clip{70, 10, 90, 40};
         o.FillGeometryClipped(target, polygon, &clip, glass);
       },
       true},
  };
  for (const Case& c : cases) {
    ZemGdiMemoClear();
    const ThreeWays r = Draw([&] {
      Ground();
      c.draw();
    });
    EXPECT_EQ(Differing(r.off, r.first), 0) << c.name << ": the first draw with the memo";
    EXPECT_EQ(Differing(r.off, r.again), 0) << c.name << ": the repeated draw";
    EXPECT_EQ(r.repeated.misses, 0u) << c.name;
    if (c.memoised) {
      EXPECT_GT(r.repeated.hits, 1u) << c.name;  // more than the ground
      EXPECT_EQ(r.repeated.skipped, 0u) << c.name;
    } else {
      EXPECT_GT(r.repeated.skipped, 0u) << c.name << ": nothing is memoised on a turned target";
    }
  }
  ZemReleaseStroke(round);
}

// The same operation again with one thing changed, with the old result
// stored: the picture is the new one (as drawn with the memo off).
TEST_F(GdiPlusMemo, AChangedArgumentGivesTheNewPicture) {
  ground = Solid({0.3f, 0.3f, 0.35f, 1});
  ZemBrush* brush = Solid({0.9f, 0.2f, 0.1f, 1});
  ZemBrush* gradient = Linear({0, 0}, {60, 20}, {0, 0, 0, 1}, {1, 1, 1, 1});
  ZemTextFormat* f = Format(14);
  ZemTextFormat* nowrap = Format(14);
  ops().SetFormatWrapping(nowrap, kZemNoWrap);
  wchar_t words[] = L"first words";
  ZemRect clip{10, 10, 80, 60};
  int seed = 1;
  ZemBitmap* picture = Bitmap(6, 6, 1);
  void* firstBitmapRecord = picture->native;
  ZemBitmap* updated = Bitmap(6, 6, 3);
  ZemBitmap* translucent = WicBitmap(6, 6, Premultiplied(6, 6, 4));
  // New pixels in place, given with a wider stride than the bitmap's own.
  auto update = [&](ZemBitmap* b, std::vector<uint32_t> px) {
    std::vector<uint32_t> rows(8 * 6, 0xdeadbeefu);
    for (int y = 0; y < 6; ++y) std::copy_n(px.begin() + y * 6, 6, rows.begin() + y * 8);
    EXPECT_EQ(ops().UpdateBitmapPixels(b, 6, 6, 8 * 4, rows.data()), 0);
  };
  ZemTextLayout* layout = Layout(L"layout text", f, 140, 40);
  const auto& o = ops();
  auto draw = [&](const std::function<void()>& op) {
    Ground();
    op();
    return Picture();
  };
  struct Case {
    const char* name;
    std::function<void()> op;
    std::function<void()> change;
  } cases[] = {
      {"a brush's colour",
       [&] {
         const ZemEllipse e{{50, 50}, 30, 20};
         o.FillEllipse(target, &e, brush);
       },
       [&] {
         const ZemColor c{0.1f, 0.3f, 0.9f, 1};
         o.SetBrushColor(brush, &c);
       }},
      {"a gradient's end",
       [&] {
         const ZemRect r{5.5f, 5, 120, 60};
         o.FillRect(target, &r, gradient);
       },
       [&] { o.SetLinearEnd(gradient, {20, 80}); }},
      {"the text in the same buffer",
       [&] {
         const ZemRect box{4, 4, 150, 40};
         o.DrawText(target, words, static_cast<uint32_t>(wcslen(words)), f, &box, brush, 0, 0);
       },
       [&] { words[0] = L'F', words[6] = L'W'; }},
      {"a format's ellipsis",
       [&] { Text(L"a line longer than the box is wide", nowrap, {4, 4, 90, 30}, brush); },
       [&] { o.SetFormatEllipsis(nowrap); }},
      {"a layout's new range",
       [&] { o.DrawTextLayout(target, {4, 50}, layout, brush, 0); },
       [&] { o.SetRangeWeight(layout, 700, {0, 6}); }},
      {"the clip",
       [&] {
         o.PushClip(target, &clip, 0);
         const ZemEllipse e{{50, 50}, 45, 45};
         o.FillEllipse(target, &e, brush);
         o.PopClip(target);
       },
       [&] { clip.right = 100; }},
      {"bitmap content, a new bitmap where the old one was",
       [&] {
         const ZemRect r{4, 4, 64, 64};
         o.DrawBitmap(target, picture, &r, 1, 0, nullptr);
       },
       [&] {
         ZemBitmapRelease(picture);
         bitmaps.erase(std::find(bitmaps.begin(), bitmaps.end(), picture));
         picture = Bitmap(6, 6, ++seed);
       }},
      {"bitmap pixels updated in place",
       [&] {
         const ZemRect r{4, 4, 64, 64};
         o.DrawBitmap(target, updated, &r, 1, 0, nullptr);
       },
       [&] { update(updated, Pixels(6, 6, 5)); }},
      {"premultiplied pixels updated in place",
       [&] {
         const ZemRect r{4, 4, 64, 64};
         o.DrawBitmap(target, translucent, &r, 1, 1, nullptr);
       },
       [&] { update(translucent, Premultiplied(6, 6, 6)); }},
  };
  for (const Case& c : cases) {
    ZemGdiMemoClear();
    draw(c.op);
    const std::vector<uint32_t> before = draw(c.op);  // stored and hit
    c.change();
    const std::vector<uint32_t> changed = draw(c.op);
    ZemGdiMemoEnable(false);
    const std::vector<uint32_t> native = draw(c.op);
    ZemGdiMemoEnable(true);
    EXPECT_NE(Differing(before, native), 0) << c.name << ": the change shows";
    EXPECT_EQ(Differing(changed, native), 0) << c.name;
  }
  // The allocator gave the new bitmap's record the freed one's address: the
  // serial, not the address, told them apart.
  RecordProperty("bitmap record reused", picture->native == firstBitmapRecord ? "yes" : "no");
}

// An operation that writes outside the region it was looked up over: the
// ring round the region (a fill whose region is shrunk) or the text engine's
// own report of its cells (lines below a box, no ring) gives it away; the
// key is refused and the repeated draw is drawn again, never replayed short.
TEST_F(GdiPlusMemo, AnOperationWritingOutsideItsRegionIsNotMemoised) {
  ground = Solid({0.2f, 0.25f, 0.3f, 1});
  ZemBrush* brush = Solid({1, 0.8f, 0.3f, 1});
  ZemTextFormat* f = Format(14);
  const auto& o = ops();
  struct Case {
    const char* name;
    int shrink, ring;
    std::function<void()> draw;
  } cases[] = {
      {"the ring",
       3, 3,
       [&] {
         const ZemEllipse e{{60, 60}, 30, 25};
         o.FillEllipse(target, &e, brush);
       }},
      {"the text's cells",
       0, 0,
       [&] { Text(L"one\ntwo\nthree\nfour\nfive\nsix", f, {10, 4, 120, 24}, brush); }},
  };
  for (const Case& c : cases) {
    ZemGdiMemoClear();
    ZemGdiMemoShrinkRegionForTests(c.shrink);
    ZemGdiMemoSetRingForTests(c.ring);
    const ThreeWays r = Draw([&] {
      Ground();
      c.draw();
    });
    EXPECT_EQ(Differing(r.off, r.again), 0) << c.name;
    EXPECT_EQ(r.repeated.hits, 0u) << c.name;
    EXPECT_GT(r.repeated.skipped, 0u) << c.name << ": the refused key is not looked up again";
    EXPECT_EQ(ZemGdiMemoStatistics().entries, 0u) << c.name;
  }
  ZemGdiMemoShrinkRegionForTests(0);
  ZemGdiMemoSetRingForTests(-1);
  // The same text in a box that holds it is memoised.
  ZemGdiMemoClear();
  const ThreeWays fits = Draw([&] {
    Ground();
    Text(L"one\ntwo", f, {10, 4, 120, 60}, brush);
  });
  EXPECT_EQ(Differing(fits.off, fits.again), 0);
  EXPECT_EQ(fits.repeated.hits, 1u);
}

// A bound of 256 KiB: many distinct operations stay under it, the least
// recently used go first, and a region too large for it is not memoised.
// Off, the memo neither stores nor replays.
TEST_F(GdiPlusMemo, MemoryStaysUnderItsBound) {
  ground = Solid({0.2f, 0.2f, 0.2f, 1});
  ZemBrush* brush = Solid({0.7f, 0.9f, 0.3f, 1});
  const size_t budget = 256 << 10;
  ZemGdiMemoSetBudget(budget);
  const ZemColor black{0, 0, 0, 1};
  ops().Clear(target, &black);
  auto dot = [&](int i) {
    const ZemEllipse e{{20.0f + i % 120, 20.0f + i / 120 * 2}, 15, 15};
    ops().FillEllipse(target, &e, brush);
  };
  for (int i = 0; i < 200; ++i) {
    ops().Clear(target, &black);
    dot(i);
    ASSERT_LE(ZemGdiMemoStatistics().bytes, budget) << i;
  }
  ZemGdiMemoStats s = ZemGdiMemoStatistics();
  EXPECT_GT(s.evicted, 0u);
  EXPECT_LT(s.entries, 200u);
  EXPECT_GT(s.entries, 10u);
  ZemGdiMemoResetStatistics();
  for (int i = 195; i < 200; ++i) {
    ops().Clear(target, &black);
    dot(i);
  }
  EXPECT_EQ(ZemGdiMemoStatistics().hits, 5u) << "the most recent are kept";
  ops().Clear(target, &black);
  dot(0);
  EXPECT_EQ(ZemGdiMemoStatistics().misses, 1u) << "the oldest went";

  // Two copies of 160 x 120 pixels are more than a quarter of 256 KiB.
  ZemGdiMemoResetStatistics();
  const ZemEllipse big{{80, 60}, 90, 70};
  ops().FillEllipse(target, &big, brush);
  EXPECT_EQ(ZemGdiMemoStatistics().skipped, 1u);

  ZemGdiMemoSetBudget(size_t{32} << 20);
  ZemGdiMemoEnable(false);
  ZemGdiMemoClear();
  ZemGdiMemoResetStatistics();
  for (int i = 0; i < 2; ++i) {
    ops().Clear(target, &black);
    dot(1);
  }
  s = ZemGdiMemoStatistics();
  EXPECT_EQ(s.hits + s.misses + s.skipped, 0u);
  EXPECT_EQ(s.entries, 0u);
  EXPECT_FALSE(ZemGdiMemoEnabled());
}

// Frames whose texts are all new (a list scrolled a row a frame) stop storing
// their texts after a frame or two, give the native pixels all the while, and
// store again once the picture stands still: a still frame is drawn from the
// memo within the longest rest.
TEST_F(GdiPlusMemo, AKindThatKeepsMissingRestsFromStoringAndComesBack) {
  ground = Solid({0.3f, 0.2f, 0.4f, 1});
  ZemBrush* ink = Solid({0.95f, 0.9f, 0.8f, 1});
  ZemTextFormat* f = Format(11);
  auto frame = [&](int first) {
    ZemGdiMemoFrameStartForTests(target);
    Ground();
    for (int row = 0; row < 20; ++row) {
      const float y = 2.0f + row * 6;
      Text(L"item " + std::to_wstring(first + row), f, {4, y, 150, y + 14}, ink);
    }
  };
  auto offPicture = [&](int first) {
    ZemGdiMemoEnable(false);
    frame(first);
    std::vector<uint32_t> p = Picture();
    ZemGdiMemoEnable(true);
    return p;
  };
  for (int first = 0; first < 12; ++first) {
    const std::vector<uint32_t> off = offPicture(first);
    frame(first);
    ASSERT_EQ(Differing(Picture(), off), 0) << "scrolled frame " << first;
  }
  EXPECT_GT(ZemGdiMemoStatistics().unstored, 100u) << "texts of most scrolled frames are not stored";
  const std::vector<uint32_t> still = offPicture(11);
  int hitFrame = -1;
  for (int i = 0; i < 12 && hitFrame < 0; ++i) {
    ZemGdiMemoResetStatistics();
    frame(11);
    ASSERT_EQ(Differing(Picture(), still), 0) << "still frame " << i;
    if (ZemGdiMemoStatistics().hits >= 20) hitFrame = i;
  }
  EXPECT_GE(hitFrame, 0) << "a still picture is stored and drawn from the memo again";
  EXPECT_LE(hitFrame, 10);
}

// Frames of a surface: its first frame and frames of mostly new content
// store a result only at its key's second sight over the same pixels, with
// no copies at the first; a frame of hits stores a new key at once. Every
// frame gives the native pixels.
TEST_F(GdiPlusMemo, NewContentIsStoredAtItsSecondSight) {
  ZemBrush* ink = Solid({0.95f, 0.9f, 0.8f, 1});
  ZemTextFormat* f = Format(9);
  const ZemColor grounds[3] = {{0.1f, 0.2f, 0.3f, 1}, {0.3f, 0.1f, 0.2f, 1}, {0.2f, 0.3f, 0.1f, 1}};
  // Twenty rows in two columns over a plain ground, and `extra` rows more at the foot.
  auto draw = [&](int g, int extra) {
    ops().Clear(target, &grounds[g]);
    for (int i = 0; i < 20 + extra; ++i) {
      const float x = i % 2 ? 80.0f : 2.0f, y = 2.0f + (i / 2) * 11.0f;
      Text(L"item " + std::to_wstring(i), f, {x, y, x + 76, y + 12}, ink);
    }
  };
  struct Step {
    const char* name;
    int ground, extra;
    uint64_t hits, misses, notStored;  // notStored: noted or unstored; -1: some, not all
    int stored;                        // new entries; -1: some, not all misses
  } steps[] = {
      {"the surface's first frame notes its keys", 0, 0, 0, 20, 20, 0},
      {"the same keys over other pixels are seen anew", 1, 0, 0, 20, 20, 0},
      {"their second sight stores them", 1, 0, 0, 20, 0, 20},
      {"then they are drawn from the memo", 1, 0, 20, 0, 0, 0},
      {"a frame of hits stores a new key at once", 1, 1, 20, 1, 0, 1},
      {"which is then drawn from the memo", 1, 1, 21, 0, 0, 0},
      {"a frame turning to new content stops storing at first sight", 2, 1, 0, 21, static_cast<uint64_t>(-1), -1},
  };
  for (const Step& st : steps) {
    ZemGdiMemoEnable(false);
    draw(st.ground, st.extra);
    const std::vector<uint32_t> off = Picture();
    ZemGdiMemoEnable(true);
    const size_t entries = ZemGdiMemoStatistics().entries;
    ZemGdiMemoResetStatistics();
    ZemGdiMemoFrameStartForTests(target);
    draw(st.ground, st.extra);
    ASSERT_EQ(Differing(Picture(), off), 0) << st.name;
    const ZemGdiMemoStats s = ZemGdiMemoStatistics();
    const int stored = static_cast<int>(s.entries - entries);
    EXPECT_EQ(s.hits, st.hits) << st.name;
    EXPECT_EQ(s.misses, st.misses) << st.name;
    if (st.notStored == static_cast<uint64_t>(-1)) {
      EXPECT_GT(s.noted, 0u) << st.name;
      EXPECT_GT(stored, 0) << st.name;
      EXPECT_LT(stored, static_cast<int>(s.misses)) << st.name;
    } else {
      EXPECT_EQ(s.noted + s.unstored, st.notStored) << st.name;
      EXPECT_EQ(stored, st.stored) << st.name;
    }
  }
}

}  // namespace
