#include "app/links/split_lines.h"

#include <gtest/gtest.h>

#include "app/base/localisation.h"

namespace {

struct SplitCase {
  const wchar_t* text;
  std::vector<std::wstring> lines;
};

TEST(SplitLinesTruncated, LineFeedsAndCarriageReturns) {
  const SplitCase cases[] = {
      {L"", {L""}},
      {L"a", {L"a"}},
      {L"a\nb\nc\n", {L"a", L"b", L"c", L""}},
      {L"a\r\nb\rc\n", {L"a", L"b\rc", L""}},
      {L"a\r\r\nb", {L"a\r", L"b"}},
      {L"\n\n", {L"", L"", L""}},
      {L"\r\n", {L"", L""}},
      {L"x\r", {L"x\r"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(ZemSplitLinesTruncated(c.text), c.lines) << c.text;
}

TEST(SplitLinesTruncated, StopsAfterTheLimitWithTheNotice) {
  std::wstring exact;
  for (size_t i = 0; i < kZemSplitLinesLimit - 1; ++i) exact += L"l\n";
  exact += L"last";
  std::vector<std::wstring> lines = ZemSplitLinesTruncated(exact);
  ASSERT_EQ(lines.size(), kZemSplitLinesLimit);
  EXPECT_EQ(lines.back(), L"last");

  // One line feed more makes a 20,001st line: the notice stands for it.
  lines = ZemSplitLinesTruncated(exact + L"\n");
  ASSERT_EQ(lines.size(), kZemSplitLinesLimit + 1);
  EXPECT_EQ(lines[kZemSplitLinesLimit - 1], L"last");
  EXPECT_EQ(lines.back(), ZemTr(L"对话框.截断提示"));

  std::wstring many;
  for (int i = 0; i < 30000; ++i) many += std::to_wstring(i) + L"\r\n";
  lines = ZemSplitLinesTruncated(many);
  ASSERT_EQ(lines.size(), kZemSplitLinesLimit + 1);
  EXPECT_EQ(lines[19999], L"19999");
  EXPECT_EQ(lines.back(), ZemTr(L"对话框.截断提示"));
}

}  // namespace
