// Statistics: a clause that asks, per folder, how many entries match a
// subject (统计D盘里的图片数量, 文件夹里图片最多, 文件数), the how-many question
// about a place (D盘里有多少个图片), bare order words, and the sort clause
// that orders a statistics request (按图片数量从多到少排序).
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/contains.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/size_value.h"
#include "app/plainspeech/split/frame.h"

namespace {

// Recognises requests to count entries per folder and stores them as chips: 16 for the counted
// subject with its order, 11 for a place, 12 for a kind. ZemMatchStatPhrase peels request words,
// verb, question and drive off the clause before it looks for the subject; ZemMatchHowManyInPlace
// reads the question about a place. Sorting takes two steps: ZemMatchSortField reads order and
// field, then ZemApplySortField writes the order to a chip that must already be in the list. Order
// 0 puts the most first, 1 the fewest, and -2 means none.
struct OrderWord {
  const wchar_t* word;
  int32_t order;
};
// The longer words come first: with 最多 in front, 图片数量最多 would leave 图片数量 instead of 图片.
const OrderWord kOrderWords[] = {{L"数量最多", 0}, {L"个数最多", 0}, {L"数量最少", 1},
                                 {L"个数最少", 1}, {L"最多", 0},     {L"最少", 1}};
// 统计一下 must precede 统计, or 一下 would stay in front of the subject.
const wchar_t* const kStatVerbs[] = {L"数量统计", L"统计一下", L"统计下", L"统计", L"计数", L"数一下",
                                     L"数一数",   L"数出",     L"数数",   L"算一下", L"算出", L"汇总"};
const wchar_t* const kBareOrderWords[] = {L"数量最多", L"个数最多", L"数目最多", L"数量最少",
                                          L"个数最少", L"数目最少", L"最多",     L"最少"};
const wchar_t* const kSortWords[] = {L"排序", L"排列", L"顺序", L"排", L"sort", L"order"};
const wchar_t* const kPrepositions[] = {L"按照", L"依照", L"根据", L"以", L"用", L"拿", L"把", L"给",
                                        L"就",   L"再",   L"并",   L"且", L"要", L"按", L"照", L"依"};
const wchar_t* const kTrailingSortWords[] = {L"进行排序", L"排在最前面", L"排在前面", L"排在前", L"排前面", L"放在前面",
                                             L"放前面",   L"先来",       L"来排",     L"排序",   L"排列",   L"顺序",
                                             L"优先",     L"先",         L"排",       L"的",     L"地",     L"一下"};
// 从多到少 stands before 多到少 for the same reason as above: the shorter phrase would leave 从 at the end
// of the field.
const OrderWord kOrderPhrases[] = {{L"从多到少", 0}, {L"由多到少", 0}, {L"多到少", 0}, {L"数量最多", 0}, {L"个数最多", 0},
                                   {L"数目最多", 0}, {L"数量多", 0},   {L"最多", 0},   {L"从少到多", 1}, {L"由少到多", 1},
                                   {L"少到多", 1},   {L"数量最少", 1}, {L"个数最少", 1}, {L"数目最少", 1}, {L"数量少", 1},
                                   {L"最少", 1},     {L"降序", 0},     {L"升序", 1}};
const wchar_t* const kPlaceLocations[] = {L"里面", L"之中", L"之内", L"里边", L"里头"};
const wchar_t* const kMostLocations[] = {L"里面", L"之中", L"里头", L"里", L"中"};
const wchar_t* const kHowManyWords[] = {L"有多少个", L"有多少"};
const wchar_t* const kHowManyPlaces[] = {L"里面", L"之中", L"里头", L"里边", L"里", L"中", L"内"};
constexpr wchar_t kSubjectMeasures[] = L"个份张部首集篇本条款";

bool IsStatisticsNumberChar(wchar_t c) { return ZemDigitValue(c) >= 0 || ZemNumeralUnitValue(c) > 0 || c == L'廿' || c == L'卅'; }
ZemChip Chip(int32_t dim, const std::wstring& v, int32_t statSort = -2) { return ZemChip{dim, v, -1, -1, statSort}; }

}  // namespace

const ZemWordList kZemStatVerbs = kStatVerbs;
const ZemWordList kZemBareOrderWords = kBareOrderWords;
const ZemWordList kZemStatSortWords = kSortWords;
const ZemWordList kZemSortPrepositions = kPrepositions;
const ZemWordList kZemTrailingSortWords = kTrailingSortWords;

// Removes one leading verb and the link characters after it, so 统计一下：图片 gives 图片. A verb that
// would leave nothing is passed over, and text changes only on success.
bool ZemStripStatVerb(std::wstring& text) {
  for (const wchar_t* v : kStatVerbs) {
    const size_t n = ZemLen(v);
    if (n >= text.size() || !ZemStartsWith(text, v)) continue;
    std::wstring rest = ZemNormalizeText(text.substr(n));
    while (!rest.empty() && ZemInSet(L":：是为了", rest[0])) rest = ZemNormalizeText(rest.substr(1));
    if (rest.empty()) continue;
    text = rest;
    return true;
  }
  return false;
}

// A closing 的 is ignored for the match: 图片最多的 leaves 图片 and returns 0. On -2 the text keeps its 的.
int32_t ZemStripTrailingOrderWord(std::wstring& text) {
  std::wstring copy = ZemEndsWith(text, L"的") ? text.substr(0, text.size() - 1) : text;
  for (const OrderWord& o : kOrderWords) {
    if (!ZemEndsWith(copy, o.word)) continue;
    const std::wstring before = ZemNormalizeText(copy.substr(0, copy.size() - ZemLen(o.word)));
    // Gives up at once: for 数量最多 alone, going on to 最多 would turn 数量 into the subject.
    if (before.empty()) return -2;
    text = before;
    return o.order;
  }
  return -2;
}

int32_t ZemStripLeadingOrderWord(std::wstring& text) {
  for (const OrderWord& o : kOrderWords) {
    const size_t n = ZemLen(o.word);
    if (n >= text.size() || !ZemStartsWith(text, o.word)) continue;
    std::wstring rest = ZemNormalizeText(text.substr(n));
    if (ZemStartsWith(rest, L"的")) rest = ZemNormalizeText(rest.substr(1));
    // A number behind the word makes it a limit, as in 最多5个, and not an order.
    if (rest.empty() || IsStatisticsNumberChar(rest[0])) return -2;
    text = rest;
    return o.order;
  }
  return -2;
}

// Reads what precedes 文件数 as nothing, a kind, a known folder name or a path, so at most one of
// kinds and scope is filled. On success text becomes 文件, the thing counted. On failure text is
// unchanged, but kinds and scope may already have been cleared.
bool ZemMatchFileCountPhrase(std::wstring& text, std::wstring& kinds, std::wstring& scope) {
  std::wstring t = ZemNormalizeText(text);
  if (ZemEndsWith(t, L"的文件数"))
    t = t.substr(0, t.size() - 4);
  else if (ZemEndsWith(t, L"文件数"))
    t = t.substr(0, t.size() - 3);
  else
    return false;
  t = ZemNormalizeText(t);
  // Location words can pile up, so they are removed one by one until none closes the text.
  for (bool cut = true; cut && !t.empty();) {
    cut = false;
    const int w = ZemFirstSuffix(kPlaceLocations, t, false, false);
    if (w >= 0) {
      t = ZemNormalizeText(t.substr(0, t.size() - ZemLen(kPlaceLocations[w])));
      cut = true;
    } else if (ZemInSet(L"中内的里", t.back())) {
      t = ZemNormalizeText(t.substr(0, t.size() - 1));
      cut = true;
    }
  }
  ZemStripContainsQuantity(t);
  kinds.clear();
  scope.clear();
  bool ok = false;
  ZemChip path;
  if (t.empty()) {
    ok = true;
  } else if (IsKindWords(t)) {
    kinds = t;
    ok = true;
  } else if (ZemFirstEqual(kZemCanonicalFolderNames, t, false) >= 0) {
    scope = t;
    ok = true;
  } else if (ZemLocationPathChip(t, path)) {
    scope = path.value;
    ok = true;
  }
  if (ok) text = L"文件";
  return ok;
}

// Splits at a location word, the last occurrence first. 文件夹里图片最多 is cut at index 3: the left side
// 文件夹 is the folder kind, 图片最多 gives order 0 and the subject 图片. The outputs are set only on
// success.
bool ZemMatchMostInFolderPhrase(const std::wstring& text, std::wstring& subject, std::wstring& kinds, int32_t& order) {
  // 里面 is tried before 里, since otherwise 面 would stay in front of the subject.
  for (const wchar_t* w : kMostLocations) {
    const size_t n = ZemLen(w);
    for (size_t at = text.rfind(w); at != std::wstring::npos && at > 0; at = at == 0 ? std::wstring::npos : text.rfind(w, at - 1)) {
      const std::wstring left = ZemNormalizeText(text.substr(0, at));
      std::wstring right = ZemNormalizeText(text.substr(at + n));
      int dir = 0;
      if (left.empty() || right.empty() || !IsKindWords(left, &dir) || dir != 1) continue;
      if (ZemEndsWith(right, L"的")) right.pop_back();
      int32_t o = -1;
      if (ZemEndsWith(right, L"最多"))
        o = 0;
      else if (ZemEndsWith(right, L"最少"))
        o = 1;
      // Both order words are two characters long, so a longer right side is needed for a subject
      // to remain; the next line cuts those two off.
      if (o < 0 || right.size() <= 2) continue;
      const std::wstring s = ZemNormalizeText(right.substr(0, right.size() - 2));
      if (s.empty() || (!IsKindWords(s) && ZemExtSqlOf(s).empty())) continue;
      subject = s;
      kinds = left;
      order = o;
      return true;
    }
  }
  return false;
}

// Strips the wording, notes whether a verb or question was there, sets a drive aside and then
// tries the phrase shapes in turn. Without verb or question the clause must show by its suffix,
// its order word or its contents that it counts something. The chips are added at the very end, so
// a false return leaves list unchanged.
bool ZemMatchStatPhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context,
                        bool* missingSubject) {
  if (missingSubject) *missingSubject = false;
  // Statistics are read from the outermost clause only; fragments from a nested split are turned
  // away.
  if (context.depth > 0) return false;
  std::wstring t = ZemNormalizeText(
      ZemStripSentenceTail(ZemStripEmphasisPrefix(ZemNormalizeText(ZemStripRequestPrefix(ZemNormalizeText(clause))))));
  if (t.empty()) return false;
  const bool verb = ZemStripStatVerb(t);
  bool ask = ZemMatchHowManyQuestion(t);
  // The tail form is looked for only when the question form did not match, and either one counts
  // as asking.
  if (!ask) ask = ZemStripHowManyTail(t);
  std::wstring scope, kinds, s;
  int32_t order = -2;
  {
    std::wstring drive, rest;
    size_t next = 0;
    bool at = false;
    if (ZemFindDriveSplit(t, 1, drive, rest, next, at)) {
      scope = drive;
      t = rest;
    }
  }
  // The match below rewrites its text to 文件, so it works on a copy and the other branches still
  // find t intact.
  std::wstring copy = t, fileKinds, fileScope;
  std::wstring subject, mostKinds;
  int32_t mostOrder = -2;
  size_t p = 0;
  int dir = 0;
  if (ZemMatchFileCountPhrase(copy, fileKinds, fileScope)) {
    s = L"文件";
    if (!fileKinds.empty()) kinds = fileKinds;
    // A place named in the phrase itself replaces the drive found before.
    if (!fileScope.empty()) scope = fileScope;
  } else if (ZemMatchMostInFolderPhrase(t, subject, mostKinds, mostOrder)) {
    s = subject;
    kinds = mostKinds;
    order = mostOrder;
  } else {
    bool suffixed = false;
    if (!verb && !ask) {
      // c is only a probe for what stands before the suffix; s keeps the suffix, so that the value
      // check at the end can read it.
      std::wstring c = t;
      int kind = 0;
      if (ZemStripStatSuffix(c, &kind, false) && !c.empty()) {
        std::string size;
        if (IsKindWords(c) || !ZemExtSqlOf(c).empty() || !ZemSizeValueToSql(size, "Size", c).empty()) {
          s = t;
          suffixed = true;
        }
      }
    }
    if (!suffixed) {
      // The folder form, subject first: in 图片最多的文件夹 the kind starts at p = 5 with 的 at 4, so kinds
      // is 文件夹, and s shrinks from 图片最多 to 图片 with order 0.
      if (ZemFindKindSuffix(t, &p, &dir) && dir == 1 && p > 0 && t[p - 1] == L'的') {
        s = ZemNormalizeText(t.substr(0, p - 1));
        kinds = ZemNormalizeText(t.substr(p));
        order = ZemStripTrailingOrderWord(s);
        if (order == -2) order = ZemStripLeadingOrderWord(s);
        // 图片的文件夹 without verb, question or order describes a folder and asks for no count.
        if (order == -2 && !verb && !ask) return false;
      } else {
        if (verb || ask) {
          ZemChip chip;
          if (ZemMatchContainsPhrase(ZemNormalizeText(t), chip, context, nullptr)) {
            t = chip.value;
          } else {
            std::wstring stripped = t;
            if (ZemStripFolderInsidePrefix(stripped) && !stripped.empty()) t = stripped;
          }
          // Removing the outer phrase can bring a question to light. Only the effect on t matters
          // here, so the result is ignored.
          if (!ask) ZemMatchHowManyQuestion(t);
        } else {
          if (!ZemContainsHowManySubject(t, context)) return false;
          ZemMatchHowManyQuestion(t);
        }
        order = ZemStripTrailingOrderWord(t);
        if (order == -2) order = ZemStripLeadingOrderWord(t);
        // When a kind with dir 0 follows 的, the words before the 的 become the subject, unless
        // there are none.
        if (ZemFindKindSuffix(t, &p, &dir) && dir == 0 && p > 0 && t[p - 1] == L'的') {
          const std::wstring before = ZemNormalizeText(t.substr(0, p - 1));
          if (!before.empty()) t = before;
        }
        s = t;
      }
    }
  }
  std::wstring v;
  std::vector<ZemContainsTerm> terms;
  bool ok = ZemCheckContainsValue(s, v, context, false) && ZemParseContainsValue(v, terms) && !terms.empty();
  // A term with op other than 0 carries a count condition, and one of those is enough to rule the
  // statistic out.
  for (const ZemContainsTerm& term : terms) ok = ok && term.op == 0;
  if (!ok) {
    if (missingSubject && order != -2 && s.empty()) *missingSubject = true;
    return false;
  }
  if (!scope.empty()) ZemChipAddUnique(list, Chip(11, scope));
  ZemChipAddUnique(list, Chip(16, v, order));
  if (!kinds.empty()) ZemChipAddUnique(list, Chip(12, kinds));
  return true;
}

// For D盘里有多少个图片 the question is found at index 3, the subject is 图片, and the place D盘里 loses its 里
// before it is looked up as a path. Occurrences are tried from the last to the first.
bool ZemMatchHowManyInPlace(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  // 有多少个 is tried before 有多少, so the measure 个 goes with the question.
  for (const wchar_t* q : kHowManyWords) {
    const size_t n = ZemLen(q);
    for (size_t at = clause.rfind(q); at != std::wstring::npos && at > 0;
         at = at == 0 ? std::wstring::npos : clause.rfind(q, at - 1)) {
      std::wstring subject = ZemNormalizeText(clause.substr(at + n));
      if (subject.size() > 1 && ZemInSet(kSubjectMeasures, subject[0])) subject = ZemNormalizeText(subject.substr(1));
      if (subject.empty()) continue;
      std::wstring place = clause.substr(0, at);
      if (const int w = ZemFirstSuffix(kHowManyPlaces, place, false, true); w >= 0)
        place = ZemNormalizeText(place.substr(0, place.size() - ZemLen(kHowManyPlaces[w])));
      std::wstring kinds, path, conditions;
      size_t j = 0;
      int dir = 0;
      ZemChip chip;
      // A place ending in a folder kind gives that kind and the conditions before it. Failing
      // that, the place is a path or, as a last resort, conditions as a whole.
      if (ZemFindKindSuffix(place, &j, &dir) && j > 0 && dir == 1) {
        kinds = ZemNormalizeText(place.substr(j));
        conditions = ZemNormalizeText(place.substr(0, j));
      } else if (ZemLocationPathChip(place, chip)) {
        path = chip.value;
      } else {
        conditions = ZemNormalizeText(place);
      }
      if (!IsKindWords(subject) && ZemExtSqlOf(subject).empty()) continue;
      // Chips are gathered locally, so conditions that do not split, or that hold a sort, contains
      // or statistics chip, leave list unchanged and the search goes on.
      ZemChipList chips;
      if (!conditions.empty() && (!ZemSplitFragment(conditions, chips, ZemNestSplitContext(context)) ||
                                  chips.empty() || HasDim(chips, {10, 15, 16})))
        continue;
      for (const ZemChip& c : chips) ZemChipAddUnique(list, c);
      if (!kinds.empty()) ZemChipAddUnique(list, Chip(12, kinds));
      if (!path.empty()) ZemChipAddUnique(list, Chip(11, path));
      ZemChipAddUnique(list, Chip(16, subject));
      return true;
    }
  }
  return false;
}

bool ZemIsOrderWord(const std::wstring& text) { return ZemFirstEqual(kBareOrderWords, text, false) >= 0; }

// True when an order is named without anything to count, such as 最多 or 最多的文件夹, once request words
// and a verb are gone.
bool ZemIsBareOrderRequest(const std::wstring& clause) {
  std::wstring t = ZemNormalizeText(ZemStripRequestPrefix(ZemStripEmphasisPrefix(ZemNormalizeText(clause))));
  ZemStripStatVerb(t);
  if (ZemIsOrderWord(t)) return true;
  size_t j = 0;
  int dir = 0;
  return ZemFindKindSuffix(t, &j, &dir) && j > 0 && dir == 1 && t[j - 1] == L'的' &&
         ZemIsOrderWord(ZemNormalizeText(t.substr(0, j - 1)));
}

// Peels a sort clause from both ends. 按图片数量从多到少排序 loses 按, then 排序, then 从多到少 (order 0), then 数量
// (the statistic kind), and 图片 remains as the field. The outputs are reset first, so they do not
// keep earlier values on failure.
bool ZemMatchSortField(const std::wstring& clause, int32_t& order, std::wstring& field, int32_t& statKind) {
  order = 0;
  field.clear();
  statKind = -1;
  std::wstring t = ZemNormalizeText(ZemStripSentenceTail(ZemNormalizeText(clause)));
  if (t.empty()) return false;
  bool mentions = ZemFirstSubstring(kSortWords, t) >= 0;
  for (const OrderWord& o : kOrderPhrases) mentions = mentions || ZemContains(t, o.word);
  if (!mentions) return false;
  // An exclusion word means the clause leaves something out and is no sort; only 隐藏的 passes, where
  // the word describes the field.
  const int ex = ZemFirstPrefix(kZemExclusionPrefixes, t, false, true);
  if (ex >= 0 && !(ZemEquals(std::wstring(kZemExclusionPrefixes[ex]), L"隐藏") && t[2] == L'的')) return false;
  int removed = 0;
  bool orderOrSuffix = false;
  for (int w; (w = ZemFirstPrefix(kPrepositions, t, false, true)) >= 0; ++removed)
    t = ZemNormalizeText(t.substr(ZemLen(kPrepositions[w])));
  // Each word taken off may uncover another, so the search restarts until nothing more comes off.
  // If several order phrases occur, the leftmost is taken last and sets the order.
  for (bool again = true; again;) {
    again = false;
    if (const int w = ZemFirstSuffix(kTrailingSortWords, t, false, true); w >= 0) {
      t = ZemNormalizeText(t.substr(0, t.size() - ZemLen(kTrailingSortWords[w])));
      again = true;
      ++removed;
      continue;
    }
    for (const OrderWord& o : kOrderPhrases) {
      if (!ZemEndsWith(t, o.word)) continue;
      order = o.order;
      t = ZemNormalizeText(t.substr(0, t.size() - ZemLen(o.word)));
      again = orderOrSuffix = true;
      ++removed;
      break;
    }
    // The statistic suffix has its turn only when no sort or order word closes the text.
    if (again) continue;
    int kind = 0;
    if (!t.empty() && ZemStripStatSuffix(t, &kind, true)) {
      statKind = kind;
      again = orderOrSuffix = true;
      ++removed;
    }
  }
  // Without a field the clause still counts if it gave an order or a statistic kind. The empty
  // field then fits the last suitable chip in ZemApplySortField.
  if (t.empty()) return orderOrSuffix;
  if (!ZemIsConditionValue(t)) return false;
  field = t;
  // A text from which nothing was removed is no sort clause, although field is already set by
  // then.
  return removed > 0;
}

// Looks for the chip to be ordered from the end of the list, so the latest match wins. An existing
// statistics chip takes precedence; only when none fits is a contains chip turned into one.
bool ZemApplySortField(ZemChipList& list, int32_t order, const std::wstring& field, int32_t statKind) {
  auto matches = [&](const std::vector<ZemContainsTerm>& terms) {
    // Compares the first term only, so callers must rule out an empty list first. A statKind of -1
    // matches any kind.
    return ZemNormalizeText(terms[0].subject) == field && (statKind == -1 || statKind == terms[0].statKind);
  };
  for (size_t i = list.size(); i-- > 0;) {
    ZemChip& c = list[i];
    if (c.dim != 16) continue;
    std::vector<ZemContainsTerm> terms;
    if (field.empty() || (ZemParseContainsValue(c.value, terms) && !terms.empty() && matches(terms))) {
      c.statSort = order;
      return true;
    }
  }
  for (size_t i = list.size(); i-- > 0;) {
    ZemChip& c = list[i];
    if (c.dim != 15) continue;
    std::vector<ZemContainsTerm> terms;
    if (!ZemParseContainsValue(c.value, terms) || terms.empty()) continue;
    // A chip with a count condition filters folders and has to stay a filter, so it is never
    // converted.
    bool counted = false;
    for (const ZemContainsTerm& t : terms) counted = counted || t.op != 0;
    if (counted) continue;
    if (field.empty() || matches(terms)) {
      // The value stays as it is; the new dim and the order are enough to turn the chip into a
      // statistic.
      c.dim = 16;
      c.statSort = order;
      return true;
    }
  }
  return false;
}
