// dialoghook's exports, its control window with the timers and private
// messages, the low-level keyboard hook, the enabled probe and the settings.
#include <cstring>
#include <vector>

#include "plugins/dialoghook/plugin/plugin.h"

namespace dialoghook {
namespace {

const wchar_t kControlClass[] = L"TolvarDialoghookCtl";

template <typename Fn>
Fn Lookup(const char* name) {
  return reinterpret_cast<Fn>(HostExtension(name));
}

LRESULT HandleControlMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp);

// Whatever a message changed, the keyboard hook reads it next.
LRESULT CALLBACK DialogControlWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = HandleControlMessage(w, msg, wp, lp);
  PublishHookState();
  return r;
}

LRESULT HandleControlMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  DialogHookState& s = State();
  switch (msg) {
    case WM_DESTROY:
      if (s.control == w) s.control = nullptr;
      break;
    case WM_TIMER:
      switch (wp) {
        case kTimerFlush:
          KillTimer(w, kTimerFlush);
          FlushTypedText();
          return 0;
        case kTimerFill:
          AdvanceFill();
          return 0;
        case kTimerForward:
          KillTimer(w, kTimerForward);
          BringCompanionForward();
          return 0;
        case kTimerTypeFilter:
          RefreshTypeFilter();
          return 0;
        case kTimerPoll:
          PollDialogWatch();
          return 0;
        case kTimerHookCheck:
          CheckKeyboardHook();
          return 0;
        case kTimerReenable:
          // Off: the host calls nothing when it is switched on again, so the
          // probe is asked twice a second (its finding posts kMsgEnabledAgain).
          s.probeTick = 0;
          if (ProbePluginEnabled()) KillTimer(w, kTimerReenable);
          return 0;
        default:
          return 0;
      }
    case kMsgTypedKey: {
      // The dialog the key was typed into may be gone by now: its keys go with it.
      DialogRecord r;
      if (ProbePluginEnabled() && GetDialogInfo(reinterpret_cast<HWND>(wp), &r)) {
        ShowDialogCompanion(r, static_cast<wchar_t>(lp & 0xFFFF));
      } else {
        DropTypedKeys();
      }
      return 0;
    }
    case kMsgDialogEvent:
      if (ProbePluginEnabled()) OnDialogEvent();
      return 0;
    case kMsgEnabledAgain:
      RecheckForegroundDialog();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

#ifdef ZEM_DIALOGHOOK_TEST_SEAMS
// Test builds: the thread error mode of each file-system probe.
std::vector<unsigned> g_probeModes;
void RecordProbeMode(unsigned mode) { g_probeModes.push_back(mode); }
#endif

bool InitDialogHook(ZemPluginHandle* h, const ZemHostApi* api) {
  DialogHookState& s = State();
  if (!s.instance) s.instance = GetModuleHandleW(nullptr);
  s.handle = h;
  s.api = api;
  if (!api || api->size < 272 || !api->GetExtensionApi) return false;
  s.windowEnsure = Lookup<ZemExt_WindowEnsure_Fn>("window.ensure");
  s.windowCreate = Lookup<ZemExt_WindowCreate_Fn>("window.create");
  s.windowCmd = Lookup<ZemExt_WindowCmd_Fn>("window.cmd");
  s.windowResult = Lookup<ZemExt_WindowResult_Fn>("window.result");
  s.windowState = Lookup<ZemExt_WindowState_Fn>("window.state");
  s.windowMove = Lookup<ZemExt_WindowMove_Fn>("window.move");
  s.settingsSet = Lookup<ZemExt_SettingsSet_Fn>("settings.set");
  s.hostedToggle = Lookup<ZemExt_HostedToggle_Fn>("hosted.toggle");
  if (!s.windowEnsure && !s.windowCreate) return false;
  s.engine = zem_GetDefaultEngine();
  LoadDialogHookConfig();
  WNDCLASSW wc{};
  if (!GetClassInfoW(s.instance, kControlClass, &wc)) {
    wc = WNDCLASSW{};
    wc.lpfnWndProc = DialogControlWndProc;
    wc.hInstance = s.instance;
    wc.lpszClassName = kControlClass;
    RegisterClassW(&wc);
  }
  s.control = CreateWindowExW(0, kControlClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, s.instance, nullptr);
  if (!s.control) return false;
  s.enabledCache = true;
  s.probeTick = DialogHookTick();
  if (!StartKeyboardHook()) {
    DestroyWindow(s.control);
    s.control = nullptr;
    return false;
  }
  SetTimer(s.control, kTimerHookCheck, 1000, nullptr);
  StartForegroundWatch(s.control, ProbePluginEnabled);
#ifdef ZEM_DIALOGHOOK_POLL_SWITCH
  // Test builds, for a system that delivers no WinEvents of other processes'
  // windows: with ZEM_DIALOGHOOK_POLL=1 the watcher reads the same facts
  // every 50 ms.
  wchar_t poll[8] = {0};
  if (GetEnvironmentVariableW(L"ZEM_DIALOGHOOK_POLL", poll, 8) > 0 && poll[0] == L'1')
    SetTimer(s.control, kTimerPoll, 50, nullptr);
#endif
#ifdef ZEM_DIALOGHOOK_TEST_SEAMS
  g_probeModes.clear();
  SetProbeObserver(RecordProbeMode);
#endif
  PublishHookState();
  return true;
}

}  // namespace

}  // namespace dialoghook

using namespace dialoghook;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) State().instance = instance;
  return TRUE;
}

__declspec(dllexport) const ZemPluginAbiInfo* ZemPlugin_GetInfo(void) {
  static const ZemPluginAbiInfo info = {ZEM_PLUGIN_ABI_VERSION, sizeof(ZemPluginAbiInfo), "dialoghook", "3.2.0"};
  return &info;
}

__declspec(dllexport) int32_t ZemPlugin_Init(ZemPluginHandle* h, const ZemHostApi* api) {
  return InitDialogHook(h, api) ? 0 : -8;
}

__declspec(dllexport) int32_t ZemPlugin_BuildMenu(ZemPluginHandle*, const char* place, ZemWindowToken token,
                                                  const uint32_t*, int32_t, const char*, char* out, int32_t outLen) {
  DialogHookState& s = State();
  if (!place || std::strcmp(place, "fileCtx") != 0 || token == 0 || token != s.companion || !s.companionShown ||
      !ProbePluginEnabled())
    return 0;
  PickPluginLanguage();
  return WriteFillMenu(s.language, out, outLen);
}

__declspec(dllexport) void ZemPlugin_OnCommand(ZemPluginHandle*, const char* command, ZemWindowToken,
                                               const uint32_t*, int32_t, int32_t) {
  if (command && std::strcmp(command, "fill-dialog") == 0 && ProbePluginEnabled()) FillDialogFromSelection(false);
  PublishHookState();
}

__declspec(dllexport) void ZemPlugin_OnConfigChanged(ZemPluginHandle*, const char*) {
  LoadDialogHookConfig();
  PickPluginLanguage();
  PublishHookState();
}

__declspec(dllexport) void ZemPlugin_OnDisabled(ZemPluginHandle*) {
  DialogHookState& s = State();
  bool wasShown = s.companionShown;
  s.enabledCache = false;
  s.probeTick = 0;
  WithKeys([](KeyGate& k) {
    k.Drop();
    k.ClearSwallowed();
  });
  s.haveDialog = false;
  s.hiddenByUs = false;
  ResetCompanionSession();
  // Tracking ends with its hooks; the check removes the mouse hook at once.
  ReleaseTrackedDialog();
  CheckKeyboardHook();
  if (s.control) {
    KillTimer(s.control, kTimerFlush);
    SetTimer(s.control, kTimerReenable, 500, nullptr);
  }
  if (wasShown) WindowCmd("dismiss");
  PublishHookState();
}

__declspec(dllexport) int32_t ZemPlugin_OnOpenRequest(ZemPluginHandle*, ZemWindowToken token, const char* request) {
  const int32_t r = HandleOpenRequest(token, request);
  PublishHookState();
  return r;
}

__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle*) {
  DialogHookState& s = State();
  StopDialogWatch();
  StopKeyboardHook();
  ResetCompanionSession();
  if (s.control) DestroyWindow(s.control);
  HINSTANCE instance = s.instance;
  s = DialogHookState();
  s.instance = instance;
}

#ifdef ZEM_DIALOGHOOK_TEST_SEAMS
// Test builds: the system's silent removal of the keyboard hook, the
// reinstalls the check made, whether mouse input is timed, and the error
// modes the probes ran with.
__declspec(dllexport) void ZemDialoghookTest_DropHook(void) { UnhookWindowsHookEx(CurrentKeyboardHook()); }
__declspec(dllexport) int32_t ZemDialoghookTest_Reinstalls(void) { return KeyboardHookReinstalls(); }
__declspec(dllexport) int32_t ZemDialoghookTest_MouseTimed(void) { return MouseHookInstalled() ? 1 : 0; }
__declspec(dllexport) int32_t ZemDialoghookTest_ProbeModes(uint32_t* out, int32_t count) {
  const int32_t n = static_cast<int32_t>(g_probeModes.size());
  for (int32_t i = 0; i < n && i < count; ++i) out[i] = g_probeModes[static_cast<size_t>(i)];
  return n;
}
#endif

}  // extern "C"
