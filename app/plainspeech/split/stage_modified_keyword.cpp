// Conditions followed by a keyword: 「昨天修改的报告」, 「不含草稿的方案」,
// 「D盘里发票」. The conditions become chips, the keyword a name chip.
#include <algorithm>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/chips.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/stage_recognisers.h"

namespace {

// Second characters of place words such as 里面 and 上边. WithoutDe never cuts in front of one, since
// the keyword would then begin with half of a place word.
constexpr wchar_t kPlaceSuffixes[] = L"头边面";
constexpr const wchar_t* kNameParts[] = {L"文件名", L"文件夹名", L"目录名", L"名字",   L"名称",   L"标题",
                                         L"题目",   L"内容",     L"正文",   L"属性",   L"扩展名", L"后缀"};
constexpr wchar_t kKeywordSeparators[] = L"、｜|，,";
constexpr const wchar_t* kPurposeOpenings[] = {L"用来", L"用于", L"可以", L"能够"};

// The value of a mode 1 name chip is a regex, so the keyword is escaped to match literally.
ZemChip KeywordChip(const std::wstring& keyword) { return ZemChip{1, ZemRegexEscape(keyword), 1, -1, -2}; }

bool OneCharacterVerbEnds(const std::wstring& text) {
  if (text.empty()) return false;
  for (const ZemActionVerb& v : kZemActionVerbs)
    if (ZemLen(v.verb) == 1 && text.back() == v.verb[0]) return true;
  return false;
}

// Cuts at the last 的: 昨天修改的报告 has it at index 4, giving the condition 昨天修改 and the keyword 报告. An
// earlier 的 stays in the condition, which goes back through ZemSplitFragment in a nested context.
// The caller has already made sure that t contains a 的.
bool WithDe(const std::wstring& t, ZemChipList& list, const ZemSplitContext& context) {
  const size_t n = t.rfind(L'的');
  if (n == 0 || n + 1 == t.size()) return false;
  const std::wstring left = ZemNormalizeText(t.substr(0, n));
  const std::wstring right = ZemNormalizeText(t.substr(n + 1));
  if (left.empty() || !ZemIsBareKeyword(right)) return false;
  if (ZemEndsWithSortWord(right) || ZemFirstSubstring(kNameParts, right) >= 0) return false;
  const ZemSplitContext deeper = ZemNestSplitContext(context);
  ZemChipList scratch;
  bool split = ZemSplitFragment(left, scratch, deeper) && !scratch.empty();
  if (!split) {
    scratch.clear();
    // A condition that ends in a one-character verb gets a second try with its 的 put back. Any
    // other condition that did not split can only pass as a negated keyword.
    if (OneCharacterVerbEnds(left)) {
      if (!ZemSplitFragment(left + L"的", scratch, deeper) || scratch.empty()) return false;
    } else {
      std::wstring negated;
      if (!ZemMatchNegatedKeyword(context, left, negated)) return false;
      ZemAddNegatedNameChip(list, negated);
      ZemChipAddUnique(list, KeywordChip(right));
      return true;
    }
  }
  for (const ZemChip& c : scratch)
    if (c.dim == 10 || c.dim == 15 || c.dim == 16) return false;
  const std::wstring escaped = ZemRegexEscape(left);
  // True when the split merely returned the condition as a literal name. That is accepted only if
  // the condition is itself a bare keyword; otherwise text nobody understood would pass as a name.
  const bool onlyItself = std::all_of(scratch.begin(), scratch.end(), [&](const ZemChip& c) {
    return c.dim == 1 && c.mode == 1 && c.value == escaped;
  });
  if (onlyItself && !ZemIsBareKeyword(left)) return false;
  for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
  ZemChipAddUnique(list, KeywordChip(right));
  return true;
}

// Looks for a place character from the right: D盘里发票 is cut after index 2 into D盘里 and 发票. A clause
// the dictionary can answer is left to it.
bool WithoutDe(const std::wstring& t, ZemChipList& list, const ZemSplitContext& context) {
  if (t.empty()) return false;
  if (context.dictionary && !context.dictionary->empty()) {
    ZemChipList thrown;
    if (ZemDictionaryChips(t, thrown, context.dictionary, context)) return false;
  }
  const ZemSplitContext deeper = ZemNestSplitContext(context);
  // Stopping at index 2 keeps at least two characters before the place character, and keeps the
  // unsigned index from wrapping below zero.
  for (size_t i = t.size() - 1; i >= 2; --i) {
    if (!Has(kZemPlaceChars, t[i])) continue;
    if (i + 1 == t.size()) return false;
    if (Has(kPlaceSuffixes, t[i + 1])) continue;
    const std::wstring head = t.substr(0, i + 1), rest = t.substr(i + 1);
    ZemChipList scratch;
    if (!ZemSplitFragment(head, scratch, deeper) || scratch.empty() || !ZemIsBareKeyword(rest) ||
        ZemEndsWithSortWord(rest))
      continue;
    // The head may yield nothing but dimension 11 chips; one chip of another dimension rejects
    // this cut and the search moves left.
    if (!std::all_of(scratch.begin(), scratch.end(), [](const ZemChip& c) { return c.dim == 11; })) continue;
    bool separator = false;
    for (wchar_t c : rest) separator = separator || Has(kKeywordSeparators, c);
    if (separator || (rest.size() >= 2 && ZemFirstPrefix(kPurposeOpenings, rest, false, false) >= 0)) continue;
    for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
    ZemChipAddUnique(list, KeywordChip(rest));
    return true;
  }
  return false;
}

}  // namespace

const ZemWordList kZemNamePartWords = kNameParts;
const wchar_t kZemPlaceChars[] = L"里中内上下外";

bool ZemRecognizeModifiedKeyword(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  const std::wstring t = ZemStripFillerParticles(ZemNormalizeText(clause));
  const size_t mark = list.size();
  const bool ok = t.find(L'的') != std::wstring::npos ? WithDe(t, list, context) : WithoutDe(t, list, context);
  // A refused clause leaves the list at its entry length, so the caller can offer the same list to
  // another recogniser.
  if (!ok && list.size() > mark) list.resize(mark);
  return ok;
}
