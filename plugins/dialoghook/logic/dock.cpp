// Where the companion goes beside the dialog: above or below it as wide as the
// dialog, or left or right of it as tall; shrunk to the free space only when
// it fits nowhere at its own size.
#include <algorithm>

#include "plugins/dialoghook/logic/logic.h"

namespace dialoghook {
namespace {

void Offer(DockPlace* held, int x, int y, int w, int h) {
  long long area = static_cast<long long>(w) * h;
  if (w > 0 && h > 0 && area > held->area) *held = DockPlace{x, y, w, h, area};
}

}  // namespace

DockPlace ComputeDockRect(const DockRect& d, const DockRect& W, int cw, int ch, int minW, int minH) {
  const int dw = d.right - d.left;
  const int dh = d.bottom - d.top;
  const int vw = std::min({dw, kCompanionMaxWidth, W.right - W.left});
  int vx = d.left;
  if (d.left + vw > W.right) vx = W.right - vw;
  vx = std::max(vx, W.left);
  const int below = W.bottom - d.bottom;
  const int above = d.top - W.top;
  const int hy = std::max(d.top, W.top);
  const int hh = std::min(dh, W.bottom - hy);
  const int hw = std::min(cw, kCompanionMaxWidth);
  const int right = W.right - d.right;
  const int left = d.left - W.left;

  DockPlace V, H;
  if (below >= ch) Offer(&V, vx, d.bottom, vw, ch);
  if (above >= ch) Offer(&V, vx, d.top - ch, vw, ch);
  if (right >= cw) Offer(&H, d.right, hy, hw, hh);
  if (left >= cw) Offer(&H, d.left - hw, hy, hw, hh);
  if (V.area > 0 || H.area > 0) {
    if (dw >= 720 && V.area > 0) return V;
    return V.area < H.area ? H : V;
  }
  if (below >= minH) Offer(&V, vx, d.bottom, vw, std::min(below, ch));
  if (above >= minH) {
    int h = std::min(above, ch);
    Offer(&V, vx, d.top - h, vw, h);
  }
  if (right >= minW) Offer(&H, d.right, hy, std::min({right, cw, kCompanionMaxWidth}), hh);
  if (left >= minW) {
    int w = std::min({left, cw, kCompanionMaxWidth});
    Offer(&H, d.left - w, hy, w, hh);
  }
  return V.area < H.area ? H : V;
}

}  // namespace dialoghook
