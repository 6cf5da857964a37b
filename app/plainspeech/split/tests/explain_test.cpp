/*
 * Checks how a clause that was not understood is explained: the error code, and the text that is
 * named along with it. The fixture pins the clock, so that 明天 or 下周 has a fixed meaning, and
 * installs a step hook that puts a set of texts in place of the interpretation core, so that a
 * test decides which prefixes count as understood. The column tests at the end need neither and
 * call the detectors on plain text.
 */
#include "app/plainspeech/split/explain.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/split/missing.h"
#include "app/plainspeech/split/options.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

// The core understands exactly the texts of this set.
thread_local std::set<std::wstring>* t_understood = nullptr;
// The hook acts only at the core's "depth limit" step, and all other steps run as usual. There it
// settles the text outright: kFail for a text outside the set, one chip holding the text and
// kClaim for a text in it.
ZemStepAction UnderstoodOnly(ZemStage stage, const char* step, const std::wstring& text, const ZemSplitContext&,
                             ZemChipList& list) {
  if (stage != ZemStage::kCore || std::string(step) != "depth limit" || !t_understood) return ZemStepAction::kRun;
  if (!t_understood->count(text)) return ZemStepAction::kFail;
  list.push_back(ZemChip{1, text, -1, -1, -2});
  return ZemStepAction::kClaim;
}

class SplitExplain : public ZemPinnedClock {
 protected:
  void SetUp() override {
    ZemPinnedClock::SetUp();
    t_understood = &understood_;
    previous_ = ZemSetStepHookForTests(&UnderstoodOnly);
  }
  void TearDown() override {
    // The set dies with the fixture but the thread-local pointer and the hook do not, so both are
    // reset here.
    ZemSetStepHookForTests(previous_);
    t_understood = nullptr;
    ZemPinnedClock::TearDown();
  }
  std::wstring Explain(const std::wstring& clause, int32_t* code) {
    return ZemDescribeClauseError(clause, code, context_);
  }
  std::set<std::wstring> understood_;
  ZemStepHook previous_ = nullptr;
  ZemSplitContext context_;
};

TEST_F(SplitExplain, RulesInOrder) {
  struct Case {
    const wchar_t* clause;
    int32_t code;
    const wchar_t* text;
  };
  // A missing dimension or column is named by its label, not by the words typed: 1920x1080的视频
  // gives 分辨率. The other codes name the clause or a piece of it, as H属性 out of 只读的H属性文件.
  const Case cases[] = {
      {L"明天", kZemNlTimeInFuture, L"明天"},
      {L"明天的pdf", kZemNlTimeInFuture, L"明天的pdf"},  // a time before an extension
      {L"R属性", kZemNlNotUnderstood, L"R属性"},
      {L"只读的H属性文件", kZemNlNotUnderstood, L"H属性"},
      {L"用迅雷下载的视频", kZemNlMissingDimension, L"下载工具"},
      {L"chrome下载的", kZemNlMissingDimension, L"下载工具"},
      {L"播放时长大于10分钟", kZemNlMissingColumn, L"时长"},
      {L"1920x1080的视频", kZemNlMissingColumn, L"分辨率"},
      {L"3小时的", kZemNlMissingColumn, L"时长"},
      {L"3点到5点", kZemNlNotUnderstood, L"3点到5点"},
  };
  for (const Case& c : cases) {
    // Starts at a value that shows whether the call wrote the code.
    int32_t code = -1;
    EXPECT_EQ(U8(Explain(c.clause, &code)), U8(c.text)) << U8(c.clause);
    EXPECT_EQ(code, c.code) << U8(c.clause);
  }
  int32_t code = -1;
  Explain(L"AR属性", &code);
  EXPECT_EQ(code, kZemNlNotUnderstood);
  // A letter before R makes it part of another word, so R属性 must not be named out of AR属性. The
  // null pointer shows that the code is optional.
  EXPECT_NE(Explain(L"AR属性", nullptr), L"R属性");
  Explain(L"下载的视频", &code);
  EXPECT_NE(code, kZemNlMissingDimension);
  EXPECT_FALSE(ZemMentionsDownloadTool(L"下载的视频"));
  EXPECT_TRUE(ZemMentionsDownloadTool(L"迅雷下的"));
  EXPECT_TRUE(ZemMentionsDownloadTool(L"用 下载的"));
  EXPECT_FALSE(ZemMentionsDownloadTool(L"下"));
}

TEST_F(SplitExplain, LongestUnderstoodPrefix) {
  // With both texts understood, 报告文件夹 has two candidate prefixes. The longer, 报告文件, would leave 夹
  // and break the kind word 文件夹, so the shorter 报告 is taken and 文件夹 is named.
  understood_ = {L"报告", L"报告文件"};
  struct Case {
    const wchar_t* clause;
    const wchar_t* text;
  };
  const Case cases[] = {
      {L"报告xyz", L"xyz"},          // the normalised rest
      {L"报告 xyz ", L"xyz"},
      {L"报告文件夹", L"文件夹"},    // the kind word whole, not 夹
      {L"报告", L"报告"},            // understood whole: the clause
      {L"xyz", L"xyz"},              // nothing understood
      {L"报告\xD840\xDC00", L"\xD840\xDC00"},  // never a cut inside a pair
  };
  for (const Case& c : cases) {
    int32_t code = -1;
    EXPECT_EQ(Explain(c.clause, &code), c.text) << U8(c.clause);
    EXPECT_EQ(code, kZemNlNotUnderstood) << U8(c.clause);
  }
  // A prefix that is only kind words does not count.
  understood_ = {L"文件"};
  EXPECT_EQ(Explain(L"文件abc", nullptr), L"文件abc");
}

TEST_F(SplitExplain, FutureTime) {
  EXPECT_TRUE(ZemMentionsFutureTime(L"明天"));
  EXPECT_TRUE(ZemMentionsFutureTime(L"下周的docx"));
  EXPECT_FALSE(ZemMentionsFutureTime(L"昨天"));
  EXPECT_FALSE(ZemMentionsFutureTime(L"昨天的docx"));
  EXPECT_FALSE(ZemMentionsFutureTime(L""));
  EXPECT_FALSE(ZemMentionsFutureTime(L"pdf"));
  // Before tomorrow also covers the past, so this is not a future time.
  EXPECT_FALSE(ZemMentionsFutureTime(L"明天以前"));
}

TEST(SplitMissingColumn, ReportedColumns) {
  struct Case {
    const wchar_t* clause;
    const wchar_t* column;  // null: none
  };
  // Two numbers around an x are not enough for a resolution: 1920x1080 is one, 12x34 is not.
  const Case media[] = {
      {L"1920x1080的视频", L"分辨率"}, {L"12x34", nullptr},       {L"播放时长大于10分钟", L"时长"},
      {L"3小时", L"时长"},             {L"作者是张三的文档", L"作者"}, {L"带有关键词的文件", nullptr},
      {L"书名号", nullptr},            {L"密码", L"压缩包密码"},  {L"名字包含密码", nullptr},
      {L"720p", L"分辨率"},            {L"报告", nullptr},        {L"", nullptr},
  };
  for (const Case& c : media) {
    std::wstring column;
    const bool yes = ZemMentionsMediaColumn(c.clause, column);
    EXPECT_EQ(yes, c.column != nullptr) << U8(c.clause) << " -> " << U8(column);
    if (yes && c.column) EXPECT_EQ(U8(column), U8(c.column)) << U8(c.clause);
  }
  // Position matters as much as the word: 标题的 reports 标题 but 的标题 reports nothing, and MD5相同
  // reports MD5 but MD5文件 does not.
  const Case missing[] = {
      {L"作者是张三的文档", L"作者"}, {L"文件名包含作者", nullptr}, {L"4kb", nullptr},
      {L"4k", nullptr},              {L"带有关键词的文件", nullptr}, {L"1920x1080的视频", L"分辨率"},
      {L"的标题", nullptr},          {L"标题的", L"标题"},          {L"MD5相同", L"MD5"},       {L"MD5文件", nullptr},
      {L"页数超过10", L"页数"},
  };
  for (const Case& c : missing) {
    std::wstring column;
    const bool yes = ZemMentionsMissingColumn(c.clause, &column);
    EXPECT_EQ(yes, c.column != nullptr) << U8(c.clause) << " -> " << U8(column);
    if (yes && c.column) EXPECT_EQ(U8(column), U8(c.column)) << U8(c.clause);
  }
}

TEST(SplitMissingColumn, Detect) {
  // The words around a hit can take it back: 没有jpg但是有png counts until 的文件夹 follows it, and 期末的试卷
  // counts where 期末考试 does not.
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"前10页", true},           {L"前10个", false},          {L"R属性", true},
      {L"AR属性", false},          {L"3R属性", false},          {L"没有jpg但是有png", true},
      {L"没有jpg但是有png的文件夹", false}, {L"内容有合同但不包含草稿", true}, {L"以abc开头", true},
      {L"以abc开头的文件名", false}, {L"期末的试卷", true},        {L"期末考试", false},       {L"学期末", false},
      {L"", false},                {L"报告", false},
  };
  for (const auto& [clause, yes] : cases) EXPECT_EQ(ZemDetectMissingColumn(clause, false), yes) << U8(clause);
  // With a group chip the column words are not looked for.
  EXPECT_TRUE(ZemDetectMissingColumn(L"作者", false));
  EXPECT_FALSE(ZemDetectMissingColumn(L"作者", true));
}

}  // namespace
