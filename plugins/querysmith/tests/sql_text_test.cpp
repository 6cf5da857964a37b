// The SQL text of the builder: the golden table (model in, SQL out) and the
// pieces around it that a table of texts does not show.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "plugins/querysmith/tests/fake_platform.h"
#include "plugins/querysmith/tests/golden_cases.h"

namespace querysmith {
namespace {

using testing::DefaultFilterJson;
using testing::FakePlatform;
using testing::FakeView;

// The folder is looked up relative to the working directory, so the test program has to start
// where querysmith_cases lies. If it is missing, directory_iterator throws and the golden test
// fails instead of running on nothing. The order of the files is whatever the file system returns,
// so no case may depend on another file being read first.
std::vector<std::string> CaseFiles() {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator("querysmith_cases"))
    if (e.path().extension() == ".jsonl") files.push_back(e.path().string());
  return files;
}

TEST(SqlText, GoldenTable) {
  const auto cases = testing::LoadGoldenCases(CaseFiles());
  // Without a floor on the count, an empty folder or a loader that skips lines would leave the
  // loop below with nothing to compare, and the test would pass.
  ASSERT_GT(cases.size(), 80u);
  for (const auto& c : cases) EXPECT_EQ(WideToUtf8(c.generated), c.expected) << c.name;
}

// A builder wired to fakes, already reset and ready for a test to alter. The builder holds plain
// pointers to its sibling members, so a Fixture must stay where it was built: the builder in a
// copy would still point at the platform and view of the source.
struct Fixture {
  FakePlatform platform;
  FakeView view;
  SqlBuilder b;
  Fixture() {
    // Set before the reset, because ResetSqlBuilder fills the category list from this JSON and
    // picks the first row's category out of it.
    platform.filterJson = DefaultFilterJson();
    b.platform = &platform;
    b.view = &view;
    // The string tables are global to the program. Emptying them makes every lookup fall back to
    // the built-in Chinese text that the expectations spell out, whatever table an earlier test
    // loaded.
    Strings() = StringTables();
    ResetSqlBuilder(&b);
  }
};

TEST(SqlText, DefaultTableGivesTheVideoCategoryAndItsTemplates) {
  Fixture f;
  EXPECT_EQ(DefaultFileTypeValue(f.b.state.fileTypes), L"视频");
  // Templates take their category names from the loaded list, not from fixed text: template 1 uses
  // the video category, template 12 the document names joined into an IN list.
  EXPECT_NE(TemplateSql(1, f.b.state.fileTypes).find(L"FileType='视频'"), std::wstring::npos);
  EXPECT_NE(TemplateSql(12, f.b.state.fileTypes).find(L"FileType IN ('文档', '办公')"), std::wstring::npos);
  EXPECT_EQ(f.b.state.sqlText, L"SELECT * FROM alltable\nWHERE FileType = '视频' AND FAttr !~ '[SH]'");
  EXPECT_EQ(f.b.state.statusText, L"配置条件或选择模板生成 SQL, 点\"填入搜索框执行\"");
  EXPECT_EQ(f.view.resets, 1);
}

// An operator index is valid only for its own field. An index past the end, a negative one and a
// field without operators such as kFieldCustom give an empty label, not a neighbouring label.
TEST(SqlText, OperatorLabels) {
  struct Case {
    int32_t field, op;
    const wchar_t* label;
  } cases[] = {
      {kFieldPath, 0, L"LIKE 包含"},      {kFieldFAttr, 0, L"排除 [!~]"},   {kFieldSize, 0, L">"},
      {kFieldExt, 9, L""},                {kFieldFileType, 2, L"IN 是其一"}, {kFieldIsDir, 1, L"文件 (IsDir = 0)"},
      {kFieldModTime, 3, L"指定日期之间"}, {kFieldCustom, 0, L""},           {kFieldExt, -1, L""},
  };
  Strings() = StringTables();
  for (const Case& c : cases) EXPECT_EQ(OperatorLabel(c.field, c.op), c.label) << c.field << "/" << c.op;
}

// In the first case "Video Files" comes earlier in the list, yet the exact name 视频 wins. The
// fallback passes over the entries with codes 0 and 255 to reach 图片, and takes the first entry
// when nothing else is left. "MY VIDEOS" shows that the match ignores case.
TEST(SqlText, CategoryPicks) {
  struct Case {
    std::vector<FileTypeEntry> types;
    const wchar_t* video;
    const wchar_t* fallback;
  } cases[] = {
      {{{L"Video Files", 5}, {L"视频", 97}}, L"视频", L"视频"},
      {{{L"全部", 0}, {L"文件夹", 255}, {L"图片", 96}}, L"", L"图片"},
      {{{L"全部", 0}, {L"文件夹", 255}}, L"", L"全部"},
      {{{L"MY VIDEOS", 3}}, L"MY VIDEOS", L"MY VIDEOS"},
      {{}, L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PickVideoTypeName(c.types), c.video);
    EXPECT_EQ(DefaultFileTypeValue(c.types), c.fallback);
  }
  // Ranks: exact before contained, keyword order before list order.
  std::vector<FileTypeEntry> docs = {{L"Office 2019", 1}, {L"办公", 2}, {L"文档", 3}, {L"Documents", 4}};
  // 文档 stands third in the list and comes out first, while "Office 2019" stands first and comes
  // out last because it merely contains its keyword.
  EXPECT_EQ(DocumentTypeNames(docs), (std::vector<std::wstring>{L"文档", L"办公", L"Documents", L"Office 2019"}));
  // No category: a new FileType row emits nothing.
  SqlCondition row = NewConditionRow({});
  EXPECT_EQ(ConditionToSql(row), L"");
}

TEST(SqlText, FilterListsThatNameNoCategoryKeepTheOldList) {
  // A megabyte of blanks ahead of an entry whose name is a number: the parser has to get through
  // the long text and still find no category.
  const std::string big = "[" + std::string(1 << 20, ' ') + "{\"名称\":5}]";
  std::string badUtf8 = "[{\"名称\":\"\xff\xfe\xc3\",\"类型\":1}]";
  // The last but one text names a real category but is cut before its closing brackets. It is
  // refused as a whole, so a half-received reply never replaces a good list.
  const char* texts[] = {"", "not json", "{\"名称\":\"视频\"}", "[{\"类型\":97},{\"名称\":\"\"},5,\"视频\"]", "[]",
                         "[{\"名称\":\"视频\"", big.c_str()};
  for (const char* t : texts) {
    // The list is built anew for each text, so a parser that cleared or partly filled it before
    // failing would show up here as a changed entry.
    std::vector<FileTypeEntry> types = {{L"旧", 7}};
    EXPECT_FALSE(ParseFileTypeList(t, &types)) << t;
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].name, L"旧");
  }
  // Invalid UTF-8 still names a category (replacement characters), and the
  // SQL quotes it.
  std::vector<FileTypeEntry> types;
  ASSERT_TRUE(ParseFileTypeList(badUtf8, &types));
  ASSERT_EQ(types.size(), 1u);
  EXPECT_FALSE(types[0].name.empty());
  // Type numbers: truncated, absurd ones clamped, non-numbers 0.
  ASSERT_TRUE(ParseFileTypeList("[{\"名称\":\"a\",\"类型\":97.9},{\"名称\":\"b\",\"类型\":1e300},{\"名称\":\"c\",\"类型\":\"9\"}]", &types));
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0].typeCode, 97);
  // 1e300 does not fit an int32_t, and converting such a double directly is undefined behaviour in
  // C++, so the value has to be clamped before the cast.
  EXPECT_EQ(types[1].typeCode, 2147483647);
  EXPECT_EQ(types[2].typeCode, 0);
  // Without an engine the list stays.
  Fixture f;
  // The fixture has already loaded the default list. Clearing the reply now makes the second load
  // fail, and the one entry set below must survive it.
  f.platform.filterJson.clear();
  f.b.state.fileTypes = {{L"旧", 7}};
  LoadFileTypeList(&f.b);
  EXPECT_EQ(f.b.state.fileTypes.size(), 1u);
}

TEST(SqlText, HostileValuesStayQuotedAndTheModelKeepsThem) {
  // Quotes, backslashes and an unpaired surrogate in every text of a row.
  const std::wstring nasty = std::wstring(L"a'\\\"") + wchar_t(0xD800) + L"'";
  // The loop takes kFieldCustom as the end of the field range, so a field numbered below it is
  // tested without being named here. The three fields skipped inside are not put through the quote
  // check, which needs a quoted literal to start from.
  for (int32_t field = 0; field < kFieldCustom; ++field) {
    if (field == kFieldIsDir || field == kFieldScore || field == kFieldFileNumber) continue;
    SqlCondition row;
    row.field = field;
    // ModTime reads its typed day from value2, and operator 1 is one that uses it. The other
    // fields are tried with their first operator, which reads value.
    row.op = field == kFieldModTime ? 1 : 0;
    row.value = row.value2 = row.value3 = nasty;
    const std::wstring sql = ConditionToSql(row);
    if (field == kFieldModTime) {  // no day: no condition at all
      EXPECT_EQ(sql, L"");
      EXPECT_EQ(row.value2, nasty);
      continue;
    }
    ASSERT_FALSE(sql.empty()) << field;
    // Between the first quote and the end every quote is doubled, so the
    // text closes exactly where the condition ends.
    size_t open = sql.find(L'\'');
    ASSERT_NE(open, std::wstring::npos) << field;
    std::wstring tail = sql.substr(open);
    int quotes = 0;
    for (wchar_t c : tail) quotes += c == L'\'';
    EXPECT_EQ(quotes % 2, 0) << field;
    EXPECT_EQ(row.value, nasty);
    // The unpaired surrogate has no UTF-8 form. The conversion must replace it and keep the rest,
    // since an empty result would lose the whole statement.
    EXPECT_FALSE(WideToUtf8(sql).empty());
  }
}

TEST(SqlText, FieldChangeResetsTheRow) {
  Fixture f;
  // The first member is joinOr and the eighth is the unit. Every text is filled and the unit is 0,
  // so anything carried over from the Path row would be visible after the change to Size.
  f.b.state.conditions[0] = SqlCondition{1, kFieldPath, 3, 4, L"D:\\x", L"y", L"z", 0, 1, false};
  ASSERT_TRUE(ChangeConditionField(&f.b, 0, kFieldSize));
  const SqlCondition& r = f.b.state.conditions[0];
  EXPECT_EQ(r.op, 0);
  EXPECT_EQ(r.unit, 2);
  EXPECT_EQ(r.value, L"100");
  EXPECT_EQ(r.value2, L"");
  // The joining word belongs to the row's place among the rows, not to its field, so it is the one
  // setting here that survives the change.
  EXPECT_EQ(r.joinOr, 1);
  EXPECT_EQ(ConditionToSql(r), L"Size > '100M'");
  // Choosing the field the row already has returns false and changes nothing, so a value typed by
  // the user is not thrown away. An index past the last row also returns false.
  EXPECT_FALSE(ChangeConditionField(&f.b, 0, kFieldSize));
  EXPECT_FALSE(ChangeConditionField(&f.b, 5, kFieldSize));
  ASSERT_TRUE(ChangeConditionField(&f.b, 0, kFieldFileType));
  EXPECT_EQ(f.b.state.conditions[0].value, L"视频");
  ASSERT_TRUE(ChangeConditionField(&f.b, 0, kFieldFAttr));
  EXPECT_EQ(f.b.state.conditions[0].value, L"[SH]");
}

// A text with n line breaks gives n + 1 lines, so even the empty text has one line for the caret
// to stand on. Splitting happens at \n alone, and a \r before it stays at the end of its line.
TEST(SqlText, PreviewLinesAndCaretClamp) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> lines;
  } cases[] = {
      {L"", {L""}},
      {L"a\nb", {L"a", L"b"}},
      {L"a\n", {L"a", L""}},
      {L"\n\n", {L"", L"", L""}},
      {L"a\r\nb", {L"a\r", L"b"}},
  };
  for (const Case& c : cases) {
    SqlBuilderState s;
    s.sqlText = c.text;
    SplitPreviewLines(&s);
    EXPECT_EQ(s.preview.lines, c.lines);
  }
  Fixture f;
  f.b.state.limit = L"20";
  RegenerateSql(&f.b);
  f.b.state.preview.caretLine = 2;
  f.b.state.preview.caretCol = 8;
  f.b.state.limit.clear();
  const int before = f.view.repaints;
  RegenerateSql(&f.b);
  EXPECT_EQ(f.view.repaints, before + 1);
  EXPECT_EQ(f.b.state.preview.caretLine, 1);
  EXPECT_EQ(f.b.state.preview.caretCol, 8);
  f.b.state.conditions.clear();
  // The hide option adds its own FAttr condition, so it must be off as well before the WHERE line
  // disappears and a single line remains.
  f.b.state.hideSystemHidden = false;
  RegenerateSql(&f.b);
  EXPECT_EQ(f.b.state.preview.caretLine, 0);
  EXPECT_EQ(f.b.state.preview.caretCol, 8);  // "SELECT * FROM alltable" is longer
  f.b.state.preview.caretCol = 99;
  RegenerateSql(&f.b);
  // "SELECT * FROM alltable" has 22 characters, and the caret may stand just behind the last one,
  // so column 99 is clamped to 22 and not to 21.
  EXPECT_EQ(f.b.state.preview.caretCol, 22);
}

TEST(SqlText, TemplateReplacesThePreviewNotTheForm) {
  Fixture f;
  // Caret, selection flag and limit are moved off their defaults first. Otherwise the checks below
  // could not tell a reset from a value that was never touched.
  f.b.state.preview.caretLine = 1;
  f.b.state.preview.caretCol = 5;
  f.b.state.preview.selecting = true;
  f.b.state.limit = L"7";
  const SqlBuilderState before = f.b.state;
  ApplySqlTemplate(&f.b, 0);
  // A reference to the live state, unlike the copy in before, so the last check sees the SQL that
  // RegenerateSql writes.
  const SqlBuilderState& s = f.b.state;
  ASSERT_EQ(s.preview.lines.size(), 1u);
  EXPECT_EQ(s.preview.lines[0], TemplateSql(0, s.fileTypes));
  EXPECT_EQ(s.preview.caretLine, 0);
  EXPECT_EQ(s.preview.caretCol, 0);
  EXPECT_FALSE(s.preview.selecting);
  EXPECT_EQ(s.statusText, L"已应用模板: 前 50 个大文件");
  EXPECT_EQ(s.limit, before.limit);
  EXPECT_EQ(s.conditions.size(), before.conditions.size());
  // The next form change brings the form's SQL back.
  RegenerateSql(&f.b);
  EXPECT_EQ(s.sqlText, L"SELECT * FROM alltable\nWHERE FileType = '视频' AND FAttr !~ '[SH]'\nLIMIT 7");
}

// Both placeholder names match in upper, lower or mixed case. The keyword has its quotes doubled,
// but %, _ and the backslash pass through, so they keep their meaning in a LIKE pattern. A name
// that is not known, or a brace that is never closed, is copied as it stands.
TEST(SqlText, KeywordPlaceholders) {
  struct Case {
    const wchar_t *keyword, *tpl, *out;
  } cases[] = {
      {L"it's", L"{KEYWORD} {Kw} {kw}", L"it''s it''s it''s"},
      {L"a%_\\", L"x{keyword}y", L"xa%_\\y"},
      {L"k", L"no placeholder {key}", L"no placeholder {key}"},
      {L"k", L"{kw", L"{kw"},
      {L"", L"[{kw}]", L"[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(FillKeywordTemplate(c.keyword, c.tpl), c.out) << c.tpl;
}

// Text made up of blanks is trimmed to nothing. Copy and Run must both stop at that point, leaving
// the clipboard as it was and the host uncalled, and say so in the status line.
TEST(SqlText, CopyAndRunOfBlankSqlSendNothing) {
  for (bool run : {false, true}) {
    Fixture f;
    SetPreviewSql(&f.b, L" \n\t\r\n ");
    f.b.state.statusText = L"before";
    if (run)
      RunSqlInHost(&f.b);
    else
      CopySqlToClipboard(&f.b);
    EXPECT_EQ(f.b.state.statusText, L"SQL 为空");
    EXPECT_TRUE(f.platform.searchTextCalls.empty());
    EXPECT_TRUE(f.platform.clipboard.empty());
  }
}

TEST(SqlText, CopyTrimsAndSaysWhenTheClipboardIsBusy) {
  Fixture f;
  SetPreviewSql(&f.b, L"\n SELECT 1 \n");
  CopySqlToClipboard(&f.b);
  ASSERT_EQ(f.platform.clipboard.size(), 1u);
  EXPECT_EQ(f.platform.clipboard[0], L"SELECT 1");
  EXPECT_EQ(f.b.state.statusText, L"SQL 已复制到剪贴板");
  // From here on the fake refuses to open the clipboard. The failure has to replace the old
  // status, and the count below stays at 1 because nothing new was stored.
  f.platform.clipboardOpens = false;
  f.b.state.statusText = L"before";
  CopySqlToClipboard(&f.b);
  EXPECT_EQ(f.b.state.statusText, L"复制失败: 剪贴板正被占用, 请稍后再试");
  EXPECT_EQ(f.platform.clipboard.size(), 1u);
}

// The answer -5 leads to one more call, with token 0, even if the first call already used 0. A
// second -5 ends the attempt, and -4 is not retried at all. In the failed cases the status set
// before the run is left alone.
TEST(SqlText, RunRetriesTheMainWindowOnce) {
  struct Case {
    ZemWindowToken token;
    std::deque<int32_t> answers;
    std::vector<ZemWindowToken> targets;
    bool runStatus;
  } cases[] = {
      {5, {-5, 0}, {5, 0}, true},
      {0, {-5, 0}, {0, 0}, true},
      {5, {-5, -5}, {5, 0}, false},
      {5, {-4}, {5}, false},
      {5, {0}, {5}, true},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.b.state.windowToken = c.token;
    f.platform.searchTextAnswers = c.answers;
    f.b.state.statusText = L"before";
    RunSqlInHost(&f.b);
    ASSERT_EQ(f.platform.searchTextCalls.size(), c.targets.size());
    for (size_t i = 0; i < c.targets.size(); ++i) {
      const auto& call = f.platform.searchTextCalls[i];
      EXPECT_EQ(call.window, c.targets[i]);
      EXPECT_EQ(call.text, WideToUtf8(f.b.state.sqlText));
      EXPECT_EQ(call.mode, "sql");
      EXPECT_EQ(call.run, 1);
    }
    EXPECT_EQ(f.b.state.statusText, c.runStatus ? L"已填入主窗口搜索框并执行 (Tolvar自动识别 SQL)" : L"before");
  }
  Fixture f;
  f.platform.hostPresent = false;
  RunSqlInHost(&f.b);
  EXPECT_TRUE(f.platform.searchTextCalls.empty());
}

// A row whose typed text makes no condition is left out of the SQL, so Run
// would search more (or other files) than the rows say: the row is marked
// with the reason and Run refuses, naming it, while the SQL without it stays
// in the preview. Rows left empty, or typed well, are not marked.
TEST(SqlText, ARowWhoseTextMakesNoConditionIsMarkedAndRunRefuses) {
  // ModTime reads its days from value2 and value3, Size its numbers from value and value2. A day
  // is checked for its form first and then against the calendar: "2024-13-01" has the right form
  // but no such month, and 2023-02-29 falls in a common year. "20240229" is accepted without
  // dashes, 2024 being a leap year.
  struct Case {
    SqlCondition row;
    const wchar_t* why;  // null: not marked
  } const cases[] = {
      {{0, kFieldModTime, 2, 2, L"", L"2024-1"}, L"「2024-1」: 日期要写成 YYYY-MM-DD, 如 2024-01-31"},
      {{0, kFieldModTime, 2, 2, L"", L"2024-13-01"}, L"「2024-13-01」: 日历上没有这一天"},
      {{0, kFieldModTime, 1, 2, L"", L"2023-02-29"}, L"「2023-02-29」: 日历上没有这一天"},
      {{0, kFieldModTime, 3, 2, L"", L"2024-01-01", L"2024-1"}, L"「2024-1」: 日期要写成 YYYY-MM-DD, 如 2024-01-31"},
      {{0, kFieldModTime, 3, 2, L"", L"", L"2024-02-01"}, L"介于要填两个日期"},
      {{0, kFieldExt, 0, 2, L"..."}, L"没有扩展名 (只有点、空格或逗号)"},
      {{0, kFieldExt, 2, 2, L".."}, L"没有扩展名 (只有点、空格或逗号)"},
      {{0, kFieldExt, 1, 2, L" , ，"}, L"没有扩展名 (只有点、空格或逗号)"},
      {{0, kFieldSize, 7, 2, L"100", L""}, L"介于要填两个大小"},
      {{0, kFieldSize, 7, 2, L"", L""}, L"介于要填两个大小"},  // the first box shows "100"
      // Left empty or typed well: no mark, Run goes on.
      {{0, kFieldModTime, 2, 2, L"", L""}, nullptr},
      {{0, kFieldModTime, 3, 2, L"", L"2024-02-28", L"20240229"}, nullptr},
      {{0, kFieldExt, 0, 2, L""}, nullptr},
      {{0, kFieldSize, 7, 2, L"", L"2"}, nullptr},  // "100" as shown, to 2 MB
      {{0, kFieldSize, 0, 2, L"100"}, nullptr},
  };
  for (const Case& c : cases) {
    Fixture f;
    SqlCondition first;
    first.field = kFieldParentName;
    first.op = 3;
    first.value = L"Work";
    // The row under test goes second, behind a good one. This shows that the good row still
    // reaches the SQL without a dangling AND, and that the index 1 from FirstMarkedRow is told to
    // the user as row 2.
    f.b.state.conditions = {first, c.row};
    RegenerateSql(&f.b);
    const std::wstring label = std::wstring(c.row.field == kFieldModTime ? L"修改时间" : c.row.field == kFieldExt ? L"扩展名" : L"大小");
    EXPECT_EQ(ConditionProblem(c.row), c.why ? c.why : L"") << label << " " << c.row.value << c.row.value2;
    const std::wstring sql = f.b.state.sqlText;
    f.b.state.statusText = L"before";
    RunSqlInHost(&f.b);
    if (c.why) {
      EXPECT_EQ(FirstMarkedRow(f.b.state), 1);
      EXPECT_EQ(sql, L"SELECT * FROM alltable\nWHERE ParentName = 'Work' AND FAttr !~ '[SH]'");
      EXPECT_TRUE(f.platform.searchTextCalls.empty()) << c.why;
      EXPECT_EQ(f.b.state.statusText, L"第 2 行 (" + label + L") 生成不了条件, 搜索未执行: " + c.why);
      // A refused run sent no search, so no outcome check may be left active to report on one.
      EXPECT_FALSE(f.b.state.runCheck.active);
    } else {
      EXPECT_EQ(FirstMarkedRow(f.b.state), -1);
      EXPECT_EQ(f.platform.searchTextCalls.size(), 1u) << label;
    }
  }
}

// A marked row refuses only the rows' own SQL: a template or a hand edit in
// the preview is what Run sends, as it is. Blanks count only inside quotes.
TEST(SqlText, AMarkedRowRefusesRunOnlyWhileThePreviewHoldsTheRowsSql) {
  const std::wstring hand = L"SELECT * FROM alltable WHERE ModTime < '2024-02-01'";
  // The FName row's text in the preview, its quote doubled.
  const std::wstring literal = L"it''s a b";
  auto edit = [&](const wchar_t* to) {
    // The parameter to is captured by value because it ends when edit returns, while the returned
    // function is called later. The literal is declared in the test body and outlives both, so a
    // reference is enough for it.
    return [&, to](SqlBuilder* b) {
      std::wstring t = b->state.sqlText;
      t.replace(t.find(literal), literal.size(), to);
      SetPreviewSql(b, t);
    };
  };
  struct Case {
    const char* door;
    std::function<void(SqlBuilder*)> act;
    bool runs;
  } const cases[] = {
      {"template", [](SqlBuilder* b) { ApplySqlTemplate(b, 0); }, true},
      {"hand edit", [&](SqlBuilder* b) { SetPreviewSql(b, hand); }, true},
      {"rows' own", [](SqlBuilder*) {}, false},
      {"rows' own, spaced out",
       [](SqlBuilder* b) {
         std::wstring spaced = b->state.sqlText;
         // The break between the two lines becomes a run of mixed blanks, and another break is
         // added at the end. Outside quotes such changes leave the statement the same, so it still
         // counts as the rows' own SQL and is refused.
         spaced.replace(spaced.find(L'\n'), 1, L" \r\n\n\t");
         SetPreviewSql(b, spaced + L"\n");
       },
       false},
      {"blanks beside a quote",
       [](SqlBuilder* b) {
         std::wstring t = b->state.sqlText;
         t.replace(t.find(L"LIKE '"), 6, L"LIKE \n\t'");
         SetPreviewSql(b, t);
       },
       false},
      {"a quote's blank doubled", edit(L"it''s a  b"), true},
      {"a quote's blank made a line break", edit(L"it''s a\nb"), true},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.b.state.conditions = {SqlCondition{0, kFieldModTime, 2, 2, L"", L"2024-1"},  // before a half-typed day
                            SqlCondition{0, kFieldFName, 0, 2, L"it's a b"}};
    RegenerateSql(&f.b);
    c.act(&f.b);
    // Taken before the run and trimmed, because Run sends the preview without its outer blanks.
    const std::wstring preview = TrimSqlText(f.b.state.sqlText);
    RunSqlInHost(&f.b);
    if (!c.runs) {
      EXPECT_TRUE(f.platform.searchTextCalls.empty()) << c.door;
      // Position 0 means the status begins with this text; the reason that follows it is covered
      // by the test above.
      EXPECT_EQ(f.b.state.statusText.find(L"第 1 行 (修改时间) 生成不了条件, 搜索未执行"), 0u) << c.door;
      continue;
    }
    const std::string door = c.door;
    const std::wstring sent = door == "template" ? TemplateSql(0, f.b.state.fileTypes) : door == "hand edit" ? hand : preview;
    ASSERT_EQ(f.platform.searchTextCalls.size(), 1u) << c.door;
    EXPECT_EQ(f.platform.searchTextCalls[0].text, WideToUtf8(sent)) << c.door;
    EXPECT_EQ(f.b.state.statusText, L"已填入主窗口搜索框并执行 (Tolvar自动识别 SQL)") << c.door;
  }
}

// An emptied Size, FAttr or Score value: its box shows the default, and the
// row searches it (Run sends what the rows show).
TEST(SqlText, AClearedSizeFAttrOrScoreValueSearchesTheDefaultItsBoxShows) {
  struct Case {
    SqlCondition row;
    const wchar_t* where;
  } const cases[] = {
      {{0, kFieldSize, 0, 2, L""}, L"Size > '100M'"},
      {{0, kFieldSize, 2, 2, L"", L"", L"", 1}, L"Size < '100K'"},
      {{0, kFieldSize, 7, 2, L"", L"2", L"", 2, 3}, L"Size BETWEEN '100M' AND '2G'"},
      {{0, kFieldFAttr, 0, 2, L""}, L"FAttr !~ '[SH]'"},
      {{0, kFieldScore, 0, 2, L""}, L"Score >= 80"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.b.state.conditions = {c.row};
    // Switched off so that the WHERE line holds the row's condition alone and can be compared as a
    // whole.
    f.b.state.hideSystemHidden = false;
    RegenerateSql(&f.b);
    EXPECT_EQ(ConditionProblem(c.row), L"") << c.where;
    RunSqlInHost(&f.b);
    ASSERT_EQ(f.platform.searchTextCalls.size(), 1u) << c.where;
    EXPECT_EQ(f.platform.searchTextCalls[0].text, WideToUtf8(L"SELECT * FROM alltable\nWHERE " + std::wstring(c.where)));
    EXPECT_EQ(c.row.value, L"");
  }
}

// The engine answers an SQL error after Run returned: the window's timer
// finds it in the search Run started and says so instead of "done".
TEST(SqlText, RunReportsTheSearchsSqlErrorAsAFailure) {
  struct Case {
    int32_t fingerprint;
    std::deque<int32_t> pending;
    int32_t outcome;
    int ticks;
    const wchar_t* status;
  } cases[] = {
      {7, {-1, -1}, 1, 3, L"SQL 有错误, 搜索未执行: syntax error at or near \")\""},
      {7, {}, 0, 3, L"已填入主窗口搜索框并执行 (Tolvar自动识别 SQL)"},
      {7, {}, -1, 60, L"已填入主窗口搜索框并执行 (Tolvar自动识别 SQL)"},  // never answered: the check ends
      {-1, {}, 1, 3, L"已填入主窗口搜索框并执行 (Tolvar自动识别 SQL)"},  // no window result to read
  };
  for (const Case& c : cases) {
    Fixture f;
    f.platform.fingerprint = c.fingerprint;
    f.platform.pendingOutcomes = c.pending;
    f.platform.outcome = c.outcome;
    f.platform.outcomeMessage = "syntax error at or near \")\"";
    RunSqlInHost(&f.b);
    // Calling CheckRunOutcome in a loop stands in for the window's timer. Calls made after the
    // check has ended must do no harm, as in the case that goes on for 60 ticks.
    for (int i = 0; i < c.ticks; ++i) CheckRunOutcome(&f.b);
    EXPECT_EQ(f.b.state.statusText, c.status) << c.fingerprint << " " << c.outcome;
    EXPECT_FALSE(f.b.state.runCheck.active);
    for (int32_t since : f.platform.outcomeSince) EXPECT_EQ(since, c.fingerprint);
    // A search that never answers may be asked about at most 40 times, so 60 ticks are enough to
    // show that the polling stops by itself.
    EXPECT_LE(f.platform.outcomeSince.size(), 40u);
  }
}

}  // namespace
}  // namespace querysmith
