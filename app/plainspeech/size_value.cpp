/*
 * Compiles a spoken size condition into an SQL filter on a size column, with an IsDir test when
 * the text names files or folders. ZemCompileSizeValue peels off request words, size nouns, kind
 * words and fillers, then tries one form after another, and the first that fits returns. Special
 * forms come before the plain size term, because a later branch sees only what earlier ones
 * declined. The ZemSize...Sql helpers write the text, and an empty string means the value was not
 * understood. ZemSizeValueToSql is the same compilation behind ZemMemoised.
 */
#include "app/plainspeech/size_value.h"

#include <vector>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/size_terms.h"

namespace {

// Pairs naming both kinds, erased before the single kinds below so that 文件或文件夹 is not left as a
// bare 或.
const wchar_t* const kBoth[] = {
    L"无论文件还是文件夹", L"不管文件还是文件夹", L"无论文件夹还是文件", L"不管文件夹还是文件", L"不分文件文件夹",
    L"不分文件夹文件", L"文件或者文件夹", L"文件夹或者文件", L"文件还是文件夹", L"文件夹还是文件", L"文件或者目录",
    L"目录或者文件", L"文件还是目录", L"目录还是文件", L"文件或文件夹", L"文件夹或文件", L"文件和文件夹",
    L"文件夹和文件", L"文件与文件夹", L"文件夹与文件", L"文件及文件夹", L"文件夹及文件", L"文件跟文件夹",
    L"文件夹跟文件", L"文件、文件夹", L"文件夹、文件", L"文件,文件夹", L"文件夹,文件", L"文件/文件夹",
    L"文件夹/文件", L"文件\\文件夹", L"文件夹\\文件", L"文件|文件夹", L"文件夹|文件", L"文件及/或文件夹",
    L"文件夹及/或文件", L"文件或目录", L"目录或文件", L"文件和目录", L"目录和文件", L"文件与目录", L"目录与文件",
    L"文件及目录", L"目录及文件", L"文件跟目录", L"目录跟文件", L"文件、目录", L"目录、文件", L"文件,目录",
    L"目录,文件", L"文件/目录", L"目录/文件", L"文件\\目录", L"目录\\文件", L"文件|目录", L"目录|文件",
    L"文件目录", L"目录文件", L"文件文件夹", L"文件夹文件"};
const wchar_t* const kFolders[] = {L"仅限文件夹", L"只算文件夹", L"只看文件夹", L"只要文件夹", L"仅文件夹",
                                   L"只文件夹",   L"文件夹类",   L"文件夹",     L"资料夹",     L"仅限目录",
                                   L"只要目录",   L"只算目录",   L"只看目录",   L"仅目录",     L"只目录",
                                   L"目录类",     L"目录"};
const wchar_t* const kFiles[] = {L"仅限文件", L"只算文件", L"只看文件", L"只要文件", L"仅要文件",
                                 L"仅文件",   L"只文件",   L"普通文件", L"文件类",   L"文件"};
// These are erased without setting a kind. The single characters stand last, since 都 taken out
// first would break up 都行 and 两者都.
const wchar_t* const kAny[] = {
    L"任意一个", L"任意一种", L"任何一个", L"随便一个", L"随便哪个", L"随便哪一个", L"哪种都行", L"哪个都行",
    L"哪样都行", L"哪样都可以", L"哪种都可以", L"两者都", L"二者都", L"两者", L"二者", L"任意", L"随便",
    L"文件类型不限", L"不限文件类型", L"类型不限", L"不限类型", L"全都包括", L"都包括", L"都算", L"都要",
    L"都行", L"不分", L"无论", L"不管", L"任一", L"都", L"均", L"皆"};
const wchar_t* const kLeadingFillers[] = {
    L"应该是在", L"应该是", L"应该为", L"应当是在", L"应当是", L"应该", L"应当", L"应是", L"需要是",
    L"需要有", L"需要", L"大概是", L"大约在", L"大概在", L"约在", L"总共", L"一共", L"合计", L"整体",
    L"从", L"介于", L"在", L"是", L"为", L"有", L"共"};
const wchar_t* const kTrailingFillers[] = {L"范围内", L"之间", L"区间", L"范围"};
const wchar_t* const kNoLimit[] = {
    L"不限大小", L"大小不限", L"任意大小", L"大小任意", L"大小都行", L"大小都可以", L"大小都成", L"大小也行",
    L"大小也可以", L"大小就行", L"大小即可", L"大小都好", L"大小随便", L"大小随意", L"大小无所谓", L"无论大小",
    L"不限尺寸", L"尺寸不限", L"尺寸都行", L"尺寸都可以", L"尺寸都成", L"体积都行", L"体积都可以", L"体积都成",
    L"占用都行", L"占用都可以", L"空间都行", L"空间都可以"};
// Compounds come before their parts. If 大小 went first, 文件大小 would leave 文件, which would then be
// read as a files-only condition.
const wchar_t* const kNouns[] = {L"文件大小", L"文件体积", L"文件尺寸", L"文件占用", L"占用空间", L"占用大小",
                                 L"占地方",   L"占地面积", L"占地",     L"磁盘占用", L"磁盘空间", L"占用",
                                 L"空间",     L"体积",     L"尺寸",     L"大小"};
const wchar_t* const kDegreeAdverbs[] = {L"稍稍", L"稍微", L"略略", L"略微", L"略", L"远远", L"远"};
const wchar_t* const kSizeSubjects[] = {L"文件大小", L"占用空间", L"所占空间", L"大小", L"体积", L"尺寸", L"占用", L"空间"};
const wchar_t* const kDegreeTails[] = {L"得多", L"一点", L"一些", L"点儿", L"点", L"些", L"不少", L"多", L"少"};
// The first matching ending wins, so 及以上 stands before 以上; otherwise the 及 would stay on the size.
const ZemComparatorPair kTrailingOps[] = {
    {L"及以上", ">="}, {L"或以上", ">="}, {L"以上", ">="}, {L"及以下", "<="}, {L"或以下", "<="}, {L"以下", "<="},
    {L"以内", "<="},   {L"之内", "<="},   {L"以里", "<="}, {L"往上", ">"},    {L"往下", "<"},     {L"之上", ">"},
    {L"之下", "<"},    {L"未满", "<"},    {L"不满", "<"},  {L"开外", ">"},    {L"不到的", "<"},   {L"不到", "<"}};
const wchar_t* const kBoundWords[] = {L"及以上", L"及以下", L"以上", L"以下", L"之上",
                                      L"之下",   L"往上",   L"往下", L"开外"};
const wchar_t* const kRangeTails[] = {L"之间", L"范围内", L"区间", L"范围"};
// 或者 is tried before 或, which would cut 1g或者2g into 1g and 者2g.
const wchar_t* const kOrWords[] = {L"或者", L"或"};

// Runs in step with kUnitNames, largest first; ZemSizeLiteral takes the first unit that divides
// evenly.
const int64_t kSizeUnits[] = {int64_t(1) << 40, int64_t(1) << 30, int64_t(1) << 20, int64_t(1) << 10};
const char* const kUnitNames[] = {"TB", "GB", "MB", "KB"};

// Cuts a closing comparator off m and returns its operator. When none is found it returns null and
// leaves m as it was.
const char* TrailingOp(std::wstring& m) {
  for (const ZemComparatorPair& p : kTrailingOps) {
    if (ZemEndsWith(m, p.phrase)) {
      m = ZemNormalizeText(m.substr(0, m.size() - ZemLen(p.phrase)));
      return p.op;
    }
  }
  return nullptr;
}

bool IsSizeDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// The unit letters right after the leading number of a range's second side
// ("2G" gives "G"); empty when there are none.
std::wstring UnitAfterNumber(const std::wstring& side) {
  const std::wstring s = ZemNormalizeText(side);
  size_t i = 0;
  while (i < s.size() && (IsSizeDigit(s[i]) || s[i] == L'.')) ++i;
  if (i == 0) return {};
  size_t j = i;
  while (j < s.size() && IsAsciiLetter(s[j])) ++j;
  return s.substr(i, j - i);
}

// Digits with at most one decimal point and nothing else.
bool IsBareNumber(const std::wstring& side) {
  const std::wstring s = ZemNormalizeText(side);
  bool digit = false, point = false;
  for (wchar_t c : s) {
    if (IsSizeDigit(c)) digit = true;
    else if (c == L'.' && !point) point = true;
    else return false;
  }
  return digit;
}

// Keeps at least one byte in the range when rounding brings both ends together.
std::string RangeRaised(const char* column, int64_t lo, int64_t hi, ZemItemKind kind) {
  if (hi <= lo) hi = lo + 1;
  return ZemSizeRangeSql(column, lo, hi, kind);
}

// The cap comes before the cast, which would be undefined for a double too large for int64_t.
int64_t Trunc(double v) { return v > double(kZemMaxBytes) ? kZemMaxBytes : int64_t(v); }

// Both ends are inclusive unless the operator is exactly > for the low end or < for the high end.
// A null operator therefore gives >= and <=.
std::string BoundPair(const char* column, int64_t lo, const char* loOp, int64_t hi, const char* hiOp,
                      ZemItemKind kind) {
  std::string c = column;
  std::string cond = c + ((loOp && std::string(loOp) == ">") ? " > " : " >= ") + ZemSizeLiteral(lo) + " AND " + c +
                     ((hiOp && std::string(hiOp) == "<") ? " < " : " <= ") + ZemSizeLiteral(hi);
  return ZemSizeWhereSql(cond, kind);
}

}  // namespace

const ZemWordList kZemSizeKindBoth(kBoth);
const ZemWordList kZemSizeKindFolders(kFolders);
const ZemWordList kZemSizeKindFiles(kFiles);
const ZemWordList kZemSizeKindAny(kAny);
const ZemWordList kZemNoLimitWords(kNoLimit);
const ZemWordList kZemSizeNouns(kNouns);
const ZemWordList kZemSizeLeadingFillers(kLeadingFillers);

// Uses a unit only when nothing is lost: 1.5 GB is no whole number of GB and becomes '1536MB',
// while 1000 stays a plain number. Negative input gives 0.
std::string ZemSizeLiteral(int64_t bytes) {
  if (bytes < 0) return "0";
  for (int i = 0; i < 4; ++i)
    if (bytes >= kSizeUnits[i] && bytes % kSizeUnits[i] == 0)
      return "'" + std::to_string(bytes / kSizeUnits[i]) + kUnitNames[i] + "'";
  return std::to_string(bytes);
}

// Kind 0 keeps files, 1 keeps folders, and other values add no test. The kind is joined with AND
// and no brackets are added, so a condition containing OR must arrive already bracketed. With no
// condition and no kind the result is empty.
std::string ZemSizeWhereSql(const std::string& condition, ZemItemKind kind) {
  std::string c = condition;
  if (kind == 0 || kind == 1) {
    if (!c.empty()) c += " AND ";
    c += kind == 0 ? "IsDir = 0" : "IsDir = 1";
  }
  if (c.empty()) return std::string();
  return kZemSqlPrefix + c;
}

// A negative bound leaves that side open, matching the -1 of ZemByteRange.
std::string ZemSizeRangeSql(const char* column, int64_t lower, int64_t upper, ZemItemKind kind) {
  std::string c;
  if (lower >= 0) c = std::string(column) + " >= " + ZemSizeLiteral(lower);
  if (upper >= 0) {
    if (!c.empty()) c += " AND ";
    c += std::string(column) + " < " + ZemSizeLiteral(upper);
  }
  return ZemSizeWhereSql(c, kind);
}

std::string ZemSizeCompareSql(const char* column, const char* op, int64_t bytes, ZemItemKind kind) {
  return ZemSizeWhereSql(std::string(column) + " " + op + " " + ZemSizeLiteral(bytes), kind);
}

// A kind word with no size limit still filters by kind; naming both kinds, or none, gives the
// always-true 1=1.
std::string ZemSizeAllSql(ZemItemKind kind, bool kindWordSeen) {
  if (kindWordSeen && kind != -1) return ZemSizeWhereSql(std::string(), kind);
  return std::string(kZemSqlPrefix) + "1=1";
}

// Erases kind words from text and tells whether any were named. Folders go before files because
// 文件夹 contains 文件, and erasing that first would leave 夹 and report files. Naming both kinds,
// together or apart, gives -1, the same as naming none, so the return value is what tells those
// two apart.
bool ZemTakeKindWords(std::wstring& text, ZemItemKind* kind) {
  bool seen[3] = {false, false, false};
  const ZemWordList groups[3] = {kBoth, kFolders, kFiles};
  for (int g = 0; g < 3; ++g) {
    for (const wchar_t* w : groups[g]) {
      if (text.find(w) != std::wstring::npos) {
        ZemEraseAll(text, w);
        seen[g] = true;
      }
    }
  }
  for (const wchar_t* w : kAny) ZemEraseAll(text, w);
  ZemEraseAll(text, L"的");
  ZemItemKind k = -1;
  if (seen[0]) k = -1;
  else if (seen[1] && seen[2]) k = -1;
  else if (seen[2]) k = 0;
  else if (seen[1]) k = 1;
  if (kind) *kind = k;
  return seen[0] || seen[1] || seen[2];
}

// Works at both ends until neither has a filler, since removing one can expose another: 应该在1g到2g之间
// comes down to 1g到2g. Each pass shortens the text, so the loop ends.
void ZemStripSizeFillers(std::wstring& text) {
  for (;;) {
    int i = ZemFirstPrefix(kLeadingFillers, text, false, true);
    if (i >= 0) {
      text.erase(0, ZemLen(kLeadingFillers[i]));
      continue;
    }
    int j = ZemFirstSuffix(kTrailingFillers, text, false, true);
    if (j >= 0) {
      text.erase(text.size() - ZemLen(kTrailingFillers[j]));
      continue;
    }
    return;
  }
}

std::string ZemCompileSizeValue(const char* column, const std::wstring& value) {
  if (!column) return std::string();
  const char* col = column;
  std::wstring q = ZemStripRequestPrefix(ZemStripEmphasisPrefix(value));
  // Degree adverbs before a comparator: 稍微大于1G.
  if (!ZemMatchLeadingComparator(q, 0, nullptr)) {
    for (const wchar_t* a : kDegreeAdverbs) {
      size_t n = ZemLen(a);
      if (n < q.size() && ZemStartsWith(q, a) && ZemMatchLeadingComparator(q, n, nullptr)) {
        q = q.substr(n);
        break;
      }
    }
  }
  // A subject is dropped only when 比 follows directly, so that 大小比1G大 starts with 比 for the
  // comparison branch below.
  for (const wchar_t* s : kSizeSubjects) {
    size_t n = ZemLen(s);
    if (n < q.size() && ZemStartsWith(q, s) && q[n] == L'比') {
      q = q.substr(n);
      break;
    }
  }
  // Rewrites 10个多G as 10多G, the form ZemSizeOverRange reads. This is done only when numerals alone
  // stand before 个多 and a unit or nothing follows.
  size_t gd = q.find(L"个多");
  if (gd != std::wstring::npos && gd > 0) {
    bool numeric = true;
    for (size_t i = 0; i < gd; ++i)
      if (!IsSizeDigit(q[i]) && !ZemIsNumeralChar(q[i])) numeric = false;
    std::wstring after = q.substr(gd + 2);
    if (numeric && (after.empty() || ZemSizeUnitFactor(after) > 0)) q.erase(gd, 1);
  }
  std::wstring w = ZemCompactSizeText(q);
  if (w.empty()) return std::string();
  // Checked before the size nouns are erased, because 大小不限 would then be reduced to 不限. Kind words
  // still count, so a folder word beside it gives IsDir = 1.
  if (ZemFirstSubstring(kNoLimit, w) >= 0) {
    std::wstring copy = w;
    ZemItemKind k = -1;
    bool seen = ZemTakeKindWords(copy, &k);
    return ZemSizeAllSql(k, seen);
  }
  std::wstring v = ZemCompactSizeText(ZemStripSentenceTail(q));
  if (v.empty()) return std::string();
  for (const wchar_t* n : kNouns) ZemEraseAll(v, n);
  ZemEraseAll(v, L"的");
  if (v.empty()) return std::string();
  // 好 before a count only adds emphasis: 好几十mb goes on as 几十mb.
  if (v.size() > 1 && v[0] == L'好' &&
      (IsSizeDigit(v[1]) || v[1] == L'几' || v[1] == L'成' || ZemDigitValue(v[1]) > 0))
    v = ZemTrimBlanks(v.substr(1));
  ZemByteRange range;
  // Tried before kind words are taken out. 大文件 is a size class, and removing 文件 first would turn
  // it into a files-only condition.
  if (ZemSizeQualitativeRange(v, &range)) return ZemSizeRangeSql(col, range.lower, range.upper, -1);
  ZemItemKind k = -1;
  bool seen = ZemTakeKindWords(v, &k);
  ZemStripSizeFillers(v);
  // Nothing but kind words and fillers was given, so 只看文件夹 becomes a plain folder filter.
  if (v.empty()) return ZemSizeAllSql(k, seen);
  // Second try, now with the kind known: 文件夹很大 leaves 很大 and gives folders of 100 MB and up.
  if (ZemSizeQualitativeRange(v, &range)) return ZemSizeRangeSql(col, range.lower, range.upper, k);

  // 大1G, 小1G, 大几十MB.
  if (v.size() >= 2 && (v[0] == L'大' || v[0] == L'小') && ZemFirstPrefix(kZemApproxWords, v, false, false) < 0) {
    // Words such as 大约 were ruled out by the condition above; otherwise 大约1g would be read as 大
    // with 约1g and lean upwards.
    std::wstring t = ZemCompactSizeText(v.substr(1));
    ZemSizeTerm term;
    if (ZemParseSizeTerm(t, &term) && term.bytes > 0) {
      // 大 spans a quarter above the size and 小 a quarter below, so 大1g is 1 GB to 1.25 GB and 小1g
      // is 768 MB to 1 GB.
      double b = double(term.bytes);
      if (v[0] == L'小') return ZemSizeRangeSql(col, int64_t(0.75 * b), term.bytes, k);
      // Raised like the other ranges: 大2 would otherwise be the empty [2, 2).
      return RangeRaised(col, term.bytes, Trunc(1.25 * b), k);
    }
    if (ZemSizeVagueRange(t, &range)) return ZemSizeRangeSql(col, range.lower, range.upper, k);
  }

  // m becomes the text without its comparators for the half forms below. v itself keeps them,
  // because later branches parse them again.
  const char* leadOp = nullptr;
  const char* trailOp = nullptr;
  std::wstring m = v;
  size_t n = 0;
  if (const char* op = ZemMatchLeadingComparator(v, 0, &n)) {
    leadOp = op;
    m = ZemNormalizeText(v.substr(n));
  }
  trailOp = TrailingOp(m);

  double s = 0;
  // Half units after a count, written 3个半g or 3g半; both give s = 3.5 GB. s stays 0 when the count
  // or unit cannot be read, and the later forms are tried.
  size_t gh = m.find(L"个半");
  if (gh != std::wstring::npos && gh > 0) {
    std::wstring before = m.substr(0, gh), after = m.substr(gh + 2);
    double num = 0;
    if (before.size() == 1 && ZemDigitValue(before[0]) > 0) {
      num = ZemDigitValue(before[0]);
    } else {
      size_t p = 0;
      double r = 0;
      if (ZemReadSizeNumber(before, &p, &r) && p == before.size()) num = r;
    }
    double u = after.empty() ? 0 : ZemSizeUnitFactor(after);
    if (num > 0 && u > 0) s = (num + 0.5) * u;
  } else if (m.size() >= 3 && m.back() == L'半') {
    std::wstring t = ZemNormalizeText(m.substr(0, m.size() - 1));
    size_t p = 0;
    double num = 0;
    if (ZemReadSizeNumber(t, &p, &num) && p < t.size()) {
      double u = ZemSizeUnitFactor(t.substr(p));
      if (num > 0 && u > 0) s = (num + 0.5) * u;
    }
  }
  if (s > 0) {
    // With a comparator the size is compared directly, so 大于2个半g gives > '2560MB'. Without one it
    // is taken as approximate, 10% to each side.
    const char* op = leadOp ? leadOp : trailOp;
    int64_t b = 0, lo = 0, hi = 0;
    if (op) return ZemClampBytes(s, &b) ? ZemSizeCompareSql(col, op, b, k) : std::string();
    if (!ZemClampBytes(0.9 * s, &lo) || !ZemClampBytes(1.1 * s, &hi)) return std::string();
    return RangeRaised(col, lo, hi, k);
  }

  // More than half a unit: 半个多G, 半G多.
  {
    double u = 0;
    if (v.size() > 3 && ZemStartsWith(v, L"半个多")) u = ZemSizeUnitFactor(v.substr(3));
    else if (v.size() > 2 && v[0] == L'半' && v.back() == L'多') u = ZemSizeUnitFactor(v.substr(1, v.size() - 2));
    // The range runs from a half to three quarters of the unit, so 半个多g is 512 MB to 768 MB.
    if (u > 0) return RangeRaised(col, int64_t(0.5 * u), int64_t(0.75 * u), k);
  }
  // 大半 and 小半 are both treated as 半.
  if (v.size() > 2 && (ZemStartsWith(v, L"大半") || ZemStartsWith(v, L"小半"))) v.erase(0, 1);
  {
    std::wstring copy = v;
    // The stripped copy is kept only if it starts with a half. For other texts the approximate
    // words must survive, since a later branch relies on finding them.
    if (ZemStripApproxWords(copy) && copy.size() > 1 && (copy[0] == L'半' || ZemStartsWith(copy, L"一半"))) v = copy;
  }
  if ((v.size() > 1 && v[0] == L'半' && ZemSizeHalfRange(v.substr(1), &range)) ||
      (v.size() > 2 && ZemStartsWith(v, L"一半") && ZemSizeHalfRange(v.substr(2), &range)))
    return ZemSizeRangeSql(col, range.lower, range.upper, k);

  // Half with an operator: 大于半G, 半G以上.
  {
    const char* lop = nullptr;
    std::wstring mm = v;
    if (const char* op = ZemMatchLeadingComparator(v, 0, &n)) {
      lop = op;
      mm = ZemNormalizeText(v.substr(n));
    }
    bool half = false;
    if (mm.size() > 1 && mm[0] == L'半') {
      mm.erase(0, 1);
      half = true;
    } else if (mm.size() >= 3 && ZemStartsWith(mm, L"一半")) {
      mm.erase(0, 2);
      half = true;
    }
    // Here a half needs a comparator, so 大于半g gives > '512MB'. Without one the text goes on to the
    // later forms.
    if (half) {
      if (!mm.empty() && mm[0] == L'个') mm.erase(0, 1);
      ZemStripApproxWords(mm);
      const char* top = TrailingOp(mm);
      double u = ZemSizeUnitFactor(mm);
      const char* op = lop ? lop : top;
      if (u > 0 && op) return ZemSizeCompareSql(col, op, int64_t(0.5 * u), k);
    }
  }

  // 比1G大, 比500MB小一点.
  if (v.size() > 3 && v[0] == L'比') {
    std::wstring g = v.substr(1);
    // Searches from the end for the last 大 or 小 followed by nothing or by a degree word. In
    // 比500mb小一点 that is 小, the size is 500mb, and the result is < '500MB'; the degree itself is
    // ignored.
    for (size_t i = g.size(); i-- > 1;) {
      if (g[i] != L'大' && g[i] != L'小') continue;
      std::wstring after = g.substr(i + 1);
      if (!after.empty() && ZemFirstEqual(kDegreeTails, after, false) < 0) continue;
      std::wstring a = ZemNormalizeText(g.substr(0, i));
      while (!a.empty() && (a.back() == L'还' || a.back() == L'要')) a = ZemNormalizeText(a.substr(0, a.size() - 1));
      ZemSizeTerm term;
      if (!a.empty() && ZemParseSizeTerm(a, &term) && term.bytes > 0)
        return ZemSizeCompareSql(col, g[i] == L'大' ? ">" : "<", term.bytes, k);
      break;
    }
  }

  // 上G: reaching a unit.
  if (v.size() > 1 && v[0] == L'上') {
    std::wstring g = ZemNormalizeText(v.substr(1));
    // Leaves 上百mb and the like to ZemSizeVagueRange, which has its own counts for them. A text
    // such as 上g goes on here and gives >= '1GB'.
    if (!g.empty() && std::wstring(L"万亿几十千数百").find(g[0]) == std::wstring::npos) {
      double f = ZemSizeUnitFactor(g);
      int64_t count = -1;
      ZemSizeTerm term;
      if (f > 0) count = int64_t(f);
      else if (ZemParseSizeTerm(g, &term) && !term.explicitOp && term.bytes >= 1) count = term.bytes;
      if (count >= 0) return ZemSizeCompareSql(col, ">=", count, k);
    }
  }

  // A range written with a separator.
  {
    std::wstring mm = v;
    int t = ZemFirstSuffix(kRangeTails, mm, false, true);
    if (t >= 0) mm.erase(mm.size() - ZemLen(kRangeTails[t]));
    ZemStripApproxWords(mm);
    size_t len = 0;
    int64_t p = ZemFindRangeSeparator(mm, &len);
    // 和 and 与 are tried only when no other separator was found.
    if (p < 0) {
      for (wchar_t c : {L'和', L'与'}) {
        size_t f = mm.find(c);
        if (f != std::wstring::npos && f > 0) {
          p = int64_t(f);
          len = 1;
          break;
        }
      }
    }
    if (p > 0) {
      ZemSizeTerm a, b;
      std::wstring left = mm.substr(0, size_t(p));
      const std::wstring right = mm.substr(size_t(p) + len);
      // 1-2G is one to two gigabytes: a bare first number takes the second's unit.
      const std::wstring unit = UnitAfterNumber(right);
      // Only a bare number borrows the unit: 1-2g becomes 1g and 2g, while the left side of
      // 500mb-1g keeps its own.
      if (!unit.empty() && IsBareNumber(left)) left = ZemNormalizeText(left) + unit;
      if (ZemParseRangeSide(left, false, &a) && ZemParseRangeSide(right, true, &b)) {
        // The sides may come in either order, and each comparator stays with its own size. Only
        // one that was written is passed on, so 1g到2g includes both ends.
        const ZemSizeTerm& lo = a.bytes <= b.bytes ? a : b;
        const ZemSizeTerm& hi = a.bytes <= b.bytes ? b : a;
        return BoundPair(col, lo.bytes, lo.explicitOp ? lo.op : nullptr, hi.bytes, hi.explicitOp ? hi.op : nullptr, k);
      }
    }
  }

  // Two bounds: 1G以上2G以下.
  for (const wchar_t* bw : kBoundWords) {
    size_t p = v.find(bw);
    size_t bl = ZemLen(bw);
    if (p == std::wstring::npos || p == 0 || p + bl >= v.size()) continue;
    ZemSizeTerm a, b;
    // The bound word stays with the first part so that its operator is read with it: 1g以上2g以下
    // splits into 1g以上 and 2g以下.
    if (!ZemParseBoundTerm(v.substr(0, p + bl), &a) || !ZemParseBoundTerm(v.substr(p + bl), &b)) continue;
    const char* loOp = a.op;
    const char* hiOp = b.op;
    int64_t lo = a.bytes, hi = b.bytes;
    // The upper bound was given first, as in 2g以下1g以上. ZemParseBoundTerm sets a non-null op on
    // success, so reading its first character is valid.
    if (loOp[0] == '<' && hiOp[0] == '>') {
      std::swap(lo, hi);
      std::swap(loOp, hiOp);
    }
    // If the sizes are still reversed, as in 2g以上1g以下, they are swapped and the operators dropped,
    // giving 1 GB to 2 GB with both ends included.
    if (lo > hi) {
      std::swap(lo, hi);
      loOp = hiOp = nullptr;
    }
    return BoundPair(col, lo, loOp, hi, hiOp, k);
  }

  // Alternatives: 1G或2G.
  for (const wchar_t* ow : kOrWords) {
    std::vector<std::wstring> parts;
    size_t start = 0, ol = ZemLen(ow);
    for (;;) {
      size_t p = v.find(ow, start);
      if (p == std::wstring::npos) {
        parts.push_back(ZemTrimBlanks(v.substr(start)));
        break;
      }
      parts.push_back(ZemTrimBlanks(v.substr(start, p - start)));
      start = p + ol;
    }
    if (parts.size() < 2) continue;
    std::string cond;
    bool ok = true;
    // Every alternative must parse, or the split is given up. One without a comparator is tested
    // for equality instead of the default >=, so 1g或2g matches just those two sizes.
    for (std::wstring& part : parts) {
      ZemSizeTerm term;
      std::wstring t = part;
      ZemStripApproxWords(t);
      ZemEraseAll(t, L"的");
      if (part.empty() || !ZemParseSizeTerm(t, &term)) {
        ok = false;
        break;
      }
      if (!cond.empty()) cond += " OR ";
      cond += std::string(col) + " " + (term.explicitOp ? term.op : "=") + " " + ZemSizeLiteral(term.bytes);
    }
    // The brackets keep a following AND IsDir test applied to all alternatives.
    if (ok) return ZemSizeWhereSql("(" + cond + ")", k);
  }

  // Approximations and vague forms: 1G左右, 几十MB, 30多MB, 两三百MB.
  {
    std::wstring copy = v;
    ZemSizeTerm term;
    // An approximate word must be present; 1g左右 then gives [966367641, 1181116006). A size of zero
    // has no width to spread and falls through.
    if (ZemStripApproxWords(copy) && !copy.empty() && ZemParseSizeTerm(copy, &term)) {
      double c = double(term.bytes);
      if (0.9 * c > 0 && 1.1 * c > 0) return RangeRaised(col, Trunc(0.9 * c), Trunc(1.1 * c), k);
    }
    if (ZemSizeVagueRange(v, &range) || ZemSizeOverRange(v, &range) || ZemSizeTwoDigitRange(v, &range))
      return ZemSizeRangeSql(col, range.lower, range.upper, k);
  }

  // Last resort, a single size with or without a comparator. A bare 3g means at least 3 GB, from
  // the default operator of ZemSizeTerm.
  ZemSizeTerm term;
  if (ZemParseSizeTerm(v, &term)) return ZemSizeCompareSql(col, term.op, term.bytes, k);
  return std::string();
}

// The compiled text depends only on column and value, which are passed to ZemMemoised along with
// the "size" tag. Anything else the compiler came to depend on would have to be passed as well.
std::string& ZemSizeValueToSql(std::string& out, const char* column, const std::wstring& value) {
  return ZemMemoised("size", column, value, out, [&] { return ZemCompileSizeValue(column, value); });
}
