/*
 * Checks the reading of Chinese and ASCII numerals in three ways: a table of fixed cases, a round
 * trip and random strings. For the round trip, Chinese and Section write a number out
 * independently of the parser, and ZemParseNumeral must return the same number. The random strings
 * look for overflow, which would show as a negative or too large value.
 */
#include "app/plainspeech/numerals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "app/plainspeech/text.h"

namespace {

TEST(Numerals, ParseTable) {
  // A last digit straight after a unit counts in the next lower place: 一百二 is 120 and 两万五 is
  // 25000, while 零 stops this, so 一百零五 is 105. Digits without units are read in a row, 二〇二四 as
  // 2024. Eighteen ASCII digits are accepted and nineteen refused; 九百万亿 is accepted and 一千万亿
  // refused.
  struct Case {
    const wchar_t* text;
    int64_t value;  // -1: refused
  } cases[] = {
      {L"", -1},
      {L"0", 0},
      {L"007", 7},
      {L"123456789012345678", 123456789012345678LL},
      {L"1234567890123456789", -1},
      {L"十", 10},
      {L"十五", 15},
      {L"二十", 20},
      {L"一百", 100},
      {L"一百零五", 105},
      {L"一百二", 120},
      {L"一百二十", 120},
      {L"两千三", 2300},
      {L"三千零二十", 3020},
      {L"万", 10000},
      {L"两万五", 25000},
      {L"一万二", 12000},
      {L"12万", 120000},
      {L"一亿二千万", 120000000},
      {L"一万亿", 1000000000000LL},
      {L"廿", 20},
      {L"卅", 30},
      {L"廿一", 21},
      {L"一百廿", 120},
      {L"二〇二四", 2024},
      {L"两三", 23},
      {L"一二三", 123},
      {L"廿三", 23},
      {L"九百万亿", 900000000000000LL},
      {L"一千万亿", -1},
      {L"九十万亿", 90000000000000LL},
      {L"1.5万", -1},
      {L"三个", -1},
      {L"十x", -1},
      {L"壹佰贰拾", 120},
      {L"3百", 300},
      // Two large units: the digit after 万 or 亿 stands as it is.
      {L"3亿5万", 300050000},
      {L"一亿一万", 100010000},
      {L"一百二万", 1200000},
      {L"一亿二", 120000000},
      {L"三百五", 350},
      {L"一千零五", 1005},
  };
  for (const Case& c : cases) {
    // A value that no case expects, so a refusal that writes to the output is noticed.
    int64_t v = -77;
    bool ok = ZemParseNumeral(c.text, &v);
    if (c.value < 0) {
      EXPECT_FALSE(ok) << ZemWStringToUtf8(c.text);
      EXPECT_EQ(v, -77) << "value left unchanged";
    } else {
      EXPECT_TRUE(ok) << ZemWStringToUtf8(c.text);
      EXPECT_EQ(v, c.value) << ZemWStringToUtf8(c.text);
    }
  }
}

TEST(Numerals, SmallCount) {
  int64_t v = -1;
  // Two neighbouring digits are an approximate count here and the larger one is taken, 3;
  // ZemParseNumeral reads the same text as 23.
  EXPECT_TRUE(ZemParseSmallCount(L"两三", &v));
  EXPECT_EQ(v, 3);
  EXPECT_TRUE(ZemParseSmallCount(L"俩", &v));
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(ZemParseSmallCount(L"十二", &v));
  EXPECT_EQ(v, 12);
  EXPECT_TRUE(ZemParseSmallCount(L"七八", &v));
  EXPECT_EQ(v, 8);
  v = 99;
  EXPECT_FALSE(ZemParseSmallCount(L"一二三", &v));
  EXPECT_FALSE(ZemParseSmallCount(L"", &v));
  EXPECT_FALSE(ZemParseSmallCount(L"x", &v));
  EXPECT_EQ(v, 99);
}

TEST(Numerals, CharacterTables) {
  EXPECT_EQ(ZemDigitValue(L'〇'), 0);
  EXPECT_EQ(ZemDigitValue(L'貳'), 2);
  EXPECT_EQ(ZemDigitValue(L'叄'), 3);
  EXPECT_EQ(ZemDigitValue(L'玖'), 9);
  // An unknown character gives -1 because 0 is a real digit. For units 0 is free to mean none.
  EXPECT_EQ(ZemDigitValue(L'x'), -1);
  EXPECT_EQ(ZemDigitValue(L'\0'), -1);
  EXPECT_EQ(ZemNumeralUnitValue(L'陌'), 100);
  EXPECT_EQ(ZemNumeralUnitValue(L'億'), 100000000);
  EXPECT_EQ(ZemNumeralUnitValue(L'x'), 0);
  EXPECT_TRUE(ZemIsNumeralChar(L'廿'));
  EXPECT_TRUE(ZemIsNumeralChar(L'萬'));
  EXPECT_FALSE(ZemIsNumeralChar(L'个'));
}

// The standard reading of n, written the test's own way: sections of four
// digits under 万 and 亿, 零 for every gap, 一十 kept inside a number.
std::wstring Section(int64_t n, bool leadingZero) {
  static const wchar_t* digits = L"零一二三四五六七八九";
  static const wchar_t* units[] = {L"千", L"百", L"十", L""};
  int64_t parts[4] = {n / 1000, n / 100 % 10, n / 10 % 10, n % 10};
  std::wstring out;
  // A zero is only noted here and written before the next digit that is not zero. A run of zeros
  // thus gives one 零 and trailing zeros give none: 1005 becomes 一千零五 and 1200 becomes 一千二百.
  bool zero = leadingZero;
  bool started = false;
  for (int i = 0; i < 4; ++i) {
    if (parts[i] == 0) {
      if (started || leadingZero) zero = true;
      continue;
    }
    if (zero && (started || leadingZero)) out += L"零";
    zero = false;
    out += digits[parts[i]];
    out += units[i];
    started = true;
  }
  return out;
}

std::wstring Chinese(int64_t n) {
  if (n == 0) return L"零";
  int64_t yi = n / 100000000, wan = n / 10000 % 10000, one = n % 10000;
  std::wstring out;
  bool any = false;
  if (yi > 0) {
    // Calls itself because the part above 亿 can exceed four digits: 900000000000000 has 9000000
    // there, written 九百万.
    out += Chinese(yi) + L"亿";
    any = true;
  }
  if (wan > 0) {
    out += Section(wan, any && wan < 1000);
    out += L"万";
    any = true;
  } else if (any && one > 0) {
    // With no 万 section the gap is written here, so the last section is not asked for a second 零:
    // 100000005 becomes 一亿零五.
    out += L"零";
  }
  if (one > 0) out += Section(one, any && wan > 0 && one < 1000);
  return out;
}

TEST(Numerals, StandardWritingRoundTrips) {
  // Tests the writer itself first, as the round trip is worth nothing if it is wrong.
  EXPECT_EQ(Chinese(10203), L"一万零二百零三");
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    int64_t n;
    // Four ranges, because evenly drawn large numbers would hardly ever be small. The last case
    // multiplies by a power of ten up to 10 to the 10th, which gives long runs of zeros.
    switch (i % 4) {
      case 0: n = int64_t(rng() % 900000000000001ULL); break;
      case 1: n = int64_t(rng() % 100000000ULL); break;
      case 2: n = int64_t(rng() % 100000ULL); break;
      default: n = int64_t(rng() % 10000ULL) * int64_t(std::pow(10, rng() % 11)); break;
    }
    if (n > 900000000000000LL) n = 900000000000000LL;
    std::wstring w = Chinese(n);
    int64_t v = -1;
    ASSERT_TRUE(ZemParseNumeral(w, &v)) << n << " " << ZemWStringToUtf8(w);
    ASSERT_EQ(v, n) << ZemWStringToUtf8(w);
  }
}

TEST(Numerals, BadInputNeverOverflows) {
  std::mt19937 rng(11);
  const std::wstring alphabet = L"0123456789零一二两三四五六七八九十百千万亿廿卅";
  for (int i = 0; i < 20000; ++i) {
    std::wstring s;
    size_t len = 1 + rng() % 30;
    for (size_t k = 0; k < len; ++k) s += alphabet[rng() % alphabet.size()];
    int64_t v = 0;
    if (ZemParseNumeral(s, &v)) {
      EXPECT_GE(v, 0);
      // Plain digit rows, ASCII or Chinese, are not held to kZemNumeralLimit; the limit is checked
      // only when a unit occurs.
      bool ascii = s.find_first_not_of(L"0123456789") == std::wstring::npos;
      bool digitSeq = true;
      for (wchar_t c : s)
        if (ZemNumeralUnitValue(c) > 0) digitSeq = false;
      if (!ascii && !digitSeq) EXPECT_LE(v, kZemNumeralLimit) << ZemWStringToUtf8(s);
    }
  }
  // 400 digits exceed any 64-bit integer and must be refused, alone and in front of a unit.
  EXPECT_FALSE(ZemParseNumeral(std::wstring(400, L'9'), nullptr));
  EXPECT_FALSE(ZemParseNumeral(std::wstring(400, L'9') + L"万", nullptr));
}

}  // namespace
