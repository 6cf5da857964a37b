// What the program wires of shell integration into its search windows: the
// drop target and the clipboard listener's marks at creation and
// destruction, the messages the windows pass on (another program's
// clipboard change, the alias and favourites dialogs' answers, the
// double-Ctrl gesture), the rename box's input routes, and the sidebar and
// plug-in calls of drops.
#include "app/shell/links_wiring.h"

#include "app/base/win32.h"

#include "app/links/file_drag.h"
#include "app/links/rename.h"
#include "app/links/shell_files.h"
#include "app/links/system_utils.h"
#include "app/links/url_apply.h"
#include "app/config/apply_settings.h"
#include "app/config/config_model.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/pluginhost.h"
#include "app/preview/preview.h"
#include "app/settings/input/input.h"
#include "app/settings/settings.h"
#include "app/core/bridge/bridge.h"
#include "app/searchbox/compile/submission.h"
#include "app/searchbox/box/frame_services.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/modes/chains.h"
#include "app/searchbox/modes/modes.h"
#include "app/base/debug_switches.h"
#include "app/shell/start/startup.h"
#include "app/core/tray_hotkeys.h"
#include "app/ui/controls/notices.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/skin/palette.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/core/model/search_window.h"
#include "app/windowing/appearance.h"
#include "app/shell/window/input_routing.h"
#include "app/shell/window/main_window.h"
#include "app/windowing/placement.h"
#include "app/views/frame/capsules.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_state.h"
#include "app/views/frame/list_calls.h"
#include "app/views/views.h"

// The shell's form: the notice of a link (empty when there is nothing to say).
std::wstring ZemUrlExecute(const std::wstring& link) {
  std::wstring notice;
  // The form with two arguments runs the link and fills the notice. The log line below is written
  // for an empty notice too.
  ZemUrlExecute(link, &notice);
  ZemDebugLog("link notice %s", ZemWideToUtf8(notice).c_str());
  return notice;
}
// The window chosen in the link's window menu (0-based).
void ZemUrlTargetChosen(int index) { ZemUrlChooseWindowCommand(11000 + index); }

namespace {

// The input dialog's result and the double-Ctrl gesture (the window model's messages).
constexpr UINT kInputResult = WM_USER + 108;
// These numbers have to agree with what the senders post; a mismatch would let the message fall
// through as not handled.
constexpr UINT kDoubleCtrl = WM_APP + 2;

// Finds what lies under a point of the sidebar, rows before headers. A row gives its group and
// item, a header its group with item -1. The outputs are written only when the result is true.
bool SidebarHit(int x, int y, int* group, int* item) {
  ZemFrameState* f = ZemFrameCur();
  if (!f) return false;
  const int row = ZemSidebarRowAt(static_cast<float>(x), static_cast<float>(y));
  // The row is checked against the list as well, since it is used as an index right after.
  if (row >= 0 && row < static_cast<int>(f->sidebarRows.size())) {
    *group = f->sidebarRows[row].group;
    *item = f->sidebarRows[row].item;
    return true;
  }
  const int header = ZemSidebarHeaderAt(static_cast<float>(x), static_cast<float>(y));
  if (header < 0) return false;
  *group = header;
  *item = -1;
  return true;
}

// Without a current frame no drop can be active, so the answer is false.
bool DropActiveNow() {
  ZemFrameState* f = ZemFrameCur();
  return f && f->sidebarDropActive;
}

// The token sent along is that of the window current at the moment of the drop.
void Deliver(int group, int item, const ZemDropPayload& payload) {
  ZemPluginDropOnSidebar(group, item, payload, ZemCurrentWindowToken());
}

// Runs for each new window. Every one gets a drop target, while the registrations below happen
// once per process.
void Created(HWND hwnd) {
  ZemDropTargetRegister(hwnd);
  // Once a start, when the main window exists (configuration and languages
  // loaded): the entries follow the program when it moves. Nothing is removed here.
  static bool registered = false;
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  // A window that isn't the main one leaves the flag alone, so it doesn't use up the one chance
  // when it is created first.
  if (registered || !w || !w->isMain) return;
  // Set even when both settings are off. A setting switched on later is therefore not picked up
  // here.
  registered = true;
  if (ZemGlobals().urlProtocol) ZemUrlProtocolRegister(true);
  if (ZemGlobals().explorerVerbs) ZemExplorerVerbsRegister(true);
}

void Destroyed(HWND hwnd) {
  // Pairs with the registration in Created.
  ZemDropTargetRevoke(hwnd);
  ZemLinksForgetWindow(ZemSearchWindow::FromHwnd(hwnd));
}

// True means the message was dealt with here; false leaves it to the others.
bool Message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLIPBOARDUPDATE:
      ZemOnClipboardUpdate(hwnd);
      return true;
    case kInputResult: {
      // The window owns the entered text of every request (null: cancelled).
      wchar_t* text = reinterpret_cast<wchar_t*>(lParam);
      // The request number in wParam tells whose answer this is. The text is freed below, so
      // whatever a receiver wants to keep has to be copied before it returns.
      if (text && static_cast<int>(wParam) == kZemAliasInputRequest) ZemAliasApply(ZemSelectedRows(), text);
      if (text && static_cast<int>(wParam) == kZemFavoriteInputRequest) ZemCapsuleFavoriteAnswer(text);
      // Reached for every request, also for one neither test above matches. Deleting null after a
      // cancel does nothing.
      delete[] text;
      return true;
    }
    case kDoubleCtrl:
      ZemDebugLog("double-ctrl foreground=%d active=%d", GetForegroundWindow() == hwnd ? 1 : 0,
                  GetActiveWindow() == hwnd ? 1 : 0);
      // The window to toggle is chosen by ZemDoubleCtrlTargetIndex, not by the window that
      // received the message.
      ZemToggleProfileWindow(ZemDoubleCtrlTargetIndex(), true);
      return true;
    default:
      return false;
  }
}

ZemSearchWindow* NewWindow(int profile) {
  // Whether a window was made is read from the count, and the new one is taken to be the last.
  // With two before and three after, it is At(2). An unchanged count gives null, which callers
  // have to expect.
  const int before = ZemSearchWindow::Count();
  ZemNewSearchWindow(profile);
  if (ZemSearchWindow::Count() <= before) return nullptr;
  return ZemSearchWindow::At(ZemSearchWindow::Count() - 1);
}

void InstallUrlHost() {
  // Fills the table of functions through which links act on the program. The lambdas capture
  // nothing, so none of them depends on this function's locals after it returns.
  ZemUrlHost h;
  h.scanning = ZemEngineIsScanning;
  h.newWindow = NewWindow;
  h.forceForeground = ZemForceForeground;
  h.dismiss = ZemDismissWindow;
  h.saveConfig = ZemSaveConfig;
  h.setView = [](int index) {
    ZemSetView(index);
    ZemDebugLog("link view %d", index);
  };
  h.previewToggle = ZemPreviewToggle;
  h.setZoom = ZemSetZoom;
  h.skins = ZemListSkins;
  h.setSkin = ZemSetWindowSkin;
  h.moveClamped = ZemMoveWindowClamped;
  h.applyWindowSettings = [](ZemSearchWindow* w, const std::string& json) { ZemApplyWindowSettingsJson(w, json); };
  h.applyAppearPosition = ZemApplyAppearPosition;
  // The current window is looked up when a link asks for the hotkey, not when the table is filled.
  h.setHotKey = [](int32_t modifiers, int32_t key) { return ZemSetHotKey(ZemSearchWindow::Cur(), modifiers, key); };
  h.hotkeyText = [](int32_t modifiers, int32_t key) { return ZemHotkeyText(modifiers, key); };
  h.setSort = [](ZemSearchWindow* w, const std::wstring& field, bool ascending) {
    // The order is written to the window's profile and also applied to the result already there. A
    // window without a profile still gets its result sorted.
    if (ZemWindowProfile* p = ZemProfileAt(w->profileIndex)) {
      p->sortField = field;
      p->sortAscending = ascending;
    }
    // This works on the current window while the lines around it use w, so w has to be the current
    // window. The result may still be null afterwards, hence the check.
    ZemEnsureResultCur();
    if (w->result) ZemSetSortField(w->result, ZemWideToUtf8(field).c_str(), ascending);
  };
  h.applyScope = [](ZemSearchWindow* w) { ZemApplySearchScope(w); };
  h.applySearchSettings = [](ZemSearchWindow* w) { ZemApplySearchSettings(w); };
  h.applyFilter = [](const std::vector<std::wstring>& names) {
    // The result has to exist before a filter can be applied to it.
    ZemEnsureResultCur();
    return ZemApplyFilterByName(names) != 0;
  };
  h.deleteMode = ZemDeleteSearchMode;
  h.addMode = ZemAddSearchMode;
  h.capsulesClear = ZemCapsulesClear;
  // What a link left in the box: the end-to-end tests read these lines. A
  // capsule under edit (the box is its editor) is committed first.
  h.setSearchText = [](const std::wstring& text) {
    ZemSearchBoxInsert(text);
    // Logs what the box holds after the insertion, not the text that was passed in.
    ZemDebugLog("link box %s", ZemWideToUtf8(ZemSearchText()).c_str());
  };
  h.setSearchTextFromOutside = [](const std::wstring& text) {
    ZemSearchBoxInsertAndRun(text);
    ZemDebugLog("link box %s", ZemWideToUtf8(ZemSearchText()).c_str());
    return ZemChainCheckLine(ZemChainCheckText(text));
  };
  h.applySearchMode = [](const std::wstring& name) { return ZemApplySearchMode(name, false); };
  h.applySearchModeToText = [](const std::wstring& name, const std::wstring& text) {
    const std::wstring lacking = ZemApplySearchModeToText(name, text);
    ZemDebugLog("link box %s", ZemWideToUtf8(ZemSearchText()).c_str());
    return lacking;
  };
  // The chain's text is compared with the chain it left.
  h.applyChain = [](const std::vector<ZemChainStep>& steps, const std::wstring& text, int32_t mode) {
    ZemApplyChain(steps, text, mode, mode);
    ZemSearchWindow* w = ZemSearchWindow::Cur();
    // A capsule count of -1 means there was no current window, which keeps it apart from 0 for an
    // empty chain.
    ZemDebugLog("link chain steps=%d capsules=%d window=%s", static_cast<int>(steps.size()),
                w ? static_cast<int>(w->chain.capsules.size()) : -1, w ? ZemWideToUtf8(w->name).c_str() : "");
    // A link without text has nothing to compare and reports an empty string.
    return text.empty() ? std::wstring() : ZemSearchBoxInsertionRan(text);
  };
  h.startSearch = [] { ZemStartSearch(false); };
  h.explore = ZemExploreFileSelected;
  h.properties = ZemShowFileProperties;
  h.openFile = ZemOpenFile;
  h.ask = ZemShowAskDialog;
  h.settingsPage = [](const std::wstring& name) {
    // An unknown name gives -1 whatever the lookup may have written to page.
    int page = -1;
    return ZemSettingsPageByName(name, &page) ? page : -1;
  };
  h.settingsPageNames = ZemSettingsCategoryNames;
  h.settingsOpen = ZemSettingsOpen;
  h.showMenu = [](HWND owner, ZemPoint screen, const std::vector<ZemMenuItem>& items, float width) {
    ZemShowPopupMenu(owner, screen, items, width);
  };
  h.repaint = [](ZemSearchWindow* w) { w->Invalidate(); };
  h.showNotice = [](HWND hwnd, const std::wstring& text) { ZemShowNotice(hwnd, text, 2, ZemScale(1)); };
  // Handed over last, when all the members above are set.
  ZemSetUrlHost(h);
}

}  // namespace

// The caller must pass a valid routes pointer, as it is written through unchecked. Only the rename
// members are set; the other routes stay as they were.
void ZemInstallLinks(ZemInputRoutes* routes) {
  ZemDropHooks drops;
  // SidebarHit and Deliver use the same pair of numbers, so an item of -1 from a header means the
  // group itself.
  drops.hitTest = SidebarHit;
  drops.droppable = ZemPluginSidebarGroupDroppable;
  drops.dropOver = ZemSidebarDropOver;
  drops.dropActive = ZemSidebarSetDropActive;
  drops.dropActiveNow = DropActiveNow;
  drops.deliver = Deliver;
  ZemSetDropHooks(drops);
  InstallUrlHost();
  ZemSetCommandLineLinkRoute(ZemCmdLineLink);
  ZemWindowHooks hooks;
  hooks.created = Created;
  hooks.destroyed = Destroyed;
  hooks.message = Message;
  ZemAddWindowHooks(hooks);
  routes->renameKey = ZemRenameKey;
  routes->renameChar = [](wchar_t c) { ZemRenameOnChar(c); };
  routes->renameImeComposition = [](HWND hwnd, LPARAM flags) {
    // The composition flags of the IME message fit in 32 bits, so narrowing the LPARAM loses
    // nothing.
    return ZemRenameOnIme(hwnd, static_cast<uint32_t>(flags));
  };
  routes->renameDrag = ZemRenameMouseDrag;
  routes->renameMouseUp = ZemRenameMouseUp;
  routes->renameDblClick = [](int x, int y) { ZemRenameSelectWord(x, y); };
  routes->renameEditMenu = [](int x, int y) { ZemRenameContextMenu(x, y); };
}
