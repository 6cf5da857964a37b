// The shell opener, with a debug switch that records instead.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>

#include "plugins/sidebarkit/sidebarkit.h"

namespace {
// ZEM_DEBUG_SHELL_LOG names a file that receives one line per request.
bool Recorded(const char* verb, const std::wstring& path) {
  wchar_t file[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"ZEM_DEBUG_SHELL_LOG", file, MAX_PATH);
  // A result of 0 means the variable is unset or empty, and MAX_PATH or more means the name did
  // not fit. Both leave the request to the real shell call.
  if (n == 0 || n >= MAX_PATH) return false;
  HANDLE h = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // Once the switch is set, a log that cannot be opened still counts as recorded, so no window
  // appears.
  if (h == INVALID_HANDLE_VALUE) return true;
  const std::string line = std::string(verb) + " " + EncodeUtf8(path) + "\n";
  DWORD wrote = 0;
  WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr);
  CloseHandle(h);
  return true;
}
}  // namespace

void ShellOpen(const std::wstring& path) {
  if (Recorded("open", path)) return;
  ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool ShellOpenSelected(const std::wstring& path) {
  if (Recorded("select", path)) return true;
  PIDLIST_ABSOLUTE list = ILCreateFromPathW(path.c_str());
  if (!list) return false;
  // With a count of 0 the list itself names the item: its parent folder opens with that item
  // selected.
  SHOpenFolderAndSelectItems(list, 0, nullptr, 0);
  ILFree(list);
  return true;
}
