// Tests the recognisers share when they look for a cut: would a cut tear a
// number from its comparator or unit, is a text only a quantity or only
// quality words, is it the value of some condition; and three value
// utilities (extension label, trailing separators, extension chip).
#include <cwchar>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/rating.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/size_value.h"
#include "app/plainspeech/time_value.h"

namespace {

const wchar_t* const kNumberLeads[] = {
// 37
    L"大于等于", L"小于等于", L"不小于", L"不大于", L"不少于", L"不超过", L"不低于", L"不高于", L"大于", L"小于", L"高于", L"低于", L"超过", L"不到",
    L"多于", L"少于", L"等于", L"不为", L"至少", L"最多", L"最少", L"正好", L"恰好", L"以上", L"以下", L"以内", L"之内", L"评分", L"分数",
    L"大小", L"尺寸", L"长度", L"数量", L"个数", L"数目", L"条数", L"项数"
};
const wchar_t* const kCutComparators[] = {
// 28
    L"大于等于", L"小于等于", L"不小于", L"不大于", L"不多于", L"不少于", L"不高于", L"不低于", L"不超过", L"大于", L"小于", L"高于", L"低于", L"超过",
    L"不到", L"多于", L"少于", L"至少", L"至多", L"最多", L"最少", L"以上", L"以下", L"以内", L"之内", L"=", L"<", L">"
};
const wchar_t* const kApproximations[] = {L"差不多", L"将近", L"大概", L"大约", L"快", L"约"};
const wchar_t* const kSizeMentions[] = {L"兆", L"字节", L"千字节", L"kb",   L"mb",   L"gb",   L"tb",   L"大于",
                                        L"小于", L"超过", L"不到",   L"多于", L"少于", L"以上", L"以下", L"以内"};
const wchar_t* const kWeekdays[] = {L"周", L"星期", L"礼拜"};
const wchar_t* const kExtLabelWords[] = {L"文件扩展名", L"扩展名", L"后缀名", L"后缀",    L"文件格式",
                                         L"格式",       L"副档名", L"文件类型", L"类型"};
const wchar_t* const kQualityLists[] = {L"以及", L"和", L"与", L"及", L"、"};

bool IsDigitOrNumeral(wchar_t c) { return ZemIsDigitChar(c) || ZemIsNumeralChar(c); }

}  // namespace

const ZemWordList kZemNumberLeadWords = kNumberLeads;
const ZemWordList kZemCutComparatorWords = kCutComparators;
const ZemWordList kZemApproximationWords = kApproximations;
const ZemWordList kZemSizeMentionWords = kSizeMentions;
const ZemWordList kZemWeekdayWords = kWeekdays;
const ZemWordList kZemExtLabels = kExtLabelWords;
const ZemWordList kZemQualityListWords = kQualityLists;
const wchar_t kZemQuantityChars[] = L"百千万亿十来几多个张条份首本部名位篇项页枚颗批堆双套";
const wchar_t kZemDateUnitChars[] = L"月日号年点时秒周季";
const wchar_t kZemTrailingSeparators[] = L"、，,；;";

std::string ZemExtSqlOf(const std::wstring& text) {
  std::string sql;
  ZemExtValueToSql(sql, "Ext", text, false);
  return sql;
}

bool ZemIsDigitChar(wchar_t c) {
  if (ZemLibraryCharClass(c).digit) return true;
  const int v = ZemDigitValue(c);
  return v >= 0 && v <= 9;
}

bool ZemNumberFollowsComparator(const std::wstring& text, size_t pos) {
  if (pos == 0 || pos >= text.size() || !IsDigitOrNumeral(text[pos])) return false;
  std::wstring before = ZemNormalizeText(text.substr(0, pos));
  while (!before.empty() && before.back() == L'的') before = ZemNormalizeText(before.substr(0, before.size() - 1));
  return ZemFirstSuffix(kNumberLeads, before, false, false) >= 0;
}

bool ZemDateUnitFollowsNumber(const std::wstring& text, size_t pos) {
  if (pos == 0 || pos >= text.size()) return false;
  return IsDigitOrNumeral(text[pos - 1]) && ZemInSet(kZemDateUnitChars, text[pos]);
}

bool ZemIsWeekdayNumberAt(const std::wstring& text, size_t pos) {
  if (pos == 0 || pos >= text.size() || !ZemIsDigitChar(text[pos])) return false;
  return ZemFirstSuffix(kWeekdays, text.substr(0, pos), false, false) >= 0;
}

bool ZemIsBareQuantity(const std::wstring& text) {
  std::wstring t = ZemNormalizeText(text);
  bool number = false;
  for (;;) {
    // An approximation word ending in a quantity character (差不多) is
    // taken whole before its 多 could be read as part of the number.
    while (!t.empty() && ZemFirstSuffix(kApproximations, t, false, false) < 0) {
      const wchar_t c = t.back();
      if (ZemIsDigitChar(c) || ZemNumeralUnitValue(c) >= 1 || c == L'廿' || c == L'卅') {
        number = true;
      } else if (!ZemInSet(kZemQuantityChars, c)) {
        break;
      }
      t.pop_back();
    }
    const int a = ZemFirstSuffix(kApproximations, t, false, false);
    if (a < 0) break;
    t.erase(t.size() - ZemLen(kApproximations[a]));
  }
  return number && t.empty();
}

bool ZemHasComparatorWord(const std::wstring& text) {
  static const ZemWordIndex kIndex(kCutComparators);
  return kIndex.FirstSubstring(text) >= 0;
}

bool ZemHasNumberOrSizeWord(const std::wstring& text) {
  for (wchar_t c : text)
    if (c >= L'0' && c <= L'9') return true;
  return ZemFirstSubstring(kSizeMentions, ZemLowerAscii(text)) >= 0;
}

bool ZemIsQualityWordsOnly(const std::wstring& text) {
  if (ZemFirstSubstring(kQualityLists, text) >= 0) return false;
  std::wstring copy = text;
  for (;;) {
    ZemChip chip;
    bool hasSize = false;
    if (!ZemStripQualityTail(copy, chip, hasSize) || hasSize) return false;
    if (copy.empty()) return true;
  }
}

bool ZemIsConditionValue(const std::wstring& text) {
  if (text.empty()) return false;
  if (text.size() >= 2 && ZemInSet(L"月日号年季周", text[0]) && text[1] >= L'0' && text[1] <= L'9') return false;
  if (IsKindWords(text)) return true;
  if (!ZemExtSqlOf(text).empty()) return true;
  std::string sql;
  if (!ZemSizeValueToSql(sql, "Size", text).empty()) return true;
  if (!ZemScoreValueToSql(sql, "Score", text).empty()) return true;
  return !ZemTimeValueToSql(sql, "ModTime", text).empty();
}

bool ZemExtSqlIsVacuous(const std::wstring& text, const std::string& extSql) {
  return extSql.size() > 2 && extSql.find("1=1") != std::string::npos && (text.empty() || !IsKindWords(text));
}

std::wstring ZemStripExtLabel(const std::wstring& text) {
  const int label = ZemFirstPrefix(kExtLabelWords, text, true, true);
  if (label < 0) return text;
  std::wstring rest = ZemNormalizeText(text.substr(ZemLen(kExtLabelWords[label])));
  while (!rest.empty() && ZemInSet(L"是为:：", rest[0])) rest = ZemNormalizeText(rest.substr(1));
  if (!rest.empty() && !ZemExtSqlOf(rest).empty()) return rest;
  return text;
}

std::wstring ZemTrimTrailingSeparators(const std::wstring& text) {
  std::wstring t = text;
  while (!t.empty() && ZemInSet(kZemTrailingSeparators, t.back())) t.pop_back();
  return ZemNormalizeText(t);
}

bool ZemExtWordToChip(const std::wstring& text, ZemChip& chip) {
  if (text.empty()) return false;
  size_t offset = 0;
  // A quantifier alone (每个, 所有) names no extension.
  if ((ZemMatchQuantifierPrefix(text, &offset) && offset >= text.size()) ||
      ZemFirstEqual(kZemEachWords, text, true) >= 0)
    return false;
  const std::string sql = ZemExtSqlOf(text);
  if (sql.empty() || ZemExtSqlIsVacuous(text, sql)) return false;
  chip.dim = 12;
  chip.value = text;
  chip.mode = -1;
  return true;
}
