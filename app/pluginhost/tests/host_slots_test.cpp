// The slots built so far, called the way a plug-in calls them (from the UI
// thread and from a thread of its own).
#include <cstring>
#include <functional>
#include <thread>

#include "app/config/settings_files.h"
#include "app/pluginhost/host_slots.h"
#include "app/pluginhost/tests/ext_test_support.h"
#include "app/pluginhost/tests/plugin_fixture.h"

#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

// Calls the host's slots as a plug-in would and checks return codes, answers and side effects
// against real files, real child processes and the fake windows. The fixture provides two
// plug-ins: "a", whose handle makes most calls, and "off", which is disabled and shows how a
// refused plug-in is answered. Derived fixtures add the window log, the child program and a
// scripted file dialog. Expectations on windows compare the whole call log, so the switch to a
// window, the action and the switch back must come in that order. Global hooks set by a test are
// put back before the next one runs.
class HostSlots : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    AddFake("a", {});
    AddFake("off", {});
    StartOnThisThread();
    // Switched off after the start, so its record and handle exist and calls through it can be
    // answered with -2.
    Record(L"off")->enabled = false;
    h_ = Record(L"a")->handle;
    files_ = dir_ + L"\\files";
    CreateDirectoryW(files_.c_str(), nullptr);
  }
  std::string U(const std::wstring& w) { return ZemWideToUtf8(w); }
  // Asks twice, as a plug-in does: first without a buffer for the length, then with room for it
  // and a terminator. Both calls must report the same length. An error comes back as text such as
  // "code -5", so one comparison covers both outcomes.
  std::string Text(int32_t (*slot)(ZemPluginHandle*, const char*, char*, int32_t), const std::string& arg) {
    int32_t n = slot(h_, arg.c_str(), nullptr, 0);
    if (n < 0) return "code " + std::to_string(n);
    std::string out(n + 1, '\0');
    EXPECT_EQ(slot(h_, arg.c_str(), out.data(), n + 1), n);
    out.resize(n);
    return out;
  }
  ZemPluginHandle* h_ = nullptr;
  std::wstring files_;
};

TEST_F(HostSlots, DataFileNames) {
  struct Case {
    std::string name;
    // Covers device names with and without an extension and in either case, separators, a dot or
    // space at the end, control characters, and the length limit between 128 and 129. CONSOLE and
    // COM10 pass because they merely begin like a device name.
    bool ok;
  } cases[] = {{"CON", false},        {"con.json", false}, {"a/b", false},         {"a\\b", false},
               {"x.", false},         {"x ", false},       {".", false},           {"..", false},
               {"", false},           {"a:b", false},      {"a\x1f", false},       {"a\x7f", false},
               {std::string(129, 'n'), false},             {std::string(128, 'n'), true},
               {"CONSOLE", true},     {"COM10", true},     {"lpt9.txt", false},    {".hidden", true},
               {"配置", true},        {"nul", false},      {"état.json", true}};
  for (const Case& c : cases) EXPECT_EQ(ZemPluginDataName(c.name.c_str()), c.ok) << c.name;
  EXPECT_FALSE(ZemPluginDataName(nullptr));
}

TEST_F(HostSlots, DataFilesStayInsideTheDataFolder) {
  // Nothing has been written yet, so the file reads as missing.
  EXPECT_EQ(ZemHostDataRead(h_, "notes", nullptr, 0), -5);
  EXPECT_EQ(ZemHostDataWrite(h_, "notes", "hello", 5), 0);
  EXPECT_EQ(ReadBytes(plugins_ + L"\\a\\data\\notes"), "hello");
  // No temporary file may stay behind once the write has succeeded.
  EXPECT_FALSE(ZemPathExists(plugins_ + L"\\a\\data\\notes.tmp"));
  char buf[16] = {};
  EXPECT_EQ(ZemHostDataRead(h_, "notes", nullptr, 0), 5);
  EXPECT_EQ(ZemHostDataRead(h_, "notes", buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(ZemHostDataWrite(h_, "notes", "x", 1), 0);  // replaced
  EXPECT_EQ(ReadBytes(plugins_ + L"\\a\\data\\notes"), "x");
  // A null pointer is fine with length 0 and makes an empty file; with length 3 it is refused
  // below.
  EXPECT_EQ(ZemHostDataWrite(h_, "empty", nullptr, 0), 0);
  EXPECT_EQ(ZemHostDataRead(h_, "empty", buf, sizeof buf), 0);
  EXPECT_EQ(ZemHostDataWrite(h_, "..\\..\\evil", "x", 1), -1);
  EXPECT_EQ(ZemHostDataWrite(h_, "n", nullptr, 3), -1);
  EXPECT_EQ(ZemHostDataWrite(h_, "n", "x", -1), -1);
  EXPECT_EQ(ZemHostDataRead(h_, "../manifest.json", buf, sizeof buf), -1);
  EXPECT_EQ(ZemHostDataDelete(h_, "notes"), 0);
  EXPECT_EQ(ZemHostDataDelete(h_, "notes"), 0);  // missing: still 0
  // A file another handle holds without delete sharing: the failure is reported.
  ASSERT_EQ(ZemHostDataWrite(h_, "held", "x", 1), 0);
  HANDLE held = CreateFileW((plugins_ + L"\\a\\data\\held").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The deletion fails while the other handle is open and works once it is closed, so the code
  // reports the real outcome and differs from the 0 given for a missing file.
  EXPECT_EQ(ZemHostDataDelete(h_, "held"), -6);
  CloseHandle(held);
  EXPECT_EQ(ZemHostDataDelete(h_, "held"), 0);
  EXPECT_EQ(ZemHostDataDelete(h_, "a/b"), -1);
  EXPECT_EQ(ZemHostDataRead(h_, "notes", nullptr, 0), -5);
  ZemPluginHandle* off = Record(L"off")->handle;
  EXPECT_EQ(ZemHostDataWrite(off, "n", "x", 1), -2);
  // The same bytes at another address: a handle is known by its identity, so a copy gets -1 even
  // though the plug-in is live.
  ZemPluginHandle copy = *h_;
  EXPECT_EQ(ZemHostDataWrite(&copy, "n", "x", 1), -1);
  // File slots also work away from the UI thread, unlike the window slots tested further down.
  int32_t fromWorker = 0;
  std::thread([&] { fromWorker = ZemHostDataWrite(h_, "w", "abc", 3); }).join();
  EXPECT_EQ(fromWorker, 0);
  EXPECT_EQ(ReadBytes(plugins_ + L"\\a\\data\\w"), "abc");
}

// Only a file that is not there reads as missing (-5); one that is there but
// cannot be opened reads as -6, so a caller never replaces it with defaults.
TEST_F(HostSlots, DataReadTellsAMissingFileFromOneItCannotOpen) {
  char buf[16] = {};
  // Makes sure the first reads meet a missing folder and not just a missing file.
  ASSERT_FALSE(ZemPathExists(plugins_ + L"\\a\\data"));
  EXPECT_EQ(ZemHostDataRead(h_, "notes", nullptr, 0), -5);  // no data folder
  EXPECT_EQ(ZemHostDataRead(h_, "notes", buf, sizeof buf), -5);
  ASSERT_EQ(ZemHostDataWrite(h_, "list", "[1,2,3]", 7), 0);
  EXPECT_EQ(ZemHostDataRead(h_, "other", nullptr, 0), -5);  // no such file in the folder
  const std::wstring list = plugins_ + L"\\a\\data\\list";
  struct Case {
    const char* what;
    DWORD access, share;
  } held[] = {{"writer sharing reads", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ},
              {"writer sharing nothing", GENERIC_WRITE, 0},
              {"reader sharing nothing", GENERIC_READ, 0}};
  // Three ways another handle can block a read. The first does share reading but has write access
  // itself, so -6 there means the slot opens the file without sharing writes.
  for (const Case& c : held) {
    HANDLE f = CreateFileW(list.c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << c.what;
    EXPECT_EQ(ZemHostDataRead(h_, "list", nullptr, 0), -6) << c.what;
    // Filled beforehand, so the check on buf[0] shows that a failed read leaves the caller's
    // buffer alone.
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(ZemHostDataRead(h_, "list", buf, sizeof buf), -6) << c.what;
    EXPECT_EQ(buf[0], 'x') << c.what;
    CloseHandle(f);
  }
  EXPECT_EQ(ZemHostDataRead(h_, "list", buf, sizeof buf), 7);  // released: all of it
  EXPECT_STREQ(buf, "[1,2,3]");
  // A folder by the file's name cannot be opened as a file: not missing either.
  ASSERT_TRUE(CreateDirectoryW((plugins_ + L"\\a\\data\\dir").c_str(), nullptr));
  EXPECT_EQ(ZemHostDataRead(h_, "dir", nullptr, 0), -6);
}

TEST_F(HostSlots, FileFactsRangesWritesListingsRenames) {
  std::string file = U(files_ + L"\\f.txt");
  EXPECT_EQ(ZemHostWriteAll(h_, file.c_str(), "0123456789", 10), 10);
  std::string stat = Text(ZemHostStatJson, file);
  // Compares just the start, since the modification time and the attributes differ from run to
  // run.
  EXPECT_EQ(stat.rfind("{\"exists\":true,\"dir\":0,\"size\":10,\"mtime\":", 0), 0u) << stat;
  EXPECT_NE(stat.find(",\"attrs\":"), std::string::npos);
  EXPECT_EQ(Text(ZemHostStatJson, U(files_)).rfind("{\"exists\":true,\"dir\":1,", 0), 0u);
  EXPECT_EQ(Text(ZemHostStatJson, U(files_ + L"\\missing")), "code -5");
  // An empty path is a bad argument (-1), not a missing file (-5).
  EXPECT_EQ(ZemHostStatJson(h_, "", nullptr, 0), -1);

  char buf[8];
  // Starts at neither 0 nor 1, so the first check shows that the slot wrote it.
  int32_t end = 7;
  EXPECT_EQ(ZemHostReadRange(h_, file.c_str(), 4, 4, buf, sizeof buf, &end), 4);
  EXPECT_EQ(std::string(buf, 4), "4567");
  EXPECT_EQ(end, 0);
  // The file has 10 bytes: from 8 there are two left, so 4 asked gives 2 and end becomes 1. From 4
  // the read stops at 8, short of the end, and end is 0.
  EXPECT_EQ(ZemHostReadRange(h_, file.c_str(), 8, 4, buf, sizeof buf, &end), 2);
  EXPECT_EQ(end, 1);
  // An offset past the end is an empty read, not an error.
  EXPECT_EQ(ZemHostReadRange(h_, file.c_str(), 50, 4, buf, sizeof buf, &end), 0);
  EXPECT_EQ(ZemHostReadRange(h_, file.c_str(), 0, 9, buf, sizeof buf, &end), -1);  // buffer below count
  EXPECT_EQ(ZemHostReadRange(h_, file.c_str(), 0, -1, buf, sizeof buf, nullptr), -1);
  EXPECT_EQ(ZemHostReadRange(h_, U(files_ + L"\\missing").c_str(), 0, 1, buf, sizeof buf, nullptr), -5);
  // Null with length 0 empties the existing file; the same null with length 2 is refused and must
  // not write.
  EXPECT_EQ(ZemHostWriteAll(h_, file.c_str(), nullptr, 0), 0);
  EXPECT_EQ(ReadBytes(files_ + L"\\f.txt"), "");
  EXPECT_EQ(ZemHostWriteAll(h_, file.c_str(), nullptr, 2), -1);

  CreateDirectoryW((files_ + L"\\sub").c_str(), nullptr);
  std::string list = Text(ZemHostListDirJson, U(files_));
  EXPECT_NE(list.find("{\"name\":\"f.txt\",\"dir\":0,\"size\":0}"), std::string::npos) << list;
  EXPECT_NE(list.find("{\"name\":\"sub\",\"dir\":1,"), std::string::npos) << list;
  EXPECT_EQ(list.find("\".\""), std::string::npos);
  // An empty folder gives an empty list, while a missing one gives an error code.
  EXPECT_EQ(Text(ZemHostListDirJson, U(files_ + L"\\sub")), "[]");
  EXPECT_EQ(Text(ZemHostListDirJson, U(files_ + L"\\none")), "code -5");

  std::string to = U(files_ + L"\\sub\\g.txt");
  char ok[32] = {};
  // The answer is the length of {"ok":true}, which is 11 characters.
  EXPECT_EQ(ZemHostRenameTo(h_, file.c_str(), to.c_str(), ok, sizeof ok), 11);
  EXPECT_STREQ(ok, "{\"ok\":true}");
  EXPECT_EQ(ZemHostWriteAll(h_, file.c_str(), "x", 1), 1);
  // In this slot -5 stands for a target that already exists, and the missing source on the next
  // line gives -6.
  EXPECT_EQ(ZemHostRenameTo(h_, file.c_str(), to.c_str(), ok, sizeof ok), -5);  // nothing is overwritten
  EXPECT_EQ(ZemHostRenameTo(h_, U(files_ + L"\\none").c_str(), U(files_ + L"\\n2").c_str(), ok, sizeof ok), -6);
  EXPECT_EQ(ZemHostRenameTo(nullptr, file.c_str(), to.c_str(), ok, sizeof ok), -1);
}

TEST_F(HostSlots, EventMaskFromAnyThread) {
  // Starts at 1, so the 0 below must come from the call on the other thread.
  int32_t r = 1;
  std::thread([&] { r = ZemHostSubscribeEvents(h_, 0x3F); }).join();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Record(L"a")->eventMask, 0x3Fu);
  EXPECT_EQ(ZemHostSubscribeEvents(Record(L"off")->handle, 1), -2);
  EXPECT_EQ(ZemHostSubscribeEvents(nullptr, 1), -1);
  ZemPluginsScan();  // the mask follows the record
  EXPECT_EQ(Record(L"a")->eventMask, 0x3Fu);
}

// The output lambdas capture nothing, so the lines and the attached flag live in globals.
std::vector<std::wstring> g_lines;
bool g_attached = false;

TEST_F(HostSlots, LogLinesOnlyWithADebugger) {
  ZemDebugOutput out = {[] { return g_attached; }, [](const wchar_t* l) { g_lines.push_back(l); }};
  ZemSetDebugOutputForTests(&out);
  g_lines.clear();
  g_attached = false;
  // No debugger is attached yet, so this line is dropped; it must not turn up later either.
  ZemHostLog(h_, 2, "quiet");
  g_attached = true;
  ZemHostLog(h_, 2, "warn");
  // A level outside the known ones is written as I, next to D for 0, W for 2 and E for 3.
  ZemHostLog(h_, -1, "neg");
  ZemHostLog(h_, 0, "d");
  ZemHostLog(h_, 3, "e\n");
  ZemHostLog(h_, 1, nullptr);
  ZemHostLog(Record(L"off")->handle, 1, "off");
  ZemHostLog(nullptr, 1, "none");
  // The hook was given the address of a local, so it has to be cleared before the test returns.
  ZemSetDebugOutputForTests(nullptr);
  // Four lines remain of the eight calls: the quiet one, the null text, the disabled plug-in and
  // the null handle leave nothing. The line break in "e\n" is passed on as it is.
  EXPECT_EQ(g_lines, (std::vector<std::wstring>{L"[zem-plugin:a,W] warn", L"[zem-plugin:a,I] neg",
                                                L"[zem-plugin:a,D] d", L"[zem-plugin:a,E] e\n"}));
}

}  // namespace

namespace {

TEST_F(HostSlots, MoveAndCopyIntoAFolderTheyMake) {
  std::string a = U(files_ + L"\\a.txt"), b = U(files_ + L"\\b.txt");
  ZemHostWriteAll(h_, a.c_str(), "A", 1);
  ZemHostWriteAll(h_, b.c_str(), "B", 1);
  // The 7 is not a path and is skipped without counting as a failure, so the answer below is 2 ok
  // and 0 failed.
  std::string json = "[" + ZemJsonQuote(a) + "," + ZemJsonQuote(b) + ",7]";
  std::string dest = U(files_ + L"\\new");
  char buf[64] = {};
  // The fourth argument chooses a copy with 1 and a move with 0. The target folder does not exist
  // before this call, and 17 is the length of the answer.
  EXPECT_EQ(ZemHostMoveCopyJson(h_, json.c_str(), dest.c_str(), 1, buf, sizeof buf), 17);
  EXPECT_STREQ(buf, "{\"ok\":2,\"fail\":0}");
  EXPECT_EQ(ReadBytes(files_ + L"\\new\\a.txt"), "A");
  EXPECT_EQ(ReadBytes(files_ + L"\\a.txt"), "A");  // copied, not moved
  EXPECT_EQ(ZemHostMoveCopyJson(h_, ("[" + ZemJsonQuote(a) + "]").c_str(), dest.c_str(), 0, buf, sizeof buf), 17);
  EXPECT_STREQ(buf, "{\"ok\":1,\"fail\":0}");
  EXPECT_FALSE(ZemPathExists(files_ + L"\\a.txt"));
  // Windows renames the second a.txt; Wine 8's file operation ignores
  // FOF_RENAMEONCOLLISION and replaces it, so the count is not checked here.
  EXPECT_EQ(ReadBytes(files_ + L"\\new\\a.txt"), "A");
  struct Bad {
    const char* paths;
    const char* dest;
  } bad[] = {{"[]", "C:\\x"}, {"", "C:\\x"}, {"[1,2]", "C:\\x"}, {"x", "C:\\x"}, {nullptr, "C:\\x"},
             {"[\"C:\\\\a\"]", ""}, {"[\"C:\\\\a\"]", nullptr}};
  // None of these has both a usable path and a target: an empty list, numbers in place of names,
  // text that is not JSON, null, or an empty or null folder.
  for (const Bad& c : bad) EXPECT_EQ(ZemHostMoveCopyJson(h_, c.paths, c.dest, 1, buf, sizeof buf), -1);
  // Wildcards are refused: the shell would expand them.
  ZemHostWriteAll(h_, U(files_ + L"\\keep.txt").c_str(), "K", 1);
  // The patterns match keep.txt, so if one were expanded the file would be gone at the check after
  // the loop.
  for (const wchar_t* pattern : {L"\\*", L"\\*.txt", L"\\kee?.txt"}) {
    std::string list = "[" + ZemJsonQuote(U(files_ + pattern)) + "]";
    EXPECT_EQ(ZemHostDeleteToRecycle(h_, list.c_str(), buf, sizeof buf), -1);
    EXPECT_EQ(ZemHostMoveCopyJson(h_, list.c_str(), dest.c_str(), 1, buf, sizeof buf), -1);
  }
  EXPECT_EQ(ReadBytes(files_ + L"\\keep.txt"), "K");
  // A relative name goes to the recycle bin as its full path.
  wchar_t old[MAX_PATH];
  // The current folder belongs to the whole process, so it is saved here and set back right after
  // the call; otherwise later tests would start in this one.
  GetCurrentDirectoryW(MAX_PATH, old);
  SetCurrentDirectoryW(files_.c_str());
  EXPECT_EQ(ZemHostDeleteToRecycle(h_, R"(["keep.txt"])", buf, sizeof buf), 17);
  SetCurrentDirectoryW(old);
  EXPECT_STREQ(buf, "{\"ok\":1,\"fail\":0}");
  EXPECT_FALSE(ZemPathExists(files_ + L"\\keep.txt"));
  EXPECT_EQ(ZemHostDeleteToRecycle(h_, "[]", buf, sizeof buf), -1);
  EXPECT_EQ(ZemHostDeleteToRecycle(h_, nullptr, buf, sizeof buf), -1);
  // The list holds real path names, yet the disabled plug-in gets -2.
  EXPECT_EQ(ZemHostDeleteToRecycle(Record(L"off")->handle, json.c_str(), buf, sizeof buf), -2);
}

TEST_F(HostSlots, ClipboardText) {
  EXPECT_EQ(ZemHostClipboardSetText(h_, nullptr), -1);
  // Stops the test if the clipboard cannot be written, since the read back would then mean
  // nothing.
  ASSERT_EQ(ZemHostClipboardSetText(h_, "héllo 中文"), 0);
  char buf[64] = {};
  int32_t n = 0;
  // Reading works from a worker as well. The result is the length in UTF-8 bytes, which is why the
  // string is built from buf and n.
  std::thread([&] { n = ZemHostClipboardGetText(h_, buf, sizeof buf); }).join();
  EXPECT_EQ(std::string(buf, n), "héllo 中文");
  EXPECT_EQ(ZemHostClipboardSetText(h_, ""), 0);
  // Filled with x so that the terminator written for an empty text can be seen.
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(ZemHostClipboardGetText(h_, buf, sizeof buf), 0);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(ZemHostClipboardGetText(Record(L"off")->handle, buf, sizeof buf), -2);
}

// ---- Windows, notices and the theme (UI thread) ----

class WindowSlots : public HostSlots {
 protected:
  void SetUp() override {
    HostSlots::SetUp();
    // The expectations below rest on w0 being the main window with handle 100 and on w2 being the
    // current one.
    ThreeFakeWindows();
  }
  // Joins the logged calls and empties the log, so a check covers just what happened since the
  // previous one.
  std::string Calls() {
    std::string out;
    for (const std::string& c : FakeWindowCalls()) out += (out.empty() ? "" : "; ") + c;
    FakeWindowCalls().clear();
    return out;
  }
  // Joins the thread before returning, so the lambda may refer to the caller's locals.
  int32_t OnWorker(const std::function<int32_t()>& call) {
    int32_t r = 0;
    std::thread([&] { r = call(); }).join();
    return r;
  }
};

TEST_F(WindowSlots, ChecksComeFirstAndEveryOneRefusesAWorkerThread) {
  ZemPluginHandle copy = *h_;
  ZemPluginHandle* off = Record(L"off")->handle;
  char buf[64];
  // The arguments need not be valid: activating a null window gives -5 on the UI thread, but from
  // a worker it must give -3, which shows that the thread is checked before the arguments.
  const std::vector<std::function<int32_t(ZemPluginHandle*)>> slots = {
      [](ZemPluginHandle* h) { return ZemHostSetSearchText(h, 0, "x", nullptr, 1); },
      [](ZemPluginHandle* h) { return ZemHostOpenFile(h, 0, 5, 0); },
      [](ZemPluginHandle* h) { return ZemHostShowMainWindow(h); },
      [](ZemPluginHandle* h) { return ZemHostShowToast(h, 0, "x", 0); },
      [](ZemPluginHandle* h) { return ZemHostActivateWindow(h, nullptr); },
      [&](ZemPluginHandle* h) { return ZemHostThemeJson(h, buf, sizeof buf); },
      [&](ZemPluginHandle* h) { return ZemHostThemeJsonOf(h, 0, buf, sizeof buf); },
  };
  // Null and a copied handle give -1, the disabled plug-in -2, and the live handle on a worker
  // thread -3.
  for (size_t i = 0; i < slots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(slots[i](nullptr), -1);
    EXPECT_EQ(slots[i](&copy), -1);
    EXPECT_EQ(slots[i](off), -2);
    EXPECT_EQ(OnWorker([&] { return slots[i](h_); }), -3);
  }
  // None of the refused calls may have reached a window, not even to switch the current one.
  EXPECT_EQ(Calls(), "");
}

TEST_F(WindowSlots, SearchTextModesAndOpeningFiles) {
  // Window 1 already has mode 2, which is "sql", so the case that asks for sql there expects no
  // "mode" line.
  FakeSearchMode(1) = 2;
  // Slot 1 with generation 7 in the upper half. The window's generation differs, so the token
  // counts as a closed window and gives -5.
  const uint64_t stale = 1ull | (7ull << 32);
  const struct {
    uint64_t token;
    const char* text;
    const char* mode;
    int32_t run;
    int32_t result;
    const char* calls;
  } cases[] = {
      {0, "报告", nullptr, 1, 0, "cur w0; insert w0 报告; cur w2"},  // as the program inserts: its capsule committed
      {1, "x", "", 0, 0, "cur w1; fill w1 x; cur w2"},
      {1, "x", "sql", 0, 0, "cur w1; fill w1 x; cur w2"},  // already sql: no change
      {1, "", "lua", 0, 0, "cur w1; mode w1 3; cur w2"},
      {1, nullptr, nullptr, 1, 0, "cur w1; search; cur w2"},
      {0, "", "regex", 1, 0, "cur w0; mode w0 1; search; cur w2"},
      {0, "x", "SQL", 1, -1, ""},
      {0, "x", "lua ", 1, -1, ""},
      {stale, "x", nullptr, 1, -5, ""},
  };
  // With run set, text is inserted and searched in one step; without it the box is just filled.
  // Null or empty text leaves the box alone, and run then starts a plain search after any mode
  // change. Mode names must match exactly: "SQL" and "lua " are refused before the window is
  // switched.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "null") + " " + (c.mode ? c.mode : "null"));
    EXPECT_EQ(ZemHostSetSearchText(h_, c.token, c.text, c.mode, c.run), c.result);
    EXPECT_EQ(Calls(), c.calls);
  }
  const struct {
    uint64_t token;
    uint32_t id;
    int32_t locate;
    int32_t result;
    const char* calls;
  } opens[] = {
      {0, 5, 0, 0, "cur w0; open C:\\f\\a.txt; cur w2"},
      {1, 5, 1, 0, "cur w1; explore C:\\f\\a.txt; cur w2"},
      {0, 6, 0, -5, "cur w0; cur w2"},
      {0, 7, 0, -5, "cur w0; cur w2"},
      {0, 0x80000000u, 0, -1, ""},
      {stale, 5, 0, -5, ""},
  };
  // Id 6 has an empty path and id 7 is unknown; both give -5 after the switch to the window and
  // back. Id 0x80000000 does not fit a signed 32-bit number and is refused before any switch.
  for (const auto& o : opens) {
    SCOPED_TRACE(o.id);
    EXPECT_EQ(ZemHostOpenFile(h_, o.token, o.id, o.locate), o.result);
    EXPECT_EQ(Calls(), o.calls);
  }
}

TEST_F(WindowSlots, PreviewAnswersAreCheckedBeforeThePaneSeesThem) {
  const std::vector<char> pixels(4 * 100 * 10 + 8192);
  const struct {
    int32_t request, width, height, stride;
    bool pixels;
    int32_t result;
    const char* calls;
  } bitmaps[] = {
      {3, 100, 10, 400, true, 0, "bitmap 3 100x10 400"},
      {3, 100, 10, 400 + 4096, true, 0, "bitmap 3 100x10 4496"},
      {4, 100, 10, 400, true, -4, "bitmap 4 100x10 400"},  // not live
      {3, 100, 10, 300, true, -1, ""},
      {3, 100, 10, 4600, true, -4, ""},
      {3, 100, 10, 400, false, -1, ""},
      {3, 0, 10, 400, true, -1, ""},
      {3, 32769, 1, 4 * 32769, true, -1, ""},
      {3, 16384, 16385, 65536, true, -1, ""},  // 16,385 rows of 64 KiB: above 256 MiB
      {3, 32768, 32768, 131072, true, -1, ""},  // the product wraps to 0 in 32 bits
      {3, 1, 0, 4, true, -1, ""},
  };
  // A row of 100 pixels needs 400 bytes: a stride of 300 is too small (-1), 4096 bytes of padding
  // are accepted, and 4600 is too much (-4). That -4 comes without a log line, whereas request 4
  // reaches the pane and is turned down there.
  for (const auto& b : bitmaps) {
    SCOPED_TRACE(std::to_string(b.width) + "x" + std::to_string(b.height) + " " + std::to_string(b.stride));
    EXPECT_EQ(ZemHostPreviewSetBitmap(h_, b.request, b.width, b.height, b.pixels ? pixels.data() : nullptr, b.stride),
              b.result);
    EXPECT_EQ(Calls(), b.calls);
  }
  // The longest text that is accepted and one byte more.
  const std::string limit(5242880, 'a'), over(5242881, 'a');
  std::string pairs;
  // 2,621,441 characters, which is under the limit as a count of characters but makes 5,242,882
  // UTF-16 units, two above it.
  for (int i = 0; i < 5242880 / 2 + 1; ++i) pairs += "\xF0\x9F\x98\x80";  // a surrogate pair each
  EXPECT_EQ(ZemHostPreviewSetText(h_, 3, "hello"), 0);
  EXPECT_EQ(ZemHostPreviewSetText(h_, 3, ""), 0);
  EXPECT_EQ(ZemHostPreviewSetText(h_, 3, limit.c_str()), 0);
  EXPECT_EQ(Calls(), "text 3 5; text 3 0; text 3 5242880");
  EXPECT_EQ(ZemHostPreviewSetText(h_, 3, over.c_str()), -4);
  EXPECT_EQ(ZemHostPreviewSetText(h_, 3, pairs.c_str()), -4);
  EXPECT_EQ(ZemHostPreviewSetText(h_, 3, nullptr), -1);
  // The three refused texts were stopped before the pane.
  EXPECT_EQ(Calls(), "");
  // A request that is not live passes the checks and gets its -4 from the pane's answer.
  EXPECT_EQ(ZemHostPreviewSetText(h_, 9, "x"), -4);
  EXPECT_EQ(OnWorker([&] { return ZemHostPreviewSetText(h_, 3, "x"); }), -3);
  EXPECT_EQ(OnWorker([&] { return ZemHostPreviewSetBitmap(h_, 3, 1, 1, pixels.data(), 4); }), -3);
}

TEST_F(WindowSlots, MainWindowNoticesAndActivation) {
  EXPECT_EQ(ZemHostShowMainWindow(h_), 0);
  // The window is restored first and then brought to the front.
  EXPECT_EQ(Calls(), "restore 100; foreground 100");
  const uint64_t stale = 1ull | (7ull << 32);
  const struct {
    uint64_t token;
    const char* text;
    uint32_t kind;
    int32_t result;
    const char* calls;
  } toasts[] = {
      {0, "saved", 1, 0, "cur w0; notice w0 1 saved; cur w2"},
      {1, "错误", 3, 0, "cur w1; notice w1 3 错误; cur w2"},
      {0, "odd kind", 7, 0, "cur w0; notice w0 0 odd kind; cur w2"},
      {0, "", 2, 0, "cur w0; notice w0 2 ; cur w2"},
      {0, nullptr, 0, -1, ""},
      {stale, "gone", 0, -5, ""},
      {5, "beyond", 0, -5, ""},
  };
  // An unknown kind such as 7 is shown as kind 0, and an empty text is still shown, but null is
  // refused. Slot 5 does not exist and gives -5 like a closed window.
  for (const auto& t : toasts) {
    SCOPED_TRACE(t.text ? t.text : "null");
    EXPECT_EQ(ZemHostShowToast(h_, t.token, t.text, t.kind), t.result);
    EXPECT_EQ(Calls(), t.calls);
  }
  // A window of this process, none, and a handle that names no window.
  HWND own = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(ZemHostActivateWindow(h_, own), 0);
  EXPECT_EQ(Calls(), "foreground " + std::to_string(reinterpret_cast<uintptr_t>(own)));
  DestroyWindow(own);
  // The same handle after its window is destroyed: the slot has to notice and call nothing.
  EXPECT_EQ(ZemHostActivateWindow(h_, own), -5);
  EXPECT_EQ(ZemHostActivateWindow(h_, nullptr), -5);
  EXPECT_EQ(Calls(), "");
  Windows().main = nullptr;
  EXPECT_EQ(ZemHostShowMainWindow(h_), -4);
}

TEST_F(WindowSlots, TheTheme) {
  ZemPluginTheme& t = FakeTheme();
  t.dpi = 144;
  t.zoomTenths = 12;
  // Picked for rounding and clamping. 0.5 * 255 = 127.5 gives 80, 0.0021 * 255 = 0.54 gives 01 and
  // 0.0019 * 255 = 0.48 gives 00; 2.0 is held at FF and -1.0 at 00. The rows follow the order of
  // the colour names in the answer.
  const float colours[7][3] = {{0, 0, 0},       {1, 1, 1},          {0.5f, 0.2f, 0.1f}, {0.998f, 0.002f, 0.5f},
                               {0.25f, 0.75f, 0}, {2.0f, -1.0f, 0.4f}, {0.0039f, 0.0021f, 0.0019f}};
  memcpy(t.rgb, colours, sizeof colours);
  const std::string json =
      R"({"dpi":144,"zoom":1.20,"font":"Segoe UI","fontCjk":"Microsoft YaHei UI","bg1":"#000000",)"
      R"("bg2":"#FFFFFF","panel":"#80331A","text":"#FE0180","dim":"#40BF00","accent":"#FF0066","line":"#010100"})";
  // The lambda drops the text argument that Text() passes and this slot does not take.
  EXPECT_EQ(Text([](ZemPluginHandle* h, const char*, char* b, int32_t n) { return ZemHostThemeJson(h, b, n); }, ""),
            json);
  EXPECT_EQ(Calls(), "theme w2; theme w2");  // the current window, asked for the size and then the text
  char ten[11] = "----------";
  // A buffer too small is filled to its last byte with no terminator, and the return value is the
  // 10 bytes written, not the full length.
  EXPECT_EQ(ZemHostThemeJsonOf(h_, 1, ten, 10), 10);
  EXPECT_EQ(std::string(ten, 10), json.substr(0, 10));
  EXPECT_EQ(Calls(), "cur w1; theme w1; cur w2");
  // A closed current window: the main window's; then none at all.
  Windows().cur = FakeWindow(6);
  EXPECT_EQ(ZemHostThemeJson(h_, nullptr, 0), static_cast<int32_t>(json.size()));
  EXPECT_EQ(Calls(), "theme w0");
  EXPECT_EQ(ZemHostThemeJsonOf(h_, 1ull | (3ull << 32), nullptr, 0), -5);
  Windows().main = nullptr;
  EXPECT_EQ(ZemHostThemeJson(h_, nullptr, 0), -5);
  // A dpi of 0 is reported as 96, while the zoom is passed through as tenths: 5 reads as 0.5.
  t.dpi = 0;
  t.zoomTenths = 5;
  EXPECT_EQ(ZemPluginThemeJson(t).substr(0, 20), R"({"dpi":96,"zoom":0.5)");
}

}  // namespace

// ---- Child processes (tests/hostprobe/child.cpp) ----
namespace {

class Processes : public HostSlots {
 protected:
  // A real program in the probes folder beside the tests; it has to be built for the tests below
  // to run.
  std::string child_ = U(TestExeDir() + L"\\probes\\zemchild.exe");
  // The whole answer, or "code <n>".
  std::string Run(const char* args, const char* dir = nullptr, int32_t timeout = 0, const std::string* program = nullptr) {
    const char* exe = program ? program->c_str() : child_.c_str();
    // Starts the program once for the length and again for the text, so a child with a delay or a
    // time-out takes twice as long.
    int32_t n = ZemHostRunProcess(h_, exe, args, dir, timeout, nullptr, 0);
    if (n < 0) return "code " + std::to_string(n);
    // Room to spare: a second run's capture may end a few pipe blocks later.
    const int32_t room = n + 65536;
    std::string out(static_cast<size_t>(room), '\0');
    int32_t again = ZemHostRunProcess(h_, exe, args, dir, timeout, out.data(), room);
    // Cuts the spare room away; a failed second run leaves an empty string, which then fails the
    // comparison.
    out.resize(static_cast<size_t>(again > 0 ? again : 0));
    return out;
  }
};

TEST_F(Processes, ArgumentsAreQuotedOneByOne) {
  const struct {
    std::wstring arg, quoted;
  } cases[] = {{L"a", L"\"a\""},          {L"", L"\"\""},
               {L"a b", L"\"a b\""},      {L"say \"hi\"", L"\"say hi\""},
               {L"C:\\dir\\", L"\"C:\\dir\\\\\""}, {L"x\\\\", L"\"x\\\\\\\\\""},
               {L"a\\b", L"\"a\\b\""},    {L"\"", L"\"\""}};
  // Quotes inside an argument are dropped, and backslashes at its end are doubled so that they do
  // not escape the closing quote. Backslashes elsewhere stay single, as in a\b.
  for (const auto& c : cases) EXPECT_EQ(ZemQuoteArgument(c.arg), c.quoted) << ZemWideToUtf8(c.arg);
}

TEST_F(Processes, OutputIsRepairedToValidUtf8) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xC4\xE3\xBA\xC3", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // GBK bytes
      {"报告", "报告"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\xE6\x8A", "a\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},    // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  // A byte that is not part of valid UTF-8 becomes one replacement character (EF BF BD), so a
  // three-byte character cut after two bytes gives two of them. A zero byte inside the text is
  // kept.
  for (const auto& c : cases) EXPECT_EQ(ZemUtf8Repaired(c.in), c.out) << c.in;
  // Through a child: its bytes as written, repaired.
  EXPECT_EQ(Run(R"(["raw","C4E3"])"), "{\"exitCode\":0,\"stdout\":\"\xEF\xBF\xBD\xEF\xBF\xBD\",\"stderr\":\"\",\"timedOut\":false}");
}

TEST_F(Processes, OutputExitCodesTimeOutsAndWhatTheChildLeavesBehind) {
  const std::string cwd = U(files_);
  const struct {
    const char* args;
    const char* dir;
    int32_t timeout;
    std::string answer;
  } cases[] = {
      {R"(["out","hello","err","oops","exit","3"])", nullptr, 0,
       R"({"exitCode":3,"stdout":"hello","stderr":"oops","timedOut":false})"},
      {R"(["exit","-2"])", nullptr, 0, R"({"exitCode":-2,"stdout":"","stderr":"","timedOut":false})"},
      {nullptr, nullptr, 0, R"({"exitCode":0,"stdout":"","stderr":"","timedOut":false})"},
      {R"(["args","a b","","q\"x","d\\",7])", nullptr, 0,
       R"({"exitCode":0,"stdout":"[a b][][qx][d\\]","stderr":"","timedOut":false})"},
      {R"(["cwd"])", cwd.c_str(), 0,
       "{\"exitCode\":0,\"stdout\":" + ZemJsonQuote(cwd) + ",\"stderr\":\"\",\"timedOut\":false}"},
      // Killed with its job at the time-out; what it wrote before is kept (the
      // time-out leaves a loaded machine room to start the child and let it write).
      {R"(["out","before","hang"])", nullptr, 2500, R"({"exitCode":-1,"stdout":"before","stderr":"","timedOut":true})"},
      // The grandchild holds the pipes open: the job's end closes them.
      {R"(["grandchild"])", nullptr, 0, R"({"exitCode":0,"stdout":"started","stderr":"","timedOut":false})"},
      {R"(["cwd"])", "C:\\no\\such\\folder", 0, "code -5"},
  };
  // Null arguments run the program with none. In the "args" case the number 7 is left out, the
  // quote in q"x is dropped, and the empty string still arrives as an argument of its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args ? c.args : "null");
    EXPECT_EQ(Run(c.args, c.dir, c.timeout), c.answer);
  }
  const std::string missing = U(files_ + L"\\missing.exe"), empty;
  // A program that does not exist gives -5, while an empty or null name is a bad argument and
  // gives -1.
  EXPECT_EQ(Run("[]", nullptr, 0, &missing), "code -5");
  EXPECT_EQ(Run("[]", nullptr, 0, &empty), "code -1");
  EXPECT_EQ(ZemHostRunProcess(h_, nullptr, nullptr, nullptr, 0, nullptr, 0), -1);
  ZemPluginHandle copy = *h_;
  EXPECT_EQ(ZemHostRunProcess(&copy, child_.c_str(), nullptr, nullptr, 0, nullptr, 0), -1);
  EXPECT_EQ(ZemHostRunProcess(Record(L"off")->handle, child_.c_str(), nullptr, nullptr, 0, nullptr, 0), -2);
}

// Without a time-out the UI thread gives up at its limit (30 s; shortened
// here, with room for a loaded machine to start the child and let it write),
// and a worker waits for the child however long it takes.
TEST_F(Processes, WithoutATimeOutOnlyTheUiThreadGivesUp) {
  ZemSetUiThreadProcessLimitForTests(2500);
  EXPECT_EQ(Run(R"(["out","x","hang"])"), R"({"exitCode":-1,"stdout":"x","stderr":"","timedOut":true})");
  std::string answer;
  std::thread([&] { answer = Run(R"(["sleep","900","out","done"])"); }).join();
  // Sets the shortened limit back, since it would otherwise apply to the tests that follow.
  ZemSetUiThreadProcessLimitForTests(0);
  EXPECT_EQ(answer, R"({"exitCode":0,"stdout":"done","stderr":"","timedOut":false})");
}

TEST_F(Processes, CapturesStopAtFourMiBAndWorkersMayRun) {
  std::string answer;
  // 4,300,000 bytes is above the 4,194,304 that are kept, so the "!" written after them is lost.
  // The error output has its own capture and still arrives whole.
  std::thread([&] { answer = Run(R"(["big","4300000","out","!","err","e"])"); }).join();
  const std::string head = R"({"exitCode":0,"stdout":")";
  // The positions computed next rest on this beginning, so the test stops if it differs.
  ASSERT_EQ(answer.compare(0, head.size(), head), 0) << answer.substr(0, 80);
  // The captured text runs up to the next quote, which works because the child's filler holds
  // none.
  const size_t captured = answer.find('"', head.size()) - head.size();
  EXPECT_GE(captured, 4194304u);
  // Output is read in blocks, so the capture may run past the limit by part of a block.
  EXPECT_LT(captured, 4194304u + 8192u);
  EXPECT_EQ(answer.substr(head.size() + captured), R"(","stderr":"e","timedOut":false,"truncated":true})");
}

}  // namespace

// ---- File dialogs ----
namespace {

ZemFileDialogRequest g_asked;
std::vector<std::wstring> g_chosen;
int32_t g_dialogResult = 0;
// Takes the place of the system dialog: keeps the request for the checks and answers with what the
// test prepared, without opening a window.
int32_t ScriptedDialog(const ZemFileDialogRequest& r, std::vector<std::wstring>* paths) {
  g_asked = r;
  *paths = g_chosen;
  return g_dialogResult;
}

class FileDialogs : public WindowSlots {
 protected:
  void SetUp() override {
    WindowSlots::SetUp();
    g_asked = ZemFileDialogRequest();
    g_chosen.clear();
    g_dialogResult = 0;
    ZemSetFileDialogRunnerForTests(ScriptedDialog);
  }
  void TearDown() override {
    // Takes the scripted dialog out again, so it does not answer for later tests.
    ZemSetFileDialogRunnerForTests(nullptr);
    WindowSlots::TearDown();
  }
  std::string Ask(const char* kind, const char* options = nullptr) {
    int32_t n = ZemHostFileDialog(h_, kind, options, nullptr, 0);
    if (n < 0) return "code " + std::to_string(n);
    std::string out(static_cast<size_t>(n), '\0');
    // The buffer has exactly the reported length, so the answer must fit without a terminator.
    EXPECT_EQ(ZemHostFileDialog(h_, kind, options, out.data(), n), n);
    return out;
  }
};

TEST_F(FileDialogs, OptionsAreReadLeniently) {
  ZemFileDialogRequest r;
  // A value of the wrong type counts as not given, so initialName 5 stays empty. A filter needs
  // two strings at its start: the one-element list, the one with a number and the bare "x" are
  // dropped, and the third element of the last pair is ignored.
  ZemFileDialogOptionsRead(
      R"({"title":"T","initialDir":"C:\\d","initialName":5,"filter":[["Text","*.txt;*.md"],["bad"],[1,"x"],)"
      R"(["A","*.a","extra"],"x"]})",
      &r);
  EXPECT_EQ(r.title, L"T");
  EXPECT_EQ(r.initialDir, L"C:\\d");
  EXPECT_EQ(r.initialName, L"");
  ASSERT_EQ(r.filters.size(), 2u);
  EXPECT_EQ(r.filters[0], std::make_pair(std::wstring(L"Text"), std::wstring(L"*.txt;*.md")));
  EXPECT_EQ(r.filters[1], std::make_pair(std::wstring(L"A"), std::wstring(L"*.a")));
  for (const char* text : {"[1]", "{", "", "\"s\""}) {
    // The request still holds the title and filters from before, so this also shows that
    // unreadable options clear it.
    ZemFileDialogOptionsRead(text, &r);
    EXPECT_TRUE(r.title.empty() && r.filters.empty()) << text;
  }
  ZemFileDialogOptionsRead(nullptr, &r);
  EXPECT_TRUE(r.title.empty());
}

TEST_F(FileDialogs, KindsAnswersAndRefusals) {
  const struct {
    const char* kind;
    std::vector<std::wstring> chosen;
    int32_t result;
    std::string answer;
  } cases[] = {
      {"file", {L"C:\\a.txt"}, 0, R"({"path":"C:\\a.txt"})"},
      {"save", {L"C:\\新.txt"}, 0, R"({"path":"C:\\新.txt"})"},
      {"folder", {L"C:\\d", L"C:\\e"}, 0, R"({"path":"C:\\d"})"},
      {"files", {L"C:\\a"}, 0, R"({"paths":["C:\\a"]})"},
      {"files", {L"C:\\a", L"C:\\b"}, 0, R"({"paths":["C:\\a","C:\\b"]})"},
      {"file", {}, 0, "{}"},
      {"files", {}, 0, "{}"},
      {"file", {}, -8, "code -8"},
      {"File", {L"x"}, 0, "code -1"},
      {"", {L"x"}, 0, "code -1"},
      {"dir", {L"x"}, 0, "code -1"},
  };
  // "folder" answers with one path even when two were chosen. Nothing chosen gives {}, an error
  // code from the dialog is passed on, and kinds must match in case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    g_chosen = c.chosen;
    g_dialogResult = c.result;
    EXPECT_EQ(Ask(c.kind, R"({"title":"Pick"})"), c.answer);
  }
  // The last three cases were refused before the dialog ran, so the recorded request is still that
  // of the "file" case answering -8.
  EXPECT_EQ(g_asked.kind, "file");
  EXPECT_EQ(g_asked.owner, reinterpret_cast<HWND>(100));
  EXPECT_EQ(g_asked.title, L"Pick");
  EXPECT_EQ(ZemHostFileDialog(h_, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(OnWorker([&] { return ZemHostFileDialog(h_, "file", nullptr, nullptr, 0); }), -3);
  // Without a main window there is no owner for the dialog, and the slot gives -4.
  Windows().main = nullptr;
  EXPECT_EQ(ZemHostFileDialog(h_, "file", nullptr, nullptr, 0), -4);
}

// The system dialog under Wine, closed with Escape from a timer.
void CALLBACK CloseDialog(HWND, UINT, UINT_PTR, DWORD) {
  // Static, so the count goes on from tick to tick and the lambda below can use it without a
  // capture, which EnumThreadWindows would not accept.
  static int ticks = 0;
  ++ticks;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM) -> BOOL {
        if (!IsWindowVisible(h)) return TRUE;
        // The first three ticks try Escape; from the fourth on the dialog is sent its cancel
        // command, so the test does not hang if the key is not taken.
        if (ticks < 4) {
          PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
          PostMessageW(h, WM_KEYUP, VK_ESCAPE, 0);
        } else {
          PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
        }
        return TRUE;
      },
      0);
}

TEST_F(FileDialogs, TheSystemDialogClosedWithEscapeAnswersEmpty) {
  // Takes out the scripted dialog that SetUp() put in, so the real one opens.
  ZemSetFileDialogRunnerForTests(nullptr);
  Windows().byHwnd.clear();  // no owner: the fake windows have no real handle
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // The dialog blocks this thread but runs its own message loop, which also delivers the timer;
  // that is how CloseDialog gets called. The returned id is needed to stop it.
  UINT_PTR timer = SetTimer(nullptr, 0, 400, CloseDialog);
  char buf[64] = {};
  EXPECT_EQ(ZemHostFileDialog(h_, "file", R"({"title":"t"})", buf, sizeof buf), 2);
  EXPECT_STREQ(buf, "{}");
  KillTimer(nullptr, timer);
  // Balances CoInitializeEx just when it succeeded; after a failure there is nothing to undo.
  if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace
