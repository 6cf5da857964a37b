// Slot 32: the named extension functions, found by exact name; any other
// name answers null, which a plug-in reads as "not offered" and degrades.
#include <cmath>
#include <cstring>

#include "app/pluginhost/config_store.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/extensions.h"
#include "app/pluginhost/ext_functions.h"
#include "app/pluginhost/neighbours.h"
#include "app/pluginhost/registry_internal.h"
#include "app/shell/program_utils.h"

namespace {

// The caller's registry index, read from its record on any thread.
int32_t CallerIndex(ZemPluginHandle* h, int32_t* index) {
  ZemPluginRecord* r = nullptr;
  if (int32_t c = ZemPluginCheckRecord(h, false, &r)) return c;
  *index = ZemPluginIndexById(r->id);
  return *index < 0 ? -5 : 0;
}

int32_t ConfigGet(ZemPluginHandle* h, char* buf, int32_t len) {
  int32_t index = -1;
  if (int32_t c = CallerIndex(h, &index)) return c;
  return ZemCopyOut(buf, len, ZemPluginConfigJson(index));
}

int32_t ConfigSet(ZemPluginHandle* h, const char* json) {
  int32_t index = -1;
  if (int32_t c = CallerIndex(h, &index)) return c;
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
    const int32_t entry = ZemPluginConfigEntryIndex(index, ZemUtf8ToWide(key));
    const ZemPluginConfigEntry* schema = entry < 0 ? nullptr : ZemPluginConfigEntryAt(index, entry);
    if (!schema) return -5;
    std::wstring normalised;
    if (!ZemPluginConfigCheckValue(*schema, text, &normalised, nullptr)) return -1;
    changes.push_back({entry, normalised});
  }
  if (changes.empty()) return -1;
  std::wstring error;
  return ZemPluginConfigWrite(index, changes, &error) ? 0 : -6;
}

struct Row {
  const char* name;
  void* fn;
};

// The host's names in table order.
const Row kTable[45] = {
    {"settings.get", reinterpret_cast<void*>(&ZemExtSettingsGet)},
    {"settings.set", reinterpret_cast<void*>(&ZemExtSettingsSet)},
    {"settings.global.get", reinterpret_cast<void*>(&ZemExtSettingsGlobalGet)},
    {"settings.global.set", reinterpret_cast<void*>(&ZemExtSettingsGlobalSet)},
    {"windows.enum", reinterpret_cast<void*>(&ZemExtWindowsEnum)},
    {"window.state", reinterpret_cast<void*>(&ZemExtWindowState)},
    {"window.cmd", reinterpret_cast<void*>(&ZemExtWindowCmd)},
    {"window.create", reinterpret_cast<void*>(&ZemExtWindowCreate)},
    {"window.ensure", reinterpret_cast<void*>(&ZemExtWindowEnsure)},
    {"window.move", reinterpret_cast<void*>(&ZemExtWindowMove)},
    {"modes.list", reinterpret_cast<void*>(&ZemExtModesList)},
    {"modes.add", reinterpret_cast<void*>(&ZemExtModesAdd)},
    {"modes.remove", reinterpret_cast<void*>(&ZemExtModesRemove)},
    {"modes.apply", reinterpret_cast<void*>(&ZemExtModesApply)},
    {"plugins.list", reinterpret_cast<void*>(&ZemExtPluginsList)},
    {"plugins.state", reinterpret_cast<void*>(&ZemExtPluginsState)},
    {"msg.send", reinterpret_cast<void*>(&ZemExtMsgSend)},
    {"msg.broadcast", reinterpret_cast<void*>(&ZemExtMsgBroadcast)},
    {"skins.list", reinterpret_cast<void*>(&ZemExtSkinsList)},
    {"window.selection", reinterpret_cast<void*>(&ZemExtWindowSelection)},
    {"langs.list", reinterpret_cast<void*>(&ZemExtLangsList)},
    {"window.result", reinterpret_cast<void*>(&ZemExtWindowResult)},
    {"drag.lastPaths", reinterpret_cast<void*>(&ZemExtDragLastPaths)},
    {"config.get", reinterpret_cast<void*>(&ConfigGet)},
    {"config.set", reinterpret_cast<void*>(&ConfigSet)},
    {"sidebar.set", reinterpret_cast<void*>(&ZemExtSidebarSet)},
    {"hosted.folders", reinterpret_cast<void*>(&ZemExtHostedFolders)},
    {"hosted.toggle", reinterpret_cast<void*>(&ZemExtHostedToggle)},
    {"hosted.chain", reinterpret_cast<void*>(&ZemExtHostedChain)},
    {"ui.input", reinterpret_cast<void*>(&ZemExtUiInput)},
    {"url.run", reinterpret_cast<void*>(&ZemExtUrlRun)},
    {"window.capture", reinterpret_cast<void*>(&ZemExtWindowCapture)},
    {"window.select", reinterpret_cast<void*>(&ZemExtWindowSelect)},
    {"clipboard.files", reinterpret_cast<void*>(&ZemExtClipboardFiles)},
    {"search.chainSet", reinterpret_cast<void*>(&ZemExtSearchChainSet)},
    {"settings.window", reinterpret_cast<void*>(&ZemExtSettingsWindow)},
    {"settings.capture", reinterpret_cast<void*>(&ZemExtSettingsCapture)},
    {"window.snippet", reinterpret_cast<void*>(&ZemExtWindowSnippet)},
    {"ui.confirm", reinterpret_cast<void*>(&ZemExtUiConfirm)},
    {"nl.sentence", reinterpret_cast<void*>(&ZemExtNlSentence)},
    {"plugins.setEnable", reinterpret_cast<void*>(&ZemExtPluginsSetEnable)},
    {"plugins.config", reinterpret_cast<void*>(&ZemExtPluginsConfig)},
    {"plugins.configSet", reinterpret_cast<void*>(&ZemExtPluginsConfigSet)},
    {"market.window", reinterpret_cast<void*>(&ZemExtMarketWindow)},
    {"market.capture", reinterpret_cast<void*>(&ZemExtMarketCapture)},
};

}  // namespace

void* ZemHostGetExtensionApi(ZemPluginHandle* h, const char* name) {
  if (!h || !name) return nullptr;
  for (const Row& row : kTable) {
    if (strcmp(row.name, name) == 0) return row.fn;
  }
  return nullptr;
}
