// Event delivery: the targets are collected under the shared registry lock
// (active plug-ins whose mask holds the event), then called without it.
#include "app/pluginhost/registry_internal.h"

void ZemPluginSendEvent(int32_t event, uint64_t a1, uint64_t a2) {
  struct Target {
    ZemPluginHandle* handle;
    ZemPlugin_OnEvent_Fn fn;
  };
  std::vector<Target> targets;
  ZemPluginRegistryLockShared();
  for (const ZemPluginRecord& r : ZemPluginRecordsUnlocked()) {
    if (ZemPluginIsActive(r) && r.exports.OnEvent && (r.eventMask & static_cast<uint32_t>(event)) && r.handle)
      targets.push_back({r.handle, r.exports.OnEvent});
  }
  ZemPluginRegistryUnlockShared();
  for (const Target& t : targets) t.fn(t.handle, event, a1, a2);
}

void ZemPluginNotifyListChanged() { ZemPluginSendEvent(ZEM_EVENT_PLUGINS_CHANGED, 0, 0); }
