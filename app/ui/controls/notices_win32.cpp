// The window side of the notices: clock, invalidation, client size, the
// shown state and timer 6, each replaceable by a test.
#include "app/base/win32.h"
#include "app/ui/controls/notices.h"

namespace {
ZemNoticeHooks g_hooks;
}

void ZemSetNoticeHooksForTests(const ZemNoticeHooks& hooks) { g_hooks = hooks; }

double ZemNoticeNow() { return g_hooks.now ? g_hooks.now() : GetTickCount64() / 1000.0; }

void ZemNoticeInvalidate(HWND window, const int32_t* r) {
  if (g_hooks.invalidate) return g_hooks.invalidate(window, r);
  if (!r) {
    InvalidateRect(window, nullptr, FALSE);
    return;
  }
  const RECT rect{r[0], r[1], r[2], r[3]};
  InvalidateRect(window, &rect, FALSE);
}

bool ZemNoticeClientSize(HWND window, float* width, float* height) {
  if (g_hooks.clientSize) return g_hooks.clientSize(window, width, height);
  RECT r{};
  if (!GetClientRect(window, &r)) return false;
  *width = static_cast<float>(r.right - r.left);
  *height = static_cast<float>(r.bottom - r.top);
  return true;
}

bool ZemNoticeWindowHidden(HWND window) {
  if (g_hooks.hidden) return g_hooks.hidden(window);
  return IsIconic(window) || !IsWindowVisible(window);
}

void ZemNoticeStartTimer(HWND window) { SetTimer(window, kZemNoticeTimerId, 30, nullptr); }
