#include <windows.h>

#include "plugins/agentgate/core/core.h"

namespace agentgate {

std::wstring StoredConfigPath() {
  HMODULE self = nullptr;
  wchar_t dll[MAX_PATH];
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&StoredConfigPath), &self))
    return std::wstring();
  DWORD n = GetModuleFileNameW(self, dll, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  std::wstring path(dll, n);
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"data\\配置";
}

int RereadWaitMs() { return 2000; }

}  // namespace agentgate
