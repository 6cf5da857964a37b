/*
 * Holds the one route table; installing another replaces every slot together.
 */
#include "app/views/frame/frame_routes.h"

namespace {
ZemFrameRoutes g_routes;
}  // namespace

void ZemSetFrameRoutes(const ZemFrameRoutes& routes) { g_routes = routes; }
const ZemFrameRoutes& ZemFrameRoutesInstalled() { return g_routes; }
