// What the corpus benchmark asks of the engine, in one place: filling the
// file table the way a volume scan does, the name scan, the re-sort and the
// default order. Each of the database's libraries is used when the build has
// it (CMake defines ZEM_BENCH_HAVE_*); without one, Have*() is false and the
// benchmark prints "not built yet" for what needs it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/corpus/corpus_input.h"
#include "engine/database/database.h"

namespace zem::bench {

// Starts the engine's task arena and its workers, as the engine does at
// start, so no measure pays for creating the threads.
void StartEngineArena();
// One empty parallel loop framed as the scan frames its loops (engine arena,
// a cap of `workers`, one task per worker): the fixed cost under a scan.
// False when the arena is not built.
bool EmptyParallelLoop(int32_t workers);

// Threads asleep in WaitOnAddress (the lightest wait the system has), for
// the host's cost of waking them all: the floor under any parallel loop
// whose workers were idle.
class SleepingTeam {
 public:
  explicit SleepingTeam(int count);
  ~SleepingTeam();
  // Waits until every member sleeps again (untimed).
  static void Settle();
  // Wakes every member; returns once each of them ran.
  void WakeAll();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The optional fields the table gets (those a first scan enables).
void SetUpFields(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db);

// How the rows go in: the database's own AddRow, or (while it is not built)
// the row store's allocation and the row-field setters it is made of.
bool HaveAddRow();
const char* FillMethod();

// Adds every planned row, names in bulk through one scan name map, parents
// linked; true when row i got id i for every i. error names the first failure.
bool FillRows(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const CorpusPlan& plan, std::string* error);
// What a scan settles after its last drive: the sorted name index, the tree
// indexes and the folder sizes.
void FinishScan(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db);

// ---- Default order and re-sort ----
bool HaveSort();
// Builds the default order; false when it is not built or refused.
bool BuildDefaultOrder(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db);
// Each name's rows and each row's default-order place (what the first scan
// after a fill makes): the rows listed, -1 when not made.
int64_t BuildNameRows(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db);
// Every live id sorted by field (ZemSortField code) and direction into ids;
// false when refused.
using IdList = zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;
bool SortAllIds(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, int32_t field, bool ascending, IdList* ids);
// Path sorts through the folder tree (the default) or by built paths.
void SetPathSortByTree(bool on);

// ---- Name scan ----
enum class MatchKind { kWildcard, kRegex };
struct ScanQuery {
  MatchKind kind = MatchKind::kWildcard;
  std::string term;     // UTF-8 keyword or pattern
  uint32_t flags = 0;   // zem::MatchFlags (wildcard only)
  bool ignoreCase = false;  // regex only
};
bool HaveScan();
// A query compiled once (matcher or regular expression, per-worker match
// data) with the output list its runs reuse.
class PreparedScan;
struct PreparedScanDeleter {
  void operator()(PreparedScan* p) const;
};
using PreparedScanPtr = std::unique_ptr<PreparedScan, PreparedScanDeleter>;
// Null with *error set when the query does not compile or the scan is not built.
PreparedScanPtr PrepareScan(const ScanQuery& query, std::string* error);
// The scan's own split of one run, in seconds (names matched, rows tested,
// hits put in input order) and the parallel loops it started.
struct ScanSplit {
  double names = 0, rows = 0, order = 0, total = 0;
  int32_t loops = 0;
  int64_t namesTested = 0;  // names whose text the name pass matched
};
// The number of live rows whose name matches, scanning the default order
// (the rows an empty search shows) as a search with all file types does,
// with `workers` workers; the split when asked for.
int64_t RunScan(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, PreparedScan& scan, int32_t workers,
                ScanSplit* split = nullptr);
// The worker count searches pass: logical processors minus one, at least 1.
int32_t SearchWorkers();

// ---- SQL queries ----
// The SQL rows: each query runs through the SQL engine's RunSqlQuery over the
// default order (all workers). Its figure, checked against a one-thread pass
// over the rows: the result rows, or for a few the value the query leads
// with (named by `figure`).
struct SqlCase {
  const char* label;
  const char* sql;
  const char* figure;  // what the count column holds
};
const std::vector<SqlCase>& SqlCases();
// The index of SqlCases' ORDER BY Size DESC LIMIT 100.
constexpr size_t kSqlSizeTopCase = 4;
bool HaveSql();
// The figure of SqlCases()[index] for one run (the plan compiled on first
// use); -1 with *error when it fails or SQL is not built.
int64_t RunSqlCase(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, size_t index, std::string* error);
// The same figure from a one-thread pass over the rows.
int64_t ExpectedSqlCase(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, size_t index);
// For an aggregate case: the median phases of its runs so far ("row pass
// ..., grouping ..., finishing ... (output rows ...)"), then forgotten; "" else.
std::string TakeSqlPhaseNote(size_t index);

// ---- Searches through the engine object ----
// An engine object composed as zem_Create composes it, with its own copy of
// the table (filled from the plan as a scan fills it, default order built),
// its search thread running the search executor, and one real result object.
bool HaveEngineSearch();
class EngineSearch;
struct EngineSearchDeleter {
  void operator()(EngineSearch* p) const;
};
using EngineSearchPtr = std::unique_ptr<EngineSearch, EngineSearchDeleter>;
EngineSearchPtr StartEngineSearch(const CorpusPlan& plan, int32_t workers, std::string* error);
// One query submitted to the result: seconds from submission to pick-up by
// the search thread (event 1) and from pick-up to completion (event 4), and
// the published count; false when the run failed or timed out. With
// mayEndWithError a run that ends with event 12 counts too (count -1).
struct EngineSearchTiming {
  double pickupSeconds = -1;
  double runSeconds = -1;
  int64_t count = -1;
  bool endedWithError = false;  // event 12 ended the run
};
bool RunEngineSearch(EngineSearch& engine, const ScanQuery& query, EngineSearchTiming* timing,
                     bool mayEndWithError = false);

}  // namespace zem::bench
