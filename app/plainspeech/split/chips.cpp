/*
 * Rewrites the wording of a clause so that the recognisers can read it, and keeps the list of
 * proposed chips free of duplicates. The three rewriters work on copies and touch no shared state;
 * what they do is set by the constant tables, where the order of entries matters.
 * ZemStripFillerParticles also serves ZemChipAddUnique, which cleans contains and statistics
 * values before comparing them, so two wordings of one condition can meet as one chip.
 */
#include "app/plainspeech/split/chips.h"

#include <algorithm>
#include <cwchar>

#include "app/plainspeech/phrases.h"
#include "app/plainspeech/text.h"

namespace {

struct EdgePair {
  const wchar_t* word;
  const wchar_t* replacement;
};
// A longer word must stand before the shorter one inside it: with 前面 ahead of 最前面, the text 最前面
// would become 最开头.
const EdgePair kEdgePairs[] = {
    {L"最前面", L"开头"}, {L"前面", L"开头"}, {L"前边", L"开头"}, {L"前头", L"开头"}, {L"前部", L"开头"},
    {L"前端", L"开头"},   {L"最后面", L"结尾"}, {L"最后", L"结尾"}, {L"后面", L"结尾"}, {L"后边", L"结尾"},
    {L"后头", L"结尾"},   {L"后部", L"结尾"}, {L"后端", L"结尾"}, {L"末尾", L"结尾"}, {L"尾部", L"结尾"},
    {L"尾巴", L"结尾"},   {L"末端", L"结尾"}};
// An edge word followed by one of these is a count or an ordinal, as in 最后3天, and keeps its
// wording.
const wchar_t kKeep[] = L"0123456789一二两三四五六七八九十百千第这那每几个";
const wchar_t* const kEdgeWords[] = {L"开头", L"开始", L"打头", L"起始", L"结尾", L"结束", L"收尾", L"末尾"};
const wchar_t* const kEdgeNegations[] = {L"不包含", L"不含有", L"不带有", L"不含", L"没有", L"不是", L"非"};
// First tail that ends the text wins; longer tails stand before their ends.
const wchar_t* const kRequestTails[] = {
    L"给我调出来", L"给我翻出来", L"给我整出来", L"给我理出来", L"给我挑出来", L"给我捞出来", L"给我拎出来", L"给我拽出来", L"给我抠出来", L"给我拾掇出来",
    L"给我拣出来", L"给我找出来", L"给我拿出来", L"给我弄出来", L"给我列出来", L"给我显示出来", L"发给我", L"都找出来", L"找出来", L"都翻出来", L"翻出来",
    L"都挑出来", L"挑出来", L"都拿出来", L"拿出来", L"都弄出来", L"弄出来", L"都调出来", L"调出来", L"调出", L"都归置出来", L"归置出来", L"都拽出来",
    L"拽出来", L"都拎出来", L"拎出来", L"都拣出来", L"拣出来", L"都拾掇出来", L"拾掇出来", L"给我看看", L"给我瞧瞧", L"先给我", L"谁帮我", L"谁给我",
    L"都看看", L"都瞧瞧", L"都翻翻", L"都找找", L"都查查", L"帮我", L"劳驾", L"拜托", L"看看", L"瞅瞅", L"瞧瞧", L"翻翻", L"找找", L"查查",
    L"一遍", L"一趟", L"找一下", L"查一下", L"搜一下", L"看一下", L"瞧一下", L"瞅一下", L"翻一下", L"整一下", L"理一下", L"捞一下", L"调一下",
    L"筛一下", L"列一下", L"整理一下", L"收拾一下", L"显示一下", L"排除一下", L"去掉一下", L"汇总一下", L"找下", L"查下", L"搜下", L"看下", L"瞧下",
    L"瞅下", L"翻下", L"整下", L"理下", L"捞下", L"调下", L"筛下", L"一下儿", L"一下", L"都列出来", L"列出来", L"都显示出来", L"显示出来", L"给我",
    L"都理出来", L"理出来", L"都整出来", L"整出来", L"都收拾出来", L"收拾出来", L"都捞出来", L"捞出来", L"都拎出来", L"拎出来", L"都拽出来", L"拽出来",
    L"都抠出来", L"抠出来", L"都拾掇出来", L"拾掇出来", L"都拣出来", L"拣出来", L"还能找到不", L"还能找到吗", L"还能搜到不", L"还能搜到吗", L"还能找到么",
    L"找得到不", L"找得到吗", L"搜得到不", L"还在不在", L"还在吗", L"还有吗", L"有没有", L"放在哪个文件夹", L"放在哪个目录", L"放在哪个盘", L"放在哪里",
    L"放在哪儿", L"放在哪", L"保存在哪个文件夹", L"保存在哪个目录", L"保存在哪里", L"保存在哪儿", L"保存在哪", L"存在哪个文件夹", L"存在哪个目录", L"存在哪里",
    L"存在哪儿", L"存在哪", L"在哪个文件夹", L"在哪个目录", L"在哪个盘", L"在哪个位置", L"在什么位置", L"放哪里了", L"放哪儿了", L"放哪了", L"放哪里",
    L"放哪儿", L"放哪", L"存哪里了", L"存哪儿了", L"存哪了", L"存哪里", L"存哪儿", L"存哪", L"搁哪里了", L"搁哪儿了", L"搁哪了", L"搁哪儿", L"搁哪",
    L"去哪儿了", L"去哪里了", L"上哪儿了", L"上哪去了", L"在哪里呢", L"在哪儿呢", L"在哪呢", L"到哪去了", L"哪去了", L"哪儿去了", L"哪里去了", L"在哪里",
    L"在哪儿", L"在哪",
};
const wchar_t kRepeatParticles[] = L"都也还又全就再";

}  // namespace

const std::span<const wchar_t* const> kZemRequestTails(kRequestTails);
const wchar_t kZemChipFillerChars[] = L"了我呢吧哦哈啦嘛呗哟咯嘞么呀啊看谢托烦排统计多少些哪什便底顶来出趟遍次序先后里面可不行成好";

std::wstring ZemNormalizeEdgeWords(const std::wstring& text) {
  std::wstring s = text;
  for (const EdgePair& p : kEdgePairs) {
    size_t n = ZemLen(p.word), m = ZemLen(p.replacement), pos = 0;
    while ((pos = s.find(p.word, pos, n)) != std::wstring::npos) {
      wchar_t after = pos + n < s.size() ? s[pos + n] : 0;
      // The test for zero comes first because wcschr also finds the terminator, so an edge word at
      // the end of the text would otherwise count as kept.
      if (after && std::wcschr(kKeep, after)) {
        pos += n;
        continue;
      }
      s.replace(pos, n, p.replacement);
      pos += m;
    }
  }
  return s;
}

// Turns 开头不是IMG into 不是IMG开头: the negation and its object move in front of the edge word, and what
// stood before the edge word stays first. When nothing applies, the text comes back exactly as
// given, not normalised.
std::wstring ZemMoveEdgeNegation(const std::wstring& text) {
  std::wstring a = ZemNormalizeText(text);
  for (const wchar_t* p : kEdgeWords) {
    size_t c = a.find(p);
    if (c == std::wstring::npos) continue;
    std::wstring rest = ZemNormalizeText(a.substr(c + ZemLen(p)));
    for (const wchar_t* neg : kEdgeNegations) {
      size_t n = ZemLen(neg);
      if (rest.size() <= n || !ZemStartsWith(rest, neg)) continue;
      std::wstring tail = ZemNormalizeText(rest.substr(n));
      if (!tail.empty()) return a.substr(0, c) + neg + tail + p;
    }
  }
  return text;
}

// Repeats until a round changes nothing, taking at most one request tail a round: 合同帮我找一下 loses
// 找一下, then 帮我, and ends as 合同. A text that is nothing but a tail is kept.
std::wstring ZemStripFillerParticles(const std::wstring& text) {
  std::wstring s = ZemNormalizeText(text);
  for (;;) {
    std::wstring before = s;
    s = ZemStripSentenceTail(s);
    for (const wchar_t* tail : kRequestTails) {
      size_t n = ZemLen(tail);
      if (s.size() <= n || !ZemEndsWith(s, tail)) continue;
      std::wstring t = ZemNormalizeText(s.substr(0, s.size() - n));
      if (t.empty()) continue;
      s = t;
      if (s.size() >= 2) {
        // Cutting 找出来 from 照片全找出来 leaves a stray 全; one such particle goes with the tail, unless
        // nothing would remain.
        for (const wchar_t* g = kRepeatParticles; *g; ++g) {
          if (s.back() != *g) continue;
          std::wstring t2 = ZemNormalizeText(s.substr(0, s.size() - 1));
          if (!t2.empty()) {
            s = t2;
            break;
          }
        }
      }
      break;
    }
    if (s == before) return s;
  }
}

void ZemChipAddUnique(ZemChipList& list, const ZemChip& chip) {
  ZemChip c = chip;
  // The character search is a cheap test before the stripping loop. A value with none of these
  // characters is stored as it came, even if it ends in a listed tail.
  if ((c.dim == 15 || c.dim == 16) && c.value.find_first_of(kZemChipFillerChars) != std::wstring::npos) {
    std::wstring stripped = ZemStripFillerParticles(c.value);
    if (!stripped.empty()) c.value = stripped;
  }
  for (ZemChip& existing : list) {
    if (existing.dim == c.dim && existing.mode == c.mode && existing.target == c.target && existing.value == c.value) {
      // statSort is not part of the comparison, so a repeated statistics chip brings its direction
      // to the one already listed: -2 followed by 0 leaves one chip with 0.
      if (c.dim == 16 && c.statSort != -2) existing.statSort = c.statSort;
      return;
    }
  }
  list.push_back(std::move(c));
}

void ZemMoveTailChipsLast(ZemChipList& list) {
  std::stable_partition(list.begin(), list.end(),
                        [](const ZemChip& c) { return c.dim != 10 && c.dim != 14 && c.dim != 17; });
}
