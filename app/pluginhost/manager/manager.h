// The plug-in manager window (class ZEM_MarketWnd): one window in the
// process that lists the installed plug-ins with three sample catalogue
// entries, switches, uninstalls and rescans them, and edits a plug-in's
// configuration on its detail page. UI thread only.
#pragma once
#include <string>

struct HWND__;
typedef HWND__* HWND;

// Opens the window (or raises it); a non-empty id opens that plug-in's page.
void ZemMarketWindowOpen(const std::wstring& pluginId);
// The window while it exists, else null.
HWND ZemMarketWindowHandle();
// The id of the plug-in whose detail page shows (empty on the list page).
std::wstring ZemMarketDetailPluginId();
// The manager exists, is visible and works for that search window.
bool ZemMarketWindowShownFor(HWND searchWindow);
// The list is rebuilt at the next paint (after a plug-in changed).
void ZemMarketRefresh();
// The window's DPI from the system's per-window function; 0 when unknown.
int ZemGetDpiForWindow(HWND hwnd);
// The rescan: the whole start when the plug-ins never started, else the
// folder scanned again, enabled plug-ins loaded, and the program told.
void ZemPluginsRescan();
