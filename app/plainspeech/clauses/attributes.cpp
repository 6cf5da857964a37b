// Attribute clauses: 隐藏文件, 只读的文件夹, 文件属性是隐藏和系统, 属性H,
// 没有隐藏属性的mp3. One attribute chip whose value lists the items as
// written, blank-separated, and the object the clause speaks of (a kind word
// or an extension text) for the caller to add as an extension chip.
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"

namespace {

// Peels an attribute clause from both ends and checks what remains item by item. Lead words go
// first, then tail words, which may name the object, and then an extension after the last 的. The
// rest is cut at connectors, and one item that is no attribute refuses the clause.
// ZemStrictAttributeClause runs the same steps and then limits the items to a fixed word list, and
// ZemAddChipWithExtension stores the chip together with the object found.
const wchar_t* const kLeadPhrases[] = {L"文件属性是", L"文件属性为", L"文件属性", L"带有属性", L"带属性", L"有属性",
                                       L"属性是",     L"属性为",     L"属性有",   L"属性的",   L"属性"};
constexpr wchar_t kLeadChars[] = L"是为有带:：的";
const wchar_t* const kTailWords[] = {L"的文件", L"的文件夹", L"的属性", L"文件夹", L"目录",
                                     L"文件",   L"条目",     L"属性",   L"的"};
const wchar_t* const kObjectKinds[] = {L"文件", L"文件夹", L"目录"};
const wchar_t* const kConnectors[] = {L"以及", L"并且", L"而且", L"同时", L"和", L"与", L"及", L"、",
                                      L"，",   L",",    L" ",    L"的",   L"也", L"既", L"又"};
// The strict form accepts just these full words, so a letter such as H passes the loose form
// alone.
const wchar_t* const kStrictWords[] = {L"隐藏", L"只读", L"系统", L"加密", L"已加密", L"存档",
                                       L"稀疏", L"脱机", L"离线", L"不被索引", L"校验流"};

}  // namespace

const ZemWordList kZemAttrLeadPhrases = kLeadPhrases;
const ZemWordList kZemAttrTailWords = kTailWords;
const ZemWordList kZemAttrConnectors = kConnectors;
const ZemWordList kZemStrictAttributeWords = kStrictWords;

// The object is cleared on entry and may already be filled when a later step returns false, so
// callers must go by the return value. The chip is written at the end, on success.
bool ZemAttributeClauseToChip(const std::wstring& clause, ZemChip& chip, std::wstring* object) {
  if (object) object->clear();
  std::wstring a = ZemNormalizeText(clause);
  if (a.empty()) return false;
  // Set when a phrase with 属性 was removed; a single lead character does not set it.
  bool named = false;
  // Repeats until nothing more comes off, since removing one lead can expose another.
  for (bool again = true; again;) {
    again = false;
    const int p = ZemFirstPrefix(kLeadPhrases, a, false, true);
    if (p >= 0) {
      a = ZemNormalizeText(a.substr(ZemLen(kLeadPhrases[p])));
      named = again = true;
    } else if (a.size() > 1 && ZemInSet(kLeadChars, a[0])) {
      a = ZemNormalizeText(a.substr(1));
      again = true;
    }
  }
  bool kindTaken = false;
  for (;;) {
    const int w = ZemFirstSuffix(kTailWords, a, false, true);
    if (w < 0) break;
    std::wstring word = ZemNormalizeText(kTailWords[w]);
    if (ZemStartsWith(word, L"的")) word = word.substr(1);
    if (ZemFirstEqual(kObjectKinds, word, false) >= 0) {
      // A clause speaks of one object: 隐藏文件文件夹 gives up 文件夹 and then 文件, and is refused.
      if (kindTaken) return false;
      if (object) *object = word;
      kindTaken = true;
    }
    a = ZemNormalizeText(a.substr(0, a.size() - ZemLen(kTailWords[w])));
  }
  // Without a kind word, the text after the last 的 may be an extension: 没有隐藏属性的mp3 gives the
  // object mp3 and leaves 没有隐藏属性.
  if (!kindTaken && a.size() > 1) {
    const size_t de = a.rfind(L'的');
    if (de != std::wstring::npos && de + 1 < a.size()) {
      const std::wstring s = ZemNormalizeText(a.substr(de + 1));
      if (!s.empty() && !IsKindWords(s) && !ZemExtSqlOf(s).empty()) {
        a = ZemNormalizeText(a.substr(0, de));
        if (object) *object = s;
        // What stood before the object may end in a tail word of its own
        // (没有隐藏属性的mp3); kind words are no second object here.
        for (;;) {
          const int w = ZemFirstSuffix(kTailWords, a, false, true);
          if (w < 0) break;
          std::wstring word = ZemNormalizeText(kTailWords[w]);
          if (ZemStartsWith(word, L"的")) word = word.substr(1);
          if (ZemFirstEqual(kObjectKinds, word, false) >= 0) break;
          a = ZemNormalizeText(a.substr(0, a.size() - ZemLen(kTailWords[w])));
        }
      }
    }
  }
  if (a.empty()) return false;
  std::wstring value;
  size_t pos = 0;
  // Every pass moves forward, over an item or over a run of connectors. 隐藏和系统 gives 隐藏, then 系统,
  // and the value 隐藏 系统.
  while (pos < a.size()) {
    size_t end = pos;
    while (end < a.size() && ZemFirstAt(kConnectors, a, end, false) < 0) ++end;
    const std::wstring item = ZemNormalizeText(a.substr(pos, end - pos));
    pos = end;
    for (int c; pos < a.size() && (c = ZemFirstAt(kConnectors, a, pos, false)) >= 0;) pos += ZemLen(kConnectors[c]);
    if (item.empty()) continue;
    std::wstring word;
    if (!ZemParseAttributeValue(item, nullptr, nullptr, &word)) return false;
    // A single ASCII letter counts as an attribute just after 属性: 属性H passes, a lone H does not.
    if (!named && word.size() == 1 && word[0] < 0x80) return false;
    // A blank is itself a connector, so items hold none and the value can be cut at blanks again.
    if (!value.empty()) value += L' ';
    value += item;
  }
  if (value.empty()) return false;
  chip.dim = 8;
  chip.value = value;
  chip.mode = -1;
  return true;
}

// Works on a copy, so the chip keeps its old content when an item is not in the strict list; the
// object may still have changed.
bool ZemStrictAttributeClause(const std::wstring& clause, ZemChip& chip, std::wstring* object) {
  ZemChip c;
  if (!ZemAttributeClauseToChip(clause, c, object)) return false;
  size_t pos = 0;
  // The last item ends at the value's size, which puts pos one past it and stops the loop.
  while (pos <= c.value.size()) {
    size_t end = c.value.find(L' ', pos);
    if (end == std::wstring::npos) end = c.value.size();
    if (ZemFirstEqual(kStrictWords, c.value.substr(pos, end - pos), false) < 0) return false;
    pos = end + 1;
  }
  chip = c;
  return true;
}

// Takes the object from the functions above as the extension; an empty one adds no second chip.
void ZemAddChipWithExtension(ZemChipList& list, const ZemChip& chip, const std::wstring& extension) {
  ZemChipAddUnique(list, chip);
  if (!extension.empty()) ZemChipAddUnique(list, ZemChip{12, extension, -1, -1, -2});
}
