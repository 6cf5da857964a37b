// Database-wide changes made through the C interface while live results are
// registered: scores, path removal with its two flags, a new alias table and
// a new file-type table. Each maintained result is checked against a fresh
// search of its query on a result created afterwards (ids and order).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/tests/api_fixture.h"
#include "engine/database/orders/default_order.h"
#include "engine/results/result_object.h"

namespace {

using apitest::ApiTree;
using zem::FileId;

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Events {
  std::mutex mutex;
  std::vector<int32_t> kinds;
  std::vector<int32_t> Take() {
    std::lock_guard<std::mutex> g(mutex);
    std::vector<int32_t> k;
    k.swap(kinds);
    return k;
  }
};
int32_t __stdcall OnChanged(void* user, void*, void*, int32_t kind) {
  auto* ev = static_cast<Events*>(user);
  std::lock_guard<std::mutex> g(ev->mutex);
  ev->kinds.push_back(kind);
  return 0;
}

class LiveResultsApi : public ApiTree {
 protected:
  void SetUp() override {
    ApiTree::SetUp();
    Reindex();
  }
  // Path lookups, name ranks and the default order, as after a scan.
  void Reindex() {
    ASSERT_EQ(engine().lock.WriteLock(), 1);
    engine().database.RebuildTreeIndexes();
    engine().database.NameStore().Sorted().Rebuild(true);
    rg_Zemlok_ShuJuKu::BuildDefaultOrder(engine().database);
    engine().lock.WriteUnlock();
  }
  zem_result* NewResult(const char* field, int ascending, Events* events = nullptr) {
    zem_result* r = zem_result_Create(e);
    EXPECT_NE(r, nullptr);
    if (field) zem_result_SetSortField(r, field, ascending);
    if (events) EXPECT_EQ(zem_result_SetCallback(r, 10, reinterpret_cast<void*>(&OnChanged), events), 1);
    return r;
  }
  // The ids a new result finds for the query under the same sort.
  std::vector<FileId> Fresh(const char* query, int type, const char* field, int ascending) {
    zem_result* r = NewResult(field, ascending);
    EXPECT_TRUE(Run(r, query, type));
    const std::vector<FileId> ids = Ids(r);
    zem_result_Destroy(r);
    return ids;
  }
  static const std::vector<FileId>& OrderOf(zem_result* r) {
    static std::vector<FileId> out;
    auto* full = static_cast<rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo*>(
        reinterpret_cast<rg_Zemlok_WenJianSouSuo::EngineResult*>(r));
    const auto& order = full->OwnOrder();
    out.assign(order.data(), order.data() + order.count());
    return out;
  }
  static bool Has(const std::vector<FileId>& ids, FileId id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
};

TEST_F(LiveResultsApi, ScoreChangesReplaceTheFileInScoreSortedResultsOnly) {
  // With 文件评分 on, a result whose sort was never set follows the
  // database's default order: by score, high first.
  zem_result* up = NewResult("文件评分", 1);
  zem_result* down = NewResult("文件评分", 0);
  zem_result* byDefault = NewResult(nullptr, 1);
  zem_result* byName = NewResult("文件名", 1);
  for (zem_result* r : {up, down, byDefault, byName}) ASSERT_TRUE(Run(r, "*.txt", 0));
  const std::vector<FileId> names = Ids(byName);
  ASSERT_EQ(names.size(), 5u);
  struct Step {
    const char* file;
    int change;
    int score;
  };
  const Step steps[] = {
      {"C:\\dir\\f2.txt", 5, 5},   {"C:\\file.txt", -3, -3}, {"D:\\d.txt", 5, 5},  // a tie with f2.txt
      {"C:\\dir\\f2.txt", -5, 0},  {"C:\\dir\\sub\\s1.txt", 32767, 32767},
      {"C:\\dir\\sub\\s1.txt", -10, 32767},  // pinned
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.file) + " " + std::to_string(s.change));
    EXPECT_EQ(zem_db_AllRating(e, Id(s.file), s.change), s.score);
    const std::vector<FileId> ups = Ids(up), downs = Ids(down);
    EXPECT_EQ(ups, Fresh("*.txt", 0, "文件评分", 1));
    EXPECT_EQ(downs, Fresh("*.txt", 0, "文件评分", 0));
    EXPECT_EQ(Ids(byDefault), Fresh("*.txt", 0, nullptr, 1));
    std::vector<int> scores;
    for (FileId id : ups) scores.push_back(zem_db_GetRating(e, id));
    EXPECT_TRUE(std::is_sorted(scores.begin(), scores.end()));
    scores.clear();
    for (FileId id : downs) scores.push_back(zem_db_GetRating(e, id));
    EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend()));
    EXPECT_EQ(Ids(byName), names);
  }
  // The kept sort orders serve the next search too.
  ASSERT_TRUE(Run(up, "*.txt", 0));
  EXPECT_EQ(Ids(up), Fresh("*.txt", 0, "文件评分", 1));
  ASSERT_TRUE(Run(down, "*.txt", 0));
  EXPECT_EQ(Ids(down), Fresh("*.txt", 0, "文件评分", 0));
  for (zem_result* r : {up, down, byDefault, byName}) zem_result_Destroy(r);
}

// Update orders (first flag): the ids leave the results' sort orders and
// the ancestors of the removed rows are re-placed in count-sorted results.
// Update results (second flag): the ids also leave the result lists.
TEST_F(LiveResultsApi, RemovedPathLeavesOrdersAndListsAsTheFlagsSay) {
  struct Case {
    const char* path;
    int updateResults;
    std::vector<std::string> removed;
    const char* emptied;  // a folder whose count falls to 0: it moves among the files
  };
  const Case cases[] = {
      {"C:\\dir\\sub\\s1.txt", 0, {"C:\\dir\\sub\\s1.txt"}, "C:\\dir\\sub"},
      {"C:\\Windows", 1, {"C:\\Windows", "C:\\Windows\\a.tar.gz"}, nullptr},
      {"D:\\d.txt", 0, {"D:\\d.txt"}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.path) + " updateResults " + std::to_string(k.updateResults));
    Events byCountEvents, byNameEvents;
    zem_result* byCount = NewResult("子树文件数", 0, &byCountEvents);
    zem_result* byName = NewResult("文件名", 1, &byNameEvents);
    ASSERT_TRUE(Run(byCount, "*", 0));
    ASSERT_TRUE(Run(byName, "*", 0));
    std::vector<FileId> removed;
    for (const std::string& p : k.removed) removed.push_back(Id(p));
    for (FileId id : removed) ASSERT_TRUE(Has(Ids(byCount), id) && Has(OrderOf(byCount), id));
    const std::vector<FileId> namesBefore = Ids(byName), countedBefore = Ids(byCount);
    auto place = [](const std::vector<FileId>& ids, FileId id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };

    ASSERT_EQ(zem_db_RemovePathEx(e, k.path, 1, k.updateResults), int(removed.size()));
    const std::vector<FileId> counted = Ids(byCount), named = Ids(byName);
    for (FileId id : removed) {
      EXPECT_FALSE(Has(OrderOf(byCount), id));
      EXPECT_EQ(Has(counted, id), k.updateResults == 0);
      EXPECT_EQ(Has(named, id), k.updateResults == 0);
    }
    // Less the ids kept by a list, each list is the fresh search: the
    // ancestors whose counts fell are at their new places.
    auto live = [&](std::vector<FileId> ids) {
      ids.erase(std::remove_if(ids.begin(), ids.end(), [&](FileId id) { return Has(removed, id); }), ids.end());
      return ids;
    };
    EXPECT_EQ(live(counted), Fresh("*", 0, "子树文件数", 0));
    if (k.emptied) EXPECT_GT(place(counted, Id(k.emptied)), place(countedBefore, Id(k.emptied)));
    EXPECT_EQ(live(named), Fresh("*", 0, "文件名", 1));
    if (k.updateResults) {
      EXPECT_EQ(byCountEvents.Take(), std::vector<int32_t>{1});
      EXPECT_EQ(byNameEvents.Take(), std::vector<int32_t>{1});
    } else {
      EXPECT_EQ(named, namesBefore);
      EXPECT_TRUE(byNameEvents.Take().empty());
    }
    // The next search runs over the kept order.
    ASSERT_TRUE(Run(byCount, "*", 0));
    EXPECT_EQ(Ids(byCount), Fresh("*", 0, "子树文件数", 0));
    for (zem_result* r : {byCount, byName}) zem_result_Destroy(r);
  }
}

TEST_F(LiveResultsApi, AliasTableAppliedAndResortedPutsAliasedRowsFirst) {
  zem_result* byAlias = NewResult("别名", 1);
  zem_result* byName = NewResult("文件名", 1);
  ASSERT_TRUE(Run(byAlias, "*.txt", 0));
  ASSERT_TRUE(Run(byName, "*.txt", 0));
  const std::vector<FileId> names = Ids(byName);
  ASSERT_EQ(zem_alias_SetAliasJSON(e, R"({"C:\\file.txt": "aa", "s1.txt": "bb"})", 1, 1), 1);
  ASSERT_STREQ(zem_db_GetAlias(e, Id("C:\\file.txt")), "aa");
  ASSERT_TRUE(Run(byAlias, "*.txt", 0));
  const std::vector<FileId> ids = Ids(byAlias);
  ASSERT_EQ(ids.size(), 5u);
  EXPECT_EQ(ids[0], Id("C:\\file.txt"));
  EXPECT_EQ(ids[1], Id("C:\\dir\\sub\\s1.txt"));
  EXPECT_EQ(ids, Fresh("*.txt", 0, "别名", 1));
  ASSERT_TRUE(Run(byName, "*.txt", 0));
  EXPECT_EQ(Ids(byName), names);
  for (zem_result* r : {byAlias, byName}) zem_result_Destroy(r);
}

// Files re-typed by a new table: a result whose categories no longer admit
// a file loses it (event 10 with 1), and results sorted by 文件类型 are
// re-sorted by the new types.
TEST_F(LiveResultsApi, RetypedFilesLeaveCategoriesAndResortByType) {
  Events docsEvents, allEvents;
  zem_result* docs = NewResult("文件类型", 1, &docsEvents);
  zem_result* all = NewResult("文件类型", 0, &allEvents);
  ASSERT_TRUE(Run(docs, "*", 0));
  ASSERT_TRUE(Run(all, "*", 0));
  ASSERT_EQ(zem_result_SetSelectedFilter(docs, "[\"文档\"]"), 1);
  const int before = zem_result_GetCount(all);
  // The fixture's files were all stored with type 1; the table re-types them.
  const std::string table = zem_filter_GetFilterJSON(e);
  ASSERT_EQ(zem_filter_SetFilterJSON(e, table.c_str(), 1, 1), 1);
  EXPECT_EQ(docsEvents.Take(), std::vector<int32_t>{1});
  for (FileId id : Ids(docs)) EXPECT_STREQ(zem_db_GetFileTypeStr(e, id), "文档") << zem_db_GetName(e, id);
  EXPECT_EQ(zem_result_GetCount(docs), 5);
  // The present ids keep their places (marked as out of the sort order);
  // the re-sorted order serves the next search.
  std::vector<FileId> ids = Ids(all), fresh = Fresh("*", 0, "文件类型", 0);
  EXPECT_EQ(int(ids.size()), before);
  EXPECT_TRUE(allEvents.Take().empty());
  std::sort(ids.begin(), ids.end());
  auto sorted = fresh;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(ids, sorted);
  ASSERT_TRUE(Run(all, "*", 0));
  ids = Ids(all);
  EXPECT_EQ(ids, fresh);
  std::vector<int> types;
  for (FileId id : ids) types.push_back(zem_db_GetFileType(e, id));
  EXPECT_TRUE(std::is_sorted(types.rbegin(), types.rend()));
  ASSERT_TRUE(Run(docs, "*", 0));
  EXPECT_EQ(Ids(docs), Fresh("*.txt", 0, "文件类型", 1));
  for (zem_result* r : {docs, all}) zem_result_Destroy(r);
}

}  // namespace

// A rename made on disk, told to the engine: the row keeps its id and takes
// the new name (and type), a folder's rows below it answer to their new
// paths, and results sorted by name or path hold it where a fresh search
// puts it.
TEST_F(LiveResultsApi, RenamedPathTakesItsNewNameInTablesOrdersAndResults) {
  struct Case {
    const char* path;
    const char* newName;
    std::vector<std::pair<std::string, std::string>> moved;  // old path, new path
    const char* ext;                                         // of the renamed row
  };
  const Case cases[] = {
      {"C:\\dir\\f1.txt", "zz.md", {{"C:\\dir\\f1.txt", "C:\\dir\\zz.md"}}, "md"},
      {"C:\\README", "readme", {{"C:\\README", "C:\\readme"}}, ""},  // only the case changes
      {"C:\\dir",
       "aa",
       {{"C:\\dir", "C:\\aa"}, {"C:\\dir\\sub", "C:\\aa\\sub"}, {"C:\\dir\\sub\\s1.txt", "C:\\aa\\sub\\s1.txt"}},
       ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.path) + " -> " + k.newName);
    Build(true);
    Reindex();
    zem_result* byName = NewResult("文件名", 1);
    zem_result* byPath = NewResult("文件路径", 1);
    zem_result* byDefault = NewResult(nullptr, 1);
    for (zem_result* r : {byName, byPath, byDefault}) ASSERT_TRUE(Run(r, "*", 0));
    const FileId id = Id(k.path);

    ASSERT_EQ(zem_db_RenamePath(e, k.path, k.newName), 1);
    EXPECT_STREQ(zem_db_GetName(e, id), k.newName);
    EXPECT_STREQ(zem_db_GetFileExt(e, id), k.ext);
    for (const auto& [from, to] : k.moved) {
      EXPECT_STREQ(zem_db_GetPath(e, Id(from)), to.c_str());
      EXPECT_EQ(zem_db_GetFileIdByPath(e, to.c_str()), Id(from));
      if (Lower(from) != Lower(to)) EXPECT_EQ(zem_db_GetFileIdByPath(e, from.c_str()), -1) << from;
    }
    EXPECT_EQ(Ids(byName), Fresh("*", 0, "文件名", 1));
    EXPECT_EQ(Ids(byPath), Fresh("*", 0, "文件路径", 1));
    EXPECT_EQ(Ids(byDefault), Fresh("*", 0, nullptr, 1));
    // The new name is searched for; the old one no longer finds the row.
    EXPECT_TRUE(Has(Fresh(k.newName, 0, nullptr, 1), id));
    if (Lower(k.path) != Lower(k.moved[0].second)) {
      const std::string oldName = std::string(k.path).substr(std::string(k.path).rfind('\\') + 1);
      EXPECT_FALSE(Has(Fresh(oldName.c_str(), 0, nullptr, 1), id));
    }
    for (zem_result* r : {byName, byPath, byDefault}) zem_result_Destroy(r);
  }
}

// What cannot be a rename answers 0 and changes nothing: every row keeps its
// path and the name-sorted result its order.
TEST_F(LiveResultsApi, RenameRefusalsChangeNothing) {
  struct Case {
    const char* path;
    const char* newName;
    int code;  // -1: the last error is left as it was
  };
  const Case cases[] = {
      {nullptr, "x.txt", 30},          {"C:\\file.txt", nullptr, 30},   {"C:\\file.txt", "", 30},
      {"C:\\file.txt", ".", 30},       {"C:\\file.txt", "..", 30},      {"C:\\file.txt", "a\\b.txt", 30},
      {"C:\\file.txt", "a/b.txt", 30}, {"C:\\file.txt", "a?b.txt", 30}, {"C:\\file.txt", "a\tb.txt", 30},
      {"C:\\file.txt", "a:b", 30},     {"C:\\missing.txt", "x.txt", -1}, {"C:", "E:", 30},
      {"C:\\", "x", -1},               {"D:", "x", -1},                 {"C:\\dir\\f1.txt", "f2.txt", -1},
      {"C:\\dir\\f1.txt\\", "x.txt", -1},
  };
  zem_result* byName = NewResult("文件名", 1);
  ASSERT_TRUE(Run(byName, "*", 0));
  const std::vector<FileId> before = Ids(byName);
  auto unchanged = [&] {
    for (const auto& [path, id] : ids) EXPECT_EQ(zem_db_GetFileIdByPath(e, path.c_str()), id) << path;
    EXPECT_EQ(Ids(byName), before);
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.path ? k.path : "(null)") + " -> " + (k.newName ? k.newName : "(null)"));
    engine().SetLastError(7);
    EXPECT_EQ(zem_db_RenamePath(e, k.path, k.newName), 0);
    EXPECT_EQ(zem_GetLastError(e), k.code == -1 ? 7 : k.code);
    unchanged();
  }
  // Under a read level of the caller's the write lock is not taken.
  ASSERT_EQ(zem_Lock(e, 1), 1);
  EXPECT_EQ(zem_db_RenamePath(e, "C:\\file.txt", "x.txt"), 0);
  EXPECT_EQ(zem_GetLastError(e), 35);
  zem_Unlock(e, 1);
  unchanged();
  EXPECT_EQ(zem_db_RenamePath(nullptr, "C:\\file.txt", "x.txt"), 0);
  zem_result_Destroy(byName);
}
