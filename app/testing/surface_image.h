// Goldens read what a GDI+ surface holds: its pixels as an opaque
// image (the surface's alpha is not part of the picture).
#pragma once
#include <cstdint>

#include "app/testing/screenshot.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"

inline bool ZemSurfaceImage(ZemRenderTarget* target, ZemImage* out) {
  int width = 0, height = 0;
  const uint32_t* p = target ? ZemGdiSurfacePixels(target, &width, &height) : nullptr;
  if (!p) return false;
  out->width = width;
  out->height = height;
  out->pixels.assign(p, p + static_cast<size_t>(width) * height);
  for (uint32_t& px : out->pixels) px |= 0xff000000u;
  return true;
}
