// Benchmark of the file database's parallel sorts and scans on synthetic
// tables built the way a volume scan builds them (bulk names with realistic
// reuse, appended rows, one index rebuild): SortAllIdsByField by name, size,
// path and modification time; ParallelScanRows over the default order with a
// wildcard term, a regular expression (PCRE2 with JIT, one match block per
// worker slot) and a term that matches nothing; ParallelFilterIdList per
// strategy with the type test; and one default-order patch (removal and
// insertion of a row). Each parallel step runs with 1 thread and with all
// cores; the speed-up is the ratio.
//   bench_database_sort [rows ...]      (default: 1000000 10000000)
//   BENCH_SKIP_SLOW=1 skips the single-thread path sort of the largest table.
#define PCRE2_STATIC
// Has to precede pcre2.h: it makes the plain pcre2_ names stand for the 8-bit functions, which fit
// names stored as bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_rng.h"
#include "engine/database/orders/default_order.h"
#include "engine/database/orders/id_filter.h"
#include "engine/database/orders/parallel_sort.h"
#include "engine/database/orders/row_scan.h"
#include "engine/database/orders/sort_keys.h"
#include "engine/foundation/threads/engine_arena.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/textkit/text/text_condition.h"
#include "engine/textkit/text/wildcard.h"

using namespace rg_Zemlok_ShuJuKu;
using Clock = std::chrono::steady_clock;
using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

namespace {

using zem::bench::Rng;

// BuildTable picks from these three lists with the literal bounds 12, 8 and 10; change a list's
// length together with its bound.
const char* const kCommonFiles[] = {"index.js", "README.md", "package.json", "LICENSE", "main.js", "__init__.py",
                                    "Makefile", "style.css", "index.html", "config.json", "test.js", "icon.png"};
const char* const kCommonDirs[] = {"src", "lib", "test", "dist", "node_modules", "docs", "bin", "include"};
const char* const kExts[] = {".txt", ".js", ".png", ".jpg", ".dll", ".h", ".cpp", ".pdf", ".docx", ".xml"};

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Fills an empty database from a fixed seed, so a given row count gives the same table on each
// run. Fields are set up before the first row, and the sorted names and tree indexes are built
// once after the last row instead of being kept up to date for each one.
void BuildTable(rg_WenJianShuJuKu& db, int32_t rows) {
  for (const wchar_t* f : {L"文件大小", L"修改时间", L"文件属性"}) db.AddField(f, L"");
  db.ResetFieldTable();
  Rng rng{0x9E3779B97F4A7C15ull};
  rg_Zemlok_WenJianMing::NameIndexMap map;
  std::vector<FileId> dirs;
  zem::Text err;
  char name[64];
  auto add = [&](const char* n, int len, FileId parent, bool dir) {
    const FileId id = db.AllocRow(0, &err);
    db.SetNameIndex(id, db.NameStore().AddName(map, {n, len}));
    db.SetFileType(id, dir ? kDirectoryType : uint8_t(1 + rng.Below(200)));
    const uint32_t size = dir ? 0 : rng.Below(1u << 24);
    db.SetSize(id, size);
    db.SetTime40(id, kKnownModifyTime, 13000000000LL + rng.Below(1u << 28));
    db.SetParent(id, parent);
    return id;
  };
  dirs.push_back(add("C:", 2, -1, true));
  for (int32_t i = 1; i < rows; ++i) {
    // Half of the time the parent is one of the 16 newest folders, otherwise any folder. With 100
    // folders the first case picks indexes 84 to 99; the size test keeps the subtraction from
    // going below zero. A parent is always an earlier row, so the tree has no cycles.
    const FileId parent = dirs[dirs.size() > 16 && rng.Below(2) ? dirs.size() - 1 - rng.Below(16)
                                                                 : rng.Below(uint32_t(dirs.size()))];
    // Out of 100 rows about 8 are folders, 32 carry a common file name, 35 a numbered name that
    // recurs, and 25 a name made unique by the row number i.
    const uint32_t r = rng.Below(100);
    int len;
    const bool dir = r < 8;
    if (dir) len = rng.Below(3) ? snprintf(name, sizeof name, "dir_%d", i)
                                : snprintf(name, sizeof name, "%s", kCommonDirs[rng.Below(8)]);
    else if (r < 40) len = snprintf(name, sizeof name, "%s", kCommonFiles[rng.Below(12)]);
    else if (r < 75) len = snprintf(name, sizeof name, "file%u%s", rng.Below(50000), kExts[rng.Below(10)]);
    else len = snprintf(name, sizeof name, "item_%08x_%d%s", uint32_t(rng.Next()), i, kExts[rng.Below(10)]);
    const FileId id = add(name, len, parent, dir);
    if (dir) dirs.push_back(id);
  }
  db.NameStore().Sorted().Rebuild(true);
  db.RebuildTreeIndexes();
}

// A prepared search over the engine's text-condition matcher or PCRE2.
class BenchSearch : public ScanSearchParams {
 public:
  static constexpr uint32_t kFlags = zem::kMatchQuestion | zem::kMatchStar;
  // Kind 0 compiles the keyword as a text condition and leaves the PCRE2 members null; the other
  // kind compiles it as a regular expression.
  BenchSearch(const char* keyword, int32_t kind) : kind_(kind) {
    if (kind == 0) {
      matcher_.Compile(keyword, zem::kEncodingUtf8, '|', ' ', 1, 1);
      return;
    }
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(keyword), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
    // The result needs no check: without JIT code pcre2_match falls back to its interpreter, which
    // finds the same matches more slowly.
    if (code_) pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
    // A match writes into its match block, so workers running at once need separate ones, while
    // the compiled pattern is only read and can be shared.
    for (auto& m : match_) m = pcre2_match_data_create_from_pattern(code_, nullptr);
  }
  ~BenchSearch() override {
    // Both free functions accept null, so this also holds for the wildcard kind, which created
    // neither.
    for (auto* m : match_) pcre2_match_data_free(m);
    pcre2_code_free(code_);
  }
  int32_t MatchKind() const override { return kind_; }
  // These fixed answers make the benchmark a plain scan of last names: no full paths, no scope to
  // test and no cancelling partway.
  bool FullPathSearch() const override { return false; }
  int IsCancelled() const override { return 0; }
  tbb::task_group_context* ResultContext() const override { return nullptr; }
  int MatchName(const char* text, int32_t length, uint64_t mask, int32_t slot) const override {
    if (kind_ == 1) {
      if (!code_) return 0;
      pcre2_match_data* m = match_[size_t(slot < 0 ? 0 : slot % kSlots)];
      // A match returns zero or more; no match and errors are negative, and both count as no hit.
      return pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text), size_t(length), 0, 0, m, nullptr) >= 0;
    }
    // The mask rules out names that cannot match any group before the costlier text comparison
    // runs. Both calls must get the same flags, or the pretest could reject a name that Match
    // would accept.
    if (matcher_.FirstCandidateGroup(mask, kFlags) < 0) return 0;
    return matcher_.Match(0, text, length, mask, kFlags, nullptr) >= 0;
  }
  int32_t FirstCandidateGroup(uint64_t mask) const override { return matcher_.FirstCandidateGroup(mask, kFlags); }
  bool HasScope() const override { return false; }
  int IsInScope(const rg_WenJianShuJuKu&, FileId) const override { return 1; }

 private:
  static constexpr int kSlots = 128;  // one more slot than any arena here holds
  int32_t kind_;
  rg_WenBenTiaoJian_TongPeiFu::rg_WenBenTiaoJianPiPeiQi matcher_;
  pcre2_code* code_ = nullptr;
  pcre2_match_data* match_[kSlots] = {};
};

// Returns the shortest of the repeats in milliseconds, since outside load can only lengthen a run.
template <class F>
double Best(int repeats, F&& f) {
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) {
    const auto a = Clock::now();
    f();
    best = std::min(best, Ms(a, Clock::now()));
  }
  return best;
}

// The factor is the first time over the second: 120 ms against 20 ms prints x6.00. A skipped
// single-thread run passes 0 and therefore prints 0.0 ms and x0.00.
void Report(const char* what, double one, double all) {
  std::printf("  %-34s %10.1f ms  %10.1f ms  x%.2f\n", what, one, all, one / all);
}

// Measures every step on one table. The order of the steps matters: sorts, scans and filters only
// read the table, while the patches at the end change its default order.
void Run(int32_t rows, int32_t cores, bool skipSlow) {
  rg_WenJianShuJuKu db;
  const auto b0 = Clock::now();
  BuildTable(db, rows);
  std::printf("%d rows (table built in %.1f s, %d names)\n", rows, Ms(b0, Clock::now()) / 1000,
              db.NameStore().count());
  {
    Rng pick{99};
    int64_t bytes = 0;
    for (int i = 0; i < 10000; ++i) bytes += db.GetPathToBuffer(FileId(pick.Below(uint32_t(rows))), 0).length;
    // The clock starts after the random picks, so only the paths built in id order are timed. The
    // byte total is printed, which keeps the loop from being optimized away.
    const auto a = Clock::now();
    const int32_t n = std::min(rows, 1000000);
    for (int32_t i = 0; i < n; ++i) bytes += db.GetPathToBuffer(i, 0).length;
    std::printf("  average path %.0f bytes (sample of 10000 rows); %d paths built in %.0f ms on one thread\n",
                double(bytes) / (10000 + n), n, Ms(a, Clock::now()));
  }
  std::printf("  %-34s %13s  %13s  %s\n", "step", "1 thread", "all cores", "speed-up");

  struct SortCase {
    const char* label;
    int32_t field;
  } sorts[] = {{"sort by 文件名", kSortName}, {"sort by 文件大小", kSortSize}, {"sort by 修改时间", kSortModifyTime},
               {"sort by 文件路径", kSortPath}};
  for (const SortCase& s : sorts) {
    rg_DaYeShuZu_int ids;
    auto once = [&] {
      int32_t f = s.field;
      SortAllIdsByField(db, ids, f, 1);
    };
    const bool slow = s.field == kSortPath && skipSlow;
    SetSortParallelism(1);
    // The path sort is the slow one and runs once per setting; the others report the better of two
    // runs.
    const double one = slow ? 0 : Best(s.field == kSortPath ? 1 : 2, once);
    SetSortParallelism(cores);
    const double all = Best(s.field == kSortPath ? 1 : 2, once);
    // Zero goes back to the default parallelism, which is measured here and also stays in force
    // for the rest of the run.
    SetSortParallelism(0);
    const double half = Best(s.field == kSortPath ? 1 : 2, once);
    Report(s.label, one, all);
    std::printf("  %-34s %10s     %10.1f ms (the sorts' default: half the processors)\n", "", "", half);
  }

  const auto& order = GetDefaultOrder(db);
  struct ScanCase {
    const char* label;
    const char* keyword;
    int32_t kind;
  } scans[] = {{"scan wildcard \"file12*\"", "file12*", 0},
               {"scan regex \"^item_[0-9a-f]{3}1\"", "^item_[0-9a-f]{3}1", 1},
               {"scan matching nothing \"qqzzxx\"", "qqzzxx", 0}};
  rg_DaYeShuZu_int out;
  for (const ScanCase& s : scans) {
    // Built outside the timed calls, so compiling the pattern is not part of the scan times.
    BenchSearch search(s.keyword, s.kind);
    int32_t hits = 0;
    const double one = Best(3, [&] { hits = ParallelScanRows(db, 1, order, &out, search, FileTypeSet{}); });
    // Leaves one processor free but never goes below one worker: 8 cores give 7, and both 2 cores
    // and 1 core give 1.
    const double all = Best(3, [&] { ParallelScanRows(db, cores - 1 > 1 ? cores - 1 : 1, order, &out, search, FileTypeSet{}); });
    const double full = Best(3, [&] { ParallelScanRows(db, cores, order, &out, search, FileTypeSet{}); });
    // The all-cores column shows the faster of the two worker counts; the line below gives the
    // time with one processor left out.
    Report(s.label, one, std::min(all, full));
    std::printf("  %-34s %d hits; %.1f ms with processors minus one\n", "", hits, all);
  }

  // The filter with the type test (folders) over the default order, and over
  // a short list for the position strategy.
  rg_DaYeShuZu_int input;
  input.Assign(order.data(), order.count());
  rg_DaYeShuZu_int shortList;
  // Just under a 64th of the table: 1,000,000 rows give 15,624 ids. The lower bound keeps one id
  // for tables with fewer than 128 rows.
  shortList.Assign(order.data(), std::max(1, rows / 64 - 1));
  FileTypeSet folders;
  folders.Set(kDirectoryType);
  // The test carries the address of folders as a plain integer, so folders must stay alive and in
  // place until the last filter run is done.
  RowTest byType{&MatchFileType, {reinterpret_cast<intptr_t>(&folders), 0, 0, 0}};
  // The strategy is named by the caller here, so all three can be timed on the same full list and
  // compared.
  struct FilterCase {
    const char* label;
    IdFilterStrategy strategy;
    const rg_DaYeShuZu_int* list;
  } filters[] = {{"filter: positions (rows/64 ids)", IdFilterStrategy::kPositions, &shortList},
                 {"filter: positions (all ids)", IdFilterStrategy::kPositions, &input},
                 {"filter: bitmaps (all ids)", IdFilterStrategy::kBitmap, &input},
                 {"filter: position map (all ids)", IdFilterStrategy::kPositionMap, &input}};
  for (const FilterCase& f : filters) {
    auto run = [&](int32_t workers) {
      return Best(3, [&] {
        ParallelFilterIdListWith(f.strategy, db, &zem::EngineArena(), nullptr, workers, f.list->data(),
                                 f.list->count(), &out, byType);
      });
    };
    // C++ leaves open which of the two runs is evaluated first; neither uses the other's result.
    Report(f.label, run(1), run(cores));
  }

  // One default-order patch: a row leaves its place and comes back (the
  // removal writes a hole, the insertion compacts it and searches again).
  Rng rng{12345};
  const int patches = 2000;
  std::vector<FileId> picks;
  // The ids are copied out before the first patch, because the patches change the order they are
  // drawn from. The same row can be drawn more than once.
  for (int i = 0; i < patches; ++i) picks.push_back(order[int32_t(rng.Below(uint32_t(order.count())))]);
  auto& mutableDb = db;
  const auto p0 = Clock::now();
  int ok = 0;
  for (FileId id : picks) ok += RemoveFromDefaultOrder(mutableDb, id) + InsertIntoDefaultOrder(mutableDb, id);
  // Milliseconds for all patches turned into microseconds for one: 50 ms over 2000 patches is 25
  // us.
  const double perPatch = Ms(p0, Clock::now()) / patches * 1000;
  const auto r0 = Clock::now();
  // Nothing is inserted between these removals, so the holes pile up for the single insertion
  // timed next. Apart from picks[0] the rows are not put back, so a step that needs the full
  // default order has to come before this one.
  for (FileId id : picks) ok += RemoveFromDefaultOrder(mutableDb, id);
  const double perRemoval = Ms(r0, Clock::now()) / patches * 1000;
  const auto i0 = Clock::now();
  ok += InsertIntoDefaultOrder(mutableDb, picks[0]);
  const double burstInsert = Ms(i0, Clock::now()) * 1000;
  std::printf("  default-order patch: %.1f us per removal + insertion, %.1f us per removal alone, %.0f us for\n"
              "  the insertion that compacts %d holes (%d calls succeeded)\n",
              perPatch, perRemoval, burstInsert, patches, ok);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int32_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(int32_t(std::atol(argv[i])));
  if (sizes.empty()) sizes = {1000000, 10000000};
  // hardware_concurrency may return 0 when the count is unknown; the lower bound keeps at least
  // one worker.
  const int32_t cores = int32_t(std::max(1u, std::thread::hardware_concurrency()));
  std::printf("database sort and scan benchmark, %d logical processors\n", cores);
  // Tables are measured one after another, and each database is freed when Run returns, so only
  // one is in memory at a time. The last size listed is the one treated as largest for the skip,
  // so give sizes in rising order.
  for (int32_t rows : sizes) Run(rows, cores, getenv("BENCH_SKIP_SLOW") && rows == sizes.back());
  return 0;
}
