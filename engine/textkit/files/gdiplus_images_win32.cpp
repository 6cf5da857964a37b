// GDI+ side of the icon pipeline: icon to bitmap with alpha, pixel rows to
// bitmap, encoding to PNG or JPEG bytes in memory. Every DC, DIB section,
// stream, buffer and GDI+ object is released on every path.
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

}  // namespace

bool EnsureGdiplusStarted() {
  std::lock_guard<std::mutex> g(gGdiplusMutex);
  for (int attempt = 0; attempt < 2 && !gGdiplusStarted; ++attempt) {
    Gdiplus::GdiplusStartupInput input;  // version 1
    gGdiplusStarted = Gdiplus::GdiplusStartup(&gGdiplusToken, &input, nullptr) == Gdiplus::Ok;
  }
  return gGdiplusStarted;
}

bool ArgbBitmapFromPixels(int width, int height, const void* pixels, int stride, BitmapHolder* out) {
  if (!out) return false;
  out->bitmap = nullptr;
  if (!pixels || width <= 0 || height <= 0 || int64_t(stride) < int64_t(width) * 4) return false;
  if (!EnsureGdiplusStarted()) return false;
  Gdiplus::GpBitmap* bitmap = nullptr;
  Gdiplus::GpStatus status = gp::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap);
  if (status != Gdiplus::Ok || !bitmap) {
    if (bitmap) gp::GdipDisposeImage(bitmap);
    out->status = status != Gdiplus::Ok ? int32_t(status) : int32_t(Gdiplus::OutOfMemory);
    return false;
  }
  Gdiplus::GpRect rect(0, 0, width, height);
  Gdiplus::BitmapData data = {};
  status = gp::GdipBitmapLockBits(bitmap, &rect, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data);
  if (status != Gdiplus::Ok) {
    gp::GdipDisposeImage(bitmap);
    out->status = int32_t(status);
    return false;
  }
  const uint8_t* source = static_cast<const uint8_t*>(pixels);
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride, source + ptrdiff_t(y) * stride,
                size_t(width) * 4);
  out->status = int32_t(gp::GdipBitmapUnlockBits(bitmap, &data));
  out->bitmap = reinterpret_cast<GdiplusBitmap*>(bitmap);
  return true;
}

bool IconToBitmapWithAlpha(HICON icon, BitmapHolder* out) {
  if (!out) return false;
  out->bitmap = nullptr;
  if (!icon) return false;
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return false;
  // The size comes from the mask: a monochrome icon (no colour bitmap)
  // stacks its AND and XOR halves in a mask of twice the height.
  BITMAP mask = {};
  const bool maskRead = info.hbmMask && GetObjectW(info.hbmMask, sizeof mask, &mask) == int(sizeof mask);
  const int w = maskRead ? mask.bmWidth : 0;
  const int h = maskRead ? (info.hbmColor ? mask.bmHeight : mask.bmHeight / 2) : 0;
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (w <= 0 || h <= 0) return false;

  DrawnIcon colour;
  if (!colour.Draw(icon, w, h, DI_NORMAL)) return false;
  const size_t n = size_t(w) * h;
  bool anyAlpha = false;
  for (size_t i = 0; i < n && !anyAlpha; ++i) anyAlpha = (colour.pixels[i] >> 24) != 0;
  if (!anyAlpha) {
    // GDI leaves alpha 0 everywhere when it draws an icon without an alpha
    // channel: take it from the mask (black mask pixels are the opaque
    // ones). Pixels the mask leaves out become 0 in all four bytes.
    DrawnIcon maskDrawn;
    if (!maskDrawn.Draw(icon, w, h, DI_MASK)) return false;
    for (size_t i = 0; i < n; ++i)
      colour.pixels[i] = (maskDrawn.pixels[i] & 0x00FFFFFFu) == 0 ? (colour.pixels[i] | 0xFF000000u) : 0;
  }
  return ArgbBitmapFromPixels(w, h, colour.pixels, w * 4, out);
}

bool IconToBitmapWithAlpha(HICON icon, GdiplusBitmap** out) {
  if (out) *out = nullptr;
  if (!out) return false;
  BitmapHolder holder;
  if (!IconToBitmapWithAlpha(icon, &holder)) return false;
  if (holder.status != Gdiplus::Ok) {
    ReleaseBitmap(&holder);
    return false;
  }
  *out = holder.bitmap;
  return true;
}

bool IconToBitmap(HICON icon, BitmapHolder* out) {
  if (!out) return false;
  out->bitmap = nullptr;
  if (!icon || !EnsureGdiplusStarted()) return false;
  Gdiplus::GpBitmap* bitmap = nullptr;
  const Gdiplus::GpStatus status = gp::GdipCreateBitmapFromHICON(icon, &bitmap);
  out->status = int32_t(status);
  if (status != Gdiplus::Ok || !bitmap) {
    if (bitmap) gp::GdipDisposeImage(bitmap);
    if (status == Gdiplus::Ok) out->status = int32_t(Gdiplus::OutOfMemory);
    return false;
  }
  out->bitmap = reinterpret_cast<GdiplusBitmap*>(bitmap);
  return true;
}

GdiplusBitmap* IconToBitmap(HICON icon) {
  BitmapHolder holder;
  return IconToBitmap(icon, &holder) ? holder.bitmap : nullptr;
}

bool FindEncoderClsid(const wchar_t* mimeType, CLSID* clsid) {
  if (!EnsureGdiplusStarted() || !mimeType || !clsid) return false;
  UINT count = 0, bytes = 0;
  if (gp::GdipGetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  std::vector<uint8_t> storage(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(storage.data());
  if (gp::GdipGetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && wcscmp(codecs[i].MimeType, mimeType) == 0) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

bool EncodeBitmapToMemory(BitmapHolder* holder, const wchar_t* mimeType, HGLOBAL* data, size_t* byteCount) {
  if (data) *data = nullptr;
  if (byteCount) *byteCount = 0;
  if (!holder || !holder->bitmap || !data || !byteCount) return false;
  const wchar_t* mime = (mimeType && *mimeType) ? mimeType : L"image/png";
  CLSID clsid;
  if (!FindEncoderClsid(mime, &clsid)) return false;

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
  const Gdiplus::GpStatus saved =
      gp::GdipSaveImageToStream(Raw(holder->bitmap), stream, &clsid, jpeg ? &params : nullptr);
  holder->status = int32_t(saved);
  bool ok = saved == Gdiplus::Ok;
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

bool EncodeBitmapToMemory(GdiplusBitmap* bitmap, const wchar_t* mimeType, HGLOBAL* data, size_t* byteCount) {
  BitmapHolder holder;
  holder.bitmap = bitmap;
  return EncodeBitmapToMemory(&holder, mimeType, data, byteCount);
}

void ReleaseBitmap(GdiplusBitmap** bitmap) {
  if (bitmap && *bitmap) {
    gp::GdipDisposeImage(Raw(*bitmap));
    *bitmap = nullptr;
  }
}

void ReleaseBitmap(BitmapHolder* holder) {
  if (!holder) return;
  ReleaseBitmap(&holder->bitmap);
  holder->status = 0;
}

int32_t TakeBitmapStatus(BitmapHolder* holder) {
  if (!holder) return 0;
  const int32_t status = holder->status;
  holder->status = 0;
  return status;
}

}  // namespace tolvar_file
