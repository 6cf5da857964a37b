/*
 * Tests the trigger dictionary, from matching a single trigger to splitting whole sentences with
 * it. Small dictionaries are built in memory, and chips are compared field by field or flattened
 * into one text. Two tests use that text to compare different routes to the same answer: index
 * against full scan, and a dictionary changed in place against a fresh copy. Results are
 * remembered between calls, so the fixture and the flattening helper clear the fragment memo at
 * fixed points.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "app/config/sentence_data.h"
#include "app/plainspeech/split/driver.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

// Mode 1 and target 2 reappear in the expected chips below, as does the regex with its own group.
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

// The context points at the fixture's own dict_ and options_. Tests may assign new contents to
// dict_, because the address the context holds stays the same.
class SplitDictionary : public ZemPinnedClock {
 protected:
  void SetUp() override {
    ZemPinnedClock::SetUp();
    // Cleared before and after each test, so that no fragment answer passes from one dictionary to
    // the next.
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
  // The pattern has to cover the whole text, ignoring letter case: * takes any run, even an empty
  // one, and ? exactly one character.
  const std::tuple<const wchar_t*, const wchar_t*, bool> wild[] = {
      {L"abc", L"a*", true}, {L"abc", L"*", true}, {L"ABC", L"a?c", true}, {L"abc", L"a*d", false},
      {L"", L"**", true},    {L"ab", L"abc", false}, {L"aXbXc", L"a*c", true},
  };
  for (const auto& [text, pattern, yes] : wild) EXPECT_EQ(ZemTriggerWildcardMatch(text, pattern), yes) << U8(text);
}

TEST_F(SplitDictionary, Matching) {
  const ZemTriggerEntry e = WeChat();
  // One of the two triggers is enough. The program word 软件 and the entry's own category after 的
  // may follow the name, but the 的 at the end of the text below spoils the match.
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
  // The text ab fits all three patterns; a* and a? tie with one literal character each, so load
  // order decides. Only * fits zz.
  const ZemTriggerEntry* best = ZemFindDictionaryEntry(L"ab", &d);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->regex, L"first");
  EXPECT_EQ(ZemFindDictionaryEntry(L"zz", &d)->regex, L"star");

  // Literal triggers found inside a text: any letter case, with the
  // entry's program and category words on either side, at any suffix.
  std::vector<ZemTriggerEntry> lit(2);
  // The program word inside the trigger is interchangeable: 找WEIXIN工具 finds this entry although
  // the trigger says 软件. The bare weixin finds nothing.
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
  // The name part takes regex, mode and target from the entry, and the ending .exe becomes an
  // extension chip of its own.
  EXPECT_EQ(list, (ZemChipList{{1, L"(?:WeChat)", 1, 2, -2}, {12, L"exe", -1, -1, -2}}));
  EXPECT_FALSE(ZemSplitSentence(L"微信群聊", list, &error, &code, &categories_, &dict_, &options_));
  EXPECT_EQ(error, L"微信群聊");
  // A conflict is a trigger with unexplained text directly behind it, as in 微信群聊. The 的 in between
  // removes it, and so does the length of the last example, 2 + 11 = 13 characters.
  EXPECT_FALSE(ZemDictionaryConflict(L"微信的群聊", &dict_));
  EXPECT_TRUE(ZemDictionaryConflict(L"微信群聊", &dict_));
  EXPECT_FALSE(ZemDictionaryConflict(L"微信" + std::wstring(11, L'群'), &dict_));  // 13 characters

  ZemChipList chips;
  ASSERT_TRUE(ZemDictionaryChips(L"不要微信", chips, &dict_, context_));
  // Negation wraps the entry's regex in a lookahead anchored at the start, which rejects a name
  // containing it anywhere. A doubled 不要 cancels out and gives the plain regex again.
  EXPECT_EQ(chips, (ZemChipList{{1, L"^(?!(?:.*(?:(?:WeChat))))", 1, 2, -2}}));
  // ZemDictionaryChips adds to the list it is given, so the list is emptied before each call.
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
  // 2000 equal entries meet a sentence of 400 characters. Success or failure are both acceptable,
  // so the result is ignored and only the cap on the number of chips is checked.
  ZemSplitSentence(repeated, list, &error, nullptr, &categories_, &big, &options_);
  EXPECT_LE(list.size(), kZemMaxChips);
}

// The name is built into the regex, so a chip in the output shows which entry produced it. Only
// dimension 1 entries get a match target; the others keep -1.
ZemTriggerEntry Entry(const wchar_t* name, std::vector<std::wstring> triggers, int32_t dimension = 1) {
  ZemTriggerEntry e;
  e.name = name;
  e.triggers = std::move(triggers);
  e.categories = {L"聊天记录", L"报表"};
  e.regex = std::wstring(L"(?:") + name + L")";
  e.dimension = dimension;
  e.matchTarget = dimension == 1 ? 2 : -1;
  return e;
}

// Everything the dictionary steps answer for a clause, as one text.
std::wstring DictionaryAnswers(const std::wstring& clause, const std::vector<ZemTriggerEntry>* dict,
                               const ZemSplitContext& context) {
  // Every answer is written out with separators, a missing entry as "-", so that two runs can be
  // compared as strings and a failure shows where they part. Mode is written beside dimension and
  // value, so a change of match mode can show up.
  std::wstring out;
  auto name = [&](const ZemTriggerEntry* e) { out += (e ? e->name : std::wstring(L"-")) + L"|"; };
  auto chips = [&](const ZemChipList& list) {
    for (const ZemChip& c : list) out += std::to_wstring(c.dim) + L":" + c.value + L"," + std::to_wstring(c.mode) + L";";
    out += L"|";
  };
  name(ZemFindDictionaryEntry(clause, dict));
  std::wstring matched;
  name(ZemFindDictionaryEntryLoose(clause, dict, &matched));
  out += matched + L"|";
  ZemChipList list;
  out += ZemApplyTriggerDictionary(clause, dict, list) ? L"T" : L"F";
  chips(list);
  out += ZemDictionaryConflict(clause, dict) ? L"C|" : L"-|";
  list.clear();
  // Without this, a call could be answered from the memo of an earlier run, and the comparison
  // would check the memo against itself. The same holds before the sentence split below.
  ZemClearFragmentMemo();
  out += ZemDictionaryChips(clause, list, dict, context) ? L"T" : L"F";
  chips(list);
  // The clause itself serves as a regex name chip, to see whether the dictionary replaces it.
  list = {{1, clause, 1, -1, -2}};
  ZemApplyDictionaryToNameChips(list, 0, dict);
  chips(list);
  static const std::vector<std::wstring> kCategories = {L"工作文档"};
  std::wstring error;
  int32_t code = -1;
  ZemClearFragmentMemo();
  out += ZemSplitSentence(clause, list, &error, &code, &kCategories, dict, context.options) ? L"T" : L"F";
  chips(list);
  out += error + L"|" + std::to_wstring(code);
  return out;
}

// The index only leaves out triggers that cannot match: every step answers
// as a scan of every entry does, with triggers that share starts, cores,
// wildcards, possessives and ties.
TEST_F(SplitDictionary, IndexAnswersAsTheFullScan) {
  // The entries overlap on purpose: several triggers start with 微信, two entries share 微信 and
  // weixin in different letter case, some triggers end in a possessive 的, and one entry has an
  // empty trigger beside a lone *.
  dict_ = {
      WeChat(),
      Entry(L"群", {L"微信群", L"wx群*"}),
      Entry(L"微软", {L"微信软件", L"微软"}),
      Entry(L"同名", {L"微信", L"WeiXin"}),
      Entry(L"通配", {L"wei*", L"*聊天", L"?信"}),
      Entry(L"张三", {L"张三的", L"老张的"}),
      Entry(L"路径", {L"报表", L"年度报表"}, 11),
      Entry(L"空", {L"", L"*"}),
      Entry(L"英文", {L"Report", L"rep?rt*", L"report报表"}),
      Entry(L"程序", {L"软件", L"工具"}),
  };
  const wchar_t* const kClauses[] = {
      L"微信",         L"WEIXIN",       L"weixin软件",     L"微信群",         L"微信群聊",     L"微信的群聊",
      L"我的微信聊天记录", L"不要微信",   L"不要不要微信群", L"微信.exe",       L"微信软件",     L"微软",
      L"张三的报表",   L"老张的微信群", L"张三的",         L"年度报表",       L"报表.pdf",     L"wx群123",
      L"REPORT",       L"repxrt2024",   L"report报表",     L"Report工具",     L"聊天",         L"群聊天",
      L"信",           L"短信",         L"找一下wei",      L"在D盘的微信",    L"最近的微信文件", L"软件",
      L"x",            L"这个月修改的报表", L"不是wx群的",  L"微信工具",      L"*",            L"微信的聊天记录",
  };
  int found = 0;
  for (const wchar_t* clause : kClauses) {
    // The scan without the index is the reference. Each pass ends with the index switched on
    // again, so it is also on when the loop is over.
    ZemUseDictionaryIndex(false);
    const std::wstring scanned = DictionaryAnswers(clause, &dict_, context_);
    ZemUseDictionaryIndex(true);
    EXPECT_EQ(U8(DictionaryAnswers(clause, &dict_, context_)), U8(scanned)) << U8(clause);
    if (ZemFindDictionaryEntry(clause, &dict_)) ++found;
  }
  EXPECT_GE(found, 25);  // the table is about matches, not misses
}

// A dictionary changed in place, or another one at the same address, is
// never answered from what was kept for the old one.
TEST_F(SplitDictionary, ChangedDictionaryIsNotAnsweredFromTheOld) {
  // Most changes overwrite a character or a number without altering any length: regex[3] turns
  // (?:WeChat) into (?:XeChat), and triggers[0][1] turns 微信 into 微博. Something kept by address or
  // size alone would not notice them.
  const std::vector<std::pair<const char*, std::function<void(std::vector<ZemTriggerEntry>&)>>> kChanges = {
      {"regex text", [](auto& d) { d[0].regex[3] = L'X'; }},
      {"trigger text", [](auto& d) { d[0].triggers[0][1] = L'博'; }},
      {"category text", [](auto& d) { d[0].categories[0][0] = L'群'; }},
      {"dimension", [](auto& d) { d[0].dimension = 11; }},
      {"match mode", [](auto& d) { d[0].matchMode = 0; }},
      {"another list", [](auto& d) { d = {Entry(L"微博", {L"微信", L"微博"})}; }},
      {"an entry more", [](auto& d) { d.push_back(Entry(L"群", {L"微信群"})); }},
      {"no entries", [](auto& d) { d.clear(); }},
  };
  // Chosen so that each change alters at least one answer: 微信的聊天记录 depends on the category text,
  // for instance, and 微信群 on the additional entry.
  const wchar_t* const kSentences[] = {L"微信", L"微博", L"weixin", L"不要微信", L"微信群", L"微信的聊天记录"};
  std::vector<std::wstring> categories = {L"图片"};
  auto answers = [&](const std::vector<ZemTriggerEntry>& d) {
    std::wstring out;
    for (const wchar_t* s : kSentences) out += DictionaryAnswers(s, &d, context_) + L"\n";
    return out;
  };
  for (const auto& [what, change] : kChanges) {
    dict_ = {WeChat(), Entry(L"微博", {L"微博"})};
    // Besides giving the old answers, this fills whatever is kept for the old contents, which the
    // change then has to invalidate.
    const std::wstring before = answers(dict_);
    const uint64_t fingerprint = ZemCachedSplitFingerprint(&categories, &dict_);
    change(dict_);
    // The kept fingerprint must equal one computed from scratch, and the next check makes sure
    // that it moved.
    EXPECT_EQ(ZemCachedSplitFingerprint(&categories, &dict_), ZemSplitFingerprint(&categories, &dict_)) << what;
    EXPECT_NE(ZemCachedSplitFingerprint(&categories, &dict_), fingerprint) << what;
    const std::vector<ZemTriggerEntry> fresh = dict_;  // another address, nothing kept for it
    // Asked on the changed dictionary before the fresh copy, so that the copy cannot prepare the
    // answers.
    const std::wstring after = answers(dict_);
    EXPECT_EQ(U8(after), U8(answers(fresh))) << what;
    EXPECT_NE(after, before) << what;
    std::wstring elsewhere;  // another thread, which shares what was kept
    // The thread is joined before its string is read, so the comparison sees the finished text.
    std::thread([&] { elsewhere = answers(dict_); }).join();
    EXPECT_EQ(U8(elsewhere), U8(after)) << what;
  }
  // The category names are part of the kept fingerprint too.
  dict_ = {WeChat()};
  const uint64_t fingerprint = ZemCachedSplitFingerprint(&categories, &dict_);
  categories[0][0] = L'相';
  EXPECT_NE(ZemCachedSplitFingerprint(&categories, &dict_), fingerprint);
  EXPECT_EQ(ZemCachedSplitFingerprint(&categories, &dict_), ZemSplitFingerprint(&categories, &dict_));
  // No category list and a given one must not share a fingerprint, and the last check asks the
  // same of the dictionary.
  EXPECT_NE(ZemCachedSplitFingerprint(nullptr, &dict_), ZemCachedSplitFingerprint(&categories, &dict_));
  // The entry type is spelled out because it cannot be deduced from a null pointer.
  EXPECT_EQ(ZemCachedSplitFingerprint(&categories, nullptr), ZemSplitFingerprint<ZemTriggerEntry>(&categories, nullptr));
  EXPECT_NE(ZemCachedSplitFingerprint(&categories, nullptr), ZemCachedSplitFingerprint(&categories, &dict_));
}

}  // namespace
