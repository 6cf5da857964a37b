// The index file's bulk load into the engine's database against the
// one-by-one path it replaces: the same name slots, entries, counts, free
// slots and sorted index; the same tree, lookups, default order and re-saved
// bytes; the same code for every damaged file, with nothing left loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/database/index_file/index_file_database.h"
#include "engine/database/index_file/testing/memory_tables.h"
#include "engine/foundation/message_box.h"

using namespace zem;
using namespace zem::dbfile;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using rg_Zemlok_WenJianMing::EntryLength;
using rg_Zemlok_WenJianMing::EntryRefCount;

namespace {

using Bytes = std::vector<uint8_t>;
using Slots = std::vector<std::optional<std::string>>;  // nullopt: an empty slot

// The tables with the bulk name load switched off: the path the load took before.
class OneByOneTables : public DatabaseIndexTables {
 public:
  using DatabaseIndexTables::DatabaseIndexTables;
  bool BeginNameBulkLoad(std::span<const uint16_t>) override { return false; }
};

IndexFileEnv Env() {
  IndexFileEnv env;
  env.machineGuid = L"bulk-load-machine";
  env.now = [] { return 46001.5; };
  env.showErrorBoxes = false;
  return env;
}

// Names that share prefixes of every length, digit runs that sort by value
// (and leading zeros), bytes around the separator, UTF-8, names too long for
// the pool's slots, and the empty name.
std::string RandomName(std::mt19937& rng) {
  static const char* const stems[] = {"lib", "libc", "lib-", "a", "Z", "share", "文档", "x.y", "[a]", "a b"};
  std::string n = stems[rng() % std::size(stems)];
  const int parts = 1 + int(rng() % 4);
  for (int i = 0; i < parts; ++i) {
    switch (rng() % 5) {
      case 0: n += std::to_string(rng() % 1000); break;
      case 1: n += "0" + std::to_string(rng() % 20); break;
      case 2: n += char('a' + rng() % 26); break;
      case 3: n += ".so." + std::to_string(rng() % 9); break;
      default: n += "_"; break;
    }
  }
  if (rng() % 97 == 0) n += std::string(120 + rng() % 300, char('a' + rng() % 26));
  if (rng() % 5000 == 0) n.clear();
  return n;
}

// A names section (and its counts) holding these slots in this order.
Bytes NamesSection(const Slots& slots, const std::vector<uint32_t>& counts) {
  Bytes b(8, 0);
  const int32_t n = int32_t(slots.size());
  std::memcpy(b.data() + 4, &n, 4);
  std::string prev;
  for (const auto& s : slots) {
    if (!s) {
      b.push_back(0);
      b.push_back(0);
      continue;
    }
    size_t p = 0;
    while (p < std::min({prev.size(), s->size(), size_t{255}}) && prev[p] == (*s)[p]) ++p;
    const uint16_t head = uint16_t(0x8000 | (s->size() - p));
    b.push_back(uint8_t(head));
    b.push_back(uint8_t(head >> 8));
    b.push_back(uint8_t(p));
    b.insert(b.end(), s->begin() + std::ptrdiff_t(p), s->end());
    prev = *s;
  }
  const int32_t length = int32_t(b.size());
  std::memcpy(b.data(), &length, 4);
  b.insert(b.end(), {'Z', 'E', 'M', 'R'});
  b.insert(b.end(), b.begin() + 4, b.begin() + 8);
  for (uint32_t c : counts) b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
  return b;
}

// Distinct random names in the file's order (descending natural order).
std::vector<std::string> SortedNames(std::mt19937& rng, size_t n) {
  std::vector<std::string> names;
  for (size_t i = 0; i < n; ++i) names.push_back(RandomName(rng));
  auto before = [](const std::string& a, const std::string& b) {
    return rg_Zemlok_WenJianMing::NaturalCompareUtf8(a.c_str(), b.c_str()) > 0;
  };
  std::sort(names.begin(), names.end(), before);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::string PathOf(const rg_WenJianShuJuKu& db, FileId id) {
  const auto v = db.GetPathToBuffer(id, 0);
  return std::string(v.bytes ? v.bytes : "", size_t(v.length));
}

std::string SlotText(const rg_WenJianShuJuKu& db, int32_t slot) {
  const auto v = db.NameStore().View(slot);
  return std::string(v.bytes ? v.bytes : "", size_t(v.length));
}

// Everything the name store holds and answers, equal in both.
void ExpectSameNames(const rg_WenJianShuJuKu& a, const rg_WenJianShuJuKu& b, const char* what) {
  const auto& x = a.NameStore();
  const auto& y = b.NameStore();
  ASSERT_EQ(x.count(), y.count()) << what;
  EXPECT_EQ(x.Names().LiveCount(), y.Names().LiveCount()) << what;
  for (int32_t s = 0; s < x.count(); ++s) {
    ASSERT_EQ(x.Entry(s) == nullptr, y.Entry(s) == nullptr) << what << " slot " << s;
    EXPECT_EQ(x.GetTextFeature(s), y.GetTextFeature(s)) << what << " slot " << s;
    if (!x.Entry(s)) continue;
    ASSERT_EQ(SlotText(a, s), SlotText(b, s)) << what << " slot " << s;
    EXPECT_EQ(EntryLength(x.Entry(s)), EntryLength(y.Entry(s))) << what << " slot " << s;
    EXPECT_EQ(EntryRefCount(x.Entry(s)), EntryRefCount(y.Entry(s))) << what << " slot " << s;
  }
  EXPECT_EQ(std::vector<int32_t>(const_cast<rg_WenJianShuJuKu&>(a).NameStore().FreeSlots().begin(),
                                 const_cast<rg_WenJianShuJuKu&>(a).NameStore().FreeSlots().end()),
            std::vector<int32_t>(const_cast<rg_WenJianShuJuKu&>(b).NameStore().FreeSlots().begin(),
                                 const_cast<rg_WenJianShuJuKu&>(b).NameStore().FreeSlots().end()))
      << what;
  ASSERT_EQ(x.Sorted().count(), y.Sorted().count()) << what;
  EXPECT_EQ(x.Sorted().HoleCount(), y.Sorted().HoleCount()) << what;
  EXPECT_EQ(x.Sorted().SearchDirection(), y.Sorted().SearchDirection()) << what;
  for (int32_t p = 0; p < x.Sorted().count(); ++p) ASSERT_EQ(x.Sorted().At(p), y.Sorted().At(p)) << what << " " << p;
  EXPECT_EQ(x.SortedIndexComplete(), y.SortedIndexComplete()) << what;
  // Every stored name is found at its own slot's text; an absent one is not.
  for (int32_t s = 0; s < x.count(); s += 7) {
    if (!x.Entry(s)) continue;
    const int32_t px = x.Sorted().FindName(x.View(s)), py = y.Sorted().FindName(y.View(s));
    ASSERT_GE(px, 0) << what << " slot " << s;
    EXPECT_EQ(SlotText(a, x.Sorted().At(px)), SlotText(b, y.Sorted().At(py))) << what << " slot " << s;
  }
  EXPECT_EQ(x.Sorted().FindName({"\x01no such name", 13}), -1) << what;
}

// A table of the engine's shape: folders and files under two drives, names
// repeated across folders, a name stored twice, rows freed (their names
// released), an alias and a default order.
void FillTable(rg_WenJianShuJuKu& db, uint32_t seed, int32_t rows) {
  for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"别名", L"文件属性", L"创建时间", L"访问时间"})
    db.AddField(f, L"");
  db.ResetFieldTable();
  std::mt19937 rng(seed);
  rg_Zemlok_WenJianMing::NameIndexMap map;
  auto& store = db.NameStore();
  Text err;
  auto add = [&](const std::string& name, FileId parent, bool dir) {
    const FileId id = db.AllocRow(1, &err);
    db.SetNameIndex(id, store.AddName(map, {name.c_str(), int32_t(name.size())}));
    db.SetFileType(id, dir ? rg_Zemlok_ShuJuKu::kDirectoryType : 7);
    db.SetParent(id, parent);
    db.SetFileNumber(id, dir ? 1000 + uint64_t(id) * 7 : 0);
    db.SetSize(id, rng() % 100000);
    db.SetRatingRaw(id, uint16_t(rng() % 5));
    return id;
  };
  std::vector<FileId> folders{add("C:", -1, true), add("D:", -1, true)};
  std::vector<std::string> pool;
  for (int i = 0; i < rows / 3; ++i) pool.push_back(RandomName(rng));
  for (int32_t i = 0; i < rows; ++i) {
    const bool dir = rng() % 6 == 0;
    // Some folders get thousands of children (the chains' long walks).
    const FileId parent = rng() % 4 == 0 ? folders[rng() % std::min<size_t>(folders.size(), 3)]
                                         : folders[rng() % folders.size()];
    const FileId id = add(pool[rng() % pool.size()], parent, dir);
    if (dir) folders.push_back(id);
  }
  // The same bytes stored twice: the bulk map holds one, a lookup in the
  // sorted index (which does not hold it yet) adds another.
  add("twin", folders[0], false);
  const FileId twin = db.AllocRow(1, &err);
  db.SetNameIndex(twin, store.FindOrAddName({"twin", 4}));
  db.SetFileType(twin, 7);
  db.SetParent(twin, folders[1]);
  store.Sorted().Rebuild(true);
  for (FileId id = 5; id < db.RowCount(); id += 37) {
    if (db.GetFileType(id) == rg_Zemlok_ShuJuKu::kDirectoryType) continue;
    store.ReleaseIndexedName(db.GetNameIndex(id));
    db.FreeRow(id);
  }
  db.SetAlias(3, store.FindOrAddName({"别名 of three", 16}));
  db.RebuildTreeIndexes();
  std::vector<int32_t> order;
  for (FileId id = db.RowCount() - 1; id >= 0; --id)
    if (db.IsIdValid(id)) order.push_back(id);
  db.defaultOrderIds.SetCountDiscard(int32_t(order.size()));
  std::copy(order.begin(), order.end(), db.defaultOrderIds.data());
  db.defaultOrderField = kSortByRating;
  db.defaultOrderAscending = 0;
  db.defaultOrderBuilt = 1;
}

Bytes SaveBytes(rg_WenJianShuJuKu& db, const std::wstring& name) {
  const std::filesystem::path dir = std::filesystem::current_path() / "dbfile_test_files" / "bulk_load";
  std::filesystem::create_directories(dir);
  const Text path = (dir / name).wstring();
  DatabaseIndexTables tables(db);
  int lastError = 0;
  EXPECT_EQ(SaveToFile(tables, path, Env(), &lastError), 1);
  std::FILE* f = _wfopen(path.c_str(), L"rb");
  Bytes b;
  if (!f) return b;
  std::fseek(f, 0, SEEK_END);
  b.resize(size_t(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  EXPECT_EQ(std::fread(b.data(), 1, b.size(), f), b.size());
  std::fclose(f);
  std::filesystem::remove(std::filesystem::path(path));
  return b;
}

}  // namespace

// Names sections with empty slots anywhere (first, in runs, across chunk
// ends, a chunk of nothing else), long names, the empty name and equal
// neighbours: both paths give the same store, and LoadNameSections the same
// length.
TEST(DbFileBulkLoad, NamesSectionsEqualTheOneByOnePath) {
  std::mt19937 rng(34);
  struct Case {
    const char* what;
    size_t names;
    int emptyEvery;  // 0: none
  } cases[] = {{"small", 40, 3}, {"several chunks", 50000, 0}, {"several chunks, holes", 50000, 5},
               {"one slot", 1, 0}, {"no slots", 0, 0}};
  for (const Case& k : cases) {
    const std::vector<std::string> names = SortedNames(rng, k.names);
    Slots slots;
    for (size_t i = 0; i < names.size(); ++i) {
      if (k.emptyEvery && rng() % k.emptyEvery == 0) slots.push_back(std::nullopt);
      slots.push_back(names[i]);
      if (i == names.size() / 2) slots.push_back(names[i]);  // equal neighbours are allowed
    }
    if (k.emptyEvery) {
      slots.insert(slots.begin(), std::nullopt);
      // A whole chunk of empty slots from 16384 on.
      if (slots.size() > 20000) slots.insert(slots.begin() + 16384, 16384, std::nullopt);
    }
    std::vector<uint32_t> counts;
    for (size_t i = 0; i < slots.size(); ++i) counts.push_back(slots[i] ? uint32_t(rng() % 0x1000000) : 0);
    const Bytes section = NamesSection(slots, counts);
    rg_WenJianShuJuKu bulk, single;
    DatabaseIndexTables bulkTables(bulk);
    OneByOneTables singleTables(single);
    const int64_t a = LoadNameSections(bulkTables, section.data(), section.size());
    const int64_t b = LoadNameSections(singleTables, section.data(), section.size());
    ASSERT_EQ(a, int64_t(section.size())) << k.what;
    ASSERT_EQ(b, a) << k.what;
    ExpectSameNames(bulk, single, k.what);
    for (size_t i = 0; i < slots.size(); i += 101)
      if (slots[i]) EXPECT_EQ(SlotText(bulk, int32_t(i)), *slots[i]) << k.what;
    // The store goes on working: a new name, a release to nothing, a reuse.
    auto& store = bulk.NameStore();
    const int32_t fresh = store.FindOrAddName({"\x7F fresh", 7});
    ASSERT_GE(fresh, 0) << k.what;
    EXPECT_GE(store.Sorted().FindName({"\x7F fresh", 7}), 0) << k.what;
    if (!slots.empty() && slots.back()) {
      const int32_t last = int32_t(slots.size()) - 1;
      rg_Zemlok_WenJianMing::SetEntryRefCount(store.Entry(last), 1);
      EXPECT_EQ(store.ReleaseIndexedName(last), 0) << k.what;
      EXPECT_EQ(store.Entry(last), nullptr) << k.what;
    }
  }
}

// Damaged names sections: every one that fails one path fails the other,
// and a section that loads gives the same store.
TEST(DbFileBulkLoad, DamagedNamesSectionsFailAlike) {
  std::mt19937 rng(35);
  const std::vector<std::string> names = SortedNames(rng, 40000);
  Slots slots(names.begin(), names.end());
  slots.insert(slots.begin() + 100, std::nullopt);
  const Bytes good = NamesSection(slots, std::vector<uint32_t>(slots.size(), 1));
  // Out of order at a chunk's first slot, inside a chunk, at the last slot.
  for (const size_t at : {size_t(16384), size_t(16385), size_t(777), slots.size() - 1}) {
    Slots bad = slots;
    std::swap(bad[at], bad[at - 1]);
    if (!bad[at] || !bad[at - 1] || *bad[at] == *bad[at - 1]) continue;
    const Bytes b = NamesSection(bad, std::vector<uint32_t>(bad.size(), 1));
    rg_WenJianShuJuKu x, y;
    DatabaseIndexTables bulk(x);
    OneByOneTables single(y);
    EXPECT_EQ(LoadNameSections(bulk, b.data(), b.size()), -1) << at;
    EXPECT_EQ(LoadNameSections(single, b.data(), b.size()), -1) << at;
  }
  for (int round = 0; round < 400; ++round) {
    Bytes b = good;
    if (round % 3 == 0) {
      b.resize(rng() % b.size());
    } else {
      for (int k = 1 + int(rng() % 3); k > 0; --k) b[rng() % b.size()] ^= uint8_t(1 + rng() % 255);
    }
    rg_WenJianShuJuKu x, y;
    DatabaseIndexTables bulk(x);
    OneByOneTables single(y);
    const int64_t a = LoadNameSections(bulk, b.data(), b.size());
    const int64_t c = LoadNameSections(single, b.data(), b.size());
    ASSERT_EQ(a, c) << round;
    if (a >= 0) ExpectSameNames(x, y, "damaged but loadable");
  }
}

// Whole files: the bulk load and the one-by-one load give the same table in
// every respect a reader sees, equal to the table that was saved, and the
// same bytes when saved again; damaged files give the same code both ways
// and leave an empty table when they fail.
TEST(DbFileBulkLoad, WholeFilesLoadAsTheOneByOnePathLoadsThem) {
  for (const uint32_t seed : {1u, 2u}) {
    rg_WenJianShuJuKu source;
    FillTable(source, seed, 60000);
    const Bytes file = SaveBytes(source, L"source.dat");
    ASSERT_FALSE(file.empty());
    rg_WenJianShuJuKu bulk, single;
    DatabaseIndexTables bulkTables(bulk);
    OneByOneTables singleTables(single);
    Text e1, e2;
    ASSERT_EQ(LoadFromBytes(bulkTables, file.data(), file.size(), Env(), e1), kLoadOk);
    ASSERT_EQ(LoadFromBytes(singleTables, file.data(), file.size(), Env(), e2), kLoadOk);
    ExpectSameNames(bulk, single, "whole file");
    ASSERT_EQ(bulk.RowCount(), source.RowCount());
    for (FileId id = 0; id < source.RowCount(); ++id) {
      ASSERT_EQ(bulk.IsIdValid(id), source.IsIdValid(id)) << id;
      if (!source.IsIdValid(id)) continue;
      const std::string path = PathOf(bulk, id);
      ASSERT_EQ(path, PathOf(source, id)) << id;
      EXPECT_EQ(bulk.FindIdByPath(path.c_str(), int32_t(path.size())), single.FindIdByPath(path.c_str(), int32_t(path.size())))
          << path;
      EXPECT_EQ(bulk.FindChildByName(bulk.GetParent(id), bulk.GetNameView(id)),
                single.FindChildByName(single.GetParent(id), single.GetNameView(id)))
          << id;
      EXPECT_EQ(bulk.ChildIndex().GetFirstChild(id), single.ChildIndex().GetFirstChild(id)) << id;
      EXPECT_EQ(bulk.ChildIndex().NextSibling(id), single.ChildIndex().NextSibling(id)) << id;
      EXPECT_EQ(EntryRefCount(bulk.NameStore().Entry(bulk.GetNameIndex(id))),
                EntryRefCount(single.NameStore().Entry(single.GetNameIndex(id))))
          << id;
    }
    EXPECT_EQ(bulk.RootList(), single.RootList());
    ASSERT_EQ(bulk.defaultOrderIds.count(), single.defaultOrderIds.count());
    EXPECT_TRUE(std::equal(bulk.defaultOrderIds.data(), bulk.defaultOrderIds.data() + bulk.defaultOrderIds.count(),
                           single.defaultOrderIds.data()));
    EXPECT_EQ(bulk.defaultOrderField, single.defaultOrderField);
    ASSERT_EQ(bulk.DirNumberIndex().Ids().count(), single.DirNumberIndex().Ids().count());
    for (int32_t i = 0; i < bulk.DirNumberIndex().Ids().count(); ++i)
      ASSERT_EQ(bulk.DirNumberIndex().Ids()[i], single.DirNumberIndex().Ids()[i]) << i;
    EXPECT_EQ(bulk.GetAliasNameIndex(3), single.GetAliasNameIndex(3));
    EXPECT_TRUE(SaveBytes(bulk, L"again.dat") == file) << "re-save differs";
    int32_t twins = 0;
    for (int32_t slot = 0; slot < bulk.NameStore().count(); ++slot) twins += SlotText(bulk, slot) == "twin";
    EXPECT_EQ(twins, 2) << "a name stored twice comes back twice";

    // Damage anywhere past the rows: the same code both ways; a failed load
    // leaves no row and no name behind.
    std::mt19937 rng(seed + 100);
    for (int round = 0; round < 60; ++round) {
      Bytes b = file;
      const size_t from = file.size() / 2;
      if (round % 2) b.resize(from + rng() % (b.size() - from));
      else b[from + rng() % (b.size() - from)] ^= uint8_t(1 + rng() % 255);
      rg_WenJianShuJuKu x, y;
      DatabaseIndexTables bx(x);
      OneByOneTables sy(y);
      Text tx, ty;
      const int cx = LoadFromBytes(bx, b.data(), b.size(), Env(), tx);
      const int cy = LoadFromBytes(sy, b.data(), b.size(), Env(), ty);
      ASSERT_EQ(cx, cy) << round;
      EXPECT_EQ(tx, ty) << round;
      if (cx != kLoadOk) {
        EXPECT_EQ(x.RowCount(), 0) << round;
        EXPECT_EQ(x.NameStore().Names().LiveCount(), 0) << round;
      } else {
        ExpectSameNames(x, y, "damaged file");
      }
    }
  }
  TakeRecordedMessageBoxes();
}

// A reader keeps what it derived from the rows while RowsVersion stands: a
// load into a watched table (its pages written through the loader's page
// writer) gives a new value, even of the same bytes.
TEST(DbFileBulkLoad, ALoadIntoAWatchedTableGivesANewRowsVersion) {
  rg_WenJianShuJuKu source;
  FillTable(source, 3, 3000);
  const Bytes file = SaveBytes(source, L"watched.dat");
  ASSERT_FALSE(file.empty());
  rg_WenJianShuJuKu db;
  DatabaseIndexTables tables(db);
  Text error;
  ASSERT_EQ(LoadFromBytes(tables, file.data(), file.size(), Env(), error), kLoadOk);
  uint64_t v = db.WatchRows();
  ASSERT_EQ(LoadFromBytes(tables, file.data(), file.size(), Env(), error), kLoadOk);
  EXPECT_NE(db.RowsVersion(), v);
  v = db.WatchRows();
  ASSERT_NE(tables.MutableRowPage(0), nullptr);
  EXPECT_NE(db.RowsVersion(), v);
  v = db.WatchRows();
  EXPECT_NE(tables.RowPage(0), nullptr);
  EXPECT_EQ(db.RowsVersion(), v) << "reading a page";
}

// The stored default order and folder list, checked a chunk per task: ids
// dead, out of the table or repeated at the chunks' ends are dropped as one
// pass drops them (the first sight kept); a folder list is refused for a
// bad id in any chunk, and for numbers that rise in one chunk and fall in
// another.
TEST(DbFileBulkLoad, DefaultOrderAndFolderListAcrossChunks) {
  constexpr int32_t kRows = 100000;
  auto table = [](MemoryIndexTables& db) {
    db.ResetFieldTable(0);  // no 文件评分: the engine's order is by name, ascending
    const int32_t name = db.AddName("x");
    for (int32_t i = 0; i < kRows; ++i) db.AddRow(name, i == 70000 ? 7 : 255, -1, 10 + 2 * uint64_t(i));
    db.FreeRowForTest(500);
    db.SetModified(false);
  };
  auto orderBytes = [](const std::vector<int32_t>& ids) {
    Bytes b{1};
    const int32_t head[2] = {kSortByName, int32_t(ids.size())};
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(&head[0]), reinterpret_cast<const uint8_t*>(&head[0]) + 4);
    b.push_back(1);
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(&head[1]), reinterpret_cast<const uint8_t*>(&head[1]) + 4);
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(ids.data()), reinterpret_cast<const uint8_t*>(ids.data() + ids.size()));
    return b;
  };
  std::vector<int32_t> live;
  for (int32_t id = kRows - 1; id >= 0; --id)
    if (id != 500) live.push_back(id);
  struct OrderCase {
    const char* what;
    std::vector<std::pair<size_t, int32_t>> put;  // position, id written there
  } orders[] = {{"clean", {}},
                {"repeat at a chunk's start", {{32768, live[5]}}},
                {"repeat at a chunk's end", {{65535, live[70000]}}},
                {"freed row", {{40000, 500}}},
                {"outside the table", {{0, kRows + 5}}, },
                {"negative", {{99000, -1}}}};
  for (const OrderCase& k : orders) {
    std::vector<int32_t> ids = live;
    for (const auto& [at, id] : k.put) ids[at] = id;
    std::vector<int32_t> expected;
    std::vector<bool> seen(kRows, false);
    for (int32_t id : ids)
      if (id >= 0 && id < kRows && id != 500 && !seen[size_t(id)]) {
        seen[size_t(id)] = true;
        expected.push_back(id);
      }
    MemoryIndexTables db;
    table(db);
    const Bytes b = orderBytes(ids);
    ASSERT_EQ(LoadDefaultOrder(db, b.data(), b.size()), int64_t(b.size())) << k.what;
    EXPECT_EQ(std::vector<int32_t>(db.DefaultOrder().ids.begin(), db.DefaultOrder().ids.end()), expected) << k.what;
    EXPECT_EQ(db.IsModified(), !k.put.empty()) << k.what;
  }

  std::vector<int32_t> folders;
  for (int32_t id = 0; id < kRows; ++id)
    if (id != 500 && id != 70000) folders.push_back(id);
  auto listBytes = [](const std::vector<int32_t>& ids) {
    Bytes b = {'Z', 'E', 'P', 'X'};
    const int32_t n = int32_t(ids.size());
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n) + 4);
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(ids.data()), reinterpret_cast<const uint8_t*>(ids.data() + ids.size()));
    return b;
  };
  std::vector<int32_t> reversed(folders.rbegin(), folders.rend());
  std::vector<int32_t> turned = folders;  // rises to 40000, falls after
  std::reverse(turned.begin() + 40000, turned.end());
  std::vector<int32_t> stepUp(folders.begin(), folders.begin() + 32768);  // falls in each chunk, rises between two
  std::reverse(stepUp.begin(), stepUp.end());
  stepUp.insert(stepUp.end(), folders.rbegin(), folders.rend() - 32768);
  std::vector<int32_t> twice = folders;  // the same folder ending one chunk and starting the next
  twice[32768] = twice[32767];
  struct ListCase {
    const char* what;
    std::vector<int32_t> ids;
    bool ok;
  } lists[] = {{"rising", folders, true},
               {"falling", reversed, true},
               {"rises in one chunk, falls in a later one", turned, false},
               {"falls in each chunk, rises only from one to the next", stepUp, false},
               {"repeat across chunks", twice, false},
               {"a freed row in the last chunk", [&] { auto v = folders; v.back() = 500; return v; }(), false},
               {"a file at a chunk's start", [&] { auto v = folders; v[65536] = 70000; return v; }(), false},
               {"outside the table", [&] { auto v = folders; v[1] = kRows; return v; }(), false}};
  for (const ListCase& k : lists) {
    MemoryIndexTables db;
    table(db);
    const Bytes b = listBytes(k.ids);
    const int64_t size = int64_t(b.size());
    ASSERT_EQ(LoadDirectoryList(db, b.data(), b.size()), k.ok ? size : -size) << k.what;
    if (k.ok) EXPECT_EQ(std::vector<int32_t>(db.DirectoryList().begin(), db.DirectoryList().end()), k.ids) << k.what;
  }
}

// A file loaded from disk (its mapped pages touched on the workers while the
// load reads them) gives what the same bytes give from memory, and the same
// bytes again when saved; damaged files on disk, failing at once (the
// version), in the rows, in the names or near the end while the pages are
// still being touched, give the code the bytes give and leave nothing.
TEST(DbFileBulkLoad, FilesOnDiskLoadAsTheirBytes) {
  rg_WenJianShuJuKu source;
  FillTable(source, 7, 60000);
  const Bytes file = SaveBytes(source, L"disk_source.dat");
  ASSERT_GT(file.size(), size_t{1} << 20) << "large enough for the workers to touch its pages";
  const std::filesystem::path dir = std::filesystem::current_path() / "dbfile_test_files" / "bulk_load";
  const Text path = (dir / L"disk_copy.dat").wstring();
  auto write = [&](const Bytes& b) {
    std::FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(b.data(), 1, b.size(), f), b.size());
    std::fclose(f);
  };
  struct Case {
    const char* what;
    size_t at;      // byte changed, or the size cut to when cut
    bool cut;
  } cases[] = {
      {"whole", 0, false},         {"version", 7, false},           {"rows cut", file.size() / 4, true},
      {"rows byte", file.size() / 5, false}, {"names cut", file.size() * 3 / 4, true},
      {"tail byte", file.size() - 9, false}, {"last byte cut", file.size() - 1, true},
  };
  for (const Case& k : cases) {
    Bytes b = file;
    if (k.cut) b.resize(k.at);
    else if (std::string(k.what) != "whole") b[k.at] ^= 0x5A;
    write(b);
    rg_WenJianShuJuKu fromDisk, fromBytes;
    DatabaseIndexTables diskTables(fromDisk), byteTables(fromBytes);
    Text diskText, byteText;
    const int diskCode = LoadFromFile(diskTables, path, Env(), &diskText);
    const int byteCode = LoadFromBytes(byteTables, b.data(), b.size(), Env(), byteText);
    ASSERT_EQ(diskCode, byteCode) << k.what;
    EXPECT_EQ(diskText, byteText) << k.what;
    if (diskCode != kLoadOk) {
      EXPECT_EQ(fromDisk.RowCount(), 0) << k.what;
      EXPECT_EQ(fromDisk.NameStore().Names().LiveCount(), 0) << k.what;
      continue;
    }
    ExpectSameNames(fromDisk, fromBytes, k.what);
    ASSERT_EQ(fromDisk.RowCount(), fromBytes.RowCount()) << k.what;
    for (FileId id = 0; id < fromDisk.RowCount(); ++id) {
      ASSERT_EQ(fromDisk.IsIdValid(id), fromBytes.IsIdValid(id)) << id;
      if (fromDisk.IsIdValid(id)) ASSERT_EQ(PathOf(fromDisk, id), PathOf(fromBytes, id)) << id;
    }
    if (std::string(k.what) == "whole") EXPECT_TRUE(SaveBytes(fromDisk, L"disk_again.dat") == file) << "re-save differs";
  }
  std::filesystem::remove(std::filesystem::path(path));
  TakeRecordedMessageBoxes();
}
