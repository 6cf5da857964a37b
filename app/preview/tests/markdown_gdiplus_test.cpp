// The Markdown view's fixture document on the GDI+ back end at scales 1 and
// 1.5: every block kind, entities and a wide table, drawn into a target's
// back buffer and compared with its golden.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/preview/markdown/md_view.h"
#include "app/testing/screenshot.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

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

void Render(float scale, int width, int height, ZemImage* out) {
  HWND hwnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, width, height, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ZemRenderTarget* target = nullptr;
  ASSERT_GE(ZemActiveOps->CreateTarget(hwnd, width, height, &target), 0);
  ZemMdView* view = ZemMdViewCreate();
  ASSERT_TRUE(ZemMdViewParse(view, kFixture, sizeof(kFixture) - 1));
  const float margin = 12 * scale;
  const float docWidth = width - 2 * margin;
  ZemActiveOps->BeginDraw(target);
  ZemActiveOps->Clear(target, &ZemCurrentPalette[kZemBg1]);
  const float h = ZemMdViewMeasure(view, target, docWidth, scale);
  EXPECT_GT(h, 0);
  ZemMdViewPaint(view, target, margin, margin, scale, 0, static_cast<float>(height));
  ZemActiveOps->EndDraw(target);
  int w = 0, hh = 0;
  const uint32_t* px = ZemGdiSurfacePixels(target, &w, &hh);
  ASSERT_NE(px, nullptr);
  out->width = w;
  out->height = hh;
  out->pixels.assign(px, px + static_cast<size_t>(w) * hh);
  for (uint32_t& p : out->pixels) p |= 0xFF000000u;
  ZemMdViewDestroy(view);
  ZemReleaseTarget(target);
  DestroyWindow(hwnd);
}

TEST(MdViewGdiPlus, FixtureGoldens) {
  ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
  ASSERT_TRUE(ZemInitGdiPlus());
  ZemDefaultPalette(&ZemCurrentPalette);
  ZemImage one, wide;
  Render(1.0f, 480, 740, &one);
  EXPECT_EQ(one.width, 480);
  EXPECT_EQ(one.height, 740);
  EXPECT_TRUE(ZemMatchesGolden(one, "markdown-fixture-1x"));
  Render(1.5f, 720, 1110, &wide);
  EXPECT_TRUE(ZemMatchesGolden(wide, "markdown-fixture-1.5x"));
  ZemShutdownGdiPlus();
}

}  // namespace
