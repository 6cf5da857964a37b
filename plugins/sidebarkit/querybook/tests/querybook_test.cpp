// querybook in the test host: its file, group, menu and commands, and its
// text rules on their own.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "plugins/sidebarkit/querybook/querybook.h"
#include "plugins/sidebarkit/sidebarkit.h"
#include "plugins/sidebarkit/testing/host_run.h"

namespace {

const char kEmptyGroup[] =
    "[{\"标识\":\"saved\",\"分组\":\"保存的搜索\",\"项\":[{\"标识\":\"ss:save\",\"标题\":\"保存当前搜索…\",\"图标\":\"＋\","
    "\"图标色\":\"#66bb6a\"}]}]";

std::string Chain(const std::string& text) {
  return "\"hosted.chain\":{\"text\":" + JsonText("{\"文本\":" + JsonText(text) + "}") + "}";
}
std::string Script(const std::string& calls, const std::string& chain, const std::string& extra = "") {
  return "{\"extensions\":{\"sidebar.set\":{}," + chain + extra + "},\"calls\":[" + calls + "]}";
}
std::string Command(const std::string& c) { return "{\"export\":\"OnCommand\",\"command\":\"" + c + "\",\"token\":5}"; }
std::string Entry(const std::string& id, const std::string& name, const std::string& query) {
  return "{\"ID\":" + id + ",\"名字\":" + JsonText(name) + ",\"查询\":" + JsonText(query) + "}";
}
std::string LastPush(const std::string& out) {
  std::vector<std::string> p = SidebarPushes(out);
  return p.empty() ? std::string() : p.back();
}

TEST(Querybook, AFirstStartShowsOnlyTheSaveItemAndTheFirstSaveGetsIdOne) {
  SidebarHostRun host(L"querybook");
  const std::string out = host.Run(Script(Command("ss:save"), Chain("  report *.pdf  ")));
  const std::vector<std::string> pushes = SidebarPushes(out);
  ASSERT_EQ(pushes.size(), 2u) << out;
  EXPECT_EQ(pushes[0], kEmptyGroup);
  EXPECT_EQ(pushes[1],
            "[{\"标识\":\"saved\",\"分组\":\"保存的搜索\",\"项\":[{\"标识\":\"ss:go:1\",\"标题\":\"report *.pdf\",\"图标\":\"🔖\","
            "\"图标色\":\"#5aa2ff\"},{\"标识\":\"ss:save\",\"标题\":\"保存当前搜索…\",\"图标\":\"＋\",\"图标色\":\"#66bb6a\"}]}]");
  EXPECT_EQ(DataWrites(out, "保存的搜索").at(0), "[{\"ID\":1,\"名字\":\"report *.pdf\",\"查询\":\"report *.pdf\"}]");
  EXPECT_EQ(Notices(out).at(0), "已保存「report *.pdf」|1");
  // Write, publish, tell.
  EXPECT_LT(out.find("slot DataWrite"), out.rfind("ext sidebar.set"));
  EXPECT_LT(out.rfind("ext sidebar.set"), out.find("slot ShowToast"));
}

TEST(Querybook, SavingAnEqualSearchMovesItToTheTopEvenInAFullList) {
  std::string file = "[" + Entry("1", "a", "q1") + "," + Entry("2", "b", "q2") + "," + Entry("3", "n", "q3");
  for (int i = 4; i <= 60; ++i) file += "," + Entry(std::to_string(i), "e", "x" + std::to_string(i));
  file += "]";
  struct Case {
    std::string chain, notice;
    bool changed;
  } const cases[] = {{" \tq3\r\n", "「n」已经在保存的搜索里了|0", true},
                     {"new one", "保存的搜索最多 60 条, 先删几条|2", false},
                     {"   ", "搜索框是空的, 没什么可保存|0", false}};
  for (const Case& c : cases) {
    SidebarHostRun host(L"querybook");
    host.PutData(L"保存的搜索", file);
    const std::string out = host.Run(Script(Command("ss:save"), Chain(c.chain)));
    EXPECT_EQ(Notices(out).at(0), c.notice);
    const std::vector<std::string> writes = DataWrites(out, "保存的搜索");
    ASSERT_EQ(writes.size(), c.changed ? 1u : 0u) << out;
    if (c.changed) EXPECT_EQ(writes[0].find("[{\"ID\":3,\"名字\":\"n\",\"查询\":\"q3\"},{\"ID\":1,"), 0u) << writes[0];
  }
}

TEST(Querybook, LoadingRenumbersRepeatsAndHugeIdsAndDropsEmptyQueries) {
  SidebarHostRun host(L"querybook");
  host.PutData(L"保存的搜索", "[" + Entry("5", "a", "q") + "," + Entry("5", "b", "q") + "," + Entry("\"7\"", "c", "q") +
                                   "," + Entry("2.9", "", "derived") + "," + Entry("9", "gone", "") + "," +
                                   Entry("2000000000", "big", "q") + "]");
  const std::string out = host.Run(Script(Command("ss:save"), Chain("fresh")));
  const std::vector<std::string> writes = DataWrites(out, "保存的搜索");
  ASSERT_EQ(writes.size(), 1u) << out;
  EXPECT_EQ(writes[0],
            "[{\"ID\":5,\"名字\":\"a\",\"查询\":\"q\"},{\"ID\":6,\"名字\":\"b\",\"查询\":\"q\"},{\"ID\":7,\"名字\":\"c\","
            "\"查询\":\"q\"},{\"ID\":2,\"名字\":\"derived\",\"查询\":\"derived\"},{\"ID\":8,\"名字\":\"big\",\"查询\":\"q\"},"
            "{\"ID\":9,\"名字\":\"fresh\",\"查询\":\"fresh\"}]");
}

TEST(Querybook, AFileThatIsNotAListIsKeptAsBakAtTheFirstChange) {
  for (const std::string bad : {std::string("{\"x\":1}"), std::string(10000, '['), std::string("\xff\xfe\0x", 4)}) {
    SidebarHostRun host(L"querybook");
    host.PutData(L"保存的搜索", bad);
    const std::string out = host.Run(Script(Command("ss:save"), Chain("q")));
    EXPECT_EQ(SidebarPushes(out).at(0), kEmptyGroup);
    ASSERT_EQ(DataWrites(out, "保存的搜索.bak").size(), 1u) << out;
    EXPECT_EQ(DataWrites(out, "保存的搜索.bak")[0], bad);
    EXPECT_LT(out.find("保存的搜索.bak"), out.find("slot DataWrite \"保存的搜索\""));
  }
}

// A file that is there but cannot be read at the start is never replaced:
// what is saved meanwhile stays in memory (the notice says why it is not
// written) and joins the file's entries once a read succeeds.
TEST(Querybook, AFileThatCannotBeReadAtTheStartIsMergedNotReplaced) {
  const std::string file = "[" + Entry("1", "a", "qa") + "," + Entry("2", "b", "qb") + "," + Entry("3", "c", "qc") + "]";
  const std::string merged = "[" + Entry("1", "a", "qa") + "," + Entry("2", "b", "qb") + "," + Entry("3", "c", "qc") +
                             "," + Entry("4", "qd", "qd") + "," + Entry("5", "qe", "qe") + "]";
  const std::string unsaved = "；" + Utf8(kUnsavedUnreadable) + "|2";
  // Two searches in turn (length, then text, each).
  auto chain = [](const std::string& a, const std::string& b) {
    std::string answers;
    for (const std::string& t : {a, a, b, b})
      answers += (answers.empty() ? "" : ",") + std::string("{\"text\":") + JsonText("{\"文本\":" + JsonText(t) + "}") + "}";
    return "\"hosted.chain\":{\"answers\":[" + answers + "]}";
  };
  {
    // Held open by another program during the start and the first save.
    SidebarHostRun host(L"querybook");
    host.PutData(L"保存的搜索", file);
    HeldFile held(host.DataPath(L"保存的搜索"));
    ASSERT_TRUE(held.held());
    const std::string out = host.RunSteps(
        "{\"loop\":true,\"extensions\":{\"sidebar.set\":{}," + chain("qd", "qe") + "},\"calls\":[]}",
        {{nullptr, Command("ss:save")}, {[&] { held.Release(); }, Command("ss:save")}});
    EXPECT_NE(out.find("slot DataRead -> -6"), std::string::npos) << out;
    EXPECT_EQ(Notices(out), (std::vector<std::string>{"已保存「qd」" + unsaved, "已保存「qe」|1"})) << out;
    EXPECT_EQ(DataWrites(out, "保存的搜索"), std::vector<std::string>{merged}) << out;
    std::string now;
    ASSERT_TRUE(host.ReadData(L"保存的搜索", &now));
    EXPECT_EQ(now, merged);
    EXPECT_NE(LastPush(out).find("\"ss:go:5\",\"标题\":\"qe\""), std::string::npos) << LastPush(out);
  }
  {
    // The size read, then the read of the bytes fails; the next save reads it.
    SidebarHostRun host(L"querybook");
    const std::string text = "{\"text\":" + JsonText(file) + "}";
    const std::string out = host.Run("{\"slots\":{\"DataRead\":{\"answers\":[" + text + ",{\"result\":-6}," + text + "," +
                                     text + "]}},\"extensions\":{\"sidebar.set\":{}," + chain("qd", "qe") +
                                     "},\"calls\":[" + Command("ss:save") + "]}");
    EXPECT_EQ(SidebarPushes(out).at(0), kEmptyGroup);
    EXPECT_EQ(DataWrites(out, "保存的搜索"),
              std::vector<std::string>{"[" + Entry("1", "a", "qa") + "," + Entry("2", "b", "qb") + "," +
                                       Entry("3", "c", "qc") + "," + Entry("4", "qd", "qd") + "]"})
        << out;
  }
}

// The bytes of a file that is not a list go to .bak first; when that write
// fails, the file is not replaced either.
TEST(Querybook, WhenTheBakCannotBeWrittenTheUnreadFileStays) {
  SidebarHostRun host(L"querybook");
  host.PutData(L"保存的搜索", "{\"x\":1}");
  // A folder by the .bak's name: the write of the .bak fails.
  ASSERT_TRUE(CreateDirectoryW(host.DataPath(L"保存的搜索.bak").c_str(), nullptr));
  const std::string out = host.Run(Script(Command("ss:save"), Chain("q")));
  // Shutdown tries once more; the .bak still fails, and the loss is told.
  EXPECT_EQ(Notices(out), (std::vector<std::string>{"已保存「q」；" + Utf8(kUnsavedNoBackup) + "|2",
                           "「保存的搜索」的改动没保存: 插件关闭前还是没能写进文件, 这些改动丢了|2"})) << out;
  std::string now;
  ASSERT_TRUE(host.ReadData(L"保存的搜索", &now));
  EXPECT_EQ(now, "{\"x\":1}");
}

// hosted.chain answering these search texts in turn (length, then text, each).
std::string ChainAnswers(const std::vector<std::string>& texts) {
  std::string answers;
  for (const std::string& t : texts)
    for (int twice = 0; twice < 2; ++twice)
      answers += (answers.empty() ? "" : ",") + std::string("{\"text\":") + JsonText("{\"文本\":" + JsonText(t) + "}") + "}";
  return "\"hosted.chain\":{\"answers\":[" + answers + "]}";
}

// A reader holding the file without delete sharing: the host cannot put the
// new file in its place. The notice says so, naming the list; the search
// stays in memory and goes into the file with the next save that works.
TEST(Querybook, AWriteThatFailsIsToldAsAFailureAndTheSearchIsWrittenAtTheNextSave) {
  const std::string file = "[" + Entry("1", "a", "qa") + "]";
  SidebarHostRun host(L"querybook");
  host.PutData(L"保存的搜索", file);
  HeldFile held(host.DataPath(L"保存的搜索"), HeldFile::kReading);
  ASSERT_TRUE(held.held());
  std::string during;
  const std::string out = host.RunSteps(
      "{\"loop\":true,\"extensions\":{\"sidebar.set\":{}," + ChainAnswers({"qd", "qe"}) + "},\"calls\":[]}",
      {{nullptr, Command("ss:save")}, {[&] {
                                          host.ReadData(L"保存的搜索", &during);
                                          held.Release();
                                        },
                                        Command("ss:save")}});
  EXPECT_NE(out.find("slot DataWrite -> -6"), std::string::npos) << out;
  EXPECT_EQ(Notices(out), (std::vector<std::string>{"「保存的搜索」没保存: 数据文件写不进去 (可能被别的程序占着, 或没有写入权限), "
                                                    "改动先留着, 下次保存时一起写进文件|2",
                                                    "已保存「qe」|1"}))
      << out;
  EXPECT_EQ(during, file);
  std::string now;
  ASSERT_TRUE(host.ReadData(L"保存的搜索", &now));
  EXPECT_EQ(now, "[" + Entry("1", "a", "qa") + "," + Entry("2", "qd", "qd") + "," + Entry("3", "qe", "qe") + "]");
}

// A search a failed write kept: the next command that saves nothing itself
// or Shutdown writes it; a file still held at Shutdown is told, in the log
// and a notice, as not saved.
TEST(Querybook, ASearchAFailedWriteKeptIsWrittenByTheNextCommandOrAtShutdown) {
  const std::string file = "[" + Entry("1", "a", "qa") + "]";
  const std::string saved = "[" + Entry("1", "a", "qa") + "," + Entry("2", "qd", "qd") + "]";
  for (const KeptChangeCase& c : kKeptChangeCases) {
    const KeptChangeRun run =
        RunKeptChange(L"querybook", L"保存的搜索", file, Script("", ChainAnswers({"qd"})),
                      [](SidebarHostRun&) { return Command("ss:save"); }, c, Command("ss:go:1"));
    EXPECT_EQ(KeptChangeMismatch(run, c, L"保存的搜索", file, saved), "") << c.name << "\n" << run.out;
    EXPECT_NE(LastPush(run.out).find("ss:go:2"), std::string::npos) << c.name;
  }
}

// A full file held at the start: the empty list standing in takes the
// search, the merge after the release has no room for it. It is refused with
// the limit notice and the file keeps its 60.
std::string FullSearchFile() {
  std::string file = "[";
  for (int i = 1; i <= 60; ++i) file += (i > 1 ? "," : "") + Entry(std::to_string(i), "e", "x" + std::to_string(i));
  return file + "]";
}
// The host over FullSearchFile held (unreadable) from the start, the current
// search "new one"; `steps` are given the hold to release. The file after
// the run goes to `now`.
std::string RunOverAHeldFullFile(const std::function<std::vector<SidebarHostStep>(HeldFile*)>& steps,
                                 std::string* now) {
  SidebarHostRun host(L"querybook");
  host.PutData(L"保存的搜索", FullSearchFile());
  HeldFile held(host.DataPath(L"保存的搜索"));
  if (!held.held()) return "the file could not be held";
  std::string script = Script("", Chain("new one"));
  script.insert(1, "\"loop\":true,");
  const std::string out = host.RunSteps(script, steps(&held));
  if (!host.ReadData(L"保存的搜索", now)) now->clear();
  return out;
}

TEST(Querybook, ASearchSavedWhileAFullFileWasHeldIsRefusedWithTheLimitNotice) {
  std::string now;
  const std::string out = RunOverAHeldFullFile(
      [](HeldFile* held) { return std::vector<SidebarHostStep>{{[held] { held->Release(); }, Command("ss:save")}}; },
      &now);
  EXPECT_NE(out.find("slot DataRead -> -6"), std::string::npos) << out;
  EXPECT_EQ(Notices(out), std::vector<std::string>{"保存的搜索最多 60 条, 先删几条|2"}) << out;
  EXPECT_EQ(now, FullSearchFile());
  EXPECT_EQ(LastPush(out).find("new one"), std::string::npos) << LastPush(out);
}

// The same refusal when the merge comes later: the search saved while the
// full file could not be read is merged by the next command that saves
// nothing itself, or by Shutdown's last try; the limit notice still says it
// was left out (at Shutdown, the log too).
TEST(Querybook, ASearchKeptWhileAFullFileWasHeldIsRefusedWithTheLimitNoticeWhenALaterTryMerges) {
  const std::string limit = "保存的搜索最多 60 条, 先删几条";
  for (const bool command : {true, false}) {
    std::string now;
    const std::string out = RunOverAHeldFullFile(
        [command](HeldFile* held) {
          return std::vector<SidebarHostStep>{
              {nullptr, Command("ss:save")},
              {[held] { held->Release(); }, command ? Command("ss:go:1") : "{\"export\":\"Pump\",\"ms\":1}"}};
        },
        &now);
    const std::vector<std::string> told = Notices(out);
    EXPECT_EQ(told.size(), 2u) << (command ? "command" : "Shutdown") << "\n" << out;
    if (told.size() != 2u) continue;
    EXPECT_EQ(told[0], "已保存「new one」；" + Utf8(kUnsavedUnreadable) + "|2") << command;
    EXPECT_EQ(told[1], limit + "|2") << command;
    EXPECT_EQ(out.find("slot Log 2 \"" + limit + "\"") != std::string::npos, !command) << out;
    EXPECT_EQ(now, FullSearchFile()) << command;
  }
}

TEST(Querybook, NamesWithQuotesBackslashesAndLineBreaksAreEscapedAndReadBackEqual) {
  SidebarHostRun host(L"querybook");
  const std::string name = "a\"b\\c\nd\te";
  host.PutData(L"保存的搜索", "[" + Entry("1", name, "q") + "]");
  const std::string out = host.Run(Script(Command("ss:over:1"), Chain("r")));
  EXPECT_EQ(DataWrites(out, "保存的搜索").at(0), "[{\"ID\":1,\"名字\":\"a\\\"b\\\\c\\nd\\te\",\"查询\":\"r\"}]");
  EXPECT_EQ(Notices(out).at(0), "已用当前搜索更新「" + name + "」|1");
  // The host read the name back whole.
  EXPECT_NE(out.find("item \"ss:go:1\" \"a\\\"b\\\\c\\nd\\te\" "), std::string::npos) << out;
}

TEST(Querybook, CommandsApplyMoveDeleteAndRenameByTheEntrysId) {
  const std::string file = "[" + Entry("4", "a", "qa") + "," + Entry("8", "b", "qb") + "]";
  struct Case {
    std::string calls, extra, notice, write;
  } const cases[] = {
      {Command("ss:go:8"), "", "", ""},
      {Command("ss:up:8"), "", "「b」已上移|0", "[{\"ID\":8,"},
      {Command("ss:up:4") + "," + Command("ss:down:8"), "", "", ""},
      {Command("ss:del:4"), "", "已删除「a」|0", "[{\"ID\":8,"},
      {Command("ss:ren:4"), "", "名字已按查询重算: 「qa」|0", "[{\"ID\":4,\"名字\":\"qa\""},
      {Command("ss:ren:4"), ",\"ui.input\":{\"text\":\"  \",\"result\":1}", "名字不能为空|2", ""},
      {Command("ss:ren:4"), ",\"ui.input\":{\"text\":\" new \",\"result\":1}", "已改名为「new」|1",
       "[{\"ID\":4,\"名字\":\"new\""},
      {Command("ss:ren:4"), ",\"ui.input\":{\"text\":\"x\",\"result\":0}", "", ""},
      // Deleted while its dialog is open: it stays deleted; the other is found by its id.
      {Command("ss:ren:4"), ",\"ui.input\":{\"text\":\"x\",\"result\":1,\"during\":[" + Command("ss:del:4") + "]}",
       "这条在改名期间被删掉了|2", "[{\"ID\":8,\"名字\":\"b\""},
      {Command("ss:ren:8"), ",\"ui.input\":{\"text\":\"x\",\"result\":1,\"during\":[" + Command("ss:del:4") + "]}",
       "已改名为「x」|1", "[{\"ID\":8,\"名字\":\"x\""},
      {Command("ss:go:4x") + "," + Command("ss:go:") + "," + Command("ss:del:99"), "", "", ""},
  };
  for (const Case& c : cases) {
    SidebarHostRun host(L"querybook");
    host.PutData(L"保存的搜索", file);
    const std::string out = host.Run(Script(c.calls, Chain("cur"), c.extra));
    const std::vector<std::string> notices = Notices(out);
    EXPECT_EQ(notices.empty() ? "" : notices.back(), c.notice) << c.calls << c.extra;
    const std::vector<std::string> writes = DataWrites(out, "保存的搜索");
    EXPECT_EQ(writes.empty() ? "" : writes.back().substr(0, c.write.size()), c.write) << c.calls << c.extra;
    if (c.calls == Command("ss:go:8")) {
      EXPECT_EQ(OutputLines(out, "slot SetSearchText ").at(0), "5 \"qb\" null 1");
    }
    if (!c.extra.empty())
      EXPECT_NE(out.find(c.calls == Command("ss:ren:8")
                             ? "ext ui.input 5 \"重命名保存的搜索\" \"qb\" \"b\" \"给这条搜索起个名字\" 2048"
                             : "ext ui.input 5 \"重命名保存的搜索\" \"qa\" \"a\" \"给这条搜索起个名字\" 2048"),
                std::string::npos)
          << out;
  }
}

TEST(Querybook, TheEntryMenuLeavesOutMovesPastEitherEnd) {
  SidebarHostRun host(L"querybook");
  host.PutData(L"保存的搜索", "[" + Entry("1", "a", "qa") + "," + Entry("2", "b", "qb") + "]");
  auto menu = [](const std::string& text, const std::string& size) {
    return "{\"export\":\"BuildMenu\",\"place\":\"sidebar\",\"text\":\"" + text + "\",\"size\":" + size + "}";
  };
  const std::string first =
      "[{\"标识\":\"ss:go:1\",\"文字\":\"应用这条搜索\",\"顺序\":10},{\"标识\":\"ss:over:1\",\"文字\":\"用当前搜索覆盖\","
      "\"顺序\":20},{\"标识\":\"ss:ren:1\",\"文字\":\"重命名…\",\"顺序\":30},{\"标识\":\"ss:down:1\",\"文字\":\"下移\",\"顺序\":"
      "50},{\"标识\":\"ss:del:1\",\"文字\":\"删除\",\"顺序\":60}]";
  const std::string out = host.Run(Script(menu("ss:go:1", "4096") + "," + menu("ss:go:2", "4096") + "," +
                                              menu("ss:go:1", std::to_string(first.size())) + "," +
                                              menu("ss:save", "4096"),
                                          Chain("")));
  const std::vector<std::string> menus = OutputLines(out, "call BuildMenu -> ");
  ASSERT_EQ(menus.size(), 4u) << out;
  EXPECT_EQ(menus[0], std::to_string(first.size()) + " " + JsonText(first));
  EXPECT_NE(menus[1].find("ss:up:2"), std::string::npos);
  EXPECT_EQ(menus[1].find("ss:down:2"), std::string::npos);
  EXPECT_EQ(menus[2], "-7 \"\"");
  EXPECT_EQ(menus[3], "0 \"\"");
}

TEST(Querybook, DeriveSearchName) {
  struct Case {
    std::wstring query, name;
  } const cases[] = {{std::wstring(24, L'x'), std::wstring(24, L'x') + L"…"},
                     {std::wstring(23, L'x'), std::wstring(23, L'x')},
                     {L"a\tb", L"a b"},
                     {L" \r\n\t", L"未命名"},
                     {std::wstring(23, L'x') + L"\U0001F516z", std::wstring(23, L'x') + L"…"},
                     {L"\u3000q", L"\u3000q"}};
  for (const Case& c : cases) EXPECT_EQ(DeriveSearchName(c.query), c.name);
  EXPECT_TRUE(SameSearchText(L" a\n", L"a"));
  EXPECT_FALSE(SameSearchText(L"A", L"a"));
}

}  // namespace
