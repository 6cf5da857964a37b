// Slots 24 to 29 and 31: a plug-in's interactive panel in a window's preview
// pane. The panel state belongs to the pane; the frame, its size and the
// geometry are read and written under the pane's panel lock, so a plug-in's
// render thread may query the surface and present frames.
#include <algorithm>
#include <cstring>

#include "app/pluginhost/host_slots.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/pluginhost.h"

namespace {

// Open and close are not nested: the events they send may not open or close.
int g_panelDepth = 0;

struct PanelLock {
  PanelLock() { ZemPanelLock(); }
  ~PanelLock() { ZemPanelUnlock(); }
  PanelLock(const PanelLock&) = delete;
  PanelLock& operator=(const PanelLock&) = delete;
};

class CurrentWindow {
 public:
  explicit CurrentWindow(ZemSearchWindow* w) : saved_(ZemPluginSwitchCur(w)) {}
  ~CurrentWindow() { ZemPluginRestoreCur(saved_); }
  CurrentWindow(const CurrentWindow&) = delete;
  CurrentWindow& operator=(const CurrentWindow&) = delete;

 private:
  ZemSearchWindow* saved_;
};

bool Owns(const ZemPanelState* p, const ZemPluginRecord* r) { return p && p->panelOpen && p->panelPluginId == r->id; }

// The UI-thread panel slots 28, 29 and 31: the caller's open panel in the
// token's window, -4 for a missing window or another owner.
int32_t OwnPanel(ZemPluginHandle* h, uint64_t token, ZemSearchWindow** w, ZemPanelState** p,
                 ZemPluginRecord** r) {
  if (int32_t c = ZemPluginCheckRecord(h, true, r)) return c;
  *w = ZemWindowFromToken(token);
  *p = *w ? ZemPanelStateOf(*w) : nullptr;
  return Owns(*p, *r) ? 0 : -4;
}

}  // namespace

int32_t ZemHostPanelOpen(ZemPluginHandle* h, uint64_t token) {
  ZemPluginRecord* r = nullptr;
  if (int32_t c = ZemPluginCheckRecord(h, true, &r)) return c;
  if (!(r->manifest.caps & ZEM_CAP_PREVIEW_PANEL) || !r->exports.OnPanelEvent) return -2;
  ZemSearchWindow* w = ZemWindowFromToken(token);
  if (!w) return -5;
  ZemPanelState* p = ZemPanelStateOf(w);
  if (!p || g_panelDepth > 0) return -4;
  CurrentWindow current(w);
  ++g_panelDepth;
  if (Owns(p, r)) {
    ZemPanelResizeNotify(w, false);
    ZemPanelInvalidate(w);
    --g_panelDepth;
    return 0;
  }
  if (p->panelOpen) ZemPanelClose(w, false);
  ZemPanelOpenPrepare(w);
  {
    PanelLock lock;
    p->panelOpen = true;
    p->panelPluginId = r->id;
    p->panelKeyFocus = false;
    p->panelFrame.clear();
    p->panelFrameWidth = p->panelFrameHeight = p->panelFrameStride = 0;
    ++p->panelFrameGeneration;
  }
  ZemPanelShowPane(w);
  ZemPanelResizeNotify(w, false);
  ZemPluginPanelEvent(ZemCurrentWindowToken(), 1, p->panelSurfaceToken, p->panelWidth, p->panelHeight, p->panelScale,
                      0, 0, 0, 0, 0);
  ZemPanelInvalidate(w);
  --g_panelDepth;
  return 0;
}

int32_t ZemHostPanelClose(ZemPluginHandle* h, uint64_t token) {
  ZemPluginRecord* r = nullptr;
  if (int32_t c = ZemPluginCheckRecord(h, true, &r)) return c;
  ZemSearchWindow* w = ZemWindowFromToken(token);
  if (!w) return -5;
  ZemPanelState* p = ZemPanelStateOf(w);
  if (!Owns(p, r) || g_panelDepth > 0) return -4;
  CurrentWindow current(w);
  ++g_panelDepth;
  ZemPanelClose(w, true);
  --g_panelDepth;
  return 0;
}

int32_t ZemHostPanelGetSurface(ZemPluginHandle* h, uint64_t token, void** surface, int32_t* width, int32_t* height,
                               float* scale) {
  ZemPluginRecord* r = nullptr;
  if (int32_t c = ZemPluginCheckRecord(h, false, &r)) return c;
  PanelLock lock;
  ZemSearchWindow* w = ZemWindowFromToken(token);
  if (!w) return -4;
  if (surface) *surface = nullptr;
  if (width) *width = 0;
  if (height) *height = 0;
  if (scale) *scale = 1.0f;
  ZemPanelState* p = ZemPanelStateOf(w);
  if (!Owns(p, r)) return -4;
  if (surface) *surface = reinterpret_cast<void*>(static_cast<uintptr_t>(p->panelSurfaceToken));
  if (width) *width = p->panelWidth;
  if (height) *height = p->panelHeight;
  if (scale) *scale = p->panelScale;
  return 0;
}

int32_t ZemHostPanelPresent(ZemPluginHandle* h, uint64_t token, void* surface, int32_t width, int32_t height,
                            const void* pixels, int32_t stride) {
  ZemPluginRecord* r = nullptr;
  if (int32_t c = ZemPluginCheckRecord(h, false, &r)) return c;
  PanelLock lock;
  ZemSearchWindow* w = ZemWindowFromToken(token);
  if (!w) return -4;
  const int64_t row = 4 * static_cast<int64_t>(width);
  if (!pixels || width < 1 || width > 16384 || height < 1 || height > 16384 || stride < row || stride > row + 4096 ||
      static_cast<int64_t>(height) * stride > 268435456)
    return -4;
  ZemPanelState* p = ZemPanelStateOf(w);
  if (!Owns(p, r) || reinterpret_cast<uintptr_t>(surface) != p->panelSurfaceToken || width != p->panelWidth ||
      height != p->panelHeight)
    return -4;
  const size_t bytes = static_cast<size_t>(height) * static_cast<size_t>(stride);
  p->panelFrame.assign(static_cast<const uint8_t*>(pixels), static_cast<const uint8_t*>(pixels) + bytes);
  p->panelFrameWidth = width;
  p->panelFrameHeight = height;
  p->panelFrameStride = stride;
  ++p->panelFrameGeneration;
  ZemPanelInvalidate(w);
  return 0;
}

int32_t ZemHostPanelSetKeyFocus(ZemPluginHandle* h, uint64_t token, int32_t on) {
  ZemSearchWindow* w = nullptr;
  ZemPanelState* p = nullptr;
  ZemPluginRecord* r = nullptr;
  if (int32_t c = OwnPanel(h, token, &w, &p, &r)) return c;
  const bool want = on != 0;
  if (p->panelKeyFocus != want) {
    p->panelKeyFocus = want;
    if (want) {
      CurrentWindow current(w);
      ZemSearchBoxBlur();
    }
  }
  ZemPanelInvalidate(w);
  return 0;
}

int32_t ZemHostPanelSetImePos(ZemPluginHandle* h, uint64_t token, int32_t x, int32_t y) {
  ZemSearchWindow* w = nullptr;
  ZemPanelState* p = nullptr;
  ZemPluginRecord* r = nullptr;
  if (int32_t c = OwnPanel(h, token, &w, &p, &r)) return c;
  p->panelImeX = x;
  p->panelImeY = y;
  ZemPanelImePlace(w);
  return 0;
}

int32_t ZemHostPanelGetRect(ZemPluginHandle* h, uint64_t token, void** hwnd, int32_t* x, int32_t* y, int32_t* width,
                            int32_t* height) {
  ZemSearchWindow* w = nullptr;
  ZemPanelState* p = nullptr;
  ZemPluginRecord* r = nullptr;
  if (int32_t c = OwnPanel(h, token, &w, &p, &r)) return c;
  CurrentWindow current(w);
  ZemLayoutWindow();
  float left = 0, top = 0, right = 0, bottom = 0;
  ZemPanelRect(w, &left, &top, &right, &bottom);
  auto round = [](float v) { return static_cast<int32_t>(v + 0.5f); };
  if (hwnd) *hwnd = ZemPluginWindowHwnd(w);
  if (x) *x = round(left);
  if (y) *y = round(top);
  if (width) *width = std::max<int32_t>(1, round(right - left));
  if (height) *height = std::max<int32_t>(1, round(bottom - top));
  return 0;
}
