/*
 * Tests the frame that turns a text fragment into chips by calling an installed interpreter and
 * remembering its answer in a memo. A scripted interpreter takes the real one's place and records
 * its calls, so a split that adds no call was answered from the memo. The clock and the path probe
 * are faked too, which lets entries expire without waiting. The interpreter, the clock and the
 * memo outlive a single test, so the fixture sets them up before each test that uses it and resets
 * them afterwards.
 */
#include "app/plainspeech/split/frame.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <tuple>
#include <vector>

#include "app/plainspeech/split/options.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

ZemChip Chip(int dim, const std::wstring& value) {
  ZemChip c;
  c.dim = dim;
  c.value = value;
  return c;
}

// A recording fake interpreter: each text gives the scripted chips and
// answer; texts beginning with "nest:" split their rest one level deeper,
// "probe:" asks the path probe for its rest.
struct Script {
  // The text and nesting depth of each call, in call order.
  std::vector<std::pair<std::wstring, int64_t>> calls;
  std::map<std::wstring, std::pair<bool, ZemChipList>> answers;
};
// Thread-local and used unchecked by the fake, so a second thread has to set its own script before
// it splits anything.
thread_local Script* g_script = nullptr;

bool FakeInterpret(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context) {
  g_script->calls.emplace_back(text, context.depth);
  // The rest goes back through the frame, and so through the memo, before any scripted answer is
  // looked up.
  if (ZemStartsWith(text, L"nest:")) return ZemSplitFragment(text.substr(5), list, ZemNestSplitContext(context));
  bool ok = true;
  // An answer of 0 or -1 makes the text fail, but its scripted chips are still added below. The
  // frame therefore sees a failure that carries chips.
  if (ZemStartsWith(text, L"probe:")) ok = ZemAskPathProbe(context, text.substr(6).c_str()) > 0;
  auto it = g_script->answers.find(text);
  if (it == g_script->answers.end()) return false;
  for (const ZemChip& c : it->second.second) ZemChipAddUnique(list, c);
  return ok && it->second.first;
}

uint64_t g_now = 0;
uint64_t FakeClock() { return g_now; }
int32_t g_probeAnswer = 1;
int g_probeCalls = 0;
int32_t FakeProbe(const wchar_t*) {
  ++g_probeCalls;
  return g_probeAnswer;
}

class SplitFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = ZemSetClauseInterpreter(&FakeInterpret);
    g_script = &script_;
    // An entry left by an earlier test would answer in place of the script and spoil the call
    // counts.
    ZemClearFragmentMemo();
    g_now = 100000;
    ZemSetFrameClockForTests(&FakeClock);
  }
  void TearDown() override {
    ZemSetClauseInterpreter(previous_);
    ZemSetFrameClockForTests(nullptr);
    ZemClearFragmentMemo();
    g_script = nullptr;
  }
  // Counts exact matches at any depth.
  size_t Calls(const std::wstring& text) const {
    size_t n = 0;
    for (const auto& c : script_.calls) n += c.first == text;
    return n;
  }
  Script script_;
  ZemClauseInterpreter previous_ = nullptr;
};

TEST(SplitQuestionTails, Strip) {
  EXPECT_TABLE(kZemQuestionTails, 29);
  // Tails are cut until none is left: 合同在哪里有没有 loses 有没有, then 在哪里, and ends as 合同. Spaces before
  // a tail go with it. A text that speaks of 名字 or 内容 keeps its tail.
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
    bool removed;
  } cases[] = {
      {L"这个文件还在吗", L"这个文件", true},
      {L"名字还在吗", L"名字还在吗", false},  // the text speaks of a name
      {L"合同的内容在哪里", L"合同的内容在哪里", false},
      {L"合同在哪里有没有", L"合同", true},  // repeated
      {L"合同 在哪儿", L"合同", true},
      {L"在哪里", L"在哪里", false},  // a tail must be shorter than the text
      {L"都有哪些", L"都", true},  // 有哪些 is shorter than the text
      {L" 有啥", L" 有啥", false},  // nothing would be left
      {L"报告都有什么", L"报告", true},  // 都有什么 stands before 有什么
      {L"照片在哪个文件夹", L"照片", true},
      {L"", L"", false},
  };
  for (const Case& c : cases) {
    std::wstring text = c.in;
    EXPECT_EQ(ZemStripTrailingQuestion(text), c.removed) << U8(c.in);
    EXPECT_EQ(U8(text), U8(c.out)) << U8(c.in);
  }
}

TEST(SplitFrameWords, ContainsLimitAndFileNameWords) {
  EXPECT_TABLE(kZemContainsWords, 35);
  EXPECT_TABLE(kZemFileNameWords, 25);
  // The limit is the index at which the earliest such word begins: 包含 follows three characters, so
  // the answer is 3.
  EXPECT_EQ(ZemContainsWordLimit(L"文件名包含报告"), 3u);
  EXPECT_EQ(ZemContainsWordLimit(L"名字里有a是b"), 3u);  // the smallest position, not the first word
  EXPECT_EQ(ZemContainsWordLimit(L"报告"), std::wstring::npos);
  EXPECT_EQ(ZemContainsWordLimit(L""), std::wstring::npos);
  struct Case {
    const wchar_t* text;
    bool only;
  } cases[] = {{L"文件名", true},  {L" 子目录名字 ", true}, {L"", true},          {L"   ", true},
               {L"字样", true},    {L"文件名报告", false},  {L"名字格式a", false}, {L"文件夹", false}};
  // Empty and blank texts count as well, since they hold nothing besides a file-name word.
  for (const Case& c : cases) EXPECT_EQ(ZemIsOnlyFileNameWord(c.text), c.only) << U8(c.text);
}

TEST(SplitFrameBits, MayCutAt) {
  const std::wstring s = std::wstring(L"a\xD840\xDC00") + L"b\xDC00\xD840";  // a, U+20000, b, two lone halves
  // Only position 2 is refused, because it falls between a high half and the low half that
  // completes it. The lone halves at 4 and 5 are in the wrong order to form a pair, so position 5
  // is allowed, and so is 7, which lies past the text's length of 6.
  const bool expect[] = {true, true, false, true, true, true, true, true};
  for (size_t pos = 0; pos < 8; ++pos) EXPECT_EQ(ZemMayCutAt(s, pos), expect[pos]) << pos;
  EXPECT_TRUE(ZemMayCutAt(std::wstring(), 0));
}

TEST(SplitFrameBits, OptionBits) {
  ZemSplitContext context;
  // No options at all gives 1, which differs from the 0 of options with everything off. The two
  // time flags below add up to 5, and setting a probe adds 8 to make 13.
  EXPECT_EQ(ZemSplitOptionBits(context), 1u);
  ZemSplitOptions options;
  context.options = &options;
  EXPECT_EQ(ZemSplitOptionBits(context), 0u);
  options.modificationTimesIndexed = options.accessTimesIndexed = true;
  EXPECT_EQ(ZemSplitOptionBits(context), 5u);
  options.probe = &FakeProbe;
  EXPECT_EQ(ZemSplitOptionBits(context), 13u);
  EXPECT_EQ(ZemAskPathProbe(ZemSplitContext{}, L"C:\\"), 0);  // look-ups off
}

TEST_F(SplitFrame, WithoutInterpreterNothingIsUnderstood) {
  ZemSetClauseInterpreter(nullptr);
  ZemChipList list;
  EXPECT_FALSE(ZemSplitFragment(L"报告", list, ZemSplitContext{}));
  EXPECT_TRUE(list.empty());
}

TEST_F(SplitFrame, MemoReplaysAndKeys) {
  script_.answers[L"报告"] = {true, {Chip(1, L"报告"), Chip(12, L"pdf")}};
  ZemSplitContext ctx;
  ZemChipList a, b;
  EXPECT_TRUE(ZemSplitFragment(L"报告", a, ctx));
  EXPECT_TRUE(ZemSplitFragment(L"报告", b, ctx));
  EXPECT_EQ(Calls(L"报告"), 1u);
  EXPECT_EQ(a, b);
  ASSERT_EQ(a.size(), 2u);

  // Another depth, fingerprint or option bits interprets again and replaces the entry.
  ZemSplitContext deeper = ZemNestSplitContext(ctx);
  ZemChipList c;
  EXPECT_TRUE(ZemSplitFragment(L"报告", c, deeper));
  EXPECT_EQ(Calls(L"报告"), 2u);
  EXPECT_TRUE(ZemSplitFragment(L"报告", c, deeper));
  EXPECT_EQ(Calls(L"报告"), 2u);
  // Going back to depth 0 costs a third call, because the depth 1 entry took the place of the
  // first one.
  EXPECT_TRUE(ZemSplitFragment(L"报告", c, ctx));
  EXPECT_EQ(Calls(L"报告"), 3u);
  ZemSplitContext other = ctx;
  other.fingerprint = 7;
  EXPECT_TRUE(ZemSplitFragment(L"报告", c, other));
  ZemSplitOptions options;
  other.options = &options;
  EXPECT_TRUE(ZemSplitFragment(L"报告", c, other));
  EXPECT_EQ(Calls(L"报告"), 5u);
  // The changed fingerprint and the changed options cost one call each, which makes five. One
  // entry is left because these values are compared on the entry for the text and do not open
  // entries of their own.
  EXPECT_EQ(ZemFragmentMemoSize(), 1u);
  EXPECT_EQ(c.size(), 2u);  // replays add through ZemChipAddUnique

  // The key is the text exactly as passed.
  EXPECT_FALSE(ZemSplitFragment(L"报告 ", c, ctx));
  EXPECT_EQ(ZemFragmentMemoSize(), 2u);
}

TEST_F(SplitFrame, FailuresAreMemoisedWithTheirChips) {
  script_.answers[L"坏"] = {false, {Chip(1, L"半")}};
  ZemChipList a, b;
  EXPECT_FALSE(ZemSplitFragment(L"坏", a, ZemSplitContext{}));
  EXPECT_FALSE(ZemSplitFragment(L"坏", b, ZemSplitContext{}));
  EXPECT_EQ(Calls(L"坏"), 1u);
  EXPECT_EQ(a.size(), 1u);
  // The replayed failure has to hand over the same partial chips, or a caller's result would
  // depend on what the memo happens to hold.
  EXPECT_EQ(a, b);
}

TEST_F(SplitFrame, ChipsDoNotDependOnTheCallersList) {
  const ZemChipList gives = {Chip(1, L"合同"), Chip(11, L"D:\\资料")};
  script_.answers[L"D盘的合同"] = {true, gives};
  // The caller already holds the folder chip, so only 合同 is appended to this list. The memo must
  // still keep both chips: had it kept only what was appended, the replay into the empty list
  // would lack the folder.
  ZemChipList holding = {Chip(11, L"D:\\资料")};
  EXPECT_TRUE(ZemSplitFragment(L"D盘的合同", holding, ZemSplitContext{}));
  EXPECT_EQ(holding, (ZemChipList{Chip(11, L"D:\\资料"), Chip(1, L"合同")}));
  ZemChipList empty;
  EXPECT_TRUE(ZemSplitFragment(L"D盘的合同", empty, ZemSplitContext{}));  // replayed
  EXPECT_EQ(empty, gives);
  ZemClearFragmentMemo();
  ZemChipList fresh;
  EXPECT_TRUE(ZemSplitFragment(L"D盘的合同", fresh, ZemSplitContext{}));
  EXPECT_EQ(fresh, gives);
}

TEST_F(SplitFrame, MemoBound) {
  ZemSplitContext ctx;
  ZemChipList list;
  script_.answers[L"x0"] = {true, {Chip(1, L"x0")}};
  // The loop stores one entry more than the bound, because the size is checked when a split begins
  // and not when an entry is stored. The next split finds the memo too large and empties it, so x0
  // is interpreted a second time and then stands alone.
  for (size_t i = 0; i <= kZemFragmentMemoBound; ++i) ZemSplitFragment(L"x" + std::to_wstring(i), list, ctx);
  EXPECT_EQ(ZemFragmentMemoSize(), kZemFragmentMemoBound + 1);
  EXPECT_EQ(Calls(L"x0"), 1u);
  ZemChipList again;
  EXPECT_TRUE(ZemSplitFragment(L"x0", again, ctx));  // cleared before the lookup
  EXPECT_EQ(Calls(L"x0"), 2u);
  EXPECT_EQ(ZemFragmentMemoSize(), 1u);
  EXPECT_EQ(again.size(), 1u);
}

TEST_F(SplitFrame, NestedSplitThatClearsTheMemo) {
  // The nested fragment finds the memo over its bound and clears it while
  // the outer call is interpreting; the outer entry is still stored.
  script_.answers[L"内"] = {true, {Chip(1, L"内")}};
  ZemChipList list;
  for (size_t i = 0; i <= kZemFragmentMemoBound; ++i) ZemSplitFragment(L"y" + std::to_wstring(i), list, ZemSplitContext{});
  ZemChipList out;
  EXPECT_TRUE(ZemSplitFragment(L"nest:内", out, ZemSplitContext{}));
  EXPECT_EQ(out, (ZemChipList{Chip(1, L"内")}));
  // The two entries are the inner text at depth 1 and the outer text at depth 0.
  EXPECT_EQ(ZemFragmentMemoSize(), 2u);
  ASSERT_EQ(script_.calls.back(), std::make_pair(std::wstring(L"内"), int64_t(1)));
}

TEST_F(SplitFrame, ProbeAnswersAge) {
  ZemSplitOptions options;
  options.probe = &FakeProbe;
  ZemSplitContext ctx;
  ctx.options = &options;
  script_.answers[L"probe:D:\\资料"] = {true, {Chip(11, L"D:\\资料")}};
  script_.answers[L"报告"] = {true, {Chip(1, L"报告")}};
  ZemChipList list;
  g_probeAnswer = 1;
  EXPECT_TRUE(ZemSplitFragment(L"probe:D:\\资料", list, ctx));
  // One millisecond short of its life the answer still holds. The replay does not renew it, so a
  // single millisecond more makes it expire.
  g_now += kZemProbeAnswerLifeMs - 1;
  EXPECT_TRUE(ZemSplitFragment(L"probe:D:\\资料", list, ctx));
  EXPECT_EQ(Calls(L"probe:D:\\资料"), 1u);
  g_now += 1;  // the probe's answer has expired
  EXPECT_TRUE(ZemSplitFragment(L"probe:D:\\资料", list, ctx));
  EXPECT_EQ(Calls(L"probe:D:\\资料"), 2u);

  // An entry that never asked the probe does not age.
  EXPECT_TRUE(ZemSplitFragment(L"报告", list, ctx));
  g_now += 10 * kZemProbeAnswerLifeMs;
  EXPECT_TRUE(ZemSplitFragment(L"报告", list, ctx));
  EXPECT_EQ(Calls(L"报告"), 1u);

  // Engine busy: nothing is stored, and a stale entry goes.
  g_probeAnswer = -1;
  ZemChipList busy;
  EXPECT_FALSE(ZemSplitFragment(L"probe:D:\\资料", busy, ctx));
  EXPECT_FALSE(ZemSplitFragment(L"probe:D:\\资料", busy, ctx));
  // The clock has passed the entry's life, so the first busy call interprets again, and as nothing
  // was stored the second one does too, taking the count from 2 to 4. The answer after that is the
  // fifth call.
  EXPECT_EQ(Calls(L"probe:D:\\资料"), 4u);
  g_probeAnswer = 1;
  EXPECT_TRUE(ZemSplitFragment(L"probe:D:\\资料", busy, ctx));
  EXPECT_EQ(Calls(L"probe:D:\\资料"), 5u);

  // A fragment whose nested rest asked the probe ages too, even when the
  // rest was answered from the memo.
  script_.answers[L"nest:probe:D:\\资料"] = {true, {}};
  ZemSplitContext deeper = ZemNestSplitContext(ctx);
  // The nested rest is looked up at depth 1, and an entry made at depth 0 would not match it, so
  // the entry is stored at that depth first.
  EXPECT_TRUE(ZemSplitFragment(L"probe:D:\\资料", list, deeper));  // stored at depth 1
  const size_t asked = Calls(L"probe:D:\\资料");
  EXPECT_TRUE(ZemSplitFragment(L"nest:probe:D:\\资料", list, ctx));
  EXPECT_EQ(Calls(L"probe:D:\\资料"), asked);  // the rest came from the memo
  g_now += kZemProbeAnswerLifeMs;
  EXPECT_TRUE(ZemSplitFragment(L"nest:probe:D:\\资料", list, ctx));
  EXPECT_EQ(Calls(L"nest:probe:D:\\资料"), 2u);
}

TEST_F(SplitFrame, EachThreadHasItsOwnMemo) {
  script_.answers[L"报告"] = {true, {Chip(1, L"报告")}};
  ZemChipList here;
  ASSERT_TRUE(ZemSplitFragment(L"报告", here, ZemSplitContext{}));
  // The other thread works on its own copy with the calls emptied, so its count starts at zero and
  // the two threads share no script.
  Script theirs = script_;
  theirs.calls.clear();
  ZemChipList there;
  bool ok = false;
  size_t sizeThere = 0;
  std::thread t([&] {
    g_script = &theirs;
    ok = ZemSplitFragment(L"报告", there, ZemSplitContext{}) && ZemSplitFragment(L"报告", there, ZemSplitContext{});
    sizeThere = ZemFragmentMemoSize();
    // Clearing here must not reach the main thread's entry, which the last check of the test
    // confirms.
    ZemClearFragmentMemo();
  });
  // The thread writes its results through references, so they may be read only after the join.
  t.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(there, here);
  EXPECT_EQ(theirs.calls.size(), 1u);  // interpreted once on its own thread
  EXPECT_EQ(sizeThere, 1u);
  EXPECT_EQ(ZemFragmentMemoSize(), 1u);  // this thread's memo untouched
}

TEST_F(SplitFrame, BadInput) {
  ZemChipList list;
  std::wstring odd = L"\xD800\x0001";
  // Appended separately, because a string built from a literal ends at the first null character.
  odd.push_back(L'\0');
  for (const std::wstring& s : {std::wstring(), std::wstring(L"   "), std::wstring(10000, L'字'), odd}) {
    EXPECT_FALSE(ZemSplitFragment(s, list, ZemSplitContext{}));
    // The strip edits its argument in place, so it works on a copy. Its answer is not checked; the
    // call only has to get through such texts.
    std::wstring t = s;
    ZemStripTrailingQuestion(t);
  }
  EXPECT_TRUE(list.empty());
}

}  // namespace
