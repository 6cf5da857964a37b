// Time values and DATE_TRUNC. Calendar work is done on signed day numbers
// here (the database's OLE-date conversions clamp before 1601), with the
// database's time-zone bias.
#include "engine/sql/conditions/sql_time.h"

#include <climits>
#include <cstdlib>

#include "engine/database/rows/data_classes.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/conditions/sql_constants.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

namespace {

std::wstring W(std::wstring_view a, const wchar_t* b) { return std::wstring(a) + b; }
// Folds the ASCII letters alone. Bytes of multi-byte UTF-8 characters do not match the range and
// pass unchanged, so the text stays valid and the result does not depend on a locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// An addition overflows when both operands have the same sign, so the sign of b alone tells which
// end of the range to return.
int64_t SatAdd(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}
// Subtracting a negative b can overflow upwards, a positive b downwards; hence the test is the
// reverse of SatAdd's.
int64_t SatSub(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN;
  return r;
}
int64_t SatMul(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
  return r;
}

// Turns day numbers counted from 1601-01-01, the base of the time values, into the 1970-based ones
// CivilFromDays takes.
constexpr int64_t kDays1601To1970 = 134774;

// Rounds towards minus infinity, where plain division rounds towards zero: FloorDiv(-1, 86400) is
// -1, not 0. Times before 1601 or before local midnight of day zero need this to land in the
// earlier day. b must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Counts in eras of 400 years (146097 days) and in years that begin on 1 March, so the leap day is
// the last day of a year. Trace for z = 0: shifted 719468, era 4, day of era 135080, year of era
// 369, day of year 306, mp 10, which gives day 1, month 1 and, after the last step, year 1970.
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {  // days since 1970-01-01
  z += 719468;
  // Division truncates, so a negative z is first lowered by an era less one day to get the floor.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year that began the calendar year before, so
  // they move one year up.
  y += m <= 2;
}

// Sets today on each path, also when the name is no clock name; the result alone tells whether the
// name matched.
bool LocalClockName(const std::string& name, bool* today) {
  if (name == "current_date") {
    *today = true;
    return true;
  }
  *today = false;
  for (const char* n : {"now", "current_timestamp", "localtimestamp", "transaction_timestamp", "statement_timestamp",
                        "clock_timestamp", "current_time", "localtime"})
    if (name == n) return true;
  return false;
}

// 1 now, 2 today, 0 no time value.
int ValueFunctionKind(rg_HaXiBiao7& tree, std::wstring_view path) {
  // A missing op reads as empty text, matches no name and ends as 0.
  std::string op = Lower(zem::Utf16ToUtf8(tree.GetTextByPath(W(path, L".SQLValueFunction.op"), L"")));
  if (op == "svfop_current_date") return 2;
  for (const char* n : {"svfop_current_time", "svfop_current_time_n", "svfop_current_timestamp",
                        "svfop_current_timestamp_n", "svfop_localtime", "svfop_localtime_n", "svfop_localtimestamp",
                        "svfop_localtimestamp_n"})
    if (op == n) return 1;
  return 0;
}

// Takes element 0 of the name list, which for a qualified name is the qualifier.
std::string FirstName(rg_HaXiBiao7& tree, std::wstring_view path) {
  return Lower(zem::Utf16ToUtf8(tree.GetTextByPath(W(path, L".FuncCall.funcname[0].String.sval"), L"")));
}

// Holds for a two-argument date_trunc with a constant, known unit over something that is itself a
// time expression. It recurses with IsTimeExpression, so depth is handed on to keep the nesting
// limit working.
bool IsDateTruncTime(const rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, int depth) {
  if (!tree.HasPath(W(path, L".FuncCall")) || FirstName(tree, path) != "date_trunc") return false;
  if (tree.CountAtPath(W(path, L".FuncCall.args")) != 2) return false;
  const std::wstring a0 = W(path, L".FuncCall.args[0]");
  return DateTruncUnitCode(SqlConstantText(tree, a0)) != 0 && IsNonNullConstant(tree, a0) &&
         IsTimeExpression(plan, tree, W(path, L".FuncCall.args[1]"), depth + 1);
}

// A node without a kind counts as an ordinary operator, the same default the WHERE dispatch uses.
bool IsPlusMinus(rg_HaXiBiao7& tree, std::wstring_view path) {
  if (!tree.HasPath(W(path, L".A_Expr"))) return false;
  if (tree.GetTextByPath(W(path, L".A_Expr.kind"), L"AEXPR_OP") != L"AEXPR_OP") return false;
  const zem::Text op = tree.GetTextByPath(W(path, L".A_Expr.name[0].String.sval"), L"");
  return op == L"+" || op == L"-";
}

}  // namespace

// 36526 is the OLE day number of 2000-01-01, and 10957 days lie between 1970-01-01 and that date.
// In a zone eight hours ahead of UTC the result is -28800, so local time is UTC minus this value.
// One bias serves all dates.
int64_t SqlTimeZoneBiasSeconds() {
  // 2000-01-01 00:00 local as an OLE date against its UTC reading.
  return rg_Zemlok_ShuJuKu::OleDateToFileTime40(36526.0) - (10957 + kDays1601To1970) * 86400;
}

SqlLocalDate SqlLocalDateOf(int64_t time) {
  // The bounds are converted to local seconds as well, since the conversion function returns UTC
  // and the value clamped below is local.
  const int64_t minLocal = SqlLocalTimeToFileTime40(100, 1, 1, 0, 0, 0) - SqlTimeZoneBiasSeconds();
  const int64_t maxLocal = SqlLocalTimeToFileTime40(9999, 12, 31, 23, 59, 59) - SqlTimeZoneBiasSeconds();
  int64_t local = SatSub(time, SqlTimeZoneBiasSeconds());
  if (local < minLocal) local = minLocal;
  if (local > maxLocal) local = maxLocal;
  // Floor division keeps secs in 0..86399 for negative times too, so hour, minute and second
  // cannot turn negative.
  const int64_t days = FloorDiv(local, 86400);  // since 1601-01-01
  const int64_t secs = local - days * 86400;
  SqlLocalDate d{};
  CivilFromDays(days - kDays1601To1970, d.year, d.month, d.day);
  d.hour = secs / 3600;
  d.minute = secs / 60 % 60;
  d.second = secs % 60;
  // Day 0 (1970-01-01) was a Thursday, number 4. The second modulo lifts negative remainders: day
  // -5 gives -1, then 6, a Saturday.
  d.weekday = int(((days - kDays1601To1970 + 4) % 7 + 7) % 7);
  return d;
}

// Accepts singular and plural in either letter case. Other units give kTruncNone (0), which
// callers test as "not supported".
int32_t DateTruncUnitCode(std::string_view text) {
  const std::string t = Lower(std::string(text));
  if (t == "year" || t == "years") return kTruncYear;
  if (t == "month" || t == "months") return kTruncMonth;
  if (t == "day" || t == "days") return kTruncDay;
  if (t == "week" || t == "weeks") return kTruncWeek;
  if (t == "hour" || t == "hours") return kTruncHour;
  return kTruncNone;
}

// Shifts to local time, floors to a multiple of step and shifts back to UTC. With an offset of
// 28800 and a step of 86400, t = 100000 becomes 128800, floors to 86400 and returns 57600. step
// must be positive.
int64_t FloorLocalTime(int64_t t, int64_t step) {
  const int64_t offset = -SqlTimeZoneBiasSeconds();
  return SatSub(SatMul(step, FloorDiv(SatAdd(t, offset), step)), offset);
}

// Days and hours have a fixed length and are floored arithmetically; year, month and week need the
// calendar and so inherit the year clamp of SqlLocalDateOf. An unknown unit returns t unchanged.
int64_t TruncateTime(int64_t t, int32_t unit) {
  switch (unit) {
    case kTruncDay: return FloorLocalTime(t, 86400);
    case kTruncHour: return FloorLocalTime(t, 3600);
    case kTruncYear:
    case kTruncMonth:
    case kTruncWeek: {
      const SqlLocalDate d = SqlLocalDateOf(t);
      if (unit == kTruncYear) return SqlLocalTimeToFileTime40(d.year, 1, 1, 0, 0, 0);
      if (unit == kTruncMonth) return SqlLocalTimeToFileTime40(d.year, d.month, 1, 0, 0, 0);
      // Weeks start on Monday: Monday (1) goes back 0 days, Sunday (0) goes back 6.
      const int back = d.weekday == 0 ? 6 : d.weekday - 1;
      // The days are taken off in seconds, not from d.day, so a week that began in the previous
      // month or year comes out right.
      return SqlLocalTimeToFileTime40(d.year, d.month, d.day, 0, 0, 0) - int64_t(back) * 86400;
    }
    default: return t;
  }
}

std::string TwoDigitText(int64_t n) { return (n <= 9 ? "0" : "") + std::to_string(n); }

// Formats t as it is, without truncating: a week label shows the day of t, so t has to be the
// week's start already. Hour gives a form such as "2024-03-05 07:00"; a unit out of range gives
// the raw seconds.
std::string DateTruncLabel(int64_t t, int32_t unit) {
  if (unit < kTruncYear || unit > kTruncHour) return std::to_string(t);
  const SqlLocalDate d = SqlLocalDateOf(t);
  std::string s = std::to_string(d.year);
  if (unit == kTruncYear) return s;
  s += "-" + TwoDigitText(d.month);
  if (unit == kTruncMonth) return s;
  s += "-" + TwoDigitText(d.day);
  if (unit == kTruncHour) s += " " + TwoDigitText(d.hour) + ":00";
  return s;
}

// Reads "<number> <unit>": "2 hours" is 7200. Without a blank the number is seconds, and so it is
// with a unit not in the list. Months count 30 days and years 365, whatever the calendar says.
int64_t ParseIntervalText(std::string_view text) {
  const size_t blank = text.find(' ');
  const std::string_view number = blank == std::string_view::npos ? text : text.substr(0, blank);
  int64_t n = SqlIntegerOfText(number);
  if (blank == std::string_view::npos) return n;
  const std::string unit = Lower(std::string(text.substr(blank + 1)));
  int64_t seconds = 1;
  if (unit == "minute" || unit == "minutes") seconds = 60;
  else if (unit == "hour" || unit == "hours") seconds = 3600;
  else if (unit == "day" || unit == "days") seconds = 86400;
  else if (unit == "week" || unit == "weeks") seconds = 604800;
  else if (unit == "month" || unit == "months") seconds = 2592000;
  else if (unit == "year" || unit == "years") seconds = 31536000;
  return SatMul(n, seconds);
}

// A name that takes arguments is not a clock reading here; the argument count must be zero.
bool IsCurrentTimeCall(rg_HaXiBiao7& tree, std::wstring_view path) {
  if (!tree.HasPath(W(path, L".FuncCall")) || tree.CountAtPath(W(path, L".FuncCall.args")) != 0) return false;
  bool today;
  return LocalClockName(FirstName(tree, path), &today);
}

// A bare number is accepted as an interval and means days. For a cast the last name element
// decides, because the parser may put a schema before the type name.
bool IsIntervalOperand(rg_HaXiBiao7& tree, std::wstring_view path) {
  if (tree.HasPath(W(path, L".A_Const.ival")) || tree.HasPath(W(path, L".A_Const.fval"))) return true;
  if (!tree.HasPath(W(path, L".TypeCast"))) return false;
  const int32_t n = tree.CountAtPath(W(path, L".TypeCast.typeName.names"));
  if (n < 1) return false;
  const std::string type = Lower(zem::Utf16ToUtf8(
      tree.GetTextByPath(std::wstring(path) + L".TypeCast.typeName.names[" + std::to_wstring(n - 1) + L"].String.sval",
                         L"")));
  return type == "interval" && !tree.GetTextByPath(W(path, L".TypeCast.arg.A_Const.sval.sval"), L"").empty();
}

// Expects an operand IsIntervalOperand accepted: the cast branch does not look at the type name
// again. An integer 7 is 604800 seconds, a fractional 0.5 is 43200.
int64_t IntervalOperandSeconds(rg_HaXiBiao7& tree, std::wstring_view path) {
  if (tree.HasPath(W(path, L".A_Const.ival")))
    return SatMul(tree.GetIntByPath(W(path, L".A_Const.ival.ival"), 0), 86400);
  if (tree.HasPath(W(path, L".A_Const.fval"))) {
    const double v = std::strtod(zem::Utf16ToUtf8(tree.GetTextByPath(W(path, L".A_Const.fval.fval"), L"0")).c_str(),
                                 nullptr) * 86400.0;
    // NaN and values outside the 64-bit range are caught first, since converting them to an
    // integer is undefined behaviour in C++.
    if (!(v == v)) return 0;
    if (v >= 9223372036854775807.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return int64_t(v);
  }
  if (tree.HasPath(W(path, L".TypeCast"))) {
    const std::string t = zem::Utf16ToUtf8(tree.GetTextByPath(W(path, L".TypeCast.arg.A_Const.sval.sval"), L""));
    return t.empty() ? 0 : ParseIntervalText(t);
  }
  return 0;
}

// Decides by shape alone and computes nothing; TimeExpressionValue repeats the same tests in the
// same order. Change the two together, or an accepted expression could get the value 0.
bool IsTimeExpression(const rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, int depth) {
  if (depth > kMaxTimeExpressionDepth) return false;
  if (IsCurrentTimeCall(tree, path)) return true;
  if (tree.HasPath(W(path, L".SQLValueFunction"))) return ValueFunctionKind(tree, path) != 0;
  if (IsDateTruncTime(plan, tree, path, depth)) return true;
  if (!IsPlusMinus(tree, path)) return false;
  const std::wstring l = W(path, L".A_Expr.lexpr"), r = W(path, L".A_Expr.rexpr");
  // The interval may stand on either side, so each operand is tried as the number with the other
  // as the time.
  return (IsIntervalOperand(tree, r) && IsTimeExpression(plan, tree, l, depth + 1)) ||
         (IsIntervalOperand(tree, l) && IsTimeExpression(plan, tree, r, depth + 1));
}

// The clock comes from the plan, not from the machine, so each NOW() of a statement sees the same
// instant. Returns 0 for what is no time expression; a caller that must tell this from a real 0
// asks IsTimeExpression first.
int64_t TimeExpressionValue(const rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, int depth) {
  if (depth > kMaxTimeExpressionDepth) return 0;
  if (IsCurrentTimeCall(tree, path)) {
    bool today;
    LocalClockName(FirstName(tree, path), &today);
    return today ? plan.clockToday : plan.clockNow;
  }
  if (tree.HasPath(W(path, L".SQLValueFunction"))) {
    const int k = ValueFunctionKind(tree, path);
    return k == 2 ? plan.clockToday : k == 1 ? plan.clockNow : 0;
  }
  // The argument is evaluated first and then cut to the unit: DATE_TRUNC('day', NOW() - 1) gives
  // local midnight of yesterday.
  if (IsDateTruncTime(plan, tree, path, depth))
    return TruncateTime(TimeExpressionValue(plan, tree, W(path, L".FuncCall.args[1]"), depth + 1),
                        DateTruncUnitCode(SqlConstantText(tree, W(path, L".FuncCall.args[0]"))));
  if (!IsPlusMinus(tree, path)) return 0;
  const std::wstring l = W(path, L".A_Expr.lexpr"), r = W(path, L".A_Expr.rexpr");
  const bool plus = tree.GetTextByPath(W(path, L".A_Expr.name[0].String.sval"), L"") == L"+";
  if (IsIntervalOperand(tree, r) && IsTimeExpression(plan, tree, l, depth + 1)) {
    const int64_t t = TimeExpressionValue(plan, tree, l, depth + 1), d = IntervalOperandSeconds(tree, r);
    return plus ? SatAdd(t, d) : SatSub(t, d);
  }
  // The interval stands on the left here. Addition commutes, while an interval minus a time is no
  // point in time and yields 0.
  const int64_t t = TimeExpressionValue(plan, tree, r, depth + 1), d = IntervalOperandSeconds(tree, l);
  return plus ? SatAdd(t, d) : 0;
}

void SetTargetErrorOnce(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                        const std::string& message) {
  if (plan.pendingErrorText.empty()) plan.pendingErrorText = message;
  plan.errorPosition = SqlNodeLocation(tree, path);
}

// path names the FuncCall node itself, unlike in the expression tests above, which take its
// parent. All checks come before the first write, so a refusal leaves node untouched.
bool CompileDateTruncColumn(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                            rg_SQLBianYiBiaoDaShi& node) {
  if (tree.CountAtPath(W(path, L".args")) != 2) {
    SetTargetErrorOnce(plan, tree, path, "DATE_TRUNC 需要两个参数: DATE_TRUNC('day', CreateTime)");
    return false;
  }
  const std::string unitText = SqlConstantText(tree, W(path, L".args[0]"));
  const int32_t unit = DateTruncUnitCode(unitText);
  if (unit == 0) {
    SetTargetErrorOnce(plan, tree, W(path, L".args[0]"),
                       "DATE_TRUNC 不支持单位 '" + unitText + "'，当前支持 day / week / month / year / hour");
    return false;
  }
  // The last field is the column name, so a qualified t.CreateTime reads as CreateTime. A
  // reference that is no column gives an empty name and id 0, which the time-column test below
  // refuses.
  const int32_t k = tree.CountAtPath(W(path, L".args[1].ColumnRef.fields"));
  const std::string name = k < 1 ? std::string()
                                 : zem::Utf16ToUtf8(tree.GetTextByPath(
                                       std::wstring(path) + L".args[1].ColumnRef.fields[" + std::to_wstring(k - 1) +
                                           L"].String.sval",
                                       L""));
  const int32_t column = name.empty() ? 0 : SqlColumnIdByName(name);
  if (column != kColModTime && column != kColCreateTime && column != kColAccessTime) {
    SetTargetErrorOnce(plan, tree, W(path, L".args[1]"),
                       "DATE_TRUNC 第二个参数必须是时间列(CreateTime/ModifyTime/AccessTime)，当前: " + name);
    return false;
  }
  node.kind = rg_Zemlok_SQLShuJuLeiXing::kNodeLeaf;
  node.columnId = column;
  node.valueClass = SqlColumnValueClass(column);
  node.exprKind = rg_Zemlok_SQLShuJuLeiXing::kFnDateTrunc;
  // An operand compares nothing, so op is 0 and intValue carries the unit code instead of a
  // constant.
  node.op = 0;
  node.intValue = unit;
  return true;
}

}  // namespace rg_Zemlok_SQL
