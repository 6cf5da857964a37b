/*
 * Tests how phrases for an empty folder are told apart from other phrases and turned into chips.
 * The word tests come first, then whole clauses run through the recogniser with a fake frame
 * answering for the words before the empty part. 空文件, which speaks of a file, must be refused at
 * both stages.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/testing/frame_fake.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

// The condition expected from every clause that is recognised, however the clause words it.
const ZemChip kEmpty{15, L"没有文件和子文件夹", -1, -1, -2};
ZemChip Kind(const std::wstring& k) { return ZemChip{12, k, -1, -1, -2}; }

TEST(EmptyFolders, TablesAreComplete) {
  EXPECT_TABLE(kZemEmptyPhrases, 20);
  EXPECT_TABLE(kZemEmptyEmphasisWords, 17);
  EXPECT_TABLE(kZemWhichWords, 5);
}

TEST(EmptyFolders, Phrases) {
  EXPECT_TRUE(ZemIsEmptyPhrase(L"全都是空的"));
  EXPECT_TRUE(ZemIsEmptyPhrase(L"什么都没有"));
  EXPECT_FALSE(ZemIsEmptyPhrase(L"空文件"));
  EXPECT_TRUE(ZemIsEmptyAfterCleanup(L"所有的空的"));
  EXPECT_FALSE(ZemIsEmptyAfterCleanup(L""));
  EXPECT_TRUE(ZemIsEmptyFolderWords(L"里面什么都没有的文件夹"));
  EXPECT_FALSE(ZemIsEmptyFolderWords(L"没有jpg的文件夹"));
  EXPECT_FALSE(ZemIsEmptyFolderWords(L"空文件"));
}

class EmptyFolderClauses : public ZemPinnedClock {};

TEST_F(EmptyFolderClauses, Recognise) {
  ZemFrameFake frame;
  frame.Answer(L"D盘里面", true, {ZemChip{11, L"D盘", -1, -1, -2}});
  // Scripted as kind 12 with a final 的, but expected below as kind 15 without it, placed ahead of
  // the empty condition.
  frame.Answer(L"没有exe的", true, {ZemChip{12, L"没有exe的", -1, -1, -2}});
  ZemSplitContext context;
  struct Case {
    const wchar_t* clause;
    ZemChipList chips;  // empty: fails
  } cases[] = {
      {L"空文件夹", {kEmpty, Kind(L"文件夹")}},
      {L"什么都没有的目录", {kEmpty, Kind(L"目录")}},
      {L"文件夹里哪些是空的", {kEmpty, Kind(L"文件夹")}},
      {L"D盘里面空的文件夹", {ZemChip{11, L"D盘", -1, -1, -2}, kEmpty, Kind(L"文件夹")}},
      {L"没有exe的空文件夹", {ZemChip{15, L"没有exe", -1, -1, -2}, kEmpty, Kind(L"文件夹")}},
      {L"空文件", {}},
      {L"报告的文件夹", {}},
  };
  // An empty chips field stands for both halves of a refusal: the call returns false and the fresh
  // list stays empty.
  for (const Case& c : cases) {
    ZemChipList list;
    EXPECT_EQ(ZemRecognizeEmptyFolder(c.clause, list, context), !c.chips.empty()) << U8(c.clause);
    EXPECT_EQ(list, c.chips) << U8(c.clause);
  }
}

}  // namespace
