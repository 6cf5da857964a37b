// Comparison constants.
#include "engine/sql/conditions/sql_constants.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/database/rows/data_classes.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

namespace {

std::wstring P(std::wstring_view path, const wchar_t* tail) { return std::wstring(path) + tail; }

// Counts the year from March, which puts the leap day last, and works in eras of 400 years or
// 146097 days. For 2000-01-01 the year becomes 1999 in era 4, with yoe 399, doy 306 and doe
// 146037; 4 x 146097 + 146037 - 719468 = 10957 days after 1970-01-01.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  // Rounds down for negative years too, so yoe stays within 0 to 399; plain division would round
  // towards zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;  // days since 1970-01-01
}

constexpr int64_t kDays1601To1970 = 134774;

// UTC = local + bias: the bias the database's conversions use.
int64_t BiasSeconds() {
  // 2000-01-01 00:00 local as an OLE date, against its UTC reading.
  return rg_Zemlok_ShuJuKu::OleDateToFileTime40(36526.0) - (DaysFromCivil(2000, 1, 1) + kDays1601To1970) * 86400;
}

int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A date piece: 0x hexadecimal, else like atoi (32-bit saturated).
int64_t PieceValue(std::string_view t) {
  // 0xFFFFFFFF is 4294967295 and is clamped to 2147483647.
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return Clamp(SqlIntegerOfText(t), INT32_MIN, INT32_MAX);
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int64_t v = 0;
  // The cap of 2^40 keeps the next multiplication by 10 far from overflow, yet it is large enough
  // for the final clamp to give the 32-bit limit.
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (t[i] - '0'), int64_t(1) << 40);
  return Clamp(negative ? -v : v, INT32_MIN, INT32_MAX);
}

bool LeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

// Tries string, integer, decimal and truth value in turn. The outer node alone decides the kind:
// an ival node without an inner value reads as 0, a boolval node without one as false.
std::string SqlConstantText(rg_HaXiBiao7& tree, std::wstring_view path) {
  if (tree.HasPath(P(path, L".A_Const.sval"))) return zem::Utf16ToUtf8(tree.GetTextByPath(P(path, L".A_Const.sval.sval"), L""));
  if (tree.HasPath(P(path, L".A_Const.ival"))) return std::to_string(tree.GetIntByPath(P(path, L".A_Const.ival.ival"), 0));
  if (tree.HasPath(P(path, L".A_Const.fval"))) return zem::Utf16ToUtf8(tree.GetTextByPath(P(path, L".A_Const.fval.fval"), L"0"));
  if (tree.HasPath(P(path, L".A_Const.boolval")))
    return tree.HasPath(P(path, L".A_Const.boolval.boolval")) ? "true" : "false";
  return {};
}

bool IsNullConstant(rg_HaXiBiao7& tree, std::wstring_view path) { return tree.HasPath(P(path, L".A_Const.isnull")) != 0; }

bool IsNonNullConstant(rg_HaXiBiao7& tree, std::wstring_view path) {
  return tree.HasPath(P(path, L".A_Const")) && !IsNullConstant(tree, path);
}

bool IsNumberConstant(rg_HaXiBiao7& tree, std::wstring_view path) {
  return tree.HasPath(P(path, L".A_Const.ival")) || tree.HasPath(P(path, L".A_Const.fval"));
}

// Reads as far as the text makes sense and ignores the rest: "12abc" gives 12 and "abc" gives 0.
int64_t SqlIntegerOfText(std::string_view t) {
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    uint64_t v = 0;
    for (size_t i = 2; i < t.size(); ++i) {
      const char c = t[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else break;
      // Hexadecimal digits fill the 64 bits as a pattern and the result is read as signed, so
      // sixteen F digits give -1.
      v = (v << 4) | uint64_t(d);
    }
    return int64_t(v);
  }
  size_t i = 0;
  while (i < t.size() && uint8_t(t[i]) <= 32) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  uint64_t v = 0;
  bool stuck = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    const uint64_t d = uint64_t(t[i] - '0');
    // Tested before multiplying, because afterwards the overflow could no longer be seen. The flag
    // stays set, since a later, smaller digit might pass the test again.
    if (v > (UINT64_MAX - d) / 10) stuck = true;
    else v = v * 10 + d;
  }
  // -9223372036854775808 also comes through here, as its digits exceed INT64_MAX, and INT64_MIN is
  // its exact value.
  if (stuck || v > uint64_t(INT64_MAX)) return negative ? INT64_MIN : INT64_MAX;
  return negative ? -int64_t(v) : int64_t(v);
}

// The whole rest after the digits and dots must be a known unit: "1.5k" gives 1536, while "10 mb"
// leaves a unit with a leading blank, matches none and gives 10.
int64_t ParseSqlSizeText(std::string_view t) {
  if (t.empty()) return 0;
  size_t n = 0;
  while (n < t.size() && ((t[n] >= '0' && t[n] <= '9') || t[n] == '.')) ++n;
  std::string unit(t.substr(n));
  for (char& c : unit)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  double multiplier = 1;
  if (unit == "k" || unit == "kb" || unit == "千") multiplier = 1024.0;
  else if (unit == "m" || unit == "mb" || unit == "兆") multiplier = 1048576.0;
  else if (unit == "g" || unit == "gb" || unit == "吉") multiplier = 1073741824.0;
  else if (unit == "t" || unit == "tb" || unit == "太") multiplier = 1099511627776.0;
  const std::string number(t.substr(0, n));
  const double v = std::strtod(number.c_str(), nullptr) * multiplier;
  if (!(v == v)) return 0;
  // Limits are checked on the double, because converting one outside the 64-bit range is
  // undefined.
  if (v >= 9223372036854775807.0) return INT64_MAX;
  if (v <= -9223372036854775808.0) return INT64_MIN;
  return int64_t(v);
}

int64_t SqlLocalTimeToFileTime40(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s) {
  return (DaysFromCivil(y, mo, d) + kDays1601To1970) * 86400 + h * 3600 + mi * 60 + s + BiasSeconds();
}

int64_t ParseSqlDateText(std::string_view t) {
  int64_t f[6] = {0, 0, 0, 0, 0, 0};
  int count = 0;
  size_t i = 0;
  while (i < t.size() && count < 6) {
    size_t j = i;
    while (j < t.size() && t[j] != '-' && t[j] != ' ' && t[j] != ':') ++j;
    // Empty pieces take no field, so doubled separators do no harm: "2024--5" is year 2024, month
    // 5.
    if (j > i) f[count++] = PieceValue(t.substr(i, j - i));
    i = j + 1;
  }
  // Missing fields are still 0 here and the clamps turn them into the smallest value: "2024" alone
  // reads as January 1, 2024 at 00:00:00.
  const int64_t year = Clamp(f[0], 100, 9999);
  const int64_t month = Clamp(f[1], 1, 12);
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int64_t monthDays = month == 2 && LeapYear(year) ? 29 : kMonthDays[month - 1];
  // Needs the year and month already clamped, since they choose the month length: "2023-2-30"
  // becomes February 28, "2024-2-30" February 29.
  const int64_t day = Clamp(Clamp(f[2], 1, 31), 1, monthDays);
  return SqlLocalTimeToFileTime40(year, month, day, Clamp(f[3], 0, 23), Clamp(f[4], 0, 59), Clamp(f[5], 0, 59));
}

// A mask of 0 means nothing is known, and SqlFeatureRejects then rejects no row. Without
// likePattern the wildcard characters are passed as 0, so a percent sign counts as ordinary text.
uint64_t SqlTextMask(const std::string& text, bool likePattern) {
  if (text.empty()) return 0;
  uint64_t mask = 0;
  return zem::ComputeTextFeatureMask(&mask, text.c_str(), zem::kEncodingUtf8, likePattern ? '%' : 0,
                                     likePattern ? '_' : 0, likePattern ? '\\' : 0);
}

void StoreComparisonConstant(rg_HaXiBiao7& tree, std::wstring_view path, int32_t column, rg_SQLBianYiBiaoDaShi& leaf) {
  const std::string t = SqlConstantText(tree, path);
  switch (column) {
    case kColIsDir: {
      int32_t flag;
      if (tree.HasPath(P(path, L".A_Const.ival"))) flag = tree.GetIntByPath(P(path, L".A_Const.ival.ival"), 0) != 0;
      else flag = !(t.empty() || t == "0" || t == "false");
      // Both fields are needed: EvaluateLeaf takes boolValue for = and <>, and intValue for the
      // ordering operators.
      leaf.boolValue = flag;
      leaf.intValue = flag;
      return;
    }
    case kColSize:
    case kColScore: {
      const int64_t v = ParseSqlSizeText(t);
      // The size parser knows no sign and gives 0 for "-5"; the integer reading then supplies -5.
      // A real 0 stays 0 both ways.
      leaf.intValue = v != 0 ? v : SqlIntegerOfText(t);
      return;
    }
    case kColModTime:
    case kColCreateTime:
    case kColAccessTime: {
      // The number 0 is the stored "no time", not the year 100 (which every
      // stored time, 0 included, would pass).
      if (IsNumberConstant(tree, path) && std::strtod(t.c_str(), nullptr) == 0) {
        leaf.intValue = 0;
        return;
      }
      const int64_t v = ParseSqlDateText(t);
      leaf.intValue = v != 0 ? v : SqlIntegerOfText(t);
      return;
    }
    case kColID: case kColParentID: case kColFileNumber: case kColDepth: case kColTreeFileCount:
    case kColTreeDirCount: case kColTreeItemCount: case kColChildFileCount: case kColChildDirCount:
      leaf.intValue = SqlIntegerOfText(t);
      return;
    default:
      leaf.textValue = t;
      // A literal mask, without wildcards, since the text is stored here as a plain constant.
      leaf.constFeatureMask = int64_t(SqlTextMask(t, false));
      return;
  }
}

}  // namespace rg_Zemlok_SQL
