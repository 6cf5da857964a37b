// The two searches that do not go through the row test alone: a Lua
// program, which returns its ids itself, and an SQL plan run over the
// candidate ids (WHERE, or grouping, then the finishing step).
#include "engine/database/orders/default_order.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/threads/engine_arena.h"
#include "engine/search/query/executor.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

void SearchExecutor::RunLuaExec(rg_WenJianSouSuoLei& engine, EngineResult& result, const zem::Text& program,
                                int32_t fingerprint) {
  ZEM_FUNCTION_TAG(L"{C7E2A594-8B1D-4F30-9A6E-5D3F0B8C1E27}");
  IdList ids;
  rg_HaXiBiao7 error;
  result.searchKind.store(kSearchLuaProgram);
  if (!engine.lock.ReadLock(0, L"E4A7C1D9-3F6B-4E28-8D05-9B2C6A1F7E30")) {
    Publish(result, ids, fingerprint, nullptr);
    return;
  }
  bool ok = false;
  std::string firstError;
  std::unique_ptr<LuaSearch> lua = services_.newLua ? services_.newLua() : nullptr;
  if (!lua) {
    firstError = zem::Utf16ToUtf8(kLuaNotBuilt);
  } else {
    // A program sees the default order whatever the result's own order.
    const auto& order = rg_Zemlok_ShuJuKu::GetDefaultOrder(engine.database);
    LuaPrepareArgs args;
    args.mode = 1;
    args.engine = &engine;
    args.database = &engine.database;
    args.script = program;
    args.workerCount = 1;
    args.result = &result;
    args.fingerprint = fingerprint;
    args.raise = 1;
    args.budgetMs = result.input.GetLuaBudget();
    args.cancel = &result.cancelContext;
    args.ids = order.data();
    args.idCount = order.count();
    ok = lua->Prepare(args, &error) && lua->RunExec(ids);
    if (!ok) firstError = lua->FirstError();
    lua->ReleaseVms();
  }
  result.queryOrdered.store(1);
  engine.lock.ReadUnlock();
  if (!ok) {
    if (error.Count() == 0) {
      error.SetText(kKeyErrorType, L"Lua执行错误");
      error.SetText(kKeyErrorMessage, zem::Utf8ToUtf16(firstError));
    }
    result.FireFailed(fingerprint, zem::Utf16ToUtf8(error.ToText()));
    result.input.completedFingerprint.store(fingerprint);
    return;
  }
  Publish(result, ids, fingerprint, nullptr);
}

void SearchExecutor::RunSqlPlan(rg_WenJianSouSuoLei& engine, EngineResult& result, IdList& ids,
                                SqlOutputList* output, rg_BingHangSouSuoCanShu& params,
                                const CandidateList& candidates) {
  ZEM_FUNCTION_TAG(L"{1A8F5D36-C29E-4B74-A0D1-6E3B9F2C8D57}");
  auto failWith = [&](const std::string& message) {
    engine.SetSqlError(message);
    engine.SetLastError(rg_Zemlok_WenJianSouSuo::kErrorSql);
    result.SetSqlErrorText(message);
    ids.SetCount(0);
    if (output && services_.sql) services_.sql->ClearOutputList(*output);
  };
  // 1. Compiled with an error but reached the runner.
  if (params.failedFlag || !params.sqlPlan || !services_.sql || !output) {
    failWith(params.sqlErrorText.empty() ? std::string("PG SQL不支持或编译失败") : params.sqlErrorText);
    return;
  }
  SqlPlanRunner& sql = *services_.sql;
  SqlPlan& plan = *params.sqlPlan;
  // 2. The execution context.
  SqlExecution run;
  run.database = &engine.database;
  run.arena = &zem::EngineArena();
  run.context = &result.cancelContext;
  run.params = &params;
  run.result = &result;
  sql.ClearOutputList(*output);
  ids.SetCount(0);
  std::string finishError;
  bool ran = false, finished = true;
  if (plan.aggregate) {
    // 3. Groups, then the finishing step.
    ran = sql.ExecuteGroupByPlan(plan, run, candidates.ids, candidates.count, *output) != 0;
    if (ran) finished = sql.RunSqlPlan(plan, run, ids, *output, &finishError) != 0;
  } else {
    // 4. WHERE in candidate order, then the finishing step when the plan needs it.
    ran = sql.ExecuteWherePlan(plan, run, candidates.ids, candidates.count, ids) != 0;
    // Cancelled (a newer query, the host): the partial ids, no finishing step, no error.
    if (params.IsCancelled()) return;
    if (ran && plan.needsFinish) finished = sql.RunSqlPlan(plan, run, ids, *output, &finishError) != 0;
  }
  // A run cancelled inside the finishing step or the grouping leaves what it has, without an error.
  if (params.IsCancelled()) return;
  if (!ran) return failWith(params.sqlRunError.empty() ? std::string("PG SQL向量执行失败") : params.sqlRunError);  // 6.
  if (!finished) return failWith(finishError);          // 5.
  // 7. Order and aggregate marks.
  if (!plan.orderColumns.empty()) result.SetSortColumns(plan.orderColumns, plan.orderAscending);
  result.aggregate.store(plan.aggregate ? 1 : 0);
  result.queryOrdered.store(!plan.orderColumns.empty() || plan.aggregate ? 1 : 0);
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
