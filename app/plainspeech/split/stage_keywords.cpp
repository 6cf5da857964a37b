// Bare keywords, negated keywords and the excluding name chip.
#include <vector>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/drive.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/stage_recognisers.h"

namespace {

constexpr const wchar_t* kStopWords[] = {
    L"的",   L"了",   L"吗",   L"吧",   L"呢",   L"啊",   L"和",   L"或",   L"与",   L"及",   L"里",   L"中",   L"内",
    L"上",   L"下",   L"前",   L"后",   L"文件", L"文件夹", L"目录", L"资料", L"东西", L"内容", L"正文", L"几",   L"些",
    L"大于", L"小于", L"高于", L"低于", L"超过", L"不到", L"等于", L"以上", L"以下", L"以内", L"之内", L"评分", L"分数",
    L"大小", L"尺寸", L"长度", L"数量", L"个数", L"排序", L"升序", L"降序", L"优先", L"左右", L"上下"};
constexpr const wchar_t* kVague[] = {L"那些个", L"这些个", L"些许", L"某个", L"某些", L"某一天", L"某个时候"};
constexpr const wchar_t* kAttributeWords[] = {L"只读", L"隐藏", L"系统", L"目录", L"文件夹", L"存档", L"压缩",
                                              L"加密", L"临时", L"稀疏", L"离线", L"脱机", L"链接", L"普通"};
constexpr const wchar_t* kConnectors[] = {L"但是", L"并且", L"或者", L"还是", L"而且", L"同时"};
// A front beginning with one of these is no name keyword (不是, 不算 and 没有
// begin with them): 不是今天修改的 asks for no name 不是.
constexpr const wchar_t* kFrontNegations[] = {L"不", L"非", L"没", L"别", L"无"};
// These deny all that follows them, not a name (不是最近一周 is no name
// without 最近 modified in a week; 不包含草稿 is a name without 草稿).
constexpr const wchar_t* kDenials[] = {L"不是", L"不算"};

// Everything outside ASCII passes, full-width punctuation included. Of ASCII only letters, digits,
// space, plus, hyphen and underscore pass, so report.txt or a wildcard is no bare keyword.
bool IsKeywordPlainChar(wchar_t c) {
  return c >= 128 || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L' ' ||
         c == L'+' || c == L'-' || c == L'_';
}

std::wstring WithoutTrailingDe(std::wstring s) {
  while (!s.empty() && s.back() == L'的') s.pop_back();
  return s;
}

// The chips are thrown away; only whether the dictionary knows the text matters.
bool DictionaryFinds(const std::wstring& text, const ZemSplitContext& context) {
  ZemChipList thrown;
  return ZemDictionaryChips(text, thrown, context.dictionary, ZemNestSplitContext(context));
}

}  // namespace

const ZemWordList kZemBareKeywordStopWords = kStopWords;
const ZemWordList kZemVagueDeterminers = kVague;
const ZemWordList kZemNeverNegatedAttributeWords = kAttributeWords;
const ZemWordList kZemNegatedKeywordConnectors = kConnectors;
const wchar_t kZemKeywordFinalParticles[] = L"吧呢吗啊哈呗啦哦噢哟嘛咯呀";
const wchar_t kZemNegatedKeywordTimeChars[] = L"年月日周天号时分秒";

// Wider than ZemDeniesAll: what that one accepts begins with 不 and is accepted here too, while
// 不包含草稿 negates the front without denying all.
bool ZemNegatesFront(const std::wstring& t) { return ZemFirstPrefix(kFrontNegations, t, false, false) >= 0; }

bool ZemDeniesAll(const std::wstring& t) { return ZemFirstPrefix(kDenials, t, false, false) >= 0; }

// Accepts 2 to 12 characters that no other reading claims. The stop words and vague words are
// looked for anywhere in the text, so 合同文件 fails through 文件, whereas a final particle counts only
// as the last character.
bool ZemIsBareKeyword(const std::wstring& t) {
  if (t.size() < 2 || t.size() > 12) return false;
  // Built on the first call and kept, so later calls do not index the tables again.
  static const ZemWordIndex kStopIndex(kStopWords), kVagueIndex(kVague);
  if (kStopIndex.FirstSubstring(t) >= 0) return false;
  if (ZemHasHowManyWord(t)) return false;
  if (kVagueIndex.FirstSubstring(t) >= 0) return false;
  if (Has(kZemKeywordFinalParticles, t.back())) return false;
  if (ZemContains(t, L"出来")) return false;
  for (wchar_t c : t)
    if (!IsKeywordPlainChar(c)) return false;
  int dir = 0;
  if (ZemParseKindWords(t, &dir)) return false;
  std::string sql;
  return ZemExtValueToSql(sql, "Ext", t, false).empty();
}

// Takes the negation off and asks whether the rest is a plain keyword, as in 不包含草稿 with 草稿.
// keyword is written only on success.
bool ZemMatchNegatedKeyword(const ZemSplitContext& context, const std::wstring& text, std::wstring& keyword) {
  std::wstring t = text;
  std::wstring phrase;
  if (!ZemStripNegationPrefix(t, &phrase)) return false;
  for (const wchar_t* w : kZemExclusionPrefixes) {
    const size_t n = ZemLen(w);
    if (t.size() <= n || !ZemStartsWith(t, w)) continue;
    if (std::wstring_view(w) == L"隐藏" && t[n] == L'的') continue;
    return false;
  }
  // A negation of one character is too weak a sign for excluding a name.
  if (phrase.size() < 2) return false;
  t = ZemNormalizeText(WithoutTrailingDe(t));
  if (t.size() < 2 || t.size() > 12) return false;
  // These characters refuse the text wherever they stand, so that a denied date or time is not
  // taken for a name. Words such as 周报 are refused with them.
  for (wchar_t c : t)
    if (Has(kZemNegatedKeywordTimeChars, c)) return false;
  if (ZemFirstSubstring(kConnectors, t) >= 0) return false;
  if (!ZemIsBareKeyword(t)) return false;
  std::vector<std::wstring> drives;
  std::vector<wchar_t> letters;
  if (ZemParseDrivePhrase(t, &drives) || ZemDriveClassLetters(t, letters)) return false;
  // Compared as a whole, unlike the stop words: 只读 alone means the attribute, but 只读说明 gets past
  // this test.
  if (ZemFirstEqual(kAttributeWords, t, false) >= 0) return false;
  // The dictionary goes first. It is asked about the keyword alone and then about the full text
  // with its negation, since an entry may cover the negated phrase itself.
  if (context.dictionary && !context.dictionary->empty()) {
    if (DictionaryFinds(t, context)) return false;
    const std::wstring passed = WithoutTrailingDe(text);
    if (!passed.empty() && DictionaryFinds(passed, context)) return false;
  }
  keyword = t;
  return true;
}

bool ZemAddNegatedNameChip(ZemChipList& list, const std::wstring& keyword) {
  // The keyword is escaped before it is wrapped in the negation. The other way round, the
  // negation's own pattern signs would be escaped too and match as plain text.
  ZemChipAddUnique(list, ZemChip{1, ZemNegateNameRegex(ZemRegexEscape(keyword)), 1, -1, -2});
  return true;
}
