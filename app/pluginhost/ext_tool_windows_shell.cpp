// The window extension functions' view of the settings window, the plug-in
// manager and the link layer's open-by-name.
#include "app/links/url_apply.h"
#include "app/pluginhost/ext_neighbours.h"
#include "app/settings/settings.h"
#include "app/settings/shell/state.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"

// The plug-in manager window.
void ZemMarketWindowOpen(const std::wstring& pluginId);
HWND ZemMarketWindowHandle();
std::wstring ZemMarketDetailPluginId();
void ZemMarketRefresh();

ZemSearchWindow* ZemExtOpenWindowByName(const std::wstring& name) {
  bool existed = false;
  return ZemOpenWindowByName(name, ZemSearchWindow::Cur(), &existed);
}

// ---- The settings window and the plug-in manager ----
bool ZemExtSettingsPage(const std::wstring& name, int32_t* page) {
  int id = -1;
  if (!ZemSettingsPageByName(name, &id)) return false;
  *page = id;
  return true;
}

std::vector<std::wstring> ZemExtSettingsPageNames() {
  std::vector<std::wstring> names;
  const std::wstring joined = ZemSettingsCategoryNames();
  size_t start = 0;
  while (start <= joined.size() && !joined.empty()) {
    const size_t slash = joined.find(L'/', start);
    names.push_back(joined.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start));
    if (slash == std::wstring::npos) break;
    start = slash + 1;
  }
  return names;
}

void ZemExtSettingsOpen(int32_t page) { ZemSettingsOpen(page); }
HWND ZemExtSettingsHwnd() { return ZemSettings().hwnd && IsWindow(ZemSettings().hwnd) ? ZemSettings().hwnd : nullptr; }
int32_t ZemExtSettingsCurrentPage() { return ZemSettings().pageId; }
void ZemExtSettingsClose() { DestroyWindow(ZemSettings().hwnd); }

void ZemExtMarketOpen(const std::wstring& pluginId) { ZemMarketWindowOpen(pluginId); }
void ZemExtMarketClose() { DestroyWindow(ZemMarketWindowHandle()); }
HWND ZemExtMarketHwnd() { return ZemMarketWindowHandle(); }
std::wstring ZemExtMarketDetailId() { return ZemMarketDetailPluginId(); }
void ZemExtMarketRefresh() { ZemMarketRefresh(); }
