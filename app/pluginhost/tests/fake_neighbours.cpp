// Recording stand-ins for the host's neighbours.
#include <cstring>

#include "app/base/win32.h"

#include "app/pluginhost/contrib.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/tests/plugin_fixture.h"
#include "app/base/program_utils.h"

namespace {
// Stands in for the parts of the program the plug-in host calls: the window list, the search box,
// notices, previews and panels. Windows are made-up addresses kept in g_windows, and calls are
// written as text lines to one log, so a test can compare a whole sequence, order included. Code
// under test is expected to switch the current window, act, and restore it, which shows as "cur"
// lines around the action. Counters, modes, the theme and panel blocks are globals that tests
// reach through the Fake accessors.
std::vector<std::wstring> g_markers;
int g_rebuilds = 0;
FakeWindows g_windows;
const wchar_t* g_marker = L"";
}  // namespace

std::vector<std::wstring>& FakeMarkers() { return g_markers; }
int& FakeDimsRebuilds() { return g_rebuilds; }
FakeWindows& Windows() { return g_windows; }
// The addresses serve for comparison and must not be dereferenced: FakeWindow(2) is 0x1020, with
// no object behind it.
ZemSearchWindow* FakeWindow(int n) { return reinterpret_cast<ZemSearchWindow*>(static_cast<uintptr_t>(0x1000 + n * 16)); }

void FakeWindows::Remove(int slot) {
  slots.erase(slots.begin() + slot);
  // Erasing moves the later windows down one slot, so the generation changes for this slot and
  // those after it. After Remove(1) a token for slot 1 or 2 no longer matches, while slot 0 keeps
  // its token.
  for (int i = slot; i < 128; ++i) ++generations[i];
}

void ZemSetActivityMarker(const wchar_t* marker) {
  // Keeps the pointer itself, so the text must outlive the marker as a literal does; the list
  // below holds copies.
  g_marker = marker;
  g_markers.push_back(marker);
}
const wchar_t* ZemActivityMarker() { return g_marker; }
void ZemPluginDimsRebuild() { ++g_rebuilds; }
void ZemPluginDebugDropMaybe(HWND) {}

int ZemPluginWindowCount() { return static_cast<int>(g_windows.slots.size()); }
ZemSearchWindow* ZemPluginWindowAt(int slot) {
  // A slot out of range, negative ones included, reads as no window.
  return slot >= 0 && slot < ZemPluginWindowCount() ? g_windows.slots[slot] : nullptr;
}
ZemSearchWindow* ZemPluginWindowMain() { return g_windows.main; }
ZemSearchWindow* ZemPluginWindowCur() { return g_windows.cur; }
ZemSearchWindow* ZemPluginWindowFromHwnd(HWND hwnd) {
  auto it = g_windows.byHwnd.find(hwnd);
  return it == g_windows.byHwnd.end() ? nullptr : it->second;
}
// The bound matches the 128 generations that Remove() steps; a slot outside it reads as generation
// 0.
uint64_t ZemPluginWindowGeneration(int slot) { return slot >= 0 && slot < 128 ? g_windows.generations[slot] : 0; }

// Protection stand-in: "enc:" and the text with every unit moved by one.
std::wstring ZemPluginConfigProtect(const std::wstring& plain) {
  // A change that is easy to see and to undo, so a test can tell stored text from plain text: "ab"
  // becomes "enc:bc".
  std::wstring out = L"enc:";
  for (wchar_t c : plain) out += static_cast<wchar_t>(c + 1);
  return out;
}
std::wstring ZemPluginConfigUnprotect(const std::wstring& stored) {
  // Text without the mark comes back unchanged, so a value stored in plain form still reads.
  // "enc:bc" loses its four-character mark and gives "ab".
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

// Hands back the window that was current, which the caller keeps for ZemPluginRestoreCur(). The
// new one is taken as given, even if it is in no slot.
ZemSearchWindow* ZemPluginSwitchCur(ZemSearchWindow* window) {
  ZemSearchWindow* previous = g_windows.cur;
  g_windows.cur = window;
  g_windowCalls.push_back("cur " + Name(window));
  return previous;
}
void ZemPluginRestoreCur(ZemSearchWindow* saved) {
  bool alive = false;
  // The saved window may have closed in the meantime, so it has to be found among the slots;
  // otherwise no window is current and the log reads "cur none".
  for (ZemSearchWindow* w : g_windows.slots) alive = alive || w == saved;
  g_windows.cur = alive ? saved : nullptr;
  g_windowCalls.push_back("cur " + Name(g_windows.cur));
}
// Searches the handle map backwards, so a window whose handle was taken out gives null.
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
// Knows the first eight fake windows; another pointer reads as mode 0.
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
// This and the next three differ in the first word of their log line (text, run, insert, fill),
// which tells a test which way the box was written.
void ZemSetSearchText(const std::wstring& text) {
  g_windowCalls.push_back("text " + Name(g_windows.cur) + " " + ZemWideToUtf8(text));
}
void ZemSetSearchTextAndRun(const std::wstring& text) {
  g_windowCalls.push_back("run " + Name(g_windows.cur) + " " + ZemWideToUtf8(text));
}
void ZemSearchBoxInsertAndRun(const std::wstring& text) {
  g_windowCalls.push_back("insert " + Name(g_windows.cur) + " " + ZemWideToUtf8(text));
}
void ZemSearchBoxInsert(const std::wstring& text) {
  g_windowCalls.push_back("fill " + Name(g_windows.cur) + " " + ZemWideToUtf8(text));
}
std::map<uint32_t, std::wstring>& FakeFilePaths() {
  static std::map<uint32_t, std::wstring> paths;
  return paths;
}
bool ZemPluginFilePath(uint32_t fileId, std::wstring* path) {
  // Paths set by a test win over the built-in answers below.
  auto it = FakeFilePaths().find(fileId);
  if (it != FakeFilePaths().end()) {
    *path = it->second;
    return true;
  }
  *path = fileId == 5 ? L"C:\\f\\a.txt" : L"";
  // Id 5 has a path, id 6 is known but has an empty one, and other ids are unknown. That lets a
  // test tell an empty path from a failed lookup.
  return fileId == 5 || fileId == 6;
}
void ZemOpenFile(const std::wstring& path) { g_windowCalls.push_back("open " + ZemWideToUtf8(path)); }
void ZemExploreFile(const std::wstring& path) { g_windowCalls.push_back("explore " + ZemWideToUtf8(path)); }

// Preview answers: request 3 is live.
bool ZemPreviewAnswerBitmap(int32_t request, int32_t width, int32_t height, const void*, int32_t stride) {
  // Logs the sizes alone and leaves the pixels unread.
  g_windowCalls.push_back("bitmap " + std::to_string(request) + " " + std::to_string(width) + "x" +
                          std::to_string(height) + " " + std::to_string(stride));
  return request == 3;
}
bool ZemPreviewAnswerText(int32_t request, const char* utf8) {
  // The length stands for the text, which keeps the log short for texts of several megabytes.
  g_windowCalls.push_back("text " + std::to_string(request) + " " + std::to_string(strlen(utf8)));
  return request == 3;
}

// ---- Panels: one block per fake window ----
namespace {
ZemPanelState g_panels[8];
bool g_noPanel[8] = {};
FakePanelGeometry g_geometry;
CRITICAL_SECTION* PanelSection() {
  // Made once on first use and not freed, so the section is still there for a thread that locks
  // late in the run. A thread that already holds it may enter again.
  static CRITICAL_SECTION* cs = [] {
    auto* c = new CRITICAL_SECTION;
    InitializeCriticalSection(c);
    return c;
  }();
  return cs;
}
int Index(ZemSearchWindow* w) {
  for (int i = 0; i < 8; ++i) {
    if (w == FakeWindow(i)) return i;
  }
  return -1;
}
}  // namespace

ZemPanelState& FakePanel(int window) { return g_panels[window]; }
bool& FakeNoPanel(int window) { return g_noPanel[window]; }
FakePanelGeometry& FakeGeometry() { return g_geometry; }

ZemPanelState* ZemPanelStateOf(ZemSearchWindow* window) {
  int i = Index(window);
  // A window outside the eight, or one flagged through FakeNoPanel(), has no panel block.
  return i < 0 || g_noPanel[i] ? nullptr : &g_panels[i];
}
void ZemPanelLock() { EnterCriticalSection(PanelSection()); }
void ZemPanelUnlock() { LeaveCriticalSection(PanelSection()); }
// The window must have a panel block, as its fields are read without a check.
void ZemPanelClose(ZemSearchWindow* window, bool giveBack) {
  g_windowCalls.push_back("close " + Name(window) + (giveBack ? " back" : ""));
  ZemPanelState* p = ZemPanelStateOf(window);
  uint64_t token = 0;
  for (int i = 0; i < ZemPluginWindowCount(); ++i) {
    // The token packs the slot in the low 32 bits and the generation above: slot 1 at generation 3
    // gives 0x300000001.
    if (ZemPluginWindowAt(i) == window) token = static_cast<uint64_t>(i) | (ZemPluginWindowGeneration(i) << 32);
  }
  // Sent before the fields below are cleared, so the plug-in's close event still carries the
  // surface token, size and scale it was using.
  ZemPluginPanelEvent(token, 2, p->panelSurfaceToken, p->panelWidth, p->panelHeight, p->panelScale, 0, 0, 0, 0, 0);
  p->panelOpen = false;
  p->panelPluginId.clear();
  p->panelFrame.clear();
}
void ZemPanelOpenPrepare(ZemSearchWindow* window) { g_windowCalls.push_back("prepare " + Name(window)); }
void ZemPanelShowPane(ZemSearchWindow* window) { g_windowCalls.push_back("show " + Name(window)); }
void ZemPanelResizeNotify(ZemSearchWindow* window, bool notify) {
  g_windowCalls.push_back("measure " + Name(window) + (notify ? " notify" : ""));
  ZemPanelState* p = ZemPanelStateOf(window);
  const FakePanelGeometry& g = g_geometry;
  // The surface token steps when the position, size or scale changed. A second call with the same
  // geometry leaves it alone, so a surface made for it still matches.
  if (p->panelX != g.x || p->panelY != g.y || p->panelWidth != g.width || p->panelHeight != g.height ||
      p->panelScale != g.scale) {
    p->panelX = g.x;
    p->panelY = g.y;
    p->panelWidth = g.width;
    p->panelHeight = g.height;
    p->panelScale = g.scale;
    ++p->panelSurfaceToken;
  }
}
void ZemPanelImePlace(ZemSearchWindow* window) {
  ZemPanelState* p = ZemPanelStateOf(window);
  g_windowCalls.push_back("ime " + Name(window) + " " + std::to_string(p->panelImeX) + "," + std::to_string(p->panelImeY));
}
// Fixed edges with fractions, and a height of just 0.2, so that the caller's rounding to whole
// pixels shows in the result.
void ZemPanelRect(ZemSearchWindow*, float* left, float* top, float* right, float* bottom) {
  *left = 13.4f;
  *top = 20.5f;
  *right = 313.6f;
  *bottom = 20.7f;
}
void ZemPanelInvalidate(ZemSearchWindow* window) { g_windowCalls.push_back("paint " + Name(window)); }
void ZemLayoutWindow() { g_windowCalls.push_back("layout " + Name(g_windows.cur)); }
void ZemSearchBoxBlur() { g_windowCalls.push_back("blur " + Name(g_windows.cur)); }

// The window pointer doubles as its result, so a real window has one and null has none.
void* ZemPluginWindowResult(ZemSearchWindow* window) { return window; }
void ZemCapsulesDropMode(const std::wstring& modeId) { FakeWindowCalls().push_back("drop-mode " + ZemWideToUtf8(modeId)); }
// A text "@dim:value" reads as the capsule of that dimension.
bool ZemPluginCapsuleTagOf(const std::wstring& text, ZemPluginTagTexts* out) {
  // In "@ext:pdf" the colon is at 4, so the dimension is "ext" and the value "pdf". Text shorter
  // than four characters, without the leading @ or the colon, or with a space is not a capsule.
  size_t colon = text.find(L':');
  if (text.size() < 4 || text[0] != L'@' || colon == std::wstring::npos || text.find(L' ') != std::wstring::npos)
    return false;
  *out = {text.substr(1, colon - 1), L"", L"", text.substr(colon + 1), text, L"q", text};
  return true;
}
