// Sampled-pixel checks of the sampler scene, the same for every back end:
// exact fills, ink inside the text boxes and none beside them.
#pragma once
#include <gtest/gtest.h>

#include "app/testing/screenshot.h"
#include "app/ui/tests/sampler/sampler_scene.h"

// A failed size check returns from this function alone, before any pixel is read at coordinates
// that need the full picture; the calling test goes on.
inline void ZemExpectSamplerPixels(const ZemImage& img) {
  ASSERT_EQ(img.width, kZemSamplerWidth);
  ASSERT_EQ(img.height, kZemSamplerHeight);
  const ZemSamplerBoxes b = ZemSamplerLayout();
  // Colours are 0xAARRGGBB. This one must equal the default palette's kZemBg1, with which the
  // scene clears.
  const uint32_t bg = 0xff15171eu;
  // Leaves out two pixels on each side, where edges may be blended: solidRed spans x 10 to 60, and
  // 12 to 57 are compared.
  auto all = [&](const ZemRect& r, uint32_t color, const char* what) {
    int wrong = 0;
    for (int y = static_cast<int>(r.top) + 2; y < static_cast<int>(r.bottom) - 2; ++y) {
      for (int x = static_cast<int>(r.left) + 2; x < static_cast<int>(r.right) - 2; ++x) wrong += img.At(x, y) != color;
    }
    EXPECT_EQ(wrong, 0) << what;
  };
  auto ink = [&](const ZemRect& r) {
    int n = 0;
    for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y) {
      for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x) n += img.At(x, y) != bg;
    }
    return n;
  };
  all(b.solidRed, 0xffff0000u, "cached colour brush");
  all(b.solidAccent, 0xff6e8bffu, "palette accent");
  all(b.bitmapGreen, 0xff00ff00u, "bitmap pixels with alpha 0, opaque");
  all(b.background, bg, "background");
  EXPECT_GT(ink(b.textBox), 30) << "text ink";
  EXPECT_EQ(ink(b.textFree), 0) << "nothing beside the text";
  EXPECT_GT(ink(b.cjkBox), 30) << "CJK ink";
}
