// The per-search parameters of every search the engine runs over the file
// table: the query compiled once for its mode (wildcard term groups, a PCRE2
// pattern, an SQL plan, a Lua filter), the scope and content conditions, one
// PCRE2 match block and match context per worker slot, and the cancellation
// test the loops poll. Prepare runs on the thread that owns the search
// before any parallel work; afterwards the object is only read (except the
// homophone and final-stage flags, which the executor sets between passes).
//
// The SQL engine and the Lua host are reached through two narrow interfaces
// (SqlPlanRunner, LuaSearch) handed in with SearchServices; a search whose
// mode needs one that is missing is refused with an error object.
//
// Regular expressions from queries run under match and depth limits per
// worker slot: queries also arrive from the local server, and a crafted
// pattern must not hold the search thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include "engine/database/database.h"
#include "engine/database/orders/row_scan.h"
#include "engine/foundation/json/json_document.h"
#include "engine/foundation/memory/large_array.h"
#include "engine/foundation/threads/regex.h"
#include "engine/foundation/threads/regex_literals.h"
#include "engine/search/query/filter_conditions.h"
#include "engine/search/result_registry.h"
#include "engine/textkit/text/text_condition.h"

struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;

namespace rg_Zemlok_WenJianSouSuo {
class rg_WenJianSouSuoLei;
}

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_Zemlok_ShuJuKu::FileTypeSet;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using rg_Zemlok_WenJianSouSuo::EngineResult;
using rg_Zemlok_WenJianSouSuo::IdList;
using rg_Zemlok_WenJianSouSuo::SqlOutputList;
using zem::FileId;

class rg_BingHangSouSuoCanShu;

// ZemSearchType values.
enum SearchType : int32_t {
  kSearchWildcard = 0,
  kSearchRegex = 1,
  kSearchSql = 2,
  kSearchStages = -2,
  kSearchLuaFilter = -3,
  kSearchLuaProgram = -4,
};

// Backtracking bounds of query patterns on names and paths (per match):
// kNameMatchLimit and kNameDepthLimit (input_manager.h; the highlighter
// uses them too). Match-limit hits a whole search may spend: each costs up
// to the limits (about 0.1 ms with JIT), so a pattern that backtracks on
// every name stops after a bounded cost with an error object, instead of
// costing every core for seconds over a large table.
constexpr int32_t kRegexLimitHitBudget = 1000;
// Positions between two cancellation and progress checks of the row test.
constexpr int32_t kCheckpointMask = 0x3FFF;

// ---- SQL engine seam ----

// A compiled SQL query as the SQL engine keeps it.
class SqlPlan {
 public:
  virtual ~SqlPlan() = default;
  bool compiled = false;     // the compiler marked the plan compiled
  bool inError = false;      // the compiler marked the plan in error
  bool aggregate = false;    // GROUP BY or aggregate functions
  bool needsFinish = false;  // a WHERE plan that needs the finishing step
  std::vector<std::string> orderColumns;  // ORDER BY columns, in order
  std::vector<int32_t> orderAscending;    // 1 ascending, per column
};

// What one plan run works with.
struct SqlExecution {
  rg_WenJianShuJuKu* database = nullptr;
  tbb::task_arena* arena = nullptr;
  tbb::task_group_context* context = nullptr;
  rg_BingHangSouSuoCanShu* params = nullptr;
  EngineResult* result = nullptr;
};

class SqlPlanRunner {
 public:
  virtual ~SqlPlanRunner() = default;
  // Compiles a parse tree into *plan. 1 on success; 0 with the compiler's
  // message and byte position (-1 none).
  virtual int32_t Compile(rg_HaXiBiao7& tree, const rg_BingHangSouSuoCanShu& params, std::unique_ptr<SqlPlan>* plan,
                          std::string* errorText, int32_t* errorPosition) = 0;
  // The WHERE run over the candidates into ids (candidate order); 1 ok, 0 failed.
  virtual int32_t ExecuteWherePlan(SqlPlan& plan, SqlExecution& run, const int32_t* candidates, int32_t count,
                                   IdList& ids) = 0;
  // The grouping run over the candidates into the output's groups; 1 ok, 0 failed.
  virtual int32_t ExecuteGroupByPlan(SqlPlan& plan, SqlExecution& run, const int32_t* candidates, int32_t count,
                                     SqlOutputList& output) = 0;
  // The finishing step (HAVING, ordering, offset, limit, output columns); 1 ok.
  virtual int32_t RunSqlPlan(SqlPlan& plan, SqlExecution& run, IdList& ids, SqlOutputList& output,
                             std::string* errorText) = 0;
  // Output lists of runs (the result takes them at publication).
  virtual SqlOutputList* NewOutputList() = 0;
  virtual void ClearOutputList(SqlOutputList& output) = 0;
  virtual void FreeOutputList(SqlOutputList* output) = 0;
  // The matched span [start, end) of a file's content: the result's content
  // snippet (event 15) while the search is its current one. Scan workers.
  virtual void RecordContentSnippet(rg_BingHangSouSuoCanShu& params, FileId id, const uint8_t* content, int64_t length,
                                    int64_t start, int64_t end) = 0;
};

// ---- Lua host seam ----

struct LuaPrepareArgs {
  rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine = nullptr;
  rg_WenJianShuJuKu* database = nullptr;
  zem::Text script;
  int32_t mode = 0;  // 0 a row filter (type -3), 1 a whole program (type -4)
  int32_t workerCount = 1;
  const int32_t* ids = nullptr;  // programs: the ids they may see
  int32_t idCount = 0;
  EngineResult* result = nullptr;  // null when the result is no longer live
  int32_t fingerprint = 0;
  int32_t raise = 1;  // at least as many states as the engine arena's concurrency
  int64_t budgetMs = 0;
  // The search's cancel (zem_result_CancelSearch, a newer query): the
  // script's hook and each filter call look at it. Null: only a newer query
  // or the result's end stops the script.
  tbb::task_group_context* cancel = nullptr;
};

class LuaSearch {
 public:
  virtual ~LuaSearch() = default;
  // 1 when prepared; 0 with the host's error object (it may leave it empty).
  virtual int32_t Prepare(const LuaPrepareArgs& args, rg_HaXiBiao7* error) = 0;
  virtual bool Active() const = 0;
  virtual void BindFile(int32_t worker, FileId id, const uint8_t* row, int32_t position) = 0;
  // 1 when the filter's result is true.
  virtual int32_t CallFilter(int32_t worker) = 0;
  // Fills ids in the program's order; 1 ok, 0 failed.
  virtual int32_t RunExec(IdList& ids) = 0;
  virtual void SetTotal(int32_t total) = 0;
  virtual void ReleaseVms() = 0;
  // The first error text of the run (under the host's own mutex).
  virtual std::string FirstError() = 0;
  // Sorts ids by an output column the filter script made; 0 (order kept)
  // when the script made no such column.
  virtual int32_t OrderStageByLuaColumn(IdList& ids, const std::string& column, bool ascending) = 0;
};

// The subsystems a search reaches beyond the database. Missing pieces make
// the modes that need them refuse.
struct SearchServices {
  SqlPlanRunner* sql = nullptr;
  std::function<std::unique_ptr<LuaSearch>()> newLua;
  // True on the file-sync thread, which raises no progress events.
  std::function<bool()> onSyncThread;
};

// Refusals of modes whose subsystem is not in this build.
extern const wchar_t kSqlNotBuilt[];  // "SQL引擎未构建, 无法执行SQL搜索"
extern const wchar_t kLuaNotBuilt[];  // "Lua脚本引擎未构建, 无法执行Lua搜索"
// The message of a search that spent its match-limit budget.
extern const wchar_t kRegexBudgetSpent[];

class rg_BingHangSouSuoCanShu : public rg_Zemlok_ShuJuKu::ScanSearchParams {
 public:
  rg_BingHangSouSuoCanShu();
  ~rg_BingHangSouSuoCanShu() override;
  rg_BingHangSouSuoCanShu(const rg_BingHangSouSuoCanShu&) = delete;
  rg_BingHangSouSuoCanShu& operator=(const rg_BingHangSouSuoCanShu&) = delete;

  // 1 when the search can run, 0 when it cannot (errorObject says why; null:
  // no error object). searchType -2: the result's current type. parallel 1:
  // the worker slots cover the engine arena. matchTarget 0: the keyword decides.
  int32_t Prepare(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, int32_t workerCount, const zem::Text& keyword,
                  int32_t fingerprint, EngineResult* result, rg_WenJianShuJuKu* database, rg_HaXiBiao7* errorObject,
                  int32_t searchType, int32_t parallel, int32_t matchTarget);
  // The homophone flag as the settings give it now.
  void RefreshHomophoneFlag();
  int32_t ShouldRetryWithHomophones() const;
  void ReleaseCompiled();

  // ---- ScanSearchParams ----
  int32_t MatchKind() const override { return searchType; }
  bool FullPathSearch() const override { return fullPath != 0; }
  int IsCancelled() const override;
  tbb::task_group_context* ResultContext() const override;
  int MatchName(const char* text, int32_t length, uint64_t featureMask, int32_t workerSlot) const override;
  int32_t FirstCandidateGroup(uint64_t featureMask) const override;
  uint64_t CandidateMaskBits() const override;
  uint64_t RequiredNameMask() const override;
  bool HasScope() const override { return scopeFlag != 0; }
  int IsInScope(const rg_WenJianShuJuKu& db, FileId id) const override;

  // Effective match flags with the homophone bit of this search.
  uint32_t MatchFlags() const;
  // Match data of a worker slot (the calling thread's own past the arena's).
  pcre2_real_match_data_8* MatchDataFor(int32_t workerSlot) const;
  // Match context (match and depth limits) of a worker slot.
  pcre2_real_match_context_8* MatchContextFor(int32_t workerSlot) const;
  int32_t SlotCount() const { return int32_t(matchData_.size()); }

  // Reports, once, what the workers could not show (no box from a worker):
  // a broken parent chain and a null row. Called by the owning thread after
  // the parallel loops.
  void ReportWorkerFaults() const;

  // ---- Members, in the engine's order ----
  EngineResult* result = nullptr;
  int32_t fingerprint = 0;
  int32_t fullPath = 0;
  int32_t matchTarget = 0;
  uint64_t startTick = 0;
  rg_WenBenTiaoJian_TongPeiFu::rg_WenBenTiaoJianPiPeiQi matcher;
  int32_t searchType = 0;
  zem::RegexCodeHolder regexCode;
  // Texts every match of regexCode holds (names without them are not matched).
  zem::RegexRequiredTexts regexTexts;
  uint64_t regexTextsMask = 0;  // the name-feature bits of regexTexts
  zem::RegexCodeHolder contentCode;
  int32_t contentFlag = 0;
  zem::Text keyword;
  const rg_Zemlok_WenJianSouSuo_ShuJuJieGou::rg_SouSuoSheZhi4* settings = nullptr;
  std::unique_ptr<SqlPlan> sqlPlan;
  int32_t sqlFlag = 0;
  int32_t failedFlag = 0;
  int32_t errorPosition = -1;
  int32_t errorLength = 0;
  rg_WenJianShuJuKu* database = nullptr;
  rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine = nullptr;
  std::unique_ptr<LuaSearch> lua;
  int32_t pathPlansValid = 0;
  int32_t pathGroupCount = 0;
  std::vector<uint64_t> anchorMasks;
  std::vector<uint64_t> chainMasks;
  int32_t scopeFlag = 0;
  int32_t homophoneFlag = 0;
  int32_t aliasFlag = 0;
  int32_t aliasLimit = 0;
  int32_t finalStage = 0;
  rg_HaXiBiao7 parseTree;
  rg_SouSuoShaiXuanTiaoJian filter;

  // ---- Not written out with the others ----
  std::string sqlErrorText;
  // Why the SQL run failed, when the runner knows better than "PG SQL向量执行失败".
  std::string sqlRunError;
  // 0 for a caller that may not read file contents (set before Prepare by
  // a gateway for its remote callers): SQL refuses any use of FileContent.
  int32_t sqlContentColumns = 1;
  // Path-plan index tables: per group {first term, term count}; per term
  // {first entry, entry count}; per entry {first chain index, chain length}.
  std::vector<int32_t> groupFirstTerm, groupTermCount;
  std::vector<int32_t> termFirstEntry, termEntryCount;
  std::vector<int32_t> entryFirstChain, entryChainLength;
  // The services this search may use (set before Prepare; defaults: none).
  const SearchServices* services = nullptr;
  // The prepared wildcard keyword (after "/" became "\").
  zem::Text matchKeyword;

  // Worker faults, reported after the loops.
  mutable std::atomic<int32_t> scopeFault{0};
  mutable std::atomic<int32_t> nullRowFault{0};
  // A row whose pattern hit the match limit (counted as no match).
  mutable std::atomic<int32_t> matchLimitHits{0};
  // Set once matchLimitHits passed kRegexLimitHitBudget: the search stops
  // (IsCancelled is 1) and its run ends with LimitBudgetError.
  mutable std::atomic<int32_t> limitBudgetSpent{0};
  // The error object of a run that spent its budget ("正则错误").
  void LimitBudgetError(rg_HaXiBiao7* errorObject) const;

 private:
  int32_t PrepareSql(const std::string& utf8, rg_HaXiBiao7* errorObject);
  int32_t PrepareRegex(const std::string& utf8, rg_HaXiBiao7* errorObject);
  void PrepareContent();
  void AllocateSlots(int32_t count);

  std::vector<pcre2_real_match_data_8*> matchData_;
  std::vector<pcre2_real_match_context_8*> matchContexts_;
};

// ---- Helpers of the preparation ----

// 1 when an SQL text must be refused before parsing (nesting, NOT words,
// open CASE blocks beyond their limits).
int32_t SqlNestingTooDeep(const zem::Text& text);
// Bytes of the SQL piece that starts at byte position p of the UTF-8 text.
int32_t SqlErrorTokenLength(const std::string& utf8, int32_t p);
// Every ASCII regex metacharacter of the bytes escaped with "\".
std::string EscapeRegexLiteral(const char* bytes, size_t length);
// 1 when a regular expression holds an escaped backslash used as a path separator.
int32_t RegexLooksLikePath(const zem::Text& text);
// Byte offset of a 1-based character cursor of the parser in UTF-8 text:
// the text's length past its end, 0 for no cursor or an empty text.
int32_t SqlCursorByteOffset(const std::string& utf8, int32_t cursor);

// The search error object's keys.
extern const wchar_t kKeyErrorType[];      // "错误类型"
extern const wchar_t kKeyErrorMessage[];   // "错误信息"
extern const wchar_t kKeyErrorPosition[];  // "出错位置"
extern const wchar_t kKeyErrorLength[];    // "出错长度"

// Builds the path plans of a wildcard whole-path search (Prepare calls it;
// path_plans.cpp).
void BuildPathPlans(rg_BingHangSouSuoCanShu& params);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
