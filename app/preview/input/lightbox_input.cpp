// The lightbox's input: toolbar clicks on release over the pressed button,
// panning a picture larger than the view, wheel zoom, Esc, and closing by a
// click off the picture (remembered, so that its double click is dropped).
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "app/preview/input/lightbox.h"
#include "app/preview/input/pane_mouse.h"
#include "app/preview/preview.h"
#include "app/core/model/search_window.h"

// Every message handled here changes fields of the current window's preview state and asks for a
// repaint; nothing is drawn directly. A press either marks a toolbar button, starts a pan under
// mouse capture, or closes the lightbox, and the release finishes what the press began. Hit tests
// use the rectangles left in that state by the last paint. The point and tick of a closing click
// outlive the lightbox, so ZemLightboxClosingClickPair can be asked about the next click.
int32_t ZemLightboxHot = 0;

namespace {

struct ClosedAt {
  uint64_t tick = 0;
  int x = 0, y = 0;
  bool set = false;
} g_closedAt;

// A rectangle without width or height is never hit, so a button left at zeros stays out of reach.
bool In(const ZemRect& r, int x, int y) {
  return r.right > r.left && r.bottom > r.top && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

void Invalidate(ZemSearchWindow* w) {
  if (w && w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

// The point is stored here rather than in ZemLightboxClose, so closing with Esc leaves no click to
// pair with.
void CloseByClick(int x, int y) {
  g_closedAt = ClosedAt{ZemPreviewTicks(), x, y, true};
  ZemLightboxClose();
}

void ResetPan(ZemPreviewState* p) { p->lightboxPanX = p->lightboxPanY = 0; }

}  // namespace

bool ZemLightboxIsOpen() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  // The open flag alone is not enough: while the pane is hidden the lightbox counts as closed.
  return p && w->previewVisible && p->lightboxOpen;
}

void ZemLightboxOpen() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  p->lightboxOpen = true;
  // Zoom 0 means fitted; a positive value is the scale itself. The picture's rotation is kept from
  // before.
  p->lightboxZoom = 0;
  p->lightboxPressed = 0;
  ResetPan(p);
  Invalidate(w);
}

void ZemLightboxClose() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  p->lightboxOpen = false;
  ZemLightboxHot = 0;
  p->lightboxPressed = 0;
  // Capture is given back only if a pan took it.
  if (p->lightboxPanning) {
    p->lightboxPanning = false;
    ZemPreviewReleaseCapture();
  }
  ZemPreviewPagesClear(w);
  Invalidate(w);
}

int32_t ZemLightboxHitTest(int x, int y) {
  ZemPreviewState* p = ZemPreviewCur();
  if (!p) return 0;
  // These rectangles may lie over the picture, so callers test them before the picture.
  if (In(p->rotateLeftRect, x, y)) return kZemLightboxRotateLeft;
  if (In(p->rotateRightRect, x, y)) return kZemLightboxRotateRight;
  if (In(p->fitRect, x, y)) return kZemLightboxFit;
  if (In(p->oneToOneRect, x, y)) return kZemLightboxOneToOne;
  return 0;
}

LRESULT ZemLightboxInput(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p || !ZemLightboxIsOpen()) return 0;
  // The macros keep the sign, which matters during a pan, when captured points can be negative.
  // Wheel and key messages carry no client point here, and their cases leave x and y alone.
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (const int32_t part = ZemLightboxHitTest(x, y)) {
        p->lightboxPressed = part;
      } else if (p->lightboxPannable && In(p->lightboxImageRect, x, y)) {
        p->lightboxPanning = true;
        p->lightboxPanStart[0] = x, p->lightboxPanStart[1] = y;
        // The pan at the press is kept, so each move is computed from the start and rounding
        // cannot add up.
        p->lightboxPanOrigin[0] = p->lightboxPanX, p->lightboxPanOrigin[1] = p->lightboxPanY;
        ZemPreviewCapture(w->hwnd);
      } else {
        CloseByClick(x, y);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const int32_t pressed = p->lightboxPressed;
      p->lightboxPressed = 0;
      if (!pressed) {
        if (!p->lightboxPanning) return 0;
        p->lightboxPanning = false;
        ZemPreviewReleaseCapture();
        // A press that hardly moved counts as a click: 3 across and 2 down makes 5 and closes, 4
        // and 2 makes 6 and stays open.
        if (std::abs(x - p->lightboxPanStart[0]) + std::abs(y - p->lightboxPanStart[1]) <= 5) CloseByClick(x, y);
        return 0;
      }
      if (ZemLightboxHitTest(x, y) == pressed) {
        switch (pressed) {
          // Adding 3 is a turn back by one without going negative: 0 becomes 3, 1 becomes 0.
          case kZemLightboxRotateLeft: p->imageRotation = (p->imageRotation + 3) % 4; break;
          case kZemLightboxRotateRight: p->imageRotation = (p->imageRotation + 1) % 4; break;
          case kZemLightboxFit: p->lightboxZoom = 0; break;
          case kZemLightboxOneToOne: p->lightboxZoom = 1; break;
          default: break;
        }
        ResetPan(p);
      }
      Invalidate(w);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // From the fitted state the first step starts at the fit scale: 0.4 goes to 0.5 upward or
      // 0.32 downward. Only the sign of the wheel delta counts.
      float z = p->lightboxZoom > 0 ? p->lightboxZoom : p->lightboxFitScale;
      if (GET_WHEEL_DELTA_WPARAM(wParam) > 0) z *= 1.25f;
      else z /= 1.25f;
      p->lightboxZoom = std::clamp(z, 0.05f, 4.0f);
      Invalidate(w);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) ZemLightboxClose();
      return 0;
    case WM_MOUSEMOVE: {
      if (p->lightboxPanning) {
        p->lightboxPanX = p->lightboxPanOrigin[0] + static_cast<float>(x - p->lightboxPanStart[0]);
        p->lightboxPanY = p->lightboxPanOrigin[1] + static_cast<float>(y - p->lightboxPanStart[1]);
        Invalidate(w);
      } else {
        const int32_t hot = ZemLightboxHitTest(x, y);
        // Repainting only on a change keeps plain mouse moves cheap.
        if (hot != ZemLightboxHot) {
          ZemLightboxHot = hot;
          Invalidate(w);
        }
      }
      const bool hand = ZemLightboxHitTest(x, y) == 0 && In(p->lightboxImageRect, x, y) && p->lightboxPannable;
      ZemPreviewSetCursor(hand);
      return 0;
    }
    default:
      return 0;
  }
}

bool ZemLightboxClosingClickPair(int x, int y) {
  if (!g_closedAt.set) return false;
  const ZemDoubleClickLimits limits = ZemPreviewDoubleClickLimits();
  const uint64_t elapsed = ZemPreviewTicks() - g_closedAt.tick;
  // The limits are full widths centred on the first click, so a width of 4 allows 2 pixels to
  // either side.
  const bool pair = elapsed <= limits.time && std::abs(x - g_closedAt.x) <= limits.width / 2 &&
                    std::abs(y - g_closedAt.y) <= limits.height / 2;
  // A match uses up the record, so one closing click pairs at most once.
  if (pair) g_closedAt.set = false;
  return pair;
}
