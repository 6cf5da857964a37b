// Time-and-action phrases inside longer clauses: the phrase before an
// extension or name (昨天下载的pdf), conditions then the phrase with 的 then
// a target (大于1M的昨天下载的pdf), and conditions or a keyword before the
// phrase (合同昨天下载的). The phrase itself is ZemActionTimeChip's.
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/frame.h"

namespace {

// Reads clauses that join a time-and-action phrase to a target or a condition, and appends the
// resulting chips to the caller's list. Both recognisers try cut positions, normalise the pieces,
// and let ZemActionTimeChip decide whether one piece is a time. What remains becomes an extension
// chip, an escaped name chip, or chips from a nested ZemSplitFragment call. Nested results go to a
// scratch list first, so a failed cut leaves the caller's list unchanged. The cut loops also
// charge ZemSpendClauseWork, and give up with false once it refuses.
const wchar_t kTimeStarts[] =
    L"今昨明后天年月日星礼周旬时点刻分秒春夏秋冬午傍夜凌晨深浅早晚上下来当差左右多约刚就才之以内元中圣生节假期末初整每所"
    L"有大小零一二两三四五六七八九十百千万亿0123456789前这那本最新远段期间前后做工班放休过完";
// A front that ends in one of these is the start of a list, so the extension after it is not cut
// off as a target.
constexpr wchar_t kJoiners[] = L"或和与及|、／/＋+";
constexpr wchar_t kDateChars[] = L"年月日号季";
const wchar_t* const kFieldWords[] = {L"文件名", L"名字", L"名称", L"路径", L"扩展名", L"后缀", L"主文件名", L"主名",
                                      L"完整",   L"内容", L"正文", L"属性", L"评分",   L"大小", L"时间",     L"日期"};

bool AllAsciiDigits(const std::wstring& s) {
  // Without this test the loop would accept an empty string as all digits.
  if (s.empty()) return false;
  for (wchar_t c : s)
    if (c < L'0' || c > L'9') return false;
  return true;
}
// Digits after a date character belong to the date: for 2024年1月5, front 2024年1月 and target 5 must
// not become a time plus an extension or keyword.
bool DateBeforeDigits(const std::wstring& front, const std::wstring& target) {
  return !front.empty() && ZemInSet(kDateChars, front.back()) && AllAsciiDigits(target);
}
bool EndsWithFlaggedSortWord(const std::wstring& t) { return ZemEndsWithSortWord(t); }
// The chip's value is read as a regular expression, so the literal is escaped to match as written.
ZemChip NameChip(const std::wstring& literal) { return ZemChip{1, ZemRegexEscape(literal), 1, -1, -2}; }
ZemChip ExtChip(const std::wstring& ext) { return ZemChip{12, ext, -1, -1, -2}; }

}  // namespace

// This exported table is a separate array from kTimeStarts, which the code below reads, so an edit
// to one does not reach the other.
const wchar_t kZemTimeStartChars[] =
    L"今昨明后天年月日星礼周旬时点刻分秒春夏秋冬午傍夜凌晨深浅早晚上下来当差左右多约刚就才之以内元中圣生节假期末初整每所"
    L"有大小零一二两三四五六七八九十百千万亿0123456789前这那本最新远段期间前后做工班放休过完";
const ZemWordList kZemTimeFieldWords = kFieldWords;

bool ZemRecognizeActionTimeTarget(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  // Cuts run from the end, so the shortest target is tried first: 昨天下载的pdf is cut at 5 into 昨天下载的
  // and pdf. The size test keeps the unsigned subtraction from wrapping on an empty clause.
  for (size_t i = clause.size() > 0 ? clause.size() - 1 : 0; i >= 1; --i) {
    if (!ZemMayCutAt(clause, i)) continue;
    if (!ZemSpendClauseWork(clause.size())) return false;
    const std::wstring target = ZemNormalizeText(clause.substr(i));
    if (target.empty() || ZemStartsWithConjunction(target)) continue;
    const std::wstring front = ZemNormalizeText(clause.substr(0, i));
    if (ZemExtSqlOf(target).empty()) {
      std::wstring literal;
      ZemChip time;
      // A target that is no extension may still be a file name with one; it then becomes a name
      // chip, provided the front is a time.
      if (ZemSplitNameAndExt(target, literal) && ZemActionTimeChip(front, time)) {
        ZemChipAddUnique(list, time);
        ZemChipAddUnique(list, NameChip(literal));
        return true;
      }
      continue;
    }
    if (front.empty() || DateBeforeDigits(front, target) || ZemInSet(kJoiners, front.back())) continue;
    ZemChip time;
    if (!ZemActionTimeChip(front, time)) continue;
    ZemChipAddUnique(list, time);
    ZemChipAddUnique(list, ExtChip(target));
    return true;
  }
  // The second pass looks for three parts: 大于1M的昨天下载的pdf with k at 10 and j at 5 gives 大于1M, 昨天下载的
  // and pdf.
  for (size_t k = clause.size() > 0 ? clause.size() - 1 : 0; k >= 1; --k) {
    if (!ZemMayCutAt(clause, k)) continue;
    if (!ZemSpendClauseWork(clause.size())) return false;
    const std::wstring target = ZemNormalizeText(clause.substr(k));
    if (target.empty() || ZemStartsWithConjunction(target)) continue;
    const std::string sql = ZemExtSqlOf(target);
    const bool isExt = !sql.empty() && !ZemExtSqlIsVacuous(target, sql);
    // A target that is no real extension must be a bare keyword of at least two characters, and a
    // closing sort word such as 排前面 is no name.
    if (!isExt && (target.size() <= 1 || !ZemIsBareKeyword(target) || EndsWithFlaggedSortWord(target))) continue;
    if (DateBeforeDigits(ZemNormalizeText(clause.substr(0, k)), target)) continue;
    for (size_t j = 2; j < k; ++j) {
      if (!ZemMayCutAt(clause, j)) continue;
      const std::wstring middle = ZemNormalizeText(clause.substr(j, k - j));
      // The middle shrinks as j grows, so once it is under two characters no later j can help.
      if (middle.size() < 2) break;
      if (!ZemEndsWith(middle, L"的") || ZemStartsWith(middle, L"的")) continue;
      ZemChip time;
      if (!ZemActionTimeChip(middle, time)) continue;
      const std::wstring front = ZemStripTrailingDe(ZemNormalizeText(clause.substr(0, j)));
      if (front.empty()) break;
      ZemChipList scratch;
      // The front must split completely into chips. Dimensions 3, 4 and 5 are the time columns, so
      // a front that already holds a time is refused, as are 10, 15 and 16.
      if (!ZemSplitFragment(front, scratch, ZemNestSplitContext(context)) || scratch.empty() ||
          HasDim(scratch, {10, 15, 16, 3, 4, 5}))
        continue;
      for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
      ZemChipAddUnique(list, time);
      ZemChipAddUnique(list, isExt ? ExtChip(target) : NameChip(target));
      return true;
    }
  }
  return false;
}

bool ZemRecognizeTrailingActionTime(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  // The front is split by a nested call below, and this recogniser declines at any depth above 0,
  // so it does not run again inside that call.
  if (context.depth > 0 || clause.size() < 3 || ZemIsDurationPhrase(clause) || ZemIsEveryPeriodPhrase(clause))
    return false;
  // Every front would begin with the denial, which covers the time too.
  if (ZemDeniesAll(ZemNormalizeText(clause))) return false;
  // Cuts run from the start, so the longest phrase is tried first: in 合同昨天下载的 the cut at 1 fails
  // on 同, and the cut at 2 gives 合同 and 昨天下载的.
  for (size_t i = 1; i + 2 <= clause.size(); ++i) {
    if (!ZemMayCutAt(clause, i)) continue;
    if (!ZemSpendClauseWork(clause.size())) return false;
    std::wstring phrase = ZemNormalizeText(clause.substr(i));
    if (phrase.empty() || ZemStartsWithConjunction(phrase)) continue;
    if (phrase.size() > 1 && phrase[0] == L'的') phrase = ZemNormalizeText(phrase.substr(1));
    // A cheap look at the first character spares the time parser most cuts.
    if (phrase.empty() || !ZemInSet(kTimeStarts, phrase[0])) continue;
    ZemChip time;
    if (!ZemActionTimeChip(phrase, time)) continue;
    const std::wstring front = ZemStripTrailingDe(ZemNormalizeText(clause.substr(0, i)));
    if (front.empty()) continue;
    ZemChipList scratch;
    if (ZemSplitFragment(front, scratch, ZemNestSplitContext(context)) && !scratch.empty()) {
      // A front with its own time condition ends the whole search instead of moving on to the next
      // cut.
      if (HasDim(scratch, {3, 4, 5})) return false;
      for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
      ZemChipAddUnique(list, time);
      return true;
    }
    // A front that yields no chips is taken as a name, unless it mentions a field word, is a
    // negation or is no bare keyword.
    if (ZemFirstSubstring(kFieldWords, front) >= 0 || ZemNegatesFront(front) || !ZemIsBareKeyword(front)) continue;
    ZemChipAddUnique(list, NameChip(front));
    ZemChipAddUnique(list, time);
    return true;
  }
  return false;
}
