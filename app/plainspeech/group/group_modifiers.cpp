/*
 * Reads the order, threshold and top-N parts of a spoken grouping request. The match functions
 * read a clause as a whole; the extractors find the same wording inside a longer clause, cut it
 * out in place and leave the remainder to the next reader, so the order of the calls decides who
 * gets a word. Results go to a ZemGroupPhraseMatch or to plain out parameters. The apply functions
 * append a comma and the modifier text to the value of the first group chip, and they add no
 * second order, threshold or limit to a chip that already has one.
 */
#include "app/plainspeech/group/group_modifiers.h"

#include "app/plainspeech/group/group_value.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/recognisers.h"

namespace {

constexpr const wchar_t* kOrderLeads[] = {L"按照", L"按", L"依照", L"根据", L"以"};
constexpr const wchar_t* kExtractLeads[] = {L"按照", L"依照", L"根据", L"以", L"按"};
// Both this list and kOrderEnds are searched here for the longest fit, so the order of their
// entries does not affect the result.
constexpr const wchar_t* kSortWords[] = {L"进行排序", L"排个序", L"排序", L"排列", L"排一下", L"排下", L"排"};
constexpr const wchar_t* kOrderEnds[] = {L"进行排序", L"排个序", L"排一下", L"排下", L"排列", L"排序", L"排",
                                         L"从小到大", L"从大到小", L"从旧到新", L"从新到旧", L"从少到多",
                                         L"从多到少", L"升序", L"降序", L"正序", L"倒序", L"逆序", L"升", L"降"};
constexpr const wchar_t* kTopNLeads[] = {L"只要",   L"只取",   L"只需",   L"只要取", L"最大的", L"最多的",
                                         L"最小的", L"最少的", L"取",     L"拿",     L"给",     L"排"};
// The marks are tried in this order, not by their place in the text, so a count after 前 is taken
// before one after 最 even when 最 comes first.
constexpr wchar_t kTopNChars[] = L"前头最";
constexpr const wchar_t* kTopNSuffixes[] = {L"组", L"个", L"名", L"条", L"行", L"位"};
constexpr wchar_t kExtractSuffixes[] = L"个条名组行位";
constexpr const wchar_t* kDuplicateQuestions[] = {L"有没有重复", L"有没重复", L"有无重复", L"是否重复"};
// 唯一的 stands before 唯一 because the first phrase found is the one cut; the other way round a stray
// 的 would stay in the clause.
constexpr const wchar_t* kSingleCopyPhrases[] = {L"没有重复", L"无重复", L"不重复", L"唯一的",
                                                 L"唯一",     L"孤本",   L"独一份", L"只有一份"};
constexpr wchar_t kOccurrenceMeasures[] = L"次份遍回";
constexpr wchar_t kCopyMeasures[] = L"个条样种份次";

// The first fitting entry wins, so 不少于 must stand before 少于: in 不少于3次 both end right before the
// count, and the shorter one would turn >= into <. 以上 is strict while 及以上 is not: 3次以上 means more
// than 3, 3次及以上 means 3 or more.
const ZemGroupComparatorWord kComparators[] = {
    {L"不少于", L">="}, {L"不低于", L">="}, {L"至少", L">="}, {L"及以上", L">="}, {L"超过", L">"}, {L"多于", L">"},
    {L"大于", L">"},    {L"高于", L">"},    {L"以上", L">"},  {L"之上", L">"},    {L"不足", L"<"}, {L"不到", L"<"},
    {L"少于", L"<"},    {L"低于", L"<"},    {L"以下", L"<="}, {L"以内", L"<="},   {L"之内", L"<="}, {L"只有", L"="},
    {L"仅有", L"="},    {L"正好", L"="},    {L"恰好", L"="},  {L"等于", L"="},
};

// The longest word of `words` that begins `s` (a later word replaces an
// earlier only when strictly longer); -1 for none.
int LongestLead(ZemWordList words, const std::wstring& s) {
  int best = -1;
  size_t bestLen = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const size_t n = ZemLen(words[i]);
    if (n > bestLen && ZemStartsWith(s, words[i])) {
      best = int(i);
      bestLen = n;
    }
  }
  return best;
}

bool InList(ZemWordList words, const std::wstring& s) { return ZemFirstEqual(words, s, false) >= 0; }

// A threshold or a top-N text: 1, 2, or 0 for neither.
int ModifierKind(const std::wstring& text) {
  std::wstring op, count;
  if (ZemMatchGroupThreshold(text, op, count)) return 1;
  return ZemMatchGroupTopN(text, count) ? 2 : 0;
}

// The result points into the list, so it must not be kept once chips are added or removed.
ZemChip* FirstGroupChip(ZemChipList& list) {
  for (ZemChip& c : list)
    if (c.dim == 17) return &c;
  return nullptr;
}

// Pieces of a group value after its dimension, normalised, empty ones skipped.
std::vector<std::wstring> Modifiers(const std::wstring& value) {
  // Starting at the first comma leaves the dimension out: 扩展名,至少3份,前10组 gives 至少3份 and 前10组, and a
  // value without a comma gives an empty result.
  std::vector<std::wstring> out;
  size_t pos = value.find(L',');
  while (pos != std::wstring::npos) {
    const size_t next = value.find(L',', pos + 1);
    const std::wstring piece = N(value.substr(pos + 1, next == std::wstring::npos ? std::wstring::npos : next - pos - 1));
    if (!piece.empty()) out.push_back(piece);
    pos = next;
  }
  return out;
}

const ZemGroupComparatorWord* ComparatorAfter(const std::wstring& s, size_t pos) {
  for (const ZemGroupComparatorWord& c : kComparators)
    if (ZemMatchAt(s, pos, c.word)) return &c;
  return nullptr;
}

const ZemGroupComparatorWord* ComparatorBefore(const std::wstring& s, size_t pos) {
  for (const ZemGroupComparatorWord& c : kComparators) {
    const size_t n = ZemLen(c.word);
    if (n <= pos && ZemMatchAt(s, pos - n, c.word)) return &c;
  }
  return nullptr;
}

bool CutFirstOf(std::wstring& clause, ZemWordList words) {
  for (const wchar_t* w : words) {
    const size_t p = clause.find(w);
    if (p != std::wstring::npos) {
      clause.erase(p, ZemLen(w));
      return true;
    }
  }
  return false;
}

// Steps 2 and 3 of the modifier extraction: one threshold around a count.
bool ExtractThreshold(std::wstring& clause, ZemGroupPhraseMatch& match, bool copies) {
  // For 出现3次以上的 the count is at index 2 and the measure 次 at 3; 以上 follows, so the operator is >,
  // the cut runs from 2 to 6 and 出现的 remains. Clause and match stay unchanged when no place fits.
  for (size_t pos = 0; pos < clause.size(); ++pos) {
    size_t len = 0;
    int64_t value = 0;
    if (!ZemParseCountAt(clause, pos, &len, &value)) continue;
    // 独一份 is a fixed phrase of kSingleCopyPhrases. Reading its 一份 as a count would cut the phrase
    // in half and leave 独 behind.
    if (pos > 0 && clause[pos - 1] == L'独') continue;
    size_t j = pos + len;
    // Filler between count and measure is skipped only for occurrence measures. 个 is itself a
    // measure in the copies pass, so skipping it there would lose the match.
    if (!copies)
      while (j < clause.size() && (clause[j] == L'的' || clause[j] == L'个')) ++j;
    if (j >= clause.size() || !Has(copies ? kCopyMeasures : kOccurrenceMeasures, clause[j])) continue;
    const wchar_t measure = clause[j];
    const size_t measureEnd = j + 1;
    size_t cutStart = pos, cutEnd = measureEnd;
    const wchar_t* op = L"=";
    bool comparator = false;
    // A comparator after the measure is preferred to one before the count, and only the one used
    // is cut. With neither, the count is exact.
    if (const ZemGroupComparatorWord* c = ComparatorAfter(clause, measureEnd)) {
      op = c->op;
      cutEnd = measureEnd + ZemLen(c->word);
      comparator = true;
    } else if (const ZemGroupComparatorWord* b = ComparatorBefore(clause, pos)) {
      op = b->op;
      cutStart = pos - ZemLen(b->word);
      comparator = true;
    }
    // Measures such as 个 and 条 also count ordinary things, so in the copies pass a count without a
    // comparator is not taken as a threshold.
    if (copies && !comparator) continue;
    match.thresholdOp = op;
    match.thresholdCount = std::to_wstring(value);
    match.countsCopies = comparator && measure == L'份';
    clause.erase(cutStart, cutEnd - cutStart);
    return true;
  }
  return false;
}

}  // namespace

const std::span<const ZemGroupComparatorWord> kZemGroupComparatorWords(kComparators);
const ZemWordList kZemGroupOrderLeadWords = kOrderLeads;
const ZemWordList kZemGroupExtractLeadWords = kExtractLeads;
const ZemWordList kZemGroupSortWords = kSortWords;
const ZemWordList kZemGroupOrderEndWords = kOrderEnds;
const ZemWordList kZemGroupTopNLeadWords = kTopNLeads;
const ZemWordList kZemDuplicateQuestions = kDuplicateQuestions;
const ZemWordList kZemSingleCopyPhrases = kSingleCopyPhrases;

std::wstring ZemWideFromCStr(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

std::wstring ZemGroupOrderText(int32_t kind, bool ascending) {
  std::wstring text = ZemGroupOrderName(kind);
  // Counts, sizes and times default to descending and names to ascending, and only the other
  // direction is written: kind 1 gives 按总大小 or 按总大小升序, kind 4 gives 按名称 or 按名称降序. This must agree
  // with ZemGroupOrderDefaultAscending, which supplies the direction when the text is read back
  // without a suffix.
  const bool isName = kind < 0 || kind > 3;
  if (ascending && !isName) text += L"升序";
  if (!ascending && isName) text += L"降序";
  return text;
}

// Takes off the lead, finds the order key, then consumes the tail word by word. 按总大小从大到小排 loses 按,
// matches 总大小 as kind 1, takes 从大到小 as descending and drops 排; nothing is left, so it matches. The
// out parameters are written only on success.
bool ZemMatchGroupOrder(const std::wstring& clause, int32_t& kind, bool& ascending) {
  std::wstring t = N(ZemStripSentenceTail(N(clause)));
  if (t.empty()) return false;
  const int lead = ZemFirstPrefix(kOrderLeads, t, false, false);
  if (lead >= 0) t = N(t.substr(ZemLen(kOrderLeads[lead])));
  int32_t k = -1;
  std::wstring rest;
  for (const ZemGroupOrderPrefix& p : kZemGroupOrderPrefixes) {
    // Skipping one character relies on every table prefix beginning with 按. The lead is already
    // gone, so 根据总大小 and 按总大小 meet the same key.
    const wchar_t* key = p.prefix + 1;  // without 按
    if (ZemStartsWith(t, key)) {
      k = p.kind;
      rest = N(t.substr(ZemLen(key)));
      break;
    }
  }
  if (k < 0) {
    // A direction without a key, such as 降序, orders by the count of each group.
    if (InList(kZemAscendingWords, t)) {
      kind = 0;
      ascending = true;
      return true;
    }
    if (InList(kZemDescendingWords, t)) {
      kind = 0;
      ascending = false;
      return true;
    }
    return false;
  }
  bool asc = ZemGroupOrderDefaultAscending(k);
  // 的, directions and sort words may follow in any order and number; the last direction said wins.
  for (;;) {
    if (!rest.empty() && rest[0] == L'的') {
      rest = N(rest.substr(1));
      continue;
    }
    // The longest word is needed because 升 also begins 升序; taking 升 would leave 序 and the clause
    // would be refused.
    const int a = LongestLead(kZemAscendingWords, rest);
    const int d = LongestLead(kZemDescendingWords, rest);
    const size_t al = a >= 0 ? ZemLen(kZemAscendingWords[a]) : 0, dl = d >= 0 ? ZemLen(kZemDescendingWords[d]) : 0;
    if (a >= 0 || d >= 0) {
      asc = al >= dl && a >= 0;
      rest = N(rest.substr(std::max(al, dl)));
      continue;
    }
    const int s = LongestLead(kSortWords, rest);
    if (s >= 0) {
      rest = N(ZemStripSentenceTail(rest.substr(ZemLen(kSortWords[s]))));
      continue;
    }
    break;
  }
  if (!rest.empty()) return false;
  kind = k;
  ascending = asc;
  return true;
}

bool ZemApplyGroupOrder(ZemChipList& list, int32_t kind, bool ascending) {
  ZemChip* chip = FirstGroupChip(list);
  if (!chip) return false;
  for (const std::wstring& piece : Modifiers(chip->value)) {
    int32_t k = 0;
    bool a = false;
    std::wstring op, count;
    if (ZemMatchGroupThreshold(piece, op, count)) continue;
    if (!ZemParseGroupOrderModifier(piece, k, a)) continue;
    // The first order found in the chip decides. With 扩展名,按总大小 the same order answers true and any
    // other answers false; the value is not touched.
    return k == kind && a == ascending;  // one order only
  }
  chip->value += L"," + ZemGroupOrderText(kind, ascending);
  return true;
}

bool ZemMatchGroupTopN(const std::wstring& clause, std::wstring& count) {
  std::wstring t = N(ZemStripSentenceTail(N(clause)));
  const int lead = ZemFirstPrefix(kTopNLeads, t, false, true);
  if (lead >= 0) t = N(t.substr(ZemLen(kTopNLeads[lead])));
  for (const wchar_t* c = kTopNChars; *c; ++c) {
    const size_t p = t.find(*c);
    // Up to three characters may stand before the mark, and they are not examined.
    if (p == std::wstring::npos || p > 3) continue;
    size_t len = 0;
    int64_t value = 0;
    if (!ZemParseCountAt(t, p + 1, &len, &value)) continue;
    const std::wstring rest = N(t.substr(p + 1 + len));
    // Other text after the count ends the search at once, without trying the remaining marks.
    if (!rest.empty() && !InList(kTopNSuffixes, rest)) return false;
    count = std::to_wstring(value);
    return true;
  }
  return false;
}

bool ZemApplyGroupModifier(ZemChipList& list, const std::wstring& modifier) {
  const int kind = ModifierKind(modifier);
  if (kind == 0) return false;
  ZemChip* chip = FirstGroupChip(list);
  if (!chip) return false;
  // The comparison is by text, so a differently worded modifier of the same kind counts as a
  // conflict. The modifier is appended exactly as passed, so callers should pass the canonical
  // form.
  for (const std::wstring& piece : Modifiers(chip->value))
    if (ModifierKind(piece) == kind) return piece == modifier;
  chip->value += L"," + modifier;
  return true;
}

// At each lead the whole tail is tried first, then the longest head that closes with an end word.
// 按总大小从大到小排的文件 fails as a whole because of 文件; its head of 9 characters matches, and 的文件 stays in
// the clause.
bool ZemExtractGroupOrder(std::wstring& clause, int32_t& kind, bool& ascending) {
  for (const wchar_t* lead : kExtractLeads) {
    for (size_t occ = clause.find(lead); occ != std::wstring::npos; occ = clause.find(lead, occ + 1)) {
      const std::wstring tail = clause.substr(occ);
      int32_t k = 0;
      bool a = false;
      if (ZemMatchGroupOrder(tail, k, a)) {
        clause.erase(occ);
        kind = k;
        ascending = a;
        return true;
      }
      size_t best = 0;
      int32_t bestKind = 0;
      bool bestAsc = false;
      for (const wchar_t* end : kOrderEnds) {
        for (size_t e = tail.find(end); e != std::wstring::npos; e = tail.find(end, e + 1)) {
          const size_t headLen = e + ZemLen(end);
          // Only a head longer than the best so far can replace it, so a shorter match never
          // leaves part of the order wording behind.
          if (headLen <= best) continue;
          if (ZemMatchGroupOrder(tail.substr(0, headLen), k, a)) {
            best = headLen;
            bestKind = k;
            bestAsc = a;
          }
        }
      }
      if (best > 0) {
        clause.erase(occ, best);
        kind = bestKind;
        ascending = bestAsc;
        return true;
      }
    }
  }
  return false;
}

bool ZemExtractTrailingSortPhrase(std::wstring& clause, ZemChip& chip) {
  for (const wchar_t* lead : kExtractLeads) {
    const size_t n = ZemLen(lead);
    for (size_t occ = clause.find(lead); occ != std::wstring::npos; occ = clause.find(lead, occ + 1)) {
      const std::wstring tail = N(clause.substr(occ));
      // The tail needs at least two characters after the lead and at most eight in all, which
      // keeps a long description from being swallowed as a sort phrase.
      if (tail.size() < n + 2 || tail.size() > 8) continue;
      // These words show that the tail describes or groups files, as in 按类型分组, rather than sorting
      // them.
      if (ZemContains(tail, L"的") || ZemContains(tail, L"分组") || ZemContains(tail, L"归类")) continue;
      if (!ZemMatchSortChip(tail, chip)) continue;
      clause.erase(occ);
      return true;
    }
  }
  return false;
}

void ZemExtractGroupModifiers(std::wstring& clause, ZemGroupPhraseMatch& match) {
  // The question must go first: 有没有重复 contains 没有重复, which would otherwise be read below as
  // exactly one copy.
  CutFirstOf(clause, kDuplicateQuestions);
  bool threshold = ExtractThreshold(clause, match, false);
  if (!threshold) threshold = ExtractThreshold(clause, match, true);
  // Cutting a threshold can join a question together: 有没有3份重复 becomes 有没有重复, which is removed here
  // before the single-copy phrases are searched.
  CutFirstOf(clause, kDuplicateQuestions);
  if (!threshold) {
    for (const wchar_t* w : kSingleCopyPhrases) {
      const size_t p = clause.find(w);
      if (p == std::wstring::npos) continue;
      clause.erase(p, ZemLen(w));
      match.thresholdOp = L"=";
      match.thresholdCount = L"1";
      break;
    }
  }
  // A limit that is already in the match is kept, and its wording in the clause is left alone.
  if (!match.topN.empty()) return;
  for (const wchar_t* c = kTopNChars; *c; ++c) {
    for (size_t p = clause.find(*c); p != std::wstring::npos; p = clause.find(*c, p + 1)) {
      size_t len = 0;
      int64_t value = 0;
      if (!ZemParseCountAt(clause, p + 1, &len, &value)) continue;
      // In 只要前10组 the mark is at 2 and the count takes two characters, so end is 5; 组 moves it to
      // 6, and 只要 remains with topN 10.
      size_t end = p + 1 + len;
      if (end < clause.size() && Has(kExtractSuffixes, clause[end])) ++end;
      match.topN = std::to_wstring(value);
      clause.erase(p, end - p);
      return;
    }
  }
}
