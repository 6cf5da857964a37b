// Small routines shared by every folder of the plug-in: flat readers of the
// JSON texts the host and the engine hand over, the escaper of the engine's
// search chains, text conversions, the monotonic clock and the marking of
// search terms in names and paths. None keeps state; any thread may call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ipccompat {

// The readers find the first occurrence of "key" anywhere in the text (they
// know nothing of nesting), then the first ':' after it.
bool JsonGetString(const std::string& text, const char* key, std::string* out);
bool JsonGetRaw(const std::string& text, const char* key, std::string* out);
std::vector<std::string> JsonGetAllStrings(const std::string& text, const char* key);
// "1", "true", "True" and "TRUE" are on, any other value found is off, an
// absent key gives the default. The first reads a quoted value, the second
// the value as written.
bool JsonGetBool(const std::string& text, const char* key, bool fallback);
bool JsonGetBoolRaw(const std::string& text, const char* key, bool fallback);
// A quoted decimal number, wholly consumed and above 0; else the default.
int32_t JsonGetInt(const std::string& text, const char* key, int32_t fallback);
// The contents of a JSON string literal, without the quotes.
std::string JsonEscape(const std::string& text);

std::string WideToUtf8(const std::wstring& text);
// length < 0: the bytes end at their first zero byte.
std::wstring Utf8ToWide(const char* bytes, int length);
std::wstring LowerAsciiWide(const std::wstring& text);
// Trailing '\' and '/' removed one at a time while longer than 2 characters.
std::wstring TrimPathTail(std::wstring path);
double MonotonicMillis();

// The system clock as 100 ns ticks since 1601-01-01 UTC, and such an
// instant in the local time of the system's time zone.
int64_t UtcNowTicks();
struct LocalTimeParts {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
bool UtcTicksToLocal(int64_t ticks, LocalTimeParts* out);
// Each maximal run of characters covered by a term between two '*', each
// '*' of the text itself doubled.
std::wstring HighlightText(const std::wstring& text, const std::vector<std::wstring>& terms);

// The code page of ANSI records: the system's ANSI code page. Every ANSI
// conversion of the plug-in goes through these.
uint32_t AnsiCodePage();
std::wstring CodePageToWide(uint32_t codePage, const char* bytes, int length);
std::string WideToCodePage(uint32_t codePage, const std::wstring& text);

}  // namespace ipccompat
