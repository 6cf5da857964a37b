// Episode and season patterns: one phrase (第5集, S02E05, EP12, 2x05) to a
// pattern that accepts every common spelling of that episode, and such a
// pattern back to 第N集 or 第S季第N集 for display.
#include <algorithm>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"

namespace {

// Converts an episode phrase to a regular expression and such an expression back to display text.
// ZemEpisodeRegex tries the spellings one after another until one can be read, taking its numbers
// through ZemEpisodeNumberAt. ZemEpisodeRegexToText does not parse the expression: it checks the
// fixed start and end and collects the numbers written after 0*. The two directions therefore
// depend on the same constants and on that 0* form, and must be changed together.
constexpr wchar_t kUnits[] = L"集话話回期夜";
// The lookbehind stops EP12 from matching inside STEP12. The group opened here is closed in
// ZemEpisodeRegex just before kSuffix.
constexpr wchar_t kPrefix[] = L"(?<![A-Za-z0-9])(?:[Ss]";
// Without this lookahead the pattern for episode 1 would accept the EP1 at the front of EP12.
constexpr wchar_t kSuffix[] = L"(?![A-Za-z0-9])";

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

size_t SkipBlanks(const std::wstring& t, size_t p) {
  while (p < t.size() && t[p] == L' ') ++p;
  return p;
}

struct Number {
  int64_t value = 0;
  size_t length = 0;
  std::wstring written;
};

bool NumberAt(const std::wstring& t, size_t p, Number& n) {
  return ZemEpisodeNumberAt(t, p, n.value, n.length, n.written);
}

}  // namespace

bool ZemEpisodeNumberAt(const std::wstring& text, size_t start, int64_t& value, size_t& length,
                        std::wstring& written) {
  if (start >= text.size()) return false;
  size_t end = start;
  int64_t v = 0;
  if (IsDigit(text[start])) {
    while (end < text.size() && IsDigit(text[end])) {
      // Stops growing past 9999, so a long run of digits cannot overflow: 123456 stays at 12345
      // while end still moves over the whole run, and the range check then refuses it.
      if (v <= 9999) v = v * 10 + (text[end] - L'0');
      ++end;
    }
  } else {
    while (end < text.size() && (ZemDigitValue(text[end]) >= 0 || ZemNumeralUnitValue(text[end]) > 0 ||
                                 text[end] == L'廿' || text[end] == L'卅'))
      ++end;
    // The whole run has to parse as one numeral; it is not shortened until something fits.
    if (end == start || !ZemParseNumeral(text.substr(start, end - start), &v)) return false;
  }
  if (v < 1 || v > 9999) return false;
  value = v;
  length = end - start;
  written = text.substr(start, length);
  return true;
}

bool ZemEpisodeRegex(const std::wstring& phrase, std::wstring& pattern) {
  std::wstring t = ZemNormalizeText(ZemStripSentenceTail(ZemNormalizeText(phrase)));
  while (!t.empty() && t.back() == L'的') t = ZemNormalizeText(t.substr(0, t.size() - 1));
  if (t.empty() || t.size() > 20) return false;
  // A spelling that fails halfway may leave a number here. For 2x05 the unit test first puts 2 in
  // episode, and the last branch then overwrites it with 5.
  Number episode, season;
  bool hasSeason = false, read = false;
  // 第 N unit
  if (t[0] == L'第') {
    // Blanks may stand before the unit as after 第 (第 12 话), as the
    // pattern itself allows.
    const size_t p = SkipBlanks(t, 1);
    if (NumberAt(t, p, episode)) {
      const size_t u = SkipBlanks(t, p + episode.length);
      read = u < t.size() && ZemInSet(kUnits, t[u]);
    }
  }
  // N unit
  if (!read && NumberAt(t, 0, episode) && episode.length < t.size() && ZemInSet(kUnits, t[episode.length]))
    read = true;
  // S season [sep] E episode
  if (!read && (t[0] == L'S' || t[0] == L's')) {
    size_t p = SkipBlanks(t, 1);
    if (NumberAt(t, p, season)) {
      p = SkipBlanks(t, p + season.length);
      if (p < t.size() && ZemInSet(L" -_.", t[p])) p = SkipBlanks(t, p + 1);
      if (p < t.size() && (t[p] == L'E' || t[p] == L'e')) {
        p = SkipBlanks(t, p + 1);
        if (NumberAt(t, p, episode)) read = hasSeason = true;
      }
    }
  }
  // E [P] [.] episode
  if (!read && (t[0] == L'E' || t[0] == L'e')) {
    size_t p = SkipBlanks(t, 1);
    if (p < t.size() && (t[p] == L'P' || t[p] == L'p')) p = SkipBlanks(t, p + 1);
    if (p < t.size() && t[p] == L'.') p = SkipBlanks(t, p + 1);
    if (NumberAt(t, p, episode)) read = true;
  }
  // season x episode
  if (!read && NumberAt(t, 0, season)) {
    size_t p = SkipBlanks(t, season.length);
    if (p < t.size() && ZemInSet(L"xX×", t[p])) {
      p = SkipBlanks(t, p + 1);
      if (NumberAt(t, p, episode)) read = hasSeason = true;
    }
  }
  if (!read) return false;
  const std::wstring n = std::to_wstring(episode.value);
  const std::wstring e = L"0*" + n;
  // Keeps the written form beside the plain number, so 第十二集 yields 12|十二 and names using either
  // are found.
  const std::wstring g = episode.written == n ? n : n + L"|" + episode.written;
  // The open season has no 0* in front, which keeps it out of the numbers ZemEpisodeRegexToText
  // collects.
  const std::wstring q = hasSeason ? L"0*" + std::to_wstring(season.value) : L"[0-9]{1,2}";
  pattern = std::wstring(kPrefix) + q + L"[ ._-]*[Ee]" + e + L"|[Ee][Pp]?[ ._-]*" + e + L"|" + q +
            L"[ ._-]*[xX×][ ._-]*" + e + L"|第[ ]*0*(?:" + g + L")[ ]*[" + kUnits + L"]" + L"|0*(?:" + g +
            L")[ ]*[" + kUnits + L"])" + kSuffix;
  return true;
}

bool ZemEpisodeRegexToText(const std::wstring& pattern, std::wstring& text) {
  const size_t pre = ZemLen(kPrefix), suf = ZemLen(kSuffix);
  // The size test comes first so that the subtraction for the suffix position cannot wrap below
  // zero.
  if (pattern.size() <= pre + suf || pattern.compare(0, pre, kPrefix) != 0 ||
      pattern.compare(pattern.size() - suf, suf, kSuffix) != 0)
    return false;
  std::vector<int64_t> values;
  for (size_t i = 0; i + 2 < pattern.size() + 0; ++i) {
    if (pattern[i] != L'0' || pattern[i + 1] != L'*' || !IsDigit(pattern[i + 2])) continue;
    size_t j = i + 2;
    int64_t v = 0;
    while (j < pattern.size() && IsDigit(pattern[j])) {
      if (v < 1000000000) v = v * 10 + (pattern[j] - L'0');
      ++j;
    }
    if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
    i = j - 1;
  }
  if (values.size() == 1) {
    text = L"第" + std::to_wstring(values[0]) + L"集";
    return true;
  }
  if (values.size() == 2) {
    // The season part comes first in the pattern, so S02E05 collects 2 and then 5 and reads
    // 第2季第5集.
    text = L"第" + std::to_wstring(values[0]) + L"季第" + std::to_wstring(values[1]) + L"集";
    return true;
  }
  return false;
}
