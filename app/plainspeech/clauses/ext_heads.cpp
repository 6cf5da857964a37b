// Clauses that end with the kind of file wanted (含有合同的pdf, 上周改过的word
// 文档, 4K视频): where the trailing extension or kind word can be cut off,
// the has-keyword front (conditions, 含有/带有/有, a keyword), and the
// name-and-extension list clause (合同、docx).
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/contains.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/missing.h"

namespace {

// Separates the wanted kind of file from the words around it. ZemFindExtHead tries cut positions
// from left to right and returns the front text, an extension chip and the cut.
// ZemRecognizeHasKeyword takes such a front and chip and looks for a has word: text before it is
// split as conditions with a nested context, text after it becomes a name chip.
// ZemNameCommaExtClause works on its own, on a name and an extension joined by 、. All three write
// their results only on success.
const wchar_t* const kSizeUnits[] = {L"kb", L"mb", L"gb", L"tb", L"pb", L"兆", L"字节"};
const wchar_t* const kMovedWords[] = {L"这些", L"那些", L"这种", L"那种", L"这类", L"之类", L"的", L"是", L"为"};
const wchar_t* const kHasWords[] = {L"含有", L"带有", L"带着", L"包含", L"有", L"含", L"带", L"带副本"};
const wchar_t* const kYouWords[] = {L"有限", L"有效", L"有序", L"有关", L"有声", L"有意",
                                    L"有用", L"有趣", L"有望", L"有些", L"有毒"};
const wchar_t* const kLabelWords[] = {L"扩展名", L"后缀名", L"后缀", L"文件格式", L"格式", L"副档名"};

bool IsCjk(wchar_t c) { return c >= 0x3400 && c <= 0x9FFF; }
bool ExtOk(const std::wstring& t) {
  const std::string sql = ZemExtSqlOf(t);
  return !sql.empty() && !ZemExtSqlIsVacuous(t, sql);
}

}  // namespace

const ZemWordList kZemHeadMovedWords = kMovedWords;
const ZemWordList kZemConditionHasWords = kHasWords;
const ZemWordList kZemHasWordExceptions = kYouWords;
const ZemWordList kZemKeywordLabelWords = kLabelWords;
const wchar_t kZemCjkHeadFollowers[] = L"上下与中、及和或了的过里";

// The leftmost acceptable cut wins, which gives the longest head. cutOut is the position scanned,
// so it may differ from the length of rest, which can gain words from the head or be cleared.
bool ZemFindExtHead(const std::wstring& clause, std::wstring& rest, ZemChip& chip, size_t start, size_t& cutOut) {
  for (size_t a = start; a <= clause.size(); ++a) {
    if (!ZemMayCutAt(clause, a)) continue;
    std::wstring head = ZemNormalizeText(clause.substr(a));
    if (head.empty() || ZemStartsWithConjunction(head)) continue;
    {
      size_t p = head[0] == L'.' ? 1 : 0;
      const size_t numberStart = p;
      while (p < head.size() && ((head[p] >= L'0' && head[p] <= L'9') || head[p] == L'.')) ++p;
      // A number followed by a size unit is an amount, not an extension: 10mb leaves mb and is
      // skipped, while 7z leaves z and goes on.
      if (p > numberStart && p < head.size()) {
        const std::wstring after = ZemLowerAscii(head.substr(p));
        if (ZemFirstPrefix(kSizeUnits, after, false, false) >= 0 || ZemInSet(L"bgkmpt", after[0])) continue;
      }
    }
    const std::wstring front = ZemStripTrailingDe(ZemNormalizeText(clause.substr(0, a)));
    if (a > 0 && ZemIsBareQuantity(front)) continue;
    if (ZemEndsWith(head, L"的") || head.find_first_of(L"\"'“‘「") != std::wstring::npos) continue;
    if (head[0] == L'.' && head.size() > 1 && head.find_first_not_of(L"0123456789", 1) == std::wstring::npos) continue;
    if (ZemCutsInsideToken(clause, a) || !ExtOk(head)) continue;
    // A head of plain Latin letters and digits must be a known family or extension; compiling to
    // SQL is not enough to accept any trailing word.
    if (head.find_first_not_of(L"abcdefghijklmnopqrstuvwxyz0123456789") == std::wstring::npos &&
        !ZemExtFamilyExtensions(head, nullptr) && !ZemIsFamilyExtension(head))
      continue;
    std::wstring r = ZemNormalizeText(clause.substr(0, a));
    // Digits after a date or season character belong to it, like the 15 in 3月15.
    if (!r.empty() && ZemInSet(L"年月日号季", r.back()) &&
        head.find_first_not_of(L"0123456789") == std::wstring::npos)
      continue;
    // Cutting one character off a Chinese word would split it, as 图 from 地图. The cut is allowed
    // after linking characters such as 的 or 中.
    if (head.size() == 1 && IsCjk(head[0]) && !r.empty() && IsCjk(r.back()) && !ZemInSet(kZemCjkHeadFollowers, r.back()))
      continue;
    if (!r.empty()) {
      // Linking words at the start of the head go back to the front: 上周改过 and 的word文档 become 上周改过的
      // and word文档. The head has changed by then, so it is checked again below.
      for (int w; (w = ZemFirstPrefix(kMovedWords, head, false, false)) >= 0;) {
        r = ZemNormalizeText(r + kMovedWords[w]);
        head = ZemNormalizeText(head.substr(ZemLen(kMovedWords[w])));
      }
      size_t off = 0;
      if (head.empty() || ZemEndsWith(head, L"的") || (ZemMatchQuantifierPrefix(head, &off) && off >= head.size()) ||
          !ExtOk(head))
        continue;
      // Quality wording in front of the kind is dropped instead of being returned as a condition;
      // 4K before 视频 leaves an empty front.
      if (ZemIsQualityWordsOnly(r))
        r.clear();
      else if (ZemIsKResolution(r) && ZemIsMediaWord(head))
        r.clear();
    }
    std::wstring value = ZemStripExtLabel(head);
    if (r.empty() && value.size() < head.size() && ZemEndsWith(head, value.c_str())) {
      std::wstring before = head.substr(0, head.size() - value.size());
      const int label = ZemFirstPrefix(kZemExtLabels, before, true, false);
      bool onlyLabel = false;
      if (label >= 0) {
        const std::wstring tail = before.substr(ZemLen(kZemExtLabels[label]));
        // A label followed by nothing but 是, 为, a colon or blanks carries no condition and is
        // dropped. Any other text cut off with the label is kept as the front.
        onlyLabel = tail.find_first_not_of(L"是为:： ") == std::wstring::npos;
      }
      if (!onlyLabel) r = ZemNormalizeText(before);
    }
    const size_t de = value.find(L'的', 1);
    if (de != std::wstring::npos) {
      const std::wstring b = ZemNormalizeText(value.substr(0, de)), f = ZemNormalizeText(value.substr(de + 1));
      // Trailing kind words add nothing to an extension, so pdf的文件 is reduced to pdf.
      if (!b.empty() && !ZemExtSqlOf(b).empty() && !f.empty() && IsKindWords(f)) value = b;
      // A 的 whose front names no extension links the front's words to the
      // head (含有合同的pdf): the cut belongs after it, not inside 合同.
      if (ZemExtSqlOf(b).empty()) continue;
    }
    cutOut = a;
    rest = r;
    chip.dim = 12;
    chip.value = value;
    chip.mode = -1;
    return true;
  }
  return false;
}

bool ZemRecognizeHasKeyword(const std::wstring& restIn, const ZemChip& head, ZemChipList& list,
                            const ZemSplitContext& context) {
  const std::wstring rest = ZemStripTrailingDe(ZemNormalizeText(restIn));
  size_t pos = 0;
  int dir = 0;
  if (ZemFindKindSuffix(head.value, &pos, &dir) && dir == 1) return false;
  if (rest == L"带副本") return ZemRecognizeHasKeyword(L"有副本", head, list, context);
  // Longer words are tried first, so 含有合同 is not cut at 有. Inside the loop, continue moves on to
  // the next has word, while return false gives up on the clause.
  for (const wchar_t* w : kHasWords) {
    const size_t at = rest.find(w);
    if (at == std::wstring::npos) continue;
    if (ZemEquals(std::wstring(w), L"有") && ZemFirstAt(kYouWords, rest, at, false) >= 0) continue;
    // A lone 含 counts at the start or after 不 or 没, which keeps it from matching inside other
    // words.
    if (ZemEquals(std::wstring(w), L"含") && at > 0 && rest[at - 1] != L'不' && rest[at - 1] != L'没') continue;
    std::wstring front = ZemNormalizeText(rest.substr(0, at));
    std::wstring keyword = ZemNormalizeText(rest.substr(at + ZemLen(w)));
    if (keyword == L"的" || keyword == L"了" || keyword == L"些" || keyword.find(L'的') != std::wstring::npos) continue;
    // Must run before the quotes are stripped: a quoted pdf is a literal keyword, an unquoted one
    // is a file type and not a name to search for.
    if (keyword.find_first_of(L"\"'“‘") == std::wstring::npos && ZemIsFamilyWordOrExtension(keyword)) return false;
    if (ZemFirstEqual(kHasWords, keyword, false) >= 0) return false;
    ZemStripQuotesAndDe(keyword);
    ZemStripCharCountTail(keyword);
    std::wstring column;
    if (keyword.empty() || ZemIsCountThreshold(keyword) || ZemFirstPrefix(kLabelWords, keyword, false, false) >= 0 ||
        (keyword.size() > 1 && ZemEndsWith(keyword, L"属性")) || ZemEndsWith(keyword, L"字样") ||
        ZemEndsWith(keyword, L"字眼") || ZemMentionsMediaColumn(keyword, column))
      continue;
    bool negated = false;
    // In 没有合同 the has word is 有 and the front is 没, which is removed and turns the name chip into
    // its negation.
    if (!front.empty() && (front.back() == L'没' || front.back() == L'不')) {
      front = ZemNormalizeText(front.substr(0, front.size() - 1));
      negated = true;
      if (head.value.find_first_of(L"或和、") != std::wstring::npos || ZemContains(head.value, L"没有")) continue;
    }
    ZemChipList scratch;
    if (!front.empty() && (!ZemSplitFragment(front, scratch, ZemNestSplitContext(context)) || scratch.empty() ||
                           HasDim(scratch, {10, 15, 16})))
      continue;
    // Escaping makes a keyword such as c++ match as literal text.
    const std::wstring escaped = ZemRegexEscape(keyword);
    for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
    ZemChipAddUnique(list, ZemChip{1, negated ? ZemNegateNameRegex(escaped) : escaped, 1, -1, -2});
    ZemChipAddUnique(list, head);
    return true;
  }
  return false;
}

bool ZemNameCommaExtClause(const std::wstring& clause, ZemChipList& list) {
  if (clause.empty()) return false;
  const size_t comma = clause.rfind(L'、');
  if (comma == std::wstring::npos || comma == 0 || comma + 1 == clause.size()) return false;
  const std::wstring head = ZemNormalizeText(clause.substr(0, comma));
  const std::wstring tail = ZemStripTrailingDe(ZemNormalizeText(clause.substr(comma + 1)));
  if (head.empty() || tail.empty()) return false;
  if (head.find_first_of(L"盘:\\/") != std::wstring::npos || ZemFirstSubstring(kZemNameSubjectWords, head) >= 0)
    return false;
  if (IsKindWords(tail)) return false;
  const std::string t = ZemExtSqlOf(tail);
  if (t.empty() || (t.size() >= 3 && t.find("1=1") != std::string::npos)) return false;
  const std::string h = ZemExtSqlOf(head);
  // A head that is an extension itself, as in pdf、docx, makes the clause a list of types and not a
  // name with a type. A head whose SQL holds 1=1 may pass unless it consists of kind words.
  if (!h.empty() && !(h.size() >= 3 && h.find("1=1") != std::string::npos && !IsKindWords(head))) return false;
  const size_t de = head.rfind(L'的');
  if (de != std::wstring::npos && de + 1 < head.size()) {
    const std::wstring s = ZemNormalizeText(head.substr(de + 1));
    const std::string sql = ZemExtSqlOf(s);
    if (!sql.empty() && (sql.size() < 3 || sql.find("1=1") == std::string::npos || IsKindWords(s))) {
      ZemChip time;
      // In 上周改过的pdf、docx the words up to 的 read as a time, so the head is a condition with a type
      // and must not become a file name.
      if (ZemActionTimeChip(head.substr(0, de + 1), time)) return false;
    }
  }
  ZemChipAddUnique(list, ZemChip{1, ZemRegexEscape(head), 1, -1, -2});
  ZemChipAddUnique(list, ZemChip{12, tail, -1, -1, -2});
  return true;
}
