// Preparing and running filters and programs: the two filter forms, the
// limits (length, time, memory, cancellation, the pattern matcher), error
// JSON, and program output.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/lua/tests/lua_fixture.h"
#include "engine/lua/tests/watchdog.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/time/timers.h"

namespace luatest {
namespace {

bool Has(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }

using LuaPrepare = LuaFixture;

TEST_F(LuaPrepare, ScriptLengthLimitInUtf16Units) {
  // 65536 units pass (a Chinese character is one unit, three UTF-8 bytes).
  std::string ok = "f.size() > 100 --";
  while (ok.size() < 65536) ok += "x";
  ok += "\n";
  ok.resize(65536);
  // The newline has to be the last of the 65536 units: the expression form puts the text inside
  // "return (...)", and an open comment would swallow the closing parenthesis.
  ok.back() = '\n';
  EXPECT_EQ(Prepare(ok, 0), 1) << ErrorText();
  std::string cjk = "return function(f) return true end --";
  // The prefix is plain ASCII, so its byte count is also its UTF-16 count and the loop ends at
  // exactly 65536 units.
  const size_t prefixUnits = cjk.size();
  for (size_t i = prefixUnits; i < 65536; ++i) cjk += "文";
  // No closing newline is needed here, because the advanced form runs the text as it stands.
  EXPECT_EQ(Prepare(cjk, 0), 1) << ErrorText();
  EXPECT_EQ(Prepare(cjk + "文", 0), 0);
  EXPECT_EQ(params.FirstError(), kMsgScriptTooLong);
  EXPECT_TRUE(Has(ErrorText(), "Lua错误"));
  // The Prepare before this one succeeded, so a refused script must not leave the earlier state in
  // place either.
  EXPECT_EQ(params.State(0), nullptr);
}

TEST_F(LuaPrepare, ExpressionThenAdvancedForm) {
  EXPECT_EQ(Filter("f.size() > 100"), (std::vector<FileId>{archive, deep, photo}));
  // Script() gives the text that was really loaded, which tells the two forms apart: an expression
  // comes back wrapped, an advanced script unchanged.
  EXPECT_TRUE(Has(zem::Utf16ToUtf8(params.Script()), "return function(f) return ("));
  EXPECT_EQ(Filter("return function(f) return f.isdir() end"),
            (std::vector<FileId>{root, docs, sub, photos, empty}));
  EXPECT_EQ(zem::Utf16ToUtf8(params.Script()), "return function(f) return f.isdir() end");
  // The top level runs once per worker, before any file is bound.
  ASSERT_EQ(Prepare("n = (n or 0) + 1 local seen = {} return function(f) return n == 1 and f.id() >= 0 end", 0, 3),
            1);
  // Each worker has a state with its own globals, so n is 1 in all three; one shared state would
  // have counted to 3.
  for (int w = 0; w < 3; ++w) {
    lua_getglobal(params.State(w), "n");
    EXPECT_EQ(lua_tointeger(params.State(w), -1), 1);
    lua_pop(params.State(w), 1);
  }
}

TEST_F(LuaPrepare, CompileFailures) {
  // The first script fails both ways: wrapped, its comment hides the closing parenthesis; alone, a
  // comparison is no Lua statement. The other two load as plain chunks but do not return a
  // function.
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"f.size() > 0 -- tail", "Lua脚本编译失败(表达式与高级模式均不成立) | 表达式: "},
      {"-- only a comment", kMsgTopLevelNoFunction},
      {"return 5", kMsgTopLevelNoFunction},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Prepare(c.script, 0), 0) << c.script;
    EXPECT_TRUE(Has(params.FirstError(), c.message)) << c.script << " -> " << params.FirstError();
  }
  EXPECT_EQ(Prepare("f.size() > 0 -- tail", 0), 0);
  EXPECT_TRUE(Has(params.FirstError(), " | 高级: ")) << params.FirstError();
  // The newline ends the comment before the wrapper's closing parenthesis, so the same expression
  // now compiles.
  EXPECT_EQ(Prepare("f.size() > 0 -- tail\n", 0), 1);
}

TEST_F(LuaPrepare, ErrorJsonCarriesLine) {
  EXPECT_EQ(Prepare("local a = 1\nlocal b = 2\nlocal c = = 3\nreturn {}", 1), 0);
  EXPECT_EQ(error.GetInt(L"出错位置"), 3) << ErrorText();
  EXPECT_EQ(error.GetText(L"错误类型"), L"Lua执行错误");
  EXPECT_EQ(Prepare("x:y( = \nreturn {}", 1), 0);
  // Prepare clears error first, so the position 3 of the script before cannot linger here.
  EXPECT_EQ(error.HasMember(L"出错位置"), 0) << ErrorText();
  // The tables' own errors are their messages word for word (no position
  // prefix), at the top level and per file alike.
  EXPECT_EQ(Prepare("\n\nlocal t = f.time('x')\nreturn function(f) return true end", 0), 0);
  EXPECT_EQ(params.FirstError(), "无效时间格式: \"x\", 应为 yyyy-MM-dd hh:mm:ss");
  EXPECT_EQ(error.GetText(L"错误信息"), L"无效时间格式: \"x\", 应为 yyyy-MM-dd hh:mm:ss");
  EXPECT_EQ(error.HasMember(L"出错位置"), 0) << ErrorText();
  // An error in a filter call only drops that file, so the list is empty rather than {-1}; a
  // program's error ends the run and gives {-1}, as below.
  EXPECT_TRUE(Filter("f.anyparentname()").empty());
  EXPECT_EQ(params.FirstError(), "anyparentname(名字): 缺少参数");
  EXPECT_TRUE(Program("return {db.subtree(2.5)}") == std::vector<FileId>{-1});
  EXPECT_EQ(params.FirstError(), "db.subtree(目录ID): 参数必须是整数ID");
  EXPECT_TRUE(Filter("output.GetKeyIndex('k')").empty());
  // rfind from position 0 can match only at the start, so this tests a prefix. The expression is
  // evaluated per file, where creating a column is refused.
  EXPECT_EQ(params.FirstError().rfind("output: 建列只能放脚本顶层", 0), 0u) << params.FirstError();
  // The language's own errors keep their position.
  EXPECT_TRUE(Filter("f.nosuch()").empty());
  EXPECT_EQ(params.FirstError().rfind("[string ", 0), 0u) << params.FirstError();
}

TEST_F(LuaPrepare, FilterResults) {
  // In Lua only nil and false count as false, so 0 and the empty string accept every file.
  EXPECT_EQ(Filter("0").size(), order.size());
  EXPECT_EQ(Filter("\"\"").size(), order.size());
  EXPECT_TRUE(Filter("nil").empty());
  EXPECT_TRUE(Filter("false").empty());
  // README comes before sub in the order, so its error is the one FirstError keeps. Both files
  // drop out and the rest still run.
  const std::string s = "return function(f) if f.fname() == 'README' then error('first') end "
                        "if f.fname() == 'sub' then error('second') end return true end";
  const auto ids = Filter(s);
  EXPECT_EQ(ids.size(), order.size() - 2);
  EXPECT_TRUE(Has(params.FirstError(), "first")) << params.FirstError();
}

TEST_F(LuaPrepare, ProgramResults) {
  // The repeated id, the float 3.0, the negative number and the id beyond the table's eleven rows
  // add nothing and raise no error; the others keep their order.
  EXPECT_EQ(Program("return {" + std::to_string(readme) + ", " + std::to_string(readme) + ", 3.0, -1, " +
                    std::to_string(photo) + ", 99999}"),
            (std::vector<FileId>{readme, photo}));
  // Returning something other than a table, or nothing, is a successful run with no ids, so the
  // list is empty and not {-1}.
  EXPECT_TRUE(Program("return 'x'").empty());
  EXPECT_TRUE(Program("local a = 1").empty());
  EXPECT_EQ(params.FirstError(), "");
}

TEST_F(LuaPrepare, TimeBudgetAndCancellation) {
  ASSERT_EQ(Prepare("return function(f) while true do end end", 0, 1, 1), 1);
  // One row is enough; RunFilter would let the loop use up the budget again for each file.
  params.BindFile(0, readme, db.GetLiveRow(readme), 0);
  EXPECT_EQ(params.CallFilter(0), 0);
  EXPECT_EQ(params.FirstError(), kMsgTimeout);
  EXPECT_EQ(Program("while true do end return {}", 1), (std::vector<FileId>{-1}));
  EXPECT_EQ(params.FirstError(), kMsgTimeout);
  // No budget: a new query ends it.
  std::thread cancel([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Prepare was given fingerprint 1, so storing 2 makes the running script out of date. The
    // delay before it gives the loop time to start.
    result->input.fingerprint.store(2);
  });
  EXPECT_EQ(Program("while true do end return {}"), (std::vector<FileId>{-1}));
  cancel.join();
  EXPECT_EQ(params.FirstError(), kMsgCancelled);
}

TEST_F(LuaPrepare, PatternMatcherHonoursBudgetAndCancellation) {
  // Four lazy repeats and a b that never occurs make the matcher try a huge number of splits of
  // 20000 letters. All of that happens within one C call, where no Lua instruction runs, so the
  // matcher has to notice the limits itself.
  const std::string s = "string.find(string.rep('a', 20000), '.-.-.-.-b') return {}";
  const int64_t start = zem::TickCountMs();
  EXPECT_EQ(Program(s, 50), (std::vector<FileId>{-1}));
  EXPECT_EQ(params.FirstError(), kMsgTimeout);
  EXPECT_LT(zem::TickCountMs() - start, 5000);
  std::thread cancel([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    result->input.fingerprint.store(2);
  });
  EXPECT_EQ(Program(s), (std::vector<FileId>{-1}));
  cancel.join();
  EXPECT_EQ(params.FirstError(), kMsgCancelled);
}

// A script that catches the limit's error (pcall, xpcall, a C function
// called protected) is stopped at its next instruction all the same.
TEST_F(LuaPrepare, LimitsHoldThroughProtectedCalls) {
  // Each body tries to outlive the stop in its own way: catching it in a loop, returning normally
  // after it, looping again in the message handler, or raising an error of its own. FirstError
  // must still name the limit and not 'mine'.
  const char* scripts[] = {
      "while true do pcall(function() while true do end end) end",
      "while true do xpcall(function() while true do end end, function(m) return m end) end",
      "while true do pcall(string.find, string.rep('a', 20000), '.-.-.-.-b') end",
      "pcall(function() while true do end end) return {}",
      "while true do xpcall(function() while true do end end, function() while true do end end) end",
      "local ok = pcall(function() while true do end end) if not ok then error('mine') end return {}",
  };
  for (const char* body : scripts) {
    {
      // Each part has its own braces, so its Watchdog is gone before the next part starts its own.
      Watchdog w(std::string("program with budget: ") + body, 10000);
      EXPECT_EQ(Program(body, 50), (std::vector<FileId>{-1})) << body;
      EXPECT_EQ(params.FirstError(), kMsgTimeout) << body;
    }
    {
      Watchdog w(std::string("program cancelled: ") + body, 10000);
      result->input.fingerprint.store(1);
      std::thread cancel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        result->input.fingerprint.store(2);
      });
      EXPECT_EQ(Program(body), (std::vector<FileId>{-1})) << body;
      cancel.join();
      EXPECT_EQ(params.FirstError(), kMsgCancelled) << body;
      // Back to the value Prepare passes; otherwise the filter part below would start already
      // cancelled.
      result->input.fingerprint.store(1);
    }
    {
      Watchdog w(std::string("filter with budget: ") + body, 10000);
      // Some bodies end in "return {}", which Lua allows as the last statement before end. A table
      // counts as true, so README would be accepted if the stop did not hold.
      const std::string filter = std::string("return function(f) if f.id() == ") + std::to_string(readme) +
                                 " then " + body + " end return true end";
      ASSERT_EQ(Prepare(filter, 0, 1, 20), 1) << ErrorText();
      const auto ids = RunFilter();
      // Only the looping file fails: the stop ends with its call.
      EXPECT_EQ(ids.size(), order.size() - 1) << body;
      EXPECT_EQ(std::count(ids.begin(), ids.end(), readme), 0) << body;
      EXPECT_EQ(params.FirstError(), kMsgTimeout) << body;
    }
  }
}

// Finalizers run with the hook off (also when the state closes), so a
// script may not set one; other metatables and xpcall work as before.
TEST_F(LuaPrepare, NoFinalizersAndXpcallKeepsItsHandler) {
  {
    Watchdog w("a looping finalizer", 10000);
    EXPECT_EQ(Program("setmetatable({}, {__gc = function() while true do end end}) collectgarbage() return {}", 50),
              (std::vector<FileId>{-1}));
    EXPECT_EQ(params.FirstError(), "setmetatable: 脚本不能设置 __gc 元方法");
    // Closing the state inside this block puts it under the Watchdog too, since finalizers can
    // also run at that point.
    params.ReleaseVms();
  }
  const std::string id = std::to_string(readme);
  struct Case {
    const char* script;
  } cases[] = {
      {"local t = setmetatable({}, {__index = function() return ID end}) return {t.x}"},
      {"local ok, m = xpcall(function() error('x', 0) end, function(m) return m .. 'y' end) "
       "return {m == 'xy' and ID or -5}"},
      {"local ok, a, b = xpcall(function(p, q) return p, q end, print, ID, 7) return {ok and a or -5}"},
  };
  for (const auto& c : cases) {
    std::string script = c.script;
    // ID becomes readme's number, and digits cannot form a new ID, so the loop ends. Every script
    // returns readme only if its feature works; the -5 of a failed check would give an empty list.
    for (size_t at; (at = script.find("ID")) != std::string::npos;) script.replace(at, 2, id);
    EXPECT_EQ(Program(script), (std::vector<FileId>{readme})) << script << " -> " << params.FirstError();
  }
}

TEST_F(LuaPrepare, MemoryLimitAtAllocation) {
  params.memoryLimitBytes = 32u << 20;
  // One script grows a table step by step, the other asks for 200 MiB at once; both have to hit
  // the 32 MiB limit.
  struct Case {
    const char* script;
  } cases[] = {
      {"local t = {} for i = 1, 1e9 do t[i] = i end return {}"},
      {"local s = string.rep('x', 200 * 1024 * 1024) return {}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Program(c.script), (std::vector<FileId>{-1})) << c.script;
    EXPECT_EQ(params.FirstError(), kMsgOutOfMemory) << c.script;
  }
  // A filter growing a global fails per file with the same message.
  ASSERT_EQ(Prepare("t = {} return function(f) for i = 1, 1e8 do t[#t + 1] = i end return true end", 0, 1), 1);
  EXPECT_TRUE(RunFilter().empty());
  EXPECT_EQ(params.FirstError(), kMsgOutOfMemory);
}

// The memory limit bounds the search as a whole: every state's heap bytes
// and the output texts its columns put in the result's pool.
TEST_F(LuaPrepare, OneMemoryLimitForTheWholeSearch) {
  params.memoryLimitBytes = 64u << 20;
  // 20 MiB per state: two states fit, eight do not.
  const std::string filter = "local big = string.rep('x', 20 * 1024 * 1024) return function(f) return #big > 0 end";
  EXPECT_EQ(Prepare(filter, 0, 2), 1) << ErrorText();
  // Two states hold about 40 MiB of the 64 allowed, eight would need 160.
  EXPECT_EQ(Prepare(filter, 0, 8), 0);
  EXPECT_EQ(params.FirstError(), kMsgOutOfMemory);
  // Closed states give their bytes back: the next search starts from none.
  params.ReleaseVms();
  EXPECT_EQ(params.Memory().Used(), 0);
  EXPECT_EQ(Prepare(filter, 0, 2), 1) << ErrorText();
  // Pool texts count: 300,000 texts of about 110 bytes are more than 32 MiB
  // once kept twice, while the state itself stays small.
  params.memoryLimitBytes = 32u << 20;
  // Every write goes to row 0, so the column stays small, but each text is new (100 letters plus
  // up to six digits) and stays in the pool after its cell is overwritten.
  const std::string program =
      "local k = output.GetTextKeyIndex('t') local pad = string.rep('y', 100) "
      "for i = 1, 300000 do output.SetValue(k, 0, pad .. i) end return {}";
  EXPECT_EQ(Program(program), (std::vector<FileId>{-1}));
  EXPECT_EQ(params.FirstError(), kMsgOutOfMemory);
  EXPECT_LT(result->texts.size(), 300000u);
  // A text already in the pool costs nothing more.
  EXPECT_EQ(Program("local k = output.GetTextKeyIndex('t') for i = 1, 300000 do output.SetValue(k, 0, 'same' .. (i % 2)) end "
                    "return {}"),
            std::vector<FileId>{});
  EXPECT_EQ(params.FirstError(), "");
}

TEST_F(LuaPrepare, SandboxGlobals) {
  for (int mode : {0, 1}) {
    for (const char* name : {"load", "loadfile", "dofile", "require", "io", "os", "coroutine", "debug", "package"})
      EXPECT_EQ(Eval(std::string("type(") + name + ")", mode), "\"nil\"") << name << " mode " << mode;
    EXPECT_EQ(Eval("type(string.dump)", mode), "\"nil\"");
    EXPECT_EQ(Eval("type(collectgarbage('count'))", mode), "\"number\"");
    // print returns nothing, and the parentheses Eval puts around the call turn that into nil,
    // hence null.
    EXPECT_EQ(Eval("print('x', 1)", mode), "null");
  }
  for (const char* name : {"res", "meta", "sql", "db.ids", "db.count"}) {
    EXPECT_EQ(Eval(std::string("type(") + name + ")", 0), "\"nil\"") << name;
    EXPECT_NE(Eval(std::string("type(") + name + ")", 1), "\"nil\"") << name;
  }
  // The loop is wrapped in a function called on the spot, because Eval accepts only an expression.
  // The totals below must change with each function added to or taken from a table; for db, a
  // program sees seven more than a filter.
  auto count = [&](const char* table, int mode) {
    return Eval(std::string("(function() local n = 0 for _ in pairs(") + table + ") do n = n + 1 end return n end)()",
                mode);
  };
  EXPECT_EQ(count("f", 0), "38");
  EXPECT_EQ(count("db", 0), "31");
  EXPECT_EQ(count("db", 1), "38");
  EXPECT_EQ(count("res", 1), "5");
  EXPECT_EQ(count("meta", 1), "2");
  EXPECT_EQ(count("sql", 1), "14");
  EXPECT_EQ(count("output", 1), "5");
}

int Extra(lua_State* L) {
  lua_pushstring(L, "extra");
  return 1;
}
int Hello(lua_State* L) {
  lua_pushstring(L, "hello");
  return 1;
}

TEST_F(LuaPrepare, RegisteredFunctions) {
  // The list is shared by the whole process, so whatever is added here must be removed again, or
  // later tests would see it. An empty table name means a global, which is how print gets
  // replaced.
  GlobalLuaFunctions().Add({"f", "extra", Extra});
  GlobalLuaFunctions().Add({"tools", "hi", Hello});
  GlobalLuaFunctions().Add({"", "print", Hello});
  EXPECT_EQ(Eval("f.extra() .. type(f.size) .. tools.hi() .. print()"), "\"extrafunctionhellohello\"");
  // Per-result items come after the global ones and win.
  result->functions.Add({"tools", "hi", Extra});
  EXPECT_EQ(Eval("tools.hi()"), "\"extra\"");
  EXPECT_EQ(GlobalLuaFunctions().Remove("f", "extra"), 1);
  // An empty name removes all items of the table.
  EXPECT_EQ(GlobalLuaFunctions().Remove("tools", ""), 1);
  EXPECT_EQ(GlobalLuaFunctions().Remove("", "print"), 1);
  EXPECT_EQ(Eval("type(f.extra)"), "\"nil\"");
  // Two equal items, one removal by name removes both.
  GlobalLuaFunctions().Add({"tools", "f1", Hello});
  GlobalLuaFunctions().Add({"tools", "f1", Hello});
  // Remove reports whether something went, not how many: two items go and the answer is 1, then 0.
  EXPECT_EQ(GlobalLuaFunctions().Remove("tools", "f1"), 1);
  EXPECT_EQ(GlobalLuaFunctions().Remove("tools", "f1"), 0);
}

}  // namespace
}  // namespace luatest
