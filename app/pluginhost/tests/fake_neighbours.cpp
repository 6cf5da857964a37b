// Recording stand-ins for the host's neighbours.
#include "app/pluginhost/neighbours.h"
#include "app/pluginhost/tests/plugin_fixture.h"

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
void ZemStartSearch(bool) { ++g_searches; }
void ZemSidebarResetAll() { ++g_sidebarResets; }
