// presetbar in the test host: its store and file, the group with its marks,
// clicks on capsule and text filters, renames, menus and drops.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "plugins/sidebarkit/presetbar/presetbar.h"
#include "plugins/sidebarkit/sidebarkit.h"
#include "plugins/sidebarkit/testing/host_run.h"

namespace {

// The group up to its open item array. Followed directly by "]}]" it is the empty group.
const char kHead[] = "[{\"标识\":\"quick\",\"分组\":\"快捷条件\",\"项\":[";

// Builds a host script in which, by default, the toggle answers -1 and the search chain cannot be
// read. A test's extensions come after the default "hosted.chain", so that its own entry for the
// chain takes effect.
std::string Script(const std::string& calls, const std::string& extensions = "",
                   const std::string& toggle = "{\"result\":-1}") {
  return "{\"extensions\":{\"sidebar.set\":{},\"hosted.toggle\":" + toggle + ",\"hosted.chain\":{\"result\":-5}" +
         extensions + "},\"calls\":[" + calls + "]}";
}
std::string Command(const std::string& c, int token = 0) {
  return "{\"export\":\"OnCommand\",\"command\":\"" + c + "\",\"token\":" + std::to_string(token) + "}";
}
// The drop is JSON carried as a string inside the script, so the text is quoted once for the drop
// and the drop once more for the script. With its empty capsule and file list, it reaches the text
// branch of DropOnQuickFilters.
std::string DropText(const std::string& text) {
  const std::string drop = "{\"文件\":[],\"文本\":" + JsonText(text) + ",\"标签\":{}}";
  return "{\"export\":\"OnDrop\",\"target\":\"sidebar\",\"group\":\"quick\",\"drop\":" + JsonText(drop) + "}";
}
// Starts with a comma, as it is appended to the extensions already in the script.
std::string Chain(const std::string& text) {
  return ",\"hosted.chain\":{\"text\":" + JsonText("{\"文本\":" + JsonText(text) + "}") + "}";
}
// Gives an empty string when nothing was pushed, so a check fails with a message instead of
// reading past an empty vector.
std::string LastPush(const std::string& out) {
  std::vector<std::string> p = SidebarPushes(out);
  return p.empty() ? std::string() : p.back();
}
// An entry with just id and text, which leaves title, icon and colour for the loader to fill.
std::string Entry(int id, const std::string& text) {
  return "{\"ID\":" + std::to_string(id) + ",\"文本\":" + JsonText(text) + "}";
}

TEST(Presetbar, AFirstStartWritesTheNineDefaultsAndShowsThem) {
  SidebarHostRun host(L"presetbar");
  const std::string out = host.Run(Script(""));
  const std::vector<std::string> writes = DataWrites(out, "快捷条件");
  ASSERT_EQ(writes.size(), 1u) << out;
  // A find at 0 pins the start of the file, and the check of entry 9 with the closing brackets
  // pins its end.
  EXPECT_EQ(writes[0].find("{\"条目\":[{\"ID\":1,\"档\":\"修改时间\",\"值\":\"今天\",\"文本\":\"@修改时间:今天\",\"标题\":"
                           "\"今天改过\",\"字段\":\"修改时间\",\"图标\":\"🕐\",\"图标色\":\"#42a5f5\"},{\"ID\":2,"),
            0u)
      << writes[0];
  EXPECT_NE(writes[0].find("{\"ID\":9,\"档\":\"扩展名\",\"值\":\"视频\",\"文本\":\"@扩展名:视频\",\"标题\":\"视频\",\"字段\":"
                           "\"\",\"图标\":\"🎬\",\"图标色\":\"#e5484d\"}]}"),
            std::string::npos);
  const std::string push = LastPush(out);
  EXPECT_EQ(push.find(std::string(kHead) +
                      "{\"标识\":\"qf:go:1\",\"标题\":\"今天改过\",\"图标\":\"🕐\",\"图标色\":\"#42a5f5\"},"),
            0u)
      << push;
  EXPECT_NE(push.find("{\"标识\":\"qf:go:4\",\"标题\":\"大于 100MB\",\"图标\":\"📦\",\"图标色\":\"#e8a33d\"}"),
            std::string::npos);
  EXPECT_NE(out.find("slot SubscribeEvents 1"), std::string::npos);
  // One query per dimension name, not per filter.
  EXPECT_EQ(OutputLines(out, "ext hosted.toggle 0 \"修改时间\" null 4").size(), 1u) << out;
  // Nine filters share four dimensions: three use 修改时间, and 大小, 属性 and 扩展名 have two each.
  EXPECT_EQ(OutputLines(out, "ext hosted.toggle ").size(), 4u);
}

// The first script gives a table of 264 bytes, eight short of the limit, with the toggle present;
// the second has the table but no toggle. Either must end the start before the defaults are
// written.
TEST(Presetbar, ATableSmallerThan272BytesOrAHostWithoutToggleIsRefused) {
  for (const std::string& script :
       {std::string("{\"size\":264,\"extensions\":{\"sidebar.set\":{},\"hosted.toggle\":{}}}"),
        std::string("{\"extensions\":{\"sidebar.set\":{}}}")}) {
    SidebarHostRun host(L"presetbar");
    const std::string out = host.Run(script);
    EXPECT_TRUE(DataWrites(out, "快捷条件").empty()) << out;
    EXPECT_EQ(out.find("loaded\n"), std::string::npos) << out;
  }
}

TEST(Presetbar, FilesOfEitherShapeLoadAndOnlyTheOlderIsRewritten) {
  // The older array puts the nine defaults first, so "foo" gets id 10 and "FOO" is dropped as its
  // repeat. The capsule entry gets its missing title, icon and colour in memory without a write.
  // In the third file the second 7, the 0 and the 2000000000 are replaced by 8, 9 and 10. The last
  // does not parse and shows an empty group.
  struct Case {
    std::string file;
    size_t writes;
    std::vector<std::string> has;
  } const cases[] = {
      {"[{\"文本\":\"foo\"},{\"文本\":\"FOO\"}]", 1,
       {"{\"ID\":10,\"档\":\"\",\"值\":\"\",\"文本\":\"foo\",\"标题\":\"foo\",\"字段\":\"\",\"图标\":\"📌\",\"图标色\":\"#5aa2ff\"}]}",
        "{\"条目\":[{\"ID\":1,\"档\":\"修改时间\""}},
      {"{\"条目\":[{\"档\":\"扩展名\",\"值\":\"pdf\"}]}", 0,
       {"{\"标识\":\"qf:go:1\",\"标题\":\"pdf\",\"图标\":\"📌\",\"图标色\":\"#5aa2ff\"}]}]"}},
      {"{\"条目\":[" + Entry(7, "a") + "," + Entry(7, "b") + "," + Entry(0, "c") + "," + Entry(2000000000, "d") + "]}", 0,
       {"\"qf:go:7\",\"标题\":\"a\"", "\"qf:go:8\",\"标题\":\"b\"", "\"qf:go:9\",\"标题\":\"c\"",
        "\"qf:go:10\",\"标题\":\"d\""}},
      {"not json", 0, {std::string(kHead) + "]}]"}},
  };
  for (const Case& c : cases) {
    SidebarHostRun host(L"presetbar");
    host.PutData(L"快捷条件", c.file);
    const std::string out = host.Run(Script(""));
    const std::vector<std::string> writes = DataWrites(out, "快捷条件");
    ASSERT_EQ(writes.size(), c.writes) << c.file << out;
    // A rewritten file is checked by what was written; one left alone shows what was loaded
    // through the group it pushes.
    const std::string text = writes.empty() ? LastPush(out) : writes[0];
    for (const std::string& h : c.has) EXPECT_NE(text.find(h), std::string::npos) << c.file << "\n" << text;
  }
}

TEST(Presetbar, AnUnreadableFileIsKeptAsBakAtTheFirstChange) {
  SidebarHostRun host(L"presetbar");
  host.PutData(L"快捷条件", "{\"条目\":[oops");
  // Nothing could be loaded, so the dropped text becomes filter 1. Its blanks are collapsed before
  // it is stored, in text and title alike.
  const std::string out = host.Run(Script(DropText("  a \t b  ")));
  const std::vector<std::string> backups = DataWrites(out, "快捷条件.bak");
  ASSERT_EQ(backups.size(), 1u) << out;
  EXPECT_EQ(backups[0], "{\"条目\":[oops");
  const std::vector<std::string> writes = DataWrites(out, "快捷条件");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0],
            "{\"条目\":[{\"ID\":1,\"档\":\"\",\"值\":\"\",\"文本\":\"a b\",\"标题\":\"a b\",\"字段\":\"\",\"图标\":\"📌\","
            "\"图标色\":\"#5aa2ff\"}]}");
  // The backup has to come before the new file, or a failure between the two writes would lose the
  // old bytes.
  EXPECT_LT(out.find("\"快捷条件.bak\""), out.find("slot DataWrite \"快捷条件\""));
  EXPECT_EQ(Notices(out).at(0), "已添加到快捷条件「a b」|1");
}

// A file that is there but cannot be read at the start is never replaced:
// the defaults are shown, not written; what is added meanwhile stays in
// memory (the notices say why it is not written) and joins the file's
// filters once a read succeeds.
TEST(Presetbar, AFileThatCannotBeReadAtTheStartIsMergedNotReplaced) {
  const std::string file = "{\"条目\":[" + Entry(1, "mine1") + "," + Entry(2, "mine2") + "]}";
  auto row = [](int id, const std::string& text) {
    return "{\"ID\":" + std::to_string(id) + ",\"档\":\"\",\"值\":\"\",\"文本\":\"" + text + "\",\"标题\":\"" + text +
           "\",\"字段\":\"\",\"图标\":\"📌\",\"图标色\":\"#5aa2ff\"}";
  };
  const std::string unsaved = Utf8(kUnsavedUnreadable) + "|2";
  {
    // Held open by another program during the start, a drop and a move.
    SidebarHostRun host(L"presetbar");
    host.PutData(L"快捷条件", file);
    // Taken before the host starts, so the read during Init already fails.
    HeldFile held(host.DataPath(L"快捷条件"));
    ASSERT_TRUE(held.held());
    std::string script = Script("");
    // Inserts the key right after the script's opening brace.
    script.insert(1, "\"loop\":true,");
    // The file is let go with the third step, so the save for "y" is the first that can read it
    // and merge.
    const std::string out = host.RunSteps(
        script, {{nullptr, DropText("x")}, {nullptr, Command("qf:down:1")}, {[&] { held.Release(); }, DropText("y")}});
    EXPECT_NE(out.find("slot DataRead -> -6"), std::string::npos) << out;
    EXPECT_NE(SidebarPushes(out).at(0).find("今天改过"), std::string::npos) << out;
    // The drop's notice carries its own text and the reason it is unsaved. A move has no text of
    // its own, so its notice is the reason alone.
    EXPECT_EQ(Notices(out), (std::vector<std::string>{"已添加到快捷条件「x」；" + unsaved, unsaved,
                                                      "已添加到快捷条件「y」|1"}))
        << out;
    // The file's filters come first with their ids. In memory "x" and "y" were 10 and 11 behind
    // the nine defaults; in the merge they become 3 and 4. The move of default 1 is gone with the
    // defaults.
    const std::string merged = "{\"条目\":[" + row(1, "mine1") + "," + row(2, "mine2") + "," + row(3, "x") + "," + row(4, "y") + "]}";
    EXPECT_EQ(DataWrites(out, "快捷条件"), std::vector<std::string>{merged}) << out;
    std::string now;
    ASSERT_TRUE(host.ReadData(L"快捷条件", &now));
    EXPECT_EQ(now, merged);
  }
  {
    // The size read, then the read of the bytes fails; the next change reads it.
    SidebarHostRun host(L"presetbar");
    const std::string text = "{\"text\":" + JsonText(file) + "}";
    std::string script = Script(DropText("x"));
    // The answers are used in order: a length and a failed read for the start, then a length and
    // the bytes for the drop's save.
    script.insert(1, "\"slots\":{\"DataRead\":{\"answers\":[" + text + ",{\"result\":-6}," + text + "," + text + "]}},");
    const std::string out = host.Run(script);
    EXPECT_EQ(DataWrites(out, "快捷条件"),
              std::vector<std::string>{"{\"条目\":[" + row(1, "mine1") + "," + row(2, "mine2") + "," + row(3, "x") + "]}"})
        << out;
  }
}

// A text filter as the file holds it.
std::string Row(int id, const std::string& text) {
  // Title, icon and colour are what AddQuickFilter gives a dropped text, so one helper describes
  // both loaded and added filters.
  return "{\"ID\":" + std::to_string(id) + ",\"档\":\"\",\"值\":\"\",\"文本\":\"" + text + "\",\"标题\":\"" + text +
         "\",\"字段\":\"\",\"图标\":\"📌\",\"图标色\":\"#5aa2ff\"}";
}

// A reader holding the file without delete sharing: the host cannot put the
// new file in its place. A drop and a move are told as failures naming the
// list; both stay in memory and go into the file with the next change.
TEST(Presetbar, AWriteThatFailsIsToldAsAFailureAndTheChangesAreWrittenAtTheNextSave) {
  const std::string file = "{\"条目\":[" + Row(1, "mine1") + "]}";
  SidebarHostRun host(L"presetbar");
  host.PutData(L"快捷条件", file);
  HeldFile held(host.DataPath(L"快捷条件"), HeldFile::kReading);
  ASSERT_TRUE(held.held());
  std::string during;
  std::string script = Script("");
  script.insert(1, "\"loop\":true,");
  const std::string out = host.RunSteps(script, {{nullptr, DropText("x")},
                                                 {nullptr, Command("qf:down:1")},
                                                 {[&] {
                                                    // Reads the file before it is released, to show that
                                                    // the two failed saves left it as it was.
                                                    host.ReadData(L"快捷条件", &during);
                                                    held.Release();
                                                  },
                                                  DropText("y")}});
  EXPECT_NE(out.find("slot DataWrite -> -6"), std::string::npos) << out;
  const std::vector<std::string> notices = Notices(out);
  ASSERT_EQ(notices.size(), 3u) << out;
  // The drop and the move are told alike: the notice opens with the failed save and ends with
  // level 2, in place of a message that the filter was added.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(notices[i].find("「快捷条件」没保存: 数据文件写不进去"), 0u) << notices[i];
    EXPECT_EQ(notices[i].substr(notices[i].size() - 2), "|2") << notices[i];
  }
  EXPECT_EQ(notices[2], "已添加到快捷条件「y」|1");
  EXPECT_EQ(during, file);
  std::string now;
  ASSERT_TRUE(host.ReadData(L"快捷条件", &now));
  // The order shows that both unsaved changes were kept: "x" was added as 2 and mine1 moved below
  // it before "y" came as 3. The ids are not renumbered, as nothing had to be merged.
  EXPECT_EQ(now, "{\"条目\":[" + Row(2, "x") + "," + Row(1, "mine1") + "," + Row(3, "y") + "]}");
}

// A filter a failed write kept: the next command that saves nothing itself
// or Shutdown writes it; a file still held at Shutdown is told, in the log
// and a notice, as not saved.
TEST(Presetbar, AFilterAFailedWriteKeptIsWrittenByTheNextCommandOrAtShutdown) {
  const std::string file = "{\"条目\":[" + Row(1, "mine1") + "]}";
  const std::string saved = "{\"条目\":[" + Row(1, "mine1") + "," + Row(2, "x") + "]}";
  for (const KeptChangeCase& c : kKeptChangeCases) {
    // The toggle answers 0, so the click on filter 1 is accepted by the host and saves nothing
    // itself. If "x" reaches the file with that command, the save came from the chance OnCommand
    // holds.
    const KeptChangeRun run = RunKeptChange(L"presetbar", L"快捷条件", file, Script("", "", "{\"result\":0}"),
                                            [](SidebarHostRun&) { return DropText("x"); }, c, Command("qf:go:1"));
    EXPECT_EQ(KeptChangeMismatch(run, c, L"快捷条件", file, saved), "") << c.name << "\n" << run.out;
  }
}

// A full file held at the start: the nine defaults standing in take the
// drop, the merge after the release has no room for it. It is refused with
// the limit notice (not one naming the file's last filter), the file keeps
// its 60.
TEST(Presetbar, AFilterAddedWhileAFullFileWasHeldIsRefusedWithTheLimitNotice) {
  std::string file = "{\"条目\":[";
  // Sixty is the list's limit, so the file leaves no room for one more.
  for (int i = 1; i <= 60; ++i) file += (i > 1 ? "," : "") + Row(i, "f" + std::to_string(i));
  file += "]}";
  SidebarHostRun host(L"presetbar");
  host.PutData(L"快捷条件", file);
  HeldFile held(host.DataPath(L"快捷条件"));
  ASSERT_TRUE(held.held());
  std::string script = Script("");
  script.insert(1, "\"loop\":true,");
  // The drop fits in memory, where it is the tenth entry after nine defaults. The file is released
  // with the same step, so the save loads its 60 filters and finds no place for it.
  const std::string out = host.RunSteps(script, {{[&] { held.Release(); }, DropText("new")}});
  EXPECT_NE(out.find("slot DataRead -> -6"), std::string::npos) << out;
  EXPECT_EQ(Notices(out), std::vector<std::string>{"快捷条件最多 60 条, 先移除几条再加|2"}) << out;
  std::string now;
  ASSERT_TRUE(host.ReadData(L"快捷条件", &now));
  EXPECT_EQ(now, file);
  // The group is pushed after the merge, so the refused filter must not be on screen either.
  EXPECT_EQ(LastPush(out).find("\"new\""), std::string::npos) << LastPush(out);
}

// The start's own write (the defaults, or a file made over) is no change of
// the user's: when it fails and nothing else changes, Shutdown's try fails
// too but tells no loss, and the file stays as it was.
TEST(Presetbar, AStartWhoseOwnWriteFailsTellsNoLossAtShutdown) {
  for (const StartWriteCase& c : kStartWriteCases)
    EXPECT_EQ(StartWriteFailureMismatch(L"presetbar", L"快捷条件", "{\"条目\":[oops", c, Script("")), "") << c.name;
}

// When the .bak of a file that did not parse cannot be written, the file is
// not replaced either.
TEST(Presetbar, WhenTheBakCannotBeWrittenTheUnreadFileStays) {
  SidebarHostRun host(L"presetbar");
  host.PutData(L"快捷条件", "{\"条目\":[oops");
  // A folder by the .bak's name: the write of the .bak fails.
  ASSERT_TRUE(CreateDirectoryW(host.DataPath(L"快捷条件.bak").c_str(), nullptr));
  const std::string out = host.Run(Script(DropText("a")));
  // Shutdown tries once more; the .bak still fails, and the loss is told.
  EXPECT_EQ(Notices(out), (std::vector<std::string>{"已添加到快捷条件「a」；" + Utf8(kUnsavedNoBackup) + "|2",
                           "「快捷条件」的改动没保存: 插件关闭前还是没能写进文件, 这些改动丢了|2"})) << out;
  // The bytes that did not parse must still be there, as without a backup this is their one copy.
  std::string now;
  ASSERT_TRUE(host.ReadData(L"快捷条件", &now));
  EXPECT_EQ(now, "{\"条目\":[oops");
}

TEST(Presetbar, AClickOnTodayTogglesItsCapsuleAndTheGroupMarksIt) {
  SidebarHostRun host(L"presetbar");
  // Toggle, then the push's queries: 修改时间 holds 今天 after the first click
  // and nothing after the second.
  const std::string toggle =
      "{\"answers\":[{\"result\":-1},{\"result\":-1},{\"result\":-1},{\"result\":-1},"
      "{\"text\":\"[\\\"今天\\\"]\"},{\"text\":\"[\\\"今天\\\"]\"},{\"text\":\"[]\"},{\"text\":\"[]\"},{\"text\":\"[]\"},"
      "{\"text\":\"[]\"},{\"text\":\"[]\"},{\"text\":\"[]\"},{\"text\":\"[]\"},{\"text\":\"[]\"}],\"result\":-1}";
  // The toggle's answers are used in order: four for the push at the start, one for the first
  // click, four for its push, then one and four for the second click. The first answer after each
  // click is the click's own, so the next one is 修改时间's values.
  const std::string out = host.Run(Script(Command("qf:go:1", 3) + "," + Command("qf:go:1", 3), "", toggle));
  // Both clicks send the same dimension and value with 0 and the window token 3; turning the
  // capsule on or off is left to the host.
  const std::vector<std::string> toggles = OutputLines(out, "ext hosted.toggle 3 \"修改时间\" \"今天\" 0 ");
  EXPECT_EQ(toggles.size(), 2u) << out;
  const std::vector<std::string> pushes = SidebarPushes(out);
  // One push from the start and one after each click.
  ASSERT_EQ(pushes.size(), 3u) << out;
  EXPECT_NE(pushes[1].find("{\"标识\":\"qf:go:1\",\"标题\":\"今天改过\",\"图标\":\"🕐\",\"图标色\":\"#42a5f5\",\"选中\":true}"),
            std::string::npos)
      << pushes[1];
  // Looks from filter 2 onward. It shares the dimension 修改时间 with filter 1 but has another value,
  // so it must stay unmarked.
  EXPECT_EQ(pushes[1].find("\"选中\":true", pushes[1].find("qf:go:2")), std::string::npos);
  EXPECT_EQ(pushes[2].find("选中"), std::string::npos) << pushes[2];
  // The host's own reading of the pushed item, which shows that "选中" arrives there as selected.
  EXPECT_NE(out.find("item \"qf:go:1\" \"今天改过\" icon=\"🕐\" colour=\"#42a5f5\" path=\"\" badge=\"\" capacity=-1 selected=1"),
            std::string::npos);
}

TEST(Presetbar, ATextFilterJoinsTheSearchOnceAsAWholeWord) {
  // The toggle's default answer of -1 sends each click on to the search text. "*.pdf" already
  // stands in the first chain as a word, so nothing is set. In "report.pdf" the letters pdf follow
  // a dot and are no word, so the filter is appended. An empty chain gives the filter alone, with
  // no leading space.
  struct Case {
    std::string filter, chain;
    std::string searchText;  // "" none
    std::string notice;
  } const cases[] = {
      {"*.pdf", "report *.pdf", "", "「*.pdf」已经在当前搜索里了|0"},
      {"*.pdf", "report", "report *.pdf", ""},
      {"pdf", "report.pdf", "report.pdf pdf", ""},
      {"pdf", "", "pdf", ""},
  };
  for (const Case& c : cases) {
    SidebarHostRun host(L"presetbar");
    host.PutData(L"快捷条件", "{\"条目\":[" + Entry(1, c.filter) + "]}");
    const std::string out = host.Run(Script(Command("qf:go:1", 2), Chain(c.chain)));
    const std::vector<std::string> set = OutputLines(out, "slot SetSearchText ");
    if (c.searchText.empty()) {
      EXPECT_TRUE(set.empty()) << out;
      ASSERT_EQ(Notices(out).size(), 1u) << out;
      EXPECT_EQ(Notices(out)[0], c.notice);
    } else {
      ASSERT_EQ(set.size(), 1u) << out;
      // The parts are the window token 2, the new search text, a null and 1.
      EXPECT_EQ(set[0], "2 " + JsonText(c.searchText) + " null 1");
    }
  }
  SidebarHostRun host(L"presetbar");
  host.PutData(L"快捷条件", "{\"条目\":[" + Entry(1, "x") + "]}");
  // No chain is given here, so the script's default failure applies. The click must stop with a
  // notice and not set a search made of the filter alone.
  const std::string out = host.Run(Script(Command("qf:go:1")));
  EXPECT_EQ(Notices(out).at(0), "读不到当前搜索条件, 这一条先没加上|2");
}

TEST(Presetbar, RenamesTrimCutAndReportWhatWentWrong) {
  // A blank answer is refused after trimming. The long one has 60 characters, 30 a, 10 中 and 20 b,
  // and is cut to 40, which falls exactly before the first b; the cut counts characters, not UTF-8
  // bytes, of which each 中 takes three. The last two rows, an answer of 0 and the old name "t",
  // change nothing and tell nothing.
  struct Case {
    std::string answer;
    int result;
    std::string notice, title;
  } const cases[] = {
      {"   ", 1, "名字空着就没法改了|2", ""},
      {std::string(30, 'a') + "中中中中中中中中中中" + std::string(20, 'b'), 1, "", std::string(30, 'a') + "中中中中中中中中中中"},
      {"x", -7, "这个名字太长了|2", ""},
      {"x", -3, "没改成: 输入框没弹起来|2", ""},
      {"x", 0, "", ""},
      {"t", 1, "", ""},
  };
  for (const Case& c : cases) {
    SidebarHostRun host(L"presetbar");
    host.PutData(L"快捷条件", "{\"条目\":[{\"ID\":1,\"文本\":\"q\",\"标题\":\"t\"}]}");
    const std::string out = host.Run(Script(
        Command("qf:ren:1"), ",\"ui.input\":{\"text\":" + JsonText(c.answer) + ",\"result\":" + std::to_string(c.result) + "}"));
    // The dialog must start from the present title, and the 1024 is the size of the buffer the
    // name comes back in.
    EXPECT_NE(out.find("ext ui.input 0 \"重命名快捷条件\" \"只改侧栏里显示的名字, 不改它搜的内容。\" \"t\" null 1024"),
              std::string::npos)
        << out;
    const std::vector<std::string> notices = Notices(out);
    if (!c.notice.empty()) {
      ASSERT_EQ(notices.size(), 1u) << out;
      EXPECT_EQ(notices[0], c.notice);
    }
    const std::vector<std::string> writes = DataWrites(out, "快捷条件");
    // An empty title in a row stands for no change, so no write is expected there.
    EXPECT_EQ(writes.size(), c.title.empty() ? 0u : 1u) << c.answer << out;
    if (!c.title.empty()) EXPECT_NE(writes[0].find("\"标题\":\"" + c.title + "\""), std::string::npos) << writes[0];
  }
}

TEST(Presetbar, ARenameFindsItsFilterByIdAfterADeleteWhileTheDialogIsOpen) {
  // In the first row the filter being renamed is itself deleted. In the second, deleting filter 1
  // moves filter 2 from index 1 to 0, so a rename going by the old index would look past the end
  // of the list.
  struct Case {
    const char *renamed, *deleted, *notice, *write;
  } const cases[] = {
      {"1", "1", "这项在改名期间被删掉了|2", "\"文本\":\"q2\",\"标题\":\"t2\""},
      {"2", "1", "", "\"文本\":\"q2\",\"标题\":\"new\""},
  };
  for (const Case& c : cases) {
    SidebarHostRun host(L"presetbar");
    host.PutData(L"快捷条件", "{\"条目\":[{\"ID\":1,\"文本\":\"q1\",\"标题\":\"t1\"},{\"ID\":2,\"文本\":\"q2\",\"标题\":\"t2\"}]}");
    // The delete is run from inside the input call, so it finishes before the dialog's answer
    // comes back to RenameQuickFilter.
    const std::string out = host.Run(Script(Command(std::string("qf:ren:") + c.renamed),
                                            ",\"ui.input\":{\"text\":\"new\",\"result\":1,\"during\":[" +
                                                Command(std::string("qf:del:") + c.deleted) + "]}"));
    const std::vector<std::string> notices = Notices(out);
    ASSERT_GE(notices.size(), 1u) << out;
    // The delete's notice is first, as it is shown while the rename is still waiting.
    EXPECT_EQ(notices[0], "已移除「t1」|0");
    EXPECT_EQ(notices.size() > 1 ? notices[1] : "", c.notice) << out;
    const std::vector<std::string> writes = DataWrites(out, "快捷条件");
    ASSERT_FALSE(writes.empty()) << out;
    // Filter 2 is the one left in both rows, and the rename must not bring filter 1 back.
    EXPECT_EQ(writes.back().find("{\"条目\":[{\"ID\":2,"), 0u) << writes.back();
    EXPECT_NE(writes.back().find(c.write), std::string::npos) << writes.back();
    EXPECT_EQ(writes.back().find("\"ID\":1,"), std::string::npos) << writes.back();
    EXPECT_EQ(LastPush(out).find("qf:go:1\""), std::string::npos) << LastPush(out);
  }
}

TEST(Presetbar, TheLastFilterRemovedLeavesAnEmptyGroupOnScreen) {
  SidebarHostRun host(L"presetbar");
  host.PutData(L"快捷条件", "{\"条目\":[" + Entry(4, "x") + "]}");
  // The second delete names an id that is gone. It does nothing and tells nothing, which is why
  // one notice is expected below.
  const std::string out = host.Run(Script(Command("qf:del:4") + "," + Command("qf:del:4")));
  // The empty group has to be pushed, or the removed item would stay on screen.
  EXPECT_EQ(LastPush(out), std::string(kHead) + "]}]");
  EXPECT_EQ(OutputLines(out, "sidebar.set -> ").back(), "0");
  EXPECT_EQ(Notices(out).size(), 1u);
  EXPECT_EQ(Notices(out)[0], "已移除「x」|0");
  EXPECT_EQ(DataWrites(out, "快捷条件").back(), "{\"条目\":[]}");
}

TEST(Presetbar, TheCapsuleMenuKeepsACapsuleThatQfAddTakesOnce) {
  SidebarHostRun host(L"presetbar");
  const std::string today = "{\"档\":\"修改时间\",\"标识\":\"\",\"插件\":\"\",\"值\":\"今天\",\"文本\":\"@修改时间:今天\"}";
  const std::string pdf = "{\"档\":\"扩展名\",\"值\":\"pdf\",\"文本\":\"\"}";
  // A menu stores the capsule and "qf:add" takes it. The first add finds default 1 with the same
  // text, the second finds nothing pending, and the third adds pdf from the second menu. The
  // closing menu gets an array instead of a capsule object and stays empty.
  const std::string out = host.Run(Script(
      "{\"export\":\"BuildMenu\",\"place\":\"tag\",\"text\":" + JsonText(today) + ",\"size\":4096}," + Command("qf:add") +
      "," + Command("qf:add") + ",{\"export\":\"BuildMenu\",\"place\":\"tag\",\"text\":" + JsonText(pdf) +
      ",\"size\":4096}," + Command("qf:add") + ",{\"export\":\"BuildMenu\",\"place\":\"tag\",\"text\":\"[]\",\"size\":4096}"));
  const std::vector<std::string> menus = OutputLines(out, "call BuildMenu -> ");
  ASSERT_EQ(menus.size(), 3u) << out;
  EXPECT_EQ(Unquote(menus[0].substr(menus[0].find(' ') + 1)), "[{\"标识\":\"qf:add\",\"文字\":\"添加到快捷条件\",\"顺序\":0}]");
  EXPECT_EQ(menus[2], "0 \"\"");
  const std::vector<std::string> notices = Notices(out);
  // Three adds but two notices: the one without a pending capsule is silent.
  ASSERT_EQ(notices.size(), 2u) << out;
  EXPECT_EQ(notices[0], "1 条已经在快捷条件里|0");
  EXPECT_EQ(notices[1], "已添加到快捷条件「pdf」|1");
  // The capsule came with an empty text, so the text was built from its dimension and value; id 10
  // follows the nine defaults.
  EXPECT_NE(DataWrites(out, "快捷条件").back().find("{\"ID\":10,\"档\":\"扩展名\",\"值\":\"pdf\",\"文本\":\"@扩展名:pdf\",\"标题\":\"pdf\""),
            std::string::npos);
}

TEST(Presetbar, ItemMenusFollowTheVisibleNeighbours) {
  SidebarHostRun host(L"presetbar");
  host.PutData(L"快捷条件", "{\"条目\":[" + Entry(6, "a") + "," + Entry(7, "b") + "," + Entry(8, "c") + "]}");
  const std::string seven =
      "[{\"标识\":\"qf:ren:7\",\"文字\":\"重命名…\",\"顺序\":10},{\"标识\":\"qf:up:7\",\"文字\":\"上移\",\"顺序\":20},"
      "{\"标识\":\"qf:down:7\",\"文字\":\"下移\",\"顺序\":30},{\"标识\":\"qf:del:7\",\"文字\":\"从快捷条件移除\",\"顺序\":40}]";
  // The exact length of the menu text. A buffer of this size has no room for the terminating zero,
  // so the second call must answer -7 and give no partial menu.
  const std::string n = std::to_string(seven.size());
  auto menu = [](const std::string& text, const std::string& size) {
    return "{\"export\":\"BuildMenu\",\"place\":\"sidebar\",\"text\":\"" + text + "\",\"size\":" + size + "}";
  };
  const std::string out = host.Run(Script(menu("qf:go:7", "4096") + "," + menu("qf:go:7", n) + "," +
                                          menu("qf:go:6", "4096") + "," + menu("qf:go:x", "4096") + "," +
                                          menu("qf:go:9", "4096") + "," + Command("qf:down:6") + "," +
                                          menu("qf:go:6", "4096")));
  const std::vector<std::string> menus = OutputLines(out, "call BuildMenu -> ");
  ASSERT_EQ(menus.size(), 6u) << out;
  EXPECT_EQ(menus[0], n + " " + JsonText(seven));
  EXPECT_EQ(menus[1], "-7 \"\"");
  // Filter 6 is first in the list, so there is no visible neighbour above it and no entry for
  // moving up.
  EXPECT_EQ(menus[2].find("上移"), std::string::npos);
  // "qf:go:x" has no number to parse; "qf:go:9" below parses, but the list has no such id.
  EXPECT_EQ(menus[3], "0 \"\"");
  EXPECT_EQ(menus[4], "0 \"\"");
  // After the move down filter 6 is second, so the entry for moving up appears.
  EXPECT_NE(menus[5].find("上移"), std::string::npos);
  EXPECT_NE(LastPush(out).find("\"qf:go:7\",\"标题\":\"b\",\"图标\":\"📌\",\"图标色\":\"#5aa2ff\"},{\"标识\":\"qf:go:6\""),
            std::string::npos);
}

// The ids of the pushed items, in order: "1,2,3".
std::string ItemOrder(const std::string& push) {
  std::string order;
  for (size_t at = push.find("\"qf:go:"); at != std::string::npos; at = push.find("\"qf:go:", at + 1)) {
    // Seven is the length of the searched text, its opening quote included, so from points to the
    // first digit of the id.
    const size_t from = at + 7;
    order += (order.empty() ? "" : ",") + push.substr(from, push.find('"', from) - from);
  }
  return order;
}

TEST(Presetbar, FiltersOfAFieldTheEngineLacksAreHiddenAndMovesStepOverThem) {
  // Without 文件大小, filters 4 and 5 are hidden and the next shown one below 3 is 6, so these two
  // swap. With 修改时间 alone, 4 to 7 are hidden and 3 swaps with 8. Filters 8 and 9 have no field and
  // are shown in each row.
  struct Case {
    const char *fields, *shown, *moved;
  } const cases[] = {
      {"[\"修改时间\",\"文件大小\",\"文件属性\"]", "1,2,3,4,5,6,7,8,9", "1,2,4,3,5,6,7,8,9"},
      {"[\"修改时间\",\"文件属性\"]", "1,2,3,6,7,8,9", "1,2,6,3,7,8,9"},
      {"[\"修改时间\"]", "1,2,3,8,9", "1,2,8,3,9"},
  };
  for (const Case& c : cases) {
    SidebarHostRun host(L"presetbar");
    std::string script = Script("{\"export\":\"BuildMenu\",\"place\":\"sidebar\",\"text\":\"qf:go:3\",\"size\":4096}," +
                                Command("qf:down:3"));
    script.insert(1, "\"engine\":{\"fields\":" + std::string(c.fields) + ",\"drives\":\"[\\\"Q:\\\"]\"},");
    const std::string out = host.Run(script);
    const std::vector<std::string> pushes = SidebarPushes(out);
    // One push from the start and one from the move.
    ASSERT_EQ(pushes.size(), 2u) << out;
    EXPECT_EQ(ItemOrder(pushes[0]), c.shown) << c.fields;
    EXPECT_EQ(ItemOrder(pushes[1]), c.moved) << c.fields;
    const std::vector<std::string> menus = OutputLines(out, "call BuildMenu -> ");
    ASSERT_EQ(menus.size(), 1u) << out;
    // Down is offered on filter 3 even when the entry right below it is hidden, since the menu
    // goes by the next visible one.
    EXPECT_NE(menus[0].find("qf:down:3"), std::string::npos) << menus[0];
    // The hidden ones keep their places in the file.
    const std::vector<std::string> writes = DataWrites(out, "快捷条件");
    // The first write is the defaults at the start, the second the move. "大于 1GB" is filter 5,
    // hidden in two of the rows but still in the file.
    ASSERT_EQ(writes.size(), 2u) << out;
    EXPECT_NE(writes[1].find("\"标题\":\"大于 1GB\""), std::string::npos);
  }
}

TEST(Presetbar, DroppedFilesPointToThePlacesWhenThoseAreOn) {
  // The host's answer about the other plugin picks the wording: the notice names its group only
  // when that plugin exists and is on.
  struct Case {
    std::string state, notice;
  } const cases[] = {{"{\"存在\":true,\"启用\":true}", "快捷条件收的是条件 (文字或胶囊), 文件请拖到「常用位置」那一组|0"},
                     {"{\"存在\":false}", "快捷条件收的是条件 (文字或胶囊), 不收文件|0"}};
  for (const Case& c : cases) {
    SidebarHostRun host(L"presetbar");
    const std::string files = "{\"文件\":[\"C:\\\\a.txt\"],\"文本\":\"\",\"标签\":{}}";
    // Text takes precedence over files, so this drop adds "abc" and gives no notice about the
    // file.
    const std::string withText = "{\"文件\":[\"C:\\\\a.txt\"],\"文本\":\"abc\",\"标签\":{}}";
    const std::string out = host.Run(Script(
        "{\"export\":\"OnDrop\",\"target\":\"sidebar\",\"drop\":" + JsonText(files) + "}," +
            "{\"export\":\"OnDrop\",\"target\":\"sidebar\",\"drop\":" + JsonText(withText) + "}",
        ",\"plugins.state\":{\"text\":" + JsonText(c.state) + "}"));
    const std::vector<std::string> notices = Notices(out);
    ASSERT_EQ(notices.size(), 2u) << out;
    EXPECT_EQ(notices[0], c.notice);
    EXPECT_EQ(notices[1], "已添加到快捷条件「abc」|1");
  }
}

TEST(Presetbar, TextRules) {
  EXPECT_EQ(CollapseSpaces(L"  a \t b  "), L"a b");
  EXPECT_EQ(CollapseSpaces(L"\t\t"), L"");
  // "report.pdf" has a dot before the hit and "a\tpdf" a tab, and neither is a boundary. In "xpdf
  // pdf" the first hit fails and the second one counts. An empty text holds no word.
  struct Case {
    const wchar_t *text, *needle;
    bool found;
  } const cases[] = {{L"report *.pdf", L"*.pdf", true}, {L"report.pdf", L"pdf", false},
                     {L"pdf report", L"pdf", true},     {L"a\tpdf", L"pdf", false},
                     {L"xpdf pdf", L"pdf", true},       {L"", L"pdf", false}};
  for (const Case& c : cases) EXPECT_EQ(ContainsWholeWords(c.text, c.needle), c.found) << c.text;
}

}  // namespace
