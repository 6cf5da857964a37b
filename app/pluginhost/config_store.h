// The plug-in configuration store: one file per plug-in,
// plugins\<id>\data\配置, values checked against the manifest's schema,
// secrets (密钥) kept protected, a process-wide cache under one lock. Any
// thread may use it; the calls into plug-ins (OnConfigChanged, OnCommand)
// run on the UI thread without a lock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/pluginhost/pluginhost.h"

struct ZemPluginConfigChange {
  int32_t entry = -1;  // position in the schema
  std::wstring value;
};

// False (and no pairs) while the file is there but does not read.
bool ZemPluginConfigLoad(const ZemPluginRecord& record, std::vector<ZemWStrPair>* pairs);
void ZemPluginConfigCacheClear();
const ZemPluginConfigEntry* ZemPluginConfigEntryAt(int32_t index, int32_t entry);
int32_t ZemPluginConfigEntryIndex(int32_t index, const std::wstring& key);
bool ZemPluginConfigCheckValue(const ZemPluginConfigEntry& entry, const std::wstring& value,
                               std::wstring* normalised, std::wstring* error);
bool ZemPluginConfigWrite(int32_t index, const std::vector<ZemPluginConfigChange>& changes, std::wstring* error);
// The same on a record the caller holds (its id, folder and schema): a
// plug-in's own thread reads and writes its configuration through a copy of
// its record, never through an index that a removal or a rescan may hand to
// another plug-in meanwhile.
bool ZemPluginConfigWriteOf(const ZemPluginRecord& record, const std::vector<ZemPluginConfigChange>& changes,
                            std::wstring* error);
// With `read`, false there when the file is there but does not read (the
// text then holds the defaults).
std::string ZemPluginConfigJsonOf(const ZemPluginRecord& record, bool* read = nullptr);
bool ZemPluginConfigSetFromUi(int32_t index, int32_t entry, const std::wstring& value, std::wstring* error);
void ZemPluginConfigNotify(int32_t index, const std::vector<std::wstring>& keys);
std::string ZemPluginConfigJson(int32_t index);
bool ZemPluginConfigValueText(int32_t index, int32_t entry, std::wstring* text);
// 0 done or nothing to do, 1 the plug-in is not running, 2 no OnCommand.
int32_t ZemPluginConfigButtonPress(int32_t index, int32_t entry, HWND window);
std::wstring ZemPluginConfigGroupKey(const std::wstring& pluginId, const std::wstring& group);
bool ZemPluginConfigParse(const std::string& utf8, std::vector<ZemWStrPair>* pairs);
std::string ZemPluginConfigToJson(const std::vector<ZemWStrPair>& pairs);
