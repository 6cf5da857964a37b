// Filter conditions: which files a scope holds (direct children, subtrees,
// duplicates, the depth bound), how "递归子目录" is read, and a scope whose
// folders do not exist.
#include "engine/search/query/filter_conditions.h"

#include "engine/search/tests/search_params_fixture.h"

namespace {

using namespace searchtest;

// A small folder tree plus one very deep chain, with helpers that turn filter JSON into conditions
// and list the paths these let through. The conditions are tested directly, without running a
// search.
class Scope : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    for (const char* p : {"C:\\Users\\a.txt", "C:\\Users\\Public\\x.txt", "C:\\Users\\Public\\deep\\y.txt",
                          "C:\\Windows\\b.txt", "C:\\Other\\Users\\c.txt"})
      Add(p);
    std::string deep = "C:\\Users\\Public";
    // Adds 600 nested folders, well past the depth to which parents are followed. The id of the
    // file at the bottom is kept for the depth test.
    for (int i = 0; i < 600; ++i) deep += "\\d";
    deepFile = Add(deep + "\\far.txt");
    Finish();
  }
  rg_SouSuoShaiXuanTiaoJian Make(const zem::Text& json) {
    rg_HaXiBiao7 filter;
    // Empty text skips the parse and leaves an empty filter, which means no scope. EXPECT is used
    // because ASSERT cannot return from a function with a result.
    EXPECT_TRUE(json.empty() || filter.Parse(json, 0, nullptr)) << zem::Utf16ToUtf8(json);
    return rg_SouSuoShaiXuanTiaoJian::FromFilter(filter, engine->database);
  }
  std::vector<std::string> InScope(const rg_SouSuoShaiXuanTiaoJian& f) {
    std::vector<std::string> out;
    for (const auto& [path, id] : ids)
      if (id != deepFile && path.find("\\d\\d") == std::string::npos && f.IsInScope(engine->database, id))
        out.push_back(path);
    return out;
  }
  FileId deepFile = -1;
};

TEST_F(Scope, DirectChildrenAndSubtrees) {
  using V = std::vector<std::string>;
  struct Case {
    const wchar_t* json;
    V expected;
  };
  const Case cases[] = {
      {L"{\"搜索范围\":[{\"路径\":\"C:\\\\Users\",\"递归子目录\":false}]}",
       V{"C:\\Users\\Public", "C:\\Users\\a.txt"}},
      {L"{\"搜索范围\":[{\"路径\":\"C:\\\\Users\\\\Public\"}]}",
       V{"C:\\Users\\Public\\d", "C:\\Users\\Public\\deep", "C:\\Users\\Public\\deep\\y.txt", "C:\\Users\\Public\\x.txt"}},
      // Listed twice with the same flag: one entry; once each way: the whole subtree.
      {L"{\"搜索范围\":[{\"路径\":\"C:\\\\Windows\",\"递归子目录\":0},{\"路径\":\"C:\\\\Windows\",\"递归子目录\":0}]}",
       V{"C:\\Windows\\b.txt"}},
      {L"{\"搜索范围\":[{\"路径\":\"C:\\\\Users\",\"递归子目录\":\"假\"},{\"路径\":\"C:\\\\Users\"}]}",
       V{"C:\\Users\\Public", "C:\\Users\\Public\\d", "C:\\Users\\Public\\deep", "C:\\Users\\Public\\deep\\y.txt",
         "C:\\Users\\Public\\x.txt", "C:\\Users\\a.txt"}},
      // Direct children of one folder, the subtree of another.
      {L"{\"搜索范围\":[{\"路径\":\"C:\\\\Users\",\"递归子目录\":\"0\"},{\"路径\":\"C:\\\\Other\"}]}",
       V{"C:\\Other\\Users", "C:\\Other\\Users\\c.txt", "C:\\Users\\Public", "C:\\Users\\a.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zem::Utf16ToUtf8(c.json));
    EXPECT_EQ(InScope(Make(c.json)), c.expected);
  }
  // Same folder and same flag merge into one entry. With differing flags both entries stay, and
  // the recursive one decides, so the whole subtree is in scope.
  const auto twice = Make(cases[2].json);
  EXPECT_EQ(twice.entries.size(), 1u);
  EXPECT_EQ(Make(cases[3].json).entries.size(), 2u);
}

TEST_F(Scope, EmptyAbsentAndUnresolvedScopes) {
  const auto all = InScope(Make(L""));
  // The 600 are the 599 "d" folders below the first one and far.txt.
  EXPECT_EQ(all.size(), ids.size() - 600);  // every path but the 600 below C:\Users\Public\d
  EXPECT_EQ(InScope(Make(L"{\"搜索范围\":[]}")), all);
  EXPECT_EQ(InScope(Make(L"{\"内容包含\":\"x\"}")), all);
  // Folders asked for, none exists: nothing, not everything.
  const auto missing = Make(L"{\"搜索范围\":[{\"路径\":\"C:\\\\Nowhere\"},{\"递归子目录\":true}]}");
  EXPECT_TRUE(missing.HasScope());
  EXPECT_TRUE(missing.entries.empty());
  EXPECT_TRUE(InScope(missing).empty());
}

TEST_F(Scope, DepthBoundAndBrokenChains) {
  const auto f = Make(L"{\"搜索范围\":[{\"路径\":\"C:\\\\Users\"}]}");
  EXPECT_EQ(f.IsInScope(engine->database, deepFile), 0);  // 600 levels below
  EXPECT_EQ(f.IsInScope(engine->database, Id("C:\\Users\\Public\\d\\d\\d")), 1);
  EXPECT_EQ(f.IsInScope(engine->database, Id("C:\\Users")), 0);  // a scope folder is not in its own scope
  EXPECT_EQ(f.IsInScope(engine->database, -1), 0);
  // RowCount is the first id past the end of the table. Like -1, it gives 0 and must not be used
  // as an index.
  EXPECT_EQ(f.IsInScope(engine->database, engine->database.RowCount()), 0);
  // A parent outside the table: outside, flagged for the owning thread, no box here.
  const FileId y = Id("C:\\Users\\Public\\deep\\y.txt");
  engine->lock.WriteLock();
  // The break is one level above the file: the walk goes from y.txt to its valid parent "deep" and
  // there meets an id that is not in the table.
  engine->database.SetParent(Id("C:\\Users\\Public\\deep"), engine->database.RowCount() + 5);
  engine->lock.WriteUnlock();
  std::atomic<int32_t> fault{0};
  EXPECT_EQ(f.IsInScope(engine->database, y, &fault), 0);
  EXPECT_EQ(fault.load(), 1);
  // The fault is passed back through the atomic flag alone; the check itself must show no message
  // box.
  EXPECT_TRUE(zem::TakeRecordedMessageBoxes().empty());
}

TEST(ScopeFlag, RecursiveWordsAndLuaBudget) {
  struct Case {
    const wchar_t* json;
    int32_t recursive;
  };
  // A missing flag means recursive. A flag that is present counts as set for true, 1 and the words
  // for true, with blanks trimmed and case ignored; other values, even 2, turn it off.
  const Case cases[] = {{L"{}", 1},
                        {L"{\"递归子目录\":true}", 1},
                        {L"{\"递归子目录\":\" 真 \"}", 1},
                        {L"{\"递归子目录\":\"TRUE\"}", 1},
                        {L"{\"递归子目录\":1}", 1},
                        {L"{\"递归子目录\":false}", 0},
                        {L"{\"递归子目录\":\"假\"}", 0},
                        {L"{\"递归子目录\":\"false\"}", 0},
                        {L"{\"递归子目录\":\"0\"}", 0},
                        {L"{\"递归子目录\":0}", 0},
                        {L"{\"递归子目录\":2}", 0}};
  for (const Case& c : cases) {
    rg_HaXiBiao7 element;
    ASSERT_TRUE(element.Parse(c.json, 0, nullptr));
    EXPECT_EQ(ReadRecursiveFlag(element), c.recursive) << zem::Utf16ToUtf8(c.json);
  }
  StageResult r;
  // A negative time budget is read as 0.
  const zem::Text budget = L"{\"Lua时间预算毫秒\":-5}";
  r.input.SetQuery(L"x", -3, &budget);
  EXPECT_EQ(r.input.GetLuaBudget(), 0);
}

}  // namespace
