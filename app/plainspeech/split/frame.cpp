#include "app/plainspeech/split/frame.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <utility>

#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/split/options.h"
#include "app/base/thread_object.h"

namespace {

constexpr const wchar_t* kQuestionTails[] = {
    L"还能找到不", L"还能找到吗", L"还能找到么", L"还能搜到不", L"还能搜到吗", L"找得到不", L"找得到吗",
    L"搜得到不",   L"还在不在",   L"还在吗",     L"还有吗",     L"都有哪些",   L"都有什么", L"都有啥",
    L"有哪些",     L"有什么",     L"有啥",       L"是哪些",     L"是什么",     L"在哪个文件夹",
    L"在哪个目录", L"在哪个位置", L"在什么地方", L"都在哪里",   L"都在哪儿",   L"在哪里",  L"在哪儿",
    L"在哪",       L"有没有"};
constexpr const wchar_t* kNameOrContentWords[] = {L"文件名", L"主文件名", L"名字", L"名称", L"正文", L"内容"};

constexpr const wchar_t* kContainsWords[] = {
    L"里面包含", L"不包含", L"包含", L"含有", L"带有", L"具有", L"需要", L"要求", L"叫做", L"等于", L"就是",
    L"不是",     L"是",     L"写着", L"写到", L"写了", L"写有", L"提到", L"提到过", L"讲到", L"讲到过", L"讲的是",
    L"说的是",   L"说到",   L"谈到", L"出现", L"印着", L"印有", L"内含", L"为",   L"以",   L"要",     L"有",
    L"在",       L"像"};
constexpr const wchar_t* kFileNameWords[] = {
    L"文件名称",     L"文件名字",     L"文件的名字",   L"文件档名",   L"文件名",     L"档名",       L"名字",
    L"名称",         L"文件夹名称",   L"文件夹名字",   L"文件夹名",   L"目录名称",   L"目录名字",   L"目录名",
    L"子文件夹名称", L"子文件夹名字", L"子文件夹名",   L"子目录名称", L"子目录名字", L"子目录名", L"文件名格式",
    L"名字格式",     L"名称格式",     L"档名格式",     L"字样"};

struct MemoEntry {
  int64_t depth = 0;
  uint64_t fingerprint = 0;
  uint32_t optionBits = 0;
  bool result = false;
  bool askedProbe = false;
  uint64_t storedMs = 0;
  uint64_t work = 0;  // the clause work its interpretation spent, its own length included
  ZemChipList chips;
};

struct PrefixEntry {
  ZemSentenceProgress progress;
  uint64_t runs = 0;
  uint64_t work = 0;  // the sentence's work at that point
  bool askedProbe = false;
  uint64_t probeMs = 0;  // the oldest probe answer it depends on
};

// Per thread: the memo and the probe answers seen so far. The counters only
// grow, so a caller compares them before and after its interpretation.
struct FrameState {
  std::unordered_map<std::wstring, MemoEntry> memo;  // hashed: asked at every cut of every clause
  std::unordered_map<std::wstring, PrefixEntry> prefixes;
  uint64_t probeAsks = 0;
  uint64_t probeBusy = 0;
  size_t nesting = 0;        // ZemSplitFragment calls open on this thread
  size_t deepestNesting = 0;
  uint64_t nestingRefusals = 0;
  uint64_t clauseWork = 0;
  uint64_t mostClauseWork = 0;
  uint64_t workLimit = kZemSentenceWorkBudget;
  uint64_t sentenceWork = 0;  // every unit charged since the outermost split began
  bool clauseOpen = false;    // the budget holds only inside a sentence or an explanation
};
FrameState& State() {
  static ZemThreadObject<FrameState> state;
  return state.Get();
}

ZemClauseInterpreter g_interpreter = nullptr;
uint64_t (*g_clock)() = nullptr;

uint64_t NowMs() {
  if (g_clock) return g_clock();
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

}  // namespace

const ZemWordList kZemQuestionTails = kQuestionTails;
const ZemWordList kZemContainsWords = kContainsWords;
const ZemWordList kZemFileNameWords = kFileNameWords;

size_t ZemContainsWordLimit(const std::wstring& text) {
  size_t limit = std::wstring::npos;
  for (const wchar_t* w : kContainsWords) limit = std::min(limit, text.find(w));
  return limit;
}

bool ZemIsOnlyFileNameWord(const std::wstring& text) {
  const std::wstring t = ZemNormalizeText(text);
  return t.empty() || ZemFirstEqual(kFileNameWords, t, false) >= 0;
}

bool ZemStripTrailingQuestion(std::wstring& text) {
  for (const wchar_t* w : kNameOrContentWords)
    if (ZemContains(text, w)) return false;
  bool removed = false;
  for (;;) {
    const int tail = ZemFirstSuffix(kQuestionTails, text, false, true);
    if (tail < 0) break;
    std::wstring cut = ZemNormalizeText(text.substr(0, text.size() - ZemLen(kQuestionTails[tail])));
    if (cut.empty()) break;
    text = std::move(cut);
    removed = true;
  }
  return removed;
}

uint32_t ZemSplitOptionBits(const ZemSplitContext& context) {
  const ZemSplitOptions* o = context.options;
  if (!o) return 1;
  return (o->modificationTimesIndexed ? 1u : 0u) | (o->creationTimesIndexed ? 2u : 0u) |
         (o->accessTimesIndexed ? 4u : 0u) | (o->probe ? 8u : 0u);
}

int32_t ZemAskPathProbe(const ZemSplitContext& context, const wchar_t* path) {
  const ZemPathProbe probe = ZemOptionsProbe(context.options);
  if (!probe || !path) return 0;
  const int32_t answer = probe(path);
  FrameState& s = State();
  ++s.probeAsks;
  if (answer < 0) ++s.probeBusy;
  return answer;
}

namespace {
// Recognisers nest fragments one level per phrase they claim (去掉去掉…),
// and the central interpreter's depth limit only fails the core: this bounds
// the nesting itself, so a long clause cannot exhaust the stack.
struct NestingGuard {
  explicit NestingGuard(FrameState& s) : state(s) {
    ++state.nesting;
    state.deepestNesting = std::max(state.deepestNesting, state.nesting);
  }
  ~NestingGuard() { --state.nesting; }
  FrameState& state;
};
}  // namespace

void ZemNotePathProbeAnswer(int32_t answer) {
  FrameState& s = State();
  ++s.probeAsks;
  if (answer < 0) ++s.probeBusy;
}

bool ZemSplitFragment(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context) {
  FrameState& s = State();
  if (s.nesting >= kZemFragmentNestingLimit) {
    ++s.nestingRefusals;
    return false;
  }
  const NestingGuard guard(s);
  if (s.memo.size() > kZemFragmentMemoBound) s.memo.clear();
  const uint32_t bits = ZemSplitOptionBits(context);
  const uint64_t now = NowMs();
  auto it = s.memo.find(text);
  if (it != s.memo.end()) {
    const MemoEntry& e = it->second;
    const bool fresh = !e.askedProbe || now - e.storedMs < kZemProbeAnswerLifeMs;
    // An answer that would take the clause past its budget is worked out
    // again, to stop where the first time would have.
    if (fresh && e.depth == context.depth && e.fingerprint == context.fingerprint && e.optionBits == bits &&
        s.clauseWork + e.work <= s.workLimit) {
      s.clauseWork += e.work;
      s.sentenceWork += e.work;
      s.mostClauseWork = std::max(s.mostClauseWork, s.clauseWork);
      if (e.askedProbe) ++s.probeAsks;  // the caller's own entry depends on these answers too
      for (const ZemChip& chip : e.chips) ZemChipAddUnique(list, chip);
      return e.result;
    }
  }
  const uint64_t workBefore = s.clauseWork;
  if (!ZemSpendClauseWork(text.size())) return false;
  // The interpreter may split nested fragments and clear the memo: hold
  // nothing of it across the call.
  const uint64_t asksBefore = s.probeAsks, busyBefore = s.probeBusy, refusalsBefore = s.nestingRefusals;
  ZemChipList own;
  const bool result = g_interpreter ? g_interpreter(text, own, context) : ZemInterpretClause(text, own, context);
  FrameState& after = State();
  const bool askedProbe = after.probeAsks != asksBefore;
  const bool busy = after.probeBusy != busyBefore;
  for (const ZemChip& chip : own) ZemChipAddUnique(list, chip);
  // An answer cut short by the nesting bound holds only at this nesting.
  if (busy || after.nestingRefusals != refusalsBefore) {
    after.memo.erase(text);  // a stale entry must not answer later calls
    return result;
  }
  MemoEntry& e = after.memo[text];
  e.depth = context.depth;
  e.fingerprint = context.fingerprint;
  e.optionBits = bits;
  e.result = result;
  e.askedProbe = askedProbe;
  e.storedMs = now;
  e.work = after.clauseWork - workBefore;
  e.chips = std::move(own);
  return result;
}

ZemClauseInterpreter ZemSetClauseInterpreter(ZemClauseInterpreter interpreter) {
  return std::exchange(g_interpreter, interpreter);
}

size_t ZemFragmentMemoSize() { return State().memo.size(); }
void ZemClearFragmentMemo() {
  State().memo.clear();
  State().prefixes.clear();
}
size_t ZemOpenFragments() { return State().nesting; }
bool ZemClauseInterpreterReplaced() { return g_interpreter != nullptr; }

ZemPrefixMark ZemPrefixMarkNow() {
  const FrameState& s = State();
  ZemPrefixMark m;
  m.probeAsks = s.probeAsks;
  m.probeBusy = s.probeBusy;
  m.refusals = s.nestingRefusals;
  m.startMs = NowMs();
  return m;
}

const ZemSentenceProgress* ZemPrefixMemoFind(const std::wstring& key, ZemPrefixMark& mark, uint64_t* runs,
                                             uint64_t* work) {
  FrameState& s = State();
  auto it = s.prefixes.find(key);
  if (it == s.prefixes.end()) return nullptr;
  const PrefixEntry& e = it->second;
  if (e.askedProbe) {
    if (mark.startMs - e.probeMs >= kZemProbeAnswerLifeMs) return nullptr;
    mark.probeSinceMs = std::min(mark.probeSinceMs, e.probeMs);
  }
  if (runs) *runs = e.runs;
  if (work) *work = e.work;
  return &e.progress;
}

void ZemPrefixMemoStore(const std::wstring& key, const ZemSentenceProgress& progress, uint64_t runs,
                        const ZemPrefixMark& mark, uint64_t work) {
  FrameState& s = State();
  // An engine that was busy, or a fragment refused for its nesting, gave an
  // answer that holds only this once.
  if (s.probeBusy != mark.probeBusy || s.nestingRefusals != mark.refusals) return;
  if (s.prefixes.size() >= kZemPrefixMemoBound) s.prefixes.clear();
  PrefixEntry& e = s.prefixes[key];
  e.progress = progress;
  e.runs = runs;
  e.work = work;
  const bool asked = s.probeAsks != mark.probeAsks;
  e.askedProbe = asked || mark.probeSinceMs != UINT64_MAX;
  e.probeMs = std::min(mark.probeSinceMs, asked ? mark.startMs : UINT64_MAX);
}

size_t ZemPrefixMemoSize() { return State().prefixes.size(); }
void ZemSetFrameClockForTests(uint64_t (*clock)()) { g_clock = clock; }
void ZemStartSentenceWork() {
  FrameState& s = State();
  s.clauseWork = 0;
  s.sentenceWork = 0;
  s.workLimit = kZemSentenceWorkBudget;
  s.clauseOpen = true;
}
void ZemStartClauseWork() {
  FrameState& s = State();
  s.clauseWork = 0;
  s.workLimit = kZemClauseWorkBudget;
  s.clauseOpen = true;
}
void ZemEndClauseWork() {
  State().clauseWork = 0;
  State().clauseOpen = false;
}
void ZemChargeClauseWork(uint64_t units) {
  FrameState& s = State();
  s.clauseWork += units;
  s.sentenceWork += units;
  if (s.clauseOpen) s.mostClauseWork = std::max(s.mostClauseWork, s.clauseWork);
}
uint64_t ZemSentenceWork() { return State().sentenceWork; }
bool ZemWorkBudgetSpent() {
  const FrameState& s = State();
  return s.clauseOpen && s.clauseWork > s.workLimit;
}
ZemClauseWorkScope::ZemClauseWorkScope()
    : open_(State().clauseOpen), work_(State().clauseWork), limit_(State().workLimit) {
  ZemStartClauseWork();
}
ZemClauseWorkScope::~ZemClauseWorkScope() {
  State().clauseOpen = open_;
  State().clauseWork = work_;
  State().workLimit = limit_;
}
uint64_t ZemClauseWork() { return State().clauseWork; }
bool ZemSpendClauseWork(uint64_t units) {
  FrameState& s = State();
  // Outside a sentence the work is counted (for the memo) but not bounded; a
  // spent budget stays spent: further asks cost nothing more.
  if (!s.clauseOpen || s.clauseWork <= s.workLimit) {
    s.clauseWork += units;
    s.sentenceWork += units;
  }
  if (!s.clauseOpen) return true;
  s.mostClauseWork = std::max(s.mostClauseWork, s.clauseWork);
  if (s.clauseWork <= s.workLimit) return true;
  ++s.nestingRefusals;
  return false;
}
uint64_t ZemMostClauseWork() { return State().mostClauseWork; }
size_t ZemDeepestFragmentNesting() { return State().deepestNesting; }
void ZemResetDeepestFragmentNesting() { State().deepestNesting = State().nesting; }
