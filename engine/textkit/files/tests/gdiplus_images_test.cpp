// Icon and pixel conversions to GDI+ bitmaps and their encoding, on icons
// made in the test: a monochrome mask icon and a 32-bit icon with alpha.
#include <gtest/gtest.h>

#include "engine/foundation/win32.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <vector>

#include "engine/textkit/files/gdiplus_images_win32.h"

using namespace tolvar_file;
namespace gp = Gdiplus::DllExports;

namespace {

// The flat GDI+ calls take a GpBitmap pointer, so this only changes the type; ownership stays with
// whoever holds the bitmap.
Gdiplus::GpBitmap* Raw(GdiplusBitmap* b) { return reinterpret_cast<Gdiplus::GpBitmap*>(b); }

uint32_t PixelAt(GdiplusBitmap* b, int x, int y) {
  // Starts at a colour no test expects. If the call fails without writing, the comparison fails
  // instead of passing as a transparent 0.
  Gdiplus::ARGB c = 0xDEADBEEF;
  gp::GdipBitmapGetPixel(Raw(b), x, y, &c);
  return c;
}

// The call results are dropped, so callers set both sizes to 0 first and a failed query shows up
// as a wrong size.
void SizeOf(GdiplusBitmap* b, UINT* w, UINT* h) {
  gp::GdipGetImageWidth(Raw(b), w);
  gp::GdipGetImageHeight(Raw(b), h);
}

// 32 x 32 monochrome icon: the left half opaque white, the right half
// transparent. Its mask bitmap is 32 x 64 (AND half over XOR half).
HICON MonochromeIcon() {
  // One bit per pixel: 32 pixels take 4 bytes a row, so each mask is 128 bytes.
  uint8_t andBits[32 * 4], xorBits[32 * 4];
  for (int row = 0; row < 32; ++row)
    for (int b = 0; b < 4; ++b) {
      // Bytes 0 and 1 of a row cover x 0 to 15. AND 0 with XOR 1 paints white there; AND 1 with
      // XOR 0 leaves the background alone. The test's x = 3 falls in byte 0 and x = 28 in byte 3.
      andBits[row * 4 + b] = b < 2 ? 0x00 : 0xFF;
      xorBits[row * 4 + b] = b < 2 ? 0xFF : 0x00;
    }
  return CreateIcon(nullptr, 32, 32, 1, 1, andBits, xorBits);
}

// 16 x 16 icon with an alpha channel: the top half 0xFF102030, the bottom
// half alpha 0.
HICON AlphaIcon() {
  BITMAPV5HEADER h = {};
  h.bV5Size = sizeof h;
  h.bV5Width = 16;
  // A negative height makes the rows run top-down, so px[0] is the top left pixel and the first
  // 128 values are the top half.
  h.bV5Height = -16;
  h.bV5Planes = 1;
  h.bV5BitCount = 32;
  // With bit fields the four masks below define the channel layout, which gives the top byte its
  // meaning as alpha.
  h.bV5Compression = BI_BITFIELDS;
  h.bV5RedMask = 0x00FF0000;
  h.bV5GreenMask = 0x0000FF00;
  h.bV5BlueMask = 0x000000FF;
  h.bV5AlphaMask = 0xFF000000;
  HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  HBITMAP colour =
      CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  auto* px = static_cast<uint32_t*>(bits);
  // Index is y * 16 + x: the tested pixel (2, 1) is index 18, inside the opaque half, and (2, 14)
  // is index 226, in the transparent one.
  for (int i = 0; i < 16 * 16; ++i) px[i] = i < 8 * 16 ? 0xFF102030u : 0;
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
  ICONINFO info = {};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they are deleted here even though the icon lives
  // on. The caller owns the icon and ends it with DestroyIcon.
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

}  // namespace

TEST(GdiplusImages, MonochromeIconTakesHalfTheMaskHeightAndItsTransparency) {
  HICON icon = MonochromeIcon();
  ASSERT_NE(icon, nullptr);
  ICONINFO info = {};
  // GetIconInfo hands out new bitmaps that the caller must delete, which is done before the
  // conversion below is tried.
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP mask = {};
  GetObjectW(info.hbmMask, sizeof mask, &mask);
  // Without a colour bitmap the icon's only size source is the mask, which stacks two 32-row
  // halves. The conversion must therefore report 64 / 2 = 32 rows.
  EXPECT_EQ(info.hbmColor, nullptr);
  EXPECT_EQ(mask.bmHeight, 64);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);

  BitmapHolder holder;
  ASSERT_TRUE(IconToBitmapWithAlpha(icon, &holder));
  EXPECT_EQ(holder.status, 0);
  UINT w = 0, h = 0;
  SizeOf(holder.bitmap, &w, &h);
  EXPECT_EQ(w, 32u);
  EXPECT_EQ(h, 32u);
  // Opaque where the mask says so (not left at alpha 0); uncovered pixels are
  // 0 in all four bytes.
  EXPECT_EQ(PixelAt(holder.bitmap, 3, 5), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(holder.bitmap, 28, 30), 0u);
  ReleaseBitmap(&holder);
  EXPECT_EQ(holder.bitmap, nullptr);
  DestroyIcon(icon);
}

TEST(GdiplusImages, AlphaIconKeepsItsAlpha) {
  HICON icon = AlphaIcon();
  ASSERT_NE(icon, nullptr);
  GdiplusBitmap* bitmap = nullptr;
  ASSERT_TRUE(IconToBitmapWithAlpha(icon, &bitmap));
  UINT w = 0, h = 0;
  SizeOf(bitmap, &w, &h);
  EXPECT_EQ(w, 16u);
  EXPECT_EQ(h, 16u);
  EXPECT_EQ(PixelAt(bitmap, 2, 1), 0xFF102030u);
  EXPECT_EQ(PixelAt(bitmap, 2, 14), 0u);
  ReleaseBitmap(&bitmap);
  DestroyIcon(icon);

  // A made-up non-null value, so the null check below proves that a failing call still writes its
  // output. It must never be released or followed.
  GdiplusBitmap* none = reinterpret_cast<GdiplusBitmap*>(8);
  EXPECT_FALSE(IconToBitmapWithAlpha(nullptr, &none));
  EXPECT_EQ(none, nullptr);
  BitmapHolder holder;
  holder.bitmap = reinterpret_cast<GdiplusBitmap*>(8);
  EXPECT_FALSE(IconToBitmap(nullptr, &holder));
  EXPECT_EQ(holder.bitmap, nullptr);
}

TEST(GdiplusImages, PixelsToBitmapChecksFirstThenCopiesRows) {
  // 3 x 2 pixels in rows of 16 bytes (4 bytes of padding each).
  std::vector<uint32_t> rows = {0xFF000001, 0xFF000002, 0x80000003, 0xDDDDDDDD,
                                0x00000000, 0xFF0000FF, 0xFFFF0000, 0xDDDDDDDD};
  const struct {
    int w, h, stride;
    const void* pixels;
  } refused[] = {
      {3, 2, 11, rows.data()},  // stride under 4 * width
      {3, 2, -16, rows.data()},
      {0, 2, 16, rows.data()},
      {3, 0, 16, rows.data()},
      {-1, 2, 16, rows.data()},
      {3, 2, 16, nullptr},
  };
  // Each row breaks one rule and keeps the rest valid. Three pixels need 3 * 4 = 12 bytes, so a
  // stride of 11 is the largest one that must be refused.
  for (const auto& c : refused) {
    BitmapHolder holder;
    holder.bitmap = reinterpret_cast<GdiplusBitmap*>(8);
    EXPECT_FALSE(ArgbBitmapFromPixels(c.w, c.h, c.pixels, c.stride, &holder)) << c.w << "x" << c.h << " " << c.stride;
    EXPECT_EQ(holder.bitmap, nullptr);
    EXPECT_EQ(holder.status, 0);  // nothing was tried
  }
  EXPECT_FALSE(ArgbBitmapFromPixels(3, 2, rows.data(), 16, nullptr));

  BitmapHolder holder;
  // A stride of 16 bytes is 4 values a row, so pixel (2, 1) is rows[4 + 2] = 0xFFFF0000. Reading
  // the rows as tightly packed would give rows[5] = 0xFF0000FF instead.
  ASSERT_TRUE(ArgbBitmapFromPixels(3, 2, rows.data(), 16, &holder));
  EXPECT_EQ(TakeBitmapStatus(&holder), 0);
  UINT w = 0, h = 0;
  SizeOf(holder.bitmap, &w, &h);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(PixelAt(holder.bitmap, 0, 0), 0xFF000001u);
  EXPECT_EQ(PixelAt(holder.bitmap, 2, 0), 0x80000003u);  // alpha kept, not pre-multiplied
  EXPECT_EQ(PixelAt(holder.bitmap, 0, 1), 0u);
  EXPECT_EQ(PixelAt(holder.bitmap, 2, 1), 0xFFFF0000u);  // padding skipped
  ReleaseBitmap(&holder);
}

TEST(GdiplusImages, EncoderLookupCountsCase) {
  CLSID png = {}, jpeg = {}, none = {};
  EXPECT_TRUE(FindEncoderClsid(L"image/png", &png));
  EXPECT_TRUE(FindEncoderClsid(L"image/jpeg", &jpeg));
  // Guards against a lookup that reports success with the same identifier for each type.
  EXPECT_NE(std::memcmp(&png, &jpeg, sizeof png), 0);
  EXPECT_FALSE(FindEncoderClsid(L"IMAGE/PNG", &none));
  EXPECT_FALSE(FindEncoderClsid(L"image/png ", &none));
  EXPECT_FALSE(FindEncoderClsid(L"", &none));
  EXPECT_FALSE(FindEncoderClsid(nullptr, &none));
  EXPECT_FALSE(FindEncoderClsid(L"image/png", nullptr));
}

TEST(GdiplusImages, EncodedBlockHoldsExactlyTheStreamBytes) {
  std::vector<uint32_t> pixels(8 * 8);
  // The largest index gives 63 * 0x030507, which stays below 0x1000000, so the sum never reaches
  // the alpha byte and all pixels stay opaque.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 0x030507);
  BitmapHolder holder;
  ASSERT_TRUE(ArgbBitmapFromPixels(8, 8, pixels.data(), 32, &holder));

  // The same image saved by hand into a stream of our own.
  CLSID png = {};
  ASSERT_TRUE(FindEncoderClsid(L"image/png", &png));
  IStream* stream = nullptr;
  // TRUE ties the memory block to the stream: the final Release frees it. The bytes are therefore
  // copied into expected before that.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(gp::GdipSaveImageToStream(Raw(holder.bitmap), stream, &png, nullptr), Gdiplus::Ok);
  STATSTG stat = {};
  stream->Stat(&stat, STATFLAG_NONAME);
  HGLOBAL streamBlock = nullptr;
  GetHGlobalFromStream(stream, &streamBlock);
  // The length comes from Stat, because the block behind a stream may be larger than the data
  // written to it.
  const size_t streamLength = size_t(stat.cbSize.QuadPart);
  std::vector<uint8_t> expected(streamLength);
  std::memcpy(expected.data(), GlobalLock(streamBlock), streamLength);
  GlobalUnlock(streamBlock);
  stream->Release();

  // All three are compared with the same PNG bytes, so an empty or null type must select PNG.
  for (const wchar_t* mime : {L"", static_cast<const wchar_t*>(nullptr), L"image/png"}) {
    holder.status = 7;  // a stale failure: a good save clears it
    HGLOBAL data = nullptr;
    size_t bytes = 0;
    ASSERT_TRUE(EncodeBitmapToMemory(&holder, mime, &data, &bytes));
    EXPECT_EQ(holder.status, 0);
    ASSERT_EQ(bytes, streamLength);
    EXPECT_EQ(GlobalSize(data), streamLength);
    // The handle is used as a pointer without locking, which works only for fixed global memory; a
    // movable block would break this line and the library's callers that do the same.
    EXPECT_EQ(std::memcmp(static_cast<void*>(data), expected.data(), bytes), 0);
    // The block belongs to the caller after a successful save and is freed anew on each round.
    GlobalFree(data);
  }

  // Stale values in both outputs, so the checks below show that a refused type clears them.
  HGLOBAL data = reinterpret_cast<HGLOBAL>(8);
  size_t bytes = 9;
  EXPECT_FALSE(EncodeBitmapToMemory(&holder, L"IMAGE/PNG", &data, &bytes));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(bytes, 0u);
  BitmapHolder empty;
  EXPECT_FALSE(EncodeBitmapToMemory(&empty, L"image/png", &data, &bytes));
  EXPECT_FALSE(EncodeBitmapToMemory(&holder, L"image/png", nullptr, &bytes));
  ReleaseBitmap(&holder);
  EXPECT_EQ(holder.bitmap, nullptr);
  EXPECT_EQ(holder.status, 0);
}
