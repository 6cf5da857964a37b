/*
 * Keeps one notification-area icon and the hot keys of the window profiles, all tied to window
 * handles. The icon's state sits in a single Tray: an update adds the icon or, once added, changes
 * it, and Forget or Remove leads back to adding. Hot keys belong to the main window, so without
 * its HWND the functions that handle them do nothing.
 */
#include "app/core/tray_hotkeys.h"

#include "app/base/win32.h"
#include <shellapi.h>


#include "app/config/config_model.h"
#include "app/core/bridge/bridge.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"

namespace {

struct Tray {
  NOTIFYICONDATAW data{};
  HICON icon = nullptr;
  bool added = false;
  UINT taskbarCreated = 0;
};

Tray& TheTray() {
  static Tray* t = new Tray;
  return *t;
}

void SetTip(NOTIFYICONDATAW& d) {
  std::wstring tip = ZemTr(L"应用.名称");
  // szTip holds 128 characters with its terminator.
  if (tip.size() > 127) tip.resize(127);
  wcsncpy(d.szTip, tip.c_str(), 127);
  d.szTip[127] = 0;
}

}  // namespace

// Zero until the first attempt to add the icon registers the message.
unsigned ZemTaskbarCreatedMessage() { return TheTray().taskbarCreated; }
bool ZemTrayIconAdded() { return TheTray().added; }

void ZemTrayIconUpdate(HWND hwnd) {
  Tray& t = TheTray();
  HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                             LR_DEFAULTCOLOR));
  if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
  if (t.added) {
    if (t.icon) DestroyIcon(t.icon);
    t.icon = icon;
    t.data.hIcon = icon;
    SetTip(t.data);
    Shell_NotifyIconW(NIM_MODIFY, &t.data);
    return;
  }
  // Reached on the first call and after a Forget, a Remove or a refused add, so each later update
  // tries again.
  t.data = NOTIFYICONDATAW{};
  t.data.cbSize = sizeof(NOTIFYICONDATAW);
  t.data.hWnd = hwnd;
  t.data.uID = 2;
  t.data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  t.data.uCallbackMessage = kZemWmTray;
  t.data.hIcon = icon;
  SetTip(t.data);
  if (!t.taskbarCreated) {
    t.taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    // Lets the shell's broadcast reach the window even when the program runs elevated.
    ChangeWindowMessageFilterEx(hwnd, t.taskbarCreated, MSGFLT_ALLOW, nullptr);
  }
  if (Shell_NotifyIconW(NIM_ADD, &t.data)) {
    t.added = true;
    t.icon = icon;
  } else {
    // No notification area (Xvfb without a shell): the program works without it.
    DestroyIcon(icon);
    t.icon = nullptr;
    t.data.hIcon = nullptr;
  }
  ZemDebugLog("tray %s", t.added ? "added" : "refused");
}

// Sends no NIM_DELETE, since the taskbar that held the icon is gone. The registered message number
// is kept.
void ZemTrayIconForget() {
  Tray& t = TheTray();
  if (t.icon) DestroyIcon(t.icon);
  t.icon = nullptr;
  t.added = false;
}

void ZemTrayIconRemove() {
  Tray& t = TheTray();
  if (t.added) {
    Shell_NotifyIconW(NIM_DELETE, &t.data);
    t.added = false;
  }
  if (t.icon) DestroyIcon(t.icon);
  t.icon = nullptr;
}

bool ZemRegisterHotKeys() {
  HWND main = ZemMainHwnd();
  if (!main) return false;
  bool first = true;
  for (int i = 0; i < ZemProfileCount(); ++i) {
    ZemSearchWindow* open = nullptr;
    for (int k = 0; k < ZemSearchWindow::Count() && !open; ++k) {
      ZemSearchWindow* w = ZemSearchWindow::At(k);
      if (w && w->hwnd && w->profileIndex == i) open = w;
    }
    const ZemWindowProfile* p = ZemProfileAt(i);
    // An open window's own keys win over those saved in its profile.
    const int modifiers = open ? open->hotKeyModifiers : p ? p->hotKeyModifiers : 0;
    const int key = open ? open->hotKeyVirtualKey : p ? p->hotKeyVirtualKey : 0;
    // Registering an id again would keep the old combination beside the new one.
    UnregisterHotKey(main, i + 1);
    // Key 0 means no hot key: it counts as success, but hotKeyRegistered stays false.
    const bool ok = key == 0 || RegisterHotKey(main, i + 1, static_cast<UINT>(modifiers), static_cast<UINT>(key));
    if (open) open->hotKeyRegistered = ok && key != 0;
    if (i == 0) first = ok;
  }
  // Only the result of profile 0 is reported; a refusal for a later one shows in its open window's
  // hotKeyRegistered.
  return first;
}

bool ZemSetHotKey(ZemSearchWindow* w, int modifiers, int key) {
  HWND main = ZemMainHwnd();
  if (!w || !main) return false;
  int id = w->profileIndex + 1;
  UnregisterHotKey(main, id);
  if (key != 0) {
    if (!RegisterHotKey(main, id, static_cast<UINT>(modifiers), static_cast<UINT>(key))) {
      // The record still holds the old pair, as it is changed only after success, so a refused
      // combination brings the previous one back and nothing is saved.
      w->hotKeyRegistered = w->hotKeyVirtualKey != 0 &&
                            RegisterHotKey(main, id, static_cast<UINT>(w->hotKeyModifiers),
                                           static_cast<UINT>(w->hotKeyVirtualKey));
      return false;
    }
    w->hotKeyModifiers = modifiers;
    w->hotKeyVirtualKey = key;
    w->hotKeyRegistered = true;
  } else {
    w->hotKeyModifiers = 0;
    w->hotKeyVirtualKey = 0;
    w->hotKeyRegistered = false;
  }
  ZemSaveConfig();
  return true;
}

void ZemUnregisterHotKeys() {
  HWND main = ZemMainHwnd();
  if (!main) return;
  // Ids that were not registered simply fail here.
  for (int id = 1; id <= 64; ++id) UnregisterHotKey(main, id);
}
