// ZEM_DEBUG_DROP=<group>|<path>|<path>...: once the index is in and the main
// window's search has finished, the window's own drop target gets the files
// as a data object at the header of that plug-in sidebar group (DragEnter,
// DragOver, Drop), as a drag from the desktop would deliver them. Wine's
// drag loop cannot be driven without a real mouse button; end-to-end tests
// use this instead.
#include "app/links/file_drag.h"
#include "app/pluginhost/host_windows.h"
#include "app/core/bridge/bridge.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"
#include "app/views/frame/frame_state.h"

namespace {

bool g_done = false;

// The centre of the group's header in client pixels; false while the
// sidebar has not laid it out.
bool HeaderCentre(ZemSearchWindow* w, int group, POINT* at) {
  const ZemFrameState* f = ZemFrameOf(w);
  if (!f) return false;
  for (const ZemSidebarHeaderRect& h : f->sidebarHeaders) {
    if (h.group != group || h.rect.right <= h.rect.left) continue;
    at->x = static_cast<LONG>((h.rect.left + h.rect.right) / 2);
    at->y = static_cast<LONG>((h.rect.top + h.rect.bottom) / 2);
    return true;
  }
  return false;
}

}  // namespace

void ZemPluginDebugDropMaybe(HWND hwnd) {
  if (g_done) return;
  static const std::string value = ZemDebugValue("ZEM_DEBUG_DROP");
  if (value.empty()) {
    g_done = true;
    return;
  }
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  if (!w || !w->isMain || !ZemIndexReady().load()) return;
  std::vector<std::wstring> parts;
  std::wstring text = ZemUtf8ToWide(value);
  for (size_t start = 0;;) {
    const size_t bar = text.find(L'|', start);
    parts.push_back(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
    if (bar == std::wstring::npos) break;
    start = bar + 1;
  }
  const int group = _wtoi(parts[0].c_str());
  POINT at{};
  if (!HeaderCentre(w, group, &at)) return;  // the next search-done tries again
  g_done = true;
  parts.erase(parts.begin());
  IDropTarget* target = ZemDropTargetCreate(hwnd);
  IDataObject* data = ZemFileDataObjectCreate(parts);
  POINT screen = at;
  ClientToScreen(hwnd, &screen);
  const POINTL pt{screen.x, screen.y};
  DWORD over = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, dropped = over;
  if (target && data) {
    target->DragEnter(data, MK_LBUTTON, pt, &over);
    over = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    target->DragOver(MK_LBUTTON, pt, &over);
    target->Drop(data, 0, pt, &dropped);
  }
  ZemDebugLog("debug-drop group=%d at=%ld,%ld over=%lu dropped=%lu", group, at.x, at.y, over, dropped);
  if (data) data->Release();
  if (target) target->Release();
}
