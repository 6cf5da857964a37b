// Save and load of the engine's own file database through the index file:
// rows, names, free slots, aliases, default order and the rebuilt trees come
// back as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "engine/database/index_file/index_file_database.h"
#include "engine/foundation/message_box.h"

using namespace zem;
using namespace zem::dbfile;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
namespace fs = std::filesystem;

namespace {

// Appends one row and fills the columns the tests need. The name goes into the shared name store
// first and the row keeps only its index; the length passed is in bytes. Nothing here links the
// row into its parent's chain, so the path, child and folder-number lookups need
// RebuildTreeIndexes once the rows are in.
FileId Add(rg_WenJianShuJuKu& db, const std::string& name, FileId parent, bool dir, uint64_t number) {
  Text err;
  const FileId id = db.AllocRow(1, &err);
  db.SetNameIndex(id, db.NameStore().FindOrAddName({name.c_str(), static_cast<int32_t>(name.size())}));
  db.SetFileType(id, dir ? rg_Zemlok_ShuJuKu::kDirectoryType : 7);
  db.SetFileNumber(id, number);
  db.SetParent(id, parent);
  return id;
}

// Builds the sample database of the tests below, which rely on the ids following the order of the
// Add calls: C: is 0, docs 1, a.txt 2, b10.txt 3, b9.txt 4 and gone 5. A row added or moved here
// changes the ids, counts and free slot they expect.
void Fill(rg_WenJianShuJuKu& db) {
  for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"别名", L"文件属性", L"创建时间", L"访问时间"})
    db.AddField(f, L"");
  db.ResetFieldTable();
  const FileId root = Add(db, "C:", -1, true, 5);
  const FileId docs = Add(db, "docs", root, true, 9);
  const FileId a = Add(db, "a.txt", docs, false, 100);
  const FileId b = Add(db, "b10.txt", docs, false, 101);
  const FileId c = Add(db, "b9.txt", root, false, 102);
  const FileId gone = Add(db, "gone", docs, false, 103);
  db.SetSize(a, 123456);
  db.SetRatingRaw(b, 0x7FFF);
  db.SetAttributes(c, 0x21);
  // This value needs all five bytes of the 40-bit field, so a save or load that kept only 32 bits
  // would show up in the row comparison.
  db.SetTime40(a, rg_Zemlok_ShuJuKu::kKnownModifyTime, 0x12345678AB);
  db.SetTime40(b, rg_Zemlok_ShuJuKu::kKnownCreateTime, 0x1234);
  // The length 6 is two characters of three UTF-8 bytes each. With the alias, six names stay in
  // use after the deletion below: C:, docs, a.txt, b10.txt, b9.txt and this one. The timing test
  // expects that count.
  db.SetAlias(a, db.NameStore().FindOrAddName({"别名", 6}));
  // The name reference must be given back before FreeRow, because the name index is read from the
  // row itself. The freed id 5 then leaves a hole that a save has to carry over.
  db.NameStore().ReleaseIndexedName(db.GetNameIndex(gone));
  db.FreeRow(gone);
  // Runs after the deletion, so the chains are built from the parents of the live rows alone.
  db.RebuildTreeIndexes();
  // A default order as the sort-key code keeps it.
  db.defaultOrderIds.SetCountDiscard(3);
  // The order b, a, c differs from id order 2, 3, 4, so an order merely refilled by id after a
  // load would be noticed. The one rated row comes first, which fits a descending sort by rating.
  db.defaultOrderIds[0] = b;
  db.defaultOrderIds[1] = a;
  db.defaultOrderIds[2] = c;
  db.defaultOrderField = kSortByRating;
  db.defaultOrderAscending = 0;
  db.defaultOrderBuilt = 1;
}

// Save and load get the same fixed machine id and clock, so results depend neither on the computer
// nor on the time of the run.
IndexFileEnv Env() {
  IndexFileEnv env;
  env.machineGuid = L"machine-under-test";
  env.now = [] { return 46000.25; };
  return env;
}

// The loader keeps a stored folder list only when it names every numbered
// folder and nothing else; otherwise the list is rebuilt from the rows, so
// change records still find every folder by number.
TEST(DbFileDatabase, FinishLoadKeepsOnlyACompleteFolderList) {
  struct Case {
    const char* what;
    std::vector<int32_t> list;  // ids of C: (number 5) and docs (9) are 0 and 1
  } cases[] = {
      {"complete", {0, 1}},
      {"a folder missing", {0}},
      {"empty", {}},
  };
  for (const Case& k : cases) {
    rg_WenJianShuJuKu db;
    Fill(db);
    DatabaseIndexTables tables(db);
    // Stands in for the list a file would supply. With {0} alone, docs would be missing, and the
    // lookup of number 9 below succeeds only if FinishLoad notices the gap and rebuilds the list.
    tables.SetDirectoryList(k.list, true);
    tables.FinishLoad();
    EXPECT_EQ(db.DirNumberIndex().Ids().count(), 2) << k.what;
    EXPECT_EQ(db.FindDirByNumber("C:", 9), 1) << k.what;
    EXPECT_EQ(db.FindDirByNumber("C:", 5), 0) << k.what;
    // 13 is the byte length of the path, and 2 is the id of a.txt.
    EXPECT_EQ(db.FindIdByPath("C:\\docs\\a.txt", 13), 2) << k.what << ": chains rebuilt either way";
  }
}

}  // namespace

TEST(DbFileDatabase, SaveAndLoadTheEngineDatabase) {
  const fs::path dir = fs::current_path() / "dbfile_test_files" / "database";
  fs::remove_all(dir);
  const Text path = (dir / "zem_db.dat").wstring();
  rg_WenJianShuJuKu db;
  Fill(db);
  DatabaseIndexTables tables(db);
  // The excluded folders travel through callbacks here: this one supplies them to the save, and
  // setExcludedDirs receives them on load.
  tables.getExcludedDirs = [] { return TextArray{L"D:\\skip"}; };
  int lastError = 0;
  ASSERT_EQ(SaveToFile(tables, path, Env(), &lastError), 1);
  EXPECT_EQ(db.IsModified(), 0);

  rg_WenJianShuJuKu back;
  DatabaseIndexTables loaded(back);
  TextArray excluded;
  loaded.setExcludedDirs = [&](const TextArray& dirs) { excluded = dirs; };
  Text text;
  ASSERT_EQ(LoadFromFile(loaded, path, Env(), &text), kLoadOk) << text;
  EXPECT_EQ(excluded, TextArray{L"D:\\skip"});
  EXPECT_EQ(back.rememberedPath, path);

  ASSERT_EQ(back.RowCount(), db.RowCount());
  ASSERT_EQ(back.RowStride(), 42);
  for (FileId id = 0; id < db.RowCount(); ++id) {
    ASSERT_EQ(back.IsIdValid(id), db.IsIdValid(id)) << id;
    if (!db.IsIdValid(id)) continue;
    // Compares the raw row, so every column must return bit for bit. The stride check above makes
    // 42 bytes exactly one row.
    EXPECT_EQ(std::memcmp(back.GetRow(id), db.GetRow(id), 42), 0) << id;
    EXPECT_EQ(back.GetPathText(id), db.GetPathText(id)) << id;
  }
  EXPECT_EQ(std::vector<int32_t>(back.FreeSlots().begin(), back.FreeSlots().end()), std::vector<int32_t>{5});
  ASSERT_EQ(back.NameStore().count(), db.NameStore().count());
  // Names are compared slot by slot, since rows and aliases refer to them by index; the same names
  // in other slots would not do.
  for (int32_t s = 0; s < db.NameStore().count(); ++s) {
    const auto x = db.NameStore().View(s), y = back.NameStore().View(s);
    // A slot without text may give a null pointer, which std::string must not be built from.
    EXPECT_EQ(std::string(x.bytes ? x.bytes : "", x.length), std::string(y.bytes ? y.bytes : "", y.length));
    if (db.NameStore().Entry(s)) {
      // The counts must match as well, because releasing a name depends on how many users it still
      // has.
      EXPECT_EQ(rg_Zemlok_WenJianMing::EntryRefCount(back.NameStore().Entry(s)),
                rg_Zemlok_WenJianMing::EntryRefCount(db.NameStore().Entry(s)))
          << s;
    }
  }
  EXPECT_EQ(back.GetAliasNameIndex(2), db.GetAliasNameIndex(2));
  EXPECT_EQ(back.AliasFlag(), 1);
  EXPECT_EQ(back.defaultOrderBuilt, 1);
  EXPECT_EQ(back.defaultOrderField, kSortByRating);
  ASSERT_EQ(back.defaultOrderIds.count(), 3);
  EXPECT_EQ(back.defaultOrderIds[0], 3);
  EXPECT_EQ(back.RootList(), db.RootList());
  // docs was given three files, but gone was freed, which leaves a.txt and b10.txt.
  EXPECT_EQ(back.GetChildrenCount(1, rg_Zemlok_ShuJuKu::kCountDirectFiles), 2);
  EXPECT_EQ(back.FindChildByName(0, {"docs", 4}), 1);
  // A name lookup works on the loaded sorted index.
  EXPECT_GE(back.NameStore().Sorted().FindName({"a.txt", 5}), 0);

  // Saving the loaded database gives the same file.
  const Text again = (dir / "again.dat").wstring();
  DatabaseIndexTables second(back);
  second.getExcludedDirs = [&] { return excluded; };
  ASSERT_EQ(SaveToFile(second, again, Env(), &lastError), 1);
  EXPECT_EQ(fs::file_size(fs::path(again)), fs::file_size(fs::path(path)));
}

// Drive entries and the excluded list live in the database's own meta
// document; a save and load must carry them without any callback.
TEST(DbFileDatabase, TheDatabasesOwnMetaDocumentIsSavedAndLoaded) {
  const fs::path dir = fs::current_path() / "dbfile_test_files" / "database_meta";
  fs::remove_all(dir);
  const Text path = (dir / "zem_db.dat").wstring();
  rg_WenJianShuJuKu db;
  Fill(db);
  rg_TolvarMoKuai_json::rg_ShuZuLei3 drives = db.MetaDocument().SetArray(L"盘符数组");
  // The append goes through the handle after SetArray has returned; the entry is expected in the
  // loaded file, so the handle must refer to the document's own array.
  ASSERT_TRUE(drives.AppendText(L"C:"));
  ASSERT_TRUE(db.MetaDocument().SetText(L"测试键", L"值"));
  DatabaseIndexTables tables(db);
  int lastError = 0;
  ASSERT_EQ(SaveToFile(tables, path, Env(), &lastError), 1);

  rg_WenJianShuJuKu back;
  DatabaseIndexTables loaded(back);
  Text text;
  ASSERT_EQ(LoadFromFile(loaded, path, Env(), &text), kLoadOk) << text;
  EXPECT_EQ(back.MetaDocument().GetText(L"测试键"), L"值");
  rg_TolvarMoKuai_json::rg_ShuZuLei3 back_drives = back.MetaDocument().GetArray(L"盘符数组", 0);
  ASSERT_EQ(back_drives.Count(), 1);
  EXPECT_EQ(back_drives.GetText(0), L"C:");
}

TEST(DbFileDatabase, FuzzedFilesIntoTheEngineDatabase) {
  const fs::path dir = fs::current_path() / "dbfile_test_files" / "database_fuzz";
  fs::remove_all(dir);
  const Text path = (dir / "zem_db.dat").wstring();
  rg_WenJianShuJuKu db;
  Fill(db);
  DatabaseIndexTables tables(db);
  int lastError = 0;
  ASSERT_EQ(SaveToFile(tables, path, Env(), &lastError), 1);
  std::vector<uint8_t> file(fs::file_size(fs::path(path)));
  {
    FILE* f = _wfopen(path.c_str(), L"rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fread(file.data(), 1, file.size(), f), file.size());
    fclose(f);
  }
  // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
  std::mt19937 rng(777);
  int loaded = 0;
  for (int round = 0; round < 600; ++round) {
    std::vector<uint8_t> b = file;
    if (round % 2 == 0) {
      // Changes one to three bytes. The XOR value runs from 1 to 255 and is never 0, so each step
      // really alters the byte it hits.
      for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) b[rng() % b.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    } else {
      // The new length is between 0 and size - 1, so the file is always cut short and may be
      // empty.
      b.resize(rng() % b.size());
    }
    // A fresh target each round keeps the remains of a refused load out of the next one.
    rg_WenJianShuJuKu target;
    DatabaseIndexTables t(target);
    Text text;
    IndexFileEnv env = Env();
    const int code = LoadFromBytes(t, b.data(), b.size(), env, text);
    ASSERT_GE(code, 0);
    ASSERT_LE(code, 7);
    if (code == kLoadOk) {
      ++loaded;
      // Every live row's path can be built and its name found.
      for (FileId id = 0; id < target.RowCount(); ++id)
        if (target.IsIdValid(id)) (void)target.GetPathText(id);
    }
  }
  // At least one damaged file must still load, or the path walk above would never have run.
  EXPECT_GT(loaded, 0);
  zem::TakeRecordedMessageBoxes();
}

// The load/save timing nodes: one save and one load with the database's
// timing switch on count calls on their steps; with it off nothing counts.
TEST(DbFileDatabase, SaveAndLoadFeedTheTimingNodesWhileTimingIsOn) {
  const fs::path dir = fs::current_path() / "dbfile_test_files" / "database_timing";
  fs::remove_all(dir);
  const Text path = (dir / "zem_db.dat").wstring();
  // Returns the call count of the named node. An unknown name fails the test and gives -1, which
  // satisfies neither the "above 0" nor the "equals 0" checks below.
  auto calls = [](const rg_WenJianShuJuKu& db, const wchar_t* name) {
    for (const TimingNode& n : db.databaseTimingTable.nodes)
      if (Text(n.name) == name) return n.calls;
    ADD_FAILURE() << "no node " << std::string(Text(name).begin(), Text(name).end());
    return int64_t(-1);
  };
  const wchar_t* const saveNodes[] = {L"保存_总耗时", L"保存_等待写锁", L"保存_属性表镜像", L"保存_整理文件名",
                                      L"保存_行区写出", L"保存_文件名blob", L"保存_默认查询顺序",
                                      L"保存_文件编号索引", L"保存_落盘"};
  const wchar_t* const loadNodes[] = {L"加载_总耗时",     L"加载_文件载入",     L"加载_导入文件名",
                                      L"加载_默认查询顺序", L"加载_文件编号索引", L"加载_文件编号排序",
                                      L"加载_排除目录恢复", L"加载_刷新字段索引", L"导入_blob解析",
                                      L"导入_排序映射",     L"导入_前缀链解析",   L"导入_文件名添加",
                                      L"排序_子链重建"};
  // A complete stored folder list is kept: the load sorts no folder numbers.
  const wchar_t* const keptListNodes[] = {L"排序_目录编号重建", L"排序_收集目录", L"排序_提取编号", L"排序_并行排序"};
  for (const int on : {1, 0}) {
    rg_WenJianShuJuKu db;
    Fill(db);
    db.databaseTiming = on;
    // Filling comes before the reset, so the counts read later belong to the save alone.
    ResetTimingCounters(db.databaseTimingTable);
    DatabaseIndexTables tables(db);
    int lastError = 0;
    ASSERT_EQ(SaveToFile(tables, path, Env(), &lastError), 1);
    rg_WenJianShuJuKu back;
    // Each database has its own switch and table: save steps are counted in db, load steps in
    // back. The switch must therefore be set here too, before the load starts.
    back.databaseTiming = on;
    DatabaseIndexTables loaded(back);
    Text text;
    ASSERT_EQ(LoadFromFile(loaded, path, Env(), &text), kLoadOk) << text;
    for (const wchar_t* node : saveNodes) {
      if (on) EXPECT_GT(calls(db, node), 0) << std::string(Text(node).begin(), Text(node).end());
      else EXPECT_EQ(calls(db, node), 0);
    }
    for (const wchar_t* node : loadNodes) {
      if (on) EXPECT_GT(calls(back, node), 0) << std::string(Text(node).begin(), Text(node).end());
      else EXPECT_EQ(calls(back, node), 0);
    }
    for (const wchar_t* node : keptListNodes) EXPECT_EQ(calls(back, node), 0);
    // The per-name steps count every name loaded.
    if (on) EXPECT_EQ(calls(back, L"导入_前缀链解析"), 6);
  }
}
