// SqlPlanRunner on the SQL engine (see sql_adapter.h).
#include "engine/api/wiring/sql_adapter.h"

#include <string>

#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/threads/engine_arena.h"
#include "engine/search/engine.h"
#include "engine/search/query/params_sql_host.h"
#include "engine/search/sql_output_list.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/run/sql_run.h"
#include "engine/sql/run/sql_snippets.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuo {

namespace {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_Zemlok_SQL::rg_SQLPGChaXunJiHua;
using rg_Zemlok_SQL::rg_SQLXiangLiangZhiHangJiHua;
using rg_Zemlok_SQL::rg_SQLXiangLiangZhiHangShangXiaWen;
using rg_Zemlok_SQL::SqlContentBudget;
using rg_Zemlok_SQL::SqlReadDamage;
using rg_Zemlok_SQL::SqlRunHost;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::rg_BingHangSouSuoCanShu;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::SqlExecution;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::SqlPlan;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::SqlPlanRunner;

// The search parameters as the SQL run's host, with the engine's arena, the
// result's task group and the result's progressive output and snippets.
class ParamsRunHost final : public rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::ParamsSqlHost {
 public:
  void* TaskArena() const override { return &zem::EngineArena(); }
  void* ResultTaskGroup() const override { return params ? params->ResultContext() : nullptr; }

  // A top-level SQL search and the last stage of a staged one hand their
  // content-scan hits to the result as they come.
  bool ProgressiveOutput() const override { return params && params->result && params->finalStage != 0; }
  int AppendFound(const int32_t* ids, int32_t count, int32_t rowsDone, int32_t rowsTotal) const override {
    if (!params || !params->result) return 0;
    return params->result->AppendFound(ids, count, params->fingerprint, rowsDone, rowsTotal);
  }
  bool WantsSnippets() const override { return params && params->result && params->result->HasSnippetHandler(); }
  int32_t SnippetLimit() const override { return params && params->result ? params->result->SnippetLimitBytes() : 1024; }
  bool SnippetSearchCurrent() const override {
    EngineResult* r = params ? params->result : nullptr;
    return r && r->effective.load() != 0 && r->input.fingerprint.load() == params->fingerprint;
  }
  void ReportSnippet(int32_t fileId, std::string_view utf8, int32_t keywordOffset, int32_t keywordLength,
                     int32_t line) const override {
    if (params && params->result)
      params->result->FireSnippet(params->fingerprint, fileId, utf8, keywordOffset, keywordLength, line);
  }
};

// A compiled query and the state of its run (scan, then finishing).
class EngineSqlPlan final : public SqlPlan {
 public:
  rg_SQLPGChaXunJiHua plan;
  ParamsRunHost host;
  SqlContentBudget budget;
  rg_SQLXiangLiangZhiHangShangXiaWen context;
  // Aggregates: the candidates the finishing step runs the whole query over.
  const int32_t* candidates = nullptr;
  int32_t candidateCount = 0;

  void Bind(SqlExecution& run) {
    host.params = run.params;
    host.damage.Clear();
    context = rg_SQLXiangLiangZhiHangShangXiaWen();
    context.database = run.database;
    context.searchParams = &host;
    context.taskArena = run.arena;
    context.taskGroup = run.context;
    context.batchSize = 2048;
    context.contentBudget = &budget;
  }
};

// Damage the readers noted: a regex over its limit fails the run with its
// message; anything else is shown once, here on the search thread.
bool CheckDamage(EngineSqlPlan& p, std::string* message) {
  const uint32_t kinds = p.host.damage.Kinds();
  if (kinds == 0) return true;
  const std::wstring text = rg_Zemlok_SQL::SqlReadDamageMessage(p.host.damage);
  p.host.damage.Clear();
  if (kinds & rg_Zemlok_SQL::kRegexLimitReached) {
    if (message) *message = std::string(rg_Zemlok_SQL::kSqlRunFailed) + ": " + zem::Utf16ToUtf8(text);
    return false;
  }
  zem::ShowMessageBox(text, 0x30 /* MB_ICONWARNING */, L"警告");
  return true;
}

class SqlEngineRunner final : public SqlPlanRunner {
 public:
  int32_t Compile(rg_HaXiBiao7& tree, const rg_BingHangSouSuoCanShu& params, std::unique_ptr<SqlPlan>* out,
                  std::string* errorText, int32_t* errorPosition) override {
    ZEM_FUNCTION_TAG(L"{B3E07A51-6C2D-4F98-8A14-D5C9E2F37B60}");
    auto p = std::make_unique<EngineSqlPlan>();
    const int ok = p->plan.Compile(tree, 0, 0, params.sqlContentColumns != 0);
    if (!ok) {
      if (errorText) *errorText = p->plan.errorText;
      if (errorPosition) *errorPosition = p->plan.errorPosition;
      return 0;
    }
    p->compiled = p->plan.compileOk != 0;
    p->inError = p->plan.hasError != 0;
    p->aggregate = p->plan.isAggregate != 0;
    p->needsFinish = p->aggregate || p->plan.needsPostProcessing != 0;
    for (size_t i = 0; i < p->plan.sortColumns.size(); ++i) {
      const int32_t column = p->plan.sortColumns[i];
      std::string name = rg_Zemlok_SQL::SqlColumnNameById(column);
      if (name.empty() && i < p->plan.sortAggregates.size()) {
        const int32_t a = p->plan.sortAggregates[i];
        if (a >= 0 && size_t(a) < p->plan.aggregateNames.size()) name = p->plan.aggregateNames[size_t(a)];
      }
      p->orderColumns.push_back(name);
      const bool descending = i < p->plan.sortDescending.size() && p->plan.sortDescending[i] != 0;
      p->orderAscending.push_back(descending ? 0 : 1);
    }
    *out = std::move(p);
    return 1;
  }

  int32_t ExecuteWherePlan(SqlPlan& base, SqlExecution& run, const int32_t* candidates, int32_t count,
                           IdList& ids) override {
    ZEM_FUNCTION_TAG(L"{5D1A8C36-E47B-4A02-9F63-B8C0D2E9174A}");
    auto& p = static_cast<EngineSqlPlan&>(base);
    p.Bind(run);
    rg_SQLXiangLiangZhiHangJiHua vector;
    vector.planCompiled = 1;
    vector.enabled = 1;
    vector.runnable = 1;
    const bool scanned = rg_Zemlok_SQL::RunSqlFilterScan(vector, &p.host, p.context, p.plan,
                                                         rg_Zemlok_SQL::SqlIdView(candidates, count), ids);
    // A cancelled run is no failure: the ids found so far stand, and the
    // caller publishes them (the result takes them while its query is current).
    if (p.host.IsCancelled()) return 1;
    std::string message;
    if (!scanned || !CheckDamage(p, &message)) {
      if (run.params && !message.empty()) run.params->sqlRunError = message;
      ids.SetCount(0);
      return 0;
    }
    return 1;
  }

  int32_t ExecuteGroupByPlan(SqlPlan& base, SqlExecution& run, const int32_t* candidates, int32_t count,
                             SqlOutputList&) override {
    auto& p = static_cast<EngineSqlPlan&>(base);
    p.Bind(run);
    p.candidates = candidates;
    p.candidateCount = count;
    return 1;
  }

  int32_t RunSqlPlan(SqlPlan& base, SqlExecution& run, IdList& ids, SqlOutputList& output,
                     std::string* errorText) override {
    ZEM_FUNCTION_TAG(L"{E81F4B27-03C6-4D5A-B9E2-7A6D1C8F3045}");
    auto& p = static_cast<EngineSqlPlan&>(base);
    std::string message;
    bool ok = false;
    if (p.aggregate) {
      p.Bind(run);
      ok = rg_Zemlok_SQL::RunSqlQuery(&p.host, *run.database, p.plan,
                                      rg_Zemlok_SQL::SqlIdView(p.candidates, p.candidateCount), ids, output.cells,
                                      &message);
    } else {
      ok = rg_Zemlok_SQL::RunSqlPostProcessing(p.context, p.plan, output.cells.groups, ids, output.cells, &message);
      if (ok && p.host.IsCancelled()) {
        ok = false;
        message = rg_Zemlok_SQL::kSqlCancelled;
      }
    }
    if (ok && !CheckDamage(p, &message)) ok = false;
    if (!ok) {
      ids.SetCount(0);
      output.cells.Clear();
      if (errorText) *errorText = message.empty() ? std::string(rg_Zemlok_SQL::kSqlRunFailed) : message;
      return 0;
    }
    return 1;
  }

  SqlOutputList* NewOutputList() override { return new SqlOutputList(); }
  void ClearOutputList(SqlOutputList& output) override { output.cells.Clear(); }
  void FreeOutputList(SqlOutputList* output) override { delete output; }
  void RecordContentSnippet(rg_BingHangSouSuoCanShu& params, FileId id, const uint8_t* content, int64_t length,
                            int64_t start, int64_t end) override {
    if (!params.result || !content || length <= 0) return;
    ParamsRunHost host;
    host.params = &params;
    if (!host.WantsSnippets()) return;
    rg_Zemlok_SQL::EmitSqlContentSnippet(&host, id, std::string_view(reinterpret_cast<const char*>(content),
                                                                   size_t(length)),
                                         start, end, nullptr, 0, false);
  }
};

}  // namespace

SqlPlanRunner& EngineSqlRunner() {
  static SqlEngineRunner runner;
  return runner;
}

}  // namespace rg_Zemlok_WenJianSouSuo
