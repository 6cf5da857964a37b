// Builders for name shapes that carry a literal or a number (开头是abc,
// 文件名长度大于10, 8位数字, 首字母是A, 报告*.docx), and the pattern
// operations the recognisers share: a negating look-ahead, the body of a
// one-class pattern, a class of excluded characters. A builder that
// declines leaves its outputs as they were.
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/shorthands.h"

namespace {

// Turns phrases about a file name into regular expressions: anchored literals, name length, digit
// runs, a first letter and wildcards, with helpers that negate a pattern or merge character
// classes. The length and digit builders share one route: StripComparators yields a code,
// ZemTakeLeadingNumber takes the number, TakeRangeEnd an optional second one, and the rest must be
// a unit (or nothing, after a length word). The order matters, because each step eats the front of
// the same string. The pattern is assigned only once the phrase has been read in full.
struct CodedWord {
  const wchar_t* word;
  int code;  // 0 exactly, 1 more than, 2 at least, 3 fewer than, 4 at most
};

// List order decides, here and in the lists below: 叫做 stands before 叫 because otherwise 叫做报告 would
// leave 做报告.
const wchar_t* const kCalledWords[] = {L"叫做", L"叫", L"是", L"为", L"等于", L"就是"};
const wchar_t* const kByWords[] = {L"按照", L"是用", L"按", L"以", L"跟", L"同", L"和", L"用"};
const wchar_t* const kLengthWords[] = {L"文件名长度", L"文件名字数", L"名字长度", L"名称长度", L"长度", L"字符数", L"字数"};
const wchar_t* const kRangeEnds[] = {L"之间", L"以内", L"之内", L"范围内", L"范围"};
const wchar_t* const kRangeSeparators[] = {L"到", L"至", L"-", L"—", L"~", L"～"};
const wchar_t* const kUnitWords[] = {L"个字符", L"字符", L"个字", L"字", L"个"};
const wchar_t* const kLengthLeads[] = {L"在", L"为", L"是", L"有"};
// Compared only at the start of the text, so 不超过 (4) cannot be mistaken for the 超过 (1) inside it.
const CodedWord kLengthComparators[] = {
    {L"不少于", 2}, {L"不低于", 2}, {L"至少", 2}, {L"不止", 1}, {L"不超过", 4}, {L"不多于", 4},
    {L"至多", 4},   {L"最多", 4},   {L"超过", 1}, {L"大于", 1}, {L"多于", 1},   {L"长过", 1},
    {L"不到", 3},   {L"不足", 3},   {L"少于", 3}, {L"小于", 3}, {L"短于", 3},   {L"正好", 0},
    {L"恰好", 0},   {L"刚好", 0},   {L"等于", 0}, {L"是", 0},   {L"为", 0}};
const CodedWord kDigitComparators[] = {
    {L"不少于", 2}, {L"不低于", 2}, {L"至少", 2}, {L"不止", 1}, {L"超过", 1}, {L"大于", 1}, {L"多于", 1},
    {L"不超过", 4}, {L"不多于", 4}, {L"至多", 4}, {L"最多", 4}, {L"不到", 3}, {L"不足", 3}, {L"少于", 3},
    {L"小于", 3},   {L"正好", 0},   {L"恰好", 0}, {L"刚好", 0}, {L"只有", 0}, {L"仅有", 0}};
const wchar_t* const kLetterWords[] = {L"首字母是", L"首字母为", L"首字母"};

// Removes the first word of the list that begins the text and is strictly
// shorter (ASCII letters without case) and normalises; true when one went.
bool StripFirstPrefix(std::wstring& text, ZemWordList words) {
  const int w = ZemFirstPrefix(words, text, true, true);
  if (w < 0) return false;
  text = ZemNormalizeText(text.substr(ZemLen(words[w])));
  return true;
}

// Leading 的/有/是 and comparator words; the last comparator taken counts.
int StripComparators(std::wstring& text, std::span<const CodedWord> comparators) {
  // -1 means that no comparator was found; both callers let it fall into their last branch, which
  // reads the number as exact, just like 0.
  int code = -1;
  for (;;) {
    while (!text.empty() && ZemInSet(L"的有是", text[0])) text = ZemNormalizeText(text.substr(1));
    bool taken = false;
    for (const CodedWord& c : comparators) {
      const size_t n = ZemLen(c.word);
      if (n < text.size() && ZemStartsWith(text, c.word, true)) {
        code = c.code;
        text = ZemNormalizeText(text.substr(n));
        taken = true;
        break;
      }
    }
    if (!taken) return code;
  }
}

// After the first number: a range separator and a second number, or none.
// False when a separator is not followed by a number.
bool TakeRangeEnd(std::wstring& text, bool& hasSecond, int64_t& second) {
  hasSecond = false;
  if (!StripFirstPrefix(text, kRangeSeparators)) return true;
  // The separator is already gone from text when this fails, so the caller must give the text up,
  // as both callers do.
  if (!ZemTakeLeadingNumber(text, second)) return false;
  hasSecond = true;
  return true;
}

void StripTrailingDe(std::wstring& text) {
  while (!text.empty() && text.back() == L'的') text.pop_back();
  text = ZemNormalizeText(text);
}

}  // namespace

// Drops one introducing word and every trailing 的, so 叫做报告的 gives 报告. The result can be empty,
// which callers have to check.
std::wstring ZemCleanCalledValue(const std::wstring& text) {
  std::wstring t = ZemNormalizeText(text);
  StripFirstPrefix(t, kCalledWords);
  while (!t.empty() && t.back() == L'的') t = ZemNormalizeText(t.substr(0, t.size() - 1));
  return t;
}

std::wstring ZemStripByWord(const std::wstring& text) {
  std::wstring t = ZemNormalizeText(text);
  StripFirstPrefix(t, kByWords);
  return ZemNormalizeText(t);
}

// Tries each word at the front or the end of the text and anchors what is left as a literal. With
// wordAtFront, 开头是abc loses 开头 and then 是, leaving abc. Otherwise the word closes the text and a
// by-word such as 以 may precede the literal. explicitFlag, when given, tells whether that by-word
// was there; it is true for the word-first form.
bool ZemAnchoredLiteralRegex(const std::wstring& text, ZemWordList words, bool anchorStart, bool wordAtFront,
                             std::wstring& pattern, bool* explicitFlag) {
  for (const wchar_t* w : words) {
    const size_t n = ZemLen(w);
    if (n >= text.size()) continue;
    std::wstring literal;
    bool introduced = true;
    if (wordAtFront) {
      if (!ZemStartsWith(text, w, true)) continue;
      literal = ZemCleanCalledValue(text.substr(n));
    } else {
      if (!ZemEndsWith(text, w, true)) continue;
      const std::wstring b = ZemNormalizeText(text.substr(0, text.size() - n));
      const std::wstring by = ZemStripByWord(b);
      // Both strings are normalised, so they differ when a by-word was dropped.
      introduced = by != b;
      literal = ZemCleanCalledValue(by);
    }
    // A rest that still holds a shape word is no plain literal, so the next word gets its turn
    // instead of that word being anchored as part of the name.
    if (literal.empty() || ZemFirstSubstring(kZemShapePrefixWords, literal) >= 0 ||
        ZemFirstSubstring(kZemShapeSuffixWords, literal) >= 0)
      continue;
    const std::wstring escaped = ZemRegexEscape(literal);
    pattern = anchorStart ? ZemAnchorStart(escaped) : ZemAnchorEnd(escaped);
    if (explicitFlag) *explicitFlag = introduced;
    return true;
  }
  return false;
}

// Takes the longest run of numeral characters and parses it as one number: 8位数字 gives 8 and leaves
// 位数字. When the run is empty or does not parse, text and value stay untouched.
bool ZemTakeLeadingNumber(std::wstring& text, int64_t& value) {
  const std::wstring t = ZemNormalizeText(text);
  size_t n = 0;
  while (n < t.size() && IsNumeral(t[n])) ++n;
  int64_t v = 0;
  if (n == 0 || !ZemParseNumeral(t.substr(0, n), &v) || v < 0) return false;
  value = v;
  text = ZemNormalizeText(t.substr(n));
  return true;
}

// For 文件名长度大于10 the length word goes, 大于 gives code 1, 10 is read and nothing remains, so the
// pattern is ^.{11,}$.
bool ZemNameLengthRegex(const std::wstring& text, std::wstring& pattern) {
  std::wstring t = ZemNormalizeText(text);
  if (t.empty() || t.size() > 40) return false;
  const bool lengthWord = StripFirstPrefix(t, kLengthWords);
  StripFirstPrefix(t, kLengthLeads);
  // Closing words go before the numbers are read, since only a unit may follow the last number:
  // 长度在5到10之间 becomes 5到10 and ends as ^.{5,10}$.
  for (;;) {
    const int e = ZemFirstSuffix(kRangeEnds, t, true, true);
    if (e < 0) break;
    t = ZemNormalizeText(t.substr(0, t.size() - ZemLen(kRangeEnds[e])));
  }
  const int code = StripComparators(t, kLengthComparators);
  int64_t m = 0, n = 0;
  bool hasN = false;
  if (!ZemTakeLeadingNumber(t, m) || !TakeRangeEnd(t, hasN, n)) return false;
  StripTrailingDe(t);
  // After a length word the number may stand alone; without one a unit such as 个字 is required, so
  // a bare number is not taken for a length.
  if (!(t.empty() && lengthWord) && ZemFirstEqual(kUnitWords, t, true) < 0) return false;
  // A reversed range is declined, not swapped; equal ends are accepted.
  if (m > 4096 || (hasN && (n > 4096 || n < m))) return false;
  const std::wstring M = std::to_wstring(m);
  // A second number outranks the comparator. In the single-number forms the strict comparators
  // shift the bound by one: more than 10 starts at 11, fewer than 10 stops at 9.
  if (hasN)
    pattern = L"^.{" + M + L"," + std::to_wstring(n) + L"}$";
  else if (code == 1)
    pattern = L"^.{" + std::to_wstring(m + 1) + L",}$";
  else if (code == 2)
    pattern = L"^.{" + M + L",}$";
  else if (code == 3)
    pattern = L"^.{0," + std::to_wstring(m > 0 ? m - 1 : 0) + L"}$";
  else if (code == 4)
    pattern = L"^.{0," + M + L"}$";
  else
    pattern = L"^.{" + M + L"}$";
  return true;
}

// Reports the span of the first numeral run that 位数字 or 位数 follows directly. In 报告8位数字 the run
// starts at 2 and the span is 1 + 3 = 4 characters long.
bool ZemFindDigitRunPhrase(const std::wstring& text, size_t& start, size_t& length) {
  size_t i = 0;
  while (i < text.size()) {
    if (!IsNumeral(text[i])) {
      ++i;
      continue;
    }
    const size_t s = i;
    while (i < text.size() && IsNumeral(text[i])) ++i;
    // The longer unit is tested first, because 位数 also matches the start of 位数字 and would leave 字
    // outside the span.
    if (ZemMatchAt(text, i, L"位数字")) {
      start = s;
      length = i - s + 3;
      return true;
    }
    if (ZemMatchAt(text, i, L"位数")) {
      start = s;
      length = i - s + 2;
      return true;
    }
  }
  return false;
}

bool ZemDigitRunRegex(const std::wstring& text, bool contained, std::wstring& pattern) {
  std::wstring t = ZemNormalizeText(text);
  if (t.empty() || t.size() > 24) return false;
  const int code = StripComparators(t, kDigitComparators);
  int64_t m = 0, j = 0;
  bool hasJ = false;
  if (!ZemTakeLeadingNumber(t, m) || !TakeRangeEnd(t, hasJ, j)) return false;
  StripTrailingDe(t);
  if (!ZemEquals(t, L"位数字", true) && !ZemEquals(t, L"位数", true)) return false;
  if (m < 1 || m > 64 || (hasJ && (j < m || j > 64))) return false;
  // The guards keep an exact count exact: without them [0-9]{8} would also match inside a run of
  // nine digits. The front guard consumes the character before the run, the rear one only looks
  // ahead.
  const std::wstring p = contained ? L"(?:^|[^0-9])" : L"^", s = contained ? L"(?![0-9])" : L"$";
  const std::wstring M = std::to_wstring(m);
  if (hasJ) {
    pattern = p + L"[0-9]{" + M + L"," + std::to_wstring(j) + L"}" + s;
  } else if (code == 1) {
    pattern = p + L"[0-9]{" + std::to_wstring(m + 1) + L",}" + s;
  } else if (code == 2) {
    pattern = p + L"[0-9]{" + M + L",}" + s;
  } else if (code == 3) {
    // Fewer than one digit would give the invalid range {1,0}.
    if (m <= 1) return false;
    pattern = L"^[0-9]{1," + std::to_wstring(m - 1) + L"}$";
  } else if (code == 4) {
    pattern = L"^[0-9]{1," + M + L"}$";
  } else {
    pattern = p + L"[0-9]{" + M + L"}" + s;
  }
  return true;
}

// Besides the pattern it returns the span of the phrase. 首字母是A at the start gives start 0, length
// 5 and ^[Aa].
bool ZemFirstLetterRegex(const std::wstring& text, size_t& start, size_t& length, std::wstring& pattern) {
  for (const wchar_t* w : kLetterWords) {
    const size_t n = ZemLen(w);
    for (size_t at = text.find(w); at != std::wstring::npos; at = text.find(w, at + 1)) {
      size_t p = at + n;
      if (p < text.size() && (text[p] == L'是' || text[p] == L'为')) ++p;
      if (p >= text.size()) continue;
      const wchar_t c = text[p];
      const bool lower = c >= L'a' && c <= L'z', upper = c >= L'A' && c <= L'Z';
      if (!lower && !upper) continue;
      start = at;
      length = p + 1 - at;
      // ASCII upper and lower case lie 32 apart, so the class holds both cases of the letter.
      pattern = std::wstring(L"^[") + c + wchar_t(lower ? c - 32 : c + 32) + L"]";
      return true;
    }
  }
  return false;
}

// 报告*.docx becomes ^报告.*\.docx$. Text without * or ? is declined, so plain words never turn into
// an exact-name pattern here.
bool ZemWildcardToRegex(const std::wstring& text, std::wstring& pattern) {
  const std::wstring t = ZemNormalizeText(text);
  if (t.empty() || t.size() > 200 || t.find_first_of(L"*?") == std::wstring::npos) return false;
  std::wstring out = L"^";
  for (wchar_t c : t) {
    if (c == L'*')
      out += L".*";
    else if (c == L'?')
      out += L'.';
    else {
      if (ZemInSet(L"$()+.[\\]^{|}", c)) out += L'\\';
      out += c;
    }
  }
  pattern = out + L"$";
  return true;
}

// An anchored pattern gives up its own ^ to the outer one: ^abc becomes ^(?!(?:abc)). Any other
// pattern gets .* in front, so that a match at any position rules the name out; the inner group
// keeps its alternatives together behind that .*.
std::wstring ZemNegateNameRegex(const std::wstring& pattern) {
  if (pattern.size() >= 2 && pattern[0] == L'^') return L"^(?!(?:" + pattern.substr(1) + L"))";
  return L"^(?!(?:.*(?:" + pattern + L")))";
}

bool ZemRegexClassBody(const std::wstring& pattern, std::wstring& body) {
  if (pattern == L"\\p{sc:Han}") {
    body = pattern;
    return true;
  }
  if (pattern.size() == 1) {
    // Unescaped, a hyphen could form a range with its neighbours once several bodies are joined.
    if (pattern == L"-") {
      body = L"\\-";
      return true;
    }
    if (ZemInSet(L"\\^$.|?*+()[]{}", pattern[0])) return false;
    body = pattern;
    return true;
  }
  if (pattern.size() >= 3 && pattern.front() == L'[' && pattern.back() == L']') {
    const std::wstring inner = pattern.substr(1, pattern.size() - 2);
    // A negated class cannot be merged into a list of characters, and nested brackets or braces
    // are not taken apart here.
    if (inner[0] == L'^' || inner.find_first_of(L"[]{") != std::wstring::npos) return false;
    body = inner;
    return true;
  }
  return false;
}

// Joins class bodies without escaping, so they must already be fit for use inside brackets, as
// ZemRegexClassBody returns them. A-Z and 0-9 give ^[^A-Z0-9]*$, which an empty name matches too.
std::wstring ZemExcludeClassesRegex(const std::vector<std::wstring>& bodies) {
  std::wstring all;
  for (const std::wstring& b : bodies)
    if (!b.empty() && all.find(b) == std::wstring::npos) all += b;
  return L"^[^" + all + L"]*$";
}
