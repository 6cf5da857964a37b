// Arguments with a grammar of their own: dates (keywords, last/past N,
// relative spans, periods and ranges, date-time texts), sizes (keywords,
// units, ranges) and name lengths. Dates are local timestamp texts the
// engine reads; "now" is the translation's one reading of the clock.
#include <cstdio>

#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/syntax/translate.h"

namespace ipccompat {
namespace {

constexpr int64_t kTicksPerSecond = 10000000;
// The earliest month a span may reach: January 1601.
constexpr int64_t kFirstMonthCount = 1601 * 12;

struct CivilDate {
  int32_t year = 1601, month = 1, day = 1;
};

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

bool IsLeap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
  static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 30;
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

CivilDate AddDays(CivilDate d, int64_t count) {
  for (; count > 0; --count) {
    if (++d.day > DaysInMonth(d.year, d.month)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
  }
  for (; count < 0; ++count) {
    if (d.day >= 2) {
      --d.day;
    } else if (d.month > 1) {
      --d.month;
      d.day = DaysInMonth(d.year, d.month);
    } else {
      --d.year;
      d.month = 12;
      d.day = 31;
    }
  }
  return d;
}

std::string FormatDateTime(const CivilDate& d, int32_t hour = 0, int32_t minute = 0, int32_t second = 0) {
  char buffer[40];
  snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, hour, minute, second);
  return buffer;
}

bool LocalNow(const TranslateContext& ctx, LocalTimeParts* now) { return UtcTicksToLocal(ctx.nowTicks, now); }

CivilDate Today(const TranslateContext& ctx) {
  LocalTimeParts now;
  if (!LocalNow(ctx, &now)) return CivilDate();
  return CivilDate{now.year, now.month, now.day};
}

CivilDate StartOfWeek(const TranslateContext& ctx) {
  static const int32_t kTable[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  const CivilDate t = Today(ctx);
  const int32_t y = t.month < 3 ? t.year - 1 : t.year;
  const int32_t w = (kTable[t.month - 1] + y + y / 4 - y / 100 + y / 400 + t.day) % 7;
  return AddDays(t, -((w + 6) % 7));
}

// Leading decimal digits as a number; more than ten digits read as out of any range.
size_t ReadDigits(const std::string& text, size_t at, int64_t* value) {
  size_t i = at;
  *value = 0;
  while (i < text.size() && IsDigit(text[i])) {
    if (i - at < 10) *value = *value * 10 + (text[i] - '0');
    ++i;
  }
  if (i - at > 10) *value = -1;
  return i - at;
}

// The operator in front of an operand: ">=", "<=", then a single '>', '<' or
// (unless lengths) '='; "=" when none is written.
std::string TakeOperator(const std::string& text, bool allowEquals, std::string* operand) {
  if (text.size() >= 2 && (text[0] == '>' || text[0] == '<') && text[1] == '=') {
    *operand = text.substr(2);
    return text.substr(0, 2);
  }
  if (!text.empty() && (text[0] == '>' || text[0] == '<' || (allowEquals && text[0] == '='))) {
    *operand = text.substr(1);
    return text.substr(0, 1);
  }
  *operand = text;
  return "=";
}

const struct {
  const char* words[4];
  int64_t seconds;  // 0: calendar months
  int32_t months;
} kSpanUnits[] = {
    {{"sec", "secs", "second", "seconds"}, 1, 0},
    {{"min", "mins", "minute", "minutes"}, 60, 0},
    {{"hour", "hours", nullptr, nullptr}, 3600, 0},
    {{"day", "days", nullptr, nullptr}, 86400, 0},
    {{"week", "weeks", nullptr, nullptr}, 604800, 0},
    {{"month", "months", nullptr, nullptr}, 0, 1},
    {{"year", "years", nullptr, nullptr}, 0, 12},
};

int FindSpanUnit(const std::string& unit) {
  for (int i = 0; i < static_cast<int>(sizeof kSpanUnits / sizeof kSpanUnits[0]); ++i)
    for (const char* w : kSpanUnits[i].words)
      if (w && unit == w) return i;
  return -1;
}

bool MonthsBack(const TranslateContext& ctx, int64_t count, std::string* out) {
  LocalTimeParts now;
  if (!LocalNow(ctx, &now)) return false;
  const int64_t h = static_cast<int64_t>(now.year) * 12 + now.month - count - 1;
  if (h < kFirstMonthCount) return false;
  CivilDate d{static_cast<int32_t>(h / 12), static_cast<int32_t>(h % 12) + 1, 1};
  d.day = std::min(now.day, DaysInMonth(d.year, d.month));
  *out = FormatDateTime(d);
  return true;
}

bool ParseRelativeSpan(const std::string& lower, const TranslateContext& ctx, std::string* out) {
  int64_t n = 0;
  const size_t digits = ReadDigits(lower, 0, &n);
  if (digits == 0 || n < 1 || n > 100000 || digits == lower.size()) return false;
  const int unit = FindSpanUnit(lower.substr(digits));
  if (unit < 0) return false;
  if (kSpanUnits[unit].seconds) {
    const int64_t span = n * kSpanUnits[unit].seconds * kTicksPerSecond;
    if (span >= ctx.nowTicks) return false;
    LocalTimeParts at;
    if (!UtcTicksToLocal(ctx.nowTicks - span, &at)) return false;
    *out = FormatDateTime(CivilDate{at.year, at.month, at.day}, at.hour, at.minute, at.second);
    return true;
  }
  return MonthsBack(ctx, n * kSpanUnits[unit].months, out);
}

bool IsDateTimeText(const std::string& t) {
  if (t.size() != 10 && t.size() != 19) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (i == 4 || i == 7) {
      if (c != '-') return false;
    } else if (i == 10) {
      if (c != ' ' && c != 'T') return false;
    } else if (i == 13 || i == 16) {
      if (c != ':') return false;
    } else if (!IsDigit(c)) {
      return false;
    }
  }
  return true;
}

bool ParseDatePeriod(const std::string& o, std::string* start, std::string* end) {
  auto number = [&](size_t at, size_t count) { return std::stoi(o.substr(at, count)); };
  CivilDate s, e;
  if (o.size() == 4 && IsAllDigits(o)) {
    s = CivilDate{number(0, 4), 1, 1};
    e = CivilDate{s.year + 1, 1, 1};
  } else if (o.size() == 7 && o[4] == '-' && IsAllDigits(o.substr(0, 4)) && IsAllDigits(o.substr(5, 2))) {
    s = CivilDate{number(0, 4), number(5, 2), 1};
    e = s.month == 12 ? CivilDate{s.year + 1, 1, 1} : CivilDate{s.year, s.month + 1, 1};
  } else if (o.size() == 10 && IsDateTimeText(o)) {
    s = CivilDate{number(0, 4), number(5, 2), number(8, 2)};
    e = AddDays(s, 1);
  } else {
    return false;
  }
  if (s.year < 1601 || s.year > 9998 || s.month < 1 || s.month > 12 || s.day < 1 ||
      s.day > DaysInMonth(s.year, s.month))
    return false;
  *start = FormatDateTime(s);
  *end = FormatDateTime(e);
  return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

std::string TranslateDateFilter(const std::string& column, const std::wstring& argument, TranslateContext& ctx) {
  const uint8_t on = column == "ModTime" ? ctx.fields.modified
                     : column == "CreateTime" ? ctx.fields.created
                                              : ctx.fields.accessed;
  if (!on) {
    AddNotice(ctx, L"date(时间字段未开启):" + argument);
    return std::string();
  }
  const std::string a = ToUtf8(argument), l = LowerAscii(a);
  const CivilDate t = Today(ctx);
  auto since = [&](const std::string& from) { return column + " >= '" + from + "'"; };
  auto between = [&](const std::string& from, const std::string& to) {
    return column + " >= '" + from + "' AND " + column + " < '" + to + "'";
  };
  const CivilDate monthStart{t.year, t.month, 1}, yearStart{t.year, 1, 1};
  const CivilDate lastMonthStart = t.month == 1 ? CivilDate{t.year - 1, 12, 1} : CivilDate{t.year, t.month - 1, 1};
  if (l == "today") return since(FormatDateTime(t));
  if (l == "yesterday") return between(FormatDateTime(AddDays(t, -1)), FormatDateTime(t));
  if (l == "thisweek") return since(FormatDateTime(StartOfWeek(ctx)));
  if (l == "thismonth") return since(FormatDateTime(monthStart));
  if (l == "thisyear") return since(FormatDateTime(yearStart));
  if (l == "lastweek") {
    const CivilDate m = StartOfWeek(ctx);
    return between(FormatDateTime(AddDays(m, -7)), FormatDateTime(m));
  }
  if (l == "lastmonth") return between(FormatDateTime(lastMonthStart), FormatDateTime(monthStart));
  if (l == "lastyear") return between(FormatDateTime(CivilDate{t.year - 1, 1, 1}), FormatDateTime(yearStart));

  if (l.size() > 4 && (l.compare(0, 4, "last") == 0 || l.compare(0, 4, "past") == 0)) {
    int64_t n = 0;
    const size_t digits = ReadDigits(l, 4, &n);
    if (n >= 1 && n <= 3650) {
      // A unit right after the digits counts; digits alone, or any other text, mean days.
      const std::string rest = l.substr(4 + digits);
      const int unit = FindSpanUnit(rest);
      std::string at;
      if (unit >= 0 && kSpanUnits[unit].months) {
        if (MonthsBack(ctx, n * kSpanUnits[unit].months, &at)) return since(at);
      } else if (unit >= 0 && kSpanUnits[unit].seconds < 86400) {
        if (ParseRelativeSpan(l.substr(4), ctx, &at)) return since(at);
      } else {
        const int64_t days = unit >= 0 && kSpanUnits[unit].seconds == 604800 ? 7 * n : n;
        return since(FormatDateTime(AddDays(t, -days)));
      }
    }
  }

  const size_t range = a.find("..");
  if (range != std::string::npos) {
    std::string ls, le, rs, re;
    if (ParseDatePeriod(a.substr(0, range), &ls, &le) && ParseDatePeriod(a.substr(range + 2), &rs, &re))
      return between(ls, re);
    AddNotice(ctx, L"date:区间两端读不懂:" + argument);
    return std::string();
  }

  std::string o;
  const std::string op = TakeOperator(a, true, &o);
  std::string x, s, e;
  if (ParseRelativeSpan(LowerAscii(o), ctx, &x))
    return column + (op == ">" || op == ">=" ? " < '" : " >= '") + x + "'";
  if (ParseDatePeriod(o, &s, &e)) {
    if (op == "=") return between(s, e);
    if (op == ">") return since(e);
    if (op == ">=") return since(s);
    if (op == "<") return column + " < '" + s + "'";
    return column + " < '" + e + "'";
  }
  if (IsDateTimeText(o)) return column + " " + op + " '" + SqlQuote(o) + "'";
  AddNotice(ctx, L"date:" + argument);
  return std::string();
}

std::string NormalizeSizeText(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (IsSpace(text[i]) || text[i] == '+')) ++i;
  const size_t digitsAt = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == digitsAt) return std::string();
  const std::string digits = text.substr(digitsAt, i - digitsAt);
  while (i < text.size() && IsSpace(text[i])) ++i;
  std::string unit = LowerAscii(text.substr(i));
  if (!unit.empty() && unit.back() == 's') unit.pop_back();
  static const struct {
    const char* words[4];
    const char* letter;
  } kUnits[] = {
      {{"", "b", "byte", nullptr}, ""},
      {{"k", "kb", "kib", "千"}, "K"},
      {{"m", "mb", "mib", "兆"}, "M"},
      {{"g", "gb", "gib", "吉"}, "G"},
      {{"t", "tb", "tib", "太"}, "T"},
  };
  for (const auto& row : kUnits)
    for (const char* w : row.words)
      if (w && unit == w) return digits + row.letter;
  return std::string();
}

std::string TranslateSizeFilter(const std::wstring& argument, TranslateContext& ctx) {
  if (!ctx.fields.size) {
    AddNotice(ctx, L"size(文件大小字段未开启):" + argument);
    return std::string();
  }
  const std::string a = ToUtf8(argument);
  size_t sep = std::string::npos, sepLength = 0;
  if (a.size() > 1) {
    sep = a.find("..");
    sepLength = 2;
    if (sep == std::string::npos) {
      sep = a.find('-', 1);
      sepLength = 1;
    }
  }
  if (sep != std::string::npos) {
    const std::string left = NormalizeSizeText(a.substr(0, sep)), right = NormalizeSizeText(a.substr(sep + sepLength));
    if (!left.empty() && !right.empty()) return "Size BETWEEN '" + left + "' AND '" + right + "'";
    AddNotice(ctx, L"size:区间两端读不懂:" + argument);
    return std::string();
  }
  std::string operand;
  const std::string op = TakeOperator(a, true, &operand);
  operand = LowerAscii(operand);
  static const struct {
    const char *word, *low, *high;
  } kKeywords[] = {
      {"tiny", "0", "10kb"},      {"small", "10kb", "100kb"}, {"medium", "100kb", "1mb"},
      {"large", "1mb", "16mb"},   {"huge", "16mb", "128mb"},
  };
  const bool hadOperator = operand.size() != a.size();
  if (!hadOperator)
    for (const auto& k : kKeywords)
      if (operand == k.word)
        return "Size > '" + NormalizeSizeText(k.low) + "' AND Size <= '" + NormalizeSizeText(k.high) + "'";
  const std::string v = NormalizeSizeText(operand);
  if (v.empty()) {
    AddNotice(ctx, L"size:" + argument);
    return std::string();
  }
  return "Size " + op + " '" + v + "'";
}

std::string TranslateNameLengthFilter(const std::wstring& argument, TranslateContext& ctx) {
  const std::string a = ToUtf8(argument);
  const size_t range = a.size() > 1 ? a.find("..") : std::string::npos;
  if (range != std::string::npos) {
    const std::string left = a.substr(0, range), right = a.substr(range + 2);
    // The engine's BETWEEN takes a column on its left, not LENGTH(FName).
    if (IsAllDigits(left) && IsAllDigits(right))
      return "LENGTH(FName) >= " + left + " AND LENGTH(FName) <= " + right;
    AddNotice(ctx, L"name-length:区间两端读不懂:" + argument);
    return std::string();
  }
  std::string operand;
  const std::string op = TakeOperator(a, false, &operand);
  if (IsAllDigits(operand)) return "LENGTH(FName) " + op + " " + operand;
  AddNotice(ctx, L"len:" + argument);
  return std::string();
}

}  // namespace ipccompat
