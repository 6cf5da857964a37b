// Slot 32: the named extension functions, found by exact name; any other
// name answers null, which a plug-in reads as "not offered" and degrades.
#include <cmath>
#include <cstring>

#include "app/pluginhost/config_store.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/extensions.h"
#include "app/pluginhost/ext_functions.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/registry_internal.h"
#include "app/base/program_utils.h"

namespace {

// The caller's id, folder and schema, copied from its record under the
// registry's shared lock: config.get and config.set run on the plug-in's own
// threads while the UI thread may remove or insert a record, after which an
// index would name another plug-in (and hand out its secrets).
int32_t CallerRecord(ZemPluginHandle* h, ZemPluginRecord* out) {
  ZemPluginRecord* r = nullptr;
  if (int32_t c = ZemPluginCheckRecord(h, false, &r)) return c;
  ZemPluginRegistryLockShared();
  out->id = r->id;
  out->folder = r->folder;
  out->manifest.config = r->manifest.config;
  ZemPluginRegistryUnlockShared();
  return out->id.empty() ? -5 : 0;
}

int32_t ConfigGet(ZemPluginHandle* h, char* buf, int32_t len) {
  ZemPluginRecord self;
  if (int32_t c = CallerRecord(h, &self)) return c;
  // A file there that does not read (another program holds it) is not
  // answered with the defaults: the plug-in would run on values the user
  // did not choose.
  bool read = false;
  const std::string json = ZemPluginConfigJsonOf(self, &read);
  if (!read) return -6;
  return ZemCopyOut(buf, len, json);
}

int32_t ConfigSet(ZemPluginHandle* h, const char* json) {
  ZemPluginRecord self;
  if (int32_t c = CallerRecord(h, &self)) return c;
  picojson::value v;
  if (!json || !picojson::parse(v, json).empty() || !v.is<picojson::object>()) return -1;
  std::vector<ZemPluginConfigChange> changes;
  // picojson keeps members in ascending order of their UTF-8 keys.
  for (const auto& [key, value] : v.get<picojson::object>()) {
    std::wstring text;
    if (value.is<std::string>()) {
      text = ZemUtf8ToWide(value.get<std::string>());
    } else if (value.is<bool>()) {
      text = value.get<bool>() ? L"1" : L"0";
    } else if (value.is<int64_t>()) {
      text = std::to_wstring(value.get<int64_t>());
    } else if (value.is<double>()) {
      const double d = value.get<double>();
      if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15) return -1;
      text = std::to_wstring(static_cast<int64_t>(d));
    } else {
      continue;  // null, arrays and objects are not values
    }
    const std::wstring wide = ZemUtf8ToWide(key);
    int32_t entry = -1;
    for (size_t i = 0; i < self.manifest.config.size() && entry < 0; ++i)
      if (!wide.empty() && self.manifest.config[i].key == wide) entry = static_cast<int32_t>(i);
    if (entry < 0) return -5;
    const ZemPluginConfigEntry* schema = &self.manifest.config[entry];
    std::wstring normalised;
    if (!ZemPluginConfigCheckValue(*schema, text, &normalised, nullptr)) return -1;
    changes.push_back({entry, normalised});
  }
  if (changes.empty()) return -1;
  std::wstring error;
  return ZemPluginConfigWriteOf(self, changes, &error) ? 0 : -6;
}

struct Row {
  const char* name;
  void* fn;
};

// A row holds its function only through the SDK's type for the name: a host
// function whose signature drifts from the plug-ins' contract does not
// compile (no function-pointer conversion is implicit).
#define ZEM_EXT_ROW(name, type, fn) \
  { name, reinterpret_cast<void*>(static_cast<type>(&fn)) }

// The host's names in table order.
const Row kTable[46] = {
    ZEM_EXT_ROW("settings.get", ZemExt_SettingsGet_Fn, ZemExtSettingsGet),
    ZEM_EXT_ROW("settings.set", ZemExt_SettingsSet_Fn, ZemExtSettingsSet),
    ZEM_EXT_ROW("settings.global.get", ZemExt_SettingsGlobalGet_Fn, ZemExtSettingsGlobalGet),
    ZEM_EXT_ROW("settings.global.set", ZemExt_SettingsGlobalSet_Fn, ZemExtSettingsGlobalSet),
    ZEM_EXT_ROW("windows.enum", ZemExt_WindowsEnum_Fn, ZemExtWindowsEnum),
    ZEM_EXT_ROW("window.state", ZemExt_WindowState_Fn, ZemExtWindowState),
    ZEM_EXT_ROW("window.cmd", ZemExt_WindowCmd_Fn, ZemExtWindowCmd),
    ZEM_EXT_ROW("window.create", ZemExt_WindowCreate_Fn, ZemExtWindowCreate),
    ZEM_EXT_ROW("window.ensure", ZemExt_WindowEnsure_Fn, ZemExtWindowEnsure),
    ZEM_EXT_ROW("window.move", ZemExt_WindowMove_Fn, ZemExtWindowMove),
    ZEM_EXT_ROW("modes.list", ZemExt_ModesList_Fn, ZemExtModesList),
    ZEM_EXT_ROW("modes.add", ZemExt_ModesAdd_Fn, ZemExtModesAdd),
    ZEM_EXT_ROW("modes.remove", ZemExt_ModesRemove_Fn, ZemExtModesRemove),
    ZEM_EXT_ROW("modes.apply", ZemExt_ModesApply_Fn, ZemExtModesApply),
    ZEM_EXT_ROW("plugins.list", ZemExt_PluginsList_Fn, ZemExtPluginsList),
    ZEM_EXT_ROW("plugins.state", ZemExt_PluginsState_Fn, ZemExtPluginsState),
    ZEM_EXT_ROW("msg.send", ZemExt_MsgSend_Fn, ZemExtMsgSend),
    ZEM_EXT_ROW("msg.broadcast", ZemExt_MsgBroadcast_Fn, ZemExtMsgBroadcast),
    ZEM_EXT_ROW("skins.list", ZemExt_SkinsList_Fn, ZemExtSkinsList),
    ZEM_EXT_ROW("window.selection", ZemExt_WindowSelection_Fn, ZemExtWindowSelection),
    ZEM_EXT_ROW("langs.list", ZemExt_LangsList_Fn, ZemExtLangsList),
    ZEM_EXT_ROW("window.result", ZemExt_WindowResult_Fn, ZemExtWindowResult),
    ZEM_EXT_ROW("drag.lastPaths", ZemExt_DragLastPaths_Fn, ZemExtDragLastPaths),
    ZEM_EXT_ROW("config.get", ZemExt_ConfigGet_Fn, ConfigGet),
    ZEM_EXT_ROW("config.set", ZemExt_ConfigSet_Fn, ConfigSet),
    ZEM_EXT_ROW("sidebar.set", ZemExt_SidebarSet_Fn, ZemExtSidebarSet),
    ZEM_EXT_ROW("hosted.folders", ZemExt_HostedFolders_Fn, ZemExtHostedFolders),
    ZEM_EXT_ROW("hosted.toggle", ZemExt_HostedToggle_Fn, ZemExtHostedToggle),
    ZEM_EXT_ROW("hosted.chain", ZemExt_HostedChain_Fn, ZemExtHostedChain),
    ZEM_EXT_ROW("ui.input", ZemExt_UiInput_Fn, ZemExtUiInput),
    ZEM_EXT_ROW("url.run", ZemExt_UrlRun_Fn, ZemExtUrlRun),
    ZEM_EXT_ROW("window.capture", ZemExt_WindowCapture_Fn, ZemExtWindowCapture),
    ZEM_EXT_ROW("window.select", ZemExt_WindowSelect_Fn, ZemExtWindowSelect),
    ZEM_EXT_ROW("clipboard.files", ZemExt_ClipboardFiles_Fn, ZemExtClipboardFiles),
    ZEM_EXT_ROW("search.chainSet", ZemExt_SearchChainSet_Fn, ZemExtSearchChainSet),
    ZEM_EXT_ROW("settings.window", ZemExt_SettingsWindow_Fn, ZemExtSettingsWindow),
    ZEM_EXT_ROW("settings.capture", ZemExt_SettingsCapture_Fn, ZemExtSettingsCapture),
    ZEM_EXT_ROW("window.snippet", ZemExt_WindowSnippet_Fn, ZemExtWindowSnippet),
    ZEM_EXT_ROW("ui.confirm", ZemExt_UiConfirm_Fn, ZemExtUiConfirm),
    ZEM_EXT_ROW("nl.sentence", ZemExt_NlSentence_Fn, ZemExtNlSentence),
    ZEM_EXT_ROW("plugins.setEnable", ZemExt_PluginsSetEnable_Fn, ZemExtPluginsSetEnable),
    ZEM_EXT_ROW("plugins.config", ZemExt_PluginsConfig_Fn, ZemExtPluginsConfig),
    ZEM_EXT_ROW("plugins.configSet", ZemExt_PluginsConfigSet_Fn, ZemExtPluginsConfigSet),
    ZEM_EXT_ROW("market.window", ZemExt_MarketWindow_Fn, ZemExtMarketWindow),
    ZEM_EXT_ROW("market.capture", ZemExt_MarketCapture_Fn, ZemExtMarketCapture),
    ZEM_EXT_ROW("chain.sentences", ZemExt_ChainSentences_Fn, ZemExtChainSentences),
};

}  // namespace

void* ZemHostGetExtensionApi(ZemPluginHandle* h, const char* name) {
  if (!h || !name) return nullptr;
  for (const Row& row : kTable) {
    if (strcmp(row.name, name) == 0) return row.fn;
  }
  return nullptr;
}
