// Interim drawing surface. On GDI+ the frame painters (top bar with the
// search box and its capsule strip, sidebar, list, status bar, notices) draw
// through the drawing layer on a target of a hidden window of the same size,
// and the areas they drew are copied into the frame DC (which also answers
// WM_PRINTCLIENT). On Direct2D the target belongs to the window itself: the
// shell opens one frame around all painters and the back end presents it;
// a lost device is rebuilt at the next paint. Goes when the shell draws its
// frames through the drawing layer alone.
#include <cstring>
#include <map>

#include "app/interim/interim_paint.h"
#include "app/interim/neighbours.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/capsule_strip.h"
#include "app/shell/localisation.h"
#include "app/shell/scale.h"
#include "app/shell/start/debug_switches.h"
#include "app/ui/render/device_resources.h"
#include "app/shell/start/startup.h"
#include "app/shell/window/main_window.h"
#include "app/ui/render/d2d/d2d_ops.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "app/views/frame/frame.h"

using namespace interim;

namespace {

struct Surface {
  HWND helper = nullptr;  // GDI+: hidden window the target is made for
  ZemWindowDeviceResources res;
  float scale = 0;
  int width = 0, height = 0;
};

std::map<const ZemSearchWindow*, Surface>& Surfaces() {
  static auto* s = new std::map<const ZemSearchWindow*, Surface>;
  return *s;
}

// 0 none, 1 GDI+, 2 Direct2D.
int g_backEnd = 0;
bool g_frameOpen = false;

bool CurrentDrawWindow(ZemDrawWindow* out) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  Surface& s = Surfaces()[w];
  out->hwnd = g_backEnd == 2 ? w->hwnd : s.helper;
  out->dpiScale = w->dpiScale;
  out->zoomTenths = w->zoomTenths;
  out->resources = &s.res;
  return true;
}

HWND MakeHelper() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZEM_InterimSurface";
    RegisterClassW(&wc);
    registered = true;
  }
  return CreateWindowExW(WS_EX_TOOLWINDOW, L"ZEM_InterimSurface", L"", WS_POPUP, -32000, -32000, 1, 1, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The current window's surface, sized to its client area; null without one.
Surface* Ready(ZemSearchWindow* w) {
  if (!g_backEnd || !w || !w->hwnd) return nullptr;
  Surface& s = Surfaces()[w];
  RECT rc{};
  GetClientRect(w->hwnd, &rc);
  const int width = rc.right > 0 ? rc.right : 1, height = rc.bottom > 0 ? rc.bottom : 1;
  if (g_backEnd == 1) {
    if (!s.helper) s.helper = MakeHelper();
    if (!s.helper) return nullptr;
    RECT hc{};
    GetClientRect(s.helper, &hc);
    if (hc.right != rc.right || hc.bottom != rc.bottom)
      SetWindowPos(s.helper, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const float scale = ZemScaleF(1);
  if (!s.res.drawingSurface) {
    ZemCreateDeviceResources();
    s.scale = scale;
    s.width = width;
    s.height = height;
  } else {
    if (s.scale != scale) {
      ZemCreateTextFormats();
      s.scale = scale;
    }
    if (g_backEnd == 2 && (s.width != width || s.height != height)) {
      ZemActiveOps->Resize(s.res.drawingSurface, width, height);
      s.width = width;
      s.height = height;
    }
  }
  return s.res.drawingSurface ? &s : nullptr;
}

// Direct2D frames: one per paint, around every painter.
bool Presents() { return g_backEnd == 2; }
bool FrameBegin(HWND) {
  Surface* s = Ready(ZemSearchWindow::Cur());
  if (!s) return false;
  ZemActiveOps->BeginDraw(s->res.drawingSurface);
  g_frameOpen = true;
  return true;
}
int32_t FrameEnd(HWND) {
  g_frameOpen = false;
  Surface* s = Ready(ZemSearchWindow::Cur());
  return s ? ZemActiveOps->EndDraw(s->res.drawingSurface) : -1;
}
// After a lost device: everything made on the target goes; the next paint makes it again.
void Recreate(HWND) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  auto it = Surfaces().find(w);
  if (it != Surfaces().end()) ZemSearchWindowReleaseDeviceResources(&it->second.res);
}
void WindowGone(HWND hwnd) {
  for (auto it = Surfaces().begin(); it != Surfaces().end(); ++it) {
    if (it->first->hwnd != hwnd) continue;
    ZemSearchWindowReleaseDeviceResources(&it->second.res);
    if (it->second.helper) DestroyWindow(it->second.helper);
    Surfaces().erase(it);
    return;
  }
}

}  // namespace

bool ZemDrawingStart() {
  if (ZemDebugSwitch("ZEM_DEBUG_NO_DRAWING")) return false;
  // The default skin in light colours that match the interim list, until
  // the settings apply the user's skin.
  ZemDefaultPalette(&ZemCurrentPalette);
  const struct { int index; uint32_t rgb; float alpha; } light[] = {
      {kZemBg1, 0xffffff, 1},        {kZemBg2, 0xf7f8fa, 1},        {kZemPanel, 0xf2f3f5, 1},
      {kZemPanel2, 0xeceef1, 1},     {kZemBorder, 0xdee0e3, 1},     {kZemBorderStrong, 0xc9cdd4, 1},
      {kZemText, 0x1f2329, 1},       {kZemTextDim, 0x646a73, 1},    {kZemTextFaint, 0x8f959e, 1},
      {kZemAccent, 0x3370ff, 1},     {kZemAccentSoft, 0x3370ff, 0.14f}, {kZemErr, 0xd83931, 1},
  };
  for (const auto& c : light)
    ZemCurrentPalette[c.index] = ZemColor{((c.rgb >> 16) & 0xff) / 255.0f, ((c.rgb >> 8) & 0xff) / 255.0f,
                                          (c.rgb & 0xff) / 255.0f, c.alpha};
  // A skin the configuration named replaces them.
  if (ZemLoadedSkinName != L"default") ZemLoadSkin(ZemLoadedSkinName, &ZemCurrentPalette);
  // ZEM_DEBUG_DRAWING=gdiplus or d2d overrides the setting (the goldens are
  // GDI+); ZEM_DEBUG_NO_GDIPLUS makes GDI+ fail to start.
  const std::string forced = ZemDebugValue("ZEM_DEBUG_DRAWING");
  const int setting = forced == "gdiplus" ? 1 : forced == "d2d" ? 0 : ZemConfigDrawingEngine();
  ZemBackEndStarters starters;
  starters.gdiplus = [] { return !ZemDebugSwitch("ZEM_DEBUG_NO_GDIPLUS") && ZemInitGdiPlus(); };
  starters.direct2d = ZemInitDirect2D;
  starters.settingToDirect2D = [] { ZemConfigSetDrawingEngine(0); };
  g_backEnd = ZemStartDrawingBackEnd(setting, starters);
  ZemDebugLog("drawing %s", g_backEnd == 1 ? "gdiplus" : g_backEnd == 2 ? "d2d" : "none");
  if (!g_backEnd) return false;
  ZemSetDrawWindowSource(CurrentDrawWindow);
  ZemFrameSurfaceHooks frame;
  frame.presents = Presents;
  frame.begin = FrameBegin;
  frame.end = FrameEnd;
  frame.recreate = Recreate;
  ZemSetFrameSurfaceHooks(frame);
  static const bool hooked = [] {
    ZemWindowHooks h;
    h.destroyed = WindowGone;
    ZemAddWindowHooks(h);
    return true;
  }();
  (void)hooked;
  return true;
}

void ZemDrawingStop() {
  for (auto& [w, s] : Surfaces()) {
    ZemSearchWindowReleaseDeviceResources(&s.res);
    if (s.helper) DestroyWindow(s.helper);
  }
  Surfaces().clear();
  ZemFreeTextFormats();
  ZemSetFrameSurfaceHooks(ZemFrameSurfaceHooks());
  if (g_backEnd == 1) ZemShutdownGdiPlus();
  if (g_backEnd == 2) ZemShutdownDirect2D();
  g_backEnd = 0;
}

// Makes the text formats before the first layout measures with them.
void ZemInterimEnsureFormats() { Ready(ZemSearchWindow::Cur()); }

namespace {

// The frame painters draw on the window's surface; each area they drew is
// copied into the frame DC.
bool BracketBegin() {
  if (g_backEnd == 2) return g_frameOpen;
  Surface* s = Ready(ZemSearchWindow::Cur());
  if (!s || !ZemFrameDc()) return false;
  ZemActiveOps->BeginDraw(s->res.drawingSurface);
  return true;
}

void BracketEnd(const ZemRect& area) {
  if (g_backEnd == 2) return;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  Surface* s = Ready(w);
  HDC dc = ZemFrameDc();
  if (!s || !dc) return;
  ZemRenderTarget* t = s->res.drawingSurface;
  ZemActiveOps->EndDraw(t);
  int sw = 0, sh = 0;
  const uint32_t* px = ZemGdiSurfacePixels(t, &sw, &sh);
  if (!px || sw <= 0 || sh <= 0) return;
  RECT c{static_cast<LONG>(area.left), static_cast<LONG>(area.top), static_cast<LONG>(area.right + 0.999f),
         static_cast<LONG>(area.bottom + 0.999f)};
  if (c.left < 0) c.left = 0;
  if (c.top < 0) c.top = 0;
  if (c.right > sw) c.right = sw;
  if (c.bottom > sh) c.bottom = sh;
  if (c.right <= c.left || c.bottom <= c.top) return;
  const int cw = c.right - c.left, ch = c.bottom - c.top;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = cw;
  bi.bmiHeader.biHeight = -ch;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) {
    if (dib) DeleteObject(dib);
    return;
  }
  for (int y = 0; y < ch; ++y)
    memcpy(static_cast<uint32_t*>(bits) + static_cast<size_t>(y) * cw,
           px + static_cast<size_t>(c.top + y) * sw + c.left, static_cast<size_t>(cw) * 4);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ prev = SelectObject(mem, dib);
  BitBlt(dc, c.left, c.top, cw, ch, mem, 0, 0, SRCCOPY);
  SelectObject(mem, prev);
  DeleteDC(mem);
  DeleteObject(dib);
}

const bool g_bracketInstalled = [] {
  ZemFramePaintBracket b;
  b.begin = BracketBegin;
  b.end = BracketEnd;
  ZemFrameSetPaintBracket(b);
  return true;
}();

}  // namespace

// First in the shell's paint order: the window background, kept on the
// surface for the frame painters that follow.
void ZemTopBarButtonsPaint() {
  if (!BracketBegin()) return;
  ZemWindowBackgroundPaint();
  BracketEnd(ZemRect{0, 0, 0, 0});
}

