// The plug-in's spine: the process-wide state every part of the map reads,
// the settings and theme taken from the host, and the one JSON field reader.
#pragma once
#include <cstdint>
#include <string>

#include "sdk/zemplugin.h"

namespace diskatlas {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// The seven theme colours, in the order the theme JSON is read.
struct ThemeColours {
  Rgb bg1{0x0A, 0x08, 0x24};
  Rgb bg2{0x03, 0x02, 0x08};
  Rgb panel{0x14, 0x10, 0x28};
  Rgb text{0xE8, 0xE6, 0xFF};
  Rgb dim{0x8A, 0x86, 0xB8};
  Rgb accent{0x7C, 0x5C, 0xFF};
  Rgb line{0x7C, 0x5C, 0xFF};
};

struct PluginState {
  ZemPluginHandle* handle = nullptr;
  const ZemHostApi* api = nullptr;
  ZemExt_ConfigGet_Fn configGet = nullptr;
  ZemExt_ConfigSet_Fn configSet = nullptr;
  uintptr_t gdiplusToken = 0;
  void* window = nullptr;  // HWND of the space map, null while there is none
  ZemWindowToken callerWindow = 0;
  int32_t sortMode = 0;
  bool sideBarCollapsed = false;
  float sideBarWidth = 280.0f;  // 1/96 inch
  bool privacyConsented = false;
  // The hosts that consent was given for (ConsentHostsRecord then).
  std::wstring consentedHosts;
  // The evaluation service's primary and fallback host settings, as stored.
  std::wstring serviceHosts[2];
  ThemeColours theme;
};

PluginState& State();

// The value of the first field `key` in a compact UTF-8 JSON text (a string's
// escapes decoded, any other value as its literal text); empty when absent.
std::wstring JsonFieldText(const std::string& json, const std::string& key);

// 排序 read as a decimal integer (leading blanks and a sign allowed, digits up
// to the first other character); -1 when it lies outside 0 to 3.
int32_t SortModeFromText(const std::wstring& text);
// 侧栏宽度 read the same way; -1 when outside 180 to 640.
int32_t SideBarWidthFromText(const std::wstring& text);
// A theme colour "#RRGGBB" (either case); false leaves `out` as it was.
bool ParseThemeColour(const std::wstring& text, Rgb* out);
// The theme colours replaced by the valid values of a theme JSON text.
void ApplyThemeJson(const std::string& json, ThemeColours* colours);

std::wstring ReadConfigValue(const std::string& key);
void WriteConfigValue(const std::string& key, const std::wstring& value);
std::wstring ReadDataText(const std::string& name);
void WriteDataText(const std::string& name, const std::wstring& text);
void ReadTheme();
// The four stored settings, read when a window is created.
void ReadWindowSettings();
// OnConfigChanged: the new sort mode when 排序 is among the changed keys and
// its stored value is a different valid mode, else -1.
int32_t ChangedSortMode(const char* changedKeys);
// The names of the evaluation service's two host settings.
extern const char* const kServiceHostKeys[2];
// The two host settings read into State().serviceHosts.
void ReadServiceHosts();
// OnConfigChanged: the host settings read again when either is among the
// changed keys; true when they were.
bool ChangedServiceHosts(const char* changedKeys);

// Opens or raises the space map with a path (may be empty).
void OpenSpaceMapWindow(const std::wstring& path, ZemWindowToken token);

std::wstring Utf8ToWide(const std::string& s);
std::string WideToUtf8(const std::wstring& s);
// One code point appended in UTF-8.
void AppendUtf8(uint32_t cp, std::string* out);
// strtol-like: leading blanks, a sign, digits up to the first other
// character (no digits give 0); the magnitude stops growing past 10^11.
int64_t LeadingInteger(const std::wstring& text);

}  // namespace diskatlas
