// Calls into the host's extension functions, each in one place.
#pragma once

#include <cstdint>
#include <string>

namespace ipccompat {

// config.get with the plug-in's handle: the size (no buffer) or the bytes copied.
int32_t HostConfigGet(char* buffer, int32_t length);
// settings.get of the main window: its settings JSON, or "" (size 1 to 65536 only).
std::string ReadMainWindowSettings();

}  // namespace ipccompat
