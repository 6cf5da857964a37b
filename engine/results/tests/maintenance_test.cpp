// Live results following file changes, end to end: real result objects
// registered in an engine with its real services, searched through the
// search thread, changed through the database's change operations under the
// engine write lock (the change operations take the result-list lock), as
// the sync thread does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/database/changes/changes.h"
#include "engine/database/orders/default_order.h"
#include "engine/foundation/message_box.h"
#include "engine/results/cached_matcher.h"
#include "engine/results/result_object.h"
#include "engine/search/engine.h"
#include "engine/api/wiring/services.h"
#include "engine/search/testing/engine_fixture.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SouSuoJieGuo1 {
namespace {

using rg_Zemlok_ShuJuKu::NameView;
using rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei;
using rg_Zemlok_WenJianSouSuo::testing::WaitUntil;
using zem::FileId;

// Sort field numbers as SetSortFieldUser takes them. Modify tests the size field as a literal 7,
// so that test and kBySize must stay in step.
constexpr int32_t kByName = 1, kBySize = 7, kBySubtreeFiles = 21;

// Event 10's arguments in order.
struct Changes {
  // Guards kinds, because events can be raised on another thread than the one calling Take: the
  // looping-script test makes its change on a thread of its own.
  std::mutex mutex;
  std::vector<int32_t> kinds;
  // Hands over the kinds gathered so far and empties the list, so each expectation covers only the
  // events since the last Take.
  std::vector<int32_t> Take() {
    std::lock_guard<std::mutex> g(mutex);
    std::vector<int32_t> k;
    k.swap(kinds);
    return k;
  }
};
// user is the Changes given to SetCallback, so that object has to be alive whenever an event is
// raised. The two other pointers are ignored; only the kind matters to these tests.
int32_t __stdcall OnChanged(void* user, void*, void*, int32_t kind) {
  auto* c = static_cast<Changes*>(user);
  std::lock_guard<std::mutex> g(c->mutex);
  c->kinds.push_back(kind);
  return 0;
}

// Gives each test its own engine over one small tree. NewResult and Run set up a live result,
// Create, Delete, Rename and Modify change the database under it, and Ids, Names and SqlCells read
// back what the result then holds.
class Maintenance : public ::testing::Test {
 protected:
  // The order matters: services and fields come first, then rows and sizes, then the indexes and
  // orders built from them in one pass, and the search thread last, when there is a complete
  // database to search.
  void SetUp() override {
    zem::SetMessageBoxRecording(true);
    // Drops boxes left from earlier, so a test that checks for no message box at its end sees only
    // its own.
    zem::TakeRecordedMessageBoxes();
    engine = new rg_WenJianSouSuoLei();
    rg_Zemlok_WenJianSouSuo::InstallEngineServices(*engine);
    auto& db = engine->database;
    engine->lock.WriteLock();
    for (const wchar_t* f : {L"文件大小", L"修改时间", L"文件属性", L"创建时间", L"访问时间"}) db.AddField(f, L"");
    db.ResetFieldTable();
    engine->lock.WriteUnlock();
    for (const char* p : {"C:\\docs\\", "C:\\docs\\report.txt", "C:\\docs\\readme.md", "C:\\src\\",
                          "C:\\src\\main.cpp", "C:\\src\\big.txt", "C:\\src\\lib\\", "C:\\src\\lib\\small.txt"})
      Seed(p);
    // The sizes straddle the 100 that the size queries use: big.txt, main.cpp and report.txt lie
    // above it, small.txt lies below, and readme.md keeps the 0 it was seeded with.
    SetSizeRaw(path["C:\\docs\\report.txt"], 300);
    SetSizeRaw(path["C:\\src\\big.txt"], 5000);
    SetSizeRaw(path["C:\\src\\lib\\small.txt"], 50);
    SetSizeRaw(path["C:\\src\\main.cpp"], 1200);
    engine->lock.WriteLock();
    db.NameStore().Sorted().Rebuild(true);
    db.RebuildTreeIndexes();
    rg_Zemlok_ShuJuKu::BuildDefaultOrder(db);
    engine->lock.WriteUnlock();
    ASSERT_TRUE(engine->StartSearchThread());
  }
  // Destroying the engine is the only cleanup; the tests never free a result themselves. Recording
  // ends last, so a box raised during the destruction is still recorded.
  void TearDown() override {
    rg_WenJianSouSuoLei::Destroy(engine);
    zem::SetMessageBoxRecording(false);
  }

  // A scan row (folders end in "\").
  void Seed(const std::string& p) {
    auto& db = engine->database;
    engine->lock.WriteLock();
    const bool folder = p.back() == '\\';
    const std::string trimmed = folder ? p.substr(0, p.size() - 1) : p;
    const size_t cut = trimmed.rfind('\\');
    const std::string parentPath = trimmed.substr(0, cut);
    const std::string name = trimmed.substr(cut + 1);
    // In the list above this happens once, for C:, which becomes the root row with parent -1. It
    // gets the same type 255 and attributes 0x10 as any folder row.
    if (!path.count(parentPath)) {
      const int32_t ni = db.NameStore().FindOrAddName({parentPath.c_str(), int32_t(parentPath.size())});
      path[parentPath] = rg_Zemlok_ShuJuKu::AddRow(db, ni, -1, 0, 255, 0, 45000, 45000, 45000, 0x10, 0);
    }
    const int32_t ni = db.NameStore().FindOrAddName({name.c_str(), int32_t(name.size())});
    const uint8_t type = folder ? 255 : engine->fileTypeFilter.TypeOfName(name);
    path[trimmed] = rg_Zemlok_ShuJuKu::AddRow(db, ni, path[parentPath], 0, type, 0, 45000, 45000, 45000,
                                              folder ? 0x10 : 0x20, 0);
    engine->lock.WriteUnlock();
  }
  // Writes the size into the row alone, without the result updates and the folder delta that
  // Modify adds. It fits only the seeding, before the orders are built and results exist.
  void SetSizeRaw(FileId id, int64_t size) {
    engine->lock.WriteLock();
    engine->database.SetSize(id, uint64_t(size));
    engine->lock.WriteUnlock();
  }

  // The result comes from the engine and stays registered there for the rest of the test. Null
  // changes means no event-10 callback, which several tests use on purpose, as such a result is
  // treated differently when files change.
  rg_WenJianSouSuoJieGuo& NewResult(Changes* changes, int32_t field = kByName, int32_t ascending = 1) {
    auto* r = static_cast<rg_WenJianSouSuoJieGuo*>(engine->CreateResult());
    EXPECT_NE(r, nullptr);
    if (changes) r->SetCallback(kEventChanged, reinterpret_cast<void*>(&OnChanged), changes);
    // Name ascending is taken as what a new result starts with, so the sort order is touched only
    // for another field or direction.
    if (field != kByName || ascending != 1) {
      engine->lock.ReadLock();
      r->sortOrder.SetSortFieldUser(field, ascending);
      engine->lock.ReadUnlock();
    }
    return *r;
  }
  // Returns once the search for this very fingerprint has completed. The caller must not hold the
  // engine write lock, or the search thread could not run and the wait would fail. A failed ASSERT
  // here leaves only Run, not the test that called it.
  void Run(rg_WenJianSouSuoJieGuo& r, const std::wstring& query, int32_t type, const std::wstring* filter = nullptr) {
    const int32_t fp = engine->SubmitQuery(&r, query, type, filter, 0);
    ASSERT_GT(fp, 0);
    ASSERT_TRUE(WaitUntil([&] { return r.input.completedFingerprint.load() == fp; }));
  }
  // Reads through GetCount and GetIdAt, so a default-order result, which keeps no ids, can be read
  // the same way. It takes no engine lock itself, since callers may already hold one: Names has
  // the read lock, the pending-query test the write lock.
  std::vector<FileId> Ids(rg_WenJianSouSuoJieGuo& r) {
    std::vector<FileId> out;
    for (int32_t i = 0, n = r.GetCount(); i < n; ++i) out.push_back(r.GetIdAt(i));
    return out;
  }
  std::vector<std::string> Names(rg_WenJianSouSuoJieGuo& r) {
    std::vector<std::string> out;
    // Held over both the listing and the name lookups, so no change can invalidate an id in
    // between.
    engine->lock.ReadLock();
    for (FileId id : Ids(r)) out.push_back(zem::Utf16ToUtf8(engine->database.GetNameText(id)));
    engine->lock.ReadUnlock();
    return out;
  }

  // The SQL output rows, cells joined by "|".
  std::vector<std::string> SqlCells(rg_WenJianSouSuoJieGuo& r) {
    std::vector<std::string> out;
    r.lock.ReadLock();
    const auto& o = r.sqlOutput;
    for (int32_t row = 0; row < o.GetRowCount(); ++row) {
      std::string line;
      for (int32_t col = 0; col < o.ColumnCount(); ++col) {
        if (col) line += "|";
        // A null text cell means the column holds a number, which is then read from IntCell. A row
        // of name and size comes out as big.txt|5000.
        const std::string* t = o.TextCell(col, row);
        line += t ? *t : std::to_string(o.IntCell(col, row));
      }
      out.push_back(line);
    }
    r.lock.ReadUnlock();
    return out;
  }

  // The SQL output rows by the id at their position ("" cells when the
  // result has no SQL rows).
  std::map<FileId, std::string> RowsById(rg_WenJianSouSuoJieGuo& r) {
    // Ids and rows are read in two steps and paired by position, so no change may run in between.
    // A row that failed to move with its id shows up here as wrong cells for that id.
    const auto ids = Ids(r);
    const auto rows = SqlCells(r);
    std::map<FileId, std::string> out;
    for (size_t i = 0; i < ids.size(); ++i) out[ids[i]] = i < rows.size() ? rows[i] : "";
    return out;
  }

  // ---- Changes, as the sync thread makes them ----
  FileId Create(FileId parent, const std::string& name, int64_t size, bool folder = false) {
    // The results are brought up to date inside AddChangedFile, so a test can compare lists right
    // after the call without waiting. A folder is stored with size 0 whatever size is passed.
    engine->lock.WriteLock();
    const uint8_t type = folder ? 255 : engine->fileTypeFilter.TypeOfName(name);
    const FileId id = rg_Zemlok_ShuJuKu::AddChangedFile(engine->database, NameView{name.c_str(), int32_t(name.size())},
                                                        parent, 0, type, folder ? 0 : size, 45000, 45000, 45000,
                                                        folder ? 0x10 : 0x20, 0, L"");
    engine->lock.WriteUnlock();
    return id;
  }
  // Given a folder, this removes its whole subtree: deleting C:\src takes five rows out of the
  // seeded tree.
  void Delete(FileId id) {
    engine->lock.WriteLock();
    rg_Zemlok_ShuJuKu::RemoveChangedFile(engine->database, id, engine->database.GetFileNumber(id));
    engine->lock.WriteUnlock();
  }
  // An omitted parent (-2) keeps the file where it is; -1 could not serve for that, as it marks a
  // root row. Name and parent can change in one call.
  void Rename(FileId id, const std::string& name, FileId parent = -2) {
    auto& db = engine->database;
    engine->lock.WriteLock();
    const bool folder = db.IsDir(id) != 0;
    // Kept in a local because the NameView below only points at its characters. The type is worked
    // out again from it, since a new extension can change the type.
    const std::string newName = name.empty() ? zem::Utf16ToUtf8(db.GetNameText(id)) : name;  // "": a move
    const uint8_t type = folder ? 255 : engine->fileTypeFilter.TypeOfName(newName);
    rg_Zemlok_ShuJuKu::FileSyncRecordFields side;
    side.attributes = folder ? 0x10 : 0x20;
    rg_Zemlok_ShuJuKu::RenameOrMoveFile(db, id, NameView{newName.c_str(), int32_t(newName.size())},
                                        parent == -2 ? db.GetParent(id) : parent, type, side, side, 0);
    engine->lock.WriteUnlock();
  }
  // The sync thread's modification step: results sorted by a changed field
  // lose the id before the change and get it back after; then every result
  // hears of it (kind 3).
  void Modify(FileId id, int64_t size, double modified = 45000) {
    auto& db = engine->database;
    engine->lock.WriteLock();
    const bool folder = db.IsDir(id) != 0;
    // Whether a result sorted by this field must re-place the file. Size counts for files only, as
    // a folder's own size is not written here.
    auto moves = [&](int32_t field) { return (field >= 4 && field <= 6) || field == 8 || (field == 7 && !folder); };
    // Must be taken before SetSize overwrites the old value. report.txt going from 300 to 50 gives
    // -250, which the folders above it lose too.
    const int64_t delta = folder ? 0 : size - int64_t(db.GetSize(id));
    engine->LockResultList();
    std::vector<rg_Zemlok_ShuJuKu::ResultHooks*> held;
    // First pass, while the row still has its old values: an id can be found at its sorted place
    // only by the key it was put there with.
    for (int32_t i = 0; i < engine->ResultCount(); ++i) {
      auto* r = engine->ResultAt(i);
      if (!r->IsInEffect() || !moves(r->SortField())) continue;
      r->OrderRemoveId(id);
      // Only results that really gave up the id get it back below, so the change cannot add it to
      // a list that did not hold it.
      if (r->RemoveChangedId(id)) held.push_back(r);
    }
    db.SetModifyTime(id, modified);
    if (!folder) db.SetSize(id, uint64_t(size));
    // Put back before the kind 3 notice, so a file that still matches is found listed and reported
    // as modified (event 0) rather than as a change of the list (event 1).
    for (auto* r : held) r->InsertChangedId(id);
    for (int32_t i = 0; i < engine->ResultCount(); ++i) {
      auto* r = engine->ResultAt(i);
      if (!r->IsInEffect()) continue;
      // Comes after the new values are written, so the sort order files the id under its new key.
      if (moves(r->SortField())) r->OrderInsertId(id);
      r->SyncFileChange(id, 3, 0);
    }
    engine->UnlockResultList();
    // The file's folders grow or shrink by the same amount, and results sorted by size must
    // re-place them. A change of time alone has delta 0 and skips this.
    if (!folder && db.GetParent(id) >= 0 && delta != 0)
      rg_Zemlok_ShuJuKu::AddSizeDeltaInResults(db, db.GetParent(id), delta);
    engine->lock.WriteUnlock();
  }

  // Owned by the fixture: made in SetUp, destroyed in TearDown.
  rg_WenJianSouSuoLei* engine = nullptr;
  // Seeded paths to their ids, filled by Seed alone. Later changes don't update it: after a rename
  // the old path still gives the file's id. Looking up a path that was never seeded quietly adds
  // it with id 0, so keys must be spelled exactly.
  std::map<std::string, FileId> path;
};

// ---- Wildcard and regex ----

TEST_F(Maintenance, WildcardResultFollowsEachChangeKind) {
  // The steps run in order on one result, and each expected list builds on the one before, so a
  // step can't be moved or dropped alone. Event 1 stands for a changed list, 0 for a listed file
  // modified in place, and changes that don't touch the list raise nothing.
  Changes c;
  auto& r = NewResult(&c);
  Run(r, L"*.txt", 0);
  ASSERT_EQ(Names(r), (std::vector<std::string>{"big.txt", "report.txt", "small.txt"}));
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> names;
    std::vector<int32_t> events;
  };
  // Set by the first step and read by later ones, which is why the lambdas capture it by
  // reference.
  FileId created = -1;
  const FileId docs = path["C:\\docs"], report = path["C:\\docs\\report.txt"], readme = path["C:\\docs\\readme.md"];
  const Step steps[] = {
      {"new matching file", [&] { created = Create(docs, "notes.txt", 10); },
       {"big.txt", "notes.txt", "report.txt", "small.txt"}, {1}},
      {"new file that does not match", [&] { Create(docs, "image.png", 10); },
       {"big.txt", "notes.txt", "report.txt", "small.txt"}, {}},
      {"listed file modified", [&] { Modify(report, 20); }, {"big.txt", "notes.txt", "report.txt", "small.txt"}, {0}},
      {"unlisted file modified", [&] { Modify(readme, 20); }, {"big.txt", "notes.txt", "report.txt", "small.txt"}, {}},
      {"listed file renamed away", [&] { Rename(report, "report.doc"); }, {"big.txt", "notes.txt", "small.txt"}, {1}},
      {"unlisted file renamed to a non-match", [&] { Rename(readme, "readme.rst"); },
       {"big.txt", "notes.txt", "small.txt"}, {}},
      {"unlisted file renamed into the query", [&] { Rename(readme, "alpha.txt"); },
       {"alpha.txt", "big.txt", "notes.txt", "small.txt"}, {1}},
      {"listed file renamed and re-placed", [&] { Rename(created, "zz.txt"); },
       {"alpha.txt", "big.txt", "small.txt", "zz.txt"}, {1}},
      {"listed file deleted", [&] { Delete(path["C:\\src\\big.txt"]); }, {"alpha.txt", "small.txt", "zz.txt"}, {1}},
      {"listed file moved", [&] { Rename(created, "zz.txt", path["C:\\src"]); },
       {"alpha.txt", "small.txt", "zz.txt"}, {1}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    EXPECT_EQ(Names(r), s.names);
    // The exact list is compared, so a rename, which takes the id out and puts it back, has to end
    // in one event and not two.
    EXPECT_EQ(c.Take(), s.events);
  }
  EXPECT_TRUE(zem::TakeRecordedMessageBoxes().empty());
}

TEST_F(Maintenance, RegexResultInsertsAtItsSortedPlaceInEitherDirection) {
  Changes c1, c2;
  auto& up = NewResult(&c1, kBySize, 1);
  auto& down = NewResult(&c2, kBySize, 0);
  Run(up, L"\\.txt$", 1);
  Run(down, L"\\.txt$", 1);
  ASSERT_EQ(Names(up), (std::vector<std::string>{"small.txt", "report.txt", "big.txt"}));
  // 1000 falls between report.txt (300) and big.txt (5000), so the file must land in the middle in
  // both directions, not at an end.
  Create(path["C:\\src"], "mid.txt", 1000);
  EXPECT_EQ(Names(up), (std::vector<std::string>{"small.txt", "report.txt", "mid.txt", "big.txt"}));
  EXPECT_EQ(Names(down), (std::vector<std::string>{"big.txt", "mid.txt", "report.txt", "small.txt"}));
  // A size change re-places the file (the database takes it out and back).
  Modify(path["C:\\src\\lib\\small.txt"], 9000);
  EXPECT_EQ(Names(up), (std::vector<std::string>{"report.txt", "mid.txt", "big.txt", "small.txt"}));
  // The creation gives 1. The size change gives 0, although it took small.txt from the first place
  // to the last.
  EXPECT_EQ(c1.Take(), (std::vector<int32_t>{1, 0}));
}

TEST_F(Maintenance, ResultsThatDoNotFollowChangesStayAsTheyAre) {
  Changes c;
  // Two ways not to follow changes: silent has no event-10 callback, paused has one but its
  // syncFileChanges is switched off.
  auto& silent = NewResult(nullptr);
  auto& paused = NewResult(&c);
  Run(silent, L"*.txt", 0);
  Run(paused, L"*.txt", 0);
  const auto before = Ids(silent);
  // Off only while new.txt, which matches, is created. After it is switched on again a file that
  // doesn't match follows, so the unchanged list also shows that the missed file is not caught up
  // on.
  paused.syncFileChanges.store(0);
  Create(path["C:\\docs"], "new.txt", 1);
  paused.syncFileChanges.store(1);
  Create(path["C:\\docs"], "other.png", 1);
  EXPECT_EQ(Ids(silent), before);
  EXPECT_EQ(Ids(paused), before);
  EXPECT_TRUE(c.Take().empty());
  // Without an event-10 callback the database still keeps the list in order.
  auto& sized = NewResult(nullptr, kBySize, 1);
  Run(sized, L"*.txt", 0);
  // From 50 to 9000 the file passes big.txt (5000), so it must go from first to last.
  Modify(path["C:\\src\\lib\\small.txt"], 9000);
  EXPECT_EQ(Names(sized).back(), "small.txt");
  Delete(path["C:\\src\\lib\\small.txt"]);
  // new.txt leads with size 1: it was created before this result was searched, so the search
  // itself found it.
  EXPECT_EQ(Names(sized), (std::vector<std::string>{"new.txt", "report.txt", "big.txt"}));
}

TEST_F(Maintenance, ANewQueryNotYetPublishedGetsNoInsertionButTheEvent) {
  struct Case {
    const wchar_t* query;
    int32_t type;
  };
  const Case cases[] = {
      {L"*.txt", 0},
      {L"SELECT * FROM alltable WHERE Size > 100 AND IsDir = 0", 2},
      {LR"([{"搜索模式":"通配符","搜索词":"*.txt"},{"搜索模式":"SQL","搜索词":"SELECT * FROM alltable WHERE Size > 100"}])", -2},
      {L"f.size() > 100 and not f.isdir()", -3},
  };
  // Made at full size up front and kept outside the loop: results of earlier cases still hold
  // pointers to their elements while later cases create files. Each element is checked only within
  // its own case.
  std::vector<Changes> changes(std::size(cases));
  int32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(zem::Utf16ToUtf8(k.query));
    Changes& c = changes[size_t(n)];
    auto& r = NewResult(&c);
    Run(r, k.query, k.type);
    const auto before = Ids(r);
    // The write lock keeps the search thread from running the new query.
    engine->lock.WriteLock();
    // The query is set on the input directly and not through Run, so the result has a query
    // waiting while its list still belongs to the one before. The text is the same as before; it
    // counts as new all the same.
    r.input.SetQuery(k.query, k.type, nullptr);
    // Name and size (500) satisfy all four queries, so the file is kept out by the waiting query
    // and not by a failed test.
    const std::string name = "fresh" + std::to_string(n++) + ".txt";
    rg_Zemlok_ShuJuKu::AddChangedFile(engine->database, NameView{name.c_str(), int32_t(name.size())},
                                      path["C:\\docs"], 0, 0, 500, 45000, 45000, 45000, 0x20, 0, L"");
    // Checked before the write lock is released, since afterwards the search thread may publish a
    // list that rightly has the new file.
    EXPECT_EQ(Ids(r), before);
    engine->lock.WriteUnlock();
    EXPECT_EQ(c.Take(), (std::vector<int32_t>{1}));
  }
}

TEST_F(Maintenance, HostGivenIdsGetNoCreatedFiles) {
  Changes c1, c2;
  auto& names = NewResult(&c1);
  auto& sql = NewResult(&c2);
  Run(names, L"*.txt", 0);
  Run(sql, L"SELECT * FROM alltable WHERE Size > 100", 2);
  const FileId small = path["C:\\src\\lib\\small.txt"], report = path["C:\\docs\\report.txt"];
  engine->lock.ReadLock();
  // Replaces the searched list with ids given from outside. From then on the list no longer stands
  // for everything that matches the query.
  names.ResetIds(&report, 1);
  sql.ResetIds(&report, 1);
  engine->lock.ReadUnlock();
  // Matches both queries by name and size, yet neither list may take it in.
  Create(path["C:\\docs"], "big2.txt", 500);
  EXPECT_EQ(Ids(names), (std::vector<FileId>{report}));
  EXPECT_EQ(Ids(sql), (std::vector<FileId>{report}));
  // A modified file that now matches is appended at the end of an SQL list.
  Modify(small, 700);
  // small.txt matches *.txt, but a modification doesn't bring an unlisted file into a wildcard
  // list.
  EXPECT_EQ(Ids(names), (std::vector<FileId>{report}));
  EXPECT_EQ(Ids(sql), (std::vector<FileId>{report, small}));
}

// ---- SQL ----

TEST_F(Maintenance, SqlWhereResultRetestsModifiedFiles) {
  Changes c;
  auto& r = NewResult(&c);
  Run(r, L"SELECT * FROM alltable WHERE Size > 100", 2);
  const FileId report = path["C:\\docs\\report.txt"], small = path["C:\\src\\lib\\small.txt"];
  ASSERT_EQ(Names(r), (std::vector<std::string>{"big.txt", "main.cpp", "report.txt"}));
  r.lock.WriteLock();
  // Selects the file that is about to leave, to see that its selection mark goes with it.
  r.selection.ids = {report};
  // Rows are counted only when the result keeps SQL columns for this query; then there must be one
  // row per listed id after each change.
  const bool rows = r.sqlOutput.ColumnCount() > 0;
  r.lock.WriteUnlock();
  // 50 fails Size > 100, so the modification alone takes report.txt out. Below, small.txt enters
  // at 200 by the same re-test, at its place by name.
  Modify(report, 50);
  EXPECT_EQ(Names(r), (std::vector<std::string>{"big.txt", "main.cpp"}));
  r.lock.ReadLock();
  EXPECT_TRUE(r.selection.ids.empty());
  if (rows) EXPECT_EQ(r.sqlOutput.GetRowCount(), 2);
  r.lock.ReadUnlock();
  Modify(small, 200);
  EXPECT_EQ(Names(r), (std::vector<std::string>{"big.txt", "main.cpp", "small.txt"}));
  if (rows) EXPECT_EQ(r.sqlOutput.GetRowCount(), 3);
  // Still matching: reported in place.
  Modify(small, 300);
  EXPECT_EQ(c.Take(), (std::vector<int32_t>{1, 1, 0}));
}

TEST_F(Maintenance, SqlPlansThatCannotDecideOneRowAreNotRetested) {
  struct Case {
    const wchar_t* query;
    bool deletionRemoves;
  };
  const Case cases[] = {
      {L"SELECT * FROM alltable WHERE Size > 100 LIMIT 10", true},
      {L"SELECT * FROM alltable WHERE Size > 100 LIMIT 0", true},
      {L"SELECT DISTINCT Ext FROM alltable WHERE Size > 100", true},
      {L"SELECT * FROM alltable", true},
      {L"SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext", false},
  };
  const FileId small = path["C:\\src\\lib\\small.txt"];
  // Grows with each use, so every modification is a real one. The first case sets 400 and then,
  // the value having moved on, creates new401.txt; the names never repeat.
  int32_t grown = 400;
  for (const Case& k : cases) {
    SCOPED_TRACE(zem::Utf16ToUtf8(k.query));
    Changes c;
    auto& r = NewResult(&c);
    Run(r, k.query, 2);
    const auto before = Ids(r);
    Modify(small, grown++);
    Create(path["C:\\docs"], "new" + std::to_string(grown) + ".txt", 900);
    EXPECT_EQ(Ids(r), before);
    EXPECT_TRUE(c.Take().empty());
    // A deletion of a listed file still takes it out (not of groups).
    const FileId victim = before.empty() ? -1 : before.back();
    if (victim >= 0 && engine->database.IsIdValid(victim) && !engine->database.IsDir(victim)) {
      Delete(victim);
      const auto after = Ids(r);
      EXPECT_EQ(std::find(after.begin(), after.end(), victim) != after.end(), !k.deletionRemoves);
    }
  }
}

// A rename takes a listed file out of every result before the change and
// the re-test puts it back. Where the re-test stops early (no event-10
// callback, an SQL plan, stage or script that cannot decide one file), the
// file stays listed with its SQL row, and no event comes while its place
// is the same.
TEST_F(Maintenance, RenamedListedFilesStayWhenTheRetestCannotDecide) {
  struct Case {
    const wchar_t* query;
    int32_t type;
    bool callback;
    const char* newName;
    std::vector<int32_t> events;
  };
  // The looping script tests for the name bigger.txt. While the search runs the file is still
  // big.txt and the loop is never entered; the re-test after the rename enters it and runs into
  // this budget.
  const std::wstring budget = L"{\"Lua时间预算毫秒\": 5}";
  // bigger.txt sorts where big.txt did, so the place is kept and no event is due. zbig.txt sorts
  // last, so the file moves, and event 1 comes where there is a callback.
  const Case cases[] = {
      {L"SELECT * FROM alltable", 2, true, "bigger.txt", {}},
      {L"SELECT * FROM alltable WHERE Size > 100 LIMIT 10", 2, true, "bigger.txt", {}},
      {L"SELECT DISTINCT Ext FROM alltable WHERE Size > 100", 2, true, "bigger.txt", {}},
      {L"SELECT FName, Size FROM alltable WHERE Size > 100 LIMIT 10", 2, true, "zbig.txt", {1}},
      {L"(f.fname() == 'bigger.txt' and (function() while true do end end)()) or f.size() > 100", -3, true,
       "bigger.txt", {}},
      {LR"([{"搜索模式":"通配符","搜索词":"*.txt"},{"搜索模式":"SQL","搜索词":"SELECT * FROM alltable WHERE Size > 100 LIMIT 10"}])",
       -2, true, "bigger.txt", {}},
      // Without an event-10 callback every kind keeps its ids right.
      {L"*.txt", 0, false, "bigger.txt", {}},
      {L"*.txt", 0, false, "zbig.txt", {}},
      {L"SELECT FName, Size FROM alltable WHERE Size > 100", 2, false, "zbig.txt", {}},
      {L"f.size() > 100", -3, false, "zbig.txt", {}},
  };
  const FileId big = path["C:\\src\\big.txt"];
  for (const Case& k : cases) {
    SCOPED_TRACE(zem::Utf16ToUtf8(k.query) + " -> " + k.newName);
    // The case before left its own new name on the file. Every search has to start from big.txt,
    // or the rename below would change nothing.
    Rename(big, "big.txt");
    Changes c;
    auto& r = NewResult(k.callback ? &c : nullptr);
    Run(r, k.query, k.type, k.type == -3 ? &budget : nullptr);
    const auto before = Ids(r);
    ASSERT_NE(std::find(before.begin(), before.end(), big), before.end());
    const auto cells = SqlCells(r);
    Rename(big, k.newName);
    auto after = Ids(r);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(std::find(after.begin(), after.end(), big), after.end());
    if (after != before) {
      // Re-placed by its new name: the same ids and rows in another order.
      auto a = after, b = before;
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      EXPECT_EQ(a, b);
      // The rows are compared as sorted text because only their order may differ. The moved row
      // keeps the cells of the search, so it still says big.txt.
      auto ca = SqlCells(r), cb = cells;
      std::sort(ca.begin(), ca.end());
      std::sort(cb.begin(), cb.end());
      EXPECT_EQ(ca, cb);
    } else {
      EXPECT_EQ(SqlCells(r), cells);
    }
    EXPECT_EQ(c.Take(), k.events);
    r.SetCallback(kEventChanged, nullptr, nullptr);  // c ends with this case
    // Gives the result another query, so that renames in later cases don't meet this one.
    Run(r, L"", 0);
  }
  Rename(big, "big.txt");
}

// A re-placed SQL row keeps its cells (the file's id moves with them).
TEST_F(Maintenance, ARenamedSqlRowKeepsItsCells) {
  Changes c;
  auto& r = NewResult(&c);
  Run(r, L"SELECT FName, Size FROM alltable WHERE Size > 100", 2);
  ASSERT_EQ(SqlCells(r), (std::vector<std::string>{"big.txt|5000", "main.cpp|1200", "report.txt|300"}));
  Rename(path["C:\\src\\big.txt"], "zbig.txt");
  // The list has the new name in its new place while the row below still says big.txt: cells are
  // moved, not worked out again.
  EXPECT_EQ(Names(r), (std::vector<std::string>{"main.cpp", "report.txt", "zbig.txt"}));
  EXPECT_EQ(SqlCells(r), (std::vector<std::string>{"main.cpp|1200", "report.txt|300", "big.txt|5000"}));
  // A size change in a result sorted by size re-places the row the same way.
  auto& bySize = NewResult(&c, kBySize, 1);
  Run(bySize, L"SELECT FName, Size FROM alltable WHERE Size > 100", 2);
  ASSERT_EQ(SqlCells(bySize), (std::vector<std::string>{"report.txt|300", "main.cpp|1200", "zbig.txt|5000"}));
  Modify(path["C:\\docs\\report.txt"], 7000);
  // report.txt now has size 7000 and stands last, yet its cell keeps the 300 of the search.
  EXPECT_EQ(SqlCells(bySize), (std::vector<std::string>{"main.cpp|1200", "zbig.txt|5000", "report.txt|300"}));
}

// ---- Stages, Lua filters, Lua programs ----

TEST_F(Maintenance, StageAndLuaFilterResultsRetestPerChange) {
  Changes cs, cl, cp;
  auto& stages = NewResult(&cs);
  auto& lua = NewResult(&cl);
  auto& program = NewResult(&cp);
  Run(stages, LR"([{"搜索模式":"通配符","搜索词":"*.txt"},{"搜索模式":"SQL","搜索词":"SELECT * FROM alltable WHERE Size > 100"}])",
      -2);
  Run(lua, L"f.size() > 100 and not f.isdir()", -3);
  // A program that returns an empty table. It lists nothing, and none of the changes below may add
  // a file or raise an event.
  Run(program, L"return {}", -4);
  ASSERT_EQ(Names(stages), (std::vector<std::string>{"big.txt", "report.txt"}));
  ASSERT_EQ(Names(lua), (std::vector<std::string>{"big.txt", "main.cpp", "report.txt"}));
  const FileId small = path["C:\\src\\lib\\small.txt"];
  Modify(small, 700);
  EXPECT_EQ(Names(stages), (std::vector<std::string>{"big.txt", "report.txt", "small.txt"}));
  EXPECT_EQ(Names(lua), (std::vector<std::string>{"big.txt", "main.cpp", "report.txt", "small.txt"}));
  Create(path["C:\\docs"], "huge.cpp", 9000);
  EXPECT_EQ(Names(stages), (std::vector<std::string>{"big.txt", "report.txt", "small.txt"}));
  EXPECT_EQ(Names(lua), (std::vector<std::string>{"big.txt", "huge.cpp", "main.cpp", "report.txt", "small.txt"}));
  Rename(small, "small.cpp");
  EXPECT_EQ(Names(stages), (std::vector<std::string>{"big.txt", "report.txt"}));
  Delete(path["C:\\docs\\report.txt"]);
  EXPECT_EQ(Names(stages), (std::vector<std::string>{"big.txt"}));
  EXPECT_EQ(Names(lua), (std::vector<std::string>{"big.txt", "huge.cpp", "main.cpp", "small.cpp"}));
  // One each for small.txt growing past 100, its rename to small.cpp and the deletion of
  // report.txt. huge.cpp is large enough but fails the *.txt stage, so it raises nothing.
  EXPECT_EQ(cs.Take(), (std::vector<int32_t>{1, 1, 1}));
  // The script ignores names, so huge.cpp counts as well. The rename of small.txt also gives 1,
  // though the file stays listed in the same place.
  EXPECT_EQ(cl.Take(), (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_TRUE(Ids(program).empty());
  EXPECT_TRUE(cp.Take().empty());
}

TEST_F(Maintenance, ALoopingLuaRetestEndsWithinItsBudgetAndChangesNothing) {
  // Each loops only for a file of its own size, which the search never
  // meets; the later ones catch the time-out and loop again.
  struct Case {
    int64_t size;
    const wchar_t* loop;
  } cases[] = {
      {777, L"(function() while true do end end)()"},
      {778, L"(function() while true do pcall(function() while true do end end) end end)()"},
      {779, L"(function() while true do xpcall(function() while true do end end, function(m) while true do end end) end end)()"},
      {780, L"(function() while true do pcall(string.find, string.rep('a', 20000), '.-.-.-.-b') end end)()"},
  };
  for (const auto& k : cases) {
    Changes c;
    auto& r = NewResult(&c);
    // A budget of 0 is passed, and the re-test is still expected to come to an end by itself.
    const std::wstring filter = L"{\"Lua时间预算毫秒\": 0}";
    Run(r, L"f.size() == " + std::to_wstring(k.size) + L" and " + k.loop + L" or f.size() > 100", -3, &filter);
    const auto before = Ids(r);
    ASSERT_FALSE(before.empty());
    // The counter runs on over the cases, so only its growth is compared: exactly one time-out per
    // change, even when the script catches it and loops on.
    const int64_t timeouts = LuaResyncTimeouts();
    std::atomic<bool> done{false};
    // Made on a second thread so that this one can watch the time; Modify returns only when the
    // re-test has ended. The lambda uses locals by reference, so it must be joined before the case
    // ends.
    std::thread change([&] {
      Modify(path["C:\\docs\\report.txt"], k.size);
      done.store(true);
    });
    const bool ended = WaitUntil([&] { return done.load(); }, 20000);
    if (!ended) {
      // The loop holds the engine write lock: nothing else can end it.
      std::fprintf(stderr, "re-test not stopped: %ls\n", k.loop);
      std::fflush(stderr);
      // An ordinary return can't be used here: destroying an unjoined thread terminates the
      // program, and joining it would wait for ever. _Exit skips all cleanup, which is why stderr
      // is flushed by hand first.
      std::_Exit(3);
    }
    change.join();
    EXPECT_EQ(Ids(r), before) << k.size;
    EXPECT_TRUE(c.Take().empty()) << k.size;
    EXPECT_EQ(LuaResyncTimeouts(), timeouts + 1) << k.size;
    // The engine write lock was released: a new query runs, and the result goes.
    Run(r, L"*.md", 0);
    EXPECT_EQ(Names(r), (std::vector<std::string>{"readme.md"}));
    r.SetCallback(kEventChanged, nullptr, nullptr);  // c ends with this case
    Modify(path["C:\\docs\\report.txt"], 300);
  }
}

// A default-order result keeps no ids of its own: a subtree delete is a
// database-wide change for it (event 10 with 1, the marks of the deleted
// rows dropped), and it shows the database's order without them.
TEST_F(Maintenance, SubtreeDeleteOnADefaultOrderResultRaisesTheEvent) {
  Changes c;
  // The interface's flag 0 stores the name field's direction of the default order.
  auto& r = NewResult(&c, kByName, 0);
  auto& fresh = NewResult(nullptr, kByName, 0);
  // Lets an empty query list everything, which the default-order mode checked below depends on.
  for (auto* res : {&r, &fresh}) res->settings.showAllWhenEmpty.store(1);
  Run(r, L"", 0);
  ASSERT_NE(r.defaultOrderMode.load(), 0);
  const FileId report = path["C:\\docs\\report.txt"], small = path["C:\\src\\lib\\small.txt"];
  r.lock.WriteLock();
  // One file outside the subtree to be deleted and one inside it, so both keeping and dropping a
  // mark are seen.
  r.selection.ids = {report, small};
  r.lock.WriteUnlock();
  const auto before = Ids(r);
  Delete(path["C:\\src"]);
  // One event for the whole subtree, not one for each of its five rows: src, main.cpp, big.txt,
  // lib and small.txt.
  EXPECT_EQ(c.Take(), (std::vector<int32_t>{1}));
  r.lock.ReadLock();
  EXPECT_EQ(r.selection.ids, (std::vector<FileId>{report}));
  r.lock.ReadUnlock();
  // Searched only after the deletion, so it gives the order that r must now show without a search
  // of its own.
  Run(fresh, L"", 0);
  EXPECT_EQ(Ids(r), Ids(fresh));
  EXPECT_EQ(Ids(r).size() + 5, before.size());
}

// A folder's 文件大小 follows its contents: results sorted by it re-place
// the folder, and a later subtree delete takes it out of the sort orders (a
// folder left behind at its old key came back twice once its slot was reused).
TEST_F(Maintenance, FoldersSortedBySizeFollowTheirContents) {
  Changes c;
  auto& live = NewResult(&c, kBySize, 1);
  auto& fresh = NewResult(nullptr, kBySize, 1);
  Run(live, L"*", 0);
  const FileId docs = path["C:\\docs"];
  // Compares the live list with a new search, then checks the new list on its own against the
  // database's sizes.
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    Run(fresh, L"*", 0);
    const auto ids = Ids(fresh);
    EXPECT_EQ(Ids(live), ids);
    auto sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    // Equal neighbours in the sorted copy mean an id listed twice. Both results could show the
    // same duplicate if it sat in a shared sort order, so the comparison of the two lists would
    // not be enough.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    std::vector<uint64_t> sizes;
    engine->lock.ReadLock();
    for (FileId id : ids) sizes.push_back(engine->database.GetSize(id));
    engine->lock.ReadUnlock();
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
  };
  // Lifts C:\docs far above its files' former sizes, so the folder itself has to change places as
  // well as the new file being put in.
  Create(docs, "grow.bin", 100000);
  check("a file grows its folder");
  Modify(path["C:\\src\\main.cpp"], 200000);
  check("a modification grows its folder");
  // The empty name makes this a pure move: 5000 leaves C:\src and is added to C:\docs.
  Rename(path["C:\\src\\big.txt"], "", docs);
  check("a move shifts size between folders");
  Delete(docs);
  check("the folder's subtree deleted");
  // The freed slots are reused.
  for (const char* n : {"r1.txt", "r2.txt", "r3.txt", "r4.txt"}) Create(path["C:\\src"], n, 7);
  check("slots reused");
}

// ---- The oracle ----

// Every maintained result equals a fresh search of its query after each
// step of a random change sequence, ids and order.
TEST_F(Maintenance, MaintainedResultsEqualFreshSearchesAfterRandomChanges) {
  struct Query {
    const wchar_t* text;
    int32_t type;
    int32_t field;
    int32_t ascending;
  };
  const Query queries[] = {
      {L"*.txt", 0, kByName, 1},
      {L"*.txt", 0, kBySize, 1},
      {L"d", 0, kBySubtreeFiles, 0},
      {L"d", 0, kBySize, 0},
      {L"^[a-m].*\\.(txt|log)$", 1, kByName, 0},
      {L"\\.log$", 1, kBySize, 0},
      {L"SELECT * FROM alltable WHERE Size > 100 AND IsDir = 0", 2, kBySize, 1},
      {L"SELECT * FROM alltable WHERE Name LIKE '%d%'", 2, kBySubtreeFiles, 1},
      {L"f.size() > 100 and not f.isdir()", -3, kByName, 1},
      {L"SELECT FName, Size FROM alltable WHERE Size > 100 AND IsDir = 0", 2, kByName, 1},
  };
  // Plans that cannot test one file follow no change but deletions: their
  // ids stay those of the first search still alive, each with its row.
  const Query fixedQueries[] = {
      {L"SELECT FName, Size FROM alltable WHERE Size > 100 LIMIT 50", 2, kByName, 1},
      {L"SELECT FName, Size FROM alltable", 2, kBySize, 1},
  };
  std::vector<rg_WenJianSouSuoJieGuo*> fixed;
  std::vector<std::map<FileId, std::string>> fixedRows;
  // Gives the fixed results a callback, so it is their plans that keep them from following changes
  // and not a missing callback. Its events are never looked at.
  Changes fixedChanges;
  for (const Query& q : fixedQueries) {
    fixed.push_back(&NewResult(&fixedChanges, q.field, q.ascending));
    Run(*fixed.back(), q.text, q.type);
    fixedRows.push_back(RowsById(*fixed.back()));
  }
  // Files a change touched: their SQL cells are those of before the change.
  std::set<FileId> touched;
  std::vector<Changes> changes(std::size(queries));
  std::vector<rg_WenJianSouSuoJieGuo*> live, fresh;
  for (size_t i = 0; i < std::size(queries); ++i) {
    live.push_back(&NewResult(&changes[i], queries[i].field, queries[i].ascending));
    // No callback: this result is searched again at every step and serves only as the expected
    // answer.
    fresh.push_back(&NewResult(nullptr, queries[i].field, queries[i].ascending));
    Run(*live.back(), queries[i].text, queries[i].type);
  }
  const char* names[] = {"a.txt", "b.log", "d1.txt", "dd.log", "k.txt", "m.log", "z.txt", "e.cpp", "data", "n.txt"};
  // ZEM_MAINTENANCE_SEED runs the same sequence kinds from another seed.
  const char* seedText = std::getenv("ZEM_MAINTENANCE_SEED");
  // An unset or empty variable gives 33. Text that is no number is read as 0.
  const uint32_t seed = seedText && *seedText ? uint32_t(std::strtoul(seedText, nullptr, 10)) : 33u;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Plain modulo, since the standard distributions may give different numbers in different
  // libraries for the same seed. n must be above 0, so lists are checked for being empty before a
  // pick.
  auto pick = [&](int32_t n) { return int32_t(rng() % uint32_t(n)); };
  // Leaves out rows without a parent, so the drive row is never deleted, renamed or moved. Ids
  // come in rising order, which keeps the picks repeatable.
  auto liveRows = [&](bool folders, bool files) {
    std::vector<FileId> out;
    auto& db = engine->database;
    engine->lock.ReadLock();
    for (FileId id = 0; id < db.RowCount(); ++id)
      if (db.IsIdValid(id) && db.GetParent(id) >= 0 && (db.IsDir(id) ? folders : files)) out.push_back(id);
    engine->lock.ReadUnlock();
    return out;
  };
  constexpr int32_t kSteps = 80;
  for (int32_t step = 0; step < kSteps; ++step) {
    const int32_t op = pick(7);
    // Read anew at each step, because the step before may have deleted ids or given their slots to
    // other files.
    const auto folders = liveRows(true, false);
    const auto files = liveRows(false, true);
    std::string what;
    const std::string name = names[pick(int32_t(std::size(names)))];
    // A subtree delete can take the last folder with it. The drive row always remains as a place
    // to create files in.
    const FileId folder = folders.empty() ? path["C:"] : folders[size_t(pick(int32_t(folders.size())))];
    // Creating whenever no file is left also keeps the branches below from picking out of an empty
    // list.
    if (op == 0 || files.empty()) {
      what = "create " + name;
      touched.insert(Create(folder, name, pick(400)));
    } else if (op == 1) {
      what = "create folder";
      Create(folder, "d" + std::to_string(step), 0, true);
    } else if (op == 2) {
      what = "delete";
      Delete(files[size_t(pick(int32_t(files.size())))]);
    } else if (op == 3 && folders.size() > 2) {
      what = "delete subtree";
      Delete(folder);
    } else if (op == 4) {
      what = "rename to " + name;
      const FileId f = files[size_t(pick(int32_t(files.size())))];
      touched.insert(f);
      Rename(f, name);
    } else if (op == 5) {
      what = "move";
      const FileId f = files[size_t(pick(int32_t(files.size())))];
      touched.insert(f);
      // The folder can be the one the file is already in, so a move to the same place is tried
      // too.
      Rename(f, "", folder);
    } else {
      what = "size and time";
      const FileId f = files[size_t(pick(int32_t(files.size())))];
      touched.insert(f);
      // Sizes from 0 to 399 lie on both sides of the queries' limit of 100, so files keep entering
      // and leaving the lists.
      Modify(f, pick(400), 45000 + pick(100));
    }
    for (size_t i = 0; i < std::size(queries); ++i) {
      SCOPED_TRACE("step " + std::to_string(step) + " (" + what + "), query " + zem::Utf16ToUtf8(queries[i].text) +
                   " field " + std::to_string(queries[i].field));
      Run(*fresh[i], queries[i].text, queries[i].type);
      // Stops at the first difference, since later steps would only build on a list that is
      // already wrong; the trace names the step, its change and the query.
      ASSERT_EQ(Ids(*live[i]), Ids(*fresh[i]));
      // Every row stays with its id: an untouched file's cells are the fresh ones.
      const auto liveRowsById = RowsById(*live[i]), freshRowsById = RowsById(*fresh[i]);
      for (const auto& [id, cells] : liveRowsById)
        if (!touched.count(id)) ASSERT_EQ(cells, freshRowsById.at(id)) << id;
    }
    for (size_t i = 0; i < fixed.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(step) + " (" + what + "), fixed query " +
                   zem::Utf16ToUtf8(fixedQueries[i].text));
      // A deleted file's slot can be taken by the next new one: once gone, gone.
      engine->lock.ReadLock();
      // Has to run after every single step: a slot freed in one step and taken in a later one
      // would look valid again if checked only then.
      std::erase_if(fixedRows[i], [&](const auto& row) { return !engine->database.IsIdValid(row.first); });
      engine->lock.ReadUnlock();
      // Compared by id and not by place, because a touched file can still be re-placed in these
      // lists. What must hold is which ids are listed and that each keeps its cells.
      ASSERT_EQ(RowsById(*fixed[i]), fixedRows[i]);
    }
  }
  for (auto* r : fixed) r->SetCallback(kEventChanged, nullptr, nullptr);  // fixedChanges ends here
}

}  // namespace
}  // namespace rg_Zemlok_SouSuoJieGuo1
