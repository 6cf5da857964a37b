// What the controls and dialogs need of the window model (kept apart from
// the views' headers, whose key-modifier record differs from the controls').
#include "app/searchbox/box/search_box.h"
#include "app/shell/model/search_window.h"
#include "app/shell/win32.h"
#include "app/ui/controls/edit_box.h"
#include "app/views/frame/frame_state.h"

namespace {
ZemSearchWindow* Cur() { return ZemSearchWindow::Cur(); }
}  // namespace

void ZemInstallControlsHost() {
  // The controls reach the window model: the window font for the IME, the
  // owner made current while its menu handles a message, its menu marks
  // cleared when the menu closes.
  ZemControlsHost c;
  c.currentFont = []() -> void* {
    ZemSearchWindow* w = Cur();
    return w ? w->font : nullptr;
  };
  c.enterOwner = [](HWND owner) -> void* {
    ZemSearchWindow* prev = Cur();
    if (ZemSearchWindow* w = ZemSearchWindow::FromHwnd(owner)) ZemSearchWindow::SetCur(w);
    return prev;
  };
  c.leaveOwner = [](void* token) {
    auto* prev = static_cast<ZemSearchWindow*>(token);
    ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(prev) ? prev : nullptr);
  };
  c.menuClosed = [](HWND owner) {
    ZemSearchWindow* w = ZemSearchWindow::FromHwnd(owner);
    if (ZemFrameState* f = ZemFrameOf(w)) {
      f->mainMenuOpen = false;
      f->modeMenuOpen = false;
    }
    if (w) w->Invalidate();
  };
  c.inputOpening = [] { ZemSearchBoxFocus(false); };
  ZemSetControlsHost(c);
}
