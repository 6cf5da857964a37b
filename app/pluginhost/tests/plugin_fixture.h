// The host tests' fixture: a program folder of the test's own with plug-in
// folders and manifests, a platform that hands out in-process export tables
// as modules (beside the real DLL loader), and the recording neighbours.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/pluginhost/plugin_platform.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/registry_internal.h"

// ---- Recording neighbours (fake_neighbours.cpp) ----
std::vector<std::wstring>& FakeMarkers();
int& FakeDimsRebuilds();
int& FakeSearches();
int& FakeSidebarResets();
// What the window slots did ("cur w1", "notice w0 2 text", "foreground 17",
// "restore 17", "theme w0") and the theme they read.
std::vector<std::string>& FakeWindowCalls();
ZemPluginTheme& FakeTheme();
// The search mode of fake window n; file 5 has a path, 6 an empty one.
int32_t& FakeSearchMode(int window);
// The panel block of fake window n; a window without one: FakeNoPanel(n).
ZemPanelState& FakePanel(int window);
bool& FakeNoPanel(int window);
// What the next measure of a panel finds.
struct FakePanelGeometry {
  int32_t x = 10, y = 20, width = 300, height = 200;
  float scale = 1.5f;
};
FakePanelGeometry& FakeGeometry();
// Paths of indexed files by id (beside file 5's C:\f\a.txt).
std::map<uint32_t, std::wstring>& FakeFilePaths();
// The fake window model: slots hold made-up pointers, never dereferenced.
struct FakeWindows {
  std::vector<ZemSearchWindow*> slots;
  std::map<HWND, ZemSearchWindow*> byHwnd;
  ZemSearchWindow* main = nullptr;
  ZemSearchWindow* cur = nullptr;
  uint64_t generations[128] = {};
  // Closing the window at a slot: later windows move forward, generations
  // of that slot and every later one go up.
  void Remove(int slot);
};
FakeWindows& Windows();
ZemSearchWindow* FakeWindow(int n);

// ---- In-process plug-ins ----
// What one in-process module does; each export call is logged as "<id>:<Export>".
struct FakeModule {
  std::string id;           // GetInfo's id
  uint32_t abi = ZEM_PLUGIN_ABI_VERSION;
  uint32_t size = 24;
  bool nullInfo = false;
  bool nullId = false;
  int32_t initResult = 0;
  bool noShutdown = false;
  bool noMessages = false;
  bool events = false;  // exports OnEvent (logged as "<id>:OnEvent <n>"), then onEvent
  std::function<void(ZemPluginHandle*, int32_t event, uint64_t a1)> onEvent;
  bool panel = false;   // exports OnPanelEvent ("<id>:OnPanelEvent <type> <surface> <w>x<h>")
  std::function<void(ZemPluginHandle*, uint64_t, const ZemPanelEvent*)> onPanel;
  std::function<int32_t(ZemPluginHandle*, const char*, const char*, char*, int32_t)> onMessage;
  // The exports below are there when set; each call is logged first.
  bool command = false;  // OnCommand ("<id>:OnCommand <cmd> t=<token> ids=a,b k=<kind>"), then onCommand
  std::function<void(ZemPluginHandle*, const char*)> onCommand;
  // BuildMenu ("<id>:BuildMenu <place> size=<n> text=<text>")
  std::function<int32_t(const char* place, const char* text, char* out, int32_t size)> buildMenu;
  std::function<int32_t(const char* text)> onInput;            // "<id>:OnInput <text>"
  std::function<int32_t(int32_t request, uint32_t file)> onPreview;  // "<id>:OnPreview <file>"
  std::function<int32_t(const char* json)> onOpen;             // "<id>:OnOpenRequest <json>"
  bool drop = false;  // OnDrop ("<id>:OnDrop <target> <json>")
  std::function<int32_t(const char* request, char* out, int32_t size)> onTag;  // "<id>:OnTagRequest <size>"
  bool searchMode = false;  // OnSearchMode ("<id>:OnSearchMode <mode> <text>")
  std::function<void(ZemPluginHandle*, const char* keys)> onConfigChanged;  // "<id>:OnConfigChanged <keys>"
};
std::vector<std::string>& CallLog();
std::string CallLogText();

class PluginHostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // <program folder>\plugins\<id>\manifest.json (no file for a null text).
  void AddFolder(const std::wstring& id, const char* manifest);
  // A valid manifest for a plug-in with an in-process module at <id>\<id>.dll.
  void AddFake(const std::string& id, const FakeModule& module, bool enabled = true,
               const std::string& extraMembers = "");
  std::string Manifest(const std::string& id, const std::string& dll, const std::string& extra = "") const;
  void Enable(const std::wstring& id, bool on = true);
  ZemPluginRecord* Record(const std::wstring& id);
  void StartOnThisThread();

  std::wstring dir_;      // the program folder
  std::wstring plugins_;  // dir_ + \plugins
};

// SubscribeEvents for a record.
void ZemHostSubscribeEventsForTests(ZemPluginRecord* record, int32_t mask);

// Text files as bytes.
void WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
std::wstring TestExeDir();
std::wstring Wide(const std::string& utf8);
