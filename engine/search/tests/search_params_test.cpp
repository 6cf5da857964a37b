// Preparation per mode: SQL refusals and error objects (positions in bytes,
// lengths of the faulty piece), regex and wildcard match targets, the
// content condition, and the cancellation test.
#include "engine/search/tests/search_params_fixture.h"

// Checks what happens before any row is read: the SQL text helpers and regex helpers on plain
// strings, then Prepare on a finished table. The fixture's Prepare stores the query, hands over
// its services and runs the real preparation under the read lock, and the tests read the resulting
// flags, match targets and error object. The scripted SQL runner decides by words in the query
// whether compiling fails. The width must be defined before pcre2.h is included, since it makes
// the plain pcre2_ names stand for the 8-bit functions used on UTF-8 bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>

namespace {

using namespace searchtest;

zem::Text Nested(int depth) { return L"Size > " + zem::Text(size_t(depth), L'(') + L"1" + zem::Text(size_t(depth), L')'); }
// The space before each copy makes it the start of a word, which the NOT and CASE counts depend
// on.
zem::Text Words(const wchar_t* word, int n) {
  zem::Text t = L"x = 1";
  for (int i = 0; i < n; ++i) t += zem::Text(L" ") + word;
  return t;
}

TEST(SqlRefusal, NestingNotWordsAndCaseBlocks) {
  struct Case {
    zem::Text text;
    int32_t refused;
  };
  // Up to 128 parentheses, 512 NOTs in any case and 128 open CASE blocks pass; one more is
  // refused. An END closes its block, so 300 complete blocks pass. In the "NOTE" row substr(1)
  // drops the leading "x", and NOTE counts as one on top of the 512, which makes 513.
  const Case cases[] = {
      {Nested(128), 0},
      {Nested(129), 1},
      {L"Name = '" + zem::Text(200, L'(') + L"'", 0},  // inside quotes: not counted
      {Words(L"NOT", 512), 0},
      {Words(L"not", 513), 1},
      {L"NOTE" + Words(L"NOT", 512).substr(1), 1},  // "NOTE" at the start counts
      {Words(L"xNOT", 600), 0},                     // not a word start
      {Words(L"CASE", 128), 0},
      {Words(L"CASE", 129), 1},
      {Words(L"CASE WHEN 1 THEN 2 END", 300), 0},  // closed blocks
      {Words(L"CASES", 300), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SqlNestingTooDeep(c.text), c.refused) << zem::Utf16ToUtf8(c.text.substr(0, 40));
}

TEST(SqlRefusal, ErrorTokenLength) {
  struct Case {
    const char* text;
    int32_t from, length;
  };
  // The piece runs from the offset to the next AND or OR, a comma or an unopened ")", without
  // trailing blanks. "Size > 'a b'" is 12 bytes. The comma inside f(a, b) does not end it, ANDROID
  // is not AND, and an AND that ends the text stays in the piece. An offset at the end or below 0
  // gives 0.
  const Case cases[] = {
      {"Size > 'a b' AND x", 0, 12}, {"(a = 1) ORDER BY", 1, 5}, {"x = 1, y", 0, 5},
      {"Size > 1 ANDROID", 0, 16},   {"abc", 3, 0},              {"abc", -1, 0},
      {"a = 1 AND", 0, 9},           {"f(a, b) > 2 or y", 0, 11}, {"x   \t", 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(SqlErrorTokenLength(c.text, c.from), c.length) << c.text << " @" << c.from;
}

TEST(SqlRefusal, CursorOffsetsAreBytes) {
  const std::string s = "选择 x";  // two 3-byte characters, a space, x
  // Cursor positions count characters from 1. Position 4 is the x, after 3 + 3 + 1 = 7 bytes. A
  // position past the end gives the text's size, and 0 gives 0.
  EXPECT_EQ(SqlCursorByteOffset(s, 1), 0);
  EXPECT_EQ(SqlCursorByteOffset(s, 3), 6);
  EXPECT_EQ(SqlCursorByteOffset(s, 4), 7);
  EXPECT_EQ(SqlCursorByteOffset(s, 99), int32_t(s.size()));
  EXPECT_EQ(SqlCursorByteOffset(s, 0), 0);
  EXPECT_EQ(SqlCursorByteOffset("", 3), 0);
}

TEST(RegexHelpers, EscapeAndPathLook) {
  EXPECT_EQ(EscapeRegexLiteral("a.b", 3), "a\\.b");
  // The length argument counts bytes. Signs such as "-", "~", "#" and "&" are escaped too, while
  // the bytes of multi-byte characters pass through unchanged.
  EXPECT_EQ(EscapeRegexLiteral("(x|y)*$-~#&", 11), "\\(x\\|y\\)\\*\\$\\-\\~\\#\\&");
  EXPECT_EQ(EscapeRegexLiteral("\xE6\x96\x87.", 4), "\xE6\x96\x87\\.");
  // Four backslashes in a plain C++ literal are an escaped backslash in the regex, that is, one
  // literal separator. It makes the text look like a path only if no regex syntax such as "$", a
  // group or braces appears beside it.
  const std::pair<const wchar_t*, int32_t> paths[] = {
      {L"C:\\\\Windows", 1}, {L"src\\\\main", 1}, {L"\\\\\\\\server", 1}, {L"\\d+", 0},
      {L"\\\\.txt$", 0},     {L"a\\.b", 0},       {L"(x)\\\\(y)", 0},      {L"{a}\\\\b", 0}};
  for (const auto& p : paths) EXPECT_EQ(RegexLooksLikePath(p.first), p.second) << zem::Utf16ToUtf8(p.first);
}

// Gives Prepare a finished table to work on; the tests below never match these two names.
class Preparation : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    Add("C:\\Windows\\a.b");
    Add("C:\\Windows\\axb");
    Finish();
  }
};

TEST_F(Preparation, SqlErrorObjects) {
  struct Case {
    zem::Text sql;
    const wchar_t* message;
    int32_t position, length;
  };
  // "SELECT * FROM alltable WHERE " is 29 bytes, and "COMPILEFAIL > 1" is 15 up to the AND.
  // Failures without a place report -1 and 0. An empty compiler text is replaced by a general
  // message, and a plan that comes back without its compiled mark fails although Compile returned
  // 1.
  const Case cases[] = {
      {Nested(129), L"SQL嵌套过深, 已拒绝解析", -1, 0},
      {L"SELECT * FROM alltable WHERE COMPILEFAIL > 1 AND x = 2", L"no such column", 29, 15},
      {L"SELECT * FROM alltable WHERE EMPTYERR = 1", L"PG SQL不支持或编译失败", -1, 0},
      {L"SELECT * FROM alltable WHERE UNMARKED = 1", L"PG SQL向量执行计划编译失败", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zem::Utf16ToUtf8(c.sql.substr(0, 40)));
    StageResult& r = NewResult();
    rg_BingHangSouSuoCanShu p;
    rg_HaXiBiao7 error;
    EXPECT_EQ(Prepare(p, r, c.sql, kSearchSql, &error), 0);
    EXPECT_EQ(p.sqlFlag, 1);
    EXPECT_EQ(p.failedFlag, 1);
    EXPECT_EQ(error.GetText(kKeyErrorType), L"SQL错误");
    EXPECT_EQ(error.GetText(kKeyErrorMessage), c.message);
    EXPECT_EQ(error.GetInt(kKeyErrorPosition), c.position);
    EXPECT_EQ(error.GetInt(kKeyErrorLength), c.length);
  }
}

TEST_F(Preparation, ParseErrorPositionIsInBytes) {
  StageResult& r = NewResult();
  rg_BingHangSouSuoCanShu p;
  rg_HaXiBiao7 error;
  // The parser stops at the stray ")" after the Chinese identifier.
  const zem::Text sql = L"SELECT * FROM alltable WHERE 文件名 = 1 )";
  ASSERT_EQ(Prepare(p, r, sql, kSearchSql, &error), 0);
  const std::string utf8 = zem::Utf16ToUtf8(sql);
  EXPECT_EQ(error.GetInt(kKeyErrorPosition), int32_t(utf8.find(')')));
  // Each of the three Chinese characters is one UTF-16 unit but three UTF-8 bytes, so the byte
  // position is 3 * 2 = 6 higher.
  EXPECT_EQ(sql.find(L')') + 6, utf8.find(')'));  // characters and bytes differ
  // The local variable sql hides the fixture's runner of the same name, hence this->.
  EXPECT_EQ(this->sql.compiles, 0);  // a parse error never reaches the compiler
}

TEST_F(Preparation, SqlThatParsesReachesTheCompiler) {
  StageResult& r = NewResult();
  rg_BingHangSouSuoCanShu p;
  rg_HaXiBiao7 error;
  EXPECT_EQ(Prepare(p, r, L"SELECT * FROM alltable WHERE Size > 1", kSearchSql, &error), 1);
  EXPECT_EQ(sql.compiles, 1);
  EXPECT_EQ(p.sqlFlag, 1);
  EXPECT_EQ(p.failedFlag, 0);
  EXPECT_EQ(error.Count(), 0);
  // Without an SQL engine the same text is refused with a clear message.
  services.sql = nullptr;
  rg_BingHangSouSuoCanShu q;
  EXPECT_EQ(Prepare(q, r, L"SELECT * FROM alltable WHERE Size > 1", kSearchSql, &error), 0);
  EXPECT_EQ(error.GetText(kKeyErrorMessage), kSqlNotBuilt);
}

TEST_F(Preparation, MatchTargetsOfWildcardAndRegex) {
  struct Case {
    const wchar_t* keyword;
    int32_t type, target, fullPath;
    zem::Text kept;
  };
  // Target 1 is the full path and 2 the name; the fixture passes 0, which leaves the choice to
  // Prepare. A forward slash in a wildcard term counts as a separator and is kept as a backslash.
  const Case cases[] = {
      {L"c:/windows", kSearchWildcard, 1, 1, L"c:\\windows"},
      {L"abc", kSearchWildcard, 2, 0, L"abc"},
      {L"C:\\\\Windows", kSearchRegex, 1, 1, L""},
      {L"src\\\\main", kSearchRegex, 1, 1, L""},
      {L"\\d+", kSearchRegex, 2, 0, L""},
      {L"\\\\.txt$", kSearchRegex, 2, 0, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zem::Utf16ToUtf8(c.keyword));
    StageResult& r = NewResult();
    rg_BingHangSouSuoCanShu p;
    rg_HaXiBiao7 error;
    ASSERT_EQ(Prepare(p, r, c.keyword, c.type, &error), 1);
    EXPECT_EQ(p.matchTarget, c.target);
    EXPECT_EQ(p.fullPath, c.fullPath);
    // The kept text is compared for wildcard terms only; the regex rows leave it empty without
    // testing it.
    if (c.type == kSearchWildcard) EXPECT_EQ(p.matchKeyword, c.kept);
  }
}

TEST_F(Preparation, RegexErrorHasPositionButNoLength) {
  StageResult& r = NewResult();
  rg_BingHangSouSuoCanShu p;
  rg_HaXiBiao7 error;
  EXPECT_EQ(Prepare(p, r, L"ab(c", kSearchRegex, &error), 0);
  EXPECT_EQ(error.GetText(kKeyErrorType), L"正则错误");
  EXPECT_FALSE(error.GetText(kKeyErrorMessage).empty());
  // The unclosed group is noticed only at the end of the pattern, at offset 4.
  EXPECT_EQ(error.GetInt(kKeyErrorPosition), 4);
  // The length member is absent, not zero, so a reader has to test for it first.
  EXPECT_FALSE(error.HasMember(kKeyErrorLength));
}

TEST_F(Preparation, ProgramsAndUnbuiltLuaFilters) {
  StageResult& r = NewResult();
  rg_BingHangSouSuoCanShu program;
  rg_HaXiBiao7 error;
  EXPECT_EQ(Prepare(program, r, L"return {}", kSearchLuaProgram, &error), 1);
  EXPECT_EQ(error.Count(), 0);
  EXPECT_EQ(program.sqlFlag, 0);
  services.newLua = nullptr;
  rg_BingHangSouSuoCanShu filter;
  EXPECT_EQ(Prepare(filter, r, L"return true", kSearchLuaFilter, &error), 0);
  EXPECT_EQ(error.GetText(kKeyErrorMessage), kLuaNotBuilt);
}

TEST_F(Preparation, ContentTextIsALiteral) {
  StageResult& r = NewResult();
  rg_BingHangSouSuoCanShu p;
  ASSERT_EQ(Prepare(p, r, L"a", kSearchWildcard, nullptr, 0, L"{\"内容包含\":\"a.b\"}"), 1);
  ASSERT_EQ(p.contentFlag, 1);
  pcre2_match_data* md = p.MatchDataFor(-2);
  auto matches = [&](const char* s) {
    // pcre2_match returns a negative number both for no match and for an error, so only a real
    // match counts here.
    return pcre2_match(p.contentCode.get(), reinterpret_cast<const uint8_t*>(s), strlen(s), 0, 0, md, nullptr) >= 0;
  };
  EXPECT_TRUE(matches("xx A.B yy"));  // case folded by default
  EXPECT_FALSE(matches("axb"));
  // Raw file bytes are no valid UTF-8: they still match, never undefined.
  EXPECT_TRUE(matches("\xFF\xFE a.b \xC3"));
  // SQL searches take no content condition.
  rg_BingHangSouSuoCanShu s;
  // The return value does not matter here, only that the filter left the content condition off.
  Prepare(s, r, L"SELECT * FROM alltable", kSearchSql, nullptr, 0, L"{\"内容包含\":\"a.b\"}");
  EXPECT_EQ(s.contentFlag, 0);
}

TEST_F(Preparation, NewQueryCancels) {
  StageResult& r = NewResult();
  rg_BingHangSouSuoCanShu p;
  ASSERT_EQ(Prepare(p, r, L"a", kSearchWildcard, nullptr), 1);
  EXPECT_EQ(p.IsCancelled(), 0);
  r.input.SetQuery(L"b", 0, nullptr);
  EXPECT_EQ(p.IsCancelled(), 1);
  rg_BingHangSouSuoCanShu q;
  ASSERT_EQ(Prepare(q, r, L"a", kSearchWildcard, nullptr), 1);
  // Clearing this flag cancels the search even though its query is still the stored one.
  r.effective.store(0);
  EXPECT_EQ(q.IsCancelled(), 1);
}

}  // namespace
