// The plug-in manifest (plugins\<id>\manifest.json): its records, the parse
// that fills a record's manifest part, and the small lenient JSON accessors
// the reader is built from. Nothing here keeps state; any thread.
//
// The hosted-tag and sidebar records have the layout of the search box's and
// the views' neighbour declarations of the same names, so that those headers
// can take these definitions over.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <picojson.h>

#include "app/searchbox/model/hosted_tag.h"
#include "app/views/frame/sidebar_group.h"

struct ZemPluginMenuItem {
  std::wstring id, label;
  int32_t order = 0;
  int32_t when = 0;  // 0 any target, 1 file, 2 folder, 3 drive
  std::vector<std::wstring> extensions;  // lower case, no dot
};

struct ZemPluginStatusItem {
  std::wstring id, text, tip;
  int32_t order = 0;
  std::wstring owner;  // empty in the manifest copy
};


struct ZemPluginMode {
  std::wstring id, name, description, kind;
  std::string templ;  // UTF-8
};


enum ZemPluginConfigKind : int32_t {
  kZemCfgGroup = 0,
  kZemCfgSwitch = 1,
  kZemCfgDropDown = 2,
  kZemCfgSegmented = 3,
  kZemCfgInteger = 4,
  kZemCfgSlider = 5,
  kZemCfgText = 6,
  kZemCfgMultiLine = 7,
  kZemCfgPath = 8,
  kZemCfgSecret = 9,
  kZemCfgInfo = 10,
  kZemCfgButton = 11,
};

using ZemWStrPair = std::pair<std::wstring, std::wstring>;  // value, label

struct ZemPluginConfigEntry {
  int32_t kind = kZemCfgGroup;
  std::wstring key, name, description, linkText, linkUrl, defaultValue, buttonId;
  int64_t minimum = 0, maximum = 100, step = 1;
  int32_t maxLength = 0;
  int32_t rows = 4;
  std::vector<ZemWStrPair> options;
};

// The manifest part of a plug-in's registry record.
struct ZemPluginManifest {
  bool valid = false;
  std::wstring error;
  std::wstring id, name, version, author, description, icon;
  bool app = false;
  std::wstring dll;
  int32_t abi = 0;
  uint32_t caps = 0;
  std::vector<ZemPluginMenuItem> fileMenu, boxMenu;
  std::vector<ZemPluginStatusItem> statusItems;
  std::vector<ZemSidebarGroup> sidebarGroups;
  std::vector<ZemPluginMode> modes;
  std::vector<ZemHostedTag> hostedTags;
  std::vector<ZemPluginConfigEntry> config;
  std::vector<std::wstring> previewExtensions;
};

constexpr size_t kZemMaxSidebarGroups = 16;
constexpr size_t kZemMaxSidebarItems = 64;
constexpr size_t kZemMaxHostedTags = 16;
constexpr size_t kZemMaxConfigEntries = 40;

// Fills the manifest from the file's UTF-8 text (null or empty allowed).
// False with the error text set and valid false.
bool ZemPluginManifestParse(const char* utf8, size_t length, ZemPluginManifest* out);
bool ZemPluginManifestParse(const std::string& utf8, ZemPluginManifest* out);

// ---- Accessors ----
// A string member as UTF-16; empty when missing or not a string.
std::wstring ZemJsonGetWString(const picojson::object& obj, const char* key);
// ZemJsonValueText of the member; empty when missing.
std::wstring ZemJsonGetScalarText(const picojson::object& obj, const char* key);
// A string unchanged; true "1", false "0"; an integral number in decimal,
// any other number "%f"; null, arrays and objects empty.
std::wstring ZemJsonValueText(const picojson::value& value);
// Clears the list, then appends the array's non-empty string elements; in
// extension form lower-cased, less one leading "*" and then one leading ".".
void ZemJsonStringList(const picojson::value& value, bool extensionForm, std::vector<std::wstring>* out);
uint32_t ZemPluginCapsParse(const picojson::value& value);
void ZemPluginMenuItemsRead(const picojson::value& value, bool withTargets, std::vector<ZemPluginMenuItem>* out);
void ZemSidebarGroupsRead(const picojson::value& value, std::vector<ZemSidebarGroup>* out);
void ZemPluginConfigSchemaRead(const picojson::value& value, std::vector<ZemPluginConfigEntry>* out);
