// The engine operations' pure parts: the field list, attribute letters,
// DISTINCT detection, search types, categories, the item count and time-out,
// and the scope check against real folders of the test's own.
#include <gtest/gtest.h>

#include "plugins/agentgate/ops/ops.h"
#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

std::string Joined(const std::vector<std::string>& list) {
  std::string s;
  for (const std::string& x : list) s += (s.empty() ? "" : "|") + x;
  return s;
}

TEST(EngineOps, FieldListsAreCutFoldedAndDeduplicated) {
  struct Case {
    const char* text;
    const char* list;
  } cases[] = {
      {"MTIME_EPOCH, mtime ,Path", "mtime|path"},
      {"path name", "path name"},
      {",; \t;,", "path"},
      {"", "path"},
      {"大小,size", "size"},
      {"路径;文件名;子项;存在", "path|name|children|exists"},
      {"ctime_epoch,atime_epoch,CTIME", "ctime|atime"},
      {"bytes,fullpath,subtree", "bytes|fullpath|subtree"},
      {"  name  ,\text\t", "name|ext"},
  };
  for (const Case& c : cases) EXPECT_EQ(Joined(ParseFieldText(c.text)), c.list) << c.text;
}

TEST(EngineOps, AttributeLettersFollowTheFiveBits) {
  struct Case {
    uint32_t word;
    const char* letters;
  } cases[] = {{0x23, "RHA"}, {0x80, "N"}, {0, "N"}, {0x37, "RHSDA"}, {0x10, "D"}, {0x800, "N"}};
  for (const Case& c : cases) EXPECT_EQ(AttrLetters(c.word), c.letters) << c.word;
}

TEST(EngineOps, DistinctCountsOnlyOutsideLiteralsAndComments) {
  struct Case {
    const char* sql;
    bool found;
  } cases[] = {
      {"SELECT * FROM alltable WHERE Name = 'distinct'", false},
      {"SELECT * FROM alltable -- distinct\nWHERE 1=1", false},
      {"SELECT /* distinct */ Name FROM alltable", false},
      {"SELECT * FROM alltable WHERE Name = 'it''s distinct'", false},
      {"select distinct Ext from alltable", true},
      {"SELECT DiStInCt Ext FROM alltable", true},
      {"SELECT distincts, distinct_x FROM alltable", false},
      {"SELECT \"distinct\" FROM alltable", true},
      {"SELECT Name FROM alltable /* unclosed distinct", false},
      {"SELECT 'unclosed distinct", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasDistinct(c.sql), c.found) << c.sql;
}

// The engine's rule: the main statement's first output is the star.
TEST(EngineOps, AStarFirstInTheMainStatementMeansNoOutputColumns) {
  struct Case {
    const char* sql;
    bool star;
  } cases[] = {
      {"SELECT * FROM alltable", true},
      {"  select\n*\nfrom alltable", true},
      {"-- all of it\nSELECT /* every */ DISTINCT * FROM alltable", true},
      {"SELECT ALL * FROM alltable", true},
      {"SELECT *", true},
      {"SELECT FName FROM alltable WHERE FName = '*'", false},
      {"SELECT *, FName FROM alltable", true},
      {"TABLE alltable", true},
      {"( (SELECT * FROM alltable))", true},
      {"WITH c AS (SELECT FName FROM alltable) SELECT * FROM c", true},
      {"with c1 as materialized (select * from alltable where FName = ')select') select FName from c1", false},
      {"WITH \"select\" AS (SELECT * FROM alltable) -- select *\nTABLE \"select\"", true},
      {"WITH c AS (SELECT * FROM alltable) SELECT FName, * FROM c", false},
      {"SELECT FName, * FROM alltable", false},
      {"SELECT COUNT(*) FROM alltable", false},
      {"SELECT DISTINCT Ext FROM alltable", false},
      {"SELECTED * FROM alltable", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SelectsStar(c.sql), c.star) << c.sql;
}

TEST(EngineOps, SearchTypeWords) {
  struct Case {
    const char* word;
    int type;
  } cases[] = {{"", 0},        {"wildcard", 0}, {"通配符", 0}, {"REGEX", 1}, {"re", 1},    {"正则", 1},
               {"SQL", 2},     {"multi", -2},   {"链", -2},    {"chain", -2}, {"lua", -3},  {"过滤", -3},
               {"lua_exec", -4}, {"执行", -4},   {"glob", -99}, {"wildcard ", -99}};
  for (const Case& c : cases) EXPECT_EQ(SearchTypeOf(c.word), c.type) << c.word;
}

TEST(EngineOps, CategoryTextBecomesTheEngineArray) {
  struct Case {
    const char* text;
    const char* json;
  } cases[] = {
      {"", R"(["全部"])"},
      {"文档、图片", R"(["文档","图片"])"},
      {R"(["视频", "x"])", R"(["视频", "x"])"},
      {"视频, 音乐;;文档 ", R"(["视频","音乐","文档"])"},
      {"视频,视频", R"(["视频","视频"])"},
      {",;", "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(CategoryJson(c.text), c.json) << c.text;
}

TEST(EngineOps, ItemCountIsHeldToOneAndTheLimit) {
  struct Case {
    long long requested;
    int limit;
    int applied;
    bool clamped;
  } cases[] = {{0, 500, 1, true},      {-5, 500, 1, true},  {600, 500, 500, true}, {50, 20, 20, true},
               {50, 500, 50, false},   {1, 500, 1, false},  {500, 500, 500, false},
               {1LL << 40, 500, 500, true}};
  for (const Case& c : cases) {
    LimitRecord r = LimitOf(c.requested, c.limit);
    EXPECT_EQ(r.applied, c.applied) << c.requested;
    EXPECT_EQ(r.clamped, c.clamped) << c.requested;
    EXPECT_EQ(r.requested, c.requested);
  }
  EXPECT_EQ(LimitClampedJson(LimitOf(5, 500)), "");
  EXPECT_EQ(LimitClampedJson(LimitOf(0, 500)).rfind(R"(,"limit_clamped":{"requested":0,"applied":1,"max":)", 0), 0u);
}

TEST(EngineOps, SearchTimeOutIsBounded) {
  EXPECT_EQ(SearchTimeoutMs(0), 0u);
  EXPECT_EQ(SearchTimeoutMs(1500), 1500u);
  EXPECT_EQ(SearchTimeoutMs(600000), 600000u);
  EXPECT_EQ(SearchTimeoutMs(600001), 600000u);
  EXPECT_EQ(SearchTimeoutMs(-1), 600000u);
  EXPECT_EQ(SearchTimeoutMs(1LL << 40), 600000u);
}

// 超时毫秒 as agents send it: a whole number of zero or more (a text over
// REST), else refused; search_files refuses before it searches.
TEST(EngineOps, TheTimeOutArgumentTakesWholeNumbersFromZeroOnly) {
  auto parsed = [](const char* json) {
    picojson::value v;
    picojson::parse(v, json);
    return v;
  };
  struct Case {
    const char* key;
    const char* json;  // null: the argument is missing
    long long ms;      // -1: refused
  };
  const Case cases[] = {
      {"超时毫秒", nullptr, 30000}, {"超时毫秒", "0", 0},       {"超时毫秒", "1500", 1500},
      {"timeout", "\"2500\"", 2500}, {"超时毫秒", "700000", 600000}, {"超时毫秒", "null", 30000},
      {"超时毫秒", "\"\"", 30000},  {"超时毫秒", "-1", -1},      {"timeout", "\"-5\"", -1},
      {"超时毫秒", "1.5", -1},      {"超时毫秒", "\"1.5\"", -1}, {"超时毫秒", "\"soon\"", -1},
      {"超时毫秒", "true", -1},     {"超时毫秒", "[1]", -1},
  };
  for (const Case& c : cases) {
    Args args;
    if (c.json) args[c.key] = parsed(c.json);
    uint32_t ms = 7;
    std::string err;
    bool ok = SearchTimeoutArg(args, &ms, &err);
    EXPECT_EQ(ok, c.ms >= 0) << c.key << " " << (c.json ? c.json : "(missing)");
    if (c.ms >= 0) {
      EXPECT_EQ(ms, static_cast<uint32_t>(c.ms)) << c.json;
    } else {
      EXPECT_EQ(err, "超时毫秒 要给不小于 0 的整数毫秒 (0 = 不等; 大于 600000 按 600000)") << c.json;
    }
  }
  testing::RunningPlugin plugin;
  std::string out, err;
  Args args{{"条件", parsed("\"x\"")}, {"超时毫秒", parsed("-1")}};
  EXPECT_EQ(InvokeOp(FindOpByName("search_files"), args, &out, &err), 400);
  EXPECT_EQ(err, "超时毫秒 要给不小于 0 的整数毫秒 (0 = 不等; 大于 600000 按 600000)");
}

// Without an engine every optional field counts as switched off.
TEST(EngineOps, UnknownAndSwitchedOffFieldsAreNullAndListedOnce) {
  std::vector<std::string> disabled, unknown;
  std::string first, second;
  for (std::string* out : {&first, &second}) {
    for (const char* f : {"content", "bytes", "mtime", "x\"y"}) EntryFieldJson(out, 7, f, &disabled, &unknown);
  }
  EXPECT_EQ(first, R"(,"content":null,"bytes":null,"mtime":null,"x\"y":null)");
  EXPECT_EQ(second, first);
  EXPECT_EQ(Joined(disabled), "文件大小|修改时间");
  EXPECT_EQ(Joined(unknown), "content|x\"y");
  EXPECT_EQ(EntryJson(3, {"id", "fileid", "content"}, nullptr, nullptr), R"({"id":3,"id":3,"content":null})");
}

class Scope : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    root_ = std::wstring(tmp) + L"agentgate_scope_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(root_.c_str(), nullptr);
    CreateDirectoryW((root_ + L"\\a").c_str(), nullptr);
    CreateDirectoryW((root_ + L"\\b").c_str(), nullptr);
    HANDLE f = CreateFileW((root_ + L"\\file.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
  }
  void TearDown() override {
    DeleteFileW((root_ + L"\\file.txt").c_str());
    RemoveDirectoryW((root_ + L"\\a").c_str());
    RemoveDirectoryW((root_ + L"\\b").c_str());
    RemoveDirectoryW(root_.c_str());
  }
  std::string Root() const { return WideToUtf8(root_); }
  std::wstring root_;
};

std::string Quoted(const std::string& s) { return JsonQuote(s); }

TEST_F(Scope, EntriesAreCheckedFolderByFolder) {
  std::string a = Root() + "\\a", b = Root() + "\\b";
  std::string slashed = Root() + "/b/../a";
  for (char& c : slashed) c = c == '\\' ? '/' : c;
  struct Case {
    std::string text;
    std::string echo;
  } cases[] = {
      {a, "[{\"路径\":" + Quoted(a) + ",\"递归子目录\":true}]"},
      {"[" + Quoted(a) + "," + Quoted(b) + "]",
       "[{\"路径\":" + Quoted(a) + ",\"递归子目录\":true},{\"路径\":" + Quoted(b) + ",\"递归子目录\":true}]"},
      {"[{\"path\":" + Quoted(a) + ",\"recursive\":0}]", "[{\"路径\":" + Quoted(a) + ",\"递归子目录\":false}]"},
      {"[{\"路径\":" + Quoted(a) + ",\"递归\":\"否\"}]", "[{\"路径\":" + Quoted(a) + ",\"递归子目录\":false}]"},
      {"[{\"路径\":" + Quoted(a) + ",\"递归子目录\":\"no\"}]", "[{\"路径\":" + Quoted(a) + ",\"递归子目录\":true}]"},
      {"[{\"路径\":" + Quoted(a) + ",\"递归子目录\":null}]", "[{\"路径\":" + Quoted(a) + ",\"递归子目录\":true}]"},
      {"{\"搜索范围\":[{\"路径\":" + Quoted(b) + ",\"递归子目录\":false}]}",
       "[{\"路径\":" + Quoted(b) + ",\"递归子目录\":false}]"},
      {slashed, "[{\"路径\":" + Quoted(a) + ",\"递归子目录\":true}]"},
  };
  for (const Case& c : cases) {
    std::string engine, echo, error;
    ASSERT_TRUE(ParseScope(c.text, &engine, &echo, &error)) << c.text << ": " << error;
    EXPECT_EQ(echo, c.echo) << c.text;
    EXPECT_EQ(engine, "{\"搜索范围\":" + c.echo + "}");
  }
}

TEST_F(Scope, BadEntriesRefuseTheWholeScope) {
  std::string a = Root() + "\\a", file = Root() + "\\file.txt";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"{\"x\":1}", "范围 要给路径数组, 或引擎形状 {\"搜索范围\":[{\"路径\":\"D:\\\\x\",\"递归子目录\":true}]}"},
      {"{\"搜索范围\":3}", "范围 要给路径数组, 或引擎形状 {\"搜索范围\":[{\"路径\":\"D:\\\\x\",\"递归子目录\":true}]}"},
      {"[]", "范围 是空数组 = 没有范围; 不限范围就别给这个参数"},
      {"[" + Quoted(a) + "," + Quoted(file) + "]", "范围 的目录不存在 (引擎会静默忽略它回全库, 所以这里直接拒): " + file},
      {"[" + Quoted(a) + ",{\"递归\":true}]", "范围 第 2 条没有路径 (要 路径/path 键或纯字符串)"},
      {"[3]", "范围 第 1 条没有路径 (要 路径/path 键或纯字符串)"},
      {"\\\\server\\share\\x", "范围 的路径要是绝对路径: \\\\server\\share\\x"},
      {"\\\\?\\C:\\x", "范围 的路径要是绝对路径: \\\\?\\C:\\x"},
      {"NUL", "范围 的路径要是绝对路径: NUL"},
      {"a", "范围 的路径要是绝对路径: a"},
      {".\\a", "范围 的路径要是绝对路径: .\\a"},
      {Root() + "\\missing", "范围 的目录不存在 (引擎会静默忽略它回全库, 所以这里直接拒): " + Root() + "\\missing"},
      {"C:\\" + std::string(40000, 'x'),
       "范围 的目录不存在 (引擎会静默忽略它回全库, 所以这里直接拒): C:\\" + std::string(40000, 'x')},
  };
  for (const Case& c : cases) {
    std::string engine = "kept", echo = "kept", error;
    EXPECT_FALSE(ParseScope(c.text, &engine, &echo, &error)) << c.text.substr(0, 80);
    EXPECT_EQ(error, c.error) << c.text.substr(0, 80);
    EXPECT_EQ(engine, "kept");
    EXPECT_EQ(echo, "kept");
  }
  std::string engine, echo, error;
  ASSERT_TRUE(ParseScope("C:\\windows\\..\\..", &engine, &echo, &error)) << error;
  EXPECT_EQ(echo, "[{\"路径\":\"C:\\\\\",\"递归子目录\":true}]");
}

}  // namespace
}  // namespace agentgate
