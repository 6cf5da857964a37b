// What the controls and dialogs need of the window model (kept apart from
// the views' headers, whose key-modifier record differs from the controls').
#include "app/searchbox/box/search_box.h"
#include "app/core/model/search_window.h"
#include "app/shell/guide/guide.h"
#include "app/base/scale.h"
#include "app/shell/window/backdrop.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/base/win32.h"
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

// The blurred, dimmed snapshot behind an open question or input dialog, over
// the window's areas.
void PaintBackdrop(HWND) {
  ZemSearchWindow* w = Cur();
  if (!w || !ZemBackdropShown() || !ZemFramePaintBegin()) return;
  ZemDrawWindow dw;
  const bool drawn = ZemCurrentDrawWindow(&dw) && dw.resources->drawingSurface;
  if (drawn) ZemBackdropPaint(dw.resources->drawingSurface, w->layout.clientWidth, w->layout.clientHeight);
  ZemFramePaintEnd(drawn ? ZemRect{0, 0, w->layout.clientWidth, w->layout.clientHeight} : ZemRect{0, 0, 0, 0});
}

// The first-run guide over the window's areas, under the notices.
void PaintGuide(HWND hwnd) {
  ZemSearchWindow* w = Cur();
  if (!w || !ZemGuideActive(hwnd) || !ZemFramePaintBegin()) return;
  ZemDrawWindow dw;
  const bool drawn = ZemCurrentDrawWindow(&dw) && dw.resources->drawingSurface;
  if (drawn) ZemGuidePaint(dw.resources->drawingSurface, w->layout.clientWidth, w->layout.clientHeight);
  ZemFramePaintEnd(drawn ? ZemRect{0, 0, w->layout.clientWidth, w->layout.clientHeight} : ZemRect{0, 0, 0, 0});
}

// Timer 15 starts the guide once, 800 ms after the main window; timer 14
// animates it while it runs.
bool GuideTimer(HWND hwnd, UINT_PTR id) {
  if (id == kZemGuideStartTimerId) {
    ZemGuideMaybeStart(hwnd);
    return true;
  }
  if (id != kZemGuideTimerId) return false;
  if (!ZemGuideTick()) KillTimer(hwnd, id);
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
  // A menu or dialog takes its owner's palette, not the last window bound.
  c.applyOwnerSkin = [](HWND owner) {
    if (ZemSearchWindow* w = ZemSearchWindow::FromHwnd(owner)) w->ApplySkin();
  };
  ZemSetControlsHost(c);

  // Painted in this order over the window's areas.
  ZemSetBackdropOwnerTest(ZemIsModalDialogWindow);
  ZemWindowHooks backdrop;
  backdrop.paintOver = PaintBackdrop;
  ZemAddWindowHooks(backdrop);

  ZemWindowHooks guide;
  guide.paintOver = PaintGuide;
  guide.timer = GuideTimer;
  ZemAddWindowHooks(guide);

  ZemWindowHooks notices;
  notices.paintOver = PaintNotices;
  notices.timer = NoticeTimer;
  notices.destroyed = ZemNoticesDropWindow;
  ZemAddWindowHooks(notices);
}
