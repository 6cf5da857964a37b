// The plug-in host's view of the shell's window model.
#include <algorithm>
#include <string>

#include "app/config/config_model.h"
#include "app/pluginhost/host_windows.h"
#include "app/preview/plugins/answers.h"
#include "app/searchbox/modes/chains.h"
#include "app/core/bridge/bridge.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/windowing/placement.h"
#include "app/ui/skin/palette.h"
#include "zemlok.h"

// Forwards the plug-in host's window calls to the shell's search windows, and adds the reading of
// theme, search mode, file paths and preview answers. Slot and current-window calls pass straight
// on. Code that works in another window pairs ZemPluginSwitchCur with ZemPluginRestoreCur and
// hands back what the first returned. Handle and result lookups accept a null window; the notice,
// theme and search mode functions need a real one.
int ZemPluginWindowCount() { return ZemSearchWindow::Count(); }
ZemSearchWindow* ZemPluginWindowAt(int slot) { return ZemSearchWindow::At(slot); }
ZemSearchWindow* ZemPluginWindowMain() { return ZemSearchWindow::Main(); }
ZemSearchWindow* ZemPluginWindowCur() { return ZemSearchWindow::Cur(); }
ZemSearchWindow* ZemPluginWindowFromHwnd(HWND hwnd) { return ZemSearchWindow::FromHwnd(hwnd); }
uint64_t ZemPluginWindowGeneration(int slot) { return ZemWindowSlotGeneration(slot); }

// ---- The window slots ----

// The program's notice (app/ui/controls through the program's neighbours).
void ZemShowNotice(HWND hwnd, const std::wstring& text, int kind, float scale);

ZemSearchWindow* ZemPluginSwitchCur(ZemSearchWindow* window) { return ZemSwitchCur(window); }

void ZemPluginRestoreCur(ZemSearchWindow* saved) { ZemRestoreCur(saved); }

HWND ZemPluginWindowHwnd(ZemSearchWindow* window) { return window ? window->hwnd : nullptr; }

void ZemPluginRestoreWindow(HWND hwnd) {
  // Tested first because a minimised window still counts as visible. A window already on screen is
  // left alone.
  if (IsIconic(hwnd))
    ShowWindow(hwnd, SW_RESTORE);
  else if (!IsWindowVisible(hwnd))
    ShowWindow(hwnd, SW_SHOW);
}

void ZemPluginForceForeground(HWND hwnd) { ZemForceForeground(hwnd); }

void ZemPluginShowNotice(ZemSearchWindow* window, const std::wstring& text, int kind) {
  // The zoom is held to 5 to 20 tenths: a DPI scale of 1.5 with zoom 12 gives 1.8, and zoom 30
  // counts as 20.
  float scale = window->dpiScale * std::clamp<int32_t>(window->zoomTenths, 5, 20) / 10.0f;
  ZemShowNotice(window->hwnd, text, kind, scale);
}

void ZemPluginWindowTheme(ZemSearchWindow* window, ZemPluginTheme* out) {
  // The palette is shared by the program, so it is reloaded when it holds another skin's colours.
  // It then stays on this window's skin, and the generation counter records the change.
  if (window->skin != ZemLoadedSkinName) {
    ZemLoadSkin(window->skin, &ZemCurrentPalette);
    ZemLoadedSkinName = window->skin;
    ++ZemPaletteGeneration;
  }
  out->dpi = window->hwnd ? ZemGetDpi(window->hwnd) : 96;
  out->zoomTenths = window->zoomTenths;
  // The order is part of the answer: rgb[0] is the first background, rgb[6] the border.
  const int indices[7] = {kZemBg1, kZemBg2, kZemPanel, kZemText, kZemTextDim, kZemAccent, kZemBorder};
  for (int i = 0; i < 7; ++i) {
    const ZemColor& c = ZemCurrentPalette[indices[i]];
    out->rgb[i][0] = c.r;
    out->rgb[i][1] = c.g;
    out->rgb[i][2] = c.b;
  }
}

// ---- The search slots ----

int32_t ZemPluginWindowSearchMode(ZemSearchWindow* window) { return window->searchMode; }

void ZemPluginWindowSetSearchMode(ZemSearchWindow* window, int32_t mode) {
  window->searchMode = mode;
  // Modes from 3 up switch content search off; modes 0 to 2 leave it as it was.
  if (mode >= 3) window->contentSearch = false;
  ZemSaveConfig();
}

bool ZemPluginFilePath(uint32_t fileId, std::wstring* path) {
  zem_engine* engine = ZemEngine();
  if (!engine) return false;
  // A null answer becomes an empty path and false. Without an engine the path is not touched.
  const char* full = zem_db_GetPath(engine, static_cast<int>(fileId));
  *path = full ? ZemUtf8ToWide(full) : std::wstring();
  return !path->empty();
}

void* ZemPluginWindowResult(ZemSearchWindow* window) { return window ? window->result : nullptr; }

bool ZemPluginCapsuleTagOf(const std::wstring& text, ZemPluginTagTexts* out) {
  ZemCapsuleTag tag;
  if (!ZemCapsuleTagFromText(text, &tag)) return false;
  *out = {tag.dimName, tag.tagId, tag.pluginId, tag.value, tag.plainForm, tag.query, tag.chain};
  return true;
}

// ---- Preview answers: the preview pane's ----
bool ZemPreviewAnswerBitmap(int32_t request, int32_t width, int32_t height, const void* pixels, int32_t stride) {
  return ZemPluginAnswerPicture(request, width, height, pixels, stride);
}
bool ZemPreviewAnswerText(int32_t request, const char* utf8) { return ZemPluginAnswerText(request, utf8); }

// ---- Panels: the preview pane's (app/preview/plugins/panel_host.cpp) ----
