// Shared fixture of the search orchestration tests: an engine object (no
// threads started) whose table is built from full paths, a real result
// object that notes the SQL output it was handed, scripted SQL and Lua
// stand-ins, and helpers that
// run the executor synchronously on the test thread as the search thread
// would (holding the engine read lock).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/changes/changes.h"
#include "engine/database/orders/default_order.h"
#include "engine/database/orders/sort_fields.h"
#include "engine/foundation/message_box.h"
#include "engine/search/engine.h"
#include "engine/search/query/executor.h"
#include "engine/search/query/search_params.h"
#include "engine/search/sql_output_list.h"
#include "engine/results/testing/logging_result.h"
#include "engine/foundation/text/text_utils.h"

namespace searchtest {

using namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun;
using rg_Zemlok_WenJianSouSuo::SqlOutputList;
using rg_Zemlok_WenJianSouSuo::testing::LoggingResult;
using zem::FileId;

inline bool Has(const zem::Text& text, const wchar_t* word) { return text.find(word) != zem::Text::npos; }

inline std::string NameOf(const rg_WenJianShuJuKu& db, FileId id) {
  const auto v = db.GetNameView(id);
  return std::string(v.bytes ? v.bytes : "", size_t(v.length));
}

// Notes the group count of the SQL output it was published with (the
// stand-in runner's output rows), the SQL error and the sort columns.
class StageResult : public LoggingResult {
 public:
  void PublishResults(rg_Zemlok_WenJianSouSuo::IdList& ids, int32_t fingerprint, SqlOutputList* output) override {
    publishedGroups = output ? output->cells.GetRowCount() : -1;
    LoggingResult::PublishResults(ids, fingerprint, output);
  }
  void SetSqlErrorText(const std::string& text) override {
    sqlError = text;
    LoggingResult::SetSqlErrorText(text);
  }
  void SetSqlErrorSpan(int32_t position, int32_t length) override {
    sqlPosition = position;
    sqlLength = length;
    LoggingResult::SetSqlErrorSpan(position, length);
  }
  void SetSortColumns(const std::vector<std::string>& columns, const std::vector<int32_t>& ascending) override {
    sortColumns = columns;
    LoggingResult::SetSortColumns(columns, ascending);
  }
  int32_t publishedGroups = -2;
  std::string sqlError;
  int32_t sqlPosition = -9, sqlLength = -9;
  std::vector<std::string> sortColumns;
};

// Scripted by words in the query text: COMPILEFAIL, EMPTYERR, UNMARKED
// (compile outcomes), RUNFAIL, FINISHFAIL (run outcomes), GROUP BY, ORDER BY.
// The WHERE run keeps rows whose name contains the first quoted literal.
class FakeSql : public SqlPlanRunner {
 public:
  int32_t Compile(rg_HaXiBiao7&, const rg_BingHangSouSuoCanShu& p, std::unique_ptr<SqlPlan>* plan, std::string* text,
                  int32_t* position) override {
    ++compiles;
    const zem::Text& q = p.keyword;
    if (Has(q, L"COMPILEFAIL")) {
      *text = "no such column";
      *position = int32_t(zem::Utf16ToUtf8(q.substr(0, q.find(L"COMPILEFAIL"))).size());
      return 0;
    }
    if (Has(q, L"EMPTYERR")) {
      text->clear();
      *position = -1;
      return 0;
    }
    auto made = std::make_unique<SqlPlan>();
    made->compiled = !Has(q, L"UNMARKED");
    made->aggregate = Has(q, L"GROUP BY");
    if (Has(q, L"ORDER BY")) {
      made->orderColumns = {"Size"};
      made->orderAscending = {0};
    }
    made->needsFinish = made->aggregate || !made->orderColumns.empty() || Has(q, L"FINISHFAIL");
    *plan = std::move(made);
    return 1;
  }
  int32_t ExecuteWherePlan(SqlPlan&, SqlExecution& run, const int32_t* ids, int32_t count,
                           rg_Zemlok_WenJianSouSuo::IdList& out) override {
    const zem::Text& q = run.params->keyword;
    if (Has(q, L"RUNFAIL")) return 0;
    std::string literal;
    const size_t a = q.find(L'\'');
    if (a != zem::Text::npos) literal = zem::Utf16ToUtf8(q.substr(a + 1, q.find(L'\'', a + 1) - a - 1));
    for (int32_t i = 0; i < count; ++i) {
      // CANCEL: the host cancels after the first match; the scan stops and says it did not finish.
      if (Has(q, L"CANCEL") && out.count() == 1) {
        run.context->cancel_group_execution();
        return 0;
      }
      if (run.database->IsIdValid(ids[i]) && NameOf(*run.database, ids[i]).find(literal) != std::string::npos)
        out.Push(ids[i]);
    }
    return 1;
  }
  // Two output rows (the groups) when there was any input.
  int32_t ExecuteGroupByPlan(SqlPlan&, SqlExecution&, const int32_t*, int32_t count, SqlOutputList& out) override {
    out.cells.AddSizedColumn("n", rg_Zemlok_SQLShuJuLeiXing::kSqlFieldInt64, count > 0 ? 2 : 0);
    return 1;
  }
  int32_t RunSqlPlan(SqlPlan&, SqlExecution& run, rg_Zemlok_WenJianSouSuo::IdList& ids, SqlOutputList&,
                     std::string* error) override {
    if (Has(run.params->keyword, L"FINISHFAIL")) {
      *error = "LIMIT 不能为负数";
      return 0;
    }
    std::reverse(ids.begin(), ids.end());  // an order of the query's own
    return 1;
  }
  SqlOutputList* NewOutputList() override { return new SqlOutputList(); }
  void ClearOutputList(SqlOutputList& out) override { out.cells.Clear(); }
  void FreeOutputList(SqlOutputList* out) override { delete out; }
  void RecordContentSnippet(rg_BingHangSouSuoCanShu&, FileId id, const uint8_t*, int64_t, int64_t start, int64_t end) override {
    std::lock_guard<std::mutex> g(mutex);
    snippets.push_back({id, int32_t(start), int32_t(end)});
  }
  struct Snippet {
    FileId id;
    int32_t start, end;
  };
  std::mutex mutex;
  std::vector<Snippet> snippets;
  int32_t compiles = 0;
};

// A Lua stand-in: a filter keeps rows whose name contains the script text;
// the script "error" fails to prepare without an error object; a program
// returns the first three ids it was given, reversed ("fail": a runtime
// error). Sorting by column "n" orders by name.
class FakeLua : public LuaSearch {
 public:
  explicit FakeLua(std::vector<const int32_t*>* seen) : seen_(seen) {}
  int32_t Prepare(const LuaPrepareArgs& a, rg_HaXiBiao7*) override {
    args_ = a;
    script_ = zem::Utf16ToUtf8(a.script);
    if (seen_) seen_->push_back(a.ids);
    if (script_ == "error") {
      first_ = "attempt to call a nil value";
      return 0;
    }
    active_ = a.mode == 0;
    return 1;
  }
  bool Active() const override { return active_; }
  void BindFile(int32_t, FileId id, const uint8_t*, int32_t) override { bound_ = id; }
  int32_t CallFilter(int32_t) override {
    return NameOf(*args_.database, bound_).find(script_) != std::string::npos ? 1 : 0;
  }
  int32_t RunExec(rg_Zemlok_WenJianSouSuo::IdList& ids) override {
    if (script_ == "fail") {
      first_ = "runtime boom";
      return 0;
    }
    for (int32_t i = std::min(3, args_.idCount) - 1; i >= 0; --i) ids.Push(args_.ids[i]);
    return 1;
  }
  void SetTotal(int32_t n) override { total = n; }
  void ReleaseVms() override {}
  std::string FirstError() override { return first_; }
  int32_t OrderStageByLuaColumn(rg_Zemlok_WenJianSouSuo::IdList& ids, const std::string& column, bool ascending) override {
    if (column != "n") return 0;
    const rg_WenJianShuJuKu& db = *args_.database;
    std::stable_sort(ids.begin(), ids.end(), [&](int32_t x, int32_t y) {
      return ascending ? NameOf(db, x) < NameOf(db, y) : NameOf(db, x) > NameOf(db, y);
    });
    return 1;
  }
  int32_t total = -1;

 private:
  static thread_local FileId bound_;
  std::vector<const int32_t*>* seen_;
  LuaPrepareArgs args_;
  std::string script_, first_;
  bool active_ = false;
};
inline thread_local FileId FakeLua::bound_ = -1;

// An engine (threads not started) with a table built from paths.
class SearchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    zem::SetMessageBoxRecording(true);
    zem::TakeRecordedMessageBoxes();
    engine = new rg_WenJianSouSuoLei();
    auto& db = engine->database;
    engine->lock.WriteLock();
    for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"别名", L"文件属性", L"创建时间", L"访问时间"})
      db.AddField(f, L"");
    db.ResetFieldTable();
    engine->lock.WriteUnlock();
    services.sql = &sql;
    services.newLua = [this] { return std::make_unique<FakeLua>(&luaIds); };
  }
  void TearDown() override {
    results.clear();
    rg_WenJianSouSuoLei::Destroy(engine);
  }

  // Adds a path ("C:\a\b.txt"; a trailing "\" makes a folder) and its folders.
  FileId Add(const std::string& path, uint8_t fileType = 1) {
    auto& db = engine->database;
    engine->lock.WriteLock();
    std::string prefix;
    FileId parent = -1;
    size_t start = 0;
    for (;;) {
      const size_t k = path.find('\\', start);
      const std::string name = path.substr(start, k == std::string::npos ? std::string::npos : k - start);
      if (name.empty()) break;
      prefix += (prefix.empty() ? "" : "\\") + name;
      const bool folder = k != std::string::npos;
      auto it = ids.find(prefix);
      if (it == ids.end()) {
        const int32_t index = db.NameStore().FindOrAddName({name.c_str(), int32_t(name.size())});
        const FileId id = rg_Zemlok_ShuJuKu::AddRow(db, index, parent, 0, folder ? 255 : fileType, 1, 45000.0,
                                                    45000.0, 45000.0, folder ? 0x10 : 0x20, 0);
        it = ids.emplace(prefix, id).first;
      }
      parent = it->second;
      if (!folder) break;
      start = k + 1;
      if (start >= path.size()) break;
    }
    engine->lock.WriteUnlock();
    return parent;
  }
  // Indexes and the default order, as a scan leaves them.
  void Finish() {
    auto& db = engine->database;
    engine->lock.WriteLock();
    db.NameStore().Sorted().Rebuild(true);
    db.RebuildTreeIndexes();
    rg_Zemlok_ShuJuKu::BuildDefaultOrder(db);
    engine->lock.WriteUnlock();
  }
  FileId Id(const std::string& path) const {
    auto it = ids.find(path);
    return it == ids.end() ? -1 : it->second;
  }

  // A result in the database's default order.
  StageResult& NewResult() {
    results.push_back(std::make_unique<StageResult>());
    StageResult& r = *results.back();
    engine->lock.ReadLock();
    r.BindEngine(engine);
    r.SetSortField(engine->database.defaultOrderField, engine->database.defaultOrderAscending != 0);
    engine->lock.ReadUnlock();
    return r;
  }
  // Sorts the result by a sort field (ZemSortField) of its own: its own
  // order then holds every live id.
  void SortBy(StageResult& r, int32_t field, bool ascending) {
    engine->lock.ReadLock();
    r.SetSortField(field, ascending);
    engine->lock.ReadUnlock();
  }
  // Stores the query and runs it as the search thread does; the fingerprint.
  int32_t Run(StageResult& r, const zem::Text& keyword, int32_t type, const zem::Text& filter = zem::Text()) {
    const int32_t fp = r.input.SetQuery(keyword, type, filter.empty() ? nullptr : &filter);
    r.cancelContext.reset();
    EXPECT_EQ(engine->lock.ReadLock(), 1);
    if (keyword.empty()) executor().ShowAllFiles(*engine, r, fp);
    else executor().RunSearch(*engine, r, keyword, fp);
    engine->lock.ReadUnlock();
    return fp;
  }
  SearchExecutor& executor() {
    if (!executor_) executor_ = std::make_unique<SearchExecutor>(services);
    return *executor_;
  }
  std::vector<std::string> Paths(const std::vector<int32_t>& list) const {
    std::vector<std::string> out;
    for (int32_t id : list) {
      std::string p = "?";
      for (const auto& [path, i] : ids)
        if (i == id) p = path;
      out.push_back(p);
    }
    return out;
  }
  // Prepares a parameters object for a result's stored query.
  int32_t Prepare(rg_BingHangSouSuoCanShu& p, StageResult& r, const zem::Text& keyword, int32_t type,
                  rg_HaXiBiao7* error, int32_t target = 0, const zem::Text& filter = zem::Text()) {
    const int32_t fp = r.input.SetQuery(keyword, type, filter.empty() ? nullptr : &filter);
    p.services = &services;
    r.cancelContext.reset();  // as the search thread does before a run
    engine->lock.ReadLock();
    const int32_t ok = p.Prepare(engine, 2, keyword, fp, &r, &engine->database, error, type, 1, target);
    engine->lock.ReadUnlock();
    return ok;
  }

  rg_WenJianSouSuoLei* engine = nullptr;
  std::map<std::string, FileId> ids;
  FakeSql sql;
  std::vector<const int32_t*> luaIds;
  SearchServices services;
  std::vector<std::unique_ptr<StageResult>> results;
  std::unique_ptr<SearchExecutor> executor_;
};

}  // namespace searchtest
