// A stand-in for the current search window: what the drawing layer asks of it.
#pragma once
#include "app/ui/render/device_resources.h"

struct ZemFakeDrawWindow {
  HWND hwnd = nullptr;
  float dpiScale = 1;
  int zoomTenths = 10;
  ZemWindowDeviceResources res;
};

inline ZemFakeDrawWindow*& ZemFakeCurrent() {
  static ZemFakeDrawWindow* current = nullptr;
  return current;
}

inline bool ZemFakeDrawWindowSource(ZemDrawWindow* out) {
  ZemFakeDrawWindow* w = ZemFakeCurrent();
  if (!w) return false;
  out->hwnd = w->hwnd;
  out->dpiScale = w->dpiScale;
  out->zoomTenths = w->zoomTenths;
  out->resources = &w->res;
  return true;
}

// Makes the window current for the drawing layer.
inline void ZemUseFakeDrawWindow(ZemFakeDrawWindow* w) {
  ZemSetDrawWindowSource(ZemFakeDrawWindowSource);
  ZemFakeCurrent() = w;
}
