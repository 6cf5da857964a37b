// The plug-in's exports, each checked against its type in the SDK.
#include <windows.h>
#include <gdiplus.h>

#include <type_traits>

#include "plugins/diskatlas/evaluation/evaluation.h"
#include "plugins/diskatlas/plugin/plugin.h"
#include "plugins/diskatlas/window/window.h"
#include "zemlok.h"

namespace diskatlas {

// There is one window, reused while State().window is set. An empty path leaves an open window
// where it is, but starts a new one at C:\. The theme and the caller's token are refreshed on
// every call; OpenNodeFile hands that token to the host.
void OpenSpaceMapWindow(const std::wstring& path, ZemWindowToken token) {
  PluginState& st = State();
  ReadTheme();
  st.callerWindow = token;
  HWND hwnd = static_cast<HWND>(st.window);
  if (hwnd) {
    ShowWindow(hwnd, SW_SHOW);
    // SW_SHOW leaves a minimised window minimised, so that state needs its own restore.
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    if (ZEM_HOST_HAS_SLOT(st.api, 15) && st.api->ActivateWindow) st.api->ActivateWindow(st.handle, hwnd);
    if (!path.empty()) NavigateTo(path);
    return;
  }
  // Read only before a window is created; one that is already open keeps what it has.
  ReadWindowSettings();
  CreateSpaceMapWindow(path.empty() ? std::wstring(L"C:\\") : path);
}

}  // namespace diskatlas

using namespace diskatlas;

namespace {

const ZemPluginAbiInfo kInfo = {ZEM_PLUGIN_ABI_VERSION, sizeof(ZemPluginAbiInfo), "diskatlas", "1.3.0"};

void Log(int32_t level, const char* text) {
  PluginState& st = State();
  if (ZEM_HOST_HAS_SLOT(st.api, 23) && st.api->Log) st.api->Log(st.handle, level, text);
}

}  // namespace

extern "C" {

__declspec(dllexport) const ZemPluginAbiInfo* ZemPlugin_GetInfo(void) { return &kInfo; }

// The handle and table are stored first because Log and the other helpers reach the host through
// State(). Only a GDI+ failure makes this fail; a null table ends the setup early but still counts
// as success.
__declspec(dllexport) int32_t ZemPlugin_Init(ZemPluginHandle* h, const ZemHostApi* api) {
  PluginState& st = State();
  st.handle = h;
  st.api = api;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return ZEM_PLUGIN_E_SYSTEM;
  st.gdiplusToken = token;
  if (!api) return 0;
  // The size is compared before the member is read, because a host with a shorter table doesn't
  // have it.
  if (api->size >= 272 && api->GetExtensionApi) {
    st.configGet = reinterpret_cast<ZemExt_ConfigGet_Fn>(api->GetExtensionApi(h, "config.get"));
    st.configSet = reinterpret_cast<ZemExt_ConfigSet_Fn>(api->GetExtensionApi(h, "config.set"));
  }
  if (ZEM_HOST_HAS_SLOT(api, 19) && api->SubscribeEvents) api->SubscribeEvents(h, ZEM_EVENT_SKIN_CHANGED);
  Log(1, "diskatlas 1.3.0 initialised: drawing with GDI+, reading the engine directly");
  return 0;
}

// "open-app" needs no item. The other two use only the first id and turn it into a path through
// the engine; an unknown command, an empty id list or an id without a path is ignored.
__declspec(dllexport) void ZemPlugin_OnCommand(ZemPluginHandle*, const char* command, ZemWindowToken token,
                                               const uint32_t* ids, int32_t count, int32_t) {
  if (!command) return;
  std::string c = command;
  if (c == "open-app") {
    OpenSpaceMapWindow(std::wstring(), token);
    return;
  }
  if (c != "open-dir" && c != "open-drive") return;
  if (!ids || count < 1) return;
  zem_engine* engine = zem_GetDefaultEngine();
  if (!engine) return;
  const char* path = zem_db_GetPath(engine, static_cast<int>(ids[0]));
  if (!path || !*path) return;
  OpenSpaceMapWindow(Utf8ToWide(path), token);
}

// The two settings are handled separately, as one change may touch both. Changed hosts matter only
// while a window exists. A negative mode means there is no sort order to apply; otherwise it is
// stored first, since ApplySortMode takes no argument.
__declspec(dllexport) void ZemPlugin_OnConfigChanged(ZemPluginHandle*, const char* changedKeys) {
  if (ChangedServiceHosts(changedKeys) && State().window) {
    OnServiceHostsChanged();
    InvalidateRect(static_cast<HWND>(State().window), nullptr, FALSE);
  }
  int32_t mode = ChangedSortMode(changedKeys);
  if (mode < 0) return;
  State().sortMode = mode;
  ApplySortMode();
}

// The theme is read again before the window is invalidated, so that the repaint uses the new
// colours.
__declspec(dllexport) void ZemPlugin_OnEvent(ZemPluginHandle*, int32_t event, uint64_t, uint64_t) {
  if (event != ZEM_EVENT_SKIN_CHANGED) return;
  ReadTheme();
  if (State().window) InvalidateRect(static_cast<HWND>(State().window), nullptr, FALSE);
}

// GDI+ stays started, so a later command can open the window again; only ZemPlugin_Shutdown ends
// it.
__declspec(dllexport) void ZemPlugin_OnDisabled(ZemPluginHandle*) {
  DestroySpaceMapWindow();
  State().window = nullptr;
}

__declspec(dllexport) void ZemPlugin_OnHostGone(ZemPluginHandle*) {}

__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle*) {
  // A request in flight ends at once; its reply is not waited for.
  ShutdownEvaluation();
  DestroySpaceMapWindow();
  State().window = nullptr;
  // GDI+ goes last, because its objects must be gone before GdiplusShutdown. The zeroed token
  // keeps a repeated call from shutting it down twice.
  if (State().gdiplusToken) {
    Gdiplus::GdiplusShutdown(State().gdiplusToken);
    State().gdiplusToken = 0;
  }
}

}  // extern "C"

// Exports with C linkage carry no parameter types in their names, so a signature that differs from
// the SDK's would still link and go wrong only when called. These checks stop the build instead.
static_assert(std::is_same_v<decltype(&ZemPlugin_GetInfo), ZemPlugin_GetInfo_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Init), ZemPlugin_Init_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnCommand), ZemPlugin_OnCommand_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnConfigChanged), ZemPlugin_OnConfigChanged_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnEvent), ZemPlugin_OnEvent_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnDisabled), ZemPlugin_OnDisabled_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnHostGone), ZemPlugin_OnHostGone_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Shutdown), ZemPlugin_Shutdown_Fn>);
