// The list's hover trail: rows the mouse left fade out over 280 ms in twelve
// steps (timer 8 ticks it), and the hover strength the painter fills a row
// with. Re-evaluating the hover after a scroll hands the cursor to the hover
// dispatcher.
#include "app/views/paint/hover_trail.h"

#include <algorithm>
#include <cmath>

#include "app/base/win32.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_state.h"
#include "app/views/views.h"

namespace {

constexpr UINT_PTR kTrailTimer = 8;
constexpr double kFadeMs = 280;
constexpr size_t kTrailMax = 16;

}  // namespace

void ZemHoverTrailAdd(int row, bool wasInList) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f || row < 0 || !wasInList || !w->hoverHighlight || !w->hoverTrail) return;
  f->hoverTrail.push_back({row, ZemFrameNow()});
  if (f->hoverTrail.size() > kTrailMax) f->hoverTrail.erase(f->hoverTrail.begin());
  if (w->hwnd) SetTimer(w->hwnd, kTrailTimer, 30, nullptr);
}

float ZemRowHoverStrength(int row) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f || !w->hoverHighlight) return 0;
  if (row == f->hoveredRow && f->mouseInList) return 1;
  if (!w->hoverTrail) return 0;
  const uint64_t now = ZemFrameNow();
  double b = 0;
  for (const auto& e : f->hoverTrail) {
    if (e.row != row) continue;
    const double age = now >= e.time ? static_cast<double>(now - e.time) : 0;
    b = std::max(b, std::max(0.0, 1 - age / kFadeMs));
  }
  if (b <= 0.03) return 0;
  return static_cast<float>(std::ceil(b * 12) / 12);
}

bool ZemHoverTrailTick() {
  ZemFrameState* f = ZemFrameCur();
  if (!f) return false;
  const uint64_t now = ZemFrameNow();
  auto& t = f->hoverTrail;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const ZemFrameState::TrailEntry& e) {
            return now >= e.time && static_cast<double>(now - e.time) >= kFadeMs;
          }),
          t.end());
  return !t.empty();
}

void ZemHoverTrailClear() {
  if (ZemFrameState* f = ZemFrameCur()) f->hoverTrail.clear();
}

void ZemListRehover() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->hwnd) return;
  POINT pt;
  if (!GetCursorPos(&pt) || !ScreenToClient(w->hwnd, &pt)) return;
  ZemMouseMoveHover(pt.x, pt.y);
}
