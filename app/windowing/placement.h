// Window placement, zoom and scaling: the window's zoom and GDI font, the
// adoption of a DPI change that arrived without WM_DPICHANGED, the appear
// position and the taskbar icon, and showing, hiding, closing and switching
// windows for menus, hot keys, focus loss and links. UI thread only.
#pragma once
#include <cstdint>

struct HWND__;
typedef HWND__* HWND;
struct ZemSearchWindow;

void ZemForceForeground(HWND hwnd);
// The main window hides; another window is destroyed when more than one
// lives (forced: any window, the main one too).
void ZemCloseWindow(HWND hwnd, bool forced);
// The main window hides; another closes.
void ZemDismissWindow(HWND hwnd);
// Adopts the window's DPI when it changed; true when it did. Keeps the
// drawing surface at the client size either way.
bool ZemSyncWindowDpi(HWND hwnd);

// The current window's zoom, clamped to 5..20; an unchanged value does nothing.
void ZemSetZoom(int tenths);
// The current window's zoom (tenths, 5..20) / 10; 1 without a current window.
float ZemZoomFactor();
// Recreates the current window's GDI font (the old one stays when that fails).
void ZemRebuildWindowFont();
// The shared drawing objects a zoom or DPI change rebuilds (text formats,
// the popup menu's resources); installed by the program.
struct ZemScaleHooks {
  void (*rebuildTextFormats)() = nullptr;
  void (*freeMenuResources)() = nullptr;
};
void ZemSetScaleHooks(const ZemScaleHooks& hooks);
const ZemScaleHooks& ZemScaleHooksInstalled();
// After a DPI change: the text formats, the window font, the menu's resources.
void ZemRebuildScaledResources();

// Top-left corner for an appear position (1..11) of a window of the given
// size in a work area; false for a value that does not move the window.
struct ZemPlaceRect {
  int left, top, right, bottom;
};
bool ZemAppearPoint(int value, const ZemPlaceRect& work, int width, int height, int pointerX, int pointerY, int* x,
                    int* y);
void ZemApplyAppearPosition(ZemSearchWindow* w);
void ZemApplyTaskbarIcon(ZemSearchWindow* w);

// True when the window is the one in front (the foreground window; when the
// system names none, this thread's active window).
bool ZemWindowInFront(HWND hwnd);
// For tests: the window taken as the one in front instead of the system's
// (the test display's foreground is shared with other processes); null
// restores the system's.
void ZemSetFrontWindowSourceForTests(HWND (*front)());
// The window of a profile: in front and toggled, it is dismissed; otherwise
// it comes forward; a profile without a window gets a new one.
void ZemToggleProfileWindow(int profile, bool toggle);

// An overlapped window of the class owned by the current window, centred on
// it, at most the screen less 40 x 100 pixels and never left of or above
// (8, 8), with the program icons and the dark-mode rule; null on failure.
HWND ZemCreateToolWindow(const wchar_t* windowClass, const wchar_t* title, int maxWidth, int maxHeight);
// A timer procedure that stops its timer and repaints its whole window.
void __stdcall ZemRepaintTimerProc(HWND hwnd, unsigned message, uintptr_t id, unsigned long tick);

// What window management asks of the program above it, installed at start
// (tests install their own); an empty slot does nothing.
struct ZemWindowingRoutes {
  // A profile without a window gets a new one (ZemToggleProfileWindow).
  void (*newSearchWindow)(int profileIndex) = nullptr;
  // A window's skin changed: the plug-ins are told (ZemSetWindowSkin).
  void (*skinChanged)(HWND window) = nullptr;
};
void ZemSetWindowingRoutes(const ZemWindowingRoutes& routes);
const ZemWindowingRoutes& ZemWindowingRoutesInstalled();
