/*
 * Tests conditions on what a folder contains: one kind of thing only, several things together, or
 * a single condition. Phrase functions turn the words into a value, and the recognisers add that
 * value to a list with a chip for the folder itself. The fixture's fake frame decides which words
 * count as things. One test also counts nested steps, to show that long lists do not make the
 * search explode.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/testing/frame_fake.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

// Having only files is written as having files and no subfolders; the next constant is the
// reverse, for having only folders.
constexpr wchar_t kA[] = L"有文件和没有子文件夹";
constexpr wchar_t kB[] = L"有目录和没有文件";

TEST(FolderContents, TablesAreComplete) {
  EXPECT_TABLE(kZemKindOnlyWords, 17);
  EXPECT_TABLE(kZemOnlyWords, 29);
  EXPECT_TABLE(kZemBothJoiners, 14);
  EXPECT_TABLE(kZemContainsVerbs, 43);
}

TEST(FolderContents, OnlyKinds) {
  // 或 joins the two values with 或者, while 和 is refused. A second half that repeats what the first
  // implies, as in 只有文件没有文件夹, adds nothing, and one that contradicts it is refused.
  struct Case {
    const wchar_t* text;
    const wchar_t* value;  // null: false
  } cases[] = {{L"只有文件", kA},
               {L"全是文件夹", kB},
               {L"只有子目录", kB},
               {L"只有文件或文件夹", L"有文件和没有子文件夹或者有目录和没有文件"},
               {L"只有文件和文件夹", nullptr},
               {L"只有文件没有文件", nullptr},
               {L"只有文件没有文件夹", kA},
               {L"有文件", nullptr}};
  for (const Case& c : cases) {
    // A refused phrase must leave this text in place.
    std::wstring v = L"kept";
    EXPECT_EQ(ZemOnlyKindPhrase(c.text, v), c.value != nullptr) << U8(c.text);
    EXPECT_EQ(v, c.value ? c.value : L"kept") << U8(c.text);
  }
  EXPECT_EQ(ZemOnlyKindCode(L"只含有了文件"), 1);
}

class BothContain : public ZemPinnedClock {
 protected:
  void SetUp() override {
    ZemPinnedClock::SetUp();
    frame = std::make_unique<ZemFrameFake>();
    // 隐藏又 is scripted as well as 隐藏, so a list can be cut before or after 又. That double reading
    // is what makes the backtracking test search.
    for (const wchar_t* w : {L"图片", L"视频", L"音乐", L"隐藏", L"隐藏又"})
      frame->Answer(w, true, {ZemChip{12, w, -1, -1, -2}});
  }
  void TearDown() override {
    frame.reset();
    ZemPinnedClock::TearDown();
  }
  std::unique_ptr<ZemFrameFake> frame;
  ZemSplitContext context;
};

// Items joined by 既…又 or closed by 都有 come out joined with 和, while 有…也有 and 有…又有 keep their own
// joining word in the value.
TEST_F(BothContain, Values) {
  struct Case {
    const wchar_t* text;
    const wchar_t* value;
  } cases[] = {{L"既有图片又有视频", L"图片和视频"},
               {L"图片和视频都有", L"图片和视频"},
               {L"有图片也有视频", L"图片也有视频"},
               {L"有图片又有视频", L"图片又有视频"},
               {L"既有图片又有视频又有音乐", L"图片和视频和音乐"}};
  for (const Case& c : cases) {
    std::wstring v;
    EXPECT_TRUE(ZemBothContainValue(c.text, v, context, false)) << U8(c.text);
    EXPECT_EQ(v, c.value) << U8(c.text);
  }
  std::wstring v;
  EXPECT_FALSE(ZemBothContainValue(L"没有图片", v, context, false));
  frame->Answer(L"上周修改的", true, {ZemChip{4, L"上周修改的", -1, -1, -2}});
  EXPECT_FALSE(ZemBothContainValue(L"上周修改的有照片", v, context, true));  // 的 binds, no both-list
}

// Without a memo the backtracking doubles with every item; with it the
// number of nested steps grows linearly.
TEST_F(BothContain, BacktrackingStaysLinear) {
  auto steps = [&](int items) {
    std::wstring text = L"既有隐藏";
    for (int i = 0; i < items; ++i) text += L"又有隐藏";
    // 只读 has no scripted answer, so the whole list fails at its end and every earlier cut has to
    // be tried again.
    text += L"又有只读";
    // The counter keeps running, so the difference gives the steps of this call. The memo is
    // cleared before the call so that a shorter text cannot lend its results to a longer one.
    const uint64_t before = ZemBothContainCalls();
    std::wstring v;
    ZemClearFragmentMemo();
    EXPECT_FALSE(ZemBothContainValue(text, v, context, false)) << items;
    return ZemBothContainCalls() - before;
  };
  const uint64_t ten = steps(10), twenty = steps(20), thirty = steps(30);
  // Ten more items may cost about twice the previous ten and a little over. If every item doubled
  // the work, ten more would multiply it by 1024.
  EXPECT_LE(thirty - twenty, (twenty - ten) * 2 + 4);
  EXPECT_LT(thirty, 400u);
  // The same chain without the unknown last word succeeds and yields 11 items: the first and ten
  // repeats.
  std::wstring text = L"既有隐藏";
  for (int i = 0; i < 10; ++i) text += L"又有隐藏";
  std::wstring v;
  ASSERT_TRUE(ZemBothContainValue(text, v, context, false));
  std::wstring expected = L"隐藏";
  for (int i = 0; i < 10; ++i) expected += L"和隐藏";
  EXPECT_EQ(v, expected);
}

TEST_F(BothContain, FolderRecognisers) {
  ZemChipList list;
  // Three recognisers add to one list on purpose, to show that they append and share the folder
  // chip.
  ASSERT_TRUE(ZemRecognizeOnlyKindFolder(L"只有文件的文件夹", list));
  ASSERT_TRUE(ZemRecognizeBothContainFolder(L"既有图片又有视频的文件夹", list, context));
  frame->Answer(L"jpg", true, {ZemChip{12, L"jpg", -1, -1, -2}});
  ASSERT_TRUE(ZemRecognizeConditionFolder(L"jpg的文件夹", list, context));
  const ZemChipList expected{ZemChip{15, kA, -1, -1, -2}, ZemChip{12, L"文件夹", -1, -1, -2},
                             ZemChip{15, L"图片和视频", -1, -1, -2}, ZemChip{15, L"jpg", -1, -1, -2}};
  EXPECT_EQ(list, expected);  // the kind chip {12, 文件夹} stands once
  // The frame understands this size, yet it is refused as a condition on a folder's contents.
  frame->Answer(L"大于1G", true, {ZemChip{6, L"大于1G", -1, -1, -2}});
  ZemChipList none;
  EXPECT_FALSE(ZemRecognizeConditionFolder(L"大于1G的文件夹", none, context));
  EXPECT_TRUE(ZemIsUnexpressibleOnlyFolder(L"只有图片的文件夹"));
  EXPECT_FALSE(ZemIsUnexpressibleOnlyFolder(L"只有文件的文件夹"));
  // The verb matters: 有 accepts both a plain word and an extension, 带 accepts 报告 but not jpg. The
  // folder also has to come before the verb.
  EXPECT_TRUE(ZemIsFolderContainsThing(L"文件夹里面有报告"));
  EXPECT_TRUE(ZemIsFolderContainsThing(L"文件夹里面有jpg"));
  EXPECT_TRUE(ZemIsFolderContainsThing(L"文件夹里面带报告"));
  EXPECT_FALSE(ZemIsFolderContainsThing(L"文件夹里面带jpg"));
  EXPECT_FALSE(ZemIsFolderContainsThing(L"有报告的文件夹"));
  EXPECT_TRUE(none.empty());
}

TEST_F(BothContain, InnerChips) {
  frame->Answer(L"jpg", true, {ZemChip{12, L"jpg", -1, -1, -2}});
  ZemChipList list;
  ASSERT_TRUE(ZemContainsInnerToChips(L"jpg", &list, 0, nullptr));
  // The list is replaced here rather than extended: after the next call the jpg chip is gone, and
  // a refusal leaves the list empty even though the call before had filled it.
  EXPECT_EQ(list, (ZemChipList{ZemChip{12, L"jpg", -1, -1, -2}}));
  ASSERT_TRUE(ZemContainsInnerToChips(L"报告(2023)", &list, 0, nullptr));
  EXPECT_EQ(list, (ZemChipList{ZemChip{1, L"报告\\(2023\\)", 1, -1, -2}}));
  // Refused are bare verbs, a single character, attribute letters, counts, vague times, a trailing
  // 之类 and empty text. 属性说明 below passes, so 属性 alone does not cause a refusal.
  for (const wchar_t* s : {L"有", L"包含", L"报", L"属性H或S", L"3个以上", L"很久以前的", L"照片之类", L""}) {
    EXPECT_FALSE(ZemContainsInnerToChips(s, &list, 0, nullptr)) << U8(s);
    EXPECT_TRUE(list.empty()) << U8(s);
  }
  EXPECT_TRUE(ZemContainsInnerToChips(L"属性说明", &list, 0, nullptr));
  EXPECT_TRUE(ZemContainsInnerToChips(L"那些", &list, 0, nullptr));  // the which-word needs something before it
  // Without a list to fill, even a word that was accepted above is refused.
  EXPECT_FALSE(ZemContainsInnerToChips(L"jpg", nullptr, 0, nullptr));
}

}  // namespace
