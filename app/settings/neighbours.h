// Entry points the settings window calls that their own subsystems do not
// offer yet: the window model's current-window switch, zoom factor, tool
// window and repaint timer, the per-window skin, and the Markdown view. The
// program and the tests link the stand-ins of app/settings/shell/standins.cpp
// (library app_settings_standins); each subsystem takes its entry points over
// when it builds them, and the stand-in goes.
#pragma once
#include "app/shell/model/search_window.h"
#include "app/ui/render/render_ops.h"

// ---- Window model ----
// Makes the window current (null: none) and returns the window current before.
ZemSearchWindow* ZemSwitchCur(ZemSearchWindow* window);
// The saved window becomes current again when it is still live; else none is.
void ZemRestoreCur(ZemSearchWindow* saved);
// The current window's zoom (tenths, 5..20) / 10; 1 without a current window.
float ZemZoomFactor();
// Reloads the palette when the window's skin is not the loaded one.
void ZemSearchWindowApplySkin(ZemSearchWindow* window);
// A top-level window of the class, centred on the current window (or the
// screen) and kept on the screen; null when it cannot be made.
HWND ZemCreateToolWindow(const wchar_t* windowClass, const wchar_t* title, int width, int height);
// A timer procedure that stops its timer and repaints its window.
void __stdcall ZemRepaintTimerProc(HWND hwnd, unsigned message, uintptr_t id, unsigned long tick);
// DPI of a window (the shell's ZemGetDpi unless a test replaces the source).
int ZemSettingsWindowDpi(HWND hwnd);
void ZemSetSettingsDpiSourceForTests(int (*source)(HWND hwnd));

// ---- Markdown view ----
struct ZemMdView;
void ZemMdViewPaint(ZemMdView* view, ZemRenderTarget* target, float left, float top, float scale, float clipTop,
                    float clipBottom);
