// Whole-table passes over a few thousand rows (so the loop really splits):
// the alias pass gives rule aliases only to rows without one, counts them,
// adds +5 and keeps the name counts equal to a recount; the type pass
// follows a changed type table and leaves folders alone.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/database/tests/db_test_util.h"
#include "engine/foundation/memory/sysutil.h"
#include "engine/indexing/rating/display_names.h"
#include "engine/foundation/memory/sysutil.h"
#include "engine/indexing/rating/table_passes.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {
namespace {

using rg_Zemlok_WenJianMing::EntryRefCount;

class EveryThirdRow final : public SystemAliasSource {
 public:
  bool HasSystemAliasRules() const override { return on; }
  bool FindSystemAlias(const rg_WenJianShuJuKu& db, FileId id, std::string_view* alias) const override {
    if (inside.fetch_add(1) != 0) overlapped = true;
    ++calls;
    inside.fetch_sub(1);
    if (id % 3 != 0) return false;
    *alias = db.IsDir(id) ? "文件夹" : "rule alias";
    return true;
  }
  bool on = true;
  mutable int calls = 0;  // the pass serialises its calls
  mutable std::atomic<int> inside{0};
  mutable std::atomic<bool> overlapped{false};
};

// Type by the last extension: txt -> txtType, jpg -> 2, else 0.
class ExtensionTypes final : public rg_Zemlok_WenJianSouSuoGongJu::FileTypeSource {
 public:
  uint8_t TypeOfName(const char* bytes, int32_t length) const override {
    {
      std::lock_guard<std::mutex> hold(lock);
      threads.insert(std::this_thread::get_id());
    }
    // How many threads are in here at once (a worker may leave the arena
    // and another take its slot, so distinct threads can be more).
    const int now = inside.fetch_add(1) + 1;
    for (int seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
    }
    struct Leave {
      std::atomic<int>& n;
      ~Leave() { n.fetch_sub(1); }
    } leave{inside};
    const std::string name(bytes, size_t(length));
    auto ends = [&](const char* ext) {
      const size_t n = strlen(ext);
      return name.size() >= n && name.compare(name.size() - n, n, ext) == 0;
    };
    if (ends(".txt")) return txtType;
    if (ends(".jpg")) return 2;
    return 0;
  }
  uint8_t txtType = 1;
  mutable std::mutex lock;
  mutable std::set<std::thread::id> threads;  // threads the pass ran on
  mutable std::atomic<int> inside{0}, peak{0};
};

class TablePasses : public ::testing::Test {
 protected:
  void SetUp() override {
    zem::TakeRecordedMessageBoxes();
    dbtest::EnableAllFields(db);
    db.SetOwner(&owner);
    db.ResetFieldTable();
    const FileId root = dbtest::AddRow(db, "C:", -1, true);
    FileId folder = root;
    for (int i = 1; i < kRows; ++i) {
      const bool dir = i % 100 == 1;
      const std::string name = dir ? "dir" + std::to_string(i) : "f" + std::to_string(i) + (i % 2 ? ".txt" : ".jpg");
      const FileId id = dbtest::AddRow(db, name, folder, dir);
      if (dir) folder = id;
    }
  }
  void TearDown() override { EXPECT_EQ(dbtest::TakeBoxes(), 0u); }
  void ExpectCountsMatchRecount() const {
    std::map<int32_t, uint32_t> refs;
    for (FileId id = 0; id < db.RowCount(); ++id) {
      if (!db.IsIdValid(id)) continue;
      ++refs[db.GetNameIndex(id)];
      if (db.GetAliasNameIndex(id) >= 0) ++refs[db.GetAliasNameIndex(id)];
    }
    const auto& store = db.NameStore();
    for (int32_t i = 0; i < store.count(); ++i) {
      const auto* e = store.Entry(i);
      ASSERT_EQ(e ? EntryRefCount(e) : 0u, refs.count(i) ? refs.at(i) : 0u) << "name " << i;
    }
  }
  static constexpr int kRows = 5000;
  dbtest::TestOwner owner;
  rg_WenJianShuJuKu db;
};

TEST_F(TablePasses, AliasPassFillsOnlyRowsWithoutAnAlias) {
  // Rows 3 and 6 already have an alias (a desktop.ini or a user); a freed
  // row is skipped.
  ASSERT_TRUE(SetAliasText(db, 3, "kept"));
  ASSERT_TRUE(SetAliasText(db, 6, "also kept"));
  db.NameStore().ReleaseIndexedName(db.GetNameIndex(9));
  ASSERT_EQ(db.FreeRow(9), 1);
  EveryThirdRow rules;
  const int32_t expected = (kRows - 1) / 3 + 1 - 3;  // ids 0, 3, ..., 4998 less 3, 6 and 9
  EXPECT_EQ(ApplySystemAliasesToAllRows(db, &rules), expected);
  EXPECT_FALSE(rules.overlapped.load()) << "rule lookups ran concurrently";
  EXPECT_EQ(std::string(db.GetAliasView(3).bytes), "kept");
  EXPECT_EQ(std::string(db.GetAliasView(6).bytes), "also kept");
  EXPECT_EQ(std::string(db.GetAliasView(12).bytes), "rule alias");
  EXPECT_EQ(std::string(db.GetAliasView(0).bytes), "文件夹");
  EXPECT_EQ(db.GetAliasNameIndex(13), -1);
  EXPECT_EQ(int16_t(db.GetRating(12)), 5);
  EXPECT_EQ(int16_t(db.GetRating(3)), 0);
  EXPECT_EQ(int16_t(db.GetRating(13)), 0);
  ExpectCountsMatchRecount();
  // Again: everything has its alias now.
  EXPECT_EQ(ApplySystemAliasesToAllRows(db, &rules), 0);
  EXPECT_EQ(int16_t(db.GetRating(12)), 5);
  ExpectCountsMatchRecount();
}

TEST_F(TablePasses, AliasPassReturnsAtOnceWithoutRulesOrField) {
  EveryThirdRow rules;
  rules.on = false;
  EXPECT_EQ(ApplySystemAliasesToAllRows(db, &rules), 0);
  EXPECT_EQ(ApplySystemAliasesToAllRows(db, nullptr), 0);
  EXPECT_EQ(rules.calls, 0);
  rg_WenJianShuJuKu plain;
  plain.SetOwner(&owner);
  plain.ResetFieldTable();
  dbtest::AddRow(plain, "C:", -1, true);
  rules.on = true;
  EXPECT_EQ(ApplySystemAliasesToAllRows(plain, &rules), 0);
  EXPECT_EQ(rules.calls, 0);
}

TEST_F(TablePasses, RetypeFollowsTheTypeTable) {
  ExtensionTypes types;
  // The rows were added with type 1 for every file: the .jpg files change.
  int32_t jpgRows = 0, txtRows = 0, dirs = 0;
  for (FileId id = 0; id < db.RowCount(); ++id) {
    if (db.IsDir(id)) ++dirs;
    else if (db.GetNameText(id).ends_with(L".jpg")) ++jpgRows;
    else ++txtRows;
  }
  EXPECT_EQ(RetypeAllFiles(db, types), jpgRows);
  EXPECT_EQ(db.GetFileType(2), 2);  // f2.jpg
  EXPECT_EQ(db.GetFileType(3), 1);  // f3.txt
  EXPECT_EQ(RetypeAllFiles(db, types), 0);
  types.txtType = 7;  // txt moved to another category
  EXPECT_EQ(RetypeAllFiles(db, types), txtRows);
  EXPECT_EQ(db.GetFileType(3), 7);
  for (FileId id = 0; id < db.RowCount(); ++id)
    if (db.GetNameText(id).starts_with(L"dir") || id == 0) {
      ASSERT_EQ(db.GetFileType(id), 255) << id;
    }
  EXPECT_GT(dirs, 40);
  // Half the processors at most, counted as the engine counts them (the
  // thread library's count follows the affinity mask, the engine's does not).
  EXPECT_LE(types.peak.load(), zem::HalfProcessorCount());
  EXPECT_GE(types.threads.size(), 1u);
}

}  // namespace
}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
