/*
 * Checks phrases where a folder's contents are described next to other conditions, so that one
 * clause yields several chips in sentence order. The frame fake holds prepared answers for the
 * parts around the contents phrase. Dimension 15 is the contents, 12 the kind, 4 the modification
 * time and 10 the sorting.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/testing/frame_fake.h"

namespace {

ZemChip C(int32_t dim, const std::wstring& v) { return ZemChip{dim, v, -1, -1, -2}; }

class ContainsAround : public ZemPinnedClock {
 protected:
  // The clock is set up first and torn down last, so the frame exists only in between.
  void SetUp() override {
    ZemPinnedClock::SetUp();
    frame = std::make_unique<ZemFrameFake>();
    for (const wchar_t* w : {L"pdf", L"照片", L"视频"}) frame->Answer(w, true, {C(12, w)});
    frame->Answer(L"上周修改", true, {C(4, L"上周修改")});
    frame->Answer(L"上周修改的文件夹", true, {C(4, L"上周修改的"), C(12, L"文件夹")});
    frame->Answer(L"按大小排序", true, {C(10, L"大小 降序")});
  }
  void TearDown() override {
    frame.reset();
    ZemPinnedClock::TearDown();
  }
  std::unique_ptr<ZemFrameFake> frame;
  ZemSplitContext context;
};

TEST_F(ContainsAround, KindPhrases) {
  ZemChipList list;
  ASSERT_TRUE(ZemMatchContainsKindPhrase(L"超过10个视频的目录", list, context));
  EXPECT_EQ(list, (ZemChipList{C(15, L"超过10个视频"), C(12, L"目录")}));
  list.clear();
  ASSERT_TRUE(ZemMatchContainsKindPhrase(L"上周修改的有照片的文件夹", list, context));
  EXPECT_EQ(list, (ZemChipList{C(4, L"上周修改"), C(15, L"照片"), C(12, L"文件夹")}));
  list.clear();
  // The same count before 文件 fails, since only a folder can hold videos, and the list stays empty.
  EXPECT_FALSE(ZemMatchContainsKindPhrase(L"超过10个视频的文件", list, context));
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(ZemEmitContainsAndKind(list, L"文件夹", L"和pdf"));
  EXPECT_FALSE(ZemEmitContainsAndKind(list, L"文件夹", L""));
  EXPECT_TRUE(list.empty());
}

TEST_F(ContainsAround, CountPhrases) {
  EXPECT_TRUE(ZemIsCountRangeClause(L"3到5个视频"));
  // A range must rise from its first number to its second.
  EXPECT_FALSE(ZemIsCountRangeClause(L"5到3个视频"));
  ZemChipList list;
  ASSERT_TRUE(ZemSplitBeforeCountPhrase(L"上周修改的文件夹3到5个视频", list, context));
  EXPECT_EQ(list, (ZemChipList{C(4, L"上周修改的"), C(12, L"文件夹"), C(15, L"3到5个视频")}));
  list.clear();
  // After a sort phrase the count is dropped and pdf becomes a plain kind chip, not a contents
  // chip.
  ASSERT_TRUE(ZemSplitBeforeCountPhrase(L"按大小排序10个pdf", list, context));
  EXPECT_EQ(list, (ZemChipList{C(10, L"大小 降序"), C(12, L"pdf")}));
}

}  // namespace
