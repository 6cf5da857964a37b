// The slots built so far, called the way a plug-in calls them (from the UI
// thread and from a thread of its own).
#include <thread>

#include "app/config/settings_files.h"
#include "app/pluginhost/host_slots.h"
#include "app/pluginhost/tests/plugin_fixture.h"

#include "app/shell/program_utils.h"
#include "app/shell/win32.h"

namespace {

class HostSlots : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    AddFake("a", {});
    AddFake("off", {});
    StartOnThisThread();
    Record(L"off")->enabled = false;
    h_ = Record(L"a")->handle;
    files_ = dir_ + L"\\files";
    CreateDirectoryW(files_.c_str(), nullptr);
  }
  std::string U(const std::wstring& w) { return ZemWideToUtf8(w); }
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
  EXPECT_EQ(ZemHostDataRead(h_, "notes", nullptr, 0), -5);
  EXPECT_EQ(ZemHostDataWrite(h_, "notes", "hello", 5), 0);
  EXPECT_EQ(ReadBytes(plugins_ + L"\\a\\data\\notes"), "hello");
  EXPECT_FALSE(ZemPathExists(plugins_ + L"\\a\\data\\notes.tmp"));
  char buf[16] = {};
  EXPECT_EQ(ZemHostDataRead(h_, "notes", nullptr, 0), 5);
  EXPECT_EQ(ZemHostDataRead(h_, "notes", buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(ZemHostDataWrite(h_, "notes", "x", 1), 0);  // replaced
  EXPECT_EQ(ReadBytes(plugins_ + L"\\a\\data\\notes"), "x");
  EXPECT_EQ(ZemHostDataWrite(h_, "empty", nullptr, 0), 0);
  EXPECT_EQ(ZemHostDataRead(h_, "empty", buf, sizeof buf), 0);
  EXPECT_EQ(ZemHostDataWrite(h_, "..\\..\\evil", "x", 1), -1);
  EXPECT_EQ(ZemHostDataWrite(h_, "n", nullptr, 3), -1);
  EXPECT_EQ(ZemHostDataWrite(h_, "n", "x", -1), -1);
  EXPECT_EQ(ZemHostDataRead(h_, "../manifest.json", buf, sizeof buf), -1);
  EXPECT_EQ(ZemHostDataDelete(h_, "notes"), 0);
  EXPECT_EQ(ZemHostDataDelete(h_, "notes"), 0);  // missing: still 0
  EXPECT_EQ(ZemHostDataDelete(h_, "a/b"), -1);
  EXPECT_EQ(ZemHostDataRead(h_, "notes", nullptr, 0), -5);
  ZemPluginHandle* off = Record(L"off")->handle;
  EXPECT_EQ(ZemHostDataWrite(off, "n", "x", 1), -2);
  ZemPluginHandle copy = *h_;
  EXPECT_EQ(ZemHostDataWrite(&copy, "n", "x", 1), -1);
  int32_t fromWorker = 0;
  std::thread([&] { fromWorker = ZemHostDataWrite(h_, "w", "abc", 3); }).join();
  EXPECT_EQ(fromWorker, 0);
  EXPECT_EQ(ReadBytes(plugins_ + L"\\a\\data\\w"), "abc");
}

TEST_F(HostSlots, FileFactsRangesWritesListingsRenames) {
  std::string file = U(files_ + L"\\f.txt");
  EXPECT_EQ(ZemHostWriteAll(h_, file.c_str(), "0123456789", 10), 10);
  std::string stat = Text(ZemHostStatJson, file);
  EXPECT_EQ(stat.rfind("{\"exists\":true,\"dir\":0,\"size\":10,\"mtime\":", 0), 0u) << stat;
  EXPECT_NE(stat.find(",\"attrs\":"), std::string::npos);
  EXPECT_EQ(Text(ZemHostStatJson, U(files_)).rfind("{\"exists\":true,\"dir\":1,", 0), 0u);
  EXPECT_EQ(Text(ZemHostStatJson, U(files_ + L"\\missing")), "code -5");
  EXPECT_EQ(ZemHostStatJson(h_, "", nullptr, 0), -1);

  char buf[8];
  int32_t end = 7;
  EXPECT_EQ(ZemHostReadRange(h_, file.c_str(), 4, 4, buf, sizeof buf, &end), 4);
  EXPECT_EQ(std::string(buf, 4), "4567");
  EXPECT_EQ(end, 0);
  EXPECT_EQ(ZemHostReadRange(h_, file.c_str(), 8, 4, buf, sizeof buf, &end), 2);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(ZemHostReadRange(h_, file.c_str(), 50, 4, buf, sizeof buf, &end), 0);
  EXPECT_EQ(ZemHostReadRange(h_, file.c_str(), 0, 9, buf, sizeof buf, &end), -1);  // buffer below count
  EXPECT_EQ(ZemHostReadRange(h_, file.c_str(), 0, -1, buf, sizeof buf, nullptr), -1);
  EXPECT_EQ(ZemHostReadRange(h_, U(files_ + L"\\missing").c_str(), 0, 1, buf, sizeof buf, nullptr), -5);
  EXPECT_EQ(ZemHostWriteAll(h_, file.c_str(), nullptr, 0), 0);
  EXPECT_EQ(ReadBytes(files_ + L"\\f.txt"), "");
  EXPECT_EQ(ZemHostWriteAll(h_, file.c_str(), nullptr, 2), -1);

  CreateDirectoryW((files_ + L"\\sub").c_str(), nullptr);
  std::string list = Text(ZemHostListDirJson, U(files_));
  EXPECT_NE(list.find("{\"name\":\"f.txt\",\"dir\":0,\"size\":0}"), std::string::npos) << list;
  EXPECT_NE(list.find("{\"name\":\"sub\",\"dir\":1,"), std::string::npos) << list;
  EXPECT_EQ(list.find("\".\""), std::string::npos);
  EXPECT_EQ(Text(ZemHostListDirJson, U(files_ + L"\\sub")), "[]");
  EXPECT_EQ(Text(ZemHostListDirJson, U(files_ + L"\\none")), "code -5");

  std::string to = U(files_ + L"\\sub\\g.txt");
  char ok[32] = {};
  EXPECT_EQ(ZemHostRenameTo(h_, file.c_str(), to.c_str(), ok, sizeof ok), 11);
  EXPECT_STREQ(ok, "{\"ok\":true}");
  EXPECT_EQ(ZemHostWriteAll(h_, file.c_str(), "x", 1), 1);
  EXPECT_EQ(ZemHostRenameTo(h_, file.c_str(), to.c_str(), ok, sizeof ok), -5);  // nothing is overwritten
  EXPECT_EQ(ZemHostRenameTo(h_, U(files_ + L"\\none").c_str(), U(files_ + L"\\n2").c_str(), ok, sizeof ok), -6);
  EXPECT_EQ(ZemHostRenameTo(nullptr, file.c_str(), to.c_str(), ok, sizeof ok), -1);
}

TEST_F(HostSlots, EventMaskFromAnyThread) {
  int32_t r = 1;
  std::thread([&] { r = ZemHostSubscribeEvents(h_, 0x3F); }).join();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Record(L"a")->eventMask, 0x3Fu);
  EXPECT_EQ(ZemHostSubscribeEvents(Record(L"off")->handle, 1), -2);
  EXPECT_EQ(ZemHostSubscribeEvents(nullptr, 1), -1);
  ZemPluginsScan();  // the mask follows the record
  EXPECT_EQ(Record(L"a")->eventMask, 0x3Fu);
}

std::vector<std::wstring> g_lines;
bool g_attached = false;

TEST_F(HostSlots, LogLinesOnlyWithADebugger) {
  ZemDebugOutput out = {[] { return g_attached; }, [](const wchar_t* l) { g_lines.push_back(l); }};
  ZemSetDebugOutputForTests(&out);
  g_lines.clear();
  g_attached = false;
  ZemHostLog(h_, 2, "quiet");
  g_attached = true;
  ZemHostLog(h_, 2, "warn");
  ZemHostLog(h_, -1, "neg");
  ZemHostLog(h_, 0, "d");
  ZemHostLog(h_, 3, "e\n");
  ZemHostLog(h_, 1, nullptr);
  ZemHostLog(Record(L"off")->handle, 1, "off");
  ZemHostLog(nullptr, 1, "none");
  ZemSetDebugOutputForTests(nullptr);
  EXPECT_EQ(g_lines, (std::vector<std::wstring>{L"[zem-plugin:a,W] warn", L"[zem-plugin:a,I] neg",
                                                L"[zem-plugin:a,D] d", L"[zem-plugin:a,E] e\n"}));
}

}  // namespace

namespace {

TEST_F(HostSlots, MoveAndCopyIntoAFolderTheyMake) {
  std::string a = U(files_ + L"\\a.txt"), b = U(files_ + L"\\b.txt");
  ZemHostWriteAll(h_, a.c_str(), "A", 1);
  ZemHostWriteAll(h_, b.c_str(), "B", 1);
  std::string json = "[" + ZemJsonQuote(a) + "," + ZemJsonQuote(b) + ",7]";
  std::string dest = U(files_ + L"\\new");
  char buf[64] = {};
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
  for (const Bad& c : bad) EXPECT_EQ(ZemHostMoveCopyJson(h_, c.paths, c.dest, 1, buf, sizeof buf), -1);
  EXPECT_EQ(ZemHostDeleteToRecycle(h_, "[]", buf, sizeof buf), -1);
  EXPECT_EQ(ZemHostDeleteToRecycle(h_, nullptr, buf, sizeof buf), -1);
  EXPECT_EQ(ZemHostDeleteToRecycle(Record(L"off")->handle, json.c_str(), buf, sizeof buf), -2);
}

TEST_F(HostSlots, ClipboardText) {
  EXPECT_EQ(ZemHostClipboardSetText(h_, nullptr), -1);
  ASSERT_EQ(ZemHostClipboardSetText(h_, "héllo 中文"), 0);
  char buf[64] = {};
  int32_t n = 0;
  std::thread([&] { n = ZemHostClipboardGetText(h_, buf, sizeof buf); }).join();
  EXPECT_EQ(std::string(buf, n), "héllo 中文");
  EXPECT_EQ(ZemHostClipboardSetText(h_, ""), 0);
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(ZemHostClipboardGetText(h_, buf, sizeof buf), 0);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(ZemHostClipboardGetText(Record(L"off")->handle, buf, sizeof buf), -2);
}

}  // namespace
