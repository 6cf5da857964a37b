/*
 * Pins the edge behaviour of the shared text helpers: folding, trimming, UTF-8 output, searching,
 * comparing and regex escaping. The cases are independent and mostly show where a helper stops,
 * such as which characters it leaves alone.
 */
#include "app/plainspeech/text.h"

#include <gtest/gtest.h>

namespace {

// Full-width letters and digits fold, but full-width signs such as ＞ and ， stay. An inner U+3000
// becomes a plain space, while U+00A0 is not trimmed even at the ends.
TEST(Text, NormalizeFoldsFullWidthAndTrims) {
  struct Case {
    std::wstring in, out;
  } cases[] = {
      {L"\u3000ＡＢｃ１２\u3000", L"ABc12"},
      {L"＞＝", L"＞＝"},
      {L"a，b", L"a，b"},
      {L"a\u3000b", L"a b"},
      {L" \t\r\n", L""},
      {L"\u3000\u3000", L""},
      {L"\u00A0x\u00A0", L"\u00A0x\u00A0"},
      {L"", L""},
      {L"Ｚｚ０９", L"Zz09"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZemNormalizeText(c.in), c.out) << ZemWStringToUtf8(c.in);
  EXPECT_EQ(ZemTrimBlanks(L"  a b \n"), L"a b");
}

TEST(Text, Utf8Conversion) {
  EXPECT_EQ(ZemWStringToUtf8(L"中"), "\xE4\xB8\xAD");
  EXPECT_EQ(ZemWStringToUtf8(L""), "");
  std::wstring withNul(L"a\0b", 3);
  EXPECT_EQ(ZemWStringToUtf8(withNul), std::string("a\0b", 3));
  // Wine turns a lone surrogate into U+FFFD, as Windows does.
  std::wstring lone(1, wchar_t(0xD800));
  EXPECT_EQ(ZemWStringToUtf8(lone), "\xEF\xBF\xBD");
  std::wstring loneInside = L"a" + lone + L"b";
  // The literal is split before b, which would otherwise be read as another hex digit of the
  // escape.
  EXPECT_EQ(ZemWStringToUtf8(loneInside), "a\xEF\xBF\xBD" "b");
}

TEST(Text, CompareAt) {
  EXPECT_EQ(ZemCompareAt(L"文件夹", 0, 2, L"文件"), 0);
  EXPECT_LT(ZemCompareAt(L"文件", 0, 3, L"文件夹"), 0);
  EXPECT_GT(ZemCompareAt(L"文件夹", 0, 3, L"文件"), 0);
  // A length past the end is cut to what is there: 9 from index 2 compares the two characters 文件.
  EXPECT_EQ(ZemCompareAt(L"ab文件", 2, 9, L"文件"), 0);
}

TEST(Text, FindNotOf) {
  EXPECT_EQ(ZemFindFirstNotOf(L"  ab ", L" "), 2);
  EXPECT_EQ(ZemFindLastNotOf(L"  ab ", L" "), 3);
  EXPECT_EQ(ZemFindFirstNotOf(L"   ", L" "), -1);
  EXPECT_EQ(ZemFindLastNotOf(L"   ", L" "), -1);
  EXPECT_EQ(ZemFindFirstNotOf(L"", L" "), -1);
  EXPECT_EQ(ZemFindLastNotOf(L"", L" "), -1);
  // A set with a character past U+00FF takes the direct look-up; same answers.
  EXPECT_EQ(ZemFindFirstNotOf(L"\u3000 ab", L" \u3000"), 2);
  EXPECT_EQ(ZemFindLastNotOf(L"ab\u3000", L" \u3000"), 1);
  EXPECT_EQ(ZemFindFirstNotOf(L"\u0100", L" "), 0);
}

// Characters such as -, #, space and / stay unescaped.
TEST(Text, RegexEscape) {
  EXPECT_EQ(ZemRegexEscape(L"a.b(x)[1]"), L"a\\.b\\(x\\)\\[1\\]");
  EXPECT_EQ(ZemRegexEscape(L"a-b"), L"a-b");
  EXPECT_EQ(ZemRegexEscape(L"\\^$|?*+{}"), L"\\\\\\^\\$\\|\\?\\*\\+\\{\\}");
  EXPECT_EQ(ZemRegexEscape(L"# /中"), L"# /中");
}

TEST(Text, CaselessRuleFoldsAsciiOnly) {
  EXPECT_TRUE(ZemEquals(L"JPG", L"jpg", true));
  EXPECT_FALSE(ZemEquals(L"JPG", L"jpg", false));
  EXPECT_FALSE(ZemEquals(L"ＪＰＧ", L"jpg", true));
  EXPECT_TRUE(ZemEndsWith(L"abcDE", L"de", true));
  // A word that runs past the end of the text does not match.
  EXPECT_FALSE(ZemMatchAt(L"ab", 1, L"bc"));
  std::wstring s = L"aXbXXc";
  ZemEraseAll(s, L"X");
  EXPECT_EQ(s, L"abc");
}

}  // namespace
