// Rescan benchmark: a drive that already has rows walked again while its
// rows stay searchable. The walk is synthetic (rows made in memory, no
// drive read), so the figures are the engine's own: the walk into a table
// of its own, then from the walk's end to the rebuild's end (the match of
// the walked rows to the live ones under the read lock, the merge, the
// indexes, the default order and the results' refill under the write lock).
// Each run changes the sizes of some files, removes some and adds as many.
//
//   bench_rescan.exe [--rows N] [--runs N] [--changes N]
//
// Note the core count and the load with any figure (taskset -c 0-1 for two).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "engine/database/changes/changes.h"
#include "engine/search/engine.h"
#include "engine/search/rescan_merge.h"

namespace {

namespace se = rg_Zemlok_WenJianSouSuo;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Folders of 99 files below the root; a generation renames `changes` files
// (one gone, one new each) and gives as many others a new size.
class SyntheticIndexer : public se::DriveIndexer {
 public:
  int32_t rows = 240000, changes = 1000, generation = 0;
  Clock::time_point walkEnd;

  bool EnumerateDrive(se::rg_WenJianSouSuoLei&, wchar_t, int32_t, rg_Zemlok_WenJianMing::NameIndexMap&) override {
    return false;
  }
  bool ScanDrive(se::rg_WenJianSouSuoLei&, wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                 rg_Zemlok_WenJianMing::NameIndexMap& names) override {
    auto& store = db.NameStore();
    auto add = [&](const std::string& name, zem::FileId parent, bool dir, int64_t size) {
      const int32_t index = store.AddName(names, {name.c_str(), int32_t(name.size())});
      return rg_Zemlok_ShuJuKu::AddRow(db, index, parent, uint64_t(db.RowCount()) + 1, dir ? 255 : 0, size, 45000.0,
                                       45000.0, 45000.0, dir ? 0x10 : 0x20, 0);
    };
    const zem::FileId root = add(std::string(1, char(letter)) + ":", -1, true, 0);
    int32_t made = 1, file = 0;
    for (int32_t folder = 0; made < rows; ++folder) {
      const zem::FileId dir = add("folder" + std::to_string(folder), root, true, 0);
      ++made;
      for (int32_t i = 0; i < 99 && made < rows; ++i, ++made, ++file) {
        const bool renamed = file < changes;
        const bool resized = file >= changes && file < 2 * changes;
        std::string name = "file" + std::to_string(i) + ".txt";
        if (renamed) name = "g" + std::to_string(generation) + "-" + name;
        add(name, dir, false, resized ? 100 + generation : 100);
      }
    }
    walkEnd = Clock::now();
    return true;
  }
  uint32_t DriveType(wchar_t) override { return 2; }
  zem::Text FileSystemName(wchar_t) override { return L"FAT32"; }
  zem::TextArray LogicalDriveLetters() override { return {L"Y"}; }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int32_t rows = 240000, runs = 3, changes = 1000;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::wcscmp(argv[i], L"--rows")) rows = _wtoi(argv[++i]);
    else if (!std::wcscmp(argv[i], L"--runs")) runs = _wtoi(argv[++i]);
    else if (!std::wcscmp(argv[i], L"--changes")) changes = _wtoi(argv[++i]);
  }
  auto* engine = new se::rg_WenJianSouSuoLei();
  auto owned = std::make_unique<SyntheticIndexer>();
  SyntheticIndexer* indexer = owned.get();
  indexer->rows = rows;
  indexer->changes = changes;
  engine->SetDriveIndexer(std::move(owned));
  engine->lock.WriteLock();
  // The program's usual fields: rating, size and modification time.
  engine->database.AddField(rg_Zemlok_ShuJuKu::kFieldRating, L"");
  engine->database.AddField(rg_Zemlok_ShuJuKu::kFieldSize, L"");
  engine->database.AddField(rg_Zemlok_ShuJuKu::kFieldModifyTime, L"");
  engine->database.ResetFieldTable();
  engine->lock.WriteUnlock();
  engine->PushScanPath(L"Y:");
  auto t0 = Clock::now();
  if (engine->RequestRebuild(nullptr, 1, 0) != 1) {
    std::printf("first walk failed\n");
    return 1;
  }
  std::printf("rows %d, changes %d (renamed) + %d (resized); first walk (write lock held throughout) %.1f ms\n",
              engine->database.RowCount(), changes, changes, Ms(t0, Clock::now()));
  std::vector<double> walks, tails, matches;
  for (int r = 0; r < runs; ++r) {
    ++indexer->generation;
    const zem::FileId probe = rows - 1;  // the last file of the first walk: unchanged by every generation
    const zem::FileId probeBefore = engine->database.IsIdValid(probe) ? probe : -1;
    engine->PushScanPath(L"Y:");
    t0 = Clock::now();
    if (engine->RequestRebuild(nullptr, 0, 0) != 1) {
      std::printf("rescan failed\n");
      return 1;
    }
    const auto end = Clock::now();
    walks.push_back(Ms(t0, indexer->walkEnd));
    tails.push_back(Ms(indexer->walkEnd, end));
    // The match alone (made under the read lock, before the write lock).
    auto staged = se::MakeStagingTable(engine->database);
    rg_Zemlok_WenJianMing::NameIndexMap names;
    indexer->ScanDrive(*engine, L'Y', *staged, names);
    engine->lock.ReadLock();
    const auto m0 = Clock::now();
    const se::RescanMatch match = se::MatchStagedRows(engine->database, L'Y', staged.get());
    matches.push_back(Ms(m0, Clock::now()));
    engine->lock.ReadUnlock();
    std::printf("run %d: walk %.1f ms, walk end to rebuild end %.1f ms (match %.1f ms of it), gone %zu, id %d %s\n",
                r + 1, walks.back(), tails.back(), matches.back(), match.gone.size(), probeBefore,
                engine->database.IsIdValid(probe) ? "kept" : "lost");
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  std::printf("median: walk %.1f ms, walk end to rebuild end %.1f ms, match %.1f ms; write lock about %.1f ms\n",
              median(walks), median(tails), median(matches), median(tails) - median(matches));
  se::rg_WenJianSouSuoLei::Destroy(engine);
  return 0;
}
