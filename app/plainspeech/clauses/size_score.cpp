// Size and score conditions inside a clause: a direct value or a 比
// comparison (文件大小比10MB大), a comparison before an extension, two sizes
// as a range, and a size or score before or after other conditions. The
// value parsers decide what a size or score is; these find where it sits.
#include <algorithm>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/rating.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/size_value.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/recognisers.h"

namespace {

// Finds size and score conditions and appends them as chips: dim 6 for a size, 9 for a score, 12
// for the kind or extension they limit. ZemSizeScoreChip reads a clause that is one value. The
// leading and trailing recognisers try cuts from left to right, give one side to the value parsers
// and the other to a nested split, and keep the first cut that satisfies both. Nested chips wait
// in a scratch list, so a rejected cut leaves the caller's list as it was.
const wchar_t* const kSizeWords[] = {L"文件大小", L"占用空间", L"所占空间", L"大小", L"体积", L"尺寸", L"占用", L"空间"};
// 点儿 must precede 点, or the 儿 left over would make ZemSizeScoreChip refuse 比10MB大点儿.
const wchar_t* const kDegreeWords[] = {L"得多", L"一点", L"一些", L"点儿", L"点", L"些", L"不少", L"多", L"少"};
const wchar_t* const kSizeApproximations[] = {L"出头", L"上下", L"左右", L"前后", L"之间", L"开外",
                                              L"半",   L"来",   L"多",   L"余",   L"到",   L"至"};
const wchar_t kCutQuantityChars[] = L"百千万亿十来几多个张条份首本部名位篇项页枚颗批堆双套半";
constexpr wchar_t kDateChars[] = L"年月日号季";

std::string SizeSql(const std::wstring& v) {
  std::string sql;
  ZemSizeValueToSql(sql, "Size", v);
  return sql;
}
std::string ScoreSql(const std::wstring& v) {
  std::string sql;
  ZemScoreValueToSql(sql, "Score", v);
  return sql;
}
// The SQL writers double as tests: a text is a size when its SQL mentions the size column, and a
// score when it yields SQL at all.
bool IsSizeValue(const std::wstring& v) { return ZemSqlMentionsSize(SizeSql(v)); }
bool IsScoreValue(const std::wstring& v) { return !ScoreSql(v).empty(); }

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool AllAsciiDigits(const std::wstring& s) {
  if (s.empty()) return false;
  for (wchar_t c : s)
    if (!IsAsciiDigit(c)) return false;
  return true;
}
bool DigitOrNumeral(wchar_t c) { return ZemIsDigitChar(c) || ZemIsNumeralChar(c); }
// A cut at a dot, hyphen or slash between two digits (1.5, 2023-10-01,
// 2023/10/01), or inside an ASCII token.
bool BadCut(const std::wstring& t, size_t i) {
  if (!ZemMayCutAt(t, i) || ZemCutsInsideToken(t, i)) return true;
  auto markBetweenDigits = [&](size_t d) {
    return d > 0 && d + 1 < t.size() && ZemInSet(L".-/", t[d]) && IsAsciiDigit(t[d - 1]) && IsAsciiDigit(t[d + 1]);
  };
  // A cut at i falls between i - 1 and i, so the mark may be on either side: in 1.5 both cut 1 and
  // cut 2 are refused.
  return markBetweenDigits(i) || (i > 0 && markBetweenDigits(i - 1));
}
bool EndsWithDateChar(const std::wstring& s) { return !s.empty() && ZemInSet(kDateChars, s.back()); }

ZemChip Made(int32_t dim, const std::wstring& value) { return ZemChip{dim, value, -1, -1, -2}; }

// The chips of the conditions in front of a size range or a score: a nested
// split, or else a bare keyword as a name (合同 in 合同大于1M小于10M的文档,
// 报告 in 报告评分4以上), which no nested split reads on its own. The keyword
// is taken only before a value that holds a number (not 4是最 before 低) and
// says more than the number (报告2023 is no rating of 2023).
bool FrontChips(const std::wstring& front, const std::wstring& value, ZemChipList& scratch,
                const ZemSplitContext& context) {
  if (ZemDeniesAll(front)) return false;  // the denial covers the value too
  if (ZemSplitFragment(front, scratch, ZemNestSplitContext(context)) && !scratch.empty()) return true;
  // Whatever a failed split left in scratch must not mix with the keyword chip built below.
  scratch.clear();
  if (std::none_of(value.begin(), value.end(), ZemIsNumeralChar) || AllAsciiDigits(value) ||
      ZemNegatesFront(front) || !ZemIsBareKeyword(front))
    return false;
  // The keyword is escaped because the value of this chip is a name pattern, not plain text.
  scratch.push_back(ZemChip{1, ZemRegexEscape(front), 1, -1, -2});
  return true;
}

bool IsExtTarget(const std::wstring& t) {
  const std::string sql = ZemExtSqlOf(t);
  return !sql.empty() && !ZemExtSqlIsVacuous(t, sql);
}

std::wstring DropLeading(std::wstring s, const wchar_t* chars) {
  while (!s.empty() && ZemInSet(chars, s[0])) s = ZemNormalizeText(s.substr(1));
  return s;
}

}  // namespace

const ZemWordList kZemSizeCompareWords = kSizeWords;
const ZemWordList kZemDegreeWords = kDegreeWords;
const ZemWordList kZemSizeApproximationWords = kSizeApproximations;
// The same characters as kCutQuantityChars above, written out a second time, so the two must
// change together.
const wchar_t kZemCutQuantityChars[] = L"百千万亿十来几多个张条份首本部名位篇项页枚颗批堆双套半";

bool ZemStartsWithConjunction(const std::wstring& text) {
  static const wchar_t* const kWords[] = {L"但是", L"不过", L"然而", L"可是", L"但", L"或者", L"或是", L"还是",
                                          L"以及", L"或",   L"和",   L"与",   L"及", L"、",   L",",    L"，"};
  return ZemFirstPrefix(kWords, text, true, false) >= 0;
}

// Collects readings of the clause and takes the first one that parses; chip is written only then.
// For 文件大小比10MB大 the size word goes, the 大 at index 5 of 比10MB大 is accepted, and 大于10MB is tried
// before the clause itself.
bool ZemSizeScoreChip(const std::wstring& clause, ZemChip& chip) {
  if (ZemStartsWith(clause, L"的")) return false;
  if (ZemIsResolutionPhrase(clause) || ZemIsDurationPhrase(clause) || ZemMentionsResolution(clause) ||
      ZemIsBareDecimal(clause))
    return false;
  std::vector<std::wstring> candidates{clause};
  const std::wstring bare = ZemStripTrailingDe(clause);
  if (bare != clause && !bare.empty()) candidates.push_back(bare);
  std::wstring s = clause;
  // The size word is dropped only directly before 比; elsewhere the value parser gets to see it.
  for (const wchar_t* w : kSizeWords) {
    const size_t n = ZemLen(w);
    if (n < s.size() && ZemStartsWith(s, w) && s[n] == L'比') {
      s = s.substr(n);
      break;
    }
  }
  if (s.size() > 3 && s[0] == L'比') {
    size_t accepted = 0;
    // Runs from the end, so the last 大 or 小 that closes the comparison wins over one inside the
    // compared value. Only the end, 的, or a degree word with either of these may follow, as in
    // 比10MB大一点的.
    for (size_t p = s.size() - 1; p >= 1; --p) {
      if (s[p] != L'大' && s[p] != L'小') continue;
      const std::wstring t = s.substr(p + 1);
      bool ok = t.empty() || t[0] == L'的';
      if (!ok) {
        const int d = ZemFirstPrefix(kDegreeWords, t, true, false);
        if (d >= 0) {
          const std::wstring after = t.substr(ZemLen(kDegreeWords[d]));
          ok = after.empty() || after[0] == L'的';
        }
      }
      if (ok) {
        accepted = p;
        break;
      }
    }
    // 0 means nothing was accepted and 1 that 大 follows 比 directly, so from 2 on there is a value
    // in between.
    if (accepted >= 2) {
      // 比10MB还大 gives 10MB还 here; the loop after this removes the 还.
      std::wstring x = ZemNormalizeText(s.substr(1, accepted - 1));
      while (!x.empty() && (x.back() == L'还' || x.back() == L'要')) x = ZemNormalizeText(x.substr(0, x.size() - 1));
      x = ZemStripTrailingDe(x);
      if (!x.empty()) candidates.insert(candidates.begin(), (s[accepted] == L'大' ? L"大于" : L"小于") + x);
    }
  }
  for (const std::wstring& c : candidates) {
    // Size is asked before score, so a text that both parsers would accept becomes a size.
    if (SizeSql(c).find("Size") != std::string::npos) {
      chip.dim = 6;
      chip.value = ZemStripTrailingDe(c);
      chip.mode = -1;
      return true;
    }
    if (!IsScoreValue(c)) continue;
    size_t q = 0;
    int dir = 0;
    // q is where a closing kind word starts. If the text before its 的 is already a score, a single
    // chip would swallow the kind, so the clause is declined.
    if (ZemFindKindSuffix(c, &q, &dir) && q > 1 && c[q - 1] == L'的') {
      const std::wstring before = ZemStripTrailingDe(ZemNormalizeText(c.substr(0, q - 1)));
      if (!before.empty() && IsScoreValue(before)) return false;
    }
    chip.dim = 9;
    chip.value = ZemStripTrailingDe(c);
    chip.mode = -1;
    return true;
  }
  return false;
}

// Cuts at the first 的: the comparison stands before it, the target after it. 大于10MB的图片 gives a
// size chip and a target chip; both are added or neither.
bool ZemRecognizeComparedExt(const std::wstring& text, ZemChipList& list) {
  if (text.empty()) return false;
  const size_t de = text.find(L'的');
  if (de == std::wstring::npos || de + 1 >= text.size()) return false;
  std::wstring ext = ZemNormalizeText(text.substr(de + 1));
  // A conjunction after 的 opens another condition and cannot be the target.
  if (ext.empty() || ZemStartsWithConjunction(ext) || ZemEndsWith(ext, L"的")) return false;
  // A target that does not parse may carry a 大 or 小 in front; it is dropped only when the rest
  // parses as an extension.
  if (ZemExtSqlOf(ext).empty() && ext.size() >= 2 && (ext[0] == L'大' || ext[0] == L'小')) {
    const std::wstring shorter = ZemNormalizeText(ext.substr(1));
    if (!shorter.empty() && !ZemExtSqlOf(shorter).empty()) ext = shorter;
  }
  if (!IsExtTarget(ext)) return false;
  const std::wstring comparison = ZemNormalizeText(text.substr(0, de));
  // Resolutions and durations hold numbers and comparators too and must not end up as sizes.
  if (ZemIsResolutionOfMedia(comparison, ext) || ZemIsDurationPhrase(comparison) ||
      ZemMentionsResolution(comparison))
    return false;
  ZemChip chip;
  if (!ZemSizeScoreChip(comparison, chip)) return false;
  ZemChipAddUnique(list, chip);
  ZemChipAddUnique(list, Made(12, ext));
  return true;
}

// Looks for the first cut with a size on both sides, at least one of them with a comparator, so
// two bare sizes are no range. 大于1M小于10M is cut at index 4 into 大于1M and 小于10M.
bool ZemSplitSizeRange(const std::wstring& text, ZemChipList& list) {
  for (size_t i = 1; i < text.size(); ++i) {
    if (!ZemMayCutAt(text, i) || ZemCutsInsideToken(text, i) || ZemIsWeekdayNumberAt(text, i)) continue;
    // Keeps 大小 in one piece, since a cut there would break the size word.
    if ((text[i - 1] == L'大' && text[i] == L'小') || (text[i - 1] == L'小' && text[i] == L'大')) continue;
    const std::wstring left = ZemTrimTrailingSeparators(ZemStripTrailingDe(ZemNormalizeText(text.substr(0, i))));
    const std::wstring right = ZemTrimTrailingSeparators(ZemStripTrailingDe(ZemNormalizeText(text.substr(i))));
    if (left.empty() || right.empty() || left[0] == L'的' || right[0] == L'的') continue;
    if ((ZemHasComparatorWord(left) || ZemHasComparatorWord(right)) && IsSizeValue(left) && IsSizeValue(right)) {
      ZemChipAddUnique(list, Made(6, left));
      ZemChipAddUnique(list, Made(6, right));
      return true;
    }
  }
  return false;
}

// Tries the text as a bare range first, then as front, range and target, as in 合同大于1M小于10M的文档. i
// is where the target starts, right after its 的, and j where the range starts.
bool ZemRecognizeSizeRangeOfExt(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context) {
  if (ZemIsResolutionPhrase(text) || ZemIsDurationPhrase(text) || ZemMentionsResolution(text) ||
      ZemIsBareDecimal(text))
    return false;
  if (ZemSplitSizeRange(text, list)) return true;
  // A target of two characters (文档, 图片) is tried too.
  for (size_t i = 2; i + 2 <= text.size(); ++i) {
    if (text[i - 1] != L'的') continue;
    const std::wstring target = ZemNormalizeText(text.substr(i));
    if (target.empty() || ZemStartsWithConjunction(target)) continue;
    if (!IsExtTarget(target) && !IsKindWords(target)) continue;
    for (size_t j = 1; j + 2 <= i; ++j) {
      if (!ZemMayCutAt(text, j)) continue;
      // The two loops multiply, so each try is charged with its length; a refusal ends the search
      // with the list unchanged.
      if (!ZemSpendClauseWork(i - j)) return false;
      const std::wstring middle = ZemNormalizeText(text.substr(j, i - 1 - j));
      if (middle.size() <= 3 || !ZemHasComparatorWord(middle)) continue;
      // ZemSplitSizeRange writes straight into list, so its chips must be cut off again when the
      // front turns out not to fit.
      const size_t mark = list.size();
      if (!ZemSplitSizeRange(middle, list)) continue;
      const std::wstring front = ZemStripTrailingDe(ZemNormalizeText(text.substr(0, j)));
      if (front.empty()) {
        list.resize(mark);
        continue;
      }
      ZemChipList scratch;
      // The front may not bring a second size (6), a sort (10) or a contains or statistics chip
      // (15, 16).
      if (FrontChips(front, middle, scratch, context) && !HasDim(scratch, {6, 10, 15, 16})) {
        for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
        ZemChipAddUnique(list, Made(12, target));
        return true;
      }
      list.resize(mark);
    }
  }
  return false;
}

// The first cut that fits wins, which gives the score the longest possible tail. The linking 的, 是
// or 为 in front of it is dropped.
bool ZemRecognizeTrailingScore(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context) {
  for (size_t i = 1; i < text.size(); ++i) {
    if (BadCut(text, i)) continue;
    const std::wstring score = DropLeading(ZemNormalizeText(text.substr(i)), L"的是为");
    // A 的 or 是 still inside means that the tail holds more than a score.
    if (score.empty() || score.find_first_of(L"的是") != std::wstring::npos) continue;
    // Among ASCII characters only digits, the dot and comparison signs may occur, so a tail with a
    // unit such as MB is no score.
    bool asciiOk = true;
    for (wchar_t c : score)
      if (c < 0x80 && !ZemInSet(L".0123456789<=>~", c)) asciiOk = false;
    if (!asciiOk || !IsScoreValue(score)) continue;
    const std::wstring front = ZemNormalizeText(text.substr(0, i));
    if (front.empty()) continue;
    ZemChipList scratch;
    if (!FrontChips(front, score, scratch, context)) continue;
    for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
    ZemChipAddUnique(list, Made(9, score));
    return true;
  }
  return false;
}

// The mirror of the trailing form: the size stands first and the rest must split into conditions
// of its own.
bool ZemRecognizeLeadingSize(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context) {
  for (size_t i = 1; i < text.size(); ++i) {
    if (BadCut(text, i) || ZemIsSizeUnitAt(text, i)) continue;
    const std::wstring rest = DropLeading(ZemNormalizeText(text.substr(i)), L"的是");
    const std::wstring size = ZemStripTrailingDe(ZemNormalizeText(text.substr(0, i)));
    // The size goes on when the rest opens with an approximation: 10MB左右 has to be cut after 左右,
    // not before it.
    if (ZemFirstPrefix(kSizeApproximations, rest, true, false) >= 0 && IsSizeValue(size)) continue;
    const bool numberBefore = DigitOrNumeral(text[i - 1]);
    // A number before 月 or 年 is part of a date or time, and one right behind a comparator may not
    // be cut off yet.
    if (ZemNumberFollowsComparator(text, i) || (numberBefore && ZemInSet(L"月日号年点时秒周季", text[i]))) continue;
    // Here the number counts things (3张) and does not measure a size.
    if (ZemIsBareQuantity(size) || (numberBefore && ZemInSet(kCutQuantityChars, text[i]))) continue;
    if (size.empty() || !ZemHasNumberOrSizeWord(size) || !IsSizeValue(size)) continue;
    if (ZemIsBitDepthWord(size) || ZemIsDurationPhrase(size) || ZemMentionsResolution(size) ||
        ZemIsBareDecimal(size))
      continue;
    const std::wstring conditions = DropLeading(ZemNormalizeText(text.substr(i)), L"的是为");
    if (conditions.empty()) continue;
    ZemChipList scratch;
    // Conditions that hold a size themselves are refused, so this cut never yields two sizes.
    if (!ZemSplitFragment(conditions, scratch, ZemNestSplitContext(context)) || scratch.empty() ||
        HasDim(scratch, {6}))
      continue;
    ZemChipAddUnique(list, Made(6, size));
    for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
    return true;
  }
  return false;
}

bool ZemRecognizeTrailingSize(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context) {
  for (size_t i = 1; i < text.size(); ++i) {
    if (!ZemSpendClauseWork(text.size())) return false;
    // cut moves past linking characters, so every test below must use cut and not i. The front is
    // also taken up to cut and therefore keeps the link at its end.
    size_t cut = i;
    std::wstring sizeText = ZemNormalizeText(text.substr(cut));
    while (!sizeText.empty() && ZemInSet(L"的是为", sizeText[0]) && cut + 1 < text.size()) {
      ++cut;
      sizeText = ZemNormalizeText(text.substr(cut));
    }
    if (BadCut(text, cut) || ZemIsSizeUnitAt(text, cut) || ZemIsWeekdayNumberAt(text, cut) ||
        ZemNumberFollowsComparator(text, cut) || ZemDateUnitFollowsNumber(text, cut))
      continue;
    if (ZemIsBareQuantity(ZemStripTrailingDe(ZemNormalizeText(text.substr(0, cut))))) continue;
    const std::wstring size = ZemStripTrailingDe(sizeText);
    // A dot followed only by digits is the tail of a decimal, and a text that opens with 有, 含 or 里
    // continues the phrase before it.
    if (size.empty() || (size[0] == L'.' && AllAsciiDigits(size.substr(1))) || ZemIsBareDecimal(size) ||
        ZemInSet(L"有含带里中", size[0]))
      continue;
    // A lone numeral after 下 belongs to that word, as in 下一.
    if (size.size() == 1 && DigitOrNumeral(size[0]) && text[cut - 1] == L'下') continue;
    if (!IsSizeValue(size)) continue;
    const std::wstring front = ZemNormalizeText(text.substr(0, cut));
    // Plain digits behind a front that ends in a date character, as in 2023年10, continue the date.
    if (front.empty() || ZemIsResolutionOfMedia(size, front) || ZemIsDurationPhrase(size) ||
        ZemMentionsResolution(size) || (EndsWithDateChar(front) && AllAsciiDigits(size)))
      continue;
    ZemChipList scratch;
    if (!ZemSplitFragment(front, scratch, ZemNestSplitContext(context)) || HasDim(scratch, {6})) continue;
    for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
    ZemChipAddUnique(list, Made(6, size));
    return true;
  }
  return false;
}
