// The script tables against the fixture's table: f and db values, output
// columns, res and sql of a program, meta through a fake property source,
// JSON both ways, and the Lua stage order.
#include <windows.h>

#include <cstdio>
#include <thread>

#include "engine/lua/lua_meta_win32.h"
#include "engine/lua/tests/lua_fixture.h"
#include "engine/lua/lua_stage_order.h"
#include "engine/foundation/text/text_utils.h"

namespace luatest {
namespace {

// A substring test rather than equality, because script errors carry text around the part a test
// cares about. An empty word is found in any text, so callers pass the piece of message they
// expect.
bool Has(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }

// Adds two helpers to the fixture. Ids lets tests name files symbolically, since row ids are known
// only at run time, and On evaluates an expression after binding f to one of those files.
class LuaTables : public LuaFixture {
 protected:
  // Replaces {name} by the fixture's ids.
  std::string Ids(std::string s) {
    // A placeholder includes its closing brace, so {photo} cannot match inside {photos}, and
    // ordinary Lua table braces such as {1, 2} pass through untouched.
    const std::pair<const char*, FileId> names[] = {
        {"{root}", root},     {"{docs}", docs},     {"{readme}", readme}, {"{archive}", archive},
        {"{bashrc}", bashrc}, {"{dotted}", dotted}, {"{photo}", photo},   {"{photos}", photos},
        {"{empty}", empty},   {"{sub}", sub},       {"{deep}", deep}};
    // The search restarts at the beginning after a replacement, so repeated placeholders are
    // handled too. It ends because the inserted text is a number and can never contain a
    // placeholder again. With docs as row 2, "{docs}.0" becomes "2.0", which is how the tests
    // build a float that looks like an id.
    for (const auto& [k, v] : names)
      for (size_t p; (p = s.find(k)) != std::string::npos;) s.replace(p, std::strlen(k), std::to_string(v));
    return s;
  }
  // Evaluates with f bound to the file named first (a program's db.get).
  std::string On(const char* file, const std::string& expression) {
    // db.get must run as a statement before the expression is evaluated, yet Eval takes an
    // expression, so both go into a function that is called on the spot. For "{readme}" and
    // "f.size()" the script is (function() db.get(ID) return f.size() end)() with the row's id in
    // place of ID.
    return Eval(Ids("(function() db.get(" + std::string(file) + ") return " + expression + " end)()"));
  }
};

// The edges matter most here: a name with no dot has an empty extension while a leading-dot name
// has one, a folder is not under itself, and an id given as a float is refused by f.under.
// table.pack(...)[2] picks out the reason that f.md5 returns as its second value after nil.
TEST_F(LuaTables, FValues) {
  struct Case {
    const char* file;
    const char* expression;
    const char* json;
  } cases[] = {
      {"{archive}", "f.ext()", "\"gz\""},
      {"{readme}", "f.ext()", "\"\""},
      {"{bashrc}", "f.ext()", "\"bashrc\""},
      {"{dotted}", "f.ext()", "\"\""},
      {"{photo}", "f.ext(1)", "\"jpg\""},
      {"{photo}", "f.fname(1)", "\"photo.jpg\""},
      {"{readme}", "f.fname(2)", "\"README\""},
      {"{readme}", "f.size()", "10"},
      {"{readme}", "f.isdir()", "false"},
      {"{docs}", "f.isdir()", "true"},
      {"{readme}", "f.fpath()", "\"C:\\\\Docs\\\\README\""},
      {"{readme}", "f.parentname()", "\"Docs\""},
      {"{root}", "f.parentid()", "null"},
      {"{root}", "f.depth()", "0"},
      {"{deep}", "f.depth()", "3"},
      {"{root}", "f.rootname()", "\"C:\""},
      {"{deep}", "f.rootname()", "\"C:\""},
      {"{root}", "f.under(f.id())", "false"},
      {"{deep}", "f.under({docs})", "true"},
      {"{deep}", "f.under({docs}.0)", "false"},
      {"{readme}", "f.under({photos})", "false"},
      {"{deep}", "f.driveid()", "{root}"},
      {"{deep}", "f.driveletter()", "\"C:\""},
      {"{photo}", "f.anyparentname('photos')", "true"},
      {"{photos}", "f.anyparentname('photos')", "false"},
      {"{readme}", "f.mtime()", "0"},
      {"{readme}", "f.index()", "-1"},
      {"{readme}", "f.total()", "0"},
      {"{docs}", "f.childcount()", "5"},
      {"{readme}", "f.childcount()", "0"},
      {"{readme}", "#f.children()", "0"},
      {"{sub}", "f.children()", "[{deep}]"},
      {"{readme}", "f.wildcard('read*')", "true"},
      {"{readme}", "f.wildcard('*.mp4')", "false"},
      {"{readme}", "f.pathid('C:\\\\Docs\\\\README')", "{readme}"},
      {"{readme}", "f.pathid('C:\\\\nothing')", "null"},
      {"{docs}", "table.pack(f.md5())[2]", "\"isdir\""},
      {"{readme}", "table.pack(f.md5())[2]", "\"open\""},
  };
  // The expected JSON goes through Ids as well, so a result can be compared with a row id such as
  // {root}. On already does this for the expression.
  for (const auto& c : cases) EXPECT_EQ(On(c.file, c.expression), Ids(c.json)) << c.file << " " << c.expression;
  // Nothing bound at a program's top level.
  EXPECT_EQ(Eval("{f.id(), f.index(), f.fname() == nil, f.isdir()}"), "[-1,0,true,false]");
}

// f.md5 and db.md5 of files on disk (the temp folder's path added as rows):
// the lower-case digest; a read in progress stops on the time budget and on
// cancellation with the hook's messages, while no hook call can come.
TEST_F(LuaTables, Md5OfFilesOnDisk) {
  wchar_t temp[MAX_PATH] = {};
  // The return value is the path's length without the terminator. Above 3 rules out both failure,
  // which is 0, and a bare drive root such as C:\, so at least one folder lies between the root
  // and the files.
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 3u);
  const std::string folder = zem::Utf16ToUtf8(temp);
  // The process id in both names keeps two test runs on one machine from writing or deleting each
  // other's files.
  const std::string small = "lua-md5-" + std::to_string(GetCurrentProcessId()) + ".txt";
  const std::string big = "lua-md5-" + std::to_string(GetCurrentProcessId()) + ".bin";
  // Writes the same block the given number of times, so a large file needs just one block in
  // memory. Success requires fclose to return 0, since buffered bytes may reach the disk only
  // then.
  auto write = [&](const std::string& name, const std::string& bytes, int times) {
    FILE* f = _wfopen(zem::Utf8ToUtf16(folder + name).c_str(), L"wb");
    if (!f) return false;
    for (int i = 0; i < times; ++i) std::fwrite(bytes.data(), 1, bytes.size(), f);
    return std::fclose(f) == 0;
  };
  ASSERT_TRUE(write(small, "abc", 1));
  // 96 blocks of 1 MiB make 100663296 bytes, the same as the 96 << 20 given to the row below. The
  // size has to keep the read going past the 1 ms budget and the 20 ms sleep used later.
  ASSERT_TRUE(write(big, std::string(1 << 20, 'x'), 96));
  // The folder's rows: "C:" is the fixture's root.
  FileId parent = -1;
  size_t start = 0;
  for (size_t end; (end = folder.find('\\', start)) != std::string::npos; start = end + 1) {
    const std::string part = folder.substr(start, end - start);
    parent = parent < 0 && part == "C:" ? root : dbtest::AddRow(db, part, parent, true);
  }
  const FileId smallId = dbtest::AddRow(db, small, parent, false, 3);
  const FileId bigId = dbtest::AddRow(db, big, parent, false, 96 << 20);
  // The filter runs below are measured against order.size(), so the two new rows must be in this
  // list as well as in the database.
  order.push_back(smallId);
  order.push_back(bigId);
  // The digest of the three bytes "abc" written above, in JSON quotes because Eval returns JSON
  // text.
  const std::string digest = "\"900150983cd24fb0d6963f7d28e17f72\"";
  EXPECT_EQ(On(std::to_string(smallId).c_str(), "f.md5()"), digest);
  EXPECT_EQ(Eval("db.md5(" + std::to_string(smallId) + ")"), digest);
  // The content-read rules' black list keeps the digest from scripts, as
  // from SQL: nil and the reason, the file never opened.
  ASSERT_TRUE(db.contentRules.SetJSON(LR"({"黑名单":[{"通配符":"lua-md5-*.txt"}]})"));
  EXPECT_EQ(On(std::to_string(smallId).c_str(), "table.pack(f.md5())[2]"), "\"denied\"");
  EXPECT_EQ(On(std::to_string(smallId).c_str(), "f.md5() == nil"), "true");
  EXPECT_EQ(Eval("table.pack(db.md5(" + std::to_string(smallId) + "))[2]"), "\"denied\"");
  // The rule set is shared by the rest of the test, so the defaults go back in before the digest
  // is asked for again. The next check shows that the denial came from the rule and was not
  // remembered for the file.
  db.contentRules.Reset();
  db.contentRules.FillDefaults();
  EXPECT_EQ(Eval("db.md5(" + std::to_string(smallId) + ")"), digest);
  // A limit met inside the digest holds through pcall too.
  ASSERT_EQ(Prepare("f.id() ~= " + std::to_string(bigId) + " or (pcall(f.md5) or true)", 0, 1, 1), 1) << ErrorText();
  EXPECT_EQ(RunFilter().size(), order.size() - 1);
  EXPECT_EQ(params.FirstError(), kMsgTimeout);
  // The 96 MiB read outlasts a 1 ms budget; a filter this short never reaches the hook.
  const std::string filter = "f.id() ~= " + std::to_string(bigId) + " or f.md5() ~= nil";
  ASSERT_EQ(Prepare(filter, 0, 1, 1), 1) << ErrorText();
  EXPECT_EQ(RunFilter().size(), order.size() - 1);
  EXPECT_EQ(params.FirstError(), kMsgTimeout);
  // A new query while the digest is read.
  ASSERT_EQ(Prepare(filter, 0, 1), 1) << ErrorText();
  // The 20 ms sleep lets CallFilter get into the read before the fingerprint changes under it.
  // Changing it earlier would test a query cancelled before the digest began.
  std::thread next([&] {
    Sleep(20);
    result->input.fingerprint.store(2);
  });
  params.BindFile(0, bigId, db.GetLiveRow(bigId), 0);
  const int64_t t0 = GetTickCount64();
  const int32_t matched = params.CallFilter(0);
  const int64_t elapsed = int64_t(GetTickCount64()) - t0;
  // The thread must be joined before the fingerprint goes back to 1. Otherwise its store of 2
  // could land afterwards and leave the fixture looking cancelled. It also captures locals by
  // reference, so it may not outlive this scope.
  next.join();
  result->input.fingerprint.store(1);
  // The elapsed time is printed on failure to tell a read that finished before the cancellation
  // came from one that ignored it.
  EXPECT_EQ(matched, 0) << elapsed << " ms";
  EXPECT_EQ(params.FirstError(), kMsgCancelled) << elapsed << " ms";
  params.ReleaseVms();
  DeleteFileW(zem::Utf8ToUtf16(folder + small).c_str());
  DeleteFileW(zem::Utf8ToUtf16(folder + big).c_str());
}

// A stored name that is not valid UTF-8 (a damaged index file): db.match
// answers for its valid parts and never matches across the bad byte.
TEST_F(LuaTables, MatchOnAnInvalidUtf8Name) {
  // The byte 0xFF never occurs in valid UTF-8, so it splits the name into the parts "bad" and
  // "name.txt".
  const FileId bad = dbtest::AddRow(db, "bad\xff" "name.txt", sub, false, 1);
  const std::string id = std::to_string(bad);
  EXPECT_EQ(Eval("db.match(" + id + ", 'name\\\\.txt$')"), "true");
  // The dot would have to consume the bad byte to get from "bad" to "name", and that is not
  // allowed. The checks around this one show that both parts can still be matched by themselves,
  // with their ^ and $ anchors.
  EXPECT_EQ(Eval("db.match(" + id + ", '^bad.name')"), "false");
  EXPECT_EQ(Eval("db.match(" + id + ", '^bad')"), "true");
}

// Times are read and written as UTC, with 1970-01-01 as 0. A day past the month's end rolls over:
// February 2026 has 28 days, so the 30th is March 2. Sizes move up a unit when rounding would show
// 1024: 1048571 bytes are 1023.995 KB, which two decimals would turn into 1024, so the text is "1
// MB". The largest integer, 2^63 - 1, rounds to 8 EB.
TEST_F(LuaTables, FTextHelpers) {
  struct Case {
    const char* expression;
    const char* json;
  } cases[] = {
      {"f.icontains('Report.PDF', 'pdf')", "true"},
      {"f.icontains('anything', '')", "true"},
      {"f.icontains('', 'x')", "false"},
      {"f.icontains('文件', '文')", "true"},
      {"f.time('1970-01-01 00:00:00')", "0"},
      {"f.time('2026-02-30') == f.time('2026-03-02 00:00:00')", "true"},
      {"f.time('2026-1-5 7:8') == f.time('2026-01-05 07:08:00')", "true"},
      {"f.fmttime(f.time('2026-05-06 07:08:09'))", "\"2026-05-06 07:08:09\""},
      {"f.fmttime(-5)", "\"1970-01-01 00:00:00\""},
      {"f.fmttime('x')", "\"1970-01-01 00:00:00\""},
      {"f.fmtsize(0)", "\"0 B\""},
      {"f.fmtsize(-1)", "\"0 B\""},
      {"f.fmtsize(1023)", "\"1023 B\""},
      {"f.fmtsize(1024)", "\"1 KB\""},
      {"f.fmtsize(1536)", "\"1.5 KB\""},
      {"f.fmtsize(1048571)", "\"1 MB\""},
      {"f.fmtsize(1048575)", "\"1 MB\""},
      {"f.fmtsize(math.maxinteger)", "\"8 EB\""},
      {"f.now() > 1700000000000", "true"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.json) << c.expression;
  // Unlike a day that is too large, month 13 is refused, as are a lone year and a five-digit year.
  // The message must quote the rejected text.
  for (const char* bad : {"2026-13-01", "abc", "2026", "99999-01-01"}) {
    const std::string v = Eval(std::string("f.time('") + bad + "')");
    EXPECT_TRUE(Has(v, std::string("无效时间格式: \"") + bad + "\", 应为 yyyy-MM-dd hh:mm:ss")) << bad << " " << v;
  }
  EXPECT_TRUE(Has(Eval("f.time()"), "time(时间文本): 缺少参数"));
  EXPECT_TRUE(Has(Eval("f.time({})"), "time(时间文本): 参数必须为文本"));
}

TEST_F(LuaTables, FormatUnixMsTimeEdges) {
  // Needs 20 bytes: 19 characters, the length the function returns, plus the terminator that
  // EXPECT_STREQ relies on.
  char buf[24];
  struct Case {
    int64_t ms;
    // Negative times are clamped to the epoch. 253402300800000 ms is the first instant of year
    // 10000; the year is held at 9999 while month and day stay, so the text keeps its 19
    // characters. The last case is the leap day of 2000, a century year divisible by 400.
    const char* text;
  } cases[] = {{0, "1970-01-01 00:00:00"},
               {-1, "1970-01-01 00:00:00"},
               {253402300800000LL, "9999-01-01 00:00:00"},
               {951782400000LL, "2000-02-29 00:00:00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormatUnixMsTime(c.ms, buf), 19);
    EXPECT_STREQ(buf, c.text) << c.ms;
  }
}

TEST_F(LuaTables, WildcardCacheForgetsConditionlessPattern) {
  // Three blanks hold no condition and must not match. The first pattern is then asked again
  // within the same call: if the blank one had replaced the cached conditions while the old
  // pattern text stayed, the third test would use the wrong conditions and photo would be lost. It
  // also shows that *.JPG matches photo.jpg regardless of case.
  const std::string s = "return function(f) return f.wildcard('*.JPG') and not f.wildcard('   ') "
                        "and f.wildcard('*.JPG') end";
  EXPECT_EQ(Filter(s), (std::vector<FileId>{photo}));
}

TEST_F(LuaTables, DbValues) {
  struct Case {
    const char* expression;
    const char* json;
  } cases[] = {
      {"db.name({readme})", "\"README\""},
      {"db.name({readme}.0)", "null"},
      {"db.name(-1)", "null"},
      {"db.name()", "null"},
      {"db.depth(-1)", "0"},
      {"db.match(-1, 'x')", "false"},
      {"db.match({readme}, '^READ', 'name')", "true"},
      {"db.match({readme}, '^read', 'name')", "false"},
      {"db.match({archive}, '^gz$', 'EXT')", "true"},
      {"db.match({archive}, 'tar', 'name')", "true"},
      {"db.match({archive}, 'Docs', 'path')", "true"},
      {"db.ext({archive})", "\"gz\""},
      {"db.pathdepth({docs}, {docs})", "-1"},
      {"db.pathdepth({docs}, {readme})", "0"},
      {"db.pathdepth({docs}, {deep})", "1"},
      {"db.isbroken({root})", "false"},
      {"db.pathids({root})", "[{root}]"},
      {"db.pathids({deep})", "[{root},{docs},{sub},{deep}]"},
      {"db.roots()", "[{root}]"},
      {"db.idbypath == f.pathid", "true"},
      {"db.childcountex({docs}, 5)", "null"},
      {"db.childcountex({docs}, -1)", "null"},
      {"db.childcountex({docs}, 0)", "5"},
      {"db.childcountex({docs}, 1)", "1"},
      {"db.childcountex({docs}, 2)", "6"},
      {"db.childcountex({docs}, 3)", "4"},
      {"db.childcountex({docs}, 4)", "1"},
      {"db.count()", "11"},
      {"table.pack(db.md5({docs}))[2]", "\"isdir\""},
      {"db.md5(-1)", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(Ids(c.expression)), Ids(c.json)) << c.expression;
  // Wrong patterns, targets and folder ids raise errors, in contrast to the lookups above. The
  // messages are fragments, since Has looks for them anywhere in the error text.
  struct Bad {
    const char* expression;
    const char* message;
  } bad[] = {
      {"db.match({readme}, 'a(')", "db.match: 正则表达式无效 ("},
      {"db.match({readme}, 'a', 'size')", "db.match(id, 模式[, 目标]): 未知目标 \"size\" (支持 name/fullname/ext/path)"},
      {"db.match({readme}, {})", "模式必须是文本"},
      {"db.match({readme}, '')", "模式不能为空"},
      {"db.subtree(2.5)", "db.subtree(目录ID): 参数必须是整数ID"},
      {"db.subtree(999999)", "db.subtree(目录ID): 无效ID"},
      {"db.find('')", "db.find(模式): 参数必须是文本且含有效条件"},
  };
  for (const auto& b : bad) EXPECT_TRUE(Has(Eval(Ids(b.expression)), b.message)) << b.expression;
  // The regex error must also name the offending pattern, so that a script with several patterns
  // shows which one failed.
  EXPECT_TRUE(Has(Eval(Ids("db.match({readme}, 'a(')")), ": a(")) << Eval(Ids("db.match({readme}, 'a(')"));
}

TEST_F(LuaTables, DbWalks) {
  // Programs returning the ids their walks yield.
  EXPECT_EQ(Program("local t = {} for id in db.ids() do t[#t + 1] = id end return t"), order);
  // The bar separates alternatives, and the results follow the walk, not the order of the
  // patterns.
  EXPECT_EQ(Program("local t = {} for f in db.find('*.txt|*.JPG') do t[#t + 1] = f.id() end return t"),
            (std::vector<FileId>{deep, photo}));
  // Six rows are the five children of docs plus deep inside sub, so the folder itself is not part
  // of its subtree. A file as the start gives an empty walk rather than an error.
  EXPECT_EQ(Program(Ids("local t = {} for f in db.subtree({docs}) do t[#t + 1] = f.id() end return t")).size(), 6u);
  EXPECT_TRUE(Program(Ids("local t = {} for f in db.subtree({readme}) do t[#t + 1] = f.id() end return t")).empty());
  // The walks share one cursor: an inner db.ids ends the outer db.files.
  EXPECT_EQ(Program("local t = {} for f in db.files() do t[#t + 1] = f.id() for id in db.ids() do end end return t"),
            (std::vector<FileId>{order[0]}));
}

TEST_F(LuaTables, RegexCacheClearsAt129) {
  ASSERT_EQ(Prepare("return function(f) return true end", 0, 1), 1);
  rg_LuaVMShangXiaWen* c = params.Context(0);
  lua_State* L = params.State(0);
  // Runs directly in worker 0's state, so the patterns land in the very context whose cache is
  // inspected. The names p1 to p128 are all different and fill it to 128 entries.
  ASSERT_EQ(luaL_dostring(L, Ids("for i = 1, 128 do db.match({readme}, 'p' .. i) end").c_str()), LUA_OK);
  EXPECT_EQ(c->regexCache.size(), 128u);
  // p1 is a hit and adds nothing. "new" would be entry 129, so the whole cache is emptied before
  // it is stored, leaving one entry. A pointer or reference to a cached regex must therefore not
  // be kept across a lookup.
  ASSERT_EQ(luaL_dostring(L, Ids("db.match({readme}, 'p1') db.match({readme}, 'new')").c_str()), LUA_OK);
  ASSERT_EQ(c->regexCache.size(), 1u);
  EXPECT_EQ(c->regexCache[0].pattern, "new");
}

TEST_F(LuaTables, OutputColumns) {
  // Nine names: the ninth fails; an empty name fails.
  std::string nine = "for i = 1, 8 do output.GetKeyIndex('c' .. i) end output.GetKeyIndex('c9')";
  EXPECT_TRUE(Has(Eval("(function() " + nine + " end)()"), "output: 建列失败(名为空, 或列数超上限)"));
  // Both failures share one message. With eight columns still present, the empty name would fail
  // on the count and prove nothing about the name.
  result->columns.clear();
  EXPECT_TRUE(Has(Eval("output.GetKeyIndex('')"), "output: 建列失败(名为空, 或列数超上限)"));
  EXPECT_TRUE(Has(Eval("output.GetKeyIndex(5)"), "output.GetKeyIndex(名): 名要字符串"));
  result->columns.clear();
  // These cases depend on their order: 5 is stored, read back, and raised by 2 to 7. Braces around
  // AddValue collect both of its results, the new value and a success flag. An id beyond the rows
  // gives false without an error.
  struct Case {
    const char* expression;
    const char* json;
  } cases[] = {
      {"output.GetTextKeyIndex('n')", "0"},  // numeric column 'n' exists: that column
      {"output.SetValue(0, {readme}, 5)", "true"},
      {"output.SetValue(0, 999999, 5)", "false"},
      {"output.GetValue(0, {readme})", "5"},
      {"output.GetValue(0, {archive})", "null"},
      {"{output.AddValue(0, {readme}, 2)}", "[7,true]"},
      {"{output.AddValue(0, 999999, 2)}", "[0,false]"},
  };
  // Must come before the cases, which expect a numeric column 'n' at index 0.
  EXPECT_EQ(Eval("output.GetKeyIndex('n')"), "0");
  for (const auto& c : cases) EXPECT_EQ(Eval(Ids(c.expression)), Ids(c.json)) << c.expression;
  // With two arguments SetValue takes the second as the value and the current file as the id,
  // which fails here because nothing is bound. Numeric cells refuse 2.0 too: the type is checked,
  // not whether the number is whole.
  struct Bad {
    const char* expression;
    const char* message;
  } bad[] = {
      {"output.SetValue(0, {readme}, 'x')", "output.SetValue: 数值列只收整数(小数请自行放大取整; 要存字符串就用 GetTextKeyIndex 建列)"},
      {"output.SetValue(0, {readme}, 2.0)", "数值列只收整数"},
      {"output.SetValue(0, 1)", "output.SetValue: ID 要整数(或不传=当前文件), 且本文件须已绑定"},
      {"output.SetValue(0)", "output.SetValue(列, [ID,] 值): 参数不足"},
      {"output.SetValue(7, 1, 1)", "output: 列索引无效(这列没建过, 先 GetKeyIndex)"},
      {"output.SetValue('0', 1, 1)", "output: 第1参要 GetKeyIndex 返回的列索引"},
      {"output.AddValue(0, 1, 1.5)", "output.AddValue: 增量要整数"},
      {"output.GetValue(0)", "output.GetValue(列, ID): ID 要整数, 且本文件须已绑定"},
  };
  for (const auto& b : bad) EXPECT_TRUE(Has(Eval(Ids(b.expression)), b.message)) << b.expression;
  // Text cells: numbers in first-write order, texts read back.
  EXPECT_EQ(Eval(Ids("(function() local k = output.GetTextKeyIndex('t') output.SetValue(k, {readme}, 'a') "
                     "output.SetValue(k, {archive}, 'b') output.SetValue(k, {bashrc}, 'a') "
                     "return {output.GetValue(k, {readme}), output.GetValue(k, {archive}), "
                     "output.GetValue(k, {bashrc})} end)()")),
            "[\"a\",\"b\",\"a\"]");
  // Column 0 is 'n', so 't' is column 1. Its cells hold numbers of distinct texts, not the texts:
  // 'a' gets 0, 'b' gets 1, and the second 'a' reuses 0. Adding to such a number would have no
  // meaning, hence the refusal below.
  const auto& t = result->columns[1];
  EXPECT_EQ(t.cells[size_t(readme)], 0);
  EXPECT_EQ(t.cells[size_t(archive)], 1);
  EXPECT_EQ(t.cells[size_t(bashrc)], 0);
  EXPECT_TRUE(Has(Eval(Ids("output.AddValue(1, {readme}, 1)")), "output.AddValue: 文本列不能累加"));
}

TEST_F(LuaTables, OutputInFilters) {
  // Column creation only at the top level; every worker gets the same index.
  ASSERT_EQ(Prepare("k = output.GetKeyIndex('n') return function(f) return true end", 0, 3), 1);
  EXPECT_EQ(result->columns.size(), 1u);
  // Prepare still succeeds, because the function body runs only when a file is tested. The error
  // appears in the run and leaves no matches.
  ASSERT_EQ(Prepare("return function(f) output.GetKeyIndex('m') return true end", 0, 1), 1);
  EXPECT_TRUE(RunFilter().empty());
  EXPECT_TRUE(Has(params.FirstError(), "output: 建列只能放脚本顶层")) << params.FirstError();
  // Without a result object.
  EXPECT_EQ(params.Prepare(nullptr, &db, L"output.GetKeyIndex('x') return function(f) return true end", 0, 1,
                           nullptr, 0, nullptr, 1, &error, 0, 0),
            0);
  EXPECT_TRUE(Has(params.FirstError(), "output: 本脚本未绑定搜索上下文/结果对象"));
}

TEST_F(LuaTables, AddValueFromManyWorkers) {
  // A file adds 1 to its parent's cell, so files handled by different workers write to the same
  // cell at once. The root has no parent and is skipped.
  const std::string s = "local k = output.GetKeyIndex('kids') return function(f) "
                        "if f.parentid() then output.AddValue(k, f.parentid(), 1) end return true end";
  const int32_t workers = 4;
  ASSERT_EQ(Prepare(s, 0, workers), 1);
  std::vector<std::thread> threads;
  for (int32_t w = 0; w < workers; ++w)
    threads.emplace_back([&, w] {
      for (int round = 0; round < 200; ++round)
        for (size_t i = size_t(w); i < order.size(); i += size_t(workers)) {
          params.BindFile(w, order[i], db.GetLiveRow(order[i]), int32_t(i));
          params.CallFilter(w);
        }
    });
  for (auto& t : threads) t.join();
  const auto& col = result->columns[0];
  // Five children over 200 rounds give exactly 1000; a lost update would make it less. The cells
  // are read after the joins, when no worker writes any more.
  EXPECT_EQ(col.cells[size_t(docs)], 5 * 200);
  EXPECT_EQ(col.cells[size_t(root)], 3 * 200);
  EXPECT_EQ(col.cells[size_t(sub)], 200);
  // readme has no children, so its cell was never touched. The written flag is what tells this
  // from a stored 0.
  EXPECT_EQ(col.written[size_t(readme)], 0);
}

TEST_F(LuaTables, ResAndSql) {
  // The -1 is a hole in the result. res.count and positions include it, so photo has index 2,
  // while res.getall and res.ids leave it out. res.get counts from 0, and a position that is not a
  // number is read as 0.
  result->ids = {readme, -1, photo};
  EXPECT_EQ(Eval("{res.count(), res.get(0), res.get(3) == nil, res.get('x'), res.idindex(" + std::to_string(photo) +
                 ")}"),
            Ids("[3,{readme},true,{readme},2]"));
  EXPECT_EQ(Eval("res.getall()"), Ids("[{readme},{photo}]"));
  EXPECT_EQ(Program("local t = {} for id in res.ids() do t[#t + 1] = f.id() end return t"),
            (std::vector<FileId>{readme, photo}));
  // After an aggregate: no ids, groups with members.
  result->groups = {{readme, archive}, {photo}};
  EXPECT_EQ(Eval("{res.count(), #res.getall(), sql.groupcount(), sql.members(1), sql.members(2, 1), sql.members(3)}"),
            Ids("[0,0,2,[{readme},{archive}],[{photo}]]"));
  EXPECT_EQ(Eval("{sql.groupstatcount(), sql.groupstatname(1), sql.groupstatname(22), sql.groupstatname(23)}"),
            "[22,\"itemCount\",\"compressedOrEncryptedCount\"]");
  // No statement has run, so fields and count are empty, and the group's minimum is still 2^63 -
  // 1, which any real value would lower.
  EXPECT_EQ(Eval("{sql.error() == nil, sql.fields(), sql.count(), sql.type(1) == nil, sql.group(1).min}"),
            "[true,{},0,true,9223372036854775807]");
}

// Stands in for the system's property source and records the paths it is asked for. The tests can
// thus tell a path refused beforehand from one that was asked and had no value.
class FakeProperties : public LuaPropertySource {
 public:
  // Leaves exactly one value on the stack in all three branches, nil for an unknown name.
  void PushProperty(lua_State* L, const std::wstring& path, const std::wstring& name) override {
    paths.push_back(path);
    if (name == L"System.Media.Duration") lua_pushinteger(L, 1234);  // 12340000 100-ns units
    else if (name == L"System.Author") LuaPushJsonText(L, "[\"ann\",\"bob\"]");
    else lua_pushnil(L);
  }
  std::vector<std::string> PropertyNames(const std::wstring& path) override {
    paths.push_back(path);
    // The empty name in the middle must be dropped by meta.names, which otherwise would return
    // three entries.
    return {"System.Author", "", "System.Title"};
  }
  std::vector<std::wstring> paths;
};

// The system source's value conversion, on values made by hand (the shell's
// property store itself cannot be reached under Wine).
TEST(LuaMetaValues, PropertyValuesBecomeLuaValues) {
  const GUID audio = {0x64440490, 0x4C8B, 0x11D1, {0x8B, 0x70, 0x08, 0x00, 0x36, 0xB1, 0x1A, 0x03}};
  const GUID other = {0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
  const PROPERTYKEY duration = {audio, 3}, author = {other, 4};
  wchar_t ann[] = L"ann", bob[] = L"\u6587\u4ef6";
  LPWSTR names[] = {ann, bob};
  FILETIME times[] = {{0xD53E8000u, 0x019DB1DEu}, {0, 0}};  // 1970-01-01; none
  LONG numbers[] = {-1, 7};
  // The values point into the arrays above and do not own them. They must not go to
  // PropVariantClear, which would try to free stack memory.
  auto value = [](VARTYPE vt, auto fill) {
    PROPVARIANT v;
    PropVariantInit(&v);
    v.vt = vt;
    fill(v);
    return v;
  };
  // The same 12340000 is tried under two keys: as a duration it counts 100 ns units and becomes
  // 1234 ms, under another key it stays as it is. An unsupported type gives nil, but a vector of
  // it gives an empty table. An empty FILETIME gives nil, so the two-element vector ends after its
  // first entry.
  struct Case {
    PROPERTYKEY key;
    PROPVARIANT value;
    const char* json;
  } cases[] = {
      {duration, value(VT_UI8, [](PROPVARIANT& v) { v.uhVal.QuadPart = 12340000; }), "1234"},
      {author, value(VT_UI8, [](PROPVARIANT& v) { v.uhVal.QuadPart = 12340000; }), "12340000"},
      {author, value(VT_VECTOR | VT_LPWSTR, [&](PROPVARIANT& v) { v.calpwstr = {2, names}; }),
       "[\"ann\",\"\u6587\u4ef6\"]"},
      {author, value(VT_LPWSTR, [&](PROPVARIANT& v) { v.pwszVal = ann; }), "\"ann\""},
      {author, value(VT_FILETIME, [&](PROPVARIANT& v) { v.filetime = times[0]; }), "0"},
      {author, value(VT_FILETIME, [&](PROPVARIANT& v) { v.filetime = times[1]; }), "null"},
      {author, value(VT_VECTOR | VT_FILETIME, [&](PROPVARIANT& v) { v.cafiletime = {2, times}; }), "[0]"},  // a nil slot
      {author, value(VT_VECTOR | VT_I4, [&](PROPVARIANT& v) { v.cal = {2, numbers}; }), "[-1,7]"},
      {author, value(VT_BOOL, [](PROPVARIANT& v) { v.boolVal = VARIANT_TRUE; }), "true"},
      {author, value(VT_R8, [](PROPVARIANT& v) { v.dblVal = 1.5; }), "1.5"},
      {author, value(VT_CLSID, [](PROPVARIANT&) {}), "null"},
      {author, value(VT_VECTOR | VT_CLSID, [](PROPVARIANT&) {}), "{}"},
  };
  lua_State* L = luaL_newstate();
  for (const auto& c : cases) {
    LuaPushPropertyValue(L, c.key, c.value);
    std::string json;
    EXPECT_TRUE(WriteLuaJson(L, -1, json));
    EXPECT_EQ(json, c.json) << "vt " << c.value.vt;
    // Empties the stack so that the next case starts from nothing and index -1 is again the value
    // just pushed.
    lua_settop(L, 0);
  }
  lua_close(L);
}

TEST_F(LuaTables, MetaOnlyLocalDrivePaths) {
  FakeProperties fake;
  // The source is global and keeps a pointer to this local object, so it must be set back to null
  // before the test ends.
  SetLuaPropertySource(&fake);
  const FileId mp3 = dbtest::AddRow(db, "a.mp3", root, false, 10);
  EXPECT_EQ(Eval("meta.get('C:\\\\a.mp3', 'System.Media.Duration')"), "1234");
  EXPECT_EQ(Eval("meta.get('C:\\\\a.mp3', 'System.Author')"), "[\"ann\",\"bob\"]");
  EXPECT_EQ(Eval("meta.get('C:\\\\a.mp3', 'System.Nothing')"), "null");
  EXPECT_EQ(Eval("meta.names('C:\\\\a.mp3')"), "[\"System.Author\",\"System.Title\"]");
  // Kept to show that the refused paths below never reach the source. Their nil results alone
  // could also come from a source with no value.
  const size_t reached = fake.paths.size();
  // Covers network, device and namespace prefixes, a URL, a shell item, and paths without a full
  // drive root. Backslashes are halved twice, by C++ and then by Lua, so eight in this source are
  // two in the path.
  for (const char* path : {"\\\\\\\\server\\\\share\\\\a", "\\\\\\\\?\\\\C:\\\\a", "\\\\\\\\.\\\\C:", "http://x/y",
                           "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", "relative\\\\a", "C:relative"}) {
    EXPECT_EQ(Eval(std::string("meta.get('") + path + "', 'System.Title')"), "null") << path;
    EXPECT_EQ(Eval(std::string("meta.names('") + path + "')"), "{}") << path;
  }
  EXPECT_EQ(fake.paths.size(), reached);
  EXPECT_EQ(Eval("meta.names()"), "{}");  // nothing bound
  SetLuaPropertySource(nullptr);
  (void)mp3;
}

// meta reads only indexed files, and not those the content-read black list
// keeps from SQL: a path outside the index (an excluded folder) or a
// black-listed file never reaches the property handlers.
TEST_F(LuaTables, MetaOnlyIndexedFilesOutsideTheBlackList) {
  FakeProperties fake;
  SetLuaPropertySource(&fake);
  const FileId mp3 = dbtest::AddRow(db, "a.mp3", root, false, 10);
  const FileId key = dbtest::AddRow(db, "secret.key", root, false, 10);
  // The rule covers secret.key, which is indexed and on a local drive, so the black list is the
  // sole reason for its nil results below.
  ASSERT_TRUE(db.contentRules.SetJSON(LR"({"黑名单":[{"通配符":"*.key"}]})"));
  const std::string m = std::to_string(mp3), k = std::to_string(key);
  struct Case {
    std::string expression;
    const char* json;
  } cases[] = {
      {"meta.get('C:\\\\a.mp3', 'System.Media.Duration')", "1234"},
      {"meta.get('c:\\\\A.MP3', 'System.Media.Duration')", "1234"},
      {"meta.get(" + m + ", 'System.Media.Duration')", "1234"},
      {"meta.names(" + m + ")", "[\"System.Author\",\"System.Title\"]"},
      {"meta.get('C:\\\\private\\\\a.docx', 'System.Author')", "null"},
      {"meta.names('C:\\\\private\\\\a.docx')", "{}"},
      {"meta.get('C:\\\\secret.key', 'System.Author')", "null"},
      {"meta.get(" + k + ", 'System.Author')", "null"},
      {"meta.names(" + k + ")", "{}"},
      {"meta.get(-1, 'System.Author')", "null"},
      {"meta.get(99999, 'System.Author')", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.json) << c.expression;
  // The spelling c:\A.MP3 finds the row, but the source receives the path as stored. The excluded,
  // black-listed and invalid ones must be absent from the record altogether.
  for (const std::wstring& p : fake.paths) EXPECT_EQ(p, L"C:\\a.mp3");
  db.contentRules.Reset();
  db.contentRules.FillDefaults();
  SetLuaPropertySource(nullptr);
}

// Exposes LuaPushJsonText to scripts. The text pointer stays valid because the argument remains on
// the stack. A failed parse must leave the stack height unchanged; "none" is then pushed so that a
// script can tell failure from a value.
int PushJsonArg(lua_State* L) {
  size_t n = 0;
  const char* s = lua_tolstring(L, 1, &n);
  const int top = lua_gettop(L);
  const int32_t r = LuaPushJsonText(L, std::string_view(s, n));
  if (!r) {
    EXPECT_EQ(lua_gettop(L), top);
    lua_pushstring(L, "none");
  }
  return 1;
}

TEST_F(LuaTables, JsonIn) {
  // The empty first name makes it callable as plain fromjson. The table is global, so the entry is
  // removed at the end to keep it from other tests.
  GlobalLuaFunctions().Add({"", "fromjson", PushJsonArg});
  struct Case {
    const char* json;
    const char* expression;  // over t, the pushed value
    const char* result;
  } cases[] = {
      {"[1, [2, [3]]]", "type(t[2]) .. type(t[2][2])", "\"tabletable\""},
      {"{\"a\": null, \"b\": 1}", "{t.a == nil, t.b}", "[true,1]"},
      {"[1, null, 3]", "{t[1], t[2] == nil, t[3]}", "[1,true,3]"},
      {"[2.0, 2, \"\", \"\\\\u00e9\\\\n\"]", "{math.type(t[1]), math.type(t[2]), t[3], t[4]}",
       "[\"float\",\"integer\",\"\",\"é\\n\"]"},
      {"\"x\"", "t", "\"none\""},
      {"[1, 2", "t", "\"none\""},
      {"{\"a\":[1,2]}", "t.a", "[1,2]"},
      // The engine's lenient reading.
      {"[1,2,]", "t", "[1,2]"},
      {"[1,/*c*/2]", "t", "[1,2]"},
      {"[1, // c\\n 2]", "t", "[1,2]"},
      {"［1，2］", "t", "[1,2]"},
      {"｛\"a\"：[1，2]｝", "t.a", "[1,2]"},
      {"{\"a\": 1,}", "t.a", "1"},
      {"[1, \"x]", "t", "\"none\""},
  };
  for (const auto& c : cases) {
    const std::string e = std::string("(function() local t = fromjson('") + c.json + "') return " + c.expression +
                          " end)()";
    EXPECT_EQ(Eval(e), c.result) << c.json;
  }
  // 70 levels: level 65 arrives empty.
  std::string deepJson(70, '[');
  deepJson += std::string(70, ']');
  // The loop counts steps inward from the outermost table. After 65 steps it stands on an empty
  // table, and the four levels further in are gone. next(t) is nil there, so it adds no third
  // item.
  EXPECT_EQ(Eval("(function() local t = fromjson('" + deepJson +
                 "') local d = 0 while type(t) == 'table' and t[1] do t = t[1] d = d + 1 end "
                 "return {d, type(t), next(t)} end)()"),
            "[65,\"table\"]");
  GlobalLuaFunctions().Remove("", "fromjson");
}

TEST_F(LuaTables, JsonOut) {
  struct Case {
    const char* expression;
    const char* json;
  } cases[] = {
      {"{1, 2, 3}", "[1,2,3]"},
      {"{a = 1.5}", "{\"a\":1.5}"},
      {"0/0", "null"},
      {"1e300 * 1e300", "null"},
      {"{1, 2, x = 3}", "[1,2]"},
      {"'a\"b\\\\c\\b\\f\\n\\r\\t\\1'", "\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\""},
      {"{}", "{}"},
      {"1e20", "1e+20"},
      {"{print}", "NOJSON"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.json) << c.expression;
  // The loop nests 64 tables inside the first, 65 in all, and that is still written. One more
  // makes the whole output fail, whereas reading too deep a text merely cuts it off.
  EXPECT_EQ(Eval("(function() local t = {} local r = t for i = 1, 64 do r[1] = {} r = r[1] end return t end)()")
                .substr(0, 2),
            "[[");
  EXPECT_EQ(Eval("(function() local t = {} local r = t for i = 1, 65 do r[1] = {} r = r[1] end return t end)()"),
            "NOJSON");
}

TEST_F(LuaTables, StageOrderByColumn) {
  // Counts: docs 5, readme 5, archive 5, bashrc 3; sub unwritten; descending.
  LuaTestResult& r = *result;
  db.NameStore().Sorted().Rebuild(false);
  // Cells are indexed by row id, so the column is created with room for all rows.
  r.FindOrAddLuaColumn("n", 0, db.RowCount());
  auto& col = r.columns[0];
  // Sets the written flag along with the value, as both are needed to tell a stored number from an
  // untouched cell.
  auto set = [&](FileId id, int64_t v) {
    col.cells[size_t(id)] = v;
    col.written[size_t(id)] = 1;
  };
  set(docs, 5);
  set(readme, 5);
  set(archive, 5);
  set(bashrc, 3);
  IdList ids;
  for (FileId id : {bashrc, sub, archive, readme, docs}) ids.Push(id);
  ASSERT_TRUE(rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu::OrderStageByLuaColumn(r, r, db, ids, "n", 0));
  // The three fives tie. They went in as archive, readme, docs and come out as docs, archive,
  // readme, so a stable sort by value alone would not pass.
  EXPECT_EQ(std::vector<FileId>(ids.begin(), ids.end()), (std::vector<FileId>{docs, archive, readme, bashrc, sub}));
  EXPECT_EQ(r.sortKey, "n");
  EXPECT_EQ(r.sortAscending, 0);
  EXPECT_EQ(r.queryOrdered.load(), 1);
  // Ascending: unwritten with 0, after negatives.
  set(bashrc, -1);
  ASSERT_TRUE(rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu::OrderStageByLuaColumn(r, r, db, ids, "n", 1));
  EXPECT_EQ(ids[0], bashrc);
  EXPECT_EQ(ids[1], sub);
  // Unknown column: order kept, nothing recorded.
  r.sortKey.clear();
  const std::vector<FileId> before(ids.begin(), ids.end());
  EXPECT_FALSE(rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu::OrderStageByLuaColumn(r, r, db, ids, "nope", 1));
  EXPECT_EQ(std::vector<FileId>(ids.begin(), ids.end()), before);
  EXPECT_EQ(r.sortKey, "");
}

// The code examples of the Lua guides (resources/engine/guides), as written there.
TEST_F(LuaTables, GuideExamplesRun) {
  EXPECT_EQ(Filter("f.size() > 100"), (std::vector<FileId>{archive, deep, photo}));
  const char* filter = R"(local k = output.GetKeyIndex("kids")
return function(f)
  local p = f.parentid()
  if p then output.AddValue(k, p, 1) end
  return f.wildcard("*.mp4")
end)";
  // No fixture file is an mp4, so nothing matches, yet the function ran for the files and counted
  // the five children of docs.
  EXPECT_TRUE(Filter(filter).empty());
  EXPECT_EQ(result->columns[0].cells[size_t(docs)], 5);
  const char* program = R"(local t = {}
for f in db.find("*.log") do
  if f.size() > 1048576 then t[#t + 1] = f.id() end
end
return t)";
  EXPECT_TRUE(Program(program).empty());
  // An empty result could also come from a script that failed, so the missing error message is
  // what shows that the example ran.
  EXPECT_EQ(params.FirstError(), "");
}

}  // namespace
}  // namespace luatest
