// The central clause interpreter: guards against clauses the system cannot
// express, then the recognisers in one fixed order, the contains and count
// decision, the kind-head splitter and the name fallback. The first step
// that claims or refuses the clause decides.
#include <algorithm>
#include <string>
#include <vector>

#include "app/plainspeech/contains.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/size_value.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/split/recognisers.h"
#include "app/plainspeech/split/steps.h"
#include "app/plainspeech/text.h"
#include "app/plainspeech/time_value.h"
#include "app/config/sentence_data.h"

using namespace zem_steps;

namespace {

constexpr const wchar_t* kContentWords[] = {
    L"文件里面的内容", L"文件内的内容", L"文件中的内容", L"文件里的内容", L"文件里面的正文", L"文件内的正文",
    L"文件中的正文",   L"文件里的正文", L"文件内容",     L"正文",         L"内容"};
constexpr const wchar_t* kTrailingConnectors[] = {L"或者", L"或是", L"还是", L"以及", L"或", L"和", L"与", L"及",
                                                  L"跟",   L"、",   L"，",   L",",    L"|",  L"／", L"/"};
constexpr const wchar_t* kLeadingConnectors[] = {L"以及", L"和", L"与", L"及", L"、", L",", L"，"};
constexpr const wchar_t* kTopicRefusals[] = {L"文件名", L"名字", L"名称", L"内容", L"正文", L"标题"};
constexpr const wchar_t* kEmptyWords[] = {L"空的", L"空", L"没有内容", L"无内容", L"没内容"};
constexpr const wchar_t* kNothingWords[] = {
    L"啥样没有",   L"啥也没有",       L"啥都没有",       L"什么都没有",   L"什么也没有", L"啥都没",   L"什么都没",
    L"没有任何东西", L"没有东西",     L"没东西",         L"什么东西都没有", L"什么内容都没有", L"没有任何内容",
    L"没有内容",   L"空无一物",       L"空空如也",       L"空荡荡",       L"空空",       L"空着",     L"空"};
constexpr const wchar_t* kSizeOnlyWords[] = {L"大小", L"体积", L"尺寸", L"文件大小", L"文件体积", L"文件尺寸"};
constexpr const wchar_t* kApproximations[] = {L"差不多", L"将近", L"大概", L"大约", L"快", L"约"};
constexpr const wchar_t* kCountLeads[] = {L"不少于", L"不低于", L"至少", L"最少", L"起码", L"不超过", L"不多于", L"至多",
                                          L"最多",   L"少于",   L"不到", L"小于", L"超过", L"多于",   L"大于",   L"不止",
                                          L"正好",   L"恰好",   L"刚好", L"只有", L"仅有", L"仅仅",   L"仅"};
constexpr const wchar_t* kCountNouns[] = {L"数量", L"个数", L"数目", L"条数", L"项数"};
constexpr const wchar_t* kBoundTails[] = {L"及以上", L"及以内", L"以上", L"以内", L"以下", L"之内"};
constexpr const wchar_t kMeasureChars[] = L"个份张部首集篇本条款";
constexpr const wchar_t* kComparisonWords[] = {L"大于", L"小于", L"超过", L"不到", L"多于", L"少于", L"等于",
                                               L"以上", L"以下", L"以内", L"之内", L"至少", L"最多", L"最少"};
constexpr const wchar_t* kDemonstratives[] = {L"那些个", L"这些个", L"那些", L"这些", L"那个", L"这个"};

struct CoreState {
  std::wstring text;  // the clause, normalised
  ZemChipList& list;
  const ZemSplitContext& context;
  // The clause without emphasis and request prefixes. Normalise fills it, so a step placed earlier
  // would see it empty.
  std::wstring bare;
};

// Counts core runs on this thread, nested ones included, until ZemResetWorkBudget sets it back to
// zero.
thread_local uint64_t t_runs = 0;

bool AnyWord(const std::wstring& s, std::span<const wchar_t* const> words) {
  for (const wchar_t* w : words)
    if (ZemContains(s, w)) return true;
  return false;
}

bool IsExtValueText(const std::wstring& s) { return ZemIsExtValue(s); }

// The SQL serves as a probe: an empty result means that the text is no extension value. The column
// name has no influence on that use.
std::string ExtSql(const std::wstring& s) {
  std::string sql;
  ZemExtValueToSql(sql, "Ext", s, false);
  return sql;
}

// Interprets a part of the clause under a nested context. Callers pass a scratch list, so they can
// inspect the chips or drop them before anything reaches the real list.
bool Nested(const std::wstring& text, ZemChipList& scratch, const ZemSplitContext& context) {
  return ZemSplitFragment(text, scratch, ZemNestSplitContext(context));
}

// Bounds the recursion that the steps start through Nested: depth 6 still runs, depth 7 is refused
// before any other work.
Outcome DepthLimit(CoreState& s) { return s.context.depth >= 7 ? kFail : kGoOn; }

// An empty clause succeeds without chips here. Later steps rely on that, for example
// TrailingConnector, which calls back() on the text without a test.
Outcome Normalise(CoreState& s) {
  s.text = ZemNormalizeText(s.text);
  s.bare = ZemNormalizeText(ZemStripRequestPrefix(ZemStripEmphasisPrefix(s.text)));
  return s.text.empty() ? kSucceed : kGoOn;
}

// Files cannot have been changed in the future, so such a time is refused. If the clause speaks of
// file names or contents, the time may be text to search for, and the clause goes on. Nested parts
// are not tested again.
Outcome FutureTime(CoreState& s) {
  if (s.context.depth != 0 || !ZemMentionsFutureTime(s.text)) return kGoOn;
  return AnyWord(s.text, kZemFileNameWords) || AnyWord(s.text, kContentWords) ? kGoOn : kFail;
}

// A connector at the end leaves the clause half said, so it is refused. The exception is the
// closing slash of an absolute path: D:/照片/ goes on, while 照片/ fails.
Outcome TrailingConnector(CoreState& s) {
  const std::wstring& t = s.text;
  const wchar_t last = t.back();
  const bool separator = last == L'/' || last == L'\\';
  const bool absolute = ZemContains(t, L":\\") || ZemContains(t, L":/") || ZemStartsWith(t, L"\\\\");
  if (separator && absolute) return kGoOn;
  for (const wchar_t* w : kTrailingConnectors)
    if (ZemEndsWith(t, w)) return kFail;
  return kGoOn;
}

// Refuses 和 only when a kind or an extension family follows, as in 和视频. Ordinary names can begin
// with the same character, as 和平 does, and must reach the later steps.
Outcome LeadingConnector(CoreState& s) {
  const int i = ZemFirstPrefix(kLeadingConnectors, s.text, false, true);
  if (i < 0) return kGoOn;
  const std::wstring rest = ZemNormalizeText(s.text.substr(ZemLen(kLeadingConnectors[i])));
  return IsKindWords(rest) || ZemExtFamilyExtensions(rest, nullptr) ? kFail : kGoOn;
}

// With 有没有 in front the clause is a question without a place and is refused. Later in the clause
// it passes only if the words before it name a location; the chip built for that test is thrown
// away.
Outcome HaveOrNot(CoreState& s) {
  const size_t p = s.bare.find(L"有没有");
  if (p == std::wstring::npos) return kGoOn;
  if (p == 0) return kFail;
  std::wstring before = ZemNormalizeText(s.bare.substr(0, p));
  ZemStripLocationWords(before, false);
  ZemChip chip = FreshChip();
  return ZemLocationPathChip(before, chip) ? kGoOn : kFail;
}

Outcome Duration(CoreState& s) { return ZemIsDurationPhrase(s.text) ? kFail : kGoOn; }

// The sign carries three answers: positive for claimed, negative for refused, zero for not
// concerned.
Outcome PathBoundary(CoreState& s) {
  const int32_t r = ZemSplitAtPathBoundary(s.text, s.list, s.context);
  return r > 0 ? kSucceed : r < 0 ? kFail : kGoOn;
}

// Drops source words and a leading verb, then splits the remainder as a sentence of its own. The
// call passes on categories, dictionary and options but not the context, which is why only the
// outermost depth may make it.
Outcome StrippedSentence(CoreState& s) {
  if (s.context.depth != 0) return kGoOn;
  std::wstring copy = s.text;
  // Both strips run before either result is tested; joined directly by ||, the second would be
  // skipped whenever the first succeeded.
  const bool a = ZemStripSourceWords(copy);
  const bool b = ZemStripLeadingVerbOf(copy);
  if (!(a || b) || copy.empty() || IsKindWords(copy)) return kGoOn;
  const std::string sql = ExtSql(copy);
  if (!sql.empty() && !ZemExtSqlIsVacuous(copy, sql)) return kGoOn;
  ZemChipList scratch;
  if (!ZemSplitSentence(copy, scratch, nullptr, nullptr, s.context.categories, s.context.dictionary,
                        s.context.options))
    return kGoOn;
  for (const ZemChip& c : scratch) {
    // One chip that says more than a kind or an extension is enough to accept the whole split. If
    // all chips are mere kinds or extensions, the later steps handle the original wording.
    if (c.value.empty() || (!IsKindWords(c.value) && !IsExtValueText(c.value))) {
      AddAll(s.list, scratch);
      return kSucceed;
    }
  }
  return kGoOn;
}

Outcome TopicPhrase(CoreState& s) {
  // Clauses that open with a name or content word belong to the keyword steps further down, so
  // they must not be claimed as a topic here.
  if (ZemFirstPrefix(kTopicRefusals, s.bare, false, false) >= 0) return kGoOn;
  return ZemRecognizeTopicPhrase(s.bare, s.list, s.context) ? kSucceed : kGoOn;
}

Outcome ExtensionPhrases(CoreState& s) {
  if (ZEM_CLAIMED_BY(ZemRecognizeExtInside, s.text, s.list, s.context)) return kSucceed;
  return ZEM_CLAIMED_BY(ZemRecognizeExtIsAttribute, s.text, s.list) ? kSucceed : kGoOn;
}

// A kind suffix after position 0 with kind code `code` (any non-zero code
// for -2).
bool KindSuffixAfterStart(const std::wstring& text, int code, size_t* position) {
  size_t pos = 0;
  int dir = 0;
  if (!ZemFindKindSuffix(text, &pos, &dir) || pos == 0) return false;
  // Code -2 accepts every code except 0; any other argument must match exactly.
  if (code == -2 ? dir == 0 : dir != code) return false;
  if (position) *position = pos;
  return true;
}

// Refuses a clause that asks for files with empty contents. 文件内容为空 is read as 文件内容, then 为 is
// dropped, 空 matches and nothing is left, so it fails. Other words after the empty word let the
// clause go on.
Outcome EmptyContent(CoreState& s) {
  const int w = ZemFirstPrefix(kContentWords, s.bare, false, true);
  if (w < 0 || KindSuffixAfterStart(s.bare, -2, nullptr)) return kGoOn;
  std::wstring rest = ZemNormalizeText(s.bare.substr(ZemLen(kContentWords[w])));
  while (!rest.empty() && (rest[0] == L'是' || rest[0] == L'为')) rest = ZemNormalizeText(rest.substr(1));
  for (const wchar_t* e : kEmptyWords) {
    if (!ZemStartsWith(rest, e)) continue;
    std::wstring after = ZemNormalizeText(rest.substr(ZemLen(e)));
    while (!after.empty() && after.back() == L'的') after = ZemNormalizeText(after.substr(0, after.size() - 1));
    if (after.empty() || after == L"文件" || after == L"文档") return kFail;
    break;
  }
  return kGoOn;
}

Outcome CategoryPhrase(CoreState& s) {
  ZemChipList scratch;
  if (!ZemRecognizeCategoryPhrase(s.text, scratch, s.context)) return kGoOn;
  AddAll(s.list, scratch);
  return kSucceed;
}

// Refuses folders said to hold nothing of some kind, when the words before the phrase are a mere
// kind or do not parse into the expected terms. If nothing stands before the phrase, as in
// 什么都没有的文件夹, this step passes and the empty folder steps get their turn.
Outcome FoldersHoldingNothing(CoreState& s) {
  size_t pos = 0;
  if (!KindSuffixAfterStart(s.text, 1, &pos)) return kGoOn;
  std::wstring before = ZemNormalizeText(s.text.substr(0, pos));
  if (!before.empty() && before.back() == L'的') before.pop_back();
  ZemStripContainsQuantity(before);
  for (const wchar_t* w : kNothingWords) {
    if (before.size() <= ZemLen(w) || !ZemEndsWith(before, w)) continue;
    const std::wstring head = ZemNormalizeText(before.substr(0, before.size() - ZemLen(w)));
    if (head.empty()) continue;
    std::wstring value;
    std::wstring noDe = head;
    if (!noDe.empty() && noDe.back() == L'的') noDe.pop_back();
    if (ZemOnlyKindPhrase(head, value) || ZemOnlyKindPhrase(noDe, value)) return kFail;
    ZemChipList scratch;
    if (Nested(head, scratch, s.context)) {
      for (const ZemChip& c : scratch) {
        if (c.dim != 15) continue;
        std::vector<ZemContainsTerm> terms;
        if (!ZemParseContainsValue(c.value, terms) || terms.empty()) return kFail;
        for (const ZemContainsTerm& t : terms)
          if (t.op != 3) return kFail;
        // The first contains chip decides; further ones are not examined.
        break;
      }
    }
  }
  return kGoOn;
}

Outcome SizeOnly(CoreState& s) { return ZemFirstEqual(kSizeOnlyWords, s.text, false) >= 0 ? kFail : kGoOn; }

// One clause can give two chips: the time that goes with the verb, and an extension named after
// it.
Outcome ActionVerb(CoreState& s) {
  ZemChip chip = FreshChip();
  if (!ZemActionTimeChip(s.text, chip)) return kGoOn;
  ZemChipAddUnique(s.list, chip);
  ZemChip ext = FreshChip();
  if (ZemVerbExtTail(s.text, ext, s.context)) ZemChipAddUnique(s.list, ext);
  return kSucceed;
}

Outcome ClockRange(CoreState& s) { return ZemHasClockRange(s.text) ? kFail : kGoOn; }
Outcome MonthDay(CoreState& s) { return ZemIsMonthDayText(s.text) ? kFail : kGoOn; }

Outcome SortChip(CoreState& s) {
  ZemChip chip = FreshChip();
  if (!ZemMatchSortChip(s.text, chip)) return kGoOn;
  ZemChipAddUnique(s.list, chip);
  return kSucceed;
}

Outcome UnlimitedSize(CoreState& s) {
  // The flag separates two kinds of false: the phrase is not of this sort, or it is but cannot be
  // expressed. The second must stop the clause, or a later step would read it as something else.
  bool refused = false;
  if (ZemUnlimitedSizeClause(s.text, s.list, &refused)) return kSucceed;
  return refused ? kFail : kGoOn;
}

Outcome StatPhrase(CoreState& s) {
  bool refused = false;
  if (ZemMatchStatPhrase(s.text, s.list, s.context, &refused)) return kSucceed;
  return refused ? kFail : kGoOn;
}

Outcome EmptyFolder(CoreState& s) {
  return ZemRecognizeEmptyFolder(s.text, s.list, s.context) ? kSucceed : kGoOn;
}

// Must stay behind EmptyFolder, which first claims the wordings it can express; what is still
// recognisable as such here is refused.
Outcome EmptyFolderWords(CoreState& s) {
  return ZemIsEmptyFolderWords(s.text) || ZemIsUnexpressibleOnlyFolder(s.text) ? kFail : kGoOn;
}

Outcome FolderContents(CoreState& s) {
  if (ZemRecognizeOnlyKindFolder(s.text, s.list)) return kSucceed;
  if (ZemRecognizeBothContainFolder(s.text, s.list, s.context)) return kSucceed;
  if (ZemRecognizeConditionFolder(s.text, s.list, s.context)) return kSucceed;
  return ZemMatchContainsKindPhrase(s.text, s.list, s.context) ? kSucceed : kGoOn;
}

// True only when there is at least one term and each subject is a usable condition. Unless anyOp
// is set, a term with op 0 also spoils the result.
bool TermsAreConditions(const std::vector<ZemContainsTerm>& terms, bool anyOp) {
  if (terms.empty()) return false;
  for (const ZemContainsTerm& t : terms)
    if ((!anyOp && t.op == 0) || t.subject.empty() || !ZemIsConditionValue(t.subject)) return false;
  return true;
}

// Finds a count noun that is set equal to zero: in 视频数量为0 the noun starts at position 2, 为 is
// dropped and 0 remains. A noun at position 0 has no subject and is skipped. The first noun
// followed by an equals word decides.
bool CountNounIsZero(const std::wstring& clause) {
  for (const wchar_t* noun : kCountNouns) {
    const size_t p = clause.find(noun);
    if (p == std::wstring::npos || p == 0) continue;
    std::wstring after = ZemNormalizeText(clause.substr(p + ZemLen(noun)));
    if (ZemStartsWith(after, L"等于")) after = after.substr(2);
    else if (!after.empty() && (after[0] == L'为' || after[0] == L'是' || after[0] == L'=')) after = after.substr(1);
    else continue;
    after = ZemNormalizeText(after);
    return after == L"0" || after == L"零";
  }
  return false;
}

// Looks for a number, a measure character and a bound at the end: 视频3个以上 leaves 视频3个, where 个 is
// the measure and 3 the digit before it. 及以上 stands before 以上 in the table so that 及 is not taken
// for the measure.
bool EndsWithCountedBound(const std::wstring& clause) {
  const int i = ZemFirstSuffix(kBoundTails, clause, false, false);
  if (i < 0) return false;
  const std::wstring before = ZemNormalizeText(clause.substr(0, clause.size() - ZemLen(kBoundTails[i])));
  if (before.size() < 2 || std::wstring_view(kMeasureChars).find(before.back()) == std::wstring_view::npos) return false;
  const wchar_t c = before[before.size() - 2];
  return (c >= L'0' && c <= L'9') || ZemIsNumeralChar(c);
}

// Step 25: true when a contains chip was added.
bool ContainsDecision(CoreState& s) {
  const std::wstring& clause = s.text;
  std::wstring copy = clause;
  // Approximations may be stacked, so they are peeled off one by one. The shortened copy is used
  // only for the shape tests; the chip takes the full clause.
  for (bool again = true; again;) {
    again = false;
    const int i = ZemFirstPrefix(kApproximations, copy, false, true);
    if (i >= 0) {
      copy = ZemNormalizeText(copy.substr(ZemLen(kApproximations[i])));
      again = true;
    }
  }
  std::vector<ZemContainsTerm> terms;
  bool candidate = ZemIsCountedSubjectPhrase(copy) || ZemIsCountedSubjectPhrase(clause) ||
                   ZemIsCountRangeClause(copy) || ZemIsCountRangeClause(clause);
  // The tests widen in stages. First come plain counted phrases, then a countable subject or a
  // closing none phrase, and last the leads, zero counts and counted bounds, where the parsed
  // terms must all be conditions.
  if (!candidate) {
    std::wstring subject;
    if (ZemCountSubject(clause, &subject) && ZemIsConditionValue(subject)) {
      candidate = true;
    } else if (ZemEndsWithNonePhrase(clause) && ZemParseContainsValue(clause, terms) && !terms.empty()) {
      candidate = true;
      for (const ZemContainsTerm& t : terms)
        if (t.op != 3 || t.count != 0 || t.subject.empty() || !ZemIsConditionValue(t.subject)) candidate = false;
    }
  }
  if (!candidate) {
    const bool examine = ZemFirstPrefix(kCountLeads, clause, false, false) >= 0 || CountNounIsZero(clause) ||
                         EndsWithCountedBound(clause);
    if (!examine) return false;
    terms.clear();
    if (!ZemParseContainsValue(clause, terms) || !TermsAreConditions(terms, false)) return false;
  }
  terms.clear();
  // A candidate that does not parse still becomes a contains chip. One that parses is held back
  // only if every subject reads as a size and contains no comparison word, kind or extension; the
  // size step that follows can then take the clause.
  bool contains = !ZemParseContainsValue(clause, terms) || terms.empty();
  for (size_t i = 0; i < terms.size() && !contains; ++i) {
    const std::wstring subject = ZemNormalizeText(terms[i].subject);
    std::string sizeSql;
    ZemSizeValueToSql(sizeSql, "Size", subject);
    contains = subject.empty() || sizeSql.empty() || AnyWord(subject, kComparisonWords) || IsKindWords(subject) ||
               IsExtValueText(subject);
  }
  if (!contains) return false;
  ZemChipAddUnique(s.list, ZemChip{15, clause, -1, -1, -2});
  return true;
}

Outcome ContainsAndCount(CoreState& s) { return ContainsDecision(s) ? kSucceed : kGoOn; }

Outcome SizeScore(CoreState& s) {
  ZemChip chip = FreshChip();
  if (!ZemSizeScoreChip(s.text, chip)) return kGoOn;
  ZemChipAddUnique(s.list, chip);
  return kSucceed;
}

Outcome SizeRangeOrFolderNames(CoreState& s) {
  if (ZEM_CLAIMED_BY(ZemRecognizeSizeRangeOfExt, s.text, s.list, s.context)) return kSucceed;
  return ZEM_CLAIMED_BY(ZemFolderPrefixNames, s.text, s.list, s.context) ? kSucceed : kGoOn;
}

Outcome NamesAndKeywords(CoreState& s) {
  // Phrases about what a folder contains are left for ContainsPhrase, the next step, before name
  // or content words in them can be claimed as keywords.
  if (ZemIsFolderContainsThing(s.text)) return kGoOn;
  if (ZEM_CLAIMED_BY(ZemRecognizeNamedFolder, s.text, s.list, s.context)) return kSucceed;
  if (ZemNameKeywordChips(s.text, kZemFileNameWords, 1, s.list, false, false)) return kSucceed;
  return ZemNameKeywordChips(s.text, kContentWords, 2, s.list, false, false) ? kSucceed : kGoOn;
}

Outcome ContainsPhrase(CoreState& s) {
  ZemChip chip = FreshChip();
  bool refused = false;
  if (ZemMatchContainsPhrase(s.text, chip, s.context, &refused)) {
    ZemChipAddUnique(s.list, chip);
    return kSucceed;
  }
  return refused ? kFail : kGoOn;
}

// Cuts at the first blank and needs both sides to work: the tail must give an episode pattern and
// the head at least one chip. The pattern is added as a regular expression on dim 1, after the
// chips of the head.
Outcome ConditionAndEpisode(CoreState& s) {
  const size_t blank = s.text.find(L' ');
  if (blank == std::wstring::npos || blank == 0) return kGoOn;
  const std::wstring head = ZemNormalizeText(s.text.substr(0, blank));
  const std::wstring tail = ZemNormalizeText(s.text.substr(blank + 1));
  std::wstring pattern;
  if (head.empty() || !ZemEpisodeRegex(tail, pattern)) return kGoOn;
  ZemChipList scratch;
  if (!Nested(head, scratch, s.context) || scratch.empty()) return kGoOn;
  AddAll(s.list, scratch);
  ZemChipAddUnique(s.list, ZemChip{1, pattern, 1, -1, -2});
  return kSucceed;
}

Outcome ExtensionValue(CoreState& s) {
  if (!ZemIsExtValue(s.text)) return kGoOn;
  ZemChipAddUnique(s.list, ZemChip{12, s.text, -1, -1, -2});
  return kSucceed;
}

Outcome LiteralPath(CoreState& s) {
  return ZemSplitAfterLiteralPath(s.text, s.list, s.context) ? kSucceed : kGoOn;
}

Outcome LocationPath(CoreState& s) {
  ZemChip chip = FreshChip();
  if (!ZemLocationPathChip(s.text, chip)) return kGoOn;
  ZemChipAddUnique(s.list, chip);
  return kSucceed;
}

Outcome PlacesAndTails(CoreState& s) {
  using Recogniser = bool (*)(const std::wstring&, ZemChipList&, const ZemSplitContext&);
  struct Named {
    const char* name;
    Recogniser recognise;
  };
#define ZEM_NAMED(r) {#r, r}
  // The order is the priority, since the first recogniser that accepts the clause ends the search.
  // The macro takes name and function from one token, so the recorded name always belongs to the
  // function called.
  static const Named kInOrder[] = {
      ZEM_NAMED(ZemSplitAfterDrivePhrase),     ZEM_NAMED(ZemSplitAfterKnownFolder),
      ZEM_NAMED(ZemSplitAroundDrivePhrase),    ZEM_NAMED(ZemRecognizeTrailingSort),
      ZEM_NAMED(ZemRecognizeTrailingSize),     ZEM_NAMED(ZemRecognizeTrailingScore),
      ZEM_NAMED(ZemRecognizeLeadingSize),      ZEM_NAMED(ZemRecognizeActionTimeTarget),
      ZEM_NAMED(ZemRecognizeTrailingActionTime),
  };
#undef ZEM_NAMED
  for (const Named& r : kInOrder)
    if (r.recognise(s.text, s.list, s.context)) {
      NoteRecogniser(r.name);
      return kSucceed;
    }
  if (ZEM_CLAIMED_BY(ZemRecognizeComparedExt, s.text, s.list)) return kSucceed;
  if (ZEM_CLAIMED_BY(ZemMatchHowManyInPlace, s.text, s.list, s.context)) return kSucceed;
  return ZEM_CLAIMED_BY(ZemSplitBeforeCountPhrase, s.text, s.list, s.context) ? kSucceed : kGoOn;
}

// Returns -9 for text that is not a kind, which keeps it apart from codes 0 and 1, the pair that
// excludes each other in TryKindHead.
int32_t KindCodeOf(const std::wstring& value) {
  int dir = 0;
  return ZemParseKindWords(value, &dir) ? dir : -9;
}

// One split of the kind head: kSucceed, kFail, or kGoOn for the next split.
Outcome TryKindHead(CoreState& s, const std::wstring& rest, const ZemChip& type) {
  if (rest.empty()) {
    ZemChipAddUnique(s.list, type);
    return kSucceed;
  }
  ZemChipList scratch;
  if (ZemRecognizeHasKeyword(rest, type, scratch, s.context)) {
    AddAll(s.list, scratch);
    return kSucceed;
  }
  // The attempt before may have left chips behind even though it returned false.
  scratch.clear();
  if (Nested(rest, scratch, s.context)) {
    size_t pos = 0;
    int dir = 0;
    const bool foldersOnly = ZemFindKindSuffix(type.value, &pos, &dir) && pos == 0 && dir == 1;
    // Folders combined with nothing but extension conditions cannot match, so the clause is
    // refused instead of returning an empty search.
    if (foldersOnly && !scratch.empty() &&
        std::all_of(scratch.begin(), scratch.end(), [](const ZemChip& c) { return c.dim == 12; }))
      return kFail;
    for (const ZemChip& c : scratch)
      if (c.dim == 12 && ZemExtChipsConflict(c.value, type.value)) return kFail;
    // A dictionary entry on dim 1 whose trigger matches the kind takes the place of the type chip.
    // The first matching trigger decides; if its entry has no regular expression, the lookup ends
    // and the kind rules below apply.
    if (const std::vector<ZemTriggerEntry>* dict = s.context.dictionary) {
      bool stop = false;
      for (const ZemTriggerEntry& e : *dict) {
        if (stop || e.dimension != 1) continue;
        for (const std::wstring& trigger : e.triggers) {
          if (trigger.empty() || !ZemTriggerMatches(type.value, trigger, e)) continue;
          ZemChip chip = FreshChip();
          if (!ZemDictionaryEntryChip(e, chip)) {
            stop = true;
            break;
          }
          AddAll(s.list, scratch);
          ZemChipAddUnique(s.list, chip);
          return kSucceed;
        }
      }
    }
    const int32_t k = KindCodeOf(type.value);
    if (k != -9) {
      for (const ZemChip& c : scratch) {
        if (c.dim != 12) continue;
        const int32_t other = KindCodeOf(c.value);
        if ((k == 0 && other == 1) || (k == 1 && other == 0)) return kFail;
      }
      // Kind code 0 cannot go with contains or statistics chips, and the other codes cannot go
      // with a dim 2 chip. With those codes an empty split still leaves the type alone as a valid
      // answer.
      if (k == 0) {
        for (const ZemChip& c : scratch)
          if (c.dim == 15 || c.dim == 16) return kFail;
      } else {
        if (scratch.empty()) {
          ZemChipAddUnique(s.list, type);
          return kSucceed;
        }
        for (const ZemChip& c : scratch)
          if (c.dim == 2) return kFail;
      }
    }
    AddAll(s.list, scratch);
    ZemChipAddUnique(s.list, type);
    return kSucceed;
  }
  // The words before the kind made no sense as they stand, so a vague count or else a
  // demonstrative is cut from their end, as 那些 before 视频. The retry needs a changed text, as the
  // same one would fail again, and does not accept contains, statistics or sort chips.
  std::wstring copy = rest;
  if (!ZemStripTrailingVagueCount(copy)) {
    const int d = ZemFirstSuffix(kDemonstratives, copy, false, true);
    if (d >= 0) copy = ZemNormalizeText(copy.substr(0, copy.size() - ZemLen(kDemonstratives[d])));
  }
  if (!copy.empty() && copy != rest) {
    scratch.clear();
    if (Nested(copy, scratch, s.context) && !scratch.empty() &&
        std::none_of(scratch.begin(), scratch.end(),
                     [](const ZemChip& c) { return c.dim == 15 || c.dim == 16 || c.dim == 10; })) {
      AddAll(s.list, scratch);
      ZemChipAddUnique(s.list, type);
      return kSucceed;
    }
  }
  return kGoOn;
}

// Tries one cut between condition and kind after another. TryKindHead either settles the clause or
// returns kGoOn, and the search then resumes one position past the last cut: after a cut at 2 it
// starts at 3.
Outcome KindHead(CoreState& s) {
  size_t start = 0;
  for (;;) {
    std::wstring rest;
    ZemChip type = FreshChip();
    size_t cut = 0;
    if (!ZemFindExtHead(s.text, rest, type, start, cut)) return kGoOn;
    const Outcome o = TryKindHead(s, rest, type);
    if (o != kGoOn) return o;
    if (cut + 1 <= start) return kGoOn;  // no progress
    start = cut + 1;
  }
}

Outcome AttributePhrase(CoreState& s) {
  ZemChip chip = FreshChip();
  std::wstring rest;
  if (!ZemAttributeClauseToChip(s.text, chip, &rest)) return kGoOn;
  ZemAddChipWithExtension(s.list, chip, rest);
  return kSucceed;
}

Outcome NegatedKeyword(CoreState& s) {
  std::wstring keyword;
  if (!ZemMatchNegatedKeyword(s.context, s.text, keyword)) return kGoOn;
  ZemAddNegatedNameChip(s.list, keyword);
  return kSucceed;
}

Outcome KeywordTails(CoreState& s) {
  if (ZEM_CLAIMED_BY(ZemRecognizeModifiedKeyword, s.text, s.list, s.context)) return kSucceed;
  if (ZEM_CLAIMED_BY(ZemQualityTailClause, s.text, s.list, s.context)) return kSucceed;
  return ZEM_CLAIMED_BY(ZemRecognizeKindTail, s.text, s.list) ? kSucceed : kGoOn;
}

// Each bit of i switches on one rewriting, applied in the order written: 5 is 1 + 4, so the name
// is cleaned and then the edge negation moved. The first combination that can be interpreted wins.
// As the last step it never returns kGoOn, so each clause ends in a decision.
Outcome NameFallback(CoreState& s) {
  for (int i = 1; i <= 15; ++i) {
    std::wstring candidate = (i & 1) ? ZemCleanNameText(s.text) : s.text;
    if (i & 2) candidate = ZemNormalizeEdgeWords(candidate);
    if (i & 4) candidate = ZemMoveEdgeNegation(candidate);
    if (i & 8) candidate = ZemStripFillerParticles(candidate);
    // Interpreting the unchanged text again would run through the same steps and arrive here once
    // more, one level deeper.
    if (candidate.empty() || candidate == s.text) continue;
    ZemChip chip = FreshChip();
    if (ZemExtWordToChip(candidate, chip)) {
      ZemChipAddUnique(s.list, chip);
      return kSucceed;
    }
    ZemChipList scratch;
    if (Nested(candidate, scratch, s.context)) {
      AddAll(s.list, scratch);
      return kSucceed;
    }
  }
  return kFail;
}

// The order carries meaning. Normalise must precede the steps that read text or bare, refusals
// stand before the broader steps that would misread the same words, and the name fallback comes
// last because it settles whatever reaches it.
constexpr Step<CoreState> kCoreSteps[] = {
    {"depth limit", DepthLimit},
    {"normalise", Normalise},
    {"future time", FutureTime},
    {"trailing connector", TrailingConnector},
    {"leading connector", LeadingConnector},
    {"have or not", HaveOrNot},
    {"duration", Duration},
    {"path boundary", PathBoundary},
    {"stripped sentence", StrippedSentence},
    {"topic phrase", TopicPhrase},
    {"extension phrases", ExtensionPhrases},
    {"empty content", EmptyContent},
    {"category phrase", CategoryPhrase},
    {"folders holding nothing", FoldersHoldingNothing},
    {"size only", SizeOnly},
    {"action verb", ActionVerb},
    {"clock range", ClockRange},
    {"month and day", MonthDay},
    {"sort chip", SortChip},
    {"unlimited size", UnlimitedSize},
    {"statistics phrase", StatPhrase},
    {"empty folder", EmptyFolder},
    {"empty folder words", EmptyFolderWords},
    {"folder contents", FolderContents},
    {"contains and count", ContainsAndCount},
    {"size or score", SizeScore},
    {"size range or folder names", SizeRangeOrFolderNames},
    {"names and keywords", NamesAndKeywords},
    {"contains phrase", ContainsPhrase},
    {"condition and episode", ConditionAndEpisode},
    {"extension value", ExtensionValue},
    {"literal path", LiteralPath},
    {"location path", LocationPath},
    {"places and tails", PlacesAndTails},
    {"kind head", KindHead},
    {"attribute phrase", AttributePhrase},
    {"negated keyword", NegatedKeyword},
    {"keyword tails", KeywordTails},
    {"name fallback", NameFallback},
};

}  // namespace

namespace zem_steps {
std::span<const char* const> CoreStepNames() {
  // Built once on the first call and kept in a static, so the returned span stays valid. The names
  // follow the order of the step table.
  static const std::vector<const char*> names = [] {
    std::vector<const char*> n;
    for (const auto& s : kCoreSteps) n.push_back(s.name);
    return n;
  }();
  return names;
}
}  // namespace zem_steps

void ZemResetWorkBudget() { t_runs = 0; }
uint64_t ZemCentralRuns() { return t_runs; }
// Adds to the counter that ZemInterpretClauseCore tests, so charged runs bring its refusal nearer.
void ZemChargeCentralRuns(uint64_t runs) { t_runs += runs; }

bool ZemInterpretClauseCore(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context) {
  // The counter rises before the comparison: the run that reaches the budget is still allowed, the
  // next is refused. Nested retries count too, which limits the work when NameFallback branches at
  // several depths.
  if (++t_runs > kZemCentralRunBudget) return false;
  if (!ZemSpendClauseWork(text.size())) return false;
  CoreState s{text, list, context, std::wstring()};
  // Remembers the length at entry, so that a failed run drops the chips it appended and leaves the
  // caller's earlier ones in the list.
  const size_t mark = list.size();
  const bool ok = Run<CoreState>(ZemStage::kCore, kCoreSteps, s);
  if (!ok) CutBack(list, mark);
  return ok;
}

// An entry without a regular expression is refused before the chip is touched. statSort is not set
// and keeps the caller's value.
bool ZemDictionaryEntryChip(const ZemTriggerEntry& entry, ZemChip& chip) {
  if (entry.regex.empty()) return false;
  chip.dim = entry.dimension;
  chip.value = entry.regex;
  chip.mode = entry.matchMode;
  chip.target = entry.matchTarget;
  return true;
}

// Needs an hour character, a range mark and another hour character, in that order, with anything
// between them. 8点到10点 is a range; 3-5点 is not, because its mark comes before the first 点.
bool ZemHasClockRange(const std::wstring& text) {
  bool clock = false, range = false;
  for (wchar_t c : text) {
    if (c == L'点' || c == L'时') {
      if (range) return true;
      clock = true;
    } else if (clock && std::wstring_view(L"-~—到至－～").find(c) != std::wstring_view::npos) {
      range = true;
    }
  }
  return false;
}

// Tests the whole text first, then looks for a time in front of an extension value. The first
// permitted cut whose tail is such a value decides, and later cuts are not tried.
bool ZemMentionsFutureTime(const std::wstring& text) {
  if (text.empty()) return false;
  if (ZemTimeValueIsFuture("ModTime", text)) return true;
  if (text.size() <= 2) return false;
  // The bound leaves at least three characters in the tail: with five characters, i stops at 2.
  for (size_t i = 1; i + 2 < text.size(); ++i) {
    if (!ZemMayCutAt(text, i)) continue;
    // Every tail costs a conversion of its full length, so it is charged to the clause's work
    // budget; once that is spent, the answer is false.
    if (!ZemSpendClauseWork(text.size() - i)) return false;
    if (ExtSql(text.substr(i)).empty()) continue;
    const std::wstring before = ZemNormalizeText(text.substr(0, i));
    if (before.empty()) return false;
    return ZemTimeValueIsFuture("ModTime", before);
  }
  return false;
}
