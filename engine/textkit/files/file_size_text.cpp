// Byte counts as short texts. Numbers are formatted here rather than by the
// C runtime so the texts are the same whichever printf the binary links.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/textkit/files/shell_icons.h"

namespace tolvar_file {

namespace {

// The value rounded to two decimals, halves away from zero.
double RoundTwoDecimals(double value) {
  const double magnitude = std::fabs(value);
  if (magnitude <= 1e-6) return value;
  double whole;
  const double fraction = std::modf(magnitude * 100.0 + 1e-6, &whole);
  if (fraction >= 0.5) whole += 1.0;
  const double rounded = whole / 100.0;
  return value < 0 ? -rounded : rounded;
}

// Writes a value of two decimals at most the way "%.15G" does for numbers
// of this size: no trailing zeros, no exponent.
Text NumberText(double value) {
  if (std::fabs(value) <= 1e-6) return L"0";
  if (std::fabs(value) >= 1e15) {
    // Only huge negative byte counts get here (positive ones change unit).
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    return Text(buffer, buffer + std::strlen(buffer));
  }
  const bool negative = value < 0;
  const int64_t hundredths = static_cast<int64_t>(std::llround(std::fabs(value) * 100.0));
  Text out = negative ? L"-" : L"";
  out += std::to_wstring(hundredths / 100);
  const int cents = static_cast<int>(hundredths % 100);
  if (cents) {
    out.push_back(L'.');
    out.push_back(static_cast<wchar_t>(L'0' + cents / 10));
    if (cents % 10) out.push_back(static_cast<wchar_t>(L'0' + cents % 10));
  }
  return out;
}

}  // namespace

Text FormatFileSize(int64_t size) {
  static const wchar_t* const kUnits[] = {L"Byte", L"KB", L"MB", L"GB", L"TB", L"PB"};
  if (size == -1) return Text();
  double value = static_cast<double>(size);
  int unit = 0;
  while (value >= 1024.0) {
    value *= 1.0 / 1024.0;
    ++unit;
  }
  if (unit > 5) return L"MaxSize";
  return NumberText(RoundTwoDecimals(value)) + L" " + kUnits[unit];
}

}  // namespace tolvar_file
