// The name and keyword extractor, first half: reads a clause as a name
// (reading 1) or content (reading 2) condition, strips the spoken frame
// around the literal, finds extension and kind qualifiers, negation,
// only-phrases and alternatives. Every chip is a regex chip.
#include "app/plainspeech/clauses/name_keywords.h"

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/split/chips.h"

namespace {

// Each of these joins a second, opposite condition to the first. A content clause that holds one
// is refused before any parsing.
const wchar_t* const kRefusals[] = {L"但是不包含", L"但不包含", L"但是不含", L"但不含",
                                    L"但是不包括", L"但不包括", L"但是没有", L"但没有"};
// The content reading drops such an ending from an unquoted clause. The name reading drops it just
// after a closing quote, because 合同的报告 may itself be a file name.
const wchar_t* const kEndings[] = {L"的内容", L"的报表", L"的说明书", L"的合同", L"的账单", L"的发票", L"的清单",
                                   L"的方案", L"的计划", L"的总结",   L"的纪要", L"的材料", L"的资料", L"的手册",
                                   L"的指南", L"的记录", L"的笔记",   L"的稿子", L"的课件", L"的教案", L"的报告",
                                   L"的报价单", L"的采访", L"的访谈", L"的报道", L"的脚本"};
const wchar_t* const kOnly[] = {L"只能包含", L"只能含有", L"只能带有", L"只能带", L"只能有", L"只能",
                                L"只允许有", L"只允许",   L"只能是",   L"只可以是", L"只包括"};
// First the text to match, then the qualifier to store without its 的.
const wchar_t* const kFolderLeads[][2] = {
    {L"子文件夹的", L"子文件夹"}, {L"子目录的", L"子目录"}, {L"文件夹的", L"文件夹"}, {L"目录的", L"目录"}};
const wchar_t* const kSubjectQualifiers[] = {L"子文件夹", L"子目录", L"文件夹", L"目录", L"文档"};
// Tried in this order with the first match taken, so 名 must stay last; ahead of 名字 it would leave
// 字 in the literal.
const wchar_t* const kNameWords[] = {L"名字", L"名称", L"名"};
// 文件内容 has to precede 内容, or 文件 would remain in the search text.
const wchar_t* const kContentTails[] = {L"文件内容", L"正文", L"内容"};
// The order decides ties at one position: 或者 before 或 keeps 者 out of the next part.
const wchar_t* const kSeparators[] = {L"或者", L"还是", L"或", L"、"};
const wchar_t* const kContainsVerbs[] = {L"包含", L"含有", L"带有", L"含", L"带"};
const wchar_t* const kListWords[] = {L"以及", L"并且", L"而且", L"同时", L"还有", L"和",
                                     L"与",   L"及",   L"且",   L"并",   L"也",   L"又"};

// Under a negation or an only-phrase, "or" lists things that apply together, so 数字或者字母 becomes
// 数字和字母. The long words are replaced first, since replacing 或 first would leave 者 behind. The
// search resumes after the inserted 和.
void ReplaceOrWords(std::wstring& s) {
  for (const wchar_t* w : {L"或者", L"还是", L"或"}) {
    for (size_t at = s.find(w); at != std::wstring::npos; at = s.find(w, at + 1)) s.replace(at, ZemLen(w), L"和");
  }
}

// Splits at every separator (the earliest occurrence; on equal positions
// the one listed first); 、 only when the literal holds no list word.
std::vector<std::wstring> SplitAlternatives(const std::wstring& literal) {
  // A list word turns 、 into an "and" mark. 甲、乙或丙 gives three parts, while 甲、乙和丙或丁 gives 甲、乙和丙 and
  // 丁.
  const bool commaSeparates = ZemFirstSubstring(kListWords, literal) < 0;
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (;;) {
    size_t best = std::wstring::npos, bestLen = 0;
    for (const wchar_t* sep : kSeparators) {
      if (!commaSeparates && ZemEquals(std::wstring(sep), L"、")) continue;
      const size_t at = literal.find(sep, start);
      if (at != std::wstring::npos && at < best) {
        best = at;
        bestLen = ZemLen(sep);
      }
    }
    if (best == std::wstring::npos) break;
    // Parts may be empty, as after a separator at the end of the literal; Alternatives then
    // reports that it does not apply.
    parts.push_back(ZemNormalizeText(literal.substr(start, best - start)));
    start = best + bestLen;
  }
  parts.push_back(ZemNormalizeText(literal.substr(start)));
  return parts;
}

// Step 16: one chip for all alternatives. 0 not applicable (go on), 1
// claimed, -1 refused.
int Alternatives(ZemKeywordState& s, ZemWordList subjects, ZemChipList& list) {
  const std::vector<std::wstring> parts = SplitAlternatives(s.literal);
  if (parts.size() < 2) return 0;
  std::vector<std::wstring> patterns, bodies;
  bool classes = true;
  for (const std::wstring& part : parts) {
    // Each part is read as a clause of its own, with the subject and contains marker handed down.
    // A separate list keeps partial results away from the caller. Exactly one chip is required, so
    // a part that brings its own extension qualifier ends the attempt. The recursion terminates
    // because a part is shorter than the literal it came from.
    ZemChipList one;
    if (part.empty() ||
        !ZemNameKeywordChips(part, subjects, s.reading, one, s.subjectPrefix, s.containsMarker) || one.size() != 1)
      return 0;
    patterns.push_back(one[0].value);
    std::wstring body;
    if (ZemRegexClassBody(one[0].value, body))
      bodies.push_back(body);
    else
      classes = false;
  }
  auto starts = [](const std::wstring& p) { return !p.empty() && p.front() == L'^'; };
  auto ends = [](const std::wstring& p) { return !p.empty() && p.back() == L'$'; };
  bool endAnchored = false, startAnchored = false, bare = false;
  for (const std::wstring& p : patterns) {
    // Patterns anchored on both sides count for none of the three flags.
    endAnchored = endAnchored || (ends(p) && !starts(p));
    startAnchored = startAnchored || (starts(p) && !ends(p));
    bare = bare || (!starts(p) && !ends(p));
  }
  // With both kinds of anchor present, it is unclear which one a bare part should take.
  if (endAnchored && startAnchored && bare) return -1;
  // An anchor spoken once applies to the bare parts too: abc and xyz$ become abc$ and xyz$, joined
  // below as (?:abc$)|(?:xyz$).
  for (std::wstring& p : patterns) {
    if (starts(p) || ends(p)) continue;
    if (endAnchored)
      p += L"$";
    else if (startAnchored)
      p = L"^" + p;
  }
  std::wstring value;
  // Pure classes merge into one, and an anchor survives if all patterns have it: [0-9]$ and [a-z]$
  // give [0-9a-z]$.
  if (classes) {
    std::wstring all;
    for (const std::wstring& b : bodies)
      if (all.find(b) == std::wstring::npos) all += b;
    bool allStart = true, allEnd = true;
    for (const std::wstring& p : patterns) {
      allStart = allStart && starts(p);
      allEnd = allEnd && ends(p);
    }
    value = (allStart ? L"^[" : L"[") + all + (allEnd ? L"]$" : L"]");
  } else {
    for (size_t i = 0; i < patterns.size(); ++i) value += (i ? L"|(?:" : L"(?:") + patterns[i] + L")";
  }
  ZemChipAddUnique(list, ZemChip{s.reading, value, 1, -1, -2});
  ZemAddQualifierExtChips(s.trailing, list, s.leading);
  return 1;
}

}  // namespace

const ZemWordList kZemContentRefusals = kRefusals;
const ZemWordList kZemContentEndings = kEndings;
const ZemWordList kZemOnlyPhrases = kOnly;

// Empty qualifiers add nothing, and a leading qualifier equal to the trailing one is not repeated.
void ZemAddQualifierExtChips(const std::wstring& trailing, ZemChipList& list, const std::wstring& leading) {
  if (!trailing.empty()) ZemChipAddUnique(list, ZemChip{12, trailing, -1, -1, -2});
  if (!leading.empty() && leading != trailing) ZemChipAddUnique(list, ZemChip{12, leading, -1, -1, -2});
}

// Peels the clause from outside inwards: request words, leading qualifier, subject, trailing
// qualifier, endings, quotes, negation, only-phrase. What remains goes to Alternatives or
// ZemFinishKeywordChips. Each step expects the earlier ones to have run. Alternatives calls back
// into this function with the two parent flags. A false result leaves list unchanged.
bool ZemNameKeywordChips(const std::wstring& clause, ZemWordList subjects, int32_t reading, ZemChipList& list,
                         bool parentSubjectPrefix, bool parentContainsMarker) {
  if (reading == 2 && ZemFirstSubstring(kRefusals, clause) >= 0) return false;
  ZemKeywordState s;
  s.reading = reading;
  // The state keeps a pointer to the argument, so it must not outlive this call.
  s.clause = &clause;
  s.parentSubjectPrefix = parentSubjectPrefix;
  std::wstring w = clause;
  // This copy, without request words and quantifiers, serves the search for a qualifier. The
  // literal is read from w, which stays the full clause unless a qualifier is found.
  std::wstring a = ZemNormalizeText(ZemStripRequestPrefix(ZemStripEmphasisPrefix(clause)));
  // A match of one unit or less stops the loop, so each round removes at least two units.
  for (size_t off = 0; ZemMatchQuantifierPrefix(a, &off) && off > 1;) a = ZemNormalizeText(a.substr(off));
  if (reading == 1) {
    for (const auto& pair : kFolderLeads) {
      const size_t n = ZemLen(pair[0]);
      if (n < a.size() && ZemStartsWith(a, pair[0], true)) {
        s.leading = pair[1];
        w = ZemNormalizeText(a.substr(n));
        break;
      }
    }
  }
  if (s.leading.empty()) {
    std::wstring q, r;
    bool found = false;
    const size_t de = a.find(L'的');
    // The split at the first 的 is tried before any other. The loop after it moves the cut from
    // left to right and takes the shortest accepted qualifier, leaving its q and r in place.
    if (de != std::wstring::npos && de != 0 && de + 1 != a.size()) {
      q = ZemNormalizeText(a.substr(0, de));
      r = ZemSkipToSubjectWord(subjects, a.substr(de + 1));
      found = ZemIsQualifierWord(reading, q) && ZemStartsWithSubjectWord(subjects, r);
    }
    for (size_t i = 1; !found && i + 1 < a.size(); ++i) {
      q = ZemNormalizeText(a.substr(0, i));
      r = ZemSkipToSubjectWord(subjects, a.substr(i));
      found = ZemIsQualifierWord(reading, q) && ZemStartsWithSubjectWord(subjects, r);
    }
    if (found && !q.empty()) {
      // A content file kind is cut from the text but not stored as a qualifier.
      if (!ZemIsContentFileKind(reading, q)) s.leading = q;
      w = r;
      size_t pos = 0;
      int dir = 0;
      // In a content clause, a kind word further on with a direction makes the split doubtful, so
      // it is undone and the whole clause is read again.
      if (reading == 2 && ZemFindKindSuffix(w, &pos, &dir) && pos != 0 && dir != 0) {
        w = clause;
        s.leading.clear();
      }
    }
  }
  std::wstring subjectWord;
  s.literal = ZemCleanNameLiteral(w, &subjects, s.subjectPrefix, &s.containsMarker, &subjectWord, &s.mention);
  // The parent's marker can be added here but does not clear one found in the part.
  if (parentContainsMarker) s.containsMarker = true;
  if (reading == 1 && s.leading.empty()) {
    const int q = ZemFirstPrefix(kSubjectQualifiers, subjectWord, true, false);
    if (!subjectWord.empty() && q >= 0) s.leading = kSubjectQualifiers[q];
  }
  // Handles a kind or extension directly before a name word. In PDF名称合同, once PDF is accepted, i =
  // 3 and 名称 takes two units, so the literal is read from 合同. At least one unit must follow the
  // name word.
  if (reading == 1 && !s.subjectPrefix && s.leading.empty()) {
    const std::wstring b = ZemNormalizeText(w);
    for (size_t i = 1; i <= b.size() && s.leading.empty(); ++i) {
      const std::wstring q = ZemNormalizeText(b.substr(0, i));
      int dir = 0;
      if (q.empty() || !(ZemParseKindWordsNonEmpty(q, &dir) || !ZemExtSqlOf(q).empty())) continue;
      for (const wchar_t* word : kNameWords) {
        const size_t n = ZemLen(word);
        if (i + n >= b.size() || !ZemMatchAt(b, i, word, true)) continue;
        s.leading = q;
        bool prefix = false, marker = false;
        s.literal = ZemCleanNameLiteral(ZemNormalizeText(b.substr(i + n)), &subjects, prefix, &marker, nullptr,
                                        &s.mention);
        s.containsMarker = marker;
        // The name word just consumed is the subject, so later steps may accept plain text.
        s.subjectPrefix = true;
        break;
      }
    }
  }
  if (s.literal.empty()) return false;
  s.literal = ZemStripSentenceTail(s.literal);
  if (s.literal.empty()) return false;
  if (reading == 1 && !ZemIsNameShapeKey(s.literal)) {
    const int t = ZemFirstSuffix(subjects, s.literal, true, true);
    if (t >= 0) {
      // Keeps the text from before the subject word is cut. If no shape is found,
      // ZemFinishKeywordChips puts it back, unless there is a contains marker without a subject in
      // front.
      s.subjectTail = s.literal;
      s.literal = ZemNormalizeText(s.literal.substr(0, s.literal.size() - ZemLen(subjects[t])));
      if (s.literal.empty()) return false;
    }
  }
  if (reading == 2) {
    for (const wchar_t* t : kContentTails) {
      const size_t n = ZemLen(t);
      // A literal that is nothing but the tail word stays, as it is then the text to search for.
      if (n >= s.literal.size() || !ZemEndsWith(s.literal, t, true)) continue;
      const std::wstring rest = ZemNormalizeText(s.literal.substr(0, s.literal.size() - n));
      if (rest.empty()) continue;
      s.literal = rest;
      break;
    }
  }
  {
    size_t q = 0;
    int dir = 0;
    // For 合同的图片 with the kind found at q = 3, unit 2 is 的, so 图片 becomes the qualifier and 合同 the
    // literal. If this does not apply, the text after the last 的 may still be an extension.
    if (ZemFindKindSuffix(s.literal, &q, &dir) && q > 0 && s.literal[q - 1] == L'的' && (reading == 1 || dir == 0)) {
      s.trailing = ZemNormalizeText(s.literal.substr(q));
      s.literal = ZemNormalizeText(s.literal.substr(0, q - 1));
    } else {
      const size_t p = s.literal.rfind(L'的');
      if (p != std::wstring::npos && p >= 1 && p + 1 < s.literal.size()) {
        const std::wstring t = ZemNormalizeText(s.literal.substr(p + 1));
        if (!ZemParseKindWordsNonEmpty(t, &dir) && !ZemExtSqlOf(t).empty()) {
          s.trailing = t;
          s.literal = ZemNormalizeText(s.literal.substr(0, p));
        }
      }
    }
    // Two different qualifiers: a content clause is refused if they conflict, while a name clause
    // keeps the one next to its end.
    if (!s.trailing.empty() && !s.leading.empty() && s.leading != s.trailing) {
      if (reading == 2 && ZemExtChipsConflict(s.trailing, s.leading)) return false;
      if (reading == 1) s.leading.clear();
    }
    // A lone qualifier ends up in trailing, whichever side it came from.
    if (s.trailing.empty()) std::swap(s.trailing, s.leading);
  }
  const std::wstring c = ZemNormalizeText(clause);
  if (reading == 2) {
    // A closing quote at the end of the clause marks exact text, which must keep its particles and
    // endings.
    if (c.empty() || !ZemIsClosingQuote(c.back())) {
      s.literal = ZemStripFillerParticles(ZemStripSentenceTail(s.literal));
      const int e = ZemFirstSuffix(kEndings, s.literal, false, true);
      if (e >= 0) s.literal = ZemNormalizeText(s.literal.substr(0, s.literal.size() - ZemLen(kEndings[e])));
    }
  } else {
    for (const wchar_t* e : kEndings) {
      const size_t n = ZemLen(e);
      // The size test keeps the index in the next line at 1 or above. 「合同」的报告 has 7 units and an
      // ending of 3, so unit 3, the closing quote, is examined.
      if (!ZemEndsWith(s.literal, e) || s.literal.size() < n + 2) continue;
      if (!ZemIsClosingQuote(s.literal[s.literal.size() - n - 1])) continue;
      s.literal = ZemNormalizeText(s.literal.substr(0, s.literal.size() - n));
      break;
    }
  }
  // Saved before the quotes go, because the test for a character count needs to know whether there
  // were any.
  const std::wstring d = s.literal;
  ZemStripQuotesAndDe(s.literal);
  // Removes a spoken character count, as in 合同两个字 or 合同二字. Here n is 5 and 4, and 3 or 2 units are
  // erased. An unquoted 两个字 has n = 3 and stays, since nothing else would be left to search for.
  if (s.literal.size() > 2 && s.literal.back() == L'字') {
    const size_t n = s.literal.size();
    const bool withGe = s.literal[n - 2] == L'个';
    const wchar_t count = withGe ? s.literal[n - 3] : s.literal[n - 2];
    const bool qualifies = (count >= L'0' && count <= L'9') || ZemInSet(L"一二两三四五六七八九十", count) ||
                           (!withGe && ZemInSet(L"\"”』」'", s.literal[n - 2]));
    bool quoted = false;
    for (const wchar_t* q = kZemQuoteChars; *q; ++q) quoted = quoted || d.find(*q) != std::wstring::npos;
    if (qualifies && (!withGe || quoted || n >= 4)) {
      s.literal.erase(n - (withGe ? 3 : 2));
      // Quotes that stood before the count are at the edge now, so they are stripped a second
      // time.
      ZemStripQuotesAndDe(s.literal);
    }
  }
  const std::wstring e = s.literal;
  std::wstring phrase;
  s.negated = ZemStripNegationPrefix(s.literal, &phrase);
  if (s.negated) {
    // An exclude verb counts as negation just before a shape phrase. Otherwise the text from
    // before the strip is restored, verb included.
    if (ZemIsExcludeVerb(phrase) && !ZemStartsWithShapeKey(s.literal)) {
      s.negated = false;
      s.literal = e;
    } else if (ZemFirstSubstring(kContainsVerbs, phrase) >= 0) {
      s.containsMarker = true;
    }
  }
  if (s.literal.empty()) return false;
  // This must run before the check for leftover "or" words below, which would otherwise refuse a
  // negated list.
  if (s.negated) ReplaceOrWords(s.literal);
  const int only = ZemFirstPrefix(kOnly, s.literal, true, false);
  if (only >= 0) {
    s.literal = ZemNormalizeText(s.literal.substr(ZemLen(kOnly[only])));
    if (s.literal.empty()) return false;
    s.only = true;
    ReplaceOrWords(s.literal);
  }
  if (!s.negated && !s.only) {
    const int alt = Alternatives(s, subjects, list);
    // Zero means the literal is not a set of alternatives, and it continues as a single condition.
    if (alt != 0) return alt > 0;
  }
  // An "or" or negation word still present means the structure was not understood, so it must not
  // be searched as text.
  if (ZemHasOrNegationWord(s.literal)) return false;
  return ZemFinishKeywordChips(s, list);
}
