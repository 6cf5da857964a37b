// What the window frame asks of its neighbours, by their own names: the
// search box's capsule chain, the plug-in host's status items and sidebar
// groups, and a few entry points of the result list, preview, settings and
// shell. The program links the owners'; tests link a fake. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/render/render_ops.h"

// Declared by the controls (app/ui/controls/menu_item.h, edit_box.h).
struct ZemMenuItem;
struct ZemEditBox;
struct HWND__;
typedef HWND__* HWND;


// ---- Search box: the capsule chain of the current window ----
int ZemCapsuleCount();
// Index of the capsule being edited, -1 none.
int ZemEditingCapsule();
// The plain-speech example of the edited capsule's dimension (with a blank), else empty.
std::wstring ZemEditingCapsuleExample();
// The edited capsule's value was not understood.
bool ZemEditingCapsuleIsRed();
// The search text kept aside while a capsule is edited, and where it shows.
std::wstring ZemAsideText(ZemRect* rect);
// The search box's edit model (text, caret, selection); null without a window.
ZemEditBox* ZemSearchEditBox();
const std::wstring& ZemSearchText();
void ZemSetSearchText(const std::wstring& text);
// The capsule in focus (hovered, edited, selected, value list open): 0 query,
// 1 note, 2 error, with its text; -1 when no capsule is in focus.
int ZemFocusCapsuleQueryStatus(std::wstring* text);
// The search box's own (app/searchbox).
void ZemCapsuleStripPaint();
bool ZemCapsuleCaretAllowed();
bool ZemCapsuleCursorActive();
// The box holds text or at least one capsule (the clear button shows).
bool ZemSearchBoxHasContent();
bool ZemCapsuleBlockSelActive();
void ZemSearchBoxBlur();
void ZemCapsulesClear();
void ZemModeDlgOpen(bool edit, const std::wstring& modeId);
bool ZemApplySearchMode(const std::wstring& name, bool clearText);

// ---- Search box: capsules, for the strip's mouse, keys and menus ----
// What the frame reads of capsule i.
struct ZemCapsuleView {
  bool laidOut = false;     // the strip has a rectangle for it
  ZemRect rect{0, 0, 0, 0};
  int32_t dim = 0;          // 13: one sentence
  bool hasEditor = false;   // the dimension has a value editor
  bool hasPresets = false;  // the dimension has preset values
  bool marksShown = false;  // edited, hovered, or selected while a capsule is selected
  bool hasValue = false;
  std::wstring value, query, display;
  std::vector<std::wstring> sources;  // alternative search-mode ids
  int32_t activeSource = 0;
};
bool ZemCapsuleViewAt(int index, ZemCapsuleView* out);
ZemRect ZemCapsuleStripArea();
// While a capsule is edited: its value editor inside the capsule.
ZemRect ZemCapsuleEditorArea();
// The keyboard's capsule cursor: the number of capsules when none is selected.
int ZemCapsuleCursor();
void ZemCapsuleSetCursor(int index);
void ZemCapsuleHover(int* index, int* part);
void ZemCapsuleSetActiveSource(int index, int source);
// The search box's own (app/searchbox).
void ZemCapsuleBeginEdit(int32_t index);
void ZemCapsuleEditCommit(bool commit, bool recordHistory);
void ZemCapsulesDeleteRange(int32_t a, int32_t b, bool searchAgain);
void ZemSearchBoxRelayout();
void ZemSearchBoxTextChanged();
void ZemCapsuleBlockSelClear();
bool ZemBoxKeyHeld(unsigned vk);
std::wstring ZemChainToText(const std::wstring& boxWords);
std::wstring ZemCapsuleRangeToText(int32_t i, int32_t j);
bool ZemRunSearch(const std::wstring& boxWords, bool recordHistory);
void ZemBoxUndoPush();
// Dimensions: recorded inputs, whether the menu offers the history and cache
// switches, and the three switches (0 history, 1 cache, 2 value list open).
int32_t ZemCapsuleHistoryCount(int32_t dim);
void ZemCapsuleHistoryClear(int32_t dim);
void ZemDimMenuFlags(int dim, bool* keepsHistory, bool* declaresCache);
bool ZemDimSettingGet(int32_t dim, int32_t which);
void ZemDimSettingSet(int dim, int which, int value);
void ZemSuggestRefresh(const std::wstring& text);

// ---- Dialogs and the feedback service (not built yet) ----
void ZemShowInputDialog(HWND owner, const std::wstring& title, const std::wstring& prompt, const std::wstring& text,
                        int requestId, const std::wstring& placeholder);
// The pressed button's index, -1 when closed.
int ZemShowAskDialog(HWND owner, const std::wstring& title, const std::wstring& message, const std::string& buttons);
std::wstring ZemOsNameText();
std::wstring ZemFileVersionText();
// The window's last plain-sentence error: false when it holds none.
bool ZemSentenceError(std::wstring* text, int* code);
// Plug-in tagMenu items for capsule i (ids from 10000).
void ZemCapsuleTagMenuItems(int index, std::vector<ZemMenuItem>* items);

// ---- Plug-in host ----
constexpr uint32_t kZemCapStatusBar = 0x20;
bool ZemPluginCapabilityEnabled(uint32_t bits);
struct ZemStatusItem {
  std::wstring id, text, tip;
  int32_t order = 0;
  std::wstring plugin;
};
// Number of entries in the program-wide ordered list of status items.
int ZemPluginStatusItemCount();
bool ZemPluginStatusItemAt(int index, ZemStatusItem* out);
void ZemPluginStatusItemClick(int index, uint64_t windowToken);
void ZemPluginStatusItemMove(int from, int to);

struct ZemSidebarItem {
  std::wstring id, title, glyph, glyphColor, iconPath, iconFile, badge;
  int32_t capacity = -1;
  std::wstring capacityColor;
  bool selected = false;
};
struct ZemSidebarGroup {
  std::wstring id, title;
  std::vector<ZemSidebarItem> items;  // at most 64
};
int ZemPluginSidebarGroupCount();
// The record stays valid until the groups change.
bool ZemPluginSidebarGroupAt(int group, int* plugin, const ZemSidebarGroup** out);
bool ZemPluginSidebarGroupDroppable(int group);
void ZemPluginSidebarItemClick(int group, int item, uint64_t windowToken);
std::vector<ZemMenuItem> ZemPluginSidebarItemMenu(int group, int item, uint64_t windowToken);
// Key of the group in the saved order and collapsed lists; empty for a bad index.
std::wstring ZemSidebarGroupKey(int group);
// The flat group index shown at a display position, -1 out of range.
int ZemSidebarGroupOrderAt(int position);
void ZemSidebarMoveGroup(int fromPosition, int toPosition);
void ZemSidebarToggleCollapsed(int group);
bool ZemPluginInfoAt(int plugin, std::wstring* id, std::wstring* name);
void ZemMarketWindowOpen(const std::wstring& pluginId);
uint64_t ZemCurrentWindowToken();
// Plug-in search modes: the j-th as its key ("p:<plug-in>:<n>"), name and hint.
int ZemPluginModeCount();
bool ZemPluginModeEntry(int j, std::wstring* key, std::wstring* name, std::wstring* hint);

// ---- Result list, preview, settings, shell ----
// The engine's state is not idle (polled by the shell).
bool ZemEngineBusy();
int32_t ZemSelectedCount();
int ZemRowAtPoint(int x, int y);
void ZemHoverTrailAdd(int row, bool inList);
void ZemSetView(int view);
void ZemPreviewToggle();
void ZemSettingsOpen(int page);
std::wstring ZemHotkeyText(int modifiers, int virtualKey);
bool ZemRenameActive();
// The rename box's rectangle (left, top, right, bottom); false when none.
bool ZemRenameBoxRect(float* rect);
void ZemToggleProfileWindow(int profile);
