// Recording stand-ins for the host's neighbours.
#include "app/pluginhost/neighbours.h"
#include "app/pluginhost/tests/plugin_fixture.h"
#include "app/shell/program_utils.h"

namespace {
std::vector<std::wstring> g_markers;
int g_rebuilds = 0;
FakeWindows g_windows;
const wchar_t* g_marker = L"";
}  // namespace

std::vector<std::wstring>& FakeMarkers() { return g_markers; }
int& FakeDimsRebuilds() { return g_rebuilds; }
FakeWindows& Windows() { return g_windows; }
ZemSearchWindow* FakeWindow(int n) { return reinterpret_cast<ZemSearchWindow*>(static_cast<uintptr_t>(0x1000 + n * 16)); }

void FakeWindows::Remove(int slot) {
  slots.erase(slots.begin() + slot);
  for (int i = slot; i < 128; ++i) ++generations[i];
}

void ZemSetActivityMarker(const wchar_t* marker) {
  g_marker = marker;
  g_markers.push_back(marker);
}
const wchar_t* ZemActivityMarker() { return g_marker; }
void ZemPluginDimsRebuild() { ++g_rebuilds; }

int ZemPluginWindowCount() { return static_cast<int>(g_windows.slots.size()); }
ZemSearchWindow* ZemPluginWindowAt(int slot) {
  return slot >= 0 && slot < ZemPluginWindowCount() ? g_windows.slots[slot] : nullptr;
}
ZemSearchWindow* ZemPluginWindowMain() { return g_windows.main; }
ZemSearchWindow* ZemPluginWindowCur() { return g_windows.cur; }
ZemSearchWindow* ZemPluginWindowFromHwnd(HWND hwnd) {
  auto it = g_windows.byHwnd.find(hwnd);
  return it == g_windows.byHwnd.end() ? nullptr : it->second;
}
uint64_t ZemPluginWindowGeneration(int slot) { return slot >= 0 && slot < 128 ? g_windows.generations[slot] : 0; }

// Protection stand-in: "enc:" and the text with every unit moved by one.
std::wstring ZemPluginConfigProtect(const std::wstring& plain) {
  std::wstring out = L"enc:";
  for (wchar_t c : plain) out += static_cast<wchar_t>(c + 1);
  return out;
}
std::wstring ZemPluginConfigUnprotect(const std::wstring& stored) {
  if (stored.rfind(L"enc:", 0) != 0) return stored;
  std::wstring out;
  for (wchar_t c : stored.substr(4)) out += static_cast<wchar_t>(c - 1);
  return out;
}

int g_searches = 0;
int g_sidebarResets = 0;
int& FakeSearches() { return g_searches; }
int& FakeSidebarResets() { return g_sidebarResets; }
void ZemStartSearch(bool) {
  ++g_searches;
  FakeWindowCalls().push_back("search");
}
void ZemSidebarResetAll() { ++g_sidebarResets; }

// ---- The window slots: every call recorded ----
namespace {
std::vector<std::string> g_windowCalls;
ZemPluginTheme g_theme;

std::string Name(ZemSearchWindow* w) {
  for (size_t i = 0; i < 8; ++i) {
    if (w == FakeWindow(static_cast<int>(i))) return "w" + std::to_string(i);
  }
  return w ? "w?" : "none";
}
}  // namespace

std::vector<std::string>& FakeWindowCalls() { return g_windowCalls; }
ZemPluginTheme& FakeTheme() { return g_theme; }

ZemSearchWindow* ZemPluginSwitchCur(ZemSearchWindow* window) {
  ZemSearchWindow* previous = g_windows.cur;
  g_windows.cur = window;
  g_windowCalls.push_back("cur " + Name(window));
  return previous;
}
void ZemPluginRestoreCur(ZemSearchWindow* saved) {
  bool alive = false;
  for (ZemSearchWindow* w : g_windows.slots) alive = alive || w == saved;
  g_windows.cur = alive ? saved : nullptr;
  g_windowCalls.push_back("cur " + Name(g_windows.cur));
}
HWND ZemPluginWindowHwnd(ZemSearchWindow* window) {
  for (const auto& [hwnd, w] : g_windows.byHwnd) {
    if (w == window) return hwnd;
  }
  return nullptr;
}
void ZemPluginRestoreWindow(HWND hwnd) {
  g_windowCalls.push_back("restore " + std::to_string(reinterpret_cast<uintptr_t>(hwnd)));
}
void ZemPluginForceForeground(HWND hwnd) {
  g_windowCalls.push_back("foreground " + std::to_string(reinterpret_cast<uintptr_t>(hwnd)));
}
void ZemPluginShowNotice(ZemSearchWindow* window, const std::wstring& text, int kind) {
  g_windowCalls.push_back("notice " + Name(window) + " " + std::to_string(kind) + " " + ZemWideToUtf8(text));
}
void ZemPluginWindowTheme(ZemSearchWindow* window, ZemPluginTheme* out) {
  g_windowCalls.push_back("theme " + Name(window));
  *out = g_theme;
}

int32_t g_modes[8] = {};
int32_t& FakeSearchMode(int window) { return g_modes[window]; }
int32_t ZemPluginWindowSearchMode(ZemSearchWindow* window) {
  for (int i = 0; i < 8; ++i) {
    if (window == FakeWindow(i)) return g_modes[i];
  }
  return 0;
}
void ZemPluginWindowSetSearchMode(ZemSearchWindow* window, int32_t mode) {
  for (int i = 0; i < 8; ++i) {
    if (window == FakeWindow(i)) g_modes[i] = mode;
  }
  g_windowCalls.push_back("mode " + Name(window) + " " + std::to_string(mode));
}
void ZemSetSearchText(const std::wstring& text) {
  g_windowCalls.push_back("text " + Name(g_windows.cur) + " " + ZemWideToUtf8(text));
}
void ZemSetSearchTextAndRun(const std::wstring& text) {
  g_windowCalls.push_back("run " + Name(g_windows.cur) + " " + ZemWideToUtf8(text));
}
bool ZemPluginFilePath(uint32_t fileId, std::wstring* path) {
  *path = fileId == 5 ? L"C:\\f\\a.txt" : L"";
  return fileId == 5 || fileId == 6;
}
void ZemOpenFile(const std::wstring& path) { g_windowCalls.push_back("open " + ZemWideToUtf8(path)); }
void ZemExploreFile(const std::wstring& path) { g_windowCalls.push_back("explore " + ZemWideToUtf8(path)); }
