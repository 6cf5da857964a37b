#include "app/shell/window/backdrop.h"

#include <algorithm>

#include "app/core/model/search_window.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/win32_objects.h"

namespace {

struct Backdrop {
  ZemBitmap* image = nullptr;
  ZemRenderTarget* surface = nullptr;
  HWND hwnd = nullptr;
};
Backdrop g_backdrop;
bool (*g_ownsDialog)(HWND) = nullptr;
bool g_capturing = false;
bool g_shown = false;

bool OwnsDialog(HWND hwnd) { return g_ownsDialog && hwnd && g_ownsDialog(hwnd); }

ZemRenderTarget* CurrentSurface() {
  ZemDrawWindow dw;
  return ZemCurrentDrawWindow(&dw) && dw.resources ? dw.resources->drawingSurface : nullptr;
}

// One pass of the blur along lines of `count` pixels, `step` bytes apart.
void BlurLine(const uint8_t* src, uint8_t* dst, int count, int step) {
  for (int i = 0; i < count; ++i) {
    const int lo = std::max(0, i - 2), hi = std::min(count - 1, i + 2);
    for (int c = 0; c < 3; ++c) {
      int sum = 0;
      for (int k = lo; k <= hi; ++k) sum += src[k * step + c];
      dst[i * step + c] = static_cast<uint8_t>(sum / (hi - lo + 1));
    }
    dst[i * step + 3] = src[i * step + 3];
  }
}

}  // namespace

void ZemBoxBlur(uint8_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> scratch(rowBytes * height);
  for (int y = 0; y < height; ++y) BlurLine(pixels + y * rowBytes, scratch.data() + y * rowBytes, width, 4);
  for (int x = 0; x < width; ++x)
    BlurLine(scratch.data() + x * 4, pixels + x * 4, height, static_cast<int>(rowBytes));
}

void ZemHalvePixels(const uint32_t* pixels, int width, int height, std::vector<uint32_t>* out) {
  const int w = width / 2, h = height / 2;
  out->assign(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t* a = pixels + static_cast<size_t>(2 * y) * width + 2 * x;
      const uint32_t* b = a + width;
      uint32_t px = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sum = ((a[0] >> shift) & 0xFF) + ((a[1] >> shift) & 0xFF) + ((b[0] >> shift) & 0xFF) +
                             ((b[1] >> shift) & 0xFF);
        px |= (sum >> 2) << shift;
      }
      (*out)[static_cast<size_t>(y) * w + x] = px;
    }
  }
}

void ZemSetBackdropOwnerTest(bool (*ownsDialog)(HWND window)) { g_ownsDialog = ownsDialog; }
bool ZemBackdropOwnerTestInstalled() { return g_ownsDialog != nullptr; }

bool ZemBackdropExists() { return g_backdrop.image != nullptr; }

void ZemBackdropRelease() {
  if (g_backdrop.image) ZemBitmapRelease(g_backdrop.image);
  g_backdrop = Backdrop{};
  g_shown = false;
}

bool ZemBackdropCapture(HWND hwnd, const RECT& client) {
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (w / 2 <= 7 || h / 2 <= 7 || !ZemActiveOps) return false;
  ZemRenderTarget* surface = CurrentSurface();
  if (!surface) return false;
  HDC screen = GetDC(hwnd);
  HDC mem = screen ? CreateCompatibleDC(screen) : nullptr;
  HBITMAP bmp = mem ? CreateCompatibleBitmap(screen, w, h) : nullptr;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  bool ok = false;
  if (bmp) {
    HGDIOBJ old = SelectObject(mem, bmp);
    // The nested paint must not take another snapshot.
    g_capturing = true;
    ok = PrintWindow(hwnd, mem, PW_RENDERFULLCONTENT) != FALSE;
    g_capturing = false;
    SelectObject(mem, old);
    BITMAPINFO bi = ZemTopDownDibInfo(w, h);
    ok = ok && GetDIBits(mem, bmp, 0, static_cast<UINT>(h), pixels.data(), &bi, DIB_RGB_COLORS) == h;
    DeleteObject(bmp);
  }
  if (mem) DeleteDC(mem);
  if (screen) ReleaseDC(hwnd, screen);
  if (!ok) return false;
  std::vector<uint32_t> half;
  ZemHalvePixels(pixels.data(), w, h, &half);
  ZemBoxBlur(reinterpret_cast<uint8_t*>(half.data()), w / 2, h / 2);
  ZemBackdropRelease();
  ZemBitmap* image = nullptr;
  if (ZemActiveOps->CreateBitmapFromPixels(surface, w / 2, h / 2, static_cast<uint32_t>(w / 2) * 4, half.data(),
                                           &image) < 0 ||
      !image)
    return false;
  g_backdrop.image = image;
  g_backdrop.surface = surface;
  g_backdrop.hwnd = hwnd;
  return true;
}

bool ZemBackdropDecide(HWND hwnd) {
  if (g_capturing) return false;
  g_shown = false;
  if (g_backdrop.image && (!IsWindow(g_backdrop.hwnd) || !OwnsDialog(g_backdrop.hwnd))) ZemBackdropRelease();
  if (g_backdrop.image) {
    g_shown = g_backdrop.hwnd == hwnd && g_backdrop.surface == CurrentSurface();
  } else if (OwnsDialog(hwnd)) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    g_shown = ZemBackdropCapture(hwnd, rc);
  }
  return g_shown;
}

bool ZemBackdropShown() { return g_shown && !g_capturing; }

void ZemBackdropPaint(ZemRenderTarget* target, float width, float height) {
  if (!g_backdrop.image || !target || !ZemActiveOps) return;
  const ZemRect all{0, 0, width, height};
  ZemActiveOps->DrawBitmap(target, g_backdrop.image, &all, 1, 1, nullptr);
  if (ZemBrush* dim = ZemBrushForColor(ZemColor{15 / 255.0f, 18 / 255.0f, 26 / 255.0f, 0.45f}))
    ZemActiveOps->FillRect(target, &all, dim);
}
