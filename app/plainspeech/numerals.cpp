/*
 * Turns a numeral text into an integer by one of three readings: plain ASCII digits, a row of
 * digits in either script, or digits with units. The unit reading keeps a running state that
 * ZemNumeralFlush closes at each large unit and at the end. ZemParseSmallCount sits on top for
 * loose counts such as 三五. A failed parse leaves the output untouched, and a null output only asks
 * whether the text is a numeral.
 */
#include "app/plainspeech/numerals.h"

#include <cwchar>

namespace {

struct DigitRow {
  int value;
  const wchar_t* chars;
};
// Each digit stands in one row only, so the order of rows does not affect the answer.
const DigitRow kDigits[] = {
    {0, L"0\u3007零"}, {1, L"1一壹"},   {2, L"2二两俩贰貳"}, {3, L"3三仨叁參叄"}, {4, L"4四肆"},
    {5, L"5五伍"},      {6, L"6六陆陸"}, {7, L"7七柒"},       {8, L"8八捌"},       {9, L"9九玖"},
};

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsTens(wchar_t c) { return c == L'廿' || c == L'卅'; }

}  // namespace

int ZemDigitValue(wchar_t c) {
  // wcschr also finds the terminating zero, so without this test a zero unit would read as digit
  // 0.
  if (c == 0) return -1;
  for (const DigitRow& r : kDigits)
    if (std::wcschr(r.chars, c)) return r.value;
  return -1;
}

// Zero means that c is no unit; callers test for > 0.
int64_t ZemNumeralUnitValue(wchar_t c) {
  switch (c) {
    case L'十': case L'拾': return 10;
    case L'百': case L'佰': case L'陌': return 100;
    case L'千': case L'仟': return 1000;
    case L'万': case L'萬': return 10000;
    case L'亿': case L'億': return 100000000;
    default: return 0;
  }
}

bool ZemIsNumeralChar(wchar_t c) {
  return ZemDigitValue(c) >= 0 || ZemNumeralUnitValue(c) > 0 || IsTens(c);
}

bool ZemNumeralFlush(ZemNumeralState& st) {
  int64_t add = st.pending;
  // A digit left after a unit counts in tenths of that unit: 一百五 is 100 + 5 x 10 = 150. A zero in
  // between cancels this, so 一百零五 is 105.
  if (st.pending > 0 && st.lastUnit >= 10 && !st.zeroSeen) add = st.pending * (st.lastUnit / 10);
  if (st.section + add > kZemNumeralLimit) return false;
  st.section += add;
  st.pending = 0;
  st.zeroSeen = false;
  return true;
}

bool ZemParseNumeral(const std::wstring& t, int64_t* value) {
  if (t.empty()) return false;
  bool allAscii = true, allDigits = true;
  for (wchar_t c : t) {
    if (!IsAsciiDigit(c)) allAscii = false;
    if (ZemDigitValue(c) < 0 && !IsTens(c)) allDigits = false;
  }
  if (allAscii) {
    // Eighteen digits fit in 64 bits, so the loop needs no overflow test.
    if (t.size() > 18) return false;
    int64_t v = 0;
    for (wchar_t c : t) v = v * 10 + (c - L'0');
    if (value) *value = v;
    return true;
  }
  if (allDigits) {
    int64_t v = 0;
    for (wchar_t c : t) {
      if (v > kZemNumeralLimit) return false;
      // 廿 and 卅 stand for their tens digit here: 廿五 reads 2, then 25.
      int d = c == L'廿' ? 2 : c == L'卅' ? 3 : ZemDigitValue(c);
      v = v * 10 + d;
    }
    // With no digit after it, the tens sign still needs its zero: 廿 is 20.
    if (IsTens(t.back())) v *= 10;
    if (value) *value = v;
    return true;
  }
  ZemNumeralState st;
  int64_t high = 0;
  for (wchar_t c : t) {
    int d = ZemDigitValue(c);
    int64_t u = ZemNumeralUnitValue(c);
    if (IsTens(c)) {
      if (!ZemNumeralFlush(st)) return false;
      int64_t add = c == L'廿' ? 20 : 30;
      if (st.section + add > kZemNumeralLimit) return false;
      st.section += add;
      st.pending = 0;
      st.zeroSeen = false;
    } else if (d >= 0) {
      if (d == 0) st.zeroSeen = true;
      // ASCII digits build up one number before a unit, so 12万 is 120000; a Chinese digit replaces
      // the pending one.
      if (IsAsciiDigit(c) && st.pending > 0) {
        if (st.pending > kZemNumeralLimit / 10) return false;
        st.pending = st.pending * 10 + d;
      } else {
        st.pending = d;
      }
    } else if (u > 0 && u < 10000) {
      // A unit without a digit counts once: 十五 is 10 + 5.
      int64_t m = st.pending == 0 ? u : u * st.pending;
      if (st.section + m > kZemNumeralLimit) return false;
      st.section += m;
      st.pending = 0;
      st.zeroSeen = false;
      st.lastUnit = u;
    } else if (u >= 10000) {
      // A large unit at the very start also counts once, so 万 alone is 10000.
      if (st.pending == 0 && st.section == 0 && high == 0) st.pending = 1;
      // After 万 or 亿 the digit before the next large unit counts as it
      // stands: 3亿5万 is 300050000, not 350000000 x 10000.
      if (st.lastUnit >= 10000) {
        if (st.section + st.pending > kZemNumeralLimit) return false;
        st.section += st.pending;
        st.pending = 0;
        st.zeroSeen = false;
      } else if (!ZemNumeralFlush(st)) {
        return false;
      }
      if (u == 10000) {
        if (st.section > kZemNumeralLimit / 10000) return false;
        high += st.section * 10000;
      } else {
        // 亿 multiplies all that came before, 万 included: 一万亿 is 10000 x 100000000. The bound is
        // tested by division, before the product could overflow.
        if (high + st.section > kZemNumeralLimit / 100000000) return false;
        high = (high + st.section) * 100000000;
      }
      st.section = 0;
      st.zeroSeen = false;
      st.lastUnit = u;
    } else {
      return false;
    }
  }
  // Closes the last digit: in 3万5 the 5 becomes 5 x 1000, which gives 35000.
  if (!ZemNumeralFlush(st)) return false;
  if (high + st.section > kZemNumeralLimit) return false;
  if (value) *value = high + st.section;
  return true;
}

// Any unit sends the text to the full parser. Without one, a single digit stands for itself, two
// digits give the larger, so 两三 is 3, and longer rows are refused.
bool ZemParseSmallCount(const std::wstring& t, int64_t* value) {
  if (t.empty()) return false;
  for (wchar_t c : t)
    if (ZemNumeralUnitValue(c) > 0 || IsTens(c)) return ZemParseNumeral(t, value);
  if (t.size() == 1) {
    int d = ZemDigitValue(t[0]);
    if (d < 0) return false;
    if (value) *value = d;
    return true;
  }
  if (t.size() == 2) {
    int a = ZemDigitValue(t[0]), b = ZemDigitValue(t[1]);
    if (a < 0 || b < 0) return false;
    if (value) *value = a > b ? a : b;
    return true;
  }
  return false;
}
