// Tests of CompileRegex against the real PCRE2 8-bit library: UTF mode from
// non-ASCII bytes, the holder freed on recompilation, error codes.
#include <gtest/gtest.h>

#include "engine/foundation/threads/regex.h"
#include "engine/foundation/threads/regex_text.h"

#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

namespace zem {
namespace {

uint32_t CompiledOptions(const RegexCodeHolder& holder) {
  uint32_t options = 0;
  pcre2_pattern_info_8(holder.get(), PCRE2_INFO_ALLOPTIONS, &options);
  return options;
}

TEST(CompileRegex, AsciiPatternStaysOutOfUtfMode) {
  RegexCodeHolder holder;
  int32_t code = 0;
  size_t offset = 99;
  ASSERT_TRUE(CompileRegex(holder, "^a.c$", -1, 0, &code, &offset));
  EXPECT_TRUE(holder);
  EXPECT_EQ(CompiledOptions(holder) & PCRE2_UTF, 0u);
  EXPECT_EQ(Pcre2ErrorText(code), L"无错误");
}

TEST(CompileRegex, NonAsciiPatternTurnsOnUtf) {
  RegexCodeHolder holder;
  int32_t code = 0;
  size_t offset = 0;
  const char pattern[] = "报告.+";
  ASSERT_TRUE(CompileRegex(holder, pattern, -1, 0, &code, &offset));
  EXPECT_NE(CompiledOptions(holder) & PCRE2_UTF, 0u);

  // In UTF mode "." takes the whole character: 报告 followed by 表 matches.
  pcre2_match_data_8* match = pcre2_match_data_create_from_pattern_8(holder.get(), nullptr);
  const char subject[] = "报告表";
  EXPECT_EQ(pcre2_match_8(holder.get(), reinterpret_cast<PCRE2_SPTR8>(subject), sizeof(subject) - 1, 0, 0, match,
                          nullptr),
            1);
  size_t* ov = pcre2_get_ovector_pointer_8(match);
  EXPECT_EQ(ov[1] - ov[0], sizeof(subject) - 1);
  pcre2_match_data_free_8(match);
}

TEST(CompileRegex, ExplicitLengthIsHonouredAndNeverReadPast) {
  // Only the first 3 bytes belong to the pattern; the high bytes after them
  // must not switch UTF on.
  const char buffer[] = {'a', 'b', 'c', '\xE6', '\x8A', '\xA5'};
  EXPECT_FALSE(RegexPatternNeedsUtf(buffer, 3));
  EXPECT_TRUE(RegexPatternNeedsUtf(buffer, 6));
  EXPECT_FALSE(RegexPatternNeedsUtf("ab\0\xE6", 4));  // stops at the first NUL
  RegexCodeHolder holder;
  int32_t code = 0;
  size_t offset = 0;
  ASSERT_TRUE(CompileRegex(holder, buffer, 3, 0, &code, &offset));
  EXPECT_EQ(CompiledOptions(holder) & PCRE2_UTF, 0u);
}

TEST(CompileRegex, SecondCompileFreesTheFirstEvenWhenItFails) {
  RegexCodeHolder holder;
  int32_t code = 0;
  size_t offset = 0;
  ASSERT_TRUE(CompileRegex(holder, "abc", -1, 0, &code, &offset));
  ASSERT_TRUE(holder);
  EXPECT_FALSE(CompileRegex(holder, "ab(c", -1, 0, &code, &offset));
  EXPECT_FALSE(holder);
  EXPECT_EQ(code, 114);
  EXPECT_EQ(offset, 4u);
  EXPECT_EQ(Pcre2ErrorText(code), L"缺少右圆括号 )");

  EXPECT_FALSE(CompileRegex(holder, "abc\\", -1, 0, &code, &offset));
  EXPECT_EQ(Pcre2ErrorText(code), L"模式末尾出现反斜杠 \\");
  ASSERT_TRUE(CompileRegex(holder, "x+", -1, 0, &code, &offset));
  EXPECT_TRUE(holder);
}

TEST(CompileRegex, InvalidUtf8IsAnErrorNotACrash) {
  RegexCodeHolder holder;
  int32_t code = 0;
  size_t offset = 0;
  const char bad[] = "a\xFF";
  EXPECT_FALSE(CompileRegex(holder, bad, -1, 0, &code, &offset));
  EXPECT_LT(code, 0);  // UTF-8 errors are reported with negative codes
  EXPECT_FALSE(Pcre2ErrorText(code).empty());
}

}  // namespace
}  // namespace zem
