// Switching plug-ins on and off, uninstalling them and the uninstall folder.
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/tests/plugin_fixture.h"

#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

class Lifecycle : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    ZemPluginSetFolderMoverForTests(nullptr);
  }
  void TearDown() override {
    ZemPluginSetFolderMoverForTests(nullptr);
    PluginHostTest::TearDown();
  }
  // Returns the config file's text from the plug-in list's key to the first closing bracket after
  // it, or an empty string when the key is absent. Searches for a missing text pass on an empty
  // result, so such a check needs a second one that finds something.
  std::string SavedList() {
    std::string text = ReadBytes(dir_ + L"\\Config\\zem_config.json");
    size_t at = text.find("\"插件\"");
    return at == std::string::npos ? "" : text.substr(at, text.find(']', at) - at + 1);
  }
};

FakeModule Listener() {
  FakeModule m;
  m.events = true;
  return m;
}

TEST_F(Lifecycle, DisablingTwiceCallsOnDisabledOnceAndEnablingCallsNothing) {
  // Only a declares hosted search and a tag, so switching it has dimensions, a search and the
  // sidebar to refresh. b just listens.
  AddFake("a", {}, true, "\"能力\":[\"hostedSearch\"],\"托管标签\":[{\"标签\":\"t\"}]");
  AddFake("b", Listener());
  StartOnThisThread();
  ZemHostSubscribeEventsForTests(Record(L"b"), 0x3F);
  CallLog().clear();
  // Starting up may already have rebuilt the dimensions, so the checks below count from here.
  int rebuilds = FakeDimsRebuilds();
  std::wstring error;
  EXPECT_TRUE(ZemPluginSetEnabled(L"a", false, &error));
  // The second call succeeds as well but has nothing left to do: the log and the counters below
  // show the effects of one call.
  EXPECT_TRUE(ZemPluginSetEnabled(L"a", false, &error));
  // The other plug-in hears of the switch before a gets its own OnDisabled.
  EXPECT_EQ(CallLogText(), "b:OnEvent 32 a:OnDisabled");
  EXPECT_EQ(FakeDimsRebuilds(), rebuilds + 1);
  EXPECT_EQ(FakeSearches(), 1);
  EXPECT_EQ(FakeSidebarResets(), 1);
  EXPECT_FALSE(Record(L"a")->enabled);
  EXPECT_TRUE(Record(L"a")->loaded);  // the DLL stays
  // No ZemSaveConfig call comes before this read, so switching has to write the file itself.
  EXPECT_NE(SavedList().find("\"启用\": false"), std::string::npos) << SavedList();
  CallLog().clear();
  EXPECT_TRUE(ZemPluginSetEnabled(L"a", true, &error));
  EXPECT_EQ(CallLogText(), "b:OnEvent 32");  // no Init again
  EXPECT_TRUE(ZemPluginIsActive(*Record(L"a")));
  // One rebuild for switching off and one for switching on; the repeated call added none.
  EXPECT_EQ(FakeDimsRebuilds(), rebuilds + 2);
  // Ids are compared with their case: "A" doesn't find "a", and the error names the id as it was
  // asked for.
  EXPECT_FALSE(ZemPluginSetEnabled(L"A", true, &error));
  EXPECT_EQ(error, L"没有这个插件: A");
}

TEST_F(Lifecycle, EnablingWithTheDllMissingFailsAndStaysEnabled) {
  AddFolder(L"m", Manifest("m", "m.dll").c_str());
  StartOnThisThread();
  std::wstring error;
  // The record is already enabled here, so this call is a new attempt to load the DLL, and it
  // reports why that failed.
  EXPECT_FALSE(ZemPluginSetEnabled(L"m", true, &error));
  EXPECT_EQ(error, L"找不到 DLL 文件");
  EXPECT_EQ(Record(L"m")->loadError, L"找不到 DLL 文件");
  EXPECT_TRUE(Record(L"m")->enabled);
  // The saved switch holds what was asked for, not whether the load worked.
  EXPECT_NE(SavedList().find("\"启用\": true"), std::string::npos) << SavedList();
  EXPECT_NE(SavedList().find("\"标识\": \"m\""), std::string::npos) << SavedList();
}

// x stands in the middle (a 0, x 1, z 2), so removing it must shift z and leave a alone.
TEST_F(Lifecycle, UninstallMovesTheFolderAndTheOthersMoveUp) {
  AddFake("a", {});
  AddFake("x", {});
  AddFake("z", Listener());
  StartOnThisThread();
  ZemHostSubscribeEventsForTests(Record(L"z"), 32);
  ZemPluginHandle* x = Record(L"x")->handle;
  ZemPluginHandle* z = Record(L"z")->handle;
  std::wstring trash = ZemPluginTrashDir();
  CreateDirectoryW(trash.c_str(), nullptr);
  // Both x and x_1 are taken in the uninstall folder, one by a folder and one by a file, so the
  // move has to go on to x_2.
  CreateDirectoryW((trash + L"\\x").c_str(), nullptr);
  WriteBytes(trash + L"\\x_1", "a file takes the name too");
  // The modes of x stand on both sides of a's, so the removal must filter by owner and not just
  // cut off one end.
  ZemAddedPluginModes() = {{L"x", 10000, {}}, {L"a", 10000, {}}, {L"x", 10001, {}}};
  CallLog().clear();
  FakeWindowCalls().clear();
  std::wstring error;
  ASSERT_TRUE(ZemPluginUninstall(1, &error)) << ZemWideToUtf8(error);
  // Its run-time modes go, and capsules lose them.
  ASSERT_EQ(ZemAddedPluginModes().size(), 1u);
  EXPECT_EQ(ZemAddedPluginModes()[0].owner, L"a");
  EXPECT_EQ(FakeWindowCalls(), (std::vector<std::string>{"drop-mode p:x:10000", "drop-mode p:x:10001"}));
  ZemAddedPluginModes().clear();
  EXPECT_TRUE(ZemPathExists(trash + L"\\x_2\\manifest.json"));
  EXPECT_FALSE(ZemPathExists(plugins_ + L"\\x"));
  // z gets event 32 on both sides of x's OnDisabled. When the move fails, as in the next test,
  // only the first one is sent.
  EXPECT_EQ(CallLogText(), "z:OnEvent 32 x:OnDisabled z:OnEvent 32");
  EXPECT_EQ(ZemPluginCount(), 2);
  // z was fetched before the uninstall: the same handle stays valid and its index is updated from
  // 2 to 1.
  EXPECT_EQ(z->index, 1);
  EXPECT_EQ(ZemPluginCheckAnyThread(z), 0);
  // The old handle of x must still be readable after the uninstall, because the check has to
  // answer -1 for it.
  EXPECT_EQ(ZemPluginCheckAnyThread(x), -1);
  // Its entry leaves the plug-in list, the others stay.
  ZemSaveConfig();
  const std::string saved = SavedList();
  EXPECT_EQ(saved.find("\"x\""), std::string::npos) << saved;
  // Finding z also shows that the list was read at all, which the check for x alone would not.
  EXPECT_NE(saved.find("\"z\""), std::string::npos) << saved;
  EXPECT_FALSE(ZemPluginUninstall(5, &error));
  // Index 0 is a present plug-in, but without a place for the error text the call returns false.
  EXPECT_FALSE(ZemPluginUninstall(0, nullptr));
  CallLog().clear();
  ZemPluginsShutdown();  // the uninstalled module still gets its exit calls, after the registry's
  // The remaining plug-ins leave from last to first, each with OnHostGone directly before its
  // Shutdown.
  EXPECT_EQ(CallLogText(), "z:OnHostGone z:Shutdown a:OnHostGone a:Shutdown x:OnHostGone x:Shutdown");
}

// Windows refuses to move the folder of a library loaded in this session, so
// this is the usual uninstall: the plug-in was told it is off and stays off
// (it was listed as on with its dimensions gone), and its folder goes at the
// next start, before the scan; switched on again it stays.
TEST_F(Lifecycle, AFailedMoveLeavesThePlugInOffAndItsFolderGoesAtTheNextStart) {
  AddFake("w", {});
  AddFake("x", {}, true, "\"能力\":[\"hostedSearch\"],\"托管标签\":[{\"标签\":\"t\"}]");
  AddFake("z", Listener());
  StartOnThisThread();
  ZemHostSubscribeEventsForTests(Record(L"z"), 32);
  // This mover stands for the refusal by Windows and fails for each folder in this test.
  ZemPluginSetFolderMoverForTests([](const std::wstring&, const std::wstring&) { return false; });
  CallLog().clear();
  const int rebuilds = FakeDimsRebuilds();
  std::wstring error;
  EXPECT_FALSE(ZemPluginUninstall(1, &error));
  EXPECT_EQ(error, L"插件目录移动失败 (文件被其它程序占用?), 插件已停用, 目录将在下次启动时删除");
  EXPECT_FALSE(Record(L"x")->enabled);
  EXPECT_FALSE(ZemPluginIsActive(*Record(L"x")));
  EXPECT_EQ(CallLogText(), "z:OnEvent 32 x:OnDisabled");
  EXPECT_EQ(FakeDimsRebuilds(), rebuilds + 1);  // built once, without x
  EXPECT_EQ(ZemPluginCount(), 3);
  const std::string saved = SavedList();
  EXPECT_NE(saved.find("\"x\""), std::string::npos) << saved;  // saved, switched off
  // Starts as true, so the check below also fails if x is not listed at all.
  bool on = true;
  for (int i = 0; i < ZemPluginSwitchCount(); ++i) {
    std::wstring id;
    bool enabled = false;
    if (ZemPluginSwitchAt(i, &id, &enabled) && id == L"x") on = enabled;
  }
  EXPECT_FALSE(on);
  // Both marked; w is switched on again and stays.
  EXPECT_TRUE(ZemPluginSetEnabled(L"w", false, &error));
  // w was already off, yet the failed uninstall still marks its folder. Switching it on again must
  // take that mark back.
  EXPECT_FALSE(ZemPluginUninstall(0, &error));
  EXPECT_TRUE(ZemPluginSetEnabled(L"w", true, &error));

  // Shutdown, reset and a second start play the next program start within one process.
  ZemPluginsShutdown();
  ZemPluginsResetForTests();
  StartOnThisThread();
  EXPECT_FALSE(ZemPathExists(plugins_ + L"\\x"));
  EXPECT_TRUE(ZemPathExists(plugins_ + L"\\w\\manifest.json"));
  EXPECT_TRUE(ZemPathExists(plugins_ + L"\\z\\manifest.json"));
  EXPECT_FALSE(ZemPathExists(ZemPluginTrashDir()));
  EXPECT_EQ(ZemPluginCount(), 2);
  EXPECT_LT(ZemPluginIndexById(L"x"), 0);
}

// A line of the marks that names no plain folder of the plugins folder is
// passed over: the sweep deletes nothing outside it.
TEST_F(Lifecycle, TheSweepDeletesOnlyMarkedFoldersOfThePluginsFolder) {
  AddFake("a", {});
  WriteBytes(dir_ + L"\\keep\\file.txt", "outside the plugins folder");
  // The first four lines are a path through the parent, the parent itself, an empty line and an
  // absolute path. The valid name comes last, so its deletion shows that the sweep reads on after
  // lines it passes over.
  WriteBytes(ZemPluginTrashDir() + L"\\待删插件.txt", "..\\keep\n..\n\nC:\\keep\na\n");
  StartOnThisThread();
  EXPECT_TRUE(ZemPathExists(dir_ + L"\\keep\\file.txt"));
  EXPECT_FALSE(ZemPathExists(plugins_ + L"\\a"));
  EXPECT_EQ(ZemPluginCount(), 0);
  EXPECT_FALSE(ZemPathExists(ZemPluginTrashDir()));
}

TEST_F(Lifecycle, TheUninstallFolderIsGoneBeforeTheScan) {
  std::wstring trash = ZemPluginTrashDir();
  CreateDirectoryW(trash.c_str(), nullptr);
  CreateDirectoryW((trash + L"\\old").c_str(), nullptr);
  WriteBytes(trash + L"\\old\\manifest.json", "{}");
  AddFake("a", {});
  StartOnThisThread();
  EXPECT_FALSE(ZemPathExists(trash));
  // The order matters: the sweep has to finish before the scan lists the folders.
  EXPECT_EQ(FakeMarkers()[0], L"plugin-trash-sweep");
  EXPECT_EQ(FakeMarkers()[1], L"plugin-scan");
}

TEST_F(Lifecycle, EventsGoToActiveSubscribersOnly) {
  AddFake("a", Listener());
  AddFake("b", Listener());
  AddFake("c", Listener());
  StartOnThisThread();
  ZemHostSubscribeEventsForTests(Record(L"a"), 0x3F);
  // The mask holds the event numbers as bits, so 16 lets only event 16 through, while 0x3F covers
  // all five sent below.
  ZemHostSubscribeEventsForTests(Record(L"b"), 16);
  ZemHostSubscribeEventsForTests(Record(L"c"), 0x3F);
  // Setting the field directly switches c off without the events and the OnDisabled call that
  // ZemPluginSetEnabled would cause.
  Record(L"c")->enabled = false;
  CallLog().clear();
  for (int32_t e : {1, 2, 4, 16, 32}) ZemPluginSendEvent(e, 0, 0);
  EXPECT_EQ(CallLogText(), "a:OnEvent 1 a:OnEvent 2 a:OnEvent 4 a:OnEvent 16 b:OnEvent 16 a:OnEvent 32");
}

}  // namespace
