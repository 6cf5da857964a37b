// The low-level keyboard hook: printable keys typed into a tracked dialog,
// away from its text boxes, are taken for the companion's search box.
#include "plugins/dialoghook/plugin/plugin.h"

namespace dialoghook {
namespace {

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

}  // namespace

LRESULT CALLBACK DialogKeyboardHookProc(int code, WPARAM wp, LPARAM lp) {
  DialogHookState& s = State();
  if (code != HC_ACTION) return CallNextHookEx(nullptr, code, wp, lp);
  const auto& k = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
  KeyEvent key{k.vkCode, wp == WM_KEYDOWN || wp == WM_SYSKEYDOWN};
  if (!key.down && wp != WM_KEYUP && wp != WM_SYSKEYUP) return CallNextHookEx(nullptr, code, wp, lp);
  // Keys typed anywhere while nothing is tracked or collected leave at once.
  if (!s.keys.collecting() && (key.down ? TrackedDialog() == nullptr : !s.keys.swallowed(key.vk)))
    return CallNextHookEx(nullptr, code, wp, lp);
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

}  // namespace dialoghook
