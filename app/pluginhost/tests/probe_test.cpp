// The real DLL path with the probe plug-in: loading, binding, the handle and
// table a plug-in sees, exit calls, the variants and where dependencies are
// looked for.
#include "app/pluginhost/tests/plugin_fixture.h"

#include "app/config/settings_files.h"
#include "app/pluginhost/config_store.h"
#include "app/pluginhost/host_slots.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

// Every plug-in here is a real DLL copied from a built variant, and its behaviour is steered by a
// script.json and read back from the calls.log beside it. Folders must be in place before
// StartOnThisThread, because a second start in the same process does nothing.
class Probe : public PluginHostTest {
 protected:
  // plugins\<id>\<id>.dll from the built variant, with a manifest and a script.
  void Install(const std::string& id, const wchar_t* variant, const std::string& script = "",
               bool enabled = true, const std::string& extra = "") {
    std::wstring wid = Wide(id);
    AddFolder(wid, Manifest(id, id + ".dll", extra).c_str());
    std::wstring from = TestExeDir() + L"\\probes\\" + variant + L".dll";
    // A failed ASSERT leaves only Install and the calling test runs on, so the source path in the
    // message tells which built variant was not there.
    ASSERT_TRUE(CopyFileW(from.c_str(), (Folder(id) + L"\\" + wid + L".dll").c_str(), FALSE)) << ZemWideToUtf8(from);
    // Without a script no file is written at all, and the probe keeps its default answers.
    if (!script.empty()) WriteBytes(Folder(id) + L"\\script.json", script);
    Enable(wid, enabled);
  }
  std::wstring Folder(const std::string& id) { return plugins_ + L"\\" + Wide(id); }
  std::string Calls(const std::string& id) { return ReadBytes(Folder(id) + L"\\calls.log"); }
  std::wstring Error(const std::string& id) { return Record(Wide(id))->loadError; }
  // The dependency is kept in a folder of its own, apart from the variants and the test
  // executable, so a load can find it only where a test has copied it.
  static std::wstring DepDll() { return TestExeDir() + L"\\probes\\dep\\zemprobedep.dll"; }
};

TEST_F(Probe, AnEnabledProbeSeesItsHandleAndTheTableAndGetsTheExitCalls) {
  Install("p1", L"hostprobe");
  Install("p2", L"hostprobe", "", false);
  StartOnThisThread();
  EXPECT_EQ(Error("p1"), L"");
  EXPECT_TRUE(Record(L"p1")->loaded);
  // The log is compared as a whole, so an extra, missing or reordered call fails as well. The size
  // 272 is 8 bytes of abi and size followed by 33 pointers of 8 bytes.
  EXPECT_EQ(Calls("p1"), "GetInfo -> record\nInit magic=5A455047 index=0 abi=4 size=272 -> 0\n");
  // Every optional export was bound.
  const ZemPluginExports& e = Record(L"p1")->exports;
  for (void* fn : {reinterpret_cast<void*>(e.OnCommand), reinterpret_cast<void*>(e.OnOpenRequest),
                   reinterpret_cast<void*>(e.OnPluginMessage), reinterpret_cast<void*>(e.OnDrop)})
    EXPECT_NE(fn, nullptr);
  ZemPluginsShutdown();
  // Shutdown adds exactly two lines, OnHostGone before Shutdown, both with the handle still
  // readable and its index unchanged.
  EXPECT_EQ(Calls("p1"),
            "GetInfo -> record\nInit magic=5A455047 index=0 abi=4 size=272 -> 0\n"
            "OnHostGone magic=5A455047 index=0\nShutdown magic=5A455047 index=0\n");
  // A disabled plug-in is not even asked for its info, so its log stays empty through the start
  // and the shutdown.
  EXPECT_EQ(Calls("p2"), "");
}

TEST_F(Probe, Variants) {
  Install("min", L"hostprobe_min");
  Install("noshut", L"hostprobe_noshutdown");
  Install("baddep", L"hostprobe_baddep");
  // This and the next three use the same full DLL. Only the scripted GetInfo answer differs, so
  // each result can be put down to that one field.
  Install("nullinfo", L"hostprobe", "{\"getInfo\":{\"null\":true}}");
  Install("abi3", L"hostprobe", "{\"getInfo\":{\"abi\":3}}");
  Install("foo", L"hostprobe", "{\"getInfo\":{\"id\":\"Foo\"}}");
  Install("size16", L"hostprobe", "{\"getInfo\":{\"size\":16}}");
  StartOnThisThread();
  EXPECT_EQ(Error("min"), L"");
  // OnCommand is an optional export: leaving it out gives a null pointer and no load error, so
  // callers have to test the pointer first.
  EXPECT_EQ(Record(L"min")->exports.OnCommand, nullptr);
  EXPECT_EQ(Error("noshut"), L"缺少固定导出 (GetInfo/Init/Shutdown)");
  EXPECT_EQ(Calls("noshut"), "");  // GetInfo never called
  EXPECT_EQ(Error("baddep"), L"DLL 加载失败 (位数不符或依赖缺失)");
  // GetInfo itself ran for these three; its answer was refused, and Init must not follow a refused
  // answer.
  for (const char* id : {"nullinfo", "abi3", "foo"}) {
    EXPECT_EQ(Error(id), L"GetInfo 缺失或 ABI/标识不符") << id;
    EXPECT_EQ(Calls(id).find("Init"), std::string::npos) << id;
  }
  // A reported size of 16 is accepted although the full ZemPluginAbiInfo has 24 bytes, so a
  // shorter record is no load error.
  EXPECT_EQ(Error("size16"), L"");
}

TEST_F(Probe, DependenciesComeFromThePluginFolderNotTheCurrentFolder) {
  Install("z-beside", L"hostprobe_baddep");
  ASSERT_TRUE(CopyFileW(DepDll().c_str(), (Folder("z-beside") + L"\\zemprobedep.dll").c_str(), FALSE));
  // This one has its dependency only in the current folder. The order matters because Windows can
  // satisfy an import from a module already loaded under the same name, which would hide a wrong
  // search path.
  Install("a-current", L"hostprobe_baddep");
  std::wstring cwdDir = dir_ + L"\\cwd";
  CreateDirectoryW(cwdDir.c_str(), nullptr);
  ASSERT_TRUE(CopyFileW(DepDll().c_str(), (cwdDir + L"\\zemprobedep.dll").c_str(), FALSE));
  // The current folder belongs to the whole process, so it is saved here and put back before the
  // checks, and later tests are not affected.
  wchar_t old[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old);
  SetCurrentDirectoryW(cwdDir.c_str());
  // "a-current" sorts first: it is tried before the dependency beside "z-beside" is loaded.
  StartOnThisThread();
  SetCurrentDirectoryW(old);
  EXPECT_EQ(Error("a-current"), L"DLL 加载失败 (位数不符或依赖缺失)");
  EXPECT_EQ(Error("z-beside"), L"");
  EXPECT_TRUE(Record(L"z-beside")->loaded);
}

TEST_F(Probe, AFailedInitRunsAgainWithoutALoadOrGetInfo) {
  // The script makes Init return -8, a failure, while the library itself loads and answers GetInfo
  // normally.
  Install("p", L"hostprobe", "{\"init\":-8}");
  StartOnThisThread();
  EXPECT_EQ(Error("p"), L"Init 返回失败");
  std::wstring error;
  EXPECT_FALSE(ZemPluginLoad(Record(L"p"), &error));
  // Two Init lines under a single GetInfo line show that the retry reuses the library and exports
  // bound by the first attempt.
  EXPECT_EQ(Calls("p"),
            "GetInfo -> record\nInit magic=5A455047 index=0 abi=4 size=272 -> -8\n"
            "Init magic=5A455047 index=0 abi=4 size=272 -> -8\n");
}

TEST_F(Probe, TheConfigurationEditorTellsThePluginAndPressesItsButtons) {
  Install("p", L"hostprobe", "", true,
          "\"配置\":[{\"类型\":\"整数\",\"名称\":\"n\",\"键\":\"n\"},{\"类型\":\"按钮\",\"名称\":\"b\",\"标识\":\"press\"}]");
  StartOnThisThread();
  // The configuration cache is cleared at both ends, so nothing cached passes into this test or on
  // to the next one.
  ZemPluginConfigCacheClear();
  std::wstring error;
  ASSERT_TRUE(ZemPluginConfigSetFromUi(0, 0, L"42", &error));
  // The value is saved as the text "42" although the item is declared as an integer.
  EXPECT_EQ(ReadBytes(Folder("p") + L"\\data\\配置"), "{\n  \"n\": \"42\"\n}\n");
  // Item 1 is the button. Pressing it arrives as an ordinary OnCommand whose command is the
  // button's own 标识, with token 0, no ids and kind 0.
  EXPECT_EQ(ZemPluginConfigButtonPress(0, 1, nullptr), 0);
  std::string calls = Calls("p");
  EXPECT_NE(calls.find("OnConfigChanged magic=5A455047 index=0 keys=\"[\"n\"]\"\n"), std::string::npos) << calls;
  EXPECT_NE(calls.find("OnCommand magic=5A455047 index=0 command=\"press\" token=0 ids=[] kind=0\n"),
            std::string::npos)
      << calls;
  ZemPluginConfigCacheClear();
}

// The probe's scripted actions against the host's own slots: its handle, a
// copy of it at another address and a null one, from the UI thread and from
// a thread of the probe's own.
TEST_F(Probe, ScriptedActionsReachTheHostsSlotsWithTheProbesHandle) {
  Install("p", L"hostprobe",
          R"({"commands":{)"
          R"("write":{"slot":21,"args":["notes.txt","abc",3]},)"
          R"("writeOwn":{"slot":21,"args":["own.txt","xy",2],"thread":"own"},)"
          R"("writeCopy":{"slot":21,"args":["copy.txt","c",1],"handle":"copy"},)"
          R"("writeNull":{"slot":21,"args":["null.txt","n",1],"handle":"null","thread":"own"},)"
          R"("read":{"slot":20,"args":["notes.txt",{"buf":16},16],"thread":"own"},)"
          R"("badName":{"slot":20,"args":["a/b",{"buf":16},16]},)"
          R"("delete":{"slot":22,"args":["notes.txt"]},)"
          R"("unbuilt":{"slot":7,"args":[]}}})");
  // The size decides which slots exist: slot n ends at byte 16 + 8n, so 16 + 8 * 23 = 200 covers
  // slots 0 to 23. Those not filled in below stay null, which "unbuilt" relies on with slot 7.
  ZemHostApi table{ZEM_PLUGIN_ABI_VERSION, 16 + 8 * 23};
  table.DataRead = ZemHostDataRead;
  table.DataWrite = ZemHostDataWrite;
  table.DataDelete = ZemHostDataDelete;
  // The table has to be swapped before the start, since Init is where the plug-in is given it.
  ZemPluginSetHostApiForTests(&table);
  StartOnThisThread();
  ZemPluginRecord* r = Record(L"p");
  ASSERT_TRUE(r->loaded);
  // The two -1 answers for "copy" and "null" show that a handle is recognised by its address, not
  // by its contents. The read returns 3, the length of "abc", and a name with a slash is refused.
  const struct {
    const char* command;
    const char* line;
  } cases[] = {
      {"write", "Action write slot=21 thread=ui -> 0 out=[]"},
      {"writeOwn", "Action writeOwn slot=21 thread=own -> 0 out=[]"},
      {"writeCopy", "Action writeCopy slot=21 thread=ui -> -1 out=[]"},
      {"writeNull", "Action writeNull slot=21 thread=own -> -1 out=[]"},
      {"read", "Action read slot=20 thread=own -> 3 out=[\"abc\"]"},
      {"badName", "Action badName slot=20 thread=ui -> -1 out=[\"\"]"},
      {"delete", "Action delete slot=22 thread=ui -> 0 out=[]"},
      {"unbuilt", "Action unbuilt slot=7 null"},
  };
  // The order counts: notes.txt is written, read back and then deleted. The log is read right
  // after the loop, so an action on the probe's own thread must be finished when OnCommand
  // returns.
  for (const auto& c : cases) r->exports.OnCommand(r->handle, c.command, 0, nullptr, 0, 0);
  // The table is a local variable, so the host must stop using it before this test returns.
  ZemPluginSetHostApiForTests(nullptr);
  std::string calls = Calls("p");
  for (const auto& c : cases) EXPECT_NE(calls.find(std::string(c.line) + "\n"), std::string::npos) << c.command << calls;
  EXPECT_EQ(ReadBytes(Folder("p") + L"\\data\\own.txt"), "xy");
  EXPECT_EQ(GetFileAttributesW((Folder("p") + L"\\data\\notes.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  // The refused call left no file behind, so the handle is checked before anything is written.
  EXPECT_EQ(GetFileAttributesW((Folder("p") + L"\\data\\copy.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Contract, LayoutsAndTheHostTable) {
  static_assert(sizeof(ZemHostApi) == 272 && sizeof(ZemPanelEvent) == 48 && sizeof(ZemPluginHandle) == 8 &&
                sizeof(ZemPluginAbiInfo) == 24 && sizeof(ZemSelectRequest) == 56);
  const ZemHostApi* api = ZemPluginHostApi();
  EXPECT_EQ(api->abi, 4u);
  EXPECT_EQ(api->size, 272u);
  // Slot 32 ends at 16 + 8 * 32 = 272, exactly the table's size, while slot 33 would need 280.
  EXPECT_TRUE(ZEM_HOST_HAS_SLOT(api, 32));
  EXPECT_FALSE(ZEM_HOST_HAS_SLOT(api, 33));
  // The slots are walked as one array of pointers starting at StatJson, which holds only while
  // they lie side by side without gaps.
  for (int n = 0; n < 33; ++n) EXPECT_NE(reinterpret_cast<void* const*>(&api->StatJson)[n], nullptr) << n;
  // A table of 264 bytes ends with slot 31. A plug-in built for 272 must find slot 32 absent here
  // instead of reading past the end.
  ZemHostApi older{4, 264};
  EXPECT_TRUE(ZEM_HOST_HAS_SLOT(&older, 31));
  EXPECT_FALSE(ZEM_HOST_HAS_SLOT(&older, 32));
}

// Uninstalling a plug-in whose library is loaded moves its folder through the
// system's own move. Windows refuses to move a folder holding a loaded
// library; Wine moves it. Either way the outcome is whole: moved, out of the
// registry and still given its exit calls, or refused with the message and
// left switched off, its folder marked for the next start.
TEST_F(Probe, UninstallingALoadedLibraryMovesItsFolderOrLeavesItWhole) {
  Install("busy", L"hostprobe");
  StartOnThisThread();
  ASSERT_TRUE(Record(L"busy")->loaded);
  const std::wstring moved = ZemPluginTrashDir() + L"\\busy";
  std::wstring error;
  const bool ok = ZemPluginUninstall(0, &error);
  ::testing::Test::RecordProperty("loaded_folder_moved", ok ? "yes" : "no");
  // Both outcomes are accepted because the system decides. The recorded property tells which
  // branch a given run really checked.
  if (ok) {
    EXPECT_TRUE(ZemPathExists(moved + L"\\busy.dll"));
    EXPECT_FALSE(ZemPathExists(Folder("busy")));
    EXPECT_EQ(ZemPluginCount(), 0);
    // The log moved along with the folder, so it is read from the trash.
    const std::string calls = ReadBytes(moved + L"\\calls.log");
    EXPECT_NE(calls.find("OnDisabled"), std::string::npos) << calls;
    // Still loaded: its exit calls come with the departed modules'.
    ASSERT_EQ(ZemPluginsDeparted().size(), 1u);
    EXPECT_EQ(ZemPluginsDeparted()[0].id, L"busy");
    EXPECT_NE(ZemPluginsDeparted()[0].module, nullptr);
  } else {
    EXPECT_EQ(error, L"插件目录移动失败 (文件被其它程序占用?), 插件已停用, 目录将在下次启动时删除");
    EXPECT_TRUE(ZemPathExists(Folder("busy") + L"\\busy.dll"));
    // A refused move must not leave the plug-in running as before: the folder is still there, but
    // the record is already switched off.
    EXPECT_FALSE(Record(L"busy")->enabled);
  }
}

}  // namespace
