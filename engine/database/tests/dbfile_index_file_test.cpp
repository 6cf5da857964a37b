// Tests of the index file: golden bytes of the tail sections, each reader's
// checks, the load codes with their texts, save/load round trips, a save that
// fails at every step, and a bounded fuzz of the loader.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/testing/memory_tables.h"
#include "engine/database/index_file/index_file_meta_json.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/win32.h"

using namespace zem;
using namespace zem::dbfile;

namespace {

using Bytes = std::vector<uint8_t>;
const wchar_t kMachine[] = L"5f0c1a2e-test-machine";

IndexFileEnv TestEnv(IndexFileSystem* fs = nullptr) {
  IndexFileEnv env;
  env.fs = fs;
  env.machineGuid = kMachine;
  env.now = [] { return 45000.5; };
  return env;
}

Bytes Tail(IndexTables& db) {
  WriteBuffer b;
  EXPECT_TRUE(WriteTailSections(db, b));
  return Bytes(b.data(), b.data() + b.size());
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes I32s(std::initializer_list<int32_t> v) {
  Bytes out;
  for (int32_t x : v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&x);
    out.insert(out.end(), p, p + 4);
  }
  return out;
}
Bytes Tag(const char* t) { return Bytes(t, t + 4); }

// Reference counts as the holders give them: rows and aliases.
void RecountNames(MemoryIndexTables& db) {
  std::vector<uint32_t> refs(static_cast<size_t>(db.NameSlotCount()));
  for (int32_t id = 0; id < db.RowCount(); ++id)
    if (static_cast<int32_t>(db.GetField(id, kFieldNameIndex)) >= 0) ++refs[db.GetField(id, kFieldNameIndex)];
  for (const AliasPair& a : db.AliasPairs()) ++refs[static_cast<size_t>(a.nameIndex)];
  for (size_t s = 0; s < refs.size(); ++s) db.SetNameRefCount(static_cast<int32_t>(s), refs[s]);
}

// A small table: drive root 0 "c:", folders and files below it, every
// optional field, a deleted slot, aliases and a default order.
void FillSample(MemoryIndexTables& db) {
  db.ResetFieldTable(0x3F);
  const int32_t nRoot = db.AddName("C:"), nDocs = db.AddName("docs"), nA = db.AddName("a.txt"),
                nB = db.AddName("b10.log"), nB2 = db.AddName("b9.log"), nAlias = db.AddName("别名");
  const int32_t root = db.AddRow(nRoot, 255, -1, 5);
  const int32_t docs = db.AddRow(nDocs, 255, root, 7);
  const int32_t a = db.AddRow(nA, 0, docs, 100);
  const int32_t gone = db.AddRow(nA, 0, docs, 101);
  const int32_t b = db.AddRow(nB, 3, docs, 90);
  const int32_t b2 = db.AddRow(nB2, 3, root, 1ull << 50);
  db.SetField(a, kFieldSize, 1000000);
  db.SetField(a, kFieldModified, 0x12345678AB);
  db.SetField(a, kFieldCreated, 0x1234567800);
  db.SetField(a, kFieldAccessed, 0x12345679FF);
  db.SetField(b, kFieldRating, 0x7FFF);
  db.SetField(b, kFieldAttributes, 0x21);
  db.SetField(b, kFieldSize, uint64_t{1} << 40);
  db.SetField(b2, kFieldModified, 3);
  db.SetField(docs, kFieldSize, 256);
  db.FreeRowForTest(gone);
  db.AddAlias(a, nAlias);
  db.AddAlias(b2, nDocs);
  db.RebuildTreeIndexes();
  db.SetExcludedDirs({L"C:\\tmp", L"D:\\排除"});
  db.BuildDefaultOrder();  // by 文件评分: the table has it
  RecountNames(db);
}

void ExpectSameContent(MemoryIndexTables& x, MemoryIndexTables& y) {
  ASSERT_EQ(x.Fields(), y.Fields());
  ASSERT_EQ(x.RowCount(), y.RowCount());
  for (int32_t id = 0; id < x.RowCount(); ++id)
    EXPECT_EQ(std::memcmp(x.Row(id), y.Row(id), static_cast<size_t>(x.RowStride())), 0) << id;
  ASSERT_EQ(x.NameSlotCount(), y.NameSlotCount());
  for (int32_t s = 0; s < x.NameSlotCount(); ++s) {
    EXPECT_EQ(x.NameText(s), y.NameText(s));
    EXPECT_EQ(x.NameRefs(s), y.NameRefs(s)) << s;
  }
  EXPECT_EQ(x.FreeSlots(), y.FreeSlots());
  EXPECT_EQ(x.AliasPairs(), y.AliasPairs());
  const DefaultOrderState ox = x.DefaultOrder(), oy = y.DefaultOrder();
  EXPECT_EQ(ox.built, oy.built);
  EXPECT_EQ(ox.field, oy.field);
  EXPECT_EQ(ox.ascending, oy.ascending);
  EXPECT_EQ(std::vector<int32_t>(ox.ids.begin(), ox.ids.end()), std::vector<int32_t>(oy.ids.begin(), oy.ids.end()));
  EXPECT_EQ(std::vector<int32_t>(x.DirectoryList().begin(), x.DirectoryList().end()),
            std::vector<int32_t>(y.DirectoryList().begin(), y.DirectoryList().end()));
  EXPECT_EQ(std::vector<int32_t>(x.RootList().begin(), x.RootList().end()),
            std::vector<int32_t>(y.RootList().begin(), y.RootList().end()));
  EXPECT_EQ(x.Chains().dirBits, y.Chains().dirBits);
  EXPECT_EQ(x.Chains().pages, y.Chains().pages);
  EXPECT_EQ(x.Chains().nextSiblings, y.Chains().nextSiblings);
}

// Files in memory: the bytes of the last file created, and each call on it
// in order with the bytes written when it was made. Calls may come from
// several threads (the save flushes on a thread of its own).
struct MemoryFileSystem : IndexFileSystem {
  enum Op { kWrite, kEnd, kFlush, kClose, kMove };
  struct Call {
    Op op;
    size_t at;
  };
  std::mutex mutex;
  Bytes data;
  std::vector<Call> calls;
  void Record(Op op) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back({op, data.size()});
  }
  struct Sink : IndexWriteFile {
    MemoryFileSystem* fs;
    bool Write(const uint8_t* d, size_t n) override {
      std::lock_guard<std::mutex> lock(fs->mutex);
      fs->data.insert(fs->data.end(), d, d + n);
      fs->calls.push_back({kWrite, fs->data.size()});
      return true;
    }
    bool SetEndHere() override { fs->Record(kEnd); return true; }
    bool Flush() override { fs->Record(kFlush); return true; }
    void Close() override { fs->Record(kClose); }
  };
  bool CreateParentFolders(const Text&) override { return true; }
  std::unique_ptr<IndexWriteFile> CreateFresh(const Text&) override {
    data.clear();
    calls.clear();
    auto s = std::make_unique<Sink>();
    s->fs = this;
    return s;
  }
  bool DeleteFile(const Text&) override { return true; }
  bool MoveReplace(const Text&, const Text&) override { Record(kMove); return true; }
  bool Exists(const Text&) override { return true; }
  std::unique_ptr<IndexMappedFile> MapReadOnly(const Text&) override { return nullptr; }
};

// A whole file in memory, written by the save procedure.
Bytes SaveToBytes(MemoryIndexTables& db, size_t flushEvery = IndexFileEnv().flushEveryBytes) {
  MemoryFileSystem fs;
  IndexFileEnv env = TestEnv(&fs);
  env.flushEveryBytes = flushEvery;
  int lastError = 0;
  EXPECT_EQ(SaveToFile(db, L"mem.dat", env, &lastError), 1);
  return fs.data;
}

// The same file from the one-buffer writers: sections 1 to 4 through the
// file, 5 to 11 from one buffer.
Bytes OnePassBytes(MemoryIndexTables& db) {
  MemoryFileSystem fs;
  std::unique_ptr<IndexWriteFile> file;
  EXPECT_EQ(WriteMainSections(db, L"mem.dat", true, TestEnv(&fs), file), 1);
  Bytes out = fs.data;
  WriteBuffer b;
  EXPECT_TRUE(WriteTailSections(db, b));
  out.insert(out.end(), b.data(), b.data() + b.size());
  return out;
}

int LoadBytes(MemoryIndexTables& db, const Bytes& file, Text* text = nullptr) {
  Text t;
  const int code = LoadFromBytes(db, file.data(), file.size(), TestEnv(), t);
  if (text) *text = t;
  return code;
}

// Offset of the tail sections (5 on) in a saved file.
size_t TailOffset(MemoryIndexTables& scratch, const Bytes& file) {
  size_t cursor = 0;
  Text error;
  EXPECT_EQ(ParseMainSections(scratch, file.data(), file.size(), cursor, kMachine, error), 0) << error;
  return cursor;
}

}  // namespace

TEST(DbFileSections, EmptyNameStoreAndEmptyTreeSectionsGoldenBytes) {
  MemoryIndexTables db;
  db.ResetFieldTable(0);
  const Bytes expect = Cat({I32s({8, 0}), Tag("ZEMR"), I32s({0}),  // names, counts
                            {0},                                   // no default order
                            Tag("ZEPX"), I32s({0}), Tag("ZEML"), I32s({0, 0, 0}),
                            {0xA0, 0x4B, 0x47, 0x5A}, I32s({0}), {0xA0, 0xBB, 0x42, 0x5A}, I32s({0})});
  const Bytes tail = Tail(db);
  EXPECT_EQ(tail, expect);
  MemoryIndexTables back;
  back.ResetFieldTable(0);
  EXPECT_EQ(LoadNameSections(back, tail.data(), tail.size()), 16);
  EXPECT_EQ(LoadDirectoryList(back, tail.data() + 17, tail.size() - 17), 8);
  EXPECT_EQ(LoadChainIndex(back, tail.data() + 25, tail.size() - 25), 16);
  EXPECT_EQ(LoadIndexSections(back, tail.data() + 17, tail.size() - 17), 32);
  EXPECT_EQ(LoadAliasTable(back, tail.data() + 49, tail.size() - 49), 8);
  EXPECT_TRUE(back.AliasFeatureOn());  // also for n = 0
}

TEST(DbFileSections, FrontCodedNamesGoldenBytes) {
  MemoryIndexTables db;
  db.ResetFieldTable(0);
  db.AddName("abc");
  db.AddName("abd");
  const Bytes tail = Tail(db);
  const Bytes names = Cat({I32s({8 + 10, 2}), {0x03, 0x80, 0x00, 'a', 'b', 'c'}, {0x01, 0x80, 0x02, 'd'},
                           Tag("ZEMR"), I32s({2}), {1, 0, 0, 1, 0, 0}});
  EXPECT_EQ(Bytes(tail.begin(), tail.begin() + static_cast<ptrdiff_t>(names.size())), names);
  // The reader wants names in sorted (descending) order: abc before abd is refused.
  MemoryIndexTables back;
  back.ResetFieldTable(0);
  EXPECT_EQ(LoadNameSections(back, tail.data(), tail.size()), -1);
}

TEST(DbFileSections, NameReaderChecks) {
  auto load = [](const Bytes& b) {
    MemoryIndexTables db;
    db.ResetFieldTable(0);
    return LoadNameSections(db, b.data(), b.size());
  };
  const Bytes good = Cat({I32s({8 + 12, 3}), {0x03, 0x80, 0x00, 'a', 'b', 'd'}, {0x00, 0x00},
                          {0x01, 0x80, 0x02, 'c'}, Tag("ZEMR"), I32s({3}), {1, 0, 0, 0, 0, 0, 2, 0, 0}});
  EXPECT_EQ(load(good), 20 + 8 + 9);
  Bytes b = good;
  b[20 + 4] = 4;  // section 6 count differs from the slot count
  EXPECT_EQ(load(b), -1);
  b = good;
  b[10] = 0x01;  // the first name claims a shared prefix
  EXPECT_EQ(load(b), -1);
  b = good;
  b[18] = 0x04;  // prefix longer than the previous name
  EXPECT_EQ(load(b), -1);
  b = good;
  b[0] = 30;  // section length past the entries
  EXPECT_EQ(load(b), -1);
  EXPECT_EQ(load(Bytes{8, 0, 0, 0}), -1);
  // An empty slot in the middle is queued for reuse.
  MemoryIndexTables db;
  db.ResetFieldTable(0);
  ASSERT_EQ(LoadNameSections(db, good.data(), good.size()), 37);
  EXPECT_EQ(db.NameFreeSlots(), std::vector<int32_t>{1});
  EXPECT_EQ(db.NameText(2), "abc");
}

TEST(DbFileSections, DefaultOrderReader) {
  MemoryIndexTables db;
  db.ResetFieldTable(0);  // no 文件评分: the engine's order is by name, ascending
  for (int i = 0; i < 4; ++i) db.AddRow(db.AddName(std::string(1, static_cast<char>('z' - i))), 0, -1, i);
  db.FreeRowForTest(2);
  db.SetModified(false);
  const Bytes none = {0};
  EXPECT_EQ(LoadDefaultOrder(db, none.data(), none.size()), 1);
  EXPECT_EQ(db.DefaultOrderBuildCount(), 1);
  const Bytes stored = Cat({{1}, I32s({kSortByName}), {1}, I32s({4, 3, 2, 9, 0})});
  EXPECT_EQ(LoadDefaultOrder(db, stored.data(), stored.size()), 10 + 16);
  EXPECT_EQ(std::vector<int32_t>(db.DefaultOrder().ids.begin(), db.DefaultOrder().ids.end()),
            (std::vector<int32_t>{3, 0}));
  EXPECT_TRUE(db.IsModified());
  EXPECT_EQ(db.DefaultOrderBuildCount(), 1);
  // An order by 文件评分 read into rows without that field is built afresh.
  const Bytes rating = Cat({{1}, I32s({kSortByRating}), {0}, I32s({1, 3})});
  EXPECT_EQ(LoadDefaultOrder(db, rating.data(), rating.size()), 14);
  EXPECT_EQ(db.DefaultOrderBuildCount(), 2);
  EXPECT_EQ(db.DefaultOrder().field, kSortByName);
  EXPECT_TRUE(db.DefaultOrder().ascending);
  const Bytes cut = Cat({{1}, I32s({kSortByName}), {1}, I32s({3, 0})});
  EXPECT_EQ(LoadDefaultOrder(db, cut.data(), cut.size()), -1);
}

TEST(DbFileSections, DirectoryListChecks) {
  MemoryIndexTables db;
  db.ResetFieldTable(0);
  const int32_t n = db.AddName("x");
  db.AddRow(n, 255, -1, 5);  // 0
  db.AddRow(n, 255, 0, 7);   // 1
  db.AddRow(n, 255, 0, 6);   // 2
  db.AddRow(n, 0, 0, 7);     // 3: a file
  db.AddRow(n, 255, 0, 7);   // 4
  auto list = [](std::initializer_list<int32_t> ids) {
    Bytes b = Cat({Tag("ZEPX"), I32s({static_cast<int32_t>(ids.size())})});
    for (int32_t id : ids) {
      Bytes v = I32s({id});
      b.insert(b.end(), v.begin(), v.end());
    }
    return b;
  };
  const struct {
    std::initializer_list<int32_t> ids;
    int64_t result;
  } cases[] = {{{0, 1, 4}, 20}, {{1, 4, 0}, 20}, {{0, 1, 2}, -20}, {{0, 3}, -16}, {{0, 9}, -16}, {{0, 0}, -16}};
  for (const auto& c : cases) {
    const Bytes b = list(c.ids);
    EXPECT_EQ(LoadDirectoryList(db, b.data(), b.size()), c.result);
  }
  const Bytes desc = list({1, 4, 0});  // 7, 7, 5: descending
  ASSERT_EQ(LoadDirectoryList(db, desc.data(), desc.size()), 20);
  EXPECT_FALSE(db.DirectoryListAscending());
  const Bytes wrongTag = Cat({Tag("ZEPY"), I32s({0})});
  EXPECT_EQ(LoadDirectoryList(db, wrongTag.data(), wrongTag.size()), -1);
}

TEST(DbFileSections, ChainSectionChecks) {
  MemoryIndexTables db;
  db.ResetFieldTable(0);
  const int32_t n = db.AddName("x");
  db.AddRow(n, 255, -1, 1);
  db.AddRow(n, 0, 0, 2);
  db.AddRow(n, 0, 0, 3);
  // Bits: id 0 has a first-child entry (1); siblings 1 -> 2.
  const Bytes good = Cat({Tag("ZEML"), I32s({1}), {0x01}, I32s({1, 1, 1}), I32s({3, -1, 2, -1})});
  ASSERT_EQ(LoadChainIndex(db, good.data(), good.size()), static_cast<int64_t>(good.size()));
  EXPECT_EQ(db.Chains().pages, (std::vector<std::vector<int32_t>>{{1}}));
  // Page count disagreeing with the bits of its block.
  Bytes bad = Cat({Tag("ZEML"), I32s({1}), {0x03}, I32s({1, 1, 1}), I32s({3, -1, 2, -1})});
  EXPECT_EQ(LoadChainIndex(db, bad.data(), bad.size()), -static_cast<int64_t>(bad.size()));
  // A first child or sibling beyond the rows.
  bad = Cat({Tag("ZEML"), I32s({1}), {0x01}, I32s({1, 1, 7}), I32s({3, -1, 2, -1})});
  EXPECT_EQ(LoadChainIndex(db, bad.data(), bad.size()), -static_cast<int64_t>(bad.size()));
  bad = Cat({Tag("ZEML"), I32s({1}), {0x01}, I32s({1, 1, 1}), I32s({3, -1, 9, -1})});
  EXPECT_EQ(LoadChainIndex(db, bad.data(), bad.size()), -static_cast<int64_t>(bad.size()));
  // More next siblings than rows.
  bad = Cat({Tag("ZEML"), I32s({0, 0}), I32s({4, -1, -1, -1, -1})});
  EXPECT_EQ(LoadChainIndex(db, bad.data(), bad.size()), -static_cast<int64_t>(bad.size()));
  // A page count larger than what is left cannot even be sized.
  bad = Cat({Tag("ZEML"), I32s({0, 100})});
  EXPECT_EQ(LoadChainIndex(db, bad.data(), bad.size()), -1);
}

// Long runs of first children and next siblings are checked a chunk per
// task: one id out of the table (or below -1) anywhere, at a chunk's first
// or last place or the run's end, refuses the section.
TEST(DbFileSections, ChainSectionIdsCheckedAcrossChunks) {
  MemoryIndexTables db;
  db.ResetFieldTable(0);
  const int32_t n = db.AddName("x");
  constexpr int32_t kRows = 70000;
  for (int32_t id = 0; id < kRows; ++id) db.AddRow(n, id == 0 ? 255 : 0, id == 0 ? -1 : 0, uint64_t(id) + 1);
  std::vector<int32_t> siblings(kRows);
  for (int32_t id = 0; id < kRows; ++id) siblings[size_t(id)] = id + 1 < kRows ? id + 1 : -1;
  auto section = [&](const std::vector<int32_t>& next) {
    Bytes b = Cat({Tag("ZEML"), I32s({1}), {0x01}, I32s({1, 1, 1, int32_t(next.size())})});
    const uint8_t* ids = reinterpret_cast<const uint8_t*>(next.data());
    b.insert(b.end(), ids, ids + 4 * next.size());
    return b;
  };
  const Bytes good = section(siblings);
  ASSERT_EQ(LoadChainIndex(db, good.data(), good.size()), static_cast<int64_t>(good.size()));
  for (const size_t at : {size_t{0}, size_t{8191}, size_t{8192}, size_t{40000}, size_t{kRows - 1}})
    for (const int32_t bad : {kRows, -2, INT32_MAX}) {
      std::vector<int32_t> next = siblings;
      next[at] = bad;
      const Bytes b = section(next);
      EXPECT_EQ(LoadChainIndex(db, b.data(), b.size()), -static_cast<int64_t>(b.size())) << at << " " << bad;
    }
}

TEST(DbFileSections, AliasReaderDropsBadPairs) {
  MemoryIndexTables db;
  db.ResetFieldTable(0);
  const int32_t n = db.AddName("x"), m = db.AddName("y");
  db.AddRow(n, 0, -1, 1);
  db.AddRow(n, 0, -1, 2);
  db.AddRow(n, 0, -1, 3);
  db.FreeRowForTest(1);
  db.SetModified(false);
  const Bytes b = Cat({{0xA0, 0xBB, 0x42, 0x5A}, I32s({3, 0, m, 1, m, 2, 5})});
  EXPECT_EQ(LoadAliasTable(db, b.data(), b.size()), 32);
  EXPECT_EQ(db.AliasPairs(), (std::vector<AliasPair>{{0, m}}));
  EXPECT_TRUE(db.IsModified());
  const Bytes tooMany = Cat({{0xA0, 0xBB, 0x42, 0x5A}, I32s({4, 0, 0, 0, 0, 0, 0, 0, 0})});
  EXPECT_EQ(LoadAliasTable(db, tooMany.data(), tooMany.size()), -1);
}

TEST(DbFileMeta, StandInAndJsonTreeShareTheBinaryForm) {
  JsonMetaDocument json;
  json.SetText(L"硬件码", L"abc-123");
  json.SetDouble(L"保存时间", 45123.75);
  json.SetTextArray(L"排除目录", {L"C:\\a", L"D:\\b"});
  json.Document().SetInt(L"其他", 7);
  const ByteBuffer bin = json.ToBinary();
  ASSERT_GT(bin.size(), 12u);
  int64_t total;
  std::memcpy(&total, bin.data(), 8);
  EXPECT_EQ(total, static_cast<int64_t>(bin.size()));
  EXPECT_EQ(bin[8], 1);  // the object's kind byte
  MetaBlockDocument block;
  ASSERT_EQ(block.FromBinary(bin.data(), static_cast<int64_t>(bin.size()), 8), static_cast<int64_t>(bin.size()));
  EXPECT_EQ(block.GetText(L"硬件码"), L"abc-123");
  EXPECT_EQ(block.GetTextArray(L"排除目录"), (TextArray{L"C:\\a", L"D:\\b"}));
  double saved = 0;
  EXPECT_TRUE(block.GetDouble(L"保存时间", saved));
  EXPECT_EQ(saved, 45123.75);
  EXPECT_EQ(block.MemberCount(), 4u);
  // And back: the stand-in's form reads into the tree, members it does not
  // interpret included.
  const ByteBuffer again = block.ToBinary();
  EXPECT_EQ(again, bin);
  JsonMetaDocument back;
  ASSERT_EQ(back.FromBinary(again.data(), static_cast<int64_t>(again.size()), 8), static_cast<int64_t>(again.size()));
  EXPECT_EQ(back.Document().GetInt(L"其他"), 7);
  // Damaged bodies are refused by both.
  for (size_t cut : {9u, 13u, 20u, static_cast<unsigned>(bin.size() - 1)}) {
    EXPECT_EQ(block.FromBinary(bin.data(), static_cast<int64_t>(cut), 8), -1) << cut;
    EXPECT_EQ(back.FromBinary(bin.data(), static_cast<int64_t>(cut), 8), -1) << cut;
  }
}

TEST(DbFileLoad, RoundTripKeepsEverything) {
  MemoryIndexTables db;
  FillSample(db);
  const Bytes file = SaveToBytes(db);
  EXPECT_FALSE(db.IsModified());
  MemoryIndexTables back;
  Text text;
  ASSERT_EQ(LoadBytes(back, file, &text), kLoadOk) << text;
  ExpectSameContent(db, back);
  EXPECT_EQ(back.ExcludedDirs(), (TextArray{L"C:\\tmp", L"D:\\排除"}));
  EXPECT_EQ(back.FreeSlots(), std::vector<int32_t>{3});
  EXPECT_FALSE(back.IsModified());
  EXPECT_EQ(back.TreeRebuildCount(), 0);
  double saved = 0;
  EXPECT_TRUE(back.MetaBlock().GetDouble(L"保存时间", saved));
  EXPECT_EQ(saved, 45000.5);
  // Saving the loaded table again gives the same bytes.
  EXPECT_EQ(SaveToBytes(back), file);
  // Trailing bytes are ignored.
  Bytes longer = file;
  longer.insert(longer.end(), 100, 0xEE);
  MemoryIndexTables third;
  EXPECT_EQ(LoadBytes(third, longer), kLoadOk);
  ExpectSameContent(db, third);
}

// A table large enough that rows and names are coded and decoded in chunks
// on the workers: the load gives back every row and name, and saving the
// loaded table again gives the same bytes.
TEST(DbFileLoad, LargeTableRoundTripAndByteIdenticalResave) {
  MemoryIndexTables db;
  db.ResetFieldTable(0x3F);
  std::mt19937 rng(3);
  std::vector<int32_t> names;
  for (int32_t i = 0; i < 150000; ++i) {
    // Shared prefixes of every length, some long names, digits that sort by value.
    std::string n = "lib" + std::to_string(i % 977) + "-" + std::to_string(i);
    if (i % 50 == 0) n += std::string(300, static_cast<char>('a' + i % 26));
    names.push_back(db.AddName(n));
  }
  const int32_t root = db.AddRow(db.AddName("C:"), 255, -1, 5);
  std::vector<int32_t> folders{root};
  for (int32_t i = 0; i < 220000; ++i) {
    const bool dir = i % 9 == 0;
    const int32_t parent = folders[rng() % folders.size()];
    const int32_t id = db.AddRow(names[rng() % names.size()], dir ? 255 : 7, parent, 1000 + i * 3ull);
    if (dir) folders.push_back(id);
    if (rng() % 2) db.SetField(id, kFieldSize, rng() >> (rng() % 32));
    if (rng() % 3) db.SetField(id, kFieldModified, 0x1200000000ull + rng());
    if (i > 50000 && i < 120000 && rng() % 4) db.SetField(id, kFieldCreated, 0x1100000000ull + rng());
    if (rng() % 100 == 0) db.FreeRowForTest(id);
  }
  db.RebuildTreeIndexes();
  db.BuildDefaultOrder();
  RecountNames(db);
  const Bytes file = SaveToBytes(db);
  MemoryIndexTables back;
  Text text;
  ASSERT_EQ(LoadBytes(back, file, &text), kLoadOk) << text;
  ExpectSameContent(db, back);
  EXPECT_TRUE(SaveToBytes(back) == file);
  // The names section as one front-coding pass writes it.
  Bytes section = I32s({0, back.NameSlotCount()});
  std::string prev;
  for (int32_t slot = 0; slot < back.NameSlotCount(); ++slot) {
    const std::string n = back.NameText(slot);
    size_t p = 0;
    while (p < std::min({prev.size(), n.size(), size_t{255}}) && prev[p] == n[p]) ++p;
    const uint16_t head = static_cast<uint16_t>(0x8000 | (n.size() - p));
    section.push_back(static_cast<uint8_t>(head));
    section.push_back(static_cast<uint8_t>(head >> 8));
    section.push_back(static_cast<uint8_t>(p));
    section.insert(section.end(), n.begin() + static_cast<std::ptrdiff_t>(p), n.end());
    prev = n;
  }
  const int32_t length = static_cast<int32_t>(section.size());
  std::memcpy(section.data(), &length, 4);
  MemoryIndexTables scratch;
  const size_t at = TailOffset(scratch, file);
  ASSERT_GE(file.size(), at + section.size());
  EXPECT_TRUE(Bytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + section.size())) == section);
}

TEST(DbFileLoad, NamesAreRenumberedSortedAndRecounted) {
  MemoryIndexTables db;
  db.ResetFieldTable(0);
  const int32_t a = db.AddName("file2"), b = db.AddName("file10"), c = db.AddName("unused");
  db.AddRow(a, 0, -1, 1);
  db.AddRow(b, 0, -1, 2);
  db.AddRow(b, 0, -1, 3);
  db.AddAlias(0, c);
  db.SetNameRefCount(b, 77);  // a wrong stored count
  const Bytes file = SaveToBytes(db);
  MemoryIndexTables back;
  ASSERT_EQ(LoadBytes(back, file), kLoadOk);
  // Descending natural order: unused, file10, file2.
  EXPECT_EQ(back.NameText(0), "unused");
  EXPECT_EQ(back.NameText(1), "file10");
  EXPECT_EQ(back.NameText(2), "file2");
  EXPECT_EQ(back.NameRefs(0), 1u);
  EXPECT_EQ(back.NameRefs(1), 2u);
  EXPECT_EQ(back.NameRefs(2), 1u);
  EXPECT_EQ(back.GetField(0, kFieldNameIndex), 2u);
  EXPECT_EQ(back.AliasPairs(), (std::vector<AliasPair>{{0, 0}}));
}

TEST(DbFileLoad, RowsInMidRemovalAreSavedAsDeleted) {
  MemoryIndexTables db;
  db.ResetFieldTable(0x02);
  const int32_t n = db.AddName("n");
  db.AddRow(n, 255, -1, 1);
  db.AddRow(n, 255, 0, 2);
  db.AddRow(n, 0, 1, 3);
  db.AddAlias(1, n);
  db.RebuildTreeIndexes();
  db.BuildDefaultOrder();
  db.SetField(1, kFieldParent, static_cast<uint32_t>(-2));  // a folder being removed
  const Bytes file = SaveToBytes(db);
  MemoryIndexTables back;
  Text text;
  ASSERT_EQ(LoadBytes(back, file, &text), kLoadOk) << text;
  EXPECT_EQ(back.FreeSlots(), std::vector<int32_t>{1});
  EXPECT_TRUE(back.AliasPairs().empty());
  EXPECT_EQ(std::vector<int32_t>(back.DirectoryList().begin(), back.DirectoryList().end()), std::vector<int32_t>{0});
}

TEST(DbFileLoad, CodesAndTexts) {
  MemoryIndexTables db;
  FillSample(db);
  const Bytes file = SaveToBytes(db);
  MemoryIndexTables scratch;
  const size_t tail = TailOffset(scratch, file);

  struct Case {
    const char* what;
    std::function<void(Bytes&)> edit;
    int code;
    Text text;  // expected error text, when checked
  };
  const Case cases[] = {
      {"10 bytes", [](Bytes& b) { b.resize(10); }, kLoadBadRows,
       L"数据库文件过短(10字节), 无法解析, 请重新建立索引!"},
      {"version just below 2.1",
       [](Bytes& b) { double v = std::nextafter(2.1, 0.0); std::memcpy(b.data(), &v, 8); }, kLoadBadVersion,
       L"数据库格式版本不匹配(文件:2.1, 程序:2.1), 请重新建立索引!"},
      {"version 0", [](Bytes& b) { std::memset(b.data(), 0, 8); }, kLoadBadVersion,
       L"数据库格式版本不匹配(文件:0, 程序:2.1), 请重新建立索引!"},
      {"edited machine code",
       [](Bytes& b) {
         const Text m = kMachine;
         auto at = std::search(b.begin(), b.end(), reinterpret_cast<const uint8_t*>(m.data()),
                               reinterpret_cast<const uint8_t*>(m.data() + m.size()));
         ASSERT_NE(at, b.end());
         at[0] ^= 1;
       },
       kLoadOtherMachine, OtherMachineText()},
      {"meta block longer than the file",
       [](Bytes& b) { int32_t v = 0x7FFFFFF0; std::memcpy(b.data() + 8, &v, 4); }, kLoadOtherMachine,
       OtherMachineText()},
      {"core field too narrow",
       [](Bytes& b) {
         // The width of 文件名索引 (first descriptor) becomes 2.
         const Text name = kFieldNameIndex;
         auto at = std::search(b.begin(), b.end(), reinterpret_cast<const uint8_t*>(name.data()),
                               reinterpret_cast<const uint8_t*>(name.data() + name.size()));
         at[name.size() * 2 + 2 + 1] = 2;
       },
       kLoadBadFieldTable, CoreFieldsTooNarrowText()},
      {"names cut", [&](Bytes& b) { b.resize(tail + 12); }, kLoadBadNames, L""},
      {"alias tag", [](Bytes& b) { b[b.size() - 8 - 8 * 2] ^= 0xFF; }, kLoadBadAliases,
       AliasTableDamagedText()},
  };
  for (const Case& c : cases) {
    Bytes b = file;
    c.edit(b);
    MemoryIndexTables target;
    Text text;
    EXPECT_EQ(LoadBytes(target, b, &text), c.code) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
}

TEST(DbFileLoad, TreeSectionRecovery) {
  // A directory list that names a file row ends the load with 7; a root list
  // that names a row with a parent is skipped and the trees are rebuilt.
  MemoryIndexTables db;
  FillSample(db);
  const std::vector<int32_t> dirs(db.DirectoryList().begin(), db.DirectoryList().end());
  std::vector<int32_t> badDirs = dirs;
  badDirs[0] = 2;  // a.txt
  db.SetDirectoryList(badDirs, true);
  Bytes file = SaveToBytes(db);  // the writer drops it: it names a file
  MemoryIndexTables back;
  EXPECT_EQ(LoadBytes(back, file), kLoadOk);

  db.SetDirectoryList(dirs, true);
  file = SaveToBytes(db);
  MemoryIndexTables scratch;
  const size_t tail = TailOffset(scratch, file);
  const uint8_t zepx[] = {'Z', 'E', 'P', 'X'};
  const size_t dirAt = static_cast<size_t>(std::search(file.begin() + static_cast<ptrdiff_t>(tail), file.end(), zepx, zepx + 4) - file.begin());
  Bytes edited = file;
  const int32_t fileRow = 2;
  std::memcpy(edited.data() + dirAt + 8, &fileRow, 4);
  MemoryIndexTables t7;
  EXPECT_EQ(LoadBytes(t7, edited), kLoadBadAliases);

  const uint8_t roots[] = {0xA0, 0x4B, 0x47, 0x5A};
  const size_t rootAt = static_cast<size_t>(std::search(file.begin() + static_cast<ptrdiff_t>(tail), file.end(), roots, roots + 4) - file.begin());
  edited = file;
  const int32_t child = 1;
  std::memcpy(edited.data() + rootAt + 8, &child, 4);
  MemoryIndexTables t0;
  EXPECT_EQ(LoadBytes(t0, edited), kLoadOk);
  EXPECT_EQ(t0.TreeRebuildCount(), 1);
  EXPECT_EQ(std::vector<int32_t>(t0.RootList().begin(), t0.RootList().end()), std::vector<int32_t>{0});
}

TEST(DbFileLoad, RowNamingAMissingNameGivesSix) {
  MemoryIndexTables db;
  db.ResetFieldTable(0);
  db.AddName("a");
  db.AddRow(0, 0, -1, 1);
  db.AddRow(0, 0, -1, 2);
  Bytes file = SaveToBytes(db);
  MemoryIndexTables scratch;
  const size_t tail = TailOffset(scratch, file);
  // Replace the names and counts sections by empty ones: the rows then name
  // slot 0 of an empty store.
  Bytes edited(file.begin(), file.begin() + static_cast<ptrdiff_t>(tail));
  const Bytes empty = Cat({I32s({8, 0}), Tag("ZEMR"), I32s({0})});
  edited.insert(edited.end(), empty.begin(), empty.end());
  int32_t L;
  std::memcpy(&L, file.data() + tail, 4);
  int32_t n;
  std::memcpy(&n, file.data() + tail + 4, 4);
  edited.insert(edited.end(), file.begin() + static_cast<ptrdiff_t>(tail + L + 8 + 3 * n), file.end());
  MemoryIndexTables back;
  EXPECT_EQ(LoadBytes(back, edited), kLoadBadNames);
  EXPECT_EQ(back.RowCount(), 0);
}

TEST(DbFileLoad, FuzzedFilesAlwaysGiveACode) {
  MemoryIndexTables db;
  FillSample(db);
  const Bytes file = SaveToBytes(db);
  std::mt19937 rng(12345);
  int codes[8] = {};
  for (int round = 0; round < 3000; ++round) {
    Bytes b = file;
    switch (round % 3) {
      case 0:  // flip a few bytes
        for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) b[rng() % b.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
        break;
      case 1:  // truncate
        b.resize(rng() % b.size());
        break;
      default:  // extend with random bytes, then flip one
        for (int k = static_cast<int>(rng() % 64); k > 0; --k) b.push_back(static_cast<uint8_t>(rng()));
        b[rng() % b.size()] = static_cast<uint8_t>(rng());
        break;
    }
    MemoryIndexTables target;
    Text text;
    const int code = LoadFromBytes(target, b.data(), b.size(), TestEnv(), text);
    ASSERT_GE(code, 0);
    ASSERT_LE(code, 7);
    ++codes[code];
    if (code == kLoadOk) {
      // Whatever loaded is consistent enough to be saved and loaded again.
      const Bytes again = SaveToBytes(target);
      MemoryIndexTables second;
      ASSERT_EQ(LoadBytes(second, again), kLoadOk) << round;
    }
  }
  EXPECT_GT(codes[0], 0);
  EXPECT_GT(codes[5] + codes[6] + codes[7], 0);
}

// ---- Saving through the file system ----

namespace {

namespace fs = std::filesystem;

Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Forwards to the Windows file system and fails the call numbered `failAt`
// (counting every operation, writes included).
class FaultyFileSystem : public IndexFileSystem {
 public:
  explicit FaultyFileSystem(int failAt) : failAt_(failAt) {}
  std::atomic<int> calls{0};  // the save's own thread flushes too
  bool Fail() { return ++calls == failAt_; }

  bool CreateParentFolders(const Text& p) override { return !Fail() && real_.CreateParentFolders(p); }
  std::unique_ptr<IndexWriteFile> CreateFresh(const Text& p) override {
    if (Fail()) return nullptr;
    auto f = real_.CreateFresh(p);
    if (!f) return nullptr;
    return std::make_unique<File>(this, std::move(f));
  }
  bool DeleteFile(const Text& p) override { return real_.DeleteFile(p); }
  bool MoveReplace(const Text& a, const Text& b) override { return !Fail() && real_.MoveReplace(a, b); }
  bool Exists(const Text& p) override { return real_.Exists(p); }
  std::unique_ptr<IndexMappedFile> MapReadOnly(const Text& p) override { return real_.MapReadOnly(p); }

 private:
  struct File : IndexWriteFile {
    File(FaultyFileSystem* o, std::unique_ptr<IndexWriteFile> f) : owner(o), real(std::move(f)) {}
    FaultyFileSystem* owner;
    std::unique_ptr<IndexWriteFile> real;
    bool Write(const uint8_t* d, size_t n) override {
      if (owner->Fail()) {
        real->Write(d, n / 2);  // a short write leaves half the bytes behind
        return false;
      }
      return real->Write(d, n);
    }
    bool SetEndHere() override { return !owner->Fail() && real->SetEndHere(); }
    bool Flush() override { return !owner->Fail() && real->Flush(); }
    void Close() override { real->Close(); }
  };
  IndexFileSystem& real_ = WindowsIndexFileSystem();
  int failAt_;
};

fs::path TestFolder(const char* name) {
  fs::path dir = fs::current_path() / "dbfile_test_files" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

// With flushes while writing (every 16 bytes) too: a failed flush on the
// flushing thread fails the save like any other call.
TEST(DbFileSave, FailureAtEveryStepLeavesOldFileAndNoTemporary) {
  for (const size_t flushEvery : {size_t{0}, size_t{16}}) {
  SCOPED_TRACE(flushEvery);
  const fs::path dir = TestFolder("save_faults");
  const fs::path path = dir / "zem_db.dat";
  MemoryIndexTables db;
  FillSample(db);
  IndexFileEnv env = TestEnv();
  int lastError = 0;
  ASSERT_EQ(SaveToFile(db, path.wstring(), env, &lastError), 1);
  const Bytes old = ReadAll(path);
  ASSERT_FALSE(old.empty());
  db.AddRow(db.AddName("new"), 0, 0, 9);  // the next save differs
  int failAt = 1;
  for (;; ++failAt) {
    ASSERT_LT(failAt, 400);
    FaultyFileSystem faulty(failAt);
    IndexFileEnv e = TestEnv(&faulty);
    e.flushEveryBytes = flushEvery;
    int states = 0;
    e.setEngineState = [&](int s) { states = states * 10 + s; };
    lastError = 0;
    const int ok = SaveToFile(db, path.wstring(), e, &lastError);
    EXPECT_EQ(states, 20) << failAt;  // 2 while saving, 0 on the way out
    if (ok) break;
    EXPECT_EQ(lastError, kSaveFailedError);
    EXPECT_EQ(ReadAll(path), old) << "step " << failAt;
    EXPECT_FALSE(fs::exists(dir / "zem_db.dat.tmp")) << "step " << failAt;
    EXPECT_TRUE(db.IsModified()) << "step " << failAt;
  }
  EXPECT_GE(failAt, 6);  // folders, create, front write(s), tail write, end, flush, move
  EXPECT_FALSE(fs::exists(dir / "zem_db.dat.tmp"));
  MemoryIndexTables back;
  Text text;
  ASSERT_EQ(LoadFromFile(back, path.wstring(), TestEnv(), &text), kLoadOk) << text;
  EXPECT_EQ(back.RowCount(), db.RowCount());
  EXPECT_EQ(back.RememberedPath(), path.wstring());
  }
}

namespace {

// A table the save cuts into many pieces of every kind: rows over two row
// pages, names in many chunks (shared prefixes, long names), deleted slots,
// aliases, two roots; rows in mid-removal that the default order, the folder
// list, the root list and the aliases still name; next-sibling marks below
// -1.
void FillLarge(MemoryIndexTables& db, int32_t rows, int32_t names, uint32_t seed) {
  db.ResetFieldTable(0x3F);
  std::mt19937 rng(seed);
  std::vector<int32_t> slots;
  for (int32_t i = 0; i < names; ++i) {
    std::string n = "lib" + std::to_string(i % 977) + "-" + std::to_string(i);
    if (i % 50 == 0) n += std::string(300, static_cast<char>('a' + i % 26));
    slots.push_back(db.AddName(n));
  }
  const int32_t c = db.AddRow(db.AddName("C:"), 255, -1, 5), d = db.AddRow(db.AddName("D:"), 255, -1, 6);
  std::vector<int32_t> folders{c, d};
  for (int32_t i = 0; i < rows; ++i) {
    const bool dir = i % 4 == 0;
    const int32_t id = db.AddRow(slots[rng() % slots.size()], dir ? 255 : 7, folders[rng() % folders.size()],
                                 1000 + i * 3ull);
    if (dir) folders.push_back(id);
    if (rng() % 2) db.SetField(id, kFieldSize, rng() >> (rng() % 32));
    if (rng() % 3) db.SetField(id, kFieldModified, 0x1200000000ull + rng());
    if (rng() % 7 == 0) db.SetField(id, kFieldRating, rng() % 100);
    if (rng() % 1000 == 0) db.AddAlias(id, slots[rng() % slots.size()]);
    if (rng() % 100 == 0) db.FreeRowForTest(id);
  }
  db.RebuildTreeIndexes();
  db.BuildDefaultOrder();
  for (int32_t id : {d, folders[folders.size() / 2], rows / 3, rows / 2 + 1})
    db.SetField(id, kFieldParent, static_cast<uint32_t>(-2));
  if (!slots.empty()) db.AddAlias(rows / 3, slots[0]);
  ChainIndexData chains = db.Chains();
  for (size_t k = 0; k < chains.nextSiblings.size(); k += 5)
    if (chains.nextSiblings[k] == -1) chains.nextSiblings[k] = -3;  // an id in no chain
  db.SetChainIndex(std::move(chains));
  RecountNames(db);
}

}  // namespace

// The save's pieces, made on the workers and written in order, give the
// bytes of the one-buffer writers, with or without flushes while writing.
TEST(DbFileSave, PiecesGiveTheOnePassBytes) {
  const struct {
    int32_t rows, names;
    bool defaultOrder, aliases;
  } cases[] = {{150000, 70000, true, true}, {150000, 70000, false, false}, {9000, 17000, true, true},
               {0, 0, true, false}, {3, 1, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.names << " names");
    MemoryIndexTables db;
    FillLarge(db, c.rows, c.names, static_cast<uint32_t>(c.rows + c.names));
    db.SetDefaultOrderSaving(c.defaultOrder);
    if (!c.aliases) db.SetAliases({});
    const Bytes saved = SaveToBytes(db);
    EXPECT_TRUE(saved == OnePassBytes(db));
    EXPECT_TRUE(SaveToBytes(db, 4096) == saved);
    EXPECT_TRUE(SaveToBytes(db, 0) == saved);
    MemoryIndexTables back;
    Text text;
    ASSERT_EQ(LoadBytes(back, saved, &text), kLoadOk) << text;
    EXPECT_EQ(back.RowCount(), db.RowCount());
  }
}

// Flushes while writing: some before the last byte, and the last flush after
// it, before the move.
TEST(DbFileSave, FlushesWhileWritingAndOnceMoreAtTheEnd) {
  MemoryIndexTables db;
  FillLarge(db, 150000, 70000, 9);
  for (const size_t flushEvery : {size_t{0}, size_t{65536}}) {
    SCOPED_TRACE(flushEvery);
    MemoryFileSystem fs;
    IndexFileEnv env = TestEnv(&fs);
    env.flushEveryBytes = flushEvery;
    int lastError = 0;
    ASSERT_EQ(SaveToFile(db, L"mem.dat", env, &lastError), 1);
    const size_t total = fs.data.size();
    size_t lastWrite = 0, lastFlush = 0, early = 0, flushes = 0;
    for (size_t i = 0; i < fs.calls.size(); ++i) {
      const MemoryFileSystem::Call& call = fs.calls[i];
      if (call.op == MemoryFileSystem::kWrite) lastWrite = i;
      if (call.op != MemoryFileSystem::kFlush) continue;
      ++flushes;
      lastFlush = i;
      if (call.at < total) ++early;
    }
    EXPECT_GT(lastFlush, lastWrite);
    EXPECT_EQ(fs.calls[lastFlush].at, total);
    ASSERT_GE(fs.calls.size(), 3u);
    EXPECT_EQ(fs.calls[fs.calls.size() - 2].op, MemoryFileSystem::kClose);
    EXPECT_EQ(fs.calls.back().op, MemoryFileSystem::kMove);
    if (flushEvery == 0) {
      EXPECT_EQ(flushes, 1u);
    } else {
      EXPECT_GE(early, 1u);
      EXPECT_LE(flushes, total / flushEvery + 1);
    }
  }
}

TEST(DbFileSave, EmptyPathStaleTemporaryAndMissingFile) {
  const fs::path dir = TestFolder("save_paths");
  MemoryIndexTables db;
  FillSample(db);
  int lastError = 0;
  EXPECT_EQ(SaveToFile(db, L"", TestEnv(), &lastError), 0);
  EXPECT_EQ(lastError, kSaveFailedError);
  EXPECT_TRUE(fs::is_empty(dir));

  // A stale temporary file of a larger size is replaced, not reused.
  const fs::path path = dir / "sub" / "zem_db.dat";
  fs::create_directories(path.parent_path());
  { std::ofstream(fs::path(path.wstring() + L".tmp"), std::ios::binary) << std::string(1 << 20, 'x'); }
  ASSERT_EQ(SaveToFile(db, path.wstring(), TestEnv(), &lastError), 1);
  EXPECT_FALSE(fs::exists(fs::path(path.wstring() + L".tmp")));
  EXPECT_EQ(ReadAll(path), SaveToBytes(db));

  // Missing and empty files answer 1 with the path in the text.
  zem::TakeRecordedMessageBoxes();
  MemoryIndexTables back;
  Text text;
  const Text missing = (dir / "none.dat").wstring();
  EXPECT_EQ(LoadFromFile(back, missing, TestEnv(), &text), kLoadOpenFailed);
  EXPECT_EQ(text, OpenFailedText(missing));
  EXPECT_EQ(back.RowStoreFilePath(), missing);
  const auto boxes = zem::TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, OpenFailedText(missing) + L"\r\n\r\n要不要到官网上下载新版本看看这个问题解决了没?");
  const fs::path empty = dir / "empty.dat";
  { std::ofstream(empty, std::ios::binary); }
  EXPECT_EQ(LoadFromFile(back, empty.wstring(), TestEnv(), &text), kLoadOpenFailed);
  // Code 6 is silent.
  zem::TakeRecordedMessageBoxes();
  Bytes file = ReadAll(path);
  MemoryIndexTables scratch;
  const size_t tail = TailOffset(scratch, file);
  file.resize(tail + 10);
  const fs::path cut = dir / "cut.dat";
  { std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size())); }
  EXPECT_EQ(LoadFromFile(back, cut.wstring(), TestEnv(), &text), kLoadBadNames);
  EXPECT_TRUE(zem::TakeRecordedMessageBoxes().empty());
  EXPECT_EQ(back.RowCount(), 0);
}

TEST(DbFileSave, MachineCodeFromTheRegistryAndLockedFile) {
  const fs::path dir = TestFolder("save_machine");
  const Text path = (dir / "zem_db.dat").wstring();
  const Text guid = ReadMachineGuid();
  EXPECT_FALSE(guid.empty());
  MemoryIndexTables db;
  FillSample(db);
  IndexFileEnv env = TestEnv();
  env.machineGuid.clear();  // this machine's own code
  int lastError = 0;
  ASSERT_EQ(SaveToFile(db, path, env, &lastError), 1);
  MemoryIndexTables back;
  Text text;
  EXPECT_EQ(LoadFromFile(back, path, env, &text), kLoadOk) << text;
  EXPECT_EQ(back.MetaBlock().GetText(L"硬件码"), guid);
  // The same file read as another machine's.
  MemoryIndexTables other;
  EXPECT_EQ(LoadFromFile(other, path, TestEnv(), &text), kLoadOtherMachine);
  EXPECT_EQ(text, OtherMachineText());
  // Held open by another handle without read sharing: code 1 with the path.
  const Bytes before = ReadAll(path);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  MemoryIndexTables locked;
  EXPECT_EQ(LoadFromFile(locked, path, env, &text), kLoadOpenFailed);
  EXPECT_EQ(text, OpenFailedText(path));
  // A save while the old file is held fails and leaves it as it was.
  EXPECT_EQ(SaveToFile(db, path, env, &lastError), 0);
  EXPECT_EQ(lastError, kSaveFailedError);
  EXPECT_FALSE(fs::exists(fs::path(path + L".tmp")));
  CloseHandle(h);
  EXPECT_EQ(ReadAll(path), before);
  zem::TakeRecordedMessageBoxes();
}
