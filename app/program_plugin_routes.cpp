// The tables through which the folders below the plug-in host call up to it,
// filled with the host's entry points.
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/pluginhost.h"
#include "app/preview/preview.h"
#include "app/program_routes.h"

void ZemInstallPluginRoutes() {
  ZemPreviewPluginRoutes preview;
  preview.previewAvailable = ZemPluginPreviewAvailable;
  preview.notifyCurrent = ZemPluginNotifyCurrent;
  preview.previewRequest = ZemPluginPreviewRequest;
  preview.currentWindowToken = ZemCurrentWindowToken;
  preview.panelEvent = ZemPluginPanelEvent;
  ZemSetPreviewPluginRoutes(preview);
}
