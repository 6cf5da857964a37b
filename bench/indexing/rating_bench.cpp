// Rating benchmark: RateNewRows over a table of about 1.3 million rows, as
// the pass after a drive scan runs it (engine arena, half the processors),
// then each term of RateFile on its own, single-threaded: the path rules,
// the name and path heuristics, the prefix and segment rules, and building
// the paths they all start from.
//
//   bench_rating.exe [--runs N] [corpus.txt ...]
//
// With corpus files (one absolute path per line, as bench/corpus uses) the
// table is made of their paths; without, of a deterministic synthetic
// corpus shaped like a Windows machine (system folders, program folders,
// package trees, user documents, a recycle bin, Chinese names on D:). The
// rules are this machine's (the Wine prefix's). Timings under Wine on a busy
// machine vary up to 2x: note the core count and the load with any figure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_rng.h"
// The corpus planner of bench/corpus, compiled in here so every program of
// this folder builds from its own single source.
#include "bench/corpus/corpus_input.cpp"
#include "engine/database/database.h"
#include "engine/foundation/memory/sysutil.h"
#include "engine/indexing/rating/path_heuristics.h"
#include "engine/indexing/rating/rating.h"

#if ZEM_BENCH_HAVE_RATE_NEW_ROWS
#include "engine/indexing/walker/new_row_passes.h"
#endif

namespace {

using rg_Zemlok_MeiJuWenJian_PingFen::rg_WenJianPingFenLei;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using zem::FileId;
using Clock = std::chrono::steady_clock;

// Constant answers with no lock behind them: one write level, no read level. main declares the
// owner before the database that holds it, so it is destroyed after it.
class BenchOwner final : public rg_Zemlok_ShuJuKu::DatabaseOwner {
 public:
  int WriteDepth() const override { return 1; }
  int ReadDepth() const override { return 0; }
  int ParentSizeOption() const override { return 0; }
};

// ---- Synthetic corpus ----

const char* const kWords[] = {"Microsoft", "Common",  "Files",   "Shared",  "Tools",   "Data",   "Cache",
                              "lib",       "include", "src",     "assets",  "Plugins", "Update", "Resources",
                              "locale",    "en-US",   "zh-CN",   "bin",     "x64",     "Release", "temp",
                              "Packages",  "Profile", "Default", "Extensions", "build", "docs",  "images"};
// FileName draws from these with the fixed bounds 28, 20 and 10. Changing the length of a list
// means changing its bound there too.
const char* const kExtensions[] = {"dll", "exe", "txt", "json", "js",  "png", "xml", "ini", "dat", "mui",
                                   "pdf", "docx", "jpg", "log", "tmp", "lnk", "h",   "cpp", "zip", "md"};
const char* const kChinese[] = {"报告", "下载", "照片", "项目", "会议纪要", "备份", "合同", "音乐", "视频", "资料"};

std::string Hex(zem::bench::Rng& rng, int n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(digits[rng.Below(16)]);
  return s;
}

// Of the 20 kinds, 0 and 1 give 32 hex digits, 2 an uninstaller name, 3 and 4 a Chinese word with
// a number, and the other 15 a common word with a number. A kind of 4 may give 报告1987.pdf.
std::string FileName(zem::bench::Rng& rng) {
  const uint32_t kind = rng.Below(20);
  std::string stem;
  if (kind < 2) stem = Hex(rng, 32);
  else if (kind < 3) stem = "unins00" + std::to_string(rng.Below(10));
  else if (kind < 5) stem = kChinese[rng.Below(10)] + std::to_string(rng.Below(2025));
  else stem = std::string(kWords[rng.Below(28)]) + "_" + std::to_string(rng.Below(100000));
  return stem + "." + kExtensions[rng.Below(20)];
}

// Paths of files under folders of each shape, until about rows rows
// (folders included) are planned.
std::string SyntheticCorpus(size_t rows) {
  // The seed is fixed so that each run of a build rates the same paths and its figures can be
  // compared with earlier ones.
  zem::bench::Rng rng{0x5EED1234ABCDull};
  std::string out;
  const char* const roots[] = {"C:\\Windows\\System32",
                               "C:\\Windows\\WinSxS",
                               "C:\\Program Files",
                               "C:\\Program Files (x86)",
                               "C:\\ProgramData\\Package Cache",
                               "C:\\Users\\u\\AppData\\Local",
                               "C:\\Users\\u\\AppData\\Roaming",
                               "C:\\Users\\u\\Desktop",
                               "C:\\Users\\u\\Documents",
                               "C:\\Users\\u\\Downloads",
                               "D:\\$RECYCLE.BIN\\S-1-5-21-1004",
                               "D:\\项目\\web\\node_modules",
                               "D:\\下载",
                               "E:\\src\\.git\\objects",
                               "F:\\照片"};
  // The target is tested only between folders, so the count can pass it by up to 25: one last
  // round adds at most 24 files and 2 for its folders.
  size_t planned = 0;
  while (planned < rows) {
    std::string folder = roots[rng.Below(15)];
    const uint32_t depth = rng.Below(5);
    for (uint32_t d = 0; d < depth; ++d) {
      folder += "\\";
      // About one level in six gets a random hex name, which is rarely met twice. The others come
      // from the word list, so separate rounds often meet in the same folder.
      folder += rng.Below(6) == 0 ? Hex(rng, 8) : kWords[rng.Below(28)];
    }
    const uint32_t files = 1 + rng.Below(24);
    for (uint32_t f = 0; f < files; ++f) {
      out += folder + "\\" + FileName(rng) + "\n";
      ++planned;
    }
    // Integer division: a depth of 3 adds 1. Half is an estimate, as part of the folders on the
    // way already exist from earlier rounds.
    planned += depth / 2;  // folders made along the way (about)
  }
  return out;
}

// ---- Table ----

bool Fill(rg_WenJianShuJuKu& db, const zem::bench::CorpusPlan& plan) {
  rg_Zemlok_WenJianMing::NameIndexMap names;
  zem::Text error;
  for (size_t i = 0; i < plan.rows.size(); ++i) {
    const auto& row = plan.rows[i];
    const FileId id = db.AllocRow(0, &error);
    // Row ids must equal plan indexes, because row.parent is an index into the plan and is stored
    // below as a row id. One id out of step would hang later rows under the wrong folders, so the
    // fill stops.
    if (id != FileId(i)) return false;
    const int32_t name =
        db.NameStore().AddName(names, {plan.text.data() + row.nameOffset, int32_t(row.nameLength)});
    db.SetNameIndex(id, name);
    // Every file gets type 0, whatever its extension; only folders are told apart, which IsDir
    // later passes on to the rater.
    db.SetFileType(id, row.folder ? rg_Zemlok_ShuJuKu::kDirectoryType : 0);
    db.SetParent(id, row.parent);
    db.SetModifyTime(id, zem::bench::ValuesOf(plan, int32_t(i)).modifyDate);
  }
  return true;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Returns the shortest run in seconds, since other load on the machine can only lengthen a run.
// With runs below 1 it would return the starting 1e30; wmain keeps runs at 1 or more.
template <class F>
double Best(int runs, F&& f) {
  double best = 1e30;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, Seconds(t0, Clock::now()));
  }
  return best;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Unbuffered output shows each line as soon as its step ends, and keeps it if a later step
  // fails.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  int runs = 3;
  std::vector<std::wstring> files;
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--runs") == 0 && i + 1 < argc) runs = std::max(1, _wtoi(argv[++i]));
    else files.push_back(argv[i]);
  }
  std::string text;
  for (const auto& f : files) {
    std::string one, error;
    if (!zem::bench::ReadCorpusFile(f, &one, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    text += one;
    // Without the added line end, the last path of one file and the first of the next would join
    // into one: C:\a and D:\b would read C:\aD:\b.
    if (!text.empty() && text.back() != '\n') text += '\n';
  }
  const bool synthetic = text.empty();
  // Also reached when files were given but all of them were empty.
  if (synthetic) text = SyntheticCorpus(1300000);
  zem::bench::CorpusPlan plan;
  // The plan takes over the text, and its rows refer to names by offset into plan.text, so the
  // plan has to live until Fill is done.
  zem::bench::PlanCorpus(std::move(text), &plan);

  BenchOwner owner;
  rg_WenJianShuJuKu db;
  // Fill writes the modify time and the rating pass writes the rating, so both fields are added
  // before the first row is.
  db.AddField(rg_Zemlok_ShuJuKu::kFieldRating, L"");
  db.AddField(rg_Zemlok_ShuJuKu::kFieldModifyTime, L"");
  db.SetOwner(&owner);
  db.ResetFieldTable();
  if (!Fill(db, plan)) {
    std::fprintf(stderr, "filling the table failed\n");
    return 1;
  }
  const auto t0 = Clock::now();
  // The constructor builds the rule sets, so timing this one declaration gives the figure printed
  // as rules built.
  rg_WenJianPingFenLei rater;
  const double buildSeconds = Seconds(t0, Clock::now());
  const int32_t rows = db.RowCount();
  std::printf("corpus: %s, %d rows (%d folders); rules built in %.1f ms (%zu path, %zu prefix, %zu segment rules, "
              "%zu registered extensions)\n",
              synthetic ? "synthetic" : "files", int(rows), int(plan.folders), buildSeconds * 1e3,
              rater.NegativePathRules().size() + rater.OtherPathRules().size(), rater.PrefixRules().size(),
              rater.SegmentRules().size(), rater.RegisteredExtensions().size());
  std::printf("processors: %d logical, pass workers %d\n", int(2 * zem::HalfProcessorCount()),
              int(zem::HalfProcessorCount()));

#if ZEM_BENCH_HAVE_RATE_NEW_ROWS
  rg_Zemlok_MeiJuWenJian_PingFen::InitHeuristicTables();
  rg_Zemlok_WenJianSouSuoGongJu::RateNewRows(db, &rater, 0);  // warm-up (arena, tables)
  // This is elapsed time with the workers sharing the rows, not processor time: 1.3 s over
  // 1,300,000 rows prints as 1000 ns per row. It can't be compared directly with the one-thread
  // figures below.
  const double pass = Best(runs, [&] { rg_Zemlok_WenJianSouSuoGongJu::RateNewRows(db, &rater, 0); });
  std::printf("RateNewRows (whole table, half the processors): %.3f s, %.0f ns per row\n", pass,
              pass * 1e9 / rows);
#else
  std::printf("RateNewRows: not built yet\n");
#endif

  // Single-threaded terms over every row's path.
  std::vector<char> buffer(size_t(rg_Zemlok_ShuJuKu::kPathBufferRequest));
  // Runs one term on each row, in id order on the calling thread. The results are summed so that
  // the compiler can't drop the calls as unused.
  auto overRows = [&](auto&& term) {
    int64_t sink = 0;
    for (FileId id = 0; id < rows; ++id) {
      int32_t length = 0;
      uint64_t mask = 0;
      // The same buffer serves every row, so a term must not keep the path or name pointer after
      // it returns.
      const char* path = db.BuildPath(id, buffer.data(), int32_t(buffer.size()), &length, &mask);
      if (!path) continue;
      // The name is a pointer into the path, after the last backslash: C:\src\a.txt has length 12,
      // nameStart stops at 7 and the name has 5 bytes. A path with no backslash is all name.
      int32_t nameStart = length;
      while (nameStart > 0 && path[nameStart - 1] != '\\') --nameStart;
      sink += term(id, path, length, path + nameStart, length - nameStart, mask);
    }
    return sink;
  };
  int64_t sink = 0;
  // The baseline: a term that does nothing, so only the loop, the path building and the name
  // search are timed. The ns helper subtracts it from the other terms.
  const double paths = Best(runs, [&] { sink += overRows([](FileId, const char*, int32_t, const char*, int32_t, uint64_t) { return 0; }); });
  const double rules = Best(runs, [&] {
    sink += overRows([&](FileId, const char* p, int32_t n, const char*, int32_t, uint64_t m) {
      return rater.PathRuleScore(p, n, m);
    });
  });
  const double heuristics = Best(runs, [&] {
    sink += overRows([&](FileId, const char* p, int32_t n, const char*, int32_t, uint64_t) {
      return rg_Zemlok_MeiJuWenJian_PingFen::PathHeuristicScore(p, n);
    });
  });
  // The tables are fetched outside the timed lambda, so the next figure holds only the Score
  // calls.
  const auto& tables = rg_Zemlok_MeiJuWenJian_PingFen::InitHeuristicTables();
  const double dirWords = Best(runs, [&] {
    sink += overRows([&](FileId, const char* p, int32_t n, const char*, int32_t, uint64_t) {
      return tables.directoryWords.Score(p, n);
    });
  });
  const double nameScores = Best(runs, [&] {
    sink += overRows([&](FileId, const char*, int32_t, const char* name, int32_t nameLength, uint64_t) {
      return rg_Zemlok_MeiJuWenJian_PingFen::NameScore(name, nameLength);
    });
  });
  const double prefixes = Best(runs, [&] {
    sink += overRows([&](FileId id, const char* p, int32_t n, const char* name, int32_t nameLength, uint64_t) {
      // The feature is built inside the timed term, so its cost is part of the prefix and segment
      // figure.
      const auto feature = rg_Zemlok_MeiJuWenJian_PingFen::BuildPathFeature(p, n);
      return int32_t(rater.ScorePrefixAndSegments(name, nameLength, p, n, db.IsDir(id), feature));
    });
  });
  // Includes reading the folder flag and the modify date from the table. It is timed in passes of
  // its own, so the terms above need not add up to it.
  const double whole = Best(runs, [&] {
    sink += overRows([&](FileId id, const char* p, int32_t n, const char* name, int32_t nameLength, uint64_t m) {
      return int32_t(rater.RateFile(name, nameLength, p, n, db.IsDir(id), db.GetModifyDate(id), m));
    });
  });
  // Takes off the baseline and spreads the rest over the rows: with paths at 0.26 s, a term at
  // 0.65 s and 1,300,000 rows it gives 300 ns. Noise can push a very cheap term slightly below
  // zero.
  auto ns = [&](double s) { return (s - paths) * 1e9 / rows; };
  std::printf("one thread, ns per row beyond building the path (%.0f ns):\n", paths * 1e9 / rows);
  std::printf("  path rules           %8.0f\n", ns(rules));
  std::printf("  heuristics           %8.0f\n", ns(heuristics));
  std::printf("    directory words    %8.0f\n", ns(dirWords));
  std::printf("    name score         %8.0f\n", ns(nameScores));
  std::printf("  prefix and segments  %8.0f\n", ns(prefixes));
  std::printf("  RateFile (all terms) %8.0f\n", ns(whole));
  // Printing the sum makes the terms' results count as used. Each run adds to it, so it changes
  // with --runs as well as with the scores.
  std::printf("(checksum %lld)\n", static_cast<long long>(sink));
  return 0;
}
