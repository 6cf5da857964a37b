/*
 * Turns a plain-speech rating value into SQL conditions on a score column, led by kZemSqlPrefix,
 * or into an empty string when the value cannot be read. ZemScoreValueToSql is the memoised entry;
 * ZemCompileScoreValue does the work, trying its readings in a fixed order: two sides joined by an
 * or-word, a listed score word, a numeric range, two bounds written together, then a chain of
 * single terms. The numeric readings all rest on ZemParseRatingTerm, which advances a position and
 * yields an operator with a value. An earlier reading wins, so moving one changes what a phrase
 * means.
 */
#include "app/plainspeech/rating.h"

#include <cwchar>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"

namespace {

const wchar_t* const kZero[] = {
    L"零分", L"0分", L"零评分", L"零", L"没评过", L"未评过", L"未评", L"未评分", L"没评分", L"无评分", L"没有评分",
    L"没分", L"没有分", L"无分", L"没打分", L"未打分", L"未打过分", L"没有打过", L"没有打过分", L"没有评过",
    L"未评过分", L"没有评过分", L"没评过分", L"未评过分数", L"没评过分数", L"评分为零", L"分数为零", L"评分为空",
    L"分数为空", L"为空", L"空"};
const wchar_t* const kRated[] = {L"有评分", L"评过分", L"已有评分", L"有分", L"打过分", L"评了分", L"打了分", L"有评价"};
const wchar_t* const kNegative[] = {L"负分", L"负数", L"负评分", L"扣分", L"扣过分", L"减分",
                                    L"评分为负", L"分数为负", L"负分文件", L"扣分文件", L"负"};
const wchar_t* const kPositive[] = {L"正分", L"正数", L"正评分", L"加过分", L"加分", L"正评", L"正分文件", L"加分文件", L"正"};
const wchar_t* const kHigh[] = {
    L"高分", L"高评分", L"评分高", L"分数高", L"高分文件", L"受欢迎", L"好评", L"热门", L"评分很高", L"分数很高",
    L"五星", L"五颗星", L"5星", L"五星级", L"极高评分", L"极高", L"极高分数", L"极高分", L"很高", L"较高",
    L"比较高", L"评分较高", L"评分比较高", L"分数较高", L"偏高", L"高分档", L"高"};
const wchar_t* const kLow[] = {
    L"低分", L"低评分", L"评分低", L"分数低", L"低分文件", L"差评", L"冷门", L"评分很低", L"分数很低", L"一星",
    L"二星", L"1星", L"2星", L"一星级", L"二星级", L"极低评分", L"极低", L"极低分数", L"极低分", L"很低",
    L"较低", L"比较低", L"评分较低", L"评分比较低", L"分数较低", L"偏低", L"低分档", L"低"};
const wchar_t* const kFull[] = {L"满分", L"满分文件", L"最高分", L"顶格分", L"最高评分"};
const wchar_t* const kMiddle[] = {
    L"中等评分", L"中等分数", L"中等", L"一般评分", L"一般", L"普通评分", L"普通", L"正常评分", L"正常", L"中评",
    L"一般般", L"中档", L"中评分", L"评分中等", L"评分一般", L"评分普通", L"三星", L"四星", L"3星", L"4星",
    L"三星级", L"四星级"};

// Tried in this order when a value is split. 或 comes last, since splitting 或者 at 或 would leave 者
// at the head of the right side.
const wchar_t* const kRatingOrWords[] = {L"或者", L"或是", L"还是", L"或"};
const wchar_t* const kRatingRangeWords[] = {L"之间", L"范围内", L"区间", L"范围"};
const wchar_t* const kBoundWords[] = {L"及以上", L"及以下", L"或以上", L"或以下", L"以上", L"以下", L"之上",
                                      L"之下",   L"往上",   L"往下",   L"以内",   L"以里", L"不到", L"开外"};
const wchar_t* const kConnectors[] = {L"并且", L"而且", L"同时", L"以及", L"且", L"和", L"及", L"、", L",", L"，"};
const wchar_t* const kUnits[] = {L"颗星", L"个星", L"分钟", L"分", L"星", L"级", L"点", L"%", L"％"};
const wchar_t* const kApprox[] = {L"差不多", L"左右", L"上下", L"前后", L"将近", L"约"};
// A phrase that ends with another one must stand before it: the term parser stops at the first
// phrase its remainder ends with, so 以上 placed ahead of 及以上 would end the search without a match.
const ZemComparatorPair kSuffixes[] = {
    {L"及以上", ">="}, {L"及以下", "<="}, {L"或以上", ">="}, {L"或以下", "<="}, {L"以上", ">="}, {L"以下", "<="},
    {L"以内", "<="},   {L"之内", "<="},   {L"以里", "<="},   {L"之上", ">"},    {L"之下", "<"},  {L"往上", ">"},
    {L"往下", "<"},    {L"未满", "<"},    {L"不满", "<"},    {L"至少", ">="},   {L"不低于", ">="}, {L"不小于", ">="},
    {L"不超过", "<="}, {L"不大于", "<="}, {L"不到", "<"},    {L"开外", ">"}};

bool IsBlank(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || c == L' ' || c == 0x3000; }
void SkipBlanks(const std::wstring& s, size_t& p) {
  while (p < s.size() && IsBlank(s[p])) ++p;
}
bool OnlyBlanksFrom(const std::wstring& s, size_t p) {
  SkipBlanks(s, p);
  return p >= s.size();
}
size_t FirstNonBlank(const std::wstring& s) {
  size_t p = 0;
  SkipBlanks(s, p);
  return p;
}
// 扣 and 减 mark a deduction, 加 and 得 a gain. The same set tells whether a bound has its own sign
// and whether another term may begin.
bool IsSign(wchar_t c) { return c == L'扣' || c == L'减' || c == L'加' || c == L'得'; }

// Negating both sides of a comparison turns it round: "deducted >= 3" is "score <= -3". Operators
// without a direction, such as = and !=, come back unchanged.
const char* Mirror(const char* op) {
  std::string o = op;
  if (o == ">") return "<";
  if (o == ">=") return "<=";
  if (o == "<") return ">";
  if (o == "<=") return ">=";
  return op;
}

std::string Fragment(const std::string& column, const char* op, int64_t v) {
  return column + " " + op + " " + std::to_string(v);
}
// Both ends are inclusive, and lo must not exceed hi or nothing matches.
std::string Around(const std::string& column, int64_t lo, int64_t hi) {
  return column + " >= " + std::to_string(lo) + " AND " + column + " <= " + std::to_string(hi);
}

}  // namespace

// The low, middle and high lists meet without gap or overlap: below 5, 5 to 9, and 10 up. Change
// one threshold and its neighbour must follow, as must the star values in ZemParseRatingTerm.
// Several conditions in one entry are joined with AND.
const std::vector<ZemScoreWordList>& ZemScoreWordLists() {
  static const std::vector<ZemScoreWordList> lists = {
      {kZero, {{"=", 0}}},      {kRated, {{"!=", 0}}},      {kNegative, {{"<", 0}}},     {kPositive, {{">", 0}}},
      {kHigh, {{">=", 10}}},    {kLow, {{"<", 5}}},         {kFull, {{">=", 32767}}},
      {kMiddle, {{">=", 5}, {"<", 10}}}};
  return lists;
}

// Repeats until neither ending is left, so 高分的文件 loses 文件, then 的, and ends as 高分. A text made
// only of these endings becomes empty.
void ZemStripRatingTail(std::wstring& text) {
  for (;;) {
    if (!text.empty() && text.back() == L'的') text.pop_back();
    else if (ZemEndsWith(text, L"文件")) text.erase(text.size() - 2);
    else return;
  }
}

// Conditions are appended to out, not assigned, and the first list holding the word wins. Without
// a match out is left as it was.
bool ZemMatchScoreWord(const std::wstring& text, std::vector<ZemRatingCondition>& out) {
  std::wstring t = ZemNormalizeText(text);
  ZemStripRatingTail(t);
  for (const ZemScoreWordList& l : ZemScoreWordLists()) {
    if (ZemFirstEqual(l.words, t, true) >= 0) {
      out.insert(out.end(), l.conditions.begin(), l.conditions.end());
      return true;
    }
  }
  return false;
}

// Accepts ASCII digits or a run of numeral characters, with an optional minus sign or 负. The
// result must lie in -32768 to 32767; pos and value are written only on success.
bool ZemReadRatingNumber(const std::wstring& s, size_t* pos, int64_t* value) {
  size_t p = *pos;
  SkipBlanks(s, p);
  bool negative = false;
  if (p < s.size() && (s[p] == L'-' || s[p] == 0xFF0D || s[p] == 0x2212 || s[p] == L'负')) {
    negative = true;
    ++p;
  }
  int64_t v = 0;
  if (p < s.size() && s[p] >= L'0' && s[p] <= L'9') {
    while (p < s.size() && s[p] >= L'0' && s[p] <= L'9') {
      if (v <= 1000000) v = v * 10 + (s[p] - L'0');  // far past the range; stays refused
      ++p;
    }
  } else {
    // The longest run of numeral characters must parse as a whole; there is no retry with a
    // shorter one.
    size_t e = p;
    while (e < s.size() && ZemIsNumeralChar(s[e])) ++e;
    if (e == p || !ZemParseSmallCount(s.substr(p, e - p), &v)) return false;
    p = e;
  }
  if (negative) v = -v;
  if (v < -32768 || v > 32767) return false;
  *pos = p;
  *value = v;
  return true;
}

// Reads connectors, sign, leading comparator, number, unit, then a trailing bound or an
// approximation word. For 扣3分以上 the sign is -1, the number 3 and the bound >=, which gives <= -3.
// Text after the term is left for the caller to judge through pos. On failure nothing is written,
// and both result pointers may be null.
bool ZemParseRatingTerm(const std::wstring& s, size_t* pos, ZemRatingCondition* condition, bool* approximate) {
  size_t p = *pos;
  SkipBlanks(s, p);
  for (;;) {
    int c = ZemFirstAt(kConnectors, s, p, false);
    if (c < 0) break;
    p += ZemLen(kConnectors[c]);
    SkipBlanks(s, p);
  }
  if (p >= s.size()) return false;
  int sign = 0;
  if (s[p] == L'扣' || s[p] == L'减') sign = -1;
  else if (s[p] == L'加' || s[p] == L'得') sign = 1;
  if (sign) ++p;
  SkipBlanks(s, p);
  const char* op = nullptr;
  size_t n = 0;
  if (const char* o = ZemMatchLeadingComparator(s, p, &n)) {
    op = o;
    p += n;
  }
  SkipBlanks(s, p);
  int64_t v = 0;
  if (!ZemReadRatingNumber(s, &p, &v)) return false;
  SkipBlanks(s, p);
  bool star = false;
  int u = ZemFirstAt(kUnits, s, p, false);
  if (u >= 0) {
    star = std::wstring(kUnits[u]).find(L'星') != std::wstring::npos;
    p += ZemLen(kUnits[u]);
  }
  SkipBlanks(s, p);
  std::wstring rest = s.substr(p);
  // A trailing bound counts only if it is the entire remainder, and it then replaces a leading
  // comparator. Otherwise p stays behind the unit and the caller sees the leftover text.
  for (const ZemComparatorPair& sfx : kSuffixes) {
    if (ZemEndsWith(rest, sfx.phrase)) {
      if (rest == sfx.phrase) {
        op = sfx.op;
        p = s.size();
      }
      break;
    }
  }
  SkipBlanks(s, p);
  bool approx = false;
  int a = ZemFirstAt(kApprox, s, p, false);
  if (a >= 0) {
    approx = true;
    p += ZemLen(kApprox[a]);
  }
  ZemRatingCondition r;
  // A bare number means "at least": 3分 gives >= 3 and 扣3分 gives <= -3. Zero is the exception and
  // means exactly 0.
  if (!op) {
    if (sign < 0) r = {"<=", -v};
    else r = v != 0 ? ZemRatingCondition{">=", v} : ZemRatingCondition{"=", 0};
  } else {
    r = sign < 0 ? ZemRatingCondition{Mirror(op), -v} : ZemRatingCondition{op, v};
  }
  // Stars are put on the score scale of the word lists: 3星以上 and 4星以上 become >= 5, 5星以上 becomes >=
  // 10. Upper bounds and deductions keep their number.
  if (star && sign >= 0 && v >= 3 && v <= 5 && (std::string(r.op) == ">" || std::string(r.op) == ">="))
    r = {">=", v == 5 ? 10 : 5};
  *pos = p;
  if (condition) *condition = r;
  if (approximate) *approximate = approx;
  return true;
}

// The text must be one whole term. The value returned already has sign and star scaling applied,
// while the operator is dropped.
bool ZemRatingTermValue(const std::wstring& text, int64_t* value) {
  size_t p = 0;
  ZemRatingCondition c;
  if (!ZemParseRatingTerm(text, &p, &c, nullptr) || !OnlyBlanksFrom(text, p)) return false;
  if (value) *value = c.value;
  return true;
}

// With deduction set, a bound lacking its own sign is still counted in deducted points, so it is
// negated and its operator mirrored: 5分以下 becomes >= -5. A bound that starts with a sign was
// already turned by the term parser and must not be turned twice.
bool ZemRatingBoundToSql(bool deduction, const char* column, const std::wstring& text, std::string* fragment) {
  size_t p = 0;
  ZemRatingCondition c;
  bool approx = false;
  if (!ZemParseRatingTerm(text, &p, &c, &approx) || !OnlyBlanksFrom(text, p)) return false;
  size_t f = FirstNonBlank(text);
  bool reverse = deduction && f < text.size() && !IsSign(text[f]);
  std::string col = column;
  std::string out;
  if (approx) out = reverse ? Around(col, -c.value - 1, 1 - c.value) : Around(col, c.value - 1, c.value + 1);
  else out = reverse ? Fragment(col, Mirror(c.op), -c.value) : Fragment(col, c.op, c.value);
  if (fragment) *fragment = out;
  return true;
}

std::string ZemCompileScoreValue(const char* column, const std::wstring& value) {
  if (!column) return std::string();
  const std::string col = column;
  const std::string prefix = kZemSqlPrefix;
  std::wstring n = ZemNormalizeText(value);
  // A split is taken only if both sides compile by themselves. In 5分或以上 the right side 以上 has no
  // number, so the text goes on to the later readings. Each side is shorter than the whole, which
  // ends the recursion.
  for (const wchar_t* w : kRatingOrWords) {
    size_t len = ZemLen(w);
    for (size_t p = n.find(w); p != std::wstring::npos; p = n.find(w, p + 1)) {
      if (p == 0) continue;
      std::wstring left = ZemNormalizeText(n.substr(0, p)), right = ZemNormalizeText(n.substr(p + len));
      if (left.empty() || right.empty()) continue;
      std::string l, r;
      // The right side only when the left one gave a result: both are needed.
      if (ZemScoreValueToSql(l, column, left).rfind(prefix, 0) != 0) continue;
      if (ZemScoreValueToSql(r, column, right).rfind(prefix, 0) != 0) continue;
      // The sides lose their own prefix so that it appears once, in front, and the brackets keep
      // an AND inside a side from mixing with the OR.
      return prefix + "((" + l.substr(prefix.size()) + ") OR (" + r.substr(prefix.size()) + "))";
    }
  }
  std::wstring t = ZemStripSentenceTail(
      ZemStripHedgePrefix(ZemStripRequestPrefix(ZemStripEmphasisPrefix(value)), &kZemRatingLeadIns));
  int rw = ZemFirstSuffix(kRatingRangeWords, t, true, true);
  if (rw >= 0) t.erase(t.size() - ZemLen(kRatingRangeWords[rw]));
  t = ZemNormalizeText(t);
  if (t.empty()) return std::string();
  std::vector<ZemRatingCondition> words;
  // Words go before numbers because some contain one: 1星 is listed as low and gives < 5, while the
  // term parser would read it as >= 1.
  if (ZemMatchScoreWord(t, words)) {
    std::string cond;
    for (const ZemRatingCondition& c : words) {
      if (!cond.empty()) cond += " AND ";
      cond += Fragment(col, c.op, c.value);
    }
    return prefix + cond;
  }
  size_t sepLen = 0;
  int64_t sep = ZemFindRangeSeparator(t, &sepLen);
  // Once a number stands before the separator the value is taken as a range, and an unreadable end
  // refuses it instead of trying the later readings. The ends may come in either order: 扣3 and 扣5
  // give -5 to -3.
  if (sep > 0) {
    bool numberBefore = false;
    for (size_t i = 0; i < size_t(sep); ++i)
      if ((t[i] >= L'0' && t[i] <= L'9') || ZemIsNumeralChar(t[i])) numberBefore = true;
    if (numberBefore) {
      int64_t a = 0, b = 0;
      if (!ZemRatingTermValue(ZemNormalizeText(t.substr(0, size_t(sep))), &a) ||
          !ZemRatingTermValue(ZemNormalizeText(t.substr(size_t(sep) + sepLen)), &b))
        return std::string();
      return prefix + Around(col, a < b ? a : b, a < b ? b : a);
    }
  }
  // Whether the text opens with a deduction is noted before the split, as the second half no
  // longer shows it. 扣3分以上5分以下 splits after 以上 into <= -3 and, through the deduction flag, >= -5.
  size_t f = FirstNonBlank(t);
  bool deduction = f < t.size() && (t[f] == L'扣' || t[f] == L'减');
  for (const wchar_t* w : kBoundWords) {
    size_t p = t.find(w), len = ZemLen(w);
    if (p == std::wstring::npos || p < 1 || p + len >= t.size()) continue;
    std::string l, r;
    if (ZemRatingBoundToSql(deduction, column, ZemNormalizeText(t.substr(0, p + len)), &l) &&
        ZemRatingBoundToSql(deduction, column, ZemNormalizeText(t.substr(p + len)), &r))
      return prefix + l + " AND " + r;
  }
  std::string cond;
  size_t pos = 0;
  for (int terms = 0; terms < 8; ++terms) {
    ZemRatingCondition c;
    bool approx = false;
    if (!ZemParseRatingTerm(t, &pos, &c, &approx)) return std::string();
    if (!cond.empty()) cond += " AND ";
    cond += approx ? Around(col, c.value - 1, c.value + 1) : Fragment(col, c.op, c.value);
    SkipBlanks(t, pos);
    if (pos >= t.size()) break;
    // Leftover text must open a new term with a comparator or a sign; anything else refuses the
    // whole value, so no partial condition is returned.
    size_t n2 = 0;
    if (!ZemMatchLeadingComparator(t, pos, &n2) && !IsSign(t[pos])) return std::string();
  }
  return cond.empty() ? std::string() : prefix + cond;
}

// Or-splits call back into this function while the outer value is still being compiled, so
// ZemMemoised has to allow nested calls.
std::string& ZemScoreValueToSql(std::string& out, const char* column, const std::wstring& value) {
  return ZemMemoised("score", column, value, out, [&] { return ZemCompileScoreValue(column, value); });
}
