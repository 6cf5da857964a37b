/*
 * Checks how a phrase about what a folder contains is recognised and reduced to the value of a
 * dimension 15 chip. The frame fake answers for a few kind words, and the default context is
 * passed to each call. The value check is also tested by itself, with its last argument both ways.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/testing/frame_fake.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

class ContainsPhrases : public ZemPinnedClock {
 protected:
  void SetUp() override {
    ZemPinnedClock::SetUp();
    frame = std::make_unique<ZemFrameFake>();
    for (const wchar_t* w : {L"pdf", L"照片", L"文件", L"视频", L"图片"}) frame->Answer(w, true, {ZemChip{12, w, -1, -1, -2}});
  }
  void TearDown() override {
    frame.reset();
    ZemPinnedClock::TearDown();
  }
  std::unique_ptr<ZemFrameFake> frame;
  ZemSplitContext context;
};

TEST_F(ContainsPhrases, Tables) {
  EXPECT_TABLE(kZemNegatedContainsWords, 5);
  EXPECT_TABLE(kZemContainsQuestionWords, 7);
  EXPECT_TABLE(kZemFileNounEndings, 18);
}

// 什么都没有 turns into the fixed value 没有文件和子文件夹. 包含图片的文件夹 is declined here although 图片 is a known
// kind, as a noun follows the contents.
TEST_F(ContainsPhrases, Match) {
  struct Case {
    const wchar_t* clause;
    const wchar_t* value;  // null: declined
    bool folderValue;
  } cases[] = {
      {L"包含超过10个pdf", L"超过10个pdf", false},
      {L"文件夹里面有照片", L"照片", false},
      {L"有效的文件", nullptr, false},
      {L"里面有什么文件", L"文件", false},
      {L"文件夹里面什么都没有", L"没有文件和子文件夹", false},
      {L"包含图片的文件夹", nullptr, false},
      {L"包含合同的文件", nullptr, false},
      {L"包含pdf排序", nullptr, false},
      {L"文件夹里有项目的文档", nullptr, true},
      {L"收藏夹里的图片", nullptr, false},
  };
  for (const Case& c : cases) {
    ZemChip chip;
    chip.target = 2;
    // Starts as the opposite of the expected result, so the call must write the flag in every row,
    // declined ones included.
    bool flag = !c.folderValue;
    EXPECT_EQ(ZemMatchContainsPhrase(c.clause, chip, context, &flag), c.value != nullptr) << U8(c.clause);
    EXPECT_EQ(flag, c.folderValue) << U8(c.clause);
    if (c.value) {
      EXPECT_EQ(chip, (ZemChip{15, c.value, -1, 2, -2})) << U8(c.clause);
    }
  }
}

// With the last argument true, a bare kind such as pdf is refused; with false it passes. A leading
// 的 or 只有 is refused even then.
TEST_F(ContainsPhrases, CheckValue) {
  std::wstring cleaned;
  EXPECT_TRUE(ZemCheckContainsValue(L"超过10个pdf", cleaned, context, true));
  EXPECT_EQ(cleaned, L"超过10个pdf");
  EXPECT_FALSE(ZemCheckContainsValue(L"pdf", cleaned, context, true));  // no count, not about files
  EXPECT_TRUE(ZemCheckContainsValue(L"pdf", cleaned, context, false));
  EXPECT_FALSE(ZemCheckContainsValue(L"的pdf", cleaned, context, false));
  EXPECT_FALSE(ZemCheckContainsValue(L"只有pdf", cleaned, context, false));
}

}  // namespace
