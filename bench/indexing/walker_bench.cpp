// Walker benchmark: the removable-drive walker (rows added, names shared,
// path file numbers, the rating and new-row passes) against the system's
// enumeration alone of the same tree (FindFirstFileExW at the basic level,
// FindNextFileW, nothing else) and the file module's directory walk with a
// callback that does nothing. The tree (40 top folders of 25 subfolders of
// 99 files each by default, about 100,000 entries; --top 97 gives about
// 242,000, --top 400 about 1,000,000) is made once under the image folder
// and kept for later runs. All walks go through a drive letter mapped onto
// the tree (the walker's rows are keyed by drive paths); Wine follows only
// a link in the prefix, made before the run:
//   ln -sfn <build>/bench-walk <build>/wineprefix/dosdevices/w:
//
//   bench_walker.exe [--tree folder] [--letter W] [--runs N] [--top N] [--steps] [--as-is]
//
// --steps prints the walker's step tree of the last run; --as-is walks the
// drive as it is (a tree made elsewhere, such as the typing bench's). Timings under Wine
// on a busy machine vary up to 2x: note the core count and the load with any
// figure (taskset -c 0-1 for two cores).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/bench_enumeration.h"
#include "engine/database/database.h"
#include "engine/database/names/name_store.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/time/perf_tree.h"
#include "engine/indexing/rating/path_heuristics.h"
#include "engine/indexing/rating/rating.h"
#include "engine/indexing/walker/removable_walker.h"
#include "engine/indexing/tests/volume_fakes.h"
#include "engine/textkit/files/dir_enum.h"

namespace {

namespace ix = rg_Zemlok_WenJianSouSuoGongJu;
using Clock = std::chrono::steady_clock;

constexpr int kSub = 25, kFiles = 99;
int kTop = 40;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Makes the tree unless its marker file is there; false on a failure.
bool MakeTree(const std::wstring& root) {
  const std::wstring marker = root + L"\\complete";
  if (GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  CreateDirectoryW(root.c_str(), nullptr);
  for (int t = 0; t < kTop; ++t) {
    const std::wstring top = root + L"\\top" + std::to_wstring(t);
    CreateDirectoryW(top.c_str(), nullptr);
    for (int s = 0; s < kSub; ++s) {
      const std::wstring sub = top + L"\\sub" + std::to_wstring(s);
      CreateDirectoryW(sub.c_str(), nullptr);
      for (int f = 0; f < kFiles; ++f) {
        const std::wstring file = sub + L"\\file" + std::to_wstring(f) + (f % 3 ? L".txt" : L".dat");
        HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
      }
    }
  }
  HANDLE h = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

int32_t CountEntry(intptr_t userValue, const zem::Text&, const zem::Text&, const tolvar_file::rg_WenJianJiBenXinXi&) {
  ++*reinterpret_cast<int64_t*>(userValue);
  return tolvar_file::kEntryNoList;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring tree = L"T:\\bench-walk";
  wchar_t letter = L'W';
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!wcscmp(argv[i], L"--tree")) tree = argv[++i];
    else if (!wcscmp(argv[i], L"--letter")) letter = argv[++i][0];
    else if (!wcscmp(argv[i], L"--runs")) runs = std::max(1, int(std::wcstol(argv[++i], nullptr, 10)));
    else if (!wcscmp(argv[i], L"--top")) kTop = std::max(1, int(std::wcstol(argv[++i], nullptr, 10)));
  }
  bool steps = false, asIs = false;
  for (int i = 1; i < argc; ++i) {
    steps = steps || !wcscmp(argv[i], L"--steps");
    asIs = asIs || !wcscmp(argv[i], L"--as-is");
  }
  const auto t0 = Clock::now();
  if (!asIs && !MakeTree(tree)) {
    std::fprintf(stderr, "bench_walker: cannot make the tree\n");
    return 1;
  }
  const std::wstring device = std::wstring(1, letter) + L":";
  const zem::Text root = device + L"\\";
  if (GetFileAttributesW(asIs ? root.c_str() : (root + L"complete").c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "bench_walker: drive %lc: does not show the tree (map it in the prefix's dosdevices)\n",
                 letter);
    return 1;
  }
  std::printf("tree ready in %.2f s\n", Seconds(t0, Clock::now()));
  std::printf("%-28s %10s %10s %12s\n", "step", "seconds", "entries", "entries/s");
  rg_Zemlok_MeiJuWenJian_PingFen::InitHeuristicTables();
  const rg_Zemlok_MeiJuWenJian_PingFen::rg_WenJianPingFenLei rater;
  std::vector<double> system, plain, walker;
  zem::Text stepTree;
  // The three walks in turn, so a change of the machine's load meets all.
  for (int run = 0; run < runs; ++run) {
    {
      const auto a = Clock::now();
      const int64_t entries = zem::bench::EnumerateTree(std::wstring(root));
      const double s = Seconds(a, Clock::now());
      system.push_back(s);
      std::printf("%-28s %10.3f %10lld %12.0f\n", "system enumeration alone", s, (long long)entries, entries / s);
    }
    {
      int64_t entries = 0;
      tolvar_file::rg_w_WenJianMeiJuLei walk;
      const auto a = Clock::now();
      walk.Enumerate(root, L"*", &CountEntry, reinterpret_cast<intptr_t>(&entries));
      const double s = Seconds(a, Clock::now());
      plain.push_back(s);
      std::printf("%-28s %10.3f %10lld %12.0f\n", "file module walk (no-op)", s, (long long)entries, entries / s);
    }
    rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
    volumetest::EnableAllFields(db);
    zem::InitScanTimingTable(db.scanTimingTable);
    rg_Zemlok_WenJianMing::NameIndexMap names;
    volumetest::FakeHost fake;
    fake.probe.driveType = DRIVE_REMOVABLE;
    // The engine's own rater: the rating pass after the walk costs what it costs in the program.
    volumetest::TypesHost host(fake, fake.types, &rater);
    ix::rg_UPanMeiJuQi w;
    const auto a = Clock::now();
    const int32_t result = w.ScanDrive(letter, db, host, names);
    const double s = Seconds(a, Clock::now());
    walker.push_back(s);
    std::printf("%-28s %10.3f %10lld %12.0f%s  (%d rows)\n", "walker (rows added, rated)", s,
                (long long)w.EntryCount(), w.EntryCount() / s, result == 1 ? "" : "  FAILED", int(db.RowCount()));
    stepTree = zem::FormatScanPerformanceText(db.scanTimingTable);
  }
  std::sort(system.begin(), system.end());
  std::sort(plain.begin(), plain.end());
  std::sort(walker.begin(), walker.end());
  const double e = system[system.size() / 2], p = plain[plain.size() / 2], w = walker[walker.size() / 2];
  std::printf("median: system enumeration %.3f s, file module walk %.3f s, walker %.3f s; walker / enumeration %.2f "
              "(target <= 1.3)\n",
              e, p, w, w / e);
  if (steps) std::printf("%s", zem::Utf16ToUtf8(stepTree).c_str());
  return 0;
}
