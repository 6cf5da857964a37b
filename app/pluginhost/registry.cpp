// The registry of plug-in folders: the scan that rebuilds it, the load of one
// plug-in, the start sequence and the exit calls.
//
// A scan builds a new vector under the exclusive lock and retires the old one
// (never freed), so a record pointer taken earlier stays readable. Run-time
// state (module, handle, bound exports, mask) follows a record by id across
// scans; a loaded record whose folder vanished moves to the departed list so
// that it still gets its exit calls.
#include "app/pluginhost/registry_internal.h"

#include <algorithm>

#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/plugin_platform.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

// Manifests past this size are not read.
constexpr size_t kManifestReadLimit = 4u << 20;

SRWLOCK g_lock = SRWLOCK_INIT;
std::vector<ZemPluginRecord>* g_records = new std::vector<ZemPluginRecord>();
std::vector<std::vector<ZemPluginRecord>*> g_retired;
std::vector<ZemDepartedPlugin> g_departed;
bool g_ready = false;
bool g_started = false;
unsigned long g_uiThread = 0;

// Marker buffers: the marker must outlive its use.
wchar_t g_loadMarker[72];

bool ValidFolderName(const std::wstring& name) {
  if (name.empty() || name.size() > 48) return false;
  for (wchar_t c : name) {
    if (!((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-')) return false;
  }
  return true;
}

void CarryRunTime(const ZemPluginRecord& from, ZemPluginRecord* to) {
  to->loaded = from.loaded;
  to->module = from.module;
  to->handle = from.handle;
  to->info = from.info;
  to->eventMask = from.eventMask;
  to->loadError = from.loadError;
  to->exports = from.exports;
  to->runtimeGroups = from.runtimeGroups;
  to->runtimeGroupsSet = from.runtimeGroupsSet;
}

}  // namespace

const char* const kZemPluginExportNames[17] = {
    "ZemPlugin_GetInfo",      "ZemPlugin_Init",          "ZemPlugin_Shutdown",     "ZemPlugin_OnCommand",
    "ZemPlugin_BuildMenu",    "ZemPlugin_OnSearchMode",  "ZemPlugin_OnInput",      "ZemPlugin_OnPreview",
    "ZemPlugin_OnEvent",      "ZemPlugin_OnPanelEvent",  "ZemPlugin_OnPluginMessage", "ZemPlugin_OnConfigChanged",
    "ZemPlugin_OnTagRequest", "ZemPlugin_OnHostGone",    "ZemPlugin_OnDisabled",   "ZemPlugin_OnDrop",
    "ZemPlugin_OnOpenRequest"};

void ZemPluginMarker(const wchar_t* prefix, const std::wstring& id, wchar_t* buffer) {
  std::wstring text = prefix + id;
  if (text.size() > 71) text.resize(71);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  ZemSetActivityMarker(buffer);
}

void ZemPluginRegistryLockShared() { AcquireSRWLockShared(&g_lock); }
void ZemPluginRegistryUnlockShared() { ReleaseSRWLockShared(&g_lock); }
void ZemPluginRegistryLockExclusive() { AcquireSRWLockExclusive(&g_lock); }
void ZemPluginRegistryUnlockExclusive() { ReleaseSRWLockExclusive(&g_lock); }
std::vector<ZemPluginRecord>& ZemPluginRecordsUnlocked() { return *g_records; }
unsigned long ZemPluginUiThreadId() { return g_uiThread; }

bool ZemPluginIsActive(const ZemPluginRecord& r) {
  return r.enabled && r.manifest.valid && (r.loaded || r.manifest.dll.empty());
}

std::wstring ZemPluginsDir() { return ZemProgramDir() + L"\\plugins"; }

void ZemPluginsScan() {
  ZemPluginPlatform& platform = ZemPluginPlatformGet();
  const std::wstring dir = ZemPluginsDir();
  std::vector<ZemPluginRecord> disabledLater;
  AcquireSRWLockExclusive(&g_lock);
  std::vector<ZemPluginRecord>* old = g_records;
  auto* fresh = new std::vector<ZemPluginRecord>();
  for (const std::wstring& name : platform.ListFolders(dir)) {
    if (!ValidFolderName(name)) continue;
    ZemPluginRecord r;
    r.folder = dir + L"\\" + name;
    std::string text;
    if (ZemReadFile(r.folder + L"\\manifest.json", &text, kManifestReadLimit)) {
      ZemStripBom(&text);
      if (ZemPluginManifestParse(text, &r.manifest) && r.manifest.id != name) {
        r.manifest.valid = false;
        r.manifest.error = L"id 与目录名不一致";
      }
    }
    r.id = name;
    ZemSidebarIconFilesResolve(r.folder, &r.manifest.sidebarGroups);
    std::wstring id;
    bool enabled = false;
    for (int i = 0; ZemPluginSwitchAt(i, &id, &enabled); ++i) {
      if (id == name) {
        r.enabled = enabled;
        break;
      }
    }
    if (!r.manifest.dll.empty()) {
      std::wstring full;
      if (ZemPluginPathInside(r.folder, r.manifest.dll, &full)) {
        r.dllPath = full;
        if (r.manifest.valid) r.dllTime = platform.WriteTime(full);
      } else if (r.manifest.valid) {
        r.manifest.valid = false;
        r.manifest.error = L"动态库 路径越出插件目录";
      }
    }
    for (const ZemPluginRecord& o : *old) {
      if (o.id != name) continue;
      CarryRunTime(o, &r);
      if (o.loaded && r.manifest.valid && !r.dllPath.empty()) {
        r.dllChanged = platform.WriteTime(r.dllPath) > o.dllTime;
        r.dllTime = o.dllTime;
      }
      break;
    }
    fresh->push_back(std::move(r));
  }
  std::sort(fresh->begin(), fresh->end(),
            [](const ZemPluginRecord& a, const ZemPluginRecord& b) { return a.id < b.id; });
  for (size_t i = 0; i < fresh->size(); ++i) {
    ZemPluginRecord& r = (*fresh)[i];
    if (r.handle) {
      r.handle->index = static_cast<int32_t>(i);
    } else {
      r.handle = new ZemPluginHandle{ZEM_PLUGIN_HANDLE_MAGIC, static_cast<int32_t>(i)};
    }
  }
  // Records whose folder is gone keep their module: they go to the departed list.
  for (const ZemPluginRecord& o : *old) {
    bool present = std::any_of(fresh->begin(), fresh->end(), [&](const ZemPluginRecord& r) { return r.id == o.id; });
    if (present || !o.module) continue;
    g_departed.push_back({o.id, o.module, o.handle, o.exports, o.loaded});
    if (ZemPluginIsActive(o) && o.exports.OnDisabled) disabledLater.push_back(o);
  }
  g_records = fresh;
  if (old->empty()) {
    delete old;
  } else {
    g_retired.push_back(old);
  }
  g_ready = true;
  ReleaseSRWLockExclusive(&g_lock);
  // A departed handle no longer matches a record: its index is out of reach.
  for (ZemDepartedPlugin& d : g_departed) {
    if (d.handle) {
      bool inRegistry = false;
      for (const ZemPluginRecord& r : *g_records) inRegistry = inRegistry || r.handle == d.handle;
      if (!inRegistry) d.handle->index = -1;
    }
  }
  static wchar_t marker[72];
  for (const ZemPluginRecord& o : disabledLater) {
    ZemPluginMarker(L"plugin-disable:", o.id, marker);
    o.exports.OnDisabled(o.handle);
    ZemSetActivityMarker(L"plugin-disable:done");
  }
}

bool ZemPluginLoad(ZemPluginRecord* r, std::wstring* error) {
  error->clear();
  if (r->loaded) return true;
  if (!r->manifest.valid) {
    *error = r->manifest.error;
    return false;
  }
  if (r->manifest.dll.empty()) {
    r->loaded = true;
    return true;
  }
  ZemPluginPlatform& platform = ZemPluginPlatformGet();
  if (!r->dllPath.empty() && !platform.IsFile(r->dllPath)) {
    *error = L"找不到 DLL 文件";
    return false;
  }
  if (r->manifest.abi != ZEM_PLUGIN_ABI_VERSION) {
    *error = L"abi 版本不符 (清单 接口版本 必须与 SDK 头 ZEM_PLUGIN_ABI_VERSION 一致)";
    return false;
  }
  if (!r->module) {
    ZemPluginMarker(L"plugin-load:", r->id, g_loadMarker);
    r->module = r->dllPath.empty() ? nullptr : platform.LoadModule(r->dllPath);
    if (!r->module) {
      *error = L"DLL 加载失败 (位数不符或依赖缺失)";
      return false;
    }
  }
  if (!r->exports.GetInfo) {
    void* required[3];
    for (int i = 0; i < 3; ++i) required[i] = platform.Symbol(r->module, kZemPluginExportNames[i]);
    if (!required[0] || !required[1] || !required[2]) {
      *error = L"缺少固定导出 (GetInfo/Init/Shutdown)";
      return false;
    }
    ZemPluginMarker(L"plugin-load:", r->id, g_loadMarker);
    ZemPluginExports& e = r->exports;
    e.GetInfo = reinterpret_cast<ZemPlugin_GetInfo_Fn>(required[0]);
    e.Init = reinterpret_cast<ZemPlugin_Init_Fn>(required[1]);
    e.Shutdown = reinterpret_cast<ZemPlugin_Shutdown_Fn>(required[2]);
    r->info = e.GetInfo();
    void** optional[14] = {
        reinterpret_cast<void**>(&e.OnCommand),       reinterpret_cast<void**>(&e.BuildMenu),
        reinterpret_cast<void**>(&e.OnSearchMode),    reinterpret_cast<void**>(&e.OnInput),
        reinterpret_cast<void**>(&e.OnPreview),       reinterpret_cast<void**>(&e.OnEvent),
        reinterpret_cast<void**>(&e.OnPanelEvent),    reinterpret_cast<void**>(&e.OnPluginMessage),
        reinterpret_cast<void**>(&e.OnConfigChanged), reinterpret_cast<void**>(&e.OnTagRequest),
        reinterpret_cast<void**>(&e.OnHostGone),      reinterpret_cast<void**>(&e.OnDisabled),
        reinterpret_cast<void**>(&e.OnDrop),          reinterpret_cast<void**>(&e.OnOpenRequest)};
    for (int i = 0; i < 14; ++i) *optional[i] = platform.Symbol(r->module, kZemPluginExportNames[3 + i]);
  }
  const ZemPluginAbiInfo* info = r->info;
  if (!info || info->abi != ZEM_PLUGIN_ABI_VERSION || !info->id || ZemUtf8ToWide(info->id) != r->id) {
    *error = L"GetInfo 缺失或 ABI/标识不符";
    return false;
  }
  if (!r->handle) {
    *error = L"内部状态错误 (ctx 未初始化)";
    return false;
  }
  ZemPluginMarker(L"plugin-load:", r->id, g_loadMarker);
  if (r->exports.Init(r->handle, ZemPluginHostApi()) != 0) {
    *error = L"Init 返回失败";
    return false;
  }
  r->dllTime = platform.WriteTime(r->dllPath);
  ZemSetActivityMarker(L"plugin-load:done");
  r->dllChanged = false;
  r->loaded = true;
  return true;
}

void ZemPluginsStart() {
  if (g_started) return;
  g_started = true;
  g_uiThread = GetCurrentThreadId();
  ZemPluginLocksInit();
  ZemSetActivityMarker(L"plugin-trash-sweep");
  ZemPluginTrashSweep();
  ZemSetActivityMarker(L"plugin-scan");
  ZemPluginsScan();
  for (ZemPluginRecord& r : *g_records) {
    if (!r.enabled || !r.manifest.valid) continue;
    std::wstring error;
    if (!ZemPluginLoad(&r, &error)) r.loadError = error;
  }
  ZemSetActivityMarker(L"plugin-scan:done");
  ZemPluginDimsRebuild();
}

bool ZemPluginsStarted() { return g_started; }

void ZemPluginsShutdown() {
  if (!g_started) return;
  std::vector<ZemPluginRecord>& records = *g_records;
  for (size_t i = records.size(); i-- > 0;) {
    ZemPluginRecord& r = records[i];
    if (!r.loaded || !r.handle) continue;
    ZemSetActivityMarker(L"plugin-shutdown");
    if (r.exports.OnHostGone) r.exports.OnHostGone(r.handle);
    if (r.exports.Shutdown) r.exports.Shutdown(r.handle);
    r.loaded = false;
  }
  for (ZemDepartedPlugin& d : g_departed) {
    if (!d.loaded || !d.handle) continue;
    ZemSetActivityMarker(L"plugin-shutdown");
    if (d.exports.OnHostGone) d.exports.OnHostGone(d.handle);
    if (d.exports.Shutdown) d.exports.Shutdown(d.handle);
    d.loaded = false;
  }
}

int32_t ZemPluginCount() {
  AcquireSRWLockShared(&g_lock);
  int32_t n = g_ready ? static_cast<int32_t>(g_records->size()) : 0;
  ReleaseSRWLockShared(&g_lock);
  return n;
}

ZemPluginRecord* ZemPluginAt(int32_t index) {
  AcquireSRWLockShared(&g_lock);
  ZemPluginRecord* r =
      g_ready && index >= 0 && index < static_cast<int32_t>(g_records->size()) ? &(*g_records)[index] : nullptr;
  ReleaseSRWLockShared(&g_lock);
  return r;
}

bool ZemPluginInfoAt(int32_t index, ZemPluginInfo* out) {
  if (!out) return false;
  static const char* const kWords[] = {"fileContextMenu", "searchBoxMenu", "searchModes", "hostedSearch",
                                       "searchInputIntercept", "statusBar", "events", "preview",
                                       "batchRename", "preview-panel", "sidebar", "tagMenu", "urlCommand"};
  AcquireSRWLockShared(&g_lock);
  bool ok = g_ready && index >= 0 && index < static_cast<int32_t>(g_records->size());
  if (ok) {
    const ZemPluginRecord& r = (*g_records)[index];
    const ZemPluginManifest& m = r.manifest;
    ZemPluginInfo i;
    i.id = r.id;
    i.name = m.valid ? m.name : r.id;
    i.version = m.version;
    i.author = m.author;
    i.summary = m.description;
    i.icon = m.icon;
    i.enabled = r.enabled;
    i.validManifest = m.valid;
    i.loaded = r.loaded;
    i.hasLibrary = !m.dll.empty();
    i.hostedSearch = (m.caps & ZEM_CAP_HOSTED_SEARCH) != 0;
    for (int b = 0; b < 13; ++b) {
      if (m.caps & (1u << b)) i.capabilities.push_back(ZemUtf8ToWide(kWords[b]));
    }
    i.manifestError = m.error;
    i.dllChanged = r.dllChanged;
    i.loadError = r.loadError;
    i.folder = r.folder;
    i.caps = m.caps;
    i.app = m.app ? 1 : 0;
    i.dllName = m.dll;
    *out = std::move(i);
  }
  ReleaseSRWLockShared(&g_lock);
  return ok;
}

int32_t ZemPluginIndexById(const std::wstring& id) {
  for (int32_t i = 0;; ++i) {
    ZemPluginInfo info;
    if (!ZemPluginInfoAt(i, &info)) return -1;
    if (info.id == id) return i;
  }
}

std::wstring ZemPluginIdAt(int32_t index) {
  ZemPluginRecord* r = ZemPluginAt(index);
  return r ? r->id : std::wstring();
}

bool ZemPluginHostedTags(int32_t index, std::vector<ZemHostedTag>* out) {
  ZemPluginRecord* r = ZemPluginAt(index);
  if (!r || !out) return false;
  *out = r->manifest.hostedTags;
  for (ZemHostedTag& t : *out) t.owner = r->id;
  return true;
}

bool ZemPluginExportsTagRequest(int32_t index) {
  ZemPluginRecord* r = ZemPluginAt(index);
  return r && r->exports.OnTagRequest != nullptr;
}

int32_t ZemPluginBatchRenameTarget() {
  for (int32_t i = 0; i < ZemPluginCount(); ++i) {
    ZemPluginRecord* r = ZemPluginAt(i);
    if (r && ZemPluginIsActive(*r) && (r->manifest.caps & ZEM_CAP_BATCH_RENAME) && r->exports.OnCommand) return i;
  }
  return -1;
}

const std::vector<ZemDepartedPlugin>& ZemPluginsDeparted() { return g_departed; }

bool ZemPluginRegistryRemove(int32_t index) {
  AcquireSRWLockExclusive(&g_lock);
  std::vector<ZemPluginRecord>* old = g_records;
  if (index < 0 || index >= static_cast<int32_t>(old->size())) {
    ReleaseSRWLockExclusive(&g_lock);
    return false;
  }
  auto* fresh = new std::vector<ZemPluginRecord>();
  for (int32_t i = 0; i < static_cast<int32_t>(old->size()); ++i) {
    const ZemPluginRecord& r = (*old)[i];
    if (i == index) {
      // Its module stays loaded: it still gets the exit calls.
      if (r.module) g_departed.push_back({r.id, r.module, r.handle, r.exports, r.loaded});
      if (r.handle) r.handle->index = -1;
      continue;
    }
    fresh->push_back(r);
    if (fresh->back().handle) fresh->back().handle->index = static_cast<int32_t>(fresh->size() - 1);
  }
  g_records = fresh;
  g_retired.push_back(old);
  ReleaseSRWLockExclusive(&g_lock);
  return true;
}

void ZemPluginSetEnabledFlag(int32_t index, bool enabled) {
  AcquireSRWLockExclusive(&g_lock);
  if (index >= 0 && index < static_cast<int32_t>(g_records->size())) (*g_records)[index].enabled = enabled;
  ReleaseSRWLockExclusive(&g_lock);
}

void ZemPluginInfoInit(ZemPluginInfo* info) { *info = ZemPluginInfo(); }
void ZemPluginInfoFree(ZemPluginInfo* info) { *info = ZemPluginInfo(); }

void ZemPluginListSet(const std::wstring& id, bool enabled) { ZemPluginSwitchSet(id, enabled); }
int32_t ZemPluginListCount() { return ZemPluginSwitchCount(); }
bool ZemPluginListAt(int32_t index, std::wstring* id, bool* enabled) { return ZemPluginSwitchAt(index, id, enabled); }
void ZemPluginListSync(const ZemPluginRecord& record) { ZemPluginSwitchSet(record.id, record.enabled); }

void ZemPluginsResetForTests() {
  AcquireSRWLockExclusive(&g_lock);
  if (!g_records->empty()) g_retired.push_back(g_records);
  g_records = new std::vector<ZemPluginRecord>();
  g_departed.clear();
  g_ready = false;
  g_started = false;
  g_uiThread = 0;
  ReleaseSRWLockExclusive(&g_lock);
}

void ZemPluginsSetUiThreadForTests(unsigned long threadId) { g_uiThread = threadId; }
