/*
 * Wraps the Windows calls and text rules that other code builds on. The text helpers build on each
 * other: counts and relative times are grouped by ZemFormatThousands, then put into a translated
 * template by ZemFormat, whose text comes from ZemTr. Current time and window DPI each pass
 * through a replaceable function pointer, so a test can fix both; a null pointer means the
 * system's answer. Failures show as an empty string, "-" or a default value, not as exceptions of
 * their own.
 */
#include "app/base/program_utils.h"

#include <cstdio>

#include "app/base/localisation.h"
#include "app/base/win32.h"

namespace {

int64_t (*g_clock)() = nullptr;

// 1970-01-01 as a FILETIME, which counts 100 ns steps from 1601. One millisecond is 10000 steps,
// so Unix time 1 becomes 116444736000010000.
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;

FILETIME UnixMsToFileTime(int64_t unixMs) {
  uint64_t t = static_cast<uint64_t>(unixMs * 10000 + kUnixEpochAsFileTime);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(t);
  ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return ft;
}

bool LocalTimeOf(int64_t unixMs, SYSTEMTIME* local) {
  FILETIME ft = UnixMsToFileTime(unixMs);
  SYSTEMTIME utc;
  if (!FileTimeToSystemTime(&ft, &utc)) return false;
  // The null zone means the system's current time zone.
  return SystemTimeToTzSpecificLocalTime(nullptr, &utc, local) != 0;
}

std::wstring Printf(const wchar_t* fmt, ...) {
  wchar_t buf[128];
  va_list args;
  va_start(args, fmt);
  int n = _vsnwprintf(buf, 127, fmt, args);
  va_end(args);
  // _vsnwprintf returns a negative number when the text is cut and then writes no terminator, so
  // the length is set to 127 and the terminator put in by hand.
  if (n < 0) n = 127;
  buf[n] = 0;
  return buf;
}

}  // namespace

void ZemSetClockForTests(int64_t (*nowUnixMs)()) { g_clock = nowUnixMs; }

int64_t ZemNowUnixMs() {
  if (g_clock) return g_clock();
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  uint64_t t = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return (static_cast<int64_t>(t) - kUnixEpochAsFileTime) / 10000;
}

std::wstring ZemModulePath() {
  // Grown until the whole name fits: a cut name would send the
  // configuration and the index to a wrong folder.
  std::wstring buf(260, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the name was cut, so only a smaller one is accepted.
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    // The size doubles from 260, so the last attempt is made with 66560 characters; after that the
    // path counts as unreadable.
    if (buf.size() >= 65536) return {};
    buf.resize(buf.size() * 2);
  }
}

std::wstring ZemExeDir() {
  std::wstring path = ZemModulePath();
  size_t cut = path.rfind(L'\\');
  return cut == std::wstring::npos ? path : path.substr(0, cut);
}

namespace {
int (*g_dpiSource)(HWND) = nullptr;
}  // namespace

void ZemSetDpiSourceForTests(int (*dpiOf)(HWND hwnd)) { g_dpiSource = dpiOf; }

int ZemGetDpi(HWND hwnd) {
  if (g_dpiSource) return g_dpiSource(hwnd);
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up at run time and kept, so the program still starts on a Windows whose user32.dll
  // lacks this function.
  static GetDpiForWindowFn fn = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<GetDpiForWindowFn>(
                        reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                  : nullptr;
  }();
  if (fn && hwnd) {
    UINT dpi = fn(hwnd);
    if (dpi) return static_cast<int>(dpi);
  }
  // Reached for a null window, a missing function or a DPI of 0. GetDC(nullptr) gives the screen's
  // device context.
  HDC dc = GetDC(hwnd);
  if (!dc) return 96;
  int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(hwnd, dc);
  return dpi > 0 ? dpi : 96;
}

std::wstring ZemUtf8ToWide(const char* utf8) {
  if (!utf8 || !*utf8) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  // The count includes the terminator because the length passed is -1. So 0 is a failure and 1 an
  // empty text, and the last character is cut off again below.
  if (n <= 1) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  if (!MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n)) return {};
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// Goes through c_str(), so the text ends at the first NUL.
std::wstring ZemUtf8ToWide(const std::string& utf8) { return ZemUtf8ToWide(utf8.c_str()); }

std::string ZemWideToUtf8(const wchar_t* wide) {
  if (!wide || !*wide) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n), '\0');
  if (!WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr)) return {};
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string ZemWideToUtf8(const std::wstring& wide) { return ZemWideToUtf8(wide.c_str()); }

namespace {

// Depth of arrays and objects, counted outside strings.
bool NestingWithin(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so the quote in \" does not end the string and brackets after
      // it are still not counted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

picojson::value ZemParseJson(const std::string& utf8, std::string* error) {
  picojson::value v;
  std::string err;
  // Checked before picojson sees the text, because its parser calls itself for nested values and
  // very deep input could use up the stack.
  if (!NestingWithin(utf8, 100)) {
    err = "JSON nested deeper than 100 levels";
  } else {
    auto it = picojson::parse(v, utf8.begin(), utf8.end(), &err);
    if (err.empty()) {
      // Only white space may follow the value.
      for (; it != utf8.end(); ++it) {
        if (*it != ' ' && *it != '\t' && *it != '\r' && *it != '\n') {
          err = "unexpected text after the JSON value";
          break;
        }
      }
    }
  }
  // Drops whatever was parsed before the error, so a caller that ignores the error text gets a
  // null value and not half a document.
  if (!err.empty()) v = picojson::value();
  if (error) *error = err;
  return v;
}

std::string ZemJsonQuote(const std::wstring& text) {
  return picojson::value(ZemWideToUtf8(text)).serialize();
}

std::string ZemSqlEscapeUtf8(const std::wstring& text) { return ZemWideToUtf8(ZemSqlQuote(text)); }

std::wstring ZemSqlQuote(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + 2);
  for (wchar_t c : text) {
    out += c;
    // "it's" becomes "it''s". The surrounding quotes are added only by ZemSqlLiteralUtf8.
    if (c == L'\'') out += L'\'';
  }
  return out;
}

std::string ZemSqlLiteralUtf8(const std::wstring& text) {
  return "'" + ZemSqlEscapeUtf8(text) + "'";
}

std::wstring ZemBetween(const std::wstring& text, const std::wstring& set) {
  size_t first = text.find_first_not_of(set);
  // A text made up of `set` characters alone, or an empty one, has nothing to keep.
  if (first == std::wstring::npos) return {};
  size_t last = text.find_last_not_of(set);
  return text.substr(first, last - first + 1);
}

namespace {

// The end of "{N:one|other}" starting at `at` (one past its closing brace),
// or 0 when no such choice starts there. Inside, only {0}..{3} may nest.
size_t FormatChoiceEnd(const std::wstring& t, size_t at, size_t* bar) {
  // For "{0:item|items}" at 0, bar becomes 7 and the result is 14. A result of 0 cannot be
  // confused with a real end, since an end lies past the opening brace.
  if (at + 3 >= t.size() || t[at] != L'{' || t[at + 1] < L'0' || t[at + 1] > L'3' || t[at + 2] != L':') return 0;
  *bar = std::wstring::npos;
  for (size_t i = at + 3; i < t.size(); ++i) {
    if (t[i] == L'}') return *bar == std::wstring::npos ? 0 : i + 1;
    if (t[i] == L'|' && *bar == std::wstring::npos) *bar = i;
    else if (t[i] == L'{') {
      // A nested placeholder is stepped over whole, so its closing brace is not taken for the end
      // of the choice.
      if (i + 2 >= t.size() || t[i + 1] < L'0' || t[i + 1] > L'3' || t[i + 2] != L'}') return 0;
      i += 2;
    }
  }
  return 0;
}

std::wstring FormatFill(const std::wstring& tmpl, const std::wstring* const args[4], bool choices) {
  std::wstring out;
  out.reserve(tmpl.size() + args[0]->size() + args[1]->size());
  for (size_t i = 0; i < tmpl.size();) {
    size_t bar = 0;
    const size_t end = choices ? FormatChoiceEnd(tmpl, i, &bar) : 0;
    if (end) {
      // The first form when the count reads exactly "1".
      const bool one = *args[tmpl[i + 1] - L'0'] == L"1";
      // With bar 7 and end 14, the first form is 4 characters from 3, "item", and the other 5
      // characters from 8, "items".
      const std::wstring form = one ? tmpl.substr(i + 3, bar - i - 3) : tmpl.substr(bar + 1, end - 1 - bar - 1);
      // Choices are off for the inner call, so the recursion goes one level deep.
      out += FormatFill(form, args, false);
      i = end;
    } else if (tmpl[i] == L'{' && i + 2 < tmpl.size() && tmpl[i + 2] == L'}' && tmpl[i + 1] >= L'0' &&
               tmpl[i + 1] <= L'3') {
      // The argument goes straight to the output and is not scanned again, so a file name holding
      // "{1}" stays as it is.
      out += *args[tmpl[i + 1] - L'0'];
      i += 3;
    } else {
      out += tmpl[i++];
    }
  }
  return out;
}

}  // namespace

std::wstring ZemFormat(const std::wstring& tmpl, const std::wstring& a0, const std::wstring& a1,
                       const std::wstring& a2, const std::wstring& a3) {
  const std::wstring* const args[4] = {&a0, &a1, &a2, &a3};
  return FormatFill(tmpl, args, true);
}

std::wstring ZemFormatThousands(int64_t n) {
  std::wstring digits = Printf(L"%lld", static_cast<long long>(n));
  // The sign is copied first and left out of the count, so -100 does not become "-,100".
  size_t start = (!digits.empty() && digits[0] == L'-') ? 1 : 0;
  std::wstring out;
  size_t count = digits.size() - start;
  out.append(digits, 0, start);
  for (size_t i = 0; i < count; ++i) {
    // A comma goes in wherever a multiple of three digits remains: 12345 gets one at i = 2, with
    // three digits to come.
    if (i > 0 && (count - i) % 3 == 0) out += L',';
    out += digits[start + i];
  }
  return out;
}

std::wstring ZemFormatLargeCount(int64_t n) {
  std::wstring grouped = ZemFormatThousands(n);
  if (n < 10000) return grouped;
  double v = static_cast<double>(n) / 10000.0;
  // Whole multiples lose the decimal: 20000 gives "2", while 12345 gives "1.2".
  std::wstring w = (v == static_cast<double>(static_cast<int64_t>(v))) ? Printf(L"%.0f", v)
                                                                       : Printf(L"%.1f", v);
  return grouped + ZemFormat(ZemTr(L"时间.N万"), w);
}

bool ZemNowFileTime(int64_t unixMs) { return unixMs >= 1 && unixMs - ZemNowUnixMs() > 60000; }

std::wstring ZemFormatDateTime(int64_t unixMs) {
  SYSTEMTIME t;
  if (unixMs <= 0 || !LocalTimeOf(unixMs, &t)) return L"-";
  return Printf(L"%04d-%02d-%02d %02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
}

std::wstring ZemFormatDate(int64_t unixMs) {
  SYSTEMTIME t;
  if (unixMs <= 0 || !LocalTimeOf(unixMs, &t)) return L"-";
  return Printf(L"%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay);
}

std::wstring ZemFormatRelativeTime(int64_t unixMs) {
  if (unixMs <= 0) return L"-";
  // A time over a minute ahead is shown as a date. One 30 seconds ahead passes on, is raised to 0
  // below and reads as the newest step, so small clock differences do not show.
  if (ZemNowFileTime(unixMs)) return ZemFormatDateTime(unixMs);
  int64_t s = (ZemNowUnixMs() - unixMs) / 1000;
  if (s < 0) s = 0;
  if (s < 60) return ZemTr(L"时间.刚刚");
  if (s < 3600) return ZemFormat(ZemTr(L"时间.N分钟"), ZemFormatThousands(s / 60));
  if (s < 86400) return ZemFormat(ZemTr(L"时间.N小时"), ZemFormatThousands(s / 3600));
  int64_t d = s / 86400;
  if (d < 30) return ZemFormat(ZemTr(L"时间.N天"), ZemFormatThousands(d));
  // A month is 30 days and a year 12 of these, so 359 days give 11 months and 360 days already
  // give 1 year.
  int64_t m = d / 30;
  if (m <= 11) return ZemFormat(ZemTr(L"时间.N个月"), ZemFormatThousands(m));
  return ZemFormat(ZemTr(L"时间.N年"), ZemFormatThousands(m / 12));
}

std::wstring ZemFormatAttributes(uint32_t a) {
  if (a == 0) return L"-";
  static const struct {
    uint32_t bit;
    const wchar_t* key;
  } kBits[] = {{0x10, L"属性.目录"}, {0x01, L"属性.只读"}, {0x02, L"属性.隐藏"},
               {0x04, L"属性.系统"}, {0x20, L"属性.归档"}};
  std::wstring out;
  // The texts follow the order of kBits, not of the bit values. Bits not listed add nothing, so a
  // value such as 0x80 alone ends as "-".
  for (const auto& b : kBits) {
    if (a & b.bit) out += ZemTr(b.key) + L" ";
  }
  while (!out.empty() && out.back() == L' ') out.pop_back();
  return out.empty() ? L"-" : out;
}

