/*
 * Turns typed size words and numerals into bytes, either as one ZemSizeTerm (a comparison) or as a
 * ZemByteRange. ZemReadSizeNumber reads the count and leaves its position on what follows, which
 * ZemSizeUnitFactor must recognise whole. ZemParseSizeTerm joins the two with the comparators,
 * while the range readers add their own count words or endings. Readers report failure through
 * their return value, so a caller can try one form after another on the same text. The only shared
 * state is the constant tables, several of which are searched first match first.
 */
#include "app/plainspeech/size_terms.h"

#include <cwchar>
#include <cwctype>

#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/time_calendar.h"

namespace {

// Units step by 1024 throughout, so kb and kib are the same size here and 1.5g is 1610612736
// bytes.
constexpr double P10 = 1024.0;
constexpr double KB = P10, MB = KB * P10, GB = MB * P10, TB = GB * P10, PB = TB * P10, EB = PB * P10;

// Looked up by whole-word equality after the input is lowered, so entries must be in lower case. A
// bit counts as an eighth of a byte, which is why factors are doubles.
const ZemSizeUnit kUnits[] = {
    {L"pb", PB}, {L"p", PB}, {L"拍", PB}, {L"拍字节", PB}, {L"pb字节", PB}, {L"p字节", PB},
    {L"pib", PB}, {L"petabyte", PB}, {L"petabytes", PB}, {L"拍b", PB},
    {L"eb", EB}, {L"e", EB}, {L"艾", EB}, {L"艾字节", EB}, {L"eb字节", EB}, {L"e字节", EB},
    {L"eib", EB}, {L"exabyte", EB}, {L"exabytes", EB}, {L"艾b", EB},
    {L"tb", TB}, {L"t", TB}, {L"太", TB}, {L"太字节", TB}, {L"tb字节", TB}, {L"t字节", TB},
    {L"太b", TB}, {L"tib", TB}, {L"terabyte", TB}, {L"terabytes", TB}, {L"tbyte", TB}, {L"tbytes", TB},
    {L"gb", GB}, {L"g", GB}, {L"吉", GB}, {L"吉字节", GB}, {L"gb字节", GB}, {L"g字节", GB},
    {L"吉b", GB}, {L"gib", GB}, {L"gigabyte", GB}, {L"gigabytes", GB}, {L"gbyte", GB}, {L"gbytes", GB},
    {L"mb", MB}, {L"m", MB}, {L"兆", MB}, {L"兆字节", MB}, {L"mb字节", MB}, {L"m字节", MB},
    {L"兆b", MB}, {L"mib", MB}, {L"megabyte", MB}, {L"megabytes", MB}, {L"mbyte", MB}, {L"mbytes", MB},
    {L"kb", KB}, {L"k", KB}, {L"千", KB}, {L"千字节", KB}, {L"kb字节", KB}, {L"k字节", KB},
    {L"kib", KB}, {L"kilobyte", KB}, {L"kilobytes", KB}, {L"kbyte", KB}, {L"kbytes", KB},
    {L"字节", 1}, {L"b", 1}, {L"byte", 1}, {L"bytes", 1},
    {L"bit", 0.125}, {L"bits", 0.125}, {L"位", 0.125}, {L"比特", 0.125}};

struct Multiplier {
  const wchar_t* word;
  double value;
};
// 万亿 has to stand before 万: the first match wins, and 3万亿 would otherwise be read as 3万 with an
// unknown unit 亿 left over. Lone 千, 百 and 十 are handled in ZemReadSizeNumber, because 千 may also
// be the unit.
const Multiplier kMultipliers[] = {{L"百万", 1e6}, {L"千万", 1e7}, {L"百亿", 1e10}, {L"千亿", 1e11},
                                   {L"万亿", 1e12}, {L"万", 1e4},   {L"亿", 1e8}};

// Words are erased in this order, so a longer word comes before a shorter one inside it. With 约
// ahead of 大约, the text 大约1g would keep a stray 大.
const wchar_t* const kApprox[] = {L"大约", L"大概", L"约莫", L"约摸", L"左右", L"上下",
                                  L"前后", L"约",   L"差不多", L"将近", L"接近", L"近乎",
                                  L"估摸", L"估计", L"大致", L"出头", L"快",   L"近"};

// Each count is [low, high) and the first fitting prefix wins, so 几十 must precede 几. Otherwise
// 几十mb would leave 十mb, which is no unit.
const ZemVagueCount kVague[] = {
    {L"几十", 10, 100},     {L"数百", 100, 1000},   {L"几百", 100, 1000},    {L"数千", 1000, 10000},
    {L"几千", 1000, 10000}, {L"几万", 10000, 100000}, {L"十几", 10, 20},     {L"二十几", 20, 30},
    {L"三十几", 30, 40},    {L"四十几", 40, 50},    {L"五十几", 50, 60},     {L"六十几", 60, 70},
    {L"七十几", 70, 80},    {L"八十几", 80, 90},    {L"九十几", 90, 100},    {L"十余", 10, 20},
    {L"好几个", 5, 10},     {L"几个", 2, 10},       {L"数个", 3, 10},        {L"上百", 100, 200},
    {L"上千", 1000, 2000},  {L"上万", 10000, 20000}, {L"成百", 200, 1000},   {L"成千", 2000, 10000},
    {L"成万", 20000, 100000}, {L"十来", 10, 20},    {L"数十", 20, 100},      {L"数万", 10000, 100000},
    {L"千把", 1000, 2000},  {L"百把", 100, 200},    {L"万把", 10000, 20000}, {L"好几", 5, 10},
    {L"几", 2, 10},         {L"数", 3, 10}};

const wchar_t* const kQualEmpty[] = {L"空文件", L"零字节", L"空", L"0字节", L"零", L"零大小", L"没内容", L"没有内容", L"空的"};
const wchar_t* const kQualTiny[] = {L"微型", L"微文件", L"极小", L"很小", L"超小", L"微不足道", L"微",
                                    L"微小", L"迷你", L"袖珍", L"极小文件", L"特别小", L"非常小"};
const wchar_t* const kQualSmall[] = {L"小文件", L"较小", L"小型", L"小", L"小号", L"偏小", L"较小文件", L"比较小",
                                     L"小的", L"小不点", L"小一点", L"小一些", L"小些", L"小点儿", L"小点", L"稍小",
                                     L"稍微小"};
const wchar_t* const kQualSmallish[] = {L"中等偏小", L"中小"};
const wchar_t* const kQualMedium[] = {L"中等文件", L"中等", L"中型", L"不大不小", L"不大", L"适中", L"中等大小",
                                      L"中等体积", L"中等的", L"一般大小", L"一般", L"正常大小", L"普通大小",
                                      L"常规大小", L"一般大", L"普通", L"正常", L"常规"};
const wchar_t* const kQualLarge[] = {L"大文件", L"较大", L"大型", L"大", L"大号", L"偏大", L"不小",
                                     L"较大文件", L"很大", L"比较大", L"大的", L"挺大", L"大一点", L"大一些",
                                     L"大些", L"大点儿", L"大点", L"稍大", L"稍微大", L"中大", L"中等偏大"};
const wchar_t* const kQualHuge[] = {L"超大文件", L"超大", L"巨大", L"巨型", L"硕大", L"非常大", L"海量",
                                    L"极大", L"巨大文件", L"特别大", L"特大文件", L"特大号", L"特大"};
// The empty class is [0, 1), which only a size of 0 satisfies. Classes overlap: 小 has no lower
// bound and so takes in 微小 (under 10 KB), and 大 from 100 MB takes in 超大 from 1 GB.
const ZemQualitativeSize kQualitative[] = {
    {0, 1, kQualEmpty},
    {-1, 10240, kQualTiny},
    {-1, 1048576, kQualSmall},
    {102400, 10485760, kQualSmallish},
    {1048576, 104857600, kQualMedium},
    {104857600, -1, kQualLarge},
    {1073741824, -1, kQualHuge}};

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsTensChar(wchar_t c) { return c == L'廿' || c == L'卅'; }
bool IsSizeBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
bool IsChineseRunChar(wchar_t c) { return ZemDigitValue(c) >= 0 || ZemNumeralUnitValue(c) > 0 || IsTensChar(c); }

// Digits allowed after 点. Excluding 俩 ends the fraction there, since -1 stops the reading loop.
int FractionDigit(wchar_t c) { return c == L'俩' ? -1 : ZemSimpleDigitValue(c); }

// The limit is tested before the cast because converting a double beyond the int64_t range is
// undefined. Writing the test as a negated <= also turns away NaN. Fractions of a byte are cut
// off.
bool ToBytes(double v, int64_t* out) {
  if (!(v <= double(kZemMaxBytes))) return false;
  *out = int64_t(v);
  return true;
}

}  // namespace

const std::span<const ZemSizeUnit> kZemSizeUnits(kUnits);
const ZemWordList kZemApproxWords(kApprox);
const std::span<const ZemVagueCount> kZemVagueCountWords(kVague);
const std::span<const ZemQualitativeSize> kZemSizeQualitativeWords(kQualitative);

std::wstring ZemCompactMapping(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    // Full-width forms sit 0xFEE0 above their ASCII twins: U+FF27 becomes 0x47, G, which is then
    // folded like a typed G.
    if (c >= 0xFF01 && c <= 0xFF5E) c = wchar_t(c - 0xFEE0);
    else if (c == 0x2013 || c == 0x2014) c = L'-';
    else if (c == 0x301C) c = L'~';
    if (c == 0x3000 || IsSizeBlank(c)) continue;
    out.push_back(ZemFoldAscii(c));
  }
  return out;
}

// Runs after the mapping, so full-width ！？；， have already become ASCII and only 。 needs listing
// beside them. A final dot is dropped after a unit (1g.) but kept after a digit, where
// ZemReadSizeNumber refuses it.
std::wstring ZemCompactSizeText(const std::wstring& text) {
  std::wstring out = ZemCompactMapping(text);
  while (!out.empty() && std::wcschr(L"。!?;,", out.back()) && out.back() != 0) out.pop_back();
  while (out.size() > 1 && out.back() == L'.' && !IsDigit(out[out.size() - 2])) out.pop_back();
  return out;
}

// Empty text means plain bytes and gives 1; 0 means the text is no unit. Callers must test for 0
// before multiplying, or an unknown word would pass as a size of nothing.
double ZemSizeUnitFactor(const std::wstring& text) {
  if (text.empty()) return 1;
  std::wstring low = ZemLowerAscii(text);
  for (const ZemSizeUnit& u : kUnits)
    if (low == u.word) return u.factor;
  return 0;
}

// True means the pair must be refused: 拍 is accepted as a unit only when the number holds an ASCII
// digit, so 3拍 passes and 三拍 does not.
bool ZemPetaNeedsDigits(const std::wstring& unit, const std::wstring& number) {
  if (unit.find(L'拍') == std::wstring::npos) return false;
  for (wchar_t c : number)
    if (IsDigit(c)) return false;
  return true;
}

// Reads one number at *pos, in ASCII digits or Chinese numerals, and moves *pos just past it,
// including any multiplier it used. On failure neither *pos nor *value is changed.
bool ZemReadSizeNumber(const std::wstring& text, size_t* pos, double* value) {
  size_t p = *pos;
  while (p < text.size() && std::iswspace(text[p])) ++p;
  std::wstring collected;
  bool dot = false;
  size_t q = p;
  while (q < text.size()) {
    wchar_t c = text[q];
    if (IsDigit(c)) {
      collected.push_back(c);
      ++q;
    } else if ((c == L',' || c == L'，') && !collected.empty() && q + 1 < text.size() && IsDigit(text[q + 1])) {
      // A comma is skipped only when a digit follows it, so 1,024 reads as 1024. Group length is
      // not checked.
      ++q;
    } else if ((c == L'.' || c == L'。') && !dot) {
      collected.push_back(L'.');
      dot = true;
      ++q;
    } else {
      break;
    }
  }
  if (!collected.empty()) {
    // A number may start with the point (.5 is 0.5) but not end with it.
    if (collected.back() == L'.') return false;
    double v = 0, scale = 0.1;
    bool frac = false;
    for (wchar_t c : collected) {
      if (c == L'.') {
        frac = true;
      } else if (!frac) {
        v = v * 10 + (c - L'0');
      } else {
        v += (c - L'0') * scale;
        scale /= 10;
      }
    }
    for (const Multiplier& m : kMultipliers) {
      if (ZemMatchAt(text, q, m.word)) {
        v *= m.value;
        q += ZemLen(m.word);
        break;
      }
    }
    if (q < text.size()) {
      wchar_t c = text[q];
      // 千 is both a thousand and the KB unit. If all the remaining text is a unit it is left
      // alone, so 3千字节 is 3 with the unit 千字节, while in 3千mb the rest 千mb is no unit and the
      // number becomes 3000.
      double f = c == L'千' ? 1000 : c == L'百' ? 100 : c == L'十' ? 10 : 0;
      if (f > 0 && ZemSizeUnitFactor(text.substr(q)) == 0) {
        v *= f;
        ++q;
      }
    }
    *pos = q;
    *value = v;
    return true;
  }
  size_t e = p;
  while (e < text.size() && IsChineseRunChar(text[e])) ++e;
  if (e == p) return false;
  std::wstring run = text.substr(p, e - p);
  bool hasUnit = false;
  for (wchar_t c : run)
    if (ZemNumeralUnitValue(c) > 0 || IsTensChar(c)) hasUnit = true;
  double v = 0;
  // A run with a unit character, 廿 or 卅 is parsed as a whole numeral. Without one, only one or two
  // digits are accepted.
  if (hasUnit) {
    int64_t n = 0;
    if (!ZemParseNumeral(run, &n)) return false;
    v = double(n);
  } else if (run.size() == 1) {
    v = ZemDigitValue(run[0]);
  } else if (run.size() == 2) {
    // Two digits side by side are an estimate such as 两三, and the larger one is taken, giving 3.
    int a = ZemDigitValue(run[0]), b = ZemDigitValue(run[1]);
    v = a > b ? a : b;
  } else {
    return false;
  }
  // 点 is consumed only when a fraction digit follows, so 三点五 gives 3.5 and any other 点 stays in
  // the text for the caller.
  if (e < text.size() && (text[e] == L'点' || text[e] == L'點') && e + 1 < text.size() &&
      FractionDigit(text[e + 1]) >= 0) {
    size_t f = e + 1;
    double scale = 0.1;
    while (f < text.size() && FractionDigit(text[f]) >= 0) {
      v += FractionDigit(text[f]) * scale;
      scale /= 10;
      ++f;
    }
    e = f;
  }
  *pos = e;
  *value = v;
  return true;
}

// Erases the words wherever they stand, not just at the ends, and tells whether there were any,
// which is how callers notice an approximate size.
bool ZemStripApproxWords(std::wstring& text) {
  bool found = false;
  for (const wchar_t* w : kApprox) {
    if (text.find(w) != std::wstring::npos) {
      found = true;
      ZemEraseAll(text, w);
    }
  }
  return found;
}

// Reads comparator, number, 个, unit and comparator, and needs the whole text to fit. For 3个g以上 the
// number is 3, the trailing comparator sets the operator, 个 goes, and g gives 3 GB. A null term
// makes it a pure test.
bool ZemParseSizeTerm(const std::wstring& text, ZemSizeTerm* term) {
  std::wstring t = text;
  ZemStripApproxWords(t);
  while (t.size() > 1 && (t[0] == L'为' || t[0] == L'是' || t[0] == L'有')) t.erase(0, 1);
  ZemSizeTerm r;
  size_t pos = 0, n = 0;
  if (const char* op = ZemMatchLeadingComparator(t, 0, &n)) {
    r.op = op;
    r.explicitOp = true;
    pos = n;
  }
  double number = 0;
  if (!ZemReadSizeNumber(t, &pos, &number)) return false;
  std::wstring rest = ZemTrimBlanks(t.substr(pos));
  // A trailing comparator replaces a leading one when both are present.
  if (const char* op = ZemMatchTrailingComparator(rest, &n)) {
    r.op = op;
    r.explicitOp = true;
    rest = ZemTrimBlanks(rest.substr(0, rest.size() - n));
  }
  // 个 is removed only before something else, so 3个 with no unit fails instead of meaning 3 bytes.
  if (rest.size() > 1 && rest[0] == L'个') rest.erase(0, 1);
  double factor = ZemSizeUnitFactor(rest);
  if (factor == 0) return false;
  if (ZemPetaNeedsDigits(rest, t.substr(0, pos))) return false;
  double bytes = factor * number;
  int64_t b = 0;
  if (!ToBytes(bytes, &b)) return false;
  // A positive size under one byte counts as 1 (1bit is 0.125 bytes), so it cannot turn into a
  // comparison with zero.
  if (b == 0 && number > 0 && bytes > 0) b = 1;
  // A bare 0 means exactly zero; the default >= would match every size.
  if (!r.explicitOp && number == 0) r.op = "=";
  r.bytes = b;
  if (term) *term = r;
  return true;
}

bool ZemParseBoundTerm(const std::wstring& text, ZemSizeTerm* term) {
  std::wstring t = text;
  ZemStripApproxWords(t);
  ZemEraseAll(t, L"的");
  return ZemParseSizeTerm(t, term);
}

// Caps a value that is too large, where ToBytes refuses it. Zero, negative values and NaN are
// refused.
bool ZemClampBytes(double value, int64_t* bytes) {
  if (!(value > 0)) return false;
  if (value > double(kZemMaxBytes)) value = double(kZemMaxBytes);
  *bytes = int64_t(value);
  return true;
}

// Takes a quoted literal such as '1GB', a plain count, a Chinese numeral or a size term. Any
// comparator in the term is dropped, as only the bytes are returned.
bool ZemParseSizeBytes(const std::wstring& text, int64_t* bytes) {
  if (!bytes) return false;
  std::wstring t = ZemNormalizeText(text);
  if (t.size() > 1 && t.front() == L'\'' && t.back() == L'\'') t = ZemNormalizeText(t.substr(1, t.size() - 2));
  if (t.empty()) return false;
  // A plain count of up to 19 digits is read exactly (doubles lose the low
  // digits of the largest literals).
  if (t.size() <= 19 && t.find_first_not_of(L"0123456789") == std::wstring::npos) {
    // Nineteen digits reach at most 9999999999999999999, which fits uint64_t, so the limit can be
    // checked once after the loop.
    uint64_t v = 0;
    for (wchar_t c : t) v = v * 10 + uint64_t(c - L'0');
    if (v > uint64_t(kZemMaxBytes)) return false;
    *bytes = int64_t(v);
    return true;
  }
  int64_t n = 0;
  if (ZemParseNumeral(t, &n)) {
    *bytes = n;
    return true;
  }
  ZemSizeTerm term;
  if (!ZemParseSizeTerm(t, &term)) return false;
  *bytes = term.bytes;
  return true;
}

bool ZemIsSizePhrase(const std::wstring& clause) {
  std::wstring t =
      ZemCompactSizeText(ZemStripSentenceTail(ZemStripEmphasisPrefix(ZemStripRequestPrefix(clause))));
  if (t.empty()) return false;
  size_t pos = 0;
  double v = 0;
  if (!ZemReadSizeNumber(t, &pos, &v)) return false;
  std::wstring rest = ZemTrimBlanks(t.substr(pos));
  if (!rest.empty() && rest[0] == L'个') rest = ZemTrimBlanks(rest.substr(1));
  // A number alone is not a size phrase. The test is needed because ZemSizeUnitFactor would give 1
  // for the empty rest.
  if (rest.empty()) return false;
  if (ZemPetaNeedsDigits(rest, t.substr(0, pos))) return false;
  return ZemSizeUnitFactor(rest) > 0;
}

bool ZemSizeQualitativeRange(const std::wstring& text, ZemByteRange* range) {
  std::wstring t = text;
  while (!t.empty() && std::wcschr(L"的啊呀吧呢嘛", t.back()) && t.back() != 0) t.pop_back();
  // Tried first on the full text, since words like 大文件 are listed with their 文件, then without it,
  // so that 巨型文件 is found as 巨型.
  auto look = [&](const std::wstring& s) {
    for (const ZemQualitativeSize& q : kQualitative) {
      if (ZemFirstEqual(q.words, s, false) >= 0) {
        if (range) *range = {q.lower, q.upper};
        return true;
      }
    }
    return false;
  };
  if (look(t)) return true;
  if (t.size() >= 3 && ZemEndsWith(t, L"文件")) return look(t.substr(0, t.size() - 2));
  return false;
}

bool ZemSizeVagueRange(const std::wstring& text, ZemByteRange* range) {
  const ZemVagueCount* vc = nullptr;
  for (const ZemVagueCount& v : kVague) {
    // The word must be shorter than the text, as a vague count needs a unit or a scale after it.
    if (ZemLen(v.word) < text.size() && ZemStartsWith(text, v.word)) {
      vc = &v;
      break;
    }
  }
  if (!vc) return false;
  std::wstring rest = ZemTrimBlanks(text.substr(ZemLen(vc->word)));
  for (bool cut = true; cut;) {
    cut = false;
    for (const wchar_t* w : {L"左右", L"上下", L"前后"}) {
      if (rest.size() > ZemLen(w) && ZemEndsWith(rest, w)) {
        rest = ZemTrimBlanks(rest.substr(0, rest.size() - ZemLen(w)));
        cut = true;
      }
    }
  }
  if (!rest.empty() && rest[0] == L'个') rest = ZemTrimBlanks(rest.substr(1));
  double scale = 1;
  bool scaled = false;
  if (!rest.empty() && rest[0] == L'万') {
    rest = ZemTrimBlanks(rest.substr(1));
    scale = 1e4;
    scaled = true;
  } else if (!rest.empty() && rest[0] == L'亿') {
    rest = ZemTrimBlanks(rest.substr(1));
    scale = 1e8;
    scaled = true;
  }
  double lo, hi;
  if (!rest.empty()) {
    double f = ZemSizeUnitFactor(rest);
    if (f <= 0) return false;
    // No vague count word holds an ASCII digit, so a unit with 拍 is refused for all of them.
    if (ZemPetaNeedsDigits(rest, vc->word)) return false;
    lo = scale * double(vc->low) * f;
    hi = scale * double(vc->high) * f;
  } else {
    // Without a unit the count needs 万 or 亿 to be a byte count: 几十万 is [100000, 1000000), but 几十
    // alone is refused.
    if (!scaled) return false;
    lo = scale * double(vc->low);
    hi = scale * double(vc->high);
  }
  ZemByteRange r;
  if (!ToBytes(lo, &r.lower) || !ToBytes(hi, &r.upper)) return false;
  if (range) *range = r;
  return true;
}

// Reads a number with 多, 几, 余 or 来 after it, or after its unit: 30多mb, 10个来g, 5g多. A leading
// comparator is dropped and does not affect the range.
bool ZemSizeOverRange(const std::wstring& text, ZemByteRange* range) {
  std::wstring t = text;
  size_t n = 0;
  if (ZemMatchLeadingComparator(t, 0, &n)) t.erase(0, n);
  ZemStripApproxWords(t);
  size_t e = 0;
  double number = 0;
  if (!ZemReadSizeNumber(t, &e, &number) || e >= t.size()) return false;
  wchar_t c = t[e];
  std::wstring rest;
  bool about = false;
  auto isOverChar = [](wchar_t ch) { return ch == L'多' || ch == L'几' || ch == L'余' || ch == L'来'; };
  if (isOverChar(c)) {
    rest = t.substr(e + 1);
    about = c == L'来';
  } else if (c == L'个' && e + 1 < t.size() && t[e + 1] == L'来') {
    rest = t.substr(e + 2);
    about = true;
  } else {
    // The unit comes before the marker here. 5g多 is put back together without 多, leaving g as the
    // unit text.
    size_t i = e;
    auto unitLetter = [](wchar_t ch) {
      return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch != 0 && std::wcschr(L"兆吉太拍艾字节", ch));
    };
    while (i < t.size() && unitLetter(t[i])) ++i;
    if (i == e || i >= t.size() || !isOverChar(t[i])) return false;
    rest = t.substr(e, i - e) + t.substr(i + 1);
    about = t[i] == L'来';
  }
  if (!rest.empty() && rest[0] == L'个') rest.erase(0, 1);
  double scale = 1;
  if (!rest.empty() && rest[0] == L'万') {
    rest.erase(0, 1);
    scale = 1e4;
  } else if (!rest.empty() && rest[0] == L'亿') {
    rest.erase(0, 1);
    scale = 1e8;
  }
  double d = ZemSizeUnitFactor(rest) * scale;
  if (d <= 0) return false;
  if (ZemPetaNeedsDigits(rest, t.substr(0, e))) return false;
  double o = d * number;
  if (!(o <= double(kZemMaxBytes))) return false;
  ZemByteRange r;
  double ot = double(int64_t(o));
  // 来 means around the number, so the range runs 10% to each side; 30来mb covers 27 MB to 33 MB.
  if (about) {
    r.lower = int64_t(ot * 0.9);
    double up = ot * 1.1;
    r.upper = up > double(kZemMaxBytes) ? kZemMaxBytes : int64_t(up);
  } else {
    // p becomes the place value of the leading digit, and the range ends at the next multiple of
    // it. For 30多mb, nn is 30 and p is 10, so it runs from one byte past 30 MB up to 40 MB; 150多
    // ends at 200.
    int64_t nn = int64_t(number);
    int64_t p = 1;
    while (p <= nn / 10) p *= 10;
    r.lower = int64_t(ot) + 1;
    double up = d * double(nn - nn % p + p);
    r.upper = up > double(kZemMaxBytes) ? kZemMaxBytes : int64_t(up);
  }
  if (r.upper <= r.lower) r.upper = r.lower + 1;
  if (range) *range = r;
  return true;
}

// Reads two rising digits that share one place, so 两三百mb runs from 200 MB to 300 MB. The first
// digit must be at least 1 and less than the second.
bool ZemSizeTwoDigitRange(const std::wstring& text, ZemByteRange* range) {
  if (text.size() < 3) return false;
  int b = ZemDigitValue(text[0]), c = ZemDigitValue(text[1]);
  if (!(b >= 1 && b < c)) return false;
  static const Multiplier kPlace[] = {{L"百万", 1e6}, {L"千万", 1e7}, {L"百亿", 1e10}, {L"千亿", 1e11},
                                      {L"万亿", 1e12}, {L"亿", 1e8},   {L"万", 1e4},    {L"千", 1000},
                                      {L"百", 100},    {L"十", 10}};
  double f = 0;
  std::wstring rest;
  for (const Multiplier& m : kPlace) {
    if (ZemMatchAt(text, 2, m.word)) {
      f = m.value;
      rest = text.substr(2 + ZemLen(m.word));
      break;
    }
  }
  if (f == 0) {
    // With no place word, 个 and a valid unit are required: 两三个g is 2 to 3 GB.
    if (text.size() > 3 && text[2] == L'个' && ZemSizeUnitFactor(ZemTrimBlanks(text.substr(3))) > 0) {
      f = 1;
      rest = text.substr(3);
    } else {
      return false;
    }
  }
  if (!rest.empty() && rest[0] == L'个') rest.erase(0, 1);
  double w = ZemSizeUnitFactor(rest);
  if (w == 0) {
    // A second scale may follow the place: in 两三十万 the place is 十 and the scale 万, giving 200000
    // to 300000.
    static const Multiplier kScale[] = {{L"百万", 1e6}, {L"千万", 1e7}, {L"亿", 1e8}, {L"万", 1e4}};
    for (const Multiplier& m : kScale) {
      if (ZemStartsWith(rest, m.word)) {
        std::wstring after = rest.substr(ZemLen(m.word));
        double u = ZemSizeUnitFactor(after);  // 1 when empty
        if (u == 0) return false;
        w = u * m.value;
        break;
      }
    }
    if (w == 0) {
      if (!rest.empty()) return false;
      w = 1;
    }
  }
  double lo = w * f * b, hi = w * f * c;
  ZemByteRange r;
  if (!ToBytes(lo, &r.lower) || !ToBytes(hi, &r.upper)) return false;
  // Ranges exclude their upper end, so one byte is added to keep the larger figure itself inside.
  r.upper += 1;
  if (r.upper <= r.lower) r.upper = r.lower + 1;
  if (range) *range = r;
  return true;
}

// Expects the text after 半 and covers 40% to 60% of the unit, so g gives [429496729, 644245094).
bool ZemSizeHalfRange(const std::wstring& text, ZemByteRange* range) {
  std::wstring t = text;
  ZemStripApproxWords(t);
  if (!t.empty() && t[0] == L'个') t.erase(0, 1);
  double u = ZemSizeUnitFactor(t);
  if (u == 0) return false;
  ZemByteRange r{int64_t(u * 0.4), int64_t(u * 0.6)};
  if (r.upper <= r.lower) r.upper = r.lower + 1;
  if (range) *range = r;
  return true;
}

// Reads one end of a range, first as a single size, then as a vague form. The lower side takes the
// first byte of a vague form and the upper side the last, so 几十mb as an upper side gives 100 MB
// less one byte. Callers must check explicitOp before using op.
bool ZemParseRangeSide(const std::wstring& text, bool upper, ZemSizeTerm* term) {
  ZemSizeTerm t;
  if (ZemParseBoundTerm(text, &t)) {
    if (term) *term = t;
    return true;
  }
  bool hint = false;
  for (wchar_t c : text)
    if (IsDigit(c) || (c != 0 && std::wcschr(L"万兆几千字百节", c))) hint = true;
  if (!hint) {
    std::wstring low = ZemLowerAscii(text);
    for (const wchar_t* u : {L"kb", L"mb", L"gb", L"tb", L"k", L"m", L"g", L"t"})
      if (low.find(u) != std::wstring::npos) hint = true;
  }
  if (!hint) return false;
  ZemByteRange r;
  if (!ZemSizeVagueRange(text, &r) && !ZemSizeOverRange(text, &r) && !ZemSizeTwoDigitRange(text, &r)) return false;
  if (term) {
    term->bytes = upper ? r.upper - 1 : r.lower;
    term->op = nullptr;
    term->explicitOp = false;
  }
  return true;
}
