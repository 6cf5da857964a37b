// MFT benchmark: a synthetic table of 1,000,000 records in the on-disk
// format (fix-ups, names, folders every 40 files, four levels deep) written
// to an image file, then read through the path-taking ReadNtfsMft: the read
// and parse alone, then a full enumeration (rows added and linked), with the
// rating and alias passes timed on their own.
//
//   bench_mft.exe [--records N] [--runs N] [--image path]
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

#include "engine/database/database.h"
#include "engine/database/name_store.h"
#include "engine/indexing/mft_reader.h"
#include "engine/indexing/ntfs_enumerator.h"
#include "engine/indexing/tests/synthetic_volume.h"
#include "engine/indexing/tests/volume_fakes.h"

namespace {

namespace ix = rg_Zemlok_WenJianSouSuoGongJu;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

class CountingSink final : public ix::MftRecordSink {
 public:
  bool OnMftRecord(const ix::MftRecordInfo& r, uint32_t, uint32_t) override {
    ++records;
    names += r.names.size();
    return true;
  }
  uint64_t records = 0, names = 0;
};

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
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!wcscmp(argv[i], L"--records")) records = std::wcstoull(argv[i + 1], nullptr, 10);
    else if (!wcscmp(argv[i], L"--runs")) runs = std::max(1, int(std::wcstol(argv[i + 1], nullptr, 10)));
    else if (!wcscmp(argv[i], L"--image")) imagePath = argv[i + 1];
  }
  const auto t0 = Clock::now();
  volumetest::SyntheticVolume v(512, 8, -10);
  v.AddSystemRecords();
  // Folders: 16.. every 41st record; files go into the latest folder.
  uint64_t folder = 5, folderSeq = 5, level = 0;
  std::vector<uint64_t> parents = {5};
  for (uint64_t n = 16; n < 16 + records - 16; ++n) {
    if ((n - 16) % 41 == 0) {
      level = (level + 1) % 4;
      const uint64_t parent = level == 0 ? 5 : parents.back();
      v.AddEntry(n, volumetest::Ref(parent, parent == 5 ? 5 : 1), L"folder" + std::to_wstring(n), true);
      if (level == 0) parents.assign(1, 5);
      parents.push_back(n);
      folder = n;
      folderSeq = 1;
    } else {
      v.AddEntry(n, volumetest::Ref(folder, uint16_t(folderSeq)), L"file" + std::to_wstring(n) + L".txt", false,
                 uint32_t(n % 200));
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

  std::printf("%-34s %10s %14s\n", "step", "seconds", "records/s");
  for (int run = 0; run < runs; ++run) {
    CountingSink sink;
    const auto a = Clock::now();
    const bool ok = ix::ReadNtfsMft(imagePath, sink, ix::MftReadOptions{});
    const auto b = Clock::now();
    std::printf("%-34s %10.3f %14.0f%s\n", "read + parse (path ReadNtfsMft)", Seconds(a, b),
                double(sink.records) / Seconds(a, b), ok ? "" : "  FAILED");
  }
  for (int run = 0; run < runs; ++run) {
    rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
    volumetest::EnableAllFields(db);
    db.scanTiming = run % 2;  // even runs without the timing nodes, odd runs with them
    rg_Zemlok_WenJianMing::NameIndexMap names;
    volumetest::FakeHost host;
    host.withRater = false;
    ix::rg_PanFuMeiJuQi e;
    e.database = &db;
    e.engine = &host;
    e.nameMap = &names;
    auto source = ix::OpenMftSource(imagePath);
    const auto a = Clock::now();
    const bool ok = e.EnumerateDriveFrom(L'B', 1, *source);
    const auto b = Clock::now();
    std::printf("%-34s %10.3f %14.0f%s  (%d rows)\n",
                db.scanTiming ? "parse + add + link (timing on)" : "parse + add + link (timing off)", Seconds(a, b),
                double(records) / Seconds(a, b), ok ? "" : "  FAILED", int(db.RowCount()));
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
  }
  _wremove(imagePath.c_str());
  return 0;
}
