// The tables through which lower folders call the ones above them (the
// preview pane and the search box up to the plug-in host, the views and
// shell integration), filled with the owners' entry points.
#include "app/links/rename.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/pluginhost.h"
#include "app/preview/preview.h"
#include "app/program_routes.h"
#include "app/searchbox/box/box_routes.h"
#include "app/views/frame/capsules.h"
#include "app/views/frame/frame.h"
#include "app/views/views.h"

namespace {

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
  r.pluginModeCount = ZemPluginModeCount;
  r.pluginModeAt = ZemPluginModeAt;
  r.pluginModeGet = ZemPluginModeGet;
  r.pluginInputIntercept = ZemPluginInputIntercept;
  r.pluginPanelHasKeyboard = ZemPluginPanelHasKeyboard;
  r.pluginsHaveSearchBoxMenu = ZemPluginsHaveSearchBoxMenu;
  r.pluginMenuItems = ZemPluginMenuItems;
  r.windowTokenOf = ZemWindowTokenOf;
  r.pluginTagRequest = ZemPluginTagRequest;
  ZemSetSearchBoxRoutes(r);
}

}  // namespace

void ZemInstallFolderRoutes() {
  InstallPreviewRoutes();
  InstallSearchBoxRoutes();
}
