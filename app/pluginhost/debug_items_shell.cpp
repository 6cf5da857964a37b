// The debug log's sidebar item rectangles (beside ZEM_DEBUG_DROP): drivers
// click a plug-in's sidebar item where a user would.
#include <cstdio>
#include <map>

#include "app/pluginhost/contrib.h"
#include "app/shell/model/search_window.h"
#include "app/shell/program_utils.h"
#include "app/shell/start/debug_switches.h"
#include "app/views/frame/frame_state.h"

namespace {
// The rectangle last logged per item id.
std::map<std::wstring, std::string>& LoggedItems() {
  static std::map<std::wstring, std::string> items;
  return items;
}
}  // namespace

void ZemPluginDebugSidebarItems(HWND hwnd) {
  if (!ZemDebugLogEnabled()) return;
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  const ZemFrameState* f = w && w->isMain ? ZemFrameOf(w) : nullptr;
  if (!f) return;
  for (const ZemSidebarRowRect& row : f->sidebarRows) {
    const ZemSidebarGroup* g = nullptr;
    if (!ZemPluginSidebarGroupAt(row.group, nullptr, &g) || !g || row.item < 0 ||
        row.item >= static_cast<int32_t>(g->items.size()))
      continue;
    const std::wstring& id = g->items[static_cast<size_t>(row.item)].id;
    char rect[96];
    snprintf(rect, sizeof rect, "%d,%d,%d,%d", static_cast<int>(row.rect.left), static_cast<int>(row.rect.top),
             static_cast<int>(row.rect.right), static_cast<int>(row.rect.bottom));
    std::string& logged = LoggedItems()[id];
    if (logged == rect) continue;
    logged = rect;
    ZemDebugLog("sidebar-item %s %s", ZemWideToUtf8(id).c_str(), rect);
  }
}

