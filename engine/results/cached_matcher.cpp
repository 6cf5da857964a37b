// One-file tests of a live result's query (see cached_matcher.h).
#include "engine/results/cached_matcher.h"

#include <atomic>
#include <mutex>
#include <string>

#include "engine/foundation/crash/function_stack.h"
#include "engine/search/engine.h"
#include "engine/search/query/params_sql_host.h"
#include "engine/search/query/row_matching.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/front/sql_plan.h"
#include "engine/sql/run/sql_run_host.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/time/timers.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kSearchRegex;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kSearchSql;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kSearchWildcard;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::LuaPrepareArgs;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::rg_SouSuoShaiXuanTiaoJian;

namespace {

std::mutex& ServicesMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}
SearchServices& Services() {
  static SearchServices* s = new SearchServices();  // never freed: results may outlive static destruction
  return *s;
}

// The Lua host's time-out message (its first error text when the budget ran out).
constexpr char kLuaTimeoutText[] = "Lua脚本执行超时";
std::atomic<int64_t> luaTimeouts{0};

}  // namespace

void SetResyncServices(const SearchServices& services) {
  std::lock_guard<std::mutex> g(ServicesMutex());
  Services() = services;
}

const SearchServices& ResyncServices() { return Services(); }

int64_t ResyncLuaBudgetMs(int32_t resultBudgetMs) {
  return resultBudgetMs >= 1 && resultBudgetMs <= 100 ? resultBudgetMs : 100;
}

int64_t LuaResyncTimeouts() { return luaTimeouts.load(); }

// ---- The SQL row test ----

// The SQL run's host for a one-row test: never cancelled (a row test is
// one evaluation), otherwise the prepared parameters' host.
class ResyncSqlHost final : public rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::ParamsSqlHost {
 public:
  int IsCancelled() const override { return 0; }
};

struct PreparedMatcher::SqlRow {
  rg_Zemlok_SQL::rg_SQLPGChaXunJiHua plan;
  ResyncSqlHost host;
  int32_t root = -1;
  bool testable = false;
};

PreparedMatcher::PreparedMatcher() = default;
PreparedMatcher::~PreparedMatcher() = default;

int32_t PreparedMatcher::Prepare(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, EngineResult& result,
                                 rg_WenJianShuJuKu& db, const zem::Text& keyword, int32_t type, int32_t fingerprint,
                                 int32_t matchTarget) {
  ZEM_FUNCTION_TAG(L"{4B7E2D91-0C3A-4F68-9E15-A8D6C2F03B7E}");
  if (type != kSearchWildcard && type != kSearchRegex && type != kSearchSql) return 0;
  params.services = &ResyncServices();
  rg_TolvarMoKuai_json::rg_HaXiBiao7 error;
  if (!params.Prepare(engine, 1, keyword, fingerprint, &result, &db, &error, type, 0, matchTarget)) return 0;
  if (!params.sqlFlag) return 1;
  // The plan the search runs is the SQL runner's; the row test compiles the
  // same parse tree into a plan of its own.
  auto sql = std::make_unique<SqlRow>();
  sql->host.params = &params;
  if (!params.sqlPlan || !sql->plan.Compile(params.parseTree)) return 0;
  const auto& p = sql->plan;
  sql->testable = p.hasWhere && !p.isAggregate && !p.distinct && p.limit < 0 && p.offset < 1 && !p.whereNodes.empty();
  sql->root = p.whereNodes.empty() ? -1 : p.whereNodes.count() - 1;
  sql_ = std::move(sql);
  return 1;
}

bool PreparedMatcher::IsSql() const { return params.sqlFlag != 0; }

bool PreparedMatcher::SqlTestable() const { return sql_ && sql_->testable; }

void PreparedMatcher::Refresh(EngineResult& result, rg_WenJianShuJuKu& db) {
  params.filter = rg_SouSuoShaiXuanTiaoJian::SetFromJson(result.input, db);
  params.scopeFlag = params.filter.HasScope() ? 1 : 0;
  params.aliasFlag = db.AliasFlag();
  params.aliasLimit = db.RowCount();
}

int32_t PreparedMatcher::Test(const rg_WenJianShuJuKu& db, const FileTypeSet& types, zem::FileId id) {
  const uint8_t* row = db.IsIdValid(id) ? db.GetRow(id) : nullptr;
  if (!row) return kRowNoMatch;
  if (params.sqlFlag) {
    if (!SqlTestable()) return kRowUntestable;
    if (params.scopeFlag && !params.IsInScope(db, id)) return kRowNoMatch;
    sql_->host.damage.Clear();
    const bool match = rg_Zemlok_SQL::EvaluateSqlNode(db, id, sql_->plan.whereNodes, sql_->root, 0, &sql_->host);
    return match ? kRowMatch : kRowNoMatch;
  }
  // Position 1: a one-file test is no scan, so no cancellation or progress
  // checkpoint (a query submitted since must not hide the match).
  const int32_t r = rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::MatchFileRow(
      db, reinterpret_cast<intptr_t>(&params), reinterpret_cast<intptr_t>(params.engine),
      reinterpret_cast<intptr_t>(&types), 0, 1, id, row, 0);
  return r == 1 ? kRowMatch : kRowNoMatch;
}

// ---- The cached matcher ----

void CachedMatcher::Update(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, EngineResult& result,
                           rg_WenJianShuJuKu& db, const zem::Text& keyword, int32_t type, int32_t fingerprint,
                           bool keepFailed) {
  if (fingerprint_ == fingerprint && fingerprint != 0) return;
  matcher_.reset();
  auto m = std::make_unique<PreparedMatcher>();
  const int32_t ok = m->Prepare(engine, result, db, keyword, type, fingerprint, 0);
  if (ok || keepFailed) matcher_ = std::move(m);
  fingerprint_ = fingerprint;
}

// ---- The Lua re-test ----

int32_t TestLuaScript(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, rg_WenJianShuJuKu& db,
                      EngineResult* result, const zem::Text& script, int32_t fingerprint, int64_t budgetMs,
                      zem::FileId id) {
  ZEM_FUNCTION_TAG(L"{E1A95C37-6D2B-4F80-B4C9-3F7D0A8E2C61}");
  const uint8_t* row = db.IsIdValid(id) ? db.GetRow(id) : nullptr;
  if (!row) return kRowNoMatch;
  const SearchServices& services = ResyncServices();
  if (!services.newLua) return kRowNoMatch;
  std::unique_ptr<rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::LuaSearch> lua = services.newLua();
  if (!lua) return kRowNoMatch;
  LuaPrepareArgs args;
  args.engine = engine;
  args.database = &db;
  args.script = script;
  args.workerCount = 1;
  args.result = result && result->effective.load() ? result : nullptr;
  args.fingerprint = fingerprint;
  args.raise = 0;
  args.budgetMs = budgetMs;
  rg_TolvarMoKuai_json::rg_HaXiBiao7 error;
  int32_t answer = kRowNoMatch;
  if (lua->Prepare(args, &error) && lua->Active()) {
    lua->BindFile(0, id, row, 0);
    answer = lua->CallFilter(0) ? kRowMatch : kRowNoMatch;
  }
  // The budget can run out in the script's top level (at preparation) or in the call.
  if (answer == kRowNoMatch && (lua->FirstError().find(kLuaTimeoutText) != std::string::npos ||
                                zem::Utf16ToUtf8(error.ToText()).find(kLuaTimeoutText) != std::string::npos)) {
    luaTimeouts.fetch_add(1);
    answer = kRowUntestable;
  }
  lua->ReleaseVms();
  return answer;
}

}  // namespace rg_Zemlok_SouSuoJieGuo1
