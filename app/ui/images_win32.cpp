// Images through the Windows Imaging Component, and metafile pages played
// with GDI into pixels.
#include "app/base/win32.h"
#include <wincodec.h>

#include <cstring>

#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/win32_objects.h"

namespace {

// Converts whatever pixel format the source has to premultiplied BGRA, which Direct2D bitmaps
// accept. Callers must have checked ZemImagingFactory and ZemActiveOps. A failed bitmap creation
// leaves bmp null, and that null is the error report.
ZemBitmap* FromSource(ZemRenderTarget* target, IWICBitmapSource* source) {
  ZemComPtr<IWICFormatConverter> converter;
  if (FAILED(ZemImagingFactory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom))) {
    return nullptr;
  }
  ZemBitmap* bmp = nullptr;
  ZemActiveOps->CreateBitmapFromWic(target, converter.p, &bmp);
  return bmp;
}

ZemRenderTarget* CurrentTarget() {
  ZemDrawWindow w;
  return ZemCurrentDrawWindow(&w) ? w.resources->drawingSurface : nullptr;
}

}  // namespace

ZemBitmap* ZemDecodeImage(ZemRenderTarget* target, const void* bytes, int32_t count) {
  if (!ZemImagingFactory || !ZemActiveOps || !target || !bytes || count <= 0) return nullptr;
  // CreateStreamOnHGlobal needs a movable block, which has to be locked to get an address for the
  // copy.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count);
  if (!block) return nullptr;
  if (void* dst = GlobalLock(block)) {
    memcpy(dst, bytes, count);
    GlobalUnlock(block);
  } else {
    GlobalFree(block);
    return nullptr;
  }
  ZemComPtr<IStream> stream;
  // Once this succeeds the stream owns the block, so the later error paths must not free it. Only
  // a failure here leaves it to this function.
  if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {  // the stream frees the block
    GlobalFree(block);
    return nullptr;
  }
  // The decoder reads the stream on demand, so the stream has to outlive the conversion and the
  // bitmap creation in FromSource. Being declared first, it is destroyed last.
  ZemComPtr<IWICBitmapDecoder> decoder;
  ZemComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(ZemImagingFactory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame))) {
    return nullptr;
  }
  return FromSource(target, frame.p);
}

ZemBitmap* ZemDecodeImageCur(const void* bytes, int32_t count) { return ZemDecodeImage(CurrentTarget(), bytes, count); }

ZemBitmap* ZemBitmapFromPixels(const void* pixels, int32_t width, int32_t height, int32_t stride) {
  ZemRenderTarget* target = CurrentTarget();
  // The row check is done in 64 bits so that a huge width cannot wrap: a width of 1000 needs a
  // stride of at least 4000.
  if (!ZemImagingFactory || !ZemActiveOps || !target || !pixels || width <= 0 || height <= 0 ||
      static_cast<int64_t>(stride) < static_cast<int64_t>(width) * 4) {
    return nullptr;
  }
  const uint64_t bytes = static_cast<uint64_t>(stride) * height;
  // The product is also taken in 64 bits, and anything above 2147483647 is refused before it is
  // narrowed to UINT.
  if (bytes > 0x7fffffffu) return nullptr;
  ZemComPtr<IWICBitmap> bitmap;
  if (FAILED(ZemImagingFactory->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat32bppPBGRA, stride,
                                                       static_cast<UINT>(bytes),
                                                       static_cast<BYTE*>(const_cast<void*>(pixels)), &bitmap))) {
    return nullptr;
  }
  return FromSource(target, bitmap.p);
}

bool ZemRenderEmf(const std::wstring& path, int32_t width, int32_t height, int32_t rotation,
                  std::vector<uint8_t>* pixels, int32_t* stride) {
  if (pixels) pixels->clear();
  // The 4096 limit caps the output at 64 MB. The vector is emptied before this test, so stale
  // pixels do not survive a refused call.
  if (path.empty() || width < 1 || width > 4096 || height < 1 || height > 4096 || !pixels || !stride) return false;
  *stride = width * 4;
  const int r = rotation >= 0 && rotation <= 3 ? rotation : 0;
  pixels->resize(static_cast<size_t>(width) * 4 * height);
  // The page is played unturned, so a quarter turn swaps the sides: a 200 x 100 result with
  // rotation 1 is played into 100 x 200.
  const int dw = r % 2 ? height : width, dh = r % 2 ? width : height;
  HENHMETAFILE emf = GetEnhMetaFileW(path.c_str());
  if (!emf) {
    pixels->clear();
    return false;
  }
  void* bits = nullptr;
  HBITMAP dib = ZemMakeTopDownDib(nullptr, dw, dh, &bits);
  bool ok = false;
  if (dib && bits) {
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mdc, dib);
    RECT all{0, 0, dw, dh};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(mdc, &all, white);
    DeleteObject(white);
    // Advanced mode lets world transforms in the metafile take effect.
    SetGraphicsMode(mdc, GM_ADVANCED);
    PlayEnhMetaFile(mdc, emf, &all);
    // GDI batches its drawing, so it must be flushed before the bits are read directly.
    GdiFlush();
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(mdc, old);
    DeleteDC(mdc);
    auto* px = static_cast<uint32_t*>(bits);
    // GDI does not maintain the fourth byte, so it is set to opaque for every pixel.
    for (size_t i = 0; i < static_cast<size_t>(dw) * dh; ++i) px[i] |= 0xff000000u;
    if (r == 0) {
      // Unturned, dw equals width, and 32-bit rows carry no padding, so the rows match the output
      // stride and one copy is enough.
      memcpy(pixels->data(), bits, static_cast<size_t>(dh) * *stride);
      ok = true;
    } else {
      // Turned here: Wine's WIC flip-rotator does not turn by quarter turns.
      auto* out = reinterpret_cast<uint32_t*>(pixels->data());
      // Each output pixel looks up its source pixel. For a 200 x 100 result with rotation 1,
      // output (199, 0) reads source (0, 0), so the page's top left corner lands at the top right.
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          int sx, sy;
          if (r == 1) sx = y, sy = dh - 1 - x;
          else if (r == 2) sx = dw - 1 - x, sy = dh - 1 - y;
          else sx = dw - 1 - y, sy = x;
          out[static_cast<size_t>(y) * width + x] = px[static_cast<size_t>(sy) * dw + sx];
        }
      }
      ok = true;
    }
  }
  if (dib) DeleteObject(dib);
  DeleteEnhMetaFile(emf);
  if (!ok) pixels->clear();
  return ok;
}
