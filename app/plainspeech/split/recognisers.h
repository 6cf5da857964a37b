// The recognisers the clause interpreter chain calls, declared once for
// both sides: the clause recognisers, the interpretation-stage recognisers,
// the group phrase recogniser and the driver's re-entry points. Each is
// (clause, chip list, context) -> claimed unless noted; a recogniser that
// declines leaves the list as it was on entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/plainspeech/contains.h"
#include "app/plainspeech/memo.h"
#include "app/plainspeech/split/chips.h"
#include "app/plainspeech/text.h"

// ---- Clause recognisers: word tests and cleaners ----
bool ZemStripStatVerb(std::wstring& text);
bool ZemIsBareOrderRequest(const std::wstring& clause);
void ZemStripQuestionLead(std::wstring& text);
bool ZemDropFolderScopePhrase(std::wstring& text);
bool ZemStripSourceWords(std::wstring& text);
bool ZemStripLeadingVerbOf(std::wstring& text);
std::wstring ZemCleanNameText(const std::wstring& text);
bool ZemIsDurationPhrase(const std::wstring& text);
bool ZemIsConditionValue(const std::wstring& text);
bool ZemExtSqlIsVacuous(const std::wstring& text, const std::string& extSql);
bool ZemExtWordToChip(const std::wstring& text, ZemChip& chip);
bool ZemExtChipsConflict(const std::wstring& a, const std::wstring& b);
bool ZemIsItemCountPhrase(const std::wstring& text);
bool ZemIsMonthDayText(const std::wstring& text);
bool ZemIsCountedSubjectPhrase(const std::wstring& text);
bool ZemIsEmptyFolderWords(const std::wstring& clause);
bool ZemIsUnexpressibleOnlyFolder(const std::wstring& clause);
bool ZemIsFolderContainsThing(const std::wstring& clause);
bool ZemOnlyKindPhrase(const std::wstring& text, std::wstring& value);
void ZemStripContainsQuantity(std::wstring& text);
bool ZemChipIsNegated(const ZemChip& chip);
bool ZemEpisodeRegex(const std::wstring& phrase, std::wstring& pattern);

// ---- Clause recognisers: paths ----
// The clause is an absolute path the index knows nothing of below its root.
bool ZemIsUnknownAbsolutePath(const std::wstring& clause, const ZemSplitContext& context, std::wstring* path,
                              bool allowFolderBoundary);
// 0 no absolute path to judge, 1 consumed (chips appended), -1 the clause fails.
int32_t ZemSplitAtPathBoundary(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemLocationPathChip(const std::wstring& clause, ZemChip& chip);
std::wstring ZemCleanPathClause(const std::wstring& clause);
// The boundary search: how much of the path the index knows.
bool ZemFindKnownPrefix(const std::wstring& path, const ZemSplitContext& context, size_t* knownLength,
                        bool* wholeKnown);
bool ZemSplitAfterLiteralPath(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemSplitAfterDrivePhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemSplitAfterKnownFolder(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemSplitAroundDrivePhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);

// ---- Clause recognisers: file-name parts and fragment-level clauses ----
// Part codes: 0 stem, 1 full name, 2 extension, 3 path; -1 none.
int32_t ZemCutFileNamePartWords(std::wstring& text, bool strict, size_t limit);
bool ZemLeadingFileNamePart(std::wstring& text, int32_t& part);
bool ZemApplyMatchTarget(ZemChipList& list, size_t first, int32_t part);
bool ZemNameCommaExtClause(const std::wstring& clause, ZemChipList& list);
bool ZemStrictAttributeClause(const std::wstring& clause, ZemChip& chip, std::wstring* object);
bool ZemKindQualifiedShape(const std::wstring& text, ZemChip& chip, std::wstring& kindWords);
bool ZemAttributeClauseToChip(const std::wstring& clause, ZemChip& chip, std::wstring* object);
void ZemAddChipWithExtension(ZemChipList& list, const ZemChip& chip, const std::wstring& extension);
bool ZemExclusionSuffixClause(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemExclusionClauseToChips(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);

// ---- Clause recognisers: conditions ----
bool ZemActionTimeChip(const std::wstring& clause, ZemChip& chip);
bool ZemVerbExtTail(const std::wstring& clause, ZemChip& chip, const ZemSplitContext& context);
bool ZemMatchSortChip(const std::wstring& text, ZemChip& chip);
bool ZemUnlimitedSizeClause(const std::wstring& clause, ZemChipList& list, bool* matched);
bool ZemMatchStatPhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context,
                        bool* missingSubject);
bool ZemRecognizeEmptyFolder(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemRecognizeOnlyKindFolder(const std::wstring& clause, ZemChipList& list);
bool ZemRecognizeBothContainFolder(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemRecognizeConditionFolder(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemMatchContainsKindPhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemSizeScoreChip(const std::wstring& clause, ZemChip& chip);
bool ZemRecognizeSizeRangeOfExt(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
// Subject words: the file-name words (reading 1) or the content words (2).
bool ZemNameKeywordChips(const std::wstring& clause, ZemWordList subjectWords, int32_t reading, ZemChipList& list,
                         bool parentSubjectPrefix, bool parentContainsMarker);
bool ZemMatchContainsPhrase(const std::wstring& clause, ZemChip& chip, const ZemSplitContext& context,
                            bool* folderValue);
bool ZemRecognizeTrailingSort(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemRecognizeTrailingSize(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemRecognizeTrailingScore(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemRecognizeLeadingSize(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemRecognizeActionTimeTarget(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemRecognizeTrailingActionTime(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemRecognizeComparedExt(const std::wstring& clause, ZemChipList& list);
bool ZemMatchHowManyInPlace(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemSplitBeforeCountPhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
// Two terms with the same subject, a condition value, the first count not
// above the second (3到5个视频); not the value parsers' ZemIsCountRange.
bool ZemIsCountRangeClause(const std::wstring& text);
// The next extension head at or after `start`: the front in `rest`, the
// extension in `chip`, the cut position in `cut`.
bool ZemFindExtHead(const std::wstring& clause, std::wstring& rest, ZemChip& chip, size_t start, size_t& cut);
bool ZemRecognizeHasKeyword(const std::wstring& rest, const ZemChip& head, ZemChipList& list,
                            const ZemSplitContext& context);
bool ZemQualityTailClause(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);

// ---- Interpretation-stage recognisers ----
// A short keyword (2 to 12 characters, no question, demonstrative or
// particle word, no kind words, no extension).
bool ZemIsBareKeyword(const std::wstring& text);
// The text begins with a negation word (不, 不是, 不算, 非, 没, 没有, 别, 无):
// in front of a time, size or score it is no bare keyword.
bool ZemNegatesFront(const std::wstring& text);
// The text begins with 不是 or 不算, which deny the whole clause: no front
// of a time, size or score.
bool ZemDeniesAll(const std::wstring& text);
bool ZemRecognizeDepthPhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemRecognizeTopicPhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemRecognizeExtInside(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemRecognizeExtIsAttribute(const std::wstring& clause, ZemChipList& list);
bool ZemRecognizeCategoryPhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemFolderPrefixNames(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemRecognizeNamedFolder(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemMatchNegatedKeyword(const ZemSplitContext& context, const std::wstring& text, std::wstring& keyword);
bool ZemAddNegatedNameChip(ZemChipList& list, const std::wstring& keyword);
bool ZemRecognizeModifiedKeyword(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);
bool ZemRecognizeKindTail(const std::wstring& clause, ZemChipList& list);

// ---- Grouping ----
bool ZemRecognizeGroupPhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context);

// ---- The driver, re-entered for whole sub-sentences and dictionary look-ups ----
// Code kZemNlSentenceCut: the work budget was spent, and the error text holds
// the clauses left as text; true with the chips of the clauses read, false
// when they gave none.
bool ZemSplitSentence(const std::wstring& sentence, ZemChipList& list, std::wstring* errorText, int32_t* errorCode,
                      const std::vector<std::wstring>* categories, const std::vector<ZemTriggerEntry>* dictionary,
                      const ZemSplitOptions* options);
// The driver's clause operations, dictionary steps and fallbacks.
bool ZemBracketAlternatives(const std::wstring& clause, ZemChipList* out, const ZemSplitContext& context);
bool ZemJoinAlternatives(int32_t dim, int32_t mode, const std::vector<std::wstring>& items, std::wstring* out);
bool ZemIsNoSortClause(const std::wstring& clause);
bool ZemIsNegatedSortPhrase(const std::wstring& text);
bool ZemSplitAtBlanks(const std::wstring& clause, ZemChipList& list, int32_t* errorCode, std::wstring* errorText,
                      const ZemSplitContext& context, const std::wstring& blanks);
bool ZemMatchGroupDateUnit(const std::wstring& clause, std::wstring& unit);
bool ZemApplyGroupDateUnit(ZemChipList& list, const std::wstring& unit);
// With `dropAdverbs` the adverbs between the time word and 没 go too
// (这个月一直没修改 becomes 这个月以前修改): no time reader knows 这个月一直以前.
std::wstring ZemRewriteTimeNegation(const std::wstring& text, bool dropAdverbs = false);
bool ZemSplitAtAnd(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context, size_t start);
bool ZemIsDocumentKindWord(const std::wstring& text);
bool ZemIsPlainNameLiteral(const std::wstring& text);
bool ZemNameShapeFallback(const std::wstring& clause, ZemChipList& list);
bool ZemApplyTriggerDictionary(const std::wstring& clause, const std::vector<ZemTriggerEntry>* dictionary,
                               ZemChipList& list);
bool ZemDictionaryConflict(const std::wstring& clause, const std::vector<ZemTriggerEntry>* dictionary);
void ZemApplyDictionaryToNameChips(ZemChipList& list, size_t from, const std::vector<ZemTriggerEntry>* dictionary);
const ZemTriggerEntry* ZemFindDictionaryEntry(const std::wstring& text, const std::vector<ZemTriggerEntry>* dictionary);
// The dictionary steps look only at the triggers that can match a text,
// through an index built once per dictionary and shared by threads (the
// same list, still equal to the copy taken when it was indexed, keeps its
// index). Tests turn the index off to compare with a scan of every entry.
void ZemUseDictionaryIndex(bool use);
// ZemSplitFingerprint, kept per thread for lists equal to the last ones.
uint64_t ZemCachedSplitFingerprint(const std::vector<std::wstring>* categories,
                                   const std::vector<ZemTriggerEntry>* dictionary);
// While one lives on a thread, the dictionary it names is taken as
// unchanged: the outermost split holds one.
class ZemDictionaryScope {
 public:
  explicit ZemDictionaryScope(const std::vector<ZemTriggerEntry>* dictionary);
  ~ZemDictionaryScope();
  ZemDictionaryScope(const ZemDictionaryScope&) = delete;
  ZemDictionaryScope& operator=(const ZemDictionaryScope&) = delete;
};
// Statistics sort phrases: order 0 or 1, the field, the statistics kind.
bool ZemMatchSortField(const std::wstring& clause, int32_t& order, std::wstring& field, int32_t& statKind);
bool ZemApplySortField(ZemChipList& list, int32_t order, const std::wstring& field, int32_t statKind);
// Removes a leading vague reference (想不起来叫啥的那个 ...); true when removed.
bool ZemStripVagueReference(std::wstring& text);
// A pattern usable inside a character class, and its class body.
bool ZemPatternClassBody(const std::wstring& pattern, std::wstring& body);
// The season and episode phrase of an episode-number pattern.
bool ZemDescribeEpisodePattern(const std::wstring& pattern, std::wstring& text);
// The text can stand as a name literal (a file name with or without an
// extension, or a name keyword); the literal is written out.
bool ZemSplitNameAndExt(const std::wstring& text, std::wstring& literal);
bool ZemDictionaryChips(const std::wstring& text, ZemChipList& list, const std::vector<ZemTriggerEntry>* dictionary,
                        const ZemSplitContext& context);
// The whole text matches the trigger word (a wildcard pattern) directly or
// under the entry's category words.
bool ZemTriggerMatches(const std::wstring& text, const std::wstring& trigger, const ZemTriggerEntry& entry);
