// The record functions of the C interface over the fixture tree.
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/tests/api_fixture.h"
#include "engine/results/testing/logging_result.h"

namespace {

using apitest::ApiTree;
using zem::FileId;

TEST_F(ApiTree, PathLookup) {
  struct Case {
    const char* path;
    const char* expect;  // fixture key, or null for -1
    const char* noCase;  // expectation of the ignore-case lookup
  };
  const Case cases[] = {
      {"C:", "C:", "C:"},
      {"C:\\", "C:", "C:"},
      {"\\C:\\", "C:", "C:"},
      {"C:\\Windows\\", "C:\\Windows", "C:\\Windows"},
      {"C:\\\\dir\\sub", "C:\\dir\\sub", "C:\\dir\\sub"},
      {"C:/Windows", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"c:\\WINDOWS", nullptr, "C:\\Windows"},
      {"C:\\missing", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zem_db_GetFileIdByPath(e, c.path), c.expect ? Id(c.expect) : -1) << c.path;
    EXPECT_EQ(zem_db_GetFileIdByPathIgnoreCase(e, c.path), c.noCase ? Id(c.noCase) : -1) << c.path;
  }
  EXPECT_EQ(zem_db_GetFileIdByPath(e, nullptr), -1);
  // ASCII folding only: an accented capital does not find its small form.
  {
    auto& en = engine();
    ASSERT_EQ(en.lock.WriteLock(), 1);
    ids["C:\\é"] = dbtest::AddRow(en.database, "\xC3\xA9", Id("C:"), false);
    en.lock.WriteUnlock();
  }
  EXPECT_EQ(zem_db_GetFileIdByPathIgnoreCase(e, "C:\\\xC3\x89"), -1);
  EXPECT_EQ(zem_db_GetFileIdByPathIgnoreCase(e, "c:\\\xC3\xA9"), Id("C:\\é"));
}

TEST_F(ApiTree, NamesExtensionsAndPaths) {
  struct Case {
    const char* key;
    const char* ext;
    const char* parent;
  };
  const Case cases[] = {
      {"C:\\Windows\\a.tar.gz", "gz", "C:\\Windows\\"},
      {"C:\\.gitignore", "gitignore", "C:\\"},
      {"C:\\README", "", "C:\\"},
      {"C:\\x.", "", "C:\\"},
      {"C:\\a.b", "", "C:\\"},
      {"C:\\dir\\sub\\s1.txt", "txt", "C:\\dir\\sub\\"},
      {"C:", "", ""},
  };
  for (const Case& c : cases) {
    const FileId id = Id(c.key);
    EXPECT_STREQ(zem_db_GetFileExt(e, id), c.ext) << c.key;
    EXPECT_STREQ(zem_db_GetParentDirectory(e, id), c.parent) << c.key;
    EXPECT_STREQ(zem_db_GetPath(e, id), c.key);
  }
  EXPECT_STREQ(zem_db_GetName(e, Id("C:")), "C:");
  EXPECT_STREQ(zem_db_GetName(e, Id("C:\\dir\\sub")), "sub");
  // A path and a name are held in different slots of the thread's buffers.
  const char* path = zem_db_GetPath(e, Id("C:\\dir\\f1.txt"));
  const char* name = zem_db_GetName(e, Id("C:\\dir\\f2.txt"));
  EXPECT_STREQ(path, "C:\\dir\\f1.txt");
  EXPECT_STREQ(name, "f2.txt");
  for (FileId bad : {-1, 9999}) {
    EXPECT_STREQ(zem_db_GetName(e, bad), "");
    EXPECT_STREQ(zem_db_GetPath(e, bad), "");
    EXPECT_STREQ(zem_db_GetParentDirectory(e, bad), "");
  }
  EXPECT_EQ(zem_GetLastError(e), 0) << "invalid ids set no code";
}

// zem_db_GetTexts: every field of many ids in one call, the same texts as
// the one-id functions, packed one after another with their zeros.
TEST_F(ApiTree, TextsOfManyIdsAtOnce) {
  std::vector<int> list;
  for (const auto& [key, id] : ids) list.push_back(id);
  list.push_back(-1);
  list.push_back(9999);
  using One = const char* (*)(zem_engine*, int);
  const One single[] = {zem_db_GetName, zem_db_GetParentDirectory, zem_db_GetPath, zem_db_GetFileExt};
  for (int field = 0; field < 4; ++field) {
    std::string expected;
    for (int id : list) expected += std::string(single[field](e, id)) + '\0';
    std::vector<char> buffer(expected.size() + 8, '#');
    std::vector<int> lengths(list.size(), -7);
    EXPECT_EQ(zem_db_GetTexts(e, field, list.data(), int(list.size()), buffer.data(), int(buffer.size()),
                              lengths.data()),
              int(list.size()))
        << field;
    EXPECT_EQ(std::string(buffer.data(), expected.size()), expected) << field;
    EXPECT_EQ(buffer[expected.size()], '#') << "nothing written past the texts";
    for (size_t i = 0; i < list.size(); ++i)
      EXPECT_EQ(lengths[i], int(std::strlen(single[field](e, list[i])))) << field << " " << list[i];
  }
  EXPECT_EQ(zem_GetLastError(e), 0);
}

TEST_F(ApiTree, TextsStopBeforeTheFirstThatDoesNotFit) {
  const int list[] = {Id("C:\\dir\\f1.txt"), Id("C:\\dir\\sub\\s1.txt"), Id("C:\\README")};
  // The three paths take 14, 18 and 10 bytes with their zeros.
  struct Case {
    int capacity;
    int written;
    int nextNeeds;  // lengths[written]: the bytes the first text left out needs
  };
  const Case cases[] = {{0, 0, 13}, {13, 0, 13}, {14, 1, 17}, {31, 1, 17}, {32, 2, 9}, {41, 2, 9}, {42, 3, -1}};
  for (const Case& c : cases) {
    std::vector<char> buffer(64, '#');
    int lengths[3] = {-1, -1, -1};
    EXPECT_EQ(zem_db_GetTexts(e, 2, list, 3, c.capacity ? buffer.data() : nullptr, c.capacity, lengths), c.written)
        << c.capacity;
    if (c.written < 3) {
      EXPECT_EQ(lengths[c.written], c.nextNeeds) << c.capacity;
    }
    if (c.written + 1 < 3) {
      EXPECT_EQ(lengths[c.written + 1], -1) << "nothing read past the one left out";
    }
    EXPECT_EQ(buffer[size_t(c.capacity)], '#') << "the bound is kept: " << c.capacity;
  }
  // The caller goes on where the call stopped.
  char small[20];
  int lengths[3] = {};
  std::string all;
  for (int done = 0; done < 3;) {
    const int n = zem_db_GetTexts(e, 2, list + done, 3 - done, small, sizeof small, lengths + done);
    ASSERT_GT(n, 0);
    for (int i = 0, at = 0; i < n; at += lengths[done + i] + 1, ++i) all += std::string(small + at) + "|";
    done += n;
  }
  EXPECT_EQ(all, "C:\\dir\\f1.txt|C:\\dir\\sub\\s1.txt|C:\\README|");
}

TEST_F(ApiTree, TextsRefuseBadArguments) {
  const int list[] = {Id("C:")};
  char buffer[16];
  int lengths[1];
  struct Case {
    int field;
    const int* ids;
    int count;
    char* buffer;
    int capacity;
    int* lengths;
    int expect;
  };
  const Case cases[] = {
      {4, list, 1, buffer, 16, lengths, -1},       {-1, list, 1, buffer, 16, lengths, -1},
      {0, list, -1, buffer, 16, lengths, -1},      {0, nullptr, 1, buffer, 16, lengths, -1},
      {0, list, 1, buffer, 16, nullptr, -1},       {0, list, 1, nullptr, 16, lengths, -1},
      {0, list, 1, buffer, -1, lengths, -1},       {0, nullptr, 0, nullptr, 0, nullptr, 0},
      {3, list, 1, buffer, 16, lengths, 1},
  };
  for (const Case& c : cases) {
    engine().SetLastError(0);
    EXPECT_EQ(zem_db_GetTexts(e, c.field, c.ids, c.count, c.buffer, c.capacity, c.lengths), c.expect)
        << c.field << " " << c.count << " " << c.capacity;
    EXPECT_EQ(zem_GetLastError(e), c.expect < 0 ? 30 : 0) << c.field << " " << c.count;
  }
}

TEST_F(ApiTree, ParentDirectoryTooLongForTheSlotIsEmpty) {
  auto& en = engine();
  ASSERT_EQ(en.lock.WriteLock(), 1);
  // 400 levels of 250-byte names: about 100 KB, more than the path slot holds.
  FileId parent = Id("D:");
  for (int i = 0; i < 400; ++i) parent = dbtest::AddRow(en.database, std::string(249, 'a') + char('A' + i % 26), parent, true);
  const FileId leaf = dbtest::AddRow(en.database, "leaf", parent, false);
  en.lock.WriteUnlock();
  EXPECT_STREQ(zem_db_GetParentDirectory(e, leaf), "");
  char buffer[8] = {'#', '#'};
  int length = -1;
  EXPECT_EQ(zem_db_GetTexts(e, 1, &leaf, 1, buffer, sizeof buffer, &length), 1);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(buffer[0], 0);
  // Its full path comes as zem_db_GetPath builds it, not from the empty folder text.
  const std::string single = zem_db_GetPath(e, leaf);
  std::vector<char> path(200000);
  EXPECT_EQ(zem_db_GetTexts(e, 2, &leaf, 1, path.data(), int(path.size()), &length), 1);
  EXPECT_EQ(std::string(path.data(), size_t(length)), single);
  zem::TakeRecordedMessageBoxes();
}

TEST_F(ApiTree, ChildrenListedWalkedAndCounted) {
  const FileId dir = Id("C:\\dir");
  int buffer[16] = {};
  // Chain order: the child linked last first.
  EXPECT_EQ(zem_db_GetChildrenIds(e, dir, 0, buffer, 1), 1);
  EXPECT_EQ(buffer[0], Id("C:\\dir\\sub"));
  EXPECT_EQ(zem_db_GetChildrenIds(e, dir, 1, buffer, 16), 4);
  EXPECT_EQ(std::vector<int>(buffer, buffer + 4),
            (std::vector<int>{Id("C:\\dir\\sub"), Id("C:\\dir\\sub\\s1.txt"), Id("C:\\dir\\f2.txt"),
                              Id("C:\\dir\\f1.txt")}));
  EXPECT_EQ(zem_db_GetChildrenIds(e, dir, 0, buffer, 0), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
  EXPECT_EQ(zem_db_GetChildrenIds(e, dir, 0, nullptr, 4), 0);
  for (FileId notDir : {Id("C:\\file.txt"), FileId(-1)}) {
    EXPECT_EQ(zem_db_GetChildrenIds(e, notDir, 0, buffer, 4), 0);
    EXPECT_EQ(zem_db_GetChildrenCount(e, notDir, 2), 0);
  }

  const int counts[] = {3, 1, 4, 2, 1};
  for (int mode = 0; mode <= 4; ++mode) EXPECT_EQ(zem_db_GetChildrenCount(e, dir, mode), counts[mode]) << mode;
  EXPECT_EQ(zem_db_GetChildrenCount(e, dir, 5), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);

  struct Walk {
    std::vector<int> seen;
    int stopAnswer = 0;
  } walk;
  auto visitor = [](zem_engine*, int id, void* u1, void*, void*) -> int {
    auto* w = static_cast<Walk*>(u1);
    w->seen.push_back(id);
    return w->stopAnswer;
  };
  walk.stopAnswer = 1;
  EXPECT_EQ(zem_db_TraverseChildrenIds(e, dir, 1, visitor, &walk, nullptr, nullptr), 1);
  EXPECT_EQ(walk.seen.size(), 1u);
  walk = {};
  walk.stopAnswer = 2;
  EXPECT_EQ(zem_db_TraverseChildrenIds(e, dir, 1, visitor, &walk, nullptr, nullptr), 4);
  EXPECT_EQ(walk.seen.size(), 4u);
  EXPECT_EQ(zem_db_TraverseChildrenIds(e, dir, 1, nullptr, &walk, nullptr, nullptr), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
}

TEST_F(ApiTree, WriteFunctionsRefusedInsideAWalk) {
  struct Ctx {
    int rating = -1, code = -1;
  } ctx;
  auto visitor = [](zem_engine* h, int id, void* u1, void*, void*) -> int {
    auto* c = static_cast<Ctx*>(u1);
    c->rating = zem_db_AllRating(h, id, 1);
    c->code = zem_GetLastError(h);
    return 1;
  };
  EXPECT_EQ(zem_db_TraverseChildrenIds(e, Id("C:\\dir"), 0, visitor, &ctx, nullptr, nullptr), 1);
  EXPECT_EQ(ctx.rating, 0);
  EXPECT_EQ(ctx.code, 35);
}

TEST_F(ApiTree, TimesSizesAndFieldsOff) {
  const FileId f = Id("C:\\dir\\f1.txt");
  {
    auto& en = engine();
    ASSERT_EQ(en.lock.WriteLock(), 1);
    en.database.SetTime40(f, rg_Zemlok_ShuJuKu::kKnownModifyTime, 11644473601LL);  // 1970-01-01 00:00:01 UTC
    en.database.SetTime40(Id("C:\\dir\\f2.txt"), rg_Zemlok_ShuJuKu::kKnownModifyTime, 0);
    en.lock.WriteUnlock();
  }
  EXPECT_EQ(zem_db_GetModifyTime(e, f), 1000);
  EXPECT_EQ(zem_db_GetModifyTime(e, Id("C:\\dir\\f2.txt")), 0);
  EXPECT_EQ(zem_db_GetFileSize(e, f), 10);
  EXPECT_EQ(zem_db_GetFileSize(e, -1), -1);
  EXPECT_EQ(zem_db_IsDir(e, Id("C:\\dir")), 1);
  EXPECT_EQ(zem_db_GetFileType(e, Id("C:\\dir")), 255);
  EXPECT_EQ(zem_db_GetParentDirectoryId(e, f), Id("C:\\dir"));
  EXPECT_EQ(zem_db_GetParentDirectoryId(e, Id("C:")), -1);

  Build(false);
  const FileId g = Id("C:\\dir\\f1.txt");
  EXPECT_EQ(zem_db_GetModifyTime(e, g), 0);
  EXPECT_EQ(zem_db_GetFileSize(e, g), 0);
  EXPECT_EQ(zem_db_GetRating(e, g), 0);
  EXPECT_EQ(zem_db_AllRating(e, g, 5), 0);
  EXPECT_EQ(zem_db_GetFileAttributes(e, g), 0u);
  EXPECT_STREQ(zem_db_GetEnabledFields(e), "[\"文件名索引\",\"父索引\",\"文件类型\",\"文件编号\"]");
  EXPECT_EQ(zem_db_IsFieldEnabled(e, "文件评分"), 0);
  EXPECT_EQ(zem_db_SetAlias(e, g, "x"), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
}

TEST_F(ApiTree, EnabledFields) {
  EXPECT_STREQ(zem_db_GetEnabledFields(e),
               "[\"文件名索引\",\"父索引\",\"文件类型\",\"文件编号\",\"文件大小\",\"修改时间\",\"文件评分\",\"别名\","
               "\"文件属性\",\"创建时间\",\"访问时间\"]");
  struct Case {
    const char* name;
    int expect;
  };
  for (const Case& c : {Case{"文件评分", 1}, Case{"别名", 1}, Case{"父索引", 1}, Case{"Score", 0},
                        Case{"文件评分 ", 0}, Case{"", 0}})
    EXPECT_EQ(zem_db_IsFieldEnabled(e, c.name), c.expect) << c.name;
  EXPECT_EQ(zem_db_IsFieldEnabled(e, nullptr), 0);
}

// A result that records the order and id updates of a score change.
class RecordingResult : public rg_Zemlok_WenJianSouSuo::testing::LoggingResult {
 public:
  int OrderInsertId(zem::FileId id) override { return Log("order+", id); }
  int OrderRemoveId(zem::FileId id) override { return Log("order-", id); }
  int RemoveChangedId(zem::FileId id) override { return Log("ids-", id); }
  int InsertChangedId(zem::FileId id) override { return Log("ids+", id); }
  std::vector<std::string> log;

 private:
  int Log(const char* what, zem::FileId id) {
    log.push_back(std::string(what) + std::to_string(id));
    return 1;
  }
};

TEST_F(ApiTree, ScoresPinAndKeepResultsInStep) {
  const FileId f = Id("C:\\file.txt");
  RecordingResult byScore, byName;
  auto& en = engine();
  {
    ASSERT_EQ(en.lock.ReadLock(), 1);
    byScore.BindEngine(&en);
    byScore.SetSortField(0, false);
    byName.BindEngine(&en);
    byName.SetSortField(1, true);
    en.lock.ReadUnlock();
  }
  for (RecordingResult* r : {&byScore, &byName}) {
    r->effective.store(1);
    std::lock_guard<std::recursive_mutex> g(en.registryMutex);
    en.results.push_back(r);
  }
  {
    ASSERT_EQ(en.lock.WriteLock(), 1);
    en.database.SetRatingRaw(f, uint16_t(int16_t(-100)));
    en.lock.WriteUnlock();
  }
  EXPECT_EQ(zem_db_GetRating(e, f), -100);
  {
    ASSERT_EQ(en.lock.WriteLock(), 1);
    en.database.SetRatingRaw(f, 32765);
    en.lock.WriteUnlock();
  }
  EXPECT_EQ(zem_db_AllRating(e, f, 5), 32767);
  EXPECT_EQ(zem_db_AllRating(e, f, -10), 32767) << "pinned";
  const std::string id = std::to_string(f);
  EXPECT_EQ(byScore.log, (std::vector<std::string>{"order-" + id, "ids-" + id, "order+" + id, "ids+" + id,
                                                    "order-" + id, "ids-" + id, "order+" + id, "ids+" + id}));
  EXPECT_TRUE(byName.log.empty());
  EXPECT_EQ(zem_db_AllRating(e, -1, 1), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
  {
    std::lock_guard<std::recursive_mutex> g(en.registryMutex);
    en.results.clear();
  }
}

TEST_F(ApiTree, AliasesShareOneNameEntry) {
  const FileId a = Id("C:\\dir\\f1.txt"), b = Id("C:\\dir\\f2.txt");
  EXPECT_EQ(zem_db_SetAlias(e, a, nullptr), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
  EXPECT_EQ(zem_db_SetAlias(e, a, "报告"), 1);
  EXPECT_EQ(zem_db_SetAlias(e, b, "报告"), 1);
  auto& db = engine().database;
  EXPECT_EQ(db.GetAliasNameIndex(a), db.GetAliasNameIndex(b));
  EXPECT_EQ(zem_db_SetAlias(e, a, nullptr), 1);
  EXPECT_STREQ(zem_db_GetAlias(e, a), "");
  EXPECT_STREQ(zem_db_GetAlias(e, b), "报告");
  const std::string longest(32767, 'a'), tooLong(32768, 'a');
  EXPECT_EQ(zem_db_SetAlias(e, a, longest.c_str()), 1);
  EXPECT_EQ(zem_db_SetAlias(e, a, tooLong.c_str()), 0);
  EXPECT_EQ(std::strlen(zem_db_GetAlias(e, a)), 32767u) << "a refused change keeps the old alias";
}

TEST_F(ApiTree, DepthsRootsAndBrokenChains) {
  const FileId root = Id("C:"), s1 = Id("C:\\dir\\sub\\s1.txt"), dir = Id("C:\\dir");
  struct Case {
    FileId dir, id;
    int depth;
  };
  for (const Case& c : {Case{root, Id("C:\\file.txt"), 0}, Case{dir, dir, -1}, Case{-1, root, 0},
                        Case{-1, Id("C:\\file.txt"), 1}, Case{root, s1, 2}, Case{root, 9999, -1}})
    EXPECT_EQ(zem_db_GetPathDepth(e, c.dir, c.id), c.depth) << c.dir << " " << c.id;
  EXPECT_EQ(zem_db_GetDriveRootId(e, root), root);
  EXPECT_EQ(zem_db_GetDriveRootId(e, s1), root);
  EXPECT_EQ(zem_db_GetRootDirectoryId(e, s1), root);
  EXPECT_EQ(zem_db_GetRootDirectoryId(e, -1), -1);
  EXPECT_EQ(zem_db_GetDriveLetter(e, s1), 'C');
  EXPECT_EQ(zem_db_GetDriveLetter(e, Id("D:\\d.txt")), 'D');
  EXPECT_EQ(zem_db_IsFileIdBroken(e, s1), 0);
  {
    auto& en = engine();
    ASSERT_EQ(en.lock.WriteLock(), 1);
    en.database.FreeRow(Id("C:\\dir\\sub"));
    en.lock.WriteUnlock();
  }
  EXPECT_EQ(zem_db_GetDriveRootId(e, s1), -1);
  EXPECT_EQ(zem_db_IsFileIdBroken(e, s1), 1);
  EXPECT_EQ(zem_db_GetRootDirectoryId(e, s1), -1);
  EXPECT_EQ(zem_db_GetDriveLetter(e, s1), 0);
  EXPECT_EQ(zem_db_IsFileIdBroken(e, -1), 0);
  zem::TakeRecordedMessageBoxes();
}

TEST_F(ApiTree, CountsAfterDeletions) {
  auto& en = engine();
  ASSERT_EQ(en.lock.WriteLock(), 1);
  en.database.FreeRow(Id("C:\\README"));
  en.database.FreeRow(Id("C:\\x."));
  en.lock.WriteUnlock();
  const int live = int(ids.size()) - 2;
  EXPECT_EQ(zem_db_GetFileCount(e), live);
  EXPECT_EQ(zem_db_GetFileCountEX(e), int(ids.size()));
  std::vector<int> all(size_t(live), -5);
  EXPECT_EQ(zem_db_CopyAllFileId(e, all.data(), live), live);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_EQ(std::count(all.begin(), all.end(), Id("C:\\README")), 0);
  EXPECT_EQ(zem_db_IsFileIdValid(e, Id("C:\\x.")), 0);
  EXPECT_EQ(zem_db_CopyAllFileId(e, all.data(), 0), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
}

TEST_F(ApiTree, TypeNamesFromTheFilterTable) {
  EXPECT_STREQ(zem_db_GetFileTypeStr(e, Id("C:\\dir")), "文件夹");
  EXPECT_STRNE(zem_db_GetFileTypeStr(e, -1), "文件夹");
}

TEST_F(ApiTree, DrivesJson) {
  for (int bad : {1, 7, -1}) {
    EXPECT_STREQ(zem_db_GetDrivesJson(e, bad), "");
    EXPECT_EQ(zem_GetLastError(e), 30);
  }
  rg_Zemlok_ShuJuKu::AddDriveEntry(engine().database, L"C:");
  rg_Zemlok_ShuJuKu::SetDriveUsnJournalId(engine().database, L"C:", 77);
  rg_Zemlok_ShuJuKu::SetDriveUsnNumber(engine().database, L"C:", 88);
  const std::string fixed = zem_db_GetDrivesJson(e, 3);
  EXPECT_EQ(fixed.find("\"盘符\": \"C:\""), fixed.rfind("\"盘符\": \"C:\"")) << "listed once: " << fixed;
  EXPECT_NE(fixed.find("\"USN会话\": 77"), std::string::npos) << fixed;
  EXPECT_NE(fixed.find("\"USN编号\": 88"), std::string::npos) << fixed;
  EXPECT_NE(fixed.find("\r\n    "), std::string::npos) << "pretty, four blanks, CRLF";
  EXPECT_LT(fixed.find("\"C:\""), fixed.find("\"盘类型\": 3")) << "indexed drives first";
}

TEST_F(ApiTree, HeldLocksAndBusyScans) {
  // A held read level: writers are refused at once instead of waiting for themselves.
  ASSERT_EQ(zem_Lock(e, 1), 1);
  EXPECT_EQ(zem_db_SetParentSizeSync(e, 1), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
  EXPECT_EQ(zem_db_AllRating(e, Id("C:\\file.txt"), 1), 0);
  EXPECT_EQ(zem_GetLastError(e), 35);
  EXPECT_STREQ(zem_db_GetName(e, Id("C:\\file.txt")), "file.txt");
  EXPECT_EQ(zem_Unlock(e, 1), 1);

  // A scan starting while this thread holds the write level does not refuse it.
  ASSERT_EQ(zem_Lock(e, 0), 1);
  engine().scanDriveLetter.store(L'C');
  EXPECT_EQ(zem_db_GetFileCount(e), int(ids.size()));
  EXPECT_EQ(zem_db_AllRating(e, Id("C:\\file.txt"), 1), 1);
  int otherCount = -1, otherCode = -1;
  std::thread([&] {
    otherCount = zem_db_GetFileCount(e);
    otherCode = zem_GetLastError(e);
  }).join();
  EXPECT_EQ(otherCount, 0);
  EXPECT_EQ(otherCode, 60);
  engine().scanDriveLetter.store(0);
  EXPECT_EQ(zem_Unlock(e, 0), 1);
}

TEST_F(ApiTree, InjectedFaultsGiveFailureValues) {
  rg_Zemlok_API::SetInjectedFault("db");
  EXPECT_STREQ(zem_db_GetName(e, Id("C:")), "");
  const int root = Id("C:");
  int length = 0;
  char text[8];
  EXPECT_EQ(zem_db_GetTexts(e, 0, &root, 1, text, sizeof text, &length), -1);
  EXPECT_EQ(zem_db_GetFileSize(e, Id("C:\\file.txt")), -1);
  EXPECT_EQ(zem_db_GetFileIdByPath(e, "C:"), -1);
  EXPECT_STREQ(zem_db_GetEnabledFields(e), "[]");
  EXPECT_EQ(zem_db_Load(e, "x.db", 0), -1);
  rg_Zemlok_API::SetInjectedFault("sync");
  EXPECT_STREQ(zem_sync_GetMonitoredDrives(e), "[]");
  EXPECT_EQ(zem_sync_IsRunning(e), 0);
  rg_Zemlok_API::SetInjectedFault("filter");
  EXPECT_STREQ(zem_filter_GetFilterJSON(e), "");
  rg_Zemlok_API::SetInjectedFault("util");
  EXPECT_STREQ(zem_util_FormatTimestamp(1000), "");
  EXPECT_EQ(zem_util_WildcardMatch("a", "a", 0, nullptr), 0);
  rg_Zemlok_API::SetInjectedFault(nullptr);
  EXPECT_EQ(zem_IsReadLock(e), 0) << "no level left held by a throwing call";
  EXPECT_STREQ(zem_db_GetName(e, Id("C:")), "C:");
}

}  // namespace
