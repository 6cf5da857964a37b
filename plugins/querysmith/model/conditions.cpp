// Condition rows: the fifteen field kinds with their operator tables, the SQL
// of one row, and the engine's file-type categories that FileType rows and
// the computed templates name. Every user-typed value reaches the SQL only
// inside QuoteSqlText, except the kinds whose value is SQL by design (Score,
// FileNumber and Custom take an expression as typed).
#include <picojson.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <string>
#include <vector>

#include "plugins/querysmith/model/model.h"

namespace querysmith {

namespace {

// A condition row stores its operator as an index into its field's table, so inserting or
// reordering entries changes what existing indexes mean. The last number is the style that
// OperatorLabel reads: 0 shows the label as it stands, 1 the SQL operator and the translated
// label, 2 the translated label alone.
const SqlOperator kFileTypeOps[] = {
    {L"=", nullptr, L"=", 0},
    {L"!=", nullptr, L"!=", 0},
    {L"IN", "IsOneOf", L"是其一", 1},
    {L"NOT IN", "Exclude", L"排除", 1},
};
// BETWEEN is recognised by its text in ConditionToSql and ConditionProblem, where it calls for a
// second value.
const SqlOperator kSizeOps[] = {
    {L">", nullptr, L">", 0},   {L">=", nullptr, L">=", 0}, {L"<", nullptr, L"<", 0},
    {L"<=", nullptr, L"<=", 0}, {L"=", nullptr, L"=", 0},   {L"!=", nullptr, L"!=", 0},
    {L"<>", nullptr, L"<>", 0}, {L"BETWEEN", nullptr, L"BETWEEN", 0},
};
// Shared by Path, ParentName, ParentPath and AnyParent, so a change here reaches all four.
const SqlOperator kPathOps[] = {
    {L"LIKE", "Contains", L"包含", 1},       {L"NOT LIKE", "NotContains", L"不含", 1},
    {L"ILIKE", "IgnoreCase", L"忽略大小写", 1}, {L"=", "Exact", L"精确", 1},
    {L"!=", "Exclude", L"排除", 1},
};
const SqlOperator kExtOps[] = {
    {L"IN", "IsOneOf", L"是其一", 1},
    {L"NOT IN", "Exclude", L"排除", 1},
    {L"=", nullptr, L"=", 0},
    {L"!=", nullptr, L"!=", 0},
};
// This is the one table with NOT ILIKE; a LIKE-type operator added here must also be known to
// IsLikeFamily, or its value would go out without the surrounding % signs.
const SqlOperator kFNameOps[] = {
    {L"LIKE", "Contains", L"包含", 1},
    {L"NOT LIKE", "NotContains", L"不含", 1},
    {L"ILIKE", "IgnoreCase", L"忽略大小写", 1},
    {L"NOT ILIKE", "NotIgnoreCase", L"不区分大小写不含", 1},
    {L"~", "Regex", L"正则", 1},
    {L"~*", "RegexIgnoreCase", L"正则忽略大小写", 1},
    {L"=", "Exact", L"精确", 1},
    {L"!=", "Exclude", L"排除", 1},
};
// These first texts are labels for the code and do not reach the SQL: ConditionToSql switches on
// the index, 0 for preset to 3 for between, so the order is fixed.
const SqlOperator kModTimeOps[] = {
    {L"preset", "TimePreset", L"预设区间", 2},
    {L"after", "TimeAfter", L"指定日期之后", 2},
    {L"before", "TimeBefore", L"指定日期之前", 2},
    {L"between", "TimeBetween", L"指定日期之间", 2},
};
const SqlOperator kContentOps[] = {
    {L"~", "Regex", L"正则", 1},          {L"~*", "RegexIgnoreCase", L"正则忽略大小写", 1},
    {L"LIKE", "Contains", L"包含", 1},     {L"NOT LIKE", "NotContains", L"不含", 1},
    {L"ILIKE", "IgnoreCase", L"忽略大小写", 1},
};
const SqlOperator kAttrOps[] = {
    {L"!~", "AttrExclude", L"排除 [!~]", 2},
    {L"~", "AttrMatch", L"匹配 [~]", 2},
    {L"!~*", "AttrExcludeIgnore", L"排除忽略大小写", 2},
    {L"~*", "AttrMatchIgnore", L"匹配忽略大小写", 2},
    {L"=", "Exact", L"精确", 2},
    {L"!=", "Exclude", L"排除", 2},
};
// Here the operator text is the right-hand side: ConditionToSql puts it after "IsDir = ".
const SqlOperator kIsDirOps[] = {
    {L"1", "IsDir1", L"目录 (IsDir = 1)", 2},
    {L"0", "IsDir0", L"文件 (IsDir = 0)", 2},
};
const SqlOperator kScoreOps[] = {
    {L">=", nullptr, L">=", 0}, {L">", nullptr, L">", 0},   {L"<", nullptr, L"<", 0},  {L"<=", nullptr, L"<=", 0},
    {L"=", nullptr, L"=", 0},   {L"!=", nullptr, L"!=", 0}, {L"<>", nullptr, L"<>", 0},
};
const SqlOperator kFileNumberOps[] = {
    {L"=", nullptr, L"=", 0}, {L"!=", nullptr, L"!=", 0}, {L">", nullptr, L">", 0},
    {L"<", nullptr, L"<", 0}, {L">=", nullptr, L">=", 0}, {L"<=", nullptr, L"<=", 0},
};

// Takes the length from the array's type, so the count cannot drift from the entries. The result
// points into the array, which must therefore be static.
template <size_t N>
SqlOperatorTable Table(const SqlOperator (&ops)[N]) {
  return {ops, static_cast<int32_t>(N)};
}

struct FieldKindInfo {
  const char* key;
  const wchar_t* label;
  const wchar_t* column;
  const char* placeholderKey;
  const wchar_t* placeholder;
};

// Indexed directly by the field number, so the rows must keep the order of the kField constants.
// Custom has an empty column because its value is a whole expression.
const FieldKindInfo kKinds[kFieldKindCount] = {
    {"WTFileType", L"文件类型", L"FileType", nullptr, nullptr},
    {"WTSize", L"大小", L"Size", nullptr, nullptr},
    {"WTPath", L"路径", L"Path", "PhPath", L"如 D:\\Work"},
    {"WTExt", L"扩展名", L"Ext", "PhExt", L"如 mp4,mkv,avi"},
    {"WTFName", L"文件名", L"FName", "PhKw", L"关键词或正则"},
    {"WTModTime", L"修改时间", L"ModTime", nullptr, nullptr},
    {"WTContent", L"文件内容", L"FileContent", "PhContent", L"正则表达式 (对文件内容匹配)"},
    {"WTAttr", L"属性", L"FAttr", nullptr, nullptr},
    {"WTIsDir", L"目录标记", L"IsDir", nullptr, nullptr},
    {"WTParentName", L"父目录名称", L"ParentName", "PhParentName", L"如 纪录片"},
    {"WTParentPath", L"父目录路径", L"ParentPath", "PhParentPath", L"如 D:\\Work\\视频"},
    {"WTAnyParent", L"任意父目录", L"AnyParent", "PhAnyParent", L"如 电影"},
    {"WTScore", L"评分", L"Score", nullptr, nullptr},
    {"WTFileNumber", L"文件编号", L"FileNumber", "PhFileNumber", L"如 100"},
    {"WTCustom", L"自定义", L"", "PhCustom", L"直接写表达式, 如 Size > 100 AND Ext = 'txt'"},
};

// Turns a field number outside the table into Custom, which keeps the lookups that go through it
// within bounds.
int32_t KindOf(int32_t field) { return field >= 0 && field < kFieldKindCount ? field : kFieldCustom; }

// Uses the same index as kSizeUnitTexts: unit 2 is shown as MB and written as M.
const wchar_t* const kUnitSuffix[4] = {L"", L"K", L"M", L"G"};

// An unknown unit adds no suffix, the same as bytes.
std::wstring UnitSuffix(int32_t unit) { return unit >= 0 && unit < 4 ? kUnitSuffix[unit] : L""; }

bool IsLikeFamily(int32_t field, const std::wstring& op) {
  if (op == L"LIKE" || op == L"NOT LIKE" || op == L"ILIKE") return true;
  return field == kFieldFName && op == L"NOT ILIKE";
}

// Backslashes are doubled first and quotes second, as they serve different readers: the LIKE
// pattern and the SQL string. The value a\b becomes '%a\\b%'. A typed % or _ keeps its meaning as
// a wildcard, unlike in LikeLiteral.
std::wstring LikeContains(const std::wstring& value) { return QuoteSqlText(L"%" + EscapeBackslashes(value) + L"%"); }

// The IN list of an Ext row: tokens cut at blanks and commas (also the
// full-width one), leading dots dropped, each quoted.
std::wstring ExtList(const std::wstring& value) {
  std::wstring list, token;
  // Ends one token. An empty token, as between the comma and the blank in ".mp4, mkv", is skipped,
  // so that text gives 'mp4', 'mkv'.
  auto complete = [&] {
    // Leading dots go, inner ones stay: ".tar.gz" becomes "tar.gz".
    size_t dots = token.find_first_not_of(L'.');
    std::wstring t = dots == std::wstring::npos ? std::wstring() : token.substr(dots);
    token.clear();
    if (t.empty()) return;
    if (!list.empty()) list += L", ";
    list += QuoteSqlText(t);
  };
  for (wchar_t c : value) {
    if (c == L'\t' || c == L' ' || c == L',' || c == L'\xFF0C')
      complete();
    else
      token += c;
  }
  // The last token has no separator after it and would be lost without this call.
  complete();
  return list;
}

// A LIKE pattern that names one folder: the backslash doubled, `%` and `_`
// taken as themselves.
std::wstring LikeLiteral(const std::wstring& value) {
  std::wstring out;
  out.reserve(value.size() + 4);
  for (wchar_t c : value) {
    // With this a folder named a_b matches itself as a\_b and not also axb.
    if (c == L'\\' || c == L'%' || c == L'_') out += L'\\';
    out += c;
  }
  return out;
}

// The month must be 1 to 12, as it indexes the table unchecked. February gets its extra day in
// 2024 and 2000 but not in 1900.
int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// A day typed as Y-M-D (month and day of one or two digits) or YYYYMMDD, in
// the form the engine reads as that day's local midnight: 1 for a day, 0 for
// that form naming a day the calendar does not have, -1 for any other text.
int ReadDay(const std::wstring& text, int* year, int* month, int* day) {
  // Starts with one empty part, and a dash opens the next, so a leading, doubled or trailing dash
  // leaves an empty part that the length tests reject.
  std::vector<std::wstring> parts(1);
  for (wchar_t c : text) {
    if (c == L'-')
      parts.emplace_back();
    else if (c >= L'0' && c <= L'9')
      parts.back() += c;
    else
      return -1;
  }
  // The compact form is cut into the same three parts: 20240131 becomes 2024, 01 and 31.
  if (parts.size() == 1 && parts[0].size() == 8)
    parts = {parts[0].substr(0, 4), parts[0].substr(4, 2), parts[0].substr(6, 2)};
  // These lengths also protect std::stoi below, which throws on an empty text and on a number too
  // large for int.
  if (parts.size() != 3 || parts[0].size() != 4 || parts[1].empty() || parts[1].size() > 2 || parts[2].empty() ||
      parts[2].size() > 2)
    return -1;
  const int y = std::stoi(parts[0]), m = std::stoi(parts[1]), d = std::stoi(parts[2]);
  // The month is tested before DaysInMonth uses it, and the outputs are written after this line,
  // so a caller must not read them unless the result is 1.
  if (y < 1601 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return 0;
  *year = y, *month = m, *day = d;
  return 1;
}

bool ParseDay(const std::wstring& text, int* year, int* month, int* day) { return ReadDay(text, year, month, day) == 1; }

// Why a typed date makes no condition; empty for a day.
std::wstring DayProblem(const std::wstring& text) {
  int y, m, d;
  const int read = ReadDay(text, &y, &m, &d);
  if (read == 1) return L"";
  const std::wstring why = read == 0 ? SgText("TipNoSuchDay", L"日历上没有这一天")
                                     : SgText("TipBadDate", L"日期要写成 YYYY-MM-DD, 如 2024-01-31");
  return L"\u300C" + text + L"\u300D: " + why;
}

// Pads month and day to two digits, so 2024-1-5 and 20240105 lead to the same SQL text.
std::wstring DayText(int y, int m, int d) {
  auto two = [](int v) { return (v < 10 ? L"0" : L"") + std::to_wstring(v); };
  return std::to_wstring(y) + L"-" + two(m) + L"-" + two(d);
}

// The first instant of the typed day and of the day after it, as quoted date
// texts; false when the text is no day.
bool DayBounds(const std::wstring& text, std::wstring* start, std::wstring* next) {
  int y, m, d;
  // On failure neither output is touched.
  if (!ParseDay(text, &y, &m, &d)) return false;
  *start = QuoteSqlText(DayText(y, m, d));
  // The day rolls over before the month, so DaysInMonth still sees a valid month. 2023-12-31 goes
  // to day 32, then to month 13 day 1, and the next line makes it 2024-01-01.
  if (++d > DaysInMonth(y, m)) d = 1, ++m;
  if (m > 12) m = 1, ++y;
  *next = QuoteSqlText(DayText(y, m, d));
  return true;
}

// Lowercases one character at a time; MatchKeywordRank folds both sides with it, so the comparison
// ignores case.
std::wstring Fold(const std::wstring& s) {
  std::wstring out(s);
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(c));
  return out;
}

}  // namespace

// Indexed by a row's preset. The SQL text is a complete condition with its column, and
// ConditionToSql returns it unchanged.
const LabelledItem kTimePresets[6] = {
    {"TPToday", L"今天", L"ModTime >= CURRENT_DATE"},
    {"TP7d", L"最近 7 天", L"ModTime >= CURRENT_DATE - INTERVAL '7 days'"},
    {"TP30d", L"最近 30 天", L"ModTime >= CURRENT_DATE - INTERVAL '30 days'"},
    {"TP90d", L"最近 90 天", L"ModTime >= CURRENT_DATE - INTERVAL '90 days'"},
    {"TP180d", L"最近 180 天", L"ModTime >= CURRENT_DATE - INTERVAL '180 days'"},
    {"TP1y", L"最近 1 年", L"ModTime >= CURRENT_DATE - INTERVAL '365 days'"},
};

const wchar_t* const kSizeUnitTexts[4] = {L"B", L"KB", L"MB", L"GB"};

// Custom has no operators and gets a null table with count 0, so callers must check the count
// before they index.
SqlOperatorTable OperatorsOf(int32_t field) {
  switch (KindOf(field)) {
    case kFieldFileType: return Table(kFileTypeOps);
    case kFieldSize: return Table(kSizeOps);
    case kFieldPath:
    case kFieldParentName:
    case kFieldParentPath:
    case kFieldAnyParent: return Table(kPathOps);
    case kFieldExt: return Table(kExtOps);
    case kFieldFName: return Table(kFNameOps);
    case kFieldModTime: return Table(kModTimeOps);
    case kFieldFileContent: return Table(kContentOps);
    case kFieldFAttr: return Table(kAttrOps);
    case kFieldIsDir: return Table(kIsDirOps);
    case kFieldScore: return Table(kScoreOps);
    case kFieldFileNumber: return Table(kFileNumberOps);
    default: return {nullptr, 0};
  }
}

std::wstring FieldKindLabel(int32_t field) {
  const FieldKindInfo& k = kKinds[KindOf(field)];
  return SgText(k.key, k.label);
}

const wchar_t* FieldColumn(int32_t field) { return kKinds[KindOf(field)].column; }

// An index outside the field's table gives an empty text instead of reading past the end.
std::wstring OperatorSql(int32_t field, int32_t op) {
  SqlOperatorTable t = OperatorsOf(field);
  return op >= 0 && op < t.count ? t.ops[op].sql : L"";
}

// The first Path operator shows as LIKE followed by its translated label, the first FAttr operator
// as its translated label alone, and a Size operator as the bare sign.
std::wstring OperatorLabel(int32_t field, int32_t op) {
  SqlOperatorTable t = OperatorsOf(field);
  if (op < 0 || op >= t.count) return L"";
  const SqlOperator& o = t.ops[op];
  if (o.style == 0) return o.label;
  std::wstring local = o.key ? SgText(o.key, o.label) : std::wstring(o.label);
  return o.style == 1 ? std::wstring(o.sql) + L" " + local : local;
}

std::wstring PresetLabel(int32_t preset) {
  if (preset < 0 || preset >= 6) return L"";
  return SgText(kTimePresets[preset].key, kTimePresets[preset].label);
}

std::wstring PlaceholderText(int32_t field) {
  const FieldKindInfo& k = kKinds[KindOf(field)];
  return k.placeholderKey ? SgText(k.placeholderKey, k.placeholder) : std::wstring();
}

// AsShown searches with these texts when the box is empty, and ChangeConditionField writes the
// same three into a new row. A default changed here must be changed there too.
const wchar_t* DefaultValueText(int32_t field) {
  switch (field) {
    case kFieldSize: return L"100";
    case kFieldFAttr: return L"[SH]";
    case kFieldScore: return L"80";
    default: return L"";
  }
}

// Doubles single quotes, so a value cannot end its own literal: O'Brien becomes 'O''Brien'.
// Backslashes pass through, which is why values for LIKE are escaped before they come here.
std::wstring QuoteSqlText(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + 2);
  out += L'\'';
  for (wchar_t c : text) {
    if (c == L'\'') out += L'\'';
    out += c;
  }
  out += L'\'';
  return out;
}

std::wstring EscapeBackslashes(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (c == L'\\') out += L'\\';
    out += c;
  }
  return out;
}

namespace {
// The row as its box draws it: an empty Size, FAttr or Score value stands for
// the default shown in its place, so the row searches what it shows.
const SqlCondition& AsShown(const SqlCondition& row, SqlCondition* filled) {
  // The result refers either to the row passed in or to the caller's filled, so both must outlive
  // it. The copy is made just when a default is needed; the caller's row is not changed.
  const wchar_t* shown = DefaultValueText(row.field);
  if (!row.value.empty() || !*shown) return row;
  *filled = row;
  filled->value = shown;
  return *filled;
}
}  // namespace

// Gives the SQL of one row, without its AND or OR. An empty result means that the row takes no
// part in the search, and WhereLine skips it.
std::wstring ConditionToSql(const SqlCondition& typed) {
  SqlCondition filled;
  const SqlCondition& row = AsShown(typed, &filled);
  const int32_t kind = KindOf(row.field);
  const std::wstring op = OperatorSql(kind, row.op);
  const std::wstring column = FieldColumn(kind);
  const bool like = IsLikeFamily(kind, op);
  switch (kind) {
    case kFieldFileType:
      if (row.value.empty()) return L"";
      if (op == L"IN" || op == L"NOT IN") return L"FileType " + op + L" (" + QuoteSqlText(row.value) + L")";
      return L"FileType " + op + L" " + QuoteSqlText(row.value);
    case kFieldSize:
      // Both ends are needed, and each carries its own unit: 100 with unit 2 and 1 with unit 3
      // give Size BETWEEN '100M' AND '1G'.
      if (op == L"BETWEEN") {
        if (row.value.empty() || row.value2.empty()) return L"";
        return L"Size BETWEEN " + QuoteSqlText(row.value + UnitSuffix(row.unit)) + L" AND " +
               QuoteSqlText(row.value2 + UnitSuffix(row.unit2));
      }
      if (row.value.empty()) return L"";
      return L"Size " + op + L" " + QuoteSqlText(row.value + UnitSuffix(row.unit));
    case kFieldPath: {
      if (row.value.empty()) return L"";
      std::wstring v = row.value;
      if (like) {
        size_t end = v.find_last_not_of(L"\\/");
        v = end == std::wstring::npos ? std::wstring() : v.substr(0, end + 1);
        v = LikeLiteral(v);
        // The literal holds two backslashes and a %, that is, one escaped backslash and a
        // wildcard. D:\Work becomes D:\\Work\\%, which takes what lies below the folder but not
        // D:\Workshop.
        if (row.includeSubfolders) v += L"\\\\%";
      }
      return L"Path " + op + L" " + QuoteSqlText(v);
    }
    case kFieldExt: {
      // A value of dots, blanks and commas names no extension: the row is
      // left out, as an empty one is (an empty list is an SQL error, and
      // Ext = '' would take every folder).
      if (op == L"IN" || op == L"NOT IN") {
        const std::wstring list = ExtList(row.value);
        return list.empty() ? L"" : L"Ext " + op + L" (" + list + L")";
      }
      // The plain comparisons take the whole value as one extension and do not split it at commas;
      // just the leading dots go, so .mp4 is compared as 'mp4'.
      size_t dots = row.value.find_first_not_of(L'.');
      if (dots == std::wstring::npos) return L"";
      return L"Ext " + op + L" " + QuoteSqlText(row.value.substr(dots));
    }
    case kFieldParentPath:
      if (row.value.empty()) return L"";
      // Here % and _ in the value are escaped, so they match as themselves; the surrounding %
      // signs let the text stand anywhere in the path.
      if (like) return column + L" " + op + L" " + QuoteSqlText(L"%" + LikeLiteral(row.value) + L"%");
      return column + L" " + op + L" " + QuoteSqlText(row.value);
    case kFieldFName:
    case kFieldFileContent:
    case kFieldParentName:
    case kFieldAnyParent:
      if (row.value.empty()) return L"";
      // Regex and exact operators get the value with its quotes doubled and nothing else changed,
      // so a backslash in a pattern arrives as typed.
      return column + L" " + op + L" " + (like ? LikeContains(row.value) : QuoteSqlText(row.value));
    case kFieldModTime:
      switch (row.op) {
        case 0: return row.preset >= 0 && row.preset < 6 ? kTimePresets[row.preset].sql : L"";
        // The fields hold whole days: "before" and the end of "between"
        // take in all of their day (up to the next day's midnight, which the
        // engine reads as local time); a text that is no day is left out.
        case 1:
        case 2: {
          std::wstring start, next;
          if (!DayBounds(row.value2, &start, &next)) return L"";
          // "Before" 2024-01-31 becomes ModTime < '2024-02-01', which still takes in a file
          // changed late on the 31st.
          return row.op == 1 ? L"ModTime >= " + start : L"ModTime < " + next;
        }
        case 3: {
          std::wstring from, unused, to, after;
          if (!DayBounds(row.value2, &from, &unused) || !DayBounds(row.value3, &to, &after)) return L"";
          // The row supplies its own parentheses because WhereLine adds them just to Custom rows.
          // From 2024-01-01 to 2024-01-31 the upper limit is '2024-02-01', not included.
          return L"(ModTime >= " + from + L" AND ModTime < " + after + L")";
        }
        default: return L"";
      }
    case kFieldFAttr:
      if (row.value.empty()) return L"";
      return L"FAttr " + op + L" " + QuoteSqlText(row.value);
    case kFieldIsDir: return L"IsDir = " + op;
    case kFieldScore:
    case kFieldFileNumber:
      if (row.value.empty()) return L"";
      // The value goes in without quotes, so an expression works here as well as a number.
      return column + L" " + op + L" " + row.value;
    default: return row.value;
  }
}

// Tells why a row the user has begun yields no SQL. A row left blank mostly counts as unused, not
// as a problem, and gives an empty text. The cases must follow ConditionToSql, since RunSqlInHost
// relies on this to find rows that the SQL leaves out.
std::wstring ConditionProblem(const SqlCondition& typed) {
  SqlCondition filled;
  const SqlCondition& row = AsShown(typed, &filled);
  const int32_t kind = KindOf(row.field);
  switch (kind) {
    case kFieldSize:
      // True when just one of the two is empty. AsShown has already put 100 in for a blank first
      // size, so in effect this finds a missing second one.
      if (OperatorSql(kind, row.op) == L"BETWEEN" && row.value.empty() != row.value2.empty())
        return SgText("TipTwoSizes", L"介于要填两个大小");
      return L"";
    case kFieldExt:
      // Asks ConditionToSql itself, so the two cannot disagree on which texts name no extension.
      if (row.value.empty() || !ConditionToSql(row).empty()) return L"";
      return SgText("TipNoExt", L"没有扩展名 (只有点、空格或逗号)");
    case kFieldModTime:
      if (row.op == 1 || row.op == 2) return row.value2.empty() ? L"" : DayProblem(row.value2);
      if (row.op == 3) {
        // Two blank dates are an unused row; one blank date is a problem.
        if (row.value2.empty() && row.value3.empty()) return L"";
        if (row.value2.empty() || row.value3.empty()) return SgText("TipTwoDates", L"介于要填两个日期");
        const std::wstring first = DayProblem(row.value2);
        // The first date's problem is reported before the second's.
        return first.empty() ? DayProblem(row.value3) : first;
      }
      return L"";
    default: return L"";
  }
}

// A lower rank is a better match: 2i for a name equal to keyword i, 2i+1 for one that contains it.
// With VideoKeywords, "Video" ranks 8 and "my video" 9. The search stops at the first keyword that
// fits, so a partial match on an early keyword beats an exact one on a later keyword. An empty
// keyword would match any name.
int32_t MatchKeywordRank(const std::wstring& name, const std::vector<std::wstring>& keywords) {
  const std::wstring folded = Fold(name);
  for (size_t i = 0; i < keywords.size(); ++i) {
    const std::wstring k = Fold(keywords[i]);
    if (folded == k) return static_cast<int32_t>(2 * i);
    if (folded.find(k) != std::wstring::npos) return static_cast<int32_t>(2 * i + 1);
  }
  return -1;
}

// The order is a preference, as it decides the rank. The list is built on the first call and the
// reference stays valid afterwards.
const std::vector<std::wstring>& VideoKeywords() {
  static const std::vector<std::wstring> k = {L"视频", L"影片", L"동영상", L"วิดีโอ", L"video"};
  return k;
}

const std::vector<std::wstring>& DocumentKeywords() {
  static const std::vector<std::wstring> k = {L"文档",     L"办公",  L"document", L"office",
                                              L"문서", L"오피스", L"เอกสาร",   L"ออฟฟิศ"};
  return k;
}

std::wstring PickVideoTypeName(const std::vector<FileTypeEntry>& types) {
  int32_t best = -1;
  const FileTypeEntry* pick = nullptr;
  for (const FileTypeEntry& t : types) {
    int32_t r = MatchKeywordRank(t.name, VideoKeywords());
    // The strict comparison keeps the earlier entry when two have the same rank.
    if (r >= 0 && (best < 0 || r < best)) best = r, pick = &t;
  }
  return pick ? pick->name : std::wstring();
}

std::vector<std::wstring> DocumentTypeNames(const std::vector<FileTypeEntry>& types) {
  // Holds rank and position, so the names are copied once, after sorting.
  std::vector<std::pair<int32_t, size_t>> hits;
  for (size_t i = 0; i < types.size(); ++i) {
    int32_t r = MatchKeywordRank(types[i].name, DocumentKeywords());
    if (r >= 0) hits.push_back({r, i});
  }
  // A stable sort keeps types of equal rank in the order of the engine's list.
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::wstring> names;
  for (const auto& h : hits) names.push_back(types[h.second].name);
  return names;
}

// Tries three choices in turn: the best video type, the first type whose code is neither 0 nor
// 255, then the first entry. The result is empty when the list is, and a FileType row with an
// empty value adds no SQL.
std::wstring DefaultFileTypeValue(const std::vector<FileTypeEntry>& types) {
  std::wstring video = PickVideoTypeName(types);
  if (!video.empty()) return video;
  for (const FileTypeEntry& t : types)
    if (t.typeCode != 0 && t.typeCode != 255) return t.name;
  return types.empty() ? std::wstring() : types.front().name;
}

// Fills *out and returns true just when at least one named type was read; on any failure the
// caller's old list is untouched.
bool ParseFileTypeList(const std::string& json, std::vector<FileTypeEntry>* out) {
  if (json.empty()) return false;
  picojson::value root;
  std::string err = picojson::parse(root, json);
  if (!err.empty() || !root.is<picojson::array>()) return false;
  std::vector<FileTypeEntry> found;
  for (const picojson::value& v : root.get<picojson::array>()) {
    // An entry of the wrong shape or without a text name is skipped, and the rest of the list
    // still counts.
    if (!v.is<picojson::object>()) continue;
    const picojson::object& o = v.get<picojson::object>();
    auto name = o.find("名称");
    if (name == o.end() || !name->second.is<std::string>()) continue;
    FileTypeEntry e;
    e.name = Utf8ToWide(name->second.get<std::string>());
    auto code = o.find("类型");
    if (code != o.end() && code->second.is<double>()) {
      double d = code->second.get<double>();
      // Converting a double outside the int range is undefined in C++, so it is clamped first:
      // 3000000000 becomes 2147483647.
      e.typeCode = d >= 2147483647.0 ? 2147483647 : d <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(d);
    }
    if (!e.name.empty()) found.push_back(std::move(e));
  }
  if (found.empty()) return false;
  *out = std::move(found);
  return true;
}

void LoadFileTypeList(SqlBuilder* b) {
  if (!b->platform) return;
  // The result is ignored on purpose of keeping the last good list: when the text cannot be read,
  // fileTypes stays as it was.
  ParseFileTypeList(b->platform->FilterListJson(), &b->state.fileTypes);
}

SqlCondition NewConditionRow(const std::vector<FileTypeEntry>& types) {
  // Sets the value alone; the other members rest on the defaults of SqlCondition.
  SqlCondition row;
  row.value = DefaultFileTypeValue(types);
  return row;
}

// Returns false, with nothing rebuilt, for an index outside the list or a field the row already
// has, so choosing the same field again keeps the typed values.
bool ChangeConditionField(SqlBuilder* b, int32_t index, int32_t field) {
  if (index < 0 || index >= static_cast<int32_t>(b->state.conditions.size())) return false;
  SqlCondition& row = b->state.conditions[index];
  if (row.field == field) return false;
  // Saved before the row is reset: the join to the row above belongs to the row's place, while
  // operator, values and units belong to the old field and would mean something else under the new
  // one.
  const int32_t join = row.joinOr;
  row = SqlCondition();
  row.joinOr = join;
  row.field = field;
  if (field == kFieldSize) row.value = L"100";
  if (field == kFieldFAttr) row.value = L"[SH]";
  if (field == kFieldScore) row.value = L"80";
  if (field == kFieldFileType) {
    // Reads the list again so that the default comes from the current types; if that fails, the
    // earlier list serves.
    LoadFileTypeList(b);
    b->state.conditions[index].value = DefaultFileTypeValue(b->state.fileTypes);
  }
  // Comes after the new value is set, as the preview is built from the row.
  RegenerateSql(b);
  return true;
}

}  // namespace querysmith
