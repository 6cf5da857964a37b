// The table of shell integration's calls up to the plug-in host.
#include "app/links/links_routes.h"

namespace {
ZemLinksRoutes& Routes() {
  static ZemLinksRoutes routes;
  return routes;
}
}  // namespace

void ZemSetLinksRoutes(const ZemLinksRoutes& routes) { Routes() = routes; }
const ZemLinksRoutes& ZemLinksRoutesInstalled() { return Routes(); }
