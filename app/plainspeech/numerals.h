// Arabic and Chinese numerals (digits, financial forms, units, 廿 and 卅)
// read into 64-bit integers. Chinese forms stop at 9 x 10^14; a run of ASCII
// digits at 18 digits.
#pragma once
#include <cstdint>
#include <string>

constexpr int64_t kZemNumeralLimit = 900000000000000LL;

int ZemDigitValue(wchar_t c);
int64_t ZemNumeralUnitValue(wchar_t c);
bool ZemIsNumeralChar(wchar_t c);
bool ZemParseNumeral(const std::wstring& text, int64_t* value);
bool ZemParseSmallCount(const std::wstring& text, int64_t* value);

// Running state of a unit numeral.
struct ZemNumeralState {
  int64_t pending = 0;  // N
  int64_t lastUnit = 0; // U
  bool zeroSeen = false;
  int64_t section = 0;  // S
};
// Adds the pending number to the section sum; false when the limit would pass.
bool ZemNumeralFlush(ZemNumeralState& st);
