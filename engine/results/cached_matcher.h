// One-file tests of a live result's query, run by its maintenance on the
// sync thread (engine write lock and result-list lock held): a prepared
// matcher (the search parameters of one query, or of one stage of a staged
// query), the cached matcher of a wildcard, regex or SQL result (prepared
// once per current fingerprint), and the Lua filter re-test.
//
// An SQL matcher keeps a compiled plan of its own for the row test and
// answers only when that plan can decide one row alone (a WHERE clause; no
// aggregate, DISTINCT, LIMIT or OFFSET). A Lua re-test runs under a short
// budget: the sync thread must never wait on a script that loops.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/search/query/search_params.h"

namespace rg_Zemlok_SQL {
class rg_SQLPGChaXunJiHua;
}

namespace rg_Zemlok_SouSuoJieGuo1 {

using rg_Zemlok_ShuJuKu::FileTypeSet;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using rg_Zemlok_WenJianSouSuo::EngineResult;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::rg_BingHangSouSuoCanShu;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::SearchServices;

// Answers of a one-file test.
enum RowTestAnswer : int32_t {
  kRowUntestable = -1,  // the query cannot decide one file alone (or ran out of time)
  kRowNoMatch = 0,
  kRowMatch = 1,
};

// The services matchers are prepared with (the SQL compiler, the Lua host).
// The engine's composition sets them; without them SQL and Lua queries are
// never re-tested.
void SetResyncServices(const SearchServices& services);
const SearchServices& ResyncServices();

// Budget of a Lua re-test: the result's own ("Lua时间预算毫秒") when it is
// 1 to 100 ms, otherwise 100 ms.
int64_t ResyncLuaBudgetMs(int32_t resultBudgetMs);

// The search parameters of one query prepared for one-file tests.
class PreparedMatcher {
 public:
  PreparedMatcher();
  ~PreparedMatcher();
  PreparedMatcher(const PreparedMatcher&) = delete;
  PreparedMatcher& operator=(const PreparedMatcher&) = delete;

  // 1 when prepared. type: 0, 1 or 2 (other types are not prepared here).
  int32_t Prepare(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, EngineResult& result,
                  rg_WenJianShuJuKu& db, const zem::Text& keyword, int32_t type, int32_t fingerprint,
                  int32_t matchTarget);
  bool IsSql() const;
  // An SQL matcher whose plan decides one row alone.
  bool SqlTestable() const;
  // Scope and alias state again from the result's filter JSON and the database.
  void Refresh(EngineResult& result, rg_WenJianShuJuKu& db);
  // The row test of a live row: wildcard and regex through MatchFileRow with
  // types; SQL through the plan's WHERE expression (kRowUntestable when the
  // plan cannot decide one row).
  int32_t Test(const rg_WenJianShuJuKu& db, const FileTypeSet& types, zem::FileId id);

  rg_BingHangSouSuoCanShu params;

 private:
  struct SqlRow;
  std::unique_ptr<SqlRow> sql_;
};

// The cached matcher of a wildcard, regex or SQL result.
class CachedMatcher {
 public:
  // Prepares a new matcher when the fingerprint differs from the cached
  // one. keepFailed: keep a matcher whose preparation failed (wildcard and
  // regex do; SQL keeps none).
  void Update(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, EngineResult& result, rg_WenJianShuJuKu& db,
              const zem::Text& keyword, int32_t type, int32_t fingerprint, bool keepFailed);
  PreparedMatcher* Get() { return matcher_.get(); }
  void Release() {
    matcher_.reset();
    fingerprint_ = 0;
  }
  int32_t Fingerprint() const { return fingerprint_; }

 private:
  std::unique_ptr<PreparedMatcher> matcher_;
  int32_t fingerprint_ = 0;
};

// A Lua filter script tested on one live row in a fresh script state:
// kRowMatch, kRowNoMatch (also a failed preparation or a script error),
// kRowUntestable when the script ran out of its budget.
int32_t TestLuaScript(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, rg_WenJianShuJuKu& db,
                      EngineResult* result, const zem::Text& script, int32_t fingerprint, int64_t budgetMs,
                      zem::FileId id);

// How many Lua re-tests ran out of their budget (since the process started).
int64_t LuaResyncTimeouts();

}  // namespace rg_Zemlok_SouSuoJieGuo1
