// MFT benchmark: a synthetic table of 1,000,000 records in the on-disk
// format (fix-ups, names, folders every 40 files, four levels deep) written
// to an image file, then read through the path-taking ReadNtfsMft: the read
// and parse alone, then a full enumeration (rows added and linked), with the
// rating and alias passes timed on their own.
//
//   bench_mft.exe [--records N] [--runs N] [--image path] [--corpus path] [--steps]
//                [--parallel-parse | --serial-parse] [--keep-image] [--scan-only] [--digest]
//
// --corpus takes the names and folders from a path list of bench/corpus
// (tools/bench/make-corpus; a run of run-corpus-bench links the lists into
// the build folder, T:\corpus\ under Wine): its rows in their planned
// order, up to --records. --steps prints the scan timing tree of each timed
// run on stderr. --keep-image leaves the image file in place and reuses
// one left by an earlier run (its records, whatever --records says);
// --scan-only times the enumeration alone, without the rating and alias
// rows (for a profiler). --digest
// prints a digest of each enumerated table (rows, names, reference counts)
// for comparing builds.
//
// Timings under Wine on a busy machine vary up to 2x: note the core count
// and the load with any figure.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

#include "bench/corpus/corpus_input.h"
#include "engine/database/database.h"
#include "engine/database/names/name_store.h"
#include "engine/indexing/mft/mft_reader.h"
#include "engine/indexing/mft/ntfs_enumerator.h"
#include "engine/indexing/scan_timing.h"
#include "engine/database/rows/db_support.h"
#include "engine/indexing/tests/synthetic_volume.h"
#include "engine/indexing/tests/volume_fakes.h"

namespace {

namespace ix = rg_Zemlok_WenJianSouSuoGongJu;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// CPU seconds (user + kernel) of the calling thread and of the process: on
// a machine shared with other work the calling thread's figure is the scan's
// serial path, whatever share of the cores it got.
double Ticks(const FILETIME& t) { return double(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7; }
struct CpuTimes {
  double thread = 0, threadKernel = 0, process = 0;
};
CpuTimes CpuNow() {
  CpuTimes t;
  FILETIME c, e, k, u;
  if (GetThreadTimes(GetCurrentThread(), &c, &e, &k, &u)) {
    t.thread = Ticks(k) + Ticks(u);
    t.threadKernel = Ticks(k);
  }
  if (GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u)) t.process = Ticks(k) + Ticks(u);
  return t;
}

std::wstring Wide(const char* bytes, uint32_t length) {
  std::wstring w(length, L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, bytes, int(length), w.data(), int(length));
  w.resize(size_t(std::max(n, 0)));
  return w;
}

// The corpus rows as records 16.. (drive roots are record 5), at most
// records in all (then the count made); false when the list cannot be read.
bool AddCorpusRecords(const std::wstring& path, uint64_t& records, volumetest::SyntheticVolume& v) {
  std::string text, error;
  if (!zem::bench::ReadCorpusFile(path, &text, &error)) {
    std::fprintf(stderr, "bench_mft: %s\n", error.c_str());
    return false;
  }
  zem::bench::CorpusPlan plan;
  zem::bench::PlanCorpus(std::move(text), &plan);
  std::vector<uint64_t> recordOf(plan.rows.size(), 5);
  uint64_t n = 16;
  for (size_t i = 0; i < plan.rows.size() && n < records; ++i) {
    const zem::bench::PlannedRow& r = plan.rows[i];
    if (r.parent < 0) continue;  // a drive root: record 5
    const uint64_t parent = recordOf[size_t(r.parent)];
    v.AddEntry(n, volumetest::Ref(parent, parent == 5 ? 5 : 1), Wide(plan.text.data() + r.nameOffset, r.nameLength),
               r.folder, r.folder ? 0 : uint32_t(n % 200));
    recordOf[i] = n++;
  }
  records = n;
  return true;
}

class CountingSink final : public ix::MftRecordSink {
 public:
  bool OnMftRecord(const ix::MftRecordInfo& r, uint32_t, uint32_t) override {
    ++records;
    names += r.names.size();
    return true;
  }
  uint64_t records = 0, names = 0;
};

// FNV-1a over every live row's name bytes, name index, parent, file number,
// type, size, dates, attributes and rating, and every name's reference
// count: two builds that add the same rows print the same digest.
uint64_t TableDigest(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ull;
  };
  auto value = [&](auto v) { mix(&v, sizeof v); };
  for (zem::FileId id = 0; id < db.RowCount(); ++id) {
    if (!db.IsIdValid(id)) continue;
    value(id);
    const int32_t name = db.GetNameIndex(id);
    value(name);
    const rg_Zemlok_WenJianMing::NameView v = db.NameStore().View(name);
    if (v.bytes) mix(v.bytes, size_t(v.length));
    value(db.GetParent(id));
    value(db.GetFileNumber(id));
    value(db.GetFileType(id));
    value(db.GetSize(id));
    value(db.GetCreateDate(id));
    value(db.GetModifyDate(id));
    value(db.GetAccessDate(id));
    value(db.GetAttributes(id));
    value(db.GetRating(id));
  }
  for (int32_t i = 0; i < db.NameStore().count(); ++i) {
    const rg_Zemlok_WenJianMing::NameEntry* e = db.NameStore().Entry(i);
    value(e ? rg_Zemlok_WenJianMing::EntryRefCount(e) : 0xFFFFFFFFu);
  }
  return h;
}

class PathRater final : public ix::RowRater {
 public:
  uint16_t RateFile(const char* name, int32_t nameLength, const char*, int32_t pathLength, int32_t, double,
                    uint64_t) const override {
    return uint16_t((pathLength * 31 + nameLength) & 0x3FFF);
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  uint64_t records = 1000000;
  int runs = 3;
  std::wstring imagePath = L"T:\\bench-mft.img";
  bool steps = false;
  bool parallelParse = ix::MftReadOptions().parallelParse;  // the reader's default unless given
  bool keepImage = false, scanOnly = false, digest = false;
  std::wstring corpusPath;
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (!wcscmp(argv[i], L"--steps")) steps = true;
    else if (!wcscmp(argv[i], L"--serial-parse")) parallelParse = false;
    else if (!wcscmp(argv[i], L"--parallel-parse")) parallelParse = true;
    else if (!wcscmp(argv[i], L"--keep-image")) keepImage = true;
    else if (!wcscmp(argv[i], L"--scan-only")) scanOnly = true;
    else if (!wcscmp(argv[i], L"--digest")) digest = true;
    else if (value && !wcscmp(argv[i], L"--records")) records = std::wcstoull(argv[++i], nullptr, 10);
    else if (value && !wcscmp(argv[i], L"--runs")) runs = std::max(1, int(std::wcstol(argv[++i], nullptr, 10)));
    else if (value && !wcscmp(argv[i], L"--image")) imagePath = argv[++i];
    else if (value && !wcscmp(argv[i], L"--corpus")) corpusPath = argv[++i];
  }
  const auto t0 = Clock::now();
  const bool reuse = keepImage && GetFileAttributesW(imagePath.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (reuse) {
    CountingSink sink;
    if (!ix::ReadNtfsMft(imagePath, sink, ix::MftReadOptions())) {
      std::fprintf(stderr, "bench_mft: the kept image cannot be read\n");
      return 1;
    }
    records = sink.records;
    std::printf("records %llu, image kept from an earlier run\n", (unsigned long long)records);
  }
  if (!reuse) {
    volumetest::SyntheticVolume v(512, 8, -10);
    v.AddSystemRecords();
    if (!corpusPath.empty() && !AddCorpusRecords(corpusPath, records, v)) return 1;
    // Without a corpus, folders: 16.. every 41st record; files go into the
    // latest folder. Sequence numbers differ from record to record, as on a
    // volume whose records have been reused.
    auto seq = [](uint64_t n) { return uint16_t(n == 5 ? 5 : 1 + n % 13); };
    uint64_t folder = 5, level = 0;
    std::vector<uint64_t> parents = {5};
    for (uint64_t n = 16; corpusPath.empty() && n < 16 + records - 16; ++n) {
      if ((n - 16) % 41 == 0) {
        level = (level + 1) % 4;
        const uint64_t parent = level == 0 ? 5 : parents.back();
        v.AddEntry(n, volumetest::Ref(parent, seq(parent)), L"folder" + std::to_wstring(n), true, 0, seq(n));
        if (level == 0) parents.assign(1, 5);
        parents.push_back(n);
        folder = n;
      } else {
        v.AddEntry(n, volumetest::Ref(folder, seq(folder)), L"file" + std::to_wstring(n) + L".txt", false,
                   uint32_t(n % 200), seq(n));
      }
    }
    const std::vector<uint8_t> image = v.Build();
    {
      FILE* f = _wfopen(imagePath.c_str(), L"wb");
      if (!f) {
        std::fprintf(stderr, "bench_mft: cannot write the image\n");
        return 1;
      }
      std::fwrite(image.data(), 1, image.size(), f);
      std::fclose(f);
    }
    const auto t1 = Clock::now();
    std::printf("records %llu, image %llu MiB, made in %.2f s\n", (unsigned long long)records,
                (unsigned long long)(image.size() >> 20), Seconds(t0, t1));
  }

  std::printf("%-34s %10s %14s\n", "step", "seconds", "records/s");
  for (int run = 0; run < runs && !scanOnly; ++run) {
    CountingSink sink;
    const auto a = Clock::now();
    ix::MftReadOptions options;
    options.parallelParse = parallelParse;
    const bool ok = ix::ReadNtfsMft(imagePath, sink, options);
    const auto b = Clock::now();
    std::printf("%-34s %10.3f %14.0f%s\n", "read + parse (path ReadNtfsMft)", Seconds(a, b),
                double(sink.records) / Seconds(a, b), ok ? "" : "  FAILED");
  }
  for (int run = 0; run < runs; ++run) {
    rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
    volumetest::EnableAllFields(db);
    db.scanTiming = !scanOnly && run % 2;  // odd runs with the timing nodes
    rg_Zemlok_WenJianMing::NameIndexMap names;
    volumetest::FakeHost host;
    host.withRater = false;
    ix::rg_PanFuMeiJuQi e;
    e.database = &db;
    e.engine = &host;
    e.nameMap = &names;
    e.readOptions.parallelParse = parallelParse;
    auto source = ix::OpenMftSource(imagePath);
    const CpuTimes before = CpuNow();
    const auto a = Clock::now();
    const bool ok = e.EnumerateDriveFrom(L'B', 1, *source);
    const auto b = Clock::now();
    const CpuTimes after = CpuNow();
    std::printf("%-34s %10.3f %14.0f%s  (%d rows; cpu s: thread %.3f, its kernel part %.3f, process %.3f)\n",
                db.scanTiming ? "parse + add + link (timing on)" : "parse + add + link (timing off)", Seconds(a, b),
                double(records) / Seconds(a, b), ok ? "" : "  FAILED", int(db.RowCount()),
                after.thread - before.thread, after.threadKernel - before.threadKernel, after.process - before.process);
    if (digest) std::printf("%-34s 0x%016llx\n", "table digest", (unsigned long long)TableDigest(db));
    if (scanOnly) continue;
    PathRater rater;
    const auto c = Clock::now();
    ix::RateNewRows(db, &rater, 1);
    const auto d = Clock::now();
    std::printf("%-34s %10.3f %14.0f\n", "RateNewRows (path-length rater)", Seconds(c, d),
                double(db.RowCount()) / Seconds(c, d));
    volumetest::FakeAliases aliases;
    aliases.aliases = {{"folder57", "alias"}};
    const auto g = Clock::now();
    const int32_t aliased = ix::ApplySystemAliasesToNewRows(db, &aliases, 1, names);
    const auto h = Clock::now();
    std::printf("%-34s %10.3f %14.0f  (%d aliased)\n", "alias pass (one rule)", Seconds(g, h),
                double(db.RowCount()) / Seconds(g, h), aliased);
    if (steps && db.scanTiming) {
      const std::string tree = zem::db::TextToUtf8(zem::FormatScanPerformanceText(ix::ScanTimingTable(db)));
      std::fprintf(stderr, "scan steps (run %d):\n%s\n", run + 1, tree.c_str());
    }
  }
  if (!keepImage) _wremove(imagePath.c_str());
  return 0;
}
