// Multi-stage search: each stage an ordinary search over the ids the stage
// before it left; the two id arrays are swapped between stages, never copied.
#include "engine/foundation/crash/function_stack.h"
#include "engine/search/query/executor.h"
#include "engine/search/query/row_matching.h"
#include "engine/search/query/stage_list.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

// Takes a query that holds a list of searches and runs them in turn under one engine read lock,
// the ids left in output by one stage becoming the candidates of the next. Parameters are prepared
// afresh per stage, while the match-limit count, the order mark and the SQL output list are
// carried along by hand. A run ends either in done, which publishes whatever output holds, or in
// fail, which fires the collected error; both are called without the lock held.
void SearchExecutor::RunMultiStageSearch(rg_WenJianSouSuoLei& engine, EngineResult& result, const zem::Text& query,
                                         int32_t fingerprint) {
  ZEM_FUNCTION_TAG(L"{B5C1E873-2D4F-4A69-9E30-7A8F1C6D2E45}");
  std::vector<rg_DuoChongSouSuoJieDuan> stages;
  rg_HaXiBiao7 error;
  auto fail = [&] {
    result.FireFailed(fingerprint, zem::Utf16ToUtf8(error.ToText()));
    result.input.completedFingerprint.store(fingerprint);
  };
  // 1. The stage list.
  const int32_t n = ParseStageList(query, stages, &error);
  if (n <= 0) return fail();
  // 2-4.
  result.searchKind.store(kSearchStages);
  IdList output, input;
  SqlOutputList* sqlOutput = services_.sql ? services_.sql->NewOutputList() : nullptr;
  auto done = [&](IdList& ids) {
    Publish(result, ids, fingerprint, sqlOutput);
    if (sqlOutput) services_.sql->FreeOutputList(sqlOutput);
  };
  if (!engine.lock.ReadLock(0, L"8D2F6B40-1E9C-4A73-B5D8-3C7A0E2F9B61")) return done(output);
  const FileTypeSet types = CopyTypeSet(result);
  bool lastWasSql = false;
  bool reachedLast = false;
  int32_t limitHits = 0;  // one match-limit budget for every stage
  for (int32_t i = 0; i < n; ++i) {
    const rg_DuoChongSouSuoJieDuan& stage = stages[size_t(i)];
    const bool last = i == n - 1;
    // 1-2. Fresh parameters per stage.
    rg_BingHangSouSuoCanShu params;
    params.services = &services_;
    // Read before the stage runs, because RunSqlPlan overwrites the mark: after an ORDER BY stage
    // has set 1, a plain WHERE stage stores 0, and the saved value puts the 1 back further down.
    const int32_t orderedBefore = result.queryOrdered.load();
    if (!params.Prepare(&engine, workerCount, stage.keyword, fingerprint, &result, &engine.database, &error,
                        stage.mode, 1, stage.matchTarget)) {
      if (params.sqlFlag && params.failedFlag) {
        result.SetSqlErrorText(params.sqlErrorText);
        result.SetSqlErrorSpan(params.errorPosition, params.errorLength);
      }
      // fail releases nothing itself, so an exit from inside the loop must first give back the
      // lock and free the SQL output list.
      engine.lock.ReadUnlock();
      if (sqlOutput) services_.sql->FreeOutputList(sqlOutput);
      return fail();
    }
    // 3. Aggregates only as the last stage.
    if (!last && params.sqlFlag && params.sqlPlan && params.sqlPlan->aggregate) {
      SetStageError(&error, L"聚合SQL(含GROUP BY)只能作为最后一个搜索阶段", i + 1);
      engine.lock.ReadUnlock();
      if (sqlOutput) services_.sql->FreeOutputList(sqlOutput);
      return fail();
    }
    // 4. The stage input.
    CandidateList in;
    if (i == 0) {
      in = ChooseCandidates(engine, result);
    } else {
      // After the swap output holds the older array, so its count is reset; in.ids points into
      // input, which must stay untouched while the stage runs.
      input.swap(output);
      output.SetCount(0);
      in.list = &input;
      in.ids = input.data();
      in.count = input.count();
    }
    // 5.
    if (last) params.finalStage = 1;
    // 6. Run the stage.
    if (stage.mode == kSearchLuaFilter) {
      if (params.lua) params.lua->SetTotal(in.count);
      RunMatch(engine, result, params, in, types, output);
    } else if (params.sqlFlag) {
      RunSqlPlan(engine, result, output, sqlOutput, params, in);
      if (!params.failedFlag && params.sqlPlan &&
          (!params.sqlPlan->orderColumns.empty() || params.sqlPlan->aggregate))
        result.queryOrdered.store(1);
    } else {
      // Fresh params start their own count, so the running total is handed in and read back: 3
      // hits in stage 1 make the first hit of stage 2 the fourth.
      params.matchLimitHits.store(limitHits);
      RunMatch(engine, result, params, in, types, output);
      limitHits = params.matchLimitHits.load();
      if (params.limitBudgetSpent.load() && result.input.fingerprint.load() == fingerprint) {
        SetStageError(&error, kRegexBudgetSpent, i + 1);
        engine.lock.ReadUnlock();
        if (sqlOutput) services_.sql->FreeOutputList(sqlOutput);
        return fail();
      }
    }
    if (stage.mode == kSearchLuaFilter && !stage.sortField.empty() && params.lua &&
        params.lua->OrderStageByLuaColumn(output, stage.sortField, stage.ascending != 0))
      result.queryOrdered.store(1);
    params.ReportWorkerFaults();
    // 7. A later stage keeps an earlier stage's own order.
    if (orderedBefore) result.queryOrdered.store(1);
    // 8-9.
    if (last) {
      lastWasSql = params.sqlFlag != 0;
      reachedLast = true;
      break;
    }
    // Empties what an intermediate SQL stage wrote, so that it is not published with the final
    // ids; the last stage has already left the loop and keeps its list.
    if (sqlOutput) services_.sql->ClearOutputList(*sqlOutput);
    if (output.count() == 0) break;
    if (result.cancelContext.is_group_execution_cancelled() || result.effective.load() == 0) break;
  }
  engine.lock.ReadUnlock();
  if (!(reachedLast && lastWasSql)) result.ApplyBoosts(output);
  done(output);
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
