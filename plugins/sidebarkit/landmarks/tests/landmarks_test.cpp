// landmarks in the test host: its data file, group, menus, drops and clicks
// byte for byte, and its path rules on their own.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "plugins/sidebarkit/landmarks/landmarks.h"
#include "plugins/sidebarkit/sidebarkit.h"
#include "plugins/sidebarkit/testing/host_run.h"

namespace {

// Closes what kHead opens: the item array, the group object and the outer array. kHead, then items
// that each end in a comma, then kAddItem make one whole sidebar push; kHead + kAddItem alone is
// the push of an empty list.
const char kAddItem[] = "{\"标识\":\"cp:add\",\"标题\":\"添加常用位置…\",\"图标\":\"＋\",\"图标色\":\"#5aa2ff\"}]}]";
const char kHead[] = "[{\"标识\":\"places\",\"分组\":\"常用位置\",\"项\":[";

// `extensions` is pasted inside an open object, so a value passed here has to begin with a comma.
// The result begins with "{", and tests that need another top-level key put it in with insert(1,
// ...), so that text has to end with a comma.
std::string Script(const std::string& calls, const std::string& extensions = "") {
  return "{\"extensions\":{\"sidebar.set\":{},\"hosted.folders\":{}" + extensions + "},\"calls\":[" + calls + "]}";
}

// JsonText gives the text with its quotes; the first and last character are cut off so that the
// caller can write it inside quotes of its own. C:\a comes out as C:\\a.
std::string Esc(const std::wstring& w) { return JsonText(Utf8(w)).substr(1, JsonText(Utf8(w)).size() - 2); }

// Empty when the system has no such folder, which the caller takes as "leave it out". The buffer
// of SHGetKnownFolderPath has to be freed whether the call succeeds or not, and CoTaskMemFree
// accepts null.
std::wstring Known(const KNOWNFOLDERID& id) {
  PWSTR p = nullptr;
  std::wstring out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &p)) && p) out = TrimTrailingSlashes(p);
  CoTaskMemFree(p);
  return out;
}

// The drop is JSON within JSON: the payload is built as text first, then JsonText turns all of it
// into one string value of the call. With no paths the file array is empty, which makes a drop of
// text only.
std::string Drop(const std::vector<std::wstring>& paths, const std::string& text = "") {
  std::string files;
  for (const std::wstring& p : paths) files += (files.empty() ? "" : ",") + JsonText(Utf8(p));
  const std::string drop = "{\"文件\":[" + files + "],\"文本\":" + JsonText(text) + ",\"标签\":{}}";
  return "{\"export\":\"OnDrop\",\"target\":\"sidebar\",\"group\":\"places\",\"drop\":" + JsonText(drop) + "}";
}

// The key order matters, because several tests compare the whole file as text with entries built
// here. Icon and colour are fixed, so this fits places that stood in the file beforehand; a place
// the plugin adds has a colour of its own.
std::string Place(int id, const std::wstring& path, const std::string& title = "t") {
  return "{\"ID\":" + std::to_string(id) + ",\"路径\":" + JsonText(Utf8(path)) + ",\"标题\":" + JsonText(title) +
         ",\"图标\":\"📁\",\"图标色\":\"#5aa2ff\"}";
}

// The last push shows the list as it stands after all calls of the run. With no push at all the
// result is empty, so a comparison fails with a message instead of reading past an empty vector.
std::string LastPush(const std::string& out) {
  std::vector<std::string> p = SidebarPushes(out);
  return p.empty() ? std::string() : p.back();
}

TEST(Landmarks, AFirstStartWritesTheThreeKnownFoldersAndShowsThemBeforeTheAddItem) {
  SidebarHostRun host(L"landmarks");
  const std::string out = host.Run(Script(""));
  const std::wstring desktop = Known(FOLDERID_Desktop), downloads = Known(FOLDERID_Downloads),
                     favorites = Known(FOLDERID_Favorites);
  // Only the desktop is required of the machine; the other two folders may be missing and are then
  // skipped below.
  ASSERT_FALSE(desktop.empty());
  std::string file;
  ASSERT_TRUE(host.ReadData(L"常用位置", &file)) << out;
  std::string expected = "[";
  std::string items;
  struct K {
    int id;
    std::wstring path;
    const char *title, *icon, *colour;
  } const known[] = {{1, desktop, "桌面", "🖥", "#42a5f5"},
                     {2, downloads, "下载", "⬇", "#66bb6a"},
                     {3, favorites, "收藏夹", "★", "#f5c542"}};
  for (const K& k : known) {
    // The ids come from the table and do not close up: without a downloads folder the expected
    // list holds 1 and 3.
    if (k.path.empty()) continue;
    // The text is one character long while it holds only "[", so the first place gets no comma in
    // front.
    expected += std::string(expected.size() > 1 ? "," : "") + "{\"ID\":" + std::to_string(k.id) + ",\"路径\":\"" +
                Esc(k.path) + "\",\"标题\":\"" + k.title + "\",\"图标\":\"" + k.icon + "\",\"图标色\":\"" + k.colour +
                "\"}";
    // The comma after each item is right even for the last one, since the add item follows.
    items += "{\"标识\":\"cp:go:" + std::to_string(k.id) + "\",\"标题\":\"" + k.title + "\",\"图标\":\"" + k.icon +
             "\",\"图标色\":\"" + k.colour + "\",\"图标路径\":\"" + Esc(k.path) + "\"},";
  }
  EXPECT_EQ(file, expected + "]");
  EXPECT_EQ(LastPush(out), kHead + items + kAddItem);
  EXPECT_NE(out.find("sidebar.set -> 0"), std::string::npos) << out;
  EXPECT_NE(out.find("item \"cp:add\" \"添加常用位置…\""), std::string::npos) << out;
}

// "[]" is a list, only an empty one, so it stays and no defaults come back. The others fail in
// different ways: no JSON at all, JSON that is an object, and deep nesting that is never closed.
TEST(Landmarks, AListFileThatIsNotAListIsKeptAsBakBeforeTheDefaultsReplaceIt) {
  struct Case {
    const char* file;
    bool defaults;
  } const cases[] = {{"[]", false}, {"x", true}, {"{}", true}, {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", true}};
  for (const Case& c : cases) {
    SidebarHostRun host(L"landmarks");
    host.PutData(L"常用位置", c.file);
    const std::string out = host.Run(Script(""));
    const std::vector<std::string> writes = DataWrites(out, "常用位置");
    const std::vector<std::string> backups = DataWrites(out, "常用位置.bak");
    if (!c.defaults) {
      EXPECT_TRUE(writes.empty()) << c.file;
      EXPECT_EQ(LastPush(out), std::string(kHead) + kAddItem) << c.file;
      continue;
    }
    ASSERT_EQ(backups.size(), 1u) << c.file << out;
    EXPECT_EQ(backups[0], c.file);
    // The copy has to be written before the list, or a failure in between would lose the user's
    // text. The closing quote in the second search keeps it from matching the .bak name, and a
    // missing .bak gives npos, the largest value, which fails the comparison.
    EXPECT_LT(out.find("\"常用位置.bak\""), out.find("slot DataWrite \"常用位置\"")) << out;
    ASSERT_EQ(writes.size(), 1u) << out;
    EXPECT_NE(writes[0].find("\"ID\":1,"), std::string::npos) << writes[0];
  }
}

// A file that is there but cannot be read at the start is never replaced:
// the known folders are shown, not written; what is added meanwhile stays
// in memory (the notice says why it is not written) and joins the file's
// places once a read succeeds.
TEST(Landmarks, AFileThatCannotBeReadAtTheStartIsMergedNotReplaced) {
  const std::string file = "[" + Place(1, L"C:\\mine1") + "," + Place(2, L"C:\\mine2") + "]";
  // The scratch folder's path differs between machines, so the colour has to be worked out from
  // it, not written down as in Place.
  auto added = [](int id, const std::wstring& path, const std::string& title) {
    return "{\"ID\":" + std::to_string(id) + ",\"路径\":" + JsonText(Utf8(path)) + ",\"标题\":" + JsonText(title) +
           ",\"图标\":\"📁\",\"图标色\":" + JsonText(Utf8(PlaceColour(path))) + "}";
  };
  {
    // Held open by another program during the start and the first drop.
    SidebarHostRun host(L"landmarks");
    host.PutData(L"常用位置", file);
    const std::wstring work = host.Scratch() + L"\\Work", two = host.Scratch() + L"\\Two";
    CreateDirectoryW(work.c_str(), nullptr);
    CreateDirectoryW(two.c_str(), nullptr);
    // Taken after PutData, which still has to write the file, and before RunSteps, so that the
    // plugin's first read already meets the lock.
    HeldFile held(host.DataPath(L"常用位置"));
    ASSERT_TRUE(held.held());
    std::string script = Script("");
    script.insert(1, "\"loop\":true,");
    // Each step runs its action, then its call. The first drop has no action and meets the held
    // file; the second lets go of the file first, so the read at that change succeeds.
    const std::string out =
        host.RunSteps(script, {{nullptr, Drop({work})}, {[&] { held.Release(); }, Drop({two})}});
    EXPECT_NE(out.find("slot DataRead -> -6"), std::string::npos) << out;
    // The first push is checked, not the last: the known folders only stand in until the file can
    // be read.
    EXPECT_NE(SidebarPushes(out).at(0).find("\"标题\":\"桌面\""), std::string::npos) << out;
    // The number after the bar sets the two apart: 2 for a drop that could not be saved, 1 for one
    // that was added and written.
    EXPECT_EQ(Notices(out), (std::vector<std::string>{"已添加「Work」；" + Utf8(kUnsavedUnreadable) + "|2",
                                                      "已添加「Two」|1"}))
        << out;
    // The file's places keep ids 1 and 2 and the two drops follow as 3 and 4, in the order they
    // were made. The known folders that were shown meanwhile are not part of it.
    const std::string merged = "[" + Place(1, L"C:\\mine1") + "," + Place(2, L"C:\\mine2") + "," +
                               added(3, work, "Work") + "," + added(4, two, "Two") + "]";
    // One write in the whole run: the first drop must not have written anything over the file it
    // could not read.
    EXPECT_EQ(DataWrites(out, "常用位置"), std::vector<std::string>{merged}) << out;
    std::string now;
    ASSERT_TRUE(host.ReadData(L"常用位置", &now));
    EXPECT_EQ(now, merged);
  }
  {
    // The size read, then the read of the bytes fails; the next change reads it.
    SidebarHostRun host(L"landmarks");
    const std::wstring work = host.Scratch() + L"\\Work";
    CreateDirectoryW(work.c_str(), nullptr);
    const std::string text = "{\"text\":" + JsonText(file) + "}";
    std::string script = Script(Drop({work}));
    // The answers are used up in order and each load takes two, one for the size and one for the
    // bytes. The start gets the text and then -6; the drop's new attempt gets the text twice.
    script.insert(1, "\"slots\":{\"DataRead\":{\"answers\":[" + text + ",{\"result\":-6}," + text + "," + text + "]}},");
    const std::string out = host.Run(script);
    EXPECT_EQ(DataWrites(out, "常用位置"),
              std::vector<std::string>{"[" + Place(1, L"C:\\mine1") + "," + Place(2, L"C:\\mine2") + "," +
                                       added(3, work, "Work") + "]"})
        << out;
  }
}

// A place added by a drop, as the file holds it.
std::string AddedPlace(int id, const std::wstring& path, const std::string& title) {
  // The colour comes from PlaceColour because it depends on the path, which for a scratch folder
  // is known only at run time.
  return "{\"ID\":" + std::to_string(id) + ",\"路径\":" + JsonText(Utf8(path)) + ",\"标题\":" + JsonText(title) +
         ",\"图标\":\"📁\",\"图标色\":" + JsonText(Utf8(PlaceColour(path))) + "}";
}

// A reader holding the file without delete sharing: the host cannot put the
// new file in its place. The notice says so, naming the list; the place
// stays in memory and goes into the file with the next change.
TEST(Landmarks, AWriteThatFailsIsToldAsAFailureAndThePlaceIsWrittenAtTheNextSave) {
  const std::string file = "[" + Place(1, L"C:\\mine1") + "]";
  SidebarHostRun host(L"landmarks");
  host.PutData(L"常用位置", file);
  const std::wstring work = host.Scratch() + L"\\Work", two = host.Scratch() + L"\\Two";
  CreateDirectoryW(work.c_str(), nullptr);
  CreateDirectoryW(two.c_str(), nullptr);
  // With kReading the plugin can still load the list at the start; only the write fails. The
  // default mode of HeldFile makes the read fail as well, which is the other case.
  HeldFile held(host.DataPath(L"常用位置"), HeldFile::kReading);
  ASSERT_TRUE(held.held());
  std::string during;
  std::string script = Script("");
  script.insert(1, "\"loop\":true,");
  const std::string out = host.RunSteps(script, {{nullptr, Drop({work})}, {[&] {
                                                                             // Read before the release, because the second drop
                                                                             // then writes the file. It shows that the failed
                                                                             // write left the old content whole, not cut short or
                                                                             // empty.
                                                                             host.ReadData(L"常用位置", &during);
                                                                             held.Release();
                                                                           },
                                                                           Drop({two})}});
  EXPECT_NE(out.find("slot DataWrite -> -6"), std::string::npos) << out;
  const std::vector<std::string> notices = Notices(out);
  ASSERT_EQ(notices.size(), 2u) << out;
  // Position 0 means the notice opens with the failure, not with a report that the folder was
  // added.
  EXPECT_EQ(notices[0].find("「常用位置」没保存: 数据文件写不进去"), 0u) << notices[0];
  EXPECT_EQ(notices[0].substr(notices[0].size() - 2), "|2") << notices[0];
  EXPECT_EQ(notices[1], "已添加「Two」|1");
  EXPECT_EQ(during, file);
  std::string now;
  ASSERT_TRUE(host.ReadData(L"常用位置", &now));
  // The second save writes the whole list from memory, so Work, whose own write failed, goes in
  // ahead of Two.
  EXPECT_EQ(now, "[" + Place(1, L"C:\\mine1") + "," + AddedPlace(2, work, "Work") + "," + AddedPlace(3, two, "Two") + "]");
}

// A place a failed write kept: the next command that saves nothing itself
// or Shutdown writes it; a file still held at Shutdown is told, in the log
// and a notice, as not saved.
TEST(Landmarks, APlaceAFailedWriteKeptIsWrittenByTheNextCommandOrAtShutdown) {
  const std::string file = "[" + Place(1, L"C:\\mine1") + "]";
  for (const KeptChangeCase& c : kKeptChangeCases) {
    std::wstring work;
    // The folder is made inside the callback because the scratch directory belongs to the host
    // that RunKeptChange sets up. The path is handed out through `work`, so the expected file can
    // only be built after the run.
    const KeptChangeRun run = RunKeptChange(
        L"landmarks", L"常用位置", file, Script(""),
        [&](SidebarHostRun& host) {
          work = host.Scratch() + L"\\Work";
          CreateDirectoryW(work.c_str(), nullptr);
          // The file holds one place, so this drop becomes id 2. The later command cp:go:2 clicks
          // that very place, which changes nothing in the list and so has no save of its own.
          return Drop({work});
        },
        c, "{\"export\":\"OnCommand\",\"command\":\"cp:go:2\"}");
    const std::string saved = "[" + Place(1, L"C:\\mine1") + "," + AddedPlace(2, work, "Work") + "]";
    // An empty text means the run matched the case; otherwise the text says what differed.
    EXPECT_EQ(KeptChangeMismatch(run, c, L"常用位置", file, saved), "") << c.name << "\n" << run.out;
  }
}

// A full file held at the start: the known folders standing in take the
// drop, the merge after the release has no room for it. It is refused with
// the limit notice, the file keeps its 60.
TEST(Landmarks, APlaceAddedWhileAFullFileWasHeldIsRefusedWithTheLimitNotice) {
  std::string file = "[";
  for (int i = 1; i <= 60; ++i) file += (i > 1 ? "," : "") + Place(i, L"C:\\p" + std::to_wstring(i));
  file += "]";
  SidebarHostRun host(L"landmarks");
  host.PutData(L"常用位置", file);
  const std::wstring work = host.Scratch() + L"\\Work";
  CreateDirectoryW(work.c_str(), nullptr);
  HeldFile held(host.DataPath(L"常用位置"));
  ASSERT_TRUE(held.held());
  std::string script = Script("");
  script.insert(1, "\"loop\":true,");
  // The release comes before the only drop, so that drop both reads the file and merges: 60 places
  // from the file and one more would be 61.
  const std::string out = host.RunSteps(script, {{[&] { held.Release(); }, Drop({work})}});
  EXPECT_NE(out.find("slot DataRead -> -6"), std::string::npos) << out;
  EXPECT_EQ(Notices(out), std::vector<std::string>{"清单最多 60 项, 先移除几项再加|2"}) << out;
  std::string now;
  ASSERT_TRUE(host.ReadData(L"常用位置", &now));
  EXPECT_EQ(now, file);
  // The refused place has to leave the sidebar too, or it would show an item that the file does
  // not hold.
  EXPECT_EQ(LastPush(out).find("\"Work\""), std::string::npos) << LastPush(out);
}

// The start's own write (the defaults, or a file made over) is no change of
// the user's: when it fails and nothing else changes, Shutdown's try fails
// too but tells no loss, and the file stays as it was.
TEST(Landmarks, AStartWhoseOwnWriteFailsTellsNoLossAtShutdown) {
  // "x" is not a list, so the start has a write of its own to make, and each case lets that write
  // fail.
  for (const StartWriteCase& c : kStartWriteCases)
    EXPECT_EQ(StartWriteFailureMismatch(L"landmarks", L"常用位置", "x", c, Script("")), "") << c.name;
}

// When the .bak of a file that is not a list cannot be written, the
// defaults do not replace the file, at the start or at a change.
TEST(Landmarks, WhenTheBakCannotBeWrittenTheUnreadFileStays) {
  SidebarHostRun host(L"landmarks");
  host.PutData(L"常用位置", "x");
  // A folder by the .bak's name: the write of the .bak fails.
  ASSERT_TRUE(CreateDirectoryW(host.DataPath(L"常用位置.bak").c_str(), nullptr));
  const std::wstring work = host.Scratch() + L"\\Work";
  CreateDirectoryW(work.c_str(), nullptr);
  // The drop is the change at which the plugin tries again. The folder with the .bak's name is
  // there all along, so the start, the drop and the shutdown meet the same failure.
  const std::string out = host.Run(Script(Drop({work})));
  // Shutdown tries once more; the .bak still fails, and the loss is told.
  EXPECT_EQ(Notices(out), (std::vector<std::string>{"已添加「Work」；" + Utf8(kUnsavedNoBackup) + "|2",
                           "「常用位置」的改动没保存: 插件关闭前还是没能写进文件, 这些改动丢了|2"})) << out;
  std::string now;
  ASSERT_TRUE(host.ReadData(L"常用位置", &now));
  EXPECT_EQ(now, "x");
}

// Ids are settled in file order, each bad one taking the next number after those in use so far:
// the second 4 becomes 5, 0 becomes 6, "x" 7, the missing one 8. The entry with an empty path is
// dropped and does not use up its 9, which goes to the place with the huge id. Those six leave
// room for 54 of the 70 that follow.
TEST(Landmarks, LoadingKeepsSixtyPlacesAndRenumbersRepeatsZerosAndHugeIds) {
  SidebarHostRun host(L"landmarks");
  std::string file = "[";
  file += Place(4, L"C:\\a") + "," + Place(4, L"C:\\b") + "," + Place(0, L"C:\\c") + ",";
  file += "{\"ID\":\"x\",\"路径\":\"C:\\\\d\"},{\"路径\":\"C:\\\\e\\\\\"},{\"ID\":9,\"路径\":\"\"},";
  file += Place(2000000000, L"C:\\f");
  for (int i = 0; i < 70; ++i) file += "," + Place(100 + i, L"C:\\n" + std::to_wstring(i));
  file += "]";
  host.PutData(L"常用位置", file);
  // Any change writes the list back: a move of the first place down.
  const std::string out = host.Run(Script("{\"export\":\"OnCommand\",\"command\":\"cp:down:4\"}"));
  const std::vector<std::string> writes = DataWrites(out, "常用位置");
  ASSERT_EQ(writes.size(), 1u) << out;
  const std::string& w = writes[0];
  // The move swaps the first two places, so the one renumbered to 5 now comes right after the "[",
  // at position 1.
  EXPECT_EQ(w.substr(0, 160).find("{\"ID\":5,\"路径\":\"C:\\\\b\""), 1u) << w;
  EXPECT_NE(w.find("{\"ID\":4,\"路径\":\"C:\\\\a\""), std::string::npos);
  EXPECT_NE(w.find("{\"ID\":6,\"路径\":\"C:\\\\c\""), std::string::npos);
  // This entry had only a path: the title is filled in from its last component, and the icon is
  // the folder's.
  EXPECT_NE(w.find("{\"ID\":7,\"路径\":\"C:\\\\d\",\"标题\":\"d\",\"图标\":\"📁\""), std::string::npos) << w;
  // The trailing backslash is gone from the stored path, and the title is taken as if it had never
  // been there.
  EXPECT_NE(w.find("{\"ID\":8,\"路径\":\"C:\\\\e\",\"标题\":\"e\""), std::string::npos) << w;
  EXPECT_NE(w.find("{\"ID\":9,\"路径\":\"C:\\\\f\""), std::string::npos) << w;
  EXPECT_EQ(w.find("2000000000"), std::string::npos);
  size_t places = 0;
  for (size_t at = w.find("{\"ID\""); at != std::string::npos; at = w.find("{\"ID\"", at + 1)) ++places;
  EXPECT_EQ(places, 60u);
  EXPECT_NE(Notices(out).at(0).find("」已下移|0"), std::string::npos);
}

TEST(Landmarks, DroppedFoldersAndFilesAreAddedWithTheirIconsAndReported) {
  SidebarHostRun host(L"landmarks");
  host.PutData(L"常用位置", "[]");
  const std::wstring work = host.Scratch() + L"\\Work";
  CreateDirectoryW(work.c_str(), nullptr);
  const std::wstring file = host.Scratch() + L"\\notes.txt";
  // Only the file's existence matters, so it is created empty and the handle closed at once; it
  // was opened without sharing and would otherwise block others.
  CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  // The same folder in capitals has to count as already listed, since Windows paths do not differ
  // by case.
  std::wstring upper = work;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  // Four drops in one run, so later ones see what earlier ones added: the second repeats the
  // first, and the last mixes a file that exists with a path that does not.
  const std::string out = host.Run(Script(Drop({work + L"\\"}) + "," + Drop({upper}) + "," + Drop({L"C:\\"}) + "," +
                                          Drop({file, host.Scratch() + L"\\gone"})));
  const std::vector<std::string> notices = Notices(out);
  ASSERT_EQ(notices.size(), 4u) << out;
  EXPECT_EQ(notices[0], "已添加「Work」|1");
  EXPECT_EQ(notices[1], "1 项已经在清单里|0");
  // The drive's title contains the volume label, which differs between machines, so the start of
  // the notice is enough.
  EXPECT_TRUE(notices[2] == "已添加「C: 本地磁盘」|1" || notices[2].rfind("已添加「C: ", 0) == 0) << notices[2];
  EXPECT_EQ(notices[3], "已添加「notes.txt」，1 项已经不存在了|1");
  const std::string last = LastPush(out);
  // Work was dropped with a trailing backslash; the icon path has to come out without it.
  EXPECT_NE(last.find("\"标识\":\"cp:go:1\",\"标题\":\"Work\",\"图标\":\"📁\",\"图标色\":\"" + Utf8(PlaceColour(work)) +
                      "\",\"图标路径\":\"" + Esc(work) + "\""),
            std::string::npos)
      << last;
  // A drive root is the exception to trimming: it keeps its backslash, as "C:" alone means the
  // current directory on that drive.
  EXPECT_NE(last.find("\"图标\":\"💿\",\"图标色\":\"#1565c0\",\"图标路径\":\"C:\\\\\"}"), std::string::npos) << last;
  EXPECT_NE(last.find("\"标题\":\"notes.txt\",\"图标\":\"📄\""), std::string::npos) << last;
}

// 59 places are there, so "one" makes 60 and "two" meets the limit. The notice has to tell both,
// and counts as a success because something was added.
TEST(Landmarks, AFullListTakesTheFirstOfThreeFoldersAndSaysWhyItStopped) {
  SidebarHostRun host(L"landmarks");
  std::string file = "[";
  for (int i = 0; i < 59; ++i) file += (i ? "," : "") + Place(i + 1, L"C:\\p" + std::to_wstring(i));
  host.PutData(L"常用位置", file + "]");
  std::vector<std::wstring> dirs;
  for (const wchar_t* n : {L"one", L"two", L"three"}) {
    dirs.push_back(host.Scratch() + L"\\" + n);
    CreateDirectoryW(dirs.back().c_str(), nullptr);
  }
  const std::string out = host.Run(Script(Drop(dirs)));
  ASSERT_EQ(Notices(out).size(), 1u) << out;
  EXPECT_EQ(Notices(out)[0], "已添加「one」，清单最多 60 项, 先移除几项再加|1");
}

TEST(Landmarks, AClickOnAVanishedPlaceWarnsAndKeepsItAndAFolderClickRestrictsTheSearch) {
  SidebarHostRun host(L"landmarks");
  const std::wstring here = host.Scratch();
  host.PutData(L"常用位置", "[" + Place(1, L"C:\\no-such-folder", "old") + "," + Place(2, here, "here") + "]");
  const std::string out =
      host.Run(Script("{\"export\":\"OnCommand\",\"command\":\"cp:go:1\",\"token\":7},"
                      "{\"export\":\"OnCommand\",\"command\":\"cp:go:2\",\"token\":7},"
                      "{\"export\":\"BuildMenu\",\"place\":\"sidebar\",\"text\":\"cp:go:1\",\"size\":4096}"));
  ASSERT_GE(Notices(out).size(), 1u) << out;
  EXPECT_EQ(Notices(out)[0], "「old」已经不在了, 右键可以移除它|2");
  // A click never edits the list, not even when the place is gone; removing it is left to the
  // menu.
  EXPECT_TRUE(DataWrites(out, "常用位置").empty());
  // The token of the click, 7, is passed on to hosted.folders along with the folder, which is sent
  // as an array of one.
  EXPECT_NE(out.find("ext hosted.folders 7 " + JsonText("[" + JsonText(Utf8(here)) + "]")), std::string::npos) << out;
  const std::vector<std::string> menus = OutputLines(out, "call BuildMenu -> ");
  ASSERT_EQ(menus.size(), 1u);
  // A menu line is the returned number, a space and the quoted text, so the text is cut off after
  // the first space. For a place that no longer exists the open item offers the containing folder
  // instead.
  EXPECT_NE(Unquote(menus[0].substr(menus[0].find(' ') + 1)).find("\"cp:open:1\",\"文字\":\"打开所在文件夹\""),
            std::string::npos)
      << out;
}

TEST(Landmarks, ItemMenusLeaveOutTheMovesPastEitherEndAndRefuseAShortBuffer) {
  SidebarHostRun host(L"landmarks");
  const std::wstring here = host.Scratch();
  host.PutData(L"常用位置", "[" + Place(1, here) + "," + Place(2, here + L"\\x") + "]");
  const std::string first =
      "[{\"标识\":\"cp:open:1\",\"文字\":\"在资源管理器中打开\",\"顺序\":10},"
      "{\"标识\":\"cp:down:1\",\"文字\":\"下移\",\"顺序\":30},{\"标识\":\"cp:del:1\",\"文字\":\"从常用位置移除\",\"顺序\":40}]";
  // The length in UTF-8 bytes, not characters, without a terminator. The third call below gives a
  // buffer of just this size, one byte short once the final zero is counted.
  const std::string n = std::to_string(first.size());
  const std::string out = host.Run(Script(
      "{\"export\":\"BuildMenu\",\"place\":\"sidebar\",\"text\":\"cp:go:1\",\"size\":4096},"
      "{\"export\":\"BuildMenu\",\"place\":\"sidebar\",\"text\":\"cp:go:002\",\"size\":4096},"
      "{\"export\":\"BuildMenu\",\"place\":\"sidebar\",\"text\":\"cp:go:1\",\"size\":" + n + "},"
      "{\"export\":\"BuildMenu\",\"place\":\"sidebar\",\"text\":\"cp:go:1\",\"null\":true},"
      "{\"export\":\"BuildMenu\",\"place\":\"sidebar\",\"text\":\"cp:add\",\"size\":4096},"
      "{\"export\":\"BuildMenu\",\"place\":\"fileCtx\",\"text\":\"cp:go:1\",\"size\":4096},"
      "{\"export\":\"OnCommand\",\"command\":\"cp:del:2\"},"
      "{\"export\":\"BuildMenu\",\"place\":\"sidebar\",\"text\":\"cp:go:1\",\"size\":4096}"));
  // Eight calls but seven menus, as the removal is a command and prints no menu line.
  const std::vector<std::string> menus = OutputLines(out, "call BuildMenu -> ");
  ASSERT_EQ(menus.size(), 7u) << out;
  EXPECT_EQ(menus[0], n + " " + JsonText(first));
  // "002" is read as the number 2 and finds the second place, yet the commands carry the id as it
  // was written. Being last, the place can move up but not down.
  EXPECT_NE(menus[1].find("cp:up:002\\\",\\\"文字\\\":\\\"上移"), std::string::npos) << menus[1];
  EXPECT_EQ(menus[1].find("下移"), std::string::npos);
  // A buffer too short gives -7 and no partial text, while the null buffer in the next line is a
  // question for the size and gets the full length.
  EXPECT_EQ(menus[2], "-7 \"\"");
  EXPECT_EQ(menus[3], n + " \"\"");
  // The add item is no place, and the next case asks for another kind of menu; both give 0, not an
  // error.
  EXPECT_EQ(menus[4], "0 \"\"");
  EXPECT_EQ(menus[5], "0 \"\"");
  EXPECT_EQ(Notices(out)[0], "已从常用位置移除「t」|0");
  // After the removal one place is left, which is first and last at once.
  EXPECT_EQ(menus[6].find("上移"), std::string::npos) << menus[6];  // neither move
  EXPECT_EQ(menus[6].find("下移"), std::string::npos) << menus[6];
}

TEST(Landmarks, TextDroppedOnThePlacesPointsToTheQuickFiltersWhenTheyAreOn) {
  struct Case {
    const char* state;
    const char* notice;
  } const cases[] = {
      {"{\"存在\":true,\"启用\":true,\"已加载\":true,\"名称\":\"快捷条件\",\"简介\":\"" 
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"}",
       "常用位置收的是文件与文件夹, 文字条件请拖到「快捷条件」那一组|0"},
      {"{\"存在\":true,\"启用\":false}", "常用位置收的是文件与文件夹, 不收文字|0"},
      {"{\"存在\":false}", "常用位置收的是文件与文件夹, 不收文字|0"},
  };
  // The first state carries a long description, so the group's name has to be found in a large
  // answer too. The group is named in the notice only when it is there and enabled; otherwise the
  // plain refusal is shown.
  for (const Case& c : cases) {
    SidebarHostRun host(L"landmarks");
    host.PutData(L"常用位置", "[]");
    const std::string out = host.Run(Script(Drop({}, "*.pdf") + "," + Drop({}, ""),
                                            ",\"plugins.state\":{\"text\":" + JsonText(c.state) + "}"));
    // Two drops but one notice: a drop with neither files nor text says nothing.
    ASSERT_EQ(Notices(out).size(), 1u) << out;
    EXPECT_EQ(Notices(out)[0], c.notice) << c.state;
    EXPECT_NE(out.find("ext plugins.state \"presetbar\""), std::string::npos);
  }
}

TEST(Landmarks, HugeDropsAndAMegabyteListKeepSixtyPlacesAndLoseNothing) {
  SidebarHostRun drop(L"landmarks");
  drop.PutData(L"常用位置", "[]");
  std::vector<std::wstring> paths;
  for (int i = 0; i < 10000; ++i) {
    paths.push_back(drop.Scratch() + L"\\d" + std::to_wstring(i));
    // Only the first 70 folders exist. The list is full after 60, so the thousands of missing
    // paths behind them are not reached and the notice does not count them as gone.
    if (i < 70) CreateDirectoryW(paths.back().c_str(), nullptr);
  }
  // The second drop is a megabyte of text. The script offers no plugins.state here, so the notice
  // is the plain one without a pointer to another group.
  const std::string out = drop.Run(Script(Drop(paths) + "," + Drop({}, std::string(1 << 20, 'x'))));
  const std::vector<std::string> notices = Notices(out);
  ASSERT_EQ(notices.size(), 2u) << out.substr(0, 2000);
  EXPECT_EQ(notices[0], "已添加 60 项，清单最多 60 项, 先移除几项再加|1");
  EXPECT_EQ(notices[1], "常用位置收的是文件与文件夹, 不收文字|0");
  const std::vector<std::string> writes = DataWrites(out, "常用位置");
  // One save for the whole drop, not one for each of the sixty folders.
  ASSERT_EQ(writes.size(), 1u);
  std::string file = writes[0];
  size_t places = 0;
  for (size_t at = file.find("{\"ID\""); at != std::string::npos; at = file.find("{\"ID\"", at + 1)) ++places;
  EXPECT_EQ(places, 60u);

  // A list of about 1 MB: read, shown up to sixty, not rewritten.
  SidebarHostRun big(L"landmarks");
  file = "[";
  // 70 titles of 15,000 letters make about 1,050,000 bytes, and ten places more than the list
  // shows.
  for (int i = 0; i < 70; ++i) file += (i ? "," : "") + Place(i + 1, L"C:\\b" + std::to_wstring(i), std::string(15000, 'a'));
  big.PutData(L"常用位置", file + "]");
  const std::string loaded = big.Run(Script(""));
  // Cutting the list to sixty while loading is not a change by itself, so the file keeps all 70
  // until something else is saved.
  EXPECT_TRUE(DataWrites(loaded, "常用位置").empty());
  const std::string push = LastPush(loaded);
  size_t items = 0;
  for (size_t at = push.find("\"cp:go:"); at != std::string::npos; at = push.find("\"cp:go:", at + 1)) ++items;
  EXPECT_EQ(items, 60u);
}

TEST(Landmarks, PathRules) {
  // The other tests work out their expected colours with PlaceColour itself and would follow any
  // change in it; these three lines are what fixes real values.
  EXPECT_EQ(PlaceColour(L"C:\\Data"), L"#e8a33d");
  EXPECT_EQ(PlaceColour(L"D:\\Work"), L"#5aa2ff");
  EXPECT_EQ(PlaceColour(L"C:\\Users\\Ann"), L"#a855f7");
  struct Case {
    // A drive root keeps its slash and is its own folder; a bare name without a separator is its
    // own folder too. Several trailing slashes go at once, and forward slashes are accepted and
    // kept as they are.
    const wchar_t *path, *trimmed, *last, *folder;
  } const cases[] = {{L"C:\\", L"C:\\", L"", L"C:\\"},
                     {L"D:\\Work\\\\", L"D:\\Work", L"Work", L"D:\\"},
                     {L"C:\\a\\b.txt", L"C:\\a\\b.txt", L"b.txt", L"C:\\a"},
                     {L"name", L"name", L"name", L"name"},
                     {L"C:/x/", L"C:/x", L"x", L"C:/"}};
  for (const Case& c : cases) {
    EXPECT_EQ(TrimTrailingSlashes(c.path), c.trimmed) << c.path;
    // The path goes in untrimmed, so both functions have to ignore trailing slashes on their own:
    // "D:\Work\\" gives "Work" and "D:\".
    EXPECT_EQ(LastPathComponent(c.path), c.last) << c.path;
    EXPECT_EQ(ContainingFolder(c.path), c.folder) << c.path;
  }
  EXPECT_TRUE(IsDriveRoot(L"D:/"));
  EXPECT_FALSE(IsDriveRoot(L"D:\\x"));
}

}  // namespace
