/*
 * Pins the translation of a group value, a dimension with optional comma-separated modifiers, into
 * SQL. The first test fixes the sizes and order of the word tables, and the next ones drive
 * ZemGroupValueToSql with whole values and with endings. The later tests call the smaller steps
 * directly: dimension look-up, counts, thresholds and order modifiers. An invalid value is
 * expected to give an empty string, so a refusal is tested as exactly as an answer. The last test
 * feeds malformed text and checks that it is refused whole.
 */
#include "app/plainspeech/group/group_value.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/plainspeech/group/tests/group_values.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

// The counts and the spot checks on first and last entries work together: a row added, dropped or
// moved to an end shows here even when no example value uses it. A deliberate change to a table
// has to change its count too.
TEST(GroupValue, TablesInFullAndInOrder) {
  EXPECT_EQ(kZemGroupDims.size(), 18u);
  EXPECT_EQ(kZemGroupDimSynonyms.size(), 96u);
  EXPECT_EQ(kZemGroupDateUnits.size(), 11u);
  EXPECT_EQ(kZemGroupOrderPrefixes.size(), 20u);
  EXPECT_EQ(kZemAscendingWords.size(), 9u);
  EXPECT_EQ(kZemDescendingWords.size(), 10u);
  EXPECT_EQ(kZemGroupThresholdPatterns.size(), 19u);
  EXPECT_EQ(kZemSingleCopyWords.size(), 4u);
  std::set<std::wstring> words;
  for (const ZemGroupDimSynonym& s : kZemGroupDimSynonyms) {
    // insert() answers false in second for a word already in the set, so a synonym listed twice
    // fails here with the word as the message.
    EXPECT_TRUE(words.insert(s.word).second) << U8(s.word);
    // A synonym that is also a row name points to that row.
    for (size_t row = 0; row < kZemGroupDims.size(); ++row)
      if (std::wstring(s.word) == kZemGroupDims[row].name) EXPECT_EQ(s.row, int32_t(row)) << U8(s.word);
  }
  // These entries pin positions, not just membership. Index 17 is the last but one of the 19
  // threshold patterns.
  EXPECT_STREQ(kZemGroupDimSynonyms.front().word, L"文件格式");
  EXPECT_STREQ(kZemGroupDimSynonyms.back().word, L"年");
  EXPECT_STREQ(kZemGroupOrderPrefixes.back().prefix, L"按格式");
  EXPECT_STREQ(kZemGroupThresholdPatterns[17].word, L"及以上");
}

// Every example value, byte for byte.
TEST(GroupValue, ExampleSql) {
  for (const ZemGroupSqlCase& c : kZemGroupSqlCases)
    EXPECT_EQ(ZemGroupValueToSql(c.value), c.sql) << U8(c.value);
}

// Compares only the end of the SQL, since the modifiers act on the HAVING, ORDER BY and LIMIT
// clauses there. Longer endings are given where the GROUP BY or the select list matters as well.
TEST(GroupValue, ModifierEndings) {
  struct Case {
    const wchar_t* value;
    const char* ending;  // the SQL ends with this; null: the value is invalid
  };
  // Repeats are not treated alike. A second limit or threshold replaces the first, so 前10组,前5组
  // ends in LIMIT 5, while a second order makes the whole value invalid. Empty pieces between
  // commas are skipped, but one unknown piece refuses everything. A missing dimension, as in the
  // value that starts with a comma, falls back to a default, whereas a wholly blank value is
  // refused.
  const Case cases[] = {
      {L"", nullptr},
      {L"   ", nullptr},
      {L"\u3000", nullptr},
      {L",扩展名", " ORDER BY COUNT(*) DESC"},
      {L"扩展名，前10组", nullptr},  // full-width comma: one piece
      {L"文件名=月", nullptr},
      {L"修改日期=季度", nullptr},
      {L"修改日期", "GROUP BY DATE_TRUNC('day', ModTime) ORDER BY DATE_TRUNC('day', ModTime) DESC"},
      {L"修改日期=小时", "ORDER BY DATE_TRUNC('hour', ModTime) DESC"},
      {L"修改日期=", "ORDER BY DATE_TRUNC('day', ModTime) DESC"},
      {L"星期", "GROUP BY DATE_TRUNC('week', ModTime) ORDER BY DATE_TRUNC('week', ModTime) DESC"},
      {L"年月=年", "ORDER BY DATE_TRUNC('year', ModTime) DESC"},
      {L"创建日期=月份", "ORDER BY DATE_TRUNC('month', CreateTime) DESC"},
      {L"使用时间", "MIN(AccessTime) FROM alltable GROUP BY DATE_TRUNC('day', AccessTime) ORDER BY DATE_TRUNC('day', AccessTime) DESC"},
      {L"扩展名,按份数,按名称", nullptr},
      {L"扩展名,按份数,降序", nullptr},
      {L"扩展名,前10组,前5组", " LIMIT 5"},
      {L"重复,至少2份,只有一份", "HAVING COUNT(*) = 1 ORDER BY COUNT(*) DESC"},
      {L"重复,只有一份", "GROUP BY MD5(FileContent) HAVING COUNT(*) = 1 ORDER BY COUNT(*) DESC"},
      {L"评分,升序", " ORDER BY COUNT(*) ASC"},
      {L"扩展名,前十组", " LIMIT 10"},
      {L"扩展名,头3个", " LIMIT 3"},
      {L"扩展名,前10页", nullptr},
      {L"扩展名,前", nullptr},
      {L"扩展名,前0组", nullptr},
      {L"扩展名,前99999999999999999999组", nullptr},
      {L"扩展名,前3十组", nullptr},
      {L"扩展名,胡说", nullptr},
      {L"扩展名,,,前2组,", " LIMIT 2"},
      {L" 扩展名 , 按名称 ", "GROUP BY Ext ORDER BY Ext ASC"},
      {L"扩展名,按名称降序", "GROUP BY Ext ORDER BY Ext DESC"},
      {L"扩展名,按时间", "ORDER BY MAX(ModTime) DESC"},
      {L"扩展名,按大小的升序", "ORDER BY SUM(Size) ASC"},
      {L"扩展名,按大小向上", nullptr},
      {L"扩展名,超过3份以上", nullptr},
      {L"大小区间,3个以上", "HAVING COUNT(*) > 3 ORDER BY MIN(Size) ASC"},
      {L"重名,3次及以上", "HAVING COUNT(*) >= 3 ORDER BY COUNT(*) DESC"},
      {L"胡说", nullptr},
      {L"=月", nullptr},
      {L"md5", "WHERE IsDir = 0 GROUP BY MD5(FileContent) ORDER BY COUNT(*) DESC"},
      {L"ＭＤ５", "WHERE IsDir = 0 GROUP BY MD5(FileContent) ORDER BY COUNT(*) DESC"},  // folded
      {L"Md5", nullptr},  // exact compare
      {L"别名", "SELECT Alias, COUNT(*), SUM(Size), MAX(ModTime) FROM alltable GROUP BY Alias ORDER BY COUNT(*) DESC"},
  };
  for (const Case& c : cases) {
    const std::string sql = ZemGroupValueToSql(c.value);
    if (!c.ending) {
      EXPECT_EQ(sql, "") << U8(c.value);
    } else {
      // The size test must come first: with an SQL shorter than the ending the subtraction would
      // wrap round, and compare() throws when its start lies past the end.
      EXPECT_TRUE(sql.size() >= strlen(c.ending) && sql.compare(sql.size() - strlen(c.ending), std::string::npos, c.ending) == 0)
          << U8(c.value) << " -> " << sql;
    }
  }
}

// Covers the look-ups that read a value without building its SQL. They must agree with
// ZemGroupValueToSql on which dimension a value names.
TEST(GroupValue, DimensionLookUps) {
  // A marker text, so that a look-up that leaves the unit alone can be told from one that writes
  // an empty unit.
  std::wstring unit = L"keep";
  EXPECT_EQ(ZemGroupDimIndex(L"扩展名", &unit), 4);
  EXPECT_EQ(unit, L"keep");  // a row name leaves the unit alone
  EXPECT_EQ(ZemGroupDimIndex(L"年月", &unit), 15);
  EXPECT_EQ(unit, L"月");
  // The unit output is optional; the row found is the same without it.
  EXPECT_EQ(ZemGroupDimIndex(L"年月", nullptr), 15);
  unit = L"keep";
  EXPECT_EQ(ZemGroupDimIndex(L"目录", &unit), 10);
  EXPECT_EQ(unit, L"keep");  // a synonym without a unit
  // The look-up compares exactly and does not trim: one trailing space is enough to miss. Trimming
  // is left to the code that splits the value.
  EXPECT_EQ(ZemGroupDimIndex(L"扩展名 ", &unit), -1);
  EXPECT_EQ(ZemGroupDimIndex(L"", &unit), -1);

  // An empty unit means day, but an unknown unit gives null, not day. That difference is what
  // makes 修改日期=季度 invalid in the test above.
  EXPECT_STREQ(ZemGroupDateUnit(L""), "day");
  EXPECT_STREQ(ZemGroupDateUnit(L"年度"), "year");
  EXPECT_STREQ(ZemGroupDateUnit(L"小时"), "hour");
  EXPECT_EQ(ZemGroupDateUnit(L"季度"), nullptr);

  // timeDim is 0 when the dimension groups by no time column. A null field stands for an empty
  // answer.
  struct Case {
    const wchar_t* value;
    int32_t timeDim;
    const wchar_t* field;
  };
  // 备注名 and 别名 both answer 别名, so a synonym reports the field under one name.
  const Case cases[] = {
      {L"修改日期=月,前5组", 4, nullptr}, {L" 创建时间 = 年 ", 3, nullptr}, {L"访问日期", 5, nullptr},
      {L"星期", 4, nullptr},               {L"扩展名", 0, nullptr},         {L"别名,前3组", 0, L"别名"},
      {L"备注名", 0, L"别名"},             {L"胡说", 0, nullptr},           {L"", 0, nullptr},
      {L"修改日期=季度", 4, nullptr},  // the dimension alone decides
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZemGroupDimTimeColumnDim(c.value), c.timeDim) << U8(c.value);
    EXPECT_EQ(ZemGroupDimRequiredField(c.value), c.field ? U8(c.field) : std::string()) << U8(c.value);
  }

  // What counts is the ORDER BY, not the select list. 父文件夹 orders by SUM(Size) without a modifier,
  // and 按平均大小 asks for AVG(Size).
  EXPECT_TRUE(ZemGroupOrdersBySize(L"父文件夹"));
  EXPECT_TRUE(ZemGroupOrdersBySize(L"扩展名,按平均大小"));
  EXPECT_FALSE(ZemGroupOrdersBySize(L"扩展名"));
  EXPECT_FALSE(ZemGroupOrdersBySize(L""));
  EXPECT_FALSE(ZemGroupOrdersBySize(L"大小"));  // SUM(Size) only in the select list
  EXPECT_FALSE(ZemGroupOrdersBySize(L"修改日期"));
}

// Reads a count that begins at start and may stop before the end of the text: in 前10组, from 1, it
// takes two units and gives 10.
TEST(GroupValue, Counts) {
  struct Case {
    const wchar_t* text;
    size_t start;
    bool ok;
    size_t length;
    int64_t value;
  };
  // Two plain digits are a loose count that gives the larger, so 三五 is 5, while three in a row are
  // refused. Zero is refused in both scripts. The last long pair sits on each side of INT64_MAX.
  const Case cases[] = {
      {L"零", 0, false, 0, 0},      {L"三五", 0, true, 2, 5},     {L"一二三", 0, false, 0, 0},
      {L"前10组", 1, true, 2, 10},  {L"前十组", 1, true, 1, 10},  {L"两三个", 0, true, 2, 3},
      {L"0", 0, false, 0, 0},       {L"007", 0, true, 3, 7},      {L"abc", 0, false, 0, 0},
      {L"5", 1, false, 0, 0},       {L"3十", 0, false, 0, 0},     {L"二十五份", 0, true, 3, 25},
      {L"9223372036854775807", 0, true, 19, INT64_MAX},          {L"9223372036854775808", 0, false, 0, 0},
      {L"廿", 0, true, 1, 20},
  };
  for (const Case& c : cases) {
    // Start values that no case expects, so an output left unwritten on success fails. After a
    // refusal the outputs are not looked at.
    size_t len = 99;
    int64_t v = -5;
    EXPECT_EQ(ZemParseCountAt(c.text, c.start, &len, &v), c.ok) << U8(c.text);
    if (c.ok) {
      EXPECT_EQ(len, c.length) << U8(c.text);
      EXPECT_EQ(v, c.value) << U8(c.text);
    }
  }
}

// Op and count come back as text, the count in decimal digits: 不到十份 gives < and 10.
TEST(GroupValue, Thresholds) {
  struct Case {
    const wchar_t* text;
    const wchar_t* op;  // null: none
    const wchar_t* count;
  };
  // Without a measure word only some forms pass: 大于2 is a threshold and 大于20 is not. 前10组 must
  // fail here because it is a limit.
  const Case cases[] = {
      {L"至少3份", L">=", L"3"},  {L"3个以上", L">", L"3"},     {L"3次及以上", L">=", L"3"},
      {L"不到十份", L"<", L"10"}, {L"两份的", L"=", L"2"},      {L"大于2", L">", L"2"},
      {L"大于20", nullptr, nullptr}, {L"唯一", L"=", L"1"},     {L"独一份", L"=", L"1"},
      {L"至少", nullptr, nullptr}, {L"至少份", nullptr, nullptr}, {L"5份以内", L"<=", L"5"},
      {L"只有一份", L"=", L"1"},  {L"正好7份", L"=", L"7"},     {L"份", nullptr, nullptr},
      {L"3份", L"=", L"3"},       {L"至少 3份", nullptr, nullptr},  // the remainder is not trimmed
      {L"超过0份", nullptr, nullptr}, {L"前10组", nullptr, nullptr}, {L"", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    std::wstring op = L"?", count = L"?";
    const bool ok = ZemMatchGroupThreshold(c.text, op, count);
    EXPECT_EQ(ok, c.op != nullptr) << U8(c.text);
    if (ok && c.op) {
      EXPECT_EQ(op, c.op) << U8(c.text);
      EXPECT_EQ(count, c.count) << U8(c.text);
    }
  }
  // The canonical texts read back as the same threshold.
  for (const wchar_t* op : {L">=", L">", L"<", L"<=", L"="}) {
    // Both counts are needed, because 1 with = has a wording of its own, 只有一份, and 12 takes the
    // general form.
    for (const wchar_t* count : {L"1", L"12"}) {
      const std::wstring text = ZemGroupThresholdText(op, count);
      std::wstring op2, count2;
      ASSERT_TRUE(ZemMatchGroupThreshold(text, op2, count2)) << U8(text);
      EXPECT_EQ(op2, op) << U8(text);
      EXPECT_EQ(count2, count) << U8(text);
    }
  }
  EXPECT_EQ(ZemGroupThresholdText(L"=", L"1"), L"只有一份");
  EXPECT_EQ(ZemGroupThresholdText(L"<=", L"4"), L"4份以内");
  // An operator without a wording gives an empty text.
  EXPECT_EQ(ZemGroupThresholdText(L"!=", L"4"), L"");
}

// Kinds run 0 copies, 1 total size, 2 average size, 3 time, 4 name. A direction alone, such as 升序,
// has kind 0.
TEST(GroupValue, Orders) {
  struct Case {
    const wchar_t* text;
    bool ok;
    int32_t kind;
    bool ascending;
  };
  // Without a direction, names go up and the other kinds go down, as 按名称 and 按平均大小 show.
  const Case cases[] = {
      {L"升序", true, 0, true},          {L"降", true, 0, false},          {L"按平均大小", true, 2, false},
      {L"按平均", true, 2, false},       {L"按名称", true, 4, true},        {L"按名称降序", true, 4, false},
      {L"按总大小升序", true, 1, true},  {L"按大小 的 从小到大", true, 1, true}, {L"按时间倒序", true, 3, false},
      {L"按份数向下", false, 0, false},  {L"按", false, 0, false},          {L"大小", false, 0, false},
      {L"按后缀升", true, 4, true},
  };
  for (const Case& c : cases) {
    // Both outputs start at wrong values, the direction as the opposite of the expected one, so a
    // parse that forgets to set either fails.
    int32_t kind = -7;
    bool asc = !c.ascending;
    EXPECT_EQ(ZemParseGroupOrderModifier(c.text, kind, asc), c.ok) << U8(c.text);
    if (c.ok) {
      EXPECT_EQ(kind, c.kind) << U8(c.text);
      EXPECT_EQ(asc, c.ascending) << U8(c.text);
    }
  }
  EXPECT_STREQ(ZemGroupOrderName(0), L"按份数");
  EXPECT_STREQ(ZemGroupOrderName(1), L"按总大小");
  EXPECT_STREQ(ZemGroupOrderName(2), L"按平均大小");
  EXPECT_STREQ(ZemGroupOrderName(3), L"按时间");
  EXPECT_STREQ(ZemGroupOrderName(4), L"按名称");
  // An index outside the table falls back to the name order, below zero as well as above.
  EXPECT_STREQ(ZemGroupOrderName(-1), L"按名称");
  EXPECT_STREQ(ZemGroupOrderName(99), L"按名称");
}

// Only table texts and decimal digits reach the SQL, whatever a user types.
TEST(GroupValue, BadInputNeverReachesTheSql) {
  // Quotes, an embedded zero unit, lone surrogates and a control character each spoil the piece
  // they stand in, and the whole value is then refused, not cut at that point.
  const std::wstring refused[] = {
      L"扩展名'; DROP TABLE alltable; --",
      L"扩展名,前1'0组",
      L"修改日期=月'",
      L"修改日期=month",
      std::wstring(L"扩展名,") + wchar_t(0) + L"前3组",
      std::wstring(100000, L','),
      L"\xD800扩展名",
      L"扩展名,\xDC00",
      L"扩展名,前3组\x01",
  };
  for (const std::wstring& v : refused) EXPECT_EQ(ZemGroupValueToSql(v), "") << U8(v);
  // Length alone is no ground for refusal: the 5,000 commas make only empty pieces, and the limit
  // after them still counts.
  EXPECT_EQ(ZemGroupValueToSql(std::wstring(L"扩展名") + std::wstring(5000, L',') + L"前5组"),
            "SELECT Ext, COUNT(*), SUM(Size), MAX(ModTime) FROM alltable GROUP BY Ext ORDER BY COUNT(*) DESC LIMIT 5");
}

}  // namespace
