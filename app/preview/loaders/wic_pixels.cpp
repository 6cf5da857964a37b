/*
 * Builds a chain of WIC stages, format converter, scaler and, for a turned image, flip-rotator,
 * then copies the pixels out of the last stage in one call. If the turned chain fails but a scaler
 * exists, the scaler's upright pixels are copied instead and rotated in memory, and a process-wide
 * counter records it. The stages are local to each call, and the counter is the only state the
 * calls share.
 */
#include "app/preview/loaders/wic_pixels.h"

#include <wincodec.h>
#include <windows.h>

#include <atomic>
#include <cstring>

#include "app/ui/render/render_ops.h"

namespace {

// Accepts null, so the cleanup can run for stages that were never created.
template <typename T>
void Drop(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

std::atomic<int32_t> g_turnedByHand{0};

// Turns sw x sh BGRA pixels clockwise by r quarter turns into out.
void Turn(const std::vector<uint8_t>& in, int32_t sw, int32_t sh, int32_t r, std::vector<uint8_t>* out) {
  // An odd number of quarter turns swaps width and height.
  const int32_t ow = r % 2 ? sh : sw, oh = r % 2 ? sw : sh;
  out->assign(static_cast<size_t>(ow) * oh * 4, 0);
  for (int32_t y = 0; y < oh; ++y)
    for (int32_t x = 0; x < ow; ++x) {
      int32_t sx = x, sy = y;
      // Each output pixel looks up its source. With r 1, a 2 x 3 image becomes 3 x 2, and output
      // (0, 0) reads source (0, 2): the bottom left corner moves to the top left.
      if (r == 1) sx = y, sy = sh - 1 - x;
      else if (r == 2) sx = sw - 1 - x, sy = sh - 1 - y;
      else if (r == 3) sx = sw - 1 - y, sy = x;
      memcpy(out->data() + (static_cast<size_t>(y) * ow + x) * 4, in.data() + (static_cast<size_t>(sy) * sw + sx) * 4,
             4);
    }
}

}  // namespace

int32_t ZemWicTurnedByHand() { return g_turnedByHand.load(); }

// On failure pixels is left empty, so stride counts only when the call returns true. A rotation
// outside 0 to 3 is treated as 0. The 4096 limit keeps the largest buffer at 67108864 bytes, which
// fits the UINT that CopyPixels takes.
bool ZemWicSourceToPixels(IWICBitmapSource* source, int32_t width, int32_t height, int32_t rotation,
                          std::vector<uint8_t>* pixels, int32_t* stride) {
  if (!pixels || !stride) return false;
  pixels->clear();
  IWICImagingFactory* wic = ZemImagingFactory;
  if (!wic || !source || width < 1 || width > 4096 || height < 1 || height > 4096) return false;
  const int32_t r = rotation >= 0 && rotation <= 3 ? rotation : 0;
  // Scaling comes before the turn, so it needs the unturned size: a 200 x 100 result with rotation
  // 1 is scaled to 100 x 200 first.
  const UINT sw = r % 2 ? height : width, sh = r % 2 ? width : height;
  IWICFormatConverter* converter = nullptr;
  IWICBitmapScaler* scaler = nullptr;
  IWICBitmapFlipRotator* rotator = nullptr;
  bool ok = SUCCEEDED(wic->CreateFormatConverter(&converter)) && converter &&
            SUCCEEDED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                            0.0, WICBitmapPaletteTypeCustom)) &&
            SUCCEEDED(wic->CreateBitmapScaler(&scaler)) && scaler &&
            SUCCEEDED(scaler->Initialize(converter, sw, sh, WICBitmapInterpolationModeFant));
  IWICBitmapSource* last = scaler;
  if (ok && r != 0) {
    const WICBitmapTransformOptions turn =
        r == 1 ? WICBitmapTransformRotate90 : r == 2 ? WICBitmapTransformRotate180 : WICBitmapTransformRotate270;
    ok = SUCCEEDED(wic->CreateBitmapFlipRotator(&rotator)) && rotator &&
         SUCCEEDED(rotator->Initialize(scaler, turn));
    last = rotator;
  }
  if (ok) {
    UINT ow = 0, oh = 0;
    // The size is compared before copying, because the buffer and stride are computed from width
    // and height and not from what the last stage reports.
    ok = SUCCEEDED(last->GetSize(&ow, &oh)) && ow == static_cast<UINT>(width) && oh == static_cast<UINT>(height);
  }
  if (ok) {
    *stride = width * 4;
    pixels->assign(static_cast<size_t>(width) * 4 * height, 0);
    ok = SUCCEEDED(last->CopyPixels(nullptr, static_cast<UINT>(*stride), static_cast<UINT>(pixels->size()),
                                    pixels->data()));
  }
  // A flip-rotator that cannot turn (Wine's flips vertically only): the
  // scaled pixels are turned here instead.
  if (!ok && r != 0 && scaler) {
    std::vector<uint8_t> upright(static_cast<size_t>(sw) * 4 * sh, 0);
    if (SUCCEEDED(scaler->CopyPixels(nullptr, sw * 4, static_cast<UINT>(upright.size()), upright.data()))) {
      // Turn refills pixels completely, so nothing from a failed copy stays in it.
      Turn(upright, static_cast<int32_t>(sw), static_cast<int32_t>(sh), r, pixels);
      *stride = width * 4;
      ok = true;
      ++g_turnedByHand;
    }
  }
  if (!ok) pixels->clear();
  Drop(rotator);
  Drop(scaler);
  Drop(converter);
  return ok;
}
