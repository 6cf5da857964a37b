// Index file benchmark: builds a table shaped like a real drive (folders of
// about a dozen entries, names shared between folders, increasing file
// numbers, sizes and times of every optional field), saves it through the
// temporary-file writer, loads it back from the mapping and prints seconds
// and bytes per row. Usage: bench_dbfile [folder] [rows...] (default rows:
// 1000000 10000000). Also runs the engine database for the first size.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/index_file_database.h"
#include "engine/database/index_file/testing/memory_tables.h"

using namespace zem;
using namespace zem::dbfile;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

IndexFileEnv Env() {
  IndexFileEnv env;
  env.machineGuid = L"bench-machine";
  env.showErrorBoxes = false;
  return env;
}

// A name pool: a third of the rows have a name of their own.
std::vector<std::string> MakeNames(int32_t rows, std::mt19937_64& rng) {
  static const char* const stems[] = {"readme", "index", "main", "config", "报告", "image", "data", "setup",
                                      "notes", "资料", "module", "test", "build", "photo", "lib", "font"};
  static const char* const exts[] = {".txt", ".cpp", ".h", ".json", ".png", ".jpg", ".dll", ".md", ".xml", ""};
  std::vector<std::string> names(static_cast<size_t>(rows / 3 + 16));
  for (size_t i = 0; i < names.size(); ++i)
    names[i] = std::string(stems[rng() % 16]) + "_" + std::to_string(i) + exts[rng() % 10];
  return names;
}

template <class AddRow, class SetField>
void Shape(int32_t rows, std::mt19937_64& rng, const std::vector<int32_t>& nameSlots, AddRow add, SetField set) {
  int32_t folder = add(nameSlots[0], 255, -1, 5);  // the drive root
  std::vector<int32_t> folders{folder};
  uint64_t number = 100;
  uint64_t time = 0x1D9000000000ULL >> 8;
  for (int32_t i = 1; i < rows; ++i) {
    if (i % 12 == 0) folder = folders[rng() % folders.size()];
    const bool dir = rng() % 12 == 0;
    const int32_t id = add(nameSlots[rng() % nameSlots.size()], dir ? 255 : static_cast<uint8_t>(rng() % 40), folder,
                           number += 1 + rng() % 3);
    if (dir) folders.push_back(id);
    const uint64_t size = dir ? 0 : (rng() >> (20 + rng() % 40));
    time += rng() % 100000;
    set(id, kFieldSize, size);
    set(id, kFieldModified, time);
    set(id, kFieldCreated, time - rng() % 1000000);
    set(id, kFieldAccessed, time + rng() % 1000);
    set(id, kFieldAttributes, rng() % 4 == 0 ? 0x20 : 0);
    set(id, kFieldRating, rng() % 50 == 0 ? 3 : 0);
  }
}

void Report(const char* what, int32_t rows, const std::filesystem::path& path, double save, double load, int code) {
  const auto bytes = std::filesystem::file_size(path);
  std::printf("%-8s rows %9d  file %11llu bytes  %6.2f bytes/row  save %7.3f s  load %7.3f s  code %d\n", what, rows,
              static_cast<unsigned long long>(bytes), static_cast<double>(bytes) / rows, save, load, code);
  std::fflush(stdout);
}

void RunMemory(const std::filesystem::path& folder, int32_t rows) {
  std::mt19937_64 rng(rows);
  MemoryIndexTables db;
  db.ResetFieldTable(0x3F);
  std::vector<int32_t> slots;
  for (const std::string& n : MakeNames(rows, rng)) slots.push_back(db.AddName(n));
  Shape(rows, rng, slots, [&](int32_t n, uint8_t t, int32_t p, uint64_t num) { return db.AddRow(n, t, p, num); },
        [&](int32_t id, const wchar_t* f, uint64_t v) { db.SetField(id, f, v); });
  db.RebuildTreeIndexes();
  // The engine renumbers names through its sorted index, a linear pass; the
  // plain-memory table would sort them instead, so that happens untimed.
  db.RenumberNamesSorted();
  db.BuildDefaultOrder();
  const auto path = folder / ("bench_" + std::to_string(rows) + ".dat");
  int lastError = 0;
  auto t0 = std::chrono::steady_clock::now();
  if (!SaveToFile(db, path.wstring(), Env(), &lastError)) {
    std::printf("save failed (%d)\n", lastError);
    return;
  }
  const double save = Seconds(t0);
  MemoryIndexTables back;
  t0 = std::chrono::steady_clock::now();
  const int code = LoadFromFile(back, path.wstring(), Env());
  Report("memory", rows, path, save, Seconds(t0), code);
}

void RunEngine(const std::filesystem::path& folder, int32_t rows) {
  std::mt19937_64 rng(rows);
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
  for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"文件属性", L"创建时间", L"访问时间"}) db.AddField(f, L"");
  db.ResetFieldTable();
  std::vector<int32_t> slots;
  for (const std::string& n : MakeNames(rows, rng))
    slots.push_back(db.NameStore().FindOrAddName({n.c_str(), static_cast<int32_t>(n.size())}));
  Text err;
  Shape(
      rows, rng, slots,
      [&](int32_t n, uint8_t t, int32_t p, uint64_t num) {
        const FileId id = db.AllocRow(0, &err);
        db.SetNameIndex(id, n);
        db.SetFileType(id, t);
        db.SetParent(id, p);
        db.SetFileNumber(id, num);
        return id;
      },
      [&](int32_t id, const wchar_t* f, uint64_t v) {
        if (std::wstring(f) == kFieldSize) db.SetSize(id, v);
        else if (std::wstring(f) == kFieldModified) db.SetTime40(id, rg_Zemlok_ShuJuKu::kKnownModifyTime, static_cast<int64_t>(v));
        else if (std::wstring(f) == kFieldCreated) db.SetTime40(id, rg_Zemlok_ShuJuKu::kKnownCreateTime, static_cast<int64_t>(v));
        else if (std::wstring(f) == kFieldAccessed) db.SetTime40(id, rg_Zemlok_ShuJuKu::kKnownAccessTime, static_cast<int64_t>(v));
        else if (std::wstring(f) == kFieldAttributes) db.SetAttributes(id, static_cast<uint16_t>(v));
        else if (std::wstring(f) == kFieldRating) db.SetRatingRaw(id, static_cast<uint16_t>(v));
      });
  db.RebuildTreeIndexes();
  DatabaseIndexTables tables(db);
  const auto path = folder / ("bench_engine_" + std::to_string(rows) + ".dat");
  int lastError = 0;
  auto t0 = std::chrono::steady_clock::now();
  if (!SaveToFile(tables, path.wstring(), Env(), &lastError)) {
    std::printf("engine save failed (%d)\n", lastError);
    return;
  }
  const double save = Seconds(t0);
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu back;
  DatabaseIndexTables loaded(back);
  t0 = std::chrono::steady_clock::now();
  const int code = LoadFromFile(loaded, path.wstring(), Env());
  Report("engine", rows, path, save, Seconds(t0), code);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::current_path() / "bench_dbfile";
  std::filesystem::create_directories(folder);
  std::vector<int32_t> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000000, 10000000};
  for (int32_t rows : sizes) RunMemory(folder, rows);
  RunEngine(folder, sizes.front());
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind("bench_", 0) == 0) std::filesystem::remove(e.path());
  return 0;
}
