// The clause-level and fragment-level stages and the top-level guard around
// the central interpreter.
#include "app/plainspeech/split/interpret.h"

#include <chrono>
#include <utility>
#include <vector>

#include "app/plainspeech/phrases.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/missing.h"
#include "app/plainspeech/split/recognisers.h"
#include "app/plainspeech/split/steps.h"
#include "app/plainspeech/text.h"
#include "app/base/thread_object.h"

using namespace zem_steps;

namespace {

ZemStepHook g_hook = nullptr;

// A clause holding any of these anywhere is refused by ClausePathLengthWords.
constexpr const wchar_t* kPathLengthWords[] = {L"路径长度", L"路径太深", L"路径深度", L"路径最长", L"路径最短"};

// Leading exclusion words of a fragment.
constexpr const wchar_t* kExclusionWords[] = {
    L"过滤掉", L"筛掉",   L"排除掉", L"剔除掉", L"屏蔽掉", L"去除掉", L"去掉",     L"去除",
    L"剔除",   L"滤掉",   L"排除",   L"隐藏",   L"不显示", L"别显示", L"屏蔽",     L"不要",
    L"拿掉",   L"扣掉",   L"刨去掉", L"刨去",   L"刨掉",   L"别给我整", L"别给我", L"不带"};

// Looks only at chips from index `from` on, so a caller that passes its mark tests just what the
// current attempt appended. A `from` at or past the end gives false.
bool HasDim(const ZemChipList& list, size_t from, int32_t dim) {
  for (size_t i = from; i < list.size(); ++i)
    if (list[i].dim == dim) return true;
  return false;
}

// ---- ZemInterpretClause ----

struct ClauseState {
  // Working copy, rewritten in place by the cleaning steps, so each later step sees the text as
  // the earlier ones left it.
  std::wstring text;
  ZemChipList& list;
  const ZemSplitContext& context;
  // May be null. Receives the part code when the clause turns out to be nothing but a file-name
  // word.
  int32_t* target;
  std::wstring* pending;
  // List size before the latest attempt; the chips from here on belong to that attempt and may be
  // cut back or replaced.
  size_t mark = 0;
  // Set by ClauseFragment and read by the step after it, which is how a result passes between
  // steps that both go on.
  bool fragmentOk = false;
};

Outcome ClauseNormalise(ClauseState& s) {
  s.text = ZemNormalizeText(s.text);
  return kGoOn;
}

// Deletes every run of two or more 。 completely and keeps single ones: "a。。。b" becomes "ab", while
// "a。b" is unchanged. The scan starts over after an erase because the positions behind it have
// moved.
Outcome ClausePeriodRuns(ClauseState& s) {
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < s.text.size(); ++i) {
      if (s.text[i] != L'。') continue;
      size_t j = i;
      while (j < s.text.size() && s.text[j] == L'。') ++j;
      if (j - i >= 2) {
        s.text.erase(i, j - i);
        again = true;
        break;
      }
      // Together with the loop's increment this lands just past the single mark.
      i = j - 1;
    }
  }
  return kGoOn;
}

// Stands twice in the step table: once on the text before its request prefix is stripped, and once
// after the cleaning steps, when a phrase hidden behind such a prefix can show.
Outcome ClauseGroupPhrase(ClauseState& s) {
  return ZemRecognizeGroupPhrase(s.text, s.list, s.context) ? kSucceed : kGoOn;
}

// Text that starts with 过滤 is left whole, so that 过滤掉 is still there when the fragment stage looks
// for exclusion words.
Outcome ClauseRequestPrefix(ClauseState& s) {
  if (!ZemStartsWith(s.text, L"过滤")) s.text = ZemNormalizeText(ZemStripRequestPrefix(s.text));
  return kGoOn;
}

Outcome ClauseQuestionWords(ClauseState& s) {
  ZemStripQuestionLead(s.text);
  ZemStripTrailingQuestion(s.text);
  return kGoOn;
}

// Once a folder phrase has been dropped, this step decides the clause and no later step sees it.
// The remaining text is split into a scratch list, and a chip of dim 11 must exist either there or
// already in the caller's list. The chips are added only at the end, so a failure leaves the list
// as it was.
Outcome ClauseFolderPhrase(ClauseState& s) {
  std::wstring copy = s.text;
  if (!ZemDropFolderScopePhrase(copy)) return kGoOn;
  const bool hadPath = HasDim(s.list, 0, 11);
  ZemChipList scratch;
  const bool ok = ZemSplitFragment(copy, scratch, s.context);
  if (!ok || scratch.empty() || !(hadPath || HasDim(scratch, 0, 11))) return kFail;
  AddAll(s.list, scratch);
  return kSucceed;
}

Outcome ClauseUnknownPath(ClauseState& s) {
  return ZemIsUnknownAbsolutePath(s.text, s.context, nullptr, false) ? kFail : kGoOn;
}

// The result has three outcomes: negative refuses the clause, positive means its chips are in
// place, and zero leaves the clause to the later steps.
Outcome ClausePathBoundary(ClauseState& s) {
  const int32_t r = ZemSplitAtPathBoundary(s.text, s.list, s.context);
  return r < 0 ? kFail : r > 0 ? kSucceed : kGoOn;
}

// Comes before the depth phrase step, so a clause with 路径深度 fails here and never reaches
// ZemRecognizeDepthPhrase.
Outcome ClausePathLengthWords(ClauseState& s) {
  for (const wchar_t* w : kPathLengthWords)
    if (ZemContains(s.text, w)) return kFail;
  return kGoOn;
}

Outcome ClauseDepthPhrase(ClauseState& s) {
  return ZemRecognizeDepthPhrase(s.text, s.list, s.context) ? kSucceed : kGoOn;
}

// Refuses ranges over extensions, such as 扩展名从a到c. The 到 is looked for in the whole text, not only
// behind 从.
Outcome ClauseExtensionOrder(ClauseState& s) {
  const bool from = ZemContains(s.text, L"扩展名从") || ZemContains(s.text, L"后缀从");
  return from && ZemContains(s.text, L"到") ? kFail : kGoOn;
}

// Passes false for the group chip, so the missing-column words are looked for in every clause that
// gets here; group phrases have already been claimed by the steps before.
Outcome ClauseMissing(ClauseState& s) {
  return ZemDetectMissingColumn(s.text, false) || ZemDetectMissingDimension(s.text, s.context.categories) ? kFail
                                                                                                          : kGoOn;
}

// Works on a copy, so that ClauseFragment can still read the whole clause when this reading fails.
// Both the fragment and the match target must work out; if only the fragment does, its chips are
// cut back too.
Outcome ClauseMatchTargetPhrase(ClauseState& s) {
  s.mark = s.list.size();
  std::wstring copy = s.text;
  int32_t part = -1;
  if (ZemLeadingFileNamePart(copy, part)) {
    if (ZemInterpretFragment(copy, s.list, s.context) && ZemApplyMatchTarget(s.list, s.mark, part)) return kSucceed;
    CutBack(s.list, s.mark);
  }
  return kGoOn;
}

// Records the result instead of claiming, because a success and a failure are each examined
// further by a step of their own.
Outcome ClauseFragment(ClauseState& s) {
  s.mark = s.list.size();
  s.fragmentOk = ZemInterpretFragment(s.text, s.list, s.context);
  return kGoOn;
}

// Always claims when the fragment succeeded; the only question is which chips stay. A second
// reading, with the file-name part words cut out, is tried only if there are new chips and all of
// them have dim 1. It replaces them only when the cut gave a code from 0 to 2, changed the text,
// and both the fragment and the match target succeed.
Outcome ClausePartWordAfterSuccess(ClauseState& s) {
  if (!s.fragmentOk) return kGoOn;
  if (s.list.size() == s.mark) return kSucceed;
  for (size_t i = s.mark; i < s.list.size(); ++i)
    if (s.list[i].dim != 1) return kSucceed;
  std::wstring copy = s.text;
  const int32_t code = ZemCutFileNamePartWords(copy, false, ZemContainsWordLimit(s.text));
  if (code < 0 || code > 2 || copy == s.text) return kSucceed;
  // Copied before the cut, since the first reading has to be put back if the second one fails.
  const ZemChipList kept(s.list.begin() + ptrdiff_t(s.mark), s.list.end());
  CutBack(s.list, s.mark);
  if (!ZemInterpretFragment(copy, s.list, s.context) || !ZemApplyMatchTarget(s.list, s.mark, code)) {
    CutBack(s.list, s.mark);
    AddAll(s.list, kept);
  }
  return kSucceed;
}

// The last step, so it has to decide. Unless a hook steps in, it is reached only when the fragment
// failed, as the step before claims every success.
Outcome ClausePartWordAfterFailure(ClauseState& s) {
  // A failed fragment has already cut its own chips back, so this is normally empty. The std::min
  // keeps the start iterator in range should the list be shorter than the mark.
  const ZemChipList kept(s.list.begin() + ptrdiff_t(std::min(s.mark, s.list.size())), s.list.end());
  CutBack(s.list, s.mark);
  auto fail = [&] {
    AddAll(s.list, kept);
    return kFail;
  };
  std::wstring copy = s.text;
  const int32_t code = ZemCutFileNamePartWords(copy, false, std::wstring::npos);
  // No part code, yet words may have been cut. If so, the shorter text is tried as a plain
  // fragment with no match target; if nothing changed, a second run would only fail again.
  if (code < 0) {
    if (copy == s.text) return fail();
    return ZemInterpretFragment(copy, s.list, s.context) ? kSucceed : fail();
  }
  if (copy == s.text) return fail();
  // Nothing remains to search for, so the part code goes to the caller instead of into a chip. A
  // caller that passed no target cannot take it, and the clause fails.
  if (ZemIsOnlyFileNameWord(copy)) {
    if (!s.target) return fail();
    *s.target = code;
    // Keeps the first pending text; a later clause does not overwrite it.
    if (s.pending && s.pending->empty()) *s.pending = s.text;
    return kSucceed;
  }
  if (ZemInterpretFragment(copy, s.list, s.context) && ZemApplyMatchTarget(s.list, s.mark, code)) return kSucceed;
  return fail();
}

// The order matters. Cleaning comes first because the recognisers compare against cleaned text.
// The missing-column test precedes the fragment, so a question about an absent property fails
// instead of becoming a name search. The two part-word steps depend on the mark and result left by
// the fragment step.
constexpr Step<ClauseState> kClauseSteps[] = {
    {"normalise", ClauseNormalise},
    {"period runs", ClausePeriodRuns},
    {"group phrase", ClauseGroupPhrase},
    {"request prefix", ClauseRequestPrefix},
    {"question words", ClauseQuestionWords},
    {"folder phrase", ClauseFolderPhrase},
    {"unknown path", ClauseUnknownPath},
    {"path boundary", ClausePathBoundary},
    {"path-length words", ClausePathLengthWords},
    {"depth phrase", ClauseDepthPhrase},
    {"extension order", ClauseExtensionOrder},
    {"group phrase again", ClauseGroupPhrase},
    {"missing column or dimension", ClauseMissing},
    {"match-target phrase", ClauseMatchTargetPhrase},
    {"fragment", ClauseFragment},
    {"part word after success", ClausePartWordAfterSuccess},
    {"part word after failure", ClausePartWordAfterFailure},
};

// ---- ZemInterpretFragment ----

struct FragmentState {
  std::wstring text;
  ZemChipList& list;
  const ZemSplitContext& context;
  std::wstring passed;  // the text as handed in
};

Outcome FragmentNormalise(FragmentState& s) {
  s.text = ZemNormalizeText(s.text);
  return kGoOn;
}

Outcome FragmentGroupPhrase(FragmentState& s) {
  return ZemRecognizeGroupPhrase(s.text, s.list, s.context) ? kSucceed : kGoOn;
}

// Fails the fragment outright, so an item count never reaches the core.
Outcome FragmentItemCount(FragmentState& s) { return ZemIsItemCountPhrase(s.text) ? kFail : kGoOn; }

Outcome FragmentNameCommaExt(FragmentState& s) {
  return ZemNameCommaExtClause(s.text, s.list) ? kSucceed : kGoOn;
}

// Tries the strict attribute reading, then the kind-qualified shape, and the looser attribute
// reading only for text that starts with a negation. Chip and rest are reset before each new try,
// so that nothing a failed reader wrote leaks into the next.
Outcome FragmentAttributeOrShape(FragmentState& s) {
  if (s.text.empty()) return kGoOn;
  ZemChip chip = FreshChip();
  std::wstring rest;
  bool claimed = ZemStrictAttributeClause(s.text, chip, &rest);
  if (!claimed) {
    chip = FreshChip();
    rest.clear();
    claimed = ZemKindQualifiedShape(s.text, chip, rest);
  }
  if (!claimed && ZemStartsWithNegation(s.text)) {
    chip = FreshChip();
    rest.clear();
    claimed = ZemAttributeClauseToChip(s.text, chip, &rest);
  }
  if (!claimed) return kGoOn;
  ZemChipAddUnique(s.list, chip);
  // What the reader left over is not lost but becomes a second chip, of dim 12.
  if (!rest.empty()) ZemChipAddUnique(s.list, ZemChip{12, rest, -1, -1, -2});
  return kSucceed;
}

Outcome FragmentExclusionSuffix(FragmentState& s) {
  return ZemExclusionSuffixClause(s.text, s.list, s.context) ? kSucceed : kGoOn;
}

// The word must be followed by something: 排除 alone does not count, 排除pdf does. 隐藏的 is passed over
// because there 隐藏 describes the files ("hidden") rather than asking to hide them.
bool StartsWithExclusionWord(const std::wstring& text) {
  for (const wchar_t* w : kExclusionWords) {
    const size_t n = ZemLen(w);
    if (text.size() <= n || !ZemStartsWith(text, w)) continue;
    if (std::wstring_view(w) == L"隐藏" && text[n] == L'的') continue;
    return true;
  }
  return false;
}

// Lets the core read the text into a scratch list first and takes that only if it begins with a
// negated chip. Otherwise ZemExclusionClauseToChips decides, and its refusal is final: text with a
// leading exclusion word never falls through to the core step.
Outcome FragmentExclusionWords(FragmentState& s) {
  if (s.text.empty() || !StartsWithExclusionWord(s.text)) return kGoOn;
  ZemChipList scratch;
  if (ZemRunClauseCore(s.text, scratch, s.context) && !scratch.empty() && ZemChipIsNegated(scratch[0])) {
    bool accepted = scratch.size() == 1;
    if (!accepted) {
      accepted = true;
      for (size_t i = 0; i < scratch.size() && accepted; ++i) {
        const ZemChip& c = scratch[i];
        // With several chips, each must have dim 1 or 2 and mode 1, and only the first may be
        // negated. Three such chips with the second one negated as well are rejected.
        accepted = (c.dim == 1 || c.dim == 2) && c.mode == 1 && (i == 0 || !ZemChipIsNegated(c));
      }
    }
    if (accepted) {
      AddAll(s.list, scratch);
      return kSucceed;
    }
  }
  return ZemExclusionClauseToChips(s.text, s.list, s.context) ? kSucceed : kFail;
}

// Hands on the text as received; the normalised copy serves only the steps before.
Outcome FragmentCore(FragmentState& s) {
  return ZemRunClauseCore(s.passed, s.list, s.context) ? kSucceed : kFail;
}

constexpr Step<FragmentState> kFragmentSteps[] = {
    {"normalise", FragmentNormalise},
    {"group phrase", FragmentGroupPhrase},
    {"item count", FragmentItemCount},
    {"name and extensions", FragmentNameCommaExt},
    {"attribute or shape", FragmentAttributeOrShape},
    {"exclusion suffix", FragmentExclusionSuffix},
    {"exclusion words", FragmentExclusionWords},
    {"core", FragmentCore},
};

}  // namespace

namespace {

// The open stages and steps of this thread, innermost last. A stage keeps
// the claimant of its deciding step; a step keeps the claimant of the stage
// it ran inside at its own depth (nested fragments are one level deeper).
struct TraceFrame {
  // Tells the two kinds of frame apart; the closing functions check it before they pop.
  bool stage = false;
  std::chrono::steady_clock::time_point start;
  double childUs = 0;  // time of the steps run inside this step
  int64_t depth = 0;
  std::string claimant;
  std::string pending;     // a stage's: claimed inside a step that then went on
  const char* recogniser;  // a step's: the recogniser that claimed, if it named one
};
struct TraceState {
  ZemStepTrace* trace = nullptr;
  std::vector<TraceFrame> open;
};
TraceState& Tracing() {
  static ZemThreadObject<TraceState> state;
  return state.Get();
}

const char* StageName(ZemStage stage) {
  switch (stage) {
    case ZemStage::kClause:
      return "clause";
    case ZemStage::kFragment:
      return "fragment";
    case ZemStage::kCore:
      return "core";
  }
  return "?";
}

}  // namespace

namespace zem_steps {
ZemStepHook Hook() { return g_hook; }

ZemStepTrace* Trace() { return Tracing().trace; }

void BeginStage(int64_t depth) {
  // The recogniser field has no default value, so every place that builds a frame must set it.
  TraceFrame f;
  f.recogniser = nullptr;
  f.stage = true;
  f.depth = depth;
  Tracing().open.push_back(std::move(f));
}

void EndStage(bool ok) {
  TraceState& t = Tracing();
  // Setting a trace empties the stack, so a stage opened earlier may find no frame of its own here
  // and must not pop another's.
  if (!t.trace || t.open.empty() || !t.open.back().stage) return;  // the trace was set inside the stage
  TraceFrame f = std::move(t.open.back());
  t.open.pop_back();
  // The outermost stage reports to the trace, and a failure clears the name left by the previous
  // text.
  if (t.open.empty()) {
    t.trace->claimant = ok ? std::move(f.claimant) : std::string();
  } else if (ok && t.open.back().depth == f.depth) {
    t.open.back().claimant = std::move(f.claimant);
  }
}

void EnterStep(int64_t depth) {
  TraceFrame f;
  f.recogniser = nullptr;
  f.start = std::chrono::steady_clock::now();
  f.depth = depth;
  Tracing().open.push_back(std::move(f));
}

// A step that claimed names the claimant of the stage it delegated to, or
// else one claimed inside an earlier step of its own stage that went on (a
// step that only confirms that result), or else itself.
void LeaveStep(ZemStage stage, const char* name, bool succeeded) {
  TraceState& t = Tracing();
  if (!t.trace || t.open.empty() || t.open.back().stage) return;
  TraceFrame f = std::move(t.open.back());
  t.open.pop_back();
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - f.start).count();
  const std::string label = ZemStepLabel(stage, name);
  ZemStepTrace::Cost& cost = t.trace->costs[label];
  // Books only the step's own time: a step of 50 µs that ran a 30 µs step inside is charged 20,
  // while the step around it is told the full 50.
  cost.microseconds += us - f.childUs;
  ++cost.runs;
  // Stage frames are skipped, because only steps keep child time.
  for (auto it = t.open.rbegin(); it != t.open.rend(); ++it)
    if (!it->stage) {
      it->childUs += us;
      break;
    }
  if (t.open.empty()) return;
  TraceFrame& owner = t.open.back();
  // The label, with the recogniser's name if one was noted, is used only when nothing further in
  // can be named. A claimant found inside a step that did not claim is kept as the stage's pending
  // one.
  if (succeeded)
    owner.claimant = !f.claimant.empty()  ? std::move(f.claimant)
                     : !owner.pending.empty() ? owner.pending
                     : f.recogniser       ? label + " (" + f.recogniser + ")"
                                          : label;
  else if (!f.claimant.empty())
    owner.pending = std::move(f.claimant);
}
}  // namespace zem_steps

namespace zem_steps {
// Attaches to the innermost open step, and the last call wins. Only the pointer is stored, so the
// name must outlive the step, as a string literal does.
void NoteRecogniser(const char* name) {
  TraceState& t = Tracing();
  if (t.trace && !t.open.empty() && !t.open.back().stage) t.open.back().recogniser = name;
}
}  // namespace zem_steps

// Returns the previous trace so that the caller can restore it. All open frames are dropped, even
// when this is called in the middle of a run.
ZemStepTrace* ZemSetStepTrace(ZemStepTrace* trace) {
  TraceState& t = Tracing();
  t.open.clear();
  return std::exchange(t.trace, trace);
}

std::string ZemStepLabel(ZemStage stage, const char* step) { return std::string(StageName(stage)) + ": " + step; }

ZemStepHook ZemSetStepHookForTests(ZemStepHook hook) { return std::exchange(g_hook, hook); }
bool ZemStepsWatched() { return g_hook != nullptr || Tracing().trace != nullptr; }

bool ZemInterpretClause(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context,
                        int32_t* targetCode, std::wstring* pendingText) {
  ClauseState s{text, list, context, targetCode, pendingText};
  // Taken before any step runs, so the part-word steps have a valid mark even if a hook replaces
  // the steps that set it.
  s.mark = list.size();
  return Run<ClauseState>(ZemStage::kClause, kClauseSteps, s);
}

// On false the list is back at its former length, which lets callers try one reading after another
// without cleaning up themselves.
bool ZemInterpretFragment(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context) {
  FragmentState s{text, list, context, text};
  const size_t mark = list.size();
  const bool ok = Run<FragmentState>(ZemStage::kFragment, kFragmentSteps, s);
  if (!ok) CutBack(list, mark);
  return ok;
}

// At depth 0, checks whether the text opens with an action verb that has something behind it. If
// so, the core's result stands only when it contains a chip of dim 3, 4 or 5. The stripping is
// done on a copy; the core gets the text unchanged.
bool ZemRunClauseCore(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context) {
  const size_t mark = list.size();
  bool verbRemoved = false;
  if (context.depth == 0) {
    std::wstring t = ZemNormalizeText(ZemStripEmphasisPrefix(ZemStripRequestPrefix(text)));
    ZemStripSourceWords(t);
    bool removed = false;
    while (ZemStripLeadingVerbOf(t)) removed = true;
    // A verb with nothing after it does not switch the guard on.
    verbRemoved = removed && !ZemNormalizeText(t).empty();
  }
  if (!ZemInterpretClauseCore(text, list, context)) {
    CutBack(list, mark);
    return false;
  }
  // Searches from the mark, so a chip the caller already had cannot satisfy the guard.
  if (verbRemoved && !(HasDim(list, mark, 3) || HasDim(list, mark, 4) || HasDim(list, mark, 5))) {
    CutBack(list, mark);
    return false;
  }
  return true;
}

// The name lists are built once and kept in a static, so the returned spans stay valid.
std::span<const char* const> ZemStageSteps(ZemStage stage) {
  static const auto names = [] {
    struct Names {
      std::vector<const char*> clause, fragment, core;
    } n;
    for (const auto& s : kClauseSteps) n.clause.push_back(s.name);
    for (const auto& s : kFragmentSteps) n.fragment.push_back(s.name);
    return n;
  }();
  switch (stage) {
    case ZemStage::kClause: return names.clause;
    case ZemStage::kFragment: return names.fragment;
    default: return CoreStepNames();
  }
}
