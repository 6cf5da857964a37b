// Shape tests that route or refuse a clause: does it count something
// (三个mp3, 至少5个文件夹), is it only a month and day (3月5日), does it only
// count items (三个文件, 一堆文件夹), which is no file condition.
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/contains.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"

namespace {

constexpr wchar_t kNumeralFirsts[] = L"0123456789六十卅千四廿百八七万三九两二五俩";
const wchar_t* const kVague[] = {L"好几百", L"好几千", L"好几十", L"上百", L"数百", L"成百", L"上千",
                                 L"数千",   L"成千",   L"几百",   L"几千", L"几十", L"十几", L"十好几",
                                 L"大几十", L"好几万", L"几万",   L"万把", L"千把", L"百把"};
const wchar_t* const kComparators[] = {L"不少于", L"不低于", L"至少",   L"最少",       L"起码", L"不下",
                                       L"不超过", L"不多于", L"至多",   L"最多",       L"顶多", L"少于",
                                       L"不到",   L"大于等于", L"大于或等于", L"不小于", L"小于等于", L"小于或等于",
                                       L"不大于", L"小于",   L"低于",   L"不足",       L"超过", L"超出",
                                       L"多于",   L"大于",   L"不止",   L"足足"};
const wchar_t* const kSizeMarks[] = {L"kb", L"mb", L"gb", L"tb", L"pb", L"兆", L"字节"};
const wchar_t* const kItemWords[] = {L"文件", L"文件夹", L"目录", L"东西", L"条目", L"项", L"资料"};
const wchar_t* const kMany[] = {L"很多", L"许多", L"大量", L"不少", L"若干", L"好几", L"好些", L"一堆",
                                L"一叠", L"一摞", L"一批", L"一帮", L"一串", L"成堆", L"大堆"};
constexpr wchar_t kCountChars[] = L"三四五六七八九十百千万亿几数堆批些叠摞";

size_t MeasureAt(const std::wstring& text, size_t pos) {
  for (const wchar_t* m : kZemMeasureWords) {
    const size_t n = ZemLen(m);
    if (ZemMatchAt(text, pos, m, true) && pos + n < text.size()) return n;
  }
  return 0;
}

}  // namespace

const ZemWordList kZemVagueQuantityWords = kVague;
const ZemWordList kZemCountedComparatorWords = kComparators;
const ZemWordList kZemSizeUnitMarks = kSizeMarks;
const ZemWordList kZemItemWords = kItemWords;
const ZemWordList kZemCountManyWords = kMany;
const wchar_t kZemCountChars[] = L"三四五六七八九十百千万亿几数堆批些叠摞";

bool ZemIsCountedSubjectPhrase(const std::wstring& text) {
  if (text.empty()) return false;
  const bool qualifies = ZemInSet(kNumeralFirsts, text[0]) || ZemFirstPrefix(kVague, text, false, false) >= 0 ||
                         ZemFirstPrefix(kComparators, text, false, false) >= 0 ||
                         (text.size() >= 2 && text[0] == L'一' && ZemInSet(L"十百千万亿", text[1]));
  if (!qualifies) return false;
  std::vector<ZemContainsTerm> terms;
  if (!ZemParseContainsValue(text, terms)) return false;
  for (const ZemContainsTerm& t : terms) {
    if (t.op == 0 || t.subject.empty() || !ZemIsConditionValue(t.subject)) continue;
    return ZemFirstSubstring(kSizeMarks, ZemLowerAscii(t.subject)) < 0;
  }
  return false;
}

bool ZemIsMonthDayText(const std::wstring& text) {
  std::wstring t = ZemNormalizeText(text);
  while (!t.empty() && t.back() == L'的') t.pop_back();
  size_t p = 0;
  while (p < t.size() && IsNumeral(t[p])) ++p;
  if (p == 0 || p >= t.size() || t[p] != L'月') return false;
  const size_t start = ++p;
  while (p < t.size() && IsNumeral(t[p])) ++p;
  if (p == start) return false;
  return p == t.size() || (p + 1 == t.size() && (t[p] == L'日' || t[p] == L'号'));
}

bool ZemIsItemCountPhrase(const std::wstring& text) {
  std::wstring m = ZemNormalizeText(text);
  m = ZemNormalizeText(ZemStripRequestPrefix(m));
  m = ZemNormalizeText(ZemStripEmphasisPrefix(m));
  m = ZemNormalizeText(ZemStripSentenceTail(m));
  while (!m.empty() && m.back() == L'的') m.pop_back();
  m = ZemNormalizeText(m);
  if (m.empty()) return false;
  size_t p = 0;
  if (m.size() > 2 && ZemStartsWith(m, L"若干")) {
    // 若干 and a measure word, or 若干 alone when the measure word begins the
    // item word (若干条目).
    p = 2 + MeasureAt(m, 2);
    if (p > 2 && ZemFirstEqual(kItemWords, ZemNormalizeText(m.substr(p)), false) < 0) p = 2;
  } else {
    const int q = ZemFirstPrefix(kZemEachWords, m, false, true);
    p = q >= 0 ? ZemLen(kZemEachWords[q]) : 0;
    bool measureEnds = false;
    if (q >= 0)
      for (const wchar_t* w : kZemMeasureWords)
        if (ZemLen(w) == 1 && kZemEachWords[q][p - 1] == w[0]) measureEnds = true;
    if (!measureEnds) {
      for (int k = 0; k < 4 && p < m.size() && (IsNumeral(m[p]) || m[p] == L'几' || m[p] == L'数'); ++k) ++p;
      const size_t n = MeasureAt(m, p);
      if (!n) return false;
      p += n;
    }
  }
  const std::wstring head = m.substr(0, p);
  const std::wstring rest = ZemNormalizeText(m.substr(p));
  if (ZemFirstEqual(kItemWords, rest, false) < 0) return false;
  if (ZemFirstSubstring(kMany, head) >= 0) return true;
  if (ZemFirstEqual(kVague, head, false) >= 0) return false;
  for (wchar_t c : head)
    if (ZemInSet(kCountChars, c)) return true;
  return false;
}
