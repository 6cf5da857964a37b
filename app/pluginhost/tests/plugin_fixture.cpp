/*
 * Builds a throwaway program folder for each test and stands in-process functions in for plug-in
 * DLLs. AddFake copies a FakeModule into a slot of g_fakes, writes a manifest and a placeholder
 * file, and registers an export table under that file's path. When the host loads the path,
 * FakePlatform returns the table, and the exports log to g_log before they run the slot's
 * callback. GetInfo and Init are compiled once per slot; Init ties the handle to its slot, and the
 * other exports find their slot through the handle. SetUp must run first, since it creates the
 * folders and the platform that AddFake uses.
 */
#include "app/pluginhost/tests/plugin_fixture.h"

#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/pluginhost/host_slots.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

// Both the most plug-ins a test can add and the number of FakeGetInfo and FakeInit copies
// compiled.
constexpr int kMaxFakes = 8;
FakeModule g_fakes[kMaxFakes];
// Static, because FakeGetInfo hands out a pointer that has to outlive the call.
ZemPluginAbiInfo g_infos[kMaxFakes];
// Filled by FakeInit and emptied in SetUp, as handles belong to one test's run.
std::map<ZemPluginHandle*, int> g_handleFake;
std::vector<std::string> g_log;

// Logs "<id>:<what>", for example "pan:Init". A handle that no Init has seen is logged as "?".
void Rec(ZemPluginHandle* h, const char* what) {
  auto it = g_handleFake.find(h);
  g_log.push_back((it == g_handleFake.end() ? std::string("?") : g_fakes[it->second].id) + ":" + what);
}

// GetInfo takes no argument that could tell the modules apart, so the slot is part of the function
// itself.
template <int N>
const ZemPluginAbiInfo* FakeGetInfo() {
  g_log.push_back(g_fakes[N].id + ":GetInfo");
  if (g_fakes[N].nullInfo) return nullptr;
  // The id points into g_fakes[N], so it stays valid as long as that slot is not overwritten.
  g_infos[N] = {g_fakes[N].abi, g_fakes[N].size, g_fakes[N].nullId ? nullptr : g_fakes[N].id.c_str(), "1"};
  return &g_infos[N];
}
template <int N>
int32_t FakeInit(ZemPluginHandle* h, const ZemHostApi*) {
  // Must come before Rec, which would otherwise log "?:Init". The handle is bound even when
  // initResult reports a failure.
  g_handleFake[h] = N;
  Rec(h, "Init");
  return g_fakes[N].initResult;
}
void FakeShutdown(ZemPluginHandle* h) { Rec(h, "Shutdown"); }
void FakeHostGone(ZemPluginHandle* h) { Rec(h, "OnHostGone"); }
void FakeDisabled(ZemPluginHandle* h) { Rec(h, "OnDisabled"); }
// Logs the call without sender or payload; a test that needs those sets onMessage. Without it the
// reply is left untouched and the result is 0.
int32_t FakeMessage(ZemPluginHandle* h, const char* sender, const char* payload, char* reply, int32_t size) {
  Rec(h, "OnPluginMessage");
  auto it = g_handleFake.find(h);
  if (it != g_handleFake.end() && g_fakes[it->second].onMessage)
    return g_fakes[it->second].onMessage(h, sender, payload, reply, size);
  return 0;
}

void FakeEvent(ZemPluginHandle* h, int32_t event, uint64_t a1, uint64_t) {
  Rec(h, ("OnEvent " + std::to_string(event)).c_str());
  auto it = g_handleFake.find(h);
  if (it != g_handleFake.end() && g_fakes[it->second].onEvent) g_fakes[it->second].onEvent(h, event, a1);
}

// The panel tests compare this text exactly, so a change of format breaks them. It is logged
// before onPanel runs, so whatever the callback causes appears after it.
void FakePanelEvent(ZemPluginHandle* h, uint64_t token, const ZemPanelEvent* e) {
  char buf[96];
  snprintf(buf, sizeof buf, "OnPanelEvent %d %llu %dx%d size=%u token=%llu", e->type,
           static_cast<unsigned long long>(e->surface), e->width, e->height, e->size,
           static_cast<unsigned long long>(token));
  Rec(h, buf);
  auto it = g_handleFake.find(h);
  if (it != g_handleFake.end() && g_fakes[it->second].onPanel) g_fakes[it->second].onPanel(h, token, e);
}

// Null for a handle that has not been through Init; the callers then fall back to 0 or do nothing.
const FakeModule* FakeOf(ZemPluginHandle* h) {
  auto it = g_handleFake.find(h);
  return it == g_handleFake.end() ? nullptr : &g_fakes[it->second];
}
// Building a std::string from a null pointer is undefined, so null arguments are logged as
// "(null)".
std::string Str(const char* s) { return s ? s : "(null)"; }

void FakeCommand(ZemPluginHandle* h, const char* command, uint64_t token, const uint32_t* ids, int32_t count,
                 int32_t kind) {
  std::string list;
  // Ids 3 and 7 give "3,7"; a null array gives an empty list whatever the count says.
  for (int32_t i = 0; ids && i < count; ++i) list += (i ? "," : "") + std::to_string(ids[i]);
  Rec(h, ("OnCommand " + Str(command) + " t=" + std::to_string(token) + " ids=" + list + " k=" + std::to_string(kind))
             .c_str());
  if (const FakeModule* f = FakeOf(h); f && f->onCommand) f->onCommand(h, command);
}
int32_t FakeBuildMenu(ZemPluginHandle* h, const char* place, uint64_t, const uint32_t*, int32_t, const char* text,
                      char* out, int32_t size) {
  Rec(h, ("BuildMenu " + Str(place) + " size=" + std::to_string(size) + " text=" + Str(text)).c_str());
  const FakeModule* f = FakeOf(h);
  return f && f->buildMenu ? f->buildMenu(place, text, out, size) : 0;
}
int32_t FakeInput(ZemPluginHandle* h, uint64_t, const char* text) {
  Rec(h, ("OnInput " + Str(text)).c_str());
  const FakeModule* f = FakeOf(h);
  return f && f->onInput ? f->onInput(text) : 0;
}
// The request number is not logged, only passed to onPreview.
int32_t FakePreview(ZemPluginHandle* h, int32_t request, uint64_t, uint32_t file) {
  Rec(h, ("OnPreview " + std::to_string(file)).c_str());
  const FakeModule* f = FakeOf(h);
  return f && f->onPreview ? f->onPreview(request, file) : 0;
}
int32_t FakeOpen(ZemPluginHandle* h, uint64_t, const char* json) {
  Rec(h, ("OnOpenRequest " + Str(json)).c_str());
  const FakeModule* f = FakeOf(h);
  return f && f->onOpen ? f->onOpen(json) : 0;
}
void FakeDrop(ZemPluginHandle* h, const char* place, uint64_t, const char* target, const char* json) {
  Rec(h, ("OnDrop " + Str(place) + " " + Str(target) + " " + Str(json)).c_str());
}
// Logs the buffer size only; the request text goes to onTag.
int32_t FakeTag(ZemPluginHandle* h, const char* request, char* out, int32_t size) {
  Rec(h, ("OnTagRequest " + std::to_string(size)).c_str());
  const FakeModule* f = FakeOf(h);
  return f && f->onTag ? f->onTag(request, out, size) : 0;
}
int32_t FakeOnSearchMode(ZemPluginHandle* h, const char* mode, uint64_t, const char* text) {
  Rec(h, ("OnSearchMode " + Str(mode) + " " + Str(text)).c_str());
  return 0;
}
void FakeConfigChanged(ZemPluginHandle* h, const char* keys) {
  Rec(h, ("OnConfigChanged " + Str(keys)).c_str());
  if (const FakeModule* f = FakeOf(h); f && f->onConfigChanged) f->onConfigChanged(h, keys);
}

template <int N>
std::map<std::string, void*> ExportsOf() {
  std::map<std::string, void*> e;
  e["ZemPlugin_GetInfo"] = reinterpret_cast<void*>(&FakeGetInfo<N>);
  e["ZemPlugin_Init"] = reinterpret_cast<void*>(&FakeInit<N>);
  if (!g_fakes[N].noShutdown) e["ZemPlugin_Shutdown"] = reinterpret_cast<void*>(&FakeShutdown);
  e["ZemPlugin_OnHostGone"] = reinterpret_cast<void*>(&FakeHostGone);
  e["ZemPlugin_OnDisabled"] = reinterpret_cast<void*>(&FakeDisabled);
  if (g_fakes[N].events) e["ZemPlugin_OnEvent"] = reinterpret_cast<void*>(&FakeEvent);
  if (g_fakes[N].panel) e["ZemPlugin_OnPanelEvent"] = reinterpret_cast<void*>(&FakePanelEvent);
  if (!g_fakes[N].noMessages) e["ZemPlugin_OnPluginMessage"] = reinterpret_cast<void*>(&FakeMessage);
  const FakeModule& f = g_fakes[N];
  // Either the flag or a callback is enough; the flag alone gives an export that just logs.
  if (f.command || f.onCommand) e["ZemPlugin_OnCommand"] = reinterpret_cast<void*>(&FakeCommand);
  if (f.buildMenu) e["ZemPlugin_BuildMenu"] = reinterpret_cast<void*>(&FakeBuildMenu);
  if (f.onInput) e["ZemPlugin_OnInput"] = reinterpret_cast<void*>(&FakeInput);
  if (f.onPreview) e["ZemPlugin_OnPreview"] = reinterpret_cast<void*>(&FakePreview);
  if (f.onOpen) e["ZemPlugin_OnOpenRequest"] = reinterpret_cast<void*>(&FakeOpen);
  if (f.drop) e["ZemPlugin_OnDrop"] = reinterpret_cast<void*>(&FakeDrop);
  if (f.onTag) e["ZemPlugin_OnTagRequest"] = reinterpret_cast<void*>(&FakeTag);
  if (f.searchMode) e["ZemPlugin_OnSearchMode"] = reinterpret_cast<void*>(&FakeOnSearchMode);
  if (f.onConfigChanged) e["ZemPlugin_OnConfigChanged"] = reinterpret_cast<void*>(&FakeConfigChanged);
  return e;
}

// Turns the run-time slot number into a template argument: the fold goes through 0 to 7 and builds
// the table only where N equals n. A number outside that range gives an empty table.
template <int... N>
std::map<std::string, void*> ExportsFor(int n, std::integer_sequence<int, N...>) {
  std::map<std::string, void*> out;
  ((n == N ? (out = ExportsOf<N>(), 0) : 0), ...);
  return out;
}

// Real DLLs through the system; registered paths as in-process modules.
class FakePlatform : public ZemPluginPlatform {
 public:
  std::vector<std::wstring> ListFolders(const std::wstring& f) override { return sys().ListFolders(f); }
  bool IsFile(const std::wstring& p) override { return sys().IsFile(p); }
  uint64_t WriteTime(const std::wstring& p) override { return sys().WriteTime(p); }
  // The module handle is the address of the export table inside the map. Map nodes do not move
  // when others are added, so a handle stays valid while further fakes are registered. Paths are
  // compared without regard to case, as Windows does.
  void* LoadModule(const std::wstring& path) override {
    for (auto& m : modules) {
      if (_wcsicmp(m.first.c_str(), path.c_str()) == 0) {
        g_log.push_back("load:" + ZemWideToUtf8(path.substr(path.find_last_of(L'\\') + 1)));
        return &m.second;
      }
    }
    return sys().LoadModule(path);
  }
  void* Symbol(void* module, const char* name) override {
    for (auto& m : modules) {
      // Fake handles are recognised by address; any other handle goes to the system.
      if (&m.second == module) {
        auto it = m.second.find(name);
        return it == m.second.end() ? nullptr : it->second;
      }
    }
    return sys().Symbol(module, name);
  }
  static ZemPluginPlatform& sys() { return ZemPluginSystemPlatform(); }
  // Export tables by full DLL path, as AddFake composes it.
  std::map<std::wstring, std::map<std::string, void*>> modules;
};

FakePlatform* g_platform = nullptr;
int g_fakeCount = 0;

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
  // A folder that does not exist ends up here with an invalid handle, so there is nothing to walk.
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      // Following these two entries would recurse without end or climb out of the tree.
      if (name == L"." || name == L"..") continue;
      std::wstring child = path + L"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        // DeleteFileW refuses read-only files, so the attribute is cleared first.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(h, &fd));
    // An open search handle keeps the folder in use, so it is closed before the folder is removed.
    FindClose(h);
  }
  RemoveDirectoryW(path.c_str());
}

}  // namespace

std::vector<std::string>& CallLog() { return g_log; }
std::string CallLogText() {
  std::string s;
  for (const std::string& l : g_log) s += (s.empty() ? "" : " ") + l;
  return s;
}

std::wstring Wide(const std::string& utf8) { return ZemUtf8ToWide(utf8); }

std::wstring TestExeDir() { return ZemExeDir(); }

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  size_t slash = path.find_last_of(L'\\');
  // Creates the parent folders one by one; the search starts at 3 to skip the root. For
  // C:\a\b\f.txt it makes C:\a, then C:\a\b. Folders that exist already just make the call fail,
  // which is ignored.
  for (size_t p = path.find(L'\\', 3); p != std::wstring::npos && p <= slash; p = path.find(L'\\', p + 1))
    CreateDirectoryW(path.substr(0, p).c_str(), nullptr);
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // A failed assertion leaves only this function; the calling test goes on unless it checks for
  // fatal failures.
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << ZemWideToUtf8(path);
  DWORD wrote = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(f);
}

std::string ReadBytes(const std::wstring& path) {
  std::string out;
  ZemReadFile(path, &out, 0);
  return out;
}

void PluginHostTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // One folder per test, named suite.test, so tests do not see each other's files.
  dir_ = TestExeDir() + L"\\pluginhost-tmp\\" + Wide(info->test_suite_name()) + L"." + Wide(info->name());
  for (wchar_t& c : dir_) {
    // Parameterised tests have a slash in their names, which would otherwise split the folder
    // name.
    if (c == L'/') c = L'_';
  }
  // TearDown leaves the folder on disk, so an earlier run's files are cleared here.
  RemoveTree(dir_);
  plugins_ = dir_ + L"\\plugins";
  // CreateDirectoryW makes a single level, so the folders are created from the outside in.
  CreateDirectoryW((TestExeDir() + L"\\pluginhost-tmp").c_str(), nullptr);
  CreateDirectoryW(dir_.c_str(), nullptr);
  CreateDirectoryW(plugins_.c_str(), nullptr);
  ZemSetProgramDirForTests(dir_);
  ZemResetConfigForTests();
  ZemPluginsResetForTests();
  g_platform = new FakePlatform();
  ZemPluginSetPlatformForTests(g_platform);
  // Slots are handed out from 0 again. The old g_fakes contents stay until AddFake overwrites a
  // slot whole.
  g_fakeCount = 0;
  g_handleFake.clear();
  g_log.clear();
  FakeMarkers().clear();
  FakeDimsRebuilds() = 0;
  FakeSearches() = 0;
  FakeSidebarResets() = 0;
  // Empties the window model, so a derived SetUp adds its windows after calling this one.
  Windows() = FakeWindows();
  FakeWindowCalls().clear();
  FakeTheme() = ZemPluginTheme();
  for (int i = 0; i < 8; ++i) {
    FakeSearchMode(i) = 0;
    FakePanel(i) = ZemPanelState();
    FakeNoPanel(i) = false;
  }
  FakeGeometry() = FakePanelGeometry();
  FakeFilePaths().clear();
}

void PluginHostTest::TearDown() {
  ZemPluginSetPlatformForTests(nullptr);
  ZemPluginsResetForTests();
  ZemSetProgramDirForTests(L"");
}

// Makes one level only, so plugins_ must exist. A null manifest leaves a folder without the file.
void PluginHostTest::AddFolder(const std::wstring& id, const char* manifest) {
  CreateDirectoryW((plugins_ + L"\\" + id).c_str(), nullptr);
  if (manifest) WriteBytes(plugins_ + L"\\" + id + L"\\manifest.json", manifest);
}

// Nothing is escaped, so ids and names must not contain quotes or backslashes. The extra text is
// one or more complete JSON members without a leading comma.
std::string PluginHostTest::Manifest(const std::string& id, const std::string& dll, const std::string& extra) const {
  std::string m = "{\"标识\":\"" + id + "\",\"名称\":\"" + id + " name\",\"接口版本\":4";
  if (!dll.empty()) m += ",\"动态库\":\"" + dll + "\"";
  if (!extra.empty()) m += "," + extra;
  return m + "}";
}

void PluginHostTest::AddFake(const std::string& id, const FakeModule& module, bool enabled,
                             const std::string& extraMembers) {
  ASSERT_LT(g_fakeCount, kMaxFakes);
  int n = g_fakeCount++;
  // Has to precede ExportsFor, which decides from this slot what is exported.
  g_fakes[n] = module;
  // Giving the module its own id makes GetInfo report something other than the folder and manifest
  // say.
  if (g_fakes[n].id.empty()) g_fakes[n].id = id;
  AddFolder(Wide(id), Manifest(id, id + ".dll", extraMembers).c_str());
  std::wstring dll = plugins_ + L"\\" + Wide(id) + L"\\" + Wide(id) + L".dll";
  // The platform asks the real file system whether a file is there, so the DLL needs a file even
  // though its content is never loaded.
  WriteBytes(dll, "not a module: loaded in-process");
  g_platform->modules[dll] = ExportsFor(n, std::make_integer_sequence<int, kMaxFakes>());
  Enable(Wide(id), enabled);
}

void PluginHostTest::Enable(const std::wstring& id, bool on) { ZemPluginListSet(id, on); }

ZemPluginRecord* PluginHostTest::Record(const std::wstring& id) { return ZemPluginAt(ZemPluginIndexById(id)); }

// The host starts on the test's own thread; the panel tests rely on this when they expect -3 from
// a worker.
void PluginHostTest::StartOnThisThread() { ZemPluginsStart(); }

// Checks the result itself, so a refused subscription fails the test here and not later as a
// missing event.
void ZemHostSubscribeEventsForTests(ZemPluginRecord* record, int32_t mask) {
  ASSERT_EQ(ZemHostSubscribeEvents(record->handle, mask), 0);
}
