// What the settings and window extension functions use of the program, on
// an opaque window record: its facts, one setting applied, the process-wide
// settings, window creation and commands, the list selection, the clipboard,
// the search box, snippets and the two tool windows. Bound to the program in
// ext_windows_shell.cpp; tests link recording fakes. UI thread unless noted.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZemSearchWindow;
struct HWND__;
typedef HWND__* HWND;

// Everything settings.get and window.state report of one window.
struct ZemExtWindowFacts {
  std::wstring name;
  bool main = false;
  int32_t profile = 0;
  int32_t view = 1;
  int32_t zoomTenths = 10;
  std::wstring skin;
  bool preview = false;
  int32_t previewWidth = 0;
  bool topmost = false;
  int32_t loseFocus = 0;
  bool controlButtons = false, filterBox = false, statusBar = false, sidebar = false;
  int32_t sidebarWidth = 0;
  bool taskbarIcon = false;
  int32_t mouseOpen = 0, defaultSelect = 0, timeDisplay = 0;
  int32_t language = -1;
  int32_t searchMode = 0;
  // window.state only.
  std::wstring searchText;
  int32_t results = 0;
  int32_t selected = 0;
  bool visible = false, minimised = false, maximised = false;
  bool hasRect = false;
  int32_t rect[4] = {};  // left, top, right, bottom
};
// Any window (the search text is the box's own).
void ZemExtWindowFactsOf(ZemSearchWindow* window, ZemExtWindowFacts* out);
// Without the shell (ext_neighbours_none.cpp): who fills the facts (none: nobody).
void ZemExtNoneSetFactsReader(void (*reader)(ZemSearchWindow*, ZemExtWindowFacts*));

// The settable keys of a window, in the order settings.get writes them.
enum ZemExtSettingKey : int32_t {
  kZemExtView,
  kZemExtZoom,
  kZemExtSkin,
  kZemExtPreview,
  kZemExtPreviewWidth,
  kZemExtTopmost,
  kZemExtLoseFocus,
  kZemExtControlButtons,
  kZemExtFilterBox,
  kZemExtStatusBar,
  kZemExtSidebar,
  kZemExtSidebarWidth,
  kZemExtTaskbarIcon,
  kZemExtMouseOpen,
  kZemExtDefaultSelect,
  kZemExtTimeDisplay,
  kZemExtLanguage,
  kZemExtSearchMode,
};
// One checked value applied to the current window, which saves the
// configuration: number for numbers, booleans (0/1) and indexes (view,
// mode, zoom in tenths, language -1..5), text for the skin.
void ZemExtWindowApply(ZemSearchWindow* window, ZemExtSettingKey key, int32_t number, const std::wstring& text);
// The program's skin setter tells the plug-ins of a new skin (event 16);
// true while it does, when a further change is dropped.
bool ZemExtSkinChanging();
// Whether the skin folder lists the name.
bool ZemExtSkinListed(const std::wstring& name);

// The process-wide settings: the double-Ctrl target (the hook restarted on a
// change) and the drawing back end for the next start; each change saves.
std::wstring ZemExtDoubleCtrlTarget();
void ZemExtSetDoubleCtrlTarget(const std::wstring& name);
bool ZemExtDrawsWithGdiPlus();
void ZemExtSetDrawsWithGdiPlus(bool gdiplus);
// Index of the first saved profile of that 窗口名称 (the main one included), -1 none.
int32_t ZemExtProfileNamed(const std::wstring& name);
// Any thread: the sentence splitter's JSON of a sentence.
std::string ZemExtSentenceJson(const std::wstring& sentence);

// ---- Windows ----
// True while the index is being built.
bool ZemExtIndexBuilding();
// The live window of a profile, or null.
ZemSearchWindow* ZemExtWindowOfProfile(int32_t profile);
// A new window for the profile (-1 a new profile) with the current window as
// context; the program tells the user when it refuses.
void ZemExtNewWindow(int32_t profile);
// A live window of the name comes forward, else a saved profile of it opens,
// else a new window gets the name (unless it is 默认窗口 or taken); null when
// no window could be made.
ZemSearchWindow* ZemExtOpenWindowByName(const std::wstring& name);
// Window commands: 0 show, 1 dismiss, 2 minimise, 3 maximise, 4 restore,
// 5 hide, 6 the settings window for the current window, 7 the search again,
// 8 back, 9 forward.
void ZemExtWindowCommand(ZemSearchWindow* window, int32_t command);
// A clamped move of a live native window (keep markers as the links' mover).
void ZemExtMoveWindow(HWND hwnd, int32_t x, int32_t y, int32_t w, int32_t h);
bool ZemExtIsWindow(HWND hwnd);

// The result list's selection operation on the current window.
struct ZemExtSelection {
  int32_t operation = 0;
  std::vector<int32_t> fileIds;
  int32_t misses = 0;
  int32_t row = -1, rowTo = -1, step = 0;
  bool jump = false, extend = false, scroll = true, focusList = true;
  int32_t idCap = 64;
};
struct ZemExtSelectionReply {
  int32_t row = -1, focus = -1, selected = 0, rows = 0, misses = 0;
  std::vector<int32_t> fileIds;
};
// False when the current window has no result.
bool ZemExtSelect(const ZemExtSelection& request, ZemExtSelectionReply* reply);
// Any thread: the file id of a full path ignoring case, -1 none.
int32_t ZemExtFileIdOfPath(const std::wstring& path);
// The current window's row's file id (-1 none), a file's full path and name.
int32_t ZemExtRowFileId(int32_t row);
std::wstring ZemExtFileFullPath(int32_t fileId);
std::wstring ZemExtFileName(int32_t fileId);
// Selected rows of the current window, and its selection put on the clipboard.
int32_t ZemExtSelectedCount();
void ZemExtPutSelectionOnClipboard(bool cut);
// The current window's capsules cleared, and its box's text set (with run:
// as programmatic input, searched).
void ZemExtClearCapsules();
void ZemExtSetBoxText(const std::wstring& text, bool run);
// The window's snippet of a file (under the window's snippet lock); false none.
struct ZemExtSnippet {
  std::string text;
  int32_t offset = 0, length = 0, line = 0;
};
bool ZemExtWindowSnippet(ZemSearchWindow* window, int32_t fileId, ZemExtSnippet* out);

// ---- The settings window and the plug-in manager ----
// Page number of a page name, false for none; the names in table order.
bool ZemExtSettingsPage(const std::wstring& name, int32_t* page);
std::vector<std::wstring> ZemExtSettingsPageNames();
// Opens or raises the settings window for the current window (-1 no page).
void ZemExtSettingsOpen(int32_t page);
HWND ZemExtSettingsHwnd();
int32_t ZemExtSettingsCurrentPage();
void ZemExtSettingsClose();
// The manager window: opened (on a plug-in's detail page with an id),
// closed, its handle (null while closed) and the id of its detail page.
void ZemExtMarketOpen(const std::wstring& pluginId);
void ZemExtMarketClose();
HWND ZemExtMarketHwnd();
std::wstring ZemExtMarketDetailId();
// The manager's list is rebuilt at its next paint (a plug-in changed another).
void ZemExtMarketRefresh();
