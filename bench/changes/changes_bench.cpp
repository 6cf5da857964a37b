// Times the file database's live changes on a table of 1000 folders with
// 1000 files each: AddChangedFile, RenameOrMoveFile (a move between folders),
// RemoveChangedFile and RemovePath of whole folders; each with no result and
// with one result sorted by a subtree count whose hooks do nothing, which
// shows the cost of the ancestor bookkeeping. Names are ones the table holds,
// except in the new-name line, which adds the name store's sorted insertion.
// Prints nanoseconds per call.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/database/changes/changes.h"

namespace {

using namespace rg_Zemlok_ShuJuKu;
using Clock = std::chrono::steady_clock;

// A result that reports itself in effect, with no reevaluation due, and names the sort field it
// was built with, while its list operations return fixed values and touch nothing. The time it
// adds to a change is therefore what the database spends because such a result exists, not the
// upkeep of an id list.
class QuietResult : public ResultHooks {
 public:
  explicit QuietResult(int32_t field) : field_(field) {}
  bool IsInEffect() const override { return true; }
  bool NeedsReevaluation() const override { return false; }
  int32_t SortField() const override { return field_; }
  bool SortAscending() const override { return true; }
  int OrderInsertId(FileId) override { return 1; }
  int OrderRemoveId(FileId) override { return 1; }
  int OrderRemoveIds(std::span<const FileId>) override { return 0; }
  int32_t FindIdPosition(FileId) override { return -1; }
  bool RemoveIdAt(FileId, int32_t) override { return false; }
  int RemoveChangedId(FileId) override { return 0; }
  int32_t RemoveMarkedIds(std::span<const FileId>, const zem::PageBitArray&) override { return 0; }
  int InsertChangedId(FileId) override { return 1; }
  int SyncFileChange(FileId, int32_t, int32_t) override { return 0; }
  void FireChanged(int32_t) override {}

 private:
  int32_t field_;
};

// Stands in for both the table's owner and the list of results. It reports a write depth of 1 with
// no lock taken, and its lock calls do nothing, so it suits a single thread only and no locking
// time enters the figures.
class BenchEngine : public DatabaseOwner, public ResultListHost {
 public:
  int WriteDepth() const override { return 1; }
  int ReadDepth() const override { return 0; }
  int ParentSizeOption() const override { return 1; }
  void LockResultList() override {}
  void UnlockResultList() override {}
  int32_t ResultCount() override { return int32_t(results.size()); }
  ResultHooks* ResultAt(int32_t i) override { return results[size_t(i)]; }
  // Borrowed pointers: whoever adds a result keeps it alive while the table can still ask for it.
  std::vector<ResultHooks*> results;
};

constexpr int kFolders = 1000, kFilesPerFolder = 1000, kOps = 100000;

// Points into s without copying. A temporary string works as the argument because it lives until
// the end of the full expression, which includes the database call; a stored view would dangle.
NameView View(const std::string& s) { return {s.c_str(), int32_t(s.size())}; }
// A name the table already holds (the store only counts one more reference).
std::string KnownName(int i) { return "file" + std::to_string(i % kFilesPerFolder) + ".txt"; }

// Builds C:\top\dir0 to dir999, parents before children because each row needs its parent's id.
// That makes 1 + 1 + 1000 + 1,000,000 = 1,001,002 additions. folders[d] receives the id of dir d.
void Fill(rg_WenJianShuJuKu& db, std::vector<FileId>& folders) {
  for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"文件属性"}) db.AddField(f, L"");
  db.ResetFieldTable();
  const FileId root = AddChangedFile(db, View("C:"), -1, 5, kDirectoryType, 0, 0, 0, 0, 0x10, 0, L"");
  FileId top = AddChangedFile(db, View("top"), root, 6, kDirectoryType, 0, 0, 0, 0, 0x10, 0, L"");
  for (int d = 0; d < kFolders; ++d) {
    const FileId folder = AddChangedFile(db, View("dir" + std::to_string(d)), top, 100 + d, kDirectoryType, 0, 0,
                                         0, 0, 0x10, 0, L"");
    folders.push_back(folder);
    for (int i = 0; i < kFilesPerFolder; ++i)
      AddChangedFile(db, View("file" + std::to_string(i) + ".txt"), folder, 0, 1, 1000, 45000, 45000, 45000, 0x20, 0,
                     L"");
  }
}

double PerCall(Clock::time_point start, int calls) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / calls;
}

void Run(const char* label, bool countSorted) {
  // Declared before db, which keeps a pointer to it, so that db is destroyed first.
  BenchEngine engine;
  QuietResult result(kSortSubtreeFiles);
  rg_WenJianShuJuKu db;
  db.SetOwner(&engine);
  db.changeTiming = 0;
  std::vector<FileId> folders;
  const auto fillStart = Clock::now();
  Fill(db, folders);
  const double fill = PerCall(fillStart, db.RowCount());
  // Attached only after the fill, so the fill figure is without a result in both runs.
  if (countSorted) engine.results.push_back(&result);

  std::vector<FileId> added;
  // Reserved up front to keep vector growth out of the timed loop.
  added.reserve(kOps);
  auto t = Clock::now();
  for (int i = 0; i < kOps; ++i)
    added.push_back(AddChangedFile(db, View(KnownName(i)), folders[size_t(i % kFolders)], 0, 1, 10, 45000, 45000,
                                   45000, 0x20, 0, L""));
  const double add = PerCall(t, kOps);
  // New names: the name store's sorted index takes each one.
  t = Clock::now();
  // Each pass is an add and a remove, so the figure is for the pair. Removing at once also keeps
  // these rows out of the later steps.
  for (int i = 0; i < kOps / 10; ++i)
    RemoveChangedFile(db, AddChangedFile(db, View("new" + std::to_string(i)), folders[size_t(i % kFolders)], 0, 1, 10,
                                         45000, 45000, 45000, 0x20, 0, L""), 0);
  const double addNew = PerCall(t, kOps / 10);

  t = Clock::now();
  const FileSyncRecordFields rec{0, 0x20};
  for (int i = 0; i < kOps; ++i) {
    // The target folder always differs from the current one: 7i + 3 and i differ by 6i + 3, which
    // is odd and so no multiple of 1000. For i = 1, the file goes from dir1 to dir10 and from
    // file1.txt to file2.txt.
    RenameOrMoveFile(db, added[size_t(i)], View(KnownName(i + 1)), folders[size_t((i * 7 + 3) % kFolders)], 1, rec,
                     rec, 0);
  }
  const double move = PerCall(t, kOps);

  t = Clock::now();
  // Uses the ids from the add step, so it relies on a file keeping its id through the move.
  for (FileId id : added) RemoveChangedFile(db, id, 0);
  const double remove = PerCall(t, kOps);

  t = Clock::now();
  int32_t rows = 0;
  for (int d = 0; d < 100; ++d) {
    const std::string path = "C:\\top\\dir" + std::to_string(d);
    rows += RemovePath(db, path.c_str(), int32_t(path.size()), 1, 1);
  }
  // Divided by the sum of RemovePath's return values rather than by the 100 calls, which gives a
  // cost per row.
  const double subtree = PerCall(t, rows);

  std::printf("%-24s fill %5.0f ns/row  add %5.0f  add+remove (new name) %6.0f  move %5.0f  remove %5.0f  "
              "subtree delete %4.0f ns/row (%d rows)\n",
              label, fill, add, addNew, move, remove, subtree, rows);
}

}  // namespace

// Each run fills its own table, so the second line's excess over the first is the cost of having a
// count-sorted result.
int main() {
  Run("no result", false);
  Run("one count-sorted result", true);
  return 0;
}
