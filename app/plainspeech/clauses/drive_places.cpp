// A drive or a known folder inside a clause with other conditions: C盘里的
// 大文件, 保存在D盘的照片, 下载里的pdf, 上周修改的E盘的文档. The place becomes a
// path chip (the drive phrase as written or the canonical folder name); the
// other parts are split through the fragment splitter.
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/drive.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/split/frame.h"

namespace {

const wchar_t* const kPlaceConjunctions[] = {L"或者", L"或是", L"还是", L"以及", L"或", L"和", L"与",
                                             L"及",   L"跟",   L"、",   L",",    L"，", L"|",  L"/"};
const wchar_t* const kCanonicalFolders[] = {L"桌面",     L"下载",     L"文档",     L"图片",     L"音乐",
                                            L"视频",     L"用户目录", L"收藏夹",   L"启动菜单", L"回收站",
                                            L"程序文件", L"系统目录", L"系统文件", L"临时目录", L"onedrive"};

bool IsDrivePhrase(const std::wstring& s) {
  std::vector<std::wstring> roots;
  return !s.empty() && ZemParseDrivePhrase(s, &roots);
}
bool StartsWithPlaceConjunction(const std::wstring& s) { return ZemFirstPrefix(kPlaceConjunctions, s, false, false) >= 0; }
ZemChip PathChip(const std::wstring& v) { return ZemChip{11, v, -1, -1, -2}; }
bool SplitPart(const std::wstring& text, ZemChipList& out, const ZemSplitContext& context) {
  return ZemSplitFragment(text, out, ZemNestSplitContext(context)) && !out.empty();
}

}  // namespace

const ZemWordList kZemPlaceConjunctions = kPlaceConjunctions;
const ZemWordList kZemCanonicalFolderNames = kCanonicalFolders;

void ZemNegExtChipsToContains(ZemChipList& list) {
  for (ZemChip& c : list) {
    if (c.dim != 12) continue;
    const std::string sql = ZemExtSqlOf(c.value);
    if (sql.find("!=") == std::string::npos && sql.find("NOT IN") == std::string::npos) continue;
    const std::wstring value = ZemStripTrailingDe(c.value);
    if (value.empty()) continue;
    c.dim = 15;
    c.value = value;
    c.mode = -1;
  }
}

bool ZemFindDriveSplit(const std::wstring& clause, size_t start, std::wstring& drive, std::wstring& rest,
                       size_t& next, bool& atLocation) {
  for (size_t a = start; a < clause.size(); ++a) {
    const wchar_t c = clause[a];
    size_t d = 0;
    bool location = false;
    if (ZemInSet(L"盘区外", c)) {
      d = a + 1;
      if (ZemMatchAt(clause, a + 1, L"根目录")) d = a + 4;
    } else if (ZemInSet(L"上下中内的里", c)) {
      d = a;
      location = true;
    } else {
      continue;
    }
    next = a + 1;
    if (d == 0 || d >= clause.size() || !ZemMayCutAt(clause, d)) continue;
    std::wstring left = ZemNormalizeText(clause.substr(0, d));
    std::wstring right = ZemNormalizeText(clause.substr(d));
    if (left.empty() || right.empty() || StartsWithPlaceConjunction(right)) continue;
    ZemStripLeadingLocation(right);
    if (right.empty()) continue;
    ZemStripStorageVerb(left);
    if (!IsDrivePhrase(left)) continue;
    drive = left;
    rest = right;
    atLocation = location;
    return true;
  }
  return false;
}

bool ZemSplitAfterDrivePhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  size_t start = 1, next = 0;
  std::wstring drive, rest;
  bool atLocation = false;
  while (ZemFindDriveSplit(clause, start, drive, rest, next, atLocation)) {
    start = next;
    if (atLocation && context.dictionary && !context.dictionary->empty()) {
      ZemChipList dictionary;
      if (ZemDictionaryChips(rest, dictionary, context.dictionary, ZemNestSplitContext(context))) continue;
    }
    ZemChipList chips;
    if (!SplitPart(rest, chips, context)) continue;
    ZemChipAddUnique(list, PathChip(drive));
    for (const ZemChip& c : chips) ZemChipAddUnique(list, c);
    return true;
  }
  return false;
}

bool ZemSplitAfterKnownFolder(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  std::wstring t = clause;
  while (t.size() > 2 && (ZemStartsWith(t, L"位于") || ZemStartsWith(t, L"存在"))) t = ZemNormalizeText(t.substr(2));
  while (t.size() >= 2 && (t[0] == L'在' || t[0] == L'从')) t = ZemNormalizeText(t.substr(1));
  if (t.size() < 3) return false;
  for (size_t i = t.size() - 1; i >= 2; --i) {
    if (!ZemMayCutAt(t, i)) continue;
    const std::wstring prefix = t.substr(0, i);
    std::wstring place;
    std::wstring rest = ZemNormalizeText(t.substr(i));
    if (std::wstring canonical; ZemKnownFolderWord(prefix, &canonical)) {
      place = canonical;
    } else {
      const std::wstring name = ZemNormalizeText(prefix);
      if (ZemFirstEqual(kCanonicalFolders, name, false) < 0) continue;
      if (!ZemExtSqlOf(name).empty() || ZemEndsWith(name, L"文件") || ZemEndsWith(name, L"目录") ||
          ZemEndsWith(name, L"文件夹"))
        continue;
      if (ZemLocationSuffixLength(rest.c_str(), rest.size(), 0, true, true) == 0) continue;
      place = name;
    }
    ZemStripLeadingLocation(rest);
    ZemChipList chips;
    if (rest.empty() || !SplitPart(rest, chips, context)) continue;
    ZemChipAddUnique(list, PathChip(place));
    for (const ZemChip& c : chips) ZemChipAddUnique(list, c);
    return true;
  }
  return false;
}

bool ZemSplitAroundDrivePhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  for (size_t i = 1; i < clause.size(); ++i) {
    if (!ZemMayCutAt(clause, i) || ZemInSet(L"—–－-、，,;；", clause[i - 1])) continue;
    for (size_t j = std::min<size_t>(16, clause.size() - i); j >= 2; --j) {
      if (!ZemMayCutAt(clause, i + j)) continue;
      if (!ZemSpendClauseWork(j)) return false;
      std::wstring b = ZemNormalizeText(clause.substr(i, j));
      if (!IsDrivePhrase(b)) continue;
      ZemStripLocationWords(b, false);
      while (b.size() > 2 && b.back() == L'的') b.pop_back();
      b = ZemNormalizeText(b);
      if (b.empty()) continue;
      std::wstring right = ZemNormalizeText(clause.substr(i + j));
      std::wstring left = ZemNormalizeText(clause.substr(0, i));
      ZemStripTrailingPlacement(left);
      if (left.empty()) continue;
      ZemChipList leftChips, rightChips;
      if (!right.empty()) {
        if (StartsWithPlaceConjunction(right)) continue;
        ZemStripLeadingLocation(right);
        if (right.empty() || !SplitPart(left, leftChips, context) || !SplitPart(right, rightChips, context)) continue;
        bool path = false;
        for (const ZemChip& c : rightChips) path = path || c.dim == 11;
        if (path) continue;
      } else if (!SplitPart(left, leftChips, context)) {
        continue;
      }
      ZemNegExtChipsToContains(leftChips);
      for (const ZemChip& c : leftChips) ZemChipAddUnique(list, c);
      ZemChipAddUnique(list, PathChip(b));
      for (const ZemChip& c : rightChips) ZemChipAddUnique(list, c);
      return true;
    }
  }
  return false;
}
