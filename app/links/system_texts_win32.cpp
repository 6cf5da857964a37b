// The build time from the program's own PE header and the system's version
// from ntdll's RtlGetVersion, looked up at run time (GetVersionEx lies to
// programs without a manifest entry for the newest system).
#include "app/links/system_texts.h"

#include <cstdio>

#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"

std::wstring ZemOsNameFromVersion(uint32_t major, uint32_t minor, uint32_t build) {
  wchar_t buffer[96];
  const wchar_t* name = nullptr;
  if (major == 10 && minor == 0)
    name = build > 21999 ? L"Windows 11" : L"Windows 10";
  else if (major == 6 && minor == 3)
    name = L"Windows 8.1";
  else if (major == 6 && minor == 2)
    name = L"Windows 8";
  else if (major == 6 && minor == 1)
    name = L"Windows 7";
  if (name)
    swprintf(buffer, 96, L"%ls (Build %u)", name, build);
  else
    swprintf(buffer, 96, L"Windows %u.%u (Build %u)", major, minor, build);
  return buffer;
}

std::wstring ZemOsNameText() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto get = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                   : nullptr;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!get || get(&info) != 0) return ZemTr(L"设置.关于.未知");
  return ZemOsNameFromVersion(info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
}

std::wstring ZemBuildTimeFromStamp(uint32_t stamp) {
  if (stamp == 0) return ZemTr(L"设置.关于.未知");
  // Seconds since 1970 to 100 ns since 1601.
  const uint64_t ticks = (static_cast<uint64_t>(stamp) + 11644473600ull) * 10000000ull;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, local{};
  SYSTEMTIME t{};
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) return ZemTr(L"设置.关于.未知");
  wchar_t buffer[40];
  swprintf(buffer, 40, L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return buffer;
}

std::wstring ZemBuildTimeText() {
  const std::string pinned = ZemDebugValue("ZEM_DEBUG_BUILD_TIME");
  if (!pinned.empty()) return ZemUtf8ToWide(pinned);
  const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
  if (!base) return ZemTr(L"设置.关于.未知");
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return ZemTr(L"设置.关于.未知");
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return ZemTr(L"设置.关于.未知");
  return ZemBuildTimeFromStamp(nt->FileHeader.TimeDateStamp);
}
