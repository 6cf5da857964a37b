// Tests of the PCRE2 message texts and the capture-group cutter.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/foundation/threads/regex_text.h"

namespace zem {
namespace {

TEST(Pcre2ErrorText, GivesTheMessagesOfCompileAndMatchCodes) {
  struct Case {
    int32_t code;
    const wchar_t* text;
  } cases[] = {
      {100, L"无错误"},
      {101, L"模式末尾出现反斜杠 \\"},
      {114, L"缺少右圆括号 )"},
      {137, L"PCRE2 不支持 \\F、\\L、\\l、\\N{name}、\\U 或 \\u, 如需匹配中文可使用: [\\x{4E00}-\\x{9FA5}]"},
      {220, L"传入的 erroroffset 为 nullptr"},
      {-1, L"无匹配"},
      {-2, L"部分匹配"},
      {-47, L"匹配限制已超出"},
      {-75, L"环视断言中禁止使用 \\K"},
      // Outside the tables: empty.
      {0, L""},
      {42, L""},
      {99, L""},
      {221, L""},
      {-76, L""},
      {INT32_MAX, L""},
      {INT32_MIN, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(Pcre2ErrorText(c.code), c.text) << c.code;
}

TEST(Pcre2ErrorText, EveryCodeInsideTheTablesHasAText) {
  for (int32_t code = 100; code <= 220; ++code) EXPECT_FALSE(Pcre2ErrorText(code).empty()) << code;
  for (int32_t code = -75; code <= -1; ++code) EXPECT_FALSE(Pcre2ErrorText(code).empty()) << code;
}

TEST(RegexGroupText, CutsGroupsAndLeavesUnsetOnesEmpty) {
  const Text subject = L"报告2024年.txt";
  const size_t unset = ~static_cast<size_t>(0);
  // Group 0 the whole match, 1 "2024", 2 unset, 3 reversed, 4 past the end.
  const size_t offsets[] = {0, 11, 2, 6, unset, unset, 5, 3, 9, 40};
  EXPECT_EQ(RegexGroupText(offsets, subject, 0), subject);
  EXPECT_EQ(RegexGroupText(offsets, subject, 1), L"2024");
  EXPECT_EQ(RegexGroupText(offsets, subject, 2), L"");
  EXPECT_EQ(RegexGroupText(offsets, subject, 3), L"");
  EXPECT_EQ(RegexGroupText(offsets, subject, 4), L"xt");  // clamped to the subject
  EXPECT_EQ(RegexGroupText(offsets, subject, -1), L"");
  EXPECT_EQ(RegexGroupText(nullptr, subject, 0), L"");
}

}  // namespace
}  // namespace zem
