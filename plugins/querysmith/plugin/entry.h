// What the plug-in's exports do, callable in-process by tests; the exports
// themselves only forward here.
#pragma once
#include <string>

#include "sdk/zemplugin.h"

namespace querysmith {

// Appends the UTF-8 text as a JSON string: quote, backslash and line feed
// escaped, other bytes below 0x20 as \u00XX, every other byte unchanged.
void AppendJsonString(const std::string& text, std::string* out);
// The search-box menu of a window: one item open-sqlgen with the builder's
// name in that window's language.
std::string SearchBoxMenuJson(ZemWindowToken token);

int32_t PluginInit(ZemPluginHandle* h, const ZemHostApi* api);
void PluginShutdown();
void PluginOnDisabled();
void PluginOnEvent(int32_t event, uint64_t arg1);
int32_t PluginBuildMenu(const char* place, ZemWindowToken token, char* out, int32_t outSize);
void PluginOnCommand(const char* command, ZemWindowToken token);
int32_t PluginOnSearchMode(const char* mode, ZemWindowToken token, const char* text);

// Test switch: the next GDI+ start fails.
void SetGdiplusStartFails(bool fails);

}  // namespace querysmith
