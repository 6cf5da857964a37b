// Small questions the recognisers ask about a piece of text before they
// claim it: would a cut split a token, is this a size unit, a resolution, a
// play length, a folder level, every week. Pure functions, no chips.
#include <cwchar>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"

namespace {

// 千, 万, 百 and 十 are listed too, so in 三百 the 百 after a numeral already counts as a unit.
const wchar_t* const kSizeUnits[] = {L"字节", L"比特", L"兆", L"千", L"万", L"亿",
                                     L"吉",   L"太",   L"拍", L"艾", L"百", L"十"};
// Compared with the whole text, so compounds such as 视频文件 need entries of their own.
const wchar_t* const kMedia[] = {L"视频",   L"影片",     L"电影",     L"片子",   L"短片",   L"小视频",
                                 L"短视频", L"动漫",     L"动画",     L"番剧",   L"剧集",   L"连续剧",
                                 L"电视剧", L"纪录片",   L"预告片",   L"宣传片", L"微电影", L"直播回放",
                                 L"回放",   L"录像",     L"录屏",     L"影像",   L"视频文件", L"影片文件",
                                 L"图片",   L"图像",     L"照片",     L"相片",   L"截图",   L"图"};
// Searched for anywhere in a text. The single 图 of the list above is left out here, where it would
// also hit words such as 图书.
const wchar_t* const kMediaMentions[] = {L"视频", L"影片", L"电影", L"片子", L"短片", L"动漫", L"动画", L"录像",
                                         L"录屏", L"影像", L"图片", L"图像", L"照片", L"相片", L"截图"};
const wchar_t* const kDurationUnits[] = {L"秒钟", L"秒", L"分钟", L"刻", L"小时", L"钟头"};
const wchar_t* const kDurationBounds[] = {L"以上", L"以下", L"不到", L"不足", L"超过", L"出头", L"左右", L"上下"};
// Searched for anywhere in the phrase, so a single character such as 到 also hits inside longer
// words.
const wchar_t* const kTimeScopes[] = {L"内",   L"以内", L"之内", L"以前", L"之前", L"之后", L"以后",
                                      L"前",   L"后",   L"以来", L"往回", L"往前", L"最近", L"近",
                                      L"过去", L"这",   L"那",   L"来",   L"到",   L"至",   L"间"};
const wchar_t* const kLevelTargets[] = {L"目录", L"文件夹", L"盘", L"磁盘", L"文件夹里"};
const wchar_t* const kPeriods[] = {L"星期", L"礼拜", L"周", L"月", L"年", L"季", L"日", L"天"};
// 一个 stands before 一: if 一 alone were cut from 每一个月, the remaining 个月 would match no period.
const wchar_t* const kEveryFillers[] = {L"一个", L"一", L"个"};
const wchar_t* const kBounds[] = {L"以下", L"以上", L"以内", L"之内", L"左右", L"之间", L"的"};

bool IsValueDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiAlnum(wchar_t c) {
  return IsValueDigit(c) || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}
// Wider than IsValueDigit, since it also accepts full-width digits; the resolution tests use the
// ASCII version only.
bool IsWideDigit(wchar_t c) { return ZemLibraryCharClass(c).digit; }

// Trailing 的 removed without normalising again.
std::wstring DropTrailingDe(std::wstring t) {
  while (!t.empty() && t.back() == L'的') t.pop_back();
  return t;
}

// Returns 0 when the text does not start with a digit and the full length when it is all digits,
// so callers compare the result with the size before they index with it.
size_t LeadingDigits(const std::wstring& t) {
  size_t n = 0;
  while (n < t.size() && IsValueDigit(t[n])) ++n;
  return n;
}

}  // namespace

const ZemWordList kZemSizeUnitWords = kSizeUnits;
const ZemWordList kZemMediaWords = kMedia;
const ZemWordList kZemMediaMentionWords = kMediaMentions;
const ZemWordList kZemDurationUnits = kDurationUnits;
const ZemWordList kZemDurationBoundWords = kDurationBounds;
const ZemWordList kZemTimeScopeWords = kTimeScopes;
const ZemWordList kZemLevelTargets = kLevelTargets;
const ZemWordList kZemPeriodWords = kPeriods;
const ZemWordList kZemEveryFillers = kEveryFillers;
const ZemWordList kZemBoundWords = kBounds;

bool ZemCutsInsideToken(const std::wstring& text, size_t i) {
  // A cut at 0 or at the end leaves one side empty. The test also keeps i - 1 and i inside the
  // text.
  if (i == 0 || i >= text.size()) return false;
  if (IsAsciiAlnum(text[i - 1]) && IsAsciiAlnum(text[i])) return true;
  // Covers a cut just after a dot that has a letter or digit on both sides, as in 3.5G at 2. The
  // check i >= 2 has to come before the read of text[i - 2], because i is unsigned.
  return text[i - 1] == L'.' && IsAsciiAlnum(text[i]) && i >= 2 && IsAsciiAlnum(text[i - 2]);
}

// Cuts the text at every 的 and looks for two equal, non-empty neighbours.
bool ZemHasRepeatedDePart(const std::wstring& text) {
  std::vector<std::wstring> parts(1);
  for (wchar_t c : text) {
    if (c == L'的')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  // Four pieces mean at least three 的, so 文件的文件的 with its three pieces is not reported.
  if (parts.size() < 4) return false;
  // Starting at 2 leaves the first pair uncompared: the piece before the first 的 may equal the
  // next one.
  for (size_t k = 2; k < parts.size(); ++k)
    if (!parts[k].empty() && parts[k] == parts[k - 1]) return true;
  return false;
}

// Normalises after each cut, so a space cannot hide the next 的: 图片 的的 goes to 图片 的 and then to 图片.
// A text that does not end in 的 comes back as it was, not normalised.
std::wstring ZemStripTrailingDe(const std::wstring& text) {
  std::wstring t = text;
  while (!t.empty() && t.back() == L'的') t = ZemNormalizeText(t.substr(0, t.size() - 1));
  return t;
}

// The search respects case and also hits Size inside a longer column name.
bool ZemSqlMentionsSize(const std::string& sql) { return sql.size() > 3 && sql.find("Size") != std::string::npos; }

bool ZemIsSizeUnitAt(const std::wstring& text, size_t i) {
  if (i == 0 || i >= text.size()) return false;
  const wchar_t before = text[i - 1];
  // 余, 几 and 多 may stand between the number and its unit, as in 十余兆.
  if (!IsValueDigit(before) && !ZemIsNumeralChar(before) && !ZemInSet(L"余几多", before)) return false;
  if (ZemFirstAt(kSizeUnits, text, i, false) >= 0) return true;
  if (!ZemInSet(L"BGKMPTbgkmpt", text[i])) return false;
  // A one-letter unit counts only at the end of the text or before a character that is not
  // alphabetic: in 500KB the K at 3 is followed by B and fails. Word units returned above and skip
  // this check.
  return i + 1 == text.size() || !ZemLibraryCharClass(text[i + 1]).alpha;
}

bool ZemIsResolutionToken(const std::wstring& text) {
  const std::wstring t = DropTrailingDe(ZemNormalizeText(text));
  const size_t n = LeadingDigits(t);
  // Needs at least one digit and at least one character after the digits, which also makes the
  // read of t[n] valid.
  if (n == 0 || n >= t.size()) return false;
  const wchar_t c = t[n];
  if (t.size() == n + 1) {
    // Three digits or more before p: 720p passes, 72p does not. Before k exactly one digit is
    // allowed, so 16k is left to ZemIsKResolution.
    if (c == L'P' || c == L'p') return n > 2;
    if (c == L'K' || c == L'k') return n == 1;
  }
  if (n > 2 && (c == L'X' || c == L'x' || c == L'×')) {
    // A width without a height, 1920x, is accepted.
    if (n + 1 == t.size()) return true;
    const size_t more = t.size() - n - 1;
    // Everything after the x must be digits, two at least. For 1920x1080 both counts are 4; for
    // 1920x1080p there are 5 characters but 4 digits, so it fails.
    return more >= 2 && LeadingDigits(t.substr(n + 1)) == more;
  }
  return false;
}

bool ZemIsMediaWord(const std::wstring& text) { return ZemFirstEqual(kMedia, text, false) >= 0; }

// A fixed list, compared without regard to case, and the one place that accepts the two-digit 16k.
bool ZemIsKResolution(const std::wstring& text) {
  const std::wstring t = DropTrailingDe(ZemNormalizeText(text));
  for (const wchar_t* w : {L"2k", L"4k", L"8k", L"16k"})
    if (ZemEquals(t, w, true)) return true;
  return false;
}

bool ZemIsBitDepthWord(const std::wstring& text) {
  const std::wstring t = ZemNormalizeText(text);
  const size_t n = LeadingDigits(t);
  // The 位 must be the last character; unlike the resolution tests, no closing 的 is dropped first.
  return n >= 1 && t.size() == n + 1 && t[n] == L'位';
}

// A text counts as an extension value when the extension lookup produces a condition for it.
bool ZemIsExtValueText(const std::wstring& text) { return !text.empty() && !ZemExtSqlOf(text).empty(); }

bool ZemIsResolutionPhrase(const std::wstring& text) {
  const std::wstring t = ZemNormalizeText(text);
  // Tries every split into head and rest. The last round takes the whole text as the head and
  // leaves the rest empty, which is how 1080p alone is accepted.
  for (size_t i = 1; i <= t.size(); ++i) {
    const std::wstring head = t.substr(0, i);
    std::wstring rest = ZemNormalizeText(t.substr(i));
    if (ZemStartsWith(rest, L"的")) rest = ZemNormalizeText(rest.substr(1));
    // The K test comes first because 4k is also a resolution token. Taken by the second branch, 4k
    // alone would pass with its empty rest; here it needs a media word, as in 4k视频.
    if (ZemIsKResolution(head)) {
      if (ZemIsMediaWord(rest)) return true;
    } else if (ZemIsResolutionToken(head) || ZemIsBitDepthWord(head)) {
      if (rest.empty() || ZemIsExtValueText(rest)) return true;
    }
  }
  return false;
}

bool ZemIsResolutionOfMedia(const std::wstring& a, const std::wstring& b) {
  // Only the media side needs its 的 stripped, since the token test drops a closing 的 itself.
  if (ZemIsResolutionToken(a) && ZemIsMediaWord(ZemStripTrailingDe(b))) return true;
  return ZemIsResolutionToken(b) && ZemIsMediaWord(ZemStripTrailingDe(a));
}

// Reads a number, a time unit, and then either a bound word or an optional 的 with an extension
// value. 3分钟的mp4 gives the number 3, the unit 分钟 and the value mp4.
bool ZemIsDurationPhrase(const std::wstring& text) {
  const std::wstring t = ZemNormalizeText(text);
  if (t.empty()) return false;
  size_t n = 0;
  while (n < t.size()) {
    const wchar_t c = t[n];
    const bool numberChar = IsWideDigit(c) || ZemIsNumeralChar(c) || ZemInSet(L".点几半多十百千", c);
    // 个 belongs to the number only directly after a digit or numeral. In 一个半小时 the characters 一, 个
    // and 半 are all consumed, so n is 3 and 小时 is the unit.
    const bool measure = c == L'个' && n > 0 && (ZemIsNumeralChar(t[n - 1]) || IsWideDigit(t[n - 1]));
    if (!numberChar && !measure) break;
    ++n;
  }
  if (n == 0 || n == t.size()) return false;
  // The longest unit is needed: for 30秒钟左右 the shorter 秒 would leave 钟左右, which starts with no
  // bound word.
  const int unit = ZemLongestAt(kDurationUnits, t, n, true);
  if (unit < 0) return false;
  std::wstring rest = t.substr(n + ZemLen(kDurationUnits[unit]));
  if (rest.empty()) return false;
  // Has to come before the scope search. 不到 contains the scope word 到, so 3小时不到 would be refused
  // if the two were swapped.
  if (ZemFirstPrefix(kDurationBounds, rest, true, false) >= 0) return true;
  // Looks at the whole phrase, not just the rest, and turns away time spans such as 3小时内的.
  if (ZemFirstSubstring(kTimeScopes, t) >= 0) return false;
  rest = ZemNormalizeText(rest);
  if (ZemStartsWith(rest, L"的")) rest = ZemNormalizeText(rest.substr(1));
  rest = ZemStripTrailingDe(rest);
  // An empty rest is fine here, because text did follow the unit: in 半小时的 it was the 的.
  return rest.empty() || ZemIsExtValueText(rest);
}

bool ZemIsLevelOrdinalPhrase(const std::wstring& text) {
  const std::wstring t = ZemNormalizeText(text);
  size_t p = 0;
  if (ZemStartsWith(t, L"第") || ZemStartsWith(t, L"共")) p = 1;
  const size_t start = p;
  while (p < t.size() && (ZemIsNumeralChar(t[p]) || IsWideDigit(t[p]))) ++p;
  // At least one number character is required after the optional 第 or 共, so 第层目录 stops here.
  if (p == start || p >= t.size() || (t[p] != L'级' && t[p] != L'层')) return false;
  std::wstring rest = ZemNormalizeText(t.substr(p + 1));
  // Modifiers are peeled off in any order and number: 2级子目录 leaves 目录.
  while (!rest.empty() && (rest[0] == L'子' || rest[0] == L'次' || rest[0] == L'的'))
    rest = ZemNormalizeText(rest.substr(1));
  if (rest.empty()) return false;
  return ZemFirstPrefix(kLevelTargets, rest, true, false) >= 0;
}

bool ZemIsBareDecimal(const std::wstring& text) {
  std::wstring t = ZemNormalizeText(text);
  size_t p = 0;
  int dir = 0;
  // p is the start of a kind word at the end, so the text before it is kept: 2.0的文件 becomes 2.0.
  // When the kind word is the whole text, p is 0 and nothing is cut.
  if (ZemFindKindSuffix(t, &p, &dir) && p > 0) t = ZemStripTrailingDe(ZemNormalizeText(t.substr(0, p)));
  t = ZemStripTrailingDe(t);
  if (t.empty() || t.find(L'.') == std::wstring::npos) return false;
  // A dot alone is not enough; this flag refuses a text made only of dots.
  bool digit = false;
  for (wchar_t c : t) {
    if (IsValueDigit(c))
      digit = true;
    else if (c != L'.')
      return false;
  }
  return digit;
}

bool ZemIsEveryPeriodPhrase(const std::wstring& text) {
  const std::wstring t = ZemNormalizeText(text);
  if (t.empty() || t[0] != L'每') return false;
  std::wstring rest = ZemNormalizeText(t.substr(1));
  const int f = ZemFirstPrefix(kEveryFillers, rest, true, true);
  if (f >= 0) rest = ZemNormalizeText(rest.substr(ZemLen(kEveryFillers[f])));
  // Only the beginning has to match, so text may follow the period word.
  return ZemFirstPrefix(kPeriods, rest, true, false) >= 0;
}

bool ZemMentionsResolution(const std::wstring& text) {
  // The media word may stand before or after the number, so it is looked up once for the whole
  // text.
  const bool media = ZemFirstSubstring(kMediaMentions, text) >= 0;
  size_t i = 0;
  while (i < text.size()) {
    if (!IsValueDigit(text[i])) {
      ++i;
      continue;
    }
    // Takes the full run of digits before judging it, so 12k is read as 12 and not as 2k.
    const size_t s = i;
    while (i < text.size() && IsValueDigit(text[i])) ++i;
    const size_t e = i;
    if (e >= text.size()) break;
    const wchar_t c = text[e];
    const std::wstring run = text.substr(s, e - s);
    if (run.size() >= 3) {
      if (c == L'P' || c == L'p') return true;
      // A digit must follow the x here, so 1920x alone is no mention although ZemIsResolutionToken
      // accepts it.
      if ((c == L'X' || c == L'x' || c == L'×') && e + 1 < text.size() && IsValueDigit(text[e + 1])) return true;
    } else if ((run == L"2" || run == L"4" || run == L"8" || run == L"16") && (c == L'k' || c == L'K')) {
      const std::wstring tail = ZemNormalizeText(text.substr(e + 1));
      // Without a media word, 4k counts only at the end of the text or before a bound word: 4k以上
      // passes, 4k文档 does not.
      if (media || tail.empty() || ZemIsBoundWordTail(tail)) return true;
    }
  }
  return false;
}

bool ZemIsBoundWordTail(const std::wstring& text) {
  const std::wstring t = ZemNormalizeText(text);
  // 的 is in the table itself, so a lone 的 counts as a bound tail.
  const int b = ZemFirstPrefix(kBounds, t, true, false);
  if (b < 0) return false;
  const std::wstring rest = ZemNormalizeText(t.substr(ZemLen(kBounds[b])));
  if (rest.empty()) return true;
  // Allows a closing 的 after the bound word, as in 以上的; any other text, as in 以上的视频, fails.
  if (ZemStripTrailingDe(rest).empty()) return true;
  if (rest.back() != L'的' && ZemStartsWith(rest, L"的") && ZemNormalizeText(rest.substr(1)).empty()) return true;
  return false;
}
