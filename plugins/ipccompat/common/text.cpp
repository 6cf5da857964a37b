// Text conversions, the clock and term marking.
#include <windows.h>

#include <cwchar>

#include "plugins/ipccompat/common/common.h"

namespace ipccompat {

// Converts between UTF-16 and byte code pages by asking Windows for the needed size first and then
// filling a string of that size; the UTF-8 functions are the same conversions with the page fixed.
// An empty input and a failed size query both give an empty string, so a caller cannot tell them
// apart. The rest reads the system clocks, splits UTC ticks into local time and puts asterisks
// around matched terms. The ANSI code page and the counter frequency are worked out on first use
// and then kept.
std::string WideToUtf8(const std::wstring& text) { return WideToCodePage(CP_UTF8, text); }

std::wstring Utf8ToWide(const char* bytes, int length) { return CodePageToWide(CP_UTF8, bytes, length); }

std::wstring CodePageToWide(uint32_t codePage, const char* bytes, int length) {
  if (!bytes) return std::wstring();
  // A negative length means null-terminated bytes; strlen leaves the terminator out, so none ends
  // up in the result.
  if (length < 0) length = static_cast<int>(strlen(bytes));
  if (length == 0) return std::wstring();
  int n = MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes, length, out.data(), n);
  return out;
}

// Windows demands zero flags for the listed pages and fails the call otherwise, which
// WideToCodePage would turn into an empty string. For other pages the flag stops a character
// without an exact match from becoming a lookalike.
uint32_t WideToCodePageFlags(uint32_t codePage) {
  switch (codePage) {
    case 42:
    case 50220:
    case 50221:
    case 50222:
    case 50225:
    case 50227:
    case 50229:
    case 52936:
    case 54936:
    case 65000:
    case 65001:
      return 0;
    default:
      return codePage >= 57002 && codePage <= 57011 ? 0 : WC_NO_BEST_FIT_CHARS;
  }
}

std::string WideToCodePage(uint32_t codePage, const std::wstring& text) {
  if (text.empty()) return std::string();
  const DWORD flags = WideToCodePageFlags(codePage);
  int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The system's ANSI code page, the one other processes run with: the
// program's manifest may make its own active code page UTF-8, which CP_ACP
// would then give.
uint32_t AnsiCodePage() {
  static const uint32_t page = [] {
    uint32_t cp = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", 0, KEY_QUERY_VALUE,
                      &key) == ERROR_SUCCESS) {
      wchar_t text[16] = {};
      // The size passed leaves out the last element, so the text stays null-terminated for wcstoul
      // even if the stored value has no terminator.
      DWORD size = sizeof text - sizeof(wchar_t), type = 0;
      if (RegQueryValueExW(key, L"ACP", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
          type == REG_SZ)
        cp = static_cast<uint32_t>(wcstoul(text, nullptr, 10));
      RegCloseKey(key);
    }
    // A failed read leaves cp at 0; that and a page Windows does not accept both fall back to
    // GetACP.
    return cp && IsValidCodePage(cp) ? cp : static_cast<uint32_t>(GetACP());
  }();
  return page;
}

// Changes A to Z only and one for one, so positions found in the result also hold in the original,
// which HighlightText relies on.
std::wstring LowerAsciiWide(const std::wstring& text) {
  std::wstring out = text;
  for (wchar_t& c : out)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return out;
}

// Stops at two characters, so "C:\" becomes "C:" and a bare "\\" stays as it is.
std::wstring TrimPathTail(std::wstring path) {
  while (path.size() > 2 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

double MonotonicMillis() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // The counter becomes a double before the multiplication, which could overflow in 64-bit
  // integers.
  return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

int64_t UtcNowTicks() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

bool UtcTicksToLocal(int64_t ticks, LocalTimeParts* out) {
  if (ticks < 0) return false;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  SYSTEMTIME utc, local;
  // The null zone means the system's current time zone. On failure out is left untouched.
  if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return false;
  out->year = local.wYear;
  out->month = local.wMonth;
  out->day = local.wDay;
  out->hour = local.wHour;
  out->minute = local.wMinute;
  out->second = local.wSecond;
  return true;
}

std::wstring HighlightText(const std::wstring& text, const std::vector<std::wstring>& terms) {
  std::vector<char> marked(text.size(), 0);
  const std::wstring folded = LowerAsciiWide(text);
  for (const std::wstring& term : terms) {
    if (term.empty() || term.size() > text.size()) continue;
    const std::wstring t = LowerAsciiWide(term);
    // Moving on by one character also finds overlapping matches: "aa" in "aaa" marks all three.
    for (size_t at = folded.find(t); at != std::wstring::npos; at = folded.find(t, at + 1))
      for (size_t i = 0; i < t.size(); ++i) marked[at + i] = 1;
  }
  std::wstring out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    // An asterisk opens only where a marked run begins, so touching matches share one pair: "ab"
    // and "bc" in "abc" give "*abc*".
    if (marked[i] && (i == 0 || !marked[i - 1])) out.push_back(L'*');
    // An asterisk of the text itself is doubled to tell it from a mark: "a*b" with the term "b"
    // becomes "a***b*".
    if (text[i] == L'*') out.push_back(L'*');
    out.push_back(text[i]);
    if (marked[i] && (i + 1 == text.size() || !marked[i + 1])) out.push_back(L'*');
  }
  return out;
}

}  // namespace ipccompat
