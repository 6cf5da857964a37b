#include "app/base/program_utils.h"

#include <gtest/gtest.h>

#include "app/base/localisation.h"

namespace {

int64_t g_now = 0;
int64_t FixedNow() { return g_now; }

class ProgramUtils : public ::testing::Test {
 protected:
  void SetUp() override {
    ZemLanguageTable& en = ZemLanguageTables()[2];
    en[L"时间.N万"] = L"({0} wan)";
    en[L"时间.刚刚"] = L"just now";
    en[L"时间.N分钟"] = L"{0} min";
    en[L"时间.N小时"] = L"{0} h";
    en[L"时间.N天"] = L"{0} d";
    en[L"时间.N个月"] = L"{0} mo";
    en[L"时间.N年"] = L"{0} y";
    en[L"属性.只读"] = L"RO";
    en[L"属性.归档"] = L"A";
    en[L"属性.目录"] = L"D";
    ZemSetCurrentLanguageSource([] { return 2; });
    g_now = 1700000000000LL;
    ZemSetClockForTests(FixedNow);
  }
  void TearDown() override {
    ZemLanguageTables()[2].clear();
    ZemSetCurrentLanguageSource(nullptr);
    ZemSetClockForTests(nullptr);
  }
};

TEST_F(ProgramUtils, FormatFillsOnlyBracedDigitsZeroToThree) {
  const struct {
    const wchar_t* tmpl;
    const wchar_t* expected;
  } cases[] = {
      {L"{0}/{1}", L"a/b"},    {L"{4}", L"{4}"},   {L"x{0", L"x{0"},
      {L"{", L"{"},            {L"{{0}}", L"{a}"}, {L"{3}{2}", L"dc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZemFormat(c.tmpl, L"a", L"b", L"c", L"d"), c.expected) << c.tmpl;
  }
}

TEST_F(ProgramUtils, CountChoicesTakeTheFirstFormOnlyForOne) {
  const struct {
    const wchar_t* tmpl;
    const wchar_t* count;
    const wchar_t* expected;
  } cases[] = {
      {L"{0} {0:item|items}", L"1", L"1 item"},
      {L"{0} {0:item|items}", L"2", L"2 items"},
      {L"{0} {0:item|items}", L"0", L"0 items"},
      {L"{0} {0:item|items}", L"1,001", L"1,001 items"},
      {L"{1} {1:group|groups}", L"1", L"b groups"},
      {L"{0:this one|these {0} and {1}}", L"7", L"these 7 and b"},
      {L"{0:|s}", L"1", L""},
      // Not choices: copied as they are.
      {L"{0:item}", L"1", L"{0:item}"},
      {L"{0:a|b", L"1", L"{0:a|b"},
      {L"{4:a|b}", L"1", L"{4:a|b}"},
      {L"{0:a{x}|b}", L"1", L"{0:a{x}|b}"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZemFormat(c.tmpl, c.count, L"b"), c.expected) << c.tmpl << " " << c.count;
}

TEST_F(ProgramUtils, CountsAreGroupedAndLargeOnesGetTenThousands) {
  EXPECT_EQ(ZemFormatThousands(1234567), L"1,234,567");
  EXPECT_EQ(ZemFormatThousands(999), L"999");
  EXPECT_EQ(ZemFormatThousands(0), L"0");
  EXPECT_EQ(ZemFormatThousands(1000), L"1,000");
  EXPECT_EQ(ZemFormatLargeCount(9999), L"9,999");
  EXPECT_EQ(ZemFormatLargeCount(123456), L"123,456(12.3 wan)");
  EXPECT_EQ(ZemFormatLargeCount(20000), L"20,000(2 wan)");
}

TEST_F(ProgramUtils, RelativeTimes) {
  const int64_t s = 1000, day = 86400 * s;
  const struct {
    int64_t ago;
    const wchar_t* expected;
  } cases[] = {
      {59 * s, L"just now"}, {61 * s, L"1 min"},  {3 * 3600 * s, L"3 h"},
      {20 * day, L"20 d"},   {45 * day, L"1 mo"}, {400 * day, L"1 y"},
      {-30 * s, L"just now"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZemFormatRelativeTime(g_now - c.ago), c.expected) << c.ago;
  }
  EXPECT_EQ(ZemFormatRelativeTime(0), L"-");
  // More than a minute ahead: the absolute date and time (TZ is UTC under tests).
  EXPECT_EQ(ZemFormatRelativeTime(g_now + 120 * s), L"2023-11-14 22:15");
  EXPECT_EQ(ZemFormatDate(g_now), L"2023-11-14");
  EXPECT_EQ(ZemFormatDateTime(-5), L"-");
}

TEST_F(ProgramUtils, AttributeTexts) {
  EXPECT_EQ(ZemFormatAttributes(0x21), L"RO A");
  EXPECT_EQ(ZemFormatAttributes(0x80), L"-");
  EXPECT_EQ(ZemFormatAttributes(0), L"-");
  EXPECT_EQ(ZemFormatAttributes(0x11), L"D RO");
}

TEST_F(ProgramUtils, TrimQuoteAndConvert) {
  EXPECT_EQ(ZemBetween(L"  x y  ", L" "), L"x y");
  EXPECT_EQ(ZemBetween(L"   ", L" "), L"");
  EXPECT_EQ(ZemSqlQuote(L"it's"), L"it''s");
  EXPECT_EQ(ZemSqlLiteralUtf8(L"文'件"), "'文''件'");
  EXPECT_EQ(ZemJsonQuote(L"a\"b"), "\"a\\\"b\"");
  EXPECT_EQ(ZemWideToUtf8(ZemUtf8ToWide("中文 ok")), "中文 ok");
  EXPECT_EQ(ZemUtf8ToWide(static_cast<const char*>(nullptr)), L"");
  EXPECT_EQ(ZemWideToUtf8(static_cast<const wchar_t*>(nullptr)), "");
}

TEST_F(ProgramUtils, JsonParsingReportsErrorsAndDepth) {
  std::string err;
  EXPECT_TRUE(ZemParseJson("{\"a\":[1,2]}", &err).is<picojson::object>());
  EXPECT_TRUE(err.empty());
  ZemParseJson("{\"a\":", &err);
  EXPECT_FALSE(err.empty());
  ZemParseJson("[1] x", &err);
  EXPECT_FALSE(err.empty());
  std::string deep(101, '[');
  deep += std::string(101, ']');
  ZemParseJson(deep, &err);
  EXPECT_FALSE(err.empty());
  std::string ok(100, '[');
  ok += std::string(100, ']');
  ZemParseJson(ok, &err);
  EXPECT_TRUE(err.empty());
  // Brackets inside strings do not count.
  ZemParseJson("[\"" + std::string(200, '[') + "\"]", &err);
  EXPECT_TRUE(err.empty());
}

TEST_F(ProgramUtils, ExeDirHasNoTrailingBackslash) {
  std::wstring dir = ZemExeDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), L'\\');
  EXPECT_GT(ZemGetDpi(nullptr), 0);
}

}  // namespace
