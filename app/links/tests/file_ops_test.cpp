// Paths, favourites' placeholders, the three ways of opening, revealing, the
// recycle-bin delete and the file clipboard with its cut marks.
#include <gtest/gtest.h>

#include "app/base/win32.h"
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>


#include "app/config/sentence_data.h"
#include "app/links/shell_files.h"
#include "app/links/tests/fake_neighbours.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/shell/tests/fake_neighbours.h"
#include "app/ui/controls/clipboard.h"
#include "picojson.h"

namespace {

// ---- A folder of real files for the steps that look at the disk ----

std::wstring TempFolder() {
  wchar_t dir[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, dir);
  // Named after the process, so parallel runs do not share it. If the folder exists already,
  // creating it fails without harm and the same path is returned.
  std::wstring p = std::wstring(dir) + L"\\links-files-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(p.c_str(), nullptr);
  return p;
}

// Writes the bytes of the text without a terminator and replaces a file of the same name. The
// handle is closed before the path is returned, so the code under test can open, move or delete
// the file.
std::wstring MakeFile(const std::wstring& folder, const std::wstring& name, const char* text = "x") {
  const std::wstring path = folder + L"\\" + name;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(h, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
  CloseHandle(h);
  return path;
}

// True for folders as well as files.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// ---- The recording shell ----

struct ShellRecord {
  // Each way of opening adds its name when it is tried, before its result is known, so failed
  // attempts show up too. By default every way succeeds, and a test switches off what it wants to
  // fail.
  std::vector<std::string> calls;  // in order
  std::wstring tokenLine;
  std::wstring delegate;
  std::wstring command = L"\"C:\\x\\app.exe\" \"%1\"";
  // Zero stands for a system without a shell window.
  unsigned long shellPid = 1234;
  bool tokenWorks = true;
  bool dispatchWorks = true;
  bool revealWorks = true;
  bool threadStarts = true;
  std::wstring explored, revealed, properties;
  std::vector<std::pair<int32_t, int32_t>> ratings;
};
ShellRecord& Rec() {
  static ShellRecord r;
  return r;
}

// Builds a shell that launches nothing. Each operation notes its call in Rec() and returns the
// result scripted there. The lambdas capture nothing, so a test can change Rec() after the
// operations are installed.
ZemShellOps RecordingShell() {
  ZemShellOps ops;
  ops.assocDelegate = [](const std::wstring&, std::wstring* out) {
    *out = Rec().delegate;
    // An empty string means that the association has no delegate handler. The command below
    // follows the same rule.
    return !Rec().delegate.empty();
  };
  ops.assocCommand = [](const std::wstring&, std::wstring* out) {
    *out = Rec().command;
    return !Rec().command.empty();
  };
  ops.shellProcessId = [] { return Rec().shellPid; };
  ops.createWithShellToken = [](unsigned long, const std::wstring& line) {
    Rec().calls.push_back("token");
    Rec().tokenLine = line;
    return Rec().tokenWorks;
  };
  ops.shellDispatch = [](const std::wstring&) {
    Rec().calls.push_back("dispatch");
    return Rec().dispatchWorks;
  };
  ops.shellExecute = [](const std::wstring&) { Rec().calls.push_back("execute"); };
  ops.revealItem = [](const std::wstring& p) {
    Rec().revealed = p;
    return Rec().revealWorks;
  };
  ops.exploreFolder = [](const std::wstring& p) { Rec().explored = p; };
  ops.properties = [](const std::wstring& p) { Rec().properties = p; };
  ops.startThread = [](ZemOpenJob* job) {
    // A refused job is neither run nor deleted here, and no "thread" entry is made. Only an
    // accepted job is owned, and therefore deleted, by this function.
    if (!Rec().threadStarts) return false;
    Rec().calls.push_back("thread");
    ZemRunOpenJob(*job);  // run at once: the order stays observable
    delete job;
    return true;
  };
  ops.submitRating = [](int32_t id, int32_t value) { Rec().ratings.push_back({id, value}); };
  return ops;
}

// Combines the scripted index with the recording shell and a folder of real files, because opening
// and deleting look at the disk.
class FileOpsTest : public LinksTest {
 protected:
  void SetUp() override {
    LinksTest::SetUp();
    // The record outlives a single test, so it starts afresh here.
    Rec() = ShellRecord();
    const ZemShellOps ops = RecordingShell();
    ZemSetShellOpsForTests(&ops);
    FakeReset();
    folder_ = TempFolder();
  }
  void TearDown() override {
    // The test hooks are removed first. The folder is then deleted with its contents, and the
    // base, which still needs w_, comes last.
    ZemSetShellOpsForTests(nullptr);
    ZemSetRecycleForTests(nullptr);
    if (w_ && w_->hwnd) DestroyWindow(w_->hwnd);
    SHFILEOPSTRUCTW op{};
    // The shell expects a list that ends in two nulls. One is appended here, and c_str() supplies
    // the other.
    const std::wstring from = folder_ + L'\0';
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    SHFileOperationW(&op);
    LinksTest::TearDown();
  }
  // A window handle for the clipboard's owner.
  void GiveWindow() {
    // The window is created hidden. TearDown destroys it, so a test that calls this has no cleanup
    // to do.
    w_->hwnd = CreateWindowExW(0, L"STATIC", L"links", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w_->hwnd, nullptr);
  }
  std::wstring folder_;
};

// The folder value ends in a backslash and, for a folder, is the folder itself. A leading dot does
// not start an extension, so ".cfg" is all stem. Only the last dot splits: "report.final.pdf"
// gives "report.final" and "pdf". The drive "D:" becomes "D:\" in every field but the extension.
TEST_F(FileOpsTest, PlaceholdersOfFilesFoldersAndDrives) {
  struct Case {
    const char* path;
    bool dir;
    char drive;
    const wchar_t *full, *folder, *name, *stem, *ext;
  } cases[] = {
      {"C:\\a\\b.txt", false, 0, L"C:\\a\\b.txt", L"C:\\a\\", L"b.txt", L"b", L"txt"},
      {"C:\\a\\.cfg", false, 0, L"C:\\a\\.cfg", L"C:\\a\\", L".cfg", L".cfg", L""},
      {"C:\\a", true, 0, L"C:\\a", L"C:\\a\\", L"a", L"a", L""},
      {"D:", true, 'D', L"D:\\", L"D:\\", L"D:\\", L"D:\\", L""},
      {"report.final.pdf", false, 0, L"report.final.pdf", L"report.final.pdf", L"report.final.pdf", L"report.final",
       L"pdf"},
  };
  // Ids run from 11 in table order, so the checks after the loop can name 13 for the folder "C:\a"
  // and 11 for the first file.
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Add(++id, c.path, c.dir, c.drive);
    ZemFavoritePlaceholderValues v;
    ASSERT_TRUE(ZemFavoritePlaceholders(id, &v));
    EXPECT_EQ(v.path, c.full);
    EXPECT_EQ(v.folder, c.folder);
    EXPECT_EQ(v.name, c.name);
    EXPECT_EQ(v.stem, c.stem);
    EXPECT_EQ(v.extension, c.ext);
    EXPECT_EQ(v.isFolder, c.dir);
  }
  // The favourites' record carries the same values.
  ZemFavoriteValues fav;
  bool folder = false;
  ASSERT_TRUE(ZemFavoritePlaceholders(13, &fav, &folder));
  EXPECT_EQ(fav.parentFolder, L"C:\\a\\");
  EXPECT_TRUE(folder);
  // An id the index does not hold, or no engine: false, the record untouched.
  ZemFavoritePlaceholderValues untouched;
  untouched.path = L"kept";
  EXPECT_FALSE(ZemFavoritePlaceholders(99, &untouched));
  EXPECT_FALSE(ZemFavoritePlaceholders(-1, &untouched));
  // File 11 is still in the index, so the failures that follow come from the absent engine alone.
  Fakes().engine = false;
  EXPECT_FALSE(ZemFavoritePlaceholders(11, &untouched));
  EXPECT_EQ(untouched.path, L"kept");
  EXPECT_EQ(ZemFilePath(11), L"");
}

// Quotes are added only where the path needs them and the command has none: "C:\a b.txt" for %L
// gains a pair, while "C:\a.txt" stays bare. %* becomes empty, which leaves the space before it.
// In "%%1" the first percent sign stays and %1 is filled. A percent sign that begins no
// placeholder is kept and does not count as filled.
TEST_F(FileOpsTest, TokenCommandLineFillsThePathAndKeepsOneQuotePair) {
  struct Case {
    const wchar_t *command, *path, *line;
    bool filled;
  } cases[] = {
      {L"\"C:\\x\\app.exe\" \"%1\"", L"C:\\my docs\\a.txt", L"\"C:\\x\\app.exe\" \"C:\\my docs\\a.txt\"", true},
      {L"app.exe %1 %*", L"C:\\a.txt", L"app.exe C:\\a.txt ", true},
      {L"app.exe %L", L"C:\\a b.txt", L"app.exe \"C:\\a b.txt\"", true},
      {L"app.exe \"%V\"", L"C:\\ab.txt", L"app.exe \"C:\\ab.txt\"", true},
      {L"app.exe 100%", L"C:\\a.txt", L"app.exe 100%", false},
      {L"app.exe %%1", L"C:\\a.txt", L"app.exe %C:\\a.txt", true},
      {L"app.exe", L"C:\\a.txt", L"app.exe", false},
      {L"app.exe \"%1", L"C:\\a b\\c.txt", L"app.exe \"\"C:\\a b\\c.txt\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ZemWideToUtf8(c.command));
    std::wstring line;
    EXPECT_EQ(ZemTokenCommandLine(c.command, c.path, &line), c.filled);
    // The line is compared only when a placeholder was filled, as the result says whether the line
    // carries the path.
    if (c.filled) EXPECT_EQ(line, c.line);
  }
  EXPECT_TRUE(ZemCommandPlaceholdersUsable(L"a %1 %* %L %V 100%"));
  EXPECT_FALSE(ZemCommandPlaceholdersUsable(L"a %I"));
  // One unsupported placeholder rules the whole command out, even beside a usable %1.
  EXPECT_FALSE(ZemCommandPlaceholdersUsable(L"a %D %1"));
}

// The order is the shell's token, then the shell's dispatch, then a plain execute, each tried only
// when the one before it failed or does not apply. A folder, a delegate handler, an unusable
// placeholder or a missing shell process skips the token. An elevated open goes straight to the
// plain execute.
TEST_F(FileOpsTest, OpenTakesTheWaysInOrder) {
  // A real file is needed, because a path that does not exist is answered with a dialog instead.
  // The space in its name shows whether the quoting holds.
  const std::wstring file = MakeFile(folder_, L"a b.txt");
  struct Case {
    const char* name;
    std::wstring path;
    bool elevated;
    std::wstring delegate, command;
    unsigned long pid;
    bool token, dispatch;
    std::vector<std::string> calls;
    std::wstring tokenLine;
  } cases[] = {
      {"token", file, false, L"", L"\"runchild.exe\" \"%1\"", 7, true, true, {"thread", "token"},
       L"\"runchild.exe\" \"" + file + L"\""},
      {"no placeholder: explorer", file, false, L"", L"viewer.exe", 7, true, true, {"thread", "token"},
       L"explorer.exe \"" + file + L"\""},
      {"delegate handler", file, false, L"{guid}", L"a.exe %1", 7, true, true, {"thread", "dispatch"}, L""},
      {"%I in the command", file, false, L"", L"a.exe %I", 7, true, true, {"thread", "dispatch"}, L""},
      {"no shell window (a plain prefix)", file, false, L"", L"a.exe %1", 0, true, true, {"thread", "dispatch"}, L""},
      {"both fail", file, false, L"", L"a.exe %1", 7, false, false, {"thread", "token", "dispatch", "execute"}, L""},
      {"folder", folder_, false, L"", L"a.exe %1", 7, true, false, {"thread", "dispatch", "execute"}, L""},
      {"elevated", file, true, L"", L"a.exe %1", 7, true, true, {"thread", "execute"}, L""},
      {"elevated folder", folder_, true, L"", L"a.exe %1", 7, true, true, {"thread", "execute"}, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, or the calls of the previous one would be counted again.
    Rec() = ShellRecord();
    Rec().delegate = c.delegate;
    Rec().command = c.command;
    Rec().shellPid = c.pid;
    Rec().tokenWorks = c.token;
    Rec().dispatchWorks = c.dispatch;
    w_->openElevated = c.elevated;
    ZemOpenFile(c.path);
    EXPECT_EQ(Rec().calls, c.calls);
    // An empty expected line means that it is not compared. The "both fail" case does try the
    // token, but only its order matters there.
    if (!c.tokenLine.empty()) EXPECT_EQ(Rec().tokenLine, c.tokenLine);
  }
  // Synchronous, and a thread that cannot start: the same ways on this thread.
  for (bool async : {false, true}) {
    Rec() = ShellRecord();
    Rec().threadStarts = false;
    w_->openElevated = false;
    // With async off no thread is asked for. With it on, the thread is refused. Both runs end with
    // "token" alone, which shows that the work was done on the calling thread.
    w_->openAsync = async;
    ZemOpenFile(file);
    EXPECT_EQ(Rec().calls, std::vector<std::string>{"token"});
  }
}

TEST_F(FileOpsTest, OpenRatesHidesAndLetsAPluginTakeIt) {
  const std::wstring file = MakeFile(folder_, L"rated.txt");
  // The index must hold the same path as the disk, since the rating finds its id by looking up the
  // opened path.
  Add(42, ZemWideToUtf8(file));
  GiveWindow();
  // Shown without taking the focus. It has to be visible first, or the check for hiding would
  // prove nothing.
  ShowWindow(w_->hwnd, SW_SHOWNA);
  // 打开评分 2: the rating job of the id; 打开后隐藏: hidden.
  w_->hideAfterOpen = true;
  ZemOpenFile(file);
  EXPECT_EQ(Rec().ratings, (std::vector<std::pair<int32_t, int32_t>>{{42, 2}}));
  EXPECT_FALSE(IsWindowVisible(w_->hwnd));
  // The plug-in host is asked even when it declines, and the normal open follows.
  ASSERT_EQ(Fakes().openRequests.size(), 1u);
  // 打开评分 0; the rating field off; a file the index does not know: no job.
  Rec().ratings.clear();
  // Each of these three opens lacks one condition for a rating. The settings are put back in
  // between, so only one is missing at a time.
  w_->openRating = 0;
  ZemOpenFile(file);
  w_->openRating = 2;
  Fakes().ratingField = false;
  ZemOpenFile(file);
  Fakes().ratingField = true;
  ZemOpenFile(MakeFile(folder_, L"unknown.txt"));
  EXPECT_TRUE(Rec().ratings.empty());
  // A plug-in takes the open: no launch, no rating, no hiding.
  Rec() = ShellRecord();
  Fakes().pluginTakesOpen = true;
  // The opens above hid the window, so it is shown again before the check that a taken open leaves
  // it visible.
  ShowWindow(w_->hwnd, SW_SHOWNA);
  ZemOpenFile(file);
  EXPECT_TRUE(Rec().calls.empty());
  EXPECT_TRUE(Rec().ratings.empty());
  EXPECT_TRUE(IsWindowVisible(w_->hwnd));
}

TEST_F(FileOpsTest, AMissingPathAsksNobodyAndSaysWhichPath) {
  // The name contains quotes and "%1", so the test shows that the path appears in the message as
  // it is and is not taken for a placeholder.
  const std::wstring missing = folder_ + L"\\gone \"%1\".txt";
  ZemOpenFile(missing);
  // An empty path asks nothing, which is why two opens leave just one question.
  ZemOpenFile(L"");
  ASSERT_EQ(Fakes().asks.size(), 1u);
  EXPECT_EQ(Fakes().asks[0].title, ZemTr(L"对话框.无法打开"));
  EXPECT_EQ(Fakes().asks[0].message, ZemFormat(ZemTr(L"对话框.文件不存在"), missing));
  // The buttons are handed over as JSON text. Parsing it shows that it is well formed and lets the
  // fields be checked without depending on their order.
  picojson::value buttons;
  ASSERT_EQ(picojson::parse(buttons, Fakes().asks[0].buttons), "");
  ASSERT_TRUE(buttons.is<picojson::array>());
  ASSERT_EQ(buttons.get<picojson::array>().size(), 1u);
  EXPECT_EQ(buttons.get(0).get("text").to_str(), ZemTrUtf8(L"通用词.确定"));
  EXPECT_EQ(buttons.get(0).get("style").to_str(), "primary");
  // The missing file is noticed before the plug-in host or the shell is involved.
  EXPECT_TRUE(Fakes().openRequests.empty());
  EXPECT_TRUE(Rec().calls.empty());
}

// Only an item shown selected counts as revealed: a link reports the rest.
TEST_F(FileOpsTest, RevealTurnsSlashesAndFallsBackToTheFolder) {
  // The shell is given backslashes, so forward slashes in the path are converted before the call.
  EXPECT_TRUE(ZemExploreFileSelected(L"C:/a/b.txt"));
  EXPECT_EQ(Rec().revealed, L"C:\\a\\b.txt");
  EXPECT_EQ(Rec().explored, L"");
  Rec().revealWorks = false;
  // When the item cannot be selected its folder is opened instead: "C:/a/b.txt" explores "C:\a".
  // The result is still false, because the item itself was not shown.
  EXPECT_FALSE(ZemExploreFileSelected(L"C:/a/b.txt"));
  EXPECT_EQ(Rec().explored, L"C:\\a");
  EXPECT_FALSE(ZemExploreFileSelected(L""));
  // No folder before the name (or only a leading backslash): nothing explored.
  Rec().explored.clear();
  ZemExploreFile(L"\\b.txt");
  ZemExploreFile(L"b.txt");
  ZemExploreFile(L"");
  EXPECT_EQ(Rec().explored, L"");
  // An empty path does not reach the shell, so the record stays empty.
  ZemShowFileProperties(L"");
  EXPECT_EQ(Rec().properties, L"");
  ZemShowFileProperties(L"C:\\a\\b.txt");
  EXPECT_EQ(Rec().properties, L"C:\\a\\b.txt");
}

// ---- Delete ----

struct RecycleRecord {
  // The list is kept as one string with its embedded nulls, so the separators can be checked along
  // with the names.
  int calls = 0;
  std::wstring list;
};
RecycleRecord& Recycled() {
  static RecycleRecord r;
  return r;
}
// Reports success and leaves the disk alone, so the made-up paths in the tests do not have to
// exist.
int RecordRecycle(HWND, const std::wstring& list) {
  ++Recycled().calls;
  Recycled().list = list;
  return 0;
}

// The question counts the selected rows, 3 here including the drive root, while the list given to
// the recycle step leaves the root out. That list is 27 characters: 10 and 14 for the two paths, a
// null after each, and one more to end it.
TEST_F(FileOpsTest, DeleteAsksWithQuotedLabelsAndRecyclesOnlyOnTheDeleteButton) {
  ZemSetRecycleForTests(RecordRecycle);
  Recycled() = RecycleRecord();
  const int32_t a = Add(1, "C:\\a\\x.txt");
  const int32_t root = Add(2, "D:", true, 'D');
  const int32_t b = Add(3, "C:\\a\\y \"q\".txt");
  Select({a, root, b});
  // The answer is the index of the pressed button. Delete is button 0 and cancel is button 1; -1
  // covers a dialog that gave no choice.
  Fakes().askAnswer = 0;
  ZemDeleteFiles();
  ASSERT_EQ(Fakes().asks.size(), 1u);
  EXPECT_EQ(Fakes().asks[0].title, ZemTr(L"通用词.删除"));
  EXPECT_EQ(Fakes().asks[0].message, ZemFormat(ZemTr(L"对话框.删除确认"), L"3"));
  picojson::value buttons;
  ASSERT_EQ(picojson::parse(buttons, Fakes().asks[0].buttons), "");
  ASSERT_EQ(buttons.get<picojson::array>().size(), 2u);
  EXPECT_EQ(buttons.get(0).get("style").to_str(), "danger");
  EXPECT_EQ(buttons.get(1).get("text").to_str(), ZemTrUtf8(L"通用词.取消"));
  // The cancel button carries no style key at all, rather than an empty one.
  EXPECT_FALSE(buttons.get(1).contains("style"));
  // The drive root is never deleted.
  EXPECT_EQ(Recycled().list, std::wstring(L"C:\\a\\x.txt\0C:\\a\\y \"q\".txt\0\0", 27));
  // Cancel, closed, or another dialog open: nothing.
  for (int answer : {1, -1}) {
    // Cleared for each answer, so the zero below belongs to this round.
    Recycled() = RecycleRecord();
    Fakes().askAnswer = answer;
    ZemDeleteFiles();
    EXPECT_EQ(Recycled().calls, 0);
  }
  // Only drive roots: asked, nothing deleted; nothing selected: not asked.
  Fakes().askAnswer = 0;
  // The earlier questions are dropped, so the count stays at 1 only if the empty selection asks
  // nothing.
  Fakes().asks.clear();
  Select({root});
  ZemDeleteFiles();
  EXPECT_EQ(Fakes().asks.size(), 1u);
  EXPECT_EQ(Recycled().calls, 0);
  Select({});
  ZemDeleteFiles();
  EXPECT_EQ(Fakes().asks.size(), 1u);
}

// The shell moved one of two files; the other stayed (in use, say). Only the
// moved one leaves the index, with its lists updated; nothing leaves it when
// the question is cancelled.
int RecycleFirstOnly(HWND, const std::wstring& list) {
  ++Recycled().calls;
  // The names are separated by nulls and c_str() is read up to the first of them, so this deletes
  // the first file of the list and leaves the second.
  DeleteFileW(list.c_str());
  return 0x78;  // the shell's code for a partly done operation: not looked at
}

// The recycle step returns a nonzero code although one file is gone, so the code cannot decide
// what leaves the index. What counts is which file has left the disk.
TEST_F(FileOpsTest, WhatTheRecycleTookLeavesTheIndexAndWhatStayedDoesNot) {
  ZemSetRecycleForTests(RecycleFirstOnly);
  Recycled() = RecycleRecord();
  const std::wstring gone = MakeFile(folder_, L"gone 报告.txt");
  const std::wstring kept = MakeFile(folder_, L"kept.txt");
  Select({Add(1, ZemWideToUtf8(gone)), Add(2, ZemWideToUtf8(kept))});
  // Cancel comes first, while both files exist: the index must stay as it is and the recycle step
  // must not run. The call count of 1 further down covers both rounds.
  Fakes().askAnswer = 1;
  ZemDeleteFiles();
  EXPECT_TRUE(Fakes().removedPaths.empty());
  Fakes().askAnswer = 0;
  ZemDeleteFiles();
  EXPECT_EQ(Recycled().calls, 1);
  EXPECT_FALSE(Exists(gone));
  EXPECT_TRUE(Exists(kept));
  // The entry has no "(not updated)" mark, so the removal was also asked to update the orders and
  // the results.
  EXPECT_EQ(Fakes().removedPaths, std::vector<std::string>{ZemWideToUtf8(gone)});
}

// Checks both sides of the limit: 30000 rows pass without a notice and 30001 give one. The notice
// does not replace the question, which is asked in both rounds.
TEST_F(FileOpsTest, MoreThan30000SelectedRowsAreNoticedBeforeTheQuestion) {
  ZemSetRecycleForTests(RecordRecycle);
  for (int n : {30000, 30001}) {
    SCOPED_TRACE(n);
    // Emptied so that the rows of the second round count from 0 again instead of following those
    // of the first.
    Fakes().rows.clear();
    Fakes().files.clear();
    std::vector<int32_t> rows;
    for (int i = 0; i < n; ++i) rows.push_back(Add(1000 + i, "C:\\f\\" + std::to_string(i)));
    Select(rows);
    FakeReset();
    Fakes().asks.clear();
    // The answer is cancel, so no round gets as far as recycling.
    Fakes().askAnswer = 1;
    ZemDeleteFiles();
    const size_t notices = std::count(FakeCalls().begin(), FakeCalls().end(), std::string("ZemShowNotice"));
    EXPECT_EQ(notices, n > 30000 ? 1u : 0u);
    EXPECT_EQ(Fakes().asks.size(), 1u);
  }
}

// No recycle hook is installed here, so the file really moves. The test is skipped unless the
// environment names a separate data folder.
TEST_F(FileOpsTest, DeleteMovesTheFileIntoTheTestsTrash) {
  wchar_t home[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"XDG_DATA_HOME", home, MAX_PATH))
    GTEST_SKIP() << "XDG_DATA_HOME unset: the user's own trash would be used";
  // Process ids come round again: the time makes the name one the trash has not seen.
  const std::wstring name =
      L"trashed-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) + L".txt";
  const std::wstring file = MakeFile(folder_, name);
  Select({Add(5, ZemWideToUtf8(file))});
  GiveWindow();
  Fakes().askAnswer = 0;
  ZemDeleteFiles();
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(Fakes().removedPaths, std::vector<std::string>{ZemWideToUtf8(file)});
  // The trash folder of the build (drive T:), where Wine moved it.
  const std::wstring trashed = L"T:\\trash-home\\Trash\\files\\" + name;
  EXPECT_TRUE(Exists(trashed)) << ZemWideToUtf8(std::wstring(home));
  // The trash lies outside the test's folder, so TearDown would not remove this file.
  DeleteFileW(trashed.c_str());
}

// ---- The clipboard ----

std::wstring ClipboardText() {
  // Reads through the program's own clipboard code. A failed read fails the test and returns an
  // empty text.
  std::wstring text;
  EXPECT_TRUE(ZemClipboardGetText(&text));
  return text;
}

struct FileList {
  std::vector<std::wstring> paths;
  DWORD effect = 0;
};
// Reads the clipboard with the system's calls instead of the program's, so the file list is
// checked as another program would see it. If the clipboard cannot be opened, the list is empty
// and the effect is 0.
FileList ReadFileList() {
  FileList out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE h = GetClipboardData(CF_HDROP)) {
    if (HDROP drop = static_cast<HDROP>(GlobalLock(h))) {
      // The index 0xFFFFFFFF asks for the number of files instead of a name.
      const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < n; ++i) {
        wchar_t name[MAX_PATH];
        DragQueryFileW(drop, i, name, MAX_PATH);
        out.paths.push_back(name);
      }
      // The handle belongs to the clipboard, so it is unlocked but not freed.
      GlobalUnlock(h);
    }
  }
  if (HANDLE h = GetClipboardData(RegisterClipboardFormatW(L"Preferred DropEffect"))) {
    if (const DWORD* e = static_cast<const DWORD*>(GlobalLock(h))) {
      out.effect = *e;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return out;
}

// Another program's text (the own sequence number is not recorded).
void ForeignText(const wchar_t* text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The length includes the terminating null, which readers of this format rely on to find the
  // end.
  const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  memcpy(GlobalLock(h), text, bytes);
  GlobalUnlock(h);
  // Once this succeeds the memory belongs to the system, so it must not be freed here.
  SetClipboardData(CF_UNICODETEXT, h);
  CloseClipboard();
}

TEST_F(FileOpsTest, FileListBlockLayout) {
  const std::string block = ZemFileListBlock({L"C:\\a", L"D:\\bc"});
  // 20 bytes of header and 12 characters of two bytes: 4 and 5 for the names, a null after each,
  // and a final null to end the list. That makes 20 + 24 = 44.
  ASSERT_EQ(block.size(), 44u);
  const uint32_t* header = reinterpret_cast<const uint32_t*>(block.data());
  EXPECT_EQ(header[0], 20u);  // pFiles
  EXPECT_EQ(header[4], 1u);   // fWide
  const wchar_t* text = reinterpret_cast<const wchar_t*>(block.data() + 20);
  // Built with an explicit length, since a plain literal would end at the first null.
  EXPECT_EQ(std::wstring(text, 12), std::wstring(L"C:\\a\0D:\\bc\0\0", 12));
}

TEST_F(FileOpsTest, CopyTextOfNamesAndPaths) {
  GiveWindow();
  // A file and a drive root. The root has no name to copy, so copying names leaves an empty second
  // line, while copying paths gives "D:\". Lines are joined by a line break, with none added after
  // the last.
  Select({Add(1, "C:\\a\\b.txt"), Add(2, "D:\\", true, 'D')});
  ZemCopySelectionText(true);
  EXPECT_EQ(ClipboardText(), L"b.txt\r\n");
  ZemCopySelectionText(false);
  EXPECT_EQ(ClipboardText(), L"C:\\a\\b.txt\r\nD:\\");
  // No selection: copying paths leaves an empty text; copying files leaves the clipboard alone.
  Select({});
  ZemCopySelectionText(false);
  EXPECT_EQ(ClipboardText(), L"");
  // A known text is put there first, so that any write by the two calls below would show.
  ZemClipboardSetTextOwned(w_->hwnd, L"kept");
  ZemClipboardSetFilesCopy();
  ZemClipboardSetFilesCut();
  EXPECT_EQ(ClipboardText(), L"kept");
  EXPECT_FALSE(ZemCutRowsAny());
}

TEST_F(FileOpsTest, CopyAndCutPutTheFileListAndCutMarksClearOnAnotherProgramsChange) {
  GiveWindow();
  // The rows are 0, 1 and 2. The last name is given as UTF-8 bytes and must come back as the wide
  // text "报告".
  Select({Add(1, "C:\\a\\one.txt"), Add(2, "C:\\a\\two words.txt"), Add(3, "C:\\b\\\xE6\x8A\xA5\xE5\x91\x8A.doc")});
  ZemClipboardSetFilesCopy();
  FileList list = ReadFileList();
  EXPECT_EQ(list.paths, (std::vector<std::wstring>{L"C:\\a\\one.txt", L"C:\\a\\two words.txt", L"C:\\b\\报告.doc"}));
  // The effect is what tells a paste apart: 1 asks for a copy and 2, after a cut, for a move. Only
  // the cut marks its rows.
  EXPECT_EQ(list.effect, 1u);
  EXPECT_FALSE(ZemCutRowsAny());

  ZemClipboardSetFilesCut();
  list = ReadFileList();
  EXPECT_EQ(list.paths.size(), 3u);
  EXPECT_EQ(list.effect, 2u);
  EXPECT_TRUE(ZemIsCutRow(0) && ZemIsCutRow(2));
  // Row 3 does not exist, and a row outside the cut must not count as marked.
  EXPECT_FALSE(ZemIsCutRow(3));
  // The program's own writes keep the marks.
  ZemOnClipboardUpdate(w_->hwnd);
  // The text replaces the file list, yet the marks stay: they depend on who changed the clipboard,
  // not on what it holds.
  ZemClipboardSetTextOwned(w_->hwnd, L"own text");
  ZemOnClipboardUpdate(w_->hwnd);
  EXPECT_TRUE(ZemCutRowsAny());
  // Another program's change clears them.
  ForeignText(L"someone else");
  ZemOnClipboardUpdate(w_->hwnd);
  EXPECT_FALSE(ZemCutRowsAny());
}

// A helper process holds the clipboard for 40 ms or 5000 ms. Ten tries 20 ms apart span about 200
// ms, so the first hold ends in time and the copy succeeds, while the second outlasts the tries
// and the copy gives up.
TEST_F(FileOpsTest, AClipboardHeldByAnotherProcessIsTriedTenTimesThenLeftAlone) {
  GiveWindow();
  Select({Add(1, "C:\\a\\one.txt")});
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring helper(self);
  helper = helper.substr(0, helper.rfind(L'\\')) + L"\\runchild.exe";
  // Held briefly (released within the 10 tries 20 ms apart), or for far longer.
  for (int holdMs : {40, 5000}) {
    SCOPED_TRACE(holdMs);
    // Replaces the file list left by the previous round, which could otherwise be mistaken for
    // this round's copy.
    ZemClipboardSetTextOwned(w_->hwnd, L"before");
    const std::wstring marker = folder_ + L"\\held-" + std::to_wstring(holdMs);
    std::wstring line = L"runchild.exe --hold-clipboard " + std::to_wstring(holdMs) + L" \"" + marker + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(helper.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &si, &pi));
    // The helper creates the marker, and the copy must not start before it is there. The wait ends
    // after about ten seconds.
    for (int i = 0; i < 1000 && !Exists(marker); ++i) Sleep(10);
    ASSERT_TRUE(Exists(marker));
    ZemClipboardSetFilesCopy();
    // The long hold is cut short so the test need not sit through it. The helper must be gone
    // before ReadFileList runs, or the clipboard could still be held and the empty list would say
    // nothing about the copy.
    if (holdMs > 1000) TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(ReadFileList().paths.size(), holdMs < 1000 ? 1u : 0u);
  }
}

}  // namespace

namespace {

// ---- The real ways under Wine ----

std::wstring Runchild() {
  // The helper program is expected beside the test program, whatever the current directory is.
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self);
  return dir.substr(0, dir.rfind(L'\\')) + L"\\runchild.exe";
}

// Waits up to about 20 seconds for another process to write the file. An empty file counts as not
// ready. The bytes are taken as two-byte characters, at most 2048 of them, and a timeout returns
// an empty text.
std::wstring WaitForText(const std::wstring& path) {
  for (int i = 0; i < 2000; ++i) {
    // Sharing for writing lets the file be opened while the other process still has it open for
    // writing.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      char buffer[4096];
      DWORD n = 0;
      ReadFile(h, buffer, sizeof buffer, &n, nullptr);
      CloseHandle(h);
      if (n > 0) return std::wstring(reinterpret_cast<const wchar_t*>(buffer), n / 2);
    }
    Sleep(10);
  }
  return {};
}

// What the real launches need and leave behind. The lambdas capture nothing, so the command and
// the process id reach them through here too.
struct RealWays {
  std::vector<std::string> ways;
  std::wstring command;
  unsigned long pid = 0;
};
RealWays& Real() {
  static RealWays r;
  return r;
}

// Opens on the calling thread, so the ways tried are all recorded by the time ZemOpenFile returns.
class RealOpenTest : public FileOpsTest {
 protected:
  void SetUp() override {
    FileOpsTest::SetUp();
    Real() = RealWays();
    w_->openAsync = false;
  }
};

TEST_F(RealOpenTest, WithoutAShellWindowTheShellsDispatchRunsTheFile) {
  // Only the shell process is answered (none, as in a plain prefix); the
  // dispatch is the real one, the plain shell execute only recorded.
  ZemShellOps ops;
  ops.shellProcessId = [] { return 0ul; };
  ops.shellDispatch = [](const std::wstring& path) {
    Real().ways.push_back("dispatch");
    // The hooks are taken out before the real dispatch is called, so that it works with the actual
    // shell.
    ZemSetShellOpsForTests(nullptr);
    const bool ok = ZemShellDispatchOpen(path);
    return ok;
  };
  ops.shellExecute = [](const std::wstring&) { Real().ways.push_back("execute"); };
  ZemSetShellOpsForTests(&ops);
  const std::wstring marker = folder_ + L"\\dispatched.txt";
  // The script writes a marker file when it runs. A script shows that the file was really started,
  // and the space in its name tests how the path is passed on.
  const std::string script = "@echo off\r\necho ran> \"" + ZemWideToUtf8(marker) + "\"\r\n";
  const std::wstring cmd = MakeFile(folder_, L"write marker.cmd", script.c_str());
  ZemOpenFile(cmd);
  // A single entry shows that the dispatch reported success, since a failure would have added
  // "execute".
  EXPECT_EQ(Real().ways, std::vector<std::string>{"dispatch"});
  bool appeared = false;
  // The dispatch may return before the script has run, so the marker is awaited for up to about 20
  // seconds.
  for (int i = 0; i < 2000 && !appeared; ++i) {
    appeared = Exists(marker);
    if (!appeared) Sleep(10);
  }
  EXPECT_TRUE(appeared);
  std::printf("GetShellWindow here: %p; the .cmd %s\n", static_cast<void*>(GetShellWindow()),
              appeared ? "ran through the shell's dispatch" : "did not run");
}

TEST_F(RealOpenTest, TheTokenLaunchStartsTheAssociationWithTheShellsToken) {
  const std::wstring helper = Runchild();
  // "The shell": a helper process that sleeps; the association writes its argument into a file.
  // The test waits until the helper runs: a process ended while Wine still starts it can be left
  // behind holding the test's output open.
  const std::wstring ready = folder_ + L"\\shell ready.txt";
  // The helper first writes "1" to the ready file and then sleeps for 20 seconds, long enough to
  // serve as the shell. The line is a modifiable string because CreateProcessW may write to its
  // buffer.
  std::wstring line = L"runchild.exe --write \"" + ready + L"\" 1 --sleep 20000";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION shell{};
  ASSERT_TRUE(CreateProcessW(helper.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &si, &shell));
  ASSERT_EQ(WaitForText(ready), L"1");
  Real().pid = shell.dwProcessId;
  const std::wstring marker = folder_ + L"\\argument.txt";
  // The association starts the same helper, which writes the argument it received into the marker.
  // That makes the path visible exactly as the launched program saw it.
  Real().command = L"\"" + helper + L"\" --write \"" + marker + L"\" \"%1\"";
  ZemShellOps ops;
  ops.assocDelegate = [](const std::wstring&, std::wstring*) { return false; };
  ops.assocCommand = [](const std::wstring&, std::wstring* out) {
    *out = Real().command;
    return true;
  };
  ops.shellProcessId = [] { return Real().pid; };
  // Both fallbacks only record themselves, so a failed token launch shows up as an entry and not
  // as a program started another way.
  ops.shellDispatch = [](const std::wstring&) {
    Real().ways.push_back("dispatch");
    return true;
  };
  ops.shellExecute = [](const std::wstring&) { Real().ways.push_back("execute"); };
  ZemSetShellOpsForTests(&ops);
  const std::wstring file = MakeFile(folder_, L"my docs 报告.txt");
  ZemOpenFile(file);
  EXPECT_TRUE(Real().ways.empty()) << Real().ways.front();
  // The path has spaces and non-ASCII letters, so equality shows that quoting and characters
  // survived the launch.
  EXPECT_EQ(WaitForText(marker), file);
  TerminateProcess(shell.hProcess, 0);
  WaitForSingleObject(shell.hProcess, 10000);
  CloseHandle(shell.hThread);
  CloseHandle(shell.hProcess);
}

}  // namespace
