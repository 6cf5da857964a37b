// Interim top bar: the bar and its title drawn in GDI into the frame DC, and
// the search box (frame, words, capsule strip) drawn through the drawing
// layer on a GDI+ target of a hidden window of the same size, whose pixels
// are then copied into the frame. Goes when the views' frame painter lands.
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
  // The default skin in the interim frame's light colours, until the
  // settings apply the user's skin and the views draw the whole frame.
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

void ZemTopBarButtonsPaint() {}

void ZemTopBarPaint() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  HDC dc = ZemFrameDc();
  if (!w || !dc) return;
  const ZemWindowLayout& l = w->layout;
  RECT bar = ToRect(l.titleBarRect);
  Fill(dc, bar, kBar);
  RECT line{bar.left, bar.bottom - 1, bar.right, bar.bottom};
  Fill(dc, line, kLine);
  HGDIOBJ old = SelectObject(dc, UiFont(static_cast<int>(ZemScale(15))));
  RECT name{static_cast<LONG>(ZemScale(8)), bar.top, static_cast<LONG>(l.searchBoxRect.left), bar.bottom};
  Text(dc, name, L"Tolvar", kAccent);
  SelectObject(dc, old);
  RECT box = ToRect(l.searchBoxRect);
  Surface* s = Ready(w);
  if (!s || box.right <= box.left) {
    Fill(dc, box, RGB(242, 243, 245));
    Frame(dc, box, w->searchBoxFocused ? kAccent : kLine);
    return;
  }
  const ZemRenderOps& ops = *ZemActiveOps;
  ZemRenderTarget* t = s->res.drawingSurface;
  ZemSearchBoxState& b = ZemBoxOf(w);
  ops.BeginDraw(t);
  const ZemRect outer{l.searchBoxRect.left, l.searchBoxRect.top, l.searchBoxRect.right, l.searchBoxRect.bottom};
  if (ZemBrush* bg = s->res.paletteBrushes[kZemBrushPanel]) ops.FillRect(t, &outer, bg);
  ZemCapsuleStripPaint();
  const ZemRectF& tr = l.boxTextRect;
  const ZemRect text{tr.left, tr.top, tr.right, tr.bottom};
  const bool editing = w->chain.editIndex >= 0;
  const std::wstring hint = ZemBoxChain(w).empty() ? ZemTr(L"搜索框.占位") : std::wstring();
  ZemBrush* sel = ZemBrushForColor(ZemColor{0.22f, 0.48f, 0.95f, 0.25f});
  b.edit.Draw(t, text, ZemFmtSearchBox, s->res.paletteBrushes[kZemBrushText], sel, s->res.paletteBrushes[kZemBrushText],
              editing ? nullptr : hint.c_str(), s->res.paletteBrushes[kZemBrushTextFaint],
              w->searchBoxFocused && !ZemCapsuleCursorActive(), nullptr, nullptr);
  ops.EndDraw(t);
  int sw = 0, sh = 0;
  const uint32_t* px = ZemGdiSurfacePixels(t, &sw, &sh);
  if (!px || sw <= 0 || sh <= 0) return;
  RECT c = box;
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
  Frame(dc, box, w->searchBoxFocused ? kAccent : kLine);
}

void ZemSuggestPaint() {}
