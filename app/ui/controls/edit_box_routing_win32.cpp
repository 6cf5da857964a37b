// The edit-box registry and the routing functions that windows with several
// boxes call from their window procedure; keyboard state, IME results and
// placement, and window-destruction clean-up. UI thread only.
#include <algorithm>
#include <utility>
#include <vector>

#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/ime.h"
#include "app/ui/controls/notices.h"
#include "app/ui/render/device_resources.h"
#include <ole2.h>

ZemPoint ZemEditBoxCaretPoint(const ZemEditBox& box, const ZemRect& r, ZemTextFormat* fmt);
int ZemShowPopupMenu(HWND owner, ZemPoint screen, const std::vector<ZemMenuItem>& items, float width);

namespace {

std::vector<std::pair<HWND, ZemEditBox*>> g_registry;
ZemKeyModifiers (*g_modifierSource)() = nullptr;
ZemControlsHost g_host;

bool Inside(const ZemRect& r, ZemPoint p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

ZemEditBox* BoxAt(HWND window, ZemPoint p) {
  for (auto& [w, box] : g_registry)
    if (w == window && box->format && Inside(box->rect, p)) return box;
  return nullptr;
}

void Invalidate(HWND window) {
  if (window) InvalidateRect(window, nullptr, FALSE);
}

// Shown at once; the next toggle a full period later.
void RestartPhase(ZemEditBox* box) {
  box->caretState.phaseOn = true;
  ZemCaretRestartBlink(&box->caretState);
}

void Deactivate(ZemEditBox* box) {
  if (box->caretState.active) {
    box->caretState.active = false;
    box->caretState.phaseOn = true;
    ZemCaretRestartBlink(&box->caretState);
  }
}

void Tail(HWND window, ZemEditBox* box) {
  box->ScrollCaretIntoView(box->rect, box->format);
  RestartPhase(box);
  Invalidate(window);
}

}  // namespace

void ZemEditBoxUnregister(ZemEditBox* box) {
  auto it = std::find_if(g_registry.begin(), g_registry.end(), [&](const auto& e) { return e.second == box; });
  if (it != g_registry.end()) g_registry.erase(it);
}

void ZemSetKeyModifierSourceForTests(ZemKeyModifiers (*source)()) { g_modifierSource = source; }
ZemKeyModifiers ZemCurrentKeyModifiers() {
  if (g_modifierSource) return g_modifierSource();
  return {GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0};
}

void ZemSetControlsHost(const ZemControlsHost& host) { g_host = host; }
const ZemControlsHost& ZemControlsHostHooks() { return g_host; }

bool ZemEditBox::OnImeComposition(HWND window, uint32_t flags) {
  if (!(flags & GCS_RESULTSTR)) return false;
  std::wstring result;
  if (ZemIme()->ResultString(window, &result) && !result.empty()) {
    preferredX = -1.0f;
    ReplaceSelection(result);
  }
  return true;
}

void ZemEditBox::UpdateImeWindow(HWND window, const ZemRect& r, ZemTextFormat* fmt) {
  if (!window) return;
  const ZemPoint p = ZemEditBoxCaretPoint(*this, r, fmt);
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  if (ZemSystemCaretCreate(window)) SetCaretPos(x, y);
  LOGFONTW lf{};
  const LOGFONTW* font = nullptr;
  if (g_host.currentFont) {
    if (HFONT f = static_cast<HFONT>(g_host.currentFont()))
      if (GetObjectW(f, sizeof(lf), &lf) == sizeof(lf)) font = &lf;
  }
  ZemIme()->Place(window, x, y, font);
}

void ZemEditBoxesForgetFormats();

void ZemEditBox::Attach(ZemEditBox* box, HWND window, std::function<void()> repaint) {
  static const bool hooked = (ZemAddTextFormatsFreedHook(&ZemEditBoxesForgetFormats), true);
  (void)hooked;
  ZemCaretAttach(&box->caretState, window, std::move(repaint));
  for (auto& e : g_registry) {
    if (e.second == box) {
      e.first = window;
      return;
    }
  }
  g_registry.emplace_back(window, box);
}

void ZemEditBox::SetFocused(ZemEditBox* box, HWND window, bool value) {
  if (box->focused == value) return;
  if (value) {
    for (auto& [w, other] : g_registry)
      if (w == window && other != box && other->focused) SetFocused(other, window, false);
    box->focused = true;
    if (!box->caretState.active) {
      box->caretState.active = true;
      RestartPhase(box);
    }
    RestartPhase(box);
    box->UpdateImeWindow(window, box->rect, box->format);
  } else {
    box->focused = false;
    Deactivate(box);
    box->selecting = false;
    box->pressIndex = -1;
    box->anchor = -1;
  }
  Invalidate(window);
}

ZemEditBox* ZemEditBoxFocused(HWND window) {
  for (auto& [w, box] : g_registry)
    if (w == window && box->focused) return box;
  return nullptr;
}

std::vector<ZemEditBox*> ZemEditBoxesOf(HWND window) {
  std::vector<ZemEditBox*> out;
  for (auto& [w, box] : g_registry)
    if (w == window) out.push_back(box);
  return out;
}

bool ZemEditBoxHitTest(HWND window, ZemPoint point) { return BoxAt(window, point) != nullptr; }

bool ZemEditBoxOnMouseDown(HWND window, ZemPoint point) {
  if (ZemEditBox* box = BoxAt(window, point)) {
    ZemEditBox::SetFocused(box, window, true);
    box->OnMouseDown(point, box->rect, box->format);
    if (window) SetCapture(window);
    RestartPhase(box);
    Invalidate(window);
    return true;
  }
  if (ZemEditBox* f = ZemEditBoxFocused(window)) {
    f->focused = false;
    Deactivate(f);
    f->selecting = false;
    f->anchor = -1;
    Invalidate(window);
  }
  return false;
}

bool ZemEditBoxOnMouseMove(HWND window, ZemPoint point) {
  bool any = false;
  for (auto& [w, box] : g_registry) {
    if (w != window || !box->format) continue;
    if (box->selecting || box->draggingVThumb || box->draggingHThumb) {
      box->OnMouseDrag(point, box->rect, box->format);
      any = true;
    }
  }
  if (any) Invalidate(window);
  return any;
}

bool ZemEditBoxOnMouseUp(HWND window) {
  bool any = false;
  for (auto& [w, box] : g_registry) {
    if (w != window) continue;
    if (box->selecting || box->draggingVThumb || box->draggingHThumb) {
      box->EndMouse();
      any = true;
    }
  }
  if (window && GetCapture() == window) ReleaseCapture();
  if (any) Invalidate(window);
  return any;
}

bool ZemEditBoxOnDoubleClick(HWND window, ZemPoint point) {
  ZemEditBox* box = BoxAt(window, point);
  if (!box) return false;
  box->SelectWordAt(point, box->rect, box->format);
  RestartPhase(box);
  Invalidate(window);
  return true;
}

bool ZemEditBoxOnWheel(HWND window, int32_t delta, bool horizontal, ZemPoint point) {
  ZemEditBox* box = ZemEditBoxFocused(window);
  if (!box || !box->multiLine || !box->format) {
    box = nullptr;
    for (auto& [w, b] : g_registry)
      if (w == window && b->multiLine && b->format && Inside(b->rect, point)) {
        box = b;
        break;
      }
  }
  if (!box) return false;
  if (ZemCurrentKeyModifiers().shift) horizontal = true;
  const float step = box->LineHeight(box->format) * (delta / 120.0f) * 3;
  const ZemEditBoxThumbs m = box->Measure(box->rect, box->format);
  if (horizontal) box->scrollX = std::clamp(box->scrollX + step, 0.0f, m.maxScrollX);
  else box->scrollY = std::clamp(box->scrollY - step, 0.0f, m.maxScrollY);
  return true;
}

bool ZemEditBoxOnContextMenu(HWND window, ZemPoint point) {
  ZemEditBox* box = BoxAt(window, point);
  if (!box) return false;
  ZemEditBox::SetFocused(box, window, true);
  std::vector<ZemMenuItem> items;
  box->BuildContextMenu(&items, kZemEditMenuBase);
  POINT sp{static_cast<LONG>(point.x), static_cast<LONG>(point.y)};
  if (window) ClientToScreen(window, &sp);
  const ZemPoint screen{static_cast<float>(sp.x), static_cast<float>(sp.y)};
  if (g_host.showMenu) g_host.showMenu(window, screen, items, ZemScale(150));
  else ZemShowPopupMenu(window, screen, items, ZemScale(150));
  return true;
}

void ZemEditBoxCommand(HWND window, int op) {
  if (ZemEditBox* box = ZemEditBoxFocused(window)) {
    box->RunCommand(op);
    Invalidate(window);
  }
}

bool ZemEditBoxOnKey(HWND window, uint32_t message, uintptr_t wParam) {
  ZemEditBox* box = ZemEditBoxFocused(window);
  if (!box) return false;
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE || (wParam == VK_RETURN && !box->multiLine)) return false;
      if (!box->OnKeyDown(static_cast<uint32_t>(wParam), box->format)) return false;
      Tail(window, box);
      return true;
    case WM_CHAR:
      if (wParam == 27) return false;
      box->OnChar(static_cast<wchar_t>(wParam));
      Tail(window, box);
      return true;
    case WM_IME_STARTCOMPOSITION:
      box->UpdateImeWindow(window, box->rect, box->format);
      return false;
    case WM_IME_CHAR:
      return true;
    default:
      return false;
  }
}

bool ZemEditBoxOnChar(HWND window, uint32_t compositionFlags) {
  ZemEditBox* box = ZemEditBoxFocused(window);
  if (!box || !box->OnImeComposition(window, compositionFlags)) return false;
  Tail(window, box);
  return true;
}

bool ZemEditBoxUpdateIme(HWND window) {
  ZemEditBox* box = ZemEditBoxFocused(window);
  if (!box) return false;
  box->UpdateImeWindow(window, box->rect, box->format);
  return true;
}

void ZemEditBoxDetachWindow(HWND window) {
  if (window) RevokeDragDrop(window);
  ZemNoticesDropWindow(window);
  g_registry.erase(std::remove_if(g_registry.begin(), g_registry.end(),
                                  [&](const auto& e) { return e.first == window; }),
                   g_registry.end());
  ZemCaretDetachWindow(window);
}

// Dropping the shared formats leaves every box inert until its next paint.
void ZemEditBoxesForgetFormats() {
  for (auto& e : g_registry) e.second->format = nullptr;
}
