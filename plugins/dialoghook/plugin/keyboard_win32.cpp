// The low-level keyboard hook: printable keys typed into a tracked dialog,
// away from its text boxes, are taken for the companion's search box. The
// hook lives on a thread of its own that does nothing else, and hands what
// it takes to the UI thread by posting.
#include <atomic>

#include "plugins/dialoghook/plugin/plugin.h"

namespace dialoghook {
namespace {

constexpr UINT kMsgReinstall = WM_APP + 0x60;
// wParam 1 installs the mouse hook, 0 removes it.
constexpr UINT kMsgMouseHook = WM_APP + 0x61;

// The UI thread's state as the hook reads it.
struct HookShare {
  std::atomic<bool> enabled{false}, fillActive{false}, typeToSearch{true};
  std::atomic<HWND> control{nullptr};
  // Ticks of the hooks' last calls, and of the mouse hook's install (0: none;
  // the mouse hook's are stored odd).
  std::atomic<uint32_t> lastCallback{0}, lastMouse{0}, mouseSince{0};
  std::atomic<HHOOK> hook{nullptr};
  std::atomic<int> reinstalls{0};
  HANDLE thread = nullptr;
  DWORD threadId = 0;
  uint32_t lastReinstall = 0;  // UI thread
  bool mouseWanted = false;    // UI thread
};
HookShare g_share;
std::mutex g_keysLock;
KeyGate g_keys;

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
  HWND focus = GetGUIThreadInfo(thread, &gui) ? gui.hwndFocus : nullptr;
  return focus && IsTextInputClass(ClassOf(focus));
}

HHOOK InstallHook() {
  HHOOK h = SetWindowsHookExW(WH_KEYBOARD_LL, DialogKeyboardHookProc, State().instance, 0);
  g_share.hook.store(h);
  return h;
}

// Only timed: the mouse input the removed-hook check must not count as keys.
LRESULT CALLBACK DialogMouseTimeProc(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) g_share.lastMouse.store(DialogHookTick() | 1u);
  return CallNextHookEx(nullptr, code, wp, lp);
}

void SetMouseHook(HHOOK* mouse, bool on) {
  if (*mouse) UnhookWindowsHookEx(*mouse);
  g_share.lastMouse.store(0);  // an earlier hook's time is not this one's
  *mouse = on ? SetWindowsHookExW(WH_MOUSE_LL, DialogMouseTimeProc, State().instance, 0) : nullptr;
  g_share.mouseSince.store(*mouse ? DialogHookTick() | 1u : 0u);
}

struct HookStart {
  HANDLE ready = nullptr;
  bool installed = false;
};

DWORD WINAPI KeyboardHookThread(void* param) {
  auto* start = static_cast<HookStart*>(param);
  MSG m;
  PeekMessageW(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue, before anyone posts
  HHOOK hook = InstallHook();
  start->installed = hook != nullptr;
  SetEvent(start->ready);  // `start` is gone after this
  if (!hook) return 1;
  HHOOK mouse = nullptr;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (m.message == kMsgReinstall) {
      UnhookWindowsHookEx(hook);
      hook = InstallHook();
      g_share.lastCallback.store(DialogHookTick());
      // Removed together when the thread was slow: the mouse hook too.
      if (mouse) SetMouseHook(&mouse, true);
    } else if (m.message == kMsgMouseHook) {
      SetMouseHook(&mouse, m.wParam != 0);
    }
  }
  if (mouse) UnhookWindowsHookEx(mouse);
  if (hook) UnhookWindowsHookEx(hook);
  g_share.hook.store(nullptr);
  g_share.mouseSince.store(0);
  return 0;
}

}  // namespace

LRESULT CALLBACK DialogKeyboardHookProc(int code, WPARAM wp, LPARAM lp) {
  if (code != HC_ACTION) return CallNextHookEx(nullptr, code, wp, lp);
  g_share.lastCallback.store(DialogHookTick());
  const auto& k = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
  KeyEvent key{k.vkCode, wp == WM_KEYDOWN || wp == WM_SYSKEYDOWN};
  if (!key.down && wp != WM_KEYUP && wp != WM_SYSKEYUP) return CallNextHookEx(nullptr, code, wp, lp);
  std::unique_lock<std::mutex> lock(g_keysLock);
  KeyGate& keys = g_keys;
  // Keys typed anywhere while nothing is tracked or collected leave at once.
  if (!keys.collecting() && (key.down ? TrackedDialog() == nullptr : !keys.swallowed(key.vk)))
    return lock.unlock(), CallNextHookEx(nullptr, code, wp, lp);
  KeyScene scene;
  scene.foreground = reinterpret_cast<uintptr_t>(GetForegroundWindow());
  scene.tracked = reinterpret_cast<uintptr_t>(TrackedDialog());
  // The costly reads only for keys that can concern a tracked dialog.
  bool concerned = scene.foreground != 0 && (scene.foreground == scene.tracked ||
                                             (keys.collecting() && scene.foreground == keys.typedInto()));
  if (key.down && !concerned && !keys.collecting()) return lock.unlock(), CallNextHookEx(nullptr, code, wp, lp);
  HWND control = g_share.control.load();
  scene.enabled = g_share.enabled.load();
  scene.fillActive = g_share.fillActive.load();
  scene.typeToSearch = g_share.typeToSearch.load();
  scene.haveControl = control != nullptr;
  // The key's own time: the collecting window counts from when it was typed.
  scene.now = k.time ? k.time : DialogHookTick();
  if (key.down && concerned) {
    HWND fg = reinterpret_cast<HWND>(scene.foreground);
    scene.modifierHeld = ModifierHeld();
    if (!keys.collecting()) scene.focusIsTextInput = FocusIsTextInput(fg);
    wchar_t c = 0;
    if (!scene.modifierHeld || keys.collecting()) {
      if (TranslateKey(k, GetWindowThreadProcessId(fg, nullptr), &c)) scene.typed = c;
    }
  }
  bool swallow = keys.OnKey(key, scene, [&](uintptr_t dialog, wchar_t c) {
    return control && PostMessageW(control, kMsgTypedKey, dialog, c) != 0;
  });
  lock.unlock();
  return swallow ? 1 : CallNextHookEx(nullptr, code, wp, lp);
}

std::mutex& KeysLock() { return g_keysLock; }
KeyGate& KeysUnlocked() { return g_keys; }

void PublishHookState() {
  const DialogHookState& s = State();
  g_share.enabled.store(s.enabledCache && s.handle != nullptr);
  g_share.fillActive.store(s.fill.active);
  g_share.typeToSearch.store(s.config.typeToSearch);
  g_share.control.store(s.control);
}

bool StartKeyboardHook() {
  if (g_share.thread) return true;
  PublishHookState();
  HookStart start;
  start.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!start.ready) return false;
  g_share.lastCallback.store(DialogHookTick());
  g_share.thread = CreateThread(nullptr, 0, KeyboardHookThread, &start, 0, &g_share.threadId);
  if (g_share.thread) WaitForSingleObject(start.ready, INFINITE);
  CloseHandle(start.ready);
  if (!g_share.thread) return false;
  if (!start.installed) {
    WaitForSingleObject(g_share.thread, INFINITE);
    CloseHandle(g_share.thread);
    g_share.thread = nullptr;
    return false;
  }
  return true;
}

void StopKeyboardHook() {
  if (g_share.thread) {
    PostThreadMessageW(g_share.threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(g_share.thread, INFINITE);
    CloseHandle(g_share.thread);
  }
  g_share.thread = nullptr;
  g_share.threadId = 0;
  g_share.mouseWanted = false;
  g_share.control.store(nullptr);
  g_share.enabled.store(false);
  std::lock_guard<std::mutex> lock(g_keysLock);
  g_keys = KeyGate();
}

void CheckKeyboardHook() {
  if (!g_share.thread) return;
  // Mouse input is timed only while a dialog is tracked, the only time the
  // check runs: GetLastInputInfo counts every kind of input, and mouse use
  // alone must not read as keys the hook did not see.
  const bool tracked = TrackedDialog() != nullptr;
  if (tracked != g_share.mouseWanted) {
    g_share.mouseWanted = tracked;
    PostThreadMessageW(g_share.threadId, kMsgMouseHook, tracked ? 1 : 0, 0);
    return;
  }
  HookTimes t;
  t.mouseSince = g_share.mouseSince.load();
  if (!tracked || t.mouseSince == 0) return;
  LASTINPUTINFO input{};
  input.cbSize = sizeof input;
  if (!GetLastInputInfo(&input)) return;
  t.now = DialogHookTick();
  t.lastInput = input.dwTime;
  t.lastKey = g_share.lastCallback.load();
  t.lastMouse = g_share.lastMouse.load();
  t.lastReinstall = g_share.lastReinstall;
  if (!KeyboardHookLooksRemoved(t)) return;
  g_share.lastReinstall = t.now;
  g_share.reinstalls.fetch_add(1);
  PostThreadMessageW(g_share.threadId, kMsgReinstall, 0, 0);
}

HHOOK CurrentKeyboardHook() { return g_share.hook.load(); }
bool MouseHookInstalled() { return g_share.mouseSince.load() != 0; }
int KeyboardHookReinstalls() { return g_share.reinstalls.load(); }

}  // namespace dialoghook
