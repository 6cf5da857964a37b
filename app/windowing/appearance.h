// A window's skin and language, changed from the settings and the menus:
// the palette, brushes and plug-ins follow a skin; every live window's
// title, held status text and the tray icon follow a language. UI thread only.
#pragma once
#include <string>

struct ZemSearchWindow;

// Reloads the palette when the window's skin is not the loaded one.
void ZemSearchWindowApplySkin(ZemSearchWindow* window);
// Gives the window the skin, loads it, saves the configuration and tells the
// plug-ins (event 16); nothing for the window's own skin, nothing either
// while an earlier change is being told (ZemSkinChangeUnderWay).
void ZemSetWindowSkin(ZemSearchWindow* window, const std::wstring& skin);
bool ZemSkinChangeUnderWay();
// The window's language (-1 follows the system), saved; every live window is
// retitled and its held status text made again, and the tray icon follows.
void ZemSetLanguage(ZemSearchWindow* window, int language);
