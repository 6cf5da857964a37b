// Contains phrases that share a clause with other words: a content, 的 and
// folder kind words (包含pdf的文件夹, 上周修改的有照片的文件夹), and conditions
// followed by a count phrase (上周修改的文件夹3到5个视频).
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/contains.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/frame.h"

namespace {

bool NumberChar(wchar_t c) {
  return (c >= L'0' && c <= L'9') || ZemDigitValue(c) >= 0 || ZemNumeralUnitValue(c) > 0 || c == L'廿' ||
         c == L'卅';
}
bool Split(const std::wstring& text, ZemChipList& out, const ZemSplitContext& context) {
  return ZemSplitFragment(text, out, ZemNestSplitContext(context)) && !out.empty();
}

}  // namespace

bool ZemEmitContainsAndKind(ZemChipList& list, const std::wstring& kinds, const std::wstring& value) {
  if (value.empty() || ZemStartsWithConjunction(value)) return false;
  ZemChipAddUnique(list, ZemChip{15, value, -1, -1, -2});
  ZemChipAddUnique(list, ZemChip{12, kinds, -1, -1, -2});
  return true;
}

bool ZemIsCountRangeClause(const std::wstring& text) {
  std::vector<ZemContainsTerm> terms;
  if (!ZemParseContainsValue(text, terms) || terms.size() != 2) return false;
  return !terms[0].subject.empty() && terms[0].subject == terms[1].subject && ZemIsConditionValue(terms[0].subject) &&
         terms[0].count <= terms[1].count;
}

bool ZemMatchContainsKindPhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  size_t p = 0;
  int dir = 0;
  if (!ZemFindKindSuffix(clause, &p, &dir) || dir != 1 || p == 0 || clause[p - 1] != L'的') return false;
  const std::wstring head = ZemNormalizeText(clause.substr(0, p - 1));
  std::wstring g = head.size() > 1 && head[0] == L'仅' && NumberChar(head[1])
                       ? head
                       : ZemNormalizeText(ZemStripEmphasisPrefix(head));
  ZemStripContainsQuantity(g);
  if (g.empty()) return false;
  const std::wstring kinds = ZemNormalizeText(clause.substr(p));
  std::wstring cleaned;
  if (ZemCheckContainsValue(g, cleaned, context, true)) return ZemEmitContainsAndKind(list, kinds, cleaned);
  if (ZemIsCountThreshold(g)) return ZemEmitContainsAndKind(list, kinds, g + L"的" + kinds);
  if (ZemIsCountExpression(g + L"的" + kinds)) return ZemEmitContainsAndKind(list, kinds, g + L"的" + kinds);
  if (g.size() < 2) return false;
  const ZemSplitContext nested = ZemNestSplitContext(context);
  for (size_t i = 1; i < g.size(); ++i) {
    if (!ZemMayCutAt(g, i) || (NumberChar(g[i - 1]) && NumberChar(g[i]))) continue;
    const std::wstring left = ZemNormalizeText(g.substr(0, i)), right = ZemNormalizeText(g.substr(i));
    if (left.empty() || right.empty()) continue;
    std::wstring content;
    ZemChip chip;
    if (ZemCheckContainsValue(right, content, context, true) || ZemOnlyKindPhrase(right, content) ||
        ZemBothContainValue(right, content, nested, true)) {
    } else if (ZemMatchContainsPhrase(right, chip, nested, nullptr)) {
      content = chip.value;
    } else {
      continue;
    }
    ZemChipList chips;
    const std::wstring trimmed = ZemEndsWith(left, L"的") ? ZemNormalizeText(left.substr(0, left.size() - 1)) : left;
    if (!Split(trimmed, chips, context)) {
      chips.clear();
      if (!Split(left, chips, context)) continue;
    }
    ZemNegExtChipsToContains(chips);
    if (HasDim(chips, {2, 10})) continue;
    // A refused value leaves nothing behind: the list is cut back to its
    // length on entry.
    const size_t mark = list.size();
    for (const ZemChip& c : chips) ZemChipAddUnique(list, c);
    if (ZemEmitContainsAndKind(list, kinds, content)) return true;
    list.resize(mark);
    return false;
  }
  return false;
}

bool ZemSplitBeforeCountPhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  for (size_t i = 1; i < clause.size(); ++i) {
    if (!ZemMayCutAt(clause, i) || ZemCutsInsideToken(clause, i) || ZemIsSizeUnitAt(clause, i) ||
        ZemNumberFollowsComparator(clause, i))
      continue;
    const std::wstring rest = ZemNormalizeText(clause.substr(i));
    if (rest.empty() || !(ZemIsCountedSubjectPhrase(rest) || ZemIsCountRangeClause(rest))) continue;
    const std::wstring left = ZemStripTrailingDe(ZemNormalizeText(clause.substr(0, i)));
    if (left.empty() || NumberChar(left.back())) continue;
    ZemChipList chips;
    if (!Split(left, chips, context)) continue;
    if (HasDim(chips, {10, 16})) {
      std::vector<ZemContainsTerm> terms;
      if (!ZemParseContainsValue(rest, terms) || terms.size() != 1 || terms[0].op == 0 || terms[0].subject.empty())
        continue;
      const std::wstring subject = terms[0].subject;
      int dir = 0;
      const std::string sql = ZemExtSqlOf(subject);
      if (!ZemParseKindWords(subject, &dir) && (sql.empty() || ZemExtSqlIsVacuous(subject, sql))) continue;
      for (const ZemChip& c : chips) ZemChipAddUnique(list, c);
      ZemChipAddUnique(list, ZemChip{12, subject, -1, -1, -2});
      return true;
    }
    for (const ZemChip& c : chips) ZemChipAddUnique(list, c);
    ZemChipAddUnique(list, ZemChip{15, rest, -1, -1, -2});
    return true;
  }
  return false;
}
