/*
 * Tests how the literal text is freed from the words around it in a name or content condition. The
 * main function strips subject words, mention words, fillers and count tails, and can report which
 * subject and mention it met. Smaller strippers and word tests are then checked singly, mostly at
 * the point where stripping would leave nothing. The word tables are checked first, with their
 * known repeats listed by name.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

TEST(Literals, TablesAreComplete) {
  // Both mention lists hold a few words twice, as transcribed; a repeat
  // never changes which word matches first.
  EXPECT_EQ(kZemMentionWords.size(), 156u);
  // The repeats are listed exactly, so a new accidental one fails even if the size is adjusted to
  // fit.
  EXPECT_EQ(ZemTestDuplicates(kZemMentionWords),
            (std::vector<std::wstring>{L"里含有", L"里面含有", L"里带有", L"中带有"}));
  EXPECT_EQ(kZemContainsMentionWords.size(), 128u);
  EXPECT_EQ(ZemTestDuplicates(kZemContainsMentionWords),
            (std::vector<std::wstring>{L"里写着", L"中有", L"内有", L"中带有"}));
  EXPECT_TABLE(kZemContentMentionWords, 39);
  EXPECT_TABLE(kZemLiteralNegationPhrases, 50);
  EXPECT_TABLE(kZemFillerWords, 61);
  EXPECT_TABLE(kZemAndWords, 15);
  EXPECT_TABLE(kZemOrNegationWords, 15);
  EXPECT_TABLE(kZemLiteralConnectorWords, 11);
  EXPECT_TABLE(kZemContentSubjectWords, 11);
  EXPECT_EQ(std::wstring(kZemQuoteChars).size(), 10u);
}

// Just the wrapping goes: in the quoted row the opening quote and 这两个字 are removed but the closing
// quote stays. 三个 is returned whole, since stripping it would leave no literal.
TEST(Literals, CleanNameLiteral) {
  struct Case {
    const wchar_t* text;
    const wchar_t* out;
    bool subjectPrefix;
  } cases[] = {
      {L"文件名里面写着报告这两个字", L"报告", true},
      {L"文件名里面写着“报告”这两个字", L"报告”", true},
      {L"每个文件名是abc", L"abc", true},
      {L"若干份abc", L"abc", false},
      {L"三个", L"三个", false},
      {L"有数字", L"数字", false},  // a shape key keeps its words, not the mention loop
      {L"里面写着是abc", L"abc", false},
      {L"帮我找名字叫做报告的", L"报告", true},
      {L"并且abc字样", L"abc", false},
  };
  for (const Case& c : cases) {
    // The flag starts as the opposite of the expected value, so the function has to write it in
    // both the true and the false case.
    bool subject = !c.subjectPrefix;
    EXPECT_EQ(ZemCleanNameLiteral(c.text, &kZemNameSubjectWords, subject, nullptr, nullptr, nullptr), c.out)
        << U8(c.text);
    EXPECT_EQ(subject, c.subjectPrefix) << U8(c.text);
  }
  bool subject = false, marker = false;
  std::wstring mention, word;
  ZemCleanNameLiteral(L"包含abc", &kZemNameSubjectWords, subject, &marker, &word, &mention);
  // 包含 sets the marker and is reported as the mention, whereas 是 in the next call clears the
  // marker again.
  EXPECT_TRUE(marker);
  EXPECT_EQ(mention, L"包含");
  ZemCleanNameLiteral(L"是abc", &kZemNameSubjectWords, subject, &marker, &word, &mention);
  EXPECT_FALSE(marker);
  // The same text gives different subject flags: 写着 counts as a subject under the content words
  // and not under the name words.
  ZemCleanNameLiteral(L"写着abc", &kZemContentSubjectWords, subject, &marker, nullptr, &mention);
  EXPECT_TRUE(marker);
  EXPECT_TRUE(subject);  // a content mention word under the content reading
  ZemCleanNameLiteral(L"写着abc", &kZemNameSubjectWords, subject, &marker, nullptr, &mention);
  EXPECT_FALSE(subject);
  ZemCleanNameLiteral(L"文件内容里有abc", &kZemContentSubjectWords, subject, nullptr, &word, nullptr);
  EXPECT_EQ(word, L"文件内容");
}

TEST(Literals, Strippers) {
  std::wstring t = L"“报告”的";
  ZemStripQuotesAndDe(t);
  EXPECT_EQ(t, L"报告");
  // A lone quote or a lone 的 is kept, because removing it would leave an empty string.
  t = L"”";
  ZemStripQuotesAndDe(t);
  EXPECT_EQ(t, L"”");
  t = L"的";
  ZemStripQuotesAndDe(t);
  EXPECT_EQ(t, L"的");
  // 报告 has two characters, so 这两个字 fits and is removed. The counts in A三个字 and 报告十个字 do not match
  // the text before them and stay; 几 gives no number and is removed.
  for (auto [in, out] : std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
           {L"报告这两个字", L"报告"}, {L"A三个字", L"A三个字"}, {L"报告十个字", L"报告十个字"}, {L"报告几个字", L"报告"}}) {
    std::wstring s = in;
    ZemStripCharCountTail(s);
    EXPECT_EQ(s, out) << U8(in);
  }
  std::vector<std::wstring> parts;
  // A split needs text on both sides of the joining word.
  EXPECT_TRUE(ZemSplitOnAndWords(L"abc和def", parts));
  EXPECT_EQ(parts, (std::vector<std::wstring>{L"abc", L"def"}));
  EXPECT_FALSE(ZemSplitOnAndWords(L"abc和", parts));
  EXPECT_FALSE(ZemSplitOnAndWords(L"和abc", parts));
  EXPECT_FALSE(ZemSplitOnAndWords(L"abc", parts));
  t = L"里面不能包含abc";
  std::wstring phrase;
  EXPECT_TRUE(ZemStripNegationPrefix(t, &phrase));
  EXPECT_EQ(t, L"abc");
  // The leading 里面 is removed as well but is not part of the reported phrase.
  EXPECT_EQ(phrase, L"不能包含");
  // False does not promise an unchanged text: here the prefix is taken off and nothing remains,
  // while 报告 below has no prefix and is kept.
  t = L"不包含";
  EXPECT_FALSE(ZemStripNegationPrefix(t, nullptr));
  EXPECT_EQ(t, L"");
  t = L"报告";
  EXPECT_FALSE(ZemStripNegationPrefix(t, nullptr));
  EXPECT_EQ(t, L"报告");
}

TEST(Literals, WordTests) {
  EXPECT_TRUE(ZemIsFillerOnly(L"的东西和"));
  EXPECT_FALSE(ZemIsFillerOnly(L"报告的"));
  EXPECT_TRUE(ZemIsExcludeVerb(L"排除"));
  EXPECT_FALSE(ZemIsExcludeVerb(L"排除掉"));
  EXPECT_EQ(ZemSkipToSubjectWord(kZemNameSubjectWords, L"的里面文件名是abc"), L"文件名是abc");
  // When no subject word is found, the text comes back whole, with nothing skipped.
  EXPECT_EQ(ZemSkipToSubjectWord(kZemNameSubjectWords, L"报告"), L"报告");
  // The subject word must have something after it, so 文件名 alone does not count.
  EXPECT_TRUE(ZemStartsWithSubjectWord(kZemNameSubjectWords, L"文件名abc"));
  EXPECT_FALSE(ZemStartsWithSubjectWord(kZemNameSubjectWords, L"文件名"));
  // The first argument changes the answer: 文件 is refused with 1 and accepted with 2, and 文件夹 is
  // refused with 2.
  EXPECT_TRUE(ZemIsQualifierWord(1, L"pdf"));
  EXPECT_FALSE(ZemIsQualifierWord(1, L"文件"));
  EXPECT_TRUE(ZemIsQualifierWord(2, L"文件"));
  EXPECT_FALSE(ZemIsQualifierWord(2, L"文件夹"));
  EXPECT_FALSE(ZemIsQualifierWord(1, L""));
  EXPECT_TRUE(ZemIsContentFileKind(2, L"文件"));
  EXPECT_FALSE(ZemIsContentFileKind(1, L"文件"));
  EXPECT_TRUE(ZemHasOrNegationWord(L"abc或def"));
  EXPECT_FALSE(ZemHasOrNegationWord(L"abc"));
  EXPECT_TRUE(ZemHasEdgeWord(L"abc结尾"));
  EXPECT_TRUE(ZemIsClosingQuote(L'」'));
  EXPECT_FALSE(ZemIsClosingQuote(L'「'));
}

}  // namespace
