/*
 * Checks the helpers that cut the words around a wanted name: where it came from, question
 * openings, trailing fillers and leading verb phrases. The strip helpers edit the string they are
 * given, while ZemCleanNameText returns a new one and handles several of these layers in a single
 * call.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

struct InOut {
  const wchar_t* in;
  const wchar_t* out;
};

TEST(NameText, TablesAreComplete) {
  EXPECT_TABLE(kZemSourceWords, 34);
  EXPECT_TABLE(kZemInnerWords, 9);
  EXPECT_TABLE(kZemQuestionLeads, 8);
  EXPECT_TABLE(kZemTrailingFillerWords, 18);
  EXPECT_TABLE(kZemFormatWords, 2);
  EXPECT_TABLE(kZemNamePronouns, 4);
  EXPECT_TABLE(kZemQuantifiedTimeUnits, 16);
  EXPECT_TABLE(kZemNameDemonstratives, 7);
  // 清明 stands twice among the time words, nothing else.
  EXPECT_EQ(kZemSourceTimeWords.size(), 78u);
  EXPECT_EQ(ZemTestDuplicates(kZemSourceTimeWords), std::vector<std::wstring>{L"清明"});
}

class NameCleaning : public ZemPinnedClock {};

// A source word goes only with a fitting tail behind it, such as 里的 or 那儿, or 里 before a number or
// verb. Thus 微信合同 stays whole, since 微信 may be part of the name. Time words after the source, like
// 昨天, are kept.
TEST_F(NameCleaning, SourceWords) {
  struct Case {
    const wchar_t* in;
    bool removed;
    const wchar_t* out;
  } cases[] = {
      {L"微信里的合同", true, L"合同"},
      {L"微信里面的合同", true, L"合同"},
      {L"同事那儿昨天发的表格", true, L"昨天发的表格"},
      {L"微信", false, L"微信"},           // the whole text stays
      {L"微信合同", false, L"微信合同"},   // no tail after the source word
      {L"手机里3张照片", true, L"3张照片"},
      {L"邮箱里下载的附件", true, L"下载的附件"},
  };
  for (const Case& c : cases) {
    std::wstring t = c.in;
    EXPECT_EQ(ZemStripSourceWords(t), c.removed) << U8(c.in);
    EXPECT_EQ(t, c.out) << U8(c.in);
  }
  EXPECT_FALSE(ZemIsSourceWordTail(L""));
  EXPECT_TRUE(ZemIsSourceWordTail(L"中的"));
  // 廿 is a numeral for twenty; a number can follow a source word, as in 手机里3张照片.
  EXPECT_TRUE(ZemIsSourceWordTail(L"廿"));
}

TEST_F(NameCleaning, QuestionLeadsAndFillers) {
  // The lead is not cut blindly: pdf and 文件夹 may stand alone after it, but 有哪些合同 and a text with a
  // second lead stay whole.
  for (const InOut& c : std::initializer_list<InOut>{{L"都有哪些pdf", L"pdf"},
                                                     {L"有什么", L"有什么"},
                                                     {L"有哪些合同", L"有哪些合同"},
                                                     {L"都有啥 有哪些 pdf", L"都有啥 有哪些 pdf"},
                                                     {L"都有啥 文件夹", L"文件夹"}}) {
    std::wstring t = c.in;
    ZemStripQuestionLead(t);
    EXPECT_EQ(t, c.out) << U8(c.in);
  }
  // Fillers are cut repeatedly from the end: 报告就行吧啊 loses 啊, 吧 and 就行. A lone 吧 survives, but a
  // lone 的 leaves an empty string, which callers must expect.
  for (const InOut& c : std::initializer_list<InOut>{
           {L"吧", L"吧"}, {L"合同的吧", L"合同"}, {L"的", L""}, {L"报告就行吧啊", L"报告"}}) {
    std::wstring t = c.in;
    ZemStripTrailingFillers(t);
    EXPECT_EQ(t, c.out) << U8(c.in);
  }
  // Two verb phrases with 的 go in one call.
  std::wstring t = L"下载的修改的报告";
  EXPECT_TRUE(ZemStripLeadingVerbOf(t));
  EXPECT_EQ(t, L"报告");
  t = L"下载的";
  EXPECT_FALSE(ZemStripLeadingVerbOf(t));  // something must remain after the 的
}

// 格式 is dropped after 文件夹 but kept after mp4. 三个月 stays whole because its number belongs to a time
// span and is no count of files. 帮我找微信里的合同 needs two cuts, the request words first and then the
// source.
TEST_F(NameCleaning, CleanNameText) {
  for (const InOut& c : std::initializer_list<InOut>{{L"那些文件夹", L"文件夹"},
                                                     {L"它的文件名", L"文件名"},
                                                     {L"其他", L"其他"},
                                                     {L"：:合同", L"合同"},
                                                     {L"文件夹格式", L"文件夹"},
                                                     {L"mp4格式", L"mp4格式"},
                                                     {L"三个月", L"三个月"},
                                                     {L"帮我找微信里的合同", L"合同"},
                                                     {L"所有的pdf", L"pdf"}}) {
    const std::wstring in = c.in;
    EXPECT_EQ(ZemCleanNameText(in), c.out) << U8(c.in);
    // The argument itself must not change.
    EXPECT_EQ(in, c.in);
  }
}

}  // namespace
