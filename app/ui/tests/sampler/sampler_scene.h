// The sampler: one scene that calls every slot of the drawing interface and
// every drawing helper, painted into a real window by whichever back end is
// active. Its GDI+ picture is a golden; on Direct2D the same scene is checked
// by sampled pixels. The boxes below are where the checks look.
#pragma once
#include "app/ui/render/device_resources.h"

constexpr int kZemSamplerWidth = 480;
constexpr int kZemSamplerHeight = 320;

// Places the scene's checks look at.
struct ZemSamplerBoxes {
  ZemRect solidRed;       // an exact fill
  ZemRect solidAccent;    // palette accent
  ZemRect bitmapGreen;    // pixels with alpha 0, drawn opaque
  ZemRect textBox;        // ink only inside
  ZemRect textFree;       // beside the text: no ink
  ZemRect cjkBox;         // CJK text
  ZemRect background;     // nothing drawn: bg1
};
ZemSamplerBoxes ZemSamplerLayout();

// Paints the scene on the current window's device resources (one frame).
void ZemPaintSamplerScene();
// A top-level window of the sampler's size whose WM_PAINT paints the scene
// (making device resources when it has none). The fake window record must
// stay alive while the window does.
struct ZemFakeDrawWindow;
HWND ZemCreateSamplerWindow(ZemFakeDrawWindow* record, int x, int y);
