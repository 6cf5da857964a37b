// The system calls of the registry behind one interface: listing the plugins
// folder, file facts, loading a module and finding its exports, full paths.
// The real one is plugin_platform_win32.cpp; tests put one of their own in
// place to hand out in-process export tables as modules.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ZemPluginPlatform {
 public:
  virtual ~ZemPluginPlatform() = default;
  // Names of the sub-folders of a folder (none for a missing folder).
  virtual std::vector<std::wstring> ListFolders(const std::wstring& folder) = 0;
  // GetFileAttributesW succeeds and the path is no folder.
  virtual bool IsFile(const std::wstring& path) = 0;
  virtual uint64_t WriteTime(const std::wstring& path) = 0;
  // Null on failure. Dependencies come from the module's folder, the program
  // folder and the system folder only.
  virtual void* LoadModule(const std::wstring& path) = 0;
  virtual void* Symbol(void* module, const char* name) = 0;
};

ZemPluginPlatform& ZemPluginPlatformGet();
// Null: back to the system.
void ZemPluginSetPlatformForTests(ZemPluginPlatform* platform);
ZemPluginPlatform& ZemPluginSystemPlatform();

// GetFullPathNameW into 1040 units; false when it fails or is empty.
bool ZemFullPathName(const std::wstring& path, std::wstring* out);
bool ZemPathIsRelative(const std::wstring& path);
