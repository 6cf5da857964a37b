// DATE_TRUNC units, truncation and labels in other time zones, the column
// form's messages, the first-error rule, and interval texts.
#include <gtest/gtest.h>

#include "engine/database/rows/data_classes.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/conditions/sql_constants.h"
#include "engine/sql/conditions/sql_time.h"

namespace {

using namespace rg_Zemlok_SQL;

// Fixes the time zone for one test (the test prefix runs in UTC).
struct Zone {
  // The bias is UTC minus local time, so zones east of Greenwich are negative: -480 is UTC+8 and
  // -330 is UTC+5:30.
  explicit Zone(int biasMinutes) { rg_Zemlok_ShuJuKu::SetTimeZoneBiasMinutesForTests(biasMinutes); }
  // Puts back zero, not the earlier bias, so two zones must not be nested.
  ~Zone() { rg_Zemlok_ShuJuKu::SetTimeZoneBiasMinutesForTests(0); }
};

TEST(SqlTime, UnitCodes) {
  // Case and one plural "s" are ignored, but blanks are not trimmed: "days " gives 0, the code for
  // an unsupported unit.
  const struct {
    const char* text;
    int32_t code;
  } cases[] = {{"DAY", 3}, {"day", 3}, {"Days", 3}, {"WEEKS", 4}, {"week", 4}, {"year", 1}, {"Months", 2},
               {"hours", 5}, {"minute", 0}, {"quarter", 0}, {"", 0}, {"days ", 0}};
  for (const auto& c : cases) EXPECT_EQ(DateTruncUnitCode(c.text), c.code) << c.text;
}

TEST(SqlTime, TruncationAndLabelsInOtherZones) {
  {
    Zone plus8(-480);
    // Sunday 2026-11-08 10:00 local belongs to the week of Monday 11-02.
    const int64_t sunday = SqlLocalTimeToFileTime40(2026, 11, 8, 10, 0, 0);
    const int64_t monday = SqlLocalTimeToFileTime40(2026, 11, 2, 0, 0, 0);
    // Weeks start on Monday, so a Sunday goes back six days. Local Monday midnight is 16:00 UTC on
    // the day before, so a floor taken in UTC would miss it.
    EXPECT_EQ(TruncateTime(sunday, kTruncWeek), monday);
    EXPECT_EQ(DateTruncLabel(TruncateTime(sunday, kTruncWeek), kTruncWeek), "2026-11-02");
    // The first instant of a week is its own truncation.
    EXPECT_EQ(TruncateTime(monday, kTruncWeek), monday);
    EXPECT_EQ(TruncateTime(sunday, kTruncDay), SqlLocalTimeToFileTime40(2026, 11, 8, 0, 0, 0));
  }
  {
    Zone plus530(-330);
    const int64_t t = SqlLocalTimeToFileTime40(2026, 11, 2, 14, 47, 12);
    EXPECT_EQ(DateTruncLabel(TruncateTime(t, kTruncHour), kTruncHour), "2026-11-02 14:00");
    // The half-hour offset shows that the floor is taken in local time: 14:47 is 09:17 UTC, and
    // the UTC hour would start at 14:30 local.
    EXPECT_EQ(TruncateTime(t, kTruncHour), SqlLocalTimeToFileTime40(2026, 11, 2, 14, 0, 0));
  }
  // Both zones have gone out of scope, so the rest runs in UTC.
  const int64_t march = SqlLocalTimeToFileTime40(2026, 3, 5, 8, 9, 10);
  EXPECT_EQ(DateTruncLabel(TruncateTime(march, kTruncMonth), kTruncMonth), "2026-03");
  EXPECT_EQ(DateTruncLabel(TruncateTime(march, kTruncDay), kTruncDay), "2026-03-05");
  EXPECT_EQ(DateTruncLabel(TruncateTime(march, kTruncYear), kTruncYear), "2026");
  // Years below 1000 are not padded to four digits.
  EXPECT_EQ(DateTruncLabel(SqlLocalTimeToFileTime40(999, 6, 1, 0, 0, 0), kTruncYear), "999");
  // Unit code 0 is no unit: the label is the plain number, and truncation returns its input.
  EXPECT_EQ(DateTruncLabel(13412345678, 0), "13412345678");
  EXPECT_EQ(TruncateTime(13412345678, 0), 13412345678);
  // Before 1601 (negative times) the floor still rounds down.
  const int64_t old = SqlLocalTimeToFileTime40(1500, 7, 1, 13, 30, 0);
  EXPECT_LT(old, 0);
  // Division that rounds toward zero would land on the following midnight here.
  EXPECT_EQ(TruncateTime(old, kTruncDay), SqlLocalTimeToFileTime40(1500, 7, 1, 0, 0, 0));
  // The label takes an untruncated time too: 13:30 still prints as 13:00.
  EXPECT_EQ(DateTruncLabel(old, kTruncHour), "1500-07-01 13:00");
  // Dates beyond the years 100..9999 are clamped for labels.
  EXPECT_EQ(DateTruncLabel(INT64_MAX, kTruncYear), "9999");
  EXPECT_EQ(DateTruncLabel(INT64_MIN, kTruncDay), "100-01-01");
  EXPECT_EQ(TwoDigitText(3), "03");
  EXPECT_EQ(TwoDigitText(12), "12");
}

TEST(SqlTime, IntervalTexts) {
  // Only a leading integer counts, so "1.5 days" is one day, and 0x10 is read as 16, giving 16 *
  // 60 = 960. An unknown unit, or one behind two blanks, leaves plain seconds. Months are 30 days,
  // years 365, and overflow stops at INT64_MAX.
  const struct {
    const char* text;
    int64_t seconds;
  } cases[] = {{"90", 90}, {"3 Hours", 10800}, {"1 fortnight", 1}, {"2  days", 2}, {"1.5 days", 86400},
               {"0x10 minutes", 960}, {"-2 weeks", -1209600}, {"1 month", 2592000}, {"1 year", 31536000},
               {"", 0}, {"99999999999999999999 years", INT64_MAX}};
  for (const auto& c : cases) EXPECT_EQ(ParseIntervalText(c.text), c.seconds) << c.text;
}

TEST(SqlTime, DateTruncColumn) {
  // Rows with ok = 1 check column and unit, the others only message. The qualifier t compiles
  // although FROM names no such alias, and a unit that is not a string literal shows as '' in the
  // message.
  const struct {
    const char* call;
    int ok;
    int32_t column, unit;
    const char* message;
  } cases[] = {
      {"DATE_TRUNC('Day', ModTime)", 1, 8, 3, ""},
      {"DATE_TRUNC('day', alltable.CreateTime)", 1, 9, 3, ""},
      {"DATE_TRUNC('day', t.CreateTime)", 1, 9, 3, ""},
      {"DATE_TRUNC('weeks', AccessTime)", 1, 10, 4, ""},
      {"DATE_TRUNC('minute', ModTime)", 0, 0, 0, "DATE_TRUNC 不支持单位 'minute'，当前支持 day / week / month / year / hour"},
      {"DATE_TRUNC(Ext, ModTime)", 0, 0, 0, "DATE_TRUNC 不支持单位 ''，当前支持 day / week / month / year / hour"},
      {"DATE_TRUNC('day', Size)", 0, 0, 0, "DATE_TRUNC 第二个参数必须是时间列(CreateTime/ModifyTime/AccessTime)，当前: size"},
      {"DATE_TRUNC('day', NOW())", 0, 0, 0, "DATE_TRUNC 第二个参数必须是时间列(CreateTime/ModifyTime/AccessTime)，当前: "},
      {"DATE_TRUNC('day')", 0, 0, 0, "DATE_TRUNC 需要两个参数: DATE_TRUNC('day', CreateTime)"},
      {"DATE_TRUNC('day', ModTime, 1)", 0, 0, 0, "DATE_TRUNC 需要两个参数: DATE_TRUNC('day', CreateTime)"},
  };
  for (const auto& c : cases) {
    PgQueryParseResult result{};
    rg_HaXiBiao7 tree;
    ASSERT_EQ(ParsePgSqlToJson(result, std::string("SELECT ") + c.call + " FROM alltable", tree), 1) << c.call;
    // A new plan for each case, since a plan keeps its first error text.
    rg_SQLPGChaXunJiHua plan;
    rg_SQLBianYiBiaoDaShi node;
    const std::wstring path = L"stmts[0].stmt.SelectStmt.targetList[0].ResTarget.val.FuncCall";
    EXPECT_EQ(CompileDateTruncColumn(plan, tree, path, node), c.ok != 0) << c.call;
    if (c.ok) {
      EXPECT_EQ(node.kind, 1);
      EXPECT_EQ(node.columnId, c.column);
      EXPECT_EQ(node.valueClass, 3);
      EXPECT_EQ(node.exprKind, 11);
      EXPECT_EQ(node.intValue, c.unit);
    } else {
      EXPECT_EQ(plan.pendingErrorText, c.message) << c.call;
      // "SELECT " is 7 characters long, so a zero-based position inside the call is at least 7.
      EXPECT_GE(plan.errorPosition, 7) << c.call;
    }
    // The checks since the parse are EXPECTs, which carry on after a failure, so the parse result
    // is still freed.
    pg_query_free_parse_result(result);
  }
}

TEST(SqlTime, FirstErrorKeptLatestPosition) {
  PgQueryParseResult result{};
  rg_HaXiBiao7 tree;
  ASSERT_EQ(ParsePgSqlToJson(result, "SELECT DATE_TRUNC('minute', ModTime), DATE_TRUNC('day', Size) FROM alltable",
                             tree),
            1);
  rg_SQLPGChaXunJiHua plan;
  rg_SQLBianYiBiaoDaShi node;
  EXPECT_FALSE(CompileDateTruncColumn(plan, tree, L"stmts[0].stmt.SelectStmt.targetList[0].ResTarget.val.FuncCall", node));
  const int32_t first = plan.errorPosition;
  // The same plan is passed again on purpose: its text must stay that of the first call while the
  // position moves on.
  EXPECT_FALSE(CompileDateTruncColumn(plan, tree, L"stmts[0].stmt.SelectStmt.targetList[1].ResTarget.val.FuncCall", node));
  EXPECT_EQ(plan.pendingErrorText, "DATE_TRUNC 不支持单位 'minute'，当前支持 day / week / month / year / hour");
  // Zero-based offset of the opening quote of 'minute'; the 56 below is the offset of Size.
  EXPECT_EQ(first, 18);
  EXPECT_EQ(plan.errorPosition, 56);
  pg_query_free_parse_result(result);
}

}  // namespace
