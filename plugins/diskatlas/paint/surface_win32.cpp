// Off-screen surfaces the painters draw into with GDI+ and GDI copies from.
#include <algorithm>
#include <cstring>

#include "plugins/diskatlas/paint/paint.h"

namespace diskatlas {

Surface::~Surface() { Free(); }

// Teardown runs against the order of creation. The GDI+ bitmap goes first because it draws
// straight into the section's pixels, and the old object is selected back because GDI won't delete
// a bitmap that is still selected into a DC. All fields end at zero or null, so a second call does
// nothing.
void Surface::Free() {
  delete bitmap_;
  bitmap_ = nullptr;
  if (dc_) {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  if (section_) DeleteObject(section_);
  dc_ = nullptr;
  section_ = nullptr;
  old_ = nullptr;
  pixels_ = nullptr;
  w_ = h_ = 0;
}

// A failure also returns true, but leaves the surface empty: Pixels() null and both sizes 0. The
// result alone doesn't say that there is something to draw on.
bool Surface::Resize(int w, int h) {
  if (w == w_ && h == h_ && pixels_) return false;
  Free();
  if (w <= 0 || h <= 0) return true;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down, rows as GDI+ lays them out
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  section_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section_ || !bits) {
    Free();
    return true;
  }
  dc_ = CreateCompatibleDC(nullptr);
  old_ = SelectObject(dc_, section_);
  pixels_ = static_cast<uint32_t*>(bits);
  w_ = w;
  h_ = h;
  // The bitmap borrows the section's memory, so GDI+ drawing and BitBlt see the same pixels. At 4
  // bytes a pixel the stride is exactly w * 4, with no row padding.
  bitmap_ = new Gdiplus::Bitmap(w, h, w * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels_));
  if (bitmap_->GetLastStatus() != Gdiplus::Ok) Free();
  return true;
}

// On a 40 x 30 surface {-10, 5, 50, 200} becomes {0, 5, 40, 30}. A rectangle wholly outside comes
// back with zero width or height, never a negative one, which the callers below rely on.
RECT Surface::Bound(const RECT& r) const {
  RECT out{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, w_), std::min<LONG>(r.bottom, h_)};
  if (out.right < out.left) out.right = out.left;
  if (out.bottom < out.top) out.bottom = out.top;
  return out;
}

void Surface::CopyFrom(const Surface& from, const RECT& r) {
  if (!pixels_ || !from.pixels_ || from.w_ != w_ || from.h_ != h_) return;
  const RECT b = Bound(r);
  const size_t bytes = static_cast<size_t>(b.right - b.left) * 4;
  if (!bytes) return;
  for (LONG y = b.top; y < b.bottom; ++y) {
    // One offset serves both surfaces because their sizes were found equal: with w_ 40, row 2 and
    // left 5 it is 85.
    const size_t at = static_cast<size_t>(y) * w_ + b.left;
    std::memcpy(pixels_ + at, from.pixels_ + at, bytes);
  }
}

void Surface::Blit(HDC to, const RECT& r) const {
  if (!dc_) return;
  const RECT b = Bound(r);
  if (b.right > b.left && b.bottom > b.top)
    BitBlt(to, b.left, b.top, b.right - b.left, b.bottom - b.top, dc_, b.left, b.top, SRCCOPY);
}

}  // namespace diskatlas
