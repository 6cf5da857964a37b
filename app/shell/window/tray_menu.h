// The tray icon's menu (right button on the icon): 8001, a separator, 8002,
// 8004, a separator, 8003, with the glyphs 12, 11, 16 and 13.
#pragma once

struct HWND__;
typedef HWND__* HWND;

// Shows the menu at the cursor for the owner window.
void ZemShowTrayMenu(HWND owner);
