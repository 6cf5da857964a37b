// heavydirs: limits, counting, titles and texts byte for byte, and the
// plug-in in the test host on a real engine over the fixture drive X:
// (bin: 61 files in X:\many\, big.bin and sparse.bin in X:\; linked: one
// file each in X:\a\ and X:\b\).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "plugins/sidebarkit/heavydirs/heavydirs.h"
#include "plugins/sidebarkit/sidebarkit.h"
#include "plugins/sidebarkit/testing/host_run.h"

namespace {

std::string Item(int i, const std::string& title, const std::string& badge) {
  return "{\"标识\":\"tf:go:" + std::to_string(i) + "\",\"标题\":\"" + title +
         "\",\"图标\":\"📁\",\"图标色\":\"#8ab4f8\",\"徽标\":\"" + badge + "\"}";
}
std::string Group(const std::string& items, const std::string& title = "结果目录") {
  return "[{\"标识\":\"heavydirs\",\"分组\":\"" + title + "\",\"项\":[" + items + "]}]";
}

// The group of a walk over `total` positions where position i lies in
// folders[i % folders.size()].
std::string GroupOf(const std::vector<std::string>& folders, int64_t total, const std::string& config,
                    std::vector<std::wstring>* paths, int64_t* walked = nullptr) {
  const FolderLimits limits = ReadFolderLimits(config);
  FolderWalk walk;
  walk.total = total;
  walk.cap = limits.cap;
  int64_t calls = 0;
  walk.parentAt = [&](int64_t i) {
    ++calls;
    return i % static_cast<int64_t>(folders.size());
  };
  walk.folderOf = [&](int64_t parent) { return folders[static_cast<size_t>(parent)].c_str(); };
  FolderTally tally;
  EXPECT_TRUE(WalkFolders(walk, &tally));
  if (walked) *walked = calls;
  return FolderGroupJson(tally.Sorted(), limits.shown, std::min(total, limits.cap), total, paths);
}

TEST(Heavydirs, LimitsOutsideTheirRangeOrNotWholeNumbersFallBack) {
  struct Case {
    std::string config;
    int64_t cap;
    int shown;
  } const cases[] = {
      {"", 300000, 20},
      {"{\"统计条数上限\":\"10000\",\"显示条数\":\"5\"}", 10000, 5},
      {"{\"统计条数上限\":\"5000000\",\"显示条数\":\"60\"}", 5000000, 60},
      {"{\"统计条数上限\":\"9999\",\"显示条数\":\"4\"}", 300000, 20},
      {"{\"统计条数上限\":\"6000000\",\"显示条数\":\"61\"}", 300000, 20},
      {"{\"统计条数上限\":\"x\",\"显示条数\":\"12abc\"}", 300000, 20},
      {"{\"统计条数上限\":\"-20000\",\"显示条数\":\"\"}", 300000, 20},
      {"{\"统计条数上限\":\"99999999999999999999999\",\"显示条数\":\"+7\"}", 300000, 7},
  };
  for (const Case& c : cases) {
    const FolderLimits l = ReadFolderLimits(c.config);
    EXPECT_EQ(l.cap, c.cap) << c.config;
    EXPECT_EQ(l.shown, c.shown) << c.config;
  }
}

TEST(Heavydirs, FoldersAreSortedByCountThenPathAndTheWalkStopsAtTheCap) {
  std::vector<std::wstring> paths;
  // 7, 7 and 3 results; the two 7s by path ignoring case.
  std::vector<std::string> folders;
  for (int i = 0; i < 7; ++i) folders.insert(folders.end(), {"C:\\b\\", "C:\\A\\"});
  for (int i = 0; i < 3; ++i) folders.push_back("C:\\c\\");
  EXPECT_EQ(GroupOf(folders, 17, "", &paths), Group(Item(0, "A", "7") + "," + Item(1, "b", "7") + "," + Item(2, "c", "3")));
  EXPECT_EQ(paths, (std::vector<std::wstring>{L"C:\\A\\", L"C:\\b\\", L"C:\\c\\"}));

  // The titles of the walked share; the walk itself stops at the cap.
  struct Case {
    int64_t total;
    std::string config, title, badge;
    int64_t walked;
  } const cases[] = {
      {1000000, "", "结果目录 (前 30w 条)", "30w", 300000},
      {1000000, "{\"统计条数上限\":\"10000\"}", "结果目录 (前 1w 条)", "1w", 10000},
      {250000, "", "结果目录", "25w", 250000},
      {12345, "", "结果目录", "1.2w", 12345},
      {9999, "", "结果目录", "9999", 9999},
  };
  for (const Case& c : cases) {
    int64_t walked = 0;
    EXPECT_EQ(GroupOf({"D:\\data\\"}, c.total, c.config, &paths, &walked), Group(Item(0, "data", c.badge), c.title));
    EXPECT_EQ(walked, c.walked);
  }

  // 25 folders: the first 20 shown, or 显示条数 of them.
  folders.clear();
  for (int i = 0; i < 25; ++i) folders.push_back("E:\\f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\\");
  GroupOf(folders, 25, "", &paths);
  ASSERT_EQ(paths.size(), 20u);
  EXPECT_EQ(paths[19], L"E:\\f19\\");
  GroupOf(folders, 25, "{\"显示条数\":\"6\"}", &paths);
  EXPECT_EQ(paths.size(), 6u);
  // 3000 folders (the table grows past its first size) with two results
  // each; a second id of F:\2999\ adds two more to it.
  folders.clear();
  char name[16];
  for (int i = 0; i < 3000; ++i) {
    snprintf(name, sizeof name, "F:\\%04d\\", i);
    folders.push_back(name);
  }
  folders.push_back("F:\\2999\\");
  const std::string many = GroupOf(folders, 6002, "", &paths);
  ASSERT_EQ(paths.size(), 20u);
  EXPECT_EQ(paths[0], L"F:\\2999\\");
  EXPECT_EQ(paths[1], L"F:\\0000\\");
  EXPECT_EQ(paths[19], L"F:\\0018\\");
  EXPECT_NE(many.find(Item(0, "2999", "4") + "," + Item(1, "0000", "2")), std::string::npos) << many;
  EXPECT_EQ(GroupOf({""}, 5, "", &paths), "[]");
  EXPECT_TRUE(paths.empty());
}

TEST(Heavydirs, TheTallyFoldsAsciiCaseOnlyAndSkipsMissingFolders) {
  FolderTally tally;
  for (const char* f : {"C:\\Data\\", "c:\\DATA\\", "C:\\Ä\\", "C:\\ä\\", "", "C:\\data\\"}) tally.Add(f);
  tally.Add(nullptr);
  const std::vector<FolderCount> sorted = tally.Sorted();
  ASSERT_EQ(sorted.size(), 3u);
  EXPECT_EQ(sorted[0].path, L"C:\\Data\\");  // as first seen
  EXPECT_EQ(sorted[0].count, 3);
  EXPECT_EQ(sorted[1].path, L"C:\\Ä\\");
  EXPECT_EQ(sorted[2].path, L"C:\\ä\\");
  // The first two alone, in the same order.
  const std::vector<FolderCount> two = tally.Sorted(2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].path, sorted[1].path);
  // Two folder ids whose paths differ in case only are one folder.
  std::vector<std::wstring> paths;
  EXPECT_EQ(GroupOf({"C:\\Data\\", "c:\\DATA\\", "C:\\x\\"}, 5, "", &paths),
            Group(Item(0, "Data", "4") + "," + Item(1, "x", "1")));
}

TEST(Heavydirs, ANewerSearchAbandonsTheWalkWithinOneBlock) {
  bool newer = false;
  int64_t calls = 0;
  FolderWalk walk;
  walk.total = 300000;
  walk.parentAt = [&](int64_t i) {
    if (++calls == 3000) newer = true;
    return i % 2;
  };
  walk.folderOf = [&](int64_t parent) { return parent ? "C:\\a\\" : "C:\\b\\"; };
  walk.abandoned = [&] { return newer; };
  FolderTally tally;
  EXPECT_FALSE(WalkFolders(walk, &tally));
  EXPECT_EQ(calls, 3072);
}

TEST(Heavydirs, TitlesAreTheLastNamePrefixedWhileEqual) {
  struct Case {
    std::vector<std::wstring> paths, titles;
  } const cases[] = {
      {{L"C:\\"}, {L"C:"}},
      {{L"C:\\x\\docs\\", L"D:\\y\\docs\\"}, {L"x\\docs", L"docs"}},
      {{L"C:\\docs\\", L"D:\\docs\\"}, {L"docs", L"docs"}},
      {{L"C:\\x\\Docs\\", L"D:\\y\\docs\\", L"E:\\z\\DOCS\\"}, {L"x\\Docs", L"y\\docs", L"DOCS"}},
      {{L"C:\\a\\b/c//", L"\\\\srv\\share\\", L"name"}, {L"c", L"share", L"name"}},
      {{L"D:\\m\\我的下载\\", L"E:\\n\\我的下载\\"}, {L"m\\我的下载", L"我的下载"}},
  };
  for (const Case& c : cases) {
    std::vector<FolderCount> folders;
    for (const std::wstring& p : c.paths) folders.push_back(FolderCount{p, 1});
    EXPECT_EQ(BuildFolderTitles(folders), c.titles) << Utf8(c.paths[0]);
  }
  std::vector<std::wstring> paths;
  EXPECT_EQ(GroupOf({"C:\\a\"q\\"}, 1, "", &paths), Group(Item(0, "a\\\"q", "1")));
}

TEST(Heavydirs, TheMenuOpensTheItemsFolderAndCommandsIndexTheShownFolders) {
  EXPECT_EQ(FolderMenuJson("tf:go:3"), "[{\"标识\":\"tf:open:3\",\"文字\":\"在资源管理器中打开\",\"顺序\":10}]");
  EXPECT_EQ(FolderMenuJson("tf:go:x\"y"), "[{\"标识\":\"tf:open:x\\\"y\",\"文字\":\"在资源管理器中打开\",\"顺序\":10}]");
  for (const char* none : {"tf:open:3", "tf:go", "cp:go:1", ""}) EXPECT_EQ(FolderMenuJson(none), "") << none;
  EXPECT_EQ(FolderMenuJson(nullptr), "");
  struct Case {
    const char* command;
    const char* verb;
    int64_t index;
  } const cases[] = {
      {"tf:go:3", "go", 3},      {"tf:go:19", "go", 19}, {"tf:go:20", "go", -1},
      {"tf:go:99", "go", -1},    {"tf:go:-1", "go", -1}, {"tf:go:", "go", 0},
      {"tf:go:2x", "go", 2},     {"tf:open:4", "open", 4}, {"tf:open:4", "go", -1},
      {"tf:go:99999999999999999999999", "go", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderCommandIndex(c.command, c.verb, 20), c.index) << c.command;
  EXPECT_EQ(FolderCommandIndex("tf:go:0", "go", 0), -1);
}

std::string Script(const std::string& calls, const std::string& extensions = "", bool engine = true) {
  return std::string("{") + (engine ? "\"engine\":{\"drives\":\"[\\\"X:\\\"]\"}," : "") +
         "\"extensions\":{\"sidebar.set\":{}" + extensions + "},\"calls\":[" + calls + "]}";
}
std::string Event(const std::string& query) { return "{\"export\":\"OnEvent\",\"event\":1,\"query\":" + JsonText(query) + "}"; }
std::string Pump(int ms = 2000) { return "{\"export\":\"Pump\",\"ms\":" + std::to_string(ms) + "}"; }
std::string Command(const std::string& id) {
  return "{\"export\":\"OnCommand\",\"command\":" + JsonText(id) + ",\"token\":3}";
}

const std::string kBinGroup =
    Group(Item(0, "many", "61") + "," + Item(1, "X:", "2"));

TEST(Heavydirs, ASearchOnTheEngineIsCountedAndItsFoldersClickedAndOpened) {
  SidebarHostRun host(L"heavydirs");
  const std::wstring shellLog = host.Scratch() + L"\\shell.log";
  SetEnvironmentVariableW(L"ZEM_DEBUG_SHELL_LOG", shellLog.c_str());
  const std::string out = host.Run(Script(
      Event("bin") + "," + Pump() + "," + Command("tf:go:0") + "," + Command("tf:go:1") + "," + Command("tf:go:2") +
          "," + Command("tf:go:-1") + "," + Command("tf:open:1") + "," + Command("tf:open:99") +
          ",{\"export\":\"BuildMenu\",\"place\":\"sidebar\",\"text\":\"tf:go:1\",\"size\":4096}"
          ",{\"export\":\"BuildMenu\",\"place\":\"fileCtx\",\"text\":\"tf:go:1\",\"size\":4096}"
          ",{\"export\":\"BuildMenu\",\"place\":\"sidebar\",\"text\":\"tf:go:1\",\"size\":20}",
      ",\"hosted.folders\":{}"));
  SetEnvironmentVariableW(L"ZEM_DEBUG_SHELL_LOG", nullptr);
  EXPECT_NE(out.find("result 1 count=63"), std::string::npos) << out;
  EXPECT_NE(out.find("slot SubscribeEvents 1"), std::string::npos) << out;
  const std::vector<std::string> pushes = SidebarPushes(out);
  ASSERT_EQ(pushes.size(), 1u) << out;
  EXPECT_EQ(pushes[0], kBinGroup);
  const std::vector<std::string> folders = OutputLines(out, "ext hosted.folders ");
  EXPECT_EQ(folders, (std::vector<std::string>{"3 " + JsonText("[\"X:\\\\many\\\\\"]"), "3 " + JsonText("[\"X:\\\\\"]")}))
      << out;
  const std::vector<std::string> menus = OutputLines(out, "call BuildMenu -> ");
  ASSERT_EQ(menus.size(), 3u);
  const std::string menu = "[{\"标识\":\"tf:open:1\",\"文字\":\"在资源管理器中打开\",\"顺序\":10}]";
  EXPECT_EQ(menus[0], std::to_string(menu.size()) + " " + JsonText(menu));
  EXPECT_EQ(menus[1], "0 \"\"");
  EXPECT_EQ(menus[2], "-7 \"\"");
  HANDLE f = CreateFileW(shellLog.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  char buf[256] = {};
  DWORD got = 0;
  ReadFile(f, buf, sizeof buf - 1, &got, nullptr);
  CloseHandle(f);
  EXPECT_EQ(std::string(buf, got), "open X:\\\n");
  EXPECT_NE(out.find("done"), std::string::npos);
}

// The result's order changes after the count and before the folders' paths
// are read (a column re-sort; no newer search for the plug-in, so the count
// goes on): other files now lie at the positions first seen, and each count
// still goes to its own folder.
TEST(Heavydirs, AReSortDuringTheCountLeavesEachCountWithItsFolder) {
  zem_engine* engine = zem_Create();
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(zem_db_ScanPath(engine, "[\"X:\\\\\"]", 0), 1);
  zem_result* r = zem_result_Create(engine);
  ASSERT_NE(r, nullptr);
  // By name: many's base-file... at 0 and X:\'s big.bin at 1; the other way
  // round X:\'s sparse.bin comes first and many's files after it.
  auto sorted = [&](int ascending) {
    zem_result_SetSortField(r, "文件名", ascending);
    std::thread([&] { zem_result_Query(r, "bin", 0, nullptr, 1); }).join();
  };
  sorted(1);
  ASSERT_EQ(zem_result_GetCount(r), 63);
  ASSERT_STREQ(zem_db_GetParentDirectory(engine, zem_result_GetFileId(r, 0)), "X:\\many\\");
  int asked = 0;
  std::vector<std::wstring> paths;
  const std::string json = CountResultFolders(
      r, nullptr,
      [&] {
        if (++asked == 2) {  // the paths' pass begins
          sorted(0);
          EXPECT_STREQ(zem_db_GetParentDirectory(engine, zem_result_GetFileId(r, 0)), "X:\\");
        }
        return false;
      },
      &paths);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(json, kBinGroup);
  EXPECT_EQ(paths, (std::vector<std::wstring>{L"X:\\many\\", L"X:\\"}));
  zem_result_Destroy(r);
  zem_Destroy(engine);
}

TEST(Heavydirs, EmptyDeadOrClosedResultsRemoveTheGroup) {
  struct Case {
    const char* name;
    std::string calls;
  } const cases[] = {
      {"no results", Event("zzqqnothinglikethis")},
      {"dead handle", "{\"export\":\"OnEvent\",\"event\":1,\"a1\":0,\"a2\":4096}"},
      {"closed", Event("bin") + ",{\"export\":\"CloseResult\",\"result\":1},{\"export\":\"OnEvent\",\"event\":1,"
                                "\"result\":1}"},
  };
  for (const Case& c : cases) {
    SidebarHostRun host(L"heavydirs");
    const std::string out = host.Run(Script(c.calls + "," + Pump()));
    const std::vector<std::string> pushes = SidebarPushes(out);
    ASSERT_FALSE(pushes.empty()) << c.name << out;
    EXPECT_EQ(pushes.back(), "[]") << c.name << out;
  }
  // Another event, or a search event without a result, counts nothing.
  SidebarHostRun host(L"heavydirs");
  const std::string out = host.Run(
      Script("{\"export\":\"OnEvent\",\"event\":2,\"query\":\"bin\"},{\"export\":\"OnEvent\",\"event\":1,\"a2\":0}," +
             Pump(500)));
  EXPECT_TRUE(SidebarPushes(out).empty()) << out;
}

// A search finishing while the count of an earlier one runs (the worker
// held after each count): the earlier count is dropped, only the later one
// is shown. Without the hold, both finish early and the later is shown last.
TEST(Heavydirs, OnlyTheLastOfTwoSearchesIsShown) {
  const std::string linkedGroup = Group(Item(0, "a", "1") + "," + Item(1, "b", "1"));
  for (const bool held : {true, false}) {
    SidebarHostRun host(L"heavydirs");
    if (held) SetEnvironmentVariableW(L"ZEM_DEBUG_HEAVYDIRS_HOLD_MS", L"1000");
    const std::string out = host.Run(Script("{\"export\":\"OnEvent\",\"event\":2,\"query\":\"linked\"}," + Event("bin") +
                                            ",{\"export\":\"OnEvent\",\"event\":1,\"result\":1}," + Pump(held ? 5000 : 4000)));
    SetEnvironmentVariableW(L"ZEM_DEBUG_HEAVYDIRS_HOLD_MS", nullptr);
    const std::vector<std::string> pushes = SidebarPushes(out);
    ASSERT_FALSE(pushes.empty()) << out;
    EXPECT_EQ(pushes.back(), linkedGroup) << out;
    if (held) {
      EXPECT_EQ(pushes.size(), 1u) << out;
    }
  }
}

TEST(Heavydirs, WithoutHostedFoldersAClickWarnsAndTheConfigurationIsReadAtEveryCount) {
  SidebarHostRun host(L"heavydirs");
  // d: the 120 nested folders d1..d120 of X:\deep, each in a folder of its own.
  const std::string five = "{\"text\":" + JsonText("{\"显示条数\":\"5\"}") + "}";
  const std::string out = host.Run(Script(
      Event("d") + "," + Pump() + "," + Event("d") + "," + Pump() + "," + Command("tf:go:0"),
      // The first count's length and text calls.
      ",\"config.get\":{\"answers\":[" + five + "," + five + "]}"));
  EXPECT_EQ(Notices(out), std::vector<std::string>{"当前版本不支持从侧栏限定搜索范围|2"}) << out;
  const std::vector<std::string> pushes = SidebarPushes(out);
  ASSERT_EQ(pushes.size(), 2u) << out;
  auto items = [](const std::string& group) {
    size_t n = 0;
    for (size_t at = group.find("tf:go:"); at != std::string::npos; at = group.find("tf:go:", at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(items(pushes[0]), 5u) << pushes[0];
  EXPECT_EQ(items(pushes[1]), 20u) << pushes[1];
}

TEST(Heavydirs, InitRefusesSmallTablesAndShutdownEndsWhereverTheWorkerIs) {
  SidebarHostRun small(L"heavydirs");
  EXPECT_EQ(small.Run("{\"size\":264,\"extensions\":{\"sidebar.set\":{}}}").find("loaded\n"), std::string::npos);
  SidebarHostRun bare(L"heavydirs");
  EXPECT_EQ(bare.Run("{\"extensions\":{}}").find("loaded\n"), std::string::npos);
  // Right after Init; during a count (nothing published after the stop).
  for (const std::string& calls : {std::string(), Event("bin") + ",{\"export\":\"Shutdown\"}," + Pump(500)}) {
    SidebarHostRun host(L"heavydirs");
    const std::string out = host.Run(Script(calls, "", !calls.empty()));
    EXPECT_NE(out.find("loaded\n"), std::string::npos) << out;
    EXPECT_TRUE(SidebarPushes(out).empty()) << out;
    EXPECT_NE(out.find("done"), std::string::npos) << out;
  }
}

// A worker held past the 8000 ms wait: Shutdown returns, the worker ends on
// its own later with its lock and events alive, and the host's final
// Shutdown waits for it before anything is freed.
TEST(Heavydirs, AWorkerHeldPastTheShutdownWaitFindsItsStateAlive) {
  SidebarHostRun host(L"heavydirs");
  SetEnvironmentVariableW(L"ZEM_DEBUG_HEAVYDIRS_HOLD_MS", L"9500");
  const DWORD start = GetTickCount();
  const std::string out = host.Run(Script(Event("bin") + "," + Pump(200) + ",{\"export\":\"Shutdown\"}," + Pump(3000)));
  SetEnvironmentVariableW(L"ZEM_DEBUG_HEAVYDIRS_HOLD_MS", nullptr);
  EXPECT_GE(GetTickCount() - start, 9000u);
  EXPECT_NE(out.find("call Shutdown"), std::string::npos) << out;
  EXPECT_TRUE(SidebarPushes(out).empty()) << out;
  EXPECT_NE(out.find("done"), std::string::npos) << out;
}

}  // namespace
