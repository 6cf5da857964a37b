// The program's input routes and scaling hooks: the window's areas (search
// box, capsule strip, frame, list, notices) by their entry points; and the
// tables through which lower folders reach the ones above them.
#include "app/program_routes.h"

#include "app/searchbox/layout/window_layout.h"
#include "app/config/apply_settings.h"
#include "app/settings/settings.h"
#include "app/ui/controls/caret.h"
#include "app/views/paint/hover_trail.h"
#include "app/shell/links_wiring.h"
#include "app/links/rename.h"
#include "app/links/shell_files.h"
#include "app/pluginhost/manager/manager.h"
#include "app/preview/chart/group_stats.h"
#include "app/preview/input/lightbox.h"
#include "app/preview/input/pane_mouse.h"
#include "app/preview/loaders/page_loader.h"
#include "app/preview/media/backend/media_backend.h"
#include "app/preview/media/media_view.h"
#include "app/preview/media/player.h"
#include "app/preview/loaders/text_reader.h"
#include "app/preview/plugins/panel_host.h"
#include "app/preview/preview.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/layout/box_mouse.h"
#include "app/searchbox/modes/mode_dialog.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/searchbox/compile/submission.h"
#include "app/shell/guide/guide.h"
#include "app/core/model/search_window.h"
#include "app/base/scale.h"
#include "app/base/debug_switches.h"
#include "app/shell/start/startup.h"
#include "app/links/web/web_client.h"
#include "app/shell/window/input_routing.h"
#include "app/shell/window/main_window.h"
#include "app/windowing/placement.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/ui/controls/notices.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/render/device_resources.h"
#include "app/views/frame/capsules.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_state.h"
#include "app/views/frame/list_calls.h"
#include "app/views/view_services.h"
#include "app/views/paint/list_mouse.h"
#include "app/views/views.h"

namespace {

ZemSearchWindow* Cur() { return ZemSearchWindow::Cur(); }

ZemPoint Pt(int x, int y) { return ZemPoint{static_cast<float>(x), static_cast<float>(y)}; }

// Notices take the window's unit and client size.
bool NoticeHit(HWND h, int x, int y) {
  ZemSearchWindow* w = Cur();
  return w && ZemNoticeHitTest(h, ZemScale(1), w->layout.clientWidth, w->layout.clientHeight, Pt(x, y));
}
bool NoticeHover(HWND h, int x, int y) {
  ZemSearchWindow* w = Cur();
  return w && ZemNoticeHover(h, ZemScale(1), w->layout.clientWidth, w->layout.clientHeight, Pt(x, y));
}
void NoticeClick(HWND h, int x, int y) {
  if (ZemSearchWindow* w = Cur()) ZemNoticeClick(h, ZemScale(1), w->layout.clientWidth, w->layout.clientHeight, Pt(x, y));
}

void OpenRow(int row, int how) {
  const int id = ZemRowFileId(row);
  if (id < 0) return;
  if (how == 2) {
    ZemRowProperties(row);
    return;
  }
  const std::wstring path = ZemFilePath(id);
  if (path.empty()) return;
  if (how == 1) ZemExploreFile(path);
  else ZemOpenFile(path);
}

// WM_APP+5: a plug-in panel's re-layout; +6 and +7: a result of the preview's page thread or text reader.
bool PreviewMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kZemWmWebResult) {
    ZemWebResult(wParam, lParam);
    return true;
  }
  if (message == kZemWmPreviewPage) {
    ZemPageResultReceive(hwnd, static_cast<uint64_t>(lParam));
    return true;
  }
  if (message == kZemWmPreviewLayout) {
    ZemPanelLayoutMessage(hwnd);
    return true;
  }
  if (message == kZemWmPreviewText) {
    ZemDebugLog("preview text %llu", static_cast<unsigned long long>(lParam));
    ZemTextResultReceive(hwnd, static_cast<uint64_t>(lParam));
    return true;
  }
  return false;
}

// What the pane shows, for the wheel: 1 a media player, 2 a picture, 3 text or Markdown, 0 else.
int PreviewShows() {
  if (ZemMediaPreviewShowing()) return 1;
  if (ZemImagePreviewShowing()) return 2;
  if (ZemTextPreviewShowing()) return 3;
  return 0;
}

void ListWheel(int delta) { ZemListScrollBy(static_cast<float>(ZemRowHeight() * delta / 120)); }

// Shift+wheel and the tilt wheel: the columns move sideways, clamped.
void ListScrollX(int pixels) {
  ZemListViewState* s = ZemListState();
  if (!s) return;
  s->horizontalOffset += pixels;
  ZemListClampScrollX(ZemViewIsList());
  if (ZemSearchWindow* w = Cur()) w->Invalidate();
}

// Three steps of ZemScaleF(30) a notch.
void SidebarWheel(int delta) {
  ZemSearchWindow* w = Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return;
  f->sidebarScroll -= ZemScaleF(30) * delta / 120.0 * 3;
  ZemSidebarClampScroll();
  w->Invalidate();
}

bool RenameContains(int x, int y) {
  float r[4];
  return ZemRenameActive() && ZemRenameBoxRect(r) && x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
}

// The dropdown's hover is cleared when the pointer leaves the window.
void SuggestLeave() {
  ZemSuggestState* s = ZemSuggestCur();
  if (!s || s->hover < 0) return;
  s->hover = -1;
  if (ZemSearchWindow* w = Cur()) w->Invalidate();
}

constexpr UINT_PTR kTrailTimer = 8;
constexpr UINT_PTR kHistoryTimer = 13;

// Timers the window's parts start on it: 4 the blink of a caret attached to
// the window (the rename box, the mode dialog's fields), 8 the list's hover
// trail, 13 the search history's commit.
bool PartTimers(HWND hwnd, UINT_PTR id) {
  switch (id) {
    case kZemCaretTimerId:
      ZemCaretBlinkTick(hwnd);
      return true;
    case kTrailTimer:
      if (!ZemHoverTrailTick()) KillTimer(hwnd, kTrailTimer);
      if (ZemSearchWindow* w = Cur()) w->InvalidateList();
      return true;
    case kHistoryTimer:
      if (!ZemHistoryCommitTimer()) KillTimer(hwnd, kHistoryTimer);
      return true;
    default:
      return false;
  }
}

}  // namespace

void ZemInstallControlsHost();  // program_controls.cpp

void ZemInstallProgramRoutes() {
  ZemInputRoutes r;
  r.askDialogOpen = ZemAskDialogRunning;
  r.guideActive = ZemGuideActive;
  r.guideInput = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ZemGuideOnInput(hwnd, message, wParam, lParam);
  };
  r.keepOnFocusLoss = [](HWND hwnd) {
    return ZemPopupMenuWindow() != nullptr || ZemAskDialogRunning() || ZemIsModalDialogWindow(hwnd) ||
           ZemModeDlgIsOpen() || ZemMarketWindowShownFor(hwnd);
  };
  r.modeDialogOpen = ZemModeDlgIsOpen;
  r.modeDialogMouseDown = [](int x, int y) { ZemModeDlgMouseDown(x, y); };
  r.modeDialogInput = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    ZemModeDlgProc(hwnd, message, wParam, lParam);
    return 0;
  };
  r.modeDialogImePlace = ZemModeDlgImePlace;
  r.modeDialogEditHit = ZemModeDlgEditHit;
  r.suggestKey = ZemSuggestKey;
  r.suggestMouseDown = ZemSuggestMouseDown;
  r.suggestMouseUp = ZemSuggestMouseUp;
  r.suggestMouseMove = ZemSuggestMouseMove;
  r.suggestClick = ZemSuggestClick;
  r.suggestWheel = ZemSuggestWheel;
  r.suggestLeave = SuggestLeave;
  r.renameActive = ZemRenameActive;
  r.renameCommit = ZemRenameCommit;
  r.renameContains = RenameContains;
  r.boxKeyDown = ZemSearchBoxKeyDown;
  r.boxChar = ZemSearchBoxChar;
  r.boxImeResult = ZemSearchBoxImeResult;
  r.boxImePlace = ZemSearchBoxImePlace;
  r.boxTracksMouse = ZemSearchBoxTracksMouse;
  r.boxMouseDown = ZemSearchBoxMouseDown;
  r.boxMouseMove = ZemSearchBoxMouseMove;
  r.boxMouseUp = ZemSearchBoxMouseUp;
  r.boxDblClick = ZemSearchBoxDblClick;
  r.boxContextMenu = ZemSearchBoxContextMenu;
  r.boxBlur = ZemSearchBoxBlur;
  r.capsuleEditing = [] {
    ZemSearchWindow* w = Cur();
    return w && w->chain.editIndex >= 0;
  };
  r.capsuleEditCommit = [] { ZemCapsuleEditCommit(true, true); };
  r.capsuleStripMouseDown = ZemCapsuleStripMouseDown;
  r.capsuleStripHover = [](int x, int y) {
    ZemCapsuleStripHover(x, y);
    ZemCapsuleSourceHoverTimer();
  };
  r.capsuleMenu = ZemCapsuleMenu;
  r.titleButtonDown = [](int x, int y) { return ZemTopBarButtonDown(static_cast<float>(x), static_cast<float>(y)); };
  r.titleButtonUp = [](int x, int y) { return ZemTopBarButtonUp(static_cast<float>(x), static_cast<float>(y)); };
  r.hover = ZemMouseMoveHover;
  r.hoverLeave = ZemMouseLeaveHover;
  r.pointInBoxOrRename = [](int x, int y) {
    return ZemPointInBoxOrRename(static_cast<float>(x), static_cast<float>(y));
  };
  r.statusBarDown = ZemStatusBarMouseDown;
  r.statusBarMove = ZemStatusBarMouseMove;
  r.statusBarUp = ZemStatusBarMouseUp;
  r.sidebarContains = [](int x, int y) { return ZemSidebarContains(static_cast<float>(x), static_cast<float>(y)); };
  r.sidebarDown = ZemSidebarMouseDown;
  r.sidebarMove = ZemSidebarMouseMove;
  r.sidebarUp = ZemSidebarMouseUp;
  r.sidebarMenu = ZemSidebarItemMenu;
  r.sidebarSplitterHit = [](int x, int y) {
    return ZemSidebarSplitterHit(static_cast<float>(x), static_cast<float>(y));
  };
  r.sidebarWheel = SidebarWheel;
  r.noticeHitTest = NoticeHit;
  r.noticeHover = NoticeHover;
  r.noticeClick = NoticeClick;
  r.noticeLeave = ZemNoticeMouseLeave;
  r.rowAt = ZemRowAtPoint;
  r.rowFileId = ZemRowFileId;
  r.scrollBarHit = ZemScrollBarHit;
  r.isSelected = ZemIsSelectedRow;
  // A group header keeps the member rows selected under its menu.
  r.isGroupRow = [](int row) { return ZemAggregateShown() && ZemRowKind(row) == 1; };
  r.selectOnly = ZemListSelectOnly;
  r.listMouseDown = [](int x, int y, WPARAM keys) { ZemListMouseDown(x, y, static_cast<uint32_t>(keys)); };
  r.listMouseUp = [](int x, int y) { ZemListMouseUp(x, y); };
  r.listMouseMove = ZemListMouseMove;
  r.scrollBarRepeat = ZemScrollBarRepeat;
  r.rowKey = ZemRowCommand;
  r.openRow = OpenRow;
  r.rowMenu = ZemFileContextMenu;
  r.columnMenu = ZemListColumnMenu;
  r.headerDividerAt = ZemHeaderDividerAt;
  r.columnAutoFit = ZemListColumnAutoFit;
  r.listWheel = ListWheel;
  r.scrollX = ListScrollX;
  r.stepView = ZemStepView;
  r.iconView = ZemViewIsIcons;
  r.searchRowFolder = ZemSearchRowFolder;
  r.searchModeMenu = ZemSearchModeMenu;
  r.previewToggle = [] { ZemPreviewToggle(); };
  r.newWindow = ZemNewSearchWindow;
  r.rerunSearch = [] { ZemStartSearch(false); };
  r.historyStep = ZemHistoryStep;
  r.setZoom = ZemSetZoom;
  r.ctrlLetterIsListKey = ZemCtrlLetterIsListKey;
  r.programMessage = PreviewMessage;
  r.previewShows = PreviewShows;
  r.previewMouseMove = ZemPreviewMouseHover;
  r.previewDragMove = ZemPreviewMouseDrag;
  r.previewMouseDown = ZemPreviewMouseDown;
  r.previewMouseUp = [](int x, int y) { ZemPreviewMouseUp(x, y); };
  r.previewSplitterHit = ZemPreviewSplitterHit;
  r.previewHoverMove = ZemGroupHoverSync;
  r.previewHoverLeave = [] { ZemGroupHighlight(-1); };
  r.lightboxActive = [](HWND) { return ZemLightboxIsOpen(); };
  r.lightboxInput = ZemLightboxInput;
  r.viewerClickPair = ZemLightboxClosingClickPair;
  r.mediaVolumeStep = [](int direction) { ZemMediaStepVolume(ZemSearchWindow::Cur(), direction); };
  r.deactivated = [](HWND hwnd) { ZemMediaSuspend(ZemSearchWindow::FromHwnd(hwnd)); };
  r.mediaAreaHit = ZemMediaPictureHit;
  r.mediaToggleView = ZemMediaFullViewToggle;
  r.mediaOverlayActive = [](HWND) { return ZemMediaFullViewShown(); };
  r.mediaOverlayInput = [](HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    return ZemMediaFullViewInput(message, wParam, lParam);
  };
  r.panelOpen = ZemPanelIsOpen;
  r.panelHasFocus = ZemPanelHasKeyboard;
  r.panelAt = ZemPanelPointAt;
  r.panelEvent = [](int type, int a1, int a2, int a3, int a4, int a5) {
    ZemPanelEventSend(ZemSearchWindow::Cur(), type, a1, a2, a3, a4, a5);
  };
  r.panelBlur = ZemPanelBlur;
  r.panelImePlace = [] { ZemPanelImePlace(ZemSearchWindow::Cur()); };
  r.panelImeComposition = [](HWND hwnd, LPARAM lParam) { return ZemPanelImeResult(hwnd, static_cast<long>(lParam)); };
  r.panelMouseMove = ZemPanelMouseMove;
  r.panelDragging = [] {
    ZemPreviewState* p = ZemPreviewCur();
    return p && p->panelCapture;
  };
  r.activation = ZemPanelActivation;
  r.imageZoom = ZemPreviewZoomStep;
  r.scrollText = ZemPreviewScroll;
  ZemInstallLinks(&r);
  ZemSetInputRoutes(r);
  ZemInstallFolderRoutes();

  ZemScaleHooks s;
  s.rebuildTextFormats = [] {
    ZemCreateTextFormats();
    ZemLayoutWindow();
  };
  s.freeMenuResources = ZemPopupMenuFreeResources;
  ZemSetScaleHooks(s);
  // The lightbox over the window's areas (notices go over it); timer 19 steps the chart's highlight.
  ZemWindowHooks lightbox;
  lightbox.paintOver = ZemLightboxPaintOver;
  lightbox.timer = [](HWND hwnd, UINT_PTR id) { return ZemGroupChartTimer(hwnd, id) || ZemMediaTimer(hwnd, id); };
  ZemAddWindowHooks(lightbox);
  ZemWindowHooks parts;
  parts.timer = PartTimers;
  ZemAddWindowHooks(parts);
  // Timer 9: the source menu of the hovered capsule.
  // A destroyed window's frame block goes with it (sidebar icons, hover and
  // button state): a window made later at the same address starts clean.
  ZemWindowHooks frame;
  frame.timer = ZemFrameTimer;
  frame.destroyed = [](HWND) { ZemFrameForget(ZemSearchWindow::Cur()); };
  ZemAddWindowHooks(frame);
  // What the painters made on a surface goes with it (a lost device, a
  // window's end): the list's icons and row contents, the sidebar's icons,
  // the preview's page bitmaps, plug-in picture and panel frame (the pane
  // asks for its pages again and makes the others from what it holds).
  ZemAddReleaseAllDeviceResourcesHook([] {
    ZemClearIconCache();
    ZemClearRowDetailsCache();
    ZemFrameReleaseDeviceObjects(ZemSearchWindow::Cur());
    ZemPreviewReleaseDeviceObjects(ZemSearchWindow::Cur());
  });
  ZemWindowHooks fullView;
  fullView.paintOver = ZemMediaFullViewPaintOver;
  ZemAddWindowHooks(fullView);
  ZemInstallControlsHost();
  // A destroyed window's preview block goes with it (its page bitmaps, lines,
  // Markdown view and media player); after the main window's, Media Foundation ends.
  ZemWindowHooks preview;
  preview.destroyed = [](HWND) {
    ZemSearchWindow* w = ZemSearchWindow::Cur();
    const bool main = w && w == ZemSearchWindow::Main();
    ZemPreviewForget(w);
    if (main) ZemMediaFoundationShutdown();
  };
  ZemAddWindowHooks(preview);
  ZemSetWindowRemovalLock(ZemPanelLock, ZemPanelUnlock);
  ZemSettingsInstallJobHooks();
  ZemPopupMenuRegisterClass();
}
