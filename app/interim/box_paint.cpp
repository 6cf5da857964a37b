// Interim drawing surface: the frame painters (top bar with the search box
// and its capsule strip, sidebar, status bar) draw through the drawing layer
// on a GDI+ target of a hidden window of the same size, and the areas they
// drew are copied into the frame DC. Goes when the shell draws its frames
// through the drawing layer.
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
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "app/views/frame/frame.h"

using namespace interim;

namespace {

struct Surface {
  HWND helper = nullptr;  // hidden window the target is made for
  ZemWindowDeviceResources res;
  float scale = 0;
};

std::map<const ZemSearchWindow*, Surface>& Surfaces() {
  static auto* s = new std::map<const ZemSearchWindow*, Surface>;
  return *s;
}

bool g_gdiplus = false;

bool CurrentDrawWindow(ZemDrawWindow* out) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  Surface& s = Surfaces()[w];
  out->hwnd = s.helper;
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
  if (!g_gdiplus || !w || !w->hwnd) return nullptr;
  Surface& s = Surfaces()[w];
  if (!s.helper) s.helper = MakeHelper();
  if (!s.helper) return nullptr;
  RECT rc{};
  GetClientRect(w->hwnd, &rc);
  RECT hc{};
  GetClientRect(s.helper, &hc);
  if (hc.right != rc.right || hc.bottom != rc.bottom)
    SetWindowPos(s.helper, nullptr, 0, 0, rc.right > 0 ? rc.right : 1, rc.bottom > 0 ? rc.bottom : 1,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const float scale = ZemScaleF(1);
  if (!s.res.drawingSurface) {
    ZemCreateDeviceResources();
    s.scale = scale;
  } else if (s.scale != scale) {
    ZemCreateTextFormats();
    s.scale = scale;
  }
  return s.res.drawingSurface ? &s : nullptr;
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
  g_gdiplus = ZemInitGdiPlus();
  ZemSetDrawWindowSource(CurrentDrawWindow);
  return true;
}

void ZemDrawingStop() {
  for (auto& [w, s] : Surfaces()) {
    ZemSearchWindowReleaseDeviceResources(&s.res);
    if (s.helper) DestroyWindow(s.helper);
  }
  Surfaces().clear();
  ZemFreeTextFormats();
  if (g_gdiplus) ZemShutdownGdiPlus();
  g_gdiplus = false;
}

// Makes the text formats before the first layout measures with them.
void ZemInterimEnsureFormats() { Ready(ZemSearchWindow::Cur()); }

namespace {

// The frame painters draw on the window's surface; each area they drew is
// copied into the frame DC.
bool BracketBegin() {
  Surface* s = Ready(ZemSearchWindow::Cur());
  if (!s || !ZemFrameDc()) return false;
  ZemActiveOps->BeginDraw(s->res.drawingSurface);
  return true;
}

void BracketEnd(const ZemRect& area) {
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

