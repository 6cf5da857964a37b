/*
 * Stands in for the search box, plug-in host, result list, preview and settings functions that the
 * window frame calls, so the frame can be painted and driven without them. Tests script the
 * answers by filling the record behind Fake(), and many of the fakes append a line to its call
 * log, which FakeCalled searches. Some also write to the current ZemSearchWindow or to the capsule
 * chain, so a later question sees the effect of an earlier command. Part of the fakes reach the
 * frame through a table of function pointers installed during static initialisation. The record
 * lives for the whole process, so FakeFrameReset has to run between tests.
 */
#include "app/searchbox/compile/submission.h"
#include "app/views/frame/tests/fake_neighbours.h"

#include <algorithm>

#include "app/config/config_model.h"
#include "app/links/system_utils.h"
#include "app/shell/links_wiring.h"
#include "app/links/system_texts.h"
#include "app/pluginhost/pluginhost.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/preview.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/box_mouse.h"
#include "app/searchbox/layout/capsule_strip.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/modes/modes.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/settings/settings.h"
#include "app/shell/commands/commands.h"
#include "app/shell/start/startup.h"
#include "app/links/web/web_client.h"
#include "app/windowing/placement.h"
#include "app/shell/window/drawing_surface.h"
#include "app/ui/controls/notices.h"
#include "app/ui/controls/popup_menu.h"
#include "app/views/paint/list_paint.h"
#include "app/views/views.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/menu_item.h"
#include "app/views/frame/frame.h"

namespace {
// A log line is compared as a whole, so arguments written into it are part of the match:
// ZemSidebarMoveGroup(1, 0) logs "move group 1 0", and a test has to look for exactly that.
void Call(const std::string& name) { Fake().calls.push_back(name); }
HDC g_dc = nullptr;
// Turns a display position into a group index, or -1 outside the groups. The range is checked
// against groups, so a non-empty order needs at least as many entries: with three groups and order
// {2, 0, 1}, position 0 gives group 2.
int GroupAtPosition(int p) {
  const FakeFrameWorld& f = Fake();
  const int n = static_cast<int>(f.groups.size());
  if (p < 0 || p >= n) return -1;
  return f.order.empty() ? p : f.order[static_cast<size_t>(p)];
}
}  // namespace

// Created at the first call and not destroyed at exit, so the record can be reached from static
// initialisers and destructors whatever order they run in.
FakeFrameWorld& Fake() {
  static auto* world = new FakeFrameWorld;
  return *world;
}
// Assigns a fresh record over the old one, so references from Fake() stay valid while pointers
// into its vectors do not. The filter names live outside the record and are cleared by hand; the
// edit box, the device context and the collapsed sidebar keys keep their state.
void FakeFrameReset() {
  Fake() = FakeFrameWorld();
  ZemFilterNames().clear();
}
bool FakeCalled(const std::string& call) {
  return std::find(Fake().calls.begin(), Fake().calls.end(), call) != Fake().calls.end();
}

// ---- What the shell calls of the other folders ----
void ZemTopBarButtonsPaint() { Call("ZemTopBarButtonsPaint"); }
void ZemListPaint() { Call("ZemListPaint"); }
void ZemListClampScroll() { Call("ZemListClampScroll"); }
void ZemListScrollBy(float) { Call("ZemListScrollBy"); }
void ZemListSelectOnly(int) { Call("ZemListSelectOnly"); }
void ZemListIconArrived(int, int) { Call("ZemListIconArrived"); }
void ZemListScrollToRow(int) { Call("ZemListScrollToRow"); }
void ZemRowCommand(unsigned) { Call("ZemRowCommand"); }
void ZemAggregateRefresh() { Call("ZemAggregateRefresh"); }
void ZemStatsColumnRefresh() { Call("ZemStatsColumnRefresh"); }
void ZemLayoutWindow() { Call("ZemLayoutWindow"); }
// Returns a reference, so the answer without a current window has to be a static string that
// outlives the call.
const std::wstring& ZemSearchText() {
  static const std::wstring empty;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? w->boxText : empty;
}
void ZemSetSearchText(const std::wstring& text) {
  Call("ZemSetSearchText");
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) w->boxText = text;
}
void ZemSetSearchTextAndRun(const std::wstring& text) {
  Call("ZemSetSearchTextAndRun " + ZemWideToUtf8(text));
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) w->boxText = text;
}
bool ZemSearchBoxKeyDown(unsigned) {
  Call("ZemSearchBoxKeyDown");
  return false;
}
bool ZemSearchBoxChar(wchar_t) {
  Call("ZemSearchBoxChar");
  return false;
}
bool ZemSearchBoxImeResult(const std::wstring&) {
  Call("ZemSearchBoxImeResult");
  return false;
}
bool ZemSearchBoxMouseDown(int, int) {
  Call("ZemSearchBoxMouseDown");
  return true;
}
void ZemSearchBoxMouseMove(int, int) { Call("ZemSearchBoxMouseMove"); }
void ZemSearchBoxMouseUp(int, int) { Call("ZemSearchBoxMouseUp"); }
bool ZemSearchBoxDblClick(int, int) {
  Call("ZemSearchBoxDblClick");
  return true;
}
void ZemSearchBoxContextMenu(int, int) { Call("ZemSearchBoxContextMenu"); }
bool ZemSearchBoxTracksMouse() { return false; }
bool ZemCapsuleStripHit(int, int) { return false; }
void ZemSearchBoxClipboardCmd(unsigned) { Call("ZemSearchBoxClipboardCmd"); }
bool ZemBoxParseCapsules() { return false; }
bool ZemApplyTypedMode(const std::wstring&) { return false; }
void ZemSearchBoxInvalidate() { Call("ZemSearchBoxInvalidate"); }
void ZemSuggestPaint() { Call("ZemSuggestPaint"); }
bool ZemSuggestKey(unsigned) { return false; }
bool ZemSuggestMouseDown(int, int) { return false; }
bool ZemSuggestMouseUp(int, int) { return false; }
bool ZemSuggestMouseMove(int, int) { return false; }
bool ZemSuggestClick(int, int) { return false; }
bool ZemSuggestWheel(int, int, int) { return false; }
void ZemPreviewPaint() { Call("ZemPreviewPaint"); }
void ZemPreviewRequest() { Call("ZemPreviewRequest"); }
void ZemCommand(int) { Call("ZemCommand"); }
void ZemStatusCountText(int count) {
  Call("ZemStatusCountText");
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) w->rowCount = count;
}
std::wstring ZemStatusSearchText(ZemSearchWindow*) { return L"searching"; }
std::wstring ZemUrlExecute(const std::wstring&) {
  Call("ZemUrlExecute");
  return {};
}
void ZemDoubleCtrlHookStart() { Call("ZemDoubleCtrlHookStart"); }
void ZemDoubleCtrlHookStop() { Call("ZemDoubleCtrlHookStop"); }
void ZemPluginsStart() { Call("ZemPluginsStart"); }
// Hands every message to DefWindowProcW, whose answers a window needs even to be created: a
// procedure that returned 0 to WM_NCCREATE would make CreateWindowExW fail.
intptr_t __stdcall ZemSetWndProc(HWND hwnd, unsigned message, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
void ZemPluginsShutdown() { Call("ZemPluginsShutdown"); }
void ZemPluginWindowEvent(int32_t, HWND, const void*) {}
bool ZemPopupMenuPreTranslate(void*) { return false; }
void ZemShowTrayMenu(HWND) { Call("ZemShowTrayMenu"); }
bool ZemDrawingStart() { return true; }
void ZemDrawingStop() {}
HDC ZemFrameDc() { return g_dc; }
void ZemSetFrameDc(HDC dc) { g_dc = dc; }
void ZemShowNotice(HWND, const std::wstring& text, int kind, float) {
  Call("notice " + std::to_string(kind) + " " + ZemWideToUtf8(text));
}
void ZemCapsuleStripPaint() { Call("ZemCapsuleStripPaint"); }
void ZemCapsulesClear() { Call("ZemCapsulesClear"); }

// ---- The frame's neighbours ----
int ZemCapsuleCount() { return std::max(Fake().capsules, static_cast<int>(Fake().chain.size())); }
int ZemEditingCapsule() { return Fake().editing; }
std::wstring ZemEditingCapsuleExample() { return Fake().example; }
bool ZemEditingCapsuleIsRed() { return Fake().red; }
std::wstring ZemAsideText(ZemRect*) { return {}; }
// One edit box for the whole process, shared by ZemSearchEditBox and the capsule editing fakes.
ZemEditBox& FakeEdit() {
  static ZemEditBox* box = new ZemEditBox;
  return *box;
}
// Null without a current window. Otherwise the shared box is refilled from the window's record at
// each call, with the caret after the last character (two characters, caret 2). Edits made through
// an earlier pointer, or a text loaded by ZemCapsuleBeginEdit, are therefore lost unless the test
// sets editOwned.
ZemEditBox* ZemSearchEditBox() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return nullptr;
  ZemEditBox* box = &FakeEdit();
  if (!Fake().editOwned) {
    box->SetText(w->boxText, false);
    box->caret = static_cast<int32_t>(w->boxText.size());
    box->focused = w->searchBoxFocused;
  }
  return box;
}
int ZemFocusCapsuleQueryStatus(std::wstring* text) {
  *text = Fake().queryText;
  return Fake().queryState;
}
bool ZemCapsuleCaretAllowed() { return true; }
bool ZemCapsuleCursorActive() { return false; }
// ZemCapsuleCount takes the larger of the scripted number and the chain's size, so capsules = 2
// with an empty chain counts as content even when the text is empty.
bool ZemSearchBoxHasContent() {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w && (!ZemSearchText().empty() || ZemCapsuleCount() > 0);
}
bool ZemCapsuleBlockSelActive() { return false; }
void ZemSearchBoxBlur() { Call("ZemSearchBoxBlur"); }
void ZemModeDlgOpen(bool edit, const std::wstring& id) {
  Call(std::string("ZemModeDlgOpen ") + (edit ? "1 " : "0 ") + ZemWideToUtf8(id));
}
bool ZemApplySearchMode(const std::wstring& name, bool) {
  Call("ZemApplySearchMode " + ZemWideToUtf8(name));
  return true;
}

// Answers for the status bar bit alone; a mask without it reads as off whatever statusCapability
// says.
bool ZemPluginCapabilityEnabled(uint32_t bits) { return (bits & kZemCapStatusBar) && Fake().statusCapability; }
int ZemPluginStatusItemCount() { return static_cast<int>(Fake().statusItems.size()); }
bool ZemPluginStatusItemAt(int i, ZemStatusItem* out) {
  if (i < 0 || i >= ZemPluginStatusItemCount()) return false;
  *out = Fake().statusItems[static_cast<size_t>(i)];
  return true;
}
void ZemPluginStatusItemClick(int i, uint64_t) { Call("status click " + std::to_string(i)); }
void ZemPluginStatusItemMove(int from, int to) { Call("status move " + std::to_string(from) + " " + std::to_string(to)); }
int ZemPluginSidebarGroupCount() { return static_cast<int>(Fake().groups.size()); }
// Both outputs may be null. The group is a pointer into Fake().groups, so it holds until that
// vector is changed or the record is reset. The plug-in is given as 0, the index of the default
// "demo" entry in pluginIds.
bool ZemPluginSidebarGroupAt(int g, int* plugin, const ZemSidebarGroup** out) {
  if (g < 0 || g >= ZemPluginSidebarGroupCount()) return false;
  if (plugin) *plugin = 0;
  if (out) *out = &Fake().groups[static_cast<size_t>(g)];
  return true;
}
// Groups past the end of droppable take no drops, so a test may leave that vector shorter than
// groups.
bool ZemPluginSidebarGroupDroppable(int g) {
  return g >= 0 && g < static_cast<int>(Fake().droppable.size()) && Fake().droppable[static_cast<size_t>(g)];
}
void ZemPluginSidebarItemClick(int g, int k, uint64_t) {
  Call("item click " + std::to_string(g) + " " + std::to_string(k));
}
std::vector<ZemMenuItem> ZemPluginSidebarItemMenu(int, int, uint64_t) { return Fake().itemMenu; }
// Builds the key under which a group is stored as collapsed: the id "closed" gives "demo/closed",
// the form a test has to pass to ZemSidebarCollapsedSet. An index out of range gives an empty key.
std::wstring ZemSidebarGroupKey(int g) {
  if (g < 0 || g >= ZemPluginSidebarGroupCount()) return {};
  return L"demo/" + Fake().groups[static_cast<size_t>(g)].id;
}
int ZemSidebarGroupOrderAt(int p) { return GroupAtPosition(p); }
// Logs the move without touching order, so ZemSidebarGroupOrderAt goes on giving the old sequence.
void ZemSidebarMoveGroup(int from, int to) { Call("move group " + std::to_string(from) + " " + std::to_string(to)); }
// Changes the stored state as well as the log: the key is removed if present and added if not, so
// two toggles of one group cancel out. The keys are edited in a copy, hence the final set.
void ZemSidebarToggleCollapsed(int g) {
  Call("toggle " + std::to_string(g));
  std::vector<std::wstring> keys = ZemSidebarCollapsedGet();
  const std::wstring key = ZemSidebarGroupKey(g);
  auto it = std::find(keys.begin(), keys.end(), key);
  if (it == keys.end()) keys.push_back(key);
  else keys.erase(it);
  ZemSidebarCollapsedSet(keys);
}
// pluginNames is read at the same index without a check of its own, so it needs an entry for each
// id.
bool ZemPluginInfoAt(int p, std::wstring* id, std::wstring* name) {
  if (p < 0 || p >= static_cast<int>(Fake().pluginIds.size())) return false;
  *id = Fake().pluginIds[static_cast<size_t>(p)];
  *name = Fake().pluginNames[static_cast<size_t>(p)];
  return true;
}
void ZemMarketWindowOpen(const std::wstring& id) { Call("market " + ZemWideToUtf8(id)); }
uint64_t ZemCurrentWindowToken() { return 7; }
int ZemPluginModeCount() { return 0; }
bool ZemPluginModeEntry(int, std::wstring*, std::wstring*, std::wstring*) { return false; }

bool ZemEngineBusy() { return Fake().busy; }
int32_t ZemSelectedCount() { return Fake().selected; }
int ZemRowAtPoint(int, int) { return Fake().rowAt; }
void ZemHoverTrailAdd(int row, bool in) { Call("trail " + std::to_string(row) + (in ? " in" : " out")); }
void ZemSetView(int v) { Call("view " + std::to_string(v)); }
void ZemPreviewToggle() { Call("preview"); }
void ZemSettingsOpen(int) { Call("settings"); }
void ZemRememberedRebuild(bool fields[7], std::wstring* selection) {
  std::fill(fields, fields + 7, false);
  selection->clear();
  Call("remembered rebuild");
}
std::wstring ZemHotkeyText(int, int vk) { return L"Alt+" + std::wstring(1, static_cast<wchar_t>(vk)); }
bool ZemRenameActive() { return Fake().renaming; }
bool ZemRenameBoxRect(float* r) {
  if (!Fake().renaming) return false;
  const ZemRect& b = Fake().renameRect;
  r[0] = b.left, r[1] = b.top, r[2] = b.right, r[3] = b.bottom;
  return true;
}
void ZemToggleProfileWindow(int p) { Call("toggle profile " + std::to_string(p)); }

// ---- Capsules ----
namespace {
int Chain() { return static_cast<int>(Fake().chain.size()); }
}  // namespace
// Hands out a copy with marksShown turned on for the capsule being edited, hovered or under the
// cursor; the scripted entry keeps its own flag. With two capsules and cursor at -1,
// ZemCapsuleCursor gives 2, which matches no index, so nothing counts as selected.
bool ZemCapsuleViewAt(int i, ZemCapsuleView* out) {
  if (i < 0 || i >= Chain()) return false;
  *out = Fake().chain[static_cast<size_t>(i)];
  const bool selected = ZemCapsuleCursor() < Chain() && ZemCapsuleCursor() == i;
  out->marksShown = out->marksShown || i == Fake().editing || i == Fake().hoverIndex || selected;
  return true;
}
ZemRect ZemCapsuleStripArea() { return Fake().strip; }
ZemRect ZemCapsuleEditorArea() { return Fake().editor; }
int ZemCapsuleCursor() { return Fake().cursor < 0 ? Chain() : Fake().cursor; }
void ZemCapsuleSetCursor(int i) { Fake().cursor = i; }
void ZemCapsuleHover(int* i, int* part) {
  *i = Fake().hoverIndex;
  *part = Fake().hoverPart;
}
void ZemCapsuleSetActiveSource(int i, int s) {
  Call("source " + std::to_string(i) + " " + std::to_string(s));
  if (i >= 0 && i < Chain()) Fake().chain[static_cast<size_t>(i)].activeSource = s;
}
// Loads the capsule's value into the shared edit box and drops the cursor, so the capsule is
// edited rather than selected. An index outside the chain still becomes the editing one, with an
// empty text.
void ZemCapsuleBeginEdit(int32_t i) {
  Call("edit " + std::to_string(i));
  Fake().editing = i;
  Fake().cursor = -1;
  FakeEdit().SetText(i >= 0 && i < Chain() ? Fake().chain[static_cast<size_t>(i)].value : L"", false);
  FakeEdit().caret = static_cast<int32_t>(FakeEdit().text.size());
}
// Ends the edit and empties the box without writing the text back, so the chain keeps the value it
// had.
void ZemCapsuleEditCommit(bool, bool) {
  Call("commit");
  Fake().editing = -1;
  FakeEdit().SetText(L"", false);
}
// Both ends are included: deleting 1 to 2 from four capsules leaves the first and the last. A
// range outside the chain removes nothing, yet still ends the edit.
void ZemCapsulesDeleteRange(int32_t a, int32_t b, bool) {
  Call("delete " + std::to_string(a) + " " + std::to_string(b));
  if (a >= 0 && b < Chain() && a <= b) Fake().chain.erase(Fake().chain.begin() + a, Fake().chain.begin() + b + 1);
  Fake().editing = -1;
}
void ZemSearchBoxRelayout() { Call("relayout"); }
void ZemSearchBoxTextChanged() { Call("text changed"); }
void ZemCapsuleBlockSelClear() { Call("block clear"); }
// 0x10 is VK_SHIFT; other keys read as up.
bool ZemBoxKeyHeld(unsigned vk) { return vk == 0x10 && Fake().shiftHeld; }
std::wstring ZemChainToText(const std::wstring& words) { return L"@chain " + words; }
std::wstring ZemChainTextForUndo() { return L"@chain"; }
void ZemSearchBoxCaretAttach() {}
std::wstring ZemCapsuleRangeToText(int32_t, int32_t) { return L"@capsule"; }
bool ZemRunSearch(const std::wstring&, bool) {
  Call("run search");
  return true;
}
void ZemBoxUndoPush() { Call("undo push"); }
int32_t ZemCapsuleHistoryCount(int32_t dim) { return Fake().historyCounts[dim]; }
void ZemCapsuleHistoryClear(int32_t dim) {
  Call("history clear " + std::to_string(dim));
  Fake().historyCounts[dim] = 0;
}
void ZemDimMenuFlags(int, bool* history, bool* cache) {
  *history = Fake().keepsHistory;
  *cache = Fake().declaresCache;
}
// A stored 0 alone turns a setting off; -1 counts as on, like a missing entry.
bool ZemDimSettingGet(int32_t dim, int32_t which) {
  auto it = Fake().settings.find({dim, which});
  return it == Fake().settings.end() || it->second != 0;  // never set: on
}
void ZemDimSettingSet(int dim, int which, int value) { Fake().settings[{dim, which}] = value; }
void ZemSuggestRefresh(const std::wstring&) { Call("suggest refresh"); }
void ZemShowInputDialog(HWND, const std::wstring& title, const std::wstring&, const std::wstring& text, int id,
                        const std::wstring&) {
  Call("input " + std::to_string(id) + " " + ZemWideToUtf8(text));
}
// Answers at once and opens no dialog, so a test sets askAnswer before it triggers the question.
int ZemShowAskDialog(HWND, const std::wstring&, const std::wstring&, const std::string& buttons) {
  Call("ask " + buttons);
  return Fake().askAnswer;
}
std::wstring ZemOsNameText() { return L"Windows 10 (Build 19045)"; }
// A negative code stands for no error, and then neither output is written; code 0 is reported like
// the higher ones.
bool ZemSentenceError(std::wstring* text, int* code) {
  if (Fake().sentenceErrorCode < 0) return false;
  *text = Fake().sentenceError;
  *code = Fake().sentenceErrorCode;
  return true;
}
void ZemCapsuleTagMenuItems(int, std::vector<ZemMenuItem>*) {}

// ---- The frame's routes up to the plug-in host, shell integration, the
// settings window and the preview: the fakes above, in place before main ----
namespace {
// Takes addresses and calls none of the fakes. What a fake answers is looked up when the frame
// calls it, so tests can change Fake() without installing the table again.
ZemFrameRoutes FakeFrameRoutes() {
  ZemFrameRoutes r;
  r.pluginCapabilityEnabled = ZemPluginCapabilityEnabled;
  r.statusItemCount = ZemPluginStatusItemCount;
  r.statusItemAt = ZemPluginStatusItemAt;
  r.statusItemClick = ZemPluginStatusItemClick;
  r.statusItemMove = ZemPluginStatusItemMove;
  r.sidebarGroupCount = ZemPluginSidebarGroupCount;
  r.sidebarGroupAt = ZemPluginSidebarGroupAt;
  r.sidebarGroupDroppable = ZemPluginSidebarGroupDroppable;
  r.sidebarItemClick = ZemPluginSidebarItemClick;
  r.sidebarItemMenu = ZemPluginSidebarItemMenu;
  r.sidebarGroupKey = ZemSidebarGroupKey;
  r.sidebarGroupOrderAt = ZemSidebarGroupOrderAt;
  r.sidebarMoveGroup = ZemSidebarMoveGroup;
  r.sidebarToggleCollapsed = ZemSidebarToggleCollapsed;
  r.pluginInfoAt = ZemPluginInfoAt;
  r.marketWindowOpen = ZemMarketWindowOpen;
  r.currentWindowToken = ZemCurrentWindowToken;
  r.pluginModeCount = ZemPluginModeCount;
  r.pluginModeEntry = ZemPluginModeEntry;
  r.capsuleTagMenuItems = ZemCapsuleTagMenuItems;
  r.osNameText = ZemOsNameText;
  r.fileVersionText = ZemFileVersionText;
  r.renameActive = ZemRenameActive;
  r.settingsOpen = ZemSettingsOpen;
  r.hotkeyText = ZemHotkeyText;
  r.previewToggle = ZemPreviewToggle;
  r.toggleProfileWindow = ZemToggleProfileWindow;
  r.newSearchWindow = ZemNewSearchWindow;
  r.dismissWindow = ZemDismissWindow;
  r.feedbackStart = ZemFeedbackStart;
  return r;
}
// Initialising a variable is what gets the call made before main; the comma expression supplies
// the value to store. FakeFrameReset leaves the routes in place.
const bool g_frameRoutesInstalled = (ZemSetFrameRoutes(FakeFrameRoutes()), true);
}  // namespace
