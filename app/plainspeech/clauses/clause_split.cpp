// Cutting a normalised sentence into clauses at sentence punctuation and
// conjunctions, keeping "1,000", "!=" and comma-separated extension lists
// together, and cleaning each clause of leading connective words.
#include <cwchar>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"

namespace {

// Walks the sentence once and collects characters in a pending clause until a separator or a
// conjunction ends it. ZemPushClause then cleans the pending text, appends it if anything is left,
// and empties the buffer for the next clause. Some marks do not cut: a comma between digits, the
// mark of !=, a comma inside an extension list, and 还有 or 以及 inside one folder description.
// ZemSplitClauses looks ahead in the sentence to decide the last two.
const wchar_t* const kConjunctions[] = {L"并且", L"而且", L"还有", L"同时", L"以及",
                                        L"另外", L"然后", L"接着", L"再者", L"且"};
const wchar_t* const kListLabels[] = {L"后缀", L"扩展名", L"格式", L"类型"};
const wchar_t* const kAlsoHas[] = {L"并有", L"又有"};
const wchar_t* const kContrast[] = {L"但是", L"不过", L"然而", L"可是", L"但"};
const wchar_t* const kAlso[] = {L"也", L"又", L"并"};
const wchar_t* const kHowMany[] = {L"多少", L"几个", L"几种", L"几多", L"哪些", L"哪个", L"哪类",
                                   L"什么样", L"怎么", L"怎样", L"哪里", L"哪儿", L"啥地方", L"啥样"};
// ZemEndsWithSortWord tests the rows with flag 1; the others are here for users of the exported
// table.
const ZemSortWordRow kSortRows[] = {
    {L"排序", 0},     {L"排列", 0},     {L"顺序", 0},     {L"优先", 0},     {L"排", 0},       {L"倒序", 0},
    {L"正序", 0},     {L"升序", 0},     {L"降序", 0},     {L"排前面", 1},   {L"排后面", 1},   {L"排前头", 1},
    {L"排后头", 1},   {L"排第一个", 1}, {L"排第一", 1},   {L"放前面", 1},   {L"放后面", 1},   {L"搁前面", 1},
    {L"搁后面", 1},   {L"搁垫底", 1},   {L"搁前头", 1},   {L"搁后头", 1},   {L"垫底", 1},     {L"沉底", 1},
    {L"置顶", 1},     {L"在前头", 1},   {L"在前面", 1},   {L"在后面", 1},   {L"在后头", 1},   {L"归拢", 1},
    {L"归堆", 1},     {L"由高到低", 1}, {L"由低到高", 1}, {L"从低到高", 1}, {L"从高到低", 1}, {L"倒着排", 1},
    {L"倒过来排", 1}, {L"在开头", 1},   {L"排开头", 1},   {L"搁开头", 1},   {L"放开头", 1},   {L"到开头", 1}};

// The mark 、 is absent, so items joined by it stay in one clause.
constexpr wchar_t kSeparators[] = L",，;；?？!！。\n\r";

bool IsSeparator(wchar_t c) { return ZemInSet(kSeparators, c); }
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// b ends with folder kind words that follow a 的 (有图片还有子文件夹的文件夹).
bool EndsWithFolderAfterDe(const std::wstring& b) {
  size_t k = 0;
  int dir = 0;
  if (!ZemFindKindSuffix(b, &k, &dir)) return false;
  // The kind words start at k, so the character before them must be 的: in 子文件夹的文件夹 k is 5 and b[4]
  // is 的.
  return k >= 1 && dir == 1 && b[k - 1] == L'的';
}

// The same for the rest of the sentence from `from`, on the sentence's
// suffixes (one parse per position however many conjunctions ask).
bool RestEndsWithFolderAfterDe(ZemKindSuffixes& suffixes, const std::wstring& s, size_t from) {
  size_t k = 0;
  int dir = 0;
  if (!suffixes.Find(from, &k, &dir)) return false;
  // Requiring k to be past `from` makes sure the 的 belongs to the rest and not to the text before
  // it.
  return k >= from + 1 && dir == 1 && s[k - 1] == L'的';
}

// The pending clause names kind words, or 有/包含/含有 and then kind words.
bool KeepsFolderTogether(const std::wstring& a) {
  if (a.empty()) return false;
  if (IsKindWords(a)) return true;
  if (!ZemStartsWith(a, L"有") && !ZemStartsWith(a, L"包含") && !ZemStartsWith(a, L"含有")) return false;
  size_t l = 0;
  int dir = 0;
  return ZemFindKindSuffix(a, &l, &dir) && l >= 1;
}

// Removes leading words of the list while one is a proper caseless prefix.
void StripLeading(std::wstring& a, ZemWordList words) {
  for (;;) {
    const int w = ZemFirstPrefix(words, a, true, true);
    if (w < 0) return;
    a = ZemNormalizeText(a.substr(ZemLen(words[w])));
  }
}

}  // namespace

const ZemWordList kZemClauseConjunctions = kConjunctions;
const ZemWordList kZemExtListLabels = kListLabels;
const ZemWordList kZemAlsoHasWords = kAlsoHas;
const ZemWordList kZemContrastWords = kContrast;
const ZemWordList kZemAlsoWords = kAlso;
const ZemWordList kZemHowManyWords = kHowMany;
const std::span<const ZemSortWordRow> kZemSortWords = kSortRows;

void ZemPushClause(std::wstring& pending, std::vector<std::wstring>& clauses) {
  std::wstring a = ZemNormalizeText(pending);
  // Emptied before the early return, so the caller gets a clean buffer even when nothing was
  // pushed.
  pending.clear();
  if (a.empty()) return;
  const int also = ZemFirstPrefix(kAlsoHas, a, true, true);
  if (also >= 0) {
    std::wstring r = ZemNormalizeText(a.substr(ZemLen(kAlsoHas[also])));
    // 有 is put back when the rest describes a folder by its contents: 又有子文件夹的文件夹 becomes
    // 有子文件夹的文件夹, while 又有图片 becomes 图片.
    a = EndsWithFolderAfterDe(r) ? L"有" + r : r;
  } else {
    // Contrast words go before 也, 又 and 并, so 但是也 comes off completely.
    StripLeading(a, kContrast);
    StripLeading(a, kAlso);
    // A leading 是 is dropped from 是图片 but kept in 是不是图片, where it is part of the question or
    // negation.
    while (a.size() >= 2 && a[0] == L'是' && !ZemInSet(L"不否的吗谁哪", a[1]))
      a = ZemNormalizeText(a.substr(1));
  }
  while (a.size() >= 2 && (a[0] == L':' || a[0] == L'：')) a = ZemNormalizeText(a.substr(1));
  while (!a.empty() && a.back() == L'.') a = ZemNormalizeText(a.substr(0, a.size() - 1));
  // Cleaning can use up the whole text, as with a clause of dots, and then nothing is appended.
  if (!a.empty()) clauses.push_back(std::move(a));
}

bool ZemClauseJoinsExtList(const std::wstring& pending, const std::wstring& segment) {
  if (pending.empty() || segment.empty()) return false;
  // The pending clause must begin with a list label; a comma after any other clause stays a cut.
  if (ZemFirstPrefix(kListLabels, pending, true, false) < 0) return false;
  std::wstring s = segment;
  // An object after 的 is set aside before the test, so in png的图片 just png has to be an extension.
  const size_t de = s.find(L'的');
  if (de != std::wstring::npos && de >= 1 && de + 1 < s.size()) {
    const std::wstring t = ZemNormalizeText(s.substr(de + 1));
    if (!t.empty() && (!ZemExtSqlOf(t).empty() || IsKindWords(t))) s = ZemNormalizeText(s.substr(0, de));
  }
  // A kind word is no list item: in 后缀是jpg,图片 the comma ends the clause.
  if (s.empty() || IsKindWords(s)) return false;
  const std::string sql = ZemExtSqlOf(s);
  return !sql.empty() && sql.find("1=1") == std::string::npos;
}

void ZemSplitClauses(const std::wstring& s, std::vector<std::wstring>& clauses) {
  clauses.clear();
  std::wstring pending;
  ZemKindSuffixes suffixes(s);
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const wchar_t c = s[i];
    if (IsSeparator(c)) {
      // Only the mark is kept here; the equals sign follows as an ordinary character on the next
      // pass.
      if ((c == L'!' || c == L'！') && i + 1 < n && (s[i + 1] == L'=' || s[i + 1] == L'＝')) {
        pending += c;
      } else if ((c == L',' || c == L'，') && i > 0 && i + 1 < n && IsAsciiDigit(s[i - 1]) &&
                 IsAsciiDigit(s[i + 1])) {
        pending += c;
      } else if (c == L',' || c == L'，' || c == L';' || c == L'；') {
        size_t end = i + 1;
        while (end < n && !IsSeparator(s[end])) ++end;
        const std::wstring segment = s.substr(i + 1, end - i - 1);
        // The comma is rewritten as 、 and the label stays in front, so later items join as well:
        // 后缀是jpg,png,gif becomes 后缀是jpg、png、gif.
        if (ZemClauseJoinsExtList(ZemNormalizeText(pending), ZemNormalizeText(segment)))
          pending += L'、';
        else
          ZemPushClause(pending, clauses);
      } else {
        ZemPushClause(pending, clauses);
      }
      ++i;
      continue;
    }
    const int g = ZemFirstAt(kConjunctions, s, i, false);
    if (g < 0) {
      pending += c;
      ++i;
      continue;
    }
    const size_t len = ZemLen(kConjunctions[g]);
    // These are positions in kConjunctions, for 还有 and 以及, so reordering that table means changing
    // both numbers.
    const bool haiyou = g == 2, yiji = g == 4;
    // In 有图片还有子文件夹的文件夹 both halves describe one folder, so the text goes on as 有图片有子文件夹的文件夹
    // instead of being cut; 以及 is replaced by 和.
    if ((haiyou || yiji) && KeepsFolderTogether(ZemNormalizeText(pending)) &&
        RestEndsWithFolderAfterDe(suffixes, s, i + len)) {
      pending += yiji ? L"和" : L"有";
      i += len;
      continue;
    }
    // With nothing pending, the conjunction is dropped, except that 还有 before a folder description
    // leaves 有 to start the new clause.
    if (!ZemNormalizeText(pending).empty())
      ZemPushClause(pending, clauses);
    else if (haiyou && RestEndsWithFolderAfterDe(suffixes, s, i + len))
      pending = L"有";
    i += len;
  }
  // The last clause usually has no closing mark, so it is pushed here; an empty buffer adds
  // nothing.
  ZemPushClause(pending, clauses);
}

bool ZemHasHowManyWord(const std::wstring& text) { return ZemFirstSubstring(kHowMany, text) >= 0; }

// 排前面 at the end counts, 排序 does not, as its flag is 0. ZemRecognizeActionTimeTarget relies on
// this to keep sort words out of name chips.
bool ZemEndsWithSortWord(const std::wstring& text) {
  for (const ZemSortWordRow& r : kSortRows)
    if (r.flag == 1 && ZemEndsWith(text, r.word, true)) return true;
  return false;
}
