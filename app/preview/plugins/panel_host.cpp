#include "app/preview/plugins/panel_host.h"

#include <windows.h>
#include <imm.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>

#include "app/preview/input/pane_mouse.h"
#include "app/preview/model/preview_state.h"
#include "app/config/config_model.h"
#include "app/preview/media/player.h"
#include "app/views/views.h"
#include "app/preview/preview.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/core/model/search_window.h"
#include "app/base/scale.h"
#include "app/base/debug_switches.h"
#include "app/base/ime_text.h"
#include "app/ui/controls/caret.h"
#include "app/ui/draw_helpers.h"
#include "app/preview/paint/paint_kit.h"

namespace {

CRITICAL_SECTION* PanelSection() {
  static CRITICAL_SECTION* cs = [] {
    auto* c = new CRITICAL_SECTION;
    InitializeCriticalSectionAndSpinCount(c, 100);
    return c;
  }();
  return cs;
}

struct Locked {
  Locked() { ZemPanelLock(); }
  ~Locked() { ZemPanelUnlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// The window current for the length of one call.
class AsCurrent {
 public:
  explicit AsCurrent(ZemSearchWindow* w) : saved_(ZemSearchWindow::Cur()) { ZemSearchWindow::SetCur(w); }
  ~AsCurrent() { ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(saved_) ? saved_ : nullptr); }
  AsCurrent(const AsCurrent&) = delete;
  AsCurrent& operator=(const AsCurrent&) = delete;

 private:
  ZemSearchWindow* saved_;
};

bool OnUiThread() { return ZemUiThreadId() != 0 && GetCurrentThreadId() == ZemUiThreadId(); }

// A rectangle rounded as the panel's geometry is: x, y, width and height (at least 1).
struct Rounded {
  int32_t x, y, width, height;
};
Rounded Round(const ZemRect& r) {
  auto trunc = [](float v) { return static_cast<int32_t>(std::clamp(v, -1e9f, 1e9f)); };
  return {trunc(r.left + 0.5f), trunc(r.top + 0.5f), std::max(1, trunc(r.right - r.left + 0.5f)),
          std::max(1, trunc(r.bottom - r.top + 0.5f))};
}

// The frame's premultiplied BGRA rows as a WIC source of our own: the back
// end copies them straight into its bitmap, with no converter between. It
// lives on the stack for one Create call.
class FrameSource final : public IWICBitmapSource {
 public:
  FrameSource(const uint8_t* pixels, UINT width, UINT height, UINT stride)
      : pixels_(pixels), width_(width), height_(height), stride_(stride) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = iid == __uuidof(IUnknown) || iid == __uuidof(IWICBitmapSource) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetSize(UINT* width, UINT* height) override {
    if (!width || !height) return E_INVALIDARG;
    *width = width_, *height = height_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPixelFormat(WICPixelFormatGUID* format) override {
    if (!format) return E_INVALIDARG;
    *format = GUID_WICPixelFormat32bppPBGRA;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetResolution(double* x, double* y) override {
    if (!x || !y) return E_INVALIDARG;
    *x = *y = 96;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyPalette(IWICPalette*) override { return WINCODEC_ERR_PALETTEUNAVAILABLE; }
  HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT stride, UINT size, BYTE* buffer) override {
    const WICRect r = rect ? *rect : WICRect{0, 0, static_cast<INT>(width_), static_cast<INT>(height_)};
    if (!buffer || r.X < 0 || r.Y < 0 || r.Width < 0 || r.Height < 0 || static_cast<UINT>(r.X) + r.Width > width_ ||
        static_cast<UINT>(r.Y) + r.Height > height_)
      return E_INVALIDARG;
    if (r.Width == 0 || r.Height == 0) return S_OK;
    const size_t row = static_cast<size_t>(r.Width) * 4;
    if (stride < row || size < static_cast<size_t>(stride) * (r.Height - 1) + row) return WINCODEC_ERR_INSUFFICIENTBUFFER;
    for (INT y = 0; y < r.Height; ++y)
      memcpy(buffer + static_cast<size_t>(stride) * y, pixels_ + static_cast<size_t>(stride_) * (r.Y + y) + r.X * 4, row);
    return S_OK;
  }

 private:
  const uint8_t* pixels_;
  UINT width_, height_, stride_;
};

// The stored frame holds every row its size and stride say.
bool FrameWhole(const ZemPanelState& s) {
  const size_t row = static_cast<size_t>(std::max(0, s.panelFrameWidth)) * 4;
  const size_t stride = static_cast<size_t>(std::max(0, s.panelFrameStride));
  return s.panelFrameWidth >= 1 && s.panelFrameHeight >= 1 && stride >= row &&
         s.panelFrame.size() >= stride * static_cast<size_t>(s.panelFrameHeight - 1) + row;
}

bool FrameOpaque(const ZemPanelState& s) {
  const size_t row = static_cast<size_t>(s.panelFrameWidth) * 4;
  for (int32_t y = 0; y < s.panelFrameHeight; ++y) {
    const uint8_t* line = s.panelFrame.data() + static_cast<size_t>(s.panelFrameStride) * y;
    for (size_t x = 3; x < row; x += 4)
      if (line[x] != 0xff) return false;
  }
  return true;
}

// The frame as a bitmap of the target: an opaque frame straight from its
// pixels (drawn without blending), else its premultiplied pixels as they are.
ZemBitmap* FrameBitmap(ZemRenderTarget* target, const ZemPanelState& s, bool opaque) {
  const uint8_t* px = s.panelFrame.data();
  ZemBitmap* b = nullptr;
  if (opaque) {
    ZemActiveOps->CreateBitmapFromPixels(target, s.panelFrameWidth, s.panelFrameHeight,
                                         static_cast<uint32_t>(s.panelFrameStride), px, &b);
  } else {
    FrameSource source(px, static_cast<UINT>(s.panelFrameWidth), static_cast<UINT>(s.panelFrameHeight),
                       static_cast<UINT>(s.panelFrameStride));
    ZemActiveOps->CreateBitmapFromWic(target, &source, &b);
  }
  if (b && !b->native) {
    delete b;
    b = nullptr;
  }
  return b;
}

ZemPreviewState* OpenCur() {
  ZemPreviewState* p = ZemPreviewCur();
  return p && p->panel.panelOpen ? p : nullptr;
}

bool (*g_readIme)(HWND, std::wstring*) = ZemImeResultString;

bool g_imePlacing = false;

void ReleaseCaptureOf(ZemPreviewState* p) {
  if (!p->panelCapture) return;
  p->panelCapture = false;
  ZemPreviewReleaseCapture();
}

}  // namespace

// ---- What the host's panel slots reach ----

void ZemPanelLock() { EnterCriticalSection(PanelSection()); }
void ZemPanelUnlock() { LeaveCriticalSection(PanelSection()); }

ZemPanelState* ZemPanelStateOf(ZemSearchWindow* window) {
  if (!window) return nullptr;
  ZemPreviewState* p = OnUiThread() ? ZemPreviewOf(window) : ZemPreviewFind(window);
  return p ? &p->panel : nullptr;
}

void ZemPanelRect(ZemSearchWindow* window, float* left, float* top, float* right, float* bottom) {
  AsCurrent scope(window);
  const ZemRect r = ZemPanelRectCur();
  *left = r.left;
  *top = r.top;
  *right = r.right;
  *bottom = r.bottom;
}

void ZemPanelInvalidate(ZemSearchWindow* window) {
  ZemPreviewState* p = ZemPreviewFind(window);
  if (!window || !p) return;
  HWND hwnd = window->shared->hwnd.load();
  if (!hwnd) return;
  Locked lock;
  const ZemPanelState& s = p->panel;
  if (s.panelWidth > 0 && s.panelHeight > 0) {
    RECT rc{s.panelX, s.panelY, s.panelX + s.panelWidth, s.panelY + s.panelHeight};
    InvalidateRect(hwnd, &rc, FALSE);
  } else {
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

void ZemPanelOpenPrepare(ZemSearchWindow* window) {
  ZemPreviewState* p = ZemPreviewOf(window);
  if (!p) return;
  AsCurrent scope(window);
  ZemMediaStop();
  p->previewOpenBeforePanel = window->previewVisible;
  p->panel.panelKeyFocus = false;
  ReleaseCaptureOf(p);
  p->panelRelayoutPending = false;
  p->panel.panelImeX = p->panel.panelImeY = 0;
}

void ZemPanelShowPane(ZemSearchWindow* window) {
  ZemPreviewState* p = ZemPreviewOf(window);
  if (!p) return;
  AsCurrent scope(window);
  ZemPanelBitmapRelease(window);
  window->previewVisible = true;
  window->shared->previewVisible.store(true);
  p->previewTarget = -1;
  window->shared->previewFileId.store(-1);
  ZemLayoutWindow();
  ZemListClampScroll();
  ZemDebugLog("preview panel open");
}

void ZemPanelResizeNotify(ZemSearchWindow* window, bool notify) {
  ZemPreviewState* p = ZemPreviewOf(window);
  if (!p || !p->panel.panelOpen) return;
  AsCurrent scope(window);
  const Rounded g = Round(ZemPanelRectCur());
  const float scale = ZemScaleF(1);
  {
    Locked lock;
    ZemPanelState& s = p->panel;
    if (s.panelX == g.x && s.panelY == g.y && s.panelWidth == g.width && s.panelHeight == g.height &&
        s.panelScale == scale)
      return;
    ++s.panelSurfaceToken;
    s.panelX = g.x;
    s.panelY = g.y;
    s.panelWidth = g.width;
    s.panelHeight = g.height;
    s.panelScale = scale;
  }
  if (notify) ZemPanelEventSend(window, 3, 0, 0, 0, 0, 0);
}

void ZemPanelClose(ZemSearchWindow* window, bool giveBack) {
  ZemPreviewState* p = ZemPreviewOf(window);
  if (!p || !p->panel.panelOpen) return;
  AsCurrent scope(window);
  ZemPanelEventSend(window, 2, 0, 0, 0, 0, 0);
  {
    Locked lock;
    ZemPanelState& s = p->panel;
    s.panelOpen = false;
    s.panelPluginId.clear();
    s.panelKeyFocus = false;
    s.panelFrame.clear();
    s.panelFrame.shrink_to_fit();
    ++s.panelFrameGeneration;
    s.panelFrameWidth = s.panelFrameHeight = s.panelFrameStride = 0;
  }
  // A left press held in the panel lets the mouse go with it.
  ReleaseCaptureOf(p);
  p->panelRelayoutPending = false;
  ZemPanelBitmapRelease(window);
  ZemDebugLog("preview panel closed");
  if (giveBack) {
    window->previewVisible = p->previewOpenBeforePanel;
    window->shared->previewVisible.store(window->previewVisible);
    ZemSaveConfig();
    ZemLayoutWindow();
    if (window->previewVisible) {
      p->previewTarget = -1;
      ZemPreviewRequest();
    }
  }
  ZemListClampScroll();
  window->Invalidate();
}

void ZemPanelImePlace(ZemSearchWindow* window) {
  ZemPreviewState* p = ZemPreviewOf(window);
  HWND hwnd = window ? window->hwnd : nullptr;
  if (!p || !p->panel.panelOpen || !hwnd || !IsWindowVisible(hwnd) || g_imePlacing) return;
  g_imePlacing = true;
  AsCurrent scope(window);
  const ZemRect r = ZemPanelRectCur();
  const POINT at{static_cast<LONG>(r.left) + p->panel.panelImeX, static_cast<LONG>(r.top) + p->panel.panelImeY};
  if (ZemSystemCaretCreate(hwnd)) SetCaretPos(at.x, at.y);
  if (HIMC imc = ImmGetContext(hwnd)) {
    COMPOSITIONFORM composition{};
    composition.dwStyle = CFS_POINT;
    composition.ptCurrentPos = at;
    ImmSetCompositionWindow(imc, &composition);
    CANDIDATEFORM candidate{};
    candidate.dwIndex = 0;
    candidate.dwStyle = CFS_CANDIDATEPOS;
    candidate.ptCurrentPos = at;
    ImmSetCandidateWindow(imc, &candidate);
    LOGFONTW font{};
    if (window->font && GetObjectW(window->font, sizeof font, &font) == sizeof font) ImmSetCompositionFontW(imc, &font);
    ImmReleaseContext(hwnd, imc);
  }
  g_imePlacing = false;
}

// ---- The pane's own ----

bool ZemPanelIsOpen() { return OpenCur() != nullptr; }

bool ZemPanelHasKeyboard() {
  ZemPreviewState* p = OpenCur();
  return p && p->panel.panelKeyFocus;
}

ZemRect ZemPanelRectCur() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return ZemRect{};
  const ZemRectF& r = w->layout.previewRect;
  return ZemRect{r.left + ZemScale(3), r.top, r.right, r.bottom};
}

bool ZemPanelHitTest(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!OpenCur() || !w->previewVisible || w->layout.previewRect.Empty()) return false;
  const ZemRect r = ZemPanelRectCur();
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

bool ZemPanelPointAt(int x, int y, int* px, int* py) {
  if (!ZemPanelHitTest(x, y)) return false;
  const Rounded g = Round(ZemPanelRectCur());
  *px = x - g.x;
  *py = y - g.y;
  return true;
}

void ZemPanelEventSend(ZemSearchWindow* window, int32_t type, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                       int32_t a5) {
  ZemPreviewState* p = ZemPreviewOf(window);
  if (!p) return;
  AsCurrent scope(window);
  uint64_t surface = 0;
  int32_t width = 0, height = 0;
  float scale = 1.0f;
  {
    Locked lock;
    surface = p->panel.panelSurfaceToken;
    width = p->panel.panelWidth;
    height = p->panel.panelHeight;
    scale = p->panel.panelScale;
  }
  const ZemPreviewPluginRoutes& plugins = ZemPreviewPluginRoutesInstalled();
  if (!plugins.panelEvent) return;
  const uint64_t token = plugins.currentWindowToken ? plugins.currentWindowToken() : 0;
  plugins.panelEvent(token, type, surface, width, height, scale, a1, a2, a3, a4, a5);
}

int32_t ZemModifierBits() {
  auto held = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
  return (held(VK_CONTROL) ? 1 : 0) | (held(VK_SHIFT) ? 2 : 0) | (held(VK_MENU) ? 4 : 0);
}

void ZemPanelCloseCur() { ZemPanelClose(ZemSearchWindow::Cur(), false); }

void ZemPanelBitmapRelease(ZemSearchWindow* window) {
  ZemPreviewState* p = ZemPreviewFind(window);
  if (!p) return;
  ZemBitmapRelease(p->panelFrameBitmap);
  p->panelFrameBitmap = nullptr;
  p->panelFrameBitmapTarget = nullptr;
  p->panelFrameBitmapGeneration = 0;
  p->panelFrameBitmapPremultiplied = false;
}

void ZemPanelPaint() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = OpenCur();
  ZemRenderTarget* target = ZemPaneTarget();
  if (!p || !target) return;
  const ZemRect r = ZemPanelRectCur();
  {
    Locked lock;
    const ZemPanelState& s = p->panel;
    if (ZemActiveOps && FrameWhole(s) &&
        (!p->panelFrameBitmap || p->panelFrameBitmapTarget != target ||
         p->panelFrameBitmapGeneration != s.panelFrameGeneration)) {
      const bool opaque = FrameOpaque(s);
      // The held bitmap takes a frame of its size and format in place.
      ZemBitmap* held = p->panelFrameBitmapTarget == target ? p->panelFrameBitmap : nullptr;
      const ZemSize size = held ? ZemActiveOps->GetBitmapSize(held) : ZemSize{};
      if (held && held->refCount == 1 && static_cast<int32_t>(size.width) == s.panelFrameWidth &&
          static_cast<int32_t>(size.height) == s.panelFrameHeight && (opaque || p->panelFrameBitmapPremultiplied) &&
          ZemActiveOps->UpdateBitmapPixels(held, s.panelFrameWidth, s.panelFrameHeight,
                                           static_cast<uint32_t>(s.panelFrameStride), s.panelFrame.data()) == 0) {
        p->panelFrameBitmapGeneration = s.panelFrameGeneration;
      } else {
        ZemPanelBitmapRelease(w);
        p->panelFrameBitmap = FrameBitmap(target, s, opaque);
        p->panelFrameBitmapTarget = p->panelFrameBitmap ? target : nullptr;
        p->panelFrameBitmapGeneration = s.panelFrameGeneration;
        p->panelFrameBitmapPremultiplied = p->panelFrameBitmap && !opaque;
        if (p->panelFrameBitmap) ZemDebugLog("preview panel frame %dx%d", s.panelFrameWidth, s.panelFrameHeight);
      }
    }
  }
  // The geometry changes only when WM_APP+5 is handled, never while painting.
  const Rounded g = Round(r);
  const ZemPanelState& s = p->panel;
  if (!p->panelRelayoutPending &&
      (g.x != s.panelX || g.y != s.panelY || g.width != s.panelWidth || g.height != s.panelHeight)) {
    p->panelRelayoutPending = true;
    if (w->hwnd) PostMessageW(w->hwnd, kZemWmPreviewLayout, 0, 0);
  }
  if (!p->panelFrameBitmap || !ZemActiveOps) return;
  // A frame of the panel's own size goes on whole pixels, 1:1.
  const ZemSize size = ZemActiveOps->GetBitmapSize(p->panelFrameBitmap);
  if (static_cast<int32_t>(size.width) == g.width && static_cast<int32_t>(size.height) == g.height) {
    const ZemRect whole{static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.x + g.width),
                        static_cast<float>(g.y + g.height)};
    ZemActiveOps->DrawBitmap(target, p->panelFrameBitmap, &whole, 1.0f, 0, nullptr);
  } else {
    ZemActiveOps->DrawBitmap(target, p->panelFrameBitmap, &r, 1.0f, 1, nullptr);
  }
}

bool ZemPanelMouseMove(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = OpenCur();
  if (!p || p->previewDragging) return false;
  int px = 0, py = 0;
  if (ZemPanelPointAt(x, y, &px, &py)) {
    ZemPanelEventSend(w, 4, px, py, 0, ZemModifierBits(), 0);
    return true;
  }
  if (!p->panelCapture) return false;
  ZemPanelEventSend(w, 4, -1, -1, 0, ZemModifierBits(), 0);
  return true;
}

void ZemPanelMouseButton(int32_t type, int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!OpenCur()) return;
  int px = 0, py = 0;
  if (ZemPanelPointAt(x, y, &px, &py)) ZemPanelEventSend(w, type, px, py, 0, ZemModifierBits(), 0);
  else if (type == 8) ZemPanelEventSend(w, 8, -1, -1, 0, ZemModifierBits(), 0);
}

void ZemPanelBlur() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = OpenCur();
  if (!p || !p->panel.panelKeyFocus) return;
  p->panel.panelKeyFocus = false;
  ZemPanelEventSend(w, 15, 0, 0, 0, 0, 0);
  HWND focus = GetFocus();
  if (w->hwnd && focus && focus != w->hwnd && IsChild(w->hwnd, focus)) SetFocus(w->hwnd);
}

void ZemPanelFocusCheck(int x, int y) {
  if (ZemPanelHasKeyboard() && !ZemPanelHitTest(x, y)) ZemPanelBlur();
}

void ZemPanelChar(wchar_t unit) {
  if (OpenCur()) ZemPanelEventSend(ZemSearchWindow::Cur(), 12, 0, 0, 0, 0, static_cast<int32_t>(unit));
}

bool ZemPanelImeResult(HWND window, long flags) {
  if (!OpenCur() || !(flags & GCS_RESULTSTR)) return false;
  std::wstring text;
  if (!g_readIme(window, &text)) return false;
  for (wchar_t unit : text) {
    if (unit) ZemPanelChar(unit);
  }
  return true;
}

void ZemPanelLayoutMessage(HWND window) {
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(window);
  ZemPreviewState* p = ZemPreviewFind(w);
  if (!p) return;
  AsCurrent scope(w);
  p->panelRelayoutPending = false;
  if (!p->panel.panelOpen) return;
  ZemLayoutWindow();
  ZemPanelResizeNotify(w, true);
}

void ZemPanelActivation(HWND window, bool active) {
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(window);
  ZemPreviewState* p = ZemPreviewFind(w);
  if (p && p->panel.panelOpen) ZemPanelEventSend(w, 13, 0, 0, active ? 1 : 0, 0, 0);
}

void ZemSetPanelImeReaderForTests(bool (*read)(HWND, std::wstring*)) { g_readIme = read ? read : ZemImeResultString; }
