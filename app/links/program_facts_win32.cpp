// The process's elevation, the program file's version text and the program
// icons (kept apart from the About texts, which test programs replace).
#include "app/links/system_texts.h"

#include <vector>

#include "app/base/program_utils.h"
#include "app/base/win32.h"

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
