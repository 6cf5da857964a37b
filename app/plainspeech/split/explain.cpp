/*
 * Runs an ordered chain of checks over a clause; the first that applies settles both the text to
 * show and the error code. A future time, an unindexed path, a download tool or a media column
 * sets its own code, while the other exits keep the not-understood code set at the start. When no
 * check applies, prefixes are interpreted from the longest down and the text after the first
 * accepted one is shown. Their chips are thrown away.
 */
#include "app/plainspeech/split/explain.h"

#include <cwctype>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/split/missing.h"
#include "app/plainspeech/split/options.h"
#include "app/plainspeech/split/recognisers.h"
#include "app/plainspeech/text.h"

namespace {

constexpr const wchar_t* kExplainContentWords[] = {
    L"文件里面的内容", L"文件内的内容", L"文件中的内容", L"文件里的内容", L"文件里面的正文", L"文件内的正文",
    L"文件中的正文",   L"文件里的正文", L"文件内容",     L"正文",         L"内容"};
constexpr const wchar_t* kToolVerbs[] = {L"使用", L"借助", L"通过", L"来自", L"用", L"由", L"拿", L"靠", L"从"};
constexpr const wchar_t* kToolNames[] = {
    L"浏览器", L"chrome", L"edge", L"firefox", L"火狐", L"360",       L"qq",       L"sogou",
    L"搜狗",   L"quark",  L"夸克", L"迅雷",    L"thunder", L"idm",    L"fdm",      L"flashget",
    L"网际快车", L"快车", L"旋风", L"bitcomet", L"比特彗星", L"比特精灵"};
// Longer endings stand before the shorter ones they contain, because the loop over this list
// returns its first match: a cut inside 子文件夹 must give that word, not 文件夹.
constexpr const wchar_t* kKindEndings[] = {L"子文件夹", L"子目录", L"文件夹", L"目录", L"文件"};

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

}  // namespace

bool ZemMentionsDownloadTool(const std::wstring& text) {
  if (text.size() < 2) return false;
  size_t p = text.find(L"下载");
  if (p == std::wstring::npos) p = text.find(L"下的");
  if (p == std::wstring::npos) return false;
  std::wstring before = text.substr(0, p);
  while (!before.empty() && std::iswspace(before.back())) before.pop_back();
  if (before.empty()) return false;
  // A verb or a tool name right before the download word is enough. 用Chrome下载 leaves 用Chrome,
  // which ends in no verb but matches chrome once lowered.
  if (ZemFirstSuffix(kToolVerbs, before, false, false) >= 0) return true;
  return ZemFirstSuffix(kToolNames, ZemLowerAscii(before), false, false) >= 0;
}

std::wstring ZemDescribeClauseError(const std::wstring& clause, int32_t* code, const ZemSplitContext& context) {
  if (code) *code = kZemNlNotUnderstood;
  auto with = [&](int32_t c, const std::wstring& text) {
    if (code) *code = c;
    return text;
  };
  ZemResetWorkBudget();
  // Gives the explanation its own 16384 units; the destructor puts the caller's budget state back
  // on every return below.
  const ZemClauseWorkScope budget;
  if (ZemMentionsFutureTime(clause)) return with(kZemNlTimeInFuture, clause);
  std::wstring path;
  if (ZemIsUnknownAbsolutePath(clause, context, &path, true)) {
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
    return with(kZemNlPathNotIndexed, path);
  }
  if (clause.size() >= 3) {
    for (size_t p = clause.find(L"属性"); p != std::wstring::npos; p = clause.find(L"属性", p + 1)) {
      if (p == 0 || !IsAsciiLetter(clause[p - 1])) continue;
      // One letter before the word is shown with it: 看D属性 gives D属性. Two letters, as in CD属性, end
      // the search and leave the clause to the later checks.
      if (p == 1 || !IsAsciiLetter(clause[p - 2])) return with(kZemNlNotUnderstood, clause.substr(p - 1, 3));
      break;  // the first letter from the left decides
    }
  }
  if (ZemMentionsDownloadTool(clause)) return with(kZemNlMissingDimension, L"下载工具");
  std::wstring column;
  if (ZemMentionsMediaColumn(clause, column)) return with(kZemNlMissingColumn, column);
  const std::wstring normal = ZemNormalizeText(clause);
  if (ZemIsEveryPeriodPhrase(normal)) return clause;
  const std::wstring bare = ZemNormalizeText(ZemStripRequestPrefix(ZemStripEmphasisPrefix(clause)));
  std::wstring noVerb = bare;
  if (ZemStripStatVerb(noVerb) && ZemIsCountedSubjectPhrase(noVerb)) return clause;
  if (ZemIsCountedSubjectPhrase(clause) || ZemIsBareOrderRequest(clause) || ZemHasClockRange(clause)) return clause;
  const int w = ZemFirstPrefix(kExplainContentWords, bare, false, true);
  if (w >= 0) {
    size_t pos = 0;
    int dir = 0;
    if (ZemFindKindSuffix(bare, &pos, &dir) && pos > 0 && dir != 0) return ZemNormalizeText(bare.substr(pos));
  }
  // Every prefix is interpreted afresh: a long clause would hold the caller
  // for seconds, so past kZemExplainedPrefixLimit characters the clause is
  // shown whole.
  for (size_t j = clause.size(); j >= 1 && clause.size() <= kZemExplainedPrefixLimit; --j) {
    if (ZemCentralRuns() >= kZemCentralRunBudget) break;
    if (!ZemMayCutAt(clause, j)) continue;
    const std::wstring prefix = clause.substr(0, j);
    ZemChipList scratch;
    if (!ZemInterpretClauseCore(prefix, scratch, context)) continue;
    int dir = 0;
    if (ZemParseKindWords(ZemNormalizeText(prefix), &dir)) continue;
    const std::wstring rest = ZemNormalizeText(clause.substr(j));
    if (rest.empty()) return clause;
    for (const wchar_t* e : kKindEndings) {
      const size_t n = ZemLen(e);
      // Keeps a cut inside the closing kind word from showing half of it. With ten characters
      // ending in 子文件夹 and j = 8, rest is 件夹; 4 > 2 and 10 - 4 < 8, so the whole word is returned.
      if (n > rest.size() && ZemEndsWith(clause, e) && clause.size() - n < j) return e;
    }
    return rest;
  }
  return clause;
}
