#include "app/shell/window/drawing_surface.h"

#include <vector>

#include "app/config/config_model.h"
#include "app/core/model/search_window.h"
#include "app/base/debug_switches.h"
#include "app/shell/start/startup.h"
#include "app/base/win32.h"
#include "app/shell/window/main_window.h"
#include "app/ui/render/call_timing.h"
#include "app/ui/render/d2d/d2d_ops.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/render/win32_objects.h"
#include "app/ui/skin/palette.h"

namespace {

// 0 none, 1 GDI+, 2 Direct2D.
int g_backEnd = 0;

bool CurrentDrawWindow(ZemDrawWindow* out) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  out->hwnd = w->hwnd;
  out->dpiScale = w->dpiScale;
  out->zoomTenths = w->zoomTenths;
  out->resources = &w->deviceResources;
  return true;
}

ZemRenderTarget* Ready() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!ZemActiveOps || !w || !w->hwnd) return nullptr;
  ZemWindowDeviceResources& r = w->deviceResources;
  if (!r.drawingSurface) {
    ZemCreateDeviceResources();
    return r.drawingSurface;
  }
  if (!ZemTextFormatsExist()) ZemCreateTextFormats();
  else ZemCheckTextFormats();
  RECT rc{};
  GetClientRect(w->hwnd, &rc);
  const uint32_t width = rc.right > 1 ? rc.right : 1, height = rc.bottom > 1 ? rc.bottom : 1;
  const ZemSize px = ZemActiveOps->GetPixelSize(r.drawingSurface);
  if (px.width != width || px.height != height) ZemActiveOps->Resize(r.drawingSurface, width, height);
  return r.drawingSurface;
}

bool Presents() { return ZemActiveOps != nullptr; }

bool FrameBegin(HWND) {
  ZemRenderTarget* t = Ready();
  if (!t) return false;
  ZemActiveOps->BeginDraw(t);
  return true;
}

int32_t FrameEnd(HWND) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemRenderTarget* t = w ? w->deviceResources.drawingSurface : nullptr;
  return t && ZemActiveOps ? ZemActiveOps->EndDraw(t) : -1;
}

// The last frame into a DC: GDI+ from the surface's back buffer, Direct2D
// from the window it presented on.
void FrameCopy(HWND hwnd, HDC dc) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemRenderTarget* t = w ? w->deviceResources.drawingSurface : nullptr;
  if (!t || !dc) return;
  int width = 0, height = 0;
  if (g_backEnd == 1) {
    if (const uint32_t* px = ZemGdiSurfacePixels(t, &width, &height)) {
      BITMAPINFO bi = ZemTopDownDibInfo(width, height);
      SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, px, &bi, DIB_RGB_COLORS);
    }
    return;
  }
  RECT rc{};
  GetClientRect(hwnd, &rc);
  if (HDC wdc = GetDC(hwnd)) {
    BitBlt(dc, 0, 0, rc.right, rc.bottom, wdc, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, wdc);
  }
}

// Only GDI+ keeps its buffer from frame to frame; Direct2D's is not kept after
// a present. ZEM_DEBUG_WHOLE_FRAMES paints every frame whole (benches' "before").
bool PresentOnly(HWND, const RECT& area) {
  static const bool whole = ZemDebugSwitch("ZEM_DEBUG_WHOLE_FRAMES");
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (whole) return false;
  ZemRenderTarget* t = w ? w->deviceResources.drawingSurface : nullptr;
  return g_backEnd == 1 && t && ZemGdiSurfacePresentOnly(t, area);
}

void Release(HWND) {
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) ZemSearchWindowReleaseDeviceResources(&w->deviceResources);
}

}  // namespace

void ZemApplyStartPalette() {
  ZemDefaultPalette(&ZemCurrentPalette);
  if (ZemLoadedSkinName != L"default") ZemLoadSkin(ZemLoadedSkinName, &ZemCurrentPalette);
}

void ZemInstallDrawingSurface() {
  ZemSetDrawWindowSource(CurrentDrawWindow);
  ZemFrameSurfaceHooks frame;
  frame.presents = Presents;
  frame.begin = FrameBegin;
  frame.end = FrameEnd;
  frame.copy = FrameCopy;
  frame.recreate = Release;
  frame.presentOnly = PresentOnly;
  ZemSetFrameSurfaceHooks(frame);
  // A window's end releases what was made on its surface (the shell makes
  // the destroyed window current while its hooks run).
  static const bool hooked = [] {
    ZemWindowHooks h;
    h.destroyed = Release;
    ZemAddWindowHooks(h);
    return true;
  }();
  (void)hooked;
}

bool ZemEnsureDrawingSurface() { return Ready() != nullptr; }

bool ZemDrawingStart() {
  if (ZemDebugSwitch("ZEM_DEBUG_NO_DRAWING")) return false;
  ZemApplyStartPalette();
  // ZEM_DEBUG_DRAWING=gdiplus or d2d overrides the setting (the goldens are
  // GDI+); ZEM_DEBUG_NO_GDIPLUS makes GDI+ fail to start.
  const std::string forced = ZemDebugValue("ZEM_DEBUG_DRAWING");
  const int setting = forced == "gdiplus" ? 1 : forced == "d2d" ? 0 : ZemConfigDrawingEngine();
  ZemBackEndStarters starters;
  starters.gdiplus = [] { return !ZemDebugSwitch("ZEM_DEBUG_NO_GDIPLUS") && ZemInitGdiPlus(); };
  starters.direct2d = ZemInitDirect2D;
  starters.settingToDirect2D = [] { ZemConfigSetDrawingEngine(0); };
  starters.direct2dDrawsText = [] {
    if (ZemD2DDrawsText()) return true;
    ZemDebugLog("drawing d2d cannot draw text (%s): gdiplus for this session", ZemD2DTextProblem().c_str());
    return false;
  };
  starters.stopDirect2D = ZemShutdownDirect2D;
  g_backEnd = ZemStartDrawingBackEnd(setting, starters);
  ZemDebugLog("drawing %s", g_backEnd == 1 ? "gdiplus" : g_backEnd == 2 ? "d2d" : "none");
  if (!g_backEnd) return false;
  // ZEM_DEBUG_DRAW_CALLS with the debug log: each frame's calls by slot (count and time).
  if (ZemDebugLogEnabled() && ZemDebugSwitch("ZEM_DEBUG_DRAW_CALLS")) ZemDrawCallTimingInstall();
  ZemInstallDrawingSurface();
  return true;
}

void ZemDrawingStop() {
  ZemSearchWindow* saved = ZemSearchWindow::Cur();
  ZemSearchWindow::ForEach([](ZemSearchWindow* w) {
    ZemSearchWindow::SetCur(w);
    ZemSearchWindowReleaseDeviceResources(&w->deviceResources);
  });
  ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(saved) ? saved : nullptr);
  ZemFreeTextFormats();
  ZemSetFrameSurfaceHooks(ZemFrameSurfaceHooks());
  ZemDrawCallTimingRemove();
  if (g_backEnd == 1) ZemShutdownGdiPlus();
  if (g_backEnd == 2) ZemShutdownDirect2D();
  g_backEnd = 0;
}
