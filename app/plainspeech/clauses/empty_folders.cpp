// Empty folders: 空文件夹, 什么都没有的目录, 文件夹里哪些是空的. The index has no
// "empty" flag, so an empty folder is two chips: the contains value
// 没有文件和子文件夹 and the folder kind words as an extension chip. Conditions
// in front of the emptiness phrase are split into chips of their own.
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/split/frame.h"

namespace {

// Turns a clause that asks for empty folders into chips, and offers the emptiness tests it is
// built on. ZemRecognizeEmptyFolder finds the folder kind words at the end, then reads what stands
// before them either as a bare emptiness phrase or as conditions followed by one; those conditions
// go back through ZemSplitFragment with a nested context. The caller's list is written only after
// that reading succeeds, so a false result leaves it as it was.
const wchar_t* const kEmptyPhrases[] = {L"啥样没有", L"啥也没有", L"啥都没有", L"什么都没有", L"什么也没有",
                                        L"啥都没",   L"什么都没", L"没有任何东西", L"没有东西", L"没东西",
                                        L"什么东西都没有", L"什么内容都没有", L"没有任何内容", L"没有内容",
                                        L"空无一物", L"空空如也", L"空荡荡", L"空空", L"空着", L"空"};
const wchar_t* const kEmphasis[] = {L"通通", L"一律", L"全都", L"全部", L"都是", L"全是", L"整个", L"整整", L"完全",
                                    L"彻底", L"根本", L"真的", L"干脆", L"都",   L"全",   L"皆",   L"是"};
const wchar_t* const kWhichWords[] = {L"哪些是", L"哪个是", L"哪些个", L"哪些", L"哪个"};
constexpr wchar_t kBefore[] = L"的是都全有只仅光着了的里中内面和与及或、，,";
constexpr wchar_t kAfter[] = L"的目文和与及或、，,";
constexpr wchar_t kEmptyFolderValue[] = L"没有文件和子文件夹";

bool FolderKindsFrom(const std::wstring& t, size_t& at) {
  int dir = 0;
  return ZemFindKindSuffix(t, &at, &dir) && dir == 1;
}

}  // namespace

const ZemWordList kZemEmptyPhrases = kEmptyPhrases;
const ZemWordList kZemEmptyEmphasisWords = kEmphasis;
const ZemWordList kZemWhichWords = kWhichWords;

bool ZemIsEmptyPhrase(const std::wstring& text) {
  std::wstring t = ZemStripTrailingDe(ZemNormalizeText(text));
  // Emphasis words can pile up, so they come off one at a time: 全都是空的 loses 的, then 全都, then 是,
  // and the 空 that remains is in the phrase list.
  for (int w; (w = ZemFirstPrefix(kEmphasis, t, true, true)) >= 0;) t = ZemNormalizeText(t.substr(ZemLen(kEmphasis[w])));
  return ZemFirstEqual(kEmptyPhrases, t, true) >= 0;
}

bool ZemIsEmptyAfterCleanup(const std::wstring& text) {
  std::wstring t = ZemNormalizeText(text);
  // Runs until a pass changes nothing, because taking off one word can bare another. Empty text
  // skips the loop and is refused below.
  for (std::wstring before; before != t;) {
    before = t;
    t = ZemStripTrailingDe(t);
    ZemStripEachPrefix(t);
  }
  return !t.empty() && ZemIsEmptyPhrase(t);
}

bool ZemIsEmptyFolderWords(const std::wstring& clause) {
  size_t p = 0;
  if (!FolderKindsFrom(clause, p) || p == 0) return false;
  const std::wstring s = ZemNormalizeText(clause.substr(0, p));
  for (size_t i = 0; i < s.size(); ++i) {
    // A phrase counts at the start or after one of the kBefore characters, so the 空 of 天空 is
    // passed over because 天 is not among them.
    if (i > 0 && !ZemInSet(kBefore, s[i - 1])) continue;
    for (const wchar_t* e : kEmptyPhrases) {
      if (!ZemMatchAt(s, i, e, true)) continue;
      const size_t end = i + ZemLen(e);
      if (end == s.size() || ZemInSet(kAfter, s[end])) return true;
    }
  }
  return false;
}

void ZemAddEmptyFolderChips(ZemChipList& list, const std::wstring& kinds) {
  ZemChipAddUnique(list, ZemChip{15, kEmptyFolderValue, -1, -1, -2});
  ZemChipAddUnique(list, ZemChip{12, kinds, -1, -1, -2});
}

bool ZemRecognizeEmptyFolder(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  std::wstring t = clause;
  for (const wchar_t* w : kWhichWords) {
    const size_t c = t.find(w);
    if (c == std::wstring::npos) continue;
    const std::wstring rest = ZemNormalizeText(t.substr(c + ZemLen(w)));
    if (!ZemIsEmptyPhrase(rest)) continue;
    std::wstring head = t.substr(0, c);
    while (!head.empty() && ZemInSet(L"里中内", head.back())) head = ZemNormalizeText(head.substr(0, head.size() - 1));
    size_t l = 0;
    int dir = 0;
    if (ZemFindKindSuffix(head, &l, &dir) && dir == 1) {
      // Moves the emptiness phrase in front of the kind words, so the code below reads both
      // orders: 文件夹里哪些是空的 gives the head 文件夹 and the rest 空的, joined as 空的文件夹.
      t = head.substr(0, l) + rest + head.substr(l);
      break;
    }
  }
  size_t i = 0;
  if (!FolderKindsFrom(t, i) || i == 0) return false;
  std::wstring pre = ZemNormalizeText(t.substr(0, i));
  ZemStripQuantityPrefix(pre);
  const std::wstring kinds = ZemNormalizeText(t.substr(i));
  if (ZemIsEmptyPhrase(pre)) {
    ZemAddEmptyFolderChips(list, kinds);
    return true;
  }
  for (const wchar_t* e : kEmptyPhrases) {
    const size_t n = ZemLen(e);
    if (n >= pre.size() || !ZemEndsWith(pre, e, true)) continue;
    const std::wstring s = ZemNormalizeText(pre.substr(0, pre.size() - n));
    // A remainder that is itself just emptiness wording is no condition, so the next phrase is
    // tried instead.
    if (s.empty() || ZemIsEmptyAfterCleanup(s)) continue;
    ZemChipList chips;
    if (!ZemSplitFragment(s, chips, ZemNestSplitContext(context)) || chips.empty()) continue;
    ZemNegExtChipsToContains(chips);
    for (const ZemChip& c : chips) ZemChipAddUnique(list, c);
    ZemAddEmptyFolderChips(list, kinds);
    return true;
  }
  return false;
}
