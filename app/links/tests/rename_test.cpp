// The in-place rename box (on real files) and the alias dialog.
#include <gtest/gtest.h>

#include "app/base/win32.h"

#include "app/links/rename.h"
#include "app/links/tests/fake_neighbours.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/ui/controls/edit_box.h"

namespace {

class RenameTest : public LinksTest {
 protected:
  void SetUp() override {
    LinksTest::SetUp();
    wchar_t dir[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, dir);
    // The process id keeps parallel runs of the test program apart, and the counter keeps the
    // tests of one run apart: the first test of process 1234 gets links-rename-1234-1.
    folder_ = std::wstring(dir) + L"\\links-rename-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++counter_);
    CreateDirectoryW(folder_.c_str(), nullptr);
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave the box open; cancel it while the fixture's
    // fakes are still in place.
    ZemRenameCommit(false);
    ZemSetAliasSubmitForTests(nullptr);
    ZemSetRenameMoveForTests(nullptr);
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder_ + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      // The search also yields "." and "..", for which DeleteFileW simply fails. The files must go
      // first because RemoveDirectoryW only removes an empty folder.
      do DeleteFileW((folder_ + L"\\" + fd.cFileName).c_str());
      while (FindNextFileW(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryW(folder_.c_str());
    LinksTest::TearDown();
  }
  // A real file of the folder as a row.
  int32_t File(const std::wstring& name, int32_t id) {
    const std::wstring path = folder_ + L"\\" + name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // The file was opened with share mode 0, so a handle left open would make the later rename
    // fail with a sharing violation.
    CloseHandle(h);
    return Add(id, ZemWideToUtf8(path));
  }
  bool OnDisk(const std::wstring& name) {
    return GetFileAttributesW((folder_ + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // Replaces the whole text of the box, whatever was selected. The ASSERT leaves only this helper,
  // not the calling test.
  void Type(const std::wstring& text) {
    ZemEditBox* box = ZemRenameEditBox();
    ASSERT_NE(box, nullptr);
    box->SetText(text, false);
  }
  std::wstring folder_;
  static inline int counter_ = 0;
};

// The key names the first fault found, and an empty key means the name is accepted. With two bad
// characters the leftmost decides: "a\t?b" reports the tab, "a?\tb" the question mark.
TEST_F(RenameTest, NameFaultsInOrder) {
  struct Case {
    const wchar_t* name;
    const wchar_t* key;
  } cases[] = {
      {L"", L"错误.文件名为空"},         {L".", L"错误.文件名点"},
      {L"..", L"错误.文件名点"},         {L"a?b.txt", L"错误.文件名含非法字符"},
      {L"a\tb", L"错误.文件名非法字符"}, {L"a\t?b", L"错误.文件名非法字符"},
      {L"a?\tb", L"错误.文件名含非法字符"}, {L"name.", L"错误.文件名结尾"},
      {L"name ", L"错误.文件名结尾"},    {L"a:b", L"错误.文件名含非法字符"},
      {L"报告 final.pdf", L""},           {L".gitignore", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ZemWideToUtf8(c.name));
    EXPECT_EQ(ZemRenameNameFault(c.name), c.key);
  }
  // Length is not a name fault here: 10000 letters pass.
  EXPECT_EQ(ZemRenameNameFault(std::wstring(10000, L'a')), L"");
}

// The selection runs from anchor 0 to the caret, which stops before the last dot: 12 for
// "report.final.pdf". A folder's dot starts no extension, so "a.b" is selected whole (3), and so
// is ".gitignore" (10), whose only dot comes first.
TEST_F(RenameTest, TheBoxSelectsTheNameWithoutItsExtension) {
  struct Case {
    const char* path;
    bool dir;
    int32_t caret;
  } cases[] = {
      {"C:\\x\\a.b", true, 3}, {"C:\\x\\.gitignore", false, 10}, {"C:\\x\\report.final.pdf", false, 12},
      {"C:\\x\\noext", false, 5},
  };
  int32_t id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const int32_t row = Add(++id, c.path, c.dir);
    ASSERT_TRUE(ZemRenameStart(row));
    EXPECT_FALSE(ZemRenameStart(row));  // one box at a time
    EXPECT_EQ(ZemRenameRow(), row);
    ZemEditBox* box = ZemRenameEditBox();
    EXPECT_EQ(box->anchor, 0);
    EXPECT_EQ(box->caret, c.caret);
    // Cancel before the next round, since a second start is refused while a box is open.
    ZemRenameCommit(false);
    EXPECT_FALSE(ZemRenameActive());
    EXPECT_EQ(ZemRenameRow(), -1);
  }
  // Refused: a drive root, a row without a file, no result, no engine.
  EXPECT_FALSE(ZemRenameStart(Add(50, "D:", true, 'D')));
  EXPECT_FALSE(ZemRenameStart(99));
  EXPECT_FALSE(ZemRenameStart(-1));
  // Comes last because the refusals above are meant to be tested with a result present.
  w_->result = nullptr;
  EXPECT_FALSE(ZemRenameStart(0));
  EXPECT_FALSE(ZemRenameActive());
}

TEST_F(RenameTest, EnterRenamesOnDiskAndFaultsKeepTheBoxOpen) {
  const int32_t row = File(L"old.txt", 1);
  File(L"taken.txt", 2);
  ASSERT_TRUE(ZemRenameStart(row));
  for (const wchar_t* bad : {L"a?b.txt", L"tab\t.txt", L"name.", L"name ", L".."}) {
    SCOPED_TRACE(ZemWideToUtf8(bad));
    Type(bad);
    ZemRenameCommit(true);
    EXPECT_TRUE(ZemRenameActive());
    // The expected text is derived from the fault function itself, so this checks that the fault
    // reaches the error line; which key belongs to which name is checked in NameFaultsInOrder.
    EXPECT_EQ(w_->errorText, ZemTr(ZemRenameNameFault(bad)));
  }
  // An existing name: the move fails, the box stays.
  Type(L"taken.txt");
  // "taken.txt" is a valid name, so it passes the name check and gets as far as the real move,
  // which must not overwrite the other file.
  ZemRenameCommit(true);
  EXPECT_TRUE(ZemRenameActive());
  EXPECT_EQ(w_->errorText, ZemTr(L"状态栏.重命名失败"));
  EXPECT_TRUE(OnDisk(L"old.txt"));
  // A typed character clears the error; Enter renames.
  Type(L"new name");
  ZemRenameOnChar(L's');
  EXPECT_EQ(w_->errorText, L"");
  Type(L"new 名字.txt");
  ZemRenameCommit(true);
  EXPECT_FALSE(ZemRenameActive());
  EXPECT_TRUE(OnDisk(L"new 名字.txt"));
  EXPECT_FALSE(OnDisk(L"old.txt"));
  EXPECT_EQ(w_->statusText, ZemFormat(ZemTr(L"状态栏.已重命名"), L"new 名字.txt"));
}

std::vector<std::pair<std::wstring, std::wstring>>& Moves() {
  static std::vector<std::pair<std::wstring, std::wstring>> m;
  return m;
}

TEST_F(RenameTest, AnUnchangedNameTouchesNothingButACaseChangeRenames) {
  ZemSetRenameMoveForTests([](const std::wstring& from, const std::wstring& to) {
    Moves().push_back({from, to});
    return true;
  });
  Moves().clear();
  const int32_t row = Add(1, "C:\\x\\Report.pdf");
  ASSERT_TRUE(ZemRenameStart(row));
  // The box still holds the name it opened with, so it closes without a move being asked for.
  ZemRenameCommit(true);
  EXPECT_FALSE(ZemRenameActive());
  EXPECT_TRUE(Moves().empty());
  ASSERT_TRUE(ZemRenameStart(row));
  Type(L"report.pdf");
  ZemRenameCommit(true);
  // An ASSERT, because the next line reads element 0. The comparison with the old name must be
  // case-sensitive for "Report.pdf" to "report.pdf" to count as a change.
  ASSERT_EQ(Moves().size(), 1u);
  EXPECT_EQ(Moves()[0].second, L"C:\\x\\report.pdf");
  // Escape cancels with the new text still in the box.
  ASSERT_TRUE(ZemRenameStart(row));
  Type(L"other.pdf");
  EXPECT_TRUE(ZemRenameKey(VK_ESCAPE));
  EXPECT_FALSE(ZemRenameActive());
  EXPECT_EQ(Moves().size(), 1u);
}

// A drive the engine does not watch never reports the rename: the index is
// told the new name at once; a watched drive's watcher tells it, and a move
// that failed or did not happen tells it nothing.
TEST_F(RenameTest, TheIndexIsToldTheNewNameOnlyForAnUnwatchedDriveAfterAMove) {
  struct Case {
    const char* drives;
    bool moves;
    const wchar_t* typed;
    std::vector<std::string> told;
  };
  // The drive list is a JSON array of strings that each hold JSON themselves. Watching D: does not
  // cover a file on C:, while a lower-case "c:" does. The last two cases tell nothing: one move
  // fails, the other is never made.
  const Case cases[] = {
      {"[]", true, L"b.txt", {"C:\\x\\a.txt -> b.txt"}},
      {R"(["{\"盘符\": \"D:\"}"])", true, L"名字.txt", {"C:\\x\\a.txt -> 名字.txt"}},
      {R"(["{\"盘符\": \"c:\"}"])", true, L"b.txt", {}},
      {"[]", false, L"b.txt", {}},
      {"[]", true, L"a.txt", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drives) + " " + ZemWideToUtf8(c.typed));
    Fakes().monitoredDrives = c.drives;
    Fakes().renamedPaths.clear();
    // Static so that the captureless lambda can read it; the assignment is separate because a
    // static initialiser would run only in the first round.
    static bool moves;
    moves = c.moves;
    ZemSetRenameMoveForTests([](const std::wstring&, const std::wstring&) { return moves; });
    Fakes().files.clear();
    Fakes().rows.clear();
    const int32_t row = Add(1, "C:\\x\\a.txt");
    ASSERT_TRUE(ZemRenameStart(row));
    Type(c.typed);
    ZemRenameCommit(true);
    // A failed move leaves the box open, which would make the next round's start fail.
    ZemRenameCommit(false);
    EXPECT_EQ(Fakes().renamedPaths, c.told);
  }
}

// Only a string entry that itself parses to an object with the drive key counts: a bare "C:"
// string or a directly nested object does not. Letter case is ignored, and text that is empty or
// not JSON names no drive.
TEST(DriveListNames, FindsTheLetterInTheEntriesOnly) {
  struct Case {
    const char* json;
    wchar_t letter;
    bool named;
  };
  const Case cases[] = {
      {"[]", L'C', false},
      {R"(["{\"盘符\": \"C:\"}", "{\"盘符\": \"Y:\"}"])", L'y', true},
      {R"(["{\"盘符\": \"C:\", \"USN会话\": 5}"])", L'C', true},
      {R"(["{\"盘符\": \"C:\"}"])", L'D', false},
      {R"(["C:"])", L'C', false},
      {R"([{"盘符": "C:"}])", L'C', false},
      {"not json", L'C', false},
      {"", L'C', false},
  };
  for (const Case& c : cases) EXPECT_EQ(ZemDriveListNames(c.json, c.letter), c.named) << c.json;
}

TEST_F(RenameTest, CharactersGoToTheBoxWhileItIsOpen) {
  const int32_t row = Add(1, "C:\\x\\a.txt");
  // With no box open the character is not taken, and the false result tells the caller so.
  EXPECT_FALSE(ZemRenameOnChar(L'z'));
  ASSERT_TRUE(ZemRenameStart(row));
  EXPECT_EQ(Fakes().searchBoxBlurs, 1);
  EXPECT_TRUE(ZemRenameOnChar(L'z'));  // replaces the selected "a"
  EXPECT_EQ(ZemRenameEditBox()->text, L"z.txt");
  EXPECT_TRUE(ZemRenameBoxCommand(3));  // select all
  EXPECT_TRUE(ZemRenameOnChar(L'q'));
  EXPECT_EQ(ZemRenameEditBox()->text, L"q");
}

// ---- Aliases ----

struct AliasJob {
  int32_t id;
  std::wstring text;
};
std::vector<AliasJob>& Jobs() {
  static std::vector<AliasJob> j;
  return j;
}
int g_submitAnswer = 0;

TEST_F(RenameTest, AliasesAreQueuedSetOrClearedWithTheirStatus) {
  ZemSetAliasSubmitForTests([](int32_t id, const std::wstring& text) {
    Jobs().push_back({id, text});
    return g_submitAnswer;
  });
  Jobs().clear();
  const int32_t a = Add(10, "C:\\a"), b = Add(11, "C:\\b"), c = Add(12, "C:\\c");
  struct Case {
    std::vector<int32_t> rows;
    const wchar_t* text;
    int answer;
    const wchar_t* status;
  } cases[] = {
      {{a, b, c}, L"工作\x01", 1, L"提示.已排队待空闲"},
      {{a}, L"", 0, L"状态栏.已清除别名"},
      {{b}, L"项目", 0, L"状态栏.已设置别名"},
  };
  for (const Case& k : cases) {
    Jobs().clear();
    g_submitAnswer = k.answer;
    ZemAliasApply(k.rows, k.text);
    // One job per row: the first case hands in three rows and expects three submits.
    EXPECT_EQ(Jobs().size(), k.rows.size());
    // The text arrives unaltered, including the control character \x01 in the first case.
    EXPECT_EQ(Jobs()[0].text, k.text);
    EXPECT_EQ(w_->statusText, ZemTr(k.status));
  }
}

TEST_F(RenameTest, TheAliasDialogOpensWithTheAliasOrAPromptForMany) {
  const int32_t a = Add(10, "C:\\a\\f.txt");
  const int32_t d = Add(11, "D:", true, 'D');
  Fakes().files[10].alias = "旧别名";
  Select({a});
  ZemAliasEditStart();
  ASSERT_EQ(Fakes().inputs.size(), 1u);
  EXPECT_EQ(Fakes().inputs[0].text, L"旧别名");
  EXPECT_EQ(Fakes().inputs[0].prompt, ZemTr(L"对话框.文件别名说明"));
  EXPECT_EQ(Fakes().inputs[0].request, kZemAliasInputRequest);
  Select({d});
  ZemAliasEditStart();
  EXPECT_EQ(Fakes().inputs[1].prompt, ZemTr(L"对话框.驱动器别名说明"));
  // Row a has an alias, yet with two rows selected the box starts empty and the prompt gives the
  // count instead.
  Select({a, d});
  ZemAliasEditStart();
  EXPECT_EQ(Fakes().inputs[2].text, L"");
  EXPECT_EQ(Fakes().inputs[2].prompt, ZemFormat(ZemTr(L"对话框.批量别名说明"), L"2"));
  // The field switched off: the error text, no dialog.
  Fakes().aliasField = false;
  // The same two rows are still selected, so the switched-off field is the only reason left for no
  // fourth dialog to open.
  ZemAliasEditStart();
  EXPECT_EQ(Fakes().inputs.size(), 3u);
  EXPECT_EQ(w_->errorText, ZemTr(L"状态栏.别名字段未开启"));
}

}  // namespace
