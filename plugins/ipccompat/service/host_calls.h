// Calls into the host's extension functions, each in one place.
#pragma once

#include <cstdint>
#include <string>

namespace ipccompat {

// config.get with the plug-in's handle: the size (no buffer) or the bytes copied.
int32_t HostConfigGet(char* buffer, int32_t length);
// settings.get of the main window: its settings JSON, or "" (size 1 to 65536 only).
std::string ReadMainWindowSettings();
// The main window's functions; each answers false when the host lacks it.
bool HostSettingsSet(const char* json);
bool HostWindowCmd(const char* command);
// A new blank window: true with its token (0 for a refusal).
bool HostWindowCreate(int64_t* token);
bool HostSettingsWindowOpen();
bool HostSetSearchText(int64_t token, const std::string& text);
bool HostShowMainWindow();

}  // namespace ipccompat
