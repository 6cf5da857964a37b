// Folder listings over the NTFS fixture drive X: (set up by the indexing
// tests), whose hard links are rows with one file number: a\linked.txt and
// b\linked-again.txt (10 bytes), and 61 names of one 16-byte file in many.
#include <gtest/gtest.h>

#include "plugins/diskatlas/data/folders.h"
#include "zemlok.h"

namespace diskatlas {
namespace {

class HardLinks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine_ = zem_Create();
    ASSERT_NE(engine_, nullptr);
    zem_db_AddField(engine_, "文件大小", nullptr);
    ASSERT_EQ(zem_db_ScanPath(engine_, "[\"X:\\\\\"]", 0), 1);
    zem_SetDefaultEngine(engine_);
  }
  static void TearDownTestSuite() {
    zem_SetDefaultEngine(nullptr);
    zem_Destroy(engine_);
  }
  static const N* Named(const std::vector<N>& list, const std::wstring& name) {
    for (const N& n : list)
      if (n.name == name) return &n;
    return nullptr;
  }
  static uint64_t Sum(const std::vector<N>& list) {
    uint64_t bytes = 0;
    for (const N& n : list) bytes += n.size;
    return bytes;
  }
  static zem_engine* engine_;
};
zem_engine* HardLinks::engine_ = nullptr;

TEST_F(HardLinks, AFileIsCountedOnceInAListingWhateverNamesItHas) {
  FolderTotals root;
  const std::vector<N> top = ListFolderChildren(L"X:\\", &root, 0);
  const N* a = Named(top, L"a");
  const N* b = Named(top, L"b");
  const N* many = Named(top, L"many");
  ASSERT_TRUE(a && b && many);
  EXPECT_EQ(a->size + b->size, 10u) << "the two folders share the file's 10 bytes";
  EXPECT_EQ(std::max(a->size, b->size), 10u);
  EXPECT_EQ(a->files + b->files, 2u) << "each name is still an item";
  EXPECT_EQ(many->size, 16u);
  EXPECT_EQ(many->files, 61u);
  EXPECT_EQ(root.bytes, Sum(top)) << "the tiles add up to the total";

  FolderTotals inside;
  const std::vector<N> names = ListFolderChildren(L"X:\\many", &inside, 0);
  ASSERT_EQ(names.size(), 61u);
  EXPECT_EQ(inside.bytes, 16u);
  EXPECT_EQ(inside.files, 61u);
  EXPECT_EQ(Sum(names), 16u) << "the first name met carries the bytes, the others none";
  EXPECT_EQ(names.front().size, 16u);

  // A folder listed on its own counts its link in full.
  FolderTotals alone;
  ListFolderChildren(L"X:\\b", &alone, 0);
  EXPECT_EQ(alone.bytes, 10u);
}

}  // namespace
}  // namespace diskatlas
