// dialoghook's exports, its control window with the timers and private
// messages, the low-level keyboard hook, the enabled probe and the settings.
#include <cstring>
#include <vector>

#include "plugins/dialoghook/plugin/plugin.h"

namespace dialoghook {
namespace {

DialogHookState g_state;
const wchar_t kControlClass[] = L"TolvarDialoghookCtl";

template <typename Fn>
Fn Lookup(const char* name) {
  DialogHookState& s = State();
  return reinterpret_cast<Fn>(s.api->GetExtensionApi(s.handle, name));
}

bool TranslateKey(const KBDLLHOOKSTRUCT& k, DWORD thread, wchar_t* out) {
  if (KeyNeverTypes(k.vkCode)) return false;
  BYTE keys[256] = {0};
  if (!GetKeyboardState(keys)) return false;
  // Modifier and lock state as the keyboard has it now (the hook runs before
  // this thread's own key state changes).
  for (int vk : {VK_SHIFT, VK_LSHIFT, VK_RSHIFT, VK_CAPITAL}) {
    SHORT st = GetAsyncKeyState(vk);
    keys[vk] = static_cast<BYTE>((st & 0x8000) ? 0x80 : 0);
  }
  keys[VK_CAPITAL] |= static_cast<BYTE>(GetKeyState(VK_CAPITAL) & 1);
  wchar_t buf[8] = {0};
  // Flag 4: the keyboard state stays, so a pending dead key is not consumed.
  int n = ToUnicodeEx(k.vkCode, k.scanCode, keys, buf, 8, 4, GetKeyboardLayout(thread));
  if (n != 1 || buf[0] < 0x20 || buf[0] == 0x7F) return false;
  *out = buf[0];
  return true;
}

bool ModifierHeld() {
  for (int vk : {VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN}) {
    if (GetAsyncKeyState(vk) & 0x8000) return true;
  }
  return false;
}

// The dialog thread's focus now, not the one recorded at recognition: the
// user may have clicked into the name box since.
bool FocusIsTextInput(HWND dialog) {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
  HWND focus = GetGUIThreadInfo(thread, &gui) ? gui.hwndFocus : State().dialog.focus;
  return focus && IsTextInputClass(ClassOf(focus));
}

LRESULT CALLBACK DialogKeyboardHookProc(int code, WPARAM wp, LPARAM lp) {
  DialogHookState& s = State();
  if (code != HC_ACTION) return CallNextHookEx(nullptr, code, wp, lp);
  const auto& k = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
  KeyEvent key{k.vkCode, wp == WM_KEYDOWN || wp == WM_SYSKEYDOWN};
  if (!key.down && wp != WM_KEYUP && wp != WM_SYSKEYUP) return CallNextHookEx(nullptr, code, wp, lp);
  KeyScene scene;
  scene.foreground = reinterpret_cast<uintptr_t>(GetForegroundWindow());
  scene.tracked = reinterpret_cast<uintptr_t>(TrackedDialog());
  // The costly reads only for keys that can concern a tracked dialog.
  bool concerned = scene.foreground != 0 && (scene.foreground == scene.tracked ||
                                             (s.keys.collecting() && scene.foreground == s.keys.typedInto()));
  if (key.down && !concerned && !s.keys.collecting()) return CallNextHookEx(nullptr, code, wp, lp);
  scene.enabled = (key.down || s.keys.collecting()) ? ProbePluginEnabled() : true;
  scene.fillActive = s.fill.active;
  scene.typeToSearch = s.config.typeToSearch;
  scene.haveControl = s.control != nullptr;
  scene.now = DialogHookTick();
  if (key.down && concerned) {
    HWND fg = reinterpret_cast<HWND>(scene.foreground);
    scene.modifierHeld = ModifierHeld();
    if (!s.keys.collecting()) scene.focusIsTextInput = FocusIsTextInput(fg);
    wchar_t c = 0;
    if (!scene.modifierHeld || s.keys.collecting()) {
      if (TranslateKey(k, GetWindowThreadProcessId(fg, nullptr), &c)) scene.typed = c;
    }
  }
  bool swallow = s.keys.OnKey(key, scene, [&](uintptr_t dialog, wchar_t c) {
    return s.control && PostMessageW(s.control, kMsgTypedKey, dialog, c) != 0;
  });
  return swallow ? 1 : CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK DialogControlWndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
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
        default:
          return 0;
      }
    case kMsgTypedKey:
      if (ProbePluginEnabled()) {
        DialogRecord r;
        if (GetDialogInfo(reinterpret_cast<HWND>(wp), &r)) ShowDialogCompanion(r, static_cast<wchar_t>(lp & 0xFFFF));
      }
      return 0;
    case kMsgDialogEvent:
      if (ProbePluginEnabled()) OnDialogEvent();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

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
  s.keyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, DialogKeyboardHookProc, s.instance, 0);
  if (!s.keyboardHook) {
    DestroyWindow(s.control);
    s.control = nullptr;
    return false;
  }
  StartForegroundWatch(s.control, ProbePluginEnabled);
  // Where the system delivers no WinEvents of other processes' windows, the
  // watcher reads the same facts every 50 ms.
  wchar_t poll[8] = {0};
  if (GetEnvironmentVariableW(L"ZEM_DIALOGHOOK_POLL", poll, 8) > 0 && poll[0] == L'1')
    SetTimer(s.control, kTimerPoll, 50, nullptr);
  s.enabledCache = true;
  s.probeTick = DialogHookTick();
  return true;
}

}  // namespace

DialogHookState& State() { return g_state; }

bool ProbePluginEnabled() {
  DialogHookState& s = State();
  if (!s.handle || !s.api) return false;
  uint32_t now = DialogHookTick();
  if (s.probeTick != 0 && now - s.probeTick <= 1000) return s.enabledCache;
  if (!s.api->ThemeJson) return false;
  std::vector<char> buf(4096, 0);
  s.enabledCache = s.api->ThemeJson(s.handle, buf.data(), 4096) >= 0;
  s.probeTick = now ? now : 1;
  return s.enabledCache;
}

void LoadDialogHookConfig() {
  DialogHookState& s = State();
  s.config = DialogHookConfig();
  auto get = Lookup<ZemExt_ConfigGet_Fn>("config.get");
  if (!get) return;
  std::vector<char> buf(1024, 0);
  int n = get(s.handle, buf.data(), 1024);
  if (n > 0) s.config = ParseDialogHookConfig(buf.data(), n < 1024 ? n : 1024);
}

void PickPluginLanguage() {
  DialogHookState& s = State();
  int lang = LanguageFromLangId(GetUserDefaultUILanguage());
  if (s.api && s.handle) {
    if (auto get = Lookup<ZemExt_SettingsGet_Fn>("settings.get")) {
      std::vector<char> buf(4096, 0);
      int n = get(s.handle, s.companion, buf.data(), 4096);
      if (n > 0) lang = LanguageFromSettings(lang, buf.data(), n < 4096 ? n : 4096);
    }
  }
  s.language = lang;
}

void ShowPluginMessage(int index) {
  DialogHookState& s = State();
  if (!s.handle || !s.api || !s.api->ShowToast) return;
  PickPluginLanguage();
  std::string text = WideToUtf8(MessageText(s.language, index));
  s.api->ShowToast(s.handle, s.companion, text.c_str(), static_cast<uint32_t>(MessageKind(index)));
}

void WindowCmd(const char* verb) {
  DialogHookState& s = State();
  if (s.windowCmd && s.handle && s.companion) s.windowCmd(s.handle, s.companion, verb);
}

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
}

__declspec(dllexport) void ZemPlugin_OnConfigChanged(ZemPluginHandle*, const char*) {
  LoadDialogHookConfig();
  PickPluginLanguage();
}

__declspec(dllexport) void ZemPlugin_OnDisabled(ZemPluginHandle*) {
  DialogHookState& s = State();
  bool wasShown = s.companionShown;
  s.enabledCache = false;
  s.probeTick = 0;
  s.keys.StopCollecting();
  s.keys.pending().clear();
  s.keys.ClearSwallowed();
  s.haveDialog = false;
  s.hiddenByUs = false;
  ResetCompanionSession();
  if (s.control) KillTimer(s.control, kTimerFlush);
  if (wasShown) WindowCmd("dismiss");
}

__declspec(dllexport) int32_t ZemPlugin_OnOpenRequest(ZemPluginHandle*, ZemWindowToken token, const char* request) {
  return HandleOpenRequest(token, request);
}

__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle*) {
  DialogHookState& s = State();
  StopDialogWatch();
  if (s.keyboardHook) UnhookWindowsHookEx(s.keyboardHook);
  s.keyboardHook = nullptr;
  ResetCompanionSession();
  if (s.control) DestroyWindow(s.control);
  HINSTANCE instance = s.instance;
  s = DialogHookState();
  s.instance = instance;
}

}  // extern "C"
