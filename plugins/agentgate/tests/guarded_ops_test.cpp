// open_item, the user's confirmation and file_op over the fake host, with a
// scratch tree on disk: what the box asks, what each answer does, which paths
// the allowed folders admit (as given and as the file system resolves them),
// and that every refusal comes before the box and before any host file call.
// What needs indexed records (the danger check of open, ids as sources) is
// covered against tolvar.exe (tests/e2e/open_item.py, file_op.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include <atomic>
#include <thread>

#include "plugins/agentgate/core/confirm_wait.h"
#include "plugins/agentgate/ops/ops.h"
#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

using testing::FakeAnswer;

// The parser's error text is dropped, so a malformed literal shows up only as a failing
// expectation further on. Numbers become doubles, which hold the window token 4294967299 exactly.
picojson::value JV(const std::string& text) {
  picojson::value v;
  picojson::parse(v, text);
  return v;
}
// Wraps the text as a JSON string without parsing it, so a path's backslashes go in as they are.
// Through JV the same path needs JsonQuote first.
picojson::value SV(const std::string& text) { return picojson::value(text); }

// A fresh folder under the temporary folder, removed at the end.
class GuardedScratch {
 public:
  // The process id keeps test processes running side by side apart. Tests within one process get
  // the same name in turn, and Remove clears what an earlier process with that id may have left.
  // GetTempPathW ends its result with a backslash, so none is added.
  GuardedScratch() {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    root_ = std::wstring(tmp) + L"agentgate-guarded-" + std::to_wstring(GetCurrentProcessId());
    Remove(root_);
    CreateDirectoryW(root_.c_str(), nullptr);
  }
  ~GuardedScratch() { Remove(root_); }
  std::string Root() const { return WideToUtf8(root_); }
  std::string Path(const std::string& rel) const { return Root() + "\\" + rel; }
  // Makes one level only, so parents have to be listed before children ("work", then "work\\sub").
  // The result is ignored on purpose of reuse: a folder that is already there stays as it is, and
  // a loop may call this again.
  void Dir(const std::string& rel) const { CreateDirectoryW(Utf8ToWide(Path(rel)).c_str(), nullptr); }
  // Writes a one-byte file, replacing one of that name. The folder it goes into must have been
  // made with Dir before.
  void File(const std::string& rel) const {
    HANDLE h = CreateFileW(Utf8ToWide(Path(rel)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n;
    WriteFile(h, "x", 1, &n, nullptr);
    CloseHandle(h);
  }
  // True for a file as well as a folder, since only the existence of attributes is asked.
  bool Exists(const std::string& rel) const {
    return GetFileAttributesW(Utf8ToWide(Path(rel)).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

 private:
  // Works depth first, because RemoveDirectoryW takes only empty folders. A junction carries the
  // directory attribute and is walked like a folder, so links made in this tree must point inside
  // it; the link itself then goes with RemoveDirectoryW.
  static void Remove(const std::wstring& dir) {
    WIN32_FIND_DATAW d;
    HANDLE f = FindFirstFileW((dir + L"\\*").c_str(), &d);
    if (f != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = d.cFileName;
        // Without this skip the recursion would enter the folder itself again and climb into its
        // parent.
        if (name == L"." || name == L"..") continue;
        std::wstring p = dir + L"\\" + name;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          Remove(p);
        } else {
          DeleteFileW(p.c_str());
        }
      } while (FindNextFileW(f, &d));
      // Closed before the folder is removed: an open search handle would keep the directory from
      // going away.
      FindClose(f);
    }
    RemoveDirectoryW(dir.c_str());
  }
  std::wstring root_;
};

// Each test gets its own plugin and its own scratch tree. The starting configuration opens the
// disk gate and says nothing about confirmation, which leaves the box on. Members are destroyed in
// reverse order, so the scratch tree goes while the plugin still runs.
class GuardedOps : public ::testing::Test {
 protected:
  GuardedOps() : plugin_("\"允许改磁盘\":\"1\"") {}

  // The configuration with the disk gate on and these members.
  void Configure(const std::string& extra) {
    // Reconfigure replaces the whole configuration, so the gate is written again here each time. A
    // setting from an earlier call, such as the folder list, is gone unless extra repeats it.
    plugin_.Reconfigure("\"允许改磁盘\":\"1\"" + (extra.empty() ? "" : "," + extra));
  }
  // The folders travel as one string with a line for each, quoted so that newlines and backslashes
  // survive the JSON. An empty vector gives an empty list, which means no limit on folders. The
  // box stays on unless confirm is false.
  void AllowOnly(const std::vector<std::string>& folders, bool confirm = true) {
    std::string lines;
    for (const std::string& f : folders) lines += (lines.empty() ? "" : "\n") + f;
    Configure("\"允许操作的目录\":" + JsonQuote(lines) + ",\"危险动作要确认\":\"" + (confirm ? "1" : "0") + "\"");
  }
  // InvokeOp on a request thread while this thread runs the UI jobs.
  int Call(const char* name, const Args& args, std::string* out, std::string* err) {
    return testing::InvokePumping(name, args, out, err);
  }
  std::vector<std::string> ArgsOf(const char* name) { return plugin_.host().ArgsOf(name); }
  void Answer(FakeAnswer a) { plugin_.host().Script("ui.confirm", a); }
  // Code 1 means a button was pressed and out is its index in kGuardButtons: 0 is 执行, 1 is 取消.
  // Code 0 stands for a box that gave no button.
  static FakeAnswer Yes() {
    FakeAnswer a = FakeAnswer::Code(1);
    a.out = 0;
    return a;
  }
  static FakeAnswer No() {
    FakeAnswer a = FakeAnswer::Code(1);
    a.out = 1;
    return a;
  }

  testing::RunningPlugin plugin_;
  GuardedScratch scratch_;
};

// Also serves as a marker: with the box scripted to decline, this text proves that a request got
// past the argument and folder checks and reached the box.
const char* const kGuardDeclined = "用户取消了这次操作 (什么都没做)";
const char* const kGuardButtons = R"([{"text":"执行","style":"danger"},{"text":"取消"}])";

// Windows drops trailing dots and spaces from a name, so "x.exe. ." still opens x.exe and counts,
// while "setup." has no extension at all. Only the last part of the path is judged:
// "x.exe\\readme" and "a.exe\\" are not dangerous, and in "a.exe.txt" the last extension decides.
TEST(GuardedNames, DangerousExtensionsAreJudgedAsWindowsOpensTheName) {
  const struct {
    const wchar_t* path;
    bool dangerous;
  } cases[] = {
      {L"D:\\a.b\\readme", false},   {L"D:\\x\\setup.", false},      {L"D:\\x\\RUN.PS1", true},
      {L"C:\\tools\\x.exe", true},   {L"C:\\tools\\x.exe ", true},   {L"C:\\tools\\x.exe. .", true},
      {L"C:/tools/x.Exe", true},     {L"D:\\x\\help.chm", true},     {L"D:\\x\\old.pif", true},
      {L"D:\\x\\a.exe.txt", false},  {L"D:\\x.exe\\readme", false},  {L"D:\\x\\a.exe\\", false},
      {L"D:\\x\\app.appref-ms", true}, {L"D:\\x\\.", false},         {L"", false},
      {L"notes.txt", false},         {L"D:\\x\\a.exe_", false},      {L"D:\\x\\a.lnk", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDangerousExt(c.path), c.dangerous) << WideToUtf8(c.path);
}

TEST(GuardedNames, TheBoxListsTwelvePathsThenWhatIsLeftAndTheCount) {
  std::vector<std::string> five = {"a", "b", "c", "d", "e"};
  EXPECT_EQ(PathListing(five), "a\nb\nc\nd\ne\n(共 5 条)");
  std::vector<std::string> many;
  // Thirteen entries are one more than the box lists, so the remainder line says 1. Cut back to
  // exactly twelve, the listing must have no remainder line, only the count.
  for (int i = 1; i <= 13; ++i) many.push_back("p" + std::to_string(i));
  EXPECT_EQ(PathListing(many), "p1\np2\np3\np4\np5\np6\np7\np8\np9\np10\np11\np12\n… 另有 1 条\n(共 13 条)");
  many.resize(12);
  EXPECT_EQ(PathListing(many), "p1\np2\np3\np4\np5\np6\np7\np8\np9\np10\np11\np12\n(共 12 条)");
}

// 1500 is taken; zero, a negative number, text and 999999, which is above the default of 300000,
// fall back to the default. So the variable can never make the wait longer.
TEST(GuardedNames, TheConfirmationWaitIsShortenedOnlyByAValueInRange) {
  const struct {
    const wchar_t* value;
    uint32_t ms;
  } cases[] = {{nullptr, 300000}, {L"1500", 1500}, {L"0", 300000}, {L"-5", 300000}, {L"999999", 300000}, {L"x", 300000}};
  for (const auto& c : cases) {
    SetEnvironmentVariableW(L"ZEM_DEBUG_AGENTGATE_CONFIRM_MS", c.value);
    EXPECT_EQ(ConfirmWaitMs(), c.ms) << (c.value ? WideToUtf8(c.value) : "unset");
  }
  // The environment belongs to the whole process, so a value left behind would change the wait in
  // later tests. Passing nullptr deletes the variable.
  SetEnvironmentVariableW(L"ZEM_DEBUG_AGENTGATE_CONFIRM_MS", nullptr);
}

TEST_F(GuardedOps, EachAnswerOfTheBoxBecomesAStatusAndOnlyExecuteActs) {
  scratch_.File("a.txt");
  const std::string a = scratch_.Path("a.txt");
  const struct {
    FakeAnswer answer;
    int status;
    const char* error;
  } cases[] = {
      {Yes(), 200, ""},
      {No(), 403, kGuardDeclined},
      {FakeAnswer::Code(0), 403, kGuardDeclined},  // closed, or another box is open
      {FakeAnswer::Code(-5), 503, "ui.confirm: 目标不存在 (窗口已关/名字没找到)"},
  };
  plugin_.host().Script("DeleteToRecycle", FakeAnswer::Text(R"({"ok":1,"fail":0})"));
  for (const auto& c : cases) {
    // The delete stays scripted to succeed in each round, so an empty record means the plugin did
    // not ask for it. Clearing the calls makes the counts below belong to this case alone.
    plugin_.host().ClearCalls();
    Answer(c.answer);
    std::string out, err;
    // The token 4294967299 is 2^32 + 3. Cut to 32 bits it would arrive as 3, so the expected text
    // below also proves that its full width is kept.
    EXPECT_EQ(Call("file_op", {{"操作", SV("delete")}, {"路径", JV("[" + JsonQuote(a) + "]")}, {"窗口", JV("4294967299")}},
                   &out, &err),
              c.status)
        << err;
    EXPECT_EQ(err, c.error);
    EXPECT_EQ(ArgsOf("DeleteToRecycle").size(), c.status == 200 ? 1u : 0u);
    // The whole token, the title, the question and the two buttons reach the host.
    EXPECT_EQ(ArgsOf("ui.confirm"),
              std::vector<std::string>{"4294967299 外部请求删除到回收站文件 有程序通过 MCP 服务请求删除到回收站这些文件:\n\n" + a +
                                       "\n(共 1 条)\n\n删除后它们会从原位置消失 (进回收站可恢复)。确认这是你要的再点「执行」。 " +
                                       kGuardButtons});
  }
}

TEST_F(GuardedOps, WithoutTheHostsBoxOrWithConfirmationOffNothingIsAsked) {
  scratch_.File("a.txt");
  Args args = {{"操作", SV("delete")}, {"路径", SV(scratch_.Path("a.txt"))}};
  plugin_.host().Script("DeleteToRecycle", FakeAnswer::Text(R"({"ok":1,"fail":0})"));
  plugin_.host().Remove("ui.confirm");
  // The plugin works with host functions it has looked up before, so taking one away from the fake
  // host has an effect only after they are resolved again.
  ResolveHostApis();
  std::string out, err;
  EXPECT_EQ(Call("file_op", args, &out, &err), 403);
  EXPECT_EQ(err, "宿主没有 ui.confirm (询问框) 口, 而「危险动作要确认」是开的 —— 升级宿主, 或在 设置-插件-MCP 服务 "
                 "关掉它 (关掉 = 外部脚本改文件不再问你)");
  EXPECT_TRUE(ArgsOf("DeleteToRecycle").empty());
  Configure("\"危险动作要确认\":\"0\"");
  // The same arguments now pass although the box is still missing: its absence matters only while
  // confirmation is on.
  EXPECT_EQ(Call("file_op", args, &out, &err), 200) << err;
  EXPECT_EQ(ArgsOf("DeleteToRecycle").size(), 1u);
}

TEST_F(GuardedOps, AWaitThatRunsOutAnswers503AndALateExecuteDoesNothing) {
  SetEnvironmentVariableW(L"ZEM_DEBUG_AGENTGATE_CONFIRM_MS", L"300");
  scratch_.File("a.txt");
  FakeAnswer late = Yes();
  // The wait gives up after 300 ms and the answer comes after 1500. The 1800 ms of pumping after
  // the call are longer than the whole delay, so the late 执行 has been handled by the time the
  // record is checked.
  late.delayMs = 1500;
  Answer(late);
  plugin_.host().Script("DeleteToRecycle", FakeAnswer::Text(R"({"ok":1,"fail":0})"));
  std::string out, err;
  EXPECT_EQ(Call("file_op", {{"操作", SV("delete")}, {"路径", SV(scratch_.Path("a.txt"))}}, &out, &err), 503);
  EXPECT_EQ(err, "等宿主 UI 线程执行超时 (ui.confirm)");
  testing::PumpFor(1800);  // the box is answered after the wait gave up
  EXPECT_EQ(ArgsOf("ui.confirm").size(), 1u);
  EXPECT_TRUE(ArgsOf("DeleteToRecycle").empty());
  SetEnvironmentVariableW(L"ZEM_DEBUG_AGENTGATE_CONFIRM_MS", nullptr);
}

TEST_F(GuardedOps, ArgumentsAreCheckedBeforeTheBoxInTheirOrder) {
  scratch_.File("a.txt");
  scratch_.File("b.txt");
  const std::string a = scratch_.Path("a.txt"), b = scratch_.Path("b.txt");
  std::string many = "[";
  // Runs from 0 to 20000 inclusive, which makes 20001 entries, one above the limit. Repeats of one
  // path count, since the same file is named each time.
  for (int i = 0; i <= 20000; ++i) many += std::string(i ? "," : "") + JsonQuote(a);
  many += "]";
  // Most rows break one rule while the rest is valid. The action names are case sensitive, so
  // "Delete" is refused like a missing one. The rename with two paths also has a target, so its
  // error can only come from the count.
  const struct {
    Args args;
    int status;
    const char* error;
  } cases[] = {
      {{{"操作", SV("Delete")}, {"路径", SV(a)}}, 400, "操作 只认 delete|rename|move|copy|mkdir"},
      {{{"路径", SV(a)}}, 400, "操作 只认 delete|rename|move|copy|mkdir"},
      {{{"操作", SV("rename")}, {"路径", JV("[" + JsonQuote(a) + "," + JsonQuote(b) + "]")}, {"目标", SV(b + "2")}}, 400,
       "改名一次只能一条 (多条请逐条, 或自己拼批处理)"},
      {{{"操作", SV("改名")}, {"路径", SV(a)}}, 400, "改名要给 目标 (新完整路径)"},
      {{{"操作", SV("move")}, {"路径", SV(a)}}, 400, "要给 目标 (目标目录)"},
      {{{"操作", SV("复制")}, {"路径", SV(a)}}, 400, "要给 目标 (目标目录)"},
      {{{"操作", SV("mkdir")}}, 400, "要给 目标 (要建的目录完整路径)"},
      {{{"操作", SV("delete")}, {"路径", JV(many)}}, 400, "一次最多 20000 条"},
  };
  for (const auto& c : cases) {
    std::string out, err;
    EXPECT_EQ(Call("file_op", c.args, &out, &err), c.status) << c.error;
    EXPECT_EQ(err, c.error);
  }
  EXPECT_TRUE(ArgsOf("ui.confirm").empty());
  // The disk gate stands before everything.
  plugin_.Reconfigure("");
  std::string out, err;
  // The action is wrong too and would give 400 with the gate open. The 403 shows that the gate is
  // asked first.
  EXPECT_EQ(Call("file_op", {{"操作", SV("Delete")}}, &out, &err), 403);
  EXPECT_NE(err.find("允许改磁盘"), std::string::npos) << err;
}

TEST_F(GuardedOps, AllowedFoldersAdmitTheFolderAndWhatIsInsideAfterDotDotIsResolved) {
  for (const char* d : {"work", "workshop", "secret"}) scratch_.Dir(d);
  scratch_.File("work\\a.txt");
  scratch_.File("workshop\\a.txt");
  scratch_.File("secret\\s.txt");
  // The folder is configured without a trailing backslash but listed with one. That separator
  // matters: "workshop\\a.txt" begins with "work" but not with "work\\", so the neighbour stays
  // outside.
  const std::string work = scratch_.Path("work\\");
  AllowOnly({scratch_.Path("work")});
  Answer(No());  // a path that passes reaches the box, which declines
  const std::string listed = " (清单 [" + JsonQuote(work) + "]; 去 设置-插件-MCP 服务 加一行, 或清空清单 = 不限目录)";
  // Files need not exist to pass, as "work\\new\\deeper\\f.txt" shows. Dot-dot is resolved before
  // comparing: "work\\..\\secret\\s.txt" becomes "secret\\s.txt" and is refused under that name,
  // while "work\\..\\work\\a.txt" comes back inside. Network and device paths are refused in the
  // form given.
  const struct {
    std::string path;
    bool allowed;
    std::string shownAs;  // in the refusal
  } cases[] = {
      {scratch_.Path("work"), true, ""},
      {scratch_.Path("work\\a.txt"), true, ""},
      {scratch_.Path("WORK\\A.TXT"), true, ""},
      {scratch_.Path("work\\new\\deeper\\f.txt"), true, ""},
      {scratch_.Path("workshop\\a.txt"), false, scratch_.Path("workshop\\a.txt")},
      {scratch_.Path("work\\..\\secret\\s.txt"), false, scratch_.Path("secret\\s.txt")},
      {scratch_.Path("work\\..\\work\\a.txt"), true, ""},
      {"\\\\127.0.0.1\\c$\\x.txt", false, "\\\\127.0.0.1\\c$\\x.txt"},
      {"\\\\?\\GLOBALROOT\\Device\\x", false, "\\\\?\\GLOBALROOT\\Device\\x"},
  };
  for (const auto& c : cases) {
    plugin_.host().ClearCalls();
    std::string out, err;
    int status = Call("file_op", {{"操作", SV("delete")}, {"路径", JV("[" + JsonQuote(c.path) + "]")}}, &out, &err);
    // Admitted and refused paths both end in 403 here, so the status tells nothing about the
    // folder check. The message, and whether the box was asked, tell them apart.
    EXPECT_EQ(status, 403) << c.path;
    if (c.allowed) {
      EXPECT_EQ(err, kGuardDeclined) << c.path;
    } else {
      EXPECT_EQ(err, "这条路径不在「允许操作的目录」里: " + c.shownAs + listed) << c.path;
      EXPECT_TRUE(ArgsOf("ui.confirm").empty()) << c.path;
    }
  }
  EXPECT_TRUE(ArgsOf("DeleteToRecycle").empty());
}

// The allowed folders are checked again once the user has answered: a list
// changed while the box was open holds.
TEST_F(GuardedOps, FoldersAreCheckedAgainAfterTheAnswer) {
  for (const char* d : {"work", "other"}) scratch_.Dir(d);
  scratch_.File("work\\a.txt");
  AllowOnly({scratch_.Path("work")});
  plugin_.host().Script("DeleteToRecycle", FakeAnswer::Text(R"({"ok":1,"fail":0})"));
  Answer(Yes());
  // The hook runs when the box is called, after the first folder check and before the scripted yes
  // is returned. The path is thus inside the list at the first check and outside at the second.
  plugin_.host().BeforeNextCall("ui.confirm", [this] { AllowOnly({scratch_.Path("other")}); });
  std::string out, err;
  EXPECT_EQ(Call("file_op", {{"操作", SV("delete")}, {"路径", SV(scratch_.Path("work\\a.txt"))}}, &out, &err), 403);
  EXPECT_EQ(err.find("这条路径不在「允许操作的目录」里: " + scratch_.Path("work\\a.txt")), 0u) << err;
  // One box call proves that the first check let the path through. Without this, a refusal before
  // the box would look the same.
  EXPECT_EQ(ArgsOf("ui.confirm").size(), 1u);
  EXPECT_TRUE(ArgsOf("DeleteToRecycle").empty());
}

// Turns the empty folder `link` into a junction to `to` (false, the folder
// left as it was, where the file system makes none).
bool MakeJunction(const std::string& link, const std::string& to) {
  std::wstring sub = L"\\??\\" + Utf8ToWide(to), print = Utf8ToWide(to);
  // The layout is 8 bytes of header, 8 bytes holding four 16-bit offsets and lengths, then both
  // names with their terminators. For "C:\\t" the names have 8 and 4 characters, so they take (9 +
  // 5) * 2 = 28 bytes and the buffer 44.
  std::vector<char> buf(8 + 8 + (sub.size() + 1 + print.size() + 1) * sizeof(wchar_t), 0);
  auto put16 = [&](size_t at, size_t v) {
    buf[at] = static_cast<char>(v & 0xFF);
    buf[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  const DWORD tag = 0xA0000003;  // mount point
  memcpy(buf.data(), &tag, 4);
  // The data length leaves out the 8-byte header, 36 in the example of 44. Name lengths are in
  // bytes without the terminator, but the second name's offset has to count the first one's:
  // lengths 16 and 8, offsets 0 and 18.
  put16(4, buf.size() - 8);
  put16(8, 0);
  put16(10, sub.size() * sizeof(wchar_t));
  put16(12, (sub.size() + 1) * sizeof(wchar_t));
  put16(14, print.size() * sizeof(wchar_t));
  memcpy(buf.data() + 16, sub.c_str(), (sub.size() + 1) * sizeof(wchar_t));
  memcpy(buf.data() + 16 + (sub.size() + 1) * sizeof(wchar_t), print.c_str(), (print.size() + 1) * sizeof(wchar_t));
  // A directory can be opened only with the backup flag. The reparse flag opens the folder itself
  // instead of following a link it may already be.
  HANDLE h = CreateFileW(Utf8ToWide(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  bool ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buf.data(), static_cast<DWORD>(buf.size()), nullptr, 0, &n,
                            nullptr) != 0;
  CloseHandle(h);
  if (!ok) {
    // A directory link serves as well where junctions are not made.
    RemoveDirectoryW(Utf8ToWide(link).c_str());
    ok = CreateSymbolicLinkW(Utf8ToWide(link).c_str(), Utf8ToWide(to).c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) != 0;
  }
  // Made, and seen as leading there (Wine 8 makes neither: its links from
  // Windows code lead nowhere).
  ok = ok && RealPathW(Utf8ToWide(link)) == Utf8ToWide(to);
  // Puts a plain folder back, whichever kind of link was left: the first call removes a directory
  // link, the second one that counts as a file. Calls that do not apply simply fail. Because the
  // result is compared exactly, `to` must be in the spelling RealPathW gives, or the link counts
  // as not made.
  if (!ok) {
    RemoveDirectoryW(Utf8ToWide(link).c_str());
    DeleteFileW(Utf8ToWide(link).c_str());
    CreateDirectoryW(Utf8ToWide(link).c_str(), nullptr);
  }
  return ok;
}

// mkdir is checked again after the box as the other actions are: the list
// changed meanwhile, or the parent turned into a link to a folder outside.
TEST_F(GuardedOps, MkdirIsCheckedAgainAfterTheAnswer) {
  struct Case {
    const char* name;
    std::function<bool()> meanwhile;  // false: the change cannot be made here
  } cases[] = {
      {"list changed", [this] {
         AllowOnly({scratch_.Path("other")});
         return true;
       }},
      {"parent made a link", [this] { return MakeJunction(scratch_.Path("work\\sub"), scratch_.Path("other")); }},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* d : {"work", "work\\sub", "other"}) scratch_.Dir(d);
    // The first case leaves the list on "other", so each round has to set it back to "work" before
    // it asks.
    AllowOnly({scratch_.Path("work")});
    Answer(Yes());
    bool changed = false;
    // The hook only notes whether the change worked; the verdict is left to the loop, since the
    // call still runs to its end either way. ClearCalls below empties the record but keeps the
    // hook and the scripted answer.
    plugin_.host().BeforeNextCall("ui.confirm", [&] { changed = c.meanwhile(); });
    plugin_.host().ClearCalls();
    std::string out, err;
    int status = Call("file_op", {{"操作", SV("mkdir")}, {"目标", SV(scratch_.Path("work\\sub\\new"))}}, &out, &err);
    EXPECT_EQ(ArgsOf("ui.confirm").size(), 1u);
    if (!changed) {
      std::printf("[ SKIPPED  ] %s: no junction or directory link can be made here\n", c.name);
      continue;
    }
    ++made;
    EXPECT_EQ(status, 403) << out;
    EXPECT_EQ(err.find("这条路径不在「允许操作的目录」里: " + scratch_.Path("work\\sub\\new")), 0u) << err;
    // Through the link, "work\\sub\\new" would land in "other", so both places are checked.
    EXPECT_FALSE(scratch_.Exists("other\\new"));
    EXPECT_FALSE(scratch_.Exists("work\\sub\\new"));
  }
  // The skip above must not leave the test empty. The changed list needs no link, so at least that
  // case has to count.
  EXPECT_GE(made, 1);
}

TEST_F(GuardedOps, ADriveRootAdmitsWhatIsBelowItButNotItself) {
  Answer(No());
  AllowOnly({"C:\\"});
  std::string out, err;
  // The root itself is refused even though it is the listed folder. The second call needs the
  // temporary folder to be on drive C:, where the scratch root lies below the listed one and
  // reaches the box.
  EXPECT_EQ(Call("file_op", {{"操作", SV("delete")}, {"路径", SV("C:\\")}}, &out, &err), 403);
  EXPECT_EQ(err, "这条路径不在「允许操作的目录」里: C:\\ (清单 [\"C:\\\\\"]; 去 设置-插件-MCP 服务 加一行, 或清空清单 = "
                 "不限目录)");
  EXPECT_EQ(Call("file_op", {{"操作", SV("delete")}, {"路径", SV(scratch_.Root())}}, &out, &err), 403);
  EXPECT_EQ(err, kGuardDeclined);
}

TEST_F(GuardedOps, RealPathsFollowTheFileSystemAndUnknownPlacesAreRefused) {
  scratch_.Dir("work");
  scratch_.File("work\\a.txt");
  // The file system's own spelling, for a path there and one not there yet.
  EXPECT_EQ(WideToUtf8(RealPathW(Utf8ToWide(scratch_.Path("WORK\\A.TXT")))), scratch_.Path("work\\a.txt"));
  // Only the part that exists takes the disk's spelling: "Work" becomes "work", and the missing
  // "x\\y.txt" is appended as given.
  EXPECT_EQ(WideToUtf8(RealPathW(Utf8ToWide(scratch_.Path("Work\\x\\y.txt")))), scratch_.Path("work\\x\\y.txt"));
  EXPECT_EQ(RealPathW(L"Q:\\nowhere\\a.txt"), L"");
  AllowOnly({"Q:\\nowhere"});
  std::string err;
  // The path matches the list by its text and is still refused, because its real location cannot
  // be found out. This relies on the machine having no drive Q:.
  EXPECT_FALSE(CheckAllowedDir(L"Q:\\nowhere\\a.txt", &err));
  EXPECT_EQ(err, "查不出这条路径的实际位置 (链接/联接/设备/权限), 不碰它: Q:\\nowhere\\a.txt (清单 [\"Q:\\\\nowhere\\\\\"]; 去 "
                 "设置-插件-MCP 服务 加一行, 或清空清单 = 不限目录)");
  // Without a list nothing is refused, and a non-drive path is not touched.
  AllowOnly({});
  // Starts with a value of its own, so the empty result shows that the function wrote it and did
  // not merely leave it alone.
  std::wstring real = L"unset";
  EXPECT_TRUE(CheckAllowedDir(L"\\\\127.0.0.1\\c$\\x", &err, &real));
  EXPECT_EQ(real, L"");
}

TEST_F(GuardedOps, ATargetIsCheckedAndShownForEveryActionBeforeTheBox) {
  for (const char* d : {"work", "out"}) scratch_.Dir(d);
  scratch_.File("work\\a.txt");
  AllowOnly({scratch_.Path("work")});
  const std::string a = scratch_.Path("work\\a.txt");
  std::string out, err;
  for (const char* action : {"move", "copy", "delete", "rename"}) {
    // The source lies inside the list, so the refusal can only come from the target. The " ("
    // after the path pins its end, so a longer path would not match.
    EXPECT_EQ(Call("file_op", {{"操作", SV(action)}, {"路径", SV(a)}, {"目标", SV(scratch_.Path("out"))}}, &out, &err), 403);
    EXPECT_EQ(err.find("这条路径不在「允许操作的目录」里: " + scratch_.Path("out") + " ("), 0u) << action << ": " << err;
  }
  EXPECT_TRUE(ArgsOf("ui.confirm").empty());
  // delete with an allowed target shows it, though deleting does not use it.
  Answer(No());
  EXPECT_EQ(Call("file_op", {{"操作", SV("删除")}, {"路径", SV(a)}, {"目标", SV(scratch_.Path("work\\t"))}}, &out, &err),
            403);
  ASSERT_EQ(ArgsOf("ui.confirm").size(), 1u);
  EXPECT_NE(ArgsOf("ui.confirm")[0].find("\n(共 1 条)\n\n目标: " + scratch_.Path("work\\t") + "\n\n删除后"),
            std::string::npos)
      << ArgsOf("ui.confirm")[0];
}

TEST_F(GuardedOps, HostReceiptsAndCodesDecideTheAnswer) {
  scratch_.Dir("to");
  scratch_.File("a.txt");
  scratch_.File("b.txt");
  Configure("\"危险动作要确认\":\"0\"");
  const std::string a = scratch_.Path("a.txt"), b = scratch_.Path("b.txt"), to = scratch_.Path("to");
  // The same text serves as the argument and as the expected record, so the host must receive the
  // list in this order and without added spaces. The fake host moves and deletes nothing, which
  // lets the two files be used again in every call.
  const std::string two = "[" + JsonQuote(a) + "," + JsonQuote(b) + "]";
  testing::FakeHost& h = plugin_.host();
  std::string out, err;

  h.Script("DeleteToRecycle", FakeAnswer::Text(R"({"ok":2,"fail":0})"));
  ASSERT_EQ(Call("file_op", {{"操作", SV("delete")}, {"路径", JV(two)}}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"ok":true,"操作":"删除到回收站","条数":2,"回执":{"ok":2,"fail":0},)"
                 R"J("说明":"进回收站可恢复; 大批量请自己分批 (每条路径都会真的从原位置消失)"})J");
  EXPECT_EQ(ArgsOf("DeleteToRecycle"), std::vector<std::string>{two});
  // A receipt that counts failures is a failure.
  h.Script("DeleteToRecycle", FakeAnswer::Text(R"({"ok":0,"fail":2})"));
  EXPECT_EQ(Call("file_op", {{"操作", SV("delete")}, {"路径", JV(two)}}, &out, &err), 503);
  EXPECT_EQ(err, R"(删除失败: {"ok":0,"fail":2})");
  h.Script("DeleteToRecycle", FakeAnswer::Code(-6));
  EXPECT_EQ(Call("file_op", {{"操作", SV("delete")}, {"路径", JV(two)}}, &out, &err), 503);
  EXPECT_EQ(err, "删除失败: 文件读写失败");

  h.ClearCalls();
  h.Script("MoveCopyJson", FakeAnswer::Text(R"({"ok":2,"fail":0})"));
  ASSERT_EQ(Call("file_op", {{"操作", SV("移动")}, {"路径", JV(two)}, {"目标", SV(to)}}, &out, &err), 200) << err;
  EXPECT_EQ(out, "{\"ok\":true,\"操作\":\"移动\",\"条数\":2,\"目标\":" + JsonQuote(to) + ",\"回执\":{\"ok\":2,\"fail\":0}}");
  ASSERT_EQ(Call("file_op", {{"操作", SV("copy")}, {"路径", JV(two)}, {"目标", SV(to)}}, &out, &err), 200) << err;
  // Both actions share one host function, told apart by the last number: 0 moves, 1 copies.
  EXPECT_EQ(ArgsOf("MoveCopyJson"), (std::vector<std::string>{two + " " + to + " 0", two + " " + to + " 1"}));
  h.Script("MoveCopyJson", FakeAnswer::Text(R"({"ok":0,"fail":2})"));
  EXPECT_EQ(Call("file_op", {{"操作", SV("copy")}, {"路径", JV(two)}, {"目标", SV(to)}}, &out, &err), 503);
  EXPECT_EQ(err, R"(移动/复制失败: {"ok":0,"fail":2})");

  h.Script("RenameTo", FakeAnswer::Code(-5));
  EXPECT_EQ(Call("file_op", {{"操作", SV("rename")}, {"路径", SV(a)}, {"目标", SV(b)}}, &out, &err), 503);
  EXPECT_EQ(err, "改名失败: 目标不存在 (窗口已关/名字没找到)");
  h.Script("RenameTo", FakeAnswer::Text(R"({"ok":true})"));
  const std::string c = scratch_.Path("c.txt");
  ASSERT_EQ(Call("file_op", {{"操作", SV("rename")}, {"路径", SV(a)}, {"目标", SV(c)}}, &out, &err), 200) << err;
  EXPECT_EQ(out, "{\"ok\":true,\"操作\":\"改名\",\"从\":" + JsonQuote(a) + ",\"到\":" + JsonQuote(c) +
                     ",\"回执\":{\"ok\":true},\"下一步\":\"window_command 操作=refresh 让列表跟上新名字 (目标已存在 = "
                     "不覆盖, 直接拒)\"}");
  // The failed rename before is recorded too, so only the last call is compared.
  EXPECT_EQ(ArgsOf("RenameTo").back(), a + " " + c);
}

TEST_F(GuardedOps, MkdirMakesOneFolderAfterTheAnswerAndReportsOneThatIsThere) {
  const std::string made = scratch_.Path("made");
  std::string out, err;
  Answer(No());
  EXPECT_EQ(Call("file_op", {{"操作", SV("mkdir")}, {"目标", SV(made)}}, &out, &err), 403);
  EXPECT_FALSE(scratch_.Exists("made"));
  ASSERT_EQ(ArgsOf("ui.confirm").size(), 1u);
  EXPECT_EQ(ArgsOf("ui.confirm")[0], "0 外部请求新建目录 有程序通过 MCP 服务请求新建这个目录:\n\n" + made +
                                         "\n\n确认这是你要的再点「执行」。 " + kGuardButtons);
  Answer(Yes());
  ASSERT_EQ(Call("file_op", {{"操作", SV("mkdir")}, {"目标", SV(made)}}, &out, &err), 200) << err;
  EXPECT_EQ(out, "{\"ok\":true,\"建目录\":" + JsonQuote(made) + ",\"说明\":\"已存在 = 假 (不是错误, 目录本来就在)\"}");
  // The folder is really on the disk, and no host call was scripted for it: unlike the other
  // actions, mkdir is carried out by the plugin.
  EXPECT_TRUE(scratch_.Exists("made"));
  // There already, or its parent missing: ok false, status 200; no box with confirmation off.
  Configure("\"危险动作要确认\":\"0\"");
  plugin_.host().ClearCalls();
  // The second target lacks its parent "no", and only one level is made. Both cases are reported
  // in the answer's ok field, not as an error status.
  for (const std::string& target : {made, scratch_.Path("no\\parent")}) {
    ASSERT_EQ(Call("file_op", {{"操作", SV("建目录")}, {"目标", SV(target)}}, &out, &err), 200) << err;
    EXPECT_EQ(out.find("{\"ok\":false,\"建目录\":"), 0u) << out;
  }
  EXPECT_TRUE(ArgsOf("ui.confirm").empty());
}

TEST_F(GuardedOps, WithoutUsableSourcesTheWindowsSelectionIsAsked) {
  Configure("\"危险动作要确认\":\"0\"");
  testing::FakeHost& h = plugin_.host();
  std::string out, err;
  // Ids without a path (none is in this engine) are dropped: the selection of
  // the named window is asked for up to 20000 ids, with the whole token; its
  // ids without paths give nothing either.
  h.Script("window.selection", FakeAnswer::Text(R"({"选中数":3,"文件ID":[5,"x",-4]})"));
  // The id given has no record, so the request counts as having no sources and falls back to the
  // selection. There 5 has no path in this engine, and "x" and -4 are not ids.
  EXPECT_EQ(Call("file_op", {{"操作", SV("delete")}, {"文件ID", JV("[99999999]")}, {"窗口", JV("4294967299")}}, &out, &err),
            400);
  EXPECT_EQ(err, "要给 路径 或 文件ID (没给就用当前窗选中集, 现在它是空的)");
  EXPECT_EQ(ArgsOf("window.selection").back(), "4294967299 20000");
  // When the selection itself cannot be read, the status stays 400 and the host's reason is added
  // after the same message.
  h.Script("window.selection", FakeAnswer::Code(-5));
  EXPECT_EQ(Call("file_op", {{"操作", SV("delete")}}, &out, &err), 400);
  EXPECT_EQ(err, "要给 路径 或 文件ID (没给就用当前窗选中集, 现在它是空的): window.selection: 目标不存在 (窗口已关/名字没找到)");
  EXPECT_TRUE(ArgsOf("DeleteToRecycle").empty());
}

TEST_F(GuardedOps, OpenNeedsAnIdAndReportsTheHostsCode) {
  std::string out, err;
  for (const Args& args : {Args{}, Args{{"路径", SV(scratch_.Path("not-indexed.txt"))}}, Args{{"文件ID", JV("-3")}}}) {
    EXPECT_EQ(Call("open_item", args, &out, &err), 400);
    EXPECT_EQ(err, "要给 文件ID 或 路径 (库外路径请先 search_files 或直接给绝对路径且它在索引里)");
  }
  EXPECT_TRUE(ArgsOf("OpenFile").empty());
  // The id and the whole token reach the host; its code comes back as text.
  plugin_.host().Script("OpenFile", FakeAnswer::Code(-5));
  // The first three words reveal the item, giving 1 as the last argument. 打开 opens it, and so does
  // the unknown "foo". Id 7 has no record here, yet it is passed on and the host's code decides.
  for (const char* action : {"定位", "reveal", "打开所在文件夹", "打开", "foo"}) {
    EXPECT_EQ(Call("open_item", {{"文件ID", JV("7")}, {"动作", SV(action)}, {"窗口", JV("4294967299")}}, &out, &err), 503);
    EXPECT_EQ(err, "OpenFile: 目标不存在 (窗口已关/名字没找到)");
  }
  EXPECT_EQ(ArgsOf("OpenFile"), (std::vector<std::string>{"4294967299 7 1", "4294967299 7 1", "4294967299 7 1",
                                                         "4294967299 7 0", "4294967299 7 0"}));
  EXPECT_TRUE(ArgsOf("ui.confirm").empty());
}

TEST_F(GuardedOps, PropertiesReachTheHostAsOneEncodedDrivePath) {
  testing::FakeHost& h = plugin_.host();
  h.Script("url.run", FakeAnswer::Code(0));
  std::string out, err;
  // A path outside the index, holding & and %, goes as one value; 路径 echoes it.
  const std::string path = "D:\\r&d 100%\\中~_.txt";
  ASSERT_EQ(Call("open_item", {{"路径", SV(path)}, {"动作", SV("props")}, {"窗口", JV("4294967299")}}, &out, &err), 200)
      << err;
  EXPECT_EQ(out, "{\"ok\":true,\"动作\":\"属性\",\"路径\":" + JsonQuote(path) + "}");
  EXPECT_EQ(ArgsOf("url.run"),
            std::vector<std::string>{"4294967299 tolvar://focus?props=D%3A%5Cr%26d%20100%25%5C%E4%B8%AD~_.txt"});
  // Not a drive path: refused before the host is asked.
  h.ClearCalls();
  // A drive path needs a letter, a colon and a backslash. "C:relative" lacks the backslash,
  // "1:\\x" the letter, and "\\\\?\\C:\\x" is refused although it names a drive.
  for (const char* p : {"\\\\127.0.0.1\\c$", "\\\\?\\C:\\x", "\\\\.\\pipe\\x", "C:relative", "1:\\x"}) {
    EXPECT_EQ(Call("open_item", {{"路径", SV(p)}, {"动作", SV("属性")}}, &out, &err), 400) << p;
    EXPECT_EQ(err, std::string("属性 要给本机盘符路径 (如 D:\\资料\\a.pdf), 不收 UNC/\\\\?\\/\\\\.\\ 路径: ") + p);
  }
  EXPECT_TRUE(ArgsOf("url.run").empty());
  // The host's refusal: its notice, else the code's text.
  h.Script("url.run", [] {
    // A failing code that comes with text: the text wins and code -1 is not translated. The bare
    // -2 scripted afterwards has none, so it is turned into words.
    FakeAnswer a = FakeAnswer::Text("看属性失败, 路径不存在: D:\\x");
    a.code = -1;
    return a;
  }());
  EXPECT_EQ(Call("open_item", {{"路径", SV("D:\\x")}, {"动作", SV("属性")}}, &out, &err), 503);
  EXPECT_EQ(err, "看属性失败, 路径不存在: D:\\x");
  h.Script("url.run", FakeAnswer::Code(-2));
  EXPECT_EQ(Call("open_item", {{"路径", SV("D:\\x")}, {"动作", SV("属性")}}, &out, &err), 503);
  EXPECT_EQ(err, "url.run: 插件已被禁用");
  // No path, and an id without a record.
  for (const Args& args : {Args{{"动作", SV("属性")}}, Args{{"动作", SV("属性")}, {"文件ID", JV("99999999")}}}) {
    EXPECT_EQ(Call("open_item", args, &out, &err), 400);
    EXPECT_EQ(err, "看属性要给 路径 或 文件ID");
  }
  // An older host without url.run.
  h.Remove("url.run");
  // Needed for the removal to be noticed. The refusal is then 400 with its own message, not the
  // 503 of a host call that failed.
  ResolveHostApis();
  EXPECT_EQ(Call("open_item", {{"路径", SV("D:\\x")}, {"动作", SV("属性")}}, &out, &err), 400);
  EXPECT_EQ(err, "看属性要宿主的 url.run (props=), 当前宿主太旧");
}

}  // namespace
}  // namespace agentgate
