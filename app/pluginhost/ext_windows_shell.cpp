// The settings and window extension functions bound to the program: the
// window model, the configuration, the views' selection, the search box and
// the clipboard. (The tool windows: ext_tool_windows_shell.cpp.)
#include <algorithm>

#include "app/config/config_model.h"
#include "app/links/shell_files.h"
#include "app/links/system_utils.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/ext_neighbours.h"
#include "app/pluginhost/host_windows.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/sentence/nl_json.h"
#include "app/settings/settings.h"
#include "app/core/bridge/bridge.h"
#include "app/searchbox/compile/submission.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/windowing/appearance.h"
#include "app/windowing/placement.h"
#include "app/ui/skin/palette.h"
#include "app/views/views.h"
#include "app/searchbox/box/frame_services.h"
#include "zemlok.h"

void ZemPreviewToggle();
bool ZemExtSkinChanging() { return ZemSkinChangeUnderWay(); }

// Takes a snapshot of the window's fields and its live Win32 state. Neither w nor f may be null.
// w->hwnd may be, and then visible, minimised, maximised and hasRect are all false.
void ZemExtWindowFactsOf(ZemSearchWindow* w, ZemExtWindowFacts* f) {
  f->name = w->name;
  f->main = w->isMain;
  f->profile = w->profileIndex;
  f->view = w->view;
  f->zoomTenths = w->zoomTenths;
  f->skin = w->skin;
  f->preview = w->previewVisible;
  f->previewWidth = w->previewWidth;
  f->topmost = w->topmost;
  f->loseFocus = w->focusLossBehaviour;
  f->controlButtons = w->showControlButtons;
  f->filterBox = w->showFilterBox;
  f->statusBar = w->showStatusBar;
  f->sidebar = w->showSidebar;
  f->sidebarWidth = w->sidebarWidth;
  f->taskbarIcon = w->taskbarIcon;
  f->mouseOpen = w->mouseOpen;
  f->defaultSelect = w->defaultSelect;
  f->timeDisplay = w->timeDisplay;
  f->language = w->language;
  f->searchMode = w->searchMode;
  f->searchText = w->boxText;
  // Without a result both counts are 0, whatever rowCount still holds, and the engine is not
  // called with a null result.
  f->results = w->result ? w->rowCount : 0;
  f->selected = w->result ? zem_result_GetSelectedCount(w->result) : 0;
  HWND hwnd = w->hwnd;
  // Windows counts a minimised window as visible, so visible and minimised can both be true.
  f->visible = hwnd && IsWindowVisible(hwnd);
  f->minimised = hwnd && IsIconic(hwnd);
  f->maximised = hwnd && IsZoomed(hwnd);
  RECT r;
  // rect is written only when this succeeds, so a reader must look at hasRect first. It holds
  // screen edges, not a size: a window at 100,50 that is 800 wide and 600 high gives 100, 50, 900,
  // 650.
  f->hasRect = hwnd && GetWindowRect(hwnd, &r);
  if (f->hasRect) {
    f->rect[0] = r.left;
    f->rect[1] = r.top;
    f->rect[2] = r.right;
    f->rect[3] = r.bottom;
  }
}

namespace {

// For settings that change how the window is divided up. A repaint alone would draw the old
// arrangement, so the layout is redone before w is invalidated.
void Relayout(ZemSearchWindow* w) {
  ZemSaveConfig();
  ZemLayoutWindow();
  w->Invalidate();
}

}  // namespace

// Carries out one setting. text is read for the skin only, and a switch is on for any n but 0.
// Numbers are stored as they come, so their range has to be checked before this call. ZemSetView,
// ZemSetZoom, ZemSetSearchMode, ZemPreviewToggle and ZemLayoutWindow get no window argument, so
// passing w does not by itself choose the window they act on. A key without a case changes
// nothing.
void ZemExtWindowApply(ZemSearchWindow* w, ZemExtSettingKey key, int32_t n, const std::wstring& text) {
  const bool on = n != 0;
  switch (key) {
    case kZemExtView:
      ZemSetView(n);
      break;
    case kZemExtZoom:
      ZemSetZoom(n);
      break;
    case kZemExtSkin:
      ZemSetWindowSkin(w, text);
      ZemRebuildBrushes();
      break;
    case kZemExtPreview:
      // The preview can only be flipped, so the call is made just when the state differs: with the
      // preview shown, n = 1 does nothing and n = 0 flips it once.
      if (w->previewVisible != on) ZemPreviewToggle();
      break;
    case kZemExtPreviewWidth:
      w->previewWidth = n;
      Relayout(w);
      break;
    case kZemExtTopmost:
      w->topmost = on;
      // The two flags make Windows ignore the zero position and size; without them the window
      // would jump to the corner and shrink. With no hwnd the choice is still kept in w and saved.
      if (w->hwnd) SetWindowPos(w->hwnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      ZemSaveConfig();
      w->Invalidate();
      break;
    case kZemExtLoseFocus:
      w->focusLossBehaviour = n;
      ZemSaveConfig();
      break;
    case kZemExtMouseOpen:
      w->mouseOpen = n;
      ZemSaveConfig();
      break;
    case kZemExtDefaultSelect:
      w->defaultSelect = n;
      ZemSaveConfig();
      break;
    case kZemExtControlButtons:
      w->showControlButtons = on;
      Relayout(w);
      break;
    case kZemExtFilterBox:
      w->showFilterBox = on;
      Relayout(w);
      break;
    case kZemExtStatusBar:
      w->showStatusBar = on;
      Relayout(w);
      break;
    case kZemExtSidebar:
      w->showSidebar = on;
      Relayout(w);
      break;
    case kZemExtSidebarWidth:
      w->sidebarWidth = n;
      Relayout(w);
      break;
    case kZemExtTaskbarIcon:
      w->taskbarIcon = on;
      // This gets nothing but w, so the field has to be set before the call.
      ZemApplyTaskbarIcon(w);
      ZemSaveConfig();
      w->Invalidate();
      break;
    case kZemExtTimeDisplay:
      w->timeDisplay = n;
      ZemSaveConfig();
      w->InvalidateList();
      break;
    case kZemExtLanguage:
      ZemSetWindowLanguage(w, n);
      break;
    case kZemExtSearchMode:
      ZemSetSearchMode(n);
      break;
  }
}

// The names are listed afresh on each call and compared exactly, including case.
bool ZemExtSkinListed(const std::wstring& name) {
  const std::vector<std::wstring> skins = ZemListSkins();
  return std::find(skins.begin(), skins.end(), name) != skins.end();
}

std::wstring ZemExtDoubleCtrlTarget() { return ZemGlobals().doubleCtrlTarget; }
void ZemExtSetDoubleCtrlTarget(const std::wstring& name) {
  ZemGlobals().doubleCtrlTarget = name;
  ZemDoubleCtrlHookStart();
  ZemSaveConfig();
}
bool ZemExtDrawsWithGdiPlus() { return ZemGlobals().useGdiPlus; }
void ZemExtSetDrawsWithGdiPlus(bool gdiplus) {
  ZemGlobals().useGdiPlus = gdiplus;
  ZemSaveConfig();
}

// The index of the first profile whose window name is exactly this one, or -1. An index that
// yields no profile is passed over.
int32_t ZemExtProfileNamed(const std::wstring& name) {
  for (int i = 0; i < ZemProfileCount(); ++i) {
    const ZemWindowProfile* p = ZemProfileAt(i);
    if (p && p->windowName == name) return i;
  }
  return -1;
}

std::string ZemExtSentenceJson(const std::wstring& sentence) { return ZemNlSentenceJson(sentence); }

// ---- Windows ----
bool ZemExtIndexBuilding() { return ZemEngineIsScanning(); }
ZemSearchWindow* ZemExtWindowOfProfile(int32_t profile) { return ZemSearchWindow::FromProfile(profile); }
void ZemExtNewWindow(int32_t profile) {
  // The route is optional: where none is installed the request is dropped, and the caller is not
  // told.
  if (ZemPluginHostRoutesInstalled().newWindow) ZemPluginHostRoutesInstalled().newWindow(profile);
}

// Commands 0 to 5 act on w's own hwnd, while 6 to 9 call functions that are not given the window.
// Any other number does nothing, and no answer tells the caller so.
void ZemExtWindowCommand(ZemSearchWindow* w, int32_t command) {
  HWND hwnd = w->hwnd;
  switch (command) {
    case 0:
      ZemForceForeground(hwnd);
      break;
    case 1:
      ZemDismissWindow(hwnd);
      break;
    case 2:
      ShowWindow(hwnd, SW_MINIMIZE);
      break;
    case 3:
      ShowWindow(hwnd, SW_SHOWMAXIMIZED);
      break;
    case 4:
      ShowWindow(hwnd, SW_RESTORE);
      break;
    case 5:
      ShowWindow(hwnd, SW_HIDE);
      break;
    case 6:
      ZemSettingsOpen(-1);
      break;
    case 7:
      ZemStartSearch(false);
      break;
    case 8:
    case 9:
      // Command 8 steps by -1 and command 9 by 1.
      ZemHistoryStep(command == 8 ? -1 : 1);
      break;
  }
}

void ZemExtMoveWindow(HWND hwnd, int32_t x, int32_t y, int32_t w, int32_t h) { ZemMoveWindowClamped(hwnd, x, y, w, h); }
bool ZemExtIsWindow(HWND hwnd) { return IsWindow(hwnd) != FALSE; }

bool ZemExtSelect(const ZemExtSelection& s, ZemExtSelectionReply* reply) {
  ZemSelectionRequest r;
  r.operation = s.operation;
  r.fileIds = s.fileIds;
  r.misses = s.misses;
  r.row = s.row;
  r.row2 = s.rowTo;
  r.delta = s.step;
  r.toEdge = s.jump;
  r.extend = s.extend;
  r.scrollIntoView = s.scroll;
  r.focusList = s.focusList;
  r.maxIds = s.idCap;
  ZemSelectionReply out;
  // On a refusal reply keeps what it held. On success it is filled by position, so the order of
  // the fields in ZemExtSelectionReply has to match the list below.
  if (!ZemListApplySelection(r, &out)) return false;
  *reply = {out.row, out.focus, out.selectedCount, out.rowCount, out.misses, out.fileIds};
  return true;
}

int32_t ZemExtFileIdOfPath(const std::wstring& path) {
  zem_engine* engine = ZemEngine();
  // Without an engine the answer is -1. The temporary UTF-8 string lives until the whole call has
  // returned, so its c_str() stays valid for the lookup.
  return engine ? zem_db_GetFileIdByPathIgnoreCase(engine, ZemWideToUtf8(path).c_str()) : -1;
}
int32_t ZemExtRowFileId(int32_t row) { return ZemRowFileId(row); }
std::wstring ZemExtFileFullPath(int32_t fileId) {
  std::wstring path;
  // A failed lookup answers an empty path, even if something was already put into the local
  // string.
  return ZemPluginFilePath(static_cast<uint32_t>(fileId), &path) ? path : std::wstring();
}
std::wstring ZemExtFileName(int32_t fileId) {
  zem_engine* engine = ZemEngine();
  // No engine and no name for the id both end as null here, and so as an empty string.
  const char* name = engine ? zem_db_GetName(engine, fileId) : nullptr;
  return name ? ZemUtf8ToWide(name) : std::wstring();
}
int32_t ZemExtSelectedCount() { return ZemSelectedCount(); }
void ZemExtPutSelectionOnClipboard(bool cut) {
  if (cut)
    ZemClipboardSetFilesCut();
  else
    ZemClipboardSetFilesCopy();
}

void ZemExtClearCapsules() { ZemCapsulesClear(); }
void ZemExtSetBoxText(const std::wstring& text, bool run) {
  if (run)
    ZemSearchBoxInsertAndRun(text);
  else
    ZemSearchBoxInsert(text);
}

bool ZemExtWindowSnippet(ZemSearchWindow* w, int32_t fileId, ZemExtSnippet* out) {
  std::shared_ptr<const ZemSnippet> s;
  {
    // Only the shared pointer is copied under the lock. It keeps the snippet alive after the lock
    // is released, so the text can be copied below even if the map's entry is replaced or erased
    // meanwhile.
    std::lock_guard<std::mutex> lock(w->shared->snippetLock);
    auto it = w->shared->snippets.find(fileId);
    if (it != w->shared->snippets.end()) s = it->second;
  }
  // No snippet is stored for this file id; out is left as it was.
  if (!s) return false;
  *out = {s->text, s->keywordOffset, s->keywordLength, s->line};
  return true;
}

