#include "app/plainspeech/contains.h"

#include <cwchar>
#include <unordered_map>

#include "app/plainspeech/extension.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/base/thread_object.h"

namespace {

const wchar_t* const kEach[] = {L"每一个", L"每个文件", L"每个子项", L"每一项", L"每一份",
                                L"每份",   L"每张",     L"每项",     L"每个"};
struct Coded {
  const wchar_t* word;
  int code;
};
const Coded kStatSuffixes[] = {
    {L"的总大小", 1}, {L"的总体积", 1}, {L"的总尺寸", 1}, {L"总大小", 1},     {L"总体积", 1},   {L"总尺寸", 1},
    {L"的总共多大", 1}, {L"总共多大", 1}, {L"加起来多大", 1}, {L"合起来多大", 1}, {L"一共多大", 1}, {L"占多大地方", 1},
    {L"占了多大", 1}, {L"总共占多大", 1}, {L"的数量", 0},   {L"的个数", 0},     {L"的数目", 0},   {L"的条数", 0},
    {L"的项数", 0},   {L"的总数", 0},   {L"数量", 0},     {L"个数", 0},       {L"数目", 0},     {L"条数", 0},
    {L"项数", 0},     {L"总数", 0}};
const wchar_t* const kHowMany[] = {L"有多少个",   L"有多少",     L"多少个",     L"多少",         L"一共有几个", L"一共有多少个",
                                   L"一共有多少", L"总共几个",   L"总共有多少个", L"总共有多少", L"共有几个",   L"共有多少个",
                                   L"共有多少",   L"一共几个",   L"一共几",     L"总共几"};
const wchar_t* const kHowManyTails[] = {L"总共有几个", L"总共有多少个", L"总共有多少", L"一共有几个", L"一共有多少个",
                                        L"一共有多少", L"共有几个",     L"共有多少个", L"共有多少",   L"总共几个",
                                        L"总共多少",   L"有多少个",     L"有多少"};
const wchar_t* const kTotalWords[] = {L"一共", L"总共", L"合计", L"总计", L"共"};
const wchar_t* const kMeasure[] = {L"个", L"份", L"张", L"部", L"首", L"集", L"篇", L"本", L"条", L"款"};
const wchar_t* const kApproxLead[] = {L"差不多", L"将近", L"大概", L"大约", L"接近", L"近乎", L"估摸",
                                      L"估计",   L"大致", L"约莫", L"约摸", L"快",   L"约",   L"小"};
const wchar_t* const kSizeUnits[] = {L"兆字节", L"吉字节", L"太字节", L"字节", L"兆", L"吉", L"太",
                                     L"拍",     L"艾",     L"kb",     L"mb",   L"gb", L"tb"};
const Coded kComparisons[] = {
    {L"不少于", 1}, {L"不低于", 1}, {L"至少", 1},   {L"最少", 1},     {L"起码", 1},     {L"不下", 1},
    {L"不超过", 5}, {L"不多于", 5}, {L"至多", 5},   {L"最多", 5},     {L"顶多", 5},     {L"整整", 3},
    {L"少于", 4},   {L"不到", 4},   {L"大于等于", 1}, {L"大于或等于", 1}, {L"不小于", 1}, {L"小于等于", 5},
    {L"小于或等于", 5}, {L"不大于", 5}, {L"小于", 4}, {L"低于", 4},     {L"不足", 4},     {L"超过", 2},
    {L"超出", 2},   {L"多于", 2},   {L"大于", 2},   {L"不止", 2},     {L"一共", 3},     {L"总共", 3},
    {L"共计", 3},   {L"足足", 1},   {L"正好", 3},   {L"恰好", 3},     {L"刚好", 3},     {L"只有", 3},
    {L"仅有", 3},   {L"且仅有", 3}, {L"且只有", 3}, {L"且仅", 3},     {L"就有", 3},     {L"就", 3},
    {L"才", 3},     {L"仅仅", 3},   {L"仅", 3}};
const Coded kThresholds[] = {{L"及以上", 1}, {L"及以内", 5}, {L"及以下", 5}, {L"以上", 1},
                             {L"以内", 5},   {L"以下", 5},   {L"之内", 5},   {L"多", 2}};
constexpr size_t kRangeThresholds = 7;  // the range clause reads the first seven
struct Vague {
  const wchar_t* word;
  int64_t count;
};
const Vague kVague[] = {
    {L"好几十", 20}, {L"好几百", 100}, {L"大几十", 30}, {L"几百", 100},   {L"三四十", 30},   {L"五六十", 50},
    {L"七八十", 70}, {L"一大堆", 10},  {L"很多", 10},   {L"许多", 10},    {L"大量", 10},     {L"好多", 10},
    {L"大批量", 10}, {L"大批", 10},    {L"成堆", 10},   {L"不少", 10},    {L"一堆", 10},     {L"一叠", 10},
    {L"一摞", 10},   {L"一批", 10},    {L"一帮", 10},   {L"一串", 10},    {L"塞满了", 10},   {L"堆满了", 10},
    {L"满是", 10},   {L"塞满", 10},    {L"堆满", 10},   {L"装满了", 10},  {L"装满", 10},     {L"上千", 1000},
    {L"数千", 1000}, {L"成千上万", 1000}, {L"成千", 1000}, {L"好几千", 1000}, {L"几千", 1000}, {L"好几万", 10000},
    {L"几万", 10000}, {L"万把", 10000}, {L"千把", 1000}, {L"百把", 100},  {L"上百", 100},    {L"数百", 100},
    {L"成百", 100},  {L"千来个", 1000}, {L"百来个", 100}, {L"十来个", 10}, {L"十几", 10},    {L"几十", 10},
    {L"十好几", 10}, {L"好些个", 2},   {L"好些", 2},    {L"好几个", 2},   {L"几个", 2},      {L"一些", 2},
    {L"有些", 2},    {L"若干", 2},     {L"数个", 2},    {L"多个", 2}};
const wchar_t kHavingVerbs[] = L"拥具占含带留存备设兼";
const wchar_t* const kCountNouns[] = {L"总条数", L"总数", L"数量", L"个数", L"数目", L"条数", L"项数", L"数"};
const wchar_t* const kZeroLinks[] = {L"等于", L"为", L"是"};
const wchar_t* const kRangeWords[] = {L"之间", L"的范围", L"范围"};
const wchar_t* const kDurationUnits[] = {L"小时", L"钟头", L"分钟", L"年", L"月", L"周",
                                         L"星期", L"礼拜", L"天",   L"日", L"秒"};
const wchar_t* const kNoneTails[] = {L"都没有了", L"都没有", L"都没", L"也不含有", L"也不含"};
const wchar_t* const kNoneWords[] = {L"既不含", L"也不含", L"不包含", L"不含有", L"不带", L"既没有", L"也没有",
                                     L"没有",   L"不含",   L"缺少",   L"缺失",   L"缺乏", L"缺"};
const wchar_t kLoneQueGuard[] = L"乏口失少席漏点陷";
const wchar_t* const kOrWords[] = {L"或者", L"或是", L"还是", L"或"};
const wchar_t* const kAndWords[] = {L"以及", L"并且", L"而且", L"还有", L"同时", L"但是", L"也有", L"又有",
                                    L"和",   L"与",   L"及",   L"但",   L"也",   L"又",   L"还",   L"+",
                                    L"\uFF0B", L"、", L"\uFF0C", L",",  L"\uFF1B", L";"};
const wchar_t* const kKeptThresholds[] = {L"及以上", L"及以内", L"及以下"};
const wchar_t* const kHaving[] = {L"里面包含", L"里包含", L"包含", L"含有", L"带有", L"具有", L"里面有", L"里有", L"有"};

// Word-only views of the coded tables, for the table checks.
template <size_t N>
std::vector<const wchar_t*> Words(const Coded (&t)[N]) {
  std::vector<const wchar_t*> v;
  for (const Coded& c : t) v.push_back(c.word);
  return v;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

size_t RunLength(const std::wstring& s, size_t from) {
  size_t e = from;
  while (e < s.size() && ZemIsNumeralChar(s[e])) ++e;
  return e - from;
}

bool HasDigitPair(const std::wstring& run) {
  for (size_t i = 0; i + 1 < run.size(); ++i) {
    int a = ZemDigitValue(run[i]), b = ZemDigitValue(run[i + 1]);
    if (!IsDigit(run[i]) && !IsDigit(run[i + 1]) && a > 0 && b > 0 && a != b) return true;
  }
  return false;
}

bool CutPrefixWord(std::wstring& t, const wchar_t* w) {
  size_t n = ZemLen(w);
  if (n >= t.size() || !ZemStartsWith(t, w, true)) return false;
  t = N(t.substr(n));
  return true;
}
bool CutSuffixWord(std::wstring& t, const wchar_t* w) {
  size_t n = ZemLen(w);
  if (n >= t.size() || !ZemEndsWith(t, w, true)) return false;
  t = N(t.substr(0, t.size() - n));
  return true;
}

// A leading count measure word; `shorter`: only when more follows.
bool CutMeasure(std::wstring& t, bool shorter) {
  int i = ZemFirstPrefix(kMeasure, t, true, shorter);
  if (i < 0) return false;
  t = N(t.substr(ZemLen(kMeasure[i])));
  return true;
}

// The longest none word at pos (exact), with the guard on a lone 缺.
size_t NoneWordAt(const std::wstring& s, size_t pos) {
  int i = ZemLongestAt(kNoneWords, s, pos, false);
  if (i < 0) return 0;
  size_t n = ZemLen(kNoneWords[i]);
  if (n == 1 && pos + 1 < s.size() && In(kLoneQueGuard, s[pos + 1])) return 0;
  return n;
}

void StripCountNouns(std::wstring& s) {
  for (bool cut = true; cut;) {
    cut = false;
    int i = ZemFirstSuffix(kCountNouns, s, true, false);
    if (i >= 0) {
      s = N(s.substr(0, s.size() - ZemLen(kCountNouns[i])));
      cut = true;
    }
  }
}

const Vague* VaguePrefix(const std::wstring& t, bool shorter) {
  for (const Vague& v : kVague) {
    size_t n = ZemLen(v.word);
    if ((!shorter || n < t.size()) && ZemStartsWith(t, v.word, true)) return &v;
  }
  return nullptr;
}

bool ThresholdEquals(const std::wstring& t, int* code) {
  for (const Coded& c : kThresholds)
    if (ZemEquals(t, c.word, true)) {
      if (code) *code = c.code;
      return true;
    }
  return false;
}

bool ParseZeroCount(std::wstring& x) {
  for (const wchar_t* link : kZeroLinks) {
    size_t p = x.find(link);
    if (p == std::wstring::npos || p == 0) continue;
    std::wstring rest = N(x.substr(p + ZemLen(link)));
    if (!ZemEquals(rest, L"0") && !ZemEquals(rest, L"零")) continue;
    std::wstring subject = N(x.substr(0, p));
    StripCountNouns(subject);
    if (subject.empty()) subject = L"文件";
    x = subject;
    return true;
  }
  return false;
}

bool ParseLeadingCount(std::wstring t, int64_t* count, std::wstring* rest) {
  for (bool cut = true; cut;) {
    cut = false;
    int i = ZemFirstPrefix(kApproxLead, t, true, true);
    if (i >= 0) {
      t.erase(0, ZemLen(kApproxLead[i]));
      cut = true;
    }
  }
  if (t.empty()) return false;
  size_t run = RunLength(t, 0);
  if (run == 0) return false;
  std::wstring digits = t.substr(0, run);
  int64_t v = 0;
  if (HasDigitPair(digits) || !ZemParseNumeral(digits, &v)) return false;
  std::wstring r = N(t.substr(run));
  while (!r.empty() && (r[0] == L'来' || (r[0] == L'把' && v >= 10))) r = N(r.substr(1));
  if (ZemFirstPrefix(kMeasure, r, true, false) >= 0) {
    CutMeasure(r, false);
  } else {
    if (r.empty()) return false;
    if (ZemFirstPrefix(kSizeUnits, r, true, false) >= 0) return false;
    wchar_t c = r[0];
    if (c == L'的' || c == L'半' || c == L'.' || IsDigit(c) || IsLetter(c) || c == L'_') return false;
  }
  *count = v;
  *rest = r;
  return true;
}

bool ParseTrailingCount(std::wstring t, int64_t* count, std::wstring* subject) {
  bool cut = false;
  for (const wchar_t* m : kMeasure)
    if (CutSuffixWord(t, m)) {
      cut = true;
      break;
    }
  if (!cut) return false;
  size_t e = t.size(), b = e;
  while (b > 0 && ZemIsNumeralChar(t[b - 1])) --b;
  if (b == e || b == 0) return false;
  std::wstring run = t.substr(b);
  int64_t v = 0;
  if (HasDigitPair(run) || !ZemParseNumeral(run, &v)) return false;
  std::wstring s = N(t.substr(0, b));
  if (s.empty()) return false;
  *count = v;
  *subject = s;
  return true;
}

bool ParseInfixCount(const std::wstring& t, std::wstring* subject, int* op, int64_t* count) {
  size_t h = t.find(L'有');
  if (h != std::wstring::npos && h > 0 && h + 1 < t.size() && ZemIsNumeralChar(t[h + 1])) {
    std::wstring r = N(t.substr(h + 1));
    size_t run = RunLength(r, 0);
    int64_t v = 0;
    if (run > 0 && ZemParseNumeral(r.substr(0, run), &v) && v > 0) {
      std::wstring tail = N(r.substr(run));
      CutMeasure(tail, false);
      int code = -1;
      if (tail.empty()) {
        code = 1;
      } else if (!ThresholdEquals(tail, &code)) {
        for (const Coded& c : kComparisons)
          if (ZemEquals(tail, c.word, true)) {
            code = c.code;
            break;
          }
      }
      if (code >= 0) {
        std::wstring s = N(t.substr(0, h));
        if (!s.empty() && In(kHavingVerbs, s.back())) s = N(s.substr(0, s.size() - 1));
        if (s.size() >= 2) {
          *subject = s;
          *op = code;
          *count = v;
          return true;
        }
      }
    }
  }
  for (const Coded& c : kComparisons) {
    size_t p = t.find(c.word);
    if (p == std::wstring::npos || p == 0) continue;
    std::wstring r = N(t.substr(p + ZemLen(c.word)));
    size_t run = RunLength(r, 0);
    int64_t v = 0;
    if (run == 0 || !ZemParseNumeral(r.substr(0, run), &v) || v <= 0) continue;
    std::wstring tail = N(r.substr(run));
    CutMeasure(tail, false);
    if (ThresholdEquals(tail, nullptr) || tail == L"的") tail.clear();
    if (!tail.empty()) continue;
    std::wstring s = N(t.substr(0, p));
    StripCountNouns(s);
    if (s.size() == 1 && !ZemIsExtValue(s)) continue;
    if (s.empty()) s = L"文件";
    *subject = s;
    *op = c.code;
    *count = v;
    return true;
  }
  return false;
}

bool ParseCountPhrase(std::wstring& x, int* op, int64_t* count) {
  if (x.empty()) return false;
  if (ParseZeroCount(x)) {
    *op = 3;
    *count = 0;
    return true;
  }
  std::wstring t = x;
  int o = 1;
  bool explicitOp = false;
  for (bool cut = true; cut;) {
    cut = false;
    for (const Coded& c : kComparisons) {
      if (CutPrefixWord(t, c.word)) {
        o = c.code;
        explicitOp = cut = true;
        break;
      }
    }
  }
  if (!explicitOp) {
    std::wstring s;
    int io = 0;
    int64_t ic = 0;
    if (ParseInfixCount(t, &s, &io, &ic)) {
      x = s;
      *op = io;
      *count = ic;
      return true;
    }
  }
  for (const Coded& c : kThresholds) {
    if (CutSuffixWord(t, c.word)) {
      if (!explicitOp) o = c.code;
      break;
    }
  }
  int64_t n = 0;
  if (const Vague* v = VaguePrefix(t, false)) {
    t = N(t.substr(ZemLen(v->word)));
    CutMeasure(t, true);
    if (t.empty()) return false;
    n = v->count;
  } else {
    std::wstring r;
    if (ParseLeadingCount(t, &n, &r)) t = r;
    else if (ParseTrailingCount(t, &n, &r)) t = r;
    else return false;
  }
  for (const Coded& c : kThresholds) {
    if (CutPrefixWord(t, c.word) || CutSuffixWord(t, c.word)) {
      if (!explicitOp) o = c.code;
      break;
    }
  }
  if (o == 2) CutMeasure(t, true);
  if (!t.empty() && t[0] == L'的') t = N(t.substr(1));
  if (t.empty()) return false;
  x = t;
  *op = (explicitOp || n != 0) ? o : 3;
  *count = n;
  return true;
}

struct Range {
  std::wstring subject;
  int64_t low = 0, high = 0;
  int kind = -1;
};

bool FinishCountRange(const std::wstring& a, const std::wstring& b, const std::wstring& c, int64_t low, int64_t high,
                      Range* out) {
  if (low <= 0 || high <= 0 || high < low) return false;
  std::wstring s = N(a), m = N(b);
  if (s.empty()) s = m;
  else if (!m.empty() && !ZemEquals(m, s.c_str(), true)) return false;
  std::wstring r = N(c);
  if (!r.empty()) {
    if (r[0] == L'的') {
      r = N(r.substr(1));
      if (r.empty()) return false;
      if (!s.empty() && !ZemEquals(s, r.c_str(), true)) return false;
      s = r;
    } else {
      if (!s.empty()) return false;
      s = r;
    }
  }
  int kind = -1;
  ZemStripStatSuffix(s, &kind, false);
  s = N(s);
  if (!s.empty() && s.back() == L'数') {
    std::wstring s2 = N(s.substr(0, s.size() - 1));
    if (s2.empty() || (s2.size() == 1 && !ZemIsExtValue(s2))) return false;
    s = s2;
  }
  if (s.empty()) return false;
  *out = {s, low, high, kind};
  return true;
}

bool SplitTrailingNumber(const std::wstring& text, std::wstring* prefix, int64_t* value) {
  std::wstring t = N(text);
  for (const wchar_t* m : kMeasure) {
    size_t n = ZemLen(m);
    if (n < t.size() && ZemEndsWith(t, m)) {
      t.erase(t.size() - n);
      break;
    }
  }
  size_t e = t.size(), b = e;
  while (b > 0 && ZemIsNumeralChar(t[b - 1])) --b;
  if (b == e) return false;
  int64_t v = 0;
  if (!ZemParseNumeral(t.substr(b), &v) || v <= 0) return false;
  *prefix = N(t.substr(0, b));
  *value = v;
  return true;
}

bool SplitLeadingNumber(const std::wstring& text, int64_t* value, std::wstring* rest) {
  std::wstring t = N(text);
  size_t run = RunLength(t, 0);
  int64_t v = 0;
  if (run == 0 || !ZemParseNumeral(t.substr(0, run), &v) || v <= 0) return false;
  std::wstring r = N(t.substr(run));
  CutMeasure(r, false);
  *value = v;
  *rest = N(r);
  return true;
}

bool ParseBoundClause(std::wstring& t, int64_t* count, int* op, std::wstring* before) {
  t = N(t);
  int o = -1;
  for (const Coded& c : kComparisons) {
    if (CutPrefixWord(t, c.word)) {
      o = c.code;
      break;
    }
  }
  std::wstring rest;
  if (!ParseLeadingCount(t, count, &rest)) return false;
  t = rest;
  size_t best = std::wstring::npos, bestLen = 0;
  int code = 0;
  for (size_t i = 0; i < kRangeThresholds; ++i) {
    size_t p = t.find(kThresholds[i].word), n = ZemLen(kThresholds[i].word);
    if (p == std::wstring::npos) continue;
    if (p < best || (p == best && n > bestLen)) {
      best = p;
      bestLen = n;
      code = kThresholds[i].code;
    }
  }
  if (best == std::wstring::npos) return false;
  *before = N(t.substr(0, best));
  t = N(t.substr(best + bestLen));
  *op = o >= 0 ? o : code;
  return true;
}

bool ParseCountRange(const std::wstring& x, Range* out) {
  std::wstring t = N(x);
  for (bool cut = true; cut;) {
    cut = false;
    for (const Coded& c : kComparisons) {
      if (c.code == 3 && CutPrefixWord(t, c.word)) {
        cut = true;
        break;
      }
    }
  }
  t = N(t);
  for (const wchar_t* w : kRangeWords) {
    size_t n = ZemLen(w);
    if (t.size() > n && ZemEndsWith(t, w, true)) {
      t = N(t.substr(0, t.size() - n));
      break;
    }
  }
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] == L'在' && IsDigit(t[i + 1])) {
      t = N(t.erase(i, 1));
      break;
    }
  }
  if (t.empty()) return false;
  auto isUnitLike = [](wchar_t c) { return ZemNumeralUnitValue(c) > 0 || c == L'廿' || c == L'卅'; };
  if (t.size() >= 4) {
    int a = ZemDigitValue(t[0]), b = ZemDigitValue(t[1]);
    if (a >= 1 && b >= 1 && a < b && t[2] == L'十' && !isUnitLike(t[3])) {
      std::wstring rest = t.substr(3);
      CutMeasure(rest, false);
      rest = N(rest);
      if (!rest.empty()) return FinishCountRange(rest, L"", L"", a * 10, b * 10, out);
    }
  }
  if (t.size() >= 2 && !IsDigit(t[0]) && !IsDigit(t[1])) {
    int a = ZemDigitValue(t[0]), b = ZemDigitValue(t[1]);
    if (a > 0 && b > 0 && a != b) {
      if (t.size() > 2 && isUnitLike(t[2])) return false;
      std::wstring rest = t.substr(2);
      CutMeasure(rest, false);
      rest = N(rest);
      if (!rest.empty()) return FinishCountRange(rest, L"", L"", a < b ? a : b, a < b ? b : a, out);
    }
  }
  for (const wchar_t* sep : kZemRangeSeparators) {
    size_t p = t.find(sep);
    if (p == std::wstring::npos || p == 0) continue;
    std::wstring left = N(t.substr(0, p)), right = N(t.substr(p + ZemLen(sep)));
    std::wstring prefix, rest;
    int64_t low = 0, high = 0;
    if (SplitTrailingNumber(left, &prefix, &low) && SplitLeadingNumber(right, &high, &rest))
      return FinishCountRange(prefix, rest, L"", low, high, out);
    break;
  }
  std::wstring copy = t, before1, before2;
  int64_t c1 = 0, c2 = 0;
  int op1 = 0, op2 = 0;
  if (!ParseBoundClause(copy, &c1, &op1, &before1) || !ParseBoundClause(copy, &c2, &op2, &before2)) return false;
  if (op1 != 1 || op2 != 5) return false;
  return FinishCountRange(before1, before2, copy, c1, c2, out);
}

struct Splitter {
  std::vector<ZemContainsTerm>& terms;
  bool nonePresent = false;
  int32_t orCounter = 0;
  bool pendingEach = false, pendingNegated = false;

  bool Flush(std::wstring& c) {
    std::wstring x = N(c);
    c.clear();
    if (x.empty()) return true;
    ZemContainsTerm term;
    term.op = 0;
    term.count = 1;
    term.orGroup = orCounter;
    term.each = pendingEach;
    term.statKind = -1;
    bool negatedMark = pendingNegated;
    pendingEach = pendingNegated = false;
    bool negated = false;
    size_t nw = NoneWordAt(x, 0);
    if (nw > 0 && nw < x.size()) {
      x = N(x.substr(nw));
      negated = true;
    } else if (negatedMark) {
      negated = true;
    } else {
      if (!ZemStartsWithVagueCount(x)) {
        int h = ZemFirstPrefix(kHaving, x, true, true);
        if (h >= 0) x = N(x.substr(ZemLen(kHaving[h])));
      }
      if (nonePresent) {
        negated = true;
      } else if (ZemMatchHowManyQuestion(x)) {
        term.asksCount = 1;
      } else {
        Range r;
        if (ParseCountRange(x, &r)) {
          ZemContainsTerm lo = term, hi = term;
          lo.subject = hi.subject = r.subject;
          lo.op = 1;
          lo.count = r.low;
          hi.op = 5;
          hi.count = r.high;
          hi.each = 0;
          if (r.kind >= 0) lo.statKind = hi.statKind = r.kind;
          terms.push_back(lo);
          terms.push_back(hi);
          return true;
        }
        int op = 0;
        int64_t count = 0;
        if (ParseCountPhrase(x, &op, &count)) {
          term.op = op;
          term.count = count;
        }
      }
    }
    if (negated) {
      std::wstring copy = x;
      int op = 0;
      int64_t count = 0;
      if (ParseCountPhrase(copy, &op, &count)) {
        if (op != 1 || count != 1) return false;
        x = copy;
      }
      term.op = 3;
      term.count = 0;
      if (nonePresent) term.orGroup = 0;
    }
    std::wstring s = N(x);
    int kind = -1;
    if (ZemStripStatSuffix(s, &kind, false)) term.statKind = kind;
    if (s.empty()) return false;
    if (ZemStartsWith(s, L"左右") || ZemStartsWith(s, L"上下")) {
      s = N(s.substr(2));
      if (!s.empty() && s[0] == L'的') s = N(s.substr(1));
      if (s.empty() || term.op != 1 || term.count <= 0) return false;
      int64_t u = term.count > 10 ? term.count / 10 : 1;
      int64_t low = term.count - u > 1 ? term.count - u : 1;
      ZemContainsTerm lo = term, hi = term;
      lo.subject = hi.subject = s;
      lo.op = 1;
      lo.count = low;
      hi.op = 5;
      hi.count = low + 2 * u;
      hi.each = 0;
      terms.push_back(lo);
      terms.push_back(hi);
      return true;
    }
    if (ZemIsDurationText(s)) return false;
    term.subject = s;
    terms.push_back(term);
    return true;
  }
};

std::unordered_map<std::wstring, std::pair<bool, std::vector<ZemContainsTerm>>>& Cache() {
  static ZemThreadObject<std::unordered_map<std::wstring, std::pair<bool, std::vector<ZemContainsTerm>>>> cache;
  return cache.Get();
}

}  // namespace

std::vector<ZemContainsVocabulary> ZemContainsVocabularies() {
  static const std::vector<const wchar_t*> stat = Words(kStatSuffixes), cmp = Words(kComparisons),
                                           thr = Words(kThresholds);
  static const std::vector<const wchar_t*> vague = [] {
    std::vector<const wchar_t*> v;
    for (const Vague& q : kVague) v.push_back(q.word);
    return v;
  }();
  return {{"each", kEach},           {"stat suffixes", stat},   {"how-many", kHowMany},
          {"how-many tails", kHowManyTails}, {"total words", kTotalWords}, {"measure", kMeasure},
          {"approx lead", kApproxLead},      {"size units", kSizeUnits},   {"comparisons", cmp},
          {"thresholds", thr},       {"vague", vague},          {"count nouns", kCountNouns},
          {"zero links", kZeroLinks}, {"range words", kRangeWords}, {"duration units", kDurationUnits},
          {"none tails", kNoneTails}, {"none words", kNoneWords}, {"or words", kOrWords},
          {"and words", kAndWords},  {"kept thresholds", kKeptThresholds}, {"having", kHaving}};
}

size_t ZemContainsCacheSize() { return Cache().size(); }

bool ZemParseContainsValue(const std::wstring& value, std::vector<ZemContainsTerm>& terms) {
  auto& cache = Cache();
  if (cache.size() > 8192) cache.clear();
  auto it = cache.find(value);
  if (it != cache.end()) {
    terms = it->second.second;
    return it->second.first;
  }
  bool ok = ZemParseContainsTerms(value, terms);
  cache[value] = {ok, ok ? terms : std::vector<ZemContainsTerm>()};
  return ok;
}

bool ZemParseContainsTerms(const std::wstring& value, std::vector<ZemContainsTerm>& terms) {
  terms.clear();
  std::wstring t = N(value);
  if (t.size() >= 3 && t.find(L"有没有") != std::wstring::npos) return false;
  Splitter sp{terms};
  if (t.find(L'但') == std::wstring::npos) {
    int tail = ZemFirstSuffix(kNoneTails, t, true, true);
    if (tail >= 0) {
      t = N(t.substr(0, t.size() - ZemLen(kNoneTails[tail])));
      if (ZemStartsWith(t, L"连")) t.erase(0, 1);
      else if (ZemStartsWith(t, L"甚至")) t.erase(0, 2);
      t = N(t);
      sp.nonePresent = true;
    } else {
      size_t n = NoneWordAt(t, 0);
      if (n > 0 && n < t.size()) {
        t = N(t.substr(n));
        sp.nonePresent = true;
      }
    }
  }
  std::wstring c;
  for (size_t h = 0; h < t.size();) {
    int k = ZemFirstAt(kKeptThresholds, t, h, false);
    if (k >= 0) {
      c += kKeptThresholds[k];
      h += ZemLen(kKeptThresholds[k]);
      continue;
    }
    int e = ZemFirstAt(kEach, t, h, false);
    if (e >= 0) {
      if (!sp.Flush(c)) return false;
      sp.pendingEach = true;
      h += ZemLen(kEach[e]);
      continue;
    }
    int o = ZemFirstAt(kOrWords, t, h, false);
    if (o >= 0) {
      if (!sp.Flush(c)) return false;
      ++sp.orCounter;
      h += ZemLen(kOrWords[o]);
      continue;
    }
    if (h != 0) {
      size_t n = NoneWordAt(t, h);
      if (n > 0) {
        if (!sp.Flush(c)) return false;
        sp.pendingNegated = true;
        h += n;
        continue;
      }
    }
    int a = ZemFirstAt(kAndWords, t, h, false);
    if (a >= 0) {
      if (!sp.Flush(c)) return false;
      h += ZemLen(kAndWords[a]);
      continue;
    }
    c.push_back(t[h++]);
  }
  if (!sp.Flush(c) || terms.empty()) return false;
  int k = terms.back().statKind;
  for (ZemContainsTerm& term : terms)
    if (term.statKind < 0) term.statKind = k >= 0 ? k : 0;
  return true;
}

std::wstring ZemStatColumnLabel(const std::wstring& subject, int statKind) {
  std::wstring s = N(subject);
  if (s.empty()) return s;
  return s + (statKind == 1 ? L"总大小" : L"数量");
}

bool ZemStartsWithEach(const std::wstring& text) { return ZemFirstPrefix(kEach, N(text), true, false) >= 0; }

bool ZemStripStatSuffix(std::wstring& text, int* kind, bool allowEmpty) {
  for (const Coded& c : kStatSuffixes) {
    if (!ZemEndsWith(text, c.word, true)) continue;
    std::wstring rest = N(text.substr(0, text.size() - ZemLen(c.word)));
    if (rest.empty() && !allowEmpty) return false;
    text = rest;
    if (kind) *kind = c.code;
    return true;
  }
  return false;
}

bool ZemMatchHowManyQuestion(std::wstring& text) {
  int i = ZemFirstPrefix(kHowMany, text, true, true);
  if (i < 0) return false;
  text = N(text.substr(ZemLen(kHowMany[i])));
  CutMeasure(text, false);
  return !text.empty();
}

bool ZemStripHowManyTail(std::wstring& text) {
  int i = ZemFirstSuffix(kHowManyTails, text, true, true);
  if (i < 0) return false;
  std::wstring rest = N(text.substr(0, text.size() - ZemLen(kHowManyTails[i])));
  int t = ZemFirstPrefix(kTotalWords, rest, true, false);
  if (t >= 0) rest = N(rest.substr(ZemLen(kTotalWords[t])));
  if (rest.empty() || rest == L"一" || rest == L"总" || rest == L"合") return false;
  text = rest;
  return true;
}

bool ZemIsCountThreshold(const std::wstring& text) {
  std::wstring t = N(text);
  if (t.empty()) return false;
  for (const Coded& c : kComparisons) CutPrefixWord(t, c.word);
  int64_t n = 0;
  std::wstring r;
  if (ParseLeadingCount(t, &n, &r) || ParseTrailingCount(t, &n, &r)) t = r;
  else return false;
  for (const Coded& c : kThresholds) {
    if (ZemEquals(t, c.word, true)) {
      t.clear();
      break;
    }
    if (CutPrefixWord(t, c.word) || CutSuffixWord(t, c.word)) break;
  }
  if (!t.empty() && t[0] == L'的') t = N(t.substr(1));
  return t.empty();
}

bool ZemIsCountRange(const std::wstring& text) {
  Range r;
  return ParseCountRange(N(text), &r);
}

bool ZemIsBareVagueCount(const std::wstring& text) {
  std::wstring t = N(text);
  if (const Vague* v = VaguePrefix(t, false)) {
    t = N(t.substr(ZemLen(v->word)));
    CutMeasure(t, false);
    return t.empty();
  }
  int q = ZemFirstPrefix(kHowMany, t, true, false);
  if (q < 0) return false;
  t = N(t.substr(ZemLen(kHowMany[q])));
  CutMeasure(t, false);
  return t.empty();
}

bool ZemStartsWithVagueCount(const std::wstring& text) { return VaguePrefix(N(text), true) != nullptr; }

bool ZemStripTrailingVagueCount(std::wstring& text) {
  std::wstring t = N(text);
  for (const Vague& v : kVague) {
    size_t n = ZemLen(v.word);
    if (n >= t.size() || !ZemEndsWith(t, v.word, true)) continue;
    std::wstring rest = N(t.substr(0, t.size() - n));
    if (rest.empty()) return false;
    text = rest;
    return true;
  }
  return false;
}

bool ZemInfixCountSubject(const std::wstring& text, std::wstring* subject) {
  std::wstring s;
  int op = 0;
  int64_t count = 0;
  if (!ParseInfixCount(N(text), &s, &op, &count)) return false;
  if (subject) *subject = s;
  return true;
}

bool ZemCountSubject(const std::wstring& text, std::wstring* subject) {
  if (!subject) return false;
  std::wstring x = N(text);
  Range range;
  if (ParseCountRange(x, &range)) {  // before the phrase, which reads 2到5个PDF as 2 and 到5个PDF
    *subject = range.subject;
    return true;
  }
  int op = 0;
  int64_t count = 0;
  if (!ParseCountPhrase(x, &op, &count)) return false;
  *subject = x;
  return true;
}

bool ZemIsCountExpression(const std::wstring& text) {
  const std::wstring t = N(text);
  if (t.empty()) return false;
  Range range;
  if (ParseCountRange(t, &range) || ZemIsCountThreshold(t)) return true;
  std::wstring x = t;
  int op = 0;
  int64_t count = 0;
  if (ParseCountPhrase(x, &op, &count)) return true;
  // Two different digit characters and a measure word alone (两三个).
  const size_t run = RunLength(t, 0);
  if (run != 2 || !HasDigitPair(t.substr(0, 2))) return false;
  std::wstring rest = N(t.substr(2));
  return CutMeasure(rest, false) && rest.empty();
}

bool ZemIsDurationText(const std::wstring& text) {
  std::wstring t = N(text);
  if (!t.empty() && t[0] == L'半') t.erase(0, 1);
  else t.erase(0, RunLength(t, 0));
  if (!t.empty() && t[0] == L'个') t.erase(0, 1);
  return ZemFirstEqual(kDurationUnits, t, false) >= 0;
}

bool ZemEndsWithNonePhrase(const std::wstring& text) {
  return ZemFirstSuffix(kNoneTails, N(text), true, true) >= 0;
}
