// The tables through which lower folders call the ones above them (the
// engine bridge, window management, the plug-in host, shell integration, the
// preview pane, the search box, the window frame and the result list up to
// the views, the preview, shell integration, the settings window, the
// plug-in host and the shell), filled with the owners' entry points.
#include "app/core/bridge/bridge.h"
#include "app/core/model/window_config_host.h"
#include "app/links/file_drag.h"
#include "app/links/links_routes.h"
#include "app/links/rename.h"
#include "app/links/shell_files.h"
#include "app/links/system_texts.h"
#include "app/links/text_drag.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/manager/manager.h"
#include "app/pluginhost/pluginhost.h"
#include "app/preview/chart/group_stats.h"
#include "app/preview/preview.h"
#include "app/program_routes.h"
#include "app/searchbox/box/box_routes.h"
#include "app/searchbox/box/search_box.h"
#include "app/settings/input/input.h"
#include "app/settings/settings.h"
#include "app/shell/commands/commands.h"
#include "app/shell/start/startup.h"
#include "app/links/web/web_client.h"
#include "app/shell/window/main_window.h"
#include "app/windowing/placement.h"
#include "app/views/frame/capsules.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_routes.h"
#include "app/views/list/list_routes.h"
#include "app/views/views.h"

namespace {

void InstallBridgeRoutes() {
  ZemBridgeRoutes r;
  r.listRefreshing = [] { ZemPluginWindowEvent(4, nullptr, nullptr); };
  r.searchDone = ZemHandleSearchDone;
  r.searchFailed = ZemHandleSearchFailed;
  ZemSetBridgeRoutes(r);
}

// The configuration's history commit compares with the box's chain text;
// deleting a mode re-validates the capsules; a window setting from a link
// shows or hides the taskbar button.
void InstallWindowConfigRoutes() {
  ZemWindowConfigRoutes r;
  r.chainTextForUndo = ZemChainTextForUndo;
  r.capsuleValidateAll = ZemCapsuleValidateAll;
  r.applyTaskbarIcon = ZemApplyTaskbarIcon;
  ZemSetWindowConfigRoutes(r);
}

void InstallWindowingRoutes() {
  ZemWindowingRoutes r;
  r.newSearchWindow = ZemNewSearchWindow;
  r.skinChanged = [](HWND window) { ZemPluginWindowEvent(16, window, nullptr); };
  ZemSetWindowingRoutes(r);
}

void InstallPluginHostRoutes() {
  ZemPluginHostRoutes r;
  // The command dispatcher runs its own copy of the host's pending table.
  r.pendingMenuBuilt = [] {
    std::vector<ZemPluginMenuEntry>& entries = ZemPluginMenuEntries();
    entries.clear();
    for (const ZemPluginPendingCommand& c : ZemPluginPending())
      entries.push_back({c.pluginId, c.command, c.windowToken, c.fileIds, c.targetKind});
  };
  r.newWindow = [](int32_t profile) { ZemNewSearchWindow(profile); };
  ZemSetPluginHostRoutes(r);
}

void InstallLinksRoutes() {
  ZemLinksRoutes r;
  r.pluginOpenRequest = ZemPluginOpenRequest;
  r.linkDepthRaise = ZemPluginLinkDepthRaise;
  r.linkDepthLower = ZemPluginLinkDepthLower;
  ZemSetLinksRoutes(r);
}

void InstallPreviewRoutes() {
  ZemPreviewPluginRoutes r;
  r.previewAvailable = ZemPluginPreviewAvailable;
  r.notifyCurrent = ZemPluginNotifyCurrent;
  r.previewRequest = ZemPluginPreviewRequest;
  r.currentWindowToken = ZemCurrentWindowToken;
  r.panelEvent = ZemPluginPanelEvent;
  ZemSetPreviewPluginRoutes(r);
}

void InstallSearchBoxRoutes() {
  ZemSearchBoxRoutes r;
  r.capsuleKeyWalk = ZemCapsuleKeyWalk;
  r.aggregateShown = ZemAggregateShown;
  r.aggregateTakeKeyboard = ZemAggregateTakeKeyboard;
  r.selectedCount = ZemSelectedCount;
  r.viewIsIcons = ZemViewIsIcons;
  r.rowCommand = ZemRowCommand;
  r.listSelectOnly = ZemListSelectOnly;
  r.listScrollToRow = ZemListScrollToRow;
  r.framePaintBegin = ZemFramePaintBegin;
  r.framePaintEnd = ZemFramePaintEnd;
  r.previewRequest = ZemPreviewRequest;
  r.renameActive = ZemRenameActive;
  r.cutRowsClear = ZemCutRowsClear;
  r.dragTextOut = ZemDragTextOut;
  r.dismissWindow = ZemDismissWindow;
  r.pluginModeCount = ZemPluginModeCount;
  r.pluginModeAt = ZemPluginModeAt;
  r.pluginModeGet = ZemPluginModeGet;
  r.pluginInputIntercept = ZemPluginInputIntercept;
  r.pluginPanelHasKeyboard = ZemPluginPanelHasKeyboard;
  r.pluginsHaveSearchBoxMenu = ZemPluginsHaveSearchBoxMenu;
  r.pluginMenuItems = ZemPluginMenuItems;
  r.windowTokenOf = ZemWindowTokenOf;
  r.pluginCount = ZemPluginCount;
  r.pluginFacts = ZemPluginBoxFactsAt;
  r.pluginHostedTags = ZemPluginHostedTags;
  r.pluginExportsTagRequest = ZemPluginExportsTagRequest;
  r.pluginTagRequest = ZemPluginTagRequest;
  ZemSetSearchBoxRoutes(r);
}

void InstallFrameRoutes() {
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
  r.toggleProfileWindow = [](int profile) { ZemToggleProfileWindow(profile, false); };
  r.newSearchWindow = ZemNewSearchWindow;
  r.dismissWindow = ZemDismissWindow;
  r.feedbackStart = ZemFeedbackStart;
  ZemSetFrameRoutes(r);
}

void InstallListRoutes() {
  ZemListRoutes r;
  r.filePath = ZemFilePath;
  r.openFile = ZemOpenFile;
  r.exploreFile = ZemExploreFile;
  r.showFileProperties = ZemShowFileProperties;
  r.deleteFiles = ZemDeleteFiles;
  r.clipboardSetFilesCopy = ZemClipboardSetFilesCopy;
  r.clipboardSetFilesCut = ZemClipboardSetFilesCut;
  r.copySelectionText = ZemCopySelectionText;
  r.renameRow = ZemRenameRow;
  r.renameStart = ZemRenameStart;
  r.renameActive = ZemRenameActive;
  r.renameCommit = ZemRenameCommit;
  r.renameBoxMouseDown = ZemRenameBoxMouseDown;
  r.renameBoxPaint = ZemRenameBoxPaint;
  r.aliasEditStart = ZemAliasEditStart;
  r.startFileDrag = ZemStartFileDrag;
  r.isCutRow = ZemIsCutRow;
  r.cutRowsAny = ZemCutRowsAny;
  r.cutRowsClear = ZemCutRowsClear;
  r.favoritePlaceholders = ZemFavoritePlaceholders;
  r.previewRequest = ZemPreviewRequest;
  r.previewChartReset = ZemPreviewChartReset;
  r.pluginBatchRename = ZemPluginBatchRename;
  r.pluginFileMenuAvailable = ZemPluginFileMenuAvailable;
  r.pluginAppendFileMenu = ZemPluginAppendFileMenu;
  r.scanProgress = ZemLastScanProgress;
  r.dismissCurrentWindow = [] {
    if (ZemSearchWindow* w = ZemSearchWindow::Cur()) ZemDismissWindow(w->hwnd);
  };
  ZemSetListRoutes(r);
}

}  // namespace

void ZemInstallFolderRoutes() {
  InstallBridgeRoutes();
  InstallWindowConfigRoutes();
  InstallWindowingRoutes();
  InstallPluginHostRoutes();
  InstallLinksRoutes();
  InstallPreviewRoutes();
  InstallSearchBoxRoutes();
  InstallFrameRoutes();
  InstallListRoutes();
}
