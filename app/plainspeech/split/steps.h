// The step runner shared by the interpreter stages: an ordered table of
// named steps over a stage's state, each asking the test hook first.
#pragma once
#include <span>

#include "app/plainspeech/split/interpret.h"

namespace zem_steps {

enum Outcome { kGoOn, kSucceed, kFail };

template <class State>
struct Step {
  const char* name;
  Outcome (*run)(State&);
};

ZemStepHook Hook();
std::span<const char* const> CoreStepNames();

// The step trace (ZemSetStepTrace): null unless one is set on this thread.
ZemStepTrace* Trace();
void BeginStage(int64_t depth);
void EndStage(bool ok);
void EnterStep(int64_t depth);
void LeaveStep(ZemStage stage, const char* name, bool succeeded);
// A step that tries several recognisers names the one that claimed.
void NoteRecogniser(const char* name);
#define ZEM_CLAIMED_BY(recogniser, ...) \
  (recogniser(__VA_ARGS__) && (::zem_steps::NoteRecogniser(#recogniser), true))

template <class State>
bool RunSteps(ZemStage stage, std::span<const Step<State>> steps, State& s) {
  for (const Step<State>& step : steps) {
    if (ZemStepHook hook = Hook()) {
      const ZemStepAction a = hook(stage, step.name, s.text, s.context, s.list);
      if (a == ZemStepAction::kClaim) return true;
      if (a == ZemStepAction::kFail) return false;
      if (a == ZemStepAction::kDecline) continue;
    }
    ZemStepTrace* const trace = Trace();
    if (trace) EnterStep(s.context.depth);
    const Outcome o = step.run(s);
    if (trace) LeaveStep(stage, step.name, o == kSucceed);
    if (o == kSucceed) return true;
    if (o == kFail) return false;
  }
  return false;
}

// Runs the steps in order; the first that succeeds or fails decides. A stage
// whose steps all go on fails.
template <class State>
bool Run(ZemStage stage, std::span<const Step<State>> steps, State& s) {
  if (!Trace()) return RunSteps(stage, steps, s);
  BeginStage(s.context.depth);
  const bool ok = RunSteps(stage, steps, s);
  EndStage(ok);
  return ok;
}

inline void CutBack(ZemChipList& list, size_t mark) {
  if (list.size() > mark) list.resize(mark);
}

inline void AddAll(ZemChipList& list, const ZemChipList& chips) {
  for (const ZemChip& c : chips) ZemChipAddUnique(list, c);
}

inline ZemChip FreshChip() { return ZemChip{0, std::wstring(), -1, -1, -2}; }

}  // namespace zem_steps
