// Multi-stage searches: a one-stage list against the plain search, stages
// that narrow, a first stage that finds nothing, sort columns and SQL order
// flags carried through later stages, which stage's SQL output is published,
// and the refusals (with and without "阶段").
#include "engine/search/tests/search_params_fixture.h"

namespace {

using namespace searchtest;

// The parts are pasted in unescaped, so the keyword must already be escaped for JSON: the literal
// L"\\\\.txt$" is \\.txt$ in the JSON and \.txt$ once parsed. A non-empty extra has to bring its
// own leading comma.
zem::Text Stage(const wchar_t* mode, const wchar_t* keyword, const wchar_t* extra = L"") {
  return zem::Text(L"{\"搜索模式\":\"") + mode + L"\",\"搜索词\":\"" + keyword + L"\"" + extra + L"}";
}
zem::Text List(std::initializer_list<zem::Text> stages) {
  zem::Text t = L"[";
  // The text holds more than "[" from the second stage on, so the comma goes between stages; an
  // empty list gives "[]".
  for (const auto& s : stages) t += (t.size() > 1 ? L"," : L"") + s;
  return t + L"]";
}

class MultiStage : public SearchFixture {
 protected:
  // The counts below rest on these five paths: four names contain "report", three of those end in
  // .txt, and main.cpp is the row a "report" stage must drop.
  void SetUp() override {
    SearchFixture::SetUp();
    for (const char* p : {"C:\\docs\\report1.txt", "C:\\docs\\report2.doc", "C:\\docs\\breport.txt",
                          "C:\\docs\\zeta report.txt", "C:\\src\\main.cpp"})
      Add(p);
    Finish();
  }
  int32_t RunList(StageResult& r, const zem::Text& list, const zem::Text& filter = zem::Text()) {
    return Run(r, list, kSearchStages, filter);
  }
  // Reads the newest event, so the result must already have received at least one.
  rg_HaXiBiao7 LastError(StageResult& r) {
    rg_HaXiBiao7 e;
    e.Parse(zem::Utf8ToUtf16(r.Events().back().text), 0, nullptr);
    return e;
  }
};

TEST_F(MultiStage, OneStageEqualsThePlainSearch) {
  StageResult& plain = NewResult();
  Run(plain, L"report", 0);
  StageResult& staged = NewResult();
  RunList(staged, List({Stage(L"通配符", L"report")}));
  EXPECT_EQ(staged.Ids(), plain.Ids());
  // Guards the comparison above, which two empty answers would also pass.
  EXPECT_EQ(staged.Ids().size(), 4u);
  EXPECT_EQ(staged.searchKind.load(), -2);
  EXPECT_EQ(staged.EventTypes().back(), 4);
}

TEST_F(MultiStage, StagesNarrowAndIgnoreTheContentCondition) {
  StageResult& r = NewResult();
  // The filter's content condition fits no file, so the three rows expected below show that it was
  // not applied.
  RunList(r, List({Stage(L"通配符", L"report"), Stage(L"正则", L"\\\\.txt$", L",\"匹配目标\":\"完整文件名\"")}),
          L"{\"内容包含\":\"never in any file\"}");
  auto paths = Paths(r.Ids());
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\docs\\breport.txt", "C:\\docs\\report1.txt",
                                             "C:\\docs\\zeta report.txt"}));
  const auto types = r.EventTypes();
  EXPECT_EQ(std::count(types.begin(), types.end(), 14), 0);  // no content pass
}

TEST_F(MultiStage, EmptyFirstStageLeavesTheNextUnprepared) {
  StageResult& r = NewResult();
  // The SQL has no WHERE: run over the whole table instead of the empty first answer, it would
  // bring rows back.
  RunList(r, List({Stage(L"通配符", L"nothing-like-this"), Stage(L"SQL", L"SELECT * FROM alltable")}));
  EXPECT_EQ(sql.compiles, 0);
  EXPECT_TRUE(r.Ids().empty());
  EXPECT_EQ(r.EventTypes(), (std::vector<int32_t>{1, 4}));
}

TEST_F(MultiStage, LuaSortColumnOrderIsKeptByLaterStages) {
  StageResult& r = NewResult();
  RunList(r, List({Stage(L"Lua过滤", L"report", L",\"排序字段\":\"n\",\"排序升序\":false"),
                   Stage(L"通配符", L".txt")}));
  // The rows were added as report1, breport, zeta; the expected order is neither that nor its
  // reverse, so a later stage that fell back to row order would show here.
  EXPECT_EQ(Paths(r.Ids()), (std::vector<std::string>{"C:\\docs\\zeta report.txt", "C:\\docs\\report1.txt",
                                                      "C:\\docs\\breport.txt"}));
  EXPECT_EQ(r.queryOrdered.load(), 1);
}

TEST_F(MultiStage, SqlOrderFlagAndOutputOfTheLastStage) {
  StageResult& ordered = NewResult();
  RunList(ordered, List({Stage(L"SQL", L"SELECT * FROM alltable WHERE Name LIKE 'report' ORDER BY Size"),
                         Stage(L"SQL", L"SELECT * FROM alltable WHERE Name LIKE '.txt'")}));
  EXPECT_EQ(ordered.queryOrdered.load(), 1);  // the second stage has no ORDER BY
  // LIKE is expected to match inside a name without % signs: 'report' keeps four rows, then '.txt'
  // drops report2.doc.
  EXPECT_EQ(ordered.Ids().size(), 3u);

  StageResult& grouped = NewResult();
  RunList(grouped, List({Stage(L"通配符", L"report"), Stage(L"通配符", L"docs\\\\"),
                         Stage(L"SQL", L"SELECT Ext, count(*) FROM alltable GROUP BY Ext")}));
  // The groups are txt and doc; grouping the whole table instead of the narrowed rows would add
  // cpp and give 3.
  EXPECT_EQ(grouped.publishedGroups, 2);
  EXPECT_EQ(grouped.aggregate.load(), 1);

  StageResult& later = NewResult();
  RunList(later, List({Stage(L"SQL", L"SELECT Ext, count(*) FROM alltable WHERE Name LIKE 'r'"),
                       Stage(L"通配符", L"report")}));
  EXPECT_EQ(later.publishedGroups, 0);  // an SQL stage before a wildcard stage leaves no SQL output
}

TEST_F(MultiStage, Refusals) {
  struct Case {
    zem::Text list;
    const wchar_t* type;
    const wchar_t* message;  // null: not checked
    int32_t stage;           // 0: no "阶段"
  };
  // Stages count from 1, so the GROUP BY in the middle of three reports 2. The bad regex comes
  // third, after stages that still leave three rows, because a stage following an empty answer is
  // not prepared.
  const Case cases[] = {
      {L"not an array", L"多重搜索错误", nullptr, 0},
      {List({Stage(L"通配符", L"report"), Stage(L"SQL", L"SELECT Ext, count(*) FROM alltable GROUP BY Ext"),
             Stage(L"通配符", L"x")}),
       L"多重搜索错误", L"聚合SQL(含GROUP BY)只能作为最后一个搜索阶段", 2},
      {List({Stage(L"通配符", L"report"), Stage(L"通配符", L"txt"), Stage(L"正则", L"(")}), L"正则错误", nullptr, 0},
      {List({Stage(L"SQL", L"SELECT ((")}), L"SQL错误", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zem::Utf16ToUtf8(c.list));
    StageResult& r = NewResult();
    RunList(r, c.list);
    // Event 12 takes the place of the 4 that ends a completed search, even when earlier stages
    // could have run.
    EXPECT_EQ(r.EventTypes(), (std::vector<int32_t>{1, 12}));
    rg_HaXiBiao7 e = LastError(r);
    EXPECT_EQ(e.GetText(kKeyErrorType), c.type);
    if (c.message) EXPECT_EQ(e.GetText(kKeyErrorMessage), c.message);
    // Tests presence apart from the value: with stage 0 the key must be absent, not merely 0.
    EXPECT_EQ(e.HasMember(L"阶段") != 0, c.stage != 0);
    if (c.stage) EXPECT_EQ(e.GetInt(L"阶段"), c.stage);
  }
}

}  // namespace
