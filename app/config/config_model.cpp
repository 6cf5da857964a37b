// The configuration model's state, its small lookups and the column-layout
// merge. Loading and saving the document are in config_load_save.cpp.
#include "app/config/config_model.h"

#include <algorithm>

#include "app/config/apply_settings.h"
#include "app/config/config_host.h"
#include "app/config/settings_files.h"
#include "app/config/user_data.h"
#include "app/base/program_utils.h"

namespace {

ZemGlobalSettings g_globals;
ZemRebuildMemory g_rebuild;
std::vector<ZemSearchMode> g_modes;
std::map<std::wstring, std::vector<ZemCapsuleHistoryEntry>> g_capsuleHistory;
std::map<std::wstring, ZemDimSettingsRow> g_dimSettings;
std::vector<ZemWindowProfile> g_profiles;

struct PluginSwitch {
  std::wstring id;
  bool enabled = false;
};
std::vector<PluginSwitch> g_pluginSwitches;
std::vector<std::wstring> g_statusBarOrder;
std::vector<std::wstring> g_sidebarOrder;
std::vector<std::wstring> g_sidebarCollapsed;
std::vector<std::wstring> g_managerCollapsed;

const wchar_t* const kViewNames[] = {L"dense", L"list", L"details", L"medium", L"large"};
const wchar_t* const kModeNames[] = {L"wildcard", L"regex", L"sql", L"lua", L"lua-exec"};

std::vector<std::wstring> NonEmpty(const std::vector<std::wstring>& keys) {
  std::vector<std::wstring> out;
  for (const std::wstring& k : keys) {
    if (!k.empty()) out.push_back(k);
  }
  return out;
}

ZemColumnDef Column(const wchar_t* title, int width, const char* field, float stretch,
                    bool shown, bool fixed = false) {
  ZemColumnDef c;
  c.titleKey = title;
  c.width = width;
  c.fieldKey = field;
  c.stretch = stretch > 0;
  c.stretchWeight = stretch;
  c.shown = shown;
  c.fixed = fixed;
  return c;
}

ZemColumnLayout Layout(std::initializer_list<ZemColumnDef> defs) {
  ZemColumnLayout layout;
  for (const ZemColumnDef& d : defs) layout.columns[layout.count++] = d;
  return layout;
}

}  // namespace

ZemColumnLayout ZemBuiltinListColumns() {
  return Layout({
      Column(L"列.统计结果", 150, "统计结果", 0, false, true),
      Column(L"名称", 120, "文件名", 1.2f, true),
      Column(L"列.别名", 140, "别名", 0, true),
      Column(L"列.文件夹", 130, "文件夹", 1.3f, true),
      Column(L"列.评分", 60, "文件评分", 0, true),
      Column(L"列.大小", 100, "文件大小", 0, true),
      Column(L"列.修改时间", 140, "修改时间", 0, true),
      Column(L"列.创建时间", 140, "创建时间", 0, false),
      Column(L"列.访问时间", 140, "访问时间", 0, false),
      Column(L"列.文件属性", 100, "文件属性", 0, false),
  });
}

ZemColumnLayout ZemBuiltinDetailsColumns() {
  return Layout({
      Column(L"列.统计结果", 150, "统计结果", 0, false, true),
      Column(L"列.名称", 100, "文件名", 1.0f, true),
      Column(L"列.别名", 140, "别名", 0, true),
      Column(L"列.评分", 60, "文件评分", 0, true),
      Column(L"列.大小", 110, "文件大小", 0, true),
      Column(L"列.修改时间", 150, "修改时间", 0, true),
      Column(L"列.创建时间", 150, "创建时间", 0, false),
      Column(L"列.访问时间", 150, "访问时间", 0, false),
      Column(L"列.文件属性", 110, "文件属性", 0, false),
  });
}

ZemWindowState::ZemWindowState() {
  detailsColumns = ZemBuiltinDetailsColumns();
  listColumns = ZemBuiltinListColumns();
}

ZemGlobalSettings& ZemGlobals() { return g_globals; }
ZemRebuildMemory& ZemRebuildMemoryState() { return g_rebuild; }
std::vector<ZemSearchMode>& ZemSearchModes() { return g_modes; }
std::map<std::wstring, std::vector<ZemCapsuleHistoryEntry>>& ZemCapsuleHistory() {
  return g_capsuleHistory;
}
std::map<std::wstring, ZemDimSettingsRow>& ZemDimSettings() { return g_dimSettings; }

void ZemPluginSwitchSet(const std::wstring& id, bool enabled) {
  if (id.empty()) return;
  for (PluginSwitch& s : g_pluginSwitches) {
    if (s.id == id) {
      s.enabled = enabled;
      return;
    }
  }
  g_pluginSwitches.push_back({id, enabled});
}

void ZemPluginSwitchRemove(const std::wstring& id) {
  g_pluginSwitches.erase(std::remove_if(g_pluginSwitches.begin(), g_pluginSwitches.end(),
                                        [&](const PluginSwitch& s) { return s.id == id; }),
                         g_pluginSwitches.end());
}

int ZemPluginSwitchCount() { return static_cast<int>(g_pluginSwitches.size()); }

bool ZemPluginSwitchAt(int index, std::wstring* id, bool* enabled) {
  if (index < 0 || index >= ZemPluginSwitchCount()) return false;
  *id = g_pluginSwitches[index].id;
  *enabled = g_pluginSwitches[index].enabled;
  return true;
}

void ZemStatusBarOrderParse(const std::wstring& text) {
  g_statusBarOrder.clear();
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(L',', start);
    std::wstring part = text.substr(start, comma == std::wstring::npos ? comma : comma - start);
    if (!part.empty()) g_statusBarOrder.push_back(part);
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
}

std::wstring ZemStatusBarOrderText() {
  std::wstring out;
  for (const std::wstring& id : g_statusBarOrder) {
    if (!out.empty()) out += L',';
    out += id;
  }
  return out;
}

void ZemSidebarOrderSet(const std::vector<std::wstring>& keys) { g_sidebarOrder = NonEmpty(keys); }
std::vector<std::wstring> ZemSidebarOrderGet() { return g_sidebarOrder; }
void ZemSidebarCollapsedSet(const std::vector<std::wstring>& keys) {
  g_sidebarCollapsed = NonEmpty(keys);
}
std::vector<std::wstring> ZemSidebarCollapsedGet() { return g_sidebarCollapsed; }
void ZemManagerCollapsedSet(const std::vector<std::wstring>& keys) {
  g_managerCollapsed = NonEmpty(keys);
}
std::vector<std::wstring> ZemManagerCollapsedGet() { return g_managerCollapsed; }

int ZemConfigDrawingEngine() { return g_globals.useGdiPlus ? 1 : 0; }
void ZemConfigSetDrawingEngine(int engine) { g_globals.useGdiPlus = engine == 1; }

bool ZemConfigMainRect(int* left, int* top, int* width, int* height, int* dpi) {
  const ZemWindowProfile* p = ZemProfileAt(0);
  if (!p || !p->hasRect) return false;
  *left = p->rectX;
  *top = p->rectY;
  *width = p->rectWidth;
  *height = p->rectHeight;
  *dpi = p->rectDpi;
  return true;
}

int ZemProfileCount() { return static_cast<int>(g_profiles.size()); }

ZemWindowProfile* ZemProfileAt(int index) {
  return index >= 0 && index < ZemProfileCount() ? &g_profiles[index] : nullptr;
}

int ZemProfileAdd(const wchar_t* name) {
  g_profiles.emplace_back();
  g_profiles.back().windowName = name ? name : L"";
  return ZemProfileCount() - 1;
}

void ZemProfileErase(int index) {
  if (index >= 0 && index < ZemProfileCount()) g_profiles.erase(g_profiles.begin() + index);
}

// Kept beside the profile list: the window model reaches them without the
// configuration file's reader and writer.
std::string ZemScopeToJson(const std::vector<ZemScopeEntry>& scope) {
  if (scope.empty()) return {};
  picojson::array list;
  for (const ZemScopeEntry& s : scope) {
    picojson::object o;
    o["路径"] = ZemJsonText(s.path);
    o["递归子目录"] = picojson::value(s.recursive);
    list.emplace_back(std::move(o));
  }
  picojson::object root;
  root["搜索范围"] = picojson::value(std::move(list));
  return picojson::value(std::move(root)).serialize();
}

void ZemApplySearchScope(ZemWindowState* w) {
  if (!w) return;
  w->scopeJson = w->scopeEnabled ? ZemScopeToJson(w->scopeList) : std::string();
}

int ZemRemoveWindowModes(const std::wstring& windowName) {
  std::vector<ZemSearchMode>& modes = ZemSearchModes();
  size_t before = modes.size();
  modes.erase(std::remove_if(modes.begin(), modes.end(),
                             [&](const ZemSearchMode& m) {
                               return m.privateFlag == 1 && m.owner == windowName;
                             }),
              modes.end());
  return static_cast<int>(before - modes.size());
}

void ZemLoadWindowProfile(ZemWindowState* w) {
  if (!w || w->isMain) return;
  const ZemWindowProfile* p = ZemProfileAt(w->profileIndex);
  if (p && p->detailsColumns.count > 0 && p->listColumns.count > 0) {
    static_cast<ZemWindowSettings&>(*w) = *p;
    w->quickLaunch = p->quickLaunch;
    w->previewVolume = static_cast<float>(p->previewVolume) / 100.0f;
    if (!p->windowName.empty()) w->name = p->windowName;
  } else if (ZemWindowState* main = ZemHost().MainWindow(); main && main != w) {
    static_cast<ZemWindowSettings&>(*w) = *main;
    w->quickLaunch = main->quickLaunch;
    w->previewVolume = main->previewVolume;
    w->hotKeyModifiers = 0;
    w->hotKeyVirtualKey = 0;
    for (std::vector<std::wstring>& history : w->searchHistory) history.clear();
    w->topmost = false;
  }
  ZemApplySearchScope(w);
}

int ZemSnapOpenRating(int value) {
  static const int kSteps[] = {1, 2, 4, 6, 8, 10, 12, 16, 20, 30, 50};
  if (value <= 0) return 0;
  int snapped = 1;
  for (int s : kSteps) {
    if (s <= value) snapped = s;
  }
  return snapped;
}

int ZemViewIndex(const std::wstring& name) {
  for (int i = 0; i < 5; ++i) {
    if (name == kViewNames[i]) return i;
  }
  return -1;
}

int ZemViewIndexOrList(const std::wstring& name) {
  int i = ZemViewIndex(name);
  return i < 0 ? 1 : i;
}

int ZemModeIndex(const std::wstring& name) {
  for (int i = 0; i < kZemModeCount; ++i) {
    if (name == kModeNames[i]) return i;
  }
  return 0;
}

std::wstring ZemViewName(int index) { return index >= 0 && index < 5 ? kViewNames[index] : L"list"; }

std::wstring ZemModeName(int index) {
  return index >= 0 && index < kZemModeCount ? kModeNames[index] : L"wildcard";
}

std::vector<std::wstring> ZemJsonStringList(const picojson::value& value) {
  std::vector<std::wstring> out;
  if (!value.is<picojson::array>()) return out;
  for (const picojson::value& e : value.get<picojson::array>()) {
    if (e.is<std::string>() && !e.get<std::string>().empty()) {
      out.push_back(ZemUtf8ToWide(e.get<std::string>()));
    }
  }
  return out;
}

int ZemSearchModeCount() { return static_cast<int>(g_modes.size()); }

void ZemSearchHistoryAdd(const std::wstring& text, int mode) {
  if (text.empty() || mode < 0 || mode >= kZemModeCount) return;
  ZemWindowState* w = ZemHost().CurrentWindow();
  if (!w) return;
  std::vector<std::wstring>& list = w->searchHistory[mode];
  list.erase(std::remove(list.begin(), list.end(), text), list.end());
  list.insert(list.begin(), text);
  if (list.size() > static_cast<size_t>(kZemMaxHistory)) list.resize(kZemMaxHistory);
  ZemSaveConfig();
}

picojson::value ZemJsonText(const std::wstring& text) { return picojson::value(ZemWideToUtf8(text)); }
picojson::value ZemJsonInt(int64_t n) { return picojson::value(n); }

void ZemLoadColumnLayout(ZemColumnLayout* layout, const picojson::object& obj,
                         const char* orderKey, const char* widthKey, const char* stretchKey,
                         const char* shownKey) {
  const int n = layout->count;
  const picojson::value* order = ZemJsonMember(obj, orderKey);
  if (order && order->is<picojson::array>()) {
    const picojson::array& names = order->get<picojson::array>();
    auto named = [&](const std::string& key) {
      for (const picojson::value& e : names) {
        if (e.is<std::string>() && e.get<std::string>() == key) return true;
      }
      return false;
    };
    ZemColumnLayout result;
    bool used[kZemMaxColumns] = {};
    for (int i = 0; i < n; ++i) {
      const ZemColumnDef& c = layout->columns[i];
      if (c.fixed && !named(c.fieldKey)) {
        result.columns[result.count++] = c;
        used[i] = true;
      }
    }
    for (const picojson::value& e : names) {
      if (result.count >= n) break;
      if (!e.is<std::string>()) continue;
      for (int i = 0; i < n; ++i) {
        if (!used[i] && layout->columns[i].fieldKey == e.get<std::string>()) {
          result.columns[result.count++] = layout->columns[i];
          used[i] = true;
          break;
        }
      }
    }
    for (int i = 0; i < n; ++i) {
      if (!used[i]) result.columns[result.count++] = layout->columns[i];
    }
    *layout = result;
  }
  auto objectOf = [&](const char* key) -> const picojson::object* {
    const picojson::value* v = ZemJsonMember(obj, key);
    return v && v->is<picojson::object>() ? &v->get<picojson::object>() : nullptr;
  };
  if (const picojson::object* widths = objectOf(widthKey)) {
    for (int i = 0; i < n; ++i) {
      const picojson::value* v = ZemJsonMember(*widths, layout->columns[i].fieldKey.c_str());
      if (!v || !v->is<double>()) continue;
      int w = ZemJsonToInt(*v);
      if (w >= 50 && w <= 800) layout->columns[i].width = w;
    }
  }
  if (const picojson::object* stretch = objectOf(stretchKey)) {
    for (int i = 0; i < n; ++i) {
      const picojson::value* v = ZemJsonMember(*stretch, layout->columns[i].fieldKey.c_str());
      if (v && v->is<bool>()) layout->columns[i].stretch = v->get<bool>();
    }
  }
  if (const picojson::object* shown = objectOf(shownKey)) {
    for (int i = 0; i < n; ++i) {
      if (layout->columns[i].fixed) continue;
      const picojson::value* v = ZemJsonMember(*shown, layout->columns[i].fieldKey.c_str());
      if (v && v->is<bool>()) layout->columns[i].shown = v->get<bool>();
    }
  }
}

void ZemColumnLayoutToJson(const ZemColumnLayout& layout, picojson::object* out) {
  picojson::array order;
  picojson::object widths, stretch, shown;
  for (int i = 0; i < layout.count; ++i) {
    const ZemColumnDef& c = layout.columns[i];
    order.emplace_back(c.fieldKey);
    widths[c.fieldKey] = ZemJsonInt(c.width);
    if (!c.fixed) {
      stretch[c.fieldKey] = picojson::value(c.stretch);
      shown[c.fieldKey] = picojson::value(c.shown);
    }
  }
  out->clear();
  (*out)["顺序"] = picojson::value(std::move(order));
  (*out)["宽度"] = picojson::value(std::move(widths));
  (*out)["弹性"] = picojson::value(std::move(stretch));
  (*out)["显隐"] = picojson::value(std::move(shown));
}

void ZemResetConfigForTests() {
  g_globals = ZemGlobalSettings();
  g_rebuild = ZemRebuildMemory();
  g_modes.clear();
  g_capsuleHistory.clear();
  g_dimSettings.clear();
  g_profiles.clear();
  g_pluginSwitches.clear();
  g_statusBarOrder.clear();
  g_sidebarOrder.clear();
  g_sidebarCollapsed.clear();
  g_managerCollapsed.clear();
  ZemReadRules() = ZemFileReadRuleSet();
  ZemRulesFromConfigMark() = false;
  ZemLegacyFilterMark() = false;
  ZemLegacyAliasMark() = false;
  ZemConfigRoot().clear();
}
