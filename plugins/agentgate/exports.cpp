// The plug-in's exports. Each catches everything: no exception reaches the host.
#include "plugins/agentgate/core/core.h"
#include "plugins/agentgate/http/http.h"
#include "plugins/agentgate/ops/ops.h"

namespace {

const ZemPluginAbiInfo kInfo = {ZEM_PLUGIN_ABI_VERSION, sizeof(ZemPluginAbiInfo), agentgate::kPluginId,
                                agentgate::kPluginVersion};

void StopQuietly() {
  try {
    agentgate::PluginStop();
  } catch (...) {
  }
}

}  // namespace

extern "C" {

__declspec(dllexport) const ZemPluginAbiInfo* ZemPlugin_GetInfo(void) { return &kInfo; }

__declspec(dllexport) int32_t ZemPlugin_Init(ZemPluginHandle* h, const ZemHostApi* api) {
  try {
    agentgate::SetRouter(&agentgate::Route);
    agentgate::InstallEngineOps();
    return agentgate::PluginInit(h, api);
  } catch (...) {
    StopQuietly();
    return ZEM_PLUGIN_E_SYSTEM;
  }
}

__declspec(dllexport) void ZemPlugin_OnConfigChanged(ZemPluginHandle*, const char* changedKeys) {
  try {
    agentgate::PluginConfigChanged(changedKeys);
  } catch (...) {
  }
}

__declspec(dllexport) void ZemPlugin_OnDisabled(ZemPluginHandle*) { StopQuietly(); }
__declspec(dllexport) void ZemPlugin_OnHostGone(ZemPluginHandle*) { StopQuietly(); }
__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle*) { StopQuietly(); }

}  // extern "C"
