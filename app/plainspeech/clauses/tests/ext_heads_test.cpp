/*
 * Tests how a clause is cut into a leading rest and an extension or kind word at its end, and how
 * such a head combines with a keyword. Heads walks through the successive cuts of one clause; the
 * later tests hand a ready head chip to the has-keyword recogniser or split a name from an
 * extension at 、. A fake frame answers for a condition that stands before the keyword.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/testing/frame_fake.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

TEST(ExtHeads, TablesAreComplete) {
  EXPECT_TABLE(kZemHeadMovedWords, 9);
  EXPECT_TABLE(kZemConditionHasWords, 8);
  EXPECT_TABLE(kZemHasWordExceptions, 11);
  EXPECT_TABLE(kZemKeywordLabelWords, 6);
  EXPECT_EQ(std::wstring(kZemCjkHeadFollowers).size(), 12u);
}

// Every cut the interpreter would walk: (rest, head value) in order.
std::vector<std::pair<std::wstring, std::wstring>> Heads(const std::wstring& clause) {
  std::vector<std::pair<std::wstring, std::wstring>> out;
  size_t start = 0, cut = 0;
  std::wstring rest;
  ZemChip chip;
  while (ZemFindExtHead(clause, rest, chip, start, cut)) {
    out.emplace_back(rest, chip.value);
    // The search resumes one past the last cut; starting at the cut itself would find the same one
    // again.
    start = cut + 1;
  }
  return out;
}

class ExtHeadCuts : public ZemPinnedClock {};

TEST_F(ExtHeadCuts, Cuts) {
  // These loops forbid certain cuts and pass when there are none. 每个 is the opposite case: its cut
  // before pdf must turn up, whereas 三个 must never be left as a rest.
  for (const auto& [rest, head] : Heads(L"大于10mb")) EXPECT_NE(head, L"10mb") << U8(rest);
  for (const auto& [rest, head] : Heads(L"三个pdf")) EXPECT_NE(rest, L"三个");
  bool each = false;
  for (const auto& [rest, head] : Heads(L"每个pdf")) each = each || (rest == L"每个" && head == L"pdf");
  EXPECT_TRUE(each);
  for (const auto& [rest, head] : Heads(L"2023年10")) EXPECT_NE(head, L"10");
  const auto video = Heads(L"4K视频");
  ASSERT_FALSE(video.empty());
  // The last cut leaves an empty rest: 4K is absorbed and does not remain as a condition before
  // 视频.
  EXPECT_EQ(video.back(), (std::pair<std::wstring, std::wstring>{L"", L"视频"}));
  // The value parsers read 同的pdf as pdf; the head never cuts 合同 apart.
  const auto pdf = Heads(L"含有合同的pdf");
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(pdf.front(), (std::pair<std::wstring, std::wstring>{L"含有合同的", L"pdf"}));
  const auto file = Heads(L"pdf的文件");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.front().second, L"pdf");
}

TEST_F(ExtHeadCuts, HasKeyword) {
  ZemFrameFake frame;
  ZemSplitContext context;
  // The head chip is passed in ready made and is expected last, after the keyword and anything
  // before it.
  const ZemChip pdf{12, L"pdf", -1, -1, -2};
  ZemChipList list;
  ASSERT_TRUE(ZemRecognizeHasKeyword(L"不含合同的", pdf, list, context));
  EXPECT_EQ(list, (ZemChipList{ZemChip{1, L"^(?!(?:.*(?:合同)))", 1, -1, -2}, pdf}));
  list.clear();
  // Refused because the word after 含有 is itself an extension, and next because the head is a
  // folder.
  EXPECT_FALSE(ZemRecognizeHasKeyword(L"含有pdf的", ZemChip{12, L"文件", -1, -1, -2}, list, context));
  EXPECT_FALSE(ZemRecognizeHasKeyword(L"含有合同", ZemChip{12, L"文件夹", -1, -1, -2}, list, context));
  ASSERT_TRUE(ZemRecognizeHasKeyword(L"带副本", pdf, list, context));
  EXPECT_EQ(list, (ZemChipList{ZemChip{1, L"副本", 1, -1, -2}, pdf}));
  list.clear();
  // The text before 含有 goes to the frame, and its chip comes ahead of the keyword: time, name,
  // extension.
  frame.Answer(L"上周修改的", true, {ZemChip{4, L"上周修改的", -1, -1, -2}});
  ASSERT_TRUE(ZemRecognizeHasKeyword(L"上周修改的含有预算", pdf, list, context));
  EXPECT_EQ(list, (ZemChipList{ZemChip{4, L"上周修改的", -1, -1, -2}, ZemChip{1, L"预算", 1, -1, -2}, pdf}));
  list.clear();
  EXPECT_FALSE(ZemRecognizeHasKeyword(L"有效", pdf, list, context));  // 有效 is no has-word
  EXPECT_TRUE(list.empty());
}

TEST_F(ExtHeadCuts, NameCommaExt) {
  ZemChipList list;
  ASSERT_TRUE(ZemNameCommaExtClause(L"合同、docx", list));
  EXPECT_EQ(list, (ZemChipList{ZemChip{1, L"合同", 1, -1, -2}, ZemChip{12, L"docx", -1, -1, -2}}));
  list.clear();
  ASSERT_TRUE(ZemNameCommaExtClause(L"a.b、txt", list));
  // The name becomes a pattern, so its dot is escaped to match a real dot.
  EXPECT_EQ(list[0].value, L"a\\.b");
  list.clear();
  ASSERT_TRUE(ZemNameCommaExtClause(L"合同、报告、pdf", list));
  // The last 、 makes the cut; the earlier one stays inside the name.
  EXPECT_EQ(list[0].value, L"合同、报告");
  list.clear();
  // Left sides that are a drive, a path, a name word or an extension are not names, and 文件夹 on the
  // right is no extension. A missing separator or an empty side is refused too.
  for (const wchar_t* c : {L"C盘、txt", L"D:\\、txt", L"文件名、txt", L"合同、文件夹", L"mp3、txt", L"合同", L"、txt",
                           L"合同、", L""}) {
    EXPECT_FALSE(ZemNameCommaExtClause(c, list)) << U8(c);
    EXPECT_TRUE(list.empty()) << U8(c);
  }
}

}  // namespace
