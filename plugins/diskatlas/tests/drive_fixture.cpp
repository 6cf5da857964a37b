/*
 * Brackets a test run with GDI+ and an engine over M:\, and paints scenes off screen into pixel
 * arrays. StartDriveEngine comes first, since PaintedImage needs GDI+ running; StopDriveEngine
 * undoes both.
 */
#include "plugins/diskatlas/tests/drive_fixture.h"

#include <windows.h>
#include <gdiplus.h>

#include "plugins/diskatlas/paint/paint.h"
#include "zemlok.h"

namespace diskatlas {

const std::wstring kGoldens = L"T:\\plugins\\diskatlas\\tests\\goldens";

namespace {
ULONG_PTR g_token = 0;
}

zem_engine* StartDriveEngine() {
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&g_token, &input, nullptr);
  zem_engine* engine = zem_Create();
  if (!engine) return nullptr;
  zem_db_AddField(engine, "文件大小", nullptr);
  // Any result but 1 counts as failure: the engine is destroyed and the caller gets null.
  if (zem_db_ScanPath(engine, "[\"M:\\\\\"]", 0) != 1) {
    zem_Destroy(engine);
    return nullptr;
  }
  zem_SetDefaultEngine(engine);
  return engine;
}

void StopDriveEngine(zem_engine* engine) {
  zem_SetDefaultEngine(nullptr);
  if (engine) zem_Destroy(engine);
  // GDI+ objects must be released before GdiplusShutdown.
  ClearFontCache();
  Gdiplus::GdiplusShutdown(g_token);
}

ZemImage PaintedImage(PaintScene* scene, int w, int h, int x, int y, int cw, int ch) {
  Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
  {
    // The inner scope ends the Graphics before GetPixel reads the bitmap.
    Gdiplus::Graphics g(&bitmap);
    PaintLayers(&g, w, h, scene);
  }
  // Without a positive cw, the passed x, y and ch are ignored too.
  if (cw <= 0) {
    x = y = 0;
    cw = w;
    ch = h;
  }
  ZemImage image;
  image.width = cw;
  image.height = ch;
  image.pixels.resize(static_cast<size_t>(cw) * ch);
  for (int r = 0; r < ch; ++r)
    for (int c = 0; c < cw; ++c) {
      Gdiplus::Color colour;
      bitmap.GetPixel(x + c, y + r, &colour);
      // Alpha is forced to opaque, so red becomes 0xFFFF0000.
      image.pixels[static_cast<size_t>(r) * cw + c] =
          0xFF000000u | (colour.GetR() << 16) | (colour.GetG() << 8) | colour.GetB();
    }
  return image;
}

}  // namespace diskatlas
