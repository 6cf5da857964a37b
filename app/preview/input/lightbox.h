// The lightbox: the pane's picture over the whole window, fitted or at any
// zoom, panned by dragging, turned by quarter turns in page mode. It opens
// from the pane's picture and takes every mouse and key message of its
// window while open. The painter records the toolbar's buttons (parts 10
// rotate left, 11 rotate right, 12 fit, 13 actual size) and where the
// picture went; the input works on them. Current window, UI thread.
#pragma once
#include <cstdint>

#include "app/base/win32.h"
#include "app/ui/render/render_ops.h"

enum ZemLightboxPart : int32_t {
  kZemLightboxRotateLeft = 10,
  kZemLightboxRotateRight = 11,
  kZemLightboxFit = 12,
  kZemLightboxOneToOne = 13,
};

// The toolbar button under the mouse (drawn hot); 0 none.
extern int32_t ZemLightboxHot;

// The pane is open and its lightbox is shown.
bool ZemLightboxIsOpen();
void ZemLightboxOpen();
void ZemLightboxClose();
// The toolbar button under a point, checked 10, 11, 12, 13; 0 none.
int32_t ZemLightboxHitTest(int x, int y);
LRESULT ZemLightboxInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Over the whole client area of width x height.
void ZemLightboxPaint(ZemRenderTarget* target, float width, float height);
// The window's paint over the other areas: the lightbox of the current window when open.
void ZemLightboxPaintOver(HWND hwnd);
// A double click that pairs with the click that closed the lightbox: within
// the double-click time of it and inside the double-click rectangle around its point.
bool ZemLightboxClosingClickPair(int x, int y);
