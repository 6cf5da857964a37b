// The engine calls of the corpus benchmark (see corpus_engine.h).
#include "bench/corpus/corpus_engine.h"

#include <algorithm>
#include <thread>

#include "engine/database/rows/data_classes.h"
#if ZEM_BENCH_HAVE_ADD_ROW
#include "engine/database/changes/changes.h"
#endif
#if ZEM_BENCH_HAVE_SORT
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>

#include "engine/database/orders/default_order.h"
#include "engine/database/orders/name_rows.h"
#include "engine/database/orders/parallel_sort.h"
#include "engine/foundation/threads/engine_arena.h"
#endif
#if ZEM_BENCH_HAVE_SCAN
// PCRE2 requires this before its header is included. The value 8 makes the unsuffixed pcre2 names
// mean the 8-bit library, which takes the byte strings used by the scan.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <mutex>

#include <oneapi/tbb/task_arena.h>

#include "engine/database/rows/db_support.h"
#include "engine/database/orders/row_scan.h"
#include "engine/foundation/threads/regex.h"
#include "engine/foundation/threads/regex_literals.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/textkit/text/text_condition.h"
#endif

namespace zem::bench {

using namespace rg_Zemlok_ShuJuKu;

// Runs 4096 empty one-element pieces inside the engine's arena, which gives TBB a reason to bring
// worker threads into it before real work is submitted there.
void StartEngineArena() {
#if ZEM_BENCH_HAVE_SORT
  zem::EngineArena().execute([] {
    tbb::parallel_for(tbb::blocked_range<int>(0, 4096, 1), [](const tbb::blocked_range<int>&) {});
  });
#endif
}

// Runs a loop with an empty body, so what remains is the cost of starting and joining the parallel
// work. The result says whether a loop was run at all, and is false in a build without the sort.
bool EmptyParallelLoop(int32_t workers) {
#if ZEM_BENCH_HAVE_SORT
  // The cap holds while this object lives, so it must be declared before the loop and stay in
  // scope until the loop ends. Zero or a negative worker count is raised to 1, here and in the
  // range.
  tbb::global_control cap(tbb::global_control::max_allowed_parallelism, size_t(std::max(1, workers)));
  zem::EngineArena().execute([&] {
    tbb::parallel_for(tbb::blocked_range<int>(0, std::max(1, workers), 1), [](const tbb::blocked_range<int>&) {});
  });
  return true;
#else
  (void)workers;
  return false;
#endif
}

// Adds the optional columns that FillRows later writes. It has to run on the database before the
// rows go in, as StartEngineSearch does, and the field table is reset only after the last field is
// added.
void SetUpFields(rg_WenJianShuJuKu& db) {
  for (const wchar_t* f : {kFieldRating, kFieldSize, kFieldModifyTime, kFieldAttributes, kFieldCreateTime,
                           kFieldAccessTime})
    db.AddField(f, L"");
  db.ResetFieldTable();
}

bool HaveAddRow() { return ZEM_BENCH_HAVE_ADD_ROW != 0; }

const char* FillMethod() {
  return HaveAddRow() ? "AddRow" : "AllocRow + row-field setters (AddRow not built yet)";
}

// Adds the planned rows in plan order and stops at the first one that fails. Rows added before the
// failure stay in the database, so a caller should drop it after a false result.
bool FillRows(rg_WenJianShuJuKu& db, const CorpusPlan& plan, std::string* error) {
  // Lives for this one fill and is passed to each AddName call, so the calls share one index of
  // names.
  rg_Zemlok_WenJianMing::NameIndexMap names;
  auto& store = db.NameStore();
  const int32_t n = int32_t(plan.rows.size());
  for (int32_t i = 0; i < n; ++i) {
    const PlannedRow& p = plan.rows[size_t(i)];
    const RowValues v = ValuesOf(plan, i);
    // The name is a slice of the plan's single text block, given by offset and length, so it needs
    // no terminator.
    const int32_t name = store.AddName(names, {plan.text.data() + p.nameOffset, int32_t(p.nameLength)});
    const uint8_t type = p.folder ? kDirectoryType : 0;
#if ZEM_BENCH_HAVE_ADD_ROW
    const FileId id = AddRow(db, name, p.parent, v.fileNumber, type, int64_t(v.size), v.createDate, v.modifyDate,
                             v.accessDate, v.attributes, v.rating);
#else
    // AddRow's steps through the row store and the row-field setters.
    zem::Text ignored;
    // A failed name gives id -1 without allocating a row. Each failure in this branch ends as -1,
    // which the comparison with i below turns into an error.
    FileId id = name < 0 ? -1 : db.AllocRow(0, &ignored);
    if (id >= 0 && !db.SetNameIndex(id, name)) id = -1;
    if (id >= 0) {
      db.SetParent(id, p.parent);
      db.SetFileNumber(id, v.fileNumber);
      db.SetFileType(id, type);
      db.SetSize(id, v.size);
      db.SetCreateTime(id, v.createDate);
      db.SetModifyTime(id, v.modifyDate);
      db.SetAccessTime(id, v.accessDate);
      // The planned attributes are packed into a 16-bit word first, because SetAttributes is given
      // that compressed form and not the full value.
      uint16_t word = 0;
      CompressFileAttributes(&word, int32_t(v.attributes));
      db.SetAttributes(id, word);
      db.SetRatingRaw(id, v.rating);
    }
#endif
    // Ids must equal plan positions, since p.parent is stored unchanged as a row id. On a database
    // that already holds rows, the first id would not be 0 and the fill would stop there with an
    // error.
    if (id != i) {
      *error = "row " + std::to_string(i) + " was added as id " + std::to_string(id);
      return false;
    }
  }
  return true;
}

// Brings the derived data up to date after the bulk fill: the sorted names, then the tree indexes,
// then the directory sizes. Call it once all rows are in and before the default order is built.
void FinishScan(rg_WenJianShuJuKu& db) {
  db.NameStore().Sorted().Rebuild(true);
  db.RebuildTreeIndexes();
  db.ComputeDirectorySizes(0);
}

#if ZEM_BENCH_HAVE_SORT
bool HaveSort() { return true; }
// The engine function has the same name as this wrapper, so the call is qualified to reach it.
// Only a result of exactly 1 counts as success.
bool BuildDefaultOrder(rg_WenJianShuJuKu& db) { return rg_Zemlok_ShuJuKu::BuildDefaultOrder(db) == 1; }
// Needs the default order to be built first, because the name rows are asked for over those ids.
// Returns the number of listed rows, or -1 when no current view is available.
int64_t BuildNameRows(const rg_WenJianShuJuKu& db) {
  rg_Zemlok_ShuJuKu::NameRowsView rows;
  if (!rg_Zemlok_ShuJuKu::CurrentNameRows(db, db.defaultOrderIds.data(), db.defaultOrderIds.count(), &rows)) return -1;
  return rows.listed;
}
// The sorter gets its own copy of the field in a variable, and the result is true only if that
// variable still holds the requested field afterwards. A sort by some other field is thus not
// reported as the one asked for.
bool SortAllIds(rg_WenJianShuJuKu& db, int32_t field, bool ascending, IdList* ids) {
  int32_t used = field;
  return SortAllIdsByField(db, *ids, used, ascending ? 1 : 0) == 1 && used == field;
}
void SetPathSortByTree(bool on) { rg_Zemlok_ShuJuKu::SetSortPathsByTree(on); }
#else
bool HaveSort() { return false; }
bool BuildDefaultOrder(rg_WenJianShuJuKu&) { return false; }
int64_t BuildNameRows(const rg_WenJianShuJuKu&) { return -1; }
bool SortAllIds(rg_WenJianShuJuKu&, int32_t, bool, IdList*) { return false; }
void SetPathSortByTree(bool) {}
#endif

#if ZEM_BENCH_HAVE_SCAN
// The search orchestration's prepared search, reduced to what the scan asks:
// no scope, never cancelled, the keyword against names only.
class PreparedScan : public ScanSearchParams {
 public:
  // Only copies the query. The object can match nothing until Prepare has returned true, which is
  // why PrepareScan is the way to get one.
  explicit PreparedScan(const ScanQuery& q) : query_(q) {}
  // The match blocks are held as raw pointers and are freed here, before the members, among them
  // the compiled pattern, are destroyed.
  ~PreparedScan() override {
    for (pcre2_match_data* d : matchData_) pcre2_match_data_free(d);
  }

  // Compiles the keyword by one of two paths. A wildcard query fills only matcher_ and returns
  // early; a regex query fills regex_, the required texts, the match blocks and the mutex. The
  // other methods choose by the same query kind, so they don't touch the half that was left empty.
  bool Prepare(std::string* error) {
    if (query_.kind == MatchKind::kWildcard) {
      if (matcher_.Compile(query_.term.c_str(), zem::kEncodingUtf8, '|', ' ', 1, 1) <= 0) {
        *error = "the keyword has no terms";
        return false;
      }
      return true;
    }
    int32_t code = 0;
    size_t offset = 0;
    if (!zem::CompileRegex(regex_, query_.term.c_str(), -1, query_.ignoreCase ? PCRE2_CASELESS : 0, &code,
                           &offset)) {
      *error = "the regular expression does not compile (PCRE2 error " + std::to_string(code) + " at " +
               std::to_string(offset) + ")";
      return false;
    }
    pcre2_jit_compile(regex_.get(), PCRE2_JIT_COMPLETE);  // falls back to the interpreter when refused
    // Built from the same term and case option as the pattern. If the two differed, the text check
    // in MatchName could reject names that the pattern matches.
    texts_.Build(query_.term.c_str(), -1, query_.ignoreCase ? PCRE2_CASELESS : 0);
    textsMask_ = zem::db::NameMaskOfTexts(texts_.Texts());
    // One match block per arena slot, one shared (under the mutex) by other
    // threads without a slot, and a last one for the scanning thread.
    const int32_t slots = std::max(1, tbb::this_task_arena::max_concurrency()) + 64;
    // With a concurrency of 8, slots is 72 and 74 blocks are made: indexes 0 to 71 belong to
    // slots, 72 is the shared one and 73 is the scanning thread's. MatchName relies on this
    // layout.
    for (int32_t i = 0; i < slots + 2; ++i)
      matchData_.push_back(pcre2_match_data_create_from_pattern(regex_.get(), nullptr));
    fallback_ = std::make_unique<std::mutex>();
    return true;
  }

  // This method hides the enum of the same name inside the class, but a name before :: is looked
  // up only among types and namespaces, so MatchKind::kRegex still means the enum.
  int32_t MatchKind() const override { return query_.kind == MatchKind::kRegex ? 1 : 0; }
  bool FullPathSearch() const override { return false; }
  int IsCancelled() const override { return 0; }
  tbb::task_group_context* ResultContext() const override { return nullptr; }
  // Called from several threads at once. The compiled pattern may be shared between them, but a
  // PCRE2 match block may serve only one match at a time, so the slot decides which block is used.
  int MatchName(const char* text, int32_t length, uint64_t mask, int32_t slot) const override {
    if (query_.kind == MatchKind::kWildcard) {
      // The mask first picks a term group that could match. When there is none, g is negative and
      // the text itself is not examined.
      const int32_t g = matcher_.FirstCandidateGroup(mask, query_.flags);
      return g >= 0 && matcher_.Match(g, text, length, mask, query_.flags, nullptr) >= 0 ? 1 : 0;
    }
    // A cheap test for the texts that the pattern requires, so that most of the cost of PCRE2 is
    // spent on names that can still match.
    if (!texts_.MayMatch(text, size_t(length))) return 0;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text);
    auto match = [&](size_t i) {
      // PCRE2 returns a negative number both for no match and for an error, so a name whose match
      // fails with an error counts as a miss.
      return pcre2_match(regex_.get(), subject, size_t(length), 0, 0, matchData_[i], nullptr) >= 0;
    };
    // The bound leaves out the last two blocks. With 74 blocks, slot 71 passes and slot 72 goes on
    // to the shared block under the mutex.
    if (slot >= 0 && slot + 2 < int32_t(matchData_.size())) return match(size_t(slot));
    // The scanning thread outside the arena has the last block, as a search's own parameters give it.
    if (slot == -2) return match(matchData_.size() - 1);
    std::lock_guard<std::mutex> lock(*fallback_);
    return match(matchData_.size() - 2);
  }
  int32_t FirstCandidateGroup(uint64_t mask) const override { return matcher_.FirstCandidateGroup(mask, query_.flags); }
  uint64_t CandidateMaskBits() const override { return matcher_.CandidateMaskBits(query_.flags); }
  // Gives the feature bits taken from the keyword: from the pattern's required texts for a regex,
  // from the matcher for a wildcard.
  uint64_t RequiredNameMask() const override {
    return query_.kind == MatchKind::kRegex ? textsMask_ : matcher_.RequiredMaskBits(query_.flags);
  }
  bool HasScope() const override { return false; }
  int IsInScope(const rg_WenJianShuJuKu&, FileId) const override { return 1; }

  // RunScan passes this to the scan as its output, so it belongs to the prepared scan and is used
  // again by the next run of the same query.
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int output;

 private:
  ScanQuery query_;
  rg_WenBenTiaoJian_TongPeiFu::rg_WenBenTiaoJianPiPeiQi matcher_;
  zem::RegexCodeHolder regex_;
  zem::RegexRequiredTexts texts_;
  uint64_t textsMask_ = 0;
  std::vector<pcre2_match_data*> matchData_;
  std::unique_ptr<std::mutex> fallback_;
};

bool HaveScan() { return true; }

// Returns null with the error text set when the keyword can't be prepared, so a non-null result is
// ready for RunScan.
PreparedScanPtr PrepareScan(const ScanQuery& query, std::string* error) {
  PreparedScanPtr scan(new PreparedScan(query));
  if (!scan->Prepare(error)) scan.reset();
  return scan;
}

// Scans in the default order, which must exist by then. Step times are collected only when split
// is given; otherwise the plain scan is called and nothing is measured inside it.
int64_t RunScan(rg_WenJianShuJuKu& db, PreparedScan& scan, int32_t workers, ScanSplit* split) {
  const FileTypeSet everyType;
  if (!split) return ParallelScanRows(db, workers, GetDefaultOrder(db), &scan.output, scan, everyType);
  ScanSteps steps;
  const int64_t n = ParallelScanRowsWithSteps(db, workers, GetDefaultOrder(db), &scan.output, scan, everyType, &steps);
  // The steps come in nanoseconds and are reported in seconds: 2,500,000 ns becomes 0.0025.
  split->names = double(steps.namesNs) * 1e-9;
  split->rows = double(steps.rowsNs) * 1e-9;
  split->order = double(steps.orderNs) * 1e-9;
  split->total = double(steps.totalNs) * 1e-9;
  split->loops = steps.parallelLoops;
  split->namesTested = steps.namesTested;
  return n;
}
#else
// An empty class keeps the signatures and the deleter below valid in a build without the scan.
class PreparedScan {};
bool HaveScan() { return false; }
PreparedScanPtr PrepareScan(const ScanQuery&, std::string* error) {
  *error = "not built yet";
  return nullptr;
}
int64_t RunScan(rg_WenJianShuJuKu&, PreparedScan&, int32_t, ScanSplit*) { return -1; }
#endif
// Leaves one hardware thread free: 8 threads give 7 workers. The standard lets
// hardware_concurrency return 0 when the count is unknown, and then the result is 1.
int32_t SearchWorkers() { return std::max(1, int32_t(std::thread::hardware_concurrency()) - 1); }

// The deletion is done here, where the class is complete in both builds, so its destructor runs
// and frees the match blocks.
void PreparedScanDeleter::operator()(PreparedScan* p) const { delete p; }

}  // namespace zem::bench

// ---- SQL queries ----
namespace zem::bench {

// The position in this list is the case's identity: RunSqlCase and ExpectedSqlCase switch on it by
// number. Add new cases at the end, or renumber both switches. The third text of each entry names
// the number that those two functions return for it.
const std::vector<SqlCase>& SqlCases() {
  static const std::vector<SqlCase> cases = {
      {"SQL: SELECT COUNT(*) FROM alltable WHERE Ext='so'", "SELECT COUNT(*) FROM alltable WHERE Ext = 'so'", "the count"},
      {"SQL: SELECT COUNT(*) ... WHERE FName LIKE '%config%'",
       "SELECT COUNT(*) FROM alltable WHERE FName LIKE '%config%'", "the count"},
      {"SQL: Ext, COUNT(*) ... GROUP BY Ext ORDER BY n DESC LIMIT 20",
       "SELECT Ext, COUNT(*) AS n FROM alltable GROUP BY Ext ORDER BY n DESC LIMIT 20", "the first group's n"},
      {"SQL: ParentPath, SUM(Size) ... GROUP BY ParentPath ORDER BY total DESC LIMIT 20",
       "SELECT ParentPath, SUM(Size) AS total FROM alltable GROUP BY ParentPath ORDER BY total DESC LIMIT 20",
       "the first group's total"},
      {"SQL: SELECT Path, Size ... ORDER BY Size DESC LIMIT 100",
       "SELECT Path, Size FROM alltable ORDER BY Size DESC LIMIT 100", "the first row's size"},
      {"SQL: SELECT * ... WHERE Ext = 'so'", "SELECT * FROM alltable WHERE Ext = 'so'", "rows"},
      {"SQL: SELECT * ... WHERE FName LIKE '%config%'", "SELECT * FROM alltable WHERE FName LIKE '%config%'", "rows"},
      {"SQL: SELECT * ... ORDER BY Size DESC", "SELECT * FROM alltable ORDER BY Size DESC", "rows"},
      {"SQL: SELECT Path ... ORDER BY Path LIMIT 100", "SELECT Path FROM alltable ORDER BY Path LIMIT 100",
       "a print of the rows"},
      {"SQL: SELECT DISTINCT Ext", "SELECT DISTINCT Ext FROM alltable", "rows"},
      {"SQL: SELECT * FROM alltable (the scan's fixed cost)", "SELECT * FROM alltable", "rows"},
      {"SQL: SELECT COUNT(*) ... WHERE FName ~ '\\.so\\.[0-9]+$'",
       "SELECT COUNT(*) FROM alltable WHERE FName ~ '\\.so\\.[0-9]+$'", "the count"},
      {"SQL: SELECT Path ... ORDER BY Path DESC LIMIT 100", "SELECT Path FROM alltable ORDER BY Path DESC LIMIT 100",
       "a print of the rows"},
      {"SQL: SELECT Path ... WHERE IsDir = 0 ORDER BY Path LIMIT 100",
       "SELECT Path FROM alltable WHERE IsDir = 0 ORDER BY Path LIMIT 100", "a print of the rows"},
  };
  return cases;
}

}  // namespace zem::bench

#if ZEM_BENCH_HAVE_SQL
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/sql/aggregates/sql_aggregate.h"
#include "engine/sql/aggregates/sql_aggregate_internal.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/run/sql_readers.h"
#include "engine/sql/run/sql_run.h"

namespace zem::bench {

using namespace rg_Zemlok_SQL;

bool HaveSql() { return true; }

namespace {
// Phases of each aggregate case's runs: row pass, grouping, finishing, output rows.
std::map<size_t, std::vector<std::array<double, 4>>> g_sqlPhases;
}  // namespace

// Hands out the recorded phases of one case once: the runs are moved out and the entry erased, so
// a second call returns an empty string until the case runs again. Cases that aren't aggregates
// record nothing and give an empty string too.
std::string TakeSqlPhaseNote(size_t index) {
  auto it = g_sqlPhases.find(index);
  if (it == g_sqlPhases.end() || it->second.empty()) return {};
  std::vector<std::array<double, 4>> runs = std::move(it->second);
  g_sqlPhases.erase(it);
  const char* names[4] = {"row pass", "grouping", "finishing", "output rows"};
  std::string note;
  for (int k = 0; k < 4; ++k) {
    std::vector<double> v;
    for (const auto& r : runs) v.push_back(r[size_t(k)]);
    std::sort(v.begin(), v.end());
    char b[64];
    // Takes the middle value after sorting; with 4 runs that is index 2, the higher of the two
    // middle ones. The pieces join up as "row pass 1.20, grouping 0.30, finishing 0.10 (output
    // rows 0.05", and the return adds the unit and the closing bracket.
    std::snprintf(b, sizeof b, "%s%s %.2f", k ? (k == 3 ? " (" : ", ") : "", names[k], v[v.size() / 2]);
    note += b;
  }
  return note + " ms medians)";
}

// The ids in their order, folded into one number.
int64_t RowsPrint(const int32_t* ids, int32_t count) {
  uint64_t h = 1469598103934665603ull;
  for (int32_t i = 0; i < count; ++i) h = (h ^ uint32_t(ids[i])) * 1099511628211ull;
  // Dropping one bit keeps the result from being negative, so a print can't be confused with the
  // -1 that stands for failure.
  return int64_t(h >> 1);
}

// Runs one case and reduces its result to a single number that can be compared with
// ExpectedSqlCase. A failed compile or run returns -1.
int64_t RunSqlCase(const rg_WenJianShuJuKu& db, size_t index, std::string* error) {
  // Plans are kept for the life of the process, so only the first run of a case includes compiling
  // it. A failed compile resets its entry, and the next call tries again.
  static std::map<size_t, std::unique_ptr<rg_SQLPGChaXunJiHua>> plans;
  std::unique_ptr<rg_SQLPGChaXunJiHua>& plan = plans[index];
  if (!plan) {
    plan = std::make_unique<rg_SQLPGChaXunJiHua>();
    int32_t position = -1;
    if (!CompileSqlText(SqlCases()[index].sql, *plan, {}, error, &position)) {
      plan.reset();
      return -1;
    }
  }
  const auto& order = db.defaultOrderIds;
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int ids;
  rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei output;
  SqlAggregateTimes times;
  // The executor reports its phase times through this global pointer. It points at a local
  // variable, so it is cleared right after the run, whether the run succeeded or not.
  if (plan->isAggregate) gSqlAggregateTimes = &times;
  const bool ran = RunSqlQuery(nullptr, db, *plan, SqlIdView(order), ids, output, error);
  gSqlAggregateTimes = nullptr;
  if (!ran) return -1;
  if (plan->isAggregate)
    g_sqlPhases[index].push_back({times.rowPassMs, times.groupingMs, times.finishMs, times.outputRowsMs});
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 11:
      // These queries yield groups instead of row ids, and the first group's first aggregate is
      // the number compared.
      return output.groups.count > 0 ? GroupAggregateValue(*plan, *output.groups.At(0), 0) : -1;
    case kSqlSizeTopCase: return ids.count() > 0 ? int64_t(db.GetSize(ids[0])) : -1;
    case 8:
    case 12:
    // A row count would be 100 for nearly any order, so the path cases compare a print that
    // changes with the ids and their order.
    case 13: return RowsPrint(ids.data(), ids.count());
    default: return ids.count();
  }
}

// The first 100 rows by built path over the default order (a stable sort:
// equal paths in that order), as RowsPrint gives them.
int64_t ExpectedFirstByPath(const rg_WenJianShuJuKu& db, bool descending, bool filesOnly) {
  std::vector<std::pair<std::string, FileId>> all;
  for (int32_t i = 0; i < db.defaultOrderIds.count(); ++i) {
    const FileId id = db.defaultOrderIds[i];
    if (!db.IsIdValid(id) || (filesOnly && db.IsDir(id))) continue;
    all.push_back({SqlColumnTextValue(db, id, kColPath, nullptr, -1).str(), id});
  }
  // Descending uses its own comparison instead of reversing an ascending list, because a reversal
  // would also turn around rows with equal paths.
  std::stable_sort(all.begin(), all.end(),
                   [descending](const auto& a, const auto& b) { return descending ? a.first > b.first : a.first < b.first; });
  std::vector<int32_t> first;
  for (size_t i = 0; i < all.size() && i < 100; ++i) first.push_back(all[i].second);
  return RowsPrint(first.data(), int32_t(first.size()));
}

// Computes the expected number with a plain loop over the row ids instead of running the query.
// Ids that aren't valid are skipped.
int64_t ExpectedSqlCase(const rg_WenJianShuJuKu& db, size_t index) {
  auto text = [&](FileId id, int32_t column) { return SqlColumnTextValue(db, id, column, nullptr, -1).str(); };
  int64_t count = 0, best = 0;
  std::unordered_map<std::string, int64_t> perExt;
  std::unordered_map<FileId, int64_t> perParent;
  std::set<std::string> exts;
  for (FileId id = 0; id < db.RowCount(); ++id) {
    if (!db.IsIdValid(id)) continue;
    switch (index) {
      case 0:
      case 5: count += text(id, kColExt) == "so"; break;
      case 1:
      case 6: count += text(id, kColFName).find("config") != std::string::npos; break;
      case 2: {
        const std::string ext = text(id, kColExt);
        // Keeps a running maximum while counting: so, txt, so gives counts 1, 1, 2 and best 2.
        // Rows without an extension are left out of this maximum.
        if (!ext.empty()) best = std::max(best, ++perExt[ext]);
        break;
      }
      // Only adds up here. A parent's total is complete after the last row, so the largest one is
      // picked after the loop.
      case 3: perParent[db.GetParent(id)] += int64_t(db.GetSize(id)); break;
      case 4: best = std::max(best, int64_t(db.GetSize(id))); break;
      case 8: count = std::min<int64_t>(100, count + 1); break;
      case 9: exts.insert(text(id, kColExt)); break;
      case 11: {
        // Ends in ".so." and one digit or more.
        const std::string n = text(id, kColFName);
        size_t digits = n.size();
        while (digits > 0 && n[digits - 1] >= '0' && n[digits - 1] <= '9') --digits;
        // For "libx.so.12" digits stops at 8 and the four characters before it are ".so.", so it
        // counts. "libx.so." has no digit and doesn't. The test for at least 4 also keeps the
        // unsigned subtraction from wrapping.
        count += digits < n.size() && digits >= 4 && n.compare(digits - 4, 4, ".so.") == 0;
        break;
      }
      default: ++count; break;
    }
  }
  // These cases need the ordered ids, which the row loop can't give.
  if (index == 8 || index == 12 || index == 13) return ExpectedFirstByPath(db, index == 12, index == 13);
  if (index == 3)
    for (const auto& [parent, total] : perParent) best = std::max(best, total);
  if (index == 9) return int64_t(exts.size());
  return index == 2 || index == 3 || index == 4 ? best : count;
}

}  // namespace zem::bench
#else
namespace zem::bench {
bool HaveSql() { return false; }
int64_t RunSqlCase(const rg_WenJianShuJuKu&, size_t, std::string* error) {
  *error = "not built yet";
  return -1;
}
int64_t ExpectedSqlCase(const rg_WenJianShuJuKu&, size_t) { return -1; }
std::string TakeSqlPhaseNote(size_t) { return {}; }
}  // namespace zem::bench
#endif

// ---- Searches through the engine object ----
#if ZEM_BENCH_HAVE_ENGINE
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/results/result_object.h"
#include "engine/search/engine.h"
#include "engine/search/query/executor.h"
#include "engine/api/wiring/services.h"

namespace zem::bench {

using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;
using rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei;
using SteadyClock = std::chrono::steady_clock;

// The engine as zem_Create composes it (executor, result objects, change
// tracking), with one result whose events 1, 4 and 12 stamp the times.
class EngineSearch {
 public:
  // The result goes before the engine that created it. Both may still be null when
  // StartEngineSearch gives up halfway. The mutex and condition variable outlive this body, so a
  // handler that runs during it still finds them.
  ~EngineSearch() {
    if (engine && result) engine->DestroyResult(result, 0);
    if (engine) rg_WenJianSouSuoLei::Destroy(engine);
  }
  rg_WenJianSouSuoLei* engine = nullptr;
  rg_WenJianSouSuoJieGuo* result = nullptr;
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<int32_t> waitFor{0};  // fingerprint of the query in flight
  // Atomic because OnBefore writes it without the mutex. The plain fields below are written by End
  // under the mutex and read by the waiting thread under it.
  std::atomic<int64_t> pickedUpNs{0};
  int64_t completedNs = 0;
  bool done = false;
  bool failed = false;
  bool errorEvent = false;  // the run ended with event 12

  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
  }
  // Stamped before any lock, so a handler never waits on the submitting thread.
  static int32_t __stdcall OnBefore(void* user, void*, void*, int32_t fingerprint, const char*) {
    auto* self = static_cast<EngineSearch*>(user);
    const int64_t now = Now();
    if (fingerprint == self->waitFor.load()) self->pickedUpNs.store(now);
    return 0;
  }
  // Takes the time before locking, so waiting for the mutex isn't counted as search time. The
  // flags are set and the waiter woken under one lock, so it sees them together.
  static void End(EngineSearch* self, int32_t fingerprint, bool failed, bool errorEvent = false) {
    const int64_t now = Now();
    if (fingerprint != self->waitFor.load()) return;
    std::lock_guard<std::mutex> g(self->mutex);
    self->completedNs = now;
    self->failed = failed;
    self->errorEvent = errorEvent;
    self->done = true;
    self->changed.notify_all();
  }
  // A completed run whose result was discarded counts as failed, but without errorEvent, which
  // lets RunEngineSearch tell it from a run that ended with event 12.
  static int32_t __stdcall OnCompleted(void* user, void*, void*, int32_t fingerprint, const char*, int32_t discarded) {
    End(static_cast<EngineSearch*>(user), fingerprint, discarded != 0);
    return 0;
  }
  static int32_t __stdcall OnFailed(void* user, void*, void*, int32_t fingerprint, const char*) {
    End(static_cast<EngineSearch*>(user), fingerprint, true, true);
    return 0;
  }
};

bool HaveEngineSearch() { return true; }

// Builds a ready engine in a fixed order: services, fields, rows, indexes and default order,
// search thread, result object, callbacks. At any failure the returned null releases what was
// already made through the deleter.
EngineSearchPtr StartEngineSearch(const CorpusPlan& plan, int32_t workers, std::string* error) {
  EngineSearchPtr s(new EngineSearch());
  s->engine = new rg_WenJianSouSuoLei();
  auto& engine = *s->engine;
  rg_Zemlok_WenJianSouSuo::InstallEngineServices(engine);
  // The scans' worker count, as the bare scans get.
  if (auto* executor = dynamic_cast<rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::SearchExecutor*>(&engine.Runner()))
    executor->workerCount = workers;
  // Held over the whole fill and the index builds, and released before the early return so that it
  // is never left locked.
  engine.lock.WriteLock();
  SetUpFields(engine.database);
  const bool filled = FillRows(engine.database, plan, error);
  if (filled) {
    FinishScan(engine.database);
    // Qualified to pick this benchmark's wrapper over the engine function of the same name.
    zem::bench::BuildDefaultOrder(engine.database);
  }
  engine.lock.WriteUnlock();
  if (!filled) return nullptr;
  if (!engine.StartSearchThread()) {
    *error = "the search thread did not start";
    return nullptr;
  }
  s->result = static_cast<rg_WenJianSouSuoJieGuo*>(engine.CreateResult());
  if (!s->result) {
    *error = "no result object";
    return nullptr;
  }
  EngineSearch* raw = s.get();
  // The cast to void* removes the type, so the compiler can't check that a handler fits its event
  // number. The raw pointer stays valid when s is returned, because moving the smart pointer
  // doesn't move the object.
  s->result->SetCallback(1, reinterpret_cast<void*>(&EngineSearch::OnBefore), raw);
  s->result->SetCallback(4, reinterpret_cast<void*>(&EngineSearch::OnCompleted), raw);
  s->result->SetCallback(12, reinterpret_cast<void*>(&EngineSearch::OnFailed), raw);
  return s;
}

// Submits one query, waits for its end and splits the time in two. It is meant for one query at a
// time, since the object tracks a single fingerprint and a single set of results.
bool RunEngineSearch(EngineSearch& s, const ScanQuery& query, EngineSearchTiming* timing, bool mayEndWithError) {
  rg_WenJianSouSuoJieGuo& r = *s.result;
  // The scan rows' match options: wildcard flags as given, regex case as asked.
  uint32_t flags = query.flags;
  if (query.kind == MatchKind::kRegex) flags = query.ignoreCase ? 0u : 0x4u /* case-sensitive */;
  r.settings.matchFlags.store(int32_t(flags));
  const std::wstring keyword(query.term.begin(), query.term.end());  // ASCII terms
  {
    std::lock_guard<std::mutex> g(s.mutex);
    s.done = false;
    s.failed = false;
  }
  // The next fingerprint is known before the submission, so no event is missed.
  s.waitFor.store(r.input.fingerprint.load() + 1);
  // Zero means not picked up yet, and the check after the wait relies on that.
  s.pickedUpNs.store(0);
  const int64_t submitted = EngineSearch::Now();
  const int32_t fp = s.engine->SubmitQuery(&r, keyword, query.kind == MatchKind::kRegex ? 1 : 0, nullptr, 0);
  // If the engine gave another fingerprint than predicted, the handlers were filtering for the
  // wrong query, so the run is given up.
  if (fp != s.waitFor.load()) return false;
  std::unique_lock<std::mutex> lock(s.mutex);
  // The condition is checked before sleeping, so a query that ended before this point returns at
  // once. After 60 seconds without an end the run counts as failed.
  if (!s.changed.wait_for(lock, std::chrono::seconds(60), [&] { return s.done; })) return false;
  // With mayEndWithError, only an end through event 12 is accepted; a discarded result still
  // fails.
  if (s.failed && !(mayEndWithError && s.errorEvent)) return false;
  timing->endedWithError = s.errorEvent;
  const int64_t picked = s.pickedUpNs.load();
  if (picked == 0) return false;
  // Submitted at 1,000,000 ns, picked up at 1,250,000 and completed at 5,250,000 gives a pickup of
  // 0.00025 s and a run of 0.004 s.
  timing->pickupSeconds = double(picked - submitted) * 1e-9;
  timing->runSeconds = double(s.completedNs - picked) * 1e-9;
  // Released before asking the engine for the count, so a handler that needs this mutex isn't held
  // up by that call.
  lock.unlock();
  timing->count = s.errorEvent ? -1 : r.GetCount();
  return true;
}
}  // namespace zem::bench
#else
namespace zem::bench {
class EngineSearch {};
bool HaveEngineSearch() { return false; }
EngineSearchPtr StartEngineSearch(const CorpusPlan&, int32_t, std::string* error) {
  *error = "not built yet";
  return nullptr;
}
bool RunEngineSearch(EngineSearch&, const ScanQuery&, EngineSearchTiming*, bool) { return false; }
}  // namespace zem::bench
#endif
namespace zem::bench {
// Defined where EngineSearch is complete, so deleting it also destroys the result and the engine
// in a build that has them.
void EngineSearchDeleter::operator()(EngineSearch* p) const { delete p; }

}  // namespace zem::bench
