// Event delivery: the targets are collected under the shared registry lock
// (active plug-ins whose mask holds the event), then called without it.
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/registry_internal.h"

void ZemPluginSendEvent(int32_t event, uint64_t a1, uint64_t a2) {
  std::vector<ZemPluginEventTarget> targets;
  ZemPluginEventTargets(event, &targets);
  for (const ZemPluginEventTarget& t : targets) t.fn(t.handle, event, a1, a2);
}

void ZemPluginWindowEvent(int32_t event, HWND window, const void* result) {
  // The drop first: a plug-in pushing its groups on the event clears the
  // laid-out headers until the next paint.
  if (event == ZEM_EVENT_SEARCH_DONE && window) ZemPluginDebugDropMaybe(window);
  ZemPluginSendEvent(event, window ? ZemWindowTokenOf(window) : 0,
                     static_cast<uint64_t>(reinterpret_cast<uintptr_t>(result)));
}

void ZemPluginNotifyListChanged() { ZemPluginSendEvent(ZEM_EVENT_PLUGINS_CHANGED, 0, 0); }

void ZemPluginPanelEvent(uint64_t token, int32_t type, uint64_t surface, int32_t width, int32_t height, float scale,
                         int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  ZemSearchWindow* w = ZemWindowFromToken(token);
  ZemPanelState* p = w ? ZemPanelStateOf(w) : nullptr;
  if (!p || !p->panelOpen || p->panelPluginId.empty()) return;
  ZemPluginHandle* handle = nullptr;
  ZemPlugin_OnPanelEvent_Fn fn = nullptr;
  std::wstring id;
  ZemPluginRegistryLockShared();
  for (const ZemPluginRecord& r : ZemPluginRecordsUnlocked()) {
    if (r.id == p->panelPluginId && ZemPluginIsActive(r) && r.exports.OnPanelEvent && r.handle) {
      handle = r.handle;
      fn = r.exports.OnPanelEvent;
      id = r.id;
      break;
    }
  }
  ZemPluginRegistryUnlockShared();
  if (!fn) return;
  ZemPanelEvent e{};
  e.size = sizeof e;
  e.type = type;
  e.surface = surface;
  e.width = width;
  e.height = height;
  e.scale = scale;
  e.a1 = a1;
  e.a2 = a2;
  e.a3 = a3;
  e.a4 = a4;
  e.a5 = a5;
  static wchar_t marker[96];
  ZemPluginMarker(L"plugin-panel:", id, marker);
  fn(handle, token, &e);
  ZemSetActivityMarker(L"plugin-panel:done");
}
