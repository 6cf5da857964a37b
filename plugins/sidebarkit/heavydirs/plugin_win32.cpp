// heavydirs' worker, its message-only window and the exports. The worker
// walks the result on the engine; the UI thread calls the host. One slot
// under a lock carries the finished group and its folders from the one to
// the other (WM_APP+1); a newer search abandons an older count.
#include <windows.h>

#include <atomic>
#include <type_traits>

#include "engine/include/zemlok.h"
#include "plugins/sidebarkit/heavydirs/heavydirs.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

constexpr UINT kPublish = WM_APP + 1;

struct FolderCountState {
  CRITICAL_SECTION lock;
  bool lockMade = false;
  zem_result* requestedResult = nullptr;
  std::atomic<uint32_t> requestGeneration{0};
  std::string pendingGroup;
  std::vector<std::wstring> pendingPaths;
  HWND window = nullptr;
  HANDLE workEvent = nullptr, stopEvent = nullptr, worker = nullptr;
  HMODULE module = nullptr;  // the worker's own reference to this DLL
  DWORD holdMs = 0;          // ZEM_DEBUG_HEAVYDIRS_HOLD_MS: the worker waits this long after a count
};

// Never freed while a worker may run: one that outlived the shutdown wait
// still uses it.
FolderCountState* g_state = nullptr;
// The folders of the group on screen; UI thread only.
std::vector<std::wstring> g_shownPaths;

struct Locked {
  explicit Locked(FolderCountState* s) : s_(s) { EnterCriticalSection(&s_->lock); }
  ~Locked() { LeaveCriticalSection(&s_->lock); }
  FolderCountState* s_;
};

bool Stopping(FolderCountState* s) { return WaitForSingleObject(s->stopEvent, 0) == WAIT_OBJECT_0; }

DWORD WINAPI ResultFoldersThread(void* param) {
  FolderCountState* s = static_cast<FolderCountState*>(param);
  const HANDLE events[2] = {s->stopEvent, s->workEvent};
  for (;;) {
    if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) break;
    zem_result* r = nullptr;
    uint32_t g = 0;
    {
      Locked l(s);
      r = s->requestedResult;
      g = s->requestGeneration.load();
    }
    std::vector<std::wstring> paths;
    std::string group = CountResultFolders(r, ReadPluginConfig, [s, r, g] {
      return Stopping(s) || s->requestGeneration.load() != g || !zem_result_IsEffective(r);
    }, &paths);
    if (s->holdMs) Sleep(s->holdMs);
    if (Stopping(s)) break;
    if (s->requestGeneration.load() != g) continue;  // a newer search: workEvent is set again
    HWND window = nullptr;
    {
      Locked l(s);
      s->pendingGroup.swap(group);
      s->pendingPaths.swap(paths);
      window = s->window;
    }
    if (window) PostMessageW(window, kPublish, 0, 0);
  }
  // The host may let the DLL go once Shutdown returned; this thread's code
  // stays mapped until it is done.
  FreeLibraryAndExitThread(s->module, 0);
  return 0;
}

LRESULT CALLBACK FolderCountsWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kPublish || !g_state) return DefWindowProcW(hwnd, msg, wp, lp);
  std::string group;
  std::vector<std::wstring> paths;
  {
    Locked l(g_state);
    group.swap(g_state->pendingGroup);
    paths.swap(g_state->pendingPaths);
  }
  if (SidebarKit().sidebarSet && !group.empty()) {
    g_shownPaths.swap(paths);
    PushSidebarGroups(group);
  }
  return 0;
}

// Releases what Init made; the events and the lock stay while the worker
// may still run, the window goes after its handle was taken under the lock.
void Release(bool workerGone) {
  FolderCountState* s = g_state;
  if (!s) return;
  HWND window = nullptr;
  if (s->lockMade) {
    Locked l(s);
    window = s->window;
    s->window = nullptr;
  }
  if (window) DestroyWindow(window);
  if (!workerGone) return;
  if (s->workEvent) CloseHandle(s->workEvent);
  if (s->stopEvent) CloseHandle(s->stopEvent);
  if (s->lockMade) DeleteCriticalSection(&s->lock);
  delete s;
  g_state = nullptr;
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
  g_state = new FolderCountState;
  FolderCountState* s = g_state;
  s->holdMs = HoldFromEnvironment();
  InitializeCriticalSection(&s->lock);
  s->lockMade = true;
  s->workEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  s->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!s->workEvent || !s->stopEvent) {
    Release(true);
    return -8;
  }
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  if (!GetClassInfoW(instance, L"ZemHeavydirsMsg", &wc)) {
    wc = WNDCLASSW{};
    wc.lpfnWndProc = FolderCountsWndProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"ZemHeavydirsMsg";
    RegisterClassW(&wc);
  }
  s->window = CreateWindowExW(0, L"ZemHeavydirsMsg", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (!s->window ||
      !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ResultFoldersThread),
                          &s->module)) {
    Release(true);
    return -8;
  }
  s->worker = CreateThread(nullptr, 0, ResultFoldersThread, s, 0, nullptr);
  if (!s->worker) {
    FreeLibrary(s->module);
    Release(true);
    return -8;
  }
  return 0;
}

__declspec(dllexport) void ZemPlugin_OnEvent(ZemPluginHandle*, int32_t event, uint64_t, uint64_t result) {
  if (event != ZEM_EVENT_SEARCH_DONE || !result || !g_state) return;
  {
    Locked l(g_state);
    g_state->requestedResult = reinterpret_cast<zem_result*>(static_cast<uintptr_t>(result));
    g_state->requestGeneration.fetch_add(1);
  }
  SetEvent(g_state->workEvent);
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
  FolderCountState* s = g_state;
  if (s) {
    if (s->stopEvent) SetEvent(s->stopEvent);
    bool gone = true;
    if (s->worker) {
      // A worker still running keeps its handle, so a later Shutdown waits
      // for it again before anything is freed.
      gone = WaitForSingleObject(s->worker, 8000) == WAIT_OBJECT_0;
      if (gone) {
        CloseHandle(s->worker);
        s->worker = nullptr;
      }
    }
    Release(gone);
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
