/*
 * Plays the application side of the manager from one global MkFakeOwner record: tests write
 * answers into it beforehand, and the manager's calls read them and leave counts and logs behind.
 * Search windows are keys in its windows map, so a pointer counts as alive only while it has an
 * entry there whose alive flag is set. The record outlives a test, which is why ManagerTest::SetUp
 * assigns a fresh one before filling in the main window.
 */
#include "app/pluginhost/manager/tests/fake_owner.h"

#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {
MkFakeOwner g_owner;
}  // namespace

MkFakeOwner& MkOwner() { return g_owner; }
// Window n sits 16 bytes after window n - 1, so MkWindow(2) is 0x5020. The pointers serve as map
// keys here and must not be dereferenced.
ZemSearchWindow* MkWindow(int n) { return reinterpret_cast<ZemSearchWindow*>(static_cast<uintptr_t>(0x5000 + n * 16)); }

ZemSearchWindow* ZemMkCurrentWindow() { return g_owner.current; }
ZemSearchWindow* ZemMkMainWindow() { return g_owner.main; }
bool ZemMkWindowAlive(ZemSearchWindow* window) {
  auto it = g_owner.windows.find(window);
  return it != g_owner.windows.end() && it->second.alive;
}
// An unknown window gives default facts. Zoom is kept in tenths, so 15 becomes 1.5.
ZemMkOwnerFacts ZemMkWindowFacts(ZemSearchWindow* window) {
  ZemMkOwnerFacts f;
  auto it = g_owner.windows.find(window);
  if (it == g_owner.windows.end()) return f;
  f.hwnd = it->second.hwnd;
  f.dpiScale = it->second.dpiScale;
  f.zoom = it->second.zoomTenths / 10.0f;
  return f;
}
void ZemMkApplySkin(ZemSearchWindow*) { ++g_owner.skinsApplied; }
ZemSearchWindow* ZemMkSwitchCur(ZemSearchWindow* window) {
  ZemSearchWindow* previous = g_owner.current;
  g_owner.current = window;
  return previous;
}
// A saved window that died in the meantime leaves no current window instead of a stale pointer.
void ZemMkRestoreCur(ZemSearchWindow* saved) { g_owner.current = ZemMkWindowAlive(saved) ? saved : nullptr; }

HWND ZemMkCreateToolWindow(const wchar_t* windowClass, const wchar_t* title, int maxWidth, int maxHeight) {
  if (g_owner.failCreate) return nullptr;
  const int w = g_owner.width ? g_owner.width : maxWidth, h = g_owner.height ? g_owner.height : maxHeight;
  // A bare WS_POPUP has no frame, so the size passed here is also the client size the tests reckon
  // with.
  return CreateWindowExW(WS_EX_NOACTIVATE, windowClass, title, WS_POPUP, 0, 0, w, h, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

void ZemMkShowWindow(HWND hwnd, int how) {
  g_owner.shows.push_back(how);
  if (g_owner.reallyShow) ShowWindow(hwnd, how);
}

void ZemMkOwnerNotice(ZemSearchWindow*, const std::wstring& text, int kind) {
  g_owner.ownerNotices.push_back(std::to_string(kind) + " " + ZemWideToUtf8(text));
}

int ZemMkAsk(HWND, const std::wstring& title, const std::wstring& message, const std::string& buttonsJson) {
  g_owner.asks.push_back(ZemWideToUtf8(title) + "|" + ZemWideToUtf8(message) + "|" + buttonsJson);
  return g_owner.askAnswer;
}

bool ZemMkPickFolder(HWND, std::wstring* path) {
  ++g_owner.picks;
  // On a cancelled pick the caller's path stays as it was.
  if (g_owner.pickOk) *path = g_owner.pickPath;
  return g_owner.pickOk;
}

void ZemMkShellOpen(HWND, const std::wstring& url) { g_owner.opened.push_back(url); }

void ZemMkShowMenu(HWND, ZemPoint screen, const std::vector<ZemMenuItem>& items, float minWidth) {
  // The menu is logged before the callback runs, so the callback already finds it in the record.
  g_owner.menus.push_back({screen, minWidth, items});
  if (g_owner.onMenu) g_owner.onMenu(g_owner.menus.back());
}

int ZemMkSystemDpi(HWND) { return g_owner.systemDpi; }
