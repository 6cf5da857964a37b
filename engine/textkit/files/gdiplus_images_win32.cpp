// GDI+ side of the icon pipeline: icon to bitmap with alpha, encoding to
// PNG or JPEG bytes in memory. Every DC, DIB section, stream and GDI+
// object is released on every path.
#include "engine/textkit/files/gdiplus_images_win32.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace gp = Gdiplus::DllExports;

namespace tolvar_file {

namespace {

std::mutex gGdiplusMutex;
ULONG_PTR gGdiplusToken = 0;
bool gGdiplusStarted = false;

Gdiplus::GpBitmap* Raw(GdiplusBitmap* b) { return reinterpret_cast<Gdiplus::GpBitmap*>(b); }

// A top-down 32-bit DIB section of w x h with the icon drawn into it.
struct DrawnIcon {
  HDC dc = nullptr;
  HBITMAP section = nullptr;
  HGDIOBJ previous = nullptr;
  uint32_t* pixels = nullptr;
  ~DrawnIcon() {
    if (dc && previous) SelectObject(dc, previous);
    if (section) DeleteObject(section);
    if (dc) DeleteDC(dc);
  }
  bool Draw(HICON icon, int w, int h, UINT flags) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    void* bits = nullptr;
    section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) return false;
    previous = SelectObject(dc, section);
    pixels = static_cast<uint32_t*>(bits);
    std::memset(pixels, 0, size_t(w) * h * 4);
    if (!DrawIconEx(dc, 0, 0, icon, w, h, 0, nullptr, flags)) return false;
    GdiFlush();
    return true;
  }
};

bool EncoderClsid(const wchar_t* mime, CLSID* clsid) {
  UINT count = 0, bytes = 0;
  if (gp::GdipGetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  std::vector<uint8_t> storage(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
  if (gp::GdipGetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && wcscmp(codecs[i].MimeType, mime) == 0) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

bool EnsureGdiplusStarted() {
  std::lock_guard<std::mutex> g(gGdiplusMutex);
  for (int attempt = 0; attempt < 2 && !gGdiplusStarted; ++attempt) {
    Gdiplus::GdiplusStartupInput input;  // version 1
    gGdiplusStarted = Gdiplus::GdiplusStartup(&gGdiplusToken, &input, nullptr) == Gdiplus::Ok;
  }
  return gGdiplusStarted;
}

bool IconToBitmapWithAlpha(HICON icon, GdiplusBitmap** out) {
  if (out) *out = nullptr;
  if (!icon || !out || !EnsureGdiplusStarted()) return false;
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return false;
  int w = 0, h = 0;
  BITMAP bm = {};
  if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bm, &bm)) {
    w = bm.bmWidth;
    h = bm.bmHeight;
  } else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof bm, &bm)) {
    w = bm.bmWidth;
    h = bm.bmHeight / 2;
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (w <= 0 || h <= 0) return false;

  DrawnIcon colour;
  if (!colour.Draw(icon, w, h, DI_NORMAL)) return false;
  const size_t n = size_t(w) * h;
  bool anyAlpha = false;
  for (size_t i = 0; i < n && !anyAlpha; ++i) anyAlpha = (colour.pixels[i] >> 24) != 0;
  if (!anyAlpha) {
    // A mask icon leaves alpha 0 everywhere: take it from the mask (black
    // mask pixels are the icon's opaque ones).
    DrawnIcon mask;
    if (!mask.Draw(icon, w, h, DI_MASK)) return false;
    for (size_t i = 0; i < n; ++i)
      colour.pixels[i] = (colour.pixels[i] & 0x00FFFFFFu) | ((mask.pixels[i] & 0x00FFFFFFu) == 0 ? 0xFF000000u : 0);
  }

  Gdiplus::GpBitmap* bitmap = nullptr;
  if (gp::GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppARGB, nullptr, &bitmap) != Gdiplus::Ok || !bitmap)
    return false;
  Gdiplus::GpRect rect(0, 0, w, h);
  Gdiplus::BitmapData data = {};
  if (gp::GdipBitmapLockBits(bitmap, &rect, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) !=
      Gdiplus::Ok) {
    gp::GdipDisposeImage(bitmap);
    return false;
  }
  for (int y = 0; y < h; ++y)
    std::memcpy(static_cast<uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride, colour.pixels + size_t(y) * w,
                size_t(w) * 4);
  gp::GdipBitmapUnlockBits(bitmap, &data);
  *out = reinterpret_cast<GdiplusBitmap*>(bitmap);
  return true;
}

GdiplusBitmap* IconToBitmap(HICON icon) {
  if (!icon || !EnsureGdiplusStarted()) return nullptr;
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (gp::GdipCreateBitmapFromHICON(icon, &bitmap) != Gdiplus::Ok) {
    if (bitmap) gp::GdipDisposeImage(bitmap);
    return nullptr;
  }
  return reinterpret_cast<GdiplusBitmap*>(bitmap);
}

bool EncodeBitmapToMemory(GdiplusBitmap* bitmap, const wchar_t* mimeType, HGLOBAL* data, size_t* byteCount) {
  if (data) *data = nullptr;
  if (byteCount) *byteCount = 0;
  if (!bitmap || !data || !byteCount || !EnsureGdiplusStarted()) return false;
  const wchar_t* mime = (mimeType && *mimeType) ? mimeType : L"image/png";
  CLSID clsid;
  if (!EncoderClsid(mime, &clsid)) return false;

  Gdiplus::EncoderParameters params = {};
  ULONG quality = 90;
  const bool jpeg = wcscmp(mime, L"image/jpeg") == 0;
  if (jpeg) {
    params.Count = 1;
    params.Parameter[0].Guid = Gdiplus::EncoderQuality;
    params.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
    params.Parameter[0].NumberOfValues = 1;
    params.Parameter[0].Value = &quality;
  }
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream) return false;
  bool ok = gp::GdipSaveImageToStream(Raw(bitmap), stream, &clsid, jpeg ? &params : nullptr) == Gdiplus::Ok;
  HGLOBAL source = nullptr;
  STATSTG stat = {};
  ok = ok && SUCCEEDED(GetHGlobalFromStream(stream, &source)) &&
       SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) && stat.cbSize.QuadPart > 0 &&
       stat.cbSize.QuadPart <= 0x7FFFFFFF;
  if (ok) {
    const size_t size = static_cast<size_t>(stat.cbSize.QuadPart);
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    const void* bytes = block ? GlobalLock(source) : nullptr;
    if (bytes) {
      std::memcpy(block, bytes, size);  // a fixed block's handle is its address
      GlobalUnlock(source);
      *data = block;
      *byteCount = size;
    } else {
      if (block) GlobalFree(block);
      ok = false;
    }
  }
  stream->Release();  // frees the stream's own global memory
  return ok;
}

void ReleaseBitmap(GdiplusBitmap** bitmap) {
  if (bitmap && *bitmap) {
    gp::GdipDisposeImage(Raw(*bitmap));
    *bitmap = nullptr;
  }
}

}  // namespace tolvar_file
