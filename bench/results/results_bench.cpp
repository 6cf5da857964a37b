// Benchmark of a result object over a synthetic table built as a scan
// builds it (names with realistic reuse, folders, sizes, times, scores):
//   - the result's sort order re-sorted by name, size, modification time
//     and path (SetSortFieldUser) beside the bulk sort alone on the same
//     table, and one InsertId/RemoveId patch;
//   - AppendFound of 16384-id batches and the PublishResults swap;
//   - the per-type counts behind zem_result_GetFileTypeStats;
//   - ApplyBoosts with 10 path and 10 extension rules on every id, which
//     reorders them by boosted score;
//   - SelectAll's copy and CopySelectedInOrder of every id, and the removal
//     of 100,000 selected ids (a folder deleted);
//   - the SQL result page (three columns: text, int64, int32) of 1000 and
//     100000 rows out of the whole table, and a page of 10000 groups.
// Each step prints the median and the fastest of N runs and the median CPU
// time of the process (all threads) over the step.
//   bench_results [rows] [runs] [only] [index]   (default: 1000000 5; only:
//       time just the steps whose name holds this text, "-" for all; index:
//       also save the table there, for bench_results_dll)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "bench/bench_rng.h"
#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/index_file_database.h"
#include "engine/database/orders/parallel_sort.h"
#include "engine/database/orders/sort_keys.h"
#include "engine/foundation/message_box.h"
#include "engine/results/result_boosts.h"
#include "engine/results/result_object.h"
#include "engine/results/sql_result_json.h"
#include "engine/search/engine.h"
#include "engine/foundation/text/text_utils.h"

using namespace rg_Zemlok_ShuJuKu;
using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;
using Clock = std::chrono::steady_clock;
using IdList = zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

namespace {

using zem::bench::Rng;

const char* const kCommonFiles[] = {"index.js", "README.md", "package.json", "LICENSE", "main.js", "__init__.py",
                                    "Makefile", "style.css", "index.html", "config.json", "test.js", "icon.png"};
const char* const kCommonDirs[] = {"src", "lib", "test", "dist", "node_modules", "docs", "bin", "include"};
const char* const kExts[] = {"txt", "js", "png", "jpg", "dll", "h", "cpp", "pdf", "docx", "xml"};

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// CPU time of the whole process (every thread), ms.
double ProcessCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  auto ms = [](const FILETIME& f) { return double((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e4; };
  return ms(kernel) + ms(user);
}

const char* g_only = nullptr;

template <class Setup, class Step>
void Time(const char* what, int runs, Setup&& setup, Step&& step) {
  if (g_only && !std::strstr(what, g_only)) return;
  std::vector<double> t, cpu;
  for (int i = 0; i <= runs; ++i) {
    setup();
    const double c = ProcessCpuMs();
    const auto a = Clock::now();
    step();
    const auto b = Clock::now();
    if (i > 0) {  // the first run warms up
      t.push_back(Ms(a, b));
      cpu.push_back(ProcessCpuMs() - c);
    }
  }
  std::sort(t.begin(), t.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("%-52s %10.3f ms median %10.3f ms fastest %9.1f ms CPU median\n", what, t[t.size() / 2], t.front(),
              cpu[cpu.size() / 2]);
  std::fflush(stdout);
}

// Two steps in turn, pairSetup before each pair and setup before each step:
// the median and fastest of each and the median of the pair differences
// (first minus second).
template <class PairSetup, class Setup, class StepA, class StepB>
void TimePair(const char* a, const char* b, int runs, PairSetup&& pairSetup, Setup&& setup, StepA&& stepA,
              StepB&& stepB) {
  if (g_only && !std::strstr(a, g_only) && !std::strstr(b, g_only)) return;
  std::vector<double> ta, tb, diff;
  auto timed = [&](auto&& step) {
    setup();
    const auto t0 = Clock::now();
    step();
    return Ms(t0, Clock::now());
  };
  for (int i = 0; i <= runs; ++i) {
    // Each goes first in every other pair (the second of a pair can reuse
    // memory the first just gave back).
    double a0, b0;
    pairSetup();
    if (i % 2 == 0) {
      a0 = timed(stepA);
      b0 = timed(stepB);
    } else {
      b0 = timed(stepB);
      a0 = timed(stepA);
    }
    if (i == 0) continue;  // the first pair warms up
    ta.push_back(a0);
    tb.push_back(b0);
    diff.push_back(a0 - b0);
  }
  std::sort(ta.begin(), ta.end());
  std::sort(tb.begin(), tb.end());
  std::sort(diff.begin(), diff.end());
  std::printf("%-52s %10.3f ms median %10.3f ms fastest\n", a, ta[ta.size() / 2], ta.front());
  std::printf("%-52s %10.3f ms median %10.3f ms fastest\n", b, tb[tb.size() / 2], tb.front());
  std::printf("  order beyond the bulk sort: %.3f ms median of %zu pairs\n", diff[diff.size() / 2], diff.size());
  std::fflush(stdout);
}

void BuildTable(rg_WenJianShuJuKu& db, int32_t rows, std::vector<FileId>& dirs) {
  for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间"}) db.AddField(f, L"");
  db.ResetFieldTable();
  Rng rng{0x9E3779B97F4A7C15ull};
  rg_Zemlok_WenJianMing::NameIndexMap map;
  zem::Text err;
  char name[64];
  auto add = [&](const char* n, int len, FileId parent, bool dir) {
    const FileId id = db.AllocRow(0, &err);
    db.SetNameIndex(id, db.NameStore().AddName(map, {n, len}));
    db.SetFileType(id, dir ? kDirectoryType : uint8_t(1 + rng.Below(200)));
    db.SetSize(id, dir ? 0 : rng.Below(1u << 24));
    db.SetTime40(id, kKnownModifyTime, 13000000000LL + rng.Below(1u << 28));
    db.SetRatingRaw(id, uint16_t(rng.Below(64)));
    db.SetParent(id, parent);
    return id;
  };
  dirs.push_back(add("C:", 2, -1, true));
  for (int32_t i = 1; i < rows; ++i) {
    const FileId parent = dirs[dirs.size() > 16 && rng.Below(2) ? dirs.size() - 1 - rng.Below(16)
                                                                 : rng.Below(uint32_t(dirs.size()))];
    const uint32_t r = rng.Below(100);
    int len;
    const bool dir = r < 8;
    if (dir) len = rng.Below(3) ? std::snprintf(name, sizeof name, "dir_%d", i)
                                : std::snprintf(name, sizeof name, "%s", kCommonDirs[rng.Below(8)]);
    else if (r < 40) len = std::snprintf(name, sizeof name, "%s", kCommonFiles[rng.Below(12)]);
    else if (r < 75) len = std::snprintf(name, sizeof name, "file%u.%s", rng.Below(50000), kExts[rng.Below(10)]);
    else len = std::snprintf(name, sizeof name, "item_%08x_%d.%s", uint32_t(rng.Next()), i, kExts[rng.Below(10)]);
    const FileId id = add(name, len, parent, dir);
    if (dir) dirs.push_back(id);
  }
  db.NameStore().Sorted().Rebuild(true);
  db.RebuildTreeIndexes();
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (argc > 3 && std::strcmp(argv[3], "-") != 0) g_only = argv[3];
  zem::SetMessageBoxRecording(true);
  std::printf("rows %d, runs %d, hardware threads %u\n", rows, runs, std::thread::hardware_concurrency());

  auto* engine = new rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei();
  engine->SetResultFactory([] { return new rg_WenJianSouSuoJieGuo(); });
  std::vector<FileId> dirs;
  engine->lock.WriteLock();
  auto& db = engine->database;
  const auto t0 = Clock::now();
  BuildTable(db, rows, dirs);
  engine->lock.WriteUnlock();
  std::printf("table of %d rows built in %.0f ms\n", db.RowCount(), Ms(t0, Clock::now()));
  if (argc > 4) {
    engine->lock.WriteLock();
    zem::dbfile::DatabaseIndexTables tables(db);
    zem::dbfile::IndexFileEnv env;  // this machine's GUID, as the engine loads it
    env.showErrorBoxes = false;
    int lastError = 0;
    const int saved = zem::dbfile::SaveToFile(tables, zem::Utf8ToUtf16(argv[4]), env, &lastError);
    engine->lock.WriteUnlock();
    std::printf("index file %s: %s (%d)\n", argv[4], saved ? "saved" : "NOT saved", lastError);
  }

  auto* r = static_cast<rg_WenJianSouSuoJieGuo*>(engine->CreateResult());
  engine->lock.ReadLock();

  // ---- Sort orders ----
  struct Field {
    const char* name;
    int32_t field;
  } fields[] = {{"SetSortFieldUser 文件名 (name)", 1}, {"SetSortFieldUser 文件大小 (size)", 7},
                {"SetSortFieldUser 修改时间 (time)", 5}, {"SetSortFieldUser 文件路径 (path)", 15}};
  for (const Field& f : fields) {
    // The order's re-sort and the bulk sort alone on the same table, run in
    // turn in the same direction (the direction changing between pairs) so
    // both see the same load.
    const std::string bulk = std::string("  bulk sort alone ") + (f.name + 17);
    IdList sorted;
    int32_t way = 0;
    TimePair(f.name, bulk.c_str(), std::min(runs, 4), [&] { way ^= 1; }, [&] { sorted.Release(); },
             [&] { r->sortOrder.SetSortFieldUser(f.field, way); },
             [&] {
               int32_t field = f.field;
               SortAllIdsByField(db, sorted, field, f.field == 1 ? 1 - way : way);
             });
  }
  r->sortOrder.SetSortFieldUser(7, 1);
  {
    // One change: the id leaves the order and comes back at its place.
    Rng rng{42};
    std::vector<FileId> picks;
    for (int i = 0; i < 1000; ++i) picks.push_back(FileId(rng.Below(uint32_t(db.RowCount()))));
    Time("RemoveId + InsertId x1000 (文件大小, all ids)", runs, [] {}, [&] {
      for (FileId id : picks) {
        r->sortOrder.RemoveId(id);
        r->sortOrder.InsertId(id);
      }
    });
  }

  // ---- Streaming and publication ----
  std::vector<int32_t> all(size_t(db.RowCount()));
  for (int32_t i = 0; i < db.RowCount(); ++i) all[size_t(i)] = i;
  int32_t fingerprint = 0;
  Time("AppendFound 16384-id batches (all ids)", runs, [&] {
    fingerprint = r->input.SetQuery(L"x", 0, nullptr);
    r->FireBeforeSearch(fingerprint);
  }, [&] {
    for (size_t at = 0; at < all.size(); at += 16384)
      r->AppendFound(all.data() + at, int32_t(std::min<size_t>(16384, all.size() - at)), fingerprint, 0, 0);
  });
  std::printf("  appended %d\n", r->GetCount());
  {
    IdList fresh;
    Time("PublishResults (swap of all ids)", runs, [&] {
      fingerprint = r->input.SetQuery(L"x", 0, nullptr);
      r->searching.store(1);
      fresh.Assign(all.data(), int32_t(all.size()));
    }, [&] { r->PublishResults(fresh, fingerprint, nullptr); });
  }
  int32_t counts[256];
  Time("CountFileTypes (all ids)", runs, [] {}, [&] { r->CountFileTypes(counts); });

  // ---- Boosts ----
  r->sortOrder.SetSortFieldUser(0, 0);
  for (int i = 0; i < 10; ++i) {
    const std::string path = zem::Utf16ToUtf8(db.GetPathText(dirs[size_t(1 + i * (dirs.size() - 1) / 10)]));
    r->boosts.AddPathRule(path, 100 + i);
    r->boosts.AddExtRule(kExts[i], i % 2 ? 50 : -50);
  }
  rg_Zemlok_SouSuoJieGuo1::BoostRun run;
  run.db = &db;
  run.sortField = r->sortOrder.Field();
  run.sortWay = r->sortOrder.Direction();
  IdList found;
  bool reordered = false;
  // The found ids in score order, as a search over the default order leaves them.
  {
    IdList byScore;
    int32_t field = kSortRating;
    rg_Zemlok_ShuJuKu::SortAllIdsByField(db, byScore, field, 0);
    all.assign(byScore.begin(), byScore.end());
  }
  Time("ApplyBoosts + ReorderByBoost, 10+10 rules (all ids)", runs,
       [&] { found.Assign(all.data(), int32_t(all.size())); },
       [&] { reordered = r->boosts.ApplyBoosts(run, found); });
  std::printf("  reordered: %s\n", reordered ? "yes" : "NO");
  {
    std::vector<int16_t> scores(all.size());
    for (size_t i = 0; i < all.size(); ++i) scores[i] = int16_t(db.GetRating(all[i]));
    Time("ReorderByBoost alone (all ids)", runs, [&] { found.Assign(all.data(), int32_t(all.size())); },
         [&] { rg_Zemlok_SouSuoJieGuo1::rg_YunHangShiPingFenPaiXuQi::ReorderByBoost(db, scores, 0, nullptr, found); });
  }

  // ---- Selection ----
  {
    IdList list;
    list.Assign(all.data(), int32_t(all.size()));
    r->lock.WriteLock();
    r->ids.swap(list);
    r->lock.WriteUnlock();
  }
  Time("SelectAll copy (all ids)", runs, [] {}, [&] {
    r->lock.WriteLock();
    r->selection.Release();
    r->selection.AssignLive(r->ids.data(), r->ids.count());
    r->lock.WriteUnlock();
  });
  std::vector<int32_t> copy(all.size());
  int32_t copied = 0;
  Time("CopySelectedInOrder (all ids)", runs, [] {},
       [&] { copied = r->CopySelectedInOrder(copy.data(), int32_t(copy.size())); });
  std::printf("  copied %d\n", copied);
  {
    // A 100,000-file folder deleted from a fully selected result: one
    // pass over the ids and one over the selection.
    std::vector<FileId> gone;
    for (size_t i = 0; i < all.size() && gone.size() < 100000; i += std::max<size_t>(1, all.size() / 100000))
      gone.push_back(all[i]);
    zem::PageBitArray marks;
    marks.Resize(db.RowCount());
    for (FileId id : gone) marks.Set(id);
    IdList list;
    int32_t removed = 0;
    Time("RemoveMarkedIds of 100000 selected ids (all selected)", runs, [&] {
      list.Assign(all.data(), int32_t(all.size()));
      r->lock.WriteLock();
      r->ids.swap(list);
      r->selection.AssignLive(r->ids.data(), r->ids.count());
      r->lock.WriteUnlock();
    }, [&] { removed = r->RemoveMarkedIds(gone, marks); });
    std::printf("  removed %d, selected %d\n", removed, r->selection.Count());
  }
  engine->lock.ReadUnlock();

  // ---- SQL result page ----
  rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei out;
  out.AddColumn("FName", 1);
  out.AddColumn("Size", 3);
  out.AddColumn("Depth", 2);
  auto& depth = std::get<std::vector<int32_t>>(out.columns[2]);
  for (int32_t id = 0; id < db.RowCount(); ++id) {
    out.AppendText(0, zem::Utf16ToUtf8(db.GetNameText(id)));
    out.AppendInt64(1, int64_t(db.GetSize(id)));
    depth.push_back(id % 31);
  }
  size_t bytes = 0;
  for (int32_t limit : {1000, 100000}) {
    const std::string what = "SQL page of " + std::to_string(limit) + " rows (3 columns)";
    Time(what.c_str(), runs, [] {}, [&] { bytes = rg_Zemlok_SouSuoJieGuo1::BuildSqlResultJson(&out, false, 5000, limit).size(); });
    std::printf("  %zu UTF-16 units\n", bytes);
  }
  rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei grouped;
  grouped.AddColumn("Ext", 1);
  for (int g = 0; g < 10000; ++g) {
    auto* item = grouped.groups.AddNew();
    item->keyInt = g;
    item->keyText = "ext" + std::to_string(g);
    item->count = 100 + g;
    item->sum = int64_t(g) * 1000;
    item->min = g;
    item->max = g * 2;
    item->GetAggValues() = {item->count, item->sum};
    int64_t* stats = item->GetStats();
    for (int s = 0; s < 22; ++s) stats[s] = g + s;
  }
  Time("SQL page of 10000 groups with statistics", runs, [] {},
       [&] { bytes = rg_Zemlok_SouSuoJieGuo1::BuildSqlResultJson(&grouped, true, 0, 10000).size(); });
  std::printf("  %zu UTF-16 units\n", bytes);

  std::fflush(stdout);
  // Ends without the run-time's exit handlers (a thread's storage teardown can hang them under Wine).
  std::_Exit(0);
}
