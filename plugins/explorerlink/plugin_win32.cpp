// explorerlink's scanner thread, its message-only window and the exports.
// The scanner enumerates the shell windows in its own multithreaded
// apartment and leaves a changed list in one slot under a lock; WM_APP+1
// tells the UI thread, which answers the tag requests from its own copy.
#include <windows.h>

#include <string>
#include <type_traits>
#include <utility>

#include "plugins/explorerlink/explorerlink.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

constexpr UINT kPublish = WM_APP + 1;
constexpr DWORD kSliceMs = 300;
constexpr DWORD kShutdownWaitMs = 8000;
const wchar_t kClassName[] = L"ZemExplorerlinkMsg";

struct ExplorerLinkState {
  CRITICAL_SECTION lock;
  // Held around each host call of the scanner; hostGone is set under it once
  // Shutdown has run, so a scanner that outlived the wait calls nothing.
  CRITICAL_SECTION hostLock;
  bool hostGone = false;
  FolderList publishedFolders;  // under the lock
  bool fresh = false;           // publishedFolders holds a list not yet taken
  HWND messageWindow = nullptr;  // under the lock
  HANDLE stopEvent = nullptr, scanner = nullptr;
  volatile LONG rescanRequested = 0;
};

// Freed only once the scanner has ended: one that outlived the shutdown wait
// still uses the lock, the event and the slot.
ExplorerLinkState* g_state = nullptr;
// Read by the tag requests; the UI thread's alone.
FolderList g_tagFolders;

struct Locked {
  explicit Locked(ExplorerLinkState* s) : s_(s) { EnterCriticalSection(&s_->lock); }
  ~Locked() { LeaveCriticalSection(&s_->lock); }
  ExplorerLinkState* s_;
};

HINSTANCE ThisModule() {
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &m);
  return m;
}

// Waits one interval in slices; true to scan (the interval passed or a
// rescan was asked for), false when the plug-in stops.
bool WaitForScan(ExplorerLinkState* s, DWORD interval) {
  DWORD elapsed = 0;
  for (;;) {
    if (InterlockedExchange(&s->rescanRequested, 0)) return true;
    const DWORD slice = std::min(interval - elapsed, kSliceMs);
    if (WaitForSingleObject(s->stopEvent, slice) == WAIT_OBJECT_0) return false;
    elapsed += slice;
    if (elapsed >= interval) return true;
  }
}

template <class Fn>
auto WithHost(ExplorerLinkState* s, decltype(std::declval<Fn>()()) gone, Fn fn) {
  EnterCriticalSection(&s->hostLock);
  auto r = s->hostGone ? gone : fn();
  LeaveCriticalSection(&s->hostLock);
  return r;
}

const char kRecentFile[] = "最近文件夹";

// Only "does not exist" reads as no folders; any other failure is kept apart
// so that the file is not replaced.
RecentFolderRead ReadRecentFile() {
  RecentFolderRead r;
  r.kind = RecentFolderRead::kFailed;
  const SidebarKitContext& c = SidebarKit();
  if (!c.handle || !ZEM_HOST_HAS_SLOT(c.host, 20) || !c.host->DataRead) return r;
  const int32_t n = c.host->DataRead(c.handle, kRecentFile, nullptr, 0);
  if (n == ZEM_PLUGIN_E_MISSING) r.kind = RecentFolderRead::kMissing;
  if (n < 0) return r;
  std::string bytes(static_cast<size_t>(n) + 1, '\0');
  const int32_t m = n > 0 ? c.host->DataRead(c.handle, kRecentFile, &bytes[0], n + 1) : 0;
  // Between the two calls the file may have gone, grown or stopped reading.
  if (m == ZEM_PLUGIN_E_MISSING) r.kind = RecentFolderRead::kMissing;
  if (m < 0 || m > n) return r;
  bytes.resize(static_cast<size_t>(m));
  r.kind = RecentFolderRead::kRead;
  r.paths = ParseRecentFolders(bytes);
  return r;
}

DWORD WINAPI FolderScannerThread(void* param) {
  ExplorerLinkState* s = static_cast<ExplorerLinkState*>(param);
  // No system error box from a drive without media or an unreachable share:
  // the probe fails instead.
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, nullptr);
  // Without the apartment the thread never scans, so it never publishes.
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  {
#ifdef ZEM_EXPLORERLINK_FILE_SOURCE
    std::unique_ptr<ShellWindowsSource> source = com ? MakeShellWindowsSource() : nullptr;
#else
    std::unique_ptr<ShellWindowsSource> source = com ? MakeComShellWindowsSource() : nullptr;
#endif
    RecentFolderStore store;
    RecentFolderRead failed;
    failed.kind = RecentFolderRead::kFailed;
    store.load = [s, failed] { return WithHost(s, failed, ReadRecentFile); };
    store.save = [s](const std::vector<std::wstring>& paths) {
      WithHost(s, 0, [&] {
        WriteDataFile(L"最近文件夹", FormatRecentFolders(paths));
        return 0;
      });
    };
    ScannerState state;
    bool saidLeftOut = false;
    for (;;) {
      const std::string config = WithHost(s, std::string(), ReadPluginConfig);
      if (!WaitForScan(s, static_cast<DWORD>(ScanIntervalMs(config)))) break;
      if (!source) continue;
      FolderList list;
      const bool scanned = ScanFolders(&state, *source, ReadScanSettings(config), store, &list);
      if (source->leftOut > 0 && !saidLeftOut) {
        saidLeftOut = true;
        const long leftOut = source->leftOut;
        WithHost(s, 0, [leftOut] {
          const SidebarKitContext& c = SidebarKit();
          const std::string line = "explorerlink: the shell windows collection counts " +
                                   std::to_string(leftOut + kMaxShellWindows) + " windows; only the first " +
                                   std::to_string(kMaxShellWindows) + " are read";
          if (c.handle && ZEM_HOST_HAS_SLOT(c.host, 23) && c.host->Log) c.host->Log(c.handle, 2, line.c_str());
          return 0;
        });
      }
      if (!scanned) continue;
      HWND window = nullptr;
      {
        Locked l(s);
        s->publishedFolders.swap(list);
        s->fresh = true;
        window = s->messageWindow;
      }
      if (window) PostMessageW(window, kPublish, 0, 0);
    }
  }
  if (com) CoUninitialize();
  return 0;
}

LRESULT CALLBACK ExplorerFoldersWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kPublish || !g_state) return DefWindowProcW(hwnd, msg, wp, lp);
  // Only a list not taken yet: a late second post must not bring an older one back.
  Locked l(g_state);
  if (g_state->fresh) {
    g_tagFolders.swap(g_state->publishedFolders);
    g_state->publishedFolders.clear();
    g_state->fresh = false;
  }
  return 0;
}

// Releases what Init made; with the scanner still running only the window.
void Release(bool scannerGone) {
  ExplorerLinkState* s = g_state;
  if (!s) return;
  HWND window = nullptr;
  {
    Locked l(s);
    window = s->messageWindow;
    s->messageWindow = nullptr;
  }
  if (window) DestroyWindow(window);
  g_tagFolders.clear();
  // The scanner's host calls end here, whether or not it still runs.
  EnterCriticalSection(&s->hostLock);
  s->hostGone = true;
  SidebarKitClear();
  LeaveCriticalSection(&s->hostLock);
  if (!scannerGone) return;
  if (s->stopEvent) CloseHandle(s->stopEvent);
  DeleteCriticalSection(&s->hostLock);
  DeleteCriticalSection(&s->lock);
  delete s;
  g_state = nullptr;
}

const ZemPluginAbiInfo kInfo = {ZEM_PLUGIN_ABI_VERSION, sizeof(ZemPluginAbiInfo), "explorerlink", "1.2.0"};

}  // namespace

extern "C" {

__declspec(dllexport) const ZemPluginAbiInfo* ZemPlugin_GetInfo(void) { return &kInfo; }

__declspec(dllexport) int32_t ZemPlugin_Init(ZemPluginHandle* h, const ZemHostApi* api) {
  if (!api || api->size < 272) return -8;
  if (g_state) return -8;  // an earlier scanner never ended
  SidebarKitContext& c = SidebarKit();
  c = SidebarKitContext{};
  c.handle = h;
  c.host = api;
  if (api->GetExtensionApi) c.configGet = reinterpret_cast<ZemExt_ConfigGet_Fn>(api->GetExtensionApi(h, "config.get"));
  g_state = new ExplorerLinkState;
  ExplorerLinkState* s = g_state;
  InitializeCriticalSection(&s->lock);
  InitializeCriticalSection(&s->hostLock);
  s->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!s->stopEvent) {
    Release(true);
    return -8;
  }
  const HINSTANCE instance = ThisModule();
  WNDCLASSW wc{};
  if (!GetClassInfoW(instance, kClassName, &wc)) {
    wc = WNDCLASSW{};
    wc.lpfnWndProc = ExplorerFoldersWndProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
  }
  s->messageWindow = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (!s->messageWindow) {
    Release(true);
    return -8;
  }
  s->scanner = CreateThread(nullptr, 0, FolderScannerThread, s, 0, nullptr);
  if (!s->scanner) {
    Release(true);
    return -8;
  }
  if (ZEM_HOST_HAS_SLOT(api, 23) && api->Log)
    api->Log(h, 1,
             "explorerlink 1.2.0 initialized (watching Explorer windows -> hosted tag 'open folder'; declarative "
             "config via config.get)");
  return 0;
}

// The next scan comes within one slice; nothing is posted now, so the tag
// keeps the list it has until a scan brings a different one.
__declspec(dllexport) void ZemPlugin_OnConfigChanged(ZemPluginHandle*, const char*) {
  if (g_state) InterlockedExchange(&g_state->rescanRequested, 1);
}

__declspec(dllexport) int32_t ZemPlugin_OnTagRequest(ZemPluginHandle*, const char* request, char* out,
                                                     int32_t outSize) {
  std::string reply;
  if (TagRequestReply(g_tagFolders, request, [] { return ReadPluginConfig(); }, &reply) < 0) return -1;
  return SidebarCopyMenu(reply, out, outSize);
}

__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle*) {
  ExplorerLinkState* s = g_state;
  if (!s) return;
  if (s->stopEvent) SetEvent(s->stopEvent);
  bool gone = true;
  if (s->scanner) {
    gone = WaitForSingleObject(s->scanner, kShutdownWaitMs) == WAIT_OBJECT_0;
    // A scanner still running keeps its handle: a later call waits again
    // before anything is freed.
    if (gone) {
      CloseHandle(s->scanner);
      s->scanner = nullptr;
    }
  }
  Release(gone);
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&ZemPlugin_GetInfo), ZemPlugin_GetInfo_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Init), ZemPlugin_Init_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnConfigChanged), ZemPlugin_OnConfigChanged_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnTagRequest), ZemPlugin_OnTagRequest_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Shutdown), ZemPlugin_Shutdown_Fn>);
