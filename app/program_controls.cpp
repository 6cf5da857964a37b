// What the controls and dialogs need of the window model (kept apart from
// the views' headers, whose key-modifier record differs from the controls').
#include "app/searchbox/box/search_box.h"
#include "app/shell/model/search_window.h"
#include "app/shell/scale.h"
#include "app/shell/win32.h"
#include "app/shell/window/main_window.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/notices.h"
#include "app/ui/render/device_resources.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_state.h"

namespace {
ZemSearchWindow* Cur() { return ZemSearchWindow::Cur(); }

// The window's notices, over everything else in the frame.
void PaintNotices(HWND hwnd) {
  ZemSearchWindow* w = Cur();
  ZemWindowNotices* state = ZemNoticesOf(hwnd);
  if (!w || !state || state->notices.empty()) return;
  const float width = w->layout.clientWidth, height = w->layout.clientHeight, scale = ZemScale(1);
  if (!ZemFramePaintBegin()) return;
  ZemDrawWindow dw;
  int32_t r[4] = {0, 0, 0, 0};
  bool drawn = false;
  if (ZemCurrentDrawWindow(&dw) && dw.resources->drawingSurface) {
    ZemPaintNotices(hwnd, dw.resources->drawingSurface, width, height, scale);
    drawn = ZemNoticeDirtyRect(*state, width, height, scale, r);
  }
  ZemFramePaintEnd(drawn ? ZemRect{static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]),
                                   static_cast<float>(r[3])}
                         : ZemRect{0, 0, 0, 0});
}

// Timer 6 animates the notices until none is left.
bool NoticeTimer(HWND hwnd, UINT_PTR id) {
  if (id != kZemNoticeTimerId) return false;
  if (!ZemNoticeTick(hwnd, ZemScale(1))) KillTimer(hwnd, id);
  return true;
}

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

  ZemWindowHooks notices;
  notices.paintOver = PaintNotices;
  notices.timer = NoticeTimer;
  notices.destroyed = ZemNoticesDropWindow;
  ZemAddWindowHooks(notices);
}
