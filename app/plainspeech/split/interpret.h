// The clause interpreter chain: ZemInterpretClause (clause-level steps),
// ZemInterpretFragment (fragment-level steps), ZemRunClauseCore (the
// top-level action-verb guard) and ZemInterpretClauseCore (the central
// interpreter). Each stage is an ordered table of named steps; a step goes
// on, claims the text (success) or fails it. Every attempt that is thrown
// away is cut back to the mark it took first, so a caller's own chips are
// never removed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/split/chips.h"

bool ZemInterpretClause(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context,
                        int32_t* targetCode = nullptr, std::wstring* pendingText = nullptr);
bool ZemInterpretFragment(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context);
bool ZemRunClauseCore(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context);
bool ZemInterpretClauseCore(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context);

// Fills the chip with a dictionary entry's capsule; false when its value is empty.
bool ZemDictionaryEntryChip(const ZemTriggerEntry& entry, ZemChip& chip);
// A clock-time range (3点到5点, 9时-11时).
bool ZemHasClockRange(const std::wstring& text);
// The clause asks for a modification time wholly in the future.
bool ZemMentionsFutureTime(const std::wstring& text);

// The central interpreter's work budget: runs per outermost split on this
// thread. Past the budget every further run answers false, so a clause that
// would take too long fails as not understood. The driver resets the count
// for each sentence and each explanation.
constexpr uint64_t kZemCentralRunBudget = 20000;
void ZemResetWorkBudget();
uint64_t ZemCentralRuns();
// Counts runs done before, for work whose answer was taken from a memo.
void ZemChargeCentralRuns(uint64_t runs);

// The step names of each stage, in order.
enum class ZemStage { kClause, kFragment, kCore };
std::span<const char* const> ZemStageSteps(ZemStage stage);

// Tests: a hook asked before each step, with the step's current text. kRun
// runs the real step; kClaim makes it succeed (the hook appends its chips);
// kDecline goes on with the next step; kFail fails the stage.
enum class ZemStepAction { kRun, kClaim, kDecline, kFail };
using ZemStepHook = ZemStepAction (*)(ZemStage stage, const char* step, const std::wstring& text,
                                      const ZemSplitContext& context, ZemChipList& list);
ZemStepHook ZemSetStepHookForTests(ZemStepHook hook);
// A step hook or a trace is set on this thread: the steps must really run.
bool ZemStepsWatched();

// Debugging: while a trace is set on this thread, every step records the
// time it took itself (the steps it ran inside excluded) under "stage: step",
// and each text interpreted with no stage open names the step that claimed
// it: the innermost step of the succeeding chain at the text's own depth
// (nested fragments one level deeper claim only their own rest). A step that
// claims on the strength of an earlier step of its stage (which went on)
// names that earlier step's claimant.
struct ZemStepTrace {
  struct Cost {
    double microseconds = 0;
    uint64_t runs = 0;
  };
  std::map<std::string, Cost> costs;
  std::string claimant;  // empty when the last outermost text was not understood
};
ZemStepTrace* ZemSetStepTrace(ZemStepTrace* trace);
std::string ZemStepLabel(ZemStage stage, const char* step);
