// Small helpers the whole program shares: the program folder, window DPI,
// UTF-8/UTF-16 conversion, JSON and SQL quoting, trimming, the {0}-style
// template filler, number, date, relative-time and attribute texts, and
// opening the clipboard. Texts are UTF-16 unless the name says Utf8.
#pragma once
#include <cstdint>
#include <string>

#include <picojson.h>

struct HWND__;
typedef HWND__* HWND;

// The program file's full path (empty when it cannot be read).
std::wstring ZemModulePath();
// Folder of the program file, without a trailing backslash.
std::wstring ZemExeDir();
// DPI of a window (the screen for null); 96 when nothing answers.
int ZemGetDpi(HWND hwnd);
// Tests answer the DPI themselves (Wine cannot move a window to a monitor of
// another DPI); null restores the system's answer.
void ZemSetDpiSourceForTests(int (*dpiOf)(HWND hwnd));

std::wstring ZemUtf8ToWide(const char* utf8);
std::wstring ZemUtf8ToWide(const std::string& utf8);
std::string ZemWideToUtf8(const wchar_t* wide);
std::string ZemWideToUtf8(const std::wstring& wide);

// Parses the whole UTF-8 text (nesting depth at most 100). The error text is
// empty on success; callers treat any other text as "no value".
picojson::value ZemParseJson(const std::string& utf8, std::string* error);
// The text as a JSON string literal, quotes included.
std::string ZemJsonQuote(const std::wstring& text);

// SQL string escaping: every single quote doubled.
std::string ZemSqlEscapeUtf8(const std::wstring& text);
std::wstring ZemSqlQuote(const std::wstring& text);
// The escaped text between single quotes.
std::string ZemSqlLiteralUtf8(const std::wstring& text);

// The text without leading and trailing characters of `set`.
std::wstring ZemBetween(const std::wstring& text, const std::wstring& set);

// Fills {0}..{3} of the template, and each count choice {N:one|other} with
// `one` when argument N is "1", else `other` (either may hold {0}..{3});
// anything else is copied unchanged.
std::wstring ZemFormat(const std::wstring& tmpl, const std::wstring& a0 = L"",
                       const std::wstring& a1 = L"", const std::wstring& a2 = L"",
                       const std::wstring& a3 = L"");
// 1234567 -> "1,234,567".
std::wstring ZemFormatThousands(int64_t n);
// Grouped digits, followed by the ten-thousands text from 10000 on.
std::wstring ZemFormatLargeCount(int64_t n);

// Times are Unix times in milliseconds.
// True when the time is 1 or more and more than 60 s after now.
bool ZemNowFileTime(int64_t unixMs);
std::wstring ZemFormatDateTime(int64_t unixMs);  // local "YYYY-MM-DD hh:mm", "-" for <= 0
std::wstring ZemFormatDate(int64_t unixMs);      // local "YYYY-MM-DD", "-" for <= 0
std::wstring ZemFormatRelativeTime(int64_t unixMs);
// Directory, read-only, hidden, system, archive texts; "-" when none.
std::wstring ZemFormatAttributes(uint32_t attributes);

// Clock hook for tests: when set, replaces GetSystemTimeAsFileTime (Unix ms).
void ZemSetClockForTests(int64_t (*nowUnixMs)());
int64_t ZemNowUnixMs();
