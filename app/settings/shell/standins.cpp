// Stand-ins for the entry points of app/settings/neighbours.h until their
// subsystems build them: the window model's current-window switch, zoom,
// per-window skin, tool window and repaint timer.
#include <algorithm>

#include "app/config/config_model.h"
#include "app/config/user_data.h"
#include "app/settings/neighbours.h"
#include "app/settings/shell/state.h"
#include "app/shell/program_utils.h"
#include "app/shell/win32.h"
#include "app/ui/skin/palette.h"

namespace {
int (*g_dpiSource)(HWND) = nullptr;
}  // namespace

ZemSearchWindow* ZemSwitchCur(ZemSearchWindow* window) {
  ZemSearchWindow* previous = ZemSearchWindow::Cur();
  ZemSearchWindow::SetCur(window);
  return previous;
}

void ZemRestoreCur(ZemSearchWindow* saved) {
  ZemSearchWindow::SetCur(saved && ZemSearchWindow::IsAlive(saved) ? saved : nullptr);
}

float ZemZoomFactor() {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? std::clamp(w->zoomTenths, 5, 20) / 10.0f : 1.0f;
}

void ZemSearchWindowApplySkin(ZemSearchWindow* window) {
  if (window) window->ApplySkin();
}

HWND ZemCreateToolWindow(const wchar_t* windowClass, const wchar_t* title, int width, int height) {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT around = area;
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (w && w->hwnd) GetWindowRect(w->hwnd, &around);
  int x = (around.left + around.right - width) / 2, y = (around.top + around.bottom - height) / 2;
  x = std::max<int>(area.left, std::min<int>(x, area.right - width));
  y = std::max<int>(area.top, std::min<int>(y, area.bottom - height));
  return CreateWindowExW(0, windowClass, title, WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

void __stdcall ZemRepaintTimerProc(HWND hwnd, unsigned, uintptr_t id, unsigned long) {
  KillTimer(hwnd, id);
  InvalidateRect(hwnd, nullptr, FALSE);
}

int ZemSettingsWindowDpi(HWND hwnd) { return g_dpiSource ? g_dpiSource(hwnd) : ZemGetDpi(hwnd); }
void ZemSetSettingsDpiSourceForTests(int (*source)(HWND hwnd)) { g_dpiSource = source; }


void ZemSetOpenLink(const wchar_t* target) {
  if (target) ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL);
}

// The plug-ins that subscribed hear of a window's new skin (the plug-in host).
void ZemPluginWindowEvent(int32_t event, HWND window, const void* result);

namespace {
int g_skinChanging = 0;  // UI thread
}  // namespace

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
  ZemPluginWindowEvent(16, window->hwnd, nullptr);
  --g_skinChanging;
}

void ZemSetLanguage(ZemSearchWindow* window, int language) {
  if (!window) return;
  window->language = language;
  ZemSaveConfig();
  if (window->hwnd) InvalidateRect(window->hwnd, nullptr, FALSE);
}
