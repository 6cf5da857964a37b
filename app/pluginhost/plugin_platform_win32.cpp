// The registry's system calls. Modules are loaded with the DLL-load-folder
// and default-folders search, so a dependency is looked for beside the
// plug-in, in the program folder and in System32, never in the current
// folder or on PATH.
#include "app/pluginhost/plugin_platform.h"

#include "app/base/win32.h"

#include <shlwapi.h>

namespace {

class SystemPlatform : public ZemPluginPlatform {
 public:
  std::vector<std::wstring> ListFolders(const std::wstring& folder) override {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) names.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
  }

  bool IsFile(const std::wstring& path) override {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  }

  uint64_t WriteTime(const std::wstring& path) override {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 0;
    FILETIME ft{};
    BOOL ok = GetFileTime(f, nullptr, nullptr, &ft);
    CloseHandle(f);
    return ok ? (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime : 0;
  }

  void* LoadModule(const std::wstring& path) override {
    // No error boxes for a module that does not load.
    UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE m = LoadLibraryExW(path.c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    SetErrorMode(old);
    return m;
  }

  void* Symbol(void* module, const char* name) override {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
  }
};

ZemPluginPlatform* g_override = nullptr;

}  // namespace

ZemPluginPlatform& ZemPluginSystemPlatform() {
  static SystemPlatform system;
  return system;
}

ZemPluginPlatform& ZemPluginPlatformGet() { return g_override ? *g_override : ZemPluginSystemPlatform(); }

void ZemPluginSetPlatformForTests(ZemPluginPlatform* platform) { g_override = platform; }

bool ZemFullPathName(const std::wstring& path, std::wstring* out) {
  out->clear();
  wchar_t buf[1040];
  DWORD n = GetFullPathNameW(path.c_str(), 1040, buf, nullptr);
  if (n == 0 || n >= 1040) return false;
  out->assign(buf, n);
  return true;
}

bool ZemPathIsRelative(const std::wstring& path) { return PathIsRelativeW(path.c_str()) != FALSE; }

uint64_t ZemFileWriteTime(const std::wstring& path) { return ZemPluginSystemPlatform().WriteTime(path); }
