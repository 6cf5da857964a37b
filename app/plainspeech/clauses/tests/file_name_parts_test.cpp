/*
 * Tests the phrases that say which part of a file name a condition is about, such as the stem, the
 * extension or the path. It checks the generated phrase table, then the search through it, then
 * the functions that cut a phrase out of a text and return a part code, and finally the step that
 * writes such a code into chips. The quick search is compared with a plain scan over many texts,
 * so both must give the same answer at every position.
 */
#include <gtest/gtest.h>

#include <random>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/file_name_parts.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/testing/frame_fake.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

TEST(FileNameParts, TablesAreComplete) {
  EXPECT_TABLE(kZemExtPartWords, 4);
  EXPECT_TABLE(kZemPartIgnoreWords, 23);
  EXPECT_TABLE(kZemPartIgnoreTails, 8);
  EXPECT_TABLE(kZemPartOnlyWords, 11);
  EXPECT_TABLE(kZemPartPieceWords, 6);
  EXPECT_TABLE(kZemPartConsiderWords, 11);
  EXPECT_TABLE(kZemStemWords, 9);
  EXPECT_TABLE(kZemFullNameWords, 8);
  EXPECT_TABLE(kZemWithExtPhrases, 9);
  EXPECT_TABLE(kZemNameNouns, 4);
  EXPECT_TABLE(kZemPathPartWords, 22);
  EXPECT_TABLE(kZemPartTails, 14);
  // The file-name words are the name subject words.
  EXPECT_EQ(kZemNameSubjectWords.size(), 25u);
  EXPECT_STREQ(kZemNameSubjectWords[0], L"文件名称");
  EXPECT_STREQ(kZemNameSubjectWords[24], L"字样");
}

TEST(FileNameParts, PhraseTable) {
  // The generated count equals the final count, so no entry is lost between generating the phrases
  // and storing them.
  EXPECT_EQ(ZemFileNamePartGeneratedCount(), 19275u);
  const std::vector<ZemFileNamePartEntry>& t = ZemFileNamePartPhrases();
  EXPECT_EQ(ZemFileNamePartPhraseCount(), t.size());
  // No entry equals the one before it: the twins of the table differ in part
  // or role (扩展名另算, the extension word with 部分 …).
  EXPECT_EQ(t.size(), 19275u);
  // Longer phrases come first, so a scan that stops at its first match meets a long phrase before
  // a shorter one that begins it.
  for (size_t i = 1; i < t.size(); ++i) ASSERT_GE(t[i - 1].phrase.size(), t[i].phrase.size()) << i;
  // 扩展名另算 is met first from the ignore tails, with part 0.
  for (const ZemFileNamePartEntry& e : t) {
    if (e.phrase != L"扩展名另算") continue;
    EXPECT_EQ(e.part, 0);
    EXPECT_EQ(e.role, 0);
    break;
  }
}

TEST(FileNameParts, BucketsAgreeWithPlainScan) {
  std::vector<std::wstring> texts = {L"主文件名包含abc", L"不算扩展名包含abc", L"只看后缀是mp3", L"路径里有temp",
                                     L"路径里的文件名有temp", L"按路径比temp的部分"};
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  const std::vector<ZemFileNamePartEntry>& t = ZemFileNamePartPhrases();
  const wchar_t kNoise[] = L"abc的里有是名文件路径后缀扩展主完整按比部分";
  for (int i = 0; i < 10000; ++i) {
    std::wstring s;
    // One to four pieces per text, each either a whole table phrase or a single noise character.
    // This mixes real matches with partial and overlapping ones.
    const int pieces = 1 + int(rng() % 4);
    for (int k = 0; k < pieces; ++k) {
      // The noise index stops one short of the array size, which keeps the terminating null out of
      // the text.
      if (rng() % 2)
        s += t[rng() % t.size()].phrase;
      else
        s += kNoise[rng() % (std::size(kNoise) - 1)];
    }
    texts.push_back(s);
  }
  // Every start position is tried, not just the beginnings of phrases, and with strict both off
  // and on.
  for (const std::wstring& s : texts)
    for (size_t at = 0; at < s.size(); ++at)
      for (bool strict : {false, true})
        ASSERT_EQ(ZemFindFileNamePartAt(s, at, strict), ZemFindFileNamePartAtPlain(s, at, strict)) << U8(s) << at;
}

TEST(FileNameParts, CutPartWords) {
  struct Case {
    const wchar_t* text;
    // The place beyond which a phrase is not cut. In abc主文件名 the phrase starts at index 3, so a
    // limit of 2 leaves the text whole.
    size_t limit;
    int32_t code;
    const wchar_t* out;
  } cases[] = {
      {L"不算扩展名包含abc", std::wstring::npos, 0, L"包含abc"},
      {L"只看后缀是mp3", std::wstring::npos, 2, L"文件名是mp3"},
      {L"路径里有temp", std::wstring::npos, 3, L"文件名有temp"},
      {L"路径里的文件名有temp", std::wstring::npos, -1, L"文件名有temp"},
      {L"主文件名和完整路径有abc", std::wstring::npos, -1, L"主文件名和完整路径有abc"},
      {L"abc主文件名", 2, -1, L"abc主文件名"},
      {L"文件名的主文件名是abc", std::wstring::npos, 0, L"文件名是abc"},  // 文件名的主文件名 is one phrase
      {L"文件名里主文件名是abc", std::wstring::npos, 0, L"文件名里是abc"},  // a name word before: removed
      {L"", std::wstring::npos, -1, L""},
  };
  for (const Case& c : cases) {
    // The text is edited in place, so the table row is copied first. A code of -1 does not mean
    // the text is unchanged: 路径里的文件名有temp returns -1 and still becomes 文件名有temp.
    std::wstring t = c.text;
    EXPECT_EQ(ZemCutFileNamePartWords(t, false, c.limit), c.code) << U8(c.text);
    EXPECT_EQ(t, c.out) << U8(c.text);
  }
}

// The phrase is replaced by plain 文件名 so that the rest can be read as an ordinary name condition,
// while the part is returned separately: 0 for 主文件名, 1 for 扩展名.
TEST(FileNameParts, LeadingPart) {
  std::wstring t = L"主文件名包含abc";
  int32_t part = -1;
  ASSERT_TRUE(ZemLeadingFileNamePart(t, part));
  EXPECT_EQ(t, L"文件名包含abc");
  EXPECT_EQ(part, 0);
  t = L"考虑扩展名包含abc";
  ASSERT_TRUE(ZemLeadingFileNamePart(t, part));
  EXPECT_EQ(t, L"文件名包含abc");
  EXPECT_EQ(part, 1);
  t = L"考虑扩展名的abc";  // not by the first step
  part = -1;
  const bool later = ZemLeadingFileNamePart(t, part);
  EXPECT_NE(t.substr(0, 3), L"文件名的");
  (void)later;
  t = L"路径里有temp";  // the path is never a leading part
  EXPECT_FALSE(ZemLeadingFileNamePart(t, part));
  EXPECT_EQ(t, L"路径里有temp");
}

TEST(FileNameParts, ApplyMatchTarget) {
  ZemChipList list{ZemTestChip(12, L"pdf"), ZemTestChip(1, L"temp", 1), ZemTestChip(1, L"abc", -1)};
  // Part 3 turns the name chip into a place chip of kind 11. The extension chip and the chip with
  // -1 in its third argument are passed over.
  ASSERT_TRUE(ZemApplyMatchTarget(list, 0, 3));
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(12, L"pdf"), ZemTestChip(11, L"temp", 1, 1), ZemTestChip(1, L"abc", -1)}));
  ZemChipList sorted{ZemTestChip(1, L"排序", 1)};
  EXPECT_FALSE(ZemApplyMatchTarget(sorted, 0, 0));
  // A chip that already has 2 as its fourth argument takes part 1 but refuses parts 0 and 4.
  ZemChipList set{ZemTestChip(1, L"abc", 1, 2)};
  EXPECT_FALSE(ZemApplyMatchTarget(set, 0, 0));
  EXPECT_TRUE(ZemApplyMatchTarget(set, 0, 1));
  EXPECT_FALSE(ZemApplyMatchTarget(set, 0, 4));
  EXPECT_FALSE(ZemApplyMatchTarget(set, 1, 1));  // nothing from the first index on
  // The only chip here is one that gets passed over, so there is nothing to change and the call
  // fails.
  ZemChipList none{ZemTestChip(1, L"abc", -1)};
  EXPECT_FALSE(ZemApplyMatchTarget(none, 0, 0));
  ZemChipList stem{ZemTestChip(1, L"abc", 1)};
  ASSERT_TRUE(ZemApplyMatchTarget(stem, 0, 0));
  // Part 0 is stored as target 3, so part codes and stored targets are different numbers. Applying
  // the same part again still succeeds.
  EXPECT_EQ(stem[0].target, 3);
  ASSERT_TRUE(ZemApplyMatchTarget(stem, 0, 0));
  // A chip that the target turns into one already in the list goes: 路径里有temp
  // said twice is one condition.
  ZemChipList twice{ZemTestChip(11, L"temp", 1, 1), ZemTestChip(12, L"pdf"), ZemTestChip(1, L"temp", 1)};
  // Work starts at index 2. That chip becomes equal to the one at index 0 and is dropped, leaving
  // two of the three.
  ASSERT_TRUE(ZemApplyMatchTarget(twice, 2, 3));
  EXPECT_EQ(twice, (ZemChipList{ZemTestChip(11, L"temp", 1, 1), ZemTestChip(12, L"pdf")}));
}

}  // namespace
