#include "app/plainspeech/split/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/split/recognisers.h"
#include "app/plainspeech/tests/fixed_drives.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

// A chip as the failure text shows it: [dim: value, mode, target, statSort].
static void PrintTo(const ZemChip& c, std::ostream* os) {
  *os << "[" << c.dim << ": " << ZemWStringToUtf8(c.value) << ", " << c.mode << ", " << c.target << ", " << c.statSort
      << "]";
}

namespace {

class SplitDriver : public ZemPinnedClock {
 protected:
  void SetUp() override {
    ZemPinnedClock::SetUp();
    ZemClearFragmentMemo();
  }
  void TearDown() override {
    ZemClearFragmentMemo();
    ZemPinnedClock::TearDown();
  }
  bool Split(const std::wstring& sentence, const ZemSplitOptions& options = {true, false, false, nullptr}) {
    list_ = {ZemChip{20, L"stale", -1, -1, -2}};
    error_ = L"stale";
    code_ = -7;
    return ZemSplitSentence(sentence, list_, &error_, &code_, &categories_, nullptr, &options);
  }
  static ZemChip Group(const std::wstring& value) { return ZemChip{17, value, -1, -1, -2}; }
  std::vector<std::wstring> categories_;
  ZemChipList list_;
  std::wstring error_;
  int32_t code_ = 0;
};

TEST(SplitDriverWords, Tables) {
  EXPECT_TABLE(kZemRatingComparisonWords, 23);
  EXPECT_TABLE(kZemOccurrenceWords, 6);
}

TEST_F(SplitDriver, Sentences) {
  struct Case {
    const wchar_t* sentence;
    bool ok;
    ZemChipList chips;
    const wchar_t* error;
    int32_t code;
  };
  const Case cases[] = {
      {L"", false, {}, L"", 0},
      {L"不用排序", true, {}, L"", 0},
      {L"不用排序，马上", false, {}, L"不用排序，马上", 0},
      {L"按扩展名分组", true, {Group(L"扩展名")}, L"", 0},
      {L"每个文件夹多大", true, {Group(L"父文件夹")}, L"", 0},
      {L"出现3次以上的文件", true, {Group(L"重复,超过3份")}, L"", 0},
      {L"重复文件，前5组", true, {Group(L"重复,前5组")}, L"", 0},
      {L"前5组，重复文件", true, {Group(L"重复,前5组")}, L"", 0},  // the modifier stays pending
      {L"分组", true, {Group(L"修改日期=天")}, L"", 0},
      {L"按周，按修改日期分组", true, {Group(L"修改日期=周")}, L"", 0},
      {L"按年份，按月，按修改日期分组", false, {}, L"按年份,按月", 0},
      {L"按扩展名分组，按大小降序", true, {Group(L"扩展名,按总大小")}, L"", 0},
      {L"按扩展名分组，按名称降序", true, {Group(L"扩展名,按名称降序")}, L"", 0},
      {L"按扩展名分组，按类型分组", false, {Group(L"扩展名"), Group(L"类型")}, L"扩展名,类型", 0},
      {L"按扩展名分组，作者是张三", false, {Group(L"扩展名")}, L"作者", 3},
      {L"明天", false, {}, L"明天", 4},
      {L"2025年到2024年", false, {}, L"2025年到2024年", 0},
      {L"2024年到2025年", true, {{4, L"2024年到2025年", -1, -1, -2}}, L"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.sentence), c.ok) << U8(c.sentence);
    EXPECT_EQ(list_, c.chips) << U8(c.sentence);
    EXPECT_EQ(U8(error_), U8(c.error)) << U8(c.sentence);
    EXPECT_EQ(code_, c.code) << U8(c.sentence);
  }
  // Without a time field indexed, a bare 分组 groups by folder.
  EXPECT_TRUE(Split(L"分组", ZemSplitOptions{false, false, false, nullptr}));
  EXPECT_EQ(list_, (ZemChipList{Group(L"父文件夹")}));
}

TEST_F(SplitDriver, ASortCannotGiveTheGroupASecondOrder) {
  EXPECT_FALSE(Split(L"按扩展名分组，按大小降序，按名称降序"));
  // The group value, a comma and the sort chip's value; the chips gathered,
  // tail chips last.
  ASSERT_EQ(list_.size(), 2u);
  EXPECT_EQ(list_[0], Group(L"扩展名,按名称降序"));
  EXPECT_EQ(list_[1].dim, 10);
  EXPECT_EQ(U8(error_), U8(L"扩展名,按名称降序," + list_[1].value));
}

TEST_F(SplitDriver, PreparationAndLimits) {
  // The replacement pairs: 有且只有 reads 有正好, 也不是 cuts the clause.
  ASSERT_TRUE(Split(L"报告也不是合同"));
  ASSERT_EQ(list_.size(), 2u);
  EXPECT_EQ(list_[1], (ZemChip{1, L"^(?!(?:.*(?:合同)))", 1, -1, -2}));
  std::wstring sixteen, seventeen;
  for (int i = 0; i < 16; ++i) sixteen += (i ? L"，" : L"") + std::wstring(L"pdf");
  seventeen = sixteen + L"，pdf";
  EXPECT_TRUE(Split(sixteen));
  EXPECT_EQ(list_, (ZemChipList{{12, L"pdf", -1, -1, -2}}));
  EXPECT_FALSE(Split(seventeen));
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(error_, seventeen);
  // A null list answers false and touches nothing.
  std::wstring error = L"kept";
  int32_t code = 9;
  EXPECT_FALSE(ZemSplitSentence(L"报告", nullptr, &error, &code, categories_, nullptr, ZemSplitOptions{}));
  EXPECT_EQ(error, L"kept");
  EXPECT_EQ(code, 9);
}

TEST_F(SplitDriver, BracketedAlternatives) {
  ZemSplitOptions options{true, false, false, nullptr};
  ZemSplitContext context;
  context.options = &options;
  struct Case {
    const wchar_t* clause;
    bool ok;
    ZemChipList chips;
  };
  const Case cases[] = {
      {L"[合同|协议]扫描件", true, {{1, L"(?:合同|协议)", 1, -1, -2}, {12, L"扫描件", -1, -1, -2}}},
      {L"[pdf|doc]", true, {{12, L"pdf、doc", -1, -1, -2}}},
      {L"[pdf｜doc]", true, {{12, L"pdf、doc", -1, -1, -2}}},
      {L"[a|b][c|d]", false, {}},  // one list per clause
      {L"[a]", false, {}},
      {L"[a|]", false, {}},
      {L"[pdf|doc", false, {}},
      {L"[pdf|doc|xls|ppt|txt|md|csv|png|jpg]", false, {}},  // 9 items
      {L"[昨天|今天]", false, {}},  // time values are not joined
  };
  for (const Case& c : cases) {
    ZemChipList out = {{20, L"stale", -1, -1, -2}};
    EXPECT_EQ(ZemBracketAlternatives(c.clause, &out, context), c.ok) << U8(c.clause);
    if (c.ok) EXPECT_EQ(out, c.chips) << U8(c.clause);
  }
  EXPECT_FALSE(ZemBracketAlternatives(L"[pdf|doc]", nullptr, context));
}

int32_t g_probeAnswer = 1;
uint64_t g_frameNow = 1000;
// The drive is indexed; every other path answers g_probeAnswer (busy for all).
int32_t DriveAndPathProbe(const wchar_t* path) {
  return g_probeAnswer >= 0 && std::wstring(path) == L"D:\\" ? 1 : g_probeAnswer;
}
uint64_t FrameNow() { return g_frameNow; }

// The progress kept over a sentence's first clauses depends on the probe's
// answers as a fragment does: it ages from the oldest answer it holds, also
// one taken over from the progress of fewer clauses. Each case types its
// texts in order, the probe answering and the clocks moving on before each;
// the last answer is the one an empty memo gives.
TEST_F(SplitDriver, KeptProgressFollowsTheProbe) {
  const ZemSplitOptions options{true, false, false, &DriveAndPathProbe};
  const std::wstring a = L"D:\\没有\\报告", ab = a + L"，大于1MB", abc = ab + L"，pdf";
  struct Step {
    std::wstring text;
    int32_t answer;
    uint64_t laterMs;
  };
  struct Case {
    std::vector<Step> steps;
    bool lastOk;
  };
  const Case cases[] = {
      {{{ab, 1, 0}, {ab, 0, kZemProbeAnswerLifeMs}}, false},
      {{{a, 1, 0}, {ab, 1, kZemProbeAnswerLifeMs - 1}, {abc, 0, 1}}, false},
  };
  ZemFixedDrives drives;
  ZemSetDriveSourceForTests(&drives);
  ZemSetFrameClockForTests(&FrameNow);
  ZemSetPathCacheClockForTests(&FrameNow);
  for (const Case& c : cases) {
    ZemClearFragmentMemo();
    g_frameNow += kZemProbeAnswerLifeMs;  // the path cache keeps answers for as long
    bool ok = false;
    for (const Step& step : c.steps) {
      g_probeAnswer = step.answer;
      g_frameNow += step.laterMs;
      ok = Split(step.text, options);
    }
    const ZemChipList chips = list_;
    const std::wstring error = error_;
    const int32_t code = code_;
    ZemClearFragmentMemo();
    g_frameNow += kZemProbeAnswerLifeMs;
    const std::string last = U8(c.steps.back().text);
    EXPECT_EQ(Split(c.steps.back().text, options), ok) << last;
    EXPECT_EQ(ok, c.lastOk) << last;
    EXPECT_EQ(list_, chips) << last;
    EXPECT_EQ(error_, error) << last;
    EXPECT_EQ(code_, code) << last;
  }
  ZemSetPathCacheClockForTests(nullptr);
  ZemSetFrameClockForTests(nullptr);
  ZemSetDriveSourceForTests(nullptr);
}

TEST_F(SplitDriver, BadInputStaysBounded) {
  const std::wstring inputs[] = {
      std::wstring(100000, L'报'),
      std::wstring(L"报告\0合同", 5),
      L"\xD800报告\xDC00",
      [] {
        std::wstring s;
        for (int i = 0; i < 16; ++i) s += std::wstring(1000, L'档') + L"，";
        return s;
      }(),
  };
  for (const std::wstring& s : inputs) {
    Split(s);
    EXPECT_LE(list_.size(), kZemMaxChips);
    EXPECT_LE(ZemCentralRuns(), kZemCentralRunBudget + 1);
  }
  // A clause past the length bound is refused whole, without interpretation.
  const std::wstring long_clause(kZemMaxClauseLength + 1, L'档');
  EXPECT_FALSE(Split(long_clause));
  EXPECT_EQ(error_, long_clause);
  EXPECT_EQ(code_, 0);
}

// A sentence past the sentence bound is refused as not understood before it
// is cut (its cut and clauses would hold the caller); one at the bound is
// read. Runs of 还有 and 文件还有 cost the cut once per conjunction.
TEST_F(SplitDriver, SentenceLengthBound) {
  auto repeat = [](const wchar_t* piece, size_t length) {
    std::wstring s;
    while (s.size() < length) s += piece;
    return s;
  };
  for (const std::wstring& s : {repeat(L"还有", kZemMaxSentenceLength + 1), repeat(L"文件还有", 2000),
                                repeat(L"有文件夹还有", kZemMaxSentenceLength + 1) + L"的文件夹"}) {
    EXPECT_FALSE(Split(s)) << s.size();
    EXPECT_EQ(error_, s);
    EXPECT_EQ(code_, 0);
    EXPECT_TRUE(list_.empty());
  }
  const std::wstring atBound = L"pdf" + std::wstring(kZemMaxSentenceLength - 3, L' ');
  EXPECT_TRUE(Split(atBound));
  EXPECT_EQ(list_, (ZemChipList{{12, L"pdf", -1, -1, -2}}));
  // Within the bound the runs are cut as before: nothing but conjunctions
  // holds no clause, and 17 clauses or more are refused after the cut.
  EXPECT_FALSE(Split(repeat(L"还有", kZemMaxSentenceLength)));
  EXPECT_EQ(error_, L"");
  const std::wstring many = repeat(L"文件还有", kZemMaxSentenceLength);
  EXPECT_FALSE(Split(many));
  EXPECT_EQ(error_, many);
}

// Long clauses of many conditions each end within their work budget (their
// recognisers try every cut and interpret both sides again); a short
// sentence spends a small part of it.
TEST_F(SplitDriver, EachClauseEndsWithinItsWorkBudget) {
  const std::wstring longClause =
      L"昨天下载的的上周打开的的最近修改的文件的最近修改的文档的最近下载的安装包的去掉中文的排除大于1K的的mp3就不要了的隐藏的m";
  const struct {
    std::wstring sentence;
    uint64_t most;
  } cases[] = {
      {longClause + L"，" + longClause.substr(2) + L"，" + longClause.substr(4), kZemClauseWorkBudget + longClause.size()},
      {L"上周修改的大于10M的pdf", kZemClauseWorkBudget / 4},
  };
  for (const auto& c : cases) {
    uint64_t most = 0;
    std::thread([&] {
      ZemClearFragmentMemo();
      Split(c.sentence);
      most = ZemMostClauseWork();
    }).join();
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, c.most) << ZemWStringToUtf8(c.sentence);
  }
}

// What each clause of the edge test spends when its first step is asked:
// the sentence's budget less what was spent before, plus `over`; a negative
// `over` spends nothing. The step then claims the clause with a name chip.
struct EdgeSpend {
  const wchar_t* clause;
  int over;
};
thread_local std::vector<EdgeSpend> t_edgeSpends;

ZemStepAction SpendToTheEdge(ZemStage stage, const char*, const std::wstring& text, const ZemSplitContext&,
                             ZemChipList& list) {
  if (stage != ZemStage::kClause) return ZemStepAction::kRun;
  for (const EdgeSpend& e : t_edgeSpends) {
    if (text != e.clause) continue;
    if (e.over >= 0) ZemSpendClauseWork(kZemSentenceWorkBudget - ZemClauseWork() + uint64_t(e.over));
    list.push_back(ZemChip{1, text, -1, -1, -2});
    return ZemStepAction::kClaim;
  }
  return ZemStepAction::kRun;
}

// A clause that spends the sentence's budget to its last unit is read
// whole; the next clause is left as text only if it wants work, and a
// clause whose ask was refused is left as text though a step claims it.
// Cut before any condition, the sentence fails as cut, not as not
// understood: its text left is all of it. A clause read whose pending value
// (a group modifier) finds no group among the chips read is named with the
// rest, and the sentence is still cut, not unread; one that finds its group
// applies.
TEST_F(SplitDriver, AClauseIsLeftAsTextOnlyPastTheEdgeOfTheBudget) {
  const ZemChip a{1, L"甲甲", -1, -1, -2}, b{1, L"乙乙", -1, -1, -2};
  const struct {
    const wchar_t* sentence;
    int firstOver, secondOver;
    ZemChipList chips;
    const wchar_t* left;
  } cases[] = {
      {L"甲甲，乙乙", 0, -1, {a, b}, L""},              // on the edge; the next costs nothing
      {L"甲甲，乙乙", 0, 1, {a}, L"乙乙"},              // on the edge; the next is refused
      {L"甲甲，乙乙", 1, -1, {}, L"甲甲，乙乙"},        // one over: refused, though claimed; nothing read
      {L"甲甲，乙乙", -1, 0, {a, b}, L""},              // the last clause on the edge
      // the modifier's group is in a clause not read
      {L"甲甲，前5组，乙乙，按扩展名分组", -1, 1, {a}, L"前5组，乙乙，按扩展名分组"},
      // only pending state read, then cut
      {L"前5组，乙乙，按扩展名分组", -1, 1, {}, L"前5组，乙乙，按扩展名分组"},
      {L"前5组，按扩展名分组，乙乙", -1, 1, {Group(L"扩展名,前5组")}, L"乙乙"},
  };
  const ZemStepHook previous = ZemSetStepHookForTests(&SpendToTheEdge);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << ZemWStringToUtf8(c.sentence) << " " << c.firstOver << " " << c.secondOver);
    t_edgeSpends = {{L"甲甲", c.firstOver}, {L"乙乙", c.secondOver}};
    EXPECT_EQ(Split(c.sentence), !c.chips.empty());
    EXPECT_EQ(list_, c.chips);
    EXPECT_EQ(error_, c.left);
    EXPECT_EQ(code_, *c.left ? kZemNlSentenceCut : 0);
  }
  t_edgeSpends.clear();
  ZemSetStepHookForTests(previous);
  // A first clause too long for the budget, as typed.
  const std::wstring first =
      L"昨天下载的的上周打开的的最近修改的文件的最近修改的文档的最近下载的安装包的去掉中文的排除大于1K的的mp3就不要了的隐藏的m";
  std::thread([&] {
    ZemClearFragmentMemo();
    EXPECT_FALSE(Split(first + L"，pdf", {true, true, true, nullptr}));
    EXPECT_EQ(list_, ZemChipList{});
    EXPECT_EQ(error_, first + L"，pdf");
    EXPECT_EQ(code_, kZemNlSentenceCut);
  }).join();
}

// The top-level clauses share one work budget: a sentence of sixteen
// clauses that are each understood alone spends one budget in all (not one a
// clause). The clauses after it is spent are left as text: the split
// succeeds with the chips of the clauses read, and the error text names the
// rest with the code that says so. Typed clause by clause, the sentence
// comes to the same answer (a prefix from the memo brings its cost along).
// The clause in which the budget runs out is left as text too: the steps
// refused there did not look, so what claims it may be a misreading. Every
// rotation of the sentence is a row, so that cheap clauses and expensive
// ones each cross the budget; the chips must be exactly the union of what
// the clauses read give alone.
TEST_F(SplitDriver, TheClausesOfASentenceShareItsWorkBudget) {
  const std::vector<std::wstring> clauses = {
      L"大于5MB、大于等于10MB、小于等于10MB", L"2023-10-01到2023-10-31修改的pdf", L"2023-10-01到2023-10-31修改的文档",
      L"这个月一直没修改的文件", L"不是今天修改的文档", L"排除大于1K的", L"不是视频类别的", L"D盘里面合同",
      L"D盘里发票", L"不要微信", L"mp3就不要了", L"名字只能包含字母或数字", L"内容里提到张三或李四",
      L"文件名不带后缀", L"名字是纯数字", L"最近修改的文件"};
  auto join = [](const std::vector<std::wstring>& in, size_t from, size_t to, bool asTyped) {
    std::wstring s;
    for (size_t k = from; k < to; ++k) s += (k == from ? L"" : asTyped && k % 2 ? L"还有" : L"，") + in[k];
    return s;
  };
  const ZemSplitOptions options{true, true, true, nullptr};
  struct Answer {
    bool ok = false;
    ZemChipList chips;
    std::wstring error;
    int32_t code = 0;
    uint64_t work = 0;
  };
  std::vector<ZemChipList> alone(clauses.size());
  std::thread([&] {
    for (size_t k = 0; k < clauses.size(); ++k) {
      ZemClearFragmentMemo();
      EXPECT_TRUE(Split(clauses[k], options)) << ZemWStringToUtf8(clauses[k]);
      EXPECT_EQ(code_, 0) << ZemWStringToUtf8(clauses[k]);
      alone[k] = list_;
    }
  }).join();
  std::vector<size_t> crossing;  // the clause the budget ran out in, per row
  for (size_t turn = 0; turn < clauses.size(); ++turn) {
    std::vector<std::wstring> row;
    std::vector<size_t> index;
    for (size_t k = 0; k < clauses.size(); ++k) {
      index.push_back((k + turn) % clauses.size());
      row.push_back(clauses[index.back()]);
    }
    const std::wstring sentence = join(row, 0, row.size(), true);
    SCOPED_TRACE(ZemWStringToUtf8(sentence));
    Answer cold;
    std::thread([&] {
      ZemClearFragmentMemo();
      cold.ok = Split(sentence, options);
      cold = {cold.ok, list_, error_, code_, ZemSentenceWork()};
    }).join();
    EXPECT_TRUE(cold.ok) << ZemWStringToUtf8(cold.error);
    EXPECT_LE(cold.work, kZemSentenceWorkBudget + sentence.size()) << "more than the sentence's budget";
    ASSERT_EQ(cold.code, kZemNlSentenceCut) << "every clause was read";
    size_t read = 0;
    while (read < row.size() && join(row, read, row.size(), false) != cold.error) ++read;
    ASSERT_LT(read, row.size()) << "the text left is not the last clauses: " << ZemWStringToUtf8(cold.error);
    crossing.push_back(index[read]);
    ZemChipList expected;
    for (size_t k = 0; k < read; ++k)
      for (const ZemChip& c : alone[index[k]]) ZemChipAddUnique(expected, c);
    ZemMoveTailChipsLast(expected);
    EXPECT_EQ(cold.chips, expected) << "the budget ran out in " << ZemWStringToUtf8(row[read]) << ", after " << read
                                    << " clauses";
    if (turn != 0) continue;
    EXPECT_GE(read, 1u);
    // The chips are those of the clauses read.
    std::thread([&] {
      EXPECT_TRUE(Split(join(row, 0, read, true), options));
      EXPECT_EQ(list_, cold.chips);
    }).join();
    Answer typed;
    std::thread([&] {
      for (size_t n = 1; n <= row.size(); ++n) typed.ok = Split(join(row, 0, n, true), options);
      typed = {typed.ok, list_, error_, code_, ZemSentenceWork()};
    }).join();
    EXPECT_EQ(typed.ok, cold.ok);
    EXPECT_EQ(typed.chips, cold.chips);
    EXPECT_EQ(typed.error, cold.error);
    EXPECT_EQ(typed.code, cold.code);
  }
  // The rows cross the budget in more than one clause.
  std::sort(crossing.begin(), crossing.end());
  EXPECT_GT(std::unique(crossing.begin(), crossing.end()) - crossing.begin(), 1);
}

}  // namespace
