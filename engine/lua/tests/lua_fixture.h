// Shared fixture of the Lua host tests: a small file table (one drive with
// folders and files, every optional field on), a result object with a Lua
// column store, id list and SQL groups of its own, and helpers that prepare
// and run filters and programs the way the search does.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/database/tests/db_test_util.h"
#include "engine/lua/lua_host.h"
#include "engine/results/testing/logging_result.h"
#include "engine/foundation/text/text_utils.h"

namespace luatest {

using namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu;
using rg_Zemlok_WenJianSouSuo::testing::LoggingResult;

class LuaTestResult : public LoggingResult, public LuaResultLink {
 public:
  struct Column {
    std::string name;
    int32_t kind = 0;
    std::vector<int64_t> cells;
    std::vector<uint8_t> written;
  };
  int32_t FindOrAddLuaColumn(const std::string& name, int32_t kind, int32_t slots) override;
  int32_t FindLuaColumn(const std::string& name) override;
  LuaColumnView LuaColumn(int32_t index) override;
  int64_t InternLuaText(const std::string& text, bool* added) override;
  bool LuaTextAt(int64_t number, std::string* text) override;
  bool IsAggregate() override { return !groups.empty(); }
  int32_t IdCount() override { return IsAggregate() ? 0 : int32_t(ids.size()); }
  FileId IdAt(int32_t p) override { return p >= 0 && p < int32_t(ids.size()) ? ids[size_t(p)] : -1; }
  int32_t SqlGroupCount() override { return int32_t(groups.size()); }
  bool SqlGroup(int32_t g, LuaSqlGroup* out) override {
    if (g < 0 || g >= int32_t(groups.size())) return false;
    out->count = int64_t(groups[size_t(g)].size());
    return true;
  }
  std::vector<FileId> SqlGroupMembers(int32_t g, int32_t limit) override {
    std::vector<FileId> m = groups[size_t(g)];
    if (int32_t(m.size()) > limit) m.resize(size_t(limit));
    return m;
  }
  void SetLuaSortKey(const std::string& column, int32_t ascending) override {
    sortKey = column;
    sortAscending = ascending;
  }
  bool AddLuaFunction(const rg_LuaZhuCeHanShuXiang& item) override {
    functions.Add(item);
    return true;
  }
  int32_t RemoveLuaFunctions(const std::string& table, const std::string& name) override {
    return functions.Remove(table, name);
  }
  std::vector<rg_LuaZhuCeHanShuXiang> LuaFunctionSnapshot() override { return functions.Snapshot(); }

  std::vector<Column> columns;  // reserved for 8: never moves
  std::vector<std::string> texts;
  std::map<std::string, int64_t> textIndex;
  std::mutex textLock;
  std::vector<FileId> ids;
  std::vector<std::vector<FileId>> groups;
  std::string sortKey;
  int32_t sortAscending = -1;
  LuaFunctionList functions;
};

class LuaFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // 1 prepared. mode 0 filter, 1 program.
  int32_t Prepare(const std::string& script, int32_t mode, int32_t workers = 2, int64_t budgetMs = 0);
  // Matching ids of a prepared filter over every live row (worker 0).
  std::vector<FileId> RunFilter();
  // Prepares and runs a filter; ids, or {-1} when it did not prepare.
  std::vector<FileId> Filter(const std::string& script);
  // Prepares and runs a program; ids, or {-1} when it did not prepare or run.
  std::vector<FileId> Program(const std::string& script, int64_t budgetMs = 0);
  // Runs a program returning one value and gives that value as JSON text
  // ("ERR:" + message on failure). The script is the body of `return (...)`.
  std::string Eval(const std::string& expression, int32_t mode = 1);
  std::string ErrorText() { return zem::Utf16ToUtf8(error.ToText()); }

  dbtest::TestOwner owner;
  rg_WenJianShuJuKu db;
  LuaTestResult* result = nullptr;
  EngineResult* target = nullptr;  // when set, scripts run against it instead of result
  rg_LuaSouSuoCanShu params;
  rg_HaXiBiao7 error;
  std::vector<int32_t> order;  // every live id, for programs
  FileId root = -1, docs = -1, photos = -1, readme = -1, archive = -1, bashrc = -1, dotted = -1, photo = -1,
         empty = -1, sub = -1, deep = -1;
};

}  // namespace luatest
