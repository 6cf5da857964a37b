// Bringing a window forward, closing and dismissing it, and following a
// DPI change that arrived without WM_DPICHANGED.
#pragma once

struct HWND__;
typedef HWND__* HWND;

void ZemForceForeground(HWND hwnd);
// The main window hides; another window is destroyed (forced: the main too).
void ZemCloseWindow(HWND hwnd, bool forced);
void ZemDismissWindow(HWND hwnd);
// Adopts the window's DPI when it changed; true when it did.
bool ZemSyncWindowDpi(HWND hwnd);
