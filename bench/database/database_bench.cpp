// Benchmark of the file database: adds N synthetic rows the way a volume scan
// does (bulk names through one NameIndexMap, appended rows, parents linked),
// then rebuilds the sorted name index and the tree indexes once, and times
// path building and path lookups. Names are reused realistically: many files
// share names such as "index.js" or "README.md", folder names repeat, and a
// share of names is unique. Prints rows per second and bytes per row.
//   bench_database [rows ...]      (default: 1000000 10000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bench/bench_rng.h"
#include "engine/database/database.h"

using namespace rg_Zemlok_ShuJuKu;
using Clock = std::chrono::steady_clock;

namespace {

using zem::bench::Rng;

const char* const kCommonFiles[] = {
    "index.js", "README.md", "package.json", "LICENSE", "index.d.ts", "main.js", "__init__.py", "Makefile",
    "CMakeLists.txt", "style.css", "index.html", ".gitignore", "config.json", "test.js", "utils.js", "setup.py",
    "desktop.ini", "Thumbs.db", "icon.png", "logo.svg", "CHANGELOG.md", "util.h", "types.ts", "app.js",
};
const char* const kCommonDirs[] = {"src", "lib", "test", "dist", "node_modules", "docs", "bin", "include",
                                   "assets", "images", "build", "tests", "examples", "cache", "temp", "data"};
const char* const kExts[] = {".txt", ".js", ".png", ".jpg", ".dll", ".h", ".cpp", ".pdf", ".docx", ".xml"};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void Run(int32_t rows) {
  rg_WenJianShuJuKu db;
  for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"文件属性", L"创建时间", L"访问时间"})
    db.AddField(f, L"");
  db.ResetFieldTable();
  Rng rng{0x9E3779B97F4A7C15ull};
  rg_Zemlok_WenJianMing::NameIndexMap map;
  std::vector<FileId> dirs;
  std::unordered_set<uint64_t> siblingDirs;
  char name[64];
  zem::Text err;

  // The rows a scan would deliver, generated first so the timing covers the
  // database alone. Rows append, so row i gets id i.
  struct Planned {
    uint32_t nameOffset;
    uint16_t nameLength;
    uint8_t type;
    FileId parent;
    uint32_t size;
  };
  std::vector<Planned> plan;
  plan.reserve(size_t(rows));
  std::string namePool;
  namePool.reserve(size_t(rows) * 14);
  auto planRow = [&](const char* n, int len, FileId parent, bool dir) {
    plan.push_back({uint32_t(namePool.size()), uint16_t(len), dir ? kDirectoryType : uint8_t(1 + rng.Below(200)),
                    parent, dir ? 0 : rng.Below(1u << 24)});
    namePool.append(n, size_t(len));
    namePool.push_back(0);
  };
  planRow("C:", 2, -1, true);
  dirs.push_back(0);
  for (int32_t i = 1; i < rows; ++i) {
    // Mostly near the folders made last (a scan walks folder by folder),
    // sometimes anywhere; the nesting stays realistic (a few levels to ~20).
    const FileId parent = dirs[dirs.size() > 16 && rng.Below(2) ? dirs.size() - 1 - rng.Below(16)
                                                                 : rng.Below(uint32_t(dirs.size()))];
    const uint32_t r = rng.Below(100);
    int len;
    bool dir = false;
    if (r < 8) {  // folder
      dir = true;
      if (rng.Below(3) == 0) len = snprintf(name, sizeof name, "%s", kCommonDirs[rng.Below(16)]);
      else len = snprintf(name, sizeof name, "folder%u", rng.Below(20000));
    } else if (r < 40) {  // a commonly shared file name
      len = snprintf(name, sizeof name, "%s", kCommonFiles[rng.Below(24)]);
    } else if (r < 75) {  // names that recur now and then
      len = snprintf(name, sizeof name, "file%u%s", rng.Below(50000), kExts[rng.Below(10)]);
    } else {  // unique
      len = snprintf(name, sizeof name, "item_%08x_%d%s", uint32_t(rng.Next()), i, kExts[rng.Below(10)]);
    }
    // Sibling folders never share a name on a real volume.
    if (dir && !siblingDirs.insert(uint64_t(parent) * 0x9E3779B97F4A7C15ull ^
                                   std::hash<std::string_view>()({name, size_t(len)})).second)
      len = snprintf(name, sizeof name, "dir_%d", i);
    planRow(name, len, parent, dir);
    if (dir) dirs.push_back(i);
  }

  if (getenv("BENCH_BREAKDOWN")) {
    rg_WenJianShuJuKu probe;
    probe.ResetFieldTable();
    rg_Zemlok_WenJianMing::NameIndexMap m2;
    const auto a0 = Clock::now();
    for (int32_t i = 0; i < rows; ++i)
      probe.NameStore().AddName(m2, {namePool.data() + plan[size_t(i)].nameOffset, plan[size_t(i)].nameLength});
    const auto a1 = Clock::now();
    for (int32_t i = 0; i < rows; ++i) {
      const FileId id = probe.AllocRow(0, &err);
      probe.SetNameIndex(id, 0);
      probe.SetFileType(id, plan[size_t(i)].type);
    }
    const auto a2 = Clock::now();
    for (int32_t i = 0; i < rows; ++i) probe.SetParent(i, plan[size_t(i)].parent);
    const auto a3 = Clock::now();
    std::printf("  breakdown: names %.2f s, rows %.2f s, parents %.2f s\n", Seconds(a0, a1), Seconds(a1, a2),
                Seconds(a2, a3));
  }
  const auto t0 = Clock::now();
  for (int32_t i = 0; i < rows; ++i) {
    const Planned& p = plan[size_t(i)];
    const FileId id = db.AllocRow(0, &err);
    if (id < 0) {
      std::printf("row %d failed\n", i);
      return;
    }
    db.SetNameIndex(id, db.NameStore().AddName(map, {namePool.data() + p.nameOffset, p.nameLength}));
    db.SetFileType(id, p.type);
    db.SetFileNumber(id, uint64_t(id) + 1000);
    db.SetSize(id, p.size);
    db.SetTime40(id, kKnownModifyTime, 13000000000LL + p.size);
    db.SetParent(id, p.parent);
  }
  const auto t1 = Clock::now();
  db.NameStore().Sorted().Rebuild(true);
  const auto t2 = Clock::now();
  db.RebuildTreeIndexes();
  const auto t3 = Clock::now();

  // Paths of 1M rows and lookups of 200k of them.
  const int32_t samples = std::min(rows, 1000000);
  int64_t bytes = 0;
  for (int32_t i = 0; i < samples; ++i) bytes += db.GetPathToBuffer(FileId(rng.Below(uint32_t(rows))), 0).length;
  const auto t4 = Clock::now();
  const int32_t lookups = std::min(rows, 200000);
  int32_t found = 0;
  for (int32_t i = 0; i < lookups; ++i) {
    const FileId id = FileId(rng.Below(uint32_t(rows)));
    const auto v = db.GetPathToBuffer(id, 1);
    if (db.FindIdByPath(v.bytes, v.length) != -1) {
      ++found;
    } else if (getenv("BENCH_DEBUG") && i - found < 4) {
      std::printf("miss %d: %.*s (name index %d, pos %d)\n", id, v.length, v.bytes, db.GetNameIndex(id),
                  db.NameStore().Sorted().FindName(db.GetNameView(id)));
    }
  }
  const auto t5 = Clock::now();
  int64_t counted = db.GetChildrenCount(0, 2);
  const auto t6 = Clock::now();

  const int64_t memory = db.GetMemorySize();
  std::printf("rows %d: add %.2f s (%.0f rows/s), names %d distinct, sort names %.2f s, tree rebuild %.2f s\n", rows,
              Seconds(t0, t1), rows / Seconds(t0, t1), db.NameStore().count(), Seconds(t1, t2), Seconds(t2, t3));
  std::printf("  memory %.1f MB, %.1f bytes per row (row stride %d)\n", memory / 1048576.0, double(memory) / rows,
              db.RowStride());
  std::printf("  BuildPath %.0f paths/s (avg %.1f bytes), FindIdByPath %.0f lookups/s (%d found), subtree count "
              "%lld in %.2f s\n",
              samples / Seconds(t3, t4), double(bytes) / samples, lookups / Seconds(t4, t5), found,
              (long long)counted, Seconds(t5, t6));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int32_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(int32_t(std::atol(argv[i])));
  if (sizes.empty()) sizes = {1000000, 10000000};
  for (int32_t n : sizes) Run(n);
  return 0;
}
