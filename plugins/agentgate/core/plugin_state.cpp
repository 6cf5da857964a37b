// The plug-in-wide state and the bodies of the exports: the host handle and
// table (kept even when Init fails), the engine handle, the extension
// functions found at Init, and the shared search result.
#include "plugins/agentgate/core/core.h"

namespace agentgate {
namespace {

ZemPluginHandle* g_handle = nullptr;
const ZemHostApi* g_api = nullptr;
zem_engine* g_engine = nullptr;
void* g_ext[static_cast<int>(Ext::kCount)] = {};
zem_result* g_shared = nullptr;

constexpr uint32_t kFullTable = 272;

const char* const kExtNames[] = {
    "window.select", "clipboard.files", "settings.get", "settings.set", "settings.global.get",
    "settings.global.set", "windows.enum", "window.state", "window.cmd", "window.create", "window.ensure",
    "window.move", "modes.list", "modes.add", "modes.remove", "modes.apply", "plugins.list", "plugins.state",
    "msg.send", "msg.broadcast", "skins.list", "langs.list", "window.result", "window.selection",
    "hosted.folders", "hosted.toggle", "hosted.chain", "url.run", "window.capture", "sidebar.set",
    "search.chainSet", "settings.window", "settings.capture", "window.snippet", "config.get", "config.set",
    "ui.confirm", "plugins.setEnable", "plugins.config", "plugins.configSet", "market.window",
    "market.capture", "chain.sentences"};
static_assert(sizeof(kExtNames) / sizeof(kExtNames[0]) == static_cast<size_t>(Ext::kCount));

}  // namespace

ZemPluginHandle* HostHandle() { return g_handle; }
const ZemHostApi* HostApi() { return g_api; }
zem_engine* Engine() { return g_engine; }
zem_result*& SharedResultSlot() { return g_shared; }

const char* ExtName(Ext e) { return kExtNames[static_cast<int>(e)]; }
void* ExtFn(Ext e) { return g_ext[static_cast<int>(e)]; }

void* FindExtension(const char* name) {
  if (!g_api || g_api->size < kFullTable || !g_api->GetExtensionApi) return nullptr;
  return g_api->GetExtensionApi(g_handle, name);
}

void ResolveHostApis() {
  for (int i = 0; i < static_cast<int>(Ext::kCount); ++i) g_ext[i] = FindExtension(kExtNames[i]);
}

int32_t PluginInit(ZemPluginHandle* handle, const ZemHostApi* api) {
  g_handle = handle;
  g_api = api;
  if (!api || api->size < kFullTable) return ZEM_PLUGIN_E_SYSTEM;
  g_engine = zem_GetDefaultEngine();
  if (!g_engine) return ZEM_PLUGIN_E_SYSTEM;
  ResolveHostApis();
  StartServer();
  ProtectStoredToken();
  return ZEM_PLUGIN_OK;
}

void PluginConfigChanged(const char* changedKeys) {
  if (!LoadSettings(true)) return;
  HostLog(1, std::string("agentgate: 配置已改动并重新读取 (") + (changedKeys ? changedKeys : "") +
                 "; 端口/令牌改动要禁用再启用本插件或重启程序才生效)");
}

// A stop serves sent messages while requests end; a second stop entered
// from one of them (a log-off's shutdown) returns at once and leaves the
// rest to the stop under way.
void PluginStop() {
  static bool stopping = false;
  if (stopping) return;
  struct Mark {
    Mark() { stopping = true; }
    ~Mark() { stopping = false; }
  } mark;
  StopServer();
  DropSharedResult();
}

void DropSharedResult() {
  if (g_shared && g_engine) zem_result_Destroy(g_shared);
  g_shared = nullptr;
}

}  // namespace agentgate
