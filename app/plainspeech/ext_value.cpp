#include <cwchar>

#include "app/plainspeech/extension.h"
#include "app/plainspeech/memo.h"
#include "app/plainspeech/phrases.h"
#include "app/base/program_utils.h"

namespace {

// Value-level words: the first in list order that the text begins with
// (caseless) and is longer than.
const wchar_t* const kScope[] = {L"包含文件扩展名", L"有文件扩展名", L"包含扩展名", L"有扩展名", L"包含后缀名", L"有后缀名",
                                 L"包含后缀",       L"有后缀",       L"包含文件格式", L"有文件格式", L"包含格式", L"有格式"};
const wchar_t* const kCopulas[] = {L"为", L"是", L"\uFF1A", L":"};
const wchar_t* const kLeadingNouns[] = {L"文件扩展名", L"扩展名", L"后缀名", L"后缀",
                                        L"文件格式",   L"格式",   L"文件类型", L"类型"};
const wchar_t* const kContains[] = {L"里面有", L"里面包含", L"中包含", L"中含有", L"里有", L"内包含",
                                    L"包含",   L"含有",     L"带有",   L"具有",   L"中带"};
const wchar_t* const kValueNegations[] = {L"不想要", L"不需要", L"不包括", L"不包含", L"不是", L"不要", L"别要",
                                          L"不含",   L"排除",   L"剔除",   L"去掉",   L"去除", L"过滤", L"筛除",
                                          L"删除",   L"删掉",   L"除了",   L"除去",   L"非",   L"除"};
const wchar_t* const kValueRestrictions[] = {L"只要", L"只需", L"仅需", L"仅限", L"只限", L"只留", L"仅留",
                                             L"只取", L"仅取", L"只",   L"仅",   L"光",   L"单",   L"纯"};
const wchar_t* const kOrBlocking[] = {L"不要", L"别要", L"不含", L"不包括", L"不包含", L"不想要", L"不需要", L"排除", L"剔除",
                                      L"去掉", L"去除", L"过滤", L"筛除",   L"删掉",   L"删除",   L"非",     L"除"};
const wchar_t* const kAltSeparators[] = {L"或者", L"或是", L"还是", L"以及", L"和",    L"与",
                                         L"及",   L"\u3001", L",",  L"\uFF0C", L"或"};
const wchar_t* const kAltNegations[] = {L"不想要", L"不需要", L"不包括", L"不包含", L"不是", L"不要", L"别要",
                                        L"不含",   L"排除",   L"剔除",   L"去掉",   L"去除", L"过滤", L"筛除",
                                        L"删除",   L"删掉",   L"除了",   L"除去",   L"非",   L"除",   L"!",
                                        L"\uFF01"};

// Token affixes: of the words that fit, the longest (the first on a tie);
// a word may be the whole text.
const wchar_t* const kBareNegations[] = {
    L"既不包括", L"既不包含", L"既不需要", L"既不想要", L"既不要", L"既非", L"不包括", L"不包含", L"不需要", L"不想要",
    L"不要", L"别要", L"甭要", L"勿要", L"不显示", L"别显示", L"别给我", L"不含", L"不是", L"没有", L"无需",
    L"不用", L"不必", L"不选", L"别选", L"排除掉", L"排除", L"剔除掉", L"剔除", L"去掉", L"去除掉", L"去除",
    L"除去", L"除开", L"除了", L"过滤掉", L"过滤", L"筛除掉", L"筛除", L"删掉", L"删除掉", L"删除", L"跳过",
    L"避免", L"禁止", L"屏蔽", L"忌", L"别", L"甭", L"勿", L"非", L"not", L"no", L"!", L"\uFF01"};
const wchar_t* const kNegationPrefixes[] = {
    L"既不包括", L"既不包含", L"既不需要", L"既不想要", L"既不要", L"既非", L"不包括", L"不包含", L"不需要", L"不想要",
    L"不要", L"别要", L"甭要", L"勿要", L"不显示", L"别显示", L"别给我", L"不含", L"不是", L"没有", L"无需",
    L"不用", L"不必", L"不选", L"别选", L"排除掉", L"排除", L"剔除掉", L"剔除", L"去掉", L"去除掉", L"去除",
    L"除去", L"除开", L"除了", L"过滤掉", L"过滤", L"筛除掉", L"筛除", L"删掉", L"删除掉", L"删除", L"跳过",
    L"避免", L"禁止", L"屏蔽", L"忌", L"除", L"甭", L"勿", L"非", L"!", L"\uFF01"};
const wchar_t* const kFillerPrefixes[] = {L"把", L"的", L"地", L"得"};
const wchar_t* const kConnectivePrefixes[] = {L"但是", L"而且", L"并且", L"然后", L"但", L"而",
                                              L"且",   L"也",   L"又",   L"还",   L"并"};
const wchar_t* const kKeepPrefixes[] = {L"保留", L"留下", L"留", L"想要", L"需要", L"选择", L"选中", L"要"};
const wchar_t* const kOnlyPrefixes[] = {
    L"就只要", L"只要是", L"仅限于", L"只留下", L"仅留下", L"只需要", L"仅需要", L"只是想", L"只想要", L"就是", L"只是",
    L"只要", L"只需", L"仅需", L"仅限", L"只限", L"限定", L"只求", L"只取", L"只留", L"仅留", L"仅取", L"单单",
    L"只有", L"专门要", L"专门", L"光是", L"单是", L"纯是", L"仅仅是", L"仅是", L"一定要", L"必须", L"非要",
    L"非得", L"就", L"只", L"光", L"单", L"纯", L"仅", L"要", L"想要", L"需要"};
const wchar_t* const kRequestPrefixes[] = {
    L"麻烦你", L"麻烦", L"请帮我", L"请给我", L"请", L"帮我找", L"帮我", L"帮忙", L"给我", L"我要找", L"我要",
    L"我想要", L"我想", L"查找", L"搜索", L"搜", L"查", L"显示", L"列出", L"列一下", L"来点", L"来一些",
    L"看看", L"看", L"打开", L"筛选"};
const wchar_t* const kEachPrefixes[] = {L"每一种", L"每一个", L"每种", L"每个", L"各个", L"各种", L"一切",
                                        L"全部",   L"所有",   L"任何", L"任意", L"全都", L"每"};
const wchar_t* const kExtExceptTails[] = {
    L"以外都行", L"之外都行", L"外都行", L"除外都行", L"以外都可以", L"之外都可以", L"外都可以", L"除外都可以",
    L"以外全都要", L"之外全都要", L"外全都要", L"除外全都要", L"以外都要", L"之外都要", L"外都要", L"除外都要",
    L"以外", L"之外", L"除外", L"外"};
const wchar_t* const kPolitenessTails[] = {L"谢谢", L"多谢", L"感谢", L"辛苦了", L"拜托",
                                           L"麻烦", L"也可以", L"也行", L"可以", L"行"};
const wchar_t* const kNegationTails[] = {
    L"不包含", L"不包括", L"不想要", L"不需要", L"不要了", L"别要", L"甭要", L"勿要", L"不用", L"不必", L"无需",
    L"没有", L"不含", L"不是", L"排除掉", L"剔除掉", L"去除掉", L"过滤掉", L"筛除掉", L"删除掉", L"都删掉",
    L"都删除", L"都剔除", L"都去掉", L"都排除", L"不要", L"排除", L"剔除", L"去掉", L"去除", L"删掉", L"删除",
    L"跳过", L"过滤", L"筛除", L"不选", L"别选", L"避免", L"禁止", L"屏蔽", L"忌"};
const wchar_t* const kKeepTails[] = {L"保留", L"留下", L"留", L"想要", L"需要", L"选择", L"选中", L"要"};
const wchar_t* const kMidExclusions[] = {L"不包括", L"不包含", L"不想要", L"不需要", L"不要", L"别要",
                                         L"不含",   L"排除",   L"剔除",   L"去掉",   L"去除", L"过滤",
                                         L"筛除",   L"删掉",   L"删除",   L"非"};

// Verdict tails: kind 1 rest unwanted, 2 all wanted, 3 all excluded.
const wchar_t* const kRestUnwanted[] = {
    L"其他的都不要", L"其它的都不要", L"其余的都不要", L"别的都不要", L"其他都不要", L"其它都不要", L"其余都不要",
    L"其他的不要", L"其它的不要", L"其余的不要", L"其他全不要", L"其它全不要", L"其余全不要", L"别的全不要",
    L"其他不想要", L"其它不想要", L"其余不想要", L"别的不想要", L"其他都不想要", L"其它都不想要", L"其余都不想要",
    L"别的都不想要", L"其他都别要", L"其它都别要", L"其余都别要", L"别的都别要", L"其他不要", L"其它不要",
    L"其余不要", L"别的不要"};
const wchar_t* const kAllWanted[] = {
    L"全部都要", L"全都要", L"全部都行", L"全都行", L"全部都可以", L"全都可以", L"全部要", L"全要", L"都要",
    L"都行", L"都可以", L"都成", L"也行", L"也可以", L"就行", L"即可", L"就可以了", L"就好了", L"就可以",
    L"就好", L"随便", L"不限", L"啥都行", L"都无所谓", L"全部", L"所有", L"任何", L"任意", L"一切", L"全都"};
const wchar_t* const kAllExcluded[] = {
    L"全部都排除掉", L"全部排除掉", L"全都排除掉", L"都排除掉", L"全部都排除", L"全部排除", L"全排除", L"全都排除",
    L"都排除", L"都过滤", L"都筛除", L"都跳过", L"都删除", L"都剔除", L"都去掉", L"全部都不想要", L"全都不想要",
    L"都不想要", L"全部都不要", L"全都不要", L"都不要", L"全部都别要", L"全都别要", L"都别要", L"全部不要",
    L"全不要", L"全都不要"};
const wchar_t* const kComplementTails[] = {
    L"其他全部都要", L"其它全部都要", L"其余全部都要", L"别的全部都要", L"其他全都要", L"其它全都要", L"其余全都要",
    L"别的全都要", L"其他都要", L"其它都要", L"其余都要", L"别的都要", L"其他也要", L"其它也要", L"其余也要",
    L"别的也要", L"其他的都要", L"其它的都要", L"其余的都要", L"其他都行", L"其它都行", L"其余都行", L"别的都行",
    L"其他也行", L"其它也行", L"其余也行", L"别的也行", L"其他也可以", L"其它也可以", L"其余也可以", L"别的也可以",
    L"其他可以", L"其它可以", L"其余可以", L"别的可以", L"其他都可以", L"其它都可以", L"其余都可以", L"别的都可以",
    L"其他的都行", L"其它的都行", L"其余的都行", L"其他的都可以", L"其它的都可以", L"其余的都可以", L"其他随便",
    L"其它随便", L"其余随便", L"别的随便", L"其他都随便", L"其它都随便", L"其余都随便", L"别的都随便", L"其他都随意",
    L"其它都随意", L"其余都随意", L"别的都随意", L"其他无所谓", L"其它无所谓", L"其余无所谓", L"别的无所谓",
    L"其他任何", L"其它任何", L"其余任何", L"别的任何", L"其他全部", L"其它全部", L"其余全部", L"别的全部",
    L"余下的都要", L"剩下的都要", L"余下都要", L"剩下都要", L"剩余的都要", L"剩余都要", L"余下的都行", L"剩下的都行",
    L"余下的都可以", L"剩下的都可以", L"其他", L"其它", L"其余", L"别的", L"剩下", L"余下", L"剩余"};

// Value-level match: first in list order, caseless, the text longer.
int FirstLonger(ZemWordList words, const std::wstring& s) { return ZemFirstPrefix(words, s, true, true); }
// Affix match: longest that fits, caseless, may be the whole text.
int AffixStart(ZemWordList words, const std::wstring& s) { return ZemLongestPrefix(words, s, true, false); }
int AffixEnd(ZemWordList words, const std::wstring& s) { return ZemLongestSuffix(words, s, true, false); }
bool CutStart(std::wstring& t, ZemWordList words) {
  int i = AffixStart(words, t);
  if (i < 0) return false;
  t.erase(0, ZemLen(words[i]));
  return true;
}
bool CutEnd(std::wstring& t, ZemWordList words) {
  int i = AffixEnd(words, t);
  if (i < 0) return false;
  t.erase(t.size() - ZemLen(words[i]));
  return true;
}

bool ContainsAny(const std::wstring& s, ZemWordList words) { return ZemFirstSubstring(words, s) >= 0; }

bool AllAlnum(const std::wstring& s) {
  for (wchar_t c : s)
    if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))) return false;
  return true;
}

void Commit(ZemExtParseState& st) {
  st.commitWanted = st.groupStart = st.wanted.size();
  st.commitExcluded = st.excluded.size();
}

void ClearNegation(ZemExtParseState& st) { st.pendingNegation = st.bareNegation = st.negationFromFamily = false; }

void SettleBareNegation(ZemExtParseState& st) {
  if (st.pendingNegation && st.bareNegation && st.excluded.size() <= st.commitExcluded)
    ZemMoveTailUnique(st.wanted, st.commitWanted, st.excluded);
}

struct Verdict {
  bool restUnwanted = false, allWanted = false, complementAll = false, allExcluded = false;
  bool Any() const { return restUnwanted || allWanted || allExcluded; }
};

bool ApplyVerdict(ZemExtParseState& st, const Verdict& v) {
  if (v.restUnwanted) return ZemExtRestUnwanted(st);
  if (v.allExcluded) return ZemExtAllExcluded(st);
  if (v.allWanted && v.complementAll) {
    st.wanted.clear();
    st.commitWanted = st.groupStart = 0;
    if (st.excluded.empty()) st.dezavozare = true;
    st.commitExcluded = st.excluded.size();
    return true;
  }
  if (v.allWanted) return ZemExtAllWanted(st);
  return true;
}

void TakeVerdict(int kind, Verdict& v) {
  if (kind == 1) v.restUnwanted = true;
  else if (kind == 2) v.allWanted = true;
  else if (kind == 3) v.allExcluded = true;
}

}  // namespace

std::vector<ZemExtVocabulary> ZemExtVocabularies() {
  return {{"scope", kScope},
          {"copulas", kCopulas},
          {"leading nouns", kLeadingNouns},
          {"contains", kContains},
          {"value negations", kValueNegations},
          {"value restrictions", kValueRestrictions},
          {"or-blocking", kOrBlocking},
          {"alternation separators", kAltSeparators},
          {"alternation negations", kAltNegations},
          {"bare negations", kBareNegations},
          {"negation prefixes", kNegationPrefixes},
          {"filler prefixes", kFillerPrefixes},
          {"connective prefixes", kConnectivePrefixes},
          {"keep prefixes", kKeepPrefixes},
          {"only prefixes", kOnlyPrefixes},
          {"request prefixes", kRequestPrefixes},
          {"each prefixes", kEachPrefixes},
          {"except tails", kExtExceptTails},
          {"politeness tails", kPolitenessTails},
          {"negation tails", kNegationTails},
          {"keep tails", kKeepTails},
          {"mid exclusions", kMidExclusions},
          {"rest unwanted", kRestUnwanted},
          {"all wanted", kAllWanted},
          {"all excluded", kAllExcluded},
          {"complement tails", kComplementTails}};
}

void ZemMoveTailUnique(std::vector<std::wstring>& source, size_t start, std::vector<std::wstring>& target) {
  if (start >= source.size()) return;
  for (size_t i = start; i < source.size(); ++i) ZemAppendUnique(target, source[i]);
  source.resize(start);
}

bool ZemStripExtVerdictTail(std::wstring& text, int* kind) {
  const ZemWordList lists[3] = {kRestUnwanted, kAllWanted, kAllExcluded};
  int bestKind = 0;
  size_t bestLen = 0;
  for (int k = 0; k < 3; ++k) {
    int i = ZemLongestSuffix(lists[k], text, true, false);
    if (i >= 0 && ZemLen(lists[k][i]) > bestLen) {
      bestLen = ZemLen(lists[k][i]);
      bestKind = k + 1;
    }
  }
  if (!bestKind) return false;
  text.erase(text.size() - bestLen);
  if (kind) *kind = bestKind;
  return true;
}

bool ZemStripExtComplementTail(std::wstring& text) { return CutEnd(text, kComplementTails); }

bool ZemFindExclusionWord(const std::wstring& text, size_t* position, size_t* length) {
  size_t best = std::wstring::npos, bestLen = 0;
  for (const wchar_t* w : kMidExclusions) {
    size_t n = ZemLen(w);
    if (n >= text.size()) continue;
    size_t p = text.find(w, 1);
    if (p != std::wstring::npos && p < best) {
      best = p;
      bestLen = n;
    }
  }
  if (best == std::wstring::npos) return false;
  if (position) *position = best;
  if (length) *length = bestLen;
  return true;
}

bool ZemExtRestUnwanted(ZemExtParseState& st) {
  if (st.wanted.size() <= st.commitWanted) {
    if (st.excluded.size() <= st.commitExcluded) return false;
    ZemMoveTailUnique(st.excluded, st.commitExcluded, st.wanted);
  }
  Commit(st);
  return true;
}

bool ZemExtAllWanted(ZemExtParseState& st) {
  if (st.wanted.size() > st.commitWanted || st.excluded.size() > st.commitExcluded) Commit(st);
  else st.dezavozare = true;
  return true;
}

bool ZemExtAllExcluded(ZemExtParseState& st) {
  if (st.wanted.size() <= st.groupStart) {
    if (st.excluded.size() <= st.commitExcluded) return false;
    ZemMoveTailUnique(st.excluded, st.commitExcluded, st.wanted);
  } else {
    ZemMoveTailUnique(st.wanted, st.groupStart, st.excluded);
  }
  Commit(st);
  return true;
}

bool ZemAddExtPart(ZemExtParseState& st, const std::wstring& text, bool toExcluded) {
  std::wstring t = ZemNormalizeText(ZemExtNormalize(text));
  ZemStripQuotes(t);
  ZemStripCopySuffix(t);
  ZemStripLongestSuffix(t, kZemExtParticles);
  ZemStripExtNoun(t);
  if (t.empty()) return true;
  std::vector<std::wstring> list;
  if (!ZemParseExtToken(t, list, nullptr, st.lenient)) return false;
  for (const std::wstring& e : list) ZemAppendUnique(toExcluded ? st.excluded : st.wanted, e);
  return true;
}

bool ZemApplyExtToken(ZemExtParseState& st, const ZemExtToken& token) {
  std::wstring t = ZemNormalizeText(ZemExtNormalize(token.text));
  ZemStripQuotes(t);
  ZemStripCopySuffix(t);
  if (t.empty() || ZemIsExtJoinerWord(t)) return true;
  if (t == L"*") {
    st.dezavozare = true;
    return true;
  }
  bool any = !st.wanted.empty() || !st.excluded.empty();
  if (token.afterBlanksOnly && any && ZemFirstEqual(kZemExtFormatNouns, t, true) >= 0 &&
      !ZemIsFamilyWordOrExtension(t))
    return true;
  if (t.find_first_not_of(L'.') == std::wstring::npos) return any;

  bool negated = false, negatedByTail = false, except = false, keep = false, each = false;
  bool nounStripped = false, trimmed = false;
  Verdict verdict;
  int kind = 0;
  while (!t.empty()) {
    if (ZemExtFamilyExtensions(t, nullptr)) break;
    if (ZemFirstEqual(kBareNegations, t, true) >= 0) {
      st.pendingNegation = st.bareNegation = true;
      st.negationFromFamily = false;
      return true;
    }
    if (ZemStripExtComplementTail(t)) {
      verdict.allWanted = verdict.complementAll = true;
      continue;
    }
    if (ZemStripExtVerdictTail(t, &kind)) {
      TakeVerdict(kind, verdict);
      continue;
    }
    if (ZemIsExtJoinerWord(t)) {
      t.clear();
      break;
    }
    if (CutStart(t, kFillerPrefixes)) {
      trimmed = true;
      continue;
    }
    if (CutStart(t, kConnectivePrefixes)) continue;
    if (CutStart(t, kKeepPrefixes) || CutStart(t, kOnlyPrefixes)) {
      keep = true;
      continue;
    }
    if (CutStart(t, kRequestPrefixes)) continue;
    if (CutStart(t, kEachPrefixes)) {
      each = true;
      continue;
    }
    if (CutStart(t, kNegationPrefixes)) {
      if (negated) return false;  // two negations in one token
      negated = true;
      continue;
    }
    if (CutEnd(t, kZemExtParticles)) {
      trimmed = true;
      continue;
    }
    if (CutEnd(t, kExtExceptTails)) {
      except = true;
      continue;
    }
    if (!ZemIsFamilyExtension(t) && CutEnd(t, kPolitenessTails)) continue;
    if (ZemStripExtNoun(t)) {
      nounStripped = true;
      continue;
    }
    if (CutEnd(t, kNegationTails)) {
      negated = negatedByTail = true;
      continue;
    }
    if (CutEnd(t, kKeepTails)) {
      keep = true;
      continue;
    }
    break;
  }

  size_t p = 0, n = 0;
  if (!t.empty() && ZemFindExclusionWord(t, &p, &n)) {
    bool excl = negated || except || st.pendingNegation;
    std::wstring rest = t;
    while (ZemFindExclusionWord(rest, &p, &n)) {
      std::wstring part = rest.substr(0, p);
      if (!part.empty() && !ZemAddExtPart(st, part, excl)) return false;
      rest = rest.substr(p + n);
      excl = true;
    }
    if (!rest.empty() && !ZemAddExtPart(st, rest, excl)) return false;
    ClearNegation(st);
    return st.wanted.size() + st.excluded.size() <= kZemMaxExtensions;
  }

  if (t.empty()) {
    if (except) {
      ClearNegation(st);
      if (st.excluded.size() > st.commitExcluded) {
        Commit(st);
        return true;
      }
      if (st.wanted.size() > st.commitWanted) {
        ZemMoveTailUnique(st.wanted, st.commitWanted, st.excluded);
        Commit(st);
        return true;
      }
      return false;
    }
    if (verdict.Any()) return ApplyVerdict(st, verdict);
    if (negated) {
      st.pendingNegation = true;
      st.bareNegation = st.negationFromFamily = false;
      return true;
    }
    bool listsEmpty = st.wanted.empty() && st.excluded.empty();
    if (!keep && (nounStripped || each) && listsEmpty) {
      st.dezavozare = true;
      return true;
    }
    return !listsEmpty || st.dezavozare;
  }

  if ((nounStripped || trimmed) && AllAlnum(t) && !ZemIsFamilyWordOrExtension(t)) return false;
  std::vector<std::wstring> list;
  bool isFamily = false;
  if (!ZemParseExtToken(t, list, &isFamily, st.lenient)) return false;
  if (negatedByTail || except) {
    ZemMoveTailUnique(st.wanted, st.groupStart, st.excluded);
    st.commitWanted = st.groupStart = st.wanted.size();
    st.commitExcluded = st.excluded.size();
  }
  bool spreadEnds = st.pendingNegation && st.negationFromFamily && token.afterBlanksOnly && !isFamily;
  bool toExcluded = negated || except || st.pendingNegation;
  if (keep || spreadEnds) {
    toExcluded = false;
    ClearNegation(st);
  } else {
    st.bareNegation = false;
    if (toExcluded) {
      st.pendingNegation = true;
      st.negationFromFamily = isFamily && !negatedByTail && !except;
    } else {
      st.negationFromFamily = false;
    }
  }
  for (const std::wstring& e : list) ZemAppendUnique(toExcluded ? st.excluded : st.wanted, e);
  if (st.wanted.size() + st.excluded.size() > kZemMaxExtensions) return false;
  if (negatedByTail) {
    st.commitWanted = st.wanted.size();
    st.commitExcluded = st.excluded.size();
  } else if (keep || spreadEnds) {
    st.groupStart = st.wanted.size();
  }
  if (!verdict.Any()) return true;
  return ApplyVerdict(st, verdict);
}

std::string ZemExtListCondition(const char* column, const std::vector<std::wstring>& list, const char* single,
                                const char* multiple) {
  if (list.empty()) return std::string();
  std::string c = column ? column : "";
  if (list.size() == 1) return c + " " + single + " " + ZemSqlLiteralUtf8(list[0]);
  std::string out = c + " " + multiple + " (";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ", ";
    out += ZemSqlLiteralUtf8(list[i]);
  }
  return out + ")";
}

bool ZemCompileExtAlternatives(const char* column, const std::wstring& u, std::string& out, bool lenient) {
  for (const wchar_t* sep : kAltSeparators) {
    size_t n = ZemLen(sep);
    size_t p = u.find(sep);
    if (p == std::wstring::npos || p == 0) continue;
    for (; p != std::wstring::npos; p = u.find(sep, p + 1)) {
      std::wstring left = ZemNormalizeText(u.substr(0, p)), right = ZemNormalizeText(u.substr(p + n));
      if (left.empty() || right.empty()) continue;
      int kl = 0, kr = 0;
      bool okL = ZemParseKindWords(left, &kl), okR = ZemParseKindWords(right, &kr);
      if (okL == okR) continue;
      const std::wstring& ext = okL ? right : left;
      int k = okL ? kl : kr;
      if (ContainsAny(ext, kAltNegations)) continue;
      std::string s;
      ZemExtValueToSql(s, column, ext, lenient);
      if (s.size() > 28 && s.compare(0, kZemSqlPrefixLength, kZemSqlPrefix) == 0) {
        std::string y = k == -1 ? "1=1" : "IsDir = " + std::to_string(k);
        out = std::string(kZemSqlPrefix) + "((" + s.substr(kZemSqlPrefixLength) + ") OR (" + y + "))";
        return true;
      }
    }
  }
  return false;
}

std::string ZemCompileExtValue(const char* column, const std::wstring& v, bool lenient) {
  if (!column) return std::string();
  std::wstring m = ZemNormalizeText(v);
  if (m.size() > 3 && ZemStartsWith(m, L"过滤") && !ZemStartsWith(m, L"过滤出")) {
    std::wstring r = ZemNormalizeText(m.substr(2));
    std::string s;
    if (!r.empty() && !ZemExtValueToSql(s, column, r, lenient).empty() && s.find("1=1") == std::string::npos &&
        s.find("NOT IN") == std::string::npos && s.find("!=") == std::string::npos) {
      std::string out;
      return ZemExtValueToSql(out, column, L"没有" + r, lenient);
    }
  }
  std::wstring u = ZemStripRequestPrefix(ZemStripEmphasisPrefix(v));
  int i = FirstLonger(kScope, u);
  if (i >= 0) u = ZemNormalizeText(u.substr(ZemLen(kScope[i])));
  i = FirstLonger(kCopulas, u);
  if (i >= 0) u = ZemNormalizeText(u.substr(ZemLen(kCopulas[i])));
  ZemStripCopySuffix(u);
  static const ZemWordList kNouns(kLeadingNouns);
  u = ZemExtNormalize(ZemStripHedgePrefix(u, &kNouns));

  i = FirstLonger(kContains, u);
  if (i >= 0) {
    std::wstring c2 = ZemNormalizeText(u.substr(ZemLen(kContains[i])));
    auto known = [](const std::wstring& s) {
      return s.find(L'.') != std::wstring::npos || ZemIsFamilyWordOrExtension(s);
    };
    bool tryInner = !c2.empty() && known(c2);
    if (!tryInner) {
      std::wstring d = c2;
      ZemStripExtNoun(d);
      ZemStripLongestSuffix(d, kZemExtParticles);
      tryInner = (!d.empty() && known(d)) || d.empty() || !AllAlnum(d);
    }
    if (tryInner) {
      std::string s;
      if (!ZemExtValueToSql(s, column, c2, lenient).empty()) return s;
    }
  }
  if (u.empty()) return std::string();

  size_t digits = 0;
  while (digits < u.size() && u[digits] >= L'0' && u[digits] <= L'9') ++digits;
  if (digits >= 3 && digits < u.size()) {
    wchar_t k = u[digits];
    bool restDigits = digits + 1 < u.size();
    for (size_t j = digits + 1; j < u.size(); ++j)
      if (u[j] < L'0' || u[j] > L'9') restDigits = false;
    bool last = digits + 1 == u.size();
    if ((k == L'x' || k == L'X' || k == L'\u00D7') && (last || restDigits)) return std::string();
    if ((k == L'p' || k == L'P') && last) return std::string();
  }

  std::string alt;
  if (ZemCompileExtAlternatives(column, u, alt, lenient)) return alt;

  std::wstring e = ZemStripSentenceTail(u);
  bool negated = false;
  for (;;) {
    int n = FirstLonger(kValueNegations, e);
    if (n >= 0) {
      e = ZemNormalizeText(e.substr(ZemLen(kValueNegations[n])));
      negated = true;
      continue;
    }
    int r = FirstLonger(kValueRestrictions, e);
    if (r >= 0) {
      e = ZemNormalizeText(e.substr(ZemLen(kValueRestrictions[r])));
      continue;
    }
    break;
  }
  int k = 0;
  if (!e.empty() && ZemParseKindWords(e, &k)) {
    static const char* const kCond[2][3] = {{"IsDir = 0", "IsDir = 1", "1=1"}, {"IsDir = 1", "IsDir = 0", "1=0"}};
    return std::string(kZemSqlPrefix) + kCond[negated ? 1 : 0][k == -1 ? 2 : k];
  }

  if ((u.find(L'或') != std::wstring::npos || u.find(L"还是") != std::wstring::npos) && ContainsAny(u, kOrBlocking))
    return std::string();

  std::vector<ZemExtToken> tokens = ZemSplitExtTokens(u);
  ZemJoinSpelledExtTokens(tokens);
  ZemExtParseState st;
  st.lenient = lenient;
  for (const ZemExtToken& tok : tokens) {
    if (tok.afterBreak) {
      SettleBareNegation(st);
      Commit(st);
      ClearNegation(st);
    }
    if (!ZemApplyExtToken(st, tok)) return std::string();
  }
  SettleBareNegation(st);
  if (st.wanted.empty() && st.excluded.empty())
    return st.dezavozare ? std::string(kZemSqlPrefix) + "1=1" : std::string();
  std::vector<std::wstring> final;
  for (const std::wstring& w : st.wanted) {
    bool refused = false;
    for (const std::wstring& x : st.excluded)
      if (x == w) refused = true;
    if (!refused) ZemAppendUnique(final, w);
  }
  if (!st.wanted.empty() && final.empty()) return std::string();
  std::string cond;
  if (!final.empty()) cond = ZemExtListCondition(column, final, "=", "IN") + " AND IsDir = 0";
  if (!st.excluded.empty()) {
    if (!cond.empty()) cond += " AND ";
    cond += ZemExtListCondition(column, st.excluded, "!=", "NOT IN");
  }
  return kZemSqlPrefix + cond;
}

std::string& ZemExtValueToSql(std::string& out, const char* column, const std::wstring& value, bool lenient) {
  return ZemMemoised(lenient ? "extL" : "ext", column, value, out,
                     [&] { return ZemCompileExtValue(column, value, lenient); });
}
