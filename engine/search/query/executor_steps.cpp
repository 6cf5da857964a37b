// The executor's steps every run shares: the candidate list, the selected
// types, the name scan or id-list filter of a prepared search, and
// publishing. The runs (executor.cpp, multi_stage.cpp, program_runs.cpp)
// call these; nothing here calls a run.
#include <cstring>

#include "engine/database/orders/default_order.h"
#include "engine/database/orders/id_filter.h"
#include "engine/database/orders/row_scan.h"
#include "engine/foundation/threads/engine_arena.h"
#include "engine/search/query/executor.h"
#include "engine/search/query/row_matching.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

using rg_Zemlok_ShuJuKu::ParallelFilterIdListWith;
using rg_Zemlok_ShuJuKu::ParallelScanRows;

CandidateList ChooseCandidates(rg_WenJianSouSuoLei& engine, EngineResult& result) {
  CandidateList c;
  if (result.IsDatabaseDefaultOrder()) {
    const auto& order = rg_Zemlok_ShuJuKu::GetDefaultOrder(engine.database);
    c.paged = &order;
    c.ids = order.data();
    c.count = order.count();
  } else {
    const IdList& own = result.OwnOrder();
    c.list = &own;
    c.ids = own.data();
    c.count = own.count();
  }
  return c;
}

FileTypeSet CopyTypeSet(const EngineResult& result) {
  uint8_t bytes[32];
  result.selectedTypes.CopyValues(bytes);
  FileTypeSet set;
  std::memcpy(set.words, bytes, sizeof set.words);
  return set;
}

namespace {

// Runs the id-list filter over a candidate list (the Lua flag chooses the
// positions/bitmap strategies, as the database does).
int32_t FilterIds(rg_WenJianSouSuoLei& engine, EngineResult& result, int32_t workers, const CandidateList& input,
                  IdList& out, const rg_Zemlok_ShuJuKu::RowTest& test, int32_t luaFlag) {
  out.SetCount(0);
  if (input.count <= 0) return 0;
  const auto strategy = rg_Zemlok_ShuJuKu::ChooseIdFilterStrategy(luaFlag, input.count, engine.database.RowCount());
  return ParallelFilterIdListWith(strategy, engine.database, &zem::EngineArena(), &result.cancelContext, workers,
                                  input.ids, input.count, &out, test);
}

}  // namespace

void SearchExecutor::Publish(EngineResult& result, IdList& ids, int32_t fingerprint, SqlOutputList* output) {
  result.PublishResults(ids, fingerprint, output);
  result.input.completedFingerprint.store(fingerprint);
}

int32_t SearchExecutor::RunMatch(rg_WenJianSouSuoLei& engine, EngineResult& result, rg_BingHangSouSuoCanShu& params,
                                 const CandidateList& input, const FileTypeSet& types, IdList& out) {
  const bool lua = params.searchType == kSearchLuaFilter;
  if (lua || params.fullPath) return FilterIds(engine, result, workerCount, input, out, MakeRowTest(params, types), lua);
  out.SetCount(0);
  if (input.paged) return ParallelScanRows(engine.database, workerCount, *input.paged, &out, params, types);
  if (input.list) return ParallelScanRows(engine.database, workerCount, *input.list, &out, params, types);
  return 0;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
