// Named folders (工作文件夹里面的文档), folder words followed only by name
// conditions, and a plain name followed by a kind word (合同文档).
#include <algorithm>
#include <vector>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/drive.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/stage_recognisers.h"

namespace {

constexpr const wchar_t* kLocationVerbs[] = {L"位于", L"保存在", L"存放在", L"放在", L"存在", L"在"};
constexpr const wchar_t* kFolderWords[] = {L"文件夹", L"目录"};
// 里面 and 里头 stand before 里, so that a lookup in table order takes the whole word and does not
// leave 面 or 头 in front of the rest.
constexpr const wchar_t* kInsideWords[] = {L"里面", L"里头", L"之中", L"里", L"内", L"中", L"下"};
// Tried in this order at each end position in TryFolderWord, so 保存在 is tested before its own
// ending 在, which would leave 保存 stuck to the text on its left.
constexpr const wchar_t* kStoringVerbs[] = {L"保存在", L"存放在", L"位于", L"放在", L"在"};
constexpr const wchar_t* kSeparatorVerbs[] = {L"位于", L"放在", L"在"};
constexpr wchar_t kSeparators[] = L".。,，、;；";
constexpr const wchar_t* kKindTailWords[] = {
    L"文件夹", L"目录",   L"文档",     L"表格",   L"图片",   L"照片",   L"视频",     L"音频",
    L"音乐",   L"压缩包", L"电子书",   L"快捷方式", L"文件", L"PPT",    L"截图",     L"录音",
    L"思维导图", L"扫描件", L"安装包", L"字体",   L"备份",   L"日志文件", L"字幕文件", L"设计源文件"};
// Searched anywhere in the name, not just at its edges. Single characters therefore refuse much:
// 中国文档 is no name with a kind word, because 中国 contains 中.
constexpr const wchar_t* kKindTailStopWords[] = {
    L"有",   L"包含", L"含有", L"带有", L"里面", L"里头", L"中间", L"开头", L"结尾", L"末尾", L"大于",
    L"小于", L"超过", L"以上", L"以内", L"最近", L"昨天", L"今天", L"星期", L"周",   L"月",   L"日",
    L"排",   L"序",   L"统计", L"多少", L"不",   L"没",   L"里",   L"中",   L"内",   L"上",   L"下",
    L"前",   L"后",   L"旁",   L"边",   L"数量", L"个数", L"最多", L"最少", L"评分", L"分数", L"大小",
    L"体积", L"尺寸", L"长度", L"升序", L"降序", L"排序", L"过",   L"了"};
constexpr wchar_t kForbiddenChars[] = L"、，,;；或/";
constexpr wchar_t kUnitLetters[] = L"MGKTgkmt";

// With needChip false, a text that splits without error into no chip is accepted. With needChip
// true it is a failure. A failure leaves out empty.
bool Split(const std::wstring& text, const ZemSplitContext& context, ZemChipList& out, bool needChip) {
  out.clear();
  const bool ok = ZemSplitFragment(text, out, ZemNestSplitContext(context));
  if (!ok || (needChip && out.empty())) {
    out.clear();
    return false;
  }
  return true;
}

// Reads name, folder word, inside word, then optionally 的 and a rest. In 工作文件夹里面的文档 the folder
// word is at 2, the name is 工作 and the rest is 文档. The last folder word counts, so an earlier one
// stays part of the name. All sides are split before list is touched, so the caller can try the
// next folder word after a failure.
bool TryFolderWord(const std::wstring& t, const wchar_t* folder, ZemChipList& list, const ZemSplitContext& context) {
  const size_t w = t.rfind(folder);
  if (w == std::wstring::npos || w < 1) return false;
  const std::wstring after = N(t.substr(w + ZemLen(folder)));
  const int inside = ZemFirstPrefix(kInsideWords, after, false, false);
  if (inside < 0) return false;
  std::wstring rest = N(ZemStripSentenceTail(after.substr(ZemLen(kInsideWords[inside]))));
  if (!rest.empty()) {
    // Text after the inside word must be joined by 的: 工作文件夹里文档 is refused.
    if (rest[0] != L'的') return false;
    rest = ZemTrimBlanks(rest.substr(1));
    while (!rest.empty() && rest.back() == L'的') rest = ZemTrimBlanks(rest.substr(0, rest.size() - 1));
  }
  const std::wstring name = N(t.substr(0, w));
  std::vector<std::wstring> drives;
  // A drive phrase is not a folder name, and a how-many question is not one either, so both are
  // refused here.
  if (name.empty() || name.size() > 120 || ZemParseDrivePhrase(name, &drives) || ZemHasHowManyWord(name)) return false;
  std::wstring folderName = name;
  ZemChipList leading;
  // Looks from the right for a storing verb with text on both sides; e is the position just after
  // the verb. The verb counts only if the text before it splits wholly into chips of dim 3 to 5.
  // Otherwise it stays in the name, as the 在 of 现在项目 does when 现 gives no such chips.
  for (size_t e = name.size(); e >= 1 && leading.empty(); --e) {
    for (const wchar_t* k : kStoringVerbs) {
      const size_t n = ZemLen(k);
      // n > e must be tested first: the sizes are unsigned, and e - n would wrap around to a huge
      // position.
      if (n > e || e - n < 1 || !ZemMatchAt(name, e - n, k)) continue;
      const std::wstring left = N(name.substr(0, e - n)), right = N(name.substr(e));
      ZemChipList chips;
      if (left.empty() || right.empty() || !Split(left, context, chips, true)) continue;
      if (!std::all_of(chips.begin(), chips.end(), [](const ZemChip& c) { return c.dim >= 3 && c.dim <= 5; })) continue;
      folderName = right;
      leading = std::move(chips);
      break;
    }
  }
  // Without a storing verb, the last separator may divide an earlier condition from the folder. In
  // 最近的文档，在工作 the folder is 工作 once 在 is dropped. Here the left part may give no chip, but if it
  // cannot be split the phrase is refused.
  if (leading.empty()) {
    const size_t p = name.find_last_of(kSeparators);
    if (p != std::wstring::npos) {
      const std::wstring left = N(name.substr(0, p));
      folderName = N(name.substr(p + 1));
      const int v = ZemFirstPrefix(kSeparatorVerbs, folderName, false, true);
      if (v >= 0) folderName = N(folderName.substr(ZemLen(kSeparatorVerbs[v])));
      if (left.empty() || folderName.empty() || !Split(left, context, leading, false)) return false;
    }
  }
  ZemChipList after2;
  if (!rest.empty() && !Split(rest, context, after2, false)) return false;
  for (const ZemChip& c : leading) ZemChipAddUnique(list, c);
  // The folder name goes in as it was said, not escaped as a pattern like the name chip of
  // ZemKindTailChips.
  ZemChipAddUnique(list, ZemChip{1, folderName, 0, 1, -2});
  for (const ZemChip& c : after2) ZemChipAddUnique(list, c);
  return true;
}

}  // namespace

const ZemWordList kZemKindTailWords = kKindTailWords;
const ZemWordList kZemKindTailStopWords = kKindTailStopWords;

bool ZemRecognizeNamedFolder(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  std::wstring t = N(ZemStripRequestPrefix(ZemStripEmphasisPrefix(clause)));
  const int v = ZemFirstPrefix(kLocationVerbs, t, false, true);
  if (v >= 0) t = N(t.substr(ZemLen(kLocationVerbs[v])));
  for (const wchar_t* folder : kFolderWords)
    if (TryFolderWord(t, folder, list, context)) return true;
  return false;
}

// Takes folder words off the front and accepts the rest only if it consists of name conditions.
// One chip of another sort refuses the whole clause, and list stays unchanged.
bool ZemFolderPrefixNames(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  std::wstring s = N(clause);
  bool removed = false, bareFolder = false;
  // Several folder words in a row are peeled off. bareFolder is set anew on each turn, so only the
  // last word decides: a final 文件夹 or 目录 without an inside word is refused below.
  for (int w = ZemFirstPrefix(kZemFolderInsideWords, s, false, true); w >= 0;
       w = ZemFirstPrefix(kZemFolderInsideWords, s, false, true)) {
    const std::wstring word = kZemFolderInsideWords[w];
    s = N(s.substr(word.size()));
    removed = true;
    bareFolder = word == L"文件夹" || word == L"目录";
  }
  if (!removed) return false;
  if (!s.empty() && s[0] == L'的') s = N(s.substr(1));
  if (ZemFirstPrefix(kZemContainsVerbs, s, false, true) >= 0) return false;
  if (bareFolder || s.empty()) return false;
  ZemChipList chips;
  if (!Split(s, context, chips, true)) return false;
  if (!std::all_of(chips.begin(), chips.end(), [](const ZemChip& c) { return c.dim == 1 && c.mode == 1; }))
    return false;
  for (const ZemChip& c : chips) ZemChipAddUnique(list, c);
  return true;
}

// t must end with kind, since the length of the front is found by subtraction. 合同文档 with kind 文档
// gives a name chip 合同 and a kind chip 文档.
bool ZemKindTailChips(const std::wstring& t, const std::wstring& kind, ZemChipList& list) {
  std::wstring name = N(t.substr(0, t.size() - kind.size()));
  while (!name.empty() && name.back() == L'的') name = N(name.substr(0, name.size() - 1));
  ZemStripHazyPrefixes(name);
  if (name.empty() || name.size() > 60) return false;
  if (ZemCleanNameText(t) != t) return false;
  for (wchar_t c : name)
    if (Has(kForbiddenChars, c)) return false;
  if (ZemFirstSubstring(kKindTailStopWords, name) >= 0) return false;
  int dir = 0;
  std::string sql;
  // A front that is itself a kind or an extension asks for a type of file, not for a name.
  if (ZemParseKindWords(name, &dir) || !ZemExtValueToSql(sql, "Ext", name, false).empty()) return false;
  // Digits and dots alone are refused, so 2023文档 does not become a name search for 2023.
  if (std::all_of(name.begin(), name.end(), [](wchar_t c) { return (c >= L'0' && c <= L'9') || c == L'.'; }))
    return false;
  // Starts at 1 because each letter is judged by the character before it. In 100M the M follows a
  // digit and reads as a size, so the name is refused; the m of Team follows a letter and passes.
  for (size_t i = 1; i < name.size(); ++i) {
    if (!Has(kUnitLetters, name[i])) continue;
    const wchar_t p = name[i - 1];
    if (Has(L"个几廿卅", p) || ZemDigitValue(p) >= 0 || ZemNumeralUnitValue(p) > 0) return false;
  }
  if (name == L"分组" || name == L"归类" || ZemHasRepeatedDePart(name)) return false;
  // The name chip holds a pattern, so the name is escaped and a dot in it stands for itself.
  ZemChipAddUnique(list, ZemChip{1, ZemRegexEscape(name), 1, -1, -2});
  ZemChipAddUnique(list, ZemChip{12, kind, -1, -1, -2});
  return true;
}

bool ZemRecognizeKindTail(const std::wstring& clause, ZemChipList& list) {
  const std::wstring t = N(ZemStripSentenceTail(N(clause)));
  std::vector<std::wstring> words;
  for (const wchar_t* w : kKindTailWords)
    if (t.size() > ZemLen(w) && ZemEndsWith(t, w)) words.push_back(w);
  // The longest kind word is tried first: 合同日志文件 becomes 合同 with 日志文件, not 合同日志 with 文件. If
  // ZemKindTailChips refuses that, the shorter word gets its turn.
  std::stable_sort(words.begin(), words.end(), [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
  for (const std::wstring& w : words)
    if (ZemKindTailChips(t, w, list)) return true;
  return false;
}
