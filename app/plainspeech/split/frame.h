// The clause interpretation frame: the per-thread fragment memo in front of
// the clause interpreter, the memo of the driver's progress over a
// sentence's first clauses, the path probe every recogniser asks through,
// and the question-tail stripper.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/split/chips.h"
#include "app/plainspeech/text.h"

// False only between the two halves of a surrogate pair: every loop over cut
// positions asks this, so no rest begins with a lone low surrogate.
inline bool ZemMayCutAt(const std::wstring& text, size_t pos) {
  if (pos == 0 || pos >= text.size()) return true;
  const wchar_t a = text[pos - 1], b = text[pos];
  return !(a >= 0xD800 && a <= 0xDBFF && b >= 0xDC00 && b <= 0xDFFF);
}

extern const ZemWordList kZemQuestionTails;
// Removes trailing question tails (在哪里, 还在吗 ...) unless the text speaks
// of a name or content; true when something was removed.
bool ZemStripTrailingQuestion(std::wstring& text);

extern const ZemWordList kZemContainsWords;
extern const ZemWordList kZemFileNameWords;
// The smallest position of any contains word (是, 包含, 有 ...), or npos:
// a file-name part word is looked for only before it.
size_t ZemContainsWordLimit(const std::wstring& text);
// The normalised text is empty or only names the file name (文件名, 名称 ...).
bool ZemIsOnlyFileNameWord(const std::wstring& text);

// Bit 0 modification, 1 creation, 2 access times indexed (1 without
// options), bit 3 a path probe is present.
uint32_t ZemSplitOptionBits(const ZemSplitContext& context);

// Asks the context's path probe (0 when look-ups are off) and notes the
// answer for the memo: an entry that asked is reused for 2000 ms only, and
// one that got -1 (engine busy) is not stored.
int32_t ZemAskPathProbe(const ZemSplitContext& context, const wchar_t* path);
// Notes a probe answer that came from a cache in front of the probe, so the
// memo ages the fragment that depends on it as if the probe had been asked.
void ZemNotePathProbeAnswer(int32_t answer);

// A rest of text to chips, memoised per thread on (text, depth, fingerprint,
// option bits). The chips are those the interpretation gives on its own; they
// are added to `list` through ZemChipAddUnique whether it succeeds or not.
bool ZemSplitFragment(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context);

// The clause interpreter behind the memo: ZemInterpretClause unless a test
// installs its own.
using ZemClauseInterpreter = bool (*)(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context);
ZemClauseInterpreter ZemSetClauseInterpreter(ZemClauseInterpreter interpreter);

constexpr size_t kZemFragmentMemoBound = 8192;
// ZemSplitFragment calls open at once on a thread; past it a fragment is
// not understood (and its answer is not memoised).
constexpr size_t kZemFragmentNestingLimit = 64;
size_t ZemDeepestFragmentNesting();
void ZemResetDeepestFragmentNesting();
// The work one explanation of a clause may spend: each fragment interpreted
// costs its length in units (one answered by the memo what it cost the first
// time), each run of the clause interpreter its text's length, each cut a
// recogniser tries the length of the text it reads. Past
// the budget a fragment is not understood and, as at the nesting limit,
// nothing answered meanwhile is memoised: the clause ends with what it found.
constexpr uint64_t kZemClauseWorkBudget = 16384;
// The work one sentence may spend, its top-level clauses together, in the
// same units. The clause in which it runs out and the clauses after it are
// left as text.
constexpr uint64_t kZemSentenceWorkBudget = 16384;
// Opens the sentence's budget (the outermost split, before its first
// clause), and closes it (the outermost split's end).
void ZemStartSentenceWork();
// Opens a budget of one clause (an explanation's scope).
void ZemStartClauseWork();
void ZemEndClauseWork();
// Units charged (a prefix of the sentence taken from the memo brings the
// work it cost).
void ZemChargeClauseWork(uint64_t units);
// The work the outermost split on this thread spent in all, since its start.
uint64_t ZemSentenceWork();
// The budget is spent: further work is refused.
bool ZemWorkBudgetSpent();
// A clause budget of its own for a scope (an explanation), the one before
// put back at its end.
class ZemClauseWorkScope {
 public:
  ZemClauseWorkScope();
  ~ZemClauseWorkScope();
  ZemClauseWorkScope(const ZemClauseWorkScope&) = delete;
  ZemClauseWorkScope& operator=(const ZemClauseWorkScope&) = delete;

 private:
  bool open_;
  uint64_t work_;
  uint64_t limit_;
};
uint64_t ZemClauseWork();
// Spends units of the clause's work for a recogniser's scan over cuts; false
// once the budget is spent: the recogniser declines, and nothing answered
// meanwhile is memoised.
bool ZemSpendClauseWork(uint64_t units);
uint64_t ZemMostClauseWork();  // the most any sentence or explanation spent on this thread
constexpr uint64_t kZemProbeAnswerLifeMs = 2000;
size_t ZemFragmentMemoSize();
void ZemClearFragmentMemo();
// Milliseconds for the memo's ages; null restores the steady clock.
void ZemSetFrameClockForTests(uint64_t (*clock)());
// ZemSplitFragment calls open on this thread now.
size_t ZemOpenFragments();
// A test installed its own clause interpreter.
bool ZemClauseInterpreterReplaced();

// What the sentence driver carries from one top-level clause to the next
// besides the chips: the values pending for the end of the sentence.
struct ZemSentencePending {
  int32_t target = -1;
  std::wstring targetClause;
  int32_t sortDirection = -2;
  std::wstring sortField;
  int32_t sortStatKind = -1;
  std::wstring sortClause;
  int32_t orderKey = -1;
  bool orderAscending = false;
  std::wstring orderClause;
  std::wstring dateUnit, dateUnitClause;
  std::wstring modifier, modifierClause;
  bool noSortSeen = false, fillerSeen = false;
};
struct ZemSentenceProgress {
  ZemChipList chips;
  ZemSentencePending pending;
};

// The per-thread memo of the driver's progress after the first clauses of
// an outermost split, beside the fragment memo (cleared with it). A mark
// taken when the clauses start tells a store whether they asked the path
// probe (such an entry ages like a fragment's) or were cut short.
struct ZemPrefixMark {
  uint64_t probeAsks = 0, probeBusy = 0, refusals = 0;
  uint64_t startMs = 0;
  uint64_t probeSinceMs = UINT64_MAX;  // the oldest probe answer taken over from an entry
};
constexpr size_t kZemPrefixMemoBound = 2048;
ZemPrefixMark ZemPrefixMarkNow();
// The progress and the central runs it took; null when absent or aged. A
// hit that depends on probe answers passes their age on to the mark.
const ZemSentenceProgress* ZemPrefixMemoFind(const std::wstring& key, ZemPrefixMark& mark, uint64_t* runs,
                                             uint64_t* work = nullptr);
void ZemPrefixMemoStore(const std::wstring& key, const ZemSentenceProgress& progress, uint64_t runs,
                        const ZemPrefixMark& mark, uint64_t work = 0);
size_t ZemPrefixMemoSize();
