// Benchmark of the file database on a real path corpus (tools/bench/make-corpus):
// fills the file table from a list of absolute paths the way a volume scan
// does, then times the name scans, the re-sorts and the index file's save and
// load as medians of several runs after a warm-up, with their result counts.
// Engine parts that are not built yet get a "not built yet" row. --check
// also compares every count with a plain scan of the path list (see
// corpus_oracle.h), and the table's paths, sorts and reloaded file with the
// list; it exits 1 on any difference.
//
//   bench_corpus [--check] [--json] [--no-engine] [--only-scans] [--only-store] [--runs N] [--workers N] [--index FILE] CORPUS [CHINESE_CORPUS]
//
// CORPUS is paths-N.txt (Debian package paths as C:\ paths), CHINESE_CORPUS
// zh-M.txt (Chinese names as D:\ paths); both from make-corpus.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/corpus/corpus_engine.h"
#include "bench/corpus/corpus_input.h"
#include "bench/corpus/corpus_lookup.h"
#include "bench/corpus/corpus_oracle.h"
#include "bench/corpus/corpus_store_split.h"
#include "engine/database/rows/db_support.h"
#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/index_file_database.h"
#include "engine/database/index_file/memory_report.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/textkit/text/wildcard.h"

using namespace zem::bench;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using rg_Zemlok_WenJianMing::NameView;
using zem::FileId;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  bool check = false;
  bool json = false;
  bool engine = true;   // --no-engine: skip the searches through the engine object
  bool steps = false;   // --steps: the save and load timing trees on stderr
  bool onlyScans = false;  // --only-scans: fill the tables and run the scans, nothing else
  bool onlyEngine = false;  // --only-engine: fill the tables and run the searches through the engine object only
  bool onlyStore = false;  // --only-store: fill the tables; sorts, lookups, save and load only
  bool onlySql = false;    // --only-sql: fill the tables and run the SQL rows, nothing else
  bool onlyLookups = false;  // --only-lookups: fill the tables and run the path lookups only
  int sqlCase = 0;           // --sql-case K: with --only-sql, the K-th SQL row alone (from 1)
  int runs = 5;
  int32_t workers = 0;  // of the scans; 0: SearchWorkers()
  std::wstring index = L"bench_corpus_index.dat";
  bool keepIndex = false;  // --keep-index: the index file stays for other benchmarks
  std::vector<std::wstring> corpora;
};

// One line of the table.
struct Measure {
  std::string corpus;
  std::string what;
  std::string status;     // empty: measured; else why not ("not built yet", "failed")
  double seconds = -1;    // median
  double best = -1;       // fastest run (less disturbed by other load on the machine)
  int runs = 0;
  int64_t count = -1;     // result count
  int64_t expected = -1;  // from the plain scan (--check), -1 when not checked
  std::string note;
  bool Mismatch() const { return expected >= 0 && count != expected; }
};

struct CorpusFacts {
  std::string label;
  std::string path;
  int64_t lines = 0, skipped = 0, rows = 0, folders = 0, names = 0;
  int64_t memoryBytes = 0;
  int32_t rowStride = 0;
};

// A search of the benchmark with the grep pattern that must give its count.
struct SearchCase {
  const char* label;
  ScanQuery query;
  OraclePattern oracle;  // empty grep: no plain equivalent, not checked
};

// Bytes per row of each structure of the table (in use + allocated spare).
std::string MemorySplit(const rg_WenJianShuJuKu& db, int64_t rows) {
  const rg_Zemlok_ShuJuKu::MemoryFigures m = rg_Zemlok_ShuJuKu::CollectDatabaseFigures(db);
  const struct {
    const char* what;
    int64_t used, spare;
  } parts[] = {{"rows", m.table, m.tableFree},           {"names", m.namePool, m.namePoolFree},
               {"name arrays", m.nameArrays, m.nameArraysFree}, {"sorted names", m.sortedIndex, m.sortedIndexFree},
               {"child index", m.childIndex, m.childIndexFree}, {"folder numbers", m.dirNumbers, m.dirNumbersFree},
               {"default order", m.defaultOrder, m.defaultOrderFree}, {"name rows", m.nameRows, m.nameRowsFree},
               {"values", m.valuePool, m.valuePoolFree},
               {"aliases", m.alias, 0}};
  std::string out = "per row:";
  const double n = rows > 0 ? double(rows) : 1;
  for (const auto& p : parts) {
    if (p.used + p.spare == 0) continue;
    char buf[96];
    std::snprintf(buf, sizeof buf, " %s %.1f+%.1f,", p.what, double(p.used) / n, double(p.spare) / n);
    out += buf;
  }
  if (!out.empty() && out.back() == ',') out.pop_back();
  return out + " (in use+spare)";
}

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Median seconds of `runs` timed calls after one untimed warm-up (and the
// fastest in *best); the count of the last call (-1 as soon as one call fails).
// prepare, when given, runs before each body outside the timed part.
double TimeMedian(int runs, const std::function<int64_t()>& body, int64_t* count, double* best,
                  const std::function<void()>& prepare = nullptr) {
  if (prepare) prepare();
  *count = body();
  std::vector<double> times;
  for (int r = 0; r < runs && *count >= 0; ++r) {
    if (prepare) prepare();
    const auto t0 = Clock::now();
    const int64_t c = body();
    times.push_back(Since(t0));
    if (c != *count) *count = -1;  // runs must agree
  }
  if (times.empty()) return -1;
  std::sort(times.begin(), times.end());
  *best = times.front();
  const size_t m = times.size() / 2;
  return times.size() % 2 ? times[m] : (times[m - 1] + times[m]) / 2;
}

std::string Fixed(double v, int digits) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

// The memory line's note: the table's own figure per row (the rows counted
// as used), the same with the row pages' unused rows, and the split.
std::string MemoryNote(const rg_WenJianShuJuKu& db) {
  const int64_t rows = db.RowCount();
  const double n = rows > 0 ? double(rows) : 1;
  const int64_t rowsRoom = rg_Zemlok_ShuJuKu::CollectDatabaseFigures(db).tableFree;
  return Fixed(double(db.GetMemorySize()) / n, 2) + " bytes per row (row stride " + std::to_string(db.RowStride()) +
         "), " + Fixed(double(db.GetMemorySize() + rowsRoom) / n, 2) + " with the row pages' unused rows; " +
         MemorySplit(db, rows);
}

std::string Grouped(int64_t v) {
  std::string s = std::to_string(v < 0 ? -v : v), out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i && (s.size() - i) % 3 == 0) out += ',';
    out += s[i];
  }
  return v < 0 ? "-" + out : out;
}

// A kept index carries this machine's id (empty: read from the system), so
// the engine's own load accepts it.
zem::dbfile::IndexFileEnv IndexEnv(bool kept) {
  zem::dbfile::IndexFileEnv env;
  env.machineGuid = kept ? L"" : L"bench-corpus";
  env.showErrorBoxes = false;
  return env;
}

// Result sort field codes (ZemSortField) the benchmark sorts by.
constexpr int32_t kSortByName = 1;   // 文件名
constexpr int32_t kSortBySize = 7;   // 文件大小
constexpr int32_t kSortByPath = 15;  // 文件路径

const uint32_t kCased = zem::kMatchQuestion | zem::kMatchStar | zem::kMatchCaseSensitive;
const uint32_t kUncased = zem::kMatchQuestion | zem::kMatchStar;

std::vector<SearchCase> PathCases() {
  return {
      {"scan \"lib\"", {MatchKind::kWildcard, "lib", kCased}, {"lib"}},
      {"scan \"wireguard\"", {MatchKind::kWildcard, "wireguard", kCased}, {"wireguard"}},
      {"scan \"*.desktop\"", {MatchKind::kWildcard, "*.desktop", kCased}, {"\\.desktop$"}},
      {"scan \"readme\" ignoring case", {MatchKind::kWildcard, "readme", kUncased}, {"readme", true}},
      {"scan regex \\.so\\.[0-9]+$", {MatchKind::kRegex, "\\.so\\.[0-9]+$", 0}, {"\\.so\\.[0-9]+$"}},
      {"scan \"qxzvkjw\" (no match)", {MatchKind::kWildcard, "qxzvkjw", kCased}, {"qxzvkjw"}},
  };
}

// The word list is in traditional characters.
std::vector<SearchCase> ChineseCases() {
  return {
      {"scan \"學\"", {MatchKind::kWildcard, "學", kCased}, {"學"}},
      {"scan \"*.docx\"", {MatchKind::kWildcard, "*.docx", kCased}, {"\\.docx$"}},
      {"scan variants \"学\" (finds 學)", {MatchKind::kWildcard, "学", kCased | zem::kMatchVariants}, {""}},
      {"scan pinyin initials \"xs\"", {MatchKind::kWildcard, "xs", kUncased | zem::kMatchPinyinInitials}, {""}},
      {"scan full pinyin \"xuesheng\"", {MatchKind::kWildcard, "xuesheng", kUncased | zem::kMatchFullPinyin}, {""}},
  };
}

class Bench {
 public:
  explicit Bench(const Options& o) : options_(o) {}

  // False when the corpus could not be read or filled (the reason is a measure).
  bool RunCorpus(const std::wstring& path, const std::vector<SearchCase>& cases);
  void AddNotBuiltRows();
  void Print() const;
  int32_t Workers() const { return options_.workers > 0 ? options_.workers : SearchWorkers(); }
  bool AnyMismatch() const {
    return std::any_of(measures_.begin(), measures_.end(), [](const Measure& m) { return m.Mismatch(); }) ||
           checkFailures_ > 0;
  }

 private:
  Measure& Add(const std::string& what) {
    measures_.push_back(Measure{facts_.empty() ? "" : facts_.back().label, what});
    return measures_.back();
  }
  void Fail(const std::string& what, const std::string& why) {
    std::fprintf(stderr, "check failed: %s: %s\n", what.c_str(), why.c_str());
    ++checkFailures_;
  }
  void CheckTable(const rg_WenJianShuJuKu& db, const CorpusPlan& plan, const char* which);
  void CheckSort(rg_WenJianShuJuKu& db, int32_t field, const IdList& ids, const OracleResult& oracle);
  void RunScans(rg_WenJianShuJuKu& db, const std::vector<SearchCase>& cases, const OracleResult* oracle,
                const char* suffix);
  void RunSorts(rg_WenJianShuJuKu& db, const OracleResult* oracle);
  void RunSqlRows(rg_WenJianShuJuKu& db, bool check);
  void RunPathLookups(const rg_WenJianShuJuKu& db, const CorpusPlan& plan, const OracleResult* oracle);
  // The database's save/load timing tree, on stderr (--steps).
  static void PrintSteps(const char* what, const rg_WenJianShuJuKu& db) {
    const std::string tree = zem::db::TextToUtf8(zem::FormatTimingTree(db.databaseTimingTable, zem::kStandardTimingLine));
    std::fprintf(stderr, "index file steps (%s):\n%s\n", what, tree.c_str());
  }
  void RunIndexFile(rg_WenJianShuJuKu& db, const CorpusPlan& plan, const std::vector<SearchCase>& cases,
                    const OracleResult* oracle);
  void SaveFileRows(const TimedIndexFileSystem& timedFs);
  void RunEngineSearches(const CorpusPlan& plan, const std::vector<SearchCase>& cases, const OracleResult* oracle);
  bool engineSearched_ = false;

  const Options& options_;
  std::vector<Measure> measures_;
  std::vector<CorpusFacts> facts_;
  int checkFailures_ = 0;
};

bool Bench::RunCorpus(const std::wstring& path, const std::vector<SearchCase>& cases) {
  CorpusFacts facts;
  facts.path = zem::Utf16ToUtf8(path);
  const size_t cut = facts.path.find_last_of("\\/");
  facts.label = cut == std::string::npos ? facts.path : facts.path.substr(cut + 1);
  facts_.push_back(facts);
  CorpusFacts& f = facts_.back();

  std::string text, error;
  auto t0 = Clock::now();
  if (!ReadCorpusFile(path, &text, &error)) {
    Add("read the corpus").status = "failed: " + error;
    ++checkFailures_;
    return false;
  }
  const double readSeconds = Since(t0);
  std::unique_ptr<OracleResult> oracle;
  if (options_.check) {
    std::vector<OraclePattern> patterns;
    for (const SearchCase& c : cases) patterns.push_back(c.oracle);
    oracle = std::make_unique<OracleResult>(RunOracle(text, patterns, true));
  }
  CorpusPlan plan;
  t0 = Clock::now();
  PlanCorpus(std::move(text), &plan);
  {
    Measure& m = Add("read the list and plan its rows (outside the database)");
    m.seconds = readSeconds + Since(t0);
    m.runs = 1;
    m.count = int64_t(plan.rows.size());
    m.note = Grouped(plan.lines) + " lines, " + Grouped(plan.duplicateLines) + " repeated, " +
             Grouped(plan.skippedLines) + " skipped";
  }
  f.lines = plan.lines;
  f.skipped = plan.skippedLines;

  auto db = std::make_unique<rg_WenJianShuJuKu>();
  SetUpFields(*db);
  t0 = Clock::now();
  const bool filled = FillRows(*db, plan, &error);
  const double fillSeconds = Since(t0);
  {
    Measure& m = Add("fill: rows and names");
    m.runs = 1;
    if (!filled) {
      m.status = "failed: " + error;
      ++checkFailures_;
      return false;
    }
    m.seconds = fillSeconds;
    m.count = db->RowCount();
    if (oracle) m.expected = oracle->entries;
    m.note = std::string("through ") + FillMethod();
  }
  t0 = Clock::now();
  FinishScan(*db);
  {
    Measure& m = Add("fill: sorted names, tree indexes, folder sizes");
    m.seconds = Since(t0);
    m.runs = 1;
  }
  {
    Measure& m = Add("fill: default order");
    if (!HaveSort()) {
      m.status = "not built yet";
    } else {
      t0 = Clock::now();
      const bool built = BuildDefaultOrder(*db);
      m.seconds = Since(t0);
      m.runs = 1;
      if (!built) m.status = "failed";
      else m.count = db->defaultOrderIds.count();
      if (oracle) m.expected = oracle->entries;
    }
  }
  if (HaveSort() && db->defaultOrderBuilt) {
    // Made by the first scan after a fill; here, so the memory line counts them.
    Measure& m = Add("fill: name rows");
    t0 = Clock::now();
    const int64_t listed = BuildNameRows(*db);
    m.seconds = Since(t0);
    m.runs = 1;
    if (listed < 0) m.status = "failed";
    else m.count = listed;
  }
  f.rows = db->RowCount();
  f.names = db->NameStore().Names().LiveCount();
  for (FileId id = 0; id < db->RowCount(); ++id) f.folders += db->IsDir(id) ? 1 : 0;
  f.memoryBytes = db->GetMemorySize();
  f.rowStride = db->RowStride();
  {
    Measure& m = Add("distinct names");
    m.count = f.names;
    if (oracle) m.expected = oracle->distinctNames;
  }
  {
    Measure& m = Add("folders");
    m.count = f.folders;
    if (oracle) m.expected = oracle->folders;
  }
  {
    Measure& m = Add("memory");
    m.count = f.memoryBytes;
    m.note = MemoryNote(*db);
  }
  if (oracle) CheckTable(*db, plan, "filled table");

  if (options_.onlyEngine) {
    db.reset();  // the engine object fills a table of its own
    if (!engineSearched_) RunEngineSearches(plan, cases, oracle.get());
    engineSearched_ = true;
    return true;
  }
  if (options_.onlySql) {
    RunSqlRows(*db, options_.check);
    return true;
  }
  if (options_.onlyLookups) {
    RunPathLookups(*db, plan, oracle.get());
    return true;
  }
  if (!options_.onlyStore) RunScans(*db, cases, oracle.get(), "");
  if (options_.onlyScans) return true;
  RunSorts(*db, oracle.get());
  if (!options_.onlyStore) RunSqlRows(*db, options_.check);
  RunPathLookups(*db, plan, oracle.get());
  RunIndexFile(*db, plan, cases, oracle.get());
  db.reset();  // the engine object fills a table of its own
  if (!engineSearched_ && options_.engine && !options_.onlyStore) RunEngineSearches(plan, cases, oracle.get());
  engineSearched_ = true;
  return true;
}

// Every planned row has its path, and its path finds it.
void Bench::CheckTable(const rg_WenJianShuJuKu& db, const CorpusPlan& plan, const char* which) {
  if (db.RowCount() != int32_t(plan.rows.size())) {
    Fail(which, "rows " + std::to_string(db.RowCount()) + ", planned " + std::to_string(plan.rows.size()));
    return;
  }
  int failures = 0;
  for (int32_t i = 0; i < db.RowCount() && failures < 5; ++i) {
    const PlannedRow& p = plan.rows[size_t(i)];
    const char* want = plan.text.data() + p.pathOffset;
    const NameView got = db.GetPathToBuffer(i, 0);
    if (got.length != int32_t(p.pathLength) || std::memcmp(got.bytes, want, p.pathLength) != 0) {
      Fail(which, "path of row " + std::to_string(i) + " is \"" + std::string(got.bytes ? got.bytes : "", size_t(got.length)) +
                      "\", not \"" + std::string(want, p.pathLength) + "\"");
      ++failures;
      continue;
    }
    const FileId found = db.FindIdByPath(want, int32_t(p.pathLength));
    if (found != i) {
      Fail(which, "path \"" + std::string(want, p.pathLength) + "\" finds " + std::to_string(found) + ", not " +
                      std::to_string(i));
      ++failures;
    }
    if (db.IsDir(i) != (p.folder ? 1 : 0)) {
      Fail(which, "row " + std::to_string(i) + " folder flag");
      ++failures;
    }
  }
}

void Bench::RunScans(rg_WenJianShuJuKu& db, const std::vector<SearchCase>& cases, const OracleResult* oracle,
                     const char* suffix) {
  for (size_t k = 0; k < cases.size(); ++k) {
    const SearchCase& c = cases[k];
    Measure& m = Add(std::string(c.label) + suffix);
    if (!HaveScan()) {
      m.status = "not built yet";
      continue;
    }
    std::string error;
    PreparedScanPtr scan = PrepareScan(c.query, &error);
    if (!scan) {
      m.status = "failed: " + error;
      continue;
    }
    // The scan's own split of each run; the note shows the median run's.
    std::vector<std::pair<double, ScanSplit>> runs;
    m.runs = options_.runs;
    m.seconds = TimeMedian(
        options_.runs,
        [&] {
          ScanSplit split;
          const int64_t n = RunScan(db, *scan, Workers(), &split);
          runs.emplace_back(split.total, split);
          return n;
        },
        &m.count, &m.best);
    if (m.count < 0) m.status = "failed";
    if (oracle && !c.oracle.grep.empty()) m.expected = oracle->counts[k];
    if (oracle && c.oracle.grep.empty()) m.note = "no plain equivalent, not checked";
    if (runs.size() > 1) {
      runs.erase(runs.begin());  // the warm-up
      std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      const ScanSplit& s = runs[runs.size() / 2].second;
      const std::string split = "median run: names " + Fixed(s.names * 1e3, 2) + ", rows " + Fixed(s.rows * 1e3, 2) +
                                ", order " + Fixed(s.order * 1e3, 2) + " ms; " + std::to_string(s.loops) +
                                " parallel loop" + (s.loops == 1 ? "" : "s") + "; " + Grouped(s.namesTested) +
                                " names matched by text";
      m.note = m.note.empty() ? split : m.note + "; " + split;
    }
  }
}

// The order of a re-sort, against the list: files before folders and names
// in natural order (field 1), sizes (7), paths in byte order (15).
void Bench::CheckSort(rg_WenJianShuJuKu& db, int32_t field, const IdList& ids,
                      const OracleResult& oracle) {
  const std::string what = "sort by field " + std::to_string(field);
  if (int64_t(ids.count()) != oracle.entries) {
    Fail(what, std::to_string(ids.count()) + " ids, " + std::to_string(oracle.entries) + " rows");
    return;
  }
  for (int32_t i = 1; i < ids.count(); ++i) {
    const FileId a = ids[i - 1], b = ids[i];
    bool inOrder = true;
    if (field == kSortByName) {
      // Ascending by name rank: files first, each group from the greatest name down.
      if (db.IsDir(a) != db.IsDir(b)) inOrder = !db.IsDir(a);
      else inOrder = rg_Zemlok_WenJianMing::NaturalCompareUtf8(db.GetNameView(a).bytes, db.GetNameView(b).bytes) >= 0;
    } else if (field == kSortBySize) {
      inOrder = db.GetSize(a) <= db.GetSize(b);
    }
    if (!inOrder) {
      Fail(what, "ids " + std::to_string(a) + " and " + std::to_string(b) + " out of order");
      return;
    }
  }
  if (field == kSortByPath) {
    for (int32_t i = 0; i < ids.count(); ++i) {
      const NameView p = db.GetPathToBuffer(ids[i], 0);
      if (std::string(p.bytes ? p.bytes : "", size_t(p.length)) != oracle.sortedPaths[size_t(i)]) {
        Fail(what, "position " + std::to_string(i) + " holds \"" + std::string(p.bytes, size_t(p.length)) +
                       "\", the list has \"" + oracle.sortedPaths[size_t(i)] + "\"");
        return;
      }
    }
  }
}

void Bench::RunPathLookups(const rg_WenJianShuJuKu& db, const CorpusPlan& plan, const OracleResult* oracle) {
  // Found ids that agree with the plan (hits and misses) as the count.
  Measure& m = Add("path lookups (FindIdByPath, one thread)");
  const LookupSample sample = SampleLookups(plan, 4000);
  m.runs = options_.runs;
  m.seconds = TimeMedian(options_.runs, [&] { return RunLookups(db, sample); }, &m.count, &m.best);
  if (oracle) m.expected = int64_t(sample.paths.size());
  if (m.seconds > 0)
    m.note = Grouped(int64_t(double(sample.paths.size()) / m.seconds)) + " lookups/s (median), " +
             Grouped(int64_t(sample.paths.size())) + " paths, a quarter misses, largest folder " +
             Grouped(sample.bigFolderChildren) + " children; the folders' name tables the lookups built: " +
             Grouped(db.ChildIndex().NameTables().TableCount()) + " tables, " +
             Fixed(double(db.ChildIndex().NameTables().Bytes()) / (1 << 20), 1) + " MiB";
}

void Bench::RunSorts(rg_WenJianShuJuKu& db, const OracleResult* oracle) {
  const struct {
    int32_t field;
    const char* label;
    bool builtPaths = false;  // the path sort by comparing built paths (the tree walk's fallback)
    bool ascending = true;
  } sorts[] = {{kSortByName, "sort all ids by name"},
               {kSortBySize, "sort all ids by size"},
               {kSortByPath, "sort all ids by path"},
               {kSortByPath, "sort all ids by path, descending", false, false},
               {kSortByPath, "sort all ids by path, built paths", true}};
  for (const auto& s : sorts) {
    Measure& m = Add(s.label);
    if (!HaveSort()) {
      m.status = "not built yet";
      continue;
    }
    IdList ids;
    m.runs = options_.runs;
    m.seconds = TimeMedian(
        options_.runs,
        [&]() -> int64_t {
          SetPathSortByTree(!s.builtPaths);
          const bool sorted = SortAllIds(db, s.field, s.ascending, &ids);
          SetPathSortByTree(true);
          return sorted ? int64_t(ids.count()) : -1;
        },
        &m.count, &m.best);
    if (m.count < 0) m.status = "failed";
    if (oracle) {
      m.expected = oracle->entries;
      if (m.count >= 0 && s.ascending) CheckSort(db, s.field, ids, *oracle);
    }
  }
}

// The save's file operations (the warm-up left out), then the floor: the
// saved bytes written again by plain writes, flushed and moved over the file.
void Bench::SaveFileRows(const TimedIndexFileSystem& timedFs) {
  std::vector<SaveIoRun> runs = timedFs.Runs();
  if (runs.size() > 1) runs.erase(runs.begin());
  Add("index file: save, file operations").note = SaveIoNote(runs);
  std::vector<uint8_t> bytes;
  {
    std::unique_ptr<zem::dbfile::IndexMappedFile> map = zem::dbfile::WindowsIndexFileSystem().MapReadOnly(options_.index);
    if (!map) return;
    bytes.assign(map->Data(), map->Data() + map->Size());
  }
  const struct {
    const char* label;
    size_t block;
  } floors[] = {{"index file: floor, the saved bytes in one write, flush, move", 0},
                {"index file: floor, the saved bytes in 4 MiB writes, flush, move", size_t(4) << 20}};
  for (const auto& f : floors) {
    Measure& m = Add(f.label);
    std::vector<SaveIoRun> plain;
    m.runs = options_.runs;
    m.seconds = TimeMedian(
        options_.runs,
        [&]() -> int64_t {
          SaveIoRun r;
          if (!PlainWriteFlushMove(bytes, options_.index, f.block, r)) return -1;
          plain.push_back(r);
          return int64_t(bytes.size());
        },
        &m.count, &m.best);
    if (m.count < 0) m.status = "failed";
    if (plain.size() > 1) plain.erase(plain.begin());
    m.note = PlainWriteNote(plain);
  }
}

void Bench::RunIndexFile(rg_WenJianShuJuKu& db, const CorpusPlan& plan, const std::vector<SearchCase>& cases,
                         const OracleResult* oracle) {
  const std::filesystem::path file(options_.index);
  int64_t bytes = -1;
  {
    Measure& m = Add("index file: save");
    zem::dbfile::DatabaseIndexTables tables(db);
    TimedIndexFileSystem timedFs(zem::dbfile::WindowsIndexFileSystem());
    zem::dbfile::IndexFileEnv env = IndexEnv(options_.keepIndex);
    env.fs = &timedFs;
    int saves = 0;
    m.runs = options_.runs;
    m.seconds = TimeMedian(
        options_.runs,
        [&]() -> int64_t {
          int lastError = 0;
          // The steps of the timed runs only: the warm-up sorts the names.
          if (saves++ == 1) zem::ResetTimingCounters(db.databaseTimingTable);
          timedFs.Begin();
          const int saved = zem::dbfile::SaveToFile(tables, options_.index, env, &lastError);
          timedFs.End();
          if (!saved) return -1;
          std::error_code ec;
          bytes = int64_t(std::filesystem::file_size(file, ec));
          return ec ? -1 : bytes;
        },
        &m.count, &m.best);
    if (m.count < 0) {
      m.status = "failed";
      return;
    }
    if (options_.steps) PrintSteps("save, the timed runs", db);
    m.note = "bytes on disk, " + Fixed(double(bytes) / double(std::max(1, db.RowCount())), 2) + " bytes per row";
    SaveFileRows(timedFs);
  }
  std::unique_ptr<rg_WenJianShuJuKu> loaded;
  {
    Measure& m = Add("index file: load");
    m.runs = options_.runs;
    int code = 0;
    std::vector<double> freed;
    m.seconds = TimeMedian(
        options_.runs,
        [&]() -> int64_t {
          loaded = std::make_unique<rg_WenJianShuJuKu>();
          zem::dbfile::DatabaseIndexTables tables(*loaded);
          code = zem::dbfile::LoadFromFile(tables, options_.index, IndexEnv(options_.keepIndex));
          return code == zem::dbfile::kLoadOk ? loaded->RowCount() : -1;
        },
        &m.count, &m.best,
        [&] {  // the previous run's table goes first, untimed: one extra table at a time
          if (!loaded) return;
          const auto t0 = Clock::now();
          loaded.reset();
          freed.push_back(Since(t0));
        });
    if (m.count < 0) m.status = "failed (load code " + std::to_string(code) + ")";
    if (!freed.empty()) {
      std::sort(freed.begin(), freed.end());
      m.note = "into an empty table; freeing the table before, untimed: " + Fixed(freed[freed.size() / 2] * 1e3, 1) + " ms (median)";
    }
    if (oracle) m.expected = oracle->entries;
    if (options_.steps && loaded) PrintSteps("load, last run", *loaded);
  }
  if (loaded && loaded->RowCount() > 0) {
    Measure& m = Add("memory, reloaded table");
    m.count = loaded->GetMemorySize();
    m.note = MemoryNote(*loaded);
  }
  std::error_code ec;
  if (!options_.keepIndex) std::filesystem::remove(file, ec);
  if (oracle && loaded && loaded->RowCount() > 0) {
    CheckTable(*loaded, plan, "reloaded table");
    if (!options_.onlyStore) RunScans(*loaded, cases, oracle, " (reloaded)");
  }
}

// The searches again through the engine object (search thread, executor,
// events, publication): pick-up to event 4 per search, submission to
// pick-up as a row of its own, and the fixed cost on a 10-row table.
void Bench::RunEngineSearches(const CorpusPlan& plan, const std::vector<SearchCase>& cases,
                              const OracleResult* oracle) {
  auto label = [](const std::string& scan) {
    if (scan.rfind("scan regex ", 0) == 0) return "engine object: regex search " + scan.substr(11);
    return "engine object: wildcard search " + scan.substr(5);
  };
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.empty() ? -1.0 : v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  };
  std::string error;
  EngineSearchPtr engine = HaveEngineSearch() ? StartEngineSearch(plan, Workers(), &error) : nullptr;
  std::vector<double> pickups;
  // One query timed: a warm-up, then the runs; the median and fastest run.
  auto timeQuery = [&](EngineSearch& e, const ScanQuery& q, Measure& m, bool mayEndWithError = false) {
    EngineSearchTiming t;
    if (!RunEngineSearch(e, q, &t, mayEndWithError)) {
      m.status = "failed";
      return;
    }
    std::vector<double> runs;
    for (int r = 0; r < options_.runs; ++r) {
      EngineSearchTiming u;
      if (!RunEngineSearch(e, q, &u, mayEndWithError) || u.count != t.count) {
        m.status = "failed";
        return;
      }
      runs.push_back(u.runSeconds);
      pickups.push_back(u.pickupSeconds);
    }
    m.runs = options_.runs;
    m.seconds = median(runs);
    m.best = *std::min_element(runs.begin(), runs.end());
    m.count = t.count;
    if (mayEndWithError)
      m.note = t.endedWithError ? "ended with event 12 (正则错误): the budget of match-limit hits was spent"
                                : "completed: fewer limit hits than the budget";
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const SearchCase& c = cases[k];
    Measure& m = Add(label(c.label));
    if (!engine) {
      m.status = HaveEngineSearch() ? "failed: " + error : "not built yet";
      continue;
    }
    timeQuery(*engine, c.query, m);
    if (oracle && !c.oracle.grep.empty()) m.expected = oracle->counts[k];
  }
  {
    // A pattern that backtracks past its match limit on every name with a
    // dot: the search stops once it spent its budget of limit hits.
    Measure& m = Add("engine object: regex search ^(.*.*)*\\.$ (spends its match-limit budget)");
    if (!engine) m.status = HaveEngineSearch() ? "failed: " + error : "not built yet";
    else timeQuery(*engine, ScanQuery{MatchKind::kRegex, "^(.*.*)*\\.$", 0, false}, m, true);
  }
  {
    Measure& m = Add("engine object: submission to pick-up by the search thread");
    if (pickups.empty()) {
      m.status = engine ? "failed" : HaveEngineSearch() ? "failed: " + error : "not built yet";
    } else {
      m.runs = int(pickups.size());
      m.seconds = median(pickups);
      m.best = *std::min_element(pickups.begin(), pickups.end());
    }
  }
  engine.reset();
  {
    Measure& m = Add("engine object: fixed cost of a search on a 10-row table (\"lib\")");
    CorpusPlan small;
    small.text = plan.text;
    small.rows.assign(plan.rows.begin(), plan.rows.begin() + std::min<size_t>(10, plan.rows.size()));
    EngineSearchPtr tiny = HaveEngineSearch() ? StartEngineSearch(small, Workers(), &error) : nullptr;
    if (!tiny) m.status = HaveEngineSearch() ? "failed: " + error : "not built yet";
    else timeQuery(*tiny, cases.front().query, m);
  }
}

void Bench::AddNotBuiltRows() {
  facts_.push_back(CorpusFacts{"engine"});
  {
    Measure& m = Add("empty parallel loop in the engine arena (fixed cost of a scan's loop)");
    if (!EmptyParallelLoop(Workers())) {
      m.status = "not built yet";
    } else {
      m.runs = std::max(options_.runs, 20);
      m.seconds = TimeMedian(m.runs, [&]() -> int64_t { return EmptyParallelLoop(Workers()) ? 0 : -1; }, &m.count,
                             &m.best);
      m.count = -1;
    }
  }
  {
    const int helpers = std::max(1, Workers() - 1);
    Measure& m = Add("wake " + std::to_string(helpers) +
                     " threads asleep in WaitOnAddress (the host's floor under that loop)");
    SleepingTeam team(helpers);
    m.runs = std::max(options_.runs, 20);
    m.seconds = TimeMedian(m.runs, [&]() -> int64_t { return team.WakeAll(), 0; }, &m.count, &m.best,
                           SleepingTeam::Settle);
    m.count = -1;
  }
}

// The SQL queries over the default order (see SqlCases).
void Bench::RunSqlRows(rg_WenJianShuJuKu& db, bool check) {
  const std::vector<SqlCase>& cases = SqlCases();
  for (size_t k = 0; k < cases.size(); ++k) {
    if (options_.sqlCase > 0 && size_t(options_.sqlCase) != k + 1) continue;
    Measure& m = Add(cases[k].label);
    if (!HaveSql()) {
      m.status = "not built yet";
      continue;
    }
    std::string error;
    m.runs = options_.runs;
    m.seconds = TimeMedian(options_.runs, [&] { return RunSqlCase(db, k, &error); }, &m.count, &m.best);
    if (m.count < 0) m.status = "failed" + (error.empty() ? std::string() : ": " + error);
    const std::string phases = TakeSqlPhaseNote(k);
    if (check) m.expected = ExpectedSqlCase(db, k);
    m.note = std::string("count: ") + cases[k].figure + (phases.empty() ? "" : "; " + phases);
    if (k != kSqlSizeTopCase) continue;
    // The best rows by size are kept from one run for the next while the
    // rows stand: the same query, each run after a write of one row.
    Measure& w = Add(std::string(cases[k].label) + ", each after a write of one row");
    const FileId written = db.defaultOrderIds.count() > 0 ? db.defaultOrderIds[0] : 0;
    w.runs = options_.runs;
    w.seconds = TimeMedian(
        options_.runs, [&] { return RunSqlCase(db, k, &error); }, &w.count, &w.best,
        [&] { db.SetSize(written, db.GetSize(written)); });
    if (w.count < 0) w.status = "failed" + (error.empty() ? std::string() : ": " + error);
    if (check) w.expected = m.expected;
    w.note = m.note;
  }
}

std::string JsonText(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') out += '\\', out += char(c);
    else if (c < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      out += b;
    } else out += char(c);
  }
  return out + "\"";
}

void Bench::Print() const {
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  if (options_.json) {
    std::string out = "{\"processors\":" + std::to_string(processors) + ",\"scan_workers\":" +
                      std::to_string(Workers()) + ",\"runs\":" + std::to_string(options_.runs) + ",\"corpora\":[";
    bool first = true;
    for (const CorpusFacts& f : facts_) {
      if (f.path.empty()) continue;
      out += std::string(first ? "" : ",") + "{\"label\":" + JsonText(f.label) + ",\"path\":" + JsonText(f.path) +
             ",\"lines\":" + std::to_string(f.lines) + ",\"rows\":" + std::to_string(f.rows) +
             ",\"folders\":" + std::to_string(f.folders) + ",\"distinct_names\":" + std::to_string(f.names) +
             ",\"memory_bytes\":" + std::to_string(f.memoryBytes) + ",\"row_stride\":" + std::to_string(f.rowStride) +
             "}";
      first = false;
    }
    out += "],\"measures\":[";
    for (size_t i = 0; i < measures_.size(); ++i) {
      const Measure& m = measures_[i];
      out += std::string(i ? "," : "") + "{\"corpus\":" + JsonText(m.corpus) + ",\"what\":" + JsonText(m.what);
      if (!m.status.empty()) out += ",\"status\":" + JsonText(m.status);
      if (m.seconds >= 0) out += ",\"seconds\":" + Fixed(m.seconds, 6) + ",\"runs\":" + std::to_string(m.runs);
      if (m.best >= 0) out += ",\"best_seconds\":" + Fixed(m.best, 6);
      if (m.count >= 0) out += ",\"count\":" + std::to_string(m.count);
      if (m.expected >= 0) out += ",\"expected\":" + std::to_string(m.expected) +
                                  ",\"check\":" + (m.Mismatch() ? "\"mismatch\"" : "\"ok\"");
      if (!m.note.empty()) out += ",\"note\":" + JsonText(m.note);
      out += "}";
    }
    out += "]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return;
  }
  std::string out = "logical processors: " + std::to_string(processors) + ", scan workers: " +
                    std::to_string(Workers()) + "; medians of " + std::to_string(options_.runs) +
                    " runs after a warm-up\n";
  for (const CorpusFacts& f : facts_) {
    if (f.path.empty()) continue;
    out += f.label + ": " + Grouped(f.lines) + " paths -> " + Grouped(f.rows) + " rows (" + Grouped(f.folders) +
           " folders), " + Grouped(f.names) + " distinct names\n";
  }
  out += "\n| corpus | measure | median | best | runs | count | check | note |\n|---|---|---:|---:|---:|---:|---|---|\n";
  auto ms = [](double s) { return s < 0 ? std::string() : Fixed(s * 1000, s < 0.1 ? 2 : 0) + " ms"; };
  for (const Measure& m : measures_) {
    const std::string time = m.status.empty() ? ms(m.seconds) : m.status;
    std::string check = m.expected < 0 ? "" : m.Mismatch() ? "MISMATCH (" + Grouped(m.expected) + ")" : "ok";
    out += "| " + m.corpus + " | " + m.what + " | " + time + " | " + ms(m.best) + " | " +
           (m.runs ? std::to_string(m.runs) : "") + " | " +
           (m.count >= 0 ? Grouped(m.count) : "") + " | " + check + " | " + m.note + " |\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_corpus [--check] [--json] [--no-engine] [--runs N] [--workers N] [--index FILE] CORPUS [CHINESE_CORPUS]\n"
               "  CORPUS          paths-N.txt from tools/bench/make-corpus (C:\\ paths)\n"
               "  CHINESE_CORPUS  zh-M.txt from the same script (D:\\ paths)\n"
               "  --check         compare every count with a plain scan of the list; exit 1 on a difference\n"
               "  --no-engine     skip the searches through the engine object (search thread to event 4)\n"
               "  --json          print JSON instead of the table\n"
               "  --runs N        timed runs per measure after the warm-up (default 5)\n"
               "  --workers N     worker count of the scans (default: logical processors - 1)\n"
               "  --index FILE    where the index file is saved and loaded (removed after)\n"
               "  --keep-index    leave the index file in place (bench_diskatlas reads it)\n"
               "  --steps         print the index file's save and load steps (timing tree) on stderr\n"
               "  --only-scans    fill the tables and run the scans only\n"
               "  --only-engine   fill the tables and run the searches through the engine object only\n"
               "  --only-sql      fill the tables and run the SQL rows only\n"
               "  --only-lookups  fill the tables and run the path lookups only\n"
               "  --sql-case K    run the K-th SQL row alone (from 1)\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    if (a == L"--check") o.check = true;
    else if (a == L"--engine") o.engine = true;  // the default; kept for older command lines
    else if (a == L"--no-engine") o.engine = false;
    else if (a == L"--steps") o.steps = true;
    else if (a == L"--only-scans") o.onlyScans = true;
    else if (a == L"--only-engine") o.onlyEngine = true;
    else if (a == L"--only-store") o.onlyStore = true;
    else if (a == L"--keep-index") o.keepIndex = true;
    else if (a == L"--only-sql") o.onlySql = true;
    else if (a == L"--only-lookups") o.onlyLookups = true;
    else if (a == L"--json") o.json = true;
    else if (a == L"--runs" && i + 1 < argc) o.runs = std::max(1, _wtoi(argv[++i]));
    else if (a == L"--index" && i + 1 < argc) o.index = argv[++i];
    else if (a == L"--sql-case" && i + 1 < argc) o.sqlCase = std::max(1, _wtoi(argv[++i]));
    else if (a == L"--workers" && i + 1 < argc) o.workers = std::max(1, _wtoi(argv[++i]));
    else if (a.size() > 1 && a[0] == L'-') return Usage();
    else o.corpora.push_back(a);
  }
  if (o.corpora.empty() || o.corpora.size() > 2) return Usage();
  StartEngineArena();
  Bench bench(o);
  bench.RunCorpus(o.corpora[0], PathCases());
  if (o.corpora.size() > 1) bench.RunCorpus(o.corpora[1], ChineseCases());
  bench.AddNotBuiltRows();
  bench.Print();
  std::fflush(stdout);
  if (o.check && bench.AnyMismatch()) {
    std::fprintf(stderr, "bench_corpus --check: counts differ from the plain scan of the list\n");
    return 1;
  }
  return 0;
}
