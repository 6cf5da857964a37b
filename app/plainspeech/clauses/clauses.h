// The clause recognisers of the sentence splitter: cutting a sentence into
// clauses, the word tests and text cleaners the recognisers share, and the
// recognisers that claim a phrase of a clause and emit chips. Pure text
// functions over UTF-16; no window, no engine, no lock. The word tables are
// constant; the only state is the frame's per-thread memo behind
// ZemSplitFragment.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/split/chips.h"
#include "app/plainspeech/split/options.h"
#include "app/plainspeech/split/recognisers.h"  // the declarations the interpreter calls
#include "app/plainspeech/text.h"

// c is one of the characters of the NUL-terminated set (never NUL itself).
inline bool ZemInSet(const wchar_t* set, wchar_t c) {
  if (c == 0) return false;
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

// ---- Character classes of the C library (msvcrt under the program) ----
// Both library tests sit here, so one place says what the runtime gives.
struct ZemWideClass {
  bool alpha = false;  // iswalpha
  bool digit = false;  // iswdigit
};
ZemWideClass ZemLibraryCharClass(wchar_t c);

// ---- Clause splitting ----
struct ZemSortWordRow {
  const wchar_t* word;
  int flag;  // 1: a sort word that ends a clause (排前面 ...)
};
extern const ZemWordList kZemClauseConjunctions;
extern const ZemWordList kZemExtListLabels;
extern const ZemWordList kZemAlsoHasWords;
extern const ZemWordList kZemContrastWords;
extern const ZemWordList kZemAlsoWords;
extern const ZemWordList kZemHowManyWords;
extern const std::span<const ZemSortWordRow> kZemSortWords;

// The sentence (already normalised by the driver) into clauses, in order.
void ZemSplitClauses(const std::wstring& sentence, std::vector<std::wstring>& clauses);
// Cleans the pending clause, appends it when not empty, empties it.
void ZemPushClause(std::wstring& pending, std::vector<std::wstring>& clauses);
// Both normalised: the comma before `segment` separates items of one
// extension list (后缀是jpg,png).
bool ZemClauseJoinsExtList(const std::wstring& pending, const std::wstring& segment);
bool ZemHasHowManyWord(const std::wstring& text);
bool ZemEndsWithSortWord(const std::wstring& text);

// ---- Value-shape word tests ----
extern const ZemWordList kZemSizeUnitWords;
extern const ZemWordList kZemMediaWords;
extern const ZemWordList kZemMediaMentionWords;
extern const ZemWordList kZemDurationUnits;
extern const ZemWordList kZemDurationBoundWords;
extern const ZemWordList kZemTimeScopeWords;
extern const ZemWordList kZemLevelTargets;
extern const ZemWordList kZemPeriodWords;
extern const ZemWordList kZemEveryFillers;
extern const ZemWordList kZemBoundWords;

bool ZemCutsInsideToken(const std::wstring& text, size_t position);
bool ZemHasRepeatedDePart(const std::wstring& text);
std::wstring ZemStripTrailingDe(const std::wstring& text);
bool ZemSqlMentionsSize(const std::string& sql);
bool ZemIsSizeUnitAt(const std::wstring& text, size_t position);
bool ZemIsResolutionToken(const std::wstring& text);
bool ZemIsMediaWord(const std::wstring& text);
bool ZemIsKResolution(const std::wstring& text);
bool ZemIsBitDepthWord(const std::wstring& text);
bool ZemIsExtValueText(const std::wstring& text);
bool ZemIsResolutionPhrase(const std::wstring& text);
bool ZemIsResolutionOfMedia(const std::wstring& a, const std::wstring& b);
bool ZemIsDurationPhrase(const std::wstring& text);
bool ZemIsLevelOrdinalPhrase(const std::wstring& text);
bool ZemIsBareDecimal(const std::wstring& text);
bool ZemIsEveryPeriodPhrase(const std::wstring& text);
bool ZemMentionsResolution(const std::wstring& text);
bool ZemIsBoundWordTail(const std::wstring& text);

// ---- Action verbs and time columns ----
struct ZemActionVerb {
  const wchar_t* verb;
  int32_t dim;         // 3 creation, 4 modification, 5 access time
  const char* column;  // CreateTime, ModTime, AccessTime
};
extern const std::span<const ZemActionVerb> kZemActionVerbs;
extern const wchar_t kZemActionVerbFollowers[];
extern const wchar_t kZemCutBlockers[];
// The row of the verb the clause names (longest, earlier row on a tie), or -1.
int ZemPickActionVerb(const std::wstring& clause);
bool ZemMatchActionVerb(ZemChip& chip, const std::wstring& clause);
bool ZemActionTimeChip(const std::wstring& clause, ZemChip& chip);
bool ZemVerbExtTail(const std::wstring& clause, ZemChip& chip, const ZemSplitContext& context);

// ---- Extension-set conflict ----
bool ZemExtValueSet(const std::wstring& value, std::vector<std::wstring>& out);
bool ZemExtChipsConflict(const std::wstring& a, const std::wstring& b);

// ---- Leading-word and quantity strippers ----
extern const ZemWordList kZemEachPrefixWords;
extern const ZemWordList kZemStorageVerbs;
extern const ZemWordList kZemHazyPhrases;
extern const ZemWordList kZemDemonstratives;
extern const ZemWordList kZemFolderInsideWords;
extern const ZemWordList kZemScopeFolderWords;
extern const ZemWordList kZemScopeDemonstratives;
// The measure words and quantifiers are the value parsers' kZemMeasureWords
// and kZemEachWords.
extern const ZemWordList kZemManyWords;

void ZemStripEachPrefix(std::wstring& text);
bool ZemStripStorageVerb(std::wstring& text);
bool ZemStripHazyPrefix(const std::wstring& text, std::wstring& rest);
void ZemStripHazyPrefixes(std::wstring& text);
bool ZemFolderScopeBefore(const std::wstring& text, size_t dePosition, size_t& start);
bool ZemDropFolderScopePhrase(std::wstring& text);
bool ZemSkipToFolderInside(const std::wstring& text, std::wstring& rest);
bool ZemStripFolderInsidePrefix(std::wstring& text);
void ZemStripQuantityPrefix(std::wstring& text);

// ---- Recogniser word tests and value utilities ----
extern const ZemWordList kZemNumberLeadWords;
extern const ZemWordList kZemCutComparatorWords;
extern const ZemWordList kZemApproximationWords;
extern const ZemWordList kZemSizeMentionWords;
extern const ZemWordList kZemWeekdayWords;
extern const ZemWordList kZemExtLabels;
extern const ZemWordList kZemQualityListWords;
extern const wchar_t kZemQuantityChars[];
extern const wchar_t kZemDateUnitChars[];
extern const wchar_t kZemTrailingSeparators[];

// A digit of the library's test or of ZemDigitValue.
bool ZemIsDigitChar(wchar_t c);
bool ZemNumberFollowsComparator(const std::wstring& text, size_t position);
bool ZemDateUnitFollowsNumber(const std::wstring& text, size_t position);
bool ZemIsWeekdayNumberAt(const std::wstring& text, size_t position);
bool ZemIsBareQuantity(const std::wstring& text);
bool ZemHasComparatorWord(const std::wstring& text);
bool ZemHasNumberOrSizeWord(const std::wstring& text);
bool ZemIsQualityWordsOnly(const std::wstring& text);
bool ZemIsConditionValue(const std::wstring& text);
bool ZemExtSqlIsVacuous(const std::wstring& text, const std::string& extSql);
std::wstring ZemStripExtLabel(const std::wstring& text);
std::wstring ZemTrimTrailingSeparators(const std::wstring& text);
bool ZemExtWordToChip(const std::wstring& text, ZemChip& chip);
// The text's condition on Ext (not lenient), empty when it is none.
std::string ZemExtSqlOf(const std::wstring& text);

// ---- Name-text cleaning ----
extern const ZemWordList kZemSourceWords;
extern const ZemWordList kZemInnerWords;
extern const ZemWordList kZemSourceTimeWords;
extern const ZemWordList kZemQuestionLeads;
extern const ZemWordList kZemTrailingFillerWords;
extern const ZemWordList kZemFormatWords;
extern const ZemWordList kZemNamePronouns;
extern const ZemWordList kZemQuantifiedTimeUnits;
extern const ZemWordList kZemNameDemonstratives;

void ZemStripQuestionLead(std::wstring& text);
bool ZemIsSourceWordTail(const std::wstring& text);
bool ZemStripSourceWords(std::wstring& text);
bool ZemStripLeadingVerbOf(std::wstring& text);
void ZemStripTrailingFillers(std::wstring& text);
std::wstring ZemCleanNameText(const std::wstring& text);

// ---- Quality and size tails ----
struct ZemQualityTail {
  const wchar_t* word;
  const wchar_t* sizeValue;  // null: no size meaning
};
extern const std::span<const ZemQualityTail> kZemQualityTails;
extern const ZemWordList kZemUnlimitedSizeWords;

bool ZemStripQualityTail(std::wstring& text, ZemChip& chip, bool& hasSize);
bool ZemQualityTailClause(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemUnlimitedSizeClause(const std::wstring& clause, ZemChipList& list, bool* matched);

// ---- Negated conditions and exclusions ----
extern const ZemWordList kZemExclusionPrefixes;
extern const ZemWordList kZemExclusionSuffixes;
extern const ZemWordList kZemThingTails;
extern const ZemWordList kZemBareDimensionWords;
extern const ZemWordList kZemNegatedDrivePrefixes;
extern const ZemWordList kZemNegatedExtPrefixes;
extern const ZemWordList kZemNegationLeadWords;
// One comparison of a value compiler's SQL back as label + the opposite
// comparison + value (大小<=1024); `out` is untouched on failure.
bool ZemNegateSqlCondition(const std::string& sql, const std::wstring& label, std::wstring& out);
// The leading exclusion word of the text (隐藏 not before 的), or null.
const wchar_t* ZemFindExclusionPrefix(const std::wstring& text, size_t* length);
// The length of the trailing exclusion word, or 0.
size_t ZemFindExclusionSuffix(const std::wstring& text);

// ---- Attribute clauses ----
extern const ZemWordList kZemAttrLeadPhrases;
extern const ZemWordList kZemAttrTailWords;
extern const ZemWordList kZemAttrConnectors;
extern const ZemWordList kZemStrictAttributeWords;

// ---- Size, score, sort, time-and-action and count shapes ----
extern const ZemWordList kZemSizeCompareWords;
extern const ZemWordList kZemDegreeWords;
extern const ZemWordList kZemSizeApproximationWords;
extern const wchar_t kZemCutQuantityChars[];
extern const wchar_t kZemTimeStartChars[];
extern const ZemWordList kZemTimeFieldWords;
extern const ZemWordList kZemVagueQuantityWords;
extern const ZemWordList kZemCountedComparatorWords;
extern const ZemWordList kZemSizeUnitMarks;
extern const ZemWordList kZemItemWords;
extern const ZemWordList kZemCountManyWords;
extern const wchar_t kZemCountChars[];
// 但是, 或者, 和, 、 … begins the text (the word may be the whole text).
bool ZemStartsWithConjunction(const std::wstring& text);
// Two size conditions one after the other (大于1M小于10M).
bool ZemSplitSizeRange(const std::wstring& text, ZemChipList& list);

// ---- Extension heads and has-keyword phrases ----
extern const ZemWordList kZemHeadMovedWords;
extern const ZemWordList kZemConditionHasWords;
extern const ZemWordList kZemHasWordExceptions;
extern const ZemWordList kZemKeywordLabelWords;
extern const wchar_t kZemCjkHeadFollowers[];

// ---- Places and the index boundary ----
extern const ZemWordList kZemPlacementWords;
bool ZemStripQuotePair(std::wstring& text);
void ZemStripLeadingLocation(std::wstring& text);
void ZemStripTrailingPlacement(std::wstring& text);
bool ZemStripDeterminer(const std::wstring& text, std::wstring& rest);
size_t ZemPathRootLength(const std::wstring& path);
// The context's probe through this thread's cache (answers live 2000 ms;
// a probe's map is emptied when it would pass 4096 entries); 0 without one.
int32_t ZemProbePathCached(const ZemSplitContext& context, const std::wstring& path);
// ZemFindKnownPrefix (the longest indexed prefix of an absolute path) is
// declared with the interpreter's recognisers.
// Milliseconds for the probe cache's ages; null restores the steady clock.
void ZemSetPathCacheClockForTests(uint64_t (*clock)());
size_t ZemPathCacheSize(ZemPathProbe probe);

// ---- Drives and known folders with conditions ----
extern const ZemWordList kZemPlaceConjunctions;
extern const ZemWordList kZemCanonicalFolderNames;
// Extension chips with a negated condition become contains chips (不要exe
// in a folder phrase: folders holding no exe).
void ZemNegExtChipsToContains(ZemChipList& list);
bool ZemFindDriveSplit(const std::wstring& clause, size_t start, std::wstring& drive, std::wstring& rest,
                       size_t& next, bool& atLocation);

// ---- Empty folders ----
extern const ZemWordList kZemEmptyPhrases;
extern const ZemWordList kZemEmptyEmphasisWords;
extern const ZemWordList kZemWhichWords;
bool ZemIsEmptyPhrase(const std::wstring& text);
bool ZemIsEmptyAfterCleanup(const std::wstring& text);
// {15, 没有文件和子文件夹}, then {12, the folder kind words}.
void ZemAddEmptyFolderChips(ZemChipList& list, const std::wstring& kinds);

// ---- Folder contents ----
extern const ZemWordList kZemKindOnlyWords;
extern const ZemWordList kZemOnlyWords;
extern const ZemWordList kZemBothJoiners;
extern const ZemWordList kZemContainsVerbs;
// 1 files, 2 folders, 0 neither, after an only word (只含有了文件 is 1).
int ZemOnlyKindCode(const std::wstring& text);
bool ZemIsFileConditionPhrase(const std::wstring& text, const ZemSplitContext& context);
// X和Y of 既有X又有Y, X和Y都有 …; answers for each nested (text, depth) are
// kept within one outermost call and it declines at depth 64.
bool ZemBothContainValue(const std::wstring& text, std::wstring& value, const ZemSplitContext& context, bool bare);
// Nested steps of ZemBothContainValue run on this thread so far.
uint64_t ZemBothContainCalls();
bool ZemIsContainsValueText(const std::wstring& text);
void ZemAddContainsKindChips(ZemChipList& list, const std::wstring& value, const std::wstring& kind);
// The subject of a contains or statistics term as ordinary chips, or a
// regex name chip when nothing reads it; false (and an empty list) else.
bool ZemContainsInnerToChips(const std::wstring& subject, ZemChipList* list, int64_t depth,
                             const std::vector<std::wstring>* categories);

// ---- Contains phrases ----
extern const ZemWordList kZemNegatedContainsWords;
extern const ZemWordList kZemContainsQuestionWords;
extern const ZemWordList kZemFileNounEndings;
bool ZemCheckContainsValue(const std::wstring& value, std::wstring& cleaned, const ZemSplitContext& context,
                           bool requireCount);
bool ZemContainsHowManySubject(std::wstring& text, const ZemSplitContext& context);
// Appends {15, value} then {12, kinds}; refuses an empty value or one that
// begins with a conjunction.
bool ZemEmitContainsAndKind(ZemChipList& list, const std::wstring& kinds, const std::wstring& value);

// ---- Statistics ----
extern const ZemWordList kZemStatVerbs;
extern const ZemWordList kZemBareOrderWords;
extern const ZemWordList kZemStatSortWords;
extern const ZemWordList kZemSortPrepositions;
extern const ZemWordList kZemTrailingSortWords;
// Orders: 0 larger first, 1 smaller first, -2 none.
int32_t ZemStripTrailingOrderWord(std::wstring& text);
int32_t ZemStripLeadingOrderWord(std::wstring& text);
bool ZemMatchFileCountPhrase(std::wstring& text, std::wstring& kinds, std::wstring& scope);
bool ZemMatchMostInFolderPhrase(const std::wstring& text, std::wstring& subject, std::wstring& kinds, int32_t& order);
bool ZemIsOrderWord(const std::wstring& text);
