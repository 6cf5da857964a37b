// End-to-end tests of the plug-in host inside tolvar.exe: probe plug-ins in
// the program folder's plugins\ (hostprobe.dll lies beside this driver, put
// there by run-e2e.sh), the plug-in list in the configuration, the program
// started as the shell's end-to-end tests start it.
#include <gtest/gtest.h>
#include <picojson.h>

#include <algorithm>

#include <set>
#include <string>
#include <vector>

#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/testing/e2e_program.h"

namespace {

// The shared end-to-end helpers (app/testing/e2e_program.h) by short names.
std::wstring Folder() { return ZemE2eFolder(); }
std::wstring Dir() { return ZemE2eDir(); }
std::wstring Plugin(const std::wstring& id) { return Folder() + L"\\plugins\\" + id; }
std::string ReadAll(const std::wstring& path) { return ZemE2eReadAll(path); }
bool WriteAll(const std::wstring& path, const std::string& bytes) { return ZemE2eWriteAll(path, bytes); }
using Program = ZemE2eProgram;
bool WaitForLog(const std::string& text, int ms, std::string* log) { return ZemE2eWaitForLog(text, ms, log); }
HWND FindMain(DWORD pid) { return ZemE2eFindMain(pid); }

// Removes a folder and everything in it.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path);
      else DeleteFileW(path.c_str());
    } while (FindNextFileW(find, &fd));
    FindClose(find);
  }
  RemoveDirectoryW(dir.c_str());
}

// plugins\<id>\ with the probe as <id>.dll, a manifest and a script. The
// probes are the only plug-ins of these tests: the program folder's own
// plug-ins are taken out first (they would take registry places).
void InstallProbe(const std::string& id, const std::string& script, const std::string& members = "") {
  std::wstring wid = ZemUtf8ToWide(id);
  static bool cleared = false;
  if (!cleared) {
    cleared = true;
    RemoveTree(Folder() + L"\\plugins");
  }
  CreateDirectoryW((Folder() + L"\\plugins").c_str(), nullptr);
  CreateDirectoryW(Plugin(wid).c_str(), nullptr);
  ASSERT_TRUE(CopyFileW((Dir() + L"\\hostprobe.dll").c_str(), (Plugin(wid) + L"\\" + wid + L".dll").c_str(), FALSE));
  ASSERT_TRUE(WriteAll(Plugin(wid) + L"\\manifest.json",
                       "{\"标识\":\"" + id + "\",\"名称\":\"" + id + "\",\"接口版本\":4,\"动态库\":\"" + id + ".dll\"" +
                           members + "}"));
  if (!script.empty()) {
    ASSERT_TRUE(WriteAll(Plugin(wid) + L"\\script.json", script));
  }
}

// The configuration's plug-in list.
void EnablePlugins(const std::vector<std::string>& ids) {
  std::string list;
  for (const std::string& id : ids) list += (list.empty() ? "" : ",") + ("{\"标识\":\"" + id + "\",\"启用\":true}");
  CreateDirectoryW((Folder() + L"\\Config").c_str(), nullptr);
  ASSERT_TRUE(WriteAll(Folder() + L"\\Config\\zem_config.json", "{\"插件\":[" + list + "]}"));
}

constexpr int kStartMs = 30000;

std::string Quoted(const std::wstring& w) {
  std::string s = "\"";
  for (char c : ZemWideToUtf8(w)) s += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return s + "\"";
}

// One line of calls.log per action: "Action <command> slot=<n> thread=<t> -> <result> out=[...]".
std::string ActionLine(const std::string& calls, const std::string& command) {
  size_t at = calls.find("Action " + command + " ");
  return at == std::string::npos ? std::string() : calls.substr(at, calls.find('\n', at) - at);
}
int ActionResult(const std::string& line) {
  size_t at = line.find(" -> ");
  return at == std::string::npos ? -999 : atoi(line.c_str() + at + 4);
}

TEST(E2E, TheEnabledProbeIsInitialisedAndToldAtLogOffTheOtherNeverCalled) {
  InstallProbe("probe-on", "");
  InstallProbe("probe-off", "");
  EnablePlugins({"probe-on"});
  Program p;
  ASSERT_TRUE(p.Start());
  std::string log;
  ASSERT_TRUE(WaitForLog("marker message-loop", kStartMs, &log)) << log;
  for (const char* marker : {"marker plugin-scan", "marker plugin-load:probe-on", "marker plugin-load:done",
                             "marker plugin-scan:done"})
    EXPECT_NE(log.find(std::string(marker) + "\n"), std::string::npos) << marker << "\n" << log;
  EXPECT_LT(log.find("marker plugin-scan\n"), log.find("marker plugin-load:probe-on\n"));
  EXPECT_LT(log.find("marker plugin-load:done\n"), log.find("marker plugin-scan:done\n"));
  EXPECT_EQ(log.find("plugin-load:probe-off"), std::string::npos) << log;
  std::string calls = ReadAll(Plugin(L"probe-on") + L"\\calls.log");
  EXPECT_EQ(calls, "GetInfo -> record\nInit magic=5A455047 index=1 abi=4 size=272 -> 0\n");
  HWND h = FindMain(p.Id());
  ASSERT_NE(h, nullptr);
  // Log-off: the session ends; the exit calls run then, and not again when
  // the window goes.
  EXPECT_EQ(SendMessageW(h, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 1);
  SendMessageW(h, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  calls = ReadAll(Plugin(L"probe-on") + L"\\calls.log");
  EXPECT_EQ(calls,
            "GetInfo -> record\nInit magic=5A455047 index=1 abi=4 size=272 -> 0\n"
            "OnHostGone magic=5A455047 index=1\nShutdown magic=5A455047 index=1\n");
  PostMessageW(h, 0x8000 + 1, 8003, 0);  // the tray menu's exit
  EXPECT_EQ(p.Wait(20000), 0);
  EXPECT_EQ(ReadAll(Plugin(L"probe-on") + L"\\calls.log"), calls);
  EXPECT_EQ(ReadAll(Plugin(L"probe-off") + L"\\calls.log"), "");
}

TEST(E2E, AProbeCrashingInInitLeavesItsLoadMarkerInTheCrashLog) {
  InstallProbe("probe-crash", "{\"crash\":\"Init\"}");
  EnablePlugins({"probe-crash"});
  DeleteFileW((Folder() + L"\\startup_stack.txt").c_str());
  Program p;
  ASSERT_TRUE(p.Start());
  EXPECT_NE(p.Wait(kStartMs), 0);
  std::string bytes = ReadAll(Folder() + L"\\startup_stack.txt");
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  EXPECT_EQ(text.find(L"phase=plugin-load:probe-crash code=0xC0000005"), 0u) << ZemWideToUtf8(text);
}

// A probe script action per host slot with arguments that reach the slot's
// work (a 1 MiB data file among them), once on the UI thread ("ui<n>") and
// once on a thread of the probe's own ("own<n>").
struct EverySlot {
  std::wstring probe;
  std::string big = std::string(1048576, 'x');
  std::vector<std::pair<int, std::string>> slots;
  std::string commands, order;  // the script's "commands" members; the names in order

  explicit EverySlot(const std::wstring& folder) : probe(folder) {
    const std::string f = Quoted(probe);
    slots = {
        {0, "[" + f + ",{\"buf\":4096},4096]"},
        {1, "[" + Quoted(probe + L"\\manifest.json") + ",0,10,{\"buf\":16},16,{\"out\":0}]"},
        {2, "[" + Quoted(probe + L"\\w.txt") + ",\"hello\",5]"},
        {3, "[" + f + ",{\"buf\":8192},8192]"},
        {4, "[\"[]\",{\"buf\":256},256]"},
        {5, "[\"[]\"," + f + ",1,{\"buf\":256},256]"},
        {6, "[" + Quoted(probe + L"\\w.txt") + "," + Quoted(probe + L"\\w2.txt") + ",{\"buf\":1024},1024]"},
        {7, "[\"C:\\\\no\\\\such.exe\",\"[]\",null,1000,{\"buf\":256},256]"},
        {8, "[{\"buf\":256},256]"},
        {9, "[\"probe\"]"},
        {10, "[\"open\",\"{}\",{\"buf\":256},256]"},
        {11, "[0,\"报告\",null,1]"},
        {12, "[0,2147483648,0]"},
        {13, "[]"},
        {14, "[0,\"probe\",0]"},
        {15, "[0]"},
        {16, "[{\"buf\":4096},4096]"},
        {17, "[0,1,1,null,4]"},
        {18, "[0,\"x\"]"},
        {19, "[0]"},
        {21, "[\"big\",\"" + big + "\",1048576]"},
        {20, "[\"big\",{\"buf\":1048577},1048577]"},
        {22, "[\"none\"]"},
        {23, "[1,\"probe line\"]"},
        {24, "[0]"},
        {25, "[0]"},
        {26, "[0,{\"out\":0},{\"out\":0},{\"out\":0},{\"out\":0}]"},
        {27, "[0,0,1,1,null,4]"},
        {28, "[0,1]"},
        {29, "[0,1,1]"},
        {30, "[0,{\"buf\":4096},4096]"},
        {31, "[0,{\"out\":0},{\"out\":0},{\"out\":0},{\"out\":0},{\"out\":0}]"},
    };
    for (const char* thread : {"ui", "own"}) {
      for (const auto& [slot, args] : slots) {
        const std::string name = std::string(thread) + std::to_string(slot);
        commands += (commands.empty() ? "" : ",") + ("\"" + name + "\":{\"slot\":" + std::to_string(slot) +
                                                     ",\"args\":" + args +
                                                     (thread[0] == 'o' ? ",\"thread\":\"own\"" : "") + "}");
        order += (order.empty() ? "" : ",") + ("\"" + name + "\"");
      }
    }
  }

  // Each slot answered on both threads, the UI-only ones refused the other
  // thread, and the 1 MiB data file round-tripped.
  void ExpectLogged(const std::string& calls) const {
    const std::set<int> uiOnly = {10, 11, 12, 13, 14, 15, 16, 17, 18, 24, 25, 28, 29, 30, 31};
    for (const auto& [slot, args] : slots) {
      SCOPED_TRACE(slot);
      const std::string ui = ActionLine(calls, "ui" + std::to_string(slot));
      const std::string own = ActionLine(calls, "own" + std::to_string(slot));
      ASSERT_NE(ui.find(" thread=ui -> "), std::string::npos) << calls.substr(0, 4000);
      ASSERT_NE(own.find(" thread=own -> "), std::string::npos) << calls.substr(0, 4000);
      if (slot != 23) {
        EXPECT_GE(ActionResult(ui), -8) << ui.substr(0, 200);
      }
      if (uiOnly.count(slot)) {
        EXPECT_EQ(ActionResult(own), -3) << own.substr(0, 200);
      }
    }
    EXPECT_EQ(ActionResult(ActionLine(calls, "ui11")), 0);
    EXPECT_EQ(ActionResult(ActionLine(calls, "ui12")), -1);
    EXPECT_EQ(ActionResult(ActionLine(calls, "ui10")), -1);
    EXPECT_EQ(ActionResult(ActionLine(calls, "ui21")), 0);
    const std::string read = ActionLine(calls, "ui20");
    EXPECT_EQ(ActionResult(read), 1048576);
    EXPECT_TRUE(read.substr(read.find("out=[")) == "out=[\"" + big + "\"]") << read.substr(0, 200);
    EXPECT_TRUE(ReadAll(probe + L"\\data\\big") == big);
  }
};

// Every slot from Init, on the UI thread and on a thread of the probe's own:
// each answers, the UI-only ones refuse the other thread, a 1 MiB data file
// round-trips, and the search text it sets is searched once the index is in.
TEST(E2E, TheProbeCallsEverySlotFromInitAndItsSearchTextRuns) {
  const EverySlot every(Folder() + L"\\plugins\\probe-all");
  InstallProbe("probe-all", "{\"initCommands\":[" + every.order + "],\"commands\":{" + every.commands + "}}");
  EnablePlugins({"probe-all"});
  Program p;
  ASSERT_TRUE(p.Start());
  std::string log;
  ASSERT_TRUE(WaitForLog("index-ready", 60000, &log)) << log;
  every.ExpectLogged(ReadAll(every.probe + L"\\calls.log"));
  // The text set in Init is the box's: the search after the index load runs
  // it and finds some of the files, not all.
  ASSERT_TRUE(WaitForLog("index-ready loaded files=", 20000, &log)) << log;
  const int files = atoi(log.c_str() + log.find("index-ready loaded files=") + 25);
  ASSERT_TRUE(WaitForLog("msg search-done count=", 20000, &log)) << log;
  const int found = atoi(log.c_str() + log.rfind("msg search-done count=") + 22);
  EXPECT_GT(found, 0) << log;
  EXPECT_LT(found, files) << log;
  PostMessageW(FindMain(p.Id()), 0x8000 + 1, 8003, 0);
  EXPECT_EQ(p.Wait(20000), 0);
}

// A right click on a result row and a choice of the probe's item there:
// its OnCommand reaches it with the row's file id.
std::string ChooseTheLastRowMenuItem(const Program& p, const std::wstring& probe, HWND* main) {
  std::string log;
  if (!WaitForLog("index-ready loaded", 60000, &log) || !WaitForLog("msg search-done count=", 20000, &log)) {
    ADD_FAILURE() << log;
    return std::string();
  }
  HWND h = FindMain(p.Id());
  *main = h;
  if (!h) {
    ADD_FAILURE() << "no main window";
    return std::string();
  }
  SetWindowPos(h, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
  Sleep(300);
  // A row well inside the list of every file.
  PostMessageW(h, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(500, 260));
  PostMessageW(h, WM_RBUTTONUP, 0, MAKELPARAM(500, 260));
  HWND popup = nullptr;
  for (int i = 0; i < 100 && !popup; ++i) {
    Sleep(50);
    popup = FindWindowW(L"ZEM_PopupMenu", nullptr);
    if (popup && !IsWindowVisible(popup)) popup = nullptr;
  }
  if (!popup) {
    ADD_FAILURE() << ReadAll(ZemE2eLogPath());
    return std::string();
  }
  // The keys go through the program's message loop to the open menu: up from
  // nothing highlighted is the last entry.
  PostMessageW(h, WM_KEYDOWN, VK_UP, 0);
  PostMessageW(h, WM_KEYDOWN, VK_RETURN, 0);
  std::string calls;
  for (int i = 0; i < 100 && calls.find("OnCommand") == std::string::npos; ++i) {
    Sleep(50);
    calls = ReadAll(probe + L"\\calls.log");
  }
  return calls;
}

// The same run of every slot from a command of the probe's row menu item,
// after the index is in: the log after the OnCommand line has each result.
TEST(E2E, TheProbeCallsEverySlotAgainFromItsMenuCommand) {
  const EverySlot every(Plugin(L"probe-cmd"));
  InstallProbe("probe-cmd",
               "{\"commandLists\":{\"all-item\":[" + every.order + "]},\"commands\":{" + every.commands + "}}",
               ",\"能力\":[\"fileContextMenu\"],\"菜单\":[{\"标识\":\"all-item\",\"文字\":\"all-item\"}]");
  EnablePlugins({"probe-cmd"});
  Program p;
  ASSERT_TRUE(p.Start());
  HWND h = nullptr;
  std::string calls = ChooseTheLastRowMenuItem(p, every.probe, &h);
  const size_t at = calls.find("OnCommand ");
  ASSERT_NE(at, std::string::npos) << calls;
  EXPECT_NE(calls.find("command=\"all-item\"", at), std::string::npos) << calls.substr(at, 200);
  // OnCommand returns once its last action has run.
  const std::string last = "Action own31 ";
  for (int i = 0; i < 400 && calls.find(last, at) == std::string::npos; ++i) {
    Sleep(50);
    calls = ReadAll(every.probe + L"\\calls.log");
  }
  EXPECT_EQ(calls.find("Action "), calls.find("Action ", at)) << "an action ran before the command";
  every.ExpectLogged(calls.substr(at));
  PostMessageW(h, 0x8000 + 1, 8003, 0);
  EXPECT_EQ(p.Wait(20000), 0);
}

// Two probes add file-menu items: a right click on a result row shows them
// after the program's own, and choosing the last one (the second probe's,
// by its order) reaches that probe's OnCommand with the row's file id.
TEST(E2E, ARowsContextMenuShowsBothProbesItemsAndAChoiceReachesItsProbe) {
  auto members = [](const std::string& item, int order) {
    return ",\"能力\":[\"fileContextMenu\",\"statusBar\"],\"菜单\":[{\"标识\":\"" + item + "\",\"文字\":\"" + item +
           "\",\"顺序\":" + std::to_string(order) + "}],\"状态栏\":[{\"标识\":\"st-" + item + "\",\"文字\":\"" + item + "\"}]";
  };
  InstallProbe("probe-a", "", members("a-item", 0));
  InstallProbe("probe-b", "", members("b-item", 1));
  EnablePlugins({"probe-a", "probe-b"});
  Program p;
  ASSERT_TRUE(p.Start());
  HWND h = nullptr;
  const std::string calls = ChooseTheLastRowMenuItem(p, Plugin(L"probe-b"), &h);
  const size_t at = calls.find("OnCommand ");
  ASSERT_NE(at, std::string::npos) << calls;
  const std::string line = calls.substr(at, calls.find('\n', at) - at);
  EXPECT_NE(line.find("command=\"b-item\" token=0 ids=["), std::string::npos) << line;
  EXPECT_EQ(line.find("ids=[]"), std::string::npos) << line;
  EXPECT_NE(line.find("] kind=1"), std::string::npos) << line;
  EXPECT_EQ(ReadAll(Plugin(L"probe-a") + L"\\calls.log").find("OnCommand"), std::string::npos);
  PostMessageW(h, 0x8000 + 1, 8003, 0);
  EXPECT_EQ(p.Wait(20000), 0);
}

// The probe changes its configuration through the store in Init; the file
// holds it, and the next start reads it back.
TEST(E2E, AConfigurationSetInInitIsThereAfterARestart) {
  const std::string schema = ",\"配置\":[{\"类型\":\"文本\",\"名称\":\"k\",\"键\":\"k\"}]";
  InstallProbe("probe-cfg",
               "{\"initCommands\":[\"set\"],\"commands\":{\"set\":{\"ext\":\"config.set\",\"args\":[\"{\\\"k\\\":\\\"报告\\\"}\"]}}}",
               schema);
  EnablePlugins({"probe-cfg"});
  const std::wstring probe = Plugin(L"probe-cfg");
  {
    Program p;
    ASSERT_TRUE(p.Start());
    std::string log;
    ASSERT_TRUE(WaitForLog("marker message-loop", kStartMs, &log)) << log;
    EXPECT_NE(ReadAll(probe + L"\\calls.log").find("Action set ext=config.set thread=ui -> 0"), std::string::npos)
        << ReadAll(probe + L"\\calls.log");
    PostMessageW(FindMain(p.Id()), 0x8000 + 1, 8003, 0);
    ASSERT_EQ(p.Wait(20000), 0);
  }
  EXPECT_NE(ReadAll(probe + L"\\data\\配置").find("报告"), std::string::npos);
  ASSERT_TRUE(WriteAll(probe + L"\\script.json",
                       "{\"initCommands\":[\"get\"],\"commands\":{\"get\":{\"ext\":\"config.get\",\"args\":[{\"buf\":256},256]}}}"));
  DeleteFileW((probe + L"\\calls.log").c_str());
  Program p;
  ASSERT_TRUE(p.Start());
  // The log goes on from the first run: its second message loop is this one's.
  for (int waited = 0; waited < kStartMs && ZemE2eCountInLog("marker message-loop") < 2; waited += 100) Sleep(100);
  ASSERT_EQ(ZemE2eCountInLog("marker message-loop"), 2) << ReadAll(ZemE2eLogPath());
  const std::string calls = ReadAll(probe + L"\\calls.log");
  const std::string line = ActionLine(calls, "get");
  EXPECT_GT(ActionResult(line), 0) << calls;
  EXPECT_NE(line.find("报告"), std::string::npos) << line;
  PostMessageW(FindMain(p.Id()), 0x8000 + 1, 8003, 0);
  EXPECT_EQ(p.Wait(20000), 0);
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One probe switches the other off from its menu command: the other gets
// OnDisabled once and its items leave the menu; the first is told the list
// changed (event 32).
TEST(E2E, AProbeSwitchingTheOtherOffTakesItsItemsAwayAndTellsTheList) {
  auto members = [](const std::string& item, int order) {
    return ",\"能力\":[\"fileContextMenu\"],\"菜单\":[{\"标识\":\"" + item + "\",\"文字\":\"" + item +
           "\",\"顺序\":" + std::to_string(order) + "}]";
  };
  InstallProbe("probe-a",
               "{\"initCommands\":[\"sub\"],\"commands\":{\"sub\":{\"slot\":19,\"args\":[32]},"
               "\"a-item\":{\"ext\":\"plugins.setEnable\",\"args\":[\"probe-b\",0,{\"buf\":512},512]}}}",
               members("a-item", 0));
  InstallProbe("probe-b", "", members("b-item", 1));
  EnablePlugins({"probe-a", "probe-b"});
  Program p;
  ASSERT_TRUE(p.Start());
  std::string log;
  ASSERT_TRUE(WaitForLog("index-ready loaded", 60000, &log)) << log;
  ASSERT_TRUE(WaitForLog("msg search-done count=", 20000, &log)) << log;
  HWND h = FindMain(p.Id());
  ASSERT_NE(h, nullptr);
  SetWindowPos(h, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
  Sleep(300);
  // a-item, b's heading, b-item: two steps up from the end is a-item.
  ASSERT_TRUE(ZemE2eChooseFromRowMenu(h, 2)) << ReadAll(ZemE2eLogPath());
  std::string a, b;
  // The list-changed event comes during the switch-off call, its Action line
  // when the call has returned: wait for both.
  for (int i = 0; i < 100 && (Count(a, "event=32") == 0 || Count(a, "Action a-item ") == 0); ++i) {
    Sleep(50);
    a = ReadAll(Plugin(L"probe-a") + L"\\calls.log");
  }
  b = ReadAll(Plugin(L"probe-b") + L"\\calls.log");
  EXPECT_NE(a.find("Action a-item ext=plugins.setEnable thread=ui -> "), std::string::npos) << a;
  EXPECT_NE(a.find("{\\\"ok\\\":true,\\\"标识\\\":\\\"probe-b\\\""), std::string::npos) << a;
  EXPECT_EQ(Count(a, "OnEvent magic=5A455047 index=0 event=32"), 1) << a;
  EXPECT_EQ(Count(b, "OnDisabled"), 1) << b;
  // The menu now holds a's item alone: the last entry is a-item again.
  ASSERT_TRUE(ZemE2eChooseFromRowMenu(h, 1));
  for (int i = 0; i < 100 && Count(a, "OnCommand") < 2; ++i) {
    Sleep(50);
    a = ReadAll(Plugin(L"probe-a") + L"\\calls.log");
  }
  EXPECT_EQ(Count(a, "command=\"a-item\""), 2) << a;
  b = ReadAll(Plugin(L"probe-b") + L"\\calls.log");
  EXPECT_EQ(Count(b, "BuildMenu"), 1) << b;
  EXPECT_EQ(Count(b, "OnDisabled"), 1) << b;
  EXPECT_EQ(Count(b, "OnCommand"), 0) << b;
  PostMessageW(h, 0x8000 + 1, 8003, 0);
  EXPECT_EQ(p.Wait(20000), 0);
}

// The text as a JSON string literal (for texts inside the probe's script).
std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  return out + "\"";
}

// What an action left in its buffers: its out=[...] is a JSON array.
picojson::value ActionOut(const std::string& line) {
  picojson::value v;
  const size_t at = line.find(" out=");
  if (at != std::string::npos) picojson::parse(v, line.substr(at + 5));
  return v.is<picojson::array>() && !v.get<picojson::array>().empty() ? v.get<picojson::array>()[0] : picojson::value();
}
picojson::value ActionJson(const std::string& line) {
  picojson::value v;
  const picojson::value text = ActionOut(line);
  if (text.is<std::string>()) picojson::parse(v, text.get<std::string>());
  return v;
}

// The file list on the clipboard, read by this process.
std::vector<std::wstring> ClipboardFiles() {
  std::vector<std::wstring> files;
  if (!OpenClipboard(nullptr)) return files;
  if (HDROP drop = static_cast<HDROP>(GetClipboardData(CF_HDROP))) {
    const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      wchar_t path[MAX_PATH];
      if (DragQueryFileW(drop, i, path, MAX_PATH)) files.push_back(path);
    }
  }
  CloseClipboard();
  return files;
}

// From a thread of its own the probe hands window calls to the UI thread,
// as a server plug-in does: it lists the windows, makes one, reads and moves
// it, switches the main window's view, selects two files by path and puts
// them on the clipboard, replaces the search, and dismisses the new window.
TEST(E2E, TheProbesOwnThreadDrivesTheWindowsThroughTheUiThread) {
  const std::wstring a = L"Y:\\Music\\2023\\Lisbon\\lisbon-2023-001.mp3";
  const std::wstring b = L"Y:\\Photos\\2023\\杭州\\杭州-2023-001.png";
  const std::string paths = "[" + JsonText(ZemWideToUtf8(a)) + "," + JsonText(ZemWideToUtf8(b)) + "]";
  const std::string buf = "{\"buf\":4096},4096";
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"enum1", "\"windows.enum\",\"args\":[" + buf + "]"},
      {"create", "\"window.create\",\"args\":[0,null,{\"out\":0}]"},
      {"state1", "\"window.state\",\"args\":[1," + buf + "]"},
      {"move", "\"window.move\",\"args\":[1,50,60,700,500]"},
      {"state2", "\"window.state\",\"args\":[1," + buf + "]"},
      {"narrow", "\"window.move\",\"args\":[1,-2147483647,-2147483647,50,0]"},
      {"state3", "\"window.state\",\"args\":[1," + buf + "]"},
      {"minimise", "\"window.cmd\",\"args\":[1,\"minimize\"]"},
      {"state4", "\"window.state\",\"args\":[1," + buf + "]"},
      {"keep", "\"window.move\",\"args\":[1,-2147483647,-2147483647,0,0]"},
      {"state5", "\"window.state\",\"args\":[1," + buf + "]"},
      {"view", "\"settings.set\",\"args\":[0," + JsonText("{\"视图\":\"details\"}") + "]"},
      {"get", "\"settings.get\",\"args\":[0," + buf + "]"},
      {"select", "\"window.select\",\"args\":[0,{\"select\":{\"op\":\"替换\",\"paths\":" + JsonText(paths) + "}}," +
                     buf + "]"},
      {"clip", "\"clipboard.files\",\"args\":[0,0," + buf + "]"},
      {"chain", "\"search.chainSet\",\"args\":[0,\"报告\",\"\",1]"},
      {"lang", "\"settings.set\",\"args\":[1," + JsonText("{\"语言\":\"en\",\"页面缩放\":150}") + "]"},
      {"lang-get", "\"settings.get\",\"args\":[1," + buf + "]"},
      {"enum2", "\"windows.enum\",\"args\":[" + buf + "]"},
      {"dismiss", "\"window.cmd\",\"args\":[1,\"dismiss\"]"},
      {"enum3", "\"windows.enum\",\"args\":[" + buf + "]"},
      {"mk-bad", "\"market.window\",\"args\":[\"open\",\"nobody\",{\"buf\":0},0]"},
      {"mk-open", "\"market.window\",\"args\":[\"open\",\"probe-win\",{\"buf\":0},0]"},
      {"mk-state", "\"market.window\",\"args\":[\"state\",null," + buf + "]"},
      {"mk-shot", "\"market.capture\",\"args\":[{\"out\":0},{\"out\":0},{\"buf\":0},0]"},
      {"mk-close", "\"market.window\",\"args\":[\"close\",null,{\"buf\":0},0]"},
      {"mk-closed", "\"market.window\",\"args\":[\"state\",null," + buf + "]"},
      {"page", "\"settings.window\",\"args\":[\"page\",\"外观\",{\"buf\":0},0]"},
      {"pages", "\"settings.window\",\"args\":[\"state\",null," + buf + "]"},
      {"shot", "\"settings.capture\",\"args\":[{\"out\":0},{\"out\":0},{\"buf\":0},0]"},
      {"close", "\"settings.window\",\"args\":[\"close\",null,{\"buf\":0},0]"},
      {"closed", "\"settings.window\",\"args\":[\"state\",null," + buf + "]"},
  };
  std::string commands, order;
  for (const auto& [name, call] : steps) {
    commands += "\"" + name + "\":{\"ext\":" + call + ",\"thread\":\"relay\"},";
    order += "\"" + name + "\",";
  }
  // The same call made on the probe's thread itself is refused.
  commands += "\"direct\":{\"ext\":\"window.state\",\"args\":[0," + buf + "],\"thread\":\"own\"}";
  order += "\"direct\"";
  InstallProbe("probe-win", "{\"commandLists\":{\"win-item\":[" + order + "]},\"commands\":{" + commands + "}}",
               ",\"能力\":[\"fileContextMenu\"],\"菜单\":[{\"标识\":\"win-item\",\"文字\":\"win-item\"}]");
  EnablePlugins({"probe-win"});
  Program p;
  ASSERT_TRUE(p.Start());
  const int all = ZemE2eWaitSearchesSettled(60000);
  HWND h = nullptr;
  std::string calls = ChooseTheLastRowMenuItem(p, Plugin(L"probe-win"), &h);
  ASSERT_NE(calls.find("OnCommand "), std::string::npos) << calls;
  for (int i = 0; i < 200 && calls.find("Action direct ") == std::string::npos; ++i) {
    Sleep(50);
    calls = ReadAll(Plugin(L"probe-win") + L"\\calls.log");
  }
  auto line = [&](const std::string& name) { return ActionLine(calls, name); };
  for (const auto& [name, call] : steps) {
    EXPECT_NE(line(name).find(" via=own thread=ui -> "), std::string::npos) << name << ": " << line(name);
  }
  EXPECT_EQ(ActionResult(line("direct")), -3) << line("direct");
  EXPECT_EQ(ActionOut(line("enum1")).to_str(), R"([{"令牌":0,"名称":"默认窗口","主窗":true,"档案槽":0}])");
  // The new window is slot 1; its state, then its rectangle after the move.
  EXPECT_EQ(ActionResult(line("create")), 0) << line("create");
  EXPECT_NE(line("create").find("out=[1]"), std::string::npos) << line("create");
  const picojson::value s1 = ActionJson(line("state1"));
  ASSERT_TRUE(s1.is<picojson::object>()) << line("state1");
  EXPECT_EQ(s1.get("令牌").get<int64_t>(), 1);
  EXPECT_FALSE(s1.get("主窗").get<bool>());
  EXPECT_TRUE(s1.get("可见").get<bool>());
  EXPECT_EQ(ActionResult(line("move")), 0);
  EXPECT_EQ(ActionJson(line("state2")).get("窗口矩形").serialize(), "[50,60,750,560]") << line("state2");
  // The keep markers and a width below the least: the place and height stay;
  // the width is 160 or the window's own least width, whichever is more.
  const picojson::value r3 = ActionJson(line("state3")).get("窗口矩形");
  ASSERT_TRUE(r3.is<picojson::array>()) << line("state3");
  const int64_t width3 = r3.get(2).get<int64_t>() - r3.get(0).get<int64_t>();
  EXPECT_EQ(r3.get(0).get<int64_t>(), 50);
  EXPECT_EQ(r3.get(1).get<int64_t>(), 60);
  EXPECT_EQ(r3.get(3).get<int64_t>(), 560);
  EXPECT_GE(width3, 160);
  EXPECT_LT(width3, 700);
  // A minimised window is restored by a move that keeps everything.
  EXPECT_TRUE(ActionJson(line("state4")).get("最小化").get<bool>()) << line("state4");
  const picojson::value s5 = ActionJson(line("state5"));
  EXPECT_FALSE(s5.get("最小化").get<bool>()) << line("state5");
  EXPECT_EQ(s5.get("窗口矩形").serialize(), r3.serialize()) << line("state5");
  // The main window's view, in its settings and in the saved configuration.
  EXPECT_EQ(ActionResult(line("view")), 0) << line("view");
  EXPECT_EQ(ActionJson(line("get")).get("视图").to_str(), "details") << line("get");
  // Two files by path, then on the clipboard for another process.
  const picojson::value sel = ActionJson(line("select"));
  EXPECT_EQ(sel.get("选中数").get<int64_t>(), 2) << line("select");
  EXPECT_EQ(sel.get("未命中").get<int64_t>(), 0) << line("select");
  EXPECT_EQ(sel.get("文件ID").get<picojson::array>().size(), 2u) << line("select");
  EXPECT_EQ(ActionOut(line("clip")).to_str(), R"({"文件数":2,"剪切":false})");
  std::vector<std::wstring> files = ClipboardFiles();
  std::sort(files.begin(), files.end());
  std::vector<std::wstring> expected = {a, b};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
  // The search replaced: some files, not all.
  EXPECT_EQ(ActionResult(line("chain")), 0);
  const int found = ZemE2eWaitSearchesSettled(20000);
  EXPECT_GT(found, 0);
  EXPECT_LT(found, all);
  // The new window's language and zoom.
  EXPECT_EQ(ActionResult(line("lang")), 0) << line("lang");
  const picojson::value second = ActionJson(line("lang-get"));
  EXPECT_EQ(second.get("语言").to_str(), "en") << line("lang-get");
  EXPECT_EQ(second.get("页面缩放").get<int64_t>(), 150) << line("lang-get");
  EXPECT_EQ(ActionJson(line("enum2")).get<picojson::array>().size(), 2u) << line("enum2");
  EXPECT_EQ(ActionResult(line("dismiss")), 0);
  EXPECT_EQ(ActionJson(line("enum3")).get<picojson::array>().size(), 1u) << line("enum3");
  // The manager on a plug-in's detail page, its picture, closed again; an unknown plug-in opens nothing.
  EXPECT_EQ(ActionResult(line("mk-bad")), -5) << line("mk-bad");
  EXPECT_EQ(ActionResult(line("mk-open")), 0) << line("mk-open");
  EXPECT_EQ(ActionOut(line("mk-state")).to_str(), R"({"打开":true,"详情插件":"probe-win"})") << line("mk-state");
  EXPECT_GT(ActionResult(line("mk-shot")), 100) << line("mk-shot");
  EXPECT_EQ(ActionOut(line("mk-closed")).to_str(), R"({"打开":false,"详情插件":""})") << line("mk-closed");
  // The settings window on a page by name, its picture, closed again.
  EXPECT_EQ(ActionResult(line("page")), 0) << line("page");
  EXPECT_EQ(ActionJson(line("pages")).get("页").to_str(), "外观") << line("pages");
  EXPECT_GT(ActionResult(line("shot")), 100) << line("shot");
  EXPECT_EQ(ActionOut(line("closed")).to_str(), R"({"打开":false})");
  EXPECT_EQ(ZemE2eExit(p, h), 0);
  std::string saved = ReadAll(Folder() + L"\\Config\\zem_config.json");
  saved.erase(std::remove_if(saved.begin(), saved.end(), [](char c) { return c == ' ' || c == '\n' || c == '\r'; }),
              saved.end());
  EXPECT_NE(saved.find("\"视图\":\"details\""), std::string::npos);
}

}  // namespace

namespace {

// From its own thread, through the UI thread, the probe reads the languages
// and skins, lists and applies modes, searches the main window in a folder
// and by extension through hosted search, reads its selection and picture,
// changes its skin by a link (told back as event 16), has a run link refused
// and asks a question that Enter answers; the window's search shows it.
TEST(E2E, TheProbeSearchesTheMainWindowThroughHostedSearchModesAndLinks) {
  CreateDirectoryW((Folder() + L"\\skin").c_str(), nullptr);
  ASSERT_TRUE(WriteAll(Folder() + L"\\skin\\skin-e2e.css", ":root {\n  --bg1: #203040;\n}\n"));
  const std::string buf = "{\"buf\":4096},4096";
  const std::string folders = "[" + JsonText("Y:\\Music") + "]";
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"langs", "\"langs.list\",\"args\":[" + buf + "]"},
      {"skins", "\"skins.list\",\"args\":[" + buf + "]"},
      {"modes", "\"modes.list\",\"args\":[0," + buf + "]"},
      {"word", "\"modes.apply\",\"args\":[0,\"wildcard\",\"x\"]"},
      {"own", "\"modes.apply\",\"args\":[0,\"p:probe-svc:0\",\"你好\"]"},
      // The box's capsule rules for one dimension, answered as its values.
      {"t-none", "\"hosted.toggle\",\"args\":[0,\"ext\",null,4," + buf + "]"},
      {"t-on", "\"hosted.toggle\",\"args\":[0,\"ext\",\"txt\",0," + buf + "]"},
      {"t-case", "\"hosted.toggle\",\"args\":[0,\" EXT \",\"TXT\",1," + buf + "]"},
      {"t-add", "\"hosted.toggle\",\"args\":[0,\"ext\",\"md\",1," + buf + "]"},
      {"t-off", "\"hosted.toggle\",\"args\":[0,\"ext\",\"md\",0," + buf + "]"},
      {"t-empty", "\"hosted.toggle\",\"args\":[0,\"ext\",\"\",2," + buf + "]"},
      {"t-op5", "\"hosted.toggle\",\"args\":[0,\"ext\",\"x\",5," + buf + "]"},
      {"t-dim", "\"hosted.toggle\",\"args\":[0,\"nosuch\",\"x\",1," + buf + "]"},
      {"t-set", "\"hosted.toggle\",\"args\":[0,\"ext\",\" a | b |A\",3," + buf + "]"},
      {"t-clear", "\"hosted.toggle\",\"args\":[0,\"ext\",\"\",3," + buf + "]"},
      {"t-chain", "\"hosted.chain\",\"args\":[0," + buf + "]"},
      {"folders", "\"hosted.folders\",\"args\":[0," + JsonText(folders) + "]"},
      {"toggle", "\"hosted.toggle\",\"args\":[0,\"ext\",\"mp3\",1," + buf + "]"},
      {"query", "\"hosted.toggle\",\"args\":[0,\"扩展名\",null,4," + buf + "]"},
      {"chain", "\"hosted.chain\",\"args\":[0," + buf + "]"},
      {"sel", "\"window.selection\",\"args\":[0,0," + buf + "]"},
      {"shot", "\"window.capture\",\"args\":[0,{\"out\":0},{\"out\":0},{\"buf\":0},0]"},
      {"skin", "\"url.run\",\"args\":[0,\"tolvar://search?skin=e2e&force=skin\"," + buf + "]"},
      {"run", "\"url.run\",\"args\":[0," + JsonText("tolvar://run?run=C:\\x.exe") + "," + buf + "]"},
      {"input", "\"ui.input\",\"args\":[0,\"名字\",\"新的名字\",\"旧\",\"\",{\"buf\":64},64]"},
      {"input-esc", "\"ui.input\",\"args\":[0,\"名字\",\"\",\"旧\",\"\",{\"buf\":64},64]"},
      {"ask", "\"ui.confirm\",\"args\":[0,\"问\",\"确定吗\"," +
                  JsonText("[{\"text\":\"好\",\"style\":\"primary\"},{\"text\":\"不\"}]") + ",{\"out\":0}]"},
  };
  std::string commands = "\"sub\":{\"slot\":19,\"args\":[16]},", order;
  for (const auto& [name, call] : steps) {
    commands += "\"" + name + "\":{\"ext\":" + call + ",\"thread\":\"relay\"},";
    order += (order.empty() ? "\"" : ",\"") + name + "\"";
  }
  commands.pop_back();
  InstallProbe("probe-svc",
               "{\"initCommands\":[\"sub\"],\"commandLists\":{\"svc-item\":[" + order + "]},\"commands\":{" + commands +
                   "}}",
               ",\"能力\":[\"fileContextMenu\",\"searchModes\",\"urlCommand\"],\"菜单\":[{\"标识\":\"svc-item\",\"文字\":"
               "\"svc-item\"}],\"搜索模式\":[{\"标识\":\"own\",\"名称\":\"Own\"}]");
  EnablePlugins({"probe-svc"});
  Program p;
  ASSERT_TRUE(p.Start());
  const int all = ZemE2eWaitSearchesSettled(60000);
  HWND h = nullptr;
  std::string calls = ChooseTheLastRowMenuItem(p, Plugin(L"probe-svc"), &h);
  ASSERT_NE(calls.find("OnCommand "), std::string::npos) << calls;
  // The input dialog waits for its answer: a text and Enter, then Esc on the second.
  for (const bool confirm : {true, false}) {
    HWND input = nullptr;
    for (int i = 0; i < 400 && !input; ++i) {
      Sleep(50);
      input = ZemE2eFindWindow(p.Id(), L"ZEM_InputDialog", true);
    }
    ASSERT_NE(input, nullptr) << ReadAll(Plugin(L"probe-svc") + L"\\calls.log");
    if (confirm) {
      PostMessageW(input, WM_KEYDOWN, VK_END, 0);
      ZemE2eType(input, L"名");
    }
    PostMessageW(input, WM_KEYDOWN, confirm ? VK_RETURN : VK_ESCAPE, 0);
    for (int i = 0; i < 100 && IsWindow(input); ++i) Sleep(50);
  }
  // The question waits for its answer: Enter on the dialog picks the first button.
  HWND ask = nullptr;
  for (int i = 0; i < 400 && !ask; ++i) {
    Sleep(50);
    ask = ZemE2eFindWindow(p.Id(), L"ZEM_AskDialog", true);
  }
  ASSERT_NE(ask, nullptr) << ReadAll(Plugin(L"probe-svc") + L"\\calls.log");
  PostMessageW(ask, WM_KEYDOWN, VK_RETURN, 0);
  for (int i = 0; i < 200 && calls.find("Action ask ") == std::string::npos; ++i) {
    Sleep(50);
    calls = ReadAll(Plugin(L"probe-svc") + L"\\calls.log");
  }
  auto line = [&](const std::string& name) { return ActionLine(calls, name); };
  for (const auto& [name, call] : steps)
    EXPECT_NE(line(name).find(" via=own thread=ui -> "), std::string::npos) << name << ": " << line(name);
  const picojson::value langs = ActionJson(line("langs"));
  ASSERT_TRUE(langs.is<picojson::array>()) << line("langs");
  EXPECT_EQ(langs.get<picojson::array>().size(), 6u);
  EXPECT_EQ(langs.get(0).get("代码").to_str(), "zh");
  EXPECT_NE(ActionOut(line("skins")).to_str().find("\"e2e\""), std::string::npos) << line("skins");
  EXPECT_NE(ActionOut(line("modes")).to_str().find(R"({"标识":"p:probe-svc:0","名称":"Own")"), std::string::npos)
      << line("modes");
  EXPECT_EQ(ActionResult(line("word")), -5);
  // A mode without template runs in its plug-in, with the text and the window.
  EXPECT_EQ(ActionResult(line("own")), 0);
  EXPECT_NE(calls.find("OnSearchMode magic=5A455047 index=0 mode=\"own\" token=0 text=\"你好\""), std::string::npos)
      << calls;
  const struct {
    const char* step;
    int result;
    const char* values;
  } toggles[] = {{"t-none", 2, "[]"},           {"t-on", 7, R"(["txt"])"},      {"t-case", 7, R"(["txt"])"},
                 {"t-add", 12, R"(["txt","md"])"}, {"t-off", 7, R"(["txt"])"},     {"t-empty", -1, nullptr},
                 {"t-op5", -1, nullptr},        {"t-dim", -1, nullptr},        {"t-set", 9, R"(["a","b"])"},
                 {"t-clear", 2, "[]"}};
  for (const auto& t : toggles) {
    EXPECT_EQ(ActionResult(line(t.step)), t.result) << line(t.step);
    if (t.values) EXPECT_EQ(ActionOut(line(t.step)).to_str(), t.values) << line(t.step);
  }
  EXPECT_EQ(ActionJson(line("t-chain")).get("文本").to_str().find("扩展名"), std::string::npos) << line("t-chain");
  // The path capsule and the extension, read back as values and as the chain's line.
  EXPECT_EQ(ActionResult(line("folders")), 0) << line("folders");
  EXPECT_EQ(ActionOut(line("toggle")).to_str(), R"(["mp3"])");
  EXPECT_EQ(ActionOut(line("query")).to_str(), R"(["mp3"])");
  const std::string chain = ActionJson(line("chain")).get("文本").to_str();
  EXPECT_NE(chain.find("Music"), std::string::npos) << line("chain");
  EXPECT_NE(chain.find("mp3"), std::string::npos) << line("chain");
  EXPECT_NE(ActionOut(line("sel")).to_str().find(R"({"窗口名称":)"), std::string::npos) << line("sel");
  // The picture is the whole main window.
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_GT(ActionResult(line("shot")), 100) << line("shot");
  EXPECT_NE(line("shot").find("out=[" + std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top) + ","),
            std::string::npos)
      << line("shot");
  // The link's skin change comes back to the probe as event 16 for the main window.
  EXPECT_EQ(ActionResult(line("skin")), 0) << line("skin");
  EXPECT_NE(calls.find("OnEvent magic=5A455047 index=0 event=16 a1=0 a2=0"), std::string::npos) << calls;
  EXPECT_EQ(ActionResult(line("run")), -1);
  EXPECT_NE(line("run").find("插件调用不支持 run"), std::string::npos) << line("run");
  EXPECT_EQ(ActionResult(line("input")), 1) << line("input");
  EXPECT_NE(line("input").find("out=[\"旧名\"]"), std::string::npos) << line("input");
  EXPECT_EQ(ActionResult(line("input-esc")), 0) << line("input-esc");  // a cancel, the buffer untouched
  EXPECT_NE(line("input-esc").find("out=[\"\"]"), std::string::npos) << line("input-esc");
  EXPECT_EQ(ActionResult(line("ask")), 1);
  EXPECT_NE(line("ask").find("out=[0]"), std::string::npos) << line("ask");
  // The window searches the folder's mp3 files: some, not all.
  const int found = ZemE2eWaitSearchesSettled(20000);
  EXPECT_GT(found, 0);
  EXPECT_LT(found, all);
  EXPECT_EQ(ZemE2eExit(p, h), 0);
  EXPECT_NE(ReadAll(Folder() + L"\\Config\\zem_config.json").find("\"e2e\""), std::string::npos);
}

// A probe's status item shows in the main window's status bar, right of the
// toolbox; a click on it gives the probe OnCommand with the item's id.
TEST(E2E, AClickOnAProbesStatusItemGivesItTheItemsCommand) {
  InstallProbe("probe-st", "",
               ",\"能力\":[\"statusBar\"],\"状态栏\":[{\"标识\":\"st-one\",\"文字\":\"状态项\"}]");
  EnablePlugins({"probe-st"});
  Program p;
  ASSERT_TRUE(p.Start());
  ASSERT_GE(ZemE2eWaitSearchesSettled(60000), 0);
  HWND h = FindMain(p.Id());
  ASSERT_NE(h, nullptr);
  SetWindowPos(h, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
  Sleep(300);
  RECT c;
  GetClientRect(h, &c);
  // The first item ends 100 px left of the right edge, in the 36 px bar.
  const LPARAM at = MAKELPARAM(c.right - 106, c.bottom - 18);
  PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(h, WM_LBUTTONUP, 0, at);
  std::string calls;
  for (int i = 0; i < 100 && calls.find("OnCommand") == std::string::npos; ++i) {
    Sleep(50);
    calls = ReadAll(Plugin(L"probe-st") + L"\\calls.log");
  }
  EXPECT_NE(calls.find("OnCommand magic=5A455047 index=0 command=\"st-one\" token=0 ids=[] kind=0"), std::string::npos)
      << calls;
  EXPECT_EQ(ZemE2eExit(p, h), 0);
}

// Two files dropped on the header of a probe's sidebar group (the drop
// debug switch calls the main window's own drop target there): the probe's
// OnDrop gets the group's id and the files in its drop record.
TEST(E2E, FilesDroppedOnAProbesSidebarGroupReachItsOnDrop) {
  InstallProbe("probe-drop", "", ",\"能力\":[\"sidebar\"],\"侧栏\":[{\"标识\":\"fav\",\"分组\":\"收藏\"}]");
  EnablePlugins({"probe-drop"});
  const std::wstring a = L"Y:\\Music\\2023\\Lisbon\\lisbon-2023-001.mp3";
  const std::wstring b = L"Y:\\Photos\\2023\\杭州\\杭州-2023-001.png";
  Program p;
  ASSERT_TRUE(p.Start(L"", {L"ZEM_DEBUG_DROP=0|" + a + L"|" + b}));
  std::string log;
  ASSERT_TRUE(WaitForLog("debug-drop group=0", 60000, &log)) << log;
  std::string calls;
  for (int i = 0; i < 100 && calls.find("OnDrop") == std::string::npos; ++i) {
    Sleep(50);
    calls = ReadAll(Plugin(L"probe-drop") + L"\\calls.log");
  }
  const size_t at = calls.find("OnDrop ");
  ASSERT_NE(at, std::string::npos) << calls << log;
  const std::string line = calls.substr(at, calls.find('\n', at) - at);
  EXPECT_NE(line.find("target=\"sidebar\" token=0 group=\"fav\" drop="), std::string::npos) << line;
  picojson::value drop;
  const size_t json = line.find(" drop=\"") + 7;
  ASSERT_TRUE(picojson::parse(drop, line.substr(json, line.size() - json - 1)).empty()) << line;
  ASSERT_TRUE(drop.get("文件").is<picojson::array>()) << line;
  const picojson::array& files = drop.get("文件").get<picojson::array>();
  ASSERT_EQ(files.size(), 2u) << line;
  EXPECT_EQ(files[0].to_str(), ZemWideToUtf8(a));
  EXPECT_EQ(files[1].to_str(), ZemWideToUtf8(b));
  EXPECT_EQ(drop.get("文本").to_str(), "");
  EXPECT_NE(log.find("dropped=1"), std::string::npos) << log;  // a copy
  EXPECT_EQ(ZemE2eExit(p, FindMain(p.Id())), 0);
}

}  // namespace
