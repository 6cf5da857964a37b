#include "app/shell/platform/system_info.h"

#include <cwctype>
#include <vector>

#include "app/shell/program_utils.h"
#include "app/shell/win32.h"

bool ZemIsElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION e{};
  DWORD size = 0;
  bool ok = GetTokenInformation(token, TokenElevation, &e, sizeof e, &size) != 0;
  CloseHandle(token);
  return ok && e.TokenIsElevated != 0;
}

std::wstring ZemFileVersionText() {
  std::wstring path = ZemModulePath();
  if (path.empty()) return {};
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) return {};
  std::vector<unsigned char> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return {};
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info || len < sizeof *info)
    return {};
  wchar_t buf[64];
  _snwprintf(buf, 63, L"%u.%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
             HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
  buf[63] = 0;
  return buf;
}

namespace {

HICON LoadAppIcon(int cxMetric, int cyMetric) {
  HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512), IMAGE_ICON,
                                             GetSystemMetrics(cxMetric), GetSystemMetrics(cyMetric), LR_DEFAULTCOLOR));
  return icon ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace

HICON ZemAppIconLarge() {
  static HICON icon = LoadAppIcon(SM_CXICON, SM_CYICON);
  return icon;
}

HICON ZemAppIconSmall() {
  static HICON icon = LoadAppIcon(SM_CXSMICON, SM_CYSMICON);
  return icon;
}

std::wstring ZemCommandLineToLink(const std::wstring& commandLine) {
  static const wchar_t kScheme[] = L"tolvar://";
  const size_t schemeLength = 9;
  if (commandLine.size() < schemeLength) return {};
  size_t at = std::wstring::npos;
  for (size_t i = 0; i + schemeLength <= commandLine.size(); ++i) {
    size_t k = 0;
    while (k < schemeLength && std::towlower(commandLine[i + k]) == kScheme[k]) ++k;
    if (k == schemeLength) {
      at = i;
      break;
    }
  }
  if (at == std::wstring::npos) return {};
  bool quoted = at > 0 && commandLine[at - 1] == L'"';
  size_t end = at;
  while (end < commandLine.size()) {
    wchar_t c = commandLine[end];
    if (c == L'"' || c == 0 || (!quoted && (c == L' ' || c == L'\t'))) break;
    ++end;
  }
  return commandLine.substr(at, end - at);
}
