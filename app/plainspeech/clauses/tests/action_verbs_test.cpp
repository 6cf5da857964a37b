/*
 * Checks how a verb decides which file time a phrase is about, from the verb table through the
 * picked row to the finished chip. Dimension 3 stands for creation time, 4 for modification time
 * and 5 for access time. Tests that read relative times such as 昨天 run on the pinned-clock
 * fixture. The last test is apart from this and covers when two extension values contradict each
 * other.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

TEST(ActionVerbs, TableIsComplete) {
  ASSERT_EQ(kZemActionVerbs.size(), 149u);
  std::map<int, int> perDim;
  std::vector<const wchar_t*> verbs;
  for (const ZemActionVerb& v : kZemActionVerbs) {
    ++perDim[v.dim];
    verbs.push_back(v.verb);
    const std::string column = v.column;
    // Any dimension other than 3 or 4 is held to AccessTime here; the counts below catch a stray
    // one, since 109 + 31 + 9 is the full 149.
    EXPECT_EQ(column, v.dim == 3 ? "CreateTime" : v.dim == 4 ? "ModTime" : "AccessTime") << U8(v.verb);
  }
  EXPECT_EQ(perDim[3], 109);
  EXPECT_EQ(perDim[4], 31);
  EXPECT_EQ(perDim[5], 9);
  // Only 截图 and 截屏 stand twice.
  EXPECT_EQ(ZemTestDuplicates(ZemWordList(verbs)), (std::vector<std::wstring>{L"截图", L"截屏"}));
  EXPECT_STREQ(kZemActionVerbFollowers, L"的了过完出进回上起来");
  EXPECT_STREQ(kZemCutBlockers, L"拦半阻堵");
}

// A negative index means that no verb was picked, so it is caught before the row is read.
const wchar_t* Picked(const std::wstring& t) {
  const int r = ZemPickActionVerb(t);
  return r < 0 ? L"" : kZemActionVerbs[r].verb;
}

TEST(ActionVerbs, VerbChoice) {
  EXPECT_STREQ(Picked(L"最近修改的文档"), L"修改");
  EXPECT_STREQ(Picked(L"昨天下载的"), L"下载");
  EXPECT_STREQ(Picked(L"上周打开的视频"), L"打开");
  EXPECT_STREQ(Picked(L"最近安装的程序"), L"安装");
  // The raw index goes straight into the table, so use only sentences that do pick a verb.
  EXPECT_EQ(kZemActionVerbs[ZemPickActionVerb(L"上周打开的视频")].dim, 5);
  EXPECT_EQ(kZemActionVerbs[ZemPickActionVerb(L"最近安装的程序")].dim, 3);
  EXPECT_STREQ(Picked(L"昨天下载安装的"), L"安装");  // equal length, earlier row
  EXPECT_STREQ(Picked(L"前天拍的照片"), L"拍");
  // A one-character verb depends on its neighbours: 卖 is not among kZemActionVerbFollowers, and in
  // the next row 拦 is one of kZemCutBlockers. 截的图 passes because 的 is a follower.
  EXPECT_STREQ(Picked(L"拍卖"), L"");
  EXPECT_STREQ(Picked(L"拦截的"), L"");
  EXPECT_STREQ(Picked(L"截的图"), L"截");
  EXPECT_STREQ(Picked(L"拍"), L"");  // a one-character verb at the end does not count
  EXPECT_STREQ(Picked(L"保存到本地的"), L"保存到本地");
}

class ActionTime : public ZemPinnedClock {};

// The value keeps the wording of the clause, except that 最新 is rewritten as 最近. Durations,
// repeated times such as 每周 and clauses joined by a plus sign of either width are refused.
TEST_F(ActionTime, Chips) {
  struct Case {
    const wchar_t* clause;
    bool ok;
    int dim;
    const wchar_t* value;
  } cases[] = {
      {L"最近修改的", true, 4, L"最近修改的"},
      {L"昨天下载的", true, 3, L"昨天下载的"},
      {L"上周打开的", true, 5, L"上周打开的"},
      {L"最近修改的文件", true, 4, L"最近修改的文件"},
      // The time reader takes no trailing noun but kind words: the time and
      // the noun are claimed together by the combination recognisers.
      {L"最近修改的文档", false, 0, L""},
      {L"昨天", true, 4, L"昨天"},  // no verb: modification time
      {L"最新下载的", true, 3, L"最近下载的"},
      {L"3分钟以上的视频", false, 0, L""},
      {L"每周下载的", false, 0, L""},
      {L"10MB", false, 0, L""},
      {L"昨天+下载的", false, 0, L""},
      {L"昨天＋下载的", false, 0, L""},
      {L"文件夹", false, 0, L""},
      {L"合同", false, 0, L""},
  };
  for (const Case& c : cases) {
    ZemChip chip;
    chip.target = 7;  // the caller's fields stay
    EXPECT_EQ(ZemActionTimeChip(c.clause, chip), c.ok) << U8(c.clause);
    if (!c.ok) {
      // A refused clause must leave the dimension at its default.
      EXPECT_EQ(chip.dim, 0) << U8(c.clause);
      continue;
    }
    EXPECT_EQ(chip.dim, c.dim) << U8(c.clause);
    EXPECT_EQ(chip.value, c.value) << U8(c.clause);
    EXPECT_EQ(chip.mode, -1);
    EXPECT_EQ(chip.target, 7);
  }
}

// Only the verb's dimension is checked; 明天 is not rejected for lying ahead.
TEST_F(ActionTime, FutureTimeIsAccepted) {
  ZemChip chip;
  EXPECT_TRUE(ZemActionTimeChip(L"明天下载的", chip));
  EXPECT_EQ(chip.dim, 3);
}

// The tail 安装包 itself contains the verb 安装 and still becomes a dimension 12 chip.
TEST_F(ActionTime, VerbExtensionTail) {
  ZemSplitContext top, nested;
  nested.depth = 1;
  ZemChip chip;
  ASSERT_TRUE(ZemVerbExtTail(L"最近下载的安装包", chip, top));
  EXPECT_EQ(chip.dim, 12);
  EXPECT_EQ(chip.value, L"安装包");
  EXPECT_EQ(chip.mode, -1);
  ZemChip none;
  // At depth 1 the phrase is refused without 的 and accepted with it.
  EXPECT_FALSE(ZemVerbExtTail(L"最近下载安装包", none, nested));
  EXPECT_EQ(none.dim, 0);
  EXPECT_TRUE(ZemVerbExtTail(L"最近下载的安装包", none, nested));
  ZemChip plain;
  EXPECT_FALSE(ZemVerbExtTail(L"最近下载的图片", plain, top));  // 图片 holds no verb
  EXPECT_FALSE(ZemVerbExtTail(L"包", plain, top));
}

// Only two different plain extensions conflict. A category that covers the other value, a negated
// value, a folder word or a mere difference in case does not.
TEST(ExtConflict, Sets) {
  EXPECT_TRUE(ZemExtChipsConflict(L"jpg", L"png"));
  EXPECT_FALSE(ZemExtChipsConflict(L"图片", L"png"));
  EXPECT_FALSE(ZemExtChipsConflict(L"jpg", L"不要jpg"));
  EXPECT_FALSE(ZemExtChipsConflict(L"JPG", L"jpg"));
  EXPECT_FALSE(ZemExtChipsConflict(L"文件夹", L"jpg"));
  EXPECT_FALSE(ZemExtChipsConflict(L"", L"jpg"));
  std::vector<std::wstring> set;
  ASSERT_TRUE(ZemExtValueSet(L"JPG PNG", set));
  EXPECT_EQ(set, (std::vector<std::wstring>{L"jpg", L"png"}));
  std::vector<std::wstring> none;
  EXPECT_FALSE(ZemExtValueSet(L"不要jpg", none));
  EXPECT_TRUE(none.empty());
}

}  // namespace
