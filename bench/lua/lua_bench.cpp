// Lua host benchmark on the path corpus (tools/bench/make-corpus): the table
// is filled as a scan fills it (the corpus benchmark's planner and fill),
// then, per script, Prepare's cost per worker state and the filter's
// throughput over the default order in the engine's task arena (each worker
// calls its own state, as the search's row test does), a program walking
// db.files and db.find, and the cost of one re-test (prepare and run a
// filter on one row). Timings are medians of --runs runs after a warm-up.
//
//   bench_lua.exe [--runs N] [--workers N] [--runaway-mb N] [--runaway-only] corpus.txt
#include <windows.h>
// psapi after windows.h
#include <psapi.h>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/corpus/corpus_engine.h"
#include "bench/corpus/corpus_input.h"
#include "engine/database/orders/default_order.h"
#include "engine/foundation/threads/engine_arena.h"
#include "engine/lua/lua_host.h"
#include "engine/results/result_object.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using Clock = std::chrono::steady_clock;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using rg_Zemlok_WenJianSouSuo::IdList;
using zem::FileId;
namespace lh = rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.empty() ? -1 : v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

struct Options {
  int runs = 5;
  int workers = 0;  // 0: the engine arena's concurrency
  int runawayMb = 256;  // the runaway filter's limit per state; 0: not run
  bool runawayOnly = false;
  std::wstring corpus;
};

// Times body runs+1 times (the first a warm-up); the median and fastest.
struct Timing {
  double median = -1, best = -1;
  int64_t count = -1;
  bool ok = true;
};
Timing Time(int runs, const std::function<int64_t()>& body) {
  Timing t;
  t.count = body();
  if (t.count < 0) {
    t.ok = false;
    return t;
  }
  std::vector<double> s;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = Clock::now();
    const int64_t c = body();
    s.push_back(Since(t0));
    if (c != t.count) t.ok = false;
  }
  t.median = Median(s);
  t.best = *std::min_element(s.begin(), s.end());
  return t;
}

void Row(const char* what, const Timing& t, int64_t rows, const std::string& note = "") {
  if (!t.ok) {
    std::printf("%-64s failed %s\n", what, note.c_str());
    return;
  }
  const double rate = rows > 0 && t.median > 0 ? double(rows) / t.median : 0;
  std::printf("%-64s %10.2f ms (best %8.2f) %9lld found", what, t.median * 1000, t.best * 1000,
              static_cast<long long>(t.count));
  if (rate > 0) std::printf(" %8.2f M rows/s", rate / 1e6);
  if (!note.empty()) std::printf("  %s", note.c_str());
  std::printf("\n");
}

// The process's peak working set in bytes (0 when unknown).
size_t PeakBytes() {
  PROCESS_MEMORY_COUNTERS c = {};
  c.cb = sizeof c;
  return GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c) ? c.PeakWorkingSetSize : 0;
}

class LuaBench {
 public:
  LuaBench(rg_WenJianShuJuKu& db, const Options& o)
      : db_(db), o_(o), arena_(o.workers > 0 ? o.workers : zem::EngineArena().max_concurrency()) {
    const auto& order = rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
    for (int32_t i = 0; i < order.count(); ++i)
      if (order[i] >= 0) ids_.push_back(order[i]);
    // Scripts see a result object of the engine's kind (output columns,
    // cancellation test, progress events), as in a search.
    result_.database = &db;
    result_.input.fingerprint.store(1);
  }
  int32_t Concurrency() { return arena_.max_concurrency(); }

  int64_t Rows() const { return int64_t(ids_.size()); }

  // One filter script: Prepare per state, then the parallel scan.
  void Filter(const char* label, const std::string& script) {
    lh::rg_LuaSouSuoCanShu params;
    rg_TolvarMoKuai_json::rg_HaXiBiao7 error;
    const zem::Text text = zem::Utf8ToUtf16(script);
    const int32_t workers = Workers();
    int32_t states = 0;
    const Timing prep = Time(o_.runs, [&]() -> int64_t {
      result_.ClearLuaOutput();
      if (!params.Prepare(nullptr, &db_, text, 0, workers, nullptr, 0, &result_, 1, &error, 0, 0)) return -1;
      states = params.WorkerCount();
      return states;
    });
    if (!prep.ok) {
      std::printf("%-64s failed: %s\n", label, zem::Utf16ToUtf8(error.ToText()).c_str());
      return;
    }
    params.SetTotal(int32_t(ids_.size()));
    const Timing scan = Time(o_.runs, [&]() -> int64_t { return Scan(params); });
    Row(label, scan, Rows(), params.FirstError().empty() ? "" : "first error: " + params.FirstError());
    char note[96];
    std::snprintf(note, sizeof note, "%d states, %.3f ms per state", states, prep.median * 1000 / states);
    std::printf("%-64s %10.2f ms (best %8.2f)           %s\n", "  Prepare", prep.median * 1000, prep.best * 1000, note);
  }

  // A runaway filter (a table growing without end) on every worker at once,
  // with the states' memory limit lowered to limitMb: the peak the process
  // reaches stays within the workers' limits (each state refuses past its own).
  void Runaway(int32_t limitMb) {
    lh::rg_LuaSouSuoCanShu params;
    params.memoryLimitBytes = size_t(limitMb) << 20;
    const zem::Text text = zem::Utf8ToUtf16(
        "return function(f) local t = {} while true do t[#t + 1] = string.rep('x', 64) .. #t end end");
    const size_t before = PeakBytes();
    if (!params.Prepare(nullptr, &db_, text, 0, Workers(), nullptr, 0, &result_, 1, nullptr, 0, 0)) {
      std::printf("runaway filter: Prepare failed\n");
      return;
    }
    const int32_t n = std::min<int32_t>(int32_t(ids_.size()), Concurrency());
    std::atomic<int32_t> failed{0};
    const auto t0 = Clock::now();
    arena_.execute([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, n, 1), [&](const tbb::blocked_range<int32_t>& r) {
        const int slot = tbb::this_task_arena::current_thread_index();
        for (int32_t i = r.begin(); i < r.end(); ++i) {
          params.BindFile(slot, ids_[size_t(i)], db_.GetLiveRow(ids_[size_t(i)]), i);
          if (!params.CallFilter(slot)) failed.fetch_add(1);
        }
      });
    });
    const double seconds = Since(t0);
    std::printf("%-64s %d of %d files refused in %.2f s; process peak %.0f MB (was %.0f MB); %d states x %d MB; "
                "first error: %s\n",
                "runaway filter, memory limit per state", failed.load(), n, seconds, double(PeakBytes()) / 1048576,
                double(before) / 1048576, params.WorkerCount(), limitMb, params.FirstError().c_str());
  }

  // The sum of a column's cells over the files (the AddValue filter's check).
  void CheckColumnSum(const char* column, int64_t runsDone) {
    const int32_t k = result_.FindLuaColumn(column, int32_t(std::strlen(column)));
    if (k < 0) return;
    const auto& c = result_.luaColumns[size_t(k)];
    int64_t sum = 0, files = 0;
    for (int32_t i = 0; i < c.cells.count(); ++i) sum += c.cells[i];
    for (FileId id : ids_) files += db_.IsDir(id) ? 0 : 1;
    std::printf("%-64s %s (cells sum %lld, %lld files x %lld scans)\n", "  check", sum == files * runsDone ? "ok" : "WRONG",
                static_cast<long long>(sum), static_cast<long long>(files), static_cast<long long>(runsDone));
  }

  // A program: Prepare (one state per arena slot, as the search raises it) and one run.
  void Program(const char* label, const std::string& script) {
    lh::rg_LuaSouSuoCanShu params;
    rg_TolvarMoKuai_json::rg_HaXiBiao7 error;
    const zem::Text text = zem::Utf8ToUtf16(script);
    std::string failure;
    const Timing t = Time(o_.runs, [&]() -> int64_t {
      IdList out;
      if (!params.Prepare(nullptr, &db_, text, 1, 1, ids_.data(), int32_t(ids_.size()), &result_, 1, &error, 1, 0) ||
          !params.RunExec(out)) {
        failure = params.FirstError();
        return -1;
      }
      params.ReleaseVms();
      return out.count();
    });
    Row(label, t, Rows(), failure);
  }

  // The re-test of one changed file: prepare a filter and call it once.
  void Retest(const char* label, const std::string& script) {
    lh::rg_LuaSouSuoCanShu params;
    const zem::Text text = zem::Utf8ToUtf16(script);
    const FileId id = ids_[ids_.size() / 2];
    const Timing t = Time(o_.runs * 20, [&]() -> int64_t {
      if (!params.Prepare(nullptr, &db_, text, 0, 1, nullptr, 0, &result_, 1, nullptr, 0, 0)) return -1;
      params.BindFile(0, id, db_.GetLiveRow(id), 0);
      const int64_t m = params.CallFilter(0);
      params.ReleaseVms();
      return m;
    });
    Row(label, t, 0);
  }

 private:
  // One state per arena slot and one for a caller outside it, as the search prepares them.
  int32_t Workers() { return arena_.max_concurrency() + 1; }

  // As the search's row test: each arena slot binds and calls its own state.
  int64_t Scan(lh::rg_LuaSouSuoCanShu& params) {
    std::atomic<int64_t> found{0};
    const int32_t n = int32_t(ids_.size());
    arena_.execute([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, n, 1024), [&](const tbb::blocked_range<int32_t>& r) {
        const int slot = tbb::this_task_arena::current_thread_index();
        int64_t local = 0;
        for (int32_t i = r.begin(); i < r.end(); ++i) {
          const FileId id = ids_[size_t(i)];
          params.BindFile(slot, id, db_.GetLiveRow(id), i);
          local += params.CallFilter(slot);
        }
        found.fetch_add(local, std::memory_order_relaxed);
      });
    });
    return found.load();
  }

  rg_WenJianShuJuKu& db_;
  Options o_;
  tbb::task_arena arena_;
  rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo result_;
  std::vector<int32_t> ids_;
};

int Usage() {
  std::fprintf(stderr, "usage: bench_lua.exe [--runs N] [--workers N] [--runaway-mb N] [--runaway-only] corpus.txt\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    if (a == L"--runs" && i + 1 < argc) o.runs = std::max(1, _wtoi(argv[++i]));
    else if (a == L"--workers" && i + 1 < argc) o.workers = std::max(1, _wtoi(argv[++i]));
    else if (a == L"--runaway-mb" && i + 1 < argc) o.runawayMb = std::max(0, _wtoi(argv[++i]));
    else if (a == L"--runaway-only") o.runawayOnly = true;
    else if (!a.empty() && a[0] == L'-') return Usage();
    else o.corpus = a;
  }
  if (o.corpus.empty()) return Usage();
  std::string text, error;
  if (!zem::bench::ReadCorpusFile(o.corpus, &text, &error)) {
    std::fprintf(stderr, "cannot read the corpus: %s\n", error.c_str());
    return 1;
  }
  zem::bench::CorpusPlan plan;
  zem::bench::PlanCorpus(std::move(text), &plan);
  zem::bench::StartEngineArena();
  auto db = std::make_unique<rg_WenJianShuJuKu>();
  zem::bench::SetUpFields(*db);
  if (!zem::bench::FillRows(*db, plan, &error)) {
    std::fprintf(stderr, "fill failed: %s\n", error.c_str());
    return 1;
  }
  zem::bench::FinishScan(*db);
  if (!zem::bench::BuildDefaultOrder(*db)) {
    std::fprintf(stderr, "no default order\n");
    return 1;
  }
  LuaBench b(*db, o);
  std::printf("rows: %lld; scan concurrency: %d; hardware threads: %u; runs: %d\n",
              static_cast<long long>(b.Rows()), b.Concurrency(), std::thread::hardware_concurrency(), o.runs);
  if (!o.runawayOnly) {
    b.Filter("filter true (the binding and the call alone)", "true");
    b.Filter("filter f.size() > 100", "f.size() > 100");
    b.Filter("filter f.wildcard(\"*.so*\")", "f.wildcard(\"*.so*\")");
    b.Filter("filter string.find(f.fname(), \"lib\", 1, true)", "string.find(f.fname(), \"lib\", 1, true)");
    b.Filter("filter f.fpath():find(\"share\")", "f.fpath():find(\"share\")");
    b.Filter("filter (advanced) files per parent with output.AddValue",
             "local k = output.GetKeyIndex('files')\n"
             "return function(f)\n"
             "  if not f.isdir() then output.AddValue(k, f.parentid(), 1) end\n"
             "  return true\n"
             "end");
    b.CheckColumnSum("files", o.runs + 1);
    b.Program("program: every file of db.files() with size > 100",
              "local t = {}\nfor f in db.files() do if f.size() > 100 then t[#t + 1] = f.id() end end\nreturn t");
    b.Program("program: db.find(\"*.desktop\")",
              "local t = {}\nfor f in db.find('*.desktop') do t[#t + 1] = f.id() end\nreturn t");
  }
  if (o.runawayMb > 0) b.Runaway(o.runawayMb);
  b.Retest("re-test of one file (Prepare one state + one call)", "f.size() > 100 and f.wildcard('*.so*')");
  return 0;
}
