// The Markdown view's fixture document on the GDI+ back end at scales 1 and
// 1.5: every block kind, entities and a wide table, drawn into a target's
// back buffer and compared with its golden.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/preview/markdown/md_view.h"
#include "app/testing/screenshot.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

// Draws Markdown through the GDI+ back end into windows that are never shown and checks the
// pixels, once against stored goldens and once against another paint of the same document. A view
// is parsed once, then measured for a width and scale, and painted between BeginDraw and EndDraw.
// Measuring has to come first, because painting is given no width and relies on the layout
// measured before. GDI+ is started and the palette set before the first target is made. A change
// to this text changes the pictures at both scales.
const char kFixture[] =
    "# Preview fixture\n"
    "\n"
    "A paragraph with **bold**, *italic*, `inline code` and a [link](http://example.com). "
    "Entities: &amp; &copy; &mdash; &#x4E2D;&#25991; &foo;\n"
    "\n"
    "## Lists\n"
    "\n"
    "- first bullet\n"
    "- second bullet\n"
    "  - nested item\n"
    "\n"
    "8. eight\n"
    "9. nine\n"
    "10. ten\n"
    "\n"
    "### Code\n"
    "\n"
    "```\n"
    "int main() {\n"
    "  return 0;\n"
    "}\n"
    "```\n"
    "\n"
    "---\n"
    "\n"
    "> A quoted paragraph.\n"
    "\n"
    "| Name | Size | A much longer column heading that wants most of the width |\n"
    "|------|-----:|-----|\n"
    "| a.txt | 1 KB | short |\n"
    "| b.md | 20 KB | a cell with `code` and **bold** text that wraps onto another line |\n";

// The picture comes back through out, because the ASSERT macros need a function that returns void.
// A failed one leaves only this function, and the caller goes on to its own checks.
void Render(float scale, int width, int height, ZemImage* out) {
  // A child of HWND_MESSAGE is a message-only window: it never appears on the screen but still
  // gives the target a window handle.
  HWND hwnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, width, height, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ZemRenderTarget* target = nullptr;
  ASSERT_GE(ZemActiveOps->CreateTarget(hwnd, width, height, &target), 0);
  ZemMdView* view = ZemMdViewCreate();
  // The size leaves out the string's closing zero.
  ASSERT_TRUE(ZemMdViewParse(view, kFixture, sizeof(kFixture) - 1));
  // The margin grows with the scale: 480 - 24 = 456 and 720 - 36 = 684, which is 456 x 1.5, so
  // both pictures have the same room for their lines in proportion.
  const float margin = 12 * scale;
  const float docWidth = width - 2 * margin;
  ZemActiveOps->BeginDraw(target);
  ZemActiveOps->Clear(target, &ZemCurrentPalette[kZemBg1]);
  const float h = ZemMdViewMeasure(view, target, docWidth, scale);
  EXPECT_GT(h, 0);
  // The band from 0 to the full height covers the whole surface.
  ZemMdViewPaint(view, target, margin, margin, scale, 0, static_cast<float>(height));
  ZemActiveOps->EndDraw(target);
  int w = 0, hh = 0;
  const uint32_t* px = ZemGdiSurfacePixels(target, &w, &hh);
  ASSERT_NE(px, nullptr);
  out->width = w;
  out->height = hh;
  // Copied while the target still exists, since the pixels lie in its back buffer.
  out->pixels.assign(px, px + static_cast<size_t>(w) * hh);
  // Alpha is forced to opaque, so only the colours matter in the comparison.
  for (uint32_t& p : out->pixels) p |= 0xFF000000u;
  // Torn down in the reverse order of creation: view, target, window.
  ZemMdViewDestroy(view);
  ZemReleaseTarget(target);
  DestroyWindow(hwnd);
}

TEST(MdViewGdiPlus, FixtureGoldens) {
  // The goldens hold the shapes of particular fonts, so without the replacements the comparison
  // would say nothing about the view. The test of the bands needs no such check, as it compares
  // two paints made with the same fonts.
  ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
  ASSERT_TRUE(ZemInitGdiPlus());
  ZemDefaultPalette(&ZemCurrentPalette);
  ZemImage one, wide;
  Render(1.0f, 480, 740, &one);
  EXPECT_EQ(one.width, 480);
  EXPECT_EQ(one.height, 740);
  EXPECT_TRUE(ZemMatchesGolden(one, "markdown-fixture-1x"));
  // Width and height are both 1.5 times those of the first picture.
  Render(1.5f, 720, 1110, &wide);
  EXPECT_TRUE(ZemMatchesGolden(wide, "markdown-fixture-1.5x"));
  ZemShutdownGdiPlus();
}

// A listing far taller than the band: each band's pixels are those of the
// same rows of one paint of the whole document (the block's figure is cut
// beyond the band, never inside it), at scales 1 and 1.5, with bands at the
// block's top, inside it, over its end and past it.
TEST(MdViewGdiPlus, ABandOfALongListingHasThePixelsOfTheWholePaint) {
  ASSERT_TRUE(ZemInitGdiPlus());
  ZemDefaultPalette(&ZemCurrentPalette);
  // The setting is shared by the whole process, so the old value is kept and put back at the end.
  const bool memo = ZemGdiMemoEnabled();
  ZemGdiMemoEnable(false);
  std::string doc = "Before the listing.\n\n```\n";
  for (int i = 0; i < 300; ++i) doc += "line " + std::to_string(i) + " of the listing\n";
  doc += "```\n\nAfter it.\n";
  for (float scale : {1.0f, 1.5f}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    ZemMdView* view = ZemMdViewCreate();
    ASSERT_TRUE(ZemMdViewParse(view, doc.data(), doc.size()));
    const int width = static_cast<int>(320 * scale);
    // The document's height isn't known yet, so a target 100 high serves for measuring alone.
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, width, 100, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ZemRenderTarget* sizing = nullptr;
    ASSERT_GE(ZemActiveOps->CreateTarget(hwnd, width, 100, &sizing), 0);
    // Rounded up so that a last, partly covered row still fits on the surface.
    const int height = static_cast<int>(std::ceil(ZemMdViewMeasure(view, sizing, width - 20.0f, scale)));
    // The view gives up its resources before the target it was measured with goes away; a second
    // target takes over below.
    ZemMdViewReleaseResources(view);
    ZemReleaseTarget(sizing);
    // At scale 1 that is more than 5400, while the tallest band is just under 300.
    ASSERT_GT(height, 300 * 18 * scale);
    DestroyWindow(hwnd);
    hwnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, width, height, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ZemRenderTarget* target = nullptr;
    ASSERT_GE(ZemActiveOps->CreateTarget(hwnd, width, height, &target), 0);
    int surfaceWidth = 0, surfaceHeight = 0;
    // Clears and measures again each time, with the same width and scale, so the layout stays the
    // same and nothing of the previous paint remains. The pixels are returned as a copy, because
    // the next paint draws on the same surface.
    auto paint = [&](float top, float bottom) {
      ZemActiveOps->BeginDraw(target);
      ZemActiveOps->Clear(target, &ZemCurrentPalette[kZemBg1]);
      ZemMdViewMeasure(view, target, width - 20.0f, scale);
      ZemMdViewPaint(view, target, 10, 0, scale, top, bottom);
      ZemActiveOps->EndDraw(target);
      const uint32_t* px = ZemGdiSurfacePixels(target, &surfaceWidth, &surfaceHeight);
      return std::vector<uint32_t>(px, px + static_cast<size_t>(surfaceWidth) * surfaceHeight);
    };
    const std::vector<uint32_t> whole = paint(0, static_cast<float>(height));
    ASSERT_EQ(surfaceWidth, width);
    ASSERT_EQ(surfaceHeight, height);
    // Item 0 is the paragraph before the listing, so the listing is item 1; its kind is checked
    // before its edges are used.
    const ZemMdLayoutItem& block = view->items[1];
    ASSERT_EQ(block.kind, 2);
    const float end = block.top + block.height;
    const float bands[][2] = {{0, 200}, {block.top + 3, block.top + 300}, {end / 2, end / 2 + 250},
                              {end - 120, end + 40}, {end - 2, static_cast<float>(height)}};
    for (const auto& band : bands) {
      SCOPED_TRACE(testing::Message() << "band " << band[0] << ".." << band[1]);
      const std::vector<uint32_t> part = paint(band[0], band[1]);
      int differing = 0;
      // Only rows that lie wholly inside the band are compared: a band of 103.5 to 400.5 gives
      // rows 104 to 399. The check against height is needed because the band over the block's end
      // may reach past the surface.
      for (int y = static_cast<int>(std::ceil(band[0])); y < static_cast<int>(band[1]) && y < height; ++y)
        for (int x = 0; x < width; ++x) differing += part[y * width + x] != whole[y * width + x];
      // One check on the count gives a single message for a band instead of one for each wrong
      // pixel.
      EXPECT_EQ(differing, 0);
    }
    ZemMdViewDestroy(view);
    ZemReleaseTarget(target);
    DestroyWindow(hwnd);
  }
  ZemGdiMemoEnable(memo);
  ZemShutdownGdiPlus();
}

}  // namespace
