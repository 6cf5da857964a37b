// Plug-in sidebar groups (flat numbering, keys, display order, folding),
// item clicks, icon files kept inside the plug-in's folder, and drops.
#include <algorithm>

#include "app/config/config_model.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/registry_internal.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

#include <shlwapi.h>

namespace {

constexpr DWORD kMaxIconPath = 1040;

const std::vector<ZemSidebarGroup>& GroupsOf(const ZemPluginRecord& r) {
  return r.runtimeGroupsSet ? r.runtimeGroups : r.manifest.sidebarGroups;
}

bool Contributes(const ZemPluginRecord& r) { return ZemPluginIsActive(r) && (r.manifest.caps & ZEM_CAP_SIDEBAR); }

// The record and the group's position in its list behind a flat index.
const ZemPluginRecord* Locate(int32_t flat, int32_t* plugin, int32_t* position) {
  if (flat < 0) return nullptr;
  const std::vector<ZemPluginRecord>& records = ZemPluginRecordsUnlocked();
  for (size_t i = 0; i < records.size(); ++i) {
    if (!Contributes(records[i])) continue;
    const int32_t n = static_cast<int32_t>(GroupsOf(records[i]).size());
    if (flat < n) {
      if (plugin) *plugin = static_cast<int32_t>(i);
      *position = flat;
      return &records[i];
    }
    flat -= n;
  }
  return nullptr;
}

std::wstring KeyOf(const ZemPluginRecord& r, const ZemSidebarGroup& g, size_t position) {
  const std::wstring name = !g.id.empty() ? g.id : !g.title.empty() ? g.title : L"#" + std::to_wstring(position);
  return r.id + L'\x1F' + name;
}

bool StartsFolder(const std::wstring& full, const std::wstring& folder) {
  if (full.size() <= folder.size() || _wcsnicmp(full.c_str(), folder.c_str(), folder.size()) != 0) return false;
  return full[folder.size()] == L'\\' || full[folder.size()] == L'/';
}

}  // namespace

int32_t ZemPluginSidebarGroupCount() {
  int32_t n = 0;
  for (const ZemPluginRecord& r : ZemPluginRecordsUnlocked()) {
    if (Contributes(r)) n += static_cast<int32_t>(GroupsOf(r).size());
  }
  return n;
}

bool ZemPluginSidebarGroupAt(int32_t flat, int32_t* plugin, const ZemSidebarGroup** out) {
  int32_t position = 0;
  const ZemPluginRecord* r = Locate(flat, plugin, &position);
  if (!r) return false;
  if (out) *out = &GroupsOf(*r)[static_cast<size_t>(position)];
  return true;
}

bool ZemPluginSidebarGroupDroppable(int32_t flat) {
  int32_t position = 0;
  const ZemPluginRecord* r = Locate(flat, nullptr, &position);
  return r && r->exports.OnDrop;
}

std::vector<std::wstring> ZemSidebarGroupKeys() {
  std::vector<std::wstring> keys;
  for (const ZemPluginRecord& r : ZemPluginRecordsUnlocked()) {
    if (!Contributes(r)) continue;
    const std::vector<ZemSidebarGroup>& groups = GroupsOf(r);
    for (size_t i = 0; i < groups.size(); ++i) keys.push_back(KeyOf(r, groups[i], i));
  }
  return keys;
}

std::wstring ZemSidebarGroupKey(int32_t flat) {
  int32_t position = 0;
  const ZemPluginRecord* r = Locate(flat, nullptr, &position);
  return r ? KeyOf(*r, GroupsOf(*r)[static_cast<size_t>(position)], static_cast<size_t>(position)) : std::wstring();
}

namespace {

// Whether the key names this group, without building the group's key (the
// sidebar asks for the order at every paint).
bool KeyNames(const std::wstring& key, const ZemPluginRecord& r, const ZemSidebarGroup& g, size_t position) {
  const size_t n = r.id.size();
  if (key.size() <= n || key[n] != L'\x1F' || key.compare(0, n, r.id) != 0) return false;
  const wchar_t* name = key.c_str() + n + 1;
  const size_t length = key.size() - n - 1;
  const std::wstring& own = !g.id.empty() ? g.id : g.title;
  if (!own.empty()) return own.size() == length && own.compare(0, length, name, length) == 0;
  if (length < 2 || name[0] != L'#') return false;
  size_t value = 0;
  for (size_t i = 1; i < length; ++i) {
    if (name[i] < L'0' || name[i] > L'9' || i > 4) return false;
    value = value * 10 + static_cast<size_t>(name[i] - L'0');
  }
  return value == position && (length == 2 || name[1] != L'0');
}

}  // namespace

std::vector<int32_t> ZemSidebarDisplayOrder() {
  const std::vector<ZemPluginRecord>& records = ZemPluginRecordsUnlocked();
  const int32_t count = ZemPluginSidebarGroupCount();
  std::vector<bool> placed(static_cast<size_t>(count), false);
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(count));
  for (const std::wstring& saved : ZemSidebarOrderGet()) {
    int32_t flat = 0;
    bool found = false;
    for (size_t i = 0; i < records.size() && !found; ++i) {
      if (!Contributes(records[i])) continue;
      const std::vector<ZemSidebarGroup>& groups = GroupsOf(records[i]);
      for (size_t g = 0; g < groups.size() && !found; ++g, ++flat) {
        if (!placed[static_cast<size_t>(flat)] && KeyNames(saved, records[i], groups[g], g)) {
          placed[static_cast<size_t>(flat)] = true;
          order.push_back(flat);
          found = true;
        }
      }
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    if (!placed[static_cast<size_t>(i)]) order.push_back(i);
  }
  return order;
}

int32_t ZemSidebarGroupOrderAt(int32_t position) {
  const std::vector<int32_t> order = ZemSidebarDisplayOrder();
  return position >= 0 && position < static_cast<int32_t>(order.size()) ? order[static_cast<size_t>(position)] : -1;
}

void ZemSidebarGroupMove(int32_t from, int32_t to) {
  const std::vector<int32_t> order = ZemSidebarDisplayOrder();
  const int32_t n = static_cast<int32_t>(order.size());
  if (from < 0 || from >= n) return;
  to = std::clamp(to, 0, n - 1);
  if (to == from) return;
  const std::vector<std::wstring> keys = ZemSidebarGroupKeys();
  std::vector<std::wstring> saved;
  for (int32_t flat : order) saved.push_back(keys[static_cast<size_t>(flat)]);
  std::wstring moved = saved[static_cast<size_t>(from)];
  saved.erase(saved.begin() + from);
  saved.insert(saved.begin() + to, moved);
  ZemSidebarOrderSet(saved);
}

void ZemSidebarGroupToggle(int32_t flat) {
  const ZemSidebarGroup* g = nullptr;
  if (!ZemPluginSidebarGroupAt(flat, nullptr, &g) || g->title.empty()) return;
  const std::wstring key = ZemSidebarGroupKey(flat);
  std::vector<std::wstring> collapsed = ZemSidebarCollapsedGet();
  auto it = std::find(collapsed.begin(), collapsed.end(), key);
  if (it != collapsed.end())
    collapsed.erase(it);
  else
    collapsed.push_back(key);
  ZemSidebarCollapsedSet(collapsed);
}

void ZemPluginSidebarItemClick(int32_t flat, int32_t item, uint64_t token) {
  int32_t position = 0;
  const ZemPluginRecord* r = Locate(flat, nullptr, &position);
  if (!r || !r->exports.OnCommand) return;
  const ZemSidebarGroup& g = GroupsOf(*r)[static_cast<size_t>(position)];
  if (item < 0 || item >= static_cast<int32_t>(g.items.size())) return;
  const std::string id = ZemWideToUtf8(g.items[static_cast<size_t>(item)].id);
  static wchar_t marker[72];
  ZemPluginMarker(L"plugin-call:", r->id, marker);
  r->exports.OnCommand(r->handle, id.c_str(), token, nullptr, 0, 0);
  ZemSetActivityMarker(L"plugin-call:done");
}

void ZemSidebarIconFilesResolve(const std::wstring& folder, std::vector<ZemSidebarGroup>* groups) {
  for (ZemSidebarGroup& g : *groups) {
    for (ZemSidebarItem& item : g.items) {
      if (item.iconFile.empty() || !PathIsRelativeW(item.iconFile.c_str())) continue;
      const std::wstring joined = folder + L"\\" + item.iconFile;
      wchar_t full[kMaxIconPath];
      DWORD n = GetFullPathNameW(joined.c_str(), kMaxIconPath, full, nullptr);
      std::wstring path = n > 0 && n < kMaxIconPath ? std::wstring(full, n) : std::wstring();
      item.iconFile = !path.empty() && StartsFolder(path, folder) ? path : std::wstring();
    }
  }
}

std::string ZemPluginDropJson(const ZemDropPayload& payload, const std::string& tagJson) {
  std::string files;
  for (const std::wstring& p : payload.paths) files += (files.empty() ? "" : ",") + ZemJsonQuote(ZemWideToUtf8(p));
  return "{\"文件\":[" + files + "],\"文本\":" + ZemJsonQuote(ZemWideToUtf8(payload.text)) +
         ",\"标签\":" + (tagJson.empty() ? std::string("{}") : tagJson) + "}";
}

void ZemPluginDropOnSidebar(int32_t flat, int32_t item, const ZemDropPayload& payload, uint64_t token) {
  if (payload.paths.empty() && payload.text.empty()) return;
  int32_t position = 0;
  const ZemPluginRecord* r = Locate(flat, nullptr, &position);
  if (!r || !r->exports.OnDrop) return;
  const ZemSidebarGroup& g = GroupsOf(*r)[static_cast<size_t>(position)];
  const std::wstring target = item >= 0 && item < static_cast<int32_t>(g.items.size())
                                  ? g.items[static_cast<size_t>(item)].id
                                  : (g.id.empty() ? g.title : g.id);
  ZemPluginTagTexts tag;
  std::string tagJson;
  if (!payload.text.empty() && ZemPluginCapsuleTagOf(payload.text, &tag)) tagJson = ZemPluginTagJson(tag);
  const std::string json = ZemPluginDropJson(payload, tagJson);
  static wchar_t marker[72];
  ZemPluginMarker(L"plugin-call:", r->id, marker);
  r->exports.OnDrop(r->handle, "sidebar", token, ZemWideToUtf8(target).c_str(), json.c_str());
  ZemSetActivityMarker(L"plugin-call:done");
}
