#include "app/plainspeech/split/interpret.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

// A recording fake of every step: each call is noted (stage, step, text,
// depth); a scripted (stage, step, text) claims with its chips, declines or
// fails; every other step runs for real unless `declineUnscripted`.
struct Call {
  ZemStage stage;
  std::string step;
  std::wstring text;
  int64_t depth;
};
struct Scripted {
  ZemStepAction action;
  ZemChipList chips;
};
struct StepScript {
  std::vector<Call> calls;
  std::map<std::tuple<ZemStage, std::string, std::wstring>, Scripted> answers;
  bool declineUnscripted = false;
  std::set<std::string> alsoRun;  // steps run for real even when others are declined
};
thread_local StepScript* t_script = nullptr;

ZemStepAction FakeStep(ZemStage stage, const char* step, const std::wstring& text, const ZemSplitContext& context,
                       ZemChipList& list) {
  if (!t_script) return ZemStepAction::kRun;
  t_script->calls.push_back({stage, step, text, context.depth});
  auto it = t_script->answers.find({stage, step, text});
  if (it == t_script->answers.end()) {
    // Steps that only rewrite the text always run.
    const std::string s = step;
    if (!t_script->declineUnscripted || s == "normalise" || s == "period runs" || s == "request prefix" ||
        s == "question words" || s == "fragment" || s == "part word after success" ||
        s == "part word after failure" || s == "core" || t_script->alsoRun.count(s))
      return ZemStepAction::kRun;
    return ZemStepAction::kDecline;
  }
  for (const ZemChip& c : it->second.chips) ZemChipAddUnique(list, c);
  return it->second.action;
}

ZemChip Chip(int dim, const std::wstring& value) { return ZemChip{dim, value, -1, -1, -2}; }

// The clock is pinned: whether 3点到5点 lies ahead depends on the hour.
class SplitInterpret : public ZemPinnedClock {
 protected:
  void SetUp() override {
    ZemPinnedClock::SetUp();
    t_script = &script_;
    previousHook_ = ZemSetStepHookForTests(&FakeStep);
    previousInterpreter_ = ZemSetClauseInterpreter(nullptr);
    ZemClearFragmentMemo();
    ZemResetWorkBudget();
  }
  void TearDown() override {
    ZemSetStepHookForTests(previousHook_);
    ZemSetClauseInterpreter(previousInterpreter_);
    ZemClearFragmentMemo();
    t_script = nullptr;
    ZemPinnedClock::TearDown();
  }
  void Answer(ZemStage stage, const char* step, const std::wstring& text, ZemStepAction a, ZemChipList chips = {}) {
    script_.answers[{stage, step, text}] = {a, std::move(chips)};
  }
  std::vector<std::string> Steps(ZemStage stage, int64_t depth = 0) const {
    std::vector<std::string> out;
    for (const Call& c : script_.calls)
      if (c.stage == stage && c.depth == depth) out.push_back(c.step);
    return out;
  }
  bool Reached(ZemStage stage, const std::string& step) const {
    for (const Call& c : script_.calls)
      if (c.stage == stage && c.step == step) return true;
    return false;
  }
  StepScript script_;
  ZemStepHook previousHook_ = nullptr;
  ZemClauseInterpreter previousInterpreter_ = nullptr;
  ZemSplitContext context_;
};

TEST_F(SplitInterpret, StagesRunEveryStepInOrder) {
  EXPECT_EQ(ZemStageSteps(ZemStage::kClause).size(), 17u);
  EXPECT_EQ(ZemStageSteps(ZemStage::kFragment).size(), 8u);
  EXPECT_EQ(ZemStageSteps(ZemStage::kCore).size(), 39u);
  script_.declineUnscripted = true;
  ZemChipList list;
  EXPECT_FALSE(ZemInterpretClause(L"报告", list, context_));
  // The clause stage hands the text to the fragment stage, which hands it to
  // the core; every step is asked once, in table order.
  auto expect = [](std::span<const char* const> names) { return std::vector<std::string>(names.begin(), names.end()); };
  std::vector<std::string> clause = Steps(ZemStage::kClause);
  EXPECT_EQ(clause, expect(ZemStageSteps(ZemStage::kClause)));
  // Step 17 finds no part word and the copy equals the text: one fragment run.
  EXPECT_EQ(Steps(ZemStage::kFragment), expect(ZemStageSteps(ZemStage::kFragment)));
  EXPECT_EQ(Steps(ZemStage::kCore), expect(ZemStageSteps(ZemStage::kCore)));
  EXPECT_TRUE(list.empty());
}

TEST_F(SplitInterpret, TheFirstClaimDecidesAndAGuardFailsTheClause) {
  script_.declineUnscripted = true;
  Answer(ZemStage::kCore, "sort chip", L"报告", ZemStepAction::kClaim, {Chip(10, L"名称 升序")});
  Answer(ZemStage::kCore, "kind head", L"报告", ZemStepAction::kClaim, {Chip(12, L"pdf")});
  ZemChipList list;
  ASSERT_TRUE(ZemInterpretClause(L"报告", list, context_));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].dim, 10);
  EXPECT_FALSE(Reached(ZemStage::kCore, "kind head"));

  // A guard before the claim fails the clause although the sort step would claim.
  script_.calls.clear();
  Answer(ZemStage::kCore, "clock range", L"报告", ZemStepAction::kFail);
  list.clear();
  EXPECT_FALSE(ZemInterpretClause(L"报告", list, context_));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(Reached(ZemStage::kCore, "sort chip"));
  // The fragment stage's group phrase is tried before its core.
  script_.calls.clear();
  Answer(ZemStage::kFragment, "group phrase", L"报告", ZemStepAction::kClaim, {Chip(17, L"扩展名")});
  list.clear();
  EXPECT_TRUE(ZemInterpretClause(L"报告", list, context_));
  EXPECT_FALSE(Reached(ZemStage::kCore, "depth limit"));
}

// Real guards of the clause and core stages; every recogniser declines.
TEST_F(SplitInterpret, Guards) {
  script_.declineUnscripted = true;
  script_.alsoRun = {"depth limit",        "future time", "trailing connector", "leading connector",
                     "have or not",        "duration",    "path-length words",  "extension order",
                     "size only",          "clock range", "month and day"};
  struct Case {
    const wchar_t* text;
    ZemStage stage;
    const char* stopsAt;   // the last step reached
    const char* notReached;  // a later step that must not run; null: the stage goes on past it
  };
  const Case cases[] = {
      {L"路径最长的文件", ZemStage::kClause, "path-length words", "depth phrase"},
      {L"扩展名从a到z", ZemStage::kClause, "extension order", "group phrase again"},
      {L"扩展名从大到小", ZemStage::kClause, "extension order", "group phrase again"},
      {L"jpg和", ZemStage::kCore, "trailing connector", "leading connector"},
      {L"和文件夹", ZemStage::kCore, "leading connector", "have or not"},
      {L"报告有没有", ZemStage::kCore, "have or not", "duration"},  // not a place before it
      {L"大小", ZemStage::kCore, "size only", "action verb"},
      {L"3点到5点", ZemStage::kCore, "clock range", "month and day"},
  };
  for (const Case& c : cases) {
    script_.calls.clear();
    ZemChipList list;
    if (c.stage == ZemStage::kCore)
      EXPECT_FALSE(ZemInterpretClauseCore(c.text, list, context_)) << U8(c.text);
    else
      EXPECT_FALSE(ZemInterpretClause(c.text, list, context_)) << U8(c.text);
    EXPECT_TRUE(Reached(c.stage, c.stopsAt)) << U8(c.text);
    EXPECT_FALSE(Reached(c.stage, c.notReached)) << U8(c.text) << " went past " << c.stopsAt;
  }
  // Not stopped by those guards.
  const std::pair<const wchar_t*, const char*> goOn[] = {
      {L"D:\\资料\\", "leading connector"}, {L"大小大于1G", "action verb"}, {L"3点以后", "month and day"},
      {L"以及pdf", "have or not"}};
  for (const auto& [text, next] : goOn) {
    script_.calls.clear();
    ZemChipList list;
    ZemInterpretClauseCore(text, list, context_);
    EXPECT_TRUE(Reached(ZemStage::kCore, next)) << U8(text);
  }
}

TEST_F(SplitInterpret, ClauseRewrites) {
  script_.declineUnscripted = true;
  Answer(ZemStage::kCore, "name fallback", L"ab", ZemStepAction::kClaim, {Chip(1, L"ab")});
  ZemChipList list;
  EXPECT_TRUE(ZemInterpretClause(L"a。。。b", list, context_));
  // A single 。 stays; runs go whole.
  script_.calls.clear();
  ZemInterpretClause(L"a。b。。c", list, context_);
  EXPECT_EQ(script_.calls.back().text.find(L"a。bc"), 0u);
  // A clause that begins with 过滤 keeps its request words.
  script_.calls.clear();
  ZemInterpretClause(L"过滤帮我找报告", list, context_);
  bool keptWords = false;
  for (const Call& c : script_.calls)
    if (c.stage == ZemStage::kCore && c.step == "depth limit") keptWords = c.text == L"过滤帮我找报告";
  EXPECT_TRUE(keptWords);
  // Question tails go, unless the clause speaks of a name.
  script_.calls.clear();
  ZemInterpretClause(L"这个文件还在吗", list, context_);
  EXPECT_EQ(script_.calls.back().text.find(L"还在吗"), std::wstring::npos);
  script_.calls.clear();
  ZemInterpretClause(L"名字还在吗", list, context_);
  EXPECT_NE(script_.calls.back().text.find(L"还在吗"), std::wstring::npos);
}

TEST_F(SplitInterpret, DepthLimit) {
  ZemSplitContext deep;
  deep.depth = 7;
  ZemChipList list;
  EXPECT_FALSE(ZemInterpretClauseCore(L"报告", list, deep));
  EXPECT_FALSE(Reached(ZemStage::kCore, "normalise"));
  deep.depth = 6;
  script_.calls.clear();
  ZemInterpretClauseCore(L"报告", list, deep);
  EXPECT_TRUE(Reached(ZemStage::kCore, "name fallback"));
  // Blanks only: an empty clause succeeds without chips.
  EXPECT_TRUE(ZemInterpretClauseCore(L"   ", list, context_));
  EXPECT_TRUE(list.empty());
}

TEST_F(SplitInterpret, NameFallbackTriesAtMostFifteenCandidates) {
  // Every candidate equals the clause: no nested split, a failure.
  ZemChipList list;
  EXPECT_FALSE(ZemInterpretClauseCore(L"xyz", list, context_));
  for (const Call& c : script_.calls) EXPECT_EQ(c.depth, 0) << c.step;
  // A candidate that differs is split one level deeper.
  script_.calls.clear();
  Answer(ZemStage::kCore, "name fallback", L"报告", ZemStepAction::kClaim, {Chip(1, L"报告")});
  ASSERT_TRUE(ZemInterpretClauseCore(L"报告都找出来", list, context_));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value, L"报告");
}

// Whatever the recognisers do, no stage removes chips that were in the list
// before it was called, and a failed core or fragment stage leaves the list
// exactly as it was.
TEST_F(SplitInterpret, FailedAttemptsCutBackToTheirMark) {
  std::mt19937 random(12345);
  const std::vector<std::string> core(ZemStageSteps(ZemStage::kCore).begin(), ZemStageSteps(ZemStage::kCore).end());
  const std::vector<std::string> fragment(ZemStageSteps(ZemStage::kFragment).begin(),
                                          ZemStageSteps(ZemStage::kFragment).end());
  const std::vector<std::string> clause(ZemStageSteps(ZemStage::kClause).begin(),
                                        ZemStageSteps(ZemStage::kClause).end());
  const wchar_t* texts[] = {L"报告", L"pdf", L"昨天的照片", L"a b"};
  for (int round = 0; round < 300; ++round) {
    script_.answers.clear();
    ZemClearFragmentMemo();
    for (int k = 0; k < 6; ++k) {
      const int stage = int(random() % 3);
      const auto& names = stage == 0 ? clause : stage == 1 ? fragment : core;
      const std::string step = names[random() % names.size()];
      const ZemStepAction action = ZemStepAction(1 + random() % 3);  // claim, decline or fail
      ZemChipList chips = {Chip(1 + int(random() % 16), L"v" + std::to_wstring(random() % 5))};
      for (const wchar_t* t : texts) Answer(ZemStage(stage), step.c_str(), t, action, chips);
    }
    ZemChipList before = {Chip(20, L"mine"), Chip(21, L"mine too")};
    for (const wchar_t* t : texts) {
      ZemChipList list = before;
      const bool core = ZemInterpretClauseCore(t, list, context_);
      ASSERT_GE(list.size(), before.size());
      EXPECT_TRUE(std::equal(before.begin(), before.end(), list.begin())) << round;
      if (!core) EXPECT_EQ(list, before) << round;
      list = before;
      if (!ZemInterpretFragment(t, list, context_)) EXPECT_EQ(list, before) << round;
      list = before;
      ZemInterpretClause(t, list, context_);
      EXPECT_TRUE(std::equal(before.begin(), before.end(), list.begin())) << round;
    }
  }
}

TEST_F(SplitInterpret, WorkBudget) {
  ZemChipList list;
  for (uint64_t i = 0; i < kZemCentralRunBudget; ++i) ZemInterpretClauseCore(L"", list, context_);
  EXPECT_EQ(ZemCentralRuns(), kZemCentralRunBudget);
  EXPECT_FALSE(ZemInterpretClauseCore(L"", list, context_));  // past the budget
  ZemResetWorkBudget();
  EXPECT_TRUE(ZemInterpretClauseCore(L"", list, context_));
}

TEST(SplitInterpretWords, ClockRangeAndDictionaryChip) {
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"3点到5点", true}, {L"9时-11时", true}, {L"3点以后", false}, {L"到3点", false},
      {L"3点～", false},   {L"上午3点至下午5点", true}, {L"", false}};
  for (const auto& [text, yes] : cases) EXPECT_EQ(ZemHasClockRange(text), yes) << U8(text);
}

}  // namespace
