#include "app/plainspeech/group/group_dimension.h"

#include <algorithm>
#include <vector>

#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/group/group_value.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/options.h"

namespace {

const ZemGroupIntentPhrase kIntent[] = {
{L"内容完全相同", 0},
{L"内容完全一致", 0},
{L"内容相同", 0},
{L"内容一样", 0},
{L"内容一致", 0},
{L"完全一样", 0},
{L"完全相同", 0},
{L"完全一致", 0},
{L"一模一样", 0},
{L"内容重复", 0},
{L"重复内容", 0},
{L"重复项", 0},
{L"多个副本", 0},
{L"多份相同", 0},
{L"有几份相同", 0},
{L"重复", 0},
{L"相同", 0},
{L"同样", 0},
{L"一样", 0},
{L"一致", 0},
{L"雷同", 0},
{L"副本", 0},
{L"查重", 0},
{L"去重", 0},
{L"去除重复", 0},
{L"去重复", 0},
{L"名字相同", 1},
{L"名称相同", 1},
{L"名字一样", 1},
{L"名称一样", 1},
{L"名字重复", 1},
{L"名称重复", 1},
{L"文件名重复", 1},
{L"重名", 1},
{L"同名", 1},
{L"撞名", 1},
{L"文件名一样", 1},
{L"文件名相同", 1},
{L"文件名一致", 1},
{L"文件名冲突", 1},
{L"名称冲突", 1},
{L"名字冲突", 1},
{L"撞车", 0},
{L"撞一块", 0},
{L"同大小", 2},
{L"大小相同", 2},
{L"大小一样", 2},
{L"体积相同", 2},
{L"体积一样", 2},
{L"一样大", 2},
{L"同样大", 2},
{L"一般大", 2},
{L"最占地方", 10},
{L"占用最多", 10},
{L"最占空间", 10},
{L"占空间最多", 10},
{L"占用空间最多", 10},
{L"每个文件夹多大", 10},
{L"每个文件夹的总大小", 10},
{L"每个文件夹总大小", 10},
{L"每个文件夹的占用空间", 10},
{L"每个目录的占用空间", 10},
{L"文件夹的占用空间", 10},
{L"目录的占用空间", 10},
{L"每个文件夹的大小", 10},
{L"每个目录的总大小", 10},
{L"每个目录的大小", 10},
{L"每个文件夹的总容量", 10},
{L"每个盘符的文件总数", 12},
{L"每个盘符的文件数", 12},
{L"每个盘符多少个文件", 12},
{L"每个盘的文件总数", 12},
{L"文件夹多大", 10},
{L"文件夹有多大", 10},
{L"目录多大", 10},
{L"目录有多大", 10},
{L"哪个文件夹最大", 10},
{L"哪种文件最多", 5},
{L"什么文件最多", 5},
{L"哪类文件最多", 5}};

constexpr const wchar_t* kGrouping[] = {L"进行分组", L"分组统计", L"分组汇总", L"分类汇总", L"进行归类", L"进行分类", L"进行汇总", L"来分组", L"来归类", L"来统计", L"来汇总", L"来分", L"分成组", L"分开统计", L"为单位", L"归并统计", L"分门别类", L"分别统计", L"各自统计", L"归并", L"归拢", L"归堆", L"分组", L"归类", L"归组", L"分类", L"划分", L"汇总", L"聚合", L"统计", L"分布", L"占比", L"种类", L"看", L"最多", L"最少", L"最大", L"最小"};
constexpr const wchar_t* kNames[] = {L"文件名称", L"文件名字", L"文件的名字", L"文件档名", L"文件名", L"档名", L"名字", L"名称", L"文件夹名称", L"文件夹名字", L"文件夹名", L"目录名称", L"目录名字", L"目录名", L"子文件夹名称", L"子文件夹名字", L"子文件夹名", L"子目录名称", L"子目录名字", L"子目录名", L"文件名格式", L"名字格式", L"名称格式", L"档名格式", L"字样"};
constexpr const wchar_t* kFillers[] = {L"的", L"地", L"了", L"之", L"进行", L"来", L"一下", L"怎么", L"怎样", L"如何", L"咋"};
constexpr const wchar_t* kKindWords[] = {L"文件", L"东西", L"类型", L"项目", L"条目"};
constexpr const wchar_t* kContainsBefore[] = {L"带有", L"含有", L"装有", L"包含", L"带", L"含"};
constexpr const wchar_t* kConnectors[] = {L"包含", L"含有", L"带有", L"装有", L"是", L"叫",
                                          L"为",   L"有",   L"带",   L"含",   L"跟", L"和"};
constexpr const wchar_t* kSameness[] = {L"一样", L"相同", L"一致", L"冲突"};
constexpr const wchar_t* kLeads[] = {L"按照", L"依照", L"基于", L"围绕", L"对于", L"根据", L"哪种", L"哪类",
                                     L"什么样", L"什么", L"哪个", L"哪些", L"啥样", L"啥",  L"将",   L"把",
                                     L"给",   L"对",   L"拿",   L"用",   L"以",   L"按"};
constexpr const wchar_t* kNeedLead[] = {L"最多", L"最少", L"最大", L"最小", L"看"};
constexpr const wchar_t* kSortRefused[] = {L"种类", L"分布", L"占比", L"看"};
constexpr const wchar_t* kTypeListLeads[] = {
    L"统计一下", L"统计下", L"统计", L"汇总一下", L"汇总", L"所有的", L"全部的", L"所有", L"全部", L"各种", L"各个", L"每种",
    L"都有哪些", L"有哪些", L"都有什么", L"有什么", L"都有啥", L"有啥", L"哪些", L"哪种", L"什么", L"哪个", L"啥"};
constexpr const wchar_t* kTypeListTails[] = {L"都有哪些", L"有哪些", L"都有什么", L"有什么", L"都有啥",
                                             L"有啥",     L"清单",   L"列表",     L"一览"};
struct Subject {
  const wchar_t* word;
  int32_t row;
};
constexpr Subject kKindSubjects[] = {{L"文件类型", 5}, {L"扩展名", 4}, {L"后缀", 4}, {L"格式", 4}, {L"类型", 5}};
constexpr const wchar_t* kHowManyKinds[] = {L"有多少种", L"有哪几种", L"有多少个", L"有多少",
                                            L"多少种",   L"有几种",   L"哪几种",   L"几种"};
struct Spread {
  const wchar_t* phrase;
  bool sameFile;
};
constexpr Spread kSpreads[] = {{L"分散在几个", false},    {L"分布在几个", false},    {L"都在哪几个", false},
                               {L"都在哪些", false},      {L"在哪些", false},        {L"同一个文件在几个", true},
                               {L"同一份文件在几个", true}};
constexpr const wchar_t* kPlaces[] = {L"目录", L"文件夹", L"位置", L"地方"};
constexpr const wchar_t* kUsageVerbs[] = {L"打开", L"播放", L"运行", L"访问", L"点击", L"看过"};
constexpr const wchar_t* kDuplicateWords[] = {L"出现", L"重复", L"唯一", L"相同", L"一样", L"同样",
                                              L"孤本", L"独一份", L"只有一份", L"仅有一份", L"孤品"};
constexpr const wchar_t* kFolderContentWords[] = {L"文件夹", L"目录", L"里面", L"包含", L"装有", L"存有", L"子项"};
constexpr const wchar_t* kBareGrouping[] = {
    L"进行分组", L"来分组", L"分成组", L"怎么分组", L"分组统计", L"分分组", L"分个组", L"分下组",
    L"分一下组", L"分次组", L"归归类", L"归个类", L"分分类", L"分一下类", L"分个类", L"归类",
    L"归组",     L"分门别类", L"划分", L"聚合",     L"归并",     L"分类",   L"分组"};
constexpr const wchar_t* kNotBefore[] = {L"带有", L"含有", L"装有", L"包含", L"包括", L"叫做", L"叫", L"是", L"为",
                                         L"带",   L"含",   L"有",   L"没",   L"无",   L"个",   L"些", L"次", L"两"};
constexpr const wchar_t* kHowWords[] = {L"怎么", L"怎样", L"咋", L"如何", L"该"};
constexpr const wchar_t* kBareLeads[] = {L"看着", L"随便", L"胡乱", L"统一", L"一并", L"一起",
                                         L"先",   L"都",   L"想",   L"要",   L"默认"};
constexpr const wchar_t* kSearchVerbs[] = {L"搜索", L"搜", L"查找", L"查查", L"查", L"找找", L"找", L"看看", L"看", L"打开"};
constexpr const wchar_t* kAcceptTails[] = {L"一下儿", L"一下", L"一把", L"一番", L"一遍", L"一轮", L"起来", L"开来",
                                           L"看看",   L"统计", L"整理", L"归置", L"吧",   L"呗",   L"吗",   L"呢",
                                           L"哦",     L"呀",   L"啊",   L"嘛",   L"哈",   L"噢",   L"了"};
constexpr const wchar_t* kWholeTails[] = {L"后", L"之后", L"以后", L"不", L"行不行", L"支持不", L"可不可以", L"好不好", L"可以吗"};
constexpr const wchar_t* kSkipTails[] = {L"地", L"后", L"之后", L"以后"};

bool Any(ZemWordList words, const std::wstring& s) { return ZemFirstSubstring(words, s) >= 0; }

struct Candidate {
  int32_t priority;
  size_t pos, len;
  int32_t row;
  std::wstring word;  // the grouping word
  std::wstring rest;
  const wchar_t* unit;
};

bool GroupingWordFits(const std::wstring& gw, int32_t priority, const std::wstring& clause) {
  if (ZemFirstEqual(kNeedLead, gw, false) >= 0 && priority != 3) return false;
  if (ZemFirstEqual(kSortRefused, gw, false) >= 0) {
    if (ZemContains(clause, L"排") || ZemContains(clause, L"序")) return false;
    if (ZemContains(clause, L"从") && ZemContains(clause, L"到")) return false;
  }
  return true;
}

bool SynonymPhase(const std::wstring& clause, ZemGroupPhraseMatch& match) {
  if (!Any(kGrouping, clause)) return false;
  const std::wstring lowered = ZemLowerAscii(clause);
  std::vector<Candidate> candidates;
  for (const ZemGroupDimSynonym& syn : kZemGroupDimSynonyms) {
    const std::wstring word = ZemLowerAscii(syn.word);
    const size_t pos = lowered.find(word);
    if (pos == std::wstring::npos) continue;
    const int32_t priority = ZemFirstSuffix(kLeads, clause.substr(0, pos), false, false) >= 0 ? 3 : 2;
    const std::wstring rest = clause.substr(pos + word.size());
    const std::wstring restNoFillers = ZemStripLeadingFillers(rest);
    for (const wchar_t* gw : kGrouping) {
      if (!ZemStartsAfterKindWords(rest, gw) && !ZemStartsAfterKindWords(restNoFillers, gw)) continue;
      if (!GroupingWordFits(gw, priority, clause)) continue;
      candidates.push_back({priority, pos, word.size(), syn.row, gw, rest, syn.unit});
      break;
    }
  }
  std::vector<bool> dropped(candidates.size(), false);
  for (size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    for (size_t j = 0; j < candidates.size(); ++j) {
      if (i == j) continue;
      const Candidate& o = candidates[j];
      if (o.pos <= c.pos && o.pos + o.len >= c.pos + c.len && (o.len > c.len || o.pos < c.pos)) dropped[i] = true;
    }
  }
  const Candidate* best = nullptr;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (dropped[i]) continue;
    const Candidate& c = candidates[i];
    if (!best || c.priority > best->priority ||
        (c.priority == best->priority && (c.pos < best->pos || (c.pos == best->pos && c.len > best->len))))
      best = &c;
  }
  if (!best) return false;
  match.row = best->row;
  if (best->row == 7 && (best->word == L"分布" || best->word == L"占比")) match.row = 14;
  match.unit = best->unit ? best->unit : L"";
  const std::wstring synonym = clause.substr(best->pos, best->len);
  match.phrase = synonym;
  if (ZemStartsWith(N(best->rest), best->word.c_str()) && ZemContains(clause, (synonym + best->word).c_str()))
    match.phrase = synonym + best->word;
  if (match.orderKind == -1 && best->word == L"最少") {
    match.orderKind = 0;
    match.ascending = true;
  }
  return true;
}

bool TypeListPhase(const std::wstring& clause, ZemGroupPhraseMatch& match) {
  std::wstring t = N(clause);
  bool removed = false;
  for (int pass = 0; pass < 6; ++pass) {
    const int lead = ZemFirstPrefix(kTypeListLeads, t, false, true);
    if (lead >= 0) {
      t = N(t.substr(ZemLen(kTypeListLeads[lead])));
      removed = true;
      continue;
    }
    const int tail = ZemFirstSuffix(kTypeListTails, t, false, true);
    if (tail >= 0) {
      t = N(t.substr(0, t.size() - ZemLen(kTypeListTails[tail])));
      removed = true;
      continue;
    }
    const std::wstring r = N(ZemStripSentenceTail(ZemStripRequestPrefix(t)));
    if (r == t || r.empty()) break;
    t = r;
    removed = true;
  }
  if (!removed || t.empty()) return false;
  for (const ZemGroupDimSynonym& syn : kZemGroupDimSynonyms) {
    if (syn.row != 4 && syn.row != 5) continue;
    if (!ZemEquals(t, syn.word, true)) continue;
    match.row = syn.row;
    match.phrase = clause;
    return true;
  }
  return false;
}

bool HowManyKindsPhase(const std::wstring& clause, ZemGroupPhraseMatch& match) {
  for (const Subject& s : kKindSubjects) {
    const size_t n = ZemLen(s.word);
    for (size_t p = clause.find(s.word); p != std::wstring::npos; p = clause.find(s.word, p + 1)) {
      for (const wchar_t* phrase : kHowManyKinds) {
        const size_t m = ZemLen(phrase);
        size_t start = 0, end = 0;
        if (m <= p && ZemMatchAt(clause, p - m, phrase)) {
          start = p - m;
          end = p + n;
        } else if (ZemMatchAt(clause, p + n, phrase)) {
          start = p;
          end = p + n + m;
        } else {
          continue;
        }
        if (ZemMatchAt(clause, end, L"的文件") || ZemMatchAt(clause, end, L"的文档")) end += 3;
        match.row = s.row;
        match.phrase = clause.substr(start, end - start);
        return true;
      }
    }
  }
  return false;
}

bool SpreadPhase(const std::wstring& clause, ZemGroupPhraseMatch& match) {
  for (const Spread& s : kSpreads) {
    const size_t n = ZemLen(s.phrase);
    for (size_t p = clause.find(s.phrase); p != std::wstring::npos; p = clause.find(s.phrase, p + 1)) {
      const int place = ZemFirstAt(kPlaces, clause, p + n, false);
      if (place < 0) continue;
      size_t end = p + n + ZemLen(kPlaces[place]);
      if (ZemMatchAt(clause, end, L"里面") || ZemMatchAt(clause, end, L"里头"))
        end += 2;
      else if (end < clause.size() && (clause[end] == L'里' || clause[end] == L'中' || clause[end] == L'内'))
        end += 1;
      match.row = s.sameFile ? 0 : 10;
      match.phrase = clause.substr(p, end - p);
      return true;
    }
  }
  return false;
}

bool DuplicateCountPhase(const std::wstring& clause, ZemGroupPhraseMatch& match) {
  if (Any(kUsageVerbs, clause)) return false;
  std::wstring copy = clause;
  int32_t kind = 0;
  bool asc = false;
  ZemExtractGroupOrder(copy, kind, asc);
  ZemGroupPhraseMatch fresh;
  ZemExtractGroupModifiers(copy, fresh);
  if (fresh.thresholdCount.empty()) return false;
  if (!Any(kDuplicateWords, clause) && !fresh.countsCopies) return false;
  if (Any(kFolderContentWords, clause)) return false;
  match.row = 0;
  match.thresholdOp = fresh.thresholdOp;
  match.thresholdCount = fresh.thresholdCount;
  match.topN = fresh.topN;
  match.phrase.clear();
  return true;
}

}  // namespace

const std::span<const ZemGroupIntentPhrase> kZemGroupIntentPhrases(kIntent);
const ZemWordList kZemGroupingWords = kGrouping;
const ZemWordList kZemNameWords = kNames;
const ZemWordList kZemDimensionLeadWords = kLeads;
const ZemWordList kZemBareGroupingWords = kBareGrouping;

std::wstring ZemStripLeadingFillers(const std::wstring& text) {
  std::wstring t = N(text);
  for (;;) {
    const int f = ZemFirstPrefix(kFillers, t, false, false);
    if (f < 0) return t;
    t = N(t.substr(ZemLen(kFillers[f])));
  }
}

bool ZemStartsAfterKindWords(const std::wstring& text, const std::wstring& phrase) {
  std::wstring t = text;
  for (int pass = 0; pass < 4; ++pass) {
    t = N(t);
    if (ZemStartsWith(t, phrase.c_str())) return true;
    const int k = ZemFirstPrefix(kKindWords, t, false, false);
    if (k < 0) return false;
    t = ZemStripLeadingFillers(t.substr(ZemLen(kKindWords[k])));
  }
  return false;
}

int32_t ZemMatchGroupIntentPhrase(const std::wstring& clause, std::wstring* matched) {
  const ZemGroupIntentPhrase* best = nullptr;
  size_t bestPos = 0, bestLen = 0;
  for (const ZemGroupIntentPhrase& p : kIntent) {
    const size_t n = ZemLen(p.phrase);
    if (n <= bestLen) continue;
    const size_t pos = ZemFind(clause, p.phrase);
    if (pos == std::wstring::npos) continue;
    best = &p;
    bestPos = pos;
    bestLen = n;
  }
  if (!best) return -1;
  if (ZemFirstSuffix(kContainsBefore, clause.substr(0, bestPos), false, false) >= 0) return -1;
  const std::wstring phrase = best->phrase;
  for (const wchar_t* name : kNames) {
    const size_t n = ZemLen(name);
    for (size_t p = ZemFind(clause, name); p != std::wstring::npos; p = ZemFind(clause, name, p + 1)) {
      std::wstring after = ZemStripLeadingFillers(clause.substr(p + n));
      bool connector = false;
      for (int c = ZemFirstPrefix(kConnectors, after, false, false); c >= 0;
           c = ZemFirstPrefix(kConnectors, after, false, false)) {
        after = N(after.substr(ZemLen(kConnectors[c])));
        connector = true;
      }
      if (!ZemStartsWith(after, phrase.c_str())) continue;
      const bool same = Any(kSameness, phrase);
      if (!same || connector) return -1;
    }
  }
  const std::wstring after = ZemStripLeadingFillers(clause.substr(bestPos + bestLen));
  if (!after.empty() && ZemStartsWithShapeKey(after)) return -1;
  if (matched) *matched = phrase;
  return best->row;
}

bool ZemMatchGroupDimension(const std::wstring& clause, ZemGroupPhraseMatch& match) {
  std::wstring phrase;
  const int32_t row = ZemMatchGroupIntentPhrase(clause, &phrase);
  if (row >= 0) {
    match.row = row;
    match.phrase = phrase;
    return true;
  }
  return SynonymPhase(clause, match) || TypeListPhase(clause, match) || HowManyKindsPhase(clause, match) ||
         SpreadPhase(clause, match) || DuplicateCountPhase(clause, match);
}

bool ZemMatchBareGroupWord(const std::wstring& clause, const ZemSplitContext& context, ZemGroupPhraseMatch& match) {
  for (const wchar_t* word : kBareGrouping) {
    const size_t n = ZemLen(word);
    for (size_t p = clause.find(word); p != std::wstring::npos; p = clause.find(word, p + 1)) {
      const std::wstring rawBefore = clause.substr(0, p);
      if (ZemFirstSuffix(kNotBefore, rawBefore, false, false) >= 0 || ZemFirstSuffix(kNames, rawBefore, false, false) >= 0)
        continue;
      const std::wstring before = N(rawBefore);
      const bool free = before.empty() || Any(kHowWords, before) || ZemFirstEqual(kBareLeads, before, false) >= 0;
      if (!free) {
        bool searched = false;
        for (const wchar_t* verb : kSearchVerbs) {
          const size_t v = rawBefore.find(verb);
          if (v != std::wstring::npos && v + ZemLen(verb) + 2 >= p) searched = true;
        }
        if (searched) continue;
      }
      std::wstring after = N(clause.substr(p + n));
      bool accept = false;
      for (int pass = 0; pass < 3 && !accept; ++pass) {
        if (after.empty() || ZemFirstPrefix(kAcceptTails, after, false, false) >= 0 ||
            (pass > 0 && ZemStartsWith(after, L"按")) || ZemFirstEqual(kWholeTails, after, false) >= 0) {
          accept = true;
          break;
        }
        const int skip = ZemFirstPrefix(kSkipTails, after, false, true);
        if (skip < 0) break;
        after = N(after.substr(ZemLen(kSkipTails[skip])));
      }
      if (!accept) continue;
      const ZemSplitOptions* o = context.options;
      if (!o || o->modificationTimesIndexed) match.row = 15;
      else if (o->creationTimesIndexed) match.row = 16;
      else if (o->accessTimesIndexed) match.row = 17;
      else match.row = 10;
      match.unit = match.row == 10 ? L"" : L"天";
      match.phrase = word;
      return true;
    }
  }
  return false;
}
