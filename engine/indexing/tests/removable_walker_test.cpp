// The removable-drive walker on the fixture drive Y: (a folder) with a fake
// drive probe: rows and file numbers, rescans, stops and a drive whose type
// changed, reparse points and the progress steps.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/foundation/message_box.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/time/perf_tree.h"
#include "engine/indexing/walker/path_file_number.h"
#include "engine/indexing/walker/removable_walker.h"
#include "engine/indexing/scan_timing.h"
#include "engine/indexing/testing/scripted_listing.h"
#include "engine/indexing/tests/volume_fakes.h"

namespace {

using namespace volumetest;
namespace fs = std::filesystem;
using ix::testing::ScriptedEntry;
using ix::testing::ScriptedListing;

class RemovableWalker : public ::testing::Test {
 protected:
  void SetUp() override {
    zem::TakeRecordedMessageBoxes();
    EnableAllFields(db);
    Clean();
  }
  void TearDown() override {
    ix::testing::UseListing(nullptr);
    Clean();
  }
  // The walks list listing's folders from now on (the fixture goes back to
  // the real ones).
  std::shared_ptr<ScriptedListing> Scripted() {
    auto listing = std::make_shared<ScriptedListing>();
    ix::testing::UseListing(listing);
    return listing;
  }
  static void Clean() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(L"Y:\\", ec)) fs::remove_all(e.path(), ec);
  }
  static void Write(const std::wstring& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(fs::path(path), std::ios::binary) << text;
  }
  int32_t Scan() { return walker.ScanDrive(L'y', db, host, names); }
  std::map<std::string, FileId> Rows() const {
    std::map<std::string, FileId> rows;
    for (FileId id : LiveRows(db)) rows[PathOf(db, id)] = id;
    return rows;
  }

  rg_WenJianShuJuKu db;
  rg_Zemlok_WenJianMing::NameIndexMap names;
  FakeHost host;
  ix::rg_UPanMeiJuQi walker;
};

TEST_F(RemovableWalker, EmptyDriveGivesOnlyItsRoot) {
  ASSERT_TRUE(fs::exists(L"Y:\\")) << "the fixture drive Y: is missing (setup-drives)";
  EXPECT_EQ(Scan(), 1);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  const FileId root = rows.at("Y:");
  EXPECT_EQ(db.GetParent(root), -1);
  EXPECT_EQ(db.GetFileNumber(root), ix::kRootReference);
  EXPECT_EQ(db.GetRating(root), 0x7FFF);
  EXPECT_EQ(host.progress.load(), 100.0);
}

TEST_F(RemovableWalker, RowsFileNumbersAndARescan) {
  Write(L"Y:\\one\\a.txt", "12345");
  Write(L"Y:\\two\\a.txt", "1");
  Write(L"Y:\\two\\deeper\\报告.docx", "xyz");
  ASSERT_EQ(Scan(), 1);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 7u);
  const FileId a1 = rows.at("Y:\\one\\a.txt"), a2 = rows.at("Y:\\two\\a.txt");
  EXPECT_EQ(db.GetFileNumber(a1), ix::PathFileNumber(zem::Text(L"Y:\\one\\a.txt")));
  EXPECT_NE(db.GetFileNumber(a1), db.GetFileNumber(a2));
  EXPECT_EQ(db.GetSize(a1), 5u);
  EXPECT_EQ(db.GetFileType(a1), 7);
  EXPECT_EQ(db.GetFileType(rows.at("Y:\\two")), 255);
  EXPECT_EQ(db.GetSize(rows.at("Y:\\two")), 4u) << "folder sizes computed after the walk";
  EXPECT_EQ(db.GetRating(a1), 12) << "rated from its path";
  EXPECT_GT(db.GetModifyDate(a1), 40000.0);
  EXPECT_EQ(host.passes.calls, std::vector<FileId>{rows.at("Y:") + 1});
  const uint64_t number = db.GetFileNumber(a1);

  rg_WenJianShuJuKu again;
  EnableAllFields(again);
  rg_Zemlok_WenJianMing::NameIndexMap againNames;
  ix::rg_UPanMeiJuQi second;
  ASSERT_EQ(second.ScanDrive(L'Y', again, host, againNames), 1);
  bool found = false;
  for (FileId id : LiveRows(again))
    if (PathOf(again, id) == "Y:\\one\\a.txt") found = again.GetFileNumber(id) == number;
  EXPECT_TRUE(found) << "a rescan gives the same number";
  EXPECT_EQ(NameCountMismatch(db), "");
}

TEST_F(RemovableWalker, StopOrAChangedDriveTypeLeavesNoRow) {
  for (int i = 0; i < 6; ++i) Write(L"Y:\\f" + std::to_wstring(i) + L".bin", "x");
  struct StopTypes final : ix::FileTypeSource {
    explicit StopTypes(FakeHost& h) : host(h) {}
    uint8_t TypeOfName(const char*, int32_t) const override {
      if (++calls == 3) host.stop = 1;
      return 1;
    }
    FakeHost& host;
    mutable int calls = 0;
  };
  {
    SCOPED_TRACE("stop mid-walk");
    StopTypes types(host);
    TypesHost stopping(host, types);
    EXPECT_EQ(walker.ScanDrive(L'Y', db, stopping, names), 0);
    EXPECT_TRUE(LiveRows(db).empty());
    EXPECT_EQ(types.calls, 3) << "the walk ended at the stop";
    EXPECT_EQ(host.progress.load(), 100.0);
  }
  {
    SCOPED_TRACE("the drive is no longer the type it was");
    host.stop = 0;
    host.probe.typeSequence = {2, 3};
    EXPECT_EQ(Scan(), 0);
    EXPECT_TRUE(LiveRows(db).empty());
    EXPECT_EQ(NameCountMismatch(db), "");
  }
  {
    SCOPED_TRACE("a fixed drive that stays fixed");
    host.probe.typeSequence.clear();
    host.probe.typeCalls = 0;
    host.probe.driveType = 3;
    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(LiveRows(db).size(), 7u);
  }
}

// The walk lists each folder once on a thread of its own and carries each
// folder's row down: it gives the rows, ids and all, that the file module's
// walk calling OnEntry gives (files of a folder first, then each subfolder
// and its subtree), and the scan's step tree has each of its steps.
TEST_F(RemovableWalker, TheWalkGivesTheRowsOfTheCallbackWalk) {
  for (const wchar_t* path : {L"Y:\\top.txt", L"Y:\\a\\one.bin", L"Y:\\a\\b\\c\\deep.md", L"Y:\\a\\b\\two",
                              L"Y:\\报告\\会议 纪要.docx", L"Y:\\报告\\x.txt", L"Y:\\z\\y.TXT"})
    Write(path, "1234");
  fs::create_directories(L"Y:\\empty");
  db.scanTiming = 1;
  zem::InitScanTimingTable(db.scanTimingTable);
  TypesHost bare(host, host.types);
  ASSERT_EQ(walker.ScanDrive(L'Y', db, bare, names), 1);

  rg_WenJianShuJuKu reference;
  EnableAllFields(reference);
  rg_Zemlok_WenJianMing::NameIndexMap referenceNames;
  ix::rg_UPanMeiJuQi callbacks;
  const FileId root = callbacks.BeginScan(L'Y', reference, bare, referenceNames);
  tolvar_file::rg_w_WenJianMeiJuLei walk;
  walk.Enumerate(L"Y:\\", L"*", &ix::OnEntryThunk, reinterpret_cast<intptr_t>(&callbacks));
  reference.ComputeDirectorySizes(root);
  EXPECT_EQ(walker.EntryCount(), callbacks.EntryCount());
  ASSERT_EQ(db.RowCount(), reference.RowCount());
  EXPECT_EQ(db.RowCount(), 14);
  for (FileId id = 0; id < db.RowCount(); ++id) {
    SCOPED_TRACE(PathOf(reference, id));
    EXPECT_EQ(PathOf(db, id), PathOf(reference, id));
    EXPECT_EQ(db.GetParent(id), reference.GetParent(id));
    EXPECT_EQ(db.GetFileNumber(id), reference.GetFileNumber(id));
    EXPECT_EQ(db.GetFileType(id), reference.GetFileType(id));
    EXPECT_EQ(db.GetSize(id), reference.GetSize(id));
    EXPECT_EQ(db.GetAttributes(id), reference.GetAttributes(id));
    EXPECT_EQ(db.GetCreateDate(id), reference.GetCreateDate(id));
    EXPECT_EQ(db.GetModifyDate(id), reference.GetModifyDate(id));
    // Listing a folder can move its access time on the host's file system:
    // the second walk may see a later one.
    if (reference.GetAttributes(id) & FILE_ATTRIBUTE_DIRECTORY)
      EXPECT_LE(db.GetAccessDate(id), reference.GetAccessDate(id));
    else
      EXPECT_EQ(db.GetAccessDate(id), reference.GetAccessDate(id));
  }

  const zem::ScanTimingNodes& n = ix::ScanTiming();
  for (const int32_t node : {n.removableList, n.removableNameConvert, n.removableType, n.removableTimes,
                             n.removableNamePool, n.removableFileNumber, n.removableInsertRow, n.removableFolders,
                             n.removableProgress, n.removableWait}) {
    SCOPED_TRACE(zem::Utf16ToUtf8(db.scanTimingTable.nodes[size_t(node)].name));
    EXPECT_EQ(db.scanTimingTable.nodes[size_t(node)].parent, n.removableTotal);
    EXPECT_GT(db.scanTimingTable.nodes[size_t(node)].calls, 0);
  }
  EXPECT_EQ(db.scanTimingTable.nodes[size_t(n.removableInsertRow)].calls, 13) << "one row an entry";
  EXPECT_EQ(db.scanTimingTable.nodes[size_t(n.removableWithdraw)].calls, 0);
}

TEST_F(RemovableWalker, ReparsePointFolderGetsARowButNothingBelow) {
  const FileId root = walker.BeginScan(L'Y', db, host, names);
  ASSERT_GE(root, 0);
  tolvar_file::rg_WenJianJiBenXinXi junction;
  junction.name = L"link";
  junction.attributes = 0x410;
  EXPECT_EQ(walker.OnEntry(L"Y:\\", L"link", junction), tolvar_file::kEntrySkipFolder);
  tolvar_file::rg_WenJianJiBenXinXi plain;
  plain.attributes = 0x10;
  EXPECT_EQ(walker.OnEntry(L"Y:\\", L"plain", plain), tolvar_file::kEntryNoList);
  tolvar_file::rg_WenJianJiBenXinXi file;
  file.attributes = 0x20;
  EXPECT_EQ(walker.OnEntry(L"Y:\\nowhere\\", L"lost.txt", file), tolvar_file::kEntryNoList);
  const auto rows = Rows();
  EXPECT_EQ(rows.count("Y:\\link"), 1u);
  EXPECT_EQ(rows.count("Y:\\plain"), 1u);
  EXPECT_EQ(rows.size(), 3u) << "an entry whose folder has no row is skipped";
}

TEST_F(RemovableWalker, ProgressStepsWithTheEntryCount) {
  ASSERT_GE(walker.BeginScan(L'Y', db, host, names), 0);
  tolvar_file::rg_WenJianJiBenXinXi file;
  file.attributes = 0x20;
  std::map<int, double> at;
  for (int i = 1; i <= 16384; ++i) {
    walker.OnEntry(L"Y:\\", L"n" + std::to_wstring(i), file);
    if (i == 8191 || i == 8192 || i == 16384) at[i] = host.progress.load();
  }
  EXPECT_EQ(at[8191], 0.0);
  EXPECT_EQ(at[8192], 81.0);
  EXPECT_EQ(at[16384], 99.0);
}

}  // namespace

namespace {

using Clock = std::chrono::steady_clock;

// A stop reaches the walk at once whatever the listing does: the lister
// looks at the engine's flags between its system calls, the walk's wait for
// a batch ends on a stop, and a call that hangs (a share that does not
// answer) holds neither: the walk returns, its rows taken back, and the
// lister ends on its own once the call returns, its search closed, listing
// nothing more.
TEST_F(RemovableWalker, AStopTakesEffectAtOnceWhileAListingCallHangs) {
  const struct {
    const char* name;
    int folders, files;  // subfolders of the root, files in each (or in the root)
    bool exit;           // the engine exits instead of stopping the scan
    int hangMs;          // how long each of the two hanging calls takes
  } cases[] = {{"one large folder, stop", 0, 3000, false, 2000},
               {"many folders, exit", 400, 5, true, 2000},
               {"a short hang, then the lister ends", 0, 3000, false, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto listing = Scripted();
    ix::testing::ScriptedFolder root;
    if (c.folders == 0)
      for (int i = 0; i < c.files; ++i) root.entries.push_back({L"f" + std::to_wstring(i) + L".bin"});
    for (int k = 0; k < c.folders; ++k) {
      const std::wstring name = L"d" + std::to_wstring(k);
      root.entries.push_back({name, 0x10});
      ix::testing::ScriptedFolder inside;
      for (int i = 0; i < c.files; ++i) inside.entries.push_back({L"f" + std::to_wstring(i) + L".bin"});
      listing->folders[L"Y:\\" + name + L"\\"] = inside;
    }
    listing->folders[L"Y:\\"] = root;
    // After the first ten calls, two calls hang for 2 s each (what the
    // lister may still be in when the walk has left is the listing's own).
    auto hung = std::make_shared<std::atomic<int>>(0);
    const int hangMs = c.hangMs;
    listing->beforeCall = [hung, hangMs](const std::wstring&, int calls) {
      if (calls >= 10 && hung->fetch_add(1) < 2) std::this_thread::sleep_for(std::chrono::milliseconds(hangMs));
    };
    host.stop = 0;
    host.exit = 0;
    std::atomic<int64_t> stoppedAt{0};
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      stoppedAt = Clock::now().time_since_epoch().count();
      (c.exit ? host.exit : host.stop) = 1;
    });
    const int32_t result = Scan();
    const auto returned = Clock::now();
    stopper.join();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        returned - Clock::time_point(Clock::duration(stoppedAt.load())));
    EXPECT_EQ(result, 0);
    EXPECT_LT(took.count(), 200) << "ms from the stop to ScanDrive's return";
    EXPECT_TRUE(LiveRows(db).empty());
    EXPECT_EQ(NameCountMismatch(db), "");
    if (c.hangMs > 500) continue;
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (listing->OpenSearches() > 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(listing->OpenSearches(), 0) << "the lister closed its search";
    const int calls = listing->Calls();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(listing->Calls(), calls);
    EXPECT_LT(calls, 20) << "listing calls in all: the lister listed nothing more after the stop";
  }
  host.stop = 0;
  host.exit = 0;
}

// A folder that is a reparse point (a junction, a folder link) gets its row
// and is never listed: nothing below it, however it loops.
TEST_F(RemovableWalker, TheWalkGivesAReparsePointARowAndNeverListsIt) {
  auto listing = Scripted();
  listing->folders[L"Y:\\"].entries = {{L"top.txt"}, {L"linked", 0x410}, {L"plain", 0x10}};
  listing->folders[L"Y:\\plain\\"].entries = {{L"in.txt"}};
  listing->folders[L"Y:\\linked\\"].entries = {{L"loop.txt"}, {L"again", 0x410}};
  ASSERT_EQ(Scan(), 1);
  const auto rows = Rows();
  ASSERT_EQ(rows.count("Y:\\linked"), 1u);
  EXPECT_EQ(db.GetAttributes(rows.at("Y:\\linked")), 0x2010u) << "stored: folder 0x10, reparse point 0x2000";
  EXPECT_EQ(db.GetFileType(rows.at("Y:\\linked")), 255);
  EXPECT_EQ(rows.count("Y:\\plain\\in.txt"), 1u);
  EXPECT_EQ(rows.size(), 5u) << "the root, top.txt, linked, plain and in.txt";
  for (const auto& [path, id] : rows) EXPECT_NE(path.rfind("Y:\\linked\\", 0), 0u) << path;
  for (const std::wstring& folder : listing->Listed()) EXPECT_NE(folder, L"Y:\\linked\\") << "a link was listed";
  EXPECT_EQ(listing->OpenSearches(), 0);
}

// A folder the walk cannot list, or not to the end, is reported with its
// row, path and error, and the walk goes on; an empty folder is listed, not
// failed; a root that cannot be listed fails the walk and leaves no row.
TEST_F(RemovableWalker, FoldersThatCannotBeListedAreReportedAndARootFailsTheWalk) {
  const struct {
    const char* name;
    const wchar_t* folder;
    uint32_t firstError, nextError;  // at once, or after the first entry
    int32_t result;
    const char* unlisted;            // the reported folder, or ""
    size_t rows;
  } cases[] = {
      {"nothing fails", L"", 0, 0, 1, "", 6},
      {"a folder denied", L"Y:\\dir\\", ERROR_ACCESS_DENIED, 0, 1, "Y:\\dir\\", 4},
      {"a folder cut off", L"Y:\\dir\\", 0, ERROR_NETNAME_DELETED, 1, "Y:\\dir\\", 5},
      {"the root unreachable", L"Y:\\", ERROR_BAD_NETPATH, 0, 0, "Y:\\", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto listing = Scripted();
    listing->folders[L"Y:\\"].entries = {{L"top.txt"}, {L"dir", 0x10}, {L"empty", 0x10}};
    listing->folders[L"Y:\\dir\\"].entries = {{L"a.txt"}, {L"b.txt"}};
    listing->folders[L"Y:\\empty\\"];
    if (*c.folder) {
      listing->folders[c.folder].firstError = c.firstError;
      listing->folders[c.folder].failAfter = c.nextError ? 1 : size_t(-1);
      listing->folders[c.folder].nextError = c.nextError;
    }
    rg_WenJianShuJuKu table;
    EnableAllFields(table);
    rg_Zemlok_WenJianMing::NameIndexMap tableNames;
    ix::rg_UPanMeiJuQi walk;
    EXPECT_EQ(walk.ScanDrive(L'Y', table, host, tableNames), c.result);
    EXPECT_EQ(LiveRows(table).size(), c.rows);
    EXPECT_EQ(walk.RootUnlisted(), c.result == 0);
    if (!*c.unlisted || c.result == 0) {
      EXPECT_TRUE(walk.UnlistedFolders().empty());
      continue;
    }
    ASSERT_EQ(walk.UnlistedFolders().size(), 1u);
    const auto& failed = walk.UnlistedFolders()[0];
    EXPECT_EQ(failed.path, c.unlisted);
    EXPECT_EQ(failed.error, c.firstError ? c.firstError : c.nextError);
    EXPECT_EQ(PathOf(table, failed.id), "Y:\\dir");
  }
}

}  // namespace
