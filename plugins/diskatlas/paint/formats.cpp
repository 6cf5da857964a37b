// Number formats of the map's texts.
#include <cstdio>

#include "plugins/diskatlas/paint/paint.h"

namespace diskatlas {

// The unit is chosen from the byte count by powers of 1024: 1023 prints as "1023 B" and 1536 as
// "1.5 KB". GB and TB carry two decimals.
std::wstring FormatByteSize(uint64_t n) {
  wchar_t buf[64];
  if (n < 1024ULL) {
    swprintf(buf, 64, L"%llu B", static_cast<unsigned long long>(n));
  } else if (n < 1048576ULL) {
    swprintf(buf, 64, L"%.1f KB", static_cast<double>(n) / 1024.0);
  } else if (n < 1073741824ULL) {
    swprintf(buf, 64, L"%.1f MB", static_cast<double>(n) / 1048576.0);
  } else if (n < 1099511627776ULL) {
    swprintf(buf, 64, L"%.2f GB", static_cast<double>(n) / 1073741824.0);
  } else {
    swprintf(buf, 64, L"%.2f TB", static_cast<double>(n) / 1099511627776.0);
  }
  return buf;
}

std::wstring FormatGroupedCount(uint64_t count) {
  wchar_t buf[32];
  swprintf(buf, 32, L"%lld", static_cast<long long>(count));
  std::wstring digits = buf, out;
  size_t lead = digits.size() && digits[0] == L'-' ? 1 : 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    size_t fromRight = digits.size() - i;
    // For 1234567 a comma goes in where 6 and 3 digits remain, giving 1,234,567. Comparing with
    // `lead` prevents a comma at the very start or straight after a minus sign.
    if (i > lead && fromRight % 3 == 0) out += L',';
    out += digits[i];
  }
  return out;
}

std::wstring FormatWanCount(int64_t n) {
  if (n <= 9999) return FormatGroupedCount(static_cast<uint64_t>(n));
  double x = static_cast<double>(n) / 10000.0;
  wchar_t buf[64];
  // 1234567 gives x = 123.4567 and prints as "123万". Below 100 one decimal is kept, so 12345 is
  // "1.2万", and 20000 first becomes "2.0万" and then "2万".
  if (x >= 100) {
    swprintf(buf, 64, L"%lld万", static_cast<long long>(x + 0.5));
    return buf;
  }
  swprintf(buf, 64, L"%.1f万", x);
  std::wstring t = buf;
  size_t at = t.find(L".0万");
  if (t.size() > 2 && at != std::wstring::npos) t.erase(at, 2);
  return t;
}

}  // namespace diskatlas
