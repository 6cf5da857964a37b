// The search executor's SqlPlanRunner on the real SQL engine (engine/sql):
// Compile walks the parse tree into an rg_SQLPGChaXunJiHua, the WHERE run is
// RunSqlFilterScan over the candidates with the search parameters as the
// run's host (cancel test, scope, type names, content rules, engine arena,
// the result's task group), and the finishing step is
// RunSqlPostProcessing. Aggregate plans run whole through RunSqlQuery in the
// finishing step, so they work as soon as the SQL engine runs them.
//
// Runs on the search thread under the engine's read lock. Damage that
// column readers met is shown once after the run (never from a worker).
#pragma once
#include "engine/search/query/search_params.h"

namespace rg_Zemlok_WenJianSouSuo {

// The process-wide runner (stateless; every run keeps its state in its plan).
rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::SqlPlanRunner& EngineSqlRunner();

}  // namespace rg_Zemlok_WenJianSouSuo
