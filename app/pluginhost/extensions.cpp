// Slot 32: the named extension functions, found by exact name. Names this
// host does not offer yet answer null, which a plug-in reads as "not
// offered" and degrades.
#include <cmath>
#include <cstring>

#include "app/pluginhost/config_store.h"
#include "app/pluginhost/extensions.h"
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

// The host's names in table order; the ones not offered yet hold null.
const Row kTable[45] = {
    {"settings.get", nullptr},        {"settings.set", nullptr},       {"settings.global.get", nullptr},
    {"settings.global.set", nullptr}, {"windows.enum", nullptr},       {"window.state", nullptr},
    {"window.cmd", nullptr},          {"window.create", nullptr},      {"window.ensure", nullptr},
    {"window.move", nullptr},         {"modes.list", nullptr},         {"modes.add", nullptr},
    {"modes.remove", nullptr},        {"modes.apply", nullptr},        {"plugins.list", nullptr},
    {"plugins.state", nullptr},       {"msg.send", nullptr},           {"msg.broadcast", nullptr},
    {"skins.list", nullptr},          {"window.selection", nullptr},   {"langs.list", nullptr},
    {"window.result", nullptr},       {"drag.lastPaths", nullptr},
    {"config.get", reinterpret_cast<void*>(&ConfigGet)},
    {"config.set", reinterpret_cast<void*>(&ConfigSet)},
    {"sidebar.set", nullptr},         {"hosted.folders", nullptr},     {"hosted.toggle", nullptr},
    {"hosted.chain", nullptr},        {"ui.input", nullptr},           {"url.run", nullptr},
    {"window.capture", nullptr},      {"window.select", nullptr},      {"clipboard.files", nullptr},
    {"search.chainSet", nullptr},     {"settings.window", nullptr},    {"settings.capture", nullptr},
    {"window.snippet", nullptr},      {"ui.confirm", nullptr},         {"nl.sentence", nullptr},
    {"plugins.setEnable", nullptr},   {"plugins.config", nullptr},     {"plugins.configSet", nullptr},
    {"market.window", nullptr},       {"market.capture", nullptr},
};

}  // namespace

void* ZemHostGetExtensionApi(ZemPluginHandle* h, const char* name) {
  if (!h || !name) return nullptr;
  for (const Row& row : kTable) {
    if (strcmp(row.name, name) == 0) return row.fn;
  }
  return nullptr;
}
