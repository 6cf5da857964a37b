// Entry points of the search box's neighbours that are not built yet, by
// their own names: the plug-in host, the sentence splitter and its clause
// recognisers, and the later parts of the search box. The program links the
// stand-ins in app/interim/ (answering "none"); tests link a recording fake.
// Each goes when its subsystem lands its real entry point.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/plainspeech/contains.h"
#include "app/plainspeech/group/group_value.h"
#include "app/plainspeech/split/chips.h"
#include "app/plainspeech/split/options.h"
#include "app/plainspeech/split/recognisers.h"

// ---- Plug-in host ----

// A plug-in's descriptive record, copied under the registry's shared lock.
struct ZemPluginInfo {
  std::wstring id, name, version, author, summary, icon;
  bool enabled = false;
  bool validManifest = false;
  bool loaded = false;
  bool hasLibrary = true;      // the manifest names a library
  bool hostedSearch = false;   // capability hostedSearch
  std::vector<std::wstring> capabilities;
};

// One value row of a hosted tag (可选输入): a separator row or a value.
struct ZemHostedTagRow {
  bool separator = false;
  std::wstring value, display, hint;  // 值, 显示, 提示
};

// One hosted tag (托管标签) of a plug-in's manifest.
struct ZemHostedTag {
  std::wstring id;                    // 标识 (the label when missing)
  std::wstring label;                 // 标签
  std::vector<std::wstring> aliases;  // the label first, then 别名 (at most 16)
  bool inputBox = true;               // 输入框
  std::wstring defaultValue;          // 默认值
  std::vector<ZemHostedTagRow> rows;  // 可选输入 (at most 64)
  bool history = true;                // 历史输入
  bool cache = true;                  // 缓存数据
  std::string dependsField;           // 依赖字段, UTF-8
  std::vector<std::wstring> equivalents;  // 等价档 (at most 16)
  std::wstring owner;                 // owning plug-in id
};

// The registry's plug-in count, read under its shared lock (0 before it loads).
int32_t ZemPluginCount();
// False for an index outside the registry.
bool ZemPluginInfoAt(int32_t index, ZemPluginInfo* out);
// Asked of the plug-in host: the plug-in's hosted tags in manifest order
// (false for an index outside the registry).
bool ZemPluginHostedTags(int32_t index, std::vector<ZemHostedTag>* out);
// Asked of the plug-in host: the plug-in exports ZemPlugin_OnTagRequest.
bool ZemPluginExportsTagRequest(int32_t index);
// The hosted-tag request to the owning plug-in; false with an empty reply
// when refused or failed.
bool ZemPluginTagRequest(const std::wstring& pluginId, const std::string& requestUtf8, std::string* replyUtf8);

// ---- Sentence splitter driver and grouping ----
// Group values (ZemGroupValueToSql, ZemGroupDimTimeColumnDim,
// ZemGroupDimRequiredField) come from app/plainspeech/group, the split
// (ZemSplitSentence) from app/plainspeech/split/recognisers.h.

// The plain wording of a regex value of a name or content capsule.
bool ZemRegexToPlainText(int32_t dim, const std::wstring& regex, std::wstring* out);

// ---- Clause recognisers ----
bool ZemContainsInnerToChips(const ZemContainsTerm& term, ZemChipList* chips, int32_t flag,
                             const std::vector<std::wstring>& categoryNames);

// ---- The box (app/searchbox/box): ZemSetSearchText, ZemCapsuleBlockSelClear, ZemBoxUndoPush ----
#include "app/searchbox/box/search_box.h"
