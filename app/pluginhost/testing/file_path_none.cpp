// No engine: no indexed file has a path. A member of its own, so a program
// with file names of its own (bench/pluginhost) leaves it out.
#include "app/pluginhost/host_windows.h"

bool ZemPluginFilePath(uint32_t, std::wstring*) { return false; }
