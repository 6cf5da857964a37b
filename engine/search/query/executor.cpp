// The search executor: one query of one result, from event 1 to event 4,
// and the content pass. It hands stage lists to multi_stage.cpp and programs
// to program_runs.cpp; the shared steps are in executor_steps.cpp.
#include "engine/search/query/executor.h"

// Carries one query from event 1 to its end: published ids, or event 12 when it is refused or
// spends its match budget. RunSearch hands stage lists and Lua programs away before Prepare; other
// queries share one params object through matching and content filtering. The content pass works
// in batches, each tested in parallel but collected by index, so the order of the ids survives. A
// newer query shows as a fingerprint differing from result.input.fingerprint. The code unit width
// must be defined before pcre2.h, which picks its function names by it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <atomic>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>

#include "engine/database/orders/row_scan.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/threads/engine_arena.h"
#include "engine/foundation/threads/processor_count.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

// Eight logical processors give 7 workers; a single one gives max(1, 0) = 1.
int32_t SearchWorkerCount() { return std::max(1, zem::LogicalProcessorCount() - 1); }

SearchExecutor::SearchExecutor(SearchServices services)
    : workerCount(SearchWorkerCount()), services_(std::move(services)) {}

void SearchExecutor::RunSearch(rg_WenJianSouSuoLei& engine, EngineResult& result, const zem::Text& keyword,
                               int32_t fingerprint) {
  ZEM_FUNCTION_TAG(L"{9A3D6F12-5C8B-4E07-B1A4-2F7E0D9C6B38}");
  IdList found;
  // 1. Event 1; the host may skip the search.
  if (result.FireBeforeSearch(fingerprint) == 1) {
    // found is still empty, so a skipped search publishes an empty list.
    Publish(result, found, fingerprint, nullptr);
    return;
  }
  // 2. A fresh run starts without the homophone fallback.
  result.settings.homophoneRetry.store(0);
  // 3. Stage lists and programs run on their own.
  const int32_t type = result.input.searchType.load();
  if (type == kSearchStages || type == kSearchLuaProgram) {
    engine.ReleaseSearchWorkers();
    if (type == kSearchStages) return RunMultiStageSearch(engine, result, keyword, fingerprint);
    return RunLuaExec(engine, result, keyword, fingerprint);
  }
  // 4-5. Prepare.
  rg_BingHangSouSuoCanShu params;
  params.services = &services_;
  rg_HaXiBiao7 error;
  if (!params.Prepare(&engine, workerCount, keyword, fingerprint, &result, &engine.database, &error, kSearchStages,
                      1, 0)) {
    // 6. Refused: event 12, nothing published.
    if (params.sqlFlag && params.failedFlag) {
      // Stored before event 12 fires, so a handler can already read the error text and its
      // position.
      result.SetSqlErrorText(params.sqlErrorText);
      result.SetSqlErrorSpan(params.errorPosition, params.errorLength);
    }
    result.FireFailed(fingerprint, zem::Utf16ToUtf8(error.ToText()));
    // This path bypasses Publish, so the fingerprint is marked completed here, after the event.
    result.input.completedFingerprint.store(fingerprint);
    return;
  }
  // 7. The read lock again (re-entrant).
  if (!engine.lock.ReadLock(0, L"2C8E4A61-7B3F-4D95-A0E2-6F1B9D3C5A74")) {
    // The lock was not obtained, so this exit must not call ReadUnlock; every later exit must.
    Publish(result, found, fingerprint, nullptr);
    return;
  }
  // 8-9. Candidates and types.
  const CandidateList candidates = ChooseCandidates(engine, result);
  const FileTypeSet types = CopyTypeSet(result);
  SqlOutputList* sqlOutput = nullptr;
  // The workers held since the submission take the first parallel work.
  engine.ReleaseSearchWorkers();
  // Lua filters get neither the homophone retry nor the content pass; both belong to the last
  // branch.
  if (params.searchType == kSearchLuaFilter) {
    result.searchKind.store(-3);
    result.queryOrdered.store(0);
    if (params.lua) params.lua->SetTotal(candidates.count);
    RunMatch(engine, result, params, candidates, types, found);
    result.ApplyBoosts(found);
  } else if (params.sqlFlag) {
    result.searchKind.store(2);
    params.finalStage = 1;
    // Without an SQL service sqlOutput stays null, and the plan and Publish both receive null.
    if (services_.sql) sqlOutput = services_.sql->NewOutputList();
    RunSqlPlan(engine, result, found, sqlOutput, params, candidates);
  } else {
    result.searchKind.store(params.searchType == kSearchRegex ? 1 : 0);
    int32_t n = RunMatch(engine, result, params, candidates, types, found);
    // Only a first pass with no match at all is repeated. The flag in params changes the second
    // pass, while homophoneRetry records on the result that the fallback was used.
    if (n == 0 && params.ShouldRetryWithHomophones()) {
      params.homophoneFlag = 1;
      result.settings.homophoneRetry.store(1);
      n = RunMatch(engine, result, params, candidates, types, found);
    }
    // A pattern that spent the search's match-limit budget ends the run with
    // its error object (a run a newer query overtook publishes as usual).
    if (params.limitBudgetSpent.load() && result.input.fingerprint.load() == fingerprint) {
      // This early return has to release the lock from step 7 itself, and does so before the event
      // handler runs.
      engine.lock.ReadUnlock();
      rg_HaXiBiao7 spent;
      params.LimitBudgetError(&spent);
      result.FireFailed(fingerprint, zem::Utf16ToUtf8(spent.ToText()));
      result.input.completedFingerprint.store(fingerprint);
      return;
    }
    result.ApplyBoosts(found);
    // Runs after the boosts because it only removes ids and never reorders the rest.
    if (params.contentFlag && found.count() > 0) FilterByContent(engine, result, found, params, fingerprint);
  }
  params.ReportWorkerFaults();
  // 11. Release the lock taken in 7.
  engine.lock.ReadUnlock();
  // 12. Publish (event 4).
  Publish(result, found, fingerprint, sqlOutput);
  // Freed only after Publish has used it. A non-null list implies that services_.sql is set.
  if (sqlOutput) services_.sql->FreeOutputList(sqlOutput);
}

void SearchExecutor::ShowAllFiles(rg_WenJianSouSuoLei& engine, EngineResult& result, int32_t fingerprint) {
  ZEM_FUNCTION_TAG(L"{4E1B8C27-9D3A-4F56-8B02-C7E5A1D3F960}");
  // FireBeforeSearch stands first in the condition, so event 1 is raised even when
  // showAllWhenEmpty is 0.
  const bool skip = result.FireBeforeSearch(fingerprint) == 1 || result.settings.showAllWhenEmpty.load() == 0;
  if (!skip) engine.ReleaseSearchWorkers();
  engine.PublishAllFiles(result, fingerprint, skip, workerCount);
}

// ---- Content pass ----

void SearchExecutor::FilterByContent(rg_WenJianSouSuoLei& engine, EngineResult& result, IdList& ids,
                                     rg_BingHangSouSuoCanShu& params, int32_t fingerprint) {
  ZEM_FUNCTION_TAG(L"{6F2A9E14-3B7C-4D81-A5E6-0C9D2B4F7A13}");
  const int32_t n = ids.count();
  IdList kept;
  std::vector<int32_t> batch, confirmed;
  // One parallelism cap for the whole pass, not one per batch.
  tbb::global_control cap(tbb::global_control::max_allowed_parallelism, size_t(std::max(1, workerCount)));
  // With 600 ids the batches are [0, 256), [256, 512) and [512, 600), and AppendFound gets 256,
  // 512 and 600 as progress out of 600.
  for (int32_t from = 0; from < n; from += kContentBatch) {
    const int32_t to = std::min(n, from + kContentBatch);
    // A stopped batch is dropped whole, even if some of its files had matched; earlier batches
    // stay in kept.
    if (!FilterContentBatch(engine, params, ids, from, to, batch)) break;
    confirmed.clear();
    for (int32_t id : batch)
      if (id != -1) confirmed.push_back(id);
    kept.Append(confirmed.data(), int32_t(confirmed.size()));
    if (!result.AppendFound(confirmed.data(), int32_t(confirmed.size()), fingerprint, to, n)) break;
  }
  ids.swap(kept);
}

int32_t SearchExecutor::FilterContentBatch(rg_WenJianSouSuoLei& engine, rg_BingHangSouSuoCanShu& params,
                                           const IdList& ids, int32_t from, int32_t to,
                                           std::vector<int32_t>& batch) {
  // Slots start at -1, so a file that is unreadable, empty or without a match needs no write.
  batch.assign(size_t(std::max(0, to - from)), -1);
  std::atomic<int32_t> stop{0};
  EngineResult* result = params.result;
  auto body = [&](int32_t i) {
    // Relaxed order is enough: the flag guards no other data, and a late read costs one more check
    // of the conditions below.
    if (stop.load(std::memory_order_relaxed)) return;
    // Checked before each file, since reading content is the slow part and a superseded query
    // should end quickly.
    if (!result || result->effective.load() == 0 || result->cancelContext.is_group_execution_cancelled() ||
        params.fingerprint != result->input.fingerprint.load()) {
      stop.store(1);
      return;
    }
    const FileId id = ids[i];
    auto content = rg_Zemlok_ShuJuKu::ReadFileContent(engine.database, engine.database.contentRules, id, nullptr, 0,
                                                      contentFiles);
    if (content.data && content.length > 0) {
      // pcre2_match writes its offsets into the match data, so each worker slot needs its own
      // block.
      const int32_t slot = rg_Zemlok_ShuJuKu::CurrentWorkerSlot();
      pcre2_match_data* md = params.MatchDataFor(slot);
      // Default match limits here: file content is long; the pattern is a literal.
      const int rc = pcre2_match(params.contentCode.get(), content.data, size_t(content.length), 0, 0, md, nullptr);
      // Negative codes cover both no match and matching errors; either way the file is left out.
      if (rc >= 0) {
        // Each index belongs to one task, so no lock is needed. With from = 256, the id at i = 300
        // goes to slot 44.
        batch[size_t(i - from)] = id;
        const size_t* ov = pcre2_get_ovector_pointer(md);
        // An empty match still keeps the file but has no text to record as a snippet.
        if (services_.sql && ov[0] < ov[1])
          services_.sql->RecordContentSnippet(params, id, content.data, content.length, int64_t(ov[0]),
                                              int64_t(ov[1]));
      }
    }
    // Must follow the snippet call, which reads from content.data.
    rg_Zemlok_ShuJuKu::FreeFileContent(content);
  };
  zem::EngineArena().execute([&] {
    // Grain size 1 lets single files be spread over the workers, as their reading times can differ
    // widely.
    tbb::parallel_for(tbb::blocked_range<int32_t>(from, to, 1), [&](const tbb::blocked_range<int32_t>& r) {
      for (int32_t i = r.begin(); i != r.end(); ++i) body(i);
    });
  });
  return stop.load() ? 0 : 1;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
