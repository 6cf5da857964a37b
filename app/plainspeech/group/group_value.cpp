/*
 * Holds the vocabulary of group values and turns such a value into a SQL query. A value is a
 * comma-separated text: first a dimension, perhaps with a date unit after an equals sign, then
 * thresholds, an order and a limit. The small parsers each recognise one kind of piece, and
 * ZemGroupValueToSql tries them in turn on each piece and assembles the statement from the table
 * row. Text that no parser accepts makes the whole result an empty string. The remaining queries
 * at the end answer questions about a value from its row or from the finished SQL.
 */
#include "app/plainspeech/group/group_value.h"

#include <climits>

#include "app/plainspeech/numerals.h"
#include "app/plainspeech/text.h"

namespace {

// A macro so that the SELECT and GROUP BY texts of the size band row are built from the same
// literal and cannot drift apart. The first true branch decides: a size of exactly 1M is not below
// 1M and falls into 1M-100M.
#define ZEM_SIZE_BANDS                                                                          \
  L"CASE WHEN Size < '1K' THEN '<1K' WHEN Size < '1M' THEN '1K-1M' WHEN Size < '100M' THEN " \
  L"'1M-100M' WHEN Size < '1G' THEN '100M-1G' ELSE '>1G' END"

// Fields in order: name, select list, group key, default order, default HAVING, date column, time
// dim, required field. Row numbers are used by kSynonyms and in ZemGroupValueToSql, so inserting
// or moving a row means changing both. Date rows have no select list or key because these depend
// on the unit. The first three rows look for duplicates and therefore ask for more than one entry
// per group by default.
const ZemGroupDim kDims[] = {
    {L"重复", L"MD5(FileContent), COUNT(*)", L"MD5(FileContent)", L"COUNT(*) DESC", L"COUNT(*) > 1", nullptr, 0, nullptr},
    {L"重名", L"FName, COUNT(*), SUM(Size)", L"FName", L"COUNT(*) DESC", L"COUNT(*) > 1", nullptr, 0, nullptr},
    {L"同大小", L"Size, COUNT(*), SUM(Size)", L"Size", L"COUNT(*) DESC", L"COUNT(*) > 1", nullptr, 0, nullptr},
    {L"内容", L"MD5(FileContent), COUNT(*)", L"MD5(FileContent)", L"COUNT(*) DESC", nullptr, nullptr, 0, nullptr},
    {L"扩展名", L"Ext, COUNT(*), SUM(Size)", L"Ext", L"COUNT(*) DESC", nullptr, nullptr, 0, nullptr},
    {L"类型", L"FileType, COUNT(*), SUM(Size)", L"FileType", L"COUNT(*) DESC", nullptr, nullptr, 0, nullptr},
    {L"文件名", L"FName, COUNT(*), SUM(Size)", L"FName", L"COUNT(*) DESC", nullptr, nullptr, 0, nullptr},
    {L"大小", L"Size, COUNT(*)", L"Size", L"COUNT(*) DESC", nullptr, nullptr, 0, nullptr},
    {L"评分", L"Score, COUNT(*)", L"Score", L"Score DESC", nullptr, nullptr, 0, nullptr},
    {L"别名", L"Alias, COUNT(*), SUM(Size)", L"Alias", L"COUNT(*) DESC", nullptr, nullptr, 0, L"别名"},
    {L"父文件夹", L"ParentName, COUNT(*), SUM(Size)", L"ParentName", L"SUM(Size) DESC", nullptr, nullptr, 0, nullptr},
    {L"路径", L"ParentPath, COUNT(*), SUM(Size)", L"ParentPath", L"SUM(Size) DESC", nullptr, nullptr, 0, nullptr},
    {L"盘符", L"RootDir, COUNT(*), SUM(Size)", L"RootDir", L"SUM(Size) DESC", nullptr, nullptr, 0, nullptr},
    {L"首字母", L"UPPER(SUBSTRING(FName,1,1)), COUNT(*)", L"UPPER(SUBSTRING(FName,1,1))",
     L"UPPER(SUBSTRING(FName,1,1)) ASC", nullptr, nullptr, 0, nullptr},
    {L"大小区间", ZEM_SIZE_BANDS L", COUNT(*), SUM(Size)", ZEM_SIZE_BANDS, L"MIN(Size) ASC", nullptr, nullptr, 0, nullptr},
    {L"修改日期", nullptr, nullptr, L"COUNT(*) DESC", nullptr, L"ModTime", 4, nullptr},
    {L"创建日期", nullptr, nullptr, L"COUNT(*) DESC", nullptr, L"CreateTime", 3, nullptr},
    {L"访问日期", nullptr, nullptr, L"COUNT(*) DESC", nullptr, L"AccessTime", 5, nullptr},
};

// Each word maps to a row of kDims by number. Entries that carry a unit point to the row of the
// modification date, and that unit must also occur in kDateUnits, or the value yields no SQL: 月份
// means row 15 by 月.
const ZemGroupDimSynonym kSynonyms[] = {
    {L"文件格式", 4, nullptr}, {L"文件扩展名", 4, nullptr}, {L"扩展名", 4, nullptr},
    {L"后缀名", 4, nullptr}, {L"后缀", 4, nullptr}, {L"格式", 4, nullptr},
    {L"文件类型", 5, nullptr}, {L"类型名称", 5, nullptr}, {L"内容类型", 5, nullptr},
    {L"大类", 5, nullptr}, {L"类型", 5, nullptr}, {L"分类", 5, nullptr},
    {L"类别", 5, nullptr}, {L"种类", 5, nullptr},
    {L"主文件名", 6, nullptr}, {L"文件名", 6, nullptr}, {L"名称", 6, nullptr}, {L"名字", 6, nullptr},
    {L"上一级目录", 10, nullptr}, {L"上级目录", 10, nullptr}, {L"父级目录", 10, nullptr},
    {L"上层目录", 10, nullptr}, {L"上级文件夹", 10, nullptr}, {L"父级文件夹", 10, nullptr},
    {L"所在目录", 10, nullptr}, {L"所在文件夹", 10, nullptr}, {L"父文件夹", 10, nullptr},
    {L"父目录", 10, nullptr}, {L"文件夹", 10, nullptr}, {L"目录", 10, nullptr},
    {L"完整路径", 11, nullptr}, {L"绝对路径", 11, nullptr}, {L"全路径", 11, nullptr},
    {L"所在路径", 11, nullptr}, {L"路径", 11, nullptr},
    {L"大小区间", 14, nullptr}, {L"大小范围", 14, nullptr}, {L"大小档", 14, nullptr},
    {L"大小分类", 14, nullptr}, {L"区间", 14, nullptr}, {L"档位", 14, nullptr},
    {L"占用空间", 7, nullptr}, {L"磁盘占用", 7, nullptr}, {L"文件大小", 7, nullptr},
    {L"容量", 7, nullptr}, {L"大小", 7, nullptr}, {L"体积", 7, nullptr}, {L"占用", 7, nullptr},
    {L"打分", 8, nullptr}, {L"星级", 8, nullptr}, {L"评价", 8, nullptr}, {L"评分", 8, nullptr},
    {L"备注名", 9, nullptr}, {L"别名", 9, nullptr},
    {L"盘符", 12, nullptr}, {L"磁盘", 12, nullptr}, {L"驱动器", 12, nullptr}, {L"分区", 12, nullptr},
    {L"首字母", 13, nullptr}, {L"字母", 13, nullptr},
    {L"内容相同", 0, nullptr},
    {L"内容", 3, nullptr}, {L"哈希值", 3, nullptr}, {L"哈希", 3, nullptr}, {L"MD5", 3, nullptr}, {L"md5", 3, nullptr},
    {L"修改时间", 15, nullptr}, {L"修改日期", 15, nullptr}, {L"保存时间", 15, nullptr},
    {L"保存日期", 15, nullptr}, {L"改动时间", 15, nullptr},
    {L"创建时间", 16, nullptr}, {L"创建日期", 16, nullptr}, {L"下载时间", 16, nullptr},
    {L"下载日期", 16, nullptr}, {L"添加时间", 16, nullptr},
    {L"访问时间", 17, nullptr}, {L"访问日期", 17, nullptr}, {L"使用时间", 17, nullptr}, {L"使用日期", 17, nullptr},
    {L"时间", 15, nullptr}, {L"日期", 15, nullptr}, {L"年份和月份", 15, L"月"}, {L"年月", 15, L"月"},
    {L"月份", 15, L"月"}, {L"年份", 15, L"年"}, {L"小时", 15, L"小时"}, {L"星期几", 15, L"周"},
    {L"礼拜几", 15, L"周"}, {L"周", 15, L"周"}, {L"星期", 15, L"周"}, {L"礼拜", 15, L"周"},
    {L"天", 15, L"天"}, {L"日", 15, L"天"}, {L"月", 15, L"月"}, {L"年", 15, L"年"},
};

const ZemGroupDateUnitPair kDateUnits[] = {
    {L"年", "year"}, {L"年份", "year"}, {L"年度", "year"}, {L"月份", "month"},
    {L"月", "month"}, {L"周", "week"}, {L"星期", "week"}, {L"天", "day"},
    {L"天数", "day"}, {L"日", "day"}, {L"小时", "hour"},
};

// The first fitting prefix wins, so 按平均大小 must stand before 按平均; otherwise 大小 would be left over
// and refused as a direction. Every entry starts with 按, which ZemMatchGroupOrder skips by one
// character. The number is the order kind.
const ZemGroupOrderPrefix kOrderPrefixes[] = {
    {L"按平均大小", 2}, {L"按均值", 2}, {L"按平均", 2}, {L"按总大小", 1}, {L"按大小", 1},
    {L"按体积", 1}, {L"按占用", 1}, {L"按份数", 0}, {L"按数量", 0}, {L"按个数", 0},
    {L"按组数", 0}, {L"按修改时间", 3}, {L"按时间", 3}, {L"按日期", 3}, {L"按名称", 4},
    {L"按名字", 4}, {L"按组名", 4}, {L"按扩展名", 4}, {L"按后缀", 4}, {L"按格式", 4},
};

const wchar_t* const kAscending[] = {L"升序", L"正序", L"从小到大", L"从旧到新", L"从少到多",
                                     L"从低到高", L"由低到高", L"由少到多", L"升"};
const wchar_t* const kDescending[] = {L"降序", L"倒序", L"逆序", L"从大到小", L"从新到旧",
                                      L"从多到少", L"由多到少", L"从高到低", L"由高到低", L"降"};

// 以上 is tried before 及以上 without harm: for 3份及以上 it leaves 3份及, which does not end in a unit and
// is passed over, and 及以上 then leaves 3份 and gives >= 3.
const ZemGroupThresholdPattern kThresholds[] = {
    {L"至少", L">=", kZemThresholdPrefix}, {L"不少于", L">=", kZemThresholdPrefix},
    {L"不低于", L">=", kZemThresholdPrefix}, {L"超过", L">", kZemThresholdPrefix},
    {L"多于", L">", kZemThresholdPrefix},    {L"大于", L">", kZemThresholdPrefix},
    {L"不到", L"<", kZemThresholdPrefix},    {L"不足", L"<", kZemThresholdPrefix},
    {L"少于", L"<", kZemThresholdPrefix},    {L"正好", L"=", kZemThresholdPrefix},
    {L"恰好", L"=", kZemThresholdPrefix},    {L"只有", L"=", kZemThresholdPrefix},
    {L"仅有", L"=", kZemThresholdPrefix},    {L"以内", L"<=", kZemThresholdSuffix},
    {L"以下", L"<=", kZemThresholdSuffix},   {L"之内", L"<=", kZemThresholdSuffix},
    {L"以上", L">", kZemThresholdSuffix},    {L"及以上", L">=", kZemThresholdSuffix},
    {L"之上", L">", kZemThresholdSuffix},
};

const wchar_t* const kSingleCopy[] = {L"唯一", L"只有一份", L"孤本", L"独一份"};

// Indexed by order kind 0 to 3. Ordering by name has no entry here because it uses the group key
// of the row.
const wchar_t* const kOrderExpr[] = {L"COUNT(*)", L"SUM(Size)", L"AVG(Size)", L"MAX(ModTime)"};

bool IsGroupDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool InWordList(std::span<const wchar_t* const> list, const std::wstring& s) {
  for (const wchar_t* w : list)
    if (s == w) return true;
  return false;
}

// Text before the first `sep`, normalised.
std::wstring Head(const std::wstring& s, wchar_t sep) {
  size_t p = s.find(sep);
  return ZemNormalizeText(p == std::wstring::npos ? s : s.substr(0, p));
}

// Decimal digits of a count; only these ever reach the SQL besides table texts.
std::wstring Decimal(int64_t v) { return std::to_wstring(v); }

bool IsTopNUnit(const std::wstring& rest) {
  static const wchar_t kUnits[] = L"组个名条行位";
  return rest.empty() || (rest.size() == 1 && std::wstring_view(kUnits).find(rest[0]) != std::wstring_view::npos);
}

// 前10组, 头五个, 最3名: the number, or 0 when the piece is none.
int64_t MatchTopN(const std::wstring& piece) {
  // A mark alone is no limit; at least one character must follow it.
  if (piece.size() < 2) return 0;
  if (piece[0] != L'前' && piece[0] != L'头' && piece[0] != L'最') return 0;
  size_t len = 0;
  int64_t n = 0;
  if (!ZemParseCountAt(piece, 1, &len, &n)) return 0;
  // The unit must be the whole remainder, so text after it makes the piece invalid. Zero can stand
  // for no match because ZemParseCountAt accepts no count below 1.
  return IsTopNUnit(piece.substr(1 + len)) ? n : 0;
}

}  // namespace

const std::span<const ZemGroupDim> kZemGroupDims(kDims);
const std::span<const ZemGroupDimSynonym> kZemGroupDimSynonyms(kSynonyms);
const std::span<const ZemGroupDateUnitPair> kZemGroupDateUnits(kDateUnits);
const std::span<const ZemGroupOrderPrefix> kZemGroupOrderPrefixes(kOrderPrefixes);
const std::span<const wchar_t* const> kZemAscendingWords(kAscending);
const std::span<const wchar_t* const> kZemDescendingWords(kDescending);
const std::span<const ZemGroupThresholdPattern> kZemGroupThresholdPatterns(kThresholds);
const std::span<const wchar_t* const> kZemSingleCopyWords(kSingleCopy);

// Row names are compared before synonyms, both as whole words. The unit is written only when the
// synonym carries one, so the caller must pass an empty string to tell the cases apart.
int32_t ZemGroupDimIndex(const std::wstring& word, std::wstring* unit) {
  for (size_t i = 0; i < std::size(kDims); ++i)
    if (word == kDims[i].name) return int32_t(i);
  for (const ZemGroupDimSynonym& s : kSynonyms) {
    if (word != s.word) continue;
    if (s.unit && unit) *unit = s.unit;
    return s.row;
  }
  return -1;
}

// No unit means day, while an unknown word gives null, which the caller must check before building
// SQL.
const char* ZemGroupDateUnit(const std::wstring& unitWord) {
  if (unitWord.empty()) return "day";
  for (const ZemGroupDateUnitPair& u : kDateUnits)
    if (unitWord == u.word) return u.sql;
  return nullptr;
}

// Reads the longest run of digits and numerals from start and requires all of it to be one count:
// in 前10组 from index 1 the length is 2 and the value 10. Both out pointers may be null, and they
// are written only on success.
bool ZemParseCountAt(const std::wstring& text, size_t start, size_t* length, int64_t* value) {
  if (start >= text.size()) return false;
  if (!IsGroupDigit(text[start]) && !ZemIsNumeralChar(text[start])) return false;
  size_t end = start;
  while (end < text.size() && (IsGroupDigit(text[end]) || ZemIsNumeralChar(text[end]))) ++end;
  int64_t v = 0;
  if (IsGroupDigit(text[start])) {
    // A decimal run; one that mixes in Chinese numerals (3十) or does not fit
    // in 64 bits is no count.
    for (size_t i = start; i < end; ++i) {
      if (!IsGroupDigit(text[i])) return false;
      const int d = text[i] - L'0';
      // Checked before the multiplication, so v cannot overflow. With v at 922337203685477580 a
      // next digit of 7 still fits and gives INT64_MAX, while 8 is refused.
      if (v > (INT64_MAX - d) / 10) return false;
      v = v * 10 + d;
    }
  } else if (!ZemParseSmallCount(text.substr(start, end - start), &v)) {
    return false;
  }
  // A count of zero is refused, so thresholds and limits are at least 1.
  if (v < 1) return false;
  if (length) *length = end - start;
  if (value) *value = v;
  return true;
}

namespace {

// The whole of `s` is a count.
bool WholeCount(const std::wstring& s, int64_t* value) {
  size_t len = 0;
  return !s.empty() && ZemParseCountAt(s, 0, &len, value) && len == s.size();
}

// The text must not be empty, because its last character is read without a check.
bool EndsWithCopyUnit(const std::wstring& s) {
  const wchar_t c = s.back();
  return c == L'份' || c == L'个' || c == L'次';
}

}  // namespace

// Accepts a single-copy word, a count with a comparator before or after it, or a plain count with
// 份. The out parameters are written only on success.
bool ZemMatchGroupThreshold(const std::wstring& text, std::wstring& op, std::wstring& count) {
  if (InWordList(kSingleCopy, text)) {
    op = L"=";
    count = L"1";
    return true;
  }
  for (const ZemGroupThresholdPattern& p : kThresholds) {
    const size_t n = ZemLen(p.word);
    // The text must be longer than the comparator, since a comparator alone names no count.
    if (text.size() <= n) continue;
    std::wstring rest;
    if (p.position == kZemThresholdPrefix) {
      if (!ZemStartsWith(text, p.word)) continue;
      rest = text.substr(n);
    } else {
      if (!ZemEndsWith(text, p.word)) continue;
      rest = text.substr(0, text.size() - n);
    }
    // A single character left over must itself be the count. From two characters on, the last has
    // to be 份, 个 or 次 and is dropped: 至少10份 leaves 10份 and then 10.
    if (rest.size() >= 2) {
      if (!EndsWithCopyUnit(rest)) continue;
      rest.pop_back();
    }
    int64_t v = 0;
    if (!WholeCount(rest, &v)) continue;
    op = p.op;
    count = Decimal(v);
    return true;
  }
  // Without a comparator the unit 份 is required, with 的 allowed after it: 3份的 means exactly 3,
  // while 3 alone is no threshold.
  std::wstring bare = text;
  if (!bare.empty() && bare.back() == L'的') bare.pop_back();
  if (bare.empty() || bare.back() != L'份') return false;
  bare.pop_back();
  int64_t v = 0;
  if (!WholeCount(bare, &v)) return false;
  op = L"=";
  count = Decimal(v);
  return true;
}

// Each text reads back through ZemMatchGroupThreshold to the same operator and count, which keeps
// chip values stable. An operator that is not listed, including an empty one, gives an empty text,
// so no threshold is written.
std::wstring ZemGroupThresholdText(const std::wstring& op, const std::wstring& count) {
  if (op == L">=") return L"至少" + count + L"份";
  if (op == L">") return L"超过" + count + L"份";
  if (op == L"<") return L"不到" + count + L"份";
  if (op == L"<=") return count + L"份以内";
  if (op == L"=") return count == L"1" ? std::wstring(L"只有一份") : L"正好" + count + L"份";
  return std::wstring();
}

bool ZemParseGroupOrderModifier(const std::wstring& text, int32_t& kind, bool& ascending) {
  // A direction alone orders by the number of entries in each group.
  if (InWordList(kAscending, text)) {
    kind = kZemGroupOrderCount;
    ascending = true;
    return true;
  }
  if (InWordList(kDescending, text)) {
    kind = kZemGroupOrderCount;
    ascending = false;
    return true;
  }
  for (const ZemGroupOrderPrefix& p : kOrderPrefixes) {
    if (!ZemStartsWith(text, p.prefix)) continue;
    std::wstring rest = ZemNormalizeText(text.substr(ZemLen(p.prefix)));
    // 按总大小的升序 and 按总大小升序 both give total size, ascending. With nothing after the prefix the
    // default direction of the kind applies.
    if (!rest.empty() && rest[0] == L'的') rest = ZemNormalizeText(rest.substr(1));
    if (rest.empty()) ascending = ZemGroupOrderDefaultAscending(p.kind);
    else if (InWordList(kAscending, rest)) ascending = true;
    else if (InWordList(kDescending, rest)) ascending = false;
    else return false;
    kind = p.kind;
    return true;
  }
  return false;
}

const wchar_t* ZemGroupOrderName(int32_t kind) {
  switch (kind) {
    case kZemGroupOrderCount: return L"按份数";
    case kZemGroupOrderTotalSize: return L"按总大小";
    case kZemGroupOrderAverageSize: return L"按平均大小";
    case kZemGroupOrderTime: return L"按时间";
    // Any number outside the listed kinds is named as an order by name, the same split that
    // ZemGroupOrderText makes.
    default: return L"按名称";
  }
}

// For example 扩展名,至少3份,前10组,按总大小 selects Ext, COUNT(*), SUM(Size) and MAX(ModTime), groups by Ext,
// keeps groups with COUNT(*) >= 3, orders by SUM(Size) DESC and ends with LIMIT 10.
std::string ZemGroupValueToSql(const std::wstring& rawValue) {
  const std::wstring value = ZemNormalizeText(rawValue);
  if (value.empty()) return std::string();

  int32_t row = -1;
  std::wstring unit, thresholdOp, thresholdCount;
  int32_t orderKind = -1;
  bool ascending = false;
  int64_t limit = 0;

  size_t pos = 0;
  // After the last piece pos becomes one more than the length, which ends the loop. Empty pieces
  // are skipped, so doubled or trailing commas do no harm.
  while (pos <= value.size()) {
    size_t comma = value.find(L',', pos);
    if (comma == std::wstring::npos) comma = value.size();
    const std::wstring piece = ZemNormalizeText(value.substr(pos, comma - pos));
    pos = comma + 1;
    if (piece.empty()) continue;
    // The first non-empty piece has to be the dimension; everything after it is a modifier, in any
    // order.
    if (row < 0) {
      const size_t eq = piece.find(L'=');
      const std::wstring word = ZemNormalizeText(piece.substr(0, eq));
      const std::wstring explicitUnit =
          eq == std::wstring::npos ? std::wstring() : ZemNormalizeText(piece.substr(eq + 1));
      row = ZemGroupDimIndex(word, &unit);
      if (row < 0) return std::string();
      // A unit after the equals sign replaces the one a synonym brings: 月份=年 groups by year.
      if (!explicitUnit.empty()) unit = explicitUnit;
      continue;
    }
    std::wstring op, count;
    int32_t kind = 0;
    bool asc = false;
    // A later threshold or limit replaces an earlier one, but a second order makes the whole value
    // invalid.
    if (ZemMatchGroupThreshold(piece, op, count)) {
      thresholdOp = op;
      thresholdCount = count;
    } else if (ZemParseGroupOrderModifier(piece, kind, asc)) {
      if (orderKind >= 0) return std::string();
      orderKind = kind;
      ascending = asc;
    } else if (int64_t n = MatchTopN(piece)) {
      limit = n;
    } else {
      return std::string();
    }
  }
  if (row < 0) return std::string();

  const ZemGroupDim& dim = kDims[row];
  std::wstring select, key, order;
  if (dim.dateColumn) {
    const char* sqlUnit = ZemGroupDateUnit(unit);
    if (!sqlUnit) return std::string();
    // 修改日期=月 gives DATE_TRUNC('month', ModTime). The key is repeated in the select list and, by
    // default, orders the latest period first.
    key = L"DATE_TRUNC('" + ZemWidenAscii(sqlUnit) + L"', " + dim.dateColumn + L")";
    select = key + L", COUNT(*), SUM(Size), MIN(" + dim.dateColumn + L")";
    order = key + L" DESC";
  } else {
    // Only date rows can be divided by a unit, so 扩展名=月 gives no SQL.
    if (!unit.empty()) return std::string();
    select = dim.select;
    // Rows without a date column always select the latest modification time, the expression that
    // an order by time sorts on.
    if (!ZemContains(select, L"MAX(ModTime)")) select += L", MAX(ModTime)";
    key = dim.key;
    order = dim.order;
  }
  if (orderKind >= 0) {
    // The sorted aggregate is added to the select list when the row lacks it. 重复 selects no size,
    // so 重复,按总大小 gains SUM(Size).
    if (orderKind == kZemGroupOrderTotalSize && !ZemContains(select, L"SUM(Size)")) select += L", SUM(Size)";
    if (orderKind == kZemGroupOrderAverageSize && !ZemContains(select, L"AVG(Size)")) select += L", AVG(Size)";
    order = (orderKind == kZemGroupOrderName ? key : std::wstring(kOrderExpr[orderKind])) +
            (ascending ? L" ASC" : L" DESC");
  }

  std::wstring sql = L"SELECT " + select + L" FROM alltable";
  // Rows 0 and 3 group by the MD5 of the file content, so directories are left out.
  if (row == 0 || row == 3) sql += L" WHERE IsDir = 0";
  sql += L" GROUP BY " + key;
  // A stated threshold replaces the default of the row instead of adding to it: 重复,至少3份 asks for
  // COUNT(*) >= 3, while 重复 alone asks for COUNT(*) > 1.
  if (!thresholdOp.empty()) sql += L" HAVING COUNT(*) " + thresholdOp + L" " + thresholdCount;
  else if (dim.having) sql += L" HAVING " + std::wstring(dim.having);
  sql += L" ORDER BY " + order;
  if (limit > 0) sql += L" LIMIT " + Decimal(limit);
  return ZemWStringToUtf8(sql);
}

namespace {

// Looks only at the text before the first comma and the first equals sign, so a row is found even
// when a modifier after it is not valid.
int32_t ValueRow(const std::wstring& value) {
  return ZemGroupDimIndex(Head(Head(ZemNormalizeText(value), L','), L'='), nullptr);
}

}  // namespace

// Zero stands both for an unknown dimension and for a row without a date column.
int32_t ZemGroupDimTimeColumnDim(const std::wstring& value) {
  const int32_t row = ValueRow(value);
  return row < 0 ? 0 : kDims[row].timeDim;
}

// Of the rows in the table only 别名 names a required field; the others and unknown values give an
// empty string.
std::string ZemGroupDimRequiredField(const std::wstring& value) {
  const int32_t row = ValueRow(value);
  return row < 0 || !kDims[row].requiredField ? std::string() : ZemWStringToUtf8(kDims[row].requiredField);
}

bool ZemGroupOrdersBySize(const std::wstring& value) {
  // Asking the finished SQL also covers default orders: 父文件夹 without a modifier sorts by SUM(Size)
  // and answers true. A value that gives no SQL answers false.
  const std::string sql = ZemGroupValueToSql(value);
  const size_t p = sql.find(" ORDER BY ");
  if (p == std::string::npos) return false;
  // The search starts at ORDER BY because many rows have SUM(Size) in the select list without
  // sorting by it.
  return sql.find("SUM(Size)", p) != std::string::npos || sql.find("AVG(Size)", p) != std::string::npos;
}
