// The NTFS enumerator over synthetic volumes: the rows it adds (root,
// system records, names, hard links, extension records), linking and the
// removal of orphans and cycles, failures that leave no row of the drive,
// progress, the error boxes, parent sizes and the new-row passes; plus the
// record parser's edge cases seen through the rows they produce.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <unordered_map>

#include "engine/database/changes/changes.h"
#include "engine/database/rows/data_classes.h"
#include "engine/foundation/message_box.h"
#include "engine/indexing/mft/ntfs_enumerator.h"
#include "engine/indexing/tests/faulty_mft_source.h"
#include "engine/indexing/tests/synthetic_volume.h"
#include "engine/indexing/tests/volume_fakes.h"

namespace {

using namespace volumetest;
using ix::MftSourceImage;

// Record number 5 with sequence 5, NTFS's reference for the root directory. A reference keeps the
// record number in its low 48 bits and the sequence in the top 16, so both must match for a child
// to find its parent.
constexpr uint64_t kRoot = Ref(5, 5);

// The scan's reference map against a plain map through growth and a
// reserve: keys that share their low half (one record, two sequence
// numbers), key 0, dense record references and scattered ones.
TEST(ReferenceMap, AgreesWithAPlainMapThroughGrowthAndReserve) {
  // The seed restarts at 7 in each pass, so both passes feed the same keys and only the reserve
  // differs.
  for (bool reserved : {false, true}) {
    SCOPED_TRACE(reserved ? "reserved" : "grown");
    ix::ReferenceMap map;
    if (reserved) map.reserve(30000);
    std::unordered_map<uint64_t, FileId> plain;
    uint32_t seed = 7;
    // A fixed-seed generator that wraps at 32 bits: each run sees the same keys, so a failure can
    // be repeated.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 40000; ++i) {
      uint64_t key;
      switch (next() % 4) {
        case 0: key = Ref(uint64_t(i), 1); break;                 // dense, in record order
        // Ref(42, 0), Ref(42, 1) and Ref(42, 2) agree in their low 32 bits and differ from bit 48
        // up. A map that compared only the low half would merge them.
        case 1: key = Ref(uint64_t(next() % 5000), uint16_t(next() % 3)); break;  // shared low halves
        case 2: key = (uint64_t(next()) << 32) | next(); break;   // scattered
        // Halving i makes neighbours collide: 10 and 11 both give Ref(5, 7), so Emplace also meets
        // keys that are already present. Now and then the key is 0, which must be stored like any
        // other.
        default: key = next() % 50 == 0 ? 0 : Ref(uint64_t(i) / 2, 7); break;
      }
      const FileId id = FileId(i);
      // Put replaces the id of a present key, while Emplace keeps the first id and returns whether
      // it inserted. The plain map mirrors both, so the ids compared below depend on that
      // difference.
      if (next() % 5 == 0) {
        map.Put(key, id);
        plain[key] = id;
      } else {
        EXPECT_EQ(map.Emplace(key, id), plain.emplace(key, id).second) << key;
      }
    }
    // Equal sizes plus every plain key found below also prove that the map holds no extra key.
    ASSERT_EQ(map.size(), plain.size());
    for (const auto& [key, id] : plain) {
      const FileId* found = map.Find(key);
      ASSERT_NE(found, nullptr) << key;
      EXPECT_EQ(*found, id) << key;
    }
    // A scattered key could happen to equal one of these, so each is tried only when the plain map
    // lacks it.
    for (uint64_t miss : {Ref(999999, 1), Ref(3, 9), uint64_t(1) << 40})
      if (!plain.count(miss)) EXPECT_FALSE(map.Contains(miss));
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(map.Contains(Ref(1, 1)));
  }
}

// Tests describe records in volume, call Enumerate to build an image and scan it, then look rows
// up by path. Changes made to volume after that call do not reach the image already built.
class NtfsEnumerator : public ::testing::Test {
 protected:
  // The recorded message boxes outlive a single test, so they are drained first; otherwise a count
  // of boxes could include those of an earlier test. The system records are in every volume and
  // account for the 15 extra rows in the totals.
  void SetUp() override {
    zem::TakeRecordedMessageBoxes();
    EnableAllFields(db);
    enumerator.database = &db;
    enumerator.engine = &host;
    enumerator.nameMap = &names;
    volume.AddSystemRecords();
  }
  // The drive is passed as a lower-case x while the tests look for rows under X:, so the
  // upper-casing of the letter is covered too. The image stays in a member and so outlives the
  // scan; a given source is scanned in its place.
  bool Enumerate(MftSource* source = nullptr) {
    image = std::make_unique<MftSourceImage>(volume.Build());
    return enumerator.EnumerateDriveFrom(L'x', host.allowRawRead, source ? *source : *image);
  }
  // Path -> id of the live rows.
  std::map<std::string, FileId> Rows() const {
    // Keyed by path: two live rows with one path would fold into one entry, so totals taken from
    // this map count distinct paths.
    std::map<std::string, FileId> rows;
    for (FileId id : LiveRows(db)) rows[PathOf(db, id)] = id;
    return rows;
  }
  // Gives -1 for a path without a live row, which the tests use to show that a name was left out.
  // The map is rebuilt on each call, so the answer follows the current table.
  FileId Row(const std::string& path) const {
    auto rows = Rows();
    auto it = rows.find(path);
    return it == rows.end() ? -1 : it->second;
  }
  // Children must name this folder as Ref(number, sequence). With the default that is Ref(number,
  // 1); any other sequence turns such a child into an orphan.
  void Dir(uint64_t number, uint64_t parent, const std::wstring& name, uint16_t sequence = 1) {
    volume.AddEntry(number, parent, name, true, 0, sequence);
  }
  void File(uint64_t number, uint64_t parent, const std::wstring& name, uint32_t size = 10) {
    volume.AddEntry(number, parent, name, false, size);
  }

  // The enumerator keeps plain pointers to db, names and host. They are declared before it, so
  // they are destroyed after it.
  rg_WenJianShuJuKu db;
  rg_Zemlok_WenJianMing::NameIndexMap names;
  FakeHost host;
  ix::rg_PanFuMeiJuQi enumerator;
  SyntheticVolume volume;
  std::unique_ptr<MftSourceImage> image;
};

TEST_F(NtfsEnumerator, RootAndSystemRecordsUnderTheRoot) {
  Dir(16, kRoot, L"docs");
  File(17, Ref(16, 1), L"a.txt", 123);
  ASSERT_TRUE(Enumerate());
  const FileId root = Row("X:");
  ASSERT_GE(root, 0);
  // A parent of -1 marks the top of a tree.
  EXPECT_EQ(db.GetParent(root), -1);
  EXPECT_EQ(db.GetFileNumber(root), ix::kRootReference);
  // 255 is the type that folder rows carry, docs below included; the type source is asked only for
  // files, and a.txt gets 7.
  EXPECT_EQ(db.GetFileType(root), 255);
  // Attributes are stored packed and must be expanded before they are compared with Windows bits;
  // 0x10 is the directory bit.
  EXPECT_EQ(rg_Zemlok_ShuJuKu::ExpandFileAttributes(db.GetAttributes(root)), 0x10);
  EXPECT_EQ(db.GetRating(root), 0x7FFF);
  EXPECT_LT(db.GetModifyDate(root), 0.0) << "no times";

  for (const char* system : {"$MFT", "$MFTMirr", "$Volume", "$Bitmap", "$Extend", "$R15"}) {
    const FileId id = Row(std::string("X:\\") + system);
    ASSERT_GE(id, 0) << system;
    EXPECT_EQ(db.GetParent(id), root) << system;
  }
  EXPECT_EQ(Row("X:\\."), -1) << "record 5 has no row of its own";
  const FileId docs = Row("X:\\docs");
  const FileId file = Row("X:\\docs\\a.txt");
  ASSERT_GE(file, 0);
  EXPECT_EQ(db.GetFileNumber(docs), Ref(16, 1));
  EXPECT_EQ(db.GetFileType(docs), 255);
  EXPECT_EQ(rg_Zemlok_ShuJuKu::ExpandFileAttributes(db.GetAttributes(docs)) & 0x10, 0x10)
      << "folders read from the table carry the directory bit";
  EXPECT_EQ(db.GetFileNumber(file), Ref(17, 1));
  EXPECT_EQ(db.GetFileType(file), 7);
  EXPECT_EQ(db.GetSize(file), 123u);
  // Dates are OLE days counted from 1899-12-30. The fraction .297326 times 86400 is about 25689 s,
  // which is 07:08:09; the tolerance is 2 s.
  EXPECT_NEAR(db.GetModifyDate(file), 45418.297326 + 17.0 / 86400, 2.0 / 86400) << "2024-05-06 07:08:09 + 17 s";
  EXPECT_EQ(host.progress.load(), 100.0);
  EXPECT_EQ(NameCountMismatch(db), "");
  EXPECT_TRUE(ChainsUnbroken(db));
}

TEST_F(NtfsEnumerator, NamesChosenPerParentAndNamespace) {
  Dir(16, kRoot, L"d1");
  Dir(17, kRoot, L"d2");
  // Win32 and DOS names of one file: one row, the Win32 one.
  Record& both = volume.At(20);
  // After the name come the namespace (1 Win32, 2 DOS), a size, a time and the attribute id. Both
  // names have the same parent, so the DOS one is only a short form of the other and must not
  // become a second row.
  both.attributes = {StandardInformation(1, 2, 3, 0x20), FileName(Ref(16, 1), L"LongName.text", 1, 5, 0, 1),
                     FileName(Ref(16, 1), L"LONGNA~1.TEX", 2, 5, 0, 2), ResidentData(5)};
  // Only DOS names: no row.
  Record& dos = volume.At(21);
  dos.attributes = {StandardInformation(1, 2, 3, 0x20), FileName(Ref(16, 1), L"ONLY~1.TXT", 2, 5, 0, 1)};
  // Two hard links in two folders: two rows with one file number.
  Record& links = volume.At(22);
  links.attributes = {StandardInformation(1, 2, 3, 0x20), FileName(Ref(16, 1), L"link.txt", 1, 0, 0, 1),
                      FileName(Ref(17, 1), L"link.txt", 1, 0, 0, 2), ResidentData(77)};
  // A named stream never sets the size; the unnamed one does.
  Record& streams = volume.At(23);
  // Three sizes compete here: 999 in $FILE_NAME, 300 in the stream named extra and 4 in the
  // unnamed stream. The row must end with 4.
  streams.attributes = {StandardInformation(1, 2, 3, 0x20), FileName(Ref(16, 1), L"s.txt", 1, 999, 0, 1),
                        ResidentData(300, L"extra", 2), ResidentData(4, L"", 3)};
  // A name longer than its value is cut to (value - 66) / 2 units.
  Record& cut = volume.At(24);
  Attribute name = FileName(Ref(16, 1), L"abcdefgh", 1, 0, 0, 1);
  // 0x18 is the length of the resident attribute header and 0x40 the offset of the name length
  // within the value. The length now claims 200 units, but the value has 66 + 16 = 82 bytes, so
  // (82 - 66) / 2 = 8 units remain and the whole name survives.
  name[0x18 + 0x40] = 200;
  cut.attributes = {StandardInformation(1, 2, 3, 0x20), name};
  // A $FILE_NAME value under 68 bytes is ignored.
  Record& tiny = volume.At(25);
  // 66 bytes are the fixed part alone, without room for a single name unit; one unit more would
  // make 68.
  tiny.attributes = {StandardInformation(1, 2, 3, 0x20),
                     ResidentAttribute(0x30, std::vector<uint8_t>(66, 0), 1)};
  ASSERT_TRUE(Enumerate());
  EXPECT_GE(Row("X:\\d1\\LongName.text"), 0);
  EXPECT_EQ(Row("X:\\d1\\LONGNA~1.TEX"), -1);
  EXPECT_EQ(Row("X:\\d1\\ONLY~1.TXT"), -1);
  // Each hard link has a row under its own parent, but both carry the reference of record 22 and
  // the size of its data.
  const FileId a = Row("X:\\d1\\link.txt"), b = Row("X:\\d2\\link.txt");
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(db.GetFileNumber(a), db.GetFileNumber(b));
  EXPECT_EQ(db.GetSize(b), 77u);
  EXPECT_EQ(db.GetSize(Row("X:\\d1\\s.txt")), 4u);
  EXPECT_GE(Row("X:\\d1\\abcdefgh"), 0) << "8 units fit in the value";
  for (const auto& [path, id] : Rows()) EXPECT_EQ(path.find("X:\\d1\\\x01"), std::string::npos);
  // Records 21 and 25 add nothing to this total.
  EXPECT_EQ(Rows().size(), 1u + 15u + 2u + 5u) << "root, 15 system rows, d1, d2, 4 files, 1 link more";
  EXPECT_EQ(NameCountMismatch(db), "");
}

// Names of a file held in extension records, two of them read before their
// base record: every row gets the file's own size, dates and attributes.
class NtfsExtensionNames : public NtfsEnumerator {
 protected:
  // Both tests run this whole body, so the rows must come out the same with parent sizes off and
  // on; only the folder's sum differs. A failed ASSERT leaves just this function, which ends the
  // test because nothing follows the call.
  void Check(int parentSize) {
  host.parentSize = parentSize;
  Dir(16, kRoot, L"d1");
  Dir(17, kRoot, L"d2");
  // Base record 40 lists names kept in extension records 30 and 31 (read
  // before the base record) and its own name again.
  Record& base = volume.At(40);
  // Entries give a type, a start, the record that holds the attribute and its id: 0x10 is the
  // standard information, 0x30 a name, 0x80 the data. Nothing is ever put into record 99999, so
  // that entry must be passed over without adding a row or failing the scan.
  base.attributes = {StandardInformation(1, 2, 3, 0x20),
                     ResidentAttribute(0x20,
                                       AttributeListValue({{0x10, 0, Ref(40, 1), 0},
                                                           {0x30, 0, Ref(40, 1), 1},
                                                           {0x30, 0, Ref(30, 1), 5},
                                                           {0x30, 0, Ref(31, 1), 6},
                                                           {0x30, 0, Ref(99999, 1), 7},
                                                           {0x80, 0, Ref(40, 1), 2}}),
                                       3),
                     FileName(Ref(16, 1), L"base.bin", 1, 5, 0, 1), ResidentData(240, L"", 2)};
  // The extension records' $FILE_NAME copies hold other times and flags
  // (NTFS does not keep them current) and a stale size.
  for (uint64_t n : {30, 31}) {
    Record& ext = volume.At(n);
    // A base reference marks the record as an extension: its names belong to the file in record 40
    // and must not make files numbered 30 or 31.
    ext.baseReference = Ref(40, 1);
    // The id n - 25 gives 5 for record 30 and 6 for record 31, the ids under which the attribute
    // list names them.
    ext.attributes = {FileName(Ref(17, 1), L"ext" + std::to_wstring(n) + L".bin", 1, 5,
                               133000000000000000ull, uint16_t(n - 25), 0x1)};
  }
  ASSERT_TRUE(Enumerate());
  const auto rows = Rows();
  const FileId baseRow = rows.at("X:\\d1\\base.bin");
  // For base.bin the date and attribute checks compare the row with itself. The two ext rows
  // matter: the other time or the 0x1 flag of their own $FILE_NAME would show up here.
  for (const char* p : {"X:\\d1\\base.bin", "X:\\d2\\ext30.bin", "X:\\d2\\ext31.bin"}) {
    ASSERT_EQ(rows.count(p), 1u) << p;
    const FileId row = rows.at(p);
    EXPECT_EQ(db.GetFileNumber(row), Ref(40, 1)) << p << ": the base record's reference";
    EXPECT_EQ(db.GetSize(row), 240u) << p << ": the file's size";
    EXPECT_EQ(db.GetModifyTime(row), db.GetModifyTime(baseRow)) << p << ": the file's own dates";
    EXPECT_EQ(db.GetCreateTime(row), db.GetCreateTime(baseRow)) << p;
    EXPECT_EQ(db.GetAccessTime(row), db.GetAccessTime(baseRow)) << p;
    EXPECT_EQ(db.GetAttributes(row), db.GetAttributes(baseRow)) << p << ": the file's own attributes";
  }
  // Both ext names lie in d2 and each counts the full 240 bytes, so 2 * 240 = 480 although the
  // file exists once.
  if (parentSize) EXPECT_EQ(db.GetSize(rows.at("X:\\d2")), 480u) << "the folder adds the file's size per name";
  EXPECT_EQ(rows.size(), 1u + 15u + 2u + 3u) << "each name once";
  EXPECT_EQ(NameCountMismatch(db), "");
  }
};

TEST_F(NtfsExtensionNames, NamesInExtensionRecordsAndHardLinkSizes) { Check(0); }
TEST_F(NtfsExtensionNames, NamesInExtensionRecordsWithParentSizeSync) { Check(1); }

// Rows of a volume large enough for chunks parsed (and their names,
// types and dates prepared) on the workers: the same rows as the serial
// parse gives, value for value. Files with their own dates, Chinese names,
// names only in $FILE_NAME (dates from there), DOS names beside Win32 ones
// and names held in extension records, before and after their base.
TEST(NtfsEnumeratorParallel, RowsEqualTheSerialParseValueForValue) {
  SyntheticVolume v;
  v.AddSystemRecords();
  v.AddEntry(16, kRoot, L"文件夹", true);
  v.AddEntry(17, kRoot, L"d2", true);
  // Times are in units of 100 ns, so 10000000 is one second and 86400 * 10000000 one day.
  const uint64_t t0 = 133500000000000000ull;  // 2024
  for (uint64_t n = 18; n < 2600; ++n) {
    Record& r = v.At(n);
    r.present = true;
    // Numbers divisible by 3 go to d2 and the rest to the other folder, so neighbouring records
    // differ in parent.
    const uint64_t parent = n % 3 ? Ref(16, 1) : Ref(17, 1);
    const std::wstring name = (n % 5 ? L"报告" : L"file") + std::to_wstring(n) + (n % 2 ? L".txt" : L".docx");
    // Every seventh record lacks standard information, so its dates can come only from $FILE_NAME:
    // record 21 is dated 21 days after t0. The size n * 3 stored there is stale, and the data
    // attribute decides.
    if (n % 7 == 0) {
      r.attributes = {FileName(parent, name, 1, n * 3, t0 + n * 86400 * 10000000ull, 1),
                      ResidentData(uint32_t(n % 50))};
    } else {
      // Here the $FILE_NAME time is 0, so the dates must come from the standard information. They
      // differ from one another, which exposes a swap: record 100 gets t0 plus 100, 200 and 300
      // seconds. Odd records also carry the read-only bit.
      r.attributes = {StandardInformation(t0 + n * 10000000ull, t0 + n * 20000000ull, t0 + n * 30000000ull,
                                          0x20 | uint32_t(n % 2)),
                      FileName(parent, name, 1, 0, 0, 1),
                      FileName(parent, L"X" + std::to_wstring(n) + L"~1.TXT", 2, 0, 0, 2),
                      ResidentData(uint32_t(n % 100), L"", 3)};
    }
  }
  // Base records listing names in extension records below and above them.
  for (uint64_t base : {1000, 2000}) {
    // Base 1000 takes 999 and 1001, so one extension is read before its base and the other after
    // it.
    const uint64_t low = base - 1, high = base + 1;
    v.At(base).attributes = {StandardInformation(t0, t0, t0, 0x20),
                             ResidentAttribute(0x20,
                                               AttributeListValue({{0x10, 0, Ref(base, 1), 0},
                                                                   {0x30, 0, Ref(base, 1), 1},
                                                                   {0x30, 0, Ref(low, 1), 5},
                                                                   {0x30, 0, Ref(high, 1), 6}}),
                                               3),
                             FileName(Ref(16, 1), L"base" + std::to_wstring(base), 1, 5, 0, 1),
                             ResidentData(240, L"", 2)};
    for (uint64_t n : {low, high}) {
      // Starting from an empty record drops the file that the loop above put here; only the
      // extension name remains.
      v.At(n) = Record{};
      v.At(n).present = true;
      v.At(n).baseReference = Ref(base, 1);
      v.At(n).attributes = {FileName(Ref(17, 1), L"ext" + std::to_wstring(n), 1, 5, 0, uint16_t(n % 2 ? 5 : 6))};
    }
  }
  const std::vector<uint8_t> bytes = v.Build();
  // Each run has its own table, name map, host and enumerator, so nothing carries over from the
  // serial scan to the parallel one. The row count is returned separately because the map folds
  // rows of equal path.
  auto rowsOf = [&](bool parallel, int32_t* rowCount) {
    rg_WenJianShuJuKu db;
    EnableAllFields(db);
    rg_Zemlok_WenJianMing::NameIndexMap names;
    FakeHost host;
    ix::rg_PanFuMeiJuQi e;
    e.database = &db;
    e.engine = &host;
    e.nameMap = &names;
    e.readOptions.parallelParse = parallel;
    MftSourceImage image(bytes);
    EXPECT_TRUE(e.EnumerateDriveFrom(L'X', 1, image));
    EXPECT_EQ(NameCountMismatch(db), "");
    std::map<std::string, std::string> rows;
    // to_string prints a date with six decimals, so dates are compared to about a millionth of a
    // day, roughly 0.09 s.
    for (FileId id : LiveRows(db))
      rows[PathOf(db, id)] = std::to_string(db.GetSize(id)) + " " + std::to_string(db.GetCreateDate(id)) + " " +
                             std::to_string(db.GetModifyDate(id)) + " " + std::to_string(db.GetAccessDate(id)) + " " +
                             std::to_string(db.GetAttributes(id)) + " " + std::to_string(db.GetFileType(id)) + " " +
                             std::to_string(db.GetFileNumber(id));
    *rowCount = int32_t(db.RowCount());
    return rows;
  };
  int32_t serialCount = 0, parallelCount = 0;
  const auto serial = rowsOf(false, &serialCount);
  const auto parallel = rowsOf(true, &parallelCount);
  // The loop fills 2600 - 18 = 2582 records. Four of them become extensions, which leaves 2578
  // files, and each extension adds one name again.
  EXPECT_EQ(serial.size(), 1u + 15u + 2u + (2600u - 18u - 4u) + 4u) << "root, system rows, folders, files, ext names";
  EXPECT_EQ(serial.count("X:\\d2\\ext2001"), 1u);
  EXPECT_EQ(serial.count("X:\\d2\\ext999"), 1u);
  EXPECT_EQ(parallel, serial);
  // Rows that share a path are invisible in the maps, but they would make these counts differ.
  EXPECT_EQ(parallelCount, serialCount);
}

TEST_F(NtfsEnumerator, OrphansStaleParentsAndCyclesAreRemovedWithTheirSubtrees) {
  Dir(16, kRoot, L"kept");
  Dir(20, kRoot, L"reused", 2);           // sequence 2 now
  // Record 20 exists, but with sequence 2. A match on the number alone would wrongly put this
  // folder under reused.
  Dir(21, Ref(20, 1), L"stale");          // names the old sequence
  File(22, Ref(21, 1), L"below.txt");
  File(23, Ref(77, 1), L"no-parent.txt");  // record 77 is not in use
  // Each of the two folders has an existing parent, the other one, so neither is an orphan. They
  // must go because their chain never reaches the root.
  Dir(30, Ref(31, 1), L"cycle-a");
  Dir(31, Ref(30, 1), L"cycle-b");
  File(32, Ref(31, 1), L"in-cycle.txt");
  File(33, Ref(16, 1), L"fine.txt");
  ASSERT_TRUE(Enumerate());
  const auto rows = Rows();
  EXPECT_EQ(rows.count("X:\\kept\\fine.txt"), 1u);
  EXPECT_EQ(rows.count("X:\\reused"), 1u);
  for (const auto& [path, id] : rows)
    for (const char* gone : {"stale", "below", "no-parent", "cycle", "in-cycle"})
      EXPECT_EQ(path.find(gone), std::string::npos) << path;
  EXPECT_EQ(enumerator.lastLink.orphans, 2) << "stale and no-parent.txt";
  // The six are stale, below.txt, no-parent.txt, cycle-a, cycle-b and in-cycle.txt. below.txt is
  // no orphan itself, since its parent has a row, but it goes with that parent.
  EXPECT_EQ(enumerator.lastLink.deleted, 6);
  EXPECT_TRUE(ChainsUnbroken(db));
  EXPECT_EQ(NameCountMismatch(db), "");
}

TEST_F(NtfsEnumerator, FailuresLeaveNoRowOfTheDrive) {
  for (uint64_t n = 16; n < 3000; ++n) File(n, kRoot, L"f" + std::to_wstring(n));
  // The defaults describe a drive that can be scanned, and each case spoils one field, so a
  // failure points to one cause.
  struct Case {
    const char* what;
    int32_t allowRawRead = 1;
    bool elevated = true;
    int32_t exitFlag = 0;
    bool badBoot = false;
  } cases[] = {
      {"raw-read switch 0", 0},
      {"not elevated", 1, false},
      {"engine exiting", 1, true, 1},
      {"unreadable volume", 1, true, 0, true},
  };
  // Rows of another drive stay.
  const int32_t other = db.NameStore().AddName(names, {"C:", 2});
  // The row has parent -1, a root like that of the scanned drive. Cleaning up after a failure must
  // take out only rows of X: and leave this one.
  const FileId otherRoot = rg_Zemlok_ShuJuKu::AddRow(db, other, -1, 1, 255, 0, -1, -1, -1, 0x10, 0x7FFF);
  // All cases use the same table and enumerator, so a row or name count left behind by one case is
  // also seen by the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.allowRawRead = c.allowRawRead;
    host.probe.elevated = c.elevated;
    host.exit = c.exitFlag;
    std::vector<uint8_t> bytes = volume.Build();
    // Offset 0x0B of the boot sector holds the bytes per sector as 16 bits. Zero is no valid
    // sector size, so the volume cannot be read.
    if (c.badBoot) bytes[0x0B] = bytes[0x0C] = 0;
    MftSourceImage source(bytes);
    EXPECT_FALSE(enumerator.EnumerateDriveFrom(L'X', c.allowRawRead, source));
    EXPECT_EQ(LiveRows(db), std::vector<FileId>{otherRoot});
    EXPECT_EQ(NameCountMismatch(db), "");
    // A failed drive ends at 100 as well, just like a finished one.
    EXPECT_EQ(host.progress.load(), 100.0);
    EXPECT_FALSE(source.AnyHandleOpen());
  }
}

TEST_F(NtfsEnumerator, StopDuringTheReadCancelsAndFailsTheDrive) {
  for (uint64_t n = 16; n < 8000; ++n) File(n, kRoot, L"f" + std::to_wstring(n));
  // The faulty source wraps this one by reference and passes its reads on, so the inner source has
  // to live longer. It is also the one asked about open handles.
  MftSourceImage inner(volume.Build());
  FaultyMftSource source(inner);
  int completions = 0;
  source.beforeComplete = [&] {
    // The first read completes normally, so the stop arrives in the middle of the table while
    // further reads are pending; those are the ones counted as cancelled.
    if (++completions == 2) host.stop = 1;
  };
  enumerator.readOptions.readsInFlight = 32;  // 1 MiB chunks
  EXPECT_FALSE(enumerator.EnumerateDriveFrom(L'X', 1, source));
  EXPECT_TRUE(LiveRows(db).empty());
  EXPECT_GT(source.cancellations, 0);
  EXPECT_FALSE(inner.AnyHandleOpen());
  EXPECT_EQ(NameCountMismatch(db), "");
}

TEST_F(NtfsEnumerator, ProgressThreadReportsAndANonZeroAnswerFailsTheDrive) {
  for (uint64_t n = 16; n < 5000; ++n) File(n, kRoot, L"f" + std::to_wstring(n));
  MftSourceImage inner(volume.Build());
  FaultyMftSource source(inner);
  // The host's answer to a progress report: any value but 0 asks the scan to end. It must then
  // show up in host.stop and fail the drive.
  host.progressAnswer = 1;
  enumerator.readOptions.readsInFlight = 32;
  // Without this hold the small table could be read before the progress thread makes its first
  // report, and there would be no answer to act on.
  source.beforeComplete = [&] {
    // Hold the read until the progress thread has asked (at most 10 s).
    for (int i = 0; i < 1000 && host.ReportCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  EXPECT_FALSE(enumerator.EnumerateDriveFrom(L'x', 1, source));
  // This has to be an ASSERT, because the next lines index the first report.
  ASSERT_GT(host.ReportCount(), 0u);
  EXPECT_EQ(host.reports[0].letter, L'X');
  // The highest record written is 4999, so with record 0 the table has 5000.
  EXPECT_EQ(host.reports[0].total, 5000) << "records of the table";
  EXPECT_EQ(host.stop.load(), 1);
  EXPECT_TRUE(LiveRows(db).empty());
}

TEST_F(NtfsEnumerator, ProgressIsStoredEvery4096RecordsAndAtTheLast) {
  for (uint64_t n = 16; n < 5000; ++n) File(n, kRoot, L"f" + std::to_wstring(n));
  std::set<double> seen;
  // Serves as a probe: the scan asks for the type of each file name, and each question notes the
  // progress stored at that moment. The set keeps only distinct values.
  class ProgressTypes final : public ix::FileTypeSource {
   public:
    explicit ProgressTypes(FakeHost& h, std::set<double>& s) : host(h), seen(s) {}
    uint8_t TypeOfName(const char*, int32_t) const override {
      seen.insert(host.progress.load());
      return 1;
    }
    FakeHost& host;
    std::set<double>& seen;
  };
  ProgressTypes types(host, seen);
  TypesHost progressHost(host, types);
  // Replaces the host set in SetUp. The wrapper still leads to the same FakeHost, whose progress
  // is checked at the end.
  enumerator.engine = &progressHost;
  // The type of each name is asked in record order, beside the progress,
  // only when the records are prepared on the scan's thread.
  enumerator.readOptions.parallelParse = false;
  ASSERT_TRUE(Enumerate());
  const double total = 5000;
  // Progress is (index + 1) / total * 100, stored at indexes 0, 4096 and 4999: 0.02, 81.94 and
  // 100. The set compares doubles exactly, so the expected values are computed in the same order
  // of operations.
  EXPECT_EQ(seen, (std::set<double>{1 / total * 100, 4097 / total * 100, 100.0})) << "the last record stores 100";
  EXPECT_EQ(host.progress.load(), 100.0);
}

// The row-adding steps and the record preparation count one run per name
// while the switch is on (serial and parallel parse), and nothing while it
// is off; the counts reach the table during the scan, not only at its end.
TEST(NtfsEnumeratorTiming, StepsCountEveryNameWhileTheSwitchIsOn) {
  SyntheticVolume v;
  v.AddSystemRecords();
  v.AddEntry(16, kRoot, L"docs", true);
  for (uint64_t n = 17; n < 6000; ++n) v.AddEntry(n, Ref(16, 1), L"f" + std::to_wstring(n) + L".txt", false, 5);
  const std::vector<uint8_t> bytes = v.Build();
  const zem::ScanTimingNodes& nodes = ix::ScanTiming();
  for (const bool parallel : {false, true}) {
    for (const int switchOn : {1, 0}) {
      SCOPED_TRACE(std::string(parallel ? "parallel" : "serial") + (switchOn ? ", on" : ", off"));
      rg_WenJianShuJuKu db;
      EnableAllFields(db);
      // Has to be set before the scan, which runs with the switch as it finds it. The counters are
      // then zeroed so that the counts below belong to this scan alone.
      db.scanTiming = switchOn;
      zem::ResetTimingCounters(ix::ScanTimingTable(db));
      rg_Zemlok_WenJianMing::NameIndexMap names;
      FakeHost host;
      // Runs of the whole adding step seen when the record at 4096 is prepared.
      class SeeingTypes final : public ix::FileTypeSource {
       public:
        SeeingTypes(FakeHost& h, const rg_WenJianShuJuKu& d) : host(h), db(d) {}
        uint8_t TypeOfName(const char*, int32_t) const override {
          // The progress stored for index 4096 of 6000 records is 4097 / 6000 * 100, about 68.28;
          // the 1e-9 absorbs rounding. Only the first name past that point is noted, because seen
          // is no longer negative afterwards.
          if (seen < 0 && host.progress.load() > 4097.0 / 6000 * 100 - 1e-9)
            seen = ix::ScanTimingTable(db).nodes[size_t(ix::ScanTiming().addFiles)].calls;
          return 1;
        }
        FakeHost& host;
        const rg_WenJianShuJuKu& db;
        mutable int64_t seen = -1;
      };
      SeeingTypes types(host, db);
      TypesHost typesHost(host, types);
      ix::rg_PanFuMeiJuQi e;
      e.database = &db;
      e.engine = &typesHost;
      e.nameMap = &names;
      e.readOptions.parallelParse = parallel;
      MftSourceImage image(bytes);
      ASSERT_TRUE(e.EnumerateDriveFrom(L'X', 1, image));
      const std::vector<zem::TimingNode>& t = ix::ScanTimingTable(db).nodes;
      auto calls = [&](int32_t node) { return t[size_t(node)].calls; };
      // 15 system rows, docs and 6000 - 17 = 5983 files make 5999.
      const int64_t added = int64_t(db.RowCount()) - 1;  // every row but the root's
      int64_t fileRows = 0;
      // Folders have type 255, so the root, docs and $Extend are left out and 5997 remain.
      for (FileId id : LiveRows(db)) fileRows += db.GetFileType(id) != 255;
      ASSERT_EQ(added, 15 + 1 + (6000 - 17));
      ASSERT_EQ(fileRows, added - 2) << "all but docs and $Extend";
      // Used as a factor: with the switch off every expected count becomes 0, so one set of checks
      // serves both settings.
      const int64_t on = switchOn;
      for (int32_t node : {nodes.addFiles, nodes.addNamePool, nodes.addInsertRow, nodes.addParentRef,
                           nodes.addMapTable, nodes.callbackNameConvert, nodes.callbackTimes})
        EXPECT_EQ(calls(node), on * added) << node;
      // Extension and size are worked out for files only, so folders do not count here.
      EXPECT_EQ(calls(nodes.callbackExtAndSize), on * fileRows);
      EXPECT_EQ(calls(nodes.addCheckDuplicate), 0) << "no record here may repeat a name";
      EXPECT_EQ(calls(nodes.mftScan), on);
      if (switchOn) {
        int64_t parts = 0;
        // These four steps are timed inside the adding step, so their sum can at most equal its
        // time, and that time in turn lies within the whole scan.
        for (int32_t node : {nodes.addNamePool, nodes.addInsertRow, nodes.addParentRef, nodes.addMapTable})
          parts += t[size_t(node)].totalNs;
        EXPECT_GT(t[size_t(nodes.addFiles)].totalNs, 0);
        EXPECT_LE(parts, t[size_t(nodes.addFiles)].totalNs) << "the steps lie inside the whole";
        EXPECT_LE(t[size_t(nodes.addFiles)].totalNs, t[size_t(nodes.mftScan)].totalNs);
        // Only the serial parse asks for types in step with the adding of rows. Counts published
        // only at the end would leave seen at 0, far below 4000; a value below added shows that
        // the scan was still running.
        if (!parallel) {
          EXPECT_GE(types.seen, 4000) << "counted during the scan";
          EXPECT_LT(types.seen, added);
        }
      } else {
        EXPECT_EQ(t[size_t(nodes.addFiles)].totalNs, 0);
      }
    }
  }
}

TEST_F(NtfsEnumerator, EachErrorTextShowsOncePerDriveWithItsCount) {
  // Three folders with two names each: a directory number seen twice, three times.
  for (uint64_t n = 16; n < 19; ++n) {
    Record& r = volume.At(n);
    // Flag 1 marks the record as in use and 2 as a directory. A folder can have only one place in
    // the tree, so its second name raises the error.
    r.flags = 3;
    r.attributes = {StandardInformation(1, 2, 3, 0x10), FileName(kRoot, L"a" + std::to_wstring(n), 1, 0, 0, 1),
                    FileName(kRoot, L"b" + std::to_wstring(n), 1, 0, 0, 2)};
  }
  ASSERT_TRUE(Enumerate());
  const auto boxes = zem::TakeRecordedMessageBoxes();
  // Three occurrences of one text share a single box, and the box gives the number.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(L"目录编号已经存在,卧槽! (3次)"), std::wstring::npos);
  EXPECT_EQ(enumerator.LastErrors().Count(ix::kTextDirNumberTwice), 3);
}

TEST_F(NtfsEnumerator, ParentSizesAndTheNewRowPasses) {
  Dir(16, kRoot, L"docs");
  Dir(17, Ref(16, 1), L"deeper");
  File(18, Ref(16, 1), L"a.txt", 100);
  File(19, Ref(17, 1), L"b.txt", 20);
  File(20, kRoot, L"c.bin", 3);
  host.parentSize = 1;
  // docs gets an alias and its rating rises by 5. The entry for X: must have no effect on the
  // root's rating.
  host.aliases.aliases = {{"docs", "文档"}, {"X:", "never"}};
  ASSERT_TRUE(Enumerate());
  uint64_t systemSizes = 0;
  for (const auto& [path, id] : Rows())
    if (path.rfind("X:\\$", 0) == 0) systemSizes += db.GetSize(id);
  // 100 + 20 + 3 = 123 for the files made here, plus whatever the system records hold.
  EXPECT_EQ(db.GetSize(Row("X:")), 123u + systemSizes) << "the root holds every file's size";
  // 100 for a.txt and 20 from the folder below: sizes climb through every level, not just to the
  // direct parent.
  EXPECT_EQ(db.GetSize(Row("X:\\docs")), 120u);
  EXPECT_EQ(db.GetSize(Row("X:\\docs\\deeper")), 20u);

  const FileId docs = Row("X:\\docs");
  EXPECT_EQ(db.GetRating(docs), 1000 + 7 + 5) << "rated from its path, then 5 for the alias";
  const auto alias = db.GetAliasView(docs);
  EXPECT_EQ(std::string(alias.bytes, size_t(alias.length)), "文档");
  EXPECT_EQ(db.GetRating(Row("X:")), 0x7FFF) << "the pinned root is neither rated nor raised";
  EXPECT_EQ(host.rater.seen.at("X:\\docs\\deeper\\b.txt"), "b.txt");
  ASSERT_EQ(host.passes.calls.size(), 1u);
  // The pass over new rows runs once and starts at the row after the root, so the root itself is
  // left out.
  EXPECT_EQ(host.passes.calls[0], Row("X:") + 1);
  EXPECT_EQ(NameCountMismatch(db), "");
}

// Corrupt volumes end, leave unbroken chains and exact name counts.
TEST_F(NtfsEnumerator, FuzzedVolumesKeepTheTableSound) {
  // 22 folders nested one inside the other, each with a file. Damage to one folder record cuts off
  // everything below it, which gives the removal of orphans long chains to work on.
  for (uint64_t n = 16; n < 60; n += 2) {
    Dir(n, n == 16 ? kRoot : Ref(n - 2, 1), L"d" + std::to_wstring(n));
    File(n + 1, Ref(n, 1), L"f" + std::to_wstring(n));
  }
  const std::vector<uint8_t> good = volume.Build();
  const uint64_t r0 = volume.ImageOffsetOfRecord(0);
  uint32_t seed = 777;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 60; ++round) {
    std::vector<uint8_t> b = good;
    // Between 1 and 60 single-bit flips, all within the first 64 KiB from record 0, so they hit
    // the records and not the boot sector. The seed is fixed, so round numbers in a failure can be
    // reproduced.
    for (int i = 0, flips = 1 + int(next() % 60); i < flips; ++i) {
      const uint64_t at = r0 + next() % (64 * 1024);
      if (at < b.size()) b[at] ^= uint8_t(1u << (next() % 8));
    }
    MftSourceImage source(b);
    // A new table and name map per round, so that damage left by one volume cannot be blamed on
    // the next.
    rg_WenJianShuJuKu fresh;
    EnableAllFields(fresh);
    rg_Zemlok_WenJianMing::NameIndexMap freshNames;
    ix::rg_PanFuMeiJuQi e;
    e.database = &fresh;
    e.engine = &host;
    e.nameMap = &freshNames;
    // The result is ignored on purpose: a damaged volume may be read or refused, but the table
    // must be sound either way.
    e.EnumerateDriveFrom(L'X', 1, source);
    EXPECT_TRUE(ChainsUnbroken(fresh)) << "round " << round;
    EXPECT_EQ(NameCountMismatch(fresh), "") << "round " << round;
  }
  // The damaged volumes may have raised error boxes; they are drained so that later tests start
  // without them.
  zem::TakeRecordedMessageBoxes();
}

}  // namespace
