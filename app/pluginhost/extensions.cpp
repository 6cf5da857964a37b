// Slot 32: the named extension functions, found by exact name. Names this
// host does not offer yet answer null, which a plug-in reads as "not
// offered" and degrades.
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

// ---- Messages ----
int32_t MsgSend(ZemPluginHandle* h, const char* target, const char* payload, char* reply, int32_t size) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  return ZemPluginSendMessage(h, target, payload, reply, size);
}

int32_t MsgBroadcast(ZemPluginHandle* h, const char* payload) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  return ZemPluginBroadcast(h, payload);
}

// ---- The other plug-ins ----
std::string InfoMembers(const ZemPluginInfo& i) {
  auto q = [](const std::wstring& s) { return ZemJsonQuote(ZemWideToUtf8(s)); };
  return "\"名称\":" + q(i.name) + ",\"版本\":" + q(i.version) + ",\"作者\":" + q(i.author) + ",\"简介\":" +
         q(i.summary) + ",\"类型\":" + (i.app ? "\"app\"" : "\"library\"");
}

int32_t PluginsList(ZemPluginHandle* h, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  std::string out = "[";
  ZemPluginInfo i;
  for (int32_t n = 0; ZemPluginInfoAt(n, &i); ++n) {
    out += (n ? ",{" : "{") + ("\"标识\":" + ZemJsonQuote(ZemWideToUtf8(i.id)) + "," + InfoMembers(i) +
                              ",\"启用\":" + (i.enabled ? "true" : "false") + ",\"已加载\":" + (i.loaded ? "true" : "false") +
                              "}");
  }
  return ZemCopyOut(buf, len, out + "]");
}

int32_t PluginsState(ZemPluginHandle* h, const char* id, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!id || !*id) return -1;
  ZemPluginInfo i;
  const int32_t index = ZemPluginIndexById(ZemUtf8ToWide(id));
  if (index < 0 || !ZemPluginInfoAt(index, &i)) return ZemCopyOut(buf, len, "{\"存在\":false}");
  return ZemCopyOut(buf, len,
                    std::string("{\"存在\":true,\"启用\":") + (i.enabled ? "true" : "false") + ",\"已加载\":" +
                        (i.loaded ? "true" : "false") + "," + InfoMembers(i) + "}");
}

int32_t PluginsSetEnable(ZemPluginHandle* h, const char* id, int32_t enable, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!id || !*id) return -1;
  const std::wstring wide = ZemUtf8ToWide(id);
  ZemPluginInfo before;
  if (!ZemPluginInfoAt(ZemPluginIndexById(wide), &before)) return -5;
  std::wstring error;
  const bool ok = ZemPluginSetEnabled(wide, enable != 0, &error);
  ZemPluginInfo after;
  const bool read = ZemPluginInfoAt(ZemPluginIndexById(wide), &after);
  auto flag = [](bool b) { return b ? std::string("true") : std::string("false"); };
  return ZemCopyOut(buf, len,
                    "{\"ok\":" + flag(ok) + ",\"标识\":" + ZemJsonQuote(ZemWideToUtf8(before.id)) + ",\"名称\":" +
                        ZemJsonQuote(ZemWideToUtf8(before.name)) + ",\"启用\":" + flag(read && after.enabled) +
                        ",\"错误\":" + ZemJsonQuote(ok ? std::string() : ZemWideToUtf8(error)) +
                        ",\"需重启生效\":" + flag(read && after.dllChanged) + "}");
}

// ---- Run-time search modes ----
constexpr size_t kMaxAddedModesPerPlugin = 64;
int32_t g_modeNumber = 10000;

int32_t ModesAdd(ZemPluginHandle* h, uint64_t, const char* json, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, ZEM_CAP_SEARCH_MODES)) return c;
  picojson::value v;
  if (!json || !picojson::parse(v, json).empty() || !v.is<picojson::object>()) return -1;
  ZemPluginMode mode;
  mode.kind = L"wildcard";
  bool named = false, templated = false;
  for (const auto& [key, value] : v.get<picojson::object>()) {
    if (value.is<picojson::null>() || value.is<picojson::array>() || value.is<picojson::object>()) continue;
    if (!value.is<std::string>()) return -1;
    const std::string& text = value.get<std::string>();
    const std::wstring wide = ZemUtf8ToWide(text);
    if (key == "名称" && !wide.empty() && wide.size() <= 64) {
      mode.name = wide;
      named = true;
    } else if (key == "简介" && wide.size() <= 256) {
      mode.description = wide;
    } else if (key == "类型" && (text == "wildcard" || text == "regex" || text == "sql" || text == "lua")) {
      mode.kind = wide;
    } else if (key == "模板" && !text.empty() && text.size() <= 2048) {
      mode.templ = text;
      templated = true;
    } else {
      return -1;
    }
  }
  if (!named || !templated) return -1;
  ZemPluginRecord* r = nullptr;
  if (int32_t c = ZemPluginCheckRecord(h, true, &r)) return c;
  if (r->id.empty()) return -1;
  size_t owned = 0;
  for (const ZemAddedPluginMode& m : ZemAddedPluginModes()) owned += m.owner == r->id;
  if (owned >= kMaxAddedModesPerPlugin) return -4;
  const int32_t number = ++g_modeNumber;
  mode.id = L"p:" + r->id + L":" + std::to_wstring(number);
  ZemAddedPluginModes().push_back({r->id, number, mode});
  return ZemCopyOut(buf, len, "{\"标识\":" + ZemJsonQuote(ZemWideToUtf8(mode.id)) + "}");
}

int32_t ModesRemove(ZemPluginHandle* h, const char* id) {
  ZemPluginRecord* r = nullptr;
  if (int32_t c = ZemPluginCheckRecord(h, true, &r)) return c;
  if (!id || !*id) return -1;
  const std::wstring wide = ZemUtf8ToWide(id);
  std::vector<ZemAddedPluginMode>& modes = ZemAddedPluginModes();
  for (size_t i = 0; i < modes.size(); ++i) {
    if (modes[i].mode.id != wide) continue;
    if (modes[i].owner != r->id) return -2;
    modes.erase(modes.begin() + static_cast<std::ptrdiff_t>(i));
    ZemCapsulesDropMode(wide);
    return 0;
  }
  return -5;
}

// ---- Dynamic sidebar groups ----
// The whole text is refused at the first element the manifest reader would
// only skip: a non-object group, "项" that is not an array of objects with a
// non-empty "标题".
bool SidebarTextOk(const picojson::value& v) {
  if (!v.is<picojson::array>()) return false;
  for (const picojson::value& g : v.get<picojson::array>()) {
    if (!g.is<picojson::object>()) return false;
    auto items = g.get<picojson::object>().find("项");
    if (items == g.get<picojson::object>().end()) continue;
    if (!items->second.is<picojson::array>()) return false;
    for (const picojson::value& i : items->second.get<picojson::array>()) {
      if (!i.is<picojson::object>()) return false;
      auto title = i.get<picojson::object>().find("标题");
      if (title == i.get<picojson::object>().end() || !title->second.is<std::string>() ||
          title->second.get<std::string>().empty())
        return false;
    }
  }
  return true;
}

int32_t SidebarSet(ZemPluginHandle* h, const char* json) {
  ZemPluginRecord* caller = nullptr;
  if (int32_t c = ZemPluginCheck(h, ZEM_CAP_SIDEBAR)) return c;
  if (int32_t c = ZemPluginCheckRecord(h, true, &caller)) return c;
  picojson::value v;
  if (!json || !*json || !picojson::parse(v, json).empty() || !SidebarTextOk(v)) return -1;
  std::vector<ZemSidebarGroup> groups;
  ZemSidebarGroupsRead(v, &groups);
  ZemPluginRecord* r = ZemPluginAt(ZemPluginIndexById(caller->id));
  if (!r) return -4;
  ZemSidebarIconFilesResolve(r->folder, &groups);
  r->runtimeGroups = std::move(groups);
  r->runtimeGroupsSet = true;
  ZemSidebarResetAll();
  return 0;
}

struct Row {
  const char* name;
  void* fn;
};

// The host's names in table order; the ones not offered yet hold null.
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
    {"modes.list", nullptr},
    {"modes.add", reinterpret_cast<void*>(&ModesAdd)},
    {"modes.remove", reinterpret_cast<void*>(&ModesRemove)},
    {"modes.apply", nullptr},
    {"plugins.list", reinterpret_cast<void*>(&PluginsList)},
    {"plugins.state", reinterpret_cast<void*>(&PluginsState)},
    {"msg.send", reinterpret_cast<void*>(&MsgSend)},
    {"msg.broadcast", reinterpret_cast<void*>(&MsgBroadcast)},
    {"skins.list", nullptr},
    {"window.selection", nullptr},
    {"langs.list", nullptr},
    {"window.result", nullptr},
    {"drag.lastPaths", nullptr},
    {"config.get", reinterpret_cast<void*>(&ConfigGet)},
    {"config.set", reinterpret_cast<void*>(&ConfigSet)},
    {"sidebar.set", reinterpret_cast<void*>(&SidebarSet)},
    {"hosted.folders", nullptr},
    {"hosted.toggle", nullptr},
    {"hosted.chain", nullptr},
    {"ui.input", nullptr},
    {"url.run", nullptr},
    {"window.capture", nullptr},
    {"window.select", reinterpret_cast<void*>(&ZemExtWindowSelect)},
    {"clipboard.files", reinterpret_cast<void*>(&ZemExtClipboardFiles)},
    {"search.chainSet", reinterpret_cast<void*>(&ZemExtSearchChainSet)},
    {"settings.window", reinterpret_cast<void*>(&ZemExtSettingsWindow)},
    {"settings.capture", reinterpret_cast<void*>(&ZemExtSettingsCapture)},
    {"window.snippet", reinterpret_cast<void*>(&ZemExtWindowSnippet)},
    {"ui.confirm", nullptr},
    {"nl.sentence", reinterpret_cast<void*>(&ZemExtNlSentence)},
    {"plugins.setEnable", reinterpret_cast<void*>(&PluginsSetEnable)},
    {"plugins.config", nullptr},
    {"plugins.configSet", nullptr},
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
