#include "app/windowing/appearance.h"

#include "app/config/config_model.h"
#include "app/searchbox/compile/submission.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "app/ui/skin/palette.h"
#include "app/windowing/placement.h"

namespace {
int g_skinChanging = 0;  // UI thread
}  // namespace

void ZemSearchWindowApplySkin(ZemSearchWindow* window) {
  if (window) window->ApplySkin();
}

bool ZemSkinChangeUnderWay() { return g_skinChanging > 0; }

// The window's own brushes are recoloured with it current: the painters take
// the background and panels from those brushes, not from the palette. A
// change asked for while one is being told to the plug-ins is dropped.
void ZemSetWindowSkin(ZemSearchWindow* window, const std::wstring& skin) {
  if (!window || skin.empty() || skin == window->skin || g_skinChanging) return;
  ++g_skinChanging;
  ZemSearchWindow* previous = ZemSwitchCur(window);
  window->skin = skin;
  ZemLoadSkin(skin, &ZemCurrentPalette);
  ZemLoadedSkinName = skin;
  ZemRebuildBrushes();
  ZemSaveConfig();
  if (window->hwnd) InvalidateRect(window->hwnd, nullptr, FALSE);
  ZemRestoreCur(previous);
  if (ZemWindowingRoutesInstalled().skinChanged) ZemWindowingRoutesInstalled().skinChanged(window->hwnd);
  --g_skinChanging;
}

void ZemSetLanguage(ZemSearchWindow* window, int language) {
  if (!window) return;
  ZemSetWindowLanguage(window, language);
  ZemSearchWindow::ForEach([](ZemSearchWindow* each) {
    ZemRelocaliseStatus(each);
    each->InvalidateStatusBar();
  });
}
