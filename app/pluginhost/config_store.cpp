// The configuration store. A write holds the configuration lock from the
// cache lookup to the cache update, across the file write, so two writers
// of one plug-in never lose each other's change. Lock order: this lock,
// then the data-file write lock inside ZemAtomicWriteFile.
#include "app/pluginhost/config_store.h"

#include <map>

#include "app/config/settings_files.h"
#include "app/pluginhost/host_slots.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/registry_internal.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

struct CacheEntry {
  std::wstring id;
  bool loaded = false;
  // Loaded as no file: it may be between an editor's delete and rename, so
  // every later read looks again (a write would keep only its own keys).
  bool absent = false;
  bool keepBad = false;  // the file read but did not parse: kept as 配置.bad before the next write
  std::vector<ZemWStrPair> pairs;
};

std::vector<CacheEntry> g_cache;

bool StoresNothing(int32_t kind) { return kind == kZemCfgGroup || kind == kZemCfgInfo || kind == kZemCfgButton || kind < 0 || kind > 11; }

CacheEntry& EntryOf(const std::wstring& id) {
  for (CacheEntry& e : g_cache) {
    if (e.id == id) return e;
  }
  g_cache.push_back({id, false, false, false, {}});
  return g_cache.back();
}

// Keeps pairs whose key the schema has, of a kind that stores, with a value
// it accepts (normalised; secrets keep their stored form).
void Sanitise(const ZemPluginRecord& r, std::vector<ZemWStrPair>* pairs) {
  std::vector<ZemWStrPair> kept;
  for (const ZemWStrPair& p : *pairs) {
    for (const ZemPluginConfigEntry& e : r.manifest.config) {
      if (e.key.empty() || e.key != p.first || StoresNothing(e.kind)) continue;
      std::wstring plain = e.kind == kZemCfgSecret ? ZemPluginConfigUnprotect(p.second) : p.second;
      std::wstring normalised;
      if (ZemPluginConfigCheckValue(e, plain, &normalised, nullptr))
        kept.push_back({p.first, e.kind == kZemCfgSecret ? p.second : normalised});
      break;
    }
  }
  *pairs = std::move(kept);
}

// A file that exists but does not read (another program holds it) leaves the
// entry not loaded: writing then would replace every value with the new one.
void LoadLocked(const ZemPluginRecord& r, CacheEntry& entry) {
  if (entry.loaded && !entry.absent) return;
  const std::wstring path = r.folder + L"\\data\\配置";
  std::string text;
  entry.loaded = false;
  entry.absent = false;
  entry.pairs.clear();
  if (ZemReadFile(path, &text, 0)) {
    ZemStripBom(&text);
    entry.keepBad = !ZemPluginConfigParse(text, &entry.pairs) && !text.empty();
  } else if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return;
  } else {
    entry.absent = true;
  }
  entry.loaded = true;
  Sanitise(r, &entry.pairs);
}

const std::wstring* Stored(const std::vector<ZemWStrPair>& pairs, const std::wstring& key) {
  for (const ZemWStrPair& p : pairs) {
    if (p.first == key) return &p.second;
  }
  return nullptr;
}

std::string KeysJson(const std::vector<std::wstring>& keys) {
  std::string s = "[";
  for (size_t i = 0; i < keys.size(); ++i) s += (i ? "," : "") + ZemJsonQuote(ZemWideToUtf8(keys[i]));
  return s + "]";
}

}  // namespace

bool ZemPluginConfigLoad(const ZemPluginRecord& record, std::vector<ZemWStrPair>* pairs) {
  ZemPluginConfigLockEnter();
  CacheEntry& e = EntryOf(record.id);
  LoadLocked(record, e);
  *pairs = e.pairs;
  const bool loaded = e.loaded;
  ZemPluginConfigLockLeave();
  return loaded;
}

void ZemPluginConfigCacheClear() {
  ZemPluginConfigLockEnter();
  g_cache.clear();
  ZemPluginConfigLockLeave();
}

const ZemPluginConfigEntry* ZemPluginConfigEntryAt(int32_t index, int32_t entry) {
  ZemPluginRecord* r = ZemPluginAt(index);
  if (!r || entry < 0 || entry >= static_cast<int32_t>(r->manifest.config.size())) return nullptr;
  return &r->manifest.config[entry];
}

int32_t ZemPluginConfigEntryIndex(int32_t index, const std::wstring& key) {
  ZemPluginRecord* r = ZemPluginAt(index);
  if (!r || key.empty()) return -1;
  for (size_t i = 0; i < r->manifest.config.size(); ++i) {
    if (r->manifest.config[i].key == key) return static_cast<int32_t>(i);
  }
  return -1;
}

bool ZemPluginConfigCheckValue(const ZemPluginConfigEntry& entry, const std::wstring& value,
                               std::wstring* normalised, std::wstring* error) {
  auto refuse = [error](const std::wstring& text) {
    if (error) *error = text;
    return false;
  };
  std::wstring out = value;
  switch (entry.kind) {
    case kZemCfgSwitch:
      if (value != L"0" && value != L"1") return refuse(L"开关值只接受 0 或 1");
      break;
    case kZemCfgDropDown:
    case kZemCfgSegmented: {
      bool found = false;
      for (const ZemWStrPair& o : entry.options) found = found || o.first == value;
      if (!found) return refuse(L"取值不在清单声明的选项内");
      break;
    }
    case kZemCfgInteger:
    case kZemCfgSlider: {
      size_t start = !value.empty() && value[0] == L'-' ? 1 : 0;
      bool digits = value.size() >= 1 && value.size() <= 19 && value.size() > start;
      for (size_t i = start; digits && i < value.size(); ++i) digits = value[i] >= L'0' && value[i] <= L'9';
      if (!digits) return refuse(L"只能填整数");
      int64_t n = 0;
      for (size_t i = start; i < value.size(); ++i) n = n * 10 + (value[i] - L'0');  // 18 digits at most
      if (start) n = -n;
      if (n < entry.minimum || n > entry.maximum)
        return refuse(L"取值范围 " + std::to_wstring(entry.minimum) + L" ~ " + std::to_wstring(entry.maximum));
      out = std::to_wstring(n);
      break;
    }
    case kZemCfgText:
    case kZemCfgMultiLine:
    case kZemCfgPath:
    case kZemCfgSecret:
      // A secret with the mark of the protected form would be stored as it
      // is and never read back.
      if (entry.kind == kZemCfgSecret && value.compare(0, 4, L"enc:") == 0)
        return refuse(L"密钥不能以 enc: 开头 (那是受保护形式的记号, 这样存进去就再也读不出来)");
      if (value.size() > static_cast<size_t>(entry.maxLength))
        return refuse(L"最长 " + std::to_wstring(entry.maxLength) + L" 个字符");
      break;
    default:
      return refuse(L"分组/按钮/信息不存值");
  }
  if (normalised) *normalised = out;
  return true;
}

bool ZemPluginConfigWrite(int32_t index, const std::vector<ZemPluginConfigChange>& changes, std::wstring* error) {
  error->clear();
  ZemPluginRecord* r = ZemPluginAt(index);
  if (!r) {
    *error = L"插件不存在";
    return false;
  }
  return ZemPluginConfigWriteOf(*r, changes, error);
}

bool ZemPluginConfigWriteOf(const ZemPluginRecord& record, const std::vector<ZemPluginConfigChange>& changes,
                            std::wstring* error) {
  error->clear();
  const ZemPluginRecord* r = &record;
  const std::vector<ZemPluginConfigEntry>& schema = r->manifest.config;
  for (const ZemPluginConfigChange& c : changes) {
    if (c.entry < 0 || c.entry >= static_cast<int32_t>(schema.size())) {
      if (error->empty()) *error = L"配置项不存在";
      return false;
    }
    if (!ZemPluginConfigCheckValue(schema[c.entry], c.value, nullptr, error)) return false;
  }
  ZemPluginConfigLockEnter();
  CacheEntry& entry = EntryOf(r->id);
  LoadLocked(*r, entry);
  std::vector<ZemWStrPair> copy = entry.pairs;
  for (const ZemPluginConfigChange& c : changes) {
    const ZemPluginConfigEntry& e = schema[c.entry];
    std::wstring value;
    ZemPluginConfigCheckValue(e, c.value, &value, nullptr);
    if (e.kind == kZemCfgSecret) value = value.empty() ? std::wstring() : ZemPluginConfigProtect(value);
    bool replaced = false;
    for (ZemWStrPair& p : copy) {
      if (p.first == e.key) {
        p.second = value;
        replaced = true;
        break;
      }
    }
    if (!replaced) copy.push_back({e.key, value});
  }
  std::string json = ZemPluginConfigToJson(copy);
  bool ok = entry.loaded;
  if (ok && entry.keepBad) {
    const std::wstring path = r->folder + L"\\data\\配置";
    CopyFileW(path.c_str(), (path + L".bad").c_str(), FALSE);
    entry.keepBad = false;
  }
  if (ok) ok = ZemAtomicWriteFile(r->folder + L"\\data", L"配置", json.data(), static_cast<int32_t>(json.size()));
  if (ok) {
    entry.pairs = std::move(copy);
    entry.absent = false;
  }
  ZemPluginConfigLockLeave();
  if (!ok) *error = L"写入配置文件失败 (磁盘或权限)";
  return ok;
}

bool ZemPluginConfigSetFromUi(int32_t index, int32_t entry, const std::wstring& value, std::wstring* error) {
  error->clear();
  const ZemPluginConfigEntry* e = ZemPluginConfigEntryAt(index, entry);
  if (!e) {
    *error = L"配置项不存在";
    return false;
  }
  std::wstring normalised;
  if (!ZemPluginConfigCheckValue(*e, value, &normalised, error)) return false;
  if (!ZemPluginConfigWrite(index, {{entry, normalised}}, error)) return false;
  ZemPluginConfigNotify(index, {e->key});
  return true;
}

void ZemPluginConfigNotify(int32_t index, const std::vector<std::wstring>& keys) {
  ZemPluginRecord* r = ZemPluginAt(index);
  if (!r || keys.empty() || !ZemPluginIsActive(*r) || !r->handle || !r->exports.OnConfigChanged) return;
  const std::string json = KeysJson(keys);
  r->exports.OnConfigChanged(r->handle, json.c_str());
}

std::string ZemPluginConfigJson(int32_t index) {
  ZemPluginRecord* r = ZemPluginAt(index);
  return r ? ZemPluginConfigJsonOf(*r) : "{}";
}

std::string ZemPluginConfigJsonOf(const ZemPluginRecord& record, bool* read) {
  std::vector<ZemWStrPair> pairs;
  const bool loaded = ZemPluginConfigLoad(record, &pairs);
  if (read) *read = loaded;
  std::vector<ZemWStrPair> out;
  for (const ZemPluginConfigEntry& e : record.manifest.config) {
    if (StoresNothing(e.kind) || e.key.empty()) continue;
    const std::wstring* stored = Stored(pairs, e.key);
    std::wstring value = stored ? *stored : e.defaultValue;
    if (e.kind == kZemCfgSecret) value = ZemPluginConfigUnprotect(value);
    out.push_back({e.key, value});
  }
  return ZemPluginConfigToJson(out);
}

bool ZemPluginConfigValueText(int32_t index, int32_t entry, std::wstring* text) {
  const ZemPluginConfigEntry* e = ZemPluginConfigEntryAt(index, entry);
  if (!e || !text) return false;
  std::vector<ZemWStrPair> pairs;
  ZemPluginConfigLoad(*ZemPluginAt(index), &pairs);
  const std::wstring* stored = e->key.empty() ? nullptr : Stored(pairs, e->key);
  *text = stored ? (e->kind == kZemCfgSecret ? ZemPluginConfigUnprotect(*stored) : *stored) : e->defaultValue;
  return true;
}

int32_t ZemPluginConfigButtonPress(int32_t index, int32_t entry, HWND window) {
  const ZemPluginConfigEntry* e = ZemPluginConfigEntryAt(index, entry);
  if (!e || e->kind != kZemCfgButton) return 0;
  ZemPluginRecord* r = ZemPluginAt(index);
  if (!ZemPluginIsActive(*r) || !r->handle) return 1;
  if (!r->exports.OnCommand) return 2;
  const std::string id = ZemWideToUtf8(e->buttonId);
  r->exports.OnCommand(r->handle, id.c_str(), window ? ZemWindowTokenOf(window) : 0, nullptr, 0, 0);
  return 0;
}

std::wstring ZemPluginConfigGroupKey(const std::wstring& pluginId, const std::wstring& group) {
  return pluginId + L'\x1F' + group;
}

bool ZemPluginConfigParse(const std::string& utf8, std::vector<ZemWStrPair>* pairs) {
  pairs->clear();
  if (utf8.empty()) return false;
  std::string error;
  picojson::value v = ZemParseJson(utf8, &error);
  if (!error.empty() || !v.is<picojson::object>()) return false;
  for (const auto& m : v.get<picojson::object>()) pairs->push_back({ZemUtf8ToWide(m.first), ZemJsonValueText(m.second)});
  return true;
}

std::string ZemPluginConfigToJson(const std::vector<ZemWStrPair>& pairs) {
  picojson::object o;
  for (const ZemWStrPair& p : pairs) o[ZemWideToUtf8(p.first)] = picojson::value(ZemWideToUtf8(p.second));
  return ZemJsonPretty(o);
}
