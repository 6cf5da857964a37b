// Folder-content phrases: a clause that states what a folder holds
// (包含超过10个pdf, 文件夹里面有照片, 里面没有文件和子文件夹) as one contains
// chip, the check of a candidate contains value, and the subject of a
// how-many question about contents.
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/contains.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/frame.h"

namespace {

const wchar_t* const kNegatedContains[] = {L"不包含", L"不含有", L"不带", L"没有", L"不含"};
const wchar_t* const kYouWords[] = {L"有限", L"有效", L"有序", L"有关", L"有声", L"有意",
                                    L"有用", L"有趣", L"有望", L"有些", L"有毒"};
constexpr wchar_t kNounEndings[] = L"夹架栏站箱柜";
const wchar_t* const kQuestionWords[] = {L"都有哪些", L"有哪些", L"有什么", L"有啥", L"哪些", L"什么", L"啥"};
const wchar_t* const kDiskSuffixes[] = {L"的磁盘", L"的硬盘", L"的U盘", L"的盘"};
const wchar_t* const kFileNounEndings[] = {L"的文件",   L"的文档",   L"的视频",   L"的图片",   L"的音乐",
                                           L"的音频",   L"的压缩包", L"的程序",   L"的文件夹", L"的目录",
                                           L"的表格",   L"的安装包", L"的邮件",   L"的文件名", L"的名称",
                                           L"的名字",   L"的文件夹名", L"的目录名"};
const wchar_t* const kMentionEndings[] = {L"字样", L"字眼"};
const wchar_t* const kAboutFilesEndings[] = {L"的文件", L"的文档",   L"的视频", L"的图片", L"的音乐", L"的音频",
                                             L"的压缩包", L"的程序", L"的表格", L"的日志", L"的电子书"};
constexpr wchar_t kEmptyValue[] = L"没有文件和子文件夹";

bool InnerChipsAllowed(const ZemChipList& chips) {
  for (const ZemChip& c : chips)
    if (!(c.dim == 1 || (c.dim >= 3 && c.dim <= 9) || c.dim == 12)) return false;
  return true;
}

}  // namespace

const ZemWordList kZemNegatedContainsWords = kNegatedContains;
const ZemWordList kZemContainsQuestionWords = kQuestionWords;
const ZemWordList kZemFileNounEndings = kFileNounEndings;

bool ZemMatchContainsPhrase(const std::wstring& clause, ZemChip& chip, const ZemSplitContext& context,
                            bool* folderValue) {
  if (folderValue) *folderValue = false;
  std::wstring d = ZemNormalizeText(clause);
  const bool folderWord = ZemStripFolderInsidePrefix(d);
  std::wstring value;
  if (ZemOnlyKindPhrase(d, value) || ZemBothContainValue(d, value, context, folderWord)) {
    chip.dim = 15;
    chip.value = value;
    chip.mode = -1;
    return true;
  }
  const bool vague = ZemStartsWithVagueCount(d);
  bool found = false;
  if (folderWord && !ZemIsEmptyPhrase(d) && ZemFirstPrefix(kNegatedContains, d, true, true) >= 0) {
    found = true;
  } else {
    for (const wchar_t* v : kZemContainsVerbs) {
      if (vague && v[0] == L'有' && !v[1]) continue;
      if (ZemLen(v) >= d.size() || !ZemStartsWith(d, v, true)) continue;
      const std::wstring verb = v;
      if (verb == L"有" && ZemFirstPrefix(kYouWords, d, true, false) >= 0) continue;
      const std::wstring after = ZemNormalizeText(d.substr(verb.size()));
      if (verb == L"含" || verb == L"安装") {
        if (after.empty() || !((after[0] >= L'0' && after[0] <= L'9') || ZemIsNumeralChar(after[0]) ||
                               ZemInSet(L"几不没未", after[0])))
          continue;
      }
      if (ZemInSet(kNounEndings, d[verb.size()])) continue;
      d = after;
      const int q = ZemFirstPrefix(kQuestionWords, d, true, true);
      if (q >= 0) {
        const size_t n = ZemLen(kQuestionWords[q]);
        if (!ZemInSet(L"都没不曾也", d[n])) d = ZemNormalizeText(d.substr(n));
      }
      found = true;
      break;
    }
  }
  if (!found) {
    if (!folderWord) return false;
    if (ZemIsEmptyPhrase(d)) {
      chip.dim = 15;
      chip.value = kEmptyValue;
      chip.mode = -1;
      return true;
    }
  }
  if (ZemContains(d, L"排序") || ZemContains(d, L"升序") || ZemContains(d, L"降序")) return false;
  while (!d.empty() && ZemInSet(L"下中的里", d.back())) {
    if ((d.back() == L'下' || d.back() == L'中') && d.size() >= 2 && ZemInSet(L"以之", d[d.size() - 2])) break;
    d = ZemNormalizeText(d.substr(0, d.size() - 1));
  }
  if (d.empty()) return false;
  bool onlyNumber = true;
  for (wchar_t c : d) onlyNumber = onlyNumber && ((c >= L'0' && c <= L'9') || ZemIsNumeralChar(c) || c == L'个');
  if (onlyNumber) return false;
  {
    size_t p = 0;
    int dir = -2;
    if (ZemFindKindSuffix(d, &p, &dir) && p > 0 && d[p - 1] == L'的') {
      const std::wstring head = d.substr(0, p - 1);
      if (!folderWord || dir != 0) {
        if (!ZemIsCountThreshold(head)) return false;
      } else {
        d = ZemNormalizeText(head);
        if (d.empty()) return false;
      }
    }
  }
  if (const int s = ZemFirstSuffix(kDiskSuffixes, d, true, false); s >= 0)
    d = ZemNormalizeText(d.substr(0, d.size() - ZemLen(kDiskSuffixes[s])));
  if (ZemStartsWithConjunction(d) || ZemStartsWith(d, L"的")) return false;
  std::vector<ZemContainsTerm> terms;
  if (!ZemParseContainsValue(d, terms) || terms.empty()) return false;
  if (!found) {
    bool counted = false;
    for (const ZemContainsTerm& t : terms) counted = counted || t.op != 0;
    if (!counted) return false;
  }
  auto decline = [&] {
    if (folderValue && folderWord) *folderValue = true;
    return false;
  };
  for (const ZemContainsTerm& t : terms) {
    if (ZemFirstSuffix(kFileNounEndings, t.subject, false, true) >= 0 ||
        ZemFirstSuffix(kMentionEndings, t.subject, false, true) >= 0)
      return decline();
    const size_t de = t.subject.find(L'的');
    if (de != std::wstring::npos && de + 1 < t.subject.size()) {
      const std::wstring after = ZemNormalizeText(t.subject.substr(de + 1));
      if (!IsKindWords(after) && !ZemExtSqlOf(after).empty()) return decline();
    }
    ZemChipList chips;
    if (!ZemContainsInnerToChips(t.subject, &chips, context.depth + 1, context.categories) || chips.empty() ||
        !InnerChipsAllowed(chips))
      return decline();
  }
  ZemStripCharCountTail(d);
  chip.dim = 15;
  chip.value = d;
  chip.mode = -1;
  return true;
}

bool ZemCheckContainsValue(const std::wstring& value, std::wstring& cleaned, const ZemSplitContext& context,
                           bool requireCount) {
  if (ZemStartsWith(value, L"的")) return false;
  std::vector<ZemContainsTerm> terms;
  if (!ZemParseContainsValue(value, terms) || terms.empty()) return false;
  bool aboutFiles = false;
  for (const ZemContainsTerm& t : terms) {
    const std::wstring subject = ZemNormalizeText(t.subject);
    if (ZemEndsWith(subject, L"的") || ZemIsEmptyAfterCleanup(subject) ||
        (!subject.empty() && ZemInSet(L"只仅光清", subject[0])))
      return false;
    ZemChipList chips;
    if (!ZemSplitFragment(t.subject, chips, ZemNestSplitContext(context)) || chips.empty() || !InnerChipsAllowed(chips))
      return false;
    if (t.op != 0 || ZemFirstSuffix(kAboutFilesEndings, subject, false, true) >= 0) aboutFiles = true;
  }
  if (requireCount && !aboutFiles) return false;
  bool grouped = false;
  for (const ZemContainsTerm& t : terms) grouped = grouped || t.orGroup != 0;
  if (grouped && IsKindWords(ZemNormalizeText(terms[0].subject))) return false;
  std::wstring c = value;
  ZemStripCharCountTail(c);
  if (c.empty()) return false;
  cleaned = c;
  return true;
}

bool ZemContainsHowManySubject(std::wstring& text, const ZemSplitContext& context) {
  ZemChip chip;
  if (!ZemMatchContainsPhrase(text, chip, context, nullptr)) return false;
  std::wstring v = ZemNormalizeText(chip.value);
  if (!ZemMatchHowManyQuestion(v)) return false;
  text = v;
  return true;
}
