// The name and keyword extractor, second half: name-shape phrases inside the
// literal (纯数字, 开头是中文, 8位数字, 首字母是A, 集数是5), the check of what is
// left over, the pattern fallbacks for a literal that is a phrase of its own
// (以abc开头, 文件名长度大于10, 第5集, 报告*.docx), and the literal chips.
#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_keywords.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/shorthands.h"

namespace {

// Frame words which show that a leftover still belongs to the spoken phrase. They are searched as
// substrings, so one 是 or 中 anywhere in the leftover blocks the return to plain text in
// ZemFinishKeywordChips, and the clause is refused.
const wchar_t* const kRemainderWords[] = {L"、", L"，", L",",  L"；", L";",  L"或", L"和",   L"与",   L"及",   L"也",
                                          L"又", L"还", L"前", L"后", L"末", L"开头", L"结尾", L"中间", L"里", L"中",
                                          L"内", L"上", L"下", L"是", L"为", L"叫",   L"只能", L"必须", L"得"};
// When a literal holds two or more shapes, an ending from this table demands that every pattern
// end in $, and one from kStartWords that every pattern begin with ^.
const wchar_t* const kEndWords[] = {L"结尾", L"末尾", L"收尾", L"结束", L"最后"};
const wchar_t* const kStartWords[] = {L"开头", L"打头", L"开始", L"起始", L"最先"};
// Any of these inside a literal refuses the plain-text chip, the last resort of
// ZemFinishKeywordChips.
const wchar_t* const kTimePhrases[] = {L"那阵子", L"那会儿", L"的时候", L"那时候"};

// Rule indices by the first code unit of their keys, in table order.
const std::unordered_map<wchar_t, std::vector<uint32_t>>& ShapeIndex() {
  // Built on the first call and constant afterwards. The values are positions in
  // ZemNameShapeRules, so that table must not be reordered or shortened once this has run.
  static const std::unordered_map<wchar_t, std::vector<uint32_t>> index = [] {
    std::unordered_map<wchar_t, std::vector<uint32_t>> m;
    const std::vector<ZemNameShapeRule>& rules = ZemNameShapeRules();
    for (uint32_t i = 0; i < rules.size(); ++i) m[rules[i].key[0]].push_back(i);
    return m;
  }();
  return index;
}

struct Shape {
  std::wstring value;
  // Offset in the literal at the moment of the cut, when earlier cuts may already have shortened
  // it.
  size_t position;
};

}  // namespace

const ZemWordList kZemRemainderWords = kRemainderWords;

// Returns indices, not positions: {4, 0, 4} gives {1, 0, 2}. The sort has to be stable because two
// phrases cut one after the other from the same spot share a position and must keep their cut
// order.
std::vector<size_t> ZemOrderByPosition(const std::vector<size_t>& positions) {
  std::vector<size_t> order(positions.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return positions[a] < positions[b]; });
  return order;
}

// Runs one search per rule over the whole table. The longest key wins, then the earliest position,
// then the lower table index. Without a match the result is -1 and position is 0.
int ZemFindShapeRuleInPlain(const std::wstring& text, size_t& position) {
  const std::vector<ZemNameShapeRule>& rules = ZemNameShapeRules();
  int best = -1;
  size_t bestLen = 0, bestPos = 0;
  for (size_t i = 0; i < rules.size(); ++i) {
    const size_t at = text.find(rules[i].key);
    if (at == std::wstring::npos) continue;
    const size_t n = rules[i].key.size();
    // The strict comparisons leave a full tie with the rule that comes first in the table.
    if (best < 0 || n > bestLen || (n == bestLen && at < bestPos)) {
      best = int(i);
      bestLen = n;
      bestPos = at;
    }
  }
  position = bestPos;
  return best;
}

// Gives the same answer as ZemFindShapeRuleInPlain for non-empty keys, but at each offset compares
// just the rules whose key starts with that code unit. A change to the ranking has to be made in
// both functions.
int ZemFindShapeRuleIn(const std::wstring& text, size_t& position) {
  const std::vector<ZemNameShapeRule>& rules = ZemNameShapeRules();
  const auto& index = ShapeIndex();
  int best = -1;
  size_t bestLen = 0, bestPos = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    const auto it = index.find(text[at]);
    if (it == index.end()) continue;
    for (uint32_t i : it->second) {
      const std::wstring& key = rules[i].key;
      const size_t n = key.size();
      // A shorter key can no longer win, so its text is not compared. Equal lengths must go on to
      // the tie tests below.
      if (best >= 0 && n < bestLen) continue;
      if (at + n > text.size() || text.compare(at, n, key) != 0) continue;
      // A later occurrence of a rule never beats its first one, and an
      // equal key at a later position never beats the best: only longer.
      if (best < 0 || n > bestLen || (n == bestLen && at < bestPos) ||
          (n == bestLen && at == bestPos && int(i) < best)) {
        best = int(i);
        bestLen = n;
        bestPos = at;
      }
    }
  }
  position = bestPos;
  return best;
}

// Expects a literal already freed of its frame by ZemNameKeywordChips. It cuts out shape phrases
// one by one, judges what is left, and without shapes tries pattern phrases and then plain text.
// Each refusal comes before the first chip is added, so a false result leaves list unchanged,
// though s.literal may have been altered.
bool ZemFinishKeywordChips(ZemKeywordState& s, ZemChipList& list) {
  // Needed after the cuts: for the whole-literal test, for the start and end words, and to restore
  // the text when a shape turns out to be part of a title.
  const std::wstring original = s.literal;
  std::vector<Shape> shapes;
  std::vector<std::wstring> bodies;
  std::vector<size_t> bodyPositions;
  // Maintained for negated and only-phrases, where the patterns can be merged into one character
  // class if each of them has a class body.
  bool allClasses = true;
  bool single = false;
  size_t singlePos = 0, singleLen = 0;
  // Drops a pattern that is already present. For the first shape nothing has been cut yet, so
  // singlePos and singleLen also hold for original; once a second shape is added, single turns
  // false and they lose that meaning.
  auto addShape = [&](const std::wstring& value, size_t pos, size_t len) {
    for (const Shape& sh : shapes)
      if (sh.value == value) return;
    shapes.push_back({value, pos});
    single = shapes.size() == 1;
    singlePos = pos;
    singleLen = len;
  };
  // Three finders compete in each pass: rule table, digit run, first letter. The longest match
  // wins, and on equal length a later finder wins if it starts no further right. A table key of 2
  // units at offset 2 thus loses to a digit phrase of 4 units at offset 0.
  for (;;) {
    size_t pos = 0;
    const int rule = ZemFindShapeRuleIn(s.literal, pos);
    size_t len = rule >= 0 ? ZemNameShapeRules()[rule].key.size() : 0;
    std::wstring pattern = rule >= 0 ? ZemNameShapeRules()[rule].pattern : L"";
    bool isRule = rule >= 0;
    size_t start = 0, length = 0;
    std::wstring built;
    if (ZemFindDigitRunPhrase(s.literal, start, length) &&
        ZemDigitRunRegex(s.literal.substr(start, length), s.containsMarker, built)) {
      if (pattern.empty() || length > len || (length == len && start <= pos)) {
        pos = start;
        len = length;
        pattern = built;
        // Clearing the flag keeps the episode handling below from looking at the key of a rule
        // that has just lost.
        isRule = false;
      }
    }
    if (s.reading == 1 && ZemFirstLetterRegex(s.literal, start, length, built)) {
      if (pattern.empty() || length > len || (length == len && start <= pos)) {
        pos = start;
        len = length;
        pattern = built;
        isRule = false;
      }
    }
    if (pattern.empty()) break;
    if (isRule) {
      const std::wstring& key = ZemNameShapeRules()[rule].key;
      // These keys may be followed by a number. For 集数是5 the key ends at 2, 是 moves p to 3, q
      // stops at 4, and 5集 goes to ZemEpisodeRegex; units 0 to 4 are then erased. Without a usable
      // number the rule's own pattern is taken and just the key is cut.
      if (key == L"集数" || key == L"话数") {
        size_t p = pos + len;
        for (bool skipped = true; skipped;) {
          skipped = false;
          if (p < s.literal.size() && (s.literal[p] == L'是' || s.literal[p] == L'为')) {
            ++p;
            skipped = true;
          } else if (ZemMatchAt(s.literal, p, L"正好")) {
            p += 2;
            skipped = true;
          }
        }
        size_t q = p;
        while (q < s.literal.size() && IsNumeral(s.literal[q])) ++q;
        std::wstring episode;
        if (q > p && ZemEpisodeRegex(s.literal.substr(p, q - p) + L"集", episode)) {
          s.literal.erase(pos, q - pos);
          addShape(episode, pos, q - pos);
          continue;
        }
      }
    }
    s.literal.erase(pos, len);
    if (s.negated || s.only) {
      std::wstring body;
      // The body is taken from the pattern before negation, because the merged chips below express
      // the negation or the limit themselves.
      if (ZemRegexClassBody(pattern, body)) {
        bodies.push_back(body);
        bodyPositions.push_back(pos);
      } else {
        allClasses = false;
      }
    }
    addShape(s.negated ? ZemNegateNameRegex(pattern) : pattern, pos, len);
  }
  const std::wstring remainder = ZemNormalizeText(s.literal);
  s.literal = remainder;
  // With a mention such as 是 and one phrase filling the whole literal, the name must consist of
  // that class rather than contain it: a body of 0-9 becomes ^[0-9]+$. Patterns without a class
  // body stay as they are.
  if (!s.negated && !s.only && !s.containsMarker && shapes.size() == 1 && single && singlePos == 0 &&
      singleLen == original.size() &&
      (s.mention == L"是" || s.mention == L"为" || (s.mention.size() > 1 && s.mention.back() == L'是'))) {
    std::wstring body;
    if (ZemRegexClassBody(shapes[0].value, body)) shapes[0].value = L"^[" + body + L"]+$";
  }
  // Real text is left beside the shapes. If the one shape closes the literal (offset 4, length 2,
  // size 6) and the leftover has no frame word, the shape word counts as part of a title and the
  // whole text is searched as written. Otherwise the clause is refused rather than losing the
  // leftover.
  if (!shapes.empty() && !ZemIsFillerOnly(remainder)) {
    if (single && singlePos + singleLen == original.size() && !remainder.empty() &&
        ZemFirstSubstring(kRemainderWords, remainder) < 0) {
      shapes.clear();
      bodies.clear();
      bodyPositions.clear();
      s.literal = original;
    } else {
      return false;
    }
  }
  if (!shapes.empty()) {
    const std::wstring e = ZemStripTrailingDe(original);
    // A closing word such as 结尾 may govern several phrases. If one of their patterns lacks the
    // matching anchor, the chips would say less than the clause, so it is refused.
    if (shapes.size() >= 2) {
      if (ZemFirstSuffix(kEndWords, e, false, false) >= 0) {
        for (const Shape& sh : shapes)
          if (sh.value.empty() || sh.value.back() != L'$') return false;
      } else if (ZemFirstSuffix(kStartWords, e, false, false) >= 0) {
        for (const Shape& sh : shapes)
          if (sh.value.empty() || sh.value.front() != L'^') return false;
      }
    }
    // Joins the bodies in position order and skips one that the joined text already contains: 0-9,
    // a-z, 0-9 gives 0-9a-z.
    auto joinedBodies = [&] {
      std::wstring all;
      for (size_t i : ZemOrderByPosition(bodyPositions))
        if (all.find(bodies[i]) == std::wstring::npos) all += bodies[i];
      return all;
    };
    // An only-phrase must become one class over the whole name. Separate chips could not allow a
    // mixture, so a phrase without a class body refuses the clause.
    if (s.only) {
      if (!allClasses || bodies.empty()) return false;
      ZemChipAddUnique(list, ZemChip{s.reading, L"^[" + joinedBodies() + L"]+$", 1, -1, -2});
      ZemAddQualifierExtChips(s.trailing, list, s.leading);
      return true;
    }
    // Classes are excluded together in one chip. If a phrase has no class body, the code goes on
    // to the separate chips below, whose patterns were negated when they were stored.
    if (s.negated && allClasses && !bodies.empty()) {
      std::vector<std::wstring> ordered;
      for (size_t i : ZemOrderByPosition(bodyPositions)) ordered.push_back(bodies[i]);
      ZemChipAddUnique(list, ZemChip{s.reading, ZemExcludeClassesRegex(ordered), 1, -1, -2});
      ZemAddQualifierExtChips(s.trailing, list, s.leading);
      return true;
    }
    std::vector<size_t> positions;
    for (const Shape& sh : shapes) positions.push_back(sh.position);
    for (size_t i : ZemOrderByPosition(positions)) ZemChipAddUnique(list, ZemChip{s.reading, shapes[i].value, 1, -1, -2});
    ZemAddQualifierExtChips(s.trailing, list, s.leading);
    return true;
  }
  // Without shape chips.
  if (!s.subjectTail.empty() && (!s.containsMarker || s.subjectPrefix)) s.literal = s.subjectTail;
  // Without a contains marker, a sort word at the end speaks against the literal being search
  // text.
  if (!s.containsMarker && ZemEndsWithSortWord(s.literal)) return false;
  // An alternative such as the second half of 甲或乙 has no subject of its own and relies on the one
  // found in its parent clause.
  const bool prefix = s.subjectPrefix || s.parentSubjectPrefix;
  {
    const std::wstring t = ZemNormalizeText(s.literal);
    std::wstring pattern;
    bool explicitFlag = false, anchored = false, emit = false;
    if (!t.empty() && t.size() <= 120) {
      // The order matters: the first successful call supplies pattern and explicitFlag, and the
      // calls with a true fourth argument go before those with false.
      anchored = ZemAnchoredLiteralRegex(t, kZemShapePrefixWords, true, true, pattern, &explicitFlag) ||
                 ZemAnchoredLiteralRegex(t, kZemShapeSuffixWords, false, true, pattern, &explicitFlag) ||
                 ZemAnchoredLiteralRegex(t, kZemShapePrefixWords, true, false, pattern, &explicitFlag) ||
                 ZemAnchoredLiteralRegex(t, kZemShapeSuffixWords, false, false, pattern, &explicitFlag);
    }
    if (anchored) {
      // The first test that matches also decides whether a chip is made. A length or wildcard
      // phrase without a subject therefore does not reach the later tests but continues as plain
      // text.
      emit = prefix || explicitFlag;
    } else if (ZemNameLengthRegex(s.literal, pattern)) {
      emit = prefix;
    } else if (ZemDigitRunRegex(s.literal, s.containsMarker, pattern) || ZemEpisodeRegex(s.literal, pattern)) {
      // Digit runs and episodes need no subject; the wording itself is enough evidence.
      emit = true;
    } else if (ZemWildcardToRegex(s.literal, pattern)) {
      emit = prefix;
    }
    if (emit) {
      ZemChipAddUnique(list, ZemChip{s.reading, s.negated ? ZemNegateNameRegex(pattern) : pattern, 1, -1, -2});
      ZemAddQualifierExtChips(s.trailing, list, s.leading);
      return true;
    }
  }
  // Plain text is weak evidence, so it needs a subject before it, or a contains marker together
  // with a subject word after it.
  if (!(prefix || (s.containsMarker && !s.subjectTail.empty())) || ZemHasEdgeWord(s.literal) ||
      s.literal.size() > 200)
    return false;
  if (s.containsMarker) {
    std::wstring copy = ZemStripTrailingDe(ZemNormalizeText(s.literal));
    // An opening quote means the text is meant literally, so particles are removed from unquoted
    // text alone. If nothing would remain, the literal stays as it was.
    if (!copy.empty() && copy.find_first_of(L"“\"「【") == std::wstring::npos) {
      copy = ZemStripFillerParticles(copy);
      if (!copy.empty()) s.literal = copy;
    }
  }
  // Escaping has to come before negation, or the syntax added by the negation would be escaped as
  // well.
  auto escaped = [&](const std::wstring& text) {
    const std::wstring e = ZemRegexEscape(text);
    return s.negated ? ZemNegateNameRegex(e) : e;
  };
  std::vector<std::wstring> parts;
  if (ZemSplitOnAndWords(s.literal, parts)) {
    // All parts are checked before the first chip is added; one bad part must not leave half a
    // condition in list.
    for (const std::wstring& p : parts)
      if (ZemHasOrNegationWord(p) || ZemHasEdgeWord(p)) return false;
    for (const std::wstring& p : parts) {
      std::wstring q = p;
      ZemStripQuotesAndDe(q);
      // A part made up of nothing but quotes or 的 keeps its unstripped text, which avoids an empty
      // pattern.
      if (q.empty()) q = p;
      ZemChipAddUnique(list, ZemChip{s.reading, escaped(q), 1, -1, -2});
    }
    ZemAddQualifierExtChips(s.trailing, list, s.leading);
    return true;
  }
  const size_t de = s.literal.rfind(L'的');
  const bool deInside = de != std::wstring::npos && de >= 1 && de + 1 < s.literal.size();
  if (!s.negated && deInside) {
    ZemChip time;
    // Tries the text after the last 的 as a time phrase. 合同的昨天修改 has de = 2, so 昨天修改的 is tested,
    // and on success 合同 becomes the text chip beside the time chip.
    if (ZemActionTimeChip(s.literal.substr(de + 1) + L"的", time)) {
      const std::wstring l = ZemNormalizeText(ZemStripTrailingDe(s.literal.substr(0, de)));
      if (!l.empty()) {
        ZemChipAddUnique(list, ZemChip{s.reading, ZemRegexEscape(l), 1, -1, -2});
        ZemChipAddUnique(list, time);
        ZemAddQualifierExtChips(s.trailing, list, s.leading);
        return true;
      }
    }
  }
  // Content text followed by a file name gives two chips: 预算的报告.docx searches 预算 in the content
  // (2) and 报告.docx in the name (1).
  if (!s.negated && s.reading == 2 && deInside) {
    const std::wstring f = ZemStripTrailingDe(ZemNormalizeText(s.literal.substr(de + 1)));
    const std::wstring e = ZemStripTrailingDe(ZemNormalizeText(s.literal.substr(0, de)));
    std::wstring name;
    // Quotes are looked for in the clause because the literal has already lost its outer ones. A
    // quoted phrase is not split.
    if (s.clause->find_first_of(L"\"'“‘「『【《") == std::wstring::npos && f.size() > 1 && e.size() > 1 &&
        f.find(L'的') == std::wstring::npos && ZemSplitNameAndExt(f, name)) {
      ZemChipAddUnique(list, ZemChip{2, ZemRegexEscape(e), 1, -1, -2});
      ZemChipAddUnique(list, ZemChip{1, ZemRegexEscape(f), 1, -1, -2});
      ZemAddQualifierExtChips(s.trailing, list, s.leading);
      return true;
    }
  }
  if (ZemHasRepeatedDePart(s.literal) || ZemFirstSubstring(kTimePhrases, s.literal) >= 0) return false;
  ZemChipAddUnique(list, ZemChip{s.reading, escaped(s.literal), 1, -1, -2});
  ZemAddQualifierExtChips(s.trailing, list, s.leading);
  return true;
}
