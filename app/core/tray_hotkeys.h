// The notification-area icon (uID 2, ZEM_WM_TRAY) and the global hot keys
// (id = profile index + 1, on the main window).
#pragma once

struct HWND__;
typedef HWND__* HWND;
struct ZemSearchWindow;

void ZemTrayIconUpdate(HWND hwnd);
void ZemTrayIconRemove();
// After TaskbarCreated: forget the icon so the next update adds it again.
void ZemTrayIconForget();
bool ZemTrayIconAdded();
unsigned ZemTaskbarCreatedMessage();
bool ZemRegisterHotKeys();
bool ZemSetHotKey(ZemSearchWindow* w, int modifiers, int virtualKey);
void ZemUnregisterHotKeys();
