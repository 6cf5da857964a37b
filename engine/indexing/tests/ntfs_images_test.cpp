// Real NTFS images made by mkntfs and filled through ntfs-3g, read raw
// through their fixture drive letters (\\.\X:, \\.\S:, \\.\R:): the rows
// below the root equal the image's manifest (path, folder flag, size,
// modification second); system rows are checked on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/foundation/message_box.h"
#include "engine/indexing/mft/ntfs_enumerator.h"
#include "engine/indexing/tests/volume_fakes.h"

namespace {

using namespace volumetest;

using Entry = std::tuple<std::string, bool, uint64_t, int64_t>;  // path, folder, size, modified (s)

// Ties a fixture drive letter to the name of the manifest that describes its contents.
struct Image {
  wchar_t letter;
  const char* name;
};
const Image kImages[] = {{L'X', "ntfs-c4096"}, {L'S', "ntfs-s512-c512"}, {L'R', "ntfs-s4096-c4096"}};

// Each line holds type, size, time and path, separated by tabs. The path comes last and runs to
// the end of the line, so a tab inside it does no harm. A file that cannot be opened gives an
// empty set and a total of 0.
std::set<Entry> Manifest(const char* name, uint64_t* totalFileSize) {
  std::ifstream in(std::string("T:\\indexing-drives\\") + name + ".manifest", std::ios::binary);
  std::set<Entry> entries;
  std::string line;
  *totalFileSize = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string type, size, time, path;
    std::getline(fields, type, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, time, '\t');
    std::getline(fields, path);
    // Manifest paths use forward slashes, while the table's paths use backslashes.
    for (char& c : path)
      if (c == '/') c = '\\';
    const bool folder = type == "d";
    // Folders count as 0 bytes, the size their rows have while parent sizes are off.
    const uint64_t bytes = folder ? 0 : std::stoull(size);
    if (!folder) *totalFileSize += bytes;
    // Rounded to whole seconds, as the row's date is below, so fractions of a second cannot make
    // two entries differ.
    entries.insert({path, folder, bytes, int64_t(std::llround(std::stod(time)))});
  }
  return entries;
}

// Expects the path without its drive. The test on the first character also covers everything below
// $Extend.
bool IsSystemPath(const std::string& relative) { return !relative.empty() && relative[0] == '$'; }

class NtfsImages : public ::testing::TestWithParam<Image> {
 protected:
  void SetUp() override {
    zem::TakeRecordedMessageBoxes();
    EnableAllFields(db);
    enumerator.database = &db;
    enumerator.engine = &host;
    enumerator.nameMap = &names;
  }
  rg_WenJianShuJuKu db;
  rg_Zemlok_WenJianMing::NameIndexMap names;
  FakeHost host;
  ix::rg_PanFuMeiJuQi enumerator;
};

TEST_P(NtfsImages, RowsEqualTheManifest) {
  const Image image = GetParam();
  uint64_t total = 0;
  const std::set<Entry> manifest = Manifest(image.name, &total);
  // Without this check, a missing manifest would report every row of the drive as extra.
  ASSERT_GT(manifest.size(), 150u) << "manifest missing (setup-drives)";
  ASSERT_TRUE(enumerator.EnumerateDrive(image.letter, 1));
  const std::string root = std::string(1, char(image.letter)) + ":";
  std::set<Entry> rows;
  std::set<std::string> system;
  for (FileId id : LiveRows(db)) {
    const std::string path = PathOf(db, id);
    if (path == root) continue;
    ASSERT_EQ(path.rfind(root + "\\", 0), 0u) << path;
    const std::string relative = path.substr(root.size() + 1);
    // The top 16 bits hold the sequence number, which may be 0 only for the first 16 records.
    EXPECT_EQ((db.GetFileNumber(id) >> 48) != 0 || (db.GetFileNumber(id) & 0xFFFFFFFFFFFFULL) < 16, true) << path;
    if (IsSystemPath(relative)) {
      system.insert(relative);
      continue;
    }
    const double ole = db.GetModifyDate(id);
    // 25569 is the number of days from 1899-12-30 to 1970-01-01. An OLE date of 45418.25 thus
    // gives 19849.25 * 86400 = 1714975200 Unix seconds.
    rows.insert({relative, db.IsDir(id) != 0, db.GetSize(id), int64_t(std::llround((ole - 25569.0) * 86400.0))});
  }
  std::vector<Entry> missing, extra;
  // set_difference needs both ranges sorted alike, which the two sets guarantee. An entry with a
  // wrong size or time appears in both lists, once as missing and once as extra.
  std::set_difference(manifest.begin(), manifest.end(), rows.begin(), rows.end(), std::back_inserter(missing));
  std::set_difference(rows.begin(), rows.end(), manifest.begin(), manifest.end(), std::back_inserter(extra));
  for (const Entry& e : missing) ADD_FAILURE() << "missing: " << std::get<0>(e) << " size " << std::get<2>(e);
  for (const Entry& e : extra) ADD_FAILURE() << "extra: " << std::get<0>(e) << " size " << std::get<2>(e);
  for (const char* s : {"$MFT", "$MFTMirr", "$LogFile", "$Bitmap", "$Extend", "$Extend\\$Quota", "$Extend\\$ObjId",
                        "$Extend\\$Reparse"})
    EXPECT_EQ(system.count(s), 1u) << s;
  EXPECT_EQ(NameCountMismatch(db), "");
  EXPECT_TRUE(ChainsUnbroken(db));
  EXPECT_TRUE(zem::TakeRecordedMessageBoxes().empty());
}

TEST_P(NtfsImages, ParentSizeRootHoldsEveryFileSize) {
  const Image image = GetParam();
  uint64_t total = 0;
  Manifest(image.name, &total);
  // Must be set before the scan, which then adds file sizes up into the folders.
  host.parentSize = 1;
  ASSERT_TRUE(enumerator.EnumerateDrive(image.letter, 1));
  const std::string root = std::string(1, char(image.letter)) + ":";
  FileId rootId = -1;
  uint64_t systemFiles = 0;
  for (FileId id : LiveRows(db)) {
    const std::string path = PathOf(db, id);
    // Only files are summed: with parent sizes on, a system folder already holds the sizes of its
    // files and would count them twice.
    if (path == root) rootId = id;
    else if (!db.IsDir(id) && IsSystemPath(path.substr(root.size() + 1))) systemFiles += db.GetSize(id);
  }
  ASSERT_GE(rootId, 0);
  EXPECT_EQ(db.GetSize(rootId), total + systemFiles);
}

INSTANTIATE_TEST_SUITE_P(Images, NtfsImages, ::testing::ValuesIn(kImages),
                         [](const testing::TestParamInfo<Image>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // ntfs-c4096 becomes ntfs_c4096.
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
