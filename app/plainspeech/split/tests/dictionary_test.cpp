#include <gtest/gtest.h>

#include "app/config/sentence_data.h"
#include "app/plainspeech/split/driver.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/text.h"

namespace {

std::string U8(const std::wstring& s) { return ZemWStringToUtf8(s); }

ZemTriggerEntry WeChat() {
  ZemTriggerEntry e;
  e.name = L"微信";
  e.triggers = {L"微信", L"weixin"};
  e.categories = {L"聊天记录"};
  e.regex = L"(?:WeChat)";
  e.dimension = 1;
  e.matchMode = 1;
  e.matchTarget = 2;
  return e;
}

class SplitDictionary : public ZemPinnedClock {
 protected:
  void SetUp() override {
    ZemPinnedClock::SetUp();
    ZemClearFragmentMemo();
    dict_ = {WeChat()};
    context_.dictionary = &dict_;
    context_.options = &options_;
  }
  void TearDown() override {
    ZemClearFragmentMemo();
    ZemPinnedClock::TearDown();
  }
  std::vector<ZemTriggerEntry> dict_;
  std::vector<std::wstring> categories_;
  ZemSplitOptions options_{true, false, false, nullptr};
  ZemSplitContext context_;
};

TEST(SplitDictionaryWords, Tables) {
  EXPECT_TABLE(kZemProgramWords, 5);
  EXPECT_TABLE(kZemDictionaryExclusionVerbs, 24);
  EXPECT_TABLE(kZemDictionaryNegationWords, 7);
  EXPECT_TABLE(kZemUnwantedWords, 23);
  const std::tuple<const wchar_t*, const wchar_t*, bool> wild[] = {
      {L"abc", L"a*", true}, {L"abc", L"*", true}, {L"ABC", L"a?c", true}, {L"abc", L"a*d", false},
      {L"", L"**", true},    {L"ab", L"abc", false}, {L"aXbXc", L"a*c", true},
  };
  for (const auto& [text, pattern, yes] : wild) EXPECT_EQ(ZemTriggerWildcardMatch(text, pattern), yes) << U8(text);
}

TEST_F(SplitDictionary, Matching) {
  const ZemTriggerEntry e = WeChat();
  for (const wchar_t* yes : {L"微信", L"WEIXIN", L"微信软件", L"微信的聊天记录"})
    EXPECT_TRUE(ZemTriggerMatches(yes, L"微信", e) || ZemTriggerMatches(yes, L"weixin", e)) << U8(yes);
  EXPECT_FALSE(ZemTriggerMatches(L"微信聊天记录的", L"微信", e));
  // A '*' trigger scores 0: a literal character wins; at equal scores the
  // entry loaded first.
  std::vector<ZemTriggerEntry> d(3);
  d[0].triggers = {L"*"};
  d[0].regex = L"star";
  d[1].triggers = {L"a*"};
  d[1].regex = L"first";
  d[2].triggers = {L"a?"};
  d[2].regex = L"second";
  const ZemTriggerEntry* best = ZemFindDictionaryEntry(L"ab", &d);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->regex, L"first");
  EXPECT_EQ(ZemFindDictionaryEntry(L"zz", &d)->regex, L"star");

  // Literal triggers found inside a text: any letter case, with the
  // entry's program and category words on either side, at any suffix.
  std::vector<ZemTriggerEntry> lit(2);
  lit[0].triggers = {L"WeiXin软件"};
  lit[0].categories = {L"聊天记录"};
  lit[0].regex = L"wx";
  lit[1].triggers = {L"钉钉"};
  lit[1].regex = L"dd";
  const std::pair<const wchar_t*, const wchar_t*> found[] = {
      {L"weixin", nullptr},          {L"找WEIXIN工具", L"wx"}, {L"我的weixin的聊天记录", L"wx"},
      {L"weixin软件", L"wx"},        {L"打开钉钉", L"dd"},     {L"钉", nullptr},
      {L"钉钉软件", L"dd"},          {L"wei xin", nullptr},
  };
  for (const auto& [text, regex] : found) {
    const ZemTriggerEntry* e = ZemFindDictionaryEntry(text, &lit);
    EXPECT_EQ(U8(e ? e->regex : L"none"), U8(regex ? regex : L"none")) << U8(text);
  }
}

TEST_F(SplitDictionary, SentencesAndChips) {
  ZemChipList list;
  std::wstring error;
  int32_t code = -1;
  ASSERT_TRUE(ZemSplitSentence(L"微信.exe", list, &error, &code, &categories_, &dict_, &options_));
  EXPECT_EQ(list, (ZemChipList{{1, L"(?:WeChat)", 1, 2, -2}, {12, L"exe", -1, -1, -2}}));
  EXPECT_FALSE(ZemSplitSentence(L"微信群聊", list, &error, &code, &categories_, &dict_, &options_));
  EXPECT_EQ(error, L"微信群聊");
  EXPECT_FALSE(ZemDictionaryConflict(L"微信的群聊", &dict_));
  EXPECT_TRUE(ZemDictionaryConflict(L"微信群聊", &dict_));
  EXPECT_FALSE(ZemDictionaryConflict(L"微信" + std::wstring(11, L'群'), &dict_));  // 13 characters

  ZemChipList chips;
  ASSERT_TRUE(ZemDictionaryChips(L"不要微信", chips, &dict_, context_));
  EXPECT_EQ(chips, (ZemChipList{{1, L"^(?!(?:.*(?:(?:WeChat))))", 1, 2, -2}}));
  chips.clear();
  ASSERT_TRUE(ZemDictionaryChips(L"不要不要微信", chips, &dict_, context_));
  EXPECT_EQ(chips, (ZemChipList{{1, L"(?:WeChat)", 1, 2, -2}}));
  chips.clear();
  EXPECT_FALSE(ZemDictionaryChips(L"微信", chips, nullptr, context_));
  EXPECT_TRUE(chips.empty());

  // A regex name chip that names an entry takes the entry's chip.
  ZemChipList named = {{1, L"weixin", 1, -1, -2}};
  ZemApplyDictionaryToNameChips(named, 0, &dict_);
  EXPECT_EQ(named, (ZemChipList{{1, L"(?:WeChat)", 1, 2, -2}}));
}

TEST_F(SplitDictionary, BadInputStaysBounded) {
  std::vector<ZemTriggerEntry> big(2000, WeChat());
  std::wstring repeated;
  for (int i = 0; i < 200; ++i) repeated += L"微信";
  ZemChipList list;
  std::wstring error;
  ZemSplitSentence(repeated, list, &error, nullptr, &categories_, &big, &options_);
  EXPECT_LE(list.size(), kZemMaxChips);
}

}  // namespace
