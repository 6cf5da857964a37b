// What the program's dialogs share: the owner's palette copied at opening,
// the owned popup window with rounded corners, its render target and brushes
// made at the first paint and rebuilt after a lost target, painting with the
// owner's window current, and the private modal loop. UI thread only.
#pragma once
#include <functional>
#include <vector>

#include "app/base/win32.h"
#include "app/ui/render/render_ops.h"
#include "app/ui/skin/palette.h"

struct ZemDialogSurface {
  HWND hwnd = nullptr;
  HWND owner = nullptr;
  ZemPalette palette;
  ZemRenderTarget* target = nullptr;
  std::vector<ZemBrush*> brushes;
};

// Lets the owner reload its skin, then copies the current palette.
void ZemDialogTakePalette(ZemDialogSurface* s, HWND owner);
// Registers a dialog class once: CS_DBLCLKS, arrow cursor, no brush.
bool ZemDialogRegisterClass(const wchar_t* name, WNDPROC proc);
// The owner's window rectangle, or the screen without an owner.
RECT ZemDialogOwnerRect(HWND owner);
// The primary monitor's work area.
RECT ZemDialogWorkArea();
// The top-left corner that centres w x h on a rectangle.
POINT ZemDialogCentre(const RECT& on, int w, int h);
// The owned tool popup with rounded corners; stored in s->hwnd (null on failure).
HWND ZemDialogCreate(ZemDialogSurface* s, const wchar_t* className, POINT at, int w, int h);
// Shows it, brings it forward, focuses it, repaints it once now and once
// 100 ms later (timer 20), and repaints the owner.
void ZemDialogShow(ZemDialogSurface* s);
// Paints with the owner's window current; the target and one brush per
// colour are made at the first paint, and dropped when the frame reports a
// lost target, so the next paint rebuilds them.
void ZemDialogPaint(ZemDialogSurface* s, const std::vector<ZemColor>& colours,
                    const std::function<void(ZemRenderTarget*, ZemBrush* const*)>& draw);
void ZemDialogFreeTarget(ZemDialogSurface* s);
// Runs the thread's messages while *running; WM_QUIT is posted again and
// ends it; key messages go to an open popup menu first. The window current
// before is made current again afterwards (when it still exists).
void ZemDialogModalLoop(const bool* running);
// Timer 20's id.
constexpr UINT_PTR kZemDialogRepaintTimer = 20;
