/*
 * Splits phrases that name a drive or a known folder and compares the resulting chips, in the
 * order of the words. The fixture scripts a fake frame with answers for the words around the
 * place, so an expected list joins a place chip of kind 11 with chips from those answers. A last
 * test checks by itself how negated extension chips change kind. The list is emptied between
 * successful splits so that a comparison sees one phrase.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/testing/frame_fake.h"
#include "app/plainspeech/tests/fixed_drives.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

class DrivePlaces : public ZemPinnedClockAndDrives {
 protected:
  // The base class is set up before the fake is made, and TearDown runs in the reverse order, so
  // the fake exists only while the pinned clock and drives are in force.
  void SetUp() override {
    ZemPinnedClockAndDrives::SetUp();
    frame = std::make_unique<ZemFrameFake>();
    frame->Answer(L"大文件", true, {ZemTestChip(6, L"大文件")});
    frame->Answer(L"照片", true, {ZemTestChip(12, L"照片")});
    frame->Answer(L"pdf", true, {ZemTestChip(12, L"pdf")});
    frame->Answer(L"exe", true, {ZemTestChip(12, L"exe")});
    frame->Answer(L"文件", true, {ZemTestChip(12, L"文件")});
    frame->Answer(L"文档", true, {ZemTestChip(12, L"文档")});
    frame->Answer(L"上周修改", true, {ZemTestChip(4, L"上周修改")});
    frame->Answer(L"不要exe", true, {ZemTestChip(12, L"不要exe")});
  }
  void TearDown() override {
    frame.reset();
    ZemPinnedClockAndDrives::TearDown();
  }
  std::unique_ptr<ZemFrameFake> frame;
  ZemSplitContext context;
};

TEST_F(DrivePlaces, Tables) {
  EXPECT_TABLE(kZemPlaceConjunctions, 14);
  EXPECT_TABLE(kZemCanonicalFolderNames, 15);
}

TEST_F(DrivePlaces, AfterDrive) {
  ZemChipList list;
  ASSERT_TRUE(ZemSplitAfterDrivePhrase(L"C盘里的大文件", list, context));
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(11, L"C盘"), ZemTestChip(6, L"大文件")}));
  list.clear();
  ASSERT_TRUE(ZemSplitAfterDrivePhrase(L"保存在D盘的照片", list, context));
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(11, L"D盘"), ZemTestChip(12, L"照片")}));
  list.clear();
  std::wstring drive, rest;
  size_t next = 0;
  bool at = false;
  // The cut after C盘 leaves 或D盘的文件, which begins with a conjunction.
  if (ZemFindDriveSplit(L"C盘或D盘的文件", 1, drive, rest, next, at)) {
    // A refusal to split passes as well; what must not happen is a split that returns C盘 and
    // leaves the conjunction at the head of the rest.
    EXPECT_NE(drive, L"C盘");
  }
}

TEST_F(DrivePlaces, AfterKnownFolder) {
  ZemChipList list;
  ASSERT_TRUE(ZemSplitAfterKnownFolder(L"我的下载里的pdf", list, context));
  // The chip holds 下载 without the leading 我的, the same value that plain 下载里的pdf gives below.
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(11, L"下载"), ZemTestChip(12, L"pdf")}));
  list.clear();
  // 下载pdf lacks the 里的 that links folder and contents. The next two have it, and their rests 文件
  // and exe are scripted, so the folder words themselves are what is refused.
  EXPECT_FALSE(ZemSplitAfterKnownFolder(L"下载pdf", list, context));
  EXPECT_FALSE(ZemSplitAfterKnownFolder(L"图片里的文件", list, context));
  EXPECT_FALSE(ZemSplitAfterKnownFolder(L"程序文件里的exe", list, context));
  EXPECT_TRUE(list.empty());
  ASSERT_TRUE(ZemSplitAfterKnownFolder(L"下载里的pdf", list, context));
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(11, L"下载"), ZemTestChip(12, L"pdf")}));
}

TEST_F(DrivePlaces, AroundDrive) {
  ZemChipList list;
  ASSERT_TRUE(ZemSplitAroundDrivePhrase(L"上周修改的E盘的文档", list, context));
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(4, L"上周修改"), ZemTestChip(11, L"E盘"), ZemTestChip(12, L"文档")}));
  list.clear();
  ASSERT_TRUE(ZemSplitAroundDrivePhrase(L"不要exe的D盘", list, context));
  // The frame answers 不要exe with kind 12, yet the list must hold kind 15, the same change that
  // NegatedExtensions checks alone.
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(15, L"不要exe"), ZemTestChip(11, L"D盘")}));
  list.clear();
  // find gives 0 only for a text that begins with a hyphen; a text without one gives npos and
  // passes.
  for (const ZemFrameFake::Call& c : frame->Calls()) EXPECT_NE(c.text.find(L"-"), 0u) << U8(c.text);
}

TEST(NegatedExtensions, BecomeContains) {
  // Both the kind and the negation matter: the first chip becomes kind 15 and loses its 的, pdf is
  // not negated, and the last has the negated words but kind 6, so those two stay.
  ZemChipList list{ZemTestChip(12, L"不要exe的"), ZemTestChip(12, L"pdf"), ZemTestChip(6, L"不要exe")};
  ZemNegExtChipsToContains(list);
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(15, L"不要exe"), ZemTestChip(12, L"pdf"), ZemTestChip(6, L"不要exe")}));
}

}  // namespace
