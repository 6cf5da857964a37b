// Extension functions on search modes, the other plug-ins and messages:
// modes.list/add/remove/apply, plugins.list/state/setEnable/config/configSet,
// msg.send/broadcast. UI thread only.
#include <cmath>

#include "app/config/apply_settings.h"
#include "app/config/config_model.h"
#include "app/pluginhost/config_store.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/ext_neighbours.h"
#include "app/pluginhost/ext_common.h"
#include "app/pluginhost/ext_service_neighbours.h"
#include "app/pluginhost/extensions.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/registry_internal.h"
#include "app/base/program_utils.h"

namespace {

// The result carries its own quotation marks, so the callers put none around it.
std::string Q(const std::wstring& s) { return ZemJsonQuote(ZemWideToUtf8(s)); }
std::string Flag(bool b) { return b ? "true" : "false"; }

// Builds one element of the modes.list answer. source goes in as it stands and must already be a
// JSON value, quotes included; the other arguments are quoted here. templ is expected in UTF-8,
// unlike the wide strings.
std::string ModeJson(const std::wstring& id, const std::wstring& name, const std::wstring& description,
                     const std::wstring& kind, const std::string& templ, const std::string& source) {
  return "{\"标识\":" + Q(id) + ",\"名称\":" + Q(name) + ",\"简介\":" + Q(description) + ",\"类型\":" + Q(kind) +
         ",\"模板\":" + ZemJsonQuote(templ) + ",\"来源\":" + source + "}";
}

// The flat plug-in mode whose id is this one (active owners with the
// capability only).
bool FindPluginMode(const std::wstring& id, ZemPluginModeRef* ref, ZemPluginMode* mode) {
  std::wstring plugin;
  int number = 0;
  // An id that does not split into a plug-in and a number cannot belong to a plug-in mode, so the
  // search is not started.
  if (!ZemParsePluginModeId(id, &plugin, &number)) return false;
  for (int32_t flat = 0; ZemPluginModeAt(flat, ref); ++flat) {
    // Building the id again and comparing it with the one asked for refuses a different spelling
    // that happens to parse to the same plug-in and number.
    if (ref->mode == number && ZemPluginIdAt(ref->plugin) == plugin && ZemPluginModeGet(*ref, mode) &&
        ZemPluginModeId(plugin, number) == id)
      return true;
  }
  // ref and mode may have been written by entries that did not match, so a caller may use them
  // only after true.
  return false;
}

// A value of a configuration member as the store takes it; false for a
// fraction or a number out of the 64-bit range.
bool MemberText(const picojson::value& value, std::wstring* text) {
  // Null, arrays and objects must have been sorted out with Skipped before, since the last branch
  // takes whatever is left as a number. true becomes "1" and false "0".
  if (value.is<std::string>()) {
    *text = ZemUtf8ToWide(value.get<std::string>());
  } else if (value.is<bool>()) {
    *text = value.get<bool>() ? L"1" : L"0";
  } else if (value.is<int64_t>()) {
    *text = std::to_wstring(value.get<int64_t>());
  } else {
    const double d = value.get<double>();
    // The limit lies just under 2^63 (about 9.22e18), so the cast below cannot overflow. 1e3
    // passes and becomes "1000"; 2.5 is refused because its floor is 2.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.2e18) return false;
    *text = std::to_wstring(static_cast<int64_t>(d));
  }
  return true;
}

// Members of these kinds are passed over as if they were not there, rather than refused.
bool Skipped(const picojson::value& v) {
  return v.is<picojson::null>() || v.is<picojson::array>() || v.is<picojson::object>();
}

// Counted per owner over the modes present now, so removing one makes room for another.
constexpr size_t kMaxAddedModesPerPlugin = 64;
// Raised before use, so the first added mode gets 10001. It never goes down, so the id of a
// removed mode is not handed out again while the program runs.
int32_t g_modeNumber = 10000;

}  // namespace

// ---- Search modes ----

int32_t ZemExtModesList(ZemPluginHandle* h, uint64_t token, char* buf, int32_t len) {
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, &code);
  if (code) return code;
  const std::wstring window = ZemExtWindowName(w);
  std::string out = "[";
  // A length of 1 means that only the opening bracket is there, so the first item gets no comma.
  auto add = [&out](const std::string& item) { out += (out.size() > 1 ? "," : "") + item; };
  for (const ZemSearchMode& m : ZemSearchModes()) {
    // A private mode is listed only when the window asked about is its owner, compared by window
    // name.
    if (m.privateFlag && m.owner != window) continue;
    add(ModeJson(m.id, m.name, m.description, m.kind, ZemWideToUtf8(m.templ), "\"用户\""));
  }
  ZemPluginModeRef ref;
  ZemPluginMode mode;
  ZemPluginInfo info;
  for (int32_t flat = 0; ZemPluginModeAt(flat, &ref); ++flat) {
    // An entry whose mode or plug-in cannot be read is left out; the rest of the list is still
    // answered.
    if (!ZemPluginModeGet(ref, &mode) || !ZemPluginInfoAt(ref.plugin, &info)) continue;
    add(ModeJson(ZemPluginModeId(info.id, ref.mode), mode.name, mode.description, mode.kind, mode.templ, Q(L"插件:" + info.id)));
  }
  return ZemCopyOut(buf, len, out + "]");
}

// Adds a mode that belongs to the calling plug-in and answers its new id. The whole object is
// checked before anything is stored, so a refused call leaves the list and the counter unchanged.
// The window argument is not used.
int32_t ZemExtModesAdd(ZemPluginHandle* h, uint64_t, const char* json, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, ZEM_CAP_SEARCH_MODES)) return c;
  picojson::value v;
  if (!json || !picojson::parse(v, json).empty() || !v.is<picojson::object>()) return -1;
  ZemPluginMode mode;
  mode.kind = L"wildcard";
  bool named = false, templated = false;
  for (const auto& [key, value] : v.get<picojson::object>()) {
    if (Skipped(value)) continue;
    if (!value.is<std::string>()) return -1;
    const std::string& text = value.get<std::string>();
    const std::wstring wide = ZemUtf8ToWide(text);
    // Each branch joins the key with its limits, so a known key with a bad value falls through to
    // the refusal, just like an unknown key. Name and description are measured in UTF-16 units,
    // the template in UTF-8 bytes.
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
  // The name and the template are required; a null for either was skipped above and ends here. The
  // kind stays wildcard unless given.
  if (!named || !templated) return -1;
  ZemPluginRecord* r = nullptr;
  if (int32_t c = ZemPluginCheckRecord(h, true, &r)) return c;
  if (r->id.empty()) return -1;
  size_t owned = 0;
  // The comparison adds 1 for each mode of this owner and 0 for the others.
  for (const ZemAddedPluginMode& m : ZemAddedPluginModes()) owned += m.owner == r->id;
  if (owned >= kMaxAddedModesPerPlugin) return -4;
  const int32_t number = ++g_modeNumber;
  // For a plug-in with the id demo the first one is p:demo:10001.
  mode.id = L"p:" + r->id + L":" + std::to_wstring(number);
  ZemAddedPluginModes().push_back({r->id, number, mode});
  return ZemCopyOut(buf, len, "{\"标识\":" + Q(mode.id) + "}");
}

int32_t ZemExtModesRemove(ZemPluginHandle* h, const char* id) {
  ZemPluginRecord* r = nullptr;
  if (int32_t c = ZemPluginCheckRecord(h, true, &r)) return c;
  if (!id || !*id) return -1;
  const std::wstring wide = ZemUtf8ToWide(id);
  std::vector<ZemAddedPluginMode>& modes = ZemAddedPluginModes();
  for (size_t i = 0; i < modes.size(); ++i) {
    if (modes[i].mode.id != wide) continue;
    // The id exists but another plug-in added it: -2, as against -5 for an id that is not among
    // the added modes.
    if (modes[i].owner != r->id) return -2;
    modes.erase(modes.begin() + static_cast<std::ptrdiff_t>(i));
    // wide is a copy of its own, so it is still valid after the entry that held the same id has
    // been erased.
    ZemCapsulesDropMode(wide);
    return 0;
  }
  return -5;
}

int32_t ZemExtModesApply(ZemPluginHandle* h, uint64_t token, const char* id, const char* text) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!id || !*id) return -1;
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, &code);
  if (code) return code;
  // Lives until the function returns, so reading the box, inserting text and applying the mode all
  // happen within its scope.
  ZemExtCurrent current(w);
  const std::wstring wide = ZemUtf8ToWide(id);
  // The user's modes first, then the plug-ins'.
  std::wstring name, templ;
  bool found = false;
  for (const ZemSearchMode& m : ZemSearchModes()) {
    if (m.id == wide) {
      name = m.name;
      templ = m.templ;
      found = true;
      break;
    }
  }
  ZemPluginModeRef ref;
  ZemPluginMode mode;
  bool plugin = false;
  // Reached only when no user mode has the id, so a user's mode wins over a plug-in's with the
  // same one.
  if (!found && FindPluginMode(wide, &ref, &mode)) {
    name = mode.name;
    templ = ZemUtf8ToWide(mode.templ);
    found = plugin = true;
  }
  if (!found) return -5;
  const std::wstring box = ZemExtSearchText();
  // A null or empty text means the box's own: with "abc" in the box, an empty text gives "abc",
  // and the insertion further down is then skipped.
  const std::wstring used = text && *text ? ZemUtf8ToWide(text) : box;
  if (templ.empty()) {
    // Only its plug-in can run a mode without a template.
    if (!plugin) return -1;
    // A token of 0 is replaced by the current window's, so the plug-in is handed a token it can
    // name the window by.
    ZemPluginSearchMode(ref, token ? token : ZemCurrentWindowToken(), used);
    return 0;
  }
  // a capsule under edit (the box is its editor) is committed first
  if (!used.empty() && used != box) ZemSearchBoxInsert(used);
  // The mode is applied by its name, not by the id it was found with.
  ZemExtApplySearchMode(name);
  return 0;
}

// ---- The other plug-ins ----
namespace {
std::string InfoMembers(const ZemPluginInfo& i) {
  return "\"名称\":" + Q(i.name) + ",\"版本\":" + Q(i.version) + ",\"作者\":" + Q(i.author) + ",\"简介\":" +
         Q(i.summary) + ",\"类型\":" + (i.app ? "\"app\"" : "\"library\"");
}
}  // namespace

int32_t ZemExtPluginsList(ZemPluginHandle* h, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  std::string out = "[";
  ZemPluginInfo i;
  for (int32_t n = 0; ZemPluginInfoAt(n, &i); ++n) {
    // The brackets around the right-hand part make it a std::string first; the leading literal
    // could not be added to another literal.
    out += (n ? ",{" : "{") + ("\"标识\":" + Q(i.id) + "," + InfoMembers(i) + ",\"启用\":" + Flag(i.enabled) +
                              ",\"已加载\":" + Flag(i.loaded) + "}");
  }
  return ZemCopyOut(buf, len, out + "]");
}

int32_t ZemExtPluginsState(ZemPluginHandle* h, const char* id, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!id || !*id) return -1;
  ZemPluginInfo i;
  const int32_t index = ZemPluginIndexById(ZemUtf8ToWide(id));
  // An unknown plug-in is a normal answer here, not an error code as in plugins.config.
  if (index < 0 || !ZemPluginInfoAt(index, &i)) return ZemCopyOut(buf, len, "{\"存在\":false}");
  return ZemCopyOut(buf, len,
                    "{\"存在\":true,\"启用\":" + Flag(i.enabled) + ",\"已加载\":" + Flag(i.loaded) + "," +
                        InfoMembers(i) + "}");
}

int32_t ZemExtPluginsSetEnable(ZemPluginHandle* h, const char* id, int32_t enable, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!id || !*id) return -1;
  const std::wstring wide = ZemUtf8ToWide(id);
  ZemPluginInfo before;
  // Read before the switch, so the answer can name the plug-in even if its record cannot be read
  // afterwards.
  if (!ZemPluginInfoAt(ZemPluginIndexById(wide), &before)) return -5;
  std::wstring error;
  const bool ok = ZemPluginSetEnabled(wide, enable != 0, &error);
  if (ok) ZemExtMarketRefresh();
  ZemPluginInfo after;
  // Looked up by id again, as switching may have moved the record. The answer reports the state
  // found now rather than the one asked for, and a failed switch still comes back as JSON with ok
  // false, not as an error code.
  const bool read = ZemPluginInfoAt(ZemPluginIndexById(wide), &after);
  return ZemCopyOut(buf, len,
                    "{\"ok\":" + Flag(ok) + ",\"标识\":" + Q(before.id) + ",\"名称\":" + Q(before.name) +
                        ",\"启用\":" + Flag(read && after.enabled) + ",\"错误\":" + Q(ok ? std::wstring() : error) +
                        ",\"需重启生效\":" + Flag(read && after.dllChanged) + "}");
}

int32_t ZemExtPluginsConfig(ZemPluginHandle* h, const char* id, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!id || !*id) return -1;
  const int32_t index = ZemPluginIndexById(ZemUtf8ToWide(id));
  ZemPluginInfo info;
  if (index < 0 || !ZemPluginInfoAt(index, &info)) return -5;
  // The store's members (ascending keys); protected values never leave for
  // another plug-in.
  picojson::value stored;
  picojson::parse(stored, ZemPluginConfigJson(index));
  std::string object = "{";
  // Stored text that yields no object leaves the configuration in the answer empty.
  if (stored.is<picojson::object>()) {
    for (const auto& [key, value] : stored.get<picojson::object>()) {
      const ZemPluginConfigEntry* entry = ZemPluginConfigEntryAt(index, ZemPluginConfigEntryIndex(index, ZemUtf8ToWide(key)));
      // The key of a protected entry stays in the answer with an empty string as its value. A
      // stored value that is not a string is answered the same way.
      const bool secret = entry && entry->kind == kZemCfgSecret;
      object += (object.size() > 1 ? "," : "") + ZemJsonQuote(key) + ":" +
                ZemJsonQuote(secret || !value.is<std::string>() ? std::string() : value.get<std::string>());
    }
  }
  // The first closing brace ends the configuration object, the second the whole answer.
  return ZemCopyOut(buf, len, "{\"标识\":" + Q(info.id) + ",\"名称\":" + Q(info.name) + ",\"配置\":" + object + "}}");
}

// Checks every member before writing: with a good "a" and 2.5 for "b", the answer names "b" and
// "a" is not written either. Refusals that concern a member or the write come back as JSON with ok
// false; negative codes are left for a bad call.
int32_t ZemExtPluginsConfigSet(ZemPluginHandle* h, const char* id, const char* json, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!id || !*id) return -1;
  const int32_t index = ZemPluginIndexById(ZemUtf8ToWide(id));
  if (index < 0) return -5;
  picojson::value v;
  if (!json || !picojson::parse(v, json).empty() || !v.is<picojson::object>() ||
      v.get<picojson::object>().empty())
    return -1;
  auto refused = [&](const std::string& key, const std::string& reason) {
    return ZemCopyOut(buf, len,
                      "{\"ok\":false,\"错误键\":" + ZemJsonQuote(key) + ",\"原因\":" + ZemJsonQuote(reason) + "}");
  };
  std::vector<ZemPluginConfigChange> changes;
  std::vector<std::wstring> keys;
  // picojson hands an object's members out in ascending order of their keys.
  for (const auto& [key, value] : v.get<picojson::object>()) {
    if (Skipped(value)) continue;
    const std::wstring wkey = ZemUtf8ToWide(key);
    const int32_t entry = ZemPluginConfigEntryIndex(index, wkey);
    const ZemPluginConfigEntry* schema = entry < 0 ? nullptr : ZemPluginConfigEntryAt(index, entry);
    if (!schema) return refused(key, "配置项不存在 (键名以目标插件清单为准, 先 plugins.config 现取)");
    std::wstring text, normalised, error;
    if (!MemberText(value, &text)) return refused(key, "值类型不对 (只收字符串/布尔/整数)");
    if (!ZemPluginConfigCheckValue(*schema, text, &normalised, &error)) return refused(key, ZemWideToUtf8(error));
    changes.push_back({entry, normalised});
    keys.push_back(wkey);
  }
  // Nothing but skipped members, for example a lone null, counts as a bad call.
  if (changes.empty()) return -1;
  std::wstring error;
  if (!ZemPluginConfigWrite(index, changes, &error))
    return ZemCopyOut(buf, len, "{\"ok\":false,\"原因\":" + Q(error) + "}");
  // Told only after the write has succeeded. keys holds the accepted names in the same order as
  // changes.
  ZemPluginConfigNotify(index, keys);
  ZemExtMarketRefresh();
  std::string written;
  for (const std::wstring& k : keys) written += (written.empty() ? "" : ",") + Q(k);
  return ZemCopyOut(buf, len, "{\"ok\":true,\"已写\":[" + written + "]}");
}

// ---- Messages ----
int32_t ZemExtMsgSend(ZemPluginHandle* h, const char* target, const char* payload, char* reply, int32_t size) {
  // Only the handle is checked here; target, payload and the reply buffer are passed on as they
  // came, null included.
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  return ZemPluginSendMessage(h, target, payload, reply, size);
}

int32_t ZemExtMsgBroadcast(ZemPluginHandle* h, const char* payload) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  return ZemPluginBroadcast(h, payload);
}
