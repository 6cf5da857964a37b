// Small Win32 helpers the drawing layer's platform files share: a COM
// reference holder and a top-down 32-bit DIB section.
#pragma once
#include "app/base/win32.h"

// Releases its interface when it goes out of scope.
template <typename T>
struct ZemComPtr {
  T* p = nullptr;
  ZemComPtr() = default;
  ZemComPtr(const ZemComPtr&) = delete;
  ZemComPtr& operator=(const ZemComPtr&) = delete;
  ~ZemComPtr() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
};

// The header of a 32-bit top-down device-independent bitmap.
inline BITMAPINFO ZemTopDownDibInfo(int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

// A top-down 32-bit BGRA DIB section made against `dc` (the screen for null);
// null, and *bits null, when it cannot be made.
inline HBITMAP ZemMakeTopDownDib(HDC dc, int width, int height, void** bits) {
  BITMAPINFO bi = ZemTopDownDibInfo(width, height);
  HDC screen = dc ? nullptr : GetDC(nullptr);
  *bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc ? dc : screen, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
  if (screen) ReleaseDC(nullptr, screen);
  if (dib && !*bits) {
    DeleteObject(dib);
    dib = nullptr;
  }
  if (!dib) *bits = nullptr;
  return dib;
}
