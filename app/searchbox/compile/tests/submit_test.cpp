// Stage ordering and submission: what reaches zem_result_Query for chains
// and box words (through the submission hook), and the failure path.
#include "app/searchbox/tests/searchbox_fixture.h"

namespace {

struct Sent {
  std::string query;
  int type;
};
// The list is created on first use and deliberately has no destructor run at exit, so its lifetime
// does not depend on the order in which statics are destroyed.
std::vector<Sent>& SentQueries() {
  static auto* s = new std::vector<Sent>;
  return *s;
}
// What the hook returns as the engine's answer. A test sets it to -1 to play a refused query;
// SetUp puts it back to 7.
int g_answer = 7;
int Hook(const std::string& query, int32_t type) {
  SentQueries().push_back({query, type});
  return g_answer;
}

class Submit : public SearchBoxTest {
 protected:
  // One engine serves the whole suite. Tests that replace it must not destroy it, since it is
  // freed after the last test.
  static zem_engine* engine_;
  static void SetUpTestSuite() { engine_ = zem_Create(); }
  static void TearDownTestSuite() {
    zem_Destroy(engine_);
    engine_ = nullptr;
  }
  void SetUp() override {
    SearchBoxTest::SetUp();
    ZemSetEngine(engine_);
    ZemIndexReady().store(true);
    SentQueries().clear();
    g_answer = 7;
    ZemSetSubmitHookForTests(Hook);
  }
  void TearDown() override {
    ZemSetSubmitHookForTests(nullptr);
    // The result is released here while the shared engine still exists; the engine itself goes
    // later, in TearDownTestSuite.
    ZemReleaseResult(window_);
    ZemIndexReady().store(false);
    SearchBoxTest::TearDown();
  }
  // Reading the text leaves its capsules in the window's chain and returns the remaining words,
  // which Run passes on.
  void Chain(const std::wstring& text) { words_ = ReadChain(text); }
  Sent Run() {
    // Clearing first makes the count below refer to this run alone.
    SentQueries().clear();
    EXPECT_TRUE(ZemRunSearch(words_, false));
    EXPECT_EQ(SentQueries().size(), 1u);
    return SentQueries().empty() ? Sent{"<none>", 99} : SentQueries().back();
  }
  std::wstring words_;
};
zem_engine* Submit::engine_ = nullptr;

// One stage without special options goes out as plain text with its own type, so "@文件名:报告" in
// window mode 1 is sent as "报告" with type 1. A pinned mode or several stages give a JSON array
// with type -2. Pinning the automatic target changes nothing, and a capsule that was not
// understood drops out: "@大小:xyz 报告" sends just the words.
TEST_F(Submit, StagesAndTypes) {
  struct Case {
    const wchar_t* chain;
    int mode;  // the window's search mode
    const char* query;
    int type;
  } cases[] = {
      {L"", 0, "", 0},
      {L"", 1, "", 1},
      {L"报告", 2, "报告", 2},
      {L"@文件名:报告", 1, "报告", 1},
      {L"@路径:D:\\a|E:\\b", 0, "D:\\a\\*|E:\\b\\*", 0},
      {L"@路径[通配]:D:\\a", 0, R"([{"匹配目标":"路径","搜索模式":"通配符","搜索词":"D:\\a"}])", -2},
      {L"@文件名[正则,主文件名]:^readme$", 0, R"([{"匹配目标":"主文件名","搜索模式":"正则","搜索词":"^readme$"}])", -2},
      {L"@文件名[正则,主文件名]:^readme$ @SQL:SELECT * FROM alltable WHERE Size > '500M'", 0,
       R"([{"匹配目标":"主文件名","搜索模式":"正则","搜索词":"^readme$"},{"搜索模式":"SQL","搜索词":"SELECT * FROM alltable WHERE Size > '500M'"}])",
       -2},
      {L"@文件名[自动]:x", 0, "x", 0},
      {L"@大小:xyz 报告", 0, "报告", 0},
      {L"词 @文件内容:报告", 0,
       R"([{"搜索模式":"通配符","搜索词":"词"},{"搜索模式":"SQL","搜索词":"SELECT * FROM alltable WHERE FileContent ILIKE '%报告%'"}])",
       -2},
  };
  for (const Case& c : cases) {
    // The mode is set before the chain is read, so capsules compile and search in the same mode
    // here.
    window_->searchMode = c.mode;
    Chain(c.chain);
    Sent s = Run();
    EXPECT_EQ(s.query, c.query) << U8(c.chain);
    EXPECT_EQ(s.type, c.type) << U8(c.chain);
  }
}

TEST_F(Submit, ContainsAndStatisticsCapsules) {
  // The host reads the subject into one extension chip and accepts it only for 视频, which makes the
  // inner condition predictable.
  Host().innerChips = [](const ZemContainsTerm& t, ZemChipList* chips) {
    ZemChip c;
    c.dim = kZemDimExtension;
    c.value = t.subject;
    chips->push_back(c);
    return t.subject == L"视频";
  };
  // The expected Lua text is taken from the builder itself, so the checks below look at how it is
  // wrapped and not at the script.
  std::string has = ZemWideToUtf8(ZemContainsCapsuleLua(L"视频", false));
  std::string stat = ZemWideToUtf8(ZemContainsCapsuleLua(L"视频", true));
  ASSERT_FALSE(has.empty());
  ASSERT_FALSE(stat.empty());
  Chain(L"@包含:视频");
  Sent s = Run();
  // Containing needs nothing but the script, so it goes out bare as type -3. Statistics must also
  // name a sort field, which takes an object in an array and type -2.
  EXPECT_EQ(s.type, -3);
  EXPECT_EQ(s.query, has);
  struct Case {
    const wchar_t* chain;
    bool ascending;
  } cases[] = {{L"@统计[数量]:视频", false}, {L"@统计[数量升]:视频", true}};
  for (const Case& c : cases) {
    Chain(c.chain);
    s = Run();
    EXPECT_EQ(s.type, -2);
    std::string error;
    picojson::value v = ZemParseJson(s.query, &error);
    ASSERT_TRUE(v.is<picojson::array>()) << s.query;
    const picojson::object& o = v.get<picojson::array>().at(0).get<picojson::object>();
    EXPECT_EQ(o.at("排序字段").get<std::string>(), "视频数量");
    EXPECT_EQ(o.at("搜索模式").get<std::string>(), "Lua");
    EXPECT_EQ(o.at("搜索词").get<std::string>(), stat);
    // The ascending key is written only when it applies, hence four members for "数量升" and three
    // for "数量".
    EXPECT_EQ(o.count("排序升序"), c.ascending ? 1u : 0u);
    EXPECT_EQ(o.size(), c.ascending ? 4u : 3u);
  }
}

TEST_F(Submit, OrdinaryThenSortThenContentWhereverTheyStand) {
  Chain(L"@扩展名:pdf");
  // An empty query would drop out of the stages and spoil the count of three below, so the test
  // stops here.
  ASSERT_FALSE(window_->chain.capsules[0].query.empty());
  // Despite the variable's name this holds the pdf extension capsule; it plays the ordinary stage.
  ZemCapsule size = window_->chain.capsules[0];
  ZemCapsule sort;
  ZemCapsuleCompile(&sort, kZemDimSort, L"大小 降序");
  sort.query = L"SELECT * FROM alltable ORDER BY Size DESC";  // no result fields without a scan
  sort.sortAsc = 0;
  ZemCapsule content;
  ZemCapsuleCompile(&content, kZemDimContent, L"报告");
  window_->chain.capsules = {sort, content, size};
  // The words left from reading the chain are dropped, so the capsules alone make up the stages.
  words_.clear();
  Sent a = Run();
  window_->chain.capsules = {content, size, sort};
  // The same three capsules are submitted in two different orders. Both must give the same text:
  // ordinary first, then the sort, then content.
  Sent b = Run();
  EXPECT_EQ(a.query, b.query);
  EXPECT_EQ(a.type, -2);
  std::string error;
  picojson::value v = ZemParseJson(a.query, &error);
  ASSERT_TRUE(v.is<picojson::array>()) << a.query;
  const auto& arr = v.get<picojson::array>();
  ASSERT_EQ(arr.size(), 3u);
  EXPECT_EQ(arr[0].get("搜索词").get<std::string>(), ZemWideToUtf8(size.query));
  EXPECT_EQ(arr[1].get("搜索词").get<std::string>(), "SELECT * FROM alltable ORDER BY Size DESC");
  EXPECT_NE(arr[2].get("搜索词").get<std::string>().find("FileContent"), std::string::npos);
}

TEST_F(Submit, TitleFailureAndNothingWithoutAnEngine) {
  g_answer = -1;
  Chain(L"@文件名:报告");
  window_->errorText.clear();
  SentQueries().clear();
  // The hook answers -1, so the search reports failure and sets the error text, but the capsules
  // stay in the chain for another try.
  EXPECT_FALSE(ZemRunSearch(L"", false));
  EXPECT_EQ(window_->errorText, L"错误.查询提交失败");
  EXPECT_EQ(window_->chain.capsules.size(), 1u);
  ZemSetEngine(nullptr);
  SentQueries().clear();
  EXPECT_FALSE(ZemRunSearch(L"x", false));
  // Without an engine the search ends before the hook is reached.
  EXPECT_TRUE(SentQueries().empty());
}

TEST_F(Submit, ForwardHistoryAndFieldStateRefresh) {
  g_answer = 3;
  Chain(L"@大小:>1G 报告");
  ZemRunSearch(L" 报告 ", true);
  ASSERT_FALSE(window_->backForward.empty());
  // The recorded text is trimmed, and the words come before the capsule although the capsule was
  // typed first.
  EXPECT_EQ(window_->backForward.back(), L"报告 @大小:>1G");
  // The engine has no size field: the capsule waits, and takes no part.
  ASSERT_TRUE(window_->chain.capsules[0].fieldOff);
  Sent s = Run();
  EXPECT_EQ(s.query, "报告");
  // Once the field is indexed the next search compiles it again.
  zem_engine* sized = zem_Create();
  // The field has to be added before the scan, because the capsule is compiled against what this
  // engine has indexed.
  zem_db_AddField(sized, "文件大小", nullptr);
  ASSERT_EQ(zem_db_ScanPath(sized, "[\"X:\\\\\"]", 0), 1);
  // The window's result was made with the old engine, so it is released before the engine is
  // exchanged.
  ZemReleaseResult(window_);
  ZemSetEngine(sized);
  s = Run();
  EXPECT_FALSE(window_->chain.capsules[0].fieldOff);
  EXPECT_EQ(s.type, -2);
  EXPECT_NE(s.query.find("Size"), std::string::npos) << s.query;
  // The order matters: release the result, put the shared engine back, and only then destroy this
  // one. Otherwise the window or the program would still refer to an engine that is gone.
  ZemReleaseResult(window_);
  ZemSetEngine(engine_);
  zem_Destroy(sized);
}

TEST_F(Submit, FortyCapsulesGoToTheEngineAsOneArray) {
  std::wstring chain;
  // The trailing space separates one capsule from the next. The capsules are not merged, so forty
  // of them give forty array entries.
  for (int i = 0; i < 40; ++i) chain += L"@文件名[正则]:a" + std::to_wstring(i) + L" ";
  Chain(chain);
  ASSERT_EQ(window_->chain.capsules.size(), 40u);
  Sent s = Run();
  EXPECT_EQ(s.type, -2);
  std::string error;
  picojson::value v = ZemParseJson(s.query, &error);
  ASSERT_TRUE(v.is<picojson::array>());
  EXPECT_EQ(v.get<picojson::array>().size(), 40u);
  // The real engine refuses more than 32 stages with its own text.
  ZemSetSubmitHookForTests(nullptr);
  ASSERT_TRUE(ZemEnsureResultCur());
  ZemRunSearch(L"", false);
}

// A capsule that follows the window is searched in the mode the window has
// now, not in the one it was compiled in.
TEST_F(Submit, CapsulesFollowingTheWindowSearchInItsCurrentMode) {
  struct Case {
    // The mode while the chain is read, and the mode when the search runs.
    int before, after;
    const wchar_t* chain;
    const char* stage;  // part of the submitted query
  } cases[] = {
      {0, 1, L"@文件名:^a.*b$ @扩展名:pdf", R"({"搜索模式":"正则","搜索词":"^a.*b$"})"},
      {1, 0, L"@文件名:a*b @扩展名:pdf", R"({"搜索模式":"通配符","搜索词":"a*b"})"},
      {0, 1, L"@文件内容:^a.*b$", "FileContent ~* '^a.*b$'"},
      {1, 0, L"@文件内容:a*b", "FileContent ILIKE '%a%b%'"},
      // Its own mode stays.
      {0, 1, L"@文件名[通配]:a*b @扩展名:pdf", R"({"搜索模式":"通配符","搜索词":"a*b"})"},
  };
  for (const Case& c : cases) {
    window_->searchMode = c.before;
    Chain(c.chain);
    // Nothing recompiles the chain in between here; the search itself must notice the change. With
    // "a*b" read in mode 1 and run in mode 0, the content stage must become ILIKE '%a%b%'.
    window_->searchMode = c.after;
    Sent s = Run();
    EXPECT_NE(s.query.find(c.stage), std::string::npos) << U8(c.chain) << " " << c.before << "->" << c.after
                                                        << ": " << s.query;
  }
}

// A capsule search starts its list at the top and forgets the cut marks.
TEST_F(Submit, ACapsuleSearchMovesTheListToTheTopAndForgetsCutMarks) {
  // The list starts scrolled to row 3000 of 5000, at 20 units a row, with a focused row, so a
  // reset to 0 and -1 is visible.
  window_->rowCount = 5000;
  window_->listView.verticalOffset = 3000 * 20.0;
  window_->listFocusedRow = 3000;
  // Calls recorded so far are dropped, so the count of one at the end belongs to this search.
  FakeReset();
  Chain(L"@文件名:报告");
  Run();
  EXPECT_EQ(window_->listView.verticalOffset, 0);
  EXPECT_EQ(window_->listFocusedRow, -1);
  EXPECT_EQ(Calls("ZemCutRowsClear"), 1);
}

}  // namespace
