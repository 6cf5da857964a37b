// heavydirs' worker, its hand-over and the exports. The worker walks the
// result on the engine; the UI thread calls the host. One slot under the
// worker's lock carries the finished group and its folders from the one to
// the other (WM_APP+1); a newer search abandons an older count.
#include <windows.h>

#include <atomic>
#include <type_traits>

#include "engine/include/zemlok.h"
#include "plugins/sidebarkit/heavydirs/heavydirs.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

struct FolderCountState {
  SidebarWorker worker;
  zem_result* requestedResult = nullptr;
  std::atomic<uint32_t> requestGeneration{0};
  std::string pendingGroup;
  std::vector<std::wstring> pendingPaths;
  DWORD holdMs = 0;  // ZEM_DEBUG_HEAVYDIRS_HOLD_MS: the worker waits this long after a count
};

// Never freed while its worker may run: one that outlived the shutdown wait
// still uses it.
FolderCountState* g_state = nullptr;
// The folders of the group on screen; UI thread only.
std::vector<std::wstring> g_shownPaths;

void ResultFoldersThread(FolderCountState* s) {
  // A request read before its own wake-up was taken is counted once, not
  // again when that wake-up arrives.
  uint32_t published = 0;
  bool anyPublished = false;
  while (s->worker.WaitForWork()) {
    zem_result* r = nullptr;
    uint32_t g = 0;
    {
      SidebarLocked l(s->worker);
      r = s->requestedResult;
      g = s->requestGeneration.load();
    }
    if (anyPublished && g == published) continue;
    std::vector<std::wstring> paths;
    std::string group = CountResultFolders(r, ReadPluginConfig, [s, r, g] {
      return s->worker.Stopping() || s->requestGeneration.load() != g || !zem_result_IsEffective(r);
    }, &paths);
    if (s->holdMs) Sleep(s->holdMs);
    if (s->worker.Stopping()) return;
    if (s->requestGeneration.load() != g) continue;  // a newer search: work is asked for again
    {
      SidebarLocked l(s->worker);
      s->pendingGroup.swap(group);
      s->pendingPaths.swap(paths);
    }
    s->worker.Publish();
    published = g;
    anyPublished = true;
  }
}

void FolderCountsPublished(FolderCountState* s) {
  std::string group;
  std::vector<std::wstring> paths;
  {
    SidebarLocked l(s->worker);
    group.swap(s->pendingGroup);
    paths.swap(s->pendingPaths);
  }
  if (SidebarKit().sidebarSet && !group.empty()) {
    g_shownPaths.swap(paths);
    PushSidebarGroups(group);
  }
}

DWORD HoldFromEnvironment() {
  wchar_t text[32];
  const DWORD n = GetEnvironmentVariableW(L"ZEM_DEBUG_HEAVYDIRS_HOLD_MS", text, 32);
  if (n == 0 || n >= 32) return 0;
  const long ms = wcstol(text, nullptr, 10);
  return ms > 0 && ms <= 60000 ? static_cast<DWORD>(ms) : 0;
}

const ZemPluginAbiInfo kInfo = {ZEM_PLUGIN_ABI_VERSION, sizeof(ZemPluginAbiInfo), "heavydirs", "1.0.0"};

}  // namespace

extern "C" {

__declspec(dllexport) const ZemPluginAbiInfo* ZemPlugin_GetInfo(void) { return &kInfo; }

__declspec(dllexport) int32_t ZemPlugin_Init(ZemPluginHandle* h, const ZemHostApi* api) {
  if (!h || !api) return -1;
  if (SidebarKitBind(h, api) != 0) return -8;
  if (!ZEM_HOST_HAS_SLOT(api, 19) || !api->SubscribeEvents || api->SubscribeEvents(h, ZEM_EVENT_SEARCH_DONE) != 0)
    return -8;
  if (g_state) return -8;  // an earlier worker never ended
  FolderCountState* s = new FolderCountState;
  s->holdMs = HoldFromEnvironment();
  if (!s->worker.Start(L"ZemHeavydirsMsg", [s] { ResultFoldersThread(s); }, [s] { FolderCountsPublished(s); })) {
    delete s;
    return -8;
  }
  g_state = s;
  return 0;
}

__declspec(dllexport) void ZemPlugin_OnEvent(ZemPluginHandle*, int32_t event, uint64_t, uint64_t result) {
  if (event != ZEM_EVENT_SEARCH_DONE || !result || !g_state) return;
  {
    SidebarLocked l(g_state->worker);
    g_state->requestedResult = reinterpret_cast<zem_result*>(static_cast<uintptr_t>(result));
    g_state->requestGeneration.fetch_add(1);
  }
  g_state->worker.RequestWork();
}

__declspec(dllexport) int32_t ZemPlugin_BuildMenu(ZemPluginHandle*, const char* place, ZemWindowToken,
                                                  const uint32_t*, int32_t, const char* text, char* out,
                                                  int32_t size) {
  if (!place || strcmp(place, "sidebar") != 0) return 0;
  const std::string menu = FolderMenuJson(text);
  return menu.empty() ? 0 : SidebarCopyMenu(menu, out, size);
}

__declspec(dllexport) void ZemPlugin_OnCommand(ZemPluginHandle*, const char* command, ZemWindowToken window,
                                               const uint32_t*, int32_t, int32_t) {
  const SidebarKitContext& c = SidebarKit();
  if (!command || !c.handle) return;
  const int64_t go = FolderCommandIndex(command, "go", g_shownPaths.size());
  if (go >= 0) {
    const std::wstring& path = g_shownPaths[static_cast<size_t>(go)];
    if (!c.hostedFolders) return ShowHostNotice(window, L"当前版本不支持从侧栏限定搜索范围", 2);
    c.hostedFolders(c.handle, window, ("[" + JsonQuotedW(path) + "]").c_str());
    return;
  }
  const int64_t open = FolderCommandIndex(command, "open", g_shownPaths.size());
  if (open >= 0) ShellOpen(g_shownPaths[static_cast<size_t>(open)]);
}

__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle*) {
  // A worker still running keeps its state; a later Shutdown waits again.
  if (g_state && g_state->worker.Stop(8000)) {
    delete g_state;
    g_state = nullptr;
  }
  g_shownPaths.clear();
  SidebarKitClear();
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&ZemPlugin_GetInfo), ZemPlugin_GetInfo_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Init), ZemPlugin_Init_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnEvent), ZemPlugin_OnEvent_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_BuildMenu), ZemPlugin_BuildMenu_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnCommand), ZemPlugin_OnCommand_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Shutdown), ZemPlugin_Shutdown_Fn>);
