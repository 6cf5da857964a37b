// Win32 side of the system utility functions. Every failure ends in the
// documented empty text, default or fallback value; nothing is reported.
#include "engine/foundation/memory/sysutil.h"

#include "engine/foundation/win32.h"
#include <shlobj.h>
#include <shobjidl.h>
#include <objbase.h>

namespace zem {
namespace {

// The folder texts this file returns end with exactly one backslash added
// when missing (an empty text becomes a single backslash).
void AppendBackslash(Text& path) {
  if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
}

Text FromBuffer(const wchar_t* buffer) { return Text(buffer); }

}  // namespace

Text ReadRegistryPathText(const Text& path, const Text& defaultText) {
  size_t cut = path.rfind(L'\\');
  if (cut == Text::npos) return ReadRegistryText(Text(), path, defaultText);
  return ReadRegistryText(path.substr(0, cut), path.substr(cut + 1), defaultText);
}

Text ReadRegistryText(const Text& keyPath, const Text& valueName, const Text& defaultText) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return defaultText;
  Text result = defaultText;
  const wchar_t* name = valueName.empty() ? nullptr : valueName.c_str();
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // Two bytes more than reported, zero-filled: the text is always terminated.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
    DWORD readSize = size;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &readSize) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      result = FromBuffer(buffer.data());
      if (type == REG_EXPAND_SZ && !result.empty()) {
        DWORD need = ExpandEnvironmentStringsW(result.c_str(), nullptr, 0);
        if (need > 0) {
          std::vector<wchar_t> expanded(need + 1, L'\0');
          if (ExpandEnvironmentStringsW(result.c_str(), expanded.data(), need + 1) > 0)
            result = FromBuffer(expanded.data());
        }
      }
    }
  }
  RegCloseKey(key);
  return result;
}

void EnumRegistrySubkeys(const Text& keyPath, TextArray& list, RegistryView view) {
  list.clear();
  REGSAM access = KEY_READ | (view == RegistryView::k64Bit ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, access, &key) != ERROR_SUCCESS) return;
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = 255;  // names of at most 254 characters fit with the NUL
    LSTATUS status = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) continue;  // unreadable name: skipped
    list.emplace_back(name, length);
  }
  RegCloseKey(key);
}

Text GetShortcutTarget(const Text& path) {
  SHFILEINFOW info = {};
  if (!SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_ATTRIBUTES)) return Text();
  if (!(info.dwAttributes & SFGAO_LINK)) return Text();
  Text target;
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
        wchar_t buffer[260] = {};
        if (SUCCEEDED(link->GetPath(buffer, 259, nullptr, 0))) target = FromBuffer(buffer);
      }
      file->Release();
    }
    link->Release();
  }
  return target;
}

Text GetSpecialFolderPath(int32_t csidl) {
  wchar_t buffer[MAX_PATH + 1] = {};
  if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) return Text();
  Text path = FromBuffer(buffer);
  AppendBackslash(path);
  return path;
}

Text GetSpecialFolder(int32_t number) {
  static const int32_t kCsidl[] = {0, CSIDL_PERSONAL, CSIDL_FAVORITES, CSIDL_DESKTOPDIRECTORY, CSIDL_FONTS,
                                   CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_STARTUP, CSIDL_APPDATA};
  if (number >= 1 && number <= 8) return GetSpecialFolderPath(kCsidl[number]);
  wchar_t buffer[MAX_PATH + 1] = {};
  UINT length = 0;
  switch (number) {
    case 9: length = GetWindowsDirectoryW(buffer, MAX_PATH); break;
    case 10: length = GetSystemDirectoryW(buffer, MAX_PATH); break;
    case 11: length = GetTempPathW(MAX_PATH, buffer); break;
    default: return Text();
  }
  if (length == 0 || length >= MAX_PATH) return Text();
  Text path(buffer, length);
  AppendBackslash(path);
  return path;
}

Text GetProgramFolder() {
  // Grows past MAX_PATH so a long program path is never cut.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return Text();
    if (length < buffer.size()) {
      Text path(buffer.data(), length);
      size_t cut = path.rfind(L'\\');
      if (cut == Text::npos) return Text();
      path.resize(cut + 1);
      return path;
    }
    if (buffer.size() >= 32768) return Text();
    buffer.resize(buffer.size() * 2);
  }
}

Text GetCurrentUserName() {
  wchar_t buffer[1024] = {};
  DWORD length = 1024;
  if (!GetUserNameW(buffer, &length)) return Text();
  return FromBuffer(buffer);
}

int32_t GetTimeZoneBiasMinutes() {
  TIME_ZONE_INFORMATION zone = {};
  DWORD id = GetTimeZoneInformation(&zone);
  if (id == TIME_ZONE_ID_INVALID) return -480;
  if (id == TIME_ZONE_ID_DAYLIGHT) return zone.Bias + zone.DaylightBias;
  return zone.Bias + zone.StandardBias;
}

int32_t HalfProcessorCount() {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  return HalfOfProcessorCount(static_cast<int32_t>(info.dwNumberOfProcessors));
}

}  // namespace zem
