// Scripts against the engine's own result object (not the tests' stand-in):
// output columns written by parallel workers land in its column store and
// text pool, res and sql read its ids and SQL output through the result
// views' readers, and the functions registered for it reach its states
// after the process-wide ones.
#include <thread>

#include "engine/lua/tests/lua_fixture.h"
#include "engine/results/result_object.h"

namespace luatest {
namespace {

using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;
using rg_Zemlok_SQLShuJuLeiXing::kSqlFieldInt32;
using rg_Zemlok_SQLShuJuLeiXing::kSqlFieldInt64;
using rg_Zemlok_SQLShuJuLeiXing::kSqlFieldText;

class LuaRealResult : public LuaFixture {
 protected:
  void SetUp() override {
    LuaFixture::SetUp();
    real = new rg_WenJianSouSuoJieGuo();
    real->database = &db;
    real->input.fingerprint.store(1);
    target = real;
  }
  void TearDown() override {
    // The states must close before the object they were prepared with is deleted; the base
    // TearDown would do it too late.
    params.ReleaseVms();
    delete real;
    LuaFixture::TearDown();
  }
  // Puts ids in place of the named marks, so that with photo as 9 "[2,{photo},0]" becomes
  // "[2,9,0]". Other braces, such as Lua tables, stay as they are.
  std::string Ids(std::string s) {
    const std::pair<const char*, FileId> names[] = {{"{readme}", readme}, {"{archive}", archive},
                                                    {"{photo}", photo},   {"{docs}", docs}};
    for (const auto& [k, v] : names)
      for (size_t p; (p = s.find(k)) != std::string::npos;) s.replace(p, std::strlen(k), std::to_string(v));
    return s;
  }
  rg_WenJianSouSuoJieGuo* real = nullptr;
};

int ReturnsOne(lua_State* L) {
  lua_pushinteger(L, 1);
  return 1;
}
int ReturnsTwo(lua_State* L) {
  lua_pushinteger(L, 2);
  return 1;
}

TEST_F(LuaRealResult, ParallelWorkersWriteTheResultsColumns) {
  constexpr int kWorkers = 4, kRounds = 50;
  ASSERT_EQ(Prepare("local k = output.GetKeyIndex('children')\n"
                    "local t = output.GetTextKeyIndex('kind')\n"
                    "return function(f)\n"
                    "  if f.parentid() then output.AddValue(k, f.parentid(), 1) end\n"
                    "  output.SetValue(t, f.isdir() and 'dir' or 'file')\n"
                    "  return true\n"
                    "end",
                    0, kWorkers),
            1)
      << ErrorText();
  params.SetTotal(int32_t(order.size()));
  std::vector<std::thread> threads;
  for (int w = 0; w < kWorkers; ++w)
    threads.emplace_back([&, w] {
      // All workers go over all files in every round, so they keep writing the same cells at the
      // same time.
      for (int round = 0; round < kRounds; ++round)
        for (size_t i = 0; i < order.size(); ++i) {
          // Each thread uses only its own worker number, so no two threads share a Lua state; the
          // columns are what they share.
          params.BindFile(w, order[i], db.GetLiveRow(order[i]), int32_t(i));
          EXPECT_EQ(params.CallFilter(w), 1);
        }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(params.FirstError(), "");
  // Every worker found the same two columns of the result object.
  ASSERT_EQ(real->luaColumns.size(), 2u);
  const auto& count = real->luaColumns[0];
  EXPECT_EQ(count.columnName, "children");
  // Cells are indexed by file id. Docs has five direct children, each counted by 4 workers in 50
  // rounds, which makes 1000; a lower total would mean that parallel additions were lost.
  EXPECT_EQ(count.cells[docs], 5 * kWorkers * kRounds);
  EXPECT_EQ(count.cells[root], 3 * kWorkers * kRounds);
  // README is nobody's parent, so its cell was not touched; the written flag tells that from a
  // count of zero.
  EXPECT_FALSE(count.IsWritten(readme));
  const auto& kind = real->luaColumns[1];
  EXPECT_EQ(kind.valueKind, 1);
  std::string text;
  // A text column's cell holds the number of a pooled text, which has to be looked up. However
  // many writes there were, the pool ends with just "file" and "dir".
  ASSERT_TRUE(real->LuaTextAt(int32_t(kind.cells[readme]), &text));
  EXPECT_EQ(text, "file");
  ASSERT_TRUE(real->LuaTextAt(int32_t(kind.cells[docs]), &text));
  EXPECT_EQ(text, "dir");
  EXPECT_EQ(real->luaTextPool.size(), 2u);
  // A program reads them back through the same store.
  EXPECT_EQ(Eval(Ids("{output.GetValue(output.GetKeyIndex('children'), {docs}), "
                     "output.GetValue(output.GetTextKeyIndex('kind'), {readme})}")),
            "[" + std::to_string(5 * kWorkers * kRounds) + ",\"file\"]");
}

TEST_F(LuaRealResult, ResAndSqlReadThePlainOutput) {
  real->ids.Push(readme);
  real->ids.Push(photo);
  auto& out = real->sqlOutput;
  const int32_t name = out.AddColumn("FName", kSqlFieldText);
  const int32_t size = out.AddColumn("Size", kSqlFieldInt64);
  const int32_t n = out.AddColumn("n", kSqlFieldInt32);
  out.AppendText(name, "README");
  out.AppendInt64(size, 10);
  // Each row needs one entry in every column; this one is filled through its vector directly.
  std::get<std::vector<int32_t>>(out.columns[size_t(n)]).push_back(1);
  out.AppendText(name, "PHOTO.JPG");
  out.AppendInt64(size, 5000);
  std::get<std::vector<int32_t>>(out.columns[size_t(n)]).push_back(2);
  real->SetSortColumns({"Size"}, {0});
  // res counts from 0, so get(1) is the second id and readme has index 0. The sql functions below
  // count rows and columns from 1, so sql.get(2, 2) is the size of PHOTO.JPG. Column names match
  // without regard to case.
  EXPECT_EQ(Eval("{res.count(), res.get(1), res.idindex(" + std::to_string(readme) + ")}"),
            Ids("[2,{photo},0]"));
  EXPECT_EQ(Eval("{sql.fields(), sql.count(), sql.type('size'), sql.type(3), sql.type(4) == nil}"),
            "[[\"FName\",\"Size\",\"n\"],2,\"int64\",\"int\",true]");
  EXPECT_EQ(Eval("{sql.get(1, 'fname'), sql.get(2, 2), sql.get(3, 1) == nil, sql.row(2).n, sql.row(2).FName}"),
            "[\"README\",5000,true,2,\"PHOTO.JPG\"]");
  // The 0 given to SetSortColumns means descending, which the script sees as desc = true.
  EXPECT_EQ(Eval("{#sql.sort(), sql.sort()[1].name, sql.sort()[1].desc}"), "[1,\"Size\",true]");
  EXPECT_EQ(Eval("sql.error() == nil"), "true");
  real->SetSqlErrorText("bad column");
  real->SetSqlErrorSpan(7, 3);
  EXPECT_EQ(Eval("(function() local e = sql.error() return {e.message, e.pos, e.len} end)()"),
            "[\"bad column\",7,3]");
}

TEST_F(LuaRealResult, ResAndSqlAfterAnAggregate) {
  real->ids.Push(readme);  // an aggregate's ids are not the program's
  real->aggregate.store(1);
  auto* g1 = real->sqlOutput.groups.AddNew();
  g1->keyText = "txt";
  g1->count = 2;
  // The sum of its two members' sizes, 10 and 2000.
  g1->sum = 2010;
  g1->GetMemberIds() = {readme, archive};
  g1->GetStats()[0] = 2;
  auto* g2 = real->sqlOutput.groups.AddNew();
  g2->keyInt = 7;
  g2->count = 1;
  g2->GetMemberIds() = {photo};
  // There is no third group, so the last call adds nothing and the list ends after five entries.
  EXPECT_EQ(Eval("{res.count(), #res.getall(), sql.groupcount(), sql.members(1), sql.members(2), sql.members(3)}"),
            Ids("[0,0,2,[{readme},{archive}],[{photo}]]"));
  EXPECT_EQ(Eval("{sql.group(1).keytext, sql.group(1).sum, sql.group(2).keyint, sql.groupstat(1, 1), "
                 "sql.group(1).stats.itemCount, sql.groupstatenabled(1), sql.group(3) == nil}"),
            "[\"txt\",2010,7,2,2,true,true]");
  // The second argument caps how many members come back.
  EXPECT_EQ(Eval("sql.members(1, 1)"), Ids("[{readme}]"));
}

TEST_F(LuaRealResult, RegisteredFunctionsComeAfterTheProcessWideOnes) {
  auto link = MakeResultObjectLink(real);
  ASSERT_NE(link, nullptr);
  GlobalLuaFunctions().Add({"g", "x", ReturnsOne});
  GlobalLuaFunctions().Add({"g", "keep", ReturnsOne});
  EXPECT_TRUE(link->AddLuaFunction({"g", "x", ReturnsTwo}));
  EXPECT_TRUE(link->AddLuaFunction({"", "own", ReturnsTwo}));
  EXPECT_EQ(real->luaFunctions.size(), 2u);
  // The result's item wins over the process-wide one of the same name.
  EXPECT_EQ(Eval("{g.x(), g.keep(), own()}"), "[2,1,2]");
  EXPECT_EQ(Filter("g.x() == 2 and own() == 2").size(), order.size());
  // A stand-in result's list is not the real one's.
  target = nullptr;
  EXPECT_EQ(Eval("{g.x(), own == nil}"), "[1,true]");
  target = real;
  EXPECT_EQ(link->RemoveLuaFunctions("g", ""), 1);
  EXPECT_EQ(link->RemoveLuaFunctions("g", ""), 0);
  // Only the result's own g items were removed, so the process-wide g.x shows through again and
  // own is still there.
  EXPECT_EQ(Eval("{g.x(), own()}"), "[1,2]");
  EXPECT_EQ(link->RemoveLuaFunctions("", "own"), 1);
  EXPECT_EQ(Eval("own == nil"), "true");
  GlobalLuaFunctions().Remove("g", "");
}

// The sort key a Lua stage sets is written under the result's lock, which
// its readers hold: a reader's hold delays the write.
TEST_F(LuaRealResult, TheLuaSortKeyIsWrittenUnderTheResultsLock) {
  auto link = MakeResultObjectLink(real);
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(real->lock.ReadLock());
  std::atomic<bool> written{false};
  std::thread stage([&] {
    link->SetLuaSortKey("score", 0);
    written.store(true);
  });
  // Gives the other thread time to reach the lock; written is set only after SetLuaSortKey
  // returns, so it must still be false.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(written.load());
  // This has to come before join: the writer waits for this lock, and joining first would wait
  // forever.
  real->lock.ReadUnlock();
  stage.join();
  EXPECT_EQ(real->luaSortKey, "score");
  EXPECT_EQ(real->luaSortAscending, 0);
}

}  // namespace
}  // namespace luatest
