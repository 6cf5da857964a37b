/*
 * Turns a clause that asks for a grouping into chips. The recogniser first cuts out a group order
 * and a sort phrase, then looks for the dimension, then removes modifiers and the phrase that
 * named the grouping. Whatever is left goes through ZemGroupResidueChips, which drops noise words
 * and hands the remainder to the general splitter. The clause is claimed only if that remainder is
 * understood too; otherwise the chip list stays as it was. All findings gather in one
 * ZemGroupPhraseMatch, from which the value of the group chip is written.
 */
#include "app/plainspeech/group/group_phrase.h"

#include "app/plainspeech/group/filler.h"
#include "app/plainspeech/group/group_dimension.h"
#include "app/plainspeech/group/group_value.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/options.h"
#include "app/plainspeech/split/recognisers.h"

namespace {

// Words are removed in list order, so a longer word must stand before a shorter one inside it when
// the shorter would leave a fragment: 有没有 comes before 有, or 没 would survive.
constexpr const wchar_t* kNoise[] = {L"每个文件夹", L"哪个文件夹", L"每个目录", L"哪个目录", L"哪些", L"每个", L"每一", L"所有", L"全部", L"最占地方", L"占用最多", L"占地方", L"占空间", L"多大", L"多少", L"大小", L"地方", L"空间", L"进行分组", L"来分组", L"分类汇总", L"分组", L"归类", L"汇总", L"进行", L"分组统计", L"分组汇总", L"进行分类", L"进行归类", L"进行汇总", L"来归类", L"来统计", L"来汇总", L"分开统计", L"分成组", L"归并统计", L"分门别类", L"分别统计", L"各自统计", L"为单位", L"归组", L"归并", L"划分", L"聚合", L"分布", L"占比", L"种类", L"看", L"可以", L"必须", L"需要", L"按照", L"根据", L"依照", L"用", L"以", L"来", L"这个", L"那个", L"这些", L"那些", L"这样", L"那样", L"这台", L"那台", L"哪几个", L"哪一个", L"哪个", L"哪里", L"哪儿", L"哪种", L"哪类", L"什么样", L"什么", L"啥", L"最大", L"最小", L"有没有", L"有没", L"有无", L"是否", L"是不是", L"怎么", L"怎样", L"如何", L"咋", L"份数", L"组数", L"哪种", L"哪类", L"什么样", L"什么", L"啥", L"单单", L"光是", L"只", L"仅", L"最多", L"最少", L"最大", L"最小", L"清单", L"列表", L"取", L"要", L"给我", L"列出来", L"找出来", L"排出来", L"出来", L"可以吗", L"行不行", L"好不好", L"能不能", L"可不可以", L"每种", L"各个", L"各样", L"每样", L"各自", L"分别", L"\"", L"“", L"”", L"'", L"‘", L"’", L"「", L"」", L"『", L"』", L"文件夹", L"目录", L"里面", L"的", L"是", L"为", L"有", L"个", L"统计", L"按", L"帮我", L"找一下", L"找找", L"找出", L"找到", L"看看", L"列出成表", L"列出", L"一下", L"找", L"排出", L"排", L"给我", L"出现", L"存在", L"剩下", L"扩展名", L"后缀", L"格式", L"类型", L"分类", L"内容", L"完全", L"相同", L"一样", L"重复", L"重名", L"同名", L"文件", L"东西"};
constexpr const wchar_t* kResidueTails[] = {L"一下儿", L"一下子", L"一下", L"一把", L"一遍", L"一轮", L"一番"};
constexpr wchar_t kResiduePunctuation[] = L"，,、。；;";
constexpr const wchar_t* kResidueHeads[] = {L"地", L"而"};
// These count as nothing only when they are the entire remainder; inside a longer text they are
// left for the splitter.
constexpr const wchar_t* kResidueFillers[] = {
    L"先",   L"该",   L"应该", L"默认",   L"看着",   L"随便", L"胡乱",   L"统一",   L"一并",     L"一起",
    L"归置", L"整理", L"不知道", L"不懂", L"不会",   L"怎么办", L"怎么弄", L"支持", L"支持不", L"支持吗",
    L"支持一下", L"后", L"之后", L"以后", L"你",     L"您",   L"大家",   L"地",     L"了"};

// Control characters stand in for the two folder words while noise is removed. 每个文件夹 then no
// longer matches as one noise phrase: only 每个 goes, and the folder word comes back afterwards.
constexpr wchar_t kFolderMark = L'\x0001';
constexpr wchar_t kDirMark = L'\x0002';

// The search goes on after the inserted text, so a replacement is not scanned again. The text to
// replace must not be empty, since an empty one is found at every place and the loop would not
// end.
void ReplaceAll(std::wstring& s, const std::wstring& from, const std::wstring& to) {
  for (size_t p = s.find(from); p != std::wstring::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

// Every occurrence of `word`, going on from the place of each removal; 所有
// and 全部 stay before 盘.
void RemoveNoise(std::wstring& s, const std::wstring& word) {
  // In 所有盘 and 全部盘 the word says which drives are meant, so it is part of the request and not
  // noise.
  const bool keepBeforeDrive = word == L"所有" || word == L"全部";
  size_t p = s.find(word);
  while (p != std::wstring::npos) {
    if (keepBeforeDrive && p + word.size() < s.size() && s[p + word.size()] == L'盘') {
      p = s.find(word, p + word.size());
      continue;
    }
    s.erase(p, word.size());
    p = s.find(word, p);
  }
}

}  // namespace

const ZemWordList kZemGroupNoiseWords = kNoise;
const ZemWordList kZemResidueTails = kResidueTails;
const ZemWordList kZemResidueFillerTexts = kResidueFillers;

// Writes the dimension, then threshold, limit and order, separated by commas: row 4 with >= 3, a
// limit of 10 and kind 1 descending gives 扩展名,至少3份,前10组,按总大小. A row outside the table gives an
// empty value.
std::wstring ZemGroupChipValue(const ZemGroupPhraseMatch& match) {
  if (match.row < 0 || size_t(match.row) >= kZemGroupDims.size()) return std::wstring();
  std::wstring value = kZemGroupDims[match.row].name;
  // A unit is written for date rows only, because ZemGroupValueToSql refuses one on other rows; a
  // date row without a unit groups by day.
  if (kZemGroupDims[match.row].dateColumn) value += L"=" + (match.unit.empty() ? std::wstring(L"天") : match.unit);
  const std::wstring threshold = ZemGroupThresholdText(match.thresholdOp, match.thresholdCount);
  if (!threshold.empty()) value += L"," + threshold;
  if (!match.topN.empty()) value += L",前" + match.topN + L"组";
  if (match.orderKind >= 0) value += L"," + ZemGroupOrderText(match.orderKind, match.ascending);
  return value;
}

bool ZemGroupResidueChips(const std::wstring& rest, bool protectFolderWords, const ZemSplitContext& context,
                          ZemChipList& chips, int32_t mode) {
  std::wstring t = rest;
  // Folder protection matters only while noise is dropped, so in mode 0 the flag has no effect.
  if (mode > 1) {
    if (protectFolderWords) {
      // A rest that already holds a mark character cannot be protected
      // without turning that character into a folder word.
      if (t.find(kFolderMark) != std::wstring::npos || t.find(kDirMark) != std::wstring::npos) return false;
      ReplaceAll(t, L"文件夹", std::wstring(1, kFolderMark));
      ReplaceAll(t, L"目录", std::wstring(1, kDirMark));
    }
    for (const wchar_t* w : kNoise) {
      const std::wstring word = w;
      if (protectFolderWords && (word == L"文件夹" || word == L"目录")) continue;
      RemoveNoise(t, word);
    }
    for (const wchar_t* w : kZemDimensionLeadWords) RemoveNoise(t, w);
    if (protectFolderWords) {
      ReplaceAll(t, std::wstring(1, kFolderMark), L"文件夹");
      ReplaceAll(t, std::wstring(1, kDirMark), L"目录");
    }
  }
  t = N(t);
  // Tails can be stacked, so they are taken off until none fits.
  for (int tail = ZemFirstSuffix(kResidueTails, t, false, false); tail >= 0;
       tail = ZemFirstSuffix(kResidueTails, t, false, false))
    t = N(t.substr(0, t.size() - ZemLen(kResidueTails[tail])));
  ZemTrimTrailingParticles(t);
  while (!t.empty() && std::wstring_view(kResiduePunctuation).find(t[0]) != std::wstring_view::npos) t = N(t.substr(1));
  for (int head = ZemFirstPrefix(kResidueHeads, t, false, false); head >= 0;
       head = ZemFirstPrefix(kResidueHeads, t, false, false))
    t = N(t.substr(ZemLen(kResidueHeads[head])));
  chips.clear();
  // True with no chips means that nothing more was asked, which differs from false, where text
  // remains that could not be read.
  if (t.empty() || ZemFirstEqual(kResidueFillers, t, false) >= 0) return true;
  const ZemSplitContext deeper = ZemNestSplitContext(context);
  if (ZemSplitFragment(t, chips, deeper)) return true;
  std::wstring cleaned = t;
  // The guard bounds the loop even if a step keeps reporting progress.
  for (int guard = 0; guard < 1000 && ZemStripFillerStep(cleaned); ++guard) {
  }
  // The failed split may have left chips behind. If no filler came off, a second try would only
  // repeat the failure.
  chips.clear();
  if (cleaned == t) return false;
  if (cleaned.empty()) return true;
  return ZemSplitFragment(cleaned, chips, deeper);
}

// Without a probe the answer is false. Slashes become backslashes before the lookup, and a text
// with wildcards is not treated as a path.
bool ZemIsProbedPathClause(const std::wstring& clause, const ZemSplitContext& context) {
  if (!context.options || !context.options->probe) return false;
  std::wstring path = ZemCleanPathClause(clause);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  if (path.find(L'*') != std::wstring::npos || path.find(L'?') != std::wstring::npos) return false;
  size_t known = 0;
  bool whole = false;
  return ZemFindKnownPrefix(path, context, &known, &whole);
}

bool ZemRecognizeGroupPhrase(const std::wstring& rawClause, ZemChipList& list, const ZemSplitContext& context) {
  const std::wstring clause = N(rawClause);
  // This check comes first so that a known path whose folder names contain grouping words is not
  // read as a request to group.
  if (ZemIsProbedPathClause(clause, context)) return false;
  ZemGroupPhraseMatch match;
  std::wstring copy = clause;
  // The order goes before the dimension is sought, because 按总大小 would leave the dimension word 大小
  // in the clause. The sort phrase sees only what the group order did not take.
  ZemExtractGroupOrder(copy, match.orderKind, match.ascending);
  ZemChip sort{0, std::wstring(), -1, -1, -2};
  const bool hasSort = ZemExtractTrailingSortPhrase(copy, sort);
  // A bare grouping word is accepted only at depth 0, and only when no dimension was found.
  if (!ZemMatchGroupDimension(copy, match) && !(context.depth == 0 && ZemMatchBareGroupWord(copy, context, match)))
    return false;
  std::wstring rest = copy;
  ZemExtractGroupModifiers(rest, match);
  if (!match.phrase.empty()) ZemEraseAll(rest, match.phrase.c_str());

  // One way to read the remainder: whether folder words are kept, and the mode passed to
  // ZemGroupResidueChips.
  struct Attempt {
    bool protect;
    int32_t mode;
  };
  static constexpr Attempt kAttempts[] = {{false, 2}, {true, 2}, {true, 0}};
  bool found = false;
  ZemChipList taken;
  for (const Attempt& a : kAttempts) {
    ZemChipList chips;
    if (!ZemGroupResidueChips(rest, a.protect, context, chips, a.mode)) continue;
    // The reading with the fewest chips wins and a tie keeps the earlier attempt. An empty result
    // cannot be beaten, so the search stops there.
    if (!found || chips.size() < taken.size()) taken = std::move(chips);
    found = true;
    if (taken.empty()) break;
  }
  // Nothing has been added to the list up to here, so a refusal leaves it unchanged.
  if (!found) return false;
  for (const ZemChip& c : taken) ZemChipAddUnique(list, c);
  if (hasSort) ZemChipAddUnique(list, sort);
  ZemChipAddUnique(list, ZemChip{17, ZemGroupChipValue(match), -1, -1, -2});
  return true;
}
