// The Windows calls of the script tables: case and width mapping on the
// invariant locale, the system clock, and the drive check of meta paths.
#include "engine/foundation/win32.h"
#include "engine/lua/lua_table_support.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

// An empty string stands for an unknown mode, empty input and a failed conversion alike, so a
// caller cannot tell them apart.
std::string MapTextCase(std::string_view text, int32_t mode) {
  DWORD flag = 0;
  switch (mode) {
    case 1: flag = LCMAP_LOWERCASE; break;
    case 2: flag = LCMAP_UPPERCASE; break;
    case 3: flag = LCMAP_HALFWIDTH; break;
    case 4: flag = LCMAP_FULLWIDTH; break;
    default: return {};
  }
  if (text.empty()) return {};
  const std::wstring wide = zem::Utf8ToUtf16(text);
  if (wide.empty()) return {};
  // The first call has no buffer and only asks for the length in UTF-16 units. The source length
  // is passed explicitly, so no terminator is counted.
  const int need = LCMapStringW(LOCALE_INVARIANT, flag, wide.data(), int(wide.size()), nullptr, 0);
  if (need <= 0) return {};
  std::wstring out(size_t(need), L'\0');
  const int got = LCMapStringW(LOCALE_INVARIANT, flag, wide.data(), int(wide.size()), out.data(), need);
  if (got <= 0) return {};
  out.resize(size_t(got));
  return zem::Utf16ToUtf8(out);
}

int64_t NowUnixMs() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  const uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // Ticks are 100 ns steps since 1601, so 10000 make a millisecond; the constant is the span from
  // 1601 to 1970. For example, 116444736000000000 ticks give 0.
  return int64_t(ticks / 10000) - 11644473600000LL;
}

// Accepts only paths that begin with letter, colon and backslash: "C:\a" goes on to the drive
// check, "C:" and "C:a" do not. A doubled backslash anywhere also refuses the path.
bool IsLocalDrivePath(const std::wstring& path) {
  if (path.size() < 3) return false;
  const wchar_t letter = path[0];
  if (!((letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z'))) return false;
  if (path[1] != L':' || path[2] != L'\\') return false;
  if (path.find(L"\\\\") != std::wstring::npos) return false;
  const wchar_t root[4] = {letter, L':', L'\\', 0};
  const UINT type = GetDriveTypeW(root);
  // Network drives, drives of unknown type and letters without a volume are refused.
  return type != DRIVE_REMOTE && type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu
